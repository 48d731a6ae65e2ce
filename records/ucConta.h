#pragma once
// An account of the station (table CONTA); one of them receives the safe's automatic sangrias.
// Tests: tests/records/ucFuncionarioConta_test.cpp.
#include "persistence/ucEntity.h"

#include <cstdint>
#include <string>

class TConta : public TGenericEntity {
    TAVERNEL_CLASS(TConta, TGenericEntity)
    int32_t con_cd_conta = 0;
    std::string con_ds_conta;
    std::string con_ds_referencia;
    bool con_bl_cheque_troco = false;
    int32_t con_cd_sequencial = 0;
    std::string con_ds_md5;
    bool con_bl_recebe_transferencia = false;
    bool con_bl_sangria_pdv = false;
    bool con_bl_sangria_cofre = false;
    std::string con_ds_chave_moraven_bank;
    int32_t con_cd_fornecedor = 0;
};

void RegistrarConta();
