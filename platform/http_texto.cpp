/*
 * Turns the raw bytes of an HTTP answer into UTF-8 text. TextoDaResposta tests for byte-order
 * marks first, so a UTF-16 mark outranks whatever charset the answer names. Without one,
 * CharsetDaResposta looks in the Content-Type, then in the XML declaration, and the caller's
 * fallback counts when both give nothing. The resulting name decides one thing: whether the whole
 * body goes through the Windows-1252 conversion.
 */
#include "platform/http_texto.h"

#include "platform/text.h"

#include <algorithm>

namespace http {

namespace {

std::string SemAspas(std::string s) {
    s = text::Trim(s);
    // The size test keeps a lone quote, which is both front and back, from being stripped as a
    // pair.
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        s = s.substr(1, s.size() - 2);
    return text::Trim(s);
}

// "text/html; charset=ISO-8859-1" -> "iso-8859-1".
std::string CharsetDoTipo(const std::string& contentType) {
    for (const std::string& parametro : text::Split(contentType, ';')) {
        const size_t igual = parametro.find('=');
        // The first charset parameter decides even when its value is empty; the "" then sends
        // CharsetDaResposta on to the XML declaration.
        if (igual != std::string::npos && text::SameText(text::Trim(parametro.substr(0, igual)), "charset"))
            return text::LowerCase(SemAspas(parametro.substr(igual + 1)));
    }
    return "";
}

// The encoding of a body that opens with an XML declaration ("<?xml version="1.0" encoding="..."?>").
std::string EncodingDaDeclaracao(std::string_view corpo) {
    if (corpo.substr(0, 3) == "\xEF\xBB\xBF") corpo.remove_prefix(3);
    while (!corpo.empty() && static_cast<unsigned char>(corpo.front()) <= ' ')
        corpo.remove_prefix(1);
    if (corpo.substr(0, 5) != "<?xml") return "";
    // Cutting at "?>" keeps an "encoding" further down the document from being taken for the
    // declaration's.
    const std::string_view declaracao = corpo.substr(0, corpo.find("?>"));
    const size_t at = declaracao.find("encoding");
    if (at == std::string_view::npos) return "";
    size_t i = at + 8;
    while (i < declaracao.size() && (declaracao[i] == ' ' || declaracao[i] == '='))
        ++i;
    if (i >= declaracao.size() || (declaracao[i] != '"' && declaracao[i] != '\'')) return "";
    const size_t fim = declaracao.find(declaracao[i], i + 1);
    if (fim == std::string_view::npos) return "";
    return text::LowerCase(text::Trim(declaracao.substr(i + 1, fim - i - 1)));
}

std::string DeUtf16(std::string_view corpo, bool bigEndian) {
    std::u16string u;
    u.reserve(corpo.size() / 2);
    // Starts past the two-byte mark and drops an odd last byte. Big-endian FE FF 20 AC gives 0x20
    // << 8 | 0xAC = 0x20AC, the euro sign.
    for (size_t i = 2; i + 1 < corpo.size(); i += 2) {
        const auto a = static_cast<unsigned char>(corpo[i]), b = static_cast<unsigned char>(corpo[i + 1]);
        u += static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
    }
    return text::FromUtf16(u);
}

} // namespace

std::string CharsetDaResposta(const Response& r) {
    std::string cs = CharsetDoTipo(r.HeaderValue("Content-Type"));
    return cs.empty() ? EncodingDaDeclaracao(r.body) : cs;
}

bool CharsetCp1252(std::string_view charset) {
    static const char* const kNomes[] = {
        "iso-8859-1", "iso8859-1", "iso_8859-1", "iso_8859-1:1987", "latin1",       "latin-1", "l1",
        "cp819",      "ibm819",    "iso-ir-100", "csisolatin1",     "windows-1252", "cp1252",  "x-cp1252"};
    const std::string cs = text::LowerCase(text::Trim(charset));
    return std::any_of(std::begin(kNomes), std::end(kNomes), [&](const char* n) { return cs == n; });
}

std::string TextoDaResposta(const Response& r, std::string_view charsetPadrao) {
    std::string_view corpo = r.body;
    if (corpo.substr(0, 2) == "\xFF\xFE" || corpo.substr(0, 2) == "\xFE\xFF")
        return DeUtf16(corpo, corpo[0] == '\xFE');
    // The UTF-8 mark says how the text is written, and is no part of it: an answer of the mark alone is empty.
    if (corpo.substr(0, 3) == "\xEF\xBB\xBF") corpo.remove_prefix(3);
    // This looks at r.body, mark included, so EncodingDaDeclaracao has to skip the mark itself.
    std::string cs = CharsetDaResposta(r);
    if (cs.empty()) cs = std::string(charsetPadrao);
    if (CharsetCp1252(cs)) return text::Cp1252ToUtf8(corpo);
    // Any other name, utf-8 or an unknown one, ends here and selects no converter of its own.
    return text::Utf8OuCp1252(corpo);
}

} // namespace http
