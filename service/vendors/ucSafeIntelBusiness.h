#pragma once
// SafeIntel safes: POSTs with a date window and an access key in the header "Token" answer the safe's
// deposits and its collections (stored as withdrawals) as JSON arrays.
// Tests: tests/service/vendors_safeintel_test.cpp.
#include "service/vendors/ucCofreAdapter.h"

#include <string>

class TSafeIntelBusiness : public TCofreAdapter {
public:
    static constexpr const char* kModelo = cofre::modelo::kSafeIntel;
    TSafeIntelBusiness(db::Connection& pConexao, int32_t vPdvCdPdv);

    // psUrl + "/" + the safe's id, for the dates of pdtInicio to pdtFim; the answer's text whatever its
    // status; a request that fails raises cofre::EFalhaCofre.
    std::string getDados(const std::string& psUrl, TDateTime pdtInicio, TDateTime pdtFim);
    // Deposits, then collections, each an import step of its own (a vendor's failure in one leaves the
    // other asked); the result is always empty.
    std::string IncluirDepositos();

private:
    void IncluirDepositosDoCofre();
    void IncluirColetas();
    cofre::TRespostaCofre Dados(const std::string& psUrl, TDateTime pdtInicio, TDateTime pdtFim);

    std::string HOST_DEPOSITO;
    std::string HOST_COLETA;
    std::string CHAVE_TOKEN;
    std::string COFRE_TERMINAL;
};
