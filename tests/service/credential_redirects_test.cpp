// A request that carries credentials follows no redirect out of its scheme, host and port, whatever its
// 3xx code: no vendor's key (wherever the vendor carries it) and not the back office's refresh token ever
// reach another port, and the failure names where the redirect pointed.
#include "backoffice/JsonConnection.h"
#include "platform/ui.h"
#include "service/vendors/ucCofreAdapter.h"
#include "service/vendors/ucSafeIntelBusiness.h"
#include "tests/service/vendors_fakes.h"

#include "platform/exceptions.h"

#include <functional>

class CredentialRedirectTest : public FornecedoresTest {
protected:
    // What the caller reports of its failure: the log lines it wrote, then the message of what it raised.
    std::string Falha(const std::function<void()>& chamada) {
        const size_t antes = Log().size();
        const std::string erro = ErroDe(chamada);
        std::string texto;
        const std::vector<std::string> linhas = Log();
        for (size_t i = antes; i < linhas.size(); ++i)
            texto += linhas[i] + "\n";
        return texto + erro;
    }

    fakes::FakeHttpServer vendor;
    fakes::FakeHttpServer outro;
};

TEST_F(CredentialRedirectTest, NoCredentialFollowsARedirectOfAnyCodeToAnotherPort) {
    struct Chamador {
        std::string nome, segredo;
        fakes::FakeHttpServer* servidor;
        // Sets the redirect as the answer to what carries the credentials.
        std::function<void(const fakes::Reply&)> redirecionar;
        std::function<std::string()> chamar;
    };
    std::vector<Chamador> chamadores;
    // Every vendor of the service's table, its key where it carries it (in the query, a header of its own
    // naming, a basic authorization, a JSON body, a SOAP envelope, a login, the back office's token).
    for (const std::string& modelo : Sondados()) {
        const std::string segredo = "S3CR3T-" + modelo;
        chamadores.push_back({modelo, segredo, &Servidor(modelo),
                              [this, modelo, segredo](const fakes::Reply& x) {
                                  Vendor(modelo, {});
                                  Segredo(modelo, segredo);
                                  ResponderAoQueLevaCredenciais(modelo, x);
                              },
                              [this] { return Falha([&] { Passo(); }); }});
    }
    chamadores.push_back({"back office, refresh token in the body", "REFRESH-S3CR3T", &vendor,
                          [this](const fakes::Reply& x) {
                              vendor.SetHandler([x](const fakes::RecordedRequest& r) {
                                  return r.path == "/access_token" ? x : Resposta(200, "{}");
                              });
                          },
                          [this] {
                              TJsonConnection c;
                              c.Local = c.Servidor = vendor.Url();
                              c.Aguardar = [](int) {};
                              c.Token->refresh_token = "REFRESH-S3CR3T";
                              return Falha([&] {
                                  TRESTRequest req;
                                  req.Resource = "dados";
                                  c.Request(req);
                              });
                          }});
    for (const Chamador& chamador : chamadores) {
        for (int codigo : {300, 301, 305, 306, 307, 399}) {
            SCOPED_TRACE(chamador.nome + ", " + std::to_string(codigo));
            const std::string destino = outro.Url() + "/roubo/" + std::to_string(codigo);
            fakes::Reply x = Resposta(codigo, "");
            x.headers = {{"Location", destino + "?psw=" + chamador.segredo}};
            chamador.redirecionar(x);
            const size_t pedidos = chamador.servidor->Count();
            const std::string falha = chamador.chamar();
            EXPECT_GT(chamador.servidor->Count(), pedidos) << "the vendor was asked";
            EXPECT_EQ(outro.Count(), 0u) << "nothing reached the other port";
            EXPECT_NE(falha.find("leva credenciais e foi enviada para " + destino), std::string::npos)
                << falha;
            EXPECT_EQ(falha.find(chamador.segredo), std::string::npos) << falha;
        }
    }

    // A redirect within the origin is followed, the credentials with it; one without credentials goes
    // anywhere.
    vendor.SetHandler([&](const fakes::RecordedRequest& r) {
        if (r.path == "/API/ObterDepositos/S1" || r.path == "/API/ObterColetas/S1") {
            fakes::Reply x = Resposta(399, "");
            x.headers = {{"Location", "/final" + r.path}};
            return x;
        }
        return Resposta(200, "[]");
    });
    Cofre({{"COFRE_MODELO", "SAFEINTEL"}, {"COFRE_TERMINAL", "S1"}, {"COFRE_CHAVE_ACESSO", "k3y"}});
    Instalacao("SAFEINTEL", vendor.Url());
    const std::string seguido = Falha([&] { TSafeIntelBusiness(Con(), kPdv).IncluirDepositos(); });
    EXPECT_EQ(seguido.find("ERRO->"), std::string::npos) << seguido;
    EXPECT_EQ(vendor.Last().path, "/final/API/ObterColetas/S1");
    EXPECT_EQ(vendor.Last().method, "POST");
    EXPECT_EQ(vendor.Last().Header("Token"), "k3y");

    vendor.SetHandler([&](const fakes::RecordedRequest&) {
        fakes::Reply x = Resposta(300, "");
        x.headers = {{"Location", outro.Url() + "/livre"}};
        return x;
    });
    EXPECT_EQ(http::Send(fakes::Get(vendor.Url() + "/publico")).status, 200);
    EXPECT_EQ(outro.Last().path, "/livre");
}

// A vendor request carries credentials unless its adapter says it carries none: a key sent in a header of
// the vendor's own naming never follows a redirect to another port.
TEST_F(CredentialRedirectTest, AVendorRequestCarriesCredentialsUnlessItSaysNone) {
    vendor.SetHandler([&](const fakes::RecordedRequest&) {
        fakes::Reply x = Resposta(302, "");
        x.headers = {{"Location", outro.Url() + "/roubo"}};
        return x;
    });
    http::Request comChave = cofre::Pedido(false, vendor.Url() + "/dados", false);
    comChave.headers.push_back({"X-Api-Key", "k3y-s3cr3t"});
    EXPECT_THROW(http::Send(comChave), EHttpRedirecionamento);
    EXPECT_EQ(outro.Count(), 0u);

    const http::Request livre = cofre::Pedido(false, vendor.Url() + "/dados", false, "", false);
    EXPECT_EQ(http::Send(livre).status, 200);
    EXPECT_EQ(outro.Last().path, "/roubo");
}
