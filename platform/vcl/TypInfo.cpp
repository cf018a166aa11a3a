/*
 * Looks up what classes publish and reads or writes it by name, with text conversion for
 * enumerations and sets. Property access goes from the object to its metaclass, walks the Parent
 * chain to a property record, checks kind and writability, then calls the accessor stored in that
 * record. Type records are built on first request and handed out as plain pointers that stay
 * valid, so callers never free them. Registered class names and the class and method type records
 * share one mutex-guarded registry, whose lock is not recursive, so nothing called while it is
 * held may come back for it.
 */
#include "platform/vcl/TypInfo.h"

#include <map>
#include <memory>
#include <mutex>
#include <typeindex>

#include "platform/vcl/Classes.h"

namespace vcl {

namespace {

// Folds A to Z only, independent of the locale; other bytes pass unchanged.
char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

// Folds case exactly as SameName does, so registry keys match under the same rule as property and
// method names.
AnsiString LowerName(std::string_view s) {
    AnsiString r(s);
    for (char& c : r)
        c = LowerAscii(c);
    return r;
}

// The result is a view into the caller's buffer and must not outlive it. Text made only of blanks
// gives an empty view.
std::string_view TrimView(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

[[noreturn]] void UnknownProperty(std::string_view name) {
    throw EPropertyError("Property " + AnsiString(name) + " does not exist");
}

[[noreturn]] void WrongKind(std::string_view name) {
    throw EPropertyError("Invalid property type: " + AnsiString(name));
}

[[noreturn]] void ReadOnly(std::string_view name) {
    throw EPropertyError("Property " + AnsiString(name) + " is read-only");
}

// A null instance, or one with no described class, has no properties and so ends in the same
// exception as an unknown name. The reference points into the metaclass's own table, so it
// outlives the call.
const TPropInfo& RequireProp(const TObject* instance, std::string_view name) {
    const TPropInfo* p = GetPropInfo(instance, name);
    if (p == nullptr)
        UnknownProperty(name);
    return *p;
}

// The lock covers all three maps. The type records sit behind unique_ptr and are not erased, so
// pointers to them stay good after the lock is released.
struct Registry {
    std::mutex lock;
    std::map<AnsiString, TClass> byName; // lower-cased names
    std::map<std::type_index, std::unique_ptr<TTypeInfo>> classTypes;
    std::map<std::type_index, std::unique_ptr<TTypeInfo>> methodTypes;
};

// Built on the first call, so classes can register from static initialisers whatever order the
// units start in.
Registry& Reg() {
    static Registry* r = new Registry; // never destroyed: used by static destructors of other units
    return *r;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------

AnsiString GetEnumName(const TTypeInfo* info, int value) {
    // An empty result means no such value; SetToString relies on this to fall back to a number.
    if (info == nullptr || value < 0 || size_t(value) >= info->EnumNames.size())
        return AnsiString();
    return info->EnumNames[size_t(value)];
}

int GetEnumValue(const TTypeInfo* info, std::string_view name) {
    if (info == nullptr)
        return -1;
    for (size_t i = 0; i < info->EnumNames.size(); ++i)
        if (SameName(info->EnumNames[i], name))
            return int(i);
    return -1;
}

// On a miss the output value is left untouched. If a name occurs twice, the first entry wins.
bool IdentToInt(std::string_view ident, int32_t& value, const std::vector<TIdentMapEntry>& map) {
    for (const auto& e : map)
        if (SameName(e.Name, ident)) {
            value = e.Value;
            return true;
        }
    return false;
}

// Several identifiers may share one value; the one listed first is the one returned.
bool IntToIdent(int32_t value, AnsiString& ident, const std::vector<TIdentMapEntry>& map) {
    for (const auto& e : map)
        if (e.Value == value) {
            ident = e.Name;
            return true;
        }
    return false;
}

AnsiString SetToString(const TTypeInfo* setInfo, uint64_t mask, bool brackets) {
    AnsiString r;
    // Without set information there are no element names, so every bit prints as its number: mask
    // 5 gives "[0,2]".
    const TTypeInfo* element = setInfo ? setInfo->CompType : nullptr;
    for (int i = 0; i < 64; ++i)
        if ((mask >> i) & 1) {
            if (!r.empty())
                r += ',';
            AnsiString name = GetEnumName(element, i);
            r += name.empty() ? std::to_string(i) : name;
        }
    return brackets ? "[" + r + "]" : r;
}

// Reverses SetToString for named elements. With elements a, b, c, the text "[a, c]" sets bits 0
// and 2 and returns 5. Each bracket is optional, repeated names have no further effect, and empty
// text or "[]" gives 0.
uint64_t StringToSet(const TTypeInfo* setInfo, std::string_view text) {
    const TTypeInfo* element = setInfo ? setInfo->CompType : nullptr;
    text = TrimView(text);
    if (!text.empty() && text.front() == '[')
        text.remove_prefix(1);
    if (!text.empty() && text.back() == ']')
        text.remove_suffix(1);
    uint64_t mask = 0;
    while (!text.empty()) {
        size_t comma = text.find(',');
        std::string_view item = TrimView(text.substr(0, comma));
        // Advance before the empty-item test below; otherwise its continue would loop forever on
        // the same item.
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        if (item.empty())
            continue;
        int v = GetEnumValue(element, item);
        // The mask has 64 bits, and shifting by 64 or more would be undefined, so a later element
        // is refused like an unknown name.
        if (v < 0 || v >= 64)
            throw EPropertyError("Invalid property element: " + AnsiString(item));
        mask |= uint64_t(1) << v;
    }
    return mask;
}

namespace detail {

// Receives the enumerator list as VCL_ENUM turns it into text. "alNone, alTop, alBottom" gives the
// names at indexes 0 to 2 and MaxValue 2; the position in the list is the value.
TTypeInfo MakeEnumInfo(const char* name, const char* names) {
    TTypeInfo info;
    info.Kind = tkEnumeration;
    info.Name = name;
    std::string_view rest(names);
    while (!rest.empty()) {
        size_t comma = rest.find(',');
        std::string_view item = TrimView(rest.substr(0, comma));
        // "alNone = 0" style initialisers are not used: values count from 0.
        if (!item.empty())
            info.EnumNames.emplace_back(item);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    info.MinValue = 0;
    // These bounds are what SetOrdProp checks against. An empty list gives MaxValue -1, so no
    // value is in range.
    info.MaxValue = int64_t(info.EnumNames.size()) - 1;
    return info;
}

// MinValue and MaxValue stay 0 because a set's value is a bit mask; SetOrdProp skips the range
// check for this kind. The element record is only pointed to and must outlive this one.
TTypeInfo MakeSetInfo(const char* name, const TTypeInfo* element) {
    TTypeInfo info;
    info.Kind = tkSet;
    info.Name = name;
    info.CompType = element;
    return info;
}

TTypeInfo MakeIntegerInfo(const char* name, int64_t min, int64_t max, std::vector<TIdentMapEntry> idents) {
    TTypeInfo info;
    // The kind follows from the range, not from the C++ type's size: an unsigned 32-bit type with
    // maximum 4294967295 exceeds INT32_MAX and becomes tkInt64.
    info.Kind = max > INT32_MAX || min < INT32_MIN ? tkInt64 : tkInteger;
    info.Name = name;
    info.MinValue = min;
    info.MaxValue = max;
    info.Idents = std::move(idents);
    return info;
}

const TTypeInfo* BooleanTypeInfo() {
    // False must come first, so that the indexes equal the C++ values 0 and 1.
    static const TTypeInfo info = MakeEnumInfo("Boolean", "False, True");
    return &info;
}

const TTypeInfo* CharTypeInfo() {
    static const TTypeInfo info = [] {
        TTypeInfo i = MakeIntegerInfo("Char", 0, 255);
        i.Kind = tkChar;
        return i;
    }();
    return &info;
}

// Integer types with the same range share one record. The name is used only when a range is first
// seen; later calls with another name get the existing record.
const TTypeInfo* IntegerTypeInfo(const char* name, int64_t min, int64_t max) {
    static std::mutex lock;
    static std::map<std::pair<int64_t, int64_t>, std::unique_ptr<TTypeInfo>> infos;
    std::lock_guard<std::mutex> guard(lock);
    auto& slot = infos[{min, max}];
    if (!slot)
        slot = std::make_unique<TTypeInfo>(MakeIntegerInfo(name, min, max));
    return slot.get();
}

// Any name other than "Single" yields the Double record.
const TTypeInfo* FloatTypeInfo(const char* name) {
    static const TTypeInfo single = [] {
        TTypeInfo i;
        i.Kind = tkFloat;
        i.Name = "Single";
        return i;
    }();
    static const TTypeInfo dbl = [] {
        TTypeInfo i;
        i.Kind = tkFloat;
        i.Name = "Double";
        return i;
    }();
    return AnsiString(name) == "Single" ? &single : &dbl;
}

const TTypeInfo* StringTypeInfo() {
    static const TTypeInfo info = [] {
        TTypeInfo i;
        i.Kind = tkString;
        i.Name = "String";
        return i;
    }();
    return &info;
}

// Used for classes outside the TPersistent tree. ClassGetter stays null, so ClassType() returns
// null and CppType is what identifies the class.
const TTypeInfo* ForeignClassTypeInfo(const std::type_info& type) {
    Registry& r = Reg();
    std::lock_guard<std::mutex> guard(r.lock);
    auto& slot = r.classTypes[std::type_index(type)];
    if (!slot) {
        slot = std::make_unique<TTypeInfo>();
        slot->Kind = tkClass;
        slot->Name = ClassNameOf(type.name());
        slot->CppType = &type;
    }
    return slot.get();
}

const TTypeInfo* DescribedClassTypeInfo(const std::type_info& type, TClass (*getter)()) {
    Registry& r = Reg();
    std::lock_guard<std::mutex> guard(r.lock);
    auto& slot = r.classTypes[std::type_index(type)];
    if (!slot) {
        slot = std::make_unique<TTypeInfo>();
        slot->Kind = tkClass;
        slot->Name = ClassNameOf(type.name());
        slot->CppType = &type;
        // Store the getter without calling it. StaticClass may be in the middle of describing this
        // very class, and calling it here would re-enter its static initialisation and could come
        // back for the lock held above.
        slot->ClassGetter = getter;
    }
    return slot.get();
}

// Keyed by the function signature, so all events with the same signature share one record, and
// SetMethodProp can compare a handler's signature with it.
const TTypeInfo* MethodTypeInfo(const std::type_info& signature) {
    Registry& r = Reg();
    std::lock_guard<std::mutex> guard(r.lock);
    auto& slot = r.methodTypes[std::type_index(signature)];
    if (!slot) {
        slot = std::make_unique<TTypeInfo>();
        slot->Kind = tkMethod;
        slot->Name = "Method";
        slot->Signature = &signature;
    }
    return slot.get();
}

void RaiseInvalidProperty(const AnsiString& prop, const char* why) {
    throw EPropertyError("Invalid value for property " + prop + ": " + why);
}

// Called by the object setters that TClassBuilder makes, before they cast the value to the
// property's class. Null is accepted for every class and clears the property.
TObject* CheckObjectValue(TObject* value, const std::type_info& target, TClass targetClass,
                          const AnsiString& prop) {
    if (value == nullptr)
        return nullptr;
    if (targetClass != nullptr) {
        // An object with no metaclass fails this test too, since InheritsFrom returns false for
        // it.
        if (!InheritsFrom(value, targetClass))
            RaiseInvalidProperty(prop, "object of a wrong class");
        return value;
    }
    // Run-time-library classes are not described; accept an object of exactly the declared C++ class or
    // leave the judgement to the caller's own setter.
    (void)target;
    return value;
}

} // namespace detail

// ---------------------------------------------------------------------------------------------------------

bool TClassInfo::InheritsFrom(TClass ancestor) const {
    // A class counts as its own ancestor. A null ancestor gives false, because the loop ends
    // before null is ever compared.
    for (TClass c = this; c != nullptr; c = c->Parent)
        if (c == ancestor)
            return true;
    return false;
}

// Searches from the class upwards, so a redeclared property hides the ancestor's. Null means that
// no class in the chain publishes the name.
const TPropInfo* TClassInfo::FindProp(std::string_view name) const {
    for (TClass c = this; c != nullptr; c = c->Parent)
        for (const auto& p : c->Props)
            if (SameName(p.Name, name))
                return &p;
    return nullptr;
}

const TMethodEntry* TClassInfo::FindMethod(std::string_view name) const {
    for (TClass c = this; c != nullptr; c = c->Parent)
        for (const auto& m : c->Methods)
            if (SameName(m.Name, name))
                return &m;
    return nullptr;
}

const TFieldEntry* TClassInfo::FindField(std::string_view name) const {
    for (TClass c = this; c != nullptr; c = c->Parent)
        for (const auto& f : c->Fields)
            if (SameName(f.Name, name))
                return &f;
    return nullptr;
}

// The most derived handler for a message number wins; an ancestor's handler for the same number is
// not reached from here.
const TMessageEntry* TClassInfo::FindMessage(unsigned msg) const {
    for (TClass c = this; c != nullptr; c = c->Parent)
        for (const auto& m : c->Messages)
            if (m.Msg == msg)
                return &m;
    return nullptr;
}

std::vector<const TPropInfo*> TClassInfo::PropList() const {
    // Parents are linked upwards only, so the chain is collected first and then walked backwards
    // to put ancestors in front.
    std::vector<TClass> chain;
    for (TClass c = this; c != nullptr; c = c->Parent)
        chain.push_back(c);
    std::vector<const TPropInfo*> list;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const auto& p : (*it)->Props) {
            // A redeclared property replaces the ancestor's in place.
            bool replaced = false;
            for (auto& q : list)
                if (SameName(q->Name, p.Name)) {
                    // If the ancestor has Caption and Tag, and the descendant redeclares Tag and
                    // adds Color, the list is Caption, the descendant's Tag, Color. This agrees
                    // with FindProp, which also picks the nearest declaration.
                    q = &p;
                    replaced = true;
                }
            if (!replaced)
                list.push_back(&p);
        }
    return list;
}

// ClassType is virtual, so the result is the most derived described class. Null objects and those
// not derived from TPersistent give null.
TClass ClassTypeOf(const TObject* object) {
    auto* p = dynamic_cast<const TPersistent*>(object);
    return p ? p->ClassType() : nullptr;
}

bool InheritsFrom(const TObject* object, TClass ancestor) {
    TClass c = ClassTypeOf(object);
    return c != nullptr && c->InheritsFrom(ancestor);
}

// ---------------------------------------------------------------------------------------------------------

void RegisterClass(TClass cls) {
    if (cls == nullptr)
        return;
    Registry& r = Reg();
    std::lock_guard<std::mutex> guard(r.lock);
    // Registering another class under the same name, in any letter case, replaces the earlier one.
    r.byName[LowerName(cls->ClassName)] = cls;
}

void RegisterClasses(std::initializer_list<TClass> classes) {
    // Each call takes the lock by itself; holding it around this loop would deadlock.
    for (TClass c : classes)
        RegisterClass(c);
}

void UnRegisterClass(TClass cls) {
    if (cls == nullptr)
        return;
    Registry& r = Reg();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.byName.find(LowerName(cls->ClassName));
    // Erase only if the name still belongs to this class, so that a class registered later under
    // the same name stays.
    if (it != r.byName.end() && it->second == cls)
        r.byName.erase(it);
}

TClass GetClass(std::string_view name) {
    Registry& r = Reg();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.byName.find(LowerName(name));
    return it == r.byName.end() ? nullptr : it->second;
}

TClass FindClass(std::string_view name) {
    TClass c = GetClass(name);
    if (c == nullptr)
        throw EClassNotFound("Class " + AnsiString(name) + " not found");
    return c;
}

// ---------------------------------------------------------------------------------------------------------

const TPropInfo* GetPropInfo(TClass cls, std::string_view name) {
    return cls ? cls->FindProp(name) : nullptr;
}

const TPropInfo* GetPropInfo(const TObject* instance, std::string_view name) {
    return GetPropInfo(ClassTypeOf(instance), name);
}

bool IsPublishedProp(const TObject* instance, std::string_view name) {
    return GetPropInfo(instance, name) != nullptr;
}

bool IsPublishedProp(TClass cls, std::string_view name) {
    return GetPropInfo(cls, name) != nullptr;
}

TTypeKind PropType(const TObject* instance, std::string_view name) {
    return RequireProp(instance, name).PropType->Kind;
}

int64_t GetOrdProp(TObject* instance, std::string_view name) {
    const TPropInfo& p = RequireProp(instance, name);
    if (!p.GetOrd)
        WrongKind(name);
    return p.GetOrd(instance);
}

void SetOrdProp(TObject* instance, std::string_view name, int64_t value) {
    const TPropInfo& p = RequireProp(instance, name);
    // The getter tells whether the kind fits, so it is tested before the setter; a property of
    // another kind is then not reported as read-only.
    if (!p.GetOrd)
        WrongKind(name);
    if (!p.SetOrd)
        ReadOnly(name);
    const TTypeInfo* t = p.PropType;
    if (t->Kind != tkSet && (value < t->MinValue || value > t->MaxValue)) {
        // Unsigned 32-bit values (colours written in hex) wrap into a signed 32-bit property.
        if (t->Kind == tkInteger && t->MinValue == INT32_MIN && value > INT32_MAX && value <= UINT32_MAX)
            value = int64_t(int32_t(uint32_t(value)));
        else
            throw EPropertyError("Property value out of range: " + AnsiString(name));
    }
    p.SetOrd(instance, value);
}

AnsiString GetEnumProp(TObject* instance, std::string_view name) {
    const TPropInfo& p = RequireProp(instance, name);
    if (p.PropType->Kind != tkEnumeration)
        WrongKind(name);
    return GetEnumName(p.PropType, int(p.GetOrd(instance)));
}

void SetEnumProp(TObject* instance, std::string_view name, std::string_view value) {
    const TPropInfo& p = RequireProp(instance, name);
    if (p.PropType->Kind != tkEnumeration)
        WrongKind(name);
    int v = GetEnumValue(p.PropType, value);
    if (v < 0)
        throw EPropertyError("Invalid property element: " + AnsiString(value));
    // Going through SetOrdProp adds the read-only check, which is not made here.
    SetOrdProp(instance, name, v);
}

AnsiString GetSetProp(TObject* instance, std::string_view name, bool brackets) {
    const TPropInfo& p = RequireProp(instance, name);
    if (p.PropType->Kind != tkSet)
        WrongKind(name);
    // The mask travels as a signed number; the cast back restores element 63, which is the sign
    // bit.
    return SetToString(p.PropType, uint64_t(p.GetOrd(instance)), brackets);
}

void SetSetProp(TObject* instance, std::string_view name, std::string_view value) {
    const TPropInfo& p = RequireProp(instance, name);
    if (p.PropType->Kind != tkSet)
        WrongKind(name);
    // The text replaces the whole set; elements it does not name are cleared.
    SetOrdProp(instance, name, int64_t(StringToSet(p.PropType, value)));
}

AnsiString GetStrProp(TObject* instance, std::string_view name) {
    const TPropInfo& p = RequireProp(instance, name);
    if (!p.GetStr)
        WrongKind(name);
    return p.GetStr(instance);
}

void SetStrProp(TObject* instance, std::string_view name, const AnsiString& value) {
    const TPropInfo& p = RequireProp(instance, name);
    if (!p.GetStr)
        WrongKind(name);
    // Reached only for string properties, so a missing setter here can only mean read-only.
    if (!p.SetStr)
        ReadOnly(name);
    p.SetStr(instance, value);
}

double GetFloatProp(TObject* instance, std::string_view name) {
    const TPropInfo& p = RequireProp(instance, name);
    if (!p.GetFloat)
        WrongKind(name);
    return p.GetFloat(instance);
}

void SetFloatProp(TObject* instance, std::string_view name, double value) {
    const TPropInfo& p = RequireProp(instance, name);
    if (!p.GetFloat)
        WrongKind(name);
    if (!p.SetFloat)
        ReadOnly(name);
    // The stored setter narrows the value to float for a Single property.
    p.SetFloat(instance, value);
}

TObject* GetObjectProp(TObject* instance, std::string_view name, TClass minClass) {
    const TPropInfo& p = RequireProp(instance, name);
    if (!p.GetObjectValue)
        WrongKind(name);
    TObject* o = p.GetObjectValue(instance);
    // An object of another class is reported as null, not as an error, so null may mean either an
    // empty property or a mismatch.
    if (o != nullptr && minClass != nullptr && !InheritsFrom(o, minClass))
        return nullptr;
    return o;
}

void SetObjectProp(TObject* instance, std::string_view name, TObject* value) {
    const TPropInfo& p = RequireProp(instance, name);
    if (!p.GetObjectValue)
        WrongKind(name);
    if (!p.SetObjectValue)
        ReadOnly(name);
    // The class of the value is checked inside this setter, through CheckObjectValue.
    p.SetObjectValue(instance, value);
}

TMethod GetMethodProp(TObject* instance, std::string_view name) {
    const TPropInfo& p = RequireProp(instance, name);
    if (!p.GetMethod)
        WrongKind(name);
    return p.GetMethod(instance);
}

void SetMethodProp(TObject* instance, std::string_view name, const TMethod& value) {
    const TPropInfo& p = RequireProp(instance, name);
    if (!p.GetMethod)
        WrongKind(name);
    if (!p.SetMethod)
        ReadOnly(name);
    // An unassigned method skips the signature test, which is how an event is cleared. An assigned
    // one must carry exactly the event's signature, since the setter rebuilds a typed closure from
    // the untyped method.
    if (value.Assigned() && (value.Signature == nullptr || *value.Signature != *p.PropType->Signature))
        throw EPropertyError("Method does not match the event " + AnsiString(name));
    p.SetMethod(instance, value);
}

// The search runs up the ancestors, then the entry is bound to this instance. An unknown name
// gives an unset TMethod instead of an exception.
TMethod FindPublishedMethod(TObject* instance, std::string_view name) {
    TClass c = ClassTypeOf(instance);
    const TMethodEntry* m = c ? c->FindMethod(name) : nullptr;
    return m ? m->Bind(instance) : TMethod{};
}

AnsiString PublishedMethodName(TObject* instance, const TMethod& method) {
    if (!method.Assigned())
        return AnsiString();
    // Entries hold no address to look up, so each one is bound to the instance and the result
    // compared with the given method. Descendants come first, so their name is preferred when two
    // entries match.
    for (TClass c = ClassTypeOf(instance); c != nullptr; c = c->Parent)
        for (const auto& m : c->Methods)
            if (m.Bind(instance) == method)
                return m.Name;
    return AnsiString();
}

} // namespace vcl
