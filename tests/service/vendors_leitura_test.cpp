// What a vendor sends on a bad day. A movement that cannot be read is left out alone, told at every pass
// and the others of its answer are stored and settled; amount text in the Brazilian form is read as the
// amount it says. A vendor's failure (an error page, an answer that is not what it should be, a request that
// fails) ends that vendor's import with one line: the pass goes on to its sangrias.
#include "backoffice/dmCofre.h"
#include "platform/exceptions.h"
#include "platform/format.h"
#include "service/ucCofreBusiness.h"
#include "service/vendors/ucCofreAdapter.h"
#include "service/vendors/ucGunneboBusiness.h"
#include "service/vendors/ucMaxiCofreBusiness.h"
#include "service/vendors/ucPentasisBusiness.h"
#include "service/vendors/ucProsegurCofreBusiness.h"
#include "service/vendors/ucSmartSafeBusiness.h"
#include "tests/fakes/GunneboFake.h"
#include "tests/fakes/PentasisFake.h"
#include "tests/service/vendors_fakes.h"
#include "tests/support/FusoHorario.h"

#include <algorithm>
#include <map>

namespace {

// One movement of today as a vendor writes it; a member left empty (nullptr) is missing, and the whole
// element may be replaced (by a JSON null, an empty or nil XML element).
struct TMov {
    std::string id;
    std::string valor;              // as written in the answer
    std::string data;               // yyyy-mm-ddThh:nn:ss (ddmmyyyy hhnn for SmartSafe)
    bool semUsuario = false;        // the depositor's member is missing
    const char* elemento = nullptr; // the element as a whole, when given
};

std::string GunneboJson(const std::vector<TMov>& ms) {
    std::string j = "[";
    for (const TMov& m : ms) {
        if (j.size() > 1) j += ",";
        if (m.elemento) {
            j += m.elemento;
            continue;
        }
        j += R"({"id":")" + m.id + R"(",)" + (m.semUsuario ? "" : R"("operador":"USR07",)") +
             R"("caixas_id":"T1","depositos_id":"900","valor":)" + m.valor + R"(,"data":")" + m.data +
             R"(","tipo":"D"})";
    }
    return j + "]";
}

std::string ProsegurJson(const std::vector<TMov>& ms) {
    std::string j = "[";
    for (const TMov& m : ms) {
        if (j.size() > 1) j += ",";
        if (m.elemento) {
            j += m.elemento;
            continue;
        }
        j += R"({"dec_ds_ref_deposito":")" + m.id + R"(","dec_ds_num_envelope":"9",)" +
             (m.semUsuario ? "" : R"("dec_ds_ref_funcionario":"USR07",)") +
             R"("dec_ds_terminal":"PX","dec_vl_deposito":)" + m.valor + R"(,"dec_ts_deposito":")" + m.data +
             R"("})";
    }
    return j + "]";
}

std::string SmartSafeXml(const std::vector<TMov>& ms) {
    std::string x;
    for (const TMov& m : ms) {
        if (m.elemento) {
            x += m.elemento;
            continue;
        }
        x += "<movimento><tipo_movimento>DEPOSITO</tipo_movimento><id>" + m.id + "</id>" +
             (m.semUsuario ? "" : "<id_usuario>USR07</id_usuario>") + "<cofre>10</cofre>" +
             (m.valor.empty() ? "" : "<valor_movimento>" + m.valor + "</valor_movimento>") + "<data_hora>" +
             m.data + "</data_hora></movimento>\n";
    }
    return x;
}

std::string PentasisXml(const std::vector<TMov>& ms) {
    std::string x;
    for (const TMov& m : ms) {
        if (m.elemento) {
            x += m.elemento;
            continue;
        }
        x += "<a:Deposito>" + (m.valor.empty() ? "" : "<a:Amount>" + m.valor + "</a:Amount>") +
             "<a:DepositDate>" + m.data + "</a:DepositDate><a:DepositId>" + m.id +
             "</a:DepositId><a:EnvelopNumber>E</a:EnvelopNumber><a:TerminalNumber>P1</a:TerminalNumber>"
             "<a:Type>C</a:Type>" +
             (m.semUsuario ? "" : "<a:UserReg>USR07</a:UserReg>") + "</a:Deposito>";
    }
    return x;
}

} // namespace

class LeituraTest : public VendorTest {
protected:
    void SetUp() override {
        VendorTest::SetUp();
        // The dispatcher's table may hold other imports left by earlier tests of this program.
        TCofreBusiness::RestaurarImportacoes();
        Cofre({{"COFRE_SANGRIA_AUTOMATICA", "SIM"}});
    }
    void TearDown() override {
        udmCofre.reset();
        VendorTest::TearDown();
    }

    // The vendor named by modelo answers these movements at every request.
    void Vendor(const std::string& modelo, const std::vector<TMov>& ms) {
        Cofre({{"COFRE_MODELO", modelo}});
        if (modelo == "GUNNEBO") {
            Instalacao("GUNNEBO", gunnebo.Url());
            gunnebo.Cofres(R"([{"id":"T1"}])");
            gunnebo.Movimentos("T1", GunneboJson(ms));
        } else if (modelo == "SMARTSAFE") {
            Cofre({{"COFRE_TERMINAL", "10"}, {"COFRE_CHAVE_ACESSO", "Bearer a"}});
            Instalacao("SMARTSAFE", http.Url());
            const std::string hoje = "/smartsafe/api/movimento/10/" + FormatDateTime("yyyymmdd", Date());
            const std::string xml = SmartSafeXml(ms);
            http.SetHandler([=](const fakes::RecordedRequest& r) {
                return Resposta(200, r.path == hoje ? xml : "", "text/xml");
            });
        } else if (modelo == "PENTASIS") {
            Instalacao("PENTASIS", pentasis.Url());
            pentasis.Terminais("<a:Terminal><a:TerminalNumber>P1</a:TerminalNumber></a:Terminal>");
            pentasis.Depositos("P1", PentasisXml(ms));
        } else {
            Instalacao("PROSEGUR", "");
            IpIni("[SERVIDOR]\nEXECUTAR=DEBUG\nURL_RETARGUARDA=" + http.Url() + "\n");
            udmCofre = std::make_unique<TudmCofre>();
            const std::string json = ProsegurJson(ms);
            http.SetHandler([=](const fakes::RecordedRequest&) { return Resposta(200, json); });
        }
    }
    int Liquidados(const std::string& ref) {
        return Contar("deposito_cofre d JOIN sangria_caixa s ON s.controle = d.dec_cd_sangria",
                      "d.dec_ds_ref_deposito = '" + ref + "'");
    }

    fakes::GunneboFake gunnebo;
    fakes::PentasisFake pentasis;
    fakes::FakeHttpServer http;
};

TEST_F(LeituraTest, AMovementThatCannotBeReadIsLeftOutAlone) {
    testsupport::StationLocale locale;
    testsupport::FusoHorario fuso("America/Sao_Paulo");
    struct Caso {
        const char* modelo;
        const char* leitura; // what is wrong with the middle movement
        TMov ruim;
        const char* linha; // what the line says of it; "" when it is read after all
        const char* valor; // what it is stored with when read
    };
    const std::string hoje = Hoje("yyyy-mm-dd");
    const std::string dia = FormatDateTime("ddmmyyyy", Date());
    const std::vector<Caso> casos = {
        // A JSON vendor.
        {"GUNNEBO", "texto", {"802", R"("R$ 1.250,75")", hoje + "T00:20:00"}, "", "1250.75"},
        {"GUNNEBO",
         "texto",
         {"802", R"("1.250.75")", hoje + "T00:20:00"},
         "Movimento:802 ilegivel - valor: '1.250.75'",
         ""},
        {"GUNNEBO",
         "dia",
         {"802", "20.00", "2026-02-30T00:20:00"},
         "Movimento:802 ilegivel - data: '2026-02-30T00:20:00'",
         ""},
        {"GUNNEBO", "hora", {"802", "20.00", hoje + "T24:00:00"}, "Movimento:802 ilegivel - data: ", ""},
        {"GUNNEBO", "sem hora", {"802", "20.00", hoje}, "Movimento:802 ilegivel - data: ", ""},
        {"GUNNEBO",
         "membro",
         {"802", "20.00", hoje + "T00:20:00", true},
         "Movimento:802 ilegivel - operador: ''",
         ""},
        {"GUNNEBO", "nulo", {"", "", "", false, "null"}, "Movimento:#2 ilegivel - (elemento): 'null'", ""},
        {"GUNNEBO",
         "1e400",
         {"802", "1e400", hoje + "T00:20:00"},
         "Movimento:802 ilegivel - valor: '1e400'",
         ""},
        {"GUNNEBO",
         "NaN",
         {"802", R"("NaN")", hoje + "T00:20:00"},
         "Movimento:802 ilegivel - valor: 'NaN'",
         ""},
        // XML.
        {"SMARTSAFE", "texto", {"802", "R$ 1.250,75", dia + " 0020"}, "", "1250.75"},
        {"SMARTSAFE",
         "dia",
         {"802", "20", "30022026 0020"},
         "Deposito:802 ilegivel - data_hora: '30022026 0020'",
         ""},
        {"SMARTSAFE",
         "membro",
         {"802", "", dia + " 0020"},
         "Deposito:802 ilegivel - valor_movimento: ''",
         ""},
        {"SMARTSAFE",
         "nulo",
         {"", "", "", false, "<movimento/>"},
         "Deposito:#2 ilegivel - valor_movimento: ''",
         ""},
        {"SMARTSAFE",
         "1e400",
         {"802", "1e400", dia + " 0020"},
         "Deposito:802 ilegivel - valor_movimento: '1e400'",
         ""},
        // SOAP: xs:decimal is written with a point.
        {"PENTASIS",
         "texto",
         {"802", "250,75", hoje + "T00:20:00"},
         "Deposito:802 ilegivel - Amount: '250,75'",
         ""},
        {"PENTASIS",
         "dia",
         {"802", "20", "2026-02-30T00:20:00"},
         "Deposito:802 ilegivel - DepositDate: '2026-02-30T00:20:00'",
         ""},
        {"PENTASIS", "membro", {"802", "", hoje + "T00:20:00"}, "Deposito:802 ilegivel - Amount: ''", ""},
        {"PENTASIS",
         "nulo",
         {"", "", "", false, "<a:Deposito i:nil=\"true\"/>"},
         "Deposito:#2 ilegivel - Deposito: 'nil'",
         ""},
        {"PENTASIS",
         "1e400",
         {"802", "1e400", hoje + "T00:20:00"},
         "Deposito:802 ilegivel - Amount: '1e400'",
         ""},
        // The back-office relay.
        {"PROSEGUR", "texto", {"802", R"("250,75")", hoje + "T00:20:00"}, "", "250.75"},
        {"PROSEGUR",
         "dia",
         {"802", "20", "2026-02-30T00:20:00"},
         "Deposito:802 ilegivel - dec_ts_deposito: '2026-02-30T00:20:00'",
         ""},
        {"PROSEGUR",
         "membro",
         {"802", "20", hoje + "T00:20:00", true},
         "Deposito:802 ilegivel - dec_ds_ref_funcionario: ''",
         ""},
        {"PROSEGUR", "nulo", {"", "", "", false, "null"}, "Deposito:#2 ilegivel - (elemento): 'null'", ""},
        {"PROSEGUR",
         "1e400",
         {"802", "1e400", hoje + "T00:20:00"},
         "Deposito:802 ilegivel - dec_vl_deposito: '1e400'",
         ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.modelo) + " " + c.leitura + " " + c.ruim.valor);
        SemMovimentos();
        Exec("DELETE FROM sangria_caixa WHERE san_ds_numero_documento IN ('801', '802', '803')");
        const bool smart = std::string(c.modelo) == "SMARTSAFE";
        Vendor(c.modelo, {{"801", "10.00", smart ? dia + " 0010" : hoje + "T00:10:00"},
                          c.ruim,
                          {"803", "30.00", smart ? dia + " 0030" : hoje + "T00:30:00"}});
        const std::string linha = std::string("Cofre ") + c.modelo + " " + c.linha;
        const int antes = *c.linha ? Vezes(linha) : 0;
        for (int passo = 0; passo < 2; ++passo) {
            ASSERT_NO_THROW(Passo());
            if (*c.linha) {
                EXPECT_EQ(Vezes(linha), antes + passo + 1);
            }
        }
        for (const std::string& l : Log()) {
            if (*c.linha && l.find(linha) != l.npos) {
                EXPECT_EQ(l.rfind("ERRO->", 0), 0u) << l;
            }
        }
        for (const char* ref : {"801", "803"}) {
            EXPECT_EQ(Contar("deposito_cofre", std::string("dec_ds_ref_deposito = '") + ref + "'"), 1) << ref;
            EXPECT_EQ(Liquidados(ref), 1) << ref;
        }
        if (*c.valor) {
            EXPECT_EQ(Scalar("SELECT dec_vl_deposito FROM deposito_cofre WHERE dec_ds_ref_deposito = '802'"),
                      c.valor);
            EXPECT_EQ(Liquidados("802"), 1);
        } else {
            EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito = '802'"), 0);
        }
        EXPECT_FALSE(Logou("importacao interrompida"));
    }
}

// An amount is the amount it plainly says in reais and cents, or the movement is left out with its line;
// the same texts through a vendor that writes text and one that writes JSON, and JSON numbers rounded at
// the cent, the deposit and its sangria alike. Zero at the cent is stored without a sangria.
TEST_F(LeituraTest, AnAmountIsTheAmountItPlainlySaysOrTheMovementIsLeftOut) {
    testsupport::StationLocale locale;
    testsupport::FusoHorario fuso("America/Sao_Paulo");
    struct Caso {
        std::string modelo;
        std::string valor; // as written in the answer
        const char* lido;  // the amount stored; "" when left out
    };
    const char* const textos[][2] = {
        {"10.005", ""},
        {"10,005", ""},
        {"0,001", ""},
        {"1.250", ""},
        {"1,250", ""},
        {"R$ 1.250", "1250.00"},
        {"R$ 12.500", "12500.00"},
        {"150.5", "150.50"},
        {"150,50", "150.50"},
        {"1.250,75", "1250.75"},
        {"R$ 1.250,75", "1250.75"},
        {"1.250,00", "1250.00"},
        // A point after a leading zero groups no thousands, and past 15 digits in cents a double holds
        // another amount.
        {"R$ 0.250", ""},
        {"R$ 012.500", ""},
        {"1234567890123456,78", ""},
        {"9999999999999,99", "9999999999999.99"},
    };
    std::vector<Caso> casos;
    for (const auto& t : textos) {
        casos.push_back({"SMARTSAFE", t[0], t[1]});
        casos.push_back({"GUNNEBO", std::string("\"") + t[0] + "\"", t[1]});
    }
    for (const auto& n : std::vector<std::pair<const char*, const char*>>{{"150.5", "150.50"},
                                                                          {"10.005", "10.01"},
                                                                          {"2.675", "2.68"},
                                                                          {"1.2345e3", "1234.50"},
                                                                          {"1250", "1250.00"},
                                                                          {"0.004", "0.00"},
                                                                          {"1000000000000000.01", ""},
                                                                          {"9007199254740993", ""}})
        casos.push_back({"GUNNEBO", n.first, n.second});
    const std::string hoje = Hoje("yyyy-mm-dd");
    const std::string dia = FormatDateTime("ddmmyyyy", Date());
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modelo + " " + c.valor);
        SemMovimentos();
        Exec("DELETE FROM sangria_caixa WHERE san_ds_numero_documento IN ('801', '802', '803')");
        const bool smart = c.modelo == "SMARTSAFE";
        auto quando = [&](const char* hora) { return smart ? dia + " " + hora : hoje + "T" + hora + ":00"; };
        Vendor(c.modelo, {{"801", "10.00", quando(smart ? "0010" : "00:10")},
                          {"802", c.valor, quando(smart ? "0020" : "00:20")},
                          {"803", "30.00", quando(smart ? "0030" : "00:30")}});
        const std::string linha = smart ? "Cofre SMARTSAFE Deposito:802 ilegivel - valor_movimento: '"
                                        : "Cofre GUNNEBO Movimento:802 ilegivel - valor: '";
        const int antes = Vezes(linha);
        ASSERT_NO_THROW(Passo());
        for (const char* ref : {"801", "803"})
            EXPECT_EQ(Liquidados(ref), 1) << ref;
        const std::string lido = c.lido;
        if (lido.empty()) {
            EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito = '802'"), 0);
            const auto erros = Log("ERRO->EConvertError: " + linha);
            EXPECT_EQ(static_cast<int>(erros.size()), antes + 1);
            continue;
        }
        EXPECT_EQ(Vezes(linha), antes);
        EXPECT_EQ(Scalar("SELECT dec_vl_deposito FROM deposito_cofre WHERE dec_ds_ref_deposito = '802'"),
                  lido);
        if (lido == "0.00") {
            EXPECT_EQ(Liquidados("802"), 0);
            continue;
        }
        EXPECT_EQ(Scalar("SELECT s.dinheiro FROM deposito_cofre d JOIN sangria_caixa s ON s.controle = "
                         "d.dec_cd_sangria WHERE d.dec_ds_ref_deposito = '802'"),
                  lido);
    }
}

// ---- a vendor's failure ends its own import --------------------------------------------------------------

class CadaFornecedorTest : public FornecedoresTest {
protected:
    void SetUp() override {
        FornecedoresTest::SetUp();
        Cofre({{"COFRE_SANGRIA_AUTOMATICA", "SIM"}});
    }
};

TEST_F(CadaFornecedorTest, AVendorsFailureEndsItsImportAndThePassGoesOnToItsSangrias) {
    testsupport::StationLocale locale;
    testsupport::FusoHorario fuso("America/Sao_Paulo");
    const std::string pagina = "<html><head><title>Erro</title></head><body><h1>Servico indisponivel</h1>"
                               "</body></html>";
    const int status[] = {500, 502, 503};
    int n = 0;
    for (const std::string& modelo : Sondados()) {
        const int codigo = status[n++ % 3];
        SCOPED_TRACE(modelo + " " + IntToStr(codigo));
        SemMovimentos();
        Exec("DELETE FROM sangria_caixa WHERE san_ds_numero_documento = 'PEND'");
        // A deposit stored by an earlier pass, still waiting for its sangria.
        Exec("INSERT INTO deposito_cofre (dec_vl_deposito, dec_ts_deposito, dec_ds_ref_deposito, "
             "dec_ds_ref_funcionario, dec_ds_terminal, dec_ds_tipo) VALUES (40, now() AT TIME ZONE "
             "'America/Sao_Paulo', 'PEND', 'USR07', 'T1', "
             "'C')");
        const TFalha falha = Falhar(modelo, codigo, pagina);
        const std::string linha = "ERRO->Cofre " + modelo + " ";
        const int antes = Vezes(linha);

        ASSERT_NO_THROW(Passo());
        EXPECT_EQ(Contar("deposito_cofre d JOIN sangria_caixa s ON s.controle = d.dec_cd_sangria",
                         "d.dec_ds_ref_deposito = 'PEND'"),
                  1);
        const auto erros = Log(linha);
        ASSERT_EQ(static_cast<int>(erros.size()), antes + falha.linhas);
        const std::string& l = erros.back();
        EXPECT_NE(l.find(": importacao interrompida neste passo - "), l.npos) << l;
        EXPECT_NE(l.find(falha.causa), l.npos) << l;
        if (falha.citaResposta) {
            EXPECT_NE(l.find("StatusCode: " + IntToStr(codigo)), l.npos) << l;
            EXPECT_NE(l.find("Resposta: <html><head><title>Erro"), l.npos) << l;
        }
        // The safe or account it concerns.
        EXPECT_EQ(l.rfind(linha + falha.alvo, 0), 0u) << l;
        pentasis.Falha("");
    }
}

// Each pass says, in one line per request window, what it asked the vendor for: reckoned here from each
// vendor's own rule, with nothing stored (a safe's window then starts at 00:00 of yesterday).
TEST_F(CadaFornecedorTest, EachPassSaysTheWindowItAskedTheVendorFor) {
    testsupport::StationLocale locale;
    testsupport::FusoHorario fuso("America/Sao_Paulo");
    auto dia = [](int n) { return FormatDateTime("yyyy-mm-dd", IncDay(Date(), n)); };
    const std::string ontem = dia(-1), amanha = FormatDateTime("yyyy-mm-dd", IncDay(Now(), 1));
    // "@" stands for two hours from now, to the second.
    const std::map<std::string, std::vector<std::string>> janelas = {
        {"PENTASIS", {"terminal P1: depositos pedidos de " + ontem + " 00:00:00 a @"}},
        {"BRINKS", {"cofre B1: depositos pedidos de " + ontem + " a " + dia(2)}},
        {"GUNNEBO",
         {"cofre T1: depositos e saques pedidos de " + ontem + " 00:00:00 a " + dia(2) + " 00:00:00"}},
        {"SAFEINTEL",
         {"cofre S1: depositos pedidos de " + ontem + " a " + amanha,
          "cofre S1: saques pedidos de " + ontem + " a " + amanha}},
        {"MAXI", {"cofre M1: depositos pedidos de " + ontem + " 00:00:00 a " + dia(2) + " 23:59:59"}},
        {"ADVANCE", {"terminal A1: depositos pedidos de " + ontem + " 00:00:01 a " + amanha + " 23:59:59"}},
        {"PROTEGE",
         {"equipamento EQ1: depositos pedidos de " + dia(-179) + " 00:00:00 a " + dia(1) + " 00:00:00"}},
        {"SMARTSAFE", {"cofre 10: depositos pedidos de " + ontem + " a " + dia(0)}},
        {"PROSEGUR", {"filial 1: depositos pedidos desde " + dia(-179) + " 00:00:00"}},
    };
    for (const std::string& modelo : Sondados()) {
        SCOPED_TRACE(modelo);
        ASSERT_TRUE(janelas.count(modelo)) << "the vendor has no window in this test";
        SemMovimentos();
        Vendor(modelo, {});
        const size_t antes = Log().size();
        const std::string cedo = cofre::DataHoraTexto(IncSecond(Now(), 7200));
        ASSERT_NO_THROW(Passo());
        const std::string tarde = cofre::DataHoraTexto(IncSecond(Now(), 7200));
        const std::vector<std::string> log = Log();
        std::vector<std::string> linhas;
        for (size_t i = antes; i < log.size(); ++i)
            if (log[i].find(" pedidos ") != std::string::npos) linhas.push_back(log[i]);
        const std::vector<std::string>& esperadas = janelas.at(modelo);
        ASSERT_EQ(linhas.size(), esperadas.size()) << testing::PrintToString(linhas);
        for (size_t i = 0; i < linhas.size(); ++i) {
            std::string esperada = "Cofre " + modelo + " " + esperadas[i];
            if (esperada.back() == '@') {
                esperada.pop_back();
                const std::string fim = linhas[i].substr(std::min(esperada.size(), linhas[i].size()));
                EXPECT_TRUE(cedo <= fim && fim <= tarde) << linhas[i];
                linhas[i].resize(esperada.size());
            }
            EXPECT_EQ(linhas[i], esperada);
        }
    }
}

TEST_F(LeituraTest, AnAnswerThatCannotBeReadAsAWholeIsAVendorsFailure) {
    Vendor("GUNNEBO", {});
    gunnebo.Movimentos("T1", R"([{"id":"1",)"); // cut short
    ASSERT_NO_THROW(Passo());
    const auto erros = Log("ERRO->Cofre GUNNEBO cofre T1: importacao interrompida neste passo - ");
    ASSERT_EQ(erros.size(), 1u);
    EXPECT_NE(erros[0].find("resposta ilegivel: EJSONParseException: Invalid JSON"), std::string::npos)
        << erros[0];
    EXPECT_NE(erros[0].find(R"(Resposta: [{"id":"1",)"), std::string::npos) << erros[0];

    // Where nothing answers: one line, naming the request.
    Instalacao("GUNNEBO", UrlSemServidor());
    ASSERT_NO_THROW(Passo());
    const auto falhas = Log("ERRO->Cofre GUNNEBO conta ");
    ASSERT_EQ(falhas.size(), 1u);
    EXPECT_NE(falhas[0].find("Falha TGunneboBusiness.getToken (http://127.0.0.1:"), std::string::npos)
        << falhas[0];
    // An account the terminal's settings leave empty is said as such, not as a blank.
    Cofre({{"COFRE_USUARIO", ""}});
    Exec("UPDATE configpista SET valor_configuracao = '' WHERE chave_configuracao = 'DUCHA_USUARIO'");
    ASSERT_NO_THROW(Passo());
    EXPECT_EQ(Log("ERRO->Cofre GUNNEBO conta (nao configurado): importacao interrompida").size(), 1u);
}

TEST_F(LeituraTest, ATerminalWithoutAVendorSaysSoAtEveryPass) {
    // A value of blanks only (a no-break space typed into the settings) is no vendor either.
    for (const char* modelo : {"", "\xc2\xa0", "maxi", "ADVANCED"}) {
        Cofre({{"COFRE_MODELO", modelo}});
        ASSERT_NO_THROW(Passo());
    }
    EXPECT_EQ(Log("ERRO->Cofre: o terminal 001 nao tem COFRE_MODELO, nenhum deposito importado").size(), 2u);
    EXPECT_EQ(Log("ERRO->Cofre: COFRE_MODELO 'maxi' do terminal 001 nao e atendido por nenhum fornecedor "
                  "(PENTASIS, "
                  "PERTO, BRINKS")
                  .size(),
              1u);
    EXPECT_EQ(Log("ERRO->Cofre: COFRE_MODELO 'ADVANCED' do terminal 001").size(), 1u);
}

// An id that is empty once trimmed names no movement: each is left out under its position, and a second one
// is not taken for a resend of the first. A no-break space or a character of no width shows no more than a
// blank does.
TEST_F(CadaFornecedorTest, AMovementWithABlankIdIsLeftOutUnderItsPosition) {
    testsupport::StationLocale locale;
    testsupport::FusoHorario fuso("America/Sao_Paulo");
    const std::pair<std::string, std::string> brancos[] = {
        {"  ", "   "},
        {"\xc2\xa0", " \xc2\xa0"},                    // no-break spaces
        {"\xe2\x80\x8b", "\xef\xbb\xbf\xe2\x80\x83"}, // no width, an em space
        {"\xc2\x85", " \xe2\x80\xa8"},                // the next line, the line separator
        {"\xe1\x9a\x80", "\xe2\x80\xa9\xe1\xa0\x8e"}, // the ogham space, the paragraph separator
    };
    for (const std::string& modelo : Sondados()) {
        for (const auto& [segundoId, quartoId] : brancos) {
            SCOPED_TRACE(modelo + " '" + segundoId + "'");
            SemMovimentos();
            Exec("DELETE FROM sangria_caixa WHERE san_ds_numero_documento IN ('801', '803')");
            Vendor(modelo, {{"801", "10.00", "00:10:00"},
                            {segundoId, "20.00", "00:20:00"},
                            {"803", "30.00", "00:30:00"},
                            {quartoId, "40.00", "00:40:00"}});
            const std::string segundo = Ilegivel(modelo, 2), quarto = Ilegivel(modelo, 4);
            const int antes = Vezes(segundo) + Vezes(quarto);
            for (int passo = 0; passo < 2; ++passo) {
                ASSERT_NO_THROW(Passo());
                EXPECT_EQ(Vezes(segundo) + Vezes(quarto), antes + 2 * (passo + 1)) << segundo;
            }
            EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito NOT IN ('801', '803')"), 0);
            for (const char* ref : {"801", "803"})
                EXPECT_EQ(Contar("deposito_cofre d JOIN sangria_caixa s ON s.controle = d.dec_cd_sangria",
                                 std::string("d.dec_ds_ref_deposito = '") + ref + "'"),
                          1)
                    << ref;
        }
    }
}

// A date or a time that is not whole names no moment: a year of three digits or none, a date without its
// time, a time without its date. Each vendor's reader of its own layout leaves such a movement out alone with
// its line, and stores and settles the others of the answer.
TEST_F(CadaFornecedorTest, ADateOrTimeThatIsNotWholeLeavesItsMovementOut) {
    testsupport::StationLocale locale;
    testsupport::FusoHorario fuso("America/Sao_Paulo");
    namespace m = cofre::modelo;
    // As each layout writes them: ISO 8601 and "yyyy-mm-ddThh:nn:ss" by position, day first, and the compact
    // "ddmmyyyy hhnn".
    const std::vector<std::string> iso = {
        "202-12-17T10:30:00",  "202 -12-17T10:30:00", "    -12-17T10:30:00", "2026-12-17",
        "2026-12-17T  :  :  ", "08:05:09.000-03:00",  "    -  -  T08:05:09",
    };
    const std::map<std::string, std::vector<std::string>> proprios = {
        {m::kMaxi,
         {"17/12/202 08:05:09", "17/12 08:05:09", "17/12/26 08:05:09", "17/12/2026", "08:05:09",
          "  /  /     08:05:09"}},
        {m::kSmartSafe, {"1712202  0805", "1712     0805", "17122026", "17122026     ", "         0805"}},
    };
    for (const std::string& modelo : Sondados()) {
        SCOPED_TRACE(modelo);
        SemMovimentos();
        Exec("DELETE FROM sangria_caixa WHERE san_ds_numero_documento IN ('801', '803')");
        const auto p = proprios.find(modelo);
        const std::vector<std::string>& datas = p == proprios.end() ? iso : p->second;
        std::vector<TMovimento> ms = {{"801", "10.00", "00:10:00"}};
        for (size_t i = 0; i < datas.size(); ++i)
            ms.push_back({std::to_string(901 + i), "20.00", "", datas[i]});
        ms.push_back({"803", "30.00", "00:30:00"});
        Vendor(modelo, ms);
        ASSERT_NO_THROW(Passo());
        for (size_t i = 0; i < datas.size(); ++i) {
            SCOPED_TRACE(datas[i]);
            const std::string id = std::to_string(901 + i);
            int linhas = 0;
            for (const std::string& l : Log("ERRO->"))
                if (l.find("Cofre " + modelo + " ") != l.npos &&
                    l.find(":" + id + " ilegivel - ") != l.npos && l.find(": '" + datas[i] + "'") != l.npos)
                    ++linhas;
            EXPECT_EQ(linhas, 1);
        }
        EXPECT_EQ(Contar("deposito_cofre", "dec_ds_ref_deposito NOT IN ('801', '803')"), 0);
        for (const char* ref : {"801", "803"})
            EXPECT_EQ(Contar("deposito_cofre d JOIN sangria_caixa s ON s.controle = d.dec_cd_sangria",
                             std::string("d.dec_ds_ref_deposito = '") + ref + "'"),
                      1)
                << ref;
    }
}
