// One definition of a blank id: what the readers trim and call blank, and the SQL the duplicate test and its
// index compare with, the same on a UTF-8 database and on one made as SQL_ASCII.
#include "platform/text.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

struct Caso {
    std::string texto;
    std::string aparado; // without the blanks at both ends
};

// Every blank alone, and blanks around what shows; letters whose bytes hold a blank's last byte stay whole.
// One case a row: the text, what remains of it, what it holds (laid out by hand).
// clang-format off
const Caso kCasos[] = {
    {"", ""},
    {" \t\r\n\x01\x1f", ""},
    {"\xc2\x85", ""},                   // U+0085, the next line
    {"\xc2\xa0", ""},                   // U+00A0
    {"\xa0\xa0", ""},                   // the safe's Windows-1252 no-break space
    {"\xe1\x9a\x80", ""},               // U+1680
    {"\xe1\xa0\x8e", ""},               // U+180E
    {"\xe2\x80\x80\xe2\x80\x87\xe2\x80\x8a", ""}, // U+2000, U+2007, U+200A
    {"\xe2\x80\x8b\xe2\x80\x8c\xe2\x80\x8d", ""}, // U+200B to U+200D
    {"\xe2\x80\xa8\xe2\x80\xa9", ""},   // U+2028, U+2029
    {"\xe2\x80\xaf\xe2\x81\x9f\xe2\x81\xa0", ""}, // U+202F, U+205F, U+2060
    {"\xe3\x80\x80\xef\xbb\xbf", ""},   // U+3000, U+FEFF
    {" 12\xc2\xa0", "12"},
    {"\xef\xbb\xbfREF 01\xe2\x80\x8b\xe2\x80\xa8", "REF 01"},
    {"\xa0" "A1\xa0\xa0", "A1"},
    {"Jo\xc3\xa0", "Jo\xc3\xa0"},                 // à ends in A0
    {"\xe2\x80\x8b\xc3\xa0\xe2\x80\x8b", "\xc3\xa0"},
    {"x\xe2\x80\xa0", "x\xe2\x80\xa0"},           // † ends in A0
    {"\xe2\x82\xac", "\xe2\x82\xac"},             // € begins as the blanks of U+2000 do
    {"\x85", "\x85"},                             // Windows-1252's ellipsis, not U+0085
    {"\xc2\xad", "\xc2\xad"},                     // the soft hyphen shows where a line breaks
    {"\xe3\x81\x82 ", "\xe3\x81\x82"},
};
// clang-format on

bool Utf8(const std::string& s) {
    return text::IsValidUtf8(s);
}

} // namespace

TEST(IdEmBranco, BlankAndTrimmedByOneDefinition) {
    for (const Caso& c : kCasos) {
        SCOPED_TRACE(text::TrechoLog(c.texto, 200, true));
        EXPECT_EQ(text::TrimBlanks(c.texto), c.aparado);
        EXPECT_EQ(text::IsBlank(c.texto), c.aparado.empty());
    }
    EXPECT_FALSE(text::IsBlank("\xe2\x80\x8b"
                               "0"));
}

// The SQL expression gives what TrimBlanks gives, and can be indexed, written for each encoding a station's
// database has: on UTF-8 (where a text is always UTF-8) and on the single-byte ones, whose texts are bytes,
// UTF-8 where the code page could not hold them. A lone byte is the code page's: on LATIN1 byte 85 is the next
// line, a blank; elsewhere it is Windows-1252's ellipsis.
TEST(IdEmBranco, TheSqlTrimsAsTheReadersDoOnEveryEncoding) {
    struct Banco {
        const char* nome;
        text::DbEncoding codificacao;
    };
    for (const Banco b :
         {Banco{"UTF8", text::DbEncoding::Utf8}, Banco{"SQL_ASCII", text::DbEncoding::SqlAscii},
          Banco{"WIN1252", text::DbEncoding::Win1252}, Banco{"LATIN1", text::DbEncoding::Latin1}}) {
        SCOPED_TRACE(b.nome);
        const bool soUtf8 = b.codificacao == text::DbEncoding::Utf8;
        const testsupport::PgTestDb banco({}, std::string("ENCODING '") + b.nome +
                                                  "' LC_COLLATE 'C' LC_CTYPE 'C'");
        // The program's own statements are ASCII on a single-byte database.
        const std::string aparar = text::SqlTrimBlanks("ref", b.codificacao);
        if (!soUtf8)
            EXPECT_TRUE(std::all_of(aparar.begin(), aparar.end(), [](char c) { return c > 0; })) << aparar;
        banco.Exec("CREATE TABLE ids (ref varchar NOT NULL); CREATE INDEX ids_ref_idx ON ids ((" + aparar +
                   "))");
        for (const Caso& c : kCasos) {
            if (soUtf8 && !Utf8(c.texto)) continue;
            SCOPED_TRACE(text::TrechoLog(c.texto, 200, true));
            const std::string aparado =
                b.codificacao == text::DbEncoding::Latin1 && c.texto == "\x85" ? "" : c.aparado;
            EXPECT_EQ(
                banco.Scalar("SELECT " + text::SqlTrimBlanks("'" + c.texto + "'::varchar", b.codificacao)),
                aparado);
            banco.Exec("INSERT INTO ids VALUES ('" + c.texto + "')");
        }
        // The index holds the trimmed texts.
        EXPECT_EQ(banco.Scalar("SELECT count(*) FROM ids WHERE " + aparar + " = 'A1'"), soUtf8 ? "0" : "1");
        EXPECT_EQ(banco.Scalar("SELECT count(*) FROM ids WHERE " + aparar + " = '12'"), "1");
    }
}

// A database of an encoding the server converts to (LATIN9, WIN1250) holds only its own characters: the
// expression is accepted there, index included, and trims the blanks that encoding has as the readers do.
TEST(IdEmBranco, TheSqlRunsOnADatabaseTheServerConvertsTo) {
    for (const char* nome : {"LATIN9", "WIN1250"}) {
        SCOPED_TRACE(nome);
        const testsupport::PgTestDb banco({},
                                          std::string("ENCODING '") + nome + "' LC_COLLATE 'C' LC_CTYPE 'C'");
        const text::DbEncoding codificacao = text::DbEncodingOf(nome);
        const std::string aparar = text::SqlTrimBlanks("ref", codificacao);
        banco.Exec("CREATE TABLE ids (ref varchar NOT NULL); CREATE INDEX ids_ref_idx ON ids ((" + aparar +
                   "))");
        // The texts go as UTF-8 bytes, converted by the server, so the statement stays ASCII.
        auto hex = [](const std::string& t) {
            static const char kHex[] = "0123456789abcdef";
            std::string h;
            for (unsigned char c : t)
                h += std::string{kHex[c >> 4], kHex[c & 15]};
            return h;
        };
        auto doUtf8 = [&](const std::string& t) {
            return "convert_from(decode('" + hex(t) + "', 'hex'), 'UTF8')";
        };
        for (const Caso& c : kCasos) {
            if (!Utf8(c.texto)) continue;
            try { // only the texts the encoding holds
                banco.Scalar("SELECT length(" + doUtf8(c.texto) + ")");
            } catch (const std::exception&) {
                continue;
            }
            SCOPED_TRACE(text::TrechoLog(c.texto, 200, true));
            EXPECT_EQ(banco.Scalar("SELECT encode(convert_to(" +
                                   text::SqlTrimBlanks(doUtf8(c.texto) + "::varchar", codificacao) +
                                   ", 'UTF8'), 'hex')"),
                      hex(c.aparado));
            banco.Exec("INSERT INTO ids VALUES (" + doUtf8(c.texto) + ")");
        }
        EXPECT_EQ(banco.Scalar("SELECT count(*) FROM ids WHERE " + aparar + " = '12'"), "1");
    }
}
