#pragma once
// The process's run manager: one row per run of the service in sistema_registro (start, clean end, computer,
// program, version), the database structure brought up to date when a run starts, the pause between the
// worker's passes, the device record kept fresh, and the failures that end the worker recorded in
// sistema_exception through a spool file that the next run writes into the database.
#include "platform/datetime.h"
#include "platform/db.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>

// The service's version text (run registry, device record, version.txt).
inline constexpr const char* kVersaoServico = "25.06.5.1";
// Seconds between the end of one pass and the start of the next, and between two device registrations.
inline constexpr int kSegundosPausaServico = 180;
inline constexpr int kSegundosIntervaloDispositivo = 1800;
// The environment setting that shortens both intervals for tests: the length in milliseconds of one of the
// service's seconds (1000 when unset or not a positive whole number). Read once, at start.
inline constexpr const char* kVariavelSegundoMs = "TAVERNEL_SEGUNDO_MS";
int64_t MilissegundosPorSegundo();

class TSistemaDispositivo;

// A worker's stop: asked for once, it cuts short the wait it finds or the next one.
class TParada {
public:
    void Pedir();
    bool Pedida() const;
    // Waits up to the time; true when the stop was asked for, before or during the wait.
    bool Aguardar(std::chrono::milliseconds pTempo);

private:
    mutable std::mutex FTrava;
    std::condition_variable FSinal;
    bool FPedida = false;
};

class TSistemaGerenciamento {
public:
    // Takes the manager's own connection (origin "SistemaGerenciamento") and checks the device table.
    explicit TSistemaGerenciamento(std::unique_ptr<db::Connection> pConexao);
    ~TSistemaGerenciamento();

    db::Connection& Conexao() { return *FConexao; }
    bool RegistraException() const { return FRegistraException; }
    bool ServicoInicializado() const { return FServicoInicializado; }

    // Errors reach the caller.
    void ExecutaSql(const std::string& psSql, bool pLog, const db::Params& params = {});
    // Makes the application descriptor when it is missing or has no version.
    static void InicializarSistema();

    // Start of a run of the service: structure scripts, then the run row. Always true.
    bool ServicoIniciar(bool pbVerificaInicializado);
    // Before each pass: the device record when due, then (from the second pass of the run on) the pause,
    // which a stop asked for through pParada cuts short. False when that stop came: no pass follows.
    bool ServicoProcessar(int piSeguntosWait, TParada* pParada = nullptr);
    bool ServicoFinalizar();
    // Logs and spools the failure, then ends the process.
    [[noreturn]] void ServicoGerouException(const std::exception& E);

    // The same steps for an interactive program of the family.
    bool AplicacaoIniciar();
    bool AplicacaoFinalizar();
    // One line when the last run of this program on this computer, in this mode, has no end time.
    void DizerFimNaoRegistrado(const std::string& psNomeIp, const std::string& psApp, bool pbAplicacao);
    void GravaEmcerramentoAplicacao();
    void RegistrarUsuario(const std::string& psUsuario);

    // The spool file of a failure of this run (only while the run has a row); errors are swallowed. True
    // when the file was written.
    bool RegistrarExceptionLOG(const std::string& psTipo, const std::string& psDescricao,
                               const std::string& psClasse, const std::string& psUnit,
                               const std::string& psFormulario, const std::string& psComponente);
    // Every spool file into sistema_exception, in the order of their names, each under a lock of its own so
    // that two processes never both replay one; a file is removed only once its row is committed (a row
    // already there is not written twice). A file the database refuses for its own values stays, with an
    // "ERRO->" line naming it at every replay; a failure of any other kind (the database lost) stops the
    // replay with its line, and the file and those after it wait for the next start.
    void GravarExceptionLOGs();
    // The failure straight into sistema_exception.
    void RegistrarException(const std::string& psTipo, const std::string& psDescricao,
                            const std::string& psClasse, const std::string& psUnit,
                            const std::string& psFormulario, const std::string& psComponente);
    void ValidaEstrutura();

    // The spool folder, $MORAVEN_ROOT/LOG/PDV.
    static std::string PastaSpool();

private:
    void RegistrarSistema(bool pbAplicacao);
    // The device row refreshed and sent, at most once per device interval; failures are logged and swallowed.
    void RegistrarSistemaDispositivo();
    // Sends the stored row to the back-office service and keeps the id it answers.
    void EnviarSistemaDispositivo(const TSistemaDispositivo& pDispositivo);

    std::unique_ptr<db::Connection> FConexao;
    // The manager is process-wide and its steps run on every worker thread (the configuration program can
    // run several): one thread at a time on its connection.
    std::recursive_mutex FMutex;
    bool FRegistraException = false;
    bool FServicoInicializado = false;
    int iProcessamentos = 0;
    TDateTime HoraProcessamentoDispositivo;
};

// The process's manager, made on first use with a connection of its own; a connection that cannot be
// opened is logged, told on standard error (AvisarFalhaConexaoInicial) and ends the process.
TSistemaGerenciamento& GetSistemaGerenciamento();
// Makes the process's manager when it does not exist yet. False when its connection cannot be opened, with
// the reason in psMotivo ("Erro ao conectar no banco de dados: " and the server's message), logged, and
// whether the server refused the login (the user or the password of the connection file) in
// pbAcessoRecusado.
bool CriarSistemaGerenciamento(std::string& psMotivo, bool* pbAcessoRecusado = nullptr);
// Tells, on standard error, why the start cannot reach its database (never a password), which connection
// file it read and where the log is: the person at a terminal, and under systemd the journal, see it.
void AvisarFalhaConexaoInicial(const std::string& psMotivo);
// Frees the process's manager (its connection closes); the next use makes a new one.
void LiberarSistemaGerenciamento();
// The process's manager when it has been made; never makes it (nullptr otherwise).
TSistemaGerenciamento* SistemaGerenciamentoExistente();

// The eight values of a spool line, or false when the text is not exactly one spool statement.
struct TLinhaSpool {
    int64_t Registro = 0;
    std::string Evento, Tipo, Classe, Unit, Formulario, Componente, Descricao;
};
std::string MontaLinhaSpool(const TLinhaSpool& linha);
bool LerLinhaSpool(const std::string& psTexto, TLinhaSpool& linha);
