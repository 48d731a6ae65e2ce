#pragma once
// The configuration program's form: installs and removes the service (the installed executable run with
// "/INSTALL" or "/UNINSTALL"), starts and stops it through the service manager, edits the database
// connection, shows the current hour's log and can run the worker inside this process ("Simular Leitura").
// Showing it brings the database structure up to date.
#include "platform/db.h"
#include "service/forms/ucGerenciadorServico.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTimer;
class TServicoThread;

// The service's state as the last query saw it.
enum class TEstadoServico { Desconhecido, Parado, IniciandoPendente, ParandoPendente, EmExecucao };

class Tform_configuracao_cofre : public QDialog {
public:
    explicit Tform_configuracao_cofre(std::unique_ptr<TGerenciadorServico> pGerenciador,
                                      QWidget* AOwner = nullptr);
    ~Tform_configuracao_cofre() override;

    // The installed executable the install and uninstall buttons run:
    // $MORAVEN_ROOT/Services/Tavernel/Tavernel.
    static std::string CaminhoExecutavel();
    // The connection file the form edits: the one the installed service reads (its own
    // Services/Tavernel/Conf/Tavernel.ini when anything is at that name, else
    // $MORAVEN_ROOT/Conf/PDVService.ini).
    static std::string CaminhoIniConexao();

    void FormShow();
    void btnInstalarClick();
    void btnDesinstalarClick();
    void btnStartClick();
    void btnStopClick();
    void btnConexaoClick();
    void btnProcessoLeituraClick();
    void cxCbxAtualizarLogPropertiesEditValueChanged();
    void actConfigurarServicoExecute();
    void tmrLogTimer();

    QTabWidget* PageControl;
    QWidget* tsServico;
    QLabel* lbl8;
    QLabel* lblVersao;
    QPushButton* btnInstalar;
    QPushButton* btnDesinstalar;
    QPushButton* btnStart;
    QPushButton* btnStop;
    QCheckBox* cxCbxAtualizarLog;
    QPushButton* btnProcessoLeitura;
    QPushButton* btnConexao;
    QPlainTextEdit* mmoLog;
    QStatusBar* stsMessage;
    QTimer* tmrLog;
    QAction* actConfigurarServico;

    std::unique_ptr<db::Connection> FConexao;
    bool schSCManager = false; // the service manager could be opened with the rights to manage services
    bool schService = false;   // the service was found
    TEstadoServico ssStatus = TEstadoServico::Desconhecido;
    bool FservicoInstalado = false;
    bool FservicoStartado = false;

    // The status bar's text.
    std::string Status() const;

    // A started unit counts as running once it stayed active, without a restart, for kSegundosEstavel
    // one-second looks in a row; it is watched at most kSegundosMaximoEstavel seconds.
    static constexpr int kSegundosEstavel = 3;
    static constexpr int kSegundosMaximoEstavel = 15;

    // The fixed waits of the buttons (1000 ms each), one call per wait; by default the thread sleeps.
    std::function<void(int ms)> Esperar;
    // Ends the program when the service manager cannot be opened: by default the application's event loop
    // is asked to quit, which also ends the form's modal loop.
    std::function<void()> EncerrarAplicacao;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Grows the heading, the buttons and the check box to their texts under the fonts at hand; the log view
    // gives up the width that the buttons' column takes.
    void AjustarAoTexto();
    void VerificaServico();
    void AtualizaBotoes();
    void SetServicoInstalado(bool pbValor);
    void SetServicoStartado(bool pbValor);
    // Queries the state into ssStatus; false when the query fails (ssStatus then keeps its value).
    bool ConsultarEstado();
    // A start or a stop: the request, then a wait while the service is in the pending state, a point more
    // on the status bar for every second, and the state it ended in.
    struct TMudancaEstado {
        const char* comando;    // systemctl's
        const char* aguardando; // status while pending
        TEstadoServico pendente, esperado;
        const char* recusado; // status when the request is refused
        const char* falhou;   // status when it ends in another state
    };
    void MudarEstado(const TMudancaEstado& m);
    // After a start that systemd answered "active": true once the unit has stayed active, without a
    // restart, for kSegundosEstavel polls in a row. A unit that fails and is restarted is active for a
    // moment at each restart: after kSegundosMaximoEstavel without that, or when it ends, the status bar
    // says so (it keeps restarting, and where its log is) and the result is false.
    // psFalhou begins that line.
    bool PermaneceuAtivo(const char* psFalhou);
    // True when systemd restarted the unit after a failure and it is starting again or became active only
    // within the last kSegundosMaximoEstavel: one look cannot tell it running, PermaneceuAtivo watches it.
    bool ReiniciadaHaPouco();
    // Where the installed service writes its hour logs.
    std::string PastaLogServico();
    bool ExecutavelPresente();
    // Runs the installed executable with "/INSTALL" or "/UNINSTALL" and waits for it; a failure is shown
    // with what the program said.
    bool ExecutarInstalado(const std::string& psChave);
    // Why a start or stop ended in another state: the state, systemd's result and exit status.
    std::string CausaDoEstado();
    std::string EstadoTexto() const;
    void SetStatus(const std::string& psTexto);

    std::unique_ptr<TGerenciadorServico> FGerenciador;
    std::string FUltimoEstado; // is-active's last answer
};

// The workers that "Simular Leitura" started in this process: never stopped or freed, they run until the
// process ends.
std::vector<std::unique_ptr<TServicoThread>>& LeiturasSimuladas();

// The configuration mode of the program: the application with its Qt boxes, the connection form and the
// look skins; then pAoIniciar (the start-up makes the Perto link's module there, inactive); this form and
// the warnings window, the form shown modally until it closes; then pAoEncerrar, before the application
// goes. The process's exit code. When simulated workers run, the process ends at once when the form
// closes, without pAoEncerrar. The service manager is systemd's unless one is given.
int ExecutarFormConfiguracao(int argc, char** argv, const std::function<void()>& pAoIniciar = {},
                             const std::function<void()>& pAoEncerrar = {},
                             std::unique_ptr<TGerenciadorServico> pGerenciador = nullptr);

// The configuration mode when the start cannot reach its database: the reason (psMotivo, the server's
// message), the connection file and the log in an error box, then the connection dialog on the connection
// file that the start read, so that the person can correct it. The program ends after it either way (a save
// says so): 0 after a save, 1 when it was closed without one. Needs the application object. When the server
// refused the login (pbAcessoRecusado), the box and the dialog say which file and keys hold the user and the
// password, and the dialog takes them.
int CorrigirConexaoInicial(const std::string& psMotivo, bool pbAcessoRecusado = false);
// The same, with the application and its Qt boxes made for it (the start-up's configuration mode).
int ExecutarCorrecaoConexao(int argc, char** argv, const std::string& psMotivo,
                            bool pbAcessoRecusado = false);
