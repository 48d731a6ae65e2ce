// One safe at a time. A movement stored with a date after the pass never closes its safe's window: the window
// starts at the newest movement before it (as when nothing is stored, when there is none), and a line says
// which movement it is. Each safe of an account, each
// terminal and each of a vendor's requests is an import step of its own: one that fails leaves the others
// asked, stored and settled in the same pass; a safe of the list without an id is left out alone.
#include "tests/fakes/GunneboFake.h"
#include "tests/fakes/PentasisFake.h"
#include "tests/service/vendors_fixture.h"
#include "tests/support/FusoHorario.h"

#include "platform/format.h"

namespace {

std::string GunneboMovimento(const std::string& id, const std::string& caixa, const std::string& data,
                             const std::string& tipo = "D") {
    return R"({"id":")" + id + R"(","operador":"USR07","caixas_id":")" + caixa +
           R"(","depositos_id":"900","valor":"25,00","data":")" + data + R"(","tipo":")" + tipo + R"("})";
}

std::string PentasisDeposito(const std::string& id, const std::string& terminal, const std::string& data) {
    return "<a:Deposito><a:Amount>25.00</a:Amount><a:DepositDate>" + data + "</a:DepositDate><a:DepositId>" +
           id + "</a:DepositId><a:EnvelopNumber>E</a:EnvelopNumber><a:TerminalNumber>" + terminal +
           "</a:TerminalNumber><a:Type>C</a:Type><a:UserReg>USR07</a:UserReg></a:Deposito>";
}

std::string PentasisTerminal(const std::string& numero) {
    return "<a:Terminal><a:TerminalNumber>" + numero + "</a:TerminalNumber></a:Terminal>";
}

} // namespace

class PassosTest : public VendorTest {
protected:
    void SetUp() override {
        VendorTest::SetUp();
        // An earlier test of this program may have left a stand-in in the dispatcher's table.
        TCofreBusiness::RestaurarImportacoes();
        Cofre({{"COFRE_SANGRIA_AUTOMATICA", "SIM"}});
        SemMovimentos();
    }
    // Stored and given its sangria.
    bool Liquidado(const std::string& ref) {
        return Contar("deposito_cofre d JOIN sangria_caixa s ON s.controle = d.dec_cd_sangria",
                      "d.dec_ds_ref_deposito = '" + ref + "'") == 1;
    }

    // A movement of 5,00 stored in the table (deposito_cofre or saque_cofre).
    void Guardar(const std::string& tabela, const std::string& ref, const std::string& quando,
                 const std::string& terminal) {
        const std::string colunas =
            tabela == "saque_cofre"
                ? "saq_vl_saque, saq_ts_saque, saq_ds_ref_saque, saq_ds_terminal"
                : "dec_vl_deposito, dec_ts_deposito, dec_ds_ref_deposito, dec_ds_terminal";
        Exec("INSERT INTO " + tabela + " (" + colunas + ") VALUES (5, '" + quando + "', '" + ref + "', '" +
             terminal + "')");
    }

    // The "ERRO->" lines of the log that concern a safe.
    std::vector<std::string> Erros() {
        std::vector<std::string> r;
        for (const std::string& l : Log("ERRO->"))
            if (l.find("Cofre ") != std::string::npos) r.push_back(l);
        return r;
    }

    fakes::GunneboFake gunnebo;
    fakes::PentasisFake pentasis;
    fakes::FakeHttpServer http;
};

TEST_F(PassosTest, AMovementDatedInTheFutureNeverClosesItsSafesWindow) {
    testsupport::StationLocale locale;
    testsupport::FusoHorario fuso("America/Sao_Paulo");
    // The new deposit came yesterday at 23:50 (an hour of today may not have come yet).
    const std::string dia = Hoje("yyyy-mm-dd", -1);
    const std::string ontem = dia + " 00:00:00";
    struct Caso {
        const char* modelo;
        const char* tabela; // where the movement dated 2099 is stored
        const char* terminal;
        const char* linha; // how the line names it
    } casos[] = {
        {"MAXI", "deposito_cofre", "M1", "Cofre MAXI Deposito:FUT do cofre M1"},
        {"GUNNEBO", "deposito_cofre", "T1", "Cofre GUNNEBO Deposito:FUT do cofre T1"},
        {"GUNNEBO", "saque_cofre", "T1", "Cofre GUNNEBO Saque:FUT do cofre T1"},
        {"PENTASIS", "deposito_cofre", "P1", "Cofre PENTASIS Deposito:FUT do cofre P1"},
    };
    std::vector<std::string> inicios; // the window starts asked for, as "yyyy-mm-dd hh:nn:ss"
    size_t pentasisVistos = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.modelo) + " " + c.tabela);
        SemMovimentos();
        inicios.clear();
        Guardar(c.tabela, "FUT", "2099-01-04 10:00:00", c.terminal);
        // Each vendor answers the deposit of yesterday 23:50 only to a window that starts before it.
        const std::string modelo = c.modelo;
        Cofre({{"COFRE_MODELO", modelo}, {"COFRE_TERMINAL", c.terminal}});
        const std::string novo = dia + " 23:50:00";
        if (modelo == "MAXI") {
            Instalacao("MAXI", http.Url());
            const std::string xml = "<depositos><deposito><id>901</id><nome_usuario>USR07</nome_usuario>"
                                    "<cofre>M1</cofre><codigodebarras>1</codigodebarras><valor_deposito>25,00"
                                    "</valor_deposito><data_hora>" +
                                    Hoje("dd/mm/yyyy", -1) +
                                    " 23:50:00</data_hora><tipodeposito>Coleta"
                                    "</tipodeposito></deposito></depositos>";
            http.SetHandler([&inicios, xml, novo](const fakes::RecordedRequest& r) {
                const std::string d = r.Param("dtinicial"), h = r.Param("horainicial");
                const std::string inicio = d.substr(4, 4) + "-" + d.substr(2, 2) + "-" + d.substr(0, 2) +
                                           " " + h.substr(0, 2) + ":" + h.substr(2, 2) + ":" + h.substr(4, 2);
                inicios.push_back(inicio);
                return Resposta(200, inicio <= novo ? xml : "<depositos/>", "text/xml");
            });
        } else if (modelo == "GUNNEBO") {
            Instalacao("GUNNEBO", gunnebo.Url());
            const std::string movimento = "[" + GunneboMovimento("901", "T1", dia + "T23:50:00") + "]";
            gunnebo.Server().SetHandler([&inicios, movimento, novo](const fakes::RecordedRequest& r) {
                if (r.path == "/api/login")
                    return fakes::GunneboFake::Json(200, R"({"usuario":{"token":"t"}})");
                if (r.path == "/api/cofre/listar/") return fakes::GunneboFake::Json(200, R"([{"id":"T1"}])");
                const std::string inicio = r.path.substr(std::string("/api/cofre/depositos/T1/").size(), 19);
                inicios.push_back(inicio);
                return fakes::GunneboFake::Json(200, inicio <= novo ? movimento : "[]");
            });
        } else {
            Instalacao("PENTASIS", pentasis.Url());
            pentasis.PelaJanela(true);
            pentasis.Terminais(PentasisTerminal("P1"));
            pentasis.Depositos("P1", PentasisDeposito("901", "P1", dia + "T23:50:00-03:00"));
        }
        const std::string linha = std::string(c.linha) + " datado no futuro (2099-01-04 10:00:00)";
        const int antes = Vezes(linha);
        for (int passo = 0; passo < 2; ++passo) {
            ASSERT_NO_THROW(Passo());
            EXPECT_EQ(Log("ERRO->" + linha).size(), static_cast<size_t>(antes + passo + 1));
        }
        EXPECT_TRUE(Liquidado("901"));
        EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito = '901'"), 1);
        const auto linhas = Log("ERRO->" + linha);
        ASSERT_EQ(linhas.size(), static_cast<size_t>(antes + 2));
        EXPECT_NE(linhas[antes].find("pedido desde " + ontem), std::string::npos) << linhas[antes];
        if (modelo == "PENTASIS") {
            const auto pedidos = pentasis.Server().Requests();
            for (size_t i = pentasisVistos; i < pedidos.size(); ++i) {
                const size_t p = pedidos[i].body.find("<dataini>");
                if (p == std::string::npos) continue;
                std::string inicio = pedidos[i].body.substr(p + 9, 19);
                inicio[10] = ' ';
                inicios.push_back(inicio);
            }
            pentasisVistos = pedidos.size();
        }
        // The first pass from yesterday; the next from the deposit it stored (earlier by how far the
        // database's clock runs ahead of the station's).
        ASSERT_EQ(inicios.size(), 2u);
        EXPECT_EQ(inicios[0], ontem);
        EXPECT_GT(inicios[1], ontem);
        EXPECT_LE(inicios[1], novo);
        EXPECT_FALSE(Logou("importacao interrompida"));
    }
}

// The service was down five days; a row dated in the future sits beside the safe's last real movement. The
// window starts at that movement, so that what the safe took in the five days is asked for, and the line
// names the future row with that start. The vendors whose window starts at the whole table's newest row too.
TEST_F(PassosTest, AFutureRowAfterAnOutageOfDaysLeavesTheWindowAtTheLastRealMovement) {
    testsupport::StationLocale locale;
    testsupport::FusoHorario fuso("America/Sao_Paulo");
    // The database's clock in the station's zone: the stored times are read as they stand.
    Con().Execute("SET TimeZone TO 'America/Sao_Paulo'");
    const std::string real = Hoje("yyyy-mm-dd", -5) + " 08:00:00";
    struct Caso {
        const char* modelo;
        const char* tabela;
        const char* terminal;
        const char* linha;
        size_t digitos; // of the start that the request carries: the date and time, or the date
    } casos[] = {
        {"MAXI", "deposito_cofre", "M1", "Cofre MAXI Deposito:FUT do cofre M1", 19},
        {"GUNNEBO", "saque_cofre", "T1", "Cofre GUNNEBO Saque:FUT do cofre T1", 19},
        {"SAFEINTEL", "deposito_cofre", "S1", "Cofre SAFEINTEL Deposito:FUT do cofre S1", 10},
        {"ADVANCE", "deposito_cofre", "A1", "Cofre ADVANCE Deposito:FUT do cofre A1", 10},
    };
    std::vector<std::string> inicios; // the window starts asked for
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modelo);
        SemMovimentos();
        inicios.clear();
        Guardar(c.tabela, "FUT", "2099-01-04 10:00:00", c.terminal);
        Guardar(c.tabela, "REAL", real, c.terminal);
        const std::string modelo = c.modelo;
        Cofre({{"COFRE_MODELO", modelo}, {"COFRE_TERMINAL", c.terminal}});
        if (modelo == "GUNNEBO") {
            Instalacao("GUNNEBO", gunnebo.Url());
            gunnebo.Server().SetHandler([&inicios](const fakes::RecordedRequest& r) {
                if (r.path == "/api/login")
                    return fakes::GunneboFake::Json(200, R"({"usuario":{"token":"t"}})");
                if (r.path == "/api/cofre/listar/") return fakes::GunneboFake::Json(200, R"([{"id":"T1"}])");
                inicios.push_back(r.path.substr(std::string("/api/cofre/depositos/T1/").size(), 19));
                inicios.back()[10] = ' ';
                return fakes::GunneboFake::Json(200, "[]");
            });
        } else {
            Instalacao(modelo, http.Url());
            http.SetHandler([&inicios, modelo](const fakes::RecordedRequest& r) {
                if (modelo == "MAXI") {
                    const std::string d = r.Param("dtinicial"), h = r.Param("horainicial");
                    inicios.push_back(d.substr(4, 4) + "-" + d.substr(2, 2) + "-" + d.substr(0, 2) + " " +
                                      h.substr(0, 2) + ":" + h.substr(2, 2) + ":" + h.substr(4, 2));
                    return Resposta(200, "<depositos/>", "text/xml");
                }
                const std::string membro = modelo == "SAFEINTEL" ? R"("dataInicial":")" : R"("dataini":")";
                const size_t p = r.body.find(membro);
                if (r.path.find("Coleta") == std::string::npos && p != std::string::npos)
                    inicios.push_back(r.body.substr(p + membro.size(), 10));
                return Resposta(200, "[]");
            });
        }
        ASSERT_NO_THROW(Passo());
        EXPECT_EQ(inicios, std::vector<std::string>{real.substr(0, c.digitos)});
        const auto linhas = Log("ERRO->" + std::string(c.linha) + " datado no futuro (2099-01-04 10:00:00)");
        ASSERT_EQ(linhas.size(), 1u);
        EXPECT_NE(linhas.back().find("pedido desde " + real), std::string::npos) << linhas.back();
        EXPECT_FALSE(Logou("importacao interrompida"));
    }
}

TEST_F(PassosTest, EachGunneboSafeIsAStepOfItsOwn) {
    testsupport::StationLocale locale;
    testsupport::FusoHorario fuso("America/Sao_Paulo");
    Cofre({{"COFRE_MODELO", "GUNNEBO"}});
    Instalacao("GUNNEBO", gunnebo.Url());
    // Two elements without an id, one safe answering 404 and the last one with a deposit.
    gunnebo.Cofres(R"([{"nome":"sem id"},{"id":9},{"id":"  "},{"id":7}])");
    gunnebo.Falha("9", 404);
    gunnebo.Movimentos("7", "[" + GunneboMovimento("G7", "7", Hoje("yyyy-mm-dd", -1) + "T23:50:00") + "]");
    ASSERT_NO_THROW(Passo());

    EXPECT_TRUE(Liquidado("G7"));
    const auto falhas = Erros();
    ASSERT_EQ(falhas.size(), 3u);
    EXPECT_EQ(falhas[0].rfind("ERRO->EJSONException: Cofre GUNNEBO cofre:#1 ilegivel - id: ''", 0), 0u)
        << falhas[0];
    EXPECT_EQ(falhas[1].rfind("ERRO->Cofre GUNNEBO cofre 9: importacao interrompida neste passo - "
                              "GunneboBusiness.Cofre_Listar http://127.0.0.1:",
                              0),
              0u)
        << falhas[1];
    EXPECT_NE(falhas[1].find("/api/cofre/depositos/9/"), std::string::npos) << falhas[1];
    EXPECT_NE(falhas[1].find("StatusCode: 404"), std::string::npos) << falhas[1];
    EXPECT_EQ(falhas[2].rfind("ERRO->EConvertError: Cofre GUNNEBO cofre:#3 ilegivel - id: '  '", 0), 0u)
        << falhas[2];
    // No safe is asked for without its id.
    std::vector<std::string> pedidos;
    for (const auto& r : gunnebo.Server().Requests())
        if (r.path.rfind("/api/cofre/depositos/", 0) == 0) pedidos.push_back(r.path.substr(21, 2));
    EXPECT_EQ(pedidos, (std::vector<std::string>{"9/", "7/"}));
}

TEST_F(PassosTest, EachPentasisTerminalIsAStepOfItsOwn) {
    testsupport::StationLocale locale;
    testsupport::FusoHorario fuso("America/Sao_Paulo");
    Cofre({{"COFRE_MODELO", "PENTASIS"}});
    Instalacao("PENTASIS", pentasis.Url());
    pentasis.Terminais(PentasisTerminal("T1") +
                       "<a:Terminal><a:Description>sem numero</a:Description>"
                       "</a:Terminal>" +
                       PentasisTerminal("T2"));
    pentasis.FalhaDoTerminal("T1", "Terminal bloqueado");
    pentasis.Depositos("T2", PentasisDeposito("52", "T2", Hoje("yyyy-mm-dd", -1) + "T23:50:00-03:00"));
    ASSERT_NO_THROW(Passo());

    EXPECT_TRUE(Liquidado("52"));
    const auto falhas = Erros();
    ASSERT_EQ(falhas.size(), 2u);
    EXPECT_EQ(falhas[0],
              "ERRO->Cofre PENTASIS terminal T1: importacao interrompida neste passo - ERemotableException: "
              "Terminal bloqueado");
    EXPECT_EQ(falhas[1].rfind("ERRO->ESOAPDomConvertError: Cofre PENTASIS terminal:#2 ilegivel - "
                              "TerminalNumber: ''",
                              0),
              0u)
        << falhas[1];
}

TEST_F(PassosTest, SafeIntelsDepositsAndCollectionsAreTwoSteps) {
    testsupport::StationLocale locale;
    testsupport::FusoHorario fuso("America/Sao_Paulo");
    Cofre({{"COFRE_MODELO", "SAFEINTEL"}, {"COFRE_TERMINAL", "S1"}});
    Instalacao("SAFEINTEL", http.Url());
    const std::string deposito = R"([{"ID":"D1","UserReg":"USR07","TerminalNumber":"S1","DepositoID":"1",)"
                                 R"("Amount":25,"DepositDate":")" +
                                 Hoje("yyyy-mm-dd", -1) + R"(T23:50:00","TipoDeposito":"C"}])";
    const std::string coleta = R"([{"ID":"C1","TerminalNumber":"S1","CollectID":"7","AmountCollected":900,)"
                               R"("CollectDate":")" +
                               Hoje("yyyy-mm-dd", -1) + R"(T23:55:00","TipoColeta":"COLETA"}])";
    for (const char* falha : {"ObterDepositos", "ObterColetas"}) {
        SCOPED_TRACE(falha);
        SemMovimentos();
        const std::string falhando = std::string("/API/") + falha + "/S1";
        http.SetHandler([=](const fakes::RecordedRequest& r) {
            if (r.path == falhando) return Resposta(500, "<html>Erro interno</html>", "text/html");
            return Resposta(200, r.path == "/API/ObterColetas/S1" ? coleta : deposito);
        });
        const int antes = Vezes("importacao interrompida");
        ASSERT_NO_THROW(Passo());
        const bool depositos = falha == std::string("ObterColetas");
        EXPECT_EQ(Liquidado("D1"), depositos);
        EXPECT_EQ(Contar("saque_cofre", "saq_ds_ref_saque = 'C1'"), depositos ? 0 : 1);
        const auto linhas = Log("ERRO->Cofre SAFEINTEL cofre S1: importacao interrompida neste passo - "
                                "SafeIntelBusiness.getDados http://127.0.0.1:");
        ASSERT_EQ(static_cast<int>(linhas.size()), antes + 1);
        EXPECT_NE(linhas.back().find(falhando + " - StatusCode: 500"), std::string::npos) << linhas.back();
    }
}

TEST_F(PassosTest, ARowOnTheDatabasesClockInAnotherZoneIsReadInTheStationsZone) {
    testsupport::StationLocale locale;
    testsupport::FusoHorario fuso("America/Sao_Paulo");
    // The database server runs in UTC: the point-of-sale stores a deposit of the safe with its now(), three
    // hours ahead of the station's clock. The vendor's deposit came after it.
    Exec("DO $$BEGIN EXECUTE format('ALTER DATABASE %I SET timezone TO ''UTC''', current_database()); END$$");
    Con().Execute("SET TimeZone TO 'UTC'");
    Cofre({{"COFRE_MODELO", "MAXI"}, {"COFRE_TERMINAL", "M1"}});
    Instalacao("MAXI", http.Url());
    struct Caso {
        const char* gravadoHa; // when the point-of-sale stored its row
        int depositoHaMinutos; // when the vendor's deposit came
    } casos[] = {
        {"1 hour", 30},              // the row is still ahead of the station's clock: no date to mend
        {"3 hours 10 minutes", 120}, // its wall clock is past, the deposit after it was not asked for
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.gravadoHa);
        SemMovimentos();
        Exec(std::string("INSERT INTO deposito_cofre (dec_vl_deposito, dec_ts_deposito, dec_ds_ref_deposito, "
                         "dec_ds_terminal) VALUES (5, now() AT TIME ZONE 'UTC' - interval '") +
             c.gravadoHa + "', 'PDV1', 'M1')");
        const std::string id = "90" + std::to_string(++n);
        const TDateTime quando = IncSecond(Now(), -60 * c.depositoHaMinutos);
        const std::string novo = FormatDateTime("yyyy-mm-dd hh:nn:ss", quando);
        const std::string xml = "<depositos><deposito><id>" + id +
                                "</id><nome_usuario>USR07</nome_usuario><cofre>M1</cofre><codigodebarras>1"
                                "</codigodebarras><valor_deposito>25,00</valor_deposito><data_hora>" +
                                FormatDateTime("dd/mm/yyyy hh:nn:ss", quando) +
                                "</data_hora><tipodeposito>Coleta</tipodeposito></deposito></depositos>";
        http.SetHandler([xml, novo](const fakes::RecordedRequest& r) {
            const std::string d = r.Param("dtinicial"), h = r.Param("horainicial");
            const std::string inicio = d.substr(4, 4) + "-" + d.substr(2, 2) + "-" + d.substr(0, 2) + " " +
                                       h.substr(0, 2) + ":" + h.substr(2, 2) + ":" + h.substr(4, 2);
            return Resposta(200, inicio <= novo ? xml : "<depositos/>", "text/xml");
        });
        ASSERT_NO_THROW(Passo());
        EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito = '" + id + "'"), 1);
        EXPECT_TRUE(Erros().empty()) << Erros().front();
    }

    // A row dated later than the database's clock too is still named, and starts no window.
    SemMovimentos();
    Exec(
        "INSERT INTO deposito_cofre (dec_vl_deposito, dec_ts_deposito, dec_ds_ref_deposito, dec_ds_terminal) "
        "VALUES (5, now() AT TIME ZONE 'UTC' + interval '10 minutes', 'FUT', 'M1')");
    ASSERT_NO_THROW(Passo());
    EXPECT_EQ(Log("ERRO->Cofre MAXI Deposito:FUT do cofre M1 datado no futuro (").size(), 1u);
}

TEST_F(PassosTest, ASafeTheListNamesTwiceIsAskedOnce) {
    testsupport::StationLocale locale;
    testsupport::FusoHorario fuso("America/Sao_Paulo");
    const std::string ontem = Hoje("yyyy-mm-dd", -1);
    // Gunnebo: safe 9 (failing) as text and as a number, safe 7 twice.
    Cofre({{"COFRE_MODELO", "GUNNEBO"}});
    Instalacao("GUNNEBO", gunnebo.Url());
    gunnebo.Cofres(R"([{"id":"9"},{"id":9},{"id":"7"},{"id":"7"}])");
    gunnebo.Falha("9", 404);
    gunnebo.Movimentos("7", "[" + GunneboMovimento("G7", "7", ontem + "T23:50:00") + "]");
    ASSERT_NO_THROW(Passo());
    EXPECT_TRUE(Liquidado("G7"));
    std::vector<std::string> pedidos;
    for (const auto& r : gunnebo.Server().Requests())
        if (r.path.rfind("/api/cofre/depositos/", 0) == 0) pedidos.push_back(r.path.substr(21, 2));
    EXPECT_EQ(pedidos, (std::vector<std::string>{"9/", "7/"}));
    EXPECT_EQ(Vezes("ERRO->Cofre GUNNEBO cofre 9: importacao interrompida"), 1);
    EXPECT_EQ(Vezes("Cofre GUNNEBO cofre 9 repetido na lista (#2): pedido uma vez"), 1);
    EXPECT_EQ(Vezes("Cofre GUNNEBO cofre 7 repetido na lista (#4): pedido uma vez"), 1);

    // Pentasis: terminal T1 (failing) twice around T2.
    Cofre({{"COFRE_MODELO", "PENTASIS"}});
    Instalacao("PENTASIS", pentasis.Url());
    pentasis.Terminais(PentasisTerminal("T1") + PentasisTerminal("T2") + PentasisTerminal("T1"));
    pentasis.FalhaDoTerminal("T1", "Terminal bloqueado");
    pentasis.Depositos("T2", PentasisDeposito("52", "T2", ontem + "T23:50:00-03:00"));
    ASSERT_NO_THROW(Passo());
    EXPECT_TRUE(Liquidado("52"));
    EXPECT_EQ(Vezes("ERRO->Cofre PENTASIS terminal T1: importacao interrompida"), 1);
    EXPECT_EQ(Vezes("Cofre PENTASIS terminal T1 repetido na lista (#3): pedido uma vez"), 1);
}
