// MaxiCofre: one GET with the window, the login and the safe's code in the query; the XML answer's deposits
// stored once; a failing or hung vendor ends the import with nothing stored.
#include "service/vendors/ucMaxiCofreBusiness.h"
#include "tests/service/vendors_fixture.h"
#include "tests/support/FusoHorario.h"

#include <gmock/gmock.h>

#include "platform/exceptions.h"
#include "platform/http.h"

namespace {

const char* const kCaminho = "/maxicofrev4federal/interfacexmlv3.php";

// valor is the whole valor_deposito element and not just its number, so that a case can write the
// amount in another format or leave the element out by passing an empty string. The barcode is
// derived from the id: id 1 gives BC1.
std::string Elemento(const std::string& id, const std::string& valor, const std::string& tipo,
                     const std::string& data = "13/06/2025 09:10:11") {
    return "<deposito><id>" + id +
           "</id><nome_usuario>USR07</nome_usuario><cofre>M1</cofre>"
           "<codigodebarras>BC" +
           id + "</codigodebarras>" + valor + "<data_hora>" + data + "</data_hora><tipodeposito>" + tipo +
           "</tipodeposito></deposito>";
}

} // namespace

class MaxiCofreTest : public VendorTest {
protected:
    void SetUp() override {
        VendorTest::SetUp();
        // The password holds an ampersand and a space on purpose: sent as it stands, the ampersand
        // would end the psw parameter after its first letter. M1 is also the safe that Elemento
        // writes into each deposit.
        Cofre({{"COFRE_MODELO", "MAXI"}, {"COFRE_TERMINAL", "M1"}, {"COFRE_CHAVE_ACESSO", "p&ss w"}});
        Instalacao("MAXI", fake.Url(), {{"LOGIN_TESTE", "teste"}, {"COFRE_TESTE", "99"}});
    }
    // The same answer goes to every request, whatever window it asks for. The handler keeps its
    // own copy of the XML, because it runs after this call has returned.
    void Responde(const std::string& xml) {
        fake.SetHandler([xml](const fakes::RecordedRequest&) { return Resposta(200, xml, "text/xml"); });
    }
    fakes::FakeHttpServer fake;
};

TEST_F(MaxiCofreTest, AsksFromTheLastDepositOfTheSafeAndStoresEachDepositOnce) {
    // This row sets the start of the first window: 08:05:09 on 13 June must come back as
    // dtinicial=13062025 and horainicial=080509.
    Exec(
        "INSERT INTO deposito_cofre (dec_vl_deposito, dec_ts_deposito, dec_ds_ref_deposito, dec_ds_terminal) "
        "VALUES (1, '2025-06-13 08:05:09', 'OLD', 'M1')");
    Responde("<?xml version=\"1.0\"?>\n<depositos>\n" +
             Elemento("1", "<valor_deposito>150.50</valor_deposito>", "Coleta") +
             Elemento("2", "<valor_deposito>150,50</valor_deposito>", "coleta") +
             Elemento("3", "<valor_deposito>7</valor_deposito>", "") + "</depositos>");
    // The second pass is offered the same three deposits again, so anything stored twice would
    // show in the row count below.
    for (int passo = 0; passo < 2; ++passo)
        TMaxiCofreBusiness(Con(), kPdv).IncluirDepositos();

    // Of the three types sent, just "Coleta" with its capital gives C; "coleta" and an empty type
    // give E. The amounts 150.50 and 150,50 are both stored as 150.50.
    EXPECT_EQ(Deposito("1"), "150.50|13/06/2025 09:10:11|USR07|M1|BC1|C|<null>");
    EXPECT_EQ(Deposito("2"), "150.50|13/06/2025 09:10:11|USR07|M1|BC2|E|<null>");
    EXPECT_EQ(Deposito("3"), "7.00|13/06/2025 09:10:11|USR07|M1|BC3|E|<null>");
    // Three rows were there from the set-up, one is OLD and three are new. Without the duplicate
    // check the second pass would make it ten.
    EXPECT_EQ(Contar("deposito_cofre"), 3 + 1 + 3);

    // An ASSERT, since the lines below index the first and second requests.
    ASSERT_EQ(fake.Count(), 2u);
    auto r = fake.Requests()[0];
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.path, kCaminho);
    // The query, in this order; the password travels encoded.
    EXPECT_EQ(r.target, std::string(kCaminho) + "?dtinicial=13062025&horainicial=080509&dtfinal=" +
                            Hoje("ddmmyyyy", 2) + "&horafinal=235959&usr=posto01&psw=p%26ss%20w&codcofre=M1");
    EXPECT_EQ(r.Param("psw"), "p&ss w");
    // Second pass: the newest stored deposit of M1 is 13/06/2025 09:10:11.
    EXPECT_EQ(fake.Requests()[1].Param("horainicial"), "091011");
    EXPECT_TRUE(Logou("idcofre: M1 - Data Inicial:2025-06-13 08:05:09 - Data Final:" + Hoje("yyyy-mm-dd", 2) +
                      " 00:00:00"));
    EXPECT_TRUE(Logou("Data Inicial:13/06/2025"));
    EXPECT_TRUE(Logou("MaxiCofreBusiness.Cofre_Listar - StatusCode: 200"));
    // The log must hold the password neither as it was configured nor, as the next line checks, in
    // its encoded form from the query.
    EXPECT_FALSE(Logou("p&ss"));
    EXPECT_FALSE(Logou("p%26ss"));
}

TEST_F(MaxiCofreTest, WithNothingStoredAsksFromTheStartOfYesterday) {
    SemMovimentos();
    Responde("<depositos/>");
    TMaxiCofreBusiness(Con(), kPdv).IncluirDepositos();
    auto r = fake.Last();
    EXPECT_EQ(r.Param("dtinicial"), Hoje("ddmmyyyy", -1));
    EXPECT_EQ(r.Param("horainicial"), "000000");
    EXPECT_EQ(Contar("deposito_cofre"), 0);
}

TEST_F(MaxiCofreTest, DebugModeUsesTheTestLoginAndOneDayMore) {
    Exec(
        "INSERT INTO deposito_cofre (dec_vl_deposito, dec_ts_deposito, dec_ds_ref_deposito, dec_ds_terminal) "
        "VALUES (1, '2025-06-13 08:05:09', 'OLD', 'M1')");
    Responde("<depositos/>");
    {
        // The inner block ends the debug object's life right after the import, so the checks below
        // run without it.
        ModoDebugLigado debug;
        TMaxiCofreBusiness(Con(), kPdv).IncluirDepositos();
    }
    auto r = fake.Last();
    // One day is taken from the stored 13 June and the time of day is kept. That 08:05:09 belongs
    // to the row of M1, although the request itself names the test safe 99.
    EXPECT_EQ(r.Param("dtinicial"), "12062025");
    EXPECT_EQ(r.Param("horainicial"), "080509");
    EXPECT_EQ(r.Param("usr"), "teste");
    EXPECT_EQ(r.Param("psw"), "teste");
    EXPECT_EQ(r.Param("codcofre"), "99");
    // The lines say the day it asked from.
    EXPECT_TRUE(Logou("Data Inicial:12/06/2025"));
    EXPECT_FALSE(Logou("Data Inicial:13/06/2025"));
    EXPECT_TRUE(Logou("Cofre MAXI cofre 99: depositos pedidos de 2025-06-12 08:05:09 a " +
                      Hoje("yyyy-mm-dd", 2) + " 23:59:59"));
}

TEST_F(MaxiCofreTest, ABadDepositIsLeftOutAloneAndABadAnswerEndsTheImport) {
    struct Caso {
        std::string deposito;
        const char* erro; // in the line that names it
    };
    // The amounts are a missing one and one with both separators; the date is a day that February
    // lacks. The last case opens a deposito and never closes it, which breaks the whole document.
    const Caso casos[] = {
        {Elemento("B", "", "Coleta"), "Deposito:B ilegivel - valor_deposito: ''"},
        {Elemento("B", "<valor_deposito>1,234.50</valor_deposito>", "Coleta"),
         "Deposito:B ilegivel - valor_deposito: '1,234.50'"},
        {Elemento("B", "<valor_deposito>1</valor_deposito>", "Coleta", "31/02/2025 10:00:00"),
         "Deposito:B ilegivel - data_hora: '31/02/2025 10:00:00'"},
        // Not well-formed: nothing of the answer is read.
        {"<deposito>", "resposta ilegivel: EXmlError"},
    };
    for (const Caso& c : casos) {
        SemMovimentos();
        // The good deposit comes before the bad one. In the malformed case its absence therefore
        // shows that nothing is stored ahead of the fault.
        Responde("<r>" + Elemento("OK", "<valor_deposito>1</valor_deposito>", "") + c.deposito + "</r>");
        const std::string erro = ErroDe([&] { TMaxiCofreBusiness(Con(), kPdv).IncluirDepositos(); });
        EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito = 'B'"), 0);
        if (c.deposito == "<deposito>") {
            EXPECT_THAT(erro, ::testing::HasSubstr(c.erro));
            EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito = 'OK'"), 0);
        } else {
            EXPECT_EQ(erro, "<nothing raised>");
            // The log is not emptied between cases, but each expected text quotes its own bad
            // value, so a line from an earlier case cannot satisfy a later one.
            EXPECT_TRUE(Logou(std::string("ERRO->EConvertError: Cofre MAXI ") + c.erro)) << c.erro;
            EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito = 'OK'"), 1);
        }
    }
}

// A hung vendor is cut off by the transport at the request's time-out (the transport's own tests show
// that the time-out holds): the request carries the adapter's 10000 ms.
TEST_F(MaxiCofreTest, UnreachableVendorEndsTheImportAndTheRequestCarriesItsTimeOut) {
    Instalacao("MAXI", UrlSemServidor());
    const std::string erro = ErroDe([&] { TMaxiCofreBusiness(Con(), kPdv).IncluirDepositos(); });
    // The expected text stops before the port, which is not fixed here.
    EXPECT_THAT(erro, ::testing::StartsWith("Falha TMaxiCofreBusiness.Cofre_Listar (http://127.0.0.1:"));
    EXPECT_THAT(erro, ::testing::Not(::testing::HasSubstr("psw"))); // the query is not quoted
    // The three rows of the set-up are still there and none was added.
    EXPECT_EQ(Contar("deposito_cofre"), 3);

    // The request is built here without being sent, so its time-out can be read without waiting
    // for it to run out.
    const http::Request pedido = TMaxiCofreBusiness::PedidoDados(fake.Url() + kCaminho, false);
    EXPECT_EQ(pedido.timeoutMs, 10000);
    EXPECT_EQ(pedido.method, http::Method::Get);
    EXPECT_TRUE(pedido.acceptGzip);
}

TEST_F(MaxiCofreTest, ASafeStoredUnderAnotherCodeIsAskedFromYesterday) {
    // The answer names the safe "MX-1" while its code is M1: nothing is ever stored under M1. A deposit came
    // at 23:50 yesterday, after yesterday's last pass.
    testsupport::FusoHorario fuso("America/Sao_Paulo");
    SemMovimentos();
    const std::string deposito =
        "<depositos><deposito><id>M-2350</id><nome_usuario>U</nome_usuario>"
        "<cofre>MX-1</cofre><codigodebarras>B</codigodebarras>"
        "<valor_deposito>5</valor_deposito><data_hora>" +
        Hoje("dd/mm/yyyy", -1) +
        " 23:50:00</data_hora><tipodeposito>Coleta</tipodeposito></deposito></depositos>";
    const std::string ontem = Hoje("yyyymmdd", -1);
    // The handler refers to deposito and ontem by reference, so both must outlive the import
    // below.
    fake.SetHandler([&](const fakes::RecordedRequest& r) {
        // The vendor answers the deposits from the window's start on.
        const std::string d = r.Param("dtinicial");
        // Turns ddmmyyyy plus hhmmss into yyyymmddhhmmss, for example 13062025 and 080509 into
        // 20250613080509. With fixed-width digits, comparing the strings compares the times.
        const std::string inicio = d.substr(4, 4) + d.substr(2, 2) + d.substr(0, 2) + r.Param("horainicial");
        // A window from yesterday's midnight gets the 23:50 deposit; one starting at today's
        // midnight would get an empty list and the deposit would be missed.
        return Resposta(200, inicio <= ontem + "235000" ? deposito : "<depositos/>", "text/xml");
    });
    TMaxiCofreBusiness(Con(), kPdv).IncluirDepositos(); // today's first pass
    EXPECT_EQ(Deposito("M-2350"), "5.00|" + Hoje("dd/mm/yyyy", -1) + " 23:50:00|U|MX-1|B|C|<null>");
    EXPECT_EQ(fake.Last().Param("dtinicial"), Hoje("ddmmyyyy", -1));
    EXPECT_EQ(fake.Last().Param("horainicial"), "000000");
}
