/*
 * Runs the structure update against test databases and reads back what it left in the registry
 * table, in its history table and in the log. The usual path is to prepare the registry, call
 * AtualizaEstruturaBanco, then compare rows and log lines; a call with an empty list is used where
 * just the tables are wanted. An entry's number is its place in the list, and the highest number
 * recorded decides where the next run starts, so tests plant or delete rows to steer it. Later
 * tests use a second session to end the updater's or to block it, and show that a stopped update
 * returns false and the next call completes it. Application title, internal name and command line
 * are shared by the whole process, so the tests that change them set them back before checking
 * results.
 */
#include "foundation/ucCatalogoScripts.h"
#include "foundation/ucSistemaScriptBusiness.h"
#include "tests/foundation/updater_test_support.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The registry list extends the run registry table, which the point-of-sale catalogue creates.
std::string RunRegistryTable() {
    // The index works out to 56 within that block. The text is setup SQL: the fixture uses it
    // alone, and one test appends further statements to it after a semicolon.
    return EntradasCatalogo(TBlocoCatalogo::PdvBloco2).at(528 - 472).Texto;
}

// Gives each test a station whose database holds the setup SQL above. Tests that loop over cases
// open a StationDb of their own for each one, because rows left by one case would move the
// starting number of the next.
struct ScriptRegistry : UpdaterStation {
    std::string Preparo() const override { return RunRegistryTable(); }
    // The position in the returned list is the number recorded in scr_cd_id, so lista[53] is the
    // text of the row numbered 53.
    std::vector<std::string> Registro() const {
        std::vector<std::string> lista;
        ListaScriptsSistema(nullptr, lista);
        return lista;
    }
    // A digest of every registry row, to see that a run wrote nothing.
    std::string RegistryDigest() const {
        // xmin is the transaction that wrote the row version, so even an UPDATE that stores the
        // same values changes the digest. Ordering by the key keeps it independent of the physical
        // row order. With no rows string_agg gives null and so does the whole expression, so take
        // the digest only after a run has recorded something.
        return Scalar("SELECT count(*) || ':' || md5(string_agg(r::text || xmin::text, ',' ORDER BY "
                      "scr_cd_registro)) "
                      "FROM sistema_script r") +
               "/" +
               Scalar("SELECT count(*) || ':' || md5(string_agg(h::text || xmin::text, ',' ORDER BY "
                      "sch_cd_registro)) "
                      "FROM sistema_script_historico h");
    }
};

// Called without a list, the update takes the service's own, numbered from 0 to TotalRegistro() -
// 1. The checks go from the shape of the tables to the rows, then the single failure, the log, and
// last the effect on the station's data.
TEST_F(ScriptRegistry, FreshDatabaseGetsBothTablesAndEveryEntryOnceWithItsOutcome) {
    TSistemaScriptBusiness::AtualizaEstruturaBanco(*conn);

    // The tables as the registry creates them, the origin column added at once.
    EXPECT_EQ(Scalar("SELECT string_agg(column_name || ' ' || data_type, ', ' ORDER BY ordinal_position) "
                     "FROM information_schema.columns WHERE table_name = 'sistema_script'"),
              "scr_cd_registro integer, scr_cd_id integer, scr_ts_cadastro timestamp without time zone, "
              "scr_ts_execucao timestamp without time zone, scr_ts_falha timestamp without time zone, "
              "scr_ds_app character varying, scr_ds_versao character varying, scr_ds_script text, "
              "scr_ds_falha text, scr_ds_md5 character varying, scr_cd_execucoes integer, "
              "scr_ts_atualizacao timestamp without time zone, scr_bl_origem_pdv boolean");
    // The history has no execution or failure time of its own; the outcome of a run is read from
    // sch_ds_falha, which is empty after a success.
    EXPECT_EQ(Scalar("SELECT string_agg(column_name || ' ' || data_type, ', ' ORDER BY ordinal_position) "
                     "FROM information_schema.columns WHERE table_name = 'sistema_script_historico'"),
              "sch_cd_registro integer, sch_cd_id integer, sch_ts_cadastro timestamp without time zone, "
              "sch_ds_app character varying, sch_ds_versao character varying, sch_ds_script text, "
              "sch_ds_falha text");
    EXPECT_EQ(Scalar("SELECT string_agg(conname, ',' ORDER BY conname) FROM pg_constraint "
                     "WHERE conname LIKE 'sistema_script%pkey'"),
              "sistema_script_historico_pkey,sistema_script_pkey");

    const auto lista = Registro();
    const int total = TotalRegistro();
    ASSERT_EQ(static_cast<int>(lista.size()), total);
    // This count and the next work together: with a total of 3, three distinct numbers between 0
    // and 2 mean no gap, and three rows in all leave no room for a duplicate or a number outside
    // the range.
    EXPECT_EQ(Int("SELECT count(DISTINCT scr_cd_id) FROM sistema_script WHERE scr_cd_id BETWEEN 0 AND " +
                  std::to_string(total - 1)),
              total);
    EXPECT_EQ(Int("SELECT count(*) FROM sistema_script"), total);
    EXPECT_EQ(Int("SELECT count(*) FROM sistema_script_historico"), total);
    // The count must reach the full total, failed entry included: a run that fails also counts as
    // one execution and carries the program's name and version.
    EXPECT_EQ(
        Int("SELECT count(*) FROM sistema_script WHERE scr_bl_origem_pdv AND scr_cd_execucoes = 1 "
            "AND scr_ds_app = 'test_foundation' AND scr_ds_versao = '25.06.1.1' AND scr_ds_md5 IS NULL"),
        total);
    // The registry numbers were just shown to be unique and the history to have as many rows, so a
    // joined count equal to the total means each entry has one history row with the same text.
    EXPECT_EQ(Int("SELECT count(*) FROM sistema_script s JOIN sistema_script_historico h ON h.sch_cd_id = "
                  "s.scr_cd_id "
                  "WHERE h.sch_ds_script = s.scr_ds_script AND s.scr_ds_script IS NOT NULL"),
              total);

    // Entry 53 repeats entry 48: the one failure, with the database's message; the run went on past it.
    EXPECT_EQ(
        Scalar("SELECT string_agg(scr_cd_id::text, ',') FROM sistema_script WHERE scr_ts_falha IS NOT NULL"),
        "53");
    // Kept in a variable because the history row and the log line below must carry the very same
    // text as the registry row.
    const std::string falha = Scalar("SELECT scr_ds_falha FROM sistema_script WHERE scr_cd_id = 53");
    EXPECT_NE(falha.find("pra_ds_codigo_externo"), std::string::npos) << falha;
    EXPECT_EQ(Scalar("SELECT sch_ds_falha FROM sistema_script_historico WHERE sch_cd_id = 53"), falha);
    EXPECT_EQ(
        Int("SELECT count(*) FROM sistema_script WHERE scr_ts_execucao IS NOT NULL AND scr_ds_falha IS NULL"),
        total - 1);
    // A history row after a success carries an empty failure text, not a null.
    EXPECT_EQ(Int("SELECT count(*) FROM sistema_script_historico WHERE sch_ds_falha = ''"), total - 1);

    auto log = Log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[1], "--> AtualizaEstruturaBanco"); // after the connection's line
    EXPECT_EQ(static_cast<int>(LogStartingWith("Script executado: ").size()), total - 1);
    // The last number is looked up because no longer number can begin with it; a prefix such as 5
    // would also match 50 to 59.
    EXPECT_EQ(LogStartingWith("Script executado: " + std::to_string(total - 1)).size(), 1u);
    EXPECT_EQ(
        LogStartingWith("Script NÃO executado: "),
        std::vector<std::string>{"Script NÃO executado: 53 - " + lista[53] + " ### VALIDAÇÃO: " + falha});

    // What the entries did: the stored values converted, not cut; the fractional fuelling guard works.
    EXPECT_EQ(Scalar("SELECT pve_ds_inscricao_estadual FROM movimento.prevenda"), "12345678901234");
    EXPECT_EQ(Scalar("SELECT data_type FROM information_schema.columns WHERE column_name = "
                     "'pve_ds_inscricao_estadual'"),
              "character varying");
    // The guard refuses the change with a database error, which Exec passes on as an exception.
    // The value read next shows that the refused statement left the row at F.
    EXPECT_THROW(t().Exec("UPDATE abastecimentos SET imprimiu = 'N'"), std::runtime_error);
    EXPECT_EQ(Scalar("SELECT imprimiu FROM abastecimentos"), "F");
}

// The digest and the log are separate witnesses: the digest would show a row rewritten with equal
// values, and the log would show an entry that ran without being recorded. The one line allowed is
// the heading that each call writes.
TEST_F(ScriptRegistry, SecondRunRunsNothingAndWritesNothing) {
    TSistemaScriptBusiness::AtualizaEstruturaBanco(*conn);
    const std::string antes = RegistryDigest();
    const size_t linhas = Log().size();

    TSistemaScriptBusiness::AtualizaEstruturaBanco(*conn);

    EXPECT_EQ(RegistryDigest(), antes);
    auto log = Log();
    ASSERT_EQ(log.size(), linhas + 1);
    EXPECT_EQ(log.back(), "--> AtualizaEstruturaBanco");
}

// The start number comes from the highest scr_cd_id in the table, whichever application wrote it,
// so a row planted under another name moves this program's start as well.
TEST_F(ScriptRegistry, StartsAfterTheHighestNumberRecordedByAnyApplication) {
    struct Caso {
        int registrado; // the number another application recorded before the run
        std::vector<int> executados;
    };
    // If the list had 60 entries, ultimo would be 59: a recorded 56 leaves 57, 58 and 59 to run, a
    // recorded 59 leaves nothing, and a recorded 0 gives the whole range from 0 to 59.
    const int ultimo = TotalRegistro() - 1;
    const Caso casos[] = {
        {ultimo - 3, {ultimo - 2, ultimo - 1, ultimo}},
        {ultimo, {}},
        // a highest number of 0 starts again at 0
        {0,
         [ultimo] {
             std::vector<int> v;
             for (int i = 0; i <= ultimo; ++i)
                 v.push_back(i);
             return v;
         }()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.registrado);
        StationDb estacao(RunRegistryTable());
        const auto& db = estacao.t;
        auto& cx = estacao.conn;
        std::vector<std::string> vazia;
        TSistemaScriptBusiness::AtualizaEstruturaBanco(*cx, &vazia); // only creates the tables
        db.Exec("INSERT INTO sistema_script (scr_cd_id, scr_ds_app, scr_bl_origem_pdv) VALUES (" +
                std::to_string(c.registrado) + ", 'OutroApp', false)");

        TSistemaScriptBusiness::AtualizaEstruturaBanco(*cx);

        std::string esperado;
        for (int n : c.executados)
            esperado += (esperado.empty() ? "" : ",") + std::to_string(n);
        // The filter on the application leaves the planted row out. It matters most in the case of
        // 0, where the table ends up with two rows of that number, one from each application.
        EXPECT_EQ(db.Scalar("SELECT COALESCE(string_agg(scr_cd_id::text, ',' ORDER BY scr_cd_id), '') "
                            "FROM sistema_script WHERE scr_ds_app = 'test_foundation'"),
                  esperado);
        // The planted row went into the registry alone, so the history counts just what this run
        // executed.
        EXPECT_EQ(db.Scalar("SELECT count(*) FROM sistema_script_historico"),
                  std::to_string(c.executados.size()));
    }
}

TEST_F(ScriptRegistry, AFailedRegistryWriteIsLoggedAndTheRunGoesOn) {
    // Registry tables whose name columns a DBA made narrower than the program's 50: a name cut to 50 is still
    // refused there.
    station->t.Exec(
        "CREATE TABLE sistema_script (scr_cd_registro serial PRIMARY KEY, scr_cd_id integer NOT NULL, "
        "scr_ts_cadastro timestamp DEFAULT now(), scr_ts_execucao timestamp, scr_ts_falha timestamp, "
        "scr_ds_app varchar(5), scr_ds_versao varchar(50), scr_ds_script text, scr_ds_falha text, "
        "scr_ds_md5 varchar(50), scr_cd_execucoes integer, scr_ts_atualizacao timestamp); "
        "CREATE TABLE sistema_script_historico (sch_cd_registro serial PRIMARY KEY, sch_cd_id integer NOT NULL, "
        "sch_ts_cadastro timestamp DEFAULT now(), sch_ds_app varchar(5), sch_ds_versao varchar(50), "
        "sch_ds_script text, sch_ds_falha text)");
    // The name is 60 characters long so that it still exceeds the column's 5 after being cut to
    // 50. It is put back right after the call, ahead of the assertions, because a failing ASSERT
    // leaves the test at once and would pass the long name on to later tests.
    const std::string nome = Aplicacao->AppDef.InternalName;
    Aplicacao->AppDef.InternalName = std::string(60, 'x');
    std::vector<std::string> lista{"ALTER TABLE produtos ADD pro_ds_teste varchar(10)", "SELECT 1"};

    TSistemaScriptBusiness::AtualizaEstruturaBanco(*conn, &lista);
    Aplicacao->AppDef.InternalName = nome;

    EXPECT_EQ(Scalar("SELECT count(*) FROM information_schema.columns WHERE column_name = 'pro_ds_teste'"),
              "1");
    EXPECT_EQ(Scalar("SELECT count(*) FROM sistema_script"), "0");
    EXPECT_EQ(Scalar("SELECT count(*) FROM sistema_script_historico"), "0");
    auto falhas = LogStartingWith("Script falha ao registra sistema_script: ");
    // Neither table took a row for either script, yet there is one such line per script, not one
    // per table.
    ASSERT_EQ(falhas.size(), 2u);
    EXPECT_EQ(
        falhas[0].rfind("Script falha ao registra sistema_script: 0 - " + lista[0] + " ### VALIDAÇÃO: ", 0),
        0u);
    // A refused registry write does not change a script's outcome: both still count as executed,
    // and the column added by the first one is there.
    EXPECT_EQ(LogStartingWith("Script executado: ").size(), 2u);
}

// Covers a list with invalid SQL in the middle: number 1 is recorded with the server's syntax
// error, and number 2 still runs and gets its execution time.
TEST_F(ScriptRegistry, AScriptThatCannotBeRecordedAtAllStillRunsTheRest) {
    // The values go to the registry bound, so quotes and semicolons in a script are stored as they are.
    std::vector<std::string> lista{"SELECT 'a;b''c' AS x", "THIS IS NOT SQL", "SELECT 2"};
    TSistemaScriptBusiness::AtualizaEstruturaBanco(*conn, &lista);
    EXPECT_EQ(Scalar("SELECT scr_ds_script FROM sistema_script WHERE scr_cd_id = 0"), lista[0]);
    EXPECT_EQ(
        Scalar(
            "SELECT count(*) FROM sistema_script WHERE scr_cd_id = 1 AND scr_ds_falha LIKE '%syntax error%'"),
        "1");
    EXPECT_EQ(
        Scalar("SELECT count(*) FROM sistema_script WHERE scr_cd_id = 2 AND scr_ts_execucao IS NOT NULL"),
        "1");
}

TEST_F(ScriptRegistry, OriginColumnMarksTheRowsOfEveryApplicationButThePaymentOne) {
    std::vector<std::string> vazia;
    TSistemaScriptBusiness::AtualizaEstruturaBanco(*conn, &vazia);
    // Dropping the column brings back a table without the origin, so the call below has to add it
    // and fill it for rows that already exist. A row without an application counts as not being
    // the payment one and becomes true; the payment row stays null, not false.
    t().Exec("ALTER TABLE sistema_script DROP COLUMN scr_bl_origem_pdv;"
             "INSERT INTO sistema_script (scr_cd_id, scr_ds_app) VALUES "
             "(1, 'MoravenPDV'), (2, 'brisoltpay servidor'), (3, NULL), (4, 'Tavernel')");

    VerificaColunaOrigemPdv(*conn);
    VerificaColunaOrigemPdv(*conn); // the column is there now: nothing more happens

    EXPECT_EQ(Scalar("SELECT string_agg(scr_cd_id || '=' || COALESCE(scr_bl_origem_pdv::text, 'null'), ',' "
                     "ORDER BY scr_cd_id) FROM sistema_script"),
              "1=true,2=null,3=true,4=true");
}

TEST_F(ScriptRegistry, ColumnLookupIgnoresCaseAndAnswersFalseOnErrors) {
    EXPECT_TRUE(ColunaExiste(*conn, "EMPRESA", "IdScriptPdv"));
    EXPECT_TRUE(ColunaExiste(*conn, "prevenda", "pve_fl_situacao")); // any schema
    EXPECT_FALSE(ColunaExiste(*conn, "empresa", "idscriptservicos"));
    EXPECT_FALSE(ColunaExiste(*conn, "nao_existe", "idq"));
    // With the connection closed and its port changed, the next lookup has to connect again and
    // fails. The answer must then be false and not an exception. This comes last because the
    // fixture's connection is of no further use to the test.
    conn->Close();
    db::ConnectionSettings s = conn->Settings();
    s.Port = "1";
    conn->SetSettings(s);
    EXPECT_FALSE(ColunaExiste(*conn, "empresa", "idq"));
}

TEST_F(ScriptRegistry, ConsistencyRerunOnlyForTheSiblingProgramBeforeItsFixedVersion) {
    struct Caso {
        std::string titulo, versao;
        bool reexecuta;
    };
    const Caso casos[] = {
        {"MoravenPDV", "25.05.9.9", true},  {"MoravenPDV", "25.06.1.1", false},
        {"MoravenPDV", "25.10.0.0", false}, {"MoravenPDV", "", false},
        {"Tavernel", "25.05.9.9", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.titulo + " " + c.versao);
        StationDb estacao(RunRegistryTable() +
                          ";ALTER TABLE empresa ADD VERSAO_MORAVENPDV varchar(10);"
                          "UPDATE empresa SET VERSAO_MORAVENPDV = '" +
                          c.versao + "'");
        const auto& db = estacao.t;
        auto& cx = estacao.conn;
        TSistemaScriptBusiness::AtualizaEstruturaBanco(*cx);
        // Entry 2 recorded with another text, entry 4 not at all.
        db.Exec("UPDATE sistema_script SET scr_ds_script = 'outro texto' WHERE scr_cd_id = 2;"
                "DELETE FROM sistema_script WHERE scr_cd_id = 4");
        // The title is set only now, so the run that filled the registry made no consistency
        // check. Deleting entry 4 leaves the highest number as it was, so the normal run finds
        // nothing to do and only the check can notice the two damaged entries.
        DefinirTituloAplicacao(c.titulo);
        const size_t antes = Log().size();

        TSistemaScriptBusiness::AtualizaEstruturaBanco(*cx);
        DefinirTituloAplicacao("");

        auto log = Log();
        std::vector<std::string> novas(log.begin() + antes, log.end());
        const auto lista = Registro();
        if (c.reexecuta) {
            // One heading, the start and end of the check, and two lines for each damaged entry,
            // the finding and the outcome of its rerun: 1 + 2 + 2 * 2 = 7.
            ASSERT_EQ(novas.size(), 7u);
            EXPECT_EQ(novas[1], "Script - VerificaInconsistencias - INICIO");
            EXPECT_EQ(novas[2], "Script inconsistente: 2 - " + lista[2]);
            EXPECT_EQ(novas[3].rfind("Script NÃO executado: 2 - ", 0), 0u); // the column is there already
            EXPECT_EQ(novas[4], "Script inconsistente (não encontrado): 4 - " + lista[4]);
            EXPECT_EQ(novas[5].rfind("Script NÃO executado: 4 - ", 0), 0u);
            EXPECT_EQ(novas[6], "Script - VerificaInconsistencias - FIM");
            // The rerun updates the existing row: the right text is back and the count goes from 1
            // to 2. The failure time is set because the entry's change was already in the database
            // from the first run.
            EXPECT_EQ(db.Scalar("SELECT scr_ds_script = '" + lista[2] +
                                "' AND scr_cd_execucoes = 2 AND "
                                "scr_ts_atualizacao IS NOT NULL AND scr_ts_falha IS NOT NULL "
                                "FROM sistema_script WHERE scr_cd_id = 2"),
                      "t");
            // The missing entry gets a new row, so its count starts at 1 again, although its
            // script had run before.
            EXPECT_EQ(
                db.Scalar("SELECT count(*) FROM sistema_script WHERE scr_cd_id = 4 AND scr_cd_execucoes = 1"),
                "1");
            // The history only grows: the rows of the first run stay, even that of the deleted
            // entry, and the two reruns add one each.
            EXPECT_EQ(db.Scalar("SELECT count(*) FROM sistema_script_historico"),
                      std::to_string(TotalRegistro() + 2));
        } else {
            EXPECT_EQ(novas, std::vector<std::string>{"--> AtualizaEstruturaBanco"});
            EXPECT_EQ(db.Scalar("SELECT count(*) FROM sistema_script_historico"),
                      std::to_string(TotalRegistro()));
        }
    }
}

// The file beside the executable replaces the list only in debug mode.
TEST_F(ScriptRegistry, TestFileBesideTheExecutableReplacesTheListOnlyInDebugMode) {
    testsupport::TempStationRoot raiz;
    testsupport::ExeIn exe(raiz.Path() / "bin");
    fs::create_directories(raiz.Path() / "bin");
    const fs::path arquivo = paths::ExeDir() / "TESTE_SCRIPT.txt";
    ASSERT_EQ(arquivo, raiz.Path() / "bin" / "TESTE_SCRIPT.txt");
    {
        // Binary mode keeps the Windows line ends as written. Of the four lines only the ALTER is
        // expected as entry 0, without its line end: the comment line is no entry, and what
        // follows FIM is not run, which the check that produtos still exists confirms for each
        // case.
        std::ofstream out(arquivo, std::ios::binary);
        out << "-- preparo\r\nALTER TABLE produtos ADD pro_ds_teste varchar(10)\r\nFIM\r\nDROP TABLE "
               "produtos\r\n";
    }
    struct Caso {
        std::vector<std::string> parametros;
        std::string registradoAntes; // "" for none
        std::string esperado;        // numbers and scripts recorded by this run
    };
    const std::string teste = "ALTER TABLE produtos ADD pro_ds_teste varchar(10)";
    // The switch counts at any place among the parameters but only in capitals. The file's entries
    // are numbered from 0 like the service's own, so a recorded 5 leaves its single entry behind
    // the start and nothing runs, while a recorded 0 starts again at 0.
    const Caso casos[] = {
        // without the switch the service's list runs, whatever the file says
        {{}, "", "the list"}, {{"DEBUG"}, "", "0:" + teste}, {{"CONFIG", "DEBUG"}, "0", "0:" + teste},
        {{"DEBUG"}, "5", ""}, {{"debug"}, "", "the list"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::PrintToString(c.parametros) + " after " + c.registradoAntes);
        StationDb estacao(RunRegistryTable());
        const auto& db = estacao.t;
        auto& cx = estacao.conn;
        if (!c.registradoAntes.empty()) {
            std::vector<std::string> vazia;
            TSistemaScriptBusiness::AtualizaEstruturaBanco(*cx, &vazia);
            db.Exec("INSERT INTO sistema_script (scr_cd_id, scr_ds_app) VALUES (" + c.registradoAntes +
                    ", 'OutroApp')");
        }
        // The first element is the program's own path, as in argv, so the switches begin at the
        // second.
        std::vector<std::string> args{paths::ExePath().string()};
        args.insert(args.end(), c.parametros.begin(), c.parametros.end());
        paths::SetCommandLine(args);

        TSistemaScriptBusiness::AtualizaEstruturaBanco(*cx);
        paths::SetCommandLine(std::vector<std::string>{});

        // A full set of rows is shortened to "the list", judged by the count alone. Otherwise the
        // rows are written as number and script, such as "0:ALTER TABLE ...", or as an empty text
        // when this run recorded none.
        const std::string gravado =
            db.Scalar("SELECT count(*) FROM sistema_script WHERE scr_ds_app = 'test_foundation'") ==
                    std::to_string(TotalRegistro())
                ? "the list"
                : db.Scalar("SELECT COALESCE(string_agg(scr_cd_id || ':' || scr_ds_script, ','), '') "
                            "FROM sistema_script WHERE scr_ds_app = 'test_foundation'");
        EXPECT_EQ(gravado, c.esperado);
        EXPECT_EQ(db.Scalar("SELECT count(*) FROM information_schema.tables WHERE table_name = 'produtos'"),
                  "1");
    }
}

TEST(LerArquivoTexto, ReadsBesideTheExecutableOrAtAPathAndDecodesWindowsText) {
    // The process number in the name keeps a file that happens to lie beside the executable from
    // matching. A file that cannot be found gives an empty text, not an exception.
    EXPECT_EQ(LerArquivoTexto("nao_existe_" + std::to_string(::getpid()) + ".txt"), "");
    const fs::path dir = testsupport::MakeTempDir("lertexto_");
    {
        // Each stream is a temporary that closes at the end of its statement, so the contents are
        // on disk before they are read. The three leading bytes are the UTF-8 byte order mark,
        // which must not appear in the result.
        std::ofstream(dir / "utf8.txt", std::ios::binary) << "\xEF\xBB\xBFlinha ação\n";
        // The bytes E7 and E3 followed by a plain letter are not valid UTF-8, so the text has to
        // be taken as Windows text, where they are ç and ã.
        std::ofstream(dir / "ansi.txt", std::ios::binary) << "a\xE7\xE3o";
    }
    EXPECT_EQ(LerArquivoTexto((dir / "utf8.txt").string()), "linha ação\n");
    EXPECT_EQ(LerArquivoTexto((dir / "ansi.txt").string()), "ação");
    EXPECT_EQ(LerArquivoTexto((dir / "nenhum.txt").string()), "");
    fs::remove_all(dir);
}

} // namespace

// ---- a session that ends, an index that waits --------------------------------------------------------------

// The server ends the updater's session in the middle of a run (an administrator's terminate): nothing more
// of the run goes on without its lock, the entry it was in is not recorded, and the next start runs it and
// the rest.
TEST_F(ScriptRegistry, ASessionEndedInTheMiddleStopsTheUpdateAndTheNextStartFinishesIt) {
    // The third entry sleeps only while the table segundo_inicio is missing, so one list serves
    // both starts: the first hangs there long enough to be ended, the second passes through at
    // once. The comment inside the SQL is the mark by which the other session finds the running
    // statement.
    std::vector<std::string> lista = {
        "CREATE TABLE antes_a (x int)", "CREATE TABLE antes_b (x int)",
        "SELECT pg_sleep(20) /* durante */ WHERE to_regclass('public.segundo_inicio') IS NULL",
        "CREATE TABLE depois_c (x int)", "CREATE TABLE depois_d (x int)"};
    // The update blocks this thread, so the session has to be ended from another one. The admin
    // connection is used here again only after join, so two threads never share it at the same
    // time.
    OutraSessao admin(t());
    std::thread encerra([&] {
        if (int pid = admin.Rodando("durante */")) admin.c.Query("SELECT pg_terminate_backend($1)", {pid});
    });
    const bool completo = TSistemaScriptBusiness::AtualizaEstruturaBanco(*conn, &lista);
    encerra.join();

    EXPECT_FALSE(completo);
    // The interrupted entry has no row at all, not even a failed one. That keeps the highest
    // number at 1 and makes the next start begin with entry 2.
    EXPECT_EQ(Scalar("SELECT string_agg(scr_cd_id::text || ':' || (scr_ts_execucao IS NOT NULL)::text, ',' "
                     "ORDER BY scr_cd_id) FROM sistema_script"),
              "0:true,1:true");
    EXPECT_EQ(Scalar("SELECT count(*) FROM pg_class WHERE relname IN ('depois_c', 'depois_d')"), "0");
    // The lock went with the session: the next start takes it at once.
    EXPECT_EQ(admin.c.Query("SELECT pg_try_advisory_lock(1413568083, 0)").Fields(0).AsString(), "True");
    // The lock belongs to the admin session, which stays open until the test ends. Without this
    // release the second update would find it taken.
    admin.c.Query("SELECT pg_advisory_unlock(1413568083, 0)");
    const auto interrompido = LogStartingWith("Script NÃO executado, sessão do banco de dados encerrada");
    ASSERT_EQ(interrompido.size(), 1u) << testing::PrintToString(Log());
    EXPECT_NE(interrompido[0].find("(fica para o próximo início): 2 - "), std::string::npos)
        << interrompido[0];
    EXPECT_TRUE(LogStartingWith("Script falha ao registra").empty());
    // What runs after the update (the key sequences' repair) goes on on a new session, and says so.
    const auto substituida = LogStartingWith("Conexao com o banco de dados encerrada pelo servidor");
    ASSERT_EQ(substituida.size(), 1u) << testing::PrintToString(Log());
    EXPECT_NE(substituida[0].find("terminating connection due to administrator command - o comando segue em "
                                  "uma nova conexao"),
              std::string::npos)
        << substituida[0];

    t().Exec("CREATE TABLE segundo_inicio (x int)");
    EXPECT_TRUE(TSistemaScriptBusiness::AtualizaEstruturaBanco(*conn, &lista));
    EXPECT_EQ(Scalar("SELECT string_agg(scr_cd_id::text || ':' || (scr_ts_execucao IS NOT NULL)::text, ',' "
                     "ORDER BY scr_cd_id) FROM sistema_script"),
              "0:true,1:true,2:true,3:true,4:true");
    // Had the second start run entry 0 or 1 again, its CREATE TABLE would have failed on the
    // existing table, so the absence of failures also shows that it resumed at entry 2.
    EXPECT_TRUE(LogStartingWith("Script NÃO executado: ").empty()) << testing::PrintToString(Log());
}

// A report under REPEATABLE READ is open on the point of sale at the first start of an old station: the
// registry's concurrent index build waits for it only so long, the start goes on, and a later start drops
// the invalid index the cancel left and builds it.
TEST_F(ScriptRegistry, AConcurrentIndexBehindAnOpenTransactionIsLeftForALaterStart) {
    OutraSessao relatorio(t());
    // Long enough to stop a start that waits for it without a limit; never longer.
    relatorio.c.Execute("SET idle_in_transaction_session_timeout = '40s'");
    relatorio.c.Execute("BEGIN ISOLATION LEVEL REPEATABLE READ");
    // BEGIN alone takes no snapshot; this first query does, and under REPEATABLE READ it is held
    // until the transaction ends. A concurrent index build has to wait for such older snapshots
    // before it can finish.
    relatorio.c.Query("SELECT count(*) FROM itemped");
    const std::string pid = relatorio.c.Query("SELECT pg_backend_pid()").Fields(0).AsString();

    const auto inicio = std::chrono::steady_clock::now();
    const bool completo = TSistemaScriptBusiness::AtualizaEstruturaBanco(*conn);
    const auto segundos =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - inicio).count();

    EXPECT_FALSE(completo);
    // The elapsed time is cut to whole seconds, hence the margin of one below the bound. With the
    // 15 s named in the log, 14 to 24 are accepted: the start did wait, but not for the whole 40 s
    // the other session may idle.
    EXPECT_LT(segundos, kEsperaIndiceConcorrenteSegundos + 10);
    EXPECT_GE(segundos, kEsperaIndiceConcorrenteSegundos - 1);
    EXPECT_EQ(Scalar("SELECT count(*) FROM sistema_script"), "0");
    // A cancelled concurrent build leaves its index in the catalogue marked invalid. The value
    // "false" therefore says more than that no valid index exists: the name is taken, and a plain
    // retry would fail on it.
    EXPECT_EQ(Scalar("SELECT string_agg(i.indisvalid::text, ',') FROM pg_index i JOIN pg_class c ON c.oid = "
                     "i.indexrelid WHERE c.relname = 'itemped_vei_cd_mesa_idx'"),
              "false");
    // Said when the wait begins, and when it ran out, with what it waited for.
    EXPECT_EQ(
        LogStartingWith("Indice itemped_vei_cd_mesa_idx criado concorrentemente: aguarda ate 15 s").size(),
        1u);
    const auto linha =
        LogStartingWith("Script NÃO executado, tabela em uso (fica para o próximo início): 0 - ");
    ASSERT_EQ(linha.size(), 1u) << testing::PrintToString(Log());
    EXPECT_NE(linha[0].find("o indice itemped_vei_cd_mesa_idx aguardou 15 s por transacoes abertas de outras "
                            "sessoes: pid " +
                            pid + " ("),
              std::string::npos)
        << linha[0];

    relatorio.c.Execute("COMMIT");
    // With the snapshot gone the build can finish. Entry 0 was not recorded as failed, so this
    // start begins with it again, after removing the invalid index.
    EXPECT_TRUE(TSistemaScriptBusiness::AtualizaEstruturaBanco(*conn));
    EXPECT_EQ(Scalar("SELECT string_agg(i.indisvalid::text, ',') FROM pg_index i JOIN pg_class c ON c.oid = "
                     "i.indexrelid WHERE c.relname = 'itemped_vei_cd_mesa_idx'"),
              "true");
    EXPECT_EQ(
        Scalar("SELECT count(*) FROM sistema_script WHERE scr_cd_id = 0 AND scr_ts_execucao IS NOT NULL"),
        "1");
    EXPECT_EQ(LogStartingWith("Indice itemped_vei_cd_mesa_idx invalido (criacao interrompida num inicio "
                              "anterior) removido")
                  .size(),
              1u);
}

// An unquoted name is folded to lower case, as PostgreSQL stores it, and a quoted one keeps its
// capitals and spaces. An ordinary build gives an empty name, and so does a statement that has the
// word only in a comment.
TEST(IndiceConcorrente, NamesTheIndexOfAConcurrentBuildOnly) {
    const std::pair<const char*, const char*> casos[] = {
        {"CREATE INDEX CONCURRENTLY itemped_vei_cd_mesa_idx ON itemped (vei_cd_mesa)",
         "itemped_vei_cd_mesa_idx"},
        {"  create unique index concurrently if not exists Idx_A on t (a)", "idx_a"},
        {"CREATE INDEX CONCURRENTLY \"Idx B\" ON t (b)", "Idx B"},
        {"CREATE INDEX idx_c ON t (c)", ""},
        {"ALTER TABLE t ADD c int -- CONCURRENTLY", ""},
    };
    for (const auto& [texto, indice] : casos)
        EXPECT_EQ(IndiceConcorrente(texto), indice) << texto;
}

// The registry table of an older program of the family lacks the origin column, and a point-of-sale program
// has it open in a transaction: the column cannot be added within the lock bound. The update stops there, as
// at any entry behind a table in use, rather than running every entry with no record of it (whose next start
// would record each as failed with "already exists").
TEST_F(ScriptRegistry, ARegistryTableInUseStopsTheUpdateBeforeAnyEntryRuns) {
    std::vector<std::string> vazia;
    TSistemaScriptBusiness::AtualizaEstruturaBanco(*conn, &vazia);
    t().Exec("ALTER TABLE sistema_script DROP COLUMN scr_bl_origem_pdv");
    std::vector<std::string> lista = {"CREATE TABLE reg_a (x int)", "CREATE TABLE reg_b (x int)"};
    OutraSessao pdv(t());
    // If the test stops early or the update waits without a limit, the server ends this idle
    // transaction after 40 s and so frees the table.
    pdv.c.Execute("SET idle_in_transaction_session_timeout = '40s'");
    pdv.c.Execute("BEGIN");
    // Even a plain read holds its shared lock on the table until the transaction ends, and adding
    // a column needs an exclusive one.
    pdv.c.Query("SELECT count(*) FROM sistema_script");

    EXPECT_FALSE(TSistemaScriptBusiness::AtualizaEstruturaBanco(*conn, &lista));
    EXPECT_EQ(Scalar("SELECT count(*) FROM pg_class WHERE relname IN ('reg_a', 'reg_b')"), "0");
    EXPECT_TRUE(LogStartingWith("Script falha ao registra").empty()) << testing::PrintToString(Log());
    const auto linha = LogStartingWith("Script NÃO executado, tabela em uso (fica para o próximo início): ");
    ASSERT_EQ(linha.size(), 1u) << testing::PrintToString(Log());
    // The message names the origin column, which shows that the wait was for the registry table
    // and not for either entry's own table.
    EXPECT_NE(linha[0].find("scr_bl_origem_pdv"), std::string::npos) << linha[0];

    pdv.c.Execute("COMMIT");
    EXPECT_TRUE(TSistemaScriptBusiness::AtualizaEstruturaBanco(*conn, &lista));
    // The third field is true where no failure was recorded. Both entries succeed on this start
    // because the stopped one had created neither table.
    EXPECT_EQ(
        Scalar("SELECT string_agg(scr_cd_id::text || ':' || (scr_ts_execucao IS NOT NULL)::text || ':' || "
               "(scr_ts_falha IS NULL)::text, ',' ORDER BY scr_cd_id) FROM sistema_script"),
        "0:true:true,1:true:true");
}
