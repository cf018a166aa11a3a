// Group boxes, spin and link windows, static bitmaps, glyph buttons and see-through windows under their
// adapters: where each piece of the look comes from, and which messages paint.
#include <gtest/gtest.h>

#include "SmallFixture.h"
#include "platform/testing/ControlDoubles.h"
#include "platform/testing/Screen.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/Forms.h"
#include "skin/adapters/acAdapterRegistry.h"
#include "skin/adapters/acSBUtils_Panel.h"
#include "skin/adapters/acSBUtils_Small.h"
#include "skin/core/sCommonData.h"
#include "skin/core/sSkinManager.h"

namespace {

using namespace smalltest;
using adaptertest::BorderColor;
using adaptertest::GlyphColor;
using adaptertest::SectionColor;

// ---- Group boxes ----

class GroupBoxAdapter : public SmallTest {
protected:
    // The parent sits at the screen's origin, so a point x, y of the box shows the parent's colour
    // for X + x, Y + y, for example 20 + 7 and 12 + y for column 7.
    static constexpr int X = 20, Y = 12, W = 120, H = 70;
    HWND Box(const char* Text, DWORD ExStyle = 0) {
        return Child("Button", Text, BS_GROUPBOX, X, Y, W, H, ExStyle);
    }
    // Measures the caption by asking for its rectangle in a box 10000 pixels wide, where clipping
    // can't shorten it, and takes off the 8 pixels that the rectangle adds to the text.
    static int TextWidth(HWND Wnd) {
        const vcl::TRect r = skin::GroupBoxCaptionRect(Wnd, 10000);
        return r.Width() - 8;
    }
};

// The unclipped rectangle runs from 6 to 6 + text + 8. TextWidth comes from the same function, so
// the check on the right edge holds only while the caption fits within W, which "Impressora" has
// to do at 120 pixels.
TEST_F(GroupBoxAdapter, CaptionRectangleSharesTheBandOfTheFrameCopy) {
    HWND w = Box("Impressora");
    const vcl::TRect r = skin::GroupBoxCaptionRect(w, W);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.bottom, skin::GroupBoxCaptionBand(w));
    EXPECT_EQ(r.left, 6);
    EXPECT_GT(TextWidth(w), 0);
    EXPECT_EQ(r.right, 6 + TextWidth(w) + 8);
    // Right-to-left reading puts it at the right; a long caption stops one pixel short of the edge.
    HWND rtl = Box("Impressora", WS_EX_RTLREADING);
    // The 14 is the 8 pixels of padding plus the same 6 pixel margin, now on the right, so the
    // rectangle ends at W - 6.
    EXPECT_EQ(skin::GroupBoxCaptionRect(rtl, W).left, W - TextWidth(rtl) - 14);
    // This text is wider than the 120 pixel box, so the right edge is held at 119 instead of
    // following the text.
    HWND wide = Box("Uma legenda muito mais larga que a caixa");
    EXPECT_EQ(skin::GroupBoxCaptionRect(wide, W).right, W - 1);
}

// PrepareCache paints the look straight into the adapter's bitmap, so the pixels can be read
// without a window message or a shown window. The frame's top edge lies at half the band, rounded
// down.
TEST_F(GroupBoxAdapter, FrameStartsHalfWayDownTheCaptionBand) {
    HWND w = Box("Ab");
    auto a = Adapt<skin::TacGroupBoxWnd>(w);
    a->PrepareCache();
    vcl::TBitmap* cache = Cache(*a);
    const int band = skin::GroupBoxCaptionBand(w), top = band / 2;
    ASSERT_EQ(cache->Width(), W);
    // Above the frame and in the caption: the parent's picture at the window's place.
    EXPECT_EQ(ColourAt(cache, W - 3, top - 1), CodedColour(X + W - 3, Y + top - 1));
    // Column 7 is just inside the caption rectangle, which starts at 6, and row band - 1 lies
    // below the frame's top edge. The parent's colour here shows that the caption cuts a gap out
    // of the frame and its filling.
    EXPECT_EQ(ColourAt(cache, 7, band - 1), CodedColour(X + 7, Y + band - 1));
    // The frame's left edge and its inside below the caption.
    EXPECT_EQ(ColourAt(cache, 0, top + 4), BorderColor(adaptertest::SGroupBox, 0));
    // Column 60, row 60 is far from the caption and the borders, so only the section's plain
    // colour can stand here.
    EXPECT_EQ(ColourAt(cache, W / 2, H - 10), SectionColor(adaptertest::SGroupBox, false));
    // The frame's top edge right of the caption.
    EXPECT_EQ(ColourAt(cache, W - 4, top), BorderColor(adaptertest::SGroupBox, 0));
}

// The canvas starts filled with 0xFF00FF, and that fill tells the two cases apart. With a zero
// lParam it stays, so the adapter painted nothing; with the same DC in both parameters the
// section's colour replaces it.
TEST_F(GroupBoxAdapter, ErasesOnlyWhenBothParametersNameTheDC) {
    HWND w = Box("Ab");
    auto a = Adapt<skin::TacGroupBoxWnd>(w);
    auto dc = Canvas32(W, H);
    SendMessageA(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(DcOf(dc.get())), 0);
    EXPECT_EQ(ColourAt(dc.get(), W / 2, H - 10), 0xFF00FF) << "the system's erase";
    SendMessageA(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(DcOf(dc.get())),
                 reinterpret_cast<LPARAM>(DcOf(dc.get())));
    EXPECT_EQ(ColourAt(dc.get(), W / 2, H - 10), SectionColor(adaptertest::SGroupBox, false));
}

// Takes the whole look through WM_PRINT into a canvas and compares it with a stored picture, which
// catches changes between the single points that the other tests probe.
TEST_F(GroupBoxAdapter, Golden) {
    HWND w = Box("Gaveta");
    auto a = Adapt<skin::TacGroupBoxWnd>(w);
    auto shot = Canvas32(W, H);
    SendMessageA(w, WM_PRINT, reinterpret_cast<WPARAM>(DcOf(shot.get())), PRF_CLIENT);
    platform::testing::Image image;
    image.width = W;
    image.height = H;
    // The rows go in from the top and each from left to right, the order in which the image's
    // width and height lay out its pixel list.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            image.pixels.push_back(adaptertest::PixelOf(ColourAt(shot.get(), x, y)));
    EXPECT_MATCHES_GOLDEN(image, "GroupBox.png");
}

// ---- Spin windows ----

class SpinAdapter : public SmallTest {
protected:
    // Upright, the window splits into two halves of 20 rows, with centres at rows 10 (H / 4) and
    // 30 (3 * H / 4).
    static constexpr int X = 30, Y = 20, W = 16, H = 40;
    void SetUp() override {
        SmallTest::SetUp();
        ASSERT_TRUE(platform::testing::RegisterControlDoubles());
    }
    HWND Spin(DWORD Style = 0) { return Child(UPDOWN_CLASSA, "", Style, X, Y, W, H); }
    // The DC travels in the wParam of WM_PAINT, so the adapter draws into the canvas and the
    // result doesn't depend on an update region or on what the screen shows.
    std::unique_ptr<vcl::TBitmap> Paint(HWND Wnd) {
        auto shot = Canvas32(W, H);
        SendMessageA(Wnd, WM_PAINT, reinterpret_cast<WPARAM>(DcOf(shot.get())), 0);
        return shot;
    }
    // The cursor over a point of the spin window.
    void Hover(int CX, int CY) { SetCursorPos(ParentLeft + X + CX, ParentTop + Y + CY); }
};

// States run 0 for normal, 1 for hot and 2 for pressed. The test checks both the adapter's two
// state fields and the pixels painted from them, since either could be right without the other.
TEST_F(SpinAdapter, HalvesShowHotAndPressedOnTheirOwn) {
    HWND w = Spin();
    auto a = Adapt<skin::TacSpinWnd>(w, "UPDOWNBTN");
    EXPECT_EQ(a->SkinData->SkinSection(), "BUTTON") << "a section the skin lacks";
    struct Case {
        POINT cursor;
        bool down;
        int first, second;
    };
    // The cursor at row 10 makes the first half hot and at row 30 the second; with the button down
    // at row 10 the first becomes pressed while the second stays normal. Column 36 is outside the
    // 16 pixel window, so the last case leaves both at 0.
    const Case cases[] = {
        {{W / 2, H / 4}, false, 1, 0},
        {{W / 2, 3 * H / 4}, false, 0, 1},
        {{W / 2, H / 4}, true, 2, 0},
        {{W + 20, H / 2}, false, 0, 0},
    };
    for (const Case& c : cases) {
        // The cursor has to be placed before the message and the paint, because the hot half
        // follows from the real cursor position and not only from the point in the message.
        Hover(c.cursor.x, c.cursor.y);
        // Cases without a press send a button-up, which also ends the press of the case before;
        // otherwise the last row would still find the first half held down.
        SendMessageA(w, c.down ? WM_LBUTTONDOWN : WM_LBUTTONUP, c.down ? MK_LBUTTON : 0,
                     MAKELPARAM(c.cursor.x, c.cursor.y));
        auto shot = Paint(w);
        EXPECT_EQ(a->FirstPartState, c.first);
        EXPECT_EQ(a->SecondPartState, c.second);
        // Column 0 is the left border of each half. Reading it at rows 10 and 30 shows that the
        // halves are painted as two buttons, each with its own border state.
        EXPECT_EQ(ColourAt(shot.get(), 0, H / 4), BorderColor(adaptertest::SButton, c.first));
        EXPECT_EQ(ColourAt(shot.get(), 0, 3 * H / 4), BorderColor(adaptertest::SButton, c.second));
        // Each half's arrow, centred, in its state.
        EXPECT_EQ(ColourAt(shot.get(), W / 2, H / 4), GlyphColor(adaptertest::SScrollBtnTop, c.first));
        EXPECT_EQ(ColourAt(shot.get(), W / 2, 3 * H / 4),
                  GlyphColor(adaptertest::SScrollBtnBottom, c.second));
    }
    SendMessageA(w, WM_LBUTTONUP, 0, 0);
}

// UDS_HORZ splits the 40 pixel width into halves of 20, so the arrows are centred at columns 10
// and 30. The cursor at column 30 makes the second half hot, and the paint alone is enough to
// update the state.
TEST_F(SpinAdapter, HorizontalSplitsLeftAndRight) {
    HWND w = Child(UPDOWN_CLASSA, "", UDS_HORZ, X, Y, 40, 16);
    auto a = Adapt<skin::TacSpinWnd>(w, "BUTTON");
    SetCursorPos(ParentLeft + X + 30, ParentTop + Y + 8);
    auto shot = Canvas32(40, 16);
    SendMessageA(w, WM_PAINT, reinterpret_cast<WPARAM>(DcOf(shot.get())), 0);
    EXPECT_EQ(a->SecondPartState, 1);
    EXPECT_EQ(ColourAt(shot.get(), 10, 8), GlyphColor(adaptertest::SScrollBtnLeft, 0));
    EXPECT_EQ(ColourAt(shot.get(), 30, 8), GlyphColor(adaptertest::SScrollBtnRight, 1));
}

// The canvas's own fill marks what was not painted. With an offset of 2, columns 0 and 1 keep it
// and column 2 is the first to change, at rows near the top, in the first half and near the
// bottom.
TEST_F(SpinAdapter, LeftOffsetLeavesTheFirstColumnsAlone) {
    HWND w = Spin();
    auto a = Adapt<skin::TacSpinWnd>(w, "BUTTON");
    a->LeftOffset = 2;
    // Keeps the cursor off the window, so that no half is hot while the columns are compared.
    Hover(W + 20, 0);
    auto shot = Paint(w);
    for (int y : {3, H / 4, H - 4}) {
        EXPECT_EQ(ColourAt(shot.get(), 0, y), 0xFF00FF);
        EXPECT_EQ(ColourAt(shot.get(), 1, y), 0xFF00FF);
        EXPECT_NE(ColourAt(shot.get(), 2, y), 0xFF00FF);
    }
}

// ---- Link windows ----

TEST(StripLinkMarkers, RemovesOnlyTheMarkers) {
    // A marker is an A tag in either case, with or without attributes, or its closing form. Loose
    // angle brackets, a longer tag name such as ABC, and a tag that is never closed all stay in
    // the text.
    const std::pair<const char*, const char*> cases[] = {
        {"Veja <A>aqui</A> agora", "Veja aqui agora"},
        {"<a href=\"x\">site</a>", "site"},
        {"<A></A>", ""},
        {"a < b > c", "a < b > c"},
        {"<ABC>", "<ABC>"},
        {"fim <A", "fim <A"},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(skin::StripLinkMarkers(text), shown) << text;
}

class LinkAdapter : public SmallTest {
protected:
    void SetUp() override {
        SmallTest::SetUp();
        ASSERT_TRUE(platform::testing::RegisterControlDoubles());
    }
    // How many pixels of the link's look differ from the section's colour.
    int Ink(const char* Text) {
        // The look is painted by the erase message into a canvas that starts in 0xFF00FF. A pixel
        // left unpainted therefore counts as ink too, and a result of 0 means that all 2000 pixels
        // carry the section's colour.
        HWND w = Child(WC_LINKA, Text, 0, 10, 10, 100, 20);
        auto a = Adapt<skin::TacLinkWnd>(w, "CHECKBOX");
        auto shot = Canvas32(100, 20);
        SendMessageA(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(DcOf(shot.get())), 0);
        int ink = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 100; ++x)
                ink += ColourAt(shot.get(), x, y) != SectionColor(adaptertest::SCheckBox, false);
        // The handle stays in the fixture's list, where TearDown skips it because IsWindow no
        // longer holds for it.
        DestroyWindow(w);
        return ink;
    }
};

// An empty link must leave no ink at all. Equal counts for the marked and the bare W show that the
// markers add nothing, and the check above zero keeps that equality from passing on two blank
// looks.
TEST_F(LinkAdapter, MarkersNeverReachTheScreen) {
    EXPECT_EQ(Ink("<A></A>"), 0);
    EXPECT_GT(Ink("<A>W</A>"), 0);
    EXPECT_EQ(Ink("<A>W</A>"), Ink("W"));
}

// ---- Static bitmaps ----

TEST_F(SmallTest, IconAdapterCopiesTheStaticsBitmapClippedToTheWindow) {
    // The window is 12 x 12 and the picture 20 x 6, so the width tests the clipping and the height
    // leaves six rows of the section to be seen below.
    HWND w = Child("Static", "", SS_BITMAP, 40, 40, 12, 12);
    vcl::TBitmap picture;
    picture.SetPixelFormat(vcl::pf24bit);
    picture.SetSize(20, 6);
    picture.Canvas()->Brush()->SetColor(vcl::TColor(0x1D5E9A));
    picture.Canvas()->FillRect(vcl::TRect(0, 0, 20, 6));
    // The handle is released to the static, because the local bitmap would otherwise delete it at
    // the end of the test while the window still refers to it.
    SendMessageA(w, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture.ReleaseHandle()));
    // The static takes the bitmap's size; back to a window that cuts it and shows more below it.
    SetWindowPos(w, nullptr, 0, 0, 12, 12, SWP_NOMOVE | SWP_NOZORDER);
    auto a = Adapt<skin::TacIconWnd>(w, "CHECKBOX");
    EXPECT_TRUE(a->IsBitmap);
    auto shot = Canvas32(12, 12);
    SendMessageA(w, WM_PRINT, reinterpret_cast<WPARAM>(DcOf(shot.get())), PRF_CLIENT);
    EXPECT_EQ(ColourAt(shot.get(), 0, 0), 0x1D5E9A);
    // Column 11 is the window's last and row 5 the picture's last, so this is the far corner of
    // the visible part. Row 9, checked next, is already below the picture.
    EXPECT_EQ(ColourAt(shot.get(), 11, 5), 0x1D5E9A);
    EXPECT_EQ(ColourAt(shot.get(), 5, 9), SectionColor(adaptertest::SCheckBox, false));
    EXPECT_TRUE(a->Bitmap);
}

// ---- See-through windows ----

TEST_F(SmallTest, TransPanelShowsTheParentAroundItsChildren) {
    static constexpr int X = 50, Y = 30, W = 80, H = 60;
    HWND w = Child("Static", "", SS_LEFT, X, Y, W, H);
    // The inner window covers columns 10 to 29 and rows 12 to 27 of the panel. It is a child of
    // the panel and not of the fixture's parent, so it isn't made through Child and isn't in the
    // list that TearDown walks.
    HWND inner =
        CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 10, 12, 20, 16, w, nullptr, nullptr, nullptr);
    auto a = Adapt<skin::TacTransPanelWnd>(w, "CHECKBOX");
    auto shot = Canvas32(W, H);
    SendMessageA(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(DcOf(shot.get())), 0);
    // The test skin's CHECKBOX is opaque: its colour stands where the parent shows through.
    EXPECT_EQ(ColourAt(shot.get(), 2, 2), SectionColor(adaptertest::SCheckBox, false));
    EXPECT_EQ(ColourAt(shot.get(), W - 1, H - 1), SectionColor(adaptertest::SCheckBox, false));
    // The two opposite corners and a middle point of the inner window keep the canvas's fill, so
    // the panel leaves its child's area out when it erases. Column 30, checked after the loop, is
    // the first one past the child and must be painted.
    for (POINT p : {POINT{10, 12}, POINT{29, 27}, POINT{20, 20}})
        EXPECT_EQ(ColourAt(shot.get(), p.x, p.y), 0xFF00FF) << p.x << "," << p.y;
    EXPECT_NE(ColourAt(shot.get(), 30, 12), 0xFF00FF);
    DestroyWindow(inner);
}

// ---- Glyph buttons ----

// A glyph of W x H in Colour, its bottom-left pixel (the transparent one) in another.
std::unique_ptr<vcl::TBitmap> Glyph(int W, int H, int32_t Colour) {
    auto b = Canvas32(W, H, Colour);
    // A 24-bit bitmap has no alpha channel, so what is see-through in this glyph is decided by the
    // marked pixel's colour alone.
    b->SetPixelFormat(vcl::pf24bit);
    b->Canvas()->SetPixels(0, H - 1, vcl::TColor(0x00FF00));
    return b;
}

// Within one step per channel: alpha blending at full weight may lose one.
bool Near(int32_t A, int32_t B) {
    // Compares red, green and blue apart, so that a step in one channel can't be hidden by
    // another. 0x1F9D3C and 0x1E9D3B are near; 0x1D9D3C differs by two in one channel and is not.
    for (int shift : {0, 8, 16})
        if (std::abs((A >> shift & 0xFF) - (B >> shift & 0xFF)) > 1)
            return false;
    return true;
}

// The bounds of the pixels in Colour.
vcl::TRect Find(vcl::TBitmap* B, int32_t Colour) {
    // The bounds start inside out, so a bitmap without a match returns the left at its width and
    // the right at -1, and the callers' position checks fail. Right and bottom lie one past the
    // last match, which makes Width and Height plain pixel counts.
    vcl::TRect r(B->Width(), B->Height(), -1, -1);
    for (int y = 0; y < B->Height(); ++y)
        for (int x = 0; x < B->Width(); ++x)
            if (Near(ColourAt(B, x, y), Colour)) {
                r.left = std::min<int>(r.left, x);
                r.top = std::min<int>(r.top, y);
                r.right = std::max<int>(r.right, x + 1);
                r.bottom = std::max<int>(r.bottom, y + 1);
            }
    return r;
}

// Nothing else in a button's look may come within one step per channel of this colour, or Find
// would stretch its bounds beyond the glyph.
constexpr int32_t GlyphColour = 0x1F9D3C;

// A plain system button gets its bitmap through BM_SETIMAGE, with no VCL control behind it. The
// glyph must stand two pixels left of the caption and at row 10, which is (30 - 10) / 2.
TEST_F(SmallTest, RawBitButtonPutsItsImageJustBeforeTheCaption) {
    HWND w = Child("Button", "Wg", BS_PUSHBUTTON, 10, 10, 100, 30);
    auto picture = Glyph(10, 10, GlyphColour);
    // Only the handle is lent here. The bitmap object keeps owning it and has to live until the
    // cache is painted.
    SendMessageA(w, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture->Handle()));
    auto a = Adapt<skin::TacBitBtnWnd>(w);
    EXPECT_EQ(a->GlyphSize(), vcl::TSize(10, 10));
    // Geometry first, then the cache: the painted glyph and the caption rectangle read below must
    // come from the same layout.
    a->RefreshGeometry();
    a->PrepareButtonCache();
    const vcl::TRect glyph = Find(Cache(*a), GlyphColour);
    const vcl::TRect caption = a->CaptionRect();
    EXPECT_EQ(glyph.right + 2, caption.left);
    EXPECT_EQ(glyph.top, 10);
    // Glyph and caption are centred as a pair.
    EXPECT_LE(std::abs((glyph.left + caption.right) - 100), 2);
}

class BitBtnAdapter : public SmallTest {
protected:
    // Builds a real form with a TBitBtn, so that layout, margin, spacing and glyph count come from
    // the control's properties. The form has no border, and messages are run until idle before the
    // skin data is made for the button.
    void SetUp() override {
        SmallTest::SetUp();
        form = new vcl::TForm(nullptr, 0);
        form->SetBorderStyle(vcl::bsNone);
        form->SetBounds(0, 0, 200, 100);
        button = vcl::New<vcl::TBitBtn>(form);
        button->SetParent(form);
        button->SetBounds(20, 20, 90, 34);
        button->SetCaption("OK");
        auto picture = Glyph(10, 10, GlyphColour);
        button->SetGlyph(picture.get());
        button->SetMargin(4);
        form->Show();
        platform::testing::RunUntilIdle();
        data = std::make_unique<skin::TsCommonData>(button, 227);
    }
    // The order matters: the adapter was given a pointer to data, and data was made for the
    // button, which the form owns. Each goes before what it refers to.
    void TearDown() override {
        adapter.reset();
        data.reset();
        delete form;
        SmallTest::TearDown();
    }
    // Makes the adapter on the first call and keeps it for the later ones. Each call lays out and
    // paints again, so a test can change a property of the button and call this to see the effect
    // on the same adapter.
    vcl::TRect GlyphBounds() {
        if (!adapter)
            adapter = skin::NewAdapter<skin::TacBitBtnWnd>(false, button->Handle(), vcl::AnsiString(),
                                                           skin->Manager(), data.get());
        adapter->RefreshGeometry();
        adapter->PrepareButtonCache();
        return Find(Cache(*adapter), GlyphColour);
    }
    vcl::TForm* form = nullptr;
    vcl::TBitBtn* button = nullptr;
    std::unique_ptr<skin::TsCommonData> data;
    skin::TacAdapterPtr<skin::TacBitBtnWnd> adapter;
};

// The button is 90 x 34 and the glyph 10 x 10 with a margin of 4. On the left it starts at column
// 4 and row (34 - 10) / 2 = 12; on the right it ends at 86. The caption must stay clear of it on
// each side.
TEST_F(BitBtnAdapter, GlyphFollowsLayoutMarginAndPress) {
    button->SetLayout(vcl::blGlyphLeft);
    vcl::TRect g = GlyphBounds();
    EXPECT_EQ(g.left, 4);
    EXPECT_EQ(g.top, 12);
    EXPECT_EQ(g.Width(), 10);
    EXPECT_GE(adapter->CaptionRect().left, g.right);
    button->SetLayout(vcl::blGlyphRight);
    g = GlyphBounds();
    EXPECT_EQ(g.right, 90 - 4);
    EXPECT_LE(adapter->CaptionRect().right, g.left);
    button->SetLayout(vcl::blGlyphTop);
    g = GlyphBounds();
    EXPECT_LE(g.bottom, adapter->CaptionRect().top);
    button->SetLayout(vcl::blGlyphBottom);
    g = GlyphBounds();
    EXPECT_GE(g.top, adapter->CaptionRect().bottom);
    // An automatic margin centres glyph and caption together.
    button->SetLayout(vcl::blGlyphLeft);
    button->SetMargin(-1);
    g = GlyphBounds();
    // With a margin of -1 the space left of the glyph must equal the space right of the caption,
    // give or take two pixels for rounding.
    EXPECT_LE(std::abs(g.left - (90 - adapter->CaptionRect().right)), 2);
    // Pressed: one pixel right and down.
    button->SetMargin(4);
    // The button's state is set by message, without a mouse. From the margin of 4 and the centred
    // row 12 the glyph moves to 5 and 13.
    SendMessageA(button->Handle(), BM_SETSTATE, TRUE, 0);
    g = GlyphBounds();
    EXPECT_EQ(g.left, 5);
    EXPECT_EQ(g.top, 13);
    SendMessageA(button->Handle(), BM_SETSTATE, FALSE, 0);
}

// A strip of 30 x 8 with three glyphs gives frames of 10 x 8. The caption may then take 90 less
// two margins of 4, less the frame and the spacing, which is 72 less the spacing.
TEST_F(BitBtnAdapter, GlyphSizeIsOneFrameOfTheStrip) {
    auto strip = Glyph(30, 8, GlyphColour);
    button->SetGlyph(strip.get());
    button->SetNumGlyphs(3);
    // Called for its refresh only, which makes the adapter read the new strip; the bounds are not
    // used.
    GlyphBounds();
    EXPECT_EQ(adapter->GlyphSize(), vcl::TSize(10, 8));
    EXPECT_EQ(adapter->MaxCaptionWidth(), 90 - 2 * 4 - (10 + button->Spacing()));
}

TEST_F(BitBtnAdapter, SingleThirtyTwoBitGlyphIsDrawnWithItsAlpha) {
    // Opaque but for a see-through column: that column shows the button's look.
    auto picture = Canvas32(10, 10, GlyphColour);
    // Column 0 is zero in colour and alpha alike, so it adds nothing to the button's look.
    for (int y = 0; y < 10; ++y)
        static_cast<uint32_t*>(picture->ScanLine(y))[0] = 0x00000000;
    // Sets full alpha on columns 1 to 9, whatever the fill left in that byte, and keeps their
    // colour.
    for (int y = 0; y < 10; ++y)
        for (int x = 1; x < 10; ++x)
            static_cast<uint32_t*>(picture->ScanLine(y))[x] |= 0xFF000000u;
    button->SetGlyph(picture.get());
    // If the button turned the glyph into another format, the alpha would be gone and the checks
    // below would test a different way of drawing.
    ASSERT_EQ(button->Glyph()->PixelFormat(), vcl::pf32bit);
    const vcl::TRect g = GlyphBounds();
    // The glyph still starts at the margin of 4, but its first column can't be seen, so the match
    // begins at 5 and is 9 wide. All 10 rows show, as no transparent corner pixel was set here.
    EXPECT_EQ(g.left, 4 + 1);
    EXPECT_EQ(g.Width(), 9);
    EXPECT_EQ(g.Height(), 10);
}

// Each kind must have a creator, and that creator must give the right class and register the new
// adapter under its window.
TEST_F(SmallTest, RegistryRowsMakeTheSmallAndPanelAdapters) {
    struct Case {
        int kind;
        HWND wnd;
        bool (*is)(skin::TacMainWnd*);
    };
    const Case cases[] = {
        {skin::akBitBtn, Child("Button", "b", BS_PUSHBUTTON, 0, 0, 40, 20),
         [](skin::TacMainWnd* a) { return dynamic_cast<skin::TacBitBtnWnd*>(a) != nullptr; }},
        {skin::akCheckBox, Child("Button", "c", BS_AUTOCHECKBOX, 0, 30, 40, 20),
         [](skin::TacMainWnd* a) { return dynamic_cast<skin::TacCheckBoxWnd*>(a) != nullptr; }},
        {skin::akGroupBox, Child("Button", "g", BS_GROUPBOX, 0, 60, 40, 40),
         [](skin::TacMainWnd* a) { return dynamic_cast<skin::TacGroupBoxWnd*>(a) != nullptr; }},
        {skin::akPanel, Child("Static", "p", SS_LEFT, 50, 0, 40, 40),
         [](skin::TacMainWnd* a) { return dynamic_cast<skin::TacPanelWnd*>(a) != nullptr; }},
    };
    for (const Case& c : cases) {
        const skin::TacAdapterCreator& creator = skin::AdapterCreator(c.kind);
        // An empty creator stops the test here, before it would be called.
        ASSERT_TRUE(creator) << c.kind;
        skin::TacAdapterRequest request;
        request.Handle = c.wnd;
        request.Repaint = false;
        request.Manager = skin->Manager();
        auto made = creator(request);
        EXPECT_TRUE(c.is(made.get())) << c.kind;
        // The lookup has to run while made is alive, since the adapter is released at the end of
        // each round.
        EXPECT_EQ(skin::FindAdapter(c.wnd), made.get()) << c.kind;
    }
}

} // namespace
