#pragma once
// One withdrawal or collection taken out of the safe, as its vendor reported it (table saque_cofre).
// Tests: tests/records/ucCofre_test.cpp.
#include "persistence/ucEntity.h"

#include <cstdint>
#include <string>

class TsaqueCofre : public TGenericEntity {
    TAVERNEL_CLASS(TsaqueCofre, TGenericEntity)
    int32_t saq_cd_saque_cofre = 0;
    double saq_vl_saque = 0;
    TDateTime saq_ts_saque;
    std::string saq_ds_ref_saque; // the vendor's id of the withdrawal
    std::string saq_ds_ref_funcionario;
    std::string saq_ds_terminal;
    std::string saq_ds_num_envelope;
    std::string saq_ds_tipo;
};

void RegistrarSaqueCofre();
