// The tree adapters: the "SysTreeView32" double in the skin's colours and back, its background erased in
// the section colour; a virtual tree of another library driven through its published properties, its
// header events taken only where it has none of its own.
#include "tests/skin/adapters/EditFamilyFixture.h"

#include "platform/testing/ControlDoubles.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/TypInfo.h"
#include "skin/core/sSkinManager.h"

namespace edittest {
namespace {

using adaptertest::SColHeader;
using adaptertest::SectionColor;
using adaptertest::SectionFontColor;
using adaptertest::SEdit;
using platform::testing::TableOf;
using platform::testing::TreeViewTable;
using vcl::TColor;

class TreeViewTest : public EditFamilyTest {
protected:
    void SetUp() override {
        EditFamilyTest::SetUp();
        // The registration comes before the window is created, so that the class name leads to the
        // double, whose recorded colours the tests read.
        ASSERT_TRUE(platform::testing::RegisterControlDoubles());
        Tree = Child("SysTreeView32", 0, 10, 10, 160, 120, WS_EX_CLIENTEDGE);
    }
    HWND Tree = nullptr;
};

// The adapter sends its colours to the control, and the double keeps them in its table. The
// reference to the table stays good across the detach, so the same field shows the skin's colour
// first and the window colour afterwards.
TEST_F(TreeViewTest, TakesTheSectionColoursAndGetsTheWindowColourBack) {
    auto& table = TableOf<TreeViewTable>(Tree);
    {
        auto adapter = skin::NewAdapter<skin::TacTreeViewWnd>(true, Tree, "", Manager(), nullptr);
        adapter->ApplySkinParams();
        EXPECT_EQ(int32_t(table.background), SectionColor(SEdit, false));
        EXPECT_EQ(int32_t(table.text), SectionFontColor(SEdit, false));
        // Detached while the window still lives, because handing the background colour back needs
        // a control that can take it.
        skin::DetachAdapter(Tree, true, false, adapter);
    }
    EXPECT_EQ(table.background, COLORREF(vcl::ColorToRGB(vcl::clWindow)));
}

TEST_F(TreeViewTest, DialogModeUsesTheSystemColours) {
    // This state is reached without an adapter, so the mode is already on when the adapter is made
    // and applies its colours.
    skin::AdapterState().DialogMode = true;
    auto adapter = skin::NewAdapter<skin::TacTreeViewWnd>(true, Tree, "", Manager(), nullptr);
    adapter->ApplySkinParams();
    EXPECT_EQ(TableOf<TreeViewTable>(Tree).background, COLORREF(vcl::ColorToRGB(vcl::clWindow)));
    EXPECT_EQ(TableOf<TreeViewTable>(Tree).text, COLORREF(vcl::ColorToRGB(vcl::clWindowText)));
}

TEST_F(TreeViewTest, ErasesItsBackgroundInTheSectionColour) {
    auto adapter = skin::NewAdapter<skin::TacTreeViewWnd>(true, Tree, "", Manager(), nullptr);
    PrintTarget target(160, 120);
    // Empties the double's log, so that the check at the end sees only the erase sent here.
    platform::testing::ControlDouble::Of(Tree)->ClearLog();
    // The answer 1 tells Windows that the background is done. With the message missing from the
    // double's log, this shows that the adapter erased by itself and didn't pass the message on.
    EXPECT_EQ(SendMessageA(Tree, WM_ERASEBKGND, WPARAM(target.DC()), 0), 1);
    EXPECT_EQ(target.Pixel(5, 5), SectionColor(SEdit, false));
    EXPECT_FALSE(platform::testing::ControlDouble::Of(Tree)->Received(WM_ERASEBKGND));
}

// ---- A virtual tree of another library, as its published properties show it ----

VCL_ENUM(TTestHeaderOption, hoColumnResize, hoOwnerDraw, hoVisible)
VCL_SET(TTestHeaderOptions, TTestHeaderOption)
VCL_ENUM(TTestColumnOption, coVisible, coWrapCaption)
VCL_SET(TTestColumnOptions, TTestColumnOption)

class TTestVetColors : public vcl::TPersistent {
    VCL_CLASS(TTestVetColors, vcl::TPersistent)
public:
    // Three different colours, so that a value restored to the wrong property would show.
    TColor CompressedTextColor = TColor(0x0000A0);
    TColor FileTextColor = TColor(0x00A000);
    TColor FolderTextColor = TColor(0xA00000);
    // The adapter knows this tree only by property names, so the strings here are what ties its
    // reads and writes to the fields. A name that differs would leave the field out of its reach.
    static void DescribeClass(vcl::TClassBuilder<TTestVetColors>& c) {
        c.Prop("CompressedTextColor", &TTestVetColors::CompressedTextColor)
            .Prop("FileTextColor", &TTestVetColors::FileTextColor)
            .Prop("FolderTextColor", &TTestVetColors::FolderTextColor);
    }
};

class TTestHeader : public vcl::TPersistent {
    VCL_CLASS(TTestHeader, vcl::TPersistent)
public:
    // Starts without hoOwnerDraw, so that both the adapter's setting of it and its removal on
    // detach can be seen, while hoVisible must survive both.
    TTestHeaderOptions Options{hoColumnResize, hoVisible};
    TColor Color = vcl::clBtnFace;
    int Height = 18;
    int SortDirection = 0;
    // The header owns the font and gives out a changeable pointer, so the adapter can set the
    // colour of this very object. The same holds for the colours and the header that the tree
    // gives out.
    vcl::TFont* Font() const { return const_cast<vcl::TFont*>(&font_); }
    static void DescribeClass(vcl::TClassBuilder<TTestHeader>& c) {
        c.Prop("Options", &TTestHeader::Options)
            .Prop("Color", &TTestHeader::Color)
            .Prop("Height", &TTestHeader::Height)
            .Prop("SortDirection", &TTestHeader::SortDirection)
            .Prop("Font", &TTestHeader::Font);
    }

private:
    vcl::TFont font_;
};

// Stands for the column that a header paint call names; its text and options are also published by
// name.
class TTestColumn : public vcl::TPersistent {
    VCL_CLASS(TTestColumn, vcl::TPersistent)
public:
    vcl::AnsiString Text = "Nome";
    TTestColumnOptions Options{coVisible};
    static void DescribeClass(vcl::TClassBuilder<TTestColumn>& c) {
        c.Prop("Text", &TTestColumn::Text).Prop("Options", &TTestColumn::Options);
    }
};

class TTestVTree : public vcl::TCustomControl {
    VCL_CLASS(TTestVTree, vcl::TCustomControl)
public:
    explicit TTestVTree(vcl::TComponent* Owner) : vcl::TCustomControl(Owner) {}
    bool Themed = true;
    // These two are the events the adapter may fill. Empty means that the user has no handler, and
    // this is what decides whether it takes them.
    skin::TacHeaderDrawEvent OnAdvancedHeaderDraw;
    skin::TacHeaderQueryEvent OnHeaderDrawQueryElements;
    TTestVetColors* VETColors() const { return const_cast<TTestVetColors*>(&colours_); }
    TTestHeader* Header() const { return const_cast<TTestHeader*>(&header_); }

    // The user's own handlers.
    int UserDraws = 0;
    // Answers 1, which can't be mistaken for the adapter's own answer of 27.
    void UserQuery(vcl::TObject*, skin::TacHeaderPaintInfo&, int32_t& Elements) { Elements = 1; }
    // Only counts its calls, so the test can tell whose draw handler ran.
    void UserDraw(vcl::TObject*, skin::TacHeaderPaintInfo&, int32_t) { ++UserDraws; }

    static void DescribeClass(vcl::TClassBuilder<TTestVTree>& c) {
        c.Prop("Themed", &TTestVTree::Themed)
            .Prop("OnAdvancedHeaderDraw", &TTestVTree::OnAdvancedHeaderDraw)
            .Prop("OnHeaderDrawQueryElements", &TTestVTree::OnHeaderDrawQueryElements)
            .Prop("VETColors", &TTestVTree::VETColors)
            .Prop("Header", &TTestVTree::Header);
    }

private:
    TTestVetColors colours_;
    TTestHeader header_;
};

struct EventCase {
    const char* Name;
    bool UserHandlers;
};

class VirtualTreeEvents : public EditFamilyTest, public ::testing::WithParamInterface<EventCase> {};

// Runs once with empty events and once with the user's handlers. In both the adapter changes the
// colours, the theming and the header options; only the events depend on who owns them. After the
// detach everything checked must be as it was.
TEST_P(VirtualTreeEvents, AreTakenOnlyWhenUnassignedAndEverythingComesBack) {
    auto* tree = new TTestVTree(Form());
    tree->SetParent(Form());
    tree->SetBounds(10, 10, 200, 140);
    const bool user = GetParam().UserHandlers;
    if (user) {
        tree->OnAdvancedHeaderDraw = skin::TacHeaderDrawEvent(tree, &TTestVTree::UserDraw);
        tree->OnHeaderDrawQueryElements = skin::TacHeaderQueryEvent(tree, &TTestVTree::UserQuery);
    }
    // Declared outside the inner block, so that it outlives the adapter that holds a pointer to
    // it.
    skin::TsCommonData data(tree, 12);
    {
        auto adapter =
            skin::NewAdapter<skin::TacVirtualTreeViewWnd>(true, tree->Handle(), "", Manager(), &data);
        adapter->ApplySkinParams();
        skin::TacHeaderPaintInfo info;
        int32_t elements = 0;
        // The events are raised by hand, as the tree would do when it paints its header, which
        // shows who answers them without any real painting.
        tree->OnHeaderDrawQueryElements(tree, info, elements);
        EXPECT_EQ(elements, user ? 1 : 27);
        EXPECT_EQ(bool(tree->OnAdvancedHeaderDraw), true);
        // With the user's handler the counter goes to 1. With the adapter's it stays 0, and the
        // call also shows that the adapter accepts an info in which nothing has been filled in.
        tree->OnAdvancedHeaderDraw(tree, info, elements);
        EXPECT_EQ(tree->UserDraws, user ? 1 : 0);
        // Owner drawing is switched on even where the user keeps his own handlers.
        EXPECT_TRUE(tree->Header()->Options.Contains(hoOwnerDraw));
        EXPECT_FALSE(tree->Themed);
        EXPECT_EQ(tree->VETColors()->FileTextColor, TColor(SectionFontColor(SEdit, false)));
        EXPECT_EQ(tree->Header()->Color, Manager()->GetGlobalAltColor());
        EXPECT_EQ(tree->Header()->Font()->Color(), Manager()->GetGlobalFontColor());
        skin::DetachAdapter(tree->Handle(), true, false, adapter);
    }
    // The events must be empty again if the adapter filled them, and still assigned if they were
    // the user's.
    EXPECT_EQ(bool(tree->OnAdvancedHeaderDraw), user);
    EXPECT_EQ(bool(tree->OnHeaderDrawQueryElements), user);
    EXPECT_FALSE(tree->Header()->Options.Contains(hoOwnerDraw));
    EXPECT_TRUE(tree->Header()->Options.Contains(hoVisible));
    EXPECT_TRUE(tree->Themed);
    EXPECT_EQ(tree->VETColors()->CompressedTextColor, TColor(0x0000A0));
    EXPECT_EQ(tree->VETColors()->FileTextColor, TColor(0x00A000));
    EXPECT_EQ(tree->VETColors()->FolderTextColor, TColor(0xA00000));
    EXPECT_EQ(tree->Header()->Color, vcl::clBtnFace);
    EXPECT_EQ(tree->Header()->Font()->Color(), vcl::clBtnText);
}

// The name of each case becomes the end of the test's name, so it must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Handlers, VirtualTreeEvents,
                         ::testing::Values(EventCase{"Unassigned", false}, EventCase{"UserOwn", true}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Raises the adapter's draw event on a canvas of 100 x 20 with a column and a sort direction of 1,
// then checks the plain look, the sort glyph and the pressed look.
TEST_F(EditFamilyTest, VirtualTreeHeaderColumnIsPaintedFromTheSkinWithItsSortGlyph) {
    auto* tree = new TTestVTree(Form());
    tree->SetParent(Form());
    tree->SetBounds(10, 10, 200, 140);
    tree->Header()->SortDirection = 1;
    skin::TsCommonData data(tree, 12);
    auto adapter = skin::NewAdapter<skin::TacVirtualTreeViewWnd>(true, tree->Handle(), "", Manager(), &data);
    adapter->ApplySkinParams();
    TTestColumn column;
    PrintTarget target(100, 20);
    skin::TacHeaderPaintInfo info{target.DC(), vcl::TRect(0, 0, 100, 20), &column, false, false, true};
    tree->OnAdvancedHeaderDraw(tree, info, 27);
    // Near the right end the header has neither text nor glyph, so the section's colour shows.
    EXPECT_EQ(target.Pixel(95, 10), SectionColor(SColHeader, false));
    const int32_t down = adaptertest::GlyphColor(adaptertest::SScrollBtnBottom, 0);
    bool found = false;
    // Searches the whole column for one pixel in the glyph's colour and stops at the first, so the
    // test doesn't depend on where the glyph is placed.
    for (int y = 0; y < 20 && !found; ++y)
        for (int x = 0; x < 100 && !found; ++x)
            found = target.Pixel(x, y) == down;
    EXPECT_TRUE(found) << "a descending column shows the down glyph";
    // The same info and canvas serve again with only this flag changed. The second paint covers
    // the first, and the left border turns to state 2.
    info.IsDown = true;
    tree->OnAdvancedHeaderDraw(tree, info, 27);
    EXPECT_EQ(target.Pixel(0, 10), adaptertest::BorderColor(SColHeader, 2)) << "pressed state";
}

} // namespace
} // namespace edittest
