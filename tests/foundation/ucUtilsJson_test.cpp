/*
 * Checks the UtilsJson helpers that build and read RET/MEN/OBJ reply packets and turn query
 * results, datasets and objects into JSON. Most expectations are exact texts, so member order,
 * spacing and the choice between a number and a quoted string are all part of what callers get.
 * Malformed JSON mostly yields an empty result, whereas valid JSON of the wrong kind raises
 * EInvalidCast. The dataset tests also check that the caller's cursor position survives the
 * conversion. The query test needs a PostgreSQL database.
 */
#include "backoffice/JsonClientDataSet.h"
#include "foundation/ucUtilsJson.h"
#include "platform/dataset.h"
#include "platform/db.h"
#include "platform/exceptions.h"
#include "platform/format.h"
#include "platform/rtti_decl.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Sample object with one property of each basic kind: integer, float, text and boolean.
class TPonto : public rtti::TObject {
    TAVERNEL_CLASS(TPonto, rtti::TObject)
    int32_t x = 0;
    double peso = 0;
    std::string nome;
    bool ativo = false;
};

} // namespace

// The properties named here, in this order, are the ones the last test expects ObjectToJSON to
// write.
TAVERNEL_CLASS_INFO(TPonto, "ucUtilsJsonTeste") {
    return {{}, {PROP(x), PROP(peso), PROP(nome), PROP(ativo)}};
}

namespace {

TEST(UtilsJsonPackets, ExactTexts) {
    json::Value obj = json::Value::Object();
    obj.Add("A", json::Value::Number(1));
    // The two forms of retObj differ in layout: the one taking a text gives a space after each
    // colon, the one taking a value gives none. montaOBJ writes its input anew, so the spaces in
    // it disappear, and text that is not JSON becomes an empty object. An empty optional leaves
    // OBJ out altogether.
    struct Case {
        std::string got, want;
    } cases[] = {
        {UtilsJson::retOk(), R"({"RET":0})"},
        {UtilsJson::retMen("Falha"), R"({"RET":1,"MEN":"Falha"})"},
        {UtilsJson::retMen(""), R"({"RET":1,"MEN":""})"},
        {UtilsJson::retMen("diz \"não\"\n"), R"({"RET":1,"MEN":"diz \"não\"\n"})"},
        {UtilsJson::retObj(obj), R"({"RET":0,"OBJ":{"A":1}})"},
        {UtilsJson::retObj(std::nullopt), R"({"RET":0})"},
        {UtilsJson::retObj(std::string("{}")), R"({"RET": 0, "OBJ": {}})"},
        {UtilsJson::montaOBJ(R"({"B" : [1, 2]})"), R"({"OBJ":{"B":[1,2]}})"},
        {UtilsJson::montaOBJ("não é JSON"), "{}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
    // Reading the packet back shows that quotes, accents and line breaks survive the escaping.
    EXPECT_EQ(json::Parse(UtilsJson::retMen("diz \"não\"\n")).Get("MEN")->AsString(), "diz \"não\"\n");
    // An array is valid JSON but not an object, so it raises an error instead of giving the "{}"
    // used for unreadable text.
    EXPECT_THROW(UtilsJson::montaOBJ("[1]"), EInvalidCast);
}

TEST(UtilsJsonPackets, RetAndMenReaders) {
    // Success depends on the text of RET and not on its numeric value: 0 and "0" pass, but 0.0
    // fails. When RET is repeated the first one counts. A missing RET or an unreadable packet
    // means failure, and MEN is read independently of RET.
    struct Case {
        const char* packet;
        bool ok;
        const char* men;
    } cases[] = {
        {R"({"RET":0})", true, ""},
        {R"({"RET":"0","MEN":"x"})", true, "x"},
        {R"({"RET":1,"MEN":"Falha"})", false, "Falha"},
        {R"({"RET":0.0})", false, ""},
        {R"({"MEN":"sem RET"})", false, "sem RET"},
        {R"({"RET":0,"RET":1})", true, ""},
        {"RET: 0, não é JSON", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UtilsJson::isRetObjOK(c.packet), c.ok) << c.packet;
        EXPECT_EQ(UtilsJson::getMen(c.packet), c.men) << c.packet;
    }
    EXPECT_EQ(UtilsJson::isRetObjOK(UtilsJson::retOk()), true);
    EXPECT_EQ(UtilsJson::isRetObjOK(UtilsJson::retMen("x")), false);
}

TEST(UtilsJsonPackets, GetValueTag) {
    // Numbers keep the digits they were written with, so 12.50 does not become 12.5, and a null
    // comes back as the word null. An object gives the same empty text as a missing tag, so a
    // caller cannot tell the two apart here.
    struct Case {
        const char* packet;
        const char* tag;
        const char* want;
    } cases[] = {
        {R"({"A":"x","B":12.50,"C":true,"D":null,"E":{"F":1},"G":[1]})", "A", "x"},
        {R"({"A":"x","B":12.50})", "B", "12.50"},
        {R"({"C":true})", "C", "true"},
        {R"({"D":null})", "D", "null"},
        {R"({"E":{"F":1}})", "E", ""},
        {R"({"E":{"F":1}})", "F", ""}, // top level only
        {R"({"A":"TAG"})", "TAG", ""}, // occurs only inside a value
        {R"({"a":1})", "A", ""},       // names are exact
        {R"({"A":1,"A":2})", "A", "1"},
        {"sem a etiqueta", "RET", ""},
        {"RET mas não JSON", "RET", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UtilsJson::getValueTag(c.packet, c.tag), c.want) << c.packet;
    // Valid JSON of another kind is the caller's error; without the tag's text nothing is parsed at all.
    EXPECT_THROW(UtilsJson::getValueTag(R"(["RET"])", "RET"), EInvalidCast);
    EXPECT_EQ(UtilsJson::getValueTag("[1]", "RET"), "");

    // The overload for an already parsed object follows the same rules: a number as text, and an
    // empty text for an absent name.
    json::Value obj = json::Parse(R"({"K":"v","N":3})");
    EXPECT_EQ(UtilsJson::getValueTag(obj, "N"), "3");
    EXPECT_EQ(UtilsJson::getValueTag(obj, "X"), "");
}

TEST(UtilsJsonPackets, ObjectByTag) {
    // The tag appears twice and the first occurrence is returned. A missing tag is not an error
    // but an empty optional, so callers must test the result before using it.
    auto o = UtilsJson::getJsonObjetctByTag("OBJ", R"({"RET":0,"OBJ":{"A":1},"OBJ":{"A":2}})");
    ASSERT_TRUE(o.has_value());
    EXPECT_EQ(o->ToJson(), R"({"A":1})");
    EXPECT_FALSE(UtilsJson::getJsonObjetctByTag("OBJ", R"({"RET":0})").has_value());

    // Returns class name and message together, so that the plain Exception for a missing argument
    // is told apart from the parser's and the cast's own exceptions.
    auto message = [](const std::string& tag, const std::string& packet) {
        try {
            UtilsJson::getJsonObjetctByTag(tag, packet);
        } catch (const Exception& e) {
            return std::string(e.ClassName()) + ": " + e.Message();
        }
        return std::string("no error");
    };
    EXPECT_EQ(message("OBJ", ""), "Exception: O pacote JSON vazio.");
    EXPECT_EQ(message("", "{}"), "Exception: Tag a ser lida no pacote JSON não foi informada.");
    EXPECT_EQ(message("OBJ", R"({"OBJ":[1]})"), "EInvalidCast: Invalid class typecast");
    EXPECT_EQ(message("OBJ", "[1]"), "EInvalidCast: Invalid class typecast");
    // rfind with position 0 tests only how the message begins, leaving the parser free to add
    // details after it.
    EXPECT_EQ(message("OBJ", "{").rfind("EJSONParseException: Invalid JSON", 0), 0u);
}

TEST(UtilsJsonPackets, NewObjectAndArray) {
    // Unreadable text gives an empty optional, while readable JSON of the other kind throws, so a
    // caller has to handle both outcomes. Blanks around the JSON are accepted.
    EXPECT_FALSE(UtilsJson::newJsonObject("{").has_value());
    EXPECT_FALSE(UtilsJson::newJsonArray("").has_value());
    EXPECT_EQ(UtilsJson::newJsonObject(R"( {"a":1} )")->Count(), 1u);
    EXPECT_EQ(UtilsJson::newJsonArray("[1,2]")->Count(), 2u);
    EXPECT_THROW(UtilsJson::newJsonObject("[1]"), EInvalidCast);
    EXPECT_THROW(UtilsJson::newJsonArray("{}"), EInvalidCast);
    EXPECT_EQ(UtilsJson::jsonBoolean(true).ToJson(), "true");
}

using testsupport::SettingsFor;

TEST(UtilsJsonQuery, RowsByFieldType) {
    testsupport::PgTestDb t;
    db::Connection c(SettingsFor(t));
    // The date below is expected as 31/12/2024, which depends on the global format settings, so
    // they are reset first.
    ResetFormatSettings();
    // The casts in the first row fix the column types for the second one too, so its plain values
    // and nulls are converted under the same types.
    db::Result r = c.Query(
        "SELECT v.* FROM (VALUES "
        "(1, 0::int4, NULL::int4, 15::int4, 12.50::numeric(10,2), NULL::numeric, true, NULL::bool,"
        "  '  texto '::varchar, DATE '2024-12-31', 7::int8, 3::int2, 2.25::float8),"
        "(2, -4, 0, 1, 0, 1, false, true, '', NULL, NULL, NULL, NULL)"
        ") AS v(ordem, zero, nulo, quinze, valor, vnull, flag, fnull, nome, dia, grande, pequeno, real) "
        "ORDER BY ordem");
    // The form depends on type and value. An int4 is a number unless it is zero, which becomes
    // "0", or null, which becomes an empty text. Numeric and float nulls become 0 and a null
    // boolean becomes false. The int8 and int2 columns come out as quoted text. Names are put in
    // upper case and text is trimmed.
    EXPECT_EQ(
        UtilsJson::qryToJson(r).ToJson(),
        R"({"ORDEM":1,"ZERO":"0","NULO":"","QUINZE":15,"VALOR":12.5,"VNULL":0,"FLAG":true,"FNULL":false,)"
        R"("NOME":"texto","DIA":"31/12/2024","GRANDE":"7","PEQUENO":"3","REAL":2.25})");
    // Converting a single row does not advance the result, so the array call below starts with the
    // cursor still on the first row.
    EXPECT_EQ(r.RecNo(), 0);

    // Unlike the single-row call, this one consumes the result and leaves it at Eof.
    json::Value rows = UtilsJson::qryToJsonArray(r);
    ASSERT_EQ(rows.Count(), 2u);
    EXPECT_EQ(rows[1].ToJson(),
              R"({"ORDEM":2,"ZERO":-4,"NULO":"0","QUINZE":1,"VALOR":0,"VNULL":1,"FLAG":false,)"
              R"("FNULL":true,"NOME":"","DIA":"","GRANDE":"","PEQUENO":"","REAL":0})");
    EXPECT_TRUE(r.Eof());

    db::Result none = c.Query("SELECT 1 AS a WHERE false");
    EXPECT_EQ(UtilsJson::qryToJsonArray(none).ToJson(), "[]");
}

TEST(UtilsJsonDataset, FieldValuesAsArray) {
    ResetFormatSettings();
    TClientDataSet ds;
    ds.FieldDefs.Add("CODIGO", TFieldType::ftInteger);
    ds.FieldDefs.Add("VALOR", TFieldType::ftFloat);
    ds.FieldDefs.Add("NOME", TFieldType::ftString, 20);
    ds.FieldDefs.Add("QTD", TFieldType::ftLargeint);
    ds.CreateDataSet();
    EXPECT_EQ(UtilsJson::GetJSONArray(ds, "NOME").ToJson(), "[]");
    // NOME has outer spaces in one row and no text in another, to show that dataset values are not
    // trimmed as query values are. QTD is ten times CODIGO and, being a 64-bit field, is expected
    // as quoted text.
    struct Row {
        int codigo;
        double valor;
        const char* nome;
    } rows[] = {{1, 1.5, " a "}, {2, 0, "b"}, {3, 2, ""}};
    for (const Row& r : rows) {
        ds.Append();
        ds.FieldByName("CODIGO").SetAsInteger(r.codigo);
        ds.FieldByName("VALOR").SetAsFloat(r.valor);
        ds.FieldByName("NOME").SetAsString(r.nome);
        ds.FieldByName("QTD").SetAsLargeInt(r.codigo * 10);
        ds.Post();
    }
    // The middle row is chosen because neither a walk that stops at the end nor a return to the
    // first row would leave the cursor there.
    ds.SetRecNo(2);
    EXPECT_EQ(UtilsJson::GetJSONArray(ds, "CODIGO").ToJson(), "[1,2,3]");
    EXPECT_EQ(UtilsJson::GetJSONArray(ds, "valor").ToJson(), "[1.5,0,2]");
    EXPECT_EQ(UtilsJson::GetJSONArray(ds, "NOME").ToJson(), R"([" a ","b",""])");
    EXPECT_EQ(UtilsJson::GetJSONArray(ds, "QTD").ToJson(), R"(["10","20","30"])");
    // The filter keeps the records with codes 2 and 3, whose names are "b" and an empty text.
    EXPECT_EQ(UtilsJson::GetJSONArray(ds, "NOME", "CODIGO >= 2").ToJson(), R"(["b",""])");
    // No record passes: an empty array, even for a field that does not exist.
    EXPECT_EQ(UtilsJson::GetJSONArray(ds, "NADA", "CODIGO > 9").ToJson(), "[]");
    EXPECT_EQ(ds.RecNo(), 2) << "the caller's dataset keeps its position";
    // Without a filter there are records to read, so the unknown field is now an error.
    // ADD_FAILURE makes the test fail if nothing is thrown.
    try {
        UtilsJson::GetJSONArray(ds, "NADA");
        ADD_FAILURE();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Field 'NADA' not found");
    }
    // An incomplete filter expression is reported as a dataset error and not treated as matching
    // nothing.
    EXPECT_THROW(UtilsJson::GetJSONArray(ds, "NOME", "CODIGO >"), EDatabaseError);
}

TEST(UtilsJsonDataset, BackOfficeRecordsAsArray) {
    TJsonClientDataSet ds("cdsItens");
    ds.FieldDefs.Add("codigo", TFieldType::ftInteger);
    ds.FieldDefs.Add("nome", TFieldType::ftString, 20);
    ds.CreateDataSet();

    // An array with content of its own shows that records are added after what the caller passes
    // in.
    json::Value mine = json::Parse("[7]");
    EXPECT_EQ(UtilsJson::JCDSparaJArray(ds, mine)->ToJson(), "[7]") << "no records: the array as given";
    EXPECT_EQ(UtilsJson::JCDSparaJArray(ds)->ToJson(), "[]");

    for (int i : {1, 2, 3}) {
        ds.Append();
        ds.FieldByName("codigo").SetAsInteger(i);
        // Turns 1, 2 and 3 into "a", "b" and "c", so each record can be recognised in the output.
        ds.FieldByName("nome").SetAsString(std::string(1, static_cast<char>('a' + i - 1)));
        ds.Post();
    }
    ds.SetRecNo(2);
    // Members take the field names in upper case although the fields were defined in lower case.
    EXPECT_EQ(UtilsJson::JCDSparaJArray(ds)->ToJson(),
              R"([{"CODIGO":1,"NOME":"a"},{"CODIGO":2,"NOME":"b"},{"CODIGO":3,"NOME":"c"}])");
    EXPECT_EQ(UtilsJson::JCDSparaJArray(ds, mine)->ToJson(),
              R"([7,{"CODIGO":1,"NOME":"a"},)"
              R"({"CODIGO":2,"NOME":"b"},{"CODIGO":3,"NOME":"c"}])");
    EXPECT_EQ(ds.RecNo(), 2);
    // Controls left disabled would keep linked views from updating, so the state is checked after
    // a normal walk and again after a stopped one.
    EXPECT_FALSE(ds.ControlsDisabled());

    // The dataset's guard against endless walks stops the walk: nothing, and the dataset as it was.
    ds.SetQtdInteracaoEof(2147483647);
    EXPECT_FALSE(UtilsJson::JCDSparaJArray(ds).has_value());
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_FALSE(ds.ControlsDisabled());
    EXPECT_FALSE(UtilsJson::JCDSparaJArray(ds, json::Value::Object()).has_value()) << "not an array";
}

TEST(UtilsJsonObjects, ObjectByThePlatformWriter) {
    TPonto p;
    p.x = 3;
    p.peso = 1.5;
    p.nome = "Ana";
    p.ativo = true;
    // Property names keep their declared case here, unlike the upper-case names produced from
    // queries and dataset records.
    EXPECT_EQ(UtilsJson::ObjectToJSON(p).ToJson(), R"({"x":3,"peso":1.5,"nome":"Ana","ativo":true})");
}

} // namespace
