// Window classes, window objects, creation and destruction, window procedures, window longs,
// properties, text and the window tree.
#include "platform/rtl/AnsiString.h"
#include "platform/win32/controls/controls.h"
#include "platform/win32/kernel/kernel.h"
#include "platform/win32/user/user_internal.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cctype>
#include <cstring>
#include <deque>
#include <map>
#include <unordered_map>

namespace platform::user::detail {
namespace {

// Keeps the window system's books: a single Registry holds the classes, the live windows by
// handle, and the desktop at the root of the window tree. Creation registers a window, sends its
// first messages and links it under its parent; destruction sends the last ones, unlinks it and
// moves it to a graveyard. Send counts its nesting, and the graveyard is emptied only when that
// count is back at zero. A window procedure can destroy windows, so code that sends a message must
// look the handle up again with FromHandle afterwards. Window procedures bound to objects come
// from a fixed pool of functions.
struct Registry {
    std::vector<std::unique_ptr<WndClass>> classes;
    ATOM nextAtom = 0xC000;
    std::unordered_map<uintptr_t, std::unique_ptr<Window>> windows;
    // Destroyed windows are kept until no message is being handled, so callers up the stack that still
    // hold a pointer see a window marked destroyed rather than freed memory.
    std::vector<std::unique_ptr<Window>> graveyard;
    // Grows by 4 for each window and is never set back, so the handle of a destroyed window does
    // not come to name a new one.
    uintptr_t nextHandle = 0x10020;
    Window* desktop = nullptr;
    int sendDepth = 0;
    bool initialized = false;
};

Registry& R() {
    static Registry r;
    return r;
}

// Only ASCII letters are folded. Bytes of 128 and above must be identical, so an accented capital
// does not match its small letter, and the result does not depend on how tolower treats them.
bool EqualNoCase(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) {
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x < 128 && y < 128 && std::tolower(x) != std::tolower(y)) {
            return false;
        }
        if ((x >= 128 || y >= 128) && x != y) {
            return false;
        }
    }
    return true;
}

// A name is either a string or a small integer passed in the pointer, which is then compared as an
// atom. The pointer returned stays valid until the class is removed, because the registry holds
// each class in its own allocation and growing the list does not move it.
WndClass* FindClass(LPCSTR name) {
    if (!name) {
        return nullptr;
    }
    for (auto& c : R().classes) {
        if (IS_INTRESOURCE(name) ? c->atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(name))
                                 : EqualNoCase(c->name, name)) {
            return c.get();
        }
    }
    return nullptr;
}

// Used for both application and system classes; a system class survives ResetWindows and cannot be
// unregistered. Returns the atom, or 0 with the last error set. The class name and a textual menu
// name are copied, so the caller's strings need not outlive the call.
ATOM AddClass(const WNDCLASSEXA& wc, ATOM fixedAtom, bool system) {
    if (!wc.lpszClassName || (!IS_INTRESOURCE(wc.lpszClassName) && !*wc.lpszClassName)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A number cannot serve as the name of a new class: it would be read below as a string
    // pointer.
    if (IS_INTRESOURCE(wc.lpszClassName) || FindClass(wc.lpszClassName)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto c = std::make_unique<WndClass>();
    c->name = wc.lpszClassName;
    c->atom = fixedAtom ? fixedAtom : R().nextAtom++;
    c->style = wc.style;
    c->proc = wc.lpfnWndProc;
    c->clsExtra = std::max(0, wc.cbClsExtra);
    c->wndExtra = std::max(0, wc.cbWndExtra);
    c->instance = wc.hInstance;
    c->icon = wc.hIcon;
    c->iconSm = wc.hIconSm;
    c->cursor = wc.hCursor;
    c->brush = wc.hbrBackground;
    if (wc.lpszMenuName) {
        if (IS_INTRESOURCE(wc.lpszMenuName)) {
            c->menuNameId = wc.lpszMenuName;
        } else {
            c->menuName = wc.lpszMenuName;
        }
    }
    c->extra.assign(c->clsExtra, 0);
    c->system = system;
    ATOM atom = c->atom;
    R().classes.push_back(std::move(c));
    return atom;
}

LRESULT CALLBACK DesktopProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_ERASEBKGND) {
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(reinterpret_cast<HDC>(wParam), &r, GetSysColorBrush(COLOR_BACKGROUND));
        return 1;
    }
    if (msg == WM_NCHITTEST) {
        return HTCLIENT;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

HWND NewHandle() {
    uintptr_t h = R().nextHandle;
    R().nextHandle += 4;
    return reinterpret_cast<HWND>(h);
}

// Destroyed windows are freed only here. With a Send still on the stack, one of them may be the
// window whose procedure is running.
void CollectGarbage() {
    if (R().sendDepth == 0) {
        R().graveyard.clear();
    }
}

} // namespace

void EnsureInitialized() {
    Registry& r = R();
    if (r.initialized) {
        return;
    }
    // Set before the work, not after it: RegisterSystemClass calls this function too and has to
    // return at once instead of starting over.
    r.initialized = true;
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = PopupMenuWndProc;
    wc.lpszClassName = "#32768";
    wc.style = CS_SAVEBITS | CS_DBLCLKS;
    wc.cbWndExtra = sizeof(LONG_PTR);
    // The two class names spell their atoms in decimal: 0x8000 is 32768 and 0x8001 is 32769.
    // IsPopupMenuWindow recognises menu windows by the first one.
    AddClass(wc, 0x8000, true);
    wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DesktopProc;
    wc.lpszClassName = "#32769";
    AddClass(wc, 0x8001, true);

    // The desktop is built by hand, since CreateWindowExA needs a desktop to put its windows
    // under. It receives no creation messages and is given no parent, which is where walks up the
    // tree end.
    auto d = std::make_unique<Window>();
    d->hwnd = NewHandle();
    d->cls = FindClass("#32769");
    d->proc = d->cls->proc;
    d->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    const gdi::Surface& s = ScreenSurface();
    d->rcWindow = {0, 0, s.width, s.height};
    d->rcClient = d->rcWindow;
    d->update = gdi::Region(d->rcWindow);
    d->erasePending = true;
    r.desktop = d.get();
    r.windows[reinterpret_cast<uintptr_t>(d->hwnd)] = std::move(d);
    // The standard controls, the dialog class and the standard scroll bars.
    platform::controls::RegisterControlClasses();
}

Window* Desktop() {
    EnsureInitialized();
    return R().desktop;
}

// Before initialisation there is nothing to update: the desktop takes the current screen size when
// it is built.
void OnScreenGeometryChanged() {
    if (!R().initialized) {
        return;
    }
    const gdi::Surface& s = ScreenSurface();
    R().desktop->rcWindow = {0, 0, s.width, s.height};
    R().desktop->rcClient = R().desktop->rcWindow;
}

// The check that a handle still names a live window; one marked destroyed is hidden even while it
// waits in memory. Anything that runs foreign code, such as Send, a hook or an enumeration
// callback, must be followed by this lookup before the window pointer is used again.
Window* FromHandle(HWND hwnd) {
    EnsureInitialized();
    auto it = R().windows.find(reinterpret_cast<uintptr_t>(hwnd));
    if (it == R().windows.end() || it->second->destroyed) {
        return nullptr;
    }
    return it->second.get();
}

HWND HandleOf(const Window* w) {
    return w ? w->hwnd : nullptr;
}

bool IsTopLevel(const Window* w) {
    return w && w->parent == R().desktop;
}

// Stops at the window directly under the desktop. Called with the desktop it returns the desktop,
// and with null it returns null.
Window* TopLevelOf(Window* w) {
    while (w && w->parent && w->parent != R().desktop) {
        w = w->parent;
    }
    return w;
}

bool IsDescendant(const Window* ancestor, const Window* w) {
    if (!w) {
        return false;
    }
    for (const Window* p = w->parent; p; p = p->parent) {
        if (p == ancestor) {
            return true;
        }
    }
    return false;
}

// Window rectangles are stored relative to the parent's client area, so the origins of the
// ancestors are added up. A client corner at 10,20 inside a parent whose client area starts at
// 104,123 lies at 114,143 on the screen. The desktop is left out because its client area starts at
// 0,0.
POINT ClientOrigin(const Window* w) {
    POINT p = {w->rcClient.left, w->rcClient.top};
    for (const Window* a = w->parent; a && a != R().desktop; a = a->parent) {
        p.x += a->rcClient.left;
        p.y += a->rcClient.top;
    }
    return p;
}

// Differs from ClientOrigin only in the first step: the window's own outer corner is used, but its
// ancestors still count with their client corners.
POINT WindowOrigin(const Window* w) {
    POINT p = {w->rcWindow.left, w->rcWindow.top};
    for (const Window* a = w->parent; a && a != R().desktop; a = a->parent) {
        p.x += a->rcClient.left;
        p.y += a->rcClient.top;
    }
    return p;
}

RECT ScreenWindowRect(const Window* w) {
    POINT o = WindowOrigin(w);
    return {o.x, o.y, o.x + (w->rcWindow.right - w->rcWindow.left),
            o.y + (w->rcWindow.bottom - w->rcWindow.top)};
}

RECT ScreenClientRect(const Window* w) {
    POINT o = ClientOrigin(w);
    return {o.x, o.y, o.x + (w->rcClient.right - w->rcClient.left),
            o.y + (w->rcClient.bottom - w->rcClient.top)};
}

bool IsPopupMenuWindow(const Window* w) {
    return w && w->cls && w->cls->atom == 0x8000;
}

// One hidden ancestor hides the window. The walk includes the desktop, which is created with
// WS_VISIBLE.
bool IsVisibleOnScreen(const Window* w) {
    for (const Window* a = w; a; a = a->parent) {
        if (!(a->style & WS_VISIBLE)) {
            return false;
        }
    }
    return true;
}

static RepaintWatch& TheRepaintWatch() {
    static RepaintWatch watch;
    return watch;
}

const RepaintWatch& CurrentRepaintWatch() {
    return TheRepaintWatch();
}

// Calls the window procedure directly and returns its answer; a null or destroyed window, or one
// without a procedure, gives 0. When the outermost Send returns, the graveyard is emptied and w
// itself may be gone. Callers therefore need to keep the HWND and ask FromHandle before touching w
// again.
LRESULT Send(Window* w, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!w || w->destroyed || !w->proc) {
        return 0;
    }
    if (const auto& sent = CurrentRepaintWatch().sent) {
        sent(w->hwnd, msg);
    }
    Registry& r = R();
    ++r.sendDepth;
    // The destructor does the counting down so that it happens after the procedure has returned,
    // also when an exception leaves it.
    struct Guard {
        Registry& r;
        ~Guard() {
            --r.sendDepth;
            CollectGarbage();
        }
    } guard{r};
    return w->proc(w->hwnd, msg, wParam, lParam);
}

bool InSend() {
    return R().sendDepth > 0;
}

size_t WindowCount() {
    return R().windows.size() - (R().desktop ? 1 : 0);
}

ATOM RegisterSystemClassInternal(const WNDCLASSEXA& wc, ATOM atom) {
    return AddClass(wc, atom, true);
}

// Takes the window out of the handle map, so its handle is dead from here on. Outside of any Send
// the object is freed before this returns, which makes this the last use of w.
void ForgetWindow(Window* w) {
    auto it = R().windows.find(reinterpret_cast<uintptr_t>(w->hwnd));
    if (it != R().windows.end()) {
        R().graveyard.push_back(std::move(it->second));
        R().windows.erase(it);
    }
    CollectGarbage();
}

// A copy, so the caller can loop over it while windows are created, destroyed or reordered. The
// copy does not keep the windows it points to alive.
std::vector<Window*> AllTopLevel() {
    std::vector<Window*> out = Desktop()->children;
    return out;
}

void ResetWindows() {
    Registry& r = R();
    // Destroy top-level windows (children go with them), most recent first.
    for (int guard = 0; guard < 10000; ++guard) {
        Window* d = Desktop();
        if (d->children.empty()) {
            break;
        }
        DestroyWindow(d->children.front()->hwnd);
    }
    for (auto it = r.windows.begin(); it != r.windows.end();) {
        if (it->second.get() != r.desktop) {
            r.graveyard.push_back(std::move(it->second));
            it = r.windows.erase(it);
        } else {
            ++it;
        }
    }
    r.desktop->children.clear();
    // The empty screen shows the desktop's background once painted.
    r.desktop->update = gdi::Region(r.desktop->rcWindow);
    r.desktop->erasePending = true;
    r.desktop->framePending = r.desktop->internalPaint = false;
    r.classes.erase(std::remove_if(r.classes.begin(), r.classes.end(), [](auto& c) { return !c->system; }),
                    r.classes.end());
    // Atoms start again but handles do not, so a handle kept from before the reset stays dead.
    r.nextAtom = 0xC000;
    CollectGarbage();
}

} // namespace platform::user::detail

using namespace platform::user;
using namespace platform::user::detail;

namespace platform::user {
ATOM RegisterSystemClass(const WNDCLASSEXA& wc, ATOM atom) {
    EnsureInitialized();
    return RegisterSystemClassInternal(wc, atom);
}
size_t LiveWindowCount() {
    return WindowCount();
}
} // namespace platform::user

// ---------------------------------------------------------------------------------------------------
// Classes

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc) {
    EnsureInitialized();
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return AddClass(*wc, 0, false);
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* wc) {
    if (!wc) {
        return 0;
    }
    // The values are listed in the order of WNDCLASSEXA's members, which must be kept; the last
    // one, the small icon, does not exist in the older structure.
    WNDCLASSEXA ex = {sizeof ex,         wc->style,        wc->lpfnWndProc,   wc->cbClsExtra,
                      wc->cbWndExtra,    wc->hInstance,    wc->hIcon,         wc->hCursor,
                      wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, nullptr};
    return RegisterClassExA(&ex);
}

BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE) {
    EnsureInitialized();
    WndClass* c = FindClass(className);
    if (!c || c->system) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // Live windows hold a pointer to their class, which would dangle if the class were removed
    // under them.
    for (auto& [h, w] : R().windows) {
        if (w->cls == c && !w->destroyed) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
    }
    auto& v = R().classes;
    v.erase(std::remove_if(v.begin(), v.end(), [c](auto& p) { return p.get() == c; }), v.end());
    return TRUE;
}

// The menu and class names handed back point into the registered class and last only as long as it
// does. On success the return value is the atom, which serves as TRUE.
BOOL WINAPI GetClassInfoExA(HINSTANCE, LPCSTR className, LPWNDCLASSEXA wc) {
    EnsureInitialized();
    WndClass* c = FindClass(className);
    if (!c || !wc) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    wc->style = c->style;
    wc->lpfnWndProc = c->proc;
    wc->cbClsExtra = c->clsExtra;
    wc->cbWndExtra = c->wndExtra;
    wc->hInstance = c->instance;
    wc->hIcon = c->icon;
    wc->hCursor = c->cursor;
    wc->hbrBackground = c->brush;
    wc->lpszMenuName = c->menuNameId ? c->menuNameId : (c->menuName.empty() ? nullptr : c->menuName.c_str());
    wc->lpszClassName = c->name.c_str();
    wc->hIconSm = c->iconSm;
    return c->atom;
}

BOOL WINAPI GetClassInfoA(HINSTANCE inst, LPCSTR className, LPWNDCLASSA wc) {
    WNDCLASSEXA ex = {};
    ex.cbSize = sizeof ex;
    if (!wc || !GetClassInfoExA(inst, className, &ex)) {
        return FALSE;
    }
    *wc = {ex.style, ex.lpfnWndProc, ex.cbClsExtra,    ex.cbWndExtra,   ex.hInstance,
           ex.hIcon, ex.hCursor,     ex.hbrBackground, ex.lpszMenuName, ex.lpszClassName};
    return TRUE;
}

int WINAPI GetClassNameA(HWND hwnd, LPSTR buffer, int maxCount) {
    Window* w = FromHandle(hwnd);
    if (!w || !buffer || maxCount <= 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Long names are cut to leave room for the terminator: #32768 with maxCount 4 yields #32 and
    // returns 3.
    int n = std::min<int>(static_cast<int>(w->cls->name.size()), maxCount - 1);
    std::memcpy(buffer, w->cls->name.data(), n);
    buffer[n] = 0;
    return n;
}

// Negative indexes name class fields, and an index from 0 up is a byte offset into the class's
// extra memory.
ULONG_PTR WINAPI GetClassLongPtrA(HWND hwnd, int index) {
    Window* w = FromHandle(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    WndClass* c = w->cls;
    switch (index) {
    case GCL_MENUNAME:
        return reinterpret_cast<ULONG_PTR>(
            c->menuNameId ? c->menuNameId : (c->menuName.empty() ? nullptr : c->menuName.c_str()));
    case GCLP_HBRBACKGROUND:
        return reinterpret_cast<ULONG_PTR>(c->brush);
    case GCLP_HCURSOR:
        return reinterpret_cast<ULONG_PTR>(c->cursor);
    case GCLP_HICON:
        return reinterpret_cast<ULONG_PTR>(c->icon);
    case GCLP_HICONSM:
        return reinterpret_cast<ULONG_PTR>(c->iconSm);
    case GCLP_HMODULE:
        return reinterpret_cast<ULONG_PTR>(c->instance);
    case GCL_CBWNDEXTRA:
        return c->wndExtra;
    case GCL_CBCLSEXTRA:
        return c->clsExtra;
    case GCLP_WNDPROC:
        return reinterpret_cast<ULONG_PTR>(c->proc);
    case GCL_STYLE:
        return c->style;
    case GCW_ATOM:
        return c->atom;
    default:
        // The whole value has to fit: on 64-bit, with 16 extra bytes, offset 8 is accepted and 12
        // is refused. It is copied with memcpy because the offset need not be aligned.
        if (index >= 0 && index + static_cast<int>(sizeof(ULONG_PTR)) <= c->clsExtra) {
            ULONG_PTR v;
            std::memcpy(&v, c->extra.data() + index, sizeof v);
            return v;
        }
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

// For the extra memory this form moves 4 bytes, not a pointer's size, so offsets refused by the
// Ptr form can be valid here. Fields named by negative indexes go through the Ptr form and are cut
// to 32 bits.
DWORD WINAPI GetClassLongA(HWND hwnd, int index) {
    Window* w = FromHandle(hwnd);
    if (w && index >= 0) {
        if (index + 4 > w->cls->clsExtra) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        DWORD v;
        std::memcpy(&v, w->cls->extra.data() + index, 4);
        return v;
    }
    return static_cast<DWORD>(GetClassLongPtrA(hwnd, index));
}

// The old value is read first, through the getter, since the switch overwrites it. A new procedure
// reaches only windows created later, because CreateWindowExA copies the class's procedure into
// each window. The atom, module, menu name and extra sizes cannot be changed and end in
// ERROR_INVALID_INDEX.
ULONG_PTR WINAPI SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    Window* w = FromHandle(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    WndClass* c = w->cls;
    ULONG_PTR old = GetClassLongPtrA(hwnd, index);
    switch (index) {
    case GCLP_HBRBACKGROUND:
        c->brush = reinterpret_cast<HBRUSH>(value);
        break;
    case GCLP_HCURSOR:
        c->cursor = reinterpret_cast<HCURSOR>(value);
        break;
    case GCLP_HICON:
        c->icon = reinterpret_cast<HICON>(value);
        break;
    case GCLP_HICONSM:
        c->iconSm = reinterpret_cast<HICON>(value);
        break;
    case GCLP_WNDPROC:
        c->proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GCL_STYLE:
        c->style = static_cast<UINT>(value);
        break;
    default:
        if (index >= 0 && index + static_cast<int>(sizeof(ULONG_PTR)) <= c->clsExtra) {
            std::memcpy(c->extra.data() + index, &value, sizeof value);
            break;
        }
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    return old;
}

DWORD WINAPI SetClassLongA(HWND hwnd, int index, LONG value) {
    Window* w = FromHandle(hwnd);
    if (w && index >= 0) {
        if (index + 4 > w->cls->clsExtra) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        DWORD old;
        std::memcpy(&old, w->cls->extra.data() + index, 4);
        std::memcpy(w->cls->extra.data() + index, &value, 4);
        return old;
    }
    return static_cast<DWORD>(SetClassLongPtrA(hwnd, index, value));
}

// ---------------------------------------------------------------------------------------------------
// Creation and destruction

namespace {

// Replaces CW_USEDEFAULT by real numbers. Only overlapped windows get a cascading position and
// three quarters of the screen; popups and children get 0. A default x also replaces y, and a
// default width also replaces the height.
void DefaultPosition(CREATESTRUCTA& cs, bool topLevelOverlapped) {
    static int cascade = 0;
    const platform::gdi::Surface& s = ScreenSurface();
    if (topLevelOverlapped && cs.x == CW_USEDEFAULT) {
        int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
        // Eight steps, then back to the corner: with a step of 22 the windows open at 0, 22, 44 up
        // to 154 and then at 0 again.
        cs.x = cs.y = (cascade++ % 8) * step;
    } else if (cs.x == CW_USEDEFAULT) {
        cs.x = cs.y = 0;
    }
    if (topLevelOverlapped && cs.cx == CW_USEDEFAULT) {
        cs.cx = s.width * 3 / 4;
        cs.cy = s.height * 3 / 4;
    } else if (cs.cx == CW_USEDEFAULT) {
        cs.cx = cs.cy = 0;
    }
}

// Tells the chain of parents that a child was created or is being destroyed. A control in a child
// panel on a form reports to the panel and then to the form, where the climb stops because the
// form is not a WS_CHILD. WS_EX_NOPARENTNOTIFY stops it at the window that has it.
void NotifyParent(Window* w, UINT event) {
    if (!(w->style & WS_CHILD) || (w->exStyle & WS_EX_NOPARENTNOTIFY)) {
        return;
    }
    HWND child = w->hwnd;
    // The id shares the parameter with the event, so only its low 16 bits arrive.
    WPARAM wp = MAKEWPARAM(event, static_cast<WORD>(w->id));
    for (Window* p = w->parent; p && p != Desktop();) {
        Send(p, WM_PARENTNOTIFY, wp, reinterpret_cast<LPARAM>(child));
        if (!(p->style & WS_CHILD) || (p->exStyle & WS_EX_NOPARENTNOTIFY)) {
            break;
        }
        p = p->parent;
    }
}

void FreeWindowResources(Window* w) {
    if (w->region) {
        DeleteObject(w->region);
        w->region = nullptr;
    }
    DestroyMenusOf(w);
    DropLayeredState(w);
    w->props.clear();
}

// WM_DESTROY goes to the window, then down the tree (every window of it still exists while it is told);
// WM_NCDESTROY comes back up, children first, each window freed right after.
void SendDestroyMessages(Window* w) {
    Send(w, WM_DESTROY, 0, 0);
    // The children are listed by handle because the handlers may destroy or move some of them
    // while the list is worked through.
    std::vector<HWND> kids;
    for (Window* c : w->children) {
        kids.push_back(c->hwnd);
    }
    for (HWND k : kids) {
        Window* c = FromHandle(k);
        if (c && !c->destroying) {
            // Set before the child is told: a DestroyWindow call from inside its handler then
            // returns at once instead of starting a second round.
            c->destroying = true;
            OnWindowDestroyed(c);
            SendDestroyMessages(c);
        }
    }
}

// Works from the leaves up: the child trees go before the window gets WM_NCDESTROY. It also serves
// windows that skipped WM_DESTROY, as after a refused WM_NCCREATE.
void FreeTree(Window* w) {
    std::vector<HWND> kids;
    for (Window* c : w->children) {
        kids.push_back(c->hwnd);
    }
    for (HWND k : kids) {
        if (Window* c = FromHandle(k)) {
            c->destroying = true;
            FreeTree(c);
        }
    }
    if (w->destroyed) {
        return;
    }
    // The handle, properties and extra memory are all still in place for this message; they are
    // taken away only afterwards.
    Send(w, WM_NCDESTROY, 0, 0);
    if (w->destroyed) {
        return;
    }
    OnWindowDestroyed(w);
    OnInputWindowGone(w);
    // Timers and queued messages go after the last message, so that whatever the handler set or
    // posted meanwhile goes too.
    KillTimersOf(w->hwnd);
    RemoveMessagesFor(w->hwnd);
    ReleaseWindowDCs(w);
    FreeWindowResources(w);
    UnlinkWindow(w);
    w->destroyed = true;
    // Has to be the last step, since it may free w.
    ForgetWindow(w);
}

void DestroyTree(Window* w, bool sendDestroy) {
    if (sendDestroy) {
        SendDestroyMessages(w);
    }
    FreeTree(w);
}

} // namespace

// The window learns of itself in a fixed order: CBT hook, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE,
// WM_SIZE, WM_MOVE, then the notice to its parent, and only then is it shown. Foreign code runs in
// these steps and may destroy the window, so the handle is looked up again along the way and null
// is returned once it is gone.
HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                            int width, int height, HWND parentHandle, HMENU menu, HINSTANCE instance,
                            LPVOID param) {
    EnsureInitialized();
    WndClass* cls = FindClass(className);
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    Window* parent = nullptr;
    Window* owner = nullptr;
    if (parentHandle && parentHandle != HWND_MESSAGE) {
        Window* p = parentHandle == GetDesktopWindow() ? Desktop() : FromHandle(parentHandle);
        if (!p) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        if (style & WS_CHILD) {
            parent = p;
        } else if (p != Desktop()) {
            // The owner is lifted to a top-level window: a dialog created with a button as its
            // parent is owned by the button's form.
            owner = TopLevelOf(p);
        }
    } else if (style & WS_CHILD) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }
    if (!parent) {
        parent = Desktop();
    }

    CREATESTRUCTA cs = {};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parentHandle;
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    bool overlapped = !(style & (WS_CHILD | WS_POPUP));
    DefaultPosition(cs, overlapped);

    auto owned = std::make_unique<Window>();
    Window* w = owned.get();
    w->hwnd = NewHandle();
    w->cls = cls;
    // Visibility is held back until the end, where the window is shown once it is complete.
    w->style = style & ~WS_VISIBLE;
    if (overlapped) {
        w->style |= WS_CLIPSIBLINGS | WS_CAPTION;
    }
    w->exStyle = exStyle;
    if (overlapped || (style & WS_THICKFRAME) || (exStyle & WS_EX_DLGMODALFRAME) ||
        ((style & WS_CAPTION) == WS_CAPTION)) {
        w->exStyle |= WS_EX_WINDOWEDGE;
    }
    w->parent = parent;
    w->owner = owner;
    w->instance = instance;
    w->proc = cls->proc;
    w->extra.assign(cls->wndExtra, 0);
    // The menu parameter has two meanings: for a child it carries the control id, otherwise a menu
    // handle.
    if (style & WS_CHILD) {
        w->id = reinterpret_cast<LONG_PTR>(menu);
    } else {
        w->menu = menu;
        AttachMenuBar(w);
    }
    w->rcWindow = {cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy};
    w->rcClient = w->rcWindow;
    w->normalRect = w->rcWindow;
    w->inCreate = true;
    // Registered before any outside code runs, so that the hook and the first messages can already
    // use the handle. From here the map owns the window and w is only a pointer to it.
    R().windows[reinterpret_cast<uintptr_t>(w->hwnd)] = std::move(owned);
    HWND hwnd = w->hwnd;

    // The hook sees the window before anything else: it may subclass it or refuse it.
    CBT_CREATEWNDA cbt = {&cs, HWND_TOP};
    if (CallHooks(WH_CBT, HCBT_CREATEWND, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(&cbt))) {
        if (FromHandle(hwnd)) {
            w->destroyed = true;
            ForgetWindow(w);
        }
        return nullptr;
    }
    if (!FromHandle(hwnd)) {
        return nullptr;
    }
    // The hook may have changed the position or size in cs, so the rectangle is taken from it
    // again.
    w->rcWindow = {cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy};

    if ((w->style & WS_THICKFRAME) || !(w->style & (WS_POPUP | WS_CHILD))) {
        MINMAXINFO mmi;
        MinMaxInfo(w, mmi);
        // The lower bound is itself limited to the requested size, so the minimum never makes a
        // window larger and only the maximum cuts: with limits 112 and 812, a width of 50 stays 50
        // and 900 becomes 812.
        int cx = std::clamp<int>(cs.cx, std::min<int>(mmi.ptMinTrackSize.x, cs.cx), mmi.ptMaxTrackSize.x);
        int cy = std::clamp<int>(cs.cy, std::min<int>(mmi.ptMinTrackSize.y, cs.cy), mmi.ptMaxTrackSize.y);
        cs.cx = std::max(0, cx);
        cs.cy = std::max(0, cy);
    }
    if (cs.cx < 0) {
        cs.cx = 0;
    }
    if (cs.cy < 0) {
        cs.cy = 0;
    }
    w->rcWindow = {cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy};
    w->normalRect = w->rcWindow;

    // A zero answer cancels the creation. The window never got WM_CREATE, so DestroyTree leaves
    // out WM_DESTROY, but FreeTree still sends WM_NCDESTROY.
    if (!Send(w, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        if (FromHandle(hwnd)) {
            DestroyTree(w, false);
        }
        return nullptr;
    }
    if (!FromHandle(hwnd)) {
        return nullptr;
    }
    // With wParam FALSE the message carries one rectangle: the outer one goes in and the procedure
    // turns it into the client area. Both are in the parent's client coordinates.
    RECT client = w->rcWindow;
    Send(w, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&client));
    if (!FromHandle(hwnd)) {
        return nullptr;
    }
    if (client.right < client.left) {
        client.right = client.left;
    }
    if (client.bottom < client.top) {
        client.bottom = client.top;
    }
    w->rcClient = client;
    // Only now does the window join its parent's list: a child below its siblings, any other
    // window above them.
    LinkWindow(w, (style & WS_CHILD) ? HWND_BOTTOM : HWND_TOP);

    if (Send(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        if (FromHandle(hwnd)) {
            DestroyWindow(hwnd);
        }
        return nullptr;
    }
    if (!FromHandle(hwnd)) {
        return nullptr;
    }
    w->inCreate = false;
    Send(w, WM_SIZE, SIZE_RESTORED,
         MAKELPARAM(w->rcClient.right - w->rcClient.left, w->rcClient.bottom - w->rcClient.top));
    Send(w, WM_MOVE, 0, MAKELPARAM(w->rcClient.left, w->rcClient.top));
    if (!FromHandle(hwnd)) {
        return nullptr;
    }
    NotifyParent(w, WM_CREATE);
    if (!FromHandle(hwnd)) {
        return nullptr;
    }
    // The two bits are cleared first, so ShowWindowInternal starts from a style without them. If
    // both were given, minimizing wins.
    if (style & (WS_MINIMIZE | WS_MAXIMIZE)) {
        w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
        ShowWindowInternal(w, (style & WS_MINIMIZE) ? SW_SHOWMINNOACTIVE : SW_SHOWMAXIMIZED,
                           (style & WS_VISIBLE) != 0);
    } else if (style & WS_VISIBLE) {
        ShowWindow(hwnd, SW_SHOW);
    }
    return FromHandle(hwnd) ? hwnd : nullptr;
}

// Returns TRUE also when the window is already being destroyed or vanished during the hook, the
// parent notice or the hiding. FALSE means a bad handle, the desktop or a refusal by the hook.
// Owned windows and children go with it.
BOOL WINAPI DestroyWindow(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    if (!w || w == Desktop()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (w->destroying) {
        return TRUE;
    }
    if (CallHooks(WH_CBT, HCBT_DESTROYWND, reinterpret_cast<WPARAM>(hwnd), 0)) {
        return FALSE;
    }
    if (!FromHandle(hwnd)) {
        return TRUE;
    }
    NotifyParent(w, WM_DESTROY);
    if (!FromHandle(hwnd)) {
        return TRUE;
    }
    if (w->style & WS_VISIBLE) {
        // An inactive window is hidden with SWP_NOACTIVATE, so destroying it does not disturb
        // which window is active.
        SetWindowPosInternal(w, nullptr, 0, 0, 0, 0,
                             SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER |
                                 (GetActiveWindow() == hwnd ? 0 : SWP_NOACTIVATE));
        if (!FromHandle(hwnd)) {
            return TRUE;
        }
    }
    w->destroying = true;
    // Owned windows go first, as whole windows.
    if (IsTopLevel(w)) {
        std::vector<HWND> ownedList;
        for (Window* t : Desktop()->children) {
            if (t->owner == w) {
                ownedList.push_back(t->hwnd);
            }
        }
        for (HWND o : ownedList) {
            DestroyWindow(o);
        }
        // A hook may have refused some of these; their owner pointer is cleared because this
        // window is about to be freed.
        for (Window* t : Desktop()->children) {
            if (t->owner == w) {
                t->owner = nullptr;
            }
        }
    }
    OnWindowDestroyed(w);
    DestroyTree(w, true);
    return TRUE;
}

BOOL WINAPI IsWindow(HWND hwnd) {
    return FromHandle(hwnd) != nullptr;
}

// Goes up only through WS_CHILD windows, so a popup is not a child of anything, whatever its
// parent pointer says.
BOOL WINAPI IsChild(HWND parent, HWND hwnd) {
    Window* p = FromHandle(parent);
    Window* w = FromHandle(hwnd);
    if (!p || !w) {
        return FALSE;
    }
    for (Window* a = w; a && (a->style & WS_CHILD); a = a->parent) {
        if (a->parent == p) {
            return TRUE;
        }
    }
    return FALSE;
}

HWND WINAPI GetDesktopWindow() {
    return Desktop()->hwnd;
}

// For a child this is the parent, for a popup the owner, and for an overlapped window null, even
// when it has an owner. A child directly on the desktop also gives null.
HWND WINAPI GetParent(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (w->style & WS_CHILD) {
        return w->parent == Desktop() ? nullptr : HandleOf(w->parent);
    }
    if (w->style & WS_POPUP) {
        return HandleOf(w->owner);
    }
    return nullptr;
}

// Refuses to hang a window under itself or under one of its descendants, which would close the
// tree into a loop. A visible window is hidden, moved and shown again without activation. WS_CHILD
// is not touched here, so changing it is up to the caller. Returns the former parent, which may be
// the desktop.
HWND WINAPI SetParent(HWND child, HWND newParent) {
    Window* w = FromHandle(child);
    Window* p = newParent ? FromHandle(newParent) : Desktop();
    if (!w || !p || w == p || IsDescendant(w, p)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Window* old = w->parent;
    bool visible = (w->style & WS_VISIBLE) != 0;
    if (visible) {
        ShowWindow(child, SW_HIDE);
    }
    if (!FromHandle(child)) {
        return nullptr;
    }
    // The position keeps its numbers, now in the new parent's client coordinates.
    UnlinkWindow(w);
    w->parent = p;
    if (p != Desktop()) {
        w->owner = nullptr;
    }
    LinkWindow(w, HWND_TOP);
    SetWindowPosInternal(w, HWND_TOP, w->rcWindow.left, w->rcWindow.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    RefreshLiveDCs();
    if (visible && FromHandle(child)) {
        ShowWindow(child, SW_SHOWNA);
    }
    return old == Desktop() ? Desktop()->hwnd : HandleOf(old);
}

HWND WINAPI GetWindow(HWND hwnd, UINT cmd) {
    Window* w = FromHandle(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // These commands need no siblings; the rest are answered below from the window's position in
    // its parent's list, which runs from the top of the z-order down.
    switch (cmd) {
    case GW_CHILD:
        return w->children.empty() ? nullptr : w->children.front()->hwnd;
    case GW_OWNER:
        return HandleOf(w->owner);
    case GW_ENABLEDPOPUP:
        for (Window* t : Desktop()->children) {
            if (t->owner == w && (t->style & WS_VISIBLE) && !(t->style & WS_DISABLED)) {
                return t->hwnd;
            }
        }
        return nullptr;
    default:
        break;
    }
    if (!w->parent) {
        return nullptr;
    }
    auto& sib = w->parent->children;
    auto it = std::find(sib.begin(), sib.end(), w);
    // A window still being created has a parent but is not in its list until WM_NCCALCSIZE is
    // done.
    if (it == sib.end()) {
        return nullptr;
    }
    switch (cmd) {
    case GW_HWNDFIRST:
        return sib.front()->hwnd;
    case GW_HWNDLAST:
        return sib.back()->hwnd;
    case GW_HWNDNEXT:
        return (it + 1) == sib.end() ? nullptr : (*(it + 1))->hwnd;
    case GW_HWNDPREV:
        return it == sib.begin() ? nullptr : (*(it - 1))->hwnd;
    default:
        return nullptr;
    }
}

HWND WINAPI GetNextWindow(HWND hwnd, UINT cmd) {
    return GetWindow(hwnd, cmd);
}

HWND WINAPI GetTopWindow(HWND hwnd) {
    Window* w = hwnd ? FromHandle(hwnd) : Desktop();
    if (!w || w->children.empty()) {
        return nullptr;
    }
    return w->children.front()->hwnd;
}

HWND WINAPI GetAncestor(HWND hwnd, UINT flags) {
    Window* w = FromHandle(hwnd);
    if (!w || w == Desktop()) {
        return nullptr;
    }
    switch (flags) {
    case GA_PARENT:
        return HandleOf(w->parent);
    case GA_ROOT:
        return HandleOf(TopLevelOf(w));
    case GA_ROOTOWNER: {
        Window* r = TopLevelOf(w);
        // Ends because SetWindowLongPtrA refuses to close a circle of owners.
        while (r->owner) {
            r = r->owner;
        }
        return r->hwnd;
    }
    default:
        return nullptr;
    }
}

namespace {
// Works on a list of handles taken beforehand, since the callback may create, move or destroy
// windows. A window that has gone is skipped, and after the callback it is looked up again before
// its children are visited. False means the callback asked to stop, and it ends the walk at every
// level.
bool EnumTree(Window* parent, WNDENUMPROC proc, LPARAM lParam) {
    std::vector<HWND> list;
    for (Window* c : parent->children) {
        list.push_back(c->hwnd);
    }
    for (HWND h : list) {
        Window* c = FromHandle(h);
        if (!c) {
            continue;
        }
        if (!proc(h, lParam)) {
            return false;
        }
        c = FromHandle(h);
        if (c && !EnumTree(c, proc, lParam)) {
            return false;
        }
    }
    return true;
}
} // namespace

BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
    Window* p = parent ? FromHandle(parent) : Desktop();
    if (!p || !proc) {
        return FALSE;
    }
    // A callback that ends the walk early is not reported to the caller, whereas EnumWindows does
    // report it.
    EnumTree(p, proc, lParam);
    return TRUE;
}

BOOL WINAPI EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
    if (!proc) {
        return FALSE;
    }
    std::vector<HWND> list;
    for (Window* c : Desktop()->children) {
        list.push_back(c->hwnd);
    }
    for (HWND h : list) {
        if (FromHandle(h) && !proc(h, lParam)) {
            return FALSE;
        }
    }
    return TRUE;
}

BOOL WINAPI EnumThreadWindows(DWORD, WNDENUMPROC proc, LPARAM lParam) {
    return EnumWindows(proc, lParam);
}

// Looks at direct children of the parent only, in z-order. With childAfter the search starts
// behind that window, and one that is not in the list gives null. The stored text is compared, so
// no window procedure is called. A null class or window name matches anything.
HWND WINAPI FindWindowExA(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName) {
    Window* p = parent ? FromHandle(parent) : Desktop();
    if (!p) {
        return nullptr;
    }
    WndClass* cls = nullptr;
    if (className) {
        cls = FindClass(className);
        if (!cls) {
            return nullptr;
        }
    }
    bool started = childAfter == nullptr;
    for (Window* c : p->children) {
        if (!started) {
            started = c->hwnd == childAfter;
            continue;
        }
        if (cls && c->cls != cls) {
            continue;
        }
        if (windowName && !EqualNoCase(c->text, windowName)) {
            continue;
        }
        return c->hwnd;
    }
    return nullptr;
}

HWND WINAPI FindWindowA(LPCSTR className, LPCSTR windowName) {
    return FindWindowExA(nullptr, nullptr, className, windowName);
}

HWND WINAPI GetDlgItem(HWND dialog, int id) {
    Window* d = FromHandle(dialog);
    if (!d) {
        return nullptr;
    }
    for (Window* c : d->children) {
        if (static_cast<int>(c->id) == id) {
            return c->hwnd;
        }
    }
    return nullptr;
}

int WINAPI GetDlgCtrlID(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    return w && (w->style & WS_CHILD) ? static_cast<int>(w->id) : 0;
}

DWORD WINAPI GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
    if (!FromHandle(hwnd)) {
        return 0;
    }
    if (processId) {
        *processId = GetCurrentProcessId();
    }
    return GetCurrentThreadId();
}

// ---------------------------------------------------------------------------------------------------
// Window longs

namespace {

// The window may alter styleNew during WM_STYLECHANGING, so the value stored is the one left in
// the structure, not the one passed in. If the window is gone after that message, nothing is
// stored.
LONG_PTR SetStyle(Window* w, int index, DWORD value) {
    DWORD& field = index == GWL_STYLE ? w->style : w->exStyle;
    DWORD old = field;
    STYLESTRUCT ss = {old, value};
    HWND hwnd = w->hwnd;
    Send(w, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
    if (!FromHandle(hwnd)) {
        return old;
    }
    // Read again, because the handler may have changed the style itself; the layered test has to
    // compare with what is replaced here.
    DWORD oldField = field;
    field = ss.styleNew;
    if (index == GWL_EXSTYLE && ((oldField ^ field) & WS_EX_LAYERED)) {
        // Entering or leaving the layered state changes where the window's pixels live.
        DropLayeredState(w);
        InvalidateWindowArea(w, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        if (!(field & WS_EX_LAYERED) && IsVisibleOnScreen(w)) {
            InvalidateScreenRegion(platform::gdi::Region(ScreenWindowRect(w)), nullptr);
        }
    }
    ss.styleOld = old;
    Send(w, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
    return old;
}

bool ExtraIndexOk(const Window* w, int index, size_t size) {
    // The sign is tested before the cast. Without that an index of -4 would wrap round, and -4 + 8
    // = 4 would pass for a window with 16 extra bytes.
    return index >= 0 && static_cast<size_t>(index) + size <= w->extra.size();
}

} // namespace

LONG_PTR WINAPI GetWindowLongPtrA(HWND hwnd, int index) {
    Window* w = FromHandle(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>((w->style & WS_CHILD) ? HandleOf(w->parent) : HandleOf(w->owner));
    case GWL_STYLE:
        return static_cast<LONG>(w->style);
    case GWL_EXSTYLE:
        return static_cast<LONG>(w->exStyle);
    case GWLP_USERDATA:
        return w->userData;
    case GWLP_ID:
        return (w->style & WS_CHILD) ? w->id : reinterpret_cast<LONG_PTR>(w->menu);
    default:
        if (ExtraIndexOk(w, index, sizeof(LONG_PTR))) {
            LONG_PTR v;
            std::memcpy(&v, w->extra.data() + index, sizeof v);
            return v;
        }
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

LONG_PTR WINAPI SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    Window* w = FromHandle(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR old = 0;
    switch (index) {
    case GWLP_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(w->proc);
        // This is how a window is subclassed: the caller keeps the old procedure and passes
        // messages on with CallWindowProcA.
        w->proc = reinterpret_cast<WNDPROC>(value);
        return old;
    case GWLP_HINSTANCE:
        old = reinterpret_cast<LONG_PTR>(w->instance);
        w->instance = reinterpret_cast<HINSTANCE>(value);
        return old;
    // For a child this changes nothing and returns the parent; SetParent moves children. For other
    // windows it sets the owner, lifted to its top-level window. A request that would make the
    // window its own owner, directly or through a chain, is ignored and the old owner is returned.
    case GWLP_HWNDPARENT: {
        if (w->style & WS_CHILD) {
            return reinterpret_cast<LONG_PTR>(HandleOf(w->parent));
        }
        old = reinterpret_cast<LONG_PTR>(HandleOf(w->owner));
        Window* o = value ? FromHandle(reinterpret_cast<HWND>(value)) : nullptr;
        if (o) {
            o = TopLevelOf(o);
        }
        if (o == w || (o && IsDescendant(w, o))) {
            return old;
        }
        for (Window* a = o; a; a = a->owner) {
            if (a == w) { // no ownership cycles
                return old;
            }
        }
        w->owner = o;
        if (o && (w->style & WS_VISIBLE)) {
            // An owned window stays above its owner.
            UnlinkWindow(w);
            LinkWindow(w, HWND_TOP);
        }
        return old;
    }
    case GWL_STYLE:
    case GWL_EXSTYLE:
        return SetStyle(w, index, static_cast<DWORD>(value));
    case GWLP_USERDATA:
        old = w->userData;
        w->userData = value;
        return old;
    case GWLP_ID:
        if (w->style & WS_CHILD) {
            old = w->id;
            w->id = value;
        } else {
            old = reinterpret_cast<LONG_PTR>(w->menu);
            w->menu = reinterpret_cast<HMENU>(value);
        }
        return old;
    default:
        if (ExtraIndexOk(w, index, sizeof(LONG_PTR))) {
            std::memcpy(&old, w->extra.data() + index, sizeof old);
            std::memcpy(w->extra.data() + index, &value, sizeof value);
            return old;
        }
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

// A window procedure does not fit a LONG on 64-bit: the 32-bit forms refuse it rather than truncate.
static bool RefusedLongIndex(int index) {
    if (sizeof(LONG_PTR) > sizeof(LONG) && index == GWL_WNDPROC) {
        assert(!"GWL_WNDPROC with the 32-bit window-long calls; use the Ptr forms");
        SetLastError(ERROR_INVALID_INDEX);
        return true;
    }
    return false;
}

LONG WINAPI GetWindowLongA(HWND hwnd, int index) {
    if (RefusedLongIndex(index)) {
        return 0;
    }
    Window* w = FromHandle(hwnd);
    // Offsets move 4 bytes here, so with 16 extra bytes offset 12 is valid, while the 64-bit Ptr
    // form refuses it.
    if (w && index >= 0) {
        if (!ExtraIndexOk(w, index, 4)) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        LONG v;
        std::memcpy(&v, w->extra.data() + index, 4);
        return v;
    }
    return static_cast<LONG>(GetWindowLongPtrA(hwnd, index));
}

LONG WINAPI SetWindowLongA(HWND hwnd, int index, LONG value) {
    if (RefusedLongIndex(index)) {
        return 0;
    }
    Window* w = FromHandle(hwnd);
    if (w && index >= 0) {
        if (!ExtraIndexOk(w, index, 4)) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        LONG old;
        std::memcpy(&old, w->extra.data() + index, 4);
        std::memcpy(w->extra.data() + index, &value, 4);
        return old;
    }
    if (index == GWL_STYLE || index == GWL_EXSTYLE) {
        // The cast through DWORD keeps a style with the top bit set from being sign-extended to 64
        // bits.
        return static_cast<LONG>(
            SetWindowLongPtrA(hwnd, index, static_cast<LONG_PTR>(static_cast<DWORD>(value))));
    }
    return static_cast<LONG>(SetWindowLongPtrA(hwnd, index, value));
}

LRESULT WINAPI CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!proc) {
        return 0;
    }
    return proc(hwnd, msg, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------------
// Properties and text

namespace {
// Turns a property name into the key stored in the window: the number 5 becomes #5, and a string
// has its ASCII letters lowered, which makes the property calls ignore case. The name must not be
// null; the callers check that.
std::string PropKey(LPCSTR name) {
    if (IS_INTRESOURCE(name)) {
        return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
    }
    std::string s = name;
    for (char& c : s) {
        if (static_cast<unsigned char>(c) < 128) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    return s;
}
} // namespace

BOOL WINAPI SetPropA(HWND hwnd, LPCSTR name, HANDLE data) {
    Window* w = FromHandle(hwnd);
    if (!w || !name) {
        return FALSE;
    }
    std::string k = PropKey(name);
    // A second call with the same name replaces the value, so a window holds each key once.
    for (auto& p : w->props) {
        if (p.first == k) {
            p.second = data;
            return TRUE;
        }
    }
    w->props.emplace_back(k, data);
    return TRUE;
}

HANDLE WINAPI GetPropA(HWND hwnd, LPCSTR name) {
    Window* w = FromHandle(hwnd);
    if (!w || !name) {
        return nullptr;
    }
    std::string k = PropKey(name);
    for (auto& p : w->props) {
        if (p.first == k) {
            return p.second;
        }
    }
    // Null also comes back for a property stored with a null value, so the two cases look the
    // same.
    return nullptr;
}

HANDLE WINAPI RemovePropA(HWND hwnd, LPCSTR name) {
    Window* w = FromHandle(hwnd);
    if (!w || !name) {
        return nullptr;
    }
    std::string k = PropKey(name);
    for (auto it = w->props.begin(); it != w->props.end(); ++it) {
        if (it->first == k) {
            HANDLE h = it->second;
            w->props.erase(it);
            return h;
        }
    }
    return nullptr;
}

// Asks the window procedure, so a control can supply its own text. The buffer is emptied first for
// procedures that write nothing, and the count returned is the procedure's.
int WINAPI GetWindowTextA(HWND hwnd, LPSTR buffer, int maxCount) {
    Window* w = FromHandle(hwnd);
    if (!w || !buffer || maxCount <= 0) {
        return 0;
    }
    buffer[0] = 0;
    return static_cast<int>(
        Send(w, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(buffer)));
}

// Fetches the text as bytes and widens them one by one. Each Cp1252 byte becomes one wide
// character, so the same maxCount fits both buffers.
int WINAPI GetWindowTextW(HWND hwnd, LPWSTR buffer, int maxCount) {
    if (!buffer || maxCount <= 0) {
        return 0;
    }
    std::string text(static_cast<size_t>(maxCount), '\0');
    int n = GetWindowTextA(hwnd, text.data(), maxCount);
    for (int i = 0; i < n; ++i) {
        buffer[i] =
            static_cast<wchar_t>(vcl::detail::Cp1252ToUnicode(static_cast<unsigned char>(text[size_t(i)])));
    }
    buffer[n > 0 ? n : 0] = 0;
    return n > 0 ? n : 0;
}

int WINAPI GetWindowTextLengthA(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    return w ? static_cast<int>(Send(w, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

BOOL WINAPI SetWindowTextA(HWND hwnd, LPCSTR text) {
    Window* w = FromHandle(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return Send(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

UINT WINAPI GetWindowModuleFileNameA(HWND hwnd, LPSTR buffer, UINT size) {
    if (!FromHandle(hwnd)) {
        return 0;
    }
    return GetModuleFileNameA(nullptr, buffer, size);
}

// ---------------------------------------------------------------------------------------------------
// Object-bound window procedures

namespace {

constexpr int kInstanceSlots = 4096;

// A slot is in one of three states: free, bound to a method and object, or forwarding to another
// procedure for good.
struct InstanceSlot {
    TObjectWndMethod method = nullptr;
    void* object = nullptr;
    bool used = false;
    WNDPROC forward = nullptr; // set when released by ForwardObjectInstance: the slot is never reused
    bool forwarding = false;
};

InstanceSlot g_slots[kInstanceSlots];
std::deque<int> g_freeSlots;
int g_nextSlot = 0;

// A window procedure has no parameter for an object pointer, so every slot gets its own function,
// and the template number tells it which slot to read. A message arriving after the slot was freed
// goes to DefWindowProcA instead of the dead object.
template <int N> LRESULT CALLBACK InstanceThunk(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    InstanceSlot& s = g_slots[N];
    if (s.forwarding) {
        return s.forward ? CallWindowProcA(s.forward, hwnd, msg, wParam, lParam)
                         : DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    if (!s.used || !s.method) {
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    return s.method(s.object, hwnd, msg, wParam, lParam);
}

// Expands to the addresses of InstanceThunk for 0, 1, 2 and so on, so that entry i belongs to slot
// i.
template <int... N> constexpr std::array<WNDPROC, sizeof...(N)> MakeThunks(std::integer_sequence<int, N...>) {
    return {&InstanceThunk<N>...};
}

const std::array<WNDPROC, kInstanceSlots>& Thunks() {
    static const auto thunks = MakeThunks(std::make_integer_sequence<int, kInstanceSlots>{});
    return thunks;
}

} // namespace

// Hands out a procedure that calls method with object. Slots never used go first; after 4096 of
// them only freed ones are left, and null is returned when there are none. The caller releases the
// procedure with FreeObjectInstance or ForwardObjectInstance.
WNDPROC MakeObjectInstance(TObjectWndMethod method, void* object) {
    if (!method) {
        return nullptr;
    }
    int slot;
    if (g_nextSlot < kInstanceSlots) {
        slot = g_nextSlot++;
    } else if (!g_freeSlots.empty()) {
        // Freed slots are reused oldest first, so a stale procedure value stays dead as long as possible.
        slot = g_freeSlots.front();
        g_freeSlots.pop_front();
    } else {
        return nullptr;
    }
    g_slots[slot] = {method, object, true};
    return Thunks()[slot];
}

// Finds the slot by comparing addresses. A second call in a row does nothing, because used is
// already false and the slot is not queued again; an unknown procedure is ignored.
void FreeObjectInstance(WNDPROC instance) {
    const auto& t = Thunks();
    for (int i = 0; i < kInstanceSlots; ++i) {
        if (t[i] == instance) {
            if (g_slots[i].used) {
                g_slots[i] = {};
                g_freeSlots.push_back(i);
            }
            return;
        }
    }
}

// Serves a procedure that someone may still have stored while its object goes away: later messages
// pass to target, or to DefWindowProcA if target is null. The slot is taken out of use for good.
void ForwardObjectInstance(WNDPROC instance, WNDPROC target) {
    const auto& t = Thunks();
    for (int i = 0; i < kInstanceSlots; ++i) {
        if (t[i] == instance) {
            InstanceSlot& s = g_slots[i];
            if (!s.used) {
                return; // free (or already forwarding): it is no longer ours to give away
            }
            // This also sets used to false, so FreeObjectInstance will not put the slot back in
            // the queue.
            s = {};
            s.forward = target;
            s.forwarding = true;
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Test support

namespace platform::user {
void ResetForTests() {
    EnsureInitialized();
    // Hooks and the idle handler belong to the test that set them: they go before anything is told.
    ResetMessages();
    ResetInput();
    CancelMenus();
    ResetWindows();
    ResetMenus();
    // Destroying the windows ran their procedures, which may have posted messages or changed the
    // input state, so both are reset again.
    ResetMessages();
    ResetInput();
    ResetActivation();
    ResetScreen();
    // Assigned in place, so references to the profile taken earlier stay valid.
    SystemProfile() = Profile();
    // The standard scroll bars are the controls' again.
    platform::controls::RegisterControlClasses();
    SetPressedCaptionButton(Desktop(), 0);
    SetRepaintWatch({});
}

// Replaces the watch that Send consults; after an empty one, as ResetForTests passes, Send has
// nobody to tell.
void SetRepaintWatch(RepaintWatch watch) {
    detail::TheRepaintWatch() = std::move(watch);
}
} // namespace platform::user
