#pragma once
// Reads a terminal's safe settings (group "COFRE") in one query. A terminal without any row of the group
// reads as settings whose keys are all empty: no vendor matches and no sangria is issued.
// Tests: tests/records/ucCofre_test.cpp and ucConfigPistaPDV_test.cpp.
#include "persistence/ucGenericDao.h"
#include "records/ucConfigPistaCofre.h"

class TConfigPistaCofreDao : public TGenericDAO<TConfigPistaCofre> {
public:
    using TGenericDAO<TConfigPistaCofre>::TGenericDAO;

    // pValue: the terminal's code (pdv_cd_pdv). A blank value takes the key's default; a null one arrives
    // as the text "null".
    std::unique_ptr<TConfigPistaCofre> Read(int32_t pValue);
};
