// Text that peers send: valid UTF-8 stays, each byte that is not UTF-8 is read as Windows-1252, and an
// answer that names ISO-8859-1 or Windows-1252 is converted whole, whatever path it comes by.
#include "platform/http_rest.h"
#include "platform/http_texto.h"
#include "platform/text.h"
#include "platform/xml.h"
#include "tests/fakes/FakeHttpServer.h"

#include <gtest/gtest.h>

TEST(TextoDeFora, EachByteThatIsNotUtf8IsReadAsWindows1252) {
    struct Caso {
        std::string bytes;
        std::string texto;
    };
    const Caso casos[] = {
        {"Jo\xe3o", "João"},
        {"João", "João"},
        {"Jo\xc3\xa3o e Jo\xe3o", "João e João"}, // valid UTF-8 beside a Latin-1 byte stays
        {"\x93"
         "aspas\x94 \x80 \x96",
         "“aspas” € –"},
        // The five bytes Windows-1252 leaves undefined: the C1 control of the same number.
        {"\x81\x8d\x8f\x90\x9d", "\u0081\u008d\u008f\u0090\u009d"},
        {"fim \xc3", "fim Ã"},                    // a sequence cut short
        {"\xc0\xaf", "À¯"},                       // an overlong form
        {"\xed\xa0\x80", "í\u00a0€"},             // a surrogate
        {"\xf4\x90\x80\x80", "ô\u0090€€"},        // past U+10FFFF
        {"\xf0\x9f\x98\x80 \xe2\x82\xac", "😀 €"}, // four- and three-byte sequences stay
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(text::Utf8OuCp1252(c.bytes), c.texto) << c.texto;
        EXPECT_TRUE(text::IsValidUtf8(text::Utf8OuCp1252(c.bytes))) << c.texto;
    }
    // Converted whole, every byte is Windows-1252, also those that would have made UTF-8.
    EXPECT_EQ(text::Cp1252ToUtf8("Jo\xe3o \xc3\xa3 \x81\x80"), "João Ã£ \u0081€");
}

// What goes to a database kept in Windows-1252: its bytes when the code page holds every character, read back
// as they were; nothing otherwise (the caller keeps the UTF-8 bytes).
TEST(TextoDeFora, ATextGoesToWindows1252OnlyWhenEveryCharacterHasAByte) {
    struct Caso {
        std::string texto;
        bool cabe;
        std::string bytes;
    };
    const Caso casos[] = {
        {"1º TURNO", true, "1\xba TURNO"},
        {"JOÃO ç é ü ÿ", true, "JO\xc3O \xe7 \xe9 \xfc \xff"},
        {"“x” € – ™ Ÿ", true, "\x93x\x94 \x80 \x96 \x99 \x9f"},
        {"\u0081\u008d\u008f\u0090\u009d", true, "\x81\x8d\x8f\x90\x9d"}, // as Cp1252ToUtf8 reads them
        {"ASCII", true, "ASCII"},
        {"", true, ""},
        {"\u0080", false, ""},    // a C1 control that the code page puts a letter on
        {"PISTA → 1", false, ""}, // no byte for the arrow
        {"😀", false, ""},
        {"Jo\xe3o", false, ""}, // not UTF-8
    };
    for (const Caso& c : casos) {
        std::string bytes = "resto";
        EXPECT_EQ(text::TryUtf8ToCp1252(c.texto, bytes), c.cabe) << c.texto;
        EXPECT_EQ(bytes, c.bytes) << c.texto;
        if (c.cabe) EXPECT_EQ(text::Utf8OuCp1252(bytes), c.texto) << c.texto;
    }
}

TEST(TextoDeFora, AnAnswerIsConvertedWholeWhenItNamesALatinCharset) {
    const std::string misto = "Jo\xe3o Jos\xc3\xa9"; // a Latin-1 byte and a UTF-8 letter
    struct Caso {
        std::string contentType;
        std::string corpo;
        std::string texto;
        std::string padrao = "";
    };
    const Caso casos[] = {
        {"application/json", misto, "João José"},
        {"application/json; charset=utf-8", misto, "João José"},
        {"", misto, "João José"},
        {"application/json; charset=ISO-8859-1", misto, "João JosÃ©"},
        {"text/plain;Charset=\"windows-1252\"",
         "\x93"
         "x\x94",
         "“x”"},
        {"text/html; charset=latin1; q=1", "\xe3", "ã"},
        {"application/json", "\xe3", "ã", "windows-1252"},
        {"application/json; charset=utf-8", "\xc3\xa3", "ã", "windows-1252"}, // the named charset holds
        // The XML declaration names the charset when the Content-Type does not.
        {"text/xml", "<?xml version='1.0' encoding='ISO-8859-1'?><a>\xc3\xa3</a>",
         "<?xml version='1.0' encoding='ISO-8859-1'?><a>Ã£</a>"},
        {"text/xml; charset=utf-8",
         "\xef\xbb\xbf <?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xc3\xa3\xe3</a>",
         " <?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>ãã</a>"},
        {"application/json", "\xef\xbb\xbf", ""}, // a mark alone says nothing
        {"text/xml", std::string("\xff\xfe<\0a\0>\0\xe3\0<\0/\0a\0>\0", 18),
         "<a>ã</a>"}, // UTF-16 with its mark
    };
    for (const Caso& c : casos) {
        http::Response r;
        if (!c.contentType.empty()) r.headers.push_back({"Content-Type", c.contentType});
        r.body = c.corpo;
        EXPECT_EQ(http::TextoDaResposta(r, c.padrao), c.texto) << c.contentType << " " << c.corpo;
    }
}

TEST(TextoDeFora, AnXmlDeclarationDoesNotConvertTextAgain) {
    http::Response r;
    r.headers.push_back({"Content-Type", "text/xml"});
    r.body = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><nome>Jo\xe3o</nome>";
    pugi::xml_document doc;
    ASSERT_TRUE(xml::Carregar(doc, http::TextoDaResposta(r)));
    EXPECT_STREQ(doc.child("nome").text().get(), "João");
}

// The back office's REST layer: its client names no fallback, so an answer without a charset is UTF-8 with
// each stray byte read as Windows-1252.
TEST(TextoDeFora, TheBackOfficeRestLayerReadsTheSameWay) {
    struct Caso {
        std::string contentType;
        std::string corpo;
        std::string texto;
    };
    const Caso casos[] = {
        {"application/json",
         R"({"nome":"Jo)"
         "\xe3"
         R"(o","outro":"José"})",
         R"({"nome":"João","outro":"José"})"},
        {"application/json; charset=utf-8",
         R"({"nome":"Jo)"
         "\xe3"
         R"(o"})",
         R"({"nome":"João"})"},
        {"application/json; charset=ISO-8859-1",
         R"({"nome":"Jo)"
         "\xe3"
         R"(o"})",
         R"({"nome":"João"})"},
    };
    for (const Caso& c : casos) {
        fakes::FakeHttpServer server;
        server.ReplyWith({fakes::Reply{200, c.corpo, c.contentType, {}}});
        TRESTClient client;
        client.BaseURL = server.Url();
        client.FallbackCharsetEncoding = "";
        TRESTRequest req;
        req.Client = &client;
        req.Execute();
        EXPECT_EQ(req.Response()->Content, c.texto) << c.contentType;
        ASSERT_NE(req.Response()->JSONValue(), nullptr) << c.contentType;
        EXPECT_EQ(req.Response()->JSONValue()->Get("nome")->ValueText(), "João");
    }
}
