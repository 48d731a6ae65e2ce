/*
 * Writes an object as JSON and fills one from JSON by walking the property table of its dynamic
 * class. Writing reads each readable property as a Variant and picks the JSON form by the
 * property's kind. Reading matches each member to a property, lets LerValor build a Variant from
 * the JSON value or raise EConvertError, and stores it with SetValue, so setters run.
 */
#include "platform/rtti_json.h"

#include "platform/datetime.h"
#include "platform/exceptions.h"

namespace rtti {

namespace {

// Dates share tkFloat with plain numbers, so only the type name tells them apart; both directions
// test this before switching on the kind.
bool EhDataHora(const TRttiProperty& p) {
    const std::string& t = p.TypeName();
    return t == "TDateTime" || t == "TDate" || t == "TTime";
}

// Being noreturn, it can end a case in LerValor without a break: control never falls into the next
// case.
[[noreturn]] void NaoConverte(const TRttiProperty& p, const json::Value& v) {
    throw EConvertError("Cannot convert JSON " + std::string(v.KindName()) + " into property " + p.Name() +
                        " of type " + p.TypeName());
}

Variant LerValor(const TRttiProperty& p, const json::Value& v) {
    // Empty makes SetValue store the type's zero value, so a null member resets its property,
    // while an absent member leaves it untouched.
    if (v.IsNull()) return Variant();
    if (EhDataHora(p)) {
        TDateTime dt;
        if (v.IsString() &&
            (TryParseIsoDateTime(v.AsString(), dt) || TryStrToDateTime(v.AsString(), dt, FormatSettings())))
            return Variant(dt);
        if (v.IsNumber()) return Variant(TDateTime(v.AsDouble()));
        NaoConverte(p, v);
    }
    switch (p.Kind()) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkInt64: {
        int64_t i;
        if (v.IsNumber() && v.TryGetInt64(i)) return Variant(static_cast<long long>(i));
        // Text holding a whole number is accepted here but not under tkFloat: "12" fills an
        // Integer property and raises for a Real one.
        if (v.IsString() && TryStrToInt64(v.AsString(), i)) return Variant(static_cast<long long>(i));
        NaoConverte(p, v);
    }
    case TTypeKind::tkFloat:
        if (v.IsNumber()) return Variant(v.AsDouble());
        NaoConverte(p, v);
    case TTypeKind::tkEnumeration:
        if (p.TypeName() == "Boolean" && v.IsBoolean()) return Variant(v.IsTrue());
        if (int64_t i; v.IsNumber() && v.TryGetInt64(i)) return Variant(static_cast<long long>(i));
        NaoConverte(p, v);
    case TTypeKind::tkUString:
        if (v.IsObject() || v.IsArray()) NaoConverte(p, v);
        return Variant(v.ValueText());
    case TTypeKind::tkVariant:
        if (v.IsString()) return Variant(v.AsString());
        if (v.IsBoolean()) return Variant(v.IsTrue());
        // The integer test comes first because the AsDouble line below would take every number.
        if (int64_t i; v.IsNumber() && v.TryGetInt64(i)) return Variant(static_cast<long long>(i));
        if (v.IsNumber()) return Variant(v.AsDouble());
        NaoConverte(p, v);
    default: NaoConverte(p, v);
    }
}

} // namespace

std::string JsonName(const std::string& propertyName) {
    std::string n = propertyName;
    // "Fechado" becomes "fechado"; "cai_ds_pdv" stays as it is.
    if (!n.empty() && n[0] >= 'A' && n[0] <= 'Z') n[0] = static_cast<char>(n[0] - 'A' + 'a');
    return n;
}

json::Value ObjectToJson(const TObject& o) {
    json::Value r = json::Value::Object();
    for (const TRttiProperty* p : o.ClassType().Properties()) {
        if (!p->IsReadable()) continue;
        const Variant v = p->GetValue(o);
        // Stays at its initial null unless a case assigns it, as with a Variant property whose
        // value is blank.
        json::Value m;
        if (EhDataHora(*p)) {
            // The T is quoted to be copied literally, and minutes are nn because mm is the month.
            m = json::Value::String(FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss.zzz", v.AsDateTime()));
        } else {
            switch (p->Kind()) {
            case TTypeKind::tkInteger:
            case TTypeKind::tkInt64: m = json::Value::Number(v.AsInt64()); break;
            case TTypeKind::tkFloat: m = json::Value::Number(v.AsDouble()); break;
            case TTypeKind::tkUString: m = json::Value::String(v.AsString()); break;
            case TTypeKind::tkEnumeration:
                m = p->TypeName() == "Boolean" ? json::Value::Boolean(v.AsBoolean())
                                               : json::Value::Number(v.AsInt64());
                break;
            case TTypeKind::tkVariant:
                if (v.Type() == TVarType::Integer)
                    m = json::Value::Number(v.AsInt64());
                else if (v.Type() == TVarType::Double)
                    m = json::Value::Number(v.AsDouble());
                else if (v.Type() == TVarType::Boolean)
                    m = json::Value::Boolean(v.AsBoolean());
                else if (!v.IsBlank())
                    m = json::Value::String(v.AsString());
                break;
            default: break; // object references and the rest: null
            }
        }
        r.Add(JsonName(p->Name()), std::move(m));
    }
    return r;
}

void JsonToObject(const json::Value& objeto, TObject& o) {
    if (!objeto.IsObject()) throw EInvalidCast("Invalid class typecast");
    const TRttiClass& c = o.ClassType();
    for (const json::Member& m : objeto.Members()) {
        // Names differ from the JSON names only in the case of their first letter.
        const TRttiProperty* alvo = c.FindProperty(m.name);
        // Object references are skipped even when writable, since their stored-member setter
        // accepts only Empty.
        if (!alvo || !alvo->IsWritable() || alvo->Kind() == TTypeKind::tkClass) continue;
        if (m.value.IsObject() || m.value.IsArray()) continue;
        // Members are stored one by one: if two names differ only in case, the later one wins, and
        // an exception leaves the earlier ones applied.
        alvo->SetValue(o, LerValor(*alvo, m.value));
    }
}

} // namespace rtti
