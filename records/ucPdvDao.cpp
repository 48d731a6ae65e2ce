/*
 * Reads terminals in two ways: statements on TPdv use the property names and rely on the entity
 * mapping, while those passed to executaNativa name the real tables and columns. The numeric
 * lookups turn an empty result into 0.
 */
#include "records/ucPdvDao.h"

db::Result TPdvDao::ConsultaPDVMobile() {
    // The aliases repeat the property names, so the result carries them rather than the mapped
    // columns IDQ, PDV and CODPDV.
    return executaSql("select TPdv.pdv_cd_pdv as pdv_cd_pdv , TPdv.pdv_ds_pdv as pdv_ds_pdv , "
                      "TPdv.pdv_ds_referencia as pdv_ds_referencia from TPdv where TPdv.pdv_fl_tipo = 'M' "
                      "order by TPdv.pdv_ds_referencia ",
                      false);
}

std::unique_ptr<TPdv> TPdvDao::ReadReferencia(const std::string& pPdvDsReferencia) {
    return ReadObject("select TPdv.* from TPdv where TPdv.pdv_ds_referencia = $1 ", true,
                      {db::Param(pPdvDsReferencia, db::ParamType::Text)});
}

TObjectList<TPdv> TPdvDao::Consultar() {
    return readList("select *   from TPdv  ORDER BY TPdv.pdv_ds_referencia ");
}

int32_t TPdvDao::getPdvCdPdvPorNumeroTerminal(const std::string& pNumeroTerminal) {
    // The setting is compared as text: a terminal set to "0012" is not found by "12".
    db::Result q =
        executaNativa("select pd.idq from pdv pd inner join configpista p on p.codpdv = pd.codpdv "
                      "where p.chave_configuracao = 'TEF_NUMERO_TERMINAL' and p.valor_configuracao = $1",
                      {db::Param(pNumeroTerminal, db::ParamType::Text)});
    return q.IsEmpty() ? 0 : q.Fields(0).AsInteger();
}

int32_t TPdvDao::getConta(const std::string& pPdvDsReferencia) {
    db::Result q = executaNativa("select pdv_cd_conta from pdv where codpdv = $1",
                                 {db::Param(pPdvDsReferencia, db::ParamType::Text)});
    return q.IsEmpty() ? 0 : q.Fields(0).AsInteger();
}
