// One automatic-sangria pass against the same statements sent with bare libpq: N pending deposits of one
// shift, on a station with no history and on one with 200,000 earlier sangrias and 200,000 earlier
// deposits. Prints the pass's time per deposit, the replay's time per deposit, their ratio, and the pass's
// own time per deposit: what it spends outside libpq's calls, between its statements.
//
//   scripts/with-postgres build-rel/bench/pass_bench [--empty | --history] [--detail] [--rounds R]
//                                                    [--pin C,S] [N ...]
//
// N defaults to 100 and 1000; --empty or --history runs one of the two stations only; --detail also prints
// the replay's costliest statement texts with their total time (first round) and each round's figures;
// each figure is the fastest of R rounds (3). --pin C,S runs the bench on CPU C and every process of the
// database server on CPU S: on a virtual machine, where the scheduler moves the two between CPUs, the
// moves cost more than the program's own work, and unevenly between rounds and between the pass and the
// replay.
//
// Each measurement runs on a fresh copy of a prepared database: one copy records the statements that the
// pass sends (libpq's two calls are wrapped in this executable), further copies are timed with the pass
// and with the recorded statements sent over a connection of its own, in turns. The pass writes its hour log
// (to a temporary station root) and prints each report to a file, as on a station.
#include "foundation/ucGlobal.h"
#include "foundation/ucSistemaScriptBusiness.h"
#include "records/ucRegistroRecords.h"
#include "service/ucCofreBusiness.h"
#include "service/ucConfigPistaNaoFiscal.h"

#include "tests/support/LibpqReal.h"

#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sched.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(texto)
#endif

namespace {

// ---- the statements the pass sends, as libpq received them ----

struct Comando {
    std::string sql;
    bool comParametros = false;
    std::vector<Oid> tipos;
    std::vector<std::optional<std::string>> valores;
    std::vector<int> formatos;
    int formatoResultado = 0;
};

bool gravando = false;
// Time the timed pass spends inside libpq's two calls: the rest of its time is the program's own.
double emLibpq = 0;
// The server processes of the last pass and of the last replay, that --detail names (a profile of the
// server, taken apart, shows what each of them did).
int servidorPasse = 0, servidorReplay = 0;
bool detalhe = false; // the replay's time per statement text, the costliest first
std::vector<Comando> gravados;

} // namespace

// The program's database layer links these in place of libpq's own, which they call.
extern "C" PGresult* PQexec(PGconn* conn, const char* query) {
    servidorPasse = PQbackendPID(conn);
    if (gravando) {
        Comando c;
        c.sql = query;
        gravados.push_back(std::move(c));
    }
    const auto inicio = std::chrono::steady_clock::now();
    PGresult* r = libpqreal::Exec()(conn, query);
    emLibpq += std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    return r;
}

extern "C" PGresult* PQexecParams(PGconn* conn, const char* command, int nParams, const Oid* paramTypes,
                                  const char* const* paramValues, const int* paramLengths,
                                  const int* paramFormats, int resultFormat) {
    servidorPasse = PQbackendPID(conn);
    if (gravando) {
        Comando c;
        c.sql = command;
        c.comParametros = true;
        for (int i = 0; i < nParams; ++i) {
            c.tipos.push_back(paramTypes ? paramTypes[i] : 0);
            const int formato = paramFormats ? paramFormats[i] : 0;
            c.formatos.push_back(formato);
            if (!paramValues || !paramValues[i])
                c.valores.emplace_back();
            else if (formato == 1)
                c.valores.emplace_back(std::string(paramValues[i], paramLengths[i]));
            else
                c.valores.emplace_back(std::string(paramValues[i]));
        }
        c.formatoResultado = resultFormat;
        gravados.push_back(std::move(c));
    }
    const auto inicio = std::chrono::steady_clock::now();
    PGresult* r = libpqreal::ExecParams()(conn, command, nParams, paramTypes, paramValues, paramLengths,
                                          paramFormats, resultFormat);
    emLibpq += std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    return r;
}

namespace {

std::string Env(const char* nome, const char* padrao) {
    const char* v = std::getenv(nome);
    return v && *v ? v : padrao;
}

PGconn* Conectar(const std::string& banco) {
    const char* chaves[] = {"host", "port", "user", "dbname", "options", "client_encoding", nullptr};
    const std::string host = Env("PGHOST", "127.0.0.1"), port = Env("PGPORT", "5432"),
                      user = Env("PGUSER", "postgres");
    const char* valores[] = {host.c_str(),           port.c_str(), user.c_str(), banco.c_str(),
                             "-c DateStyle=ISO,DMY", "UTF8",       nullptr};
    PGconn* c = PQconnectdbParams(chaves, valores, 0);
    if (PQstatus(c) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(c));
    return c;
}

void Executar(PGconn* c, const std::string& sql) {
    PGresult* r = libpqreal::Exec()(c, sql.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    std::string erro = ok ? "" : PQresultErrorMessage(r);
    PQclear(r);
    if (!ok) throw std::runtime_error(erro + sql.substr(0, 200));
}

std::string Arquivo(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The processor time of this process, user and system, in seconds.
std::pair<double, double> Cpu() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return {u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6, u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6};
}
std::pair<double, double> cpuUltimo; // of the last Segundos

template <class F> double Segundos(F f) {
    const auto cpu = Cpu();
    auto inicio = std::chrono::steady_clock::now();
    f();
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    const auto depois = Cpu();
    cpuUltimo = {depois.first - cpu.first, depois.second - cpu.second};
    return t;
}

// The station of the tests, with the automatic sangria on (by terminal, into the open shift 41 of
// terminal 001) and one copy of each report printed to a file.
std::string Estacao(const std::filesystem::path& impressora) {
    return "UPDATE configpista SET valor_configuracao = 'SIM' WHERE codpdv = '001' AND "
           "chave_configuracao = 'COFRE_SANGRIA_AUTOMATICA';"
           "UPDATE configpista SET valor_configuracao = '1' WHERE codpdv = '001' AND "
           "chave_configuracao = 'PDV_QUANTIDADE_VIA_SANGRIA';"
           "INSERT INTO configpista (codpdv, grupo, chave_configuracao, valor_configuracao, valor_padrao) "
           "VALUES "
           "('001', 'NAO_FISCAL', 'NAO_FISCAL_CAMINHO', 'FILE:" +
           impressora.string() +
           "', ''), ('001', 'NAO_FISCAL', 'NAO_FISCAL_COLUNAS_FONTE_NORMAL', '48', '');"
           "SELECT setval('sangria_caixa_controle_seq', (SELECT max(controle) FROM sangria_caixa));";
}

// 200,000 earlier sangrias of the terminal's earlier shifts (numbered 1 to 200,000) and as many earlier
// deposits, each settled by one of them.
const char* kHistorico =
    "INSERT INTO sangria_caixa (controle, dtmov, turno, operador, codpdv, dinheiro, hsmov, dataemissao, "
    "san_ds_coo, san_tx_obs, san_ds_numero_documento, integracaoweb) "
    "SELECT 1000 + i, DATE '2025-06-11' - (i / 60), CASE i % 3 WHEN 0 THEN '1º TURNO' WHEN 1 THEN '2º TURNO' "
    "ELSE '3º TURNO' END, '0007', CASE i % 2 WHEN 0 THEN '001' ELSE '002' END, 50 + i % 100, "
    "TIME '08:00' + (i % 600) * INTERVAL '1 minute', DATE '2025-06-11' - (i / 60), lpad(i::text, 8, '0'), "
    "'Deposito:H' || i, 'H' || i, 'N' FROM generate_series(1, 200000) i;"
    "SELECT setval('sangria_caixa_controle_seq', 201000);"
    "INSERT INTO deposito_cofre (dec_vl_deposito, dec_ts_deposito, dec_ds_ref_deposito, "
    "dec_ds_ref_funcionario, "
    "dec_ds_terminal, dec_ds_tipo, dec_cd_sangria) "
    "SELECT 50 + i % 100, TIMESTAMP '2025-06-11 08:00' - i * INTERVAL '5 minutes', 'H' || i, 'USR07', "
    "CASE i % 2 WHEN 0 THEN 'T1' ELSE 'T2' END, CASE i % 2 WHEN 0 THEN 'C' ELSE 'E' END, 1000 + i "
    "FROM generate_series(1, 200000) i;";

// n deposits of today waiting for their sangria, one second apart.
std::string Pendentes(int n) {
    return "INSERT INTO deposito_cofre (dec_vl_deposito, dec_ts_deposito, dec_ds_ref_deposito, "
           "dec_ds_ref_funcionario, dec_ds_terminal, dec_ds_num_envelope, dec_ds_tipo) "
           "SELECT 10 + i % 90, current_date + i * INTERVAL '1 second', 'P' || i, 'USR07', 'T1', "
           "CASE i % 2 WHEN 0 THEN NULL ELSE 'ENV' || i END, CASE i % 2 WHEN 0 THEN 'C' ELSE 'E' END "
           "FROM generate_series(1, " +
           std::to_string(n) + ") i; ANALYZE deposito_cofre;";
}

class Bancos {
public:
    explicit Bancos(PGconn* admin) : admin_(admin) {}
    ~Bancos() {
        for (const auto& b : criados_)
            try {
                Executar(admin_, "DROP DATABASE IF EXISTS " + b + " WITH (FORCE)");
            } catch (...) {
            }
    }
    std::string Novo(const std::string& nome, const std::string& modelo = "") {
        Executar(admin_, "CREATE DATABASE " + nome + (modelo.empty() ? "" : " TEMPLATE " + modelo));
        criados_.push_back(nome);
        return nome;
    }
    void Remover(const std::string& nome) {
        Executar(admin_, "DROP DATABASE IF EXISTS " + nome + " WITH (FORCE)");
        std::erase(criados_, nome);
    }

private:
    PGconn* admin_;
    std::vector<std::string> criados_;
};

db::ConnectionSettings Configuracao(const std::string& banco) {
    db::ConnectionSettings s;
    s.Host = Env("PGHOST", "127.0.0.1");
    s.Port = Env("PGPORT", "5432");
    s.User = Env("PGUSER", "postgres");
    s.Database = banco;
    return s;
}

// The pass's time, and in *libpq the part of it spent inside libpq.
double Passo(const std::string& banco, bool gravar, double* libpq = nullptr) {
    db::Connection conexao(Configuracao(banco));
    conexao.Open();
    gravando = gravar;
    emLibpq = 0;
    double t = Segundos([&] {
        TCofreBusiness cofre(conexao, 1);
        cofre.ImportarDepositos();
        cofre.EmitirSangria();
    });
    gravando = false;
    if (libpq) *libpq = emLibpq;
    return t;
}

double Reproduzir(const std::string& banco, const std::vector<Comando>& comandos) {
    PGconn* c = Conectar(banco);
    servidorReplay = PQbackendPID(c);
    size_t lidos = 0;
    std::map<std::string, std::pair<double, int>> porTexto;
    double t = Segundos([&] {
        std::vector<const char*> valores;
        std::vector<int> tamanhos;
        for (const Comando& k : comandos) {
            const auto inicio = std::chrono::steady_clock::now();
            PGresult* r;
            if (!k.comParametros) {
                r = libpqreal::Exec()(c, k.sql.c_str());
            } else {
                valores.clear();
                tamanhos.clear();
                for (const auto& v : k.valores) {
                    valores.push_back(v ? v->c_str() : nullptr);
                    tamanhos.push_back(v ? static_cast<int>(v->size()) : 0);
                }
                r = libpqreal::ExecParams()(c, k.sql.c_str(), static_cast<int>(k.valores.size()),
                                            k.tipos.data(), valores.data(), tamanhos.data(),
                                            k.formatos.data(), k.formatoResultado);
            }
            const auto st = PQresultStatus(r);
            if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
                std::string erro = PQresultErrorMessage(r);
                PQclear(r);
                throw std::runtime_error("replay: " + erro + k.sql.substr(0, 200));
            }
            // Every value is looked at once, as a client reading the rows would.
            for (int i = 0; i < PQntuples(r); ++i)
                for (int j = 0; j < PQnfields(r); ++j)
                    lidos += PQgetlength(r, i, j) + (PQgetvalue(r, i, j)[0] != 0);
            PQclear(r);
            if (detalhe) {
                auto& d = porTexto[k.sql.substr(0, 110)];
                d.first += std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
                ++d.second;
            }
        }
    });
    if (detalhe) {
        std::vector<std::pair<double, std::string>> ordem;
        for (const auto& [texto, d] : porTexto)
            ordem.push_back({d.first, std::to_string(d.second) + "x " + texto});
        std::sort(ordem.rbegin(), ordem.rend());
        for (size_t i = 0; i < ordem.size() && i < 8; ++i)
            std::printf("    %9.1f ms  %s\n", 1000 * ordem[i].first, ordem[i].second.c_str());
    }
    PQfinish(c);
    if (lidos == 0) throw std::runtime_error("replay read nothing");
    return t;
}

// The process (0: this one) on one CPU only.
void Fixar(pid_t pid, int cpu) {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    CPU_SET(cpu, &cpus);
    if (sched_setaffinity(pid, sizeof cpus, &cpus) != 0) {
        std::perror("pass_bench: sched_setaffinity");
        std::exit(1);
    }
}

// Every process of the database server on one CPU: the postmaster, so that each server process it starts
// from now on is there too, and those that run already.
void FixarServidor(PGconn* admin, int cpu) {
    PGresult* r = libpqreal::Exec()(admin, "SELECT current_setting('data_directory'), "
                                           "array_to_string(array_agg(pid), ' ') FROM pg_stat_activity");
    if (PQresultStatus(r) != PGRES_TUPLES_OK) throw std::runtime_error(PQresultErrorMessage(r));
    std::ifstream pidFile(std::filesystem::path(PQgetvalue(r, 0, 0)) / "postmaster.pid");
    std::istringstream outros(PQgetvalue(r, 0, 1));
    PQclear(r);
    pid_t pid = 0;
    if (!(pidFile >> pid)) throw std::runtime_error("cannot read the server's postmaster.pid");
    Fixar(pid, cpu);
    while (outros >> pid)
        Fixar(pid, cpu);
}

std::string Escalar(const std::string& banco, const std::string& sql) {
    PGconn* c = Conectar(banco);
    PGresult* r = libpqreal::Exec()(c, sql.c_str());
    std::string v = PQntuples(r) ? PQgetvalue(r, 0, 0) : "";
    PQclear(r);
    PQfinish(c);
    return v;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> tamanhos;
    bool vazio = true, historico = true, detalhar = false;
    int rodadas = 3, cpuServidor = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--empty")
            historico = false;
        else if (a == "--history")
            vazio = false;
        else if (a == "--detail")
            detalhar = true;
        else if (a == "--rounds" && i + 1 < argc)
            rodadas = std::max(1, std::atoi(argv[++i]));
        else if (a == "--pin" && i + 1 < argc) {
            int cliente = -1;
            cpuServidor = -1;
            if (std::sscanf(argv[++i], "%d,%d", &cliente, &cpuServidor) != 2 || cliente < 0 ||
                cpuServidor < 0) {
                std::fprintf(stderr, "pass_bench: --pin takes two CPU numbers, as in --pin 2,3\n");
                return 2;
            }
            Fixar(0, cliente);
        } else
            tamanhos.push_back(std::atoi(argv[i]));
    }
    if (tamanhos.empty()) tamanhos = {100, 1000};

    const std::filesystem::path raiz =
        std::filesystem::temp_directory_path() / ("pass_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(raiz / "Conf");
    std::ofstream(raiz / "Conf/Pdv.ini") << "[CONFIGURAÇÃO]\nPDV=1\n";
    // A station's files were written long before the pass; the program reads a file changed in the last
    // two seconds anew each time.
    const auto escritos = std::chrono::steady_clock::now();
    setenv("MORAVEN_ROOT", raiz.c_str(), 1);
    RegistrarRecordsDoServico();
    RegistrarConfigPistaNaoFiscal();

    const std::filesystem::path fixtures = TAVERNEL_FIXTURES_DIR;
    const std::string prefixo = "pass_bench_" + std::to_string(getpid());
    PGconn* admin = Conectar("postgres");
    int resultado = 0;
    try {
        if (cpuServidor >= 0) FixarServidor(admin, cpuServidor);
        Bancos bancos(admin);
        const std::string estacao = Arquivo(fixtures / "station_schema.sql") +
                                    Arquivo(fixtures / "station_data.sql") + Estacao(raiz / "impressora.bin");
        struct Base {
            const char* nome;
            std::string banco;
            bool historico;
        };
        std::vector<Base> bases;
        if (vazio) bases.push_back({"empty station", prefixo + "_vazio", false});
        if (historico) bases.push_back({"200,000-row history", prefixo + "_hist", true});
        for (size_t b = 0; b < bases.size(); ++b) {
            bancos.Novo(bases[b].banco);
            PGconn* c = Conectar(bases[b].banco);
            Executar(c, "SET client_min_messages = warning");
            Executar(c, estacao);
            if (bases[b].historico) Executar(c, kHistorico);
            PQfinish(c);
            // What the service's start does to the database before its first pass.
            db::Connection conexao(Configuracao(bases[b].banco));
            TSistemaScriptBusiness::AtualizaEstruturaBanco(conexao);
            conexao.Close();
            c = Conectar(bases[b].banco);
            Executar(c, "VACUUM ANALYZE");
            PQfinish(c);
        }

        std::this_thread::sleep_until(escritos + std::chrono::seconds(3));
        std::printf("%-22s %7s %14s %14s %8s %10s %11s\n", "station", "N", "pass ms/dep", "libpq ms/dep",
                    "ratio", "statements", "own ms/dep");
        int rodada = 0;
        for (const Base& base : bases)
            for (int n : tamanhos) {
                const std::string nome = prefixo + "_r" + std::to_string(rodada++);
                auto copia = [&](const char* sufixo) {
                    const std::string banco = bancos.Novo(nome + sufixo, base.banco);
                    PGconn* c = Conectar(banco);
                    Executar(c, Pendentes(n));
                    PQfinish(c);
                    // The copy leaves dirty pages that the server would write out during the timing.
                    Executar(admin, "CHECKPOINT");
                    return banco;
                };
                // Recording costs a little, so the timed pass runs on a copy of its own.
                gravados.clear();
                const std::string gravada = copia("g");
                Passo(gravada, true);
                const std::string feitas = Escalar(
                    gravada, "SELECT count(*) FROM deposito_cofre WHERE dec_cd_sangria IS NOT NULL AND "
                             "dec_ds_ref_deposito LIKE 'P%'");
                if (feitas != std::to_string(n))
                    throw std::runtime_error("the pass issued " + feitas + " sangrias");
                bancos.Remover(gravada);

                // Rounds of both, taking the fastest of each: the machine's other work only ever adds time.
                double tPasse = 0, tPq = 0, tProprio = 0;
                for (int r = 0; r < rodadas; ++r) {
                    const std::string passe = copia("p");
                    double dentro = 0;
                    // Under callgrind, the first round's pass and replay are counted apart
                    // (bench/pass_instructions).
                    if (r == 0) CALLGRIND_ZERO_STATS;
                    const double p = Passo(passe, false, &dentro);
                    if (r == 0) CALLGRIND_DUMP_STATS_AT("pass");
                    const auto cpuPasse = cpuUltimo;
                    const int servidor = servidorPasse;
                    bancos.Remover(passe);
                    const std::string replay = copia("l");
                    detalhe = detalhar && r == 0;
                    if (r == 0) CALLGRIND_ZERO_STATS;
                    const double q = Reproduzir(replay, gravados);
                    if (r == 0) CALLGRIND_DUMP_STATS_AT("replay");
                    bancos.Remover(replay);
                    if (detalhar)
                        std::printf("  round %d: pass %.3f (in libpq %.3f, own %.3f; cpu user %.3f sys %.3f; "
                                    "server %d), "
                                    "replay %.3f (cpu user %.3f sys %.3f; server %d) ms/dep\n",
                                    r, 1000 * p / n, 1000 * dentro / n, 1000 * (p - dentro) / n,
                                    1000 * cpuPasse.first / n, 1000 * cpuPasse.second / n, servidor,
                                    1000 * q / n, 1000 * cpuUltimo.first / n, 1000 * cpuUltimo.second / n,
                                    servidorReplay);
                    tPasse = r ? std::min(tPasse, p) : p;
                    tPq = r ? std::min(tPq, q) : q;
                    tProprio = r ? std::min(tProprio, p - dentro) : p - dentro;
                }

                std::printf("%-22s %7d %14.3f %14.3f %8.2f %10zu %11.3f\n", base.nome, n, 1000 * tPasse / n,
                            1000 * tPq / n, tPasse / tPq, gravados.size(), 1000 * tProprio / n);
                std::fflush(stdout);
            }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pass_bench: %s\n", e.what());
        resultado = 1;
    }
    PQfinish(admin);
    std::filesystem::remove_all(raiz);
    return resultado;
}
