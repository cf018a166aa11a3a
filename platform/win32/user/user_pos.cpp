// Geometry, z-order, visibility, window states, activation and focus.
#include "platform/win32/kernel/kernel.h"
#include "platform/win32/user/user_internal.h"

#include <algorithm>

namespace platform::user::detail {
namespace {

// The active top-level window, or null. SetActive moves it, while OnWindowDestroyed and
// ResetActivation clear it without notifying anyone. Messages sent from this code can re-enter and
// change it, so callers compare it with their own window again after each Send.
Window* g_active = nullptr;
// The window that holds the keyboard focus, or null. SetActive writes it directly and SetFocus
// writes it through SetFocusPointer. In both places it changes before WM_KILLFOCUS goes out, so a
// handler asking GetFocus already sees the new state.
Window* g_focus = nullptr;
// Remembers that WM_ACTIVATEAPP with TRUE has been broadcast, so passing activation from one
// window to another does not repeat it. It drops back to false when activation goes to no window
// at all.
bool g_appActive = false;

bool IsTopmost(const Window* w) {
    return (w->exStyle & WS_EX_TOPMOST) != 0;
}

// Owned windows stay above their owners: any owned window found below its owner moves just above it,
// unless it was placed there on request.
void KeepOwnedAbove(std::vector<Window*>& list) {
    // Each pass moves at most one window and then rescans, because a move shifts the indices. The
    // bound, 10 passes for 3 windows, ends the loop even if windows own each other in a circle and
    // would keep swapping.
    for (size_t guard = 0; guard < list.size() * list.size() + 1; ++guard) {
        bool moved = false;
        for (size_t i = 0; i < list.size() && !moved; ++i) {
            Window* o = list[i];
            if (!o->owner || o->belowOwner) {
                continue;
            }
            auto ownerIt = std::find(list.begin(), list.end(), o->owner);
            // An owner that is not among these siblings gives nothing to measure against, so the
            // window stays where it is.
            if (ownerIt == list.end()) {
                continue;
            }
            size_t ownerIndex = static_cast<size_t>(ownerIt - list.begin());
            // Index 0 is the front. With [owner, A, owned], i is 2 and ownerIndex is 0, which
            // gives [owned, owner, A]. An ordinary window owned by a topmost one is left alone,
            // since moving it would put it among the topmost windows.
            if (i > ownerIndex && (IsTopmost(o) || !IsTopmost(o->owner))) {
                list.erase(list.begin() + static_cast<long>(i));
                list.insert(list.begin() + static_cast<long>(ownerIndex), o);
                moved = true;
            }
        }
        if (!moved) {
            return;
        }
    }
}

// Finds the lowest free column for a minimized window among its siblings. Parked at x 0 and 320
// with a width of 160, two siblings use slots 0 and 2, so the result is 1. Negative positions
// (unset, or out of sight) take no slot, and each sibling takes at most one, so the search ends.
int ParkingSlot(Window* w) {
    int slot = 0;
    for (;; ++slot) {
        bool used = false;
        for (Window* s : w->parent->children) {
            if (s != w && (s->style & WS_MINIMIZE) && s->minPos.x >= 0 && s->minPos.y >= 0) {
                int cx = GetSystemMetrics(SM_CXMINIMIZED);
                // The max keeps a zero metric from causing a division by zero.
                if (s->minPos.x / std::max(1, cx) == slot) {
                    used = true;
                }
            }
        }
        if (!used) {
            return slot;
        }
    }
}

// WS_EX_APPWINDOW is tested first, so it wins over both an owner and WS_EX_TOOLWINDOW.
bool IsMainWindowForTaskbar(const Window* w) {
    if (!IsTopLevel(w)) {
        return false;
    }
    if (w->exStyle & WS_EX_APPWINDOW) {
        return true;
    }
    return !w->owner && !(w->exStyle & WS_EX_TOOLWINDOW);
}

// Besides returning the rectangle, this stores the chosen place in w->minPos, which
// GetWindowPlacement reports and later minimizing reuses.
RECT MinimizedRect(Window* w) {
    int cx = GetSystemMetrics(SM_CXMINIMIZED), cy = GetSystemMetrics(SM_CYMINIMIZED);
    if (IsMainWindowForTaskbar(w)) {
        // A window with a taskbar button minimizes out of sight.
        w->minPos = {-32000, -32000};
        return {-32000, -32000, -32000 + cx, -32000 + cy};
    }
    // Other windows park at the bottom left of the work area (or of their parent's client area).
    RECT area = IsTopLevel(w) ? WorkArea()
                              : RECT{0, 0, w->parent->rcClient.right - w->parent->rcClient.left,
                                     w->parent->rcClient.bottom - w->parent->rcClient.top};
    // The pair (-1, -1) means that no place has been chosen yet. For an area with left 0 and
    // bottom 1040, icons of 160 by 28 and slot 1, minPos becomes (160, 1012). Any other value,
    // such as one from SetWindowPlacement, is kept.
    if (w->minPos.x == -1 && w->minPos.y == -1) {
        int slot = ParkingSlot(w);
        w->minPos = {area.left + slot * cx, area.bottom - cy};
    }
    return {w->minPos.x, w->minPos.y, w->minPos.x + cx, w->minPos.y + cy};
}

// MinMaxInfo sends WM_GETMINMAXINFO, whose handler may destroy w, so the caller has to look the
// handle up again before touching the window.
RECT MaximizedRect(Window* w) {
    MINMAXINFO mmi;
    MinMaxInfo(w, mmi);
    return {mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxPosition.x + mmi.ptMaxSize.x,
            mmi.ptMaxPosition.y + mmi.ptMaxSize.y};
}

// The except argument lets a caller rule out the window that is giving up activation. Null,
// hidden, disabled, minimized and dying windows are all refused.
bool CanActivateWindow(const Window* w, const Window* except) {
    if (!w || w == except || !IsTopLevel(w) || !(w->style & WS_VISIBLE) || (w->style & WS_DISABLED) ||
        (w->style & WS_MINIMIZE) || (w->exStyle & WS_EX_NOACTIVATE) || w->destroying) {
        return false;
    }
    return !IsPopupMenuWindow(w); // popup menus never take activation
}

// Walks the children front to back and descends before asking a window about itself, so the
// deepest window that accepts the point wins. The point is in screen coordinates at every level.
Window* HitSearch(Window* container, POINT pt, int* hit) {
    // Handles are copied first because WM_NCHITTEST runs window code that can reorder or destroy
    // siblings, which would invalidate an iterator over the live list. Each handle is then looked
    // up again on its turn.
    std::vector<HWND> kids;
    for (Window* c : container->children) {
        kids.push_back(c->hwnd);
    }
    for (HWND h : kids) {
        Window* c = FromHandle(h);
        if (!c || !(c->style & WS_VISIBLE)) {
            continue;
        }
        // Only both bits together let the mouse through. WS_EX_TRANSPARENT alone does not exclude
        // a window here.
        if ((c->exStyle & (WS_EX_LAYERED | WS_EX_TRANSPARENT)) == (WS_EX_LAYERED | WS_EX_TRANSPARENT)) {
            continue;
        }
        if ((c->exStyle & WS_EX_LAYERED) && IsTopLevel(c) && !IsLayeredShown(c)) {
            continue;
        }
        RECT r = ScreenWindowRect(c);
        if (!PtInRect(&r, pt)) {
            continue;
        }
        if (c->region) {
            gdi::Region* rg = gdi::RegionOf(c->region);
            // Regions are relative to the window's own top left corner, so the screen point is
            // shifted before the test. A point cut away by the region goes on to the windows
            // behind.
            if (rg && !rg->Contains(pt.x - r.left, pt.y - r.top)) {
                continue;
            }
        }
        if (IsLayeredShown(c) && LayeredPixelTransparent(c, pt.x - r.left, pt.y - r.top)) {
            continue;
        }
        if ((c->style & WS_DISABLED) && (c->style & WS_CHILD)) {
            // A disabled child is not there for the mouse: its parent gets the input.
            continue;
        }
        // A disabled window without WS_CHILD still blocks what lies behind it. It is reported with
        // HTERROR, without searching its children or sending it WM_NCHITTEST.
        if (c->style & WS_DISABLED) {
            *hit = HTERROR;
            return c;
        }
        RECT cr = ScreenClientRect(c);
        // Children are searched only through the client area, and not at all in a minimized
        // window. When none of them accepts the point, the window itself is asked next.
        if (PtInRect(&cr, pt) && !(c->style & WS_MINIMIZE)) {
            if (Window* deeper = HitSearch(c, pt, hit)) {
                return deeper;
            }
        }
        LRESULT code = Send(c, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
        // The window declines the point, so the search continues with the next sibling behind it,
        // and finally the container gets its turn.
        if (code == HTTRANSPARENT) {
            continue;
        }
        *hit = static_cast<int>(code);
        // Looked up again because the handler may have destroyed the window. The result can then
        // be null with a hit code already stored, which HitTestPoint turns into HTNOWHERE.
        return FromHandle(h);
    }
    return nullptr;
}

} // namespace

bool CanActivate(const Window* w, const Window* except) {
    return CanActivateWindow(w, except);
}

Window* ActiveWindow() {
    return g_active;
}
void SetFocusPointer(Window* w) {
    g_focus = w;
}
Window* FocusWindow() {
    return g_focus;
}

void ResetActivation() {
    g_active = nullptr;
    g_focus = nullptr;
    g_appActive = false;
}

// The hit pointer is optional. When no window is found the code is HTNOWHERE, whatever the search
// left behind.
Window* HitTestPoint(POINT pt, int* hit) {
    int code = HTNOWHERE;
    Window* w = HitSearch(Desktop(), pt, &code);
    if (hit) {
        *hit = w ? code : HTNOWHERE;
    }
    return w;
}

namespace {

// A caller may place an owned window below its owner (a border drawn behind it): by naming the owner as
// the window to follow, or with SWP_NOOWNERZORDER.
bool AsksBelowOwner(const Window* w, HWND insertAfter, UINT swpFlags) {
    return w->owner && ((swpFlags & SWP_NOOWNERZORDER) || insertAfter == w->owner->hwnd);
}

// Returns list.size() for a window that is not in the list, so a missing owner never counts as
// being above its owned window.
size_t IndexIn(const std::vector<Window*>& list, const Window* w) {
    return static_cast<size_t>(std::find(list.begin(), list.end(), w) - list.begin());
}

} // namespace

// Puts w into its parent's child list, front first, or moves it there if it is already linked. It
// may change WS_EX_TOPMOST on the way. The parent must be set, and no messages are sent.
void LinkWindow(Window* w, HWND insertAfter, UINT swpFlags) {
    auto& list = w->parent->children;
    bool asksBelowOwner = IsTopLevel(w) && AsksBelowOwner(w, insertAfter, swpFlags);
    // Removing w first prevents a duplicate entry and makes the band limits and positions below
    // count only the other windows.
    list.erase(std::remove(list.begin(), list.end(), w), list.end());
    bool top = IsTopLevel(w);
    // HWND_TOPMOST and HWND_NOTOPMOST first change the band and then mean the front of that band.
    // HWND_BOTTOM also takes the window out of the topmost band, so it really ends up last.
    if (top && insertAfter == HWND_TOPMOST) {
        w->exStyle |= WS_EX_TOPMOST;
        insertAfter = HWND_TOP;
    } else if (top && insertAfter == HWND_NOTOPMOST) {
        w->exStyle &= ~WS_EX_TOPMOST;
        insertAfter = HWND_TOP;
    } else if (top && insertAfter == HWND_BOTTOM) {
        w->exStyle &= ~WS_EX_TOPMOST;
    } else if (!top && (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST)) {
        // Child windows have no topmost band, so both values just mean the front.
        insertAfter = HWND_TOP;
    }
    // The band of the window: topmost windows before all others.
    auto bandStart = list.begin();
    auto bandEnd = list.end();
    if (top) {
        // Relies on the list being kept with all topmost windows ahead of the others: the first
        // ordinary window is then the border between the bands. For children the band is the whole
        // list.
        auto firstNormal = std::find_if(list.begin(), list.end(), [](Window* x) { return !IsTopmost(x); });
        if (IsTopmost(w)) {
            bandEnd = firstNormal;
        } else {
            bandStart = firstNormal;
        }
    }
    size_t pos;
    if (insertAfter == HWND_TOP) {
        pos = static_cast<size_t>(bandStart - list.begin());
    } else if (insertAfter == HWND_BOTTOM) {
        pos = static_cast<size_t>(bandEnd - list.begin());
    } else {
        auto it = std::find_if(list.begin(), list.end(), [&](Window* x) { return x->hwnd == insertAfter; });
        if (it == list.end()) {
            // A handle that is not a sibling is no error: the window goes to the front of its
            // band.
            pos = static_cast<size_t>(bandStart - list.begin());
        } else {
            pos = static_cast<size_t>(it - list.begin()) + 1;
            // Keeps the window inside its band. In [T1, T2, N1, N2] with T1 and T2 topmost, an
            // ordinary window asked to follow T1 gets position 1, which is raised to 2, just
            // behind T2.
            pos = std::clamp(pos, static_cast<size_t>(bandStart - list.begin()),
                             static_cast<size_t>(bandEnd - list.begin()));
        }
    }
    list.insert(list.begin() + static_cast<long>(pos), w);
    // Placed below its owner on request, it stays there until it is placed again.
    w->belowOwner = asksBelowOwner && IndexIn(list, w) > IndexIn(list, w->owner);
    // Must run after belowOwner is set, since that flag exempts a window. It also lets owned
    // windows follow a raised owner: [owner, dialog, other] becomes [dialog, owner, other].
    if (top) {
        KeepOwnedAbove(list);
    }
}

// Takes w out of the sibling list but leaves w->parent as it is. Calling it for a window that is
// not linked does nothing.
void UnlinkWindow(Window* w) {
    if (!w->parent) {
        return;
    }
    auto& list = w->parent->children;
    list.erase(std::remove(list.begin(), list.end(), w), list.end());
}

// Fills in the default sizes and then lets the window edit them through WM_GETMINMAXINFO. The
// frame thickness comes from running ComputeNonClient on a trial rectangle of 100 by 100.
void MinMaxInfo(Window* w, MINMAXINFO& mmi) {
    RECT frame = {0, 0, 100, 100};
    RECT inner;
    // The style and menu are changed only for the measurement and must be restored before the Send
    // below, so that the handler sees the window's real state.
    DWORD savedStyle = w->style;
    w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
    // Frame thickness only: no caption, menu or scroll bars.
    DWORD style = w->style;
    w->style &= ~(WS_VSCROLL | WS_HSCROLL | WS_DLGFRAME);
    HMENU menu = w->menu;
    w->menu = nullptr;
    ComputeNonClient(w, frame, inner);
    w->menu = menu;
    w->style = style;
    w->style = savedStyle;
    int fx = inner.left - frame.left;
    // The left border's thickness is used for the top as well.
    int fy = fx;
    RECT area;
    if (IsTopLevel(w)) {
        area = WorkArea();
    } else {
        area = {0, 0, w->parent->rcClient.right - w->parent->rcClient.left,
                w->parent->rcClient.bottom - w->parent->rcClient.top};
    }
    mmi = {};
    // The maximized window is larger than the area by one border on each side, so its borders fall
    // outside. With an area of 1920 by 1040 at (0, 0) and a border of 4, the size is 1928 by 1048
    // at (-4, -4).
    mmi.ptMaxSize = {area.right - area.left + 2 * fx, area.bottom - area.top + 2 * fy};
    mmi.ptMaxPosition = {area.left - fx, area.top - fy};
    mmi.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    mmi.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    Send(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
}

// Carries out a position, size, z-order or visibility change: ask the window, compute the
// rectangles, commit them, invalidate, activate, then report. It returns false if the window died
// on the way. True does not cover the final WM_WINDOWPOSCHANGED, so callers must look the handle
// up again before using w.
bool SetWindowPosInternal(Window* w, HWND after, int x, int y, int cx, int cy, UINT flags) {
    HWND hwnd = w->hwnd;
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    // Showing a visible window or hiding a hidden one is dropped, so the flags stand for a real
    // transition.
    if (wasVisible) {
        flags &= ~SWP_SHOWWINDOW;
    } else {
        flags &= ~SWP_HIDEWINDOW;
    }
    // A window cannot follow itself, so the z-order stays untouched.
    if (after == hwnd) {
        flags |= SWP_NOZORDER;
    }
    WINDOWPOS wp = {hwnd, after, x, y, cx, cy, flags};
    // Replaces the ignored arguments with the current values, so the WM_WINDOWPOSCHANGING handler
    // sees real numbers even when nothing moves.
    if (flags & SWP_NOMOVE) {
        wp.x = w->rcWindow.left;
        wp.y = w->rcWindow.top;
    }
    if (flags & SWP_NOSIZE) {
        wp.cx = w->rcWindow.right - w->rcWindow.left;
        wp.cy = w->rcWindow.bottom - w->rcWindow.top;
    }
    if (!(flags & SWP_NOSENDCHANGING)) {
        Send(w, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
        if (!FromHandle(hwnd)) {
            return false;
        }
    }
    // The handler may have edited wp, so from here on flags, position, size and insert-after
    // handle all come from it and no longer from the arguments.
    flags = wp.flags;
    // Read only after the message, because a handler can itself have moved the window through a
    // nested call.
    RECT oldWin = w->rcWindow;
    RECT oldClient = w->rcClient;
    RECT newWin = oldWin;
    if (!(flags & SWP_NOMOVE)) {
        // Moves the rectangle with its size intact, and the size step then works from the new
        // corner. From {10, 10, 110, 60}, x 30 and width 200 give first {30, 10, 130, 60} and then
        // a right edge of 230.
        OffsetRect(&newWin, wp.x - oldWin.left, wp.y - oldWin.top);
    }
    if (!(flags & SWP_NOSIZE)) {
        // A negative width or height becomes 0, so the window rectangle is never inverted by the
        // request.
        newWin.right = newWin.left + std::max(0, wp.cx);
        newWin.bottom = newWin.top + std::max(0, wp.cy);
    }
    bool sizeChanged = (newWin.right - newWin.left) != (oldWin.right - oldWin.left) ||
                       (newWin.bottom - newWin.top) != (oldWin.bottom - oldWin.top);
    bool moved = newWin.left != oldWin.left || newWin.top != oldWin.top;
    RECT newClient;
    if (sizeChanged || (flags & SWP_FRAMECHANGED)) {
        // On input rgrc[0] is the new window rectangle, and the window replaces it with its new
        // client rectangle. Without a size or frame change this is skipped and the client area
        // just moves along.
        NCCALCSIZE_PARAMS p = {};
        p.rgrc[0] = newWin;
        p.rgrc[1] = oldWin;
        p.rgrc[2] = oldClient;
        // The window gets a copy, so whatever it writes through lppos does not reach wp.
        WINDOWPOS copy = wp;
        copy.x = newWin.left;
        copy.y = newWin.top;
        copy.cx = newWin.right - newWin.left;
        copy.cy = newWin.bottom - newWin.top;
        p.lppos = &copy;
        Send(w, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
        if (!FromHandle(hwnd)) {
            return false;
        }
        newClient = p.rgrc[0];
        // A window smaller than its own frame can produce a client rectangle turned inside out. It
        // is collapsed to an empty one.
        if (newClient.right < newClient.left) {
            newClient.right = newClient.left;
        }
        if (newClient.bottom < newClient.top) {
            newClient.bottom = newClient.top;
        }
    } else {
        newClient = oldClient;
        OffsetRect(&newClient, newWin.left - oldWin.left, newWin.top - oldWin.top);
    }
    // From here the flags describe what happened and not what was asked: a request for the same
    // size or place is reported as SWP_NOSIZE or SWP_NOMOVE.
    if (!sizeChanged) {
        flags |= SWP_NOSIZE;
    }
    if (!moved) {
        flags |= SWP_NOMOVE;
    }
    // What the default procedure tells the window about its client area afterwards (WM_MOVE, WM_SIZE).
    flags &= ~(SWP_NOCLIENTSIZE | SWP_NOCLIENTMOVE);
    // For a plain move the client size is equal and its corner is not, so only SWP_NOCLIENTSIZE is
    // set.
    if (newClient.right - newClient.left == oldClient.right - oldClient.left &&
        newClient.bottom - newClient.top == oldClient.bottom - oldClient.top) {
        flags |= SWP_NOCLIENTSIZE;
    }
    if (newClient.left == oldClient.left && newClient.top == oldClient.top) {
        flags |= SWP_NOCLIENTMOVE;
    }

    bool layered = IsTopLevel(w) && (w->exStyle & WS_EX_LAYERED);
    gdi::Region oldVis;
    // Must be taken before the rectangles, z-order and style change below, as it records what the
    // window covered until now. It stays empty for layered top-level windows, which are handled
    // through DamageScreen.
    if (wasVisible && IsVisibleOnScreen(w) && !layered) {
        oldVis = VisibleRegion(w, false, false);
    }
    // A copy of the sibling order. Comparing it afterwards shows whether relinking changed
    // anything, including owned windows that moved along.
    std::vector<Window*> before = w->parent->children;

    w->rcWindow = newWin;
    w->rcClient = newClient;
    // Only the normal state updates the rectangle to restore to. ShowWindowInternal sets the
    // minimized or maximized bit before calling here, so icon and full-size rectangles do not
    // overwrite it.
    if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) {
        w->normalRect = newWin;
    }
    if (!(flags & SWP_NOZORDER)) {
        LinkWindow(w, wp.hwndInsertAfter, flags);
    }
    bool shown = (flags & SWP_SHOWWINDOW) != 0;
    bool hidden = (flags & SWP_HIDEWINDOW) != 0;
    if (shown) {
        w->style |= WS_VISIBLE;
    }
    if (hidden) {
        w->style &= ~WS_VISIBLE;
    }
    bool zChanged = before != w->parent->children;
    if (layered && sizeChanged) {
        LayeredSurfaceFor(w);
    }
    if (IsTopLevel(w) && (zChanged || (layered && (shown || hidden || moved || sizeChanged)))) {
        // What covers what among layered and ordinary windows changed: the composed screen does.
        DamageScreen(oldWin);
        DamageScreen(newWin);
        if (layered && !(flags & SWP_NOREDRAW)) {
            PresentNow(); // nothing will paint it: show it now, as its updates are
        }
    }

    bool redraw = !(flags & SWP_NOREDRAW);
    if (redraw) {
        // Stays empty for a window that is now hidden, so subtracting it leaves everything the
        // window used to cover as exposed.
        gdi::Region newVis;
        if ((w->style & WS_VISIBLE) && IsVisibleOnScreen(w) && !layered) {
            newVis = VisibleRegion(w, false, false);
        }
        gdi::Region exposed = oldVis.Subtract(newVis);
        if (!exposed.Empty()) {
            InvalidateScreenRegion(exposed, w);
        }
        if (w->style & WS_VISIBLE) {
            // A shown, moved, resized or reframed window is repainted whole with its children.
            // After a mere z-order change only the part that came out from under others is
            // invalidated.
            if (shown || sizeChanged || moved || (flags & SWP_FRAMECHANGED)) {
                InvalidateWindowArea(w, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
            } else if (zChanged && !layered) {
                gdi::Region gained = newVis.Subtract(oldVis);
                if (!gained.Empty()) {
                    InvalidateScreenRegion(gained, nullptr);
                }
            }
        }
    }
    RefreshLiveDCs();
    MouseLeaveCheck();

    if (hidden) {
        // A hidden child hands the focus it held to its parent. For a top-level window the focus
        // follows activation instead, through ActivateOtherWindow.
        if (g_focus && (g_focus == w || IsDescendant(w, g_focus)) && !IsTopLevel(w)) {
            SetFocus(HandleOf(w->parent));
        }
        if (g_active == w) {
            ActivateOtherWindow(w);
        }
    } else if (!(flags & SWP_NOACTIVATE) && IsTopLevel(w) && (w->style & WS_VISIBLE)) {
        // Does nothing if w is already active. SetActive raises windows through this same function
        // with SWP_NOACTIVATE, which keeps the two from calling each other endlessly.
        SetActive(w, false);
    }
    if (!FromHandle(hwnd)) {
        return false;
    }
    // The frames and backgrounds of what changed are painted before the window hears it moved; the
    // client areas wait for WM_PAINT.
    if (redraw && !(flags & SWP_DEFERERASE)) {
        EraseNow(Desktop());
        if (!FromHandle(hwnd)) {
            return false;
        }
    }

    // The rectangle is read again because activation and erasing above ran window code that may
    // have moved the window once more.
    WINDOWPOS done = wp;
    done.x = w->rcWindow.left;
    done.y = w->rcWindow.top;
    done.cx = w->rcWindow.right - w->rcWindow.left;
    done.cy = w->rcWindow.bottom - w->rcWindow.top;
    done.flags = flags;
    Send(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
    return true;
}

// Passes activation on from w and does nothing unless w is the active window. The result may be
// that no window is active.
void ActivateOtherWindow(Window* w) {
    if (g_active != w) {
        return;
    }
    Window* next = nullptr;
    // The owner comes first even if other windows lie above it, so closing a dialog leads back to
    // the window it belongs to.
    if (w->owner && CanActivateWindow(w->owner, w)) {
        next = w->owner;
    } else {
        // The list runs front to back, so the first candidate is the one highest on the screen.
        for (Window* t : Desktop()->children) {
            if (CanActivateWindow(t, w) && !IsDescendant(w, t)) {
                next = t;
                break;
            }
        }
    }
    if (next) {
        SetActive(next, false);
        // The hook may have refused: the window is no longer active in any case.
        if (g_active == w) {
            SetActive(nullptr, false);
        }
    } else {
        SetActive(nullptr, false);
    }
}

// Moves activation in a fixed order: hook, messages to the old window, g_active, raising,
// WM_ACTIVATEAPP, messages to the new window, then focus. It returns false if the hook refuses,
// the window dies early, or another window becomes active while this one is raised.
bool SetActive(Window* w, bool mouse, bool activateApp) {
    if (w == g_active) {
        return true;
    }
    // Handles are kept beside the pointers because every message below can destroy either window.
    // A handle can be looked up again, a stale pointer cannot.
    HWND newHandle = HandleOf(w);
    Window* old = g_active;
    HWND oldHandle = HandleOf(old);
    // The hook is asked only when a window is to become active. Giving up activation altogether
    // cannot be refused.
    if (w) {
        CBTACTIVATESTRUCT cbt = {mouse ? TRUE : FALSE, oldHandle};
        if (CallHooks(WH_CBT, HCBT_ACTIVATE, reinterpret_cast<WPARAM>(newHandle),
                      reinterpret_cast<LPARAM>(&cbt))) {
            return false;
        }
        if (!FromHandle(newHandle)) {
            return false;
        }
    }
    // g_active still names the old window while it hears that it is losing activation.
    if (old && FromHandle(oldHandle)) {
        Send(old, WM_NCACTIVATE, FALSE, 0);
        if (FromHandle(oldHandle)) {
            Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, (old->style & WS_MINIMIZE) ? 1 : 0),
                 reinterpret_cast<LPARAM>(newHandle));
        }
    }
    // Looked up again, since the old window's handlers may have destroyed the new one. In that
    // case activation falls to nothing and the branch below runs.
    g_active = w ? FromHandle(newHandle) : nullptr;
    w = g_active;
    if (!w) {
        if (g_focus) {
            Window* f = g_focus;
            g_focus = nullptr;
            Send(f, WM_KILLFOCUS, 0, 0);
        }
        if (g_appActive) {
            g_appActive = false;
            for (Window* t : AllTopLevel()) {
                Send(t, WM_ACTIVATEAPP, FALSE, 0);
            }
        }
        // True only if null was asked for. A requested window that vanished counts as failure,
        // although the old window has already been deactivated.
        return !newHandle;
    }
    if (!Desktop()->children.empty() && Desktop()->children.front() != w) {
        // SWP_NOACTIVATE is essential here: without it the raise would try to activate the window
        // again from inside its own activation.
        SetWindowPosInternal(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (!FromHandle(newHandle) || g_active != w) {
            return false;
        }
    }
    // With activateApp false the broadcast is skipped and g_appActive stays false, so a later
    // activation can still send it.
    if (!g_appActive && activateApp) {
        g_appActive = true;
        for (Window* t : AllTopLevel()) {
            Send(t, WM_ACTIVATEAPP, TRUE, static_cast<LPARAM>(GetCurrentThreadId()));
        }
        if (!FromHandle(newHandle)) {
            return false;
        }
    }
    Send(w, WM_NCACTIVATE, TRUE, 0);
    // The WM_NCACTIVATE handler may have activated something else, and then this window must not
    // be told that it is active.
    if (FromHandle(newHandle) && g_active == w) {
        // The default procedure takes the focus here, so the old focus window hears WM_KILLFOCUS only now.
        Send(w, WM_ACTIVATE, MAKEWPARAM(mouse ? WA_CLICKACTIVE : WA_ACTIVE, (w->style & WS_MINIMIZE) ? 1 : 0),
             reinterpret_cast<LPARAM>(oldHandle));
    }
    // A window that answered WM_ACTIVATE itself still gets the focus when it has none inside it; an
    // active icon has no focus at all (its keys come as system keys).
    if (FromHandle(newHandle) && g_active == w && (!g_focus || TopLevelOf(g_focus) != w)) {
        Window* f = g_focus;
        HWND fHandle = HandleOf(f);
        // A minimized window gets activation but no focus, so the old focus window is told that
        // the focus goes to nobody.
        Window* to = (w->style & WS_MINIMIZE) ? nullptr : w;
        if (f != to) {
            g_focus = to;
            if (f && FromHandle(fHandle)) {
                Send(f, WM_KILLFOCUS, reinterpret_cast<WPARAM>(HandleOf(to)), 0);
            }
            // A WM_KILLFOCUS handler may have set the focus elsewhere. WM_SETFOCUS is sent only if
            // this window still holds it.
            if (to && FromHandle(newHandle) && g_focus == to) {
                Send(to, WM_SETFOCUS, reinterpret_cast<WPARAM>(fHandle), 0);
            }
        }
    }
    return true;
}

// Removes the last references to a dying window from focus, activation and capture. The focus is
// cleared first and silently, so the activation change below does not send WM_KILLFOCUS to the
// window being destroyed.
void OnWindowDestroyed(Window* w) {
    if (g_focus && (g_focus == w || IsDescendant(w, g_focus))) {
        g_focus = nullptr;
    }
    if (g_active == w) {
        ActivateOtherWindow(w);
        // Whatever the hand-over did, g_active must not keep pointing at the dying window.
        if (g_active == w) {
            g_active = nullptr;
        }
    }
    if (GetCapture() == w->hwnd) {
        ReleaseCapture();
    }
}

} // namespace platform::user::detail

using namespace platform::user;
using namespace platform::user::detail;

// Returns TRUE once the handle is accepted, even if the window is destroyed during the change. The
// desktop is refused like an invalid handle.
BOOL WINAPI SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Window* w = FromHandle(hwnd);
    if (!w || w == Desktop()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    SetWindowPosInternal(w, insertAfter, x, y, cx, cy, flags);
    return TRUE;
}

BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// SWP_NOACTIVATE is left out, so a visible top-level window also becomes active.
BOOL WINAPI BringWindowToTop(HWND hwnd) {
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL WINAPI ShowWindow(HWND hwnd, int cmd) {
    Window* w = FromHandle(hwnd);
    if (!w || w == Desktop()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return ShowWindowInternal(w, cmd, true) ? TRUE : FALSE;
}

namespace platform::user::detail {
// Turns the command into a target state and an activate flag, sets the style bits, and then makes
// one SetWindowPosInternal call with the matching rectangle. The result is whether the window was
// visible before, not success. With show false only the state changes.
bool ShowWindowInternal(Window* w, int cmd, bool show) {
    HWND hwnd = w->hwnd;
    bool was = (w->style & WS_VISIBLE) != 0;
    bool child = (w->style & WS_CHILD) != 0;
    UINT flags = SWP_NOZORDER;
    RECT target = w->rcWindow;
    bool changeState = false;
    DWORD newState = w->style & (WS_MINIMIZE | WS_MAXIMIZE);
    bool activate = !child;
    switch (cmd) {
    case SW_HIDE:
        // Hiding a hidden window sends no messages at all.
        if (!was) {
            return FALSE;
        }
        Send(w, WM_SHOWWINDOW, FALSE, 0);
        if (!FromHandle(hwnd)) {
            return TRUE;
        }
        SetWindowPosInternal(w, nullptr, 0, 0, 0, 0,
                             SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER |
                                 (ActiveWindow() == w ? 0 : SWP_NOACTIVATE));
        return TRUE;
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
        // These commands differ from SW_SHOWMINIMIZED only in that the icon does not stay active.
        // If the window was active, another one is activated at the end.
        activate = false;
        [[fallthrough]];
    case SW_SHOWMINIMIZED:
        newState = WS_MINIMIZE;
        break;
    case SW_SHOWMAXIMIZED:
        newState = WS_MAXIMIZE;
        break;
    case SW_SHOWNA:
        activate = false;
        break;
    case SW_SHOW:
        break;
    case SW_SHOWNOACTIVATE:
        activate = false;
        [[fallthrough]];
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
        // A window minimized from the maximized state returns to maximized first. It takes a
        // second restore to reach normal size.
        if (w->style & WS_MINIMIZE) {
            newState = w->restoreToMaximized ? WS_MAXIMIZE : 0;
        } else if (w->style & WS_MAXIMIZE) {
            newState = 0;
        }
        break;
    default:
        return was;
    }
    if (!show) {
        // Only the state changes (a window created minimized or maximized but hidden).
        activate = false;
    }
    changeState = newState != (w->style & (WS_MINIMIZE | WS_MAXIMIZE));
    bool wasIconic = (w->style & WS_MINIMIZE) != 0;
    // A visible window already in the wanted state has nothing to do here. The commands named are
    // let through because they may still have to activate it.
    if (was && !changeState && cmd != SW_SHOWMINIMIZED && cmd != SW_SHOWMAXIMIZED && cmd != SW_SHOWNORMAL &&
        cmd != SW_RESTORE && cmd != SW_SHOW) {
        return TRUE;
    }
    if (changeState) {
        // A nonzero answer cancels the change. The hook is asked before any field is touched, so a
        // refusal leaves nothing to undo.
        if (CallHooks(WH_CBT, HCBT_MINMAX, reinterpret_cast<WPARAM>(hwnd), static_cast<LPARAM>(cmd))) {
            return was;
        }
        if (!FromHandle(hwnd)) {
            return was;
        }
        // Read again after the hook, which may have changed the state itself.
        DWORD oldState = w->style & (WS_MINIMIZE | WS_MAXIMIZE);
        // Only a window leaving the normal state records its rectangle. Going from minimized to
        // maximized keeps the one saved earlier.
        if (oldState == 0) {
            w->normalRect = w->rcWindow;
        }
        if (newState == WS_MINIMIZE) {
            // Recorded only when minimizing, for the restore commands above to consult.
            w->restoreToMaximized = oldState == WS_MAXIMIZE;
            w->style = (w->style & ~WS_MAXIMIZE) | WS_MINIMIZE;
            target = MinimizedRect(w);
        } else if (newState == WS_MAXIMIZE) {
            w->style = (w->style & ~WS_MINIMIZE) | WS_MAXIMIZE;
            target = MaximizedRect(w);
            // Computing the maximized rectangle sent WM_GETMINMAXINFO, and the window may not have
            // survived it.
            if (!FromHandle(hwnd)) {
                return was;
            }
        } else {
            // The bits go first, so SetWindowPosInternal treats the window as normal and updates
            // normalRect again.
            w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
            target = w->normalRect;
        }
        // SWP_FRAMECHANGED forces WM_NCCALCSIZE even if the new rectangle has the old size, since
        // the frame depends on the state.
        flags = SWP_FRAMECHANGED | SWP_STATECHANGED;
        if (!child && activate) {
            flags &= ~SWP_NOZORDER;
        } else {
            flags |= SWP_NOZORDER;
        }
    } else {
        // The position and z-order stay as they are. If the window is to be activated, it is
        // SetActive that raises it.
        flags |= SWP_NOSIZE | SWP_NOMOVE;
    }
    if (show && !was) {
        Send(w, WM_SHOWWINDOW, TRUE, 0);
        if (!FromHandle(hwnd)) {
            return FALSE;
        }
        flags |= SWP_SHOWWINDOW;
    }
    // A minimized window is never activated by the position change. The SW_SHOWMINIMIZED case is
    // dealt with separately after it.
    if (!activate || (w->style & WS_MINIMIZE)) {
        flags |= SWP_NOACTIVATE;
    }
    // Noted before the position change, which can itself shift activation.
    bool wasActive = ActiveWindow() == w;
    bool leavesIcon = changeState && wasIconic && newState != WS_MINIMIZE;
    SetWindowPosInternal(w, HWND_TOP, target.left, target.top, target.right - target.left,
                         target.bottom - target.top, flags);
    // An active icon stays active while it is restored, so SetActive returned at once and sent
    // nothing. The focus and WM_ACTIVATE have to be supplied here.
    if (leavesIcon && FromHandle(hwnd) && ActiveWindow() == w) {
        // Out of the icon, the active window takes the focus and hears WM_ACTIVATE again.
        SetFocus(hwnd);
        if (FromHandle(hwnd) && ActiveWindow() == w) {
            Send(w, WM_ACTIVATE, WA_ACTIVE, 0);
        }
    }
    if (FromHandle(hwnd) && (w->style & WS_MINIMIZE)) {
        if (cmd == SW_SHOWMINIMIZED && activate) {
            // Shown minimized and active: the keyboard goes to the icon (Enter restores it).
            SetActive(w, false);
        } else if (wasActive) {
            ActivateOtherWindow(w);
        }
    }
    return was;
}
} // namespace platform::user::detail

// ShowWindow reports the earlier visibility, so a window that was hidden would look like a
// failure. IsWindow turns the result into success whenever the window exists. CloseWindow does the
// same.
BOOL WINAPI OpenIcon(HWND hwnd) {
    return ShowWindow(hwnd, SW_SHOWNORMAL) || IsWindow(hwnd);
}
BOOL WINAPI CloseWindow(HWND hwnd) {
    return ShowWindow(hwnd, SW_MINIMIZE) || IsWindow(hwnd);
}

// A null rect is reported with the same error code as an invalid handle.
BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect) {
    Window* w = FromHandle(hwnd);
    if (!w || !rect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect = ScreenWindowRect(w);
    return TRUE;
}

// The result always starts at (0, 0), so its right and bottom are the client width and height.
BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect) {
    Window* w = FromHandle(hwnd);
    if (!w || !rect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect = {0, 0, w->rcClient.right - w->rcClient.left, w->rcClient.bottom - w->rcClient.top};
    return TRUE;
}

BOOL WINAPI ClientToScreen(HWND hwnd, LPPOINT pt) {
    Window* w = FromHandle(hwnd);
    if (!w || !pt) {
        return FALSE;
    }
    POINT o = w == Desktop() ? POINT{0, 0} : ClientOrigin(w);
    pt->x += o.x;
    pt->y += o.y;
    return TRUE;
}

BOOL WINAPI ScreenToClient(HWND hwnd, LPPOINT pt) {
    Window* w = FromHandle(hwnd);
    if (!w || !pt) {
        return FALSE;
    }
    POINT o = w == Desktop() ? POINT{0, 0} : ClientOrigin(w);
    pt->x -= o.x;
    pt->y -= o.y;
    return TRUE;
}

// A null or desktop handle stands for screen coordinates. Both handles are checked before any
// point changes. With client origins (100, 50) and (30, 80) each point moves by (70, -30), and the
// same offset is returned in the low and high words. A return of 0 can mean a bad handle or no
// offset.
int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    POINT a = {0, 0}, b = {0, 0};
    if (from && from != GetDesktopWindow()) {
        Window* w = FromHandle(from);
        if (!w) {
            return 0;
        }
        a = ClientOrigin(w);
    }
    if (to && to != GetDesktopWindow()) {
        Window* w = FromHandle(to);
        if (!w) {
            return 0;
        }
        b = ClientOrigin(w);
    }
    int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

BOOL WINAPI IsWindowVisible(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    return w && IsVisibleOnScreen(w) ? TRUE : FALSE;
}

BOOL WINAPI IsIconic(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL WINAPI IsZoomed(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    return w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

// The restore-to-maximized flag is reported only while the window is minimized. In the normal
// state the current rectangle is returned, otherwise the one saved for restoring.
BOOL WINAPI GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* wp) {
    Window* w = FromHandle(hwnd);
    if (!w || !wp) {
        return FALSE;
    }
    wp->length = sizeof(WINDOWPLACEMENT);
    wp->flags = w->restoreToMaximized && (w->style & WS_MINIMIZE) ? WPF_RESTORETOMAXIMIZED : 0;
    wp->showCmd = (w->style & WS_MINIMIZE)   ? SW_SHOWMINIMIZED
                  : (w->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                                             : SW_SHOWNORMAL;
    wp->ptMinPosition = w->minPos;
    wp->ptMaxPosition = w->maxPos;
    wp->rcNormalPosition = (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) ? w->normalRect : w->rcWindow;
    return TRUE;
}

BOOL WINAPI SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* wp) {
    Window* w = FromHandle(hwnd);
    if (!w || !wp) {
        return FALSE;
    }
    // The minimized position is taken only with its flag, while the maximized one is always
    // stored.
    if (wp->flags & WPF_SETMINPOSITION) {
        w->minPos = wp->ptMinPosition;
    }
    w->maxPos = wp->ptMaxPosition;
    w->restoreToMaximized = (wp->flags & WPF_RESTORETOMAXIMIZED) != 0;
    RECT r = wp->rcNormalPosition;
    // Only a window in the normal state moves at once. For a minimized or maximized one the
    // rectangle is just remembered until it is restored.
    if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) {
        SetWindowPosInternal(w, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                             SWP_NOZORDER | SWP_NOACTIVATE);
        if (!FromHandle(hwnd)) {
            return FALSE;
        }
    }
    // Set after the move, which stores the rectangle it arrived at and could differ if a handler
    // adjusted it, and before ShowWindow, which may restore to it.
    w->normalRect = r;
    ShowWindow(hwnd, static_cast<int>(wp->showCmd));
    return TRUE;
}

// Returns whether the window was disabled before the call, not whether the call worked. If the
// state is already as asked, no messages are sent.
BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = FromHandle(hwnd);
    if (!w) {
        return FALSE;
    }
    bool wasDisabled = (w->style & WS_DISABLED) != 0;
    if (enable && wasDisabled) {
        w->style &= ~WS_DISABLED;
        Send(w, WM_ENABLE, TRUE, 0);
    } else if (!enable && !wasDisabled) {
        // Sent while the window is still enabled, so it can end a drag or menu before input stops.
        Send(w, WM_CANCELMODE, 0, 0);
        if (!FromHandle(hwnd)) {
            return FALSE;
        }
        w->style |= WS_DISABLED;
        // Takes the focus away from the window and anything inside it, and leaves no focus rather
        // than choosing a successor.
        if (FocusWindow() && (FocusWindow() == w || IsDescendant(w, FocusWindow()))) {
            SetFocus(nullptr);
        }
        if (GetCapture() == hwnd) {
            ReleaseCapture();
        }
        if (FromHandle(hwnd)) {
            Send(w, WM_ENABLE, FALSE, 0);
        }
    }
    return wasDisabled ? TRUE : FALSE;
}

BOOL WINAPI IsWindowEnabled(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

HWND WINAPI WindowFromPoint(POINT pt) {
    int hit;
    Window* w = HitTestPoint(pt, &hit);
    return w ? w->hwnd : nullptr;
}

// Looks at direct children only, in the parent's client coordinates, and sends no messages.
// Outside the client area the result is null; inside it, with no matching child, it is the parent
// itself.
HWND WINAPI ChildWindowFromPointEx(HWND parent, POINT pt, UINT flags) {
    Window* p = FromHandle(parent);
    if (!p) {
        return nullptr;
    }
    RECT client = {0, 0, p->rcClient.right - p->rcClient.left, p->rcClient.bottom - p->rcClient.top};
    if (!PtInRect(&client, pt)) {
        return nullptr;
    }
    for (Window* c : p->children) {
        if ((flags & CWP_SKIPINVISIBLE) && !(c->style & WS_VISIBLE)) {
            continue;
        }
        if ((flags & CWP_SKIPDISABLED) && (c->style & WS_DISABLED)) {
            continue;
        }
        if ((flags & CWP_SKIPTRANSPARENT) && (c->exStyle & WS_EX_TRANSPARENT)) {
            continue;
        }
        if (!PtInRect(&c->rcWindow, pt)) {
            continue;
        }
        if (c->region) {
            platform::gdi::Region* rg = platform::gdi::RegionOf(c->region);
            if (rg && !rg->Contains(pt.x - c->rcWindow.left, pt.y - c->rcWindow.top)) {
                continue;
            }
        }
        return c->hwnd;
    }
    return parent;
}

HWND WINAPI ChildWindowFromPoint(HWND parent, POINT pt) {
    return ChildWindowFromPointEx(parent, pt, CWP_ALL);
}

// The window takes over the region handle, and the caller must not delete it afterwards. A null
// region removes the shape. A handle that is not a region is refused before anything changes.
int WINAPI SetWindowRgn(HWND hwnd, HRGN rgn, BOOL redraw) {
    Window* w = FromHandle(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (rgn && !platform::gdi::RegionOf(rgn)) {
        return 0;
    }
    bool layered = IsTopLevel(w) && (w->exStyle & WS_EX_LAYERED);
    platform::gdi::Region oldVis;
    bool onScreen = IsVisibleOnScreen(w) && !layered;
    if (onScreen) {
        // Taken while the old shape is still in force, so the uncovered part can be worked out
        // later.
        oldVis = VisibleRegion(w, false, false);
    }
    // Setting the same handle again must not delete it, as it is about to be stored.
    if (w->region && w->region != rgn) {
        DeleteObject(w->region);
    }
    w->region = rgn;
    if (const auto& watch = CurrentRepaintWatch().windowRegion) {
        watch(hwnd);
    }
    // Asks for no geometry change, but lets the window hear its position messages. The new region
    // is already in place, so this call cannot see what the old shape covered, and the exposed
    // part is computed below.
    SetWindowPosInternal(w, nullptr, 0, 0, 0, 0,
                         SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE |
                             (redraw ? 0 : SWP_NOREDRAW));
    if (!FromHandle(hwnd)) {
        return 1;
    }
    if (onScreen && redraw) {
        platform::gdi::Region newVis = VisibleRegion(w, false, false);
        platform::gdi::Region exposed = oldVis.Subtract(newVis);
        if (!exposed.Empty()) {
            InvalidateScreenRegion(exposed, w);
        }
        InvalidateWindowArea(w, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    }
    RefreshLiveDCs();
    return 1;
}

// Copies the shape into the caller's region, so the window's own handle is never given out. A
// window without a region yields ERROR.
int WINAPI GetWindowRgn(HWND hwnd, HRGN rgn) {
    Window* w = FromHandle(hwnd);
    if (!w || !w->region || !rgn) {
        return ERROR;
    }
    return CombineRgn(rgn, w->region, nullptr, RGN_COPY);
}

// Runs ComputeNonClient on an unlinked probe window and grows the rectangle by the margins found.
// If the inner rectangle of the 1000 by 1000 probe is {8, 31, 992, 992}, left drops by 8, top by
// 31, and right and bottom grow by 8.
BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
    if (!rect) {
        return FALSE;
    }
    Window probe;
    probe.style = style & ~(WS_VSCROLL | WS_HSCROLL | WS_MINIMIZE);
    probe.exStyle = exStyle;
    probe.parent = (style & WS_CHILD) ? nullptr : Desktop();
    RECT outer = {0, 0, 1000, 1000};
    RECT inner;
    ComputeNonClient(&probe, outer, inner);
    rect->left -= inner.left - outer.left;
    rect->top -= inner.top - outer.top;
    rect->right += outer.right - inner.right;
    rect->bottom += outer.bottom - inner.bottom;
    // The menu is added by hand as a single row, however many rows a real menu might wrap to.
    if (menu) {
        rect->top -= GetSystemMetrics(SM_CYMENU);
    }
    return TRUE;
}

BOOL WINAPI AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) {
    return AdjustWindowRectEx(rect, style, menu, 0);
}

// ---------------------------------------------------------------------------------------------------
// Activation and focus

HWND WINAPI SetActiveWindow(HWND hwnd) {
    // Noted before the change, as it is the result. Null therefore means either a failure or that
    // no window was active.
    HWND old = HandleOf(ActiveWindow());
    Window* w = hwnd ? FromHandle(hwnd) : nullptr;
    if (hwnd && !w) {
        return nullptr;
    }
    if (w) {
        // Only top-level windows become active, so a child stands for the window that contains it.
        w = TopLevelOf(w);
    }
    if (!SetActive(w, false)) {
        return nullptr;
    }
    return old;
}

HWND WINAPI GetActiveWindow() {
    return HandleOf(ActiveWindow());
}

// No separate foreground window is kept: this activates like SetActiveWindow, and
// GetForegroundWindow returns the active window.
BOOL WINAPI SetForegroundWindow(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    if (!w) {
        return FALSE;
    }
    return SetActive(TopLevelOf(w), false) ? TRUE : FALSE;
}

HWND WINAPI GetForegroundWindow() {
    return HandleOf(ActiveWindow());
}

// Checks the target, asks the hook, activates its top-level window if needed, then swaps the
// pointer and notifies both sides. The result is the previous focus window, so null can mean a
// refusal or that nothing had the focus.
HWND WINAPI SetFocus(HWND hwnd) {
    Window* old = FocusWindow();
    HWND oldHandle = HandleOf(old);
    // Dropping the focus leaves the active window unchanged, and the hook can still refuse it.
    if (!hwnd) {
        if (!old) {
            return nullptr;
        }
        if (CallHooks(WH_CBT, HCBT_SETFOCUS, 0, reinterpret_cast<LPARAM>(oldHandle))) {
            return nullptr;
        }
        SetFocusPointer(nullptr);
        if (FromHandle(oldHandle)) {
            Send(old, WM_KILLFOCUS, 0, 0);
        }
        return oldHandle;
    }
    Window* w = FromHandle(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (w == old) {
        return oldHandle;
    }
    // A window inside a disabled or minimized top-level window cannot take the focus.
    for (Window* a = w; a && a != Desktop(); a = a->parent) {
        // Disabled counts for the window itself and every ancestor, minimized only for the
        // ancestors, so an icon itself can be given the focus.
        if ((a->style & WS_DISABLED) || ((a->style & WS_MINIMIZE) && a != w)) {
            return nullptr;
        }
    }
    if (CallHooks(WH_CBT, HCBT_SETFOCUS, reinterpret_cast<WPARAM>(hwnd),
                  reinterpret_cast<LPARAM>(oldHandle))) {
        return nullptr;
    }
    if (!FromHandle(hwnd)) {
        return nullptr;
    }
    Window* top = TopLevelOf(w);
    // The top-level window must be active first. If activation is refused, the focus does not move
    // either.
    if (ActiveWindow() != top) {
        if (!SetActive(top, false) || !FromHandle(hwnd)) {
            return nullptr;
        }
    }
    // Activation may already have moved the focus, so the previous holder is read again. If w
    // received it that way, the function stops here and returns w's own handle.
    old = FocusWindow();
    oldHandle = HandleOf(old);
    if (old == w) {
        return oldHandle;
    }
    SetFocusPointer(w);
    if (old && FromHandle(oldHandle)) {
        Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    }
    // Skipped if the WM_KILLFOCUS handler destroyed the window or moved the focus on.
    if (FromHandle(hwnd) && FocusWindow() == w) {
        Send(w, WM_SETFOCUS, reinterpret_cast<WPARAM>(oldHandle), 0);
    }
    return oldHandle;
}

HWND WINAPI GetFocus() {
    return HandleOf(FocusWindow());
}

// Chooses by z-order: the frontmost visible, enabled window owned directly by this one, or the
// window itself if there is none.
HWND WINAPI GetLastActivePopup(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    if (!w) {
        return nullptr;
    }
    for (Window* t : Desktop()->children) {
        if (t->owner == w && (t->style & WS_VISIBLE) && !(t->style & WS_DISABLED)) {
            return t->hwnd;
        }
    }
    return hwnd;
}

// ---------------------------------------------------------------------------------------------------
// Rectangles

BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    if (!rect) {
        return FALSE;
    }
    *rect = {left, top, right, bottom};
    return TRUE;
}

BOOL WINAPI SetRectEmpty(LPRECT rect) {
    return SetRect(rect, 0, 0, 0, 0);
}

BOOL WINAPI CopyRect(LPRECT dst, const RECT* src) {
    if (!dst || !src) {
        return FALSE;
    }
    *dst = *src;
    return TRUE;
}

// Negative values shrink the rectangle, and nothing stops the edges from crossing: {10, 10, 20,
// 20} with -6 becomes {16, 16, 14, 14}, which IsRectEmpty treats as empty.
BOOL WINAPI InflateRect(LPRECT rect, int dx, int dy) {
    if (!rect) {
        return FALSE;
    }
    rect->left -= dx;
    rect->top -= dy;
    rect->right += dx;
    rect->bottom += dy;
    return TRUE;
}

BOOL WINAPI OffsetRect(LPRECT rect, int dx, int dy) {
    if (!rect) {
        return FALSE;
    }
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

// Null and inverted rectangles count as empty, just like those of zero width or height.
BOOL WINAPI IsRectEmpty(const RECT* rect) {
    return !rect || rect->right <= rect->left || rect->bottom <= rect->top ? TRUE : FALSE;
}

// Right and bottom edges lie outside. Of two neighbours spanning 0 to 10 and 10 to 20, only the
// second contains 10, so no point is hit twice.
BOOL WINAPI PtInRect(const RECT* rect, POINT pt) {
    return rect && pt.x >= rect->left && pt.x < rect->right && pt.y >= rect->top && pt.y < rect->bottom
               ? TRUE
               : FALSE;
}

BOOL WINAPI IntersectRect(LPRECT dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b) {
        return FALSE;
    }
    // Built in a local first, so dst may be the same rectangle as a or b. Rectangles that only
    // share an edge do not intersect and give an empty result.
    RECT r = {std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
              std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(a) || IsRectEmpty(b) || r.left >= r.right || r.top >= r.bottom) {
        *dst = {0, 0, 0, 0};
        return FALSE;
    }
    *dst = r;
    return TRUE;
}

BOOL WINAPI UnionRect(LPRECT dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b) {
        return FALSE;
    }
    // An empty input is ignored instead of stretching the union towards its coordinates.
    bool ea = IsRectEmpty(a), eb = IsRectEmpty(b);
    if (ea && eb) {
        *dst = {0, 0, 0, 0};
        return FALSE;
    }
    if (ea) {
        *dst = *b;
    } else if (eb) {
        *dst = *a;
    } else {
        *dst = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
    }
    return TRUE;
}

// Cuts b out of a only if the rest is still one rectangle, so b must span a fully in one direction
// and reach one of its edges in the other. From {0, 0, 100, 100}, {60, 0, 120, 100} leaves {0, 0,
// 60, 100}, while {60, 50, 120, 100} leaves a unchanged.
BOOL WINAPI SubtractRect(LPRECT dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b) {
        return FALSE;
    }
    RECT r = *a;
    RECT i;
    if (IntersectRect(&i, a, b)) {
        if (i.top == r.top && i.bottom == r.bottom) {
            // If b covers a completely, the left edge moves to the right edge and the result is
            // empty, which returns FALSE. A strip through the middle matches neither edge and
            // removes nothing.
            if (i.left == r.left) {
                r.left = i.right;
            } else if (i.right == r.right) {
                r.right = i.left;
            }
        } else if (i.left == r.left && i.right == r.right) {
            if (i.top == r.top) {
                r.top = i.bottom;
            } else if (i.bottom == r.bottom) {
                r.bottom = i.top;
            }
        }
    }
    if (IsRectEmpty(&r)) {
        *dst = {0, 0, 0, 0};
        return FALSE;
    }
    *dst = r;
    return TRUE;
}

// A null pointer equals nothing, not even another null.
BOOL WINAPI EqualRect(const RECT* a, const RECT* b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom
               ? TRUE
               : FALSE;
}
