/*
 * Drives the real systemd for the configuration form by passing calls on to the service host and
 * process helpers.
 */
#include "service/forms/ucGerenciadorServico.h"

#include "platform/process.h"
#include "platform/servicehost.h"

#include <unistd.h>

namespace {

class TGerenciadorSystemd : public TGerenciadorServico {
public:
    bool AbrirGerenciador(std::string& psCausa) override {
        // The cause is filled before the root check, so a process that merely lacks rights returns
        // false with an empty cause.
        psCausa = servicehost::SystemctlAusente();
        return psCausa.empty() && geteuid() == 0;
    }
    int Systemctl(const std::vector<std::string>& args, std::string& saida, std::string& erros) override {
        return servicehost::Systemctl(args, saida, erros);
    }
    int Executar(const std::vector<std::string>& argv, std::string& saida) override {
        // The limit is held in seconds and passed in milliseconds: 120 becomes 120000.
        return process::RunAndCapture(argv, kSegundosExecutar * 1000, saida);
    }
};

} // namespace

std::unique_ptr<TGerenciadorServico> NovoGerenciadorSystemd() {
    return std::make_unique<TGerenciadorSystemd>();
}
