// Brinks over SOAP: the safe's deposits from the date of its newest stored one, read from the rows of the
// XML result; the informative safe-data call is the only one whose failure is caught.
#include "service/vendors/ucBrinksBusiness.h"
#include "tests/service/vendors_fixture.h"

#include "platform/exceptions.h"
#include "platform/soap.h"

#include <mutex>

namespace {

const char* const kSemRegistros =
    "<Retorno xmlns=\"\">Nenhum registro atende os parâmetros informados.</Retorno>";

std::string Linha(const std::string& leitora, const std::string& recibo, const std::string& valor,
                  const std::string& viaLeitora, const std::string& data = "2025-06-13T08:05:09-03:00") {
    return "<Table><ID_DEPOSITO_LEITORA>" + leitora + "</ID_DEPOSITO_LEITORA><NUM_RECIBO>" + recibo +
           "</NUM_RECIBO><NOME_FUNC>USR07</NOME_FUNC><NUMEROSERIAL>B1</NUMEROSERIAL><ID_DEPOSITO_ENVELOPE>E" +
           recibo + "</ID_DEPOSITO_ENVELOPE><VALOR>" + valor + "</VALOR><DATAHORA_DEPOSITO>" + data +
           "</DATAHORA_DEPOSITO><VIA_LEITORA_DE_NOTAS>" + viaLeitora + "</VIA_LEITORA_DE_NOTAS></Table>";
}

} // namespace

class BrinksTest : public VendorTest {
protected:
    void SetUp() override {
        VendorTest::SetUp();
        Cofre({{"COFRE_MODELO", "BRINKS"}, {"COFRE_TERMINAL", "B1"}});
        Instalacao("BRINKS", servico.Url());
        servico.SetHandler([this](const fakes::RecordedRequest& r) {
            std::lock_guard<std::mutex> lock(mutex);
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
                                depositos +
                                "</listarDepositosCofreResult></listarDepositosCofreResponse></soap:Body></"
                                "soap:Envelope>",
                            "text/xml");
        });
    }
    std::mutex mutex;
    std::string depositos = kSemRegistros;
    bool dadosCofre = true;
    fakes::FakeHttpServer servico;
};

TEST_F(BrinksTest, ImportsTheRowsOnceWithTheirReferenceKindAndUniversalTime) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        depositos = "<NewDataSet xmlns=\"\">" + Linha("501", "R1", "150.75", "S") +
                    Linha("0", "R2", "150,75", "s") + Linha("", "R3", "10", "") +
                    Linha("x", "R4", "1", "S", "2025-06-13T09:00:00") + "</NewDataSet>";
    }
    for (int passo = 0; passo < 2; ++passo)
        TBrinksBusiness(Con(), kPdv).IncluirDepositos();

    EXPECT_EQ(Deposito("501"), "150.75|13/06/2025 11:05:09|USR07|B1|ER1|C|<null>");
    EXPECT_EQ(Deposito("R2"), "150.75|13/06/2025 11:05:09|USR07|B1|ER2|E|<null>");
    EXPECT_EQ(Deposito("R3"), "10.00|13/06/2025 11:05:09|USR07|B1|ER3|E|<null>");
    EXPECT_EQ(Deposito("R4"), "1.00|13/06/2025 09:00:00|USR07|B1|ER4|C|<null>");
    EXPECT_EQ(Contar("deposito_cofre"), 3 + 4);

    auto pedidos = servico.Requests();
    ASSERT_EQ(pedidos.size(), 1u + 2 * 2 + 1); // each pass fetches the WSDL once
    const auto& lista = pedidos[1];
    EXPECT_EQ(lista.Header("SOAPAction"), "\"http://127.0.0.1/cwc/listarDepositosCofre\"");
    EXPECT_NE(lista.body.find(
                  "<listarDepositosCofre xmlns=\"http://127.0.0.1/cwc\"><strNumeroSerial>B1</strNumeroSerial>"
                  "<strDataIni>" +
                  Hoje("dd/mm/yyyy") + "</strDataIni><strDataFim>" + Hoje("dd/mm/yyyy", 2) +
                  "</strDataFim><strUsuario>posto01</strUsuario><strSenha>s3cr3t</strSenha>"),
              std::string::npos)
        << lista.body;
    EXPECT_TRUE(Logou("Data Inicial:" + Hoje("dd/mm/yyyy")));
    EXPECT_TRUE(Logou("<NewDataSet xmlns=\"\"><Table><ID_DEPOSITO_LEITORA>501"));
    EXPECT_TRUE(Logou("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" id=\"Cofre\"/>"));
    EXPECT_FALSE(Logou("s3cr3t"));
}

TEST_F(BrinksTest, NoRowsAnswerAndAFailingSafeDataCall) {
    dadosCofre = false;
    TBrinksBusiness(Con(), kPdv).IncluirDepositos();
    EXPECT_EQ(Contar("deposito_cofre"), 3);
    EXPECT_TRUE(Logou(
        "<Retorno xmlns=\"\">Nenhum registro atende os parametros informados.</Retorno>")); // log without
                                                                                            // accents
    EXPECT_TRUE(Logou(
        "ERRO->Erro TBrinksBusiness-IncluirDepositos - vDadosCofre - getDadosCofre_Cliente: sem dados"));

    {
        std::lock_guard<std::mutex> lock(mutex);
        depositos = "<NewDataSet>" + Linha("601", "R1", "5", "S") + "</NewDataSet>";
    }
    TBrinksBusiness(Con(), kPdv).IncluirDepositos(); // the failing informative call does not stop the rows
    EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito = '601'"), 1);
}

TEST_F(BrinksTest, BadRowsAndTransportFailuresLeaveTheImport) {
    const std::string casos[] = {Linha("701", "R", "1.234,5", "S"),
                                 Linha("702", "R", "1", "S", "13/06/2025 08:00")};
    for (const std::string& linha : casos) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            depositos = "<NewDataSet>" + Linha("700", "R0", "1", "S") + linha + "</NewDataSet>";
        }
        EXPECT_THROW(TBrinksBusiness(Con(), kPdv).IncluirDepositos(), EConvertError);
        EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito = '700'"), 1);
    }
    Instalacao("BRINKS", UrlSemServidor());
    EXPECT_THROW(TBrinksBusiness(Con(), kPdv).IncluirDepositos(), EHttpError);
}
