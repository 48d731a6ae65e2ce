/*
 * Holds the run-time descriptions of classes: their properties, ancestry and factories, with a
 * registry that finds them by qualified name. MakeClass builds and owns a description, whose
 * constructor merges the parent's properties with its own, so the parent must be complete first.
 * The registry keeps only pointers to descriptions, and CreateObject goes through it to the
 * class's factory. Property access runs through stored getters and setters, and the CastTo family
 * converts Variants strictly, raising EInvalidCast instead of guessing.
 */
#include "platform/rtti.h"

#include "platform/exceptions.h"
#include "platform/rtti_decl.h"
#include "platform/text.h"

#include <deque>
#include <limits>
#include <map>
#include <mutex>

namespace rtti {

namespace {

[[noreturn]] void InvalidCast() {
    throw EInvalidCast("Invalid class typecast");
}

// Built on the first call, so a class can be registered during static initialisation whatever the
// order of the source files. The transparent std::less<> lets FindClass search with a string_view
// without making a string.
std::map<std::string, const TRttiClass*, std::less<>>& Registry() {
    static std::map<std::string, const TRttiClass*, std::less<>> r;
    return r;
}

} // namespace

// ---- properties ------------------------------------------------------------------------------------------

TRttiProperty::TRttiProperty(std::string name, std::string typeName, TTypeKind kind, Getter get, Setter set,
                             Assigned assigned, TAttributes attributes, const TRttiClass* parent)
    : name_(std::move(name)), typeName_(std::move(typeName)), kind_(kind), get_(get), set_(set),
      assigned_(assigned), attributes_(std::move(attributes)), parent_(parent) {}

Variant TRttiProperty::GetValue(const TObject& o) const {
    // A missing getter raises the same exception type as a missing setter; only the message tells
    // the two apart.
    if (!get_) throw EPropReadOnly("Property " + name_ + " is write-only");
    return get_(o);
}

void TRttiProperty::SetValue(TObject& o, const Variant& v) const {
    if (!set_) throw EPropReadOnly("Property " + name_ + " is read-only");
    set_(o, v);
}

// ---- strict conversions ----------------------------------------------------------------------------------

namespace detail {

// An Empty variant gives 0, and any other type than Integer is refused, even a Double with a whole
// value. Out of range is refused rather than cut: 3000000000 raises EInvalidCast here but passes
// the int64_t version.
void CastTo(const Variant& v, int32_t& out) {
    if (v.IsEmpty()) {
        out = 0;
        return;
    }
    if (v.Type() != TVarType::Integer) InvalidCast();
    int64_t x = v.AsInt64();
    if (x < std::numeric_limits<int32_t>::min() || x > std::numeric_limits<int32_t>::max()) InvalidCast();
    out = static_cast<int32_t>(x);
}

void CastTo(const Variant& v, int64_t& out) {
    if (v.IsEmpty()) {
        out = 0;
        return;
    }
    if (v.Type() != TVarType::Integer) InvalidCast();
    out = v.AsInt64();
}

// The one numeric conversion that accepts several types: integers and dates widen to double. Text
// and Boolean values fall to the default and are refused.
void CastTo(const Variant& v, double& out) {
    switch (v.Type()) {
    case TVarType::Empty: out = 0; return;
    case TVarType::Integer:
    case TVarType::Double:
    case TVarType::DateTime: out = v.AsDouble(); return;
    default: InvalidCast();
    }
}

void CastTo(const Variant& v, bool& out) {
    if (v.IsEmpty()) {
        out = false;
        return;
    }
    if (v.Type() != TVarType::Boolean) InvalidCast();
    out = v.AsBoolean();
}

void CastTo(const Variant& v, std::string& out) {
    if (v.IsEmpty()) {
        out.clear();
        return;
    }
    if (v.Type() != TVarType::String) InvalidCast();
    out = v.AsString();
}

// Goes through the double conversion, so plain numbers are accepted as dates and Empty becomes
// TDateTime(0).
void CastTo(const Variant& v, TDateTime& out) {
    double d;
    CastTo(v, d);
    out = TDateTime(d);
}

void CastTo(const Variant& v, Variant& out) {
    out = v;
}

// Follows the int64_t conversion but returns the value, with no check against a narrower type's
// range.
int64_t CastOrdinal(const Variant& v) {
    if (v.IsEmpty()) return 0;
    if (v.Type() != TVarType::Integer) InvalidCast();
    return v.AsInt64();
}

// With no object to convert to, Empty is the one value accepted.
void CastToNoObject(const Variant& v) {
    if (!v.IsEmpty()) InvalidCast();
}

const TRttiClass& MakeClass(const char* name, const char* unit, const TRttiClass* parent, TClassDecl decl,
                            TRttiClass::Factory factory) {
    // Class information lives as long as the process; the classes are built once each, on first use.
    static std::mutex m;
    // A deque, because adding at its end leaves references to earlier elements valid. Callers keep
    // the returned reference, and derived classes and properties keep pointers to these objects,
    // which a growing vector would move.
    static std::deque<TRttiClass> classes;
    // The parent comes in as a pointer, already built before the lock is taken, so creating a
    // chain of classes does not lock this mutex twice.
    std::lock_guard<std::mutex> lock(m);
    return classes.emplace_back(name, unit, parent, std::move(decl), factory);
}

} // namespace detail

// ---- classes ---------------------------------------------------------------------------------------------

TRttiClass::TRttiClass(std::string name, std::string unit, const TRttiClass* parent, TClassDecl decl,
                       Factory factory)
    : name_(std::move(name)), unit_(std::move(unit)), qualified_(unit_ + "." + name_), parent_(parent),
      attributes_(std::move(decl.Attributes.List)), factory_(factory) {
    own_.reserve(decl.Properties.size());
    for (auto& p : decl.Properties)
        own_.emplace_back(std::move(p.Name), std::move(p.TypeName), p.Kind, p.Get, p.Set, p.IsAssigned,
                          std::move(p.Attributes), this);
    // all_ points into own_, so own_ must not grow or be moved from here on.
    for (const auto& p : own_)
        all_.push_back(&p);
    // The parent's list already includes its own ancestors, so one step up is enough. Own
    // properties come first, then the nearest ancestor's.
    if (parent_)
        for (const TRttiProperty* p : parent_->Properties())
            all_.push_back(p);
    // emplace leaves an existing key alone, and own properties come first, so a redeclared
    // property hides the inherited one: with "Total" here and "total" in the parent, the lookup
    // finds "Total", while all_ lists both.
    for (const TRttiProperty* p : all_)
        byName_.emplace(text::LowerCase(p->Name()), p);
}

// Compares addresses, which works because each class has a single description. A class counts as
// inheriting from itself.
bool TRttiClass::InheritsFrom(const TRttiClass& other) const {
    for (const TRttiClass* c = this; c; c = c->parent_)
        if (c == &other) return true;
    return false;
}

const TRttiProperty* TRttiClass::FindProperty(std::string_view name) const {
    auto it = byName_.find(text::LowerCase(name));
    return it == byName_.end() ? nullptr : it->second;
}

// ---- the root object -------------------------------------------------------------------------------------

const TRttiClass& TObject::ClassInfo() {
    // The static makes this run MakeClass once; a second call would add another description with a
    // different address, and InheritsFrom would no longer match.
    static const TRttiClass& info = detail::MakeClass("TObject", "System", nullptr, TClassDecl{}, nullptr);
    return info;
}

const TRttiClass& TObject::ClassType() const {
    return ClassInfo();
}
const std::string& TObject::ClassName() const {
    return ClassType().Name();
}

// This root version and the three below raise EInvalidCast, so an object without an entity form
// fails visibly instead of giving empty text or ignoring the request.
std::string TObject::EntityToJson() const {
    InvalidCast();
}
std::string TObject::EntityToString() const {
    InvalidCast();
}
void TObject::EntityClear() {
    InvalidCast();
}
void TObject::EntityLoadJson(const std::string&) {
    InvalidCast();
}

// ---- registry --------------------------------------------------------------------------------------------

void RegisterClass(const TRttiClass& c) {
    // Registering the same description again is harmless. A different one under a taken name
    // throws, and the first stays registered.
    auto [it, added] = Registry().emplace(c.QualifiedName(), &c);
    if (!added && it->second != &c) throw Exception("Duplicate class name registered: " + c.QualifiedName());
}

const TRttiClass* FindClass(std::string_view qualifiedName) {
    // Case matters here, unlike in FindProperty, and the name must include the unit, as in
    // "System.TObject".
    auto it = Registry().find(qualifiedName);
    return it == Registry().end() ? nullptr : it->second;
}

size_t RegisteredClassCount() {
    return Registry().size();
}

std::unique_ptr<TObject> CreateObject(std::string_view qualifiedName) {
    const TRttiClass* c = FindClass(qualifiedName);
    // An unknown name gives a null pointer, not an exception, so the caller has to test the
    // result.
    return c ? c->Create() : nullptr;
}

} // namespace rtti
