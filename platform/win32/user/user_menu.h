// The window manager's menus, shared by the menu objects and the menu loop.
#pragma once

#include "platform/win32/user/user_internal.h"

#include <string>
#include <vector>

namespace platform::user::detail {

struct MenuItem {
    UINT type = 0;  // MFT_* (MFT_STRING is 0)
    UINT state = 0; // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_HILITE, MF_DEFAULT
    UINT id = 0;
    HMENU sub = nullptr;
    ULONG_PTR data = 0;
    std::string text;
    HBITMAP bitmap = nullptr;
    HBITMAP checkedBitmap = nullptr, uncheckedBitmap = nullptr;
    // Menu bar: relative to the bar's top-left; popup: the popup window's client coordinates.
    RECT rect = {0, 0, 0, 0};
};

struct Menu {
    HMENU handle = nullptr;
    bool popup = false;
    std::vector<MenuItem> items;
    HWND barOwner = nullptr; // the window showing it as its menu bar
    HWND sysOwner = nullptr; // the window whose window menu it is
    bool destroyed = false;
};

struct ItemRef {
    Menu* menu = nullptr;
    int index = -1;
    MenuItem& Item() const { return menu->items[index]; }
};

Menu* MenuOf(HMENU h);
Menu* NewMenu(bool popup);
// By position in `h`, or by command anywhere below it (submenus searched first).
ItemRef FindItem(HMENU h, UINT item, UINT flags);
// The text without prefix characters ("&&" gives "&"); the first mnemonic character when asked.
std::string StripPrefix(const std::string& text, char* mnemonic);
char MnemonicOf(const MenuItem& item);
// Size of a text drawn in the menu font (prefixes honoured).
SIZE TextSize(const std::string& text);
void DrawMenuText(HDC dc, const std::string& text, RECT r, UINT format, bool grayed);

bool MenuBarItemScreenRect(Window* w, int index, RECT& out);
void RedrawMenuBar(Window* w);
// The menu-bar item shown highlighted by the menu loop (-1 none) and whether its popup is open.
int MenuBarHighlight(Window* w);
bool MenuBarOpen(Window* w);
// The screen rectangle of an item of a popup that is open now.
bool OpenPopupItemScreenRect(HMENU menu, int index, RECT& out);

} // namespace platform::user::detail
