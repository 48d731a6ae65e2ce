// Advanced: one POST with the dates of the window, the access key and the terminal number in its body; the
// answer's deposits stored once.
#include "service/vendors/ucAdvancedBusiness.h"
#include "tests/service/vendors_fixture.h"
#include "tests/support/FusoHorario.h"

#include <gmock/gmock.h>

#include "platform/exceptions.h"

// Fixture for the ADVANCE tests. The fake server is a member, so it is already constructed when
// SetUp puts its address into the installation. Each test must set an answer with Responde before
// it runs a pass against that server.
class AdvancedTest : public VendorTest {
protected:
    void SetUp() override {
        VendorTest::SetUp();
        Cofre({{"COFRE_MODELO", "ADVANCE"}, {"COFRE_TERMINAL", "A9"}, {"COFRE_CHAVE_ACESSO", "adv-key"}});
        Instalacao("ADVANCE", fake.Url() + "/api");
    }
    // The text is copied into the handler, which gives it to every request, whatever its path or
    // body, until the next call. Two passes in one test therefore receive the same deposits.
    void Responde(const std::string& json) {
        fake.SetHandler([json](const fakes::RecordedRequest&) { return Resposta(200, json); });
    }
    fakes::FakeHttpServer fake;
};

TEST_F(AdvancedTest, ImportsTheDepositsOfTheWindowOnce) {
    // Without this the three fixture rows stay, and the first window would start at 2025-06-12
    // instead of yesterday.
    SemMovimentos();
    // The two deposits differ in form on purpose: a text id against a number, a numeric amount
    // against text with a decimal comma, a time without an offset against one with it. The second
    // also has a null terminal and no UserReg.
    Responde(
        R"([{"DepositId":"AD1","TerminalNumber":"A9","Amount":99.9,"UserReg":"USR07","DepositDate":"2025-06-13T08:05:09"},
                 {"DepositId":2,"TerminalNumber":null,"amount":"0,50","DepositDate":"2025-06-13T09:00:00-03:00"}])");
    // The second pass gets the same two deposits again, so the count of 2 below proves that they
    // are recognised by their reference and not stored twice.
    for (int passo = 0; passo < 2; ++passo)
        TAdvancedBusiness(Con(), kPdv).IncluirDepositos();

    EXPECT_EQ(Deposito("AD1"), "99.90|13/06/2025 08:05:09|USR07|A9|<null>|<null>|<null>");
    // The amount under a name that differs only in case, as text.
    EXPECT_EQ(Deposito("2"), "0.50|13/06/2025 09:00:00|<null>|0|<null>|<null>|<null>");
    EXPECT_EQ(Contar("deposito_cofre"), 2);

    auto r = fake.Requests().at(0);
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/api/ObterDepositos");
    EXPECT_EQ(r.Header("Accept"), "application/json");
    EXPECT_NE(r.Header("Accept-Encoding"), "gzip");
    // Nothing stored: from yesterday.
    EXPECT_EQ(r.body, R"({"dataini":")" + Hoje("yyyy-mm-dd", -1) + R"(T00:00:01","datafim":")" +
                          Hoje("yyyy-mm-dd", 1) + R"(T23:59:59","keyId":"adv-key","TerminalNumber":"A9"})");
    // The second pass starts at the newest stored deposit's date.
    EXPECT_EQ(fake.Requests().at(1).body.substr(0, 32), R"({"dataini":"2025-06-13T00:00:01")");
    EXPECT_TRUE(Logou("AdvancedBusiness.Cofre_Listar - StatusCode: 200"));
    // The access key travels in the request body, so this guards against the body being logged as
    // it was sent.
    EXPECT_FALSE(Logou("adv-key"));
}

TEST_F(AdvancedTest, WindowStartsAtTheNewestDepositOfAnyTerminal) {
    Responde("[]");
    TAdvancedBusiness(Con(), kPdv).IncluirDepositos();
    // The first 32 characters are exactly the opening field with its closing quote, so the
    // comparison leaves out the end of the window, which depends on the day of the run.
    EXPECT_EQ(fake.Last().body.substr(0, 32), R"({"dataini":"2025-06-12T00:00:01")");
    EXPECT_EQ(Contar("deposito_cofre"), 3);
}

TEST_F(AdvancedTest, FailuresAndBadDeposits) {
    Instalacao("ADVANCE", UrlSemServidor());
    EXPECT_THAT(ErroDe([&] { TAdvancedBusiness(Con(), kPdv).IncluirDepositos(); }),
                ::testing::StartsWith("Falha TAdvancedBusiness.Cofre_Listar (http://127.0.0.1:"));

    Instalacao("ADVANCE", fake.Url());
    struct Caso {
        const char* deposito;
        const char* erro;
    };
    // A missing date and a null one both end up as '0' and fail on the year, while a missing
    // amount is reported as '' and a null one as 'null'.
    const Caso casos[] = {
        {R"({"DepositId":"B","TerminalNumber":"A9","Amount":1})",
         "DepositDate: '0': ano '0' nao e de quatro"},
        {R"({"DepositId":"B","TerminalNumber":"A9","Amount":1,"DepositDate":null})",
         "DepositDate: '0': ano '0' nao e de quatro"},
        {R"({"DepositId":"B","Amount":1,"DepositDate":"2025-06-13T08:05:09"})", "TerminalNumber"},
        {R"({"TerminalNumber":"A9","Amount":1,"DepositDate":"2025-06-13T08:05:09"})", "DepositId"},
        {R"({"DepositId":"B","TerminalNumber":"A9","Amount":"1 real","DepositDate":"2025-06-13T08:05:09"})",
         "Amount: '1 real'"},
        {R"({"DepositId":"B","TerminalNumber":"A9","Amount":null,"DepositDate":"2025-06-13T08:05:09"})",
         "Amount: 'null'"},
        {R"({"DepositId":"B","TerminalNumber":"A9","DepositDate":"2025-06-13T08:05:09"})", "Amount: ''"},
    };
    for (const Caso& c : casos) {
        Responde(
            std::string(
                R"([{"DepositId":"OK","TerminalNumber":"A9","Amount":1,"DepositDate":"2025-06-13T08:05:09"},)") +
            c.deposito + "]");
        // Left out alone, and named.
        EXPECT_EQ(ErroDe([&] { TAdvancedBusiness(Con(), kPdv).IncluirDepositos(); }), "<nothing raised>");
        // Lines of the earlier cases are still in the log, so only the last one belongs to this
        // case.
        const auto linhas = Log("ERRO->");
        ASSERT_FALSE(linhas.empty());
        EXPECT_THAT(linhas.back(), ::testing::HasSubstr("Cofre ADVANCE Deposito:"));
        EXPECT_THAT(linhas.back(), ::testing::HasSubstr(c.erro));
        // The good deposit comes in all seven answers, so 1 shows both that its bad neighbour did
        // not stop it and that it was not repeated.
        EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito = 'OK'"), 1);
        EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito = 'B'"), 0);
    }
}

TEST_F(AdvancedTest, DebugModeSendsTheTestKeyAndTerminal) {
    Instalacao("ADVANCE", fake.Url(), {{"CHAVE_TESTE", "k-teste"}, {"TERMINAL_TESTE", "T-TESTE"}});
    Responde("[]");
    {
        // The inner block limits the life of this object to the one pass.
        ModoDebugLigado debug;
        TAdvancedBusiness(Con(), kPdv).IncluirDepositos();
    }
    EXPECT_NE(fake.Last().body.find(R"("keyId":"k-teste","TerminalNumber":"T-TESTE")"), std::string::npos);
}

// The other terminal's row is of today's midnight, never later than the pass whatever the hour of the run.
TEST_F(AdvancedTest, ANewerRowOfAnotherTerminalDoesNotMoveTheWindowPastYesterday) {
    testsupport::FusoHorario fuso("America/Sao_Paulo");
    // This makes the newest stored date today, yet the window must still open yesterday.
    Exec(
        "INSERT INTO deposito_cofre (dec_vl_deposito, dec_ts_deposito, dec_ds_ref_deposito, dec_ds_terminal) "
        "VALUES (1, '" +
        Hoje("yyyy-mm-dd") + " 00:00:00', 'X', 'OUTRO')");
    Responde("[]");
    TAdvancedBusiness(Con(), kPdv).IncluirDepositos();
    EXPECT_EQ(fake.Last().body.substr(0, 32), R"({"dataini":")" + Hoje("yyyy-mm-dd", -1) + "T00:00:01\"");
}
