// The skinned bit button: its glyph strip's frames by state, the reflected glyph's place, the blend kept
// in range, the glyph dropped for an image list, the border over or under the face, the paint event.
#include <gtest/gtest.h>

#include <memory>

#include "ButtonFixture.h"
#include "skin/forms/sBitBtn.h"

namespace {

using namespace buttontest;
using skin::TsBitBtn;

constexpr int32_t FrameColours[3] = {0x2B6A91, 0x912B6A, 0x6A912B};
constexpr uint32_t KeyPixel = 0xFFFF00FF;

// A 32-bit strip of Frames frames of Size x Size, frame i in FrameColours[i], opaque; the strip's
// bottom-left pixel is the key (transparent in every frame).
std::unique_ptr<vcl::TBitmap> Strip(int Frames, int Size) {
    auto strip = std::make_unique<vcl::TBitmap>();
    strip->SetPixelFormat(vcl::pf32bit);
    strip->SetSize(Frames * Size, Size);
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Frames * Size; ++x)
            static_cast<uint32_t*>(strip->ScanLine(y))[x] = controltest::PixelOf(FrameColours[x / Size]);
    static_cast<uint32_t*>(strip->ScanLine(Size - 1))[0] = KeyPixel;
    return strip;
}

class BitBtn : public ButtonTest {
protected:
    TsBitBtn* Shown(const char* Caption = "") {
        AddFocusTaker();
        TsBitBtn* b = Add<TsBitBtn>(20, 30, 80, 30, Caption);
        ShowForm();
        return b;
    }
    // The cache's pixel as a colour value (0x00BBGGRR).
    COLORREF CachePixel(TsBitBtn* b, int X, int Y) {
        const uint32_t p = static_cast<uint32_t*>(b->SkinData()->LookCache->ScanLine(Y))[X];
        return RGB(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
    }
    // The middle of the glyph as the screen shows it.
    COLORREF GlyphMiddle(TsBitBtn* b) {
        const vcl::TRect g = b->GlyphRect();
        return At(b, (g.left + g.right) / 2, (g.top + g.bottom) / 2);
    }
};

TEST_F(BitBtn, BlendIsKeptWithinAPercent) {
    TsBitBtn* b = Shown();
    const struct { int32_t Given, Kept; } rows[] = {{150, 100}, {-5, 0}, {40, 40}, {100, 100}, {0, 0}};
    for (const auto& r : rows) {
        b->SetBlend(r.Given);
        EXPECT_EQ(b->Blend(), r.Kept) << r.Given;
    }
}

// Frame 0 normal, 1 hot, 2 pressed; a single frame shows in every state.
TEST_F(BitBtn, TheGlyphStripShowsTheFrameOfTheState) {
    TsBitBtn* b = Shown();
    auto three = Strip(3, 8);
    b->SetGlyph(three.get());
    b->SetNumGlyphs(3);
    platform::testing::RunUntilIdle();
    EXPECT_EQ(b->GlyphSize(), vcl::TSize(8, 8));
    EXPECT_TRUE(Near(GlyphMiddle(b), FrameColours[0]));

    platform::testing::MoveTo(platform::testing::Target(b->Handle()));
    Settle();
    ASSERT_EQ(b->CurrentState(), 1);
    EXPECT_TRUE(Near(GlyphMiddle(b), FrameColours[1], 2)) << "a faded look over a blended glyph";

    b->SetDown(true);
    Settle();
    ASSERT_EQ(b->CurrentState(), 2);
    EXPECT_TRUE(Near(GlyphMiddle(b), FrameColours[2], 2));

    auto one = Strip(1, 8);
    b->SetGlyph(one.get());
    b->SetNumGlyphs(1);
    for (bool down : {true, false}) {
        b->SetDown(down);
        Settle();
        EXPECT_TRUE(Near(GlyphMiddle(b), FrameColours[0], 2)) << "down " << down;
    }
}

TEST_F(BitBtn, AReflectedGlyphGoesUpASixthOfItsWidth) {
    TsBitBtn* b = Shown();
    auto wide = Strip(1, 24);
    b->SetGlyph(wide.get());
    b->Layout();
    const vcl::TRect plain = b->GlyphRect();
    b->SetReflected(true);
    b->Layout();
    vcl::TRect up = plain;
    OffsetRect(&up, 0, -4);
    EXPECT_EQ(b->GlyphRect(), up);
}

// An image list that holds the image replaces the streamed glyph; an index it does not hold keeps it.
TEST_F(BitBtn, LoadingDropsTheGlyphThatTheImageListReplaces) {
    auto images = FlatImages(8, 8, {0x102030, 0x203040});
    auto glyph = Strip(1, 8);
    for (int index : {1, 5}) {
        SCOPED_TRACE(index);
        auto* b = Add<TsBitBtn>(20, 30, 80, 30, "");
        b->SetGlyph(glyph.get());
        b->SetImages(images.get());
        b->SetImageIndex(index);
        b->Loaded();
        EXPECT_EQ(b->Glyph()->Width() == 0, index == 1);
        EXPECT_EQ(b->GlyphSize(), vcl::TSize(8, 8)) << "from the list or the kept glyph";
        b->SetImages(nullptr);
        delete b;
    }
}

// With the glyph against the left edge, the border mask goes under it or over it.
TEST_F(BitBtn, DrawOverBorderChoosesWhetherTheBorderCoversTheGlyph) {
    TsBitBtn* b = Shown();
    auto glyph = Strip(1, 10);
    b->SetGlyph(glyph.get());
    b->SetMargin(0);
    b->SetAlignment(vcl::taLeftJustify);
    platform::testing::RunUntilIdle();
    const vcl::TRect g = b->GlyphRect();
    ASSERT_EQ(g.left, 0);
    const int y = (g.top + g.bottom) / 2;
    EXPECT_TRUE(Near(CachePixel(b, 1, y), FrameColours[0])) << "the glyph over the border";
    b->SetDrawOverBorder(false);
    platform::testing::RunUntilIdle();
    EXPECT_EQ(CachePixel(b, 1, y), Rgb(controltest::ButtonBorder[0])) << "the border over the glyph";
    EXPECT_TRUE(Near(CachePixel(b, 5, y), FrameColours[0])) << "inside the border the glyph stays";
}

TEST_F(BitBtn, OnPaintGetsTheFinishedCache) {
    TsBitBtn* b = Shown("Sair");
    int calls = 0;
    b->OnPaint = [&](vcl::TObject* Sender, vcl::TBitmap* Bitmap) {
        ++calls;
        EXPECT_EQ(Sender, b);
        EXPECT_EQ(Bitmap, b->SkinData()->LookCache.get());
        skin::FillRectOpaque(Bitmap, vcl::TRect(30, 10, 34, 14), vcl::TColor(0x00FF00));
    };
    b->Invalidate();
    platform::testing::RunUntilIdle();
    EXPECT_GT(calls, 0);
    EXPECT_EQ(At(b, 31, 11), RGB(0, 255, 0)) << "what the event paints reaches the screen";
}

} // namespace
