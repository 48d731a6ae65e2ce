#include "service/vendors/ucSmartSafeBusiness.h"

#include "foundation/ucGlobal.h"
#include "platform/http.h"
#include "platform/text.h"
#include "records/ucConfigPistaCofre.h"
#include "records/ucDepositoCofreDao.h"
#include "service/vendors/ucXmlCofre.h"

namespace {

const char* const kSecao = "SMARTSAFE";
const int kTimeout = 60000;

} // namespace

TSmartSafeBusiness::TSmartSafeBusiness(db::Connection& pConexao, int32_t vPdvCdPdv)
    : TCofreAdapter(pConexao, vPdvCdPdv) {
    HOST_COFRE = cofre::UrlBase(kSecao) + "/";
    Senha = vConfig->COFRE_CHAVE_ACESSO;
    idCofre = vConfig->COFRE_TERMINAL;
    if (ModoDebug(false)) {
        Senha = cofre::Instalacao(kSecao, "CHAVES_TESTE");
        idCofre = cofre::Instalacao(kSecao, "COFRES_TESTE");
        DataTeste = cofre::Instalacao(kSecao, "DATA_TESTE");
    }
}

std::string TSmartSafeBusiness::getDados(const std::string& psenha, const std::string& psUrl) {
    http::Request r = cofre::Pedido(false, psUrl, kTimeout, true);
    r.headers.push_back({"Authorization", psenha}); // the whole value, as the vendor gave it
    return text::ReplaceAll(cofre::Requisitar("SmartSafeBusiness", "getDados", r).texto, "\n", "");
}

std::string TSmartSafeBusiness::FormataData(const std::string& sData) {
    auto c = [&](int i, int n) { return text::Copy(sData, i, n); };
    return c(1, 2) + "/" + c(3, 2) + "/" + c(5, 4) + " " + c(10, 2) + ":" + c(12, 2) + ":00";
}

void TSmartSafeBusiness::incluirDepositos() {
    TDepositoCofreDao dao(vConexao, false);
    const std::vector<std::string> cofres = SepararTexto(';', idCofre);
    const std::vector<std::string> senhas = SepararTexto(';', Senha);
    // Yesterday as well as today: what a safe took after yesterday's last pass (or during an outage over
    // midnight) is only in yesterday's answer. The debug settings name one test day.
    std::vector<std::string> dias{DataTeste};
    if (DataTeste.empty())
        dias = {FormatDateTime("yyyymmdd", IncDay(Date(), -1)), FormatDateTime("yyyymmdd", Date())};
    for (size_t n = 0; n < cofres.size(); ++n) {
        if (cofres[n].empty()) continue;
        if (n >= senhas.size()) throw EListError("List index out of bounds (" + std::to_string(n) + ")");
        for (const std::string& dia : dias)
            IncluirResposta(dao, getDados(senhas[n], HOST_COFRE + "smartsafe/api/movimento/" +
                                                         http::UrlEncode(cofres[n]) + "/" + dia));
    }
}

void TSmartSafeBusiness::IncluirResposta(TDepositoCofreDao& pDao, const std::string& psResposta) {
    try {
        cofre::TXmlCofre xml("<Depositos>" + psResposta + "</Depositos>");
        for (const pugi::xml_node& e : xml.Raiz().children()) {
            if (e.type() != pugi::node_element) continue;
            if (cofre::TextoFilho(e, "tipo_movimento") == std::string("COLETA")) continue;
            TDepositoCofre d;
            d.dec_ds_ref_deposito = cofre::TextoFilho(e, "id");
            d.dec_ds_ref_funcionario = cofre::TextoFilho(e, "id_usuario");
            d.dec_ds_terminal = cofre::TextoFilho(e, "cofre");
            d.dec_vl_deposito = cofre::ValorReais(cofre::TextoFilho(e, "valor_movimento"));
            d.dec_ds_tipo = "C";
            d.dec_ts_deposito = cofre::DataHoraDiaPrimeiro(FormataData(cofre::TextoFilho(e, "data_hora")));
            cofre::IncluirDepositoImportado(kSecao, pDao, d);
        }
    } catch (const EDatabaseError& e) {
        // The database refusing a deposit is no fault of the answer: it must leave a trace.
        EscreverLogErro(std::string("Falha TSmartSafeBusiness.incluirDepositos \r") + text::TrechoLog(e.what()));
    } catch (const std::exception&) {
        // This answer ends here, unlogged; the next one is still read.
    }
}
