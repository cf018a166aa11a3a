// The "Button" class: push buttons, check boxes, radio buttons (automatic ones grouped by WS_GROUP among
// their siblings), 3-state boxes, group boxes and owner-drawn buttons, with the classic look.
#include "platform/win32/controls/ctl_internal.h"

#include "platform/win32/user/user_internal.h"

#include <algorithm>

namespace platform::controls::detail {
namespace {

// Implements the button window class as one window procedure over a small per-window state record.
// Input messages change that record and repaint at once; a completed press, by mouse, space bar or
// BM_CLICK, ends in Click, which updates the check state and then notifies the parent. Painting
// reads the record together with the style bits, and the type bits pick the push, check, group or
// owner-drawn routine. The record is created in WM_NCCREATE and freed in WM_NCDESTROY; outside
// that span messages get default handling. Notifications and focus changes can destroy the window,
// so code that runs after them checks for that first.
struct Button {
    UINT check = BST_UNCHECKED;
    bool pushed = false;   // shown pressed
    bool captured = false; // the mouse button went down on it
    // Set by the first space key-down so that auto-repeat does not press again; cleared by the
    // key-up or by losing the focus.
    bool spaceDown = false;
    bool focused = false;
    // The mouse is over the button and a leave notice has been requested. It is reported by
    // BM_GETSTATE but does not affect painting.
    bool hot = false;
    HFONT font = nullptr;
    // Set by BM_SETIMAGE and not deleted with the button, so whoever set it keeps ownership.
    HANDLE image = nullptr;
    UINT imageType = IMAGE_BITMAP;
};

DWORD Style(HWND hwnd) {
    return DWORD(GetWindowLongA(hwnd, GWL_STYLE));
}
// Read from the window style on each call rather than cached, so a type changed through
// BM_SETSTYLE applies to the very next message.
UINT Type(HWND hwnd) {
    return UINT(Style(hwnd) & BS_TYPEMASK);
}
bool IsCheck(UINT t) {
    return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE;
}
bool IsRadio(UINT t) {
    return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
}

void Invalidate(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, TRUE);
}

// The placement of a caption in `r` from the BS_ alignment bits (default: centred for push buttons, left
// for the others; vertically centred).
UINT TextFormat(DWORD style, bool push) {
    UINT f = DT_EXPANDTABS;
    // BS_CENTER is BS_LEFT and BS_RIGHT together, so it also serves as the mask for the horizontal
    // bits. The result is zero when the creator gave no alignment, and only then does `push`
    // decide.
    DWORD h = style & BS_CENTER;
    if (h == BS_CENTER || (h == 0 && push)) {
        f |= DT_CENTER;
    } else if (h == BS_RIGHT) {
        f |= DT_RIGHT;
    }
    if (!(style & BS_MULTILINE)) {
        f |= DT_SINGLELINE;
        DWORD v = style & BS_VCENTER;
        if (v == BS_TOP) {
            f |= DT_TOP;
        } else if (v == BS_BOTTOM) {
            f |= DT_BOTTOM;
        } else {
            f |= DT_VCENTER;
        }
    } else {
        // DrawText honours DT_VCENTER and DT_BOTTOM only for single lines, so a wrapped caption
        // carries no vertical flag here and PlaceText reads the BS_ bits itself.
        f |= DT_WORDBREAK;
    }
    return f;
}

// Moves a multi-line caption's rectangle to the vertical place the style asks for; answers the rectangle
// the text takes.
RECT PlaceText(HDC dc, const std::string& text, RECT r, UINT format, DWORD style) {
    RECT calc = r;
    // DT_CALCRECT measures without drawing; for wrapped text the width of `r` sets where lines
    // break. The measured size is then placed in `r`: text 40 wide in a rectangle from 0 to 100,
    // centred, runs from 30 to 70.
    DrawTextA(dc, text.c_str(), int(text.size()), &calc, format | DT_CALCRECT);
    int w = calc.right - calc.left, h = calc.bottom - calc.top;
    RECT out = r;
    if (format & DT_CENTER) {
        out.left = r.left + (r.right - r.left - w) / 2;
    } else if (format & DT_RIGHT) {
        out.left = r.right - w;
    }
    out.right = out.left + w;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER) {
            out.top = r.top + (r.bottom - r.top - h) / 2;
        } else if (format & DT_BOTTOM) {
            out.top = r.bottom - h;
        }
    } else {
        DWORD v = style & BS_VCENTER;
        if (v == BS_TOP) {
            out.top = r.top;
        } else if (v == BS_BOTTOM) {
            out.top = r.bottom - h;
        } else {
            out.top = r.top + (r.bottom - r.top - h) / 2;
        }
    }
    out.bottom = out.top + h;
    return out;
}

// Draws either the image or the text, centred or aligned in `area`, and reports through `textRect`
// (which may be null) where it landed, so that PaintCheck can put the focus rectangle around it.
// An image needs both the style bit and a handle; otherwise the text is drawn.
void DrawCaption(HWND hwnd, HDC dc, const Button& b, RECT area, bool push, RECT* textRect) {
    const DWORD style = Style(hwnd);
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    if ((style & (BS_BITMAP | BS_ICON)) && b.image) {
        int w = 0, h = 0;
        if (b.imageType == IMAGE_ICON) {
            ICONINFO ii = {};
            if (GetIconInfo(static_cast<HICON>(b.image), &ii)) {
                BITMAP bm = {};
                GetObjectA(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof bm, &bm);
                w = bm.bmWidth;
                // An icon without a colour bitmap stores its two masks one above the other in a
                // single bitmap, so a 32 by 64 mask means an icon 32 high.
                h = ii.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
                // GetIconInfo hands out new bitmaps that the caller must delete, otherwise each
                // repaint would leak two GDI objects. For a monochrome icon the colour handle is
                // null and its delete does nothing.
                DeleteObject(ii.hbmColor);
                DeleteObject(ii.hbmMask);
            }
        } else {
            BITMAP bm = {};
            GetObjectA(b.image, sizeof bm, &bm);
            w = bm.bmWidth;
            h = bm.bmHeight;
        }
        int x = area.left + (area.right - area.left - w) / 2;
        int y = area.top + (area.bottom - area.top - h) / 2;
        if (b.imageType == IMAGE_ICON) {
            DrawIconEx(dc, x, y, static_cast<HICON>(b.image), w, h, 0, nullptr, DI_NORMAL);
        } else {
            HDC mem = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(mem, b.image);
            BitBlt(dc, x, y, w, h, mem, 0, 0, SRCCOPY);
            // The bitmap must be deselected before the memory DC goes, because a bitmap can be
            // selected into only one DC at a time and the next paint selects it again.
            SelectObject(mem, old);
            DeleteDC(mem);
        }
        if (textRect) {
            *textRect = {x, y, x + w, y + h};
        }
        return;
    }
    std::string text = WindowText(hwnd);
    UINT format = TextFormat(style, push);
    RECT placed = PlaceText(dc, text, area, format, style);
    // Stored before the empty-text return so that the caller's rectangle is filled on that path as
    // well.
    if (textRect) {
        *textRect = placed;
    }
    if (text.empty()) {
        return;
    }
    // `placed` already has the alignment worked into it, so the alignment flags are removed to
    // avoid applying them a second time. DT_NOCLIP lets a caption larger than its rectangle still
    // be drawn whole.
    UINT drawFormat = format & ~(DT_VCENTER | DT_BOTTOM | DT_CENTER | DT_RIGHT);
    drawFormat |= DT_NOCLIP;
    if (!enabled) {
        DrawDisabledText(dc, text, placed, drawFormat);
        return;
    }
    int mode = SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, text.c_str(), int(text.size()), &placed, drawFormat);
    SetBkMode(dc, mode);
}

void PaintPush(HWND hwnd, HDC dc, const Button& b, RECT r) {
    const UINT type = Type(hwnd);
    // A check box or radio button with BS_PUSHLIKE stays down while it is checked or
    // indeterminate, not just while it is being pressed.
    const bool pushed = b.pushed || ((Style(hwnd) & BS_PUSHLIKE) && b.check != BST_UNCHECKED);
    ControlColor(hwnd, WM_CTLCOLORBTN, dc);
    // Set after ControlColor, so a text colour chosen during that call does not reach a push
    // button's caption.
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    const bool isDefault = type == BS_DEFPUSHBUTTON;
    if (isDefault) {
        FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        // The black default frame takes one pixel on each side, and everything after it is laid
        // out inside. With a client area of 75 by 23 the face runs from (1,1) to (74,22).
        InflateRect(&r, -1, -1);
    }
    if (pushed && isDefault) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_3DSHADOW));
        RECT inner = r;
        InflateRect(&inner, -1, -1);
        FillRect(dc, &inner, GetSysColorBrush(COLOR_3DFACE));
    } else {
        RECT frame = r;
        DrawFrameControl(dc, &frame, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
    }
    RECT content = r;
    // Keeps the caption off the bevel: a face from (1,1) to (74,22) leaves (5,4) to (70,19). While
    // pressed this shifts by one pixel right and down, giving (6,5) to (71,20), so the caption
    // seems to move with the face.
    InflateRect(&content, -4, -3);
    if (pushed) {
        OffsetRect(&content, 1, 1);
    }
    DrawCaption(hwnd, dc, b, content, true, nullptr);
    if (b.focused) {
        RECT focus = r;
        InflateRect(&focus, -3, -3);
        DrawFocusRect(dc, &focus);
    }
}

void PaintCheck(HWND hwnd, HDC dc, const Button& b, RECT r) {
    const DWORD style = Style(hwnd);
    const UINT type = Type(hwnd);
    HBRUSH brush = ControlColor(hwnd, WM_CTLCOLORSTATIC, dc);
    FillRect(dc, &r, brush);
    // Falls back to 13 pixels when the system metric is not positive. In a client area 100 wide
    // and 20 high, a 13 pixel box sits at top 3, and with BS_LEFTTEXT its left edge is at 87.
    const int box = GetSystemMetrics(SM_CXMENUCHECK) > 0 ? GetSystemMetrics(SM_CXMENUCHECK) : 13;
    RECT boxRect;
    const bool leftText = (style & BS_LEFTTEXT) != 0;
    boxRect.left = leftText ? r.right - box : r.left;
    boxRect.right = boxRect.left + box;
    DWORD v = style & BS_VCENTER;
    if (v == BS_TOP) {
        boxRect.top = r.top;
    } else if (v == BS_BOTTOM) {
        boxRect.top = r.bottom - box;
    } else {
        boxRect.top = r.top + (r.bottom - r.top - box) / 2;
    }
    boxRect.bottom = boxRect.top + box;
    UINT state = IsRadio(type) ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
    if (b.check == BST_CHECKED) {
        // DFCS_BUTTONCHECK is zero, so the 3-state flag can be added on top of it. An
        // indeterminate value left over after the type was changed to a two-state one is drawn as
        // an empty box.
        state |= DFCS_CHECKED;
    } else if (b.check == BST_INDETERMINATE && (type == BS_3STATE || type == BS_AUTO3STATE)) {
        state |= DFCS_BUTTON3STATE | DFCS_CHECKED;
    }
    if (b.pushed) {
        state |= DFCS_PUSHED;
    }
    if (!IsWindowEnabled(hwnd)) {
        state |= DFCS_INACTIVE;
    }
    DrawFrameControl(dc, &boxRect, DFC_BUTTON, state);
    RECT text = r;
    if (leftText) {
        // Four pixels separate the box from its text, on whichever side the text lies.
        text.right = boxRect.left - 4;
    } else {
        text.left = boxRect.right + 4;
    }
    RECT drawn;
    DrawCaption(hwnd, dc, b, text, false, &drawn);
    // The focus rectangle surrounds the drawn caption rather than the whole control, so a button
    // without text shows none. The intersection keeps the one-pixel margin inside the client area.
    if (b.focused && !WindowText(hwnd).empty()) {
        InflateRect(&drawn, 1, 1);
        IntersectRect(&drawn, &drawn, &r);
        DrawFocusRect(dc, &drawn);
    }
}

void PaintGroup(HWND hwnd, HDC dc, const Button& b, RECT r) {
    (void)b;
    HBRUSH brush = ControlColor(hwnd, WM_CTLCOLORSTATIC, dc);
    std::string text = WindowText(hwnd);
    SIZE sz = {0, 0};
    TEXTMETRICA tm = {};
    GetTextMetricsA(dc, &tm);
    if (!text.empty()) {
        RECT calc = {0, 0, 0, 0};
        DrawTextA(dc, text.c_str(), int(text.size()), &calc, DT_SINGLELINE | DT_CALCRECT);
        sz.cx = calc.right;
        sz.cy = calc.bottom;
    }
    RECT frame = r;
    // The frame starts half a text line down so that its top edge passes behind the middle of the
    // caption: with a text height of 16 it begins 8 pixels below the top.
    frame.top += tm.tmHeight / 2;
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    if (!text.empty()) {
        // Must be filled after the edge is drawn, since it wipes out the part of the line behind
        // the caption. A caption 50 wide clears 8 to 62 and its text starts at 10; the limit keeps
        // the gap off the right border.
        RECT t = {r.left + 8, r.top, std::min<LONG>(r.left + 8 + sz.cx + 4, r.right - 2),
                  r.top + tm.tmHeight};
        FillRect(dc, &t, brush);
        RECT inner = t;
        inner.left += 2;
        if (!IsWindowEnabled(hwnd)) {
            DrawDisabledText(dc, text, inner, DT_SINGLELINE | DT_NOCLIP);
        } else {
            int mode = SetBkMode(dc, TRANSPARENT);
            DrawTextA(dc, text.c_str(), int(text.size()), &inner, DT_SINGLELINE | DT_NOCLIP);
            SetBkMode(dc, mode);
        }
    }
}

// Leaves all drawing to the parent through WM_DRAWITEM. The action is ODA_DRAWENTIRE even when
// only focus or pressed state changed, so the parent has to read itemState. Without a parent to
// notify, nothing is drawn.
void PaintOwnerDraw(HWND hwnd, HDC dc, const Button& b, RECT r) {
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = UINT(GetDlgCtrlID(hwnd));
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = (b.pushed ? ODS_SELECTED : 0) | (b.focused ? ODS_FOCUS : 0) |
                    (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
    dis.hwndItem = hwnd;
    dis.hDC = dc;
    dis.rcItem = r;
    ControlColor(hwnd, WM_CTLCOLORBTN, dc);
    HWND parent = NotifyTarget(hwnd);
    if (parent) {
        SendMessageA(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    }
}

void Paint(HWND hwnd, HDC dc) {
    Button* b = StateOf<Button>(hwnd);
    if (!b) {
        return;
    }
    RECT r;
    GetClientRect(hwnd, &r);
    // The painters leave fonts and colours set in the DC. Restoring it matters most for
    // WM_PRINTCLIENT, where the DC belongs to the sender.
    int saved = SaveDC(dc);
    SelectObject(dc, ControlFont(b->font));
    const UINT type = Type(hwnd);
    if (type == BS_OWNERDRAW) {
        PaintOwnerDraw(hwnd, dc, *b, r);
    } else if (type == BS_GROUPBOX) {
        PaintGroup(hwnd, dc, *b, r);
    } else if (IsCheck(type) || IsRadio(type)) {
        if (Style(hwnd) & BS_PUSHLIKE) {
            PaintPush(hwnd, dc, *b, r);
        } else {
            PaintCheck(hwnd, dc, *b, r);
        }
    } else {
        PaintPush(hwnd, dc, *b, r);
    }
    RestoreDC(dc, saved);
}

// The automatic radio buttons of the group `hwnd` belongs to: siblings from the last WS_GROUP at or before
// it up to (not including) the next WS_GROUP.
std::vector<HWND> RadioGroup(HWND hwnd) {
    // The result holds siblings of whatever kind, so the caller filters by type. For A (WS_GROUP),
    // B, C, D (WS_GROUP), starting from C gives A, B, C. If no sibling before it has WS_GROUP, the
    // group starts at the first sibling.
    HWND first = hwnd;
    while (!(GetWindowLongA(first, GWL_STYLE) & WS_GROUP)) {
        HWND prev = GetWindow(first, GW_HWNDPREV);
        if (!prev) {
            break;
        }
        first = prev;
    }
    std::vector<HWND> group;
    for (HWND w = first; w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (w != first && (GetWindowLongA(w, GWL_STYLE) & WS_GROUP)) {
            break;
        }
        group.push_back(w);
    }
    return group;
}

// Asks the window itself, because the type bits in a style mean something else for windows of
// other classes and could match by chance.
bool IsRadioWindow(HWND hwnd) {
    return (SendMessageA(hwnd, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0;
}

// Applies the automatic state change and then tells the parent, so a BN_CLICKED handler already
// reads the new state. The check is set by message rather than directly, which puts it through
// BM_SETCHECK's own rules. Types that are not automatic only notify.
void Click(HWND hwnd) {
    Button* b = StateOf<Button>(hwnd);
    if (!b) {
        return;
    }
    switch (Type(hwnd)) {
    case BS_AUTOCHECKBOX:
        SendMessageA(hwnd, BM_SETCHECK, b->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
        break;
    case BS_AUTO3STATE:
        // Cycles unchecked, checked, indeterminate: 0 to 1, 1 to 2, 2 back to 0.
        SendMessageA(hwnd, BM_SETCHECK, (b->check + 1) % 3, 0);
        break;
    case BS_AUTORADIOBUTTON:
        for (HWND w : RadioGroup(hwnd)) {
            if (w != hwnd && (GetWindowLongA(w, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON &&
                IsRadioWindow(w)) {
                SendMessageA(w, BM_SETCHECK, BST_UNCHECKED, 0);
            }
        }
        SendMessageA(hwnd, BM_SETCHECK, BST_CHECKED, 0);
        break;
    default:
        break;
    }
    // The messages above can run code that destroys the window.
    if (IsWindow(hwnd)) {
        Notify(hwnd, BN_CLICKED);
    }
}

void SetPushed(HWND hwnd, Button* b, bool pushed) {
    if (b->pushed != pushed) {
        b->pushed = pushed;
        Invalidate(hwnd);
        // Paints right away instead of waiting for the queue, so a quick press is still visible
        // before the release raises the button again.
        UpdateWindow(hwnd);
    }
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Button* b = StateOf<Button>(hwnd);
    if (!b && msg != WM_NCCREATE) {
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    switch (msg) {
    case WM_NCCREATE:
        SetState(hwnd, new Button);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_NCDESTROY:
        // The pointer is detached before the delete, so a later message finds no state and takes
        // the default path at the top.
        SetState<Button>(hwnd, nullptr);
        delete b;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_NCHITTEST:
        if (Type(hwnd) == BS_GROUPBOX) {
            // Lets the mouse reach the sibling controls that a group box encloses.
            return HTTRANSPARENT;
        }
        break;
    case WM_ERASEBKGND:
        // PaintGroup fills only behind its caption, so the interior is erased here. The other
        // types cover their area while painting, and skipping the erase avoids flicker.
        if (Type(hwnd) == BS_GROUPBOX) {
            RECT r;
            GetClientRect(hwnd, &r);
            HDC dc = reinterpret_cast<HDC>(wParam);
            FillRect(dc, &r, ControlColor(hwnd, WM_CTLCOLORSTATIC, dc));
        }
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        // A DC in wParam means the sender wants the picture drawn there; BeginPaint is used only
        // when the button paints for itself.
        if (wParam) {
            Paint(hwnd, reinterpret_cast<HDC>(wParam));
        } else {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            Paint(hwnd, dc);
            EndPaint(hwnd, &ps);
        }
        return 0;
    case WM_SETFONT:
        b->font = reinterpret_cast<HFONT>(wParam);
        if (lParam) {
            Invalidate(hwnd);
        }
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(b->font);
    case WM_SETTEXT: {
        LRESULT r = DefWindowProcA(hwnd, msg, wParam, lParam);
        Invalidate(hwnd);
        return r;
    }
    case WM_ENABLE:
        Invalidate(hwnd);
        return 0;
    case WM_GETDLGCODE: {
        const UINT t = Type(hwnd);
        if (t == BS_DEFPUSHBUTTON) {
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        }
        if (t == BS_PUSHBUTTON || t == BS_PUSHBOX || t == BS_USERBUTTON || t == BS_OWNERDRAW) {
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        }
        if (IsRadio(t)) {
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        }
        if (t == BS_GROUPBOX) {
            return DLGC_STATIC;
        }
        return DLGC_BUTTON;
    }
    case WM_SETFOCUS:
        b->focused = true;
        Invalidate(hwnd);
        if (Style(hwnd) & BS_NOTIFY) {
            Notify(hwnd, BN_SETFOCUS);
        }
        return 0;
    case WM_KILLFOCUS:
        b->focused = false;
        b->spaceDown = false;
        if (b->captured && GetCapture() == hwnd) {
            ReleaseCapture();
        }
        b->captured = false;
        b->pushed = false;
        Invalidate(hwnd);
        if (Style(hwnd) & BS_NOTIFY) {
            Notify(hwnd, BN_KILLFOCUS);
        }
        return 0;
    case WM_LBUTTONDBLCLK: {
        const UINT t = Type(hwnd);
        // These buttons report the second click of a double click separately. The others treat it
        // as an ordinary press, so fast clicking toggles a check box each time.
        if (IsRadio(t) || t == BS_OWNERDRAW || (Style(hwnd) & BS_NOTIFY)) {
            Notify(hwnd, BN_DOUBLECLICKED);
            return 0;
        }
        [[fallthrough]];
    }
    case WM_LBUTTONDOWN:
        if (Type(hwnd) == BS_GROUPBOX) {
            return 0;
        }
        SetFocus(hwnd);
        // SetFocus runs handlers in this and other windows that may destroy the button, so the
        // window is checked and the state pointer fetched again.
        if (!IsWindow(hwnd) || !(b = StateOf<Button>(hwnd))) {
            return 0;
        }
        SetCapture(hwnd);
        b->captured = true;
        SetPushed(hwnd, b, true);
        return 0;
    case WM_MOUSEMOVE: {
        if (!b->hot) {
            b->hot = true;
            // Tracking is one-shot: it ends with WM_MOUSELEAVE, which clears `hot` so that the
            // next move asks again.
            TRACKMOUSEEVENT tme = {sizeof tme, TME_LEAVE, hwnd, 0};
            TrackMouseEvent(&tme);
        }
        if (b->captured) {
            RECT r;
            GetClientRect(hwnd, &r);
            POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // With the capture held, moves outside the button still arrive here. Dragging off
            // raises the button and dragging back presses it again.
            SetPushed(hwnd, b, PtInRect(&r, pt) != FALSE);
        }
        return 0;
    }
    case WM_MOUSELEAVE:
        b->hot = false;
        return 0;
    case WM_LBUTTONUP: {
        if (!b->captured) {
            return 0;
        }
        RECT r;
        GetClientRect(hwnd, &r);
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const bool inside = PtInRect(&r, pt) != FALSE;
        // Cleared before ReleaseCapture, whose WM_CAPTURECHANGED arrives during the call and would
        // otherwise treat this release as a cancelled press.
        b->captured = false;
        if (GetCapture() == hwnd) {
            ReleaseCapture();
        }
        SetPushed(hwnd, b, false);
        if (inside) {
            // Comes last, since the parent's handler may destroy the window and free `b`.
            Click(hwnd);
        }
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Another window took the capture in mid-press, so the press is dropped without a click.
        if (b->captured) {
            b->captured = false;
            SetPushed(hwnd, b, false);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && Type(hwnd) != BS_GROUPBOX) {
            if (!b->spaceDown) {
                b->spaceDown = true;
                SetPushed(hwnd, b, true);
            }
            return 0;
        }
        break;
    case WM_KEYUP:
        if (wParam == VK_SPACE && b->spaceDown) {
            b->spaceDown = false;
            // Something else, such as BM_SETSTATE, may have raised the button while the key was
            // down; in that case the key-up does not click.
            const bool was = b->pushed;
            SetPushed(hwnd, b, false);
            if (was) {
                Click(hwnd);
            }
            return 0;
        }
        break;
    case BM_GETCHECK:
        return IsCheck(Type(hwnd)) || IsRadio(Type(hwnd)) ? b->check : BST_UNCHECKED;
    case BM_SETCHECK: {
        const UINT t = Type(hwnd);
        if (!IsCheck(t) && !IsRadio(t)) {
            return 0;
        }
        UINT check = UINT(wParam);
        // The stored value stays within 0 to 2, and 2 is kept only for 3-state types: wParam 2 on
        // a plain check box, or 5 on any of them, becomes checked.
        if (check == BST_INDETERMINATE && t != BS_3STATE && t != BS_AUTO3STATE) {
            check = BST_CHECKED;
        }
        if (check > BST_INDETERMINATE) {
            check = BST_CHECKED;
        }
        if (check != b->check) {
            b->check = check;
            Invalidate(hwnd);
        }
        // A checked automatic radio button becomes the group's tab stop, the others leave it.
        if (t == BS_AUTORADIOBUTTON) {
            LONG style = GetWindowLongA(hwnd, GWL_STYLE);
            LONG wanted = check == BST_CHECKED ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP);
            // Writing the style sends style-change messages, so it is skipped when nothing
            // differs.
            if (wanted != style) {
                SetWindowLongA(hwnd, GWL_STYLE, wanted);
            }
        }
        return 0;
    }
    case BM_GETSTATE:
        // The check value and the flags use separate bits, so a checked, pressed and focused
        // button answers 1 | 4 | 8 = 13.
        return b->check | (b->pushed ? BST_PUSHED : 0) | (b->focused ? BST_FOCUS : 0) |
               (b->hot ? BST_HOT : 0);
    case BM_SETSTATE:
        SetPushed(hwnd, b, wParam != 0);
        return 0;
    case BM_SETSTYLE: {
        LONG style = GetWindowLongA(hwnd, GWL_STYLE);
        // Only the type bits are taken from wParam; alignment, BS_MULTILINE and the other style
        // bits keep their values.
        LONG wanted = (style & ~LONG(BS_TYPEMASK)) | (LONG(wParam) & LONG(BS_TYPEMASK));
        if (wanted != style) {
            SetWindowLongA(hwnd, GWL_STYLE, wanted);
        }
        if (lParam) {
            Invalidate(hwnd);
        }
        return 0;
    }
    case BM_CLICK:
        if (IsWindowEnabled(hwnd) && Type(hwnd) != BS_GROUPBOX) {
            // Plays a real press and release at point (0,0), which lies inside any non-empty
            // client area, so focus, painting and notification follow the mouse path. The first
            // message may destroy the window.
            SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
            if (IsWindow(hwnd)) {
                SendMessageA(hwnd, WM_LBUTTONUP, 0, 0);
            }
        }
        return 0;
    case BM_GETIMAGE:
        return UINT(wParam) == b->imageType ? reinterpret_cast<LRESULT>(b->image) : 0;
    case BM_SETIMAGE: {
        if (wParam != IMAGE_BITMAP && wParam != IMAGE_ICON) {
            return 0;
        }
        // The previous handle is answered only when it was of the same type as the new one; it is
        // not deleted here.
        HANDLE old = b->imageType == UINT(wParam) ? b->image : nullptr;
        b->image = reinterpret_cast<HANDLE>(lParam);
        b->imageType = UINT(wParam);
        Invalidate(hwnd);
        return reinterpret_cast<LRESULT>(old);
    }
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

} // namespace

void RegisterButtonClass() {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    // CS_DBLCLKS is what makes WM_LBUTTONDBLCLK arrive at all, and the two redraw flags repaint
    // the whole button on a resize because its content is placed relative to its size.
    wc.style = CS_DBLCLKS | CS_VREDRAW | CS_HREDRAW | CS_PARENTDC;
    wc.lpfnWndProc = ButtonProc;
    wc.cbWndExtra = kExtraBytes;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = WC_BUTTONA;
    platform::user::RegisterSystemClass(wc, kButtonAtom);
}

} // namespace platform::controls::detail
