#pragma once
// What every import relies on: the time of the last stored deposit (where to start asking the vendor), the
// duplicate test, and the deposits still waiting for their sangria.
// Tests: tests/records/ucCofre_test.cpp and tests/plans/indices_planos_test.cpp.
#include "persistence/ucGenericDao.h"
#include "records/ucDepositoCofre.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The deposits without a sangria dated before the window of the automatic sangria: how many, and the oldest.
struct TForaDaJanela {
    int64_t total = 0;
    TDateTime maisAntigo;
};

// A deposit without a sangria whose date no calendar of the program reads (infinity, a year past 9999 or
// before 1): its key, the vendor's id, its amount and the date as the database writes it.
struct TDepositoDataIlegivel {
    int32_t chave = 0;
    std::string referencia;
    double valor = 0;
    std::string data;
};

// A deposit without a sangria recorded for another installation than the running one: the deposit, that
// installation's pdv_cd_pdv and its terminal (empty when no terminal has that code any more), and how many
// such deposits there are in all.
struct TDepositoDeOutraInstalacao {
    int32_t chave = 0;
    std::string referencia;
    double valor = 0;
    TDateTime data;
    int32_t pdv = 0;
    std::string terminal;
    int64_t total = 0;
};

// A sangria's report still owed: the sangria's key and printed number (empty when the sangria is no longer
// in sangria_caixa), and its deposit's vendor id and amount.
struct TRelatorioDevido {
    int32_t sangria = 0;
    std::string numero;
    bool existe = false;
    std::string referencia;
    double valor = 0;
    // The installation that owes it, its terminal's codpdv (empty when the terminal is gone), since when,
    // and how many the query found in all.
    int32_t pdv = 0;
    std::string terminal;
    TDateTime gravacao;
    int64_t total = 0;
};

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
    // Where the automatic sangria's window starts: 00:00 of the station's yesterday, on the station's clock
    // (the database server may run in another zone, and its date be another).
    static TDateTime InicioJanelaSangria();
    // The deposits that pCdPdv's installation settles: those it stored (its terminal's pdv_cd_pdv is
    // recorded beside them) and those of which no installation is recorded (stored before this was
    // recorded, or by another program). dec_ds_terminal is the vendor's safe, not the point of sale's
    // terminal, so the record is a table of the program's own; the point-of-sale's tables get no column.
    // Deposits without a sangria dated at or after pDesde, oldest first. When the table is missing and this
    // login may not create it, every pending deposit, with an error line that says so.
    TObjectList<TDepositoCofre> consultaDepositoPendenteSangria(TDateTime pDesde, int32_t pCdPdv);
    // How many of them there are.
    int64_t contaDepositoPendenteSangria(TDateTime pDesde, int32_t pCdPdv);
    // Those dated before pDesde, which no pass settles any more: the newest piLimite of them, newest first,
    // and how many there are.
    TObjectList<TDepositoCofre> consultaDepositoForaDaJanela(TDateTime pDesde, int32_t pCdPdv, int piLimite);
    TForaDaJanela contaDepositoForaDaJanela(TDateTime pDesde, int32_t pCdPdv);
    // Those the installation settles whose date the program cannot read, which none of the above holds:
    // the first piLimite by key.
    std::vector<TDepositoDataIlegivel> consultaDepositoDataIlegivel(int32_t pCdPdv, int piLimite);
    // Records that the deposit of that key was stored by pCdPdv's installation; inside the transaction
    // that stores the deposit, so that the two stand or fall together. Makes the program's table when it is
    // missing. A table this login may neither create nor write records nothing and leaves the deposit's
    // transaction as it was: the server's words, empty when the record is written.
    std::string RegistrarInstalacao(int32_t pCdDeposito, int32_t pCdPdv);
    // The deposits without a sangria dated before pDesde that another installation than pCdPdv's recorded:
    // the newest piLimite, newest first. None when the table is missing.
    std::vector<TDepositoDeOutraInstalacao> consultaDepositoDeOutraInstalacao(TDateTime pDesde,
                                                                              int32_t pCdPdv, int piLimite);

    // The report a sangria owes, recorded inside the transaction that stores the sangria (so that the two
    // stand or fall together), under a save point, in a table of the program's own made when missing. A
    // table this login may neither create nor write records nothing: the server's words, empty when the
    // record is written.
    std::string RegistrarRelatorioDevido(int32_t pCdSangria, int32_t pCdDeposito, int32_t pCdPdv);
    // The reports pCdPdv's installation still owes, oldest sangria first; none when the table is missing.
    std::vector<TRelatorioDevido> consultaRelatorioDevido(int32_t pCdPdv, int piLimite);
    // The reports another installation than pCdPdv's has owed for more than an hour (the terminal
    // renumbered, the service moved or removed): the oldest piLimite; none when the table is missing.
    std::vector<TRelatorioDevido> consultaRelatorioDevidoDeOutraInstalacao(int32_t pCdPdv, int piLimite);
    // Whether the sangria of that key still owes its report (read in the caller's transaction).
    bool RelatorioDevido(int32_t pCdSangria);
    // The report of that sangria printed or written to its file: nothing is owed any more.
    void QuitarRelatorioDevido(int32_t pCdSangria);
};

// The queries shared with the withdrawals: the latest time of a terminal's rows and the duplicate test.
TDateTime HoraUltimoRegistroCofre(db::Connection& conexao, const std::string& tabela,
                                  const std::string& colunaHora, const std::string& colunaTerminal,
                                  const std::string& pTerminal);
TDateTime HoraUltimoRegistroCofre(db::Connection& conexao, const std::string& tabela,
                                  const std::string& colunaHora, const std::string& colunaTerminal,
                                  const std::string& pTerminal, TDateTime pSeNenhum);
std::optional<TRegistroCofreRecente>
RegistroCofreRecente(db::Connection& conexao, const std::string& tabela, const std::string& colunaHora,
                     const std::string& colunaReferencia, const std::string& colunaTerminal,
                     const std::string& pTerminal, std::optional<TDateTime> pAte = {});
bool RegistroCofreExistente(db::Connection& conexao, const std::string& tabela,
                            const std::string& colunaReferencia, const std::string& colunaTerminal,
                            const std::string& pReferencia, const std::string& pTerminal);
