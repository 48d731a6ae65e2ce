#include "platform/sigilo.h"

#include <gtest/gtest.h>

namespace {

struct Caso {
    const char* nome;
    sigilo::TRegra regra;
    std::string texto, esperado;
};

const sigilo::TRegra kPadrao{{}, true};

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
