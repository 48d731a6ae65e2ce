#pragma once
// A sub-term of a payment term (table SUBPRAZO): the days of sale it covers and its due day. Keyed by the
// payment term, so the read by key gives the term's first sub-term.
// Tests: tests/records/ucVendaProduto_test.cpp.
#include "persistence/ucEntity.h"

#include <cstdint>
#include <string>

class TSubPrazo : public TGenericEntity {
    TAVERNEL_CLASS(TSubPrazo, TGenericEntity)
    int32_t subpr_cd_id = 0;
    std::string subpr_ds_prazo_referencia;
    std::string subpr_ds_vendas_de;
    std::string subpr_ds_vendas_Ate;
    std::string subpr_ds_vence;
    int32_t subpr_cd_fator = 0;
    int32_t prp_cd_venc_estendido_dia = 0;
};

void RegistrarSubPrazo();
