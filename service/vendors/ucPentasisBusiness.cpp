#include "service/vendors/ucPentasisBusiness.h"

#include "platform/format.h"
#include "records/ucConfigPistaCofre.h"
#include "records/ucDepositoCofreDao.h"

TPentaSisBusiness::TPentaSisBusiness(db::Connection& pConexao, int32_t vPdvCdPdv)
    : TCofreAdapter(pConexao, vPdvCdPdv), vWsdl(GetITerminais(true, "", nullptr)) {}

TPentaSisBusiness::~TPentaSisBusiness() = default;

void TPentaSisBusiness::IncluirDepositos() {
    TDepositoCofreDao dao(vConexao, false);
    const std::string chave = vConfig->COFRE_CHAVE_ACESSO;
    for (const Terminal2& t : vWsdl->ObterTerminais(chave, vConfig->COFRE_TERMINAL)) {
        const std::string terminal = t.TerminalNumber.value_or("");
        const TDateTime inicio = dao.getHoraUltimoDepositoPorTerminal(terminal, cofre::InicioSemRegistro());
        const TDateTime fim = IncSecond(Now(), 120 * 60);
        for (const Deposito2& d : vWsdl->ObterDepositos(chave, terminal, inicio, fim)) {
            TDepositoCofre dep;
            dep.dec_ds_ref_deposito = IntToStr(d.DepositId.value_or(0));
            dep.dec_ds_terminal = d.TerminalNumber.value_or("");
            if (dao.DepositoExistente(dep.dec_ds_ref_deposito, dep.dec_ds_terminal)) continue;
            // Both are read unconditionally: a deposit without them is refused by the table.
            dep.dec_vl_deposito = d.Amount.value_or(0);
            dep.dec_ts_deposito = d.DepositDate ? cofre::DataHoraIsoLocal(*d.DepositDate) : TDateTime();
            dep.dec_ds_ref_funcionario = d.UserReg.value_or("");
            dep.dec_ds_num_envelope = d.EnvelopNumber.value_or("");
            dep.dec_ds_tipo = d.Type_.value_or("");
            cofre::GravarMovimento("PENTASIS", "Deposito", dep.dec_ds_ref_deposito, dep.dec_ds_terminal,
                                   vConexao, [&] { dao.incluir(dep, false); });
        }
    }
}
