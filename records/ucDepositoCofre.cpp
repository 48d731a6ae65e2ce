/*
 * Maps TDepositoCofre to table deposito_cofre, with the sequence that supplies new keys, and
 * registers the class at run time.
 */
#include "records/ucDepositoCofre.h"

#include "persistence/ucEntityDecl.h"

TAVERNEL_CLASS_INFO(TDepositoCofre, "ucDepositoCofre") {
    // Numbers drawn with nextval are not given back on a rollback, so gaps in the keys are normal.
    // The sangria column is marked as a foreign key; the pending queries test it for null, not for
    // 0.
    return {{TableName("deposito_cofre"), KeyField("dec_cd_deposito_cofre"),
             GeneratedQry("select nextval('deposito_cofre_dec_cd_deposito_cofre_seq' )")},
            {
                PROP(dec_cd_deposito_cofre, FieldName("dec_cd_deposito_cofre")),
                PROP(dec_vl_deposito, FieldName("dec_vl_deposito")),
                PROP(dec_ts_deposito, FieldName("dec_ts_deposito")),
                PROP(dec_ds_ref_deposito, FieldName("dec_ds_ref_deposito")),
                PROP(dec_ds_ref_funcionario, FieldName("dec_ds_ref_funcionario")),
                PROP(dec_ds_terminal, FieldName("dec_ds_terminal")),
                PROP(dec_ds_num_envelope, FieldName("dec_ds_num_envelope")),
                PROP(dec_ds_tipo, FieldName("dec_ds_tipo")),
                PROP(dec_cd_sangria, ForeingKey(), FieldName("dec_cd_sangria")),
            }};
}

void RegistrarDepositoCofre() {
    rtti::RegisterClass(TDepositoCofre::ClassInfo());
}
