#pragma once
// Declaring a class's type information: included only by the source file that defines a class's table of
// attributes and properties, so that the templates below stay out of the headers every module includes.
//
//   TAVERNEL_CLASS_INFO(TCaixa, "ucCaixa") {
//       return {{TableName("FECHACAIXA"), KeyField("DTMOV")},        // class attributes, in order
//               {
//                   PROP(cai_dt_movimento, FieldName("DTMOV")),       // member, then its attributes
//                   PROP_SET(cai_ds_pdv, SetPdv, FieldName("CODPDV")), // a setter that derives values
//                   PROP_GET(Fechado, GetFechado),                    // computed, read-only
//               }};
//   }
//
// A property's name is the member's own name. Its type name and kind follow from the member's C++ type:
// int32_t "Integer", int64_t "Int64", double "Real", bool "Boolean", std::string "string", TDateTime,
// TDate, TTime, Variant "Variant", enumerations (give their name with rtti::TypeName), pointers to objects
// (class references). rtti::TypeName("Double") names a floating property "Double" instead of "Real".
// Tests: tests/persistence/rtti_test.cpp.
#include "platform/rtti.h"

#include <memory>
#include <type_traits>
#include <utility>

namespace rtti {

struct TPropertyDecl {
    std::string Name;
    std::string TypeName;
    TTypeKind Kind = TTypeKind::tkUnknown;
    TRttiProperty::Getter Get = nullptr;
    TRttiProperty::Setter Set = nullptr;
    TRttiProperty::Assigned IsAssigned = nullptr;
    TAttributes Attributes;
};

// What a class declares: its attributes and its own properties, both in declaration order.
struct TClassDecl {
    struct Attrs {
        TAttributes List;
        Attrs() = default;
        template <class... A>
        requires(sizeof...(A) > 0 && (std::is_base_of_v<TCustomAttribute, std::decay_t<A>> && ...))
            Attrs(A&&... a) {
            (List.push_back(std::make_shared<std::decay_t<A>>(std::forward<A>(a))), ...);
        }
    };
    Attrs Attributes;
    std::vector<TPropertyDecl> Properties;
};

// Names a property's type where the C++ type does not: TypeName("Double"), TypeName("TTipoCartao").
struct TypeName {
    const char* Name;
    explicit TypeName(const char* n) : Name(n) {}
};

namespace detail {

// Strict conversions of a Variant into a property's value (see TRttiProperty::SetValue).
void CastTo(const Variant& v, int32_t& out);
void CastTo(const Variant& v, int64_t& out);
void CastTo(const Variant& v, double& out);
void CastTo(const Variant& v, bool& out);
void CastTo(const Variant& v, std::string& out);
void CastTo(const Variant& v, TDateTime& out);
void CastTo(const Variant& v, Variant& out);
int64_t CastOrdinal(const Variant& v);
void CastToNoObject(const Variant& v); // only Empty (no object) can be stored into a reference

inline Variant ToVariant(int32_t v) {
    return Variant(v);
}
inline Variant ToVariant(int64_t v) {
    return Variant(static_cast<long long>(v));
}
inline Variant ToVariant(double v) {
    return Variant(v);
}
inline Variant ToVariant(bool v) {
    return Variant(v);
}
inline Variant ToVariant(const std::string& v) {
    return Variant(v);
}
inline Variant ToVariant(TDateTime v) {
    return Variant(v);
}
inline Variant ToVariant(const Variant& v) {
    return v;
}

template <class T> struct IsObjectRef : std::false_type {};
template <class T> struct IsObjectRef<T*> : std::is_base_of<TObject, T> {};
template <class T> struct IsObjectRef<std::unique_ptr<T>> : std::is_base_of<TObject, T> {};
template <class T> struct IsObjectRef<std::shared_ptr<T>> : std::is_base_of<TObject, T> {};

template <class T> void Describe(TPropertyDecl& d) {
    if constexpr (std::is_same_v<T, int32_t>)
        d.Kind = TTypeKind::tkInteger, d.TypeName = "Integer";
    else if constexpr (std::is_same_v<T, int64_t>)
        d.Kind = TTypeKind::tkInt64, d.TypeName = "Int64";
    else if constexpr (std::is_same_v<T, double>)
        d.Kind = TTypeKind::tkFloat, d.TypeName = "Real";
    else if constexpr (std::is_same_v<T, bool>)
        d.Kind = TTypeKind::tkEnumeration, d.TypeName = "Boolean";
    else if constexpr (std::is_same_v<T, std::string>)
        d.Kind = TTypeKind::tkUString, d.TypeName = "string";
    else if constexpr (std::is_same_v<T, TDate>)
        d.Kind = TTypeKind::tkFloat, d.TypeName = "TDate";
    else if constexpr (std::is_same_v<T, TTime>)
        d.Kind = TTypeKind::tkFloat, d.TypeName = "TTime";
    else if constexpr (std::is_same_v<T, TDateTime>)
        d.Kind = TTypeKind::tkFloat, d.TypeName = "TDateTime";
    else if constexpr (std::is_same_v<T, Variant>)
        d.Kind = TTypeKind::tkVariant, d.TypeName = "Variant";
    else if constexpr (std::is_enum_v<T>)
        d.Kind = TTypeKind::tkEnumeration, d.TypeName = "enumeration";
    else if constexpr (IsObjectRef<T>::value)
        d.Kind = TTypeKind::tkClass, d.TypeName = "TObject";
    else
        static_assert(sizeof(T) == 0, "no type information for this property type");
}

template <class T> Variant Read(const T& v) {
    if constexpr (std::is_enum_v<T>)
        return Variant(static_cast<long long>(v));
    else if constexpr (IsObjectRef<T>::value)
        return Variant();
    else
        return ToVariant(v);
}

template <class T> void Write(const Variant& v, T& out) {
    if constexpr (std::is_enum_v<T>)
        out = static_cast<T>(CastOrdinal(v));
    else if constexpr (IsObjectRef<T>::value)
        CastToNoObject(v), out = nullptr;
    else
        CastTo(v, out);
}

template <class T> bool Holds(const T& v) {
    if constexpr (IsObjectRef<T>::value)
        return v != nullptr;
    else
        return false;
}

template <class M> struct MemberOf;
template <class C, class T> struct MemberOf<T C::*> {
    using Class = C;
    using Type = T;
};
template <class F> struct MethodOf;
template <class C, class R> struct MethodOf<R (C::*)() const> {
    using Class = C;
    using Type = std::remove_cvref_t<R>;
};
template <class C, class R> struct MethodOf<R (C::*)() const noexcept> : MethodOf<R (C::*)() const> {};
template <class C, class P> struct MethodOf<void (C::*)(P)> {
    using Class = C;
    using Type = std::remove_cvref_t<P>;
};

template <auto M> Variant GetMember(const TObject& o) {
    using C = typename MemberOf<decltype(M)>::Class;
    return Read(static_cast<const C&>(o).*M);
}
template <auto M> void SetMember(TObject& o, const Variant& v) {
    using C = typename MemberOf<decltype(M)>::Class;
    Write(v, static_cast<C&>(o).*M);
}
template <auto M> bool MemberAssigned(const TObject& o) {
    using C = typename MemberOf<decltype(M)>::Class;
    return Holds(static_cast<const C&>(o).*M);
}
template <auto G> Variant CallGetter(const TObject& o) {
    using C = typename MethodOf<decltype(G)>::Class;
    return Read((static_cast<const C&>(o).*G)());
}
template <auto S> void CallSetter(TObject& o, const Variant& v) {
    using C = typename MethodOf<decltype(S)>::Class;
    typename MethodOf<decltype(S)>::Type value{};
    Write(v, value);
    (static_cast<C&>(o).*S)(std::move(value));
}

inline void Add(TPropertyDecl& d, TypeName t) {
    d.TypeName = t.Name;
}
template <class A> void Add(TPropertyDecl& d, A&& a) {
    static_assert(std::is_base_of_v<TCustomAttribute, std::decay_t<A>>, "a property takes attributes only");
    d.Attributes.push_back(std::make_shared<std::decay_t<A>>(std::forward<A>(a)));
}

template <class T, class... A> TPropertyDecl Start(const char* name, A&&... a) {
    TPropertyDecl d;
    d.Name = name;
    Describe<T>(d);
    (Add(d, std::forward<A>(a)), ...);
    return d;
}

const TRttiClass& MakeClass(const char* name, const char* unit, const TRttiClass* parent, TClassDecl decl,
                            TRttiClass::Factory factory);

template <class C> std::unique_ptr<TObject> New() {
    return std::make_unique<C>();
}

} // namespace detail

// A property stored in the member M: read from it and written to it.
// With a setter S (a member function taking the value): read from M, written through S.
template <auto M, auto S = nullptr, class... A> TPropertyDecl Field(const char* name, A&&... a) {
    using T = typename detail::MemberOf<decltype(M)>::Type;
    TPropertyDecl d = detail::Start<T>(name, std::forward<A>(a)...);
    d.Get = &detail::GetMember<M>;
    d.IsAssigned = &detail::MemberAssigned<M>;
    if constexpr (std::is_same_v<decltype(S), std::nullptr_t>) {
        d.Set = &detail::SetMember<M>;
    } else {
        static_assert(std::is_same_v<typename detail::MethodOf<decltype(S)>::Type, T>,
                      "the setter takes the member's type");
        d.Set = &detail::CallSetter<S>;
    }
    return d;
}

// A property read through the getter G (a const member function) and, unless S is nullptr, written
// through the setter S. Without setter the property is read-only.
template <auto G, auto S = nullptr, class... A> TPropertyDecl Method(const char* name, A&&... a) {
    using T = typename detail::MethodOf<decltype(G)>::Type;
    TPropertyDecl d = detail::Start<T>(name, std::forward<A>(a)...);
    d.Get = &detail::CallGetter<G>;
    if constexpr (!std::is_same_v<decltype(S), std::nullptr_t>) {
        static_assert(std::is_same_v<typename detail::MethodOf<decltype(S)>::Type, T>,
                      "the setter takes the getter's type");
        d.Set = &detail::CallSetter<S>;
    }
    return d;
}

// The class information of C, built once from C::Declare() on first use.
template <class C> const TRttiClass& BuildClass(const char* name, const char* unit) {
    TRttiClass::Factory factory = nullptr;
    if constexpr (!std::is_abstract_v<C> && std::is_default_constructible_v<C>) factory = &detail::New<C>;
    return detail::MakeClass(name, unit, &C::Inherited::ClassInfo(), C::Declare(), factory);
}

} // namespace rtti

// Defines ClassInfo() and ClassType() of C (declared by TAVERNEL_CLASS) and opens the definition of its
// Declare(), whose body returns the class's attributes and properties.
#define TAVERNEL_CLASS_INFO(C, Unit)                                                                         \
    const ::rtti::TRttiClass& C::ClassInfo() {                                                               \
        static const ::rtti::TRttiClass& info = ::rtti::BuildClass<C>(#C, Unit);                             \
        return info;                                                                                         \
    }                                                                                                        \
    const ::rtti::TRttiClass& C::ClassType() const {                                                         \
        return ClassInfo();                                                                                  \
    }                                                                                                        \
    ::rtti::TClassDecl C::Declare()

// Table entries; Self is the class being declared.
#define PROP(member, ...) ::rtti::Field<&Self::member>(#member __VA_OPT__(, ) __VA_ARGS__)
#define PROP_SET(member, setter, ...)                                                                        \
    ::rtti::Field<&Self::member, &Self::setter>(#member __VA_OPT__(, ) __VA_ARGS__)
#define PROP_GET(name, getter, ...) ::rtti::Method<&Self::getter>(#name __VA_OPT__(, ) __VA_ARGS__)
#define PROP_FN(name, getter, setter, ...)                                                                   \
    ::rtti::Method<&Self::getter, &Self::setter>(#name __VA_OPT__(, ) __VA_ARGS__)
