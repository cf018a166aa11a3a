// Menus: menu objects and their items, the item functions, window menus (system menus) and the menu
// bar of a top-level window (layout, painting, item rectangles).
//
// Menu bar: rows SM_CYMENU - 1 high, the bar one pixel more than its rows; an item is as wide as its
// text without prefix in the menu font plus 12 (an owner-drawn one as WM_MEASUREITEM says); a row ends
// before an item that does not fit or that carries MF_MENUBREAK/MF_MENUBARBREAK.
#include "platform/win32/user/user_menu.h"

#include "platform/win32/kernel/kernel.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace platform::user::detail {
namespace {

// Keeps menus in one process-wide table keyed by handle and builds the Win32 menu calls on it,
// together with the layout, painting and hit testing of a window's menu bar. A caller's HMENU goes
// through MenuOf to a Menu, or through FindItem to a menu and an index, before anything is read or
// changed. LayoutBar stores the bar rectangles in the items, and painting and hit testing read
// them from there. Windows hold menu handles and menus hold their owner's window handle, so code
// that attaches or destroys a menu has to keep both ends in step.
struct MenuTable {
    std::map<uintptr_t, std::unique_ptr<Menu>> menus;
    // Handles are plain numbers, not addresses: the first menu gets 0x30010, the next 0x30014.
    // They are not handed out again until ResetMenus, so the handle of a freed menu finds nothing
    // instead of a newer menu.
    uintptr_t next = 0x30010;
};

MenuTable& T() {
    static MenuTable t;
    return t;
}

// Frees a menu and, depth first, the popups its items open. The pointer dangles afterwards. Window
// fields are not touched here, so callers clear w->menu or w->sysMenu themselves.
void FreeMenu(Menu* m) {
    if (!m || m->destroyed) {
        return;
    }
    // Marked before the items are walked: MenuOf hides a marked menu, so a menu reachable from its
    // own submenus does not recurse forever.
    m->destroyed = true;
    for (MenuItem& it : m->items) {
        if (it.sub) {
            FreeMenu(MenuOf(it.sub));
        }
    }
    // The table holds the owning pointer, so this erase is what deletes the menu; it has to come
    // after the walk over its items.
    T().menus.erase(reinterpret_cast<uintptr_t>(m->handle));
}

// A null pointer or a resource number in place of a pointer is stored as empty text and is not
// dereferenced.
void SetString(MenuItem& it, LPCSTR text) {
    it.text = text && !IS_INTRESOURCE(text) ? text : "";
}

// Fills an item from AppendMenu/InsertMenu/ModifyMenu arguments.
bool FillFromFlags(MenuItem& it, UINT flags, UINT_PTR id, LPCSTR item) {
    // One flags word carries both type and state bits, and they are split here. Bits such as
    // MF_BYPOSITION and MF_POPUP are dropped; an item counts as a popup by its sub handle alone.
    it.type = flags & (MFT_BITMAP | MFT_MENUBARBREAK | MFT_MENUBREAK | MFT_OWNERDRAW | MFT_SEPARATOR |
                       MFT_RIGHTJUSTIFY | MFT_RADIOCHECK);
    it.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
    it.text.clear();
    it.data = 0;
    it.bitmap = nullptr;
    // With MF_POPUP the id argument is the submenu's handle and must name a live menu. A failure
    // here leaves the item half overwritten, so callers pass a local item and store it only on
    // success.
    if (flags & MF_POPUP) {
        if (!MenuOf(reinterpret_cast<HMENU>(id))) {
            SetLastError(ERROR_INVALID_MENU_HANDLE);
            return false;
        }
        it.sub = reinterpret_cast<HMENU>(id);
        // The id repeats the handle value, so a popup with handle 0x30014 is also found by command
        // 0x30014.
        it.id = static_cast<UINT>(id);
    } else {
        it.sub = nullptr;
        it.id = static_cast<UINT>(id);
    }
    // The last argument is the program's own value, a bitmap handle or text, depending on the
    // flags. Owner-draw is tested first, so it wins when both it and MF_BITMAP are set; a
    // separator keeps no text.
    if (flags & MF_OWNERDRAW) {
        it.data = reinterpret_cast<ULONG_PTR>(item);
    } else if (flags & MF_BITMAP) {
        it.bitmap = reinterpret_cast<HBITMAP>(const_cast<char*>(item));
    } else if (!(flags & MF_SEPARATOR)) {
        SetString(it, item);
    }
    return true;
}

// Repaints the frame of the window whose window menu this is. Only a menu with sysOwner set
// reacts, so ordinary menus cost nothing.
void SystemMenuChanged(Menu* m) {
    if (!m->sysOwner) {
        return;
    }
    // The caption's close button follows the window menu at once.
    Window* w = FromHandle(m->sysOwner);
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME; comparing with the whole value keeps out
    // a window that has only a border.
    if (w && IsVisibleOnScreen(w) && (w->style & WS_CAPTION) == WS_CAPTION) {
        DefNcPaint(w, nullptr);
    }
}

// One memory DC is created on first use and kept for later measuring, so users must put back what
// they select into it. If creation fails, the next call tries again.
HDC MeasureDC() {
    static HDC dc = nullptr;
    if (!dc) {
        dc = CreateCompatibleDC(nullptr);
    }
    return dc;
}

} // namespace

// Gives null for an unknown handle and for a menu that is being freed. The pointer stays good
// while other menus are added, but not past FreeMenu on this one.
Menu* MenuOf(HMENU h) {
    auto it = T().menus.find(reinterpret_cast<uintptr_t>(h));
    return it == T().menus.end() || it->second->destroyed ? nullptr : it->second.get();
}

Menu* NewMenu(bool popup) {
    auto m = std::make_unique<Menu>();
    m->handle = reinterpret_cast<HMENU>(T().next);
    T().next += 4;
    m->popup = popup;
    // Taken before the move, which leaves m empty; the table owns the menu from then on.
    Menu* raw = m.get();
    T().menus[reinterpret_cast<uintptr_t>(raw->handle)] = std::move(m);
    return raw;
}

// A result with a null menu means not found. The index holds only until the item list changes, so
// use it before inserting or erasing.
ItemRef FindItem(HMENU h, UINT item, UINT flags) {
    Menu* m = MenuOf(h);
    if (!m) {
        return {};
    }
    // MF_BYCOMMAND is 0 and cannot be tested for, so the absence of MF_BYPOSITION means a command
    // search. A position counts in this menu only and never goes into submenus.
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size()) {
            return {};
        }
        return {m, static_cast<int>(item)};
    }
    for (size_t i = 0; i < m->items.size(); ++i) {
        MenuItem& it = m->items[i];
        // A popup's contents are tried before the item that opens it, but an earlier plain item
        // still wins. If item 0 has id 7 and the popup of item 1 also holds a 7, item 0 is
        // returned.
        if (it.sub) {
            ItemRef deeper = FindItem(it.sub, item, flags);
            if (deeper.menu) {
                return deeper;
            }
        }
        // Separators are usually added with id 0; skipping them keeps a search for command 0 from
        // landing on one. They can still be reached by position.
        if (it.id == item && !(it.type & MFT_SEPARATOR)) {
            return {m, static_cast<int>(i)};
        }
    }
    return {};
}

std::string StripPrefix(const std::string& text, char* mnemonic) {
    std::string out;
    if (mnemonic) {
        *mnemonic = 0;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        // The character after '&' is copied without being looked at again, so "&File" gives "File"
        // and "A&&B" gives "A&B". An '&' at the very end marks nothing and is kept.
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            // Only the first marked character counts, and the second half of "&&" is not a
            // mnemonic.
            if (text[i] != '&' && mnemonic && !*mnemonic) {
                *mnemonic = text[i];
            }
        }
        out += text[i];
    }
    return out;
}

// Returns the character as written, without case folding, or 0 if the text marks none.
char MnemonicOf(const MenuItem& it) {
    char c = 0;
    StripPrefix(it.text, &c);
    return c;
}

SIZE TextSize(const std::string& text) {
    HDC dc = MeasureDC();
    HGDIOBJ old = SelectObject(dc, MenuFont());
    RECT r = {0, 0, 0, 0};
    // An empty text is measured as one blank, so the result has the height of a line.
    std::string shown = text.empty() ? std::string(" ") : text;
    // DT_CALCRECT only computes the rectangle; nothing is drawn.
    DrawTextA(dc, shown.c_str(), static_cast<int>(shown.size()), &r, DT_SINGLELINE | DT_CALCRECT);
    SelectObject(dc, old);
    return {r.right - r.left, r.bottom - r.top};
}

// Ungrayed text takes the DC's current text colour, so the caller sets it first. The background
// mode stays transparent on return, while the grayed branch restores the colour it changed.
void DrawMenuText(HDC dc, const std::string& text, RECT r, UINT format, bool grayed) {
    SetBkMode(dc, TRANSPARENT);
    // Grayed text looks engraved: a highlight copy one pixel right and down, then the gray text
    // over it. The other order would let the highlight cover the gray.
    if (grayed) {
        RECT shadow = r;
        OffsetRect(&shadow, 1, 1);
        COLORREF old = SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &shadow, format);
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
        SetTextColor(dc, old);
    } else {
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
    }
}

// ---- Menu bar ----

namespace {

// Lays the bar out for `width`; item rectangles relative to the bar's top-left.
int LayoutBar(Window* w, Menu* m, int width) {
    const Profile& p = SystemProfile();
    int rowH = p.cyMenu - 1;
    int x = 0, y = 0;
    bool any = false;
    for (size_t i = 0; i < m->items.size(); ++i) {
        MenuItem& it = m->items[i];
        int iw = 0;
        if (it.type & MFT_OWNERDRAW) {
            // The row height goes in as a suggestion and only the width is read back, since all
            // rows are equally high. The width starts at 0, so an item the window does not measure
            // stays empty and is skipped in painting.
            MEASUREITEMSTRUCT mis = {ODT_MENU, 0, it.id, 0, static_cast<UINT>(rowH), it.data};
            Send(w, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
            iw = static_cast<int>(mis.itemWidth);
        } else if (it.type & MFT_SEPARATOR) {
            iw = 0;
        } else if (it.type & MFT_BITMAP) {
            BITMAP bm = {};
            // Without a usable bitmap the width stays 0 and the item takes no room.
            if (it.bitmap && GetObjectA(it.bitmap, sizeof bm, &bm)) {
                iw = bm.bmWidth + 12;
            }
        } else {
            iw = TextSize(StripPrefix(it.text, nullptr)).cx + 12;
        }
        // The first item never breaks, which would leave an empty row above it, even if it is
        // wider than the bar. With width 100 and items 40, 50 and 30 wide, the third would end at
        // 120, so it starts the second row at x 0.
        bool breakHere = any && ((it.type & (MFT_MENUBREAK | MFT_MENUBARBREAK)) || x + iw > width);
        if (breakHere) {
            x = 0;
            y += rowH;
        }
        it.rect = {x, y, x + iw, y + rowH};
        x += iw;
        any = true;
    }
    // y is the top of the last row. With cyMenu 19 a row is 18 high; two rows leave y at 18 and
    // give (1 + 1) * 18 + 1 = 37. A menu without items still gets one row, 19.
    return (y / rowH + 1) * rowH + 1;
}

} // namespace

// Besides returning the height, this refreshes the stored item rectangles for the given width. A
// window without a live menu has height 0.
int MenuBarHeight(Window* w, int width) {
    Menu* m = MenuOf(w->menu);
    if (!m) {
        return 0;
    }
    return LayoutBar(w, m, width);
}

void DrawMenuBarInternal(Window* w, HDC dc, const RECT& bar) {
    Menu* m = MenuOf(w->menu);
    if (!m) {
        return;
    }
    FillRect(dc, &bar, GetSysColorBrush(COLOR_MENU));
    // Laid out again for the width being painted, so the rectangles used below match this bar even
    // if items changed since the last layout.
    LayoutBar(w, m, bar.right - bar.left);
    HGDIOBJ oldFont = SelectObject(dc, MenuFont());
    // The highlight is -1 when no item is hot, which matches no index below.
    int hot = MenuBarHighlight(w);
    bool open = MenuBarOpen(w);
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        RECT r = it.rect;
        OffsetRect(&r, bar.left, bar.top);
        // Zero-width items, such as separators or unmeasured owner-drawn ones, have nothing to
        // paint.
        if (r.right <= r.left) {
            continue;
        }
        bool selected = static_cast<int>(i) == hot;
        bool grayed = (it.state & (MF_GRAYED | MF_DISABLED)) != 0;
        if (it.type & MFT_OWNERDRAW) {
            DRAWITEMSTRUCT dis = {};
            dis.CtlType = ODT_MENU;
            dis.itemID = it.id;
            dis.itemAction = ODA_DRAWENTIRE;
            // The owner is told gray and disabled separately, while the built-in drawing treats
            // them alike. ODS_NOACCEL asks it to leave out the mnemonic underline when keyboard
            // cues are off.
            dis.itemState = (selected ? ODS_SELECTED : 0) | ((it.state & MF_GRAYED) ? ODS_GRAYED : 0) |
                            ((it.state & MF_DISABLED) ? ODS_DISABLED : 0) |
                            ((it.state & MF_CHECKED) ? ODS_CHECKED : 0) |
                            (SystemProfile().keyboardCues ? 0 : ODS_NOACCEL);
            // For menu items this field carries the menu handle, not a window.
            dis.hwndItem = reinterpret_cast<HWND>(m->handle);
            dis.hDC = dc;
            dis.rcItem = r;
            dis.itemData = it.data;
            Send(w, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
            continue;
        }
        if (it.type & MFT_SEPARATOR) {
            continue;
        }
        // A hot item looks raised; once its popup is open it looks pressed, with a sunken edge and
        // the text moved one pixel right and down.
        if (selected) {
            DrawEdge(dc, &r, open ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
        }
        SetTextColor(dc, GetSysColor(COLOR_MENUTEXT));
        RECT t = r;
        if (selected && open) {
            OffsetRect(&t, 1, 1);
        }
        // The text keeps its '&' here, so DrawTextA underlines the mnemonic; only the measuring
        // uses the stripped form.
        DrawMenuText(dc, it.text, t, DT_SINGLELINE | DT_CENTER | DT_VCENTER, grayed);
    }
    SelectObject(dc, oldFont);
}

// Returns the index of the item under a screen point, or -1. Child windows have no menu bar in
// Win32, so their menu field is not looked at as one.
int MenuBarItemAt(Window* w, POINT screenPt) {
    Menu* m = MenuOf(w->menu);
    if (!m || (w->style & WS_CHILD)) {
        return -1;
    }
    RECT wr = ScreenWindowRect(w);
    NcLayout l = LayoutNonClient(w, wr.right - wr.left, wr.bottom - wr.top);
    // Item rectangles count from the bar's corner, so the window and bar offsets come off. With
    // the window at (100, 50) and the bar at (4, 23) inside it, screen point (130, 80) becomes
    // (26, 7).
    POINT p = {screenPt.x - wr.left - l.menu.left, screenPt.y - wr.top - l.menu.top};
    for (size_t i = 0; i < m->items.size(); ++i) {
        // PtInRect leaves out the right and bottom edges, so a point on the border of two
        // neighbours belongs to the right one alone.
        if (PtInRect(&m->items[i].rect, p)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The reverse mapping of MenuBarItemAt, from bar to screen coordinates. On false, out is left as
// it was.
bool MenuBarItemScreenRect(Window* w, int index, RECT& out) {
    Menu* m = MenuOf(w->menu);
    if (!m || index < 0 || index >= static_cast<int>(m->items.size()) || (w->style & WS_CHILD)) {
        return false;
    }
    RECT wr = ScreenWindowRect(w);
    NcLayout l = LayoutNonClient(w, wr.right - wr.left, wr.bottom - wr.top);
    out = m->items[index].rect;
    OffsetRect(&out, wr.left + l.menu.left, wr.top + l.menu.top);
    return true;
}

// Paints the bar in its present place. It does not change the frame, so a change in the number of
// rows needs DrawMenuBar instead.
void RedrawMenuBar(Window* w) {
    if (!IsVisibleOnScreen(w)) {
        return;
    }
    RECT wr = ScreenWindowRect(w);
    NcLayout l = LayoutNonClient(w, wr.right - wr.left, wr.bottom - wr.top);
    if (l.menu.right <= l.menu.left) {
        return;
    }
    // A window DC has its origin at the window's top-left corner, the same origin as l.menu, so
    // the rectangle is passed on unchanged.
    HDC dc = GetWindowDC(w->hwnd);
    DrawMenuBarInternal(w, dc, l.menu);
    ReleaseDC(w->hwnd, dc);
}

// ---- Window menus ----

Window* SystemMenuOwner(HMENU menu) {
    Menu* m = MenuOf(menu);
    return m && m->sysOwner ? FromHandle(m->sysOwner) : nullptr;
}

// Sets the five size and position commands from the window's style. A command the program has
// removed is passed over, and SC_CLOSE is left alone so that a program's own disabling of it
// survives.
void UpdateSystemMenuStates(Window* w, HMENU menu) {
    auto set = [&](UINT cmd, bool enabled) {
        ItemRef r = FindItem(menu, cmd, MF_BYCOMMAND);
        if (r.menu) {
            UINT& st = r.Item().state;
            // Both bits are cleared first, so any earlier graying of these commands by the program
            // is replaced.
            st = (st & ~(MF_GRAYED | MF_DISABLED)) | (enabled ? 0 : MF_GRAYED);
        }
    };
    // For a maximized, resizable window with both boxes, Restore and Minimize come out enabled and
    // Move, Size and Maximize gray. Minimized, the same window has Restore, Move and Maximize
    // enabled.
    bool minimized = (w->style & WS_MINIMIZE) != 0, maximized = (w->style & WS_MAXIMIZE) != 0;
    set(SC_RESTORE, minimized || maximized);
    set(SC_MOVE, !maximized);
    set(SC_SIZE, (w->style & WS_THICKFRAME) && !minimized && !maximized);
    set(SC_MINIMIZE, (w->style & WS_MINIMIZEBOX) && !minimized);
    set(SC_MAXIMIZE, (w->style & WS_MAXIMIZEBOX) && !maximized);
}

bool CloseDisabled(Window* w) {
    if (!w) {
        return true;
    }
    if (w->cls->style & CS_NOCLOSE) {
        return true;
    }
    // The window menu is built on the first GetSystemMenu call; until then nothing can have
    // disabled its close item.
    if (!w->sysMenu) {
        return false;
    }
    ItemRef r = FindItem(w->sysMenu, SC_CLOSE, MF_BYCOMMAND);
    return r.menu && (r.Item().state & (MF_GRAYED | MF_DISABLED));
}

// Records the window in the menu its menu field already names. DestroyMenusOf relies on this link
// to decide whether the menu goes away with the window; nothing is repainted.
void AttachMenuBar(Window* w) {
    if (Menu* m = MenuOf(w->menu)) {
        m->barOwner = w->hwnd;
    }
}

void DestroyMenusOf(Window* w) {
    if (Menu* m = MenuOf(w->sysMenu)) {
        FreeMenu(m);
    }
    w->sysMenu = nullptr;
    // A child's menu field is not a menu bar, so it is neither resolved nor cleared.
    if (!(w->style & WS_CHILD)) {
        if (Menu* m = MenuOf(w->menu)) {
            // A menu set on window A and later on window B names B as its owner. Destroying A then
            // only clears A's field, and B keeps its bar.
            if (m->barOwner == w->hwnd) {
                FreeMenu(m);
            }
        }
        w->menu = nullptr;
    }
}

// Numbering restarts, so the first new menu gets 0x30010 again. No menu handle or Menu pointer may
// be kept across this call, and the fields of windows are not cleared here.
void ResetMenus() {
    T().menus.clear();
    T().next = 0x30010;
}

} // namespace platform::user::detail

using namespace platform::user;
using namespace platform::user::detail;

// ---------------------------------------------------------------------------------------------------

HMENU WINAPI CreateMenu() {
    return NewMenu(false)->handle;
}

HMENU WINAPI CreatePopupMenu() {
    return NewMenu(true)->handle;
}

BOOL WINAPI DestroyMenu(HMENU menu) {
    Menu* m = MenuOf(menu);
    if (!m) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    // The window's field is cleared before the menu is freed, and only if it still names this
    // menu, as the window may have been given another one. The window is not repainted here.
    if (m->barOwner) {
        if (Window* w = FromHandle(m->barOwner)) {
            if (w->menu == menu) {
                w->menu = nullptr;
            }
        }
    }
    if (m->sysOwner) {
        if (Window* w = FromHandle(m->sysOwner)) {
            if (w->sysMenu == menu) {
                w->sysMenu = nullptr;
            }
        }
    }
    FreeMenu(m);
    return TRUE;
}

BOOL WINAPI IsMenu(HMENU menu) {
    return MenuOf(menu) ? TRUE : FALSE;
}

BOOL WINAPI InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCSTR newItem) {
    Menu* m = MenuOf(menu);
    if (!m) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    MenuItem it;
    if (!FillFromFlags(it, flags, idNewItem, newItem)) {
        return FALSE;
    }
    Menu* target = m;
    // The end is the default place: a position past the last item or a command that is not found
    // appends to the menu passed in.
    size_t at = m->items.size();
    if (flags & MF_BYPOSITION) {
        if (position < m->items.size()) {
            at = position;
        }
    } else {
        // The match may lie in a submenu, and the new item then goes in front of it there, not
        // into the menu passed in.
        ItemRef r = FindItem(menu, position, MF_BYCOMMAND);
        if (r.menu) {
            target = r.menu;
            at = static_cast<size_t>(r.index);
        }
    }
    target->items.insert(target->items.begin() + static_cast<long>(at), it);
    return TRUE;
}

BOOL WINAPI AppendMenuA(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCSTR newItem) {
    // As a UINT, -1 is the largest value and lies past the end of the list, so InsertMenuA
    // appends. Forcing MF_BYPOSITION keeps it from searching for a command with that number.
    return InsertMenuA(menu, static_cast<UINT>(-1), (flags & ~MF_BYCOMMAND) | MF_BYPOSITION, idNewItem,
                       newItem);
}

BOOL WINAPI ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCSTR newItem) {
    ItemRef r = FindItem(menu, position, flags & MF_BYPOSITION);
    if (!r.menu) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Work goes on in a copy, so a bad submenu handle leaves the item as it was. Check mark
    // bitmaps carry over, since the flags do not describe them.
    MenuItem it = r.Item();
    HMENU oldSub = it.sub;
    if (!FillFromFlags(it, flags, idNewItem, newItem)) {
        return FALSE;
    }
    it.rect = r.Item().rect;
    r.Item() = it;
    // A popup replaced by another is destroyed, as the old one is no longer reachable.
    if (oldSub && oldSub != it.sub) {
        DestroyMenu(oldSub);
    }
    SystemMenuChanged(r.menu);
    return TRUE;
}

// Takes the item out but leaves its submenu alive, unlike DeleteMenu, so a program can insert the
// popup elsewhere or destroy it later.
BOOL WINAPI RemoveMenu(HMENU menu, UINT position, UINT flags) {
    ItemRef r = FindItem(menu, position, flags & MF_BYPOSITION);
    if (!r.menu) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    r.menu->items.erase(r.menu->items.begin() + r.index);
    return TRUE;
}

BOOL WINAPI DeleteMenu(HMENU menu, UINT position, UINT flags) {
    ItemRef r = FindItem(menu, position, flags & MF_BYPOSITION);
    if (!r.menu) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Read before the erase, which ends the life of the item. The submenu is destroyed only once
    // no entry here refers to it.
    HMENU sub = r.Item().sub;
    Menu* owner = r.menu;
    owner->items.erase(owner->items.begin() + r.index);
    if (sub) {
        DestroyMenu(sub);
    }
    SystemMenuChanged(owner);
    return TRUE;
}

// Returns the previous gray and disabled bits, or -1 if there is no such item. MF_ENABLED is 0, so
// passing it clears both.
BOOL WINAPI EnableMenuItem(HMENU menu, UINT idEnableItem, UINT enable) {
    ItemRef r = FindItem(menu, idEnableItem, enable & MF_BYPOSITION);
    if (!r.menu) {
        return static_cast<BOOL>(-1);
    }
    UINT& st = r.Item().state;
    UINT old = st & (MF_GRAYED | MF_DISABLED);
    st = (st & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    // Only a real change to the close command repaints the caption. Graying an enabled SC_CLOSE
    // returns 0 and repaints; doing it again returns MF_GRAYED and does not.
    if (old != (st & (MF_GRAYED | MF_DISABLED)) && r.Item().id == SC_CLOSE) {
        SystemMenuChanged(r.menu);
    }
    return static_cast<BOOL>(old);
}

// Returns MF_CHECKED or 0 for the state before, or -1 when the item does not exist.
DWORD WINAPI CheckMenuItem(HMENU menu, UINT idCheckItem, UINT check) {
    ItemRef r = FindItem(menu, idCheckItem, check & MF_BYPOSITION);
    if (!r.menu) {
        return static_cast<DWORD>(-1);
    }
    UINT& st = r.Item().state;
    DWORD old = st & MF_CHECKED;
    st = (st & ~MF_CHECKED) | (check & MF_CHECKED);
    return old;
}

int WINAPI GetMenuItemCount(HMENU menu) {
    Menu* m = MenuOf(menu);
    if (!m) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return -1;
    }
    return static_cast<int>(m->items.size());
}

UINT WINAPI GetMenuItemID(HMENU menu, int pos) {
    Menu* m = MenuOf(menu);
    // An item that opens a popup reports -1 although its id field may hold the handle value.
    if (!m || pos < 0 || pos >= static_cast<int>(m->items.size()) || m->items[pos].sub) {
        return static_cast<UINT>(-1);
    }
    return m->items[pos].id;
}

UINT WINAPI GetMenuState(HMENU menu, UINT id, UINT flags) {
    ItemRef r = FindItem(menu, id, flags & MF_BYPOSITION);
    if (!r.menu) {
        return static_cast<UINT>(-1);
    }
    const MenuItem& it = r.Item();
    UINT result = it.state | it.type;
    if (it.sub) {
        Menu* sub = MenuOf(it.sub);
        // A popup's item count sits above the low byte, so higher type bits are masked off to keep
        // them from mixing with it. A grayed popup of three items gives 0x311: 3 << 8, MF_POPUP
        // (0x10) and MF_GRAYED (1).
        result = (result & 0xFF) | MF_POPUP | (static_cast<UINT>(sub ? sub->items.size() : 0) << 8);
    }
    return result;
}

int WINAPI GetMenuStringA(HMENU menu, UINT idItem, LPSTR buffer, int maxCount, UINT flags) {
    ItemRef r = FindItem(menu, idItem, flags & MF_BYPOSITION);
    if (!r.menu) {
        return 0;
    }
    const std::string& text = r.Item().text;
    // Without a buffer the call reports the full length, so a caller can size one; the terminator
    // is not counted.
    if (!buffer || maxCount <= 0) {
        return static_cast<int>(text.size());
    }
    // maxCount includes the terminator: "Open" with maxCount 3 stores "Op" and returns 2.
    int n = std::min<int>(static_cast<int>(text.size()), maxCount - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return n;
}

HMENU WINAPI GetSubMenu(HMENU menu, int pos) {
    Menu* m = MenuOf(menu);
    if (!m || pos < 0 || pos >= static_cast<int>(m->items.size())) {
        return nullptr;
    }
    return m->items[pos].sub;
}

namespace {

// Writes only the fields named in fMask, so a partial update leaves the others alone. The combined
// MIIM_TYPE goes first, and the separate type, string and bitmap bits override it if given as
// well.
void FillInfo(MenuItem& it, LPCMENUITEMINFOA mii, bool insert) {
    if (mii->fMask & MIIM_TYPE) {
        it.type = mii->fType & ~MFT_STRING;
        if (mii->fType & MFT_BITMAP) {
            // For a bitmap item dwTypeData carries the bitmap handle itself, not a pointer to
            // text.
            it.bitmap = reinterpret_cast<HBITMAP>(mii->dwTypeData);
            it.text.clear();
        } else if (!(mii->fType & (MFT_SEPARATOR | MFT_OWNERDRAW))) {
            SetString(it, mii->dwTypeData);
        } else {
            it.text.clear();
        }
    }
    if (mii->fMask & MIIM_FTYPE) {
        it.type = mii->fType;
    }
    if (mii->fMask & MIIM_STRING) {
        SetString(it, mii->dwTypeData);
    }
    if (mii->fMask & MIIM_BITMAP) {
        it.bitmap = mii->hbmpItem;
    }
    if (mii->fMask & MIIM_STATE) {
        it.state = mii->fState & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
    }
    if (mii->fMask & MIIM_ID) {
        it.id = mii->wID;
    }
    if (mii->fMask & MIIM_SUBMENU) {
        // A handle that names no live menu is stored as null. The popup held before is not freed
        // here.
        it.sub = MenuOf(mii->hSubMenu) ? mii->hSubMenu : nullptr;
    }
    if (mii->fMask & MIIM_CHECKMARKS) {
        it.checkedBitmap = mii->hbmpChecked;
        it.uncheckedBitmap = mii->hbmpUnchecked;
    }
    if (mii->fMask & MIIM_DATA) {
        it.data = mii->dwItemData;
    }
    (void)insert;
}

} // namespace

BOOL WINAPI InsertMenuItemA(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOA mii) {
    Menu* m = MenuOf(menu);
    if (!m || !mii) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    MenuItem it;
    // Fields missing from the mask keep the MenuItem defaults: id 0, enabled, no text and no
    // submenu.
    FillInfo(it, mii, true);
    Menu* target = m;
    size_t at = m->items.size();
    if (byPosition) {
        if (item < m->items.size()) {
            at = item;
        }
    } else {
        // As in InsertMenuA, a command match can move the insertion into a submenu, and no match
        // appends to the given menu.
        ItemRef r = FindItem(menu, item, MF_BYCOMMAND);
        if (r.menu) {
            target = r.menu;
            at = static_cast<size_t>(r.index);
        }
    }
    target->items.insert(target->items.begin() + static_cast<long>(at), it);
    return TRUE;
}

BOOL WINAPI SetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOA mii) {
    ItemRef r = FindItem(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
    if (!r.menu || !mii) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Edits the stored item directly, so fields outside the mask keep their present values.
    FillInfo(r.Item(), mii, false);
    SystemMenuChanged(r.menu);
    return TRUE;
}

BOOL WINAPI GetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOA mii) {
    ItemRef r = FindItem(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
    if (!r.menu || !mii) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const MenuItem& it = r.Item();
    // cch is the buffer size on entry and the text length on return. For "Open", a call without a
    // buffer sets cch to 4; the caller then passes 5, leaving room for the terminator, and gets 4
    // back.
    auto copyText = [&]() {
        if (!mii->dwTypeData || mii->cch == 0) {
            mii->cch = static_cast<UINT>(it.text.size());
            return;
        }
        UINT n = std::min<UINT>(static_cast<UINT>(it.text.size()), mii->cch - 1);
        std::memcpy(mii->dwTypeData, it.text.data(), n);
        mii->dwTypeData[n] = 0;
        mii->cch = n;
    };
    if (mii->fMask & (MIIM_TYPE | MIIM_FTYPE)) {
        mii->fType = it.type;
    }
    if (mii->fMask & MIIM_TYPE) {
        if (it.type & MFT_BITMAP) {
            // The caller's pointer is replaced by the bitmap handle; its buffer is not written.
            mii->dwTypeData = reinterpret_cast<LPSTR>(it.bitmap);
        } else if (!(it.type & (MFT_SEPARATOR | MFT_OWNERDRAW))) {
            copyText();
        }
    }
    if (mii->fMask & MIIM_STRING) {
        copyText();
    }
    if (mii->fMask & MIIM_BITMAP) {
        mii->hbmpItem = it.bitmap;
    }
    if (mii->fMask & MIIM_STATE) {
        mii->fState = it.state;
    }
    if (mii->fMask & MIIM_ID) {
        mii->wID = it.id;
    }
    if (mii->fMask & MIIM_SUBMENU) {
        mii->hSubMenu = it.sub;
    }
    if (mii->fMask & MIIM_CHECKMARKS) {
        mii->hbmpChecked = it.checkedBitmap;
        mii->hbmpUnchecked = it.uncheckedBitmap;
    }
    if (mii->fMask & MIIM_DATA) {
        mii->dwItemData = it.data;
    }
    return TRUE;
}

// Makes one direct item of the menu the default and clears the others; item -1 leaves the menu
// without a default.
BOOL WINAPI SetMenuDefaultItem(HMENU menu, UINT item, UINT byPos) {
    Menu* m = MenuOf(menu);
    if (!m) {
        return FALSE;
    }
    ItemRef r;
    if (item != static_cast<UINT>(-1)) {
        r = FindItem(menu, item, byPos ? MF_BYPOSITION : MF_BYCOMMAND);
        // A command found in a submenu is refused, as is one not found. This comes before the
        // clearing, so a failed call keeps the old default.
        if (r.menu != m) {
            return FALSE;
        }
    }
    for (MenuItem& it : m->items) {
        it.state &= ~MF_DEFAULT;
    }
    if (r.menu) {
        r.Item().state |= MF_DEFAULT;
    }
    return TRUE;
}

HMENU WINAPI GetSystemMenu(HWND hwnd, BOOL revert) {
    Window* w = FromHandle(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // Reverting throws away the program's changes and returns null; the next call without revert
    // builds a fresh menu. The caption is repainted because the close button may have been
    // disabled through the old one.
    if (revert) {
        if (Menu* m = MenuOf(w->sysMenu)) {
            FreeMenu(m);
        }
        w->sysMenu = nullptr;
        if (IsVisibleOnScreen(w) && (w->style & WS_CAPTION) == WS_CAPTION) {
            DefNcPaint(w, nullptr);
        }
        return nullptr;
    }
    if (!MenuOf(w->sysMenu)) {
        Menu* m = NewMenu(true);
        // This link is what lets later changes to the menu find the window and repaint its
        // caption.
        m->sysOwner = hwnd;
        HMENU h = m->handle;
        AppendMenuA(h, MF_STRING, SC_RESTORE, "&Restore");
        AppendMenuA(h, MF_STRING, SC_MOVE, "&Move");
        AppendMenuA(h, MF_STRING, SC_SIZE, "&Size");
        AppendMenuA(h, MF_STRING, SC_MINIMIZE, "Mi&nimize");
        AppendMenuA(h, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
        AppendMenuA(h, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(h, MF_STRING | MF_DEFAULT, SC_CLOSE, "&Close\tAlt+F4");
        // The handle is passed in because w->sysMenu is not set until the menu is complete.
        UpdateSystemMenuStates(w, h);
        w->sysMenu = h;
    }
    return w->sysMenu;
}

BOOL WINAPI SetMenu(HWND hwnd, HMENU menu) {
    Window* w = FromHandle(hwnd);
    if (!w || (w->style & WS_CHILD)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    Menu* m = menu ? MenuOf(menu) : nullptr;
    if (menu && !m) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    // The old menu is only released, not destroyed, so it outlives the window unless the program
    // destroys it. The owner check leaves a menu alone that now belongs to another window.
    if (Menu* old = MenuOf(w->menu)) {
        if (old->barOwner == hwnd) {
            old->barOwner = nullptr;
        }
    }
    w->menu = menu;
    if (m) {
        m->barOwner = hwnd;
    }
    // Position, size and order stay as they are; SWP_FRAMECHANGED has the frame worked out anew.
    // The new menu must already be stored, as the bar's height comes from it.
    SetWindowPosInternal(w, nullptr, 0, 0, 0, 0,
                         SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}

HMENU WINAPI GetMenu(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    if (!w || (w->style & WS_CHILD)) {
        return nullptr;
    }
    // A menu freed meanwhile, for example together with a parent menu, reads as no menu instead of
    // a stale handle.
    return MenuOf(w->menu) ? w->menu : nullptr;
}

BOOL WINAPI DrawMenuBar(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    if (!w || !MenuOf(w->menu)) {
        return FALSE;
    }
    // Rows may have changed: the client area follows.
    SetWindowPosInternal(w, nullptr, 0, 0, 0, 0,
                         SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}

BOOL WINAPI GetMenuItemRect(HWND hwnd, HMENU menu, UINT item, LPRECT rect) {
    if (!rect) {
        return FALSE;
    }
    Window* w = FromHandle(hwnd);
    // The window's own bar is answered from the stored layout; any other menu must be a popup that
    // is open now. An item number too large for int turns negative in the cast and is rejected for
    // the bar.
    if (w && !(w->style & WS_CHILD) && w->menu == menu && MenuOf(menu)) {
        return MenuBarItemScreenRect(w, static_cast<int>(item), *rect) ? TRUE : FALSE;
    }
    return OpenPopupItemScreenRect(menu, static_cast<int>(item), *rect) ? TRUE : FALSE;
}
