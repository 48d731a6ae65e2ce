/*
 * Maps TSistemaDispositivo onto the table sistema_dispositivo, property by property, for the
 * generic data access, and offers the call that enters the class in the registry.
 */
#include "service/ucSistemaDispositivo.h"

#include "persistence/ucEntityDecl.h"

TAVERNEL_CLASS_INFO(TSistemaDispositivo, "ucSistemaDispositivo") {
    // The key query gives the largest code plus one; coalesce makes it 1 for an empty table.
    // sid_cd_rede and sid_cd_unidade_negocio carry no FieldName: the statement in
    // ucSistemaGerenciamento.cpp that creates the table has no such columns.
    return {{TableName("sistema_dispositivo"), KeyField("sid_cd_codigo"),
             GeneratedQry("select coalesce(max(sid_cd_codigo),0)+1 from sistema_dispositivo")},
            {
                PROP(sid_cd_codigo, FieldName("sid_cd_codigo")),
                PROP(sid_cd_sistema_dispositivo, FieldName("sid_cd_sistema_dispositivo")),
                PROP(sid_cd_rede),
                PROP(sid_cd_unidade_negocio),
                PROP(sid_ds_sistema, FieldName("sid_ds_sistema")),
                PROP(sid_ds_dispositivo_mac, FieldName("sid_ds_dispositivo_mac")),
                PROP(sid_ds_dispositivo_nome, FieldName("sid_ds_dispositivo_nome")),
                PROP(sid_ds_versao, FieldName("sid_ds_versao")),
                PROP(sid_ts_cadastro, FieldName("sid_ts_cadastro")),
                PROP(sid_ts_interacao, FieldName("sid_ts_interacao")),
                PROP(sid_ds_bd, FieldName("sid_ds_bd")),
                PROP(sid_ds_ip_dispositivo, FieldName("sid_ds_ip_dispositivo")),
                PROP(sid_ds_ip_bd, FieldName("sid_ds_ip_bd")),
                PROP(sid_ds_ip_real, FieldName("sid_ds_ip_real")),
                PROP(sid_bl_integracao, FieldName("sid_bl_integracao")),
            }};
}

void RegistrarClasseSistemaDispositivo() {
    rtti::RegisterClass(TSistemaDispositivo::ClassInfo());
}
