#pragma once
// Every polled vendor of the service's table answering movements from its loopback fake, for the tests that
// hold a rule for every vendor: they take their vendors from the table (Sondados), and each vendor its answer
// from here. A vendor added to the table without its answer here fails each of those tests, saying so.
#include "backoffice/dmCofre.h"
#include "platform/format.h"
#include "records/ucConfigPistaCofre.h"
#include "service/ucCofreBusiness.h"
#include "tests/fakes/GunneboFake.h"
#include "tests/fakes/PentasisFake.h"
#include "tests/service/vendors_fixture.h"

#include <map>
#include <string>
#include <vector>

// One movement of today: its id, its amount with a decimal point (each vendor writes it its own way) and its
// time "hh:nn:ss"; or, when data is given, its date and time as the vendor writes them.
struct TMovimento {
    std::string id, valor, hora;
    std::string data;
};

class FornecedoresTest : public VendorTest {
protected:
    void SetUp() override {
        VendorTest::SetUp();
        // An earlier test of this program may have left a stand-in in the dispatcher's table.
        TCofreBusiness::RestaurarImportacoes();
    }
    void TearDown() override {
        udmCofre.reset();
        VendorTest::TearDown();
    }

    // The polled vendors of the service's table, in its order. The Perto link's safes send their records
    // themselves (vendors_perto_test).
    static std::vector<std::string> Sondados() {
        std::vector<std::string> r;
        for (const std::string& m : TCofreBusiness::Modelos()) {
            if (m == cofre::modelo::kPerto) continue;
            if (!Respostas().count(m)) {
                ADD_FAILURE()
                    << "the vendor " << m
                    << " of the service's table has no fake answer in tests/service/vendors_fakes.h";
                continue;
            }
            r.push_back(m);
        }
        return r;
    }

    // Terminal 001 set for the vendor, whose fake answers these movements at every request.
    void Vendor(const std::string& modelo, const std::vector<TMovimento>& ms) {
        Cofre({{"COFRE_MODELO", modelo}});
        const auto resposta = Respostas().find(modelo);
        ASSERT_NE(resposta, Respostas().end()) << modelo << " has no fake answer";
        (this->*resposta->second.responder)(ms);
    }
    // Whether the vendor's ids are numbers (a text id is no movement of its answer).
    static bool IdsNumericos(const std::string& modelo) { return Respostas().at(modelo).idsNumericos; }
    // How the lines about a movement of the vendor's answer name one that cannot be read by its position:
    // "Cofre <vendor> <kind>:#<n> ilegivel - <its id's member>: '".
    static std::string Ilegivel(const std::string& modelo, int n) {
        const TResposta& r = Respostas().at(modelo);
        return "Cofre " + modelo + " " + r.tipo + ":#" + std::to_string(n) + " ilegivel - " + r.membroId +
               ": '";
    }

    // How the vendor's failure line names it: "ERRO->Cofre <vendor> <alvo>...: importacao interrompida neste
    // passo - ...<causa>...", once per request that failed; with the status and the page when the answer is
    // quoted.
    struct TFalha {
        std::string alvo, causa;
        int linhas = 1;
        bool citaResposta = true;
    };
    // Terminal 001 set for the vendor, whose fake answers every request but its login with that status and
    // page.
    TFalha Falhar(const std::string& modelo, int status, const std::string& pagina) {
        Vendor(modelo, {});
        const fakes::Reply erro = Resposta(status, pagina, "text/html");
        const std::string local = "http://127.0.0.1:";
        namespace m = cofre::modelo;
        if (modelo == m::kGunnebo) {
            gunnebo.Server().SetHandler([erro](const fakes::RecordedRequest& r) {
                return r.path == "/api/login" ? fakes::GunneboFake::Json(200, R"({"usuario":{"token":"t"}})")
                                              : erro;
            });
            return {"conta ", "GunneboBusiness.Cofre_Listar " + local};
        }
        if (modelo == m::kPentasis) {
            pentasis.Falha("Servico indisponivel");
            return {"terminal ", "ERemotableException", 1, false};
        }
        http.SetHandler([erro](const fakes::RecordedRequest&) { return erro; });
        if (modelo == m::kMaxi) return {"cofre M1", "MaxiCofreBusiness.Cofre_Listar " + local};
        // Yesterday's request and today's.
        if (modelo == m::kSmartSafe) return {"cofre 10", "SmartSafeBusiness.getDados " + local, 2};
        if (modelo == m::kProsegur)
            return {"filial 1", "ProsegurCofreBusiness.Cofre_Listar PROSEGUR/1/DEPOSITOS"};
        // The deposits' request and the collections'.
        if (modelo == m::kSafeIntel) return {"cofre S1", "SafeIntelBusiness.getDados " + local, 2};
        if (modelo == m::kAdvance) return {"terminal A1", "AdvancedBusiness.Cofre_Listar " + local};
        if (modelo == m::kProtege) return {"equipamento EQ1", "ProtegeCofreBusiness.Cofre_Listar " + local};
        if (modelo == m::kBrinks) return {"cofre B1", "EHttpError: WSDL " + local, 1, false};
        ADD_FAILURE() << modelo << " has no fake failure in tests/service/vendors_fakes.h";
        return {};
    }

    // The vendor (set by Vendor) sending psSegredo as its key: the terminal's COFRE_CHAVE_ACESSO (and the
    // car-wash key, which the Gunnebo login takes first); through the back office's relay, its access token.
    void Segredo(const std::string& modelo, const std::string& psSegredo) {
        if (modelo == cofre::modelo::kProsegur) {
            TAccessToken& token = udmCofre->JsonConnection1.Token->access_token;
            token.FAccessToken = psSegredo;
            token.FValidoAte = IncDay(Now(), 1);
            return;
        }
        Cofre({{"COFRE_CHAVE_ACESSO", psSegredo}});
        Exec("UPDATE configpista SET valor_configuracao = '" + psSegredo +
             "' WHERE chave_configuracao = 'DUCHA_CHAVE_ACESSO'");
    }
    // The loopback server of the vendor's fake.
    fakes::FakeHttpServer& Servidor(const std::string& modelo) {
        if (modelo == cofre::modelo::kGunnebo) return gunnebo.Server();
        if (modelo == cofre::modelo::kPentasis) return pentasis.Server();
        return http;
    }
    // The vendor's fake (set by Vendor) answering each request that carries the terminal's credentials with
    // pResposta; a SOAP service's WSDL, which carries none, is still answered.
    void ResponderAoQueLevaCredenciais(const std::string& modelo, const fakes::Reply& pResposta) {
        std::string wsdl;
        if (modelo == cofre::modelo::kPentasis) wsdl = pentasis.Wsdl();
        if (modelo == cofre::modelo::kBrinks) wsdl = WsdlBrinks(http.Url());
        Servidor(modelo).SetHandler([wsdl, pResposta](const fakes::RecordedRequest& r) {
            return r.method == "GET" && !wsdl.empty() ? Resposta(200, wsdl, "text/xml") : pResposta;
        });
    }

    fakes::GunneboFake gunnebo;
    fakes::PentasisFake pentasis;
    fakes::FakeHttpServer http;

private:
    static std::string WsdlBrinks(const std::string& url) {
        return "<wsdl:definitions xmlns:wsdl=\"http://schemas.xmlsoap.org/wsdl/\" "
               "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\"><wsdl:service "
               "name=\"Service\"><wsdl:port "
               "name=\"ServiceSoap\"><soap:address location=\"" +
               url + "/wsCompusafeReceive/service.asmx\"/></wsdl:port></wsdl:service></wsdl:definitions>";
    }

    struct TResposta {
        void (FornecedoresTest::*responder)(const std::vector<TMovimento>&);
        const char* membroId; // the member (or element) of a movement's id
        const char* tipo = "Deposito";
        bool idsNumericos = false;
    };
    static const std::map<std::string, TResposta>& Respostas() {
        namespace m = cofre::modelo;
        using F = FornecedoresTest;
        static const std::map<std::string, TResposta> respostas = {
            {m::kPentasis, {&F::Pentasis, "DepositId", "Deposito", true}},
            {m::kBrinks, {&F::Brinks, "id"}},
            {m::kGunnebo, {&F::Gunnebo, "id", "Movimento"}},
            {m::kSafeIntel, {&F::SafeIntel, "ID"}},
            {m::kMaxi, {&F::Maxi, "id"}},
            {m::kAdvance, {&F::Advance, "DepositId"}},
            {m::kProtege, {&F::Protege, "numeroTransacao"}},
            {m::kSmartSafe, {&F::SmartSafe, "id"}},
            {m::kProsegur, {&F::Prosegur, "dec_ds_ref_deposito"}},
        };
        return respostas;
    }

    static std::string Dia(const std::string& formato) { return FormatDateTime(formato, Date()); }
    static std::string Iso(const TMovimento& m) {
        return m.data.empty() ? Dia("yyyy-mm-dd") + "T" + m.hora : m.data;
    }
    // A JSON array of one object per movement.
    template <class F> static std::string Json(const std::vector<TMovimento>& ms, F objeto) {
        std::string j = "[";
        for (const TMovimento& m : ms)
            j += std::string(j.size() > 1 ? "," : "") + objeto(m);
        return j + "]";
    }
    void Todos(const std::string& corpo, const std::string& tipo = "application/json") {
        http.SetHandler([corpo, tipo](const fakes::RecordedRequest&) { return Resposta(200, corpo, tipo); });
    }

    void Gunnebo(const std::vector<TMovimento>& ms) {
        Instalacao(cofre::modelo::kGunnebo, gunnebo.Url());
        gunnebo.Cofres(R"([{"id":"T1"}])");
        gunnebo.Movimentos(
            "T1", Json(ms, [](const TMovimento& m) {
                return R"({"id":")" + m.id +
                       R"(","operador":"USR07","caixas_id":"T1","depositos_id":"900","valor":)" + m.valor +
                       R"(,"data":")" + Iso(m) + R"(","tipo":"D"})";
            }));
    }
    void Maxi(const std::vector<TMovimento>& ms) {
        Cofre({{"COFRE_TERMINAL", "M1"}});
        Instalacao(cofre::modelo::kMaxi, http.Url());
        std::string x = "<?xml version=\"1.0\"?>\n<depositos>";
        for (const TMovimento& m : ms)
            x += "<deposito><id>" + m.id +
                 "</id><nome_usuario>USR07</nome_usuario><cofre>M1</cofre><codigodebarras>BC</codigodebarras>"
                 "<valor_deposito>" +
                 m.valor + "</valor_deposito><data_hora>" +
                 (m.data.empty() ? Dia("dd/mm/yyyy") + " " + m.hora : m.data) +
                 "</data_hora><tipodeposito>Coleta</tipodeposito></deposito>";
        Todos(x + "</depositos>", "text/xml");
    }
    void Pentasis(const std::vector<TMovimento>& ms) {
        Instalacao(cofre::modelo::kPentasis, pentasis.Url());
        pentasis.Terminais("<a:Terminal><a:TerminalNumber>P1</a:TerminalNumber></a:Terminal>");
        std::string x;
        for (const TMovimento& m : ms)
            x += "<a:Deposito><a:Amount>" + m.valor + "</a:Amount><a:DepositDate>" + Iso(m) +
                 "</a:DepositDate><a:DepositId>" + m.id +
                 "</a:DepositId><a:EnvelopNumber>E</a:EnvelopNumber><a:TerminalNumber>P1</a:TerminalNumber>"
                 "<a:Type>C</a:Type><a:UserReg>USR07</a:UserReg></a:Deposito>";
        pentasis.Depositos("P1", x);
    }
    void SmartSafe(const std::vector<TMovimento>& ms) {
        Cofre({{"COFRE_TERMINAL", "10"}, {"COFRE_CHAVE_ACESSO", "Bearer a"}});
        Instalacao(cofre::modelo::kSmartSafe, http.Url());
        std::string x;
        for (const TMovimento& m : ms)
            x += "<movimento><tipo_movimento>DEPOSITO</tipo_movimento><id>" + m.id +
                 "</id><id_usuario>USR07</id_usuario><cofre>10</cofre><valor_movimento>" + m.valor +
                 "</valor_movimento><data_hora>" +
                 (m.data.empty() ? Dia("ddmmyyyy") + " " + m.hora.substr(0, 2) + m.hora.substr(3, 2)
                                 : m.data) +
                 "</data_hora></movimento>\n";
        // Each day of the window is asked: the movements are today's.
        const std::string hoje = "/smartsafe/api/movimento/10/" + Dia("yyyymmdd");
        http.SetHandler([hoje, x](const fakes::RecordedRequest& r) {
            return Resposta(200, r.path == hoje ? x : "", "text/xml");
        });
    }
    void SafeIntel(const std::vector<TMovimento>& ms) {
        Cofre({{"COFRE_TERMINAL", "S1"}});
        Instalacao(cofre::modelo::kSafeIntel, http.Url());
        const std::string depositos = Json(ms, [](const TMovimento& m) {
            return R"({"ID":")" + m.id +
                   R"(","UserReg":"USR07","TerminalNumber":"S1","DepositoID":"1","Amount":)" + m.valor +
                   R"(,"DepositDate":")" + Iso(m) + R"(","TipoDeposito":"C"})";
        });
        http.SetHandler([depositos](const fakes::RecordedRequest& r) {
            return Resposta(200, r.path == "/API/ObterDepositos/S1" ? depositos : "[]");
        });
    }
    void Advance(const std::vector<TMovimento>& ms) {
        Cofre({{"COFRE_TERMINAL", "A1"}});
        Instalacao(cofre::modelo::kAdvance, http.Url());
        Todos(Json(ms, [](const TMovimento& m) {
            return R"({"DepositId":")" + m.id + R"(","TerminalNumber":"A1","Amount":)" + m.valor +
                   R"(,"UserReg":"USR07","DepositDate":")" + Iso(m) + R"("})";
        }));
    }
    void Protege(const std::vector<TMovimento>& ms) {
        Cofre({{"COFRE_TERMINAL", "EQ1"}});
        Instalacao(cofre::modelo::kProtege, http.Url());
        Todos(Json(ms, [](const TMovimento& m) {
            return R"({"idEquipamento":"EQ1","numeroTransacao":")" + m.id +
                   R"(","idUsuario":"USR07","descricaoEvento":"C","totalDepositoAutomatico":)" + m.valor +
                   R"(,"data":")" + Iso(m) + R"("})";
        }));
    }
    void Prosegur(const std::vector<TMovimento>& ms) {
        // Through the back office's relay.
        Instalacao(cofre::modelo::kProsegur, "");
        IpIni("[SERVIDOR]\nEXECUTAR=DEBUG\nURL_RETARGUARDA=" + http.Url() + "\n");
        udmCofre = std::make_unique<TudmCofre>();
        Todos(Json(ms, [](const TMovimento& m) {
            return R"({"dec_ds_ref_deposito":")" + m.id +
                   R"(","dec_ds_num_envelope":"9","dec_ds_ref_funcionario":"USR07","dec_ds_terminal":"PX",)"
                   R"("dec_vl_deposito":)" +
                   m.valor + R"(,"dec_ts_deposito":")" + Iso(m) + R"("})";
        }));
    }
    void Brinks(const std::vector<TMovimento>& ms) {
        Cofre({{"COFRE_TERMINAL", "B1"}});
        Instalacao(cofre::modelo::kBrinks, http.Url());
        std::string linhas = "<NewDataSet xmlns=\"\">";
        for (const TMovimento& m : ms)
            linhas += "<Table><ID_DEPOSITO_LEITORA>" + m.id + "</ID_DEPOSITO_LEITORA><NUM_RECIBO>" + m.id +
                      "</NUM_RECIBO><NOME_FUNC>USR07</NOME_FUNC><NUMEROSERIAL>B1</NUMEROSERIAL>"
                      "<ID_DEPOSITO_ENVELOPE>E</ID_DEPOSITO_ENVELOPE><VALOR>" +
                      m.valor + "</VALOR><DATAHORA_DEPOSITO>" + Iso(m) +
                      "</DATAHORA_DEPOSITO><VIA_LEITORA_DE_NOTAS>S</VIA_LEITORA_DE_NOTAS></Table>";
        linhas += "</NewDataSet>";
        const std::string url = http.Url();
        http.SetHandler([linhas, url](const fakes::RecordedRequest& r) {
            if (r.method == "GET") return Resposta(200, WsdlBrinks(url), "text/xml");
            const std::string operacao =
                r.Header("SOAPAction").find("getDadosCofre_Cliente") != std::string::npos
                    ? "getDadosCofre_Cliente"
                    : "listarDepositosCofre";
            const std::string resultado = operacao == "listarDepositosCofre" ? linhas : "";
            return Resposta(
                200,
                "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><" +
                    operacao + "Response xmlns=\"http://127.0.0.1/cwc\"><" + operacao + "Result>" +
                    resultado + "</" + operacao + "Result></" + operacao +
                    "Response></soap:Body></soap:Envelope>",
                "text/xml");
        });
    }
};
