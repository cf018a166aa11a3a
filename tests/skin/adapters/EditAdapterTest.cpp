// The edit family: the control's colours taken from the skin and given back exactly, the border painted
// from the cache around a client printed at the border's width, the plain border of dialog mode.
#include "tests/skin/adapters/EditFamilyFixture.h"

#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/TypInfo.h"
#include "skin/core/sSkinManager.h"

namespace edittest {
namespace {

using adaptertest::SectionColor;
using adaptertest::SectionFontColor;
using adaptertest::SEdit;

// An edit of another library that has a colour for its focused state.
class TFocusEdit : public vcl::TEdit {
    VCL_CLASS(TFocusEdit, vcl::TEdit)
public:
    explicit TFocusEdit(vcl::TComponent* Owner) : vcl::TEdit(Owner) {}
    vcl::TColor FocusColor = vcl::TColor(0x615243);
    static void DescribeClass(vcl::TClassBuilder<TFocusEdit>& c) {
        c.Prop("FocusColor", &TFocusEdit::FocusColor);
    }
};

constexpr vcl::TColor OwnColour = vcl::TColor(0x0A1B2C);
constexpr vcl::TColor OwnFontColour = vcl::TColor(0x3D4E5F);

struct ColourCase {
    const char* Name;
    bool WithFocusColor;
};

class EditColours : public EditFamilyTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(EditColours, AreTakenFromTheSkinAndGivenBackExactly) {
    vcl::TEdit* edit = GetParam().WithFocusColor ? new TFocusEdit(Form()) : new vcl::TEdit(Form());
    edit->SetParent(Form());
    edit->SetBounds(10, 10, 140, 24);
    edit->SetColor(OwnColour);
    edit->Font()->SetColor(OwnFontColour);
    auto* focusEdit = dynamic_cast<TFocusEdit*>(edit);
    skin::TsCommonData data(edit, 0);
    {
        auto adapter = skin::NewAdapter<skin::TacEditWnd>(true, edit->Handle(), "", Manager(), &data);
        EXPECT_EQ(data.SkinSection(), "EDIT");
        adapter->ApplySkinParams();
        EXPECT_TRUE(adapter->ParamsApplied);
        EXPECT_EQ(vcl::ColorToRGB(edit->Color()), SectionColor(SEdit, false));
        EXPECT_EQ(vcl::ColorToRGB(edit->Font()->Color()), SectionFontColor(SEdit, false));
        if (focusEdit) {
            EXPECT_EQ(vcl::ColorToRGB(focusEdit->FocusColor), SectionColor(SEdit, false));
        }
        skin::DetachAdapter(edit->Handle(), true, false, adapter);
    }
    EXPECT_EQ(edit->Color(), OwnColour);
    EXPECT_EQ(edit->Font()->Color(), OwnFontColour);
    if (focusEdit) {
        EXPECT_EQ(focusEdit->FocusColor, vcl::TColor(0x615243));
    }
}

INSTANTIATE_TEST_SUITE_P(Controls, EditColours,
                         ::testing::Values(ColourCase{"FocusColor", true}, ColourCase{"Plain", false}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(EditFamilyTest, CustomColourAndFontAreLeftAlone) {
    auto* edit = new vcl::TEdit(Form());
    edit->SetParent(Form());
    edit->SetBounds(10, 10, 140, 24);
    edit->SetColor(OwnColour);
    edit->Font()->SetColor(OwnFontColour);
    skin::TsCommonData data(edit, 0);
    data.SetCustomColor(true);
    data.SetCustomFont(true);
    auto adapter = skin::NewAdapter<skin::TacEditWnd>(true, edit->Handle(), "", Manager(), &data);
    adapter->ApplySkinParams();
    EXPECT_EQ(edit->Color(), OwnColour);
    EXPECT_EQ(edit->Font()->Color(), OwnFontColour);
}

TEST_F(EditFamilyTest, RawWindowTakesTheSectionColourOrTheWindowColourInDialogMode) {
    HWND edit = Child("Edit", WS_BORDER, 10, 10, 120, 24);
    {
        auto adapter = skin::NewAdapter<skin::TacEditWnd>(true, edit, "", Manager(), nullptr);
        adapter->ApplySkinParams();
        EXPECT_EQ(adapter->BgColor, vcl::TColor(SectionColor(SEdit, false)));
        EXPECT_EQ(adapter->FrameColor, vcl::clBlack);
    }
    skin::AdapterState().DialogMode = true;
    auto adapter = skin::NewAdapter<skin::TacEditWnd>(true, edit, "", Manager(), nullptr);
    EXPECT_TRUE(adapter->DialogMode);
    adapter->ApplySkinParams();
    EXPECT_EQ(adapter->BgColor, vcl::clWindow);
}

TEST_F(EditFamilyTest, AnswersItsSectionIndex) {
    HWND edit = Child("Edit", WS_BORDER, 10, 10, 120, 24);
    auto adapter = skin::NewAdapter<skin::TacEditWnd>(true, edit, "", Manager(), nullptr);
    int32_t index = -1;
    SendMessageA(edit, skin::SM_ALPHACMD, skin::SkinCommandParam(skin::SCMD_GETSECTIONINDEX), LPARAM(&index));
    EXPECT_EQ(index, Skin->Section(SEdit));
    EXPECT_EQ(SendMessageA(edit, skin::SM_ALPHACMD, skin::SkinCommandParam(skin::SCMD_ISSKINNED), 0), 1);
}

// WM_PRINT: the border frame from the cache, EdgeLeft wide, and the client painted by the control itself
// at EdgeLeft on both axes.
TEST_F(EditFamilyTest, PrintCopiesTheBorderAndPlacesTheClientAtTheBorderWidth) {
    HWND edit = Child("Edit", ES_MULTILINE, 10, 10, 120, 60, WS_EX_CLIENTEDGE);
    auto adapter = skin::NewAdapter<skin::TacEditWnd>(true, edit, "", Manager(), nullptr);
    platform::testing::RunUntilIdle();
    ASSERT_GT(adapter->EdgeLeft, 0);
    const int edge = adapter->EdgeLeft;
    PrintTarget target(120, 60);
    SendMessageA(edit, WM_PRINT, WPARAM(target.DC()), PRF_NONCLIENT | PRF_CLIENT);
    // Down the middle of the left side: border pixels, then the client's own background.
    EXPECT_EQ(target.Pixel(0, 30), adaptertest::BorderColor(SEdit, 0));
    EXPECT_EQ(target.Pixel(edge - 1, 30), adaptertest::BorderColor(SEdit, 0));
    EXPECT_NE(target.Pixel(edge, 30), adaptertest::BorderColor(SEdit, 0));
    EXPECT_NE(target.Pixel(edge, 30), 0x00FF00) << "the client was printed";
    // A keyed corner pixel shows the parent's colour.
    EXPECT_EQ(target.Pixel(0, 0), ParentColour);
}

// A memo of a dialog-mode window keeps a plain border: a one-pixel frame in the skin's border colour
// over the window colour.
TEST_F(EditFamilyTest, DialogModePaintsThePlainBorder) {
    skin::AdapterState().DialogMode = true;
    HWND memo = Child("Edit", ES_MULTILINE, 10, 10, 120, 60, WS_EX_CLIENTEDGE);
    auto adapter = skin::NewAdapter<skin::TacEditWnd>(true, memo, "", Manager(), nullptr);
    platform::testing::RunUntilIdle();
    PrintTarget target(120, 60);
    SendMessageA(memo, WM_PRINT, WPARAM(target.DC()), PRF_NONCLIENT | PRF_CLIENT);
    const int32_t border = Manager()->Tables().SkinData.BorderColor;
    ASSERT_NE(border, 0xFF00FF);
    EXPECT_EQ(target.Pixel(0, 30), border);
    EXPECT_EQ(target.Pixel(0, 0), border) << "no corner repair in dialog mode";
    EXPECT_EQ(target.Pixel(1, 30), vcl::ColorToRGB(vcl::clWindow));
}

} // namespace
} // namespace edittest
