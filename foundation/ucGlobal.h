#pragma once
// Global helpers of the program: log writers, command-line switches and process control, text and number
// helpers, the application descriptor and message boxes, and the dataset XML recognisers.
// Each block below is kept by the module that implements it.
#include <string>

// ---- log files -------------------------------------------------------------------------------------------

// ---- command line, debug mode, process control -----------------------------------------------------------

// ---- text and number helpers -----------------------------------------------------------------------------

// ---- application descriptor, message boxes, status texts -------------------------------------------------

// ---- dataset XML (EhXml, XmlParaJson) ---------------------------------------------------------------------

// ---- database helpers (TabelaExiste, ParametroConexao, CifrarHex) live in foundation/ucGlobalDb.h ---------
