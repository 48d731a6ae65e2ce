/*
 * Describes how the members of TConta map to the columns of table CONTA, and hands that
 * description to the run-time class registry.
 */
#include "records/ucConta.h"

#include "persistence/ucEntityDecl.h"

TAVERNEL_CLASS_INFO(TConta, "ucConta") {
    // The key is con_cd_conta. A member added to TConta needs its own PROP line here to be part of
    // the mapping.
    return {{TableName("CONTA"), KeyField("CON_CD_CONTA")},
            {
                PROP(con_cd_conta, FieldName("CON_CD_CONTA")),
                PROP(con_ds_conta, FieldName("CON_DS_CONTA")),
                PROP(con_ds_referencia, FieldName("CON_DS_REFERENCIA")),
                PROP(con_bl_cheque_troco, FieldName("con_bl_cheque_troco")),
                PROP(con_cd_sequencial, FieldName("con_cd_sequencial")),
                PROP(con_ds_md5, FieldName("con_ds_md5")),
                PROP(con_bl_recebe_transferencia, FieldName("con_bl_recebe_transferencia")),
                PROP(con_bl_sangria_pdv, FieldName("con_bl_sangria_pdv")),
                PROP(con_bl_sangria_cofre, FieldName("con_bl_sangria_cofre")),
                PROP(con_ds_chave_moraven_bank, FieldName("con_ds_chave_moraven_bank")),
                PROP(con_cd_fornecedor, FieldName("con_cd_fornecedor")),
            }};
}

// Code that finds classes through the registry needs this call made first.
void RegistrarConta() {
    rtti::RegisterClass(TConta::ClassInfo());
}
