// What the point-of-sale programs own while the structure updaters run: the shared counters in empresa,
// which they may have moved beyond this build's catalogues, and the locks they hold on their tables.
#include "foundation/ucCatalogoScripts.h"
#include "foundation/ucSistemaScriptBusiness.h"
#include "foundation/ucUtilsDB_AcertaBanco.h"
#include "tests/foundation/updater_test_support.h"

#include <chrono>
#include <future>
#include <thread>

namespace {

using Relogio = std::chrono::steady_clock;

// A registry written up to the list's last number by an application outside the point-of-sale family: the
// catalogues are looked at again at every start.
std::string RegistroOutraAplicacao() {
    return RegistroNoFim("BrisoltPay", false);
}

// The service counter beyond its catalogue, the point-of-sale one far beyond its own.
const std::string kServicosAdiante = std::to_string(TotalServicos() + 33);
const std::string kContadoresAdiante = "ALTER TABLE empresa ADD IDSCRIPTSERVICOS integer;"
                                       "ALTER TABLE empresa ADD unn_cd_pre_venda_dias_aberta integer "
                                       "NOT NULL DEFAULT 0;"
                                       "UPDATE empresa SET IDSCRIPTSERVICOS = " +
                                       kServicosAdiante + ", IDSCRIPTPDV = 5000";

std::string Contadores(const StationDb& e) {
    return e.Scalar("SELECT idscriptservicos || '/' || idscriptpdv FROM empresa");
}

TEST(ContadoresDoPdv, ACounterBeyondTheCatalogueStaysAtEveryStart) {
    // With the registry of the family, and with one of another application (the catalogues run again).
    for (const std::string& registro : {std::string(), RegistroOutraAplicacao()}) {
        SCOPED_TRACE(registro.empty() ? "no registry" : "registry of another application");
        testsupport::TempStationRoot raiz;
        paths::SetCommandLine(std::vector<std::string>{paths::ExePath().string()});
        Aplicacao.reset();
        InicializarAplicacao();
        StationDb estacao(kContadoresAdiante + ";" + registro);

        UtilsDB::AcertaBanco(*estacao.conn);
        EXPECT_EQ(Contadores(estacao), kServicosAdiante + "/5000");
        // Nothing of either catalogue ran: a newer program has applied all of it.
        EXPECT_TRUE(StartingWith(LogMessages(raiz.Path()), "Script nao executado: ").empty());

        // The point-of-sale moves its counter further; neither the next start nor a service start, nor one
        // under the point-of-sale's own title, sets it back.
        estacao.t.Exec("UPDATE empresa SET IDSCRIPTPDV = 5100");
        UtilsDB::AcertaBanco(*estacao.conn);
        EXPECT_EQ(Contadores(estacao), kServicosAdiante + "/5100");
        TSistemaScriptBusiness::AtualizaEstruturaBanco(*estacao.conn);
        DefinirTituloAplicacao("MoravenPDV");
        UtilsDB::AcertaBanco(*estacao.conn);
        DefinirTituloAplicacao("");
        EXPECT_EQ(Contadores(estacao), kServicosAdiante + "/5100");
        EXPECT_TRUE(StartingWith(LogMessages(raiz.Path()), "ERRO->").empty());
        paths::SetCommandLine(std::vector<std::string>{});
    }
}

// ---- a point-of-sale transaction holding a table --------------------------------------------------------

// A till's connection to the station database, which holds what it wrote in an open transaction.
struct Caixa {
    std::unique_ptr<db::Connection> conexao;
    explicit Caixa(const StationDb& estacao)
        : conexao(std::make_unique<db::Connection>(testsupport::SettingsFor(estacao.t))) {
        conexao->Open();
    }
    db::Connection& operator*() { return *conexao; }
};

// Whether a statement of another session waits for a lock on the table, within the time.
bool EsperaPorBloqueio(Caixa& observador, const std::string& tabela, std::chrono::seconds limite) {
    for (auto fim = Relogio::now() + limite; Relogio::now() < fim;
         std::this_thread::sleep_for(std::chrono::milliseconds(20)))
        if ((*observador)
                .Query("SELECT count(*) FROM pg_locks WHERE NOT granted AND relation = $1::regclass",
                       {tabela})
                .Fields(0)
                .AsInteger() > 0)
            return true;
    return false;
}

// How long a till's read of the table takes when it comes after the start's statement began to wait; the
// read gives up after 15 s.
std::chrono::milliseconds LeituraDoCaixa(Caixa& leitor, const std::string& tabela, bool& concluida) {
    (*leitor).Execute("SET statement_timeout = '15s'");
    const auto inicio = Relogio::now();
    try {
        (*leitor).Query("SELECT count(*) FROM " + tabela);
        concluida = true;
    } catch (const std::exception&) {
        concluida = false;
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(Relogio::now() - inicio);
}

struct TabelaEmUso : UpdaterStation {};

TEST_F(TabelaEmUso, TheFirstStartNeverHoldsTheTillsBehindALock) {
    // The point-of-sale catalogue stands at its first entry on sangria_caixa.
    const auto bloco1 = EntradasCatalogo(TBlocoCatalogo::PdvBloco1);
    ASSERT_EQ(bloco1.at(143).Texto, "ALTER TABLE sangria_caixa ADD HSMOV time");
    t().Exec("UPDATE empresa SET IDSCRIPTPDV = 143");

    // A till has written a sangria and not yet committed.
    Caixa caixa(*station), leitor(*station);
    (*caixa).StartTransaction();
    (*caixa).Execute("UPDATE sangria_caixa SET dinheiro = dinheiro");

    auto inicio = std::async(std::launch::async, [this] { UtilsDB::AcertaBanco(*conn); });
    Caixa observador(*station);
    const bool esperou = EsperaPorBloqueio(observador, "sangria_caixa", std::chrono::seconds(120));
    bool concluida = false;
    const auto leitura =
        esperou ? LeituraDoCaixa(leitor, "sangria_caixa", concluida) : std::chrono::milliseconds(0);
    // The till's transaction ends (on a start that waits without a limit, that is what lets it go on).
    (*caixa).Rollback();
    inicio.get();

    ASSERT_TRUE(esperou);
    EXPECT_TRUE(concluida);
    EXPECT_LT(leitura.count(), 6000);
    // The run stopped at that entry: logged, the entry not applied, progress and counter before it, and
    // nothing after it ran (the registry list comes last).
    const std::string linha = RemoverAcentos(
        "Script não executado, tabela em uso (fica para o próximo início): " + bloco1.at(143).Texto +
        " ### VALIDAÇÃO: ");
    EXPECT_EQ(LogStartingWith(linha).size(), 1u);
    EXPECT_EQ(Scalar("SELECT count(*) FROM information_schema.columns WHERE table_name = 'sangria_caixa' "
                     "AND column_name = 'hsmov'"),
              "0");
    EXPECT_EQ(Scalar("SELECT tca_cd_proximo FROM tavernel_catalogo WHERE tca_ds_catalogo = 'PDV'"), "143");
    EXPECT_EQ(Scalar("SELECT idscriptpdv FROM empresa"), "143");
    EXPECT_EQ(Scalar("SELECT to_regclass('sistema_script') IS NULL"), "t");
    EXPECT_TRUE(LogStartingWith("ERRO->").empty());

    // The next start, with the table free, resumes at that entry and goes to the end.
    UtilsDB::AcertaBanco(*conn);
    EXPECT_EQ(Scalar("SELECT count(*) FROM information_schema.columns WHERE table_name = 'sangria_caixa' "
                     "AND column_name = 'hsmov'"),
              "1");
    EXPECT_EQ(Scalar("SELECT tca_cd_proximo FROM tavernel_catalogo WHERE tca_ds_catalogo = 'PDV'"),
              std::to_string(TotalPdv()));
    // Over the two entries it had not passed, to the next one held only by its number.
    EXPECT_EQ(Scalar("SELECT idscriptpdv FROM empresa"), "145");
    EXPECT_EQ(Int("SELECT count(DISTINCT scr_cd_id) FROM sistema_script"), TotalRegistro());
    EXPECT_EQ(LogStartingWith(linha).size(), 1u);
    EXPECT_TRUE(LogStartingWith("ERRO->").empty());
}

TEST_F(TabelaEmUso, TheSharedCounterBehindATillsTransactionSaysSoAndMovesAtTheNextStart) {
    // Only the point-of-sale catalogue's last entry (on itemped) is left, the registry another
    // application's: the catalogues are looked at at every start.
    t().Exec(RegistroNoFim("BrisoltPay", false) +
             ";ALTER TABLE empresa ADD IDSCRIPTSERVICOS integer;"
             "ALTER TABLE empresa ADD unn_cd_pre_venda_dias_aberta integer NOT NULL DEFAULT 0;"
             "UPDATE empresa SET IDSCRIPTSERVICOS = " +
             std::to_string(TotalServicos()) + ", IDSCRIPTPDV = " + std::to_string(TotalPdv() - 1));
    ASSERT_TRUE(EntradasCatalogoPdv().back().Conhecida);
    const std::string fim = std::to_string(TotalPdv());

    // A till has changed empresa and not yet committed: the entry runs, the counter's update waits for it.
    Caixa caixa(*station);
    (*caixa).StartTransaction();
    (*caixa).Execute("UPDATE empresa SET razao_social = razao_social");
    UtilsDB::AcertaBanco(*conn);
    (*caixa).Rollback();

    // Said as a structure statement behind a table in use says it, and the update stopped there: the entry
    // is recorded as passed, the counter stands, the registry did not run.
    const std::string linha =
        RemoverAcentos("Script não executado, tabela em uso (fica para o próximo início): UPDATE empresa SET "
                       "IDSCRIPTPDV = " +
                       fim + " ");
    EXPECT_EQ(LogStartingWith(linha).size(), 1u) << testing::PrintToString(Log());
    EXPECT_TRUE(LogStartingWith("ERRO->").empty()) << testing::PrintToString(Log());
    EXPECT_TRUE(LogStartingWith("--> AtualizaEstruturaBanco").empty());
    EXPECT_EQ(Scalar("SELECT tca_cd_proximo FROM tavernel_catalogo WHERE tca_ds_catalogo = 'PDV'"), fim);
    EXPECT_EQ(Scalar("SELECT idscriptpdv FROM empresa"), std::to_string(TotalPdv() - 1));

    // The next start, with the table free, moves it and goes on.
    UtilsDB::AcertaBanco(*conn);
    EXPECT_EQ(Scalar("SELECT idscriptpdv FROM empresa"), fim);
    EXPECT_EQ(LogStartingWith("--> AtualizaEstruturaBanco").size(), 1u);
    EXPECT_EQ(LogStartingWith(linha).size(), 1u);
    EXPECT_TRUE(LogStartingWith("ERRO->").empty()) << testing::PrintToString(Log());
}

TEST_F(TabelaEmUso, ARegistryScriptBehindATableInUseRunsAtTheNextServiceStart) {
    // The registry has got to entry 9; entry 10 adds a column to pedido.
    t().Exec("CREATE TABLE sistema_script (scr_cd_registro serial PRIMARY KEY, scr_cd_id integer NOT NULL, "
             "scr_ts_cadastro timestamp DEFAULT now(), scr_ts_execucao timestamp, scr_ts_falha timestamp, "
             "scr_ds_app varchar(50), scr_ds_versao varchar(50), scr_ds_script text, scr_ds_falha text, "
             "scr_ds_md5 varchar(50), scr_cd_execucoes integer, scr_ts_atualizacao timestamp, "
             "scr_bl_origem_pdv boolean);"
             "INSERT INTO sistema_script (scr_cd_id, scr_ds_app, scr_bl_origem_pdv) VALUES (9, 'MoravenPDV', "
             "true)");
    const auto registro = EntradasCatalogo(TBlocoCatalogo::Registro);
    ASSERT_EQ(registro.at(10).Objeto, "pedido");

    Caixa caixa(*station), observador(*station), leitor(*station);
    (*caixa).StartTransaction();
    (*caixa).Execute("UPDATE pedido SET dtem = dtem");

    auto inicio = std::async(std::launch::async,
                             [this] { return TSistemaScriptBusiness::AtualizaEstruturaBanco(*conn); });
    const bool esperou = EsperaPorBloqueio(observador, "pedido", std::chrono::seconds(120));
    bool concluida = false;
    const auto leitura = esperou ? LeituraDoCaixa(leitor, "pedido", concluida) : std::chrono::milliseconds(0);
    (*caixa).Rollback();
    const bool inteiro = inicio.get();

    ASSERT_TRUE(esperou);
    EXPECT_TRUE(concluida);
    EXPECT_LT(leitura.count(), 6000);
    EXPECT_FALSE(inteiro);
    // Not recorded: a recorded failure would never be tried again. Nothing after it ran.
    EXPECT_EQ(Scalar("SELECT max(scr_cd_id) FROM sistema_script"), "9");
    EXPECT_EQ(LogStartingWith("Script NÃO executado, tabela em uso (fica para o próximo início): 10 - " +
                              registro.at(10).Texto + " ### VALIDAÇÃO: ")
                  .size(),
              1u);

    EXPECT_TRUE(TSistemaScriptBusiness::AtualizaEstruturaBanco(*conn));
    EXPECT_EQ(Scalar("SELECT (scr_ts_execucao IS NOT NULL)::text FROM sistema_script WHERE scr_cd_id = 10"),
              "true");
    EXPECT_EQ(Scalar("SELECT max(scr_cd_id) FROM sistema_script"), std::to_string(TotalRegistro() - 1));
}

} // namespace
