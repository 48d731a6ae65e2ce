#pragma once
// The service's worker: it owns the connection of the safe work and knows the station's terminal. Its
// thread starts the run, then waits between passes and hands each pass (Executa) to the main thread, where
// the message loop runs it; at the end it closes the run. A pass or a creation that fails ends the process,
// so that the service manager starts the service again.
#include "platform/db.h"
#include "service/ucSistemaGerenciamento.h"

#include <functional>
#include <memory>
#include <thread>

class TCofreBusiness;
class TPdv;

class TServicoThread {
public:
    // Opens the connection ("getConexao1") and reads the station's terminal; a failure is logged and ends
    // the process. Unless suspended, the thread starts at once. With pAoFalharPasso (the configuration
    // program's reading), a pass that fails is handed to it instead of ending the process.
    explicit TServicoThread(bool CreateSuspended,
                            std::function<void(const std::exception&)> pAoFalharPasso = {});
    ~TServicoThread();
    TServicoThread(const TServicoThread&) = delete;
    TServicoThread& operator=(const TServicoThread&) = delete;

    // One pass: import, then automatic sangria. Runs on the calling thread (the main thread).
    void Executa();

    // Thread control: the priority choice of the service (0 idle ... 5 highest; others change nothing),
    // applied when the thread starts; start; ask to end (at once during the pause, else when the current
    // pass ends); wait for the end.
    void SetPrioridade(int piPrioridade) { prioridade_ = piPrioridade; }
    // Asked once, before the thread's first pass: false ends the thread without it (the service's stop).
    void SetAntesDoPrimeiroPasso(std::function<bool()> pAntes) { antesDoPrimeiroPasso_ = std::move(pAntes); }
    void Resume();
    bool Suspended() const { return !iniciada_; }
    void Terminate() { parada_.Pedir(); }
    bool Terminated() const { return parada_.Pedida(); }
    void WaitFor();

private:
    void Execute();
    void LerPdv();
    // Before a pass: a connection the server closed is replaced by a new one, with a line saying so.
    void VerificarConexao();
    // Once per pass while the station file names no terminal of the database.
    void AvisarTerminalNaoEncontrado();
    void Adiavel(const char* psEtapa, const std::function<void()>& pEtapa);
    void ExecutaImportarDeposito();
    void ExecutaEmitirSangria();

    std::function<void(const std::exception&)> aoFalharPasso_;
    std::function<bool()> antesDoPrimeiroPasso_;
    std::unique_ptr<db::Connection> vConexao;
    std::unique_ptr<TCofreBusiness> vCofre;
    std::unique_ptr<TPdv> vPDV;

    std::thread thread_;
    TParada parada_;
    bool iniciada_ = false;
    int prioridade_ = 3;
};

// Runs the function on the main thread and waits for it: through the main thread's message loop when one
// runs and the caller is another thread, else at once.
void SincronizarComThreadPrincipal(const std::function<void()>& fn);
