#pragma once
// Data access of the device records: the generic operations, nothing added.
#include "persistence/ucGenericDao.h"
#include "service/ucSistemaDispositivo.h"

class TSistemaDispositivoDao : public TGenericDAO<TSistemaDispositivo> {
public:
    using TGenericDAO<TSistemaDispositivo>::TGenericDAO;
};
