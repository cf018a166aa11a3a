// The default window procedure: text, the non-client area and its mouse, system commands, cursors,
// activation defaults, background, printing and the keyboard's system keys.
#include "platform/win32/kernel/kernel.h"
#include "platform/win32/user/user_internal.h"

#include <algorithm>
#include <cstring>

using namespace platform::user;
using namespace platform::user::detail;

namespace {

// Alt pressed and released with no other key between opens the menu bar.
bool g_altAlone = false;

// The macros sign-extend each half, so points left of or above the origin stay negative: a low
// word of 0xFFFF gives -1, which the keyboard's context menu request relies on.
POINT PointFromLParam(LPARAM lParam) {
    return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

// Sent as a message instead of being carried out in place, so the command arrives as WM_SYSCOMMAND
// and goes through that case's hook and checks.
LRESULT SendSysCommand(Window* w, WPARAM sc, LPARAM lParam) {
    return Send(w, WM_SYSCOMMAND, sc, lParam);
}

// Tracks a press on a caption button until the button is released; true when released on it.
bool TrackCaptionButton(Window* w, int hit) {
    // The handle outlives the window. Dispatched messages may destroy it, so w is used below only
    // after FromHandle(hwnd) has confirmed it.
    HWND hwnd = w->hwnd;
    SetCapture(hwnd);
    bool pressed = true;
    SetPressedCaptionButton(w, hit);
    // Painted at once, so the button looks pressed before the first message arrives.
    DefNcPaint(w, nullptr);
    MSG m;
    while (FromHandle(hwnd) && GetCapture() == hwnd && ModalGetMessage(&m)) {
        if (m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONUP) {
            POINT pt = m.pt;
            // The pressed look follows the pointer: sliding off the button lifts it and sliding
            // back presses it again, with a repaint only when that changes.
            bool on = FromHandle(hwnd) && DefNcHitTest(w, pt) == hit;
            if (on != pressed) {
                pressed = on;
                SetPressedCaptionButton(w, pressed ? hit : 0);
                DefNcPaint(w, nullptr);
            }
            if (m.message == WM_LBUTTONUP) {
                break;
            }
            continue;
        }
        // Other mouse messages are dropped while the button is held. Messages that are not mouse
        // input are dispatched below, so the program keeps running during the press.
        if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) {
            continue;
        }
        if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
            pressed = false;
            break;
        }
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    // From here on w would dangle if the window is gone, so this comes before the capture and
    // paint cleanup.
    if (!FromHandle(hwnd)) {
        return false;
    }
    if (GetCapture() == hwnd) {
        ReleaseCapture();
    }
    SetPressedCaptionButton(w, 0);
    DefNcPaint(w, nullptr);
    return pressed;
}

// A class may give a system colour index plus one in place of a brush handle: the value 6 means
// index 5, COLOR_WINDOW. The added one keeps index 0 distinct from a null brush, which is returned
// unchanged.
HBRUSH BrushFromClass(HBRUSH b) {
    uintptr_t v = reinterpret_cast<uintptr_t>(b);
    if (v > 0 && v <= COLOR_MENUBAR + 1) {
        return GetSysColorBrush(static_cast<int>(v - 1));
    }
    return b;
}

// Sets the text and background colours on the DC and returns the matching brush for the control's
// background. The brushes are shared system ones, so the receiver must not delete them.
LRESULT CtlColor(UINT msg, HDC dc) {
    switch (msg) {
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    case WM_CTLCOLORSCROLLBAR:
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_3DFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_SCROLLBAR));
    default:
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_3DFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_3DFACE));
    }
}

// HTSIZE, the size grip, shares the bottom-right corner's arrow, just as a press on it is sized
// from that corner in WM_NCLBUTTONDOWN.
LPCSTR CursorForHit(int hit) {
    switch (hit) {
    case HTLEFT:
    case HTRIGHT:
        return IDC_SIZEWE;
    case HTTOP:
    case HTBOTTOM:
        return IDC_SIZENS;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
    case HTSIZE:
        return IDC_SIZENWSE;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
        return IDC_SIZENESW;
    default:
        return IDC_ARROW;
    }
}

// Draws back to front: frame, background, client content, then children. With PRF_NONCLIENT the
// DC's origin is the window's corner; without it, the client area's corner.
void DefPrint(Window* w, HDC dc, LPARAM flags) {
    HWND hwnd = w->hwnd;
    if ((flags & PRF_CHECKVISIBLE) && !IsWindowVisible(hwnd)) {
        return;
    }
    POINT co = {w->rcClient.left - w->rcWindow.left, w->rcClient.top - w->rcWindow.top};
    if (flags & PRF_NONCLIENT) {
        PaintNonClient(w, dc, w->ncActive);
    }
    // Saved after the frame is drawn, because the shift and clip that follow confine drawing to
    // the client area and would cut the frame off.
    int saved = SaveDC(dc);
    if (flags & PRF_NONCLIENT) {
        OffsetViewportOrgEx(dc, co.x, co.y, nullptr);
    }
    RECT client = {0, 0, w->rcClient.right - w->rcClient.left, w->rcClient.bottom - w->rcClient.top};
    IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
    // Each send may run program code that destroys the window, so the handle is looked up again
    // before every further step.
    if ((flags & PRF_ERASEBKGND) && FromHandle(hwnd)) {
        Send(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    }
    if ((flags & PRF_CLIENT) && FromHandle(hwnd)) {
        Send(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), flags);
    }
    if ((flags & PRF_CHILDREN) && FromHandle(hwnd)) {
        std::vector<HWND> kids;
        // Walked in reverse, so the child at the front of the list is painted last and ends up on
        // top.
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
            kids.push_back((*it)->hwnd);
        }
        // The handles were copied first because a child's print handler may create or destroy
        // siblings, which would invalidate an iterator over w->children.
        for (HWND k : kids) {
            Window* c = FromHandle(k);
            if (!c || !(c->style & WS_VISIBLE)) {
                continue;
            }
            int s2 = SaveDC(dc);
            // A child's rcWindow is used directly as an offset from the parent's client origin,
            // which the DC has at this point.
            OffsetViewportOrgEx(dc, c->rcWindow.left, c->rcWindow.top, nullptr);
            // PRF_NONCLIENT is added even if the caller left it out: the DC now starts at the
            // child's window corner, and that flag makes the child shift to its own client area.
            Send(c, WM_PRINT, reinterpret_cast<WPARAM>(dc), flags | PRF_NONCLIENT);
            RestoreDC(dc, s2);
        }
    }
    RestoreDC(dc, saved);
}

} // namespace

// Gives the default answer to a message, often by sending further ones that the window or its
// parent can handle first. A handle that is no longer a window gets 0. Since w is a raw pointer, a
// case that sends a message and then goes on using w must look the handle up again.
LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = FromHandle(hwnd);
    if (!w) {
        return 0;
    }
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        // A name can be a resource number packed into the pointer, which must not be read as a
        // string.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) {
            w->text = cs->lpszName;
        }
        return TRUE;
    }
    case WM_NCCALCSIZE: {
        if (!lParam) {
            return 0;
        }
        // With wParam set, lParam points to NCCALCSIZE_PARAMS and its first rectangle is the
        // window; otherwise it points to that rectangle alone.
        RECT* r =
            wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
        // Copied because the same rectangle is both the input and the place for the result.
        RECT window = *r;
        ComputeNonClient(w, window, *r);
        return 0;
    }
    case WM_NCHITTEST:
        return DefNcHitTest(w, PointFromLParam(lParam));
    case WM_NCPAINT:
        DefNcPaint(w, reinterpret_cast<HRGN>(wParam));
        return 0;
    case WM_NCACTIVATE:
        // Stored even when nothing is repainted, so a later frame paint or DefPrint shows the
        // right state. An lParam of -1 asks for no repaint.
        w->ncActive = wParam != 0;
        if (lParam != -1 && IsVisibleOnScreen(w) && (w->style & (WS_CAPTION | WS_THICKFRAME | WS_DLGFRAME))) {
            DefNcPaint(w, nullptr);
        }
        return TRUE;
    case WM_SETTEXT: {
        auto* text = reinterpret_cast<LPCSTR>(lParam);
        w->text = text ? text : "";
        // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is
        // compared: a window with just a border has no title to redraw.
        if ((w->style & WS_CAPTION) == WS_CAPTION && IsVisibleOnScreen(w)) {
            DefNcPaint(w, nullptr);
        }
        return TRUE;
    }
    case WM_GETTEXT: {
        auto* buf = reinterpret_cast<LPSTR>(lParam);
        if (!buf || wParam == 0) {
            return 0;
        }
        // wParam counts the terminating zero: "Hello" read into 4 bytes gives "Hel" and returns 3.
        size_t n = std::min<size_t>(w->text.size(), wParam - 1);
        std::memcpy(buf, w->text.data(), n);
        buf[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w->text.size());
    case WM_PAINT: {
        if (wParam) {
            // Painting into a given DC (a caller printing the window): the window's own update region
            // is not the caller's to validate.
            return 0;
        }
        // Nothing is drawn, but the pair validates the update region; without it WM_PAINT would
        // keep coming back.
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        // Without a class brush the answer 0 says that the background was not erased.
        HBRUSH brush = BrushFromClass(w->cls->brush);
        if (!brush) {
            return 0;
        }
        RECT r = {0, 0, w->rcClient.right - w->rcClient.left, w->rcClient.bottom - w->rcClient.top};
        FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
        return 1;
    }
    case WM_PRINT:
        DefPrint(w, reinterpret_cast<HDC>(wParam), lParam);
        return 0;
    case WM_SETREDRAW:
        // Only the visibility bit: nothing is shown, hidden or repainted.
        if (wParam) {
            w->style |= WS_VISIBLE;
        } else {
            w->style &= ~WS_VISIBLE;
        }
        return 0;
    // A window that wants to refuse closing must not pass WM_CLOSE on to here.
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN:
        return TRUE;
    case WM_WINDOWPOSCHANGED: {
        auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
        if (!wp) {
            return 0;
        }
        // The flags say what did not change. WM_MOVE goes first, and its handler may destroy the
        // window, hence the check before w is read for WM_SIZE.
        if (!(wp->flags & SWP_NOCLIENTMOVE)) {
            Send(w, WM_MOVE, 0, MAKELPARAM(w->rcClient.left, w->rcClient.top));
        }
        if (!(wp->flags & SWP_NOCLIENTSIZE) && FromHandle(hwnd)) {
            // Minimised is tested first, so a window carrying both style bits reports
            // SIZE_MINIMIZED.
            WPARAM type = (w->style & WS_MINIMIZE)   ? SIZE_MINIMIZED
                          : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                                     : SIZE_RESTORED;
            Send(w, WM_SIZE, type,
                 MAKELPARAM(w->rcClient.right - w->rcClient.left, w->rcClient.bottom - w->rcClient.top));
        }
        return 0;
    }
    case WM_ACTIVATE:
        // A nonzero high word means the window is minimised, and then it does not take the focus.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) {
            SetFocus(hwnd);
        }
        return 0;
    case WM_MOUSEACTIVATE:
        // The parent is asked first and a nonzero answer from it stands. When each parent defaults
        // too, the question climbs to the top-level window, which answers MA_ACTIVATE.
        if ((w->style & WS_CHILD) && w->parent && w->parent != Desktop()) {
            LRESULT r = Send(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
            if (r) {
                return r;
            }
        }
        return MA_ACTIVATE;
    case WM_SETCURSOR: {
        // A parent can override its child's cursor: its nonzero answer ends the matter here.
        if ((w->style & WS_CHILD) && w->parent && w->parent != Desktop()) {
            if (Send(w->parent, WM_SETCURSOR, wParam, lParam)) {
                return TRUE;
            }
        }
        // The cast restores the sign: HTERROR is -2 and arrives as 0xFFFE in the low word.
        int hit = static_cast<SHORT>(LOWORD(lParam));
        UINT mouse = HIWORD(lParam);
        if (hit == HTERROR) {
            if (mouse == WM_LBUTTONDOWN || mouse == WM_RBUTTONDOWN || mouse == WM_MBUTTONDOWN) {
                MessageBeep(0);
                // A click on a window disabled by a modal popup brings that popup forward.
                HWND popup = GetWindow(reinterpret_cast<HWND>(wParam), GW_ENABLEDPOPUP);
                if (popup) {
                    SetForegroundWindow(popup);
                }
            }
            return FALSE;
        }
        if (hit == HTCLIENT) {
            // A class without a cursor leaves the present shape alone and answers FALSE, so the
            // window can set its own.
            if (w->cls->cursor) {
                SetCursor(w->cls->cursor);
                return TRUE;
            }
            return FALSE;
        }
        SetCursor(LoadCursorA(nullptr, CursorForHit(hit)));
        return TRUE;
    }
    case WM_NCLBUTTONDOWN: {
        POINT pt = PointFromLParam(lParam);
        int hit = static_cast<int>(wParam);
        switch (hit) {
        case HTCAPTION:
            // The low four bits of a system command carry the hit code: 0xF010 + 2 is 0xF012, and
            // WM_SYSCOMMAND masks it back to SC_MOVE.
            SendSysCommand(w, SC_MOVE + HTCAPTION, lParam);
            return 0;
        case HTSYSMENU:
            if (w->style & WS_SYSMENU) {
                SendSysCommand(w, SC_MOUSEMENU + HTSYSMENU, lParam);
            }
            return 0;
        case HTMENU:
            SendSysCommand(w, SC_MOUSEMENU + HTMENU, lParam);
            return 0;
        case HTHSCROLL:
            SendSysCommand(w, SC_HSCROLL + HTHSCROLL, lParam);
            return 0;
        case HTVSCROLL:
            SendSysCommand(w, SC_VSCROLL + HTVSCROLL, lParam);
            return 0;
        case HTMINBUTTON:
        case HTMAXBUTTON:
        case HTCLOSE:
        case HTHELP: {
            // Tracking dispatches messages, so the window may be gone even after a release on the
            // button.
            if (!TrackCaptionButton(w, hit) || !FromHandle(hwnd)) {
                return 0;
            }
            WPARAM sc = SC_CLOSE;
            if (hit == HTMINBUTTON) {
                if (!(w->style & WS_MINIMIZEBOX)) {
                    return 0;
                }
                // On a minimised window the minimise button restores. Likewise the maximise button
                // restores a window that is maximised or minimised.
                sc = (w->style & WS_MINIMIZE) ? SC_RESTORE : SC_MINIMIZE;
            } else if (hit == HTMAXBUTTON) {
                if (!(w->style & WS_MAXIMIZEBOX)) {
                    return 0;
                }
                sc = (w->style & (WS_MAXIMIZE | WS_MINIMIZE)) ? SC_RESTORE : SC_MAXIMIZE;
            } else if (hit == HTHELP) {
                sc = SC_CONTEXTHELP;
            } else if (CloseDisabled(w)) {
                return 0;
            }
            // lParam still holds the place of the press, so the position is read again after the
            // release.
            GetCursorPos(&pt);
            SendSysCommand(w, sc, MAKELPARAM(pt.x, pt.y));
            return 0;
        }
        case HTSIZE:
            hit = HTBOTTOMRIGHT;
            [[fallthrough]];
        default:
            // The edge codes run in the same order in both sets: HTBOTTOMRIGHT, 17, becomes 17 -
            // 10 + 1 = 8, WMSZ_BOTTOMRIGHT. A maximised window cannot be sized by its edges.
            if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT && !(w->style & WS_MAXIMIZE)) {
                SendSysCommand(w, SC_SIZE + (hit - HTLEFT + WMSZ_LEFT), lParam);
            }
            return 0;
        }
    }
    case WM_NCLBUTTONDBLCLK:
        if (wParam == HTCAPTION) {
            // A minimised window is restored whether or not it has a maximise box; the box matters
            // just for switching between maximised and normal.
            if (w->style & WS_MINIMIZE) {
                SendSysCommand(w, SC_RESTORE, lParam);
            } else if (w->style & WS_MAXIMIZEBOX) {
                SendSysCommand(w, (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, lParam);
            }
        } else if (wParam == HTSYSMENU && (w->style & WS_SYSMENU) && !CloseDisabled(w)) {
            SendSysCommand(w, SC_CLOSE, lParam);
        }
        return 0;
    case WM_RBUTTONUP: {
        POINT pt = PointFromLParam(lParam);
        // WM_CONTEXTMENU carries screen coordinates. The non-client button message below already
        // has them and passes lParam through.
        ClientToScreen(hwnd, &pt);
        Send(w, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(pt.x, pt.y));
        return 0;
    }
    case WM_NCRBUTTONUP:
        Send(w, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), lParam);
        return 0;
    case WM_CONTEXTMENU: {
        // Climbs through the parents until one handles the request, so the hit test below concerns
        // a window that has no parent to ask.
        if ((w->style & WS_CHILD) && w->parent && w->parent != Desktop()) {
            return Send(w->parent, WM_CONTEXTMENU, wParam, lParam);
        }
        POINT pt = PointFromLParam(lParam);
        // (-1, -1) marks a request from the keyboard, which has no point to test.
        if (pt.x == -1 && pt.y == -1) {
            return 0;
        }
        LRESULT hit = DefNcHitTest(w, pt);
        if ((hit == HTCAPTION || hit == HTSYSMENU) && (w->style & WS_SYSMENU)) {
            ExecuteSystemMenu(w, pt, false);
        }
        return 0;
    }
    case WM_MOUSEWHEEL:
        // A wheel turn that a child does not handle goes to its parent, so the window around a
        // control can scroll.
        if ((w->style & WS_CHILD) && w->parent && w->parent != Desktop()) {
            return Send(w->parent, WM_MOUSEWHEEL, wParam, lParam);
        }
        return 0;
    case WM_SYSCOMMAND: {
        // A hook may veto the command with a nonzero answer, or destroy the window while it runs.
        if (CallHooks(WH_CBT, HCBT_SYSCOMMAND, wParam, lParam) || !FromHandle(hwnd)) {
            return 0;
        }
        WPARAM sc = wParam & 0xFFF0;
        switch (sc) {
        case SC_MOVE:
        case SC_SIZE:
            if (!(w->style & WS_DISABLED)) {
                // The unmasked wParam is passed on, because its low bits say which edge is dragged
                // or that the caption was hit.
                MoveSizeLoop(w, wParam, PointFromLParam(lParam));
            }
            return 0;
        case SC_MINIMIZE:
            ShowWindow(hwnd, SW_MINIMIZE);
            return 0;
        case SC_MAXIMIZE:
            ShowWindow(hwnd, SW_SHOWMAXIMIZED);
            return 0;
        case SC_RESTORE:
            ShowWindow(hwnd, SW_RESTORE);
            return 0;
        case SC_CLOSE:
            // Sent instead of destroying directly, so the window can ask the user or refuse.
            Send(w, WM_CLOSE, 0, 0);
            return 0;
        case SC_MOUSEMENU: {
            POINT pt = PointFromLParam(lParam);
            // The low bits tell the two presses apart: HTSYSMENU opens the system menu, anything
            // else is looked up in the menu bar.
            if ((wParam & 0x000F) == HTSYSMENU) {
                ExecuteSystemMenu(w, pt, false);
            } else {
                int item = MenuBarItemAt(w, pt);
                if (item >= 0) {
                    TrackMenuBar(w, item, false);
                }
            }
            return 0;
        }
        case SC_KEYMENU: {
            // Menus opened by key belong to the top-level window, so a child hands the command on.
            Window* top = TopLevelOf(w);
            if (top != w) {
                return Send(top, WM_SYSCOMMAND, wParam, lParam);
            }
            // lParam is the key's character: a space opens the system menu, 0 (Alt or F10 alone)
            // the menu bar or else the system menu, and any other character is tried as a
            // mnemonic, with a beep when none matches.
            if (lParam == ' ') {
                if (w->style & WS_SYSMENU) {
                    ExecuteSystemMenu(w, POINT{0, 0}, true);
                }
            } else if (lParam == 0) {
                if (w->menu && !(w->style & WS_CHILD)) {
                    TrackMenuBar(w, -1, true);
                } else if (w->style & WS_SYSMENU) {
                    ExecuteSystemMenu(w, POINT{0, 0}, true);
                }
            } else if (!w->menu || !TrackMenuBarMnemonic(w, static_cast<char>(lParam))) {
                MessageBeep(0);
            }
            return 0;
        }
        case SC_HSCROLL:
        case SC_VSCROLL: {
            const ScrollBarHooks& hooks = ScrollHooks();
            // Scroll bar tracking is plugged in from elsewhere; until it is, the press is ignored.
            if (hooks.track) {
                hooks.track(hwnd, sc == SC_HSCROLL ? SB_HORZ : SB_VERT, PointFromLParam(lParam));
            }
            return 0;
        }
        default:
            return 0;
        }
    }
    case WM_SYSKEYDOWN:
        if (wParam == VK_MENU) {
            // Bit 30 is set on repeats, so only the first press arms the flag. Otherwise Alt
            // repeating after another key would arm it again.
            if (!(lParam & 0x40000000)) {
                g_altAlone = true;
            }
            return 0;
        }
        g_altAlone = false;
        // F10 always comes as a system key; with Shift it asks for the context menu.
        if (wParam == VK_F10 && !(lParam & 0x20000000) && (GetKeyState(VK_SHIFT) & 0x8000)) {
            Send(w, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(-1, -1));
            return 0;
        }
        // Bit 29 means Alt is held. Alt+F4 in a child closes its top-level window, unless closing
        // is disabled there.
        if (wParam == VK_F4 && (lParam & 0x20000000)) {
            Window* top = TopLevelOf(w);
            if (!CloseDisabled(top)) {
                Send(top, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
        }
        return 0;
    case WM_KEYDOWN:
        g_altAlone = false;
        if (wParam == VK_F10 && (GetKeyState(VK_SHIFT) & 0x8000)) {
            Send(w, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(-1, -1));
        }
        return 0;
    case WM_SYSKEYUP:
    case WM_KEYUP:
        if (wParam == VK_APPS && msg == WM_KEYUP) {
            Send(w, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(-1, -1));
        } else if ((wParam == VK_MENU && g_altAlone) ||
                   (wParam == VK_F10 && !(GetKeyState(VK_SHIFT) & 0x8000))) {
            // Cleared before the send, since the menu may handle further keys before it returns.
            g_altAlone = false;
            Send(TopLevelOf(w), WM_SYSCOMMAND, SC_KEYMENU, 0);
        }
        g_altAlone = false;
        return 0;
    case WM_SYSCHAR:
        g_altAlone = false;
        if (wParam == VK_RETURN && (w->style & WS_MINIMIZE)) {
            // Posted, so the window is restored after this key has been dealt with.
            PostMessageA(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
        } else if (lParam & 0x20000000) {
            // Alt+Tab and Alt+Esc are not mnemonics; passing them on would end in a beep.
            if (wParam == VK_TAB || wParam == VK_ESCAPE) {
                return 0;
            }
            Send(TopLevelOf(w), WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam == ' ' ? ' ' : wParam));
        } else {
            MessageBeep(0);
        }
        return 0;
    case WM_CANCELMODE:
        CancelMenus();
        // A capture held by another window is left alone.
        if (GetCapture() == hwnd) {
            ReleaseCapture();
        }
        return 0;
    case WM_GETICON:
        if (wParam == ICON_BIG) {
            return reinterpret_cast<LRESULT>(w->iconBig);
        }
        if (wParam == ICON_SMALL) {
            return reinterpret_cast<LRESULT>(w->iconSmall);
        }
        if (wParam == ICON_SMALL2) {
            // Falls back to the big icon, unlike ICON_SMALL, which answers null when no small icon
            // is set.
            return reinterpret_cast<LRESULT>(w->iconSmall ? w->iconSmall : w->iconBig);
        }
        return 0;
    case WM_SETICON: {
        // Any wParam other than ICON_BIG goes to the small slot. The former icon is handed back,
        // not destroyed.
        HICON& slot = wParam == ICON_BIG ? w->iconBig : w->iconSmall;
        HICON old = slot;
        slot = reinterpret_cast<HICON>(lParam);
        if ((w->style & WS_CAPTION) == WS_CAPTION && IsVisibleOnScreen(w)) {
            DefNcPaint(w, nullptr);
        }
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_QUERYDRAGICON:
        return reinterpret_cast<LRESULT>(w->cls->icon);
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return CtlColor(msg, reinterpret_cast<HDC>(wParam));
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
        // -1 tells the list box to do its own default handling of the key.
        return -1;
    default:
        return 0;
    }
}
