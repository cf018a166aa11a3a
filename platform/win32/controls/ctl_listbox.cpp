// The "ListBox" class and the "ComboLBox" list of combo boxes: single, multiple and extended selection,
// sorting, owner-drawn fixed items, scrolling, keyboard and mouse selection and the LB_* messages.
#include "platform/win32/controls/ctl_internal.h"

#include "platform/win32/user/user_internal.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace platform::controls::detail {
namespace {

// Keeps a list of items behind each list window and turns mouse, keyboard, scroll and LB_*
// messages into selection changes, scrolling and notifications. The window procedure creates the
// state at WM_NCCREATE and frees it at WM_NCDESTROY, and the helpers work on that one object. User
// input goes through one selection routine, which scrolls the item into view, asks for a repaint
// and reports a change, so that the caller can send LBN_SELCHANGE. Selection set by LB_* messages
// sends no notification. A list that belongs to a combo box notifies the combo instead, and its
// drop-down form picks on button release rather than on press.
struct Item {
    // Stays empty in an owner-drawn list without LBS_HASSTRINGS, where the caller's value goes
    // into data instead.
    std::string text;
    ULONG_PTR data = 0;
    // Used by multiple and extended selection only; a single-selection list compares the index
    // with cur.
    bool selected = false;
};

struct ListBox {
    std::vector<Item> items;
    int cur = -1; // the selection (single) or the caret (multiple and extended)
    // The fixed end of an extended-selection range, -1 while there is none. Shift and dragging
    // select from here to the new item.
    int anchor = -1;
    // Index of the first item shown. UpdateScroll clamps it, so callers may set it out of range as
    // long as they call that next.
    int top = 0;
    int itemHeight = 13;
    bool heightSet = false; // fixed by owner-draw measuring or LB_SETITEMHEIGHT
    // Null means the system font, which ControlFont supplies when painting.
    HFONT font = nullptr;
    bool focused = false;
    // Set while a button press inside the list holds the mouse for drag selection; a drop-down
    // list uses tracking instead.
    bool captured = false;
    bool tracking = false; // a drop-down combo list following the mouse (LBCB_STARTTRACK)
    bool inScroll = false; // its scroll bar has the mouse
    // Taken from the creation style and kept, because SetScrollInfo can hide and show the bar as
    // the range changes.
    bool hasVScroll = false;
    // The owning combo box, or null for a list that stands alone.
    HWND combo = nullptr;
    int horizontalExtent = 0;
};

DWORD Style(HWND hwnd) {
    return DWORD(GetWindowLongA(hwnd, GWL_STYLE));
}
bool OwnerDraw(DWORD s) {
    return (s & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
}
// A list that is not owner-drawn has strings whatever its style says; an owner-drawn one has them
// only with LBS_HASSTRINGS.
bool HasStrings(DWORD s) {
    return !OwnerDraw(s) || (s & LBS_HASSTRINGS);
}
bool MultiSel(DWORD s) {
    return (s & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}
bool NoSel(DWORD s) {
    return (s & LBS_NOSEL) != 0;
}
// True for a combo's popup list only. A combo list that is a child window takes the ordinary mouse
// path.
bool DropDownList(HWND hwnd, const ListBox& l) {
    return l.combo && (Style(hwnd) & WS_POPUP);
}

// Where the list's notifications, colours and owner-draw messages go: its combo box, else its parent.
HWND Target(HWND hwnd, const ListBox& l) {
    return l.combo ? l.combo : NotifyTarget(hwnd);
}

// A list of its own must have LBS_NOTIFY to send anything, while a combo's list reports to its
// combo regardless. The receiver may destroy the list while it handles the message, so callers
// must fetch the state again before they use it afterwards.
void NotifyList(HWND hwnd, const ListBox& l, UINT code) {
    if (!(Style(hwnd) & LBS_NOTIFY) && !l.combo) {
        return;
    }
    if (HWND target = Target(hwnd, l)) {
        SendMessageA(target, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code),
                     reinterpret_cast<LPARAM>(hwnd));
    }
}

// Counts whole rows only, and at least one, so that page steps and the scroll range stay usable in
// a tiny window. A client height of 60 with 13-pixel items gives 60 / 13 = 4.
int Visible(HWND hwnd, const ListBox& l) {
    RECT r;
    GetClientRect(hwnd, &r);
    return std::max(1, int(r.bottom - r.top) / std::max(1, l.itemHeight));
}

// Brings top back into range and passes it to the scroll bar. It must run after a change to the
// item count, item height, window size or top.
void UpdateScroll(HWND hwnd, ListBox& l) {
    const int count = int(l.items.size());
    // The last page stays full: with 10 items and 4 visible, top goes no higher than 6. With fewer
    // items than rows the limit is 0.
    l.top = std::clamp(l.top, 0, std::max(0, count - Visible(hwnd, l)));
    if (!l.hasVScroll) {
        return;
    }
    UINT mask = SIF_RANGE | SIF_PAGE | SIF_POS;
    if (Style(hwnd) & LBS_DISABLENOSCROLL) {
        mask |= SIF_DISABLENOSCROLL;
    }
    // The range ends at the last index and the page is the visible count, so the bar's own limit
    // agrees with the clamp above: 9 - 4 + 1 = 6.
    SCROLLINFO si = {sizeof si, mask, 0, std::max(0, count - 1), UINT(Visible(hwnd, l)), l.top, 0};
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

void Repaint(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Scrolls by the least amount that shows the item. A negative index, meaning no selection, leaves
// the view alone.
void MakeVisible(HWND hwnd, ListBox& l, int index) {
    if (index < 0) {
        return;
    }
    const int visible = Visible(hwnd, l);
    if (index < l.top) {
        l.top = index;
    } else if (index >= l.top + visible) {
        // Puts the item on the last whole row: index 7 with 4 visible gives top 4, which shows
        // items 4 to 7.
        l.top = index - visible + 1;
    }
    UpdateScroll(hwnd, l);
}

// An integral-height list shows whole items only: it takes the height that holds them (the window
// position handler below trims it).
void FitIntegralHeight(HWND hwnd, const ListBox& l) {
    if ((Style(hwnd) & LBS_NOINTEGRALHEIGHT) || l.combo) {
        return;
    }
    RECT w;
    GetWindowRect(hwnd, &w);
    // Asks for the size the window already has, just so that WM_WINDOWPOSCHANGING runs and trims
    // the height to the current item height.
    SetWindowPos(hwnd, nullptr, 0, 0, w.right - w.left, w.bottom - w.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Owner-drawn lists ask for the height by WM_MEASUREITEM; others take the font height unless
// LB_SETITEMHEIGHT has fixed one.
void MeasureItems(HWND hwnd, ListBox& l) {
    const DWORD style = Style(hwnd);
    if (OwnerDraw(style)) {
        MEASUREITEMSTRUCT mis = {};
        mis.CtlType = l.combo ? ODT_COMBOBOX : ODT_LISTBOX;
        mis.CtlID = UINT(GetDlgCtrlID(l.combo ? l.combo : hwnd));
        mis.itemID = 0;
        // Filled in beforehand, so the font height stands if the receiver leaves the field alone
        // or there is no receiver.
        mis.itemHeight = UINT(FontHeight(l.font));
        // Owner-draw messages skip the combo and go to the combo's own parent, carrying the
        // combo's type and id.
        HWND target = l.combo ? NotifyTarget(l.combo) : NotifyTarget(hwnd);
        if (target) {
            SendMessageA(target, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
        }
        // A height of 0 from the receiver becomes 1, since row positions are found by dividing by
        // it.
        l.itemHeight = std::max(1, int(mis.itemHeight));
        l.heightSet = true;
    } else if (!l.heightSet) {
        l.itemHeight = FontHeight(l.font);
    }
}

int Compare(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str());
}

// LB_FINDSTRING: the first item after `after` (wrapping) that starts with `prefix` (exact: equals it),
// without regard to case.
int Find(const ListBox& l, int after, const std::string& text, bool exact) {
    const int n = int(l.items.size());
    for (int k = 1; k <= n; ++k) {
        // Starts one past `after` and wraps, testing `after` itself last. With 5 items and after =
        // 3 the order is 4, 0, 1, 2, 3; a negative `after` starts at item 0.
        int i = ((after < 0 ? -1 : after) + k) % n;
        const std::string& t = l.items[size_t(i)].text;
        // A prefix match needs an item at least as long as the text, and an empty prefix matches
        // the first item tried.
        if (exact ? strcasecmp(t.c_str(), text.c_str()) == 0
                  : (t.size() >= text.size() && strncasecmp(t.c_str(), text.c_str(), text.size()) == 0)) {
            return i;
        }
    }
    return LB_ERR;
}

// Draws one row, or hands it to the owner by WM_DRAWITEM. `text` is the colour the parent chose,
// passed in because drawing a selected row changes the DC's own text colour.
void PaintItem(HWND hwnd, HDC dc, const ListBox& l, int i, RECT r, COLORREF text) {
    const DWORD style = Style(hwnd);
    const Item& it = l.items[size_t(i)];
    // cur is only the caret in multiple and extended lists, so the highlight there comes from the
    // item's own flag.
    const bool selected = MultiSel(style) ? it.selected : i == l.cur;
    const bool focusRect = (l.focused && i == l.cur) || (l.tracking && false);
    if (OwnerDraw(style)) {
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = l.combo ? ODT_COMBOBOX : ODT_LISTBOX;
        dis.CtlID = UINT(GetDlgCtrlID(l.combo ? l.combo : hwnd));
        dis.itemID = UINT(i);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = (selected ? ODS_SELECTED : 0) | (focusRect ? ODS_FOCUS : 0) |
                        (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
        dis.hwndItem = l.combo ? l.combo : hwnd;
        dis.hDC = dc;
        dis.rcItem = r;
        dis.itemData = it.data;
        HWND target = l.combo ? NotifyTarget(l.combo) : NotifyTarget(hwnd);
        if (target) {
            SendMessageA(target, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        }
        return;
    }
    if (selected) {
        FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
        SetTextColor(dc, IsWindowEnabled(hwnd) ? text : GetSysColor(COLOR_GRAYTEXT));
    }
    RECT t = r;
    t.left += 2;
    // DT_NOPREFIX keeps '&' in item text as a plain character instead of a mnemonic underline.
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | ((style & LBS_USETABSTOPS) ? DT_EXPANDTABS : 0);
    DrawTextA(dc, it.text.c_str(), int(it.text.size()), &t, format);
    if (focusRect) {
        DrawFocusRect(dc, &r);
    }
}

void Paint(HWND hwnd, HDC dc) {
    ListBox* l = StateOf<ListBox>(hwnd);
    if (!l) {
        return;
    }
    RECT client;
    GetClientRect(hwnd, &client);
    // The font, colours and background mode set below are undone by RestoreDC, as the DC may
    // belong to the caller.
    int saved = SaveDC(dc);
    SelectObject(dc, ControlFont(l->font));
    HWND colourOf = l->combo ? l->combo : hwnd;
    HBRUSH brush = nullptr;
    // The combo is asked for the colours first; when it answers 0, the usual request through
    // ControlColor is made instead.
    if (l->combo) {
        brush = reinterpret_cast<HBRUSH>(SendMessageA(
            l->combo, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
    }
    if (!brush) {
        brush = ControlColor(colourOf == hwnd ? hwnd : hwnd, WM_CTLCOLORLISTBOX, dc);
    }
    FillRect(dc, &client, brush);
    // Read after the colour request, which may have set it, and before the first row can change
    // it.
    const COLORREF text = GetTextColor(dc);
    SetBkMode(dc, TRANSPARENT);
    // One row more than fits whole, so that a partly visible last row is drawn too.
    const int visible = Visible(hwnd, *l) + 1;
    for (int i = l->top; i < int(l->items.size()) && i < l->top + visible; ++i) {
        RECT r = {client.left, (i - l->top) * l->itemHeight, client.right, (i - l->top + 1) * l->itemHeight};
        PaintItem(hwnd, dc, *l, i, r, text);
    }
    // With no item to carry the focus rectangle, an empty list shows it on the first row's place.
    if (l->items.empty() && l->focused && !OwnerDraw(Style(hwnd))) {
        RECT r = {client.left, 0, client.right, l->itemHeight};
        DrawFocusRect(dc, &r);
    }
    RestoreDC(dc, saved);
}

// Finds the item at a client y. With `clamp` it answers the nearest item; without it, -1 for a
// point above, below or past the last item. An empty list gives -1 either way.
int ItemAt(HWND hwnd, const ListBox& l, int y, bool clamp) {
    const int n = int(l.items.size());
    if (n == 0) {
        return -1;
    }
    // With top 5 and 13-pixel items, y = 30 gives 5 + 30 / 13 = 7. A negative y counts as the row
    // above top.
    int i = l.top + (y >= 0 ? y / std::max(1, l.itemHeight) : -1);
    if (clamp) {
        return std::clamp(i, 0, n - 1);
    }
    RECT r;
    GetClientRect(hwnd, &r);
    return (y < 0 || y >= r.bottom || i >= n) ? -1 : i;
}

// Moves the selection (single selection) or the caret; answers whether the selection changed.
bool Select(HWND hwnd, ListBox& l, int index, bool extend, bool toggle) {
    const DWORD style = Style(hwnd);
    const int n = int(l.items.size());
    if (n == 0 || NoSel(style)) {
        return false;
    }
    // Clamping here lets callers pass an index past either end; the empty list has already left
    // above.
    index = std::clamp(index, 0, n - 1);
    bool changed = false;
    if (!MultiSel(style)) {
        changed = l.cur != index;
        l.cur = index;
    } else if (style & LBS_MULTIPLESEL) {
        l.cur = index;
        if (toggle) {
            l.items[size_t(index)].selected = !l.items[size_t(index)].selected;
            changed = true;
        }
    } else {
        // Extended selection: a plain move selects one item, Shift extends from the anchor, Ctrl toggles.
        if (toggle) {
            l.items[size_t(index)].selected = !l.items[size_t(index)].selected;
            l.anchor = index;
            changed = true;
        } else {
            // A plain move drops a new anchor. Shift keeps the old one, unless none has been set
            // yet.
            if (!extend || l.anchor < 0) {
                l.anchor = index;
            }
            const int a = std::min(l.anchor, index), b = std::max(l.anchor, index);
            // Sets each item to match the range, so items outside it are deselected. With the
            // anchor at 2, extending to 5 selects 2 to 5, and then moving back to 3 leaves 2 to 3.
            for (int i = 0; i < n; ++i) {
                bool want = i >= a && i <= b;
                if (l.items[size_t(i)].selected != want) {
                    l.items[size_t(i)].selected = want;
                    changed = true;
                }
            }
        }
        l.cur = index;
    }
    MakeVisible(hwnd, l, index);
    Repaint(hwnd);
    return changed;
}

// Works out a target index and then moves the selection or just the caret, depending on style,
// Shift and Ctrl. The notification comes last, so the state is not touched after the receiver has
// run.
void KeyDown(HWND hwnd, ListBox& l, WPARAM vk) {
    const int n = int(l.items.size());
    if (n == 0) {
        return;
    }
    const DWORD style = Style(hwnd);
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    int at = l.cur < 0 ? 0 : l.cur;
    int to;
    switch (vk) {
    case VK_UP:
    case VK_LEFT:
        // With no current item, the first arrow key in either direction lands on item 0.
        to = l.cur < 0 ? 0 : at - 1;
        break;
    case VK_DOWN:
    case VK_RIGHT:
        to = l.cur < 0 ? 0 : at + 1;
        break;
    case VK_PRIOR:
        // A page moves one row less than is visible, keeping one row of context: 4 visible rows
        // move by 3.
        to = at - std::max(1, Visible(hwnd, l) - 1);
        break;
    case VK_NEXT:
        to = at + std::max(1, Visible(hwnd, l) - 1);
        break;
    case VK_HOME:
        to = 0;
        break;
    case VK_END:
        to = n - 1;
        break;
    case VK_SPACE:
        // Space toggles the caret item in a multiple-selection list, and with Ctrl in an extended
        // one. In other cases it does nothing.
        if (style & LBS_MULTIPLESEL) {
            if (Select(hwnd, l, at, false, true)) {
                NotifyList(hwnd, l, LBN_SELCHANGE);
            }
        } else if ((style & LBS_EXTENDEDSEL) && ctrl) {
            if (Select(hwnd, l, at, false, true)) {
                NotifyList(hwnd, l, LBN_SELCHANGE);
            }
        }
        return;
    default:
        return;
    }
    to = std::clamp(to, 0, n - 1);
    bool changed;
    // Arrows move only the caret here; Space changes the selection.
    if (style & LBS_MULTIPLESEL) {
        changed = false;
        l.cur = to;
        MakeVisible(hwnd, l, to);
        Repaint(hwnd);
    } else if ((style & LBS_EXTENDEDSEL) && ctrl && !shift) {
        changed = false;
        l.cur = to;
        MakeVisible(hwnd, l, to);
        Repaint(hwnd);
    } else {
        changed = Select(hwnd, l, to, shift, false);
    }
    if (changed) {
        NotifyList(hwnd, l, LBN_SELCHANGE);
    }
}

// Adds an item and answers its index. `sorted` overrides `at`; otherwise a negative `at` appends
// and one past the end is an error.
LRESULT Insert(HWND hwnd, ListBox& l, int at, LPARAM lParam, bool sorted) {
    const DWORD style = Style(hwnd);
    Item it;
    if (HasStrings(style)) {
        it.text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
    } else {
        it.data = ULONG_PTR(lParam);
    }
    const int n = int(l.items.size());
    // Without strings there is nothing to compare, so such a list appends even when it has
    // LBS_SORT.
    if (sorted && HasStrings(style)) {
        at = n;
        for (int i = 0; i < n; ++i) {
            // Stops at the first greater item, so a new item goes after those equal to it.
            // Inserting "b" into "a", "B", "c" gives index 2.
            if (Compare(it.text, l.items[size_t(i)].text) < 0) {
                at = i;
                break;
            }
        }
    } else if (at < 0 || at > n) {
        if (at > n) {
            return LB_ERR;
        }
        at = n;
    }
    l.items.insert(l.items.begin() + at, it);
    // Keeps cur and anchor on the same items: with cur 2, an insertion at 1 makes it 3. A value of
    // -1 is never shifted, since `at` is not negative here.
    if (l.cur >= at) {
        ++l.cur;
    }
    if (l.anchor >= at) {
        ++l.anchor;
    }
    UpdateScroll(hwnd, l);
    Repaint(hwnd);
    return at;
}

// Tells the owner of an owner-drawn list that an item is going away, so it can free what data
// refers to. Call it while the item is still in the list, because data is read from there.
void DeleteItemData(HWND hwnd, const ListBox& l, int i) {
    const DWORD style = Style(hwnd);
    if (!OwnerDraw(style)) {
        return;
    }
    DELETEITEMSTRUCT dis = {};
    dis.CtlType = l.combo ? ODT_COMBOBOX : ODT_LISTBOX;
    dis.CtlID = UINT(GetDlgCtrlID(l.combo ? l.combo : hwnd));
    dis.itemID = UINT(i);
    dis.hwndItem = l.combo ? l.combo : hwnd;
    dis.itemData = l.items[size_t(i)].data;
    HWND target = l.combo ? NotifyTarget(l.combo) : NotifyTarget(hwnd);
    if (target) {
        SendMessageA(target, WM_DELETEITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    }
}

// A drop-down combo list asks its combo box to close (ok: the item under the mouse is chosen).
void CloseCombo(const ListBox& l, bool ok) {
    if (l.combo) {
        // The combo learns the outcome from lParam: 1 accepts the item, 2 cancels.
        SendMessageA(l.combo, CB_SHOWDROPDOWN, FALSE, ok ? 1 : 2);
    }
}

} // namespace

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ListBox* l = StateOf<ListBox>(hwnd);
    // Messages can arrive before WM_NCCREATE and after WM_NCDESTROY, when no state exists; they
    // get the default handling.
    if (!l && msg != WM_NCCREATE) {
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    const DWORD style = Style(hwnd);
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<LPCREATESTRUCTA>(lParam);
        l = new ListBox;
        SetState(hwnd, l);
        l->hasVScroll = (DWORD(cs->style) & WS_VSCROLL) != 0;
        if (DWORD(cs->style) & LBS_COMBOBOX) {
            // For a list created with LBS_COMBOBOX, the creation parameter is the combo's window
            // handle.
            l->combo = static_cast<HWND>(cs->lpCreateParams);
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    case WM_CREATE:
        // The order matters: trimming the height needs the item height, and the scroll range needs
        // both.
        MeasureItems(hwnd, *l);
        FitIntegralHeight(hwnd, *l);
        UpdateScroll(hwnd, *l);
        return 0;
    case WM_NCDESTROY:
        // Owners are told about the remaining items while the list and its window state still
        // exist.
        for (int i = 0; i < int(l->items.size()); ++i) {
            DeleteItemData(hwnd, *l, i);
        }
        // Cleared before the delete, so a later message finds null rather than a freed object.
        SetState<ListBox>(hwnd, nullptr);
        delete l;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_WINDOWPOSCHANGING: {
        auto* wp = reinterpret_cast<LPWINDOWPOS>(lParam);
        // An integral-height list shows whole items only.
        if (!(style & LBS_NOINTEGRALHEIGHT) && !(wp->flags & SWP_NOSIZE) && !l->combo) {
            RECT w, c;
            GetWindowRect(hwnd, &w);
            GetClientRect(hwnd, &c);
            // Borders and any horizontal scroll bar make up the frame, which must not be counted
            // as rows. With a frame of 4, height 100 and 13-pixel items, the client part 96 is cut
            // to 91 and cy becomes 95. A client part no taller than one item is left as it is.
            int frame = (w.bottom - w.top) - c.bottom;
            int client = wp->cy - frame;
            if (client > l->itemHeight) {
                wp->cy = frame + client - client % l->itemHeight;
            }
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    case WM_SIZE:
        UpdateScroll(hwnd, *l);
        Repaint(hwnd);
        return 0;
    case WM_ERASEBKGND:
        // Paint fills the whole client area itself, so erasing first would only cause flicker.
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        // A DC in wParam is drawn into directly; otherwise BeginPaint and EndPaint supply one and
        // validate the window.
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
        l->font = reinterpret_cast<HFONT>(wParam);
        // A new font replaces even a height set by LB_SETITEMHEIGHT, but the measured height of an
        // owner-drawn list stays.
        if (!OwnerDraw(style)) {
            l->heightSet = false;
            MeasureItems(hwnd, *l);
            FitIntegralHeight(hwnd, *l);
        }
        UpdateScroll(hwnd, *l);
        if (lParam) {
            Repaint(hwnd);
        }
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(l->font);
    case WM_ENABLE:
        Repaint(hwnd);
        return 0;
    case WM_GETDLGCODE:
        // Keeps a dialog from using the arrow keys and characters for its own navigation.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
        l->focused = true;
        Repaint(hwnd);
        NotifyList(hwnd, *l, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        l->focused = false;
        if (l->captured && GetCapture() == hwnd) {
            ReleaseCapture();
        }
        l->captured = false;
        Repaint(hwnd);
        NotifyList(hwnd, *l, LBN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (DropDownList(hwnd, *l)) {
            RECT client;
            GetClientRect(hwnd, &client);
            // Captured mouse input arrives in client coordinates even when the press is outside,
            // so the list tests for its own scroll bar itself. A press anywhere else closes the
            // drop-down.
            if (!PtInRect(&client, pt)) {
                POINT screen = pt;
                ClientToScreen(hwnd, &screen);
                LRESULT hit = SendMessageA(hwnd, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
                if (hit == HTVSCROLL) {
                    // The list keeps following the mouse after its scroll bar was used.
                    l->inScroll = true;
                    TrackStandardScrollBar(hwnd, SB_VERT, screen);
                    // Scrolling runs a message loop in which the list may be destroyed, so the
                    // window and its state are checked again.
                    if (IsWindow(hwnd) && (l = StateOf<ListBox>(hwnd)) != nullptr) {
                        l->inScroll = false;
                        if (l->tracking) {
                            SetCapture(hwnd);
                        }
                    }
                } else {
                    CloseCombo(*l, false);
                }
                return 0;
            }
            int i = ItemAt(hwnd, *l, pt.y, false);
            // A press only highlights the item here; the choice is made when the button is
            // released.
            if (i >= 0 && i != l->cur) {
                l->cur = i;
                Repaint(hwnd);
            }
            return 0;
        }
        // A list of its own takes the focus, while a combo's child list gives it to the combo.
        // Both send messages that can destroy the list, hence the new look at the state after
        // each.
        if (!l->combo && GetFocus() != hwnd) {
            SetFocus(hwnd);
            if (!IsWindow(hwnd) || !(l = StateOf<ListBox>(hwnd))) {
                return 0;
            }
        } else if (l->combo && !(style & WS_POPUP)) {
            SetFocus(l->combo);
            if (!IsWindow(hwnd) || !(l = StateOf<ListBox>(hwnd))) {
                return 0;
            }
        }
        int i = ItemAt(hwnd, *l, pt.y, false);
        if (i >= 0) {
            bool changed =
                Select(hwnd, *l, i, (wParam & MK_SHIFT) != 0,
                       (style & LBS_MULTIPLESEL) || ((style & LBS_EXTENDEDSEL) && (wParam & MK_CONTROL)));
            if (changed) {
                NotifyList(hwnd, *l, LBN_SELCHANGE);
            }
        }
        // LBN_SELCHANGE may have destroyed the list, so the state is fetched again before going
        // on.
        if (!IsWindow(hwnd) || !(l = StateOf<ListBox>(hwnd))) {
            return 0;
        }
        // The second click has already selected the item above; it reports LBN_DBLCLK and starts
        // no drag.
        if (msg == WM_LBUTTONDBLCLK) {
            NotifyList(hwnd, *l, LBN_DBLCLK);
            return 0;
        }
        SetCapture(hwnd);
        l->captured = true;
        return 0;
    }
    case WM_MOUSEMOVE: {
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (l->tracking) {
            int i = ItemAt(hwnd, *l, pt.y, false);
            RECT client;
            GetClientRect(hwnd, &client);
            // While tracking, the highlight follows the mouse with no button held and no
            // notification sent.
            if (i >= 0 && PtInRect(&client, pt) && i != l->cur) {
                l->cur = i;
                Repaint(hwnd);
            }
            return 0;
        }
        // Dragging moves the selection or extends it from the anchor. Multiple-selection lists are
        // left out, as each click there toggles one item.
        if (l->captured && !(style & LBS_MULTIPLESEL)) {
            RECT client;
            GetClientRect(hwnd, &client);
            int i;
            if (pt.y < 0) {
                // Above the list, each mouse move goes to the item just before top, and Select
                // then scrolls it into view.
                i = std::max(0, l->top - 1);
            } else if (pt.y >= client.bottom) {
                // Below the list, it takes the first row past the whole ones: top 0 with 4 visible
                // selects item 4, and top becomes 1.
                i = std::min(int(l->items.size()) - 1, l->top + Visible(hwnd, *l));
            } else {
                i = ItemAt(hwnd, *l, pt.y, true);
            }
            if (i >= 0 && Select(hwnd, *l, i, true, false)) {
                NotifyList(hwnd, *l, LBN_SELCHANGE);
            }
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        if (DropDownList(hwnd, *l)) {
            POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            RECT client;
            GetClientRect(hwnd, &client);
            // A release off the items leaves the drop-down open.
            if (PtInRect(&client, pt) && ItemAt(hwnd, *l, pt.y, false) >= 0) {
                // cur is set before the combo is told to close, so that it already names the
                // chosen item.
                l->cur = ItemAt(hwnd, *l, pt.y, false);
                CloseCombo(*l, true);
            }
            return 0;
        }
        if (l->captured) {
            // Cleared first, because ReleaseCapture sends WM_CAPTURECHANGED back to this
            // procedure.
            l->captured = false;
            if (GetCapture() == hwnd) {
                ReleaseCapture();
            }
        }
        return 0;
    }
    case WM_CAPTURECHANGED:
        l->captured = false;
        // Losing the mouse while dropped down closes the list, unless its own scroll bar took it.
        if (l->tracking && !l->inScroll && reinterpret_cast<HWND>(lParam) != hwnd) {
            CloseCombo(*l, false);
        }
        return 0;
    case WM_KEYDOWN:
        KeyDown(hwnd, *l, wParam);
        return 0;
    case WM_CHAR: {
        unsigned char c = static_cast<unsigned char>(wParam);
        if (c < 0x20 || !HasStrings(style)) {
            return 0;
        }
        // The search begins after the current item, so typing the same letter again steps through
        // the items that start with it and wraps round.
        int i = Find(*l, l->cur, std::string(1, char(c)), false);
        if (i >= 0 && Select(hwnd, *l, i, false, false)) {
            NotifyList(hwnd, *l, LBN_SELCHANGE);
        }
        return 0;
    }
    case WM_VSCROLL: {
        SCROLLINFO si = {sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
        // The new top may leave the valid range in the cases below; UpdateScroll clamps it.
        // SB_BOTTOM relies on this: 10 items with 4 visible ask for 10 and get 6.
        int top = l->top;
        switch (LOWORD(wParam)) {
        case SB_LINEUP:
            --top;
            break;
        case SB_LINEDOWN:
            ++top;
            break;
        case SB_PAGEUP:
            top -= std::max(1, Visible(hwnd, *l) - 1);
            break;
        case SB_PAGEDOWN:
            top += std::max(1, Visible(hwnd, *l) - 1);
            break;
        case SB_TOP:
            top = 0;
            break;
        case SB_BOTTOM:
            top = int(l->items.size());
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            // Asks for the tracking position, as the one packed into wParam has only 16 bits.
            GetScrollInfo(hwnd, SB_VERT, &si);
            top = si.nTrackPos;
            break;
        default:
            return 0;
        }
        if (top != l->top) {
            l->top = top;
            UpdateScroll(hwnd, *l);
            Repaint(hwnd);
        }
        return 0;
    }
    case WM_MOUSEWHEEL: {
        // The cast to short keeps the sign: 240 is two notches and moves up 6 items, while -120
        // moves down 3.
        int notches = short(HIWORD(wParam)) / WHEEL_DELTA;
        l->top -= 3 * notches;
        UpdateScroll(hwnd, *l);
        Repaint(hwnd);
        return 0;
    }
    case LBCB_STARTTRACK:
        l->tracking = true;
        return 0;
    case LBCB_ENDTRACK:
        l->tracking = false;
        return 0;
    case LB_ADDSTRING:
        // Only LB_ADDSTRING sorts; LB_INSERTSTRING puts the item where the caller says even with
        // LBS_SORT.
        return Insert(hwnd, *l, -1, lParam, (style & LBS_SORT) != 0);
    case LB_INSERTSTRING:
        return Insert(hwnd, *l, int(wParam), lParam, false);
    case LB_DELETESTRING: {
        int i = int(wParam);
        if (i < 0 || i >= int(l->items.size())) {
            return LB_ERR;
        }
        // Must come before the erase, which destroys the item the message describes.
        DeleteItemData(hwnd, *l, i);
        l->items.erase(l->items.begin() + i);
        // Deleting the selected item leaves a single-selection list without a selection. Deleting
        // an earlier one shifts the index: cur 5 becomes 4 when item 2 goes.
        if (l->cur == i && !MultiSel(style)) {
            l->cur = -1;
        } else if (l->cur > i) {
            --l->cur;
        }
        if (l->anchor >= int(l->items.size())) {
            l->anchor = -1;
        }
        UpdateScroll(hwnd, *l);
        Repaint(hwnd);
        return LRESULT(l->items.size());
    }
    case LB_RESETCONTENT:
        for (int i = 0; i < int(l->items.size()); ++i) {
            DeleteItemData(hwnd, *l, i);
        }
        l->items.clear();
        l->cur = l->anchor = -1;
        l->top = 0;
        UpdateScroll(hwnd, *l);
        Repaint(hwnd);
        return 0;
    case LB_GETCOUNT:
        return LRESULT(l->items.size());
    case LB_SETCURSEL: {
        if (MultiSel(style)) {
            return LB_ERR;
        }
        int i = int(wParam);
        // An index of -1 or one out of range clears the selection, and both answer LB_ERR.
        if (i < -1 || i >= int(l->items.size())) {
            i = -1;
        }
        l->cur = i;
        MakeVisible(hwnd, *l, i);
        Repaint(hwnd);
        return i < 0 ? LB_ERR : i;
    }
    case LB_GETCURSEL:
        if (MultiSel(style)) {
            return l->cur;
        }
        return l->cur;
    case LB_GETTEXT: {
        int i = int(wParam);
        if (i < 0 || i >= int(l->items.size()) || !lParam) {
            return LB_ERR;
        }
        // Without strings the buffer receives the item's value, and the answer is its size in
        // bytes.
        if (!HasStrings(style)) {
            ULONG_PTR d = l->items[size_t(i)].data;
            std::memcpy(reinterpret_cast<void*>(lParam), &d, sizeof d);
            return sizeof d;
        }
        const std::string& t = l->items[size_t(i)].text;
        // The terminator is copied as well, so the caller's buffer needs one byte more than
        // LB_GETTEXTLEN answers.
        std::memcpy(reinterpret_cast<char*>(lParam), t.c_str(), t.size() + 1);
        return LRESULT(t.size());
    }
    case LB_GETTEXTLEN: {
        int i = int(wParam);
        if (i < 0 || i >= int(l->items.size())) {
            return LB_ERR;
        }
        return HasStrings(style) ? LRESULT(l->items[size_t(i)].text.size()) : LRESULT(sizeof(ULONG_PTR));
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
        if (!lParam || l->items.empty()) {
            return LB_ERR;
        }
        return Find(*l, int(wParam), reinterpret_cast<LPCSTR>(lParam), msg == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
        if (!lParam || l->items.empty() || MultiSel(style)) {
            return LB_ERR;
        }
        int i = Find(*l, int(wParam), reinterpret_cast<LPCSTR>(lParam), false);
        // The found item becomes the selection without LBN_SELCHANGE; when nothing matches, the
        // old selection stays.
        if (i >= 0) {
            l->cur = i;
            MakeVisible(hwnd, *l, i);
            Repaint(hwnd);
        }
        return i;
    }
    case LB_GETTOPINDEX:
        return l->top;
    case LB_SETTOPINDEX:
        // Index 0 is accepted even for an empty list.
        if (int(wParam) < 0 || int(wParam) >= std::max(1, int(l->items.size()))) {
            return LB_ERR;
        }
        l->top = int(wParam);
        // May lower the requested top: asking for 8 with 10 items and 4 visible gives 6.
        UpdateScroll(hwnd, *l);
        Repaint(hwnd);
        return 0;
    case LB_GETSEL: {
        int i = int(wParam);
        if (i < 0 || i >= int(l->items.size())) {
            return LB_ERR;
        }
        return MultiSel(style) ? (l->items[size_t(i)].selected ? 1 : 0) : (i == l->cur ? 1 : 0);
    }
    case LB_SETSEL: {
        if (!MultiSel(style)) {
            return LB_ERR;
        }
        int i = int(lParam);
        // An index of -1 sets or clears all the items and leaves the caret where it is.
        if (i == -1) {
            for (Item& it : l->items) {
                it.selected = wParam != 0;
            }
        } else if (i >= 0 && i < int(l->items.size())) {
            l->items[size_t(i)].selected = wParam != 0;
            l->cur = i;
        } else {
            return LB_ERR;
        }
        Repaint(hwnd);
        return 0;
    }
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX: {
        if (!MultiSel(style)) {
            return LB_ERR;
        }
        int a, b;
        bool on;
        // LB_SELITEMRANGE packs both ends into lParam and takes on or off from wParam. The EX form
        // has one end in each parameter and uses their order instead: 2, 5 selects items 2 to 5,
        // and 5, 2 deselects them.
        if (msg == LB_SELITEMRANGE) {
            a = LOWORD(lParam);
            b = HIWORD(lParam);
            on = wParam != 0;
        } else {
            a = int(wParam);
            b = int(lParam);
            on = a <= b;
        }
        if (a > b) {
            std::swap(a, b);
        }
        // Both ends are cut to the existing items, so a range reaching past the list is not an
        // error.
        for (int i = std::max(a, 0); i <= b && i < int(l->items.size()); ++i) {
            l->items[size_t(i)].selected = on;
        }
        Repaint(hwnd);
        return 0;
    }
    case LB_GETSELCOUNT: {
        if (!MultiSel(style)) {
            return LB_ERR;
        }
        return LRESULT(
            std::count_if(l->items.begin(), l->items.end(), [](const Item& it) { return it.selected; }));
    }
    case LB_GETSELITEMS: {
        if (!MultiSel(style)) {
            return LB_ERR;
        }
        auto* out = reinterpret_cast<LPINT>(lParam);
        int n = 0;
        // Writes the selected indexes in ascending order and stops at the capacity given in
        // wParam. A null buffer only counts, up to the same limit.
        for (int i = 0; i < int(l->items.size()) && n < int(wParam); ++i) {
            if (l->items[size_t(i)].selected) {
                if (out) {
                    out[n] = i;
                }
                ++n;
            }
        }
        return n;
    }
    case LB_GETITEMDATA: {
        int i = int(wParam);
        if (i < 0 || i >= int(l->items.size())) {
            return LB_ERR;
        }
        return LRESULT(l->items[size_t(i)].data);
    }
    case LB_SETITEMDATA: {
        int i = int(wParam);
        if (i < 0 || i >= int(l->items.size())) {
            return LB_ERR;
        }
        l->items[size_t(i)].data = ULONG_PTR(lParam);
        return TRUE;
    }
    case LB_GETITEMRECT: {
        int i = int(wParam);
        // Item 0 of an empty list is allowed and gives the place of the first row. A scrolled-out
        // item gives a rectangle outside the client area: item 1 with top 3 and 13-pixel rows
        // starts at -26.
        if (!lParam || i < 0 || (i >= int(l->items.size()) && !(i == 0 && l->items.empty()))) {
            return LB_ERR;
        }
        RECT client;
        GetClientRect(hwnd, &client);
        *reinterpret_cast<LPRECT>(lParam) = {client.left, (i - l->top) * l->itemHeight, client.right,
                                             (i - l->top + 1) * l->itemHeight};
        return 1;
    }
    case LB_GETITEMHEIGHT:
        return l->itemHeight;
    case LB_SETITEMHEIGHT:
        // Heights from 1 to 255 are accepted; 0 would break the row arithmetic.
        if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255) {
            return LB_ERR;
        }
        l->itemHeight = LOWORD(lParam);
        l->heightSet = true;
        UpdateScroll(hwnd, *l);
        Repaint(hwnd);
        return 0;
    case LB_ITEMFROMPOINT: {
        int y = GET_Y_LPARAM(lParam);
        int i = ItemAt(hwnd, *l, y, true);
        RECT client;
        GetClientRect(hwnd, &client);
        POINT pt = {GET_X_LPARAM(lParam), y};
        bool outside = !PtInRect(&client, pt) || ItemAt(hwnd, *l, y, false) < 0;
        // The low word is the nearest item, 0 for an empty list, and the high word is 1 when the
        // point is not on an item.
        return MAKELONG(WORD(std::max(i, 0)), outside ? 1 : 0);
    }
    case LB_GETCARETINDEX:
        return l->cur;
    case LB_SETCARETINDEX:
        if (int(wParam) < 0 || int(wParam) >= int(l->items.size())) {
            return LB_ERR;
        }
        l->cur = int(wParam);
        MakeVisible(hwnd, *l, l->cur);
        Repaint(hwnd);
        return 0;
    case LB_GETANCHORINDEX:
        return l->anchor;
    case LB_SETANCHORINDEX:
        l->anchor = int(wParam);
        return 0;
    case LB_GETHORIZONTALEXTENT:
        return l->horizontalExtent;
    case LB_SETHORIZONTALEXTENT:
        l->horizontalExtent = int(wParam);
        return 0;
    case LB_SETTABSTOPS:
    case LB_SETCOLUMNWIDTH:
        return TRUE;
    case LB_INITSTORAGE:
        // wParam counts additional items; the storage grows now, and the list's contents do not
        // change.
        l->items.reserve(l->items.size() + size_t(wParam));
        return LRESULT(l->items.capacity());
    case LB_SETCOUNT:
    case LB_DIR:
    case LB_ADDFILE:
        return LB_ERR;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Registers two system classes that share one window procedure. The extra bytes hold the state
// pointer, and without CS_DBLCLKS the lists would get no WM_LBUTTONDBLCLK.
void RegisterListBoxClasses() {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS | CS_PARENTDC;
    wc.lpfnWndProc = ListBoxProc;
    wc.cbWndExtra = kExtraBytes;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = WC_LISTBOXA;
    platform::user::RegisterSystemClass(wc, kListBoxAtom);
    // The combo list reuses the other settings. CS_SAVEBITS suits a short-lived popup, as the
    // screen area beneath it can be restored without a repaint.
    wc.style = CS_DBLCLKS | CS_SAVEBITS;
    wc.lpszClassName = "ComboLBox";
    platform::user::RegisterSystemClass(wc, kComboLBoxAtom);
}

} // namespace platform::controls::detail
