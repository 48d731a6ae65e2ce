/*
 * Turns a filter expression into a tree once and then evaluates that tree against the current row
 * of a dataset as often as asked. Tokenize cuts the text into tokens, Parser builds Node objects
 * from them by recursive descent, and Evaluate walks the tree and yields a Variant at each node,
 * which Truth reduces to yes or no at the top. Syntax errors, unknown fields and wrong function
 * calls are raised while the filter is built; texts that do not convert are raised later, during
 * evaluation. The filter keeps a pointer to the dataset and field indexes, so the dataset must
 * outlive it and keep the same field order.
 */
#include "platform/dataset_filter.h"

#include "platform/dataset.h"
#include "platform/datetime.h"
#include "platform/exceptions.h"
#include "platform/format.h"
#include "platform/text.h"

#include <charconv>
#include <vector>

struct TDataSetFilter::Node {
    enum Kind { Literal, Field, Not, And, Or, Compare, Arith, Negate, IsNull, Like, In, Func } kind;
    Variant value;
    // Index into the dataset's Fields, set for Field nodes only; -1 elsewhere.
    int field = -1;
    std::string op; // comparison or arithmetic operator, function name
    bool negated = false;
    bool partial = false; // a text literal ending in *: compares the start of the other side
    std::vector<std::unique_ptr<Node>> args;

    explicit Node(Kind k) : kind(k) {}
};

namespace {

using Node = TDataSetFilter::Node;
using NodePtr = std::unique_ptr<Node>;

// The text of a Quoted token has its outer quotes removed and doubled ones reduced to one; a Name
// token written in brackets comes without them.
struct Token {
    enum Type { End, Name, Quoted, Number, Symbol } type;
    std::string text;
};

[[noreturn]] void Malformed(const std::string& expr, const std::string& why) {
    DatabaseError("Filter expression incorrectly formed: " + why + " in '" + expr + "'");
}

std::vector<Token> Tokenize(const std::string& s) {
    std::vector<Token> out;
    size_t i = 0;
    // Bytes from 0x80 up count as name characters, so field names with non-ASCII letters in UTF-8
    // stay in one piece.
    auto isName = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
               static_cast<unsigned char>(c) >= 0x80;
    };
    while (i < s.size()) {
        char c = s[i];
        if (static_cast<unsigned char>(c) <= 32) {
            ++i;
        } else if (c == '\'') {
            std::string t;
            for (++i;; ++i) {
                if (i >= s.size()) Malformed(s, "missing closing quote");
                if (s[i] == '\'') {
                    // A doubled quote stands for one quote inside the text: 'O''Brien' gives
                    // O'Brien. A single one ends the literal.
                    if (i + 1 < s.size() && s[i + 1] == '\'') {
                        t += '\'';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                t += s[i];
            }
            out.push_back({Token::Quoted, t});
        } else if (c == '[') {
            // Brackets let a field name contain spaces or operator characters, as in [Unit Price].
            size_t close = s.find(']', i);
            if (close == std::string::npos) Malformed(s, "missing ]");
            out.push_back({Token::Name, s.substr(i + 1, close - i - 1)});
            i = close + 1;
        } else if (c >= '0' && c <= '9') {
            // Only digits and dots are gathered here; Factor decides whether they form a number. A
            // leading minus is a separate symbol and becomes a Negate node.
            size_t j = i;
            while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == '.'))
                ++j;
            out.push_back({Token::Number, s.substr(i, j - i)});
            i = j;
        } else if (isName(c)) {
            size_t j = i;
            while (j < s.size() && isName(s[j]))
                ++j;
            out.push_back({Token::Name, s.substr(i, j - i)});
            i = j;
        } else {
            // Two-character operators must be tried first, otherwise <= would be split into < and
            // =.
            std::string two = s.substr(i, 2);
            if (two == "<>" || two == "<=" || two == ">=") {
                out.push_back({Token::Symbol, two});
                i += 2;
            } else if (std::string("=<>+-*/(),").find(c) != std::string::npos) {
                out.push_back({Token::Symbol, std::string(1, c)});
                ++i;
            } else {
                Malformed(s, std::string("unexpected '") + c + "'");
            }
        }
    }
    // The closing End token lets Peek read tokens_[pos_] without a bounds check: Accept does not
    // step over it, and Factor raises an error on it.
    out.push_back({Token::End, ""});
    return out;
}

// One method per precedence level, each calling the next tighter one: Or, And, Not, Comparison,
// Sum, Product, Factor. The expression is held by reference for error messages, so it must live as
// long as the parser.
class Parser {
public:
    Parser(const std::string& expr, const TClientDataSet& ds)
        : expr_(expr), ds_(ds), tokens_(Tokenize(expr)) {}

    NodePtr ParseAll() {
        NodePtr n = Or();
        // Or stops at the first token it cannot use. Without this test the rest of a text such as
        // A = 1 B would be dropped silently.
        if (Peek().type != Token::End) Malformed(expr_, "unexpected '" + Peek().text + "'");
        return n;
    }

private:
    const Token& Peek() const { return tokens_[pos_]; }
    bool IsKeyword(const char* k) const {
        return Peek().type == Token::Name && text::SameText(Peek().text, k);
    }
    bool IsSymbol(const char* s) const { return Peek().type == Token::Symbol && Peek().text == s; }
    bool Accept(const char* keywordOrSymbol) {
        if (IsKeyword(keywordOrSymbol) || IsSymbol(keywordOrSymbol)) {
            ++pos_;
            return true;
        }
        return false;
    }
    void Expect(const char* symbol) {
        if (!Accept(symbol)) Malformed(expr_, std::string("'") + symbol + "' expected");
    }
    // Null arguments are left out, so leaf nodes have an empty args and callers that take a list
    // can append to it afterwards.
    static NodePtr Make(Node::Kind k, NodePtr a = nullptr, NodePtr b = nullptr) {
        auto n = std::make_unique<Node>(k);
        if (a) n->args.push_back(std::move(a));
        if (b) n->args.push_back(std::move(b));
        return n;
    }

    NodePtr Or() {
        NodePtr n = And();
        // The loop makes chains group to the left: A OR B OR C becomes (A OR B) OR C. And works
        // the same way one level down.
        while (Accept("OR"))
            n = Make(Node::Or, std::move(n), And());
        return n;
    }
    NodePtr And() {
        NodePtr n = Not();
        while (Accept("AND"))
            n = Make(Node::And, std::move(n), Not());
        return n;
    }
    NodePtr Not() {
        // NOT takes a whole comparison, so NOT A = 1 means NOT (A = 1). The recursion accepts NOT
        // NOT A.
        if (Accept("NOT")) return Make(Node::Not, Not());
        return Comparison();
    }
    NodePtr Comparison() {
        NodePtr left = Sum();
        // At most one comparison is taken per level. In A = B = C the second = is left over and
        // ends in a syntax error; (A = B) = C is accepted.
        for (const char* op : {"=", "<>", "<=", ">=", "<", ">"}) {
            if (Accept(op)) {
                NodePtr n = Make(Node::Compare, std::move(left), Sum());
                n->op = op;
                return n;
            }
        }
        if (Accept("IS")) {
            NodePtr n = Make(Node::IsNull, std::move(left));
            n->negated = Accept("NOT");
            if (!Accept("NULL")) Malformed(expr_, "NULL expected");
            return n;
        }
        // This NOT follows the left operand, as in NAME NOT LIKE 'A%'. The one in front of an
        // expression has already been taken by Not.
        bool negated = Accept("NOT");
        if (Accept("LIKE")) {
            NodePtr n = Make(Node::Like, std::move(left), Sum());
            n->negated = negated;
            return n;
        }
        if (Accept("IN")) {
            // args[0] is the tested value and the list starts at args[1]. An empty list is
            // rejected, because Sum finds no operand before the closing parenthesis.
            NodePtr n = Make(Node::In, std::move(left));
            n->negated = negated;
            Expect("(");
            do
                n->args.push_back(Sum());
            while (Accept(","));
            Expect(")");
            return n;
        }
        if (negated) Malformed(expr_, "LIKE or IN expected");
        return left;
    }
    NodePtr Sum() {
        // The tree built so far becomes the left operand of each new node, so 10 - 4 - 3 is (10 -
        // 4) - 3 = 3. Product does the same for * and /.
        NodePtr n = Product();
        for (;;) {
            const char* op = IsSymbol("+") ? "+" : IsSymbol("-") ? "-" : nullptr;
            if (!op) return n;
            ++pos_;
            n = Make(Node::Arith, std::move(n), Product());
            n->op = op;
        }
    }
    NodePtr Product() {
        NodePtr n = Factor();
        for (;;) {
            const char* op = IsSymbol("*") ? "*" : IsSymbol("/") ? "/" : nullptr;
            if (!op) return n;
            ++pos_;
            n = Make(Node::Arith, std::move(n), Factor());
            n->op = op;
        }
    }
    NodePtr Factor() {
        Token t = Peek();
        if (Accept("(")) {
            NodePtr n = Or();
            Expect(")");
            return n;
        }
        // The minus applies to the next factor only: -2 * 3 is (-2) * 3.
        if (Accept("-")) return Make(Node::Negate, Factor());
        ++pos_;
        switch (t.type) {
        case Token::Quoted: {
            auto n = Make(Node::Literal);
            // The star stays in the value; CompareValues removes it when it uses the text as a
            // prefix, and LIKE sees it as an ordinary character.
            n->partial = !t.text.empty() && t.text.back() == '*';
            n->value = Variant(t.text);
            return n;
        }
        case Token::Number: {
            auto n = Make(Node::Literal);
            const char* end = t.text.data() + t.text.size();
            long long whole = 0;
            double d = 0;
            // Integers are tried first so that 25 stays an Integer. For 2.5 from_chars stops at
            // the dot, before end, and the text is then read as a double; so is a digit run too
            // long for long long.
            if (auto r = std::from_chars(t.text.data(), end, whole); r.ec == std::errc() && r.ptr == end)
                n->value = Variant(whole);
            else if (ParseFloatText(t.text, d))
                n->value = Variant(d);
            else
                Malformed(expr_, "bad number '" + t.text + "'");
            return n;
        }
        case Token::Name: {
            if (text::SameText(t.text, "TRUE") || text::SameText(t.text, "FALSE")) {
                auto n = Make(Node::Literal);
                n->value = Variant(text::SameText(t.text, "TRUE"));
                return n;
            }
            if (text::SameText(t.text, "NULL")) {
                auto n = Make(Node::Literal);
                n->value = Variant::Null();
                return n;
            }
            // A name is a function only when a parenthesis follows, so a field called YEAR can
            // still be used by its bare name.
            if (Accept("(")) {
                auto n = Make(Node::Func);
                n->op = text::UpperCase(t.text);
                if (!Accept(")")) {
                    do
                        n->args.push_back(Or());
                    while (Accept(","));
                    Expect(")");
                }
                CheckFunction(*n);
                return n;
            }
            TField* f = ds_.FindField(t.text);
            if (!f) DatabaseError("Field '" + t.text + "' not found");
            auto n = Make(Node::Field);
            // The name is resolved once here, which spares Evaluate a lookup by name for each row.
            n->field = f->Index();
            return n;
        }
        default: Malformed(expr_, t.type == Token::End ? "unexpected end" : "unexpected '" + t.text + "'");
        }
    }
    // Function relies on this check: it indexes its arguments without testing their number and
    // treats the last date part as SECOND without comparing the name. A new function needs an
    // entry here and a branch there.
    void CheckFunction(const Node& n) {
        static const struct {
            const char* name;
            size_t min, max;
        } functions[] = {{"UPPER", 1, 1},     {"LOWER", 1, 1},     {"TRIM", 1, 1},   {"TRIMLEFT", 1, 1},
                         {"TRIMRIGHT", 1, 1}, {"SUBSTRING", 2, 3}, {"YEAR", 1, 1},   {"MONTH", 1, 1},
                         {"DAY", 1, 1},       {"HOUR", 1, 1},      {"MINUTE", 1, 1}, {"SECOND", 1, 1},
                         {"DATE", 1, 1},      {"TIME", 1, 1},      {"GETDATE", 0, 0}};
        for (const auto& f : functions)
            if (n.op == f.name) {
                if (n.args.size() < f.min || n.args.size() > f.max)
                    Malformed(expr_, "wrong number of arguments to " + n.op);
                return;
            }
        Malformed(expr_, "unknown function " + n.op);
    }

    const std::string& expr_;
    const TClientDataSet& ds_;
    std::vector<Token> tokens_;
    size_t pos_ = 0;
};

// Booleans count as numbers, so a Boolean field can be compared with 0 or 1.
bool IsNumeric(const Variant& v) {
    return v.Type() == TVarType::Integer || v.Type() == TVarType::Double || v.Type() == TVarType::Boolean;
}

// A date gives its underlying number and a text is parsed after trimming. A text that is no number
// raises EConvertError, so evaluating a filter can fail on one row and succeed on another.
double AsNumber(const Variant& v) {
    if (v.Type() == TVarType::DateTime) return v.AsDateTime().Value;
    if (v.Type() == TVarType::String) {
        double d = 0;
        if (!ParseFloatText(text::Trim(v.AsString()), d))
            throw EConvertError("'" + v.AsString() + "' is not a valid floating point value");
        return d;
    }
    return v.AsDouble();
}

// A number is taken as the date's underlying value, the reverse of what AsNumber does with a date.
TDateTime AsDate(const Variant& v) {
    if (v.Type() == TVarType::String) return StrToDateTime(v.AsString());
    if (v.Type() == TVarType::DateTime) return v.AsDateTime();
    return TDateTime(v.AsDouble());
}

// Texts, dates and null count as false, as does the number 0. A null condition is therefore simply
// not met, and NOT turns it into true.
bool Truth(const Variant& v) {
    return v.Type() == TVarType::Boolean ? v.AsBoolean() : (IsNumeric(v) && v.AsDouble() != 0);
}

// LIKE over UTF-16 units: % any run, _ one unit.
bool LikeMatch(const std::u16string& s, const std::u16string& p) {
    // star remembers the latest % in the pattern and mark the place in the text where its run
    // currently ends. This allows going back without recursion.
    size_t si = 0, pi = 0, star = std::u16string::npos, mark = 0;
    while (si < s.size()) {
        if (pi < p.size() && (p[pi] == u'_' || p[pi] == s[si])) {
            ++si;
            ++pi;
        } else if (pi < p.size() && p[pi] == u'%') {
            star = pi++;
            mark = si;
        } else if (star != std::u16string::npos) {
            // On a mismatch the run of the last % grows by one unit and matching resumes behind
            // it. With abcbd and a%bd, the b at index 1 fits but c is not d; the run grows until
            // the b at index 3 fits and d follows.
            pi = star + 1;
            si = ++mark;
        } else {
            return false;
        }
    }
    // What remains of the pattern may only be % signs, which match an empty run: AB fits AB%.
    while (pi < p.size() && p[pi] == u'%')
        ++pi;
    return pi == p.size();
}

Variant Evaluate(const Node& n, const TClientDataSet& ds);

// A text ending in * (a literal of the expression) compares the start of the other side with = and <>.
bool CompareValues(const std::string& op, const Variant& a, const Variant& b, bool partialA, bool partialB) {
    // A blank side makes every operator false, <> included: a null field satisfies neither A = 5
    // nor A <> 5. Use IS NULL to find it.
    if (a.IsBlank() || b.IsBlank()) return false;
    int c;
    auto order = [](double x, double y) { return x < y ? -1 : x > y ? 1 : 0; };
    // The operand types choose the comparison: a date on either side makes both dates, otherwise a
    // number on either side makes both numbers, and only two texts compare as text. So '10' > 9
    // holds as numbers, while '10' > '9' is false as text.
    if (a.Type() == TVarType::DateTime || b.Type() == TVarType::DateTime) {
        c = order(AsDate(a).Value, AsDate(b).Value);
    } else if (IsNumeric(a) && IsNumeric(b)) {
        c = order(a.AsDouble(), b.AsDouble());
    } else if (IsNumeric(a) || IsNumeric(b)) {
        c = order(AsNumber(a), AsNumber(b));
    } else {
        std::string x = a.AsString(), y = b.AsString();
        if ((partialA || partialB) && (op == "=" || op == "<>")) {
            // With 'AB*' the prefix is AB, so ABC matches and A does not, being shorter than the
            // prefix. If both sides end in a star, the right one is the prefix. A lone '*' matches
            // every text that is not blank.
            std::string& subject = partialB ? x : y;
            std::string prefix = partialB ? y : x;
            prefix.pop_back();
            bool starts = subject.compare(0, prefix.size(), prefix) == 0;
            return op == "=" ? starts : !starts;
        }
        // Texts are compared byte by byte, so upper and lower case differ; UPPER on both sides
        // evens that out.
        int r = x.compare(y);
        c = r < 0 ? -1 : r > 0 ? 1 : 0;
    }
    if (op == "=") return c == 0;
    if (op == "<>") return c != 0;
    if (op == "<") return c < 0;
    if (op == ">") return c > 0;
    if (op == "<=") return c <= 0;
    return c >= 0;
}

Variant Arithmetic(const Node& n, const TClientDataSet& ds) {
    Variant a = Evaluate(*n.args[0], ds), b = Evaluate(*n.args[1], ds);
    if (a.IsBlank() || b.IsBlank()) return Variant::Null();
    // One text operand is enough to make + a concatenation, unless the other is a date; then the
    // text is converted to a number and added to the date.
    if (n.op == "+" && (a.Type() == TVarType::String || b.Type() == TVarType::String) &&
        a.Type() != TVarType::DateTime && b.Type() != TVarType::DateTime)
        return Variant(a.AsString() + b.AsString());
    bool dates = a.Type() == TVarType::DateTime || b.Type() == TVarType::DateTime;
    double x = AsNumber(a), y = AsNumber(b), r;
    if (n.op == "+")
        r = x + y;
    else if (n.op == "-")
        r = x - y;
    else if (n.op == "*")
        r = x * y;
    else {
        // Division by zero gives null instead of an error, so a comparison with the result is
        // false. Other quotients are doubles, also for integers: 7 / 2 is 3.5.
        if (y == 0) return Variant::Null();
        return Variant(x / y);
    }
    // A date plus or minus a number stays a date, while the difference of two dates is a plain
    // number: 45000.5 - 45000 gives 0.5.
    if (dates && n.op != "*" &&
        !(n.op == "-" && a.Type() == TVarType::DateTime && b.Type() == TVarType::DateTime))
        return Variant(TDateTime(r));
    if (a.Type() == TVarType::Integer && b.Type() == TVarType::Integer)
        return Variant(static_cast<int64_t>(r));
    return Variant(r);
}

Variant Function(const Node& n, const TClientDataSet& ds) {
    // The clock is read on each evaluation, so the value can change from one row to the next.
    if (n.op == "GETDATE") return Variant(Now());
    std::vector<Variant> a;
    for (const auto& arg : n.args) {
        a.push_back(Evaluate(*arg, ds));
        // One blank argument makes the whole result null, and the branches below can count on
        // having values.
        if (a.back().IsBlank()) return Variant::Null();
    }
    const std::string& f = n.op;
    if (f == "UPPER") return Variant(text::AnsiUpperCase(a[0].AsString()));
    if (f == "LOWER") return Variant(text::AnsiLowerCase(a[0].AsString()));
    if (f == "TRIM") return Variant(text::Trim(a[0].AsString()));
    if (f == "TRIMLEFT") return Variant(text::TrimLeft(a[0].AsString()));
    if (f == "TRIMRIGHT") return Variant(text::TrimRight(a[0].AsString()));
    if (f == "SUBSTRING") {
        int from = static_cast<int>(AsNumber(a[1]));
        // Without a third argument the count is the largest int, so it does not shorten the text.
        int count = a.size() > 2 ? static_cast<int>(AsNumber(a[2])) : 0x7FFFFFFF;
        return Variant(text::Copy(a[0].AsString(), from, count));
    }
    // The remaining functions all work on a date; a text or number argument is converted first.
    TDateTime dt = AsDate(a[0]);
    if (f == "DATE") return Variant(DateOf(dt));
    if (f == "TIME") return Variant(TimeOf(dt));
    TDateTimeParts p = DecodeDateTime(dt);
    int part = f == "YEAR"     ? p.Year
               : f == "MONTH"  ? p.Month
               : f == "DAY"    ? p.Day
               : f == "HOUR"   ? p.Hour
               : f == "MINUTE" ? p.Minute
                               : p.Second;
    return Variant(part);
}

// Recursion over the tree. Field nodes read the dataset's current row at the moment of the call,
// so nothing is cached between rows.
Variant Evaluate(const Node& n, const TClientDataSet& ds) {
    switch (n.kind) {
    case Node::Literal: return n.value;
    case Node::Field: return ds.Fields(n.field).Value();
    case Node::Not: return Variant(!Truth(Evaluate(*n.args[0], ds)));
    // The C++ && and || skip the right side once the left one decides, so a conversion error that
    // lies there is not raised. An expression can guard a conversion by testing the field first.
    case Node::And: return Variant(Truth(Evaluate(*n.args[0], ds)) && Truth(Evaluate(*n.args[1], ds)));
    case Node::Or: return Variant(Truth(Evaluate(*n.args[0], ds)) || Truth(Evaluate(*n.args[1], ds)));
    case Node::Compare:
        // The partial marks are read from the nodes because a Variant does not carry them. Only a
        // literal standing directly as operand has one; in UPPER('ab*') the star is an ordinary
        // character.
        return Variant(CompareValues(n.op, Evaluate(*n.args[0], ds), Evaluate(*n.args[1], ds),
                                     n.args[0]->partial, n.args[1]->partial));
    case Node::Arith: return Arithmetic(n, ds);
    case Node::Negate: {
        Variant v = Evaluate(*n.args[0], ds);
        if (v.IsBlank()) return v;
        // Integers are negated as integers; the rest goes through AsNumber and becomes a double.
        if (v.Type() == TVarType::Integer) return Variant(-v.AsInt64());
        return Variant(-AsNumber(v));
    }
    // The inequality flips the result for IS NOT NULL: blank and negated gives false.
    case Node::IsNull: return Variant(Evaluate(*n.args[0], ds).IsBlank() != n.negated);
    case Node::Like: {
        Variant s = Evaluate(*n.args[0], ds), p = Evaluate(*n.args[1], ds);
        // A blank side fails both LIKE and NOT LIKE, hence the return before negated is applied.
        if (s.IsBlank() || p.IsBlank()) return Variant(false);
        // Matching in UTF-16 lets _ stand for a letter such as é, which takes two bytes in UTF-8
        // but one unit here.
        return Variant(LikeMatch(text::ToUtf16(s.AsString()), text::ToUtf16(p.AsString())) != n.negated);
    }
    case Node::In: {
        Variant v = Evaluate(*n.args[0], ds);
        // List items are compared as with =, including the prefix rule for a trailing star. Blank
        // items match nothing, so 5 NOT IN (1, NULL) is true.
        for (size_t i = 1; i < n.args.size(); ++i)
            if (CompareValues("=", v, Evaluate(*n.args[i], ds), false, n.args[i]->partial))
                return Variant(!n.negated);
        // Nothing matched: IN is false and NOT IN true, except that a blank value fails both.
        return Variant(!v.IsBlank() && n.negated);
    }
    case Node::Func: return Function(n, ds);
    }
    return Variant::Null();
}

} // namespace

// The parser lives only for this initialiser; the tree keeps no reference to the expression text.
// A malformed expression throws here, so a constructed filter has a complete tree.
TDataSetFilter::TDataSetFilter(const std::string& expression, const TClientDataSet& dataset)
    : dataset_(&dataset), root_(Parser(expression, dataset).ParseAll()) {}

// Defaulted here because destroying or replacing the tree needs the full definition of Node.
TDataSetFilter::~TDataSetFilter() = default;
TDataSetFilter::TDataSetFilter(TDataSetFilter&&) noexcept = default;
TDataSetFilter& TDataSetFilter::operator=(TDataSetFilter&&) noexcept = default;

// Tests the row the cursor is on and does not move it; the caller steps through the dataset. A
// filter that has been moved from has no tree and must not be asked.
bool TDataSetFilter::Matches() const {
    return Truth(Evaluate(*root_, *dataset_));
}
