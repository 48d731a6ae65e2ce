#pragma once
// Lookups of accounts: the one that receives the safe's sangrias, by reference, by bank key.
// Tests: tests/records/ucFuncionarioConta_test.cpp.
#include "persistence/ucGenericDao.h"
#include "records/ucConta.h"

class TContaDao : public TGenericDAO<TConta> {
public:
    using TGenericDAO<TConta>::TGenericDAO;

    // The account flagged for the safe's sangrias with the lowest code; an empty record when none is.
    std::unique_ptr<TConta> contaSangriaCofre();
    // By reference, without regard to case.
    std::unique_ptr<TConta> contaPorReferencia(const std::string& psReferencia);
    // By the account's key at the bank service, without regard to case.
    std::unique_ptr<TConta> contaPorChave(const std::string& con_ds_chave_moraven_bank);
    // Code and name of the accounts that supply terminals, as the dataset XML packet.
    Variant ListaContaComSuprimentoAtivo();
};
