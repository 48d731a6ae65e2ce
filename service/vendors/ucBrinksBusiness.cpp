/*
 * Imports a safe's deposits from a SOAP service. IncluirDepositos asks for the rows of a date
 * window, logs them, makes a second call whose result is only logged, and then turns each row into
 * a record for the adapter to store. The rows are nodes inside the first answer, which therefore
 * has to live until the import ends.
 */
#include "service/vendors/ucBrinksBusiness.h"

#include "foundation/ucGlobal.h"
#include "platform/format.h"
#include "platform/text.h"
#include "records/ucConfigPistaCofre.h"
#include "records/ucDepositoCofreDao.h"

namespace {

// The service's whole answer when the window holds no deposit.
const char* const kSemRegistros =
    "<Retorno xmlns=\"\">Nenhum registro atende os parâmetros informados.</Retorno>";

// A missing element reads as an empty text, never as a null pointer, so the callers need no test
// of their own.
std::string Campo(const pugi::xml_node& linha, const char* nome) {
    return soap::Child(linha, nome).text().get();
}

// The reader's id of the deposit; its receipt number when that is empty, zero or no number.
std::string Referencia(const pugi::xml_node& linha) {
    // "4711" is used as it stands, while "0", "000", "A12" or nothing at all lead to NUM_RECIBO.
    // The number only decides; the text is returned as written, leading zeros included.
    int32_t leitora = 0;
    return TryStrToInt(Campo(linha, "ID_DEPOSITO_LEITORA"), leitora) && leitora != 0
               ? Campo(linha, "ID_DEPOSITO_LEITORA")
               : Campo(linha, "NUM_RECIBO");
}

} // namespace

// A null client makes the proxy create and own one, and the empty address selects the default WSDL
// address.
TBrinksBusiness::TBrinksBusiness(db::Connection& pConexao, int32_t vPdvCdPdv)
    : TCofreAdapter(pConexao, vPdvCdPdv, kModelo), vWsdl(GetServiceSoap(true, "", nullptr)) {}

TBrinksBusiness::~TBrinksBusiness() = default;

void TBrinksBusiness::IncluirDepositos() {
    const cofre::TAlvoCofre alvo("cofre", vConfig->COFRE_TERMINAL);
    TDepositoCofreDao dao(vConexao, false);
    const std::string serial = vConfig->COFRE_TERMINAL;
    const std::string usuario = vConfig->COFRE_USUARIO;
    const std::string senha = vConfig->COFRE_CHAVE_ACESSO;
    // Whole days are asked for, so the day of the newest stored deposit comes again in full; rows
    // already stored are dropped by the duplicate test.
    const cofre::TJanela janela = Janela({.terminal = serial, .soDatas = true});
    const std::string inicio = DateToStr(janela.inicio);
    const std::string fim = DateToStr(*janela.fim);
    EscreverLog("Data Inicial:" + inicio);
    EscreverLog("Data Final:" + fim);

    TXmlResultado depositos = vWsdl->listarDepositosCofre(serial, inicio, fim, usuario, senha);
    const std::string texto = depositos.HasNode() ? soap::XmlText(depositos.Node()) : "";
    EscreverLog(text::TrechoLog(texto));

    // Nothing below depends on this call, so its failure is logged and the deposits already
    // fetched are still imported.
    try {
        auto dados = vWsdl->getDadosCofre_Cliente(serial, usuario, senha);
        if (dados && dados->schema.HasNode())
            EscreverLog(text::TrechoLog(soap::XmlText(dados->schema.Node())));
    } catch (const std::exception& e) {
        EscreverLogErro(
            std::string("Erro TBrinksBusiness-IncluirDepositos - vDadosCofre - getDadosCofre_Cliente: ") +
            text::TrechoLog(e.what()) + " (cofre " + text::TrechoLog(serial) + ")");
    }

    // An answer without its one element has nothing to read.
    if (!depositos.HasNode() || texto == kSemRegistros) return;
    const std::vector<pugi::xml_node> linhas = soap::Elements(depositos.Node());
    // Referencia gives both the id checked here and the one stored. A row with neither a usable
    // reader id nor a receipt number is refused as having no id.
    ImportarMovimentos(
        "Deposito", linhas.size(), [&](size_t i) { return Referencia(linhas[i]); },
        [&](size_t i) -> cofre::TGravacao {
            const pugi::xml_node& linha = linhas[i];
            auto d = std::make_shared<TDepositoCofre>();
            d->dec_ds_ref_deposito = Referencia(linha);
            d->dec_ds_ref_funcionario = Campo(linha, "NOME_FUNC");
            d->dec_ds_terminal = Campo(linha, "NUMEROSERIAL");
            d->dec_ds_num_envelope = Campo(linha, "ID_DEPOSITO_ENVELOPE");
            // ValorReais takes "1.250,00" as 1250.00 and "150.5" as 150.50, but refuses "1.250",
            // whose point could mark thousands or decimals.
            d->dec_vl_deposito = cofre::LerCampo("VALOR", Campo(linha, "VALOR"), cofre::ValorReais);
            // A time with a zone is converted to local time, one without is kept as written, and a
            // date without a time is refused.
            d->dec_ts_deposito = cofre::LerCampo("DATAHORA_DEPOSITO", Campo(linha, "DATAHORA_DEPOSITO"),
                                                 cofre::DataHoraIsoLocal);
            // Any value but exactly "S", a missing element included, gives "E".
            d->dec_ds_tipo = Campo(linha, "VIA_LEITORA_DE_NOTAS") == "S" ? "C" : "E";
            return [this, d, &dao] { IncluirDeposito(dao, *d); };
        });
}
