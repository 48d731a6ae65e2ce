// SmartSafe: GETs of each day's movements per configured safe (from its newest stored movement, yesterday and
// today), each with its own Authorization value; collections passed over; a bad answer ends only its own handling, a database failure is logged.
#include "service/vendors/ucSmartSafeBusiness.h"
#include "tests/service/vendors_fixture.h"
#include "tests/support/FusoHorario.h"

#include "platform/exceptions.h"
#include "platform/http.h"

#include <gmock/gmock.h>

namespace {

std::string Movimento(const std::string& id, const std::string& cofre, const std::string& valor,
                      const std::string& tipo = "DEPOSITO", const std::string& dataHora = "14062024 1530") {
    return "<movimento>\r\n  <tipo_movimento>" + tipo + "</tipo_movimento><id>" + id +
           "</id><id_usuario>USR07</id_usuario>"
           "<cofre>" +
           cofre + "</cofre><valor_movimento>" + valor +
           "</valor_movimento>"
           "<data_hora>" +
           dataHora + "</data_hora>\n</movimento>\n";
}

} // namespace

class SmartSafeTest : public VendorTest {
protected:
    void SetUp() override {
        VendorTest::SetUp();
        Cofre({{"COFRE_MODELO", "SMARTSAFE"},
               {"COFRE_TERMINAL", "10;;20"},
               {"COFRE_CHAVE_ACESSO", "Bearer a;Bearer x;Bearer b"}});
        Instalacao("SMARTSAFE", fake.Url() + "/",
                   {{"COFRES_TESTE", "77"}, {"CHAVES_TESTE", "Basic t"}, {"DATA_TESTE", "20240614"}});
        fake.SetHandler([this](const fakes::RecordedRequest& r) {
            auto m = respostas.find(r.path);
            return Resposta(200, m == respostas.end() ? "" : m->second, "text/xml");
        });
    }
    std::map<std::string, std::string> respostas; // by path
    fakes::FakeHttpServer fake;
};

TEST_F(SmartSafeTest, EachSafeIsAskedWithItsOwnAuthorization) {
    const std::string dia = Hoje("yyyymmdd");
    respostas["/smartsafe/api/movimento/10/" + dia] = Movimento("1", "10", "12.5") +
                                                      Movimento("2", "10", "30,00", "COLETA") +
                                                      Movimento("3", "10", "") + Movimento("4", "10", "1");
    respostas["/smartsafe/api/movimento/20/" + dia] = Movimento("1", "20", "99");
    // Nothing stored of either safe: yesterday then today, per safe.
    SemMovimentos();
    TSmartSafeBusiness(Con(), kPdv).incluirDepositos();
    auto pedidos = fake.Requests();
    ASSERT_EQ(pedidos.size(), 2u * 2);
    EXPECT_EQ(pedidos[0].path, "/smartsafe/api/movimento/10/" + Hoje("yyyymmdd", -1));
    EXPECT_EQ(pedidos[1].path, "/smartsafe/api/movimento/10/" + dia);
    EXPECT_EQ(pedidos[0].Header("Authorization"), "Bearer a");
    EXPECT_EQ(pedidos[1].Header("Authorization"), "Bearer a");
    EXPECT_EQ(pedidos[2].Header("Authorization"), "Bearer b"); // the empty id's value is not used
    TSmartSafeBusiness(Con(), kPdv).incluirDepositos();

    EXPECT_EQ(Scalar("SELECT string_agg(concat_ws('|', dec_vl_deposito, dec_ts_deposito, dec_ds_terminal, "
                     "dec_ds_tipo), ';' ORDER BY dec_ds_terminal) FROM deposito_cofre WHERE "
                     "dec_ds_ref_deposito = '1'"),
              "12.50|2024-06-14 15:30:00|10|C;99.00|2024-06-14 15:30:00|20|C");
    // The collection is passed over; the empty amount leaves deposit 3 out alone, and deposit 4 is stored.
    EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito IN ('2', '3')"), 0);
    EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito = '4'"), 1);
    EXPECT_EQ(Contar("deposito_cofre"), 3);
    EXPECT_TRUE(Logou("SmartSafeBusiness.getDados - StatusCode: 200"));
    EXPECT_FALSE(Logou("Bearer a"));
    // The deposit that cannot be read is named at each pass.
    EXPECT_EQ(Log("ERRO->EConvertError: Cofre SMARTSAFE Deposito:3 ilegivel - valor_movimento: ''").size(),
              2u);
}

// The vendor's service may take a minute to answer: its request waits 60000 ms where the other vendors'
// wait 10000 ms, and carries the safe's Authorization value as it stands, with nothing added.
TEST_F(SmartSafeTest, ItsRequestWaitsAMinuteWithTheValueAsGiven) {
    const http::Request pedido = TSmartSafeBusiness::PedidoDados("Basic t", fake.Url() + "/x");
    EXPECT_EQ(pedido.timeoutMs, 60000);
    EXPECT_EQ(cofre::Pedido(false, fake.Url() + "/x", true).timeoutMs, 10000);
    EXPECT_FALSE(pedido.bearerToken.has_value());
    ASSERT_EQ(pedido.headers.size(), 1u);
    EXPECT_EQ(pedido.headers[0].name, "Authorization");
    EXPECT_EQ(pedido.headers[0].value, "Basic t");
}

TEST_F(SmartSafeTest, MoreSafesThanAuthorizationsStopsTheImport) {
    Cofre({{"COFRE_TERMINAL", "10;20"}, {"COFRE_CHAVE_ACESSO", "Bearer a"}});
    respostas["/smartsafe/api/movimento/10/" + Hoje("yyyymmdd")] = Movimento("1", "10", "5");
    EXPECT_THROW(TSmartSafeBusiness(Con(), kPdv).incluirDepositos(), EListError); // the dispatcher's to tell
    EXPECT_EQ(Contar("deposito_cofre", "dec_ds_terminal = '10'"), 1);
    EXPECT_EQ(fake.Count(), 2u); // safe 10's two days
}

TEST_F(SmartSafeTest, FailuresAndDebugSettings) {
    Instalacao("SMARTSAFE", UrlSemServidor());
    TSmartSafeBusiness(Con(), kPdv).incluirDepositos();
    // One line per request, naming the safe; both days of both safes still asked.
    EXPECT_EQ(Log("ERRO->Cofre SMARTSAFE cofre 10: importacao interrompida neste passo - Falha "
                  "TSmartSafeBusiness.getDados (")
                  .size(),
              2u);
    EXPECT_EQ(Log("ERRO->Cofre SMARTSAFE cofre 20: importacao interrompida neste passo - Falha "
                  "TSmartSafeBusiness.getDados (")
                  .size(),
              2u);

    Instalacao("SMARTSAFE", fake.Url(),
               {{"COFRES_TESTE", "77"}, {"CHAVES_TESTE", "Basic t"}, {"DATA_TESTE", "20240614"}});
    respostas["/smartsafe/api/movimento/77/20240614"] = Movimento("T", "77", "5");
    {
        ModoDebugLigado debug;
        TSmartSafeBusiness(Con(), kPdv).incluirDepositos();
    }
    EXPECT_EQ(fake.Last().Header("Authorization"), "Basic t");
    EXPECT_EQ(Contar("deposito_cofre", "dec_ds_terminal = '77'"), 1);
    // The test day is the window that pass asked for, and its line says so.
    EXPECT_EQ(Log("Cofre SMARTSAFE cofre 77: depositos pedidos de 2024-06-14 a 2024-06-14").size(), 1u);
    EXPECT_EQ(TSmartSafeBusiness::FormataData("01022025T0907"), "01/02/2025 09:07:00");
}

// Today's deposit is of midnight, never later than the pass whatever the hour of the run.
TEST_F(SmartSafeTest, ADepositMadeLateYesterdayIsImportedByTodaysFirstPass) {
    testsupport::FusoHorario fuso("America/Sao_Paulo");
    Cofre({{"COFRE_TERMINAL", "10"}, {"COFRE_CHAVE_ACESSO", "Bearer a"}});
    respostas["/smartsafe/api/movimento/10/" + Hoje("yyyymmdd", -1)] =
        Movimento("L1", "10", "5", "DEPOSITO", Hoje("ddmmyyyy", -1) + " 2350");
    respostas["/smartsafe/api/movimento/10/" + Hoje("yyyymmdd")] =
        Movimento("L2", "10", "6", "DEPOSITO", Hoje("ddmmyyyy") + " 0000");
    TSmartSafeBusiness(Con(), kPdv).incluirDepositos();
    EXPECT_EQ(Deposito("L1"), "5.00|" + Hoje("dd/mm/yyyy", -1) + " 23:50:00|USR07|10|<null>|C|<null>");
    EXPECT_EQ(Deposito("L2"), "6.00|" + Hoje("dd/mm/yyyy") + " 00:00:00|USR07|10|<null>|C|<null>");
}

// Yesterday's request of a safe fails (an error page, an answer cut short, a refusal): today's request of the
// same safe is still made and its deposit stored and settled in the same pass; the line names yesterday's.
TEST_F(SmartSafeTest, YesterdaysFailingRequestLeavesTodaysAsked) {
    TCofreBusiness::RestaurarImportacoes();
    Cofre(
        {{"COFRE_TERMINAL", "10"}, {"COFRE_CHAVE_ACESSO", "Bearer a"}, {"COFRE_SANGRIA_AUTOMATICA", "SIM"}});
    const std::string ontem = "/smartsafe/api/movimento/10/" + Hoje("yyyymmdd", -1);
    const std::string hoje = "/smartsafe/api/movimento/10/" + Hoje("yyyymmdd");
    struct Caso {
        int status;
        const char* corpo;
        const char* causa;
    } casos[] = {{500, "<html>Erro interno</html>", " - StatusCode: 500"},
                 {200, "<movimento><tipo_movimento>DEPOSITO</tipo_movimento><id>9", " - resposta ilegivel: "},
                 {401, "nao autorizado", " - StatusCode: 401"}};
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.status);
        const std::string id = "HOJE" + std::to_string(++n);
        const std::string movimento = Movimento(id, "10", "5", "DEPOSITO", Hoje("ddmmyyyy") + " 0010");
        fake.SetHandler([&](const fakes::RecordedRequest& r) {
            if (r.path == ontem) return Resposta(c.status, c.corpo, "text/xml");
            return Resposta(200, r.path == hoje ? movimento : "", "text/xml");
        });
        const int antes = Vezes("ERRO->Cofre SMARTSAFE cofre 10: importacao interrompida neste passo - "
                                "SmartSafeBusiness.getDados http://127.0.0.1:");
        ASSERT_NO_THROW(Passo());
        EXPECT_EQ(Contar("deposito_cofre d JOIN sangria_caixa s ON s.controle = d.dec_cd_sangria",
                         "d.dec_ds_ref_deposito = '" + id + "'"),
                  1);
        const auto linhas = Log("ERRO->Cofre SMARTSAFE cofre 10: importacao interrompida neste passo - "
                                "SmartSafeBusiness.getDados http://127.0.0.1:");
        ASSERT_EQ(static_cast<int>(linhas.size()), antes + 1);
        EXPECT_THAT(linhas.back(), ::testing::HasSubstr(ontem + c.causa));
    }
}

TEST_F(SmartSafeTest, ARefusingSafeIsNamedAndTheOtherStillAsked) {
    const std::string dia = Hoje("yyyymmdd");
    fake.SetHandler([&](const fakes::RecordedRequest& r) {
        if (r.path.find("/movimento/10/") != std::string::npos)
            return Resposta(401, "nao autorizado", "text/plain");
        return Resposta(200,
                        r.path == "/smartsafe/api/movimento/20/" + dia ? Movimento("OK2", "20", "7") : "",
                        "text/xml");
    });
    TSmartSafeBusiness(Con(), kPdv).incluirDepositos();
    // One line per request of the safe: yesterday's and today's.
    const auto erros = Log("ERRO->");
    ASSERT_EQ(erros.size(), 2u);
    for (const std::string& erro : erros) {
        EXPECT_THAT(erro,
                    ::testing::StartsWith("ERRO->Cofre SMARTSAFE cofre 10: importacao interrompida neste "
                                          "passo - SmartSafeBusiness.getDados http://127.0.0.1:"));
        EXPECT_THAT(erro, ::testing::HasSubstr("StatusCode: 401 - Resposta: nao autorizado"));
    }
    EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito = 'OK2'"), 1);
}

// A vendor's answer may echo what it was sent: the safe's Authorization value is hidden from the answer's
// line and from the failure line that quotes it, whatever the status, and the rest of the answer stays.
TEST_F(SmartSafeTest, AnAnswerEchoingTheAuthorizationHidesIt) {
    for (const int status : {401, 200}) {
        SCOPED_TRACE(status);
        fake.SetHandler([&](const fakes::RecordedRequest& r) {
            return Resposta(status, "chave recusada: " + r.Header("Authorization") + " (text/xml)",
                            "text/plain");
        });
        TSmartSafeBusiness(Con(), kPdv).incluirDepositos();
        EXPECT_TRUE(Logou("chave recusada: **** (text/xml)"));
        EXPECT_FALSE(Logou("Bearer a"));
        EXPECT_FALSE(Logou("Bearer b"));
    }
}

TEST_F(SmartSafeTest, ADatabaseFailureWhileStoringEndsThePass) {
    Exec("CREATE FUNCTION recusa() RETURNS trigger AS $$ BEGIN IF NEW.dec_ds_ref_deposito = 'RUIM' THEN "
         "RAISE EXCEPTION 'deposito recusado'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql; "
         "CREATE TRIGGER recusa BEFORE INSERT ON deposito_cofre FOR EACH ROW EXECUTE FUNCTION recusa()");
    const std::string dia = Hoje("yyyymmdd");
    respostas["/smartsafe/api/movimento/10/" + dia] =
        Movimento("RUIM", "10", "5") + Movimento("OK1", "10", "6");
    respostas["/smartsafe/api/movimento/20/" + dia] = Movimento("OK2", "20", "7");
    EXPECT_THROW(TSmartSafeBusiness(Con(), kPdv).incluirDepositos(), EDatabaseError);
    EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito IN ('RUIM', 'OK1', 'OK2')"), 0);
}

TEST_F(SmartSafeTest, AnEntryOfTheSafeListThatNamesNoSafeOrHasNoValueIsSaid) {
    TCofreBusiness::RestaurarImportacoes();
    // A blank entry names no safe; safe 20 has no authorization value left.
    Cofre({{"COFRE_TERMINAL", "10; ;20"}, {"COFRE_CHAVE_ACESSO", "Bearer a;Bearer x"}});
    respostas["/smartsafe/api/movimento/10/" + Hoje("yyyymmdd")] = Movimento("1", "10", "5");
    ASSERT_NO_THROW(Passo());

    EXPECT_EQ(Contar("deposito_cofre", "dec_ds_terminal = '10'"), 1);
    auto pedidos = fake.Requests();
    ASSERT_EQ(pedidos.size(), 2u); // safe 10's two days, nothing for the blank entry
    EXPECT_EQ(pedidos[1].Header("Authorization"), "Bearer a");
    EXPECT_EQ(Vezes("Cofre SMARTSAFE: posicao 2 de COFRE_TERMINAL sem cofre, passada"), 1);
    const auto linhas =
        Log("ERRO->Cofre SMARTSAFE cofre 10; ;20: importacao interrompida neste passo - EListError: "
            "COFRE_CHAVE_ACESSO nao tem o valor do cofre 20 (posicao 3 de COFRE_TERMINAL)");
    EXPECT_EQ(linhas.size(), 1u);

    // A list left empty is an entry that names no safe, and said as one.
    Cofre({{"COFRE_TERMINAL", ""}});
    const size_t pedidosAntes = fake.Requests().size();
    ASSERT_NO_THROW(Passo());
    EXPECT_EQ(fake.Requests().size(), pedidosAntes);
    EXPECT_EQ(Vezes("Cofre SMARTSAFE: posicao 1 de COFRE_TERMINAL sem cofre, passada"), 1);
}

// An outage of days: every day from the safe's newest stored movement on is asked, so what the safe took in
// the days before yesterday is stored too; a row of another safe, or one dated in the future, moves nothing.
TEST_F(SmartSafeTest, AfterAnOutageOfDaysEveryDaySinceTheNewestMovementIsAsked) {
    testsupport::FusoHorario fuso("America/Sao_Paulo");
    SemMovimentos();
    Cofre({{"COFRE_TERMINAL", "10"}, {"COFRE_CHAVE_ACESSO", "Bearer a"}});
    auto insere = [&](const std::string& ref, const std::string& cofre, int dias) {
        Exec(
            "INSERT INTO deposito_cofre (dec_vl_deposito, dec_ts_deposito, dec_ds_ref_deposito, dec_ds_terminal) "
            "VALUES (1, '" +
            Hoje("yyyy-mm-dd", dias) + " 10:00:00', '" + ref + "', '" + cofre + "')");
    };
    insere("VELHO", "10", -5);
    insere("OUTRO", "20", 0);
    insere("FUTURO", "10", 3);
    respostas["/smartsafe/api/movimento/10/" + Hoje("yyyymmdd", -3)] =
        Movimento("PERDIDO", "10", "5", "DEPOSITO", Hoje("ddmmyyyy", -3) + " 1200");
    TSmartSafeBusiness(Con(), kPdv).incluirDepositos();
    EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito = 'PERDIDO'"), 1);
    std::vector<std::string> pedidos, esperados;
    for (const auto& r : fake.Requests())
        pedidos.push_back(r.path);
    for (int d = -5; d <= 0; ++d)
        esperados.push_back("/smartsafe/api/movimento/10/" + Hoje("yyyymmdd", d));
    EXPECT_EQ(pedidos, esperados);

    // A safe quiet for months is asked for a month, and the log says so.
    SemMovimentos();
    insere("ANTIGO", "10", -100);
    const size_t antes = fake.Count();
    TSmartSafeBusiness(Con(), kPdv).incluirDepositos();
    EXPECT_EQ(fake.Count() - antes, 31u);
    EXPECT_EQ(fake.Last().path, "/smartsafe/api/movimento/10/" + Hoje("yyyymmdd"));
    EXPECT_EQ(Vezes("Cofre SMARTSAFE cofre 10: ultimo movimento em " + Hoje("dd/mm/yyyy", -100) +
                    ", pedidos os ultimos 31 dias"),
              1);
}

// A success that holds no movements but a text (a revoked key's message, an error in JSON) is the vendor's
// failure, said at every pass; an empty answer stays silent.
TEST_F(SmartSafeTest, ASuccessfulAnswerThatIsATextIsTheVendorsFailure) {
    Cofre({{"COFRE_TERMINAL", "10"}, {"COFRE_CHAVE_ACESSO", "Bearer a"}});
    const std::string falha = "ERRO->Cofre SMARTSAFE cofre 10: importacao interrompida neste passo - "
                              "SmartSafeBusiness.getDados http://127.0.0.1:";
    const std::string hoje = "/smartsafe/api/movimento/10/" + Hoje("yyyymmdd");
    for (const char* texto : {"Chave de acesso revogada", R"({"erro":"token invalido"})"}) {
        SCOPED_TRACE(texto);
        respostas[hoje] = texto;
        const int antes = Vezes(falha);
        TSmartSafeBusiness(Con(), kPdv).incluirDepositos();
        const auto linhas = Log(falha);
        ASSERT_EQ(static_cast<int>(linhas.size()), antes + 1);
        EXPECT_THAT(linhas.back(), ::testing::HasSubstr(hoje + " - resposta ilegivel: "));
        EXPECT_THAT(linhas.back(), ::testing::HasSubstr(texto));
    }
    respostas[hoje] = " \r\n";
    const int antes = Vezes("ERRO->");
    TSmartSafeBusiness(Con(), kPdv).incluirDepositos();
    EXPECT_EQ(Vezes("ERRO->"), antes);
}
