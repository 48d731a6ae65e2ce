// A depositor's name written in Windows-1252 by a JSON, an XML and a SOAP vendor, whether the answer names
// no charset, UTF-8 or ISO-8859-1: every movement of the answer is stored, with the name in UTF-8, and each
// gets its sangria.
#include "service/ucCofreBusiness.h"
#include "service/vendors/ucAdvancedBusiness.h"
#include "service/vendors/ucBrinksBusiness.h"
#include "service/vendors/ucMaxiCofreBusiness.h"
#include "tests/service/vendors_fixture.h"
#include "tests/support/FusoHorario.h"

#include "platform/format.h"

#include <functional>

namespace {

// "JOÃO" as a Windows-1252 system writes it: its Ã (C3 hex) is also the first byte of a UTF-8 sequence that
// the next letter does not continue.
const std::string kNomeCp1252 = "JO\xc3O";
const std::string kNome = "JOÃO";

// How an answer names its character set.
struct Charset {
    const char* caso;
    std::string parametro;  // added to the Content-Type
    std::string declaracao; // the XML declaration that opens an XML answer
};

const Charset kCharsets[] = {
    {"sem charset", "", ""},
    {"charset utf-8", "; charset=utf-8", ""},
    {"charset ISO-8859-1", "; charset=ISO-8859-1", ""},
    {"declaracao ISO-8859-1", "", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"},
};

} // namespace

class TextoDosFornecedoresTest : public VendorTest {
protected:
    void SetUp() override {
        VendorTest::SetUp();
        SemMovimentos();
        // The safe's user of employee 0010 is the name the vendors write.
        Exec("INSERT INTO funcionarios (idq, nome, inativo, matr, fun_ds_ref_cofre) VALUES "
             "(4, 'JOÃO PEREIRA', 'N', '0010', '" +
             kNome + "')");
        // The terminal has no printer here: it asks for no report, so that a healthy pass is free of errors.
        Exec("UPDATE configpista SET valor_configuracao = '0' WHERE codpdv = '001' AND chave_configuracao = "
             "'PDV_QUANTIDADE_VIA_SANGRIA'");
    }

    // One import per way of naming the charset, each answer holding the movements of three references of
    // its own (the middle one with the name), made yesterday (today's hour may not have come yet); then the
    // sangrias. Every movement stored, the name in UTF-8,
    // each with its sangria.
    void Importa(const std::string& tipo, bool xml,
                 const std::function<std::string(const std::vector<std::string>&)>& resposta,
                 const std::function<void()>& importar) {
        int n = 0;
        for (const Charset& cs : kCharsets) {
            if (!xml && !cs.declaracao.empty()) continue;
            SCOPED_TRACE(cs.caso);
            std::vector<std::string> refs;
            for (int i = 0; i < 3; ++i)
                refs.push_back("R" + IntToStr(++n));
            const std::string corpo = cs.declaracao + resposta(refs);
            fake.SetHandler([&](const fakes::RecordedRequest& r) {
                if (r.method == "GET" && r.target.find("WSDL") != std::string::npos) return Wsdl();
                if (r.Header("SOAPAction").find("getDadosCofre_Cliente") != std::string::npos)
                    return Resposta(
                        200,
                        "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                        "<soap:Body><getDadosCofre_ClienteResponse xmlns=\"http://127.0.0.1/cwc\"/>"
                        "</soap:Body></soap:Envelope>",
                        "text/xml");
                return Resposta(200, corpo, tipo + cs.parametro);
            });
            importar();
            TCofreBusiness(Con(), kPdv).EmitirSangria();
            for (const std::string& ref : refs) {
                EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito = '" + ref + "'"), 1) << ref;
                EXPECT_EQ(Contar("deposito_cofre",
                                 "dec_ds_ref_deposito = '" + ref + "' AND dec_cd_sangria IS NOT NULL"),
                          1)
                    << ref;
            }
            EXPECT_EQ(
                Scalar("SELECT dec_ds_ref_funcionario FROM deposito_cofre WHERE dec_ds_ref_deposito = '" +
                       refs[1] + "'"),
                kNome);
            EXPECT_EQ(
                Scalar("SELECT s.operador FROM sangria_caixa s JOIN deposito_cofre d ON d.dec_cd_sangria = "
                       "s.controle WHERE d.dec_ds_ref_deposito = '" +
                       refs[1] + "'"),
                "0010");
        }
        EXPECT_TRUE(Log("ERRO->").empty()) << Log("ERRO->")[0];
    }
    // The name for the middle reference, the safe's own user for the others.
    static std::string Nome(const std::vector<std::string>& refs, const std::string& ref) {
        return ref == refs[1] ? kNomeCp1252 : "USR07";
    }
    fakes::Reply Wsdl() {
        return Resposta(
            200,
            "<wsdl:definitions xmlns:wsdl=\"http://schemas.xmlsoap.org/wsdl/\" "
            "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\"><wsdl:service "
            "name=\"Service\"><wsdl:port name=\"ServiceSoap\"><soap:address location=\"" +
                fake.Url() +
                "/wsCompusafeReceive/service.asmx\"/></wsdl:port></wsdl:service></wsdl:definitions>",
            "text/xml");
    }
    fakes::FakeHttpServer fake;
    // As the stations run.
    testsupport::FusoHorario fuso{"America/Sao_Paulo"};
    testsupport::StationLocale locale;
};

TEST_F(TextoDosFornecedoresTest, AJsonVendor) {
    Cofre({{"COFRE_MODELO", "ADVANCE"}, {"COFRE_TERMINAL", "A9"}, {"COFRE_CHAVE_ACESSO", "k"}});
    Instalacao("ADVANCE", fake.Url() + "/api");
    Importa(
        "application/json", false,
        [&](const std::vector<std::string>& refs) {
            std::string json;
            for (const std::string& ref : refs)
                json += std::string(json.empty() ? "[" : ",") + R"({"DepositId":")" + ref +
                        R"(","TerminalNumber":"A9","Amount":10.5,"UserReg":")" + Nome(refs, ref) +
                        R"(","DepositDate":")" + Hoje("yyyy-mm-dd", -1) + R"(T09:00:00"})";
            return json + "]";
        },
        [&] { TAdvancedBusiness(Con(), kPdv).IncluirDepositos(); });
}

TEST_F(TextoDosFornecedoresTest, AnXmlVendor) {
    Cofre({{"COFRE_MODELO", "MAXI"}, {"COFRE_TERMINAL", "M1"}});
    Instalacao("MAXI", fake.Url());
    Importa(
        "text/xml", true,
        [&](const std::vector<std::string>& refs) {
            std::string xml = "<depositos>";
            for (const std::string& ref : refs)
                xml +=
                    "<deposito><id>" + ref + "</id><nome_usuario>" + Nome(refs, ref) +
                    "</nome_usuario><cofre>M1</cofre><codigodebarras>B</codigodebarras><valor_deposito>10,50"
                    "</valor_deposito><data_hora>" +
                    Hoje("dd/mm/yyyy", -1) +
                    " 09:10:11</data_hora><tipodeposito>Coleta</tipodeposito></deposito>";
            return xml + "</depositos>";
        },
        [&] { TMaxiCofreBusiness(Con(), kPdv).IncluirDepositos(); });
}

TEST_F(TextoDosFornecedoresTest, ASoapVendor) {
    Cofre({{"COFRE_MODELO", "BRINKS"}, {"COFRE_TERMINAL", "B1"}});
    Instalacao("BRINKS", fake.Url());
    Importa(
        "text/xml", true,
        [&](const std::vector<std::string>& refs) {
            std::string linhas;
            for (const std::string& ref : refs)
                linhas +=
                    "<Table><ID_DEPOSITO_LEITORA>0</ID_DEPOSITO_LEITORA><NUM_RECIBO>" + ref +
                    "</NUM_RECIBO>"
                    "<NOME_FUNC>" +
                    Nome(refs, ref) +
                    "</NOME_FUNC><NUMEROSERIAL>B1</NUMEROSERIAL>"
                    "<ID_DEPOSITO_ENVELOPE>E</ID_DEPOSITO_ENVELOPE><VALOR>10.5</VALOR><DATAHORA_DEPOSITO>" +
                    Hoje("yyyy-mm-dd", -1) +
                    "T09:00:00-03:00</DATAHORA_DEPOSITO><VIA_LEITORA_DE_NOTAS>S"
                    "</VIA_LEITORA_DE_NOTAS></Table>";
            return "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                   "<listarDepositosCofreResponse xmlns=\"http://127.0.0.1/cwc\"><listarDepositosCofreResult>"
                   "<NewDataSet xmlns=\"\">" +
                   linhas +
                   "</NewDataSet></listarDepositosCofreResult></listarDepositosCofreResponse></soap:Body>"
                   "</soap:Envelope>";
        },
        [&] { TBrinksBusiness(Con(), kPdv).IncluirDepositos(); });
}
