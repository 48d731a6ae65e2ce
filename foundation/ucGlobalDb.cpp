#include "foundation/ucGlobalDb.h"

#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/text.h"

#include <cstdio>

namespace {
// Used when the installation's settings name no key of their own.
const char* const kChaveCifraPadrao =
    "GNsZwzVzwbXFqhSoKHvCZrhOrSanygECljEpDRlVPVQiCZaBnevAFTkgqYAwviFlUBwMLqlPmEqbKolRpNnrnYFCqIXvovVdTVac";
} // namespace

bool TabelaExiste(db::Connection& conexao, const std::string& nomeTabela) {
    try {
        db::Result r = conexao.Query(
            "SELECT coalesce(table_name, '') FROM information_schema.tables WHERE table_name = $1",
            {nomeTabela});
        return !r.Eof() && !r.Fields(0).AsString().empty();
    } catch (const std::exception&) {
        return false;
    }
}

std::string ParametroConexao(const db::Connection& conexao, const std::string& nomeParametro) {
    const std::string procurado = text::UpperCase(nomeParametro);
    for (const std::string& entrada : conexao.ParamList()) {
        size_t igual = entrada.find('=');
        // Only the entry's name is searched: a value that happens to hold the name must not answer.
        std::string nome = entrada.substr(0, igual);
        if (text::UpperCase(nome).find(procurado) == std::string::npos) continue;
        // The password is the one value this helper never hands out.
        if (text::SameText(nome, "Password")) continue;
        return igual == std::string::npos ? std::string() : text::Copy(entrada.substr(igual + 1), 1, 100);
    }
    return {};
}

std::string CifrarHex(const std::string& texto) {
    TIniFile ini(paths::StationPath("Conf/Instalacao.ini"));
    std::u16string chave = text::ToUtf16(ini.ReadString("SERVICOS", "CHAVE_CIFRA", kChaveCifraPadrao));
    std::u16string fonte = text::ToUtf16(texto);
    std::string saida;
    saida.reserve(fonte.size() * 2);
    for (size_t i = 0; i < fonte.size(); ++i) {
        unsigned byte = fonte[i] & 0xFF;
        if (!chave.empty()) byte ^= chave[i % chave.size()] & 0xFF;
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", byte);
        saida += hex;
    }
    return saida;
}
