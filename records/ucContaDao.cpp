/*
 * Finds accounts by flag, reference or bank key, and lists those that supply terminals. The
 * single-account lookups order by code and take one row, so among duplicates the lowest code wins.
 */
#include "records/ucContaDao.h"

#include "platform/text.h"

std::unique_ptr<TConta> TContaDao::contaSangriaCofre() {
    return ReadObject("select TConta.* from TConta where TConta.con_bl_sangria_cofre = true "
                      "order by TConta.con_cd_conta limit 1 ",
                      true);
}

std::unique_ptr<TConta> TContaDao::contaPorReferencia(const std::string& psReferencia) {
    // Both sides are upper-cased, the column by the database and the argument here, so "cx1" finds
    // "Cx1".
    return ReadObject("select TConta.* from TConta where UPPER( TConta.con_ds_referencia ) = $1 "
                      "order by TConta.con_cd_conta limit 1 ",
                      true, {db::Param(text::AnsiUpperCase(psReferencia), db::ParamType::Text)});
}

std::unique_ptr<TConta> TContaDao::contaPorChave(const std::string& con_ds_chave_moraven_bank) {
    // An account whose key is null matches no search, since UPPER of null is null.
    return ReadObject("select TConta.* from TConta where UPPER( TConta.con_ds_chave_moraven_bank ) = $1 "
                      "order by TConta.con_cd_conta limit 1 ",
                      true, {db::Param(text::AnsiUpperCase(con_ds_chave_moraven_bank), db::ParamType::Text)});
}

Variant TContaDao::ListaContaComSuprimentoAtivo() {
    return ConsultarSql("SELECT CON_CD_CONTA, CON_DS_CONTA FROM CONTA WHERE CON_BL_SUPRIMENTO_PDV = true",
                        false, true);
}
