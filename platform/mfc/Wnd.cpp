/*
 * Routes window messages to C++ objects through one map from window handle to object.
 * SubclassWindow enters a window in the map and swaps its procedure for AfxWndProc, which looks
 * the object up and calls WindowProc; that tries the message maps and falls back to the procedure
 * saved in m_pfnSuper. WM_NCDESTROY takes its own path, EndWindow, which unbinds the object before
 * the object may go. CWndCreation uses a thread hook to bind a window while it is still being
 * created.
 */
#include "platform/mfc/Wnd.h"

#include "platform/mfc/WinApp.h"

#include <unordered_map>
#include <vector>

namespace {

// Windows and their objects; the user-interface thread alone touches them.
std::unordered_map<HWND, CWnd*>& Objects() {
    static std::unordered_map<HWND, CWnd*> objects;
    return objects;
}

} // namespace

CWnd::CWnd() = default;

// ::DestroyWindow sends WM_NCDESTROY before it returns, so EndWindow has normally cleared m_hWnd
// and the map entry by then. The second test catches a handle that is still set, so that the map
// keeps no pointer to a dead object. Virtual calls made meanwhile reach CWnd's own versions, since
// the derived part is already destroyed.
CWnd::~CWnd() {
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        ::DestroyWindow(m_hWnd);
    }
    if (m_hWnd) {
        Objects().erase(m_hWnd);
    }
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
    }
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
    auto it = Objects().find(hwnd);
    return it == Objects().end() ? nullptr : it->second;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
    // Binding a window twice would save AfxWndProc itself as m_pfnSuper, and DefWindowProc would
    // then call back into it without end.
    if (m_hWnd || !hwnd || !::IsWindow(hwnd) || FromHandlePermanent(hwnd)) {
        return FALSE;
    }
    // The entry goes in before the procedure is swapped, so the first message to reach AfxWndProc
    // finds its object.
    Objects()[hwnd] = this;
    m_hWnd = hwnd;
    m_pfnSuper = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    return TRUE;
}

HWND CWnd::UnsubclassWindow() {
    HWND hwnd = m_hWnd;
    if (!hwnd) {
        return nullptr;
    }
    // The old procedure goes back only while AfxWndProc is still the current one. If another
    // subclass was laid on top later, writing m_pfnSuper here would cut it out of the chain.
    if (::IsWindow(hwnd) &&
        reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(hwnd, GWLP_WNDPROC)) == &AfxWndProc) {
        ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    }
    Objects().erase(hwnd);
    m_hWnd = nullptr;
    m_pfnSuper = nullptr;
    return hwnd;
}

LRESULT CWnd::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessageA(m_hWnd, msg, wParam, lParam);
}

BOOL CWnd::DestroyWindow() {
    return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE;
}

BOOL CWnd::IsIconic() const {
    return ::IsIconic(m_hWnd);
}

void CWnd::GetClientRect(LPRECT rect) const {
    ::GetClientRect(m_hWnd, rect);
}

HMENU CWnd::GetSystemMenu(BOOL revert) const {
    return ::GetSystemMenu(m_hWnd, revert);
}

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon) {
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, bigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

LRESULT CWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(msg, wParam, lParam, &result)) {
        result = DefWindowProc(msg, wParam, lParam);
    }
    return result;
}

BOOL CWnd::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Commands are notification code 0 (a menu item, a clicked button) or 1 (an accelerator); other codes
    // are control notifications.
    if (msg == WM_COMMAND && HIWORD(wParam) > 1) {
        return FALSE;
    }
    // The first matching entry wins, so a derived class's entry hides its base's. An entry for
    // command 101 takes wParam 0x00010065 (an accelerator), while 0x03000065, a notification from
    // control 101, was turned away above.
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->entries; e->message; ++e) {
            if (e->message != msg) {
                continue;
            }
            if (msg == WM_COMMAND && (LOWORD(wParam) < e->idFirst || LOWORD(wParam) > e->idLast)) {
                continue;
            }
            LRESULT r = 0;
            e->handler(this, wParam, lParam, r);
            *result = r;
            return TRUE;
        }
    }
    return FALSE;
}

LRESULT CWnd::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper) {
        return ::CallWindowProcA(m_pfnSuper, m_hWnd, msg, wParam, lParam);
    }
    return ::DefWindowProcA(m_hWnd, msg, wParam, lParam);
}

LRESULT CWnd::Default() {
    return DefWindowProc(m_current.msg, m_current.wParam, m_current.lParam);
}

void CWnd::OnSysCommand(UINT, LPARAM) {
    Default();
}

void CWnd::OnPaint() {
    Default();
}

HCURSOR CWnd::OnQueryDragIcon() {
    return reinterpret_cast<HCURSOR>(Default());
}

const AFX_MSGMAP* CWnd::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, entries};
    return &map;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const {
    return GetThisMessageMap();
}

LRESULT CWnd::EndWindow(WPARAM wParam, LPARAM lParam) {
    // The default handling runs while the object is still bound. PostNcDestroy comes last because
    // the object may delete itself there; after it only the local result is used.
    HWND hwnd = m_hWnd;
    WNDPROC super = m_pfnSuper;
    const LRESULT result = super ? ::CallWindowProcA(super, hwnd, WM_NCDESTROY, wParam, lParam)
                                 : ::DefWindowProcA(hwnd, WM_NCDESTROY, wParam, lParam);
    Objects().erase(hwnd);
    m_hWnd = nullptr;
    m_pfnSuper = nullptr;
    // The program's main window gone, its message loop ends.
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        ::PostQuitMessage(0);
    }
    PostNcDestroy();
    return result;
}

LRESULT CALLBACK AfxWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    if (!wnd) {
        return ::DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    if (msg == WM_NCDESTROY) {
        // The object may be gone when this returns.
        return wnd->EndWindow(wParam, lParam);
    }
    // A handler can cause further messages to the same window. The outer message is put back
    // afterwards, so that a later Default() in the outer handler passes on the right one.
    const CWnd::Message outer = wnd->m_current;
    wnd->m_current = {msg, wParam, lParam};
    const LRESULT result = wnd->WindowProc(msg, wParam, lParam);
    // The handler may have destroyed the window and its object, so the map is asked again before
    // wnd is written to.
    if (CWnd::FromHandlePermanent(hwnd) == wnd) {
        wnd->m_current = outer;
    }
    return result;
}

// ---- Binding a window at its creation ----

namespace {

// One creation hook serves every binding waiting; it stays only while one waits.
struct Creations {
    HHOOK hook = nullptr;
    std::vector<CWnd*> waiting; // innermost last; nullptr once bound
};
Creations& C() {
    static Creations c;
    return c;
}

bool AnyWaiting() {
    for (CWnd* w : C().waiting) {
        if (w) {
            return true;
        }
    }
    return false;
}

void UnhookWhenIdle() {
    if (C().hook && !AnyWaiting()) {
        ::UnhookWindowsHookEx(C().hook);
        C().hook = nullptr;
    }
}

} // namespace

CWndCreation::CWndCreation(CWnd* wnd) : index_(C().waiting.size()) {
    C().waiting.push_back(wnd);
    if (!C().hook) {
        C().hook = ::SetWindowsHookExA(WH_CBT, &Hook, nullptr, ::GetCurrentThreadId());
    }
}

CWndCreation::~CWndCreation() {
    // Cuts the list back to its length before this scope, whether or not the entry was bound;
    // scopes must therefore end in the reverse order of their creation.
    C().waiting.resize(index_);
    UnhookWhenIdle();
}

LRESULT CALLBACK CWndCreation::Hook(int code, WPARAM wParam, LPARAM lParam) {
    // Kept in a local, because UnhookWhenIdle may clear C().hook before CallNextHookEx needs it.
    const HHOOK hook = C().hook;
    // Only the last entry is tried. Once it is nullptr, further windows created in its scope, such
    // as a dialog's controls, are not bound to an outer scope's object.
    if (code == HCBT_CREATEWND && !C().waiting.empty() && C().waiting.back()) {
        C().waiting.back()->SubclassWindow(reinterpret_cast<HWND>(wParam));
        C().waiting.back() = nullptr;
        UnhookWhenIdle();
    }
    return ::CallNextHookEx(hook, code, wParam, lParam);
}
