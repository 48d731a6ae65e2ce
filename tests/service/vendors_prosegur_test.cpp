// Prosegur through the back-office relay: one relayed request for the last 179 days; the rows it answers
// stored once, in the station's local time, with the kind "Depósito".
#include "service/vendors/ucProsegurCofreBusiness.h"
#include "tests/service/vendors_fixture.h"
#include "tests/support/FusoHorario.h"

#include "backoffice/dmCofre.h"
#include "platform/exceptions.h"

#include <gmock/gmock.h>

class ProsegurTest : public VendorTest {
protected:
    void SetUp() override {
        VendorTest::SetUp();
        Cofre({{"COFRE_MODELO", "PROSEGUR"}});
        RelayEm(fake.Url());
    }
    void TearDown() override {
        udmCofre.reset();
        VendorTest::TearDown();
    }
    // The relay module of the process, sending to the local back-office service at that address.
    void RelayEm(const std::string& url) {
        EscreverIp(url);
        udmCofre = std::make_unique<TudmCofre>();
    }
    void EscreverIp(const std::string& url) {
        Instalacao("PROSEGUR", ""); // no settings of its own
        IpIni("[SERVIDOR]\nEXECUTAR=DEBUG\nURL_RETARGUARDA=" + url + "\n");
    }
    void Responde(int status, const std::string& corpo) {
        fake.SetHandler([=](const fakes::RecordedRequest&) { return Resposta(status, corpo); });
    }
    fakes::FakeHttpServer fake;
};

TEST_F(ProsegurTest, ImportsTheRelayedDepositsOnceInLocalTime) {
    testsupport::FusoHorario fuso("America/Sao_Paulo");
    Responde(
        200,
        R"([{"dec_ds_ref_deposito":"PR1","dec_ds_num_envelope":"9","dec_ds_ref_funcionario":"USR07","dec_ds_terminal":"PX",
                       "dec_ds_tipo":"E","dec_vl_deposito":150.5,"dec_ts_deposito":"2025-06-13T08:05:09-03:00"},
                      {"dec_ds_ref_deposito":"PR2","dec_ds_num_envelope":"","dec_ds_ref_funcionario":"USR08","dec_ds_terminal":"PX",
                       "dec_vl_deposito":7,"dec_ts_deposito":"2025-06-13T09:00:00"},
                      {"dec_ds_ref_deposito":"PR3","dec_ds_num_envelope":"","dec_ds_ref_funcionario":"USR08","dec_ds_terminal":"PX",
                       "dec_vl_deposito":8,"dec_ts_deposito":"2025-06-14T00:10:00.000Z"}])");
    for (int passo = 0; passo < 2; ++passo)
        TProsegurCofreBusiness(Con(), kPdv).IncluirDepositos();

    EXPECT_EQ(Deposito("PR1"), "150.50|13/06/2025 08:05:09|USR07|PX|9|Depósito|<null>");
    EXPECT_EQ(Deposito("PR2"), "7.00|13/06/2025 09:00:00|USR08|PX|<null>|Depósito|<null>");
    EXPECT_EQ(Deposito("PR3"), "8.00|13/06/2025 21:10:00|USR08|PX|<null>|Depósito|<null>"); // its local day
    EXPECT_EQ(Contar("deposito_cofre"), 3 + 3);

    ASSERT_EQ(fake.Count(), 2u);
    auto r = fake.Last();
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.path, "/PROSEGUR/1/DEPOSITOS"); // the company's business unit
    EXPECT_EQ(r.Param("dataHora"), Hoje("yyyy-mm-dd", -179) + "T00:00:00.000Z");
    EXPECT_TRUE(Logou("ProsegurCofreBusiness.Cofre_Listar - StatusCode: 200"));
}

TEST_F(ProsegurTest, ErrorStatusesAndFailedRelaysStoreNothing) {
    struct Caso {
        int status;
        std::string corpo;
        const char* erro; // "": nothing raised
    };
    const Caso casos[] = {{404, R"([{"dec_ds_ref_deposito":"X"}])", "StatusCode: 404 - Resposta: [{"},
                          {200, "[]", ""},
                          {200, "<html>erro</html>", "resposta ilegivel: EJSONParseException"}};
    for (const Caso& c : casos) {
        Responde(c.status, c.corpo);
        const std::string erro = ErroDe([&] { TProsegurCofreBusiness(Con(), kPdv).IncluirDepositos(); });
        if (*c.erro) {
            EXPECT_THAT(erro, ::testing::HasSubstr(c.erro));
        } else {
            EXPECT_EQ(erro, "<nothing raised>");
        }
    }
    EXPECT_EQ(Contar("deposito_cofre"), 3);
    EXPECT_TRUE(Logou("ProsegurCofreBusiness.Cofre_Listar - StatusCode: 404"));

    EscreverIp(UrlSemServidor());
    EXPECT_THAT(ErroDe([&] { TProsegurCofreBusiness(Con(), kPdv).IncluirDepositos(); }),
                ::testing::StartsWith("Falha ProsegurCofreBusiness.Cofre_Listar \r"));
}

TEST_F(ProsegurTest, RowsOfTheWrongShapeAreLeftOutAlone) {
    Responde(200, R"({"dec_ds_ref_deposito":"B"})");
    EXPECT_THAT(ErroDe([&] { TProsegurCofreBusiness(Con(), kPdv).IncluirDepositos(); }),
                ::testing::HasSubstr("no array"));
    Responde(
        200,
        R"([{"dec_ds_ref_deposito":"OK","dec_ds_num_envelope":"","dec_ds_ref_funcionario":"U","dec_ds_terminal":"PX","dec_vl_deposito":1,"dec_ts_deposito":"2025-06-13T09:00:00"},
             {"dec_ds_ref_deposito":"B","dec_ds_num_envelope":"","dec_ds_terminal":"PX","dec_vl_deposito":1,"dec_ts_deposito":"2025-06-13T09:00:00"},
             {"dec_ds_ref_deposito":"C","dec_ds_num_envelope":"","dec_ds_ref_funcionario":"U","dec_ds_terminal":"PX","dec_vl_deposito":1,"dec_ts_deposito":"13/06/2025"}])");
    EXPECT_EQ(ErroDe([&] { TProsegurCofreBusiness(Con(), kPdv).IncluirDepositos(); }), "<nothing raised>");
    EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito = 'OK'"), 1);
    EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito IN ('B', 'C')"), 0);
    EXPECT_TRUE(Logou("Cofre PROSEGUR Deposito:B ilegivel - dec_ds_ref_funcionario: ''"));
    EXPECT_TRUE(Logou("Cofre PROSEGUR Deposito:C ilegivel - dec_ts_deposito: '13/06/2025': "));
}

// The relay's answer is the back office's, whatever the vendor said: its tokens stay out of the exchange
// lines and of the failure lines, in an answer refused, cut short, or in the back office's own refusal of
// a token renewal.
TEST_F(ProsegurTest, TheBackOfficesTokensStayOutOfItsLines) {
    struct Caso {
        int status;
        std::string corpo, erro;
    };
    const Caso casos[] = {
        {403, R"({"MEN":"negado","access_token":"SEGREDO-1"})", R"("access_token":"****")"},
        {200, R"({"RET":"0","TOK_DS_REFRESH_TOKEN":"SEGREDO-2)", R"("TOK_DS_REFRESH_TOKEN":"****")"},
        {401, R"({"MEN":"vencido"})", R"("refresh_token":"****")"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.corpo);
        fake.SetHandler([&](const fakes::RecordedRequest& r) {
            // A renewal of the access the back office refuses, quoting its own refresh token.
            if (r.path == "/access_token") return Resposta(200, R"({"refresh_token":"SEGREDO-3"})");
            return Resposta(c.status, c.corpo);
        });
        const std::string erro = ErroDe([&] { TProsegurCofreBusiness(Con(), kPdv).IncluirDepositos(); });
        EXPECT_THAT(erro, ::testing::HasSubstr(c.erro));
        EXPECT_THAT(erro, ::testing::Not(::testing::HasSubstr("SEGREDO")));
    }
    EXPECT_TRUE(
        Logou(R"(ProsegurCofreBusiness.Cofre_Listar - Resposta: {"MEN":"negado","access_token":"****"})"));
    for (const std::string& l : Log())
        EXPECT_EQ(l.find("SEGREDO"), std::string::npos) << l;
}
