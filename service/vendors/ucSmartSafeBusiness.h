#pragma once
// SmartSafe safes: for each configured safe, a GET with the safe's own Authorization value answers the
// movements of a day as XML elements without a common root; each day from the safe's newest stored movement
// (at most a month back), yesterday and today are asked. Collections are not imported.
// Tests: tests/service/vendors_smartsafe_test.cpp.
#include "service/vendors/ucCofreAdapter.h"

#include <string>

class TSmartSafeBusiness : public TCofreAdapter {
public:
    static constexpr const char* kModelo = cofre::modelo::kSmartSafe;
    TSmartSafeBusiness(db::Connection& pConexao, int32_t vPdvCdPdv);

    // One safe's answer without its line feeds, whatever its status; a request that fails raises
    // cofre::EFalhaCofre.
    std::string getDados(const std::string& psenha, const std::string& psUrl);
    // The request for one safe: its Authorization value as given, a time-out of its own.
    static http::Request PedidoDados(const std::string& psenha, const std::string& psUrl);
    // "ddmmyyyy?hhnn" as "dd/mm/yyyy hh:nn:00".
    static std::string FormataData(const std::string& sData);
    void incluirDepositos();

private:
    std::string HOST_COFRE;
    std::string Senha;   // one Authorization value per safe, separated by ";"
    std::string idCofre; // the safe ids, separated by ";" in the same order
    std::string DataTeste;

    cofre::TRespostaCofre Dados(const std::string& psenha, const std::string& psUrl);
    // Stores the deposits of one answer of a safe.
    void IncluirResposta(TDepositoCofreDao& pDao, const cofre::TRespostaCofre& pResposta);
};
