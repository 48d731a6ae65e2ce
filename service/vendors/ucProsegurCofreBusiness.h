#pragma once
// Prosegur safes: the product family's back-office service relays the request to the vendor and answers the
// deposits already shaped as rows of deposito_cofre, for the last 179 days.
// Tests: tests/service/vendors_prosegur_test.cpp.
#include "service/vendors/ucCofreAdapter.h"

#include <memory>
#include <string>

class TEmpresa;

class TProsegurCofreBusiness : public TCofreAdapter {
public:
    static constexpr const char* kModelo = cofre::modelo::kProsegur;
    TProsegurCofreBusiness(db::Connection& pConexao, int32_t vPdvCdPdv);
    ~TProsegurCofreBusiness() override;

    void IncluirDepositos();
    // The relayed answer's body when its status is 200 to 299, "" otherwise (through the process's relay
    // module udmCofre); a relay that fails raises cofre::EFalhaCofre.
    std::string getDados(int32_t pFilial, TDateTime pDataHora);

private:
    cofre::TRespostaCofre Dados(int32_t pFilial, TDateTime pDataHora);
    void DefinePeriodo();

    std::unique_ptr<TEmpresa> vEmpresa;
    std::string IDCofre; // kept, not used by the import
    TDateTime vUltimoDeposito;
    TDateTime vDataInicio, vDataFim;
};
