#pragma once
// The in-memory dataset: field definitions, rows, a cursor with the browse/edit/insert states, field values
// as Variants, and its data packet read and written whole, as XML or in a compact binary form of our own.
// It behaves as the old platform's client dataset did where the program relies on it: fields are looked up
// without case of A-Z, moving the cursor posts a pending change, Eof/Bof follow the same rules, errors carry
// the same texts ("Field 'X' not found", "Dataset not in edit or insert mode", ...).
#include "platform/fieldtypes.h"
#include "platform/variant.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TClientDataSet;

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };
enum class TDataPacketFormat { dfBinary, dfXML };

struct TFieldDef {
    std::string Name;
    TFieldType DataType = TFieldType::ftUnknown;
    // Characters for texts, bytes for byte fields, decimals for BCD fields; 0 for the rest.
    int Size = 0;
    // Digits of BCD fields (0: the default of 32).
    int Precision = 0;
    bool Required = false;
    // A calculated field holds a value the program sets; it is not part of the XML data packet.
    bool Calculated = false;
    // Definitions of the nested dataset of an ftDataSet field.
    std::vector<TFieldDef> ChildDefs;
};

class TFieldDefs {
public:
    // Raises EDatabaseError "Duplicate field name 'X'" when the name (without case) is already defined.
    TFieldDef& Add(const std::string& name, TFieldType type, int size = 0, bool required = false);
    TFieldDef& Add(const TFieldDef& def);
    int Count() const { return static_cast<int>(items_.size()); }
    TFieldDef& operator[](int i) { return items_.at(static_cast<size_t>(i)); }
    const TFieldDef& operator[](int i) const { return items_.at(static_cast<size_t>(i)); }
    int IndexOf(const std::string& name) const; // -1 when not defined
    const TFieldDef* Find(const std::string& name) const;
    void Delete(int i);
    void Clear() { items_.clear(); }
    const std::vector<TFieldDef>& Items() const { return items_; }
    std::vector<TFieldDef>::const_iterator begin() const { return items_.begin(); }
    std::vector<TFieldDef>::const_iterator end() const { return items_.end(); }

private:
    std::vector<TFieldDef> items_;
};

// A dataset's whole content (structure and rows) as one value: copied from one dataset into another
// (TClientDataSet::Data / SetData), cheap to copy because nested contents are shared.
struct TDataPacket {
    struct Row {
        uint64_t Id = 0;
        std::vector<Variant> Values; // one per field; Null for a null value
        // For ftDataSet fields: the nested content (null pointer: no rows).
        std::vector<std::shared_ptr<const TDataPacket>> Nested;
    };
    std::vector<TFieldDef> Defs;
    std::vector<Row> Rows;
};

class TField {
public:
    const std::string& FieldName() const { return def_.Name; }
    TFieldType DataType() const { return def_.DataType; }
    int Size() const { return def_.Size; }
    int Precision() const { return def_.Precision; }
    bool Required() const { return def_.Required; }
    bool Calculated() const { return def_.Calculated; }
    int Index() const { return index_; }
    TClientDataSet& DataSet() const { return *owner_; }
    bool IsNumeric() const;

    // Masks of numeric fields, as format patterns ("#,###,##0.00").
    std::string DisplayFormat;
    std::string EditFormat;
    // Free mark of the program (a blob field tagged 1 holds JSON text).
    int Tag = 0;

    bool IsNull() const;
    // The value as a Variant of the field's kind (integer, double, text, Boolean, date-time); Null when null.
    Variant Value() const;
    // Null and empty clear the field; other values are converted to the field's type.
    void SetValue(const Variant& v);
    void Clear();

    // Null reads as "", 0, false and the zero date. A conversion the type does not allow raises
    // EDatabaseError "Cannot access field 'X' as type T"; a text that does not convert raises the
    // platform's conversion error.
    std::string AsString() const;
    int32_t AsInteger() const;
    int64_t AsLargeInt() const;
    double AsFloat() const;
    TDateTime AsDateTime() const;
    bool AsBoolean() const;
    // Display text: numbers with the display mask when one is set, the rest as AsString.
    std::string DisplayText() const;

    // An empty text clears every field that is not a text field.
    void SetAsString(const std::string& v);
    void SetAsInteger(int32_t v);
    void SetAsLargeInt(int64_t v);
    void SetAsFloat(double v);
    void SetAsDateTime(TDateTime v);
    void SetAsBoolean(bool v);

    // The nested dataset of an ftDataSet field: it shows the nested rows of the owner's current row, and
    // changing it puts the owner into edit state. Raises for other field types.
    TClientDataSet& NestedDataSet();

    TField(TClientDataSet* owner, TFieldDef def, int index);
    ~TField();
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

private:
    friend class TClientDataSet;
    [[noreturn]] void AccessError(const char* type) const;
    const Variant& Raw() const;
    void Store(Variant v);

    TClientDataSet* owner_;
    TFieldDef def_;
    int index_;
    std::unique_ptr<TClientDataSet> nested_;
};

class TClientDataSet {
public:
    TClientDataSet();
    explicit TClientDataSet(std::string name);
    virtual ~TClientDataSet();
    TClientDataSet(const TClientDataSet&) = delete;
    TClientDataSet& operator=(const TClientDataSet&) = delete;

    // Component name, shown by some messages.
    std::string Name;
    TFieldDefs FieldDefs;

    // ---- opening and closing ----
    // Creates the fields from FieldDefs and opens the dataset without rows. Raises on an open dataset, on
    // no definitions, on an unknown field type.
    void CreateDataSet();
    // Closes the dataset: its fields and rows are gone, FieldDefs stay.
    void Close();
    bool Active() const { return state_ != TDataSetState::dsInactive; }
    TDataSetState State() const { return state_; }

    // ---- content as one value ----
    TDataPacket Data() const;
    // Opens the dataset with that content; FieldDefs become the packet's definitions.
    void SetData(const TDataPacket& p);
    // Data set to null: closes and drops the structure and the rows.
    void ClearData();
    // The XML data packet; an inactive dataset gives an empty text.
    std::string XMLData() const;
    // Raises EDatabaseError "Mismatch in datapacket" (with the reason) for text that is not a data packet.
    void SetXMLData(const std::string& xml);
    std::string SaveToString(TDataPacketFormat format) const;
    // Reads either form (recognised by its first bytes).
    void LoadFromString(const std::string& packet);
    // Raises EFOpenError/EInOutError when the file cannot be written or read.
    void SaveToFile(const std::string& path, TDataPacketFormat format = TDataPacketFormat::dfBinary) const;
    void LoadFromFile(const std::string& path);

    // ---- fields ----
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    TField& Fields(int i) const { return *fields_.at(static_cast<size_t>(i)); }
    // nullptr when there is no field of that name (without case of A-Z).
    TField* FindField(const std::string& name) const;
    // Raises EDatabaseError "Field 'X' not found".
    TField& FieldByName(const std::string& name) const;
    std::vector<TField*> FieldList() const;

    // ---- cursor ----
    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    // Current row from 1; 0 when there is none.
    int RecNo() const;
    void SetRecNo(int n);
    int RecordCount() const;
    bool IsEmpty() const;
    // Position that stays valid while the row exists, whatever else is inserted or deleted.
    uint64_t GetBookmark() const;
    bool BookmarkValid(uint64_t bookmark) const;
    void GotoBookmark(uint64_t bookmark);

    // ---- changes ----
    void Append();
    void Insert();
    // On a dataset without rows, Edit inserts.
    void Edit();
    // Raises "Field 'X' must have a value" for a required field left null.
    void Post();
    void Cancel();
    void Delete();
    void EmptyDataSet();
    // Posts a pending change that was modified, cancels one that was not.
    void CheckBrowseMode();
    bool Modified() const { return modified_; }

    // ---- attached views ----
    void DisableControls() { ++controlsDisabled_; }
    void EnableControls() {
        if (controlsDisabled_ > 0) --controlsDisabled_;
    }
    bool ControlsDisabled() const { return controlsDisabled_ > 0; }

private:
    friend class TField;
    void CheckActive() const;
    void Open(const std::vector<TFieldDef>& defs, std::vector<TDataPacket::Row> rows);
    void BuildFields(const std::vector<TFieldDef>& defs);
    TDataPacket::Row NewRow() const;
    const TDataPacket::Row* CurrentRow() const;
    TDataPacket::Row* WritableRow(const TField& f);
    void Scrolled();
    void NestedChanged(int fieldIndex, std::shared_ptr<const TDataPacket> content);
    void ContentChanged();

    TDataSetState state_ = TDataSetState::dsInactive;
    std::vector<std::unique_ptr<TField>> fields_;
    std::vector<TDataPacket::Row> rows_;
    TDataPacket::Row buffer_; // the row being edited or inserted
    int cur_ = -1;            // index of the current row; -1 when there is none
    int insertAt_ = 0;        // where a pending insert goes
    bool eof_ = true;
    bool bof_ = true;
    bool modified_ = false;
    uint64_t nextId_ = 1;
    int controlsDisabled_ = 0;
    // Set for the nested dataset of an ftDataSet field.
    TClientDataSet* parent_ = nullptr;
    int parentField_ = -1;
    bool syncing_ = false;
    bool inNestedChange_ = false;
    bool hasNested_ = false;
};

// Switches a dataset's attached views off for a scope.
class TControlsOff {
public:
    explicit TControlsOff(TClientDataSet& ds) : ds_(ds) { ds_.DisableControls(); }
    ~TControlsOff() { ds_.EnableControls(); }
    TControlsOff(const TControlsOff&) = delete;
    TControlsOff& operator=(const TControlsOff&) = delete;

private:
    TClientDataSet& ds_;
};

// Raises EDatabaseError with the old platform's texts.
[[noreturn]] void DatabaseError(const std::string& message);
