#pragma once
// A register shift ("turno") of a terminal (table FECHACAIXA), identified by movement date, terminal and
// shift text; its number (CAI_CD_CAIXA) grows with every new shift. Flags are "S" and "N".
// Tests: tests/records/ucPdvCaixa_test.cpp.
#include "persistence/ucEntity.h"

#include <cstdint>
#include <string>

class TCaixa : public TGenericEntity {
    TAVERNEL_CLASS(TCaixa, TGenericEntity)
    std::string cai_ds_turno; // "1º TURNO", "2º TURNO", ...
    TDate cai_dt_movimento;
    std::string cai_fl_fechado;     // "S" closed, "N" open
    std::string cai_ds_pdv;         // terminal reference
    std::string cai_ds_funcionario; // operator's registration
    int32_t cai_cd_caixa = 0;
    int32_t cai_cd_caixa_referencia = 0; // the shift number
    std::string cai_fl_enviado;
    TDate cai_dt_preco;
    TDateTime cai_ts_fechamento;
    TDateTime cai_ts_abertura;
    std::string cai_fl_pendente_abertura;
    int32_t cai_cd_turno = 0; // ordinal within the movement date
    std::string cai_fl_consolidado;
    std::string cai_fl_liberado_data_posterior;
};

void RegistrarCaixa();
