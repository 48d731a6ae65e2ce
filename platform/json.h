#pragma once
// JSON values of the program: vendor answers, packets and settings all use this one type.
// Objects keep their members in order, repeated names included (a lookup by name takes the first);
// numbers keep the literal text they were written with, so a value read and written again is unchanged.
// Values are plain values with cheap moves: whatever an operation returns belongs to the caller.
// A parsed text's large arrays and objects below the root stay as their checked text until they are first
// looked into (their elements, members, count, lookups, writing or comparing): a member that no reader takes
// costs its bytes, not a tree of them. That first look writes, so two threads that read one value at once
// take a lock as they would to change it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace json {

enum class Kind : uint8_t { Null, False, True, Number, String, Array, Object };

// How the writer escapes strings. Standard: the quote, the backslash and control characters (\b \t \n \f \r,
// others as \u00XX); everything else, UTF-8 included, as it stands. Ascii: also the slash as \/ and every
// character above 127 as \uXXXX (UTF-16 code units, upper-case hex), so that only ASCII reaches the text.
enum class Escapes : uint8_t { Standard, Ascii };

struct Member;
class TreeBuilder;

class Value {
public:
    Value() = default; // null
    static Value Null();
    static Value Boolean(bool b);
    static Value String(std::string s);
    // Any whole number type (int, size_t, int64_t, ...): its digits.
    template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) static Value Number(T v);
    // General format with up to 15 significant digits and a point ("150", "0.1", "1E-5", "1.5E20").
    // A value that is not finite has no JSON form: EJSONException.
    static Value Number(double v);
    // A number with the given literal; EJSONException when it is not a JSON number literal.
    static Value NumberLiteral(std::string literal);
    static Value Array();
    static Value Object();

    Kind kind() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::Null; }
    bool IsBoolean() const { return kind_ == Kind::True || kind_ == Kind::False; }
    bool IsTrue() const { return kind_ == Kind::True; }
    bool IsFalse() const { return kind_ == Kind::False; }
    bool IsNumber() const { return kind_ == Kind::Number; }
    bool IsString() const { return kind_ == Kind::String; }
    bool IsArray() const { return kind_ == Kind::Array; }
    bool IsObject() const { return kind_ == Kind::Object; }
    // Kind name for messages: "null", "boolean", "number", "string", "array", "object".
    const char* KindName() const;

    // Numbers. IsInteger: the literal has neither a fraction nor an exponent.
    bool IsInteger() const { return kind_ == Kind::Number && integer_; }
    const std::string& Literal() const;   // EJSONException unless a number
    double AsDouble() const;              // the literal's value; EJSONException unless a number
    bool TryGetInt64(int64_t& out) const; // an integer literal within 64 bits
    bool TryGetInt32(int32_t& out) const; // an integer literal within 32 bits
    // Strings: the content, escapes resolved. EJSONException unless a string.
    const std::string& AsString() const;
    // Booleans; EJSONException unless true or false.
    bool AsBoolean() const;
    // The value's own text: a string's content, a number's literal, "true", "false", "null"; "" for an
    // object or an array.
    std::string ValueText() const;

    // Elements of an array or members of an object (0 for other kinds).
    size_t Count() const;

    // Arrays. EJSONException when the value is not an array.
    const std::vector<Value>& Items() const;
    std::vector<Value>& Items();
    const Value& operator[](size_t index) const; // EJSONException past the end
    Value& Add(Value element);

    // Objects. EJSONException when the value is not an object.
    const std::vector<Member>& Members() const;
    std::vector<Member>& Members();
    // Appends a member; a name that is already there is kept and repeated.
    Value& Add(std::string name, Value v);
    // The first member of that name (exact, or ignoring the case of A to Z); nullptr when there is none
    // or the value is not an object.
    const Value* Get(std::string_view name, bool ignoreCase = false) const;
    Value* Get(std::string_view name, bool ignoreCase = false);

    // The value at a path of member names joined by points, with array positions as [n] ("usuario.token",
    // "lista[2].id", "['a.b']"). The empty path is the value itself. nullptr when nothing is there;
    // EJSONException for a malformed path.
    const Value* FindValue(std::string_view path) const;

    // JSON text: compact (no blanks), or indented by the given number of blanks per level.
    std::string ToJson(Escapes escapes = Escapes::Standard) const;
    std::string Format(int indent = 2, Escapes escapes = Escapes::Standard) const;

    bool operator==(const Value& o) const;

private:
    friend class TreeBuilder;
    static Value IntegerNumber(int64_t v, bool isUnsigned);
    // A container kept as its text gets its elements or members from it.
    void Expand() const;

    Kind kind_ = Kind::Null;
    bool integer_ = false;
    mutable bool deferred_ = false;       // an array or object whose text_ holds its checked JSON text
    uint16_t level_ = 0;                  // its nesting level, the root's 0
    mutable std::string text_;            // string content or number literal
    mutable std::vector<Value> items_;    // array elements
    mutable std::vector<Member> members_; // object members
};

struct Member {
    std::string name;
    Value value;
    bool operator==(const Member& o) const = default;
};

// Defined here and not in the class: a Value may only be made or destroyed once Member is complete.
inline Value Value::Null() {
    return Value();
}

template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) Value Value::Number(T v) {
    if constexpr (std::is_signed_v<T>)
        return IntegerNumber(static_cast<int64_t>(v), false);
    else
        return IntegerNumber(static_cast<int64_t>(static_cast<uint64_t>(v)), true);
}

// Strict parse: exactly one value, nothing but blanks after it, no raw control characters in strings,
// valid UTF-8. EJSONParseException with the place and the reason otherwise.
Value Parse(std::string_view text);
// The same without the exception: nothing when the text is not JSON.
std::optional<Value> TryParse(std::string_view text);

// A string as a JSON string literal, quotes included.
std::string Quote(std::string_view s, Escapes escapes = Escapes::Standard);

// Forward-only token reader. Each token tells its path from the root: member names joined by points and
// array positions as [n] ("lista[2].id"); a container's start and end tokens carry the path of the
// container itself; the root's is "". The text is checked whole at the first Read, which raises
// EJSONParseException when it is not JSON, before any token is given.
enum class TokenType : uint8_t {
    None,
    StartObject,
    EndObject,
    StartArray,
    EndArray,
    PropertyName,
    Integer,
    Float,
    String,
    Boolean,
    Null,
    Date, // never given for plain JSON text; kept so callers can name every kind of token
};

class TokenReader {
public:
    explicit TokenReader(std::string text);
    // Moves to the next token; false at the end.
    bool Read();
    TokenType Type() const;
    const std::string& Path() const;
    // A member name, a string's content, a number's literal, "true" or "false"; for tokens without a
    // value (null, starts and ends) the text "(empty)", which callers compare against.
    const std::string& Text() const;

    struct Token {
        TokenType type;
        std::string text;
        std::string path;
    };

private:
    std::string source_;
    std::vector<Token> tokens_;
    size_t next_ = 0;
    bool parsed_ = false;
};

} // namespace json
