/*
 * Builds and reads reply packets and turns query rows and dataset records into JSON. Replies grow
 * from one object holding RET, except in the text overload of retObj, which joins strings. Reading
 * a member by name goes through a parse that gives nothing for text that is not JSON but throws
 * for JSON of the wrong kind, so callers must be ready for both outcomes. The query functions move
 * the caller's cursor or read only its current row, while the dataset functions either restore the
 * position or walk a copy.
 */
#include "foundation/ucUtilsJson.h"

#include "platform/dataset.h"
#include "platform/dataset_filter.h"
#include "platform/dataset_json.h"
#include "platform/db.h"
#include "platform/exceptions.h"
#include "platform/rtti_json.h"
#include "platform/text.h"

namespace {

// An empty parse result passes straight through and only a kind mismatch throws: with Object asked
// for, "abc" gives nothing while "[1]" raises.
std::optional<json::Value> ParseAs(const std::string& text, json::Kind kind) {
    std::optional<json::Value> v = json::TryParse(text);
    if (v && v->kind() != kind) throw EInvalidCast("Invalid class typecast");
    return v;
}

json::Value Packet(int ret) {
    json::Value p = json::Value::Object();
    p.Add("RET", json::Value::Number(ret));
    return p;
}

} // namespace

std::string UtilsJson::retOk() {
    return Packet(0).ToJson();
}

std::string UtilsJson::retMen(const std::string& pMenssagem) {
    json::Value p = Packet(1);
    p.Add("MEN", json::Value::String(pMenssagem));
    return p.ToJson();
}

std::string UtilsJson::retObj(std::optional<json::Value> pPacote) {
    json::Value p = Packet(0);
    if (pPacote) p.Add("OBJ", std::move(*pPacote));
    return p.ToJson();
}

// The text goes in as it stands, so any JSON kind fits: [1,2] gives {"RET": 0, "OBJ": [1,2]}. The
// other overload writes its packet through ToJson instead.
std::string UtilsJson::retObj(const std::string& pPacote) {
    return "{\"RET\": 0, \"OBJ\": " + pPacote + "}";
}

std::string UtilsJson::montaOBJ(const std::string& pPacote) {
    std::optional<json::Value> obj = newJsonObject(pPacote);
    if (!obj) return "{}";
    json::Value p = json::Value::Object();
    p.Add("OBJ", std::move(*obj));
    return p.ToJson();
}

bool UtilsJson::isRetObjOK(const std::string& pPacote) {
    // An absent RET reads as empty text and so counts as not OK.
    return getValueTag(pPacote, "RET") == "0";
}

std::string UtilsJson::getMen(const std::string& pPacote) {
    return getValueTag(pPacote, "MEN");
}

std::string UtilsJson::getValueTag(const std::string& pJson, const std::string& pTag) {
    // This search spares a parse, and it also means a JSON array that lacks the tag's text gives
    // empty instead of raising. A hit may lie inside some value, so the parsed lookup still
    // decides.
    if (pJson.find(pTag) == std::string::npos) return {};
    std::optional<json::Value> obj = newJsonObject(pJson);
    return obj ? getValueTag(*obj, pTag) : std::string();
}

std::string UtilsJson::getValueTag(const json::Value& pJson, const std::string& pTag) {
    const json::Value* v = pJson.Get(pTag);
    return v ? v->ValueText() : std::string();
}

std::optional<json::Value> UtilsJson::getJsonObjetctByTag(const std::string& Tag, const std::string& Pacote) {
    if (Pacote.empty()) throw Exception("O pacote JSON vazio.");
    if (Tag.empty()) throw Exception("Tag a ser lida no pacote JSON não foi informada.");
    json::Value packet = json::Parse(Pacote);
    if (!packet.IsObject()) throw EInvalidCast("Invalid class typecast");
    json::Value* v = packet.Get(Tag);
    if (!v) return std::nullopt;
    if (!v->IsObject()) throw EInvalidCast("Invalid class typecast");
    // The value is moved out because it lives inside the local packet, which is destroyed on
    // return.
    return std::move(*v);
}

std::optional<json::Value> UtilsJson::newJsonObject(const std::string& json) {
    return ParseAs(json, json::Kind::Object);
}

std::optional<json::Value> UtilsJson::newJsonArray(const std::string& json) {
    return ParseAs(json, json::Kind::Array);
}

json::Value UtilsJson::jsonBoolean(bool pBoolean) {
    return json::Value::Boolean(pBoolean);
}

json::Value UtilsJson::ObjectToJSON(const rtti::TObject& AData) {
    return rtti::ObjectToJson(AData);
}

json::Value UtilsJson::qryToJson(const db::Result& qry) {
    json::Value row = json::Value::Object();
    for (int i = 0; i < qry.FieldCount(); ++i) {
        db::Field f = qry.Fields(i);
        std::string name = text::UpperCase(f.FieldName());
        // ftAutoInc and ftCurrency have no case here and go as trimmed text, whereas GetJSONArray
        // writes them as numbers.
        switch (f.DataType()) {
        case TFieldType::ftInteger:
            // A zero (or null) integer goes as its text, not as a number: the readers of these rows
            // rely on it.
            if (int32_t v = f.AsInteger(); v != 0)
                row.Add(std::move(name), json::Value::Number(v));
            else
                row.Add(std::move(name), json::Value::String(text::Trim(f.AsString())));
            break;
        case TFieldType::ftFloat:
        case TFieldType::ftSingle:
        case TFieldType::ftExtended:
        case TFieldType::ftBCD:
        case TFieldType::ftFMTBcd: row.Add(std::move(name), json::Value::Number(f.AsFloat())); break;
        case TFieldType::ftBoolean: row.Add(std::move(name), json::Value::Boolean(f.AsBoolean())); break;
        default: row.Add(std::move(name), json::Value::String(text::Trim(f.AsString())));
        }
    }
    return row;
}

json::Value UtilsJson::qryToJsonArray(db::Result& qry) {
    json::Value rows = json::Value::Array();
    // An empty query returns before any cursor movement.
    if (qry.IsEmpty()) return rows;
    for (qry.First(); !qry.Eof(); qry.Next())
        rows.Add(qryToJson(qry));
    return rows;
}

std::optional<json::Value> UtilsJson::JCDSparaJArray(TJsonDataSet& JCDS, std::optional<json::Value> jarray) {
    try {
        if (!jarray) jarray = json::Value::Array();
        // Leaving here, before the guard exists, keeps an empty dataset's cursor and controls
        // untouched.
        if (JCDS.RecordCount() == 0) return jarray;
        // Back to the remembered record and the controls on again, however the walk ends.
        struct Restore {
            TJsonDataSet& ds;
            uint64_t bookmark;
            ~Restore() {
                // An exception leaving a destructor during unwinding would end the program, so a
                // failed reposition is swallowed. EnableControls sits after this block and
                // therefore still runs.
                try {
                    if (ds.BookmarkValid(bookmark)) ds.GotoBookmark(bookmark);
                } catch (...) {
                }
                ds.EnableControls();
            }
        } restore{JCDS, JCDS.GetBookmark()};
        // The guard above is built first, so its bookmark is the record from before the walk and
        // its destructor matches this call.
        JCDS.DisableControls();
        for (JCDS.First(); !JCDS.Eof(); JCDS.Next())
            jarray->Add(JCDS.getDataJSON(false));
        return jarray;
    } catch (...) {
        // The array was taken by value, so rows appended before the failure are lost with it: the
        // caller gets the complete array or nothing.
        return std::nullopt;
    }
}

json::Value UtilsJson::GetJSONArray(const TClientDataSet& JCDS, const std::string& campo,
                                    const std::string& filtro) {
    json::Value values = json::Value::Array();
    if (JCDS.RecordCount() == 0) return values;
    TClientDataSet copy;
    copy.SetData(JCDS.Data());
    // The filter is bound to the copy and tests whichever record the copy stands on, so it has to
    // be asked during the walk.
    std::optional<TDataSetFilter> filter;
    if (!filtro.empty()) filter.emplace(filtro, copy);
    std::vector<int> passing;
    for (copy.First(); !copy.Eof(); copy.Next())
        if (!filter || filter->Matches()) passing.push_back(copy.RecNo());
    // Returning before the field lookup means an unknown campo raises only when at least one
    // record passes.
    if (passing.empty()) return values;

    const TField& f = copy.FieldByName(campo);
    // f reads the copy's current record, so each SetRecNo changes what it yields. If records 1 and
    // 3 of three pass, the values come out in that order.
    for (int recNo : passing) {
        copy.SetRecNo(recNo);
        switch (f.DataType()) {
        case TFieldType::ftInteger:
        case TFieldType::ftAutoInc: values.Add(json::Value::Number(f.AsInteger())); break;
        case TFieldType::ftFloat:
        case TFieldType::ftCurrency:
        case TFieldType::ftSingle:
        case TFieldType::ftExtended: values.Add(json::Value::Number(f.AsFloat())); break;
        default: values.Add(json::Value::String(f.AsString()));
        }
    }
    return values;
}
