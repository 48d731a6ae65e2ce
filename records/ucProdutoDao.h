#pragma once
// Data access of the products: the generic operations on PRODUTOS (by IDQ, by reference CODPRO).
#include "persistence/ucGenericDao.h"
#include "records/ucProduto.h"

class TProdutoDao : public TGenericDAO<TProduto> {
public:
    using TGenericDAO<TProduto>::TGenericDAO;
};
