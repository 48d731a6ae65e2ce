#include "platform/json.h"

#include "platform/exceptions.h"
#include "platform/format.h"
#include "platform/text.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>

namespace json {

namespace {

// Deeper nesting than this is refused: values are freed and written recursively, and an answer from
// outside must not be able to exhaust the stack.
constexpr size_t kMaxDepth = 512;

const char kNoValueText[] = "(empty)";

[[noreturn]] void WrongKind(const Value& v, const char* wanted) {
    throw EJSONException(std::string("JSON value is ") + v.KindName() + ", not " + wanted);
}

bool IsNumberLiteral(std::string_view s, bool& integer) {
    size_t i = 0, n = s.size();
    auto digit = [&](size_t k) { return k < n && s[k] >= '0' && s[k] <= '9'; };
    if (i < n && s[i] == '-') ++i;
    if (!digit(i)) return false;
    if (s[i] == '0')
        ++i;
    else
        while (digit(i))
            ++i;
    integer = true;
    if (i < n && s[i] == '.') {
        ++i;
        if (!digit(i)) return false;
        while (digit(i))
            ++i;
        integer = false;
    }
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        if (!digit(i)) return false;
        while (digit(i))
            ++i;
        integer = false;
    }
    return i == n;
}

void AppendHex4(std::string& out, unsigned v) {
    static const char hex[] = "0123456789ABCDEF";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += hex[(v >> shift) & 0xF];
}

void AppendQuoted(std::string& out, std::string_view s, Escapes escapes) {
    out += '"';
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            if (escapes == Escapes::Standard) {
                out += s[i++];
                continue;
            }
            // A run of non-ASCII text becomes UTF-16 escapes.
            size_t j = i;
            while (j < s.size() && static_cast<unsigned char>(s[j]) >= 0x80)
                ++j;
            for (char16_t u : text::ToUtf16(s.substr(i, j - i)))
                AppendHex4(out, u);
            i = j;
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        case '/':
            if (escapes == Escapes::Ascii)
                out += "\\/";
            else
                out += '/';
            break;
        default:
            if (c < 0x20)
                AppendHex4(out, c);
            else
                out += static_cast<char>(c);
        }
        ++i;
    }
    out += '"';
}

void Write(std::string& out, const Value& v, Escapes escapes, int indent, int level) {
    auto newline = [&](int lvl) {
        if (indent < 0) return;
        out += '\n';
        out.append(static_cast<size_t>(indent) * lvl, ' ');
    };
    switch (v.kind()) {
    case Kind::Null: out += "null"; break;
    case Kind::True: out += "true"; break;
    case Kind::False: out += "false"; break;
    case Kind::Number: out += v.Literal(); break;
    case Kind::String: AppendQuoted(out, v.AsString(), escapes); break;
    case Kind::Array: {
        out += '[';
        const auto& items = v.Items();
        for (size_t i = 0; i < items.size(); ++i) {
            if (i) out += ',';
            newline(level + 1);
            Write(out, items[i], escapes, indent, level + 1);
        }
        if (!items.empty()) newline(level);
        out += ']';
        break;
    }
    case Kind::Object: {
        out += '{';
        const auto& members = v.Members();
        for (size_t i = 0; i < members.size(); ++i) {
            if (i) out += ',';
            newline(level + 1);
            AppendQuoted(out, members[i].name, escapes);
            out += indent < 0 ? ":" : ": ";
            Write(out, members[i].value, escapes, indent, level + 1);
        }
        if (!members.empty()) newline(level);
        out += '}';
        break;
    }
    }
}

// nlohmann's messages start with "[json.exception.parse_error.101] "; the rest says where and why.
std::string ParseErrorText(const nlohmann::detail::exception& ex) {
    std::string m = ex.what();
    if (!m.empty() && m[0] == '[') {
        size_t close = m.find("] ");
        if (close != std::string::npos) m = m.substr(close + 2);
    }
    return "Invalid JSON: " + m;
}

template <class T> std::string Decimal(T v) {
    char buf[24];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// SAX events shared by the value builder and the token reader: numbers get their literal and kind, and
// errors keep their text for the exception raised afterwards.
template <class Derived> class SaxBase {
public:
    using number_integer_t = nlohmann::json::number_integer_t;
    using number_unsigned_t = nlohmann::json::number_unsigned_t;
    using number_float_t = nlohmann::json::number_float_t;
    using string_t = nlohmann::json::string_t;
    using binary_t = nlohmann::json::binary_t;

    std::string error;
    // Literals that a double cannot hold, by the order of the numbers in the text: the parser saw a 0 in
    // their place (see Grandes).
    const std::map<size_t, std::string>* grandes = nullptr;

    bool number_integer(number_integer_t v) { return Numero(Decimal(v), true); }
    bool number_unsigned(number_unsigned_t v) { return Numero(Decimal(v), true); }
    bool number_float(number_float_t, const string_t& token) {
        if (const std::string* g = Grande()) return Guardado(*g);
        // The lexer hands over its own copy of the literal, with the point turned into the C locale's decimal
        // separator for strtod (a comma under pt_BR.UTF-8); the text as written has a point there.
        std::string literal = token;
        for (char& c : literal)
            if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == 'e' || c == 'E')) c = '.';
        bool integer = false;
        IsNumberLiteral(literal, integer); // integers too large for 64 bits arrive here
        return self().Number(literal, integer);
    }
    bool Numero(const std::string& literal, bool integer) {
        if (const std::string* g = Grande()) return Guardado(*g);
        return self().Number(literal, integer);
    }
    bool Guardado(const std::string& literal) {
        bool integer = false;
        IsNumberLiteral(literal, integer);
        return self().Number(literal, integer);
    }
    bool binary(binary_t&) { return false; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
        error = ParseErrorText(ex);
        return false;
    }

protected:
    bool Enter(size_t depth) {
        if (depth < kMaxDepth) return true;
        error = "Invalid JSON: nesting deeper than " + std::to_string(kMaxDepth) + " levels";
        return false;
    }

private:
    Derived& self() { return static_cast<Derived&>(*this); }
    // The literal of this number when it is one the parser could not hold; counts the numbers.
    const std::string* Grande() {
        const size_t n = numeros_++;
        if (!grandes) return nullptr;
        auto g = grandes->find(n);
        return g == grandes->end() ? nullptr : &g->second;
    }
    size_t numeros_ = 0;
};

// Checks a text whole, nesting bound included, and builds nothing: the tree is built from the checked text.
class Checker : public SaxBase<Checker> {
public:
    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool Number(const std::string&, bool) { return true; }
    bool string(string_t&) { return true; }
    bool key(string_t&) { return true; }
    bool start_object(std::size_t) { return Open(); }
    bool start_array(std::size_t) { return Open(); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

private:
    bool Open() {
        if (!Enter(depth_)) return false;
        ++depth_;
        return true;
    }
    bool Close() {
        --depth_;
        return true;
    }
    size_t depth_ = 0;
};

class TokenCollector : public SaxBase<TokenCollector> {
public:
    explicit TokenCollector(std::vector<TokenReader::Token>& tokens) : tokens_(tokens) {}

    bool null() { return Scalar(TokenType::Null, kNoValueText); }
    bool boolean(bool b) { return Scalar(TokenType::Boolean, b ? "true" : "false"); }
    bool Number(const std::string& literal, bool integer) {
        return Scalar(integer ? TokenType::Integer : TokenType::Float, literal);
    }
    bool string(string_t& s) { return Scalar(TokenType::String, std::move(s)); }
    bool start_object(std::size_t) { return Open(TokenType::StartObject, false); }
    bool key(string_t& name) {
        frames_.back().name = name;
        frames_.back().hasName = true;
        Emit(TokenType::PropertyName, std::move(name));
        return true;
    }
    bool end_object() { return Close(TokenType::EndObject); }
    bool start_array(std::size_t) { return Open(TokenType::StartArray, true); }
    bool end_array() { return Close(TokenType::EndArray); }

private:
    struct Frame {
        bool array;
        long index = -1;
        bool hasName = false;
        std::string name;
    };

    // A name that a plain dotted path cannot hold is written as ['name'].
    static void AppendName(std::string& path, const std::string& name) {
        bool plain = !name.empty();
        for (char c : name)
            if (c == '.' || c == ' ' || c == '\'' || c == '/' || c == '"' || c == '[' || c == ']' ||
                c == '(' || c == ')' || static_cast<unsigned char>(c) < 0x20 || c == '\\')
                plain = false;
        if (plain) {
            if (!path.empty()) path += '.';
            path += name;
            return;
        }
        path += "['";
        for (char c : name) {
            if (c == '\'' || c == '\\') path += '\\';
            path += c;
        }
        path += "']";
    }

    std::string CurrentPath() const {
        std::string path;
        for (const Frame& f : frames_) {
            if (f.array) {
                if (f.index >= 0) path += "[" + std::to_string(f.index) + "]";
            } else if (f.hasName) {
                AppendName(path, f.name);
            }
        }
        return path;
    }
    void BeginValue() {
        if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
    }
    void Emit(TokenType type, std::string text) { tokens_.push_back({type, std::move(text), CurrentPath()}); }
    bool Scalar(TokenType type, std::string text) {
        BeginValue();
        Emit(type, std::move(text));
        return true;
    }
    bool Open(TokenType type, bool array) {
        if (!Enter(frames_.size())) return false;
        BeginValue();
        Emit(type, kNoValueText);
        frames_.push_back(Frame{array, -1, false, {}});
        return true;
    }
    bool Close(TokenType type) {
        frames_.pop_back();
        Emit(type, kNoValueText);
        return true;
    }

    std::vector<TokenReader::Token>& tokens_;
    std::vector<Frame> frames_;
};

// A number of any size is valid JSON, but the parser refuses one that a double cannot hold (1e400) and the
// whole text with it. Such literals are put aside, by the order of the numbers in the text, and a 0 padded
// with blanks to the same length takes their place, so positions in messages stay right; the value keeps
// its literal, and only who converts it finds that it does not fit.
std::string Grandes(std::string_view text, std::map<size_t, std::string>& grandes) {
    std::string copia;
    size_t numero = 0;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
            ++i;
            continue;
        }
        if (c != '-' && !(c >= '0' && c <= '9')) {
            ++i;
            continue;
        }
        size_t fim = i + 1;
        while (fim < text.size() &&
               (std::isdigit(static_cast<unsigned char>(text[fim])) || text[fim] == '.' || text[fim] == 'e' ||
                text[fim] == 'E' || text[fim] == '+' || text[fim] == '-'))
            ++fim;
        const std::string_view literal = text.substr(i, fim - i);
        bool integer = false;
        double v = 0;
        // Only an exponent or some 309 digits can pass a double's range: the others are not converted here.
        const bool podePassar = literal.size() > 300 || literal.find_first_of("eE") != std::string_view::npos;
        if (podePassar && IsNumberLiteral(literal, integer) && ParseFloatText(literal, v) &&
            !std::isfinite(v)) {
            if (copia.empty()) copia.assign(text);
            grandes[numero] = std::string(literal);
            copia.replace(i, literal.size(), "0" + std::string(literal.size() - 1, ' '));
        }
        ++numero;
        i = fim;
    }
    return copia;
}

template <class Sax> void RunSax(std::string_view text, Sax& sax) {
    std::map<size_t, std::string> grandes;
    const std::string copia = Grandes(text, grandes);
    if (!grandes.empty()) {
        text = copia;
        sax.grandes = &grandes;
    }
    if (!nlohmann::json::sax_parse(text.begin(), text.end(), &sax, nlohmann::json::input_format_t::json,
                                   true)) {
        throw EJSONParseException(sax.error.empty() ? std::string("Invalid JSON") : sax.error);
    }
}

// One step of a path: a member name or an array position.
struct PathStep {
    bool index;
    size_t position;
    std::string name;
};

std::vector<PathStep> ParsePath(std::string_view path) {
    std::vector<PathStep> steps;
    auto bad = [&]() -> EJSONException {
        return EJSONException("Malformed JSON path: " + std::string(path));
    };
    size_t i = 0, n = path.size();
    while (i < n) {
        if (path[i] == '[') {
            ++i;
            if (i < n && (path[i] == '\'' || path[i] == '"')) {
                char q = path[i++];
                std::string name;
                while (i < n && path[i] != q) {
                    if (path[i] == '\\' && i + 1 < n) ++i;
                    name += path[i++];
                }
                if (i >= n) throw bad();
                ++i;
                if (i >= n || path[i] != ']') throw bad();
                ++i;
                steps.push_back({false, 0, std::move(name)});
            } else {
                size_t start = i;
                while (i < n && path[i] >= '0' && path[i] <= '9')
                    ++i;
                if (i == start || i >= n || path[i] != ']' || i - start > 9) throw bad();
                steps.push_back({true, std::stoul(std::string(path.substr(start, i - start))), {}});
                ++i;
            }
        } else {
            // Every name but the first follows a point.
            if (path[i] == '.') {
                if (steps.empty()) throw bad();
                ++i;
            } else if (!steps.empty()) {
                throw bad();
            }
            size_t start = i;
            while (i < n && path[i] != '.' && path[i] != '[')
                ++i;
            if (i == start) throw bad();
            steps.push_back({false, 0, std::string(path.substr(start, i - start))});
        }
    }
    return steps;
}

} // namespace

// ---- the tree of a checked text -------------------------------------------------------------------------

// Builds the values of a text that the parser has already checked whole, so it trusts the text's form.
// Below the root, down to kDeferredLevels, an array or object of kDeferredBytes or more stays as its text
// (Value::Expand reads it when it is first looked into); inside a smaller one, everything is built at once.
// Each level kept as text is read again when it is looked into: the bound on levels keeps a walk through a
// text nested deep in large containers within a few readings of it.
class TreeBuilder {
public:
    static constexpr size_t kDeferredBytes = 4096;
    static constexpr unsigned kDeferredLevels = 16;

    explicit TreeBuilder(std::string_view text) : s_(text) {}

    Value Root() {
        // The parser passes over a UTF-8 mark that starts the text.
        if (s_.substr(0, 3) == "\xEF\xBB\xBF") i_ = 3;
        Blanks();
        if (s_[i_] != '{' && s_[i_] != '[') return Read(0, false);
        Value v = s_[i_] == '{' ? Value::Object() : Value::Array();
        Contents(v, 0, true);
        return v;
    }
    // The elements or members of a container kept as its text.
    void Fill(const Value& v) {
        Blanks();
        Contents(v, v.level_, true);
    }

private:
    void Blanks() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r'))
            ++i_;
    }
    // Where the container that starts at i_ ends (one past its closing bracket).
    size_t End() const {
        size_t depth = 0;
        for (size_t k = i_; k < s_.size(); ++k) {
            const char c = s_[k];
            if (c == '"') {
                for (++k; s_[k] != '"'; ++k)
                    if (s_[k] == '\\') ++k;
            } else if (c == '[' || c == '{') {
                ++depth;
            } else if ((c == ']' || c == '}') && --depth == 0) {
                return k + 1;
            }
        }
        return s_.size();
    }
    // The value at level pLevel; pDeferring: a large container here is kept as its text.
    Value Read(unsigned pLevel, bool pDeferring) {
        const char c = s_[i_];
        if (c == '{' || c == '[') {
            Value v = c == '{' ? Value::Object() : Value::Array();
            if (pDeferring && pLevel <= kDeferredLevels) {
                const size_t end = End();
                if (end - i_ >= kDeferredBytes) {
                    v.deferred_ = true;
                    v.level_ = static_cast<uint16_t>(pLevel);
                    v.text_.assign(s_.substr(i_, end - i_));
                    i_ = end;
                    return v;
                }
                pDeferring = false; // a small one is read whole
            }
            Contents(v, pLevel, pDeferring);
            return v;
        }
        if (c == '"') return Value::String(String());
        if (c == 't' || c == 'f' || c == 'n') {
            i_ += c == 'f' ? 5 : 4;
            return c == 'n' ? Value() : Value::Boolean(c == 't');
        }
        const size_t start = i_;
        while (i_ < s_.size() && ((s_[i_] >= '0' && s_[i_] <= '9') || s_[i_] == '-' || s_[i_] == '+' ||
                                  s_[i_] == '.' || s_[i_] == 'e' || s_[i_] == 'E'))
            ++i_;
        Value v;
        v.kind_ = Kind::Number;
        v.text_.assign(s_.substr(start, i_ - start));
        IsNumberLiteral(v.text_, v.integer_);
        return v;
    }
    // The elements or members of the container that starts at i_, up to its closing bracket.
    void Contents(const Value& v, unsigned pLevel, bool pDeferring) {
        const bool object = s_[i_] == '{';
        ++i_;
        Blanks();
        while (s_[i_] != (object ? '}' : ']')) {
            if (object) {
                std::string name = String();
                Blanks();
                ++i_; // the colon
                Blanks();
                v.members_.push_back(Member{std::move(name), Read(pLevel + 1, pDeferring)});
            } else {
                v.items_.push_back(Read(pLevel + 1, pDeferring));
            }
            Blanks();
            if (s_[i_] == ',') {
                ++i_;
                Blanks();
            }
        }
        ++i_;
        // Exactly what it holds: a tree read whole keeps no room to grow.
        v.items_.shrink_to_fit();
        v.members_.shrink_to_fit();
    }
    unsigned Hex4() {
        unsigned u = 0;
        for (int k = 0; k < 4; ++k) {
            const char h = s_[i_++];
            u = u * 16 + static_cast<unsigned>(h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
        }
        return u;
    }
    // The string that starts at i_, its escapes resolved.
    std::string String() {
        ++i_;
        size_t run = i_;
        while (s_[run] != '"' && s_[run] != '\\')
            ++run;
        std::string out(s_.substr(i_, run - i_));
        i_ = run;
        while (s_[i_] != '"') {
            if (s_[i_] != '\\') {
                out += s_[i_++];
                continue;
            }
            const char e = s_[i_ + 1];
            i_ += 2;
            switch (e) {
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned u = Hex4();
                if (u >= 0xD800 && u <= 0xDBFF) { // a pair's high half: the low half follows, checked
                    i_ += 2;
                    u = 0x10000 + ((u - 0xD800) << 10) + (Hex4() - 0xDC00);
                }
                text::AppendUtf8(out, u);
                break;
            }
            default: out += e; // the quote, the backslash, the slash
            }
        }
        ++i_;
        return out;
    }
    std::string_view s_;
    size_t i_ = 0;
};

// ---- construction ---------------------------------------------------------------------------------------

Value Value::Boolean(bool b) {
    Value v;
    v.kind_ = b ? Kind::True : Kind::False;
    return v;
}

Value Value::String(std::string s) {
    Value v;
    v.kind_ = Kind::String;
    v.text_ = std::move(s);
    return v;
}

Value Value::IntegerNumber(int64_t n, bool isUnsigned) {
    Value v;
    v.kind_ = Kind::Number;
    v.integer_ = true;
    v.text_ = isUnsigned ? std::to_string(static_cast<uint64_t>(n)) : std::to_string(n);
    return v;
}

Value Value::Number(double d) {
    if (!std::isfinite(d)) throw EJSONException("A number that is not finite has no JSON form");
    TFormatSettings point;
    point.DecimalSeparator = '.';
    return NumberLiteral(FloatToStr(d, point));
}

Value Value::NumberLiteral(std::string literal) {
    bool integer = false;
    if (!IsNumberLiteral(literal, integer)) throw EJSONException("Invalid JSON number: " + literal);
    Value v;
    v.kind_ = Kind::Number;
    v.integer_ = integer;
    v.text_ = std::move(literal);
    return v;
}

Value Value::Array() {
    Value v;
    v.kind_ = Kind::Array;
    return v;
}

Value Value::Object() {
    Value v;
    v.kind_ = Kind::Object;
    return v;
}

// ---- reading --------------------------------------------------------------------------------------------

const char* Value::KindName() const {
    switch (kind_) {
    case Kind::Null: return "null";
    case Kind::False:
    case Kind::True: return "boolean";
    case Kind::Number: return "number";
    case Kind::String: return "string";
    case Kind::Array: return "array";
    case Kind::Object: return "object";
    }
    return "?";
}

const std::string& Value::Literal() const {
    if (kind_ != Kind::Number) WrongKind(*this, "a number");
    return text_;
}

double Value::AsDouble() const {
    double v = 0;
    ParseFloatText(Literal(), v);
    return v;
}

bool Value::TryGetInt64(int64_t& out) const {
    if (!IsInteger()) return false;
    int64_t v = 0;
    auto r = std::from_chars(text_.data(), text_.data() + text_.size(), v);
    if (r.ec != std::errc() || r.ptr != text_.data() + text_.size()) return false;
    out = v;
    return true;
}

bool Value::TryGetInt32(int32_t& out) const {
    int64_t v;
    if (!TryGetInt64(v) || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return false;
    out = static_cast<int32_t>(v);
    return true;
}

const std::string& Value::AsString() const {
    if (kind_ != Kind::String) WrongKind(*this, "a string");
    return text_;
}

bool Value::AsBoolean() const {
    if (!IsBoolean()) WrongKind(*this, "a boolean");
    return kind_ == Kind::True;
}

std::string Value::ValueText() const {
    switch (kind_) {
    case Kind::Null: return "null";
    case Kind::True: return "true";
    case Kind::False: return "false";
    case Kind::Number:
    case Kind::String: return text_;
    default: return {};
    }
}

void Value::Expand() const {
    if (!deferred_) return;
    const std::string text = std::move(text_);
    text_.clear();
    text_.shrink_to_fit();
    deferred_ = false;
    if (!text.empty()) TreeBuilder(text).Fill(*this); // empty: a value moved from, left an empty container
}

size_t Value::Count() const {
    Expand();
    if (kind_ == Kind::Array) return items_.size();
    if (kind_ == Kind::Object) return members_.size();
    return 0;
}

const std::vector<Value>& Value::Items() const {
    if (kind_ != Kind::Array) WrongKind(*this, "an array");
    Expand();
    return items_;
}

std::vector<Value>& Value::Items() {
    if (kind_ != Kind::Array) WrongKind(*this, "an array");
    Expand();
    return items_;
}

const Value& Value::operator[](size_t index) const {
    const auto& items = Items();
    if (index >= items.size())
        throw EJSONException("JSON array index " + std::to_string(index) + " out of bounds (" +
                             std::to_string(items.size()) + " elements)");
    return items[index];
}

Value& Value::Add(Value element) {
    return Items().emplace_back(std::move(element));
}

const std::vector<Member>& Value::Members() const {
    if (kind_ != Kind::Object) WrongKind(*this, "an object");
    Expand();
    return members_;
}

std::vector<Member>& Value::Members() {
    if (kind_ != Kind::Object) WrongKind(*this, "an object");
    Expand();
    return members_;
}

Value& Value::Add(std::string name, Value v) {
    return Members().emplace_back(Member{std::move(name), std::move(v)}).value;
}

const Value* Value::Get(std::string_view name, bool ignoreCase) const {
    if (kind_ != Kind::Object) return nullptr;
    Expand();
    for (const Member& m : members_)
        if (ignoreCase ? text::SameText(m.name, name) : m.name == name) return &m.value;
    return nullptr;
}

Value* Value::Get(std::string_view name, bool ignoreCase) {
    return const_cast<Value*>(static_cast<const Value*>(this)->Get(name, ignoreCase));
}

const Value* Value::FindValue(std::string_view path) const {
    const Value* at = this;
    for (const PathStep& step : ParsePath(path)) {
        if (step.index) {
            if (!at->IsArray() || step.position >= at->Items().size()) return nullptr;
            at = &at->items_[step.position];
        } else {
            at = at->Get(step.name);
            if (!at) return nullptr;
        }
    }
    return at;
}

bool Value::operator==(const Value& o) const {
    Expand();
    o.Expand();
    return kind_ == o.kind_ && text_ == o.text_ && items_ == o.items_ && members_ == o.members_;
}

// ---- writing --------------------------------------------------------------------------------------------

std::string Value::ToJson(Escapes escapes) const {
    std::string out;
    Write(out, *this, escapes, -1, 0);
    return out;
}

std::string Value::Format(int indent, Escapes escapes) const {
    std::string out;
    Write(out, *this, escapes, indent < 0 ? 0 : indent, 0);
    return out;
}

std::string Quote(std::string_view s, Escapes escapes) {
    std::string out;
    AppendQuoted(out, s, escapes);
    return out;
}

// ---- parsing --------------------------------------------------------------------------------------------

Value Parse(std::string_view text) {
    Checker c;
    RunSax(text, c);
    return TreeBuilder(text).Root();
}

std::optional<Value> TryParse(std::string_view text) {
    // The same texts as Parse, numbers past a double included.
    try {
        Checker c;
        RunSax(text, c);
    } catch (const EJSONParseException&) {
        return std::nullopt;
    }
    return TreeBuilder(text).Root();
}

TokenReader::TokenReader(std::string text) : source_(std::move(text)) {}

bool TokenReader::Read() {
    if (!parsed_) {
        parsed_ = true;
        TokenCollector c(tokens_);
        try {
            RunSax(source_, c);
        } catch (...) {
            tokens_.clear();
            throw;
        }
        source_.clear();
        next_ = 0;
    } else if (next_ < tokens_.size()) {
        ++next_;
    }
    return next_ < tokens_.size();
}

namespace {
const TokenReader::Token& NoToken() {
    static const TokenReader::Token none{TokenType::None, kNoValueText, ""};
    return none;
}
} // namespace

TokenType TokenReader::Type() const {
    return parsed_ && next_ < tokens_.size() ? tokens_[next_].type : TokenType::None;
}

const std::string& TokenReader::Path() const {
    return parsed_ && next_ < tokens_.size() ? tokens_[next_].path : NoToken().path;
}

const std::string& TokenReader::Text() const {
    return parsed_ && next_ < tokens_.size() ? tokens_[next_].text : NoToken().text;
}

} // namespace json
