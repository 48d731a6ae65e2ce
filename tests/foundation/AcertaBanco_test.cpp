#include "foundation/ucCatalogoScripts.h"
#include "foundation/ucSistemaScriptBusiness.h"
#include "foundation/ucUtilsDB_AcertaBanco.h"
#include "platform/text.h"
#include "tests/foundation/updater_test_support.h"

#include <array>
#include <cstdlib>
#include <ctime>
#include <map>
#include <set>

namespace {

// ---- the catalogues as data ---------------------------------------------------------------------------

TEST(CatalogoScripts, BlocksHoldTheirEntriesByKind) {
    struct Bloco {
        TBlocoCatalogo bloco;
        int primeiro, total;
    };
    const Bloco blocos[] = {{TBlocoCatalogo::Servicos, 0, 267},
                            {TBlocoCatalogo::PdvBloco1, 0, 472},
                            {TBlocoCatalogo::PdvBloco2, 472, 1283},
                            {TBlocoCatalogo::Registro, 0, 74}};
    // kind: entries in the service catalogue, point-of-sale blocks 1 and 2, and the registry list
    const std::map<std::string, std::array<int, 4>> porTipo = {
        {"add-column", {172, 238, 844, 59}},
        {"create-table", {22, 45, 98, 6}},
        {"alter-type", {8, 40, 45, 1}},
        {"update-rows", {2, 9, 64, 0}},
        {"add-constraint", {3, 35, 27, 2}},
        {"create-index", {11, 24, 27, 1}},
        {"firebird", {0, 58, 0, 0}},
        {"comment", {23, 0, 24, 0}},
        {"create-view", {1, 0, 33, 0}},
        {"placeholder", {2, 0, 27, 0}},
        {"default-not-null", {5, 7, 13, 2}},
        {"drop-view", {1, 1, 22, 0}},
        {"create-sequence", {1, 3, 13, 1}},
        {"drop-constraint", {0, 3, 11, 0}},
        {"create-function", {6, 0, 6, 1}},
        {"delete-rows", {0, 0, 8, 0}},
        {"set-sequence", {1, 3, 3, 0}},
        {"drop-table", {0, 1, 6, 0}},
        {"create-trigger", {2, 0, 3, 1}},
        {"drop-column", {0, 4, 2, 0}},
        {"alter-column", {3, 1, 1, 0}},
        {"create-extension", {3, 0, 1, 0}},
        {"drop-object", {0, 0, 3, 0}},
        {"alter-sequence", {0, 0, 2, 0}},
        {"query", {1, 0, 0, 0}},
    };
    for (int b = 0; b < 4; ++b) {
        SCOPED_TRACE(b);
        auto entradas = EntradasCatalogo(blocos[b].bloco);
        ASSERT_EQ(static_cast<int>(entradas.size()), blocos[b].total);
        EXPECT_EQ(entradas.front().Numero, blocos[b].primeiro);
        EXPECT_EQ(entradas.back().Numero, blocos[b].primeiro + blocos[b].total - 1);
        std::map<std::string, int> contagem;
        for (const auto& e : entradas)
            ++contagem[e.Tipo];
        for (const auto& [tipo, n] : porTipo) {
            EXPECT_EQ(contagem[tipo], n[b]) << tipo;
            contagem.erase(tipo);
        }
        EXPECT_TRUE(contagem.empty()) << contagem.begin()->first;
    }
}

TEST(CatalogoScripts, StatementsThatChangeNothingNeverDropDeleteOrRewrite) {
    // Every entry of a kind that would drop, delete or rewrite stands only as its place.
    const std::set<std::string> destrutivos = {"update-rows", "delete-rows",    "drop-table",
                                               "drop-column", "drop-view",      "drop-constraint",
                                               "drop-object", "alter-sequence", "set-sequence"};
    for (auto bloco : {TBlocoCatalogo::Servicos, TBlocoCatalogo::PdvBloco1, TBlocoCatalogo::PdvBloco2,
                       TBlocoCatalogo::Registro}) {
        for (const auto& e : EntradasCatalogo(bloco)) {
            if (destrutivos.count(e.Tipo)) {
                EXPECT_EQ(e.Texto.rfind("SELECT NULL /* ", 0), 0u) << e.Numero;
            }
        }
    }
}

// ---- the catalogue updater on a station database ------------------------------------------------------

// A registry row written by the point-of-sale family, at the registry list's last number.
const std::string kRegistroPdv =
    "CREATE TABLE sistema_script (scr_cd_registro serial PRIMARY KEY, scr_cd_id integer NOT NULL, "
    "scr_ds_app varchar(50), scr_bl_origem_pdv boolean);"
    "INSERT INTO sistema_script (scr_cd_id, scr_ds_app, scr_bl_origem_pdv) VALUES (73, 'MoravenPDV', true)";

struct AcertaBancoTest : UpdaterStation {
    // "name type(size) not null default ..." of each column, in order, as information_schema has them.
    std::string Layout(const std::string& tabela) const {
        return Scalar(
            "SELECT string_agg(column_name || ' ' || data_type || "
            "COALESCE('(' || character_maximum_length || ')', '') || "
            "CASE WHEN data_type = 'numeric' THEN '(' || numeric_precision || ',' || numeric_scale || ')' "
            "ELSE '' END || CASE WHEN is_nullable = 'NO' THEN ' not null' ELSE '' END || "
            "COALESCE(' default ' || column_default, ''), ', ' ORDER BY ordinal_position) "
            "FROM information_schema.columns WHERE table_schema = 'public' AND table_name = '" +
            tabela + "'");
    }
    std::string Keys(const std::string& tabela) const {
        return Scalar(
            "SELECT COALESCE(string_agg(tc.constraint_name || ' (' || k.column_name || ')', ', '), '') "
            "FROM information_schema.table_constraints tc JOIN information_schema.key_column_usage k "
            "ON k.constraint_name = tc.constraint_name WHERE tc.table_name = '" +
            tabela + "' AND tc.constraint_type = 'PRIMARY KEY'");
    }
    std::string TimeZoneSetting() const {
        return Scalar(
            "SELECT COALESCE(string_agg(c, ','), '') FROM pg_db_role_setting s, unnest(s.setconfig) c "
            "WHERE s.setdatabase = (SELECT oid FROM pg_database WHERE datname = current_database())");
    }
    // Every row of the tables the updaters write, with its version, and the state of every sequence and
    // column: equal digests mean nothing was written.
    std::string Digest() const {
        return Scalar(
            "SELECT md5(string_agg(x, '|')) FROM ("
            " SELECT 'r' || r::text || r.xmin::text AS x FROM sistema_script r"
            " UNION ALL SELECT 'h' || h::text || h.xmin::text FROM sistema_script_historico h"
            " UNION ALL SELECT 'e' || e::text || e.xmin::text FROM empresa e"
            " UNION ALL SELECT 'p' || p::text || p.xmin::text FROM pedido p"
            " UNION ALL SELECT 'v' || v::text || v.xmin::text FROM movimento.prevenda v"
            " UNION ALL SELECT 's' || schemaname || sequencename || COALESCE(last_value, -1) FROM "
            "pg_sequences"
            " UNION ALL SELECT 'c' || table_schema || table_name || column_name || data_type "
            "   FROM information_schema.columns WHERE table_schema IN ('public', 'movimento')"
            " UNION ALL SELECT 'z' || COALESCE(array_to_string(setconfig, ','), '') FROM pg_db_role_setting"
            "   WHERE setdatabase = (SELECT oid FROM pg_database WHERE datname = current_database())"
            " ORDER BY 1) t");
    }
    // The catalogue's failure line of an entry.
    static std::string LinhaFalha(const std::string& entrada) {
        return RemoverAcentos("Script não executado: " + entrada + " ### VALIDAÇÃO: ");
    }
    std::vector<std::string> Falhas() const { return LogStartingWith("Script nao executado: "); }
};

TEST_F(AcertaBancoTest, BringsAStationBeforeTheServiceUpToDate) {
    UtilsDB::AcertaBanco(*conn);

    // The service's own tables, exactly.
    EXPECT_EQ(Layout("deposito_cofre"),
              "dec_cd_deposito_cofre integer not null default "
              "nextval('deposito_cofre_dec_cd_deposito_cofre_seq'::regclass), "
              "dec_vl_deposito numeric(18,2) not null, "
              "dec_ts_deposito timestamp without time zone not null default CURRENT_TIMESTAMP, "
              "dec_ds_ref_deposito character varying not null, dec_ds_ref_funcionario character varying, "
              "dec_ds_terminal character varying, dec_ds_num_envelope character varying, "
              "dec_ds_tipo character varying, dec_cd_sangria integer");
    EXPECT_EQ(Keys("deposito_cofre"), "deposito_cofre_pkey (dec_cd_deposito_cofre)");
    EXPECT_EQ(Layout("saque_cofre"),
              "saq_cd_saque_cofre integer not null default "
              "nextval('saque_cofre_saq_cd_saque_cofre_seq'::regclass), "
              "saq_vl_saque numeric(18,2) not null, "
              "saq_ts_saque timestamp without time zone not null default CURRENT_TIMESTAMP, "
              "saq_ds_ref_saque character varying not null, saq_ds_ref_funcionario character varying, "
              "saq_ds_terminal character varying, saq_ds_num_envelope character varying, "
              "saq_ds_tipo character varying, saq_ds_integracaoweb character varying, saq_cd_idq integer");
    EXPECT_EQ(Keys("saque_cofre"), "saque_cofre_pkey (saq_cd_saque_cofre)");
    EXPECT_EQ(
        Layout("sistema_registro"),
        "sre_cd_registro integer not null, sre_ts_servidor timestamp without time zone default now(), "
        "sre_ts_inicio timestamp without time zone default now(), sre_ts_fim timestamp without time zone, "
        "sre_ds_ip character varying(20), sre_ds_nomeip character varying(50), "
        "sre_ds_app character varying(50), sre_ds_versao character varying(50), "
        "sre_ds_usuario character varying(30), sre_bl_aplicacao boolean");
    EXPECT_EQ(Keys("sistema_registro"), "sistema_registro_pkey (sre_cd_registro)");
    EXPECT_EQ(
        Layout("sistema_exception"),
        "sie_cd_exception integer not null default "
        "nextval('sistema_exception_sie_cd_exception_seq'::regclass), sie_cd_registro integer not null, "
        "sie_ts_servidor timestamp without time zone default now(), "
        "sie_ts_evento timestamp without time zone default now(), sie_ds_tipo character varying(20), "
        "sie_ds_classe character varying(200), sie_ds_unit character varying(200), "
        "sie_ds_formulario character varying(200), sie_ds_componente character varying(200), "
        "sie_ds_descricao text");
    EXPECT_EQ(Keys("sistema_exception"), "sistema_exception_pkey (sie_cd_exception)");
    EXPECT_EQ(
        Layout("conta"),
        "con_cd_conta integer not null, con_ds_conta character varying(60) not null, "
        "con_ds_referencia character varying(5) not null, con_bl_cheque_troco boolean not null default "
        "false, "
        "con_cd_sequencial integer, con_ds_md5 character varying(32) not null default md5((random())::text), "
        "con_bl_recebe_transferencia boolean not null default false, "
        "con_bl_sangria_pdv boolean not null default false, "
        "con_bl_sangria_cofre boolean not null default false, "
        "con_ds_chave_moraven_bank character varying(50), con_bl_suprimento_pdv boolean default false, "
        "con_cd_fornecedor integer");
    EXPECT_EQ(Keys("conta"), "");
    EXPECT_EQ(Layout("funcionarios"), "idq integer not null, nome character varying(40), inativo character "
                                      "varying(1) default 'N'::character "
                                      "varying, fun_ds_ref_cofre character varying");

    // Counters at the ends of their catalogues; the time zone of new connections set.
    EXPECT_EQ(Scalar("SELECT idscriptservicos || '/' || idscriptpdv FROM empresa"), "267/1829");
    EXPECT_EQ(TimeZoneSetting(), "TimeZone=" + FusoHorarioGmt());

    // Nothing the catalogues do not name was lost; the changed column kept its values.
    EXPECT_EQ(Scalar("SELECT razao_social FROM empresa"), "Posto Teste");
    EXPECT_EQ(Scalar("SELECT nome || '/' || inativo FROM funcionarios"), "Maria/N");
    EXPECT_EQ(Scalar("SELECT turno || '/' || dinheiro || '/' || pg_typeof(turno) FROM sangria_caixa"),
              "2/150.25/character varying");
    EXPECT_EQ(Scalar("SELECT string_agg(codi, ',' ORDER BY codi) FROM pedido"), "00000001,00000012");
    EXPECT_EQ(Scalar("SELECT pve_ds_inscricao_estadual FROM movimento.prevenda"), "12345678901234");
    EXPECT_EQ(Scalar("SELECT count(*) FROM abastecimentos"), "1");

    // A deposit that names only its value and reference gets its key and time from the table.
    t().Exec("INSERT INTO deposito_cofre (dec_vl_deposito, dec_ds_ref_deposito) VALUES (50.00, 'REF1')");
    EXPECT_EQ(
        Scalar("SELECT dec_cd_deposito_cofre || '/' || (dec_ts_deposito IS NOT NULL) FROM deposito_cofre"),
        "1/true");

    // The failures: the other database's dialect, the named column types that no catalogue creates, the
    // placeholders that are not blank, the repeats, and the account column asked for before its table.
    std::vector<std::string> esperadas;
    const auto s = EntradasCatalogo(TBlocoCatalogo::Servicos);
    esperadas.push_back(s.at(130).Texto);
    std::vector<TEntradaCatalogo> pdv = EntradasCatalogo(TBlocoCatalogo::PdvBloco1);
    for (auto& e : EntradasCatalogo(TBlocoCatalogo::PdvBloco2))
        pdv.push_back(std::move(e));
    for (auto& e : EntradasCatalogo(TBlocoCatalogo::Registro))
        pdv.push_back({e.Numero + 1755, e.Tipo, e.Objeto, e.Texto});
    ASSERT_EQ(pdv.size(), 1829u);
    const std::set<int> repetidas = {657, 1153, 1241, 1646, 1755 + 53};
    int dialeto = 0, tipos = 0, marcadores = 0;
    for (const auto& e : pdv) {
        const bool tipoNomeado = e.Texto.find("CAST(NULL AS ") != std::string::npos || e.Numero == 171;
        const bool marcadorComTexto =
            e.Tipo == "placeholder" && text::Trim(e.Texto) != "" && e.Texto != "-----";
        dialeto += e.Tipo == "firebird";
        tipos += tipoNomeado;
        marcadores += marcadorComTexto;
        if (e.Tipo == "firebird" || tipoNomeado || marcadorComTexto || repetidas.count(e.Numero))
            esperadas.push_back(e.Texto);
    }
    EXPECT_EQ(dialeto, 58);
    EXPECT_EQ(tipos, 34);
    EXPECT_EQ(marcadores, 21);
    const auto falhas = Falhas();
    ASSERT_EQ(falhas.size(), esperadas.size());
    for (size_t i = 0; i < falhas.size(); ++i)
        EXPECT_EQ(falhas[i].rfind(LinhaFalha(esperadas[i]), 0), 0u) << falhas[i];

    // Every point-of-sale entry was logged before it ran, then the counter's update.
    EXPECT_EQ(LogStartingWith("UPDATE empresa SET IDSCRIPTPDV = 1829").size(), 1u);
    const auto log = Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), pdv[636].Texto), 1);

    // Then the registry ran its list once more: each number once, most failing since the catalogue has just
    // applied them; the re-creatable ones succeed.
    EXPECT_EQ(Int("SELECT count(DISTINCT scr_cd_id) FROM sistema_script"), 74);
    EXPECT_EQ(Int("SELECT count(*) FROM sistema_script"), 74);
    EXPECT_EQ(Int("SELECT count(*) FROM sistema_script_historico"), 74);
    EXPECT_EQ(Scalar("SELECT string_agg(scr_cd_id::text, ',' ORDER BY scr_cd_id) FROM sistema_script "
                     "WHERE scr_ts_execucao IS NOT NULL"),
              "5,54,60,61");
    EXPECT_EQ(
        Int("SELECT count(*) FROM sistema_script WHERE scr_ds_falha <> '' AND scr_ts_falha IS NOT NULL"), 70);

    // The sales sequence moved up to the largest sale.
    EXPECT_EQ(Scalar("SELECT last_value || '/' || is_called FROM pedido_codi_seq"), "12/true");
    EXPECT_TRUE(LogStartingWith("ERRO->").empty());
}

TEST_F(AcertaBancoTest, SecondRunExecutesNothingNewAndChangesNothing) {
    UtilsDB::AcertaBanco(*conn);
    const std::string antes = Digest();
    const size_t linhas = Log().size();

    UtilsDB::AcertaBanco(*conn);

    EXPECT_EQ(Digest(), antes);
    auto log = Log();
    EXPECT_EQ(std::vector<std::string>(log.begin() + linhas, log.end()),
              std::vector<std::string>{"--> AtualizaEstruturaBanco"});
}

TEST_F(AcertaBancoTest, CountersDecideWhereEachCatalogueStarts) {
    struct Caso {
        std::string nome;
        std::string preparo;
        bool servicosRodam; // the service catalogue's entries run again (its first one fails: already there)
        bool pdvRoda;       // point-of-sale entries run
        std::string contadores;
        bool fusoDefinido;
    };
    // What a database that got that far holds: the service counter and the pre-sale limit read by the
    // repairs.
    const std::string servicos =
        "ALTER TABLE empresa ADD IDSCRIPTSERVICOS integer;"
        "ALTER TABLE empresa ADD unn_cd_pre_venda_dias_aberta integer NOT NULL DEFAULT 0;";
    const std::string pdvNoFim = "UPDATE empresa SET IDSCRIPTPDV = 1829;";
    const Caso casos[] = {
        {"service counter beyond its catalogue",
         servicos + pdvNoFim + "UPDATE empresa SET IDSCRIPTSERVICOS = 300", true, false, "267/1829", true},
        {"service counter at its end", servicos + pdvNoFim + "UPDATE empresa SET IDSCRIPTSERVICOS = 267",
         false, false, "267/1829", true},
        {"point-of-sale counter beyond its catalogue",
         servicos + "UPDATE empresa SET IDSCRIPTSERVICOS = 267, IDSCRIPTPDV = 2000", false, false, "267/1829",
         true},
        {"point-of-sale counter negative, taken as its size",
         servicos + "UPDATE empresa SET IDSCRIPTSERVICOS = 267, IDSCRIPTPDV = -1829", false, false,
         "267/-1829", true},
        {"a registry row of point-of-sale origin: neither catalogue runs",
         servicos + "UPDATE empresa SET IDSCRIPTSERVICOS = 100, IDSCRIPTPDV = 5;" + kRegistroPdv, false,
         false, "100/5", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        testsupport::TempStationRoot raiz;
        StationDb estacao(c.preparo);

        UtilsDB::AcertaBanco(*estacao.conn);

        EXPECT_EQ(estacao.Scalar("SELECT idscriptservicos || '/' || idscriptpdv FROM empresa"), c.contadores);
        const auto log = LogMessages(raiz.Path());
        const std::string servico0 = LinhaFalha(EntradasCatalogo(TBlocoCatalogo::Servicos).at(0).Texto);
        const std::string pdv81 = EntradasCatalogo(TBlocoCatalogo::PdvBloco1).at(81).Texto;
        EXPECT_EQ(!StartingWith(log, servico0).empty(), c.servicosRodam);
        EXPECT_EQ(std::count(log.begin(), log.end(), pdv81) > 0, c.pdvRoda);
        EXPECT_EQ(estacao.Scalar("SELECT count(*) FROM pg_db_role_setting WHERE setdatabase = "
                                 "(SELECT oid FROM pg_database WHERE datname = current_database())"),
                  c.fusoDefinido ? "1" : "0");
        // The registry list and the repairs run in every case.
        EXPECT_EQ(estacao.Scalar("SELECT last_value || '/' || is_called FROM pedido_codi_seq"), "12/true");
        EXPECT_TRUE(StartingWith(log, "ERRO->").empty());
    }
}

TEST_F(AcertaBancoTest, WithoutThePointOfSaleCounterTheRunEndsAtItsUpdate) {
    t().Exec("ALTER TABLE empresa DROP COLUMN idscriptpdv");

    UtilsDB::AcertaBanco(*conn);

    const auto erros = LogStartingWith("ERRO->UtilsDB.AcertaBanco - ERRO - ");
    ASSERT_EQ(erros.size(), 1u);
    EXPECT_NE(erros[0].find("idscriptpdv"), std::string::npos) << erros[0];
    // The whole catalogue ran (its last entry included), but not the registry updater nor the repairs.
    const auto r = EntradasCatalogo(TBlocoCatalogo::Registro);
    EXPECT_EQ(LogStartingWith(r.back().Texto).size(), 1u);
    EXPECT_EQ(Scalar("SELECT count(*) FROM information_schema.tables WHERE table_name = 'sistema_script'"),
              "0");
    EXPECT_TRUE(LogStartingWith("--> AtualizaEstruturaBanco").empty());
    EXPECT_EQ(Scalar("SELECT is_called FROM pedido_codi_seq"), "f");
}

// ---- repairs ---------------------------------------------------------------------------------------------

struct AcertaDadosTest : AcertaBancoTest {
    std::string Preparo() const override {
        return "ALTER TABLE empresa ADD unn_cd_pre_venda_dias_aberta integer NOT NULL DEFAULT 0;"
               "INSERT INTO venda_motorista DEFAULT VALUES; INSERT INTO venda_motorista DEFAULT VALUES;"
               "INSERT INTO venda_motorista DEFAULT VALUES;"
               "SELECT setval('venda_motorista_vmo_cd_venda_motorista_seq', 10);"
               "DELETE FROM movimento.prevenda;"
               "INSERT INTO movimento.prevenda (pve_cd_venda, pve_dt_venda, pve_fl_situacao) VALUES "
               "(1, CURRENT_DATE - 4, 'A'), (2, CURRENT_DATE - 2, 'A'), (3, CURRENT_DATE - 10, 'C'), "
               "(4, CURRENT_DATE - 3, 'A');"
               "INSERT INTO movimento.prevenda_item (pvi_cd_venda, pvi_fl_situacao) VALUES "
               "(1, 'A'), (1, 'A'), (2, 'A'), (3, 'C'), (4, 'A')";
    }
    std::string Situacoes() const {
        return Scalar(
            "SELECT string_agg(pve_cd_venda || pve_fl_situacao || ':' || "
            "(SELECT string_agg(pvi_fl_situacao, '' ORDER BY pvi_cd_item) FROM movimento.prevenda_item "
            "WHERE pvi_cd_venda = pve_cd_venda), ',' ORDER BY pve_cd_venda) FROM movimento.prevenda");
    }
    std::string Sequencias() const {
        return Scalar(
            "SELECT string_agg(sequencename || '=' || COALESCE(last_value::text, 'novo'), ',' "
            "ORDER BY sequencename) FROM pg_sequences WHERE sequencename IN ('pedido_codi_seq', "
            "'venda_motorista_vmo_cd_venda_motorista_seq', 'sat_equipamento_sae_cd_sat_equipamento_seq')");
    }
};

TEST_F(AcertaDadosTest, SequencesFollowTheirTablesWithoutDrawingAndStalePreSalesAreCancelled) {
    AcertaDados(*conn);
    EXPECT_EQ(Sequencias(), "pedido_codi_seq=12,sat_equipamento_sae_cd_sat_equipamento_seq=novo,"
                            "venda_motorista_vmo_cd_venda_motorista_seq=3");
    EXPECT_EQ(Situacoes(), "1A:AA,2A:A,3C:C,4A:A"); // no limit set: nothing is cancelled

    t().Exec("UPDATE empresa SET unn_cd_pre_venda_dias_aberta = 3");
    AcertaDados(*conn);
    EXPECT_EQ(Situacoes(), "1C:CC,2A:A,3C:C,4C:C");
    EXPECT_EQ(LogStartingWith("UPDATE movimento.prevenda").size(), 2u);

    // Nothing is left to repair: a further call writes nothing, and a sequence ahead of its table stays.
    t().Exec("SELECT setval('pedido_codi_seq', 20)");
    const std::string antes =
        Sequencias() + Situacoes() + Scalar("SELECT string_agg(xmin::text, ',') FROM movimento.prevenda");
    AcertaDados(*conn);
    EXPECT_EQ(Sequencias() + Situacoes() +
                  Scalar("SELECT string_agg(xmin::text, ',') FROM movimento.prevenda"),
              antes);
    EXPECT_EQ(LogStartingWith("UPDATE movimento.prevenda").size(), 2u);
}

TEST(FusoHorarioGmt, WholeHoursWestOfGreenwichTowardZero) {
    struct Caso {
        const char* tz;
        const char* esperado;
    };
    // Zones in POSIX form, so no time zone database is needed.
    const Caso casos[] = {
        {"<-03>3", "GMT 3"}, {"<+0530>-5:30", "GMT -5"}, {"UTC0", "GMT 0"}, {"<-0930>9:30", "GMT 9"}};
    const char* antes = std::getenv("TZ");
    const std::string anterior = antes ? antes : "";
    for (const auto& c : casos) {
        setenv("TZ", c.tz, 1);
        tzset();
        EXPECT_EQ(FusoHorarioGmt(), c.esperado) << c.tz;
    }
    if (antes)
        setenv("TZ", anterior.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

} // namespace
