/*
 * Attaches the 32-bit surface classes to tiny bitmaps and raw memory, then compares pixels and
 * bytes with values worked out by hand or by a slow reference loop. A surface has to be attached
 * before it is read, filled or blended; a blend also needs its alpha and both rectangles set
 * first. The last test blends a surface onto itself, where the result depends on the order in
 * which bytes are written, so its reference repeats that order byte by byte.
 */
#include <array>
#include <cstring>

#include <gtest/gtest.h>

#include "RenderKit.h"
#include "skin/render/acFast32.h"

using namespace rendertest;
using skin::TacFast32;
using skin::TacFastSum32;
using vcl::TRect;

TEST(Fast32, AttachRefusesSurfacesUnderTwoPixels) {
    struct Case {
        int w, h;
        bool ok;
    } cases[] = {{1, 100, false}, {100, 1, false}, {1, 1, false}, {2, 2, true}, {5, 3, true}};
    for (const auto& c : cases) {
        auto b = Filled(c.w, c.h, 0);
        TacFast32 f;
        // A stale width shows that a refused Attach resets the field to 0 instead of leaving it
        // alone.
        f.Width = 77;
        EXPECT_EQ(f.Attach(b.get()), c.ok) << c.w << "x" << c.h;
        EXPECT_EQ(f.Width, c.ok ? c.w : 0);
        if (c.ok) {
            // Our bitmaps are bottom-up: the stride from row 0 to row 1 is negative.
            EXPECT_EQ(f.Stride, -b->RowStride());
            EXPECT_EQ(f.Start, b->ScanLine(0));
        }
    }
    TacFast32 f;
    EXPECT_FALSE(f.Attach(nullptr));
}

TEST(Fast32, ReadAndWritePixelExchangeTheByteOrder) {
    auto b = Filled(2, 2, 0);
    const uint8_t bytes[4] = {10, 20, 30, 40}; // B, G, R, A
    // Row 1 plus 4 bytes is pixel (1, 1), at four bytes a pixel.
    std::memcpy(static_cast<uint8_t*>(b->ScanLine(1)) + 4, bytes, 4);
    TacFast32 f;
    ASSERT_TRUE(f.Attach(b.get()));
    // Read as a little-endian word the bytes would give 0x281E140A; ReadPixel swaps the red and
    // blue bytes and leaves alpha and green in place.
    EXPECT_EQ(f.ReadPixel(1, 1), 0x280A141Eu); // A, B, G, R from the top byte down
    f.WritePixel(0, 0, 0x280A141Eu);
    EXPECT_EQ(0, std::memcmp(b->ScanLine(0), bytes, 4));
}

TEST(Fast32, FillRectSetsTheAlphaOfTheValueAndClipsToTheSurface) {
    auto b = Filled(4, 3, 0x01020304);
    TacFast32 f;
    ASSERT_TRUE(f.Attach(b.get()));
    uint32_t value = 0x00123456;
    // The rectangle overhangs on the left, top and bottom, so only columns 0 and 1 of the three
    // rows may change. The value is passed by reference and comes back with its alpha set to 0xFF.
    f.FillRect(TRect(-1, -1, 2, 5), value);
    EXPECT_EQ(value, 0xFF123456u);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Px(b.get(), x, y), x < 2 ? 0xFF123456u : 0x01020304u) << x << "," << y;
    uint32_t other = 0x00ABCDEF;
    f.FillRect(TRect(0, 2, 4, 2), other); // no rows
    // The right edge 9 is cut to the width 4, which leaves the single pixel (3, 0).
    f.FillRect(TRect(3, 0, 9, 1), other);
    EXPECT_EQ(Px(b.get(), 3, 0), 0xFFABCDEFu);
    EXPECT_EQ(Px(b.get(), 3, 1), 0x01020304u);
}

// Each byte becomes (d * alpha + s * (255 - alpha) + 127) >> 8. For alpha 128, d 200 and s 100
// that is (25600 + 12700 + 127) >> 8 = 150. Dividing by 256 rather than 255 is why a full 255
// comes out as 254.
TEST(Fast32, BlendWeighsTheDestinationWithAlpha) {
    struct Case {
        uint8_t alpha, d, s, expected;
    } cases[] = {{0, 0, 255, 254}, {128, 200, 100, 150}, {255, 255, 0, 254}, {255, 10, 200, 10}};
    for (const auto& c : cases) {
        auto dst = Filled(2, 2, c.d * 0x01010101u), src = Filled(2, 2, c.s * 0x01010101u);
        TacFastSum32 sum;
        ASSERT_TRUE(sum.Attach(src.get(), dst.get()));
        sum.Alpha = c.alpha;
        sum.DestinationRect = sum.SourceRect = TRect(0, 0, 2, 2);
        sum.Blend();
        EXPECT_EQ(Px(dst.get(), 1, 1), c.expected * 0x01010101u) << int(c.alpha);
    }
}

TEST(Fast32, SumAttachTakesTheSmallerSizeAndRefusesThinBitmaps) {
    auto a = Filled(5, 2, 0), b = Filled(3, 4, 0), thin = Filled(1, 4, 0);
    TacFastSum32 sum;
    ASSERT_TRUE(sum.Attach(a.get(), b.get()));
    EXPECT_EQ(sum.Width, 3);
    EXPECT_EQ(sum.Height, 2);
    EXPECT_FALSE(sum.Attach(thin.get(), b.get()));
    EXPECT_FALSE(sum.Attach(b.get(), thin.get()));
}

TEST(Fast32, UnequalRectanglesAlignAtTheirLeftAndBottomEdges) {
    // Source rows carry their number in every byte; alpha 0 copies the source (less one).
    std::vector<uint32_t> rows;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 4; ++x)
            rows.push_back(uint32_t(0x10 * (y + 1) + x) * 0x01010101u);
    auto src = Make(4, 5, rows);
    auto dst = Filled(4, 4, 0);
    TacFastSum32 sum;
    ASSERT_TRUE(sum.Attach(src.get(), dst.get()));
    sum.Alpha = 0;
    sum.DestinationRect = TRect(1, 1, 3, 3); // 2 x 2
    sum.SourceRect = TRect(2, 0, 4, 4);      // taller: its bottom rows meet
    sum.Blend();
    // What a source byte becomes at alpha 0: 0x42 is 66, and (66 * 255 + 127) >> 8 is still 66.
    // The loss of one starts at 128.
    auto expect = [](int v) { return uint32_t((v * 255 + 127) >> 8) * 0x01010101u; };
    EXPECT_EQ(Px(dst.get(), 1, 2), expect(0x40 + 2)); // source row 3, column 2
    EXPECT_EQ(Px(dst.get(), 2, 2), expect(0x40 + 3));
    EXPECT_EQ(Px(dst.get(), 1, 1), expect(0x30 + 2)); // source row 2
    EXPECT_EQ(Px(dst.get(), 0, 0), 0u);
    EXPECT_EQ(Px(dst.get(), 3, 3), 0u);
}

namespace {

// The blend as written, on a 3 x 3 logical surface: rows bottom-up, bytes right to left.
using Logical = std::array<std::array<std::array<uint8_t, 4>, 3>, 3>; // [y][x][byte]

// Works in place, so where the rectangles overlap a later step reads bytes already blended. The
// columns are matched from the left edges and the rows from the bottom edges.
void ReferenceBlend(Logical& s, TRect d, TRect src, uint8_t alpha) {
    for (int y = d.bottom - 1; y >= d.top; --y)
        for (int byte = 4 * d.right - 1; byte >= 4 * d.left; --byte) {
            const int x = byte / 4, c = byte % 4;
            const int sx = x - d.left + src.left, sy = y - d.bottom + src.bottom;
            s[y][x][c] = uint8_t((s[y][x][c] * alpha + s[sy][sx][c] * (255 - alpha) + 127) >> 8);
        }
}

// 17 is odd, so the 36 bytes stay distinct even after wrapping at 256, and a byte taken from a
// wrong place shows up.
Logical Pattern() {
    Logical l{};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            for (int c = 0; c < 4; ++c)
                l[y][x][c] = uint8_t(17 * (y * 12 + x * 4 + c) + 3);
    return l;
}

} // namespace

TEST(Fast32, BlendOfASurfaceOntoItselfKeepsTheWrittenOrder) {
    struct Case {
        TRect d, s;
    } cases[] = {
        {TRect(1, 1, 3, 3), TRect(0, 0, 2, 2)}, // source up-left of the destination
        {TRect(0, 0, 2, 2), TRect(1, 1, 3, 3)}, // down-right
        {TRect(1, 0, 3, 3), TRect(0, 0, 2, 3)}, // same rows, shifted right
        {TRect(0, 0, 3, 2), TRect(0, 1, 3, 3)}, // same columns, shifted up
    };
    for (bool topDown : {false, true}) {
        for (const auto& c : cases) {
            Logical expected = Pattern();
            ReferenceBlend(expected, c.d, c.s, 100);
            // The same logical pixels in bottom-up or top-down memory.
            std::array<uint8_t, 3 * 3 * 4> memory{};
            Logical start = Pattern();
            for (int y = 0; y < 3; ++y)
                std::memcpy(&memory[size_t((topDown ? y : 2 - y) * 12)], start[y].data(), 12);
            TacFast32 surface;
            // The pointer names logical row 0. In bottom-up memory that row is stored last, at
            // byte 24, and the stride of -12 walks back towards the start.
            ASSERT_TRUE(surface.AttachBits(topDown ? &memory[0] : &memory[24], 3, 3, topDown ? 12 : -12));
            TacFastSum32 sum;
            ASSERT_TRUE(sum.Attach(surface, surface));
            sum.Alpha = 100;
            sum.DestinationRect = c.d;
            sum.SourceRect = c.s;
            sum.Blend();
            for (int y = 0; y < 3; ++y)
                EXPECT_EQ(0, std::memcmp(&memory[size_t((topDown ? y : 2 - y) * 12)], expected[y].data(), 12))
                    << (topDown ? "top-down" : "bottom-up") << " row " << y << " case " << (&c - cases);
        }
    }
}
