#pragma once
// The device record of a program on a computer (table sistema_dispositivo): one row per program name and
// network adapter address, refreshed by the run manager and sent to the back-office service.
#include "persistence/ucEntity.h"

#include <cstdint>
#include <string>

class TSistemaDispositivo : public TGenericEntity {
    TAVERNEL_CLASS(TSistemaDispositivo, TGenericEntity)
    int32_t sid_cd_codigo = 0;
    int32_t sid_cd_sistema_dispositivo = 0; // the back-office's id; 0 (null) until it answered one
    int32_t sid_cd_rede = 0;
    int32_t sid_cd_unidade_negocio = 0;
    std::string sid_ds_sistema;
    std::string sid_ds_dispositivo_mac;
    std::string sid_ds_dispositivo_nome;
    std::string sid_ds_versao;
    TDateTime sid_ts_cadastro;
    TDateTime sid_ts_interacao;
    std::string sid_ds_bd;
    std::string sid_ds_ip_dispositivo;
    std::string sid_ds_ip_bd;
    std::string sid_ds_ip_real;
    bool sid_bl_integracao = false;
};

// Enters TSistemaDispositivo in the registry of classes by name.
void RegistrarClasseSistemaDispositivo();
