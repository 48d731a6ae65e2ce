#pragma once
// Advanced safes: a POST whose JSON body carries the date window, the access key and the safe's terminal
// number answers the deposits as a JSON array. Withdrawals are not imported.
// Tests: tests/service/vendors_advanced_test.cpp.
#include "service/vendors/ucCofreAdapter.h"

#include <string>

class TAdvancedBusiness : public TCofreAdapter {
public:
    static constexpr const char* kModelo = cofre::modelo::kAdvance;
    TAdvancedBusiness(db::Connection& pConexao, int32_t vPdvCdPdv);

    // The deposits of the dates of pdtInicio (from 00:00:01) to pdtFim (to 23:59:59) at psUrl; the answer's
    // text whatever its status; a request that fails raises cofre::EFalhaCofre. The body (it carries the key)
    // is not logged.
    std::string getDados(const std::string& psUrl, TDateTime pdtInicio, TDateTime pdtFim);
    void IncluirDepositos();

private:
    cofre::TRespostaCofre Dados(const std::string& psUrl, TDateTime pdtInicio, TDateTime pdtFim);

    std::string HOST_COFRE;
    std::string ChaveAcesso;
    std::string IDCofre;
    TDateTime vUltimoDeposito;
};
