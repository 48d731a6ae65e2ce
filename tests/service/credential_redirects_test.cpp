// A request that carries credentials follows no redirect out of its scheme, host and port, whatever its
// 3xx code: the vendors' query password and key header, the back office's refresh token and the SOAP
// envelopes never reach another port, and the failure names where the redirect pointed.
#include "backoffice/JsonConnection.h"
#include "platform/ui.h"
#include "service/vendors/ucCofreAdapter.h"
#include "service/vendors/ucMaxiCofreBusiness.h"
#include "service/vendors/ucPentasisBusiness.h"
#include "service/vendors/ucSafeIntelBusiness.h"
#include "tests/service/vendors_fixture.h"

#include "platform/exceptions.h"

#include <functional>

namespace {

const char* const kServicoPentasis = "/WSTerminal/Terminais.svc";

std::string WsdlPentasis(const std::string& endereco) {
    return "<?xml version=\"1.0\"?><wsdl:definitions name=\"Terminais\" targetNamespace=\"http://tempuri.org/\" "
           "xmlns:wsdl=\"http://schemas.xmlsoap.org/wsdl/\" xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\">"
           "<wsdl:service name=\"Terminais\"><wsdl:port name=\"BasicHttpBinding_ITerminais\" "
           "binding=\"tns:BasicHttpBinding_ITerminais\"><soap:address location=\"" +
           endereco + "\"/></wsdl:port></wsdl:service></wsdl:definitions>";
}

} // namespace

class CredentialRedirectTest : public VendorTest {
protected:
    // What the caller reports of its failure: the log lines it wrote, then the message of what it raised.
    struct Caller {
        const char* nome;
        const char* segredo;
        // Requests the vendor's service answers with the redirect (the others, a WSDL, are answered).
        bool (*redireciona)(const fakes::RecordedRequest&);
        std::function<std::string()> chamar;
    };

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
    const Caller callers[] = {
        {"MaxiCofre, password in the query", "s3nh4",
         [](const fakes::RecordedRequest&) { return true; },
         [this] {
             Cofre({{"COFRE_MODELO", "MAXI"}, {"COFRE_TERMINAL", "M1"}, {"COFRE_CHAVE_ACESSO", "s3nh4"}});
             Instalacao("MAXI", vendor.Url());
             return Falha([&] { TMaxiCofreBusiness(Con(), kPdv).IncluirDepositos(); });
         }},
        {"SafeIntel, key header", "k3y-s3cr3t",
         [](const fakes::RecordedRequest&) { return true; },
         [this] {
             Cofre({{"COFRE_MODELO", "SAFEINTEL"}, {"COFRE_TERMINAL", "S1"}, {"COFRE_CHAVE_ACESSO", "k3y-s3cr3t"}});
             Instalacao("SAFEINTEL", vendor.Url());
             return Falha([&] { TSafeIntelBusiness(Con(), kPdv).IncluirDepositos(); });
         }},
        {"back office, refresh token in the body", "REFRESH-S3CR3T",
         [](const fakes::RecordedRequest& r) { return r.path == "/access_token"; },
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
         }},
        {"Pentasis, SOAP envelope", "key-s3cr3t",
         [](const fakes::RecordedRequest& r) { return r.method == "POST"; },
         [this] {
             Cofre({{"COFRE_MODELO", "PENTASIS"}, {"COFRE_TERMINAL", "P0"}, {"COFRE_CHAVE_ACESSO", "key-s3cr3t"}});
             Instalacao("PENTASIS", vendor.Url());
             return Falha([&] { TPentaSisBusiness(Con(), kPdv).IncluirDepositos(); });
         }},
    };
    for (const Caller& caller : callers) {
        for (int codigo : {300, 301, 305, 306, 307, 399}) {
            SCOPED_TRACE(std::string(caller.nome) + ", " + std::to_string(codigo));
            const std::string destino = outro.Url() + "/roubo/" + std::to_string(codigo);
            vendor.SetHandler([&](const fakes::RecordedRequest& r) {
                if (!caller.redireciona(r))
                    return Resposta(200, WsdlPentasis(vendor.Url() + kServicoPentasis), "text/xml");
                fakes::Reply x = Resposta(codigo, "");
                x.headers = {{"Location", destino + "?psw=" + caller.segredo}};
                return x;
            });
            const size_t pedidos = vendor.Count();
            const std::string falha = caller.chamar();
            EXPECT_GT(vendor.Count(), pedidos) << "the vendor was asked";
            EXPECT_EQ(outro.Count(), 0u) << "nothing reached the other port";
            EXPECT_NE(falha.find("leva credenciais e foi enviada para " + destino), std::string::npos) << falha;
            EXPECT_EQ(falha.find(caller.segredo), std::string::npos) << falha;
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
