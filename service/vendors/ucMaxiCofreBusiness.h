#pragma once
// MaxiCofre safes: one GET of the vendor's XML interface with the window, the login and the safe's code in
// the query answers one element per deposit. Withdrawals are not imported.
// Tests: tests/service/vendors_maxicofre_test.cpp.
#include "service/vendors/ucCofreAdapter.h"

#include <string>

class TMaxiCofreBusiness : public TCofreAdapter {
public:
    static constexpr const char* kModelo = cofre::modelo::kMaxi;
    TMaxiCofreBusiness(db::Connection& pConexao, int32_t vPdvCdPdv);

    // The answer's text whatever its status; "" when the request failed. The address (it carries the
    // password) is never logged.
    std::string getDados(const std::string& psUrl, bool pbPost);
    // The request that getDados sends: GET (POST with pbPost), time-out 10000 ms, gzip accepted.
    static http::Request PedidoDados(const std::string& psUrl, bool pbPost);
    void IncluirDepositos();
    // The same query as a POST with a JSON body, for today up to the day after tomorrow; the answer when
    // its status is 200, else "".
    std::string getDadosURL();

private:
    std::string HOST_COFRE;
    std::string Usuario;
    std::string Senha;
    std::string IDCofre;
};
