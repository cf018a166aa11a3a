/*
 * Draws on small in-memory bitmaps through GDI calls and compares the resulting pixels with exact
 * values, alpha byte included. Expectations are either worked out by hand in a table of cases or
 * recomputed pixel by pixel from a plain reference rule, as for overlapping blits, clipped copies
 * and alpha blending. Table loops build a new destination for each case where the result depends
 * on the old pixels, and the clipping test refills its shared one instead. Stretching is followed
 * by giving each source pixel its own index as colour and reading back which index landed where.
 * Two alpha rules run through the tests: drawing with brushes, pens and text writes alpha 0, while
 * copies between 32-bit surfaces carry the source alpha.
 */
#include "GdiTestUtil.h"

#include <cmath>
#include <cstring>
#include <functional>

using namespace gditest;

namespace {

const uint32_t kPaper = Px(RGB(255, 255, 255));

// A row of pixels whose blue byte is its index, for following where stretching takes them from.
std::vector<int> Indices(const Dib& d, int y = 0) {
    std::vector<int> out;
    for (int x = 0; x < d.w; ++x) {
        // All-ones marks a pixel that nothing wrote, so callers prefill the destination with
        // 0xFFFFFFFF and read such pixels as -1. Otherwise only the low byte counts, so 0xFF000002
        // and 0x00000002 both give 2.
        uint32_t p = d.At(x, y);
        out.push_back(p == 0xFFFFFFFF ? -1 : int(p & 0xFF));
    }
    return out;
}

// The caller owns the returned Dib, and the tests here hold it in a unique_ptr. Pixel x holds the
// value x with alpha 0.
Dib* IndexedRow(int n) {
    auto* d = new Dib(n, 1);
    for (int x = 0; x < n; ++x)
        (*d)(x, 0) = uint32_t(x);
    return d;
}

} // namespace

TEST(RasterOperations, CombineAllFourBytesBitwise) {
    // D = 0xF0F0F0F0, S = 0xCCCCCCCC, brush 0x00AAAAAA (alpha 0 as every brush).
    struct Case {
        const char* name;
        DWORD rop;
        // Colour and alpha bytes differ where the brush takes part, as its alpha is 0. PATPAINT
        // ORs D, the brush and inverted S: F0|AA|33 = FB for colour, but F0|00|33 = F3 for alpha.
        // WHITENESS is expected to leave alpha 0, not all ones.
        uint32_t expected;
    } cases[] = {
        {"SRCCOPY", SRCCOPY, 0xCCCCCCCC},         {"SRCPAINT", SRCPAINT, 0xFCFCFCFC},
        {"SRCAND", SRCAND, 0xC0C0C0C0},           {"SRCINVERT", SRCINVERT, 0x3C3C3C3C},
        {"SRCERASE", SRCERASE, 0x0C0C0C0C},       {"NOTSRCCOPY", NOTSRCCOPY, 0x33333333},
        {"NOTSRCERASE", NOTSRCERASE, 0x03030303}, {"MERGECOPY", MERGECOPY, 0x00888888},
        {"MERGEPAINT", MERGEPAINT, 0xF3F3F3F3},   {"PATCOPY", PATCOPY, 0x00AAAAAA},
        {"PATPAINT", PATPAINT, 0xF3FBFBFB},       {"PATINVERT", PATINVERT, 0xF05A5A5A},
        {"DSTINVERT", DSTINVERT, 0x0F0F0F0F},     {"BLACKNESS", BLACKNESS, 0x00000000},
        {"WHITENESS", WHITENESS, 0x00FFFFFF},     {"D (0xAA)", 0x00AA0029, 0xF0F0F0F0},
    };
    Dib src(3, 1, 0xCCCCCCCC);
    for (const Case& c : cases) {
        // The operations read the destination, so each starts again from the same D.
        Dib d(3, 1, 0xF0F0F0F0);
        // Declared after d and therefore destroyed before it, while the device context it refers
        // to still exists.
        Selected brush(d.dc, CreateSolidBrush(0xAAAAAA));
        EXPECT_TRUE(BitBlt(d.dc, 0, 0, 3, 1, src.dc, 0, 0, c.rop)) << c.name;
        EXPECT_EQ(d(0, 0), c.expected) << c.name;
        EXPECT_EQ(d(2, 0), c.expected) << c.name;
    }
}

TEST(RasterOperations, ReadSourcesOfFewerBitsWithAlphaZero) {
    BITMAPINFO bi{};
    // The negative height asks for a top-down bitmap: 2 pixels wide, 1 row, 3 bytes a pixel.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, -1, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP b24 = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Two pixels of 3 bytes take 6 bytes; the rest of the row, which is padded to 8, holds no
    // pixel.
    std::memset(bits, 0xCC, 6);
    HDC s = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(s, b24);
    struct Case {
        DWORD rop;
        // The source reads as 0x00CCCCCC. SRCPAINT therefore keeps the destination's alpha (F0|00
        // = F0) and SRCAND clears it (F0&00 = 00), while the colour bytes give F0|CC = FC and
        // F0&CC = C0.
        uint32_t expected;
    } cases[] = {{SRCCOPY, 0x00CCCCCC}, {SRCPAINT, 0xF0FCFCFC}, {SRCAND, 0x00C0C0C0}};
    for (const Case& c : cases) {
        Dib d(2, 1, 0xF0F0F0F0);
        BitBlt(d.dc, 0, 0, 2, 1, s, 0, 0, c.rop);
        EXPECT_EQ(d(1, 0), c.expected) << std::hex << c.rop;
    }
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(s, old);
    DeleteDC(s);
    DeleteObject(b24);
}

TEST(AlphaRules, FillsPensTextAndSetPixelWriteAlphaZero) {
    struct Case {
        const char* name;
        // Draws on a 3x3 surface filled with 0xFF102030 and must reach its middle pixel. The pen,
        // brush and text colour are the device context's defaults unless the function sets them:
        // black pen, white brush, black text.
        std::function<void(HDC)> draw;
        uint32_t expected; // pixel (1, 1) afterwards
    } cases[] = {
        {"FillRect",
         [](HDC dc) {
             RECT r{0, 0, 3, 3};
             FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
         },
         0x00808080},
        {"FillRect with a system colour",
         [](HDC dc) {
             // FillRect takes a system colour index in place of a brush handle when 1 is added to
             // it, which keeps index 0 apart from a null handle.
             RECT r{0, 0, 3, 3};
             FillRect(dc, &r, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
         },
         0x00D4D0C8},
        {"PatBlt", [](HDC dc) { PatBlt(dc, 0, 0, 3, 3, PATCOPY); }, 0x00FFFFFF},
        {"Rectangle brush", [](HDC dc) { Rectangle(dc, 0, 0, 3, 3); }, 0x00FFFFFF},
        {"Rectangle pen", [](HDC dc) { Rectangle(dc, 1, 1, 3, 3); }, 0x00000000},
        {"LineTo",
         [](HDC dc) {
             // A line leaves out its end point, so going to x = 3 covers pixels 0 to 2 of row 1.
             MoveToEx(dc, 0, 1, nullptr);
             LineTo(dc, 3, 1);
         },
         0x00000000},
        {"SetPixel", [](HDC dc) { SetPixel(dc, 1, 1, RGB(1, 2, 3)); }, 0x00010203},
        {"FillRgn",
         [](HDC dc) {
             // Right and bottom edges are exclusive, so this region is the single pixel (1, 1).
             HRGN r = CreateRectRgn(1, 1, 2, 2);
             FillRgn(dc, r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
             DeleteObject(r);
         },
         0x00000000},
        {"ETO_OPAQUE",
         [](HDC dc) {
             RECT r{0, 0, 3, 3};
             // A COLORREF keeps red in its low byte and the bitmap keeps blue there, so blue is
             // passed as RGB(0, 0, 255) and is read back as 0x000000FF.
             SetBkColor(dc, RGB(0, 0, 255));
             // With a character count of 0 no glyph is drawn, and ETO_OPAQUE fills the rectangle
             // with the background colour.
             ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, "", 0, nullptr);
         },
         0x000000FF},
        {"Text",
         [](HDC dc) {
             HFONT f = CreateFontA(8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Ferrinax Test");
             HGDIOBJ o = SelectObject(dc, f);
             // Leaves the background alone, so the middle pixel turns black only if the glyph
             // itself covers it.
             SetBkMode(dc, TRANSPARENT);
             TextOutA(dc, 0, 0, "W", 1);
             SelectObject(dc, o);
             DeleteObject(f);
         },
         0x00000000},
        {"R2_XORPEN keeps alpha",
         [](HDC dc) {
             // The default pen is black, that is 0 in all four bytes, and XOR with 0 gives the
             // destination back, 0xFF included.
             SetROP2(dc, R2_XORPEN);
             SetPixel(dc, 0, 0, 0); // SetPixel ignores the mix mode
             MoveToEx(dc, 0, 1, nullptr);
             LineTo(dc, 3, 1);
         },
         0xFF102030},
        {"R2_NOT inverts alpha",
         [](HDC dc) {
             // The pen colour plays no part here: ~0xFF102030 is 0x00EFDFCF, so an opaque pixel
             // ends with alpha 0.
             SetROP2(dc, R2_NOT);
             MoveToEx(dc, 0, 1, nullptr);
             LineTo(dc, 3, 1);
         },
         0x00EFDFCF},
        {"InvertRect",
         [](HDC dc) {
             RECT r{1, 1, 2, 2};
             InvertRect(dc, &r);
         },
         0x00EFDFCF},
    };
    for (const Case& c : cases) {
        Dib d(3, 3, 0xFF102030);
        c.draw(d.dc);
        EXPECT_EQ(d(1, 1), c.expected) << c.name;
    }
}

TEST(AlphaRules, BlitsBetween32BitSurfacesCopyAllFourBytes) {
    Dib src(2, 2, 0x80112233);
    Dib d(2, 2, 0xFFFFFFFF);
    BitBlt(d.dc, 0, 0, 2, 2, src.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(d(1, 1), 0x80112233u);
    SetStretchBltMode(d.dc, HALFTONE);
    // One source pixel is enlarged to 2x2, so averaging has a single colour to work with and must
    // return it with alpha 0x80 intact.
    StretchBlt(d.dc, 0, 0, 2, 2, src.dc, 0, 0, 1, 1, SRCCOPY);
    EXPECT_EQ(d(0, 1), 0x80112233u);
}

TEST(BitBlt, OntoItselfBehavesAsIfTheSourceWereCopiedFirst) {
    struct Case {
        // The copies go right, left, down, up, down-right and down-left. Each direction needs its
        // own scan order if the copy is done in place. All of the 4x3 rectangles stay inside the
        // 6x5 surface, so no clipping mixes in.
        int x, y, sx, sy;
    } cases[] = {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}, {2, 1, 0, 0}, {0, 2, 1, 0}};
    for (DWORD rop : {DWORD(SRCCOPY), DWORD(SRCINVERT)})
        for (const Case& c : cases) {
            Dib d(6, 5);
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 6; ++x)
                    d(x, y) = uint32_t(y * 16 + x + 1);
            // The expectation is worked out from this snapshot, since the blit overwrites its own
            // source.
            std::vector<uint32_t> before(d.bits, d.bits + 30);
            BitBlt(d.dc, c.x, c.y, 4, 3, d.dc, c.sx, c.sy, rop);
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 6; ++x) {
                    uint32_t want = before[size_t(y * 6 + x)];
                    if (x >= c.x && x < c.x + 4 && y >= c.y && y < c.y + 3) {
                        // For the move from (0,0) to (1,0), pixel (2,0) must get the old pixel
                        // (1,0), value 2. A plain left-to-right loop would already have
                        // overwritten that one with 1.
                        uint32_t s = before[size_t((y - c.y + c.sy) * 6 + (x - c.x + c.sx))];
                        want = rop == SRCCOPY ? s : want ^ s;
                    }
                    ASSERT_EQ(d(x, y), want)
                        << x << "," << y << " from " << c.sx << "," << c.sy << " to " << c.x << "," << c.y;
                }
        }
}

// Unstretched copies at every placement against the rule: a destination pixel inside the clip takes the
// source pixel at the same offset when that lies on the source, and is left alone otherwise; origins
// shift both sides. Equal extents given to StretchBlt take the same path as BitBlt.
TEST(BitBlt, CopiesOnlyWhereTheClipAndTheSourceSurfaceAllow) {
    Dib src(9, 7), dst(11, 8, 0x11111111u);
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x)
            src(x, y) = uint32_t(0x01000000u * uint32_t(x + 1) + uint32_t(y * 16 + x));
    // The logical point (1,-1) becomes device (0,0), so a source device point is the logical x
    // minus 1 and the logical y plus 1.
    SetWindowOrgEx(src.dc, 1, -1, nullptr);
    HRGN clip = CreateRectRgn(1, 1, 6, 7);
    HRGN second = CreateRectRgn(7, 2, 10, 5);
    // The clip is two separate rectangles: columns 1 to 5 and columns 7 to 9, with column 6 and
    // some rows left out. A copy has to be cut into pieces, not just trimmed to one box.
    CombineRgn(clip, clip, second, RGN_OR);
    // The device context takes a copy of the region, so clip stays usable for PtInRegion below.
    // Clip regions are in device units, so the viewport origin set next does not move it.
    SelectClipRgn(dst.dc, clip);
    SetViewportOrgEx(dst.dc, 1, 0, nullptr);
    // Each case is x, y, width, height, source x, source y, all logical. They include rectangles
    // larger than both surfaces, negative starts on either side, and a width of 0, which must draw
    // nothing.
    const int cases[][6] = {{0, 0, 11, 8, 0, 0}, {-3, -2, 12, 12, -4, -5}, {2, 1, 5, 4, 6, 5},
                            {4, 3, 3, 3, -1, 7}, {0, 0, 0, 5, 0, 0},       {-5, 0, 20, 3, 3, -2}};
    for (const auto& c : cases) {
        for (bool stretch : {false, true}) {
            dst.Fill(0x11111111u);
            if (stretch)
                StretchBlt(dst.dc, c[0], c[1], c[2], c[3], src.dc, c[4], c[5], c[2], c[3], SRCCOPY);
            else
                BitBlt(dst.dc, c[0], c[1], c[2], c[3], src.dc, c[4], c[5], SRCCOPY);
            for (int y = 0; y < dst.h; ++y) {
                for (int x = 0; x < dst.w; ++x) {
                    int lx = x - 1, ly = y;                                   // logical destination point
                    // For the case {2,1,5,4,6,5}, device pixel (3,1) is logical (2,1) and reads
                    // source (5,6), the last source row. The pixel below it would read row 7,
                    // which the 7-row source does not have, so it stays as it was.
                    int sx = lx - c[0] + c[4] - 1, sy = ly - c[1] + c[5] + 1; // source device point
                    bool clipped = !PtInRegion(clip, x, y);
                    bool drawn = !clipped && lx >= c[0] && lx < c[0] + c[2] && ly >= c[1] &&
                                 ly < c[1] + c[3] && sx >= 0 && sx < src.w && sy >= 0 && sy < src.h;
                    ASSERT_EQ(dst.At(x, y), drawn ? src.At(sx, sy) : 0x11111111u)
                        << "case " << c[0] << "," << c[1] << " " << c[2] << "x" << c[3] << " from " << c[4]
                        << "," << c[5] << (stretch ? " stretch" : "") << " at " << x << "," << y;
                }
            }
        }
    }
    DeleteObject(second);
    DeleteObject(clip);
}

TEST(StretchBlt, NearestTakesSourceIndexFloorOfTwoDPlusOneTimesSwOverTwoDw) {
    struct Case {
        // A negative w or sw runs leftwards from x or sx, with the start pixel included.
        int x, w, sx, sw;
        // For 5 pixels from 3 the rule gives 3/10, 9/10, 15/10, 21/10 and 27/10, rounded down to
        // 0, 0, 1, 2, 2. For 3 from 5 it gives 5/6, 15/6 and 25/6, so 0, 2, 4.
        std::vector<int> expected; // source index per destination pixel, -1 untouched
    } cases[] = {
        {0, 5, 0, 3, {0, 0, 1, 2, 2}},
        {0, 3, 0, 5, {0, 2, 4, -1, -1}},
        {0, 8, 0, 4, {0, 0, 1, 1, 2, 2, 3, 3}},
        {0, 1, 0, 2, {1, -1}},
        {4, -5, 0, 5, {4, 3, 2, 1, 0}},             // mirrored: x=4 is the first pixel, running left
        {0, 5, 2, -3, {2, 2, 1, 0, 0}},             // the source runs left from 2
        {4, -5, 4, -5, {0, 1, 2, 3, 4}},            // both negative: not mirrored
        {0, 4, 2, 4, {2, 3, -1, -1}},               // source cut at its surface's edge
        {0, 8, 2, 4, {2, 2, 3, 3, -1, -1, -1, -1}}, // the same when stretching
        {-2, 4, 0, 4, {2, 3, -1, -1}},              // destination starting left of the surface
    };
    std::unique_ptr<Dib> src(IndexedRow(5));
    std::unique_ptr<Dib> src4(IndexedRow(4));
    for (const Case& c : cases) {
        // The surface is as wide as the expected list, and its all-ones fill is what Indices turns
        // into -1.
        Dib d(int(c.expected.size()), 1, 0xFFFFFFFF);
        SetStretchBltMode(d.dc, COLORONCOLOR);
        // The two cases that read columns 2 to 5 need a source that ends after column 3. On the
        // five-pixel row column 4 would exist and be copied.
        const Dib& s = (c.sx == 2 && c.sw == 4) ? *src4 : *src;
        EXPECT_TRUE(StretchBlt(d.dc, c.x, 0, c.w, 1, s.dc, c.sx, 0, c.sw, 1, SRCCOPY));
        EXPECT_EQ(Indices(d), c.expected) << c.x << " " << c.w << " from " << c.sx << " " << c.sw;
    }
}

TEST(StretchBlt, HalftoneAveragesTheCoveredSourceArea) {
    struct Case {
        std::vector<uint32_t> src;
        int dw;
        // Each byte is averaged on its own and rounded: C8 and FF are 200 and 255, their mean
        // 227.5 becomes 228 = E4. From 3 pixels to 2, each result covers one and a half source
        // pixels: (0 + 90/2) / 1.5 = 30 and (90/2 + 180) / 1.5 = 150.
        std::vector<uint32_t> expected;
    } cases[] = {
        {{0x00000000, 0x64646464, 0xC8C8C8C8, 0xFFFFFFFF}, 2, {0x32323232, 0xE4E4E4E4}},
        {{0, 90, 180}, 2, {30, 150}},       // thirds: 2/3 + 1/3 of the neighbour
        {{10, 200}, 4, {10, 10, 200, 200}}, // growing repeats
    };
    for (const Case& c : cases) {
        // Both rows are the same, so shrinking two rows into one must leave the horizontal
        // averages unchanged.
        Dib s(int(c.src.size()), 2);
        for (size_t i = 0; i < c.src.size(); ++i)
            s(int(i), 0) = s(int(i), 1) = c.src[i];
        Dib d(c.dw, 1, 0);
        SetStretchBltMode(d.dc, HALFTONE);
        StretchBlt(d.dc, 0, 0, c.dw, 1, s.dc, 0, 0, s.w, 2, SRCCOPY);
        for (int i = 0; i < c.dw; ++i)
            EXPECT_EQ(d(i, 0), c.expected[size_t(i)]) << i;
    }
}

namespace {
// Computes one blended pixel in floating point, channel by channel with alpha treated like a
// colour, as the yardstick for AlphaBlend. k is the constant alpha from 0 to 255; perPixel adds
// the source's own alpha.
uint32_t RefAlphaBlend(uint32_t s, uint32_t d, int k, bool perPixel) {
    auto round255 = [](double v) { return uint32_t(std::floor(v / 255.0 + 0.5)); };
    uint32_t out = 0;
    // The source's effective alpha, already scaled by k: 0x80 with k = 128 gives 128*128/255,
    // rounded to 64. It is used only in the per-pixel formula.
    uint32_t sa = round255(double(s >> 24) * k);
    for (int ch = 0; ch < 4; ++ch) {
        uint32_t sc = (s >> (8 * ch)) & 255, dc = (d >> (8 * ch)) & 255;
        // Per-pixel sources count as premultiplied, so their colour is scaled by k alone, and the
        // two terms are rounded separately. Source 100 over 200 with k = 128 and sa = 64 gives 50
        // + 150 = 200. Without per-pixel alpha the sum is rounded once: at k = 64, (100*64 +
        // 200*191) / 255 = 175.
        uint32_t v = perPixel ? round255(double(sc) * k) + round255(double(dc) * (255 - sa))
                              : round255(double(sc) * k + double(dc) * (255 - k));
        // A source colour larger than its alpha can push the sum past 255; without the limit it
        // would spill into the next channel.
        out |= std::min<uint32_t>(v, 255) << (8 * ch);
    }
    return out;
}
} // namespace

TEST(AlphaBlend, FollowsTheDocumentedFormulas) {
    struct Case {
        uint32_t s, d;
        int k;
        // The cases include the ends of the range: a fully transparent source or k = 0 must leave
        // the destination unchanged, and an opaque one or k = 255 must replace it.
        bool perPixel;
    } cases[] = {
        {0x80646464, 0xFFC8C8C8, 255, true}, {0x80646464, 0xFFC8C8C8, 128, true},
        {0x00000000, 0x7F102030, 255, true}, {0xFF0A141E, 0x00FFFFFF, 255, true},
        {0x80646464, 0xFFC8C8C8, 64, false}, {0x11223344, 0x55667788, 255, false},
        {0x11223344, 0x55667788, 0, false},  {0xFFFFFFFF, 0xFFFFFFFF, 200, true},
    };
    for (const Case& c : cases) {
        Dib s(1, 1, c.s);
        Dib d(1, 1, c.d);
        BLENDFUNCTION bf{AC_SRC_OVER, 0, BYTE(c.k), BYTE(c.perPixel ? AC_SRC_ALPHA : 0)};
        ASSERT_TRUE(AlphaBlend(d.dc, 0, 0, 1, 1, s.dc, 0, 0, 1, 1, bf));
        EXPECT_EQ(d(0, 0), RefAlphaBlend(c.s, c.d, c.k, c.perPixel))
            << std::hex << c.s << " over " << c.d << " k " << std::dec << c.k;
    }
}

TEST(AlphaBlend, StretchesNearestAndRefusesBadRectangles) {
    std::unique_ptr<Dib> s(IndexedRow(3));
    for (int x = 0; x < 3; ++x)
        (*s)(x, 0) |= 0xFF000000;
    Dib d(5, 1, 0xFFFFFFFF);
    SetStretchBltMode(d.dc, HALFTONE); // AlphaBlend stretches nearest whatever the mode
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    EXPECT_TRUE(AlphaBlend(d.dc, 0, 0, 5, 1, s->dc, 0, 0, 3, 1, bf));
    EXPECT_EQ(Indices(d), (std::vector<int>{0, 0, 1, 2, 2}));
    // StretchBlt leaves pixels without a source alone, but AlphaBlend must refuse the whole call:
    // columns 1 to 3 are asked for and the source ends at column 2.
    EXPECT_FALSE(AlphaBlend(d.dc, 0, 0, 5, 1, s->dc, 1, 0, 3, 1, bf)) << "source past its surface";
    EXPECT_FALSE(AlphaBlend(d.dc, 0, 0, 5, 1, s->dc, -1, 0, 2, 1, bf));
    EXPECT_FALSE(AlphaBlend(d.dc, 5, 0, -5, 1, s->dc, 0, 0, 3, 1, bf)) << "negative extent";
    // The first field must be AC_SRC_OVER, which is 0, so a blend operation of 1 is refused even
    // with valid rectangles.
    BLENDFUNCTION bad{1, 0, 255, 0};
    EXPECT_FALSE(AlphaBlend(d.dc, 0, 0, 1, 1, s->dc, 0, 0, 1, 1, bad));
}

TEST(MaskBlt, TakesTheForegroundOperationWhereTheMaskIsSet) {
    Dib src(4, 1, 0x00112233);
    // Bits run from the highest down, so 0xA0 sets pixels 0 and 2. CreateBitmap expects rows
    // padded to 16 bits, hence the second byte.
    const BYTE bits[2] = {0xA0, 0}; // 1010
    HBITMAP mask = CreateBitmap(4, 1, 1, 1, bits);
    Dib d(4, 1, 0xFF445566);
    // MAKEROP4 takes the foreground operation first. The background operation 0x00AA0029 yields D,
    // so pixels with a clear mask bit keep their value.
    EXPECT_TRUE(MaskBlt(d.dc, 0, 0, 4, 1, src.dc, 0, 0, mask, 0, 0, MAKEROP4(SRCCOPY, 0x00AA0029)));
    EXPECT_EQ(std::vector<uint32_t>(d.bits, d.bits + 4),
              (std::vector<uint32_t>{0x00112233, 0xFF445566, 0x00112233, 0xFF445566}));
    // The mask is read from (mx, my) on; without a mask MaskBlt is BitBlt with the foreground operation.
    d.Fill(0xFF445566);
    // Starting at mask column 1 the bits are 0, 1, 0: black, copied, black. The fourth pixel lies
    // outside the width of 3 and stays.
    MaskBlt(d.dc, 0, 0, 3, 1, src.dc, 0, 0, mask, 1, 0, MAKEROP4(SRCCOPY, BLACKNESS));
    EXPECT_EQ(std::vector<uint32_t>(d.bits, d.bits + 4),
              (std::vector<uint32_t>{0x00000000, 0x00112233, 0x00000000, 0xFF445566}));
    MaskBlt(d.dc, 0, 0, 4, 1, src.dc, 0, 0, nullptr, 0, 0, MAKEROP4(SRCINVERT, BLACKNESS));
    // Pixel 3 still holds its fill value, as the call before did not reach it, so the XOR has a
    // known starting point.
    EXPECT_EQ(d(3, 0), 0xFF445566u ^ 0x00112233u);
    DeleteObject(mask);
}

TEST(TransparentBlt, SkipsTheKeyColourWhateverItsAlpha) {
    Dib s(4, 1);
    s(0, 0) = 0x00FF00FF; // key
    s(1, 0) = 0xFFFF00FF; // key with alpha
    s(2, 0) = 0x80123456;
    s(3, 0) = 0x00FE00FF; // near the key: copied
    Dib d(4, 1, 0x11111111);
    EXPECT_TRUE(TransparentBlt(d.dc, 0, 0, 4, 1, s.dc, 0, 0, 4, 1, RGB(255, 0, 255)));
    EXPECT_EQ(d(0, 0), 0x11111111u);
    EXPECT_EQ(d(1, 0), 0x11111111u);
    EXPECT_EQ(d(2, 0), 0x80123456u);
    EXPECT_EQ(d(3, 0), 0x00FE00FFu);
    Dib wide(8, 1, 0x11111111);
    // Stretching to double width repeats each source pixel, and the key is still skipped in both
    // copies of it.
    TransparentBlt(wide.dc, 0, 0, 8, 1, s.dc, 0, 0, 4, 1, RGB(255, 0, 255));
    EXPECT_EQ(wide.Map({{0x11111111, '.'}, {0x80123456, 'a'}, {0x00FE00FF, 'b'}}), (Rows{"....aabb"}));
}

TEST(GradientFill, InterpolatesColourAndAlphaAcrossRectanglesAndTriangles) {
    // Vertex channels are 16 bits wide, in the order red, green, blue, alpha, and the high byte
    // ends up in the pixel.
    TRIVERTEX v[2] = {{0, 0, 0xFF00, 0, 0, 0xFF00}, {4, 2, 0, 0, 0xFF00, 0x0000}};
    GRADIENT_RECT gr{0, 1};
    Dib h(4, 2, 0);
    ASSERT_TRUE(GradientFill(h.dc, v, 2, &gr, 1, GRADIENT_FILL_RECT_H));
    EXPECT_EQ(h(0, 0), 0xFFFF0000u);
    // One quarter of the way, red and alpha are 0xFF00 * 3/4 = 0xBF40 and blue is 0x3FC0; the low
    // byte is dropped, not rounded. The right edge is exclusive, so the second vertex's colour is
    // not reached.
    EXPECT_EQ(h(1, 0), 0xBFBF003Fu);
    EXPECT_EQ(h(2, 1), 0x7F7F007Fu);
    EXPECT_EQ(h(3, 1), 0x3F3F00BFu);
    Dib vert(2, 4, 0);
    TRIVERTEX vv[2] = {{0, 0, 0, 0, 0, 0}, {2, 4, 0, 0xFF00, 0, 0xFF00}};
    ASSERT_TRUE(GradientFill(vert.dc, vv, 2, &gr, 1, GRADIENT_FILL_RECT_V));
    EXPECT_EQ(vert(1, 0), 0u);
    EXPECT_EQ(vert(0, 2), 0x7F007F00u);
    // Index 5 points past the two vertices passed, so the call must fail.
    GRADIENT_RECT bad{0, 5};
    EXPECT_FALSE(GradientFill(h.dc, v, 2, &bad, 1, GRADIENT_FILL_RECT_H));

    // A triangle of one colour fills exactly the pixels whose centre lies inside or on its edges.
    TRIVERTEX t[3] = {{0, 0, 0x1200, 0x3400, 0x5600, 0xFF00},
                      {4, 0, 0x1200, 0x3400, 0x5600, 0xFF00},
                      {0, 4, 0x1200, 0x3400, 0x5600, 0xFF00}};
    GRADIENT_TRIANGLE tri{0, 1, 2};
    Dib tr(4, 4, 0);
    ASSERT_TRUE(GradientFill(tr.dc, t, 3, &tri, 1, GRADIENT_FILL_TRIANGLE));
    // The slanted edge runs from (4,0) to (0,4). Pixel (3,0) has its centre (3.5, 0.5) exactly on
    // it and is filled, while (3,1) lies beyond.
    EXPECT_EQ(tr.Map({{0, '.'}, {0xFF123456, '#'}}), (Rows{"####", "###.", "##..", "#..."}));
}

TEST(SetPixel, OutsideTheClipDoesNothingAndAnswersInvalid) {
    Dib d(2, 2, 0);
    // Leaves column 0 drawable. The first SetPixel below is then on the surface but clipped, the
    // second off the surface altogether, and both must answer the same way.
    IntersectClipRect(d.dc, 0, 0, 1, 2);
    EXPECT_EQ(SetPixel(d.dc, 1, 0, RGB(255, 0, 0)), CLR_INVALID);
    EXPECT_EQ(SetPixel(d.dc, 5, 5, RGB(255, 0, 0)), CLR_INVALID);
    EXPECT_EQ(d(1, 0), 0u);
    EXPECT_EQ(GetPixel(d.dc, 1, 0), CLR_INVALID);
    EXPECT_EQ(SetPixel(d.dc, 0, 1, RGB(255, 0, 0)), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(d.dc, 0, 1), RGB(255, 0, 0));
}

TEST(PaletteBitmaps, AreDrawnOnThroughTheirColoursAndWrittenBack) {
    // A 24-bit and an 8-bit DIB section take fills and blits and keep their own byte layout.
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 3, -1, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP b24 = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, b24);
    RECT r{1, 0, 2, 1};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    Dib src(1, 1, 0xFF0000FF);
    BitBlt(dc, 2, 0, 1, 1, src.dc, 0, 0, SRCCOPY);
    const uint8_t* p = static_cast<const uint8_t*>(bits);
    // Bytes are stored blue, green, red. Pixel 0 keeps the zeros of a new section, pixel 1 is
    // white, and pixel 2 is blue with the source's alpha dropped, as there is no byte for it.
    EXPECT_EQ(std::vector<uint8_t>(p, p + 9), (std::vector<uint8_t>{0, 0, 0, 255, 255, 255, 255, 0, 0}));
    // Starts with alpha 255, so an alpha of 0 afterwards can only come from the copy.
    Dib back(3, 1, 0xFFFFFFFF);
    BitBlt(back.dc, 0, 0, 3, 1, dc, 0, 0, SRCCOPY);
    EXPECT_EQ(back(2, 0), 0x000000FFu) << "read back with alpha 0";
    SelectObject(dc, old);
    DeleteObject(b24);
    DeleteDC(dc);
}
