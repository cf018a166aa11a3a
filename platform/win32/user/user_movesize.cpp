// The default move and size loops (WM_SYSCOMMAND SC_MOVE, SC_SIZE): a modal loop with the mouse
// captured, WM_ENTERSIZEMOVE, WM_MOVING/WM_SIZING with a rectangle the window may change, the
// WM_GETMINMAXINFO tracking limits, Esc to go back, Enter or the button's release to end,
// WM_EXITSIZEMOVE. With SPI_GETDRAGFULLWINDOWS the window follows at once; without, an inverted outline
// of the frame's thickness shows the rectangle and the window moves once at the end.
#include "platform/win32/kernel/kernel.h"
#include "platform/win32/user/user_internal.h"

#include <algorithm>

namespace platform::user::detail {
namespace {

// Runs a drag as a modal loop in which each mouse move or arrow key gives a new rectangle, worked
// out from the original one and offered to the window for changes. The result is then either
// applied at once or drawn as an inverted outline and applied at the end. Inverting twice restores
// the screen, so each outline drawn must be drawn once more to erase it. Sends, hooks and
// dispatched messages may destroy the window, so its handle is looked up again after them before
// the pointer is used.
void InvertBand(HDC dc, int x, int y, int w, int h) {
    if (w > 0 && h > 0) {
        PatBlt(dc, x, y, w, h, DSTINVERT);
    }
}

// The four bands must not overlap, or the shared pixels would be inverted back. For 100 by 60 with
// a thickness of 4, the top and bottom are 100 by 4 and the sides 4 by 52. The cap at half the
// size keeps opposite bands apart in small rectangles.
void DrawOutline(const RECT& r) {
    const Profile& p = SystemProfile();
    int tx = std::max(1, p.cxFrame), ty = std::max(1, p.cyFrame);
    HDC dc = GetDC(nullptr);
    int w = r.right - r.left, h = r.bottom - r.top;
    tx = std::min(tx, w / 2);
    ty = std::min(ty, h / 2);
    InvertBand(dc, r.left, r.top, w, ty);
    InvertBand(dc, r.left, r.bottom - ty, w, ty);
    InvertBand(dc, r.left, r.top + ty, tx, h - 2 * ty);
    InvertBand(dc, r.right - tx, r.top + ty, tx, h - 2 * ty);
    ReleaseDC(nullptr, dc);
}

// The rectangle for an edge dragged by (dx, dy), held within the tracking limits on the moving side.
RECT Sized(const RECT& orig, int edge, int dx, int dy, const MINMAXINFO& mmi) {
    RECT r = orig;
    int minW = mmi.ptMinTrackSize.x, maxW = mmi.ptMaxTrackSize.x;
    int minH = mmi.ptMinTrackSize.y, maxH = mmi.ptMaxTrackSize.y;
    bool left = edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT;
    bool right = edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT;
    bool top = edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT;
    bool bottom = edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT;
    if (left) {
        // The upper bound is raised to the minimum if it is lower, as std::clamp needs ordered
        // bounds; the minimum wins.
        int w = std::clamp<int>(orig.right - (orig.left + dx), minW, std::max(minW, maxW));
        r.left = orig.right - w;
    }
    if (right) {
        int w = std::clamp<int>(orig.right + dx - orig.left, minW, std::max(minW, maxW));
        r.right = orig.left + w;
    }
    if (top) {
        int h = std::clamp<int>(orig.bottom - (orig.top + dy), minH, std::max(minH, maxH));
        r.top = orig.bottom - h;
    }
    if (bottom) {
        int h = std::clamp<int>(orig.bottom + dy - orig.top, minH, std::max(minH, maxH));
        r.bottom = orig.top + h;
    }
    return r;
}

// Takes screen coordinates and converts them to the parent's client area for a child window. When
// moving, SWP_NOSIZE makes any change of size in the rectangle ineffective.
void Place(Window* w, const RECT& screen, bool sizing) {
    POINT o = {0, 0};
    if (!IsTopLevel(w)) {
        o = ClientOrigin(w->parent);
    }
    SetWindowPosInternal(w, nullptr, screen.left - o.x, screen.top - o.y, screen.right - screen.left,
                         screen.bottom - screen.top,
                         SWP_NOZORDER | SWP_NOACTIVATE | (sizing ? 0 : SWP_NOSIZE));
}

} // namespace

void MoveSizeLoop(Window* w, WPARAM sc, POINT start) {
    HWND hwnd = w->hwnd;
    // The low four bits carry how the command began: 0xF002 splits into SC_SIZE and code 2, the
    // right edge. Code 0 means the keyboard.
    UINT cmd = static_cast<UINT>(sc & 0xFFF0);
    int code = static_cast<int>(sc & 0x000F);
    bool sizing = cmd == SC_SIZE;
    bool byMouse = code != 0;
    if (!sizing && (w->style & WS_MAXIMIZE)) {
        return;
    }
    if (sizing && (!(w->style & WS_THICKFRAME) || (w->style & (WS_MAXIMIZE | WS_MINIMIZE)))) {
        return;
    }
    RECT orig = ScreenWindowRect(w);
    // A nonzero hook result cancels the operation. The hook gets orig itself, so a change it makes
    // becomes the starting rectangle.
    if (CallHooks(WH_CBT, HCBT_MOVESIZE, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(&orig)) ||
        !FromHandle(hwnd)) {
        return;
    }
    MINMAXINFO mmi;
    MinMaxInfo(w, mmi);
    if (!FromHandle(hwnd)) {
        return;
    }
    // Zero means no edge is chosen yet; the first arrow key will choose it.
    int edge = sizing && byMouse ? code : 0;
    if (!byMouse) {
        // From the keyboard the cursor goes to the caption's middle (moving) or the window's (sizing).
        RECT wr = orig;
        NcLayout l = LayoutNonClient(w, wr.right - wr.left, wr.bottom - wr.top);
        start = {(wr.left + wr.right) / 2,
                 sizing ? (wr.top + wr.bottom) / 2
                        : wr.top + l.caption.top + (l.caption.bottom - l.caption.top) / 2};
        SetCursorPos(start.x, start.y);
    }
    // Read once, so outlines are drawn and erased consistently even if the setting changes during
    // the loop.
    bool full = SystemProfile().dragFullWindows;
    Send(w, WM_ENTERSIZEMOVE, 0, 0);
    if (!FromHandle(hwnd)) {
        return;
    }
    SetCapture(hwnd);
    RECT cur = orig;
    bool outline = false;
    if (!full) {
        DrawOutline(cur);
        outline = true;
    }
    bool accept = true;
    POINT keyPt = start;
    MSG m;
    for (;;) {
        // Losing the capture ends the loop with accept still true, so the rectangle reached so far
        // is kept.
        if (!FromHandle(hwnd) || GetCapture() != hwnd) {
            break;
        }
        if (!ModalGetMessage(&m)) {
            accept = false;
            break;
        }
        bool track = false;
        POINT pt = m.pt;
        if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) {
            track = true;
        } else if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) {
            // A drag by mouse ends when the button is released; one from the keyboard ends when it
            // is pressed.
            if (byMouse) {
                break;
            }
            continue;
        } else if (m.message == WM_LBUTTONDOWN || m.message == WM_NCLBUTTONDOWN) {
            if (!byMouse) {
                break;
            }
            continue;
        } else if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
            if (m.wParam == VK_RETURN) {
                break;
            }
            if (m.wParam == VK_ESCAPE) {
                accept = false;
                break;
            }
            int step = (GetKeyState(VK_CONTROL) & 0x8000) ? 1 : 8;
            int dx = m.wParam == VK_LEFT ? -step : m.wParam == VK_RIGHT ? step : 0;
            int dy = m.wParam == VK_UP ? -step : m.wParam == VK_DOWN ? step : 0;
            if (!dx && !dy) {
                continue;
            }
            if (sizing && edge == 0) {
                // The first arrow fixes the edge for the rest of the loop; later arrows along the
                // other axis then change nothing in Sized.
                edge = dx < 0 ? WMSZ_LEFT : dx > 0 ? WMSZ_RIGHT : dy < 0 ? WMSZ_TOP : WMSZ_BOTTOM;
            }
            keyPt.x += dx;
            keyPt.y += dy;
            pt = keyPt;
            SetCursorPos(pt.x, pt.y);
            track = true;
        } else if ((m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
                   (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK) ||
                   (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST)) {
            continue;
        } else {
            // Other messages still go out, so painting and timers continue during the drag.
            DispatchMessageA(&m);
            continue;
        }
        if (!track) {
            continue;
        }
        if (sizing && edge == 0) {
            continue;
        }
        // Measured from the start and not from the last step, so limits cause no drift: a pointer
        // 50 past a limit must come back 50 before the edge moves.
        int dx = pt.x - start.x, dy = pt.y - start.y;
        RECT r = cur;
        if (sizing) {
            r = Sized(orig, edge, dx, dy, mmi);
        } else {
            r = orig;
            OffsetRect(&r, dx, dy);
        }
        Send(w, sizing ? WM_SIZING : WM_MOVING, sizing ? static_cast<WPARAM>(edge) : 0,
             reinterpret_cast<LPARAM>(&r));
        if (!FromHandle(hwnd)) {
            break;
        }
        if (EqualRect(&r, &cur)) {
            continue;
        }
        if (full) {
            Place(w, r, sizing);
            if (!FromHandle(hwnd)) {
                break;
            }
        } else {
            // Drawing the old outline again erases it before the new one appears.
            DrawOutline(cur);
            DrawOutline(r);
        }
        cur = r;
    }
    // The outline is erased before the window is placed, while the pixels under it are still those
    // it inverted.
    if (outline) {
        DrawOutline(cur);
    }
    if (!FromHandle(hwnd)) {
        return;
    }
    // Going back needs a move only if the window followed the drag; with an outline it has not
    // moved yet.
    if (!accept) {
        if (full && !EqualRect(&cur, &orig)) {
            Place(w, orig, sizing);
        }
    } else if (!full && !EqualRect(&cur, &orig)) {
        Place(w, cur, sizing);
    }
    if (FromHandle(hwnd) && GetCapture() == hwnd) {
        ReleaseCapture();
    }
    if (FromHandle(hwnd)) {
        Send(w, WM_EXITSIZEMOVE, 0, 0);
    }
}

} // namespace platform::user::detail
