#pragma once
// Data access of the sale addresses: the generic operations only.
// Tests: tests/records/ucVendaProduto_test.cpp.
#include "persistence/ucGenericDao.h"
#include "records/ucVendaEndereco.h"

class TVendaEnderecoDao : public TGenericDAO<TVendaEndereco> {
public:
    using TGenericDAO<TVendaEndereco>::TGenericDAO;
};
