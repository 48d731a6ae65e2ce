#pragma once
// Data access of the tax-burden rates: the generic operations only.
// Tests: tests/records/ucVendaProduto_test.cpp.
#include "persistence/ucGenericDao.h"
#include "records/ucIBPT.h"

class TIBPTDao : public TGenericDAO<TIBPT> {
public:
    using TGenericDAO<TIBPT>::TGenericDAO;
};
