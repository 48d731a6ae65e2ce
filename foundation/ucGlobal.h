#pragma once
// Global helpers of the program: log writers, command-line switches and process control, text and number
// helpers, the application descriptor and message boxes, and the dataset XML recognisers.
// Each block below is kept by the module that implements it.
#include "platform/datetime.h"

#include <string>

// ---- log files -------------------------------------------------------------------------------------------
// One text file per hour: $MORAVEN_ROOT/LOG/<program>/yyyy/mm/dd/<program>_<y><m><d><h>.txt, each line
// "yyyy-mm-dd hh:nn:ss.zzz <message>" opened, appended and closed on its own. Writers never throw.

// Appends the message with its accents replaced (RemoverAcentos); a blank message writes nothing.
void EscreverLog(const std::string& psMensagem);
// EscreverLog of "ERRO->" followed directly by the message.
void EscreverLogErro(const std::string& psMensagem);
// The writers' common step at a given moment (they pass Now()): the message is written as given.
void GravarLinhaLog(const std::string& psMensagem, TDateTime agora);
// Path of the current hour's file; creates nothing.
std::string CaminhoArquivoLog();
std::string CaminhoArquivoLog(TDateTime agora);
// The executable's file name up to its first "." (the whole name when it has none).
std::string NomeExecutavel();
// Accented letters of the log's table replaced by their plain letter; every other character kept.
std::string RemoverAcentos(const std::string& psTexto);
// Trimmed, then "0" put in front until the length reaches the size; a longer text is kept whole.
std::string ZerosEsquerda(const std::string& psTexto, int piTamanho);

// ---- command line, debug mode, process control -----------------------------------------------------------

// ---- text and number helpers -----------------------------------------------------------------------------

// ---- application descriptor, message boxes, status texts -------------------------------------------------

// ---- dataset XML (EhXml, XmlParaJson) ---------------------------------------------------------------------

// ---- database helpers (TabelaExiste, ParametroConexao, CifrarHex) live in foundation/ucGlobalDb.h ---------
