/*
 * Answers questions about controls and windows for the skin engine and makes small changes to
 * them, through forms-library properties or direct Win32 calls. The property helpers share one
 * pattern: look the property up by name, then use its accessor if there is one, so a null object
 * or unknown name falls through to a neutral result. The theme pointer is the lasting state here:
 * sVclUtilsStartup binds it, and it is null before that call and after sVclUtilsFinalize.
 */
#include "skin/core/sVclUtils.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/TypInfo.h"
#include "skin/core/acUtils.h"
#include "skin/core/sMessages.h"

namespace skin {

TSetWindowThemeProc SetWindowThemeProc = nullptr;

namespace {

HMODULE g_uxtheme = nullptr;

bool IsHorizontal(vcl::TAlign Align) {
    return Align == vcl::alTop || Align == vcl::alBottom;
}

// The set property's element type and the element's bit; false when the property is not a set or the
// element is not one of its names (or lies beyond the 32 bits a set property carries).
bool SetElementBit(vcl::TObject* Object, std::string_view Property, std::string_view Element, uint32_t& Bit) {
    const vcl::TPropInfo* info = Object ? vcl::GetPropInfo(Object, Property) : nullptr;
    if (!info || !info->PropType || info->PropType->Kind != vcl::tkSet || !info->PropType->CompType)
        return false;
    const int index = vcl::GetEnumValue(info->PropType->CompType, Element);
    if (index < 0 || index > 31)
        return false;
    // Index 31 is the last that fits the 32-bit mask, and shifting an unsigned 1 keeps that top
    // bit well defined. Index 3 gives 8.
    Bit = uint32_t(1) << index;
    return true;
}

} // namespace

vcl::TMessage FillMessageRec(UINT Msg, WPARAM WParam, LPARAM LParam, LRESULT Result) {
    vcl::TMessage m;
    m.Msg = Msg;
    m.WParam = WParam;
    m.LParam = LParam;
    m.Result = Result;
    return m;
}

TBgCacheInfo InitBgCacheInfo(vcl::TBitmap* Bitmap, int32_t X, int32_t Y) {
    return TBgCacheInfo{Bitmap, X, Y, 0xFF00FF, true};
}

int32_t SumAlignedExtent(const vcl::TWinControl* Parent, vcl::TAlign Align, bool All) {
    const bool horizontal = IsHorizontal(Align);
    if (!Parent || (!horizontal && Align != vcl::alLeft && Align != vcl::alRight))
        return 0;
    int32_t sum = 0;
    for (int i = 0; i < Parent->ControlCount(); ++i) {
        const vcl::TControl* child = Parent->Controls(i);
        if (!child->Visible() || child->Align() != Align)
            continue;
        if (!All && !dynamic_cast<const vcl::TWinControl*>(child))
            continue;
        sum += horizontal ? child->Height() : child->Width();
    }
    return sum;
}

vcl::TRect ClientRectInWindow(HWND Wnd) {
    RECT window{}, client{};
    GetWindowRect(Wnd, &window);
    GetClientRect(Wnd, &client);
    // Treats the rectangle as two points and maps them to the screen, where window already is.
    // With the window at (100, 50) and the client corner at (108, 81), the offset below leaves (8,
    // 31).
    MapWindowPoints(Wnd, nullptr, reinterpret_cast<LPPOINT>(&client), 2);
    vcl::TRect r(client);
    r.Offset(-window.left, -window.top);
    return r;
}

HWND RootWindow(HWND Wnd) {
    // GetParent also returns the owner of a top-level popup, so an owned dialog resolves to its
    // owner's root. A null Wnd comes back as null.
    for (HWND parent; Wnd && (parent = GetParent(Wnd)) != nullptr;)
        Wnd = parent;
    return Wnd;
}

bool HasPublishedProp(vcl::TObject* Object, std::string_view Name) {
    return Object && vcl::GetPropInfo(Object, Name) != nullptr;
}

vcl::TObject* GetObjectPropByName(vcl::TObject* Object, std::string_view Name) {
    const vcl::TPropInfo* info = Object ? vcl::GetPropInfo(Object, Name) : nullptr;
    return info && info->GetObjectValue ? info->GetObjectValue(Object) : nullptr;
}

int64_t GetOrdPropByName(vcl::TObject* Object, std::string_view Name) {
    const vcl::TPropInfo* info = Object ? vcl::GetPropInfo(Object, Name) : nullptr;
    // A stored -1 reads the same as a missing property; HasPublishedProp can tell those apart.
    return info && info->GetOrd ? info->GetOrd(Object) : -1;
}

void SetOrdPropByName(vcl::TObject* Object, std::string_view Name, int64_t Value) {
    const vcl::TPropInfo* info = Object ? vcl::GetPropInfo(Object, Name) : nullptr;
    if (info && info->SetOrd)
        info->SetOrd(Object, Value);
}

bool SetPropHasElement(vcl::TObject* Object, std::string_view Property, std::string_view Element) {
    uint32_t bit = 0;
    return SetElementBit(Object, Property, Element, bit) &&
           (uint64_t(GetOrdPropByName(Object, Property)) & bit);
}

void ToggleSetPropElement(vcl::TObject* Object, std::string_view Property, std::string_view Element,
                          bool Add) {
    uint32_t bit = 0;
    if (!SetElementBit(Object, Property, Element, bit))
        return;
    const uint64_t value = uint64_t(GetOrdPropByName(Object, Property));
    // Widening bit before the complement keeps the upper half of value; a 32-bit ~bit would clear
    // it. With value 5 and bit 4, removing gives 1 and adding leaves 5.
    SetOrdPropByName(Object, Property, int64_t(Add ? value | bit : value & ~uint64_t(bit)));
}

UINT AlignmentTextFlags(const vcl::TControl* Control, vcl::TAlignment Alignment) {
    // Indexed by the alignment's ordinal, so the order must follow TAlignment: left, right,
    // center.
    static constexpr UINT kAlign[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    const UINT flags = kAlign[Alignment] | DT_EXPANDTABS | DT_NOPREFIX;
    return Control ? UINT(Control->DrawTextBiDiModeFlags(int(flags))) : flags;
}

bool ControlCanPaint(vcl::TControl* Control) {
    if (!Control)
        return false;
    auto* windowed = dynamic_cast<vcl::TWinControl*>(Control);
    // Tests for the window without touching Handle, which would create it. Controls without a
    // window of their own skip this test.
    if (windowed && !windowed->HandleAllocated())
        return false;
    const vcl::TComponentState state = Control->ComponentState();
    if (state.Contains(vcl::csLoading) || state.Contains(vcl::csDestroying))
        return false;
    return Control->Parent() && Control->Visible();
}

vcl::TCustomForm* OwnerForm(vcl::TComponent* Component) {
    // Starts at the owner, so a form passed in is not its own answer.
    for (vcl::TComponent* c = Component ? Component->Owner() : nullptr; c; c = c->Owner())
        if (auto* form = dynamic_cast<vcl::TCustomForm*>(c))
            return form;
    return nullptr;
}

void ChildOrderAfter(vcl::TWinControl* Control, vcl::TWinControl* Sibling) {
    if (!Control || !Sibling || Control == Sibling || !Control->HandleAllocated() ||
        !Sibling->HandleAllocated())
        return;
    SetWindowPos(Control->Handle(), Sibling->Handle(), 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

void SetBoolRecreateWnd(vcl::TWinControl* Control, bool& Field, bool Value) {
    if (Field == Value)
        return;
    // Stored first, so that the window is rebuilt with the new value already in place.
    Field = Value;
    if (Control)
        Control->RecreateWnd();
}

LRESULT SendSkinCommand(HWND Wnd, uint16_t Code, LPARAM LParam) {
    if (!Wnd)
        return 0;
    return SendMessageA(Wnd, SM_ALPHACMD, SkinCommandParam(Code), LParam);
}

void sVclUtilsStartup() {
    // The library stays loaded until sVclUtilsFinalize, since the bound address is valid just as
    // long.
    g_uxtheme = LoadLibraryA("UXTHEME");
    SetWindowThemeProc = g_uxtheme ? reinterpret_cast<TSetWindowThemeProc>(reinterpret_cast<void (*)()>(
                                         GetProcAddress(g_uxtheme, "SetWindowTheme")))
                                   : nullptr;
}

void sVclUtilsFinalize() {
    SetWindowThemeProc = nullptr;
    if (g_uxtheme)
        FreeLibrary(g_uxtheme);
    g_uxtheme = nullptr;
}

} // namespace skin
