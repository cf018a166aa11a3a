/*
 * Tests the list box control by sending it messages and injected mouse and keyboard input, then
 * comparing its state with the notifications its parent received. The fixture creates a host
 * window and a list with id 50, and its helpers turn item indexes into click points and read
 * selections and texts back. Notes() gathers the parent's messages across steps, so a test clears
 * it before the step it wants to measure. Most steps start from the selection, anchor or scroll
 * position left by the one before, so their order matters.
 */
#include "tests/platform/controls/ControlsTest.h"

using namespace ctltest;

namespace {

class ListBoxTest : public ControlsTest {
protected:
    HWND List(DWORD style, std::initializer_list<const char*> items, int h = 100) {
        // The host must exist before the control, as it is the window that receives the
        // notifications. The notes are cleared at the end so that messages from creating and
        // filling the list don't count in the test.
        Host();
        HWND l = Control(WC_LISTBOXA, "", style | WS_BORDER | WS_TABSTOP, 10, 10, 120, h, 50);
        for (const char* item : items) {
            SendMessageA(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        }
        Pump();
        Notes().clear();
        return l;
    }
    // The middle of item `i` in the list's client area, as it scrolls.
    static POINT ItemPoint(HWND l, int i) {
        RECT r;
        SendMessageA(l, LB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r));
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void ClickItem(HWND l, int i, std::initializer_list<int> modifiers = {}) {
        // The modifiers go down before the click and come up only after it, so that the list sees
        // them held while it handles the button.
        for (int m : modifiers) {
            platform::user::InjectKey(m, true);
        }
        POINT p = ItemPoint(l, i);
        Click(l, p.x, p.y);
        for (int m : modifiers) {
            platform::user::InjectKey(m, false);
        }
        Pump();
        Advance(1000); // the next click is not a double-click
    }
    static std::vector<int> Selected(HWND l) {
        int items[64];
        // On a single-selection list this message answers LB_ERR, which is -1; the clamp turns
        // that into an empty result rather than a range that ends before it begins. At most 64
        // indexes are read.
        int n = int(SendMessageA(l, LB_GETSELITEMS, 64, reinterpret_cast<LPARAM>(items)));
        return std::vector<int>(items, items + std::max(n, 0));
    }
    static std::string ItemText(HWND l, int i) {
        char buf[256] = {};
        // The answer is the text's length, or a negative LB_ERR for a bad index, which becomes a
        // marker that no item in these tests uses as its text.
        LRESULT n = SendMessageA(l, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buf));
        return n < 0 ? "<err>" : std::string(buf, size_t(n));
    }
};

} // namespace

TEST_F(ListBoxTest, SingleSelectionFollowsClicksAndKeysAndNotifies) {
    HWND l = List(LBS_NOTIFY, {"Janeiro", "Fevereiro", "Mar\xE7o", "Abril", "Maio"});
    EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), LB_ERR);
    ClickItem(l, 2);
    EXPECT_EQ(GetFocus(), l);
    EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), 2);
    // The click first moves the focus to the list and then selects, hence this order.
    EXPECT_EQ(Codes(50), (std::vector<int>{LBN_SETFOCUS, LBN_SELCHANGE}));
    Notes().clear();
    ClickItem(l, 2);
    EXPECT_TRUE(Codes(50).empty()) << "the same item again changes nothing";

    struct Step {
        int vk;
        int sel;
    } steps[] = {{VK_DOWN, 3}, {VK_UP, 2}, {VK_END, 4}, {VK_HOME, 0}, {VK_UP, 0}};
    for (const Step& s : steps) {
        Key(s.vk);
        EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), s.sel) << "key " << s.vk;
    }
    // Five keys but four changes: the last VK_UP is pressed at item 0 and has nowhere to go.
    EXPECT_EQ(Codes(50), std::vector<int>(4, LBN_SELCHANGE)) << "no notification when nothing moves";
    // A letter selects the next item starting with it, wrapping.
    Type("m");
    // The search starts after the current item and ignores letter case. From item 0 it finds item
    // 2, then item 4, then passes the end and comes back to 2.
    EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), 2);
    Type("m");
    EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), 4);
    Type("m");
    EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), 2);

    Notes().clear();
    POINT p = ItemPoint(l, 1);
    DoubleClick(l, p.x, p.y);
    // The first press of the pair moves the selection from 2 to 1 and the second one reports the
    // double-click.
    EXPECT_EQ(Codes(50), (std::vector<int>{LBN_SELCHANGE, LBN_DBLCLK}));
    // A list without LBS_NOTIFY tells its parent nothing.
    HWND quiet = Control(WC_LISTBOXA, "", WS_BORDER, 150, 10, 100, 60, 51);
    SendMessageA(quiet, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("um"));
    Notes().clear();
    Click(quiet, 10, 5);
    EXPECT_EQ(SendMessageA(quiet, LB_GETCURSEL, 0, 0), 0);
    EXPECT_TRUE(Codes(51).empty());
}

TEST_F(ListBoxTest, ExtendedSelectionTakesRangesWithShiftAndTogglesWithControl) {
    HWND l = List(LBS_NOTIFY | LBS_EXTENDEDSEL, {"a", "b", "c", "d", "e", "f"});
    ClickItem(l, 1);
    EXPECT_EQ(Selected(l), std::vector<int>{1});
    // The plain click on 1 set the anchor, so Shift selects everything from 1 to 3.
    ClickItem(l, 3, {VK_SHIFT});
    EXPECT_EQ(Selected(l), (std::vector<int>{1, 2, 3}));
    ClickItem(l, 5, {VK_CONTROL});
    EXPECT_EQ(Selected(l), (std::vector<int>{1, 2, 3, 5}));
    ClickItem(l, 2, {VK_CONTROL});
    EXPECT_EQ(Selected(l), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(SendMessageA(l, LB_GETSELCOUNT, 0, 0), 3);
    // The caret stays on the item clicked last, even though that click deselected it.
    EXPECT_EQ(SendMessageA(l, LB_GETCARETINDEX, 0, 0), 2);
    // A plain click or key starts again from one item; Shift with the arrows extends from the anchor.
    ClickItem(l, 4);
    EXPECT_EQ(Selected(l), std::vector<int>{4});
    // The anchor is 4, and the caret moves to 3 and then to 2 while the range grows behind it.
    Key(VK_UP, {VK_SHIFT});
    Key(VK_UP, {VK_SHIFT});
    EXPECT_EQ(Selected(l), (std::vector<int>{2, 3, 4}));
    // Without Shift the caret goes from 2 to 3, and the range collapses to that one item.
    Key(VK_DOWN);
    EXPECT_EQ(Selected(l), std::vector<int>{3});
    // Dragging with the button held selects what the mouse passes over.
    POINT from = ItemPoint(l, 0), to = ItemPoint(l, 2);
    MouseDown(l, from.x, from.y);
    // A single move jumps from item 0 to item 2, yet item 1 is selected too: the drag takes the
    // range from the anchor to the pointer, not just the items that received a mouse message.
    MouseMove(l, to.x, to.y);
    MouseUp(l, to.x, to.y);
    EXPECT_EQ(Selected(l), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(GetCapture(), nullptr);

    // From code.
    EXPECT_EQ(SendMessageA(l, LB_SETSEL, FALSE, -1), 0);
    EXPECT_TRUE(Selected(l).empty());
    // The low word is the first item and the high word the last, both included. Setting item 0
    // afterwards adds to this range instead of replacing it.
    SendMessageA(l, LB_SELITEMRANGE, TRUE, MAKELPARAM(3, 4));
    SendMessageA(l, LB_SETSEL, TRUE, 0);
    EXPECT_EQ(Selected(l), (std::vector<int>{0, 3, 4}));
    EXPECT_EQ(SendMessageA(l, LB_GETSEL, 3, 0), 1);
    EXPECT_EQ(SendMessageA(l, LB_SETCURSEL, 1, 0), LB_ERR) << "single-selection message";
    EXPECT_EQ(SendMessageA(l, LB_SETSEL, TRUE, 9), LB_ERR);
}

TEST_F(ListBoxTest, ItemsAreKeptSortedFoundAndAddressedByIndex) {
    HWND l = List(LBS_SORT, {"pera", "Banana", "abacaxi", "uva"});
    std::vector<std::string> texts;
    for (int i = 0; i < SendMessageA(l, LB_GETCOUNT, 0, 0); ++i) {
        texts.push_back(ItemText(l, i));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"abacaxi", "Banana", "pera", "uva"})) << "letter case ignored";
    // Insertion goes where it is asked, even in a sorted list; -1 appends.
    EXPECT_EQ(SendMessageA(l, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("zz")), 1);
    // The list now reads abacaxi, zz, Banana, pera, uva, fim, and the searches below rely on these
    // positions. Index 9 is past the end and inserts nothing.
    EXPECT_EQ(SendMessageA(l, LB_INSERTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("fim")), 5);
    EXPECT_EQ(SendMessageA(l, LB_INSERTSTRING, 9, reinterpret_cast<LPARAM>("x")), LB_ERR);

    struct Find {
        UINT msg;
        int after;
        const char* text;
        LRESULT found;
    } finds[] = {
        {LB_FINDSTRING, -1, "BAN", 2},
        {LB_FINDSTRING, -1, "p", 3},
        {LB_FINDSTRING, 3, "p", 3},
        {LB_FINDSTRING, 2, "a", 0},
        {LB_FINDSTRING, -1, "kiwi", LB_ERR},
        {LB_FINDSTRINGEXACT, -1, "PERA", 3},
        {LB_FINDSTRINGEXACT, -1, "per", LB_ERR},
    };
    // A search begins after the given index and wraps round to include that index last. So "p"
    // after 3 comes back to 3 itself, and "a" after 2 passes the end and stops at 0. The exact
    // form needs the whole text, which is why "per" fails.
    for (const Find& f : finds) {
        EXPECT_EQ(SendMessageA(l, f.msg, WPARAM(f.after), reinterpret_cast<LPARAM>(f.text)), f.found)
            << f.text << " after " << f.after;
    }
    EXPECT_EQ(SendMessageA(l, LB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("uv")), 4);
    EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), 4);
    EXPECT_EQ(SendMessageA(l, LB_GETTEXTLEN, 4, 0), 3);

    EXPECT_EQ(SendMessageA(l, LB_SETITEMDATA, 2, 1234), TRUE);
    EXPECT_EQ(SendMessageA(l, LB_GETITEMDATA, 2, 0), 1234);
    // Removing item 0 moves the others down by one: Banana with its data goes from 2 to 1, and the
    // selected uva from 4 to 3.
    EXPECT_EQ(SendMessageA(l, LB_DELETESTRING, 0, 0), 5) << "answers the items left";
    EXPECT_EQ(SendMessageA(l, LB_GETITEMDATA, 1, 0), 1234) << "the data moves with its item";
    EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), 3) << "the selection moves with its item";
    // Five items remain, so 5 is the first index past the end.
    for (UINT msg : {UINT(LB_GETTEXTLEN), UINT(LB_GETITEMDATA), UINT(LB_DELETESTRING), UINT(LB_GETSEL)}) {
        EXPECT_EQ(SendMessageA(l, msg, 5, 0), LB_ERR) << "message " << msg;
    }
    EXPECT_EQ(ItemText(l, 7), "<err>");
    // An index of -1 clears the selection and still answers LB_ERR, so the return value doesn't
    // show whether it worked; the next line does.
    EXPECT_EQ(SendMessageA(l, LB_SETCURSEL, WPARAM(-1), 0), LB_ERR);
    EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), LB_ERR);
    SendMessageA(l, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageA(l, LB_GETCOUNT, 0, 0), 0);
}

TEST_F(ListBoxTest, ScrollsToKeepTheSelectionInViewAndByItsScrollBar) {
    Host();
    HWND l = Control(WC_LISTBOXA, "", LBS_NOTIFY | WS_VSCROLL | WS_BORDER, 10, 10, 120, 100, 50);
    for (int i = 0; i < 30; ++i) {
        std::string item = "item " + std::to_string(i);
        SendMessageA(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    }
    const int itemHeight = int(SendMessageA(l, LB_GETITEMHEIGHT, 0, 0));
    RECT client;
    GetClientRect(l, &client);
    // The requested height of 100 is cut down to a whole number of items, which makes the division
    // below exact.
    EXPECT_EQ(client.bottom % itemHeight, 0) << "whole items only";
    const int visible = client.bottom / itemHeight;
    SCROLLINFO si = {sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(l, SB_VERT, &si));
    // nMax is the last index, not the count. With nPage as the page size, the highest position is
    // 29 - visible + 1; if 7 items fit, the top item at the end is 23 and the last row shows 29.
    EXPECT_EQ(si.nMax, 29);
    EXPECT_EQ(int(si.nPage), visible);

    SetFocus(l);
    Key(VK_END);
    EXPECT_EQ(SendMessageA(l, LB_GETTOPINDEX, 0, 0), 30 - visible);
    EXPECT_EQ(GetScrollPos(l, SB_VERT), 30 - visible);
    Key(VK_HOME);
    EXPECT_EQ(SendMessageA(l, LB_GETTOPINDEX, 0, 0), 0);
    SendMessageA(l, LB_SETTOPINDEX, 5, 0);
    EXPECT_EQ(SendMessageA(l, LB_GETTOPINDEX, 0, 0), 5);
    POINT p = ItemPoint(l, 5);
    // Item 5 is now at the top, so its rectangle starts at 0 in the client area.
    EXPECT_EQ(p.y, itemHeight / 2) << "item rectangles follow the scrolling";
    SendMessageA(l, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(SendMessageA(l, LB_GETTOPINDEX, 0, 0), 0);

    // The lower arrow of its bar, then the track below the thumb.
    POINT o = {0, 0};
    ClientToScreen(l, &o);
    // The scroll bar lies outside the client area, just right of its edge, so it is clicked in
    // screen coordinates.
    const int barX = o.x + client.right + GetSystemMetrics(SM_CXVSCROLL) / 2;
    auto clickBar = [&](int y) {
        platform::user::InjectMouseMove(barX, o.y + y);
        platform::user::InjectMouseButton(0, true);
        platform::user::InjectMouseButton(0, false);
        Pump();
        Advance(1000);
    };
    clickBar(client.bottom - 3);
    EXPECT_EQ(SendMessageA(l, LB_GETTOPINDEX, 0, 0), 1);
    // Three pixels above the lower arrow is still track, below the thumb. The page moves visible -
    // 1 items, from 1 to visible.
    clickBar(client.bottom - GetSystemMetrics(SM_CYVSCROLL) - 3);
    EXPECT_EQ(SendMessageA(l, LB_GETTOPINDEX, 0, 0), 1 + visible - 1) << "a page keeps one item in view";
    platform::user::InjectMouseMove(o.x + 20, o.y + 20);
    // The pointer has to be over the list first. One notch down scrolls three lines, which holds
    // only while visible + 3 doesn't exceed the limit of 30 - visible, that is, with at most 13
    // items in view.
    platform::user::InjectMouseWheel(-WHEEL_DELTA);
    Pump();
    EXPECT_EQ(SendMessageA(l, LB_GETTOPINDEX, 0, 0), visible + 3);
}

TEST_F(ListBoxTest, OwnerDrawnItemsAreMeasuredDrawnAndDeletedByTheParent) {
    Host();
    HWND l = Control(WC_LISTBOXA, "", LBS_OWNERDRAWFIXED | LBS_NOTIFY | WS_BORDER, 10, 10, 120, 100, 50);
    // With a fixed item height the parent is asked once, during creation, so this is checked
    // before the notes are cleared.
    ASSERT_EQ(NotesOf(WM_MEASUREITEM).size(), 1u);
    EXPECT_EQ(NotesOf(WM_MEASUREITEM)[0].code, ODT_LISTBOX);
    EXPECT_EQ(SendMessageA(l, LB_GETITEMHEIGHT, 0, 0), kOwnerDrawHeight);
    // Without LBS_HASSTRINGS an item is its data.
    for (int data : {100, 200, 300}) {
        // The number travels where a string pointer would otherwise go, and the list must not read
        // it as an address.
        SendMessageA(l, LB_ADDSTRING, 0, data);
    }
    EXPECT_EQ(SendMessageA(l, LB_GETITEMDATA, 1, 0), 200);
    Notes().clear();
    SendMessageA(l, LB_SETCURSEL, 1, 0);
    // Forces the pending paint now; otherwise the WM_DRAWITEM notes might not be there yet.
    UpdateWindow(l);
    std::vector<int> items, selected;
    // What code holds depends on the message: the control type when measuring, the state bits
    // here, and the item's data when deleting.
    for (const Note& n : NotesOf(WM_DRAWITEM)) {
        EXPECT_EQ(n.id, 50);
        items.push_back(n.pos);
        if (n.code & ODS_SELECTED) {
            selected.push_back(n.pos);
        }
    }
    EXPECT_EQ(items, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(selected, std::vector<int>{1});
    // The host paints the selected item in the highlight colour.
    EXPECT_EQ(ClientPixel(l, 50, kOwnerDrawHeight + 8), Rgb(GetSysColor(COLOR_HIGHLIGHT)));
    EXPECT_EQ(ClientPixel(l, 50, 8), Rgb(GetSysColor(COLOR_WINDOW)));

    Notes().clear();
    SendMessageA(l, LB_DELETESTRING, 0, 0);
    ASSERT_EQ(NotesOf(WM_DELETEITEM).size(), 1u);
    EXPECT_EQ(NotesOf(WM_DELETEITEM)[0].code, 100);
    DestroyWindow(l);
    // The notes were not cleared after the first deletion, so the count is that one plus the two
    // items still in the list.
    EXPECT_EQ(NotesOf(WM_DELETEITEM).size(), 3u) << "destroying the list deletes the rest";
}
