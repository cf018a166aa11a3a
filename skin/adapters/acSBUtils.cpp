/*
 * Puts an adapter in front of a window's message handling and takes it out again. AttachAdapter
 * replaces either the framework's WindowProc or the Win32 window procedure; messages then reach
 * HandleMessage, which serves the general ones first, then skin commands, and passes the rest to
 * the saved procedure. Teardown and DetachAdapterOnce undo the hook and share the Destroyed flag,
 * so a finished detach is not repeated. The helpers paint borders and corners into the look cache
 * of the skin data. Process-wide state lives in one unit record, set up by the first start and
 * released by the last shut-down.
 */
#include "skin/adapters/acSBUtils.h"

#include <algorithm>
#include <vector>

#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/TypInfo.h"
#include "skin/adapters/acDials.h"
#include "skin/core/sCommonData.h"
#include "skin/core/sConst.h"
#include "skin/core/sMaskData.h"
#include "skin/core/sMessages.h"
#include "skin/core/sSkinManager.h"
#include "skin/core/sVclUtils.h"
#include "skin/forms/sSkinMenus.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/render/acBackground.h"
#include "skin/render/acFast32.h"
#include "skin/render/acMaskPaint.h"
#include "skin/render/acMaskTiles.h"
#include "skin/render/acSurface32.h"

namespace skin {

namespace {

// The kind code of skin data an adapter makes for itself: no kind of its own.
constexpr int32_t OwnDataKind = 0;
// Marks a transparent mask pixel, and also a skin without a border colour. Red and blue are equal
// in it, so it compares the same in either byte order.
constexpr uint32_t KeyRgb = 0xFF00FF;

// Starts counts nested start-ups, and the two modules stay loaded while it is above zero. The last
// shut-down resets State but keeps Cleanups registered for a later start.
struct UnitState {
    TacAdapterState State;
    std::vector<void (*)()> Cleanups;
    int Starts = 0;
    HMODULE User32 = nullptr;
    HMODULE ComCtl32 = nullptr;
};

// Built on first use, so code that runs during static initialisation can already call it.
UnitState& Unit() {
    static UnitState unit;
    return unit;
}

// The framework's WindowProc the adapter stands in front of: the provider's form's or the owner
// control's; nullptr for a raw window.
vcl::TWndMethod* HookSlot(const TsCommonData* Data) {
    if (!Data)
        return nullptr;
    // A provider is looked for first. One without a form yields no slot, and AttachAdapter then
    // replaces the window procedure instead.
    if (auto* provider = dynamic_cast<TsSkinProvider*>(Data->HostObject()))
        return provider->Form() ? &provider->Form()->WindowProc : nullptr;
    if (vcl::TControl* control = Data->HostControl())
        return &control->WindowProc;
    return nullptr;
}

vcl::AnsiString ReadWindowText(HWND Wnd) {
    const int length = int(SendMessageA(Wnd, WM_GETTEXTLENGTH, 0, 0));
    if (length <= 0)
        return {};
    // WM_GETTEXTLENGTH leaves out the closing NUL while the size given to WM_GETTEXT includes it:
    // a text of 5 characters needs a buffer of 6.
    std::vector<char> text(size_t(length) + 1, '\0');
    SendMessageA(Wnd, WM_GETTEXT, WPARAM(text.size()), reinterpret_cast<LPARAM>(text.data()));
    return vcl::AnsiString(text.data());
}

WNDPROC WindowProcOf(HWND Wnd) {
    return reinterpret_cast<WNDPROC>(GetWindowLongPtrA(Wnd, GWLP_WNDPROC));
}

void SetWindowProc(HWND Wnd, WNDPROC Proc) {
    SetWindowLongPtrA(Wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Proc));
}

// The commands that call this carry the sending manager's address in LParam, so a skin change in
// another manager leaves this adapter's data alone.
bool FromOwnManager(const vcl::TMessage& Message, const TsCommonData& Data) {
    return Message.LParam == reinterpret_cast<LPARAM>(Data.SkinManager());
}

vcl::TWinControl* WindowedHost(const TsCommonData* Data) {
    return Data ? dynamic_cast<vcl::TWinControl*>(Data->HostControl()) : nullptr;
}

// A missing module or export leaves the pointer null instead of failing the start-up.
template <class F> void BindProc(F& Proc, HMODULE Module, const char* Name) {
    Proc = Module ? reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(Module, Name))) : nullptr;
}

template <class F> void IgnoringErrors(F Work) {
    try {
        Work();
    } catch (...) {
        // The window is going away: its destruction must go on whatever the detach met.
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Construction and destruction

TacMainWnd::TacMainWnd(HWND Handle, const vcl::AnsiString& Section, TsSkinManager* Manager,
                       TsCommonData* Data)
    : CtrlHandle(Handle), SkinManager(Manager) {
    // Blank names match no theme, so Windows stops drawing the control with visual styles that
    // would show through the skin. Teardown passes null names to give the theme back.
    if (SetWindowThemeProc && Section != "DIALOG")
        SetWindowThemeProc(Handle, L" ", L" ");
    // Data given by the caller is borrowed and must outlive its use here; without it the adapter
    // makes and owns its own. An explicit Manager takes precedence over the one in the data.
    if (Data) {
        SkinData = Data;
        if (!Manager)
            SkinManager = Data->SkinManager();
    } else {
        OwnsSkinData = true;
        ownData_ = std::make_unique<TsCommonData>(nullptr, OwnDataKind);
        SkinData = ownData_.get();
    }
    // A section already set in the data wins; the argument only fills an empty one.
    if (SkinData->SkinSection().empty())
        SkinData->SetSkinSection(Section);
    DialogMode = AdapterState().DialogMode;
}

void TacMainWnd::Create(bool /*Repaint*/) {
    CreateWith([this] { AttachAdapter(this, CtrlHandle); });
}

void TacMainWnd::CreateWith(const std::function<void()>& Attach) {
    // Parameters and text are taken before Attach, while messages still reach the original
    // procedure directly.
    RememberControlParams();
    ParamsApplied = false;
    WndText = ReadWindowText(CtrlHandle);
    Attach();
    if (vcl::TControl* control = SkinData->HostControl()) {
        // csOpaque tells the framework that the control covers its whole area, so what lies behind
        // it need not be drawn. The former style is kept for Teardown to put back.
        SavedCtrlStyle = control->ControlStyle();
        control->SetControlStyle(SavedCtrlStyle + vcl::TControlStyle{vcl::csOpaque});
    }
}

TacMainWnd::~TacMainWnd() {
    Teardown();
}

void TacAdapterDeleter::operator()(TacMainWnd* Adapter) const {
    if (!Adapter)
        return;
    // Runs while the object is still whole, so a virtual call on the way reaches the derived
    // class; from the base destructor it would reach only the base version. The destructor's own
    // call then ends at tornDown_.
    Adapter->Teardown();
    delete Adapter;
}

void TacMainWnd::Teardown() {
    if (tornDown_)
        return;
    // Set before the work starts, so a call that comes back here during the detach returns at
    // once.
    tornDown_ = true;
    // Unhooked whether or not a manager is set: a window must never keep a thunk to a freed adapter.
    if (!Destroyed) {
        if (vcl::TControl* control = SkinData ? SkinData->HostControl() : nullptr)
            control->SetControlStyle(SavedCtrlStyle);
        // A child-control adapter clearing its items while the skin stays: the windows go with their form,
        // nothing is touched. The thunk alone is made harmless, as the window may still call it.
        const bool formGoing = AdapterState().CtrlDestroying && !(SkinManager && SkinManager->SkinRemoving());
        if (formGoing) {
            if (ObjectInstance)
                ForwardObjectInstance(ObjectInstance, OldWndProc);
            ObjectInstance = nullptr;
        } else {
            // A successful Unhook has already freed the thunk and cleared ObjectInstance. If it is
            // still set afterwards, the window's procedure is no longer ours.
            Unhook();
            if (ObjectInstance) {
                // Somebody subclassed the window after us: their chain keeps reaching the procedure we
                // replaced.
                ForwardObjectInstance(ObjectInstance, OldWndProc);
                // Forgotten but not freed: the later subclass still holds the thunk's address and
                // calls it.
                ObjectInstance = nullptr;
            }
            OldWndProc = nullptr;
            RemovePropA(CtrlHandle, AdapterPropName);
            RestoreControlParams();
            if (SetWindowThemeProc && !(SkinData && SkinData->KindCode() == 10 && DwmCompositionEnabled()))
                SetWindowThemeProc(CtrlHandle, nullptr, nullptr);
        }
        Destroyed = true;
    }
    // SkinData may point to the object held by ownData_, so the pointer is cleared before that
    // object goes.
    SkinData = nullptr;
    ownData_.reset();
    SkinManager = nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Attaching

TacMainWnd* FindAdapter(HWND Handle) {
    // The property holds a bare pointer without ownership, so a lookup is good only while the
    // adapter lives.
    return Handle ? static_cast<TacMainWnd*>(GetPropA(Handle, AdapterPropName)) : nullptr;
}

void AttachAdapter(TacMainWnd* Adapter, HWND Handle) {
    if (!Adapter)
        return;
    Adapter->Scrolling = false;
    Adapter->CtrlHandle = Handle;
    SetPropA(Handle, AdapterPropName, Adapter);
    // SkinData must be set before attaching, as the slot is found through it. With a slot no thunk
    // is made, so one attach fills either OldWndMethod or OldWndProc, not both.
    if (vcl::TWndMethod* slot = HookSlot(Adapter->SkinData)) {
        Adapter->OldWndMethod = *slot;
        *slot = vcl::TWndMethod(Adapter, &TacMainWnd::HandleMessage);
        return;
    }
    WNDPROC instance = MakeObjectInstance(&TacMainWnd::ThunkProc, Adapter);
    if (!instance)
        return;
    // Saved before the thunk goes in, because a message may arrive as soon as the procedure is
    // replaced and must find somewhere to be passed on to.
    Adapter->OldWndProc = WindowProcOf(Handle);
    Adapter->ObjectInstance = instance;
    SetWindowProc(Handle, instance);
}

// Answers true when the hook is out of the way, false when there is no thunk or it cannot be
// removed yet.
bool TacMainWnd::Unhook() {
    if (OldWndMethod) {
        if (vcl::TWndMethod* slot = HookSlot(SkinData))
            *slot = OldWndMethod;
        return true;
    }
    // Only the outermost subclass can be taken out. If another one was laid over ours, writing
    // OldWndProc back would cut that one off, so the thunk stays in place.
    if (!ObjectInstance || WindowProcOf(CtrlHandle) != ObjectInstance)
        return false;
    SetWindowProc(CtrlHandle, OldWndProc);
    OldWndProc = nullptr;
    FreeObjectInstance(ObjectInstance);
    ObjectInstance = nullptr;
    return true;
}

bool DetachAdapterOnce(TacMainWnd* Adapter, HWND Handle, bool Recalc) {
    if (!Adapter)
        return false;
    // A repeated call is harmless and reports the earlier success.
    if (Adapter->Destroyed)
        return true;
    Adapter->CtrlHandle = Handle;
    const bool done = Adapter->Unhook();
    RemovePropA(Handle, AdapterPropName);
    Adapter->RestoreControlParams();
    if (IsWindowVisible(Handle))
        RefreshFrame(Handle, Recalc);
    // A failed unhook leaves Destroyed false, so Teardown later goes through the full detach and
    // redirects the thunk.
    Adapter->Destroyed = done;
    return done;
}

// ---------------------------------------------------------------------------------------------------
// Messages

LRESULT TacMainWnd::ThunkProc(void* Object, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    (void)Wnd;
    // The answer travels back in Result, which starts at 0 for a message nobody answers.
    vcl::TMessage message{Msg, WParam, LParam, 0};
    static_cast<TacMainWnd*>(Object)->HandleMessage(message);
    return message.Result;
}

// LParam is a reference because a framework procedure may change it in the message record; through
// PassOn the change reaches whoever sent the message. With no saved procedure the answer is 0.
LRESULT TacMainWnd::CallOriginalWindowProc(HWND Handle, UINT Msg, WPARAM WParam, LPARAM& LParam) {
    if (OldWndMethod) {
        vcl::TMessage message{Msg, WParam, LParam, 0};
        OldWndMethod(message);
        LParam = message.LParam;
        return message.Result;
    }
    if (OldWndProc)
        return CallWindowProcA(OldWndProc, Handle, Msg, WParam, LParam);
    return 0;
}

void TacMainWnd::PassOn(vcl::TMessage& Message) {
    Message.Result = CallOriginalWindowProc(CtrlHandle, Message.Msg, Message.WParam, Message.LParam);
}

bool TacMainWnd::IsSkinActive() const {
    if (!SkinData)
        return false;
    // Asks the data's manager, not the SkinManager member, which may differ when the constructor
    // was given one explicitly.
    TsSkinManager* manager = SkinData->SkinManager();
    return manager && manager->Active();
}

void TacMainWnd::RefreshGeometry() {
    const TacWndGeometry g = GetWndGeometry(CtrlHandle);
    WndRect = g.WndRect;
    WndSize = g.WndSize;
    WndPos = g.WndPos;
    ParentRect = g.ParentRect;
    ParentWnd = g.ParentWnd;
}

// While no skin is active a skin command is treated like an ordinary message and goes to the
// original procedure.
void TacMainWnd::HandleMessage(vcl::TMessage& Message) {
    if (HandlePreSkin(Message))
        return;
    if (IsSkinActive() && Message.Msg == SM_ALPHACMD)
        HandleSkinCommand(Message);
    else
        PassOn(Message);
}

// The messages handled whether a skin is active or not; true when the message ends here.
bool TacMainWnd::HandlePreSkin(vcl::TMessage& Message) {
    switch (Message.Msg) {
    case WM_DESTROY:
    case WM_NCDESTROY:
        if (SkinData && SkinData->GlowSlot >= 0)
            SkinData->RemoveGlow();
        if (OldWndProc || OldWndMethod)
            PassOn(Message);
        else
            Message.Result = DefWindowProcA(CtrlHandle, Message.Msg, Message.WParam, Message.LParam);
        // The original procedure has to see the destruction first, because the detach takes it off
        // the adapter. A non-zero answer leaves the adapter attached.
        if (Message.Result == 0)
            IgnoringErrors([this] { DetachAdapterOnce(this, CtrlHandle, false); });
        return true;
    case WM_SIZE:
        // The cached look was painted for the old size. The message still goes on, so the window
        // lays itself out as usual.
        if (SkinData)
            SkinData->LookStale = true;
        return false;
    case WM_SETTEXT:
        // The text is read back after the window has taken it, so WndText holds what the window
        // accepted and not merely what was sent.
        PassOn(Message);
        WndText = ReadWindowText(CtrlHandle);
        return true;
    case WM_CONTEXTMENU:
        // The menu has to be hooked before the message goes on, since the original procedure is
        // what opens it.
        HookPopupMenu();
        return false;
    case WM_UPDATEUISTATE:
        // Swallowed with or without a skin, so the original procedure does not take up the new
        // state of focus and accelerator cues.
        return true;
    case WM_MOUSEMOVE:
        // The comparison with ActiveControl keeps the stream of mouse moves inside one control
        // from setting it again and again.
        if (DefaultManager && !DefaultManager->ComponentState().Contains(vcl::csDesigning) &&
            IsWindowEnabled(CtrlHandle) && DefaultManager->ActiveControl() != CtrlHandle)
            DefaultManager->SetActiveControl(CtrlHandle);
        return false;
    case WM_PRINT:
        // WParam of WM_PRINT is the target device context, and it is handed on so that the paint
        // handler can draw there.
        Message.Result = SendMessageA(CtrlHandle, WM_PAINT, Message.WParam, Message.LParam);
        return true;
    default:
        return false;
    }
}

void TacMainWnd::HookPopupMenu() {
    vcl::TControl* control = SkinData ? SkinData->HostControl() : nullptr;
    TsSkinManager* manager = SkinData ? SkinData->SkinManager() : nullptr;
    // An adapter over a raw window has no host control and therefore no popup menu to hook.
    if (!control || !manager || !control->PopupMenu() || !manager->SkinableMenus())
        return;
    manager->SkinableMenus()->HookMenu(control->PopupMenu(), manager->Active());
}

void TacMainWnd::HandleSkinCommand(vcl::TMessage& Message) {
    TsCommonData& data = *SkinData;
    // A case that breaks still hands the command to the original procedure at the end; one that
    // returns has answered it here. SkinData is not null, as HandleMessage calls this only after
    // IsSkinActive.
    switch (SkinCommandCode(Message.WParam)) {
    case SCMD_SKINLOADED:
        if (FromOwnManager(Message, data)) {
            data.UpdateIndexes();
            data.LookStale = true;
            // The children get a copy, so a result they write does not change the message that is
            // passed on below.
            vcl::TMessage relayed = Message;
            RelaySkinCommand(WindowedHost(&data), CtrlHandle, relayed);
        }
        break;
    case SCMD_SKINREMOVED:
        if (FromOwnManager(Message, data))
            RestoreControlParams();
        break;
    case SCMD_REFRESH:
        // A refresh from another manager only passes through. The own one ends here and paints a
        // visible window at once.
        if (!FromOwnManager(Message, data))
            break;
        data.UpdateIndexes();
        data.LookStale = true;
        data.SetUpdating(false);
        if (IsWindowVisible(CtrlHandle))
            SendMessageA(CtrlHandle, WM_PAINT, 0, 0);
        return;
    case SCMD_ENDUPDATE:
        if (!data.HoldPaint)
            break;
        // Cleared before asking, so the answer cannot rest on the old lock. If updates are still
        // held, the lock goes back on and the redraw waits for a later command.
        data.HoldPaint = false;
        data.HoldPaint = data.IsUpdating();
        if (!data.HoldPaint)
            RedrawWindow(CtrlHandle, nullptr, nullptr,
                         RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_INVALIDATE);
        return;
    case SCMD_ISSKINNED:
        Message.Result = 1;
        return;
    case SCMD_ISUPDATING:
        // The lock alone: adapters mark their look stale before nearly every paint.
        Message.Result = data.HoldPaint ? 1 : 0;
        return;
    case SCMD_SETSECTION:
        if (Message.LParam)
            data.SetSkinSection(reinterpret_cast<const TacSectionInfo*>(Message.LParam)->Name);
        break;
    case SCMD_GETTRANSPARENT:
        if (!data.HostControl())
            break;
        // The qualifier selects the free function; the bare name would find this member.
        skin::HandleSkinCommand(Message, &data);
        return;
    case SCMD_GETBGCOLOR:
        // The original procedure is asked first, and only an answer of 0 is replaced by the skin's
        // colour.
        PassOn(Message);
        if (Message.Result == 0)
            Message.Result = LRESULT(data.GetColor(0, GetParent(CtrlHandle)));
        return;
    case SCMD_PREPARECACHE:
        PaintBorderCache(&data, CtrlHandle, false);
        break;
    case SCMD_GETPARENTBG:
        if (Message.LParam)
            data.FillBackgroundInfo(*reinterpret_cast<TParentBgRequest*>(Message.LParam), 0, CtrlHandle);
        return;
    case SCMD_SETPRINTDC:
        // A non-zero LParam switches printing on and becomes the target; zero clears both the flag
        // and the target.
        if (Message.LParam)
            data.StateBits |= sbPrintToDC;
        else
            data.StateBits &= uint16_t(~sbPrintToDC);
        data.PrintTarget = Message.LParam;
        break;
    case SCMD_QUERYAPP:
        Message.Result = reinterpret_cast<LRESULT>(vcl::Application.Get());
        return;
    default:
        break;
    }
    PassOn(Message);
}

// ---------------------------------------------------------------------------------------------------
// Shared helpers

void RelaySkinCommand(vcl::TWinControl* Control, HWND Handle, vcl::TMessage& Message) {
    // Without a framework control, as for a raw window, the command travels along the child
    // windows instead.
    if (Control)
        BroadcastToControls(Control, Message);
    else
        BroadcastToChildWindows(Handle, Message);
}

bool HasHotState(const TsCommonData& Data) {
    TsSkinManager* manager = Data.SkinManager();
    if (!manager || Data.SectionIndex < 0 || Data.BorderMaskIndex < 0 ||
        !manager->IsValidSectionIndex(Data.SectionIndex) || !manager->IsValidMaskIndex(Data.BorderMaskIndex))
        return false;
    const TacSkinTables& tables = manager->Tables();
    // State 1 is the hot look, so it needs a second mask image or a second section state: an
    // ImageCount of 2 is enough, while 1 and 1 answer false.
    return tables.Masks[size_t(Data.BorderMaskIndex)].ImageCount > 1 ||
           tables.Sections[size_t(Data.SectionIndex)].States > 1;
}

void SetIntPropByName(vcl::TObject* Object, const char* Name, int64_t Value) {
    // A control without the property is passed over silently, so one call can serve controls of
    // different classes.
    if (Object && HasPublishedProp(Object, Name))
        SetOrdPropByName(Object, Name, Value);
}

int32_t GetColorPropByName(vcl::TObject* Object, const char* Name) {
    // A missing property gives 0, which is also the value of black, so the caller cannot tell the
    // two apart.
    if (!Object || !HasPublishedProp(Object, Name))
        return 0;
    // Turns a system colour such as clWindow into the RGB value it currently has.
    return int32_t(vcl::ColorToRGB(vcl::TColor(vcl::GetOrdProp(Object, Name))));
}

TacWndGeometry GetWndGeometry(HWND Handle) {
    TacWndGeometry g;
    GetWindowRect(Handle, &g.WndRect);
    g.ParentWnd = GetParent(Handle);
    if (g.ParentWnd)
        GetWindowRect(g.ParentWnd, &g.ParentRect);
    g.WndSize.cx = std::max<LONG>(g.WndRect.right - g.WndRect.left, 0);
    g.WndSize.cy = std::max<LONG>(g.WndRect.bottom - g.WndRect.top, 0);
    // WndPos is relative to the parent's client area: a window at screen (110, 60) whose parent's
    // client area starts at (100, 50) gets (10, 10). Without a parent it stays in screen
    // coordinates.
    POINT corner{g.WndRect.left, g.WndRect.top};
    if (g.ParentWnd)
        ScreenToClient(g.ParentWnd, &corner);
    g.WndPos = vcl::TPoint(corner.x, corner.y);
    return g;
}

LRESULT NotifyTopWindow(HWND Handle) {
    if (!Handle)
        return 0;
    HWND top = Handle;
    // GetParent also answers the owner of a popup window, so the climb can go on from a dialog
    // into the window that owns it.
    for (HWND up = GetParent(top); up; up = GetParent(top))
        top = up;
    return SendMessageA(top, SM_ALPHACMD, SkinCommandParam(SCMD_CHILDCHANGED), 0);
}

void RefreshFrame(HWND Handle, bool Recalc) {
    // SWP_FRAMECHANGED makes Windows compute the frame again although size and position stay.
    // Otherwise the frame is only repainted, and the 1 stands for its whole region.
    if (Recalc)
        SetWindowPos(Handle, nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    else
        SendMessageA(Handle, WM_NCPAINT, 1, 0);
}

// ---- The border into the cache ----

namespace {

// The plain look: clWindow framed by one pixel of the skin's border colour; false when the skin has none.
bool PaintPlainBorder(vcl::TBitmap* Cache) {
    if (!DefaultManager)
        return false;
    const int32_t border = DefaultManager->Tables().SkinData.BorderColor;
    if (uint32_t(border) == KeyRgb)
        return false;
    const vcl::TRect all(0, 0, Cache->Width(), Cache->Height());
    FillRectOpaque(Cache, all, vcl::TColor(vcl::ColorToRGB(vcl::clWindow)));
    FillFrameStrips(Cache, all, 1, 1, 1, 1, vcl::TColor(border));
    return true;
}

// The section and border mask over the parent's background; false when the window has no place in a
// parent.
bool PaintSkinnedBorder(TsCommonData& Data, HWND Handle, const TBgCacheInfo& Bg, const vcl::TRect& Rect,
                        vcl::TPoint& Pos) {
    HWND parent = GetParent(Handle);
    POINT corner{Rect.left, Rect.top};
    if (!parent || !ScreenToClient(parent, &corner))
        return false;
    Pos = vcl::TPoint(corner.x, corner.y);
    TsSkinManager* manager = Data.SkinManager();
    if (manager && manager->IsValidSectionIndex(Data.SectionIndex)) {
        // A focused or hovered control without a hot look stays at state 0, as there is no second
        // image to show.
        const int32_t state = (Data.HasFocus || Data.Hovered) && HasHotState(Data) ? 1 : 0;
        PaintCtrlItem(Data, Bg, Data.HotPatternMask, Data.PatternMask, 0, Data.LookCache.get(), Pos,
                      vcl::TRect(0, 0, Rect.Width(), Rect.Height()), state);
    }
    return true;
}

} // namespace

void PaintBorderCache(TsCommonData* Data, HWND Handle, bool Plain) {
    // Works only on a stale cache, so repeated calls between two changes cost nothing.
    if (!Data || !Data->LookStale || !Handle)
        return;
    vcl::TRect rect;
    GetWindowRect(Handle, &rect);
    TBgCacheInfo bg;
    Data->GetWindowParentBackground(Handle, bg);
    Data->PrepareCache();
    Data->LookCache->SetSize(std::max<LONG>(rect.Width(), 0), std::max<LONG>(rect.Height(), 0));
    vcl::TPoint pos;
    // The plain frame is tried first when asked for, and the skinned border steps in when it
    // cannot be painted. If neither works, the early return leaves LookStale set and the next call
    // tries again.
    if (!(Plain && PaintPlainBorder(Data->LookCache.get())) &&
        !PaintSkinnedBorder(*Data, Handle, bg, rect, pos))
        return;
    vcl::TControl* control = Data->HostControl();
    if (control && !control->Enabled()) {
        // The window may overwrite the kind through the pointer. SendMessageA returns only after
        // the message was handled, so the address of a local will do, and 1 stays when nobody
        // answers.
        uint8_t kind = 1;
        SendMessageA(Handle, SM_ALPHACMD, SkinCommandParam(SCMD_BORDERCACHE),
                     reinterpret_cast<LPARAM>(&kind));
        ApplyDisabledKind(Data->LookCache.get(), TsDisabledKind::FromMask(kind), control, bg,
                          vcl::TPoint(control->Left(), control->Top()));
    }
    Data->LookStale = false;
}

// ---- Corners ----

void FillTransparentCorners(TsCommonData& Data, int32_t State, const TacMainWnd& Adapter) {
    // A mask image is rectangular, and key-coloured pixels in its corners mark where the shape is
    // cut away. Those cache pixels get what lies behind the window: the parent's bitmap, or its
    // fill colour when there is none.
    TsSkinManager* manager = Data.SkinManager();
    if (Adapter.DialogMode || !manager || !manager->IsValidMaskIndex(Data.BorderMaskIndex) ||
        !Data.LookCache || Adapter.WndSize.cx <= 1 || Adapter.WndSize.cy <= 1)
        return;
    const TsMaskData& mask = manager->Tables().Masks[size_t(Data.BorderMaskIndex)];
    const int32_t fw = MaskFrameWidth(mask), fh = MaskFrameHeight(mask);
    const TacFast32 image = SurfaceOf(MaskImage(mask));
    const TacFast32 cache = SurfaceOf(Data.LookCache.get());
    if (fw == 0 || fh == 0 || !image.Start || !cache.Start)
        return;
    TBgCacheInfo bg;
    Data.GetWindowParentBackground(Adapter.CtrlHandle, bg);
    const TacFast32 parent = bg.Bitmap ? SurfaceOf(bg.Bitmap) : TacFast32();
    // The fill colour as pixel bytes: red and blue change places.
    const uint32_t fill = 0xFF000000u | ExchangeRedBlue(uint32_t(bg.FillColor) & 0xFFFFFF);
    // Keeps the state inside the images the mask has: with an ImageCount of 3, state 5 becomes 2,
    // and a count of 0 gives state 0.
    const int32_t state = std::clamp<int32_t>(State, 0, std::max<int32_t>(mask.ImageCount - 1, 0));
    // The states stand side by side in the image: with a left edge of 5 and frames 20 wide, state
    // 2 starts at 45.
    const int32_t sx = mask.R.left + fw * state, sy = mask.R.top;
    const int32_t wl = MaskBorderLeft(mask), wt = MaskBorderTop(mask), wr = MaskBorderRight(mask),
                  wb = MaskBorderBottom(mask);
    // The smaller of window and cache size bounds the writes, as the cache may still have the size
    // of an earlier paint.
    const int32_t w = std::min<int32_t>(Adapter.WndSize.cx, cache.Width),
                  h = std::min<int32_t>(Adapter.WndSize.cy, cache.Height);
    // Frame pixel (Fx + x, Fy + y) decides for cache pixel (Dx + x, Dy + y).
    auto corner = [&](int32_t Fx, int32_t Fy, int32_t Dx, int32_t Dy, int32_t W, int32_t H) {
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) {
                const int32_t mx = sx + Fx + x, my = sy + Fy + y, cx = Dx + x, cy = Dy + y;
                // Borders can be larger than the window. With a window 6 wide and a right border
                // of 10, Dx is -4, and the first four columns are skipped instead of written
                // outside the cache.
                if (mx < 0 || my < 0 || mx >= image.Width || my >= image.Height || cx < 0 || cy < 0 ||
                    cx >= w || cy >= h)
                    continue;
                // The top byte is masked off, so alpha has no say in whether a pixel is
                // transparent.
                if ((LoadPixelBytes(image.PixelAddress(mx, my)) & 0xFFFFFF) != KeyRgb)
                    continue;
                uint32_t pixel = fill;
                if (parent.Start) {
                    // Moves from window to parent bitmap coordinates: bg.X 3, WndPos.x 10 and cx 2
                    // read column 15. A pixel outside the bitmap keeps what the cache already has.
                    const int32_t px = bg.X + Adapter.WndPos.x + cx, py = bg.Y + Adapter.WndPos.y + cy;
                    if (px < 0 || py < 0 || px >= parent.Width || py >= parent.Height)
                        continue;
                    pixel = LoadPixelBytes(parent.PixelAddress(px, py));
                }
                StorePixelBytes(cache.PixelAddress(cx, cy), pixel);
            }
    };
    // Corners are copied unscaled and anchored to their own edges: with a frame 20 high, a bottom
    // border of 4 and a window 50 high, mask row 16 decides for cache row 46.
    corner(0, 0, 0, 0, wl, wt);
    corner(0, fh - wb, 0, h - wb, wl, wb);
    corner(fw - wr, fh - wb, w - wr, h - wb, wr, wb);
    corner(fw - wr, 0, w - wr, 0, wr, wt);
}

// ---------------------------------------------------------------------------------------------------
// Process-wide state, start-up and shut-down

TacAdapterState& AdapterState() {
    return Unit().State;
}

void ResetAdapterState() {
    // The bindings are carried over because only the first start-up looks them up; a plain reset
    // would lose them for the rest of the run.
    const TacAdapterBindings bindings = Unit().State.Bindings;
    Unit().State = TacAdapterState{};
    Unit().State.Bindings = bindings;
}

void RegisterAdapterCleanup(void (*Cleanup)()) {
    auto& list = Unit().Cleanups;
    // Null and duplicates are dropped, so a cleanup registered twice still runs once in a
    // shut-down.
    if (Cleanup && std::find(list.begin(), list.end(), Cleanup) == list.end())
        list.push_back(Cleanup);
}

void acSBUtilsStartup() {
    UnitState& unit = Unit();
    // Later starts only raise the count, and each needs its own call of acSBUtilsFinalize.
    if (unit.Starts++ > 0)
        return;
    TacAdapterBindings& b = unit.State.Bindings;
    unit.User32 = LoadLibraryA("user32.dll");
    unit.ComCtl32 = LoadLibraryA("comctl32.dll");
    BindProc(b.GetScrollBarInfo, unit.User32, "GetScrollBarInfo");
    BindProc(b.UninitializeFlatSB, unit.ComCtl32, "UninitializeFlatSB");
    BindProc(b.InitializeFlatSB, unit.ComCtl32, "InitializeFlatSB");
}

void acSBUtilsFinalize() {
    UnitState& unit = Unit();
    // A shut-down without a start is ignored. After two starts the first call lowers the count
    // from 2 to 1 and returns, and the second does the work.
    if (unit.Starts == 0 || --unit.Starts > 0)
        return;
    // What later units left to free: menu adapters, tab pages, ...
    const std::vector<void (*)()> cleanups = unit.Cleanups;
    // Runs over a copy, since a cleanup that registers another one would change the list under the
    // loop.
    for (auto cleanup : cleanups)
        cleanup();
    if (unit.User32)
        FreeLibrary(unit.User32);
    if (unit.ComCtl32)
        FreeLibrary(unit.ComCtl32);
    unit.User32 = unit.ComCtl32 = nullptr;
    FreeProviderList();
    // Clears the bindings as well, as their addresses belong to libraries that have just been
    // released.
    unit.State = TacAdapterState{};
}

} // namespace skin
