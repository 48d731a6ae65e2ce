/*
 * An in-memory table with typed fields, a cursor and one edit buffer. Fields read from the buffer
 * during an edit or insert and from the row under the cursor otherwise; their setters convert the
 * value to the field's type before it is stored. Post moves the buffer into the rows and Cancel
 * drops it, and moving the cursor settles a pending edit first. A dataset field owns a child
 * dataset that is reloaded from the parent's current row when the cursor moves and hands its own
 * changes back to the parent's buffer. Loading in any format ends in Open, and saving starts from
 * Data.
 */
#include "platform/dataset.h"

#include "platform/dataset_packet.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/text.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

// Always throws, and callers rely on it: the code after a failed check assumes the condition
// holds.
void DatabaseError(const std::string& message) {
    throw EDatabaseError(message);
}

namespace {

// One shared null, so that Raw can return a reference even when there is no current row.
const Variant& NullValue() {
    static const Variant v = Variant::Null();
    return v;
}

std::string Quoted(const std::string& s) {
    return "'" + s + "'";
}

// Texts of fixed size are cut to their size, as the old platform's string fields did.
bool IsSizedText(TFieldType t) {
    using enum TFieldType;
    return t == ftString || t == ftFixedChar || t == ftWideString || t == ftFixedWideChar || t == ftGuid;
}

// Limits are held in 64 bits, so the unsigned 32-bit maximum fits. Types without a case keep the
// full 64-bit range. 40000 is refused for ftSmallint but accepted for ftWord.
void CheckRange(const TFieldDef& d, int64_t v) {
    using enum TFieldType;
    int64_t lo = std::numeric_limits<int64_t>::min(), hi = std::numeric_limits<int64_t>::max();
    switch (d.DataType) {
    case ftSmallint: lo = -32768, hi = 32767; break;
    case ftInteger:
    case ftAutoInc: lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max(); break;
    case ftWord: lo = 0, hi = 65535; break;
    case ftShortint: lo = -128, hi = 127; break;
    case ftByte: lo = 0, hi = 255; break;
    case ftLongWord: lo = 0, hi = 4294967295LL; break;
    default: break;
    }
    if (v < lo || v > hi)
        DatabaseError(std::to_string(v) + " is not a valid value for field " + Quoted(d.Name) +
                      ". The allowed range is " + std::to_string(lo) + " to " + std::to_string(hi));
}

// The whole part of the value is the day and the fraction the time: 45000.75 gives 45000 for a
// date and 0.75 for a time. fabs keeps the time positive before day zero, so -1.25 gives 0.25.
TDateTime DateForType(TFieldType t, TDateTime v) {
    if (t == TFieldType::ftDate) return TDateTime(std::trunc(v.Value));
    if (t == TFieldType::ftTime) return TDateTime(std::fabs(v.Value - std::trunc(v.Value)));
    return v;
}

} // namespace

// Reduces the field types to the few kinds that the getters and setters switch on. A type not
// named here is handled as text.
FieldKind KindOf(TFieldType t) {
    using enum TFieldType;
    if (IsIntegerFieldType(t) || t == ftLargeint) return FieldKind::Int;
    if (IsFloatFieldType(t)) return FieldKind::Float;
    if (IsDateTimeFieldType(t)) return FieldKind::Date;
    switch (t) {
    case ftBoolean: return FieldKind::Bool;
    case ftBlob:
    case ftGraphic:
    case ftBytes:
    case ftVarBytes: return FieldKind::Blob;
    case ftVariant: return FieldKind::Any;
    case ftDataSet: return FieldKind::Nested;
    default: return FieldKind::Text;
    }
}

// ---- field definitions -------------------------------------------------------------------------------------

TFieldDef& TFieldDefs::Add(const std::string& name, TFieldType type, int size, bool required) {
    TFieldDef d;
    d.Name = name;
    d.DataType = type;
    d.Size = size;
    d.Required = required;
    return Add(d);
}

// Names must be unique because fields are looked up by name. The returned reference points into
// items_, so a later Add or Delete may invalidate it.
TFieldDef& TFieldDefs::Add(const TFieldDef& def) {
    if (IndexOf(def.Name) >= 0) DatabaseError("Duplicate field name " + Quoted(def.Name));
    items_.push_back(def);
    return items_.back();
}

int TFieldDefs::IndexOf(const std::string& name) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (text::SameText(items_[i].Name, name)) return static_cast<int>(i);
    return -1;
}

const TFieldDef* TFieldDefs::Find(const std::string& name) const {
    int i = IndexOf(name);
    return i < 0 ? nullptr : &items_[static_cast<size_t>(i)];
}

// The index is not checked, so the -1 that IndexOf gives for an unknown name must not be passed
// on.
void TFieldDefs::Delete(int i) {
    items_.erase(items_.begin() + i);
}

// ---- fields ------------------------------------------------------------------------------------------------

TField::TField(TClientDataSet* owner, TFieldDef def, int index)
    : owner_(owner), def_(std::move(def)), index_(index) {
    // The child learns its parent and its column here, which is how ContentChanged finds its way
    // back. It stays closed until the parent's Scrolled opens it with the child definitions.
    if (def_.DataType == TFieldType::ftDataSet) {
        nested_ = std::make_unique<TClientDataSet>(def_.Name);
        nested_->parent_ = owner;
        nested_->parentField_ = index;
    }
}

TField::~TField() = default;

bool TField::IsNumeric() const {
    FieldKind k = KindOf(def_.DataType);
    return k == FieldKind::Int || k == FieldKind::Float;
}

void TField::AccessError(const char* type) const {
    DatabaseError("Cannot access field " + Quoted(def_.Name) + " as type " + type);
}

// With no current row the answer is null, so the getters need no check for an empty dataset.
// index_ fits because Open and NewRow size Values to the number of fields.
const Variant& TField::Raw() const {
    const TDataPacket::Row* row = owner_->CurrentRow();
    return row ? row->Values[static_cast<size_t>(index_)] : NullValue();
}

// The setters and Clear all end here. WritableRow throws outside edit and insert mode, before
// anything is changed.
void TField::Store(Variant v) {
    TDataPacket::Row* row = owner_->WritableRow(*this);
    row->Values[static_cast<size_t>(index_)] = std::move(v);
}

bool TField::IsNull() const {
    return Raw().IsBlank();
}

Variant TField::Value() const {
    const Variant& v = Raw();
    return v.IsBlank() ? Variant::Null() : v;
}

void TField::Clear() {
    Store(Variant::Null());
}

std::string TField::AsString() const {
    const Variant& v = Raw();
    if (v.IsBlank()) return {};
    switch (KindOf(def_.DataType)) {
    case FieldKind::Bool: return v.AsBoolean() ? "True" : "False";
    case FieldKind::Date:
        if (def_.DataType == TFieldType::ftDate) return DateToStr(v.AsDateTime());
        if (def_.DataType == TFieldType::ftTime) return TimeToStr(v.AsDateTime());
        return DateTimeToStr(v.AsDateTime());
    case FieldKind::Nested: return {};
    default: return v.AsString();
    }
}

// Null reads as 0. A float is rounded to the nearest integer, with ties going to the even one in
// the default rounding mode: 2.5 gives 2 and 3.5 gives 4. Text is parsed.
int64_t TField::AsLargeInt() const {
    const Variant& v = Raw();
    if (v.IsBlank()) return 0;
    switch (KindOf(def_.DataType)) {
    case FieldKind::Int:
    case FieldKind::Any: return v.AsInt64();
    case FieldKind::Float: return static_cast<int64_t>(std::nearbyint(v.AsDouble()));
    case FieldKind::Text: return StrToInt64(v.AsString());
    default: AccessError("LargeInt");
    }
}

int32_t TField::AsInteger() const {
    const Variant& v = Raw();
    if (v.IsBlank()) return 0;
    switch (KindOf(def_.DataType)) {
    case FieldKind::Int:
    case FieldKind::Any:
    case FieldKind::Float: return static_cast<int32_t>(AsLargeInt());
    case FieldKind::Text: return StrToInt(v.AsString());
    default: AccessError("Integer");
    }
}

double TField::AsFloat() const {
    const Variant& v = Raw();
    if (v.IsBlank()) return 0;
    switch (KindOf(def_.DataType)) {
    case FieldKind::Int:
    case FieldKind::Float:
    case FieldKind::Date:
    case FieldKind::Any: return v.AsDouble();
    case FieldKind::Text: return StrToFloat(v.AsString());
    default: AccessError("Float");
    }
}

TDateTime TField::AsDateTime() const {
    const Variant& v = Raw();
    if (v.IsBlank()) return TDateTime();
    switch (KindOf(def_.DataType)) {
    case FieldKind::Date:
    case FieldKind::Any: return v.AsDateTime();
    case FieldKind::Text: return StrToDateTime(v.AsString());
    default: AccessError("DateTime");
    }
}

bool TField::AsBoolean() const {
    const Variant& v = Raw();
    if (v.IsBlank()) return false;
    switch (KindOf(def_.DataType)) {
    case FieldKind::Bool:
    case FieldKind::Any: return v.AsBoolean();
    case FieldKind::Text: {
        std::string s = v.AsString();
        // Only the first letter counts: "Yes" and "true" are true, while "1" and an empty text are
        // false.
        return !s.empty() && (s[0] == 'T' || s[0] == 't' || s[0] == 'Y' || s[0] == 'y');
    }
    default: AccessError("Boolean");
    }
}

// The format applies only to numbers that are not null, so a null number shows as an empty text
// rather than as a formatted zero.
std::string TField::DisplayText() const {
    if (!DisplayFormat.empty() && IsNumeric() && !IsNull()) return FormatFloat(DisplayFormat, AsFloat());
    return AsString();
}

void TField::SetAsString(const std::string& s) {
    FieldKind k = KindOf(def_.DataType);
    if (k == FieldKind::Text) {
        // A Size of 0 means no limit. With Size 3, "ABCD" is stored as "ABC" and no error is
        // raised.
        Store(IsSizedText(def_.DataType) && def_.Size > 0 ? text::Copy(s, 1, def_.Size) : s);
        return;
    }
    if (k == FieldKind::Blob || k == FieldKind::Any) {
        Store(s);
        return;
    }
    // For the remaining kinds an empty text means null. It has to be caught before the switch,
    // since it would also count as a leading part of "True".
    if (s.empty()) {
        Clear();
        return;
    }
    switch (k) {
    case FieldKind::Int: {
        int64_t v;
        if (!TryStrToInt64(s, v))
            DatabaseError(Quoted(s) + " is not a valid integer value for field " + Quoted(def_.Name));
        // Goes through the integer setter so that the range is checked too: "300" parses, but a
        // ftByte field still refuses it.
        SetAsLargeInt(v);
        return;
    }
    case FieldKind::Float: {
        double v;
        if (!TryStrToFloat(s, v, FormatSettings()))
            DatabaseError(Quoted(s) + " is not a valid floating point value for field " + Quoted(def_.Name));
        SetAsFloat(v);
        return;
    }
    case FieldKind::Bool: {
        // Any leading part of "True" or "False", without case.
        auto starts = [&](const char* word) { return text::StartsText(s, word); };
        if (starts("True"))
            SetAsBoolean(true);
        else if (starts("False"))
            SetAsBoolean(false);
        else
            DatabaseError(Quoted(s) + " is not a valid boolean value for field " + Quoted(def_.Name));
        return;
    }
    case FieldKind::Date:
        if (def_.DataType == TFieldType::ftDate)
            SetAsDateTime(StrToDate(s));
        else if (def_.DataType == TFieldType::ftTime) {
            TDateTime t;
            if (!TryStrToTime(s, t, FormatSettings()))
                throw EConvertError(Quoted(s) + " is not a valid time");
            SetAsDateTime(t);
        } else
            SetAsDateTime(StrToDateTime(s));
        return;
    default: AccessError("String");
    }
}

void TField::SetAsLargeInt(int64_t v) {
    switch (KindOf(def_.DataType)) {
    case FieldKind::Int:
        CheckRange(def_, v);
        Store(Variant(static_cast<long long>(v)));
        return;
    case FieldKind::Float: Store(static_cast<double>(v)); return;
    // Passing through SetAsString applies the size cut to the digits as well.
    case FieldKind::Text: SetAsString(IntToStr(v)); return;
    case FieldKind::Any: Store(Variant(static_cast<long long>(v))); return;
    default: AccessError("LargeInt");
    }
}

// The kinds SetAsLargeInt would refuse are rejected here first, so that the error names Integer
// and not LargeInt.
void TField::SetAsInteger(int32_t v) {
    FieldKind k = KindOf(def_.DataType);
    if (k == FieldKind::Bool || k == FieldKind::Date || k == FieldKind::Blob || k == FieldKind::Nested)
        AccessError("Integer");
    SetAsLargeInt(v);
}

// An integer field gets the rounded value and its range check. A date field takes the number as a
// day count and keeps only the part its type holds.
void TField::SetAsFloat(double v) {
    switch (KindOf(def_.DataType)) {
    case FieldKind::Float:
    case FieldKind::Any: Store(v); return;
    case FieldKind::Int: SetAsLargeInt(static_cast<int64_t>(std::nearbyint(v))); return;
    case FieldKind::Date: SetAsDateTime(TDateTime(v)); return;
    case FieldKind::Text: SetAsString(FloatToStr(v)); return;
    default: AccessError("Float");
    }
}

void TField::SetAsDateTime(TDateTime v) {
    switch (KindOf(def_.DataType)) {
    case FieldKind::Date: Store(DateForType(def_.DataType, v)); return;
    case FieldKind::Any: Store(v); return;
    case FieldKind::Float: Store(v.Value); return;
    case FieldKind::Text: SetAsString(DateTimeToStr(v)); return;
    default: AccessError("DateTime");
    }
}

void TField::SetAsBoolean(bool v) {
    switch (KindOf(def_.DataType)) {
    case FieldKind::Bool:
    case FieldKind::Any: Store(v); return;
    // AsBoolean reads these back by their first letter.
    case FieldKind::Text: SetAsString(v ? "T" : "F"); return;
    default: AccessError("Boolean");
    }
}

// Except for variant fields, which keep the value as given, the typed setters do the work, so size
// cuts, ranges and date parts apply here as well.
void TField::SetValue(const Variant& v) {
    if (v.IsBlank()) {
        Clear();
        return;
    }
    switch (KindOf(def_.DataType)) {
    case FieldKind::Text:
    case FieldKind::Blob: SetAsString(v.AsString()); return;
    case FieldKind::Int: SetAsLargeInt(v.AsInt64()); return;
    case FieldKind::Float: SetAsFloat(v.AsDouble()); return;
    case FieldKind::Bool: SetAsBoolean(v.AsBoolean()); return;
    case FieldKind::Date: SetAsDateTime(v.AsDateTime()); return;
    case FieldKind::Any: Store(v); return;
    case FieldKind::Nested: AccessError("Variant");
    }
}

TClientDataSet& TField::NestedDataSet() {
    if (!nested_) DatabaseError("Field " + Quoted(def_.Name) + " is not a dataset field");
    return *nested_;
}

// ---- the dataset -------------------------------------------------------------------------------------------

TClientDataSet::TClientDataSet() = default;
TClientDataSet::TClientDataSet(std::string name) : Name(std::move(name)) {}
TClientDataSet::~TClientDataSet() = default;

void TClientDataSet::CheckActive() const {
    if (!Active()) DatabaseError("Cannot perform this operation on a closed dataset");
}

namespace {
// Goes down into the child definitions, so an unknown type at any depth is refused before Open
// discards the present content.
void CheckDefs(const std::vector<TFieldDef>& defs) {
    for (const TFieldDef& d : defs) {
        if (d.DataType == TFieldType::ftUnknown)
            DatabaseError("Field " + Quoted(d.Name) + " is of an unknown type");
        if (d.DataType == TFieldType::ftDataSet) CheckDefs(d.ChildDefs);
    }
}
} // namespace

void TClientDataSet::CreateDataSet() {
    if (Active()) DatabaseError("Cannot perform this operation on an open dataset");
    if (FieldDefs.Count() == 0) DatabaseError("Cannot create a dataset without field definitions");
    CheckDefs(FieldDefs.Items());
    Open(FieldDefs.Items(), {});
}

// A definition's position becomes the field's index into Values and Nested. hasNested_ spares rows
// without dataset fields the Nested vector.
void TClientDataSet::BuildFields(const std::vector<TFieldDef>& defs) {
    fields_.clear();
    hasNested_ = false;
    for (size_t i = 0; i < defs.size(); ++i) {
        fields_.push_back(std::make_unique<TField>(this, defs[i], static_cast<int>(i)));
        if (defs[i].DataType == TFieldType::ftDataSet) hasNested_ = true;
    }
}

void TClientDataSet::Open(const std::vector<TFieldDef>& defs, std::vector<TDataPacket::Row> rows) {
    std::vector<TFieldDef> copy = defs; // defs may be FieldDefs itself
    Close();
    // Add refuses a duplicate name by throwing; by then the former rows are gone and the dataset
    // is closed.
    FieldDefs.Clear();
    for (const TFieldDef& d : copy)
        FieldDefs.Add(d);
    BuildFields(copy);
    rows_ = std::move(rows);
    for (auto& r : rows_) {
        // Rows get fresh ids whatever the packet carried. Close does not reset the counter, so a
        // bookmark from an earlier opening matches no new row.
        r.Id = nextId_++;
        // A row from a packet may be shorter than the field list; the padding keeps each field's
        // index within Values.
        r.Values.resize(fields_.size(), Variant::Null());
        if (hasNested_) r.Nested.resize(fields_.size());
    }
    state_ = TDataSetState::dsBrowse;
    cur_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    Scrolled();
}

// Drops a pending edit without posting it. The fields are destroyed, so pointers from FindField or
// FieldList must not be used after Close or a new Open.
void TClientDataSet::Close() {
    state_ = TDataSetState::dsInactive;
    fields_.clear();
    rows_.clear();
    buffer_ = {};
    cur_ = -1;
    eof_ = bof_ = true;
    modified_ = false;
    hasNested_ = false;
}

// Copies the posted rows only; what is still in the edit buffer is left out. A closed dataset
// gives a packet without definitions, which SetData takes as a request to clear.
TDataPacket TClientDataSet::Data() const {
    TDataPacket p;
    if (!Active()) return p;
    for (const auto& f : fields_)
        p.Defs.push_back(f->def_);
    p.Rows = rows_;
    return p;
}

void TClientDataSet::SetData(const TDataPacket& p) {
    if (p.Defs.empty()) {
        ClearData();
        return;
    }
    CheckDefs(p.Defs);
    Open(p.Defs, p.Rows);
}

void TClientDataSet::ClearData() {
    Close();
    FieldDefs.Clear();
}

std::string TClientDataSet::XMLData() const {
    if (!Active()) return {};
    return PacketToXml(Data());
}

void TClientDataSet::SetXMLData(const std::string& xml) {
    SetData(XmlToPacket(xml));
}

std::string TClientDataSet::SaveToString(TDataPacketFormat format) const {
    // A closed dataset is an error here, whereas XMLData answers with an empty text.
    CheckActive();
    return format == TDataPacketFormat::dfBinary ? PacketToBinary(Data()) : PacketToXml(Data());
}

void TClientDataSet::LoadFromString(const std::string& packet) {
    SetData(IsBinaryPacket(packet) ? BinaryToPacket(packet) : XmlToPacket(packet));
}

void TClientDataSet::SaveToFile(const std::string& path, TDataPacketFormat format) const {
    // As every file the program writes: 0644 whatever the umask, put in place whole, no link followed.
    std::error_code ec;
    if (!files::WriteWhole(path, SaveToString(format), ec))
        throw EInOutError("Cannot write file \"" + path + "\": " + files::Cause(ec));
}

void TClientDataSet::LoadFromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw EFOpenError("Cannot open file \"" + path + "\"");
    std::ostringstream ss;
    ss << in.rdbuf();
    LoadFromString(ss.str());
}

TField* TClientDataSet::FindField(const std::string& name) const {
    for (const auto& f : fields_)
        if (text::SameText(f->FieldName(), name)) return f.get();
    return nullptr;
}

TField& TClientDataSet::FieldByName(const std::string& name) const {
    TField* f = FindField(name);
    if (!f) DatabaseError("Field " + Quoted(name) + " not found");
    return *f;
}

std::vector<TField*> TClientDataSet::FieldList() const {
    std::vector<TField*> r;
    for (const auto& f : fields_)
        r.push_back(f.get());
    return r;
}

// ---- cursor ----

void TClientDataSet::First() {
    CheckActive();
    // Must run before cur_ changes: Post writes an edited row back at cur_, so moving first would
    // overwrite another row.
    CheckBrowseMode();
    cur_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    Scrolled();
}

void TClientDataSet::Last() {
    CheckActive();
    CheckBrowseMode();
    cur_ = static_cast<int>(rows_.size()) - 1;
    eof_ = true;
    bof_ = rows_.empty();
    Scrolled();
}

// On the last row the cursor stays and only eof_ is set. With three rows, two calls after First
// reach row 3 and the third call sets eof_, so a loop that runs until the end sees each row once.
void TClientDataSet::Next() {
    CheckActive();
    CheckBrowseMode();
    if (cur_ + 1 < static_cast<int>(rows_.size())) {
        ++cur_;
        bof_ = eof_ = false;
        Scrolled();
    } else {
        eof_ = true;
        bof_ = rows_.empty();
    }
}

void TClientDataSet::Prior() {
    CheckActive();
    CheckBrowseMode();
    // The mirror of Next: on the first row the cursor stays and bof_ is set.
    if (cur_ > 0) {
        --cur_;
        bof_ = eof_ = false;
        Scrolled();
    } else {
        bof_ = true;
        eof_ = rows_.empty();
    }
}

// Counts from 1, and is 0 when there are no rows. During an insert it still gives the row the
// cursor was on before.
int TClientDataSet::RecNo() const {
    return cur_ + 1;
}

void TClientDataSet::SetRecNo(int n) {
    CheckActive();
    CheckBrowseMode();
    // A number out of range is ignored without an error, but a pending edit has been posted or
    // cancelled by then.
    if (n < 1 || n > static_cast<int>(rows_.size())) return;
    cur_ = n - 1;
    bof_ = eof_ = false;
    Scrolled();
}

int TClientDataSet::RecordCount() const {
    return static_cast<int>(rows_.size());
}

// A first row being inserted counts, although it is not among the rows yet.
bool TClientDataSet::IsEmpty() const {
    return rows_.empty() && state_ != TDataSetState::dsInsert;
}

// The row's id, not its position, so it still finds the row after others are inserted or deleted
// before it. 0 stands for no row.
uint64_t TClientDataSet::GetBookmark() const {
    return cur_ >= 0 && cur_ < static_cast<int>(rows_.size()) ? rows_[static_cast<size_t>(cur_)].Id : 0;
}

bool TClientDataSet::BookmarkValid(uint64_t bookmark) const {
    if (bookmark == 0) return false;
    for (const auto& r : rows_)
        if (r.Id == bookmark) return true;
    return false;
}

void TClientDataSet::GotoBookmark(uint64_t bookmark) {
    CheckActive();
    CheckBrowseMode();
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].Id == bookmark) {
            cur_ = static_cast<int>(i);
            bof_ = eof_ = false;
            Scrolled();
            return;
        }
    DatabaseError("Record not found");
}

// ---- changes ----

TDataPacket::Row TClientDataSet::NewRow() const {
    TDataPacket::Row r;
    r.Values.assign(fields_.size(), Variant::Null());
    if (hasNested_) r.Nested.resize(fields_.size());
    return r;
}

// Decides what the fields and nested datasets see: the buffer during an edit or insert, else the
// row at the cursor. The pointer holds only until the rows or the state change.
const TDataPacket::Row* TClientDataSet::CurrentRow() const {
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) return &buffer_;
    if (cur_ >= 0 && cur_ < static_cast<int>(rows_.size())) return &rows_[static_cast<size_t>(cur_)];
    return nullptr;
}

TDataPacket::Row* TClientDataSet::WritableRow(const TField& f) {
    CheckActive();
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) {
        modified_ = true;
        return &buffer_;
    }
    // A calculated value may be set on the current row in any state.
    if (f.Calculated() && cur_ >= 0) return &rows_[static_cast<size_t>(cur_)];
    DatabaseError("Dataset not in edit or insert mode");
}

void TClientDataSet::Append() {
    CheckActive();
    CheckBrowseMode();
    buffer_ = NewRow();
    // The new row lives only in the buffer until Post puts it here. cur_ is left alone, so Cancel
    // returns to the same row.
    insertAt_ = static_cast<int>(rows_.size());
    state_ = TDataSetState::dsInsert;
    modified_ = false;
    bof_ = eof_ = false;
    Scrolled();
}

void TClientDataSet::Insert() {
    CheckActive();
    CheckBrowseMode();
    buffer_ = NewRow();
    // The new row goes before the current one: with cur_ at 2 it takes index 2 and the old row
    // moves to 3.
    insertAt_ = cur_ < 0 ? 0 : cur_;
    state_ = TDataSetState::dsInsert;
    modified_ = false;
    bof_ = eof_ = false;
    Scrolled();
}

void TClientDataSet::Edit() {
    CheckActive();
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) return;
    if (rows_.empty()) {
        Insert();
        return;
    }
    // The copy takes the row's id and nested content along, so the stored row stays untouched
    // until Post and its bookmark remains good afterwards.
    buffer_ = rows_[static_cast<size_t>(cur_)];
    state_ = TDataSetState::dsEdit;
    modified_ = false;
}

void TClientDataSet::Post() {
    CheckActive();
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert)
        DatabaseError("Dataset not in edit or insert mode");
    // Checked before anything changes: if a value is lacking, the dataset stays in its mode with
    // the buffer intact, and the caller can fill the field and post again.
    for (const auto& f : fields_)
        if (f->Required() && !f->Calculated() && buffer_.Values[static_cast<size_t>(f->Index())].IsBlank())
            DatabaseError("Field " + Quoted(f->FieldName()) + " must have a value");
    if (state_ == TDataSetState::dsInsert) {
        buffer_.Id = nextId_++;
        rows_.insert(rows_.begin() + insertAt_, std::move(buffer_));
        cur_ = insertAt_;
    } else {
        rows_[static_cast<size_t>(cur_)] = std::move(buffer_);
    }
    buffer_ = {};
    state_ = TDataSetState::dsBrowse;
    modified_ = false;
    bof_ = eof_ = false;
    // Has to follow the change to rows_, because the parent receives a copy of the rows as they
    // are now.
    ContentChanged();
}

void TClientDataSet::Cancel() {
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
    buffer_ = {};
    state_ = TDataSetState::dsBrowse;
    modified_ = false;
    if (rows_.empty()) bof_ = eof_ = true;
    // Nested changes were held in the buffer as well; reloading the children from the stored row
    // takes them back.
    Scrolled();
}

void TClientDataSet::Delete() {
    CheckActive();
    // A row being inserted is not in rows_ yet, so deleting it only abandons the insert.
    if (state_ == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (rows_.empty()) DatabaseError("Cannot perform this operation on an empty dataset");
    buffer_ = {};
    state_ = TDataSetState::dsBrowse;
    modified_ = false;
    rows_.erase(rows_.begin() + cur_);
    // The cursor now stands on the row that followed. After deleting the last of three rows, cur_
    // goes from 2 to 1; after deleting the only row it becomes -1.
    if (cur_ >= static_cast<int>(rows_.size())) cur_ = static_cast<int>(rows_.size()) - 1;
    bof_ = eof_ = rows_.empty();
    ContentChanged();
    Scrolled();
}

void TClientDataSet::EmptyDataSet() {
    CheckActive();
    Cancel();
    rows_.clear();
    cur_ = -1;
    bof_ = eof_ = true;
    ContentChanged();
    Scrolled();
}

// Settles a pending edit: posted if a value was set, dropped if not. Post may throw over a missing
// required value, and the caller's move then does not take place.
void TClientDataSet::CheckBrowseMode() {
    CheckActive();
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) {
        if (modified_)
            Post();
        else
            Cancel();
    }
}

// ---- nested datasets ----

// The nested datasets show the nested rows of the current row.
void TClientDataSet::Scrolled() {
    // NestedChanged may start an insert on an empty parent, which leads here; reloading the child
    // at that moment would wipe out the change it is reporting.
    if (!hasNested_ || inNestedChange_) return;
    const TDataPacket::Row* row = CurrentRow();
    for (const auto& f : fields_) {
        if (!f->nested_) continue;
        TClientDataSet& child = *f->nested_;
        std::shared_ptr<const TDataPacket> content;
        if (row && static_cast<size_t>(f->Index()) < row->Nested.size())
            content = row->Nested[static_cast<size_t>(f->Index())];
        // While this flag is set the child reports nothing to its parent, so loading does not
        // count as an edit. It is cleared on the exception path too, or the child would stay
        // silent for good.
        child.syncing_ = true;
        try {
            // With no row or no nested content the child is still opened, empty but with its
            // fields.
            child.Open(f->def_.ChildDefs, content ? content->Rows : std::vector<TDataPacket::Row>{});
        } catch (...) {
            child.syncing_ = false;
            throw;
        }
        child.syncing_ = false;
    }
}

// Passes the whole content of a nested dataset up to its parent; a dataset without a parent does
// nothing here.
void TClientDataSet::ContentChanged() {
    if (parent_ && !syncing_) parent_->NestedChanged(parentField_, std::make_shared<TDataPacket>(Data()));
}

// A change in a child puts the parent row into edit mode and reaches the parent's rows only when
// the parent posts. That Post reports further up if the parent is itself nested.
void TClientDataSet::NestedChanged(int fieldIndex, std::shared_ptr<const TDataPacket> content) {
    inNestedChange_ = true;
    try {
        Edit();
    } catch (...) {
        inNestedChange_ = false;
        throw;
    }
    inNestedChange_ = false;
    buffer_.Nested.resize(fields_.size());
    buffer_.Nested[static_cast<size_t>(fieldIndex)] = std::move(content);
    // Without this, CheckBrowseMode would cancel the edit at the next move and the nested change
    // would be lost.
    modified_ = true;
}
