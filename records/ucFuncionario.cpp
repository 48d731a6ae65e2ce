/*
 * Describes an employee to the generic persistence code: the table, its key, its reference column
 * and the column behind each field. The class has no setters and no derived values, so nothing
 * here depends on the order in which fields are filled.
 */
#include "records/ucFuncionario.h"

#include "persistence/ucEntityDecl.h"

// Queries that name TFuncionario use the member names on the left, so renaming a member means
// changing those queries too. Queries written against funcionarios itself use the column names,
// such as matr and idq, and do not follow a change made here.
TAVERNEL_CLASS_INFO(TFuncionario, "ucFuncionario") {
    // Key and reference are different columns: IDQ is the integer a login returns, MATR the text
    // an employee is looked up by.
    return {{TableName("FUNCIONARIOS"), KeyField("IDQ"), ReferenceField("MATR")},
            {
                PROP(fun_cd_funcionario, FieldName("IDQ")),
                PROP(fun_ds_funcionario, FieldName("NOME")),
                PROP(fup_ds_identfid, FieldName("CARTAOIDENTFID")),
                PROP(fup_ds_registro_cartao_identifid, FieldName("CODIGO_EXTERNO")),
                PROP(fun_fl_inativo, FieldName("INATIVO")),
                PROP(fun_ds_referencia, FieldName("MATR")),
                PROP(fun_ds_senha, Sigiloso(), FieldName("SENHA")),
                PROP(fun_ds_cpf, FieldName("CPF")),
                PROP(fun_ds_rotinaspdv, FieldName("ROTINASPDV")),
                PROP(fun_ds_ref_cofre, FieldName("fun_ds_ref_cofre")),
                PROP(fun_fl_expira_senha, FieldName("FUN_FL_EXPIRA_SENHA")),
                PROP(fun_dt_expira_senha, FieldName("FUN_DT_EXPIRA_SENHA")),
                PROP(fun_cd_dias_expira_senha, FieldName("FUN_CD_DIAS_EXPIRA_SENHA")),
                PROP(fun_vl_desconto_maximo, FieldName("FUN_VL_DESCONTO_MAXIMO")),
                PROP(fun_ds_md5_cartao_idf, FieldName("fun_ds_md5_cartao_idf")),
                PROP(fun_ds_md5, FieldName("fun_ds_md5")),
                PROP(fun_tm_inicio_turno, FieldName("fun_tm_inicio_turno")),
                PROP(fun_tm_final_turno, FieldName("fun_tm_final_turno")),
                PROP(fun_vl_desconto_cargo, FieldName("FUN_VL_DESCONTO_CARGO")),
                PROP(fun_fl_limite_vale, FieldName("fun_fl_limite_vale")),
                PROP(fun_ds_foto, FieldName("foto")),
                PROP(fun_vl_limite_reais_disponivel, FieldName("fun_vl_limite_reais_disponivel")),
                PROP(fun_fl_integracaoweb, FieldName("fun_ds_integracaoweb")),
            }};
}

void RegistrarFuncionario() {
    rtti::RegisterClass(TFuncionario::ClassInfo());
}
