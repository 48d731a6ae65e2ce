/*
 * Imports a safe's deposits with one POST per pass. IncluirDepositos derives the window from what
 * is already stored, Dados writes its dates, the key and the terminal into the JSON body, and each
 * element of the answer becomes a record that is stored unless it already exists.
 */
#include "service/vendors/ucAdvancedBusiness.h"

#include "foundation/ucGlobal.h"
#include "platform/http.h"
#include "platform/json.h"
#include "records/ucConfigPistaCofre.h"
#include "records/ucDepositoCofreDao.h"

TAdvancedBusiness::TAdvancedBusiness(db::Connection& pConexao, int32_t vPdvCdPdv)
    : TCofreAdapter(pConexao, vPdvCdPdv, kModelo) {
    HOST_COFRE = UrlBase();
    ChaveAcesso = vConfig->COFRE_CHAVE_ACESSO;
    IDCofre = vConfig->COFRE_TERMINAL;
    if (ModoDebug(false)) {
        ChaveAcesso = Instalacao("CHAVE_TESTE");
        IDCofre = Instalacao("TERMINAL_TESTE");
    }
}

// The time of day of both arguments is dropped: a start at 14:30 is sent as "T00:00:01" of that
// day.
cofre::TRespostaCofre TAdvancedBusiness::Dados(const std::string& psUrl, TDateTime pdtInicio,
                                               TDateTime pdtFim) {
    json::Value corpo = json::Value::Object();
    corpo.Add("dataini", json::Value::String(FormatDateTime("yyyy-mm-dd", pdtInicio) + "T00:00:01"));
    corpo.Add("datafim", json::Value::String(FormatDateTime("yyyy-mm-dd", pdtFim) + "T23:59:59"));
    corpo.Add("keyId", json::Value::String(ChaveAcesso));
    corpo.Add("TerminalNumber", json::Value::String(IDCofre));
    // A body that is not empty makes Pedido set the JSON content type, so only Accept is added
    // below.
    http::Request r = cofre::Pedido(true, psUrl + "/ObterDepositos", false, corpo.ToJson());
    r.headers.push_back({"Accept", "application/json"});
    return cofre::Requisitar("AdvancedBusiness", "Cofre_Listar", r);
}

std::string TAdvancedBusiness::getDados(const std::string& psUrl, TDateTime pdtInicio, TDateTime pdtFim) {
    return Dados(psUrl, pdtInicio, pdtFim).texto;
}

void TAdvancedBusiness::IncluirDepositos() {
    const cofre::TAlvoCofre alvo("terminal", IDCofre);
    TDepositoCofreDao dao(vConexao, false);
    // Only the dates go to the vendor, the start widened to 00:00:01 and the end to 23:59:59.
    const cofre::TJanela janela = Janela({.inicio = cofre::TRegraJanela::Inicio::Tabela,
                                          .fim = cofre::TRegraJanela::Fim::UmDia,
                                          .segundoInicio = 1,
                                          .segundoFim = 86399});
    // Inicio::Tabela starts yesterday at the latest: if the newest deposit is from today at 09:00,
    // the window still opens yesterday at 00:00:01. Fim::UmDia with second 86399 closes it
    // tomorrow at 23:59:59. The overlap brings repeats, which the duplicate test drops.
    vUltimoDeposito = janela.inicio;
    const cofre::TRespostaCofre resposta = Dados(HOST_COFRE, vUltimoDeposito, *janela.fim);
    ImportarMovimentosJson("Deposito", resposta, "DepositId", [&](const json::Value& e) -> cofre::TGravacao {
        auto d = std::make_shared<TDepositoCofre>();
        // A null terminal becomes "0", but a missing one refuses the deposit; UserReg below may be
        // either and reads as empty.
        d->dec_ds_terminal = cofre::MembroTexto(e, "TerminalNumber", "0");
        d->dec_ds_ref_deposito = cofre::MembroTexto(e, "DepositId");
        // The amount is required: missing, null or unreadable, it refuses this deposit alone.
        d->dec_vl_deposito = cofre::MembroValor(e, "Amount");
        d->dec_ds_ref_funcionario = cofre::MembroTextoOpcional(e, "UserReg", "");
        // A missing date becomes "0", which cannot be read as a date, so the deposit is refused.
        const std::string data = cofre::MembroTextoOpcional(e, "DepositDate", "0");
        d->dec_ts_deposito = cofre::LerCampo("DepositDate", data, cofre::DataHoraPorPosicao);
        // Storing is put off until the element has been read completely and its id found not
        // blank.
        return [this, d, &dao] { IncluirDeposito(dao, *d); };
    });
}
