// The combo box adapter: its drop-down button's place, the list adapter it attaches once, the list's
// colours and brushes, and the program-wide dropped-down flag.
#include "tests/skin/adapters/EditFamilyFixture.h"

#include "platform/vcl/StdCtrls.h"

namespace edittest {
namespace {

using adaptertest::SectionColor;
using adaptertest::SEdit;

// Name becomes the suffix of the generated test's name, so it has to be unique and made of
// letters, digits or underscores. AtLeft says which edge the button is expected at.
struct ButtonCase {
    const char* Name;
    DWORD Style;
    DWORD ExStyle;
    bool HasButton;
    bool AtLeft;
};

class ComboButtonRect : public EditFamilyTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ComboButtonRect, FollowsTheStyleAndReadingOrder) {
    const ButtonCase& c = GetParam();
    // The ninth number of a case is its extended style; the right-to-left row differs from
    // DropDownList in that alone, so a moved button can only come from the reading order.
    HWND combo = Child("ComboBox", c.Style, 10, 10, 150, 24, c.ExStyle);
    auto adapter = skin::NewAdapter<skin::TacComboBoxWnd>(true, combo, "", Manager(), nullptr);
    RECT window{};
    GetWindowRect(combo, &window);
    const int width = window.right - window.left, height = window.bottom - window.top;
    // A simple combo expects a button of no width, not a missing rectangle. With a window 150 wide
    // and a scroll bar width of 17, a drop-down's button runs from 131 to 148, while the simple
    // one has both edges at 148.
    const int button = c.HasButton ? GetSystemMetrics(SM_CXVSCROLL) : 0;
    vcl::TRect r = adapter->ButtonRect();
    // Positions count from the window's own corner, not from the screen, with a margin of two
    // pixels on each side. In right-to-left order the button starts at that margin.
    EXPECT_EQ(r.left, c.AtLeft ? 2 : width - button - 2);
    EXPECT_EQ(r.right - r.left, button);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.bottom, height - 2);
}

INSTANTIATE_TEST_SUITE_P(Styles, ComboButtonRect,
                         ::testing::Values(ButtonCase{"DropDown", CBS_DROPDOWN, 0, true, false},
                                           ButtonCase{"DropDownList", CBS_DROPDOWNLIST, 0, true, false},
                                           ButtonCase{"Simple", CBS_SIMPLE, 0, false, false},
                                           ButtonCase{"RightToLeft", CBS_DROPDOWNLIST, WS_EX_RTLREADING, true,
                                                      true}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The queue is emptied after each step, so that the painting and notices of the opening are done
// before the list is closed again.
void DropDownAndClose(HWND Combo) {
    SendMessageA(Combo, CB_SHOWDROPDOWN, TRUE, 0);
    platform::testing::RunUntilIdle();
    SendMessageA(Combo, CB_SHOWDROPDOWN, FALSE, 0);
    platform::testing::RunUntilIdle();
}

// The painters keep a few objects for the whole run once they have painted; a first combo box with its
// adapter makes them before the count starts.
void WarmUp(HWND Combo, skin::TsSkinManager* Manager) {
    // The adapter dies when this function returns, but the combo box lives on, so only what
    // outlasts an adapter stays in the later counts.
    auto adapter = skin::NewAdapter<skin::TacComboBoxWnd>(true, Combo, "", Manager, nullptr);
    DropDownAndClose(Combo);
}

TEST_F(EditFamilyTest, ComboAttachesItsListOnceAndKeepsGdiObjectsSteady) {
    WarmUp(Child("ComboBox", CBS_DROPDOWNLIST | WS_VSCROLL, 200, 10, 150, 160), Manager());
    HWND combo = Child("ComboBox", CBS_DROPDOWNLIST | WS_VSCROLL, 10, 10, 150, 160);
    for (const char* item : {"um", "dois", "três"})
        SendMessageA(combo, CB_ADDSTRING, 0, LPARAM(item));
    DropDownAndClose(combo); // what the platform makes once for a list, before any adapter
    // Taken after the warm-up and after one opening without an adapter. Taken earlier, it would
    // miss objects that stay for good, and the last comparison would fail with nothing left behind
    // by the adapter.
    const int before = LiveGdiObjects();
    {
        // The inner block ends the adapter's life before the last count.
        auto adapter = skin::NewAdapter<skin::TacComboBoxWnd>(true, combo, "", Manager(), nullptr);
        DropDownAndClose(combo);
        ASSERT_TRUE(adapter->ListAdapter) << "the list announced itself while painting";
        skin::TacComboListWnd* list = adapter->ListAdapter.get();
        EXPECT_EQ(skin::FindAdapter(adapter->ListHandle), list);
        EXPECT_FALSE(list->SimpleList);
        // Read after the first opening with the adapter, so the list's brushes are already in it.
        // If each opening left one object behind, the 40 rounds below would end 40 above this
        // number.
        const int settled = LiveGdiObjects();
        for (int i = 0; i < 40; ++i)
            DropDownAndClose(combo);
        EXPECT_EQ(adapter->ListAdapter.get(), list) << "attached once";
        EXPECT_EQ(LiveGdiObjects(), settled);
    }
    EXPECT_EQ(LiveGdiObjects(), before) << "the list brushes go with the adapter";
}

TEST_F(EditFamilyTest, ComboListIsAnsweredInTheListSectionsColours) {
    HWND combo = Child("ComboBox", CBS_DROPDOWNLIST, 10, 10, 150, 160);
    auto adapter = skin::NewAdapter<skin::TacComboBoxWnd>(true, combo, "", Manager(), nullptr);
    SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
    platform::testing::RunUntilIdle();
    ASSERT_TRUE(adapter->ListAdapter);
    HWND list = adapter->ListHandle;
    HDC dc = GetDC(list);
    // The answer has two parts: the returned brush, and the colours set on the device context.
    // Both have to be read before the context is released.
    LRESULT brush = SendMessageA(combo, WM_CTLCOLORLISTBOX, WPARAM(dc), LPARAM(list));
    EXPECT_EQ(int32_t(GetBkColor(dc)), SectionColor(SEdit, false));
    EXPECT_EQ(int32_t(GetTextColor(dc)), adaptertest::SectionFontColor(SEdit, false));
    EXPECT_EQ(SendMessageA(combo, WM_CTLCOLORLISTBOX, WPARAM(dc), LPARAM(list)), brush)
        << "one brush per colour";
    ReleaseDC(list, dc);
    RECT client{};
    GetClientRect(list, &client);
    // The combo has no items, so a point three pixels inside the lower right corner shows the
    // painted background and no text.
    EXPECT_EQ(int32_t(platform::testing::PixelAt(list, {client.right - 3, client.bottom - 3})),
              SectionColor(SEdit, false));
    // The list is open at this point, yet the flag is still false.
    EXPECT_TRUE(skin::AdapterState().ComboDroppedDown == false) << "a raw combo's parent hears the notice";
}

// A forms-library combo box hears its own drop-down and close-up notices.
TEST_F(EditFamilyTest, ComboSetsTheDroppedDownFlagWhileItsListShows) {
    auto* combo = new vcl::TComboBox(Form());
    combo->SetParent(Form());
    combo->SetBounds(10, 10, 150, 24);
    combo->Items()->Add("um");
    // Declared before the adapter, which gets its address, so that it is destroyed after the
    // adapter.
    skin::TsCommonData data(combo, 4);
    auto adapter = skin::NewAdapter<skin::TacComboBoxWnd>(true, combo->Handle(), "", Manager(), &data);
    combo->SetDroppedDown(true);
    platform::testing::RunUntilIdle();
    EXPECT_TRUE(skin::AdapterState().ComboDroppedDown);
    // State 2 belongs to the open list; after the close-up the state only has to be something
    // else.
    EXPECT_EQ(adapter->ButtonState(), 2);
    combo->SetDroppedDown(false);
    platform::testing::RunUntilIdle();
    EXPECT_FALSE(skin::AdapterState().ComboDroppedDown);
    EXPECT_NE(adapter->ButtonState(), 2);
}

TEST_F(EditFamilyTest, ComboGivesTheListItsStyleBackWhenTheSkinGoes) {
    HWND combo = Child("ComboBox", CBS_DROPDOWNLIST, 10, 10, 150, 160);
    auto adapter = skin::NewAdapter<skin::TacComboBoxWnd>(true, combo, "", Manager(), nullptr);
    DropDownAndClose(combo);
    ASSERT_TRUE(adapter->ListAdapter);
    // Kept in a local, since the checks below still need the list's window after its adapter has
    // gone.
    HWND list = adapter->ListHandle;
    SendMessageA(combo, skin::SM_ALPHACMD, skin::SkinCommandParam(skin::SCMD_SKINREMOVED), LPARAM(Manager()));
    // The combo's own adapter is still held by this test; the command takes only the list's
    // adapter away, and the list's window lives on with its frame styles changed back.
    EXPECT_FALSE(adapter->ListAdapter);
    EXPECT_EQ(skin::FindAdapter(list), nullptr);
    LONG style = GetWindowLongA(list, GWL_STYLE);
    EXPECT_TRUE(style & WS_BORDER);
    EXPECT_FALSE(style & WS_DLGFRAME);
}

} // namespace
} // namespace edittest
