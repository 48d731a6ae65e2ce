/*
 * Converts integers and doubles to and from text with std::to_chars and std::from_chars, which
 * ignore the C locale. Doubles pass through a C text with a point: FloatToStr and FormatFloat make
 * that text first and then put in the separators of the settings, while TryStrToFloat turns the
 * separator into a point before ParseFloatText reads it. The Try functions do the parsing and
 * answer with a bool; the StrTo functions wrap them and throw or return a default. The overloads
 * without a settings argument, and FormatFloat, read the one shared settings object at each call.
 */
#include "platform/format.h"

#include "platform/exceptions.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <limits>

namespace {
TFormatSettings g_settings;

std::string TrimLeftBlanks(const std::string& s) {
    size_t i = 0;
    // Control characters count as blanks too. The cast keeps bytes from 128 up, as in UTF-8
    // accents, from comparing as negative and being trimmed where char is signed.
    while (i < s.size() && static_cast<unsigned char>(s[i]) <= 32)
        ++i;
    return s.substr(i);
}

std::string CharsText(double v, std::chars_format f, int precision) {
    // Fixed text of the largest double with its decimals: 309 digits, the point and the decimals.
    std::string buf(330 + static_cast<size_t>(std::max(precision, 0)), '\0');
    // A negative precision selects the shortest round-trip form, and f is then ignored. The buffer
    // fits the longest result, so r.ec needs no test.
    auto r = precision < 0 ? std::to_chars(buf.data(), buf.data() + buf.size(), v)
                           : std::to_chars(buf.data(), buf.data() + buf.size(), v, f, precision);
    buf.resize(static_cast<size_t>(r.ptr - buf.data()));
    return buf;
}

// Whether a number text that does not fit a double is too large rather than too small: the power of ten
// of its first significant digit, the exponent included, is above zero.
bool TooLarge(std::string_view s) {
    const size_t e = s.find_first_of("eE");
    const std::string_view mantissa = s.substr(0, e);
    const size_t point = std::min(mantissa.find('.'), mantissa.size());
    const size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos) return false;
    // Power of ten of the first significant digit: "1234.5" has first 0 and point 4, giving 3;
    // "0.001" has first 4 and point 1, giving -3. With "0.0001e320" the sum is -4 + 320 = 316, so
    // the number is too large.
    long long magnitude =
        first < point ? static_cast<long long>(point - first) - 1 : -static_cast<long long>(first - point);
    if (e != std::string_view::npos) {
        std::string_view exponent = s.substr(e + 1);
        const bool negative = !exponent.empty() && exponent[0] == '-';
        if (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+')) exponent.remove_prefix(1);
        long long n = 0;
        if (std::from_chars(exponent.data(), exponent.data() + exponent.size(), n).ec != std::errc())
            return !negative; // beyond any long long
        magnitude += negative ? -n : n;
    }
    return magnitude > 0;
}
} // namespace

std::string ShortestFloatText(double v) {
    return CharsText(v, std::chars_format::general, -1);
}

std::string GeneralFloatText(double v, int digits) {
    return CharsText(v, std::chars_format::general, digits);
}

std::string FixedFloatText(double v, int decimals) {
    return CharsText(v, std::chars_format::fixed, decimals);
}

bool ParseFloatText(std::string_view s, double& out) {
    std::string_view body = s;
    // std::from_chars takes no leading plus, so the sign is removed here and applied to the result
    // at the end.
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) body.remove_prefix(1);
    // Digits or a point first: neither blanks, a second sign, "inf", "nan" nor hexadecimal.
    if (body.empty() || !((body[0] >= '0' && body[0] <= '9') || body[0] == '.')) return false;
    if (body.size() > 1 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X')) return false;
    const bool negative = s[0] == '-';
    double v = 0;
    auto r = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
    // The whole text must be used up: "1.5x" and "1e" stop early and fail. Out is written only on
    // success.
    if (r.ptr != body.data() + body.size()) return false;
    // On this error from_chars leaves v unchanged, so the infinity or the zero has to be chosen
    // here.
    if (r.ec == std::errc::result_out_of_range)
        v = TooLarge(body) ? std::numeric_limits<double>::infinity() : 0.0;
    else if (r.ec != std::errc())
        return false;
    out = negative ? -v : v;
    return true;
}

void UseCNumericLocale() {
    // Changes the whole process, and setlocale may not run beside threads that use the locale. The
    // conversions here do not need it; it serves code that calls strtod or printf.
    std::setlocale(LC_NUMERIC, "C");
}

TFormatSettings& FormatSettings() {
    return g_settings;
}
void ResetFormatSettings() {
    // Assigns into the same object, so references obtained from FormatSettings stay valid and see
    // the defaults.
    g_settings = TFormatSettings{};
}

std::string IntToStr(int64_t v) {
    return std::to_string(v);
}

bool TryStrToInt64(const std::string& text, int64_t& out) {
    // Only leading blanks are dropped: "12 " fails at its last character. The sign comes before
    // the hex prefix, so "-$10" is -16.
    std::string s = TrimLeftBlanks(text);
    if (s.empty()) return false;
    size_t i = 0;
    bool neg = false;
    if (s[i] == '+' || s[i] == '-') {
        neg = s[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= s.size()) return false;
    // Holds the magnitude without its sign. The test after each digit stops it at 2^63, far below
    // what 128 bits hold, so the multiplication cannot wrap.
    unsigned __int128 acc = 0;
    for (; i < s.size(); ++i) {
        char c = s[i];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        acc = acc * base + d;
        if (acc > static_cast<unsigned __int128>(std::numeric_limits<int64_t>::max()) + 1) return false;
    }
    // A magnitude of exactly 2^63 is valid only with a minus, as the smallest int64_t.
    // "$FFFFFFFFFFFFFFFF" is refused, not read as -1.
    if (!neg && acc > static_cast<unsigned __int128>(std::numeric_limits<int64_t>::max())) return false;
    out = neg ? static_cast<int64_t>(-static_cast<__int128>(acc)) : static_cast<int64_t>(acc);
    return true;
}

bool TryStrToInt(const std::string& s, int32_t& out) {
    int64_t v;
    if (!TryStrToInt64(s, v)) return false;
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
    out = static_cast<int32_t>(v);
    return true;
}

int32_t StrToInt(const std::string& s) {
    int32_t v;
    if (!TryStrToInt(s, v)) throw EConvertError("'" + s + "' is not a valid integer value");
    return v;
}

int64_t StrToInt64(const std::string& s) {
    int64_t v;
    if (!TryStrToInt64(s, v)) throw EConvertError("'" + s + "' is not a valid integer value");
    return v;
}

int32_t StrToIntDef(const std::string& s, int32_t def) {
    int32_t v;
    // The default stands in for a malformed text and for one out of range alike.
    return TryStrToInt(s, v) ? v : def;
}

int64_t StrToInt64Def(const std::string& s, int64_t def) {
    int64_t v;
    return TryStrToInt64(s, v) ? v : def;
}

std::string FloatToStr(double v) {
    return FloatToStr(v, g_settings);
}

std::string FloatToStr(double v, const TFormatSettings& fs) {
    // These texts do not read back: TryStrToFloat refuses their letters.
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    // Fifteen digits hide binary noise, so 0.1 + 0.2 gives "0,3" with a comma separator; the text
    // may therefore read back as a slightly different double.
    std::string s = GeneralFloatText(v, 15);
    std::string out;
    size_t e = s.find('e');
    std::string mant = e == std::string::npos ? s : s.substr(0, e);
    for (char& c : mant)
        if (c == '.') c = fs.DecimalSeparator;
    out = mant;
    if (e != std::string::npos) {
        // "E+20" -> "E20", "E-05" -> "E-5"
        std::string ex = s.substr(e + 1);
        bool neg = !ex.empty() && ex[0] == '-';
        if (!ex.empty() && (ex[0] == '+' || ex[0] == '-')) ex = ex.substr(1);
        while (ex.size() > 1 && ex[0] == '0')
            ex = ex.substr(1);
        out += "E";
        if (neg) out += "-";
        out += ex;
    }
    // Negative zero, which to_chars writes with its sign, is shown as plain zero.
    if (out == "-0") out = "0";
    return out;
}

bool TryStrToFloat(const std::string& text, double& out, const TFormatSettings& fs) {
    std::string s = text;
    size_t a = 0, b = s.size();
    while (a < b && static_cast<unsigned char>(s[a]) <= 32)
        ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= 32)
        --b;
    s = s.substr(a, b - a);
    if (s.empty()) return false;
    std::string c;
    for (char ch : s) {
        // With a comma as separator "1,5E3" becomes "1.5E3", while "1.234,50" fails at its point:
        // thousands separators are not accepted.
        if (ch == fs.DecimalSeparator)
            c += '.';
        else if (ch == '.' || ch == ',')
            return false; // only the settings' separator counts
        else if ((ch >= '0' && ch <= '9') || ch == '+' || ch == '-' || ch == 'e' || ch == 'E')
            c += ch;
        else
            return false;
    }
    return ParseFloatText(c, out);
}

double StrToFloat(const std::string& s) {
    return StrToFloat(s, g_settings);
}

double StrToFloat(const std::string& s, const TFormatSettings& fs) {
    double v;
    if (!TryStrToFloat(s, v, fs)) throw EConvertError("'" + s + "' is not a valid floating point value");
    return v;
}

double StrToFloatDef(const std::string& s, double def) {
    double v;
    return TryStrToFloat(s, v, g_settings) ? v : def;
}

std::string FormatFloat(const std::string& mask, double v) {
    // The body runs from the first to the last of these characters, so a point in the leading text
    // already belongs to it. A mask with none of them is returned as it stands, without the
    // number.
    size_t first = mask.find_first_of("0#.,"), last = mask.find_last_of("0#.,");
    if (first == std::string::npos) return mask;
    std::string prefix = mask.substr(0, first), suffix = mask.substr(last + 1),
                body = mask.substr(first, last - first + 1);
    size_t dot = body.find('.');
    std::string ip = body.substr(0, dot), dp = dot == std::string::npos ? "" : body.substr(dot + 1);
    bool group = ip.find(',') != std::string::npos;
    int minInt = 0, minDec = 0, maxDec = 0;
    for (char c : ip)
        if (c == '0') ++minInt;
    for (char c : dp) {
        if (c == '0') ++minDec, ++maxDec;
        if (c == '#') ++maxDec;
    }
    const TFormatSettings& fs = FormatSettings();
    // Rounded to the most decimals the mask allows, without sign; optional zeros are then cut back
    // to the "0" places.
    std::string digits = FixedFloatText(std::fabs(v), maxDec);
    size_t p = digits.find('.');
    std::string in = digits.substr(0, p), dec = p == std::string::npos ? "" : digits.substr(p + 1);
    while (static_cast<int>(dec.size()) > minDec && dec.back() == '0')
        dec.pop_back();
    // The integer zero is removed and put back only as "0" places ask: 0.5 with "#.##" gives ",5".
    while (!in.empty() && in[0] == '0')
        in.erase(0, 1);
    while (static_cast<int>(in.size()) < minInt)
        in.insert(0, "0");
    // Groups are counted from the right after padding, so padded zeros are grouped too.
    if (group) {
        std::string g;
        int n = 0;
        for (auto it = in.rbegin(); it != in.rend(); ++it, ++n) {
            if (n > 0 && n % 3 == 0) g.insert(g.begin(), fs.ThousandSeparator);
            g.insert(g.begin(), *it);
        }
        in = g;
    }
    // The sign follows the rounded digits: -0.001 with "0.00" gives "0,00". The minus goes before
    // the prefix, as in "-R$ 5,00".
    bool negative = v < 0 && (in.find_first_not_of("0.,") != std::string::npos ||
                              dec.find_first_not_of('0') != std::string::npos);
    std::string out = (negative ? "-" : "") + prefix + in;
    if (!dec.empty()) out += fs.DecimalSeparator + dec;
    return out + suffix;
}
