/*
 * Describes a payment term's sub-term to the persistence layer, and RegistrarSubPrazo puts that
 * description into the rtti registry.
 */
#include "records/ucSubPrazo.h"

#include "persistence/ucEntityDecl.h"

TAVERNEL_CLASS_INFO(TSubPrazo, "ucSubPrazo") {
    // SEQUEN is mapped as an ordinary column and not as the key: several rows may share one
    // CODPRA, so the key alone does not single out a sub-term.
    return {{TableName("SUBPRAZO"), KeyField("CODPRA")},
            {
                PROP(subpr_cd_id, FieldName("SEQUEN")),
                PROP(subpr_ds_prazo_referencia, FieldName("CODPRA")),
                PROP(subpr_ds_vendas_de, FieldName("VENDASDE")),
                PROP(subpr_ds_vendas_Ate, FieldName("VENDASATE")),
                PROP(subpr_ds_vence, FieldName("VENCE")),
                PROP(subpr_cd_fator, FieldName("FATOR")),
                PROP(prp_cd_venc_estendido_dia, FieldName("prp_cd_venc_estendido_dia")),
            }};
}

void RegistrarSubPrazo() {
    rtti::RegisterClass(TSubPrazo::ClassInfo());
}
