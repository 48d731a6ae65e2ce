#include "platform/http.h"
#include "platform/http_rest.h"
#include "platform/text.h"
#include "tests/fakes/FakeHttpServer.h"
#include "tests/fakes/FakeProxy.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

using fakes::FakeHttpServer;
using fakes::Get;
using fakes::Reply;

TEST(Http, ExchangeCarriesMethodHeadersBodyAndReply) {
    FakeHttpServer server([](const fakes::RecordedRequest&) {
        Reply r;
        r.status = 201;
        r.body = "criado";
        r.contentType = "text/plain";
        r.headers = {{"X-Brisolt-Erro-Codigo", "77"}};
        return r;
    });
    struct Case {
        http::Method method;
        const char* name;
        std::string body;
    };
    for (const Case& c :
         {Case{http::Method::Get, "GET", ""}, Case{http::Method::Post, "POST", "{\"a\":1}"},
          Case{http::Method::Put, "PUT", "{\"b\":2}"}, Case{http::Method::Delete, "DELETE", ""}}) {
        SCOPED_TRACE(c.name);
        http::Request req = Get(server.Url() + "/rota/x?k=v%20w");
        req.method = c.method;
        req.headers = {{"servidorPerfil", "0"}};
        req.body = c.body;
        if (!c.body.empty()) req.contentType = "application/json";
        http::Response resp = http::Send(req);
        EXPECT_EQ(resp.status, 201);
        EXPECT_EQ(resp.statusText, "Created");
        EXPECT_EQ(resp.body, "criado");
        EXPECT_EQ(resp.HeaderValue("x-brisolt-erro-codigo"), "77");
        EXPECT_FALSE(resp.HasHeader("X-Nada"));

        fakes::RecordedRequest got = server.Last();
        EXPECT_EQ(got.method, c.name);
        EXPECT_EQ(got.path, "/rota/x");
        EXPECT_EQ(got.Param("k"), "v w");
        EXPECT_EQ(got.Header("servidorPerfil"), "0");
        EXPECT_EQ(got.body, c.body);
        if (!c.body.empty()) {
            EXPECT_EQ(got.Header("Content-Type"), "application/json");
        }
        EXPECT_FALSE(got.HasHeader("Accept-Encoding"));
        EXPECT_FALSE(got.HasHeader("Authorization"));
    }
}

TEST(Http, BasicAndBearerAuthentication) {
    FakeHttpServer server;
    http::Request basic = Get(server.Url() + "/");
    basic.basicUser = "usuario";
    basic.basicPassword = "s3nh@:x";
    http::Send(basic);
    EXPECT_EQ(server.Last().Header("Authorization"), "Basic dXN1YXJpbzpzM25oQDp4");

    // The one way a bearer token goes out, also through the REST layer: set, even to an empty token (a
    // vendor whose login failed is asked with "Bearer " alone), it is sent; unset, nothing is.
    struct Case {
        std::optional<std::string> token;
        const char* enviado; // nullptr: no Authorization header
    };
    for (const Case& c :
         {Case{"abc.def", "Bearer abc.def"}, Case{"", "Bearer"}, Case{std::nullopt, nullptr}}) {
        SCOPED_TRACE(c.token.value_or("(unset)"));
        http::Request bearer = Get(server.Url() + "/");
        bearer.bearerToken = c.token;
        http::Send(bearer);
        TRESTClient client;
        client.BaseURL = server.Url();
        TRESTRequest rest;
        rest.Client = &client;
        rest.BearerToken = c.token;
        rest.Execute();
        for (const fakes::RecordedRequest& got : {server.Requests().end()[-2], server.Last()}) {
            EXPECT_EQ(got.HasHeader("Authorization"), c.enviado != nullptr);
            // "Bearer " as the wire trims it
            if (c.enviado) {
                EXPECT_EQ(got.Header("Authorization"), c.enviado);
            }
        }
    }
    // A line break in the token would add headers of its own; a NUL would end the header there, so that a
    // cut token went out as if it were the whole. Either is refused before anything is sent, in a token as
    // in any header, and the message does not quote the value.
    using namespace std::string_literals;
    for (const std::string& ruim : {"t0k3n\r\nX-Outro: 1"s, "t0k3n\0resto"s, "t0k3n\n"s}) {
        SCOPED_TRACE(text::TrechoLog(ruim));
        const size_t antes = server.Count();
        http::Request quebrado = Get(server.Url() + "/");
        quebrado.bearerToken = ruim;
        http::Request cabecalho = Get(server.Url() + "/");
        cabecalho.headers = {{"Token", ruim}};
        for (const http::Request& r : {quebrado, cabecalho}) {
            try {
                http::Send(r);
                ADD_FAILURE() << "sent";
            } catch (const EArgumentException& e) {
                EXPECT_THAT(e.what(), ::testing::HasSubstr(r.bearerToken ? "Authorization" : "Token"));
                EXPECT_THAT(e.what(), ::testing::Not(::testing::HasSubstr("t0k3n")));
            }
        }
        EXPECT_EQ(server.Count(), antes);
    }
}

TEST(Http, GzipOnlyWhenAskedFor) {
    Reply gz;
    gz.body = "{\"texto\":\"comprimido\"}";
    gz.gzip = true;
    FakeHttpServer server([&](const fakes::RecordedRequest&) { return gz; });

    http::Request asked = Get(server.Url() + "/");
    asked.acceptGzip = true;
    EXPECT_EQ(http::Send(asked).body, gz.body);
    EXPECT_EQ(server.Last().Header("Accept-Encoding"), "gzip");

    // Not asked for: no Accept-Encoding goes out and nothing is inflated.
    http::Response raw = http::Send(Get(server.Url() + "/"));
    EXPECT_FALSE(server.Last().HasHeader("Accept-Encoding"));
    EXPECT_EQ(raw.body, fakes::Gzip(gz.body));
}

TEST(Http, FailuresToExchange) {
    Reply slow;
    slow.delayMs = 1500;
    FakeHttpServer server([&](const fakes::RecordedRequest&) { return slow; });
    http::Request req = Get(server.Url() + "/");
    req.timeoutMs = 200;
    auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(http::Send(req), EHttpTimeout);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1400));

    std::string closed;
    {
        FakeHttpServer gone;
        closed = gone.Url();
    }
    try {
        http::Send(Get(closed + "/"));
        ADD_FAILURE() << "no failure";
    } catch (const EHttpTimeout&) {
        ADD_FAILURE() << "a refused connection is no time-out";
    } catch (const EHttpError& e) {
        EXPECT_NE(std::string(e.what()).find("Falha na comunicação HTTP"), std::string::npos);
    }

    http::Request injected = Get(server.Url() + "/");
    injected.headers = {{"X-Tag", "segredo\r\nX-Outro: 1"}};
    try {
        http::Send(injected);
        ADD_FAILURE() << "a header value with a line break was sent";
    } catch (const EArgumentException& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cabeçalho HTTP inválido: quebra de linha em X-Tag"); // value kept out
    }
    EXPECT_THROW(http::Send(Get("ftp://127.0.0.1/")), EHttpError);
}

TEST(Http, ThroughAProxyWithItsCredentials) {
    FakeHttpServer proxy;
    http::Request req = Get("http://127.0.0.1:9/cofre/deposito?id=1");
    req.proxy = {"127.0.0.1", proxy.Port(), "proxy-user", "segredo"};
    http::Send(req);
    fakes::RecordedRequest got = proxy.Last();
    EXPECT_EQ(got.Header("Proxy-Authorization"), "Basic cHJveHktdXNlcjpzZWdyZWRv");
    EXPECT_NE(got.target.find("/cofre/deposito"), std::string::npos);
}

// A failure at the proxy is the proxy's: its address and its answer, never its password, and only a
// proxy that cannot be reached is worth asking again.
TEST(Http, AFailureAtTheProxyNamesTheProxy) {
    fakes::FakeProxy squid(fakes::FakeProxy::Resposta407("<html><body>Cache Access Denied</body></html>"));
    int fechado = 0;
    {
        FakeHttpServer morto;
        fechado = morto.Port();
    }
    struct Case {
        const char* nome;
        std::string url;
        int porta;
        bool recusa; // EHttpProxyRecusa, else a failure of the transport
        std::vector<std::string> diz;
    };
    const std::string proxy = "127.0.0.1:" + std::to_string(squid.Port());
    const std::string parado = "127.0.0.1:" + std::to_string(fechado);
    for (const Case& c : std::vector<Case>{
             {"407 over http",
              "http://127.0.0.1:9/cofre/deposito",
              squid.Port(),
              true,
              {"O proxy " + proxy + " recusou a autenticação do usuário proxy-user: 407",
               "Cache Access Denied"}},
             {"407 to the tunnel",
              "https://127.0.0.1:9/cofre/deposito",
              squid.Port(),
              true,
              {"O proxy " + proxy + " recusou o túnel até https://127.0.0.1:9: 407"}},
             {"proxy down",
              "http://127.0.0.1:9/cofre/deposito",
              fechado,
              false,
              {"sem conexão com o proxy " + parado}},
         }) {
        SCOPED_TRACE(c.nome);
        http::Request req = Get(c.url);
        req.proxy = {"127.0.0.1", c.porta, "proxy-user", "segredo"};
        try {
            http::Send(req);
            ADD_FAILURE() << "the proxy's failure came back as the peer's reply";
        } catch (const EHttpError& e) {
            const std::string m = e.what();
            for (const std::string& parte : c.diz)
                EXPECT_NE(m.find(parte), std::string::npos) << m;
            EXPECT_EQ(m.find("segredo"), std::string::npos) << m;
            EXPECT_EQ(dynamic_cast<const EHttpProxyRecusa*>(&e) != nullptr, c.recusa) << m;
            EXPECT_EQ(http::ValeTentarDeNovo(e), !c.recusa) << m;
        }
    }
}

TEST(Http, UrlAndFormEncoding) {
    EXPECT_EQ(http::UrlEncode("a b/ç~-_."), "a%20b%2F%C3%A7~-_.");
    EXPECT_EQ(http::FormEncode("{\"A\":1} x"), "%7B%22A%22%3A1%7D+x");
}

// ---- REST layer -------------------------------------------------------------------------------------------

TEST(RestRequest, ResourceSegmentsParametersAndBody) {
    FakeHttpServer server;
    TRESTClient client;
    client.BaseURL = server.Url() + "/";
    TRESTRequest req;
    req.Client = &client;
    req.Method = TRESTRequestMethod::rmPOST;
    req.Resource = "{rotina}/{funcao}";
    req.AddParameter("rotina", "MORAVEN PDV", TRESTRequestParameterKind::pkURLSEGMENT);
    req.AddParameter("funcao", "a/b", TRESTRequestParameterKind::pkURLSEGMENT, true);
    req.AddParameter("servidorPerfil", "0", TRESTRequestParameterKind::pkHTTPHEADER);
    req.AddParameter("SERVIDORPERFIL", "104", TRESTRequestParameterKind::pkHTTPHEADER); // replaces
    req.AddParameter("dataHora", "2025-01-01 00:00:00", TRESTRequestParameterKind::pkQUERY);
    req.AddParameter("extra", "x y", TRESTRequestParameterKind::pkGETorPOST); // query: the POST has a body
    req.AddBody("{\"A\":1}", "application/json");
    req.AddBody("{\"A\":2}", "application/json"); // replaces the body
    req.Accept = "application/json";
    EXPECT_EQ(req.FullURL(),
              server.Url() + "/MORAVEN%20PDV/a/b?dataHora=2025-01-01%2000%3A00%3A00&extra=x%20y");
    req.Execute();

    fakes::RecordedRequest got = server.Last();
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.path, "/MORAVEN PDV/a/b");
    EXPECT_EQ(got.Param("dataHora"), "2025-01-01 00:00:00");
    EXPECT_EQ(got.Header("servidorPerfil"), "104");
    EXPECT_EQ(got.Header("Accept"), "application/json");
    EXPECT_EQ(got.body, "{\"A\":2}");
    EXPECT_EQ(got.Header("Content-Type"), "application/json");
    EXPECT_FALSE(got.HasHeader("Accept-Encoding"));
}

TEST(RestRequest, FormFieldsInTheBodyOfAPostAndInTheQueryOtherwise) {
    FakeHttpServer server;
    TRESTClient client;
    client.BaseURL = server.Url();
    TRESTRequest post;
    post.Client = &client;
    post.Method = TRESTRequestMethod::rmPOST;
    post.Resource = "access_token";
    post.AcceptEncoding = "gzip";
    post.AddParameter("code", "{\"TOK_FL_LOG\":\"N\"}");
    post.Execute();
    fakes::RecordedRequest got = server.Last();
    EXPECT_EQ(got.path, "/access_token");
    EXPECT_EQ(got.body, "code=%7B%22TOK_FL_LOG%22%3A%22N%22%7D");
    EXPECT_EQ(got.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(got.Param("code"), "{\"TOK_FL_LOG\":\"N\"}");
    EXPECT_EQ(got.Header("Accept-Encoding"), "gzip");

    TRESTRequest del;
    del.Client = &client;
    del.Method = TRESTRequestMethod::rmDELETE;
    del.Resource = "itens/{id}";
    del.AddParameter("id", "7", TRESTRequestParameterKind::pkURLSEGMENT);
    del.AddParameter("CONFIRMA", "S");
    del.Execute();
    EXPECT_EQ(server.Last().target, "/itens/7?CONFIRMA=S");

    // No resource: the base address itself, its own query kept.
    client.BaseURL = server.Url() + "/cofre/deposito?idEquipamento=5";
    TRESTRequest plain;
    plain.Client = &client;
    plain.Execute();
    EXPECT_EQ(server.Last().target, "/cofre/deposito?idEquipamento=5");
}

TEST(RestRequest, ReplyStatusHeadersTextAndJson) {
    FakeHttpServer server;
    TRESTClient client;
    client.BaseURL = server.Url();
    TRESTRequest req;
    req.Client = &client;
    EXPECT_EQ(req.Response(), nullptr);

    struct Case {
        Reply reply;
        bool json;
        std::string token; // GetSimpleValue("access_token")
    };
    Reply obj{200,
              "{\"access_token\":\"abc\",\"expires_in\":60}",
              "application/json",
              {{"X-Brisolt-Input-Type", "CPF"}}};
    Reply arr{200, "[1,2]", "application/json", {}};
    Reply none{200, "", "application/json", {}};
    Reply text{400, "não é json", "text/plain", {}};
    for (const Case& c :
         {Case{obj, true, "abc"}, Case{arr, true, ""}, Case{none, false, ""}, Case{text, false, ""}}) {
        server.ReplyWith({c.reply});
        req.Execute();
        TRESTResponse* r = req.Response();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->StatusCode, c.reply.status);
        EXPECT_EQ(r->Content, c.reply.body);
        EXPECT_EQ(r->JSONValue() != nullptr, c.json);
        std::string v;
        EXPECT_EQ(r->GetSimpleValue("access_token", v), !c.token.empty());
        EXPECT_EQ(v, c.token);
    }
    server.ReplyWith({obj});
    req.Execute();
    EXPECT_EQ(req.Response()->Header("x-brisolt-input-type"), "CPF");
    EXPECT_NE(
        std::find(req.Response()->Headers.begin(), req.Response()->Headers.end(), "X-Brisolt-Input-Type=CPF"),
        req.Response()->Headers.end());
}

TEST(RestRequest, ServerErrorsRaiseUnlessSwitchedOff) {
    FakeHttpServer server;
    server.ReplyWith({Reply{503, "fora", "text/plain", {}}});
    TRESTClient client;
    client.BaseURL = server.Url();
    TRESTRequest req;
    req.Client = &client;
    EXPECT_THROW(req.Execute(), EHttpError);
    ASSERT_NE(req.Response(), nullptr);
    EXPECT_EQ(req.Response()->StatusCode, 503);

    client.RaiseExceptionOn500 = false;
    EXPECT_NO_THROW(req.Execute());
    EXPECT_EQ(req.Response()->Content, "fora");

    TRESTRequest orphan;
    EXPECT_THROW(orphan.Execute(), Exception);
}

TEST(RestRequest, LatinTextIsReadAsUtf8AndBasicAuthenticatorApplies) {
    FakeHttpServer server;
    server.ReplyWith({Reply{200, std::string("Dep\xF3sito", 8), "text/plain; charset=ISO-8859-1", {}}});
    TRESTClient client;
    client.BaseURL = server.Url();
    client.Authenticator = std::make_shared<THTTPBasicAuthenticator>(THTTPBasicAuthenticator{"u", "p"});
    TRESTRequest req;
    req.Client = &client;
    req.Timeout = 4000;
    req.Execute();
    EXPECT_EQ(req.Response()->Content, "Depósito");
    EXPECT_EQ(server.Last().Header("Authorization"), "Basic dTpw");
    EXPECT_EQ(server.Last().Header("Accept-Charset"), "utf-8, *;q=0.8");
}
