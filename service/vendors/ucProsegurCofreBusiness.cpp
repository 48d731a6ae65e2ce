/*
 * Asks the back-office module udmCofre for the deposits of one filial and stores them.
 * IncluirDepositos runs the whole path: DefinePeriodo sets the start date, Dados sends the request
 * and collects status and body, and ImportarMovimentosJson receives the answer with a function
 * that turns an element into a TDepositoCofre and a deferred write. The period travels through the
 * members vDataInicio and vDataFim, so DefinePeriodo must run before vDataInicio is read. getDados
 * uses the same request but hands back the body alone.
 */
#include "service/vendors/ucProsegurCofreBusiness.h"

#include "backoffice/dmCofre.h"
#include "foundation/ucGlobal.h"
#include "platform/format.h"
#include "platform/json.h"
#include "platform/sigilo.h"
#include "platform/text.h"
#include "records/ucConfigPistaCofre.h"
#include "records/ucDepositoCofreDao.h"
#include "records/ucEmpresaDao.h"

TProsegurCofreBusiness::TProsegurCofreBusiness(db::Connection& pConexao, int32_t vPdvCdPdv)
    : TCofreAdapter(pConexao, vPdvCdPdv, kModelo) {
    vEmpresa = TEmpresaDao(vConexao, false).Read(0);
    IDCofre = vConfig->COFRE_TERMINAL;
}

// Defined here because the header only forward-declares TEmpresa, and the unique_ptr needs the
// complete type to delete it.
TProsegurCofreBusiness::~TProsegurCofreBusiness() = default;

void TProsegurCofreBusiness::DefinePeriodo() {
    // No deposit time is known yet on a new adapter, so the period always starts 179 days back; the request
    // names its start alone.
    vDataFim = IncDay(Date(), 1);
    vDataInicio = vUltimoDeposito;
    // TDateTime counts in days and the end is tomorrow: a start 100 days ago gives 101 and stays,
    // one 180 days ago gives 181 and is replaced.
    if (vDataFim.Value - vDataInicio.Value > 180)
        vDataInicio = Janela({.inicio = cofre::TRegraJanela::Inicio::DiasAtras,
                              .dias = 179,
                              .fim = cofre::TRegraJanela::Fim::Aberto})
                          .inicio;
}

cofre::TRespostaCofre TProsegurCofreBusiness::Dados(int32_t pFilial, TDateTime pDataHora) {
    cofre::TRespostaCofre resultado;
    resultado.pedido = "ProsegurCofreBusiness.Cofre_Listar PROSEGUR/" + IntToStr(pFilial) + "/DEPOSITOS";
    // The back office's answer, whatever it relays, may carry its own tokens.
    resultado.sigilo.padrao = true;
    try {
        // Thrown inside the try, so a missing module reaches the caller in the same wrapped form
        // as a failed request.
        if (!udmCofre) throw Exception("Modulo de integracao com a retaguarda nao criado");
        udmCofre->EnviarPacote(
            [&](TRESTRequest& r) {
                r.Method = TRESTRequestMethod::rmGET;
                r.Resource = "PROSEGUR/{filial}/DEPOSITOS";
                // Fills {filial} in Resource: filial 12 asks PROSEGUR/12/DEPOSITOS, the path also
                // written in resultado.pedido.
                r.AddParameter("filial", IntToStr(pFilial), TRESTRequestParameterKind::pkURLSEGMENT);
                // The local time written as it stands, with the letter Z.
                r.AddParameter("dataHora",
                               FormatDateTime("yyyy'-'mm'-'dd'T'hh':'nn':'ss'.'zzz'Z'", pDataHora));
            },
            [&](TRESTResponse& resposta) {
                resultado.status = resposta.StatusCode;
                resultado.texto = resposta.Content;
                cofre::RegistrarTroca("ProsegurCofreBusiness.Cofre_Listar", resultado);
            });
    } catch (const std::exception& e) {
        // Must come before the wrapping below, so that a database failure keeps its own type.
        if (cofre::FalhaDoBanco(e)) throw;
        throw cofre::EFalhaCofre(std::string("Falha ProsegurCofreBusiness.Cofre_Listar \r") +
                                 text::TrechoLog(sigilo::OcultarPorPadrao(e.what())));
    }
    return resultado;
}

std::string TProsegurCofreBusiness::getDados(int32_t pFilial, TDateTime pDataHora) {
    const cofre::TRespostaCofre r = Dados(pFilial, pDataHora);
    return r.status >= 200 && r.status <= 299 ? r.texto : "";
}

void TProsegurCofreBusiness::IncluirDepositos() {
    const cofre::TAlvoCofre alvo("filial", IntToStr(vEmpresa->unn_cd_unidade_negocio));
    DefinePeriodo();
    const cofre::TRespostaCofre resposta = Dados(vEmpresa->unn_cd_unidade_negocio, vDataInicio);
    TDepositoCofreDao dao(vConexao, false);
    ImportarMovimentosJson(
        "Deposito", resposta, "dec_ds_ref_deposito", [&](const json::Value& e) -> cofre::TGravacao {
            auto d = std::make_shared<TDepositoCofre>();
            d->dec_ds_ref_deposito = cofre::MembroTexto(e, "dec_ds_ref_deposito");
            d->dec_ds_num_envelope = cofre::MembroTexto(e, "dec_ds_num_envelope");
            d->dec_ds_ref_funcionario = cofre::MembroTexto(e, "dec_ds_ref_funcionario");
            d->dec_ds_terminal = cofre::MembroTexto(e, "dec_ds_terminal");
            d->dec_ds_tipo = "Depósito";
            d->dec_vl_deposito = cofre::MembroValor(e, "dec_vl_deposito");
            const std::string data = cofre::MembroTexto(e, "dec_ts_deposito");
            d->dec_ts_deposito = cofre::LerCampo("dec_ts_deposito", data, cofre::DataHoraIsoLocal);
            // The write runs after this function has returned, so it holds d by shared ownership.
            return [this, d, &dao] { IncluirDeposito(dao, *d); };
        });
}
