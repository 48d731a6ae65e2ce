#include "foundation/ucEsperaBloqueio.h"

#include "platform/text.h"

TEsperaBloqueio::TEsperaBloqueio(db::Connection& pConexao) : FConexao(pConexao) {
    try {
        FAnterior = FConexao.Query("SELECT current_setting('lock_timeout')").Fields(0).AsString();
        FLido = true;
    } catch (...) {
    }
    Definir(true);
}

TEsperaBloqueio::~TEsperaBloqueio() {
    if (!FLido) return;
    try {
        FConexao.Query("SELECT set_config('lock_timeout', $1, false)", {FAnterior});
    } catch (...) {
    }
}

void TEsperaBloqueio::Entrada(const std::string& psTexto) {
    const bool concorrente = text::UpperCase(psTexto).find("CONCURRENTLY") != std::string::npos;
    if (concorrente == FComLimite) Definir(!concorrente);
}

void TEsperaBloqueio::Definir(bool pbLimite) {
    try {
        FConexao.Execute(pbLimite ? "SET lock_timeout = '" + std::to_string(kEsperaBloqueioSegundos) + "s'"
                                  : std::string("SET lock_timeout = 0"));
        FComLimite = pbLimite;
    } catch (...) {
    }
}

bool FalhaPorBloqueio(const std::exception& e) {
    // lock_not_available: the wait that lock_timeout ends.
    return db::SqlState(e) == "55P03";
}
