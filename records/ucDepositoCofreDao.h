#pragma once
// What every import relies on: the time of the last stored deposit (where to start asking the vendor), the
// duplicate test, and the deposits still waiting for their sangria.
#include "persistence/ucGenericDao.h"
#include "records/ucDepositoCofre.h"

#include <optional>
#include <string>

// The newest row of a terminal's movements: its time, the vendor's id and the terminal it is stored under.
struct TRegistroCofreRecente {
    TDateTime hora;
    std::string referencia;
    std::string terminal;
};

class TDepositoCofreDao : public TGenericDAO<TDepositoCofre> {
public:
    using TGenericDAO<TDepositoCofre>::TGenericDAO;

    // Latest deposit time of the terminal (of every terminal when empty); today at 00:00 of the
    // database's clock when there is none.
    TDateTime getHoraUltimoDepositoPorTerminal(const std::string& pTerminal);
    // The same, with pSeNenhum when there is none (a start the caller computes on the station's clock).
    TDateTime getHoraUltimoDepositoPorTerminal(const std::string& pTerminal, TDateTime pSeNenhum);
    // The newest deposit of the terminal (of every terminal when empty), with pAte the newest not later than
    // it; nothing when there is none.
    std::optional<TRegistroCofreRecente> getUltimoDepositoPorTerminal(const std::string& pTerminal,
                                                                      std::optional<TDateTime> pAte = {});
    // A deposit of that vendor id and terminal is stored; both compared exactly. An empty terminal finds
    // a deposit stored without one.
    bool DepositoExistente(const std::string& pIdDeposito, const std::string& pTerminal);
    // Deposits without a sangria made since yesterday 00:00, oldest first.
    TObjectList<TDepositoCofre> consultaDepositoPendenteSangria();
};

// The queries shared with the withdrawals: the latest time of a terminal's rows and the duplicate test.
TDateTime HoraUltimoRegistroCofre(db::Connection& conexao, const std::string& tabela, const std::string& colunaHora,
                                  const std::string& colunaTerminal, const std::string& pTerminal);
TDateTime HoraUltimoRegistroCofre(db::Connection& conexao, const std::string& tabela,
                                  const std::string& colunaHora, const std::string& colunaTerminal,
                                  const std::string& pTerminal, TDateTime pSeNenhum);
std::optional<TRegistroCofreRecente> RegistroCofreRecente(db::Connection& conexao, const std::string& tabela,
                                                          const std::string& colunaHora,
                                                          const std::string& colunaReferencia,
                                                          const std::string& colunaTerminal,
                                                          const std::string& pTerminal,
                                                          std::optional<TDateTime> pAte = {});
bool RegistroCofreExistente(db::Connection& conexao, const std::string& tabela, const std::string& colunaReferencia,
                            const std::string& colunaTerminal, const std::string& pReferencia,
                            const std::string& pTerminal);
