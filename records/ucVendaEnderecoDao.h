#pragma once
// Data access of the sale addresses: the generic operations only.
#include "persistence/ucGenericDao.h"
#include "records/ucVendaEndereco.h"

class TVendaEnderecoDao : public TGenericDAO<TVendaEndereco> {
public:
    using TGenericDAO<TVendaEndereco>::TGenericDAO;
};
