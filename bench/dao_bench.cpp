// The generic data access against bare libpq: N safe deposits inserted (key from the sequence first, as the
// imports do), read back one by one by key, then read as one list, through TGenericDAO<T> and through the
// same statements sent with libpq directly. Prints both times and their ratio for each step.
//
//   scripts/with-postgres build-bench/bench/dao_bench [N]      (N defaults to 10000)
//
// The data access writes its log line for every insert, as in production: its hour log goes to a temporary
// station root, so that cost is part of the figure.
#include "persistence/ucEntity.h"
#include "persistence/ucEntityDecl.h"
#include "persistence/ucGenericDao.h"

#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

// Both sides build their rows from this entity: the data access maps it through the class info
// below, and InserirPq reads its fields to fill the parameters by hand. A change of columns has to
// be repeated in kTabela, kInsert, kSelect and LerPq.
class TDepositoBench : public TGenericEntity {
    TAVERNEL_CLASS(TDepositoBench, TGenericEntity)
    int32_t dec_cd_deposito_cofre = 0;
    double dec_vl_deposito = 0;
    TDateTime dec_ts_deposito;
    std::string dec_ds_ref_deposito;
    std::string dec_ds_ref_funcionario;
    std::string dec_ds_terminal;
    // Deposito leaves it empty; the libpq side sends NULL in its place.
    std::string dec_ds_num_envelope;
    std::string dec_ds_tipo;
    // Stays 0 for a deposit not yet settled; the libpq side sends NULL in its place.
    int32_t dec_cd_sangria = 0;
};

// The sequence is the one PostgreSQL creates for the serial column, named table_column_seq, so
// renaming the table or its key means changing this query and the one in InserirPq.
TAVERNEL_CLASS_INFO(TDepositoBench, "ucDepositoBench") {
    return {{TableName("bench_deposito"), KeyField("dec_cd_deposito_cofre"),
             GeneratedQry("select nextval('bench_deposito_dec_cd_deposito_cofre_seq')")},
            {
                PROP(dec_cd_deposito_cofre, FieldName("dec_cd_deposito_cofre")),
                PROP(dec_vl_deposito, FieldName("dec_vl_deposito")),
                PROP(dec_ts_deposito, FieldName("dec_ts_deposito")),
                PROP(dec_ds_ref_deposito, FieldName("dec_ds_ref_deposito")),
                PROP(dec_ds_ref_funcionario, FieldName("dec_ds_ref_funcionario")),
                PROP(dec_ds_terminal, FieldName("dec_ds_terminal")),
                PROP(dec_ds_num_envelope, FieldName("dec_ds_num_envelope")),
                PROP(dec_ds_tipo, FieldName("dec_ds_tipo")),
                PROP(dec_cd_sangria, ForeingKey(), FieldName("dec_cd_sangria")),
            }};
}

// Dropping and creating the table again also restarts its sequence at 1, which the read-back loops
// rely on when they ask for keys 1 to N.
const char* kTabela = R"(CREATE TABLE bench_deposito (
    dec_cd_deposito_cofre   serial NOT NULL PRIMARY KEY,
    dec_vl_deposito         numeric(18,2) NOT NULL,
    dec_ts_deposito         timestamp without time zone NOT NULL DEFAULT current_timestamp,
    dec_ds_ref_deposito     varchar NOT NULL,
    dec_ds_ref_funcionario  varchar,
    dec_ds_terminal         varchar,
    dec_ds_num_envelope     varchar,
    dec_ds_tipo             varchar,
    dec_cd_sangria          integer))";

// A variable that is set but empty counts as unset and gives the default.
std::string Env(const char* nome, const char* padrao) {
    const char* v = std::getenv(nome);
    return v && *v ? v : padrao;
}

// The two arrays run in parallel and end at the null keyword; the strings stay in locals because
// the arrays only point into them. The caller owns the connection and ends it with PQfinish.
PGconn* Conectar(const std::string& banco) {
    const char* chaves[] = {"host", "port", "user", "dbname", nullptr};
    const std::string host = Env("PGHOST", "127.0.0.1"), port = Env("PGPORT", "5432"),
                      user = Env("PGUSER", "postgres");
    const char* valores[] = {host.c_str(), port.c_str(), user.c_str(), banco.c_str(), nullptr};
    PGconn* c = PQconnectdbParams(chaves, valores, 0);
    if (PQstatus(c) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(c));
    // ISO output makes the server send timestamps as 2025-06-13 14:05:09.
    PQclear(PQexec(c, "SET DateStyle = 'ISO, DMY'"));
    return c;
}

void Executar(PGconn* c, const std::string& sql) {
    PGresult* r = PQexec(c, sql.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    // The message belongs to the result, so it is copied before PQclear frees it.
    std::string erro = ok ? "" : PQresultErrorMessage(r);
    PQclear(r);
    if (!ok) throw std::runtime_error(erro + sql);
}

// The steady clock is not moved by changes of the system time. An exception from f passes through
// and no time is returned.
template <class F> double Segundos(F f) {
    auto inicio = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
}

// Row i is the same on both sides: i = 3 gives 100.75, REF3 and type C. The quarter steps fit the
// two decimals of numeric(18,2) exactly. The key stays 0, to be taken from the sequence at
// insertion.
TDepositoBench Deposito(int i) {
    TDepositoBench d;
    d.dec_vl_deposito = 100 + i * 0.25;
    d.dec_ts_deposito = EncodeDateTime(2025, 6, 13, 14, 5, 9);
    d.dec_ds_ref_deposito = "REF" + std::to_string(i);
    d.dec_ds_ref_funcionario = "USR07";
    d.dec_ds_terminal = "T1";
    d.dec_ds_tipo = i % 2 ? "C" : "E";
    return d;
}

// ---- bare libpq: the statements the data access sends, with the same parameters ----

const char* kInsert =
    "INSERT INTO bench_deposito ( dec_cd_deposito_cofre,dec_vl_deposito,dec_ts_deposito,"
    "dec_ds_ref_deposito,dec_ds_ref_funcionario,dec_ds_terminal,dec_ds_num_envelope,dec_ds_tipo,"
    "dec_cd_sangria ) VALUES ( $1,$2,$3::timestamp,$4,$5,$6,$7,$8,$9 ) ";
// LerPq reads the columns by position, so this order and its indexes change together.
const char* kSelect =
    "SELECT dec_cd_deposito_cofre,dec_vl_deposito,dec_ts_deposito,dec_ds_ref_deposito,"
    "dec_ds_ref_funcionario,dec_ds_terminal,dec_ds_num_envelope,dec_ds_tipo,dec_cd_sangria FROM "
    "bench_deposito";

// The libpq side copies each row into a struct too, so that its reading also pays for conversions
// and strings.
struct LinhaPq {
    int codigo = 0, sangria = 0;
    double valor = 0;
    std::string momento, ref, funcionario, terminal, envelope, tipo;
};

// Two round trips for each row, the key query and then the insert. The record is built here as
// well, so that its cost falls on both sides.
void InserirPq(PGconn* c, int i) {
    PGresult* k = PQexec(c, "select nextval('bench_deposito_dec_cd_deposito_cofre_seq')");
    const std::string chave = PQgetvalue(k, 0, 0);
    PQclear(k);
    TDepositoBench d = Deposito(i);
    // Six decimals, as in 100.250000, which the column rounds to two.
    const std::string valor = std::to_string(d.dec_vl_deposito);
    // A null pointer is sent as SQL NULL. The fixed moment must match the one Deposito encodes.
    const char* v[9] = {chave.c_str(),
                        valor.c_str(),
                        "2025-06-13 14:05:09",
                        d.dec_ds_ref_deposito.c_str(),
                        d.dec_ds_ref_funcionario.c_str(),
                        d.dec_ds_terminal.c_str(),
                        nullptr,
                        d.dec_ds_tipo.c_str(),
                        nullptr};
    PGresult* r = PQexecParams(c, kInsert, 9, nullptr, v, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) throw std::runtime_error(PQresultErrorMessage(r));
    PQclear(r);
}

// A null key means a statement without parameters: the count is then 0 and the value array is not
// read. No matching row gives an empty list, on which the caller's at(0) throws.
std::vector<LinhaPq> LerPq(PGconn* c, const char* sql, const char* chave) {
    PGresult* r = PQexecParams(c, sql, chave ? 1 : 0, nullptr, &chave, nullptr, nullptr, 0);
    std::vector<LinhaPq> linhas;
    for (int i = 0; i < PQntuples(r); ++i) {
        LinhaPq l;
        l.codigo = std::atoi(PQgetvalue(r, i, 0));
        l.valor = std::atof(PQgetvalue(r, i, 1));
        l.momento = PQgetvalue(r, i, 2);
        l.ref = PQgetvalue(r, i, 3);
        l.funcionario = PQgetvalue(r, i, 4);
        l.terminal = PQgetvalue(r, i, 5);
        l.envelope = PQgetvalue(r, i, 6);
        l.tipo = PQgetvalue(r, i, 7);
        // PQgetvalue gives an empty string for a NULL, which atoi turns into 0.
        l.sangria = std::atoi(PQgetvalue(r, i, 8));
        linhas.push_back(std::move(l));
    }
    PQclear(r);
    return linhas;
}

struct Tempos {
    double insere, le, lista;
};

// The minimum is taken step by step, so one result can mix figures of different rounds, and the
// printed total is the sum of these minimums.
Tempos Melhor(Tempos a, Tempos b) {
    return {std::min(a.insere, b.insere), std::min(a.le, b.le), std::min(a.lista, b.lista)};
}

// A ratio above 1 means the data access took longer: 3 s against 2 s prints 1.50.
void Linha(const char* passo, double dao, double pq) {
    std::printf("%-26s %10.3f s %10.3f s %8.2f\n", passo, dao, pq, dao / pq);
}

} // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
    const std::filesystem::path raiz =
        std::filesystem::temp_directory_path() / ("dao_bench_" + std::to_string(getpid()));
    // Set before the data access is first used, so that its log goes under this root.
    setenv("MORAVEN_ROOT", raiz.c_str(), 1);
    rtti::RegisterClass(TDepositoBench::ClassInfo());

    // The process id keeps simultaneous runs apart, here and in the station root.
    const std::string banco = "dao_bench_" + std::to_string(getpid());
    // This session stays on another database, since PostgreSQL does not let a session drop the one
    // it is connected to.
    PGconn* admin = Conectar("postgres");
    // Sent alone, because CREATE DATABASE cannot run inside a transaction block.
    Executar(admin, "CREATE DATABASE " + banco);
    int resultado = 0;
    try {
        PGconn* pq = Conectar(banco);
        db::ConnectionSettings s;
        s.Host = Env("PGHOST", "127.0.0.1");
        s.Port = Env("PGPORT", "5432");
        s.User = Env("PGUSER", "postgres");
        s.Database = banco;
        db::Connection conexao(s);
        TGenericDAO<TDepositoBench> acesso(conexao, false);

        // Two rounds each, taking the faster: the first round of either side also warms the server.
        Tempos dao{}, libpq{};
        for (int rodada = 0; rodada < 2; ++rodada) {
            Executar(pq, "SET client_min_messages = warning; DROP TABLE IF EXISTS bench_deposito");
            Executar(pq, kTabela);
            Tempos t;
            t.insere = Segundos([&] {
                for (int i = 0; i < n; ++i) {
                    TDepositoBench d = Deposito(i);
                    acesso.incluir(d, false);
                }
            });
            t.le = Segundos([&] {
                for (int i = 1; i <= n; ++i)
                    if (acesso.Read(i)->dec_cd_deposito_cofre != i)
                        throw std::runtime_error("read back failed");
            });
            size_t total = 0;
            // The query names the class, not the table.
            t.lista = Segundos([&] { total = acesso.readList("select * from TDepositoBench").size(); });
            if (total != static_cast<size_t>(n)) throw std::runtime_error("list incomplete");
            // The first round is taken as it is; a minimum against the zeroed start would stay 0.
            dao = rodada ? Melhor(dao, t) : t;

            // The libpq side also starts with an empty table and a sequence at 1.
            Executar(pq, "DROP TABLE bench_deposito");
            Executar(pq, kTabela);
            t.insere = Segundos([&] {
                for (int i = 0; i < n; ++i)
                    InserirPq(pq, i);
            });
            const std::string porChave = std::string(kSelect) + " WHERE dec_cd_deposito_cofre = $1";
            t.le = Segundos([&] {
                for (int i = 1; i <= n; ++i) {
                    const std::string chave = std::to_string(i);
                    if (LerPq(pq, porChave.c_str(), chave.c_str()).at(0).codigo != i)
                        throw std::runtime_error("read back failed");
                }
            });
            t.lista = Segundos([&] { total = LerPq(pq, kSelect, nullptr).size(); });
            if (total != static_cast<size_t>(n)) throw std::runtime_error("list incomplete");
            libpq = rodada ? Melhor(libpq, t) : t;
        }
        PQfinish(pq);

        std::printf("N = %d records            TGenericDAO    bare libpq    ratio\n", n);
        Linha("insert (key query first)", dao.insere, libpq.insere);
        Linha("read back by key", dao.le, libpq.le);
        Linha("read all as one list", dao.lista, libpq.lista);
        Linha("total", dao.insere + dao.le + dao.lista, libpq.insere + libpq.le + libpq.lista);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dao_bench: %s\n", e.what());
        resultado = 1;
    }
    // Reached after a failure too, when the connection opened in the try block may still be there;
    // FORCE ends such sessions, which would otherwise block the drop.
    Executar(admin, "DROP DATABASE IF EXISTS " + banco + " WITH (FORCE)");
    PQfinish(admin);
    std::filesystem::remove_all(raiz);
    return resultado;
}
