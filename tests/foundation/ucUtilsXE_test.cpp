/*
 * Checks the conversions between datasets, JSON and XML in both directions, including what is lost
 * on the way. Datasets are built in memory or filled by a real query, converted, and compared as
 * literal text; for the way back, Types and Rows flatten a dataset into strings that can be
 * compared at once. The fixture restores the global format settings after each test, since dates
 * and decimals in the expectations depend on them. Tests that provoke logged failures first create
 * a temporary station root and then read the log from there.
 */
#include "foundation/ucGlobal.h"
#include "foundation/ucUtilsXE.h"
#include "platform/dataset.h"
#include "platform/dataset_db.h"
#include "platform/exceptions.h"
#include "platform/format.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using enum TFieldType;

struct UtilsXETest : ::testing::Test {
    void TearDown() override { ResetFormatSettings(); }
};

// Gives "name:type " for each field in field order. The blank after the last field is part of the
// result, so expectations end with one too.
std::string Types(const TClientDataSet& ds) {
    std::string out;
    for (TField* f : ds.FieldList())
        out += f->FieldName() + ":" + FieldTypeName(f->DataType()) + " ";
    return out;
}

// Ends every value with "|" and every row with a line break, and writes nulls as "<null>" so that
// they differ from empty texts. It walks the dataset from the first row and leaves the cursor past
// the last.
std::string Rows(TClientDataSet& ds) {
    std::string out;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        for (TField* f : ds.FieldList())
            out += (f->IsNull() ? "<null>" : f->AsString()) + "|";
        out += "\n";
    }
    return out;
}

// Only ftInteger, ftFloat and ftBoolean become bare JSON tokens. ftLargeint and ftCurrency come
// out as quoted text, the latter with the decimal comma ("2,5"). Nulls turn into 0, false or an
// empty text according to the field type, so a reader of the JSON cannot tell them from real
// zeros.
TEST_F(UtilsXETest, RowsAsJsonByFieldTypeWithZerosAndNulls) {
    TClientDataSet ds;
    ds.FieldDefs.Add("S", ftString, 10);
    ds.FieldDefs.Add("I", ftInteger);
    ds.FieldDefs.Add("F", ftFloat);
    ds.FieldDefs.Add("B", ftBoolean);
    ds.FieldDefs.Add("DT", ftDateTime);
    ds.FieldDefs.Add("G", ftLargeint);
    ds.FieldDefs.Add("C", ftCurrency);
    ds.FieldDefs.Add("D", ftDate);
    ds.FieldDefs.Add("W", ftWideString, 10);
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName("S").SetAsString("x");
    ds.FieldByName("I").SetAsInteger(15);
    ds.FieldByName("F").SetAsFloat(12.5);
    ds.FieldByName("B").SetAsBoolean(true);
    ds.FieldByName("DT").SetAsDateTime(EncodeDateTime(2024, 12, 31, 8, 0, 0));
    ds.FieldByName("G").SetAsLargeInt(7);
    ds.FieldByName("C").SetAsFloat(2.5);
    ds.FieldByName("D").SetAsDateTime(EncodeDate(2024, 12, 31));
    ds.FieldByName("W").SetAsString("w");
    ds.Post();
    ds.Append(); // all null
    ds.FieldByName("S").Clear();
    ds.Post();

    EXPECT_EQ(
        UtilsXE::CdsToJson(ds, "", false),
        "[{\"S\":\"x\",\"I\":15,\"F\":12.5,\"B\":true,\"DT\":\"31/12/2024 08:00:00\",\"G\":\"7\",\"C\":\"2,5\","
        "\"D\":\"31/12/2024\",\"W\":\"w\"},"
        "{\"S\":\"\",\"I\":0,\"F\":0,\"B\":false,\"DT\":\"\",\"G\":\"\",\"C\":\"\",\"D\":\"\",\"W\":\"\"}]");
    // Converting all rows leaves the cursor at the end. CdsToJsonObject converts just the current
    // row, so the cursor must go back first, and the record number afterwards shows that this call
    // does not move it.
    EXPECT_TRUE(ds.Eof());
    ds.First();
    EXPECT_EQ(UtilsXE::CdsToJsonObject(ds).substr(0, 16), "{\"S\":\"x\",\"I\":15,");
    EXPECT_EQ(ds.RecNo(), 1);
}

// An empty name gives the bare array, and a dataset without rows still gives valid JSON. The flag
// selects the reply form instead, with RET 0 and the rows as an escaped string under OBJ, even
// though the name passed is empty.
TEST_F(UtilsXETest, WrappingOfTheRows) {
    TClientDataSet ds;
    ds.FieldDefs.Add("A", ftString, 5);
    ds.CreateDataSet();
    EXPECT_EQ(UtilsXE::CdsToJson(ds, "OBJ", false), "{\"OBJ\":[]}");
    EXPECT_EQ(UtilsXE::CdsToJson(ds, "", false), "[]");
    ds.Append();
    ds.FieldByName("A").SetAsString("x");
    ds.Post();
    EXPECT_EQ(UtilsXE::CdsToJson(ds, "", true), "{\"RET\":0,\"OBJ\":\"[{\\\"A\\\":\\\"x\\\"}]\"}");
    EXPECT_EQ(UtilsXE::RetornaObjeto("{\"a\":1}", "DADOS"), "{\"RET\":0,\"DADOS\":\"{\\\"a\\\":1}\"}");
    EXPECT_EQ(UtilsXE::CdsXmlToJsonWRITER(ds, "LISTA"),
              "{\n  \"LISTA\": [\n    {\n      \"A\": \"x\"\n    }\n  ]\n}");
}

// A failure does not reach the caller as an exception: the result is an empty text, which differs
// from the "[]" of a dataset without rows, and the reason goes to the log.
TEST_F(UtilsXETest, CdsToJsonLogsAFailureAndGivesNothing) {
    testsupport::TempStationRoot root;
    TClientDataSet closed;
    EXPECT_EQ(UtilsXE::CdsToJson(closed, "OBJ", false), "");
    std::string log = testsupport::ReadFile(CaminhoArquivoLog());
    EXPECT_NE(log.find("ERRO->CdsToJson : Cannot perform this operation on a closed dataset"),
              std::string::npos)
        << log;
}

// A real query's rows through the XML packet and through JSON and back.
TEST_F(UtilsXETest, QueryRowsRoundTripThroughXmlAndJson) {
    testsupport::PgTestDb t;
    db::Connection c(testsupport::SettingsFor(t));
    TClientDataSet ds;
    // The three rows hold full values, zeros with an empty text, and nothing but nulls. The last
    // two produce identical JSON objects, so the way back cannot restore the nulls of numbers,
    // texts and booleans.
    FillDataSet(
        ds, c.Query("SELECT * FROM (VALUES (1, 12.5::numeric(10,2), 'um'::varchar(10), '31/12/2024'::date, "
                    "'31/12/2024 08:00:05'::timestamp, true), (0, 0, '', NULL, NULL, false), "
                    "(NULL, NULL, NULL, NULL, NULL, NULL)) AS v(i, n, tx, d, ts, b)"));
    TClientDataSet packet;
    packet.SetXMLData(ds.XMLData());
    std::string json = UtilsXE::CdsToJson(packet, "OBJ", false);
    EXPECT_EQ(
        json,
        "{\"OBJ\":[{\"i\":1,\"n\":12.5,\"tx\":\"um\",\"d\":\"31/12/2024\",\"ts\":\"31/12/2024 08:00:05\",\"b\":true},"
        "{\"i\":0,\"n\":0,\"tx\":\"\",\"d\":\"\",\"ts\":\"\",\"b\":false},"
        "{\"i\":0,\"n\":0,\"tx\":\"\",\"d\":\"\",\"ts\":\"\",\"b\":false}]}");
    // Converting straight from the XML must give the same text as loading it into a dataset and
    // converting that.
    EXPECT_EQ(XmlParaJson(Variant(ds.XMLData()), "OBJ").AsString(), json);

    // Back into a dataset: types from the first row's tokens; an empty text stays empty in a text field and
    // leaves a date field null (the value is refused and logged).
    testsupport::TempStationRoot root;
    // Starts without a dataset; JsonToCds creates one when the pointer is empty.
    std::unique_ptr<TClientDataSet> back;
    UtilsXE::JsonToCds(back, json, "OBJ", true, true);
    // The types are guessed from the JSON, not carried over: the date column returns as
    // ftDateTime, and the varchar(10) column as a text field of size 255.
    EXPECT_EQ(Types(*back), "i:ftInteger n:ftFloat tx:ftString d:ftDateTime ts:ftDateTime b:ftBoolean ");
    EXPECT_EQ(back->FieldByName("tx").Size(), 255);
    EXPECT_EQ(Rows(*back), "1|12,5|um|31/12/2024|31/12/2024 08:00:05|True|\n"
                           "0|0||<null>|<null>|False|\n"
                           "0|0||<null>|<null>|False|\n");
}

// Fields are added while values arrive, so a field that first shows up in a later object leaves
// null in the rows before it. Members are matched by name, so their order may change between
// objects. In the nested array case the inner "]" stops the reading: the row keeps a=1 and b is
// never reached.
TEST_F(UtilsXETest, JsonToCdsBuildsFieldsAndRowsAsValuesArrive) {
    struct Case {
        const char* name;
        const char* json;
        const char* property;
        bool insert;
        const char* types;
        const char* rows;
    };
    const Case cases[] = {
        {"two objects under OBJ", "{\"RET\":0,\"OBJ\":[{\"a\":1,\"b\":\"x\"},{\"a\":2,\"b\":\"y\"}]}", "OBJ",
         true, "a:ftInteger b:ftString ", "1|x|\n2|y|\n"},
        {"null creates no field", "{\"a\":1,\"n\":null,\"f\":2.5,\"t\":true}", "", true,
         "a:ftInteger f:ftFloat t:ftBoolean ", "1|2,5|True|\n"},
        {"only day-first dates are dates",
         "{\"d1\":\"31/12/2024 08:00:00\",\"d2\":\"2024-12-31\",\"d3\":\"1/2/2024\",\"d4\":\"31/12/24\"}", "",
         true, "d1:ftDateTime d2:ftString d3:ftString d4:ftDateTime ",
         "31/12/2024 08:00:00|2024-12-31|1/2/2024|31/12/2024|\n"},
        {"the first end of an array ends the reading", "[{\"a\":[1,2],\"b\":3}]", "", true, "a:ftInteger ",
         "1|\n"},
        {"a later object with a new field", "[{\"a\":1,\"b\":\"x\"},{\"c\":\"z\",\"a\":2}]", "", true,
         "a:ftInteger b:ftString c:ftString ", "1|x|<null>|\n2|<null>|z|\n"},
        {"the property's text only inside a value", "{\"a\":\"OBJ\"}", "OBJ", true, "", ""},
    };
    for (const Case& k : cases) {
        std::unique_ptr<TClientDataSet> ds;
        UtilsXE::JsonToCds(ds, k.json, k.property, k.insert, true);
        ASSERT_TRUE(ds) << k.name;
        EXPECT_EQ(Types(*ds), k.types) << k.name;
        // When no member was read there are no fields, and the dataset may not be open, so its
        // rows are compared only if it is.
        if (ds->Active()) {
            EXPECT_EQ(Rows(*ds), k.rows) << k.name;
        }
    }

    // Without field creation, members that are no fields are ignored.
    auto ds = std::make_unique<TClientDataSet>();
    ds->FieldDefs.Add("a", ftInteger);
    ds->CreateDataSet();
    // The unknown member stands after the known one in the first object and before it in the
    // second, so skipping it must not disturb its neighbours in either order.
    UtilsXE::JsonToCds(ds, "[{\"a\":1,\"z\":9},{\"z\":8,\"a\":2}]", "", false, false);
    EXPECT_EQ(Types(*ds), "a:ftInteger ");
    EXPECT_EQ(Rows(*ds), "1|\n2|\n");

    // Broken JSON throws to the caller, unlike a single value that does not fit its field, which
    // is only logged.
    EXPECT_THROW(UtilsXE::JsonToCds(ds, "{\"a\":", "", true, false), EJSONParseException);
}

TEST_F(UtilsXETest, JsonToCdsLogsAValueThatDoesNotFit) {
    testsupport::TempStationRoot root;
    auto ds = std::make_unique<TClientDataSet>();
    // The field has to exist as an integer beforehand; if it were created from the data, its type
    // would come from the value "abc" and nothing would be refused.
    ds->FieldDefs.Add("a", ftInteger);
    ds->CreateDataSet();
    // The refused value leaves its field null, but its row is kept and the reading goes on with
    // the next object.
    UtilsXE::JsonToCds(ds, "[{\"a\":\"abc\"},{\"a\":3}]", "", false, false);
    EXPECT_EQ(Rows(*ds), "<null>|\n3|\n");
    std::string log = testsupport::ReadFile(CaminhoArquivoLog());
    EXPECT_NE(log.find("ERRO->JsonToCds a - abc: "), std::string::npos) << log;
}

// The calls share one dataset and each builds on the state the previous one left, so their order
// matters. An empty array keeps the rows, a text that is not JSON or is empty removes them but
// keeps the fields, and valid JSON that is no array throws.
TEST_F(UtilsXETest, JsonArrayToCds) {
    auto ds = std::make_unique<TClientDataSet>();
    UtilsXE::JsonArrayToCds(ds, "[{\"a\":1},{\"a\":2,\"b\":\"x\"}]", "", true, false);
    EXPECT_EQ(Rows(*ds), "1|<null>|\n2|x|\n");
    // Moves to row 2 so that the record number 1 checked below proves that the call itself went
    // back to the first row.
    ds->Last();
    UtilsXE::JsonArrayToCds(ds, "[]", "", true, false);
    EXPECT_EQ(ds->RecordCount(), 2);
    EXPECT_EQ(ds->RecNo(), 1);
    UtilsXE::JsonArrayToCds(ds, "not json", "", true, true);
    EXPECT_EQ(ds->RecordCount(), 0);
    EXPECT_EQ(ds->FieldCount(), 2);
    // Puts a row back, otherwise the count of 0 after the empty text would prove nothing.
    UtilsXE::JsonArrayToCds(ds, "[{\"a\":5}]", "", true, false);
    UtilsXE::JsonArrayToCds(ds, "", "", true, false);
    EXPECT_EQ(ds->RecordCount(), 0);
    EXPECT_THROW(UtilsXE::JsonArrayToCds(ds, "{\"a\":1}", "", true, false), EInvalidCast);
}

TEST_F(UtilsXETest, JsonToXmlAndBack) {
    std::string xml = UtilsXE::JsonToXml("{\"OBJ\":[{\"A\":\"x\",\"N\":1}]}", "OBJ");
    EXPECT_TRUE(EhXml(Variant(xml)));
    EXPECT_EQ(UtilsXE::CdsXmlToJson(xml, "OBJ"), "{\"OBJ\":[{\"A\":\"x\",\"N\":1}]}");
    // Caught by hand because the start of the message matters as well as the type; rfind with
    // position 0 matches only at the beginning.
    try {
        UtilsXE::CdsXmlToJson("<?xml version=\"1.0\"?><html/>", "OBJ");
        FAIL() << "accepted a page that is no data packet";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Mismatch in datapacket", 0), 0u) << e.what();
    }
}

// The XML declaration must stand at the very start and in lower case, so a leading blank or a
// UTF-8 byte order mark is enough to say no. An unassigned Variant is simply not XML, but Null
// throws. XmlParaJson hands back anything that is not XML unchanged, numbers included.
TEST_F(UtilsXETest, EhXmlAndXmlParaJson) {
    const std::pair<Variant, bool> cases[] = {
        {Variant("<?xml version=\"1.0\"?><DATAPACKET/>"), true},
        {Variant("<?XML version=\"1.0\"?>"), false},
        {Variant(" <?xml version=\"1.0\"?>"), false},
        {Variant("\xEF\xBB\xBF<?xml version=\"1.0\"?>"), false},
        {Variant(5), false},
        {Variant(), false},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(EhXml(value), expected) << VarToStr(value);
    EXPECT_THROW(EhXml(Variant::Null()), EVariantError);
    EXPECT_EQ(XmlParaJson(Variant(12), "OBJ"), Variant(12));
    EXPECT_EQ(XmlParaJson(Variant("{\"a\":1}"), "OBJ"), Variant("{\"a\":1}"));
    EXPECT_THROW(XmlParaJson(Variant("<?xml version=\"1.0\"?><x/>"), "OBJ"), EDatabaseError);
}

} // namespace
