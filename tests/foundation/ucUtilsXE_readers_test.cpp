#include "foundation/ucUtilsXE.h"
#include "platform/json.h"

#include <gtest/gtest.h>

namespace {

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
    for (const Case& c : cases) EXPECT_EQ(UtilsXE::EscaparTextoJson(c.in, c.nonAscii), c.want) << c.in;
}

TEST(EscaparTextoJson, MakesRawLineBreaksInsideStringsReadable) {
    const std::string packet = "{\"OBJ\":{\"OBS\":\"linha 1\r\nlinha 2\tfim\",\"URL\":\"a/b\"}}";
    EXPECT_FALSE(json::TryParse(packet).has_value());
    json::Value v = json::Parse(UtilsXE::EscaparTextoJson(packet, false));
    EXPECT_EQ(v.FindValue("OBJ.OBS")->AsString(), "linha 1\r\nlinha 2\tfim");
    EXPECT_EQ(v.FindValue("OBJ.URL")->AsString(), "a/b");
}

} // namespace
