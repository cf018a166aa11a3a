// Window adapters: small objects that take over the message handling of one window so that it is painted
// from the skin while it keeps working. TacMainWnd is the root every adapter follows: how it is created
// and attached, how messages reach it and go on to the window's previous handler, how it answers the skin
// commands, and how it detaches exactly once.
//
// Life of an adapter:
//     TacAdapterPtr<TacBtnWnd> a = NewAdapter<TacBtnWnd>(Repaint, Handle, Section, Manager, Data);
//     ... messages go through a->HandleMessage ...
//     DetachAdapter(Handle, true, false, a);   // or just let `a` go
// The window property "ACSBSC" names the adapter of a window; it is the only registry (FindAdapter).
// The creator owns the adapter, never the window: destroying the window only detaches it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Messages.h"
#include "platform/win32/win32.h"

namespace skin {

class TsSkinManager;
class TsCommonData;

// The window property holding a window's adapter.
inline constexpr const char* AdapterPropName = "ACSBSC";

class TacMainWnd;

// Destroys an adapter: the teardown (detach, restore) runs while the object is whole, so that a
// descendant's RestoreControlParams is the one called.
struct TacAdapterDeleter {
    void operator()(TacMainWnd* Adapter) const;
};
template <class T> using TacAdapterPtr = std::unique_ptr<T, TacAdapterDeleter>;

class TacMainWnd {
public:
    // The first half of construction; NewAdapter finishes it with Create. Manager nullptr with SkinData
    // given: the data's manager (the default one when it names none). SkinData nullptr: the adapter makes
    // and owns its own.
    // An empty SkinSection of the data becomes Section.
    TacMainWnd(HWND Handle, const vcl::AnsiString& Section, TsSkinManager* Manager, TsCommonData* SkinData);
    TacMainWnd(const TacMainWnd&) = delete;
    TacMainWnd& operator=(const TacMainWnd&) = delete;

    // ---- The five slots ----

    // The rest of construction, run once the object is whole: the control's parameters remembered, the
    // window text read, the adapter attached, csOpaque added to the owner control. Descendants that
    // extend it call their parent's first.
    virtual void Create(bool Repaint);
    // Saves what the skin will change on the control. Nothing in the root.
    virtual void RememberControlParams() {}
    // Gives the control back what RememberControlParams saved. Nothing in the root.
    virtual void RestoreControlParams() {}
    // Puts the skin's colours on the control. The root only sets ParamsApplied.
    virtual void ApplySkinParams() { ParamsApplied = true; }
    // Stands in front of the window's previous handler.
    virtual void HandleMessage(vcl::TMessage& Message);

    // The previous handler's answer: the method's (its LParam copied back into LParam), else the raw
    // procedure's, else 0.
    LRESULT CallOriginalWindowProc(HWND Handle, UINT Msg, WPARAM WParam, LPARAM& LParam);
    // Passes Message on to the previous handler with its own values; the answer goes in Result.
    void PassOn(vcl::TMessage& Message);
    // SkinData exists, has a manager and that manager is active.
    bool IsSkinActive() const;
    // The five geometry fields from the window (GetWndGeometry).
    void RefreshGeometry();

    // ---- Fields ----

    bool DialogMode = false; // copied at construction from the process-wide dialog-mode flag
    vcl::AnsiString WndText; // the window's text, read again after WM_SETTEXT
    vcl::TRect WndRect;      // screen coordinates
    vcl::TSize WndSize;      // never negative
    vcl::TPoint WndPos;      // top-left in the parent's client coordinates
    vcl::TRect ParentRect;   // screen coordinates
    HWND ParentWnd = nullptr;
    vcl::TControlStyle SavedCtrlStyle; // the owner control's style before csOpaque was added
    vcl::TWndMethod OldWndMethod;      // the control's or form's previous WindowProc, when hooked so
    WNDPROC OldWndProc = nullptr;      // the raw window's previous procedure, when subclassed so
    HWND CtrlHandle = nullptr;
    TsSkinManager* SkinManager = nullptr;
    TsCommonData* SkinData = nullptr;
    bool Scrolling = false; // the adapter itself drives the scrolling: no bar painting, no refresh
    bool ParamsApplied = false;
    vcl::TColor OldColor = vcl::clNone;
    vcl::TColor OldFontColor = vcl::clNone;
    bool Destroyed = false; // detached; a second detach does nothing
    bool OwnsSkinData = false;
    WNDPROC ObjectInstance = nullptr; // the thunk routing a raw window's messages here

protected:
    friend struct TacAdapterDeleter;
    virtual ~TacMainWnd();
    // Create with the attaching step given: scroll adapters attach their bars instead.
    void CreateWith(const std::function<void()>& Attach);

private:
    // The destructor's steps, run by TacAdapterDeleter while descendants still exist.
    void Teardown();
    static LRESULT ThunkProc(void* Object, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
    bool HandlePreSkin(vcl::TMessage& Message);
    // WM_CONTEXTMENU: the owner control's popup menu is skinned while the manager is active.
    void HookPopupMenu();
    void HandleSkinCommand(vcl::TMessage& Message);
    // Puts the previous procedure or method back; false when a later subclasser holds the window.
    bool Unhook();

    std::unique_ptr<TsCommonData> ownData_;
    bool tornDown_ = false;

    friend void AttachAdapter(TacMainWnd* Adapter, HWND Handle);
    friend bool DetachAdapterOnce(TacMainWnd* Adapter, HWND Handle, bool Recalc);
};

// Makes an adapter of class T (constructor arguments Args) and finishes it with Create(Repaint).
template <class T, class... Args> TacAdapterPtr<T> NewAdapter(bool Repaint, Args&&... args) {
    TacAdapterPtr<T> adapter(new T(std::forward<Args>(args)...));
    adapter->Create(Repaint);
    return adapter;
}

// ---- Attaching ----

// The adapter of Handle, or nullptr.
TacMainWnd* FindAdapter(HWND Handle);
// Sets the property and puts the adapter in front of the window's handler: a raw window through a thunk
// as its procedure, a provider's form through the form's WindowProc (in front of the provider's own hook),
// a forms-library control through its WindowProc.
void AttachAdapter(TacMainWnd* Adapter, HWND Handle);
// Detaches once (nothing for a nil or already detached adapter): the previous handler put back unless a
// later subclasser holds the window, the property removed, the control's parameters restored, the frame
// refreshed when visible. True when the handler was given back.
bool DetachAdapterOnce(TacMainWnd* Adapter, HWND Handle, bool Recalc);
// DetachAdapterOnce; with Free the adapter is then freed and the variable cleared.
template <class T> void DetachAdapter(HWND Handle, bool Free, bool Recalc, TacAdapterPtr<T>& Adapter) {
    if (!Adapter)
        return;
    DetachAdapterOnce(Adapter.get(), Handle, Recalc);
    if (Free) {
        Adapter->OldWndProc = nullptr;
        Adapter->OldWndMethod = {};
        Adapter.reset();
    }
}

// ---- Helpers the adapters share ----

// With a control: the message to its child controls, recursively; without: to every child window of
// Handle.
void RelaySkinCommand(vcl::TWinControl* Control, HWND Handle, vcl::TMessage& Message);
// The data has a hot look: a manager, a section and a border mask, and the mask has more than one image
// or the section more than one state.
bool HasHotState(const TsCommonData& Data);
// Sets a published ordinal property by name; nothing for nil or an object without it.
void SetIntPropByName(vcl::TObject* Object, const char* Name, int64_t Value);
// ColorToRGB of a published ordinal property; 0 for nil or an object without it.
int32_t GetColorPropByName(vcl::TObject* Object, const char* Name);

struct TacWndGeometry {
    vcl::TRect WndRect;
    vcl::TSize WndSize;
    vcl::TPoint WndPos;
    vcl::TRect ParentRect;
    HWND ParentWnd = nullptr;
};
TacWndGeometry GetWndGeometry(HWND Handle);

// Lets the parent's background through the key-coloured corners of the border mask in the data's cache.
// State is clamped to the mask's images.
void FillTransparentCorners(TsCommonData& Data, int32_t State, const TacMainWnd& Adapter);
// SCMD_CHILDCHANGED (LParam 0) to the top-level ancestor; its answer.
LRESULT NotifyTopWindow(HWND Handle);
// Paints the control's border into its cache when the look is stale. Plain: a one-pixel frame in the
// skin's border colour over clWindow, when the skin has one.
void PaintBorderCache(TsCommonData* Data, HWND Handle, bool Plain);
// Recalc: the frame recomputed (SetWindowPos with SWP_FRAMECHANGED); else WM_NCPAINT.
void RefreshFrame(HWND Handle, bool Recalc);

// ---- Process-wide state ----

// The one scroll bar being tracked or hovered (only one bar of one window at a time).
struct TacScrollTracking {
    HWND Wnd = nullptr;   // the tracked window
    int32_t BarType = -1; // SB_HORZ, SB_VERT, -1 none
    UINT ScrollMsg = 0;   // WM_HSCROLL or WM_VSCROLL of the tracked bar
    int32_t PressedPart = -1;
    int32_t ShownPart = -1; // the part painted pressed
    int32_t HoverBar = -1;
    int32_t HoverPart = -1;
    vcl::TRect HoverRect; // screen rectangle of the hovered bar
    int32_t LastHoverPart = -1;
    UINT_PTR RepeatTimer = 0;
    UINT_PTR HoverTimer = 0;
    // A thumb drag.
    vcl::TRect TrackRect;
    int32_t ThumbLength = 0;
    int32_t ThumbStart = 0;
    int32_t GrabOffset = 0; // cursor minus thumb start
    int32_t LastPos = 0;    // the last position sent
};

// System functions bound by name at start-up; each may stay null and every user tests it.
struct TacAdapterBindings {
    BOOL(WINAPI* GetScrollBarInfo)(HWND, LONG, PSCROLLBARINFO) = nullptr;
    BOOL(WINAPI* InitializeFlatSB)(HWND) = nullptr;
    HRESULT(WINAPI* UninitializeFlatSB)(HWND) = nullptr;
};

struct TacAdapterState {
    TacScrollTracking Scroll;
    bool DialogMode = false; // set by the foreign-window provider while it serves a dialog
    bool ComboDroppedDown = false;
    bool CtrlWalking = false;    // a child-control walk runs
    bool CtrlDestroying = false; // a child-control adapter is clearing its items
    TacAdapterBindings Bindings;
};

TacAdapterState& AdapterState();
// Back to the start-up values, bindings kept: for tests.
void ResetAdapterState();

// Work the unit's shut-down runs, in the order registered (menu adapters, foreign providers, tab pages).
// Registering the same function twice keeps one entry.
void RegisterAdapterCleanup(void (*Cleanup)());

void acSBUtilsStartup();
void acSBUtilsFinalize();

} // namespace skin
