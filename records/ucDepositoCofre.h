#pragma once
// One deposit into the station's smart safe as its vendor reported it (table deposito_cofre). A deposit is
// pending until dec_cd_sangria holds the key of the sangria made from it.
// Tests: tests/records/ucCofre_test.cpp.
#include "persistence/ucEntity.h"

#include <cstdint>
#include <string>

class TDepositoCofre : public TGenericEntity {
    TAVERNEL_CLASS(TDepositoCofre, TGenericEntity)
    int32_t dec_cd_deposito_cofre = 0;
    double dec_vl_deposito = 0;
    TDateTime dec_ts_deposito;
    std::string dec_ds_ref_deposito;    // the vendor's id of the deposit
    std::string dec_ds_ref_funcionario; // the vendor's id of the depositor
    std::string dec_ds_terminal;        // the vendor's id of the safe or terminal
    std::string dec_ds_num_envelope;
    std::string dec_ds_tipo;    // "C" notes read by the safe; anything else an envelope
    int32_t dec_cd_sangria = 0; // 0 (stored as null) while pending
};

void RegistrarDepositoCofre();
