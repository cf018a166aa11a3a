/*
 * Exercises GDI objects through the Win32 calls: creating, selecting and deleting them, and moving
 * pixels between device-independent bits and bitmaps. The DIB tests build a header with Header,
 * pass it on through Info, and compare pixels or raw bytes with values worked out by hand. What
 * gets drawn depends on state held in the DC, such as the selected objects, the text and
 * background colours and the brush origin, so setting calls must come before the drawing they
 * affect. Selected objects are put back before they are deleted, except where deferred deletion is
 * itself under test.
 */
#include "GdiTestUtil.h"

#include <cstring>

using namespace gditest;

namespace {

// BITMAPINFO declares room for a single colour, so the header is followed here by 256 entries,
// enough for an 8-bit table. Zero initialisation also leaves biCompression at BI_RGB.
struct DibInfo {
    BITMAPINFOHEADER h{};
    RGBQUAD colours[256]{};
};

// A negative h asks for a top-down bitmap. biClrUsed stays 0, which for 8 bits and below means a
// full table of 2^bpp colours; callers with a shorter table must set it.
DibInfo Header(int w, int h, int bpp) {
    DibInfo i;
    i.h.biSize = sizeof(BITMAPINFOHEADER);
    i.h.biWidth = w;
    i.h.biHeight = h;
    i.h.biPlanes = 1;
    i.h.biBitCount = WORD(bpp);
    return i;
}

// The cast works because the colours directly follow the header, as in BITMAPINFO. The result
// points into the caller's object and is valid only as long as that object is.
const BITMAPINFO* Info(const DibInfo& i) {
    return reinterpret_cast<const BITMAPINFO*>(&i);
}

} // namespace

TEST(StockObjects, AreSharedTypedAndSurviveDeletion) {
    struct Case {
        int index;
        DWORD type;
    } cases[] = {{WHITE_BRUSH, OBJ_BRUSH}, {NULL_BRUSH, OBJ_BRUSH},      {BLACK_PEN, OBJ_PEN},
                 {NULL_PEN, OBJ_PEN},      {DEFAULT_GUI_FONT, OBJ_FONT}, {SYSTEM_FONT, OBJ_FONT},
                 {DC_BRUSH, OBJ_BRUSH},    {DEFAULT_PALETTE, OBJ_PAL}};
    for (const Case& c : cases) {
        HGDIOBJ o = GetStockObject(c.index);
        ASSERT_NE(o, nullptr) << c.index;
        EXPECT_EQ(GetStockObject(c.index), o) << c.index;
        EXPECT_EQ(GetObjectType(o), c.type) << c.index;
        EXPECT_TRUE(DeleteObject(o));
        EXPECT_EQ(GetObjectType(o), c.type) << "a stock object outlives DeleteObject: " << c.index;
    }
    // 9 is a gap inside the range of stock indices and 99 lies beyond its end; both must give
    // null.
    EXPECT_EQ(GetStockObject(9), nullptr);
    EXPECT_EQ(GetStockObject(99), nullptr);
}

TEST(SelectObject, AnswersThePreviousObjectOfItsKind) {
    Dib d(4, 4);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(4, 5, 6));
    HFONT font = CreateFontA(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Tahoma");
    // These three answers rely on the DC still holding its initial objects, so nothing may be
    // selected into it earlier.
    EXPECT_EQ(SelectObject(d.dc, brush), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(d.dc, pen), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(d.dc, font), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(GetCurrentObject(d.dc, OBJ_BRUSH), brush);
    EXPECT_EQ(GetCurrentObject(d.dc, OBJ_PEN), pen);
    EXPECT_EQ(GetCurrentObject(d.dc, OBJ_FONT), font);
    EXPECT_EQ(GetCurrentObject(d.dc, OBJ_BITMAP), d.bmp);
    // Putting the stock objects back answers the test's own handles, and also releases them so
    // that the deletions at the end take effect at once.
    EXPECT_EQ(SelectObject(d.dc, GetStockObject(WHITE_BRUSH)), brush);
    EXPECT_EQ(SelectObject(d.dc, GetStockObject(BLACK_PEN)), pen);
    EXPECT_EQ(SelectObject(d.dc, GetStockObject(SYSTEM_FONT)), font);
    EXPECT_EQ(SelectObject(d.dc, nullptr), nullptr);
    EXPECT_EQ(SelectObject(nullptr, brush), nullptr);

    LOGPEN lp{};
    ASSERT_EQ(GetObjectA(pen, sizeof lp, &lp), int(sizeof lp));
    // The pen width is a POINT of which only x counts.
    EXPECT_EQ(lp.lopnWidth.x, 2);
    EXPECT_EQ(lp.lopnColor, RGB(4, 5, 6));
    LOGFONTA lf{};
    ASSERT_EQ(GetObjectA(font, sizeof lf, &lf), int(sizeof lf));
    EXPECT_EQ(lf.lfHeight, -12);
    EXPECT_STREQ(lf.lfFaceName, "Tahoma");
    for (HGDIOBJ o : {HGDIOBJ(brush), HGDIOBJ(pen), HGDIOBJ(font)})
        EXPECT_TRUE(DeleteObject(o));
}

TEST(DeleteObject, OfASelectedObjectTakesEffectWhenItIsDeselected) {
    Dib d(2, 2);
    HBRUSH brush = CreateSolidBrush(RGB(9, 9, 9));
    SelectObject(d.dc, brush);
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_EQ(GetObjectType(brush), DWORD(OBJ_BRUSH)) << "still in use by the DC";
    // The right and bottom edges are exclusive, so (1, 1) is the last pixel filled; its colour
    // shows that the brush still works after DeleteObject.
    RECT r{0, 0, 2, 2};
    FillRect(d.dc, &r, brush);
    EXPECT_EQ(d(1, 1), Px(RGB(9, 9, 9)));
    // Deselecting completes the pending deletion: the handle then has no type, and deleting it a
    // second time fails.
    SelectObject(d.dc, GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetObjectType(brush), 0u);
    EXPECT_FALSE(DeleteObject(brush));
}

TEST(CreateDIBSection, LaysOutEachFormatAsDocumented) {
    // SetPixel at (1, 0) then at (0, 2) of a 3x3 bitmap: where do the bytes land?
    struct Case {
        int bpp;
        bool topDown;
        // Rows are padded to 4 bytes: three 24-bit pixels take 9 bytes and become 12, three 8-bit
        // pixels take 3 and become 4.
        int stride;
        // Bottom-up bitmaps store row 0 last, after two other rows: 2 * 12 = 24, or 2 * 4 = 8.
        size_t offRow0;          // byte offset of row 0 in memory
        // Below 8 bits the pixel shares its byte with its neighbours, leftmost in the high bits:
        // at 4 bits pixel 1 is the low nibble (index 2 gives 0x02), at 1 bit it is the second
        // highest bit (0x40).
        std::vector<uint8_t> px; // bytes of pixel (1, 0) after SetPixel(RGB(255, 0, 0))
    } cases[] = {
        {32, true, 12, 0, {0, 0, 255, 0}},
        {32, false, 12, 24, {0, 0, 255, 0}},
        {24, true, 12, 0, {0, 0, 255}},
        {24, false, 12, 24, {0, 0, 255}},
        {8, true, 4, 0, {2}},
        {8, false, 4, 8, {2}},
        {4, true, 4, 0, {0x02}},
        {1, false, 4, 8, {0x40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bpp << (c.topDown ? " top-down" : " bottom-up"));
        DibInfo info = Header(3, c.topDown ? -3 : 3, c.bpp);
        // Palette: black, white, red, green.
        info.colours[0] = RGBQUAD{0, 0, 0, 0};
        // RGBQUAD runs blue, green, red, so {0, 0, 255, 0} further down is red; its index 2 is the
        // byte expected at 8 bits.
        info.colours[1] = RGBQUAD{255, 255, 255, 0};
        info.colours[2] = RGBQUAD{0, 0, 255, 0};
        info.colours[3] = RGBQUAD{0, 255, 0, 0};
        info.h.biClrUsed = c.bpp <= 8 ? (c.bpp == 1 ? 2 : 4) : 0;
        // One bit reaches only indices 0 and 1, so red has to move to index 1 for SetPixel to find
        // an exact match.
        if (c.bpp == 1) {
            info.colours[1] = RGBQUAD{0, 0, 255, 0}; // black and red
        }
        void* bits = nullptr;
        HBITMAP b = CreateDIBSection(nullptr, Info(info), DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(b, nullptr);
        DIBSECTION ds{};
        ASSERT_EQ(GetObjectA(b, sizeof ds, &ds), int(sizeof ds));
        EXPECT_EQ(ds.dsBm.bmWidth, 3);
        EXPECT_EQ(ds.dsBm.bmHeight, 3);
        EXPECT_EQ(ds.dsBm.bmWidthBytes, c.stride);
        EXPECT_EQ(ds.dsBm.bmBitsPixel, c.bpp);
        EXPECT_EQ(ds.dsBm.bmBits, bits);
        EXPECT_EQ(ds.dsBmih.biHeight, c.topDown ? -3 : 3);
        // The size passed selects the answer: a BITMAP-sized request on the same handle yields
        // just the leading part, with the same pixel pointer.
        BITMAP bm{};
        ASSERT_EQ(GetObjectA(b, sizeof bm, &bm), int(sizeof bm));
        EXPECT_EQ(bm.bmBits, bits);

        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, b);
        EXPECT_EQ(SetPixel(dc, 1, 0, RGB(255, 0, 0)), RGB(255, 0, 0));
        EXPECT_EQ(GetPixel(dc, 1, 0), RGB(255, 0, 0));
        SelectObject(dc, old);
        DeleteDC(dc);
        const uint8_t* row0 = static_cast<const uint8_t*>(bits) + c.offRow0;
        // Byte offset of pixel 1 in its row: 4, 3 or 1 for 32, 24 or 8 bits, and 0 where it shares
        // the first byte. The section owns this memory, so it is read before DeleteObject.
        size_t at = c.bpp >= 8 ? size_t(c.bpp / 8) : 0;
        EXPECT_EQ(std::vector<uint8_t>(row0 + at, row0 + at + c.px.size()), c.px);
        DeleteObject(b);
    }
}

TEST(CreateDIBSection, RefusesWhatItCannotHold) {
    struct Case {
        int w, h, bpp;
        DWORD compression;
    } cases[] = {{0, 4, 32, BI_RGB}, {4, 0, 32, BI_RGB}, {-4, 4, 32, BI_RGB},
                 {4, 4, 7, BI_RGB},  {4, 4, 8, BI_RLE8}, {100000, 4, 32, BI_RGB}};
    for (const Case& c : cases) {
        DibInfo info = Header(c.w, c.h, c.bpp);
        info.h.biCompression = c.compression;
        // Starts non-null so that the check below proves the failing call cleared it.
        void* bits = reinterpret_cast<void*>(1);
        EXPECT_EQ(CreateDIBSection(nullptr, Info(info), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr)
            << c.w << "x" << c.h << " " << c.bpp;
        EXPECT_EQ(bits, nullptr);
    }
}

// A fresh memory DC holds a monochrome bitmap, and compatibility follows the selected bitmap.
// GetDeviceCaps on that same DC still answers 32, the depth of the device.
TEST(CreateCompatibleBitmap, IsMonochromeForAFreshMemoryDcAndScreenDepthOtherwise) {
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP mono = CreateCompatibleBitmap(mem, 8, 8);
    BITMAP bm{};
    GetObjectA(mono, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    Dib d(2, 2);
    HBITMAP colour = CreateCompatibleBitmap(d.dc, 8, 8);
    DIBSECTION ds{};
    // Although there is room for a DIBSECTION, only the BITMAP part is filled in; dsBm comes first
    // in the structure, so the next two checks read valid data.
    EXPECT_EQ(GetObjectA(colour, sizeof ds, &ds), int(sizeof(BITMAP))) << "a device bitmap is no DIB section";
    EXPECT_EQ(ds.dsBm.bmBitsPixel, 32);
    EXPECT_EQ(ds.dsBm.bmBits, nullptr);
    EXPECT_EQ(GetDeviceCaps(mem, BITSPIXEL), 32);
    DeleteObject(mono);
    DeleteObject(colour);
    DeleteDC(mem);
}

TEST(GetDIBits, ReadsAndSetDIBitsWritesEveryFormatInScanLineOrder) {
    // A 2x2 source: red, green / blue, white with alpha 0x80 on the red pixel.
    Dib src(2, 2);
    src(0, 0) = 0x80FF0000;
    src(1, 0) = Px(RGB(0, 255, 0));
    src(0, 1) = Px(RGB(0, 0, 255));
    src(1, 1) = Px(RGB(255, 255, 255));
    struct Case {
        int bpp;
        bool topDown;
        // Only 32-bit data carries the alpha byte; the other formats bring it back as 0.
        uint32_t redBack; // the red pixel after the round trip
    } cases[] = {{32, true, 0x80FF0000},  {32, false, 0x80FF0000}, {24, true, 0x00FF0000},
                 {24, false, 0x00FF0000}, {8, false, 0x00FF0000},  {4, true, 0x00FF0000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bpp << (c.topDown ? " top-down" : " bottom-up"));
        DibInfo info = Header(2, c.topDown ? -2 : 2, c.bpp);
        std::vector<uint8_t> buf(64);
        // For 8 and 4 bits this call also writes the colour table into info, and SetDIBits below
        // needs that table to decode the indices in buf.
        ASSERT_EQ(GetDIBits(src.dc, src.bmp, 0, 2, buf.data(), reinterpret_cast<BITMAPINFO*>(&info),
                            DIB_RGB_COLORS),
                  2);
        if (c.bpp == 24) {
            // The first row in memory is the top row of a top-down DIB and the bottom row otherwise.
            const uint8_t* first = buf.data();
            // Bytes are stored blue, green, red: a top-down buffer starts with red, 00 00 FF,
            // giving 0x00FF0000, and a bottom-up one with blue, FF 00 00, giving 0x000000FF.
            uint32_t p = uint32_t(first[0]) | uint32_t(first[1]) << 8 | uint32_t(first[2]) << 16;
            EXPECT_EQ(p, c.topDown ? 0x00FF0000u : 0x000000FFu);
        }
        // The filler makes unwritten pixels visible, including a top byte left at 0xDE.
        Dib back(2, 2, 0xDEADBEEF);
        ASSERT_EQ(SetDIBits(back.dc, back.bmp, 0, 2, buf.data(), Info(info), DIB_RGB_COLORS), 2);
        EXPECT_EQ(back(0, 0), c.redBack);
        EXPECT_EQ(back(1, 0) & 0xFFFFFF, 0x00FF00u);
        EXPECT_EQ(back(0, 1) & 0xFFFFFF, 0x0000FFu);
        EXPECT_EQ(back(1, 1) & 0xFFFFFF, 0xFFFFFFu);
    }
}

TEST(GetDIBits, FillsInTheFormatWhenAskedForNoBits) {
    Dib src(5, 3);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // With null bits and a zero biBitCount, only the header is filled in. The image size is 5
    // pixels * 4 bytes * 3 rows = 60.
    EXPECT_EQ(GetDIBits(src.dc, src.bmp, 0, 0, nullptr, &info, DIB_RGB_COLORS), 3);
    EXPECT_EQ(info.bmiHeader.biWidth, 5);
    EXPECT_EQ(info.bmiHeader.biHeight, 3);
    EXPECT_EQ(info.bmiHeader.biBitCount, 32);
    EXPECT_EQ(info.bmiHeader.biSizeImage, 60u);
}

TEST(SetDIBits, PlacesAPartialRangeOfScanLines) {
    // Scan line 1 of a bottom-up DIB three rows high is the middle row.
    Dib dst(1, 3, 0);
    DibInfo info = Header(1, 3, 32);
    uint32_t line = 0x00123456;
    EXPECT_EQ(SetDIBits(dst.dc, dst.bmp, 1, 1, &line, Info(info), DIB_RGB_COLORS), 1);
    EXPECT_EQ(dst(0, 0), 0u);
    EXPECT_EQ(dst(0, 1), line);
    EXPECT_EQ(dst(0, 2), 0u);
}

TEST(StretchDIBits, DrawsABottomUpDibTheRightWayUp) {
    DibInfo info = Header(2, 2, 32);
    uint32_t bits[4] = {1, 2, 3, 4}; // bottom row first
    Dib dst(4, 4, 0);
    // The result counts source scan lines, hence 2 although 4 rows are drawn. Each source pixel
    // covers a 2x2 block, so (3, 0) shows the top right source pixel, 4.
    EXPECT_EQ(StretchDIBits(dst.dc, 0, 0, 4, 4, 0, 0, 2, 2, bits, Info(info), DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(dst(0, 0), 3u);
    EXPECT_EQ(dst(3, 0), 4u);
    EXPECT_EQ(dst(0, 3), 1u);
    EXPECT_EQ(dst(3, 3), 2u);
}

TEST(MonochromeBitmaps, ConvertThroughTextAndBackgroundColours) {
    // 1 bits are the background colour when drawn on colour; 0 bits the text colour.
    const BYTE rows[2][2] = {{0xA0, 0}, {0x50, 0}}; // 1010 / 0101, WORD-aligned rows
    HBITMAP mono = CreateBitmap(4, 2, 1, 1, rows);
    HDC mdc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mdc, mono);
    Dib d(4, 2, 0xFFFFFFFF);
    SetTextColor(d.dc, RGB(255, 0, 0));
    SetBkColor(d.dc, RGB(0, 0, 255));
    BitBlt(d.dc, 0, 0, 4, 2, mdc, 0, 0, SRCCOPY);
    EXPECT_EQ(d.Map({{Px(RGB(255, 0, 0)), 'T'}, {Px(RGB(0, 0, 255)), 'B'}}), (Rows{"BTBT", "TBTB"}));

    // Colour onto monochrome: white where the source equals the source DC's background colour.
    d.Fill(Px(RGB(0, 255, 0)));
    d(1, 0) = Px(RGB(9, 9, 9));
    d(2, 1) = Px(RGB(9, 9, 9)) | 0xFF000000; // alpha does not take part
    SetBkColor(d.dc, RGB(9, 9, 9));
    BitBlt(mdc, 0, 0, 4, 2, d.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(mdc, 1, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(mdc, 2, 1), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(mdc, 0, 0), RGB(0, 0, 0));
    BYTE back[4] = {};
    // Two rows of 2 bytes each. The matching pixels became 1 bits: x = 1 in row 0 gives 0x40, and
    // x = 2 in row 1 gives 0x20 at byte 2.
    EXPECT_EQ(GetBitmapBits(mono, sizeof back, back), 4);
    EXPECT_EQ(back[0], 0x40);
    EXPECT_EQ(back[2], 0x20);
    SelectObject(mdc, old);
    DeleteDC(mdc);
    DeleteObject(mono);
}

TEST(PatternBrushes, RepeatFromTheBrushOrigin) {
    Dib pattern(2, 2, 0);
    pattern(0, 0) = Px(RGB(255, 0, 0), 0x77); // the brush drops the alpha
    HBRUSH brush = CreatePatternBrush(pattern.bmp);
    Dib d(5, 3, 0xFFFFFFFF);
    RECT r{0, 0, 5, 3};
    FillRect(d.dc, &r, brush);
    std::map<uint32_t, char> legend{{Px(RGB(255, 0, 0)), 'R'}, {0, '.'}};
    EXPECT_EQ(d.Map(legend), (Rows{"R.R.R", ".....", "R.R.R"}));
    // Pattern column 0 now falls on x = 1, and x = 0, left of the origin, wraps round to column 1.
    SetBrushOrgEx(d.dc, 1, 0, nullptr);
    FillRect(d.dc, &r, brush);
    EXPECT_EQ(d.Map(legend), (Rows{".R.R.", ".....", ".R.R."}));
    DeleteObject(brush);

    // A monochrome pattern takes the DC's text (0 bits) and background (1 bits) colours.
    const BYTE bits[2][2] = {{0x80, 0}, {0x40, 0}};
    HBITMAP mono = CreateBitmap(2, 2, 1, 1, bits);
    brush = CreatePatternBrush(mono);
    // The origin persists in the DC, so the shift from the previous part has to be undone first.
    SetBrushOrgEx(d.dc, 0, 0, nullptr);
    SetTextColor(d.dc, RGB(0, 0, 255));
    SetBkColor(d.dc, RGB(0, 255, 0));
    FillRect(d.dc, &r, brush);
    EXPECT_EQ(d.Map({{Px(RGB(0, 0, 255)), 'T'}, {Px(RGB(0, 255, 0)), 'B'}}),
              (Rows{"BTBTB", "TBTBT", "BTBTB"}));
    DeleteObject(brush);
    DeleteObject(mono);

    // A hatch is the brush colour over the background colour.
    LOGBRUSH lb{BS_HATCHED, RGB(255, 0, 0), 0 /* HS_HORIZONTAL */};
    brush = CreateBrushIndirect(&lb);
    // One pixel wide and 8 high shows exactly one period of the hatch, whose line falls on row 3.
    Dib column(1, 8, 0);
    SetBkColor(column.dc, RGB(255, 255, 255));
    RECT all{0, 0, 1, 8};
    FillRect(column.dc, &all, brush);
    EXPECT_EQ(column.Map({{Px(RGB(255, 0, 0)), 'H'}, {Px(RGB(255, 255, 255)), '.'}}),
              (Rows{".", ".", ".", "H", ".", ".", ".", "."}));
    DeleteObject(brush);
}

TEST(Palettes, KeepTheirEntries) {
    // LOGPALETTE has room for one entry; more extends it in place, so more[1] is palette entry 2,
    // the one whose blue value is read back as 9.
    struct {
        LOGPALETTE lp;
        PALETTEENTRY more[2];
    } pal{};
    pal.lp.palVersion = 0x300;
    pal.lp.palNumEntries = 3;
    pal.lp.palPalEntry[0] = PALETTEENTRY{1, 2, 3, 0};
    pal.more[1] = PALETTEENTRY{7, 8, 9, 0};
    HPALETTE p = CreatePalette(&pal.lp);
    ASSERT_NE(p, nullptr);
    PALETTEENTRY e[3]{};
    EXPECT_EQ(GetPaletteEntries(p, 0, 3, e), 3u);
    EXPECT_EQ(e[2].peBlue, 9);
    Dib d(1, 1);
    EXPECT_EQ(SelectPalette(d.dc, p, FALSE), GetStockObject(DEFAULT_PALETTE));
    EXPECT_EQ(GetCurrentObject(d.dc, OBJ_PAL), p);
    // Puts the default palette back so that p is no longer in use when it is deleted.
    SelectPalette(d.dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    DeleteObject(p);
}
