#pragma once
// The safe business of one terminal for one pass of the worker: it reads the terminal and its settings once,
// runs the import of the vendor that COFRE_MODELO names (or switches the Perto link's server on), and issues
// the automatic sangria of every pending deposit.
//
// A vendor adapter is a class with a constructor (db::Connection&, int32_t terminal code), an import
// operation IncluirDepositos() (incluirDepositos() for one vendor) and its name of cofre::modelo
// (records/ucConfigPistaCofre.h) as kModelo; it is wired by one line of the table in ucCofreBusiness.cpp,
// under that name.
#include "platform/datetime.h"
#include "platform/db.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TPdv;
class TConfigPistaCofre;
class TConfigPistaPDV;
class TSangriaDao;
class TDepositoCofreDao;
class TDepositoCofre;

// One import of a vendor for a terminal.
using TImportacaoCofre = std::function<void(db::Connection& pConexao, int32_t vPdvCdPdv)>;

// The adapter class T as an import.
template <class T> TImportacaoCofre ImportacaoDe() {
    return [](db::Connection& pConexao, int32_t vPdvCdPdv) {
        T adaptador(pConexao, vPdvCdPdv);
        if constexpr (requires { adaptador.IncluirDepositos(); })
            adaptador.IncluirDepositos();
        else
            adaptador.incluirDepositos();
    };
}

class TCofreBusiness {
public:
    // Reads the terminal by key, its safe settings and its terminal settings; a failing read raises.
    TCofreBusiness(db::Connection& pConexao, int32_t vPdvCdPdv);
    ~TCofreBusiness();

    // The vendor import of this pass. A vendor's failure ends that import with one "ERRO->" line naming the
    // vendor, the safe or account, the request and the cause; a failure of the database is raised. A
    // terminal without COFRE_MODELO, or with a value no vendor serves, is told with a line at every pass.
    void ImportarDepositos();
    // First prints the reports owed from before (a sangria stored before an interruption), then, when
    // COFRE_SANGRIA_AUTOMATICA is on (ChaveSim): names the deposits no window holds, then issues and
    // prints one sangria per pending deposit of the window, each in a unit of work of its own. A deposit
    // whose values the database refuses is logged and spooled and the others go on; a sangria key that
    // still clashes postpones the rest of the pass (EPassoAdiado); any other failure is raised.
    void EmitirSangria();

    // The values of COFRE_MODELO that name a vendor, in the order they are compared.
    static const std::vector<std::string>& Modelos();
    // Puts another import in place of a vendor's (the Perto link is not one of them); false for a value that
    // names no vendor. An empty function means the vendor has no adapter in this build.
    static bool DefinirImportacao(const std::string& psModelo, TImportacaoCofre importacao);
    // Every vendor's own import back in its place.
    static void RestaurarImportacoes();

    // The Perto link's server, in the modes that have one: whether it listens, and switching it on for the
    // installation of a terminal (its pdv_cd_pdv), which stores the safe's records and settles them.
    static void DefinirServidorPerto(std::function<bool()> ativo, std::function<void(int32_t)> ativar);

private:
    // The deposit's sangria stored and the deposit settled, as one unit of work: the sangria's key, or 0 when
    // the deposit was skipped.
    int32_t EmitirSangriaDeposito(TDepositoCofre& deposito);
    // After a commit whose answer was lost: whether the deposit's sangria was stored, by the transaction's
    // status on a new session or else by the deposit's link, with the deposit's line; an outcome that cannot
    // be told is an "ERRO->" line naming the deposit and the sangria's printed number.
    bool SangriaGravadaAposPerda(const db::ECommitUnknown& e, const TDepositoCofre& deposito,
                                 int32_t piControle);
    // The deposits this installation settles that are dated before pDesde, the start of the window, and
    // still have no sangria: one "ERRO->" line each (the newest, within a bound, then a count), at every
    // pass, each recorded once per run in the exception log.
    void NomearForaDaJanela(TDateTime pDesde);
    // The deposits this installation settles dated where the program's calendar does not reach (infinity, a
    // year past 9999 or before 1), which no window holds: one "ERRO->" line each, the same way.
    void NomearDataIlegivel();
    // The deposits without a sangria that another installation recorded, past the window: one "ERRO->" line
    // each with that installation's terminal, the amount, date and key (the newest, within a bound, then a
    // count), at every pass.
    void NomearDeOutraInstalacao(TDateTime pDesde);
    // The reports another installation has owed for more than an hour: one "ERRO->" line each (the oldest,
    // within a bound, then a count) with that installation's terminal, at every pass.
    void NomearRelatoriosDeOutraInstalacao();
    // The reports this installation still owes from before (a process ended between a sangria's commit and
    // its report, or no copy reached the paper nor a file), each with its deposit's line.
    void ImprimirRelatoriosDevidos();
    // The safe or account of the terminal's settings, for the vendor failure lines.
    std::string AlvoDoCofre() const;
    // The stored sangria's report, in the copies the terminal's settings ask for, and the deposit's one line
    // that tells its id, amount, the sangria's printed number and what became of the report ("ERRO->" when
    // a copy was not printed), and whether it was owed from before an interruption. Once a copy is printed
    // or written to its file, nothing is owed.
    void ImprimirSangria(int32_t piControle, const std::string& psReferencia, double pValor,
                         const std::string& psNumero, bool pbAposInterrupcao);

    db::Connection* vConexao;
    // The printed number of the sangria that EmitirSangriaDeposito stored last.
    std::string vNumeroEmitido;
    // Whether that sangria's report is recorded as owed, and whether the pass said that it cannot be.
    bool vDevidoRegistrado = false;
    bool vAvisoSemDevido = false;
    std::unique_ptr<TPdv> vPdv;
    std::unique_ptr<TConfigPistaCofre> vConfig;
    std::unique_ptr<TSangriaDao> vSangriaDao;
    std::unique_ptr<TDepositoCofreDao> vDepositoDao;
    std::unique_ptr<TConfigPistaPDV> vConfigPDV;
};
