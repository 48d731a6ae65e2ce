/*
 * Installs, starts, stops and watches the systemd service from one window, which also shows a log
 * file. The handlers go through the manager object to systemctl or the installed executable; the
 * answers end up in ssStatus and in the flags FservicoInstalado and FservicoStartado, which decide
 * the enabled buttons. Showing the form runs VerificaServico first, so that the flags match the
 * system. Waits for a state change run on the window's own thread, a second at a time, with events
 * processed in between. The free functions at the end build the application around this form or
 * around the connection dialog alone.
 */
#include "service/forms/uform_configuracao_cofre.h"

#include "foundation/forms/uform_config_conexao.h"
#include "foundation/forms/uform_exibe_erros.h"
#include "foundation/ucGlobal.h"
#include "foundation/ucUtilsDB.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/qt/QtMessageBoxes.h"
#include "platform/servicehost.h"
#include "platform/text.h"
#include "platform/ui.h"
#include "service/forms/Brisolt.h"
#include "service/forms/ucGerenciadorServico.h"
#include "service/uVivovodEzeveThread.h"
#include "service/ucSistemaGerenciamento.h"
#include "service/ucVivovodEzeve.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The lines of the installed program's output that a failed install or uninstall shows.
constexpr int kLinhasSaidaInstalado = 10;

std::string Unidade() {
    return std::string(TVivovodEzeve::Name) + ".service";
}

// The application's title, which the program does not set: the executable's name up to its first point.
std::string Titulo() {
    std::string t = TituloAplicacao();
    return t.empty() ? NomeExecutavel() : t;
}

// The size is a starting value: AjustarAoTexto later gives the buttons one common size that fits
// their texts.
QPushButton* Botao(const char* texto, const char* nome, QWidget* pai, int y) {
    auto* b = new QPushButton(QString::fromUtf8(texto), pai);
    b->setObjectName(nome);
    b->setGeometry(18, y, 107, 25);
    return b;
}

// systemctl is-active's answer as the service manager's states; false for anything else.
bool EstadoPorTexto(const std::string& psTexto, TEstadoServico& estado) {
    struct Par {
        const char* texto;
        TEstadoServico estado;
    };
    // Seven words of systemd fold into four states: a unit that is reloading still counts as
    // running, and a failed one counts as stopped. For a word outside the table estado keeps its
    // former value, so callers have to look at the result first.
    static const Par kEstados[] = {{"active", TEstadoServico::EmExecucao},
                                   {"reloading", TEstadoServico::EmExecucao},
                                   {"refreshing", TEstadoServico::EmExecucao},
                                   {"activating", TEstadoServico::IniciandoPendente},
                                   {"deactivating", TEstadoServico::ParandoPendente},
                                   {"inactive", TEstadoServico::Parado},
                                   {"failed", TEstadoServico::Parado}};
    for (const Par& p : kEstados) {
        if (psTexto == p.texto) {
            estado = p.estado;
            return true;
        }
    }
    return false;
}

} // namespace

// Keeps the simulated workers outside the form, so that closing the window does not destroy a
// thread in the middle of its pass. Nothing here takes an entry out; ExecutarFormConfiguracao
// looks at this list to decide how the process ends.
std::vector<std::unique_ptr<TServicoThread>>& LeiturasSimuladas() {
    static std::vector<std::unique_ptr<TServicoThread>> leituras;
    return leituras;
}

std::string Tform_configuracao_cofre::CaminhoExecutavel() {
    return paths::StationPath("Services/Tavernel/Tavernel").string();
}

// The connection file of the installed service, derived from the service's executable.
// CorrigirConexaoInicial uses UtilsDB::CaminhoIniConexao instead, without naming that executable.
std::string Tform_configuracao_cofre::CaminhoIniConexao() {
    return UtilsDB::CaminhoIniConexaoDe(CaminhoExecutavel());
}

// pGerenciador must not be null, because the handlers use it without a check;
// ExecutarFormConfiguracao puts the systemd one in when it is given none.
Tform_configuracao_cofre::Tform_configuracao_cofre(std::unique_ptr<TGerenciadorServico> pGerenciador,
                                                   QWidget* AOwner)
    : QDialog(AOwner), FGerenciador(std::move(pGerenciador)) {
    setObjectName("form_configuracao_cofre");
    setWindowTitle(QString::fromUtf8("Configurador Integração Cofre"));
    setFixedSize(719, 339);
    QFont fonte("Tahoma");
    fonte.setPixelSize(11);
    setFont(fonte);

    // One page, no tabs.
    PageControl = new QTabWidget(this);
    PageControl->setObjectName("PageControl");
    PageControl->setDocumentMode(true);
    // With a single page the tab bar hides itself, so the empty tab title is not seen.
    PageControl->setTabBarAutoHide(true);
    PageControl->setGeometry(0, 0, 719, 339);
    tsServico = new QWidget(PageControl);
    tsServico->setObjectName("tsServico");
    PageControl->addTab(tsServico, QString());

    lbl8 = new QLabel(QString::fromUtf8("Configurações Serviço"), tsServico);
    lbl8->setObjectName("lbl8");
    QFont titulo("Arial");
    titulo.setPixelSize(16);
    titulo.setBold(true);
    lbl8->setFont(titulo);
    lbl8->move(18, 14);
    lbl8->adjustSize();
    lblVersao = new QLabel(tsServico);
    lblVersao->setObjectName("lblVersao");
    lblVersao->move(637, 20);

    btnInstalar = Botao("Instalar Serviço", "btnInstalar", tsServico, 39);
    btnDesinstalar = Botao("Desinstalar Serviço", "btnDesinstalar", tsServico, 70);
    btnStart = Botao("Iniciar Serviço", "btnStart", tsServico, 101);
    btnStop = Botao("Parar Serviço", "btnStop", tsServico, 132);
    cxCbxAtualizarLog = new QCheckBox("Atualizar Log", tsServico);
    cxCbxAtualizarLog->setObjectName("cxCbxAtualizarLog");
    cxCbxAtualizarLog->move(18, 163);
    btnProcessoLeitura = Botao("Simular Leitura", "btnProcessoLeitura", tsServico, 250);
    btnConexao = Botao("Configura Conexão", "btnConexao", tsServico, 281);
    // These wait for FormShow to find out the service's state. btnProcessoLeitura is not in the
    // list: a simulated reading does not depend on the installed service.
    for (QPushButton* b : {btnInstalar, btnDesinstalar, btnStart, btnStop, btnConexao})
        b->setEnabled(false);

    mmoLog = new QPlainTextEdit(tsServico);
    mmoLog->setObjectName("mmoLog");
    mmoLog->setReadOnly(true);
    mmoLog->setGeometry(131, 39, 577, 267);

    stsMessage = new QStatusBar(tsServico);
    stsMessage->setObjectName("stsMessage");
    stsMessage->setSizeGripEnabled(false);
    stsMessage->setGeometry(0, 339 - 19, 719, 19);

    tmrLog = new QTimer(this);
    tmrLog->setObjectName("tmrLog");
    tmrLog->setInterval(1000);
    tmrLog->start();

    actConfigurarServico = new QAction(QString::fromUtf8("F3 - Configurar Serviço"), this);
    actConfigurarServico->setObjectName("actConfigurarServico");
    actConfigurarServico->setShortcut(Qt::Key_F3);
    addAction(actConfigurarServico);

    // The wait and the end of the program are members, so that other functions can take their
    // place. The quit is queued: the handler that asks for it runs to its end first, and the
    // request needs a running event loop to be carried out.
    Esperar = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
    EncerrarAplicacao = [] {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
    };

    AjustarAoTexto();

    connect(btnInstalar, &QPushButton::clicked, this, [this] { btnInstalarClick(); });
    connect(btnDesinstalar, &QPushButton::clicked, this, [this] { btnDesinstalarClick(); });
    connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
    connect(btnStop, &QPushButton::clicked, this, [this] { btnStopClick(); });
    connect(btnConexao, &QPushButton::clicked, this, [this] { btnConexaoClick(); });
    connect(btnProcessoLeitura, &QPushButton::clicked, this, [this] { btnProcessoLeituraClick(); });
    connect(cxCbxAtualizarLog, &QCheckBox::toggled, this,
            [this] { cxCbxAtualizarLogPropertiesEditValueChanged(); });
    connect(actConfigurarServico, &QAction::triggered, this, [this] { actConfigurarServicoExecute(); });
    connect(tmrLog, &QTimer::timeout, this, [this] { tmrLogTimer(); });

    // A wait for another process's structure update is said on the status bar, and the window keeps
    // drawing meanwhile (what the person types waits for the end of it). A worker's wait is said from
    // its own thread.
    QPointer<Tform_configuracao_cofre> janela(this);
    // The callback is registered for the whole process and may be called from a worker's thread,
    // hence the guarded pointer and the comparison of threads. From another thread the text is
    // posted to the window's own thread, and the pointer is tested again there because the window
    // may close before the posted call runs.
    RegistrarAvisoEsperaEstrutura([janela](const std::string& psTexto) {
        if (!janela) return;
        if (QThread::currentThread() != janela->thread()) {
            QMetaObject::invokeMethod(
                janela.data(),
                [janela, psTexto] {
                    if (janela) janela->SetStatus(psTexto);
                },
                Qt::QueuedConnection);
            return;
        }
        janela->SetStatus(psTexto);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
}

Tform_configuracao_cofre::~Tform_configuracao_cofre() {
    // Takes the callback out with the window it writes to, so that later waits are no longer
    // announced here.
    RegistrarAvisoEsperaEstrutura(nullptr);
}

void Tform_configuracao_cofre::AjustarAoTexto() {
    // The places of the design hold for the font it was drawn with; with a wider or taller one each text
    // grows and what follows it moves on, so that nothing is clipped or covered.
    lbl8->adjustSize();
    cxCbxAtualizarLog->adjustSize();
    const std::initializer_list<QPushButton*> botoes = {btnInstalar, btnDesinstalar,     btnStart,
                                                        btnStop,     btnProcessoLeitura, btnConexao};
    // The design size is the minimum, and the widest and tallest text set one size for the six
    // buttons.
    int largura = 107, altura = 25;
    for (QPushButton* b : botoes) {
        largura = std::max(largura, b->sizeHint().width());
        altura = std::max(altura, b->sizeHint().height());
    }
    const std::pair<QWidget*, int> coluna[] = {
        {btnInstalar, 39},        {btnDesinstalar, 70},      {btnStart, 101},  {btnStop, 132},
        {cxCbxAtualizarLog, 163}, {btnProcessoLeitura, 250}, {btnConexao, 281}};
    int abaixo = lbl8->geometry().bottom() + 1;
    for (const auto& [w, y] : coluna) {
        if (w != cxCbxAtualizarLog) w->resize(largura, altura);
        // A control keeps its design place unless the one above reaches too far down; then it
        // follows 6 pixels below. With 25-pixel buttons the first one ends at 39 + 25 = 64, and
        // the second stays at 70. With 30-pixel buttons the first ends at 69, the second moves to
        // 75 and the third to 111 instead of 101.
        w->move(18, std::max(y, abaixo + 6));
        abaixo = w->geometry().bottom() + 1;
    }
    // The log starts 6 pixels after the buttons and keeps its right edge at 708. Buttons of 107
    // pixels give 18 + 107 + 6 = 131 and a width of 577; buttons of 130 give 154 and 554.
    const int xLog = std::max(131, 18 + largura + 6);
    mmoLog->setGeometry(xLog, 39, 708 - xLog, 267);
    lblVersao->adjustSize();
    // The label moves left once its text is wider than 74 pixels, since 719 - 8 - 74 = 637. A text
    // of 100 pixels starts at 611, which leaves 8 pixels free at the right.
    lblVersao->move(std::min(637, 719 - 8 - lblVersao->width()), 20);
}

void Tform_configuracao_cofre::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!parentWidget()) {
        if (QScreen* tela = QGuiApplication::primaryScreen())
            move(tela->availableGeometry().center() - rect().center());
    }
    FormShow();
}

std::string Tform_configuracao_cofre::Status() const {
    return stsMessage->currentMessage().toStdString();
}

void Tform_configuracao_cofre::SetStatus(const std::string& psTexto) {
    stsMessage->showMessage(QString::fromStdString(psTexto));
}

void Tform_configuracao_cofre::FormShow() {
    lblVersao->setText(kVersaoServico);
    AjustarAoTexto();
    // A database that cannot be reached is told in a message and does not stop the opening, so the
    // service can still be managed and its connection corrected with btnConexao.
    try {
        FConexao = UtilsDB::getConexao(true, "getConexao1");
        UtilsDB::AcertaBanco(*FConexao);
    } catch (const std::exception& e) {
        TMensagens::MensagemErro(e.what());
    }
    cxCbxAtualizarLog->setChecked(true);
    VerificaServico();
    AtualizaBotoes();
}

// Brings the flags and the status bar in line with systemd: first the rights, then whether the
// unit exists, then its state. When the state cannot be read it returns early and leaves
// FservicoStartado as it was.
void Tform_configuracao_cofre::VerificaServico() {
    std::string causa;
    schSCManager = FGerenciador->AbrirGerenciador(causa);
    if (!schSCManager) {
        ui::ActiveMessageBoxes().Show(
            "Erro",
            causa.empty()
                ? "Não foi possível abrir o gerenciador de serviços do sistema com os direitos de administração.\n"
                  "Favor executar como Administrador"
                : "Não foi possível abrir o gerenciador de serviços do sistema: " + causa,
            ui::Icon::Error);
        // The default quit is only queued, so the rest of the method still runs and must cope with
        // a missing manager.
        EncerrarAplicacao();
    }
    // Without the manager the service cannot be opened either.
    schService = false;
    if (schSCManager) {
        std::string carga;
        // systemctl show ends with 0 for an unknown unit too and answers "not-found", so the exit
        // code alone does not prove that the unit is installed; the text has to be tested as well.
        schService =
            FGerenciador->Systemctl({"show", "--property=LoadState", "--value", Unidade()}, carga) == 0;
        carga = text::Trim(carga);
        schService = schService && !carga.empty() && carga != "not-found";
    }
    if (!schService) {
        SetServicoInstalado(false);
        return;
    }
    SetServicoInstalado(true);
    if (!ConsultarEstado()) return;
    // A unit that systemd restarts after failures is active for a moment at each restart, and starting
    // again in between: the form's opening and F3 tell it as the start button does.
    if ((ssStatus == TEstadoServico::EmExecucao || ssStatus == TEstadoServico::IniciandoPendente) &&
        ReiniciadaHaPouco() && !PermaneceuAtivo("Serviço com falha"))
        return;
    SetServicoStartado(ssStatus == TEstadoServico::EmExecucao);
}

bool Tform_configuracao_cofre::ConsultarEstado() {
    std::string saida;
    // is-active ends with a non-zero code for a unit that is not active, though its answer is
    // valid. So only a negative code, systemctl not having run, counts as a failure here.
    if (FGerenciador->Systemctl({"is-active", Unidade()}, saida) < 0) return false;
    // The word is kept even when the table does not know it, so that messages can quote it. In
    // that case ssStatus still holds the previous state.
    FUltimoEstado = text::Trim(saida);
    return EstadoPorTexto(FUltimoEstado, ssStatus);
}

std::string Tform_configuracao_cofre::EstadoTexto() const {
    return FUltimoEstado.empty() ? "desconhecido" : FUltimoEstado;
}

// The state goes from not installed to stopped to running, and the buttons offer the steps
// possible from there. Installing needs both flags down, removing and starting need an installed
// and stopped service, stopping a running one. The connection can be edited without an installed
// service, but not while it runs.
void Tform_configuracao_cofre::AtualizaBotoes() {
    const bool livre = !FservicoInstalado && !FservicoStartado;
    btnInstalar->setEnabled(livre);
    btnDesinstalar->setEnabled(FservicoInstalado && !FservicoStartado);
    btnStart->setEnabled(FservicoInstalado && !FservicoStartado);
    btnStop->setEnabled(FservicoInstalado && FservicoStartado);
    btnConexao->setEnabled(!FservicoStartado);
}

void Tform_configuracao_cofre::SetServicoInstalado(bool pbValor) {
    FservicoInstalado = pbValor;
    AtualizaBotoes();
}

void Tform_configuracao_cofre::SetServicoStartado(bool pbValor) {
    FservicoStartado = pbValor;
    AtualizaBotoes();
    SetStatus(pbValor ? "Serviço em Execução" : "Serviço Parado");
}

bool Tform_configuracao_cofre::ExecutavelPresente() {
    // With an error code the check does not throw: a path that cannot be read is reported like a
    // missing file.
    std::error_code ec;
    if (fs::is_regular_file(CaminhoExecutavel(), ec)) return true;
    ui::ActiveMessageBoxes().Show(Titulo(),
                                  "Executavel não esta no caminho/nome padrão.\n" + CaminhoExecutavel(),
                                  ui::Icon::Information);
    return false;
}

// Runs the installed program with one switch and returns true for exit code 0. Otherwise it builds
// one text for both the log and the message box. With -1 the program did not start and saida holds
// the reason, which goes on the first line; in the other cases saida is the program's own output,
// and its last 10 lines follow below.
bool Tform_configuracao_cofre::ExecutarInstalado(const std::string& psChave) {
    std::string saida;
    const int rc = FGerenciador->Executar({CaminhoExecutavel(), psChave}, saida);
    if (rc == 0) return true;
    // The program says why on its standard output and errors: the unit file that could not be written,
    // systemctl's refusal, a database it could not reach.
    std::string texto = "Não foi possível executar " + CaminhoExecutavel() + " " + psChave;
    if (rc == -1)
        texto += ": " + saida;
    else if (rc == -2)
        texto += ": não terminou em " + IntToStr(TGerenciadorServico::kSegundosExecutar) + " s.";
    else
        texto += " (status " + IntToStr(rc) + ")";
    if (rc != -1) {
        const std::string linhas = text::LastLines(saida, kLinhasSaidaInstalado);
        if (!linhas.empty()) texto += "\n" + linhas;
    }
    // Logged before the box is shown, so the cause is on file while the box is still waiting for
    // an answer.
    EscreverLogErro(text::TrechoLog(texto));
    ui::ActiveMessageBoxes().Show(Titulo(), texto, ui::Icon::Error);
    return false;
}

void Tform_configuracao_cofre::btnInstalarClick() {
    if (!ExecutavelPresente()) return;
    const bool instalou = ExecutarInstalado("/INSTALL");
    // Runs after a failed install as well, because the buttons have to follow what systemd really
    // has and not the program's result.
    VerificaServico();
    // Without a unit there is nothing to set: its box would only repeat the failure without its cause.
    if (instalou) ConfigurarRecuperacaoServico(servicehost::UnitPath(TVivovodEzeve::Name).string());
}

void Tform_configuracao_cofre::btnDesinstalarClick() {
    if (!ExecutavelPresente()) return;
    ExecutarInstalado("/UNINSTALL");
    schService = false;
    schSCManager = false;
    SetServicoInstalado(false);
}

// Builds a text such as "estado failed, resultado exit-code, status 1; journalctl -u " followed by
// the unit's name. The lengths 7 and 15 are those of "Result=" and "ExecMainStatus=", so a
// property without a value is left out. If systemctl cannot tell, the state and the journal
// command remain.
std::string Tform_configuracao_cofre::CausaDoEstado() {
    // How the service's last run ended, in systemd's words, and where its own lines are.
    std::string saida;
    std::string causa = "estado " + EstadoTexto();
    if (FGerenciador->Systemctl({"show", "--property=Result", "--property=ExecMainStatus", Unidade()},
                                saida) == 0) {
        for (const std::string& l : text::Split(text::ReplaceAll(saida, "\r\n", "\n"), '\n')) {
            const std::string linha = text::Trim(l);
            if (linha.rfind("Result=", 0) == 0 && linha.size() > 7) causa += ", resultado " + linha.substr(7);
            if (linha.rfind("ExecMainStatus=", 0) == 0 && linha.size() > 15)
                causa += ", status " + linha.substr(15);
        }
    }
    return causa + "; journalctl -u " + Unidade();
}

// Carries out a start or a stop as described by m: queue the job, wait while the unit is in the
// pending state, then compare with the expected one. For a stop, "deactivating" maps to
// ParandoPendente and keeps the loop going; "inactive" maps to Parado, ends it and sets the flag.
// A refused job returns before the polling and leaves the flags alone.
void Tform_configuracao_cofre::MudarEstado(const TMudancaEstado& m) {
    // With --no-block systemctl only queues the job: a stop can wait for the worker's pause and one pass,
    // and the form follows it by polling instead of hanging on systemctl.
    std::string saida, erros;
    const int rc = FGerenciador->Systemctl({m.comando, "--no-block", Unidade()}, saida, erros);
    if (rc != 0) {
        // systemctl's own words say why it refused (no rights, unit not found, ...).
        const std::string porque = text::LastLines(erros, 1);
        SetStatus(std::string(m.recusado) + " - " +
                  (porque.empty() ? "systemctl " + std::string(m.comando) +
                                        (rc < 0 ? " não pôde ser executado" : " status " + IntToStr(rc))
                                  : porque));
        return;
    }
    SetStatus(m.aguardando);
    Esperar(1000);
    // Ends as soon as the state is no longer the pending one, whether it is the expected one or
    // not, or when it cannot be read. There is no time limit; a point is added to the status text
    // for each further second.
    while (ConsultarEstado()) {
        QCoreApplication::processEvents();
        if (ssStatus != m.pendente) break;
        SetStatus(Status() + ".");
        Esperar(1000);
    }
    // Reaching "active" is not enough for a start, since the program may end a moment later.
    // PermaneceuAtivo may change ssStatus to Parado and still return true, which is why the state
    // is compared once more below. When it returns false it has already written the status, and
    // nothing may overwrite it.
    if (ssStatus == m.esperado && m.esperado == TEstadoServico::EmExecucao && !PermaneceuAtivo(m.falhou))
        return;
    if (ssStatus == m.esperado)
        SetServicoStartado(m.esperado == TEstadoServico::EmExecucao);
    else
        SetStatus(std::string(m.falhou) + " - " + CausaDoEstado());
}

namespace {

// What systemd tells of the unit's present run: its state, how many times it restarted it, and when it last
// became active (monotonic clock).
struct TRodadaUnidade {
    std::string estado, reinicios, desde;
    // Comparing the three fields reveals a restart that happened between two readings: the state
    // is "active" in both, but the restart count or the time of activation differs.
    bool operator==(const TRodadaUnidade&) const = default;
};

// Reads by property name, so the order of the lines does not matter. r stays untouched when
// systemctl fails. A property that systemd does not report leaves its field empty, and the callers
// count an empty restart number as 0; without a state the reading is refused.
bool LerRodada(TGerenciadorServico& g, const std::string& unidade, TRodadaUnidade& r) {
    std::string saida;
    if (g.Systemctl({"show", "--property=ActiveState", "--property=NRestarts",
                     "--property=ActiveEnterTimestampMonotonic", unidade},
                    saida) != 0)
        return false;
    r = {};
    for (const std::string& l : text::Split(text::ReplaceAll(saida, "\r\n", "\n"), '\n')) {
        const std::string linha = text::Trim(l);
        const size_t igual = linha.find('=');
        if (igual == std::string::npos) continue;
        const std::string chave = linha.substr(0, igual), valor = linha.substr(igual + 1);
        if (chave == "ActiveState") r.estado = valor;
        if (chave == "NRestarts") r.reinicios = valor;
        if (chave == "ActiveEnterTimestampMonotonic") r.desde = valor;
    }
    return !r.estado.empty();
}

} // namespace

// Tells whether a unit that looks alive may be in a chain of restarts. Without a restart the
// answer is no; "activating" after one is yes. An active unit counts as recent while its
// activation is less than kSegundosMaximoEstavel old, compared in microseconds, the unit of
// systemd's timestamp.
bool Tform_configuracao_cofre::ReiniciadaHaPouco() {
    TRodadaUnidade r;
    if (!LerRodada(*FGerenciador, Unidade(), r) || StrToInt64Def(r.reinicios, 0) <= 0) return false;
    if (r.estado != "active") return r.estado == "activating";
    // The monotonic clock of the unit's timestamps is the machine's own.
    const int64_t agora = std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count();
    return agora - StrToInt64Def(r.desde, 0) < int64_t{kSegundosMaximoEstavel} * 1000000;
}

// Named after the last part of the executable's path, so the folder is LOG/Tavernel under the
// station's root.
std::string Tform_configuracao_cofre::PastaLogServico() {
    return (paths::StationRoot() / "LOG" / fs::path(CaminhoExecutavel()).filename()).string();
}

// Watches the unit once a second after a start. False means that systemd kept restarting it, and
// then the flag, the buttons and the status are already set. True covers the rest: the unit stayed
// active, it ended for good, or systemd could not tell; the caller then goes by ssStatus.
bool Tform_configuracao_cofre::PermaneceuAtivo(const char* psFalhou) {
    TRodadaUnidade primeira;
    // A systemd that cannot tell more leaves the answer to is-active, as before.
    if (!LerRodada(*FGerenciador, Unidade(), primeira)) return true;
    TRodadaUnidade anterior = primeira, atual = primeira;
    int estaveis = 0;
    for (int segundo = 0; segundo < kSegundosMaximoEstavel; ++segundo) {
        SetStatus(Status() + ".");
        Esperar(1000);
        QCoreApplication::processEvents();
        if (!LerRodada(*FGerenciador, Unidade(), atual)) return true;
        if (atual.estado == "failed" || atual.estado == "inactive") {
            // It ended and systemd gave up on it: the usual failure, with systemd's result.
            FUltimoEstado = atual.estado;
            // Turns "failed" or "inactive" into Parado, so the caller, which expected EmExecucao,
            // reports the failure with its cause.
            EstadoPorTexto(FUltimoEstado, ssStatus);
            return true;
        }
        // Counts consecutive readings that are active and equal to the one before. After a first
        // "active", the readings active, activating, active, active give 1, 0, 0, 1: the first
        // active after a restart differs from its predecessor and does not count yet.
        estaveis = atual.estado == "active" && atual == anterior ? estaveis + 1 : 0;
        anterior = atual;
        if (estaveis >= kSegundosEstavel) return true;
    }
    // Started, and systemd keeps starting it again: Parar stays offered, to end the restarts.
    const int64_t vezes = StrToInt64Def(atual.reinicios, 0) - StrToInt64Def(primeira.reinicios, 0);
    // Set directly, because SetServicoStartado would also write "Serviço em Execução" on the
    // status bar.
    FservicoStartado = true;
    AtualizaBotoes();
    SetStatus(std::string(psFalhou) + " - o serviço não fica em execução: reinicia sem parar (" +
              IntToStr(vezes) + " reinícios em " + IntToStr(kSegundosMaximoEstavel) + " s, estado " +
              (atual.estado.empty() ? std::string("desconhecido") : atual.estado) +
              "); log: " + PastaLogServico() + " e journalctl -u " + TVivovodEzeve::Name);
    return false;
}

void Tform_configuracao_cofre::btnStartClick() {
    MudarEstado({"start", "Iniciando serviço ", TEstadoServico::IniciandoPendente, TEstadoServico::EmExecucao,
                 "Falha ao iniciar serviço", "Falha ao iniciar serviço"});
}

void Tform_configuracao_cofre::btnStopClick() {
    MudarEstado({"stop", "Parando serviço ", TEstadoServico::ParandoPendente, TEstadoServico::Parado,
                 "Falha ao parar serviço", "Erro ao parar serviço"});
}

void Tform_configuracao_cofre::btnConexaoClick() {
    // Edits the service's connection file, since the member function is the one called here.
    MostrarFormConfigConexao(nullptr, CaminhoIniConexao(), false);
}

void Tform_configuracao_cofre::btnProcessoLeituraClick() {
    // A reading that fails never closes the configuration program: the failure is told in the log and on
    // the status bar, and the worker tries again after its pause.
    QPointer<Tform_configuracao_cofre> form(this);
    // The worker may outlive the window, so the callback holds a guarded pointer and logs the
    // failure whether or not the form still exists. Each click adds another worker to the list.
    LeiturasSimuladas().push_back(std::make_unique<TServicoThread>(false, [form](const std::exception& e) {
        const std::string texto = "Leitura simulada falhou: " + std::string(ExceptionClassName(e)) + ": " +
                                  text::TrechoLog(e.what(), 512);
        EscreverLogErro(texto);
        if (form) form->SetStatus(texto);
    }));
}

void Tform_configuracao_cofre::cxCbxAtualizarLogPropertiesEditValueChanged() {
    if (cxCbxAtualizarLog->isChecked())
        tmrLog->start();
    else
        tmrLog->stop();
}

// F3 asks systemd again, which picks up changes made outside this window.
void Tform_configuracao_cofre::actConfigurarServicoExecute() {
    VerificaServico();
    PageControl->setCurrentWidget(tsServico);
}

// Reads the whole file at each tick, replaces the text and goes to its end, so that the newest
// lines show. A missing file or a read error leaves the old text in place, while an empty file
// clears the view. To read back in peace, the person unticks the box, which also stops the timer.
void Tform_configuracao_cofre::tmrLogTimer() {
    if (PageControl->currentWidget() != tsServico || !cxCbxAtualizarLog->isChecked()) return;
    try {
        const std::string caminho = CaminhoArquivoLog();
        std::error_code ec;
        if (!fs::is_regular_file(caminho, ec)) return;
        std::ifstream in(caminho, std::ios::binary);
        std::ostringstream conteudo;
        conteudo << in.rdbuf();
        if (in.bad()) return;
        mmoLog->setPlainText(QString::fromStdString(conteudo.str()));
        mmoLog->moveCursor(QTextCursor::End);
        mmoLog->ensureCursorVisible();
    } catch (...) {
        // The view keeps its content until the next tick.
    }
}

// Shows why the connection failed and offers the connection dialog for the file named in the
// message. With a refused login the message also says where user and password are kept and how to
// correct them. Returns 0 when the dialog was accepted and 1 when it was closed otherwise.
int CorrigirConexaoInicial(const std::string& psMotivo, bool pbAcessoRecusado) {
    const std::string ini = UtilsDB::CaminhoIniConexao();
    const std::string acesso =
        pbAcessoRecusado ? "\n\n" + UtilsDB::OndeEstaoUsuarioESenha(ini) + " " + ComoCorrigirAcesso() : "";
    ui::ActiveMessageBoxes().Show(
        Titulo(), psMotivo + acesso + "\n\nArquivo de conexão: " + ini + "\nLog: " + CaminhoArquivoLog(),
        ui::Icon::Error);
    Tform_configura_conexao conexao(nullptr, ini, false);
    if (pbAcessoRecusado) conexao.MostrarAcessoRecusado();
    // Salvar tells the person to open the program again and ends it; so does closing without saving.
    conexao.EncerrarAplicacao = [] {};
    return conexao.exec() == QDialog::Accepted ? 0 : 1;
}

// Creates its own QApplication, and Qt allows one at a time, so it must not be called while
// ExecutarFormConfiguracao is running.
int ExecutarCorrecaoConexao(int argc, char** argv, const std::string& psMotivo, bool pbAcessoRecusado) {
    QApplication app(argc, argv);
    // Comes after the QApplication, whose constructor adopts the user's locale on Unix and would
    // undo an earlier setting.
    UseCNumericLocale();
    ui::SetMessageBoxes(ui::MakeQtMessageBoxes());
    ui::InstallQtBusyCursor();
    const int codigo = CorrigirConexaoInicial(psMotivo, pbAcessoRecusado);
    ui::SetMessageBoxes(nullptr);
    return codigo;
}

// Sets up what the form needs, runs it and takes the registrations back. The skins need the
// QApplication to exist already, and pAoIniciar runs before the form is built.
int ExecutarFormConfiguracao(int argc, char** argv, const std::function<void()>& pAoIniciar,
                             const std::function<void()>& pAoEncerrar,
                             std::unique_ptr<TGerenciadorServico> pGerenciador) {
    QApplication app(argc, argv);
    UseCNumericLocale();
    ui::SetMessageBoxes(ui::MakeQtMessageBoxes());
    ui::InstallQtBusyCursor();
    RegistrarFormConfigConexao();
    RegistrarSkinsBrisolt();
    if (pAoIniciar) pAoIniciar();
    {
        // The inner block destroys the form before pAoEncerrar runs and before the skins and
        // message boxes are taken away.
        Tform_configuracao_cofre form(pGerenciador ? std::move(pGerenciador) : NovoGerenciadorSystemd());
        form_exibe_erro = new Tform_exibe_erro(&form);
        form.setModal(true);
        QObject::connect(&form, &QDialog::finished, &app, &QCoreApplication::quit);
        // Shown from inside the application's loop: a request to end the program made while the form is
        // being shown (the connection dialog's save, the missing rights) is lost when no loop runs yet.
        QTimer::singleShot(0, &form, [&form] { form.show(); });
        app.exec();
        // Simulated workers are never stopped: their pass may wait for this thread, so end here at once.
        if (!LeiturasSimuladas().empty()) process::EndProcess(0);
    }
    // Not reached once a simulated reading was started, because the process has ended above;
    // pAoEncerrar must not hold work that has to happen in that case too.
    if (pAoEncerrar) pAoEncerrar();
    RemoverSkinsBrisolt();
    RegistrarFormularioConexao(nullptr);
    ui::SetMessageBoxes(nullptr);
    return 0;
}
