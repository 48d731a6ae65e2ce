#include "platform/db.h"

#include "platform/exceptions.h"
#include "platform/format.h"
#include "platform/text.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>

namespace db {

namespace {

// Built-in type numbers of the server (stable across versions).
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kChar = 18,
    kName = 19,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kOid = 26,
    kJson = 114,
    kXml = 142,
    kFloat4 = 700,
    kFloat8 = 701,
    kMoney = 790,
    kBpchar = 1042,
    kVarchar = 1043,
    kDate = 1082,
    kTime = 1083,
    kTimestamp = 1114,
    kTimestamptz = 1184,
    kInterval = 1186,
    kTimetz = 1266,
    kNumeric = 1700,
    kUuid = 2950,
    kJsonb = 3802,
};

// The old platform kept numerics of up to 18 digits with up to 4 decimals in its BCD type and wider
// ones in its FMT BCD type; both read as floating values.
constexpr int kMaxBcdPrecision = 18;
constexpr int kMaxBcdScale = 4;

// libpq's messages end with a line break and continue on indented lines: one line for log and message. A
// database kept in Windows-1252 quotes its values in those bytes: they are read as Windows-1252 too.
std::string OneLine(const char* raw) {
    const std::string lido = text::Utf8OuCp1252(raw ? raw : "");
    const char* msg = lido.c_str();
    std::string out;
    bool blank = false;
    for (const char* p = msg ? msg : ""; *p; ++p) {
        char c = *p;
        if (c == '\n' || c == '\r' || c == '\t' || c == ' ') {
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

// Opens a connection as PQconnectdbParams does, with the server's error code in the message of a refused
// session: libpq keeps no code of a failed start, only its text, which then carries it.
PGconn* Connect(const char* const* keys, const char* const* values, int timeoutSeconds) {
    PGconn* c = PQconnectStartParams(keys, values, 0);
    if (!c || PQstatus(c) == CONNECTION_BAD) return c;
    PQsetErrorVerbosity(c, PQERRORS_VERBOSE);
    const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    for (PostgresPollingStatusType estado = PGRES_POLLING_WRITING;
         estado != PGRES_POLLING_OK && estado != PGRES_POLLING_FAILED;) {
        pollfd p{PQsocket(c), static_cast<short>(estado == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        int espera = -1;
        if (timeoutSeconds > 0) {
            const auto resta =
                std::chrono::duration_cast<std::chrono::milliseconds>(fim - std::chrono::steady_clock::now());
            espera = static_cast<int>(std::max<long long>(0, resta.count()));
        }
        const int r = p.fd < 0 ? 1 : poll(&p, 1, espera);
        if (r < 0 && errno == EINTR) continue;
        if (r == 0) {
            // In libpq's words.
            const std::string msg = std::string("connection to server at \"") + (PQhost(c) ? PQhost(c) : "") +
                                    "\", port " + (PQport(c) ? PQport(c) : "") + " failed: timeout expired";
            PQfinish(c);
            throw EDatabaseError(msg);
        }
        estado = PQconnectPoll(c);
    }
    return c;
}

// The verbose form's line of the server's source ("LOCATION:  auth_failed, auth.c:323", its label in the
// client's language).
bool LinhaDeLocal(const std::string& l) {
    const size_t rotulo = l.find(":  "), virgula = l.rfind(", "), ponto = l.rfind(".c:");
    if (rotulo == std::string::npos || virgula == std::string::npos || ponto == std::string::npos ||
        ponto < virgula || l.size() == ponto + 3)
        return false;
    return std::all_of(l.begin() + static_cast<std::ptrdiff_t>(ponto + 3), l.end(),
                       [](char x) { return std::isdigit(static_cast<unsigned char>(x)); });
}

// A failed start's text in one line, without the code and the server's source location that the verbose
// form adds; the code (the first one, when several hosts were tried) in sqlstate.
std::string ConnectionError(const char* texto, std::string& sqlstate) {
    std::string limpo;
    for (const std::string& linha : text::Split(texto ? texto : "", '\n')) {
        if (LinhaDeLocal(text::Trim(linha))) continue;
        // The verbose form puts the code after the severity, in the server's language ("FATAL:  28P01: ").
        std::string l = linha;
        for (size_t p = l.find(":  "); p != std::string::npos; p = l.find(":  ", p + 1)) {
            const size_t codigo = p + 3;
            if (l.size() < codigo + 7 || l.compare(codigo + 5, 2, ": ") != 0) continue;
            const std::string c = l.substr(codigo, 5);
            if (!std::all_of(c.begin(), c.end(), [](char x) {
                    return std::isdigit(static_cast<unsigned char>(x)) ||
                           std::isupper(static_cast<unsigned char>(x));
                }))
                continue;
            if (sqlstate.empty()) sqlstate = c;
            l.erase(codigo, 7);
            break;
        }
        limpo += l + "\n";
    }
    return OneLine(limpo.c_str());
}

std::string ResultError(const PGresult* r, PGconn* c) {
    if (r) {
        if (const char* primary = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY)) return OneLine(primary);
        std::string m = OneLine(PQresultErrorMessage(r));
        if (!m.empty()) return m;
    }
    std::string m = OneLine(PQerrorMessage(c));
    return m.empty() ? "unknown database error" : m;
}

// The first line of a message of the server or of libpq, without its severity.
std::string FirstLine(const char* msg) {
    std::string m = msg ? msg : "";
    m = m.substr(0, m.find('\n'));
    for (const char* severidade : {"FATAL:", "ERROR:", "PANIC:"})
        if (m.rfind(severidade, 0) == 0) m.erase(0, std::string(severidade).size());
    return OneLine(m.c_str());
}

std::string IsoDate(const TDateTimeParts& p) {
    std::string s;
    AppendZeroPadded(s, p.Year, 4);
    s += '-';
    AppendZeroPadded(s, p.Month, 2);
    s += '-';
    AppendZeroPadded(s, p.Day, 2);
    return s;
}

std::string IsoTime(const TDateTimeParts& p) {
    std::string s;
    AppendZeroPadded(s, p.Hour, 2);
    s += ':';
    AppendZeroPadded(s, p.Minute, 2);
    s += ':';
    AppendZeroPadded(s, p.Second, 2);
    if (p.MilliSecond) {
        s += '.';
        AppendZeroPadded(s, p.MilliSecond, 3);
    }
    return s;
}

std::string IsoTimestamp(TDateTime dt) {
    TDateTimeParts p = DecodeDateTime(dt);
    return IsoDate(p) + " " + IsoTime(p);
}

std::string DoubleLiteral(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    // The shortest form that reads back as the same number, so 150.5 is sent as 150.5.
    return ShortestFloatText(v);
}

// The literal text of a value: what an untyped parameter carries.
std::string LiteralText(const Variant& v) {
    switch (v.Type()) {
    case TVarType::Boolean: return v.AsBoolean() ? "true" : "false";
    case TVarType::Double: return DoubleLiteral(v.AsDouble());
    case TVarType::DateTime: return IsoTimestamp(v.AsDateTime());
    default: return v.AsString();
    }
}

struct BoundParam {
    Oid type = 0;
    bool null = false;
    std::string text;
};

BoundParam Bind(const Param& p) {
    BoundParam b;
    const Variant& v = p.Value;
    if (v.IsBlank()) {
        b.null = true;
        if (p.Type == ParamType::Date) b.type = kDate;
        if (p.Type == ParamType::Time) b.type = kTime;
        if (p.Type == ParamType::Timestamp) b.type = kTimestamp;
        if (p.Type == ParamType::Text) b.type = kText;
        return b;
    }
    switch (p.Type) {
    case ParamType::Date:
        b.type = kDate;
        b.text = IsoDate(DecodeDateTime(v.AsDateTime()));
        return b;
    case ParamType::Time:
        b.type = kTime;
        b.text = IsoTime(DecodeDateTime(v.AsDateTime()));
        return b;
    case ParamType::Timestamp:
        b.type = kTimestamp;
        b.text = IsoTimestamp(v.AsDateTime());
        return b;
    case ParamType::Text:
        b.type = kText;
        b.text = v.AsString();
        return b;
    case ParamType::Untyped: b.text = LiteralText(v); return b;
    case ParamType::Auto: break;
    }
    switch (v.Type()) {
    case TVarType::Boolean: b.type = kBool; break;
    case TVarType::Integer: {
        int64_t i = v.AsInt64();
        b.type = i >= INT32_MIN && i <= INT32_MAX ? kInt4 : kInt8;
        break;
    }
    case TVarType::Double: b.type = kFloat8; break;
    case TVarType::DateTime: b.type = kTimestamp; break;
    default: break; // texts untyped
    }
    b.text = LiteralText(v);
    return b;
}

struct TypeInfo {
    TFieldType type = TFieldType::ftWideMemo;
    int size = 0;
    int precision = 0;
};

TypeInfo MapType(Oid oid, int typmod) {
    TypeInfo t;
    switch (oid) {
    case kBool: t.type = TFieldType::ftBoolean; break;
    case kBytea: t.type = TFieldType::ftBlob; break;
    case kChar:
        t.type = TFieldType::ftFixedWideChar;
        t.size = 1;
        break;
    case kName:
        t.type = TFieldType::ftWideString;
        t.size = 63;
        break;
    case kInt8: t.type = TFieldType::ftLargeint; break;
    case kInt2: t.type = TFieldType::ftSmallint; break;
    case kInt4: t.type = TFieldType::ftInteger; break;
    case kOid: t.type = TFieldType::ftLongWord; break;
    case kFloat4: t.type = TFieldType::ftSingle; break;
    case kFloat8: t.type = TFieldType::ftFloat; break;
    case kMoney: t.type = TFieldType::ftCurrency; break;
    case kBpchar:
        t.type = TFieldType::ftFixedWideChar;
        t.size = typmod > 4 ? typmod - 4 : 1;
        break;
    case kVarchar:
        // Without a length a varchar is a text of any length, as text is.
        if (typmod > 4) {
            t.type = TFieldType::ftWideString;
            t.size = typmod - 4;
        }
        break;
    case kDate: t.type = TFieldType::ftDate; break;
    case kTime:
    case kTimetz: t.type = TFieldType::ftTime; break;
    case kTimestamp:
    case kTimestamptz: t.type = TFieldType::ftDateTime; break;
    case kNumeric:
        if (typmod >= 4) {
            t.precision = ((typmod - 4) >> 16) & 0xffff;
            t.size = (typmod - 4) & 0xffff;
        }
        t.type = t.precision > 0 && t.precision <= kMaxBcdPrecision && t.size <= kMaxBcdScale
                     ? TFieldType::ftBCD
                     : TFieldType::ftFMTBcd;
        break;
    case kUuid:
        t.type = TFieldType::ftGuid;
        t.size = 38;
        break;
    default: break; // text, json, xml, interval and the rest: read as text
    }
    return t;
}

bool IsBuiltinMapped(Oid oid) {
    switch (oid) {
    case kBool:
    case kBytea:
    case kChar:
    case kName:
    case kInt8:
    case kInt2:
    case kInt4:
    case kText:
    case kOid:
    case kJson:
    case kXml:
    case kFloat4:
    case kFloat8:
    case kMoney:
    case kBpchar:
    case kVarchar:
    case kDate:
    case kTime:
    case kTimestamp:
    case kTimestamptz:
    case kInterval:
    case kTimetz:
    case kNumeric:
    case kUuid:
    case kJsonb: return true;
    default: return false;
    }
}

// A money text in the server's monetary format ("$1,234.56", "-R$ 1.234,56", "($5.00)"): the digits,
// the sign, and as decimal separator the last point or comma followed by at most two digits.
double ParseMoney(const std::string& s) {
    bool negative = s.find('-') != std::string::npos || s.find('(') != std::string::npos;
    size_t last = s.find_last_of(".,");
    size_t decimals = 0;
    if (last != std::string::npos) {
        size_t i = last + 1;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
            ++i;
        decimals = i - last - 1;
        if (decimals == 0 || decimals > 2) last = std::string::npos;
    }
    std::string digits;
    for (size_t i = 0; i < s.size(); ++i) {
        if (i == last)
            digits += '.';
        else if (std::isdigit(static_cast<unsigned char>(s[i])))
            digits += s[i];
    }
    double v = 0;
    if (digits.empty() || !ParseFloatText(digits, v))
        throw EConvertError("'" + s + "' is not a valid floating point value");
    return negative ? -v : v;
}

std::string DecodeBytea(const std::string& s) {
    if (s.size() >= 2 && s[0] == '\\' && s[1] == 'x') {
        std::string out;
        out.reserve((s.size() - 2) / 2);
        for (size_t i = 2; i + 1 < s.size(); i += 2)
            out += static_cast<char>(std::stoi(s.substr(i, 2), nullptr, 16));
        return out;
    }
    size_t len = 0;
    unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(s.c_str()), &len);
    if (!raw) return s;
    std::string out(reinterpret_cast<char*>(raw), len);
    PQfreemem(raw);
    return out;
}

// A numeric text with the process's decimal separator and no trailing zeros ("150.50" -> "150,5").
std::string NumericText(std::string s) {
    size_t dot = s.find('.');
    if (dot == std::string::npos) return s;
    size_t end = s.find_last_not_of('0');
    if (end != std::string::npos && end >= dot) s.erase(end + 1);
    if (s.back() == '.')
        s.pop_back();
    else
        s[dot] = FormatSettings().DecimalSeparator;
    return s;
}

[[noreturn]] void NotConvertible(const std::string& text, const char* what) {
    throw EConvertError("'" + text + "' is not a valid " + what);
}

TDateTime ParseIso(const std::string& s) {
    TDateTime dt;
    if (!TryParseIsoDateTime(s, dt)) NotConvertible(s, "date and time");
    return dt;
}

} // namespace

// ---- Result -----------------------------------------------------------------------------------------------

struct Result::Data {
    std::shared_ptr<PGresult> res;
    text::DbEncoding encoding = text::DbEncoding::Utf8; // the values are the bytes of this encoding
    std::vector<Column> columns;
    int rows = 0;
    int64_t affected = 0;
};

Result::Result() : d_(std::make_shared<Data>()) {}
Result::Result(std::shared_ptr<const Data> d) : d_(std::move(d)) {}

int Result::FieldCount() const {
    return static_cast<int>(d_->columns.size());
}
const std::vector<Column>& Result::Columns() const {
    return d_->columns;
}

const Column& Result::Columns(int col) const {
    if (col < 0 || col >= FieldCount())
        throw EDatabaseError("Field index out of range: " + std::to_string(col));
    return d_->columns[col];
}

int Result::FindField(const std::string& name) const {
    for (int i = 0; i < FieldCount(); ++i)
        if (text::SameText(d_->columns[i].Name, name)) return i;
    return -1;
}

int Result::RecordCount() const {
    return d_->rows;
}
int64_t Result::RowsAffected() const {
    return d_->affected;
}

Field Result::Fields(int col) const {
    return Value(row_, col);
}

Field Result::FieldByName(const std::string& name) const {
    int col = FindField(name);
    if (col < 0) throw EDatabaseError("Field '" + name + "' not found");
    return Value(row_, col);
}

Field Result::Value(int row, int col) const {
    Columns(col); // range check
    return Field(this, row, col);
}

// ---- Field ------------------------------------------------------------------------------------------------

const std::string& Field::FieldName() const {
    return r_->d_->columns[col_].Name;
}
TFieldType Field::DataType() const {
    return r_->d_->columns[col_].FieldType;
}
int Field::Size() const {
    return r_->d_->columns[col_].Size;
}

bool Field::IsNull() const {
    const auto& d = *r_->d_;
    return row_ < 0 || row_ >= d.rows || PQgetisnull(d.res.get(), row_, col_);
}

std::string Field::RawText() const {
    if (IsNull()) return {};
    const auto& d = *r_->d_;
    std::string_view valor(PQgetvalue(d.res.get(), row_, col_), PQgetlength(d.res.get(), row_, col_));
    return text::FromDb(valor, d.encoding);
}

namespace {
[[noreturn]] void AccessError(const Field& f, const char* type) {
    throw EDatabaseError("Cannot access field '" + f.FieldName() + "' as type " + type);
}
} // namespace

std::string Field::AsString() const {
    if (IsNull()) return {};
    switch (DataType()) {
    case TFieldType::ftBoolean: return AsBoolean() ? "True" : "False";
    case TFieldType::ftFloat:
    case TFieldType::ftSingle:
    case TFieldType::ftCurrency: return FloatToStr(AsFloat());
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd: return NumericText(RawText());
    case TFieldType::ftDate: return DateToStr(AsDateTime());
    case TFieldType::ftTime: return TimeToStr(AsDateTime());
    case TFieldType::ftDateTime: return DateTimeToStr(AsDateTime());
    case TFieldType::ftFixedWideChar: {
        std::string raw = RawText();
        size_t end = raw.find_last_not_of(' ');
        return end == std::string::npos ? std::string() : raw.substr(0, end + 1);
    }
    case TFieldType::ftBlob: return DecodeBytea(RawText());
    default: return RawText();
    }
}

namespace {
// What the getters convert from.
enum class Kind { Integer, Float, Money, Boolean, Date, Blob, Text };

Kind KindOf(TFieldType t) {
    if (t == TFieldType::ftLargeint || IsIntegerFieldType(t)) return Kind::Integer;
    if (t == TFieldType::ftCurrency) return Kind::Money;
    if (IsFloatFieldType(t)) return Kind::Float;
    if (t == TFieldType::ftBoolean) return Kind::Boolean;
    if (IsDateTimeFieldType(t)) return Kind::Date;
    if (t == TFieldType::ftBlob) return Kind::Blob;
    return Kind::Text;
}
} // namespace

int64_t Field::AsLargeInt() const {
    if (IsNull()) return 0;
    switch (KindOf(DataType())) {
    case Kind::Integer: return std::strtoll(RawText().c_str(), nullptr, 10);
    case Kind::Float:
    case Kind::Money: return static_cast<int64_t>(std::llround(AsFloat()));
    case Kind::Text: return StrToInt64(AsString());
    default: AccessError(*this, "Integer");
    }
}

int32_t Field::AsInteger() const {
    if (IsNull()) return 0;
    if (KindOf(DataType()) == Kind::Text) return StrToInt(AsString());
    return static_cast<int32_t>(AsLargeInt());
}

double Field::AsFloat() const {
    if (IsNull()) return 0;
    std::string raw = RawText();
    switch (KindOf(DataType())) {
    case Kind::Integer: return static_cast<double>(AsLargeInt());
    case Kind::Float:
        if (raw == "NaN") return NAN;
        if (raw == "Infinity") return INFINITY;
        if (raw == "-Infinity") return -INFINITY;
        if (double v; ParseFloatText(raw, v)) return v;
        throw EConvertError("'" + raw + "' is not a valid floating point value");
    case Kind::Money: return ParseMoney(raw);
    case Kind::Date: return AsDateTime().Value;
    case Kind::Text: return StrToFloat(AsString());
    default: AccessError(*this, "Float");
    }
}

bool Field::AsBoolean() const {
    if (IsNull()) return false;
    std::string raw = RawText();
    switch (KindOf(DataType())) {
    case Kind::Boolean: return raw == "t";
    case Kind::Text: {
        std::string s = text::UpperCase(text::Trim(raw));
        if (s == "T" || s == "TRUE" || s == "Y" || s == "YES") return true;
        if (s == "F" || s == "FALSE" || s == "N" || s == "NO" || s.empty()) return false;
        NotConvertible(raw, "Boolean value");
    }
    default: AccessError(*this, "Boolean");
    }
}

TDateTime Field::AsDateTime() const {
    if (IsNull()) return TDateTime();
    switch (KindOf(DataType())) {
    case Kind::Date: {
        TDateTime dt = ParseIso(RawText());
        return DataType() == TFieldType::ftTime ? TimeOf(dt) : dt;
    }
    case Kind::Text: return StrToDateTime(AsString());
    default: AccessError(*this, "DateTime");
    }
}

Variant Field::AsVariant() const {
    if (IsNull()) return Variant::Null();
    switch (KindOf(DataType())) {
    case Kind::Boolean: return AsBoolean();
    case Kind::Integer: return static_cast<long long>(AsLargeInt());
    case Kind::Float:
    case Kind::Money: return AsFloat();
    case Kind::Date: return AsDateTime();
    default: return AsString();
    }
}

// ---- Connection -------------------------------------------------------------------------------------------

struct Connection::Impl {
    ConnectionSettings settings;
    PGconn* conn = nullptr;
    int tag = 0;
    int depth = 0; // transaction nesting: 0 none, 1 a transaction, more: save points within it
    std::map<Oid, TypeInfo> types; // types of this database beyond the built-in ones (domains, enums)
    uint64_t session = 0;          // sessions opened so far
    int bound = 0;                 // SessionBound scopes alive
    bool lost = false;             // the last session ended without the owner closing it
    std::string lossReason;
    std::function<void(const std::string&)> onReplaced;
    std::string farewell; // what the server said as it ended an idle session (libpq hands it to notices)
    // The session's database is of a single-byte encoding (SQL_ASCII, where the point of sale keeps
    // Windows-1252 bytes, WIN1252 or LATIN1): the session speaks it as it is (bytes as stored, nothing the
    // server converts, so no statement nor value is refused for a character the code page lacks). What is
    // read and is not UTF-8 is read in the code page, and what is written goes in the code page whenever it
    // holds all of it, as the point of sale reads it, and in UTF-8 otherwise.
    text::DbEncoding encoding = text::DbEncoding::Utf8;
    // A database of any other encoding but UTF8: the server converts what the session sends to it.
    bool convertido = false;

    ~Impl() { Drop(); }

    // Notices are not shown; a session's end, sent while it sat idle, is kept for the line of its loss.
    static void Notice(void* arg, const char* msg) {
        if (msg && std::string(msg).rfind("FATAL:", 0) == 0)
            static_cast<Impl*>(arg)->farewell = FirstLine(msg);
    }

    // Why the server or the network ended the session: the server's farewell when it sent one, else
    // libpq's words on the closed socket.
    std::string Farewell() {
        std::string m = !farewell.empty() ? farewell : FirstLine(PQerrorMessage(conn));
        farewell.clear();
        return m;
    }

    // The server or the network ended the session: why is kept for the line of its replacement.
    void Lose(const std::string& why) {
        lost = true;
        lossReason = why.empty() ? "conexao perdida" : why;
        Drop();
    }

    // Before a statement: a session the server ended while idle is opened anew, but never inside a
    // transaction nor inside a scope that relies on the session.
    void Ensure() {
        if (depth == 0) Check();
        if (Alive()) return;
        // A connection lost inside a transaction must not reconnect and go on in autocommit: the
        // statements before the loss are gone, and the rest would be committed one by one.
        if (depth > 0) throw ESessionLost("The connection to the database was lost during a transaction");
        if (bound > 0 && session > 0)
            throw ESessionLost("The database session this work relies on (its lock or settings) has ended (" +
                               lossReason + "); nothing more of it runs on another session");
        Open();
    }

    // The transaction that is open went with its session; it stays marked open until its owner rolls it back.
    [[noreturn]] void TransactionLost() const {
        throw ESessionLost("The connection to the database was lost during a transaction (" + lossReason +
                           ")");
    }

    void Drop() {
        if (conn) PQfinish(conn);
        conn = nullptr;
        depth = 0;
        types.clear();
    }

    bool Alive() const { return conn && PQstatus(conn) == CONNECTION_OK; }

    // What the server sent while the connection was idle is read (libpq's socket never blocks here): an
    // ended session leaves the connection bad, and it is dropped. Inside a transaction nothing is dropped:
    // the loss must reach the transaction's owner.
    bool Check() {
        if (!conn) return false;
        if (depth == 0 && PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) == PQTRANS_IDLE) {
            // Nothing to read is the usual case and costs one poll. The server's farewell (an error message)
            // and its close can come in two reads.
            pollfd p{PQsocket(conn), POLLIN, 0};
            if (p.fd >= 0 && poll(&p, 1, 0) > 0) {
                for (int leitura = 0; leitura < 3 && PQstatus(conn) == CONNECTION_OK; ++leitura) {
                    const bool lido = PQconsumeInput(conn) != 0;
                    // Parses what was read: the server's farewell reaches the notice processor.
                    PQisBusy(conn);
                    if (!lido) break;
                }
            }
            if (PQstatus(conn) != CONNECTION_OK) Lose(Farewell());
        }
        return Alive();
    }

    void Open() {
        if (Alive()) return;
        Drop();
        std::vector<std::pair<std::string, std::string>> kv;
        auto add = [&](const char* k, const std::string& v) {
            if (!v.empty()) kv.emplace_back(k, v);
        };
        add("host", settings.Host);
        add("port", settings.Port);
        add("dbname", settings.Database);
        add("user", settings.User);
        add("password", settings.Password);
        add("application_name", settings.ApplicationName);
        if (settings.ConnectTimeoutSeconds > 0)
            add("connect_timeout", std::to_string(settings.ConnectTimeoutSeconds));
        add("client_encoding", "UTF8");
        // Backslashes in quoted literals are plain characters whatever the server's default: the quoted
        // literals that some statements carry are safe only so.
        auto seconds = [&](const char* k, int v, int scale = 1) {
            if (v > 0) add(k, std::to_string(v * scale));
        };
        // Client side: a server or network that vanishes ends a statement within about a minute.
        if (settings.KeepaliveIdleSeconds > 0) add("keepalives", "1");
        seconds("keepalives_idle", settings.KeepaliveIdleSeconds);
        seconds("keepalives_interval", settings.KeepaliveIntervalSeconds);
        seconds("keepalives_count", settings.KeepaliveCount);
        seconds("tcp_user_timeout", settings.TcpUserTimeoutSeconds, 1000);
        std::string options = "-c DateStyle=ISO,DMY -c standard_conforming_strings=on";
        // Server side, for this session: a client that vanishes (a power cut, a frozen host) or sits inside
        // a transaction gives its locks up within about a minute.
        auto option = [&](const char* k, int v, const char* unit) {
            if (v > 0) options += std::string(" -c ") + k + "=" + std::to_string(v) + unit;
        };
        option("tcp_keepalives_idle", settings.KeepaliveIdleSeconds, "");
        option("tcp_keepalives_interval", settings.KeepaliveIntervalSeconds, "");
        option("tcp_keepalives_count", settings.KeepaliveCount, "");
        option("tcp_user_timeout", settings.TcpUserTimeoutSeconds * 1000, "");
        option("idle_in_transaction_session_timeout", settings.IdleInTransactionSeconds, "s");
        add("options", options);
        std::vector<const char*> keys, values;
        for (auto& [k, v] : kv) {
            keys.push_back(k.c_str());
            values.push_back(v.c_str());
        }
        keys.push_back(nullptr);
        values.push_back(nullptr);
        PGconn* c = Connect(keys.data(), values.data(), settings.ConnectTimeoutSeconds);
        if (!c) throw EDatabaseError("out of memory while connecting to the database");
        if (PQstatus(c) != CONNECTION_OK) {
            std::string sqlstate;
            std::string msg = ConnectionError(PQerrorMessage(c), sqlstate);
            // A server that asks a password of a login given none is refused by the client, without a code:
            // it is the same refused login as a wrong password.
            if (sqlstate.empty() && PQconnectionNeedsPassword(c)) sqlstate = sqlstate::kInvalidPassword;
            PQfinish(c);
            // The server's code says what refused the session (28P01 a password, 28000 a user or the
            // server's access rules, 3D000 a database that does not exist).
            if (!sqlstate.empty()) RaiseServerError(msg, sqlstate);
            throw EDatabaseError(msg);
        }
        PQsetErrorVerbosity(c, PQERRORS_DEFAULT);
        const char* codificacao = PQparameterStatus(c, "server_encoding");
        const text::DbEncoding doServidor = text::DbEncodingOf(codificacao ? codificacao : "");
        if (!text::SpokenInUtf8(doServidor) && PQsetClientEncoding(c, codificacao) != 0) {
            std::string msg = OneLine(PQerrorMessage(c));
            PQfinish(c);
            throw EDatabaseError(
                msg.empty() ? std::string("the client encoding ") + codificacao + " could not be set" : msg);
        }
        encoding = doServidor;
        convertido = doServidor == text::DbEncoding::Converted;
        farewell.clear();
        PQsetNoticeProcessor(c, &Impl::Notice, this);
        conn = c;
        ++session;
        if (lost) {
            lost = false;
            if (onReplaced) onReplaced(lossReason);
        }
    }

    std::shared_ptr<PGresult> Run(const std::string& sql, const Params& params) {
        Ensure();
        PGresult* r;
        // libpq takes a statement and its values as C strings, ended at their first NUL: a value holding
        // one would reach the server cut, and be stored as another text. The server's type text can hold no
        // NUL at all, so the statement is refused for that value as the server refuses the byte.
        auto semNul = [](const std::string& t) {
            if (t.find('\0') != std::string::npos)
                RaiseServerError("invalid byte sequence for encoding \"UTF8\": 0x00", "22021");
        };
        semNul(sql);
        // Towards a database of a single-byte encoding, texts go in its bytes when it holds every
        // character; one it cannot hold keeps its UTF-8 bytes, so that nothing is lost or turned into '?'.
        std::string noBanco;
        auto paraOBanco = [&](const std::string& t) -> const std::string& {
            if (text::SpokenInUtf8(encoding)) return t;
            noBanco = text::ToDb(t, encoding);
            return noBanco;
        };
        if (params.empty()) {
            r = PQexec(conn, paraOBanco(sql).c_str());
        } else {
            std::vector<BoundParam> bound;
            bound.reserve(params.size());
            for (const auto& p : params) {
                bound.push_back(Bind(p));
                semNul(bound.back().text);
                if (!bound.back().null) bound.back().text = paraOBanco(bound.back().text);
            }
            const std::string texto = paraOBanco(sql);
            std::vector<Oid> types;
            std::vector<const char*> values;
            for (const auto& b : bound) {
                types.push_back(b.type);
                values.push_back(b.null ? nullptr : b.text.c_str());
            }
            r = PQexecParams(conn, texto.c_str(), static_cast<int>(params.size()), types.data(),
                             values.data(), nullptr, nullptr, 0);
        }
        std::shared_ptr<PGresult> res(r, [](PGresult* x) { PQclear(x); });
        ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_EMPTY_QUERY) {
            std::string msg = ResultError(r, conn);
            const bool gone = !Alive();
            if (gone) {
                // The server's farewell ("terminating connection due to ...") comes before libpq's own words
                // on the closed socket.
                if (std::string adeus = Farewell(); !adeus.empty()) msg = adeus;
                // Keep the transaction marked open: later statements fail until the owner rolls it back.
                int open = depth;
                Lose(msg);
                depth = open;
            }
            auto campo = [r, this](int codigo) {
                const char* v = r ? PQresultErrorField(r, codigo) : nullptr;
                return text::FromDb(v ? v : "", encoding);
            };
            // A character the server's encoding lacks, in a statement whose own text holds more than ASCII,
            // may be the statement's: the program's own text is never taken for the values it was given.
            const std::string codigo = campo(PG_DIAG_SQLSTATE);
            if (!gone && convertido && (codigo == "22P05" || codigo == "22021") &&
                !std::all_of(sql.begin(), sql.end(), [](char ch) { return ch > 0; }))
                throw EServerError(msg, codigo);
            RaiseServerError(msg, codigo, campo(PG_DIAG_SCHEMA_NAME), campo(PG_DIAG_TABLE_NAME),
                             campo(PG_DIAG_CONSTRAINT_NAME), gone);
        }
        return res;
    }

    void Simple(const std::string& sql) { Run(sql, {}); }

    // Field types of the types that this database defines itself: a domain reads as its base type.
    void LookUpTypes(const std::vector<Oid>& oids) {
        std::vector<Oid> missing;
        for (Oid o : oids)
            if (!IsBuiltinMapped(o) && !types.count(o)) missing.push_back(o);
        if (missing.empty()) return;
        std::string list = "{";
        for (size_t i = 0; i < missing.size(); ++i)
            list += (i ? "," : "") + std::to_string(missing[i]);
        list += "}";
        try {
            auto r = Run("SELECT t.oid, b.oid, t.typtypmod FROM pg_type t "
                         "LEFT JOIN pg_type b ON b.oid = t.typbasetype WHERE t.oid = ANY($1::oid[])",
                         {Param(list)});
            for (int i = 0; i < PQntuples(r.get()); ++i) {
                Oid oid = std::strtoul(PQgetvalue(r.get(), i, 0), nullptr, 10);
                Oid base =
                    PQgetisnull(r.get(), i, 1) ? 0 : std::strtoul(PQgetvalue(r.get(), i, 1), nullptr, 10);
                int typmod = std::atoi(PQgetvalue(r.get(), i, 2));
                types[oid] = base ? MapType(base, typmod) : TypeInfo{};
            }
        } catch (const EDatabaseError&) {
            // Unknown types read as text.
        }
        for (Oid o : missing)
            types.emplace(o, TypeInfo{});
    }

    Result MakeResult(std::shared_ptr<PGresult> res) {
        auto d = std::make_shared<Result::Data>();
        PGresult* r = res.get();
        d->rows = PQntuples(r);
        d->affected = std::strtoll(PQcmdTuples(r), nullptr, 10);
        int n = PQnfields(r);
        std::vector<Oid> oids;
        oids.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            oids.push_back(PQftype(r, i));
        LookUpTypes(oids);
        d->columns.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            Oid oid = oids[i];
            TypeInfo t = IsBuiltinMapped(oid) ? MapType(oid, PQfmod(r, i)) : types[oid];
            d->columns.push_back(
                Column{text::FromDb(PQfname(r, i), encoding), t.type, t.size, t.precision, oid});
        }
        d->encoding = encoding;
        d->res = std::move(res);
        return Result(std::move(d));
    }
};

Connection::Connection() : p_(std::make_unique<Impl>()) {}
Connection::Connection(ConnectionSettings settings) : Connection() {
    p_->settings = std::move(settings);
}
Connection::~Connection() = default;

const ConnectionSettings& Connection::Settings() const {
    return p_->settings;
}
void Connection::SetSettings(ConnectionSettings settings) {
    p_->settings = std::move(settings);
}

std::vector<std::string> Connection::ParamList() const {
    const auto& s = p_->settings;
    return {"Server=" + s.Host,
            "DataBase=" + s.Database,
            "Password=" + s.Password,
            "User_name=" + s.User,
            "DriverID=PG",
            "ApplicationName=" + s.ApplicationName,
            "Port=" + s.Port};
}

int Connection::Tag() const {
    return p_->tag;
}
void Connection::SetTag(int tag) {
    p_->tag = tag;
}

void Connection::Open() {
    p_->Open();
}
void Connection::Close() {
    p_->lost = false;
    p_->Drop();
}
uint64_t Connection::Session() const {
    return p_->session;
}
std::string Connection::LossReason() const {
    return p_->lossReason;
}
void Connection::SetOnReplaced(std::function<void(const std::string& why)> onReplaced) {
    p_->onReplaced = std::move(onReplaced);
}
int Connection::Socket() const {
    return p_->Alive() ? PQsocket(p_->conn) : -1;
}
bool Connection::Connected() const {
    return p_->Alive();
}
bool Connection::Check() {
    return p_->Check();
}

void Connection::StartTransaction() {
    if (p_->depth > 0) {
        // The open one went with its session: that is what its owner must hear, and undo.
        if (!p_->Alive()) p_->TransactionLost();
        throw EDatabaseError("A transaction is already active on this connection");
    }
    p_->Ensure();
    if (PQtransactionStatus(p_->conn) != PQTRANS_IDLE)
        throw EDatabaseError("A transaction is already active on this connection");
    p_->Simple("BEGIN");
    p_->depth = 1;
}

void Connection::Savepoint() {
    if (p_->depth == 0) throw EDatabaseError("A save point needs a transaction open on this connection");
    // The transaction went with its session: it stays marked open, so that nothing more of it runs on a
    // new session, until its owner rolls it back.
    if (!p_->Alive()) p_->TransactionLost();
    p_->Simple("SAVEPOINT sp" + std::to_string(p_->depth));
    ++p_->depth;
}

void Connection::ReleaseSavepoint() {
    if (p_->depth <= 1) throw EDatabaseError("No save point is open on this connection");
    p_->Simple("RELEASE SAVEPOINT sp" + std::to_string(p_->depth - 1));
    --p_->depth;
}

void Connection::RollbackToSavepoint() {
    // The server has dropped the transaction with the connection: nothing is left to roll back here, and
    // the transaction stays marked open until its owner rolls it back, so that the statements after the save
    // point never run one by one on a new session.
    if (p_->depth > 1 && !p_->Alive()) return;
    if (p_->depth <= 1) throw EDatabaseError("No save point is open on this connection");
    std::string sp = "sp" + std::to_string(p_->depth - 1);
    p_->Simple("ROLLBACK TO SAVEPOINT " + sp + "; RELEASE SAVEPOINT " + sp);
    --p_->depth;
}

int Connection::Savepoints() const {
    return p_->Alive() && p_->depth > 1 ? p_->depth - 1 : 0;
}

void Connection::Commit() {
    if (p_->depth == 0) throw EDatabaseError("No transaction is active on this connection");
    if (!p_->Alive()) {
        // The server dropped the transaction with the session: nothing of it is stored.
        p_->depth = 0;
        throw ESessionLost("No transaction is active on this connection: the connection to the database was "
                           "lost during it (" +
                           p_->lossReason + ")");
    }
    if (p_->depth > 1) {
        // Whoever commits means the whole: with a part of it still pending, nothing is stored.
        Rollback();
        throw EDatabaseError("A save point was still open: the transaction was rolled back, not committed");
    }
    // The transaction's number, taken before its COMMIT goes out, so that a new session can ask the server
    // what became of it when the answer is lost. A transaction that an earlier statement aborted is only
    // rolled back by its COMMIT, and servers before version 10 keep no status to ask for (-1: not known).
    int64_t xid = -1;
    if (PQtransactionStatus(p_->conn) == PQTRANS_INERROR)
        xid = 0;
    else if (PQserverVersion(p_->conn) >= 100000) {
        auto n = p_->Run("SELECT txid_current_if_assigned()", {});
        xid = PQgetisnull(n.get(), 0, 0) ? 0 : std::strtoll(PQgetvalue(n.get(), 0, 0), nullptr, 10);
    }
    const int pid = PQbackendPID(p_->conn);
    std::shared_ptr<PGresult> r;
    try {
        r = p_->Run("COMMIT", {});
    } catch (const EDatabaseError& e) {
        // The server refused the commit and said so (a deferred constraint, a serialization failure): the
        // transaction is rolled back and over, and the connection takes the next one.
        if (p_->Alive()) {
            if (PQtransactionStatus(p_->conn) == PQTRANS_IDLE) p_->depth = 0;
            throw;
        }
        // The COMMIT was sent and the session ended before its answer: stored or not, only the server
        // knows. The transaction is over on this side, so the next statement opens a new session.
        p_->depth = 0;
        throw ECommitUnknown("The connection to the database was lost before the answer to COMMIT arrived (" +
                                 OneLine(e.what()) + "): whether the transaction was stored is not known",
                             xid, pid);
    }
    p_->depth = 0;
    // The server answers a commit of an aborted transaction with a rollback and no error.
    if (std::string(PQcmdStatus(r.get())) == "ROLLBACK")
        throw ECommitRefused("The transaction was rolled back: a statement within it had failed");
}

void Connection::Rollback() {
    if (p_->depth > 0 && !p_->Alive()) {
        // The server has dropped the transaction with the connection: nothing is left to roll back.
        p_->depth = 0;
        return;
    }
    if (p_->depth == 0 || !p_->Alive()) {
        p_->depth = 0;
        throw EDatabaseError("No transaction is active on this connection");
    }
    p_->depth = 0;
    p_->Simple("ROLLBACK");
}

bool Connection::InTransaction() const {
    return p_->Alive() && p_->depth > 0;
}

int64_t Connection::Execute(const std::string& sql, const Params& params) {
    auto r = p_->Run(sql, params);
    return std::strtoll(PQcmdTuples(r.get()), nullptr, 10);
}

Result Connection::Query(const std::string& sql, const Params& params) {
    return p_->MakeResult(p_->Run(sql, params));
}

text::DbEncoding Connection::Encoding() {
    try {
        if (!p_->Alive() && p_->depth == 0 && p_->bound == 0) p_->Ensure();
    } catch (const std::exception&) {
        // The statement that follows meets the same failure and says it.
    }
    return p_->encoding;
}

std::string Connection::QuoteIdentifier(const std::string& name) {
    if (!p_->Alive()) p_->Ensure();
    char* q = PQescapeIdentifier(p_->conn, name.c_str(), name.size());
    if (!q) throw EDatabaseError(OneLine(PQerrorMessage(p_->conn)));
    std::string out(q);
    PQfreemem(q);
    return out;
}

SessionBound::SessionBound(Connection& c) : c_(c) {
    c_.p_->Ensure();
    session_ = c_.p_->session;
    ++c_.p_->bound;
}

SessionBound::~SessionBound() {
    --c_.p_->bound;
}

bool SessionBound::Intact() const {
    return c_.p_->Alive() && c_.p_->session == session_;
}

LockWait::LockWait(Connection& c, int seconds, SettingScope scope) : c_(c), bound_(c), scope_(scope) {
    if (scope_ == SettingScope::Transaction && !c_.InTransaction())
        throw EDatabaseError("A lock wait bound of the transaction needs an open transaction");
    Result r = c_.Query("SELECT current_setting('lock_timeout'), current_setting('statement_timeout')");
    lockBefore_ = r.Fields(0).AsString();
    statementBefore_ = r.Fields(1).AsString();
    Set(seconds);
}

void LockWait::Set(int seconds) {
    if (seconds == seconds_) return;
    // One statement: the lock bound, and the statement bound raised past it only where the session's is set
    // and shorter (0 is no bound at all). Each step reads the one before it, so they run in this order.
    const long long lockMs = static_cast<long long>(seconds) * 1000;
    c_.Query("WITH st AS MATERIALIZED (SELECT setting::bigint AS ms FROM pg_settings "
             "WHERE name = 'statement_timeout'), "
             "lk AS MATERIALIZED (SELECT set_config('lock_timeout', $1, $3) FROM st) "
             "SELECT set_config('statement_timeout', CASE WHEN st.ms = 0 OR st.ms > $2 THEN "
             "current_setting('statement_timeout') ELSE ($2 + 1000) || 'ms' END, $3) FROM st, lk",
             {IntToStr(lockMs) + "ms", lockMs, scope_ == SettingScope::Transaction});
    seconds_ = seconds;
}

LockWait::~LockWait() {
    if (!bound_.Intact()) return;
    if (scope_ == SettingScope::Transaction &&
        (!c_.InTransaction() || PQtransactionStatus(c_.p_->conn) != PQTRANS_INTRANS))
        return;
    try {
        c_.Query("SELECT set_config('lock_timeout', $1, $3), set_config('statement_timeout', $2, $3)",
                 {lockBefore_, statementBefore_, scope_ == SettingScope::Transaction});
    } catch (...) {
    }
}

CommitVerdict OutcomeOfLostCommit(Connection& conn, const ECommitUnknown& e) {
    const std::string xid = std::to_string(e.Xid());
    if (e.Xid() == 0) return {CommitOutcome::Aborted, "a transacao nao gravou nada"};
    if (e.Xid() < 0)
        return {CommitOutcome::Unknown,
                "o servidor (anterior a versao 10) nao guarda a situacao das transacoes"};
    try {
        auto situacao = [&] {
            Result r = conn.Query("SELECT txid_status($1::bigint)", {Param(static_cast<long long>(e.Xid()))});
            return r.Fields(0).IsNull() ? std::string() : r.Fields(0).AsString();
        };
        // A server that restarts (the loss may have been its restart) takes new sessions again within
        // seconds: a session that cannot be opened is tried again for a while.
        std::string s;
        for (const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);;) {
            try {
                s = situacao();
                break;
            } catch (const std::exception&) {
                if (conn.Connected() || std::chrono::steady_clock::now() >= limite) throw;
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
            }
        }
        std::string fim;
        if (s == "in progress") {
            // Its COMMIT never reached the server, or the server is still at it. Only the process that still
            // runs this very transaction is ended: the process number may have gone to another session.
            // A transaction that is committing finishes first; any other is rolled back.
            try {
                Result t =
                    conn.Query("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid = $1 AND "
                               "backend_xid::text = ($2::bigint % 4294967296)::text",
                               {Param(e.BackendPid()), Param(static_cast<long long>(e.Xid()))});
                if (!t.IsEmpty() && t.Fields(0).AsBoolean())
                    fim = ", processo " + std::to_string(e.BackendPid()) + " do servidor encerrado";
            } catch (const std::exception& x) {
                fim = ", processo " + std::to_string(e.BackendPid()) +
                      " do servidor nao pode ser encerrado: " + OneLine(x.what());
            }
            const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (s == "in progress" && std::chrono::steady_clock::now() < limite) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                s = situacao();
            }
        }
        const std::string como = "txid_status(" + xid + ") em nova conexao: ";
        if (s == "committed") return {CommitOutcome::Committed, como + "gravada" + fim};
        if (s == "aborted") return {CommitOutcome::Aborted, como + "desfeita" + fim};
        if (s == "in progress") return {CommitOutcome::Unknown, como + "ainda em andamento" + fim};
        return {CommitOutcome::Unknown, como + "o servidor nao conhece mais a transacao"};
    } catch (const std::exception& x) {
        return {CommitOutcome::Unknown,
                "a situacao da transacao " + xid + " nao pode ser consultada: " + OneLine(x.what())};
    }
}

void RaiseServerError(std::string message, std::string sqlstate, std::string schema, std::string table,
                      std::string constraint, bool sessionGone) {
    // Only the session's state tells that it ended: the codes of a connection failure (class 08, 57P01 to
    // 57P03) also come on a session that stays open, from a trigger's RAISE or a protocol violation
    // (08P01) that the server answers and survives, and a session the server does end fails whatever the
    // code (25P03 of idle_in_transaction_session_timeout, or none).
    if (sessionGone) throw ESessionLost(std::move(message), std::move(sqlstate));
    const std::string classe = sqlstate.size() == 5 ? sqlstate.substr(0, 2) : "";
    auto raise = [&]<class E>() {
        throw E(std::move(message), std::move(sqlstate), std::move(schema), std::move(table),
                std::move(constraint));
    };
    if (sqlstate == "23505") raise.operator()<EKeyClash>();
    if (classe == "22" || classe == "23" || classe == "54") raise.operator()<EValuesRefused>();
    if (sqlstate == "55P03") raise.operator()<ELockTimeout>();
    if (sqlstate == "40001" || sqlstate == "40P01") raise.operator()<ESerializationFailure>();
    if (sqlstate == "57014") raise.operator()<ECancelled>();
    if (classe == "28") raise.operator()<ELoginRefused>();
    raise.operator()<EServerError>();
    __builtin_unreachable();
}

bool SessionEnded(const std::exception& e, const Connection& conn) {
    return dynamic_cast<const ESessionLost*>(&e) != nullptr || !conn.Connected();
}

std::string SqlState(const std::exception& e) {
    auto* server = dynamic_cast<const EServerError*>(&e);
    return server ? server->SqlState() : std::string();
}

std::string RefusalText(const std::exception& e, std::string_view where, bool feminine) {
    return std::string(feminine ? "recusada" : "recusado") + " pelo banco de dados (SQLSTATE " + SqlState(e) +
           ")" + std::string(where) + ": " + text::TrechoLog(e.what(), text::kMaxTrechoLog, true);
}

bool RefusedForItsValues(const std::exception& e, Connection& conn) {
    return dynamic_cast<const EValuesRefused*>(&e) != nullptr && !ClashOnPrimaryKey(e, conn);
}

bool ClashOnPrimaryKey(const std::exception& e, Connection& conn) {
    auto* server = dynamic_cast<const EKeyClash*>(&e);
    if (!server || server->Constraint().empty()) return false;
    try {
        Result r =
            conn.Query("SELECT count(*) > 0 FROM pg_constraint c JOIN pg_class t ON t.oid = c.conrelid "
                       "JOIN pg_namespace n ON n.oid = t.relnamespace WHERE c.contype = 'p' AND "
                       "c.conname = $1 AND ($2 = '' OR t.relname = $2) AND ($3 = '' OR n.nspname = $3)",
                       {Param(server->Constraint(), ParamType::Text), Param(server->Table(), ParamType::Text),
                        Param(server->Schema(), ParamType::Text)});
        return r.Fields(0).AsBoolean();
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace db
