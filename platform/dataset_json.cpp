/*
 * Writes the current row of a dataset as JSON and counts end-of-data reads to break loops that
 * never finish. Each field that is not calculated passes through one chain of type tests, which
 * picks the member's form or leaves it out. EnviarNull decides whether nulls, integer zeros and
 * empty texts appear, while the Converter argument picks the naming and the date format. The
 * end-of-data count lives in the object and carries over from one loop to the next until an end is
 * reached or the guard raises.
 */
#include "platform/dataset_json.h"

#include "platform/exceptions.h"
#include "platform/format.h"
#include "platform/text.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

constexpr int64_t kMaxEofReads = 2147483647;

} // namespace

std::string TJsonDataSet::DataHoraIso8601(TDateTime dt) {
    TDateTimeParts p = DecodeDateTime(dt);
    std::tm tm{};
    tm.tm_year = p.Year - 1900, tm.tm_mon = p.Month - 1, tm.tm_mday = p.Day;
    // The -1 lets mktime work out whether daylight saving applied at that moment, so the offset
    // fits the date and not today.
    tm.tm_hour = p.Hour, tm.tm_min = p.Minute, tm.tm_sec = p.Second, tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    std::tm local{};
    localtime_r(&t, &local);
    long off = local.tm_gmtoff / 60;
    // The sign is taken before the division into hours, where an offset such as -30 minutes would
    // become 0 and lose it. An offset of -10800 seconds gives -180 minutes and then "-03:00".
    char sign = off < 0 ? '-' : '+';
    off = std::labs(off);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%c%02ld:%02ld", sign, off / 60, off % 60);
    return FormatDateTime("yyyy\"-\"mm\"-\"dd\"T\"hh\":\"nn\":\"ss\".\"zzz", dt) + buf;
}

void TJsonDataSet::First() {
    if (Active() && !IsEmpty()) TClientDataSet::First();
}

bool TJsonDataSet::Eof() {
    if (TClientDataSet::Eof()) {
        qtdInteracaoEof_ = 0;
        return true;
    }
    // Moving to another row does not touch the count; only the end of data, the exception or the
    // setter changes it.
    if (++qtdInteracaoEof_ > kMaxEofReads) {
        qtdInteracaoEof_ = 0;
        throw Exception("Loop infinito detectado em " + Name + ". Entre em contato com o suporte.");
    }
    return false;
}

std::string TJsonDataSet::NomeParaParametro(const std::string& name) {
    if (name.find('_') == std::string::npos) return text::LowerCase(name);
    std::string out;
    bool upper = false;
    for (char c : name) {
        if (c == '_') {
            upper = true;
            continue;
        }
        // Underscores are dropped and only mark the next letter, so "_ID" gives "Id" and "A__B"
        // gives "aB".
        out += upper ? text::UpperCase(std::string(1, c)) : text::LowerCase(std::string(1, c));
        upper = false;
    }
    return out;
}

void TJsonDataSet::getDataJSON(json::Value& obj, bool Converter) const {
    using enum TFieldType;
    for (TField* f : FieldList()) {
        if (f->Calculated()) continue;
        std::string name = Converter ? NomeParaParametro(f->FieldName()) : text::UpperCase(f->FieldName());
        TFieldType t = f->DataType();
        // With EnviarNull off, a null is not caught here and goes on to the branch of its type.
        if (EnviarNull && f->IsNull()) {
            obj.Add(name, json::Value::Null());
        } else if (IsIntegerFieldType(t)) {
            if (f->AsLargeInt() != 0 || EnviarNull) obj.Add(name, json::Value::Number(f->AsLargeInt()));
        } else if (t == ftBoolean) {
            obj.Add(name, json::Value::Boolean(f->AsBoolean()));
        } else if (t == ftFloat || t == ftExtended || t == ftSingle || t == ftCurrency) {
            obj.Add(name, json::Value::Number(f->AsFloat()));
        } else if (t == ftLargeint) {
            obj.Add(name, json::Value::Number(f->AsLargeInt()));
        } else if (t == ftDate) {
            // A zero date adds no member even with EnviarNull on. Times have no such test, since
            // zero is midnight.
            if (!f->AsDateTime().IsZero())
                obj.Add(name,
                        json::Value::String(Converter ? FormatDateTime("yyyy\"-\"mm\"-\"dd", f->AsDateTime())
                                                      : f->AsString()));
        } else if (t == ftTime) {
            obj.Add(name, json::Value::String(Converter ? FormatDateTime("hh\":\"nn\":\"ss", f->AsDateTime())
                                                        : f->AsString()));
        } else if (t == ftDateTime || t == ftTimeStamp) {
            if (!f->AsDateTime().IsZero())
                obj.Add(name,
                        json::Value::String(Converter ? DataHoraIso8601(f->AsDateTime()) : f->AsString()));
        } else {
            std::string s = f->AsString();
            if (s.empty()) {
                if (EnviarNull) obj.Add(name, json::Value::Null());
            } else if (f->Tag == 1 && (t == ftBlob || t == ftMemo || t == ftWideMemo || t == ftGraphic)) {
                // A blob tagged 1 holds JSON text and goes in as that value; text that is no JSON goes in as
                // text.
                auto v = json::TryParse(s);
                obj.Add(name, v ? std::move(*v) : json::Value::String(s));
            } else {
                obj.Add(name, json::Value::String(s));
            }
        }
    }
}

json::Value TJsonDataSet::getDataJSON(bool Converter) const {
    json::Value obj = json::Value::Object();
    getDataJSON(obj, Converter);
    return obj;
}
