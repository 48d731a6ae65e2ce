#include "backoffice/ConfigRetaguarda.h"
#include "backoffice/dmCofre.h"
#include "platform/paths.h"
#include "tests/fakes/FakeHttpServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using fakes::FakeHttpServer;
using fakes::RecordedRequest;
using fakes::Reply;

namespace {

struct DmCofreTest : ::testing::Test {
    testsupport::TempStationRoot root;
    FakeHttpServer server;

    void SetUp() override { Args({"Tavernel"}); }
    void TearDown() override { Args({"Tavernel"}); }
    static void Args(std::vector<std::string> a) { paths::SetCommandLine(a); }
    void LocalFake() const {
        root.WriteFile("Conf/Ip.ini", "[SERVIDOR]\nEXECUTAR=DEBUG\nURL_RETARGUARDA=" + server.Url() + "\n");
    }
    // The relayed request of the Prosegur import.
    static void Prosegur(TRESTRequest& r) {
        r.Method = TRESTRequestMethod::rmGET;
        r.Resource = "PROSEGUR/{filial}/DEPOSITOS";
        r.AddParameter("filial", "1", TRESTRequestParameterKind::pkURLSEGMENT);
        r.AddParameter("dataHora", "2024-12-16T00:00:00.000Z");
    }
};

} // namespace

TEST_F(DmCofreTest, CreationAndServiceChoiceFollowTheSwitchesInAnyPosition) {
    Args({"Tavernel", "CONFIG", "DEBUG"});
    TudmCofre debug;
    EXPECT_EQ(debug.JsonConnection1.ReadTimeout, 60);
    EXPECT_EQ(debug.JsonConnection1.TentativaRequisicao, 0);
    debug.DefinirServicoConexao();
    EXPECT_EQ(debug.JsonConnection1.Servico, TServidor::servicoLocal);
    EXPECT_EQ(debug.JsonConnection1.Local, "http://localhost:8080");

    Args({"Tavernel"});
    TudmCofre plain;
    EXPECT_EQ(plain.JsonConnection1.ReadTimeout, 5);
    plain.DefinirServicoConexao();
    EXPECT_EQ(plain.JsonConnection1.Servico, TServidor::servicoRemoto);
    EXPECT_EQ(plain.JsonConnection1.Servidor, ConfigRetaguarda().ServidorProducao);
    EXPECT_EQ(plain.JsonConnection1.Token->servidor_perfil, 104);

    Args({"Tavernel", "SEM_IMPRESSAO", "HOMOLOGACAO"});
    TudmCofre staging;
    staging.DefinirServicoConexao();
    EXPECT_EQ(staging.JsonConnection1.Servidor, ConfigRetaguarda().ServidorHomologacao);
    EXPECT_EQ(staging.JsonConnection1.Token->servidor_perfil, 0);
}

TEST_F(DmCofreTest, RelaySendsOnceAndHandsOverEveryReply) {
    LocalFake();
    server.ReplyWith({Reply{503, "fora", "text/plain", {}}});
    TudmCofre dm;
    int prepared = 0;
    int status = 0;
    std::string content;
    dm.EnviarPacote(
        [&](TRESTRequest& r) {
            ++prepared;
            EXPECT_EQ(r.Accept, "application/json");
            Prosegur(r);
        },
        [&](TRESTResponse& resp) {
            status = resp.StatusCode;
            content = resp.Content;
        });
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(status, 503);
    EXPECT_EQ(content, "fora");
    ASSERT_EQ(server.Count(), 1u);
    RecordedRequest got = server.Last();
    EXPECT_EQ(got.method, "GET");
    EXPECT_EQ(got.path, "/PROSEGUR/1/DEPOSITOS");
    EXPECT_EQ(got.Param("dataHora"), "2024-12-16T00:00:00.000Z");
    EXPECT_EQ(got.Header("servidorPerfil"), "0");
    EXPECT_FALSE(got.HasHeader("Authorization"));

    // An empty resource is logged and sent to the base address.
    dm.EnviarPacote([](TRESTRequest&) {}, nullptr);
    EXPECT_EQ(server.Last().path, "/");
    EXPECT_FALSE(testsupport::StartingWith(testsupport::LogMessages(root.Path()),
                                           "Recurso da requisicao nao definido.")
                     .empty());
}

TEST_F(DmCofreTest, UnauthorisedRelayAsksForATokenAndFailsWhenRefused) {
    LocalFake();
    server.SetHandler([](const RecordedRequest& r) {
        return r.path == "/access_token" ? Reply{400, "sem token", "text/plain", {}}
                                         : Reply{401, "", "text/plain", {}};
    });
    TudmCofre dm;
    bool answered = false;
    EXPECT_THROW(dm.EnviarPacote(Prosegur, [&](TRESTResponse&) { answered = true; }), Exception);
    EXPECT_FALSE(answered);
    RecordedRequest token = server.Last();
    EXPECT_EQ(token.path, "/access_token");
    EXPECT_EQ(token.Param("code"), "{\"TOK_DS_TIMEZONE_OFFSET\":\"" +
                                       dm.JsonConnection1.Token->timezone_offset +
                                       "\",\"TOK_FL_LOG\":\"N\"}");

    std::string gone;
    {
        FakeHttpServer closed;
        gone = closed.Url();
    }
    root.WriteFile("Conf/Ip.ini", "[SERVIDOR]\nEXECUTAR=DEBUG\nURL_RETARGUARDA=" + gone + "\n");
    EXPECT_THROW(dm.EnviarPacote(Prosegur, [&](TRESTResponse&) { answered = true; }), EHttpError);
    EXPECT_FALSE(answered);
}

TEST_F(DmCofreTest, ProductionProfileFromIpIni) {
    for (const auto& [ini, perfil] :
         std::vector<std::pair<std::string, std::string>>{{"PERFIL=7\n", "7"}, {"", "104"}}) {
        testsupport::TempStationRoot own;
        if (!ini.empty()) own.WriteFile("Conf/Ip.ini", "[SERVIDOR]\n" + ini);
        TudmCofre dm;
        dm.EnviarPacote(
            [&](TRESTRequest& r) {
                dm.JsonConnection1.Servidor = server.Url() + "/"; // the production address, here a fake
                Prosegur(r);
            },
            nullptr);
        EXPECT_EQ(dm.JsonConnection1.Servico, TServidor::servicoRemoto);
        EXPECT_EQ(server.Last().Header("servidorPerfil"), perfil);
    }
}

TEST_F(DmCofreTest, SharedClientGoesThroughTheInstallationsProxy) {
    FakeHttpServer proxy;
    root.WriteFile("Conf/Instalacao.ini",
                   "[PROTEGE]\nURL=http://127.0.0.1:9\nPROXY_HOST=127.0.0.1\nPROXY_PORTA=" +
                       std::to_string(proxy.Port()) + "\nPROXY_SENHA=segredo\n");
    TudmCofre dm;
    EXPECT_EQ(dm.RESTClient.BaseURL, "http://127.0.0.1:9/cofre/deposito");
    dm.HTTPBasicAuthenticator->Username = "u";
    dm.HTTPBasicAuthenticator->Password = "p";
    dm.RESTRequest.Execute();
    ASSERT_NE(dm.RESTResponse(), nullptr);
    EXPECT_EQ(dm.RESTResponse()->StatusCode, 200);
    RecordedRequest got = proxy.Last();
    EXPECT_EQ(got.Header("Proxy-Authorization"), "Basic cHJveHktdXNlcjpzZWdyZWRv");
    EXPECT_EQ(got.Header("Authorization"), "Basic dTpw");
    EXPECT_EQ(got.Header("Accept"), "application/json, text/plain; q=0.9, text/html;q=0.8,");
}
