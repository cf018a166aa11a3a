// The blenders on hand-computed 1 x 1 to 4 x 4 surfaces. Pixels are written as 0xAARRGGBB; colour
// values (keys, tints, fill colours) as 0x00BBGGRR, with asymmetric values so a red/blue slip shows.
#include <algorithm>
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "RenderKit.h"
#include "skin/core/sConst.h"
#include "skin/render/acSurface32.h"

using namespace rendertest;
using skin::TBgCacheInfo;
using vcl::TColor;
using vcl::TPoint;
using vcl::TRect;

namespace {

// Magenta with alpha 0. Red and blue are equal, so the same number is right both as a pixel and as
// a colour value.
constexpr uint32_t Key = 0x00FF00FF;

// Describes a parent whose pixel (x, y) lies behind destination (0, 0). The bitmap is only pointed
// to, so the caller has to keep it alive during the paint.
TBgCacheInfo ParentAt(vcl::TBitmap* parent, int x, int y) {
    return TBgCacheInfo{parent, x, y, TColor(0xFF00FF), true};
}

// Nothing but a fill colour is known. By default that colour is the key, which the fill rules
// treat as no colour at all; a test that wants a filled background passes another one.
TBgCacheInfo NoParent(uint32_t fill = 0xFF00FF) {
    TBgCacheInfo bg = skin::EmptyBgCacheInfo;
    bg.FillColor = TColor(fill);
    return bg;
}

// Puts v into all four bytes, alpha included, so one number checks each channel. v must lie in 0
// to 255, or the product would carry into the next byte.
uint32_t Same(int v) {
    return uint32_t(v) * 0x01010101u;
}

} // namespace

TEST(BlendConstant, EqualBitmapsOfAnySizeIncludingOnePixelHigh) {
    auto d = Filled(3, 1, Same(200)), s = Filled(3, 1, Same(100));
    // The weight belongs to the destination: (200 x 128 + 100 x 127 + 127) >> 8 = 150.
    skin::BlendEqualBitmaps(d.get(), s.get(), 128);
    EXPECT_EQ(All(d.get()), std::vector<uint32_t>(3, Same(150)));
    auto other = Filled(2, 1, Same(0));
    // The sizes differ, so the call must do nothing. At weight 0 the black source would replace
    // the destination, so even one blended pixel would show.
    skin::BlendEqualBitmaps(d.get(), other.get(), 0);
    EXPECT_EQ(All(d.get()), std::vector<uint32_t>(3, Same(150)));
}

TEST(BlendConstant, RectTakesSourceRowsFromSrcRectTop) {
    std::vector<uint32_t> rows;
    // A pixel holds ten times its row plus its column, so its value tells where it came from: 111
    // is column 1 of row 11.
    for (int y = 0; y < 12; ++y)
        rows.insert(rows.end(), {Same(10 * y), Same(10 * y + 1)});
    auto s = Make(2, 12, rows), d = Filled(2, 2, 0);
    // A destination weight of 0 is still not a plain copy. Values up to 127 come through
    // unchanged, as 100 does, while larger ones lose one: 200 gives (200 x 255 + 127) >> 8 = 199.
    skin::BlendBitmapRect(d.get(), s.get(), 0, TPoint(0, 0), TRect(0, 10, 2, 12));
    auto copied = [](int v) { return Same((v * 255 + 127) >> 8); };
    EXPECT_EQ(All(d.get()), (std::vector<uint32_t>{copied(100), copied(101), copied(110), copied(111)}));
}

TEST(BlendConstant, RectWithANegativeDestPointAndAOnePixelArea) {
    auto s = Make(3, 1, {Same(30), Same(60), Same(90)}), d = Filled(3, 3, 0);
    // x = -1 drops the first source column; what is left lands at 0.
    skin::BlendBitmapRect(d.get(), s.get(), 0, TPoint(-1, 1), TRect(0, 0, 3, 1));
    EXPECT_EQ(Px(d.get(), 0, 1), Same((60 * 255 + 127) >> 8));
    EXPECT_EQ(Px(d.get(), 1, 1), Same((90 * 255 + 127) >> 8));
    EXPECT_EQ(Px(d.get(), 2, 1), 0u);
    auto one = Filled(1, 1, Same(255));
    // The smallest area, in the last pixel of the destination. At 128 the black destination keeps
    // the larger share, leaving (255 x 127 + 127) >> 8 = 127.
    skin::BlendBitmapRect(d.get(), one.get(), 128, TPoint(2, 2), TRect(0, 0, 1, 1));
    EXPECT_EQ(Px(d.get(), 2, 2), Same((255 * 127 + 127) >> 8));
    // Outside the destination or an empty source rectangle: nothing.
    auto before = All(d.get());
    // In turn: a destination point just right of the bitmap, a source rectangle with no width, and
    // one that starts past the source's last column. All use weight 0, so a stray write would be
    // visible.
    skin::BlendBitmapRect(d.get(), one.get(), 0, TPoint(3, 0), TRect(0, 0, 1, 1));
    skin::BlendBitmapRect(d.get(), s.get(), 0, TPoint(0, 0), TRect(2, 0, 2, 1));
    skin::BlendBitmapRect(d.get(), s.get(), 0, TPoint(0, 0), TRect(3, 0, 5, 1));
    EXPECT_EQ(All(d.get()), before);
}

TEST(BlendKeyed, InclusiveRectShiftAndWeights) {
    // The first and last pixels have different alphas, and neither may reach the result: the
    // destination's 0x77 stays throughout.
    auto s = Make(3, 1, {0xFF0B0B0B, Key, 0x11C8C8C8});
    // f is the share the destination keeps, so 0.0 takes the source and 1.0 changes nothing. The
    // middle pixel is the key and stays 0x0A for each f.
    struct Case {
        double f;
        std::vector<uint32_t> expected;
    } cases[] = {
        {0.0, {0x770B0B0B, 0x770A0A0A, 0x77C8C8C8}},
        {1.0, {0x770A0A0A, 0x770A0A0A, 0x770A0A0A}},
        {0.5, {0x770A0A0A, 0x770A0A0A, 0x77696969}}, // 10.5 -> 10, 105
    };
    for (const auto& c : cases) {
        auto d = Filled(3, 1, 0x770A0A0A);
        // Right and bottom are inclusive here, so TRect(0, 0, 2, 0) means three columns of one
        // row. An exclusive reading would make it empty.
        skin::BlendBitmapKeyed(d.get(), 0, 0, Key, c.f, TRect(0, 0, 2, 0), s.get());
        EXPECT_EQ(All(d.get()), c.expected) << c.f;
    }
    // A negative left edge keeps the source where it would have been.
    auto d = Filled(3, 1, 0x770A0A0A);
    // The rectangle counts in source columns: -1 and 0 map to destination 0 and 1. Column -1 does
    // not exist, so destination 0 is left and source column 0 still lands at 1.
    skin::BlendBitmapKeyed(d.get(), 0, 0, Key, 0.0, TRect(-1, 0, 0, 0), s.get());
    EXPECT_EQ(All(d.get()), (std::vector<uint32_t>{0x770A0A0A, 0x770B0B0B, 0x770A0A0A}));
}

// Every pair of channel values, for weights whose products fall on halves and weights whose products
// never do: each channel is round(s - (s - d) x F), half to even, limited to 0..255.
TEST(BlendKeyed, EveryChannelPairRoundsAsTheRuleSays) {
    std::vector<uint32_t> src, dst;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // Blue pairs x with y, green y with x, and red (x + y) & 255 with 255 - x, so each
            // channel meets all 65536 pairs. At x = 255, y = 0 the source is 0xFFFF00FF. Its alpha
            // differs from the key's, so it must be blended like the rest.
            src.push_back(0xFF000000u | uint32_t((x + y) & 255) << 16 | uint32_t(y) << 8 | uint32_t(x));
            dst.push_back(0x33000000u | uint32_t(255 - x) << 16 | uint32_t(x) << 8 | uint32_t(y));
        }
    // The last two shares lie outside 0 to 1 and push the result past the byte range: source 255
    // over 0 at -0.25 gives 318.75, which must be limited to 255 and not wrap.
    for (double f : {0.4, 0.5, 0.15, 1.0 / 3, 0.75, -0.25, 1.5}) {
        auto s = Make(256, 256, src), d = Make(256, 256, dst);
        skin::BlendBitmapKeyed(d.get(), 0, 0, Key, f, TRect(0, 0, 255, 255), s.get());
        const std::vector<uint32_t> got = All(d.get());
        // Mismatches are counted and checked once per weight, which keeps a broken rule from
        // printing thousands of failures.
        int wrong = 0;
        for (size_t i = 0; i < got.size(); ++i) {
            uint32_t expected = dst[i] & 0xFF000000u;
            for (int shift : {0, 8, 16}) {
                const int sv = int(src[i] >> shift & 0xFF), dv = int(dst[i] >> shift & 0xFF);
                // nearbyint follows the current rounding mode, by default half to even, so a sum
                // of 10.5 becomes 10 and 11.5 becomes 12.
                const double v = std::nearbyint(sv - (sv - dv) * f);
                expected |= uint32_t(std::clamp(v, 0.0, 255.0)) << shift;
            }
            wrong += got[i] != expected;
        }
        EXPECT_EQ(wrong, 0) << "F = " << f;
    }
}

TEST(DrawAlphaImage, BlendsWithEachPixelsAlphaAndGrowsTheDestinationAlpha) {
    auto s = Make(2, 1, {0x80563412, 0xFF102030}), d = Make(2, 1, {0x40102030, 0x00000000});
    skin::DrawAlphaImage(TRect(0, 0, 2, 1), TRect(0, 0, 2, 1), d.get(), false, NoParent(), s.get());
    // Red of the first pixel is 16 + ((86 - 16) x 128 >> 8) = 51, and its alpha grows to 64 + (191
    // x 128 >> 8) = 159. An opaque source still weighs 255 / 256, so 0x10 over 0 arrives as 0x0F,
    // although the alpha reaches 0xFF.
    EXPECT_EQ(All(d.get()), (std::vector<uint32_t>{0x9F332A21, 0xFF0F1F2F}));
    // A fully transparent source changes nothing.
    auto clear = Filled(2, 1, 0x00FFFFFF);
    // The source is white under its zero alpha, so any use of its colour would show.
    skin::DrawAlphaImage(TRect(0, 0, 2, 1), TRect(0, 0, 2, 1), d.get(), false, NoParent(), clear.get());
    EXPECT_EQ(All(d.get()), (std::vector<uint32_t>{0x9F332A21, 0xFF0F1F2F}));
}

TEST(DrawAlphaImage, NegativeEdgesShiftBothRectangles) {
    auto s = Make(2, 2, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF0000FF}), d = Filled(2, 2, 0);
    // The destination rectangle starts one pixel outside on both axes. The source moves along with
    // it, so only source (1, 1) is left to draw, at (0, 0), and its blue 255 comes out as 254.
    skin::DrawAlphaImage(TRect(-1, -1, 1, 1), TRect(0, 0, 2, 2), d.get(), false, NoParent(), s.get());
    EXPECT_EQ(Px(d.get(), 0, 0), 0xFF0000FEu); // source (1, 1)
    EXPECT_EQ(Px(d.get(), 1, 0), 0u);
}

TEST(DrawAlphaImage, KeyPixelsShowTheParentOnlyWhereItExists) {
    // The pixel behind the first key has alpha 0, yet it must arrive opaque: the colour is taken
    // from the parent and the alpha is set.
    auto parent = Make(2, 2, {1, 2, 3, 0x00563412});
    auto s = Make(3, 1, {Key, Key, 0xFF102030});
    auto d = Filled(3, 1, 0x0A0B0C0D);
    // Destination (0, 0) is parent (1, 1); (1, 0) would be (2, 1), outside: left, and the row goes on.
    skin::DrawAlphaImage(TRect(0, 0, 3, 1), TRect(0, 0, 3, 1), d.get(), true, ParentAt(parent.get(), 1, 1),
                         s.get());
    EXPECT_EQ(All(d.get()), (std::vector<uint32_t>{0xFF563412, 0x0A0B0C0D, 0xFF0F1F2F}));
    auto e = Filled(3, 1, 0x0A0B0C0D);
    // The same parent, but the flag is off: both keys leave the destination as it was, and the
    // ordinary pixel is drawn as before.
    skin::DrawAlphaImage(TRect(0, 0, 3, 1), TRect(0, 0, 3, 1), e.get(), false, ParentAt(parent.get(), 1, 1),
                         s.get());
    EXPECT_EQ(All(e.get()), (std::vector<uint32_t>{0x0A0B0C0D, 0x0A0B0C0D, 0xFF0F1F2F}));
}

TEST(CopyByMaskImage, WeightsPercentAndAlphaRule) {
    // percent lowers the source's weight. At 50 the alpha 0x80 counts as 64, so red is 16 + (70 x
    // 64 >> 8) = 33. At 100 nothing of the source is left. The destination's alpha stays without a
    // parent; with one it becomes the larger of the two.
    struct Case {
        int percent;
        bool ready;
        uint32_t expected;
    } cases[] = {
        {0, false, 0x40332A21},
        {50, false, 0x40212528},
        {0, true, 0x80332A21}, // alpha max(0x40, 0x80)
        {100, true, 0x40102030},
    };
    auto parent = Filled(2, 2, 0x00ABCDEF);
    for (const auto& c : cases) {
        // One half-transparent pixel and one key pixel, drawn together so that both rules are
        // checked in each combination.
        auto s = Make(2, 1, {0x80563412, Key}), d = Make(2, 1, {0x40102030, 0x40102030});
        skin::CopyByMaskImage(TRect(0, 0, 2, 1), TRect(0, 0, 2, 1), d.get(), false, c.percent, vcl::clNone,
                              true, c.ready ? ParentAt(parent.get(), 0, 0) : NoParent(), s.get());
        EXPECT_EQ(Px(d.get(), 0, 0), c.expected) << c.percent << " " << c.ready;
        // With Ready the key shows the parent's colour (alpha kept); without it the key is an ordinary
        // pixel of alpha 0.
        EXPECT_EQ(Px(d.get(), 1, 0), c.ready ? 0x40ABCDEFu : 0x40102030u) << c.percent << " " << c.ready;
    }
}

TEST(CopyByMaskImage, TintAndReflection) {
    std::vector<uint32_t> px;
    // Alpha rises by column through 0x3F, 0x7F, 0xBF and 0xFF, and the colour by row in multiples
    // of 0x123456. The largest, 0x48D158, still fits 24 bits, so it cannot spill into the alpha.
    // One opaque position is given up to the key.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            px.push_back(x == 3 && y == 1 ? Key : (uint32_t(0x40 * x + 0x3F) << 24) | (0x123456u * (y + 1)));
    auto s = Make(4, 4, px);
    auto d = Filled(4, 8, 0xFFE0E0E0);
    // The piece fills rows 1 to 4 of an eight-row destination, which leaves rows 5 to 7 for the
    // gap and a reflection half as high as the piece.
    skin::CopyByMaskImage(TRect(0, 1, 4, 5), TRect(0, 0, 4, 4), d.get(), true, 0, TColor(0x2060C0), false,
                          NoParent(), s.get());
    // The golden image fixes the tint and the fading in full; the single probes after it name the
    // rules a maintainer is most likely to disturb.
    EXPECT_MATCHES_GOLDEN(ImageOf(d.get()), "copy_by_mask_tint_reflect.png");
    // Reflected rows 1 and 2 below the piece (row 5 is skipped): source rows 2 and 1, fading.
    EXPECT_EQ(Px(d.get(), 0, 5), 0xFFE0E0E0u);
    EXPECT_NE(Px(d.get(), 0, 6), 0xFFE0E0E0u);
    EXPECT_EQ(Px(d.get(), 3, 7), 0xFFE0E0E0u); // the key pixel is not reflected
    // Without a tint, one source row: no reflection (half the height is 0).
    auto one = Make(2, 1, {0xFF563412, 0xFF563412});
    auto e = Filled(2, 4, 0xFFE0E0E0);
    skin::CopyByMaskImage(TRect(0, 0, 2, 1), TRect(0, 0, 2, 1), e.get(), true, 0, vcl::clNone, false,
                          NoParent(), one.get());
    EXPECT_EQ(Px(e.get(), 0, 2), 0xFFE0E0E0u);
}

TEST(CopyByMaskAlpha, OpacityHalfAndKeyRules) {
    // key is the result for the key pixel and mixed for the ordinary one. The colour of mixed is
    // the same in the four cases; its alpha becomes opaque only when the parent is really used.
    struct Case {
        const char* name;
        bool useParent, ready;
        uint32_t key, mixed;
    } cases[] = {
        {"parent", true, true, 0xFFAABBCC, 0xFF442F19},
        {"ready alone", false, true, 0x40871097, 0x40442F19},
        {"fill colour", true, false, 0x00563412, 0x40442F19},
        {"neither", false, false, 0x40102030, 0x40442F19},
    };
    auto parent = Filled(2, 2, 0x11AABBCC);
    for (const auto& c : cases) {
        // The colour half on top, the opacity half below it, in one bitmap as skins have it.
        auto mask = Make(2, 2, {Key, 0x80563412, 0x00808080, 0x00404040});
        auto d = Filled(2, 1, 0x40102030);
        // The fill colour 0x123456 differs from the key, so it can be told apart from "no colour".
        // The key pixel then takes it with alpha 0.
        TBgCacheInfo bg = c.ready ? ParentAt(parent.get(), 0, 0) : NoParent(0x123456);
        // The same bitmap is passed as mask and as source. The rectangles name the colour half,
        // and the opacity is read one half-height further down.
        skin::CopyByMaskAlpha(TRect(0, 0, 2, 1), TRect(0, 0, 2, 1), d.get(), mask.get(), c.useParent, bg,
                              mask.get());
        EXPECT_EQ(All(d.get()), (std::vector<uint32_t>{c.key, c.mixed})) << c.name;
    }
}

TEST(KeyedCopies, DrawMaskColoredComparesAllBitsOfThirtyTwoBitSources) {
    auto s = Make(3, 1, {0x00563412, 0xFF563412, 0x00ABCDEF});
    auto d = Filled(4, 1, 0x01010101);
    // Only the first source pixel equals the key in all 32 bits. The second has the same colour
    // but alpha 0xFF and is copied. What is copied becomes opaque, and x = 1 leaves destination
    // column 0 alone.
    skin::DrawMaskColored(d.get(), s.get(), 1, TColor(0x123456), 0);
    EXPECT_EQ(All(d.get()), (std::vector<uint32_t>{0x01010101, 0x01010101, 0xFF563412, 0xFFABCDEF}));
}

TEST(KeyedCopies, DrawMaskColoredReadsOtherSourcesAsTwentyFourBits) {
    auto s = Make(2, 2, {0x77563412, 0x00ABCDEF, 0x00ABCDEF, 0x77563412});
    // The conversion drops the alpha, so from here on both pixels written with 0x77 count as the
    // key.
    s->SetPixelFormat(vcl::pf24bit);
    auto d = Filled(3, 3, 0x01010101);
    // x = -1 drops the first source column, so source (1, 0) lands at (0, 1) and the key at (1, 1)
    // falls on (0, 2).
    skin::DrawMaskColored(d.get(), s.get(), -1, TColor(0x123456), 1);
    EXPECT_EQ(Px(d.get(), 0, 1), 0xFFABCDEFu);
    EXPECT_EQ(Px(d.get(), 0, 2), 0x01010101u); // the key, whatever its alpha was
    EXPECT_EQ(Px(d.get(), 1, 1), 0x01010101u); // nothing beyond the source
}

TEST(KeyedCopies, DrawAlphaGlyphBranches) {
    auto parent = Make(2, 1, {0x00CCBBAA, 0x00DDEEFF});
    // The key pixel has three outcomes: the parent's pixel made opaque, the destination untouched,
    // or the fill colour with alpha 0. The other pixel is copied each time, but it becomes opaque
    // only in the parent case and otherwise brings its own alpha.
    struct Case {
        const char* name;
        bool useParent;
        TBgCacheInfo bg;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"parent", true, ParentAt(parent.get(), 0, 0), {0xFFCCBBAA, 0xFF020304}},
        {"ready alone", false, ParentAt(parent.get(), 0, 0), {0x55555555, 0x11020304}},
        {"no background", true, NoParent(0xABCDEF), {0x00EFCDAB, 0x11020304}},
    };
    for (const auto& c : cases) {
        // The first source pixel has alpha 0xAA and still counts as the key, so this function
        // compares the colour without the alpha.
        auto s = Make(2, 1, {0xAA563412, 0x11020304}), d = Filled(2, 1, 0x55555555);
        skin::DrawAlphaGlyph(d.get(), s.get(), 0, c.useParent, c.bg, TColor(0x123456), TRect(0, 0, 1, 0), 0);
        EXPECT_EQ(All(d.get()), c.expected) << c.name;
    }
    // From the parent bitmap itself only the other pixels are copied.
    auto self = Make(2, 1, {0xAA563412, 0x11020304}), d = Filled(2, 1, 0x55555555);
    // Source and parent are one bitmap, so the pixel behind the key is the key itself. Copying it
    // would paint the key colour, which is why the destination keeps its value there.
    skin::DrawAlphaGlyph(d.get(), self.get(), 0, true, ParentAt(self.get(), 0, 0), TColor(0x123456),
                         TRect(0, 0, 1, 0), 0);
    EXPECT_EQ(All(d.get()), (std::vector<uint32_t>{0x55555555, 0xFF020304}));
}

TEST(KeyedCopies, CopyExceptKeyColorTakesAnInclusiveRect) {
    auto s = Make(4, 1, {1, 0x00563412, 3, 4}), d = Filled(3, 1, 9);
    // Source columns 1 and 2 land at 0 and 1. Column 1 is the key and leaves the 9; column 2
    // brings its 3 with alpha 0 unchanged. Column 3 lies past the inclusive right edge.
    skin::CopyExceptKeyColor(d.get(), s.get(), 0, NoParent(), TColor(0x123456), TRect(1, 0, 2, 0), 0);
    EXPECT_EQ(All(d.get()), (std::vector<uint32_t>{9, 3, 9}));
}

TEST(MaskBlends, BlendByMaskBitmapWithAndWithoutMask) {
    auto s1 = Filled(2, 1, 0x00FF8040), s2 = Filled(2, 1, 0);
    auto d = Filled(2, 1, 0x77000000);
    // Without a mask the number is the weight of the first source for all channels: 255 x 128 >> 8
    // = 127. The destination gives nothing but its alpha.
    skin::BlendByMaskBitmap(d.get(), s1.get(), s2.get(), 128, nullptr);
    EXPECT_EQ(Px(d.get(), 1, 0), 0x777F4020u);
    auto mask = Filled(2, 1, 0x008000FF); // R 128, G 0, B 255
    // With a mask each channel has its own weight and the number 0 is not used. Blue keeps 64 x
    // 255 >> 8 = 63, while green, at mask 0, comes wholly from the black second source.
    skin::BlendByMaskBitmap(d.get(), s1.get(), s2.get(), 0, mask.get());
    EXPECT_EQ(Px(d.get(), 0, 0), 0x777F003Fu);
    auto small = Filled(1, 1, 0);
    // A mask or a source of another size cancels the call, so the pixel must still show the
    // previous result.
    skin::BlendByMaskBitmap(d.get(), s1.get(), s2.get(), 0, small.get());
    skin::BlendByMaskBitmap(d.get(), small.get(), s2.get(), 0, nullptr);
    EXPECT_EQ(Px(d.get(), 0, 0), 0x777F003Fu);
}

TEST(MaskBlends, BlendAlphaByMaskWeighsBySourceAlphaAndMaskRed) {
    auto d = Filled(3, 1, 0xFF000000), s = Filled(3, 1, 0x80FFFFFF);
    // The mask's red protects the destination: 0 lets the source through at its own alpha, 255
    // blocks it. At 0x80 the weight is 128 x 127 >> 8 = 63, and white over black becomes 255 x 63
    // >> 8 = 62.
    auto m = Make(3, 1, {0x00000000, 0x00FF0000, 0x00800000});
    skin::BlendAlphaByMask(d.get(), s.get(), m.get(), TRect(0, 0, 3, 1));
    EXPECT_EQ(All(d.get()), (std::vector<uint32_t>{0xFF7F7F7F, 0xFF000000, 0xFF3E3E3E}));
    auto e = Filled(3, 1, 0xFF000000);
    // The two limits are handled differently. A rectangle wider than the destination is refused,
    // and a mask that is too small only narrows it. The third pixel staying black shows that the
    // first of these calls painted nothing.
    skin::BlendAlphaByMask(e.get(), s.get(), m.get(), TRect(0, 0, 4, 1));               // wider than Dest
    skin::BlendAlphaByMask(e.get(), s.get(), Filled(1, 1, 0).get(), TRect(0, 0, 3, 1)); // cut to the mask
    EXPECT_EQ(All(e.get()), (std::vector<uint32_t>{0xFF7F7F7F, 0xFF000000, 0xFF000000}));
}

TEST(MaskBlends, BlendColorByMaskTruncatesBlueAndGreenAndFloorsRed) {
    auto d = Filled(1, 1, 0x3364C80A), m = Filled(1, 1, Same(100)); // R 100, G 200, B 10
    // The mask value is the share the old pixel keeps, so at 100 the result lies nearer to the
    // tint. The rounding shows in red: -4.47 floors to -5 and gives 91, where cutting off the
    // fraction would give 90.
    skin::BlendColorByMask(d.get(), m.get(), TColor(0x123456));     // k: R 86, G 52, B 18
    // B 18 + (-800 / 256 -> -3), G 52 + 57, R 86 - floor(-1145 / 256).
    EXPECT_EQ(Px(d.get(), 0, 0), 0x335B6D0Fu);
}

TEST(SoftShadow, BlurZeroFillsWithThePercentLevel) {
    auto b = Filled(4, 4, 0xFFFFFFFF);
    // With no blur there are no rings, so the rectangle is filled evenly. Its right and bottom are
    // exclusive: (2, 2) is the last pixel inside and (3, 3) must stay white.
    skin::DrawSoftRoundShadow(b.get(), TRect(1, 1, 3, 3), 50, 2, 0, TColor(0));
    EXPECT_EQ(Px(b.get(), 1, 1) & 0xFFFFFF, 0x7E7E7Eu);
    EXPECT_EQ(Px(b.get(), 2, 2) & 0xFFFFFF, 0x7E7E7Eu);
    EXPECT_EQ(Px(b.get(), 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Px(b.get(), 3, 3), 0xFFFFFFFFu);
}

TEST(SoftShadow, RoundRingsFadeOutward) {
    auto b = Filled(14, 10, 0xFFFFFFFF);
    skin::DrawSoftRoundShadow(b.get(), TRect(1, 1, 13, 9), 20, 4, 3, TColor(0x402010));
    EXPECT_MATCHES_GOLDEN(ImageOf(b.get()), "soft_round_shadow.png");
    // Darker inside than at the edge.
    EXPECT_LT(Px(b.get(), 7, 5) & 0xFF, Px(b.get(), 1, 5) & 0xFF);
}

TEST(NothingToPaint, NilBitmapsAndEmptyRectsDrawNothing) {
    // The source is opaque black and the destination holds 5 everywhere, so a write by any of
    // these calls would show in the final comparison.
    auto d = Filled(2, 2, 5), s = Filled(2, 2, 0xFF000000);
    const TBgCacheInfo bg = NoParent();
    // Where the destination itself is null there is nothing to compare; those calls only have to
    // return.
    skin::BlendEqualBitmaps(nullptr, s.get(), 0);
    skin::BlendBitmapRect(d.get(), nullptr, 0, TPoint(0, 0), TRect(0, 0, 2, 2));
    // The point (5, 5) lies outside the 2 x 2 destination. The two calls after it fail in other
    // ways: an empty destination rectangle, and a source rectangle wholly beyond the source.
    skin::BlendBitmapKeyed(d.get(), 5, 5, Key, 0, TRect(0, 0, 1, 1), s.get());
    skin::DrawAlphaImage(TRect(0, 0, 0, 0), TRect(0, 0, 2, 2), d.get(), false, bg, s.get());
    skin::CopyByMaskImage(TRect(0, 0, 2, 2), TRect(2, 2, 4, 4), d.get(), true, 0, vcl::clNone, false, bg,
                          s.get());
    skin::CopyByMaskAlpha(TRect(0, 0, 2, 2), TRect(0, 0, 2, 2), d.get(), nullptr, false, bg, s.get());
    skin::DrawMaskColored(d.get(), nullptr, 0, TColor(0), 0);
    skin::DrawAlphaGlyph(nullptr, s.get(), 0, false, bg, TColor(0), TRect(0, 0, 1, 1), 0);
    skin::CopyExceptKeyColor(d.get(), s.get(), -5, bg, TColor(0), TRect(0, 0, 1, 1), 0);
    skin::BlendAlphaByMask(d.get(), s.get(), nullptr, TRect(0, 0, 2, 2));
    skin::BlendColorByMask(d.get(), nullptr, TColor(0));
    skin::DrawSoftRoundShadow(nullptr, TRect(0, 0, 2, 2), 50, 1, 1, TColor(0));
    skin::BitmapToGray(nullptr);
    EXPECT_EQ(All(d.get()), std::vector<uint32_t>(4, 5));
}

namespace {

// Makes repeatable noise: the same seed gives the same pixels, which lets two destinations start
// out equal. The unsigned arithmetic wraps by definition.
Bitmap RandomSurface(int w, int h, uint32_t seed) {
    std::vector<uint32_t> px(size_t(w * h));
    for (size_t i = 0; i < px.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        // One pixel in five is the key. At a width of 5 that is the first column of each row, so
        // the key branch runs right where one row joins the next.
        px[i] = i % 5 == 0 ? Key : seed;
    }
    return Make(w, h, px);
}

} // namespace

TEST(WholeBlocks, AWholeSurfaceGivesWhatItsRowsGiveOneByOne) {
    // Whole rows lying end to end are painted in one pass; the result must not depend on it.
    const int w = 5, h = 4;
    auto parent = Filled(w, h, 0x00ABCDEF);
    // The pointer stays valid because parent lives until the end of the test, beyond the last use
    // of the lambdas that capture this info.
    const TBgCacheInfo ready = ParentAt(parent.get(), 0, 0);
    using Paint = std::function<void(vcl::TBitmap*, vcl::TBitmap*, int top, int rows)>;
    // Each entry paints rows top to top + rows at the same place in both bitmaps, so one call with
    // h rows and h calls with one row describe the same work.
    const std::pair<const char*, Paint> paints[] = {
        {"DrawAlphaImage",
         [&](vcl::TBitmap* d, vcl::TBitmap* s, int top, int rows) {
             skin::DrawAlphaImage(TRect(0, top, w, top + rows), TRect(0, top, w, top + rows), d, false,
                                  NoParent(), s);
         }},
        {"CopyByMaskImage",
         [&](vcl::TBitmap* d, vcl::TBitmap* s, int top, int rows) {
             skin::CopyByMaskImage(TRect(0, top, w, top + rows), TRect(0, top, w, top + rows), d, false, 0,
                                   vcl::clNone, false, NoParent(), s);
         }},
        {"CopyByMaskAlpha",
         [&](vcl::TBitmap* d, vcl::TBitmap* s, int top, int rows) {
             skin::CopyByMaskAlpha(TRect(0, top, w, top + rows), TRect(0, top, w, top + rows), d, s, false,
                                   NoParent(), s);
         }},
        {"CopyByMaskAlpha ready",
         [&](vcl::TBitmap* d, vcl::TBitmap* s, int top, int rows) {
             // The parent is ready but the use flag is off, so this takes the branch in which key
             // pixels are mixed by the opacity as well.
             skin::CopyByMaskAlpha(TRect(0, top, w, top + rows), TRect(0, top, w, top + rows), d, s, false,
                                   ready, s);
         }},
        {"CopyExceptKeyColor",
         [&](vcl::TBitmap* d, vcl::TBitmap* s, int top, int rows) {
             // This function takes an inclusive rectangle, hence the - 1 on both edges, and the
             // destination row separately, so top is passed twice.
             skin::CopyExceptKeyColor(d, s, 0, NoParent(), vcl::clFuchsia,
                                      TRect(0, top, w - 1, top + rows - 1), top);
         }},
    };
    for (const auto& [name, paint] : paints) {
        auto src = RandomSurface(w, 2 * h, 7);
        // Both start from seed 9. The destinations must be equal before painting, since the blends
        // read them and leftover pixels are compared too.
        auto whole = RandomSurface(w, h, 9), rows = RandomSurface(w, h, 9);
        // The source is twice as high: for the mask copies its lower half is the opacity.
        paint(whole.get(), src.get(), 0, h);
        // The bitmaps are passed whole and only the rectangle moves, so the opacity of row y is
        // still found h rows further down.
        for (int y = 0; y < h; ++y)
            paint(rows.get(), src.get(), y, 1);
        EXPECT_EQ(All(whole.get()), All(rows.get())) << name;
    }
}
