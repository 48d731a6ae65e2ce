// A structure entry whose session ends while it waits behind a till's open transaction (an administrator
// ends the start's session, a server restarts): every updater says so at that entry, records nothing of it
// on another session, and the next start runs it.
#include "foundation/ucCatalogoScripts.h"
#include "foundation/ucSistemaScriptBusiness.h"
#include "foundation/ucUtilsDB_AcertaBanco.h"
#include "tests/foundation/updater_test_support.h"

#include <functional>
#include <future>
#include <optional>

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

TEST(EntradaEstrutura, ASessionEndedAtAnEntryStopsEveryUpdaterThereAndTheNextStartRunsIt) {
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
        std::string linha;      // the beginning of the entry's line
        std::string registrado; // what is recorded of the entry: before, then after the next start
        std::string antes, depois;
    };
    const std::string encerrada = ", sessão do banco de dados encerrada (fica para o próximo início): ";
    const Caso casos[] = {
        {"service catalogue, entry 0", "", "UPDATE empresa SET razao_social = razao_social", servicos0,
         Catalogos, RemoverAcentos("Script não executado" + encerrada + servicos0 + " ### VALIDAÇÃO: "),
         "SELECT (to_regclass('tavernel_catalogo') IS NOT NULL)::text || '/' || count(*) FROM "
         "information_schema.columns WHERE table_name = 'empresa' AND column_name = 'idscriptservicos'",
         "false/0", "true/1"},
        {"point-of-sale catalogue, entry 143", "UPDATE empresa SET IDSCRIPTPDV = 143",
         "UPDATE sangria_caixa SET dinheiro = dinheiro", pdv143, Catalogos,
         RemoverAcentos("Script não executado" + encerrada + pdv143 + " ### VALIDAÇÃO: "),
         "SELECT COALESCE((SELECT tca_cd_proximo FROM tavernel_catalogo WHERE tca_ds_catalogo = 'PDV'), -1) "
         "|| '/' || (SELECT idscriptpdv FROM empresa) || '/' || (SELECT count(*) FROM "
         "information_schema.columns WHERE table_name = 'sangria_caixa' AND column_name = 'hsmov')",
         "-1/143/0", std::to_string(TotalPdv()) + "/145/1"},
        {"registry, entry 10", RegistroAte9(true), "UPDATE pedido SET dtem = dtem", registro10, Registro,
         "Script NÃO executado" + encerrada + "10 - " + registro10 + " ### VALIDAÇÃO: ",
         "SELECT COALESCE(string_agg((scr_ts_execucao IS NOT NULL)::text, ','), 'none') FROM sistema_script "
         "WHERE scr_cd_id = 10",
         "none", "true"},
        // Without the column no entry can be recorded.
        {"registry, its origin column", RegistroAte9(false), "SELECT count(*) FROM sistema_script",
         "ADD scr_bl_origem_pdv", Registro,
         "Script NÃO executado" + encerrada + "ALTER TABLE sistema_script ADD scr_bl_origem_pdv",
         "SELECT count(*) || '/' || max(scr_cd_id) || '/' || (SELECT count(*) FROM "
         "information_schema.columns "
         "WHERE table_name = 'sistema_script' AND column_name = 'scr_bl_origem_pdv') FROM sistema_script",
         "1/9/0", std::to_string(TotalRegistro() - 9) + "/" + std::to_string(TotalRegistro() - 1) + "/1"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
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
        if (pid) admin.c.Query("SELECT pg_terminate_backend($1)", {pid});
        const std::optional<bool> completo = inicio.get();
        caixa.c.Rollback();

        ASSERT_NE(pid, 0);
        EXPECT_NE(completo, std::optional<bool>(true));
        const auto log = LogMessages(raiz.Path());
        EXPECT_EQ(StartingWith(log, c.linha).size(), 1u) << testing::PrintToString(log);
        // Nothing of it, nor a failure to record it, on another session.
        EXPECT_TRUE(StartingWith(log, "ERRO->").empty()) << testing::PrintToString(log);
        EXPECT_TRUE(StartingWith(log, "Script falha ao registra").empty()) << testing::PrintToString(log);
        EXPECT_EQ(estacao.Scalar(c.registrado), c.antes);

        EXPECT_NE(c.inicio(*estacao.conn), std::optional<bool>(false));
        EXPECT_EQ(estacao.Scalar(c.registrado), c.depois);
        EXPECT_EQ(StartingWith(LogMessages(raiz.Path()), c.linha).size(), 1u);
        paths::SetCommandLine(std::vector<std::string>{});
    }
}

} // namespace
