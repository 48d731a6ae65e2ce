#pragma once
// Secrets kept out of log lines, messages and dumps: a password, access key or token is written kOculto
// wherever a line would show it. Two rules say which members of a text are secrets: by name (the members a
// caller names, as written: a vendor's "psw") and by pattern (every member whose name holds SENHA,
// PASSWORD, TOKEN, SECRET or CHAVE, in any case: the back office's). One reader applies them to JSON and to
// text that is not JSON alike (an answer cut short, one followed by other bytes, an error page around a
// JSON text): wherever a quoted name is followed by a colon, the value after it (a text, a number, a word, a
// whole object or array, or what is left of the text when it is cut short) is written "****" in quotes; a
// null stays. The text is given back as it came otherwise, byte for byte.
// Tests: tests/platform/sigilo_test.cpp.
#include <string>
#include <string_view>
#include <vector>

namespace sigilo {

inline constexpr const char* kOculto = "****";

struct TRegra {
    std::vector<std::string> nomes; // by name
    bool padrao = false;            // by pattern
};

// True for the rule that marks nothing.
bool Vazia(const TRegra& pRegra);
std::string Ocultar(std::string_view psTexto, const TRegra& pRegra);
// The values that Ocultar hides in psTexto, as they stand there (a text's without its quotes): for a
// message that quotes them out of their place (a reader's "last read: ...").
std::vector<std::string> Segredos(std::string_view psTexto, const TRegra& pRegra);
// The member psNome (by name).
std::string OcultarMembro(std::string_view psTexto, const std::string& psNome);
// Every member the pattern marks.
std::string OcultarPorPadrao(std::string_view psTexto);
// Each of psValores that is not empty (a request's password, its bearer token) written kOculto wherever it
// appears in psTexto: for a message that quotes what was sent.
std::string OcultarValores(std::string psTexto, const std::vector<std::string>& psValores);

} // namespace sigilo
