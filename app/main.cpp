// Start-up of Tavernel: the first command-line parameter picks the mode. "--version" writes version.txt,
// "CONFIG" runs the configuration program, "DEBUG" runs one pass in the foreground, anything else runs the
// service (or installs or removes it with "/INSTALL" and "/UNINSTALL").
#include "backoffice/dmCofre.h"
#include "backoffice/ujsonUtils.h"
#include "foundation/ucGlobal.h"
#include "foundation/ucLogs.h"
#include "foundation/ucUtilsDB.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/ui.h"
#include "records/ucRegistroRecords.h"
#include "service/forms/uform_configuracao_cofre.h"
#include "service/uVivovodEzeveThread.h"
#include "service/ucCofreBusiness.h"
#include "service/ucConfigPistaNaoFiscal.h"
#include "service/ucSistemaDispositivo.h"
#include "service/ucSistemaGerenciamento.h"
#include "service/ucVivovodEzeve.h"
#include "service/vendors/udm_socket.h"

#include <QCoreApplication>

#include <system_error>

namespace {

int VersaoParaArquivo() {
    EscreverLogSistema(paths::ExeDir().string());
    std::error_code ec;
    return files::WriteWhole(paths::ExeDir() / "version.txt", kVersaoServico, ec) ? 0 : 1;
}

// The Perto link's module, switched on by the first pass that finds a Perto safe.
void CriarModuloPerto() {
    dm_socket = std::make_unique<Tdm_socket>(Tdm_socket::PortaDoServico(),
                                             Tdm_socket::LimitesDoServico(MilissegundosPorSegundo()));
    TCofreBusiness::DefinirServidorPerto([] { return dm_socket && dm_socket->Ativo(); },
                                         [] {
                                             if (dm_socket) dm_socket->Ativar();
                                         });
}

void LiberarModuloPerto() {
    TCofreBusiness::DefinirServidorPerto({}, {});
    dm_socket.reset();
}

// The configuration program: its form, shown modally, with the Perto module alive around it.
int Configuracao(int argc, char** argv) {
    return ExecutarFormConfiguracao(argc, argv, CriarModuloPerto, LiberarModuloPerto);
}

int PassadaDebug(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    UseCNumericLocale();
    VivovodEzeve = std::make_unique<TVivovodEzeve>();
    VivovodEzeve->ServicoThread = std::make_unique<TServicoThread>(true);
    {
        auto conexao = UtilsDB::getConexao(true, "getConexao1");
        UtilsDB::AcertaBanco(*conexao);
    }
    VivovodEzeve->ServicoThread->Executa();
    VivovodEzeve.reset();
    return 0;
}

int Servico(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    UseCNumericLocale();
    CriarModuloPerto();
    VivovodEzeve = std::make_unique<TVivovodEzeve>();
    const bool silencioso = TVivovodEzeve::Switch("SILENT");
    int codigo = 0;
    if (TVivovodEzeve::Switch("INSTALL"))
        codigo = VivovodEzeve->Instalar(silencioso) ? 0 : 1;
    else if (TVivovodEzeve::Switch("UNINSTALL"))
        codigo = VivovodEzeve->Desinstalar(silencioso) ? 0 : 1;
    else
        codigo = VivovodEzeve->Executar();
    VivovodEzeve.reset();
    LiberarModuloPerto();
    return codigo;
}

int Principal(int argc, char** argv) {
    paths::SetCommandLine(argc, argv);
    // Before any thread exists: only the service's control thread takes the stop signals.
    BloquearSinaisDeControle();
    MilissegundosPorSegundo();
    RegistrarRecordsDoServico();
    RegistrarClasseSistemaDispositivo();
    RegistrarConfigPistaNaoFiscal();
    // The back-office link behind the JSON sender (the device record).
    RegistrarRequisicaoWeb();

    const std::string modo = paths::ParamStr(1);
    const bool servico = modo != "--version" && modo != "CONFIG" && modo != "DEBUG";
    if (!servico) DesbloquearSinaisDeControle();

    // In every mode: the run manager with its connection; without a database the process ends here, after
    // saying why on standard error. The configuration program first offers to correct the connection.
    std::string motivo;
    bool acessoRecusado = false;
    if (!CriarSistemaGerenciamento(motivo, &acessoRecusado)) {
        AvisarFalhaConexaoInicial(motivo);
        if (modo == "CONFIG") return ExecutarCorrecaoConexao(argc, argv, motivo, acessoRecusado);
        EncerrarProcesso();
    }
    TSistemaGerenciamento::InicializarSistema();

    if (modo == "--version") return VersaoParaArquivo();
    // The vendor relay through the back-office service, in every other mode.
    udmCofre = std::make_unique<TudmCofre>();
    if (modo == "CONFIG") return Configuracao(argc, argv);
    if (modo == "DEBUG") return PassadaDebug(argc, argv);
    return Servico(argc, argv);
}

} // namespace

int main(int argc, char** argv) {
    process::KeepStandardDescriptorsOpen();
    // Every mode has stopped its workers when it returns; the end of the process: platform/process.h.
    process::EndProcess(Principal(argc, argv));
}
