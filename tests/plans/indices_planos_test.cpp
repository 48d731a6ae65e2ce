// The queries a pass sends per deposit are served by the service's own indexes: the statements each data
// access call really sends (libpq's two calls are wrapped in this executable) are explained by the server
// with sequential scans off, and the plan of each statement on the indexed table must name its index. A
// small change to a query or to an index definition that parts the two fails here instead of bringing back
// a whole-table read per deposit on a station with years of history.
#include "foundation/ucIndicesServico.h"
#include "records/ucDepositoCofreDao.h"
#include "records/ucSangriaDao.h"
#include "records/ucSaqueCofreDao.h"
#include "tests/records/RecordsTest.h"

#include "tests/support/LibpqReal.h"

#include <libpq-fe.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Enviado {
    PGconn* conexao = nullptr;
    std::string sql;
    std::vector<Oid> tipos;
    std::vector<std::optional<std::string>> valores;
};

bool gravando = false;
std::vector<Enviado> enviados;

} // namespace

extern "C" PGresult* PQexec(PGconn* conn, const char* query) {
    if (gravando) enviados.push_back({conn, query, {}, {}});
    return libpqreal::Exec()(conn, query);
}

extern "C" PGresult* PQexecParams(PGconn* conn, const char* command, int nParams, const Oid* paramTypes,
                                  const char* const* paramValues, const int* paramLengths,
                                  const int* paramFormats, int resultFormat) {
    if (gravando) {
        Enviado e{conn, command, {}, {}};
        for (int i = 0; i < nParams; ++i) {
            // The database layer sends its parameters as text.
            if (paramFormats && paramFormats[i] != 0) std::abort();
            e.tipos.push_back(paramTypes ? paramTypes[i] : 0);
            if (paramValues && paramValues[i])
                e.valores.emplace_back(paramValues[i]);
            else
                e.valores.emplace_back();
        }
        enviados.push_back(std::move(e));
    }
    return libpqreal::ExecParams()(conn, command, nParams, paramTypes, paramValues, paramLengths,
                                   paramFormats, resultFormat);
}

namespace {

// The statements a call sends.
std::vector<Enviado> Enviados(const std::function<void()>& chamada) {
    enviados.clear();
    gravando = true;
    try {
        chamada();
    } catch (...) {
        gravando = false;
        throw;
    }
    gravando = false;
    return std::move(enviados);
}

// The server's plan of a statement with the values it was sent with, one line a row.
std::string Plano(const Enviado& e) {
    std::vector<const char*> valores;
    for (const auto& v : e.valores)
        valores.push_back(v ? v->c_str() : nullptr);
    const std::string sql = "EXPLAIN " + e.sql;
    PGresult* r = e.valores.empty()
                      ? libpqreal::Exec()(e.conexao, sql.c_str())
                      : libpqreal::ExecParams()(e.conexao, sql.c_str(), static_cast<int>(valores.size()),
                                                e.tipos.data(), valores.data(), nullptr, nullptr, 0);
    std::string plano;
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        plano = std::string("EXPLAIN failed: ") + PQresultErrorMessage(r);
    else
        for (int i = 0; i < PQntuples(r); ++i)
            plano += std::string(PQgetvalue(r, i, 0)) + "\n";
    PQclear(r);
    return plano;
}

bool Contem(const std::string& texto, const std::string& parte) {
    std::string a = texto, b = parte;
    for (auto* s : {&a, &b})
        for (char& c : *s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return a.find(b) != std::string::npos;
}

class IndicesPlanos : public StationDbTest {
protected:
    void SetUp() override {
        StationDbTest::SetUp();
        CriaIndicesServico(Con());
        // Whether an index can serve the query, whatever the size of the station's tables.
        Con().Execute("SET enable_seqscan = off");
    }
};

} // namespace

TEST_F(IndicesPlanos, EachPerDepositQueryReadsItsIndex) {
    struct Caso {
        const char* rotulo;
        const char* tabela; // the statements that read it must use the index
        const char* indice;
        std::function<void(db::Connection&)> chamada;
    };
    const Caso casos[] = {
        {"next number", "sangria_caixa", "tavernel_san_coo_idx",
         [](db::Connection& c) { TSangriaDao(c, false).getCoo(); }},
        {"shift sums, every operator", "sangria_caixa", "tavernel_san_turno_idx",
         [](db::Connection& c) {
             TSangria s;
             TSangriaDao(c, false).AlimentaValoresAnteriores(s, EncodeDateTime(2025, 6, 12, 0, 0, 0),
                                                             "1º TURNO", "001", "0007", false, true, 0);
         }},
        {"shift sums, one operator", "sangria_caixa", "tavernel_san_turno_idx",
         [](db::Connection& c) {
             TSangria s;
             TSangriaDao(c, false).AlimentaValoresAnteriores(s, EncodeDateTime(2025, 6, 12, 0, 0, 0),
                                                             "1º TURNO", "001", "0007", true, false, 0);
         }},
        {"duplicate deposit", "deposito_cofre", "tavernel_dec_ref_sem_brancos_idx",
         [](db::Connection& c) { TDepositoCofreDao(c, false).DepositoExistente("123", "T2"); }},
        {"duplicate deposit, no terminal", "deposito_cofre", "tavernel_dec_ref_sem_brancos_idx",
         [](db::Connection& c) { TDepositoCofreDao(c, false).DepositoExistente("123", ""); }},
        {"duplicate withdrawal", "saque_cofre", "tavernel_saq_ref_sem_brancos_idx",
         [](db::Connection& c) { TsaqueCofreDao(c, false).saqueExistente("S1", "T1"); }},
        {"pending list", "deposito_cofre", "tavernel_dec_pendente_idx",
         [](db::Connection& c) {
             TDepositoCofreDao(c, false).consultaDepositoPendenteSangria(
                 TDepositoCofreDao::InicioJanelaSangria(), 1);
         }},
        {"past the window", "deposito_cofre", "tavernel_dec_pendente_idx",
         [](db::Connection& c) {
             TDepositoCofreDao(c, false).consultaDepositoForaDaJanela(
                 TDepositoCofreDao::InicioJanelaSangria(), 1, 20);
         }},
    };
    for (const Caso& caso : casos) {
        caso.chamada(Con()); // the program's own tables made, as the first pass makes them
        int lidos = 0;
        for (const Enviado& e : Enviados([&] { caso.chamada(Con()); })) {
            if (!Contem(e.sql, caso.tabela)) continue;
            ++lidos;
            const std::string plano = Plano(e);
            EXPECT_TRUE(Contem(plano, caso.indice)) << caso.rotulo << "\n" << e.sql << "\n" << plano;
        }
        EXPECT_GT(lidos, 0) << caso.rotulo << ": no statement read " << caso.tabela;
    }
}
