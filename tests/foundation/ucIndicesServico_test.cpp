// The service's own indexes, made by the structure update at start: once, quietly on every later start,
// and only where their table and columns are there.
#include "foundation/ucEsperaBloqueio.h"
#include "foundation/ucIndicesServico.h"
#include "foundation/ucSistemaScriptBusiness.h"
#include "tests/foundation/updater_test_support.h"

#include <algorithm>
#include <chrono>

namespace {

// The safe's tables as the point-of-sale catalogue creates them, beside the station's older sangria table
// (which has no printed number yet).
const char* kTabelasCofre = R"(
CREATE TABLE deposito_cofre (
    dec_cd_deposito_cofre serial NOT NULL PRIMARY KEY, dec_vl_deposito numeric(18,2) NOT NULL,
    dec_ts_deposito timestamp NOT NULL DEFAULT current_timestamp, dec_ds_ref_deposito varchar NOT NULL,
    dec_ds_ref_funcionario varchar, dec_ds_terminal varchar, dec_ds_num_envelope varchar, dec_ds_tipo varchar,
    dec_cd_sangria integer);
INSERT INTO deposito_cofre (dec_vl_deposito, dec_ds_ref_deposito, dec_ds_terminal) VALUES (10, 'A1', 'T1');)";

struct IndicesServico : UpdaterStation {
    std::string Preparo() const override { return kTabelasCofre; }
    // Name and definition of each of the service's indexes there is, and the table's identity, so that a
    // call that changes nothing is seen to change nothing.
    std::string Indices() const {
        return Scalar("SELECT coalesce(string_agg(indexname || ' ' || indexdef || ' ' || "
                      "(indexname::regclass)::oid::text, E'\\n' ORDER BY indexname), '') FROM pg_indexes "
                      "WHERE indexname LIKE 'tavernel\\_%'");
    }
    std::vector<std::string> Criados() const { return LogStartingWith("Indice"); }
};

} // namespace

TEST_F(IndicesServico, MadeOnceWhereTheirTablesAndColumnsAreThenQuiet) {
    CriaIndicesServico(*conn);
    // No saque_cofre on this station, and its sangria table has no san_ds_coo: those are left out, unlogged.
    EXPECT_EQ(Criados(), (std::vector<std::string>{"Indice criado: tavernel_dec_ref_sem_brancos_idx",
                                                   "Indice criado: tavernel_dec_pendente_idx",
                                                   "Indice criado: tavernel_san_turno_idx"}));
    const std::string antes = Indices();
    EXPECT_NE(
        antes.find("tavernel_dec_pendente_idx CREATE INDEX tavernel_dec_pendente_idx ON "
                   "public.deposito_cofre USING btree (dec_ts_deposito) WHERE (dec_cd_sangria IS NULL)"),
        std::string::npos)
        << antes;

    const size_t linhas = Log().size();
    CriaIndicesServico(*conn);
    EXPECT_EQ(Log().size(), linhas);
    EXPECT_EQ(Indices(), antes);

    // Once the point-of-sale catalogue adds the missing pieces, the next start makes the rest.
    t().Exec("ALTER TABLE sangria_caixa ADD san_ds_coo varchar(8); "
             "CREATE TABLE saque_cofre (saq_ds_ref_saque varchar, saq_ds_terminal varchar)");
    CriaIndicesServico(*conn);
    const auto criados = Criados();
    ASSERT_GE(criados.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(criados.begin() + 3, criados.end()),
              (std::vector<std::string>{"Indice criado: tavernel_saq_ref_sem_brancos_idx",
                                        "Indice criado: tavernel_san_coo_idx"}));
    EXPECT_EQ(Int("SELECT count(*) FROM pg_indexes WHERE indexname LIKE 'tavernel\\_%'"), 5);
}

TEST_F(IndicesServico, TheStructureUpdateAtStartMakesThem) {
    TSistemaScriptBusiness::AtualizaEstruturaBanco(*conn);
    EXPECT_EQ(Int("SELECT count(*) FROM pg_indexes WHERE indexname IN ('tavernel_dec_ref_sem_brancos_idx', "
                  "'tavernel_dec_pendente_idx', 'tavernel_san_turno_idx')"),
              3);
}

// A point-of-sale transaction that wrote the safe's tables stays open at a start: the first index that does
// not get its lock within the bound leaves itself and the rest to the next start, so the start waits once,
// not once per index (the sum would add to the structure update's own waits).
// Also where the database's administrator set limits of his own: the program's bound ends the wait.
TEST_F(IndicesServico, ATableInUseLeavesTheRestForTheNextStartAfterOneWait) {
    const std::pair<const char*, const char*> casos[] = {
        {"no limits of the database", ""},
        {"statement_timeout of the database", "statement_timeout = '2s'"},
        {"lock_timeout of the database", "lock_timeout = '1h'"},
    };
    for (const auto& [nome, limite] : casos) {
        SCOPED_TRACE(nome);
        const size_t antes = Criados().size();
        t().Exec("ALTER DATABASE " + t().Name() + " RESET ALL");
        if (*limite) t().Exec("ALTER DATABASE " + t().Name() + " SET " + limite);
        bool conectado = false;
        auto estacao =
            UtilsDB::getConexao(conectado, testsupport::PgHost(), t().Name(), testsupport::PgPort(), "teste");
        ASSERT_TRUE(conectado);
        db::Connection pdv(testsupport::SettingsFor(t()));
        pdv.Open();
        pdv.Execute("SET idle_in_transaction_session_timeout = '40s'");
        pdv.Execute("BEGIN");
        pdv.Execute("INSERT INTO deposito_cofre (dec_vl_deposito, dec_ds_ref_deposito) VALUES (5, 'B2')");
        pdv.Execute("UPDATE sangria_caixa SET turno = turno");

        const auto inicio = std::chrono::steady_clock::now();
        CriaIndicesServico(*estacao);
        const auto segundos =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - inicio)
                .count();
        EXPECT_LT(segundos, 2 * kEsperaBloqueioSegundos);
        EXPECT_EQ(Int("SELECT count(*) FROM pg_indexes WHERE indexname LIKE 'tavernel\\_%'"), 0);
        const auto linhas = Criados();
        ASSERT_EQ(linhas.size(), antes + 2) << testing::PrintToString(Log());
        EXPECT_EQ(linhas[antes].rfind("Indice nao criado: tavernel_dec_ref_sem_brancos_idx - canceling "
                                      "statement due to lock timeout",
                                      0),
                  0u)
            << linhas[antes];
        EXPECT_EQ(linhas[antes + 1], "Indices do servico ficam para o proximo inicio (tabela em uso): "
                                     "tavernel_dec_ref_sem_brancos_idx, tavernel_dec_pendente_idx, "
                                     "tavernel_san_turno_idx");
        // The session's own limits are as they were.
        EXPECT_EQ(estacao
                      ->Query("SELECT current_setting('statement_timeout') || '/' || "
                              "current_setting('lock_timeout')")
                      .Fields(0)
                      .AsString(),
                  std::string(*limite == 's'   ? "2s/0"
                              : *limite == 'l' ? "0/1h"
                                               : "0/0"));

        pdv.Execute("ROLLBACK");
        CriaIndicesServico(*estacao);
        EXPECT_EQ(Int("SELECT count(*) FROM pg_indexes WHERE indexname LIKE 'tavernel\\_%'"), 3);
        t().Exec("DROP INDEX tavernel_dec_ref_sem_brancos_idx, tavernel_dec_pendente_idx, "
                 "tavernel_san_turno_idx");
    }
}

// A station that ran an earlier version has the duplicate test's old index (it trimmed spaces only): the new
// one is made and the old one, which no query reads any more, dropped; a later start is quiet again.
TEST_F(IndicesServico, TheDuplicateTestsOldIndexIsReplaced) {
    t().Exec("CREATE INDEX tavernel_dec_ref_limpa_idx ON deposito_cofre ((btrim(dec_ds_ref_deposito)), "
             "dec_ds_terminal)");
    CriaIndicesServico(*conn);
    const auto criados = Criados();
    EXPECT_NE(std::find(criados.begin(), criados.end(), "Indice criado: tavernel_dec_ref_sem_brancos_idx"),
              criados.end());
    EXPECT_NE(std::find(criados.begin(), criados.end(), "Indice removido: tavernel_dec_ref_limpa_idx"),
              criados.end());
    EXPECT_EQ(Int("SELECT count(*) FROM pg_indexes WHERE indexname = 'tavernel_dec_ref_limpa_idx'"), 0);
    const size_t linhas = Log().size();
    CriaIndicesServico(*conn);
    EXPECT_EQ(Log().size(), linhas);
}
