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

std::string Campo(const pugi::xml_node& linha, const char* nome) {
    return soap::Child(linha, nome).text().get();
}

} // namespace

TBrinksBusiness::TBrinksBusiness(db::Connection& pConexao, int32_t vPdvCdPdv)
    : TCofreAdapter(pConexao, vPdvCdPdv), vWsdl(GetServiceSoap(true, "", nullptr)) {}

TBrinksBusiness::~TBrinksBusiness() = default;

void TBrinksBusiness::IncluirDepositos() {
    TDepositoCofreDao dao(vConexao, false);
    const std::string serial = vConfig->COFRE_TERMINAL;
    const std::string usuario = vConfig->COFRE_USUARIO;
    const std::string senha = vConfig->COFRE_CHAVE_ACESSO;
    const std::string inicio =
        DateToStr(dao.getHoraUltimoDepositoPorTerminal(serial, cofre::InicioSemRegistro()));
    const std::string fim = DateToStr(IncDay(Date(), 2));
    EscreverLog("Data Inicial:" + inicio);
    EscreverLog("Data Final:" + fim);

    TXmlResultado depositos = vWsdl->listarDepositosCofre(serial, inicio, fim, usuario, senha);
    const std::string texto = depositos.HasNode() ? soap::XmlText(depositos.Node()) : "";
    EscreverLog(text::TrechoLog(texto));

    try {
        auto dados = vWsdl->getDadosCofre_Cliente(serial, usuario, senha);
        if (dados && dados->schema.HasNode())
            EscreverLog(text::TrechoLog(soap::XmlText(dados->schema.Node())));
    } catch (const std::exception& e) {
        EscreverLogErro(
            std::string("Erro TBrinksBusiness-IncluirDepositos - vDadosCofre - getDadosCofre_Cliente: ") +
            text::TrechoLog(e.what()));
    }

    // An answer without its one element has nothing to read.
    if (!depositos.HasNode() || texto == kSemRegistros) return;
    for (const pugi::xml_node& linha : soap::Elements(depositos.Node())) {
        TDepositoCofre d;
        int32_t leitora = 0;
        d.dec_ds_ref_deposito = TryStrToInt(Campo(linha, "ID_DEPOSITO_LEITORA"), leitora) && leitora != 0
                                    ? Campo(linha, "ID_DEPOSITO_LEITORA")
                                    : Campo(linha, "NUM_RECIBO");
        d.dec_ds_ref_funcionario = Campo(linha, "NOME_FUNC");
        d.dec_ds_terminal = Campo(linha, "NUMEROSERIAL");
        d.dec_ds_num_envelope = Campo(linha, "ID_DEPOSITO_ENVELOPE");
        d.dec_vl_deposito = cofre::ValorReais(Campo(linha, "VALOR"));
        d.dec_ts_deposito = cofre::DataHoraIsoLocal(Campo(linha, "DATAHORA_DEPOSITO"));
        d.dec_ds_tipo = Campo(linha, "VIA_LEITORA_DE_NOTAS") == "S" ? "C" : "E";
        cofre::IncluirDepositoImportado("BRINKS", dao, d);
    }
}
