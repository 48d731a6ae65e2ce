#pragma once
// Approximate tax-burden rates (national, import, state, municipal) of one NCM code (table ibpt).
// Tests: tests/records/ucVendaProduto_test.cpp.
#include "persistence/ucEntity.h"

#include <string>

class TIBPT : public TGenericEntity {
    TAVERNEL_CLASS(TIBPT, TGenericEntity)
    std::string ibpt_ds_ncm;
    double ibpt_vl_pr_nacional = 0;
    double ibpt_vl_pr_importacao = 0;
    double ibpt_vl_pr_estadual = 0;
    double ibpt_vl_pr_municipal = 0;
};

void RegistrarIBPT();
