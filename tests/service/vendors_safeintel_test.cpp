// SafeIntel: deposits, then collections, each a POST with the dates of the window and the key in "Token";
// an empty answer or list holds nothing, any other answer that is not the movements is the vendor's failure;
// movements stored once.
#include "service/vendors/ucSafeIntelBusiness.h"
#include "tests/service/vendors_fixture.h"
#include "tests/support/FusoHorario.h"

#include <gmock/gmock.h>

#include "platform/exceptions.h"

class SafeIntelTest : public VendorTest {
protected:
    void SetUp() override {
        VendorTest::SetUp();
        Cofre({{"COFRE_MODELO", "SAFEINTEL"}, {"COFRE_TERMINAL", "S1"}, {"COFRE_CHAVE_ACESSO", "k3y"}});
        Instalacao("SAFEINTEL", fake.Url());
    }
    void Responde(const std::string& depositos, const std::string& coletas, int status = 200) {
        fake.SetHandler([=](const fakes::RecordedRequest& r) {
            return Resposta(status, r.path == "/API/ObterColetas/S1" ? coletas : depositos);
        });
    }
    fakes::FakeHttpServer fake;
};

TEST_F(SafeIntelTest, ImportsDepositsThenCollectionsOnce) {
    Responde(
        R"([{"ID":"D1","UserReg":"USR07","TerminalNumber":"S1","DepositoID":"44","Amount":150.5,"DepositDate":"2025-06-13T08:05:09","TipoDeposito":"C"},
                 {"ID":"D2","UserReg":"USR08","TerminalNumber":"S1","DepositoID":45,"amount":"R$ 1.250,00","DepositDate":"2025-06-13T09:00:00.123","TipoDeposito":"Envelope"}])",
        R"([{"ID":"C1","TerminalNumber":"S1","CollectID":"7","AmountCollected":900,"CollectDate":"2025-06-13T18:00:00","TipoColeta":"COLETA"}])");
    for (int passo = 0; passo < 2; ++passo)
        EXPECT_EQ(TSafeIntelBusiness(Con(), kPdv).IncluirDepositos(), "");

    EXPECT_EQ(Deposito("D1"), "150.50|13/06/2025 08:05:09|USR07|S1|44|C|<null>");
    // The amount under a name that differs only in case, written as Brazilian text.
    EXPECT_EQ(Deposito("D2"), "1250.00|13/06/2025 09:00:00|USR08|S1|45|Envelope|<null>");
    EXPECT_EQ(Saque("C1"), "900.00|13/06/2025 18:00:00|<null>|S1|7|COLETA");
    EXPECT_EQ(Contar("deposito_cofre"), 3 + 2);
    EXPECT_EQ(Contar("saque_cofre"), 1 + 1);

    auto pedidos = fake.Requests();
    ASSERT_EQ(pedidos.size(), 4u);
    EXPECT_EQ(pedidos[0].method, "POST");
    EXPECT_EQ(pedidos[0].path, "/API/ObterDepositos/S1");
    EXPECT_EQ(pedidos[1].path, "/API/ObterColetas/S1");
    EXPECT_EQ(pedidos[0].Header("Token"), "k3y");
    // The newest deposit of any terminal (12/06/2025 11:00) starts the first window; only dates go out.
    const std::string amanha = Hoje("yyyy-mm-dd", 1);
    EXPECT_EQ(pedidos[0].body, R"({"dataInicial":"2025-06-12","dataFinal":")" + amanha + "\"}");
    EXPECT_EQ(pedidos[1].body, R"({"dataInicial":"2025-06-12","dataFinal":")" + amanha + "\"}");
    EXPECT_EQ(pedidos[2].body, R"({"dataInicial":"2025-06-13","dataFinal":")" + amanha + "\"}");
    EXPECT_TRUE(Logou("SafeIntelBusiness.getDados - StatusCode: 200"));
    EXPECT_FALSE(Logou("k3y"));
}

TEST_F(SafeIntelTest, AnswersWithoutMovementsArePassedOver) {
    SemMovimentos();
    // An empty list and an empty answer say nothing.
    Responde("[]", " \r\n");
    TSafeIntelBusiness(Con(), kPdv).IncluirDepositos();
    EXPECT_EQ(fake.Count(), 2u);
    EXPECT_EQ(Log("ERRO->"), std::vector<std::string>{});
    // Nothing stored: from yesterday.
    EXPECT_EQ(fake.Requests()[0].body, R"({"dataInicial":")" + Hoje("yyyy-mm-dd", -1) + R"(","dataFinal":")" +
                                           Hoje("yyyy-mm-dd", 1) + "\"}");
    EXPECT_EQ(Contar("deposito_cofre") + Contar("saque_cofre"), 0);

    // A refusal is the vendor's failure: it ends the deposits' step, and the collections are still asked.
    const std::string falha = "ERRO->Cofre SAFEINTEL cofre S1: importacao interrompida neste passo - ";
    Responde("[]", "[]", 401);
    EXPECT_EQ(ErroDe([&] { TSafeIntelBusiness(Con(), kPdv).IncluirDepositos(); }), "<nothing raised>");
    EXPECT_EQ(fake.Count(), 2u + 2);
    EXPECT_EQ(Log(falha + "SafeIntelBusiness.getDados http://127.0.0.1:").size(), 2u);

    Instalacao("SAFEINTEL", UrlSemServidor());
    EXPECT_EQ(ErroDe([&] { TSafeIntelBusiness(Con(), kPdv).IncluirDepositos(); }), "<nothing raised>");
    EXPECT_EQ(Log(falha + "Falha TSafeIntelBusiness.getDados (").size(), 2u);
}

// A revoked key: the vendor answers with a success status and an error text instead of its movements. Each
// request that gets it ends with the vendor-failure line, at every pass; the other request still runs.
TEST_F(SafeIntelTest, ASuccessfulAnswerThatIsNotTheMovementsIsTheVendorsFailure) {
    SemMovimentos();
    const std::string coleta =
        R"([{"ID":"C1","TerminalNumber":"S1","CollectID":"7","AmountCollected":900,"CollectDate":"2025-06-13T18:00:00","TipoColeta":"X"}])";
    const std::string falha = "ERRO->Cofre SAFEINTEL cofre S1: importacao interrompida neste passo - "
                              "SafeIntelBusiness.getDados http://127.0.0.1:";
    for (const char* texto : {"Chave de acesso revogada", R"({"Message":"Token invalido"})", "null"}) {
        SCOPED_TRACE(texto);
        const size_t antes = Log(falha).size();
        Responde(texto, coleta);
        for (int passo = 1; passo <= 2; ++passo)
            EXPECT_EQ(ErroDe([&] { TSafeIntelBusiness(Con(), kPdv).IncluirDepositos(); }),
                      "<nothing raised>");
        const auto linhas = Log(falha);
        ASSERT_EQ(linhas.size(), antes + 2);
        EXPECT_THAT(linhas.back(), ::testing::HasSubstr("/API/ObterDepositos/S1 - resposta ilegivel: "));
        EXPECT_THAT(linhas.back(), ::testing::HasSubstr(texto));
        EXPECT_EQ(Contar("saque_cofre", "saq_ds_ref_saque = 'C1'"), 1);
    }
    Responde("[]", "Chave de acesso revogada");
    const size_t antes = Log(falha).size();
    TSafeIntelBusiness(Con(), kPdv).IncluirDepositos();
    ASSERT_EQ(Log(falha).size(), antes + 1);
    EXPECT_THAT(Log(falha).back(), ::testing::HasSubstr("/API/ObterColetas/S1 - resposta ilegivel: "));
}

TEST_F(SafeIntelTest, AKeyTheRequestRefusesStaysOutOfTheLog) {
    Exec("UPDATE configpista SET valor_configuracao = 'k3y' || chr(10) || 'x' WHERE chave_configuracao = "
         "'COFRE_CHAVE_ACESSO'");
    EXPECT_EQ(ErroDe([&] { TSafeIntelBusiness(Con(), kPdv).IncluirDepositos(); }), "<nothing raised>");
    EXPECT_EQ(Log("ERRO->Cofre SAFEINTEL cofre S1: importacao interrompida neste passo - Falha "
                  "TSafeIntelBusiness.getDados (")
                  .size(),
              2u);
    EXPECT_EQ(fake.Count(), 0u);
    EXPECT_FALSE(Logou("k3y"));
}

TEST_F(SafeIntelTest, ABadDepositIsLeftOutAloneAndTheCollectionsAreStillAsked) {
    Responde(
        R"([{"ID":"D1","UserReg":"U","TerminalNumber":"S1","DepositoID":"1","Amount":1,"DepositDate":"2025-06-13T08:05:09","TipoDeposito":"C"},
                 {"ID":"D2","TerminalNumber":"S1","DepositoID":"2","Amount":1,"DepositDate":"2025-06-13T08:05:09","TipoDeposito":"C"},
                 {"ID":"D3","UserReg":"U","TerminalNumber":"S1","DepositoID":"3","DepositDate":"2025-06-13T08:05:09","TipoDeposito":"C"}])",
        R"([{"ID":"C1","TerminalNumber":"S1","CollectID":"7","AmountCollected":900,"CollectDate":"2025-06-13T18:00:00","TipoColeta":"X"}])");
    EXPECT_NO_THROW(TSafeIntelBusiness(Con(), kPdv).IncluirDepositos());
    EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito = 'D1'"), 1);
    EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito IN ('D2', 'D3')"), 0);
    EXPECT_EQ(Contar("saque_cofre", "saq_ds_ref_saque = 'C1'"), 1);
    EXPECT_TRUE(Logou("Cofre SAFEINTEL Deposito:D2 ilegivel - UserReg: ''"));
    // A missing amount is never 0.00.
    EXPECT_TRUE(Logou("Cofre SAFEINTEL Deposito:D3 ilegivel - Amount: ''"));

    Responde(R"({"TerminalNumber":"S1"})", "[]");
    EXPECT_EQ(ErroDe([&] { TSafeIntelBusiness(Con(), kPdv).IncluirDepositos(); }), "<nothing raised>");
    EXPECT_TRUE(Logou("resposta ilegivel: EInvalidCast"));
}

// Ids of blanks only, as the vendor sent them: each movement is left out under its position, the second is
// not taken for a resend of the first, and the others are stored.
TEST_F(SafeIntelTest, MovementsWithBlankIdsAreLeftOutUnderTheirPositions) {
    SemMovimentos();
    const std::string deposito =
        R"({"ID":"%s","UserReg":"U","TerminalNumber":"S1","DepositoID":"1","Amount":1,"DepositDate":"2025-06-13T08:05:09","TipoDeposito":"C"})";
    const std::string coleta =
        R"({"ID":"%s","TerminalNumber":"S1","CollectID":"7","AmountCollected":900,"CollectDate":"2025-06-13T18:00:00","TipoColeta":"X"})";
    auto com = [](std::string modelo, const std::string& id) {
        return modelo.replace(modelo.find("%s"), 2, id);
    };
    Responde("[" + com(deposito, "  ") + "," + com(deposito, "D2") + "," + com(deposito, "   ") + "]",
             "[" + com(coleta, " ") + "," + com(coleta, "C2") + "]");
    for (int passo = 0; passo < 2; ++passo)
        EXPECT_NO_THROW(TSafeIntelBusiness(Con(), kPdv).IncluirDepositos());
    EXPECT_EQ(Contar("deposito_cofre"), 1);
    EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito = 'D2'"), 1);
    EXPECT_EQ(Contar("saque_cofre"), 1);
    EXPECT_EQ(Contar("saque_cofre", "saq_ds_ref_saque = 'C2'"), 1);
    EXPECT_EQ(Log("ERRO->EConvertError: Cofre SAFEINTEL Deposito:#1 ilegivel - ID: '  '").size(), 2u);
    EXPECT_EQ(Log("ERRO->EConvertError: Cofre SAFEINTEL Deposito:#3 ilegivel - ID: '   '").size(), 2u);
    EXPECT_EQ(Log("ERRO->EConvertError: Cofre SAFEINTEL Saque:#1 ilegivel - ID: ' '").size(), 2u);
}

TEST_F(SafeIntelTest, DebugModeSendsTheTestKeyForTheConfiguredSafe) {
    Instalacao("SAFEINTEL", fake.Url(), {{"CHAVE_TESTE", "0123456789abcdef0123456789abcdef"}});
    Responde("[]", "[]");
    {
        ModoDebugLigado debug;
        TSafeIntelBusiness(Con(), kPdv).IncluirDepositos();
    }
    EXPECT_EQ(fake.Last().Header("Token"), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(fake.Last().path, "/API/ObterColetas/S1");
}

// The other terminal's rows are of today's midnight, never later than the pass whatever the hour of the run.
TEST_F(SafeIntelTest, ANewerRowOfAnotherTerminalDoesNotMoveTheWindowPastYesterday) {
    // Another terminal's safe (or the point-of-sale) stored rows today; this safe's last pass may be older.
    testsupport::FusoHorario fuso("America/Sao_Paulo");
    const std::string hoje = Hoje("yyyy-mm-dd");
    Exec(
        "INSERT INTO deposito_cofre (dec_vl_deposito, dec_ts_deposito, dec_ds_ref_deposito, dec_ds_terminal) "
        "VALUES (1, '" +
        hoje + " 00:00:00', 'X', 'OUTRO')");
    Exec("INSERT INTO saque_cofre (saq_vl_saque, saq_ts_saque, saq_ds_ref_saque, saq_ds_terminal) VALUES (1, "
         "'" +
         hoje + " 00:00:00', 'X', 'OUTRO')");
    Responde("[]", "[]");
    TSafeIntelBusiness(Con(), kPdv).IncluirDepositos();
    ASSERT_EQ(fake.Count(), 2u);
    for (const auto& r : fake.Requests())
        EXPECT_EQ(r.body.substr(0, 26), R"({"dataInicial":")" + Hoje("yyyy-mm-dd", -1)) << r.path;
}

// A server that opens its answers with a byte-order mark: an empty list (or nothing after the mark) holds
// nothing, and the movements after it are stored.
TEST_F(SafeIntelTest, AnAnswerOpenedByAByteOrderMarkIsReadAsTheTextAfterIt) {
    SemMovimentos();
    const std::string bom = "\xEF\xBB\xBF";
    Responde(bom + "[]", bom);
    TSafeIntelBusiness(Con(), kPdv).IncluirDepositos();
    EXPECT_EQ(Log("ERRO->"), std::vector<std::string>{});
    Responde(
        bom +
            R"([{"ID":"D1","UserReg":"U","TerminalNumber":"S1","DepositoID":"1","Amount":1,"DepositDate":"2025-06-13T08:05:09","TipoDeposito":"C"}])",
        bom + " \r\n");
    TSafeIntelBusiness(Con(), kPdv).IncluirDepositos();
    EXPECT_EQ(Log("ERRO->"), std::vector<std::string>{});
    EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito = 'D1'"), 1);
}
