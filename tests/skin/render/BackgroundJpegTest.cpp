// A section whose texture is a JPEG pattern: the background painters tile the decoded picture from the
// rectangle's corner and mix the section colour over it by the image percentage. The painted pixels are
// compared with the same picture decoded on its own, so JPEG's loss plays no part.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "RenderKit.h"
#include "platform/rtl/IniFiles.h"
#include "platform/testing/PlatformTest.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Jpeg.h"
#include "skin/core/sSkinManager.h"
#include "skin/render/acBackground.h"
#include "skin/render/acSurface32.h"
#include "tests/skin/kit/ManagerKit.h"

namespace {

using rendertest::Px;

// The smallest picture the loader keeps as a pattern rather than a texture mask has 900 000 pixels.
constexpr int PatternWidth = 1200, PatternHeight = 750;
constexpr int32_t SectionColor = 0x3A6C1D;
constexpr uint32_t Sentinel = 0xFF0A0B0C;

uint32_t Rgb(uint32_t Pixel) {
    return Pixel & 0xFFFFFFu;
}

class BackgroundJpeg : public platform::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // Blocks of 8 x 8 in colours that differ across rows and columns, so a shifted tile shows.
        std::unique_ptr<vcl::TBitmap> picture(skin::CreateBitmap32(PatternWidth, PatternHeight));
        for (int y = 0; y < PatternHeight; ++y)
            for (int x = 0; x < PatternWidth; ++x)
                rendertest::SetPx(picture.get(), x, y,
                                  0xFF000000u | uint32_t(x / 8 * 37 % 256) << 16 |
                                      uint32_t(y / 8 * 53 % 256) << 8 | uint32_t((x + y) / 8 * 11 % 256));
        picture->SetPixelFormat(vcl::pf24bit);
        vcl::TJPEGImage jpeg;
        jpeg.Assign(picture.get());
        jpeg.SaveToFile(folder.Path() + "pattern.jpg");

        vcl::TMemIniFile ini;
        ini.WriteString("GLOBALINFO", "VERSION", "7.5");
        for (const char* section : {"JPEGFULL", "JPEG40"}) {
            ini.WriteString(section, "COLOR", std::to_string(SectionColor).c_str());
            ini.WriteString(section, "STATES", "1");
            ini.WriteString(section, "PATTERN", "pattern.jpg");
        }
        ini.WriteString("JPEGFULL", "IMAGEPERCENT", "100");
        ini.WriteString("JPEG40", "IMAGEPERCENT", "40");
        manager = std::make_unique<skin::TsSkinManager>(nullptr);
        skin::TacSkinSource source;
        source.SkinPath = folder.Path();
        manager->LoadSkinTables(ini, source);

        // The picture as the decoder gives it, on its own.
        vcl::TJPEGImage decoded;
        decoded.LoadFromFile(folder.Path() + "pattern.jpg");
        reference.reset(skin::CreateBitmap32(decoded.Width(), decoded.Height()));
        reference->Canvas()->Draw(0, 0, &decoded);
    }
    void TearDown() override {
        manager.reset();
        reference.reset();
        vcl::DoneApplication();
        PlatformTest::TearDown();
    }
    int Section(const char* Name) const { return manager->FindSectionIndex(Name); }
    // Paints the section over Rect of a fresh sentinel bitmap of W x H.
    rendertest::Bitmap Paint(const char* Name, int W, int H, const vcl::TRect& Rect) const {
        rendertest::Bitmap target = rendertest::Filled(W, H, Sentinel);
        skin::PaintSectionBg(Section(Name), Name, skin::EmptyBgCacheInfo, skin::TransparentColor, -1, -1,
                             manager.get(), target.get(), vcl::TPoint(5, 7), Rect, 0);
        return target;
    }
    // The decoded picture's pixel at (X, Y) of the pattern tiled from (Left, Top).
    uint32_t Tiled(int X, int Y, int Left, int Top) const {
        return Rgb(Px(reference.get(), (X - Left) % PatternWidth, (Y - Top) % PatternHeight));
    }

    skin::testkit::TempFolder folder;
    std::unique_ptr<skin::TsSkinManager> manager;
    rendertest::Bitmap reference;
};

TEST_F(BackgroundJpeg, TheSkinKeepsTheJpegAsAPatternAndTheSectionFindsIt) {
    ASSERT_EQ(manager->Tables().Patterns.size(), 2u) << "one for each section";
    ASSERT_GE(Section("JPEGFULL"), 0);
    EXPECT_EQ(manager->FindMaskIndex(Section("JPEGFULL"), "JPEGFULL", "PATTERN"), -1) << "no texture mask";
    const int pattern = manager->FindPatternIndex(Section("JPEGFULL"), "JPEGFULL", "PATTERN");
    ASSERT_GE(pattern, 0);
    EXPECT_EQ(manager->Tables().Patterns[size_t(pattern)].ClassName, "JPEGFULL");
    EXPECT_EQ(reference->Width(), PatternWidth);
    EXPECT_EQ(reference->Height(), PatternHeight);
}

TEST_F(BackgroundJpeg, PatternIsTiledFromTheRectanglesCornerAcrossAndDown) {
    // Rectangles one tile and a few pixels wide, and high, placed off the bitmap's corner: every pixel
    // inside is the decoded picture's at its offset modulo the picture's size, the sentinel stays outside.
    struct Case {
        const char* what;
        int w, h;
        vcl::TRect rect;
    };
    const Case cases[] = {{"across", PatternWidth + 9, 6, vcl::TRect(2, 1, PatternWidth + 7, 5)},
                          {"down", 6, PatternHeight + 9, vcl::TRect(1, 3, 5, PatternHeight + 8)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const rendertest::Bitmap target = Paint("JPEGFULL", c.w, c.h, c.rect);
        int wrong = 0, outside = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const uint32_t got = Px(target.get(), x, y);
                if (x < c.rect.left || y < c.rect.top || x >= c.rect.right || y >= c.rect.bottom)
                    outside += got != Sentinel;
                else
                    wrong += Rgb(got) != Tiled(x, y, c.rect.left, c.rect.top);
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(outside, 0);
    }
}

TEST_F(BackgroundJpeg, ImagePercentMixesTheSectionColourOverThePattern) {
    // 40 %: each channel round(0.4 x picture + 0.6 x colour), halves to even.
    const vcl::TRect rect(0, 0, 16, 12);
    const rendertest::Bitmap target = Paint("JPEG40", 16, 12, rect);
    const uint32_t colour = uint32_t(SectionColor & 0xFF) << 16 | uint32_t(SectionColor & 0xFF00) |
                            uint32_t(SectionColor >> 16 & 0xFF);
    int wrong = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            const uint32_t p = Tiled(x, y, 0, 0);
            uint32_t want = 0;
            for (int s = 0; s < 24; s += 8)
                want |= uint32_t(std::nearbyint(0.4 * ((p >> s) & 0xFF) + 0.6 * ((colour >> s) & 0xFF))) << s;
            wrong += Rgb(Px(target.get(), x, y)) != want;
        }
    EXPECT_EQ(wrong, 0);
}

} // namespace
