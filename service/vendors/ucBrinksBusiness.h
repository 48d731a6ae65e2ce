#pragma once
// Brinks safes: the vendor's web service answers the safe's deposits from the date of its newest stored one
// as rows of an XML element.
// Tests: tests/service/vendors_brinks_test.cpp.
#include "service/vendors/ucBrinksWsdl.h"
#include "service/vendors/ucCofreAdapter.h"

#include <memory>

class TBrinksBusiness : public TCofreAdapter {
public:
    static constexpr const char* kModelo = cofre::modelo::kBrinks;
    TBrinksBusiness(db::Connection& pConexao, int32_t vPdvCdPdv);
    ~TBrinksBusiness() override;
    // Only the informative safe-data call is guarded; any other failure leaves it, the rows stored before
    // staying.
    void IncluirDepositos();

private:
    std::unique_ptr<ServiceSoap> vWsdl;
};
