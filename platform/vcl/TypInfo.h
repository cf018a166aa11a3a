// Run-time type information of the forms library: metaclasses (`TClass`), the registry of classes that
// form streams create by name, and per class the tables of published properties, published methods
// (event handlers bound by name), published fields (components bound to the form's members by name) and
// message handlers by number.
//
// A class takes part by naming itself and its base inside its body, and describes what it publishes in a
// static `DescribeClass`:
//
//     class TPanel : public TCustomControl {
//         VCL_CLASS(TPanel, TCustomControl)
//     public:
//         static void DescribeClass(vcl::TClassBuilder<TPanel>& c) {
//             c.Prop("Caption", &TPanel::GetCaption, &TPanel::SetCaption)
//                 .Prop("Tag", &TPanel::FTag)
//                 .Method("PanelClick", &TPanel::PanelClick)
//                 .Message(WM_PAINT, &TPanel::WMPaint);
//         }
//     };
//
// A class without VCL_CLASS behaves as its nearest described ancestor.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/System.h"
#include "platform/vcl/Closure.h"
#include "platform/vcl/Set.h"

namespace vcl {

struct TMessage;
class TPersistent;
class TComponent;
class TCollection;
class TCollectionItem;
struct TClassInfo;
using TClass = const TClassInfo*;

VCL_DECLARE_EXCEPTION(EPropertyError, Exception);
VCL_DECLARE_EXCEPTION(EFilerError, EStreamError);
VCL_DECLARE_EXCEPTION(EClassNotFound, EFilerError);
VCL_DECLARE_EXCEPTION(EMethodNotFound, EFilerError);
VCL_DECLARE_EXCEPTION(EInvalidImage, EFilerError);

// ---------------------------------------------------------------------------------------------------------
// Type information of property values.

enum TTypeKind {
    tkUnknown,
    tkInteger,
    tkChar,
    tkEnumeration,
    tkFloat,
    tkString,
    tkSet,
    tkClass,
    tkMethod,
    tkInt64
};

// An identifier that stands for an integer in form streams (clRed, crHandPoint).
struct TIdentMapEntry {
    int32_t Value;
    const char* Name;
};

struct TTypeInfo {
    TTypeKind Kind = tkUnknown;
    AnsiString Name;
    // tkInteger: value range; identifiers accepted in place of numbers (may be empty).
    int64_t MinValue = 0;
    int64_t MaxValue = 0;
    std::vector<TIdentMapEntry> Idents;
    // tkEnumeration: the names of the values 0, 1, ... (Boolean is False, True).
    std::vector<AnsiString> EnumNames;
    // tkSet: the element type (an enumeration).
    const TTypeInfo* CompType = nullptr;
    // tkClass: the metaclass of a described class (resolved lazily, so that a class may refer to itself),
    // or nullptr for other run-time-library classes, then identified by CppType.
    TClass (*ClassGetter)() = nullptr;
    const std::type_info* CppType = nullptr;
    // tkMethod: the event's signature.
    const std::type_info* Signature = nullptr;

    TClass ClassType() const { return ClassGetter ? ClassGetter() : nullptr; }
};

// Name of an enumeration value ("" when out of range) and value of a name (-1 when unknown; names are
// matched without regard to case).
AnsiString GetEnumName(const TTypeInfo* info, int value);
int GetEnumValue(const TTypeInfo* info, std::string_view name);
// Identifier mapping of integer types: false when there is no match.
bool IdentToInt(std::string_view ident, int32_t& value, const std::vector<TIdentMapEntry>& map);
bool IntToIdent(int32_t value, AnsiString& ident, const std::vector<TIdentMapEntry>& map);
// "[a,b]" and back; unknown names raise EPropertyError.
AnsiString SetToString(const TTypeInfo* setInfo, uint64_t mask, bool brackets = true);
uint64_t StringToSet(const TTypeInfo* setInfo, std::string_view text);

namespace detail {
TTypeInfo MakeEnumInfo(const char* name, const char* commaSeparatedNames);
TTypeInfo MakeSetInfo(const char* name, const TTypeInfo* element);
TTypeInfo MakeIntegerInfo(const char* name, int64_t min, int64_t max,
                          std::vector<TIdentMapEntry> idents = {});
const TTypeInfo* BooleanTypeInfo();
const TTypeInfo* IntegerTypeInfo(const char* name, int64_t min, int64_t max);
const TTypeInfo* FloatTypeInfo(const char* name);
const TTypeInfo* StringTypeInfo();
const TTypeInfo* CharTypeInfo();
// One record per distinct C++ type, created on first use.
const TTypeInfo* ForeignClassTypeInfo(const std::type_info& type);
const TTypeInfo* DescribedClassTypeInfo(const std::type_info& type, TClass (*getter)());
const TTypeInfo* MethodTypeInfo(const std::type_info& signature);
} // namespace detail

// Declares an enumeration whose names the registry knows: VCL_ENUM(TAlign, alNone, alTop, alBottom).
// Values count from 0, as in the original library.
#define VCL_ENUM(Name, ...)                                                                                  \
    enum Name { __VA_ARGS__ };                                                                               \
    inline const ::vcl::TTypeInfo* VclTypeInfo(Name*) {                                                      \
        static const ::vcl::TTypeInfo info = ::vcl::detail::MakeEnumInfo(#Name, #__VA_ARGS__);               \
        return &info;                                                                                        \
    }

// Gives a Set<E> type a name in the registry: VCL_SET(TFontStyles, TFontStyle).
#define VCL_SET(Name, Element)                                                                               \
    using Name = ::vcl::Set<Element>;                                                                        \
    inline const ::vcl::TTypeInfo* VclTypeInfo(Name*) {                                                      \
        static const ::vcl::TTypeInfo info =                                                                 \
            ::vcl::detail::MakeSetInfo(#Name, VclTypeInfo(static_cast<Element*>(nullptr)));                  \
        return &info;                                                                                        \
    }

template <class T> struct IsSet : std::false_type {};
template <class E> struct IsSet<Set<E>> : std::true_type { using Element = E; };
// Event types: Closure<Sig> or std::function<Sig>.
template <class T> struct IsClosure : std::false_type {};
template <class Sig> struct IsClosure<Closure<Sig>> : std::true_type { using Signature = Sig; };
template <class Sig> struct IsClosure<std::function<Sig>> : std::true_type { using Signature = Sig; };

// The type information of a C++ property type.
template <class V> const TTypeInfo* TypeInfoOf() {
    if constexpr (std::is_same_v<V, bool>) {
        return detail::BooleanTypeInfo();
    } else if constexpr (std::is_same_v<V, char>) {
        return detail::CharTypeInfo();
    } else if constexpr (std::is_same_v<V, AnsiString>) {
        return detail::StringTypeInfo();
    } else if constexpr (std::is_floating_point_v<V>) {
        return detail::FloatTypeInfo(std::is_same_v<V, float> ? "Single" : "Double");
    } else if constexpr (std::is_integral_v<V>) {
        return detail::IntegerTypeInfo(
            sizeof(V) == 8 ? "Int64" : "Integer", int64_t(std::numeric_limits<V>::min()),
            std::is_same_v<V, uint64_t> ? INT64_MAX : int64_t(std::numeric_limits<V>::max()));
    } else if constexpr (IsSet<V>::value) {
        return VclTypeInfo(static_cast<V*>(nullptr));
    } else if constexpr (IsClosure<V>::value) {
        return detail::MethodTypeInfo(typeid(typename IsClosure<V>::Signature));
    } else if constexpr (std::is_pointer_v<V>) {
        using C = std::remove_cv_t<std::remove_pointer_t<V>>;
        static_assert(std::is_base_of_v<TObject, C>, "object properties point to TObject descendants");
        if constexpr (std::is_base_of_v<TPersistent, C>)
            return detail::DescribedClassTypeInfo(typeid(C), &C::StaticClass);
        else
            return detail::ForeignClassTypeInfo(typeid(C));
    } else {
        return VclTypeInfo(static_cast<V*>(nullptr));
    }
}

// ---------------------------------------------------------------------------------------------------------
// Metaclasses.

struct TPropInfo {
    AnsiString Name;
    const TTypeInfo* PropType = nullptr;
    TClass DeclaringClass = nullptr;
    // Only the accessors of the property's kind are set; a read-only property has no setters.
    std::function<int64_t(TObject*)> GetOrd;
    std::function<void(TObject*, int64_t)> SetOrd;
    std::function<AnsiString(TObject*)> GetStr;
    std::function<void(TObject*, const AnsiString&)> SetStr;
    std::function<double(TObject*)> GetFloat;
    std::function<void(TObject*, double)> SetFloat;
    std::function<TObject*(TObject*)> GetObjectValue;
    std::function<void(TObject*, TObject*)> SetObjectValue;
    std::function<TMethod(TObject*)> GetMethod;
    std::function<void(TObject*, const TMethod&)> SetMethod;

    bool Writable() const { return SetOrd || SetStr || SetFloat || SetObjectValue || SetMethod; }
};

struct TMethodEntry {
    AnsiString Name;
    const std::type_info* Signature = nullptr;
    std::function<TMethod(TObject*)> Bind;
};

struct TFieldEntry {
    AnsiString Name;
    TClass (*FieldClass)() = nullptr;
    // Stores a component into the field (nullptr clears it).
    std::function<void(TObject*, TComponent*)> Set;
    std::function<TComponent*(TObject*)> Get;
};

struct TMessageEntry {
    unsigned Msg = 0;
    std::function<void(TObject*, TMessage&)> Handler;
};

struct TClassInfo {
    TClassInfo(AnsiString name, TClass parent) : ClassName(std::move(name)), Parent(parent) {}
    TClassInfo(const TClassInfo&) = delete;
    TClassInfo& operator=(const TClassInfo&) = delete;

    AnsiString ClassName;
    TClass Parent = nullptr;
    const std::type_info* CppType = nullptr;
    // Factories: a component from its owner, a collection item from its collection, any other persistent
    // class from nothing. Absent for abstract classes.
    TComponent* (*CreateComponent)(TComponent* owner) = nullptr;
    TCollectionItem* (*CreateItem)(TCollection* collection) = nullptr;
    TPersistent* (*CreateInstance)() = nullptr;

    std::vector<TPropInfo> Props;
    std::vector<TMethodEntry> Methods;
    std::vector<TFieldEntry> Fields;
    std::vector<TMessageEntry> Messages;

    bool InheritsFrom(TClass ancestor) const;
    // Lookups through the class and its ancestors, names without regard to case.
    const TPropInfo* FindProp(std::string_view name) const;
    const TMethodEntry* FindMethod(std::string_view name) const;
    const TFieldEntry* FindField(std::string_view name) const;
    const TMessageEntry* FindMessage(unsigned msg) const;
    // Every published property, ancestors' first.
    std::vector<const TPropInfo*> PropList() const;
};

// The metaclass of an object: its described class, or nullptr for objects outside the described tree.
TClass ClassTypeOf(const TObject* object);
bool InheritsFrom(const TObject* object, TClass ancestor);

// ---------------------------------------------------------------------------------------------------------
// The class registry (form streams create components by class name).

void RegisterClass(TClass cls);
void RegisterClasses(std::initializer_list<TClass> classes);
void UnRegisterClass(TClass cls);
// nullptr when not registered.
TClass GetClass(std::string_view name);
// Raises EClassNotFound "Class %s not found".
TClass FindClass(std::string_view name);

// ---------------------------------------------------------------------------------------------------------
// Access to published properties by name. An unknown name raises EPropertyError "Property %s does not
// exist"; a property of another kind, or one that cannot be written, raises EPropertyError too.

const TPropInfo* GetPropInfo(const TObject* instance, std::string_view name);
const TPropInfo* GetPropInfo(TClass cls, std::string_view name);
bool IsPublishedProp(const TObject* instance, std::string_view name);
bool IsPublishedProp(TClass cls, std::string_view name);
TTypeKind PropType(const TObject* instance, std::string_view name);

// Integers, characters, enumerations (the value's index), Booleans (0/1) and sets (bit mask).
int64_t GetOrdProp(TObject* instance, std::string_view name);
void SetOrdProp(TObject* instance, std::string_view name, int64_t value);
AnsiString GetEnumProp(TObject* instance, std::string_view name);
void SetEnumProp(TObject* instance, std::string_view name, std::string_view value);
AnsiString GetSetProp(TObject* instance, std::string_view name, bool brackets = false);
void SetSetProp(TObject* instance, std::string_view name, std::string_view value);
AnsiString GetStrProp(TObject* instance, std::string_view name);
void SetStrProp(TObject* instance, std::string_view name, const AnsiString& value);
double GetFloatProp(TObject* instance, std::string_view name);
void SetFloatProp(TObject* instance, std::string_view name, double value);
TObject* GetObjectProp(TObject* instance, std::string_view name, TClass minClass = nullptr);
void SetObjectProp(TObject* instance, std::string_view name, TObject* value);
TMethod GetMethodProp(TObject* instance, std::string_view name);
void SetMethodProp(TObject* instance, std::string_view name, const TMethod& value);

// Published methods: the handler named `name` bound to `instance` (unset when there is none), and the
// name of a bound handler ("" when it is not a published method of the object's class).
TMethod FindPublishedMethod(TObject* instance, std::string_view name);
AnsiString PublishedMethodName(TObject* instance, const TMethod& method);

// ---------------------------------------------------------------------------------------------------------
// Describing a class.

namespace detail {
[[noreturn]] void RaiseInvalidProperty(const AnsiString& prop, const char* why);
TObject* CheckObjectValue(TObject* value, const std::type_info& target, TClass targetClass,
                          const AnsiString& prop);
} // namespace detail

template <class T> class TClassBuilder {
public:
    explicit TClassBuilder(TClassInfo& info) : info_(info) {}

    // A published property from a getter and an optional setter: member functions or a data member.
    template <class G, class S> TClassBuilder& Prop(const char* name, G getter, S setter) {
        using V = std::remove_cvref_t<std::invoke_result_t<G, T&>>;
        TPropInfo p = Make<V>(name, getter);
        AddSetter<V>(p, setter);
        info_.Props.push_back(std::move(p));
        return *this;
    }
    // Read-only when the argument is a getter function; read-write when it is a data member.
    template <class G> TClassBuilder& Prop(const char* name, G getter) {
        using V = std::remove_cvref_t<std::invoke_result_t<G, T&>>;
        TPropInfo p = Make<V>(name, getter);
        if constexpr (std::is_member_object_pointer_v<G>)
            AddSetter<V>(p, getter);
        info_.Props.push_back(std::move(p));
        return *this;
    }

    // A published event handler of the class.
    template <class U, class R, class... A> TClassBuilder& Method(const char* name, R (U::*method)(A...)) {
        static_assert(std::is_base_of_v<U, T>);
        TMethodEntry e;
        e.Name = name;
        e.Signature = &typeid(R(A...));
        e.Bind = [method](TObject* instance) {
            return Closure<R(A...)>(static_cast<U*>(static_cast<T*>(instance)), method).Method();
        };
        info_.Methods.push_back(std::move(e));
        return *this;
    }

    // A published field: a component of the same name owned by the object is stored into it.
    template <class C> TClassBuilder& Field(const char* name, C* T::*field) {
        static_assert(std::is_base_of_v<TComponent, C>);
        TFieldEntry e;
        e.Name = name;
        e.FieldClass = &C::StaticClass;
        e.Set = [field](TObject* owner, TComponent* value) {
            static_cast<T*>(owner)->*field = value ? dynamic_cast<C*>(value) : nullptr;
        };
        e.Get = [field](TObject* owner) -> TComponent* { return static_cast<T*>(owner)->*field; };
        info_.Fields.push_back(std::move(e));
        return *this;
    }

    // A message handler: a member function taking TMessage& or one of its typed views.
    template <class U, class M> TClassBuilder& Message(unsigned msg, void (U::*handler)(M&)) {
        static_assert(std::is_base_of_v<U, T>);
        TMessageEntry e;
        e.Msg = msg;
        e.Handler = [handler](TObject* instance, TMessage& m) {
            (static_cast<U*>(static_cast<T*>(instance))->*handler)(static_cast<M&>(m));
        };
        info_.Messages.push_back(std::move(e));
        return *this;
    }

private:
    template <class V, class G> TPropInfo Make(const char* name, G getter) {
        TPropInfo p;
        p.Name = name;
        p.PropType = TypeInfoOf<V>();
        p.DeclaringClass = &info_;
        auto get = [getter](TObject* o) -> V { return std::invoke(getter, *static_cast<T*>(o)); };
        if constexpr (std::is_same_v<V, AnsiString>) {
            p.GetStr = get;
        } else if constexpr (std::is_floating_point_v<V>) {
            p.GetFloat = [get](TObject* o) { return double(get(o)); };
        } else if constexpr (IsSet<V>::value) {
            p.GetOrd = [get](TObject* o) { return int64_t(get(o).ToMask()); };
        } else if constexpr (IsClosure<V>::value) {
            using Sig = typename IsClosure<V>::Signature;
            p.GetMethod = [get](TObject* o) -> TMethod {
                if constexpr (std::is_same_v<V, Closure<Sig>>) {
                    return get(o).Method();
                } else {
                    V f = get(o);
                    const Closure<Sig>* c = f.template target<Closure<Sig>>();
                    return c ? c->Method() : TMethod{};
                }
            };
        } else if constexpr (std::is_pointer_v<V>) {
            p.GetObjectValue = [get](TObject* o) -> TObject* { return get(o); };
        } else {
            static_assert(std::is_integral_v<V> || std::is_enum_v<V>, "unsupported property type");
            p.GetOrd = [get](TObject* o) { return int64_t(get(o)); };
        }
        return p;
    }

    template <class V, class S> void AddSetter(TPropInfo& p, S setter) {
        auto set = [setter](TObject* o, V v) {
            T& self = *static_cast<T*>(o);
            if constexpr (std::is_member_object_pointer_v<S>)
                std::invoke(setter, self) = std::move(v);
            else
                std::invoke(setter, self, std::move(v));
        };
        if constexpr (std::is_same_v<V, AnsiString>) {
            p.SetStr = [set](TObject* o, const AnsiString& v) { set(o, v); };
        } else if constexpr (std::is_floating_point_v<V>) {
            p.SetFloat = [set](TObject* o, double v) { set(o, V(v)); };
        } else if constexpr (IsSet<V>::value) {
            p.SetOrd = [set](TObject* o, int64_t v) { set(o, V::FromMask(uint64_t(v))); };
        } else if constexpr (IsClosure<V>::value) {
            using Sig = typename IsClosure<V>::Signature;
            p.SetMethod = [set](TObject* o, const TMethod& m) {
                Closure<Sig> c(m);
                if (c)
                    set(o, V(c));
                else
                    set(o, V());
            };
        } else if constexpr (std::is_pointer_v<V>) {
            using C = std::remove_cv_t<std::remove_pointer_t<V>>;
            TClass (*getter)() = nullptr;
            if constexpr (std::is_base_of_v<TPersistent, C>)
                getter = &C::StaticClass;
            AnsiString name = p.Name;
            p.SetObjectValue = [set, getter, name](TObject* o, TObject* v) {
                TObject* checked = detail::CheckObjectValue(v, typeid(C), getter ? getter() : nullptr, name);
                set(o, static_cast<V>(static_cast<C*>(checked)));
            };
        } else {
            p.SetOrd = [set](TObject* o, int64_t v) { set(o, static_cast<V>(v)); };
        }
    }

    TClassInfo& info_;
};

namespace detail {

struct ClassAccess {
    template <class T, class B> static constexpr bool HasOwnDescription = requires(TClassBuilder<T>& b) {
        T::DescribeClass(b);
    };
    template <class T> static void Describe(TClassBuilder<T>& b) { T::DescribeClass(b); }
};

template <class T> TComponent* CreateComponentOf(TComponent* owner);
template <class T> TCollectionItem* CreateItemOf(TCollection* collection);
template <class T> TPersistent* CreateInstanceOf() {
    return new T();
}

template <class T, class B> void FillClassInfo(TClassInfo& info) {
    info.CppType = &typeid(T);
    if constexpr (!std::is_abstract_v<T>) {
        if constexpr (std::is_base_of_v<TComponent, T> && std::is_constructible_v<T, TComponent*>)
            info.CreateComponent = &CreateComponentOf<T>;
        else if constexpr (std::is_base_of_v<TCollectionItem, T> && std::is_constructible_v<T, TCollection*>)
            info.CreateItem = &CreateItemOf<T>;
        else if constexpr (std::is_default_constructible_v<T>)
            info.CreateInstance = &CreateInstanceOf<T>;
    }
    if constexpr (ClassAccess::HasOwnDescription<T, B>) {
        TClassBuilder<T> builder(info);
        ClassAccess::Describe<T>(builder);
    }
}

} // namespace detail

// Names the class and its base; declares `inherited`, `StaticClass()` and the `ClassType()` override.
#define VCL_CLASS(Self, Base)                                                                                \
public:                                                                                                      \
    using inherited = Base;                                                                                  \
    static ::vcl::TClass StaticClass() {                                                                     \
        static ::vcl::TClassInfo info{#Self, Base::StaticClass()};                                           \
        static const bool described = (::vcl::detail::FillClassInfo<Self, Base>(info), true);                \
        (void)described;                                                                                     \
        return &info;                                                                                        \
    }                                                                                                        \
    ::vcl::TClass ClassType() const override {                                                               \
        return StaticClass();                                                                                \
    }                                                                                                        \
    friend struct ::vcl::detail::ClassAccess;                                                                \
                                                                                                             \
private:

} // namespace vcl
