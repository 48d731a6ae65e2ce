#pragma once
// The withdrawals' time query and duplicate test, apart from the deposits'.
// Tests: tests/records/ucCofre_test.cpp.
#include "persistence/ucGenericDao.h"
#include "records/ucDepositoCofreDao.h"
#include "records/ucSaqueCofre.h"

class TsaqueCofreDao : public TGenericDAO<TsaqueCofre> {
public:
    using TGenericDAO<TsaqueCofre>::TGenericDAO;

    // Latest withdrawal time of the terminal (of every terminal when empty); today at 00:00 when none.
    TDateTime getHoraUltimosaquePorTerminal(const std::string& pTerminal);
    // The same, with pSeNenhum when there is none.
    TDateTime getHoraUltimosaquePorTerminal(const std::string& pTerminal, TDateTime pSeNenhum);
    // The newest withdrawal of the terminal (of every terminal when empty), with pAte the newest not later
    // than it; nothing when there is none.
    std::optional<TRegistroCofreRecente> getUltimosaquePorTerminal(const std::string& pTerminal,
                                                                   std::optional<TDateTime> pAte = {});
    // A withdrawal of that vendor id and terminal is stored; both compared exactly.
    bool saqueExistente(const std::string& pIdsaque, const std::string& pTerminal);
};
