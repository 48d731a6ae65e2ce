/*
 * Bounds how long a structure update's statements wait for a lock, and sorts failures into those
 * that postpone an entry and those that do not. Entrada must run before the entry's statement: it
 * sets the limit and, for a concurrent index, clears an invalid leftover of the same name. The
 * index name it stores stays until the next Entrada, and Aguardado uses it to explain a lock
 * timeout. MotivoAdiamento is the common test for whether a failure stops the update.
 */
#include "foundation/ucEsperaBloqueio.h"

#include "foundation/ucGlobal.h"
#include "platform/text.h"

#include <regex>

// Session scope is needed because entries run under automatic commit, where a setting tied to one
// transaction would be gone before the entry's statement.
TEsperaBloqueio::TEsperaBloqueio(db::Connection& pConexao)
    : FConexao(pConexao), FEspera(pConexao, kEsperaBloqueioSegundos, db::SettingScope::Session) {}

// Gives the name as the server's catalogue stores it: IdxA becomes idxa, while "IdxA" in quotes
// keeps its case and loses the quotes. Any text that does not begin with such a CREATE INDEX gives
// an empty string.
std::string IndiceConcorrente(const std::string& psTexto) {
    static const std::regex kCriacao(
        R"(^\s*CREATE\s+(UNIQUE\s+)?INDEX\s+CONCURRENTLY\s+(IF\s+NOT\s+EXISTS\s+)?("[^"]+"|[A-Za-z_][A-Za-z0-9_$]*)\s+ON\s)",
        std::regex::icase);
    std::smatch m;
    if (!std::regex_search(psTexto, m, kCriacao)) return "";
    std::string nome = m[3].str();
    if (nome.size() >= 2 && nome.front() == '"') return nome.substr(1, nome.size() - 2);
    return text::LowerCase(nome);
}

void TEsperaBloqueio::Entrada(const std::string& psTexto) {
    FIndice = IndiceConcorrente(psTexto);
    // Wider than the name test: a DROP INDEX CONCURRENTLY also gets the concurrent limit, though
    // FIndice stays empty and the steps below are skipped.
    const bool concorrente = text::UpperCase(psTexto).find("CONCURRENTLY") != std::string::npos;
    try {
        FEspera.Set(concorrente ? kEsperaIndiceConcorrenteSegundos : kEsperaBloqueioSegundos);
    } catch (const std::exception& e) {
        // A failure that already means postponement goes on unchanged, for the caller to word. Any
        // other becomes EBloqueioEstrutura, so that no entry runs without its limit.
        if (MotivoAdiamento(e, FConexao) != TAdiamento::Nenhum) throw;
        EscreverLog("Limite de espera por bloqueio nao definido (a atualizacao da estrutura fica para o "
                    "proximo inicio): " +
                    text::TrechoLog(e.what()));
        throw EBloqueioEstrutura(e.what());
    }
    if (FIndice.empty()) return;
    // PostgreSQL keeps an invalid index when a concurrent build fails. Left there, it would make
    // IF NOT EXISTS skip the build, or a plain CREATE fail on the duplicate name.
    RemoverIndiceInvalido();
    // Said before it waits: the point of sale's open transactions hold it back.
    EscreverLog("Indice " + FIndice + " criado concorrentemente: aguarda ate " +
                std::to_string(kEsperaIndiceConcorrenteSegundos) +
                " s por vez pelas transacoes abertas de outras sessoes (fica para o proximo inicio se nao "
                "terminar)");
}

void TEsperaBloqueio::RemoverIndiceInvalido() {
    try {
        // A valid index of that name returns no row and is left alone.
        db::Result r =
            FConexao.Query("SELECT 1 FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid "
                           "WHERE c.relname = $1 AND pg_table_is_visible(c.oid) AND NOT i.indisvalid",
                           {FIndice});
        if (r.IsEmpty()) return;
        FConexao.Execute("DROP INDEX CONCURRENTLY IF EXISTS " + FConexao.QuoteIdentifier(FIndice));
        EscreverLog("Indice " + FIndice +
                    " invalido (criacao interrompida num inicio anterior) removido para ser criado de novo");
    } catch (const std::exception& e) {
        // A table in use, or the session gone, stops the entry as its own statement would.
        if (MotivoAdiamento(e, FConexao) != TAdiamento::Nenhum) throw;
        // Other failures are only logged, and the entry's own statement is still tried.
        EscreverLog("Indice " + FIndice + " invalido nao removido: " + text::TrechoLog(e.what()));
    }
}

std::string TEsperaBloqueio::Aguardado(const std::exception& e) {
    if (FIndice.empty() || !db::Is<db::ELockTimeout>(e)) return "";
    std::string outras;
    try {
        // Lists the other sessions of this database that have a transaction open, oldest first.
        db::Result r = FConexao.Query(
            "SELECT pid, coalesce(application_name, ''), coalesce(state, ''), "
            "to_char(xact_start, 'DD/MM/YYYY HH24:MI:SS') FROM pg_stat_activity WHERE datname = "
            "current_database() AND pid <> pg_backend_pid() AND xact_start IS NOT NULL ORDER BY xact_start");
        int n = 0;
        for (; !r.Eof(); r.Next(), ++n) {
            // At most five sessions are named: with 8 rows the text ends in "; e mais 3".
            if (n == 5) {
                outras += "; e mais " + std::to_string(r.RecordCount() - 5);
                break;
            }
            outras += std::string(n ? "; " : "") + "pid " + r.Fields(0).AsString() + " (" +
                      text::TrechoLog(r.Fields(1).AsString()) + ", " + r.Fields(2).AsString() +
                      ", transacao aberta desde " + r.Fields(3).AsString() + ")";
        }
    } catch (const std::exception& x) {
        // A failure here becomes part of the text, so it cannot replace the lock timeout being
        // reported.
        outras = "nao identificadas: " + text::TrechoLog(x.what());
    }
    // The list can be empty because those transactions may have ended between the timeout and this
    // query.
    return "o indice " + FIndice + " aguardou " + std::to_string(kEsperaIndiceConcorrenteSegundos) +
           " s por transacoes abertas de outras sessoes: " + (outras.empty() ? "nenhuma ja" : outras);
}

// The order decides when several tests match: a cancelled statement whose session has also ended
// counts as SessaoEncerrada, not ComandoInterrompido.
TAdiamento MotivoAdiamento(const std::exception& e, const db::Connection& pConexao) {
    if (db::Is<db::ELockTimeout>(e)) return TAdiamento::TabelaEmUso;
    if (db::SessionEnded(e, pConexao)) return TAdiamento::SessaoEncerrada;
    // A deadlock or a serialization failure, or a statement cancelled (57014 query_canceled): the same
    // statement may pass at another time.
    if (db::Is<db::ESerializationFailure>(e) || db::Is<db::ECancelled>(e))
        return TAdiamento::ComandoInterrompido;
    return TAdiamento::Nenhum;
}
