#include "service/ucSistemaGerenciamento.h"

#include "foundation/ucUtilsDB.h"
#include "platform/exceptions.h"
#include "platform/text.h"
#include "tests/service/ServiceDbTest.h"
#include "tests/support/ChildProcess.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sched.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A run of the service on the database named by args[0] whose worker fails: the manager records the failure
// and ends the process.
const bool kModoFalha =
    testsupport::RegisterChildMode("falha-servico", [](const std::vector<std::string>& args) -> int {
        db::ConnectionSettings s;
        s.Host = testsupport::PgHost();
        s.Port = testsupport::PgPort();
        s.User = testsupport::PgUser();
        s.Database = args.at(0);
        auto conexao = std::make_unique<db::Connection>(s);
        conexao->Open();
        TSistemaGerenciamento g(std::move(conexao));
        g.ServicoIniciar(false);
        g.ServicoGerouException(EConvertError("'x' is not a valid integer value\r\nna linha 2"));
    });

} // namespace

class SistemaGerenciamentoTest : public ServiceDbTest {
protected:
    std::unique_ptr<TSistemaGerenciamento> Gerenciamento() {
        return std::make_unique<TSistemaGerenciamento>(NovaConexao());
    }
    std::vector<fs::path> Spools() {
        std::vector<fs::path> v;
        std::error_code ec;
        for (auto& e : fs::directory_iterator(TSistemaGerenciamento::PastaSpool(), ec))
            v.push_back(e.path());
        return v;
    }
    void EscreverSpool(const std::string& nome, const std::string& conteudo) {
        fs::create_directories(TSistemaGerenciamento::PastaSpool());
        std::ofstream(fs::path(TSistemaGerenciamento::PastaSpool()) / nome, std::ios::binary) << conteudo;
    }
};

TEST_F(SistemaGerenciamentoTest, RunRowOfTheServiceAndItsCleanEnd) {
    auto g = Gerenciamento();
    EXPECT_TRUE(g->ServicoIniciar(false));
    ASSERT_TRUE(Aplicacao);
    EXPECT_EQ(Aplicacao->CodigoRegistroSistema, 1);
    EXPECT_TRUE(g->RegistraException());
    EXPECT_EQ(
        Scalar(
            "select sre_cd_registro || '|' || sre_bl_aplicacao || '|' || sre_ds_versao || '|' || sre_ds_app "
            "from sistema_registro"),
        "1|false|25.06.5.1|" + NomeExecutavel());
    EXPECT_EQ(Aplicacao->AppDef.FileVersion, "25.06.5.1");
    EXPECT_EQ(
        Scalar("select count(*) from sistema_registro where sre_ds_nomeip <> '' and sre_ts_fim is null"),
        "1");
    EXPECT_TRUE(g->ServicoFinalizar());
    EXPECT_EQ(Scalar("select count(*) from sistema_registro where sre_ts_fim is not null"), "1");

    // The next run takes the next key.
    auto g2 = Gerenciamento();
    g2->ServicoIniciar(false);
    EXPECT_EQ(Aplicacao->CodigoRegistroSistema, 2);
    EXPECT_EQ(Scalar("select count(*) from sistema_registro"), "2");
    EXPECT_NE(Log().find("SistemaGerenciamento - sistema_registro - encerrar lançamento - ok"),
              std::string::npos);
}

// A run that ended without its end (killed: nothing wrote its end time) is told by the next start of the
// program on that computer, in one line; a clean end and another computer's run are not.
TEST_F(SistemaGerenciamentoTest, AStartAfterARunThatEndedWithoutItsEndSaysSoInOneLine) {
    const std::string dito = "terminou sem registrar seu fim";
    Gerenciamento()->ServicoIniciar(false);
    Exec("insert into sistema_registro (sre_cd_registro, sre_ds_nomeip, sre_ds_app, sre_bl_aplicacao) values "
         "(7, 'outro-computador', 'x', false)");
    EXPECT_EQ(testsupport::Occurrences(Log(), dito), 0u) << Log();
    auto g = Gerenciamento();
    g->ServicoIniciar(false);
    EXPECT_EQ(testsupport::Occurrences(Log(), dito), 1u) << Log();
    EXPECT_NE(Log().find("(sistema_registro 1, iniciada em "), std::string::npos) << Log();
    g->ServicoFinalizar();
    auto limpo = Gerenciamento();
    limpo->ServicoIniciar(false);
    EXPECT_EQ(testsupport::Occurrences(Log(), dito), 1u) << Log();
}

TEST_F(SistemaGerenciamentoTest, LongHostAndProgramNamesAreCutToTheirColumns) {
    // A host name of 64 characters, the most Linux allows, seen only by one thread of its own: the host's
    // name stays as it is.
    const std::string host(64, 'h'), programa(60, 'p');
    bool semNamespace = false;
    std::thread t([&] {
        if (unshare(CLONE_NEWUTS) != 0 || sethostname(host.data(), host.size()) != 0) {
            semNamespace = true;
            return;
        }
        TSistemaGerenciamento::InicializarSistema();
        Aplicacao->AppDef.InternalName = programa;
        Gerenciamento()->ServicoIniciar(false);
    });
    t.join();
    if (semNamespace) GTEST_SKIP() << "no right to give a thread a host name of its own";
    EXPECT_EQ(Aplicacao->CodigoRegistroSistema, 1);
    EXPECT_EQ(Scalar("select sre_ds_nomeip || '|' || sre_ds_app from sistema_registro"),
              host.substr(0, 50) + "|" + programa.substr(0, 50));
}

TEST_F(SistemaGerenciamentoTest, InteractiveProgramRowAndItsUser) {
    auto g = Gerenciamento();
    g->AplicacaoIniciar();
    g->RegistrarUsuario("0007");
    EXPECT_EQ(
        Scalar(
            "select sre_bl_aplicacao || '|' || sre_ds_versao || '|' || sre_ds_usuario from sistema_registro"),
        "true|25.06.1.1|0007");
}

// A spool that cannot be written (its folder a file, or read-only) loses the failure, but standard error
// says so: the file and the system's cause, once per hour and cause, not once per failure.
TEST_F(SistemaGerenciamentoTest, AnUnwritableSpoolIsSaidOnStandardErrorOnce) {
    auto g = Gerenciamento();
    g->ServicoIniciar(false);
    const fs::path pasta = Raiz().Path() / "LOG" / "PDV";
    fs::remove_all(pasta);
    Raiz().WriteFile("LOG/PDV", "um arquivo");
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i)
        g->RegistrarExceptionLOG("Erro", "falha " + std::to_string(i), "Exception", "", "", "");
    const std::string aviso = testing::internal::GetCapturedStderr();
    EXPECT_EQ(testsupport::Occurrences(
                  aviso, "exceção não gravada para sistema_exception: " + pasta.string() + "/LogRegSis_"),
              1u)
        << aviso;
    EXPECT_NE(aviso.find(".log: " + std::error_code(ENOTDIR, std::generic_category()).message() + "\n"),
              std::string::npos)
        << aviso;
    fs::remove(pasta);
}

// Under umask 000 too, the spool is the program's own: its folders 0755, the file 0644.
TEST_F(SistemaGerenciamentoTest, FailureSpooledAndReplayedAtTheNextStart) {
    auto g = Gerenciamento();
    g->ServicoIniciar(false);
    const std::string classe(250, 'E');
    fs::remove_all(Raiz().Path() / "LOG");
    {
        testsupport::ProcessUmask umask(0);
        g->RegistrarExceptionLOG("Erro", "primeira linha\r\nsegunda 'linha'\nterceira", classe, "", "", "");
    }
    auto arquivos = Spools();
    ASSERT_EQ(arquivos.size(), 1u);
    EXPECT_TRUE(arquivos[0].filename().string().starts_with("LogRegSis_"));
    EXPECT_EQ(arquivos[0].extension(), ".log");
    EXPECT_EQ(testsupport::ModeOf(arquivos[0]), 0644);
    EXPECT_EQ(testsupport::ModeOf(Raiz().Path() / "LOG" / "PDV"), 0755);
    EXPECT_EQ(testsupport::ModeOf(Raiz().Path() / "LOG"), 0755);

    // The next run writes its own row, then the spooled failure under the failed run's key.
    auto g2 = Gerenciamento();
    g2->ServicoIniciar(false);
    EXPECT_TRUE(Spools().empty());
    EXPECT_EQ(Scalar("select sie_cd_registro || '|' || sie_ds_tipo || '|' || length(sie_ds_classe) || '|' || "
                     "sie_ds_descricao from sistema_exception"),
              "1|Erro|200|primeira linha segunda 'linha' terceira");
}

TEST_F(SistemaGerenciamentoTest, ReplayTakesOnlyFilesOfTheSpoolLinesForm) {
    TLinhaSpool l{7, "2026-12-14 15:30:45", "Erro", "EDatabaseError", "", "", "", "falhou"};
    EscreverSpool("LogRegSis_1.log", MontaLinhaSpool(l));
    l.Descricao = "outra";
    EscreverSpool("LogRegSis_2.log", MontaLinhaSpool(l));
    l.Descricao = "mais uma";
    EscreverSpool("LogRegSis_3.log", MontaLinhaSpool(l));
    EscreverSpool("LogRegSis_4.log", "delete from sistema_registro");
    EscreverSpool("LogRegSis_5.log", MontaLinhaSpool(l) + "; delete from sistema_registro");
    EscreverSpool("outro.log", MontaLinhaSpool(l));
    // A link at a spool name is neither read nor removed, and what it points at stays as it is.
    const fs::path alheio = Raiz().Path() / "alheio.log";
    std::ofstream(alheio, std::ios::binary) << MontaLinhaSpool(l);
    fs::create_symlink(alheio, fs::path(TSistemaGerenciamento::PastaSpool()) / "LogRegSis_6.log");
    auto g = Gerenciamento();
    g->ServicoIniciar(false);
    EXPECT_EQ(Scalar("select count(*) from sistema_exception"), "3");
    EXPECT_EQ(Scalar("select count(*) from sistema_exception where sie_cd_registro = 7 and "
                     "sie_ts_evento = '2026-12-14 15:30:45'"),
              "3");
    EXPECT_EQ(Scalar("select count(*) from sistema_registro"), "1");
    auto resto = Spools();
    std::sort(resto.begin(), resto.end());
    ASSERT_EQ(resto.size(), 2u); // only the link and the file outside the name pattern stay
    EXPECT_EQ(resto[0].filename(), "LogRegSis_6.log");
    EXPECT_TRUE(fs::is_symlink(resto[0]));
    EXPECT_EQ(resto[1].filename(), "outro.log");
    EXPECT_EQ(testsupport::ReadFile(alheio), MontaLinhaSpool(l));
}

// The spool is the only copy of what it holds (a record a safe was told was taken, a failure of the run). A
// replay that loses the database (the server restarting, say) stops and keeps the file it was at and every
// one after it; the next start writes them all, in the order of their names, and only then removes them.
TEST_F(SistemaGerenciamentoTest, AReplayThatLosesTheDatabaseKeepsEveryFileForTheNextStart) {
    auto g = Gerenciamento();
    g->ServicoIniciar(false);
    for (int n = 1; n <= 3; ++n)
        EscreverSpool("LogRegSis_20261214_15304" + std::to_string(n) + "000.log",
                      MontaLinhaSpool({7, "2026-12-14 15:30:4" + std::to_string(n), "Erro", "EDatabaseError",
                                       "", "", "", "registro " + std::to_string(n)}));
    // The server ends the session and is not back yet.
    const db::ConnectionSettings servidor = g->Conexao().Settings();
    db::ConnectionSettings fora = servidor;
    fora.Host = "127.0.0.1";
    fora.Port = std::to_string(testsupport::UnusedLocalPort());
    fora.ConnectTimeoutSeconds = 5;
    const std::string pid = g->Conexao().Query("select pg_backend_pid()").Fields(0).AsString();
    g->Conexao().SetSettings(fora);
    Exec("select pg_terminate_backend(" + pid + ")");
    g->GravarExceptionLOGs();
    EXPECT_EQ(Spools().size(), 3u);
    EXPECT_EQ(Scalar("select count(*) from sistema_exception"), "0");
    const std::string interrompida = "ERRO->SistemaGerenciamento - sistema_exception - gravacao do spool "
                                     "interrompida em LogRegSis_20261214_153041000.log: ";
    EXPECT_NE(Log().find(interrompida), std::string::npos) << Log();
    EXPECT_NE(Log().find(" - 3 arquivo(s) ficam no spool "), std::string::npos);

    // The server is back.
    g->Conexao().SetSettings(servidor);
    g->GravarExceptionLOGs();
    EXPECT_TRUE(Spools().empty());
    EXPECT_EQ(
        Scalar("select string_agg(sie_ds_descricao, ',' order by sie_cd_exception) from sistema_exception"),
        "registro 1,registro 2,registro 3");
}

// A file the database refuses for its own values (a rule the station added, a value past its column) stays,
// named by one line at every start, while the others are written; a row that is there already (its commit
// went through, but its answer or the removal did not) is not written again; a file that another process is
// replaying at that moment is left to it.
TEST_F(SistemaGerenciamentoTest, AFileTheDatabaseRefusesStaysAndIsNamedAtEveryStart) {
    Exec(
        "ALTER TABLE sistema_exception ADD CONSTRAINT sem_recusa CHECK (sie_ds_descricao NOT LIKE 'RECUSA%')");
    auto linha = [](const std::string& descricao) {
        return MontaLinhaSpool({7, "2026-12-14 15:30:45", "Erro", "EConvertError", "", "", "", descricao});
    };
    EscreverSpool("LogRegSis_1.log", linha("primeiro"));
    EscreverSpool("LogRegSis_2.log", linha("RECUSA do banco"));
    EscreverSpool("LogRegSis_3.log", linha("ja gravado"));
    EscreverSpool("LogRegSis_4.log", linha("ultimo"));
    EscreverSpool("LogRegSis_5.log", linha("em uso"));
    Exec("insert into sistema_exception (sie_cd_registro, sie_ts_evento, sie_ds_tipo, sie_ds_classe, "
         "sie_ds_descricao) values (7, '2026-12-14 15:30:45', 'Erro', 'EConvertError', 'ja gravado')");
    const fs::path emUso = fs::path(TSistemaGerenciamento::PastaSpool()) / "LogRegSis_5.log";
    const int fd = ::open(emUso.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const std::string recusado =
        "ERRO->SistemaGerenciamento - sistema_exception - LogRegSis_2.log recusado pelo banco de dados (SQLSTATE "
        "23514), fica no spool ";
    auto vezes = [&](const std::string& trecho) {
        const std::string log = Log();
        int n = 0;
        for (size_t p = log.find(trecho); p != std::string::npos; p = log.find(trecho, p + 1))
            ++n;
        return n;
    };
    for (int inicio = 1; inicio <= 2; ++inicio) {
        auto g = Gerenciamento();
        g->ServicoIniciar(false);
        EXPECT_EQ(vezes(recusado), inicio);
        auto resto = Spools();
        std::sort(resto.begin(), resto.end());
        ASSERT_EQ(resto.size(), 2u);
        EXPECT_EQ(resto[0].filename(), "LogRegSis_2.log");
        EXPECT_EQ(resto[1].filename(), "LogRegSis_5.log");
        EXPECT_EQ(Scalar("select string_agg(sie_ds_descricao, ',' order by sie_cd_exception) from "
                         "sistema_exception"),
                  "ja gravado,primeiro,ultimo");
    }
    EXPECT_EQ(vezes("gravacao do spool interrompida"), 0);
    ::close(fd);

    // Once the rule is mended, the next start writes it.
    Exec("ALTER TABLE sistema_exception DROP CONSTRAINT sem_recusa");
    auto g = Gerenciamento();
    g->ServicoIniciar(false);
    EXPECT_TRUE(Spools().empty());
    EXPECT_EQ(
        Scalar("select string_agg(sie_ds_descricao, ',' order by sie_cd_exception) from sistema_exception"),
        "ja gravado,primeiro,ultimo,RECUSA do banco,em uso");
}

// The table's key sequence is behind the rows another program (or a restored copy) left there: each draw
// gives a key that is stored. The replay puts the sequence after the largest key and writes every file, at
// this start, instead of telling at every start that the spool waits for the next one.
TEST_F(SistemaGerenciamentoTest, AReplayBehindTheTablesKeySequenceWritesEveryFile) {
    Exec("insert into sistema_exception (sie_cd_exception, sie_cd_registro, sie_ds_descricao) select g, 7, "
         "'anterior' from generate_series(1, 5) g");
    for (int n = 1; n <= 2; ++n)
        EscreverSpool("LogRegSis_" + std::to_string(n) + ".log",
                      MontaLinhaSpool({7, "2026-12-14 15:30:4" + std::to_string(n), "Erro", "EDatabaseError",
                                       "", "", "", "registro " + std::to_string(n)}));
    auto g = Gerenciamento();
    g->ServicoIniciar(false);
    EXPECT_TRUE(Spools().empty()) << Log();
    EXPECT_EQ(
        Scalar("select string_agg(sie_ds_descricao, ',' order by sie_cd_exception) from sistema_exception "
               "where sie_cd_exception > 5"),
        "registro 1,registro 2");
    EXPECT_EQ(Log().find("gravacao do spool interrompida"), std::string::npos) << Log();
    // Said as every insert of the program says it.
    EXPECT_NE(Log().find("Chave gerada ja existente na tabela sistema_exception (SQLSTATE 23505): sequencia "
                         "public.sistema_exception_sie_cd_exception_seq posta apos a maior chave"),
              std::string::npos)
        << Log();
}

TEST(LinhaSpool, ReadsBackWhatItWritesAndNothingElse) {
    TLinhaSpool l{12, "2026-01-02 03:04:05", "Erro", "Exception", "u", "f", "c", "it's ''quoted'', (x)"};
    TLinhaSpool lido;
    ASSERT_TRUE(LerLinhaSpool(MontaLinhaSpool(l), lido));
    EXPECT_EQ(lido.Registro, 12);
    EXPECT_EQ(lido.Descricao, l.Descricao);
    EXPECT_EQ(lido.Unit, "u");
    const std::string bom = MontaLinhaSpool(l);
    for (const std::string& ruim :
         {bom.substr(0, bom.size() - 4), bom + "x", std::string("insert into x values (1)"),
          text::ReplaceAll(bom, "(12,", "(1 2,"), text::ReplaceAll(bom, "'Erro'", "Erro"),
          text::ReplaceAll(bom, "'u', ", "")}) {
        EXPECT_FALSE(LerLinhaSpool(ruim, lido)) << ruim;
    }
}

TEST_F(SistemaGerenciamentoTest, NoRunRowMeansNothingIsSpooled) {
    Exec("ALTER TABLE sistema_registro ADD CONSTRAINT recusa CHECK (sre_cd_registro < 0)");
    auto g = Gerenciamento();
    g->ServicoIniciar(false);
    EXPECT_EQ(Aplicacao->CodigoRegistroSistema, 0);
    EXPECT_FALSE(g->RegistraException());
    g->RegistrarExceptionLOG("Erro", "falhou", "Exception", "", "", "");
    EXPECT_TRUE(Spools().empty());
    g->ServicoFinalizar(); // no row: no end time, no failure
    EXPECT_EQ(Log().find("encerrar lançamento - falha"), std::string::npos);
}

TEST_F(SistemaGerenciamentoTest, ImmediateExceptionRecord) {
    auto g = Gerenciamento();
    g->RegistrarException("Erro", "antes do registro", "Exception", "", "", "");
    EXPECT_EQ(Scalar("select count(*) from sistema_exception"), "0");
    g->ServicoIniciar(false);
    g->RegistrarException("Erro", "a\r\nb", "EConvertError", "unit", "form", "comp");
    EXPECT_EQ(Scalar("select sie_ds_descricao || '|' || sie_ds_unit from sistema_exception"), "a b|unit");
    EXPECT_TRUE(g->RegistraException());
}

TEST_F(SistemaGerenciamentoTest, PauseBeforeEveryPassButTheFirst) {
    auto g = Gerenciamento();
    g->ServicoIniciar(false);
    auto tempo = [&](int segundos) {
        auto t0 = std::chrono::steady_clock::now();
        g->ServicoProcessar(segundos);
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
            .count();
    };
    const int64_t segundo = MilissegundosPorSegundo();
    const int64_t espera = 300 * segundo;
    EXPECT_LT(tempo(300), espera / 2); // first pass at once
    EXPECT_GE(tempo(300), espera);     // later ones after the wait
    EXPECT_LT(tempo(0), espera / 2);   // no wait asked
    EXPECT_LT(tempo(-3), espera / 2);
    const std::string log = Log();
    EXPECT_NE(log.find("SistemaGerenciamento - Servico aguardar 300 segundos"), std::string::npos);
    EXPECT_NE(log.find("SistemaGerenciamento - ServicoProcessar - 4"), std::string::npos);
}

TEST_F(SistemaGerenciamentoTest, DeviceTableMadeWhenMissing) {
    EXPECT_EQ(
        Scalar("select count(*) from information_schema.tables where table_name = 'sistema_dispositivo'"),
        "0");
    auto g = Gerenciamento();
    EXPECT_EQ(
        Scalar("select count(*) from information_schema.tables where table_name = 'sistema_dispositivo'"),
        "1");
    auto g2 = Gerenciamento(); // already there: nothing to do
    EXPECT_EQ(Log().find("ValidaEstrutura - falha"), std::string::npos);
}

TEST_F(SistemaGerenciamentoTest, AFailureOfTheRunEndsTheProcessAndIsRecordedAtTheNextStart) {
    const fs::path exe = testsupport::CopyOfSelf(Raiz().Path(), "falha_servico_" + std::to_string(getpid()));
    testsupport::ChildProcess filho(exe, "falha-servico", {Scalar("select current_database()")});
    ASSERT_TRUE(filho.WaitEnd(60000));
    EXPECT_TRUE(filho.KilledBy(SIGKILL)); // ended itself, for the service manager to restart it
    EXPECT_EQ(Spools().size(), 1u);
    EXPECT_EQ(Scalar("select count(*) from sistema_registro where sre_ts_fim is null"), "1");
    const std::string log = Log();
    EXPECT_NE(log.find("ERRO->ServicoGerouException - EConvertError Erro: 'x' is not a valid integer value"),
              std::string::npos);
    EXPECT_NE(log.find("Reinicia Processo!"), std::string::npos);

    auto g = Gerenciamento();
    g->ServicoIniciar(false);
    EXPECT_EQ(Scalar("select sie_cd_registro || '|' || sie_ds_classe || '|' || sie_ds_descricao from "
                     "sistema_exception"),
              "1|EConvertError|'x' is not a valid integer value na linha 2");
}

// A new station's database, as the point of sale leaves it before the service ever ran: whatever mode starts
// first, the service's start included, the service's tables are made, and a later start of another mode (the
// DEBUG pass runs the catalogues, then the service's start) finds nothing left to do.
TEST_F(SistemaGerenciamentoTest, TheFirstStartOnANewDatabaseMakesTheServicesTablesWhateverItsMode) {
    const char* const tabelas = "SELECT count(to_regclass(t)) FROM unnest(ARRAY['deposito_cofre', "
                                "'saque_cofre', 'sistema_registro', 'sistema_exception', 'conta']) t";
    testsupport::PgTestDb nova({"updater_station.sql"});
    auto conectar = [&] {
        auto c = std::make_unique<db::Connection>(testsupport::SettingsFor(nova));
        c->Open();
        return c;
    };
    TSistemaGerenciamento(conectar()).ServicoIniciar(false);
    EXPECT_EQ(nova.Scalar(tabelas), "5");
    const std::string progresso = "SELECT string_agg(tca_ds_catalogo || '=' || tca_cd_proximo, ',' ORDER BY "
                                  "tca_ds_catalogo) FROM tavernel_catalogo";
    const std::string feito = nova.Scalar(progresso);
    const std::string registro = nova.Scalar("SELECT count(*) || '/' || max(scr_cd_id) FROM sistema_script");
    const std::string zona =
        nova.Scalar("SELECT count(*) FROM pg_db_role_setting WHERE setdatabase = (SELECT "
                    "oid FROM pg_database WHERE datname = current_database())");
    EXPECT_EQ(zona, "1");

    // The DEBUG pass, then the service once more.
    const size_t antes = Log().size();
    {
        auto c = conectar();
        UtilsDB::AcertaBanco(*c);
    }
    TSistemaGerenciamento(conectar()).ServicoIniciar(false);
    const std::string depois = Log().substr(antes);
    EXPECT_EQ(testsupport::Occurrences(depois, "Script "), 0u) << depois;
    EXPECT_EQ(testsupport::Occurrences(depois, "ERRO->"), 0u) << depois;
    EXPECT_EQ(nova.Scalar(progresso), feito);
    EXPECT_EQ(nova.Scalar("SELECT count(*) || '/' || max(scr_cd_id) FROM sistema_script"), registro);
    EXPECT_EQ(nova.Scalar(tabelas), "5");
}
