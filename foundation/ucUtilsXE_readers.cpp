#include "foundation/ucUtilsXE.h"

#include "platform/text.h"

// ---- JSON escapes ------------------------------------------------------------------------------------------

std::string UtilsXE::EscaparTextoJson(const std::string& psTexto, bool pbEscaparNaoAscii) {
    static const char hex[] = "0123456789ABCDEF";
    auto unicode = [&](std::string& out, unsigned u) {
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) out += hex[(u >> shift) & 0xF];
    };
    std::string out;
    out.reserve(psTexto.size() + psTexto.size() / 8);
    size_t i = 0;
    while (i < psTexto.size()) {
        unsigned char c = static_cast<unsigned char>(psTexto[i]);
        if (c >= 0x80) {
            size_t j = i + 1;
            while (j < psTexto.size() && (static_cast<unsigned char>(psTexto[j]) & 0xC0) == 0x80) ++j;
            if (pbEscaparNaoAscii)
                for (char16_t u : text::ToUtf16(std::string_view(psTexto).substr(i, j - i))) unicode(out, u);
            else
                out.append(psTexto, i, j - i);
            i = j;
            continue;
        }
        switch (c) {
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        case '/': out += "\\/"; break;
        case '\\': out += "\\\\"; break;
        default:
            if (pbEscaparNaoAscii && (c < 0x20 || c > 0x7E))
                unicode(out, c);
            else
                out += static_cast<char>(c);
        }
        ++i;
    }
    return out;
}
