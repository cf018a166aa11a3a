// The grid adapters: a grid of another library driven through its published colour properties by name,
// each set from the skin and given back as it was; a control without them is left alone.
#include "tests/skin/adapters/EditFamilyFixture.h"

#include "platform/vcl/Controls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/TypInfo.h"
#include "skin/core/sSkinManager.h"
#include "skin/render/acSurface32.h"

namespace edittest {
namespace {

using vcl::TColor;

// Plays a grid whose colours are reachable as published properties, and checks that the adapter
// fills them from the skin and puts them back on detaching. Three paths are covered: colours on
// the grid itself, colours of two font objects, and colours of a nested look object reached
// through ControlLook. ApplySkinParams writes the skin's values, which are compared with the
// manager's own colours, and DetachAdapter must run before the give-back checks. A plain edit,
// which publishes none of these names, shows that only its ordinary colour is touched.
class TTestGridLook : public vcl::TPersistent {
    VCL_CLASS(TTestGridLook, vcl::TPersistent)
public:
    // Starting values here and in the grid differ from one another wherever they are plain
    // colours, so a value given back to the wrong property shows up as a mismatch.
    TColor GridFixedLineColor = TColor(0x010203);
    TColor GridLineColor = TColor(0x040506);
    // The one starting value that does not survive the round trip: after detaching the test
    // expects clBtnFace here.
    TColor FixedGradientFrom = TColor(0x1FFFFFFF); // never set
    TColor FixedGradientTo = TColor(0x070809);
    TColor FixedGradientMirrorFrom = TColor(0x0A0B0C);
    TColor FixedGradientMirrorTo = TColor(0x0D0E0F);
    // The strings are what a lookup by name matches, so renaming one cuts the adapter off from
    // that colour even though the field is still there.
    static void DescribeClass(vcl::TClassBuilder<TTestGridLook>& c) {
        c.Prop("GridFixedLineColor", &TTestGridLook::GridFixedLineColor)
            .Prop("GridLineColor", &TTestGridLook::GridLineColor)
            .Prop("FixedGradientFrom", &TTestGridLook::FixedGradientFrom)
            .Prop("FixedGradientTo", &TTestGridLook::FixedGradientTo)
            .Prop("FixedGradientMirrorFrom", &TTestGridLook::FixedGradientMirrorFrom)
            .Prop("FixedGradientMirrorTo", &TTestGridLook::FixedGradientMirrorTo);
    }
};

// A grid of another library as far as the adapter sees it: its colour properties.
class TTestGrid : public vcl::TCustomControl {
    VCL_CLASS(TTestGrid, vcl::TCustomControl)
public:
    explicit TTestGrid(vcl::TComponent* Owner) : vcl::TCustomControl(Owner) {
        // The fonts get colours of their own, so the give-back checks cannot pass merely because a
        // default font colour came back.
        titleFont_.SetColor(TColor(0x111111));
        fixedFont_.SetColor(TColor(0x121212));
    }
    TColor FixedColor = TColor(0x131313);
    TColor SelectionColor = TColor(0x141414);
    TColor SelectionTextColor = TColor(0x151515);
    TColor FooterColor = TColor(0x161616);
    TColor FooterCellColor = TColor(0x171717);
    // A system colour rather than an RGB value; the later check compares it without ColorToRGB, so
    // resolving it on the way back would fail.
    TColor TitleColor = vcl::clBtnFace;
    TColor IndicatorIconColor = TColor(0x181818);
    // The object getters are const, as they are published, but hand out a changeable object. The
    // font lives inside the grid, so the pointer lasts only as long as the grid does.
    vcl::TFont* TitleFont() const { return const_cast<vcl::TFont*>(&titleFont_); }
    vcl::TFont* FixedFont() const { return const_cast<vcl::TFont*>(&fixedFont_); }
    TTestGridLook* ControlLook() const { return const_cast<TTestGridLook*>(&look_); }
    // Lets the test read the look directly, without going through the property the adapter uses.
    TTestGridLook& Look() { return look_; }

    // The fonts and the look are published with a getter and no setter, so their colours are
    // changed inside the existing objects and the objects themselves are not replaced.
    static void DescribeClass(vcl::TClassBuilder<TTestGrid>& c) {
        c.Prop("FixedColor", &TTestGrid::FixedColor)
            .Prop("SelectionColor", &TTestGrid::SelectionColor)
            .Prop("SelectionTextColor", &TTestGrid::SelectionTextColor)
            .Prop("FooterColor", &TTestGrid::FooterColor)
            .Prop("FooterCellColor", &TTestGrid::FooterCellColor)
            .Prop("TitleColor", &TTestGrid::TitleColor)
            .Prop("IndicatorIconColor", &TTestGrid::IndicatorIconColor)
            .Prop("TitleFont", &TTestGrid::TitleFont)
            .Prop("FixedFont", &TTestGrid::FixedFont)
            .Prop("ControlLook", &TTestGrid::ControlLook);
    }

private:
    vcl::TFont titleFont_;
    vcl::TFont fixedFont_;
    TTestGridLook look_;
};

TEST_F(EditFamilyTest, GridColoursAreSetByNameFromTheSkinAndGivenBack) {
    auto* grid = new TTestGrid(Form());
    grid->SetParent(Form());
    grid->SetBounds(10, 10, 200, 120);
    // Declared outside the inner block because the adapter is given its address and must be gone
    // first. The grid itself belongs to the form, which the fixture deletes.
    skin::TsCommonData data(grid, 5);
    skin::TsSkinManager* m = Manager();
    const TColor fixed = m->GetGlobalColor();
    const TColor alt = m->GetGlobalAltColor();
    {
        auto adapter = skin::NewAdapter<skin::TacGridWnd>(true, grid->Handle(), "", m, &data);
        adapter->ApplySkinParams();
        EXPECT_EQ(grid->FixedColor, fixed);
        EXPECT_EQ(grid->TitleFont()->Color(), m->GetGlobalFontColor());
        EXPECT_EQ(grid->FixedFont()->Color(), m->GetGlobalFontColor());
        EXPECT_EQ(grid->Look().GridFixedLineColor, TColor(m->Tables().SkinData.BorderColor));
        // The expected blends come from BlendTwoColors itself, so these lines pin which colours
        // are mixed and with what weight, not the arithmetic of mixing.
        EXPECT_EQ(grid->Look().GridLineColor, skin::BlendTwoColors(alt, m->GetEditFontColor(), 0.7));
        EXPECT_EQ(grid->Look().FixedGradientFrom, skin::BlendTwoColors(fixed, alt, 0.5));
        EXPECT_EQ(grid->Look().FixedGradientTo, fixed);
        EXPECT_EQ(grid->Look().FixedGradientMirrorFrom, skin::BlendTwoColors(fixed, vcl::clBlack, 0.95));
        EXPECT_EQ(grid->Look().FixedGradientMirrorTo, skin::BlendTwoColors(fixed, vcl::clWhite, 0.9));
        EXPECT_EQ(grid->SelectionColor, m->GetSelectionColor(true));
        EXPECT_EQ(grid->SelectionTextColor, m->GetSelectionFontColor(true));
        EXPECT_EQ(grid->TitleColor, fixed);
        EXPECT_EQ(grid->FooterColor, fixed);
        EXPECT_EQ(grid->IndicatorIconColor, TColor(adaptertest::SectionFontColor(adaptertest::SEdit, true)));
        // Gives the old colours back; every check below this block depends on it.
        skin::DetachAdapter(grid->Handle(), true, false, adapter);
    }
    EXPECT_EQ(grid->FixedColor, TColor(0x131313));
    EXPECT_EQ(grid->TitleFont()->Color(), TColor(0x111111));
    EXPECT_EQ(grid->FixedFont()->Color(), TColor(0x121212));
    EXPECT_EQ(grid->Look().GridFixedLineColor, TColor(0x010203));
    EXPECT_EQ(grid->Look().GridLineColor, TColor(0x040506));
    EXPECT_EQ(grid->Look().FixedGradientFrom, vcl::clBtnFace)
        << "an unset gradient colour comes back as clBtnFace";
    EXPECT_EQ(grid->Look().FixedGradientMirrorTo, TColor(0x0D0E0F));
    EXPECT_EQ(grid->SelectionColor, TColor(0x141414));
    EXPECT_EQ(grid->TitleColor, vcl::clBtnFace) << "a system colour comes back as it was, not resolved";
    EXPECT_EQ(grid->IndicatorIconColor, TColor(0x181818));
}

// The edit has a Color but none of the grid's names, so ApplySkinParams must get through the
// failed lookups and still set the edit section's colour. The test never sets Color, so clWindow
// at the end is the control's own starting value.
TEST_F(EditFamilyTest, GridAdapterLeavesAControlWithoutGridPropertiesAlone) {
    auto* edit = new vcl::TEdit(Form());
    edit->SetParent(Form());
    edit->SetBounds(10, 10, 120, 24);
    skin::TsCommonData data(edit, 5);
    auto adapter = skin::NewAdapter<skin::TacGridEhWnd>(true, edit->Handle(), "", Manager(), &data);
    adapter->ApplySkinParams();
    EXPECT_EQ(vcl::ColorToRGB(edit->Color()), adaptertest::SectionColor(adaptertest::SEdit, false));
    skin::DetachAdapter(edit->Handle(), true, false, adapter);
    EXPECT_EQ(edit->Color(), vcl::clWindow);
}

} // namespace
} // namespace edittest
