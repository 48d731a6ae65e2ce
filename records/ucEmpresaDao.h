#pragma once
// Reads the company row: the generic Read (any key; the class has none, so the first row), and three
// queries of its own.
// Tests: tests/records/ucEmpresa_test.cpp.
#include "persistence/ucGenericDao.h"
#include "records/ucEmpresa.h"

class TEmpresaDao : public TGenericDAO<TEmpresa> {
public:
    using TGenericDAO<TEmpresa>::TGenericDAO;

    // The business unit code of every company row, as unn_cd_unidade_negocio.
    db::Result ConsultarDadosEmpresa();
    // The company's CNPJ as stored; empty when there is no row.
    std::string getCnpjEmpresa();
    // One column of the company row, typed as the database gives it; null when there is no row. The
    // name is a column of empresa, never a value: it is quoted as an identifier.
    Variant getCampoEmpresa(const std::string& psCampo);
};
