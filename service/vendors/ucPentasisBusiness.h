#pragma once
// Pentasis safes: the vendor's web service lists the terminals of the station's access key and answers each
// terminal's deposits since its newest stored one. Collections are not imported.
#include "service/vendors/ucCofreAdapter.h"
#include "service/vendors/ucPentasisWsdl.h"

#include <memory>

class TPentaSisBusiness : public TCofreAdapter {
public:
    TPentaSisBusiness(db::Connection& pConexao, int32_t vPdvCdPdv);
    ~TPentaSisBusiness() override;
    // A failed call leaves it (a vendor's failure), the deposits stored before staying; a deposit that cannot
    // be read is left out alone.
    void IncluirDepositos();

private:
    std::unique_ptr<ITerminais> vWsdl;
};
