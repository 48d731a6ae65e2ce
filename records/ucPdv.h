#pragma once
// A point-of-sale terminal of the station (table PDV). The service only reads terminals: by numeric code
// (IDQ), by reference (CODPDV, the three-character code that keys settings, shifts and sangrias) and by kind.
// Tests: tests/records/ucPdvCaixa_test.cpp.
#include "persistence/ucEntity.h"

#include <cstdint>
#include <string>

class TPdv : public TGenericEntity {
    TAVERNEL_CLASS(TPdv, TGenericEntity)
    int32_t pdv_cd_pdv = 0;
    std::string pdv_ds_pdv;
    std::string pdv_ds_referencia;
    std::string pdv_ds_md5;
    std::string pdv_fl_tipo; // "M" mobile, "P" forecourt
    std::string pdv_fl_pista;
    std::string pdv_fl_ativo;
    std::string pdv_fl_situacao;
    int32_t pdv_cd_estoque = 0;
    int32_t pdv_cd_sat_equipamento = 0;
    int32_t pdv_cd_centro_custo = 0;
    int32_t pdv_cd_componente_ipiranga = 0;
    std::string pdv_ds_client_id;
    std::string pdv_ds_client_secret;
    std::string pdv_ds_token_ipp;
    TDateTime pdv_ts_token_ipp;
    std::string pdv_ds_qrcode_base_64;
    std::string pdv_ds_qrcode;
    std::string pdv_ds_session_code;
    TDate pdv_dt_validade_session_code;
    int32_t pdv_cd_ppi = 0;
    int32_t pdv_cd_conta = 0;
    std::string pdv_ds_token_sanvitron;
    TDateTime pdv_ts_token_sanvitron;
};

// Enters TPdv in the registry of classes by name.
void RegistrarPdv();
