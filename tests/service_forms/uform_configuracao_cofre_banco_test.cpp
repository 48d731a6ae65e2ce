// The form's database work against a station database of its own: the structure update when shown and
// the connection dialog of its button.
#include "foundation/forms/uform_config_conexao.h"
#include "foundation/ucGlobal.h"
#include "platform/paths.h"
#include "tests/service_forms/FormConfiguracaoSupport.h"

#include "records/ucRegistroRecords.h"
#include "service/uVivovodEzeveThread.h"
#include "service/ucSistemaGerenciamento.h"
#include "tests/fakes/FakeHttpServer.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace fs = std::filesystem;

namespace {

struct FormConfiguracaoBancoTest : FormConfiguracaoTest {
    testsupport::PgTestDb t{{"updater_station.sql"}};

    void SetUp() override {
        FormConfiguracaoTest::SetUp();
        paths::SetCommandLine(std::vector<std::string>{paths::ExePath().string()});
        InicializarAplicacao();
        EscreverIni(testsupport::PgPort(), t.Name());
    }
    void TearDown() override {
        FormConfiguracaoTest::TearDown();
        paths::SetCommandLine(std::vector<std::string>{});
    }
};

TEST_F(FormConfiguracaoBancoTest, ShowingBringsTheDatabaseStructureUpToDateOnItsOwnConnection) {
    ASSERT_EQ(t.Scalar("select count(*) from information_schema.tables where table_name = 'deposito_cofre'"),
              "0");
    Mostrar();
    ASSERT_TRUE(f->FConexao);
    EXPECT_TRUE(f->FConexao->Connected());
    EXPECT_TRUE(formsConexao.empty());
    EXPECT_EQ(t.Scalar("select count(*) from information_schema.tables where table_name = 'deposito_cofre'"),
              "1");
    EXPECT_NE(t.Scalar("select count(*) from sistema_script"), "0");
    const auto log = testsupport::LogMessages(root.Path());
    EXPECT_FALSE(
        testsupport::StartingWith(log, "conexao_banco - Criando nova conexao - getConexao - ").empty());
    EXPECT_TRUE(testsupport::StartingWith(log, "ERRO->UtilsDB.AcertaBanco").empty());
}

// The button edits the file the installed service reads: its own file beside it when there is one (which
// it reads before the station's), else the station's.
TEST_F(FormConfiguracaoBancoTest, ConnectionButtonOpensTheConnectionDialogOnTheServiceFile) {
    RegistrarFormularioConexao(nullptr);
    Mostrar();
    ASSERT_TRUE(f->btnConexao->isEnabled());
    const fs::path proprio = root.Path() / "Services" / "Tavernel" / "Conf" / "Tavernel.ini";
    struct Caso {
        const char* nome;
        bool comProprio;
        std::string ip, arquivo;
    };
    const Caso casos[] = {
        {"the station's file", false, testsupport::PgHost(),
         (root.Path() / "Conf" / "PDVService.ini").string()},
        {"the service's own file", true, "10.9.8.7", proprio.string()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.comProprio)
            root.WriteFile("Services/Tavernel/Conf/Tavernel.ini", "[BANCO DE DADOS]\nIP=10.9.8.7\n");
        std::string arquivoIp;
        bool modal = false;
        QTimer::singleShot(0, [&] {
            QPointer<Tform_configura_conexao> d =
                dynamic_cast<Tform_configura_conexao*>(QApplication::activeModalWidget());
            if (!d) return;
            modal = d->isModal();
            arquivoIp = d->edtIp->text().toStdString();
            d->done(0);
        });
        f->btnConexao->click();
        EXPECT_TRUE(modal);
        EXPECT_EQ(arquivoIp, c.ip) << "the dialog reads the service's connection file";
        EXPECT_EQ(Tform_configuracao_cofre::CaminhoIniConexao(), c.arquivo);
    }
}

// The fixtures' station: its terminal 001 names a safe vendor without an address, so each pass tries,
// logs the failed requests and imports nothing.
struct LeituraSimuladaTest : FormConfiguracaoTest {
    testsupport::PgTestDb t{{"station_schema.sql", "station_data.sql", "../service/sistema_tabelas.sql"}};

    void SetUp() override {
        // The service's seconds last 10 ms here: 1.8 s between a worker's passes, 18 s between device
        // records.
        setenv("TAVERNEL_SEGUNDO_MS", "10", 1);
        FormConfiguracaoTest::SetUp();
        RegistrarRecordsDoServico();
        EscreverIni(testsupport::PgPort(), t.Name());
        root.WriteFile("Conf/Pdv.ini", "[CONFIGURAÇÃO]\nPDV=1\n");
        // As the start-up does, before any worker: the process's run manager, made anew on this test's
        // database (one that an earlier test of the program left would work on that test's database).
        LiberarSistemaGerenciamento();
        GetSistemaGerenciamento();
        TSistemaGerenciamento::InicializarSistema();
    }
    void TearDown() override {
        // The form never stops them: the test does, one after the other (the run manager's connection is
        // the process's one), answering their last pass on this thread meanwhile.
        for (auto& w : LeiturasSimuladas()) {
            w->Terminate();
            std::atomic<bool> fim{false};
            std::thread espera([&] {
                w->WaitFor();
                fim = true;
            });
            while (!fim)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            espera.join();
        }
        LeiturasSimuladas().clear();
        LiberarSistemaGerenciamento();
        FormConfiguracaoTest::TearDown();
    }
    // Answers the workers' passes on this thread until the log shows n of them.
    bool AguardarPassadas(int n) {
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (Passadas() < n && std::chrono::steady_clock::now() < limite)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return Passadas() >= n;
    }
    int Passadas() {
        return static_cast<int>(
            testsupport::StartingWith(testsupport::LogMessages(root.Path()), "Pausa 3 minutos").size());
    }
};

TEST_F(LeituraSimuladaTest, EachPressStartsOneMoreWorkerRunningItsOwnPasses) {
    Mostrar();
    // Passes only run while this thread answers: each worker waits for it.
    f->btnProcessoLeitura->click();
    ASSERT_TRUE(AguardarPassadas(1));
    f->btnProcessoLeitura->click();
    ASSERT_EQ(LeiturasSimuladas().size(), 2u);
    EXPECT_TRUE(f->btnProcessoLeitura->isEnabled());
    EXPECT_TRUE(AguardarPassadas(4)) << "two passes of each worker";
    const auto log = testsupport::LogMessages(root.Path());
    EXPECT_GE(testsupport::StartingWith(log, "Criou Thread").size(), 2u);
    EXPECT_EQ(t.Scalar("select count(*) from sistema_registro where sre_bl_aplicacao = false"), "2")
        << "a run row of each worker";
}

TEST_F(LeituraSimuladaTest, WorkersStartedTogetherShareTheRunManagerOneAtATime) {
    Mostrar();
    f->btnProcessoLeitura->click();
    f->btnProcessoLeitura->click();
    ASSERT_EQ(LeiturasSimuladas().size(), 2u);
    EXPECT_TRUE(AguardarPassadas(4)) << "two passes of each worker";
    EXPECT_EQ(t.Scalar("select count(*) from sistema_registro where sre_bl_aplicacao = false"), "2")
        << "a run row of each worker";
}

TEST_F(LeituraSimuladaTest, AReadingThatFailsNeverClosesTheProgram) {
    // The vendor answers an error page; then the station's table is gone. Before, either ended this
    // process (the test program with it).
    fakes::FakeHttpServer vendor([](const fakes::RecordedRequest&) {
        fakes::Reply r;
        r.status = 500;
        r.body = "<html><body>erro interno</body></html>";
        r.contentType = "text/html";
        return r;
    });
    root.WriteFile("Conf/Instalacao.ini", "[GUNNEBO]\nURL=" + vendor.Url() + "\n");
    Mostrar();
    f->btnProcessoLeitura->click();
    ASSERT_TRUE(AguardarPassadas(2));
    EXPECT_GE(
        testsupport::StartingWith(testsupport::LogMessages(root.Path()),
                                  "ERRO->Cofre GUNNEBO conta ducha01: importacao interrompida neste passo - ")
            .size(),
        2u);

    t.Exec("DROP TABLE deposito_cofre CASCADE");
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto falhas = [&] {
        return testsupport::StartingWith(testsupport::LogMessages(root.Path()),
                                         "ERRO->Leitura simulada falhou: EDatabaseError: ")
            .size();
    };
    while (falhas() < 2 && std::chrono::steady_clock::now() < limite)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_GE(falhas(), 2u) << "the worker goes on after its pause";
    EXPECT_EQ(f->Status().rfind("Leitura simulada falhou: EDatabaseError: ", 0), 0u) << f->Status();
    EXPECT_EQ(encerrou, 0);
}

} // namespace

namespace {

// Another process updates the structure when the configuration program opens: the window says that it waits,
// keeps drawing meanwhile, and waits only the short bound.
TEST_F(FormConfiguracaoBancoTest, AWaitForAnotherProcesssStructureUpdateIsShownOnTheStatusBar) {
    std::atomic<bool> segurando{false}, fim{false};
    std::thread dono([&] {
        db::Connection c(testsupport::SettingsFor(t));
        c.Query("SELECT pg_advisory_lock(1413568083, 0)");
        segurando = true;
        for (int i = 0; i < 400 && !fim; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    });
    while (!segurando)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<std::string> vistos;
    QTimer relogio;
    relogio.setInterval(500);
    QObject::connect(&relogio, &QTimer::timeout, [&] {
        if (f) vistos.push_back(f->Status());
    });
    relogio.start();
    const auto inicio = std::chrono::steady_clock::now();
    Mostrar();
    const auto duracao = std::chrono::steady_clock::now() - inicio;
    relogio.stop();
    fim = true;
    dono.join();

    EXPECT_LT(duracao, std::chrono::seconds(kEsperaEstruturaCurtaSegundos + 5));
    ASSERT_FALSE(vistos.empty());
    EXPECT_EQ(vistos.front(),
              "Aguardando outro processo do programa atualizar a estrutura do banco de dados (ate 10 s)");
}

} // namespace
