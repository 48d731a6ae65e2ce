#pragma once
// Reads a terminal's settings of the loyalty partner Marka (group "MARKA") in one query. A terminal
// without any key of the group reads as settings whose keys are all empty.
// Tests: tests/records/ucVendaProduto_test.cpp.
#include "persistence/ucGenericDao.h"
#include "records/ucConfigPistaMarka.h"

class TConfigPistaMarkaDao : public TGenericDAO<TConfigPistaMarka> {
public:
    using TGenericDAO<TConfigPistaMarka>::TGenericDAO;

    // pValue: the terminal's code (IDQ of PDV). A blank value takes the key's default; a null one arrives
    // as the text "null".
    std::unique_ptr<TConfigPistaMarka> Read(int32_t pValue);
};
