#pragma once
// Pentasis safes: the vendor's web service lists the terminals of the station's access key and answers each
// terminal's deposits since its newest stored one. Collections are not imported.
// Tests: tests/service/vendors_pentasis_test.cpp.
#include "service/vendors/ucCofreAdapter.h"
#include "service/vendors/ucPentasisWsdl.h"

#include <memory>

class TPentaSisBusiness : public TCofreAdapter {
public:
    static constexpr const char* kModelo = cofre::modelo::kPentasis;
    TPentaSisBusiness(db::Connection& pConexao, int32_t vPdvCdPdv);
    ~TPentaSisBusiness() override;
    // Each terminal of the access key an import step of its own: a failed call ends that terminal's step
    // (a vendor's failure), the deposits stored before staying, and the next terminal is asked; a failed
    // terminal list leaves the import. A terminal or deposit that cannot be read is left out alone.
    void IncluirDepositos();

private:
    void ImportarTerminal(const std::string& psChave, const std::string& psTerminal);

    std::unique_ptr<ITerminais> vWsdl;
};
