/*
 * Turns the value a variant holds into text, a number, a Boolean or a date-time, or raises when it
 * cannot. Each conversion switches on Type(), the index of the held std::variant alternative cast
 * to TVarType, and reads that alternative with std::get. The enum and the list of alternatives
 * must therefore keep the same order, or std::get throws std::bad_variant_access. Null ends in
 * CannotConvert in every conversion; VarToStr answers blank values before AsString can raise.
 */
#include "platform/variant.h"

#include "platform/exceptions.h"
#include "platform/format.h"
#include "platform/text.h"

#include <cmath>

namespace {
// Never returns, so the Null cases and the failed text cases need no break or return after the
// call.
[[noreturn]] void CannotConvert(const Variant& v, const char* to) {
    throw EVariantError(std::string("Could not convert variant of type (") + v.TypeName() + ") into type (" +
                        to + ")");
}
} // namespace

// These names go into the conversion message, so changing one changes the error text: an Integer
// shows as Int64, a String as UnicodeString.
const char* Variant::TypeName() const {
    switch (Type()) {
    case TVarType::Empty: return "Empty";
    case TVarType::Null: return "Null";
    case TVarType::Boolean: return "Boolean";
    case TVarType::Integer: return "Int64";
    case TVarType::Double: return "Double";
    case TVarType::String: return "UnicodeString";
    case TVarType::DateTime: return "Date";
    }
    return "Unknown";
}

std::string Variant::AsString() const {
    switch (Type()) {
    case TVarType::Empty: return {};
    case TVarType::Null: CannotConvert(*this, "UnicodeString");
    case TVarType::Boolean: return std::get<bool>(v_) ? "True" : "False";
    case TVarType::Integer: return std::to_string(std::get<int64_t>(v_));
    case TVarType::Double: return FloatToStr(std::get<double>(v_));
    case TVarType::String: return std::get<std::string>(v_);
    case TVarType::DateTime: return DateTimeToStr(std::get<TDateTime>(v_));
    }
    return {};
}

int64_t Variant::AsInt64() const {
    switch (Type()) {
    case TVarType::Empty: return 0;
    case TVarType::Null: CannotConvert(*this, "Int64");
    // True counts as -1, as in AsDouble, so a caller must compare with 0 and not with 1.
    case TVarType::Boolean: return std::get<bool>(v_) ? -1 : 0;
    case TVarType::Integer: return std::get<int64_t>(v_);
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    case TVarType::Double: return static_cast<int64_t>(std::llround(std::get<double>(v_)));
    case TVarType::String: {
        int64_t r;
        // The whole-number reading comes first because a double carries 53 bits of precision:
        // 9007199254740993 read as a double would come back as 9007199254740992.
        if (TryStrToInt64(std::get<std::string>(v_), r)) return r;
        double d;
        if (TryStrToFloat(std::get<std::string>(v_), d, FormatSettings()))
            return static_cast<int64_t>(std::llround(d));
        CannotConvert(*this, "Int64");
    }
    // Cut, not rounded as a Double is: 45000.75 gives 45000, the day without its time.
    case TVarType::DateTime: return static_cast<int64_t>(std::get<TDateTime>(v_).Value);
    }
    return 0;
}

int32_t Variant::AsInteger() const {
    return static_cast<int32_t>(AsInt64());
}

double Variant::AsDouble() const {
    switch (Type()) {
    case TVarType::Empty: return 0;
    case TVarType::Null: CannotConvert(*this, "Double");
    case TVarType::Boolean: return std::get<bool>(v_) ? -1 : 0;
    case TVarType::Integer: return static_cast<double>(std::get<int64_t>(v_));
    case TVarType::Double: return std::get<double>(v_);
    case TVarType::String: {
        double d;
        if (TryStrToFloat(std::get<std::string>(v_), d, FormatSettings())) return d;
        CannotConvert(*this, "Double");
    }
    case TVarType::DateTime: return std::get<TDateTime>(v_).Value;
    }
    return 0;
}

bool Variant::AsBoolean() const {
    switch (Type()) {
    case TVarType::Empty: return false;
    case TVarType::Null: CannotConvert(*this, "Boolean");
    case TVarType::Boolean: return std::get<bool>(v_);
    case TVarType::Integer: return std::get<int64_t>(v_) != 0;
    case TVarType::Double: return std::get<double>(v_) != 0;
    case TVarType::String: {
        const std::string& s = std::get<std::string>(v_);
        // The two words are tried before the number; another text counts by its value, so "0" is
        // false and "7" is true.
        if (text::SameText(s, "True")) return true;
        if (text::SameText(s, "False")) return false;
        double d;
        if (TryStrToFloat(s, d, FormatSettings())) return d != 0;
        CannotConvert(*this, "Boolean");
    }
    case TVarType::DateTime: return std::get<TDateTime>(v_).Value != 0;
    }
    return false;
}

TDateTime Variant::AsDateTime() const {
    switch (Type()) {
    case TVarType::Empty: return TDateTime();
    case TVarType::Null: CannotConvert(*this, "Date");
    case TVarType::DateTime: return std::get<TDateTime>(v_);
    case TVarType::String: {
        TDateTime d;
        if (TryStrToDateTime(std::get<std::string>(v_), d, FormatSettings())) return d;
        CannotConvert(*this, "Date");
    }
    // Boolean, Integer and Double become the day count itself, so true gives -1. Null has its own
    // case above, so that its message names Date and not Double.
    default: return TDateTime(AsDouble());
    }
}

std::string VarToStr(const Variant& v) {
    return v.IsBlank() ? std::string() : v.AsString();
}
