#include "service/vendors/uProtegeCofreBusiness.h"

#include "foundation/ucGlobal.h"
#include "platform/http.h"
#include "platform/json.h"
#include "records/ucConfigPistaCofre.h"
#include "records/ucDepositoCofreDao.h"
#include "records/ucEmpresaDao.h"

namespace {

const char* const kSecao = "PROTEGE";
const int kTimeout = 10000;

} // namespace

TProtegeCofreBusiness::TProtegeCofreBusiness(db::Connection& pConexao, int32_t vPdvCdPdv)
    : TCofreAdapter(pConexao, vPdvCdPdv) {
    vEmpresa = TEmpresaDao(vConexao, false).Read(0);
    HOST_COFRE = cofre::UrlBase(kSecao);
    Usuario = vConfig->COFRE_USUARIO;
    Senha = vConfig->COFRE_CHAVE_ACESSO;
    IDCofre = vConfig->COFRE_TERMINAL;
    usaProxy = vConfig->COFRE_USA_PROXY == "SIM";
    // A key stored as null reads "null": no CNPJ of its own, so the company's.
    const std::string cnpj = vConfig->COFRE_CNPJ;
    CnpjEmpresa = RemoverMascara(cnpj.empty() || cnpj == "null" ? vEmpresa->unn_ds_cnpj : cnpj);
    if (ModoDebug(false)) {
        Usuario = cofre::Instalacao(kSecao, "USUARIO_TESTE");
        Senha = cofre::Instalacao(kSecao, "SENHA_TESTE");
        IDCofre = cofre::Instalacao(kSecao, "EQUIPAMENTO_TESTE");
    }
}

TProtegeCofreBusiness::~TProtegeCofreBusiness() = default;

void TProtegeCofreBusiness::DefinirPeriodo() {
    // Every pass asks for the last 180 calendar days, up to the start of tomorrow.
    vDataFim = IncDay(Date(), 1);
    vDataInicio = IncDay(Date(), -179);
    sDataInicio = cofre::DataHoraTexto(vDataInicio);
    sDataFim = cofre::DataHoraTexto(vDataFim);
}

std::string TProtegeCofreBusiness::getDados(const std::string& psUrl, bool pbPost) {
    http::Request r = cofre::Pedido(pbPost, psUrl, kTimeout, false);
    r.basicUser = Usuario;
    r.basicPassword = Senha;
    if (usaProxy) {
        r.proxy.host = cofre::Instalacao(kSecao, "PROXY_HOST");
        r.proxy.port = StrToIntDef(cofre::Instalacao(kSecao, "PROXY_PORTA", "3128"), 3128);
        r.proxy.user = cofre::Instalacao(kSecao, "PROXY_USUARIO", "proxy-user");
        r.proxy.password = cofre::Instalacao(kSecao, "PROXY_SENHA");
    }
    return cofre::Requisitar("ProtegeCofreBusiness", "Cofre_Listar", r).texto;
}

void TProtegeCofreBusiness::IncluirDepositos() {
    DefinirPeriodo();
    const std::string url = HOST_COFRE + "/cofre/deposito?idEquipamento=" + http::UrlEncode(IDCofre) +
                            "&cnpj=" + http::UrlEncode(CnpjEmpresa) + "&dataInicio=" + http::UrlEncode(sDataInicio) +
                            "&dataFim=" + http::UrlEncode(sDataFim) +
                            "&registrarPesquisa=false&incluirPesquisados=true&incluirDetalhes=true";
    const std::string resposta = getDados(url, false);
    if (resposta.empty()) return;
    for (const json::Value& e : cofre::ArrayJson(resposta)) {
        TDepositoCofreDao dao(vConexao, false);
        TDepositoCofre d;
        d.dec_ds_terminal = cofre::MembroTexto(e, "idEquipamento");
        d.dec_ds_ref_deposito = cofre::MembroTexto(e, "numeroTransacao");
        d.dec_ds_ref_funcionario = cofre::MembroTexto(e, "idUsuario");
        d.dec_ds_tipo = cofre::MembroTextoOpcional(e, "descricaoEvento", "0");
        d.dec_vl_deposito = cofre::MembroNumero(e, "totalDepositoAutomatico") + cofre::MembroNumero(e, "totalDepositoManual");
        d.dec_ts_deposito = cofre::DataHoraPorPosicao(cofre::MembroTextoOpcional(e, "data", "0"));
        cofre::IncluirDepositoNovo(dao, d);
    }
}
