/*
 * Pins down the exact text, value or exception that the UtilsXE readers and reply builders give
 * for JSON packets, broken packets and dataset XML. Most tests run a table of inputs through one
 * function, with the input or field as the failure message, so a new rule usually means a new row.
 * Later tests chain the functions: a built reply is read back through the field readers, and one
 * reader's result is the next one's input. Numbers and dates pass through the global format
 * settings, so tests that depend on them hold a FormatGuard. Tests of logged failures work in a
 * temporary station root.
 */
#include "foundation/ucUtilsXE.h"
#include "platform/dataset.h"
#include "platform/exceptions.h"
#include "platform/format.h"
#include "platform/json.h"
#include "tests/support/TestSupport.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace {

// The flag widens the escaping to control characters without a short form, to DEL and to
// everything beyond ASCII. Slashes, backslashes and the five short control escapes are handled
// with or without it. Quotes stay as they are, because the input may be a whole packet whose
// quotes are its structure. A character above U+FFFF becomes a surrogate pair: U+1F600 less
// 0x10000 is 0xF600, whose upper ten bits (0x3D) give D83D and lower ten (0x200) give DE00.
TEST(EscaparTextoJson, Escapes) {
    struct Case {
        std::string in;
        bool nonAscii;
        std::string want;
    } cases[] = {
        {"a/b", false, "a\\/b"},
        {"diz \"x\"", false, "diz \"x\""},
        {"c:\\dir", false, "c:\\\\dir"},
        {"\b\t\n\f\r", false, "\\b\\t\\n\\f\\r"},
        {"\b\t\n\f\r", true, "\\b\\t\\n\\f\\r"},
        {"\xC3\xA9", true, "\\u00E9"},
        {"\xC3\xA9", false, "\xC3\xA9"},
        {"\x01\x7F~", true, "\\u0001\\u007F~"},
        {"\x01\x7F", false, "\x01\x7F"},
        {"\xF0\x9F\x98\x80", true, "\\uD83D\\uDE00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UtilsXE::EscaparTextoJson(c.in, c.nonAscii), c.want) << c.in;
}

// Raw control characters inside a string make a packet invalid JSON, so the first parse has to
// fail for the second to prove anything. Escaping the whole packet keeps its structure because
// quotes are untouched, and parsing turns "\/" and "\r\n" back into the characters that were sent.
TEST(EscaparTextoJson, MakesRawLineBreaksInsideStringsReadable) {
    const std::string packet = "{\"OBJ\":{\"OBS\":\"linha 1\r\nlinha 2\tfim\",\"URL\":\"a/b\"}}";
    EXPECT_FALSE(json::TryParse(packet).has_value());
    json::Value v = json::Parse(UtilsXE::EscaparTextoJson(packet, false));
    EXPECT_EQ(v.FindValue("OBJ.OBS")->AsString(), "linha 1\r\nlinha 2\tfim");
    EXPECT_EQ(v.FindValue("OBJ.URL")->AsString(), "a/b");
}

namespace readers {

// Resets on entry as well as on exit, so that an expectation such as "12,5" depends neither on
// settings an earlier test left nor leaks into a later one.
struct FormatGuard {
    FormatGuard() { ResetFormatSettings(); }
    ~FormatGuard() { ResetFormatSettings(); }
};

// Unless an array is asked for, the outer brackets are dropped, so two rows come back as
// {"A":"1"},{"A":"2"}, which is not JSON by itself. An array stored as quoted text is unwrapped in
// the same way. Of duplicate names the first counts, and a fraction comes out with the decimal
// comma: 12.50 reads "12,5". When the property is missing the whole text is returned, unless
// onlyIfThere asks for an empty result.
TEST(GetStringJson, PartUnderTheProperty) {
    FormatGuard g;
    struct Case {
        std::string packet, property;
        bool array, onlyIfThere, removeQuotes;
        std::string want;
    } cases[] = {
        {R"({"OBJ":{"A":1}})", "OBJ", false, false, false, R"({"A":1})"},
        {R"({"OBJ":[{"A":1}]})", "OBJ", false, false, false, R"({"A":1})"},
        {R"({"OBJ":[{"A":1}]})", "OBJ", true, false, false, R"([{"A":1}])"},
        {R"({"RET":0,"OBJ":"[{\"A\":\"1\"},{\"A\":\"2\"}]"})", "OBJ", false, false, false,
         R"({"A":"1"},{"A":"2"})"},
        {R"({"OBJ":1,"OBJ":2})", "OBJ", false, false, false, "1"},
        {R"({"V":12.50})", "V", false, false, false, "12,5"},
        {R"({"V":123456789012})", "V", false, false, false, "123456789012"},
        {R"({"V":-7})", "V", false, false, false, "-7"},
        {R"({"V":true})", "V", false, false, false, "true"},
        {R"({"V":null})", "V", false, false, false, "null"},
        {R"({"V":"diz \"oi\"\n"})", "V", false, false, false, "diz \"oi\"\n"},
        // the name only below the top level: the whole object as the writer writes it
        {R"({ "X" : {"OBJ":1} })", "OBJ", false, false, false, R"({"X":{"OBJ":1}})"},
        // the quoted name does not occur: the whole text
        {"[1,2]", "OBJ", false, false, false, "1,2"},
        {"\"[1,2]\"", "OBJ", false, false, false, "1,2"},
        {"[1,2]", "OBJ", false, true, false, ""},
        {"sem nada", "OBJ", false, false, false, "sem nada"},
        {"   ", "OBJ", false, false, false, ""},
        // an array written inside quotes is not JSON: repaired
        {R"({"RET":0,"OBJ":"[{"A":"1"}]"})", "OBJ", false, false, false, R"({"OBJ":[{"A":"1"}]})"},
        {R"({"OBJ":"[{"A":"1"}]"})", "OBJ", false, false, false, R"({"OBJ":[{"A":"1"}]})"},
        {R"({"RET":0,"OBJ":"[{"A":"1"})", "OBJ", false, false, false, R"({"OBJ":[{"A":"1"}})"},
        // the login reply: the token's text alone, or nothing when there is none
        {R"({"token":"ab\"c"})", "token", false, true, true, "abc"},
        {R"({"id":1,"nome":"sem token"})", "token", false, true, true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UtilsXE::getStringJson(c.packet, c.property, c.array, c.onlyIfThere, false, c.removeQuotes),
                  c.want)
            << c.packet;

    // A nested token takes two calls, since a name below the top level is not picked out directly:
    // the first call cuts out the usuario object, the second reads the token from that text.
    std::string usuario =
        UtilsXE::getStringJson(R"({"usuario":{"nome":"x","token":"T0K"},"ok":true})", "usuario");
    EXPECT_EQ(usuario, R"({"nome":"x","token":"T0K"})");
    EXPECT_EQ(UtilsXE::getStringJson(usuario, "token", false, true, false, true), "T0K");

    // The table passes the fifth argument as false; this call sets it and still gets the plain
    // value.
    EXPECT_EQ(UtilsXE::getStringJson(R"({"RET":0,"MEN":"x"})", "RET", false, false, true), "0");
    // The quoted name does occur here, so the shortcut that returns the whole text does not apply,
    // and a root that is an array fails the cast to an object.
    EXPECT_THROW(UtilsXE::getStringJson(R"(["OBJ"])", "OBJ"), EInvalidCast);
}

// Names match without regard to case or surrounding blanks, and of several matches the last wins:
// "A" and "a" together give "2", the opposite of getStringJson. Objects, arrays and members below
// the top level give an empty text. The fallback for text that is not JSON is stricter, as it
// needs the name in its exact case and a closing quote followed by a brace.
TEST(GetCampoJsonString, TopLevelFieldOfThePacket) {
    FormatGuard g;
    struct Case {
        std::string json, campo;
        std::string want;
    } cases[] = {
        {R"({"RET":0,"OBJ":[{"sid_cd_sistema_dispositivo":7}]})", "SID_CD_SISTEMA_DISPOSITIVO", "7"},
        {R"({"A":"1","a":"2"})", "A", "2"},
        {R"({" Nome ":"x"})", "NOME", "x"},
        {R"({"V":12.5})", "V", "12,5"},
        {R"({"V":false})", "V", "false"},
        {R"({"V":null})", "V", "null"},
        {R"({"V":{"A":1}})", "V", ""},
        {R"({"V":[1]})", "V", ""},
        {R"({"X":{"V":1}})", "V", ""},
        {R"({"A":1})", "B", ""},
        {"  ", "A", ""},
        // not JSON: the text after the name up to a quote that a brace follows
        {R"({"NOME":"Jo"ao"})", "NOME", "Jo\"ao"},
        {R"({"NOME":"Jo"ao")", "NOME", ""},
        {R"({"nome":"Jo"ao"})", "NOME", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UtilsXE::getCampoJsonString(c.json, c.campo, "OBJ"), c.want) << c.json;
    EXPECT_THROW(UtilsXE::getCampoJsonString(R"([{"A":1}])", "A"), EInvalidCast);
}

// Index -1 reads the first element, and an element that holds its fields under OBJ is looked into,
// which is how index 2 finds "z". An index past the end, an empty text and broken JSON give an
// empty text, while valid JSON whose root is an object throws.
TEST(GetCampoJsonString, OneElementOfAnArray) {
    const std::string list = R"([{"A":"x"},{"A":"y"},{"OBJ":{"A":"z"}}])";
    EXPECT_EQ(UtilsXE::getCampoJsonArrayString(list, "A", -1), "x");
    EXPECT_EQ(UtilsXE::getCampoJsonArrayString(list, "A", 1), "y");
    EXPECT_EQ(UtilsXE::getCampoJsonArrayString(list, "A", 2), "z");
    EXPECT_EQ(UtilsXE::getCampoJsonArrayString(list, "A", 3), "");
    EXPECT_EQ(UtilsXE::getCampoJsonArrayString("", "A", 0), "");
    EXPECT_EQ(UtilsXE::getCampoJsonArrayString("[{", "A", 0), "");
    EXPECT_THROW(UtilsXE::getCampoJsonArrayString(R"({"A":1})", "A", 0), EInvalidCast);
}

// Members are taken in text order whatever their depth, so the nested 7 comes before the top-level
// 2. The name must match in case and must be a member name: the value "A" of member B does not
// count, and a missing name gives an empty text. Null, objects and arrays give the text "(empty)",
// so callers can tell them from a missing member.
TEST(GetCampoJson, TypedValueOfTheFirstMemberAtAnyDepth) {
    FormatGuard g;
    EXPECT_EQ(UtilsXE::getCampoJson(R"({"X":{"A":7},"A":2})", "A"), Variant(7));
    // 3000000000 is above 2147483647, the largest 32-bit integer, and reads as 0 instead of
    // raising an error.
    EXPECT_EQ(UtilsXE::getCampoJson(R"({"A":3000000000})", "A"), Variant(0));
    EXPECT_EQ(UtilsXE::getCampoJson(R"({"A":12.5})", "A"), Variant(12.5));
    EXPECT_EQ(UtilsXE::getCampoJson(R"({"A":"texto"})", "A"), Variant("texto"));
    EXPECT_EQ(UtilsXE::getCampoJson(R"({"A":true})", "A"), Variant(true));
    for (const char* v : {"null", "{}", "[1]"})
        EXPECT_EQ(UtilsXE::getCampoJson(std::string(R"({"A":)") + v + "}", "A"), Variant("(empty)")) << v;
    EXPECT_EQ(UtilsXE::getCampoJson(R"({"a":1,"B":"A"})", "A"), Variant(""));
    // The member is complete before the stray text, yet the call throws: finding the value does
    // not excuse the rest of the packet from being valid.
    EXPECT_THROW(UtilsXE::getCampoJson(R"({"A":1} x)", "A"), EJSONParseException);
    EXPECT_THROW(UtilsXE::getCampoJson("", "A"), EJSONParseException);
}

// The field and the subfield together form one path, so "lista" with "[0].id" works like
// "lista[0].id". Numbers keep the spelling of the packet, 2.50 with its point and its zero. A
// missing last step, a null, an object or an array gives an empty text quietly.
TEST(TryGetCampoJson, ValueAtAPathAndLoggedFailures) {
    testsupport::TempStationRoot root;
    const std::string j = R"({"usuario":{"token":"abc"},"lista":[{"id":1},{"id":2.50}],"n":null,"b":true})";
    struct Case {
        std::string campo, sub, want;
    } cases[] = {
        {"usuario.token", "", "abc"},
        {"usuario", "token", "abc"},
        {"lista[1].id", "", "2.50"},
        {"lista", "[0].id", "1"},
        {"b", "", "true"},
        {"n", "", ""},
        {"lista", "", ""},
        {"usuario", "", ""},
        {"x", "", ""},
        {"usuario", "senha", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UtilsXE::TryGetCampoJson(j, c.campo, c.sub), c.want) << c.campo;
    // Has to come before the failing calls, because they create the folder whose absence shows
    // that the quiet cases logged nothing.
    EXPECT_FALSE(std::filesystem::exists(root.Path() / "LOG")) << "no failure so far";

    // What separates these from the quiet cases is that the path cannot be followed at all: the
    // text is not JSON, the root is no object, a step before the last is missing, or the path is
    // malformed. The caller still gets only an empty text, so the log is the one place where the
    // difference shows.
    struct Failure {
        std::string json, campo, sub;
    } failures[] = {{"abc", "A", ""}, {"[1]", "A", ""}, {j, "x", "y"}, {j, "a..b", ""}, {"", "A", ""}};
    for (const Failure& f : failures)
        EXPECT_EQ(UtilsXE::TryGetCampoJson(f.json, f.campo, f.sub), "");
    // Joins every file below LOG, so the test does not depend on how log files are named or split.
    std::string log;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root.Path() / "LOG"))
        if (e.is_regular_file()) log += testsupport::ReadFile(e.path());
    for (const Failure& f : failures)
        EXPECT_NE(log.find("ERRO->Falha TryGetCampoJson json: " + f.json + " Campo: " + f.campo +
                           " SubCampo: " + f.sub + " - falha: "),
                  std::string::npos)
            << f.json << " " << f.campo;
    EXPECT_NE(log.find("Invalid JSON: "), std::string::npos);
    EXPECT_NE(log.find("Invalid class typecast"), std::string::npos);
}

// The decision to wrap follows the text and not the parsed structure. OBJ or CAM right after a
// brace leaves the packet alone, even when it is escaped inside a string value, whereas a blank
// between brace and name gets the packet wrapped a second time.
TEST(ReplyPackets, StandardPacketWrapping) {
    struct Case {
        std::string json;
        bool wrap;
        std::string want;
    } cases[] = {
        {R"({"A":1})", true, R"({"OBJ":{"A":1}})"},
        {R"([{"A":1}])", true, R"({"OBJ":[{"A":1}]})"},
        {R"({"A":1})", false, R"({"A":1})"},
        {R"({"OBJ":{"A":1}})", true, R"({"OBJ":{"A":1}})"},
        {R"({"CAM":["K"],"DAD":["V"]})", true, R"({"CAM":["K"],"DAD":["V"]})"},
        {R"({"X":"{\"OBJ\":1}"})", true, R"({"X":"{\"OBJ\":1}"})"},
        {R"({"X":"{\"CAM\":1}"})", true, R"({"X":"{\"CAM\":1}"})"},
        {R"({ "OBJ":1})", true, R"({"OBJ":{ "OBJ":1}})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UtilsXE::JsonToJsonPadraoOBJ(c.json, c.wrap), c.want) << c.json;
}

// The field type decides the JSON token, not the type of the value passed: "12,5" as ftFloat
// becomes the number 12.5, and 7 as ftString becomes "7". An empty name adds no member, and a text
// that cannot be converted to the number type throws.
TEST(ReplyPackets, MembersBuiltOneByOne) {
    FormatGuard g;
    EXPECT_EQ(UtilsXE::MontaConteudoJson("A", 5, nullptr, TFieldType::ftInteger), R"({"A":5})");
    EXPECT_EQ(UtilsXE::MontaConteudoJson("B", "12,5", nullptr, TFieldType::ftFloat), R"({"B":12.5})");
    EXPECT_EQ(UtilsXE::MontaConteudoJson("C", 7, nullptr, TFieldType::ftString), R"({"C":"7"})");
    EXPECT_EQ(UtilsXE::MontaConteudoJson("D", "31/12/2024", nullptr, TFieldType::ftDateTime),
              R"({"D":"31/12/2024"})");
    EXPECT_EQ(UtilsXE::MontaConteudoJson("", 1, nullptr, TFieldType::ftInteger), "{}");
    EXPECT_THROW(UtilsXE::MontaConteudoJson("E", "abc", nullptr, TFieldType::ftFloat), EVariantError);

    // With an object passed in, the new member is added to that object and the text covers all its
    // members, so a caller can build a packet over several calls.
    json::Value stock = json::Value::Object();
    stock.Add("X", json::Value::Number(1));
    EXPECT_EQ(UtilsXE::MontaConteudoJson("A", 2, &stock, TFieldType::ftInteger), R"({"X":1,"A":2})");
    EXPECT_EQ(stock.Count(), 2u) << "the caller's object is extended";

    EXPECT_EQ(UtilsXE::MontaConteudoJsonParametros("A", "1", "", "x", "B", "2"), R"({"A":"1","B":"2"})");
    EXPECT_EQ(UtilsXE::MontaConteudoJsonParametros("", ""), "{}");
}

// The data packet travels as an escaped string, not as a nested object. With an empty message the
// two builders differ: MensagemRetorno falls back to the default and ignores the data, while
// AvisoRetorno prefers the data and uses the default only without it.
TEST(ReplyPackets, ErrorAndWarningReplies) {
    const std::string dados = R"({"OBJ":[{"A":1}]})";
    struct Case {
        std::string got, want;
    } cases[] = {
        {UtilsXE::MensagemRetorno("Falha", "PAD"), R"({"SERVIDOR_MENSAGEM":"Falha"})"},
        {UtilsXE::MensagemRetorno("Falha", "PAD", dados),
         R"({"SERVIDOR_MENSAGEM":"Falha","SERVIDOR_DADOS":"{\"OBJ\":[{\"A\":1}]}"})"},
        {UtilsXE::MensagemRetorno("", "PAD", dados), "PAD"},
        {UtilsXE::MensagemRetorno("", ""), ""},
        {UtilsXE::AvisoRetorno("Atenção", "PAD"), R"({"SERVIDOR_AVISO":"Atenção"})"},
        {UtilsXE::AvisoRetorno("Atenção", "PAD", dados),
         R"({"SERVIDOR_AVISO":"Atenção","SERVIDOR_DADOS":"{\"OBJ\":[{\"A\":1}]}"})"},
        {UtilsXE::AvisoRetorno("", "PAD", dados), dados},
        {UtilsXE::AvisoRetorno("", "PAD"), "PAD"},
        {UtilsXE::MensagemRetorno("diz \"não\"\r\n", ""), R"({"SERVIDOR_MENSAGEM":"diz \"não\"\r\n"})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);

    // The replies read back through the field readers.
    std::string reply = UtilsXE::MensagemRetorno("diz \"não\"", "", dados);
    EXPECT_EQ(UtilsXE::getCampoJsonString(reply, "SERVIDOR_MENSAGEM", "OBJ"), "diz \"não\"");
    // The data needs two readings: the inner call undoes the string escaping and gives the
    // packet's text, the outer one takes OBJ from it and drops the brackets of the array.
    EXPECT_EQ(UtilsXE::getStringJson(UtilsXE::getCampoJsonString(reply, "SERVIDOR_DADOS", "OBJ"), "OBJ"),
              R"({"A":1})");
}

// The readers also accept a dataset's XML and convert its rows to JSON first. getStringJson puts
// the rows under whatever name it is asked for, which is why LISTA finds them although the XML
// holds no such name.
TEST(FieldReaders, DatasetXml) {
    FormatGuard g;
    TClientDataSet ds;
    ds.FieldDefs.Add("A", TFieldType::ftString, 10);
    ds.FieldDefs.Add("B", TFieldType::ftInteger);
    ds.CreateDataSet();
    for (int i : {1, 2}) {
        ds.Append();
        ds.FieldByName("A").SetAsString(i == 1 ? "x" : "y");
        ds.FieldByName("B").SetAsInteger(i);
        ds.Post();
    }
    const std::string xml = ds.XMLData();
    ASSERT_EQ(xml.rfind("<?xml", 0), 0u);
    EXPECT_EQ(UtilsXE::getStringJson(xml, "OBJ"), R"({"A":"x","B":1},{"A":"y","B":2})");
    EXPECT_EQ(UtilsXE::getStringJson(xml, "LISTA", true), R"([{"A":"x","B":1},{"A":"y","B":2}])");
    // Rows go under OBJ: a field of the rows is no top-level member.
    EXPECT_EQ(UtilsXE::getCampoJsonString(xml, "A", "OBJ"), "");
    // OBJ exists here, but it holds an array, and this reader gives text only for simple values.
    EXPECT_EQ(UtilsXE::getCampoJsonString(xml, "OBJ", "OBJ"), "");
    testsupport::TempStationRoot root;
    EXPECT_EQ(UtilsXE::TryGetCampoJson(xml, "OBJ"), "");
    // XML that is no data packet is the caller's error.
    EXPECT_THROW(UtilsXE::getStringJson("<?xml version=\"1.0\"?><nada/>", "OBJ"), EDatabaseError);
}

} // namespace readers

} // namespace
