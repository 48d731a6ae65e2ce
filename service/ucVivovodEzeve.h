#pragma once
// The service "VivovodEzeve" (systemd unit VivovodEzeve.service, shown as "Tavernel"): its start handler
// creates and starts the worker, its stop handler (SIGTERM or SIGINT) stops it, and "/INSTALL" and
// "/UNINSTALL" put the unit in place or take it away.
// Tests: tests/service/uVivovodEzeveThread_test.cpp and tests/app/Tavernel_test.cpp.
#include <memory>
#include <string>

class TServicoThread;

class TVivovodEzeve {
public:
    static constexpr const char* Name = "VivovodEzeve";
    static constexpr const char* DisplayName = "Tavernel";

    TVivovodEzeve();
    ~TVivovodEzeve();

    int fServicePri = 0; // the process keeps the priority it was started with
    int fThreadPri = 0;  // the worker's: 0 idle ... 5 highest; the start sets 2, one below normal
    std::unique_ptr<TServicoThread> ServicoThread;

    void ServiceStart(bool& Started);
    void ServiceStop(bool& Stopped);
    // Body of the service's control thread: waits for the stops that VigiarParadaDoServico hands on, until
    // the service has stopped.
    void ServiceExecute();

    // Runs the service: the control thread starts it and waits for the stop while the calling (main)
    // thread runs the message loop, which also runs the worker's passes. The process's exit code.
    int Executar();

    // The service application's switches: "INSTALL", "UNINSTALL", "SILENT", after "/" or "-", without case,
    // in any position.
    static bool Switch(const std::string& psNome);
    // The parameter is one of those switches.
    static bool EhSwitch(const std::string& psParametro);
    // Writes and enables the unit, or disables and removes it; a box tells the outcome unless "SILENT".
    bool Instalar(bool pbSilencioso);
    bool Desinstalar(bool pbSilencioso);

private:
    bool IniciarServicoThread(int piPrioridade);
    bool PararServicoThread();
};

// The process's service object, made by the start-up in the service and debug modes.
extern std::unique_ptr<TVivovodEzeve> VivovodEzeve;

// Blocks SIGTERM and SIGINT in the calling thread and every thread made after, so that only the service's
// watcher (VigiarParadaDoServico) takes them. Called first thing in main().
void BloquearSinaisDeControle();
// Gives them their default action back (the modes without the service: a stop signal ends the process).
void DesbloquearSinaisDeControle();

// In the service mode, from the start of the process on: a thread takes SIGTERM and SIGINT and logs each
// stop asked for. Until the worker begins its first pass a stop ends the process at once with 0 (a start
// that waits for its database server or behind another process's structure update holds nobody); then it
// goes to the control thread (ServiceExecute): at once during the pause, else once the pass ends.
void VigiarParadaDoServico();
// The worker's first pass is about to begin: false when a stop has ended the start already.
bool ComecarPassosDoServico();
