/*
 * Converts a data packet, meaning field definitions and rows that may hold further packets, to and
 * from an XML form and a compact binary form. In both forms the definitions come first and the
 * rows are then read against them, so the order of the definitions fixes the position of each
 * value. Nested datasets are handled by recursion, with the child's definitions taken from the
 * parent field and not from the nested packet. XML leaves calculated fields out, while the binary
 * form keeps them with a flag. Input that a reader refuses ends in EDatabaseError through one
 * shared helper.
 */
#include "platform/dataset_packet.h"

#include "platform/exceptions.h"
#include "platform/text.h"
#include "platform/xml.h"

#include <pugixml.hpp>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>

namespace {

// Being noreturn, it may stand at the end of a function or lambda that has to return a value.
[[noreturn]] void Mismatch(const std::string& why) {
    throw EDatabaseError("Mismatch in datapacket: " + why);
}

// ---- field types in the XML form ----

struct XmlType {
    const char* FieldType;
    const char* SubType; // nullptr: none
};

// FieldTypeOfXml is the reverse of this table, so a type added or renamed here must change there
// too. Types that share a fieldtype, such as ftFloat and ftCurrency on "r8", are told apart by the
// subtype alone.
XmlType XmlTypeOf(TFieldType t) {
    using enum TFieldType;
    switch (t) {
    case ftString: return {"string", nullptr};
    case ftFixedChar: return {"string", "FixedChar"};
    case ftGuid: return {"string", "Guid"};
    case ftWideString: return {"string.uni", nullptr};
    case ftFixedWideChar: return {"string.uni", "FixedChar"};
    case ftShortint: return {"i1", nullptr};
    case ftByte: return {"ui1", nullptr};
    case ftSmallint: return {"i2", nullptr};
    case ftWord: return {"ui2", nullptr};
    case ftInteger: return {"i4", nullptr};
    case ftAutoInc: return {"i4", "Autoinc"};
    case ftLongWord: return {"ui4", nullptr};
    case ftLargeint: return {"i8", nullptr};
    case ftBoolean: return {"boolean", nullptr};
    case ftSingle: return {"r4", nullptr};
    case ftFloat: return {"r8", nullptr};
    case ftCurrency: return {"r8", "Money"};
    case ftExtended: return {"r10", nullptr};
    case ftBCD: return {"fixed", nullptr};
    case ftFMTBcd: return {"fixedFMT", nullptr};
    case ftDate: return {"date", nullptr};
    case ftTime: return {"time", nullptr};
    case ftDateTime: return {"dateTime", nullptr};
    case ftTimeStamp: return {"SQLdateTime", nullptr};
    case ftMemo: return {"bin.hex", "Text"};
    case ftWideMemo: return {"bin.hex", "WideText"};
    case ftBlob: return {"bin.hex", "Binary"};
    case ftGraphic: return {"bin.hex", "Graphics"};
    case ftBytes: return {"bin.hex", "Bytes"};
    case ftVarBytes: return {"bin.hex", "VarBytes"};
    case ftVariant: return {"variant", nullptr};
    case ftArray: return {"array", nullptr};
    case ftDataSet: return {"nested", nullptr};
    case ftUnknown: break;
    }
    return {"unknown", nullptr};
}

// The type must match in exact case, the subtype in any case. A missing or unrecognised subtype
// falls back to the plain type of the group: "i4" gives ftInteger and "bin.hex" gives ftBlob.
TFieldType FieldTypeOfXml(const std::string& type, const std::string& sub, const std::string& field) {
    using enum TFieldType;
    auto is = [&](const char* s) { return text::SameText(sub, s); };
    if (type == "string") return is("FixedChar") ? ftFixedChar : is("Guid") ? ftGuid : ftString;
    if (type == "string.uni") return is("FixedChar") ? ftFixedWideChar : ftWideString;
    if (type == "i1") return ftShortint;
    if (type == "ui1") return ftByte;
    if (type == "i2") return ftSmallint;
    if (type == "ui2") return ftWord;
    if (type == "i4") return is("Autoinc") ? ftAutoInc : ftInteger;
    if (type == "ui4") return ftLongWord;
    if (type == "i8") return ftLargeint;
    if (type == "boolean") return ftBoolean;
    if (type == "r4") return ftSingle;
    if (type == "r8") return is("Money") ? ftCurrency : ftFloat;
    if (type == "r10") return ftExtended;
    if (type == "fixed") return ftBCD;
    if (type == "fixedFMT") return ftFMTBcd;
    if (type == "date") return ftDate;
    if (type == "time") return ftTime;
    if (type == "dateTime") return ftDateTime;
    if (type == "SQLdateTime") return ftTimeStamp;
    if (type == "bin.hex") {
        if (is("Text")) return ftMemo;
        if (is("WideText")) return ftWideMemo;
        if (is("Graphics")) return ftGraphic;
        if (is("Bytes")) return ftBytes;
        if (is("VarBytes")) return ftVarBytes;
        return ftBlob;
    }
    if (type == "variant") return ftVariant;
    if (type == "array") return ftArray;
    if (type == "nested") return ftDataSet;
    Mismatch("field '" + field + "' has the unknown type '" + type + "'");
}

// ---- values in the XML form ----

std::string Digits(int v, int width) {
    std::string s = std::to_string(v);
    // The width is compared first because the subtraction is unsigned and would wrap for a longer
    // number. Such numbers are kept whole: Digits(7, 3) gives "007" and Digits(1234, 3) gives
    // "1234".
    return std::string(width > static_cast<int>(s.size()) ? width - s.size() : 0, '0') + s;
}

std::string DateText(TDateTime d) {
    TDateTimeParts p = DecodeDateTime(d);
    return Digits(p.Year, 4) + Digits(p.Month, 2) + Digits(p.Day, 2);
}

std::string TimeText(TDateTime d) {
    TDateTimeParts p = DecodeDateTime(d);
    // The milliseconds follow the seconds without a separator, so 08:05:09 and 40 ms becomes
    // "08:05:09040". ReadTime expects exactly this layout.
    return Digits(p.Hour, 2) + ":" + Digits(p.Minute, 2) + ":" + Digits(p.Second, 2) +
           Digits(p.MilliSecond, 3);
}

std::string FloatText(double v) {
    char buf[64];
    // Without a format or precision, to_chars writes the shortest text that reads back as the same
    // double, and it ignores the locale, so the decimal mark is a point.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string ValueText(const TFieldDef& d, const Variant& v) {
    switch (KindOf(d.DataType)) {
    case FieldKind::Int: return std::to_string(v.AsInt64());
    case FieldKind::Float: return FloatText(v.AsDouble());
    case FieldKind::Bool: return v.AsBoolean() ? "TRUE" : "FALSE";
    case FieldKind::Date:
        if (d.DataType == TFieldType::ftDate) return DateText(v.AsDateTime());
        if (d.DataType == TFieldType::ftTime) return TimeText(v.AsDateTime());
        return DateText(v.AsDateTime()) + "T" + TimeText(v.AsDateTime());
    // Blobs travel as base64 although their fieldtype says bin.hex; ParseValue decodes them the
    // same way.
    case FieldKind::Blob: return text::ToBase64(v.AsString());
    default: return v.AsString();
    }
}

// Reads exactly n digits and leaves i just past them, so calls can be chained over one text. On
// failure i stays at the character that did not fit.
bool ReadDigits(const std::string& s, size_t& i, int n, int& out) {
    out = 0;
    for (int k = 0; k < n; ++k, ++i) {
        if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

bool ReadTime(const std::string& s, size_t& i, int& h, int& n, int& sec, int& ms) {
    ms = 0;
    // The tests run from left to right and each i++ steps over a colon, so the length test has to
    // come before each character is read.
    if (!ReadDigits(s, i, 2, h) || i >= s.size() || s[i++] != ':' || !ReadDigits(s, i, 2, n) ||
        i >= s.size() || s[i++] != ':' || !ReadDigits(s, i, 2, sec))
        return false;
    // Milliseconds may be absent and then stay 0, but if anything follows the seconds it must be
    // three digits that end the text: "08:05:09" and "08:05:09040" pass, "08:05:094" does not.
    if (i < s.size() && !ReadDigits(s, i, 3, ms)) return false;
    return i == s.size();
}

bool ParseDateValue(TFieldType t, const std::string& s, TDateTime& out) {
    size_t i = 0;
    // 1899-12-30 is day zero of TDateTime, so a value holding only a time gets no day part.
    int y = 1899, m = 12, d = 30, h = 0, n = 0, sec = 0, ms = 0;
    if (t == TFieldType::ftTime)
        return ReadTime(s, i, h, n, sec, ms) && TryEncodeDateTime(y, m, d, h, n, sec, ms, out);
    if (!ReadDigits(s, i, 4, y) || !ReadDigits(s, i, 2, m) || !ReadDigits(s, i, 2, d)) return false;
    // The time part is optional whatever the date type, so "20250613" is also read for an
    // ftDateTime field, as midnight.
    if (i < s.size()) {
        if (s[i++] != 'T' || !ReadTime(s, i, h, n, sec, ms)) return false;
    }
    if (!TryEncodeDateTime(y, m, d, h, n, sec, ms, out)) return false;
    // Dates before the epoch count their time backwards from the day.
    if (out.Value < 0 && out.Value != std::trunc(out.Value)) {
        TDateTime day, time;
        TryEncodeDateTime(y, m, d, 0, 0, 0, 0, day);
        TryEncodeDateTime(1899, 12, 30, h, n, sec, ms, time);
        // For 1899-12-29 06:00 the day is -1 and the time 0.25, which gives -1.25; adding them
        // would give -0.75, a time on another reading of the same day.
        out = TDateTime(day.Value - time.Value);
    }
    return true;
}

Variant ParseValue(const TFieldDef& d, const std::string& s) {
    auto bad = [&]() -> Variant { Mismatch("invalid value '" + s + "' for field '" + d.Name + "'"); };
    FieldKind k = KindOf(d.DataType);
    // Texts are returned before the empty test, so an empty attribute stays an empty text here,
    // while in the other kinds it means null.
    if (k == FieldKind::Text || k == FieldKind::Any) return Variant(s);
    if (s.empty()) return Variant::Null();
    switch (k) {
    case FieldKind::Int: {
        long long v = 0;
        auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        // The number must use up the whole text: "12a" is refused, and so is a value too large for
        // the type, which from_chars reports in ec.
        if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return bad();
        return Variant(v);
    }
    case FieldKind::Float: {
        double v = 0;
        auto r = std::from_chars(s.data(), s.data() + s.size(), v);
        if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return bad();
        return Variant(v);
    }
    case FieldKind::Bool:
        if (text::SameText(s, "TRUE")) return Variant(true);
        if (text::SameText(s, "FALSE")) return Variant(false);
        return bad();
    case FieldKind::Date: {
        TDateTime dt;
        if (!ParseDateValue(d.DataType, s, dt)) return bad();
        return Variant(dt);
    }
    case FieldKind::Blob: {
        std::string bytes;
        if (!text::FromBase64(s, bytes)) return bad();
        return Variant(bytes);
    }
    default: return bad();
    }
}

// ---- XML writer and reader ----

// Field names become attribute and element names: a character that an XML name cannot hold is written as
// _xHHHH_ (column names such as "?column?" or "count(*)" come straight from queries).
std::string XmlName(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        // Digits, "-" and "." are allowed only after the first character, as in XML names. Bytes
        // from 0x80 up pass unchanged so that UTF-8 letters stay whole. "?column?" becomes
        // "_x003F_column_x003F_".
        bool ok =
            std::isalpha(c) || c == '_' || c >= 0x80 || (i > 0 && (std::isdigit(c) || c == '-' || c == '.'));
        if (ok) {
            out += static_cast<char>(c);
        } else {
            char buf[12];
            std::snprintf(buf, sizeof buf, "_x%04X_", c);
            out += buf;
        }
    }
    return out.empty() ? "_" : out;
}

void WriteFields(pugi::xml_node fieldsNode, const std::vector<TFieldDef>& defs) {
    for (const TFieldDef& d : defs) {
        if (d.Calculated) continue;
        pugi::xml_node f = fieldsNode.append_child("FIELD");
        // The definition carries the name as it is, since an attribute value can hold it; only the
        // rows use the form made by XmlName.
        f.append_attribute("attrname") = d.Name.c_str();
        XmlType xt = XmlTypeOf(d.DataType);
        f.append_attribute("fieldtype") = xt.FieldType;
        if (d.DataType == TFieldType::ftBCD || d.DataType == TFieldType::ftFMTBcd) {
            f.append_attribute("DECIMALS") = d.Size;
            // A decimal field without a precision is written with a width of 32, and ReadFields
            // then takes 32 as its precision.
            f.append_attribute("WIDTH") = d.Precision > 0 ? d.Precision : 32;
        } else if (d.DataType == TFieldType::ftWideString || d.DataType == TFieldType::ftFixedWideChar) {
            // Wide texts state their width in bytes, two per character: a Size of 20 is written as
            // 40, and ReadFields halves it again.
            f.append_attribute("WIDTH") = d.Size * 2;
        } else if (d.Size > 0 &&
                   (KindOf(d.DataType) == FieldKind::Text || KindOf(d.DataType) == FieldKind::Blob)) {
            f.append_attribute("WIDTH") = d.Size;
        }
        if (xt.SubType) f.append_attribute("SUBTYPE") = xt.SubType;
        if (d.Required) f.append_attribute("required") = "true";
        if (d.DataType == TFieldType::ftDataSet) {
            // The nested definitions sit inside the field's own element, so the recursion can go
            // as deep as the datasets do.
            WriteFields(f.append_child("FIELDS"), d.ChildDefs);
            f.append_child("PARAMS");
        }
    }
}

void WriteRows(pugi::xml_node parent, const char* rowName, const TDataPacket& p) {
    for (const auto& row : p.Rows) {
        pugi::xml_node r = parent.append_child(rowName);
        for (size_t i = 0; i < p.Defs.size(); ++i) {
            const TFieldDef& d = p.Defs[i];
            if (d.Calculated) continue;
            if (d.DataType == TFieldType::ftDataSet) {
                const auto* nested = i < row.Nested.size() ? row.Nested[i].get() : nullptr;
                // A nested packet without rows writes nothing, so after reading it cannot be told
                // from one that was never there.
                if (nested && !nested->Rows.empty()) {
                    // The copy lets the definitions be replaced by those of the parent field
                    // without changing the caller's packet.
                    TDataPacket child = *nested;
                    child.Defs = d.ChildDefs;
                    // A field ITENS gives an ITENS element whose rows are named ROWITENS.
                    WriteRows(r.append_child(XmlName(d.Name).c_str()), ("ROW" + XmlName(d.Name)).c_str(),
                              child);
                }
                continue;
            }
            // A blank value gets no attribute. ReadRows starts each value as null, so it comes
            // back as null.
            if (i >= row.Values.size() || row.Values[i].IsBlank()) continue;
            r.append_attribute(XmlName(d.Name).c_str()) = ValueText(d, row.Values[i]).c_str();
        }
    }
}

// The name is matched in any case and the first match wins. An absent attribute gives the same
// empty text as an empty one.
std::string Attr(pugi::xml_node n, const char* name) {
    for (pugi::xml_attribute a : n.attributes())
        if (text::SameText(a.name(), name)) return a.value();
    return {};
}

int IntAttr(pugi::xml_node n, const char* name) {
    std::string s = Attr(n, name);
    int v = 0;
    // The result is not checked: an absent, non-numeric or out-of-range value leaves v at 0, and
    // "12px" gives 12.
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

std::vector<TFieldDef> ReadFields(pugi::xml_node fieldsNode) {
    std::vector<TFieldDef> defs;
    for (pugi::xml_node f : fieldsNode.children("FIELD")) {
        TFieldDef d;
        d.Name = Attr(f, "attrname");
        if (d.Name.empty()) Mismatch("a field without a name");
        // Names that differ only in case count as duplicates because ReadRows matches attributes
        // to fields in any case.
        for (const auto& e : defs)
            if (text::SameText(e.Name, d.Name)) Mismatch("duplicate field name '" + d.Name + "'");
        d.DataType = FieldTypeOfXml(Attr(f, "fieldtype"), Attr(f, "SUBTYPE"), d.Name);
        int width = IntAttr(f, "WIDTH");
        if (d.DataType == TFieldType::ftBCD || d.DataType == TFieldType::ftFMTBcd) {
            d.Size = IntAttr(f, "DECIMALS");
            d.Precision = width;
        } else if (d.DataType == TFieldType::ftWideString || d.DataType == TFieldType::ftFixedWideChar) {
            d.Size = width / 2;
        } else if (KindOf(d.DataType) == FieldKind::Text || KindOf(d.DataType) == FieldKind::Blob) {
            d.Size = width;
        }
        d.Required = text::SameText(Attr(f, "required"), "true");
        if (d.DataType == TFieldType::ftDataSet) {
            pugi::xml_node children = f.child("FIELDS");
            // Without its own definitions the rows of the nested field could not be read, so the
            // packet is refused here and not later at the rows.
            if (!children) Mismatch("nested field '" + d.Name + "' without fields");
            d.ChildDefs = ReadFields(children);
        }
        defs.push_back(std::move(d));
    }
    return defs;
}

std::vector<TDataPacket::Row> ReadRows(pugi::xml_node parent, const std::vector<TFieldDef>& defs) {
    std::vector<TDataPacket::Row> rows;
    bool nested = false;
    std::vector<std::string> names;
    for (const auto& d : defs) {
        if (d.DataType == TFieldType::ftDataSet) nested = true;
        // Names are encoded once here and compared in that form, so the escapes in the document
        // never have to be decoded.
        names.push_back(XmlName(d.Name));
    }
    for (pugi::xml_node r : parent.children()) {
        // Comments and stray text between rows are skipped. The element's name is not looked at,
        // which lets the same loop read ROW at the top and the ROW-prefixed names below.
        if (r.type() != pugi::node_element) continue;
        TDataPacket::Row row;
        row.Values.assign(defs.size(), Variant::Null());
        // Nested is sized only when some field is a dataset, which is why the writers test its
        // size before indexing it.
        if (nested) row.Nested.resize(defs.size());
        for (pugi::xml_attribute a : r.attributes()) {
            for (size_t i = 0; i < defs.size(); ++i) {
                // An attribute that matches no field is ignored. Dataset fields are passed over
                // because their rows come as child elements.
                if (!text::SameText(names[i], a.name()) || defs[i].DataType == TFieldType::ftDataSet)
                    continue;
                row.Values[i] = ParseValue(defs[i], a.value());
                break;
            }
        }
        for (size_t i = 0; nested && i < defs.size(); ++i) {
            if (defs[i].DataType != TFieldType::ftDataSet) continue;
            pugi::xml_node child = r.child(names[i].c_str());
            // With no child element the entry stays a null pointer.
            if (!child) continue;
            auto p = std::make_shared<TDataPacket>();
            p->Defs = defs[i].ChildDefs;
            p->Rows = ReadRows(child, p->Defs);
            row.Nested[i] = std::move(p);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// ---- binary form: magic, then definitions and rows; integers as variable-length numbers ----

const char kMagic[] = "TVDS\x01";
// Counts the four letters and the byte 1; sizeof would also take in the closing zero of the
// literal.
constexpr size_t kMagicLen = 5;

class Writer {
public:
    std::string out;
    // Writes seven bits per byte, lowest first, with the top bit set while more bytes follow: 300
    // becomes 0xAC 0x02. The loop tests at its end so that zero still takes one byte.
    void U(uint64_t v) {
        do {
            uint8_t b = v & 0x7F;
            v >>= 7;
            out += static_cast<char>(b | (v ? 0x80 : 0));
        } while (v);
    }
    // Folds the sign into the lowest bit so that small negative numbers stay short: 0, -1, 1, -2
    // become 0, 1, 2, 3. Without it -1 would take ten bytes.
    void I(int64_t v) { U((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63)); }
    void S(const std::string& s) {
        U(s.size());
        out += s;
    }
    // Copies the eight bytes as they lie in memory, so the value keeps each bit and the byte order
    // is the machine's own.
    void D(double d) {
        char b[8];
        std::memcpy(b, &d, 8);
        out.append(b, 8);
    }
};

class Reader {
public:
    // Reading starts behind the magic, so the caller must have checked it first. From there i_
    // never passes the end, and the length tests below rely on that when they subtract it from the
    // size.
    explicit Reader(const std::string& s) : s_(s), i_(kMagicLen) {}
    uint64_t U() {
        uint64_t v = 0;
        // Ten groups of seven bits cover 64 bits; a tenth byte that still announces another ends
        // in the exception.
        for (int shift = 0; shift < 64; shift += 7) {
            uint8_t b = Byte();
            v |= static_cast<uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
        Mismatch("bad number in binary packet");
    }
    int64_t I() {
        uint64_t u = U();
        // Undoes Writer::I: for 3 the shift gives 1 and the low bit gives -1, and their exclusive
        // or is -2.
        return static_cast<int64_t>(u >> 1) ^ -static_cast<int64_t>(u & 1);
    }
    std::string S() {
        uint64_t n = U();
        // The length is compared with what is left, because adding a huge n to the position could
        // overflow and pass the test.
        if (n > s_.size() - i_) Mismatch("truncated binary packet");
        std::string r = s_.substr(i_, n);
        i_ += n;
        return r;
    }
    double D() {
        if (s_.size() - i_ < 8) Mismatch("truncated binary packet");
        double d;
        std::memcpy(&d, s_.data() + i_, 8);
        i_ += 8;
        return d;
    }
    uint8_t Byte() {
        if (i_ >= s_.size()) Mismatch("truncated binary packet");
        return static_cast<uint8_t>(s_[i_++]);
    }
    bool AtEnd() const { return i_ == s_.size(); }

private:
    // Only a reference is kept, so the text must outlive the reader.
    const std::string& s_;
    size_t i_;
};

// These tags are stored in the packets, so their order is part of the format: a new one belongs at
// the end. While they stay below 128, Writer::U writes each as a single byte, which ReadBinary
// takes with Byte.
enum : uint8_t { kNull, kFalse, kTrue, kInt, kDouble, kString, kDate, kNested };

void WriteDefs(Writer& w, const std::vector<TFieldDef>& defs) {
    w.U(defs.size());
    for (const TFieldDef& d : defs) {
        w.S(d.Name);
        // The type is stored as its number in TFieldType, so reordering that enum would change the
        // meaning of packets already written.
        w.U(static_cast<uint64_t>(d.DataType));
        w.I(d.Size);
        w.I(d.Precision);
        // Bit 1 stands for required and bit 2 for calculated, so a field that is both stores 3.
        w.U((d.Required ? 1 : 0) | (d.Calculated ? 2 : 0));
        if (d.DataType == TFieldType::ftDataSet) WriteDefs(w, d.ChildDefs);
    }
}

void WriteBinary(Writer& w, const TDataPacket& p) {
    WriteDefs(w, p.Defs);
    w.U(p.Rows.size());
    for (const auto& row : p.Rows) {
        for (size_t i = 0; i < p.Defs.size(); ++i) {
            if (p.Defs[i].DataType == TFieldType::ftDataSet) {
                const TDataPacket* n = i < row.Nested.size() ? row.Nested[i].get() : nullptr;
                if (!n) {
                    // A missing nested packet is stored as null and an empty one as a packet with
                    // no rows, a difference the XML form does not keep.
                    w.U(kNull);
                } else {
                    w.U(kNested);
                    TDataPacket child = *n;
                    child.Defs = p.Defs[i].ChildDefs;
                    WriteBinary(w, child);
                }
                continue;
            }
            const Variant& v = row.Values[i];
            // The tag follows the type the value actually holds, not the declared field type, so a
            // text stored in an integer field comes back as a text.
            switch (v.Type()) {
            case TVarType::Empty:
            case TVarType::Null: w.U(kNull); break;
            case TVarType::Boolean: w.U(v.AsBoolean() ? kTrue : kFalse); break;
            case TVarType::Integer: w.U(kInt), w.I(v.AsInt64()); break;
            case TVarType::Double: w.U(kDouble), w.D(v.AsDouble()); break;
            case TVarType::String: w.U(kString), w.S(v.AsString()); break;
            case TVarType::DateTime: w.U(kDate), w.D(v.AsDateTime().Value); break;
            }
        }
    }
}

std::vector<TFieldDef> ReadDefs(Reader& r, int depth) {
    // Definitions nest by recursion, so the limit keeps a packet from using up the stack. The top
    // level is depth 0, which lets 33 levels through.
    if (depth > 32) Mismatch("nesting too deep");
    uint64_t n = r.U();
    std::vector<TFieldDef> defs;
    for (uint64_t k = 0; k < n; ++k) {
        TFieldDef d;
        d.Name = r.S();
        uint64_t t = r.U();
        // The number is tested before the cast, so nothing above ftDataSet becomes a field type.
        if (t > static_cast<uint64_t>(TFieldType::ftDataSet)) Mismatch("unknown field type in binary packet");
        d.DataType = static_cast<TFieldType>(t);
        d.Size = static_cast<int>(r.I());
        d.Precision = static_cast<int>(r.I());
        uint64_t flags = r.U();
        d.Required = flags & 1;
        d.Calculated = flags & 2;
        if (d.DataType == TFieldType::ftDataSet) d.ChildDefs = ReadDefs(r, depth + 1);
        defs.push_back(std::move(d));
    }
    return defs;
}

TDataPacket ReadBinary(Reader& r, const std::vector<TFieldDef>* known, int depth) {
    TDataPacket p;
    p.Defs = ReadDefs(r, depth);
    // A nested packet repeats its definitions in the stream. They have to be read to move past
    // them, but the parent field's are the ones used.
    if (known) p.Defs = *known;
    uint64_t n = r.U();
    for (uint64_t k = 0; k < n; ++k) {
        TDataPacket::Row row;
        row.Values.assign(p.Defs.size(), Variant::Null());
        row.Nested.resize(p.Defs.size());
        for (size_t i = 0; i < p.Defs.size(); ++i) {
            switch (r.Byte()) {
            case kNull: break;
            case kFalse: row.Values[i] = Variant(false); break;
            case kTrue: row.Values[i] = Variant(true); break;
            case kInt: row.Values[i] = Variant(static_cast<long long>(r.I())); break;
            case kDouble: row.Values[i] = Variant(r.D()); break;
            case kString: row.Values[i] = Variant(r.S()); break;
            case kDate: row.Values[i] = Variant(TDateTime(r.D())); break;
            case kNested:
                // Only a dataset field has child definitions to read the rows with.
                if (p.Defs[i].DataType != TFieldType::ftDataSet) Mismatch("nested rows in a plain field");
                row.Nested[i] = std::make_shared<TDataPacket>(ReadBinary(r, &p.Defs[i].ChildDefs, depth + 1));
                break;
            default: Mismatch("bad value in binary packet");
            }
        }
        p.Rows.push_back(std::move(row));
    }
    return p;
}

} // namespace

std::string PacketToXml(const TDataPacket& p) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("DATAPACKET");
    root.append_attribute("Version") = "2.0";
    pugi::xml_node meta = root.append_child("METADATA");
    WriteFields(meta.append_child("FIELDS"), p.Defs);
    meta.append_child("PARAMS");
    WriteRows(root.append_child("ROWDATA"), "ROW", p);
    std::ostringstream ss;
    // Raw format adds no line breaks or indentation. The declaration is suppressed because the
    // next line puts its own, with standalone, in front.
    doc.save(ss, "", pugi::format_raw | pugi::format_no_declaration);
    return "<?xml version=\"1.0\" standalone=\"yes\"?>" + ss.str();
}

TDataPacket XmlToPacket(const std::string& xml) {
    pugi::xml_document doc;
    // Attribute values keep their line breaks and tabs (written as character references).
    pugi::xml_parse_result res;
    try {
        res =
            xml::Carregar(doc, xml, pugi::parse_default & ~pugi::parse_wconv_attribute, pugi::encoding_utf8);
    } catch (const EXmlError& e) {
        Mismatch(e.Message()); // nested deeper than the readers walk
    }
    if (!res) Mismatch(std::string("not XML (") + res.description() + ")");
    pugi::xml_node root = doc.child("DATAPACKET");
    if (!root) Mismatch("no DATAPACKET element");
    // In pugixml a child of a missing node is again an empty node, so the one test below covers a
    // missing METADATA as well as a missing FIELDS.
    pugi::xml_node fields = root.child("METADATA").child("FIELDS");
    if (!fields) Mismatch("no METADATA/FIELDS element");
    TDataPacket p;
    p.Defs = ReadFields(fields);
    if (p.Defs.empty()) Mismatch("no fields");
    // A document without ROWDATA gives a packet with fields and no rows, by the same rule of empty
    // nodes.
    p.Rows = ReadRows(root.child("ROWDATA"), p.Defs);
    return p;
}

std::string PacketToBinary(const TDataPacket& p) {
    Writer w;
    w.out.assign(kMagic, kMagicLen);
    WriteBinary(w, p);
    return w.out;
}

bool IsBinaryPacket(const std::string& bytes) {
    // A text shorter than the magic compares as different, so it needs no length test of its own.
    return bytes.compare(0, kMagicLen, kMagic, kMagicLen) == 0;
}

TDataPacket BinaryToPacket(const std::string& bytes) {
    if (!IsBinaryPacket(bytes)) Mismatch("not a binary packet");
    Reader r(bytes);
    TDataPacket p = ReadBinary(r, nullptr, 0);
    // The rows must end exactly where the bytes do; anything left over means that the counts and
    // the contents disagree.
    if (!r.AtEnd()) Mismatch("trailing bytes in binary packet");
    return p;
}
