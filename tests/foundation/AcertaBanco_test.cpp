#include "foundation/ucCatalogoScripts.h"
#include "foundation/ucSistemaScriptBusiness.h"
#include "foundation/ucUtilsDB_AcertaBanco.h"
#include "platform/text.h"
#include "tests/foundation/updater_test_support.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <map>
#include <regex>
#include <set>

namespace {

// ---- the catalogues as data ---------------------------------------------------------------------------

TEST(CatalogoScripts, BlocksHoldTheirEntriesByKind) {
    struct Bloco {
        TBlocoCatalogo bloco;
        int primeiro;
    };
    // Block 2 of the point-of-sale catalogue numbers on from the end of block 1.
    const int fimBloco1 = static_cast<int>(EntradasCatalogo(TBlocoCatalogo::PdvBloco1).size());
    const Bloco blocos[] = {{TBlocoCatalogo::Servicos, 0},
                            {TBlocoCatalogo::PdvBloco1, 0},
                            {TBlocoCatalogo::PdvBloco2, fimBloco1},
                            {TBlocoCatalogo::Registro, 0}};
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
        ASSERT_FALSE(entradas.empty());
        EXPECT_EQ(entradas.front().Numero, blocos[b].primeiro);
        EXPECT_EQ(entradas.back().Numero, blocos[b].primeiro + static_cast<int>(entradas.size()) - 1);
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

// What in a statement's own text would drop, delete or overwrite what a station holds; empty when nothing.
// Comments are left out (a stand-in names its kind in one); function bodies and strings are not.
std::string Destrutivo(const std::string& texto) {
    std::string sql;
    for (size_t i = 0; i < texto.size(); ++i) {
        if (texto.compare(i, 2, "--") == 0) {
            i = texto.find('\n', i);
            if (i == std::string::npos) break;
        } else if (texto.compare(i, 2, "/*") == 0) {
            i = texto.find("*/", i);
            if (i == std::string::npos) break;
            ++i;
            sql += ' ';
        } else {
            sql += static_cast<char>(std::toupper(static_cast<unsigned char>(texto[i])));
        }
    }
    std::vector<std::string> p; // words, and ";" between statements
    std::regex palavra(R"([A-Z0-9_$."]+|;)");
    for (auto it = std::sregex_iterator(sql.begin(), sql.end(), palavra); it != std::sregex_iterator(); ++it)
        p.push_back(it->str());
    auto em = [&](size_t i) { return i < p.size() ? p[i] : std::string(); };
    for (size_t i = 0; i < p.size(); ++i) {
        if (p[i] == "DROP" && em(i + 1) != "NOT" && em(i + 1) != "DEFAULT") return "DROP " + em(i + 1);
        if (p[i] == "DELETE" && em(i + 1) == "FROM") return "DELETE";
        if (p[i] == "TRUNCATE") return "TRUNCATE";
        if (p[i] == "CREATE" && em(i + 1) == "OR" && em(i + 2) == "REPLACE") return "CREATE OR REPLACE";
        if (p[i] == "UPDATE") {
            // UPDATE [ONLY] table [[AS] alias] SET ...: a statement, which needs a WHERE before its end.
            size_t k = i + 1 + (em(i + 1) == "ONLY");
            size_t set = k + 1;
            if (em(set) == "AS")
                set += 2;
            else if (em(set) != "SET")
                ++set;
            if (em(set) != "SET") continue;
            bool chave = false;
            for (size_t m = set; m < p.size() && p[m] != ";"; ++m)
                chave = chave || p[m] == "WHERE";
            if (!chave) return "UPDATE without WHERE";
        }
    }
    return "";
}

TEST(CatalogoScripts, NoEntryDropsDeletesOrOverwritesWhatTheStationHas) {
    // The scan itself, on statements of each shape.
    const std::pair<const char*, const char*> amostras[] = {
        {"drop table pedido", "DROP TABLE"},
        {"ALTER TABLE caixa DROP COLUMN valor", "DROP COLUMN"},
        {"ALTER TABLE caixa ALTER COLUMN valor DROP NOT NULL", ""},
        {"ALTER TABLE caixa ALTER COLUMN valor DROP DEFAULT", ""},
        {"delete from atalhos_pdv where codigo = 'F5'", "DELETE"},
        {"TRUNCATE pedido", "TRUNCATE"},
        {"UPDATE funcionarios SET inativo = 'N'", "UPDATE without WHERE"},
        {"update funcionarios f set inativo = 'N' where inativo is null", ""},
        {"UPDATE a SET x = 1 WHERE y = 2; UPDATE b SET x = 1", "UPDATE without WHERE"},
        {"CREATE TRIGGER t BEFORE UPDATE ON abastecimentos FOR EACH ROW EXECUTE PROCEDURE f()", ""},
        {"create or replace view v as select 1", "CREATE OR REPLACE"},
        {"CREATE FUNCTION f() RETURNS trigger AS $$ BEGIN DELETE FROM t; RETURN NEW; END $$", "DELETE"},
        {"SELECT NULL /* drop-table */", ""},
        {"-- delete from t\nSELECT 1", ""},
    };
    for (const auto& [sql, esperado] : amostras)
        EXPECT_EQ(Destrutivo(sql), esperado) << sql;

    // The one body given in full, which may replace the station's.
    const std::set<std::pair<TBlocoCatalogo, int>> corposDados = {{TBlocoCatalogo::Registro, 5}};
    for (auto bloco : {TBlocoCatalogo::Servicos, TBlocoCatalogo::PdvBloco1, TBlocoCatalogo::PdvBloco2,
                       TBlocoCatalogo::Registro}) {
        for (const auto& e : EntradasCatalogo(bloco)) {
            SCOPED_TRACE(std::to_string(static_cast<int>(bloco)) + "/" + std::to_string(e.Numero));
            const std::string achado = Destrutivo(e.Texto);
            if (achado == "CREATE OR REPLACE" && corposDados.count({bloco, e.Numero})) continue;
            EXPECT_EQ(achado, "") << e.Texto;
            // A stand-in never counts as what the family's programs do at its number.
            if (e.Texto.rfind("SELECT NULL /*", 0) == 0) {
                EXPECT_FALSE(e.Conhecida);
            }
        }
    }
}

// ---- the catalogue updater on a station database ------------------------------------------------------

// A registry row written by the point-of-sale family, at the registry list's last number.
std::string RegistroPdv() {
    return RegistroNoFim("MoravenPDV", true);
}

// A registry that only an application outside the point-of-sale family wrote, up to the list's last number:
// the registry list has nothing left to run, and no row counts as of point-of-sale origin.
std::string RegistroOutraAplicacao() {
    return RegistroNoFim("BrisoltPay", false);
}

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
    static std::string Digest(const StationDb& estacao) {
        return estacao.Scalar(
            "SELECT md5(string_agg(x, '|')) FROM ("
            " SELECT 'r' || r::text || r.xmin::text AS x FROM sistema_script r"
            " UNION ALL SELECT 'h' || h::text || h.xmin::text FROM sistema_script_historico h"
            " UNION ALL SELECT 'e' || e::text || e.xmin::text FROM empresa e"
            " UNION ALL SELECT 'p' || p::text || p.xmin::text FROM pedido p"
            " UNION ALL SELECT 'v' || v::text || v.xmin::text FROM movimento.prevenda v"
            " UNION ALL SELECT 't' || t::text || t.xmin::text FROM tavernel_catalogo t"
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

    // The counters shared with the point-of-sale programs moved only over what they would have done: the
    // service counter over its entry 0, the point-of-sale one not at all (its entry 0 is held only by
    // number). This program's own progress is at the ends of both catalogues; the time zone of new
    // connections set.
    EXPECT_EQ(Scalar("SELECT idscriptservicos || '/' || idscriptpdv FROM empresa"), "1/0");
    EXPECT_EQ(Scalar("SELECT string_agg(tca_ds_catalogo || '=' || tca_cd_proximo, ',' "
                     "ORDER BY tca_ds_catalogo) "
                     "FROM tavernel_catalogo"),
              "PDV=" + std::to_string(TotalPdv()) + ",SERVICOS=" + std::to_string(TotalServicos()));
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
    const std::vector<TEntradaCatalogo> pdv = EntradasCatalogoPdv();
    // Repeats, among them the functions that the service catalogue has created just before.
    const std::set<int> repetidas = {657, 1153, 1200, 1210, 1240, 1241, 1646, InicioRegistroNoPdv() + 53};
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

    // Every point-of-sale entry was logged before it ran; the shared counter had nothing to move over.
    EXPECT_TRUE(LogStartingWith("UPDATE empresa SET IDSCRIPTPDV").empty());
    const auto log = Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), pdv[636].Texto), 1);

    // Then the registry ran its list once more: each number once, most failing since the catalogue has just
    // applied them; the re-creatable ones succeed.
    EXPECT_EQ(Int("SELECT count(DISTINCT scr_cd_id) FROM sistema_script"), TotalRegistro());
    EXPECT_EQ(Int("SELECT count(*) FROM sistema_script"), TotalRegistro());
    EXPECT_EQ(Int("SELECT count(*) FROM sistema_script_historico"), TotalRegistro());
    EXPECT_EQ(Scalar("SELECT string_agg(scr_cd_id::text, ',' ORDER BY scr_cd_id) FROM sistema_script "
                     "WHERE scr_ts_execucao IS NOT NULL"),
              "5,54,60,61");
    EXPECT_EQ(
        Int("SELECT count(*) FROM sistema_script WHERE scr_ds_falha <> '' AND scr_ts_falha IS NOT NULL"),
        TotalRegistro() - 4);

    // The sales sequence moved up to the largest sale.
    EXPECT_EQ(Scalar("SELECT last_value || '/' || is_called FROM pedido_codi_seq"), "12/true");
    EXPECT_TRUE(LogStartingWith("ERRO->").empty());
}

TEST_F(AcertaBancoTest, SecondRunExecutesNothingNewAndChangesNothing) {
    // After the first run the registry holds rows of point-of-sale origin, so the catalogues are passed by;
    // with a registry of another application only, they are looked at again and their progress decides.
    const std::string pdvUltima = EntradasCatalogo(TBlocoCatalogo::Registro).back().Texto;
    for (const std::string& preparo : {std::string(), RegistroOutraAplicacao()}) {
        SCOPED_TRACE(preparo.empty() ? "own registry" : "registry of another application");
        testsupport::TempStationRoot raiz;
        StationDb estacao(preparo);
        auto vezes = [&](const std::string& linha) {
            const auto log = LogMessages(raiz.Path());
            return std::count(log.begin(), log.end(), linha);
        };

        UtilsDB::AcertaBanco(*estacao.conn);
        ASSERT_EQ(vezes(pdvUltima), 1);
        const std::string antes = Digest(estacao);
        const size_t linhas = LogMessages(raiz.Path()).size();

        UtilsDB::AcertaBanco(*estacao.conn);

        EXPECT_EQ(Digest(estacao), antes);
        const auto depois = LogMessages(raiz.Path());
        EXPECT_EQ(std::vector<std::string>(depois.begin() + linhas, depois.end()),
                  std::vector<std::string>{"--> AtualizaEstruturaBanco"});
        EXPECT_EQ(estacao.Scalar("SELECT idscriptservicos || '/' || idscriptpdv FROM empresa"), "1/0");

        if (preparo.empty()) continue;
        // A build whose catalogue differs runs it again from the shared counters, and records the new form.
        estacao.t.Exec("UPDATE tavernel_catalogo SET tca_ds_assinatura = 'outra'");
        UtilsDB::AcertaBanco(*estacao.conn);
        EXPECT_EQ(vezes(pdvUltima), 2);
        EXPECT_EQ(estacao.Scalar("SELECT count(*) FROM tavernel_catalogo WHERE tca_ds_assinatura = 'outra'"),
                  "0");
    }
}

TEST_F(AcertaBancoTest, FunctionsTheStationHasSurviveARun) {
    // The station's own bodies of every function the catalogues create with a body of this program's.
    const std::string funcoes[] = {"set_abt_vl_preco_cadastro",
                                   "abastecimentos_fc_imprimiu",
                                   "abastecimentos_fc_string_full_duplicata",
                                   "abastecimentos_fc_alteracao",
                                   "valida_pedido_turno_aberto",
                                   "abastecimentos_fc_pago",
                                   "abastecimentos_valida"};
    for (const auto& f : funcoes)
        t().Exec("CREATE FUNCTION " + f +
                 "() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN NEW.imprimiu := 'E'; /* da estacao */ "
                 "RETURN NEW; END $$");
    for (const char* f : {"first_agg", "last_agg"})
        t().Exec(std::string("CREATE FUNCTION public.") + f +
                 "(anyelement, anyelement) RETURNS anyelement LANGUAGE sql IMMUTABLE STRICT AS "
                 "$$ SELECT COALESCE($2, $1) /* da estacao */ $$");

    UtilsDB::AcertaBanco(*conn);

    std::string nomes = "'first_agg', 'last_agg'";
    for (const auto& f : funcoes)
        nomes += ", '" + f + "'";
    EXPECT_EQ(Scalar("SELECT COALESCE(string_agg(proname, ','), '') FROM pg_proc WHERE proname IN (" + nomes +
                     ") AND prosrc NOT LIKE '%da estacao%'"),
              "");
    EXPECT_EQ(Int("SELECT count(*) FROM pg_proc WHERE prosrc LIKE '%da estacao%'"), 9);
    // A new fuelling still gets what the station's validation does.
    t().Exec("INSERT INTO abastecimentos (codprod, litros, preco, total, imprimiu) VALUES (1, 1, 1, 1, 'N')");
    EXPECT_EQ(Scalar("SELECT imprimiu FROM abastecimentos ORDER BY codigo DESC LIMIT 1"), "E");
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
    // The catalogues' ends, and counters a newer program left beyond them.
    const std::string fimServicos = std::to_string(TotalServicos()), fimPdv = std::to_string(TotalPdv());
    const std::string alemServicos = std::to_string(TotalServicos() + 33);
    const std::string alemPdv = std::to_string(TotalPdv() + 171);
    const std::string pdvNoFim = "UPDATE empresa SET IDSCRIPTPDV = " + fimPdv + ";";
    const std::string servicosNoFim =
        servicos + "UPDATE empresa SET IDSCRIPTSERVICOS = " + fimServicos + ", ";
    const Caso casos[] = {
        {"service counter beyond its catalogue (a newer program's): stays, nothing runs",
         servicos + pdvNoFim + "UPDATE empresa SET IDSCRIPTSERVICOS = " + alemServicos, false, false,
         alemServicos + "/" + fimPdv, true},
        {"service counter at its end",
         servicos + pdvNoFim + "UPDATE empresa SET IDSCRIPTSERVICOS = " + fimServicos, false, false,
         fimServicos + "/" + fimPdv, true},
        {"service counter at a known entry: moves over it and stops at the next stand-in",
         servicos + pdvNoFim + "UPDATE empresa SET IDSCRIPTSERVICOS = 149", false, false, "150/" + fimPdv,
         true},
        {"point-of-sale counter beyond its catalogue: stays", servicosNoFim + "IDSCRIPTPDV = " + alemPdv,
         false, false, fimServicos + "/" + alemPdv, true},
        {"point-of-sale counter negative, taken as its size", servicosNoFim + "IDSCRIPTPDV = -" + fimPdv,
         false, false, fimServicos + "/-" + fimPdv, true},
        {"point-of-sale counter at two known entries: moves over both", servicosNoFim + "IDSCRIPTPDV = 635",
         false, true, fimServicos + "/637", true},
        {"point-of-sale counter at the registry list, all of it known",
         servicosNoFim + "IDSCRIPTPDV = " + std::to_string(InicioRegistroNoPdv()), false, true,
         fimServicos + "/" + fimPdv, true},
        {"point-of-sale counter at a stand-in: stays", servicosNoFim + "IDSCRIPTPDV = 1700", false, true,
         fimServicos + "/1700", true},
        {"a registry row of point-of-sale origin: neither catalogue runs",
         servicos + "UPDATE empresa SET IDSCRIPTSERVICOS = 100, IDSCRIPTPDV = 5;" + RegistroPdv(), false,
         false, "100/5", false},
    };
    const std::string servico0 = LinhaFalha(EntradasCatalogo(TBlocoCatalogo::Servicos).at(0).Texto);
    const std::string pdvUltima = EntradasCatalogo(TBlocoCatalogo::Registro).back().Texto;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        testsupport::TempStationRoot raiz;
        StationDb estacao(c.preparo);

        UtilsDB::AcertaBanco(*estacao.conn);

        EXPECT_EQ(estacao.Scalar("SELECT idscriptservicos || '/' || idscriptpdv FROM empresa"), c.contadores);
        const auto log = LogMessages(raiz.Path());
        EXPECT_EQ(!StartingWith(log, servico0).empty(), c.servicosRodam);
        EXPECT_EQ(std::count(log.begin(), log.end(), pdvUltima) > 0, c.pdvRoda);
        EXPECT_EQ(estacao.Scalar("SELECT count(*) FROM pg_db_role_setting WHERE setdatabase = "
                                 "(SELECT oid FROM pg_database WHERE datname = current_database())"),
                  c.fusoDefinido ? "1" : "0");
        // The registry list and the repairs run in every case.
        EXPECT_EQ(estacao.Scalar("SELECT last_value || '/' || is_called FROM pedido_codi_seq"), "12/true");
        EXPECT_TRUE(StartingWith(log, "ERRO->").empty());
    }
}

TEST_F(AcertaBancoTest, WithoutThePointOfSaleCounterEverythingElseStillRuns) {
    t().Exec("ALTER TABLE empresa DROP COLUMN idscriptpdv");

    UtilsDB::AcertaBanco(*conn);

    // The counter reads 0, the whole catalogue runs (its last entry included), and there is nothing to
    // move the counter over; so the registry updater and the repairs follow.
    EXPECT_TRUE(LogStartingWith("ERRO->").empty());
    const auto r = EntradasCatalogo(TBlocoCatalogo::Registro);
    EXPECT_EQ(LogStartingWith(r.back().Texto).size(), 1u);
    EXPECT_EQ(LogStartingWith("--> AtualizaEstruturaBanco").size(), 1u);
    EXPECT_EQ(Scalar("SELECT last_value || '/' || is_called FROM pedido_codi_seq"), "12/true");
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
    // The two statements as logged carry the number of days.
    const auto cancelamentos = LogStartingWith("UPDATE movimento.prevenda");
    ASSERT_EQ(cancelamentos.size(), 2u);
    for (const auto& linha : cancelamentos) {
        EXPECT_NE(linha.find("<= CURRENT_DATE - 3 AND"), std::string::npos) << linha;
        EXPECT_EQ(linha.find('$'), std::string::npos) << linha;
    }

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

TEST_F(AcertaDadosTest, SaleCodesThatAreNotNumbersLeaveTheRepairsGoing) {
    // The point-of-sale programs write such codes; the sequence follows the largest numeric one.
    t().Exec("INSERT INTO pedido VALUES ('S4', CURRENT_DATE), ('A13B', CURRENT_DATE), ('', CURRENT_DATE), "
             "(' 7 ', CURRENT_DATE); UPDATE empresa SET unn_cd_pre_venda_dias_aberta = 3");

    UtilsDB::AcertaBanco(*conn);

    EXPECT_TRUE(LogStartingWith("ERRO->").empty()) << LogStartingWith("ERRO->").front();
    EXPECT_EQ(Sequencias(), "pedido_codi_seq=12,sat_equipamento_sae_cd_sat_equipamento_seq=novo,"
                            "venda_motorista_vmo_cd_venda_motorista_seq=3");
    EXPECT_EQ(Situacoes(), "1C:CC,2A:A,3C:C,4C:C");
}

// A safe's sequence that cannot be checked is a failure that a search for "ERRO->" finds; the next one is
// still checked.
TEST_F(AcertaBancoTest, ASafesSequenceThatCannotBeCheckedIsAnErrorLine) {
    t().Exec("DROP TABLE IF EXISTS saque_cofre CASCADE; CREATE TABLE saque_cofre (outra integer); "
             "CREATE SEQUENCE IF NOT EXISTS saque_cofre_saq_cd_saque_cofre_seq");
    AcertaSequenciasCofre(*conn);
    const auto erros = LogStartingWith("ERRO->");
    ASSERT_EQ(erros.size(), 1u) << testing::PrintToString(Log());
    EXPECT_TRUE(erros[0].starts_with("ERRO->Sequencia saque_cofre_saq_cd_saque_cofre_seq nao verificada: "))
        << erros[0];
    EXPECT_TRUE(LogStartingWith("Sequencia ").empty()) << testing::PrintToString(Log());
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
