#include "service/ucVivovodEzeve.h"

#include "foundation/ucGlobal.h"
#include "foundation/ucLogs.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/servicehost.h"
#include "platform/text.h"
#include "service/uVivovodEzeveThread.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

std::unique_ptr<TVivovodEzeve> VivovodEzeve;

namespace {

sigset_t SinaisDeControle() {
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, SIGTERM);
    sigaddset(&s, SIGINT);
    return s;
}

// The stop signals of the service, taken by a thread of their own from the start of the process on: until
// the first pass begins a stop ends the process at once (nothing of a pass is under way: a connection that
// waits for its server, a structure update that waits for another process are taken up again at the next
// start); from then on it is handed to the control thread, which stops the worker.
enum EtapaServico : int { kIniciando, kPassos, kParando };
std::atomic<int> gEtapa{kIniciando};

// The stops asked for, counted: the control thread waits for the next one.
struct TPedidosParada {
    std::mutex trava;
    std::condition_variable sinal;
    unsigned pedidos = 0;
};

TPedidosParada& PedidosParada() {
    static TPedidosParada p;
    return p;
}

const char* NomeSinal(int sinal) {
    return sinal == SIGINT ? "SIGINT" : "SIGTERM";
}

void VigiarSinais() {
    const sigset_t sinais = SinaisDeControle();
    for (unsigned vez = 1;; ++vez) {
        int sinal = 0;
        if (sigwait(&sinais, &sinal) != 0) {
            --vez;
            continue;
        }
        int etapa = kIniciando;
        if (gEtapa.compare_exchange_strong(etapa, kParando)) {
            EscreverLogSistema(
                std::string("Parada solicitada (") + NomeSinal(sinal) +
                ") durante o inicio do servico, antes do primeiro passo: o servico termina agora");
            process::EndProcess(0);
        }
        EscreverLogSistema(std::string(vez == 1 ? "Parada solicitada (" : "Parada solicitada de novo (") +
                           NomeSinal(sinal) +
                           (vez == 1 ? "): o servico termina na pausa, ou ao fim do passo em andamento"
                                     : "): o servico termina ao fim do passo em andamento"));
        TPedidosParada& p = PedidosParada();
        {
            std::lock_guard<std::mutex> l(p.trava);
            ++p.pedidos;
        }
        p.sinal.notify_all();
    }
}

void EncerrarLaco(int codigo) {
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [codigo] { QCoreApplication::exit(codigo); }, Qt::QueuedConnection);
}

// The result of /INSTALL and /UNINSTALL: logged, written to standard output (a root shell and the
// configuration program that ran it read it there) and, unless silent, in a box.
void Avisar(bool pbSilencioso, bool pbOk, const std::string& psMensagem) {
    EscreverLogSistema(psMensagem);
    const std::string linha = psMensagem + "\n";
    std::fwrite(linha.data(), 1, linha.size(), stdout);
    std::fflush(stdout);
    if (pbSilencioso) return;
    if (pbOk)
        TMensagens::MensagemAviso(psMensagem);
    else
        TMensagens::MensagemErro(psMensagem);
}

// systemctl with the arguments; false with the command, its status and what it said in psCausa.
bool Systemctl(const std::vector<std::string>& args, std::string& psCausa) {
    std::string saida, erros;
    const int rc = servicehost::Systemctl(args, saida, erros);
    if (rc == 0) return true;
    std::string comando = "systemctl";
    for (const std::string& a : args)
        comando += " " + a;
    erros = text::Trim(erros);
    psCausa = comando + (rc < 0 ? " não pôde ser executado" : " terminou com o status " + IntToStr(rc)) +
              (erros.empty() ? "" : ": " + text::TrechoLog(erros));
    return false;
}

} // namespace

void BloquearSinaisDeControle() {
    sigset_t s = SinaisDeControle();
    pthread_sigmask(SIG_BLOCK, &s, nullptr);
}

void DesbloquearSinaisDeControle() {
    sigset_t s = SinaisDeControle();
    pthread_sigmask(SIG_UNBLOCK, &s, nullptr);
}

TVivovodEzeve::TVivovodEzeve() = default;
TVivovodEzeve::~TVivovodEzeve() = default;

void TVivovodEzeve::ServiceStart(bool& Started) {
    Started = false;
    fThreadPri = 2;
    if (IniciarServicoThread(fThreadPri))
        Started = true;
    else
        PararServicoThread();
}

void TVivovodEzeve::ServiceStop(bool& Stopped) {
    Stopped = PararServicoThread();
}

bool TVivovodEzeve::IniciarServicoThread(int piPrioridade) {
    if (ServicoThread) return false;
    try {
        ServicoThread = std::make_unique<TServicoThread>(true);
        ServicoThread->SetPrioridade(piPrioridade);
        ServicoThread->SetAntesDoPrimeiroPasso(ComecarPassosDoServico);
        ServicoThread->Resume();
        return !ServicoThread->Suspended();
    } catch (...) {
        return false;
    }
}

bool TVivovodEzeve::PararServicoThread() {
    if (!ServicoThread) return true;
    try {
        ServicoThread->Terminate();
        if (ServicoThread->Suspended()) ServicoThread->Resume();
        ServicoThread->WaitFor();
        ServicoThread.reset();
        return true;
    } catch (...) {
        return false;
    }
}

void TVivovodEzeve::ServiceExecute() {
    TPedidosParada& p = PedidosParada();
    for (unsigned atendidos = 0;;) {
        {
            std::unique_lock<std::mutex> l(p.trava);
            p.sinal.wait(l, [&] { return p.pedidos > atendidos; });
            atendidos = p.pedidos;
        }
        bool parado = false;
        ServiceStop(parado);
        if (parado) return;
    }
}

void VigiarParadaDoServico() {
    std::thread(VigiarSinais).detach();
}

bool ComecarPassosDoServico() {
    int etapa = kIniciando;
    return gEtapa.compare_exchange_strong(etapa, kPassos) || etapa == kPassos;
}

int TVivovodEzeve::Executar() {
    int codigo = 0;
    std::thread controle([this, &codigo] {
        bool iniciado = false;
        ServiceStart(iniciado);
        if (!iniciado) {
            EscreverLogSistema(std::string("Servico ") + Name + " nao iniciou");
            codigo = 1;
        } else {
            ServiceExecute();
        }
        EncerrarLaco(codigo);
    });
    int laco = QCoreApplication::instance() ? QCoreApplication::exec() : 0;
    controle.join();
    return codigo != 0 ? codigo : laco;
}

namespace {

bool EhOSwitch(const std::string& p, const std::string& psNome) {
    return p.size() > 1 && (p[0] == '/' || p[0] == '-') && text::SameText(p.substr(1), psNome);
}

} // namespace

bool TVivovodEzeve::Switch(const std::string& psNome) {
    for (int i = 1; i <= paths::ParamCount(); ++i)
        if (EhOSwitch(paths::ParamStr(i), psNome)) return true;
    return false;
}

bool TVivovodEzeve::EhSwitch(const std::string& psParametro) {
    for (const char* nome : {"INSTALL", "UNINSTALL", "SILENT"})
        if (EhOSwitch(psParametro, nome)) return true;
    return false;
}

bool TVivovodEzeve::Instalar(bool pbSilencioso) {
    servicehost::UnitSettings unidade;
    unidade.Name = Name;
    unidade.Description = DisplayName;
    unidade.ExecStart = paths::ExePath();
    // The service works on the same station root as the program that installed it.
    if (const char* raiz = std::getenv("MORAVEN_ROOT"); raiz && *raiz)
        unidade.Environment.push_back({"MORAVEN_ROOT", std::filesystem::absolute(raiz).string()});
    const std::string arquivo = servicehost::UnitPath(Name).string();
    std::string causa;
    if (!servicehost::WriteUnit(unidade, causa)) {
        Avisar(pbSilencioso, false,
               "Não foi possível instalar o serviço " + std::string(Name) + ": " + causa);
        return false;
    }
    if (!Systemctl({"daemon-reload"}, causa) ||
        !Systemctl({"enable", std::string(Name) + ".service"}, causa)) {
        Avisar(pbSilencioso, false,
               "Não foi possível habilitar o serviço " + std::string(Name) + " (" + causa +
                   "); feito: arquivo " + arquivo + " escrito");
        return false;
    }
    Avisar(pbSilencioso, true, "Serviço " + std::string(Name) + " instalado com sucesso: " + arquivo);
    return true;
}

bool TVivovodEzeve::Desinstalar(bool pbSilencioso) {
    const std::string unidade = std::string(Name) + ".service";
    // What was done is told beside what could not be: a half-done removal is finished by hand.
    std::vector<std::string> causas, feitos;
    std::string causa;
    if (Systemctl({"disable", unidade}, causa))
        feitos.push_back(unidade + " desabilitado");
    else
        causas.push_back(causa);
    std::error_code ec;
    const std::filesystem::path arquivo = servicehost::UnitPath(Name);
    if (std::filesystem::remove(arquivo, ec))
        feitos.push_back("arquivo " + arquivo.string() + " removido");
    else if (ec)
        causas.push_back(arquivo.string() + ": " + ec.message());
    else
        feitos.push_back("arquivo " + arquivo.string() + " já não existia");
    // Without systemctl the reload fails as the disable did: told once.
    if (servicehost::SystemctlAusente().empty()) Systemctl({"daemon-reload"}, causa);
    if (!causas.empty()) {
        std::string texto = "Não foi possível remover o serviço " + std::string(Name);
        for (size_t i = 0; i < causas.size(); ++i)
            texto += (i == 0 ? " (" : "; ") + causas[i];
        texto += ")";
        for (size_t i = 0; i < feitos.size(); ++i)
            texto += (i == 0 ? "; feito: " : "; ") + feitos[i];
        Avisar(pbSilencioso, false, texto);
        return false;
    }
    Avisar(pbSilencioso, true, "Serviço " + std::string(Name) + " removido com sucesso");
    return true;
}
