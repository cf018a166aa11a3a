/*
 * Exercises the three kinds of combo box (drop-down list, drop-down with an edit, and simple) by
 * mouse, keyboard and messages. A combo box is several windows: the tests reach its list and edit
 * through GetComboBoxInfo, act on them, then check the selection, text, capture and focus. The
 * order of the CBN_ codes sent to the parent matters as much as their presence, and it differs
 * between choosing by mouse and by keyboard. Changes made from code must send none.
 */
#include "tests/platform/controls/ControlsTest.h"

using namespace ctltest;

namespace {

class ComboBoxTest : public ControlsTest {
protected:
    // Creates the host and a combo box with id 60, 150 wide. The height of 120 includes the
    // dropped list. The notes are cleared last, so a test starts with none from creation or
    // filling. In the third item the escape \xE3 ends before the o, which is not a hex digit.
    HWND Combo(DWORD style,
               std::initializer_list<const char*> items = {"Dinheiro", "Cheque", "Cart\xE3o", "Vale"}) {
        Host();
        HWND c = Control(WC_COMBOBOXA, "", style | WS_TABSTOP | WS_VSCROLL, 10, 10, 150, 120, 60);
        for (const char* item : items) {
            SendMessageA(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        }
        Pump();
        Notes().clear();
        return c;
    }
    // Null when the query fails. The structure's size must be filled in before the call.
    static HWND ListOf(HWND combo) {
        COMBOBOXINFO info = {};
        info.cbSize = sizeof info;
        return GetComboBoxInfo(combo, &info) ? info.hwndList : nullptr;
    }
    // A drop-down list has no edit and reports the combo box itself as its item window, which is
    // turned into null here.
    static HWND EditOf(HWND combo) {
        COMBOBOXINFO info = {};
        info.cbSize = sizeof info;
        return GetComboBoxInfo(combo, &info) && info.hwndItem != combo ? info.hwndItem : nullptr;
    }
    static std::string ClassOf(HWND hwnd) {
        char cls[32] = {};
        GetClassNameA(hwnd, cls, sizeof cls);
        return cls;
    }
    static bool Dropped(HWND combo) { return SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0) != 0; }
    // A click on the middle of a list item (dropped list: screen coordinates through the list).
    void ClickItem(HWND list, int i) {
        RECT r;
        SendMessageA(list, LB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r));
        Click(list, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
};

} // namespace

TEST_F(ComboBoxTest, DropDownListOpensAListThatTakesTheMouseAndChoosesAnItem) {
    HWND c = Combo(CBS_DROPDOWNLIST);
    HWND list = ListOf(c);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ClassOf(list), "ComboLBox");
    EXPECT_EQ(EditOf(c), nullptr);
    EXPECT_FALSE(IsWindowVisible(list));
    RECT field;
    GetWindowRect(c, &field);
    EXPECT_LT(field.bottom - field.top, 120) << "the height given is the dropped list's";

    // Set up before the click, because the list asks for its colours while it is being painted
    // during the click.
    platform::testing::MessageSpy spy(c);
    // The arrow button sits at the right end of the 150 pixels, so x = 140 hits it.
    Click(c, 140, 10);
    EXPECT_TRUE(Dropped(c));
    EXPECT_TRUE(IsWindowVisible(list));
    // The list holds the capture to see clicks anywhere, while the focus stays with the combo box
    // so that it still gets the keys.
    EXPECT_EQ(GetCapture(), list);
    EXPECT_EQ(GetFocus(), c);
    RECT dropped;
    GetWindowRect(list, &dropped);
    EXPECT_EQ(dropped.top, field.bottom);
    EXPECT_EQ(dropped.left, field.left);
    EXPECT_TRUE(spy.Received(WM_CTLCOLORLISTBOX)) << "the list asks its combo box for its colours";
    EXPECT_EQ(Codes(60), (std::vector<int>{CBN_SETFOCUS, CBN_DROPDOWN}));
    Notes().clear();

    // Moving over the items follows the mouse; releasing on one chooses it.
    Advance(1000);
    ClickItem(list, 2);
    EXPECT_FALSE(Dropped(c));
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Text(c), "Cart\xE3o");
    // With the mouse the list closes before the change is reported. The keyboard, in the next
    // test, reports the change first, as the selection moves while the list is open.
    EXPECT_EQ(Codes(60), (std::vector<int>{CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
}

TEST_F(ComboBoxTest, EscapeOrAClickElsewhereClosesTheListWithoutChoosing) {
    HWND c = Combo(CBS_DROPDOWNLIST);
    HWND list = ListOf(c);
    // Item 1 is what Escape has to bring back. Down then moves to item 2 and tells the parent,
    // which is why closing sends one more CBN_SELCHANGE.
    SendMessageA(c, CB_SETCURSEL, 1, 0);
    SetFocus(c);
    Key(VK_F4);
    ASSERT_TRUE(Dropped(c));
    Key(VK_DOWN);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2);
    Notes().clear();
    Key(VK_ESCAPE);
    EXPECT_FALSE(Dropped(c));
    EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), 1) << "the selection before the list opened";
    EXPECT_EQ(Codes(60), (std::vector<int>{CBN_SELENDCANCEL, CBN_CLOSEUP, CBN_SELCHANGE}))
        << "the parent heard of the other item";
    // Choosing with Enter after moving in the open list: one notification per change, none more.
    Key(VK_F4);
    Notes().clear();
    Key(VK_DOWN);
    Key(VK_RETURN);
    EXPECT_FALSE(Dropped(c));
    EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), 2);
    // The one CBN_SELCHANGE comes from Down; Enter confirms an item the parent already knows and
    // adds no second one.
    EXPECT_EQ(Codes(60), (std::vector<int>{CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));

    // Alt+Down opens the list where Down alone would move the selection.
    Key(VK_DOWN, {VK_MENU});
    ASSERT_TRUE(Dropped(c));
    Advance(1000);
    // Outside both the combo box and its list, but the list gets the click through its capture.
    Click(host_, 300, 250);
    EXPECT_FALSE(Dropped(c));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), 2);
}

TEST_F(ComboBoxTest, KeysSelectInAClosedListAndEachChangeIsNotified) {
    HWND c = Combo(CBS_DROPDOWNLIST);
    SetFocus(c);
    EXPECT_EQ(Codes(60), std::vector<int>{CBN_SETFOCUS});
    Notes().clear();
    struct Step {
        int vk;
        int sel;
    } steps[] = {{VK_DOWN, 0}, {VK_DOWN, 1}, {VK_END, 3}, {VK_DOWN, 3}, {VK_UP, 2}, {VK_HOME, 0}};
    for (const Step& s : steps) {
        Key(s.vk);
        EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), s.sel) << "key " << s.vk;
        EXPECT_FALSE(Dropped(c));
    }
    EXPECT_EQ(Codes(60), std::vector<int>(5, CBN_SELCHANGE));
    // A letter looks for the next item starting with it, after the current one and round past the
    // end: from Vale (3), c finds Cheque (1), and a second c goes on to Cart\xE3o (2).
    Type("v");
    EXPECT_EQ(Text(c), "Vale");
    Type("c");
    EXPECT_EQ(Text(c), "Cheque");
    Type("c");
    EXPECT_EQ(Text(c), "Cart\xE3o");
    Notes().clear();
    SetFocus(host_);
    EXPECT_EQ(Codes(60), std::vector<int>{CBN_KILLFOCUS});
}

TEST_F(ComboBoxTest, DropDownHasAnEditThatReportsTypingAndShowsTheChoice) {
    HWND c = Combo(CBS_DROPDOWN | CBS_AUTOHSCROLL);
    HWND edit = EditOf(c);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(ClassOf(edit), "Edit");
    SetFocus(c);
    EXPECT_EQ(GetFocus(), edit) << "the focus goes to the edit";
    Notes().clear();
    Type("Ch");
    EXPECT_EQ(Text(c), "Ch");
    // Each character sends an update and then a change, so two characters give four codes.
    EXPECT_EQ(Codes(60), (std::vector<int>{CBN_EDITUPDATE, CBN_EDITCHANGE, CBN_EDITUPDATE, CBN_EDITCHANGE}));
    EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), CB_ERR) << "typing chooses nothing";

    // Clicking the text field does not open the list; the arrow button does.
    Click(c, 20, 10);
    EXPECT_FALSE(Dropped(c));
    Advance(1000);
    Click(c, 140, 10);
    ASSERT_TRUE(Dropped(c));
    Advance(1000);
    ClickItem(ListOf(c), 3);
    EXPECT_EQ(Text(c), "Vale");
    EXPECT_EQ(Text(edit), "Vale");
    // Setting the text from code notifies nothing.
    Notes().clear();
    SetWindowTextA(c, "Outro");
    EXPECT_EQ(Text(c), "Outro");
    EXPECT_TRUE(Codes(60).empty());
    // Searches by prefix and ignores case, so din finds Dinheiro at index 0; -1 starts at the top
    // of the list.
    EXPECT_EQ(SendMessageA(c, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("din")), 0);
    EXPECT_EQ(Text(c), "Dinheiro");
    SendMessageA(c, CB_LIMITTEXT, 3, 0);
    // Emptied first so that the limit of three applies to the typing alone: of six characters the
    // first three stay.
    SetWindowTextA(c, "");
    Type("abcdef");
    EXPECT_EQ(Text(c), "abc");
}

TEST_F(ComboBoxTest, SimpleComboShowsItsListBelowTheEditAlways) {
    HWND c = Combo(CBS_SIMPLE);
    HWND list = ListOf(c);
    ASSERT_NE(EditOf(c), nullptr);
    EXPECT_TRUE(IsWindowVisible(list));
    EXPECT_EQ(GetParent(list), c);
    RECT r;
    GetWindowRect(c, &r);
    EXPECT_EQ(r.bottom - r.top, 120) << "a simple combo keeps the height given";
    ClickItem(list, 1);
    EXPECT_EQ(Text(c), "Cheque");
    // Nothing opens or closes here, so a choice sends neither CBN_SELENDOK nor CBN_CLOSEUP.
    EXPECT_EQ(Codes(60), (std::vector<int>{CBN_SETFOCUS, CBN_SELCHANGE}));
    Key(VK_DOWN);
    EXPECT_EQ(Text(c), "Cart\xE3o");
    // The message reports success although there is nothing to drop.
    EXPECT_EQ(SendMessageA(c, CB_SHOWDROPDOWN, TRUE, 0), TRUE);
    EXPECT_FALSE(Dropped(c)) << "a simple combo never drops down";
}

TEST_F(ComboBoxTest, ItemMessagesGoThroughToTheList) {
    // CBS_SORT orders the items as Banana, pera, uva, so the indices below are 0, 1, 2 in that
    // order and not the order of adding.
    HWND c = Combo(CBS_DROPDOWNLIST | CBS_SORT, {"pera", "Banana", "uva"});
    EXPECT_EQ(SendMessageA(c, CB_GETCOUNT, 0, 0), 3);
    char buf[32] = {};
    // Returns the length copied, 6 for Banana, without the ending zero.
    EXPECT_EQ(SendMessageA(c, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(buf)), 6);
    EXPECT_EQ(std::string(buf), "Banana");
    EXPECT_EQ(SendMessageA(c, CB_GETLBTEXTLEN, 2, 0), 3);
    EXPECT_EQ(SendMessageA(c, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>("UVA")), 2);
    EXPECT_EQ(SendMessageA(c, CB_FINDSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("pe")), 1);
    EXPECT_EQ(SendMessageA(c, CB_SETITEMDATA, 1, 77), CB_OKAY);
    EXPECT_EQ(SendMessageA(c, CB_GETITEMDATA, 1, 0), 77);
    EXPECT_EQ(SendMessageA(c, CB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(Text(c), "pera");
    // An index past the end is an error and also clears the selection, so the text becomes empty.
    EXPECT_EQ(SendMessageA(c, CB_SETCURSEL, 7, 0), CB_ERR);
    EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(Text(c), "");
    EXPECT_EQ(SetWindowTextA(c, "uva"), TRUE) << "a drop-down list selects the item with that text";
    EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), 2);
    // Returns the number of items left. Removing item 0 shifts the selected uva from index 2 to 1,
    // and the selection goes with it.
    EXPECT_EQ(SendMessageA(c, CB_DELETESTRING, 0, 0), 2);
    EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendMessageA(c, CB_LIMITTEXT, 5, 0), CB_ERR) << "no edit to limit";
    SendMessageA(c, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageA(c, CB_GETCOUNT, 0, 0), 0);
    EXPECT_TRUE(Codes(60).empty()) << "changes from code notify nobody";
}

TEST_F(ComboBoxTest, OwnerDrawnComboHasItsFieldAndItemsMeasuredAndDrawnByTheParent) {
    Host();
    // Made without Combo, which clears the notes: the measure requests arrive during creation and
    // would be lost.
    HWND c = Control(WC_COMBOBOXA, "", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 10, 10, 150,
                     120, 61);
    std::vector<int> measured;
    for (const Note& n : NotesOf(WM_MEASUREITEM)) {
        if (n.id == 61) {
            EXPECT_EQ(n.code, ODT_COMBOBOX);
            measured.push_back(n.pos);
        }
    }
    // The host stores itemID in pos, and -1 stands for the field.
    EXPECT_EQ(measured, (std::vector<int>{-1, 0})) << "the field, then the list's items";
    EXPECT_EQ(SendMessageA(c, CB_GETITEMHEIGHT, 0, 0), kOwnerDrawHeight);
    for (const char* item : {"um", "dois"}) {
        SendMessageA(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    SendMessageA(c, CB_SETCURSEL, 1, 0);
    Notes().clear();
    InvalidateRect(c, nullptr, TRUE);
    UpdateWindow(c);
    ASSERT_FALSE(NotesOf(WM_DRAWITEM).empty());
    // A copy, since NotesOf returns a temporary vector. The last draw is taken because it shows
    // what the field ends up with.
    const Note field = NotesOf(WM_DRAWITEM).back();
    EXPECT_EQ(field.id, 61);
    EXPECT_EQ(field.pos, 1) << "the selected item in the field";
    EXPECT_TRUE(field.code & ODS_COMBOBOXEDIT);
    EXPECT_EQ(field.from, c);

    Notes().clear();
    Click(c, 140, 10);
    ASSERT_TRUE(Dropped(c));
    std::vector<int> items;
    for (const Note& n : NotesOf(WM_DRAWITEM)) {
        // Opening may redraw the field too, so its notes are left out; what remains must be each
        // item drawn exactly once, in order.
        if (!(n.code & ODS_COMBOBOXEDIT)) {
            items.push_back(n.pos);
            EXPECT_EQ(n.from, c) << "items are drawn for the combo box";
        }
    }
    EXPECT_EQ(items, (std::vector<int>{0, 1}));
    // Closes the list before the fixture is torn down.
    Key(VK_ESCAPE);
}
