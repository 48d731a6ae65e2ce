#include "foundation/ucIndicesServico.h"

#include "foundation/ucEsperaBloqueio.h"
#include "foundation/ucLogs.h"
#include "foundation/ucUtilsDB.h"
#include "platform/text.h"

#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Indice {
    const char* Nome;
    const char* Tabela;
    const char* Colunas; // those the definition reads, as an array literal
    // Written for the database's encoding, as the queries it serves are.
    std::string (*Definicao)(text::DbEncoding);
};

// The next sangria number reads only the numbers of up to eight digits (TSangriaDao::getCoo): the
// partial expression index holds exactly those, so the largest is one step down the index.
const Indice kIndices[] = {
    // The duplicate tests compare the vendor's id without its blanks (RegistroCofreExistente writes the
    // same expression).
    {"tavernel_dec_ref_sem_brancos_idx", "deposito_cofre", "{dec_ds_ref_deposito,dec_ds_terminal}",
     [](text::DbEncoding e) {
         return "((" + text::SqlTrimBlanks("dec_ds_ref_deposito", e) + "), dec_ds_terminal)";
     }},
    {"tavernel_dec_pendente_idx", "deposito_cofre", "{dec_ts_deposito,dec_cd_sangria}",
     [](text::DbEncoding) { return std::string("(dec_ts_deposito) WHERE dec_cd_sangria IS NULL"); }},
    {"tavernel_saq_ref_sem_brancos_idx", "saque_cofre", "{saq_ds_ref_saque,saq_ds_terminal}",
     [](text::DbEncoding e) {
         return "((" + text::SqlTrimBlanks("saq_ds_ref_saque", e) + "), saq_ds_terminal)";
     }},
    {"tavernel_san_turno_idx", "sangria_caixa", "{dtmov,turno,codpdv}",
     [](text::DbEncoding) { return std::string("(dtmov, turno, codpdv)"); }},
    {"tavernel_san_coo_idx", "sangria_caixa", "{san_ds_coo}",
     [](text::DbEncoding) { return std::string("((") + kCooValor + ")) WHERE " + kCooNumerico; }},
};

// Indexes of earlier versions that no query reads any more (the duplicate tests once trimmed spaces
// only): dropped once the index that replaces them is there.
const char* const kIndicesAntigos[] = {"tavernel_dec_ref_limpa_idx", "tavernel_saq_ref_limpa_idx"};

std::string Texto(const char* v) {
    return std::string("'") + v + "'";
}

// Why a structure statement failed, and whether it was a lock held past the bound.
struct Falha {
    std::string Mensagem;
    bool Bloqueio = false;
    std::string Estado; // the server's SQLSTATE
};

// Runs one structure statement under the lock bound; its failure, with the work undone.
std::optional<Falha> ExecutaLimitado(db::Connection& pConexao, const std::string& psSql) {
    try {
        // A point-of-sale program holding the table must not stall the start, nor the writers queued
        // behind this statement, for long.
        pConexao.StartTransaction();
        db::LockWait espera(pConexao, kEsperaBloqueioSegundos, db::SettingScope::Transaction);
        pConexao.Execute(psSql);
        pConexao.Commit();
        return std::nullopt;
    } catch (const std::exception& e) {
        try {
            if (pConexao.InTransaction()) pConexao.Rollback();
        } catch (...) {
        }
        return Falha{e.what(), db::Is<db::ELockTimeout>(e), db::SqlState(e)};
    }
}

} // namespace

void CriaIndicesServico(db::Connection& pConexao) {
    // The list is the program's own constants; nothing from outside goes into these statements.
    std::string valores;
    for (const Indice& i : kIndices)
        valores += std::string(valores.empty() ? "" : ", ") + "(" + Texto(i.Nome) + ", " + Texto(i.Tabela) +
                   ", " + Texto(i.Colunas) + ")";
    std::string antigos;
    for (const char* a : kIndicesAntigos)
        antigos += std::string(antigos.empty() ? "" : ", ") + Texto(a);
    std::vector<std::string> faltam, sobram;
    try {
        // The missing ones among those whose table is there with every column the index reads, and the
        // earlier versions' that are still there.
        db::Result q = pConexao.Query(
            "SELECT i.nome, true FROM (VALUES " + valores +
            ") AS i(nome, tabela, colunas) "
            "WHERE to_regclass(i.nome) IS NULL AND to_regclass(i.tabela) IS NOT NULL AND NOT EXISTS ("
            "SELECT 1 FROM unnest(i.colunas::text[]) AS c(coluna) WHERE NOT EXISTS ("
            "SELECT 1 FROM pg_attribute a WHERE a.attrelid = to_regclass(i.tabela) AND a.attname = c.coluna "
            "AND a.attnum > 0 AND NOT a.attisdropped)) "
            "UNION ALL SELECT a.nome, false FROM unnest(ARRAY[" +
            antigos + "]) AS a(nome) WHERE to_regclass(a.nome) IS NOT NULL");
        for (; !q.Eof(); q.Next())
            (q.Fields(1).AsBoolean() ? faltam : sobram).push_back(q.Fields(0).AsString());
    } catch (const std::exception& e) {
        EscreverLogSistema(std::string("Indices do servico nao verificados: ") + e.what());
        return;
    }
    for (size_t n = 0; n < std::size(kIndices); ++n) {
        const Indice& i = kIndices[n];
        bool falta = false;
        for (const auto& f : faltam)
            falta = falta || f == i.Nome;
        const std::string criar = std::string("CREATE INDEX IF NOT EXISTS ") + i.Nome + " ON " + i.Tabela +
                                  " " + i.Definicao(pConexao.Encoding());
        // A login that does not own the table is told the statement its owner runs once.
        const std::string acao = std::string("criar o indice ") + i.Nome + " (" + criar + ")";
        if (!falta || UtilsDB::CriacaoRecusada(pConexao, acao)) continue;
        const auto falha = ExecutaLimitado(pConexao, criar);
        if (!falha) {
            EscreverLogSistema(std::string("Indice criado: ") + i.Nome);
            continue;
        }
        if (UtilsDB::RecusaDeCriacao(pConexao, acao, db::EServerError(falha->Mensagem, falha->Estado)))
            continue;
        EscreverLogSistema(std::string("Indice nao criado: ") + i.Nome + " - " + falha->Mensagem);
        // The point of sale holds one of the tables: the start waits once, as a structure update does,
        // and this index and the rest are made at the next start.
        if (falha->Bloqueio) {
            std::string restantes;
            for (size_t m = n; m < std::size(kIndices); ++m)
                for (const auto& f : faltam)
                    if (f == kIndices[m].Nome) restantes += (restantes.empty() ? "" : ", ") + f;
            for (const auto& a : sobram)
                restantes += (restantes.empty() ? "" : ", ") + a;
            EscreverLogSistema("Indices do servico ficam para o proximo inicio (tabela em uso): " +
                               restantes);
            return;
        }
    }
    // An old index only slows every write of its table down; one still held is dropped at the next start.
    for (const auto& a : sobram) {
        const auto falha = ExecutaLimitado(pConexao, "DROP INDEX IF EXISTS " + a);
        if (!falha) {
            EscreverLogSistema("Indice removido: " + a);
            continue;
        }
        EscreverLogSistema("Indice nao removido: " + a + " - " + falha->Mensagem);
        if (falha->Bloqueio) return;
    }
}
