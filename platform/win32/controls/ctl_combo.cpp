// The "ComboBox" class: simple, drop-down and drop-down-list combo boxes over an edit and a "ComboLBox"
// list, with the CB_* messages and the CBN_* notifications.
#include "platform/win32/controls/ctl_internal.h"

#include "platform/win32/user/user_internal.h"

#include <algorithm>
#include <cstring>

namespace platform::controls::detail {
namespace {

// Implements the combo box class as a window that coordinates two others: a list that holds the
// items and the selection, and, except for the drop-down-list kind, an edit that holds the text.
// Most CB_ messages are passed to the list, and the field is then refreshed from its selection.
// Opening goes through Drop and closing through CloseUp, which also settle capture, notifications
// and cancelling. The edit is subclassed so that its navigation keys reach the same key handler as
// the combo's own. The shared record lives from WM_NCCREATE to WM_NCDESTROY, and notifications may
// destroy the window in between.
constexpr int kEditId = 1001;
// Used only for the child list of a simple combo; the popup list of the other kinds gets no
// control id.
constexpr int kListId = 1000;

struct Combo {
    // Null for a drop-down list, which paints its selection itself.
    HWND edit = nullptr;
    HWND list = nullptr;
    // The edit's own window procedure, to which ComboEditProc passes on what it does not take. It
    // is null until the subclassing is complete.
    WNDPROC editProc = nullptr;
    HFONT font = nullptr;
    // Height of the closed combo, or of the edit row in a simple one: the item height plus 8.
    int fieldHeight = 21;
    // Total height with the list open, field included, so the list's share is this less
    // fieldHeight.
    int droppedHeight = 100;
    // A minimum: the list is never narrower than the combo box, so 0 means the same width.
    int droppedWidth = 0;
    bool dropped = false;
    bool focused = false;
    // When set, the plain Down key opens a closed list instead of moving the selection.
    bool extendedUI = false;
    // True while the combo itself writes the edit text, so that Command does not report the change
    // as the user's typing.
    bool updatingEdit = false;
    // The selection to restore if the list is cancelled; -1 if there was none.
    int selBeforeDrop = -1;
    int selNotified = -1; // the selection the parent last heard of while the list was down
    DWORD listScroll = 0; // WS_VSCROLL / WS_HSCROLL the creator gave, for the list
};

DWORD Style(HWND hwnd) {
    return DWORD(GetWindowLongA(hwnd, GWL_STYLE));
}
// The low two bits hold the kind as a number, not as flags: simple is 1, drop-down 2 and drop-down
// list 3.
UINT Kind(HWND hwnd) {
    return UINT(Style(hwnd) & 3);
}
bool HasEdit(HWND hwnd) {
    return Kind(hwnd) == CBS_SIMPLE || Kind(hwnd) == CBS_DROPDOWN;
}

int ButtonWidth() {
    return GetSystemMetrics(SM_CXVSCROLL);
}

RECT ButtonRect(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    if (Kind(hwnd) == CBS_SIMPLE) {
        return {0, 0, 0, 0};
    }
    // Inset by the 2 pixel sunken edge. A client area of 120 by 21 with a 17 pixel button gives
    // (101,2) to (118,19).
    return {r.right - 2 - ButtonWidth(), 2, r.right - 2, r.bottom - 2};
}

RECT FieldRect(HWND hwnd, const Combo& c) {
    RECT r;
    GetClientRect(hwnd, &r);
    if (Kind(hwnd) == CBS_SIMPLE) {
        return {0, 0, r.right, c.fieldHeight};
    }
    RECT b = ButtonRect(hwnd);
    // Ends one pixel short of the button: in a client area of 120 by 21 with a 17 pixel button
    // this is (3,3) to (100,18).
    return {3, 3, b.left - 1, r.bottom - 3};
}

int SelectedIndex(const Combo& c) {
    return c.list ? int(SendMessageA(c.list, LB_GETCURSEL, 0, 0)) : -1;
}

std::string ItemText(const Combo& c, int i) {
    LRESULT n = SendMessageA(c.list, LB_GETTEXTLEN, WPARAM(i), 0);
    if (n < 0) {
        return {};
    }
    // An owner-drawn list without strings answers LB_GETTEXT with the item's pointer-sized data
    // instead of text, so the buffer has room for that as well as the terminator. The resize
    // afterwards cuts the string at its first NUL.
    std::string s(size_t(n) + sizeof(ULONG_PTR) + 1, '\0');
    SendMessageA(c.list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(s.data()));
    s.resize(std::strlen(s.c_str()));
    return s;
}

// Replaces the edit's text without CBN_EDITUPDATE or CBN_EDITCHANGE: the edit's notifications
// arrive during SetWindowText, while the flag is set. With the focus in the combo the new text is
// selected, so typing replaces it.
void SetEditText(Combo& c, const std::string& text) {
    if (!c.edit) {
        return;
    }
    c.updatingEdit = true;
    SetWindowTextA(c.edit, text.c_str());
    c.updatingEdit = false;
    if (c.focused) {
        SendMessageA(c.edit, EM_SETSEL, 0, -1);
    }
}

// Shows the selected item in the field (the edit of a drop-down, or the painted field).
void ShowSelection(HWND hwnd, Combo& c) {
    int i = SelectedIndex(c);
    if (HasEdit(hwnd)) {
        // With nothing selected the edit keeps its text, which may be something the user typed
        // that is not in the list.
        if (i >= 0) {
            SetEditText(c, ItemText(c, i));
        }
    } else {
        InvalidateRect(hwnd, nullptr, FALSE);
    }
}

void Layout(HWND hwnd, Combo& c) {
    RECT r;
    GetClientRect(hwnd, &r);
    if (Kind(hwnd) == CBS_SIMPLE) {
        if (c.edit) {
            MoveWindow(c.edit, 0, 0, r.right, c.fieldHeight, TRUE);
        }
        if (c.list) {
            // The list gets what remains below the edit, never a negative height. In the other
            // kinds the list is a popup that Drop places.
            MoveWindow(c.list, 0, c.fieldHeight, r.right, std::max<LONG>(0, r.bottom - c.fieldHeight), TRUE);
        }
        return;
    }
    if (c.edit) {
        RECT f = FieldRect(hwnd, c);
        MoveWindow(c.edit, f.left, f.top, f.right - f.left, f.bottom - f.top, TRUE);
    }
}

void MeasureField(HWND hwnd, Combo& c) {
    int item = FontHeight(c.font);
    if (Style(hwnd) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
        MEASUREITEMSTRUCT mis = {};
        mis.CtlType = ODT_COMBOBOX;
        mis.CtlID = UINT(GetDlgCtrlID(hwnd));
        // An item id of -1 asks for the height of the field rather than of a list item. The parent
        // finds the font height already filled in, and that value stands if it changes nothing or
        // if there is no parent to ask.
        mis.itemID = UINT(-1);
        mis.itemHeight = UINT(item);
        if (HWND parent = NotifyTarget(hwnd)) {
            SendMessageA(parent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
        }
        item = int(mis.itemHeight);
    }
    // The 8 pixels are for the borders and margins: an item height of 13 gives a field of 21.
    // CB_GETITEMHEIGHT subtracts the same amount, so the two must change together.
    c.fieldHeight = item + 8;
}

void PaintField(HWND hwnd, HDC dc, Combo& c) {
    RECT client;
    GetClientRect(hwnd, &client);
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    // The edit and the list cover a simple combo, so only the background behind them is painted.
    if (Kind(hwnd) == CBS_SIMPLE) {
        FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
        return;
    }
    RECT edge = client;
    DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    RECT inner = client;
    InflateRect(&inner, -2, -2);
    RECT b = ButtonRect(hwnd);
    HBRUSH brush = ControlColor(hwnd, enabled ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC, dc);
    RECT fieldBg = {inner.left, inner.top, b.left, inner.bottom};
    FillRect(dc, &fieldBg, brush);
    RECT btn = b;
    DrawFrameControl(dc, &btn, DFC_SCROLL,
                     DFCS_SCROLLCOMBOBOX | (c.dropped ? DFCS_PUSHED | DFCS_FLAT : 0) |
                         (enabled ? 0 : DFCS_INACTIVE));
    // In a drop-down the edit child draws the text, so just the frame and the button are painted
    // here.
    if (Kind(hwnd) != CBS_DROPDOWNLIST) {
        return;
    }
    RECT f = FieldRect(hwnd, c);
    const int sel = SelectedIndex(c);
    // While the list is open it shows the highlight itself, so the field drops its own.
    const bool highlight = c.focused && !c.dropped;
    if (Style(hwnd) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = ODT_COMBOBOX;
        dis.CtlID = UINT(GetDlgCtrlID(hwnd));
        // Becomes 0xFFFFFFFF when nothing is selected; itemData is then 0, and the parent has to
        // draw an empty field.
        dis.itemID = UINT(sel);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState =
            ODS_COMBOBOXEDIT | (highlight ? ODS_SELECTED | ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
        dis.hwndItem = hwnd;
        dis.hDC = dc;
        dis.rcItem = f;
        dis.itemData = sel >= 0 ? ULONG_PTR(SendMessageA(c.list, LB_GETITEMDATA, WPARAM(sel), 0)) : 0;
        if (HWND parent = NotifyTarget(hwnd)) {
            SendMessageA(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        }
        return;
    }
    int saved = SaveDC(dc);
    SelectObject(dc, ControlFont(c.font));
    if (highlight) {
        FillRect(dc, &f, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else if (!enabled) {
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    }
    SetBkMode(dc, TRANSPARENT);
    if (sel >= 0) {
        std::string text = ItemText(c, sel);
        RECT t = f;
        t.left += 2;
        // DT_NOPREFIX shows an ampersand in an item as it is instead of underlining the next
        // character.
        DrawTextA(dc, text.c_str(), int(text.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    if (highlight) {
        DrawFocusRect(dc, &f);
    }
    RestoreDC(dc, saved);
}

void Drop(HWND hwnd, Combo& c) {
    if (c.dropped || Kind(hwnd) == CBS_SIMPLE || !c.list) {
        return;
    }
    // Sent before anything is measured, because parents often fill the list in this handler; the
    // selection, item height and count below must be read afterwards.
    Notify(hwnd, CBN_DROPDOWN);
    if (!IsWindow(hwnd)) {
        return;
    }
    c.selBeforeDrop = SelectedIndex(c);
    c.selNotified = c.selBeforeDrop;
    RECT w;
    GetWindowRect(hwnd, &w);
    const int itemHeight = int(SendMessageA(c.list, LB_GETITEMHEIGHT, 0, 0));
    const int count = int(SendMessageA(c.list, LB_GETCOUNT, 0, 0));
    // The 2 is the list's one-pixel border, top and bottom, and there is room for at least one
    // item. A dropped height of 100 with a field of 21 and items of 13 leaves 79.
    int height = std::max(c.droppedHeight - c.fieldHeight, itemHeight + 2);
    if (!(Style(hwnd) & CBS_NOINTEGRALHEIGHT)) {
        // Cuts the height to whole items and to no more than the list holds: (79 - 2) / 13 gives 5
        // items, so 67 pixels, while a list of 3 items gets 41. An empty list still has the height
        // of one.
        int items = std::max(1, (height - 2) / std::max(1, itemHeight));
        items = std::min(items, std::max(1, count));
        height = items * itemHeight + 2;
    }
    const int width = std::max<int>(c.droppedWidth, w.right - w.left);
    RECT work = platform::user::WorkArea();
    int y = w.bottom;
    // The list opens upwards only if it would pass the bottom of the work area and fits entirely
    // above; otherwise it stays below.
    if (y + height > work.bottom && w.top - height >= work.top) {
        y = w.top - height;
    }
    // Shown without activation, so the window that holds the combo stays active and the keyboard
    // focus does not move.
    SetWindowPos(c.list, HWND_TOPMOST, w.left, y, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    if (c.selBeforeDrop >= 0) {
        // Selected again now that the list has its final size, since LB_SETCURSEL also scrolls the
        // item into view.
        SendMessageA(c.list, LB_SETCURSEL, WPARAM(c.selBeforeDrop), 0);
    }
    c.dropped = true;
    SendMessageA(c.list, LBCB_STARTTRACK, 0, 0);
    // With the capture the list also receives clicks made outside its popup.
    SetCapture(c.list);
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(c.list);
}

void CloseUp(HWND hwnd, Combo& c, bool ok) {
    if (!c.dropped) {
        return;
    }
    // Cleared first, so that a nested call, from a notification handler or a focus change, returns
    // at once instead of closing twice.
    c.dropped = false;
    SendMessageA(c.list, LBCB_ENDTRACK, 0, 0);
    if (GetCapture() == c.list) {
        ReleaseCapture();
    }
    const int before = c.selBeforeDrop;
    if (!ok) {
        // Cancelling restores the selection from before the drop; -1 clears it.
        SendMessageA(c.list, LB_SETCURSEL, WPARAM(before), 0);
    }
    Notify(hwnd, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
    if (!IsWindow(hwnd)) {
        return;
    }
    // Hidden after the SELEND notification and before CBN_CLOSEUP, so the parent sees the list
    // gone by the time it hears of the closing.
    SetWindowPos(c.list, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Notify(hwnd, CBN_CLOSEUP);
    if (!IsWindow(hwnd)) {
        return;
    }
    InvalidateRect(hwnd, nullptr, FALSE);
    // The parent hears of the selection the list closed on, unless it heard of it while the list was down.
    const int now = SelectedIndex(c);
    // Also covers a cancel after keyboard moves: dropped on item 2, moved to 3 with CBN_SELCHANGE,
    // then Escape restores 2, which differs from 3, so the parent is told again. The field is
    // updated first, so the handler reads the right text.
    if (now != c.selNotified) {
        c.selNotified = now;
        ShowSelection(hwnd, c);
        Notify(hwnd, CBN_SELCHANGE);
    } else if (ok && HasEdit(hwnd) && now >= 0) {
        // No new notification is due, but accepting still puts the selected item's text into the
        // edit over whatever was typed there.
        ShowSelection(hwnd, c);
    }
}

// Moves the selection with the keyboard; answers whether it changed.
bool Step(HWND hwnd, Combo& c, int to) {
    const int count = int(SendMessageA(c.list, LB_GETCOUNT, 0, 0));
    // An empty list has to leave here, since clamp needs an upper bound not below the lower one.
    if (count == 0) {
        return false;
    }
    // Overshooting stops at the ends: in a list of 5, asking for 7 selects 4, and asking for -1
    // selects 0.
    to = std::clamp(to, 0, count - 1);
    if (to == SelectedIndex(c)) {
        return false;
    }
    SendMessageA(c.list, LB_SETCURSEL, WPARAM(to), 0);
    ShowSelection(hwnd, c);
    // Recorded before the notification, so that CloseUp does not report the same selection a
    // second time.
    c.selNotified = to;
    Notify(hwnd, CBN_SELCHANGE);
    return true;
}

// Keys a combo box handles itself (from its edit too); answers whether it took the key.
bool ComboKey(HWND hwnd, Combo& c, WPARAM vk, bool alt) {
    const int sel = SelectedIndex(c);
    const int itemHeight = std::max(1, int(SendMessageA(c.list, LB_GETITEMHEIGHT, 0, 0)));
    // One item less than the open list can show, so that an item stays in view across a page: (100
    // - 21) / 13 - 1 gives 5. The result is at least 1, so paging always asks for a move.
    const int page = std::max(1, (c.droppedHeight - c.fieldHeight) / itemHeight - 1);
    switch (vk) {
    case VK_F4:
        if (Kind(hwnd) == CBS_SIMPLE) {
            return false;
        }
        // Closing with the same key that opens the list accepts the selection; only Escape cancels
        // from the keyboard.
        c.dropped ? CloseUp(hwnd, c, true) : Drop(hwnd, c);
        return true;
    case VK_UP:
    case VK_DOWN:
        if (alt && Kind(hwnd) != CBS_SIMPLE) {
            c.dropped ? CloseUp(hwnd, c, true) : Drop(hwnd, c);
            return true;
        }
        if (vk == VK_DOWN && c.extendedUI && !c.dropped && Kind(hwnd) != CBS_SIMPLE) {
            Drop(hwnd, c);
            return true;
        }
        // With nothing selected either arrow goes to the first item. The key counts as taken even
        // at the end of the list, where Step changes nothing.
        Step(hwnd, c, sel < 0 ? 0 : sel + (vk == VK_UP ? -1 : 1));
        return true;
    case VK_PRIOR:
    case VK_NEXT:
        Step(hwnd, c, (sel < 0 ? 0 : sel) + (vk == VK_PRIOR ? -page : page));
        return true;
    case VK_HOME:
    case VK_END:
        // With an edit, Home and End belong to its caret.
        if (HasEdit(hwnd)) {
            return false;
        }
        Step(hwnd, c, vk == VK_HOME ? 0 : int(SendMessageA(c.list, LB_GETCOUNT, 0, 0)) - 1);
        return true;
    // Enter and Escape are taken only while the list is open; otherwise they are left to default
    // handling.
    case VK_RETURN:
        if (c.dropped) {
            CloseUp(hwnd, c, true);
            return true;
        }
        return false;
    case VK_ESCAPE:
        if (c.dropped) {
            CloseUp(hwnd, c, false);
            return true;
        }
        return false;
    default:
        return false;
    }
}

HWND ComboOfEdit(HWND edit) {
    return GetParent(edit);
}

// The combo box's edit hands it the keys that move the selection or open the list.
LRESULT CALLBACK ComboEditProc(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND hwnd = ComboOfEdit(edit);
    Combo* c = StateOf<Combo>(hwnd);
    WNDPROC base = c ? c->editProc : nullptr;
    // Without combo state or a stored procedure there is nothing to pass the message on to, so it
    // gets default handling.
    if (!c || !base) {
        return DefWindowProcA(edit, msg, wParam, lParam);
    }
    switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        const bool alt = msg == WM_SYSKEYDOWN || (GetKeyState(VK_MENU) & 0x8000);
        // Only these keys are offered to the combo; all others, including Home, End and
        // characters, go straight to the edit.
        if (wParam == VK_F4 || wParam == VK_UP || wParam == VK_DOWN || wParam == VK_PRIOR ||
            wParam == VK_NEXT || ((wParam == VK_RETURN || wParam == VK_ESCAPE) && c->dropped)) {
            if (ComboKey(hwnd, *c, wParam, alt)) {
                return 0;
            }
        }
        break;
    }
    case WM_GETDLGCODE: {
        LRESULT code = CallWindowProcA(base, edit, msg, wParam, lParam);
        if (c->dropped) {
            // While the list is open the edit claims all keys, so a dialog does not use Enter for
            // its default button or Escape to close itself.
            code |= DLGC_WANTALLKEYS;
        }
        return code;
    }
    default:
        break;
    }
    return CallWindowProcA(base, edit, msg, wParam, lParam);
}

// Turns notifications from the two inner windows into the combo's own. Messages from any other
// source, or with no window handle, are ignored.
void Command(HWND hwnd, Combo& c, WPARAM wParam, LPARAM lParam) {
    HWND from = reinterpret_cast<HWND>(lParam);
    const UINT code = HIWORD(wParam);
    if (from && from == c.edit) {
        switch (code) {
        case EN_UPDATE:
            if (!c.updatingEdit) {
                Notify(hwnd, CBN_EDITUPDATE);
            }
            break;
        case EN_CHANGE:
            if (!c.updatingEdit) {
                Notify(hwnd, CBN_EDITCHANGE);
            }
            break;
        case EN_SETFOCUS:
            // Focus can pass between the combo and its edit; the flag makes the parent hear of it
            // once.
            if (!c.focused) {
                c.focused = true;
                Notify(hwnd, CBN_SETFOCUS);
            }
            break;
        case EN_KILLFOCUS: {
            HWND now = GetFocus();
            // Focus moving within the combo is not a loss. Otherwise an open list is cancelled
            // before the parent hears of the kill.
            if (now != hwnd && now != c.edit) {
                CloseUp(hwnd, c, false);
                c.focused = false;
                Notify(hwnd, CBN_KILLFOCUS);
            }
            break;
        }
        default:
            break;
        }
        return;
    }
    if (from && from == c.list) {
        switch (code) {
        case LBN_SELCHANGE:
            // A simple list is always visible, so each change is reported at once. For the popup
            // kinds CloseUp or Step reports the selection.
            if (Kind(hwnd) == CBS_SIMPLE) {
                ShowSelection(hwnd, c);
                Notify(hwnd, CBN_SELCHANGE);
            }
            break;
        case LBN_DBLCLK:
            Notify(hwnd, CBN_DBLCLK);
            break;
        default:
            break;
        }
    }
}

// Lets the combo's parent choose the colours of the inner edit and list; a zero answer, or no
// parent, gives the default brush.
LRESULT ForwardColour(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND parent = NotifyTarget(hwnd);
    LRESULT r = parent ? SendMessageA(parent, msg, wParam, lParam) : 0;
    return r ? r : DefWindowProcA(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK ComboProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Combo* c = StateOf<Combo>(hwnd);
    if (!c && msg != WM_NCCREATE) {
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<LPCREATESTRUCTA>(lParam);
        c = new Combo;
        SetState(hwnd, c);
        // The height asked for at creation is that of the open combo; WM_CREATE later shrinks the
        // window to its field.
        c->droppedHeight = cs->cy;
        const LRESULT r = DefWindowProcA(hwnd, msg, wParam, lParam);
        // The scroll-bar styles are the list's: the combo box itself shows no scroll bar.
        c->listScroll = DWORD(cs->style) & (WS_VSCROLL | WS_HSCROLL);
        if (c->listScroll) {
            SetWindowLongA(hwnd, GWL_STYLE, LONG(DWORD(cs->style) & ~DWORD(WS_VSCROLL | WS_HSCROLL)));
        }
        return r;
    }
    case WM_CREATE: {
        auto* cs = reinterpret_cast<LPCREATESTRUCTA>(lParam);
        const DWORD style = DWORD(cs->style);
        // Must come before the windows are sized, since the field height decides the layout.
        MeasureField(hwnd, *c);
        const UINT kind = UINT(style & 3);
        // The list scrolls when its items need it, whether or not the creator asked for WS_VSCROLL.
        DWORD listStyle = LBS_COMBOBOX | LBS_NOTIFY | WS_BORDER | WS_VSCROLL | c->listScroll;
        if (style & CBS_SORT) {
            listStyle |= LBS_SORT;
        }
        if (style & CBS_OWNERDRAWFIXED) {
            listStyle |= LBS_OWNERDRAWFIXED;
        }
        if (style & CBS_OWNERDRAWVARIABLE) {
            listStyle |= LBS_OWNERDRAWVARIABLE;
        }
        if (style & CBS_HASSTRINGS) {
            listStyle |= LBS_HASSTRINGS;
        }
        if (style & CBS_DISABLENOSCROLL) {
            listStyle |= LBS_DISABLENOSCROLL;
        }
        HINSTANCE inst = cs->hInstance;
        // A simple list is a child inside the combo. The others are popups owned by the top-level
        // window, so they can extend beyond the combo and its parent; the last argument gives the
        // list its combo.
        if (kind == CBS_SIMPLE) {
            c->list = CreateWindowExA(WS_EX_CLIENTEDGE, "ComboLBox", nullptr,
                                      WS_CHILD | WS_VISIBLE | LBS_NOINTEGRALHEIGHT | listStyle, 0, 0, 0, 0,
                                      hwnd, reinterpret_cast<HMENU>(kListId), inst, hwnd);
        } else {
            c->list = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "ComboLBox", nullptr,
                                      WS_POPUP | WS_CLIPSIBLINGS | listStyle, 0, 0, 0, 0,
                                      GetAncestor(hwnd, GA_ROOT), nullptr, inst, hwnd);
        }
        if (kind != CBS_DROPDOWNLIST) {
            DWORD editStyle = WS_CHILD | WS_VISIBLE;
            if (style & CBS_AUTOHSCROLL) {
                editStyle |= ES_AUTOHSCROLL;
            }
            if (style & CBS_UPPERCASE) {
                editStyle |= ES_UPPERCASE;
            }
            if (style & CBS_LOWERCASE) {
                editStyle |= ES_LOWERCASE;
            }
            // Notifications sent during this call are ignored by Command, because `edit` is still
            // null and does not match the sender.
            c->edit =
                CreateWindowExA(kind == CBS_SIMPLE ? WS_EX_CLIENTEDGE : 0, WC_EDITA, cs->lpszName, editStyle,
                                0, 0, 0, 0, hwnd, reinterpret_cast<HMENU>(kEditId), inst, nullptr);
            if (c->edit) {
                c->editProc = reinterpret_cast<WNDPROC>(
                    SetWindowLongPtrA(c->edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ComboEditProc)));
            }
        }
        if (kind != CBS_SIMPLE) {
            RECT w;
            GetWindowRect(hwnd, &w);
            // Asks for exactly the field height, which WM_WINDOWPOSCHANGING does not take for a
            // new dropped height.
            SetWindowPos(hwnd, nullptr, 0, 0, w.right - w.left, c->fieldHeight,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        Layout(hwnd, *c);
        return 0;
    }
    case WM_DESTROY:
        // The popup belongs to the top-level window and would outlive the combo, so it is
        // destroyed here. A child list goes with its parent.
        if (c->list && (GetWindowLongA(c->list, GWL_STYLE) & WS_POPUP)) {
            DestroyWindow(c->list);
        }
        c->list = nullptr;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_NCDESTROY:
        // Detached before the delete, so that this procedure and ComboEditProc find null rather
        // than freed memory.
        SetState<Combo>(hwnd, nullptr);
        delete c;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_WINDOWPOSCHANGING: {
        auto* wp = reinterpret_cast<LPWINDOWPOS>(lParam);
        // A drop-down combo keeps the height of its field; the height asked for is that of the dropped list.
        if (Kind(hwnd) != CBS_SIMPLE && !(wp->flags & SWP_NOSIZE)) {
            // Resizing a 21 pixel combo to 200 stores 200 for the list and leaves the window at
            // 21. A request for exactly the field height is not taken as a list height.
            if (wp->cy != c->fieldHeight) {
                c->droppedHeight = wp->cy;
            }
            wp->cy = c->fieldHeight;
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    case WM_SIZE:
        Layout(hwnd, *c);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        if (wParam) {
            PaintField(hwnd, reinterpret_cast<HDC>(wParam), *c);
        } else {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            PaintField(hwnd, dc, *c);
            EndPaint(hwnd, &ps);
        }
        return 0;
    case WM_SETFONT:
        c->font = reinterpret_cast<HFONT>(wParam);
        if (c->edit) {
            SendMessageA(c->edit, WM_SETFONT, wParam, lParam);
        }
        if (c->list) {
            // The popup is not a child of the combo, so the font has to be handed on explicitly to
            // the list as well as to the edit.
            SendMessageA(c->list, WM_SETFONT, wParam, lParam);
        }
        // An owner-drawn field keeps the height its parent gave it at creation.
        if (!(Style(hwnd) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE))) {
            MeasureField(hwnd, *c);
        }
        if (Kind(hwnd) != CBS_SIMPLE) {
            RECT w;
            GetWindowRect(hwnd, &w);
            // Only the field is meant to change here, so the dropped height is carried across the
            // resize.
            const int dropped = c->droppedHeight;
            SetWindowPos(hwnd, nullptr, 0, 0, w.right - w.left, c->fieldHeight,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            c->droppedHeight = dropped;
        }
        Layout(hwnd, *c);
        if (lParam) {
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(c->font);
    case WM_ENABLE:
        if (c->edit) {
            EnableWindow(c->edit, BOOL(wParam));
        }
        if (c->list) {
            EnableWindow(c->list, BOOL(wParam));
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETTEXT: {
        auto* t = reinterpret_cast<LPCSTR>(lParam);
        // With an edit any text is accepted. A drop-down list can only show one of its items, so
        // the text must match one exactly; otherwise the selection is cleared and CB_ERR answered.
        if (HasEdit(hwnd)) {
            SetEditText(*c, t ? t : "");
            return TRUE;
        }
        int i = t ? int(SendMessageA(c->list, LB_FINDSTRINGEXACT, WPARAM(-1), lParam)) : -1;
        SendMessageA(c->list, LB_SETCURSEL, WPARAM(i), 0);
        InvalidateRect(hwnd, nullptr, FALSE);
        return i >= 0 ? TRUE : CB_ERR;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        std::string text;
        if (HasEdit(hwnd)) {
            text = WindowText(c->edit);
        } else if (SelectedIndex(*c) >= 0) {
            text = ItemText(*c, SelectedIndex(*c));
        }
        if (msg == WM_GETTEXTLENGTH) {
            return LRESULT(text.size());
        }
        auto* buf = reinterpret_cast<LPSTR>(lParam);
        if (!buf || wParam == 0) {
            return 0;
        }
        // Leaves room for the terminator: a 5 character text in a buffer of 4 copies 3 characters
        // and answers 3.
        size_t n = std::min<size_t>(text.size(), wParam - 1);
        std::memcpy(buf, text.data(), n);
        buf[n] = 0;
        return LRESULT(n);
    }
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (c->dropped ? DLGC_WANTALLKEYS : 0);
    case WM_SETFOCUS:
        if (c->edit) {
            // The focus goes on to the edit, whose EN_SETFOCUS then makes Command notify the
            // parent, so nothing is sent from here.
            SetFocus(c->edit);
            SendMessageA(c->edit, EM_SETSEL, 0, -1);
            return 0;
        }
        if (!c->focused) {
            c->focused = true;
            InvalidateRect(hwnd, nullptr, FALSE);
            Notify(hwnd, CBN_SETFOCUS);
        }
        return 0;
    case WM_KILLFOCUS: {
        HWND now = reinterpret_cast<HWND>(wParam);
        // Passing the focus to the combo's own edit is not leaving it.
        if (c->edit && now == c->edit) {
            return 0;
        }
        CloseUp(hwnd, *c, false);
        if (!IsWindow(hwnd)) {
            return 0;
        }
        if (c->focused) {
            c->focused = false;
            InvalidateRect(hwnd, nullptr, FALSE);
            Notify(hwnd, CBN_KILLFOCUS);
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        RECT b = ButtonRect(hwnd);
        const bool onButton = PtInRect(&b, pt) != FALSE;
        // A drop-down list opens from a click anywhere on it, a drop-down only from its button.
        if (Kind(hwnd) == CBS_DROPDOWNLIST || (Kind(hwnd) == CBS_DROPDOWN && onButton)) {
            if (GetFocus() != (c->edit ? c->edit : hwnd)) {
                SetFocus(hwnd);
            }
            // Focus handlers may have destroyed the combo, so the state is fetched again before
            // use.
            if (!IsWindow(hwnd) || !(c = StateOf<Combo>(hwnd))) {
                return 0;
            }
            // A second click on the field closes the list without accepting its selection.
            c->dropped ? CloseUp(hwnd, *c, false) : Drop(hwnd, *c);
        }
        return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        const bool alt = msg == WM_SYSKEYDOWN || (GetKeyState(VK_MENU) & 0x8000);
        if (ComboKey(hwnd, *c, wParam, alt)) {
            return 0;
        }
        break;
    }
    case WM_CHAR: {
        unsigned char ch = static_cast<unsigned char>(wParam);
        // Control characters below 0x20 are left to default handling.
        if (Kind(hwnd) == CBS_DROPDOWNLIST && ch >= 0x20) {
            int count = int(SendMessageA(c->list, LB_GETCOUNT, 0, 0));
            if (count > 0) {
                char s[2] = {char(ch), 0};
                // The search starts after the current item and wraps round, so repeating a letter
                // goes through its matches: with Ant, Ape, Bee and Ant selected, "a" gives Ape and
                // then Ant again.
                int i = int(SendMessageA(c->list, LB_FINDSTRING, WPARAM(SelectedIndex(*c)),
                                         reinterpret_cast<LPARAM>(s)));
                if (i >= 0) {
                    Step(hwnd, *c, i);
                }
            }
            return 0;
        }
        break;
    }
    case WM_COMMAND:
        Command(hwnd, *c, wParam, lParam);
        return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSCROLLBAR:
        return ForwardColour(hwnd, msg, wParam, lParam);
    case CB_ADDSTRING:
        return SendMessageA(c->list, LB_ADDSTRING, wParam, lParam);
    case CB_INSERTSTRING:
        return SendMessageA(c->list, LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: {
        LRESULT r = SendMessageA(c->list, LB_DELETESTRING, wParam, lParam);
        // The deleted item may have been the selected one, which the field shows.
        InvalidateRect(hwnd, nullptr, FALSE);
        return r;
    }
    case CB_RESETCONTENT:
        SendMessageA(c->list, LB_RESETCONTENT, 0, 0);
        SetEditText(*c, "");
        InvalidateRect(hwnd, nullptr, FALSE);
        return CB_OKAY;
    case CB_GETCOUNT:
        return SendMessageA(c->list, LB_GETCOUNT, 0, 0);
    case CB_GETCURSEL:
        return SelectedIndex(*c);
    case CB_SETCURSEL: {
        int i = int(wParam);
        int count = int(SendMessageA(c->list, LB_GETCOUNT, 0, 0));
        // An index out of range, -1 included, clears the selection and the edit, and answers
        // CB_ERR even when clearing was the intent. Neither path notifies the parent.
        if (i < 0 || i >= count) {
            SendMessageA(c->list, LB_SETCURSEL, WPARAM(-1), 0);
            SetEditText(*c, "");
            InvalidateRect(hwnd, nullptr, FALSE);
            return CB_ERR;
        }
        SendMessageA(c->list, LB_SETCURSEL, WPARAM(i), 0);
        ShowSelection(hwnd, *c);
        return i;
    }
    case CB_GETLBTEXT:
        return SendMessageA(c->list, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN:
        return SendMessageA(c->list, LB_GETTEXTLEN, wParam, lParam);
    case CB_FINDSTRING:
        return SendMessageA(c->list, LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT:
        return SendMessageA(c->list, LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_SELECTSTRING: {
        int i = int(SendMessageA(c->list, LB_FINDSTRING, wParam, lParam));
        if (i >= 0) {
            SendMessageA(c->list, LB_SETCURSEL, WPARAM(i), 0);
            ShowSelection(hwnd, *c);
        }
        return i;
    }
    case CB_GETITEMDATA:
        return SendMessageA(c->list, LB_GETITEMDATA, wParam, lParam);
    case CB_SETITEMDATA:
        return SendMessageA(c->list, LB_SETITEMDATA, wParam, lParam) == LB_ERR ? CB_ERR : CB_OKAY;
    case CB_GETTOPINDEX:
        return SendMessageA(c->list, LB_GETTOPINDEX, 0, 0);
    case CB_SETTOPINDEX:
        return SendMessageA(c->list, LB_SETTOPINDEX, wParam, 0) == LB_ERR ? CB_ERR : CB_OKAY;
    case CB_INITSTORAGE:
        return SendMessageA(c->list, LB_INITSTORAGE, wParam, lParam);
    case CB_GETITEMHEIGHT:
        if (int(wParam) == -1) {
            // Takes off the margin that MeasureField added, so a field of 21 answers 13.
            return c->fieldHeight - 8;
        }
        return SendMessageA(c->list, LB_GETITEMHEIGHT, 0, 0);
    case CB_SETITEMHEIGHT:
        if (int(wParam) == -1) {
            const int dropped = c->droppedHeight;
            // Item -1 stands for the field: a height of 20 makes the field 28. The dropped height
            // is saved around the resize, so the list's setting survives.
            c->fieldHeight = LOWORD(lParam) + 8;
            if (Kind(hwnd) != CBS_SIMPLE) {
                RECT w;
                GetWindowRect(hwnd, &w);
                SetWindowPos(hwnd, nullptr, 0, 0, w.right - w.left, c->fieldHeight,
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
            c->droppedHeight = dropped;
            Layout(hwnd, *c);
            return CB_OKAY;
        }
        return SendMessageA(c->list, LB_SETITEMHEIGHT, 0, lParam) == LB_ERR ? CB_ERR : CB_OKAY;
    case CB_SHOWDROPDOWN:
        if (wParam) {
            Drop(hwnd, *c);
        } else {
            // Closes with acceptance only if lParam is exactly 1; any other value cancels and
            // restores the earlier selection.
            CloseUp(hwnd, *c, lParam == 1);
        }
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return c->dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT:
        if (lParam) {
            RECT w;
            GetWindowRect(hwnd, &w);
            // Never shorter than the field, even when the combo was created with a small or zero
            // height.
            w.bottom = w.top + std::max(c->droppedHeight, c->fieldHeight);
            *reinterpret_cast<LPRECT>(lParam) = w;
        }
        return CB_OKAY;
    case CB_SETEXTENDEDUI:
        c->extendedUI = wParam != 0;
        return CB_OKAY;
    case CB_GETEXTENDEDUI:
        return c->extendedUI ? TRUE : FALSE;
    case CB_GETDROPPEDWIDTH: {
        RECT w;
        GetWindowRect(hwnd, &w);
        return std::max<LRESULT>(c->droppedWidth, w.right - w.left);
    }
    case CB_SETDROPPEDWIDTH:
        c->droppedWidth = int(wParam);
        return c->droppedWidth;
    case CB_LIMITTEXT:
        // A drop-down list has no edit, so the edit messages fail with CB_ERR.
        if (!c->edit) {
            return CB_ERR;
        }
        SendMessageA(c->edit, EM_LIMITTEXT, wParam, 0);
        return TRUE;
    case CB_GETEDITSEL:
        if (!c->edit) {
            return CB_ERR;
        }
        return SendMessageA(c->edit, EM_GETSEL, wParam, lParam);
    case CB_SETEDITSEL:
        if (!c->edit) {
            return CB_ERR;
        }
        // The casts through short extend the sign, so 0xFFFF arrives at the edit as -1, which
        // EM_SETSEL treats specially, instead of as position 65535.
        SendMessageA(c->edit, EM_SETSEL, WPARAM(short(LOWORD(lParam))), LPARAM(short(HIWORD(lParam))));
        return TRUE;
    case CB_GETCOMBOBOXINFO: {
        auto* info = reinterpret_cast<PCOMBOBOXINFO>(lParam);
        // The caller must set cbSize first; a null pointer or another size is refused before
        // anything is written.
        if (!info || info->cbSize != sizeof(COMBOBOXINFO)) {
            return FALSE;
        }
        info->rcItem = FieldRect(hwnd, *c);
        info->rcButton = ButtonRect(hwnd);
        info->stateButton =
            Kind(hwnd) == CBS_SIMPLE ? STATE_SYSTEM_INVISIBLE : (c->dropped ? STATE_SYSTEM_PRESSED : 0);
        info->hwndCombo = hwnd;
        // Without an edit the combo stands in as its own item window.
        info->hwndItem = c->edit ? c->edit : hwnd;
        info->hwndList = c->list;
        return TRUE;
    }
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

} // namespace

void RegisterComboBoxClass() {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS | CS_PARENTDC | CS_VREDRAW | CS_HREDRAW;
    wc.lpfnWndProc = ComboProc;
    wc.cbWndExtra = kExtraBytes;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = WC_COMBOBOXA;
    platform::user::RegisterSystemClass(wc, kComboBoxAtom);
}

} // namespace platform::controls::detail

// Sends a message instead of reading the state directly, so the answer comes from the combo's
// window procedure; a window that does not handle the message and answers 0 gives FALSE.
BOOL WINAPI GetComboBoxInfo(HWND combo, PCOMBOBOXINFO info) {
    return SendMessageA(combo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(info)) ? TRUE : FALSE;
}
