/*
 * Translates class and property names in query text into table and column names. The text is split
 * into words, and each word that looks like a class reference is resolved through the class
 * registry and its mapping attributes; the rest is copied. The whole-text form follows the
 * statement's keywords to pick bare or qualified columns and keeps its results in a cache guarded
 * by a mutex, while the restricted form translates anew on each call. Object creation by class
 * name also goes through the registry and turns exceptions into null.
 */
#include "persistence/ucUtilsSQL.h"

#include "persistence/ucAtribEntity.h"
#include "platform/text.h"

#include <mutex>
#include <unordered_map>

namespace {

// A class reference split into its class part, its property part and whether a comma was cut from it.
struct Referencia {
    std::string classe;
    std::string propriedade;
    bool virgula = false;
};

void CortarNaVirgula(std::string& s, bool& virgula) {
    auto v = s.find(',');
    if (v == std::string::npos) return;
    // What follows the comma goes too, so references in a list need a blank between them:
    // "TCaixa.a, TCaixa.b" is two words, "TCaixa.a,TCaixa.b" only one.
    s.resize(v);
    virgula = true;
}

Referencia Separar(const std::string& palavra) {
    Referencia r;
    auto ponto = palavra.find('.');
    if (ponto == std::string::npos) {
        r.classe = palavra;
        CortarNaVirgula(r.classe, r.virgula);
    } else {
        r.classe = palavra.substr(0, ponto);
        r.propriedade = text::Trim(palavra.substr(ponto + 1));
        CortarNaVirgula(r.propriedade, r.virgula);
    }
    return r;
}

bool ComecaCom(const std::string& s, const char* prefixo) {
    return s.rfind(prefixo, 0) == 0;
}

bool ReferenciaClasse(const std::string& palavraAparada) {
    return ComecaCom(palavraAparada, "T");
}

// Calls f with every word of the text, each ending with the blank that closes it; one blank is appended
// first so that the last word is closed like the others.
template <class F> std::string ParaCadaPalavra(const std::string& texto, F f) {
    std::string fonte = texto + " ";
    std::string resultado, palavra;
    resultado.reserve(fonte.size() + 16);
    for (char c : fonte) {
        palavra += c;
        // Only a blank closes a word; a tab or line break stays inside it. Runs of blanks survive,
        // because each extra blank reaches f as a word of its own.
        if (c == ' ') {
            resultado += f(palavra);
            palavra.clear();
        }
    }
    return resultado;
}

} // namespace

std::string UtilsSQL::BuscaCampoBD(const std::string& pCampoClasse, bool vUpdate) {
    Referencia ref = Separar(text::Trim(pCampoClasse));
    // substr(1) needs a class part of at least one character; both converters ensure it by passing
    // only words that begin with T.
    const rtti::TRttiClass* classe = rtti::FindClass("uc" + ref.classe.substr(1) + "." + ref.classe);
    // SQL words such as TOP or THEN also begin with T; they name no registered class and go back
    // as they came, blank included.
    if (!classe) return pCampoClasse;

    const TableName* tabela = classe->Attribute<TableName>();
    const std::string nomeTabela = tabela ? tabela->Name() : std::string();
    std::string resultado = pCampoClasse;
    // The qualified form starts from the table name and appends the column below; the bare form
    // replaces the whole text by the column.
    if (!vUpdate && tabela) resultado = nomeTabela;
    if (ref.propriedade == "*") {
        resultado = nomeTabela + ".*";
    } else if (!ref.propriedade.empty()) {
        if (const rtti::TRttiProperty* prop = classe->FindProperty(ref.propriedade)) {
            for (const auto& a : prop->Attributes()) {
                auto* campo = dynamic_cast<const FieldName*>(a.get());
                if (!campo) continue;
                if (vUpdate)
                    resultado = campo->Name();
                else
                    resultado += "." + campo->Name();
            }
        }
    }
    // Splitting took away the word's comma and closing blank, so a separator is put back; without
    // it the next word would run into the name.
    return resultado + (ref.virgula ? ", " : "  ");
}

namespace {

// In "UPDATE TCaixa SET TCaixa.a = :p WHERE TCaixa.b = :q" the first reference is qualified, the
// one after SET bare, the one after WHERE qualified again. Keywords count only in capitals.
std::string Converter(const std::string& pSqlClasse) {
    bool update = false, noSet = false, noWhere = false;
    return ParaCadaPalavra(pSqlClasse, [&](const std::string& palavra) {
        const std::string aparada = text::Trim(palavra);
        std::string saida = palavra;
        if (ReferenciaClasse(aparada))
            saida = UtilsSQL::BuscaCampoBD(palavra, update && noSet && !noWhere);
        else if (ComecaCom(aparada, "UPDATE"))
            update = true;
        else if (ComecaCom(aparada, "SET"))
            noSet = true, noWhere = false;
        if (ComecaCom(aparada, "WHERE")) noWhere = true, noSet = false;
        return saida;
    });
}

} // namespace

std::string UtilsSQL::ConverteClasseToSQL(const std::string& pSqlClasse) {
    // The program converts the same few statement texts over and over: what a text gave is kept while the
    // registered classes are the same, for at most kGuardadas texts of up to kMaxTexto bytes (all are
    // dropped when one more comes).
    constexpr size_t kGuardadas = 256, kMaxTexto = 4096;
    static std::mutex trava;
    static std::unordered_map<std::string, std::string> feitas;
    static size_t classes = 0;
    if (pSqlClasse.size() > kMaxTexto) return Converter(pSqlClasse);
    // Read before converting: if a class is registered meanwhile, the result is filed under the
    // old count and the next call discards it.
    const size_t agora = rtti::RegisteredClassCount();
    {
        std::lock_guard<std::mutex> t(trava);
        if (classes == agora)
            if (auto it = feitas.find(pSqlClasse); it != feitas.end()) return it->second;
    }
    // Converted without the lock, so two threads may do the same text at once; emplace then keeps
    // the first result.
    std::string r = Converter(pSqlClasse);
    std::lock_guard<std::mutex> t(trava);
    if (classes != agora || feitas.size() >= kGuardadas) {
        feitas.clear();
        classes = agora;
    }
    feitas.emplace(pSqlClasse, r);
    return r;
}

std::string UtilsSQL::ConverteClasseToSQL(const std::string& pSqlClasse, const std::string& psNomeObjeto) {
    const std::string aparado = text::Trim(pSqlClasse);
    if (!psNomeObjeto.empty() && aparado.find(psNomeObjeto) == std::string::npos) return pSqlClasse;
    // The search ignores case, unlike the keyword tests of Converter.
    const bool semFrom = text::UpperCase(aparado).find("FROM") == std::string::npos;
    return ParaCadaPalavra(pSqlClasse, [&](const std::string& palavra) {
        const std::string aparada = text::Trim(palavra);
        if (ReferenciaClasse(aparada) &&
            (psNomeObjeto.empty() || aparada.find(psNomeObjeto) != std::string::npos))
            return BuscaCampoBD(palavra, semFrom);
        return palavra;
    });
}

std::unique_ptr<rtti::TObject> UtilsSQL::Instanciar(const Variant& pNomeObjeto) {
    if (pNomeObjeto.Type() != TVarType::String) return nullptr;
    try {
        return rtti::CreateObject(pNomeObjeto.AsString());
    } catch (...) {
        return nullptr;
    }
}

std::unique_ptr<rtti::TObject> UtilsSQL::Instanciar(const rtti::TRttiClass& pClasse) {
    try {
        return rtti::CreateObject(pClasse.QualifiedName());
    } catch (...) {
        return nullptr;
    }
}
