// Gunnebo: login before every request, safe list, each safe's movements since the later of its last deposit
// and withdrawal; deposits and withdrawals stored once; failures logged and the import ended.
#include "service/vendors/ucGunneboBusiness.h"
#include "tests/fakes/GunneboFake.h"
#include "tests/service/vendors_fixture.h"
#include "tests/support/FusoHorario.h"

#include <gmock/gmock.h>

#include "platform/dataset.h"
#include "platform/exceptions.h"

// Runs TGunneboBusiness against a local HTTP fake and checks it from three sides: the requests the
// fake recorded, the rows stored in the database and the lines logged. SetUp selects the vendor
// and points its address at the fake, so a test only states what the vendor answers. It does so
// either with canned answers per safe or by replacing the whole handler, which then has to answer
// the login as well. The base fixture already holds three deposits and one withdrawal, which is
// why counts are written as 3 + n and 1 + n. Recorded requests and log lines accumulate within a
// test, so positions and counts cover every pass made so far.
class GunneboTest : public VendorTest {
protected:
    void SetUp() override {
        VendorTest::SetUp();
        Cofre({{"COFRE_MODELO", "GUNNEBO"}});
        // The address ends in a slash here, yet the paths checked below start with a single one:
        // the import must join the two without doubling it.
        Instalacao("GUNNEBO", fake.Url() + "/");
    }
    // Keeps the order of arrival, so an index into the result is the n-th request of that kind,
    // not of the whole traffic. rfind with position 0 matches only at the start of the path.
    std::vector<fakes::RecordedRequest> Pedidos(const std::string& prefixo) {
        std::vector<fakes::RecordedRequest> r;
        for (auto& p : fake.Server().Requests())
            if (p.path.rfind(prefixo, 0) == 0) r.push_back(p);
        return r;
    }
    fakes::GunneboFake fake;
};

TEST_F(GunneboTest, ImportsTheMovementsOfEverySafeOnce) {
    fake.Cofres(R"([{"id":"T1","nome":"caixa"},{"id":"C2"}])");
    // Each movement varies the form: an amount as text with a decimal comma, as a number, and
    // negative; an envelope as text and as a number; a time with milliseconds and offset, and
    // without. The offset is dropped, not converted: 08:05:09.000-03:00 is stored as 08:05:09.
    fake.Movimentos("T1", R"([
      {"id":"G1","operador":"USR07","caixas_id":"T1","depositos_id":"900","valor":"150,50","data":"2025-06-13T08:05:09.000-03:00","tipo":"D"},
      {"id":"G2","operador":"USR07","caixas_id":"T1","depositos_id":901,"valor":1234.5,"data":"2025-06-13T09:00:00","tipo":"s"},
      {"id":"G3","operador":"USR08","caixas_id":"T1","depositos_id":"902","valor":-50.00,"data":"2025-06-13T10:30:00","tipo":"S"}])");
    // C2 reuses the id G1 on purpose: a movement is known by its terminal and id together, so this
    // one must not pass for a repeat of T1's.
    fake.Movimentos(
        "C2",
        R"([{"id":"G1","operador":"X","caixas_id":"C2","depositos_id":"1","valor":"5","data":"2025-06-14T00:00:00","tipo":"E"}])");

    // The answers are set per safe, whatever the window, so the second pass meets movements
    // already stored. A new object each time means that only the database can tell it so.
    for (int passo = 0; passo < 2; ++passo) {
        TGunneboBusiness g(Con(), kPdv);
        EXPECT_EQ(g.IncluirDepositos(), "");
    }
    // Three from the fixture plus G1 and G2 of T1 and G1 of C2; type E counts as a deposit. Only
    // G3, with a capital S, adds a withdrawal.
    EXPECT_EQ(Contar("deposito_cofre"), 3 + 3);
    EXPECT_EQ(Contar("saque_cofre"), 1 + 1);
    EXPECT_EQ(Scalar("SELECT count(*) FROM deposito_cofre WHERE dec_ds_ref_deposito = 'G1'"),
              "2"); // by terminal
    EXPECT_EQ(Scalar("SELECT concat_ws('|', dec_vl_deposito, dec_ts_deposito, dec_ds_ref_funcionario, "
                     "dec_ds_num_envelope, "
                     "dec_ds_tipo, coalesce(dec_cd_sangria::text, 'pendente')) FROM deposito_cofre "
                     "WHERE dec_ds_ref_deposito = 'G1' AND dec_ds_terminal = 'T1'"),
              "150.50|2025-06-13 08:05:09|USR07|900|D|pendente");
    EXPECT_EQ(Deposito("G2"), "1234.50|13/06/2025 09:00:00|USR07|T1|901|s|<null>"); // lower-case s: a deposit
    // The vendor sent -50.00; a withdrawal is stored without its sign.
    EXPECT_EQ(Saque("G3"), "50.00|13/06/2025 10:30:00|USR08|T1|902|S");

    // Per pass: login + list, then login + movements for each safe.
    EXPECT_EQ(Pedidos("/api/login").size(), 2u * 3);
    // Stops the test on a wrong count, since the positions are read below: T1 and C2 of the first
    // pass, then T1 of the second.
    auto movimentos = Pedidos("/api/cofre/depositos/");
    ASSERT_EQ(movimentos.size(), 4u);
    // The window ends at midnight two days ahead, so all of today and tomorrow falls inside it.
    const std::string fim = Hoje("yyyy-mm-dd", 2) + " 00:00:00";
    // T1's last withdrawal (12:00) is later than its last deposit (10:00); C2 has nothing stored yet, so it
    // is asked from yesterday.
    EXPECT_EQ(movimentos[0].path, "/api/cofre/depositos/T1/2025-06-12 12:00:00/" + fim);
    EXPECT_EQ(movimentos[1].path, "/api/cofre/depositos/C2/" + Hoje("yyyy-mm-dd", -1) + " 00:00:00/" + fim);
    // Second pass: T1's newest stored movement is now the withdrawal of 13/06 10:30.
    EXPECT_EQ(movimentos[2].path, "/api/cofre/depositos/T1/2025-06-13 10:30:00/" + fim);
    // The login is left out because it is the request that obtains the token.
    for (auto& p : fake.Server().Requests()) {
        if (p.path != "/api/login") {
            EXPECT_EQ(p.Header("Authorization"), "Bearer tok-1") << p.path;
        }
    }

    // The car-wash login goes first; neither the password nor the token reaches the log.
    auto login = Pedidos("/api/login")[0];
    EXPECT_EQ(login.method, "POST");
    EXPECT_EQ(login.body, R"({"email":"ducha01","password":"d-key"})");
    EXPECT_TRUE(Logou(R"(GunneboBusiness.getToken - Envio: {"email":"ducha01","password":"****"})"));
    EXPECT_TRUE(Logou(R"(GunneboBusiness.getToken - Resposta: {"usuario":{"nome":"posto","token":"****"}})"));
    // Searched over the whole log, so a secret leaking through any other line, not just the two
    // login lines above, fails here too.
    EXPECT_FALSE(Logou("d-key"));
    EXPECT_FALSE(Logou("tok-1"));
    EXPECT_TRUE(Logou("idcofre: T1 - Data Inicial:2025-06-12 12:00:00 - Data Final:" + fim));
    EXPECT_TRUE(Logou("GunneboBusiness.Cofre_Listar - StatusCode: 200"));
    EXPECT_FALSE(Log("SQL-INSERT: ").empty());
}

TEST_F(GunneboTest, LoginFallsBackToTheSafeUserKeyByKey) {
    // Only the user is emptied. The password stays d-key while the user becomes posto01, so the
    // two settings fall back separately and not as a pair.
    Exec("UPDATE configpista SET valor_configuracao = '' WHERE chave_configuracao = 'DUCHA_USUARIO'");
    TGunneboBusiness(Con(), kPdv).IncluirDepositos();
    EXPECT_EQ(fake.Server().Requests().at(0).body, R"({"email":"posto01","password":"d-key"})");
}

TEST_F(GunneboTest, AnEmptyAnswerHoldsNothing) {
    // An empty safe list asks for no movements.
    TGunneboBusiness(Con(), kPdv).IncluirDepositos();
    EXPECT_TRUE(Pedidos("/api/cofre/depositos/").empty());

    // An empty movements answer of the first safe holds nothing of it; the second is still asked.
    fake.Cofres(R"([{"id":"T1"},{"id":"C2"}])");
    // The body is empty, not an empty JSON list: it must count as no movements instead of failing
    // to parse.
    fake.Movimentos("T1", "");
    fake.Movimentos(
        "C2",
        R"([{"id":"X","operador":"X","caixas_id":"C2","depositos_id":"1","valor":"5","data":"2025-06-14T00:00:00","tipo":"E"}])");
    TGunneboBusiness(Con(), kPdv).IncluirDepositos();
    // The first import asked for none, so both requests belong to the second one.
    EXPECT_EQ(Pedidos("/api/cofre/depositos/").size(), 2u);
    EXPECT_EQ(Contar("deposito_cofre"), 3 + 1);
}

TEST_F(GunneboTest, FailedLoginStillSendsTheRequestWithAnEmptyToken) {
    // Replaces the canned answers. The list comes back empty, so the import ends after two
    // requests: the refused login and the list.
    fake.Server().SetHandler([](const fakes::RecordedRequest& r) {
        if (r.path == "/api/login") return fakes::GunneboFake::Json(401, R"({"erro":"senha"})");
        return fakes::GunneboFake::Json(200, "[]");
    });
    TGunneboBusiness(Con(), kPdv).IncluirDepositos();
    auto pedidos = fake.Server().Requests();
    ASSERT_EQ(pedidos.size(), 2u);
    EXPECT_EQ(pedidos[1].Header("Authorization"), "Bearer"); // "Bearer " as the wire trims it
    EXPECT_TRUE(Logou("GunneboBusiness.getToken - StatusCode: 401"));
}

// The token is hidden in a failure's message as the header that carried it ("Bearer <token>"): a short
// token the vendor gave does not blot its letters out of every word of the line.
TEST_F(GunneboTest, AFailureLineStaysReadableWhateverTheToken) {
    // A second server that only counts: a redirect that was followed, taking the credentials
    // along, would show up there.
    fakes::FakeHttpServer outro;
    fake.Token("a");
    fake.Server().SetHandler([&](const fakes::RecordedRequest& r) {
        // The one-letter token is the hard case: hiding every "a" would break words such as "leva"
        // and "credenciais", which the checks below expect whole.
        if (r.path == "/api/login") return fakes::GunneboFake::Json(200, R"({"usuario":{"token":"a"}})");
        fakes::Reply x = fakes::GunneboFake::Json(302, "");
        x.headers = {{"Location", outro.Url() + "/x"}};
        return x;
    });
    // The refused request is the safe list, the first after the login. Its failure leaves
    // IncluirDepositos as an exception, unlike a failure while reading one safe's movements.
    const std::string erro = ErroDe([&] { TGunneboBusiness(Con(), kPdv).IncluirDepositos(); });
    EXPECT_THAT(erro, ::testing::HasSubstr("Redirecionamento recusado: a requisi")) << erro;
    EXPECT_THAT(erro, ::testing::HasSubstr("leva credenciais e foi enviada para " + outro.Url() + "/x"));
    EXPECT_EQ(outro.Count(), 0u);
}

TEST_F(GunneboTest, UnreachableVendorEndsTheImportAndStoresNothing) {
    Instalacao("GUNNEBO", UrlSemServidor());
    // The check stops before the port, which is not fixed by the test.
    EXPECT_THAT(ErroDe([&] { TGunneboBusiness(Con(), kPdv).IncluirDepositos(); }),
                ::testing::StartsWith("Falha TGunneboBusiness.getToken (http://127.0.0.1:"));
    EXPECT_EQ(Contar("deposito_cofre"), 3);
    EXPECT_EQ(Pedidos("/api/cofre/").size(), 0u); // nothing more is asked
}

TEST_F(GunneboTest, AMalformedMovementIsLeftOutAlone) {
    fake.Cofres(R"([{"id":"T1"}])");
    // movimento is the bad element as the vendor sends it; erro is the field, with its value where
    // there is one, that the log line must name after "ilegivel - ".
    struct Caso {
        const char* movimento;
        const char* erro;
    };
    // In turn: a comma for thousands with a decimal point, a month 13, and a missing operador.
    const Caso casos[] = {
        {R"({"id":"B","operador":"U","caixas_id":"T1","depositos_id":"1","valor":"1,234.50","data":"2025-06-13T08:00:00","tipo":"D"})",
         "valor: '1,234.50'"},
        {R"({"id":"B","operador":"U","caixas_id":"T1","depositos_id":"1","valor":"1","data":"2025-13-13T08:00:00","tipo":"D"})",
         "data: '2025-13-13T08:00:00'"},
        {R"({"id":"B","caixas_id":"T1","depositos_id":"1","valor":"1","data":"2025-06-13T08:00:00","tipo":"D"})",
         "operador"},
    };
    // The good movement OK comes with every case, so it is sent again each round and its count
    // must stay at one, while B is never stored.
    for (const Caso& c : casos) {
        fake.Movimentos(
            "T1",
            std::string(
                R"([{"id":"OK","operador":"U","caixas_id":"T1","depositos_id":"1","valor":"2","data":"2025-06-13T07:00:00","tipo":"D"},)") +
                c.movimento + "]");
        EXPECT_EQ(ErroDe([&] { TGunneboBusiness(Con(), kPdv).IncluirDepositos(); }), "<nothing raised>");
        EXPECT_TRUE(Logou(std::string("Cofre GUNNEBO Movimento:B ilegivel - ") + c.erro)) << c.erro;
        EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito = 'OK'"), 1);
        EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito = 'B'"), 0);
    }
    // An answer that is no list ends that safe's step.
    fake.Movimentos("T1", R"({"id":"nao e lista"})");
    // Nothing is raised here either: the failure is logged against the safe, and the import itself
    // returns normally.
    EXPECT_EQ(ErroDe([&] { TGunneboBusiness(Con(), kPdv).IncluirDepositos(); }), "<nothing raised>");
    const auto falhas = Log("ERRO->Cofre GUNNEBO cofre T1: importacao interrompida neste passo - ");
    ASSERT_EQ(falhas.size(), 1u);
    EXPECT_NE(falhas[0].find("resposta ilegivel: EInvalidCast"), std::string::npos) << falhas[0];
}

TEST_F(GunneboTest, CarWashDevicesAndSwitchingOne) {
    // The devices mix types on purpose: id as number and as text, ducha as a boolean and as an
    // object. The last answer serves the login and any path not matched above.
    fake.Server().SetHandler([](const fakes::RecordedRequest& r) {
        if (r.path == "/api/automacao/listar/")
            return fakes::GunneboFake::Json(
                200, R"([{"id":1,"nome":"Box 1","ducha":true},{"id":"2","nome":"Box 2","ducha":{"t":5}}])");
        if (r.path == "/api/automacao/gerar/2/15") return fakes::GunneboFake::Json(200, R"({"ok":true})");
        return fakes::GunneboFake::Json(200, R"({"usuario":{"token":"t"}})");
    });
    // The caller defines the fields, all text, and the list fills them by name. Other JSON types
    // arrive as their text: 1 as "1", true as "true", an object as compact JSON.
    TClientDataSet cds;
    cds.FieldDefs.Add("id", TFieldType::ftString, 20);
    cds.FieldDefs.Add("nome", TFieldType::ftString, 40);
    cds.FieldDefs.Add("ducha", TFieldType::ftString, 40);
    cds.CreateDataSet();
    const std::string lista = TGunneboBusiness::ListaAutomacao(&cds, Con(), kPdv);
    EXPECT_NE(lista.find("Box 1"), std::string::npos);
    ASSERT_EQ(cds.RecordCount(), 2);
    cds.First();
    EXPECT_EQ(cds.FieldByName("id").AsString(), "1");
    EXPECT_EQ(cds.FieldByName("ducha").AsString(), "true");
    cds.Next();
    EXPECT_EQ(cds.FieldByName("ducha").AsString(), R"({"t":5})");

    // Device 2 and value 15 become the path gerar/2/15. Any other path would get the login answer
    // back, so this equality also proves the address asked.
    EXPECT_EQ(TGunneboBusiness::IncluirDucha(Con(), kPdv, 2, 15), R"({"ok":true})");
    EXPECT_TRUE(Logou("GunneboBusiness.IncluirDucha - Envio: 2/15"));
    EXPECT_TRUE(Logou(R"(GunneboBusiness.IncluirDucha - Retorno: {"ok":true})"));
}

TEST_F(GunneboTest, DebugModeLogsInWithTheTestLogin) {
    Instalacao("GUNNEBO", fake.Url(), {{"USUARIO_TESTE", "teste@x"}, {"SENHA_TESTE", "pw-teste"}});
    {
        // Debug mode lasts as long as this object, so the block keeps it to the import alone.
        ModoDebugLigado debug;
        TGunneboBusiness(Con(), kPdv).IncluirDepositos();
    }
    EXPECT_EQ(fake.Server().Requests().at(0).body, R"({"email":"teste@x","password":"pw-teste"})");
    EXPECT_FALSE(Logou("pw-teste"));
}

TEST_F(GunneboTest, ASafeStoredUnderItsCashBoxIdsIsAskedFromYesterday) {
    // The safe G9 stores its movements under its cash box CX1: nothing is ever stored under G9. Yesterday's
    // last pass stored the movement of 20:00; another came at 23:50, after that pass.
    testsupport::FusoHorario fuso("America/Sao_Paulo");
    // Clears the fixture's movements first, so that the row inserted next is the only one stored.
    SemMovimentos();
    const std::string ontem = Hoje("yyyy-mm-dd", -1);
    Exec(
        "INSERT INTO deposito_cofre (dec_vl_deposito, dec_ts_deposito, dec_ds_ref_deposito, dec_ds_terminal) "
        "VALUES (1, '" +
        ontem + " 20:00:00', 'G-20', 'CX1')");
    const std::string movimento = R"([{"id":"G-2350","operador":"U","caixas_id":"CX1","depositos_id":"1",)"
                                  R"("valor":"5","data":")" +
                                  ontem + R"(T23:50:00","tipo":"D"}])";
    fake.Server().SetHandler([&](const fakes::RecordedRequest& r) {
        if (r.path == "/api/login") return fakes::GunneboFake::Json(200, R"({"usuario":{"token":"t"}})");
        if (r.path == "/api/cofre/listar/") return fakes::GunneboFake::Json(200, R"([{"id":"G9"}])");
        // The vendor answers the movements from the window's start on.
        const std::string prefixo = "/api/cofre/depositos/G9/";
        // The 19 characters are "yyyy-mm-dd hh:nn:ss". With the largest unit first and a fixed
        // width, comparing text compares moments: a window from yesterday 00:00:00 gets the 23:50
        // movement, one from today 00:00:00 gets an empty list.
        const std::string inicio = r.path.substr(prefixo.size(), 19);
        return fakes::GunneboFake::Json(200, inicio <= ontem + " 23:50:00" ? movimento : "[]");
    });
    TGunneboBusiness(Con(), kPdv).IncluirDepositos(); // today's first pass
    // Fails if the window opened today: the movement of 23:50 would then never be answered. It is
    // stored under CX1, the id it carries, not under G9.
    EXPECT_EQ(Deposito("G-2350"), "5.00|" + Hoje("dd/mm/yyyy", -1) + " 23:50:00|U|CX1|1|D|<null>");
    EXPECT_TRUE(Logou("idcofre: G9 - Data Inicial:" + ontem + " 00:00:00"));
}
