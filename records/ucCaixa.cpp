/*
 * Maps the register shift record to the columns of FECHACAIXA and registers the class with the
 * runtime type information. The DAO's queries use the property names of this map, so a renamed
 * property must be renamed in those texts as well.
 */
#include "records/ucCaixa.h"

#include "persistence/ucEntityDecl.h"

TAVERNEL_CLASS_INFO(TCaixa, "ucCaixa") {
    // The three key fields identify a row together. Two numbers are easily confused: cai_cd_caixa
    // is column IDQ, while column CAI_CD_CAIXA belongs to cai_cd_caixa_referencia, the shift
    // number.
    return {{TableName("FECHACAIXA"), KeyField("DTMOV"), KeyField("CODPDV"), KeyField("TURNO")},
            {
                PROP(cai_ds_turno, FieldName("TURNO")),
                PROP(cai_dt_movimento, FieldName("DTMOV")),
                PROP(cai_fl_fechado, FieldName("FECHADO")),
                PROP(cai_ds_pdv, FieldName("CODPDV")),
                PROP(cai_ds_funcionario, FieldName("MATRICULA")),
                PROP(cai_cd_caixa, FieldName("IDQ")),
                PROP(cai_cd_caixa_referencia, FieldName("CAI_CD_CAIXA")),
                PROP(cai_fl_enviado, FieldName("INTEGRACAOWEB")),
                PROP(cai_dt_preco, FieldName("DTPRECO")),
                PROP(cai_ts_fechamento, FieldName("CAI_TS_FECHAMENTO")),
                PROP(cai_ts_abertura, FieldName("CAI_TS_ABERTURA")),
                PROP(cai_fl_pendente_abertura, FieldName("CAI_FL_PENDENTE_ABERTURA")),
                PROP(cai_cd_turno, FieldName("CAI_CD_TURNO")),
                PROP(cai_fl_consolidado, FieldName("CONSOLIDADO")),
                PROP(cai_fl_liberado_data_posterior, FieldName("CAI_FL_LIBERADO_DATA_POSTERIOR")),
            }};
}

void RegistrarCaixa() {
    rtti::RegisterClass(TCaixa::ClassInfo());
}
