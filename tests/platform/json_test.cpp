#include "platform/exceptions.h"
#include "platform/json.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <malloc.h>
#include <random>

namespace {

using json::Escapes;
using json::TokenType;
using json::Value;

TEST(Json, ObjectsKeepMemberOrderAndRepeatedNames) {
    const std::string text = R"({"b":1,"a":"x","b":2,"A":true})";
    Value v = json::Parse(text);
    ASSERT_TRUE(v.IsObject());
    ASSERT_EQ(v.Count(), 4u);
    EXPECT_EQ(v.Members()[0].name, "b");
    EXPECT_EQ(v.Members()[2].name, "b");
    // Lookups take the first member of the name; case counts unless the caller says otherwise.
    EXPECT_EQ(v.Get("b")->Literal(), "1");
    EXPECT_EQ(v.Get("a")->AsString(), "x");
    EXPECT_EQ(v.Get("A", true)->AsString(), "x");
    EXPECT_TRUE(v.Get("A")->IsTrue());
    EXPECT_EQ(v.Get("c"), nullptr);
    EXPECT_EQ(v.ToJson(), text);

    Value built = Value::Object();
    built.Add("K", Value::Number(1));
    built.Add("K", Value::String("dois"));
    EXPECT_EQ(built.ToJson(), R"({"K":1,"K":"dois"})");
    EXPECT_EQ(built.Get("K")->Literal(), "1");
}

TEST(Json, NumbersKeepTheirLiteralAsWritten) {
    struct Case {
        const char* literal;
        bool integer;
        double value;
    } cases[] = {
        {"0", true, 0},
        {"-12", true, -12},
        {"1.50", false, 1.5},
        {"12.0", false, 12},
        {"1e5", false, 1e5},
        {"-2.5E-3", false, -0.0025},
        {"123456789012345678901234567890", true, 1.2345678901234568e29},
        {"18446744073709551615", true, 1.8446744073709552e19},
    };
    for (const Case& c : cases) {
        std::string text = std::string("[") + c.literal + "]";
        Value v = json::Parse(text);
        const Value& n = v[0];
        EXPECT_EQ(n.Literal(), c.literal);
        EXPECT_EQ(n.IsInteger(), c.integer) << c.literal;
        EXPECT_DOUBLE_EQ(n.AsDouble(), c.value) << c.literal;
        EXPECT_EQ(v.ToJson(), text);
    }
    int32_t i32;
    int64_t i64;
    EXPECT_TRUE(json::Parse("2147483647").TryGetInt32(i32));
    EXPECT_FALSE(json::Parse("2147483648").TryGetInt32(i32));
    EXPECT_TRUE(json::Parse("2147483648").TryGetInt64(i64));
    EXPECT_FALSE(json::Parse("12.0").TryGetInt64(i64));
    EXPECT_FALSE(json::Parse("123456789012345678901234567890").TryGetInt64(i64));
}

TEST(Json, NumbersPastADoubleAreReadWithTheirLiteral) {
    // A valid number of any size leaves the text readable; its literal stays, with the numbers around it.
    const std::string text =
        R"([{"a":1,"v":1e400,"s":"1e400"},-2E+999,)" + std::string(400, '9') + R"(,7.5])";
    Value v = json::Parse(text);
    EXPECT_EQ(v.ToJson(), text);
    EXPECT_EQ(v[0].Get("a")->Literal(), "1");
    EXPECT_EQ(v[0].Get("v")->Literal(), "1e400");
    EXPECT_FALSE(v[0].Get("v")->IsInteger());
    EXPECT_EQ(v[0].Get("s")->AsString(), "1e400");
    EXPECT_EQ(v[1].Literal(), "-2E+999");
    EXPECT_TRUE(v[2].IsInteger());
    EXPECT_EQ(v[3].Literal(), "7.5");
    std::vector<std::string> literais;
    json::TokenReader r("[1e400,2]");
    while (r.Read())
        if (r.Type() == json::TokenType::Float || r.Type() == json::TokenType::Integer)
            literais.push_back(r.Text());
    EXPECT_EQ(literais, (std::vector<std::string>{"1e400", "2"}));
    // Where the text is at fault, the message says where, as before.
    EXPECT_THROW(json::Parse("[1e400,]"), EJSONParseException);
}

TEST(Json, NumbersBuiltInCodeGetALiteralFromTheirValue) {
    EXPECT_EQ(Value::Number(int64_t{-9007199254740993}).Literal(), "-9007199254740993");
    EXPECT_EQ(Value::Number(size_t{18446744073709551615u}).Literal(), "18446744073709551615");
    EXPECT_EQ(Value::Number(-7LL).Literal(), "-7");
    EXPECT_EQ(Value::Number(short{3}).Literal(), "3");
    EXPECT_EQ(Value::Number(150.0).Literal(), "150");
    EXPECT_TRUE(Value::Number(150.0).IsInteger()); // the literal decides, as it will when read back
    EXPECT_EQ(Value::Number(0.1).Literal(), "0.1");
    EXPECT_EQ(Value::Number(0.29 * 100).Literal(), "29");
    EXPECT_EQ(Value::Number(1234.5678).Literal(), "1234.5678");
    EXPECT_EQ(Value::Number(1e-5).Literal(), "1E-5");
    EXPECT_EQ(Value::Number(1.5e20).Literal(), "1.5E20");
    EXPECT_NO_THROW(json::Parse(Value::Number(1.5e20).ToJson()));
    EXPECT_THROW(Value::Number(std::nan("")), EJSONException);
    EXPECT_THROW(Value::Number(HUGE_VAL), EJSONException);
    for (const char* bad : {"", "01", "1.", ".5", "+1", "1e", "0x10", "1,5", " 1"})
        EXPECT_THROW(Value::NumberLiteral(bad), EJSONException) << bad;
}

TEST(Json, StrictParseRejectsAnythingButOneValue) {
    const char* bad[] = {
        "",
        "   ",
        "{} x",
        "{}{}",
        "[1] ]",
        "{\"a\":\"linha\nquebrada\"}",
        "{\"a\":\"tab\there\"}",
        "{\"a\":1,}",
        "[1 2]",
        "{a:1}",
        "{'a':1}",
        "[NaN]",
        "{\"a\":\"\xE9\"}", // not UTF-8
        "[\"\\x\"]",
        "{\"a\"",
        "<?xml version=\"1.0\"?>",
    };
    for (const char* text : bad) {
        try {
            json::Parse(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const EJSONParseException& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Invalid JSON: ", 0), 0u) << e.what();
            EXPECT_STREQ(e.ClassName(), "EJSONParseException");
        }
        EXPECT_FALSE(json::TryParse(text).has_value()) << text;
    }
    EXPECT_TRUE(json::Parse(" \r\n{\"a\":[]}\n ").Get("a")->IsArray());
    // A UTF-8 mark before the text is no part of it.
    EXPECT_EQ(json::Parse("\xEF\xBB\xBF {\"a\":1}").ToJson(), "{\"a\":1}");
    EXPECT_EQ(json::TryParse("\xEF\xBB\xBF[1]")->ToJson(), "[1]");
    EXPECT_EQ(json::Parse("\"a\\nb\\u00e9\\ud83d\\ude00\"").AsString(), "a\nb\xC3\xA9\xF0\x9F\x98\x80");
}

TEST(Json, DeepNestingIsRefusedNotACrash) {
    std::string deep(100000, '[');
    EXPECT_THROW(json::Parse(deep), EJSONParseException);
    EXPECT_THROW(json::TokenReader(deep).Read(), EJSONParseException);
    std::string fine = std::string(200, '[') + std::string(200, ']');
    EXPECT_NO_THROW(json::Parse(fine));
}

// A value built in code, of every kind, with members and elements large enough that a parsed text keeps
// some of them as text and reads others at once.
Value Random(std::mt19937& rnd, int depth) {
    static const char* const numbers[] = {
        "0",   "-0",      "7",     "-12",     "1.50",
        "1e5", "-2.5E-3", "1e400", "-2E+999", "123456789012345678901234567890"};
    static const char* const texts[] = {
        "", "x", "Operador 1", "a\"b\\c/d\b\f\n\r\t\x01\x1F", "\xC3\xA9\xF0\x9F\x98\x80", "[{\"a\":1}]"};
    static const char* const names[] = {"a", "b", "A", "id", "a.b", ""};
    const unsigned pick = rnd() % (depth > 3 ? 6 : 8);
    switch (pick) {
    case 0: return Value();
    case 1: return Value::Boolean(rnd() % 2 == 0);
    case 2:
    case 3: return Value::NumberLiteral(numbers[rnd() % std::size(numbers)]);
    case 4:
    case 5: return Value::String(texts[rnd() % std::size(texts)]);
    default: {
        Value c = pick == 6 ? Value::Array() : Value::Object();
        const unsigned n = rnd() % 30;
        for (unsigned i = 0; i < n; ++i) {
            if (pick == 6)
                c.Add(Random(rnd, depth + 1));
            else
                c.Add(names[rnd() % std::size(names)], Random(rnd, depth + 1));
        }
        return c;
    }
    }
}

TEST(Json, LargeTextsReadToTheValuesTheyWereWrittenFrom) {
    std::mt19937 rnd(47);
    for (int round = 0; round < 16; ++round) {
        Value built = Value::Object();
        for (int i = 0; i < 6; ++i)
            built.Add(i % 2 ? "b" : "a", Random(rnd, 0));
        const std::string text = built.ToJson();
        // Read as it stands, laid out with blanks, and looked into in a different order: the same values.
        EXPECT_EQ(json::Parse(text), built) << text.size();
        EXPECT_EQ(json::Parse(built.Format(3)), built);
        ASSERT_TRUE(json::TryParse(text).has_value());
        EXPECT_EQ(json::TryParse(text)->ToJson(), text);
        Value lido = json::Parse(text);
        const Value copia = lido;
        EXPECT_EQ(lido.Get("b")->ToJson(), built.Get("b")->ToJson());
        EXPECT_EQ(lido.Members().back().value.ToJson(), built.Members().back().value.ToJson());
        EXPECT_EQ(copia.ToJson(), text);
    }
}

// The tokens of a value, as the token reader gives those of its text (paths are checked through FindValue).
struct Tok {
    TokenType type;
    std::string text, path;
};

void Walk(const Value& v, const std::string& path, std::vector<Tok>& out) {
    switch (v.kind()) {
    case json::Kind::Null: out.push_back({TokenType::Null, "(empty)", path}); break;
    case json::Kind::True: out.push_back({TokenType::Boolean, "true", path}); break;
    case json::Kind::False: out.push_back({TokenType::Boolean, "false", path}); break;
    case json::Kind::Number:
        out.push_back({v.IsInteger() ? TokenType::Integer : TokenType::Float, v.Literal(), path});
        break;
    case json::Kind::String: out.push_back({TokenType::String, v.AsString(), path}); break;
    case json::Kind::Array:
        out.push_back({TokenType::StartArray, "(empty)", path});
        for (size_t i = 0; i < v.Count(); ++i)
            Walk(v[i], path + "[" + std::to_string(i) + "]", out);
        out.push_back({TokenType::EndArray, "(empty)", path});
        break;
    case json::Kind::Object:
        out.push_back({TokenType::StartObject, "(empty)", path});
        for (const auto& m : v.Members()) {
            std::string p = path + "." + m.name;
            out.push_back({TokenType::PropertyName, m.name, p});
            Walk(m.value, p, out);
        }
        out.push_back({TokenType::EndObject, "(empty)", path});
        break;
    }
}
bool SameNumber(const std::string& a, const std::string& b) {
    if (a == b) return true;
    long long x, y;
    auto r1 = std::from_chars(a.data(), a.data() + a.size(), x);
    auto r2 = std::from_chars(b.data(), b.data() + b.size(), y);
    return r1.ec == std::errc() && r2.ec == std::errc() && r1.ptr == a.data() + a.size() &&
           r2.ptr == b.data() + b.size() && x == y;
}

// Texts as a peer may write them: blanks anywhere, every escape, numbers of every form, repeated names, long
// strings and containers around the size at which a container is kept as text.
struct Gen {
    std::mt19937 rnd;
    explicit Gen(unsigned s) : rnd(s) {}
    unsigned r(unsigned n) { return rnd() % n; }
    void ws(std::string& o) {
        static const char* w[] = {"", "", "", " ", "\n", "\r\n\t ", "  "};
        o += w[r(7)];
    }
    void str(std::string& o, size_t len) {
        o += '"';
        static const char* pieces[] = {"a",
                                       "Z",
                                       "\\\"",
                                       "\\\\",
                                       "\\/",
                                       "\\b",
                                       "\\f",
                                       "\\n",
                                       "\\r",
                                       "\\t",
                                       "\\u0041",
                                       "\\u00e9",
                                       "\\u00E9",
                                       "\\ud83d\\ude00",
                                       "\\uD83D\\uDE00",
                                       "\xC3\xA9",
                                       "\xF0\x9F\x98\x80",
                                       "\\u0000",
                                       "\\u001f",
                                       "{",
                                       "}",
                                       "[",
                                       "]",
                                       ",",
                                       ":",
                                       "'",
                                       "."};
        size_t start = o.size();
        while (o.size() - start < len)
            o += pieces[r(std::size(pieces))];
        o += '"';
    }
    void num(std::string& o) {
        static const char* n[] = {"0",
                                  "-0",
                                  "0.1",
                                  "-0.0",
                                  "1e400",
                                  "-1E+400",
                                  "1e-400",
                                  "2.5E-3",
                                  "123456789012345678901234567890",
                                  "9223372036854775807",
                                  "-9223372036854775808",
                                  "18446744073709551616",
                                  "7",
                                  "1.50",
                                  "0e0"};
        o += n[r(std::size(n))];
    }
    void val(std::string& o, int depth) {
        unsigned k = r(depth > 5 ? 5 : 9);
        switch (k) {
        case 0: o += "null"; break;
        case 1: o += r(2) ? "true" : "false"; break;
        case 2: num(o); break;
        case 3:
        case 4: str(o, r(16) == 0 ? 4000 + r(200) : r(12)); break;
        default: {
            bool obj = k % 2;
            o += obj ? '{' : '[';
            ws(o);
            unsigned n = (depth < 2 && r(6) == 0) ? 20 + r(40) : r(depth < 3 ? 8 : 4);
            for (unsigned i = 0; i < n; ++i) {
                if (i) {
                    o += ',';
                    ws(o);
                }
                if (obj) {
                    static const char* nm[] = {"a", "A",   "b",    "id",      "ID",      "a.b",
                                               "",  "x y", "it's", "\\u0041", "l\\u00e9"};
                    o += '"';
                    o += nm[r(std::size(nm))];
                    o += '"';
                    ws(o);
                    o += ':';
                    ws(o);
                }
                val(o, depth + 1);
                ws(o);
            }
            o += obj ? '}' : ']';
        }
        }
    }
};

// A text read into a tree gives the parser's own tokens, and every operation agrees on it before and after
// anything is looked into.
void CheckAgainstTokens(const std::string& text) {
    json::TokenReader tr(text);
    std::vector<Tok> ref;
    while (tr.Read())
        ref.push_back({tr.Type(), tr.Text(), tr.Path()});
    Value v = json::Parse(text);
    const Value copy = v; // before anything is looked into
    Value moved = json::Parse(text);
    Value taken = std::move(moved);
    Value assigned;
    assigned = copy;
    std::vector<Tok> got;
    Walk(v, "", got);
    ASSERT_EQ(got.size(), ref.size()) << text.substr(0, 200);
    for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(int(got[i].type), int(ref[i].type)) << i << " " << ref[i].path;
        if (got[i].type == TokenType::Integer) {
            ASSERT_TRUE(SameNumber(got[i].text, ref[i].text)) << got[i].text << " vs " << ref[i].text;
        } else
            ASSERT_EQ(got[i].text, ref[i].text) << i << " " << ref[i].path;
    }
    ASSERT_EQ(copy, v);
    ASSERT_EQ(taken, v);
    ASSERT_EQ(assigned, v);
    const std::string compact = v.ToJson();
    ASSERT_EQ(copy.ToJson(), compact);
    ASSERT_EQ(json::Parse(text).ToJson(), compact);
    ASSERT_EQ(json::Parse(compact), v);
    ASSERT_EQ(json::Parse(v.Format(2)), v);
    ASSERT_EQ(json::Parse(v.ToJson(json::Escapes::Ascii)), v);
    ASSERT_EQ(json::Parse(text).Format(3), v.Format(3));
    // lookups on a fresh parse vs on an expanded one
    Value fresh = json::Parse(text);
    if (v.IsObject())
        for (const char* n : {"a", "A", "b", "id", "ID", "a.b", "", "x y", "zz", "l\xC3\xA9"}) {
            for (bool ignoreCase : {false, true}) {
                const Value unread = json::Parse(text);
                const Value* e1 = v.Get(n, ignoreCase);
                const Value* e2 = unread.Get(n, ignoreCase);
                ASSERT_EQ(e1 == nullptr, e2 == nullptr) << n;
                if (e1) {
                    ASSERT_EQ(*e1, *e2) << n;
                }
            }
        }
    for (size_t k = 0; k < ref.size(); k += 1 + ref.size() / 50) {
        const auto& t = ref[k];
        if (t.type == TokenType::PropertyName || t.type == TokenType::EndObject ||
            t.type == TokenType::EndArray)
            continue;
        const Value* a = fresh.FindValue(t.path);
        const Value* b = v.FindValue(t.path);
        ASSERT_EQ(a == nullptr, b == nullptr) << t.path;
        if (a) {
            ASSERT_EQ(*a, *b) << t.path;
        }
    }
}

TEST(Json, ATextReadsToTheParsersTokens) {
    for (unsigned seed = 1; seed <= 60; ++seed) {
        Gen g(seed);
        std::string text;
        if (seed % 7 == 0) text = "\xEF\xBB\xBF";
        g.ws(text);
        g.val(text, 0);
        g.ws(text);
        SCOPED_TRACE(seed);
        CheckAgainstTokens(text);
        if (HasFatalFailure()) return;
    }
}

TEST(Json, ALargeMemberKeepsWhatItHolds) {
    const std::string pad = "\"" + std::string(5000, 'p') + "\"";
    const std::string text = R"({"x":{"id":"1","id":"2","ID":3,"n":-0,"g":1e400,"f":1.50,)"
                             R"("s":"\u00e9\/\ud83d\ude00\"","lista":[[10,20],{"k":null}],"p":)" +
                             pad + "}}";
    Value v = json::Parse(text);
    const Value& x = *v.Get("x");
    EXPECT_EQ(x.Count(), 9u);
    EXPECT_EQ(x.Get("id")->AsString(), "1"); // the first of a repeated name
    EXPECT_EQ(x.Members()[1].value.AsString(), "2");
    EXPECT_EQ(x.Get("Id", true)->AsString(), "1");
    EXPECT_EQ(x.Get("ID")->Literal(), "3");
    EXPECT_EQ(x.Get("n")->Literal(), "-0"); // the literal as written, sign included
    EXPECT_EQ(x.Get("g")->Literal(), "1e400");
    EXPECT_EQ(x.Get("f")->Literal(), "1.50");
    EXPECT_FALSE(x.Get("f")->IsInteger());
    EXPECT_EQ(x.Get("s")->AsString(), "\xC3\xA9/\xF0\x9F\x98\x80\"");
    EXPECT_EQ(v.FindValue("x.lista[0][1]")->Literal(), "20");
    EXPECT_TRUE(v.FindValue("x.lista[1].k")->IsNull());
    EXPECT_EQ(json::Parse(json::Parse(text).ToJson()), v);
    // Taken whole before it was looked into, it leaves an empty object behind, as a built one does.
    Value fonte = json::Parse(text);
    const Value tomado = std::move(*fonte.Get("x"));
    EXPECT_EQ(tomado, x);
    EXPECT_EQ(fonte.Get("x")->Count(), 0u);
}

TEST(Json, NestingIsBoundedFromTheRootInsideALargeMember) {
    // 512 levels are read, the 513th is refused, wherever the deep part sits in a large text.
    auto texto = [](size_t levels) {
        return "{\"p\":\"" + std::string(5000, 'p') + "\",\"m\":" + std::string(levels - 1, '[') + "7" +
               std::string(levels - 1, ']') + "}";
    };
    Value v = json::Parse(texto(512));
    const Value* at = v.Get("m");
    for (int i = 0; i < 510; ++i)
        at = &(*at)[0];
    EXPECT_EQ((*at)[0].Literal(), "7");
    EXPECT_THROW(json::Parse(texto(513)), EJSONParseException);
    EXPECT_FALSE(json::TryParse(texto(513)).has_value());
}

// Bytes the heap holds, mapped blocks included.
size_t HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

TEST(Json, AMemberNoReaderTakesCostsItsBytesNotATree) {
    // An answer of one movement and small values beside it, of each shape, as a vendor may send.
    for (const char* element : {"1", "\"ab\"", "{\"a\":1}", "[[[1]]]"}) {
        std::string text = R"([{"id":"D-1","valor":150.25,"extra":[)";
        size_t elements = 1;
        for (; text.size() < 512 * 1024; ++elements)
            text += std::string(element) + ",";
        text += "0]}]";
        const size_t before = HeapInUse();
        Value v = json::Parse(text);
        EXPECT_EQ(v[0].Get("id")->AsString(), "D-1");
        EXPECT_EQ(v[0].Get("valor")->Literal(), "150.25");
        const size_t held = HeapInUse() - before;
        EXPECT_LT(held, 2 * text.size()) << element << ": " << held / 1024 << " KiB held";
        // Read when a reader does look into it.
        EXPECT_EQ(v[0].Get("extra")->Count(), elements);
    }
}

TEST(Json, KindMismatchesRaiseJsonErrors) {
    Value v = json::Parse(R"({"a":[1],"s":"x"})");
    EXPECT_THROW(v.Items(), EJSONException);
    EXPECT_THROW(v.Get("s")->Literal(), EJSONException);
    EXPECT_THROW(v.Get("a")->Members(), EJSONException);
    EXPECT_THROW((*v.Get("a"))[1], EJSONException);
    EXPECT_THROW(v.Get("a")->Add("n", Value()), EJSONException);
    EXPECT_EQ(v.Get("s")->Get("x"), nullptr);
    EXPECT_EQ(v.Get("a")->ValueText(), "");
    EXPECT_EQ(json::Parse("null").ValueText(), "null");
    EXPECT_EQ(json::Parse("1.50").ValueText(), "1.50");
}

TEST(Json, WriterEscapes) {
    const std::string s = "a\"b\\c/d\x01\b\t\n\f\r\x7F\xC3\xA9\xF0\x9F\x98\x80";
    EXPECT_EQ(json::Quote(s), "\"a\\\"b\\\\c/d\\u0001\\b\\t\\n\\f\\r\x7F\xC3\xA9\xF0\x9F\x98\x80\"");
    EXPECT_EQ(json::Quote(s, Escapes::Ascii),
              "\"a\\\"b\\\\c\\/d\\u0001\\b\\t\\n\\f\\r\x7F\\u00E9\\uD83D\\uDE00\"");
    // Whatever the escapes, the text reads back to the same string.
    for (Escapes e : {Escapes::Standard, Escapes::Ascii})
        EXPECT_EQ(json::Parse(Value::String(s).ToJson(e)).AsString(), s);
}

TEST(Json, IndentedLayout) {
    Value v = json::Parse(R"({"A":[{"X":"1","Y":null}],"B":{},"C":[]})");
    EXPECT_EQ(v.Format(), "{\n"
                          "  \"A\": [\n"
                          "    {\n"
                          "      \"X\": \"1\",\n"
                          "      \"Y\": null\n"
                          "    }\n"
                          "  ],\n"
                          "  \"B\": {},\n"
                          "  \"C\": []\n"
                          "}");
    EXPECT_EQ(json::Parse(v.Format()), v);
}

TEST(Json, FindValueByPath) {
    Value v = json::Parse(R"({"usuario":{"token":"abc","token":"dup"},"lista":[{"id":1},{"id":2},{"id":3}],)"
                          R"("a.b":{"c":true},"m":[[10,20]]})");
    EXPECT_EQ(v.FindValue("usuario.token")->AsString(), "abc");
    EXPECT_EQ(v.FindValue("lista[2].id")->Literal(), "3");
    EXPECT_EQ(v.FindValue("m[0][1]")->Literal(), "20");
    EXPECT_TRUE(v.FindValue("['a.b'].c")->IsTrue());
    EXPECT_TRUE(v.FindValue("[\"a.b\"]")->IsObject());
    EXPECT_EQ(v.FindValue(""), &v);
    EXPECT_EQ(v.FindValue("lista[3]"), nullptr);
    EXPECT_EQ(v.FindValue("usuario[0]"), nullptr);
    EXPECT_EQ(v.FindValue("usuario.senha"), nullptr);
    EXPECT_EQ(v.FindValue("lista.id"), nullptr);
    for (const char* bad : {"a..b", ".a", "a.", "lista[x]", "lista[1", "lista[0]id", "['a"})
        EXPECT_THROW(v.FindValue(bad), EJSONException) << bad;
}

TEST(Json, TokenReaderGivesEachTokensPath) {
    json::TokenReader r(R"({"usuario":{"token":"abc"},"lista":[{"id":1},{"id":2.5}],"n":null,"a.b":[true]})");
    std::vector<std::tuple<TokenType, std::string, std::string>> got;
    while (r.Read())
        got.emplace_back(r.Type(), r.Path(), r.Text());
    const std::vector<std::tuple<TokenType, std::string, std::string>> want = {
        {TokenType::StartObject, "", "(empty)"},
        {TokenType::PropertyName, "usuario", "usuario"},
        {TokenType::StartObject, "usuario", "(empty)"},
        {TokenType::PropertyName, "usuario.token", "token"},
        {TokenType::String, "usuario.token", "abc"},
        {TokenType::EndObject, "usuario", "(empty)"},
        {TokenType::PropertyName, "lista", "lista"},
        {TokenType::StartArray, "lista", "(empty)"},
        {TokenType::StartObject, "lista[0]", "(empty)"},
        {TokenType::PropertyName, "lista[0].id", "id"},
        {TokenType::Integer, "lista[0].id", "1"},
        {TokenType::EndObject, "lista[0]", "(empty)"},
        {TokenType::StartObject, "lista[1]", "(empty)"},
        {TokenType::PropertyName, "lista[1].id", "id"},
        {TokenType::Float, "lista[1].id", "2.5"},
        {TokenType::EndObject, "lista[1]", "(empty)"},
        {TokenType::EndArray, "lista", "(empty)"},
        {TokenType::PropertyName, "n", "n"},
        {TokenType::Null, "n", "(empty)"},
        {TokenType::PropertyName, "['a.b']", "a.b"},
        {TokenType::StartArray, "['a.b']", "(empty)"},
        {TokenType::Boolean, "['a.b'][0]", "true"},
        {TokenType::EndArray, "['a.b']", "(empty)"},
        {TokenType::EndObject, "", "(empty)"},
    };
    EXPECT_EQ(got, want);
    EXPECT_FALSE(r.Read());
    EXPECT_EQ(r.Type(), TokenType::None);

    // A root array's elements are [n]; the paths read back through FindValue.
    json::TokenReader a("[[1],{\"x\":2}]");
    std::vector<std::string> paths;
    while (a.Read())
        paths.push_back(a.Path());
    EXPECT_EQ(paths,
              (std::vector<std::string>{"", "[0]", "[0][0]", "[0]", "[1]", "[1].x", "[1].x", "[1]", ""}));
}

TEST(Json, TokenReaderRaisesBeforeAnyTokenOnBadText) {
    for (const char* bad : {"{\"a\":1} trailing", "{\"a\":\"x\ny\"}", "", "{\"a\":"}) {
        json::TokenReader r(bad);
        EXPECT_THROW(r.Read(), EJSONParseException) << bad;
        EXPECT_FALSE(r.Read());
        EXPECT_EQ(r.Type(), TokenType::None);
    }
}

} // namespace
