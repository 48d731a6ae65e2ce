#include "service/vendors/ucProsegurCofreBusiness.h"

#include "backoffice/dmCofre.h"
#include "foundation/ucGlobal.h"
#include "platform/format.h"
#include "platform/json.h"
#include "platform/text.h"
#include "records/ucConfigPistaCofre.h"
#include "records/ucDepositoCofreDao.h"
#include "records/ucEmpresaDao.h"

TProsegurCofreBusiness::TProsegurCofreBusiness(db::Connection& pConexao, int32_t vPdvCdPdv)
    : TCofreAdapter(pConexao, vPdvCdPdv) {
    vEmpresa = TEmpresaDao(vConexao, false).Read(0);
    IDCofre = vConfig->COFRE_TERMINAL;
}

TProsegurCofreBusiness::~TProsegurCofreBusiness() = default;

void TProsegurCofreBusiness::DefinePeriodo() {
    vDataInicio = vUltimoDeposito;
    vDataFim = IncDay(Date(), 1);
    // No deposit time is known yet on a new adapter, so the period always starts 179 days back.
    if (vDataFim.Value - vDataInicio.Value > 180) vDataInicio = IncDay(Date(), -179);
}

std::string TProsegurCofreBusiness::getDados(int32_t pFilial, TDateTime pDataHora) {
    std::string resultado;
    try {
        if (!udmCofre) throw Exception("Modulo de integracao com a retaguarda nao criado");
        udmCofre->EnviarPacote(
            [&](TRESTRequest& r) {
                r.Method = TRESTRequestMethod::rmGET;
                r.Resource = "PROSEGUR/{filial}/DEPOSITOS";
                r.AddParameter("filial", IntToStr(pFilial), TRESTRequestParameterKind::pkURLSEGMENT);
                // The local time written as it stands, with the letter Z.
                r.AddParameter("dataHora",
                               FormatDateTime("yyyy'-'mm'-'dd'T'hh':'nn':'ss'.'zzz'Z'", pDataHora));
            },
            [&](TRESTResponse& resposta) {
                EscreverLog("ProsegurCofreBusiness.Cofre_Listar - StatusCode: " +
                            IntToStr(resposta.StatusCode));
                EscreverLog("ProsegurCofreBusiness.Cofre_Listar - Resposta: " +
                            text::TrechoLog(resposta.Content));
                if (resposta.StatusCode >= 200 && resposta.StatusCode <= 299) resultado = resposta.Content;
            });
    } catch (const std::exception& e) {
        EscreverLogErro(std::string("Falha ProsegurCofreBusiness.Cofre_Listar \r") + text::TrechoLog(e.what()));
        resultado.clear();
    }
    return resultado;
}

void TProsegurCofreBusiness::IncluirDepositos() {
    DefinePeriodo();
    const std::string corpo = getDados(vEmpresa->unn_cd_unidade_negocio, vDataInicio);
    if (corpo.empty()) return;
    if (!json::TryParse(corpo)) {
        // A body that is no JSON at all holds no deposit; the next pass asks again.
        EscreverLogErro("ProsegurCofreBusiness.IncluirDepositos - Resposta nao e JSON");
        return;
    }
    for (const json::Value& e : cofre::ArrayJson(corpo)) {
        TDepositoCofreDao dao(vConexao, false);
        TDepositoCofre d;
        d.dec_ds_ref_deposito = cofre::MembroTexto(e, "dec_ds_ref_deposito");
        d.dec_ds_num_envelope = cofre::MembroTexto(e, "dec_ds_num_envelope");
        d.dec_ds_ref_funcionario = cofre::MembroTexto(e, "dec_ds_ref_funcionario");
        d.dec_ds_terminal = cofre::MembroTexto(e, "dec_ds_terminal");
        d.dec_ds_tipo = "Depósito";
        cofre::MembroTexto(e, "dec_vl_deposito"); // required
        d.dec_vl_deposito = cofre::MembroNumero(e, "dec_vl_deposito");
        d.dec_ts_deposito = cofre::DataHoraIsoLocal(cofre::MembroTexto(e, "dec_ts_deposito"));
        cofre::IncluirDepositoImportado("PROSEGUR", dao, d);
    }
}
