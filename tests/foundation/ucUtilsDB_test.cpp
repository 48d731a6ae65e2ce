#include "foundation/ucGlobalDb.h"
#include "foundation/ucUtilsDB.h"
#include "platform/exceptions.h"
#include "platform/paths.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/wait.h>

namespace fs = std::filesystem;
using testsupport::PgTestDb;
using testsupport::TempStationRoot;

namespace {

std::vector<std::string> LogMessages(const TempStationRoot& root) {
    return testsupport::LogMessages(root.Path());
}

bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.rfind(prefix, 0) == 0;
}

struct UtilsDBTest : ::testing::Test {
    TempStationRoot root;
    PgTestDb t;

    void SetUp() override {
        // The rule that picks the connection file looks beside the executable first.
        ASSERT_FALSE(fs::exists(paths::BesideExe("Conf/" + std::string("test_foundation") + ".ini")));
    }
    void TearDown() override {
        DefinirTituloAplicacao("");
        RegistrarFormularioConexao(nullptr);
    }
    void WriteIni(const std::string& file, const std::string& port, const std::string& base,
                  const std::string& senha = "s3gredo") const {
        root.WriteFile("Conf/" + file, "[BANCO DE DADOS]\nIP=" + testsupport::PgHost() + "\nPORTA=" + port +
                                           "\nNOME_BASE=" + base + "\nUSUARIO=" + testsupport::PgUser() +
                                           "\nSENHA=" + senha + "\n");
        // As the installation writes it: its owner's alone.
        fs::permissions(root.Path() / "Conf" / file, fs::perms::owner_read | fs::perms::owner_write);
    }
    std::string Scalar(db::Connection& c, const std::string& sql) {
        return c.Query(sql).Fields(0).AsString();
    }
};

TEST_F(UtilsDBTest, ConnectsFromTheStationConnectionFile) {
    WriteIni("PDVService.ini", testsupport::PgPort(), t.Name());
    auto c = UtilsDB::getConexao("getConexao1");
    ASSERT_TRUE(c->Connected());
    EXPECT_EQ(Scalar(*c, "SELECT current_database()"), t.Name());
    EXPECT_EQ(Scalar(*c, "SHOW DateStyle"), "ISO, DMY");
    EXPECT_EQ(Scalar(*c, "SELECT current_setting('application_name')"), paths::ExeFileName());
    EXPECT_GE(c->Tag(), 0);
    EXPECT_LE(c->Tag(), 999998);
    EXPECT_EQ(ParametroConexao(*c, "DataBase"), t.Name());
    // The password is in the parameter list, but this helper never hands it out.
    EXPECT_EQ(ParametroConexao(*c, "password"), "");
    EXPECT_EQ(ParametroConexao(*c, "PASS"), "");

    auto log = LogMessages(root);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "conexao_banco - Criando nova conexao - getConexao - (id_conexao: " +
                          std::to_string(c->Tag()) + ") getConexao1");

    UtilsDB::RemoveConexao(*c);
    EXPECT_TRUE(c->Connected()) << "removal only logs";
    EXPECT_EQ(LogMessages(root).back(),
              "conexao_banco - Remove conexao - (id_conexao: " + std::to_string(c->Tag()) + ") ");
}

// The connection file holds the database's password: written by hand under umask 022 (or copied), every
// local user could read it. The program makes it its owner's alone, says so once, and connects.
TEST_F(UtilsDBTest, AConnectionFileReadableByOthersIsMadeTheOwnersAloneWithALine) {
    for (unsigned modo : {0644u, 0640u, 0666u}) {
        SCOPED_TRACE(modo);
        WriteIni("PDVService.ini", testsupport::PgPort(), t.Name());
        const fs::path ini = root.Path() / "Conf" / "PDVService.ini";
        fs::permissions(ini, fs::perms(modo));
        const size_t antes = LogMessages(root).size();
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(UtilsDB::getConexao("getConexao1")->Connected());
        EXPECT_EQ(testsupport::ModeOf(ini), 0600);
        char texto[8];
        std::snprintf(texto, sizeof texto, "%04o", modo);
        const auto log = LogMessages(root);
        EXPECT_EQ(std::count(log.begin() + static_cast<long>(antes), log.end(),
                             "Arquivo de conexao " + ini.string() +
                                 " podia ser lido por outros usuarios (modo " + texto +
                                 "): agora 0600, so o dono o le"),
                  1);
    }
}

// A network that drops without a word, or a peer that vanishes, holds nothing for long: both ends of the
// program's sessions probe them, and the server ends one that sits inside a transaction.
TEST_F(UtilsDBTest, ProgramSessionsCarryKeepalivesAndAnIdleInTransactionLimit) {
    WriteIni("PDVService.ini", testsupport::PgPort(), t.Name());
    auto c = UtilsDB::getConexao("getConexao1");
    ASSERT_TRUE(c->Connected());
    // The server's side, as the session itself shows it.
    EXPECT_EQ(Scalar(*c,
                     "SELECT string_agg(name || '=' || setting, ',' ORDER BY name) FROM pg_settings WHERE "
                     "name IN ('idle_in_transaction_session_timeout', 'tcp_keepalives_idle', "
                     "'tcp_keepalives_interval', 'tcp_keepalives_count', 'tcp_user_timeout')"),
              "idle_in_transaction_session_timeout=60000,tcp_keepalives_count=4,tcp_keepalives_idle=20,"
              "tcp_keepalives_interval=10,tcp_user_timeout=60000");
    // The program's side, as the system shows its socket.
    auto opcao = [&](int nivel, int nome) {
        int v = -1;
        socklen_t n = sizeof v;
        EXPECT_EQ(getsockopt(c->Socket(), nivel, nome, &v, &n), 0);
        return v;
    };
    EXPECT_EQ(opcao(SOL_SOCKET, SO_KEEPALIVE), 1);
    EXPECT_EQ(opcao(IPPROTO_TCP, TCP_KEEPIDLE), 20);
    EXPECT_EQ(opcao(IPPROTO_TCP, TCP_KEEPINTVL), 10);
    EXPECT_EQ(opcao(IPPROTO_TCP, TCP_KEEPCNT), 4);
    EXPECT_EQ(opcao(IPPROTO_TCP, TCP_USER_TIMEOUT), 60000);
}

TEST_F(UtilsDBTest, PointOfSaleTitleReadsItsOwnFile) {
    WriteIni("PDVService.ini", "1", "errado");
    WriteIni("PDV.ini", testsupport::PgPort(), t.Name());
    DefinirTituloAplicacao("MoravenPDV");
    EXPECT_EQ(UtilsDB::CaminhoIniConexao(), paths::StationPath("Conf/PDV.ini").string());
    auto c = UtilsDB::getConexao("getConexao1");
    EXPECT_TRUE(c->Connected());
    DefinirTituloAplicacao("moravenpdv"); // the title must match exactly
    EXPECT_EQ(UtilsDB::CaminhoIniConexao(), paths::StationPath("Conf/PDVService.ini").string());
}

TEST_F(UtilsDBTest, MissingFileGivesTheDefaults) {
    bool conectado = true;
    auto c = UtilsDB::getConexao(conectado, "127.0.0.1", "", "1", "x"); // no file: user postgres, no password
    EXPECT_EQ(c->Settings().User, "postgres");
    EXPECT_EQ(c->Settings().Password, "");
    auto d = UtilsDB::getConexao(true, "getConexao1"); // form mode, no form: returned unopened
    EXPECT_EQ(ParametroConexao(*d, "Server"), "localhost");
    EXPECT_EQ(ParametroConexao(*d, "Port"), "5432");
    EXPECT_EQ(ParametroConexao(*d, "DataBase"), "posto");
    EXPECT_EQ(ParametroConexao(*d, "User_name"), "postgres");
}

TEST_F(UtilsDBTest, UnreachableServerRaisesAndLogsTheDriversMessage) {
    WriteIni("PDVService.ini", "1", t.Name(), "nao-mostrar");
    try {
        UtilsDB::getConexao("SistemaGerenciamento");
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.ClassName(), "Exception");
        // The server's own message, as the log has it: what the person must correct.
        EXPECT_EQ("ERRO->" + e.Message(), LogMessages(root).at(1)) << e.Message();
        EXPECT_NE(e.Message().find("port 1"), std::string::npos) << e.Message();
        EXPECT_EQ(e.Message().find("nao-mostrar"), std::string::npos) << e.Message();
    }
    // The cause once, as the exception has it.
    auto log = LogMessages(root);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(StartsWith(log[0], "conexao_banco - Criando nova conexao - getConexao - (id_conexao: "))
        << log[0];
    EXPECT_TRUE(log[0].ends_with(") SistemaGerenciamento")) << log[0];
    EXPECT_TRUE(StartsWith(log[1], "ERRO->Erro ao conectar no banco de dados: ")) << log[1];
    EXPECT_GT(log[1].size(), std::string("ERRO->Erro ao conectar no banco de dados: ").size())
        << "the driver's message";
    for (const auto& l : log)
        EXPECT_EQ(l.find("nao-mostrar"), std::string::npos) << l;

    // The making variant never raises.
    bool conectado = true;
    auto c = UtilsDB::getConexao(conectado, testsupport::PgHost(), t.Name(), "1", "getConexao2");
    EXPECT_FALSE(conectado);
    EXPECT_FALSE(c->Connected());
}

TEST_F(UtilsDBTest, FormModeShowsTheFormOnTheChosenFileAndReturnsUnopened) {
    WriteIni("PDVService.ini", "1", t.Name());
    const std::string ini = paths::StationPath("Conf/PDVService.ini").string();

    auto semForm = UtilsDB::getConexao(true, "getConexao1");
    EXPECT_FALSE(semForm->Connected());
    EXPECT_EQ(LogMessages(root).back(), "conexao_banco - Formulario de conexao indisponivel - " + ini);

    std::vector<std::string> shown;
    RegistrarFormularioConexao([&](const std::string& p) { shown.push_back(p); });
    auto c = UtilsDB::getConexao(true, "getConexao1");
    EXPECT_FALSE(c->Connected());
    EXPECT_EQ(shown, std::vector<std::string>{ini});

    // An error while the form shows is logged and the form shown once more.
    shown.clear();
    RegistrarFormularioConexao([&](const std::string& p) {
        shown.push_back(p);
        if (shown.size() == 1) throw Exception("falhou");
    });
    c = UtilsDB::getConexao(true, "getConexao1");
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_EQ(LogMessages(root).back(), "ERRO->Erro ao conectar no banco de dados:falhou");
}

TEST_F(UtilsDBTest, DirectStatementsBindValuesAndCountRows) {
    WriteIni("PDVService.ini", testsupport::PgPort(), t.Name());
    auto c = UtilsDB::getConexao("getConexao1");
    UtilsDB::ExecutarSqlDireto("CREATE TABLE obs (id int, txt varchar(200))", *c, false);
    const std::string valor = "it's; DELETE FROM obs; --'";
    EXPECT_EQ(UtilsDB::ExecutarSqlDireto("INSERT INTO obs VALUES (1, $1)", *c, true, {valor}), 1);
    EXPECT_EQ(t.Scalar("SELECT txt FROM obs"), valor);
    EXPECT_EQ(UtilsDB::ExecutarSqlDireto("UPDATE obs SET id = 2 WHERE id = 99", *c, false), 0);
    EXPECT_THROW(UtilsDB::ExecutarSqlDireto("UPDATE nada SET x = 1", *c, false), EDatabaseError);
    EXPECT_EQ(LogMessages(root).back(), "INSERT INTO obs VALUES (1, $1)");
}

TEST_F(UtilsDBTest, FieldContentReadsTheFirstColumnOrZero) {
    WriteIni("PDVService.ini", testsupport::PgPort(), t.Name());
    auto c = UtilsDB::getConexao("getConexao1");
    struct Case {
        const char* sql;
        int value;
        bool error;
    };
    const Case cases[] = {
        {"SELECT 57, 'x'", 57, false}, {"SELECT 1 WHERE false", 0, false}, {"SELECT NULL::int", 0, false},
        {"SELECT 'abc'", 0, true},     {"SELECT * FROM nada", 0, true},
    };
    for (const auto& k : cases) {
        size_t before = LogMessages(root).size();
        EXPECT_EQ(UtilsDB::ExecutarSqlConteudoCampo(k.sql, *c, true), k.value) << k.sql;
        auto log = LogMessages(root);
        ASSERT_EQ(log.size(), before + (k.error ? 2 : 1)) << k.sql;
        EXPECT_EQ(log[before], k.sql);
        if (k.error) {
            EXPECT_TRUE(StartsWith(log.back(), std::string("ERRO->SqlErro1 ") + k.sql + " - ")) << log.back();
        }
    }
}

TEST_F(UtilsDBTest, RolledBackTransactionLeavesNothing) {
    WriteIni("PDVService.ini", testsupport::PgPort(), t.Name());
    auto c = UtilsDB::getConexao("getConexao1");
    UtilsDB::ExecutarSqlDireto("CREATE TABLE mov (id int, ts timestamp)", *c, false);
    UtilsDB::beginTransacao(*c);
    UtilsDB::ExecutarSqlDireto("INSERT INTO mov VALUES (1, '09/06/2025 14:05:07')", *c, false);
    EXPECT_EQ(UtilsDB::ExecutarSqlConteudoCampo("SELECT count(*) FROM mov", *c, false), 1);
    UtilsDB::RollBack(*c);
    EXPECT_EQ(t.Scalar("SELECT count(*) FROM mov"), "0");
    UtilsDB::beginTransacao(*c);
    UtilsDB::ExecutarSqlDireto("INSERT INTO mov VALUES (2, '09/06/2025 14:05:07')", *c, false);
    UtilsDB::commit(*c);
    EXPECT_EQ(t.Scalar("SELECT to_char(ts, 'YYYY-MM-DD HH24:MI:SS') FROM mov"), "2025-06-09 14:05:07");
}

// A session the server ended while the connection sat idle is replaced where the connection replaces any:
// one line, naming the connection and the server's words, whether a statement or the worker's check before
// a pass finds it; a server that takes no new session raises what a connection that cannot open raises.
TEST_F(UtilsDBTest, ASessionEndedWhileIdleIsReplacedWithOneLine) {
    WriteIni("PDVService.ini", testsupport::PgPort(), t.Name(), "nao-mostrar");
    auto c = UtilsDB::getConexao("getConexao1");
    const std::string linha =
        "Conexao com o banco de dados encerrada pelo servidor (id_conexao: " + std::to_string(c->Tag()) +
        "): ";
    auto encerrar = [&] {
        t.Scalar("SELECT pg_terminate_backend(" + Scalar(*c, "SELECT pg_backend_pid()") + ", 10000)");
    };
    auto substituicoes = [&] {
        std::vector<std::string> ls;
        for (const auto& l : LogMessages(root))
            if (StartsWith(l, "Conexao com o banco de dados encerrada")) ls.push_back(l);
        return ls;
    };
    const std::string sessao = Scalar(*c, "SELECT pg_backend_pid()");
    for (const bool peloPasso : {true, false}) {
        SCOPED_TRACE(peloPasso ? "the check before a pass" : "a statement");
        encerrar();
        if (peloPasso) UtilsDB::RenovarSessao(*c);
        EXPECT_EQ(Scalar(*c, "SELECT 1"), "1");
        UtilsDB::RenovarSessao(*c); // an open session is kept
        const auto ls = substituicoes();
        ASSERT_EQ(ls.size(), peloPasso ? 1u : 2u) << testing::PrintToString(LogMessages(root));
        EXPECT_TRUE(StartsWith(ls.back(), linha)) << ls.back();
        EXPECT_TRUE(
            ls.back().ends_with("terminating connection due to administrator command - o comando segue em "
                                "uma nova conexao"))
            << ls.back();
    }
    EXPECT_NE(Scalar(*c, "SELECT pg_backend_pid()"), sessao);

    auto s = c->Settings();
    s.Port = std::to_string(testsupport::UnusedLocalPort());
    c->SetSettings(s);
    encerrar();
    try {
        UtilsDB::RenovarSessao(*c);
        ADD_FAILURE() << "no session could open";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.ClassName(), "Exception");
        EXPECT_TRUE(StartsWith(e.Message(), "Erro ao conectar no banco de dados: ")) << e.Message();
        // The caller that gives up for it says it, once (the worker's line before its restart).
        for (const std::string& l : LogMessages(root))
            EXPECT_EQ(l.find(e.Message()), std::string::npos) << l;
        EXPECT_EQ(e.Message().find("nao-mostrar"), std::string::npos) << e.Message();
    }
}

TEST_F(UtilsDBTest, TableExistsComparesExactlyInEverySchema) {
    WriteIni("PDVService.ini", testsupport::PgPort(), t.Name());
    auto c = UtilsDB::getConexao("getConexao1");
    UtilsDB::ExecutarSqlDireto("CREATE TABLE sistema_script (id int); CREATE SCHEMA outro;"
                               " CREATE TABLE outro.\"Mista\" (id int)",
                               *c, false);
    EXPECT_TRUE(TabelaExiste(*c, "sistema_script"));
    EXPECT_FALSE(TabelaExiste(*c, "Sistema_Script"));
    EXPECT_TRUE(TabelaExiste(*c, "Mista"));
    EXPECT_FALSE(TabelaExiste(*c, "x' OR '1'='1"));
    EXPECT_FALSE(TabelaExiste(*c, "nada"));
    db::Connection fechada(db::ConnectionSettings{testsupport::PgHost(), "1", t.Name(), "", "", "", 5});
    EXPECT_FALSE(TabelaExiste(fechada, "sistema_script")) << "errors give false";
}

TEST(ParametroConexao, FindsTheEntryByNameAndCutsTheValue) {
    db::ConnectionSettings s;
    s.Host = "database.local"; // a value holding another entry's name
    s.Database = std::string(150, 'd');
    s.Port = "5433";
    db::Connection c(s);
    EXPECT_EQ(ParametroConexao(c, "Server"), "database.local");
    EXPECT_EQ(ParametroConexao(c, "DataBase"), std::string(100, 'd'));
    EXPECT_EQ(ParametroConexao(c, "port"), "5433");
    EXPECT_EQ(ParametroConexao(c, "DriverID"), "PG");
    EXPECT_EQ(ParametroConexao(c, "Nenhum"), "");
}

TEST(CifrarHex, XorsEachCharacterWithTheKeySetting) {
    TempStationRoot root;
    EXPECT_EQ(CifrarHex(""), "");
    EXPECT_EQ(CifrarHex("senha ç").size(), 14u) << "two digits per character";
    struct Case {
        const char* key;
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"K", "AB", "0a09"},          // 'A'^'K', 'B'^'K'
        {"ab", "abc", "000002"},      // the key repeats
        {"", "AB\xc3\xa9", "4142e9"}, // no key: the low bytes as they are
    };
    for (const auto& k : cases) {
        root.WriteFile("Conf/Instalacao.ini", std::string("[SERVICOS]\nCHAVE_CIFRA=") + k.key + "\n");
        EXPECT_EQ(CifrarHex(k.in), k.out) << k.key;
    }
}

// Run only by a copy of this executable under a name of its own (below), whose folder holds its own
// connection file: that file wins over the station's, and the point-of-sale title over both.
TEST(ArquivoConexaoCopia, Escolha) {
    const char* proprio = std::getenv("TAVERNEL_INI_PROPRIO");
    if (!proprio) GTEST_SKIP() << "runs in the copy only";
    EXPECT_EQ(UtilsDB::CaminhoIniConexao(), proprio);
    DefinirTituloAplicacao("MoravenPDV");
    EXPECT_EQ(UtilsDB::CaminhoIniConexao(), paths::StationPath("Conf/PDV.ini").string());
}

// The own file is the one whatever is at its name: one that cannot be read (a folder, a link whose target is
// gone) is told as such by its reader, never passed over for the station's file and its other database.
TEST(ArquivoConexao, TheProgramsOwnFileBesideTheExecutableComesFirst) {
    TempStationRoot root;
    root.WriteFile("Conf/PDVService.ini", "[BANCO DE DADOS]\nIP=x\n");
    fs::path dir = testsupport::MakeTempDir("exe_");
    fs::path copia = dir / "copia_db";
    fs::copy_file(paths::ExePath(), copia);
    fs::permissions(copia, fs::perms::owner_all);
    fs::create_directories(dir / "Conf");
    fs::path ini = dir / "Conf" / "COPIA_DB.ini"; // found whatever its case
    const std::pair<const char*, std::function<void()>> casos[] = {
        {"file", [&] { std::ofstream(ini) << "[BANCO DE DADOS]\nIP=y\n"; }},
        {"folder", [&] { fs::create_directories(ini); }},
        {"dangling link", [&] { fs::create_symlink(dir / "desmontado" / "COPIA_DB.ini", ini); }},
    };
    setenv("TAVERNEL_INI_PROPRIO", ini.c_str(), 1);
    for (const auto& [nome, fazer] : casos) {
        SCOPED_TRACE(nome);
        fs::remove_all(ini);
        fazer();
        int rc = std::system(
            ("'" + copia.string() + "' --gtest_filter=ArquivoConexaoCopia.* >/dev/null 2>&1").c_str());
        EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << rc;
    }
    unsetenv("TAVERNEL_INI_PROPRIO");
    fs::remove_all(dir);
}

// Installed as a link (a folder per version, the installed name a link to the current one), the program runs
// as the file the link names and reads the connection file beside that one, not beside the link: the rule the
// configuration program edits by names the same file.
TEST(ArquivoConexao, AnExecutableInstalledAsALinkIsTheFileItNames) {
    TempStationRoot root;
    root.WriteFile("Conf/PDVService.ini", "[BANCO DE DADOS]\nIP=x\n");
    root.WriteFile("Services/Tavernel/Conf/Tavernel.ini", "[BANCO DE DADOS]\nIP=z\n");
    const fs::path versao = fs::canonical(testsupport::MakeTempDir("versao_"));
    fs::path real = versao / "copia_db";
    fs::copy_file(paths::ExePath(), real);
    fs::permissions(real, fs::perms::owner_all);
    fs::create_directories(versao / "Conf");
    const fs::path ini = versao / "Conf" / "copia_db.ini";
    std::ofstream(ini) << "[BANCO DE DADOS]\nIP=y\n";
    const fs::path instalado = root.Path() / "Services" / "Tavernel" / "Tavernel";
    fs::create_symlink(real, instalado);

    EXPECT_EQ(UtilsDB::CaminhoIniConexaoDe(instalado), ini.string());
    // What the program started at the installed name reads.
    setenv("TAVERNEL_INI_PROPRIO", ini.c_str(), 1);
    int rc = std::system(
        ("'" + instalado.string() + "' --gtest_filter=ArquivoConexaoCopia.* >/dev/null 2>&1").c_str());
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << rc;
    unsetenv("TAVERNEL_INI_PROPRIO");
    fs::remove_all(versao);
}

} // namespace

// Another process holding the writers' lock of the database makes a writer give up after the bound, with the
// error that leaves its step to the next pass and names no terminal (the lock is the whole database's); once
// it is free the writer takes it, and the transaction's own lock wait is what it was before the lock.
TEST_F(UtilsDBTest, TheWritersLockHeldByAnotherProcessIsGivenUpAfterTheBound) {
    WriteIni("PDVService.ini", testsupport::PgPort(), t.Name());
    auto outro = UtilsDB::getConexao("getConexao1");
    auto c = UtilsDB::getConexao("getConexao1");
    // Were the wait not bounded, this ends it, and the error is not the one a held lock gives.
    c->Execute("SET statement_timeout = '30s'");
    c->Execute("SET lock_timeout = '45s'");
    outro->StartTransaction();
    UtilsDB::BloquearGravacao(*outro);

    c->StartTransaction();
    const auto inicio = std::chrono::steady_clock::now();
    try {
        UtilsDB::BloquearGravacao(*c);
        ADD_FAILURE() << "the lock was taken while another process held it";
    } catch (const ETravaGravacaoOcupada& e) {
        EXPECT_STREQ(e.what(), "Outro processo do programa grava um movimento ou uma sangria neste banco de "
                               "dados (bloqueio nao obtido em 5 s)");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(15));
    c->Rollback();

    outro->Commit();
    c->StartTransaction();
    EXPECT_NO_THROW(UtilsDB::BloquearGravacao(*c));
    EXPECT_EQ(Scalar(*c, "SELECT current_setting('lock_timeout')"), "45s");
    c->Commit();
}

// The limits a database's administrator sets, on the database or on the station's login, never end the wait
// for the writers' lock before its own bound: the writer gives up with the error that leaves its step to the
// next pass, and the session keeps its limits afterwards.
TEST_F(UtilsDBTest, TheWritersLockWaitsItsOwnBoundWhateverTheAdministratorsLimits) {
    const std::string papel = "limites_" + t.Name();
    t.Exec("CREATE ROLE " + papel + " LOGIN");
    struct Caso {
        const char* nome;
        std::string onde; // ALTER DATABASE ... or ALTER ROLE ...
        const char* limite;
        const char* depois; // statement_timeout/lock_timeout of the session after the wait
    };
    const std::string banco = "DATABASE " + t.Name();
    const Caso casos[] = {
        {"statement_timeout of the database", banco, "statement_timeout = '2s'", "2s/0"},
        {"lock_timeout of the database", banco, "lock_timeout = '1h'", "0/1h"},
        {"idle_in_transaction of the database", banco, "idle_in_transaction_session_timeout = '1s'", "0/0"},
        {"statement_timeout of the login", "ROLE " + papel, "statement_timeout = '2s'", "2s/0"},
        {"lock_timeout of the login", "ROLE " + papel, "lock_timeout = '1h'", "0/1h"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        t.Exec("ALTER " + c.onde + " SET " + c.limite);
        root.WriteFile("Conf/PDVService.ini",
                       "[BANCO DE DADOS]\nIP=" + testsupport::PgHost() + "\nPORTA=" + testsupport::PgPort() +
                           "\nNOME_BASE=" + t.Name() + "\nUSUARIO=" + papel + "\nSENHA=x\n");
        fs::permissions(root.Path() / "Conf" / "PDVService.ini",
                        fs::perms::owner_read | fs::perms::owner_write);
        auto outro = UtilsDB::getConexao("getConexao1");
        auto conexao = UtilsDB::getConexao("getConexao1");
        outro->StartTransaction();
        UtilsDB::BloquearGravacao(*outro);
        conexao->StartTransaction();
        const auto inicio = std::chrono::steady_clock::now();
        try {
            UtilsDB::BloquearGravacao(*conexao);
            ADD_FAILURE() << "the lock was taken while another process held it";
        } catch (const ETravaGravacaoOcupada& e) {
            EXPECT_STREQ(e.what(), "Outro processo do programa grava um movimento ou uma sangria neste "
                                   "banco de dados (bloqueio nao obtido em 5 s)");
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        const auto espera = std::chrono::steady_clock::now() - inicio;
        EXPECT_GT(espera, std::chrono::milliseconds(4500));
        EXPECT_LT(espera, std::chrono::seconds(15));
        conexao->Rollback();
        outro->Rollback();
        EXPECT_EQ(Scalar(*conexao, "SELECT current_setting('statement_timeout') || '/' || "
                                   "current_setting('lock_timeout')"),
                  c.depois);
        conexao.reset();
        outro.reset();
        t.Exec("ALTER " + c.onde + " RESET ALL");
    }
    t.Exec("DROP ROLE " + papel);
}
