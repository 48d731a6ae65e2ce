/*
 * Exercises the back-office web layer from the choice of service to the log: token request, send
 * loop with its questions, general requests and the JSON sender. The fixture's Ip.ini points at a
 * loopback FakeHttpServer, so what was sent can be compared with the exact text expected.
 * ConexaoWeb() is one connection shared by the whole process; SetUp therefore resets its token and
 * limits, and the tests that change Servidor put it back. A test scripts replies with ReplyWith or
 * routes them by path with SetHandler, makes the call, then checks the recorded requests, the
 * token and the log.
 */
#include "backoffice/ConfigRetaguarda.h"
#include "backoffice/JsonConnection.h"
#include "backoffice/JsonPacote.h"
#include "backoffice/ujsonUtils.h"
#include "foundation/ucGlobal.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "records/ucEmpresa.h"
#include "tests/fakes/FakeHttpServer.h"
#include "tests/fakes/FakeMessageBoxes.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using fakes::FakeHttpServer;
using fakes::RecordedRequest;
using fakes::Reply;

namespace {

Reply Json(int status, const std::string& body) {
    Reply r;
    r.status = status;
    r.body = body;
    return r;
}

// TOK_CD_REDE is a quoted string while the other codes are numbers, so a test that expects rede to
// be 3 also proves that the reader takes a code in either form.
const char* kTokenReply =
    R"({"TOK_CD_REDE":"3","TOK_CD_UNIDADE_NEGOCIO":1,"TOK_CD_USUARIO":50,"TOK_CD_PERFIL":2,)"
    R"("TOK_CD_PERFIL_SERVIDOR":150,"TOK_CD_BANCO_DADOS":8,"TOK_TX_REFRESH_TOKEN":"REFRESH-SECRETO"})";

// A station root whose Ip.ini sends the process-wide connection to a loopback fake (local service), and a
// station database for the company record.
struct BackofficeWebTest : ::testing::Test {
    testsupport::TempStationRoot root;
    FakeHttpServer server;
    std::vector<int> pausas;

    void SetUp() override {
        paths::SetCommandLine(std::vector<std::string>{"Tavernel"});
        WriteIpIni("EXECUTAR=DEBUG\nURL_RETARGUARDA=" + server.Url() + "\n");
        // The connection outlives a test: a business unit left by an earlier one would make
        // ObterTokenPdv return without a request, so the token starts empty.
        TJsonConnection& c = ConexaoWeb();
        *c.Token = TJsonToken{};
        // ObterTokenPdv is given limits of its own; the tests compare these two values afterwards
        // to see that they are back in place. The 3 also governs the general request, where three
        // failures are followed by a fourth send.
        c.TentativaRequisicao = 3;
        c.ReadTimeout = 179;
        // Records the pauses between attempts instead of sleeping, so the retry test runs at once
        // and can check their length.
        c.Aguardar = [this](int ms) { pausas.push_back(ms); };
    }
    void TearDown() override {
        // The command line, message boxes and format settings live outside the fixture, so a
        // change made by one test would otherwise carry over to the next.
        paths::SetCommandLine(std::vector<std::string>{"Tavernel"});
        ui::SetMessageBoxes(nullptr);
        ResetFormatSettings();
    }
    // Each call writes the section anew: with "PERFIL=7\n" alone, EXECUTAR and URL_RETARGUARDA are
    // gone and the remote service is chosen.
    void WriteIpIni(const std::string& body) const { root.WriteFile("Conf/Ip.ini", "[SERVIDOR]\n" + body); }
    void UseStationDb(const testsupport::PgTestDb& db) const {
        root.WriteFile("Conf/PDVService.ini",
                       "[BANCO DE DADOS]\nIP=" + testsupport::PgHost() + "\nPORTA=" + testsupport::PgPort() +
                           "\nNOME_BASE=" + db.Name() + "\nUSUARIO=" + testsupport::PgUser() + "\n");
    }
    std::vector<std::string> Log() const { return testsupport::LogMessages(root.Path()); }
    // Token and business requests reach the same server, so counts for one route need this filter;
    // the order of arrival is kept.
    std::vector<RecordedRequest> Requests(const std::string& path) const {
        std::vector<RecordedRequest> out;
        for (auto& r : server.Requests())
            if (r.path == path) out.push_back(r);
        return out;
    }
    // The token data is there: no token request before a send.
    void WithBusinessUnit() const { ConexaoWeb().Token->unidade_negocio = 1; }
};

} // namespace

TEST(PacoteJson, SendsThroughItsConnection) {
    // Without a connection the send fails before any request, and the message carries the
    // component's Name.
    TPacoteJson p;
    p.Name = "pjDados";
    try {
        p.Enviar();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Nenhum JsonConnection foi especificado para o componente pjDados");
    }
    FakeHttpServer server;
    server.ReplyWith({Json(200, R"({"RET":0})")});
    TJsonConnection c;
    // Both addresses lead to the fake, so the test does not depend on which service the connection
    // picks.
    c.Local = c.Servidor = server.Url();
    p.JsonConnection = &c;
    p.Rotina = "R";
    p.Funcao = "F";
    p.Pacote = R"({"A":""})";
    EXPECT_TRUE(p.Enviar(false));
    EXPECT_EQ(p.retorno, R"({"RET":0})");
    EXPECT_EQ(server.Last().path, "/R/F");
    // The member with the empty string was dropped on the way out, which leaves an empty object.
    EXPECT_EQ(server.Last().body, "{}");
}

TEST_F(BackofficeWebTest, ServiceChoiceFromTheCommandLineAndIpIni) {
    // An empty ipIni means that no Ip.ini is written, and an empty log that no conexaoWeb line is
    // expected. For the production service the rows show an order of precedence: a token profile
    // of 150 beats PERFIL=7, PERFIL=7 beats the default, and a missing or non-numeric PERFIL gives
    // 104. DEBUG selects the local service as the first argument, but not when it follows CONFIG.
    struct Case {
        std::vector<std::string> args;
        std::string ipIni;
        int perfilDoToken;
        TServidor servico;
        std::string endereco; // Local or Servidor, by the service
        int perfil;
        std::string log;
    };
    // Taken from a default configuration, so the expected addresses follow any change to those
    // defaults.
    const std::string producao = ConfigRetaguarda().ServidorProducao;
    const std::string homologacao = ConfigRetaguarda().ServidorHomologacao;
    // One case a row (not laid out by clang-format, which would put a row's every field on a line of its own).
    // clang-format off
    const std::vector<Case> cases = {
        {{"Tavernel", "DEBUG"}, "", 0, TServidor::servicoLocal, "http://localhost:8080", 0,
         "conexaoWeb - servicoLocal - http://localhost:8080"},
        {{"Tavernel"}, "EXECUTAR=DEBUG\nURL_RETARGUARDA=http://127.0.0.1:9\n", 0, TServidor::servicoLocal,
         "http://127.0.0.1:9", 0, "conexaoWeb - servicoLocal - http://127.0.0.1:9"},
        {{"Tavernel", "CONFIG", "DEBUG"}, "", 0, TServidor::servicoRemoto, producao, 104, ""},
        {{"Tavernel"}, "PERFIL=7\n", 0, TServidor::servicoRemoto, producao, 7, ""},
        {{"Tavernel"}, "PERFIL=sete\n", 0, TServidor::servicoRemoto, producao, 104, ""},
        {{"Tavernel"}, "PERFIL=7\n", 150, TServidor::servicoRemoto, producao, 150, ""},
        {{"Tavernel", "HOMOLOGACAO"}, "", 0, TServidor::servicoRemoto, homologacao, 0,
         "conexaoWeb - servicoRemoto - " + homologacao},
    };
    // clang-format on
    for (const Case& k : cases) {
        SCOPED_TRACE(k.args.back() + " / " + k.ipIni);
        // A root for each row keeps the Ip.ini and the log lines of the row before out of this
        // one.
        testsupport::TempStationRoot own;
        if (!k.ipIni.empty()) own.WriteFile("Conf/Ip.ini", "[SERVIDOR]\n" + k.ipIni);
        paths::SetCommandLine(k.args);
        TJsonConnection& c = ConexaoWeb();
        // The HOMOLOGACAO row shows that the choice can overwrite Servidor, so each row starts
        // again from production.
        c.Servidor = producao;
        c.Token->servidor_perfil = k.perfilDoToken;
        DefinirServicoWeb();
        EXPECT_EQ(c.Servico, k.servico);
        EXPECT_EQ(k.servico == TServidor::servicoLocal ? c.Local : c.Servidor, k.endereco);
        EXPECT_EQ(c.Token->servidor_perfil, k.perfil);
        auto lines = testsupport::StartingWith(testsupport::LogMessages(own.Path()), "conexaoWeb");
        EXPECT_EQ(lines.empty() ? "" : lines.back(), k.log);
    }
    // The last row leaves the homologation address on the shared connection.
    ConexaoWeb().Servidor = producao;
}

TEST_F(BackofficeWebTest, CompanyAndTokenDataFromTheService) {
    testsupport::PgTestDb db({"station_schema.sql", "station_data.sql"});
    UseStationDb(db);
    // The unit comes from the station database and is the one that travels as UNIDADE_NEGOCIO in
    // the token request below.
    EXPECT_EQ(EmpresaWeb().unn_cd_unidade_negocio, 1);

    server.ReplyWith({Json(200, kTokenReply)});
    ObterTokenPdv(1, 5);
    auto got = Requests("/MORAVEN_PDV/TOKEN_PDV");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].body, R"({"VERSAO":"25.06.1.1","UNIDADE_NEGOCIO":1})");
    const TJsonToken& t = *ConexaoWeb().Token;
    EXPECT_EQ(t.rede, 3);
    EXPECT_EQ(t.unidade_negocio, 1);
    EXPECT_EQ(t.usuario, 50);
    EXPECT_EQ(t.perfil, 2);
    EXPECT_EQ(t.servidor_perfil, 150);
    EXPECT_EQ(t.db, 8);
    EXPECT_EQ(t.refresh_token, "REFRESH-SECRETO");
    // The reply has no such member: this value is filled in on the client side.
    EXPECT_EQ(t.origemAuditoria, "L");
    EXPECT_EQ(ConexaoWeb().TentativaRequisicao, 3);
    EXPECT_EQ(ConexaoWeb().ReadTimeout, 179);

    // With a business unit nothing more is asked.
    ObterTokenPdv(1, 5);
    EXPECT_EQ(server.Count(), 1u);

    // The refresh token never reaches the log.
    for (const auto& line : Log())
        EXPECT_EQ(line.find("REFRESH-SECRETO"), std::string::npos) << line;
    // Proves that the reply was logged at all; without it the loop above would also pass on a log
    // that lacks the reply.
    EXPECT_FALSE(testsupport::StartingWith(Log(), "Retorno:").empty());

    // A reply with business unit 0 makes the next call ask again; one that lacks a member fails.
    ConexaoWeb().Token->unidade_negocio = 0;
    // An empty script hands the answers over to the handler, which the server consults only when
    // nothing is scripted.
    server.ReplyWith({});
    server.SetHandler([](const RecordedRequest& r) {
        if (r.path == "/access_token") return Json(200, R"({"access_token":"B","expires_in":600})");
        return Json(200, R"({"TOK_CD_REDE":1,"TOK_CD_UNIDADE_NEGOCIO":0})");
    });
    EXPECT_THROW(ObterTokenPdv(1, 5), EJSONException);
    EXPECT_EQ(ConexaoWeb().Token->unidade_negocio, 0);
}

TEST_F(BackofficeWebTest, AnUnreadableTokenReplyLeavesTheTokenToBeAskedForAgain) {
    testsupport::PgTestDb db({"station_schema.sql", "station_data.sql"});
    UseStationDb(db);
    // The replies go out in turn: the HTML page makes the first call throw, and the second call
    // gets the valid token.
    server.ReplyWith({Json(200, "<html>manutencao</html>"), Json(200, kTokenReply)});
    EXPECT_THROW(ObterTokenPdv(1, 5), EJSONException);
    EXPECT_EQ(ConexaoWeb().Token->unidade_negocio, 0);

    ObterTokenPdv(1, 5);
    // Two requests prove that the failed read left no business unit behind, since with one the
    // second call would have sent nothing.
    EXPECT_EQ(Requests("/MORAVEN_PDV/TOKEN_PDV").size(), 2u);
    EXPECT_EQ(ConexaoWeb().Token->unidade_negocio, 1);
    EXPECT_EQ(ConexaoWeb().Token->usuario, 50);
    EXPECT_EQ(ConexaoWeb().Token->refresh_token, "REFRESH-SECRETO");
}

TEST_F(BackofficeWebTest, UnreachableTokenServiceRetriesOnceAndTimeOutNotAtAll) {
    testsupport::PgTestDb db({"station_schema.sql", "station_data.sql"});
    UseStationDb(db);
    // The inner server is destroyed at the end of the block, which leaves an address where nothing
    // listens any more.
    std::string gone;
    {
        FakeHttpServer closed;
        gone = closed.Url();
    }
    WriteIpIni("EXECUTAR=DEBUG\nURL_RETARGUARDA=" + gone + "\n");
    EXPECT_THROW(ObterTokenPdv(1, 5), Exception);
    // One pause means one retry, after 1000 ms; the connection's own value of 3 attempts does not
    // apply to this call.
    EXPECT_EQ(pausas, (std::vector<int>{1000}));
    EXPECT_EQ(ConexaoWeb().Token->unidade_negocio, 0);
    EXPECT_EQ(ConexaoWeb().TentativaRequisicao, 3);
    EXPECT_EQ(ConexaoWeb().ReadTimeout, 179);

    WriteIpIni("EXECUTAR=DEBUG\nURL_RETARGUARDA=" + server.Url() + "\n");
    Reply slow = Json(200, kTokenReply);
    // The answer takes 1500 ms, longer than the limit of 1 passed below, so the client gives up
    // while the server still waits.
    slow.delayMs = 1500;
    server.ReplyWith({slow});
    pausas.clear();
    EXPECT_THROW(ObterTokenPdv(1, 1), Exception);
    // The fake records a request before it delays the answer, so the timed-out one counts; a retry
    // would make this 2.
    EXPECT_EQ(server.Count(), 1u);
    EXPECT_TRUE(pausas.empty());
    EXPECT_EQ(ConexaoWeb().Token->unidade_negocio, 0);
}

TEST_F(BackofficeWebTest, SendLoopAnswersTheServicesQuestions) {
    WithBusinessUnit();
    // The unique_ptr below takes ownership; the raw pointer is kept just to read asked and is good
    // only while these boxes are installed.
    auto* boxes = new fakes::AnsweringBoxes(ui::Answer::No);
    ui::SetMessageBoxes(std::unique_ptr<ui::MessageBoxes>(boxes));
    struct Case {
        std::string pacote, reenviado;
    };
    // The answer No goes back as "N" in a member named by the reply's TAG. When the package is an
    // array, the member is added inside its element and not beside it.
    for (const Case& k : {Case{R"([{"A":1}])", R"([{"A":1,"CONFIRMA":"N"}])"},
                          Case{R"({"A":1})", R"({"A":1,"CONFIRMA":"N"})"}}) {
        server.ReplyWith({Json(200, R"({"PER":"Confirma o envio?","TAG":"CONFIRMA"})"),
                          Json(200, R"({"RET":"0","OBJ":{}})")});
        // Starts from a point so that the comma expected after the call can only come from the
        // call itself.
        FormatSettings().DecimalSeparator = '.';
        std::string retorno;
        RequisitarWeb("MORAVEN_PDV", "ENVIO", k.pacote, true, false, retorno);
        EXPECT_EQ(server.Last().body, k.reenviado);
        EXPECT_EQ(retorno, R"({"RET":"0","OBJ":{}})");
        EXPECT_EQ(FormatSettings().DecimalSeparator, ',');
        EXPECT_EQ(boxes->asked.back().text, "Confirma o envio?");
    }
    auto log = Log();
    EXPECT_FALSE(testsupport::StartingWith(log, "Rotina:MORAVEN_PDV").empty());
    EXPECT_FALSE(testsupport::StartingWith(log, "Funcao:ENVIO").empty()); // the log removes accents
    EXPECT_FALSE(testsupport::StartingWith(log, "Pacote:{\"A\":1}").empty());

    // The old content shows that this call, with false as its fourth argument, empties retorno
    // even though the service sent data.
    std::string retorno = "x";
    server.ReplyWith({Json(200, R"({"RET":"0","LIS":[1]})")});
    RequisitarWeb("MORAVEN_PDV", "LISTA", "{}", false, false, retorno);
    EXPECT_EQ(retorno, "");

    // The single scripted reply is repeated, so the same error answers the three calls that
    // follow.
    server.ReplyWith({Json(200, R"({"RET":"1","MEN":"erro"})")});
    EXPECT_THROW(RequisitarWeb("MORAVEN_PDV", "LISTA", "{}", false, false, retorno), EAbort);
    EXPECT_EQ(FormatSettings().DecimalSeparator, ',');
    RequisitarWeb("MORAVEN_PDV", "LISTA", "{}", false, true, retorno); // untreated: the reply as it came
    EXPECT_EQ(retorno, R"({"RET":"1","MEN":"erro"})");
    // TOKEN_PDV gets its reply back as it came although the last flag is false, where LISTA threw
    // EAbort for the same text.
    RequisitarWeb("MORAVEN_PDV", "TOKEN_PDV", "{}", false, false, retorno);
    EXPECT_EQ(retorno, R"({"RET":"1","MEN":"erro"})");
}

TEST_F(BackofficeWebTest, ASendLoopWhoseServiceAsksForeverStopsAfterTenRounds) {
    WithBusinessUnit();
    auto* boxes = new fakes::AnsweringBoxes(ui::Answer::Yes);
    ui::SetMessageBoxes(std::unique_ptr<ui::MessageBoxes>(boxes));
    server.ReplyWith({Json(200, R"({"PER":"De novo?","TAG":"CONFIRMA"})")});
    std::string retorno;
    try {
        RequisitarWeb("MORAVEN_PDV", "ENVIO", R"({"A":1})", false, false, retorno);
        FAIL() << "the loop ended by itself";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), kMensagemRodadas);
    }
    // Ten requests but nine boxes: the tenth reply asks again, and the limit raises the exception
    // before that question is shown.
    EXPECT_EQ(server.Count(), 10u);
    EXPECT_EQ(boxes->asked.size(), 9u);
    EXPECT_EQ(FormatSettings().DecimalSeparator, ',');
}

TEST_F(BackofficeWebTest, GeneralRequestSendsOnceThroughTheTransport) {
    WithBusinessUnit();
    // Three failures and a success use up the first send and the three retries allowed by
    // TentativaRequisicao, 1 + 3 = 4 requests.
    server.ReplyWith({Json(500, ""), Json(500, ""), Json(500, ""), Json(200, R"({"OK":true})")});
    int calls = 0;
    int status = 0;
    EnviarRequisicaoWeb(
        [&](TRESTRequest& r) {
            ++calls;
            EXPECT_EQ(r.Accept, "application/json");
            r.Method = TRESTRequestMethod::rmPOST;
            r.AddBody(R"({"A":"","B":1})", "application/json");
        },
        [&](TRESTResponse& resp) { status = resp.StatusCode; });
    // The retries happen below the callback: the request is set up once and the same one is sent
    // four times.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(server.Count(), 4u);
    EXPECT_EQ(server.Last().path, "/"); // no resource: the base address itself
    EXPECT_EQ(server.Last().body, R"({"B":1})");
    EXPECT_FALSE(testsupport::StartingWith(Log(), "Recurso da requisicao nao definido.").empty());
}

TEST_F(BackofficeWebTest, JsonSenderThroughTheRegisteredRequest) {
    testsupport::PgTestDb db({"station_schema.sql", "station_data.sql"});
    UseStationDb(db);
    // EnviarPacoteJson sends through the function registered here; the last line of the test
    // removes it again, as the registration would outlive the test.
    RegistrarRequisicaoWeb();
    // The one call below leads to three kinds of request, so the answers are chosen by path and do
    // not depend on their order.
    server.SetHandler([](const RecordedRequest& r) {
        if (r.path == "/MORAVEN_PDV/TOKEN_PDV") return Json(200, kTokenReply);
        if (r.path == "/access_token") return Json(200, R"({"access_token":"BEARER-1","expires_in":600})");
        return Json(201, "{}");
    });
    json::Value obj = json::Parse(R"({"dispositivoSistema":{"sidDsSistema":"Tavernel"}})");
    EXPECT_EQ(EnviarPacoteJson("MORAVEN_PDV/REGISTRO_SISTEMA_DISPOSITIVO", obj), "{}");
    auto sent = Requests("/MORAVEN_PDV/REGISTRO_SISTEMA_DISPOSITIVO");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, obj.ToJson());
    EXPECT_EQ(sent[0].Header("Authorization"), "Bearer BEARER-1");
    // The profile 150 and the database 8 come from kTokenReply, which shows that the token was
    // fetched before the headers were built.
    EXPECT_EQ(sent[0].Header("servidorPerfil"), "150");
    EXPECT_EQ(sent[0].Header("db"), "8");
    EXPECT_EQ(Requests("/MORAVEN_PDV/TOKEN_PDV").size(), 1u);
    EXPECT_EQ(Requests("/access_token").size(), 1u);
    EXPECT_FALSE(testsupport::StartingWith(Log(), "EnviarPacoteJson: {\"dispositivoSistema\"").empty());

    // With status 404 the body "{}" is not handed back: the caller gets an empty string and no
    // exception.
    server.SetHandler([](const RecordedRequest&) { return Json(404, "{}"); });
    EXPECT_EQ(EnviarPacoteJson("MORAVEN_PDV/REGISTRO_SISTEMA_DISPOSITIVO", obj), "");
    RegistrarEnviarRequisicaoWeb(nullptr);
}

TEST_F(BackofficeWebTest, ProductionProfileTravelsInTheHeader) {
    WithBusinessUnit();
    WriteIpIni("PERFIL=7\n");
    TJsonConnection& c = ConexaoWeb();
    const std::string producao = c.Servidor;
    // Ip.ini now names no local service, so the production route is taken; its address is replaced
    // by the fake's for this test, here with a trailing slash.
    c.Servidor = server.Url() + "/";
    EnviarRequisicaoWeb([](TRESTRequest& r) { r.Resource = "x"; }, nullptr);
    EXPECT_EQ(server.Last().Header("servidorPerfil"), "7");
    EXPECT_EQ(c.Servico, TServidor::servicoRemoto);
    // Puts the shared connection back on its real address for the tests that follow.
    c.Servidor = producao;
}

// An answer cut short, or followed by other bytes, is no JSON the reader takes: its tokens stay out of the
// log all the same.
TEST_F(BackofficeWebTest, AReplyThatIsNotWholeJsonKeepsItsTokensOutOfTheLog) {
    WithBusinessUnit();
    for (const std::string corpo : {R"({"RET":"0","TOK_TX_REFRESH_TOKEN":"SEGREDO-1","OBJ":{"a")",
                                    R"({"RET":"0","access_token":"SEGREDO-2"}<html>fim</html>)"}) {
        server.ReplyWith({Json(200, corpo)});
        std::string retorno;
        RequisitarWeb("MORAVEN_PDV", "ENVIO", "{}", false, false, retorno);
        // A reply that cannot be parsed is returned untouched, tokens included, even with false as
        // the fourth argument; the masking concerns only the log.
        EXPECT_EQ(retorno, corpo);
    }
    const auto log = Log();
    for (const auto& line : log)
        EXPECT_EQ(line.find("SEGREDO"), std::string::npos) << line;
    // The text around the token must survive as well: only the value becomes "****", and the cut
    // end or the trailing HTML stays readable.
    EXPECT_FALSE(
        testsupport::StartingWith(log, R"(Retorno:{"RET":"0","TOK_TX_REFRESH_TOKEN":"****","OBJ":{"a")")
            .empty());
    EXPECT_FALSE(
        testsupport::StartingWith(log, R"(Retorno:{"RET":"0","access_token":"****"}<html>fim</html>)")
            .empty());
}
