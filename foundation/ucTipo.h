#pragma once
// Kinds of card of a payment term, and their one-letter codes by ordinal.
// Tests: tests/foundation/ucEnumConverts_test.cpp.
#include "foundation/ucEnumConverts.h"

#include <string>
#include <vector>

TAVERNEL_ENUM(TTipoCartao, TODOS, CREDITO, DEBITO, VALE, CARTEIRA_DIGITAL, PIX)

inline const std::vector<std::string> FlagsTipoCartao = {"T", "C", "D", "V", "L", "P"};
