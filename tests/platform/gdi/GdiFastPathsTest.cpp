// The fast paths must not change a pixel: the vector blends against their scalar twins, and drawing on or
// from bitmaps of fewer than 32 bits (converted only where an operation reaches) against the same
// operation done on a 32-bit copy and brought back to the bitmap's format.
#include "GdiTestUtil.h"
#include "platform/win32/gdi/gdi_private.h"

#include <random>
#include <vector>

namespace gdi = platform::gdi;
using gditest::Dib;

namespace {

// Sources with runs of clear and opaque pixels (the blends skip or copy those 16 or 4 at a time), some
// pixels not premultiplied (the sums saturate) and random rest.
std::vector<uint32_t> BlendSource(std::mt19937& rng, size_t n) {
    std::vector<uint32_t> v(n);
    for (size_t i = 0; i < n;) {
        size_t run = 1 + rng() % 40;
        uint32_t kind = rng() % 4;
        for (; run > 0 && i < n; --run, ++i) {
            uint32_t p = rng();
            v[i] = kind == 0 ? 0 : kind == 1 ? (p | 0xFF000000u) : kind == 2 ? (p & 0x00FFFFFFu) : p;
        }
    }
    return v;
}

} // namespace

TEST(RowKernelTwins, VectorBlendsGiveTheScalarBytesAtEveryLengthAndAlignment) {
    std::mt19937 rng(23);
    for (int n : {0, 1, 2, 3, 5, 8, 13, 21, 64, 101, 733}) {
        for (int k : {0, 1, 128, 254, 255}) {
            for (int sa = 0; sa < 4; ++sa) {
                for (int da = 0; da < 4; ++da) {
                    std::vector<uint32_t> s = BlendSource(rng, size_t(n + 4)), d(size_t(n + 4));
                    for (auto& p : d)
                        p = rng();
                    std::vector<uint32_t> fast = d, twin = d;
                    gdi::RowAlphaPremul(fast.data() + da, s.data() + sa, n, k);
                    gdi::RowAlphaPremulScalar(twin.data() + da, s.data() + sa, n, k);
                    ASSERT_EQ(fast, twin)
                        << "premultiplied n=" << n << " k=" << k << " at " << sa << "," << da;
                    fast = twin = d;
                    gdi::RowAlphaConst(fast.data() + da, s.data() + sa, n, k);
                    gdi::RowAlphaConstScalar(twin.data() + da, s.data() + sa, n, k);
                    ASSERT_EQ(fast, twin) << "constant n=" << n << " k=" << k << " at " << sa << "," << da;
                }
            }
        }
    }
}

TEST(RowKernelTwins, VectorTextCoverageGivesTheScalarBytesAtEveryLengthAndAlignment) {
    std::mt19937 rng(7);
    for (int n : {0, 1, 3, 4, 5, 8, 13, 64, 101}) {
        for (int a = 0; a < 4; ++a) {
            std::vector<uint8_t> cov(size_t(n + 4));
            for (size_t i = 0; i < cov.size();) { // runs of empty, full and partial coverage
                uint32_t kind = rng() % 3;
                for (size_t run = 1 + rng() % 6; run > 0 && i < cov.size(); --run, ++i)
                    cov[i] = kind == 0 ? 0 : kind == 1 ? 255 : uint8_t(rng());
            }
            std::vector<uint32_t> d(size_t(n + 4));
            for (auto& p : d)
                p = rng();
            std::vector<uint32_t> fast = d, twin = d;
            uint32_t colour = rng() & 0x00FFFFFFu;
            bool anyFast = gdi::RowCover(fast.data() + a, cov.data() + a, n, colour);
            bool anyTwin = gdi::RowCoverScalar(twin.data() + a, cov.data() + a, n, colour);
            ASSERT_EQ(fast, twin) << "n=" << n << " at " << a;
            ASSERT_EQ(anyFast, anyTwin) << "n=" << n << " at " << a;
        }
    }
}

TEST(RowKernelTwins, VectorConversionFrom24BitsGivesTheScalarPixelsAndStopsAtTheEnd) {
    std::mt19937 rng(24);
    for (int n : {0, 1, 2, 5, 6, 7, 8, 9, 10, 33, 733}) {
        for (int a = 0; a < 4; ++a) {
            // Exactly the row's bytes: reading past them is caught by the address sanitizer.
            std::vector<uint8_t> src(size_t(3 * n + a));
            for (auto& b : src)
                b = uint8_t(rng());
            std::vector<uint32_t> fast(size_t(n) + 2, 0xDEADBEEFu), twin = fast;
            gdi::RowFrom24(fast.data() + 1, src.data() + a, n);
            gdi::RowFrom24Scalar(twin.data() + 1, src.data() + a, n);
            ASSERT_EQ(fast, twin) << "n=" << n << " at " << a;
        }
    }
}

TEST(RowKernelTwins, FillWritesExactlyItsPixelsAtEveryLengthAndAlignment) {
    for (int n : {0, 1, 3, 7, 8, 9, 31, 33, 733, 1024, 1501}) {
        for (int a = 0; a < 8; ++a) {
            std::vector<uint32_t> d(size_t(n + 10), 0x11111111u);
            gdi::RowFill(d.data() + a, 0x00ABCDEFu, n);
            for (int i = 0; i < n + 10; ++i)
                ASSERT_EQ(d[size_t(i)], i >= a && i < a + n ? 0x00ABCDEFu : 0x11111111u)
                    << n << " " << a << " " << i;
        }
    }
}

// Rectangle fills and copies take different loops by width (short rows inline, long ones per row, rows
// lying one after the other as one run): each writes exactly its rectangle.
TEST(RowKernelTwins, RectangleFillAndCopyWriteExactlyTheirRectangle) {
    std::mt19937 rng(5);
    for (int w : {1, 3, 4, 5, 31, 64, 65, 255, 256, 300}) {
        for (int extra : {0, 1, 7}) {
            const int stride = w + extra, h = 5, offset = 2;
            const size_t size = size_t(stride) * size_t(h + 2) + 8;
            std::vector<uint32_t> src(size), fill(size, 0x11111111u), copy(size, 0x11111111u);
            for (auto& p : src)
                p = rng();
            gdi::RectFill(fill.data() + stride + offset, stride, w, h, 0x00ABCDEFu);
            gdi::RectCopy(copy.data() + stride + offset, stride, src.data() + stride + offset, stride, w, h);
            for (size_t i = 0; i < size; ++i) {
                long at = long(i) - stride - offset;
                bool inside = at >= 0 && at / stride < h && at % stride < w;
                ASSERT_EQ(fill[i], inside ? 0x00ABCDEFu : 0x11111111u) << w << "+" << extra << " at " << i;
                ASSERT_EQ(copy[i], inside ? src[i] : 0x11111111u) << w << "+" << extra << " at " << i;
            }
        }
    }
}

namespace {

constexpr int kW = 37, kH = 23; // odd, so 1- and 4-bit rows end inside a byte

// A DIB section of 1, 4, 8, 16 or 24 bits with random pixels and (palette formats) a random table.
struct FormatDib {
    HDC dc = nullptr;
    HBITMAP bmp = nullptr;
    HGDIOBJ old = nullptr;
    uint8_t* bits = nullptr;
    int bpp, stride;
    bool topDown;
    std::vector<RGBQUAD> table;

    FormatDib(int bitsPerPixel, bool top, uint32_t seed)
        : bpp(bitsPerPixel), stride((kW * bitsPerPixel + 31) / 32 * 4), topDown(top) {
        std::mt19937 rng(seed);
        std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
        auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
        bi->bmiHeader = {sizeof(BITMAPINFOHEADER), kW, top ? -kH : kH, 1, WORD(bpp), BI_RGB, 0, 0, 0, 0, 0};
        if (bpp <= 8) {
            table.resize(size_t(1) << bpp);
            for (auto& q : table)
                q = RGBQUAD{uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 0};
            bi->bmiHeader.biClrUsed = DWORD(table.size());
            std::copy(table.begin(), table.end(), bi->bmiColors);
        }
        void* p = nullptr;
        bmp = CreateDIBSection(nullptr, bi, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<uint8_t*>(p);
        for (int i = 0; i < stride * kH; ++i)
            bits[i] = uint8_t(rng());
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bmp);
    }
    ~FormatDib() {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bmp);
    }
    FormatDib(const FormatDib&) = delete;
    FormatDib& operator=(const FormatDib&) = delete;

    uint32_t Colour(unsigned i) const {
        const RGBQUAD& q = table[i];
        return uint32_t(q.rgbBlue) | uint32_t(q.rgbGreen) << 8 | uint32_t(q.rgbRed) << 16;
    }
    // The pixel as BGR with alpha 0, read from the bits by the format's definition.
    uint32_t At(int x, int y) const {
        const uint8_t* row = bits + size_t(topDown ? y : kH - 1 - y) * size_t(stride);
        switch (bpp) {
        case 24:
            return uint32_t(row[x * 3]) | uint32_t(row[x * 3 + 1]) << 8 | uint32_t(row[x * 3 + 2]) << 16;
        case 16: {
            unsigned v = unsigned(row[x * 2]) | unsigned(row[x * 2 + 1]) << 8;
            auto five = [](unsigned c) { return (c << 3) | (c >> 2); };
            return five(v & 31) | five((v >> 5) & 31) << 8 | five((v >> 10) & 31) << 16;
        }
        case 8:
            return Colour(row[x]);
        case 4:
            return Colour((row[x / 2] >> (x % 2 ? 0 : 4)) & 15);
        default:
            return Colour((row[x / 8] >> (7 - x % 8)) & 1);
        }
    }
    // What storing a 32-bit pixel keeps of it: the format's precision, or the nearest table colour
    // (the first of equals).
    uint32_t Stored(uint32_t p) const {
        p &= 0xFFFFFF;
        if (bpp == 24)
            return p;
        if (bpp == 16) {
            auto five = [](unsigned c) { return ((c >> 3) << 3) | (c >> 5); };
            return five(p & 255) | five((p >> 8) & 255) << 8 | five((p >> 16) & 255) << 16;
        }
        long best = -1;
        uint32_t out = 0;
        for (unsigned i = 0; i < table.size(); ++i) {
            uint32_t c = Colour(i);
            long db = long(c & 255) - long(p & 255), dg = long((c >> 8) & 255) - long((p >> 8) & 255),
                 dr = long(c >> 16) - long(p >> 16);
            long d = db * db + dg * dg + dr * dr;
            if (best < 0 || d < best) {
                best = d;
                out = c;
            }
        }
        return out;
    }
    // A 32-bit copy of the pixels (alpha 0), the picture whole conversion would draw on.
    void CopyTo(Dib& d) const {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                d(x, y) = At(x, y);
    }
};

// A premultiplied 32-bit picture with clear, opaque and soft pixels.
void FillPremultiplied(Dib& d, uint32_t seed) {
    std::mt19937 rng(seed);
    for (int y = 0; y < d.h; ++y)
        for (int x = 0; x < d.w; ++x) {
            uint32_t a = (x + y) % 3 == 0 ? 0 : (x + y) % 3 == 1 ? 255 : rng() & 255, p = a << 24;
            for (int ch = 0; ch < 3; ++ch)
                p |= (a ? rng() % (a + 1) : 0) << (8 * ch);
            d(x, y) = p;
        }
}

struct Case {
    int bpp;
    bool topDown;
};

// Where the operations draw: corners reaching outside, a thin strip on an edge, the middle, everything.
const RECT kRects[] = {{-5, -4, 9, 7},
                       {kW - 8, kH - 5, kW + 6, kH + 3},
                       {0, kH - 1, kW, kH + 2},
                       {11, 6, 25, 15},
                       {0, 0, kW, kH}};

using Op = void (*)(HDC target, HDC other, const RECT& r);

struct Operation {
    const char* name;
    Op draw; // draws on `target` (the bitmap of the format, or its 32-bit copy); `other` is 32 bits
};

void Blt(HDC t, HDC o, const RECT& r) {
    BitBlt(t, r.left, r.top, r.right - r.left, r.bottom - r.top, o, 3, 2, SRCINVERT);
}
void Copy(HDC t, HDC o, const RECT& r) {
    BitBlt(t, r.left, r.top, r.right - r.left, r.bottom - r.top, o, 1, 3, SRCCOPY);
}
void BltOntoItself(HDC t, HDC, const RECT& r) {
    BitBlt(t, r.left + 2, r.top + 1, r.right - r.left, r.bottom - r.top, t, r.left, r.top, SRCCOPY);
}
void Stretch(HDC t, HDC o, const RECT& r) {
    SetStretchBltMode(t, COLORONCOLOR);
    StretchBlt(t, r.left, r.top, r.right - r.left, r.bottom - r.top, o, 1, 1, 7, 5, SRCCOPY);
}
void Fill(HDC t, HDC, const RECT& r) {
    HBRUSH b = CreateSolidBrush(RGB(200, 40, 90));
    FillRect(t, &r, b);
    DeleteObject(b);
}
void Text(HDC t, HDC, const RECT& r) {
    SetTextColor(t, RGB(30, 220, 60));
    SetBkColor(t, RGB(250, 250, 10));
    SetBkMode(t, (r.left & 1) ? OPAQUE : TRANSPARENT);
    TextOutA(t, r.left, r.top, "Ab1", 3);
}
// Several pieces in one call, each reaching beyond the ones before: an opaque box, then a run starting
// above and left of it; lines of DrawText going down.
void TextPieces(HDC t, HDC, const RECT& r) {
    SetTextColor(t, RGB(30, 220, 60));
    SetBkColor(t, RGB(250, 250, 10));
    SetBkMode(t, TRANSPARENT);
    RECT box{r.left + 4, r.top + 3, r.right, r.bottom};
    ExtTextOutA(t, r.left, r.top, ETO_OPAQUE, &box, "xy", 2, nullptr);
    RECT lines{r.right - 9, r.top, r.right + 3, r.bottom + 9};
    DrawTextA(t, "a\nbc\nd", -1, &lines, DT_LEFT);
}
void Blend(HDC t, HDC o, const RECT& r) {
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    RECT c{std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0), std::min<LONG>(r.right, kW),
           std::min<LONG>(r.bottom, kH)};
    AlphaBlend(t, c.left, c.top, c.right - c.left, c.bottom - c.top, o, 0, 0, c.right - c.left,
               c.bottom - c.top, bf);
}

const Operation kOnTarget[] = {{"BitBlt", Blt},
                               {"BitBlt SRCCOPY", Copy},
                               {"BitBlt onto itself", BltOntoItself},
                               {"StretchBlt", Stretch},
                               {"FillRect", Fill},
                               {"text", Text},
                               {"text in pieces", TextPieces},
                               {"AlphaBlend", Blend}};

class PartialConversion : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override { gdi::UseTestFont(true); }
    void TearDown() override { gdi::UseTestFont(false); }
};

} // namespace

// Drawing on the bitmap: every pixel, inside the rectangle or not, is what drawing on a 32-bit copy and
// storing the result in the format gives.
TEST_P(PartialConversion, DrawingOnTheBitmapMatchesDrawingOnAWholeCopy) {
    Case c = GetParam();
    for (const Operation& op : kOnTarget) {
        for (const RECT& r : kRects) {
            FormatDib f(c.bpp, c.topDown, 5);
            Dib copy(kW, kH);
            f.CopyTo(copy);
            Dib other(kW, kH);
            FillPremultiplied(other, 9);
            op.draw(f.dc, other.dc, r);
            op.draw(copy.dc, other.dc, r);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    ASSERT_EQ(f.At(x, y), f.Stored(copy(x, y)))
                        << op.name << " at " << x << "," << y << " rect " << r.left << "," << r.top << ","
                        << r.right << "," << r.bottom;
        }
    }
}

// Reading from the bitmap: a 32-bit destination gets what it gets from a 32-bit copy of the source, and
// the source's bits stay as they were.
TEST_P(PartialConversion, DrawingFromTheBitmapMatchesAWholeCopyAndLeavesItAlone) {
    Case c = GetParam();
    FormatDib f(c.bpp, c.topDown, 6);
    std::vector<uint8_t> before(f.bits, f.bits + size_t(f.stride) * kH);
    Dib copy(kW, kH);
    f.CopyTo(copy);
    BLENDFUNCTION half{AC_SRC_OVER, 0, 100, 0};
    for (const RECT& r : kRects) {
        int w = r.right - r.left, h = r.bottom - r.top;
        Dib fromF(kW, kH, 0x80402010u), fromCopy(kW, kH, 0x80402010u);
        BitBlt(fromF.dc, 2, 1, w, h, f.dc, r.left, r.top, SRCCOPY);
        BitBlt(fromCopy.dc, 2, 1, w, h, copy.dc, r.left, r.top, SRCCOPY);
        StretchBlt(fromF.dc, r.left, r.top, w / 2 + 1, h * 2, f.dc, r.left, r.top, w, h, SRCAND);
        StretchBlt(fromCopy.dc, r.left, r.top, w / 2 + 1, h * 2, copy.dc, r.left, r.top, w, h, SRCAND);
        RECT in{std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0), std::min<LONG>(r.right, kW),
                std::min<LONG>(r.bottom, kH)};
        AlphaBlend(fromF.dc, 0, 0, in.right - in.left, in.bottom - in.top, f.dc, in.left, in.top,
                   in.right - in.left, in.bottom - in.top, half);
        AlphaBlend(fromCopy.dc, 0, 0, in.right - in.left, in.bottom - in.top, copy.dc, in.left, in.top,
                   in.right - in.left, in.bottom - in.top, half);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                ASSERT_EQ(fromF(x, y), fromCopy(x, y)) << x << "," << y << " rect " << r.left << "," << r.top;
    }
    EXPECT_EQ(std::vector<uint8_t>(f.bits, f.bits + size_t(f.stride) * kH), before);
}

INSTANTIATE_TEST_SUITE_P(Formats, PartialConversion,
                         ::testing::Values(Case{1, true}, Case{4, false}, Case{8, true}, Case{16, false},
                                           Case{24, false}, Case{24, true}),
                         [](const auto& info) {
                             return std::to_string(info.param.bpp) +
                                    (info.param.topDown ? "TopDown" : "BottomUp");
                         });
