#pragma once
// Run-time type information for the classes that need it (the records): for each class its properties, own
// ones in declaration order followed by the inherited ones, each with its type name, kind, getter and setter;
// the attributes of the class and of each property in declaration order; and a registry of classes by
// module-qualified name ("ucCaixa.TCaixa") that creates an empty object from a name.
//
// A class takes part by deriving from rtti::TObject, putting TAVERNEL_CLASS(C, Base) into its body and
// defining its table of properties in its own source file with TAVERNEL_CLASS_INFO (platform/rtti_decl.h,
// which only those source files include). Registration in the registry is explicit: each module's
// registration function calls rtti::RegisterClass once at start.
#include "platform/variant.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rtti {

class TObject;
class TRttiClass;
struct TClassDecl;

// Kinds of property type. Dates and times are floating values told apart by their type name, Booleans are
// enumerations named "Boolean", as the code that reads properties expects.
enum class TTypeKind { tkUnknown, tkInteger, tkInt64, tkFloat, tkUString, tkEnumeration, tkClass, tkVariant };

// Base of every attribute. Consumers find attributes by their class, never by text.
class TCustomAttribute {
public:
    virtual ~TCustomAttribute() = default;
};
using TAttributes = std::vector<std::shared_ptr<const TCustomAttribute>>;

template <class A> const A* FindAttribute(const TAttributes& list) {
    for (const auto& a : list)
        if (auto* p = dynamic_cast<const A*>(a.get())) return p;
    return nullptr;
}

class TRttiProperty {
public:
    using Getter = Variant (*)(const TObject&);
    using Setter = void (*)(TObject&, const Variant&);
    using Assigned = bool (*)(const TObject&);

    const std::string& Name() const { return name_; }
    // "Integer", "Int64", "string", "Real", "Double", "TDateTime", "TDate", "TTime", "Boolean", ...
    const std::string& TypeName() const { return typeName_; }
    TTypeKind Kind() const { return kind_; }
    bool IsReadable() const { return get_ != nullptr; }
    bool IsWritable() const { return set_ != nullptr; }
    // The class that declares the property.
    const TRttiClass& Parent() const { return *parent_; }
    const TAttributes& Attributes() const { return attributes_; }
    template <class A> const A* Attribute() const { return FindAttribute<A>(attributes_); }

    // The value as a Variant of the property's kind: Integer for whole numbers and enumerations (their
    // ordinal), Double for floating values, DateTime for dates and times, Boolean, String; object
    // references read as Empty (see IsAssigned).
    Variant GetValue(const TObject& o) const;
    // Stores through the property's setter, so that a setter deriving other values runs. The value must
    // suit the property's kind as the old platform's typed values did (a whole number into a floating
    // property, a date-time into a date; never a text into a number or a number into a text): EInvalidCast
    // "Invalid class typecast" otherwise. Empty stores the type's zero value. A property without setter
    // raises EPropReadOnly.
    void SetValue(TObject& o, const Variant& v) const;
    // The zero value of the property's type through its setter: empty text, 0, false, the zero date, no
    // object.
    void SetZero(TObject& o) const { SetValue(o, Variant()); }
    // Object references: whether one is held. False for every other kind.
    bool IsAssigned(const TObject& o) const { return assigned_ && assigned_(o); }

    TRttiProperty(std::string name, std::string typeName, TTypeKind kind, Getter get, Setter set,
                  Assigned assigned, TAttributes attributes, const TRttiClass* parent);

private:
    std::string name_;
    std::string typeName_;
    TTypeKind kind_;
    Getter get_;
    Setter set_;
    Assigned assigned_;
    TAttributes attributes_;
    const TRttiClass* parent_;
};

class TRttiClass {
public:
    using Factory = std::unique_ptr<TObject> (*)();

    const std::string& Name() const { return name_; }               // "TCaixa"
    const std::string& UnitName() const { return unit_; }           // "ucCaixa"
    const std::string& QualifiedName() const { return qualified_; } // "ucCaixa.TCaixa"
    const TRttiClass* Parent() const { return parent_; }
    bool InheritsFrom(const TRttiClass& other) const;

    // The class's own attributes in declaration order (those of its ancestors are not included).
    const TAttributes& Attributes() const { return attributes_; }
    template <class A> const A* Attribute() const { return FindAttribute<A>(attributes_); }

    // Own properties in declaration order, then the inherited ones.
    const std::vector<const TRttiProperty*>& Properties() const { return all_; }
    // By name without regard to the case of A to Z; the first in property order. nullptr when none.
    const TRttiProperty* FindProperty(std::string_view name) const;

    // A new object in its empty state (members at their initial values); nullptr for a class that cannot
    // be created.
    std::unique_ptr<TObject> Create() const { return factory_ ? factory_() : nullptr; }

    TRttiClass(std::string name, std::string unit, const TRttiClass* parent, TClassDecl decl,
               Factory factory);
    TRttiClass(const TRttiClass&) = delete;
    TRttiClass& operator=(const TRttiClass&) = delete;

private:
    std::string name_;
    std::string unit_;
    std::string qualified_;
    const TRttiClass* parent_;
    TAttributes attributes_;
    std::vector<TRttiProperty> own_;
    std::vector<const TRttiProperty*> all_;
    std::unordered_map<std::string, const TRttiProperty*> byName_; // lower-cased names
    Factory factory_;
};

// Declares the class-information members of a class: ClassInfo() (the class's own), the virtual
// ClassType() (the object's dynamic class) and Declare(), the table of attributes and properties that the
// class's source file defines with TAVERNEL_CLASS_INFO. Leaves the access at public.
#define TAVERNEL_CLASS(C, Base)                                                                              \
public:                                                                                                      \
    using Self = C;                                                                                          \
    using Inherited = Base;                                                                                  \
    static const ::rtti::TRttiClass& ClassInfo();                                                            \
    const ::rtti::TRttiClass& ClassType() const override;                                                    \
    static ::rtti::TClassDecl Declare();                                                                     \
                                                                                                             \
public:

// Root of the classes with type information.
class TObject {
public:
    virtual ~TObject() = default;
    static const TRttiClass& ClassInfo();
    virtual const TRttiClass& ClassType() const;
    const std::string& ClassName() const;

    // What the foundation's object conversions need of a record. The record base class lives in the
    // persistence library, above the foundation, so these virtuals are its door: a record answers them
    // with its own JSON writer, clearing and packet loader; any other object says it is no record.
    virtual bool IsEntity() const { return false; }
    virtual std::string EntityToJson() const;
    virtual std::string EntityToString() const;
    virtual void EntityClear();
    virtual void EntityLoadJson(const std::string& pjson);
};

// The registry of classes by module-qualified name. Registration happens at start, before any thread
// reads it; lookups only read it afterwards.
void RegisterClass(const TRttiClass& c);
// Exact name, case included; nullptr when no class has it.
const TRttiClass* FindClass(std::string_view qualifiedName);
// How many classes are registered: what was worked out from the registry holds while this is the same.
size_t RegisteredClassCount();
// A new, empty object of the class registered under that name; nullptr when there is none.
std::unique_ptr<TObject> CreateObject(std::string_view qualifiedName);

} // namespace rtti
