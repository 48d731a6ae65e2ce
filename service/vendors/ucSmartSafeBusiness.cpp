#include "service/vendors/ucSmartSafeBusiness.h"

#include "foundation/ucGlobal.h"
#include "platform/exceptions.h"
#include "platform/http.h"
#include "platform/text.h"
#include "records/ucConfigPistaCofre.h"
#include "records/ucDepositoCofreDao.h"
#include "service/vendors/ucXmlCofre.h"

#include <algorithm>

namespace {

// The vendor's service may take up to a minute to answer: its requests wait longer than the others'.
const int kTempoLimiteMs = 60000;
// The most days of a safe asked in a pass (one request each): a safe whose newest movement is older is asked
// for this many days back, and the log says so.
const int kDiasNoMaximo = 31;

} // namespace

TSmartSafeBusiness::TSmartSafeBusiness(db::Connection& pConexao, int32_t vPdvCdPdv)
    : TCofreAdapter(pConexao, vPdvCdPdv, kModelo) {
    HOST_COFRE = UrlBase() + "/";
    Senha = vConfig->COFRE_CHAVE_ACESSO;
    idCofre = vConfig->COFRE_TERMINAL;
    if (ModoDebug(false)) {
        Senha = Instalacao("CHAVES_TESTE");
        idCofre = Instalacao("COFRES_TESTE");
        DataTeste = Instalacao("DATA_TESTE");
    }
}

http::Request TSmartSafeBusiness::PedidoDados(const std::string& psenha, const std::string& psUrl) {
    http::Request r = cofre::Pedido(false, psUrl, true);
    r.timeoutMs = kTempoLimiteMs;
    r.headers.push_back({"Authorization", psenha}); // the whole value, as the vendor gave it
    return r;
}

cofre::TRespostaCofre TSmartSafeBusiness::Dados(const std::string& psenha, const std::string& psUrl) {
    cofre::TRespostaCofre resposta =
        cofre::Requisitar("SmartSafeBusiness", "getDados", PedidoDados(psenha, psUrl));
    resposta.texto = text::ReplaceAll(resposta.texto, "\n", "");
    return resposta;
}

std::string TSmartSafeBusiness::getDados(const std::string& psenha, const std::string& psUrl) {
    return Dados(psenha, psUrl).texto;
}

std::string TSmartSafeBusiness::FormataData(const std::string& sData) {
    auto c = [&](int i, int n) { return text::Copy(sData, i, n); };
    return c(1, 2) + "/" + c(3, 2) + "/" + c(5, 4) + " " + c(10, 2) + ":" + c(12, 2) + ":00";
}

void TSmartSafeBusiness::incluirDepositos() {
    TDepositoCofreDao dao(vConexao, false);
    // An empty list is one entry left empty: said as any other, not a pass that asks nothing in silence.
    std::vector<std::string> cofres = SepararTexto(';', idCofre);
    if (cofres.empty()) cofres.emplace_back();
    const std::vector<std::string> senhas = SepararTexto(';', Senha);
    // Each day from the safe's newest stored movement on, and yesterday as well as today: what a safe took
    // after its last pass (or during an outage of days) is only in the answers of the days since. The debug
    // settings name one test day.
    auto diasDoCofre = [&](const std::string& psCofre) {
        if (!DataTeste.empty()) {
            // The one day asked, said as every window is: a day of eight digits as a date, else as it is.
            const bool data =
                DataTeste.size() == 8 && DataTeste.find_first_not_of("0123456789") == std::string::npos;
            const std::string dia =
                data ? DataTeste.substr(0, 4) + "-" + DataTeste.substr(4, 2) + "-" + DataTeste.substr(6)
                     : "\"" + text::TrechoLog(DataTeste) + "\"";
            cofre::DizerJanelaPedida(Modelo(), "depositos", dia, dia);
            return std::vector<std::string>{DataTeste};
        }
        const cofre::TJanela janela = Janela({.terminal = psCofre,
                                              .ateOntem = true,
                                              .diasNoMaximo = kDiasNoMaximo,
                                              .fim = cofre::TRegraJanela::Fim::Hoje,
                                              .soDatas = true});
        std::vector<std::string> dias;
        for (TDateTime dia = janela.inicio; dia <= *janela.fim; dia = IncDay(dia, 1))
            dias.push_back(FormatDateTime("yyyymmdd", dia));
        return dias;
    };
    for (size_t n = 0; n < cofres.size(); ++n) {
        const std::string posicao = "posicao " + std::to_string(n + 1) + " de COFRE_TERMINAL";
        // An entry left empty (or blank) names no safe: passed over, its authorization value unused, and said
        // so, since it also tells which value goes with which safe.
        if (text::IsBlank(cofres[n])) {
            EscreverLog("Cofre " + Modelo() + ": " + posicao + " sem cofre, passada");
            continue;
        }
        if (n >= senhas.size())
            throw EListError("COFRE_CHAVE_ACESSO nao tem o valor do cofre " + text::TrechoLog(cofres[n]) +
                             " (" + posicao + "): List index out of bounds (" + std::to_string(n) + ")");
        // Each day of each safe is a step of its own: a request that fails (yesterday's refused, cut or
        // unreachable) ends only itself, and the safe's next day and the next safe are still asked.
        std::vector<std::string> dias;
        {
            const cofre::TAlvoCofre alvo("cofre", cofres[n]);
            dias = diasDoCofre(cofres[n]);
        }
        for (const std::string& dia : dias)
            ImportarCofre(cofre::TAlvoCofre::Nome("cofre", cofres[n]), [&] {
                IncluirResposta(dao, Dados(senhas[n], HOST_COFRE + "smartsafe/api/movimento/" +
                                                          http::UrlEncode(cofres[n]) + "/" + dia));
            });
    }
}

void TSmartSafeBusiness::IncluirResposta(TDepositoCofreDao& pDao, const cofre::TRespostaCofre& pResposta) {
    if (cofre::RespostaVazia(pResposta)) return;
    // The movements are elements side by side; a text among them (a message instead of the movements) says
    // the answer is something else.
    const auto xml = cofre::LerResposta(pResposta, [](const std::string& t) {
        auto x = std::make_unique<cofre::TXmlCofre>("<Depositos>" + t + "</Depositos>");
        for (const pugi::xml_node& n : x->Raiz().children())
            if ((n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) && !text::IsBlank(n.value()))
                throw EXmlError("texto fora dos movimentos");
        return x;
    });
    const std::vector<pugi::xml_node> elementos = cofre::Elementos(xml->Raiz());
    ImportarMovimentos(
        "Deposito", elementos.size(), [&](size_t i) { return cofre::TextoFilho(elementos[i], "id"); },
        [&](size_t i) -> cofre::TGravacao {
            const pugi::xml_node& e = elementos[i];
            if (cofre::TextoFilho(e, "tipo_movimento") == std::string("COLETA")) return {};
            auto d = std::make_shared<TDepositoCofre>();
            d->dec_ds_ref_deposito = cofre::TextoFilho(e, "id");
            d->dec_ds_ref_funcionario = cofre::TextoFilho(e, "id_usuario");
            d->dec_ds_terminal = cofre::TextoFilho(e, "cofre");
            d->dec_vl_deposito = cofre::FilhoLido(e, "valor_movimento", cofre::ValorReais);
            d->dec_ds_tipo = "C";
            d->dec_ts_deposito = cofre::FilhoLido(e, "data_hora", [](const std::string& t) {
                return cofre::DataHoraDiaPrimeiroPosicional(FormataData(t));
            });
            return [this, d, &pDao] { IncluirDeposito(pDao, *d); };
        });
}
