/*
 * Checks the fake common controls by talking to them as a program would, through window messages.
 * A test creates a control under the spy parent, fills the table behind it with TableOf, sends
 * messages and compares the answers; changes made by messages show up in the same table. A fixed
 * answer set on a control wins over its table, and notifications travel the other way, to the
 * parent's spy handler. The window classes must be registered before a control can be created,
 * which the fixture does before each of its tests.
 */
#include "platform/testing/ControlDoubles.h"
#include "platform/rtl/AnsiString.h"
#include "platform/testing/PlatformTest.h"
#include "platform/testing/SpyWindow.h"
#include "platform/win32/win32.h"

#include <gmock/gmock.h>

#include <string>

namespace platform::testing {
namespace {

using ::testing::ElementsAre;

// The registration test walks this list twice, before and after registering, so a class missing
// here goes unchecked there.
const char* const kClassNames[] = {"ToolbarWindow32", "SysTabControl32",    "SysListView32",
                                   "SysHeader32",     "SysTreeView32",      "msctls_trackbar32",
                                   "msctls_updown32", "msctls_statusbar32", "SysLink"};

class ControlDoubles : public PlatformTest {
protected:
    // The order matters: the "Spy" class has to exist before the parent window is created from it.
    // A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        PlatformTest::SetUp();
        ASSERT_TRUE(WindowSpy::Register());
        ASSERT_TRUE(RegisterControlDoubles());
        parent_ = CreateWindowExA(0, "Spy", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                                  nullptr, nullptr);
    }
    // The spy is shared through WindowSpy::Get(), and the notification test leaves in it a handler
    // that captures a local vector by reference. Resetting comes before the base teardown.
    void TearDown() override {
        WindowSpy::Get().Reset();
        PlatformTest::TearDown();
    }

    // For a child window the menu argument carries the control id, here 7. Without an explicit
    // parent the control goes under parent_, whose spy then sees its notifications.
    HWND Make(const char* cls, DWORD style = 0, HWND parent = nullptr) {
        return CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | style, 10, 10, 200, 100,
                               parent ? parent : parent_, reinterpret_cast<HMENU>(7), nullptr, nullptr);
    }
    // Passes the address of a record, array or text as the LPARAM; the caller must pick a type
    // that fits the message, since nothing checks it.
    template <class T> static LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, T* out) {
        return SendMessageA(hwnd, msg, wParam, reinterpret_cast<LPARAM>(out));
    }

    HWND parent_ = nullptr;
};

using ControlDoublesRegistration = PlatformTest;

// Runs on the plain PlatformTest fixture, because ControlDoubles would register the classes in
// SetUp and the first loop would fail. It also relies on no registration being left over from an
// earlier test.
TEST_F(ControlDoublesRegistration, TheClassesExistOnlyWhenATestRegistersThem) {
    for (const char* cls : kClassNames) {
        EXPECT_EQ(CreateWindowExA(0, cls, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
                  nullptr)
            << cls;
    }
    ASSERT_TRUE(RegisterControlDoubles());
    for (const char* cls : kClassNames) {
        HWND w = CreateWindowExA(0, cls, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(w, nullptr) << cls;
        // The lookup from window to double must end with the window: after DestroyWindow the old
        // handle finds nothing.
        EXPECT_NE(ControlDouble::Of(w), nullptr) << cls;
        DestroyWindow(w);
        EXPECT_EQ(ControlDouble::Of(w), nullptr) << cls;
    }
}

TEST_F(ControlDoubles, ToolbarAnswersButtonsByIndexAndTextByCommand) {
    HWND tb = Make("ToolbarWindow32");
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
    ToolbarTable& t = TableOf<ToolbarTable>(tb);
    t.images = images;
    // Each row holds image index, command, state, style, data, rectangle and text. The commands
    // 101 and 102 differ from the indexes 0 and 2, so a mix-up of the two shows.
    t.buttons = {{1, 101, TBSTATE_ENABLED, TBSTYLE_BUTTON, 55, {0, 0, 23, 22}, "Open file"},
                 {0, 0, 0, TBSTYLE_SEP, 0, {23, 0, 31, 22}, ""},
                 {2, 102, TBSTATE_PRESSED, BTNS_WHOLEDROPDOWN, 0, {31, 0, 54, 22}, "Save"}};

    EXPECT_EQ(SendMessageA(tb, TB_BUTTONCOUNT, 0, 0), 3);
    TBBUTTON b = {};
    ASSERT_TRUE(Send(tb, TB_GETBUTTON, 2, &b));
    EXPECT_EQ(b.iBitmap, 2);
    EXPECT_EQ(b.idCommand, 102);
    EXPECT_EQ(b.fsState, TBSTATE_PRESSED);
    EXPECT_EQ(b.fsStyle, BTNS_WHOLEDROPDOWN);
    ASSERT_TRUE(Send(tb, TB_GETBUTTON, 0, &b));
    EXPECT_EQ(b.dwData, 55u);
    // A marker value that no button has, to prove that the failed call writes nothing.
    b.idCommand = -5;
    EXPECT_FALSE(Send(tb, TB_GETBUTTON, 3, &b)); // a button the toolbar does not have leaves the record
    EXPECT_EQ(b.idCommand, -5);

    RECT r = {};
    ASSERT_TRUE(Send(tb, TB_GETITEMRECT, 1, &r));
    EXPECT_EQ(r.left, 23);
    EXPECT_EQ(r.right, 31);
    EXPECT_FALSE(Send(tb, TB_GETITEMRECT, 9, &r));

    // Text is asked by command: first the length, then the text.
    EXPECT_EQ(SendMessageA(tb, TB_GETBUTTONTEXTA, 101, 0), 9);
    char text[16] = "";
    EXPECT_EQ(Send(tb, TB_GETBUTTONTEXTA, 102, text), 4);
    EXPECT_STREQ(text, "Save");
    // 2 is a valid button index but no button's command, so the text lookup fails with -1.
    EXPECT_EQ(Send(tb, TB_GETBUTTONTEXTA, 2, text), -1);
    EXPECT_EQ(SendMessageA(tb, TB_GETIMAGELIST, 0, 0), reinterpret_cast<LRESULT>(images));
    // The test created the image list and destroys it itself, after the last message that returns
    // its handle.
    ImageList_Destroy(images);
}

TEST_F(ControlDoubles, TabControlAnswersItemsSelectionAndItsDisplayArea) {
    HWND tc = Make("SysTabControl32");
    TabTable& t = TableOf<TabTable>(tc);
    t.tabs = {{"Geral", 0, 11, {2, 2, 50, 22}}, {"Avançado"_ansi, -1, 12, {50, 2, 120, 22}}};
    t.selected = 0;
    t.rows = 2;
    // Margins in the order left, top, right, bottom, used by TCM_ADJUSTRECT below.
    t.frame = {4, 26, 4, 4};

    EXPECT_EQ(SendMessageA(tc, TCM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(TabCtrl_GetRowCount(tc), 2);
    // Room for five characters and the terminator, so the eight-character "Avançado" has to be
    // cut.
    char text[6] = "";
    TCITEMA item = {};
    item.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    ASSERT_TRUE(Send(tc, TCM_GETITEMA, 1, &item));
    EXPECT_STREQ(text, "Avanç"_ansi); // cut to the room given, terminated
    EXPECT_EQ(item.iImage, -1);
    EXPECT_EQ(item.lParam, 12);
    // With the text bit gone the buffer must keep what the previous call wrote, although tab 0 has
    // another text.
    item.mask = TCIF_IMAGE;
    ASSERT_TRUE(Send(tc, TCM_GETITEMA, 0, &item));
    EXPECT_EQ(item.iImage, 0);
    EXPECT_STREQ(text, "Avanç"_ansi); // only what the mask asks
    EXPECT_FALSE(Send(tc, TCM_GETITEMA, 2, &item));

    RECT r;
    ASSERT_TRUE(Send(tc, TCM_GETITEMRECT, 1, &r));
    EXPECT_EQ(r.left, 50);

    // Selecting: the previous index; an index outside the tabs changes nothing.
    EXPECT_EQ(SendMessageA(tc, TCM_SETCURSEL, 1, 0), 0);
    // The refused selection returns -1, yet tab 1 stays selected from the line before.
    EXPECT_EQ(SendMessageA(tc, TCM_SETCURSEL, 5, 0), -1);
    EXPECT_EQ(SendMessageA(tc, TCM_GETCURSEL, 0, 0), 1);

    // The display area inside the window, and back.
    RECT area = {0, 0, 200, 100};
    // FALSE goes from window to display area: 200 - 4 gives right 196 and 100 - 4 gives bottom 96.
    // TRUE adds the margins back, so top 26 returns to 0.
    Send(tc, TCM_ADJUSTRECT, FALSE, &area);
    EXPECT_EQ(area.left, 4);
    EXPECT_EQ(area.top, 26);
    EXPECT_EQ(area.right, 196);
    EXPECT_EQ(area.bottom, 96);
    Send(tc, TCM_ADJUSTRECT, TRUE, &area);
    EXPECT_EQ(area.top, 0);
    EXPECT_EQ(area.right, 200);
}

TEST_F(ControlDoubles, ListViewKeepsColoursScrollsAndFindsItsHeaderWhichHitTestsColumns) {
    HWND lv = Make("SysListView32");
    ListViewTable& t = TableOf<ListViewTable>(lv);
    EXPECT_EQ(SendMessageA(lv, LVM_GETBKCOLOR, 0, 0), LRESULT(GetSysColor(COLOR_WINDOW)));
    EXPECT_EQ(SendMessageA(lv, LVM_GETHEADER, 0, 0), 0); // no header child yet
    t.view = LV_VIEW_LIST;
    // One rectangle is enough to place later rows: the item inserted below gets index 1 and lies
    // one height of 17 further down, from 17 to 34.
    t.items = {{0, 0, 80, 17}};

    struct Colour {
        UINT set, get;
        COLORREF value;
    };
    for (Colour c : {Colour{LVM_SETBKCOLOR, LVM_GETBKCOLOR, 0x123456},
                     {LVM_SETTEXTCOLOR, LVM_GETTEXTCOLOR, 0x0000FF},
                     {LVM_SETTEXTBKCOLOR, LVM_GETTEXTBKCOLOR, CLR_NONE}}) {
        EXPECT_TRUE(SendMessageA(lv, c.set, 0, LPARAM(c.value)));
        // The cast back to COLORREF compares 32 bits, so CLR_NONE, with all bits set, matches
        // however the wider LRESULT was filled.
        EXPECT_EQ(COLORREF(SendMessageA(lv, c.get, 0, 0)), c.value);
    }
    EXPECT_EQ(SendMessageA(lv, LVM_GETVIEW, 0, 0), LV_VIEW_LIST);
    EXPECT_EQ(SendMessageA(lv, LVM_INSERTITEMA, 0, 0), 1);
    // LVM_GETITEMRECT reads the wanted part of the item from the left field before overwriting the
    // record, so it must be set on input.
    RECT r = {LVIR_BOUNDS, 0, 0, 0};
    ASSERT_TRUE(Send(lv, LVM_GETITEMRECT, 1, &r));
    EXPECT_EQ(r.top, 17);
    EXPECT_EQ(r.bottom, 34);
    EXPECT_FALSE(Send(lv, LVM_GETITEMRECT, 2, &r));
    EXPECT_TRUE(ListView_Scroll(lv, 0, 17));
    // Scroll distances add up: 0 - 3 gives x -3 and 17 + 17 gives y 34.
    EXPECT_TRUE(ListView_Scroll(lv, -3, 17));
    EXPECT_EQ(t.scrolled.x, -3);
    EXPECT_EQ(t.scrolled.y, 34);

    // The list view finds its header among its own child windows, so the header's parent must be
    // lv and not parent_.
    HWND header = CreateWindowExA(0, "SysHeader32", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 20, lv, nullptr,
                                  nullptr, nullptr);
    EXPECT_EQ(SendMessageA(lv, LVM_GETHEADER, 0, 0), reinterpret_cast<LRESULT>(header));
    HeaderTable& h = TableOf<HeaderTable>(header);
    // Rows hold text, format, image, data and rectangle. The width is not stored apart: column 0
    // answers 90 from its edges 0 and 90, and the order answered for column 1 is its index.
    h.items = {{"Nome", HDF_LEFT | HDF_STRING | HDF_SORTUP, 3, 0, {0, 0, 90, 20}},
               {"Valor", HDF_RIGHT | HDF_STRING, -1, 9, {90, 0, 150, 20}}};
    EXPECT_EQ(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0), 2);
    char text[16] = "";
    HDITEMA item = {};
    item.mask = HDI_TEXT | HDI_FORMAT | HDI_IMAGE | HDI_WIDTH | HDI_LPARAM | HDI_ORDER;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    ASSERT_TRUE(Send(header, HDM_GETITEMA, 0, &item));
    EXPECT_STREQ(text, "Nome");
    EXPECT_EQ(item.fmt & HDF_SORTUP, HDF_SORTUP);
    EXPECT_EQ(item.iImage, 3);
    EXPECT_EQ(item.cxy, 90);
    ASSERT_TRUE(Send(header, HDM_GETITEMA, 1, &item));
    EXPECT_EQ(item.lParam, 9);
    EXPECT_EQ(item.iOrder, 1);
    ASSERT_TRUE(Send(header, HDM_GETITEMRECT, 1, &r));
    EXPECT_EQ(r.left, 90);

    struct Hit {
        POINT pt;
        LRESULT item;
        UINT flags;
    };
    // The header is 200 by 20 and its columns end at 150. So 170 is inside the window but on no
    // column, while (210, 25) is outside on two sides and gets both flags joined.
    const Hit hits[] = {
        {{10, 5}, 0, HHT_ONHEADER},  {{90, 5}, 1, HHT_ONHEADER}, // the right edge belongs to the next column
        {{170, 5}, -1, HHT_NOWHERE},                             // right of the last column
        {{-1, 5}, -1, HHT_TOLEFT},   {{210, 25}, -1, HHT_TORIGHT | HHT_BELOW},
    };
    for (const Hit& hit : hits) {
        // Starting the item at 99 shows that the hit test writes it even on a miss, where it must
        // become -1.
        HDHITTESTINFO info = {hit.pt, 0, 99};
        EXPECT_EQ(Send(header, HDM_HITTEST, 0, &info), hit.item) << hit.pt.x << "," << hit.pt.y;
        EXPECT_EQ(info.iItem, hit.item);
        EXPECT_EQ(info.flags, hit.flags) << hit.pt.x << "," << hit.pt.y;
    }
}

TEST_F(ControlDoubles, TreeViewTrackBarAndUpDownAnswerTheirValues) {
    HWND tv = Make("SysTreeView32");
    HWND plain = Make("msctls_trackbar32", TBS_VERT);
    HWND bare = Make("msctls_trackbar32", TBS_NOTICKS);
    HWND ud = Make("msctls_updown32", UDS_HORZ);
    // Both track bars get the same table with 11 ticks, so the differing TBM_GETNUMTICS answers
    // below come from the TBS_NOTICKS style alone.
    for (HWND track : {plain, bare}) {
        TrackbarTable& t = TableOf<TrackbarTable>(track);
        t.channel = {8, 10, 92, 14};
        t.thumb = {40, 2, 51, 22};
        t.tics = 11;
    }
    TableOf<UpDownTable>(ud).buddy = tv;

    // Values through the messages, in order; each row's answer.
    struct Step {
        HWND to;
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT answer;
    };
    // Rows build on earlier ones, so their order matters: setting a colour or position answers the
    // value set before it. In a range the low word is the upper limit; MAKELONG(-5, 20) packs to
    // 0x0014FFFB, meaning upper -5 and lower 20.
    const Step steps[] = {
        {tv, TVM_GETBKCOLOR, 0, 0, -1}, // the system colour until one is set
        {tv, TVM_SETBKCOLOR, 0, 0x00C0FFEE, -1},
        {tv, TVM_SETBKCOLOR, 0, 0x00102030, 0x00C0FFEE}, // the previous colour
        {tv, TVM_GETBKCOLOR, 0, 0, 0x00102030},
        {tv, TVM_SETTEXTCOLOR, 0, 0x00FF0000, -1},
        {tv, TVM_GETTEXTCOLOR, 0, 0, 0x00FF0000},
        {plain, TBM_GETNUMTICS, 0, 0, 11},
        {bare, TBM_GETNUMTICS, 0, 0, 0},
        {ud, UDM_GETRANGE, 0, 0, MAKELONG(0, 100)}, // upper in the low word
        {ud, UDM_SETRANGE, 0, MAKELONG(-5, 20), 0},
        {ud, UDM_GETRANGE, 0, 0, LRESULT(DWORD(MAKELONG(-5, 20)))},
        {ud, UDM_SETPOS, 0, MAKELONG(7, 0), 0},
        {ud, UDM_SETPOS, 0, MAKELONG(9, 0), 7},
        {ud, UDM_GETPOS, 0, 0, MAKELONG(9, 0)},
        {ud, UDM_GETBUDDY, 0, 0, reinterpret_cast<LRESULT>(tv)},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(SendMessageA(s.to, s.msg, s.wParam, s.lParam), s.answer) << MessageName(s.msg);
    }
    // The macro returns the previous colour, which is the one the steps above left in the tree
    // view.
    EXPECT_EQ(TreeView_SetBkColor(tv, 0x00010203), 0x00102030u);
    EXPECT_EQ(TableOf<UpDownTable>(ud).lower, 20);

    RECT r;
    ASSERT_TRUE(Send(plain, TBM_GETCHANNELRECT, 0, &r));
    EXPECT_EQ(r.right, 92);
    ASSERT_TRUE(Send(plain, TBM_GETTHUMBRECT, 0, &r));
    EXPECT_EQ(r.left, 40);
}

TEST_F(ControlDoubles, StatusBarAnswersPartsTextsAndTheSimpleText) {
    HWND sb = Make("msctls_statusbar32", SBARS_SIZEGRIP);
    StatusBarTable& t = TableOf<StatusBarTable>(sb);
    // Each part has a text, drawing flags and a rectangle; SB_GETPARTS answers the right edges, so
    // part 0 gives 120.
    t.parts = {{"Pronto", 0, {0, 2, 120, 20}}, {"COM1", SBT_POPOUT, {122, 2, 200, 20}}};

    // Three slots for a bar of two parts, so that a write past the stated room of one shows up as
    // a nonzero entry.
    int edges[3] = {0, 0, 0};
    EXPECT_EQ(Send(sb, SB_GETPARTS, 1, edges), 2); // room for one: one written, both counted
    EXPECT_THAT(edges, ElementsAre(120, 0, 0));
    EXPECT_EQ(SendMessageA(sb, SB_GETPARTS, 0, 0), 2);
    RECT r;
    ASSERT_TRUE(Send(sb, SB_GETRECT, 1, &r));
    EXPECT_EQ(r.left, 122);
    EXPECT_FALSE(Send(sb, SB_GETRECT, 2, &r));

    char text[32] = "";
    // The answer packs two values: text length in the low word, 4 for "COM1", and the part's
    // drawing flags in the high word.
    EXPECT_EQ(Send(sb, SB_GETTEXTA, 1, text), MAKELONG(4, SBT_POPOUT));
    EXPECT_STREQ(text, "COM1");
    EXPECT_EQ(SendMessageA(sb, SB_GETTEXTLENGTHA, 0, 0), MAKELONG(6, 0));
    // The part index and the drawing flags share wParam, so this call replaces both the text and
    // the flags of part 0. The next line reads back length 8 with the new flag.
    EXPECT_TRUE(Send(sb, SB_SETTEXTA, 0 | SBT_NOBORDERS, "Lendo..."));
    EXPECT_EQ(Send(sb, SB_GETTEXTA, 0, text), MAKELONG(8, SBT_NOBORDERS));
    EXPECT_STREQ(text, "Lendo...");
    EXPECT_FALSE(Send(sb, SB_SETTEXTA, 4, "x"));

    // A simple bar shows one text of its own; the parts keep theirs.
    EXPECT_FALSE(SendMessageA(sb, SB_ISSIMPLE, 0, 0));
    SendMessageA(sb, SB_SIMPLE, TRUE, 0);
    // SB_SIMPLEID addresses the simple text instead of a part, so part 0 still holds "Lendo..." at
    // the end.
    EXPECT_TRUE(Send(sb, SB_SETTEXTA, SB_SIMPLEID, "Aguarde"));
    EXPECT_TRUE(SendMessageA(sb, SB_ISSIMPLE, 0, 0));
    EXPECT_EQ(Send(sb, SB_GETTEXTA, SB_SIMPLEID, text), MAKELONG(7, 0));
    EXPECT_STREQ(text, "Aguarde");
    EXPECT_EQ(t.parts[0].text, "Lendo...");
}

// A subclass that keeps WM_NCPAINT from the control, as an adapter that paints the frame itself does.
WNDPROC gPrevious = nullptr;
// Other messages go on to the procedure saved in gPrevious. As that is a single global, one window
// at a time can be subclassed this way. CallWindowProcA is needed because the saved value may be a
// handle and not a plain function address.
LRESULT CALLBACK SwallowNcPaint(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return msg == WM_NCPAINT ? 0 : CallWindowProcA(gPrevious, hwnd, msg, wParam, lParam);
}

TEST_F(ControlDoubles, FixedAnswersComeFirstAndTheLogShowsWhatReachedTheControl) {
    HWND link = Make("SysLink");
    ControlDouble& d = *ControlDouble::Of(link);
    // Asking for the wrong kind of table gives null here, while TableOf throws. It throws as well
    // for a window that is no double, such as the parent.
    EXPECT_EQ(d.TableIf<ToolbarTable>(), nullptr);
    EXPECT_THROW(TableOf<TabTable>(link), std::logic_error);
    EXPECT_THROW(TableOf<TabTable>(parent_), std::logic_error);

    SetWindowTextA(link, "Veja <A>o manual</A>");
    char text[64] = "";
    GetWindowTextA(link, text, sizeof text);
    EXPECT_STREQ(text, "Veja <A>o manual</A>");
    d.Answer(WM_USER + 0x301, 18); // the ideal height, as a test wants it
    EXPECT_EQ(SendMessageA(link, WM_USER + 0x301, 0, 0), 18);

    HWND tc = Make("SysTabControl32");
    TableOf<TabTable>(tc).tabs = {{"A"}, {"B"}};
    // The table holds two tabs, so an answer of 5 can only come from the fixed value.
    ControlDouble::Of(tc)->Answer(TCM_GETITEMCOUNT, 5);
    EXPECT_EQ(SendMessageA(tc, TCM_GETITEMCOUNT, 0, 0), 5);

    gPrevious = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(tc, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SwallowNcPaint)));
    // Created after the subclass is installed, so it sees messages before SwallowNcPaint does. In
    // the other order it would miss WM_NCPAINT too.
    MessageSpy outside(tc);
    // Drops what was logged since creation, so that an earlier WM_NCPAINT cannot upset the checks
    // below.
    ControlDouble::Of(tc)->ClearLog();
    SendMessageA(tc, WM_NCPAINT, 1, 0);
    SendMessageA(tc, TCM_SETCURSEL, 1, 0);
    EXPECT_TRUE(outside.Received(WM_NCPAINT));
    EXPECT_FALSE(ControlDouble::Of(tc)->Received(WM_NCPAINT));
    EXPECT_TRUE(ControlDouble::Of(tc)->Received(TCM_SETCURSEL));
    EXPECT_EQ(ControlDouble::Of(tc)->Log().back().wParam, 1u);
}

TEST_F(ControlDoubles, NotificationsReachTheParentWithTheButtonOfAToolbar) {
    HWND tb = Make("ToolbarWindow32");
    HWND tc = Make("SysTabControl32");
    TableOf<ToolbarTable>(tb).buttons = {
        {1, 101, TBSTATE_ENABLED, TBSTYLE_DROPDOWN, 0, {0, 0, 30, 22}, "Menu"}};
    struct Seen {
        HWND from;
        UINT code;
        int item;
        std::string text;
        LONG right;
    };
    std::vector<Seen> seen;
    // Returning false leaves other messages to the spy's normal handling. For WM_NOTIFY it sets
    // the result to 3, which must come back out of Notify.
    WindowSpy::Get().handler = [&](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT& r) {
        if (msg != WM_NOTIFY) {
            return false;
        }
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        Seen s = {hdr->hwndFrom, hdr->code, 0, "", 0};
        // Every notification starts with an NMHDR, but the larger toolbar record may be read for
        // toolbar codes only; TCN_SELCHANGE carries the header alone.
        if (hdr->code == TBN_DROPDOWN) {
            auto* nm = reinterpret_cast<NMTOOLBARA*>(lParam);
            s.item = nm->iItem;
            // Copied by its stated length while the message is being handled, so the checks made
            // later do not depend on the sender's buffer.
            s.text = nm->pszText ? std::string(nm->pszText, nm->cchText) : "";
            s.right = nm->rcButton.right;
        }
        seen.push_back(s);
        r = 3;
        return true;
    };
    // The second argument is the button's command, from which the double fills in the text and
    // rectangle of that button.
    EXPECT_EQ(ControlDouble::Of(tb)->Notify(TBN_DROPDOWN, 101), 3);
    ControlDouble::Of(tc)->Notify(TCN_SELCHANGE);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].from, tb);
    EXPECT_EQ(seen[0].item, 101);
    EXPECT_EQ(seen[0].text, "Menu");
    EXPECT_EQ(seen[0].right, 30);
    EXPECT_EQ(seen[1].from, tc);
    // Notification codes are negative numbers kept in an unsigned field, hence the cast;
    // TCN_SELCHANGE is -550 - 1.
    EXPECT_EQ(static_cast<int>(seen[1].code), -551);
}

} // namespace
} // namespace platform::testing
