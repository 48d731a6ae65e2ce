// Pentasis over SOAP: the WSDL gives the service's address; the terminals of the access key, then each
// terminal's deposits since its newest stored one, stored once in the station's local time; nothing is
// caught.
#include "service/vendors/ucPentasisBusiness.h"
#include "tests/fakes/PentasisFake.h"
#include "tests/service/vendors_fixture.h"
#include "tests/support/FusoHorario.h"

#include "platform/exceptions.h"
#include "platform/soap.h"

namespace {

std::string TerminalXml(const std::string& numero) {
    return "<a:Terminal><a:Description>caixa</a:Description><a:TerminalId>7</"
           "a:TerminalId><a:TerminalNumber>" +
           numero + "</a:TerminalNumber></a:Terminal>";
}

std::string Deposito2Xml(int id, const std::string& terminal, const std::string& data,
                         const std::string& extra = "") {
    return "<a:Deposito><a:Amount>150.75</a:Amount><a:DepositDate>" + data + "</a:DepositDate><a:DepositId>" +
           std::to_string(id) + "</a:DepositId><a:EnvelopNumber>ENV" + std::to_string(id) +
           "</a:EnvelopNumber><a:QtFiftyBills>3</a:QtFiftyBills><a:TerminalNumber>" + terminal +
           "</a:TerminalNumber><a:Type>Envelope</a:Type><a:UserCode>5</a:UserCode><a:UserReg>USR07</"
           "a:UserReg>" +
           extra + "</a:Deposito>";
}

} // namespace

class PentasisTest : public VendorTest {
protected:
    void SetUp() override {
        VendorTest::SetUp();
        Cofre({{"COFRE_MODELO", "PENTASIS"}, {"COFRE_TERMINAL", "P0"}, {"COFRE_CHAVE_ACESSO", "key<1>"}});
        Instalacao("PENTASIS", fake.Url());
    }
    std::vector<fakes::RecordedRequest> Operacoes(const std::string& operacao) {
        std::vector<fakes::RecordedRequest> r;
        for (auto& p : fake.Server().Requests())
            if (p.Header("SOAPAction") == "\"http://tempuri.org/ITerminais/" + operacao + "\"")
                r.push_back(p);
        return r;
    }
    fakes::PentasisFake fake;
};

TEST_F(PentasisTest, ImportsEachTerminalsDepositsOnceInLocalTime) {
    testsupport::FusoHorario fuso("America/Sao_Paulo");
    // The database server keeps the station's zone: a window starts at the newest stored deposit itself.
    Con().Execute("SET TimeZone TO 'America/Sao_Paulo'");
    fake.Terminais(TerminalXml("P1") + TerminalXml("T1"));
    fake.Depositos("P1", Deposito2Xml(10, "P1", "2025-06-13T08:05:09.5-03:00") +
                             Deposito2Xml(11, "X9", "2025-06-13T09:00:00", "<a:Unknown>1</a:Unknown>"));
    fake.Depositos("T1", Deposito2Xml(10, "T1", "2025-06-13T10:00:00Z"));
    for (int passo = 0; passo < 2; ++passo)
        TPentaSisBusiness(Con(), kPdv).IncluirDepositos();

    EXPECT_EQ(
        Scalar("SELECT string_agg(concat_ws('|', dec_vl_deposito, dec_ts_deposito, dec_ds_ref_funcionario, "
               "dec_ds_terminal, dec_ds_num_envelope, dec_ds_tipo), ';' ORDER BY dec_ds_terminal) "
               "FROM deposito_cofre WHERE dec_ds_ref_deposito = '10'"),
        "150.75|2025-06-13 08:05:09|USR07|P1|ENV10|Envelope;150.75|2025-06-13 "
        "07:00:00|USR07|T1|ENV10|Envelope");
    EXPECT_EQ(Deposito("11"),
              "150.75|13/06/2025 09:00:00|USR07|X9|ENV11|Envelope|<null>"); // its own terminal
    EXPECT_EQ(Contar("deposito_cofre"), 3 + 3);

    auto terminais = Operacoes("ObterTerminais");
    ASSERT_EQ(terminais.size(), 2u);
    EXPECT_EQ(terminais[0].path, fakes::PentasisFake::kPath);
    EXPECT_NE(
        terminais[0].body.find("<ObterTerminais xmlns=\"http://tempuri.org/\"><keyid>key&lt;1&gt;</keyid>"
                               "<TerminalNumber>P0</TerminalNumber></ObterTerminais>"),
        std::string::npos)
        << terminais[0].body;
    auto depositos = Operacoes("ObterDepositos");
    ASSERT_EQ(depositos.size(), 4u);
    // P1 has nothing stored: from yesterday's midnight, local time with its offset; T1 from its newest
    // deposit.
    EXPECT_NE(depositos[0].body.find("<dataini>" + soap::XsDateTime(IncDay(Date(), -1)) + "</dataini>"),
              std::string::npos)
        << depositos[0].body;
    EXPECT_NE(depositos[1].body.find("<dataini>" + soap::XsDateTime(EncodeDateTime(2025, 6, 12, 10, 0, 0)) +
                                     "</dataini>"),
              std::string::npos);
    EXPECT_TRUE(Operacoes("ObterColetas").empty());
    EXPECT_EQ(fake.Server().Requests()[0].method, "GET"); // the WSDL first
}

TEST_F(PentasisTest, EmptyTerminalListAsksNothingMore) {
    TPentaSisBusiness(Con(), kPdv).IncluirDepositos();
    EXPECT_EQ(Operacoes("ObterTerminais").size(), 1u);
    EXPECT_TRUE(Operacoes("ObterDepositos").empty());
}

TEST_F(PentasisTest, FaultsAndTransportFailuresLeaveTheImportAndABadDepositIsLeftOut) {
    fake.Falha("Chave invalida");
    try {
        TPentaSisBusiness(Con(), kPdv).IncluirDepositos();
        ADD_FAILURE();
    } catch (const ERemotableException& e) {
        EXPECT_STREQ(e.what(), "Chave invalida");
        EXPECT_EQ(e.FaultCode, "s:Client");
    }
    fake.Falha("");
    fake.Terminais(TerminalXml("P1"));
    // A deposit that does not read is left out alone; the others of the answer are stored.
    fake.Depositos("P1", Deposito2Xml(20, "P1", "2025-06-13T08:05:09") +
                             "<a:Deposito><a:DepositId>x</a:DepositId></a:Deposito>" +
                             Deposito2Xml(21, "P1", "2025-06-13T08:06:00"));
    EXPECT_NO_THROW(TPentaSisBusiness(Con(), kPdv).IncluirDepositos());
    EXPECT_EQ(Contar("deposito_cofre"), 3 + 2);
    EXPECT_TRUE(Logou("Cofre PENTASIS Deposito:#2 ilegivel - DepositId: 'x'"));

    Instalacao("PENTASIS", UrlSemServidor());
    EXPECT_THROW(TPentaSisBusiness(Con(), kPdv).IncluirDepositos(), EHttpError);
}

TEST_F(PentasisTest, TheNextPassAsksFromTheLastDepositsLocalTime) {
    // The vendor answers only the deposits from the "dataini" asked for on.
    testsupport::FusoHorario fuso("America/Sao_Paulo");
    // The database server keeps the station's zone: a window starts at the newest stored deposit itself.
    Con().Execute("SET TimeZone TO 'America/Sao_Paulo'");
    fake.PelaJanela(true);
    fake.Terminais(TerminalXml("P1"));
    // Yesterday's: today's morning may not have come yet.
    const std::string ontem = Hoje("yyyy-mm-dd", -1);
    const std::string primeiro = Deposito2Xml(30, "P1", ontem + "T07:53:30-03:00");
    fake.Depositos("P1", primeiro);
    TPentaSisBusiness(Con(), kPdv).IncluirDepositos();
    EXPECT_EQ(Deposito("30"),
              "150.75|" + Hoje("dd/mm/yyyy", -1) + " 07:53:30|USR07|P1|ENV30|Envelope|<null>");

    fake.Depositos("P1", primeiro + Deposito2Xml(31, "P1", ontem + "T08:25:00-03:00"));
    TPentaSisBusiness(Con(), kPdv).IncluirDepositos();
    EXPECT_EQ(Deposito("31"),
              "150.75|" + Hoje("dd/mm/yyyy", -1) + " 08:25:00|USR07|P1|ENV31|Envelope|<null>");
    auto depositos = Operacoes("ObterDepositos");
    ASSERT_EQ(depositos.size(), 2u);
    EXPECT_NE(depositos[1].body.find("<dataini>" + ontem + "T07:53:30.000-03:00</dataini>"),
              std::string::npos)
        << depositos[1].body;
}
