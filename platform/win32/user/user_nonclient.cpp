// The default non-client area: its layout from the styles and the metrics profile (frame, caption with
// its buttons, menu bar, client edge, standard scroll bars), hit testing and the classic painting.
//
// Layout of a window W x H (window coordinates), outside in:
// - frame: WS_THICKFRAME: SM_CXFRAME x SM_CYFRAME; else WS_EX_DLGMODALFRAME or WS_DLGFRAME (so any
//   WS_CAPTION): SM_CXDLGFRAME x SM_CYDLGFRAME; else WS_BORDER: SM_CXBORDER x SM_CYBORDER; else none.
// - caption (WS_CAPTION complete): SM_CYCAPTION high (SM_CYSMCAPTION for WS_EX_TOOLWINDOW), of which
//   the last row is a separator line and the rest the caption band. In the band, with WS_SYSMENU: the
//   window-menu icon as a square of the band's height at the left (not for tool windows); from the right,
//   2 pixels in: close, 2 pixels gap, maximize and minimize side by side when either box style is there
//   (not for tool windows), or help (WS_EX_CONTEXTHELP) instead; each button is SM_CXSIZE - 2 wide
//   (SM_CXSMSIZE - 2 in a tool caption) and the band's height - 4 high, 2 pixels below the band's top.
// - menu bar (a top-level window with a menu): SM_CYMENU per row.
// - client edge: WS_EX_CLIENTEDGE SM_CXEDGE, else WS_EX_STATICEDGE SM_CXBORDER, on every side.
// - scroll bars inside: WS_VSCROLL SM_CXVSCROLL at the right, WS_HSCROLL SM_CYHSCROLL at the bottom,
//   each only while there is room; with both, the size box is their corner.
// A minimized window is all non-client: frame and caption, no menu, empty client area.
#include "platform/win32/kernel/kernel.h"
#include "platform/win32/user/user_internal.h"

#include <algorithm>

namespace platform::user::detail {
namespace {

// Hit code of the caption button now drawn pushed, 0 for none. It goes with g_pressedWindow:
// SetPressedCaptionButton writes both together and PaintNonClient reads both, so one button at a
// time is pushed across all windows.
int g_pressedHit = 0;
HWND g_pressedWindow = nullptr;
ScrollBarHooks g_scrollHooks;

// An inverted rectangle counts as empty too. Painting uses this test to leave out parts the window
// does not have.
bool Empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// Right and bottom edges lie outside, so two parts that share an edge never both claim a point,
// and an empty rectangle holds none.
bool In(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Shrinking past the middle collapses the rectangle at its new left or top instead of inverting
// it: 0..6 shrunk by 4 gives left 4 and right 2, so right becomes 4 and the width 0.
RECT Deflate(RECT r, int dx, int dy) {
    r.left += dx;
    r.right -= dx;
    r.top += dy;
    r.bottom -= dy;
    if (r.right < r.left) {
        r.right = r.left;
    }
    if (r.bottom < r.top) {
        r.bottom = r.top;
    }
    return r;
}

} // namespace

const ScrollBarHooks& ScrollHooks() {
    return g_scrollHooks;
}

// Works inwards: `r` starts as the whole window, each part takes its strip from it, and what
// remains is the client area. The size calculation, hit testing and painting all call this, so a
// change here moves all three together.
NcLayout LayoutNonClient(Window* w, int width, int height) {
    NcLayout l;
    const Profile& p = SystemProfile();
    DWORD style = w->style;
    DWORD ex = w->exStyle;
    RECT r = {0, 0, std::max(0, width), std::max(0, height)};
    l.minimized = (style & WS_MINIMIZE) != 0;

    // The order decides when several styles are set: a captioned window with WS_THICKFRAME gets
    // the thick frame, although WS_CAPTION contains WS_DLGFRAME and WS_BORDER as well.
    if (style & WS_THICKFRAME) {
        l.kind = FrameKind::Thick;
        l.frameX = p.cxFrame;
        l.frameY = p.cyFrame;
    } else if ((ex & WS_EX_DLGMODALFRAME) || (style & WS_DLGFRAME)) {
        l.kind = FrameKind::Dialog;
        l.frameX = p.cxDlgFrame;
        l.frameY = p.cyDlgFrame;
    } else if (style & WS_BORDER) {
        l.kind = FrameKind::Thin;
        l.frameX = p.cxBorder;
        l.frameY = p.cyBorder;
    }
    r = Deflate(r, l.frameX, l.frameY);

    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME. Testing for a nonzero result would give a
    // caption to a window that has just a border.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        l.toolCaption = (ex & WS_EX_TOOLWINDOW) != 0;
        l.captionHeight = l.toolCaption ? p.cySmCaption : p.cyCaption;
        // The -1 keeps the separator row out of the band: top 4 and caption height 19 give a band
        // of 4..22 and leave row 22 for the line. The limits keep the band inside a window too low
        // for it.
        int bandBottom = std::min<int>(r.bottom, r.top + l.captionHeight - 1);
        l.caption = {r.left, r.top, r.right, std::max<int>(r.top, bandBottom)};
        int band = l.caption.bottom - l.caption.top;
        int textLeft = l.caption.left + 2;
        int right = l.caption.right - 2;
        if (style & WS_SYSMENU) {
            if (!l.toolCaption) {
                l.sysIcon = {l.caption.left, l.caption.top, l.caption.left + band, l.caption.bottom};
                textLeft = l.sysIcon.right + 2;
            }
            // With cxSize 18, a band 18 high and the right limit at 100: buttons are 16 x 14,
            // close takes 84..100, maximize 66..82, minimize 50..66, and the text ends at 48.
            int bw = (l.toolCaption ? p.cxSmSize : p.cxSize) - 2;
            int bh = std::max(0, band - 4);
            int top = l.caption.top + 2;
            l.closeBtn = {right - bw, top, right, top + bh};
            right = l.closeBtn.left - 2;
            // Either box style reserves the place of both buttons; painting then shows the one
            // without its style as inactive. The help button gets its turn only when neither pair
            // member is laid out.
            if (!l.toolCaption && (style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX))) {
                l.maxBtn = {right - bw, top, right, top + bh};
                l.minBtn = {right - 2 * bw, top, right - bw, top + bh};
                right = l.minBtn.left;
            } else if (ex & WS_EX_CONTEXTHELP) {
                l.helpBtn = {right - bw, top, right, top + bh};
                right = l.helpBtn.left;
            }
            right -= 2;
        }
        // When the buttons leave no room, the text rectangle gets zero width rather than a right
        // edge before its left.
        l.text = {textLeft, l.caption.top, std::max(textLeft, right), l.caption.bottom};
        // Skips the whole caption height, separator row included, but not past the bottom of what
        // is left.
        r.top = std::min<int>(r.bottom, r.top + l.captionHeight);
    }
    // Leaves after the caption, so the frame and button rectangles are filled in while the menu,
    // edge and scroll bars stay unset.
    if (l.minimized) {
        l.client = {0, 0, 0, 0};
        return l;
    }

    // The bar's height depends on the width it gets, because its items may wrap into more rows; so
    // the frame must already be off `r` here.
    if (!(style & WS_CHILD) && w->menu && IsMenu(w->menu)) {
        int mh = MenuBarHeight(w, r.right - r.left);
        l.menu = {r.left, r.top, r.right, std::min<int>(r.bottom, r.top + mh)};
        r.top = l.menu.bottom;
    }

    if (ex & WS_EX_CLIENTEDGE) {
        l.edgeWidth = p.cxEdge;
    } else if (ex & WS_EX_STATICEDGE) {
        l.edgeWidth = p.cxBorder;
    }
    if (l.edgeWidth) {
        l.edge = r;
        r = Deflate(r, l.edgeWidth, l.edgeWidth);
    }

    // Both bars are judged against the same interior, before either takes its strip, so the
    // vertical bar cannot make the horizontal one disappear.
    bool v = (style & WS_VSCROLL) && r.right - r.left >= p.cxVScroll;
    bool h = (style & WS_HSCROLL) && r.bottom - r.top >= p.cyHScroll;
    if (v) {
        l.vscroll = {r.right - p.cxVScroll, r.top, r.right, r.bottom};
        r.right -= p.cxVScroll;
    }
    if (h) {
        l.hscroll = {r.left, r.bottom - p.cyHScroll, r.right, r.bottom};
        r.bottom -= p.cyHScroll;
    }
    // The horizontal bar was cut after `r.right` had moved, so only the vertical one needs
    // shortening. A 100 x 80 interior with 16-pixel bars gives vertical 84..100 by 0..64,
    // horizontal 0..84 by 64..80, and the corner 84..100 by 64..80.
    if (v && h) {
        l.vscroll.bottom = r.bottom;
        l.sizeBox = {r.right, r.bottom, l.vscroll.right, l.hscroll.bottom};
    }
    l.client = r;
    return l;
}

// The layout is in window coordinates; the result is shifted back to those of `windowRect`,
// whether they are the screen's or a parent's.
void ComputeNonClient(Window* w, const RECT& windowRect, RECT& clientRect) {
    NcLayout l = LayoutNonClient(w, windowRect.right - windowRect.left, windowRect.bottom - windowRect.top);
    if (l.minimized) {
        // The empty client area sits at the window's own corner, not at the layout's 0,0, so
        // origins derived from it stay with the window.
        clientRect = {windowRect.left, windowRect.top, windowRect.left, windowRect.top};
        return;
    }
    clientRect = l.client;
    OffsetRect(&clientRect, windowRect.left, windowRect.top);
}

// The order of the tests matters: some later rectangles contain earlier ones, and a point goes to
// the first part that claims it.
LRESULT DefNcHitTest(Window* w, POINT screenPt) {
    RECT wr = ScreenWindowRect(w);
    if (!In(wr, screenPt)) {
        return HTNOWHERE;
    }
    // A minimized window answers as caption over its whole surface, its buttons included.
    if (w->style & WS_MINIMIZE) {
        return HTCAPTION;
    }
    POINT p = {screenPt.x - wr.left, screenPt.y - wr.top};
    int width = wr.right - wr.left, height = wr.bottom - wr.top;
    NcLayout l = LayoutNonClient(w, width, height);
    if (In(l.client, p)) {
        return HTCLIENT;
    }
    // `inner` is everything inside the frame; a point of the window outside it is on the frame.
    // Its top is also where the caption starts.
    RECT inner = Deflate(RECT{0, 0, width, height}, l.frameX, l.frameY);
    if (!In(inner, p)) {
        // Only a thick frame on a window that is not maximized gives sizing codes; every other
        // frame is a plain border.
        if (l.kind != FrameKind::Thick || (w->style & WS_MAXIMIZE)) {
            return HTBORDER;
        }
        // Corners reach a caption button's size along each edge from the outer corner.
        const Profile& pr = SystemProfile();
        // With a frame of 4 and cxSize 18 the corner is 22 long: on the top edge of a window 200
        // wide, x 0..21 is top left, 22..177 top and 178..199 top right.
        int cornerX = l.frameX + pr.cxSize, cornerY = l.frameY + pr.cySize;
        if (p.y < l.frameY) {
            return p.x < cornerX ? HTTOPLEFT : p.x >= width - cornerX ? HTTOPRIGHT : HTTOP;
        }
        if (p.y >= height - l.frameY) {
            return p.x < cornerX ? HTBOTTOMLEFT : p.x >= width - cornerX ? HTBOTTOMRIGHT : HTBOTTOM;
        }
        if (p.x < l.frameX) {
            return p.y < cornerY ? HTTOPLEFT : p.y >= height - cornerY ? HTBOTTOMLEFT : HTLEFT;
        }
        // Top, bottom and left have been answered by now, so the point is on the right edge.
        return p.y < cornerY ? HTTOPRIGHT : p.y >= height - cornerY ? HTBOTTOMRIGHT : HTRIGHT;
    }
    // Compares with the full caption height rather than `l.caption`, so the separator row below
    // the band also counts as caption. A button drawn inactive still returns its own code.
    if (l.captionHeight && p.y < inner.top + l.captionHeight) {
        if (In(l.sysIcon, p)) {
            return HTSYSMENU;
        }
        if (In(l.closeBtn, p)) {
            return HTCLOSE;
        }
        if (In(l.maxBtn, p)) {
            return HTMAXBUTTON;
        }
        if (In(l.minBtn, p)) {
            return HTMINBUTTON;
        }
        if (In(l.helpBtn, p)) {
            return HTHELP;
        }
        return HTCAPTION;
    }
    if (In(l.menu, p)) {
        return HTMENU;
    }
    if (In(l.vscroll, p)) {
        return HTVSCROLL;
    }
    if (In(l.hscroll, p)) {
        return HTHSCROLL;
    }
    if (In(l.sizeBox, p)) {
        // The corner between the scroll bars is a sizing grip only where the frame itself can size
        // the window.
        return (l.kind == FrameKind::Thick && !(w->style & WS_MAXIMIZE)) ? HTSIZE : HTNOWHERE;
    }
    // The edge rectangle also encloses the client area, the scroll bars and the size box. Those
    // were answered above, so only the ring itself gets here; this test must stay after them.
    if (In(l.edge, p)) {
        return HTBORDER;
    }
    return HTNOWHERE;
}

// Only records the state; the button changes when the caption is next painted. With `hit` 0 the
// window is not looked at.
void SetPressedCaptionButton(Window* w, int hit) {
    g_pressedHit = hit;
    g_pressedWindow = hit ? w->hwnd : nullptr;
}

void DefaultScrollBarPaint(HWND, HDC dc, int bar, const RECT& rect) {
    if (Empty(rect)) {
        return;
    }
    FillRect(dc, &rect, GetSysColorBrush(COLOR_SCROLLBAR));
    const Profile& p = SystemProfile();
    RECT a = rect, b = rect;
    if (bar == SB_VERT) {
        // On a short bar the arrows shrink to half its length so that they do not overlap: 20
        // pixels with 16-pixel arrows gives two of 10.
        int s = std::min<int>(p.cyVScroll, (rect.bottom - rect.top) / 2);
        a.bottom = a.top + s;
        b.top = b.bottom - s;
        DrawFrameControl(dc, &a, DFC_SCROLL, DFCS_SCROLLUP);
        DrawFrameControl(dc, &b, DFC_SCROLL, DFCS_SCROLLDOWN);
    } else {
        int s = std::min<int>(p.cxHScroll, (rect.right - rect.left) / 2);
        a.right = a.left + s;
        b.left = b.right - s;
        DrawFrameControl(dc, &a, DFC_SCROLL, DFCS_SCROLLLEFT);
        DrawFrameControl(dc, &b, DFC_SCROLL, DFCS_SCROLLRIGHT);
    }
}

// Paints in window coordinates, from the frame inwards, on a DC whose origin is the window's
// corner. `active` picks the colours of the frame, caption and caption text.
void PaintNonClient(Window* w, HDC dc, bool active) {
    RECT wr = {0, 0, w->rcWindow.right - w->rcWindow.left, w->rcWindow.bottom - w->rcWindow.top};
    NcLayout l = LayoutNonClient(w, wr.right, wr.bottom);
    int saved = SaveDC(dc);
    if (!l.minimized) {
        // Keeps everything below off the client area. A minimized window has none, so there is
        // nothing to exclude.
        ExcludeClipRect(dc, l.client.left, l.client.top, l.client.right, l.client.bottom);
    }

    // Frame.
    RECT r = wr;
    switch (l.kind) {
    case FrameKind::Thick:
    case FrameKind::Dialog: {
        // A raised two-pixel edge, then the rest of the thickness in the border colour.
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
        // A frame 4 thick has 2 pixels of raised edge and 2 of fill; one that is 2 or thinner
        // leaves all four strips below empty.
        r = Deflate(r, std::min(2, l.frameX), std::min(2, l.frameY));
        RECT in = Deflate(r, std::max(0, l.frameX - 2), std::max(0, l.frameY - 2));
        HBRUSH fill = GetSysColorBrush(
            l.kind == FrameKind::Thick ? (active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER) : COLOR_3DFACE);
        // Top and bottom strips run the full width and the sides only between them, so no corner
        // is filled twice and the inside is left alone.
        RECT parts[4] = {{r.left, r.top, r.right, in.top},
                         {r.left, in.bottom, r.right, r.bottom},
                         {r.left, in.top, in.left, in.bottom},
                         {in.right, in.top, r.right, in.bottom}};
        for (const RECT& part : parts) {
            if (!Empty(part)) {
                FillRect(dc, &part, fill);
            }
        }
        break;
    }
    case FrameKind::Thin:
        FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        break;
    case FrameKind::None:
        break;
    }

    // Caption.
    if (l.captionHeight) {
        RECT band = l.caption;
        // The row that the layout kept out of the band, between the band's bottom and the full
        // caption height.
        RECT line = {band.left, band.bottom, band.right, band.top + l.captionHeight};
        FillRect(dc, &line, GetSysColorBrush(COLOR_3DFACE));
        const Profile& p = SystemProfile();
        if (p.gradientCaptions) {
            COLORREF c1 = GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
            COLORREF c2 = GetSysColor(active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION);
            // Vertex colours have 16 bits per channel, so an 8-bit value moves to the high byte:
            // 0x80 becomes 0x8000.
            TRIVERTEX v[2] = {
                {band.left, band.top, static_cast<COLOR16>(GetRValue(c1) << 8),
                 static_cast<COLOR16>(GetGValue(c1) << 8), static_cast<COLOR16>(GetBValue(c1) << 8), 0},
                {band.right, band.bottom, static_cast<COLOR16>(GetRValue(c2) << 8),
                 static_cast<COLOR16>(GetGValue(c2) << 8), static_cast<COLOR16>(GetBValue(c2) << 8), 0}};
            GRADIENT_RECT gr = {0, 1};
            GradientFill(dc, v, 2, &gr, 1, GRADIENT_FILL_RECT_H);
        } else {
            FillRect(dc, &band, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        }
        if (!w->text.empty() && !Empty(l.text)) {
            HGDIOBJ oldFont = SelectObject(dc, CaptionFont(l.toolCaption));
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
            RECT t = l.text;
            DrawTextA(dc, w->text.c_str(), static_cast<int>(w->text.size()), &t,
                      DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
            SelectObject(dc, oldFont);
        }
        // The pressed state is shared by all windows, so the handle has to match before a button
        // here is drawn pushed.
        bool pressedHere = g_pressedWindow == w->hwnd;
        // Buttons the layout left out have an empty rectangle and are skipped, so the calls below
        // need no style tests for presence.
        auto button = [&](const RECT& b, UINT kind, int hit, bool enabled) {
            if (Empty(b)) {
                return;
            }
            RECT c = b;
            UINT state =
                kind | (enabled ? 0 : DFCS_INACTIVE) | (pressedHere && g_pressedHit == hit ? DFCS_PUSHED : 0);
            DrawFrameControl(dc, &c, DFC_CAPTION, state);
        };
        button(l.closeBtn, DFCS_CAPTIONCLOSE, HTCLOSE, !CloseDisabled(w));
        // With WS_MINIMIZEBOX alone both buttons are drawn and maximize is inactive. On a
        // maximized window the same button shows the restore picture.
        button(l.maxBtn, (w->style & WS_MAXIMIZE) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX, HTMAXBUTTON,
               (w->style & WS_MAXIMIZEBOX) != 0);
        button(l.minBtn, (w->style & WS_MINIMIZE) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMIN, HTMINBUTTON,
               (w->style & WS_MINIMIZEBOX) != 0);
        button(l.helpBtn, DFCS_CAPTIONHELP, HTHELP, true);
    }

    if (!Empty(l.menu)) {
        DrawMenuBarInternal(w, dc, l.menu);
    }
    if (l.edgeWidth) {
        RECT e = l.edge;
        // An edge one pixel wide, as a static edge usually has, gets the single outer line; from 2
        // up there is room for the double sunken edge.
        DrawEdge(dc, &e, l.edgeWidth >= 2 ? EDGE_SUNKEN : BDR_SUNKENOUTER, BF_RECT);
    }
    const ScrollBarHooks& hooks = ScrollHooks();
    auto paintBar = [&](int bar, const RECT& rect) {
        if (Empty(rect)) {
            return;
        }
        // The hook replaces the default drawing of a bar completely, and gets the same
        // window-coordinate rectangle.
        if (hooks.paint) {
            hooks.paint(w->hwnd, dc, bar, rect);
        } else {
            DefaultScrollBarPaint(w->hwnd, dc, bar, rect);
        }
    };
    paintBar(SB_VERT, l.vscroll);
    paintBar(SB_HORZ, l.hscroll);
    if (!Empty(l.sizeBox)) {
        FillRect(dc, &l.sizeBox, GetSysColorBrush(COLOR_3DFACE));
    }
    // Undoes the excluded client area, the text colour and the background mode set above.
    RestoreDC(dc, saved);
}

void DefNcPaint(Window* w, HRGN clip) {
    if (!IsVisibleOnScreen(w)) {
        return;
    }
    HDC dc;
    // WM_NCPAINT passes 1 instead of a region when the whole frame is to be painted, so 1 must not
    // be looked up as a handle. GetDCEx copies a real region, which stays the caller's.
    if (clip && reinterpret_cast<uintptr_t>(clip) != 1 && gdi::RegionOf(clip)) {
        dc = GetDCEx(w->hwnd, clip, DCX_WINDOW | DCX_INTERSECTRGN);
    } else {
        dc = GetWindowDC(w->hwnd);
    }
    if (!dc) {
        return;
    }
    PaintNonClient(w, dc, w->ncActive);
    ReleaseDC(w->hwnd, dc);
}

} // namespace platform::user::detail

namespace platform::user {
// Replaces all hooks at once; a set without `paint` brings back DefaultScrollBarPaint. Nothing is
// repainted here.
void SetScrollBarHooks(ScrollBarHooks hooks) {
    detail::g_scrollHooks = std::move(hooks);
}
} // namespace platform::user
