// The menu loop: popup menus shown as top-level windows of class "#32768", the menu bar's loop, the
// window menu, keyboard and mouse navigation, owner-drawn items and the notifications to the owner.
//
// A popup window has a 3-pixel frame on each side (its non-client area); its client area holds the
// items from (0,0), so the items start at (3,3) of the window. Items are laid out in columns, a new
// column at each MFT_MENUBREAK/MFT_MENUBARBREAK item; a column is as wide as its widest measured item
// plus 12 (the check-mark column), with 4 pixels between columns; the client height is the tallest
// column's. Owner-drawn items are measured with WM_MEASUREITEM (all of them, in item order) before the
// window is created and drawn with WM_DRAWITEM into the popup window's DC.
#include "platform/win32/kernel/kernel.h"
#include "platform/win32/user/user_menu.h"

#include <algorithm>
#include <cctype>

namespace platform::user::detail {
namespace {

// The same margin is used in three places that must agree: OpenLevel adds it twice to the client
// size, WM_NCCALCSIZE takes it off again, and WM_NCPAINT fills it with a 2-pixel raised edge plus
// a 1-pixel frame.
constexpr int kFrame = 3;
constexpr int kCheckColumn = 12;
constexpr int kColumnGap = 4;
// Identifies the show-delay timer on a popup window, so that WM_TIMER in PopupMenuWndProc can tell
// it from other timers.
constexpr UINT_PTR kShowTimer = 0x4D4E;

// One open popup. In Loop::levels the first entry is the outermost popup and each later one was
// opened from an item of the entry before it. hwnd stays null while the window is still being
// created.
struct Level {
    HMENU menu = nullptr;
    HWND hwnd = nullptr;
    int selected = -1;
    int parentIndex = -1; // the item above that opened it (a bar item for the first level of the bar)
    SIZE client = {0, 0};
    int pendingOpen = -1; // item whose submenu opens when the show delay has passed
};

// State of the one running menu loop. Input handlers record the outcome in done, chosen and
// command; RunLoop tests done between messages, and the command is posted after Finish has closed
// the popups.
struct Loop {
    bool active = false;
    HWND owner = nullptr;
    UINT flags = 0;
    bool popupMode = false; // TrackPopupMenu (else the menu bar)
    HWND barWindow = nullptr;
    int barSelected = -1;
    bool barOpen = false;
    std::vector<Level> levels;
    bool done = false;
    bool chosen = false;
    UINT command = 0;
    bool commandSys = false;
    POINT chosenPt = {0, 0};
    // Limits WM_ENTERIDLE to one per wait; RunLoop clears it after each message it receives.
    bool idleSent = false;
};

// There is a single instance, so the entry functions refuse to start a menu while active is set.
Loop g;

// The menu bar runs with flags 0 and therefore notifies. TPM_NONOTIFY does not hold back
// WM_MEASUREITEM, WM_DRAWITEM or WM_MENUCHAR, which are sent without this test.
bool Notify() {
    return !(g.flags & TPM_NONOTIFY);
}

// The handle is looked up for each send because an earlier handler may have destroyed the owner.
// The result is then 0, which HandleMnemonic treats as an unhandled character.
LRESULT SendOwner(UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* o = FromHandle(g.owner);
    return o ? Send(o, msg, wParam, lParam) : 0;
}

bool IsSysMenu(HMENU menu) {
    return SystemMenuOwner(menu) != nullptr;
}

int ItemHeightDefault() {
    const Profile& p = SystemProfile();
    return std::max<int>(TextSize(" ").cy + 4, p.cyMenuCheck + 4);
}

// Grayed items count as selectable, so the keyboard can rest on them; whether they can be carried
// out is the separate test in Enabled.
bool Selectable(const MenuItem& it) {
    return !(it.type & MFT_SEPARATOR);
}

bool Enabled(const MenuItem& it) {
    return !(it.state & (MF_GRAYED | MF_DISABLED));
}

// Measures the items and lays them out in columns; the client size.
SIZE LayoutPopup(Menu* m) {
    // Two passes are needed: the first measures, the second places. A column's width is known only
    // after its last item has been seen.
    std::vector<SIZE> sizes(m->items.size());
    int defaultHeight = ItemHeightDefault();
    for (size_t i = 0; i < m->items.size(); ++i) {
        MenuItem& it = m->items[i];
        SIZE sz = {0, defaultHeight};
        if (it.type & MFT_OWNERDRAW) {
            // The owner receives width 0 and the default height. An owner that leaves the
            // structure alone, or no longer exists, thus gives an item of default height.
            MEASUREITEMSTRUCT mis = {ODT_MENU, 0, it.id, 0, static_cast<UINT>(defaultHeight), it.data};
            SendOwner(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
            sz = {static_cast<LONG>(mis.itemWidth), static_cast<LONG>(mis.itemHeight)};
        } else if (it.type & MFT_SEPARATOR) {
            sz = {0, SystemProfile().cyMenu / 2};
        } else if (it.type & MFT_BITMAP) {
            BITMAP bm = {};
            // If the bitmap can't be read, the item keeps width 0 and the default height.
            if (it.bitmap && GetObjectA(it.bitmap, sizeof bm, &bm)) {
                sz = {bm.bmWidth, std::max<LONG>(bm.bmHeight, defaultHeight)};
            }
        } else {
            size_t tab = it.text.find('\t');
            std::string label = tab == std::string::npos ? it.text : it.text.substr(0, tab);
            // With a 40-pixel label, w is 2 + 40 + 2 + 12 = 56 and the column becomes 68 wide.
            // PaintItem insets the text by 14 on both sides, which leaves exactly 40. A 30-pixel
            // shortcut adds 12 + 30, so the column is 110 and the text area 82: label, a 12-pixel
            // gap and shortcut.
            int w = 2 + TextSize(label).cx + 2 + kCheckColumn;
            if (tab != std::string::npos) {
                w += kCheckColumn + TextSize(it.text.substr(tab + 1)).cx;
            }
            sz.cx = w;
        }
        sizes[i] = sz;
    }
    int x = 0, y = 0, columnWidth = 0, height = 0;
    size_t columnStart = 0;
    // Gives the items from columnStart up to end the same left and right edges. It captures by
    // reference, so it must run before x, columnWidth and columnStart move on to the next column.
    auto finishColumn = [&](size_t end) {
        for (size_t k = columnStart; k < end; ++k) {
            m->items[k].rect.left = x;
            m->items[k].rect.right = x + columnWidth;
        }
    };
    for (size_t i = 0; i < m->items.size(); ++i) {
        MenuItem& it = m->items[i];
        // A break on the first item is ignored, otherwise an empty column would come first. With
        // measured widths of 50 and 30 and a break on the second item, the columns are 62 and 42
        // wide, the second starts at 62 + 4 = 66, and the client width is 108.
        if (i > 0 && (it.type & (MFT_MENUBREAK | MFT_MENUBARBREAK))) {
            finishColumn(i);
            x += columnWidth + kColumnGap;
            columnWidth = 0;
            y = 0;
            columnStart = i;
        }
        columnWidth = std::max<int>(columnWidth, sizes[i].cx + kCheckColumn);
        it.rect.top = y;
        it.rect.bottom = y + sizes[i].cy;
        y = it.rect.bottom;
        height = std::max(height, y);
    }
    finishColumn(m->items.size());
    return {x + columnWidth, height};
}

// Returns -1 for a popup that is still being created or already being closed: its level has no
// hwnd yet, or CloseLevelsFrom has removed it before destroying the window.
int LevelOfWindow(HWND hwnd) {
    for (size_t i = 0; i < g.levels.size(); ++i) {
        if (g.levels[i].hwnd == hwnd) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void DrawCheck(HDC dc, const RECT& box, bool radio, COLORREF colour) {
    int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    if (radio) {
        HBRUSH brush = CreateSolidBrush(colour);
        HGDIOBJ oldBrush = SelectObject(dc, brush);
        Ellipse(dc, cx - 3, cy - 3, cx + 3, cy + 3);
        SelectObject(dc, oldBrush);
        DeleteObject(brush);
    } else {
        // Draws the same tick three times, each one pixel lower, to make it three pixels thick.
        for (int k = 0; k < 3; ++k) {
            MoveToEx(dc, cx - 3, cy - 1 + k, nullptr);
            LineTo(dc, cx - 1, cy + 1 + k);
            LineTo(dc, cx + 4, cy - 4 + k);
        }
    }
    // The old pen goes back first, because a GDI object should not be deleted while it is selected
    // into a DC.
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

void DrawArrow(HDC dc, const RECT& box, COLORREF colour) {
    int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    // Four vertical strokes of 7, 5, 3 and 1 pixels form a triangle pointing right. LineTo leaves
    // out its end point, so the last stroke, from cy to cy + 1, is one pixel.
    for (int k = 0; k < 4; ++k) {
        MoveToEx(dc, cx - 2 + k, cy - 3 + k, nullptr);
        LineTo(dc, cx - 2 + k, cy + 4 - k);
    }
    SelectObject(dc, old);
    DeleteObject(pen);
}

// Serves both the full paint and the repaint of a single item. The highlight comes from
// level.selected, so callers must update that field before painting; action matters only to
// owner-drawn items.
void PaintItem(const Level& level, Menu* m, int i, HDC dc, UINT action) {
    const MenuItem& it = m->items[i];
    RECT r = it.rect;
    bool selected = i == level.selected;
    bool grayed = !Enabled(it);
    if (it.type & MFT_OWNERDRAW) {
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = ODT_MENU;
        dis.itemID = it.id;
        dis.itemAction = action;
        dis.itemState =
            (selected ? ODS_SELECTED : 0) | ((it.state & MF_GRAYED) ? ODS_GRAYED : 0) |
            ((it.state & MF_DISABLED) ? ODS_DISABLED : 0) | ((it.state & MF_CHECKED) ? ODS_CHECKED : 0) |
            ((it.state & MF_DEFAULT) ? ODS_DEFAULT : 0) | (SystemProfile().keyboardCues ? 0 : ODS_NOACCEL);
        // For menus, WM_DRAWITEM carries the menu handle in the window field.
        dis.hwndItem = reinterpret_cast<HWND>(m->handle);
        dis.hDC = dc;
        dis.rcItem = r;
        dis.itemData = it.data;
        SendOwner(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
        return;
    }
    FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
    if (it.type & MFT_SEPARATOR) {
        RECT line = r;
        // Centres the two-pixel etched line: in a separator 10 pixels high it starts 5 - 1 = 4
        // pixels down.
        line.top += (r.bottom - r.top) / 2 - 1;
        line.left += 1;
        line.right -= 1;
        DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
        return;
    }
    // A grayed item gets gray text only while it is highlighted. Otherwise it gets the normal menu
    // colour here, and the etched flag passed to DrawMenuText marks it as grayed.
    COLORREF text =
        selected ? GetSysColor(grayed ? COLOR_GRAYTEXT : COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_MENUTEXT);
    if (it.state & MF_CHECKED) {
        RECT box = {r.left, r.top, r.left + kCheckColumn + 2, r.bottom};
        DrawCheck(dc, box, (it.type & MFT_RADIOCHECK) != 0, text);
    }
    if (it.sub) {
        RECT box = {r.right - kCheckColumn, r.top, r.right, r.bottom};
        DrawArrow(dc, box, text);
    }
    HGDIOBJ oldFont = SelectObject(dc, MenuFont());
    SetTextColor(dc, text);
    // Label and shortcut share this rectangle, one aligned left and the other right, so shortcuts
    // line up along the right side of the column.
    RECT t = {r.left + kCheckColumn + 2, r.top, r.right - kCheckColumn - 2, r.bottom};
    size_t tab = it.text.find('\t');
    std::string label = tab == std::string::npos ? it.text : it.text.substr(0, tab);
    bool etched = grayed && !selected;
    DrawMenuText(dc, label, t, DT_SINGLELINE | DT_LEFT | DT_VCENTER, etched);
    if (tab != std::string::npos) {
        DrawMenuText(dc, it.text.substr(tab + 1), t, DT_SINGLELINE | DT_RIGHT | DT_VCENTER, etched);
    }
    SelectObject(dc, oldFont);
}

// Draws straight into the window without invalidating it. A negative item is accepted, which lets
// Select pass "no selection" for the old or new item; the upper bound is checked because the owner
// may have removed items meanwhile.
void RepaintItem(int levelIndex, int item) {
    if (levelIndex < 0 || item < 0) {
        return;
    }
    const Level& level = g.levels[levelIndex];
    Menu* m = MenuOf(level.menu);
    if (!m || item >= static_cast<int>(m->items.size()) || !FromHandle(level.hwnd)) {
        return;
    }
    HDC dc = GetDC(level.hwnd);
    PaintItem(level, m, item, dc, ODA_SELECT);
    ReleaseDC(level.hwnd, dc);
}

UINT MenuSelectFlags(const MenuItem& it, HMENU menu, bool mouse) {
    // The item's state and type bits are passed through unchanged. MF_POPUP tells the owner that
    // the id in the same message is an item position and not a command.
    UINT f = MF_HILITE | (it.state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)) |
             (it.type & (MFT_OWNERDRAW | MFT_BITMAP | MFT_SEPARATOR));
    if (it.sub) {
        f |= MF_POPUP;
    }
    if (mouse) {
        f |= MF_MOUSESELECT;
    }
    if (IsSysMenu(menu)) {
        f |= MF_SYSMENU;
    }
    return f;
}

// Keeps the first n levels and closes the others from the deepest up: with three open and n = 1,
// level 2 goes before level 1. The entry is copied and removed before DestroyWindow and the
// notification, since both can run code that looks at g.levels.
void CloseLevelsFrom(size_t n) {
    while (g.levels.size() > n) {
        Level level = g.levels.back();
        g.levels.pop_back();
        if (Window* w = FromHandle(level.hwnd)) {
            DestroyWindow(w->hwnd);
        }
        if (Notify()) {
            SendOwner(WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(level.menu),
                      MAKELPARAM(0, IsSysMenu(level.menu) ? MF_SYSMENU : 0));
        }
    }
}

// The common path for changing the selection of a popup, by mouse, keyboard or WM_MENUCHAR. It
// closes submenus that no longer belong, cancels a pending one, repaints the two items and tells
// the owner.
void Select(int levelIndex, int item, bool mouse) {
    Level& level = g.levels[levelIndex];
    Menu* m = MenuOf(level.menu);
    if (!m) {
        return;
    }
    // Separators and positions past the end become "no selection", so callers may pass an index
    // they have not checked.
    if (item >= static_cast<int>(m->items.size()) || (item >= 0 && !Selectable(m->items[item]))) {
        item = -1;
    }
    // A submenu opened by another item is closed even when the selection turns out to be
    // unchanged. If item is the one that opened it, it stays, so the pointer can return from a
    // submenu to its parent item without closing it.
    if (static_cast<size_t>(levelIndex + 1) < g.levels.size() &&
        g.levels[levelIndex + 1].parentIndex != item) {
        CloseLevelsFrom(levelIndex + 1);
    }
    if (level.selected == item) {
        return;
    }
    int old = level.selected;
    // Set before the repaints, because PaintItem compares against it: the old item then loses its
    // highlight and the new one gains it.
    level.selected = item;
    level.pendingOpen = -1;
    if (FromHandle(level.hwnd)) {
        KillTimer(level.hwnd, kShowTimer);
    }
    RepaintItem(levelIndex, old);
    RepaintItem(levelIndex, item);
    if (item >= 0 && Notify()) {
        const MenuItem& it = m->items[item];
        // WM_MENUSELECT identifies an item with a submenu by its position and other items by their
        // command id.
        WPARAM id = it.sub ? static_cast<WPARAM>(item) : it.id;
        SendOwner(WM_MENUSELECT, MAKEWPARAM(id, MenuSelectFlags(it, level.menu, mouse)),
                  reinterpret_cast<LPARAM>(level.menu));
    }
}

// Prepares, places and shows one popup and adds it to g.levels. False means that no level was
// added, though the owner may already have received WM_INITMENUPOPUP.
bool OpenLevel(HMENU menu, POINT at, int parentIndex, const RECT* avoid, bool alignRight) {
    Menu* m = MenuOf(menu);
    if (!m) {
        return false;
    }
    if (Notify()) {
        // The window menu's item states are brought up to date before the owner is told, so the
        // owner's handler has the last word.
        if (Window* sysOwner = SystemMenuOwner(menu)) {
            UpdateSystemMenuStates(sysOwner, menu);
        }
        SendOwner(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
                  MAKELPARAM(parentIndex < 0 ? 0 : parentIndex, IsSysMenu(menu) ? 1 : 0));
        // The handler may have changed or destroyed the menu, or ended the loop, so the pointer is
        // fetched again. Measuring has to wait until now for the same reason.
        m = MenuOf(menu);
        if (!m || !g.active) {
            return false;
        }
    } else if (Window* sysOwner = SystemMenuOwner(menu)) {
        UpdateSystemMenuStates(sysOwner, menu);
    }
    if (m->items.empty()) {
        return false;
    }
    SIZE client = LayoutPopup(m);
    int width = client.cx + 2 * kFrame, height = client.cy + 2 * kFrame;
    const gdi::Surface& screen = ScreenSurface();
    int x = at.x, y = at.y;
    // The alignment flags apply to the first popup of TrackPopupMenu only. For a popup 100 wide at
    // x = 300, centring gives 250 and right alignment 200.
    if (g.levels.empty() && g.popupMode) {
        if (g.flags & TPM_CENTERALIGN) {
            x -= width / 2;
        } else if (g.flags & TPM_RIGHTALIGN) {
            x -= width;
        }
        if (g.flags & TPM_VCENTERALIGN) {
            y -= height / 2;
        } else if (g.flags & TPM_BOTTOMALIGN) {
            y -= height;
        }
    }
    if (alignRight) {
        x -= width;
    }
    // Keep it on the screen, flipping past the rectangle it must not cover.
    if (x + width > screen.width) {
        x = avoid ? avoid->left - width : screen.width - width;
    }
    if (y + height > screen.height) {
        // Only a first-level popup flips above the rectangle, as for a bar near the bottom edge. A
        // submenu slides up instead: 200 high at y = 500 on a 600-pixel screen, it starts at 400.
        y = avoid && !alignRight && g.levels.empty() ? avoid->top - height : screen.height - height;
    }
    // Done last, so that a popup larger than the screen still shows its top left corner.
    x = std::max(0, x);
    y = std::max(0, y);

    Level level;
    level.menu = menu;
    level.parentIndex = parentIndex;
    level.client = client;
    // The level is added before the window exists, because creation can run other code that closes
    // levels. From here on it is reached by index, and the size test after CreateWindowExA detects
    // that it has been removed.
    g.levels.push_back(level);
    size_t index = g.levels.size() - 1;
    // The menu handle travels as the creation parameter, which WM_NCCREATE stores in the window.
    // The window is created hidden so that painting waits until its level knows the hwnd. 0x8000
    // is 32768, the atom of the menu class.
    HWND hwnd = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE,
                                MAKEINTATOM(0x8000), "", WS_POPUP | WS_CLIPSIBLINGS, x, y, width, height,
                                g.owner, nullptr, nullptr, menu);
    if (!hwnd || index >= g.levels.size()) {
        if (index < g.levels.size()) {
            g.levels.pop_back();
        }
        return false;
    }
    g.levels[index].hwnd = hwnd;
    // Shown without activation, so the owner's window stays the active one while the menu is up.
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    return true;
}

// Opens the submenu of the selected item of a level, next to the item.
bool OpenSubmenu(int levelIndex, bool selectFirst) {
    // True means that the submenu is open, whether or not this call opened it. False tells the
    // callers, for example the Enter key, to treat the item as a plain command.
    Level& level = g.levels[levelIndex];
    Menu* m = MenuOf(level.menu);
    if (!m || level.selected < 0) {
        return false;
    }
    const MenuItem& it = m->items[level.selected];
    if (!it.sub || !Enabled(it)) {
        return false;
    }
    if (static_cast<size_t>(levelIndex + 1) < g.levels.size()) {
        if (g.levels[levelIndex + 1].parentIndex == level.selected) {
            return true;
        }
        CloseLevelsFrom(levelIndex + 1);
    }
    RECT wr;
    GetWindowRect(level.hwnd, &wr);
    RECT item = it.rect;
    // The frame terms cancel out, so the submenu overlaps its parent by one frame width and its
    // first row lines up with the item. For a parent at (100,50) and an item with right 120 and
    // top 34, it opens at (220,84); its rows start at 87, which is also where the item starts.
    POINT at = {wr.left + kFrame + item.right - kFrame, wr.top + kFrame + item.top - kFrame};
    RECT avoid = {wr.left + kFrame, wr.top, wr.right - kFrame, wr.bottom};
    // Both values are copied because OpenLevel adds to g.levels, which may move the level, and
    // runs owner code that may change the items.
    HMENU sub = it.sub;
    int parent = level.selected;
    bool opened = OpenLevel(sub, at, parent, &avoid, false);
    // Keyboard callers ask for a first selection; mouse callers don't, so nothing is highlighted
    // until the pointer enters the new popup.
    if (opened && selectFirst) {
        Menu* sm = MenuOf(sub);
        for (size_t i = 0; sm && i < sm->items.size(); ++i) {
            if (Selectable(sm->items[i])) {
                Select(static_cast<int>(g.levels.size()) - 1, static_cast<int>(i), false);
                break;
            }
        }
    }
    return opened;
}

// Records the choice and does nothing else. Submenu items, grayed items and separators are
// refused, and the loop goes on.
void Choose(int levelIndex, int item) {
    Menu* m = MenuOf(g.levels[levelIndex].menu);
    if (!m || item < 0 || item >= static_cast<int>(m->items.size())) {
        return;
    }
    const MenuItem& it = m->items[item];
    if (it.sub || !Enabled(it) || !Selectable(it)) {
        return;
    }
    g.done = true;
    g.chosen = true;
    g.command = it.id;
    // Decided now because the levels are gone by the time PostCommand runs.
    g.commandSys = IsSysMenu(g.levels[levelIndex].menu);
}

// The bar's counterpart of Choose. The bar has no entry in g.levels, so its menu is reached
// through the window.
void ChooseBarItem(int item) {
    Window* bar = FromHandle(g.barWindow);
    Menu* m = bar ? MenuOf(bar->menu) : nullptr;
    if (!m || item < 0 || item >= static_cast<int>(m->items.size())) {
        return;
    }
    const MenuItem& it = m->items[item];
    if (it.sub || !Enabled(it) || !Selectable(it)) {
        return;
    }
    g.done = true;
    g.chosen = true;
    g.command = it.id;
    g.commandSys = false;
}

int ItemAt(const Level& level, POINT screenPt) {
    Menu* m = MenuOf(level.menu);
    Window* w = FromHandle(level.hwnd);
    if (!m || !w) {
        return -1;
    }
    // Item rectangles are relative to the client area, so the screen point is converted first. The
    // frame and the gap between columns belong to no item and give -1.
    RECT cr = ScreenClientRect(w);
    POINT p = {screenPt.x - cr.left, screenPt.y - cr.top};
    for (size_t i = 0; i < m->items.size(); ++i) {
        if (PtInRect(&m->items[i].rect, p)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The deepest level whose window holds the point, -1 none.
int LevelAt(POINT screenPt) {
    // Searches from the deepest level because a submenu overlaps its parent, and the one opened
    // last must win.
    for (int i = static_cast<int>(g.levels.size()) - 1; i >= 0; --i) {
        RECT wr;
        if (GetWindowRect(g.levels[i].hwnd, &wr) && PtInRect(&wr, screenPt)) {
            return i;
        }
    }
    return -1;
}

// Moves the bar's highlight and, if open is set, drops down the item's popup. Escape passes the
// current item with open false, which closes the popup but keeps the bar item highlighted.
void SetBarSelection(int item, bool open, bool mouse) {
    Window* bar = FromHandle(g.barWindow);
    Menu* m = bar ? MenuOf(bar->menu) : nullptr;
    if (!m) {
        // Without a bar menu there is nothing left to navigate, so the loop ends.
        g.done = true;
        return;
    }
    if (item != g.barSelected || !open) {
        CloseLevelsFrom(0);
    }
    // Worked out before the fields are overwritten, so asking again for the same state sends no
    // second WM_MENUSELECT.
    bool changed = item != g.barSelected || open != g.barOpen;
    g.barSelected = item;
    // Stays false until the item proves to have an enabled submenu and a rectangle; a grayed item
    // is therefore highlighted but not opened.
    g.barOpen = false;
    if (changed) {
        RedrawMenuBar(bar);
        if (item >= 0 && Notify()) {
            const MenuItem& it = m->items[item];
            WPARAM id = it.sub ? static_cast<WPARAM>(item) : it.id;
            SendOwner(WM_MENUSELECT, MAKEWPARAM(id, MenuSelectFlags(it, bar->menu, mouse)),
                      reinterpret_cast<LPARAM>(bar->menu));
        }
    }
    if (open && item >= 0 && m->items[item].sub && Enabled(m->items[item])) {
        RECT r;
        if (MenuBarItemScreenRect(bar, item, r)) {
            g.barOpen = true;
            RedrawMenuBar(bar);
            RECT avoid = r;
            // The right popup is already showing; opening it again would add a second level for
            // the same item.
            if (!g.levels.empty() && g.levels[0].parentIndex == item) {
                return;
            }
            // The popup hangs from the bottom edge of the bar item. If opening fails, for example
            // because the menu is empty, the bar goes back to a highlighted but closed item.
            if (!OpenLevel(m->items[item].sub, POINT{r.left, r.bottom}, item, &avoid, false)) {
                g.barOpen = false;
                RedrawMenuBar(bar);
            }
        }
    }
}

// Steps through the items with wrap-around, skipping separators; -1 means none can be selected. A
// negative from starts at the first or last item, depending on step, and includes it. With five
// items, stepping down from 4 gives 0; stepping up from 0 gives (-1 + 5) % 5 = 4.
int NextSelectable(Menu* m, int from, int step) {
    int n = static_cast<int>(m->items.size());
    if (n == 0) {
        return -1;
    }
    int i = from;
    for (int k = 0; k < n; ++k) {
        i = i < 0 ? (step > 0 ? 0 : n - 1) : ((i + step) % n + n) % n;
        if (Selectable(m->items[i])) {
            return i;
        }
    }
    return -1;
}

// With no popup open the letter is looked up in the bar, where the first match wins. Otherwise
// only the deepest popup is searched.
void HandleMnemonic(char ch) {
    if (g.levels.empty()) {
        if (g.barWindow) {
            Window* bar = FromHandle(g.barWindow);
            Menu* m = bar ? MenuOf(bar->menu) : nullptr;
            for (size_t i = 0; m && i < m->items.size(); ++i) {
                char c = MnemonicOf(m->items[i]);
                // The casts matter: toupper is undefined for the negative values that a signed
                // char gives for letters above 127.
                if (c && std::toupper(static_cast<unsigned char>(c)) ==
                             std::toupper(static_cast<unsigned char>(ch))) {
                    if (m->items[i].sub) {
                        SetBarSelection(static_cast<int>(i), true, false);
                        if (!g.levels.empty()) {
                            Select(0, NextSelectable(MenuOf(g.levels[0].menu), -1, 1), false);
                        }
                    } else {
                        ChooseBarItem(static_cast<int>(i));
                    }
                    return;
                }
            }
        }
        MessageBeep(0);
        return;
    }
    int li = static_cast<int>(g.levels.size()) - 1;
    Level& level = g.levels[li];
    Menu* m = MenuOf(level.menu);
    if (!m) {
        return;
    }
    std::vector<int> matches;
    for (size_t i = 0; i < m->items.size(); ++i) {
        char c = MnemonicOf(m->items[i]);
        if (c &&
            std::toupper(static_cast<unsigned char>(c)) == std::toupper(static_cast<unsigned char>(ch))) {
            matches.push_back(static_cast<int>(i));
        }
    }
    // Without a match the owner decides through WM_MENUCHAR: the high word of its answer is the
    // action, the low word an item position. The default 0 ends in a beep.
    if (matches.empty()) {
        UINT type = IsSysMenu(level.menu) ? MF_SYSMENU : MF_POPUP;
        LRESULT r = SendOwner(WM_MENUCHAR, MAKEWPARAM(static_cast<unsigned char>(ch), type),
                              reinterpret_cast<LPARAM>(level.menu));
        switch (HIWORD(r)) {
        case MNC_CLOSE:
            g.done = true;
            break;
        case MNC_EXECUTE:
            Select(li, LOWORD(r), false);
            if (!OpenSubmenu(li, true)) {
                Choose(li, LOWORD(r));
            }
            break;
        case MNC_SELECT:
            Select(li, LOWORD(r), false);
            break;
        default:
            MessageBeep(0);
            break;
        }
        return;
    }
    if (matches.size() > 1) {
        // Several items share the letter: each press selects the next one.
        auto it = std::upper_bound(matches.begin(), matches.end(), level.selected);
        Select(li, it == matches.end() ? matches.front() : *it, false);
        return;
    }
    // A unique letter acts at once: a submenu opens, a command is chosen, and a grayed item is
    // merely selected.
    Select(li, matches.front(), false);
    if (!OpenSubmenu(li, true)) {
        Choose(li, matches.front());
    }
}

// Keys act on the deepest popup. With none open, m is null and they act on the bar; outside the
// bar's loop barMenu is null, so moves to a neighbouring bar item do nothing.
void HandleKey(WPARAM vk) {
    int li = static_cast<int>(g.levels.size()) - 1;
    Menu* m = li >= 0 ? MenuOf(g.levels[li].menu) : nullptr;
    Window* bar = FromHandle(g.barWindow);
    Menu* barMenu = bar ? MenuOf(bar->menu) : nullptr;
    switch (vk) {
    case VK_ESCAPE:
        // Escape backs out one step at a time: from a submenu to its parent, from the first popup
        // to the highlighted bar, and from there, or from a lone popup menu, out of the loop.
        if (li > 0) {
            int parent = li - 1;
            CloseLevelsFrom(static_cast<size_t>(li));
            (void)parent;
        } else if (li == 0 && g.barWindow) {
            SetBarSelection(g.barSelected, false, false);
        } else {
            g.done = true;
        }
        return;
    case VK_UP:
    case VK_DOWN:
        if (m) {
            Select(li, NextSelectable(m, g.levels[li].selected, vk == VK_DOWN ? 1 : -1), false);
        } else if (barMenu && g.barSelected >= 0 && vk == VK_DOWN) {
            SetBarSelection(g.barSelected, true, false);
            if (!g.levels.empty()) {
                Select(0, NextSelectable(MenuOf(g.levels[0].menu), -1, 1), false);
            }
        }
        return;
    case VK_HOME:
    case VK_END:
        if (m) {
            // Starting from -1, a step of 1 lands on the first selectable item and a step of -1 on
            // the last.
            Select(li, NextSelectable(m, -1, vk == VK_HOME ? 1 : -1), false);
        }
        return;
    case VK_RIGHT:
        // Right goes into a submenu if the selected item has one. Otherwise it moves to the next
        // bar item, however deep the open popups are.
        if (m && OpenSubmenu(li, true)) {
            return;
        }
        if (barMenu) {
            int next = NextSelectable(barMenu, g.barSelected, 1);
            // Read first, because SetBarSelection closes the popups. The neighbour opens only if a
            // popup was open before.
            bool wasOpen = !g.levels.empty();
            SetBarSelection(next, wasOpen, false);
            if (wasOpen && !g.levels.empty()) {
                Select(0, NextSelectable(MenuOf(g.levels[0].menu), -1, 1), false);
            }
        }
        return;
    case VK_LEFT:
        // Inside a submenu, Left goes back to the parent; only from the first popup or the bar
        // itself does it move to the previous bar item.
        if (li > 0) {
            CloseLevelsFrom(static_cast<size_t>(li));
            return;
        }
        if (barMenu) {
            int prev = NextSelectable(barMenu, g.barSelected, -1);
            bool wasOpen = !g.levels.empty();
            SetBarSelection(prev, wasOpen, false);
            if (wasOpen && !g.levels.empty()) {
                Select(0, NextSelectable(MenuOf(g.levels[0].menu), -1, 1), false);
            }
        }
        return;
    case VK_RETURN:
        if (m) {
            int sel = g.levels[li].selected;
            // If a submenu opens, Enter is finished. The position was copied first because opening
            // one changes g.levels.
            if (sel >= 0 && !OpenSubmenu(li, true)) {
                if (!Enabled(m->items[sel])) {
                    g.done = true; // Enter on a grayed item closes the menu without a command
                } else {
                    Choose(li, sel);
                }
            }
        } else if (barMenu && g.barSelected >= 0) {
            if (barMenu->items[g.barSelected].sub) {
                SetBarSelection(g.barSelected, true, false);
                if (!g.levels.empty()) {
                    Select(0, NextSelectable(MenuOf(g.levels[0].menu), -1, 1), false);
                }
            } else {
                ChooseBarItem(g.barSelected);
            }
        }
        return;
    case VK_MENU:
    case VK_F10:
        g.done = true;
        return;
    default:
        return;
    }
}

void HandleMouse(const MSG& msg) {
    POINT pt = msg.pt;
    UINT message = msg.message;
    // Non-client and client messages alike: the point and the button are what count.
    bool down = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_NCLBUTTONDOWN ||
                message == WM_NCRBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_NCLBUTTONDBLCLK ||
                message == WM_MBUTTONDOWN || message == WM_NCMBUTTONDOWN;
    // Releasing the right button chooses an item only with TPM_RIGHTBUTTON. The window menu sets
    // that flag; the bar's loop runs without it.
    bool up = message == WM_LBUTTONUP || message == WM_NCLBUTTONUP ||
              ((message == WM_RBUTTONUP || message == WM_NCRBUTTONUP) && (g.flags & TPM_RIGHTBUTTON));
    bool move = message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE;
    int li = LevelAt(pt);
    if (li >= 0) {
        int item = ItemAt(g.levels[li], pt);
        if (move || down) {
            // Over the frame or a gap, item is -1, which clears the selection and closes deeper
            // popups.
            Select(li, item, true);
            Level& level = g.levels[li];
            Menu* m = MenuOf(level.menu);
            if (m && item >= 0 && m->items[item].sub) {
                if (down) {
                    OpenSubmenu(li, false);
                } else if (static_cast<size_t>(li + 1) >= g.levels.size() ||
                           g.levels[li + 1].parentIndex != item) {
                    // Hovering opens the submenu only after the delay; a press opens it at once. A
                    // further move within the item sets the same timer again, so the delay counts
                    // from the last move. A delay of 0 becomes 1 and still goes through WM_TIMER.
                    level.pendingOpen = item;
                    SetTimer(level.hwnd, kShowTimer, std::max(1u, SystemProfile().menuShowDelay), nullptr);
                }
            }
        } else if (up && item >= 0) {
            Choose(li, item);
            // Choose refuses items with a submenu, so a release on one gets here and opens it
            // without waiting for the timer.
            if (!g.done && g.levels[li].selected == item) {
                OpenSubmenu(li, false);
            }
        }
        return;
    }
    if (g.barWindow) {
        Window* bar = FromHandle(g.barWindow);
        int item = bar ? MenuBarItemAt(bar, pt) : -1;
        if (item >= 0) {
            if (down) {
                if (item == g.barSelected && g.barOpen) {
                    g.done = true; // a second press on the open item closes the menu
                } else {
                    SetBarSelection(item, true, true);
                }
            } else if (move && item != g.barSelected && (g.barOpen || !g.levels.empty())) {
                SetBarSelection(item, true, true);
            } else if (up && item == g.barSelected && !bar->menu) {
                g.done = true;
            } else if (up && item == g.barSelected) {
                Menu* m = MenuOf(bar->menu);
                // A bar item without a submenu acts as a button and fires on release. One with a
                // submenu keeps its popup open after the release.
                if (m && !m->items[item].sub) {
                    ChooseBarItem(item);
                }
            }
            return;
        }
    }
    if (down) {
        g.done = true; // a press anywhere else ends the menu; the press is not passed on
    } else if (move && !g.levels.empty()) {
        // Leaving the popups clears the deepest highlight, except on an item with a submenu, whose
        // popup may be open or about to open.
        int deepest = static_cast<int>(g.levels.size()) - 1;
        const Level& level = g.levels[deepest];
        Menu* m = MenuOf(level.menu);
        if (m && level.selected >= 0 && !m->items[level.selected].sub) {
            Select(deepest, -1, true);
        }
    }
}

void RunLoop() {
    HWND owner = g.owner;
    // Capture brings mouse input to the owner even outside its windows, so a press elsewhere can
    // end the menu. Losing the capture or the owner also ends the loop.
    SetCapture(owner);
    MSG msg;
    while (!g.done) {
        if (!FromHandle(owner) || GetCapture() != owner) {
            break;
        }
        bool got = ModalGetMessage(&msg, [] {
            if (!g.idleSent && Notify()) {
                g.idleSent = true;
                HWND popup = g.levels.empty() ? nullptr : g.levels.back().hwnd;
                SendOwner(WM_ENTERIDLE, MSGF_MENU, reinterpret_cast<LPARAM>(popup));
            }
        });
        if (!got) {
            break;
        }
        g.idleSent = false;
        // Mouse messages are consumed here and not dispatched, so windows under the pointer don't
        // react. The wheel is left out and is dispatched like other messages.
        if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST && msg.message != WM_MOUSEWHEEL) {
            HandleMouse(msg);
            continue;
        }
        if (msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCMBUTTONDBLCLK) {
            HandleMouse(msg);
            continue;
        }
        switch (msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (msg.wParam != VK_MENU || msg.message == WM_SYSKEYDOWN) {
                // Turns key presses into the WM_CHAR or WM_SYSCHAR messages from which
                // HandleMnemonic gets its letters.
                TranslateMessage(&msg);
            }
            HandleKey(msg.wParam);
            continue;
        case WM_CHAR:
        case WM_SYSCHAR:
            // Drops space and the control characters, such as those of Enter and Escape, which
            // HandleKey has already dealt with and which would otherwise beep as unknown letters.
            if (msg.wParam > ' ' && msg.wParam != VK_RETURN) {
                HandleMnemonic(static_cast<char>(msg.wParam));
            }
            continue;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            continue;
        default:
            // Painting and the show-delay timer depend on this dispatch.
            DispatchMessageA(&msg);
            break;
        }
    }
}

// Runs a whole menu loop from its start state; the chosen command (0 none).
UINT Run(HMENU topMenu) {
    // Sets the start state and announces the loop; the messages are pumped by RunLoop, and the
    // result here is 0. The fields are set before the owner is told, so a CancelMenus call from
    // one of its handlers is kept and RunLoop stops at its first test.
    g.active = true;
    g.done = false;
    g.chosen = false;
    g.command = 0;
    g.idleSent = false;
    if (Notify()) {
        SendOwner(WM_ENTERMENULOOP, g.popupMode ? TRUE : FALSE, 0);
        SendOwner(WM_INITMENU, reinterpret_cast<WPARAM>(topMenu), 0);
    }
    return 0;
}

// Must follow Run on every path, so that the owner gets WM_EXITMENULOOP for its WM_ENTERMENULOOP.
void Finish() {
    if (Notify()) {
        // Flags of 0xFFFF with a null menu tell the owner that the menu has closed.
        SendOwner(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    }
    CloseLevelsFrom(0);
    Window* bar = FromHandle(g.barWindow);
    // Cleared before the redraw, since MenuBarHighlight and MenuBarOpen read these fields.
    g.barSelected = -1;
    g.barOpen = false;
    if (bar) {
        RedrawMenuBar(bar);
    }
    if (GetCapture() == g.owner) {
        ReleaseCapture();
    }
    if (Notify()) {
        SendOwner(WM_EXITMENULOOP, g.popupMode ? TRUE : FALSE, 0);
    }
    // Cleared last, so that a handler of the messages above can't start another menu in the middle
    // of the clean-up.
    g.active = false;
}

void ResetLoopState(HWND owner, UINT flags, bool popupMode, HWND barWindow) {
    // Replaces the whole state, including the levels, without destroying windows; callers first
    // check that no loop is active.
    g = Loop();
    g.owner = owner;
    g.flags = flags;
    g.popupMode = popupMode;
    g.barWindow = barWindow;
}

// Called after Finish, which leaves chosen and command in place. Posting lets the owner handle the
// command once the menu call has returned.
void PostCommand(POINT pt) {
    if (!g.chosen || !FromHandle(g.owner)) {
        return;
    }
    if (g.commandSys) {
        PostMessageA(g.owner, WM_SYSCOMMAND, g.command, MAKELPARAM(pt.x, pt.y));
    } else {
        PostMessageA(g.owner, WM_COMMAND, MAKEWPARAM(g.command, 0), 0);
    }
}

} // namespace

// -1 stands for no highlight and is also the answer for windows other than the one whose bar is
// being tracked.
int MenuBarHighlight(Window* w) {
    return g.active && g.barWindow == w->hwnd ? g.barSelected : -1;
}

bool MenuBarOpen(Window* w) {
    return g.active && g.barWindow == w->hwnd && g.barOpen;
}

bool InMenuLoop() {
    return g.active;
}

// Also discards a choice already made. The popups are closed later by Finish; the wake-up is
// needed because done is tested only between messages.
void CancelMenus() {
    if (g.active) {
        g.done = true;
        g.chosen = false;
        WakeMessageLoop();
    }
}

bool OpenPopupItemScreenRect(HMENU menu, int index, RECT& out) {
    if (!g.active) {
        return false;
    }
    for (const Level& level : g.levels) {
        Menu* m = MenuOf(level.menu);
        Window* w = FromHandle(level.hwnd);
        if (level.menu == menu && m && w && index >= 0 && index < static_cast<int>(m->items.size())) {
            RECT cr = ScreenClientRect(w);
            out = m->items[index].rect;
            // Item rectangles are relative to the client area: with the client area at (103,53),
            // an item whose top is 17 is at 70 on the screen. out is written only when the result
            // is true.
            OffsetRect(&out, cr.left, cr.top);
            return true;
        }
    }
    return false;
}

LRESULT CALLBACK PopupMenuWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = FromHandle(hwnd);
    if (!w) {
        return 0;
    }
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        // Keeps the menu handle in the window's extra bytes, where MN_GETHMENU reads it back.
        SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(cs ? cs->lpCreateParams : nullptr));
        return TRUE;
    }
    case WM_NCCALCSIZE: {
        // With wParam set, lParam points to a structure whose first rectangle is the one to
        // adjust; otherwise it is a plain rectangle.
        RECT* r =
            wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
        if (r) {
            r->left += kFrame;
            r->top += kFrame;
            // Keeps a tiny window from getting a negative client width: for a width of 4, left is
            // 3 and right becomes max(3, 1) = 3.
            r->right = std::max<LONG>(r->left, r->right - kFrame);
            r->bottom = std::max<LONG>(r->top, r->bottom - kFrame);
        }
        return 0;
    }
    case WM_NCPAINT: {
        HDC dc = GetWindowDC(hwnd);
        RECT r = {0, 0, w->rcWindow.right - w->rcWindow.left, w->rcWindow.bottom - w->rcWindow.top};
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
        InflateRect(&r, -2, -2);
        FrameRect(dc, &r, GetSysColorBrush(COLOR_MENU));
        ReleaseDC(hwnd, dc);
        return 0;
    }
    case WM_NCHITTEST: {
        RECT wr = ScreenWindowRect(w);
        POINT p = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // The frame counts as client area too, so the popup has no border to size or drag.
        return PtInRect(&wr, p) ? HTCLIENT : HTNOWHERE;
    }
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case MN_GETHMENU:
        return GetWindowLongPtrA(hwnd, 0);
    case WM_ERASEBKGND: {
        RECT r = {0, 0, w->rcClient.right - w->rcClient.left, w->rcClient.bottom - w->rcClient.top};
        FillRect(reinterpret_cast<HDC>(wParam), &r, GetSysColorBrush(COLOR_MENU));
        return 1;
    }
    case WM_PAINT:
    case WM_PRINTCLIENT: {
        PAINTSTRUCT ps = {};
        // A DC passed in wParam is drawn into directly; BeginPaint is used only without one, and
        // the EndPaint below has the same condition.
        HDC dc = msg == WM_PAINT ? (wParam ? reinterpret_cast<HDC>(wParam) : BeginPaint(hwnd, &ps))
                                 : reinterpret_cast<HDC>(wParam);
        int li = LevelOfWindow(hwnd);
        if (li >= 0) {
            Menu* m = MenuOf(g.levels[li].menu);
            // The level is looked up again for each item because WM_DRAWITEM runs owner code,
            // which may close this popup during the paint.
            for (size_t i = 0; m && i < m->items.size() && LevelOfWindow(hwnd) == li; ++i) {
                PaintItem(g.levels[li], m, static_cast<int>(i), dc, ODA_DRAWENTIRE);
            }
        }
        if (msg == WM_PAINT && !wParam) {
            EndPaint(hwnd, &ps);
        }
        return 0;
    }
    case WM_TIMER:
        if (wParam == kShowTimer) {
            // The timer would repeat, so it is stopped at the first tick. The submenu opens only
            // if the item that started the delay is still selected.
            KillTimer(hwnd, kShowTimer);
            int li = LevelOfWindow(hwnd);
            if (li >= 0 && g.levels[li].pendingOpen >= 0 &&
                g.levels[li].pendingOpen == g.levels[li].selected) {
                g.levels[li].pendingOpen = -1;
                OpenSubmenu(li, false);
            }
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// A negative index highlights the first bar item without opening it; otherwise that item's popup
// opens, with its first entry selected if the keyboard was used.
void TrackMenuBar(Window* w, int index, bool keyboard) {
    if (g.active || !MenuOf(w->menu)) {
        return;
    }
    ResetLoopState(w->hwnd, 0, false, w->hwnd);
    Run(w->menu);
    // Read after Run, because a WM_INITMENU handler may have given the window another menu. If it
    // is gone or empty the loop is skipped, but Finish still runs.
    HMENU menu = w->menu;
    Menu* m = MenuOf(menu);
    if (m && !m->items.empty()) {
        if (index < 0) {
            SetBarSelection(NextSelectable(m, -1, 1), false, false);
        } else {
            SetBarSelection(index, true, !keyboard);
            if (keyboard && !g.levels.empty()) {
                Select(0, NextSelectable(MenuOf(g.levels[0].menu), -1, 1), false);
            }
        }
        RunLoop();
    }
    POINT pt;
    GetCursorPos(&pt);
    Finish();
    PostCommand(pt);
}

// True means that the letter belongs to a bar item, even a grayed one for which nothing happens.
// For a submenu it returns after the menu loop has ended; a plain item posts its command without a
// loop.
bool TrackMenuBarMnemonic(Window* w, char ch) {
    Menu* m = MenuOf(w->menu);
    if (!m || g.active) {
        return false;
    }
    for (size_t i = 0; i < m->items.size(); ++i) {
        char c = MnemonicOf(m->items[i]);
        if (c &&
            std::toupper(static_cast<unsigned char>(c)) == std::toupper(static_cast<unsigned char>(ch))) {
            if (m->items[i].sub) {
                TrackMenuBar(w, static_cast<int>(i), true);
            } else if (Enabled(m->items[i])) {
                PostMessageA(w->hwnd, WM_COMMAND, MAKEWPARAM(m->items[i].id, 0), 0);
            }
            return true;
        }
    }
    return false;
}

void ExecuteSystemMenu(Window* w, POINT screenPt, bool keyboard) {
    HMENU menu = GetSystemMenu(w->hwnd, FALSE);
    if (!menu || g.active) {
        return;
    }
    POINT at = screenPt;
    if (keyboard) {
        RECT wr = ScreenWindowRect(w);
        NcLayout l = LayoutNonClient(w, wr.right - wr.left, wr.bottom - wr.top);
        // Places the menu at the left end of the caption, just below it: for a window at (200,100)
        // with the caption at (4,4) and 18 high, that is (204,122).
        at = {wr.left + l.caption.left, wr.top + l.caption.top + l.captionHeight};
    }
    ResetLoopState(w->hwnd, TPM_LEFTALIGN | TPM_RIGHTBUTTON, true, nullptr);
    Run(menu);
    if (OpenLevel(menu, at, -1, nullptr, false)) {
        if (keyboard) {
            Select(0, NextSelectable(MenuOf(menu), -1, 1), false);
        }
        RunLoop();
    }
    Finish();
    // The point goes along with WM_SYSCOMMAND; after keyboard use it is the menu's position, not
    // the pointer's.
    PostCommand(at);
}

} // namespace platform::user::detail

using namespace platform::user;
using namespace platform::user::detail;

BOOL WINAPI TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND hwnd, LPTPMPARAMS params) {
    Window* owner = FromHandle(hwnd);
    if (!owner || !MenuOf(menu)) {
        SetLastError(owner ? ERROR_INVALID_MENU_HANDLE : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (g.active) {
        return FALSE; // one menu at a time
    }
    ResetLoopState(hwnd, flags, true, nullptr);
    Run(menu);
    // The exclusion rectangle is used only if cbSize says that the structure is large enough to
    // hold it.
    const RECT* avoid = params && params->cbSize >= sizeof(TPMPARAMS) ? &params->rcExclude : nullptr;
    bool opened = OpenLevel(menu, POINT{x, y}, -1, avoid, false);
    if (opened) {
        RunLoop();
    }
    // Copied before Finish, whose notifications run owner code that can still change g, for
    // example through EndMenu.
    bool chosen = g.chosen;
    UINT command = g.command;
    Finish();
    if (!opened) {
        return FALSE;
    }
    // The command is returned and not posted; 0 means that nothing was chosen.
    if (flags & TPM_RETURNCMD) {
        return chosen ? static_cast<BOOL>(command) : 0;
    }
    // With TPM_NONOTIFY no command is posted, and TRUE says only that the menu was shown.
    if (!(flags & TPM_NONOTIFY)) {
        PostCommand(POINT{x, y});
    }
    return TRUE;
}

// The reserved integer and the rectangle are ignored, so the popup is placed without an exclusion
// area.
BOOL WINAPI TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND hwnd, const RECT*) {
    return TrackPopupMenuEx(menu, flags, x, y, hwnd, nullptr);
}

// Returns before the popups are gone; they close when the running loop reaches Finish. The result
// is TRUE even if no menu is open.
BOOL WINAPI EndMenu() {
    CancelMenus();
    return TRUE;
}
