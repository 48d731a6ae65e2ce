#pragma once
// An operator's login at a point of sale: operator, terminal, date, shift and the codes of what it works
// with. No table: the calling code fills it, or it loads from JSON by property name.
// Tests: tests/records/ucVendaProduto_test.cpp.
#include "persistence/ucEntity.h"

#include <cstdint>
#include <string>

class TToken : public TGenericEntity {
    TAVERNEL_CLASS(TToken, TGenericEntity)
    std::string OperadorCodigo;
    std::string OperadorNome;
    std::string OperadorCpf;
    std::string PDV_Logado;
    std::string PDV;
    TDate Data;
    std::string Turno;
    int32_t TOK_CD_CAIXA = 0;
    int32_t TOK_CD_CAIXA_FUNCIONARIO = 0;
    int32_t TOK_CD_FUNCIONARIO = 0;
    int32_t TOK_CD_PDV = 0;
    int32_t TOK_CD_PDV_Logado = 0;
    int32_t TOK_CD_COMPONENTE_IPP = 0;
    int32_t TOK_CD_EQUIPAMENTO_SAT = 0;
    std::string PDVNome;
    std::string OperadorAutorizador;
    bool isPdvEspelho = false;

    void SetTOK_CD_IDQ_CAIXA(int32_t Value) { FTOK_CD_IDQ_CAIXA = Value; }
    // The register code set above (0 when never set); its reading is traced in the log.
    int32_t TOK_CD_IDQ_CAIXA() const;

private:
    int32_t FTOK_CD_IDQ_CAIXA = 0;
};

void RegistrarToken();
