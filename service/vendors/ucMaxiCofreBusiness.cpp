/*
 * Imports the deposits of one configured safe with a single request. IncluirDepositos works out
 * the window, writes it with the login and the safe's code into the query, parses the XML answer
 * and hands each element to the import as a record with a deferred write. It shares PedidoDados
 * with getDados, so both send requests built alike. getDadosURL puts similar values into a JSON
 * body and returns the text without storing anything.
 */
#include "service/vendors/ucMaxiCofreBusiness.h"

#include "foundation/ucGlobal.h"
#include "platform/http.h"
#include "platform/json.h"
#include "platform/sigilo.h"
#include "records/ucConfigPistaCofre.h"
#include "records/ucDepositoCofreDao.h"
#include "service/vendors/ucXmlCofre.h"

TMaxiCofreBusiness::TMaxiCofreBusiness(db::Connection& pConexao, int32_t vPdvCdPdv)
    : TCofreAdapter(pConexao, vPdvCdPdv, kModelo) {
    HOST_COFRE = UrlBase() + "/maxicofrev4federal/interfacexmlv3.php";
    Usuario = vConfig->COFRE_USUARIO;
    Senha = vConfig->COFRE_CHAVE_ACESSO;
    IDCofre = vConfig->COFRE_TERMINAL;
    // Debug mode replaces the safe's code as well, so from here on IDCofre can differ from
    // vConfig->COFRE_TERMINAL; IncluirDepositos tests for that.
    if (ModoDebug(false)) {
        // The vendor's test login is one value, used as user and password.
        Usuario = Senha = Instalacao("LOGIN_TESTE");
        IDCofre = Instalacao("COFRE_TESTE");
    }
}

http::Request TMaxiCofreBusiness::PedidoDados(const std::string& psUrl, bool pbPost) {
    return cofre::Pedido(pbPost, psUrl, true);
}

std::string TMaxiCofreBusiness::getDados(const std::string& psUrl, bool pbPost) {
    return cofre::Requisitar("MaxiCofreBusiness", "Cofre_Listar", PedidoDados(psUrl, pbPost)).texto;
}

void TMaxiCofreBusiness::IncluirDepositos() {
    const cofre::TAlvoCofre alvo("cofre", IDCofre);
    // The window starts at the newest deposit stored under the safe's code of the settings (the answer's
    // "cofre" can differ from the code asked with: then nothing is stored under that code and the window
    // starts yesterday); in debug mode a day earlier. It ends at 23:59:59 of the day after tomorrow.
    const int diasAntes = ModoDebug(false) ? 1 : 0;
    // 86399 is 23:59:59 in seconds: 23 * 3600 + 59 * 60 + 59. The query below takes its end from
    // fim and the literal 235959, and just its start from this window.
    const cofre::TJanela janela =
        Janela({.terminal = vConfig->COFRE_TERMINAL, .diasAntes = diasAntes, .segundoFim = 86399});
    // Date() has no time of day, so fim is a midnight; the query supplies the closing time
    // separately. On the 10th this is the 12th.
    const TDateTime fim = IncDay(Date(), 2);
    // This start is for the log line; the request uses janela.inicio. With the configured code the
    // debug day is added back: a window moved from the 10th to the 9th is logged as the 10th. With
    // another code the start is looked up for that code.
    const TDateTime inicioCodigo = IDCofre == vConfig->COFRE_TERMINAL
                                       ? IncDay(janela.inicio, diasAntes)
                                       : cofre::InicioJanela(Modelo(), vConexao, IDCofre);
    EscreverLog("idcofre: " + IDCofre + " - Data Inicial:" + cofre::DataHoraTexto(inicioCodigo) +
                " - Data Final:" + cofre::DataHoraTexto(fim));
    // The deferred writes hold this DAO by reference, so it must live until ImportarMovimentos
    // returns.
    TDepositoCofreDao dao(vConexao, false);
    const TDateTime inicio = janela.inicio;
    EscreverLog("Data Inicial:" + DateToStr(inicio));
    EscreverLog("Data Final:" + DateToStr(fim));

    // Dates go as day, month, year and times as hour, minute, second, without separators: 5 March
    // 2024 at 08:07:09 gives 05032024 and 080709. These are digits and need no encoding, unlike
    // the login and the code, which are free text.
    const std::string url = HOST_COFRE + "?dtinicial=" + FormatDateTime("ddmmyyyy", inicio) +
                            "&horainicial=" + FormatDateTime("hhnnss", inicio) +
                            "&dtfinal=" + FormatDateTime("ddmmyyyy", fim) + "&horafinal=235959" +
                            "&usr=" + http::UrlEncode(Usuario) + "&psw=" + http::UrlEncode(Senha) +
                            "&codcofre=" + http::UrlEncode(IDCofre);
    const cofre::TRespostaCofre resposta =
        cofre::Requisitar("MaxiCofreBusiness", "Cofre_Listar", PedidoDados(url, false));
    // An empty answer means nothing to import; it leaves before the parser, which needs a
    // document.
    if (cofre::RespostaVazia(resposta)) return;

    // The nodes in elementos are handles into this document, so xml has to stay alive while the
    // callbacks read them.
    const auto xml = cofre::LerResposta(
        resposta, [](const std::string& t) { return std::make_unique<cofre::TXmlCofre>(t); });
    const std::vector<pugi::xml_node> elementos = cofre::Elementos(xml->Raiz());
    ImportarMovimentos(
        "Deposito", elementos.size(), [&](size_t i) { return cofre::TextoFilho(elementos[i], "id"); },
        [&](size_t i) -> cofre::TGravacao {
            const pugi::xml_node& e = elementos[i];
            auto d = std::make_shared<TDepositoCofre>();
            d->dec_ds_ref_deposito = cofre::TextoFilho(e, "id");
            d->dec_ds_ref_funcionario = cofre::TextoFilho(e, "nome_usuario");
            d->dec_ds_terminal = cofre::TextoFilho(e, "cofre");
            d->dec_ds_num_envelope = cofre::TextoFilho(e, "codigodebarras");
            d->dec_vl_deposito = cofre::FilhoLido(e, "valor_deposito", cofre::ValorReais);
            d->dec_ts_deposito = cofre::FilhoLido(e, "data_hora", cofre::DataHoraDiaPrimeiro);
            // Exactly "Coleta" gives "C"; any other text, an empty one included, gives "E".
            d->dec_ds_tipo = cofre::TextoFilho(e, "tipodeposito") == "Coleta" ? "C" : "E";
            return [this, d, &dao] { IncluirDeposito(dao, *d); };
        });
}

// The window is fixed and ignores what is stored: called on the 10th, it runs from the 10th at
// 000000 to the 12th at 235959.
std::string TMaxiCofreBusiness::getDadosURL() {
    const TDateTime hoje = Date();
    json::Value corpo = json::Value::Object();
    corpo.Add("dtinicial", json::Value::String(FormatDateTime("ddmmyyyy", hoje)));
    corpo.Add("dtfinal", json::Value::String(FormatDateTime("ddmmyyyy", IncDay(hoje, 2))));
    corpo.Add("horainicial", json::Value::String("000000"));
    corpo.Add("horafinal", json::Value::String("235959"));
    corpo.Add("codcofre", json::Value::String(IDCofre));
    corpo.Add("usr", json::Value::String(Usuario));
    corpo.Add("psw", json::Value::String(Senha));
    const std::string envio = corpo.ToJson();
    // The password is masked for the log; the request below sends envio unmasked, in the body and
    // not in the address.
    EscreverLog("MaxiCofreBusiness.getToken - Envio: " + sigilo::OcultarMembro(envio, "psw"));
    cofre::TRespostaCofre resposta =
        cofre::Requisitar("MaxiCofreBusiness", "getToken", cofre::Pedido(true, HOST_COFRE, true, envio));
    // Unlike getDados, this drops the text of an answer with another status.
    return resposta.status == 200 ? resposta.texto : "";
}
