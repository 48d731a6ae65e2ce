#pragma once
// The structure updaters change tables that the point-of-sale programs use while they run. A statement that
// waits for a lock they hold makes every later statement of theirs on that table, reads included, queue
// behind it: so the updaters' statements wait at most kEsperaBloqueioSegundos, and what did not get its lock
// is left for the next start.
// Tests: through its callers, tests/foundation/ucIndicesServico_test.cpp, ucEntradaEstrutura_test.cpp and
// ucUtilsDB_test.cpp.
#include "platform/db.h"
#include "platform/exceptions.h"

#include <string>

inline constexpr int kEsperaBloqueioSegundos = 5;
// An index built (or dropped) concurrently waits, in turn, for the table, for the open transactions that write
// it and for those older than the index: each of these waits lasts at most this long, so that whatever the
// point of sale holds open a start reaches its first pass within a minute.
inline constexpr int kEsperaIndiceConcorrenteSegundos = 15;

// While it lives, the connection's statements wait at most kEsperaBloqueioSegundos for a lock, whatever
// limits the role or the database set (db::LockWait of the session); the settings the connection had come
// back afterwards. A bound that cannot be set raises: no entry runs without it. While it lives the session is
// not replaced.
class TEsperaBloqueio {
public:
    explicit TEsperaBloqueio(db::Connection& pConexao);
    ~TEsperaBloqueio() = default;
    TEsperaBloqueio(const TEsperaBloqueio&) = delete;
    TEsperaBloqueio& operator=(const TEsperaBloqueio&) = delete;

    // Before each entry of a catalogue; a bound that cannot be set leaves the entry and the rest of the
    // update for the next start (EBloqueioEstrutura, its line written). An index built concurrently takes no lock that stops the
    // point-of-sale's reads or writes, but waits for their open transactions: each of its waits is bounded by
    // kEsperaIndiceConcorrenteSegundos. A build cut short leaves an invalid index of its name behind, which
    // its entry would meet as "already exists": such an index is dropped first (concurrently, under the same
    // bound).
    void Entrada(const std::string& psTexto);
    // What the entry that did not get its lock waited on, for its log line: for an index built concurrently,
    // the index and the other sessions' open transactions; empty for any other entry.
    std::string Aguardado(const std::exception& e);
    // The session it began on is still the connection's and still open.
    bool SessaoIntacta() const { return FEspera.Intact(); }

private:
    void RemoverIndiceInvalido();

    db::Connection& FConexao;
    db::LockWait FEspera;
    std::string FIndice; // the index the current entry builds concurrently, when it does
};

// The index that a statement builds concurrently (CREATE [UNIQUE] INDEX CONCURRENTLY [IF NOT EXISTS] name),
// empty for any other statement.
std::string IndiceConcorrente(const std::string& psTexto);

// Why a failed statement of a structure update leaves it for the next start, if it does: a table in use past
// the lock bound, the statement ended by the server for what it met rather than for what it does (cancelled
// by a statement_timeout of the station's role or database or by an administrator, chosen as a deadlock's
// victim, a serialization failure), or the session ended under it (the structure lock went with it).
enum class TAdiamento { Nenhum, TabelaEmUso, ComandoInterrompido, SessaoEncerrada };
TAdiamento MotivoAdiamento(const std::exception& e, const db::Connection& pConexao);

// Ends a structure update at the entry that did not get its lock, or whose session ended; the entry and
// everything after it run at the next start. Its message has been logged where it was raised.
class EBloqueioEstrutura : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EBloqueioEstrutura"; }
};
