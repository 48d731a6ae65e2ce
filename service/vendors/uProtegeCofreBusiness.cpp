/*
 * Imports a safe's deposits in one pass. The constructor gathers the settings; IncluirDepositos
 * fixes the period, builds the query address, sends it through Dados and hands the answer to the
 * adapter, which reads and stores it element by element. DefinirPeriodo leaves the window in
 * members that go into the address, so it has to run before the address is built. getDados and
 * getDadosDM send a given address with the same user, password and proxy choice, but a failed
 * request raises in the first and is logged and answered with an empty text in the second.
 */
#include "service/vendors/uProtegeCofreBusiness.h"

#include "backoffice/dmCofre.h"
#include "foundation/ucGlobal.h"
#include "persistence/ucConfiguracaoIlegivel.h"
#include "platform/http.h"
#include "platform/json.h"
#include "platform/sigilo.h"
#include "platform/text.h"
#include "records/ucConfigPistaCofre.h"
#include "records/ucDepositoCofreDao.h"
#include "records/ucEmpresaDao.h"

TProtegeCofreBusiness::TProtegeCofreBusiness(db::Connection& pConexao, int32_t vPdvCdPdv)
    : TCofreAdapter(pConexao, vPdvCdPdv, kModelo) {
    vEmpresa = TEmpresaDao(vConexao, false).Read(0);
    // UrlBase drops trailing slashes, so the "/cofre/deposito" appended later never yields a
    // double one.
    HOST_COFRE = UrlBase();
    Usuario = vConfig->COFRE_USUARIO;
    Senha = vConfig->COFRE_CHAVE_ACESSO;
    IDCofre = vConfig->COFRE_TERMINAL;
    usaProxy = ChaveSim(vConfig->COFRE_USA_PROXY);
    // A key stored as null reads "null": no CNPJ of its own, so the company's.
    const std::string cnpj = vConfig->COFRE_CNPJ;
    CnpjEmpresa = RemoverMascara(cnpj.empty() || cnpj == "null" ? vEmpresa->unn_ds_cnpj : cnpj);
    // Runs after the configured values are read, so the test identity replaces them; the address,
    // the proxy choice and the CNPJ stay as configured.
    if (ModoDebug(false)) {
        Usuario = Instalacao("USUARIO_TESTE");
        Senha = Instalacao("SENHA_TESTE");
        IDCofre = Instalacao("EQUIPAMENTO_TESTE");
    }
}

// Defined here because the header only forward-declares TEmpresa, and unique_ptr needs the
// complete type to delete it.
TProtegeCofreBusiness::~TProtegeCofreBusiness() = default;

// The start comes from the calendar, not from the stored deposits, so each pass asks again for
// deposits already imported; the duplicate test behind IncluirDeposito keeps them from being
// stored twice.
void TProtegeCofreBusiness::DefinirPeriodo() {
    // Every pass asks for the last 180 calendar days, up to the start of tomorrow.
    const cofre::TJanela janela = Janela({.inicio = cofre::TRegraJanela::Inicio::DiasAtras,
                                          .dias = 179,
                                          .fim = cofre::TRegraJanela::Fim::Amanha});
    vDataInicio = janela.inicio;
    // Fim::Amanha always sets an end; only Fim::Aberto leaves it empty, and then this dereference
    // would be invalid.
    vDataFim = *janela.fim;
    sDataInicio = cofre::DataHoraTexto(vDataInicio);
    sDataFim = cofre::DataHoraTexto(vDataFim);
}

cofre::TRespostaCofre TProtegeCofreBusiness::Dados(const std::string& psUrl, bool pbPost) {
    http::Request r = cofre::Pedido(pbPost, psUrl, false);
    r.basicUser = Usuario;
    r.basicPassword = Senha;
    // Proxy() throws when no host is configured, and does so before Requisitar sends anything.
    if (usaProxy) r.proxy = Proxy();
    return cofre::Requisitar("ProtegeCofreBusiness", "Cofre_Listar", r);
}

// The status is not checked here: an error page comes back as text like any other answer. Corpo is
// what refuses a status outside 200 to 299.
std::string TProtegeCofreBusiness::getDados(const std::string& psUrl, bool pbPost) {
    return Dados(psUrl, pbPost).texto;
}

http::Proxy TProtegeCofreBusiness::Proxy() const {
    http::Proxy p;
    p.host = text::Trim(Instalacao("PROXY_HOST"));
    // Asked for, the proxy is the only way out: without its address nothing goes straight to the safe.
    if (p.host.empty())
        throw cofre::EFalhaCofre(
            "Falha TProtegeCofreBusiness.Cofre_Listar: COFRE_USA_PROXY=SIM sem PROXY_HOST "
            "na seção [" +
            Modelo() + "] de Conf/Instalacao.ini: a requisição não foi enviada sem o proxy");
    // A port that is missing and one that is no number both end up as 3128.
    p.port = StrToIntDef(Instalacao("PROXY_PORTA", "3128"), 3128);
    p.user = Instalacao("PROXY_USUARIO", "proxy-user");
    p.password = Instalacao("PROXY_SENHA");
    return p;
}

std::string TProtegeCofreBusiness::getDadosDM(const std::string& psUrl, bool pbPost) {
    const std::string nome = "ProtegeCofreBusiness.Cofre_Listar";
    try {
        // Thrown inside the try, so a missing module, like a missing proxy host below, ends as a
        // log line and an empty text.
        if (!udmCofre) throw Exception("Modulo de integracao com a retaguarda nao criado");
        udmCofre->RESTClient.BaseURL = psUrl;
        udmCofre->HTTPBasicAuthenticator->Username = Usuario;
        udmCofre->HTTPBasicAuthenticator->Password = Senha;
        if (usaProxy) udmCofre->RESTClient.Proxy = Proxy();
        udmCofre->RESTRequest.Method = pbPost ? TRESTRequestMethod::rmPOST : TRESTRequestMethod::rmGET;
        udmCofre->RESTRequest.Execute();
        const TRESTResponse& resposta = *udmCofre->RESTResponse();
        cofre::TRespostaCofre r;
        r.status = resposta.StatusCode;
        r.texto = resposta.Content;
        cofre::RegistrarTroca(nome, r);
        return r.texto;
    } catch (const std::exception& e) {
        // As a request of its own would: the passwords it sent never reach the line.
        EscreverLogErro(
            "Falha T" + nome + " \r" +
            text::TrechoLog(sigilo::OcultarValores(e.what(), {Senha, Instalacao("PROXY_SENHA")})));
        // The caller cannot tell this from a request that succeeded with an empty body.
        return "";
    }
}

void TProtegeCofreBusiness::IncluirDepositos() {
    // Names the safe for the log lines while this method runs, so it must exist before
    // DefinirPeriodo, whose window line quotes it. If an exception leaves the method, the name is
    // kept for the failure line.
    const cofre::TAlvoCofre alvo("equipamento", IDCofre);
    DefinirPeriodo();
    const std::string url = HOST_COFRE + "/cofre/deposito?idEquipamento=" + http::UrlEncode(IDCofre) +
                            "&cnpj=" + http::UrlEncode(CnpjEmpresa) +
                            "&dataInicio=" + http::UrlEncode(sDataInicio) +
                            "&dataFim=" + http::UrlEncode(sDataFim) +
                            "&registrarPesquisa=false&incluirPesquisados=true&incluirDetalhes=true";
    const cofre::TRespostaCofre resposta = Dados(url, false);
    TDepositoCofreDao dao(vConexao, false);
    ImportarMovimentosJson(
        "Deposito", resposta, "numeroTransacao", [&](const json::Value& e) -> cofre::TGravacao {
            auto d = std::make_shared<TDepositoCofre>();
            d->dec_ds_terminal = cofre::MembroTexto(e, "idEquipamento");
            d->dec_ds_ref_deposito = cofre::MembroTexto(e, "numeroTransacao");
            d->dec_ds_ref_funcionario = cofre::MembroTexto(e, "idUsuario");
            d->dec_ds_tipo = cofre::MembroTextoOpcional(e, "descricaoEvento", "0");
            // Either total may be absent, not both: a deposit without any amount is not one of 0.00.
            const std::optional<double> automatico = cofre::MembroValorOpcional(e, "totalDepositoAutomatico");
            const std::optional<double> manual = cofre::MembroValorOpcional(e, "totalDepositoManual");
            // With 150.00 automatic and no manual total the deposit is 150.00; with neither, only
            // this element is refused and logged, and the next one is read.
            if (!automatico && !manual)
                throw cofre::ECampoIlegivel(
                    "totalDepositoAutomatico", "",
                    "Values 'totalDepositoAutomatico' and 'totalDepositoManual' not found", "EJSONException");
            d->dec_vl_deposito = automatico.value_or(0) + manual.value_or(0);
            // The "0" given for a missing date fails as a year of four digits, so the deposit is
            // refused instead of getting an invented time.
            const std::string data = cofre::MembroTextoOpcional(e, "data", "0");
            // Read by fixed positions: in "2024-03-05 14:07:09" the year is at 1, the month at 6,
            // the day at 9, the hour at 12. The separators are not checked.
            d->dec_ts_deposito = cofre::LerCampo("data", data, cofre::DataHoraPorPosicao);
            // The record is shared because this closure outlives the reading function; dao is held
            // by reference, which works because the import finishes before this method returns.
            return [this, d, &dao] { IncluirDeposito(dao, *d); };
        });
}
