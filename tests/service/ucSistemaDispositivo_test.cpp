/*
 * Follows the registration of a device from its database row to the request sent to the back
 * office and back. A TSistemaGerenciamento is started and processed once; it inserts or refreshes
 * the row in sistema_dispositivo, sends it as JSON, and stores the id and the sent mark from the
 * outcome. No network is involved, because the web sender is replaced by a function that records
 * each request and gives the answer the test has prepared. Tests therefore set the answer before
 * they call ServicoProcessar.
 */
#include "foundation/ucGlobalRede.h"
#include "platform/http_rest.h"
#include "platform/json.h"
#include "service/ucSistemaDispositivo.h"
#include "service/ucSistemaGerenciamento.h"
#include "tests/service/ServiceDbTest.h"

#include <thread>

// Holds the recorded requests and the prepared answer that the replaced sender works with.
class DispositivoTest : public ServiceDbTest {
protected:
    void SetUp() override {
        ServiceDbTest::SetUp();
        RegistrarClasseSistemaDispositivo();
        // The sender first lets the caller fill the request and records it, and only then fails or
        // answers. A failed sending is therefore counted in rotas and pacotes as well.
        RegistrarEnviarRequisicaoWeb(
            [this](const TPreparaRequisicaoWeb& prepara, const TRespostaRequisicaoWeb& responde) {
                TRESTRequest req;
                prepara(req);
                rotas.push_back(req.Resource);
                // A request without a body is recorded as empty text, which keeps both lists the
                // same length and their indexes aligned.
                pacotes.push_back(req.BodyParameter() ? req.BodyParameter()->Value : "");
                if (falhar) throw Exception("sem rede");
                TRESTResponse resp;
                resp.StatusCode = status;
                resp.Content = resposta;
                if (responde) responde(resp);
            });
    }
    // The registered function holds a pointer to this fixture, so it is taken out before the
    // fixture goes away.
    void TearDown() override {
        RegistrarEnviarRequisicaoWeb({});
        ServiceDbTest::TearDown();
    }
    // Each call acts as a new start of the service, with its own connection and manager. A second
    // manager sends again at once, while a second ServicoProcessar on the same one is held back by
    // the interval.
    std::unique_ptr<TSistemaGerenciamento> Iniciado() {
        auto g = std::make_unique<TSistemaGerenciamento>(NovaConexao());
        g->ServicoIniciar(false);
        return g;
    }
    // Counts the members of the device object in request i: 8 while the row has no back office id,
    // 9 once it has one. An index that was never sent throws.
    size_t MembrosEnviados(size_t i) { return json::Parse(pacotes.at(i)).Get("dispositivoSistema")->Count(); }
    // Shows key, back office id and sent mark in one text, with nulls spelled out so that "not
    // set" can be told from 0 and false.
    std::string Linha() {
        return Scalar(
            "SELECT sid_cd_codigo || '|' || coalesce(sid_cd_sistema_dispositivo::text, 'null') || '|' || "
            "coalesce(sid_bl_integracao::text, 'null') FROM sistema_dispositivo");
    }

    std::vector<std::string> rotas, pacotes;
    int status = 200;
    std::string resposta;
    bool falhar = false;
};

TEST_F(DispositivoTest, FirstRunInsertsTheRowAndKeepsTheIdTheBackOfficeAnswers) {
    resposta = R"({"RET":"0","OBJ":{"SID_CD_SISTEMA_DISPOSITIVO":"57"}})";
    auto g = Iniciado();
    g->ServicoProcessar(0);
    ASSERT_EQ(rotas, std::vector<std::string>{"MORAVEN_PDV/REGISTRO_SISTEMA_DISPOSITIVO"});
    EXPECT_EQ(MembrosEnviados(0), 8u); // no id yet
    auto enviado = json::Parse(pacotes[0]);
    EXPECT_EQ(enviado.Get("dispositivoSistema")->Get("sidDsVersao")->AsString(), "25.06.5.1");
    EXPECT_EQ(enviado.Get("dispositivoSistema")->Get("sidDsBd")->AsString(),
              Scalar("SELECT current_database()"));
    EXPECT_EQ(Linha(), "1|57|true");
    EXPECT_EQ(Scalar("SELECT sid_ds_sistema || '|' || sid_ds_versao FROM sistema_dispositivo"),
              NomeExecutavel() + "|25.06.5.1");

    // The next run updates the same row and sends its id; an error answer still marks it sent.
    status = 500;
    // The empty body brings no id, so the 57 seen afterwards can only be the one stored by the
    // first run.
    resposta = "";
    auto g2 = Iniciado();
    g2->ServicoProcessar(0);
    ASSERT_EQ(pacotes.size(), 2u);
    EXPECT_EQ(MembrosEnviados(1), 9u);
    EXPECT_EQ(json::Parse(pacotes[1]).Get("dispositivoSistema")->Get("sidCdSistemaDispositivo")->AsString(),
              "57");
    EXPECT_EQ(Linha(), "1|57|true");
    EXPECT_EQ(Scalar("SELECT count(*) FROM sistema_dispositivo"), "1");
}

TEST_F(DispositivoTest, AnAnswerWithoutAnIdOrAFailedSendingChangesNothing) {
    resposta = R"({"RET":"0","OBJ":{}})";
    auto g = Iniciado();
    g->ServicoProcessar(0);
    // The row is inserted before the sending, so it exists here, but an answer without an id
    // leaves both the id and the sent mark null.
    EXPECT_EQ(Linha(), "1|null|null");

    falhar = true;
    auto g2 = Iniciado();
    g2->ServicoProcessar(0);
    EXPECT_EQ(Linha(), "1|null|false"); // refreshed, not sent
    EXPECT_NE(Log().find("ERRO->SistemaGerenciamento - RegistrarSistemaDispositivo - falha - sem rede"),
              std::string::npos);
}

TEST_F(DispositivoTest, AtMostOncePerInterval) {
    auto g = Iniciado();
    g->ServicoProcessar(0);
    // Called again at once on the same manager, it falls inside the interval and sends nothing.
    g->ServicoProcessar(0);
    EXPECT_EQ(pacotes.size(), 1u);
    // The interval is 1800 of the service's seconds, shortened here by TAVERNEL_SEGUNDO_MS.
    std::this_thread::sleep_for(
        std::chrono::milliseconds(kSegundosIntervaloDispositivo * MilissegundosPorSegundo() + 50));
    // The wait above ran 50 ms past the interval, so this call is due and makes the second
    // request.
    g->ServicoProcessar(0);
    EXPECT_EQ(pacotes.size(), 2u);
}

TEST_F(DispositivoTest, AFailedRefreshIsLoggedAndTheRowIsSentAllTheSame) {
    auto g = Iniciado();
    g->ServicoProcessar(0);
    // The refresh is refused: one error line and the statement after it, and the stored row is sent all the
    // same.
    Exec("ALTER TABLE sistema_dispositivo ADD CONSTRAINT recusa CHECK (sid_ds_ip_bd = 'nenhum') NOT VALID");
    // NOT VALID lets the constraint in beside the row already stored, yet PostgreSQL applies it to
    // every later update, including the refresh this second start attempts.
    auto g2 = Iniciado();
    g2->ServicoProcessar(0);
    const std::string log = Log();
    EXPECT_NE(log.find("ERRO->SistemaGerenciamento - RegistrarSistemaDispositivo - falha ao gravar - "),
              std::string::npos);
    // A single error is allowed: the refused refresh is logged, and the sending that follows must
    // not add another.
    EXPECT_EQ(testsupport::Occurrences(log, "ERRO->"), 1u) << log;
    EXPECT_NE(log.find("RegistrarSistemaDispositivo - falha sql - update sistema_dispositivo set"),
              std::string::npos);
    EXPECT_EQ(pacotes.size(), 2u);
}

// ---- values longer than their columns --------------------------------------------------------------------

// A program file name and a database name of 60 characters, and a database server of 24: the row is written
// with each value cut to its column, sent, and found again by the next registration.
TEST_F(DispositivoTest, ValuesLongerThanTheirColumnsAreCutAndTheRowIsWrittenAndSent) {
    // A server name longer than its column that still reaches the test cluster: its socket folder, with
    // slashes added that name the same folder.
    std::string servidor = Scalar("SELECT split_part(current_setting('unix_socket_directories'), ',', 1)");
    if (servidor.empty() || servidor[0] != '/') GTEST_SKIP() << "the test cluster has no socket folder";
    // Extra slashes at the end of a path do not change the folder it names, so the name grows to
    // 24 characters and still connects. The column keeps 20 of them.
    if (servidor.size() < 24) servidor += std::string(24 - servidor.size(), '/');
    ASSERT_GT(servidor.size(), 20u);
    // 21 + 39 characters make 60, and 9 + 51 do for the program below. That is more than the 50
    // their columns take but within PostgreSQL's limit of 63 bytes for a name, so the server does
    // not shorten the database name itself.
    const std::string banco = "tavernel_dispositivo_" + std::string(39, 'b');
    const std::string programa = "Tavernel_" + std::string(51, 'p');
    ASSERT_EQ(banco.size(), 60u);
    ASSERT_EQ(programa.size(), 60u);
    // An empty database: the manager makes the device table itself.
    Exec("DROP DATABASE IF EXISTS " + banco + " WITH (FORCE)");
    // The drop before this clears a database left by a run that stopped early, since a failed
    // assertion returns before the drop at the end.
    Exec("CREATE DATABASE " + banco + " TEMPLATE template0");

    InicializarAplicacao();
    Aplicacao->AppDef.InternalName = programa;
    // Opens a connection to the long-named database through the long server name; Exec and Scalar
    // stay on the fixture's own database.
    auto conectar = [&] {
        db::ConnectionSettings s;
        s.Host = servidor;
        s.Port = testsupport::PgPort();
        s.User = testsupport::PgUser();
        s.Database = banco;
        s.ApplicationName = "Tavernel";
        s.ConnectTimeoutSeconds = 10;
        auto c = std::make_unique<db::Connection>(s);
        c->Open();
        return c;
    };
    resposta = R"({"RET":"0","OBJ":{"SID_CD_SISTEMA_DISPOSITIVO":"57"}})";
    // The second start is the real check. It has to look for the row by the cut name; a search
    // with all 60 characters would find nothing, and the refresh with the stored id would not
    // happen.
    for (int inicio = 1; inicio <= 2; ++inicio) {
        SCOPED_TRACE(inicio);
        TSistemaGerenciamento g(conectar());
        g.ServicoIniciar(false);
        g.ServicoProcessar(0);
    }

    // The count of 1 shows that both starts used the same row, which also makes each min() simply
    // that row's value.
    EXPECT_EQ(conectar()
                  ->Query("SELECT count(*) || '|' || min(sid_ds_sistema) || '|' || min(sid_ds_bd) || '|' || "
                          "min(sid_ds_ip_bd) || '|' || min(sid_cd_sistema_dispositivo) || '|' || "
                          "bool_and(sid_bl_integracao) FROM sistema_dispositivo")
                  .Fields(0)
                  .AsString(),
              "1|" + programa.substr(0, 50) + "|" + banco.substr(0, 50) + "|" + servidor.substr(0, 20) +
                  "|57|true");
    ASSERT_EQ(pacotes.size(), 2u);
    // The second request is examined because it is built after the row was found again: it carries
    // the cut values and the id 57 from the first answer.
    const auto enviado = json::Parse(pacotes[1]);
    EXPECT_EQ(enviado.Get("dispositivoSistema")->Get("sidDsSistema")->AsString(), programa.substr(0, 50));
    EXPECT_EQ(enviado.Get("dispositivoSistema")->Get("sidDsIpBd")->AsString(), servidor.substr(0, 20));
    EXPECT_EQ(enviado.Get("dispositivoSistema")->Get("sidCdSistemaDispositivo")->AsString(), "57");
    // FORCE ends any session still open on the database, which would otherwise block the drop.
    Exec("DROP DATABASE IF EXISTS " + banco + " WITH (FORCE)");
}
