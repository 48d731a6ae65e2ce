/*
 * Converts between a double counting days from 30 December 1899 and calendar fields, and writes
 * and reads such values as text. DecodeDateTime rounds to whole milliseconds with ToMs before it
 * splits day and time, and the Inc and Between functions calculate on the same count.
 * TryEncodeDateTime goes the other way and checks the ranges; the text readers gather numbers with
 * ReadNumber and ParseTimePart and leave the final check of a date to it. Before day 0 the day
 * part is negative while the fraction still counts forward from midnight, a rule that encoding,
 * decoding, DateOf and TimeOf must share.
 */
#include "platform/datetime.h"

#include "platform/exceptions.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <sys/time.h>

namespace {

constexpr int64_t kMsPerDay = 86400000;

// Days from 1899-12-30 for a proleptic Gregorian date (civil-from-days algorithm).
int64_t DaysFromCivil(int y, int m, int d) {
    // January and February count as months 10 and 11 of the year before, so the leap day ends the
    // counted year and needs no case of its own.
    y -= m <= 2;
    // Integer division truncates toward zero; taking 399 off first makes it round down for
    // negative years, which keeps yoe within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // With March as month 0, (153 * month + 2) / 5 is the number of days before the month: 31 for
    // April, 61 for May, 306 for January.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 era is 4 and doe is 135080, so 584388 + 135080 - 719468 leaves 0 and the
    // result is 25569.
    return era * 146097 + static_cast<int64_t>(doe) - 719468 + 25569; // 1970-01-01 is day 25569
}

// Inverse of DaysFromCivil, with the same year starting in March; day 0 comes back as 1899-12-30.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z = z - 25569 + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The quotients take the leap days out before dividing by 365, so the last day of a 4, 100 or
    // 400 year cycle stays in its own year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

// Milliseconds since 1899-12-30 00:00; negative values keep the old platform's rule that the fraction
// is the time of day whatever the sign of the day part.
int64_t ToMs(TDateTime dt) {
    double v = dt.Value;
    double day = std::trunc(v);
    double frac = std::fabs(v - day);
    int64_t ms = static_cast<int64_t>(std::llround(frac * kMsPerDay));
    // Day and time are packed with the same sign: -1.25 gives -86400000 - 21600000 = -108000000.
    // Below zero this is a packed pair rather than elapsed time, and DecodeDateTime relies on that
    // when it drops the sign of the remainder.
    return static_cast<int64_t>(day) * kMsPerDay + (v < 0 ? -ms : ms);
}

TDateTime FromMs(int64_t ms) {
    // Quotient and remainder both take the sign of ms, so -108000000 splits into day -1 and rest
    // -21600000, which become -1.25 again.
    int64_t day = ms / kMsPerDay;
    int64_t rest = ms % kMsPerDay;
    if (ms < 0 && rest != 0) {
        // keep time of day positive for negative days
        rest = -rest;
        return TDateTime(static_cast<double>(day) - static_cast<double>(rest) / kMsPerDay);
    }
    return TDateTime(static_cast<double>(day) + static_cast<double>(rest) / kMsPerDay);
}

} // namespace

void AppendZeroPadded(std::string& out, int v, int width) {
    char b[16];
    // to_chars writes no terminating NUL, so the returned pointer is the only mark of the end.
    const char* fim = std::to_chars(b, b + sizeof b, v).ptr;
    const char* digitos = b;
    // The sign goes out before the zeros and uses up one place of the width: -5 in width 4 becomes
    // -005. A number longer than the width is written whole.
    if (v < 0) {
        out += '-';
        ++digitos;
        --width;
    }
    for (int falta = width - static_cast<int>(fim - digitos); falta > 0; --falta)
        out += '0';
    out.append(digitos, fim);
}

bool IsValidDate(int y, int m, int d) {
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    static const int dm[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month has been checked by now, so the index stays inside the table.
    int max = dm[m - 1];
    // The century rule: 1900 keeps 28 days in February, 2000 has 29.
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) max = 29;
    return d <= max;
}

// On failure out is left untouched, so a caller keeps what it had there.
bool TryEncodeDateTime(int y, int m, int d, int h, int n, int s, int ms, TDateTime& out) {
    if (!IsValidDate(y, m, d)) return false;
    if (h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59 || ms < 0 || ms > 999) return false;
    int64_t days = DaysFromCivil(y, m, d);
    double frac = (h * 3600000.0 + n * 60000.0 + s * 1000.0 + ms) / kMsPerDay;
    // Before day 0 the time is subtracted so that the fraction still reads as time of day: 06:00
    // on day -1 is -1.25, not -0.75.
    out = TDateTime(days < 0 ? days - frac : days + frac);
    return true;
}

TDateTime EncodeDate(int y, int m, int d) {
    TDateTime r;
    if (!TryEncodeDateTime(y, m, d, 0, 0, 0, 0, r)) throw EConvertError("Invalid argument to date encode");
    return r;
}

TDateTime EncodeTime(int h, int n, int s, int ms) {
    if (h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59 || ms < 0 || ms > 999)
        throw EConvertError("Invalid argument to time encode");
    return TDateTime((h * 3600000.0 + n * 60000.0 + s * 1000.0 + ms) / kMsPerDay);
}

TDateTime EncodeDateTime(int y, int m, int d, int h, int n, int s, int ms) {
    TDateTime r;
    if (!TryEncodeDateTime(y, m, d, h, n, s, ms, r)) throw EConvertError("Invalid argument to date encode");
    return r;
}

TDateTimeParts DecodeDateTime(TDateTime dt) {
    // Rounding comes before the split, so a value a hair under 2.0 decodes as day 2 at 00:00 and
    // never as a time with 1000 milliseconds.
    int64_t ms = ToMs(dt);
    int64_t day = ms / kMsPerDay;
    int64_t rest = ms % kMsPerDay;
    if (rest < 0) rest = -rest;
    TDateTimeParts p;
    CivilFromDays(day, p.Year, p.Month, p.Day);
    p.Hour = static_cast<int>(rest / 3600000);
    p.Minute = static_cast<int>(rest / 60000 % 60);
    p.Second = static_cast<int>(rest / 1000 % 60);
    p.MilliSecond = static_cast<int>(rest % 1000);
    return p;
}

TDateTime Now() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    std::tm lt{};
    time_t t = tv.tv_sec;
    localtime_r(&t, &lt);
    // A leap second may arrive as 60, which EncodeDateTime would refuse with an exception, so it
    // is held at 59.
    return EncodeDateTime(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, lt.tm_hour, lt.tm_min,
                          lt.tm_sec > 59 ? 59 : lt.tm_sec, static_cast<int>(tv.tv_usec / 1000));
}

TDateTime Date() {
    return DateOf(Now());
}
TDateTime DateOf(TDateTime dt) {
    // Truncation, not floor: -1.25 belongs to day -1, and floor would give -2.
    return TDateTime(std::trunc(dt.Value));
}
TDateTime TimeOf(TDateTime dt) {
    return TDateTime(std::fabs(dt.Value - std::trunc(dt.Value)));
}
TDateTime IncDay(TDateTime dt, double days) {
    // days may have a fraction: 0.5 adds 43200000 ms. The result is on a whole millisecond, so
    // repeated steps do not pile up floating-point error.
    return FromMs(ToMs(dt) + std::llround(days * kMsPerDay));
}
TDateTime IncSecond(TDateTime dt, int64_t seconds) {
    return FromMs(ToMs(dt) + seconds * 1000);
}
TDateTime IncMilliSecond(TDateTime dt, int64_t ms) {
    return FromMs(ToMs(dt) + ms);
}
int64_t MilliSecondsBetween(TDateTime a, TDateTime b) {
    int64_t d = ToMs(a) - ToMs(b);
    return d < 0 ? -d : d;
}
int64_t SecondsBetween(TDateTime a, TDateTime b) {
    // Part seconds are dropped: 1999 ms apart counts as 1.
    return MilliSecondsBetween(a, b) / 1000;
}

std::string FormatDateTime(const std::string& format, TDateTime dt) {
    return FormatDateTime(format, dt, FormatSettings());
}

std::string FormatDateTime(const std::string& fmt, TDateTime dt, const TFormatSettings& fs) {
    TDateTimeParts p = DecodeDateTime(dt);
    std::string out;
    // Makes m mean minutes after an hour. Separators and quoted text leave it set, so hh:mm works;
    // the minutes clear it, so a later mm is the month again.
    bool lastWasHour = false;
    size_t i = 0;
    // Length of the run of one letter from i, in either case; c must be given in lower case.
    auto count = [&](char c) {
        size_t n = 0;
        while (i + n < fmt.size() && std::tolower(static_cast<unsigned char>(fmt[i + n])) == c)
            ++n;
        return n;
    };
    while (i < fmt.size()) {
        char c = fmt[i];
        char lc = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c == '"' || c == '\'') {
            size_t j = fmt.find(c, i + 1);
            // An unclosed quote copies the rest of the format; i then passes the end and the loop
            // stops.
            if (j == std::string::npos) j = fmt.size();
            out += fmt.substr(i + 1, j - i - 1);
            i = j + 1;
            continue;
        }
        size_t n;
        switch (lc) {
        case 'y':
            n = count('y');
            if (n <= 2)
                AppendZeroPadded(out, p.Year % 100, 2);
            else
                AppendZeroPadded(out, p.Year, 4);
            i += n;
            lastWasHour = false;
            break;
        case 'm':
            n = count('m');
            if (lastWasHour)
                AppendZeroPadded(out, p.Minute, n >= 2 ? 2 : 1);
            else
                AppendZeroPadded(out, p.Month, n >= 2 ? 2 : 1);
            i += n;
            lastWasHour = false;
            break;
        case 'd':
            n = count('d');
            // One or two letters set the width, three or four still write two digits as there are
            // no day names, and five or more insert the short date. That setting passes through
            // this same function, so it must not itself contain c or ddddd.
            if (n == 1 || n == 2)
                AppendZeroPadded(out, p.Day, static_cast<int>(n));
            else if (n >= 5)
                out += FormatDateTime(fs.ShortDateFormat, dt, fs);
            else
                AppendZeroPadded(out, p.Day, 2);
            i += n;
            lastWasHour = false;
            break;
        case 'h':
            n = count('h');
            AppendZeroPadded(out, p.Hour, n >= 2 ? 2 : 1);
            i += n;
            lastWasHour = true;
            break;
        case 'n':
            n = count('n');
            AppendZeroPadded(out, p.Minute, n >= 2 ? 2 : 1);
            i += n;
            lastWasHour = false;
            break;
        case 's':
            n = count('s');
            AppendZeroPadded(out, p.Second, n >= 2 ? 2 : 1);
            i += n;
            lastWasHour = false;
            break;
        case 'z':
            n = count('z');
            // Fewer than three letters write the milliseconds unpadded: 7 is 7 with z and 007 with
            // zzz.
            AppendZeroPadded(out, p.MilliSecond, n >= 3 ? 3 : 1);
            i += n;
            break;
        case 'c':
            out += FormatDateTime(fs.ShortDateFormat, dt, fs);
            // At exactly midnight the time is left out, so DateTimeToStr then gives the date
            // alone.
            if (TimeOf(dt).Value != 0) out += " " + FormatDateTime(fs.LongTimeFormat, dt, fs);
            ++i;
            break;
        case '/':
            out += fs.DateSeparator;
            ++i;
            break;
        case ':':
            out += fs.TimeSeparator;
            ++i;
            break;
        default: out += c; ++i;
        }
    }
    return out;
}

std::string DateToStr(TDateTime dt) {
    return FormatDateTime(FormatSettings().ShortDateFormat, dt);
}
std::string TimeToStr(TDateTime dt) {
    return FormatDateTime(FormatSettings().LongTimeFormat, dt);
}
std::string DateTimeToStr(TDateTime dt) {
    return FormatDateTime("c", dt);
}

namespace {

// Reads digits from i and leaves i after them; false when there is none. The default limit of 9
// digits keeps v inside an int, and digits beyond the limit stay for the caller to meet.
bool ReadNumber(const std::string& s, size_t& i, int& v, int maxDigits = 9) {
    size_t start = i;
    v = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) &&
           i - start < static_cast<size_t>(maxDigits)) {
        v = v * 10 + (s[i] - '0');
        ++i;
    }
    return i > start;
}

void SkipBlanks(const std::string& s, size_t& i) {
    while (i < s.size() && s[i] == ' ')
        ++i;
}

// Reads hours and minutes, then optional seconds and fraction. Ranges are not checked here and i
// stops at the first character not understood: both are left to the caller.
bool ParseTimePart(const std::string& s, size_t& i, char sep, int& h, int& n, int& sec, int& ms) {
    h = n = sec = ms = 0;
    if (!ReadNumber(s, i, h)) return false;
    if (i >= s.size() || s[i] != sep) return false;
    ++i;
    if (!ReadNumber(s, i, n)) return false;
    if (i < s.size() && s[i] == sep) {
        ++i;
        if (!ReadNumber(s, i, sec)) return false;
        if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
            ++i;
            size_t st = i;
            int frac = 0;
            if (!ReadNumber(s, i, frac, 3)) return false;
            size_t digits = i - st;
            // The fraction is scaled to milliseconds: .5 becomes 500 and .05 becomes 50. Digits
            // after the third are skipped without rounding.
            while (digits < 3) {
                frac *= 10;
                ++digits;
            }
            ms = frac;
            while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
                ++i;
        }
    }
    return true;
}

} // namespace

bool TryStrToDateTime(const std::string& text, TDateTime& out, const TFormatSettings& fs) {
    std::string s = text;
    size_t i = 0;
    SkipBlanks(s, i);
    // Order of day, month and year from the short date format.
    std::string order;
    for (char c : fs.ShortDateFormat) {
        char lc = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if ((lc == 'd' || lc == 'm' || lc == 'y') && order.find(lc) == std::string::npos) order += lc;
    }
    // A format lacking day, month or year gives no usable order, so day, month, year is assumed.
    if (order.size() != 3) order = "dmy";
    int vals[3] = {0, 0, 0};
    int parts = 0;
    for (; parts < 3; ++parts) {
        size_t st = i;
        if (!ReadNumber(s, i, vals[parts])) break;
        // The number of digits typed decides, not the value: 49 becomes 2049 and 50 becomes 1950,
        // while 0049 stays year 49.
        if (order[parts] == 'y' && i - st <= 2) vals[parts] += vals[parts] < 50 ? 2000 : 1900;
        if (parts < 2) {
            if (i < s.size() && s[i] == fs.DateSeparator)
                ++i;
            else {
                // The break skips the loop's own increment, so the number just read is counted
                // here. That is how 25/12 ends with parts at 2.
                ++parts;
                break;
            }
        }
    }
    int y = 0, m = 0, d = 0;
    if (parts < 2) return false;
    if (parts == 2) {
        // day and month only: the current year
        y = DecodeDateTime(Now()).Year;
        int k = 0;
        // The two numbers fill day and month in the format's order with the year passed over:
        // under mdy, 3/4 is month 3, day 4.
        for (char o : order) {
            if (o == 'y') continue;
            (o == 'd' ? d : m) = vals[k++];
        }
    } else {
        for (int k = 0; k < 3; ++k)
            (order[k] == 'd' ? d : order[k] == 'm' ? m : y) = vals[k];
    }
    SkipBlanks(s, i);
    int h = 0, n = 0, sec = 0, ms = 0;
    if (i < s.size()) {
        if (!ParseTimePart(s, i, fs.TimeSeparator, h, n, sec, ms)) return false;
        SkipBlanks(s, i);
        // Anything left after the time makes the whole text invalid.
        if (i != s.size()) return false;
    }
    return TryEncodeDateTime(y, m, d, h, n, sec, ms, out);
}

TDateTime StrToDateTime(const std::string& s) {
    TDateTime r;
    if (!TryStrToDateTime(s, r, FormatSettings()))
        throw EConvertError("'" + s + "' is not a valid date and time");
    return r;
}

TDateTime StrToDate(const std::string& s) {
    TDateTime r;
    // A time of 00:00 is accepted, since its value is the same as the date alone.
    if (!TryStrToDateTime(s, r, FormatSettings()) || TimeOf(r).Value != 0)
        throw EConvertError("'" + s + "' is not a valid date");
    return r;
}

bool TryStrToTime(const std::string& s, TDateTime& out, const TFormatSettings& fs) {
    size_t i = 0;
    SkipBlanks(s, i);
    int h, n, sec, ms;
    if (!ParseTimePart(s, i, fs.TimeSeparator, h, n, sec, ms)) return false;
    SkipBlanks(s, i);
    // The ranges are checked before EncodeTime, which would raise an exception where this function
    // must return false.
    if (i != s.size() || h > 23 || n > 59 || sec > 59) return false;
    out = EncodeTime(h, n, sec, ms);
    return true;
}

bool TryParseIsoDateTime(const std::string& s, TDateTime& out) {
    size_t i = 0;
    int y, m, d;
    // A colon in third place marks a time alone. The length test also protects s[2] and means that
    // hh:mm without seconds is not taken here.
    if (s.size() >= 8 && s[2] == ':') {
        int h, n, sec, ms;
        if (!ParseTimePart(s, i, ':', h, n, sec, ms) || h > 23 || n > 59 || sec > 59) return false;
        out = EncodeTime(h, n, sec, ms);
        return true;
    }
    if (!ReadNumber(s, i, y, 4) || i >= s.size() || s[i] != '-') return false;
    ++i;
    if (!ReadNumber(s, i, m, 2) || i >= s.size() || s[i] != '-') return false;
    ++i;
    if (!ReadNumber(s, i, d, 2)) return false;
    int h = 0, n = 0, sec = 0, ms = 0;
    if (i < s.size() && (s[i] == ' ' || s[i] == 'T')) {
        ++i;
        if (!ParseTimePart(s, i, ':', h, n, sec, ms)) return false;
        // A zone suffix (Z, +03, -03:00) is ignored: values are taken as local wall-clock time.
        if (i < s.size() && s[i] != 'Z' && s[i] != '+' && s[i] != '-') return false;
    } else if (i != s.size()) {
        return false;
    }
    return TryEncodeDateTime(y, m, d, h, n, sec, ms, out);
}

bool TryParseIsoDateTimeToLocal(const std::string& s, TDateTime& out) {
    // The zone begins after the time of day, which begins after the 10 characters of the date.
    const size_t zona = s.size() > 11 ? s.find_first_of("Z+-", 11) : std::string::npos;
    TDateTime escrito;
    if (!TryParseIsoDateTime(s.substr(0, zona), escrito)) return false;
    if (zona == std::string::npos) {
        out = escrito;
        return true;
    }
    int minutos = 0;
    if (s[zona] == 'Z') {
        // Nothing may follow the Z.
        if (zona + 1 != s.size()) return false;
    } else {
        std::string d = s.substr(zona + 1);
        // Reduces -03:00 to the form of -0300, so only two or four digits remain to be handled.
        if (d.size() == 5 && d[2] == ':') d.erase(2, 1);
        if (d.size() != 2 && d.size() != 4) return false;
        for (char c : d)
            if (c < '0' || c > '9') return false;
        const int hh = (d[0] - '0') * 10 + (d[1] - '0');
        const int mm = d.size() == 4 ? (d[2] - '0') * 10 + (d[3] - '0') : 0;
        if (hh > 23 || mm > 59) return false;
        // Minutes ahead of UTC: +05:30 gives 330 and -03:00 gives -180.
        minutos = (hh * 60 + mm) * (s[zona] == '-' ? -1 : 1);
    }
    // The instant in milliseconds since 1970 (day 25569), then that instant on the local clock. Before day 0
    // the value is its day less its time of day (-1.25 is 29 December 1899 06:00), so the instant is counted
    // from its day and its time, not from the value.
    const int64_t dia = static_cast<int64_t>(std::floor(DateOf(escrito).Value));
    // Subtracting the offset gives UTC: 1970-01-01T00:00:00-03:00 becomes 0 + 0 + 10800000, which
    // is 03:00 UTC.
    const int64_t utcMs = (dia - 25569) * kMsPerDay + ToMs(TimeOf(escrito)) - int64_t{minutos} * 60000;
    // Rounds down for instants before 1970 as well: -1 ms gives second -1, leaving 999 ms. Plain
    // division would leave a negative remainder, which TryEncodeDateTime refuses.
    const int64_t segundos = utcMs >= 0 ? utcMs / 1000 : -((-utcMs + 999) / 1000);
    const std::time_t t = static_cast<std::time_t>(segundos);
    std::tm local{};
    if (!localtime_r(&t, &local)) return false;
    // Moving the zone can push the year outside 1 to 9999; the encoder then returns false.
    return TryEncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                             local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec,
                             static_cast<int>(utcMs - segundos * 1000), out);
}
