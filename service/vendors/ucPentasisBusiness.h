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
    // Catches nothing: a failed call or a database error leaves it, the deposits stored before staying.
    void IncluirDepositos();

private:
    std::unique_ptr<ITerminais> vWsdl;
};
