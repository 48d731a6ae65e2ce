#pragma once
// Loading XML that comes from outside: the document is refused when its elements nest deeper than the
// readers can walk, as the JSON reader refuses deep nesting.
// Tests: tests/platform/outside_bytes_test.cpp and peer_text_test.cpp.
#include "platform/exceptions.h"

#include <pugixml.hpp>

#include <cstddef>
#include <string_view>

namespace xml {

inline constexpr size_t kMaxProfundidade = 512;

// Levels of elements below the node, the node's own children counting 1; walked without recursion.
size_t Profundidade(const pugi::xml_node& no);

// Parses the text into the document. A text that does not parse gives the parser's result as it is; a
// document nested deeper than kMaxProfundidade is emptied and raises EXmlError "Invalid XML: nesting
// deeper than 512 levels". The text is UTF-8 (an answer's text already converted, platform/http_texto.h),
// whatever its declaration says, so that nothing is converted twice.
pugi::xml_parse_result Carregar(pugi::xml_document& doc, std::string_view texto,
                                unsigned opcoes = pugi::parse_default,
                                pugi::xml_encoding codificacao = pugi::encoding_utf8);

} // namespace xml
