/*
 * Builds small image lists from in-memory bitmaps and icons, then checks counts, the list's own
 * bitmap, extracted icons or pixels drawn into a Dib. Each test creates and destroys its own
 * lists, so the tests can run in any order. Expected Dib pixels are written 0xAARRGGBB, while
 * COLORREF values from RGB() hold red in the lowest byte: RGB(200, 100, 0) corresponds to the
 * pixel 0x00C86400. Drawing tests start from a known fill, so an untouched pixel can be told from
 * a drawn one.
 */
#include "GdiTestUtil.h"

using namespace gditest;

namespace {

// A strip of n images of 2x1 pixels: image i is (colour i, key) — the second pixel is the key colour.
HBITMAP Strip(Dib& d, int n, uint32_t key) {
    // Image 3 gets 0x00100000 * 4 = 0x00400000, red 0x40. From the sixteenth image on, the red
    // would overflow into the alpha byte. The Dib must be at least 2 * n wide.
    for (int i = 0; i < n; ++i) {
        d(2 * i, 0) = 0x00100000u * uint32_t(i + 1);
        d(2 * i + 1, 0) = key;
    }
    // This is the Dib's own handle, so the Dib has to outlive its use.
    return d.bmp;
}

// Red and blue are equal, so the value is the same as a pixel and as a COLORREF.
const uint32_t kMagenta = 0x00FF00FF;

} // namespace

TEST(ImageLists, KeepTheirSizeBackgroundAndCount) {
    EXPECT_EQ(ImageList_Create(0, 16, ILC_COLOR32, 0, 4), nullptr);
    HIMAGELIST l = ImageList_Create(16, 12, ILC_COLOR32 | ILC_MASK, 4, 4);
    ASSERT_NE(l, nullptr);
    int cx = 0, cy = 0;
    EXPECT_TRUE(ImageList_GetIconSize(l, &cx, &cy));
    EXPECT_EQ(cx, 16);
    EXPECT_EQ(cy, 12);
    EXPECT_EQ(ImageList_GetImageCount(l), 0);
    EXPECT_EQ(ImageList_GetBkColor(l), COLORREF(CLR_NONE));
    EXPECT_EQ(ImageList_SetBkColor(l, RGB(1, 2, 3)), COLORREF(CLR_NONE));
    // Each call returns the previous colour, so this one both confirms the colour just set and
    // restores CLR_NONE.
    EXPECT_EQ(ImageList_SetBkColor(l, CLR_NONE), RGB(1, 2, 3));
    Dib strip(48, 12);
    // 48 pixels at 16 per image make three images; the result is the index of the first.
    EXPECT_EQ(ImageList_Add(l, strip.bmp, nullptr), 0);
    EXPECT_EQ(ImageList_GetImageCount(l), 3);
    EXPECT_TRUE(ImageList_SetIconSize(l, 8, 8));
    EXPECT_EQ(ImageList_GetImageCount(l), 0) << "a new size drops the images";
    EXPECT_TRUE(ImageList_Destroy(l));
    // A destroyed handle must be recognised as dead: a second destroy fails and the count reads 0.
    EXPECT_FALSE(ImageList_Destroy(l));
    EXPECT_EQ(ImageList_GetImageCount(l), 0);
}

TEST(ImageLists, AddSplitsStripsAndRefusesNarrowBitmaps) {
    HIMAGELIST l = ImageList_Create(2, 1, ILC_COLOR24 | ILC_MASK, 0, 1);
    Dib five(10, 1), one(2, 1), narrow(1, 1);
    EXPECT_EQ(ImageList_Add(l, Strip(five, 5, 0), nullptr), 0);
    EXPECT_EQ(ImageList_Add(l, Strip(one, 1, 0), nullptr), 5);
    // One pixel is narrower than a single 2-pixel image, so nothing is added; the count below
    // shows that failed adds leave the list as it was.
    EXPECT_EQ(ImageList_Add(l, narrow.bmp, nullptr), -1);
    EXPECT_EQ(ImageList_Add(l, nullptr, nullptr), -1);
    ASSERT_EQ(ImageList_GetImageCount(l), 6);
    // Four images to a row in the list's own bitmaps.
    IMAGEINFO ii{};
    // Image 5 sits in column 5 % 4 = 1 and row 5 / 4 = 1, so its left edge is 1 * 2 = 2 and its
    // top is 1.
    ASSERT_TRUE(ImageList_GetImageInfo(l, 5, &ii));
    EXPECT_EQ(ii.rcImage.left, 2);
    EXPECT_EQ(ii.rcImage.top, 1);
    EXPECT_EQ(ii.rcImage.right, 4);
    ASSERT_NE(ii.hbmMask, nullptr);
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, ii.hbmImage);
    EXPECT_EQ(GetPixel(mem, 6, 0), RGB(0x40, 0, 0)) << "image 3";
    EXPECT_EQ(GetPixel(mem, 2, 1), RGB(0x10, 0, 0)) << "image 5, the first of the second add";
    // The bitmap belongs to the list, so it is deselected here but not deleted.
    SelectObject(mem, old);
    DeleteDC(mem);
    EXPECT_FALSE(ImageList_GetImageInfo(l, 6, &ii));
    ImageList_Destroy(l);
}

TEST(ImageLists, DrawMaskedImagesTransparentlyOrOnTheBackgroundColour) {
    HIMAGELIST l = ImageList_Create(2, 1, ILC_COLOR24 | ILC_MASK, 0, 1);
    Dib s(2, 1);
    s(0, 0) = 0x00123456;
    s(1, 0) = kMagenta;
    ASSERT_EQ(ImageList_AddMasked(l, s.bmp, RGB(255, 0, 255)), 0);
    EXPECT_EQ(s(1, 0), kMagenta) << "the caller's bitmap is left alone";
    struct Case {
        const char* name;
        COLORREF bk;
        UINT style;
        uint32_t first, second; // the two pixels drawn over 0xFF0000FF
    } cases[] = {
        {"transparent", CLR_NONE, ILD_NORMAL, 0x00123456, 0x000000FF},
        {"on the background colour", RGB(0, 255, 0), ILD_NORMAL, 0x00123456, 0x0000FF00},
        {"ILD_TRANSPARENT ignores it", RGB(0, 255, 0), ILD_TRANSPARENT, 0x00123456, 0x000000FF},
        {"the mask alone", CLR_NONE, ILD_MASK, 0x00000000, 0x00FFFFFF},
        {"the image alone", CLR_NONE, ILD_IMAGE, 0x00123456, 0x00000000},
    };
    // A fresh blue Dib for each style keeps the cases independent. Where blue shows through, its
    // alpha byte still goes from FF to 0. ILD_IMAGE gives black for the second pixel because
    // adding by key colour blackens the masked pixels in the stored image.
    for (const Case& c : cases) {
        ImageList_SetBkColor(l, c.bk);
        Dib d(2, 1, 0xFF0000FF);
        EXPECT_TRUE(ImageList_Draw(l, 0, d.dc, 0, 0, c.style)) << c.name;
        EXPECT_EQ(d(0, 0), c.first) << c.name;
        EXPECT_EQ(d(1, 0), c.second) << c.name;
    }
    Dib d(2, 1);
    EXPECT_FALSE(ImageList_Draw(l, 1, d.dc, 0, 0, ILD_NORMAL)) << "no such image";
    EXPECT_FALSE(ImageList_Draw(l, -1, d.dc, 0, 0, ILD_NORMAL));
    ImageList_Destroy(l);
}

TEST(ImageLists, ThirtyTwoBitListsBlendAlphaImagesAndOthersDropTheAlpha) {
    Dib s(2, 1);
    s(0, 0) = 0x80FF0000; // half-transparent red
    s(1, 0) = 0x00FFFFFF; // transparent
    HIMAGELIST alpha = ImageList_Create(2, 1, ILC_COLOR32 | ILC_MASK, 0, 1);
    HIMAGELIST plain = ImageList_Create(2, 1, ILC_COLOR24, 0, 1);
    ImageList_Add(alpha, s.bmp, nullptr);
    ImageList_Add(plain, s.bmp, nullptr);
    Dib a(2, 1, 0xFF0000FF), p(2, 1, 0xFF0000FF);
    ImageList_Draw(alpha, 0, a.dc, 0, 0, ILD_NORMAL);
    ImageList_Draw(plain, 0, p.dc, 0, 0, ILD_NORMAL);
    // Alpha 0x80 is 128 of 255: red becomes 128 (0x80) and the blue beneath keeps 127 (0x7F). The
    // source colour is not premultiplied.
    EXPECT_EQ(a(0, 0), 0xFF80007Fu);
    EXPECT_EQ(a(1, 0), 0xFF0000FFu);
    // Without alpha support both pixels are copied as opaque colour with a zero top byte, so the
    // transparent white one shows as white.
    EXPECT_EQ(p(0, 0), 0x00FF0000u);
    EXPECT_EQ(p(1, 0), 0x00FFFFFFu);
    // On a background colour the alpha image blends onto that colour.
    ImageList_SetBkColor(alpha, RGB(0, 255, 0));
    ImageList_Draw(alpha, 0, a.dc, 0, 0, ILD_NORMAL);
    // The background fill replaces the earlier result with 0x0000FF00 first, so the final alpha is
    // 0x80 and not FF.
    EXPECT_EQ(a(0, 0), 0x80807F00u);
    EXPECT_EQ(a(1, 0), 0x0000FF00u);
    ImageList_Destroy(alpha);
    ImageList_Destroy(plain);
}

TEST(ImageLists, IconsGoInAndComeOutWithTheirMasks) {
    HIMAGELIST l = ImageList_Create(4, 4, ILC_COLOR32 | ILC_MASK, 0, 1);
    // An 8x8 alpha icon, scaled to the list's 4x4.
    Dib colour(8, 8, 0xFF00FF00);
    HBITMAP mask = CreateBitmap(8, 8, 1, 1, nullptr);
    ICONINFO ii{TRUE, 0, 0, mask, colour.bmp};
    HICON icon = CreateIconIndirect(&ii);
    EXPECT_EQ(ImageList_AddIcon(l, icon), 0);
    // CreateIconIndirect copies the bitmaps, so refilling this one leaves the first icon green and
    // lets the same ICONINFO make a red one.
    colour.Fill(0xFFFF0000);
    HICON red = CreateIconIndirect(&ii);
    // Index -1 appends and returns the new index; an existing index is replaced in place; 5 is
    // beyond the two images and fails.
    EXPECT_EQ(ImageList_ReplaceIcon(l, -1, red), 1);
    EXPECT_EQ(ImageList_ReplaceIcon(l, 0, red), 0);
    EXPECT_EQ(ImageList_ReplaceIcon(l, 5, red), -1);
    HICON out = ImageList_GetIcon(l, 1, ILD_NORMAL);
    ICONINFO oi{};
    ASSERT_TRUE(GetIconInfo(out, &oi));
    BITMAP bm{};
    GetObjectA(oi.hbmColor, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 4);
    // Pixel 5 of a 4-wide image is column 1 of the second row, inside the scaled icon.
    EXPECT_EQ(static_cast<const uint32_t*>(bm.bmBits)[5], 0xFFFF0000u);
    // GetIconInfo hands out new bitmaps that the caller must delete.
    DeleteObject(oi.hbmColor);
    DeleteObject(oi.hbmMask);
    DestroyIcon(out);

    // Removing shifts the later images down; -1 removes them all.
    Dib g(4, 4, 0x00000000);
    ImageList_Add(l, g.bmp, nullptr);
    ASSERT_EQ(ImageList_GetImageCount(l), 3);
    EXPECT_TRUE(ImageList_Remove(l, 0));
    Dib d(4, 4, 0xFFFFFFFF);
    // Every alpha byte of the black image is zero, yet it must draw as opaque black over the white
    // instead of vanishing.
    ImageList_Draw(l, 1, d.dc, 0, 0, ILD_NORMAL);
    EXPECT_EQ(d(2, 2), 0u) << "the black image moved to index 1";
    EXPECT_FALSE(ImageList_Remove(l, 2));
    EXPECT_TRUE(ImageList_RemoveAll(l));
    EXPECT_EQ(ImageList_GetImageCount(l), 0);
    DestroyIcon(icon);
    DestroyIcon(red);
    DeleteObject(mask);
    ImageList_Destroy(l);
}

TEST(ImageLists, DrawExDrawsPartsAndBlendsWithTheHighlight) {
    HIMAGELIST l = ImageList_Create(3, 2, ILC_COLOR24, 0, 1);
    Dib s(3, 2, 0x00000000);
    ImageList_Add(l, s.bmp, nullptr);
    Dib d(3, 2, 0x00FFFFFF);
    // The extent 2x1 limits the draw to the top left of the 3x2 image; the 0, 0 used below means
    // the full size.
    EXPECT_TRUE(ImageList_DrawEx(l, 0, d.dc, 0, 0, 2, 1, CLR_NONE, CLR_NONE, ILD_NORMAL));
    EXPECT_EQ(d.Ink(0x00FFFFFF), (Rows{"##.", "..."}));
    d.Fill(0x00FFFFFF);
    ImageList_DrawEx(l, 0, d.dc, 0, 0, 0, 0, CLR_NONE, RGB(200, 100, 0), ILD_BLEND50);
    // Half of (200, 100, 0) over black is (100, 50, 0), or 0x643200; ILD_BLEND25 takes a quarter,
    // (50, 25, 0).
    EXPECT_EQ(d(2, 1), 0x00643200u) << "half black, half the colour given";
    ImageList_DrawEx(l, 0, d.dc, 0, 0, 0, 0, CLR_NONE, RGB(200, 100, 0), ILD_BLEND25);
    EXPECT_EQ(d(0, 0), 0x00321900u);
    ImageList_DrawEx(l, 0, d.dc, 0, 0, 0, 0, CLR_NONE, CLR_DEFAULT, ILD_BLEND50);
    // CLR_DEFAULT selects the highlight; 0x051235 is half of (10, 36, 106).
    EXPECT_EQ(d(0, 0), 0x00051235u) << "the highlight colour";
    ImageList_Destroy(l);
}
