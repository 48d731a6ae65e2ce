#include "service/uVivovodEzeveThread.h"

#include "foundation/ucGlobal.h"
#include "foundation/ucLogs.h"
#include "foundation/ucUtilsDB.h"
#include "platform/format.h"
#include "platform/ini.h"
#include "platform/text.h"
#include "records/ucPdvDao.h"
#include "service/ucCofreBusiness.h"
#include "service/ucIniPista.h"
#include "service/ucSistemaGerenciamento.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <filesystem>
#include <utility>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The niceness of each priority choice (idle, lowest, lower, normal, higher, highest).
bool NicePorPrioridade(int prioridade, int& nice) {
    static const int kNice[] = {19, 10, 5, 0, -5, -10};
    if (prioridade < 0 || prioridade > 5) return false;
    nice = kNice[prioridade];
    return true;
}

} // namespace

void SincronizarComThreadPrincipal(const std::function<void()>& fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(app, fn, Qt::BlockingQueuedConnection);
}

TServicoThread::TServicoThread(bool CreateSuspended,
                               std::function<void(const std::exception&)> pAoFalharPasso)
    : aoFalharPasso_(std::move(pAoFalharPasso)) {
    EscreverLog("Criou Thread");
    try {
        vConexao = UtilsDB::getConexao(false, "getConexao1");
        LerPdv();
    } catch (const std::exception& e) {
        EscreverLogErro(text::TrechoLog(e.what()));
        EncerrarProcesso();
    }
    if (!CreateSuspended) Resume();
}

TServicoThread::~TServicoThread() {
    if (thread_.joinable()) {
        Terminate();
        thread_.join();
    }
}

void TServicoThread::LerPdv() {
    vPDV = TPdvDao(*vConexao, false).ReadReferencia(ReferenciaPdvEstacao());
}

void TServicoThread::Resume() {
    if (iniciada_) return;
    thread_ = std::thread([this] { Execute(); });
    iniciada_ = true;
}

void TServicoThread::WaitFor() {
    if (thread_.joinable()) thread_.join();
}

void TServicoThread::Execute() {
    int nice = 0;
    if (NicePorPrioridade(prioridade_, nice)) {
        // Best effort: a raise above normal needs rights the service may not have.
        (void)setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), nice);
    }
    try {
        TSistemaGerenciamento& gerenciamento = GetSistemaGerenciamento();
        gerenciamento.ServicoIniciar(false);
        while (!Terminated()) {
            if (!gerenciamento.ServicoProcessar(kSegundosPausaServico, &parada_)) break;
            if (antesDoPrimeiroPasso_ && !std::exchange(antesDoPrimeiroPasso_, nullptr)()) break;
            SincronizarComThreadPrincipal([this] { Executa(); });
        }
        gerenciamento.ServicoFinalizar();
    } catch (const std::exception& e) {
        GetSistemaGerenciamento().ServicoGerouException(e);
    }
}

void TServicoThread::Executa() {
    TFormatSettings& fs = FormatSettings();
    fs.ShortDateFormat = "dd/MM/yyyy";
    fs.DecimalSeparator = ',';
    EscreverLog("Consulta Informações");
    try {
        VerificarConexao();
        // A terminal not found is read again at each pass: the station file may have been put right.
        if (!vPDV || vPDV->pdv_cd_pdv == 0) LerPdv();
        if (vPDV->pdv_cd_pdv == 0) {
            // Without its terminal the pass has nothing to import nor to settle: one line says why.
            AvisarTerminalNaoEncontrado();
            EscreverLog("Pausa 3 minutos");
            return;
        }
        vCofre = std::make_unique<TCofreBusiness>(*vConexao, vPDV->pdv_cd_pdv);
        try {
            ExecutaImportarDeposito();
            ExecutaEmitirSangria();
        } catch (...) {
            vCofre.reset();
            throw;
        }
        vCofre.reset();
        EscreverLog("Pausa 3 minutos");
    } catch (const std::exception& e) {
        if (aoFalharPasso_) {
            aoFalharPasso_(e);
            return;
        }
        EscreverLogErro(text::TrechoLog(e.what()));
        EncerrarProcesso();
    }
}

void TServicoThread::VerificarConexao() {
    // The connection sat idle since the last pass (or since the start, with its structure update and device
    // record): a server or firewall that ends idle sessions may have closed it.
    UtilsDB::RenovarSessao(*vConexao);
}

void TServicoThread::AvisarTerminalNaoEncontrado() {
    const std::string arquivo = TIniPista::Arquivo();
    std::error_code ec;
    const bool existe = std::filesystem::exists(arquivo, ec);
    const std::string ilegivel = TIniFile(arquivo).ReadError();
    std::string onde = !ilegivel.empty() ? " (" + ilegivel + ")" : existe ? "" : " (arquivo inexistente)";
    // A section written without its accents is another section: the person is told the name to give it.
    if (ilegivel.empty() && existe && !TIniFile(arquivo).SectionExists(kSecaoPdv) &&
        TIniFile(arquivo).SectionExists("CONFIGURACAO"))
        onde +=
            " (o arquivo tem a secao [CONFIGURACAO], sem acentos, que nao e lida: o nome da secao deve ser "
            "[" +
            std::string(kSecaoPdv) + "])";
    // The writer that keeps accents: the line names the section as the file must spell it.
    EscreverLogSistema("ERRO->Terminal " + text::TrechoLog(ReferenciaPdvEstacao()) +
                       " nao encontrado na tabela PDV (CODPDV): veio da chave PDV da secao [" + kSecaoPdv +
                       "] de " + arquivo + onde + "; nada e importado nem sangrado neste passo");
}

// A step that another process of the program holds, or that a key sequence behind its table stopped, is
// left to the next pass; the pass goes on.
void TServicoThread::Adiavel(const char* psEtapa, const std::function<void()>& pEtapa) {
    try {
        pEtapa();
    } catch (const ETravaGravacaoOcupada& e) {
        EscreverLog(std::string(e.what()) + ": " + psEtapa + " fica para o proximo passo");
    } catch (const EPassoAdiado& e) {
        EscreverLogErro(std::string(e.what()) + ": " + psEtapa + " fica para o proximo passo");
    }
}

void TServicoThread::ExecutaImportarDeposito() {
    EscreverLog("Importar Deposito");
    Adiavel("importacao", [this] { vCofre->ImportarDepositos(); });
}

void TServicoThread::ExecutaEmitirSangria() {
    Adiavel("sangria", [this] { vCofre->EmitirSangria(); });
}
