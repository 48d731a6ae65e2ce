/*
 * Binds the members of TPdv to the columns of table PDV and enters the class in the registry. The
 * data access class writes part of its statements in these property names and part in the real
 * column names, so a renamed property or column has to be followed in both kinds of statement.
 */
#include "records/ucPdv.h"

#include "persistence/ucEntityDecl.h"

TAVERNEL_CLASS_INFO(TPdv, "ucPdv") {
    // Property and column names differ in the first entries: a statement on TPdv says
    // pdv_ds_referencia where one on pdv says codpdv. The client secret and the two tokens carry
    // the Sigiloso() mark; the client id, QR code and session code do not.
    return {{TableName("PDV"), KeyField("IDQ"), ReferenceField("CODPDV")},
            {
                PROP(pdv_cd_pdv, FieldName("IDQ")),
                PROP(pdv_ds_pdv, FieldName("PDV")),
                PROP(pdv_ds_referencia, FieldName("CODPDV")),
                PROP(pdv_ds_md5, FieldName("PDV_DS_MD5")),
                PROP(pdv_fl_tipo, FieldName("TIPO")),
                PROP(pdv_fl_pista, FieldName("PISTA")),
                PROP(pdv_fl_ativo, FieldName("OPERANDO")),
                PROP(pdv_fl_situacao, FieldName("SITU")),
                PROP(pdv_cd_estoque, FieldName("pdv_cd_estoque")),
                PROP(pdv_cd_sat_equipamento, FieldName("pdv_cd_sat_equipamento")),
                PROP(pdv_cd_centro_custo, FieldName("pdv_cd_centro_custo")),
                PROP(pdv_cd_componente_ipiranga, FieldName("pdv_cd_componente_ipiranga")),
                PROP(pdv_ds_client_id, FieldName("pdv_ds_client_id")),
                PROP(pdv_ds_client_secret, Sigiloso(), FieldName("pdv_ds_client_secret")),
                PROP(pdv_ds_token_ipp, Sigiloso(), FieldName("pdv_ds_token_ipp")),
                PROP(pdv_ts_token_ipp, FieldName("pdv_ts_token_ipp")),
                PROP(pdv_ds_qrcode_base_64, FieldName("pdv_ds_qrcode_base_64")),
                PROP(pdv_ds_qrcode, FieldName("pdv_ds_qrcode")),
                PROP(pdv_ds_session_code, FieldName("pdv_ds_session_code")),
                PROP(pdv_dt_validade_session_code, FieldName("pdv_dt_validade_session_code")),
                PROP(pdv_cd_ppi, FieldName("pdv_cd_ppi")),
                PROP(pdv_cd_conta, FieldName("pdv_cd_conta")),
                PROP(pdv_ds_token_sanvitron, Sigiloso(), FieldName("pdv_ds_token_sanvitron")),
                PROP(pdv_ts_token_sanvitron, FieldName("pdv_ts_token_sanvitron")),
            }};
}

void RegistrarPdv() {
    rtti::RegisterClass(TPdv::ClassInfo());
}
