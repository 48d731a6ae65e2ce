#pragma once
// Data access of the terminals: the generic reads by code and by reference, and the lookups below.
// Tests: tests/records/ucPdvCaixa_test.cpp.
#include "persistence/ucGenericDao.h"
#include "records/ucPdv.h"

class TPdvDao : public TGenericDAO<TPdv> {
public:
    using TGenericDAO<TPdv>::TGenericDAO;

    // Code, name and reference (under the property names) of the mobile terminals, by reference.
    db::Result ConsultaPDVMobile();
    // The terminal of a reference; an empty record when none has it.
    std::unique_ptr<TPdv> ReadReferencia(const std::string& pPdvDsReferencia);
    // Every terminal, by reference.
    TObjectList<TPdv> Consultar();
    // Code of a terminal whose setting TEF_NUMERO_TERMINAL is exactly the number; 0 when none.
    int32_t getPdvCdPdvPorNumeroTerminal(const std::string& pNumeroTerminal);
    // Account of the terminal of a reference; 0 when there is no terminal or no account.
    int32_t getConta(const std::string& pPdvDsReferencia);
};
