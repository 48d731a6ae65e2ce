#pragma once
// The structure updaters change tables that the point-of-sale programs use while they run. A statement that
// waits for a lock they hold makes every later statement of theirs on that table, reads included, queue
// behind it: so the updaters' statements wait at most kEsperaBloqueioSegundos, and what did not get its lock
// is left for the next start.
#include "platform/db.h"
#include "platform/exceptions.h"

#include <string>

inline constexpr int kEsperaBloqueioSegundos = 5;

// While it lives, the connection's statements wait at most kEsperaBloqueioSegundos for a lock; the setting
// the connection had comes back afterwards. Failures to set or restore it are ignored.
class TEsperaBloqueio {
public:
    explicit TEsperaBloqueio(db::Connection& pConexao);
    ~TEsperaBloqueio();
    TEsperaBloqueio(const TEsperaBloqueio&) = delete;
    TEsperaBloqueio& operator=(const TEsperaBloqueio&) = delete;

    // Before each entry of a catalogue: an index built concurrently waits without a limit. It takes no lock
    // that stops the point-of-sale's reads or writes, and cut short it would leave an invalid index behind
    // that its entry never replaces.
    void Entrada(const std::string& psTexto);

private:
    void Definir(bool pbLimite);

    db::Connection& FConexao;
    std::string FAnterior;
    bool FLido = false;
    bool FComLimite = false;
};

// Whether a statement failed because it did not get a lock within the time allowed.
bool FalhaPorBloqueio(const std::exception& e);

// Ends a structure update at the entry that did not get its lock; the entry and everything after it run at
// the next start. Its message has been logged where it was raised.
class EBloqueioEstrutura : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EBloqueioEstrutura"; }
};
