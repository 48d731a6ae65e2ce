#pragma once
// The system's service manager as the configuration form drives it: rights to manage system services,
// systemctl run with an argument vector (never through a shell), and the installed executable run with its
// install or uninstall switch and waited for, so that its result and the cause of a failure can be shown.
// Tests put a fake in its place: no systemd runs on the build machines.
#include <memory>
#include <string>
#include <vector>

class TGerenciadorServico {
public:
    virtual ~TGerenciadorServico() = default;
    // Whether this process may manage the system's services: systemctl is at hand and we run as root. When
    // not, psCausa says why when it is more than the missing rights (systemctl missing), else it is "".
    virtual bool AbrirGerenciador(std::string& psCausa) = 0;
    // systemctl with the arguments, waited for: its exit code (-1 when it could not run), its standard
    // output and its errors (what it says when it refuses).
    virtual int Systemctl(const std::vector<std::string>& args, std::string& saida, std::string& erros) = 0;
    int Systemctl(const std::vector<std::string>& args, std::string& saida) {
        std::string erros;
        return Systemctl(args, saida, erros);
    }
    // Runs a program (argv[0] its path) and waits for its end, at most kSegundosExecutar: its exit code,
    // -1 when it cannot be started, -2 when it did not end in time; what it wrote (output and errors) in
    // saida, or why it could not be started.
    static constexpr int kSegundosExecutar = 120;
    virtual int Executar(const std::vector<std::string>& argv, std::string& saida) = 0;
};

// The real one: systemd through systemctl.
std::unique_ptr<TGerenciadorServico> NovoGerenciadorSystemd();
