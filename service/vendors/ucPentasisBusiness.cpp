/*
 * Stores the deposits of each terminal that the SOAP proxy lists for the access key.
 * IncluirDepositos gets the terminals and runs ImportarTerminal for each, which works out the
 * window, asks for the deposits and maps them to records. An item the proxy could not read carries
 * its exception in Falha, and the callbacks here rethrow it in that item's turn.
 */
#include "service/vendors/ucPentasisBusiness.h"

#include "platform/format.h"
#include "records/ucConfigPistaCofre.h"
#include "records/ucDepositoCofreDao.h"

TPentaSisBusiness::TPentaSisBusiness(db::Connection& pConexao, int32_t vPdvCdPdv)
    : TCofreAdapter(pConexao, vPdvCdPdv, kModelo), vWsdl(GetITerminais(true, "", nullptr)) {}

TPentaSisBusiness::~TPentaSisBusiness() = default;

namespace {

// A member every deposit must carry: a deposit without its amount, time or id is not one of 0.00.
template <class T> const T& Obrigatorio(const std::optional<T>& v, const char* nome) {
    // Tests presence, not value: an Amount of 0.00 passes, a missing one raises.
    if (!v)
        throw cofre::ECampoIlegivel(nome, "", std::string("Element '") + nome + "' not found",
                                    "ESOAPDomConvertError");
    // The reference points into the caller's optional and is valid as long as that item is.
    return *v;
}

} // namespace

void TPentaSisBusiness::IncluirDepositos() {
    const std::string chave = vConfig->COFRE_CHAVE_ACESSO;
    // The lambda is called at once, so that conta covers the list request and is gone before the
    // terminals' own steps begin.
    const ArrayOfTerminal terminais = [&] {
        const cofre::TAlvoCofre conta("terminal", vConfig->COFRE_TERMINAL);
        return vWsdl->ObterTerminais(chave, vConfig->COFRE_TERMINAL);
    }();
    // Each terminal is an import step of its own: one that fails leaves the next one asked.
    ImportarCadaCofre(
        "terminal", "TerminalNumber", terminais.size(),
        [&](size_t i) {
            // Rethrown first, so that the original reading error is reported rather than the
            // missing number it may have caused.
            if (terminais[i].Falha) std::rethrow_exception(terminais[i].Falha);
            return Obrigatorio(terminais[i].TerminalNumber, "TerminalNumber");
        },
        [&](const std::string& terminal) { ImportarTerminal(chave, terminal); });
}

void TPentaSisBusiness::ImportarTerminal(const std::string& psChave, const std::string& psTerminal) {
    TDepositoCofreDao dao(vConexao, false);
    const cofre::TJanela janela =
        Janela({.terminal = psTerminal, .fim = cofre::TRegraJanela::Fim::DuasHoras});
    const ArrayOfDeposito depositos = vWsdl->ObterDepositos(psChave, psTerminal, janela.inicio, *janela.fim);
    ImportarMovimentos(
        "Deposito", depositos.size(),
        [&](size_t i) { return IntToStr(Obrigatorio(depositos[i].DepositId, "DepositId")); },
        [&](size_t i) -> cofre::TGravacao {
            const Deposito2& d = depositos[i];
            if (d.Falha) std::rethrow_exception(d.Falha);
            auto dep = std::make_shared<TDepositoCofre>();
            dep->dec_ds_ref_deposito = IntToStr(Obrigatorio(d.DepositId, "DepositId"));
            dep->dec_ds_terminal = d.TerminalNumber.value_or("");
            // Checked before the amount and time are required: a deposit already stored under this
            // id and terminal gives an empty write, even if its Amount is missing.
            if (dao.DepositoExistente(dep->dec_ds_ref_deposito, dep->dec_ds_terminal)) return {};
            dep->dec_vl_deposito = Obrigatorio(d.Amount, "Amount");
            dep->dec_ts_deposito = cofre::LerCampo("DepositDate", Obrigatorio(d.DepositDate, "DepositDate"),
                                                   cofre::DataHoraIsoLocal);
            dep->dec_ds_ref_funcionario = d.UserReg.value_or("");
            dep->dec_ds_num_envelope = d.EnvelopNumber.value_or("");
            dep->dec_ds_tipo = d.Type_.value_or("");
            return [this, dep, &dao] { IncluirDeposito(dao, *dep); };
        });
}
