// A structure entry ended while it waits behind a till's open transaction, its session (an administrator
// ends the start's session, a server restarts) or only its statement (an administrator cancels it, a
// statement_timeout of the station's role, a deadlock): every updater says so at that entry, records it
// neither as done nor as failed, and the next start runs it.
#include "foundation/ucCatalogoScripts.h"
#include "foundation/ucEntradaEstrutura.h"
#include "foundation/ucSistemaScriptBusiness.h"
#include "foundation/ucUtilsDB_AcertaBanco.h"
#include "tests/foundation/updater_test_support.h"

#include <functional>
#include <future>
#include <optional>
#include <thread>

namespace {

// A registry that has got to entry 9, with or without the origin column of the point-of-sale family.
std::string RegistroAte9(bool origem) {
    return "CREATE TABLE sistema_script (scr_cd_registro serial PRIMARY KEY, scr_cd_id integer NOT NULL, "
           "scr_ts_cadastro timestamp DEFAULT now(), scr_ts_execucao timestamp, scr_ts_falha timestamp, "
           "scr_ds_app varchar(50), scr_ds_versao varchar(50), scr_ds_script text, scr_ds_falha text, "
           "scr_ds_md5 varchar(50), scr_cd_execucoes integer, scr_ts_atualizacao timestamp" +
           std::string(origem ? ", scr_bl_origem_pdv boolean" : "") +
           ");INSERT INTO sistema_script (scr_cd_id, scr_ds_app) VALUES (9, 'MoravenPDV');" +
           (origem ? "UPDATE sistema_script SET scr_bl_origem_pdv = true" : "");
}

// A start, and whether it says it ran whole (the catalogue updater says nothing).
std::optional<bool> Catalogos(db::Connection& c) {
    UtilsDB::AcertaBanco(c);
    return std::nullopt;
}

std::optional<bool> Registro(db::Connection& c) {
    return TSistemaScriptBusiness::AtualizaEstruturaBanco(c);
}

TEST(EntradaEstrutura, ASessionOrStatementEndedAtAnEntryStopsEveryUpdaterThereAndTheNextStartRunsIt) {
    const std::string servicos0 = EntradasCatalogo(TBlocoCatalogo::Servicos).at(0).Texto;
    const std::string registro10 = EntradasCatalogo(TBlocoCatalogo::Registro).at(10).Texto;
    const std::string pdv143 = EntradasCatalogo(TBlocoCatalogo::PdvBloco1).at(143).Texto;
    ASSERT_EQ(pdv143, "ALTER TABLE sangria_caixa ADD HSMOV time");
    struct Caso {
        std::string nome;
        std::string preparo;
        std::string caixa;  // what the till holds in its open transaction
        std::string trecho; // of the entry's statement, as the server shows it while it waits
        std::function<std::optional<bool>(db::Connection&)> inicio;
        std::string linha;      // the beginning of the entry's line, after "Script não executado"
        std::string registrado; // what is recorded of the entry: before, then after the next start
        std::string antes, depois;
        std::string antesCancelado = ""; // when a cancelled statement leaves it otherwise
    };
    const std::string adiada = ", @ (fica para o próximo início): ";
    const Caso casos[] = {
        {"service catalogue, entry 0", "", "UPDATE empresa SET razao_social = razao_social", servicos0,
         Catalogos, RemoverAcentos("Script não executado" + adiada + servicos0 + " ### VALIDAÇÃO: "),
         "SELECT (to_regclass('tavernel_catalogo') IS NOT NULL)::text || '/' || count(*) FROM "
         "information_schema.columns WHERE table_name = 'empresa' AND column_name = 'idscriptservicos'",
         "false/0", "true/1"},
        {"point-of-sale catalogue, entry 143", "UPDATE empresa SET IDSCRIPTPDV = 143",
         "UPDATE sangria_caixa SET dinheiro = dinheiro", pdv143, Catalogos,
         RemoverAcentos("Script não executado" + adiada + pdv143 + " ### VALIDAÇÃO: "),
         "SELECT COALESCE((SELECT tca_cd_proximo FROM tavernel_catalogo WHERE tca_ds_catalogo = 'PDV'), -1) "
         "|| '/' || (SELECT idscriptpdv FROM empresa) || '/' || (SELECT count(*) FROM "
         "information_schema.columns WHERE table_name = 'sangria_caixa' AND column_name = 'hsmov')",
         "-1/143/0", std::to_string(TotalPdv()) + "/145/1",
         // What it passed before that entry is recorded on its own session.
         "143/143/0"},
        {"registry, entry 10", RegistroAte9(true), "UPDATE pedido SET dtem = dtem", registro10, Registro,
         "Script NÃO executado" + adiada + "10 - " + registro10 + " ### VALIDAÇÃO: ",
         "SELECT COALESCE(string_agg((scr_ts_execucao IS NOT NULL)::text, ','), 'none') FROM sistema_script "
         "WHERE scr_cd_id = 10",
         "none", "true"},
        // Without the column no entry can be recorded.
        {"registry, its origin column", RegistroAte9(false), "SELECT count(*) FROM sistema_script",
         "ADD scr_bl_origem_pdv", Registro,
         "Script NÃO executado" + adiada + "ALTER TABLE sistema_script ADD scr_bl_origem_pdv",
         "SELECT count(*) || '/' || max(scr_cd_id) || '/' || (SELECT count(*) FROM "
         "information_schema.columns "
         "WHERE table_name = 'sistema_script' AND column_name = 'scr_bl_origem_pdv') FROM sistema_script",
         "1/9/0", std::to_string(TotalRegistro() - 9) + "/" + std::to_string(TotalRegistro() - 1) + "/1"},
    };
    struct Fim {
        std::string nome, funcao, motivo;
    };
    const Fim fins[] = {
        {"session ended", "pg_terminate_backend", "sessão do banco de dados encerrada"},
        {"statement cancelled", "pg_cancel_backend", "comando interrompido pelo servidor"},
    };
    std::vector<std::pair<Fim, Caso>> rodadas;
    for (const auto& fim : fins)
        for (Caso c : casos) {
            const size_t marca = c.linha.find('@');
            c.linha.replace(marca, 1,
                            c.linha.find("Script nao") == 0 ? RemoverAcentos(fim.motivo) : fim.motivo);
            if (fim.funcao == "pg_cancel_backend" && !c.antesCancelado.empty()) c.antes = c.antesCancelado;
            rodadas.emplace_back(fim, c);
        }
    for (const auto& rodada : rodadas) {
        // Named, not bound: a lambda below takes the case, and Clang before 16 lets no lambda take a structured
        // binding.
        const auto& fim = rodada.first;
        const auto& c = rodada.second;
        SCOPED_TRACE(fim.nome + ", " + c.nome);
        testsupport::TempStationRoot raiz;
        paths::SetCommandLine(std::vector<std::string>{paths::ExePath().string()});
        Aplicacao.reset();
        InicializarAplicacao();
        StationDb estacao(c.preparo);
        OutraSessao caixa(estacao.t), admin(estacao.t);
        caixa.c.Execute("SET idle_in_transaction_session_timeout = '40s'");
        caixa.c.StartTransaction();
        caixa.c.Query(c.caixa);

        auto inicio = std::async(std::launch::async, [&] { return c.inicio(*estacao.conn); });
        const int pid = admin.Rodando(c.trecho);
        if (pid) admin.c.Query("SELECT " + fim.funcao + "($1)", {pid});
        const std::optional<bool> completo = inicio.get();
        caixa.c.Rollback();

        ASSERT_NE(pid, 0);
        EXPECT_NE(completo, std::optional<bool>(true));
        const auto log = LogMessages(raiz.Path());
        EXPECT_EQ(StartingWith(log, c.linha).size(), 1u) << testing::PrintToString(log);
        // Nothing of it, nor a failure to record it, on another session.
        EXPECT_TRUE(StartingWith(log, "ERRO->").empty()) << testing::PrintToString(log);
        EXPECT_TRUE(StartingWith(log, "Script falha ao registra").empty()) << testing::PrintToString(log);
        // Nor as a failure that is never tried again.
        for (const std::string& recusa :
             {RemoverAcentos("Script não executado: "), std::string("Script NÃO executado: ")})
            for (const auto& l : StartingWith(log, recusa))
                EXPECT_EQ(l.find(c.trecho), std::string::npos) << l;
        EXPECT_EQ(estacao.Scalar(c.registrado), c.antes);

        EXPECT_NE(c.inicio(*estacao.conn), std::optional<bool>(false));
        EXPECT_EQ(estacao.Scalar(c.registrado), c.depois);
        EXPECT_EQ(StartingWith(LogMessages(raiz.Path()), c.linha).size(), 1u);
        paths::SetCommandLine(std::vector<std::string>{});
    }
}

TEST(EntradaEstrutura, AStatementTimeOutOrADeadlockLeavesTheEntryForTheNextStart) {
    struct Caso {
        std::string nome;
        std::string preparo; // before the start's connection is made
        std::string entrada;
        std::string caixaDepois; // what the till does once the entry waits for it
        bool cancela;            // an administrator cancels the entry once it waits
        std::string motivo;      // how the entry's line says it was left
        std::string validacao;   // the server's reason, in the entry's line
    };
    const std::string interrompido = "comando interrompido pelo servidor";
    const Caso casos[] = {
        // The database's limits, which its sessions take, shorter than the lock bound: the program's own
        // bound ends the wait all the same.
        {"statement_timeout of the database",
         "DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET statement_timeout = %L', current_database(), "
         "'1s'); END $$",
         "ALTER TABLE tb ADD y integer", "", false, "tabela em uso", "lock timeout"},
        {"lock_timeout of the database",
         "DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET lock_timeout = %L', current_database(), "
         "'1h'); END $$",
         "ALTER TABLE tb ADD y integer", "", false, "tabela em uso", "lock timeout"},
        {"cancelled by an administrator", "", "ALTER TABLE tb ADD y integer", "", true, interrompido,
         "user request"},
        // The entry holds ta and waits for tb; the till holds tb and asks for ta.
        {"deadlock", "", "UPDATE ta SET x = x; UPDATE tb SET x = x", "UPDATE ta SET x = x", false,
         interrompido, "deadlock detected"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        testsupport::TempStationRoot raiz;
        paths::SetCommandLine(std::vector<std::string>{paths::ExePath().string()});
        Aplicacao.reset();
        InicializarAplicacao();
        StationDb estacao(
            "CREATE TABLE ta (x integer); CREATE TABLE tb (x integer); INSERT INTO ta VALUES (1); "
            "INSERT INTO tb VALUES (1);" +
            c.preparo);
        // The server picks the session whose wait began first as the deadlock's victim.
        estacao.conn->Execute("SET deadlock_timeout = '3s'");
        OutraSessao caixa(estacao.t), admin(estacao.t);
        caixa.c.Execute("SET deadlock_timeout = '30s'");
        caixa.c.StartTransaction();
        caixa.c.Execute("UPDATE tb SET x = x");

        std::string linha;
        {
            TExecutorEntradas executor(*estacao.conn, kEntradaRegistro);
            auto inicio = std::async(std::launch::async, [&] {
                try {
                    executor.Executar(7, c.entrada);
                    return std::string("ran");
                } catch (const EBloqueioEstrutura&) {
                    return std::string("left");
                } catch (const std::exception& e) {
                    return std::string(e.what());
                }
            });
            const int pid = admin.Rodando(c.entrada);
            EXPECT_NE(pid, 0);
            if (!c.caixaDepois.empty()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                caixa.c.Execute(c.caixaDepois);
            }
            if (c.cancela) admin.c.Query("SELECT pg_cancel_backend($1)", {pid});
            const auto antes = std::chrono::steady_clock::now();
            EXPECT_EQ(inicio.get(), "left");
            if (c.motivo != interrompido) {
                EXPECT_GT(std::chrono::steady_clock::now() - antes, std::chrono::seconds(3));
            }
            caixa.c.Rollback();
            const auto log = LogMessages(raiz.Path());
            const auto adiadas =
                StartingWith(log, "Script NÃO executado, " + c.motivo +
                                      " (fica para o próximo início): 7 - " + c.entrada + " ### VALIDAÇÃO: ");
            ASSERT_EQ(adiadas.size(), 1u) << testing::PrintToString(log);
            EXPECT_NE(adiadas[0].find(c.validacao), std::string::npos) << adiadas[0];
            EXPECT_TRUE(StartingWith(log, "Script NÃO executado: ").empty());
        }
        // The next start, with the till gone, runs it.
        TExecutorEntradas executor(*estacao.conn, kEntradaRegistro);
        EXPECT_TRUE(executor.Executar(7, c.entrada).Executada);
        EXPECT_EQ(StartingWith(LogMessages(raiz.Path()), "Script executado: 7").size(), 1u);
        paths::SetCommandLine(std::vector<std::string>{});
    }
}

// A point of sale's trigger that refuses an entry with the code of a connection failure leaves the session
// open: the entry is refused as any other, and the update goes on on that session, instead of being left for
// a next start that meets the same refusal for ever.
TEST(EntradaEstrutura, ARefusalWithASessionEndsCodeOnAnOpenSessionIsARefusal) {
    for (const char* codigo : {"08006", "57P01"}) {
        SCOPED_TRACE(codigo);
        testsupport::TempStationRoot raiz;
        paths::SetCommandLine(std::vector<std::string>{paths::ExePath().string()});
        Aplicacao.reset();
        InicializarAplicacao();
        StationDb estacao(
            std::string("CREATE TABLE ta (x integer); INSERT INTO ta VALUES (1); CREATE FUNCTION "
                        "recusa() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION "
                        "'alteracao bloqueada pelo PDV' USING ERRCODE = '") +
            codigo +
            "'; END $$; CREATE TRIGGER recusa BEFORE UPDATE ON ta FOR EACH ROW EXECUTE "
            "PROCEDURE recusa()");
        const std::string entrada = "UPDATE ta SET x = 2";
        TExecutorEntradas executor(*estacao.conn, kEntradaRegistro);
        const uint64_t sessao = estacao.conn->Session();
        TResultadoEntrada r;
        ASSERT_NO_THROW(r = executor.Executar(7, entrada));
        EXPECT_FALSE(r.Executada);
        EXPECT_NE(r.Falha.find("alteracao bloqueada pelo PDV"), std::string::npos) << r.Falha;
        EXPECT_TRUE(executor.SessaoIntacta());
        EXPECT_TRUE(executor.Executar(8, "UPDATE ta SET x = x + 0 WHERE false").Executada);
        EXPECT_EQ(estacao.conn->Session(), sessao);
        const auto log = LogMessages(raiz.Path());
        EXPECT_EQ(StartingWith(log, "Script NÃO executado: 7 - " + entrada + " ### VALIDAÇÃO: ").size(), 1u)
            << testing::PrintToString(log);
        EXPECT_TRUE(StartingWith(log, "Script NÃO executado, ").empty()) << testing::PrintToString(log);
        paths::SetCommandLine(std::vector<std::string>{});
    }
}

} // namespace
