/*
 * Handles strings held as UTF-8: positions, blanks, case, search, code pages, database encodings,
 * Base64 and log excerpts. Two readers carry much of it: SequenciaUtf8 is strict and tells whether
 * a well-formed sequence starts at a byte, while NextCodePoint never fails and moves on by at
 * least one byte, so loops built on it end on any input. Functions that take a character index
 * count from 1 in UTF-16 units, not in bytes. The database functions pick their path by
 * DbEncoding: CutToColumn measures with DbLength, which measures what ToDb would send. The state
 * that lasts between calls is a list of open iconv converters, one list per thread.
 */
#include "platform/text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace text {

namespace {

// Bytes of the well-formed UTF-8 sequence that starts at i (no overlong forms, no surrogates, nothing past
// U+10FFFF); 0 when none starts there.
size_t SequenciaUtf8(std::string_view s, size_t i) {
    // b does not check the end of the text, so cont(k) must have passed before b(k) is read; i
    // itself must be inside s.
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const auto cont = [&](size_t k) { return i + k < s.size() && (b(k) & 0xC0) == 0x80; };
    const unsigned char c = b(0);
    if (c < 0x80) return 1;
    // C0 and C1 are left out because they could only start an overlong form of an ASCII character.
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!cont(1) || !cont(2)) return 0;
        // E0 with a second byte under A0 would be an overlong form of something below U+0800; ED
        // with A0 or more would be a surrogate: ED A0 80 is U+D800.
        if ((c == 0xE0 && b(1) < 0xA0) || (c == 0xED && b(1) >= 0xA0)) return 0;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3)) return 0;
        // The same limits for four bytes: F0 with less than 90 stays below U+10000, F4 with 90 or
        // more passes U+10FFFF.
        if ((c == 0xF0 && b(1) < 0x90) || (c == 0xF4 && b(1) >= 0x90)) return 0;
        return 4;
    }
    return 0;
}

} // namespace

// Puts the high bits in the lead byte and six bits in each byte after it: U+00E7 gives C0|3 and
// 80|27 hex, so C3 A7. The value is not checked, so a surrogate is written as three bytes like its
// neighbours.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

namespace {

char ToUpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
char ToLowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// Latin-1 letters are enough for the station's texts (Portuguese and Spanish).
char32_t UpperCp(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    // Capitals stand 32 below their small letters here. F7 is the division sign, no letter, and DF
    // (ß) has no single capital in Latin-1, so both stay.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    // The capital of ÿ lies outside Latin-1, so the 32 rule cannot reach it.
    if (c == 0xFF) return 0x178;
    return c;
}

char32_t LowerCp(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    // D7 is the multiplication sign, which has no small form.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    if (c == 0x178) return 0xFF;
    return c;
}

// A converter of each pair, per thread (a converter keeps a state between calls), opened on first use and
// put back in its initial state before each text.
iconv_t Conversor(const char* from, const char* to) {
    struct Aberto {
        std::string de, para;
        iconv_t cd;
    };
    struct Abertos {
        std::vector<Aberto> lista;
        // Runs when the thread ends and closes the converters that thread opened.
        ~Abertos() {
            for (auto& a : lista)
                iconv_close(a.cd);
        }
    };
    // One list per thread means that no lock is needed and no two threads share a converter's
    // state.
    thread_local Abertos abertos;
    for (auto& a : abertos.lista)
        if (a.de == from && a.para == to) {
            // iconv with null buffers puts the converter back in its initial state, so nothing
            // left from the previous text leaks into this one.
            iconv(a.cd, nullptr, nullptr, nullptr, nullptr);
            return a.cd;
        }
    // iconv_open takes the target first, the reverse of this function's parameters.
    iconv_t cd = iconv_open(to, from);
    // A failed opening is not stored, so it is tried again next time; the caller must test for -1.
    if (cd != reinterpret_cast<iconv_t>(-1)) abertos.lista.push_back({from, to, cd});
    return cd;
}

// Every code page converted here keeps the ASCII characters as they are.
bool SoAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Converts as much as it can and never reports a failure: a pair that iconv does not know returns
// the input unchanged, and a character it refuses becomes '?'.
std::string Iconv(std::string_view in, const char* from, const char* to) {
    if (SoAscii(in)) return std::string(in);
    iconv_t cd = Conversor(from, to);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
    std::string out;
    // Four bytes is the longest UTF-8 character, so a single-byte source always fits, and going
    // from UTF-8 to a single-byte page only shrinks the text.
    out.resize(in.size() * 4 + 16);
    char* inp = const_cast<char*>(in.data());
    size_t inleft = in.size();
    char* outp = out.data();
    size_t outleft = out.size();
    while (inleft > 0) {
        // iconv moves both pointers and both counters itself; on an error inp stands at the
        // character that stopped it, and what came before is already written.
        size_t r = iconv(cd, &inp, &inleft, &outp, &outleft);
        if (r != static_cast<size_t>(-1)) break;
        if (errno == EILSEQ || errno == EINVAL) {
            // A character the target cannot hold: write '?' and skip the whole source character.
            size_t skip = 1;
            // In UTF-8 the refused character may take up to four bytes. Skipping it whole gives
            // one '?' for U+2192, not three.
            if (std::strcmp(from, "UTF-8") == 0) {
                size_t k = 0;
                std::string_view rest(inp, inleft);
                NextCodePoint(rest, k);
                skip = k;
            }
            inp += skip;
            inleft -= skip;
            if (outleft == 0) break;
            *outp++ = '?';
            --outleft;
        } else {
            // With other errors the loop ends and what has been converted so far is kept.
            break;
        }
    }
    // outleft is the part of the buffer never written, so this cuts the string to the bytes
    // produced.
    out.resize(out.size() - outleft);
    return out;
}

} // namespace

// Reads the character at i, which must be inside s, and moves i past it: C3 A7 gives (3 << 6) | 27
// hex = E7 and moves i by 2. It is looser than SequenciaUtf8, since a surrogate written in three
// bytes is accepted.
char32_t NextCodePoint(std::string_view s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    auto cont = [&](size_t k) {
        return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    };
    if (c < 0x80) {
        ++i;
        return c;
    }
    if ((c & 0xE0) == 0xC0 && c >= 0xC2 && cont(1)) {
        char32_t cp = ((c & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F);
        i += 2;
        return cp;
    }
    if ((c & 0xF0) == 0xE0 && cont(1) && cont(2)) {
        char32_t cp = ((c & 0x0F) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3F) << 6) |
                      (static_cast<unsigned char>(s[i + 2]) & 0x3F);
        // An overlong form falls through to the end, where only its first byte is consumed; the
        // bytes after it are then read as characters of their own.
        if (cp >= 0x800) {
            i += 3;
            return cp;
        }
    }
    if ((c & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
        char32_t cp = ((c & 0x07) << 18) | ((static_cast<unsigned char>(s[i + 1]) & 0x3F) << 12) |
                      ((static_cast<unsigned char>(s[i + 2]) & 0x3F) << 6) |
                      (static_cast<unsigned char>(s[i + 3]) & 0x3F);
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            i += 4;
            return cp;
        }
    }
    ++i;
    return c; // stray byte: taken as Latin-1
}

std::u16string ToUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        char32_t cp = NextCodePoint(s, i);
        // Past U+FFFF a character takes two units: for U+1F600 the rest is F600, which gives D800
        // + 3D = D83D and DC00 + 200 = DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string FromUtf16(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        // A high surrogate counts as half of a pair only when a low one follows. Half a pair
        // alone, as Copy leaves when it cuts between the two, has no UTF-8 form and becomes
        // U+FFFD.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD; // lone surrogate
        }
        AppendUtf8(out, c);
    }
    return out;
}

// Counts the units ToUtf16 would produce without building the string.
int Length(std::string_view s) {
    int n = 0;
    size_t i = 0;
    while (i < s.size())
        n += NextCodePoint(s, i) >= 0x10000 ? 2 : 1;
    return n;
}

// An index below 1 is raised to 1 without shortening count, so Copy(s, -2, 3) gives the first
// three units. A count that runs past the end takes what is left.
std::string Copy(std::string_view s, int index, int count) {
    if (count < 1) return {};
    std::u16string u = ToUtf16(s);
    if (index < 1) index = 1;
    if (index > static_cast<int>(u.size())) return {};
    return FromUtf16(std::u16string_view(u).substr(index - 1, count));
}

std::string CopyFrom(std::string_view s, int index) {
    return Copy(s, index, 0x7FFFFFFF);
}

// Returns 0 when nothing is found, also for an empty sub or an offset outside s. The offset and
// the result both count from 1: "b" in "abcb" from offset 3 is searched from index 2, found at 3
// and returned as 4.
int Pos(std::string_view sub, std::string_view s, int offset) {
    if (sub.empty() || offset < 1) return 0;
    std::u16string u = ToUtf16(s), p = ToUtf16(sub);
    if (offset > static_cast<int>(u.size())) return 0;
    size_t at = u.find(p, offset - 1);
    return at == std::u16string::npos ? 0 : static_cast<int>(at) + 1;
}

// Gives a single unit, so half of a pair for characters past U+FFFF, and 0 outside the text. Each
// call converts the whole of s, which makes a loop over indexes costly on long texts.
char16_t CharAt(std::string_view s, int index) {
    std::u16string u = ToUtf16(s);
    if (index < 1 || index > static_cast<int>(u.size())) return 0;
    return u[index - 1];
}

// Removes control characters along with spaces. The cast matters where char is signed: a byte from
// 80 hex up would be negative and be trimmed as a blank. No byte of a longer UTF-8 sequence is
// that low, so going byte by byte cannot split a character.
std::string Trim(std::string_view s) {
    size_t i = 0, n = s.size();
    while (i < n && static_cast<unsigned char>(s[i]) <= 32)
        ++i;
    while (n > i && static_cast<unsigned char>(s[n - 1]) <= 32)
        --n;
    return std::string(s.substr(i, n - i));
}

std::string TrimLeft(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && static_cast<unsigned char>(s[i]) <= 32)
        ++i;
    return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= 32)
        --n;
    return std::string(s.substr(0, n));
}

namespace {

// The blanks past the space, in code point order.
constexpr char32_t kBlanks[] = {0x85,   0xA0,   0x1680, 0x180E, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004,
                                0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x200B, 0x200C, 0x200D,
                                0x2028, 0x2029, 0x202F, 0x205F, 0x2060, 0x3000, 0xFEFF};

// The blank that starts at i, i moved past it; false (i unchanged) when a character that shows starts there.
bool SkipBlank(std::string_view s, size_t& i) {
    size_t k = i;
    const char32_t cp = NextCodePoint(s, k);
    // A byte that starts no valid sequence is a Windows-1252 character: of those, only A0 is a blank.
    const bool lone = k == i + 1 && cp >= 0x80;
    // The two cases differ on byte 85: alone it is the Windows-1252 ellipsis, which shows, while
    // the well-formed C2 85 is U+0085, which is a blank.
    if (lone ? cp != 0xA0 : !IsBlankCodePoint(cp)) return false;
    i = k;
    return true;
}

} // namespace

// The binary search needs kBlanks sorted, so a new entry must go in its place by value.
bool IsBlankCodePoint(char32_t cp) {
    return cp <= 0x20 || std::binary_search(std::begin(kBlanks), std::end(kBlanks), cp);
}

// An empty text counts as blank.
bool IsBlank(std::string_view s) {
    size_t i = 0;
    while (i < s.size())
        if (!SkipBlank(s, i)) return false;
    return true;
}

std::string TrimBlanks(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && SkipBlank(s, i)) {
    }
    // The end of the last character that shows.
    size_t fim = i;
    // The text is read forwards only, since stray bytes make reading backwards ambiguous. For "  a
    // b " i is 2, fim moves to 3 after a and to 5 after b, and the last blank leaves it there: "a
    // b". A text of blanks alone keeps fim at i and gives "".
    for (size_t k = i; k < s.size();) {
        if (SkipBlank(s, k)) continue;
        NextCodePoint(s, k);
        fim = k;
    }
    return std::string(s.substr(i, fim - i));
}

// Builds the SQL that trims at the server what TrimBlanks trims here. sqlExpr is pasted in as it
// stands, so it must be an SQL expression, not a value.
std::string SqlTrimBlanks(std::string_view sqlExpr, DbEncoding e) {
    // The control characters and the space as one class (NUL is never in a text of the database); every
    // other blank as the whole of its UTF-8 sequence (no quote nor backslash is among them); the code page's
    // own blanks last, only where no UTF-8 lead (with its continuation bytes so far) stands before them.
    std::string blank = "(?:[\\u0001-\\u0020]";
    for (char32_t cp : kBlanks) {
        blank += "|";
        AppendUtf8(blank, cp);
    }
    // In a database that compares bytes, "à" kept in UTF-8 is C3 A0; without this lookbehind its
    // A0 would be taken for a blank at the end of a text and half the letter would be lost.
    blank +=
        "|(?<![\\u00c2-\\u00df]|[\\u00e0-\\u00ef][\\u0080-\\u00bf]|[\\u00f0-\\u00f4][\\u0080-\\u00bf]{2})";
    // Byte 85 is a control character in Latin-1 but the ellipsis in Windows-1252, so only Latin-1
    // trims it.
    blank += e == DbEncoding::Latin1 ? "[\\u0085\\u00a0])" : "\\u00a0)";
    // One pattern covers both ends, which is why the calls pass 'g': without it only the first
    // match would go, and a text with blanks at both ends would keep the trailing ones.
    const std::string padrao = "^" + blank + "+|" + blank + "+$";
    if (e == DbEncoding::Converted) {
        static const char kHex[] = "0123456789abcdef";
        std::string escapes = "(?:[\\u0001-\\u0020]";
        for (char32_t cp : kBlanks) {
            escapes += "|\\u";
            for (int d = 12; d >= 0; d -= 4)
                escapes += kHex[(cp >> d) & 15];
        }
        escapes += ")";
        return "regexp_replace(" + std::string(sqlExpr) + ", '^" + escapes + "+|" + escapes + "+$', '', 'g')";
    }
    if (e == DbEncoding::Utf8)
        return "regexp_replace(" + std::string(sqlExpr) + ", '" + padrao + "', '', 'g')";
    // The same bytes as an escaped literal: backslashes doubled, each byte past ASCII as \xHH.
    static const char kHex[] = "0123456789abcdef";
    std::string literal = "E'";
    for (unsigned char c : padrao) {
        // The E'' literal consumes one level of backslashes before the regular expression is read,
        // so a single one would never reach it.
        if (c == '\\') {
            literal += "\\\\";
        } else if (c >= 0x80) {
            literal += "\\x";
            literal += kHex[c >> 4];
            literal += kHex[c & 15];
        } else {
            literal += static_cast<char>(c);
        }
    }
    return "regexp_replace(" + std::string(sqlExpr) + ", " + literal + "', '', 'g')";
}

// Changes ASCII letters only. Bytes of longer UTF-8 sequences stay as they are and the length
// never changes, which ReplaceAll and SameText depend on.
std::string UpperCase(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = ToUpperAscii(c);
    return out;
}

std::string LowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = ToLowerAscii(c);
    return out;
}

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CompareText(a, b) == 0;
}

// Compares as unsigned bytes, so ASCII sorts before accented letters whether char is signed or
// not. When one text begins the other, the shorter comes first.
int CompareText(std::string_view a, std::string_view b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(ToUpperAscii(a[i]));
        unsigned char y = static_cast<unsigned char>(ToUpperAscii(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Works by character, so "ç" becomes "Ç". A stray byte comes out as proper UTF-8, so the result
// can be longer than the input: E7 alone gives C3 87.
std::string AnsiUpperCase(std::string_view s) {
    std::string out;
    size_t i = 0;
    while (i < s.size())
        AppendUtf8(out, UpperCp(NextCodePoint(s, i)));
    return out;
}

std::string AnsiLowerCase(std::string_view s) {
    std::string out;
    size_t i = 0;
    while (i < s.size())
        AppendUtf8(out, LowerCp(NextCodePoint(s, i)));
    return out;
}

// Lengths are not compared first because equal texts may differ in bytes: a stray E7 and the
// sequence C3 A7 both give C3 87.
bool AnsiSameText(std::string_view a, std::string_view b) {
    return AnsiUpperCase(a) == AnsiUpperCase(b);
}

bool StartsText(std::string_view prefix, std::string_view s) {
    return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

bool EndsText(std::string_view suffix, std::string_view s) {
    return s.size() >= suffix.size() && SameText(s.substr(s.size() - suffix.size()), suffix);
}

// An empty sub is found in every text.
bool ContainsText(std::string_view s, std::string_view sub) {
    return UpperCase(s).find(UpperCase(sub)) != std::string::npos;
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to, bool ignoreCase) {
    // An empty from would match at the same place for ever, so it returns the text as it is.
    if (from.empty() || s.empty()) return std::string(s);
    std::string hayUpper, needleUpper;
    if (ignoreCase) {
        hayUpper = UpperCase(s);
        needleUpper = UpperCase(from);
    }
    // The search may run on the capitals, but the pieces copied below come from s. The positions
    // agree because UpperCase keeps the length.
    const std::string_view hay = ignoreCase ? std::string_view(hayUpper) : s;
    const std::string_view needle = ignoreCase ? std::string_view(needleUpper) : from;
    std::string out;
    out.reserve(s.size());
    size_t pos = 0;
    while (true) {
        size_t at = hay.find(needle, pos);
        if (at == std::string::npos) break;
        out.append(s.substr(pos, at - pos));
        out.append(to);
        // Goes on after the match and never looks at the text just inserted, so to may contain
        // from. "aaa" with "aa" replaced by "b" gives "ba".
        pos = at + from.size();
    }
    out.append(s.substr(pos));
    return out;
}

// Gives one more piece than there are separators: "a,,b" gives three, the middle one empty, and an
// empty text gives one empty piece.
std::vector<std::string> Split(std::string_view s, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t at = s.find(sep, start);
        if (at == std::string_view::npos) {
            out.emplace_back(s.substr(start));
            break;
        }
        out.emplace_back(s.substr(start, at - start));
        start = at + 1;
    }
    return out;
}

// Blank lines are dropped before counting, so n means lines with something in them; the lines kept
// are not trimmed.
std::string LastLines(std::string_view s, int n) {
    std::vector<std::string> linhas;
    for (std::string& l : Split(ReplaceAll(s, "\r\n", "\n"), '\n'))
        if (!Trim(l).empty()) linhas.push_back(std::move(l));
    std::string r;
    // With five lines and n = 2 this is 3, so the lines at 3 and 4 are joined. For n of zero or
    // less the loop below starts at the end and the result is empty.
    const size_t inicio = n > 0 && linhas.size() > static_cast<size_t>(n) ? linhas.size() - n : 0;
    for (size_t i = n > 0 ? inicio : linhas.size(); i < linhas.size(); ++i)
        r += (r.empty() ? "" : "\n") + linhas[i];
    return r;
}

bool IsValidUtf8(std::string_view s) {
    for (size_t i = 0, n; i < s.size(); i += n)
        if ((n = SequenciaUtf8(s, i)) == 0) return false;
    return true;
}

namespace {

// The code points of Windows-1252's bytes 80 to 9F hex; the five it leaves undefined keep their number.
// From A0 hex on a byte is its own code point.
constexpr char16_t kCp1252Alto[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void AppendCp1252(std::string& out, unsigned char c) {
    AppendUtf8(out, c >= 0x80 && c < 0xA0 ? kCp1252Alto[c - 0x80] : c);
}

} // namespace

// Takes each byte as one character and cannot fail, but text already in UTF-8 comes out doubled:
// C3 A7 becomes "Ã§".
std::string Cp1252ToUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size() + s.size() / 4);
    for (unsigned char c : s)
        AppendCp1252(out, c);
    return out;
}

namespace {

// Valid UTF-8 as it is; each other byte a character of the code page (in Latin-1 its own code point).
std::string Utf8OuByte(std::string_view bytes, bool latin1) {
    // The strict reader decides at each position, so a text may mix both forms. Two code page
    // characters that happen to form a valid sequence are read as one: C3 A7 is "ç", not "Ã§".
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        if (const size_t n = SequenciaUtf8(bytes, i)) {
            out.append(bytes.substr(i, n));
            i += n;
        } else if (latin1) {
            AppendUtf8(out, static_cast<unsigned char>(bytes[i++]));
        } else {
            AppendCp1252(out, static_cast<unsigned char>(bytes[i++]));
        }
    }
    return out;
}

} // namespace

std::string Utf8OuCp1252(std::string_view bytes) {
    return Utf8OuByte(bytes, false);
}
// Loses what the code page lacks, where TryUtf8ToCp1252 refuses the whole text instead.
std::string Utf8ToCp1252(std::string_view s) {
    return Iconv(s, "UTF-8", "WINDOWS-1252");
}

// All or nothing: on false, out is empty, never a partial conversion.
bool TryUtf8ToCp1252(std::string_view s, std::string& out) {
    out.clear();
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        // The strict test comes first because NextCodePoint would accept a malformed byte as
        // Latin-1 and hide the error.
        const size_t n = SequenciaUtf8(s, i);
        if (n == 0) {
            out.clear();
            return false;
        }
        size_t j = i;
        const char32_t cp = NextCodePoint(s, j);
        i += n;
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += static_cast<char>(cp);
            continue;
        }
        const auto* fim = std::end(kCp1252Alto);
        const auto* achado = std::find(std::begin(kCp1252Alto), fim, static_cast<char16_t>(cp));
        // The cast in the search keeps only 16 bits, so U+120AC would match the euro sign's 20AC;
        // the test past FFFF rejects such a match.
        if (cp > 0xFFFF || achado == fim) {
            out.clear();
            return false;
        }
        // The position in the table gives the byte back: U+2019 stands at 18, so it becomes 92
        // hex.
        out += static_cast<char>(0x80 + (achado - std::begin(kCp1252Alto)));
    }
    return true;
}
// Names are compared exactly, case included. An empty one is taken as UTF8, and a name not listed
// falls to Converted, for which ToDb leaves the text in UTF-8.
DbEncoding DbEncodingOf(std::string_view serverEncoding) {
    if (serverEncoding == "SQL_ASCII") return DbEncoding::SqlAscii;
    if (serverEncoding == "WIN1252") return DbEncoding::Win1252;
    if (serverEncoding == "LATIN1") return DbEncoding::Latin1;
    if (serverEncoding.empty() || serverEncoding == "UTF8") return DbEncoding::Utf8;
    return DbEncoding::Converted;
}

namespace {

// The Latin-1 bytes of a UTF-8 text, when every character it holds is one of them.
bool TryUtf8ToLatin1(std::string_view s, std::string& out) {
    out.clear();
    for (size_t i = 0; i < s.size();) {
        if (SequenciaUtf8(s, i) == 0) return out.clear(), false;
        const char32_t cp = NextCodePoint(s, i);
        // Here 80 to 9F hex pass as their own code points, while the euro sign, which Windows-1252
        // holds, is refused.
        if (cp > 0xFF) return out.clear(), false;
        out += static_cast<char>(cp);
    }
    return true;
}

// False means that the text should go as it is, in UTF-8; it is not an error. The default branch
// gives SQL_ASCII the same Windows-1252 bytes as WIN1252.
bool TryToDb(std::string_view s, DbEncoding e, std::string& out) {
    switch (e) {
    case DbEncoding::Utf8:
    case DbEncoding::Converted: return false;
    case DbEncoding::Latin1: return TryUtf8ToLatin1(s, out);
    default: return TryUtf8ToCp1252(s, out);
    }
}

} // namespace

// Falls back on the whole text in UTF-8, so one character outside the code page changes the bytes
// of all the accented ones. FromDb accepts either form.
std::string ToDb(std::string_view s, DbEncoding e) {
    std::string out;
    return TryToDb(s, e, out) ? out : std::string(s);
}

std::string FromDb(std::string_view bytes, DbEncoding e) {
    if (SpokenInUtf8(e)) return std::string(bytes);
    return Utf8OuByte(bytes, e == DbEncoding::Latin1);
}

int DbLength(std::string_view s, DbEncoding e) {
    // Bytes count here, characters below. In WIN1252 "ção" takes 3, but "ção→" cannot be
    // converted, stays in UTF-8 and takes 2 + 2 + 1 + 3 = 8.
    if (!SpokenInUtf8(e)) return static_cast<int>(ToDb(s, e).size());
    int n = 0;
    for (size_t i = 0; i < s.size(); ++n)
        NextCodePoint(s, i);
    return n;
}

std::string CutToColumn(std::string_view s, int width, DbEncoding e) {
    if (width <= 0) return {};
    // The ends of the first characters, as many as the column could hold at best.
    std::vector<size_t> fins;
    // Each character takes at least one unit, so no more than width of them can fit and the rest
    // of a long text is never read.
    for (size_t i = 0; i < s.size() && static_cast<int>(fins.size()) < width;) {
        NextCodePoint(s, i);
        fins.push_back(i);
    }
    // A start that the code page cannot hold goes in UTF-8, a byte a unit: the longest that fits.
    for (size_t k = fins.size(); k > 0; --k) {
        // Tries the longest start first, because dropping one character may let the rest convert
        // and shrink at once. For "ção→" with width 5 in WIN1252 the whole measures 8, then "ção"
        // measures 3 and is returned.
        const std::string_view inicio = s.substr(0, fins[k - 1]);
        if (DbLength(inicio, e) <= width) return std::string(inicio);
    }
    return {};
}

std::string Cp850ToUtf8(std::string_view s) {
    return Iconv(s, "CP850", "UTF-8");
}
std::string Utf8ToCp850(std::string_view s) {
    return Iconv(s, "UTF-8", "CP850");
}

namespace {
const char* kB64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string ToBase64(std::string_view bytes) {
    // Reads zero past the end, which fills the missing bits of the last group.
    auto byte = [&](size_t i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u; };
    std::string r;
    r.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Three bytes make 24 bits, cut into four groups of six. "M" alone is 4D0000 hex: the
        // groups 19 and 16 give "TQ", and the two missing bytes give "==".
        const uint32_t n = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
        r += kB64[n >> 18 & 63];
        r += kB64[n >> 12 & 63];
        r += i + 1 < bytes.size() ? kB64[n >> 6 & 63] : '=';
        r += i + 2 < bytes.size() ? kB64[n & 63] : '=';
    }
    return r;
}

// Stops at the first '=' and ignores the rest; missing padding is accepted too. On false, out may
// already hold the bytes decoded before the bad character.
bool FromBase64(std::string_view in, std::string& out) {
    out.clear();
    uint32_t acc = 0;
    int bits = 0;
    for (char c : in) {
        if (c == '=') break;
        if (static_cast<unsigned char>(c) <= 32) continue;
        const char* p = std::strchr(kB64, c);
        // strchr also finds the terminating zero of the alphabet, so a match on it is refused as
        // well.
        if (!p || !*p) return false;
        // Old bits are shifted out at the top without harm, as acc is unsigned and at most 12 bits
        // are pending. For "TQ" acc is 4D0 hex with 12 bits, and shifting by 4 gives 4D; leftover
        // bits are dropped.
        acc = (acc << 6) | static_cast<uint32_t>(p - kB64);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return true;
}

std::string DecodeFileText(std::string_view bytes) {
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
        static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF)
        bytes.remove_prefix(3);
    // The choice is for the whole file: a single malformed byte makes all of it Windows-1252,
    // unlike Utf8OuCp1252, which decides at each byte.
    if (IsValidUtf8(bytes)) return std::string(bytes);
    return Cp1252ToUtf8(bytes);
}

// Keeps an excerpt on one line of the log. maxBytes counts the bytes of s before escaping, so the
// result can be longer.
std::string TrechoLog(std::string_view s, size_t maxBytes, bool escaparBarra) {
    size_t corte = s.size();
    if (corte > maxBytes) {
        // s[corte] is the first byte left out; if it continues a character, the cut would split
        // that character. For "aç" (61 C3 A7) with a limit of 2, A7 moves the cut back to 1 and
        // only "a" is kept.
        corte = maxBytes;
        // Back to the start of a UTF-8 character.
        while (corte > 0 && (static_cast<unsigned char>(s[corte]) & 0xC0) == 0x80)
            --corte;
    }
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(corte + 48);
    for (size_t i = 0; i < corte; ++i) {
        // Unsigned, so that bytes of accented letters are not below 20 hex and pass unchanged.
        // With escaparBarra, a backslash in the text can be told from one written by these
        // escapes.
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\\' && escaparBarra)
            out += "\\\\";
        else if (c < 0x20 || c == 0x7F) {
            // Other control characters show as two hex digits: 1B becomes \x1b.
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else
            out += static_cast<char>(c);
    }
    if (corte < s.size()) out += " ... [cortado: " + std::to_string(s.size()) + " bytes no total]";
    return out;
}

} // namespace text
