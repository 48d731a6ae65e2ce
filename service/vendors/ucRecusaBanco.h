#pragma once
// A movement or deposit that the database refuses for its own values (SQLSTATE class 22, 23 or 54: a value
// past its column, a text too long or in a wrong encoding, a check or unique rule the station added, an id
// past what an index row holds) is left out alone: its statements are undone, the refusal is logged each time
// it happens and spooled for the exception log once per run, and the caller goes on with the next one. The
// station keeps working while one vendor movement or one deposit waits for someone to look at it.
// Tests: tests/service/vendors_recusa_test.cpp, and the Perto link's in vendors_perto_test.cpp.
#include "platform/db.h"

#include <exception>
#include <functional>
#include <string>

namespace cofre {

// Where a refusal is spooled for the exception log (the service sets its run manager's spool); true when
// the spool file was written. While unset, nothing is spooled.
using TSpoolRecusa = std::function<bool(const std::string& psClasse, const std::string& psDescricao)>;
void DefinirSpoolRecusa(TSpoolRecusa pSpool);

// Spools psDescricao under the class psClasse the first time psChave is refused in this run. A run is the run
// row of this process (Aplicacao->CodigoRegistroSistema): the service starts a new process, and so a new row,
// only after a failure; a worker started anew in the same process writes a new row and spools each refusal
// once again. True when the refusal has its copy in the spool of this run, written now or before; a copy
// that could not be written (no run row, a spool folder that cannot be written) is tried again at the next
// call.
bool SpoolarRecusa(const std::string& psChave, const std::string& psClasse, const std::string& psDescricao);
// Logs "ERRO-><class of e>: <psDescricao>" at every call, and spools it as SpoolarRecusa does.
bool RegistrarRecusa(const std::string& psChave, const std::exception& e, const std::string& psDescricao);
// The same for what no exception tells (a deposit that is kept without its sangria): "ERRO-><psDescricao>"
// at every call, spooled under the class psClasse.
bool RegistrarRecusa(const std::string& psChave, const std::string& psClasse, const std::string& psDescricao);

// What a failure of the statements of one movement, deposit or sangria means, once their work is undone
// (the connection is usable): a clash on the table's own generated key raises EPassoAdiado, psChaveAtras
// followed by the server's words (the key sequence is behind the table: the step waits for the next pass); a
// refusal of their own values calls pRecusado with the failure and returns true; any other failure returns
// false, for the caller to raise.
bool Recusado(db::Connection& pConexao, const std::exception& e, const std::string& psChaveAtras,
              const std::function<void(const std::exception&)>& pRecusado);

// Runs pGravar, the statements of one movement or deposit, so that a refusal of its own values undoes them
// alone: inside a transaction they run in a savepoint of their own, and the transaction stays usable; outside
// one each statement was its own transaction already. On such a refusal pRecusado is called with the
// exception and false is returned. A clash on the table's own generated key is the key sequence's fault, not
// the movement's: the insert has put the sequence past the table's largest key and tried once more already
// (TGenericDaoBase::incluir), so a clash that still reaches here raises EPassoAdiado, which ends the step for
// this pass, and the next pass stores the movement under the next key. Any other failure (a lost connection above all) is raised as it came.
bool GravarRecusavel(db::Connection& pConexao, const std::function<void()>& pGravar,
                     const std::function<void(const std::exception&)>& pRecusado);

} // namespace cofre
