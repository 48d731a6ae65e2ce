#include "service/ucIniAplicacao.h"

#include "foundation/ucGlobal.h"
#include "foundation/ucUtilsDB.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/paths.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The application title: the one the program set, else the executable's name up to its first point.
std::string Titulo() {
    std::string t = TituloAplicacao();
    return t.empty() ? NomeExecutavel() : t;
}

// The default database password of the installation ($MORAVEN_ROOT/Conf/Instalacao.ini, section
// "SERVICOS", key SENHA_PADRAO_BANCO); empty when none is set.
std::string SenhaPadraoBanco() {
    try {
        return TIniFile(paths::StationPath("Conf/Instalacao.ini"))
            .ReadString("SERVICOS", "SENHA_PADRAO_BANCO", "");
    } catch (...) {
        return "";
    }
}

} // namespace

TIniAplicacao::TIniAplicacao() {
    std::error_code ec;
    files::CreateFolders(paths::StationPath("Conf"), ec);
    ConexaoDados = "BANCO DE DADOS";
    if (Titulo() != "MoravenPDV") {
        // The file the connection factory reads, so that what is completed here is what it connects with.
        ArquivoIni = UtilsDB::CaminhoIniConexao();
    } else {
        fs::path pdv = paths::StationPath("Conf/PDV.ini");
        if (fs::exists(pdv, ec)) {
            ArquivoIni = pdv.string();
        } else {
            ArquivoIni = paths::StationPath("Conf/Conexao.ini").string();
            ConexaoDados = "CONEXAO_SERVIDOR";
        }
    }
    InicializaArquivoIni();
}

void TIniAplicacao::InicializaArquivoIni() {
    struct TChave {
        const char* chave;
        const char* pergunta; // nullptr: filled without asking
        std::string valor;
    };
    const TChave chaves[] = {{"IP", "IP do Servidor", "localhost"},
                             {"NOME_BASE", "Nome do banco de dados", "database"},
                             {"USUARIO", nullptr, "postgres"},
                             {"PASSWORD", nullptr, SenhaPadraoBanco()}};
    for (const auto& c : chaves) {
        if (!LeIniString(ConexaoDados, c.chave, "").empty()) continue;
        const std::string valor =
            c.pergunta ? TMensagens::MensagemDigitar("Configuração", c.pergunta, c.valor) : c.valor;
        GravaIniString(ConexaoDados, c.chave, valor);
    }
}
