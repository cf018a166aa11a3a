// Menus: the item functions, window menus, popup menus as "#32768" windows with owner-drawn items,
// keyboard and mouse selection, notifications, and the menu bar.
#include "UserTest.h"

#include <gmock/gmock.h>

using namespace usertest;
using ::testing::ElementsAre;

namespace {

using Menus = UserTest;

// Owner-drawn items measuring (width, height) as given by their item data.
struct OwnerDraw {
    // Puts a handler in the shared Spy that answers both owner-draw messages and claims them by
    // returning true; everything else falls through with false. The recorded draws are not emptied
    // here, so a test that counts them clears both vectors itself.
    static void Install() {
        Spy::Get().handler = [](HWND, UINT m, WPARAM, LPARAM lp, LRESULT& r) {
            if (m == WM_MEASUREITEM) {
                auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
                // The item data packs the size: MAKELONG(50, 20) gives a width of 50 from the low
                // word and a height of 20 from the high word.
                mis->itemWidth = LOWORD(mis->itemData);
                mis->itemHeight = HIWORD(mis->itemData);
                r = TRUE;
                return true;
            }
            if (m == WM_DRAWITEM) {
                auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
                // The structure belongs to the sender and lasts only for the message, so it is
                // copied. The window behind its DC is looked up now, because the DC in the copy
                // may mean nothing later.
                draws.push_back(*dis);
                drawWindows.push_back(WindowFromDC(dis->hDC));
                r = TRUE;
                return true;
            }
            return false;
        };
    }
    // Static because the handler captures nothing. The two vectors grow together, so one index
    // names the same draw in both.
    static inline std::vector<DRAWITEMSTRUCT> draws;
    static inline std::vector<HWND> drawWindows;
};

// Builds two columns: items 11 and 12 stacked in the first (widest 80, total height 40), and item
// 13, pushed into a second by MF_MENUBREAK (30 wide, 25 high). With MF_OWNERDRAW the last argument
// is plain item data, not a string pointer, which is why a packed size can be cast to LPCSTR. The
// caller destroys the menu.
HMENU ThreeOwnerDrawn() {
    HMENU m = CreatePopupMenu();
    AppendMenuA(m, MF_OWNERDRAW, 11, reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(MAKELONG(50, 20))));
    AppendMenuA(m, MF_OWNERDRAW, 12, reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(MAKELONG(80, 20))));
    AppendMenuA(m, MF_OWNERDRAW | MF_MENUBREAK, 13,
                reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(MAKELONG(30, 25))));
    return m;
}

TEST_F(Menus, ItemFunctions) {
    HMENU sub = CreatePopupMenu();
    AppendMenuA(sub, MF_STRING, 101, "&Abrir\tCtrl+A");
    AppendMenuA(sub, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(sub, MF_STRING | MF_GRAYED, 102, "&Sair");
    HMENU m = CreatePopupMenu();
    AppendMenuA(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "&Arquivo");
    // Inserting at position 0 moves the popup item to position 1, where the checks below look for
    // it.
    InsertMenuA(m, 0, MF_BYPOSITION | MF_STRING | MF_CHECKED, 200, "&Primeiro");
    EXPECT_EQ(GetMenuItemCount(m), 2);
    EXPECT_EQ(GetMenuItemID(m, 0), 200u);
    EXPECT_EQ(GetMenuItemID(m, 1), static_cast<UINT>(-1)); // a popup item
    EXPECT_EQ(GetSubMenu(m, 1), sub);
    char text[32];
    // By command, the search goes into submenus.
    EXPECT_EQ(GetMenuStringA(m, 101, text, sizeof text, MF_BYCOMMAND), 13);
    EXPECT_STREQ(text, "&Abrir\tCtrl+A");
    // With no buffer the call still returns the length: 6 for "&Abrir", 1 for the tab and 6 for
    // "Ctrl+A", so 13. The ampersand counts.
    EXPECT_EQ(GetMenuStringA(m, 101, nullptr, 0, MF_BYCOMMAND), 13);
    EXPECT_EQ(GetMenuState(m, 102, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED));
    // For a popup item the state carries the submenu's item count in bits 8 to 15, here 3 for the
    // two strings and the separator.
    EXPECT_EQ(GetMenuState(m, 1, MF_BYPOSITION), static_cast<UINT>(MF_POPUP | (3 << 8)));
    // The return value is the state before the call, so the item still reports grayed while being
    // enabled; -1 means that no such item was found.
    EXPECT_EQ(EnableMenuItem(m, 102, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(m, 999, MF_BYCOMMAND | MF_ENABLED), -1);
    // This too returns the previous state: the first call sees the check mark it removes, the
    // second finds it already gone.
    EXPECT_EQ(CheckMenuItem(m, 0, MF_BYPOSITION | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
    EXPECT_EQ(CheckMenuItem(m, 0, MF_BYPOSITION | MF_UNCHECKED), static_cast<DWORD>(MF_UNCHECKED));
    EXPECT_TRUE(ModifyMenuA(m, 200, MF_BYCOMMAND | MF_STRING, 201, "&Outro"));
    EXPECT_EQ(GetMenuItemID(m, 0), 201u);

    MENUITEMINFOA mii = {};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_STRING | MIIM_ID | MIIM_STATE | MIIM_DATA;
    mii.dwTypeData = nullptr;
    ASSERT_TRUE(GetMenuItemInfoA(m, 101, FALSE, &mii));
    EXPECT_EQ(mii.cch, 13u); // the length when no buffer is given
    char buf[6];
    mii.dwTypeData = buf;
    // On input cch is the buffer's size, terminator included, so 6 leaves room for the five
    // characters of "&Abri". It has to be set again because the length query above overwrote it
    // with 13, which would claim more room than buf has.
    mii.cch = sizeof buf;
    ASSERT_TRUE(GetMenuItemInfoA(m, 101, FALSE, &mii));
    EXPECT_STREQ(buf, "&Abri");
    EXPECT_EQ(mii.wID, 101u);
    // Only the members named in the mask are written, so the item's text and identifier stay as
    // they were.
    mii.fMask = MIIM_DATA | MIIM_STATE;
    mii.dwItemData = 77;
    mii.fState = MFS_CHECKED | MFS_DEFAULT;
    ASSERT_TRUE(SetMenuItemInfoA(m, 101, FALSE, &mii));
    MENUITEMINFOA back = {};
    back.cbSize = sizeof back;
    back.fMask = MIIM_DATA | MIIM_STATE;
    // Reads the item back by position in the submenu itself, showing that the by-command call on
    // the parent changed the same item and not a copy.
    GetMenuItemInfoA(sub, 0, TRUE, &back);
    EXPECT_EQ(back.dwItemData, 77u);
    EXPECT_EQ(back.fState, static_cast<UINT>(MFS_CHECKED | MFS_DEFAULT));
    MENUITEMINFOA insert = {};
    insert.cbSize = sizeof insert;
    insert.fMask = MIIM_STRING | MIIM_ID | MIIM_FTYPE;
    insert.fType = MFT_RADIOCHECK;
    insert.wID = 103;
    insert.dwTypeData = const_cast<LPSTR>("Novo");
    // Inserting by command goes before item 102. The order becomes 101, separator, 103, 102, which
    // puts the new item at index 2.
    EXPECT_TRUE(InsertMenuItemA(sub, 102, FALSE, &insert));
    EXPECT_EQ(GetMenuItemID(sub, 2), 103u);

    // Position 1 is the separator; taking it out leaves three of the four items.
    EXPECT_TRUE(RemoveMenu(sub, 1, MF_BYPOSITION));
    EXPECT_EQ(GetMenuItemCount(sub), 3);
    // Deleting a popup item destroys its submenu; destroying a menu destroys its submenus.
    EXPECT_TRUE(DeleteMenu(m, 1, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(sub));
    HMENU sub2 = CreatePopupMenu();
    AppendMenuA(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub2), "x");
    EXPECT_TRUE(DestroyMenu(m));
    EXPECT_FALSE(IsMenu(m));
    EXPECT_FALSE(IsMenu(sub2));
    EXPECT_EQ(GetMenuItemCount(m), -1);
}

TEST_F(Menus, WindowMenuIsAPerWindowCopyWithStatesFromTheWindow) {
    HWND w = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150);
    HMENU sys = GetSystemMenu(w, FALSE);
    ASSERT_TRUE(sys);
    // Asking again must give the same handle: the copy is made once and then kept, so changes to
    // it last.
    EXPECT_EQ(GetSystemMenu(w, FALSE), sys);
    struct Item {
        UINT id;
        const char* text;
    } items[] = {{SC_RESTORE, "&Restore"},    {SC_MOVE, "&Move"},         {SC_SIZE, "&Size"},
                 {SC_MINIMIZE, "Mi&nimize"},  {SC_MAXIMIZE, "Ma&ximize"}, {0, ""},
                 {SC_CLOSE, "&Close\tAlt+F4"}};
    // Six commands and the separator at index 5, which reads as identifier 0 with empty text.
    ASSERT_EQ(GetMenuItemCount(sys), 7);
    for (int i = 0; i < 7; ++i) {
        char text[32] = "";
        GetMenuStringA(sys, i, text, sizeof text, MF_BYPOSITION);
        EXPECT_EQ(GetMenuItemID(sys, i), items[i].id);
        EXPECT_STREQ(text, items[i].text);
    }
    // The conditional inverts the bit test, so this passes when the last item is not a separator.
    EXPECT_TRUE(GetMenuState(sys, 6, MF_BYPOSITION) & MF_SEPARATOR ? false : true);
    EXPECT_TRUE(GetMenuState(sys, 5, MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_TRUE(GetMenuState(sys, SC_CLOSE, MF_BYCOMMAND) & MF_DEFAULT);
    // The window is neither minimized nor maximized, so there is nothing to restore and maximizing
    // is still possible.
    EXPECT_TRUE(GetMenuState(sys, SC_RESTORE, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_FALSE(GetMenuState(sys, SC_MAXIMIZE, MF_BYCOMMAND) & MF_GRAYED);
    // Another window has its own copy; reverting throws the copy away.
    HWND other = Create(WS_OVERLAPPEDWINDOW, 0, 0, 200, 150);
    EXPECT_NE(GetSystemMenu(other, FALSE), sys);
    // Reverting returns null and destroys the copy, so the old handle must not be used afterwards;
    // the next part fetches a new one.
    EXPECT_EQ(GetSystemMenu(w, TRUE), nullptr);
    EXPECT_FALSE(IsMenu(sys));
    // A grayed close: the close button does nothing and Alt+F4 does not close.
    HMENU again = GetSystemMenu(w, FALSE);
    EnableMenuItem(again, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    Spy::Get().Clear();
    // The window spans x 0 to 200, and its caption lies between y 4 and 23, so this point falls on
    // the close button near the right end.
    platform::user::InjectMouseMove(185, 12);
    platform::user::InjectMouseButton(0, true);
    platform::user::InjectMouseButton(0, false);
    platform::user::PumpMessages();
    EXPECT_TRUE(Spy::Get().For(w, WM_SYSCOMMAND).empty());
    // Alt has to be held while F4 goes down, or the key would not be the system shortcut under
    // test.
    platform::user::InjectKey(VK_MENU, true);
    platform::user::InjectKey(VK_F4, true);
    platform::user::InjectKey(VK_F4, false);
    platform::user::InjectKey(VK_MENU, false);
    platform::user::PumpMessages();
    EXPECT_TRUE(IsWindow(w));
}

TEST_F(Menus, PopupIsAMenuWindowMadeThroughTheHookWithMeasuredGeometry) {
    HWND owner = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 300);
    platform::user::PumpMessages();
    OwnerDraw::Install();
    OwnerDraw::draws.clear();
    OwnerDraw::drawWindows.clear();
    // These are static because a hook procedure is a plain function and the script step captures
    // nothing; neither could reach ordinary locals.
    static HWND created = nullptr;
    static LPCSTR createdClass = nullptr;
    static RECT itemRect;
    struct Local {
        static LRESULT CALLBACK Hook(int code, WPARAM wp, LPARAM lp) {
            // For this code wParam is the handle of the window being created. Passing the call on
            // to the next hook afterwards lets the creation proceed.
            if (code == HCBT_CREATEWND) {
                created = reinterpret_cast<HWND>(wp);
                createdClass = reinterpret_cast<CBT_CREATEWNDA*>(lp)->lpcs->lpszClass;
            }
            return CallNextHookEx(nullptr, code, wp, lp);
        }
    };
    // A null module with the current thread's identifier limits the hook to windows made on this
    // thread. It is removed as soon as the popup has closed.
    HHOOK hook = SetWindowsHookExA(WH_CBT, &Local::Hook, nullptr, GetCurrentThreadId());
    HMENU m = ThreeOwnerDrawn();
    static HMENU menu;
    menu = m;
    static RECT window;
    Spy::Get().Clear();
    // The steps must be ready before the popup opens, because TrackPopupMenu runs its own message
    // loop and returns only when the menu ends. The rectangles are read while the popup still
    // exists, then Escape closes it.
    Script script({[] {
                       GetWindowRect(created, &window);
                       GetMenuItemRect(nullptr, menu, 2, &itemRect);
                   },
                   Key(VK_ESCAPE)});
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 100, 100, 0, owner, nullptr), 0);
    UnhookWindowsHookEx(hook);
    // 0x8000 is 32768, the atom behind the class name "#32768", so the hook receives an atom here
    // and not a string.
    EXPECT_EQ(createdClass, MAKEINTATOM(0x8000));
    char name[16];
    EXPECT_EQ(GetClassNameA(created, name, sizeof name), 0); // gone with the menu
    // Columns of the widest item + 12, 4 pixels between them, a 3-pixel frame around.
    EXPECT_EQ(window.left, 100);
    EXPECT_EQ(window.top, 100);
    // The first column is 80 + 12 = 92 and the second 30 + 12 = 42; with the gap of 4 and 3 pixels
    // of frame on each side the width is 144.
    EXPECT_EQ(window.right - window.left, 92 + 4 + 42 + 6);
    // The taller column decides the height: 20 + 20 = 40 against 25, plus 6 for the frame.
    EXPECT_EQ(window.bottom - window.top, 40 + 6);
    // The second column starts 92 + 4 = 96 inside the frame, at x 199, and ends 42 further on, at
    // 241. Its item keeps its own height of 25 and is not stretched to the height of the first
    // column.
    EXPECT_EQ(itemRect.left, 100 + 3 + 96);
    EXPECT_EQ(itemRect.top, 103);
    EXPECT_EQ(itemRect.right, 100 + 3 + 138);
    EXPECT_EQ(itemRect.bottom, 103 + 25);
    // Every item is measured first, in order, then drawn whole into the popup window.
    std::vector<std::string> order;
    for (const Entry& e : Spy::Get().Log()) {
        if (e.msg == WM_MEASUREITEM || e.msg == WM_DRAWITEM) {
            order.push_back(Name(e));
        }
    }
    EXPECT_THAT(order, ElementsAre("WM_MEASUREITEM", "WM_MEASUREITEM", "WM_MEASUREITEM", "WM_DRAWITEM",
                                   "WM_DRAWITEM", "WM_DRAWITEM"));
    ASSERT_EQ(OwnerDraw::draws.size(), 3u);
    const DRAWITEMSTRUCT& second = OwnerDraw::draws[1];
    EXPECT_EQ(second.CtlType, static_cast<UINT>(ODT_MENU));
    EXPECT_EQ(second.itemID, 12u);
    EXPECT_EQ(second.itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
    EXPECT_EQ(second.itemState, 0u);
    // The drawing rectangle is counted from inside the frame, so it starts at 0 and not 3. The
    // second item begins below the first one's 20 pixels and takes the full column width of 92,
    // though it measured only 80.
    EXPECT_EQ(second.rcItem.left, 0);
    EXPECT_EQ(second.rcItem.top, 20);
    EXPECT_EQ(second.rcItem.right, 92);
    EXPECT_EQ(second.rcItem.bottom, 40);
    // For menus hwndItem holds the menu's handle, hence the cast.
    EXPECT_EQ(reinterpret_cast<HMENU>(second.hwndItem), m);
    EXPECT_EQ(OwnerDraw::drawWindows[1], created);
    DestroyMenu(m);
}

TEST_F(Menus, ReturnCmdSelectionByKeyboardAndByMouse) {
    HWND owner = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 300);
    platform::user::PumpMessages();
    OwnerDraw::Install();
    HMENU m = ThreeOwnerDrawn();
    // Item 13 is grayed to show that the selection can still land on it but that it cannot be
    // chosen.
    EnableMenuItem(m, 13, MF_BYCOMMAND | MF_GRAYED);
    // The popup opens at (100, 100) each time, so item 12 covers x 103 to 195 and y 123 to 143,
    // and item 13 x 199 to 241 and y 103 to 128. The first Up selects the last item, 13, and the
    // second moves to 12. Enter on the grayed item ends the menu with 0, while a click on it
    // leaves the menu open, so that case needs Escape.
    struct Case {
        const char* what;
        std::vector<std::function<void()>> steps;
        UINT expected;
    } cases[] = {
        {"down, down, enter", {Key(VK_DOWN), Key(VK_DOWN), Key(VK_RETURN)}, 12},
        {"up wraps to the last", {Key(VK_UP), Key(VK_UP), Key(VK_RETURN)}, 12},
        {"escape", {Key(VK_DOWN), Key(VK_ESCAPE)}, 0},
        {"enter on a grayed item", {Key(VK_UP), Key(VK_RETURN)}, 0},
        {"mouse", {MoveTo(150, 130), Button(true), Button(false)}, 12},
        {"mouse on a grayed item", {MoveTo(220, 110), Button(true), Button(false), Key(VK_ESCAPE)}, 0},
        {"press outside", {MoveTo(280, 280), Button(true)}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script script(c.steps);
        EXPECT_EQ(static_cast<UINT>(TrackPopupMenu(m, TPM_RETURNCMD, 100, 100, 0, owner, nullptr)),
                  c.expected);
        EXPECT_FALSE(script.Overran());
        // The outside press has no release in its script; releasing here keeps a held button from
        // leaking into later input.
        platform::user::InjectMouseButton(0, false);
        platform::user::PumpMessages();
        platform::clock::Advance(1000);
    }
    DestroyMenu(m);
}

TEST_F(Menus, NotificationsAroundAPopupAndTheCommandPostedAfter) {
    HWND owner = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 300);
    platform::user::PumpMessages();
    HMENU m = CreatePopupMenu();
    AppendMenuA(m, MF_STRING, 21, "&Um");
    AppendMenuA(m, MF_STRING, 22, "&Dois");
    Spy::Get().Clear();
    {
        // Down selects "Um", then D, the mnemonic of "Dois", selects and runs the second item
        // without Enter.
        Script script({Key(VK_DOWN), Key('D')});
        // Without TPM_RETURNCMD the result only says that the call succeeded; the chosen
        // identifier arrives as WM_COMMAND.
        EXPECT_TRUE(TrackPopupMenu(m, 0, 50, 50, 0, owner, nullptr));
    }
    // The listed messages are left out of the names, since idle, painting and positioning traffic
    // is not what this sequence is about.
    std::vector<std::string> names =
        Spy::Get().Names(owner, {WM_ENTERIDLE, WM_GETTEXT, WM_NCPAINT, WM_ERASEBKGND, WM_PAINT,
                                 WM_CAPTURECHANGED, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED});
    EXPECT_THAT(names,
                ElementsAre("WM_ENTERMENULOOP", "WM_INITMENU", "WM_INITMENUPOPUP", "WM_MENUSELECT",
                            "WM_MENUSELECT", "WM_MENUSELECT", "WM_UNINITMENUPOPUP", "WM_EXITMENULOOP"));
    auto select = Spy::Get().For(owner, WM_MENUSELECT);
    EXPECT_EQ(LOWORD(select[0].wParam), 21);
    EXPECT_EQ(LOWORD(select[1].wParam), 22); // the mnemonic selects before it runs
    // The closing notification has no item and 0xFFFF as its flags, which tells the owner that the
    // menu has closed.
    EXPECT_EQ(select[2].wParam, MAKEWPARAM(0, 0xFFFF));
    // TRUE marks a loop started by TrackPopupMenu; the menu bar test expects FALSE for the same
    // message.
    EXPECT_EQ(Spy::Get().For(owner, WM_ENTERMENULOOP)[0].wParam, static_cast<WPARAM>(TRUE));
    // The command comes through the queue, after the menu has gone.
    Spy::Get().Clear();
    platform::user::PumpMessages();
    auto command = Spy::Get().For(owner, WM_COMMAND);
    ASSERT_EQ(command.size(), 1u);
    EXPECT_EQ(command[0].wParam, 22u);
    DestroyMenu(m);
}

TEST_F(Menus, SubmenusOpenByKeyboardAndAfterTheHoverDelay) {
    HWND owner = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 300);
    platform::user::PumpMessages();
    HMENU sub = CreatePopupMenu();
    AppendMenuA(sub, MF_STRING, 31, "&Interno");
    HMENU m = CreatePopupMenu();
    AppendMenuA(m, MF_STRING, 30, "&Topo");
    AppendMenuA(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "&Mais");
    {
        // Two Downs reach "Mais"; Right opens its submenu with the first entry already selected,
        // so Enter returns 31 at once.
        Script script({Key(VK_DOWN), Key(VK_DOWN), Key(VK_RIGHT), Key(VK_RETURN)});
        EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 50, 50, 0, owner, nullptr), 31);
    }
    // Left closes the submenu and stays in the first level.
    {
        // After Left the selection is back on "Mais", so a single Up reaches "Topo" and Enter
        // returns 30.
        Script script({Key(VK_DOWN), Key(VK_DOWN), Key(VK_RIGHT), Key(VK_LEFT), Key(VK_UP), Key(VK_RETURN)});
        EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 50, 50, 0, owner, nullptr), 30);
    }
    // By mouse: resting on the item opens the submenu after the show delay (the loop waits for it).
    static RECT subItem;
    static bool openedEarly;
    static HMENU subMenu;
    subMenu = sub;
    // Starts as true so that the check after the menu can pass only if the early step ran and
    // found the submenu closed.
    openedEarly = true;
    {
        RECT mais;
        // The pointer rests on "Mais" for 300 and the submenu must still be closed, so asking for
        // its item's rectangle fails. After another 100 it must be open, which places the show
        // delay between 300 and 400.
        Script script({[m] {
                           RECT r;
                           GetMenuItemRect(nullptr, m, 1, &r);
                           platform::user::InjectMouseMove(r.left + 5, r.top + 5);
                       },
                       Wait(300), [] { openedEarly = GetMenuItemRect(nullptr, subMenu, 0, &subItem); },
                       Wait(100),
                       [] {
                           // The rectangle is read again because the early attempt got none; the
                           // pointer then moves 5 pixels inside the item so that the click lands
                           // on it.
                           GetMenuItemRect(nullptr, subMenu, 0, &subItem);
                           platform::user::InjectMouseMove(subItem.left + 5, subItem.top + 5);
                       },
                       Button(true), Button(false)});
        (void)mais;
        EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 50, 50, 0, owner, nullptr), 31);
    }
    EXPECT_FALSE(openedEarly);
    platform::user::PumpMessages();
    DestroyMenu(m);
}

TEST_F(Menus, EndMenuCancelsFromATimer) {
    HWND owner = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 300);
    HMENU m = CreatePopupMenu();
    AppendMenuA(m, MF_STRING, 1, "x");
    // No script feeds this menu: the timer alone ends it. This works only because the menu's own
    // loop keeps dispatching the owner's messages.
    SetTimer(owner, 5, 100, nullptr);
    Spy::Get().handler = [](HWND, UINT msg, WPARAM, LPARAM, LRESULT&) {
        if (msg == WM_TIMER) {
            EndMenu();
        }
        // Returning false only observes the message, leaving its normal handling in place.
        return false;
    };
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 50, 50, 0, owner, nullptr), 0);
    // The timer repeats until it is killed, and would go on calling EndMenu with no menu open.
    KillTimer(owner, 5);
    DestroyMenu(m);
}

TEST_F(Menus, MenuBarByMouseKeyboardAndMnemonic) {
    HMENU file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, 100, "&Sair");
    HMENU bar = CreateMenu();
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&Arquivo");
    AppendMenuA(bar, MF_STRING, 200, "A&juda");
    // Passing the bar as the menu argument attaches it to the window, which then destroys it along
    // with itself; the test never calls DestroyMenu on it.
    HWND w = CreateWindowExA(0, "Spy", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, bar,
                             nullptr, nullptr);
    platform::user::PumpMessages();
    EXPECT_EQ(GetMenu(w), bar);
    RECT item0, item1;
    ASSERT_TRUE(GetMenuItemRect(w, bar, 0, &item0));
    ASSERT_TRUE(GetMenuItemRect(w, bar, 1, &item1));
    // Items sit in one row of SM_CYMENU - 1 below the caption, each its text's width + 12.
    EXPECT_EQ(item0.left, 4);
    // The bar starts under the 4-pixel frame and the 19-pixel caption, at 23.
    EXPECT_EQ(item0.top, 23);
    EXPECT_EQ(item0.bottom, 23 + 18);
    EXPECT_EQ(item1.left, item0.right);
    // The ampersand only marks the mnemonic and adds no width: seven letters of 6 pixels plus 12
    // make 54.
    EXPECT_EQ(item0.right - item0.left, 7 * 6 + 12); // "Arquivo" in the 11-pixel test font
    // The hit test takes screen coordinates, which equal the window's own here because it sits at
    // (0, 0).
    EXPECT_EQ(SendMessageA(w, WM_NCHITTEST, 0, MAKELPARAM(item0.left + 3, item0.top + 3)), HTMENU);

    // Mouse: a press on "Arquivo" opens it, a click on "Sair" posts its command.
    Spy::Get().Clear();
    {
        static HMENU popup;
        popup = file;
        // Prepared before the press on the bar, since that press enters the menu loop inside
        // PumpMessages and the popup's item has a rectangle to aim at only while the popup is
        // open.
        Script script({[] {
                           RECT r;
                           GetMenuItemRect(nullptr, popup, 0, &r);
                           platform::user::InjectMouseMove(r.left + 4, r.top + 4);
                       },
                       Button(true), Button(false)});
        platform::user::InjectMouseMove(item0.left + 5, item0.top + 5);
        platform::user::InjectMouseButton(0, true);
        platform::user::InjectMouseButton(0, false);
        platform::user::PumpMessages();
        EXPECT_FALSE(script.Overran());
    }
    // The command is posted, so the queue is pumped once more after the menu loop before it is
    // counted.
    platform::user::PumpMessages();
    EXPECT_EQ(Spy::Get().For(w, WM_ENTERMENULOOP)[0].wParam, static_cast<WPARAM>(FALSE));
    ASSERT_EQ(Spy::Get().For(w, WM_COMMAND).size(), 1u);
    EXPECT_EQ(Spy::Get().For(w, WM_COMMAND)[0].wParam, 100u);

    // Keyboard: F10 highlights the first item, Down opens it, Enter runs the first entry.
    Spy::Get().Clear();
    {
        // The script serves the loop that F10 starts: Down and Enter are delivered there, not by
        // the injections below.
        Script script({Key(VK_DOWN), Key(VK_RETURN)});
        platform::user::InjectKey(VK_F10, true);
        platform::user::InjectKey(VK_F10, false);
        platform::user::PumpMessages();
    }
    platform::user::PumpMessages();
    ASSERT_EQ(Spy::Get().For(w, WM_COMMAND).size(), 1u);
    EXPECT_EQ(Spy::Get().For(w, WM_COMMAND)[0].wParam, 100u);

    // Alt+J runs the bar's own command item at once.
    Spy::Get().Clear();
    // No script is needed, because "Ajuda" has no popup to navigate; its mnemonic leads straight
    // to command 200.
    platform::user::InjectKey(VK_MENU, true);
    platform::user::InjectKey('J', true);
    platform::user::InjectKey('J', false);
    platform::user::InjectKey(VK_MENU, false);
    platform::user::PumpMessages();
    ASSERT_EQ(Spy::Get().For(w, WM_COMMAND).size(), 1u);
    EXPECT_EQ(Spy::Get().For(w, WM_COMMAND)[0].wParam, 200u);
    DestroyWindow(w);
    EXPECT_FALSE(IsMenu(bar)); // the window's menu goes with it
}

TEST_F(Menus, AltSpaceOpensTheWindowMenuBelowTheIcon) {
    HWND w = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
    platform::user::PumpMessages();
    static RECT first;
    static HMENU sys;
    // Fetching the handle first gives the script step a menu to query, and opening the window menu
    // must use this same copy.
    sys = GetSystemMenu(w, FALSE);
    Spy::Get().Clear();
    {
        // The first step records where the menu stands while it is open; C is the mnemonic of
        // "&Close" and ends it.
        Script script({[] { GetMenuItemRect(nullptr, sys, 0, &first); }, Key('C')});
        platform::user::InjectKey(VK_MENU, true);
        platform::user::InjectKey(VK_SPACE, true);
        platform::user::InjectKey(VK_SPACE, false);
        platform::user::InjectKey(VK_MENU, false);
        platform::user::PumpMessages();
        EXPECT_FALSE(script.Overran());
    }
    // The popup starts inside the window's 4-pixel frame and its items inside the popup's own
    // 3-pixel frame: 107. Downwards the 19-pixel caption is added as well, giving 126.
    EXPECT_EQ(first.left, 100 + 4 + 3);
    EXPECT_EQ(first.top, 100 + 4 + 19 + 3);
    auto init = Spy::Get().For(w, WM_INITMENUPOPUP);
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(HIWORD(init[0].lParam), TRUE); // the window menu
    platform::user::PumpMessages();
    EXPECT_FALSE(IsWindow(w)); // "&Close" ran as WM_SYSCOMMAND SC_CLOSE
}

} // namespace
