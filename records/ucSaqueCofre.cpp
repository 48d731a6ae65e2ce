/*
 * Maps a safe withdrawal to its row in saque_cofre, field by field under the same names. The class
 * information must be registered through RegistrarSaqueCofre before code that looks classes up in
 * the rtti registry can find it.
 */
#include "records/ucSaqueCofre.h"

#include "persistence/ucEntityDecl.h"

TAVERNEL_CLASS_INFO(TsaqueCofre, "ucSaqueCofre") {
    // The key has its own query, a nextval on the table's sequence, so new numbers come from the
    // database and not from a count of rows.
    return {{TableName("saque_cofre"), KeyField("saq_cd_saque_cofre"),
             GeneratedQry("select nextval('saque_cofre_saq_cd_saque_cofre_seq' )")},
            {
                PROP(saq_cd_saque_cofre, FieldName("saq_cd_saque_cofre")),
                PROP(saq_vl_saque, FieldName("saq_vl_saque")),
                PROP(saq_ts_saque, FieldName("saq_ts_saque")),
                PROP(saq_ds_ref_saque, FieldName("saq_ds_ref_saque")),
                PROP(saq_ds_ref_funcionario, FieldName("saq_ds_ref_funcionario")),
                PROP(saq_ds_terminal, FieldName("saq_ds_terminal")),
                PROP(saq_ds_num_envelope, FieldName("saq_ds_num_envelope")),
                PROP(saq_ds_tipo, FieldName("saq_ds_tipo")),
            }};
}

void RegistrarSaqueCofre() {
    rtti::RegisterClass(TsaqueCofre::ClassInfo());
}
