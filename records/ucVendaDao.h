#pragma once
// Data access of the sales: the generic operations on PEDIDO.
#include "persistence/ucGenericDao.h"
#include "records/ucVenda.h"

class TVendaDao : public TGenericDAO<TVenda> {
public:
    using TGenericDAO<TVenda>::TGenericDAO;
};
