#pragma once
// A value of any simple type (empty, null, Boolean, integer, floating, text, date-time), as the old
// platform's variants: used for bound parameters, dataset field values and the helpers that pick values.
// Tests: tests/platform/locale_test.cpp, db_test.cpp and dataset_test.cpp.
#include "platform/datetime.h"

#include <cstdint>
#include <string>
#include <variant>

enum class TVarType { Empty, Null, Boolean, Integer, Double, String, DateTime };

class Variant {
public:
    Variant() = default; // empty
    Variant(bool v) : v_(v) {}
    Variant(int v) : v_(static_cast<int64_t>(v)) {}
    Variant(long v) : v_(static_cast<int64_t>(v)) {}
    Variant(long long v) : v_(static_cast<int64_t>(v)) {}
    Variant(double v) : v_(v) {}
    Variant(const char* v) : v_(std::string(v)) {}
    Variant(std::string v) : v_(std::move(v)) {}
    Variant(TDateTime v) : v_(v) {}
    static Variant Null() {
        Variant r;
        r.v_ = NullTag{};
        return r;
    }

    TVarType Type() const { return static_cast<TVarType>(v_.index()); }
    bool IsEmpty() const { return Type() == TVarType::Empty; }
    bool IsNull() const { return Type() == TVarType::Null; }
    // Empty or null.
    bool IsBlank() const { return IsEmpty() || IsNull(); }

    // Conversions raise EVariantError ("Could not convert variant of type (...) into type (...)") for null
    // and for texts that do not hold the wanted type. Empty converts to "", 0, false.
    std::string AsString() const;
    int64_t AsInt64() const;
    int32_t AsInteger() const;
    double AsDouble() const;
    bool AsBoolean() const;
    TDateTime AsDateTime() const;

    bool operator==(const Variant& o) const { return v_ == o.v_; }
    const char* TypeName() const;

private:
    struct EmptyTag {
        bool operator==(const EmptyTag&) const { return true; }
    };
    struct NullTag {
        bool operator==(const NullTag&) const { return true; }
    };
    std::variant<EmptyTag, NullTag, bool, int64_t, double, std::string, TDateTime> v_;
};

// The text of a value, "" for empty and null (where AsString raises).
std::string VarToStr(const Variant& v);
