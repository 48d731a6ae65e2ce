// A vendor movement that the database refuses for its own values is left out alone: the movements after it
// are stored and get their sangrias, the refusal is logged at every pass, and a transaction held by the
// caller stays usable. A lost connection still ends the import. Each refusal is spooled once per run.
#include "foundation/ucIndicesServico.h"
#include "foundation/ucUtilsDB.h"
#include "persistence/ucGenericDao.h"
#include "platform/exceptions.h"
#include "platform/format.h"
#include "service/ucCofreBusiness.h"
#include "service/ucSistemaGerenciamento.h"
#include "service/vendors/ucMaxiCofreBusiness.h"
#include "service/vendors/ucRecusaBanco.h"
#include "tests/service/ServiceDbTest.h"
#include "tests/service/vendors_fakes.h"
#include "tests/support/FusoHorario.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

// A station whose amount column holds less than the amounts the program reads (ten digits before the
// point), and one with a rule of its own.
constexpr const char* kColunaEstreita =
    "ALTER TABLE deposito_cofre ALTER COLUMN dec_vl_deposito TYPE numeric(12,2)";
constexpr const char* kRegraDoPosto =
    "ALTER TABLE deposito_cofre ADD CONSTRAINT regra_do_posto CHECK (dec_vl_deposito > 0)";

class MovimentoRecusadoTest : public FornecedoresTest {
protected:
    void SetUp() override {
        FornecedoresTest::SetUp();
        Cofre({{"COFRE_SANGRIA_AUTOMATICA", "SIM"}});
    }
};

TEST_F(MovimentoRecusadoTest, TheMovementsAfterARefusedOneAreStoredAndGetTheirSangrias) {
    struct Recusa {
        const char* recusa; // what makes the station's table refuse it
        const char* valor;  // the refused movement's amount
        const char* sqlstate;
    } recusas[] = {
        {kColunaEstreita, "99999999999.00", "22003"},
        {kRegraDoPosto, "0.00", "23514"},
        // The amount as an integer, as the JSON and SOAP vendors may write it.
        {kRegraDoPosto, "0", "23514"},
    };
    struct Caso : Recusa {
        std::string modelo;
    };
    std::vector<Caso> casos;
    for (const std::string& modelo : Sondados())
        for (const Recusa& r : recusas)
            casos.push_back({r, modelo});
    // As a station runs: comma decimals, its own zone.
    testsupport::StationLocale locale;
    testsupport::FusoHorario fuso("America/Sao_Paulo");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modelo + " " + c.sqlstate + " " + c.valor);
        SemMovimentos();
        Exec("DELETE FROM sangria_caixa WHERE san_ds_numero_documento IN ('801', '803')");
        Exec("ALTER TABLE deposito_cofre DROP CONSTRAINT IF EXISTS regra_do_posto");
        Exec("ALTER TABLE deposito_cofre ALTER COLUMN dec_vl_deposito TYPE numeric(18,2)");
        Exec(c.recusa);
        // Numbers as ids: the SOAP vendor's are integers.
        Vendor(c.modelo,
               {{"801", "10.00", "00:10:00"}, {"802", c.valor, "00:20:00"}, {"803", "30.00", "00:30:00"}});
        const std::string linha = "ERRO->EDatabaseError: Cofre " + c.modelo +
                                  " Deposito:802 recusado pelo banco de dados (SQLSTATE " + c.sqlstate +
                                  "): ";
        const int antes = Vezes(linha);

        // Two passes over the same answer: the refusal is told at each, the others are stored once.
        for (int passo = 0; passo < 2; ++passo) {
            ASSERT_NO_THROW(Passo());
            EXPECT_EQ(Vezes(linha), antes + passo + 1);
        }
        EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito = '802'"), 0);
        for (const char* ref : {"801", "803"}) {
            EXPECT_EQ(Contar("deposito_cofre", std::string("dec_ds_ref_deposito = '") + ref + "'"), 1) << ref;
            EXPECT_EQ(Contar("sangria_caixa", std::string("san_ds_numero_documento = '") + ref + "'"), 1)
                << ref;
        }
    }
}

// An id past what the table's index holds (a program limit, SQLSTATE 54000) is the movement's own value: it
// is left out alone, and the movements beside it are stored and settled in that pass.
TEST_F(MovimentoRecusadoTest, AnIdPastWhatTheIndexHoldsIsLeftOutAlone) {
    testsupport::StationLocale locale;
    testsupport::FusoHorario fuso("America/Sao_Paulo");
    CriaIndicesServico(Con()); // the program's own index on the vendor's id
    // 9,000 characters that do not compress into an index row.
    std::string longo;
    for (uint32_t x = 12345; longo.size() < 9000;) {
        x = x * 1103515245u + 12345u;
        longo += "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"[(x >> 16) % 62];
    }
    for (const std::string& modelo : Sondados()) {
        if (IdsNumericos(modelo)) continue; // an id of letters is none of its movements
        SCOPED_TRACE(modelo);
        SemMovimentos();
        Exec("DELETE FROM sangria_caixa WHERE san_ds_numero_documento IN ('801', '803')");
        Vendor(modelo,
               {{"801", "10.00", "00:10:00"}, {longo, "20.00", "00:20:00"}, {"803", "30.00", "00:30:00"}});
        const std::string linha =
            "ERRO->EDatabaseError: Cofre " + modelo + " Deposito:" + longo.substr(0, 40);
        const int antes = Vezes(linha);
        ASSERT_NO_THROW(Passo());
        EXPECT_EQ(Vezes(linha), antes + 1);
        EXPECT_TRUE(Logou("recusado pelo banco de dados (SQLSTATE 54000)"));
        EXPECT_EQ(Contar("deposito_cofre", "length(dec_ds_ref_deposito) > 100"), 0);
        for (const char* ref : {"801", "803"})
            EXPECT_EQ(Contar("deposito_cofre", std::string("dec_ds_ref_deposito = '") + ref +
                                                   "' AND dec_cd_sangria IS NOT NULL"),
                      1)
                << ref;
    }
}

TEST_F(MovimentoRecusadoTest, ATransactionTheCallerHoldsStaysUsable) {
    Exec(kColunaEstreita);
    Vendor("MAXI",
           {{"T1", "10.00", "00:10:00"}, {"T2", "99999999999.00", "00:20:00"}, {"T3", "30.00", "00:30:00"}});
    {
        TTransacao transacao(Con());
        TMaxiCofreBusiness(Con(), kPdv).IncluirDepositos();
        EXPECT_EQ(Con()
                      .Query("SELECT count(*) FROM deposito_cofre WHERE dec_ds_ref_deposito IN ('T1', 'T3')")
                      .Fields(0)
                      .AsString(),
                  "2");
        transacao.Confirmar();
    }
    EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito IN ('T1', 'T3')"), 2);
    EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito = 'T2'"), 0);
    EXPECT_TRUE(Logou("Cofre MAXI Deposito:T2 recusado pelo banco de dados (SQLSTATE 22003)"));
}

TEST_F(MovimentoRecusadoTest, ALostConnectionStillEndsTheImport) {
    // The server ends the session while it stores the second movement.
    Exec("CREATE FUNCTION derruba() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
         "IF NEW.dec_ds_ref_deposito = 'C2' THEN PERFORM pg_terminate_backend(pg_backend_pid()); END IF; "
         "RETURN NEW; END $$; "
         "CREATE TRIGGER derruba BEFORE INSERT ON deposito_cofre FOR EACH ROW EXECUTE FUNCTION derruba()");
    Vendor("MAXI", {{"C1", "10.00", "00:10:00"}, {"C2", "20.00", "00:20:00"}, {"C3", "30.00", "00:30:00"}});
    EXPECT_THROW(TCofreBusiness(Con(), kPdv).ImportarDepositos(), EDatabaseError);
    EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito = 'C1'"), 1);
    EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito IN ('C2', 'C3')"), 0);
    EXPECT_FALSE(Logou("recusado pelo banco de dados"));
}

// The key sequences of the deposits and of the sangrias 50 keys behind their rows while the service runs (a
// restored database, another program's inserts): the clash on the table's own key is not the movement's
// fault. The insert puts the sequence past the table's largest key and tries once more, so the movements are
// stored and settled in that pass, none left out as refused. A clash that no new key mends (a station's rule
// that reuses a stored key) still ends the import for the pass.
TEST_F(MovimentoRecusadoTest, AKeySequenceBehindItsTableCostsNoPass) {
    for (const std::string& modelo : Sondados()) {
        SCOPED_TRACE(modelo);
        SemMovimentos();
        Vendor(modelo, {{"701", "10.00", "00:10:00"}, {"702", "20.00", "00:20:00"}});
        Exec(
            "INSERT INTO deposito_cofre (dec_vl_deposito, dec_ts_deposito, dec_ds_ref_deposito, "
            "dec_ds_terminal) SELECT 5, now() - interval '3 days', 'ANTIGO', 'X' FROM generate_series(1, 50)");
        Exec("INSERT INTO sangria_caixa (dtmov) SELECT '2020-01-01' FROM generate_series(1, 50)");
        Exec("SELECT setval('deposito_cofre_dec_cd_deposito_cofre_seq', (SELECT max(dec_cd_deposito_cofre) "
             "FROM deposito_cofre) - 50, true)");
        Exec(
            "SELECT setval('sangria_caixa_controle_seq', (SELECT max(controle) FROM sangria_caixa) - 50, true)");
        ASSERT_NO_THROW(Passo());
        EXPECT_EQ(
            Contar("deposito_cofre", "dec_ds_ref_deposito IN ('701', '702') AND dec_cd_sangria IS NOT NULL"),
            2);
        EXPECT_FALSE(Logou("recusad"));
    }

    SemMovimentos();
    Vendor("MAXI", {{"701", "10.00", "00:10:00"}, {"702", "20.00", "00:20:00"}});
    Exec(
        "INSERT INTO deposito_cofre (dec_vl_deposito, dec_ts_deposito, dec_ds_ref_deposito, dec_ds_terminal) "
        "VALUES (5, now() - interval '3 days', 'ANTIGO', 'X')");
    Exec("CREATE FUNCTION colide() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN NEW.dec_cd_deposito_cofre := "
         "(SELECT min(dec_cd_deposito_cofre) FROM deposito_cofre); RETURN NEW; END $$; "
         "CREATE TRIGGER colide BEFORE INSERT ON deposito_cofre FOR EACH ROW EXECUTE FUNCTION colide()");
    TCofreBusiness cofre(Con(), kPdv);
    EXPECT_THROW(cofre.ImportarDepositos(), EPassoAdiado);
    EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito IN ('701', '702')"), 0);
    EXPECT_FALSE(Logou("recusado pelo banco de dados"));
}

// ---- a refusal is spooled once per run ----------------------------------------------------------------

class RecusaSpoolTest : public ServiceDbTest {
protected:
    void TearDown() override {
        cofre::DefinirSpoolRecusa({});
        ServiceDbTest::TearDown();
    }
    // The run manager's spool receives the refusals, as in the service.
    void SpoolDe(TSistemaGerenciamento& g) {
        cofre::DefinirSpoolRecusa([&g](const std::string& classe, const std::string& descricao) {
            return g.RegistrarExceptionLOG("Erro", descricao, classe, "", "", "");
        });
    }
    size_t Spools() {
        size_t n = 0;
        std::error_code ec;
        for (auto& e : std::filesystem::directory_iterator(TSistemaGerenciamento::PastaSpool(), ec))
            n += e.path().filename().string().rfind("LogRegSis_", 0) == 0;
        return n;
    }
    size_t Vezes(const std::string& trecho) { return testsupport::Occurrences(Log(), trecho); }
};

TEST_F(RecusaSpoolTest, EachRefusalIsToldEveryTimeAndSpooledOncePerRunRow) {
    TSistemaGerenciamento g(NovaConexao());
    g.ServicoIniciar(false);
    SpoolDe(g);
    const db::EValuesRefused erro("numeric field overflow", "22003");
    // Twenty refused deposits, three passes each, as fast as a pass meets them: one spool file each.
    for (int passo = 0; passo < 3; ++passo)
        for (int i = 0; i < 20; ++i)
            cofre::RegistrarRecusa("D" + IntToStr(i), erro, "Deposito:D" + IntToStr(i) + " recusado");
    EXPECT_EQ(Spools(), 20u);
    EXPECT_EQ(Vezes("ERRO->EDatabaseError: Deposito:D7 recusado"), 3u);

    // A worker started anew in the same process writes a new run row: its refusals are spooled again.
    TSistemaGerenciamento g2(NovaConexao());
    g2.ServicoIniciar(false); // replays the spool of the first run
    EXPECT_EQ(Scalar("SELECT count(*) FROM sistema_exception WHERE sie_cd_registro = 1"), "20");
    SpoolDe(g2);
    cofre::RegistrarRecusa("D7", erro, "Deposito:D7 recusado");
    cofre::RegistrarRecusa("D7", erro, "Deposito:D7 recusado");
    EXPECT_EQ(Spools(), 1u);
}

// A refusal counts as spooled only once its file is written: a caller that must keep a copy (a safe's record
// acknowledged without being stored) is told when there is none, and the next call writes it.
TEST_F(RecusaSpoolTest, ACopyThatCouldNotBeWrittenIsNotCountedAsSpooled) {
    TSistemaGerenciamento g(NovaConexao());
    g.ServicoIniciar(false);
    SpoolDe(g);
    const db::EValuesRefused erro("numeric field overflow", "22003");
    const std::filesystem::path pasta = TSistemaGerenciamento::PastaSpool();
    // The spool folder cannot be made: a file stands at its name.
    std::filesystem::remove_all(pasta);
    std::ofstream(pasta).put('x');
    EXPECT_FALSE(cofre::RegistrarRecusa("C1", erro, "Deposito:C1 recusado"));
    std::filesystem::remove(pasta);
    EXPECT_TRUE(cofre::RegistrarRecusa("C1", erro, "Deposito:C1 recusado"));
    EXPECT_TRUE(cofre::RegistrarRecusa("C1", erro, "Deposito:C1 recusado"));
    EXPECT_EQ(Spools(), 1u);
    EXPECT_EQ(Vezes("ERRO->EDatabaseError: Deposito:C1 recusado"), 3u);

    // No run row (the run manager could not write one, or a worker is between two): no file, and no copy.
    const int32_t registro = Aplicacao->CodigoRegistroSistema;
    Aplicacao->CodigoRegistroSistema = 0;
    EXPECT_FALSE(cofre::SpoolarRecusa("C2", "EDatabaseError", "Deposito:C2 recusado"));
    Aplicacao->CodigoRegistroSistema = registro;
    EXPECT_TRUE(cofre::SpoolarRecusa("C2", "EDatabaseError", "Deposito:C2 recusado"));
    EXPECT_EQ(Spools(), 2u);

    // Nowhere to spool (no run manager in this process).
    cofre::DefinirSpoolRecusa({});
    EXPECT_FALSE(cofre::SpoolarRecusa("C3", "EDatabaseError", "Deposito:C3 recusado"));
}
