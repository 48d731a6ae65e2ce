/*
 * Builds the run-time description of each fixture record and hands it to the type registry. Each
 * description is a pair: first the attributes of the class as a whole, such as its table, its keys
 * and the query for a new key, then the list of properties with the column each one maps to. The
 * tests read these lists by position, so the order of attributes and of properties is part of what
 * they check. Once RegistrarClasses has run, a record can be found and created from its unit and
 * class name joined by a dot, as in ucCaixa.TCaixa.
 */
#include "tests/persistence/fixture_classes.h"

#include "persistence/ucEntityDecl.h"

namespace fixture {

// The row's key is the integer IDQ, while CODPDV is a second, textual identifier. ReferenceField
// stands on the class here, so GetValueReferenceFieldTable, which looks at properties, gives an
// empty text for this record.
TAVERNEL_CLASS_INFO(TPdv, "ucPdv") {
    return {{TableName("PDV"), KeyField("IDQ"), ReferenceField("CODPDV")},
            {
                PROP(pdv_cd_pdv, FieldName("IDQ")),
                PROP(pdv_ds_pdv, FieldName("PDV")),
                PROP(pdv_ds_referencia, FieldName("CODPDV")),
                PROP(pdv_fl_tipo, FieldName("TIPO")),
            }};
}

// Three KeyField attributes form one composite key, in the order DTMOV, CODPDV, TURNO.
// cai_cd_caixa_referencia is mapped but is no part of it. With TableName that makes four class
// attributes, a count the attribute test relies on.
TAVERNEL_CLASS_INFO(TCaixa, "ucCaixa") {
    return {{TableName("FECHACAIXA"), KeyField("DTMOV"), KeyField("CODPDV"), KeyField("TURNO")},
            {
                PROP(cai_cd_caixa_referencia, FieldName("cai_cd_caixa")),
                PROP(cai_dt_movimento, FieldName("DTMOV")),
                PROP(cai_ds_pdv, FieldName("CODPDV")),
                PROP(cai_ds_turno, FieldName("TURNO")),
                PROP(cai_fl_fechado, FieldName("FECHADO")),
                PROP(cai_ds_funcionario, FieldName("MATRICULA")),
            }};
}

// Some properties map to a column of another name, such as fup_ds_identfid to CARTAOIDENTFID, and
// others to a column named like themselves. A translation must therefore go through FieldName and
// cannot reuse the property name.
TAVERNEL_CLASS_INFO(TFuncionario, "ucFuncionario") {
    return {{TableName("FUNCIONARIOS"), KeyField("IDQ"), ReferenceField("MATR")},
            {
                PROP(fun_cd_funcionario, FieldName("IDQ")),
                PROP(fun_ds_referencia, FieldName("MATR")),
                PROP(fun_ds_ref_cofre, FieldName("fun_ds_ref_cofre")),
                PROP(fup_ds_identfid, FieldName("CARTAOIDENTFID")),
                PROP(fun_ds_md5, FieldName("fun_ds_md5")),
                PROP(fun_ds_md5_cartao_idf, FieldName("fun_ds_md5_cartao_idf")),
            }};
}

TAVERNEL_CLASS_INFO(TConta, "ucConta") {
    return {{TableName("CONTA"), KeyField("IDQ")}, {PROP(con_cd_conta, FieldName("IDQ"))}};
}

// IDQ is mapped as a column, yet no KeyField names it, so the class counts as one without a key.
TAVERNEL_CLASS_INFO(TEmpresa, "ucEmpresa") {
    return {{TableName("EMPRESA")},
            {
                PROP(unn_cd_unidade_negocio, FieldName("IDQ")),
                PROP(unn_ds_fantasia, FieldName("FANTASIA")),
            }};
}

// The unit name has a capital S where the class name has a small one: dropping the T from
// TsaqueCofre leaves saqueCofre, not SaqueCofre.
TAVERNEL_CLASS_INFO(TsaqueCofre, "ucSaqueCofre") {
    return {{TableName("saque_cofre"), KeyField("saq_cd_saque_cofre")},
            {PROP(saq_cd_saque_cofre, FieldName("saq_cd_saque_cofre"))}};
}

// New keys come from the sequence query in GeneratedQry. ForeingKey stands before FieldName on
// dec_cd_sangria, the order in which it takes effect.
TAVERNEL_CLASS_INFO(TDepositoCofre, "ucDepositoCofre") {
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

// Order matters in this list: the tests expect reg_cd_registro first and Positivo last. PROP_SET
// sends writes through SetDerivado, so reg_ds_derivado follows along, and PROP_GET leaves Positivo
// without a setter. The TypeName on reg_vl_duplo makes it report Double where a plain double field
// reports Real.
TAVERNEL_CLASS_INFO(TRegistroTeste, "ucRegistroTeste") {
    return {{TableName("PST_REGISTRO"), KeyField("REG_CD_REGISTRO"),
             GeneratedQry("select nextval('PST_REGISTRO_REG_CD_REGISTRO_SEQ')")},
            {
                PROP(reg_cd_registro, FieldName("reg_cd_registro")),
                PROP(reg_cd_grande, FieldName("reg_cd_grande")),
                PROP(reg_vl_valor, Truncar(2), FieldName("reg_vl_valor")),
                PROP(reg_vl_duplo, rtti::TypeName("Double"), FieldName("reg_vl_duplo")),
                PROP(reg_ts_momento, FieldName("reg_ts_momento")),
                PROP(reg_dt_dia, FieldName("reg_dt_dia")),
                PROP(reg_hr_hora, FieldName("reg_hr_hora")),
                PROP(reg_bl_ativo, FieldName("reg_bl_ativo")),
                PROP(reg_ds_nome, FieldName("reg_ds_nome")),
                PROP(reg_cd_pai, ForeingKey(), FieldName("reg_cd_pai")),
                PROP(reg_cd_tarde, FieldName("reg_cd_tarde"), ForeingKey()),
                PROP(reg_ds_criador, ReadOnly(), FieldName("reg_ds_criador")),
                PROP(reg_ds_copia, FieldName("reg_ds_copia"), FieldName("reg_ds_copia2")),
                PROP(reg_ds_senha, Sigiloso(), FieldName("reg_ds_senha")),
                PROP_SET(reg_nr_derivado, SetDerivado, FieldName("reg_nr_derivado")),
                PROP(reg_ds_derivado),
                PROP(reg_en_situacao, rtti::TypeName("TSituacao")),
                PROP_GET(Positivo, Positivo),
            }};
}

// Lists its own property alone; the inherited ones are taken from the description of
// TRegistroTeste and follow after it.
TAVERNEL_CLASS_INFO(TRegistroFilho, "ucRegistroFilho") {
    return {{TableName("pst_registro"), KeyField("reg_cd_registro")}, {PROP(fil_ds_extra)}};
}

// The key order (turno, movimento, pdv) differs on purpose-built data from the property order
// (movimento, pdv, turno), so a mix-up of the two shows in the results.
TAVERNEL_CLASS_INFO(TTurnoTeste, "ucTurnoTeste") {
    return {{TableName("pst_turno"), KeyField("tur_ds_turno"), KeyField("tur_dt_movimento"),
             KeyField("tur_ds_pdv")},
            {
                PROP(tur_dt_movimento, FieldName("tur_dt_movimento")),
                PROP(tur_ds_pdv, FieldName("tur_ds_pdv")),
                PROP(tur_ds_turno, FieldName("tur_ds_turno")),
                PROP(tur_ds_funcionario, FieldName("tur_ds_funcionario")),
                PROP(tur_vl_total, FieldName("tur_vl_total")),
            }};
}

TAVERNEL_CLASS_INFO(TConfigTeste, "ucConfigTeste") {
    return {{TableName("pst_config")},
            {
                PROP(cfg_ds_nome, FieldName("cfg_ds_nome")),
                PROP(cfg_ds_valor, FieldName("cfg_ds_valor")),
            }};
}

// No property carries the Sigiloso attribute that reg_ds_senha has, so only the column names can
// tell the secrets here from the rest.
TAVERNEL_CLASS_INFO(TSegredoTeste, "ucSegredoTeste") {
    return {{TableName("pin_segredo"), KeyField("pin_cd_produto")},
            {
                PROP(pin_cd_produto, FieldName("pin_cd_produto")),
                PROP(pin_ds_nome, FieldName("pin_ds_nome")),
                PROP(chave_acesso, FieldName("chave_acesso")),
                PROP(seg_ts_token_validade, FieldName("seg_ts_token_validade")),
                PROP(seg_ds_token, FieldName("seg_ds_token")),
                PROP(seg_ds_pin, FieldName("seg_ds_pin")),
                PROP(senha, FieldName("senha")),
            }};
}

TAVERNEL_CLASS_INFO(TVarianteTeste, "ucVarianteTeste") {
    return {{TableName("pst_variante"), KeyField("var_cd_variante")},
            {
                PROP(var_cd_variante, FieldName("var_cd_variante")),
                PROP(var_vr_valor, FieldName("var_vr_valor")),
            }};
}

// Neither a table nor a column is given: the property names themselves are matched against the
// names in a packet. QTDE_VIAS and CODIGO_NUMERICO are written through their setters, so the first
// also updates Vias and the second can throw while a packet is loading.
TAVERNEL_CLASS_INFO(TConfigPacoteTeste, "ucConfigPacoteTeste") {
    return {{},
            {
                PROP(COFRE_ATIVO),
                PROP(COFRE_MODELO),
                PROP_SET(QTDE_VIAS, SetQtdeVias),
                PROP(VALOR_MAXIMO, rtti::TypeName("Double")),
                PROP(CODIGO_LONGO),
                PROP(SITUACAO, rtti::TypeName("TSituacao")),
                PROP(Vias),
                PROP(LIGADO),
                PROP(INICIO),
                PROP_SET(CODIGO_NUMERICO, SetCodigoNumerico),
            }};
}

// KeyField("x") differs from the name of the property it stands on, so the attribute's text and
// the property's name can be told apart.
TAVERNEL_CLASS_INFO(TReferenciaTeste, "ucReferenciaTeste") {
    return {{},
            {
                PROP(ref_cd_codigo, KeyField("x")),
                PROP(ref_ds_chave, KeyField("ref_ds_chave")),
                PROP(ref_ds_referencia, ReferenceField("ref_ds_referencia")),
            }};
}

// The registry is given the same objects that ClassInfo returns, and the tests compare their
// addresses. A new fixture class has to be added to this list before it can be created by name.
void RegistrarClasses() {
    for (const rtti::TRttiClass* c :
         {&TPdv::ClassInfo(), &TCaixa::ClassInfo(), &TFuncionario::ClassInfo(), &TConta::ClassInfo(),
          &TEmpresa::ClassInfo(), &TsaqueCofre::ClassInfo(), &TDepositoCofre::ClassInfo(),
          &TRegistroTeste::ClassInfo(), &TRegistroFilho::ClassInfo(), &TTurnoTeste::ClassInfo(),
          &TConfigTeste::ClassInfo(), &TSegredoTeste::ClassInfo(), &TVarianteTeste::ClassInfo(),
          &TConfigPacoteTeste::ClassInfo(), &TReferenciaTeste::ClassInfo()})
        rtti::RegisterClass(*c);
}

} // namespace fixture
