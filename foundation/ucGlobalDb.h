#pragma once
// Global helpers that work on connections, and the text scrambler.
// Tests: tests/foundation/ucUtilsDB_test.cpp.
#include "platform/db.h"

#include <string>

// Whether a table of exactly that name exists in any schema; false on any error.
bool TabelaExiste(db::Connection& conexao, const std::string& nomeTabela);
// The value of the connection's first parameter whose name contains the given name (without case),
// at most 100 characters; "" when none. The password entry is never handed out.
std::string ParametroConexao(const db::Connection& conexao, const std::string& nomeParametro);
// Each character's low byte combined by exclusive-or with the key's, as two lower-case hex digits.
// The key is CHAVE_CIFRA of section "SERVICOS" in $MORAVEN_ROOT/Conf/Instalacao.ini (a built-in default
// when absent; an empty key leaves the bytes as they are).
std::string CifrarHex(const std::string& texto);
