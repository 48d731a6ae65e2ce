#pragma once
// The text of an HTTP answer. Answers come in the character set they name, and often name none or the
// wrong one: stations' peers write Windows-1252. Everything the program reads of an answer goes through
// here first, so that what it parses and stores is UTF-8.
// Tests: tests/platform/peer_text_test.cpp.
#include "platform/http.h"

#include <string>
#include <string_view>

namespace http {

// The character set an answer names, in lower case: the charset of its Content-Type, else the encoding of
// the XML declaration that opens its body; "" when it names none.
std::string CharsetDaResposta(const Response& r);

// Whether a character set's name is one that is read as Windows-1252 (ISO-8859-1 and its aliases, as
// browsers read them, and Windows-1252 itself).
bool CharsetCp1252(std::string_view charset);

// The answer's body as UTF-8: converted whole from Windows-1252 when the answer names ISO-8859-1 or
// Windows-1252 (or names nothing and the fallback is one of them); from UTF-16 when the body starts with
// its byte-order mark; otherwise valid UTF-8 stays as it is and each byte that is not part of it is read
// as Windows-1252. A byte-order mark is no part of the text.
std::string TextoDaResposta(const Response& r, std::string_view charsetPadrao = "");

} // namespace http
