/*
 * Imports the movements of an account's safes over HTTP and JSON. IncluirDepositos asks for the
 * list of safes, IncluirCofre works out the time window of one safe and asks for its movements,
 * and LerMovimento turns a movement into a deposit or withdrawal record and hands back its write.
 * Data requests pass through Dados, which logs in first, so no token is kept between them. The
 * static car-wash calls build an object of their own for the login and turn exceptions into a log
 * line.
 */
#include "service/vendors/ucGunneboBusiness.h"

#include "foundation/ucGlobal.h"
#include "foundation/ucUtilsXE.h"
#include "platform/dataset.h"
#include "platform/format.h"
#include "platform/http.h"
#include "platform/json.h"
#include "platform/sigilo.h"
#include "platform/text.h"
#include "records/ucConfigPistaCofre.h"
#include "records/ucConfigPistaPDVDao.h"
#include "records/ucDepositoCofreDao.h"
#include "records/ucPdv.h"
#include "records/ucSaqueCofreDao.h"

#include <cmath>

TGunneboBusiness::TGunneboBusiness(db::Connection& pConexao, int32_t vPdvCdPdv)
    : TCofreAdapter(pConexao, vPdvCdPdv, kModelo) {
    HOST_BASE = UrlBase();
    HOST_COFRE = HOST_BASE + "/api/cofre/listar/";
    HOST_TOKEN = HOST_BASE + "/api/login";
    // The car-wash login at the same vendor comes first.
    auto configPdv = TConfigPistaPDVDao(vConexao, false).Read(vPdv->pdv_cd_pdv);
    Usuario = configPdv->DUCHA_USUARIO;
    Senha = configPdv->DUCHA_CHAVE_ACESSO;
    // User and key fall back separately: a blank one is taken from the safe's settings while a
    // filled one stays.
    if (Usuario.empty()) Usuario = vConfig->COFRE_USUARIO;
    if (Senha.empty()) Senha = vConfig->COFRE_CHAVE_ACESSO;
    // Comes last so that in debug mode the test login replaces whatever the settings gave.
    if (ModoDebug(false)) {
        Usuario = Instalacao("USUARIO_TESTE");
        Senha = Instalacao("SENHA_TESTE");
    }
}

// A status other than 200 and an answer without a readable token both give "". The request itself
// stands outside the try, so a failure raised by it goes on to the caller.
std::string TGunneboBusiness::getToken() {
    json::Value corpo = json::Value::Object();
    corpo.Add("email", json::Value::String(Usuario));
    corpo.Add("password", json::Value::String(Senha));
    const std::string envio = corpo.ToJson();
    // The password is masked in the logged copy; envio itself is sent with it.
    EscreverLog("GunneboBusiness.getToken - Envio: " + sigilo::OcultarMembro(envio, "password"));

    const http::Request r = cofre::Pedido(true, HOST_TOKEN, true, envio);
    cofre::TRespostaCofre resposta =
        cofre::Requisitar("GunneboBusiness", "getToken", r, sigilo::TRegra{{"token"}, false});
    if (resposta.status != 200) return "";
    try {
        // The token is nested, so it is read in two steps: {"usuario":{"token":"abc"}} gives first
        // the "usuario" part and then abc.
        return UtilsXE::getStringJson(UtilsXE::getStringJson(resposta.texto, "usuario"), "token", false, true,
                                      false, true);
    } catch (const std::exception& e) {
        EscreverLogErro("Falha TGunneboBusiness.getToken (conta " + text::TrechoLog(Usuario) + ") \r" +
                        text::TrechoLog(e.what()));
        return "";
    }
}

// One call makes two requests, the login and then the one asked for. Callers that need the status
// use this method; getDados passes on the text alone.
cofre::TRespostaCofre TGunneboBusiness::Dados(const std::string& psUrl, bool pbPost) {
    http::Request r = cofre::Pedido(pbPost, psUrl, true);
    // Sent also when the login was refused ("Bearer " alone): the vendor's refusal is then the answer.
    r.bearerToken = getToken();
    return cofre::Requisitar("GunneboBusiness", "Cofre_Listar", r);
}

std::string TGunneboBusiness::getDados(const std::string& psUrl, bool pbPost) {
    return Dados(psUrl, pbPost).texto;
}

std::string TGunneboBusiness::IncluirDepositos() {
    const cofre::TAlvoCofre conta("conta", Usuario);
    const cofre::TRespostaCofre cofres = Dados(HOST_COFRE, false);
    // The callbacks below hold this list by reference, so it has to live until ImportarCadaCofre
    // returns.
    const std::vector<json::Value> lista = cofre::ArrayJson(cofres);
    // Each safe is an import step of its own: one whose answer fails leaves the next one asked.
    ImportarCadaCofre(
        "cofre", "id", lista.size(), [&](size_t i) { return cofre::MembroTexto(lista[i], "id"); },
        [&](const std::string& idCofre) { IncluirCofre(idCofre); });
    return "";
}

void TGunneboBusiness::IncluirCofre(const std::string& idCofre) {
    // Both DAOs are lent by reference to the writes that LerMovimento returns, so they must
    // outlive the import call at the end of this method.
    TDepositoCofreDao depositos(vConexao, false);
    TsaqueCofreDao saques(vConexao, false);
    // The later of the safe's last deposit and withdrawal; a safe whose movements are stored under the ids
    // of its cash boxes has none of its own and is asked from yesterday.
    const cofre::TJanela janela =
        Janela({.movimentos = "depositos e saques", .terminal = idCofre, .saques = true});
    const std::string sInicio = cofre::DataHoraTexto(janela.inicio);
    // The end is dereferenced without a test: the window rule used above has to give one.
    const std::string sFim = cofre::DataHoraTexto(*janela.fim);
    EscreverLog("idcofre: " + text::TrechoLog(idCofre) + " - Data Inicial:" + sInicio +
                " - Data Final:" + sFim);

    // The times go into the path with just their spaces escaped, so " 10:00:00" becomes
    // "%2010:00:00" and the colons stay. The safe's id gets the full encoding instead.
    auto caminho = [](const std::string& s) { return text::ReplaceAll(s, " ", "%20"); };
    const cofre::TRespostaCofre movimentos =
        Dados(HOST_BASE + "/api/cofre/depositos/" + http::UrlEncode(idCofre) + "/" + caminho(sInicio) + "/" +
                  caminho(sFim),
              false);
    ImportarMovimentosJson("Movimento", movimentos, "id",
                           [&](const json::Value& e) { return LerMovimento(e, depositos, saques); });
}

// Reads all fields before it builds a record, and stores nothing itself: a field that raises
// leaves no half-written movement. The returned write owns its record through the shared pointer,
// because it runs after this method has returned.
cofre::TGravacao TGunneboBusiness::LerMovimento(const json::Value& pMovimento, TDepositoCofreDao& pDepositos,
                                                TsaqueCofreDao& pSaques) {
    const std::string sData = cofre::MembroTexto(pMovimento, "data");
    const TDateTime data = cofre::LerCampo("data", sData, cofre::DataHoraPorPosicao);
    const std::string tipo = cofre::MembroTexto(pMovimento, "tipo");
    const std::string id = cofre::MembroTexto(pMovimento, "id");
    const std::string operador = cofre::MembroTexto(pMovimento, "operador");
    const std::string caixa = cofre::MembroTexto(pMovimento, "caixas_id");
    const std::string envelope = cofre::MembroTexto(pMovimento, "depositos_id");
    const double valor = cofre::MembroValor(pMovimento, "valor");
    // Exactly "S" is a withdrawal. Any other kind, an empty one included, becomes a deposit and
    // keeps its text in dec_ds_tipo.
    if (tipo != "S") {
        auto d = std::make_shared<TDepositoCofre>();
        d->dec_ds_ref_deposito = id;
        d->dec_ds_ref_funcionario = operador;
        // The cash box's id is stored here, not the id of the safe that was asked. Changing it
        // also changes under which terminal later windows find the stored movements.
        d->dec_ds_terminal = caixa;
        d->dec_ds_num_envelope = envelope;
        d->dec_vl_deposito = valor;
        d->dec_ts_deposito = data;
        d->dec_ds_tipo = tipo;
        return [this, d, &pDepositos] { IncluirDeposito(pDepositos, *d); };
    }
    auto s = std::make_shared<TsaqueCofre>();
    s->saq_ds_ref_saque = id;
    s->saq_ds_ref_funcionario = operador;
    s->saq_ds_terminal = caixa;
    s->saq_ds_num_envelope = envelope;
    // Withdrawals are stored without a sign: -150.00 and 150.00 both give 150.00. Deposits keep
    // the sign of the answer.
    s->saq_vl_saque = std::fabs(valor);
    s->saq_ts_saque = data;
    s->saq_ds_tipo = "S";
    return [this, s, &pSaques] { IncluirSaque(pSaques, *s); };
}

// Returns the answer as received. If reading it into the dataset fails, the error is logged, the
// rows already posted stay and the answer is still returned; if the request raises, the result is
// "".
std::string TGunneboBusiness::ListaAutomacao(TClientDataSet* pCds, db::Connection& pConexao,
                                             int32_t vPdvCdPdv) {
    std::string resultado;
    try {
        TGunneboBusiness g(pConexao, vPdvCdPdv);
        resultado = g.getDados(g.HOST_BASE + "/api/automacao/listar/", false);
        // Without a dataset the answer is not parsed, so unreadable JSON goes back to the caller
        // unnoticed here.
        if (pCds) {
            for (const json::Value& e : cofre::ArrayJson(resultado)) {
                pCds->Append();
                pCds->FieldByName("id").SetAsString(cofre::MembroTexto(e, "id"));
                pCds->FieldByName("nome").SetAsString(cofre::MembroTexto(e, "nome"));
                const json::Value* ducha = e.Get("ducha");
                if (!ducha) throw EJSONException("Value 'ducha' not found");
                // Stores the member's JSON form, whatever its kind: true becomes the text true,
                // and a string keeps its quotes.
                pCds->FieldByName("ducha").SetAsString(ducha->ToJson());
                pCds->Post();
            }
        }
    } catch (const std::exception& e) {
        EscreverLogErro(std::string("Erro TGunneboBusiness-ListaAutomacao: ") + text::TrechoLog(e.what()));
    }
    return resultado;
}

std::string TGunneboBusiness::IncluirDucha(db::Connection& pConexao, int32_t vPdvCdPdv, int32_t piAutomacao,
                                           int32_t piMinutos) {
    std::string resultado;
    try {
        TGunneboBusiness g(pConexao, vPdvCdPdv);
        // Both numbers travel in the path of a GET: device 7 for 10 minutes ends the address in
        // "gerar/7/10". Calling this has an effect on the device, so it is not a mere query
        // despite the GET.
        const std::string envio = IntToStr(piAutomacao) + "/" + IntToStr(piMinutos);
        EscreverLog("GunneboBusiness.IncluirDucha - Envio: " + envio);
        resultado = g.getDados(g.HOST_BASE + "/api/automacao/gerar/" + envio, false);
        // The excerpt is for the log; the caller gets the whole answer, or "" when the request
        // raised.
        EscreverLog("GunneboBusiness.IncluirDucha - Retorno: " + text::TrechoLog(resultado));
    } catch (const std::exception& e) {
        EscreverLogErro(std::string("Erro TGunneboBusiness-IncluirDucha: ") + text::TrechoLog(e.what()));
    }
    return resultado;
}
