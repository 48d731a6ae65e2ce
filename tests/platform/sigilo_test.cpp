#include "platform/sigilo.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct Caso {
    const char* nome;
    sigilo::TRegra regra;
    std::string texto, esperado;
};

const sigilo::TRegra kPadrao{{}, true};

// A JSON text written from a random tree, and the same text as it must read with its secrets hidden. The
// letter Z is in every secret value and nowhere else.
struct TGerado {
    std::string texto, oculto;
};

class Gerador {
public:
    explicit Gerador(unsigned semente) : g_(semente) {}
    // An object of members, as the back office answers.
    TGerado Objeto() { return Lista(0, false, true); }
    TGerado Valor(int profundidade, bool segredo) {
        switch (Sorteio(profundidade > 3 ? 4 : 6)) {
        case 0: return Texto(segredo);
        case 1: return Igual(segredo ? "\"Z\"" : std::to_string(Sorteio(100000)) + ".25");
        case 2: return Igual("null");
        case 3: return Igual(segredo ? "\"Z\\\"Z\"" : "true");
        case 4: return Lista(profundidade, segredo, false);
        default: return Lista(profundidade, segredo, true);
        }
    }

private:
    size_t Sorteio(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(g_); }
    static TGerado Igual(const std::string& s) { return {s, s}; }
    TGerado Texto(bool segredo) {
        // Quotes, backslashes, colons and brackets inside, escaped as JSON writes them.
        static const char* const kPedacos[] = {"a", " ", ":", "\\\"", "\\\\", "{", "]", ",", "\\n", "senha"};
        std::string t = "\"";
        for (size_t n = Sorteio(6); n > 0; --n)
            t += kPedacos[Sorteio(std::size(kPedacos))];
        if (segredo) t += "Z";
        return Igual(t + "\"");
    }
    TGerado Lista(int profundidade, bool segredo, bool objeto) {
        static const char* const kNomes[] = {
            "nome", "valor", "senha", "access_token", "ChaveAcesso", "id", "TOK_TX_REFRESH_TOKEN", "obs"};
        TGerado r{objeto ? "{" : "[", objeto ? "{" : "["};
        for (size_t n = Sorteio(4), i = 0; i < n; ++i) {
            const std::string sep = i ? (Sorteio(2) ? ", " : ",") : "";
            r.texto += sep;
            r.oculto += sep;
            bool secreto = segredo;
            if (objeto) {
                const std::string nome = kNomes[Sorteio(std::size(kNomes))];
                secreto = secreto || nome == "senha" || nome == "access_token" || nome == "ChaveAcesso" ||
                          nome == "TOK_TX_REFRESH_TOKEN";
                const std::string membro = "\"" + nome + "\"" + (Sorteio(2) ? ": " : ":");
                r.texto += membro;
                r.oculto += membro;
                TGerado v = Valor(profundidade + 1, secreto);
                r.texto += v.texto;
                // A secret member's value is hidden whole; a null stays.
                r.oculto += secreto && !segredo && v.texto != "null" ? "\"****\"" : v.oculto;
            } else {
                TGerado v = Valor(profundidade + 1, secreto);
                r.texto += v.texto;
                r.oculto += v.oculto;
            }
        }
        r.texto += objeto ? "}" : "]";
        r.oculto += objeto ? "}" : "]";
        return r;
    }
    std::mt19937 g_;
};

} // namespace

// Both rules over JSON and over what is not JSON: the secret's value is hidden wherever its quoted name is
// followed by a colon, and every other byte stays as it came.
TEST(Sigilo, HidesTheMembersEachRuleMarksInJsonAndInTextThatIsNot) {
    const Caso casos[] = {
        {"by pattern, any depth, null kept", kPadrao,
         R"({"SENHA":"x","A":{"access_token":"t","n":1},"L":[{"TOK_TX_REFRESH_TOKEN":"r"}],"B":null})",
         R"({"SENHA":"****","A":{"access_token":"****","n":1},"L":[{"TOK_TX_REFRESH_TOKEN":"****"}],"B":null})"},
        {"by pattern, numbers, words and whole objects", kPadrao,
         R"({"ChaveAcesso": 1234, "secret":true, "token":{"a":"b","c":[1,2]}, "nome":"posto"})",
         R"({"ChaveAcesso": "****", "secret":"****", "token":"****", "nome":"posto"})"},
        {"by name, as written", sigilo::TRegra{{"psw"}, false}, R"({"login":"u","psw":"p\"q","PSW":"v"})",
         R"({"login":"u","psw":"****","PSW":"v"})"},
        {"by name, the pattern not applied", sigilo::TRegra{{"token"}, false},
         R"({"usuario":{"nome":"posto","token":"abc"},"senha":"s"})",
         R"({"usuario":{"nome":"posto","token":"****"},"senha":"s"})"},
        {"a name written with escapes", kPadrao, R"({"\u0074oken":"abc"})", R"({"\u0074oken":"****"})"},
        {"an answer cut short inside the secret", kPadrao, R"({"RET":"0","TOK_DS_REFRESH_TOKEN":"REFR)",
         R"({"RET":"0","TOK_DS_REFRESH_TOKEN":"****")"},
        {"an answer cut short inside an object of secrets", kPadrao, R"({"token":{"a":"b)",
         R"({"token":"****")"},
        {"an answer followed by other bytes", kPadrao, R"({"access_token":"abc"}<html>"x": 1</html>)",
         R"({"access_token":"****"}<html>"x": 1</html>)"},
        {"a stray quote before the JSON", kPadrao, R"(Erro: it's "cut {"senha":"abc","n":"1"})",
         R"(Erro: it's "cut {"senha":"****","n":"1"})"},
        {"a colon inside a text value", kPadrao, R"({"url":"http://x:8080/\"token\": no","b":1})",
         R"({"url":"http://x:8080/\"token\": no","b":1})"},
        {"the name at the very end", kPadrao, R"({"token":)", R"({"token":)"},
        {"plain text", kPadrao, "texto", "texto"},
        {"nothing marked", kPadrao, R"({ "a" : "b" })", R"({ "a" : "b" })"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(sigilo::Ocultar(c.texto, c.regra), c.esperado) << c.nome;
}

// A message that quotes a secret out of its place (a reader's "last read") is hidden by the values the rule
// finds in the text it read.
TEST(Sigilo, HidesTheValuesAMessageQuotes) {
    EXPECT_EQ(sigilo::OcultarValores("Bearer abc refused; user:pw@host", {"Bearer abc", "", "pw"}),
              "**** refused; user:****@host");
    EXPECT_EQ(sigilo::Segredos(R"({"token":"a\"b","n":1,"senha":12,"chave":null,"secret":"cut)", kPadrao),
              (std::vector<std::string>{R"(a\"b)", "12", "cut"}));
    EXPECT_TRUE(sigilo::Segredos(R"({"token":"x"})", sigilo::TRegra{}).empty());
}

// Texts written from random trees: whole, they read as their own reckoning says; cut anywhere, or followed
// by other bytes, no byte of a secret is left.
TEST(Sigilo, NoSecretOfARandomTreeSurvivesItWholeCutOrFollowed) {
    Gerador gerador(20260613);
    int segredos = 0;
    for (int n = 0; n < 300; ++n) {
        const TGerado t = gerador.Objeto();
        ASSERT_EQ(sigilo::Ocultar(t.texto, kPadrao), t.oculto) << t.texto;
        segredos += t.texto.find('Z') != std::string::npos;
        for (size_t corte = 0; corte <= t.texto.size(); ++corte) {
            const std::string parte = t.texto.substr(0, corte);
            for (const std::string& texto : {parte, parte + "<html>\"x\": 1</html>"}) {
                const std::string oculto = sigilo::Ocultar(texto, kPadrao);
                ASSERT_EQ(oculto.find('Z'), std::string::npos) << texto << "\n" << oculto;
            }
        }
    }
    EXPECT_GT(segredos, 100) << "texts that hold a secret";
}
