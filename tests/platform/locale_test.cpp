// Numbers under the stations' locale (pt_BR.UTF-8, comma decimals): only the process's own format settings
// decide a separator, never the C library's locale.
#include "platform/dataset.h"
#include "platform/dataset_filter.h"
#include "platform/datetime.h"
#include "platform/db.h"
#include "platform/exceptions.h"
#include "platform/format.h"
#include "platform/json.h"
#include "platform/variant.h"
#include "tests/support/FusoHorario.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>

namespace {

// The locale member is built before SetUp runs, so the assertion there sees the comma already in
// force; under a point locale the tests below would pass and prove nothing. The tests change the
// process-wide format settings, and TearDown puts them back so that a separator chosen in one test
// doesn't reach the next.
struct StationLocaleTest : ::testing::Test {
    testsupport::StationLocale locale;
    void SetUp() override { ASSERT_STREQ(std::localeconv()->decimal_point, ","); }
    void TearDown() override { ResetFormatSettings(); }
};

TEST_F(StationLocaleTest, FormatRoutinesFollowOnlyTheFormatSettings) {
    struct Case {
        double v;
        char sep;
        const char* text;
    } cases[] = {{250.75, ',', "250,75"}, {250.75, '.', "250.75"}, {-0.25, ',', "-0,25"},
                 {1.5e20, '.', "1.5E20"}, {1e-5, ',', "1E-5"},     {100, '.', "100"}};
    for (const auto& c : cases) {
        // The C locale stays on the comma while this changes, so the point cases would fail if a
        // routine took its separator from the C library.
        FormatSettings().DecimalSeparator = c.sep;
        EXPECT_EQ(FloatToStr(c.v), c.text);
        double back = 0;
        EXPECT_TRUE(TryStrToFloat(c.text, back, FormatSettings())) << c.text;
        EXPECT_DOUBLE_EQ(back, c.v) << c.text;
        EXPECT_EQ(Variant(c.v).AsString(), c.text);
        EXPECT_DOUBLE_EQ(Variant(std::string(c.text)).AsDouble(), c.v) << c.text;
    }
    FormatSettings().DecimalSeparator = ',';
    // In the mask the comma asks for grouping and the point marks the decimals; the characters
    // written come from the settings. The unused # places vanish, so 1250.75 gives "1.250,75".
    EXPECT_EQ(FormatFloat("###,###,##0.00", 1250.75), "1.250,75");
    EXPECT_EQ(FormatFloat("R$ ###,###,0.00", 0.5), "R$ 0,50");
    EXPECT_THROW(StrToFloat("250.75"), EConvertError); // the settings' separator is the comma
    // Amounts that a vendor writes with a point, read with settings of their own.
    TFormatSettings ponto;
    // Passed as an argument, these settings apply to that one call and the process keeps its
    // comma.
    ponto.DecimalSeparator = '.';
    EXPECT_DOUBLE_EQ(StrToFloat("150.50", ponto), 150.5);
}

TEST_F(StationLocaleTest, ZeroPaddedNumbersAndTimeStampsAreWhatPrintfWrites) {
    testsupport::FusoHorario fuso("America/Sao_Paulo");
    const struct {
        int v, largura;
        const char* texto;
    } casos[] = {{5, 2, "05"},
                 {0, 3, "000"},
                 {123, 2, "123"},
                 {2026, 0, "2026"},
                 {-5, 3, "-05"},
                 {-5, 1, "-5"},
                 {INT32_MIN, 4, "-2147483648"}};
    // The width is a minimum that counts the sign: -5 at width 3 is "-05", and 123 at width 2
    // stays whole. INT32_MIN is here because its negation doesn't fit in an int. Starting from "x"
    // shows that the text is appended, not replaced.
    for (const auto& c : casos) {
        std::string s = "x";
        AppendZeroPadded(s, c.v, c.largura);
        EXPECT_EQ(s, std::string("x") + c.texto) << c.v << " " << c.largura;
    }
    // Minutes are "nn", since "mm" is the month; 42 milliseconds fill three places as "042".
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", EncodeDateTime(2026, 3, 8, 7, 5, 9, 42)),
              "2026-03-08 07:05:09.042");
    EXPECT_EQ(FormatDateTime("d-m-yy h:n", EncodeDateTime(2009, 3, 8, 7, 5, 0)), "8-3-09 7:5");
}

// The whole text must be a number. Overflow and underflow still succeed, as infinity and 0, while
// blanks, "inf" and hexadecimal are refused although strtod itself would take them.
TEST_F(StationLocaleTest, CNumberTextsReadWholeAsStrtodReadsThem) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* text;
        bool ok;
        double v;
    } cases[] = {{"250.75", true, 250.75}, {"+1.5", true, 1.5},    {"-.5", true, -0.5}, {"1.", true, 1},
                 {"1e999", true, inf},     {"-1e999", true, -inf}, {"1e-999", true, 0}, {"250,75", false, 0},
                 {" 1", false, 0},         {"1 ", false, 0},       {"+-1", false, 0},   {"1e", false, 0},
                 {"inf", false, 0},        {"0x10", false, 0},     {".", false, 0},     {"", false, 0}};
    for (const auto& c : cases) {
        // No case expects -7, so a success that leaves the output unwritten is caught.
        double v = -7;
        EXPECT_EQ(ParseFloatText(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.v) << c.text;
        }
    }
    EXPECT_EQ(ShortestFloatText(250.75), "250.75");
    EXPECT_EQ(FixedFloatText(250.755, 1), "250.8");
}

TEST_F(StationLocaleTest, JsonNumbersKeepTheirPoint) {
    // The last number has more digits than a double holds, so the text comes back identical only
    // if the literal itself is kept.
    const std::string texto = R"({"v":150.5,"e":-1.25E+2,"n":7,"grande":123456789012345678901234.5})";
    const json::Value v = json::Parse(texto);
    EXPECT_EQ(v.Get("v")->Literal(), "150.5");
    EXPECT_DOUBLE_EQ(v.Get("v")->AsDouble(), 150.5);
    EXPECT_DOUBLE_EQ(v.Get("e")->AsDouble(), -125);
    EXPECT_EQ(v.ToJson(), texto);

    json::TokenReader r(R"({"valor":250.75})");
    while (r.Read() && r.Type() != json::TokenType::Float) {
    }
    EXPECT_EQ(r.Text(), "250.75");

    json::Value o = json::Value::Object();
    o.Add("valor", json::Value::Number(250.75));
    EXPECT_EQ(o.ToJson(), R"({"valor":250.75})");
}

TEST_F(StationLocaleTest, DatasetFieldsPacketAndFilter) {
    TClientDataSet ds;
    ds.FieldDefs.Add("VALOR", TFieldType::ftFloat);
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName("VALOR").SetAsString("250,75");
    ds.Post();
    EXPECT_DOUBLE_EQ(ds.FieldByName("VALOR").AsFloat(), 250.75);
    // The two limits bracket 250.75: if the filter cut its literals at the point, 250.8 would
    // become 250 and the second check would match.
    EXPECT_TRUE(TDataSetFilter("VALOR > 250.5", ds).Matches());
    EXPECT_FALSE(TDataSetFilter("VALOR > 250.8", ds).Matches());

    TClientDataSet copia;
    copia.LoadFromString(ds.SaveToString(TDataPacketFormat::dfXML));
    EXPECT_DOUBLE_EQ(copia.FieldByName("VALOR").AsFloat(), 250.75);
}

TEST_F(StationLocaleTest, DatabaseParametersAndFields) {
    testsupport::PgTestDb t;
    db::Connection c(testsupport::SettingsFor(t));
    // The text cast shows how the parameter reached the server; PostgreSQL would refuse "250,75"
    // as a numeric.
    auto r =
        c.Query("SELECT $1::text, $1::numeric(18,2), 250.75::float8, 250.75::numeric(18,2), 250.75::money",
                {db::Param(250.75)});
    EXPECT_EQ(r.Fields(0).AsString(), "250.75");
    EXPECT_EQ(r.Fields(1).RawText(), "250.75");
    for (int i = 2; i < 5; ++i)
        EXPECT_DOUBLE_EQ(r.Fields(i).AsFloat(), 250.75) << i;
    EXPECT_EQ(r.Fields(3).AsString(), "250,75"); // the settings' comma
}

} // namespace
