// The list view adapter on the scripted "SysListView32" double with its "SysHeader32" child: the header
// painted from the skin in report view only, the skin colours put on and taken off, and thumb tracking
// turned into list scrolling.
#include "tests/skin/adapters/EditFamilyFixture.h"

#include "platform/testing/ControlDoubles.h"
#include "platform/win32/controls/commctrl_messages.h"
#include "skin/adapters/acSBUtils_Scroll.h"

namespace edittest {
namespace {

using adaptertest::SColHeader;
using adaptertest::SectionColor;
using adaptertest::SEdit;
using platform::testing::ControlDouble;
using platform::testing::HeaderTable;
using platform::testing::ListViewTable;
using platform::testing::TableOf;

// Runs the adapter against doubles whose tables hold the view, colours, items and scroll offset,
// and whose logs record what reached the control. The set-up builds a list with a header and four
// items; a test then picks a view, attaches the adapter and sends messages. Results are read from
// the header's pixels, the list's table or the logs. These item sizes are the scroll unit: a thumb
// step down moves 17 pixels, a step across 90.
constexpr int ItemHeight = 17;
constexpr int ItemWidth = 90;

// Attach hands the adapter to the test's local variable, so it is destroyed at the end of the test
// body, before TearDown takes the windows and the skin away.
class ListViewTest : public EditFamilyTest {
protected:
    void SetUp() override {
        EditFamilyTest::SetUp();
        // The window classes must exist before the windows below are created; if registering
        // fails, the set-up stops here.
        ASSERT_TRUE(platform::testing::RegisterControlDoubles());
        List = Child("SysListView32", WS_VSCROLL | WS_HSCROLL, 10, 10, 240, 140, WS_EX_CLIENTEDGE);
        Header = CreateWindowExA(0, "SysHeader32", "", WS_CHILD | WS_VISIBLE, 0, 0, 220, 20, List, nullptr,
                                 nullptr, nullptr);
        auto& columns = TableOf<HeaderTable>(Header);
        // The columns cover 0 to 160 of a header 220 wide, leaving a strip without a column that
        // the paint test probes at 200. Only the second column carries a sort flag, so the first
        // can prove that no arrow is drawn without one.
        columns.items = {{"Nome", HDF_LEFT | HDF_STRING, -1, 0, {0, 0, 80, 20}},
                         {"Valor", HDF_LEFT | HDF_STRING | HDF_SORTUP, -1, 0, {80, 0, 160, 20}}};
        auto& items = TableOf<ListViewTable>(List);
        // Items are stacked without gaps: the last one, i = 3, spans rows 51 to 68. Their
        // rectangles give the adapter something to take its scroll unit from.
        for (int i = 0; i < 4; ++i)
            items.items.push_back({0, i * ItemHeight, ItemWidth, (i + 1) * ItemHeight});
    }

    // Writes the double's table directly, so no message tells the adapter that the view has
    // changed.
    void SetView(DWORD View) { TableOf<ListViewTable>(List).view = View; }
    skin::TacAdapterPtr<skin::TacListViewWnd> Attach() {
        return skin::NewAdapter<skin::TacListViewWnd>(true, List, "", Manager(), nullptr);
    }
    void PaintHeaderNow() {
        // RDW_UPDATENOW paints before the call returns; the idle run then deals with whatever is
        // still queued, so pixels can be read straight afterwards.
        RedrawWindow(Header, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        platform::testing::RunUntilIdle();
    }
    int32_t HeaderPixel(int X, int Y) const { return int32_t(platform::testing::PixelAt(Header, {X, Y})); }
    // Whether Colour shows anywhere inside Rect of the header.
    bool HeaderShows(int32_t Colour, RECT Rect) const {
        platform::testing::Image shot = platform::testing::Screenshot(Header);
        // Right and bottom are exclusive: a search of {0, 0, 80, 20} ends at column 79 and cannot
        // pick up the arrow of the column that starts at 80.
        for (int y = Rect.top; y < Rect.bottom; ++y)
            for (int x = Rect.left; x < Rect.right; ++x)
                if (int32_t(shot.Pixel(x, y)) == Colour)
                    return true;
        return false;
    }

    HWND List = nullptr;
    HWND Header = nullptr;
};

TEST_F(ListViewTest, ReportViewPaintsTheHeaderFromTheSkinAndSwallowsItsErase) {
    SetView(LV_VIEW_DETAILS);
    auto adapter = Attach();
    EXPECT_EQ(adapter->HeaderHandle, Header);
    EXPECT_EQ(adapter->ViewStyle(), 3);
    // Drops the messages from creating and attaching, so the log check speaks only of the erase
    // sent below.
    ControlDouble::Of(Header)->ClearLog();
    HDC dc = GetDC(Header);
    // The answer 1 claims the background as erased, while the log shows that the header's own
    // procedure never saw the message. Both are needed: the answer alone could have come from the
    // control.
    EXPECT_EQ(SendMessageA(Header, WM_ERASEBKGND, WPARAM(dc), 0), 1);
    ReleaseDC(Header, dc);
    EXPECT_FALSE(ControlDouble::Of(Header)->Received(WM_ERASEBKGND));

    PaintHeaderNow();
    EXPECT_EQ(HeaderPixel(70, 10), SectionColor(SColHeader, false)) << "inside the first column";
    EXPECT_EQ(HeaderPixel(200, 10), SectionColor(SColHeader, false)) << "right of the last column";
    EXPECT_EQ(HeaderPixel(1, 10), adaptertest::BorderColor(SColHeader, 0));
    // The sort arrow is recognised by the glyph colour of the SScrollBtnTop section, which the
    // header uses for its sort-up mark.
    const int32_t arrow = adaptertest::GlyphColor(adaptertest::SScrollBtnTop, 0);
    EXPECT_TRUE(HeaderShows(arrow, {80, 0, 160, 20})) << "the sort-up column shows the up glyph";
    EXPECT_FALSE(HeaderShows(arrow, {0, 0, 80, 20}));
}

// The counterpart of the report view test: the same erase now has to reach the header's own
// procedure, and the same probe point must not show the skin's colour.
TEST_F(ListViewTest, IconViewLeavesTheHeaderToItself) {
    SetView(LV_VIEW_ICON);
    auto adapter = Attach();
    EXPECT_EQ(adapter->ViewStyle(), 0);
    ControlDouble::Of(Header)->ClearLog();
    HDC dc = GetDC(Header);
    SendMessageA(Header, WM_ERASEBKGND, WPARAM(dc), 0);
    ReleaseDC(Header, dc);
    EXPECT_TRUE(ControlDouble::Of(Header)->Received(WM_ERASEBKGND));
    PaintHeaderNow();
    EXPECT_NE(HeaderPixel(70, 10), SectionColor(SColHeader, false));
}

TEST_F(ListViewTest, ViewOfARawWindowComesFromItsViewMessage) {
    struct Case {
        DWORD View;
        int32_t Style;
    };
    auto adapter = Attach();
    // The two numberings differ: LV_VIEW_DETAILS is 1 but gives style 3, LV_VIEW_LIST is 3 but
    // gives 2, and the tile view shares 2 with the list. The adapter is attached once and the view
    // changed afterwards, so ViewStyle has to ask again on each call.
    for (Case c : {Case{LV_VIEW_ICON, 0}, Case{LV_VIEW_SMALLICON, 1}, Case{LV_VIEW_DETAILS, 3},
                   Case{LV_VIEW_LIST, 2}, Case{LV_VIEW_TILE, 2}}) {
        SetView(c.View);
        EXPECT_EQ(adapter->ViewStyle(), c.Style) << "view " << c.View;
    }
}

TEST_F(ListViewTest, SkinColoursArePutOnAndTheOldOnesGivenBack) {
    auto& table = TableOf<ListViewTable>(List);
    // Set before attaching, so that these are the colours the adapter finds on the control.
    table.background = 0x102030;
    table.text = 0x405060;
    {
        auto adapter = Attach();
        adapter->ApplySkinParams();
        EXPECT_EQ(int32_t(table.background), SectionColor(SEdit, false));
        EXPECT_EQ(int32_t(table.textBackground), SectionColor(SEdit, false));
        EXPECT_EQ(int32_t(table.text), adaptertest::SectionFontColor(SEdit, false));
        // Read while the adapter is still attached; after detaching, a different value proves that
        // the header's window procedure was swapped back.
        LONG_PTR hooked = GetWindowLongPtrA(Header, GWLP_WNDPROC);
        skin::DetachAdapter(List, true, false, adapter);
        EXPECT_NE(GetWindowLongPtrA(Header, GWLP_WNDPROC), hooked) << "the header has its procedure back";
    }
    // The background returns to the value set above, whereas the text colour is expected as the
    // resolved clWindowText and not as 0x405060.
    EXPECT_EQ(table.background, COLORREF(0x102030));
    EXPECT_EQ(table.text, COLORREF(vcl::ColorToRGB(vcl::clWindowText)));
}

// The list view answers the lock command, so a thumb drag reaches it with the full position and the
// adapter scrolls by whole items from the last position.
TEST_F(ListViewTest, ThumbTrackScrollsByItemsFromTheLastPosition) {
    SetView(LV_VIEW_DETAILS);
    auto adapter = Attach();
    auto& table = TableOf<ListViewTable>(List);
    EXPECT_EQ(SendMessageA(List, skin::SM_ALPHACMD, skin::SkinCommandParam(skin::SCMD_LOCKREDRAW),
                           MAKELONG(SB_THUMBTRACK, WM_VSCROLL)),
              1);
    struct Step {
        int Position;
        int ScrolledY;
    };
    // Each move is the difference from the last position: 3 scrolls 51 pixels, 5 adds 34 to make
    // 85, a repeated 5 adds nothing, and 1 goes back 68 to 17. Treating positions as distances
    // would already fail at the second step.
    for (Step s :
         {Step{3, 3 * ItemHeight}, Step{5, 5 * ItemHeight}, Step{5, 5 * ItemHeight}, Step{1, ItemHeight}}) {
        skin::SendScrollMessage(List, WM_VSCROLL, SB_THUMBTRACK, s.Position);
        EXPECT_EQ(table.scrolled.y, s.ScrolledY) << "to " << s.Position;
    }
    EXPECT_EQ(table.scrolled.x, 0);
    ControlDouble::Of(List)->ClearLog();
    skin::SendScrollMessage(List, WM_VSCROLL, SB_LINEDOWN, 0);
    // Asserted first, because the loop below would pass without checking anything if no scroll
    // message had arrived.
    ASSERT_TRUE(ControlDouble::Of(List)->Received(WM_VSCROLL));
    for (const auto& e : ControlDouble::Of(List)->Log())
        if (e.msg == WM_VSCROLL) {
            EXPECT_EQ(e.lParam, 0) << "other codes go on without a bar handle";
        }
}

TEST_F(ListViewTest, ListViewTracksAcrossByItemWidth) {
    SetView(LV_VIEW_LIST);
    auto adapter = Attach();
    auto& table = TableOf<ListViewTable>(List);
    skin::SendScrollMessage(List, WM_HSCROLL, SB_THUMBTRACK, 2);
    EXPECT_EQ(table.scrolled.x, 2 * ItemWidth);
    EXPECT_EQ(table.scrolled.y, 0);
    // Ends the drag, so the adapter drops the position it was counting from.
    skin::SendScrollMessage(List, WM_HSCROLL, SB_ENDSCROLL, 2);
    // The control moved its own bar as it scrolled; the next drag counts from there.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_POS, 0, 10, 0, 2, 0};
    SetScrollInfo(List, SB_HORZ, &info, FALSE);
    // From the bar's 2 to 3 is one item, taking 180 to 270. Counting from 0 again would add three
    // items and give 450.
    skin::SendScrollMessage(List, WM_HSCROLL, SB_THUMBTRACK, 3);
    EXPECT_EQ(table.scrolled.x, 3 * ItemWidth) << "a new drag starts from the bar's position";
}

} // namespace
} // namespace edittest
