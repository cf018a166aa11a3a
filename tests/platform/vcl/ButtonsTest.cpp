// Bit buttons and speed buttons: glyph layout, the looks of their states, clicks and groups.
#include "platform/vcl/Buttons.h"

#include "platform/testing/Input.h"
#include "platform/testing/PlatformTest.h"
#include "platform/testing/Screen.h"
#include "platform/vcl/FormStream.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <string>

using namespace vcl;
using namespace platform::testing;

namespace {

// Checks button geometry by calling the layout function directly, and looks and behaviour through
// real controls on a form. A test builds its controls while the form is still hidden, shows it
// with ShowForm, then reads pixels of a button or clicks one found by its component name. The
// glyphs are drawn in known colours at known places, so a single pixel tells whether a button
// painted the image, its background or a disabled look. The last test sets the same properties
// from form text.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kMagenta = RGB(255, 0, 255);

// A glyph strip of `count` 8 x 8 images: red squares of side 4 in the middle, on magenta, which the
// bottom-left pixel makes transparent.
TBitmap* MakeGlyph(int count) {
    // The caller owns the bitmap. The tests hold it in a unique_ptr that ends with the test body,
    // before TearDown.
    auto* bmp = new TBitmap();
    bmp->SetPixelFormat(pf24bit);
    bmp->SetSize(8 * count, 8);
    TCanvas* c = bmp->Canvas();
    c->Brush()->SetColor(TColor(kMagenta));
    c->FillRect(TRect(0, 0, 8 * count, 8));
    c->Brush()->SetColor(TColor(kRed));
    // The right and bottom edges of FillRect are exclusive, so image i has red in columns 8i + 2
    // to 8i + 5: for i = 1, columns 10 to 13. The border left around it keeps the bottom-left
    // pixel magenta.
    for (int i = 0; i < count; ++i)
        c->FillRect(TRect(8 * i + 2, 2, 8 * i + 6, 6));
    return bmp;
}

// The form is created but not shown, so each test can add and set up its controls first.
// Application owns the form, and the form owns the controls made with it.
class Buttons : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        form = new TForm(Application, 0);
        form->SetName("FBotoes");
        form->SetCaption("Botoes");
        form->SetBounds(40, 40, 300, 200);
    }
    void TearDown() override {
        DoneApplication();
        PlatformTest::TearDown();
    }
    // Messages are handled until none are left, so the controls are painted before a test reads
    // pixels or clicks.
    void ShowForm() {
        form->Show();
        Application->ProcessMessages();
        RunUntilIdle();
    }
    TForm* form = nullptr;
};

TEST(ButtonLayout, PlacesGlyphAndCaptionByLayoutMarginAndSpacing) {
    const TRect client(0, 0, 100, 40);
    const TSize glyph(16, 16);
    const TSize text(40, 12);
    // A margin or spacing of -1 asks for the free room to be shared out. Across the layout
    // direction each part is centred by itself: for side layouts the glyph is at (40 - 16) / 2 =
    // 12 and the text at (40 - 12) / 2 = 14; for top and bottom they are at 42 and 30. Along it
    // the second part follows the first: with blGlyphRight the text starts at 20 and the glyph at
    // 20 + 40 + 4 = 64.
    struct Case {
        TButtonLayout layout;
        int margin, spacing;
        TPoint glyphPos;
        TPoint textPos;
    } cases[] = {
        // Centred pair: (100 - 16 - 40 - 4) / 2 = 20.
        {blGlyphLeft, -1, 4, {20, 12}, {40, 14}},
        {blGlyphRight, -1, 4, {64, 12}, {20, 14}},
        {blGlyphLeft, 5, 4, {5, 12}, {25, 14}},
        // Margin given, spacing spread: (100 - 5 - 16 - 40) / 2 = 19.
        {blGlyphLeft, 5, -1, {5, 12}, {40, 14}},
        // Both spread: (100 - 56) / 3 = 14.
        {blGlyphLeft, -1, -1, {14, 12}, {44, 14}},
        // Vertical: (40 - 16 - 12 - 2) / 2 = 5.
        {blGlyphTop, -1, 2, {42, 5}, {30, 23}},
        {blGlyphBottom, -1, 2, {42, 19}, {30, 5}},
    };
    for (const Case& c : cases) {
        TButtonGlyphLayout l = CalcButtonLayout(client, glyph, text, c.layout, c.margin, c.spacing);
        EXPECT_EQ(l.GlyphPos.x, c.glyphPos.x) << int(c.layout) << " " << c.margin << " " << c.spacing;
        EXPECT_EQ(l.GlyphPos.y, c.glyphPos.y) << int(c.layout) << " " << c.margin << " " << c.spacing;
        EXPECT_EQ(l.TextBounds.left, c.textPos.x) << int(c.layout) << " " << c.margin << " " << c.spacing;
        EXPECT_EQ(l.TextBounds.top, c.textPos.y) << int(c.layout) << " " << c.margin << " " << c.spacing;
    }
    // Without a glyph the caption alone is centred: no spacing is kept for the missing glyph.
    TButtonGlyphLayout alone = CalcButtonLayout(client, TSize(0, 0), text, blGlyphLeft, -1, 4);
    // (100 - 40) / 2 = 30; had the spacing of 4 been kept, the text would start elsewhere.
    EXPECT_EQ(alone.TextBounds.left, 30);
}

TEST_F(Buttons, KindGivesCaptionModalResultAndDefaultOrCancel) {
    // Setting the kind alone has to produce the other four values. The accented letter is written
    // as a byte escape, so it does not depend on the encoding of the source; the escape ends at
    // the o, which is not a hex digit.
    struct Case {
        TBitBtnKind kind;
        const char* caption;
        TModalResult result;
        bool isDefault, isCancel;
    } cases[] = {
        {bkOK, "OK", mrOk, true, false},
        {bkCancel, "Cancelar", mrCancel, false, true},
        {bkYes, "&Sim", mrYes, true, false},
        {bkNo, "&N\xE3o", mrNo, false, true},
        {bkAbort, "&Anular", mrAbort, false, false},
        {bkRetry, "&Repetir", mrRetry, false, false},
        {bkIgnore, "&Ignorar", mrIgnore, false, false},
        {bkAll, "&Todos", mrAll, false, false},
    };
    for (const Case& c : cases) {
        // The button gets no parent and the form is not shown, so the kind must take effect
        // without a window.
        auto* b = new TBitBtn(form);
        b->SetKind(c.kind);
        EXPECT_EQ(b->Caption(), c.caption);
        EXPECT_EQ(b->ModalResult(), c.result) << c.caption;
        EXPECT_EQ(b->Default(), c.isDefault) << c.caption;
        EXPECT_EQ(b->Cancel(), c.isCancel) << c.caption;
    }
}

TEST_F(Buttons, BitButtonIsOwnerDrawnAndPaintsItsGlyphTransparently) {
    auto* b = new TBitBtn(form);
    b->SetParent(form);
    b->SetBounds(10, 10, 100, 30);
    std::unique_ptr<TBitmap> glyph(MakeGlyph(1));
    b->SetGlyph(glyph.get());
    b->SetMargin(4);
    ShowForm();

    // The button type is a number held in the low bits of the style, not a single flag, so the
    // bits are masked out and compared as a whole.
    EXPECT_EQ(DWORD(GetWindowLongA(b->Handle(), GWL_STYLE)) & BS_TYPEMASK, DWORD(BS_OWNERDRAW));
    // Glyph at x = 2 (frame) + 4 (margin), y = 2 + (26 - 8) / 2 = 11: red in its middle, the face around it.
    EXPECT_EQ(PixelAt(b->Handle(), POINT{6 + 3, 11 + 3}), kRed);
    // This is the glyph's own corner, magenta in the bitmap: seeing the face colour here proves
    // the transparent drawing.
    EXPECT_EQ(PixelAt(b->Handle(), POINT{6 + 0, 11 + 0}), COLORREF(ColorToRGB(clBtnFace)));
}

TEST_F(Buttons, BitButtonClickFiresOnClickAndSetsTheFormsModalResult) {
    auto* b = new TBitBtn(form);
    b->SetName("BtOk");
    b->SetParent(form);
    b->SetBounds(10, 10, 100, 30);
    b->SetKind(bkOK);
    int clicks = 0;
    b->OnClick = [&clicks](TObject*) { ++clicks; };
    ShowForm();
    Click(Target::Name("BtOk"));
    Application->ProcessMessages();
    RunUntilIdle();
    EXPECT_EQ(clicks, 1);
    // The form was shown normally, not modally, so the result the click stored can still be read
    // afterwards.
    EXPECT_EQ(form->ModalResult(), mrOk);
}

TEST_F(Buttons, DisabledBitButtonWithOneGlyphIsEmbossed) {
    auto* b = new TBitBtn(form);
    b->SetParent(form);
    b->SetBounds(10, 10, 100, 30);
    std::unique_ptr<TBitmap> glyph(MakeGlyph(1));
    b->SetGlyph(glyph.get());
    b->SetMargin(4);
    b->SetEnabled(false);
    ShowForm();
    // Inside the square the shadow copy covers the highlight copy, so the shadow colour is what
    // shows where the red was.
    EXPECT_EQ(PixelAt(b->Handle(), POINT{6 + 3, 11 + 3}), COLORREF(ColorToRGB(clBtnShadow)));
    // The highlight copy shows one pixel below and right of the shadow's edge.
    EXPECT_EQ(PixelAt(b->Handle(), POINT{6 + 6, 11 + 6}), COLORREF(ColorToRGB(clBtnHighlight)));
}

TEST_F(Buttons, GlyphStripCountsItsImages) {
    auto* b = new TBitBtn(form);
    std::unique_ptr<TBitmap> glyph(MakeGlyph(2));
    // The count comes from the shape of the strip: 16 wide by 8 high gives 16 / 8 = 2 images.
    b->SetGlyph(glyph.get());
    EXPECT_EQ(b->NumGlyphs(), 2);
    EXPECT_EQ(b->Glyph()->Width(), 16);
    // A strip holds at most four images, so 9 is cut down to 4 and not refused.
    b->SetNumGlyphs(9);
    EXPECT_EQ(b->NumGlyphs(), 4);
}

TEST_F(Buttons, SpeedButtonsOfAGroupStayDownOneAtATime) {
    auto* a = new TSpeedButton(form);
    a->SetName("SbA");
    a->SetParent(form);
    a->SetBounds(10, 10, 30, 30);
    // Sharing a nonzero group index is what ties the two buttons together; the third keeps the
    // default and belongs to no group.
    a->SetGroupIndex(1);
    auto* b = new TSpeedButton(form);
    b->SetName("SbB");
    b->SetParent(form);
    b->SetBounds(50, 10, 30, 30);
    b->SetGroupIndex(1);
    auto* loose = new TSpeedButton(form);
    loose->SetName("SbC");
    loose->SetParent(form);
    loose->SetBounds(90, 10, 30, 30);
    int clicks = 0;
    loose->OnClick = [&clicks](TObject*) { ++clicks; };
    ShowForm();

    Click(Target::Name("SbA"));
    RunUntilIdle();
    EXPECT_TRUE(a->Down());
    Click(Target::Name("SbB"));
    RunUntilIdle();
    EXPECT_TRUE(b->Down());
    EXPECT_FALSE(a->Down());
    // Without AllowAllUp the down button cannot be clicked up.
    Click(Target::Name("SbB"));
    RunUntilIdle();
    EXPECT_TRUE(b->Down());
    // With this set, a click on the down button releases it and the group may be left with none
    // down.
    b->SetAllowAllUp(true);
    Click(Target::Name("SbB"));
    RunUntilIdle();
    EXPECT_FALSE(b->Down());

    // A button of no group never stays down and still clicks.
    Click(Target::Name("SbC"));
    RunUntilIdle();
    EXPECT_FALSE(loose->Down());
    EXPECT_EQ(loose->State(), bsUp);
    EXPECT_EQ(clicks, 1);
}

TEST_F(Buttons, ReadFromAFormStream) {
    // The text gives BtSim no caption or modal result; both must follow from Kind. GroupIndex
    // stands before Down because a button of no group does not stay down.
    const char* text = "object FBotoes: TForm\n"
                       "  object BtSim: TBitBtn\n"
                       "    Left = 8\n"
                       "    Top = 8\n"
                       "    Kind = bkYes\n"
                       "    Layout = blGlyphTop\n"
                       "    Margin = 2\n"
                       "    Spacing = 6\n"
                       "  end\n"
                       "  object SbGrupo: TSpeedButton\n"
                       "    GroupIndex = 3\n"
                       "    AllowAllUp = True\n"
                       "    Down = True\n"
                       "    Flat = True\n"
                       "  end\n"
                       "end\n";
    // The outer object is read into the existing form, and the children are then found by the
    // names in the text.
    ReadComponentFromText(text, form, "Botoes.dfm");
    auto* bt = dynamic_cast<TBitBtn*>(form->FindComponent("BtSim"));
    ASSERT_NE(bt, nullptr);
    EXPECT_EQ(bt->Caption(), "&Sim");
    EXPECT_EQ(bt->ModalResult(), mrYes);
    EXPECT_EQ(bt->Layout(), blGlyphTop);
    EXPECT_EQ(bt->Margin(), 2);
    EXPECT_EQ(bt->Spacing(), 6);
    auto* sb = dynamic_cast<TSpeedButton*>(form->FindComponent("SbGrupo"));
    ASSERT_NE(sb, nullptr);
    EXPECT_EQ(sb->GroupIndex(), 3);
    EXPECT_TRUE(sb->Down());
    EXPECT_TRUE(sb->Flat());
}

} // namespace
