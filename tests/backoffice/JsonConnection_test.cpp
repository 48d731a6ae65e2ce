#include "backoffice/ConfigRetaguarda.h"
#include "backoffice/JsonConnection.h"
#include "platform/mainthread.h"
#include "platform/ui.h"
#include "tests/fakes/FakeHttpServer.h"
#include "tests/fakes/FakeMessageBoxes.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using fakes::FakeHttpServer;
using fakes::RecordedRequest;
using fakes::Reply;

namespace {

Reply Json(int status, const std::string& body,
           std::vector<std::pair<std::string, std::string>> headers = {}) {
    Reply r;
    r.status = status;
    r.body = body;
    r.headers = std::move(headers);
    return r;
}

struct JsonConnectionTest : ::testing::Test {
    FakeHttpServer server;
    TJsonConnection c;
    std::vector<int> pausas;
    std::vector<std::pair<std::string, int>> erros;

    void SetUp() override {
        c.Local = server.Url();
        c.Servidor = server.Url();
        c.Aguardar = [this](int ms) { pausas.push_back(ms); };
        c.OnSetErro = [this](const std::string& m, int r) { erros.emplace_back(m, r); };
    }
    void TearDown() override { ui::SetMessageBoxes(nullptr); }

    // A GET to "dados" with the default time-out.
    bool Get(TRESTRequest& req) {
        req.Resource = "dados";
        return c.Request(req);
    }
    // An address where nothing listens.
    static std::string SemServidor() {
        FakeHttpServer closed;
        return closed.Url();
    }
    std::vector<RecordedRequest> Requests(const std::string& path) const {
        std::vector<RecordedRequest> out;
        for (auto& r : server.Requests())
            if (r.path == path) out.push_back(r);
        return out;
    }
};

} // namespace

TEST(JsonToken, TextHoldsTheMembersThatAreSet) {
    TJsonToken t;
    EXPECT_EQ(t.ToString(), R"({"TOK_FL_LOG":"N"})");
    t.usuario = 5;
    t.timezone_offset = "-0300";
    EXPECT_EQ(t.ToString(), R"({"TOK_CD_USUARIO":5,"TOK_DS_TIMEZONE_OFFSET":"-0300","TOK_FL_LOG":"N"})");
    t.refresh_token = "r1";
    t.depuracao = true;
    t.maquina = 3;
    t.origemAuditoria = "L";
    t.db = 9; // not part of the text
    EXPECT_EQ(t.ToString(), R"({"TOK_CD_USUARIO":5,"TOK_DS_TIMEZONE_OFFSET":"-0300","TOK_FL_LOG":"S",)"
                            R"("TOK_CD_MAQUINA":3,"ORIGEM_AUDITORIA":"L","TOK_DS_REFRESH_TOKEN":"r1"})");
}

TEST(JsonConnection, StateAfterCreate) {
    TJsonConnection c;
    EXPECT_EQ(c.ReadTimeout, 179);
    EXPECT_EQ(c.TentativaRequisicao, 3);
    EXPECT_EQ(c.Servico, TServidor::servicoLocal);
    ASSERT_TRUE(c.Token);
    EXPECT_EQ(c.Token->Name, "Token");
    EXPECT_TRUE(c.Token->access_token.FAccessToken.empty());
}

TEST_F(JsonConnectionTest, BothAddressesAreRequiredLocalFirst) {
    TRESTRequest req;
    c.Local.clear();
    c.Servidor.clear();
    try {
        c.Request(req);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Endereço para serviço local não informado.");
    }
    c.Local = server.Url();
    try {
        c.Request(req);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Endereço para serviço remoto não informado.");
    }
    EXPECT_EQ(server.Count(), 0u);
}

TEST_F(JsonConnectionTest, SessionHeadersAndTimeOut) {
    TRESTRequest req;
    EXPECT_TRUE(Get(req));
    RecordedRequest got = server.Last();
    EXPECT_EQ(got.Header("servidorPerfil"), "0");
    EXPECT_FALSE(got.HasHeader("db"));
    EXPECT_FALSE(got.HasHeader("Authorization"));
    EXPECT_EQ(got.Header("Accept-Encoding"), "gzip");
    EXPECT_EQ(req.Timeout, 179000);
    EXPECT_FALSE(c.Token->timezone_offset.empty());

    // An expired token without a refresh token is still sent.
    c.Token->db = 12;
    c.Token->servidor_perfil = 104;
    c.Token->access_token.FAccessToken = "velho";
    c.Token->access_token.FValidoAte = IncDay(Now(), -1);
    TRESTRequest other;
    other.Timeout = 4000;
    Get(other);
    got = server.Last();
    EXPECT_EQ(got.Header("db"), "12");
    EXPECT_EQ(got.Header("servidorPerfil"), "104");
    EXPECT_EQ(got.Header("Authorization"), "Bearer velho");
    EXPECT_EQ(other.Timeout, 4000);
    EXPECT_TRUE(Requests("/access_token").empty());
}

TEST_F(JsonConnectionTest, TokenObtainedWithTheRefreshTokenAndRenewedWhenExpired) {
    int tokens = 0;
    server.SetHandler([&](const RecordedRequest& r) {
        if (r.path == "/access_token")
            return Json(200, "{\"access_token\":\"T" + std::to_string(++tokens) + "\"}");
        return Json(200, "");
    });
    c.Token->refresh_token = "REFRESH";
    c.Token->usuario = 5;
    TRESTRequest req;
    EXPECT_TRUE(Get(req));
    auto tokenReqs = Requests("/access_token");
    ASSERT_EQ(tokenReqs.size(), 1u);
    EXPECT_EQ(tokenReqs[0].method, "POST");
    EXPECT_EQ(tokenReqs[0].Param("code"), c.Token->ToString());
    EXPECT_NE(tokenReqs[0].Param("code").find("\"TOK_DS_REFRESH_TOKEN\":\"REFRESH\""), std::string::npos);
    EXPECT_FALSE(tokenReqs[0].HasHeader("servidorPerfil"));
    EXPECT_FALSE(tokenReqs[0].HasHeader("Authorization"));
    EXPECT_EQ(server.Last().Header("Authorization"), "Bearer T1");
    EXPECT_EQ(c.Token->access_token.FExpiresIn, 0);

    // Without "expires_in" the token expired 30 s before it arrived: the next request obtains another.
    TRESTRequest again;
    Get(again);
    EXPECT_EQ(Requests("/access_token").size(), 2u);
    EXPECT_EQ(server.Last().Header("Authorization"), "Bearer T2");

    // One valid for an hour is kept.
    server.SetHandler([&](const RecordedRequest& r) {
        if (r.path == "/access_token") return Json(200, R"({"access_token":"LONGO","expires_in":3600})");
        return Json(200, "");
    });
    c.Token->access_token = {};
    TRESTRequest a, b;
    Get(a);
    Get(b);
    EXPECT_EQ(Requests("/access_token").size(), 3u);
    EXPECT_EQ(server.Last().Header("Authorization"), "Bearer LONGO");
}

TEST_F(JsonConnectionTest, RefusedTokenRequestFailsWithItsContent) {
    server.SetHandler([](const RecordedRequest& r) {
        return r.path == "/access_token" ? Json(403, "token recusado") : Json(401, "");
    });
    TRESTRequest req;
    try {
        Get(req);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "token recusado");
    }
    EXPECT_EQ(Requests("/access_token").size(), 1u);
    EXPECT_TRUE(pausas.empty());
}

// A refused renewal fails with the reply's content, which the callers log: a reply that echoes the code
// sent (it holds the refresh token) or hands back tokens without the access token quotes none of them, and
// keeps what says why.
TEST_F(JsonConnectionTest, RefusedRenewalQuotesNoToken) {
    struct Caso {
        int status;
        std::string corpo;
    };
    const std::vector<Caso> casos{
        {400, R"({"error":"invalid_grant","code":"{\"TOK_DS_REFRESH_TOKEN\":\"R-SECRETO\"}"})"},
        {200, R"({"error":"invalid_grant","access_token":null,"refresh_token":"N-SECRETO"})"},
        {200, R"({"error":"invalid_grant","Access_Token":"A-SECRETO"})"},
        {502,
         "<html>invalid_grant: code=%7B%22TOK_DS_REFRESH_TOKEN%22%3A%22R-SECRETO%22%7D R-SECRETO</html>"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.corpo);
        server.SetHandler([&](const RecordedRequest& r) {
            return r.path == "/access_token" ? Json(k.status, k.corpo) : Json(401, "");
        });
        c.Token->refresh_token = "R-SECRETO";
        c.Token->access_token = {};
        TRESTRequest req;
        try {
            Get(req);
            FAIL();
        } catch (const Exception& e) {
            const std::string m = e.what();
            EXPECT_EQ(m.find("SECRETO"), std::string::npos) << m;
            EXPECT_NE(m.find("invalid_grant"), std::string::npos) << m;
        }
    }
}

TEST_F(JsonConnectionTest, RepeatedUnauthorisedRepliesEndInTheLoopFailure) {
    server.SetHandler([](const RecordedRequest& r) {
        return r.path == "/access_token" ? Json(200, R"({"access_token":"X","expires_in":600})")
                                         : Json(401, "");
    });
    TRESTRequest req;
    try {
        Get(req);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Requisições em loop. Talvez falte @RestController e @RequestMapping.");
    }
    EXPECT_EQ(Requests("/dados").size(), 5u);
    EXPECT_EQ(Requests("/access_token").size(), 4u);
}

TEST_F(JsonConnectionTest, ABearerRedirectedToAnotherPortFailsAtOnce) {
    FakeHttpServer outro;
    c.Token->access_token.FAccessToken = "BEARER-SECRETO";
    c.Token->access_token.FValidoAte = IncDay(Now(), 1);
    server.ReplyWith({Json(302, "", {{"Location", outro.Url() + "/dados"}})});
    TRESTRequest req;
    try {
        Get(req);
        FAIL() << "the redirect was followed";
    } catch (const EHttpRedirecionamento& e) {
        EXPECT_NE(std::string(e.what()).find(outro.Url() + "/dados"), std::string::npos) << e.what();
    }
    EXPECT_EQ(server.Count(), 1u) << "a refusal is not retried";
    EXPECT_TRUE(pausas.empty());
    EXPECT_EQ(outro.Count(), 0u);
}

TEST_F(JsonConnectionTest, ServerErrorsAreRetriedWithGrowingPauses) {
    server.ReplyWith({Json(503, "indisponivel")});
    TRESTRequest req;
    EXPECT_FALSE(Get(req));
    EXPECT_EQ(server.Count(), 4u);
    EXPECT_EQ(pausas, (std::vector<int>{1000, 2000, 3000}));
    ASSERT_EQ(erros.size(), 1u);
    EXPECT_EQ(erros[0], (std::pair<std::string, int>{"indisponivel", 503}));

    // The service says it is its own error: no retry.
    server.ReplyWith({Json(500, R"({"RET":1,"DET":"falhou"})", {{"X-Brisolt-Erro-Codigo", "10"}})});
    erros.clear();
    TRESTRequest once;
    EXPECT_FALSE(Get(once));
    EXPECT_EQ(server.Count(), 5u);
    EXPECT_EQ(erros.at(0), (std::pair<std::string, int>{"falhou", 1}));

    // Three failures, then the reply.
    server.ReplyWith({Json(500, ""), Json(500, ""), Json(500, ""), Json(200, R"({"OK":1})")});
    TRESTRequest later;
    EXPECT_TRUE(Get(later));
    EXPECT_EQ(later.Response()->Content, R"({"OK":1})");
}

TEST_F(JsonConnectionTest, TransportFailuresRetriedTimeOutsNot) {
    Reply slow = Json(200, "");
    slow.delayMs = 1500;
    server.ReplyWith({slow});
    TRESTRequest req;
    req.Timeout = 200;
    EXPECT_THROW(Get(req), EHttpTimeout);
    EXPECT_EQ(server.Count(), 1u);
    EXPECT_TRUE(pausas.empty());

    c.Local = SemServidor();
    TRESTRequest refused;
    EXPECT_THROW(Get(refused), EHttpError);
    EXPECT_EQ(pausas, (std::vector<int>{1000, 2000, 3000}));
    c.TentativaRequisicao = 0;
    pausas.clear();
    TRESTRequest single;
    EXPECT_THROW(Get(single), EHttpError);
    EXPECT_TRUE(pausas.empty());
}

// The token's renewal follows the rule of every other exchange: a renewal that times out is asked once,
// one that meets no server is tried again.
TEST_F(JsonConnectionTest, TheTokensRenewalIsRetriedAsEveryExchangeIs) {
    Reply slow = Json(200, R"({"access_token":"T","expires_in":600})");
    slow.delayMs = 1500;
    server.SetHandler(
        [&](const RecordedRequest& r) { return r.path == "/access_token" ? slow : Json(200, ""); });
    c.Token->refresh_token = "REFRESH";
    c.ReadTimeout = 1;
    TRESTRequest req;
    EXPECT_THROW(Get(req), EHttpTimeout);
    EXPECT_EQ(Requests("/access_token").size(), 1u);
    EXPECT_TRUE(Requests("/dados").empty());
    EXPECT_TRUE(pausas.empty());

    c.Local = SemServidor();
    TRESTRequest refused;
    EXPECT_THROW(Get(refused), EHttpError);
    EXPECT_EQ(pausas, (std::vector<int>{1000, 2000, 3000}));
}

TEST_F(JsonConnectionTest, ReplyPacketsDecideTheResult) {
    struct Case {
        Reply reply;
        bool result;
        std::vector<std::pair<std::string, int>> events;
    };
    const std::vector<Case> cases = {
        {Json(200, ""), true, {}},
        {Json(200, R"({"RET":0,"MEN":"gravado"})"), true, {{"gravado", 0}}},
        {Json(200, R"({"RET":"3","MEN":["a","b"]})"), false, {{R"(["a","b"])", 3}}},
        {Json(200, R"({"RET":1,"DET":"detalhe"})"), false, {{"detalhe", 1}}},
        {Json(200, R"({"RET":2,"MEN":"x"})"), false, {}},
        {Json(200, R"({"MEN":"sem RET"})"), true, {{R"({"MEN":"sem RET"})", 200}}},
        {Json(200, R"([{"LIS":[1]},{"TAG":"X"}])"), true, {}},
        {Json(200, R"({"OBJ":{"A":1}})"), true, {}},
        {Json(400, "pedido ruim"), false, {{"pedido ruim", 400}}},
        {Json(404, R"({"RET":0,"MEN":"nada"})"), false, {{"nada", 0}}},
    };
    int after = 0;
    c.OnSetAfterRequest = [&] { ++after; };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].reply.body);
        erros.clear();
        server.ReplyWith({cases[i].reply});
        TRESTRequest req;
        EXPECT_EQ(Get(req), cases[i].result);
        EXPECT_EQ(erros, cases[i].events);
        EXPECT_EQ(after, static_cast<int>(i + 1));
    }
    server.ReplyWith({Json(200, R"({"RET":"x","MEN":"m"})")});
    TRESTRequest bad;
    EXPECT_THROW(Get(bad), EConvertError);

    // Without a bound error event the text is dropped and the result stays.
    c.OnSetErro = nullptr;
    server.ReplyWith({Json(200, R"({"RET":0,"MEN":"gravado"})")});
    TRESTRequest quiet;
    EXPECT_TRUE(Get(quiet));
}

TEST_F(JsonConnectionTest, OptionsAndInputSendTheRequestAgain) {
    server.ReplyWith({Json(200, R"({"LIS":[{"ID":1},{"ID":2}]})"), Json(200, "")});
    TRESTRequest req;
    req.Method = TRESTRequestMethod::rmPOST;
    req.AddBody(R"({"A":1})", "application/json");
    EXPECT_FALSE(Get(req)); // no handler bound
    std::string seenPacote, seenReply;
    c.OnSetOpcao = [&](std::string& pacote, const std::string& last, bool& ok) {
        seenPacote = pacote;
        seenReply = last;
        pacote = R"({"A":1,"ID":2})";
        ok = true;
    };
    server.ReplyWith({Json(200, R"({"LIS":[{"ID":1},{"ID":2}]})"), Json(200, "")});
    TRESTRequest chosen;
    chosen.Method = TRESTRequestMethod::rmPOST;
    chosen.AddBody(R"({"A":1})", "application/json");
    EXPECT_TRUE(Get(chosen));
    EXPECT_EQ(seenPacote, R"({"A":1})");
    EXPECT_EQ(seenReply, R"({"LIS":[{"ID":1},{"ID":2}]})");
    EXPECT_EQ(server.Last().body, R"({"A":1,"ID":2})");

    c.OnSetInput = [](TRESTRequest& r, bool& ok) {
        r.AddParameter("CPF", "123", TRESTRequestParameterKind::pkHTTPHEADER);
        ok = true;
    };
    server.ReplyWith({Json(200, "", {{"X-Brisolt-Input-Type", "CPF"}}), Json(200, "")});
    TRESTRequest input;
    EXPECT_TRUE(Get(input));
    EXPECT_EQ(server.Last().Header("CPF"), "123");
}

TEST_F(JsonConnectionTest, QuestionByHeader) {
    auto* boxes = new fakes::AnsweringBoxes(ui::Answer::Yes);
    ui::SetMessageBoxes(std::unique_ptr<ui::MessageBoxes>(boxes));
    server.ReplyWith(
        {Json(200, "Confirma a sangria?", {{"X-Brisolt-Pergunta-Tag", "CONFIRMA"}}), Json(200, "")});
    TRESTRequest req;
    EXPECT_TRUE(Get(req));
    EXPECT_EQ(server.Count(), 2u);
    EXPECT_EQ(server.Last().Header("CONFIRMA"), "S");
    ASSERT_EQ(boxes->asked.size(), 1u);
    EXPECT_EQ(boxes->asked[0].text, "Confirma a sangria?");
    EXPECT_EQ(boxes->asked[0].title, ConfigRetaguarda().NomeFirma);
    EXPECT_EQ(boxes->asked[0].buttons, ui::Buttons::YesNoCancel);
    EXPECT_EQ(boxes->asked[0].icon, ui::Icon::Question);

    // The flags of the reply choose the buttons; Cancel sends nothing.
    boxes->answer = ui::Answer::Cancel;
    server.ReplyWith(
        {Json(200, "Repetir?", {{"X-Brisolt-Pergunta-Tag", "T"}, {"X-Brisolt-Pergunta-Config", "5"}})});
    TRESTRequest cancel;
    EXPECT_FALSE(Get(cancel));
    EXPECT_EQ(server.Count(), 3u);
    EXPECT_EQ(boxes->asked.back().buttons, ui::Buttons::RetryCancel);
}

TEST_F(JsonConnectionTest, AServiceThatAsksForeverIsAnsweredTenRoundsAtMost) {
    auto* boxes = new fakes::AnsweringBoxes(ui::Answer::Yes);
    ui::SetMessageBoxes(std::unique_ptr<ui::MessageBoxes>(boxes));
    c.OnSetInput = [](TRESTRequest&, bool& ok) { ok = true; };
    c.OnSetOpcao = [](std::string&, const std::string&, bool& ok) { ok = true; };
    const std::vector<Reply> forever = {
        Json(200, "Confirma?", {{"X-Brisolt-Pergunta-Tag", "CONFIRMA"}}),
        Json(200, R"({"PER":"Confirma?","TAG":"CONFIRMA"})"),
        Json(200, "", {{"X-Brisolt-Input-Type", "CPF"}}),
        Json(200, R"({"LIS":[{"ID":1}]})"),
    };
    for (const Reply& r : forever) {
        SCOPED_TRACE(r.body);
        server.ReplyWith({r});
        const size_t antes = server.Count();
        TRESTRequest req;
        req.Method = TRESTRequestMethod::rmPOST;
        req.AddBody(R"({"A":1})", "application/json");
        try {
            Get(req);
            ADD_FAILURE() << "the request ended by itself";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), kMensagemRodadas);
        }
        EXPECT_EQ(server.Count() - antes, 10u);
    }
}

TEST_F(JsonConnectionTest, QuestionByPacketAddsTheAnswerToTheBody) {
    auto* boxes = new fakes::AnsweringBoxes(ui::Answer::No);
    ui::SetMessageBoxes(std::unique_ptr<ui::MessageBoxes>(boxes));
    const Reply question = Json(200, R"({"PER":"Confirma?","TAG":"CONFIRMA"})");
    struct Case {
        TRESTRequestMethod method;
        std::string body, resent;
    };
    for (const Case& k :
         {Case{TRESTRequestMethod::rmPOST, R"([{"A":1},{"B":2}])", R"([{"A":1,"CONFIRMA":"N"},{"B":2}])"},
          Case{TRESTRequestMethod::rmPOST, R"({"A":1})", R"({"A":1,"CONFIRMA":"N"})"},
          Case{TRESTRequestMethod::rmPOST, "texto", ""},
          Case{TRESTRequestMethod::rmDELETE, R"({"ID":7})", R"({"ID":7,"CONFIRMA":"N"})"}}) {
        SCOPED_TRACE(k.body);
        server.ReplyWith({question, Json(200, "")});
        TRESTRequest req;
        req.Method = k.method;
        req.AddBody(k.body, "application/json");
        EXPECT_TRUE(Get(req));
        EXPECT_EQ(server.Last().body, k.resent);
        EXPECT_EQ(server.Last().Param("CONFIRMA"), k.method == TRESTRequestMethod::rmDELETE ? "N" : "");
    }
    server.ReplyWith({Json(200, R"({"TAG":"CONFIRMA"})")});
    TRESTRequest noQuestion;
    EXPECT_THROW(Get(noQuestion), EJSONException);
}

TEST(JsonConnectionPacote, CleaningRemovesEmptyTextsAtAnyDepth) {
    struct Case {
        std::string in, out;
    };
    for (const Case& k : {Case{"{}", "{}"}, Case{"[]", "[]"}, Case{"abc", "abc"},
                          Case{"\"texto\"", "\"texto\""}, Case{"12", "12"},
                          Case{R"({"A":"","B":{"C":""},"D":[{"E":""}],"F":null,"G":0,"H":false,"I":[]})",
                               R"({"B":{},"D":[{}],"F":null,"G":0,"H":false,"I":[]})"},
                          Case{R"([{"A":"","B":"x"},[{"C":""}]])", R"([{"B":"x"},[{}]])"},
                          Case{R"( {"A" : 1.50} )", R"({"A":1.50})"}}) {
        EXPECT_EQ(TJsonConnection::TratarPacote(k.in), k.out) << k.in;
    }
}

TEST_F(JsonConnectionTest, PacketFormPostsToRoutineAndFunction) {
    server.ReplyWith({Json(200, R"({"RET":0,"OBJ":{}})")});
    std::string retorno;
    EXPECT_TRUE(c.Requisitar(R"({"A":"","B":1})", "MORAVEN_PDV", "TOKEN_PDV", retorno));
    EXPECT_EQ(retorno, R"({"RET":0,"OBJ":{}})");
    RecordedRequest got = server.Last();
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.path, "/MORAVEN_PDV/TOKEN_PDV");
    EXPECT_EQ(got.body, R"({"B":1})");
    EXPECT_EQ(got.Header("Accept"), "application/json");
    EXPECT_EQ(got.Header("Content-Type"), "application/json");

    // The request form cleans the body too.
    TRESTRequest req;
    req.Method = TRESTRequestMethod::rmPOST;
    req.Resource = "x";
    req.AddBody(R"({"A":"","C":[]})", "application/json");
    c.Requisitar(req);
    EXPECT_EQ(server.Last().body, R"({"C":[]})");
}

TEST_F(JsonConnectionTest, AsynchronousFormsCompleteOnTheMainThread) {
    server.ReplyWith({Json(200, R"({"OBJ":1})")});
    bool done = false;
    bool okSeen = false;
    std::string content;
    c.RequisitarAsync("{}", "R", "F", [&](bool ok, const std::string& r) {
        EXPECT_TRUE(mainthread::IsMainThread());
        okSeen = ok;
        content = r;
        done = true;
    });
    for (int i = 0; i < 100 && !done; ++i)
        mainthread::CheckSynchronize(50);
    ASSERT_TRUE(done);
    EXPECT_TRUE(okSeen);
    EXPECT_EQ(content, R"({"OBJ":1})");

    // A failure in the thread reaches the completion as false.
    server.ReplyWith({Json(200, R"({"RET":"x","MEN":"m"})")});
    TRESTRequest req;
    req.Resource = "dados";
    done = false;
    okSeen = true;
    c.RequestAsync(req, [&](bool ok) {
        okSeen = ok;
        done = true;
    });
    for (int i = 0; i < 100 && !done; ++i)
        mainthread::CheckSynchronize(50);
    ASSERT_TRUE(done);
    EXPECT_FALSE(okSeen);

    c.Local.clear();
    EXPECT_THROW(c.RequestAsync(req, [](bool) {}), Exception);
}

TEST_F(JsonConnectionTest, RemoteAddressChoice) {
    FakeHttpServer front, cdn;
    testsupport::Restaura<TConfigRetaguarda> config(ConfigRetaguarda());
    ConfigRetaguarda().ServidorCloudFront = cdn.Url();
    int lookups = 0;
    std::string host;
    c.HostResolvivel = [&](const std::string& h) {
        ++lookups;
        host = h;
        return true;
    };
    c.Servico = TServidor::servicoRemoto;
    c.Servidor = server.Url() + "/";
    c.Local = "http://127.0.0.1:1"; // not used by the remote service
    TRESTRequest a;
    Get(a);
    EXPECT_EQ(server.Count(), 1u);
    EXPECT_EQ(host, "127.0.0.1");

    c.ServidorCloudFront = front.Url();
    TRESTRequest viaFront, longOne;
    Get(viaFront);
    EXPECT_EQ(front.Count(), 1u);
    longOne.Timeout = 180000;
    Get(longOne);
    EXPECT_EQ(server.Count(), 2u);
    EXPECT_EQ(lookups, 1);

    // A host found unresolvable sends every remote request of the object to the content-delivery front.
    TJsonConnection other;
    other.Local = server.Url();
    other.Servidor = "https://retaguarda.invalido:8443/";
    other.Servico = TServidor::servicoRemoto;
    int otherLookups = 0;
    other.HostResolvivel = [&](const std::string& h) {
        ++otherLookups;
        EXPECT_EQ(h, "retaguarda.invalido");
        return false;
    };
    TRESTRequest r1, r2;
    r1.Resource = r2.Resource = "dados";
    other.Request(r1);
    other.HostResolvivel = [&](const std::string&) { return ++otherLookups, true; };
    other.Request(r2);
    EXPECT_EQ(cdn.Count(), 2u);
    EXPECT_EQ(otherLookups, 1);
}

TEST(JsonConnectionFuso, OffsetOfTheLocalZone) {
    const char* old = std::getenv("TZ");
    std::string saved = old ? old : "";
    struct Case {
        const char* tz;
        const char* text;
    };
    // The second zone is UTC-3 with its daylight time (UTC-2) in force all year. Its rule starts a day before
    // the year and ends a day after it: with the rule of a year exactly ("0/0,J365/25") the C library reads
    // the first three hours of a year in UTC as standard time, so the case would fail late on 31 December.
    for (const Case& k : {Case{"UTC0", "+0000"}, Case{"<-03>3<-02>,0/-24,J365/48", "-0200"},
                          Case{"<+0530>-5:30", "+0530"}, Case{"<-03>3", "-0300"}}) {
        setenv("TZ", k.tz, 1);
        tzset();
        EXPECT_EQ(TJsonConnection::FusoHorario(), k.text) << k.tz;
    }
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(JsonConnectionWithThis, CopiesSettingsAndSharesTheToken) {
    TJsonConnection a, b;
    a.Servidor = "https://r/";
    a.Local = "http://l/";
    a.ServidorCloudFront = "https://cf";
    a.Servico = TServidor::servicoRemoto;
    a.TentativaRequisicao = 0;
    a.ReadTimeout = 5;
    a.OnSetErro = [](const std::string&, int) {};
    EXPECT_EQ(&b.withThis(a), &b);
    EXPECT_EQ(b.Servidor, "https://r/");
    EXPECT_EQ(b.Local, "http://l/");
    EXPECT_TRUE(b.ServidorCloudFront.empty());
    EXPECT_EQ(b.Servico, TServidor::servicoRemoto);
    EXPECT_EQ(b.TentativaRequisicao, 0);
    EXPECT_EQ(b.ReadTimeout, 5);
    EXPECT_TRUE(b.OnSetErro);
    EXPECT_EQ(b.Token.get(), a.Token.get());
}
