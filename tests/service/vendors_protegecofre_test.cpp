// ProtegeCofre: one GET for the last 180 days with the equipment id and the CNPJ, under basic
// authentication and, when the settings say "SIM", through the installation's proxy.
#include "service/vendors/uProtegeCofreBusiness.h"
#include "tests/service/vendors_fixture.h"

#include <gmock/gmock.h>

#include "backoffice/dmCofre.h"
#include "platform/exceptions.h"

class ProtegeCofreTest : public VendorTest {
protected:
    void SetUp() override {
        VendorTest::SetUp();
        Cofre({{"COFRE_MODELO", "PROTEGE"}, {"COFRE_TERMINAL", "EQ1"}});
        Instalacao("PROTEGE", fake.Url());
    }
    void Responde(const std::string& json) {
        fake.SetHandler([json](const fakes::RecordedRequest&) { return Resposta(200, json); });
    }
    fakes::FakeHttpServer fake;
};

TEST_F(ProtegeCofreTest, ImportsTheDepositsOfTheLast180DaysOnce) {
    Responde(
        R"([{"numeroTransacao":"P1","idUsuario":"USR07","idEquipamento":"EQ1","descricaoEvento":"DEPOSITO",
                  "totalDepositoAutomatico":100.00,"totalDepositoManual":50.00,"data":"2025-06-13T08:05:09.000Z"},
                 {"numeroTransacao":2,"idUsuario":8,"idEquipamento":"EQ1","totalDepositoManual":50,"data":"2025-06-13T09:00:00"}])");
    for (int passo = 0; passo < 2; ++passo)
        TProtegeCofreBusiness(Con(), kPdv).IncluirDepositos();

    EXPECT_EQ(Deposito("P1"), "150.00|13/06/2025 08:05:09|USR07|EQ1|<null>|DEPOSITO|<null>");
    EXPECT_EQ(Deposito("2"), "50.00|13/06/2025 09:00:00|8|EQ1|<null>|0|<null>");
    EXPECT_EQ(Contar("deposito_cofre"), 3 + 2);

    ASSERT_EQ(fake.Count(), 2u);
    auto r = fake.Last(); // every pass asks for the same window
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.path, "/cofre/deposito");
    EXPECT_EQ(r.Param("idEquipamento"), "EQ1");
    EXPECT_EQ(r.Param("cnpj"), "11222333000181");
    EXPECT_EQ(r.Param("dataInicio"), Hoje("yyyy-mm-dd", -179) + " 00:00:00");
    EXPECT_EQ(r.Param("dataFim"), Hoje("yyyy-mm-dd", 1) + " 00:00:00");
    EXPECT_NE(r.target.find("&registrarPesquisa=false&incluirPesquisados=true&incluirDetalhes=true"),
              std::string::npos);
    EXPECT_EQ(r.Header("Authorization"), "Basic cG9zdG8wMTpzM2NyM3Q="); // posto01:s3cr3t
    EXPECT_TRUE(Logou("ProtegeCofreBusiness.Cofre_Listar - StatusCode: 200"));
    EXPECT_FALSE(Logou("s3cr3t"));
}

TEST_F(ProtegeCofreTest, WithoutAnOwnCnpjTheCompanysIsSent) {
    Responde("[]");
    for (const char* cnpj : {"", "null"}) {
        Exec(std::string("UPDATE configpista SET valor_configuracao = ") + (*cnpj ? "NULL" : "''") +
             " WHERE chave_configuracao = 'cofre_cnpj'");
        TProtegeCofreBusiness(Con(), kPdv).IncluirDepositos();
        EXPECT_EQ(fake.Last().Param("cnpj"), "12345678000195") << cnpj;
    }
}

TEST_F(ProtegeCofreTest, ProxyOnlyWhenTheSettingIsExactlySim) {
    fakes::FakeHttpServer proxy([](const fakes::RecordedRequest&) { return Resposta(200, "[]"); });
    Instalacao(
        "PROTEGE", "http://cofre.invalid",
        {{"PROXY_HOST", "127.0.0.1"}, {"PROXY_PORTA", std::to_string(proxy.Port())}, {"PROXY_SENHA", "px"}});
    Cofre({{"COFRE_USA_PROXY", "sim"}});
    EXPECT_THAT(ErroDe([&] { TProtegeCofreBusiness(Con(), kPdv).IncluirDepositos(); }),
                ::testing::StartsWith(
                    "Falha TProtegeCofreBusiness.Cofre_Listar (http://cofre.invalid/cofre/deposito)"));
    EXPECT_EQ(proxy.Count(), 0u);

    Cofre({{"COFRE_USA_PROXY", "SIM"}});
    TProtegeCofreBusiness(Con(), kPdv).IncluirDepositos();
    ASSERT_EQ(proxy.Count(), 1u);
    auto r = proxy.Last();
    EXPECT_EQ(r.Header("Proxy-Authorization"), "Basic cHJveHktdXNlcjpweA=="); // proxy-user:px
    EXPECT_EQ(r.Header("Authorization"), "Basic cG9zdG8wMTpzM2NyM3Q=");
    EXPECT_EQ(r.Param("idEquipamento"), "EQ1");

    // Asked for without its address, the proxy is not gone around: the pass says what is missing.
    Instalacao("PROTEGE", fake.Url(), {{"PROXY_HOST", " "}, {"PROXY_PORTA", "3128"}});
    EXPECT_THAT(
        ErroDe([&] { TProtegeCofreBusiness(Con(), kPdv).IncluirDepositos(); }),
        ::testing::HasSubstr("COFRE_USA_PROXY=SIM sem PROXY_HOST na seção [PROTEGE] de Conf/Instalacao.ini"));
    EXPECT_EQ(fake.Count(), 0u);
}

TEST_F(ProtegeCofreTest, ABadDepositIsLeftOutAlone) {
    struct Caso {
        const char* deposito;
        const char* erro;
    };
    const Caso casos[] = {
        {R"({"numeroTransacao":"B","idUsuario":"U","idEquipamento":"EQ1","totalDepositoManual":1})",
         "data: '0'"},
        {R"({"numeroTransacao":"B","idEquipamento":"EQ1","totalDepositoManual":1,"data":"2025-06-13T09:00:00"})",
         "idUsuario: ''"},
        {R"({"numeroTransacao":"B","idUsuario":"U","idEquipamento":"EQ1","totalDepositoManual":"5 reais","data":"2025-06-13T09:00:00"})",
         "totalDepositoManual: '5 reais'"},
        // Without any amount it is no deposit of 0.00.
        {R"({"numeroTransacao":"B","idUsuario":"U","idEquipamento":"EQ1","data":"2025-06-13T09:00:00"})",
         "totalDepositoAutomatico: ''"},
    };
    for (const Caso& c : casos) {
        Responde(
            std::string(
                R"([{"numeroTransacao":"OK","idUsuario":"U","idEquipamento":"EQ1","totalDepositoManual":"1,50","data":"2025-06-13T09:00:00"},)") +
            c.deposito + "]");
        EXPECT_EQ(ErroDe([&] { TProtegeCofreBusiness(Con(), kPdv).IncluirDepositos(); }), "<nothing raised>");
        EXPECT_TRUE(Logou(std::string("Cofre PROTEGE Deposito:B ilegivel - ") + c.erro)) << c.erro;
        EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito = 'OK' AND dec_vl_deposito = 1.5"), 1);
        EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito = 'B'"), 0);
    }
}

TEST_F(ProtegeCofreTest, TheSameRequestThroughTheRelayModulesClient) {
    Responde(R"([{"x":1}])");
    udmCofre = std::make_unique<TudmCofre>();
    TProtegeCofreBusiness p(Con(), kPdv);
    EXPECT_EQ(p.getDadosDM(fake.Url() + "/cofre/deposito?idEquipamento=EQ1", false), R"([{"x":1}])");
    auto r = fake.Last();
    EXPECT_EQ(r.Param("idEquipamento"), "EQ1");
    EXPECT_EQ(r.Header("Authorization"), "Basic cG9zdG8wMTpzM2NyM3Q=");
    EXPECT_TRUE(Logou("ProtegeCofreBusiness.Cofre_Listar - StatusCode: 200"));

    EXPECT_EQ(p.getDadosDM(UrlSemServidor(), false), "");
    EXPECT_EQ(Log("ERRO->Falha TProtegeCofreBusiness.Cofre_Listar \\r").size(), 1u);
    udmCofre.reset();
}

TEST_F(ProtegeCofreTest, DebugModeUsesTheTestLoginAndEquipment) {
    Instalacao("PROTEGE", fake.Url(),
               {{"USUARIO_TESTE", "u"}, {"SENHA_TESTE", "p"}, {"EQUIPAMENTO_TESTE", "EQ-TESTE"}});
    Responde("[]");
    {
        ModoDebugLigado debug;
        TProtegeCofreBusiness(Con(), kPdv).IncluirDepositos();
    }
    EXPECT_EQ(fake.Last().Header("Authorization"), "Basic dTpw"); // u:p
    EXPECT_EQ(fake.Last().Param("idEquipamento"), "EQ-TESTE");
}
