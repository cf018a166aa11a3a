// Palettes of bitmaps: an 8-bit bitmap given a grey palette holds exact grey levels (masks and alpha
// carriers are kept that way), and a palette of any colours indexes them.
#include "tests/platform/vcl/VclFixture.h"

#include <memory>
#include <vector>

using namespace vcl;

namespace {

using BitmapPalette = vcltest::VclTest;

// A palette of the given 0x00BBGGRR colours; the caller deletes it.
HPALETTE MakePalette(const std::vector<COLORREF>& colours) {
    std::vector<uint8_t> buffer(sizeof(LOGPALETTE) + colours.size() * sizeof(PALETTEENTRY), 0);
    auto* log = reinterpret_cast<LOGPALETTE*>(buffer.data());
    log->palVersion = 0x300;
    log->palNumEntries = WORD(colours.size());
    for (size_t i = 0; i < colours.size(); ++i)
        log->palPalEntry[i] = {GetRValue(colours[i]), GetGValue(colours[i]), GetBValue(colours[i]), 0};
    return CreatePalette(log);
}

HPALETTE GreyPalette() {
    std::vector<COLORREF> greys;
    for (int i = 0; i < 256; ++i)
        greys.push_back(RGB(i, i, i));
    return MakePalette(greys);
}

// Row 0 written through the scan line (index i), row 1 through the canvas (grey i); both must read back
// as level i both ways, and stay exact when drawn into a 32-bit bitmap.
void ExpectExactGreys(TBitmap& bitmap) {
    auto* row0 = static_cast<uint8_t*>(bitmap.ScanLine(0));
    for (int i = 0; i < 256; ++i)
        row0[i] = uint8_t(i);
    for (int i = 0; i < 256; ++i)
        bitmap.Canvas()->SetPixels(i, 1, TColor(RGB(i, i, i)));
    auto* row1 = static_cast<uint8_t*>(bitmap.ScanLine(1));
    TBitmap copy;
    copy.SetPixelFormat(pf32bit);
    copy.SetSize(256, 2);
    copy.Canvas()->Draw(0, 0, &bitmap);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(bitmap.Canvas()->Pixels(i, 0), TColor(RGB(i, i, i))) << i;
        EXPECT_EQ(int(row1[i]), i);
        for (int y = 0; y < 2; ++y) {
            auto* px = static_cast<uint8_t*>(copy.ScanLine(y)) + 4 * i;
            EXPECT_TRUE(px[0] == i && px[1] == i && px[2] == i) << "level " << i << " row " << y;
        }
    }
}

TEST_F(BitmapPalette, EightBitBitmapWithAGreyPaletteKeepsEveryLevel) {
    HPALETTE grey = GreyPalette();
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf8bit);
    bitmap.SetSize(256, 2);
    bitmap.SetPalette(grey);
    DeleteObject(grey); // the bitmap keeps a copy of the colours, not the handle
    ExpectExactGreys(bitmap);

    // The palette it answers is its own, with the same colours.
    HPALETTE own = bitmap.Palette();
    ASSERT_NE(own, nullptr);
    PALETTEENTRY entries[256] = {};
    ASSERT_EQ(GetPaletteEntries(own, 0, 256, entries), 256u);
    EXPECT_EQ(entries[0].peRed, 0);
    EXPECT_EQ(entries[77].peGreen, 77);
    EXPECT_EQ(entries[255].peBlue, 255);

    // Resizing after the canvas was used keeps the colour table and the levels.
    bitmap.SetSize(256, 3);
    for (int i = 0; i < 256; i += 15)
        EXPECT_EQ(bitmap.Canvas()->Pixels(i, 1), TColor(RGB(i, i, i))) << i;
}

TEST_F(BitmapPalette, GivenColoursServeABitmapMadeEightBitLater) {
    HPALETTE grey = GreyPalette();
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetPalette(grey);
    DeleteObject(grey);
    bitmap.SetPixelFormat(pf8bit);
    bitmap.SetSize(256, 2);
    ExpectExactGreys(bitmap);

    // An assigned copy carries the colours too.
    TBitmap copy;
    copy.Assign(&bitmap);
    ExpectExactGreys(copy);
}

TEST_F(BitmapPalette, AnyColoursIndexAnIndexedImage) {
    const std::vector<COLORREF> colours = {RGB(255, 0, 0), RGB(0, 128, 255), RGB(17, 34, 51),
                                           RGB(250, 250, 0)};
    HPALETTE palette = MakePalette(colours);
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf8bit);
    bitmap.SetSize(4, 1);
    bitmap.SetPalette(palette);
    DeleteObject(palette);
    auto* row = static_cast<uint8_t*>(bitmap.ScanLine(0));
    for (int i = 0; i < 4; ++i)
        row[i] = uint8_t(3 - i);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bitmap.Canvas()->Pixels(i, 0), TColor(colours[size_t(3 - i)])) << i;

    // No palette: a true-colour bitmap has none to answer, and forgetting given colours keeps the table.
    TBitmap plain;
    plain.SetPixelFormat(pf32bit);
    plain.SetSize(2, 2);
    EXPECT_EQ(plain.Palette(), nullptr);
    bitmap.SetPalette(nullptr);
    EXPECT_EQ(bitmap.Canvas()->Pixels(3, 0), TColor(colours[0]));
}

} // namespace
