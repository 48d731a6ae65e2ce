#pragma once
// ProtegeCofre safes: a GET with the equipment id, the company's CNPJ and a 180-day window, under basic
// authentication and optionally through an HTTP proxy, answers the deposits as a JSON array. Withdrawals are
// not imported.
// Tests: tests/service/vendors_protegecofre_test.cpp.
#include "service/vendors/ucCofreAdapter.h"

#include <memory>
#include <string>

class TEmpresa;
namespace http {
struct Proxy;
}

class TProtegeCofreBusiness : public TCofreAdapter {
public:
    static constexpr const char* kModelo = cofre::modelo::kProtege;
    TProtegeCofreBusiness(db::Connection& pConexao, int32_t vPdvCdPdv);
    ~TProtegeCofreBusiness() override;

    // The answer's text whatever its status; a request that fails raises cofre::EFalhaCofre. The address is
    // not logged.
    std::string getDados(const std::string& psUrl, bool pbPost);
    // The same request through the shared REST client, request and authenticator of the process's relay
    // module udmCofre (which keep these settings afterwards); its time-out is the module's request's.
    std::string getDadosDM(const std::string& psUrl, bool pbPost);
    void IncluirDepositos();

private:
    cofre::TRespostaCofre Dados(const std::string& psUrl, bool pbPost);
    void DefinirPeriodo();
    http::Proxy Proxy() const;

    std::unique_ptr<TEmpresa> vEmpresa;
    bool usaProxy = false;
    std::string HOST_COFRE;
    std::string Usuario;
    std::string Senha;
    std::string IDCofre;
    std::string CnpjEmpresa;
    std::string sDataInicio, sDataFim;
    TDateTime vDataInicio, vDataFim;
};
