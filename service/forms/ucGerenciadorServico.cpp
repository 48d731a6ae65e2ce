#include "service/forms/ucGerenciadorServico.h"

#include "platform/process.h"
#include "platform/servicehost.h"

#include <unistd.h>

namespace {

class TGerenciadorSystemd : public TGerenciadorServico {
public:
    bool AbrirGerenciador() override { return geteuid() == 0 && !process::FindProgram("systemctl").empty(); }
    int Systemctl(const std::vector<std::string>& args, std::string& saida) override {
        return servicehost::Systemctl(args, saida);
    }
    bool Executar(const std::vector<std::string>& argv) override { return process::StartDetached(argv); }
};

} // namespace

std::unique_ptr<TGerenciadorServico> NovoGerenciadorSystemd() {
    return std::make_unique<TGerenciadorSystemd>();
}
