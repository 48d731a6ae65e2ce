#pragma once
// Gunnebo safes: the vendor's hosted service lists the account's safes and each safe's deposits and
// withdrawals between two times, behind a login that answers a bearer token. Also the account's car-wash
// automation (list the devices, switch one on for some minutes).
// Tests: tests/service/vendors_gunnebo_test.cpp.
#include "service/vendors/ucCofreAdapter.h"

#include <memory>
#include <string>

class TClientDataSet;

class TGunneboBusiness : public TCofreAdapter {
public:
    static constexpr const char* kModelo = cofre::modelo::kGunnebo;
    TGunneboBusiness(db::Connection& pConexao, int32_t vPdvCdPdv);

    // Logs in; the bearer token, or "" when the login failed.
    std::string getToken();
    // One request after a login of its own; the answer's text whatever its status. A request that fails
    // raises cofre::EFalhaCofre.
    std::string getDados(const std::string& psUrl, bool pbPost);
    // Stores the new movements of every safe of the account, each safe an import step of its own (a safe
    // whose vendor fails ends its own step; a failed safe list leaves the import); the result is always
    // empty.
    std::string IncluirDepositos();

    // The automation list's answer; with a dataset, one row per device appended to it (fields "id", "nome"
    // and "ducha", the caller's).
    static std::string ListaAutomacao(TClientDataSet* pCds, db::Connection& pConexao, int32_t vPdvCdPdv);
    // Switches device piAutomacao on for piMinutos minutes; the vendor's answer.
    static std::string IncluirDucha(db::Connection& pConexao, int32_t vPdvCdPdv, int32_t piAutomacao,
                                    int32_t piMinutos);
    static bool Integrar() { return false; }

private:
    void IncluirCofre(const std::string& idCofre);
    cofre::TRespostaCofre Dados(const std::string& psUrl, bool pbPost);
    cofre::TGravacao LerMovimento(const json::Value& pMovimento, TDepositoCofreDao& pDepositos,
                                  TsaqueCofreDao& pSaques);

    std::string HOST_BASE;
    std::string HOST_COFRE;
    std::string HOST_TOKEN;
    std::string Usuario;
    std::string Senha;
};
