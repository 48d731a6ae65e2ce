/*
 * Imports a safe's deposits and collections with one POST for each kind. The constructor prepares
 * the two addresses, the access key and the safe's id, which Dados combines with a date window
 * into a request. IncluirDepositos runs two steps of the same shape: Janela gives the window,
 * Dados fetches the answer, and ImportarMovimentosJson gets a function that maps an element to a
 * record and returns its deferred write. The steps share only the connection and the settings made
 * at construction.
 */
#include "service/vendors/ucSafeIntelBusiness.h"

#include "foundation/ucGlobal.h"
#include "platform/http.h"
#include "platform/json.h"
#include "records/ucConfigPistaCofre.h"
#include "records/ucDepositoCofreDao.h"
#include "records/ucSaqueCofreDao.h"

namespace {

// Each request asks for whole days, from the newest row of its whole table to this time tomorrow.
cofre::TRegraJanela Regra(bool pbSaques) {
    // Both steps dereference janela.fim without a check, so this rule has to keep naming an end.
    return {.movimentos = pbSaques ? "saques" : "depositos",
            .inicio = cofre::TRegraJanela::Inicio::Tabela,
            .saques = pbSaques,
            .fim = cofre::TRegraJanela::Fim::UmDia,
            .soDatas = true};
}

} // namespace

TSafeIntelBusiness::TSafeIntelBusiness(db::Connection& pConexao, int32_t vPdvCdPdv)
    : TCofreAdapter(pConexao, vPdvCdPdv, kModelo) {
    const std::string base = UrlBase();
    HOST_DEPOSITO = base + "/API/ObterDepositos";
    HOST_COLETA = base + "/API/ObterColetas";
    CHAVE_TOKEN = vConfig->COFRE_CHAVE_ACESSO;
    COFRE_TERMINAL = vConfig->COFRE_TERMINAL;
    // Comes after the configured key is read, or that key would overwrite the test one; the
    // address and the safe's id stay as configured even in debug mode.
    if (ModoDebug(false)) CHAVE_TOKEN = Instalacao("CHAVE_TESTE");
}

cofre::TRespostaCofre TSafeIntelBusiness::Dados(const std::string& psUrl, TDateTime pdtInicio,
                                                TDateTime pdtFim) {
    json::Value corpo = json::Value::Object();
    // The time of day is dropped: a start of 3 May 2024 14:20 goes out as 2024-05-03.
    corpo.Add("dataInicial", json::Value::String(FormatDateTime("yyyy-mm-dd", pdtInicio)));
    corpo.Add("dataFinal", json::Value::String(FormatDateTime("yyyy-mm-dd", pdtFim)));
    // The safe's id travels in the path, encoded so that its characters cannot change the address,
    // while the body holds just the two dates.
    http::Request r =
        cofre::Pedido(true, psUrl + "/" + http::UrlEncode(COFRE_TERMINAL), true, corpo.ToJson());
    r.headers.push_back({"Token", CHAVE_TOKEN});
    return cofre::Requisitar("SafeIntelBusiness", "getDados", r);
}

std::string TSafeIntelBusiness::getDados(const std::string& psUrl, TDateTime pdtInicio, TDateTime pdtFim) {
    // The status is lost here, so the import steps call Dados and pass on the whole answer.
    return Dados(psUrl, pdtInicio, pdtFim).texto;
}

std::string TSafeIntelBusiness::IncluirDepositos() {
    // The deposits and the collections are two import steps: one that fails leaves the other asked.
    const std::string alvo = cofre::TAlvoCofre::Nome("cofre", COFRE_TERMINAL);
    ImportarCofre(alvo, [&] { IncluirDepositosDoCofre(); });
    ImportarCofre(alvo, [&] { IncluirColetas(); });
    return "";
}

void TSafeIntelBusiness::IncluirDepositosDoCofre() {
    // The deferred writes refer to this object, so it must outlive the import call below.
    TDepositoCofreDao depositos(vConexao, false);
    // An empty answer or an empty list is no movement; any other answer that is not the movements (an error
    // text with a success status) is the vendor's failure.
    const cofre::TJanela janela = Janela(Regra(false));
    const cofre::TRespostaCofre resposta = Dados(HOST_DEPOSITO, janela.inicio, *janela.fim);
    ImportarMovimentosJson("Deposito", resposta, "ID", [&](const json::Value& e) -> cofre::TGravacao {
        auto d = std::make_shared<TDepositoCofre>();
        const std::string data = cofre::MembroTexto(e, "DepositDate");
        d->dec_ts_deposito = cofre::LerCampo("DepositDate", data, cofre::DataHoraPorPosicao);
        d->dec_ds_ref_deposito = cofre::MembroTexto(e, "ID");
        d->dec_ds_ref_funcionario = cofre::MembroTexto(e, "UserReg");
        d->dec_ds_terminal = cofre::MembroTexto(e, "TerminalNumber");
        // Two ids arrive: ID becomes the deposit's reference, and DepositoID goes to the envelope
        // number.
        d->dec_ds_num_envelope = cofre::MembroTexto(e, "DepositoID");
        d->dec_vl_deposito = cofre::MembroValor(e, "Amount");
        d->dec_ds_tipo = cofre::MembroTexto(e, "TipoDeposito");
        return [this, d, &depositos] { IncluirDeposito(depositos, *d); };
    });
}

void TSafeIntelBusiness::IncluirColetas() {
    TsaqueCofreDao saques(vConexao, false);
    // The rule for withdrawals gives this step a window of its own, not the one used for the
    // deposits.
    const cofre::TJanela janela = Janela(Regra(true));
    const cofre::TRespostaCofre resposta = Dados(HOST_COLETA, janela.inicio, *janela.fim);
    ImportarMovimentosJson("Saque", resposta, "ID", [&](const json::Value& e) -> cofre::TGravacao {
        auto s = std::make_shared<TsaqueCofre>();
        const std::string data = cofre::MembroTexto(e, "CollectDate");
        s->saq_ts_saque = cofre::LerCampo("CollectDate", data, cofre::DataHoraPorPosicao);
        s->saq_ds_ref_saque = cofre::MembroTexto(e, "ID");
        s->saq_ds_terminal = cofre::MembroTexto(e, "TerminalNumber");
        s->saq_ds_num_envelope = cofre::MembroTexto(e, "CollectID");
        s->saq_vl_saque = cofre::MembroValor(e, "AmountCollected");
        s->saq_ds_tipo = cofre::MembroTexto(e, "TipoColeta");
        // a collection carries no user
        return [this, s, &saques] { IncluirSaque(saques, *s); };
    });
}
