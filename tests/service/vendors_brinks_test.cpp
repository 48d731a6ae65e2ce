// Brinks over SOAP: the safe's deposits from the date of its newest stored one, read from the rows of the
// XML result; the informative safe-data call is the only one whose failure is caught.
#include "service/vendors/ucBrinksBusiness.h"
#include "tests/service/vendors_fixture.h"
#include "tests/support/FusoHorario.h"

#include "platform/exceptions.h"
#include "platform/soap.h"

#include <mutex>

namespace {

// The answer for an empty period has a Retorno element where the rows would be. It is also the
// fixture's default, so a test that sets no rows imports nothing.
const char* const kSemRegistros =
    "<Retorno xmlns=\"\">Nenhum registro atende os parâmetros informados.</Retorno>";

// Builds one row of the result. The envelope id is derived from the receipt, so R1 gives ER1, and
// the user and serial number are fixed. The default time carries the -03:00 offset.
std::string Linha(const std::string& leitora, const std::string& recibo, const std::string& valor,
                  const std::string& viaLeitora, const std::string& data = "2025-06-13T08:05:09-03:00") {
    return "<Table><ID_DEPOSITO_LEITORA>" + leitora + "</ID_DEPOSITO_LEITORA><NUM_RECIBO>" + recibo +
           "</NUM_RECIBO><NOME_FUNC>USR07</NOME_FUNC><NUMEROSERIAL>B1</NUMEROSERIAL><ID_DEPOSITO_ENVELOPE>E" +
           recibo + "</ID_DEPOSITO_ENVELOPE><VALOR>" + valor + "</VALOR><DATAHORA_DEPOSITO>" + data +
           "</DATAHORA_DEPOSITO><VIA_LEITORA_DE_NOTAS>" + viaLeitora + "</VIA_LEITORA_DE_NOTAS></Table>";
}

// The rows of a deposits answer from the day the request asks for ("strDataIni", dd/mm/yyyy) on, by the day
// each row is written with, as the vendor's service answers.
std::string DesdeODia(const std::string& xml, const std::string& pedido) {
    if (xml.find("<Table>") == std::string::npos) return xml;
    // 12 is the length of the opening tag, so p stands on the first digit of the day.
    const size_t p = pedido.find("<strDataIni>") + 12;
    // Year, month and day are put in that order so that comparing text compares dates: 13/06/2025
    // becomes 2025-06-13.
    const std::string dia =
        pedido.substr(p + 6, 4) + "-" + pedido.substr(p + 3, 2) + "-" + pedido.substr(p, 2);
    std::string r = xml.substr(0, xml.find("<Table>"));
    const std::string fim = "</Table>";
    // i is the start of a row and j its closing tag. The next search begins at j, so each row is
    // looked at once, and what precedes the first row and follows the last is kept apart from the
    // loop.
    for (size_t i = xml.find("<Table>"), j;
         i != std::string::npos && (j = xml.find(fim, i)) != std::string::npos; i = xml.find("<Table>", j)) {
        const std::string linha = xml.substr(i, j + fim.size() - i);
        // 19 is the length of the opening tag. Only the ten characters of the date are compared,
        // so the time and offset never move a row to another day.
        const size_t d = linha.find("<DATAHORA_DEPOSITO>") + 19;
        if (linha.substr(d, 10) >= dia) r += linha;
    }
    return r + xml.substr(xml.rfind(fim) + fim.size());
}

} // namespace

// Fixture with a fake SOAP service. Its handler tells three requests apart: a GET receives the
// WSDL, a SOAPAction naming getDadosCofre_Cliente receives the safe data or a fault, and
// everything else receives the deposits. Tests steer it through the members below.
class BrinksTest : public VendorTest {
protected:
    void SetUp() override {
        VendorTest::SetUp();
        Cofre({{"COFRE_MODELO", "BRINKS"}, {"COFRE_TERMINAL", "B1"}});
        Instalacao("BRINKS", servico.Url());
        servico.SetHandler([this](const fakes::RecordedRequest& r) {
            // The handler reads what the tests change between passes, so both sides take this lock
            // around depositos.
            std::lock_guard<std::mutex> lock(mutex);
            // The WSDL names this same server as the service's address, so the SOAP calls that
            // follow come back here too.
            if (r.method == "GET")
                return Resposta(
                    200,
                    "<wsdl:definitions xmlns:wsdl=\"http://schemas.xmlsoap.org/wsdl/\" "
                    "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\">"
                    "<wsdl:service name=\"Service\"><wsdl:port name=\"ServiceSoap\"><soap:address "
                    "location=\"" +
                        servico.Url() +
                        "/wsCompusafeReceive/service.asmx\"/></wsdl:port></wsdl:service></wsdl:definitions>",
                    "text/xml");
            const std::string env =
                "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>";
            if (r.Header("SOAPAction").find("getDadosCofre_Cliente") != std::string::npos) {
                // A SOAP fault with status 500 lets a test fail this call alone while the deposits
                // call still succeeds.
                if (!dadosCofre)
                    return Resposta(500,
                                    env + "<soap:Fault><faultcode>soap:Server</faultcode><faultstring>sem "
                                          "dados</faultstring></soap:Fault></soap:Body></soap:Envelope>",
                                    "text/xml");
                return Resposta(200,
                                env + "<getDadosCofre_ClienteResponse "
                                      "xmlns=\"http://127.0.0.1/cwc\"><getDadosCofre_ClienteResult>"
                                      "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                                      "id=\"Cofre\"/></getDadosCofre_ClienteResult>"
                                      "</getDadosCofre_ClienteResponse></soap:Body></soap:Envelope>",
                                "text/xml");
            }
            return Resposta(200,
                            env +
                                "<listarDepositosCofreResponse "
                                "xmlns=\"http://127.0.0.1/cwc\"><listarDepositosCofreResult>" +
                                (pelaDataInicial ? DesdeODia(depositos, r.body) : depositos) +
                                "</listarDepositosCofreResult></listarDepositosCofreResponse></soap:Body></"
                                "soap:Envelope>",
                            "text/xml");
        });
    }
    std::mutex mutex;
    std::string depositos = kSemRegistros;
    bool dadosCofre = true;
    bool pelaDataInicial = false; // the rows answered are those from the day asked for on
    // Declared last, so it is destroyed first, while the mutex and the answers its handler uses
    // still exist.
    fakes::FakeHttpServer servico;
};

TEST_F(BrinksTest, ImportsTheRowsOnceWithTheirReferenceKindAndLocalTime) {
    testsupport::FusoHorario fuso("America/Sao_Paulo");
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The rows cover the choice of reference and kind. Reader id 501 is used as the reference,
        // while 0, empty and x fall back to the receipt number. The kind is C only for an
        // upper-case S, and R4 shows that it does not depend on the reader id.
        depositos = "<NewDataSet xmlns=\"\">" + Linha("501", "R1", "150.75", "S") +
                    Linha("0", "R2", "150,75", "s") + Linha("", "R3", "10", "") +
                    Linha("x", "R4", "1", "S", "2025-06-13T09:00:00") + "</NewDataSet>";
    }
    for (int passo = 0; passo < 2; ++passo)
        TBrinksBusiness(Con(), kPdv).IncluirDepositos();

    EXPECT_EQ(Deposito("501"), "150.75|13/06/2025 08:05:09|USR07|B1|ER1|C|<null>");
    EXPECT_EQ(Deposito("R2"), "150.75|13/06/2025 08:05:09|USR07|B1|ER2|E|<null>");
    EXPECT_EQ(Deposito("R3"), "10.00|13/06/2025 08:05:09|USR07|B1|ER3|E|<null>");
    // This row's time has no offset and is taken as local time, so 09:00 stays 09:00.
    EXPECT_EQ(Deposito("R4"), "1.00|13/06/2025 09:00:00|USR07|B1|ER4|C|<null>");
    // Three fixture rows plus the four imported, although each was received twice.
    EXPECT_EQ(Contar("deposito_cofre"), 3 + 4);

    auto pedidos = servico.Requests();
    // Each pass makes three requests, the WSDL and two SOAP calls, which gives six for the two
    // passes.
    ASSERT_EQ(pedidos.size(), 1u + 2 * 2 + 1); // each pass fetches the WSDL once
    // Index 0 is the WSDL, so the first SOAP call of a pass is the one for the deposits.
    const auto& lista = pedidos[1];
    EXPECT_EQ(lista.Header("SOAPAction"), "\"http://127.0.0.1/cwc/listarDepositosCofre\"");
    // Nothing of B1 is stored yet: from yesterday.
    EXPECT_NE(lista.body.find(
                  "<listarDepositosCofre xmlns=\"http://127.0.0.1/cwc\"><strNumeroSerial>B1</strNumeroSerial>"
                  "<strDataIni>" +
                  Hoje("dd/mm/yyyy", -1) + "</strDataIni><strDataFim>" + Hoje("dd/mm/yyyy", 2) +
                  "</strDataFim><strUsuario>posto01</strUsuario><strSenha>s3cr3t</strSenha>"),
              std::string::npos)
        << lista.body;
    EXPECT_TRUE(Logou("Data Inicial:" + Hoje("dd/mm/yyyy", -1)));
    // The rows are logged as received, and so is the safe data, while the password sent in the
    // request must stay out of the log.
    EXPECT_TRUE(Logou("<NewDataSet xmlns=\"\"><Table><ID_DEPOSITO_LEITORA>501"));
    EXPECT_TRUE(Logou("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" id=\"Cofre\"/>"));
    EXPECT_FALSE(Logou("s3cr3t"));
}

TEST_F(BrinksTest, NoRowsAnswerAndAFailingSafeDataCall) {
    dadosCofre = false;
    TBrinksBusiness(Con(), kPdv).IncluirDepositos();
    // Only the fixture's own three rows: the answer without rows is no error and adds nothing.
    EXPECT_EQ(Contar("deposito_cofre"), 3);
    EXPECT_TRUE(Logou(
        "<Retorno xmlns=\"\">Nenhum registro atende os parametros informados.</Retorno>")); // log without
                                                                                            // accents
    EXPECT_TRUE(Logou("ERRO->Erro TBrinksBusiness-IncluirDepositos - vDadosCofre - getDadosCofre_Cliente: "
                      "sem dados (cofre B1)"));

    {
        std::lock_guard<std::mutex> lock(mutex);
        depositos = "<NewDataSet>" + Linha("601", "R1", "5", "S") + "</NewDataSet>";
    }
    TBrinksBusiness(Con(), kPdv).IncluirDepositos(); // the failing informative call does not stop the rows
    EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito = '601'"), 1);
}

TEST_F(BrinksTest, BadRowsAreLeftOutAloneAndTransportFailuresLeaveTheImport) {
    // A thousands point with a decimal comma is the amount it says; a day-first time is no ISO time.
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Good rows stand first and last, so 704 proves that the import goes on after the rows it
        // leaves out.
        depositos = "<NewDataSet>" + Linha("700", "R0", "1", "S") + Linha("701", "R", "1.234,5", "S") +
                    Linha("702", "R", "1", "S", "13/06/2025 08:00") + Linha("703", "R", "1.234.5", "S") +
                    Linha("704", "R", "4", "S") + "</NewDataSet>";
    }
    EXPECT_NO_THROW(TBrinksBusiness(Con(), kPdv).IncluirDepositos());
    EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito IN ('700', '704')"), 2);
    // In 1.234,5 the point groups thousands and the comma marks the decimals, giving 1234.50. With
    // two points and no comma, as in 703, the amount is refused.
    EXPECT_EQ(Scalar("SELECT dec_vl_deposito FROM deposito_cofre WHERE dec_ds_ref_deposito = '701'"),
              "1234.50");
    EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito IN ('702', '703')"), 0);
    EXPECT_TRUE(Logou("Cofre BRINKS Deposito:702 ilegivel - DATAHORA_DEPOSITO: '13/06/2025 08:00'"));
    EXPECT_TRUE(Logou("Cofre BRINKS Deposito:703 ilegivel - VALOR: '1.234.5'"));
    Instalacao("BRINKS", UrlSemServidor());
    // Unlike an unreadable row, a failure to reach the server is not caught inside the pass and
    // reaches the caller.
    EXPECT_THROW(TBrinksBusiness(Con(), kPdv).IncluirDepositos(), EHttpError);
}

TEST_F(BrinksTest, AnEveningDepositStaysOnItsDayAndTheNextPassAsksForThatDay) {
    testsupport::FusoHorario fuso("America/Sao_Paulo");
    // The fake now filters by the requested start date, so a second pass that asked from too late
    // a day would not receive deposit 802.
    pelaDataInicial = true;
    // Yesterday evening's: today's evening may not have come yet.
    const std::string ontem = Hoje("yyyy-mm-dd", -1);
    // 21:10 at -03:00 is already 00:10 of the next day in UTC, so storing it by its UTC date would
    // put it on the wrong day and could move the next window.
    const std::string primeira = Linha("801", "R1", "5", "S", ontem + "T21:10:00-03:00");
    {
        std::lock_guard<std::mutex> lock(mutex);
        depositos = "<NewDataSet>" + primeira + "</NewDataSet>";
    }
    TBrinksBusiness(Con(), kPdv).IncluirDepositos();
    EXPECT_EQ(Deposito("801"), "5.00|" + Hoje("dd/mm/yyyy", -1) + " 21:10:00|USR07|B1|ER1|C|<null>");

    {
        std::lock_guard<std::mutex> lock(mutex);
        // The first deposit comes again beside the new one, as it does whenever a window reopens
        // on a day already imported. The count of 2 below shows that it is not duplicated.
        depositos = "<NewDataSet>" + primeira + Linha("802", "R2", "7", "S", ontem + "T21:40:00-03:00") +
                    "</NewDataSet>";
    }
    TBrinksBusiness(Con(), kPdv).IncluirDepositos();
    EXPECT_EQ(Deposito("802"), "7.00|" + Hoje("dd/mm/yyyy", -1) + " 21:40:00|USR07|B1|ER2|C|<null>");
    EXPECT_EQ(Contar("deposito_cofre", "dec_ds_terminal = 'B1'"), 2);
    // Both passes ask from yesterday: the second from the deposit of 21:10, not from the day after it.
    EXPECT_EQ(Log("Data Inicial:" + Hoje("dd/mm/yyyy", -1)).size(), 2u);
}
