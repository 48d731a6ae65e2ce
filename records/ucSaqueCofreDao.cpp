/*
 * Answers the withdrawals' questions by handing the table and column names of saque_cofre to the
 * query functions shared with the deposits. The methods keep no state of their own and add no rule
 * to those functions.
 */
#include "records/ucSaqueCofreDao.h"

#include "records/ucDepositoCofreDao.h"

TDateTime TsaqueCofreDao::getHoraUltimosaquePorTerminal(const std::string& pTerminal) {
    return HoraUltimoRegistroCofre(conexao, "saque_cofre", "saq_ts_saque", "saq_ds_terminal", pTerminal);
}

TDateTime TsaqueCofreDao::getHoraUltimosaquePorTerminal(const std::string& pTerminal, TDateTime pSeNenhum) {
    return HoraUltimoRegistroCofre(conexao, "saque_cofre", "saq_ts_saque", "saq_ds_terminal", pTerminal,
                                   pSeNenhum);
}

std::optional<TRegistroCofreRecente>
TsaqueCofreDao::getUltimosaquePorTerminal(const std::string& pTerminal, std::optional<TDateTime> pAte) {
    // The column names are plain strings in a fixed order (time, vendor id, terminal), so a
    // swapped pair would still compile and query the wrong column.
    return RegistroCofreRecente(conexao, "saque_cofre", "saq_ts_saque", "saq_ds_ref_saque", "saq_ds_terminal",
                                pTerminal, pAte);
}

bool TsaqueCofreDao::saqueExistente(const std::string& pIdsaque, const std::string& pTerminal) {
    return RegistroCofreExistente(conexao, "saque_cofre", "saq_ds_ref_saque", "saq_ds_terminal", pIdsaque,
                                  pTerminal);
}
