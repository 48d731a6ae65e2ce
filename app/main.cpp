// Start-up of Tavernel: the first command-line parameter picks the mode. "--version" writes version.txt,
// "CONFIG" runs the configuration program, "DEBUG" runs one pass in the foreground, none (or a switch the
// service takes) runs the service, and "/INSTALL" and "/UNINSTALL" install or remove it. Any other first
// parameter is a mistyped mode: told with the modes, and nothing runs.
#include "backoffice/dmCofre.h"
#include "backoffice/ujsonUtils.h"
#include "foundation/ucGlobal.h"
#include "foundation/ucLogs.h"
#include "foundation/ucUtilsDB.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/text.h"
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
                                         [](int32_t pdv) {
                                             if (dm_socket) dm_socket->Ativar(pdv);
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
    const int codigo = VivovodEzeve->Executar();
    VivovodEzeve.reset();
    LiberarModuloPerto();
    return codigo;
}

// "/INSTALL" and "/UNINSTALL" touch only the unit and systemctl: they work while the database is away (a
// station being taken down, a server being repaired).
int InstalarOuRemover(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    UseCNumericLocale();
    TVivovodEzeve servico;
    const bool silencioso = TVivovodEzeve::Switch("SILENT");
    if (TVivovodEzeve::Switch("INSTALL")) return servico.Instalar(silencioso) ? 0 : 1;
    return servico.Desinstalar(silencioso) ? 0 : 1;
}

// The parameters the service itself is started with: none, its switches, and the switches read in any
// position (reports to files, the back-office staging service).
bool ParametroDoServico(const std::string& psParametro) {
    return psParametro.empty() || TVivovodEzeve::EhSwitch(psParametro) || psParametro == "SEM_IMPRESSAO" ||
           psParametro == "HOMOLOGACAO";
}

// A mistyped mode ("debug", "help", "--install") would start a second service beside the real one.
int AvisarModoDesconhecido(const std::string& psParametro, bool pbPrimeiro = true) {
    const std::string programa = NomeExecutavel();
    const bool modo = psParametro == "--version" || psParametro == "CONFIG" || psParametro == "DEBUG";
    process::WriteStandardErrorNow(
        programa + ": \"" + text::TrechoLog(psParametro) + "\" " +
        (modo && !pbPrimeiro ? "é um modo e vale só como primeiro parâmetro"
                             : "não é um modo nem uma opção do programa") +
        "; nada foi executado.\nUso: " + programa +
        " [--version | CONFIG | DEBUG | /INSTALL | /UNINSTALL] (--version grava version.txt; CONFIG, o "
        "programa de configuração; DEBUG, um passo em primeiro plano; /INSTALL e /UNINSTALL instalam ou "
        "removem o serviço, /SILENT sem as caixas; sem parâmetro, o serviço; SEM_IMPRESSAO e HOMOLOGACAO em "
        "qualquer posição)\n");
    return 2;
}

int Principal(int argc, char** argv) {
    paths::SetCommandLine(argc, argv);
    // A settings file that is there but cannot be read: the log tells it as a failure, and standard error
    // (the journal, the operator's terminal) too.
    TIniFile::SetUnreadableReport([](const std::string& psMensagem) {
        EscreverLogSistema("ERRO->" + text::TrechoLog(psMensagem));
        process::WriteStandardErrorNow(NomeExecutavel() + ": " + psMensagem + "\n");
    });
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
    if (servico && !ParametroDoServico(modo)) return AvisarModoDesconhecido(modo);
    const bool instalacao =
        servico && (TVivovodEzeve::Switch("INSTALL") || TVivovodEzeve::Switch("UNINSTALL"));
    // The service passes over any other parameter: a mode typed after its switches ("SEM_IMPRESSAO DEBUG")
    // would start a second service as silently as a mistyped one.
    if (servico && !instalacao)
        for (int i = 2; i <= paths::ParamCount(); ++i)
            if (!ParametroDoServico(paths::ParamStr(i)))
                return AvisarModoDesconhecido(paths::ParamStr(i), false);
    if (!servico || instalacao) DesbloquearSinaisDeControle();
    if (instalacao && TVivovodEzeve::Switch("INSTALL") && TVivovodEzeve::Switch("UNINSTALL")) {
        // Which of the two was meant is not for the program to guess.
        process::WriteStandardErrorNow(
            NomeExecutavel() + ": /INSTALL e /UNINSTALL juntos: nada foi executado; use um dos dois.\n");
        return 2;
    }
    if (instalacao) return InstalarOuRemover(argc, argv);
    if (servico) VigiarParadaDoServico();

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
