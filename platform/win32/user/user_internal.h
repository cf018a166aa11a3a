// The window manager's internals, for its own sources, the tests and the forms library: the system-metrics
// profile, scroll-bar hooks, test switches and the window records. What a host of the window manager needs
// (input, pumping, the screen) is in host.h, included here.
#pragma once

#include "platform/win32/gdi/gdi_internal.h"
#include "platform/win32/user/host.h"
#include "platform/win32/user/user.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform::user {

// ---- Public internals (tests, forms library, testing support) ----
//
// Everything here runs on the user-interface thread unless said otherwise.

// The classic system-metrics profile every metric, parameter and colour is answered from. Change it
// before creating windows (or through SystemParametersInfo).
struct Profile {
    int cxFrame = 4, cyFrame = 4;
    int cxDlgFrame = 3, cyDlgFrame = 3;
    int cxBorder = 1, cyBorder = 1;
    int cxEdge = 2, cyEdge = 2;
    int cyCaption = 19, cySmCaption = 16;
    int cxSize = 18, cySize = 18; // caption buttons cells
    int cxSmSize = 12, cySmSize = 15;
    int cyMenu = 19;
    int cxVScroll = 16, cyHScroll = 16, cyVScroll = 16, cxHScroll = 16;
    int cyVThumb = 16, cxHThumb = 16;
    int cxIcon = 32, cyIcon = 32, cxSmIcon = 16, cySmIcon = 16;
    int cxCursor = 32, cyCursor = 32;
    int cxMinTrack = 112, cyMinTrack = 27;
    int cxMinimized = 160, cyMinimized = 24;
    int cxDoubleClk = 4, cyDoubleClk = 4;
    int cxDrag = 4, cyDrag = 4;
    int cxMenuCheck = 13, cyMenuCheck = 13;
    unsigned doubleClickTime = 500;
    unsigned hoverTime = 400;
    unsigned menuShowDelay = 400;
    int cxHover = 4, cyHover = 4;
    bool dragFullWindows = true;
    bool minAnimate = false;
    bool menuAnimation = false, comboBoxAnimation = false, listBoxSmoothScrolling = false;
    bool gradientCaptions = false, hotTracking = false, menuFade = false, keyboardCues = true;
    bool tooltipAnimation = false, dropShadow = false, uiEffects = false, flatMenu = false;
    // Empty: the screen less a taskbar band of `taskbarHeight` at the bottom.
    RECT workArea = {0, 0, 0, 0};
    int taskbarHeight = 30;
    // Fonts of the non-client metrics: face and height (negative: character height) and weight.
    std::string captionFace = "Tahoma", smCaptionFace = "Tahoma", menuFace = "Tahoma", statusFace = "Tahoma",
                messageFace = "Tahoma";
    int fontHeight = -11;
    int captionWeight = 700;
};
Profile& SystemProfile();
// The work area actually in force (profile or default from the screen size).
RECT WorkArea();

// Standard scroll bars of a window (WS_HSCROLL, WS_VSCROLL) live in its non-client area: the window
// manager reserves their space, hit-tests them and calls these to paint them and to run a press on them.
// bar: SB_HORZ or SB_VERT; `rect` in window coordinates of the DC. Unset: a plain face-coloured bar.
struct ScrollBarHooks {
    std::function<void(HWND hwnd, HDC dc, int bar, const RECT& rect)> paint;
    std::function<void(HWND hwnd, int bar, POINT screenPt)> track;
};
void SetScrollBarHooks(ScrollBarHooks hooks);

// Test switches.
// The layered-window functions exist (default) or are absent as on old systems: the functions then fail
// and GetProcAddress does not find them.
void SetLayeredCapability(bool present);
bool LayeredCapability();
// Destroys every window, menu, hook, timer and queued message, forgets registered classes (not the
// system ones), resets input state (cursor at 0,0, no key down), focus, capture, the idle handler and
// the profile, and clears the screen. For tests, between cases.
void ResetForTests();

// A watch on what a repaint loop repeats, for the testing support's detector: `sent` sees every message
// sent to a window procedure, before the procedure runs; `windowRegion` every SetWindowRgn that succeeds
// (the region given, or none). It only looks. An empty watch removes it; ResetForTests removes it too.
struct RepaintWatch {
    std::function<void(HWND hwnd, UINT msg)> sent;
    std::function<void(HWND hwnd)> windowRegion;
};
void SetRepaintWatch(RepaintWatch watch);

// Number of live windows (desktop excluded), for leak checks in tests.
size_t LiveWindowCount();

// Registers a class of the system (survives ResetForTests) with a fixed atom (0 picks one), such as the
// dialog class "#32770" with atom 0x8002.
ATOM RegisterSystemClass(const WNDCLASSEXA& wc, ATOM atom);

// ---- Implementation internals (window-manager sources only) ----
namespace detail {

struct WndClass {
    std::string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int clsExtra = 0;
    int wndExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON iconSm = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH brush = nullptr;
    std::string menuName;
    LPCSTR menuNameId = nullptr; // integer resource names
    std::vector<uint8_t> extra;
    bool system = false;
};

struct LayeredState {
    bool attributesSet = false; // SetLayeredWindowAttributes called
    bool imageSet = false;      // UpdateLayeredWindow called
    COLORREF key = 0;
    BYTE alpha = 255;
    DWORD flags = 0;
    // The window's own pixels (LWA: what it paints; ULW: the premultiplied image), window-sized.
    std::unique_ptr<gdi::Surface> surface;
    std::vector<uint8_t> pixels;
};

struct Window {
    HWND hwnd = nullptr;
    WndClass* cls = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    Window* parent = nullptr; // desktop for top-level windows
    Window* owner = nullptr;
    LONG_PTR id = 0;
    HINSTANCE instance = nullptr;
    // Both rectangles in the parent's client coordinates (screen for top-level windows).
    RECT rcWindow = {0, 0, 0, 0};
    RECT rcClient = {0, 0, 0, 0};
    std::vector<Window*> children; // z-order, top first
    std::string text;
    WNDPROC proc = nullptr;
    LONG_PTR userData = 0;
    std::vector<uint8_t> extra;
    std::vector<std::pair<std::string, HANDLE>> props;
    HRGN region = nullptr; // window coordinates; owned

    // Update state: region in window coordinates.
    gdi::Region update;
    bool erasePending = false;
    bool framePending = false;
    bool internalPaint = false;

    HMENU menu = nullptr; // menu bar (top-level) or id (child)
    HMENU sysMenu = nullptr;
    HICON iconBig = nullptr, iconSmall = nullptr;
    bool ncActive = false;

    RECT normalRect = {0, 0, 0, 0}; // restored rectangle (parent coordinates)
    POINT minPos = {-1, -1}, maxPos = {-1, -1};
    bool restoreToMaximized = false;
    // Hidden together with its minimized owner; shown again when the owner is restored.
    bool hiddenByOwner = false;
    // Placed below its owner on request: the rule that keeps owned windows above lets it be.
    bool belowOwner = false;

    LayeredState layered;
    bool destroying = false;
    bool destroyed = false;
    bool inCreate = false;
};

Window* FromHandle(HWND hwnd); // live windows only (not destroyed)
bool InSend();
size_t WindowCount();
void ForgetWindow(Window* w);
void ResetWindows();
ATOM RegisterSystemClassInternal(const WNDCLASSEXA& wc, ATOM atom);
std::vector<Window*> AllTopLevel();
Window* Desktop();
HWND HandleOf(const Window* w);
bool IsTopLevel(const Window* w);
Window* TopLevelOf(Window* w);
bool IsDescendant(const Window* ancestor, const Window* w); // w inside ancestor (not equal)
// Screen position of the window's client origin and window origin.
POINT ClientOrigin(const Window* w);
POINT WindowOrigin(const Window* w);
RECT ScreenWindowRect(const Window* w);
RECT ScreenClientRect(const Window* w);
bool IsVisibleOnScreen(const Window* w); // it and every ancestor visible
bool IsLayeredShown(const Window* w);    // a layered top-level window with its content set
bool IsPopupMenuWindow(const Window* w); // class "#32768"

LRESULT Send(Window* w, UINT msg, WPARAM wParam, LPARAM lParam);
const RepaintWatch& CurrentRepaintWatch();
LRESULT CallHooks(int idHook, int code, WPARAM wParam, LPARAM lParam);

// Geometry/visibility helpers.
bool SetWindowPosInternal(Window* w, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
// Puts the window in its parent's z-order after `insertAfter` (or HWND_*); `swpFlags` as SetWindowPos got.
void LinkWindow(Window* w, HWND insertAfter, UINT swpFlags = 0);
void UnlinkWindow(Window* w);
void ActivateOtherWindow(Window* w);
bool SetActive(Window* w, bool mouse, bool activateApp = true);
bool CanActivate(const Window* w, const Window* except);
void OnWindowDestroyed(Window* w); // focus, capture, active, timers
void MinMaxInfo(Window* w, MINMAXINFO& mmi);
// ShowWindow; with `show` false only the minimized or maximized state changes and the window stays hidden.
bool ShowWindowInternal(Window* w, int cmd, bool show);

// Non-client area (classic look). Rectangles are in window coordinates (0,0 = the window's top-left).
enum class FrameKind { None, Thin, Dialog, Thick };
struct NcLayout {
    FrameKind kind = FrameKind::None;
    int frameX = 0, frameY = 0; // border thickness
    bool minimized = false;
    RECT caption = {0, 0, 0, 0}; // the caption band (its separator line below excluded); empty: none
    int captionHeight = 0;       // band and separator line
    bool toolCaption = false;
    RECT sysIcon = {0, 0, 0, 0}, closeBtn = {0, 0, 0, 0}, maxBtn = {0, 0, 0, 0}, minBtn = {0, 0, 0, 0},
         helpBtn = {0, 0, 0, 0};
    RECT text = {0, 0, 0, 0};
    RECT menu = {0, 0, 0, 0}; // menu bar; empty: none
    RECT edge = {0, 0, 0, 0}; // outer rectangle of the client edge; empty: none
    int edgeWidth = 0;
    RECT vscroll = {0, 0, 0, 0}, hscroll = {0, 0, 0, 0}, sizeBox = {0, 0, 0, 0};
    RECT client = {0, 0, 0, 0};
};
NcLayout LayoutNonClient(Window* w, int width, int height);
void ComputeNonClient(Window* w, const RECT& windowRect, RECT& clientRect);
LRESULT DefNcHitTest(Window* w, POINT screenPt);
void DefNcPaint(Window* w, HRGN clip);
// Paints the whole classic non-client area into `dc`, whose origin is the window's top-left.
void PaintNonClient(Window* w, HDC dc, bool active);
// The caption button drawn pressed (HTCLOSE, HTMAXBUTTON, ...; 0 none) while a press on it is tracked.
void SetPressedCaptionButton(Window* w, int hit);
void DefaultScrollBarPaint(HWND hwnd, HDC dc, int bar, const RECT& rect);
const ScrollBarHooks& ScrollHooks();

// Painting helpers.
// Visible region of a window in screen coordinates (client: the client area only); clipChildren adds
// WS_CLIPCHILDREN-like clipping regardless of style.
gdi::Region VisibleRegion(const Window* w, bool client, bool clipChildren);
// Adds `screenRegion` to the update state of every window it touches, below `except` (excluded with its
// descendants), with erase and frame.
void InvalidateScreenRegion(const gdi::Region& screenRegion, const Window* except);
void InvalidateWindowArea(Window* w, const gdi::Region* windowRegion, UINT rdwFlags);
Window* NextWindowToPaint(Window* root);
// Sends the pending WM_NCPAINT and WM_ERASEBKGND of every window in the tree of `root` now.
void EraseNow(Window* root);
void RefreshLiveDCs();
bool ReleaseLiveDC(HDC dc);
void ResetScreen();
void PresentIfDamaged();
// Marks part of the screen (screen coordinates) as changed for the next present, with nothing drawn.
void DamageScreen(const RECT& r);
// Presents what changed at once when the backend shows frames (a layered window's change, which no
// painting follows, while the thread may not come back to its loop for a while).
void PresentNow();
void ReleaseWindowDCs(Window* w);
void OnScreenGeometryChanged();
gdi::Surface* LayeredSurfaceFor(Window* w); // the surface a layered window paints on (creates it)
void DropLayeredState(Window* w);
// A layered window's own pixel at window coordinates lets the mouse through (image alpha 0).
bool LayeredPixelTransparent(const Window* w, int x, int y);

// Menus.
void DestroyMenusOf(Window* w);
// The window's menu (given at creation) becomes its menu bar, destroyed with it.
void AttachMenuBar(Window* w);
int MenuBarHeight(Window* w, int width);
void DrawMenuBarInternal(Window* w, HDC dc, const RECT& bar);
// The menu-bar item under a screen point, -1 none.
int MenuBarItemAt(Window* w, POINT screenPt);
// Runs the menu-bar loop of `w`, opening item `index` (-1: none, keyboard selection of the first).
void TrackMenuBar(Window* w, int index, bool keyboard);
// Opens the menu-bar item whose mnemonic is `ch`; false when there is none.
bool TrackMenuBarMnemonic(Window* w, char ch);
LRESULT CALLBACK PopupMenuWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void ResetMenus();
// Shows the window menu of `w` at a screen point (keyboard: below the caption icon, first item
// selected) and runs the chosen command.
void ExecuteSystemMenu(Window* w, POINT screenPt, bool keyboard);
// The window whose window menu `menu` is, or nullptr.
Window* SystemMenuOwner(HMENU menu);
// Window menu states that follow the window (restore, move, size, minimize, maximize, close).
void UpdateSystemMenuStates(Window* w, HMENU menu);
// Close grayed in the window menu (or CS_NOCLOSE): the caption's close button is drawn inactive.
bool CloseDisabled(Window* w);
// The menu loop in progress (if any) ends as if cancelled.
void CancelMenus();
bool InMenuLoop();

// Messages.
// Makes a waiting message retrieval look at its queues again (any thread).
void WakeMessageLoop();
void PostInternal(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostInput(const MSG& m);
bool PeekInternal(LPMSG msg, HWND hwnd, UINT fmin, UINT fmax, UINT flags);
// GetMessage for the modal loops of the window manager: waits (calling the idle handler first); false on
// WM_QUIT, which is then posted again for the outer loop.
// `beforeWait` runs each time nothing is ready, before the idle handler (menus send WM_ENTERIDLE there).
bool ModalGetMessage(MSG* msg, const std::function<void()>& beforeWait = nullptr);
// The window under a screen point as input sees it (hidden, disabled children and click-through layered
// windows skipped, HTTRANSPARENT passed on), with its hit code; nullptr over nothing.
Window* HitTestPoint(POINT pt, int* hit);
Window* ActiveWindow();
Window* FocusWindow();
void SetFocusPointer(Window* w);
void ResetActivation();
void RemoveMessagesFor(HWND hwnd);
void KillTimersOf(HWND hwnd);
void ResetMessages();
int64_t NextInternalDeadline(); // input hover deadline, or -1
void CheckInternalDeadlines();
// Pumps one message (with the standard translation and dispatch); false when none is ready.
bool PumpOne(bool wait, MSG* out = nullptr);

// Input.
bool CookNextInput(); // turns one raw input event into queued messages; false when none
bool RawInputPending();
void ResetInput();
void UpdateKeyStateFromMessage(const MSG& msg);
void MouseLeaveCheck();
Window* CaptureWindow();
void OnInputWindowGone(Window* w); // capture, mouse tracking, double-click memory
DWORD MouseKeyFlags();             // MK_* from the thread's key state
// The shared image of a system cursor (IDC_* number), or nullptr for a number that names none.
HCURSOR SystemCursor(int id);

// Move/size loop (default SC_MOVE/SC_SIZE). `sc` is the full WM_SYSCOMMAND wParam (low bits: hit or
// WMSZ_* edge when started by the mouse, 0 from the keyboard).
void MoveSizeLoop(Window* w, WPARAM sc, POINT start);

// System classes, registered on first use.
void EnsureInitialized();
DWORD SysColor(int index);
HFONT CaptionFont(bool small);
HFONT MenuFont();

// The DC of a window (client or window), tracked for re-clipping when windows move.
HDC AcquireDC(Window* w, bool windowDC, bool clipChildren, bool clipSiblings, const gdi::Region* extra,
              bool exclude);

} // namespace detail
} // namespace platform::user
