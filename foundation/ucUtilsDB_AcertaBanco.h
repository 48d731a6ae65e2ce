#pragma once
// The catalogue updater behind UtilsDB::AcertaBanco: the service catalogue, the point-of-sale catalogue with
// the registry list, and the repairs of sequences and stale pre-sales. Each step runs on the caller's
// connection, and each statement commits by itself.
// Tests: tests/foundation/AcertaBanco_test.cpp and AcertaBancoPdv_test.cpp.
#include "platform/db.h"

#include <string>

// The service catalogue (counter IDSCRIPTSERVICOS of empresa) and the database's default time zone; only on
// a database whose script registry holds no row of point-of-sale origin. A catalogue runs from its counter
// or from where this program left it (table tavernel_catalogo), whichever is further; the counter, shared
// with the family's other programs, moves only forward, only over the entries they would have applied the
// same way, and stays as it stands when it is beyond this build's catalogue. Each entry runs through
// TExecutorEntradas: at one that does not get its lock within 5 s the run stops (EBloqueioEstrutura), with
// the progress and the counter before that entry; at one whose session ended it stops recording nothing.
void AtualizaScriptsServicos(db::Connection& pConexao);
// The point-of-sale catalogue (counter IDSCRIPTPDV), under the same condition or the sibling program's
// title and with the same counting; then the registry updater with the registry list, then AcertaDados.
void AtualizaScriptsPdv(db::Connection& pConexao);
// Sequences behind the largest keys of their tables, and pre-sales left open longer than the company's
// limit. The first failure raises.
void AcertaDados(db::Connection& pConexao);
// The key sequences of the tables this program inserts into (deposito_cofre, saque_cofre, sangria_caixa),
// put past the largest key of their table when a restored or repaired database left them behind: an insert
// would clash on a key already stored. Each is left as it stands when its table cannot be read.
void AcertaSequenciasCofre(db::Connection& pConexao);
// Puts psSequencia past the largest value of psColuna in psTabela (names of the program's own mapping) when
// its next draw would give a value already stored there: the next draw gives the value after the largest.
// True when it was moved; errors reach the caller.
bool SequenciaAposMaiorChave(db::Connection& pConexao, const std::string& psSequencia,
                             const std::string& psTabela, const std::string& psColuna);
// The machine's current offset from UTC as "GMT " and whole hours, positive west of Greenwich
// (UTC-3 gives "GMT 3"), truncated toward zero.
std::string FusoHorarioGmt();
