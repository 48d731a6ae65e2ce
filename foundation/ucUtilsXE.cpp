// UtilsXE: conversions between datasets, dataset XML and JSON.
#include "foundation/ucUtilsXE.h"

#include "foundation/ucGlobal.h"
#include "foundation/ucUtilsDS.h"
#include "foundation/ucUtilsJson.h"
#include "platform/dataset.h"
#include "platform/exceptions.h"
#include "platform/format.h"
#include "platform/json.h"
#include "platform/text.h"

namespace {

const char* const kEmpty = "(empty)"; // the token reader's text for a token without a value

// Unlike UtilsJson::qryToJson, this keeps a zero integer as a number and leaves texts untrimmed.
json::Value FieldToJson(const TField& f) {
    using enum TFieldType;
    switch (f.DataType()) {
    case ftString: return json::Value::String(f.AsString());
    case ftInteger: return json::Value::Number(f.AsInteger());
    case ftFloat:
    case ftBCD:
    case ftFMTBcd: return json::Value::Number(f.AsFloat());
    case ftBoolean: return json::Value::Boolean(f.AsBoolean());
    case ftDateTime: return json::Value::String(f.DisplayText());
    default: return json::Value::String(f.AsString());
    }
}

// The row object of the current row; `current` names the field being converted, for the error line.
json::Value RowObject(const TClientDataSet& ds, std::string* current = nullptr) {
    json::Value row = json::Value::Object();
    for (TField* f : ds.FieldList()) {
        // Set before the conversion, so that an exception leaves the failing field's name behind
        // for the caller.
        if (current) *current = f->FieldName();
        row.Add(f->FieldName(), FieldToJson(*f));
    }
    return row;
}

// Date test for a text about to become a field: dd/mm/yy, dd/mm/yyyy, with or without hh:nn:ss.
bool LooksLikeDate(const std::string& s) {
    // The lengths are 8 for dd/mm/yy and 10 for dd/mm/yyyy, plus 9 for a space and hh:nn:ss,
    // giving 17 and 19. Positions count from 1, so in 05/03/2024 the slashes stand at 3 and 6.
    int n = text::Length(s);
    if (n != 8 && n != 10 && n != 17 && n != 19) return false;
    if (text::CharAt(s, 3) != u'/' || text::CharAt(s, 6) != u'/') return false;
    TDateTime d;
    // The checks above look only at the shape; 31/02/2024 gets this far and is turned down by the
    // conversion.
    return TryStrToDateTime(s, d, FormatSettings()) && d.Value > 0;
}

TFieldType TypeOfToken(json::TokenType t) {
    switch (t) {
    case json::TokenType::Integer: return TFieldType::ftInteger;
    case json::TokenType::Float: return TFieldType::ftFloat;
    case json::TokenType::Boolean: return TFieldType::ftBoolean;
    case json::TokenType::Date: return TFieldType::ftDateTime;
    default: return TFieldType::ftString;
    }
}

// During JsonToCds this tells whether the object being read already has an open row, which decides
// between writing into it and starting one.
bool Editing(const TClientDataSet& ds) {
    return ds.State() == TDataSetState::dsEdit || ds.State() == TDataSetState::dsInsert;
}

// A new field for the row being read. The row of the current object is kept as the last row through the
// rebuild, the earlier rows get no value of it, and the reading goes on in that row.
void CreateField(TClientDataSet& ds, const std::string& name, const std::string& value, TFieldType type) {
    // The open row is posted before the structure changes, so the values already read for this
    // object are kept.
    if (Editing(ds)) {
        ds.Post();
    } else if (ds.Active()) {
        ds.Append(); // this value is the first of its object: its row starts here
        ds.Post();
    }
    if (type == TFieldType::ftString)
        UtilsDS::Campo_Insere(ds, name, Variant(value), type, 255, nullptr);
    else
        UtilsDS::Campo_Insere(ds, name, Variant(value), type);
    TField& f = ds.FieldByName(name);
    // The loop stops short of RecordCount because the last row belongs to the current object: with
    // three rows, rows 1 and 2 are cleared and row 3 keeps the value.
    for (int row = 1; row < ds.RecordCount(); ++row) {
        ds.SetRecNo(row);
        ds.Edit();
        f.Clear();
        ds.Post();
    }
    // Back in edit mode on the last row, the object's next values find it open and land in it; the
    // end of the object posts it.
    ds.SetRecNo(ds.RecordCount());
    ds.Edit();
}

} // namespace

std::string UtilsXE::RetornaObjeto(const std::string& pPacote, const std::string& psProperty) {
    json::Value obj = json::Value::Object();
    obj.Add("RET", json::Value::Number(int64_t{0}));
    // The packet becomes an escaped string, so a reader has to parse twice: [1] is stored as
    // "[1]", where UtilsJson::retObj would embed the array itself.
    obj.Add(psProperty, json::Value::String(pPacote));
    return obj.ToJson();
}

std::string UtilsXE::CdsToJson(TClientDataSet& Cds, const std::string& psProperty, bool pbRetornoPadrao) {
    std::string current;
    try {
        TControlsOff off(Cds);
        json::Value rows = json::Value::Array();
        for (Cds.First(); !Cds.Eof(); Cds.Next())
            rows.Add(RowObject(Cds, &current));
        // Once the rows are built no field is at fault, so a later failure is logged without a
        // name.
        current.clear();
        if (pbRetornoPadrao) return RetornaObjeto(rows.ToJson(), "OBJ");
        if (psProperty.empty()) return rows.ToJson();
        json::Value obj = json::Value::Object();
        obj.Add(psProperty, std::move(rows));
        return obj.ToJson();
    } catch (const std::exception& e) {
        EscreverLogErro("CdsToJson " + current + ": " + e.what());
        return {};
    }
}

std::string UtilsXE::CdsToJsonObject(const TClientDataSet& Cds) {
    return RowObject(Cds).ToJson();
}

std::string UtilsXE::CdsXmlToJson(const std::string& psParametro, const std::string& psProperty) {
    TClientDataSet ds;
    // This load happens outside CdsToJson's try block, which is why its errors reach the caller.
    ds.SetXMLData(psParametro);
    return CdsToJson(ds, psProperty, false);
}

std::string UtilsXE::CdsXmlToJsonWRITER(TClientDataSet& Cds, const std::string& psProperty) {
    // There is no catch here, so unlike CdsToJson a failing field raises to the caller.
    TControlsOff off(Cds);
    json::Value rows = json::Value::Array();
    for (Cds.First(); !Cds.Eof(); Cds.Next()) {
        json::Value row = json::Value::Object();
        for (TField* f : Cds.FieldList())
            row.Add(f->FieldName(), json::Value::String(f->AsString()));
        rows.Add(std::move(row));
    }
    json::Value obj = json::Value::Object();
    obj.Add(psProperty, std::move(rows));
    return obj.Format(2);
}

void UtilsXE::JsonToCds(std::unique_ptr<TClientDataSet>& Cds, const std::string& psJson,
                        const std::string& psProperty, bool pbPermiteInserirCampo, bool pbLimpar) {
    json::TokenReader reader(psJson);
    // Reading starts switched off only when the property's text occurs somewhere in the JSON; the
    // loop then switches it on at the member of that name.
    bool active = psProperty.empty() || psJson.find(psProperty) == std::string::npos;
    UtilsDS::Criar(Cds);
    TClientDataSet& ds = *Cds;
    if (pbLimpar) UtilsDS::Limpar(&ds, false, false);

    // A name and its value wait here until a later token shows the value is finished. In
    // {"A":1,"B":2}, A is stored when the name B arrives and B when the object ends.
    std::string pendingName, pendingValue, recordedPath;
    bool valuePending = false;
    TFieldType pendingType = TFieldType::ftUnknown;
    int objects = 0;

    auto store = [&](const std::string& path) {
        // The try covers a single value, and the resets after it run either way, so one bad value
        // does not stop the rest of the reading.
        try {
            if (pendingValue != kEmpty) {
                if (TField* f = Editing(ds) ? ds.FindField(pendingName) : nullptr) {
                    f->SetValue(Variant(pendingValue));
                } else if (UtilsDS::Campo_Existe(&ds, pendingName)) {
                    // The first object gets no row when it opens, so its first storable value
                    // appends one here if the field exists; for a new field CreateField does it.
                    if (!Editing(ds)) {
                        ds.Append();
                        ds.FieldByName(pendingName).SetValue(Variant(pendingValue));
                    }
                } else if (pbPermiteInserirCampo) {
                    // Only string tokens are tested for a date, so "05/03/2024" creates a
                    // date-time field while numbers and Booleans keep their token's type.
                    TFieldType type = pendingType == TFieldType::ftString && LooksLikeDate(pendingValue)
                                          ? TFieldType::ftDateTime
                                          : pendingType;
                    CreateField(ds, pendingName, pendingValue, type);
                }
            }
        } catch (const std::exception& e) {
            EscreverLogErro("JsonToCds " + text::TrechoLog(pendingName) + " - " +
                            text::TrechoLog(pendingValue) + ": " + text::TrechoLog(e.what()));
        }
        recordedPath = path;
        pendingName.clear();
        valuePending = false;
        pendingType = TFieldType::ftUnknown;
    };

    while (reader.Read()) {
        json::TokenType t = reader.Type();
        if (!psProperty.empty() && t == json::TokenType::PropertyName && reader.Text() == psProperty) {
            active = true;
            // Skipping the rest keeps the property's own name from being taken as a field name.
            continue;
        }
        if (!active) continue;
        if (t == json::TokenType::EndArray) break;
        if (t == json::TokenType::StartArray) continue;
        if (t == json::TokenType::StartObject) {
            // Objects after the first get their row at once, even if no value follows.
            if (objects > 0) ds.Append();
            ++objects;
            continue;
        }
        // A changed path means the reader has moved past the pending value. The second test
        // catches an object's last value even when the path equals the recorded one. Storing must
        // precede the switch, which would overwrite the pending name or post the row.
        if ((valuePending && reader.Path() != recordedPath) ||
            (t == json::TokenType::EndObject && !pendingName.empty()))
            store(reader.Path());
        switch (t) {
        case json::TokenType::EndObject:
            // A first object whose values were all null or had no usable field never opened a row,
            // hence the test.
            if (Editing(ds)) ds.Post();
            break;
        case json::TokenType::PropertyName: pendingName = reader.Text(); break;
        case json::TokenType::Null:
            // The marker makes store skip the write but still clear the pending state.
            pendingValue = kEmpty;
            pendingType = TFieldType::ftString;
            valuePending = true;
            break;
        case json::TokenType::Float:
            // The literal passes through a double, so 1.50 becomes 1.5 with the process's decimal
            // separator; integers keep their token text.
            pendingValue = FloatToStr(json::Value::NumberLiteral(reader.Text()).AsDouble());
            pendingType = TFieldType::ftFloat;
            valuePending = true;
            break;
        case json::TokenType::Integer:
        case json::TokenType::String:
        case json::TokenType::Boolean:
        case json::TokenType::Date:
            pendingValue = reader.Text();
            pendingType = TypeOfToken(t);
            valuePending = true;
            break;
        default: break;
        }
    }
}

void UtilsXE::JsonArrayToCds(std::unique_ptr<TClientDataSet>& Cds, const std::string& psJson,
                             const std::string& psProperty, bool pbPermiteInserirCampo, bool pbLimpar) {
    if (psJson.empty()) {
        UtilsDS::Limpar(Cds.get(), false, false);
        return;
    }
    // Parsing comes before the clearing, so JSON of another kind raises with the existing rows
    // intact. Text that is not JSON passes on and still empties the dataset when pbLimpar is set.
    std::optional<json::Value> array = UtilsJson::newJsonArray(psJson);
    if (pbLimpar) UtilsDS::Limpar(Cds.get(), false, false);
    // Clearing is off in these calls so that rows add up across elements.
    if (array)
        for (const json::Value& element : array->Items())
            JsonToCds(Cds, element.ToJson(), psProperty, pbPermiteInserirCampo, false);
    // Without elements nothing here creates the dataset, so it may still be null.
    if (Cds && Cds->Active()) Cds->First();
}

std::string UtilsXE::JsonToXml(const std::string& psJson, const std::string& psProperty) {
    std::unique_ptr<TClientDataSet> ds;
    // Fields may be created because the new dataset has none; JsonToCds also fills the null
    // pointer before it is used below.
    JsonToCds(ds, psJson, psProperty, true, true);
    return ds->XMLData();
}
