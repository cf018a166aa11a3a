// Scroll bars: the geometry, look and mouse tracking shared by the standard bars of any window and by the
// "ScrollBar" control, the scroll-bar functions, and the control itself.
#include "platform/win32/controls/ctl_internal.h"

#include "platform/win32/user/user_internal.h"

#include <algorithm>
#include <map>
#include <memory>

namespace platform::controls {
namespace detail {

namespace {
// Lower limit in pixels for a proportional thumb. A page of 1 in a range of 1000 on a 166 pixel
// track works out at 0 pixels, which Geometry would otherwise report as no thumb at all.
constexpr int kMinThumb = 8;
// Set on whichever window owns the bar, so it shares that window's timer ids. TrackScrollBar takes
// a WM_TIMER for itself just when both the window and this id match.
constexpr UINT_PTR kScrollTimer = 0xFFF0;
// Milliseconds a line or page press is held before it starts to repeat; kRepeatDelay takes over
// from the first repeat on.
constexpr UINT kFirstDelay = 400;
constexpr UINT kRepeatDelay = 50;

// Length of the rectangle along the scrolling direction: its height for a vertical bar, its width
// for a horizontal one.
int Along(const RECT& r, bool vertical) {
    return vertical ? r.bottom - r.top : r.right - r.left;
}

// The track of a bar in the system's colours: highlight and face pixels in turn when the highlight is the
// window colour (as in the classic scheme), so the bar stands out from a window behind it.
HBRUSH TrackBrush(HBRUSH given) {
    // A brush other than the system's scroll-bar brush is a deliberate choice and is used as
    // given. Null or the system brush itself leads on to the choice between plain and checkered.
    HBRUSH system = GetSysColorBrush(COLOR_SCROLLBAR);
    if (given && given != system) {
        return given;
    }
    if (GetSysColor(COLOR_3DHILIGHT) != GetSysColor(COLOR_WINDOW)) {
        return system;
    }
    // Built on first need and then kept, so callers must not delete the result. If the brush could
    // not be made, the plain system brush stands in.
    static HBRUSH checker = [] {
        const COLORREF light = GetSysColor(COLOR_3DHILIGHT), face = GetSysColor(COLOR_3DFACE);
        // A COLORREF holds red in its low byte, while a 32-bit bitmap pixel holds blue there, so
        // the channels are swapped: 0x00112233 becomes 0x00332211.
        auto px = [](COLORREF c) {
            return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
        };
        uint32_t bits[8 * 8];
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                bits[y * 8 + x] = (x + y) % 2 ? px(face) : px(light);
            }
        }
        HBITMAP pattern = CreateBitmap(8, 8, 1, 32, bits);
        HBRUSH brush = CreatePatternBrush(pattern);
        // The pattern brush keeps its own copy of the pixels, so the bitmap can go at once.
        DeleteObject(pattern);
        return brush;
    }();
    return checker ? checker : system;
}
} // namespace

// Highest position the bar can take, with the last page filling the end of the range. For max 100
// and page 10 it is 100 - 9 = 91; pages 0 and 1 both give max itself. The sum is done in 64 bits
// because page is unsigned and may exceed max, and the result is never below min.
int MaxScrollPos(const ScrollState& s) {
    int64_t m = int64_t(s.max) - std::max<int64_t>(int64_t(s.page) - 1, 0);
    return int(std::max<int64_t>(m, s.min));
}

// Turns a state and a rectangle into arrow, track and thumb sizes; painting, hit testing and
// dragging all rely on it and so agree. Offsets count from the start of the bar, not of the track.
// With length 200, arrows of 17, range 0 to 99, page 10 and position 45, the track is 166, the
// thumb 10 * 166 / 100 = 16, the free run 150, and the thumb starts at 17 + 45 * 150 / 90 = 92.
ScrollGeometry Geometry(const ScrollState& s, const RECT& bar, bool vertical, bool useTrackPos) {
    ScrollGeometry g;
    g.vertical = vertical;
    g.bar = bar;
    const int len = Along(bar, vertical);
    if (len <= 0) {
        return g;
    }
    // A bar too short for two full arrows splits its length between them: at length 20 each arrow
    // gets 10 and no track is left.
    g.arrow = std::min(GetSystemMetrics(vertical ? SM_CYVSCROLL : SM_CXHSCROLL), len / 2);
    g.trackLength = len - 2 * g.arrow;
    const int maxPos = MaxScrollPos(s);
    // With no track or nothing to scroll, the arrows are still valid but no thumb is set; callers
    // test thumbLength for zero. This also keeps the divisor below from being zero.
    if (g.trackLength <= 0 || s.max <= s.min || maxPos <= s.min) {
        return g;
    }
    int thumb;
    // Without a page size there is nothing to be proportional to, so the thumb takes the system's
    // fixed size.
    if (s.page == 0) {
        thumb = GetSystemMetrics(vertical ? SM_CYVTHUMB : SM_CXHTHUMB);
    } else {
        // Counts both ends, so 0 to 99 is 100 positions. In 64 bits, as the full int range would
        // overflow an int.
        int64_t range = int64_t(s.max) - s.min + 1;
        thumb = int(int64_t(s.page) * g.trackLength / range);
        thumb = std::max(thumb, kMinThumb);
    }
    // A thumb that fills the track could not move, so none is shown.
    if (thumb >= g.trackLength) {
        return g;
    }
    // The dragged position counts only while a drag is on and the caller asks for it; otherwise
    // the thumb is placed by the real position.
    const int p = useTrackPos && s.tracking ? s.trackPos : s.pos;
    const int64_t free = g.trackLength - thumb;
    int64_t offset = (int64_t(std::clamp(p, s.min, maxPos)) - s.min) * free / (int64_t(maxPos) - s.min);
    g.thumbLength = thumb;
    g.thumbStart = g.arrow + int(std::clamp<int64_t>(offset, 0, free));
    return g;
}

// The point must be in the same coordinates as the rectangle given to Geometry. The tests run from
// the start of the bar to its end, so each one may assume the point lies past the parts already
// ruled out.
ScrollPart PartAt(const ScrollGeometry& g, POINT pt) {
    if (!PtInRect(&g.bar, pt)) {
        return kPartNone;
    }
    const int len = Along(g.bar, g.vertical);
    const int v = g.vertical ? pt.y - g.bar.top : pt.x - g.bar.left;
    if (v < g.arrow) {
        return kPartLineUp;
    }
    if (v >= len - g.arrow) {
        return kPartLineDown;
    }
    // Without a thumb there is no page area on either side of it, so a click between the arrows
    // hits nothing.
    if (g.thumbLength == 0) {
        return kPartNone;
    }
    if (v < g.thumbStart) {
        return kPartPageUp;
    }
    if (v < g.thumbStart + g.thumbLength) {
        return kPartThumb;
    }
    return kPartPageDown;
}

// The reverse of the thumb placement in Geometry, rounded to the nearest position. With a free run
// of 150, positions 0 to 90 and arrows of 17, a thumb start of 93 is offset 76, and (76 * 90 + 75)
// / 150 gives 46. Starts beyond the track are clamped, so a drag past either end stops at min or
// the highest position.
int PosFromThumb(const ScrollState& s, const ScrollGeometry& g, int thumbStart) {
    const int free = g.trackLength - g.thumbLength;
    const int maxPos = MaxScrollPos(s);
    if (free <= 0 || maxPos <= s.min) {
        return s.min;
    }
    const int offset = std::clamp(thumbStart - g.arrow, 0, free);
    return s.min + int((int64_t(offset) * (int64_t(maxPos) - s.min) + free / 2) / free);
}

// A bar with just one arrow disabled still counts as enabled; TrackScrollBar turns away clicks on
// that arrow by itself.
bool ScrollEnabled(const ScrollState& s, bool windowEnabled) {
    return windowEnabled && (s.disabledArrows & ESB_DISABLE_BOTH) != ESB_DISABLE_BOTH;
}

// Draws arrows, track and thumb into a DC whose coordinates match those of the bar rectangle.
// Together the pieces cover the whole rectangle, so no background erase is needed first. A null
// track brush lets TrackBrush choose.
void PaintScrollBar(HDC dc, const ScrollState& s, const RECT& bar, bool vertical, bool enabled,
                    HBRUSH track) {
    if (IsRectEmpty(&bar)) {
        return;
    }
    // Uses the dragged position, so the thumb follows the mouse even if the owner has not yet set
    // a new position.
    ScrollGeometry g = Geometry(s, bar, vertical, true);
    const bool usable = enabled && MaxScrollPos(s) > s.min;
    RECT first = bar, last = bar;
    if (vertical) {
        first.bottom = first.top + g.arrow;
        last.top = last.bottom - g.arrow;
    } else {
        first.right = first.left + g.arrow;
        last.left = last.right - g.arrow;
    }
    // An inactive arrow is never drawn pushed: the disabled test comes first and covers the whole
    // bar as well as the single arrow.
    auto arrow = [&](RECT r, UINT kind, int part, UINT disabledBit) {
        UINT state = kind;
        if (!usable || (s.disabledArrows & disabledBit)) {
            state |= DFCS_INACTIVE;
        } else if (s.pressedPart == part) {
            state |= DFCS_PUSHED | DFCS_FLAT;
        }
        DrawFrameControl(dc, &r, DFC_SCROLL, state);
    };
    arrow(first, vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT, kPartLineUp, ESB_DISABLE_LTUP);
    arrow(last, vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT, kPartLineDown, ESB_DISABLE_RTDN);
    RECT inner = bar;
    if (vertical) {
        inner.top = first.bottom;
        inner.bottom = last.top;
    } else {
        inner.left = first.right;
        inner.right = last.left;
    }
    if (IsRectEmpty(&inner)) {
        return;
    }
    FillRect(dc, &inner, TrackBrush(track));
    if (!usable || g.thumbLength == 0) {
        return;
    }
    RECT thumb = bar;
    RECT before = inner, after = inner;
    if (vertical) {
        thumb.top = bar.top + g.thumbStart;
        thumb.bottom = thumb.top + g.thumbLength;
        before.bottom = thumb.top;
        after.top = thumb.bottom;
    } else {
        thumb.left = bar.left + g.thumbStart;
        thumb.right = thumb.left + g.thumbLength;
        before.right = thumb.left;
        after.left = thumb.right;
    }
    // While a page area is held, the stretch between the thumb and that arrow is darkened. It is
    // painted after the track, which would otherwise cover it.
    if (s.pressedPart == kPartPageUp && !IsRectEmpty(&before)) {
        FillRect(dc, &before, GetSysColorBrush(COLOR_3DDKSHADOW));
    }
    if (s.pressedPart == kPartPageDown && !IsRectEmpty(&after)) {
        FillRect(dc, &after, GetSysColorBrush(COLOR_3DDKSHADOW));
    }
    DrawFrameControl(dc, &thumb, DFC_BUTTON, DFCS_BUTTONPUSH);
}

// Runs its own message loop from button press to release and returns when the press is over. It
// never writes s.pos: it reports codes through send, and the receiver must set the new position.
// Since send can destroy the window, and the state with it, each send is followed by an IsWindow
// test before s is used again. The rectangle is fetched anew as needed, because the window may
// move or lose its bar meanwhile.
void TrackScrollBar(HWND capture, ScrollState& s, bool vertical, POINT screenPt,
                    const std::function<void(int code, int pos)>& send, const std::function<void()>& repaint,
                    const std::function<RECT()>& barRectScreen) {
    ScrollGeometry g = Geometry(s, barRectScreen(), vertical, false);
    const ScrollPart part = PartAt(g, screenPt);
    if (part == kPartNone) {
        return;
    }
    if (part != kPartThumb && part != kPartLineUp && part != kPartLineDown && g.thumbLength == 0) {
        return;
    }
    if ((part == kPartLineUp && (s.disabledArrows & ESB_DISABLE_LTUP)) ||
        (part == kPartLineDown && (s.disabledArrows & ESB_DISABLE_RTDN))) {
        return;
    }
    // Mouse messages must keep coming when the pointer leaves the window. The loop also takes the
    // loss of this capture as its signal to stop.
    SetCapture(capture);
    // Distance from the start of the thumb to the mouse, kept constant during a drag so the thumb
    // does not jump. With the thumb at 92 and a click at 100 it is 8; moving to 108 then asks for
    // a thumb start of 100. It has meaning only for the thumb.
    const int grab = (vertical ? screenPt.y - g.bar.top : screenPt.x - g.bar.left) - g.thumbStart;
    if (part == kPartThumb) {
        s.tracking = true;
        // Starts from the current position, so a click on the thumb without movement reports no
        // change of place.
        s.trackPos = s.pos;
        s.pressedPart = kPartThumb;
        repaint();
    } else {
        s.pressedPart = part;
        repaint();
        // The part's value is passed on as the scroll code. The first step happens at once; the
        // timer set below handles the repeats.
        send(part, 0);
        if (!IsWindow(capture)) {
            return;
        }
        SetTimer(capture, kScrollTimer, kFirstDelay, nullptr);
    }
    bool alive = true;
    for (;;) {
        if (GetCapture() != capture) {
            break;
        }
        MSG msg;
        // WM_QUIT was meant for the loop outside this one, so it is posted again before leaving.
        if (!GetMessageA(&msg, nullptr, 0, 0)) {
            PostQuitMessage(int(msg.wParam));
            break;
        }
        // The release ends the loop and is not dispatched, so the window procedure does not see
        // it.
        if (msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP) {
            break;
        }
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) {
            RECT bar = barRectScreen();
            if (part == kPartThumb) {
                // PosFromThumb needs just the track and thumb lengths from this, so it does not
                // matter that the thumb is placed by the real position here.
                ScrollGeometry now = Geometry(s, bar, vertical, false);
                int along = vertical ? msg.pt.y - bar.top : msg.pt.x - bar.left;
                int pos = PosFromThumb(s, now, along - grab);
                // Mouse moves that round to the same position are dropped, so the owner is not
                // flooded with repeated SB_THUMBTRACK codes.
                if (pos != s.trackPos) {
                    s.trackPos = pos;
                    repaint();
                    send(SB_THUMBTRACK, pos);
                    if (!(alive = IsWindow(capture))) {
                        break;
                    }
                }
            } else {
                // An arrow or page area looks pressed only while the mouse is over it; sliding off
                // releases the look and sliding back restores it, without ending the press.
                ScrollPart under = PartAt(Geometry(s, bar, vertical, false), msg.pt);
                int shown = under == part ? part : kPartNone;
                if (shown != s.pressedPart) {
                    s.pressedPart = shown;
                    repaint();
                }
            }
            continue;
        }
        if (msg.message == WM_TIMER && msg.hwnd == capture && msg.wParam == kScrollTimer) {
            // Setting a timer with the same id replaces it, which turns the long first delay of
            // 400 ms into the repeat rate of 50 ms.
            SetTimer(capture, kScrollTimer, kRepeatDelay, nullptr);
            POINT pt;
            GetCursorPos(&pt);
            ScrollPart under = PartAt(Geometry(s, barRectScreen(), vertical, false), pt);
            // Repeats pause while the mouse is off the part. This also stops paging when the thumb
            // arrives under the pointer, since the part there is then the thumb.
            if (under == part) {
                send(part, 0);
                if (!(alive = IsWindow(capture))) {
                    break;
                }
                repaint();
            }
            continue;
        }
        // Other messages are dispatched as usual, so painting and the program's own timers go on
        // during the press. A handler run here may destroy the window too.
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        if (!(alive = IsWindow(capture))) {
            break;
        }
    }
    // The window is gone, and its state may be as well, so nothing below may run.
    if (!alive) {
        return;
    }
    // A thumb drag set no timer, in which case this does nothing.
    KillTimer(capture, kScrollTimer);
    // If another window has taken the capture, it is left alone.
    if (GetCapture() == capture) {
        ReleaseCapture();
    }
    if (part == kPartThumb) {
        // Sent while tracking is still true, so a handler that asks for SIF_TRACKPOS gets the full
        // dragged position. After tracking is cleared the thumb is placed by s.pos again, and goes
        // back if the owner did not accept the move.
        send(SB_THUMBPOSITION, s.trackPos);
        if (!IsWindow(capture)) {
            return;
        }
        s.tracking = false;
    }
    // Cleared before SB_ENDSCROLL, since the state may not outlive that message.
    s.pressedPart = kPartNone;
    send(SB_ENDSCROLL, 0);
    if (IsWindow(capture)) {
        repaint();
    }
}

// ---- Standard scroll bars ----
namespace {
// State of a window's two standard bars, indexed by SB_HORZ and SB_VERT. A slot stays null until
// its bar is first set up or clicked.
struct StandardBars {
    std::unique_ptr<ScrollState> bars[2];
};
std::map<HWND, StandardBars>& Standard() {
    static std::map<HWND, StandardBars> m;
    return m;
}

DWORD BarStyle(int bar) {
    return bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
}

// Standard bars lie outside the client area, hence the window DC, whose origin matches the window
// coordinates returned by StandardBarRect.
void RedrawStandardBar(HWND hwnd, int bar) {
    RECT r = StandardBarRect(hwnd, bar);
    if (IsRectEmpty(&r) || !IsWindowVisible(hwnd)) {
        return;
    }
    HDC dc = GetWindowDC(hwnd);
    PaintStandardScrollBar(hwnd, dc, bar, r);
    ReleaseDC(hwnd, dc);
}
} // namespace

// Finds the state of a standard bar, or makes one if asked. The map keeps ownership; callers may
// hold the pointer across messages only while the window exists. Returns null for a bar other than
// the two standard ones, for a missing state when create is false, and for a handle that is not a
// window when there is no entry yet.
ScrollState* StandardScroll(HWND hwnd, int bar, bool create) {
    if (bar != SB_HORZ && bar != SB_VERT) {
        return nullptr;
    }
    auto& m = Standard();
    auto it = m.find(hwnd);
    if (it == m.end()) {
        if (!create || !IsWindow(hwnd)) {
            return nullptr;
        }
        // Forget the bars of windows that are gone.
        for (auto k = m.begin(); k != m.end();) {
            k = IsWindow(k->first) ? std::next(k) : m.erase(k);
        }
        it = m.emplace(hwnd, StandardBars{}).first;
    }
    auto& slot = it->second.bars[bar];
    if (!slot && create) {
        slot = std::make_unique<ScrollState>();
    }
    return slot.get();
}

// Place of a bar in window coordinates, worked out from the client area it borders; empty if the
// style bit is off or there is no room. With the window at 100,100, the client origin at 104,130
// on screen and a client size of 300 by 200, a 17 pixel vertical bar spans 304 to 321 across and
// 30 to 230 down.
RECT StandardBarRect(HWND hwnd, int bar) {
    RECT none = {0, 0, 0, 0};
    DWORD style = DWORD(GetWindowLongA(hwnd, GWL_STYLE));
    if (!(style & BarStyle(bar))) {
        return none;
    }
    RECT w, c;
    GetWindowRect(hwnd, &w);
    GetClientRect(hwnd, &c);
    POINT o = {0, 0};
    ClientToScreen(hwnd, &o);
    // Moves the client rectangle from client to window coordinates by the thickness of the frame
    // at the left and top.
    OffsetRect(&c, o.x - w.left, o.y - w.top);
    RECT r = c;
    if (bar == SB_VERT) {
        r.left = c.right;
        r.right = r.left + GetSystemMetrics(SM_CXVSCROLL);
    } else {
        r.top = c.bottom;
        r.bottom = r.top + GetSystemMetrics(SM_CYHSCROLL);
    }
    // The window manager leaves a bar out when the window is too small for it.
    if (r.right > w.right - w.left || r.bottom > w.bottom - w.top) {
        return none;
    }
    return r;
}

} // namespace detail

using namespace detail;

// A bar that was never set up is painted from a default state; painting does not create an entry
// for it.
void PaintStandardScrollBar(HWND hwnd, HDC dc, int bar, const RECT& rect) {
    ScrollState defaults;
    ScrollState* s = StandardScroll(hwnd, bar, false);
    PaintScrollBar(dc, s ? *s : defaults, rect, bar == SB_VERT, IsWindowEnabled(hwnd) != FALSE, nullptr);
}

// Creates the state if needed, because tracking has to record the pressed part even for a bar the
// program never set up.
void TrackStandardScrollBar(HWND hwnd, int bar, POINT screenPt) {
    ScrollState* s = StandardScroll(hwnd, bar, true);
    if (!s || !ScrollEnabled(*s, IsWindowEnabled(hwnd) != FALSE)) {
        return;
    }
    const UINT msg = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
    // The callbacks may capture locals by reference since TrackScrollBar returns only when the
    // press is over. A zero lParam tells the receiver the message is from a standard bar.
    // MAKEWPARAM keeps 16 bits of the position, so 70000 arrives as 4464; the full value is
    // available through SIF_TRACKPOS.
    TrackScrollBar(
        hwnd, *s, bar == SB_VERT, screenPt,
        [&](int code, int pos) { SendMessageA(hwnd, msg, MAKEWPARAM(code, pos), 0); },
        [&] { RedrawStandardBar(hwnd, bar); },
        [&] {
            RECT r = StandardBarRect(hwnd, bar);
            RECT w;
            GetWindowRect(hwnd, &w);
            OffsetRect(&r, w.left, w.top);
            return r;
        });
}

} // namespace platform::controls

using namespace platform::controls;
using namespace platform::controls::detail;

// ---- The scroll-bar functions ----
namespace {

// Writes only the fields the mask asks for; the rest keep what the caller put there. Outside a
// drag the track position is reported as the plain position.
void FillInfo(const ScrollState& s, LPSCROLLINFO info) {
    if (info->fMask & SIF_RANGE) {
        info->nMin = s.min;
        info->nMax = s.max;
    }
    if (info->fMask & SIF_PAGE) {
        info->nPage = s.page;
    }
    if (info->fMask & SIF_POS) {
        info->nPos = s.pos;
    }
    if (info->fMask & SIF_TRACKPOS) {
        info->nTrackPos = s.tracking ? s.trackPos : s.pos;
    }
}

// Applies a SCROLLINFO and keeps page and position inside the range.
void ApplyInfo(ScrollState& s, LPCSCROLLINFO info) {
    if (info->fMask & SIF_RANGE) {
        s.min = info->nMin;
        // An inverted range collapses to the single position nMin, which keeps min <= max for the
        // clamp below.
        s.max = std::max(info->nMax, info->nMin);
    }
    if (info->fMask & SIF_PAGE) {
        s.page = info->nPage;
    }
    int64_t range = int64_t(s.max) - s.min + 1;
    // For 0 to 99 a page of 500 becomes 100. The cast loses nothing, as the range is smaller than
    // an unsigned value here.
    if (int64_t(s.page) > range) {
        s.page = UINT(range);
    }
    if (info->fMask & SIF_POS) {
        s.pos = info->nPos;
    }
    s.pos = std::clamp(s.pos, s.min, MaxScrollPos(s));
}

} // namespace

// Stores the values for a standard bar, shows, hides or greys it as the range requires, and
// returns the position after clamping. For SB_CTL the handle is the control itself, which does the
// work on SBM_SETSCROLLINFO.
int WINAPI SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw) {
    if (!info || !IsWindow(hwnd)) {
        return 0;
    }
    if (bar == SB_CTL) {
        return int(SendMessageA(hwnd, SBM_SETSCROLLINFO, WPARAM(redraw), reinterpret_cast<LPARAM>(info)));
    }
    ScrollState* s = StandardScroll(hwnd, bar, true);
    if (!s) {
        return 0;
    }
    ApplyInfo(*s, info);
    // Taken now because ShowScrollBar can send size messages, whose handlers may call back in and
    // change the state.
    const int pos = s->pos;
    // A change of position alone never shows or hides the bar.
    if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
        const bool needed = MaxScrollPos(*s) > s->min;
        const bool shown =
            (GetWindowLongA(hwnd, GWL_STYLE) & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)) != 0;
        // With SIF_DISABLENOSCROLL a bar with nothing to scroll stays visible and is greyed, so
        // the client area keeps its width or height. Without it the bar comes and goes as needed.
        if (info->fMask & SIF_DISABLENOSCROLL) {
            s->disabledArrows = needed ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH;
            if (!shown) {
                ShowScrollBar(hwnd, bar, TRUE);
            }
        } else if (needed != shown) {
            ShowScrollBar(hwnd, bar, needed);
        }
    }
    if (redraw) {
        RECT r = StandardBarRect(hwnd, bar);
        if (!IsRectEmpty(&r) && IsWindowVisible(hwnd)) {
            HDC dc = GetWindowDC(hwnd);
            PaintStandardScrollBar(hwnd, dc, bar, r);
            ReleaseDC(hwnd, dc);
        }
    }
    return pos;
}

BOOL WINAPI GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
    if (!info || !IsWindow(hwnd)) {
        return FALSE;
    }
    if (bar == SB_CTL) {
        return SendMessageA(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)) ? TRUE : FALSE;
    }
    if (bar != SB_HORZ && bar != SB_VERT) {
        return FALSE;
    }
    ScrollState* s = StandardScroll(hwnd, bar, false);
    if (!s) {
        // No state was ever stored: a bar that is present by style reports the defaults, while an
        // absent one is a failure.
        if (!(GetWindowLongA(hwnd, GWL_STYLE) & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL))) {
            return FALSE;
        }
        FillInfo(ScrollState{}, info);
        return TRUE;
    }
    FillInfo(*s, info);
    return TRUE;
}

// Returns the position from before the call, or the 0 preset here when it could not be read. The
// new position is clamped by SetScrollInfo.
int WINAPI SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    SCROLLINFO old = {sizeof old, SIF_POS, 0, 0, 0, 0, 0};
    GetScrollInfo(hwnd, bar, &old);
    SCROLLINFO si = {sizeof si, SIF_POS, 0, 0, 0, pos, 0};
    SetScrollInfo(hwnd, bar, &si, redraw);
    return old.nPos;
}

// A result of 0 means either position 0 or failure; GetScrollInfo tells them apart.
int WINAPI GetScrollPos(HWND hwnd, int bar) {
    SCROLLINFO si = {sizeof si, SIF_POS, 0, 0, 0, 0, 0};
    return GetScrollInfo(hwnd, bar, &si) ? si.nPos : 0;
}

// Goes through SetScrollInfo with SIF_RANGE, so it can also show or hide a standard bar: a range
// of 0 to 0 hides it.
BOOL WINAPI SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
    SCROLLINFO si = {sizeof si, SIF_RANGE, minPos, maxPos, 0, 0, 0};
    SetScrollInfo(hwnd, bar, &si, redraw);
    return IsWindow(hwnd);
}

// Either pointer may be null, and on failure both results are zero.
BOOL WINAPI GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos) {
    SCROLLINFO si = {sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
    BOOL ok = GetScrollInfo(hwnd, bar, &si);
    if (minPos) {
        *minPos = ok ? si.nMin : 0;
    }
    if (maxPos) {
        *maxPos = ok ? si.nMax : 0;
    }
    return ok;
}

BOOL WINAPI ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    if (!IsWindow(hwnd)) {
        return FALSE;
    }
    if (bar == SB_CTL) {
        ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
        return TRUE;
    }
    DWORD bits = bar == SB_HORZ   ? WS_HSCROLL
                 : bar == SB_VERT ? WS_VSCROLL
                 : bar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL)
                                  : 0;
    DWORD style = DWORD(GetWindowLongA(hwnd, GWL_STYLE));
    DWORD now = show ? (style | bits) : (style & ~bits);
    // The frame is recalculated only on a real change. SWP_FRAMECHANGED is what makes the window
    // lay out its non-client area again and resize the client area to match.
    if (now != style) {
        SetWindowLongA(hwnd, GWL_STYLE, LONG(now));
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return TRUE;
}

// Returns TRUE only if some bar's arrows really changed. SB_BOTH covers both bars in one call, and
// a bar is repainted just when it is present and visible.
BOOL WINAPI EnableScrollBar(HWND hwnd, UINT bars, UINT arrows) {
    if (!IsWindow(hwnd)) {
        return FALSE;
    }
    if (bars == SB_CTL) {
        return SendMessageA(hwnd, SBM_ENABLE_ARROWS, arrows, 0) ? TRUE : FALSE;
    }
    bool changed = false;
    for (int bar : {SB_HORZ, SB_VERT}) {
        if (bars == UINT(bar) || bars == SB_BOTH) {
            ScrollState* s = StandardScroll(hwnd, bar, true);
            if (s && s->disabledArrows != (arrows & ESB_DISABLE_BOTH)) {
                s->disabledArrows = arrows & ESB_DISABLE_BOTH;
                changed = true;
                RECT r = StandardBarRect(hwnd, bar);
                if (!IsRectEmpty(&r) && IsWindowVisible(hwnd)) {
                    HDC dc = GetWindowDC(hwnd);
                    PaintStandardScrollBar(hwnd, dc, bar, r);
                    ReleaseDC(hwnd, dc);
                }
            }
        }
    }
    return changed ? TRUE : FALSE;
}

namespace {
// Fills the structure for standard bars and for the control alike. Thumb limits count from the
// start of the bar: a thumb of 16 starting at 92 gives 92 and 108. In rgstate, 0 is the bar, 1 and
// 5 the arrows, 2 and 4 the page areas and 3 the thumb.
void FillBarInfo(const ScrollState& s, const RECT& screenBar, bool vertical, bool visible, bool enabled,
                 PSCROLLBARINFO info) {
    info->rcScrollBar = screenBar;
    ScrollGeometry g = Geometry(s, screenBar, vertical, true);
    info->dxyLineButton = g.arrow;
    info->xyThumbTop = g.thumbLength ? g.thumbStart : 0;
    info->xyThumbBottom = g.thumbLength ? g.thumbStart + g.thumbLength : 0;
    info->reserved = 0;
    for (DWORD& st : info->rgstate) {
        st = 0;
    }
    if (!visible) {
        info->rgstate[0] = STATE_SYSTEM_INVISIBLE;
    }
    const bool usable = ScrollEnabled(s, enabled);
    if (!usable) {
        info->rgstate[0] |= STATE_SYSTEM_UNAVAILABLE;
    }
    if (!usable || (s.disabledArrows & ESB_DISABLE_LTUP)) {
        info->rgstate[1] = STATE_SYSTEM_UNAVAILABLE;
    }
    if (!usable || (s.disabledArrows & ESB_DISABLE_RTDN)) {
        info->rgstate[5] = STATE_SYSTEM_UNAVAILABLE;
    }
    if (g.thumbLength == 0) {
        info->rgstate[2] = info->rgstate[3] = info->rgstate[4] = STATE_SYSTEM_INVISIBLE;
    }
    if (s.pressedPart >= 0) {
        // Maps a pressed part, numbered like the scroll codes, to its rgstate entry. Code 4, the
        // thumb's final position, is not a part that can be held and so has no entry.
        static const int slot[] = {1, 5, 2, 4, -1, 3};
        int k = slot[s.pressedPart];
        if (k >= 0) {
            info->rgstate[k] |= STATE_SYSTEM_PRESSED;
        }
    }
}
} // namespace

// The caller must set cbSize first. OBJID_CLIENT means the handle is itself a scroll-bar control,
// which answers by message; the other two ids name a window's standard bars.
BOOL WINAPI GetScrollBarInfo(HWND hwnd, LONG idObject, PSCROLLBARINFO info) {
    if (!info || info->cbSize != sizeof(SCROLLBARINFO) || !IsWindow(hwnd)) {
        return FALSE;
    }
    if (idObject == OBJID_CLIENT) {
        return SendMessageA(hwnd, SBM_GETSCROLLBARINFO, 0, reinterpret_cast<LPARAM>(info)) ? TRUE : FALSE;
    }
    if (idObject != OBJID_HSCROLL && idObject != OBJID_VSCROLL) {
        return FALSE;
    }
    const int bar = idObject == OBJID_HSCROLL ? SB_HORZ : SB_VERT;
    ScrollState defaults;
    ScrollState* s = StandardScroll(hwnd, bar, false);
    RECT r = StandardBarRect(hwnd, bar);
    RECT w;
    GetWindowRect(hwnd, &w);
    OffsetRect(&r, w.left, w.top);
    // An absent bar has an empty rectangle, and it stays empty when moved to screen coordinates,
    // so the bar is reported as invisible.
    const bool visible = !IsRectEmpty(&r) && IsWindowVisible(hwnd);
    FillBarInfo(s ? *s : defaults, r, bar == SB_VERT, visible, IsWindowEnabled(hwnd) != FALSE, info);
    return TRUE;
}

// ---- The "ScrollBar" control ----
namespace {

// One per control window, made in WM_NCCREATE and deleted in WM_NCDESTROY.
struct ScrollBarControl {
    ScrollState state;
    bool focused = false;
};

DWORD StyleOf(HWND hwnd) {
    return DWORD(GetWindowLongA(hwnd, GWL_STYLE));
}

bool IsVertical(HWND hwnd) {
    return (StyleOf(hwnd) & SBS_VERT) != 0;
}

bool IsSizeBox(HWND hwnd) {
    return (StyleOf(hwnd) & (SBS_SIZEBOX | SBS_SIZEGRIP)) != 0;
}

// Reports a scroll code to the window that takes notifications, if there is one. The control's
// handle in lParam sets it apart from a standard bar.
void SendToParent(HWND hwnd, int code, int pos) {
    HWND parent = NotifyTarget(hwnd);
    if (parent) {
        SendMessageA(parent, IsVertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos),
                     reinterpret_cast<LPARAM>(hwnd));
    }
}

void Paint(HWND hwnd, HDC dc) {
    auto* c = StateOf<ScrollBarControl>(hwnd);
    RECT r;
    GetClientRect(hwnd, &r);
    // A size box needs no scroll state, so it is drawn before the state is checked.
    if (IsSizeBox(hwnd)) {
        FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
        if (StyleOf(hwnd) & SBS_SIZEGRIP) {
            int side = std::min(r.right, r.bottom);
            // The grip is the largest square that fits the bottom right corner: in 20 by 16 it
            // starts at 4,0.
            RECT grip = {r.right - side, r.bottom - side, r.right, r.bottom};
            DrawFrameControl(dc, &grip, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
        }
        return;
    }
    if (!c) {
        return;
    }
    HBRUSH track = ControlColor(hwnd, WM_CTLCOLORSCROLLBAR, dc);
    PaintScrollBar(dc, c->state, r, IsVertical(hwnd), IsWindowEnabled(hwnd) != FALSE, track);
    if (c->focused) {
        ScrollGeometry g = Geometry(c->state, r, IsVertical(hwnd), true);
        if (g.thumbLength) {
            RECT thumb = r;
            if (IsVertical(hwnd)) {
                thumb.top = r.top + g.thumbStart;
                thumb.bottom = thumb.top + g.thumbLength;
            } else {
                thumb.left = r.left + g.thumbStart;
                thumb.right = thumb.left + g.thumbLength;
            }
            // Even the shortest proportional thumb, 8 pixels, leaves 2 pixels for the focus
            // rectangle along the bar.
            InflateRect(&thumb, -3, -3);
            DrawFocusRect(dc, &thumb);
        }
    }
}

// Paints at once instead of waiting for WM_PAINT to come round, so pressed parts and thumb moves
// show promptly during tracking.
void Redraw(HWND hwnd) {
    if (IsWindowVisible(hwnd)) {
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_NOERASE);
    }
}

// Both pairs of arrow keys work whichever way the bar runs, as the line codes are the same for
// both directions. Other keys give -1.
int KeyCode(WPARAM vk) {
    switch (vk) {
    case VK_UP:
    case VK_LEFT:
        return SB_LINEUP;
    case VK_DOWN:
    case VK_RIGHT:
        return SB_LINEDOWN;
    case VK_PRIOR:
        return SB_PAGEUP;
    case VK_NEXT:
        return SB_PAGEDOWN;
    case VK_HOME:
        return SB_TOP;
    case VK_END:
        return SB_BOTTOM;
    default:
        return -1;
    }
}

LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* c = StateOf<ScrollBarControl>(hwnd);
    switch (msg) {
    case WM_NCCREATE:
        SetState(hwnd, new ScrollBarControl);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_CREATE: {
        auto* cs = reinterpret_cast<LPCREATESTRUCTA>(lParam);
        DWORD style = DWORD(cs->style);
        // The left and top align styles share one bit, as do right and bottom, so this test serves
        // both directions.
        if (!(style & (SBS_SIZEBOX | SBS_SIZEGRIP)) && (style & (SBS_TOPALIGN | SBS_BOTTOMALIGN))) {
            // The aligned bar takes the standard thickness at that edge of the rectangle given.
            const bool vertical = (style & SBS_VERT) != 0;
            int thick = GetSystemMetrics(vertical ? SM_CXVSCROLL : SM_CYHSCROLL);
            int x = cs->x, y = cs->y, w = cs->cx, h = cs->cy;
            if (vertical) {
                if (style & SBS_RIGHTALIGN) {
                    // With x 10, width 100 and thickness 17, a right-aligned bar ends up at x 93,
                    // its right edge unchanged at 110.
                    x += w - thick;
                }
                w = thick;
            } else {
                if (style & SBS_BOTTOMALIGN) {
                    y += h - thick;
                }
                h = thick;
            }
            SetWindowPos(hwnd, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return 0;
    }
    case WM_NCDESTROY:
        // The stored pointer is cleared before the delete, so a later message finds null rather
        // than freed memory.
        SetState<ScrollBarControl>(hwnd, nullptr);
        delete c;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_ERASEBKGND:
        // Paint covers the whole client area, so erasing first would only cause flicker.
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: {
        // A DC passed in belongs to the sender and is drawn on directly, without BeginPaint.
        if (wParam) {
            Paint(hwnd, reinterpret_cast<HDC>(wParam));
        } else {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            Paint(hwnd, dc);
            EndPaint(hwnd, &ps);
        }
        return 0;
    }
    case WM_ENABLE:
        Redraw(hwnd);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (c) {
            c->focused = msg == WM_SETFOCUS;
            Redraw(hwnd);
        }
        return 0;
    case WM_GETDLGCODE:
        // Keeps a dialog from using the arrow keys to move the focus, so they reach WM_KEYDOWN
        // here.
        return DLGC_WANTARROWS;
    case WM_SETCURSOR:
        if (IsSizeBox(hwnd) && (StyleOf(hwnd) & SBS_SIZEGRIP)) {
            SetCursor(LoadCursorA(nullptr, IDC_SIZENWSE));
            return TRUE;
        }
        break;
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second of two quick clicks arrives as a double click;
    // treating it as a press keeps fast clicking from losing steps.
    case WM_LBUTTONDBLCLK: {
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hwnd, &pt);
        if (IsSizeBox(hwnd)) {
            if (StyleOf(hwnd) & SBS_SIZEGRIP) {
                // Starts the system's sizing of the top-level window by its bottom right corner,
                // as if its own border had been grabbed.
                SendMessageA(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_SIZE + WMSZ_BOTTOMRIGHT,
                             MAKELPARAM(pt.x, pt.y));
            }
            return 0;
        }
        if (!c || !ScrollEnabled(c->state, IsWindowEnabled(hwnd) != FALSE)) {
            return 0;
        }
        if (StyleOf(hwnd) & WS_TABSTOP) {
            SetFocus(hwnd);
        }
        // The same tracking as for standard bars, with the client area as the bar. The handle is
        // captured by value and the rectangle is given in screen coordinates, to match the mouse
        // position.
        TrackScrollBar(
            hwnd, c->state, IsVertical(hwnd), pt,
            [hwnd](int code, int pos) { SendToParent(hwnd, code, pos); }, [hwnd] { Redraw(hwnd); },
            [hwnd] {
                RECT r;
                GetClientRect(hwnd, &r);
                POINT o = {0, 0};
                ClientToScreen(hwnd, &o);
                OffsetRect(&r, o.x, o.y);
                return r;
            });
        return 0;
    }
    case WM_KEYDOWN: {
        int code = KeyCode(wParam);
        if (code >= 0 && c && !IsSizeBox(hwnd) && ScrollEnabled(c->state, IsWindowEnabled(hwnd) != FALSE)) {
            // Keys only notify the parent, which is expected to set the position; the control does
            // not move by itself.
            SendToParent(hwnd, code, 0);
        }
        return 0;
    }
    case WM_KEYUP:
        if (KeyCode(wParam) >= 0 && !IsSizeBox(hwnd)) {
            SendToParent(hwnd, SB_ENDSCROLL, 0);
        }
        return 0;
    case SBM_SETPOS: {
        if (!c) {
            return 0;
        }
        int old = c->state.pos;
        SCROLLINFO si = {sizeof si, SIF_POS, 0, 0, 0, int(wParam), 0};
        ApplyInfo(c->state, &si);
        // Compares against the clamped result, so asking for a place beyond the end while already
        // there does not repaint.
        if (lParam && old != c->state.pos) {
            Redraw(hwnd);
        }
        return old;
    }
    case SBM_GETPOS:
        return c ? c->state.pos : 0;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
        if (!c) {
            return 0;
        }
        // Both range messages return the position from before the change, as the new range may
        // have clamped it.
        int old = c->state.pos;
        SCROLLINFO si = {sizeof si, SIF_RANGE, int(wParam), int(lParam), 0, 0, 0};
        ApplyInfo(c->state, &si);
        if (msg == SBM_SETRANGEREDRAW) {
            Redraw(hwnd);
        }
        return old;
    }
    case SBM_GETRANGE:
        if (c) {
            if (wParam) {
                *reinterpret_cast<LPINT>(wParam) = c->state.min;
            }
            if (lParam) {
                *reinterpret_cast<LPINT>(lParam) = c->state.max;
            }
        }
        return 0;
    case SBM_ENABLE_ARROWS: {
        if (!c) {
            return FALSE;
        }
        UINT now = UINT(wParam) & ESB_DISABLE_BOTH;
        bool changed = now != c->state.disabledArrows;
        c->state.disabledArrows = now;
        if (changed) {
            Redraw(hwnd);
        }
        return changed ? TRUE : FALSE;
    }
    case SBM_SETSCROLLINFO: {
        auto* si = reinterpret_cast<LPCSCROLLINFO>(lParam);
        if (!c || !si) {
            return 0;
        }
        ApplyInfo(c->state, si);
        // Unlike SetScrollInfo for a standard bar, the control never shows or hides itself; it can
        // only grey its arrows when there is nothing to scroll.
        if ((si->fMask & SIF_DISABLENOSCROLL) && (si->fMask & (SIF_RANGE | SIF_PAGE))) {
            c->state.disabledArrows =
                MaxScrollPos(c->state) > c->state.min ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH;
        }
        if (wParam) {
            Redraw(hwnd);
        }
        return c->state.pos;
    }
    case SBM_GETSCROLLINFO: {
        auto* si = reinterpret_cast<LPSCROLLINFO>(lParam);
        if (!c || !si) {
            return FALSE;
        }
        FillInfo(c->state, si);
        return TRUE;
    }
    case SBM_GETSCROLLBARINFO: {
        auto* info = reinterpret_cast<PSCROLLBARINFO>(lParam);
        if (!c || !info) {
            return FALSE;
        }
        RECT r;
        GetClientRect(hwnd, &r);
        POINT o = {0, 0};
        ClientToScreen(hwnd, &o);
        OffsetRect(&r, o.x, o.y);
        FillBarInfo(c->state, r, IsVertical(hwnd), IsWindowVisible(hwnd) != FALSE,
                    IsWindowEnabled(hwnd) != FALSE, info);
        return TRUE;
    }
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

} // namespace

namespace platform::controls::detail {
void RegisterScrollBarClass() {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    // The redraw styles repaint the whole bar on a size change, since the arrows, track and thumb
    // all depend on its length.
    wc.style = CS_DBLCLKS | CS_VREDRAW | CS_HREDRAW | CS_PARENTDC;
    wc.lpfnWndProc = ScrollBarProc;
    wc.cbWndExtra = kExtraBytes;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = WC_SCROLLBARA;
    platform::user::RegisterSystemClass(wc, kScrollBarAtom);
}
} // namespace platform::controls::detail
