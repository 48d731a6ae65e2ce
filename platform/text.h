#pragma once
// Text helpers over UTF-8 std::string. Lengths and positions that the program counts are UTF-16 code
// units from 1, as on the old platform: use these helpers, never size(), where a length matters.
// Tests: tests/platform/core_test.cpp, blank_ids_test.cpp, peer_text_test.cpp and outside_bytes_test.cpp.
#include <string>
#include <string_view>
#include <vector>

namespace text {

std::u16string ToUtf16(std::string_view s);
std::string FromUtf16(std::u16string_view s);
// UTF-16 length of a UTF-8 text (invalid bytes count one unit each).
int Length(std::string_view s);
// Copy(s, index, count): index from 1; an index below 1 counts as 1, a count below 1 gives "".
std::string Copy(std::string_view s, int index, int count);
// Everything from index on.
std::string CopyFrom(std::string_view s, int index);
// Position from 1 of the first occurrence of sub in s (0: none, or sub empty).
int Pos(std::string_view sub, std::string_view s, int offset = 1);
// UTF-16 unit at position index (from 1); 0 when out of range.
char16_t CharAt(std::string_view s, int index);

// Trim removes characters of code 32 or below at both ends.
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);

// Blanks of an id (a vendor's movement, a safe of a list, a Perto reference, and the duplicate test that
// compares them): the control characters up to the space, every other Unicode White_Space character
// (U+0085, U+00A0, U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F, U+3000) and the characters of
// no width (U+180E, U+200B to U+200D, U+2060, U+FEFF). A byte that is no part of valid UTF-8 is read as
// Windows-1252, where A0 (the safe's no-break space) is the only blank past the space. The one definition:
// every reader and comparison of ids uses these, and the SQL below is written from the same list.
bool IsBlankCodePoint(char32_t cp);
// True when the text holds nothing but blanks (an empty text included): an id that names nothing.
bool IsBlank(std::string_view s);
// The text without the blanks at both ends.
std::string TrimBlanks(std::string_view s);
// The encodings a station's database is made in, as far as the program's own statements and the values it
// sends depend on them. A database of a single-byte encoding (SQL_ASCII, which the point of sale fills with
// Windows-1252, WIN1252, LATIN1) is spoken to in its own bytes: a text goes in the code page when it holds
// all of it, and as its UTF-8 bytes otherwise, so that nothing is lost or turned into '?'; what is read is
// UTF-8 where its bytes are, and the code page's characters elsewhere. Any other encoding is spoken to in
// UTF-8 and converted by the server.
enum class DbEncoding { Utf8, SqlAscii, Win1252, Latin1 };
// The encoding of a server_encoding name (any other is read as Utf8).
DbEncoding DbEncodingOf(std::string_view serverEncoding);
// The bytes a text goes to the database in; a text the code page cannot hold whole keeps its UTF-8 bytes.
std::string ToDb(std::string_view s, DbEncoding e);
// What bytes read from the database say: UTF-8 where they are valid UTF-8, each other byte a character of
// the code page (Windows-1252, or Latin-1 on a LATIN1 database).
std::string FromDb(std::string_view bytes, DbEncoding e);
// The length the server gives a text (what a varchar(n) counts): characters on a UTF-8 database, the bytes
// that ToDb sends on a single-byte one.
int DbLength(std::string_view s, DbEncoding e);
// The longest start of s, at a character boundary, whose DbLength is width at most: what a value cut to a
// column of that width must be, for the server to take it.
std::string CutToColumn(std::string_view s, int width, DbEncoding e);

// The SQL expression sqlExpr (a column, a parameter) without the blanks at both ends, by the same
// definition, written for the database's encoding. On a UTF-8 database each blank is one character. On a
// single-byte one the server compares bytes: each blank is an alternative of the whole sequence of its
// UTF-8 bytes (a text the code page cannot hold is stored in UTF-8), so no byte of a letter is ever cut, and
// the code page's own blanks (byte A0 in Windows-1252; 85 and A0 in Latin-1) count where they follow no
// UTF-8 lead. The statement's text is ASCII there: every other byte is written as an escape, so no
// character of it depends on the code page. Immutable, so an index can be made on it; the query and the
// index must be written by this one function, for the same database, for the index to serve the query.
std::string SqlTrimBlanks(std::string_view sqlExpr, DbEncoding e);

// Case mapping of the letters A to Z only (the rule for names of fields, members and switches).
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b);
int CompareText(std::string_view a, std::string_view b);
// Case mapping that also covers the accented Latin letters (user-visible text).
std::string AnsiUpperCase(std::string_view s);
std::string AnsiLowerCase(std::string_view s);
bool AnsiSameText(std::string_view a, std::string_view b);

bool StartsText(std::string_view prefix, std::string_view s); // without case (A-Z)
bool EndsText(std::string_view suffix, std::string_view s);
bool ContainsText(std::string_view s, std::string_view sub);

// Replace every occurrence of from (case-sensitive, or without case of A-Z), left to right, no overlaps.
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to,
                       bool ignoreCase = false);
std::vector<std::string> Split(std::string_view s, char sep);
// The last n lines of a text that are not blank, joined by "\n" (CR LF and LF both end a line).
std::string LastLines(std::string_view s, int n);

bool IsValidUtf8(std::string_view s);
// A code point's UTF-8 bytes, appended.
void AppendUtf8(std::string& out, char32_t cp);
// Conversions between UTF-8 and the Windows code pages the station's files and printers use.
// Characters the target cannot hold become '?'. Windows-1252 to UTF-8 takes every byte: the five bytes that
// code page leaves undefined (81, 8D, 8F, 90 and 9D hex) become the C1 control of the same number, as
// Windows' own conversion makes them.
std::string Cp1252ToUtf8(std::string_view s);
// The code point that starts at i, i moved past it; a byte that starts no valid sequence is a code point
// of its own.
char32_t NextCodePoint(std::string_view s, size_t& i);
std::string Utf8ToCp1252(std::string_view s);
// The Windows-1252 bytes of a UTF-8 text, when every character it holds has one (the five bytes the code
// page leaves undefined stand for the C1 controls of the same number, as Cp1252ToUtf8 reads them); false,
// and out left empty, for a text that holds any other character or is not valid UTF-8.
bool TryUtf8ToCp1252(std::string_view s, std::string& out);
std::string Cp850ToUtf8(std::string_view s);
std::string Utf8ToCp850(std::string_view s);
// Base64 of bytes (with "=" padding), and back; blanks and line breaks in the input are skipped,
// false for a character outside the alphabet.
std::string ToBase64(std::string_view bytes);
bool FromBase64(std::string_view in, std::string& out);

// Outside text quoted in a log line: CR, LF, tab and the other control bytes written as escapes ("\\r",
// "\\n", "\\t", "\\x1b"), and a text of more than maxBytes bytes cut there (at a character boundary)
// and followed by " ... [cortado: N bytes no total]", so one answer can neither forge lines nor fill the
// disk. With escaparBarra the backslash itself is written "\\\\", so that no escape in the line can be
// mistaken for one the peer sent.
inline constexpr size_t kMaxTrechoLog = 4096;
std::string TrechoLog(std::string_view s, size_t maxBytes = kMaxTrechoLog, bool escaparBarra = false);

// Text from a peer (an answer, a safe's record): valid UTF-8 stays as it is, and each byte that is not part
// of a valid UTF-8 sequence is read as Windows-1252, the code page that the station's systems write.
std::string Utf8OuCp1252(std::string_view bytes);

// A file's text: UTF-8 as is (a byte-order mark removed), anything else read as Windows-1252.
std::string DecodeFileText(std::string_view bytes);

} // namespace text
