// The PNG graphic as a picture: blended drawing (plain, scaled, reflected), icons from it, the picture
// class loading ".png" files, resources, and the two free helpers.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/rtl/Resources.h"
#include "platform/testing/PlatformTest.h"
#include "skin/render/acPNG.h"
#include "tests/skin/formats/PngFiles.h"
#include "tests/skin/kit/PackWriter.h"

namespace {

using platform::testing::Image;
using skin::TPNGGraphic;

// An RGBA image: colours from the position, alpha rising to the right and falling down.
std::string RgbaPng(uint32_t w, uint32_t h) {
    pngtest::Image im;
    im.width = w;
    im.height = h;
    im.colourType = 6;
    im.depth = 8;
    im.rows.resize(size_t(w) * h * 4);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* p = im.rows.data() + (size_t(y) * w + x) * 4;
            p[0] = uint8_t(255 * x / (w - 1));
            p[1] = uint8_t(255 * y / (h - 1));
            p[2] = uint8_t(x * y % 256);
            p[3] = uint8_t(std::clamp<int>(int(255 * x / (w - 1)) - int(40 * y / (h - 1)), 0, 255));
        }
    return pngtest::Write(im);
}

void Load(TPNGGraphic& g, const std::string& bytes) {
    auto s = skin::testkit::StreamOf(bytes);
    g.LoadFromStream(*s);
}

// A 32-bit canvas with a checkerboard, so that blending shows.
struct Board {
    vcl::TBitmap bitmap;
    Board(int w, int h) {
        bitmap.SetPixelFormat(vcl::pf32bit);
        bitmap.SetSize(w, h);
        for (int y = 0; y < h; ++y) {
            auto* row = static_cast<uint32_t*>(bitmap.ScanLine(y));
            for (int x = 0; x < w; ++x)
                row[x] = ((x / 4 + y / 4) % 2) ? 0xFF3060C0u : 0xFFE0E0E0u;
        }
    }
    Image Shot() {
        Image im;
        im.width = bitmap.Width();
        im.height = bitmap.Height();
        for (int y = 0; y < im.height; ++y) {
            auto* row = static_cast<const uint32_t*>(bitmap.ScanLine(y));
            im.pixels.insert(im.pixels.end(), row, row + im.width);
        }
        return im;
    }
};

class PNGGraphic : public platform::testing::PlatformTest {};

TEST_F(PNGGraphic, DrawBlendsWithTheImagesAlpha) {
    TPNGGraphic g;
    Load(g, RgbaPng(24, 16));
    Board board(64, 64);
    board.bitmap.Canvas()->Draw(4, 4, &g);
    EXPECT_MATCHES_GOLDEN(board.Shot(), "draw_plain.png");

    // Alpha 0 leaves the board.
    EXPECT_EQ(static_cast<const uint32_t*>(board.bitmap.ScanLine(4))[4], 0xFFE0E0E0u);
    // Other pixels: d + ((s - d) * a) >> 8 per channel, the board's alpha kept.
    const int x = 10, y = 6;
    const auto* sp = static_cast<const uint8_t*>(g.ScanLine(y)) + 4 * x;
    const uint32_t before = ((4 + x) / 4 + (4 + y) / 4) % 2 ? 0xFF3060C0u : 0xFFE0E0E0u;
    const auto* dp = static_cast<const uint8_t*>(board.bitmap.ScanLine(4 + y)) + 4 * (4 + x);
    for (int c = 0; c < 3; ++c) {
        const int d = int((before >> (8 * c)) & 0xFF);
        EXPECT_EQ(dp[c], uint8_t(d + (((int(sp[c]) - d) * sp[3]) >> 8))) << "channel " << c;
    }
    EXPECT_EQ(dp[3], 0xFF);
}

TEST_F(PNGGraphic, DrawScalesColoursAndAlphaApart) {
    TPNGGraphic g;
    Load(g, RgbaPng(24, 16));
    Board board(64, 64);
    board.bitmap.Canvas()->StretchDraw(vcl::TRect(2, 2, 2 + 48, 2 + 24), &g);
    EXPECT_MATCHES_GOLDEN(board.Shot(), "draw_scaled.png");
}

TEST_F(PNGGraphic, DrawAddsAFadingReflectionWhenAsked) {
    TPNGGraphic g;
    Load(g, RgbaPng(24, 16));
    g.Reflected = true;
    Board board(64, 64);
    board.bitmap.Canvas()->Draw(4, 4, &g);
    EXPECT_MATCHES_GOLDEN(board.Shot(), "draw_reflected.png");
    // Nothing is drawn further below than half the image's height.
    EXPECT_EQ(static_cast<const uint32_t*>(board.bitmap.ScanLine(4 + 16 + 8))[4 + 23], 0xFF3060C0u);
}

// One column of 8 equal pixels: B 255, G 0, R 90, alpha 200, drawn on a plain canvas of B 0, G 255,
// R 200, alpha 0x40. The expected pixels are worked out by hand from d + ((s - d) * w) shr 8 (flooring):
// weight 200 gives B 199 (not 200: the shift is by 8, not a division by 255), G 55, R 114, and the
// canvas keeps its alpha. The mirror image starts one row below the picture, from the third row up, with
// weight (200 div 3) * L div 255, L = 255, 192, 129 (the fade drops by 255 div 4 a row).
TEST_F(PNGGraphic, DrawBlendProbe) {
    pngtest::Image im;
    im.width = 1;
    im.height = 8;
    im.colourType = 6;
    for (uint32_t y = 0; y < im.height; ++y)
        im.rows.insert(im.rows.end(), {90, 0, 255, 200});
    const std::string png = pngtest::Write(im);
    constexpr uint32_t kCanvas = 0x40C8FF00u, kBlended = 0x407237C7u;
    const struct {
        const char* what;
        bool reflected;
        vcl::TRect rect;
        std::vector<uint32_t> column; // canvas rows 0.. of column 2
    } cases[] = {
        {"plain",
         false,
         vcl::TRect(2, 2, 3, 10),
         {kCanvas, kCanvas, kBlended, kBlended, kBlended, kBlended, kBlended, kBlended, kBlended, kBlended,
          kCanvas, kCanvas, kCanvas, kCanvas, kCanvas, kCanvas}},
        {"reflected",
         true,
         vcl::TRect(2, 2, 3, 10),
         {kCanvas, kCanvas, kBlended, kBlended, kBlended, kBlended, kBlended, kBlended, kBlended, kBlended,
          kCanvas, 0x40ABBD41u, 0x40B2CE30u, 0x40B9DE20u, kCanvas, kCanvas}},
        // Scaled: a uniform image stays uniform, and there is no mirror image.
        {"scaled",
         true,
         vcl::TRect(1, 2, 4, 14),
         {kCanvas, kCanvas, kBlended, kBlended, kBlended, kBlended, kBlended, kBlended, kBlended, kBlended,
          kBlended, kBlended, kBlended, kBlended, kCanvas, kCanvas}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TPNGGraphic g;
        Load(g, png);
        g.Reflected = c.reflected;
        vcl::TBitmap canvas;
        canvas.SetPixelFormat(vcl::pf32bit);
        canvas.SetSize(5, int(c.column.size()));
        for (int y = 0; y < canvas.Height(); ++y)
            std::fill_n(static_cast<uint32_t*>(canvas.ScanLine(y)), 5, kCanvas);
        canvas.Canvas()->StretchDraw(c.rect, &g);
        for (int y = 0; y < canvas.Height(); ++y)
            EXPECT_EQ(static_cast<const uint32_t*>(canvas.ScanLine(y))[2], c.column[size_t(y)])
                << "row " << y;
    }
}

TEST_F(PNGGraphic, ImagesWithoutAlphaDrawAsBitmaps) {
    pngtest::Image im = pngtest::Random(6, 6, 2, 8, 3);
    TPNGGraphic g;
    Load(g, pngtest::Write(im));
    Board board(16, 16);
    board.bitmap.Canvas()->Draw(1, 1, &g);
    const auto* row = static_cast<const uint8_t*>(board.bitmap.ScanLine(1));
    EXPECT_EQ(row[4 * 1 + 0], im.rows[2]);
    EXPECT_EQ(row[4 * 1 + 1], im.rows[1]);
    EXPECT_EQ(row[4 * 1 + 2], im.rows[0]);
}

// Whether the icon's mask marks (x, y) transparent.
bool MaskSet(HICON icon, int x, int y) {
    ICONINFO info{};
    EXPECT_TRUE(GetIconInfo(icon, &info));
    vcl::TBitmap mask;
    mask.SetHandle(info.hbmMask);
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    return (mask.Canvas()->Pixels(x, y) & 0xFFFFFF) == 0xFFFFFF;
}

TEST_F(PNGGraphic, IconsOfAlphaImagesHaveAnOpaqueMaskUnlessAKeyMaskIsForced) {
    TPNGGraphic g;
    Load(g, RgbaPng(8, 8));
    HICON icon = g.CreateIconHandle(false);
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(MaskSet(icon, 0, 0));
    EXPECT_FALSE(MaskSet(icon, 5, 5));
    DestroyIcon(icon);

    icon = g.CreateIconHandle(true);
    const uint32_t key = *static_cast<const uint32_t*>(g.ScanLine(0));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(MaskSet(icon, x, y), static_cast<const uint32_t*>(g.ScanLine(y))[x] == key)
                << x << "," << y;
    DestroyIcon(icon);
}

TEST_F(PNGGraphic, IconsOfImagesWithoutAlphaUseTheCornerColourAsKey) {
    pngtest::Image im = pngtest::Random(6, 4, 3, 4, 2);
    im.rows.assign(im.rows.size(), 0x11);
    im.rows[0] = 0x21; // pixel 0 differs from the rest
    TPNGGraphic g;
    Load(g, pngtest::Write(im));
    HICON icon = g.CreateIconHandle(false);
    EXPECT_EQ(g.PixelFormat(), vcl::pf32bit);
    EXPECT_TRUE(MaskSet(icon, 0, 0));
    EXPECT_FALSE(MaskSet(icon, 1, 0));
    EXPECT_FALSE(MaskSet(icon, 5, 3));
    DestroyIcon(icon);
}

TEST_F(PNGGraphic, BitmapToIconMasksByAlphaOrTheKeyColour) {
    vcl::TBitmap b;
    b.SetPixelFormat(vcl::pf24bit);
    b.SetSize(3, 1);
    b.Canvas()->SetPixels(0, 0, vcl::clFuchsia);
    b.Canvas()->SetPixels(1, 0, vcl::clRed);
    b.Canvas()->SetPixels(2, 0, vcl::clFuchsia);
    HICON icon = skin::BitmapToIcon(&b, vcl::clWhite);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(b.PixelFormat(), vcl::pf32bit);
    EXPECT_TRUE(MaskSet(icon, 0, 0));
    EXPECT_FALSE(MaskSet(icon, 1, 0));
    EXPECT_TRUE(MaskSet(icon, 2, 0));
    DestroyIcon(icon);
}

TEST_F(PNGGraphic, ZeroWhiteTransparentPixelsTouchesOnlyTransparentWhiteOf32Bits) {
    vcl::TBitmap b;
    b.SetPixelFormat(vcl::pf32bit);
    b.SetSize(3, 1);
    auto* p = static_cast<uint32_t*>(b.ScanLine(0));
    p[0] = 0x00FFFFFF;
    p[1] = 0x01FFFFFF;
    p[2] = 0x00FFFFFE;
    skin::ZeroWhiteTransparentPixels(&b);
    EXPECT_EQ(p[0], 0u);
    EXPECT_EQ(p[1], 0x01FFFFFFu);
    EXPECT_EQ(p[2], 0x00FFFFFEu);
    skin::ZeroWhiteTransparentPixels(nullptr);
}

TEST_F(PNGGraphic, PicturesLoadPngFilesThroughTheRegistration) {
    EXPECT_EQ(vcl::TPicture::FileFormatClass("png"), nullptr);
    skin::acPNGStartup();
    EXPECT_EQ(vcl::TPicture::FileFormatClass(".PNG"), TPNGGraphic::StaticClass());
    const auto path = std::filesystem::temp_directory_path() / ("x_" + std::to_string(::getpid()) + ".PNG");
    std::ofstream(path, std::ios::binary) << RgbaPng(5, 4);
    {
        vcl::TPicture picture;
        picture.LoadFromFile(path.string());
        auto* png = dynamic_cast<TPNGGraphic*>(picture.Graphic());
        ASSERT_NE(png, nullptr);
        EXPECT_EQ(png->Width(), 5);
        EXPECT_EQ(png->PixelFormat(), vcl::pf32bit);
    }
    std::filesystem::remove(path);
    skin::acPNGFinalize();
    EXPECT_EQ(vcl::TPicture::FileFormatClass("png"), nullptr);
}

TEST_F(PNGGraphic, LoadsAnRcdataResourceByName) {
    const std::string png = RgbaPng(3, 2);
    platform::res::Add("RCDATA", "TESTPNGRES", std::vector<unsigned char>(png.begin(), png.end()));
    TPNGGraphic g;
    g.LoadFromResourceName(nullptr, "TestPngRes");
    EXPECT_EQ(g.Width(), 3);
    EXPECT_EQ(g.Height(), 2);
    EXPECT_THROW(g.LoadFromResourceName(nullptr, "NOSUCHPNG"), vcl::EResNotFound);
}

} // namespace
