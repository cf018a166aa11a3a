// The mask painters' fast paths against their plain twins: the row loops on random rows for every key
// rule, and a tiled texture written in memory against the same texture tiled through the DC.
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "skin/core/sSkinManager.h"
#include "skin/render/acMaskPaint.h"
#include "skin/render/acMaskPaint_Rows.h"
#include "skin/render/acMaskTiles.h"
#include "skin/render/acSurface32.h"
#include "skin/render/acSurface32_Kernels.h"

namespace rows = skin::maskrows;
using vcl::TRect;

namespace {

std::mt19937 rng{2912};

// Random pixels; some are the key (whole value), some the key's colour with another alpha.
std::vector<uint8_t> RandomRow(int pixels) {
    std::vector<uint8_t> v(size_t(pixels) * 4);
    for (auto& b : v)
        b = uint8_t(rng());
    for (int i = 0; i < pixels; ++i) {
        const unsigned pick = rng() % 6;
        if (pick < 2) {
            const uint8_t key[4] = {0xFF, 0x00, 0xFF, uint8_t(pick == 0 ? 0 : 0x80)};
            std::copy(key, key + 4, v.begin() + 4 * i);
        }
    }
    return v;
}

struct KeyCase {
    rows::KeyPixels::Kind kind;
    bool parent;     // a parent row behind the destination
    int64_t parentX; // its column behind the row's first pixel
};

const KeyCase Cases[] = {{rows::KeyPixels::Leave, false, 0},       {rows::KeyPixels::Fill, false, 0},
                         {rows::KeyPixels::FillRgb, false, 0},     {rows::KeyPixels::Parent, true, 0},
                         {rows::KeyPixels::Parent, true, -5},      {rows::KeyPixels::Parent, true, 30},
                         {rows::KeyPixels::Parent, false, 0},      {rows::KeyPixels::ParentOpaque, true, 3},
                         {rows::KeyPixels::ParentOpaque, true, -9}};

const int Lengths[] = {0, 1, 3, 4, 7, 8, 9, 16, 17, 31, 33, 64, 67};

} // namespace

TEST(MaskFastPaths, RowLoopsMatchTheirPlainTwinsForEveryKeyRule) {
    const std::vector<uint8_t> parent = RandomRow(40);
    for (const KeyCase& c : Cases)
        for (int n : Lengths) {
            SCOPED_TRACE(testing::Message()
                         << "kind " << int(c.kind) << " parentX " << c.parentX << " n " << n);
            rows::KeyPixels keys;
            keys.kind = c.kind;
            keys.fill = 0x80123456u;
            keys.parentRow = c.parent ? parent.data() : nullptr;
            keys.parentX = c.parentX;
            keys.parentWidth = 40;
            const std::vector<uint8_t> src = RandomRow(n), opacity = RandomRow(n), dst = RandomRow(n);
            std::vector<uint8_t> plain = dst, fast = dst;
            rows::MaskOverRowScalar(plain.data(), src.data(), opacity.data(), n, keys);
            rows::MaskOverRow(fast.data(), src.data(), opacity.data(), n, keys);
            EXPECT_EQ(plain, fast) << "through the opacity row";
            for (uint32_t set : {0u, 0xFF000000u}) {
                plain = fast = dst;
                rows::CornerRowScalar(plain.data(), src.data(), n, set, keys);
                rows::CornerRow(fast.data(), src.data(), n, set, keys);
                EXPECT_EQ(plain, fast) << "corner, set bits " << std::hex << set;
            }
        }
}

TEST(MaskFastPaths, WideOpacityMixMatchesTheScalarKernel) {
    if (!rows::HaveAvx512Bw())
        GTEST_SKIP() << "no AVX-512BW on this processor";
    for (int n : Lengths)
        for (bool keep : {false, true}) {
            SCOPED_TRACE(testing::Message() << "n " << n << " keep keys " << keep);
            const std::vector<uint8_t> src = RandomRow(n), opacity = RandomRow(n), dst = RandomRow(n);
            std::vector<uint8_t> plain = dst, wide = dst;
            skin::kernels::MaskMixScalar(plain.data(), src.data(), opacity.data(), n, keep);
            rows::MaskMixAvx512(wide.data(), src.data(), opacity.data(), n, keep);
            EXPECT_EQ(plain, wide);
        }
}

TEST(MaskFastPaths, TiledTextureInMemoryAndThroughTheDcFollowTheSameRule) {
    // A 5 x 3 piece of distinct pixels tiled over (3, 2, 36, 27) of a 40 x 30 surface: every pixel takes
    // the piece's pixel at its offset modulo the piece size, the ground stays outside.
    std::unique_ptr<vcl::TBitmap> piece(skin::CreateBitmap32(5, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            static_cast<uint32_t*>(piece->ScanLine(y))[x] = 0xFF102030u + uint32_t(y * 5 + x) * 0x00030507u;
    const TRect area(3, 2, 36, 27);
    const uint32_t ground = 0xFF3C6E21u;
    auto expected = [&](int x, int y) {
        if (x < area.left || y < area.top || x >= area.right || y >= area.bottom)
            return ground;
        return static_cast<uint32_t*>(piece->ScanLine((y - area.top) % 3))[(x - area.left) % 5];
    };
    // Without a clip the surface is written in memory; a clip of two rectangles (a corner pixel outside
    // the area left out) sends it through the DC.
    for (bool complexClip : {false, true}) {
        SCOPED_TRACE(complexClip ? "through the DC" : "in memory");
        std::unique_ptr<vcl::TBitmap> b(skin::CreateBitmap32(40, 30));
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                static_cast<uint32_t*>(b->ScanLine(y))[x] = ground;
        const HDC dc = b->Canvas()->Handle();
        if (complexClip) {
            HRGN clip = CreateRectRgn(0, 0, 40, 30), corner = CreateRectRgn(0, 0, 1, 1);
            CombineRgn(clip, clip, corner, RGN_DIFF);
            SelectClipRgn(dc, clip);
            DeleteObject(clip);
            DeleteObject(corner);
            RECT box{};
            ASSERT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
        }
        skin::TileGraphic(b->Canvas(), area, piece.get());
        if (complexClip)
            SelectClipRgn(dc, nullptr);
        int wrong = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                wrong += static_cast<uint32_t*>(b->ScanLine(y))[x] != expected(x, y);
        EXPECT_EQ(wrong, 0);
    }
}

TEST(MaskFastPaths, NinePartEdgesAndCentreFollowTheTilingRuleForBothMaskTypes) {
    // A frame of 11 x 9 with borders 3, 2, 4, 2 of random pixels (a few of them the key) and, for
    // MaskType 1, random opacity; painted over (2, 1, 39, 28) of a random 41 x 30 surface with the centre.
    // Every edge and centre pixel is its piece's pixel at its offset modulo the piece size, mixed through
    // the opacity row for MaskType 1; corners are left to the other tests.
    const int fw = 11, fh = 9, wl = 3, wt = 2, wr = 4, wb = 2;
    const TRect rect(2, 1, 39, 28);
    for (int maskType : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "MaskType " << maskType);
        skin::TsSkinManager manager(nullptr);
        std::shared_ptr<vcl::TBitmap> picture(skin::CreateBitmap32(fw, fh * (maskType + 1)));
        for (int y = 0; y < picture->Height(); ++y) {
            const std::vector<uint8_t> row = RandomRow(fw);
            std::memcpy(picture->ScanLine(y), row.data(), row.size());
        }
        skin::TsMaskData mask;
        mask.Bmp = picture;
        mask.R = TRect(0, 0, fw, fh * (maskType + 1));
        mask.MaskType = int16_t(maskType);
        mask.DrawMode = 4;
        mask.WL = wl;
        mask.WT = wt;
        mask.WR = wr;
        mask.WB = wb;
        mask.Manager = &manager;
        std::unique_ptr<vcl::TBitmap> before(skin::CreateBitmap32(41, 30)),
            after(skin::CreateBitmap32(41, 30));
        for (int y = 0; y < 30; ++y) {
            const std::vector<uint8_t> row = RandomRow(41);
            std::memcpy(before->ScanLine(y), row.data(), row.size());
            std::memcpy(after->ScanLine(y), row.data(), row.size());
        }
        skin::PaintSkinMask(after.get(), rect, 0, skin::EmptyBgCacheInfo, mask, 0, 1);
        auto px = [](vcl::TBitmap* b, int x, int y) { return static_cast<uint8_t*>(b->ScanLine(y)) + 4 * x; };
        const int innerL = rect.left + wl, innerT = rect.top + wt, innerR = rect.right - wr,
                  innerB = rect.bottom - wb;
        // Source column (row) of a destination column (row) in the band it falls in.
        auto source = [](int d, int near, int innerNear, int innerFar, int nearW, int mid) {
            if (d < innerNear)
                return d - near;
            if (d >= innerFar)
                return nearW + mid + (d - innerFar);
            return nearW + (d - innerNear) % mid;
        };
        int wrong = 0;
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x) {
                const bool cornerX = x < innerL || x >= innerR, cornerY = y < innerT || y >= innerB;
                if (cornerX && cornerY)
                    continue;
                const int sx = source(x, rect.left, innerL, innerR, wl, fw - wl - wr);
                const int sy = source(y, rect.top, innerT, innerB, wt, fh - wt - wb);
                const uint8_t* s = px(picture.get(), sx, sy);
                const uint8_t* d = px(before.get(), x, y);
                uint8_t want[4];
                std::memcpy(want, s, 4);
                if (maskType == 1) {
                    const uint8_t* m = px(picture.get(), sx, sy + fh);
                    std::memcpy(want, d, 4);
                    const bool key = s[0] == 0xFF && s[1] == 0 && s[2] == 0xFF && s[3] == 0;
                    for (int c = 0; c < 3 && !key; ++c)
                        want[c] = uint8_t(((d[c] - s[c]) * m[c] + s[c] * 256) >> 8);
                }
                wrong += std::memcmp(want, px(after.get(), x, y), 4) != 0;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(MaskFastPaths, TiledOpacityTextureMatchesPaintMaskOverPieceByPiece) {
    // A 5 x 3 frame with an opacity row, random pixels and keys, tiled over (1, 2, 38, 27) of a random
    // 40 x 30 bitmap by the bitmap painter, against PaintMaskOver called for each piece; for every key rule.
    const int pw = 5, ph = 3;
    skin::TsSkinManager manager(nullptr);
    std::shared_ptr<vcl::TBitmap> picture(skin::CreateBitmap32(pw, 2 * ph));
    for (int y = 0; y < 2 * ph; ++y) {
        const std::vector<uint8_t> row = RandomRow(pw);
        std::memcpy(picture->ScanLine(y), row.data(), row.size());
    }
    skin::TsMaskData mask;
    mask.Bmp = picture;
    mask.R = TRect(0, 0, pw, 2 * ph);
    mask.MaskType = 1;
    mask.Manager = &manager;
    std::unique_ptr<vcl::TBitmap> parent(skin::CreateBitmap32(36, 40)), ground(skin::CreateBitmap32(40, 30));
    for (int y = 0; y < 40; ++y) {
        const std::vector<uint8_t> row = RandomRow(36);
        std::memcpy(parent->ScanLine(y), row.data(), row.size());
    }
    for (int y = 0; y < 30; ++y) {
        const std::vector<uint8_t> row = RandomRow(40);
        std::memcpy(ground->ScanLine(y), row.data(), row.size());
    }
    const TRect area(1, 2, 38, 27);
    const skin::TBgCacheInfo rules[] = {{parent.get(), -3, 2, 0xFF00FF, true},
                                        {parent.get(), 0, 0, 0x123456, true},
                                        {nullptr, 0, 0, 0x123456, false},
                                        {nullptr, 0, 0, 0xFF00FF, false}};
    auto copy = [&] {
        std::unique_ptr<vcl::TBitmap> b(skin::CreateBitmap32(40, 30));
        for (int y = 0; y < 30; ++y)
            std::memcpy(b->ScanLine(y), ground->ScanLine(y), 40 * 4);
        return b;
    };
    for (const skin::TBgCacheInfo& bg : rules) {
        SCOPED_TRACE(testing::Message() << "fill " << std::hex << bg.FillColor << " ready " << bg.Ready);
        auto fast = copy(), pieces = copy();
        TRect r = area;
        skin::DrawMaskPieceToBitmap(fast.get(), r, bg, 0, mask);
        EXPECT_EQ(r.left, -1);
        for (int y = area.top; y < area.bottom; y += ph)
            for (int x = area.left; x < area.right; x += pw) {
                const int w = std::min(pw, area.right - x), h = std::min(ph, area.bottom - y);
                skin::PaintMaskOver(TRect(x, y, x + w, y + h), TRect(0, 0, w, h), pieces.get(), bg, mask);
            }
        int wrong = 0;
        for (int y = 0; y < 30; ++y)
            wrong += std::memcmp(fast->ScanLine(y), pieces->ScanLine(y), 40 * 4) != 0;
        EXPECT_EQ(wrong, 0);
    }
}

TEST(MaskFastPaths, NinePartRowsGiveThePiecePaintersPixelsOnRandomBorders) {
    // Random frames (some pieces narrower than a vector step, some wider, odd sizes, a few key pixels),
    // random borders and rectangles at every column offset of a vector step, for both mask types and every
    // corner rule: the row plan painted by the plain loops and by the wide ones against the piece painter.
    std::uniform_int_distribution<int> pick(0, 1 << 30);
    auto in = [&](int lo, int hi) { return lo + pick(rng) % (hi - lo + 1); };
    auto fill = [](vcl::TBitmap* b) {
        for (int y = 0; y < b->Height(); ++y) {
            const std::vector<uint8_t> row = RandomRow(b->Width());
            std::memcpy(b->ScanLine(y), row.data(), row.size());
        }
    };
    auto same = [](vcl::TBitmap* a, vcl::TBitmap* b) {
        int wrong = 0;
        for (int y = 0; y < a->Height(); ++y)
            wrong += std::memcmp(a->ScanLine(y), b->ScanLine(y), size_t(a->Width()) * 4) != 0;
        return wrong;
    };
    std::unique_ptr<vcl::TBitmap> parent(skin::CreateBitmap32(310, 50));
    fill(parent.get());
    int planned = 0;
    for (int round = 0; round < 160; ++round) {
        // Every third frame has a middle whose vector steps repeat within a few steps.
        const int middles[] = {1, 4, 8, 16, 24, 32, 48, 64};
        const int wl = in(0, 12), wr = in(0, 12);
        const int fw = wl + wr + (round % 3 == 0 ? middles[round / 3 % 8] : in(1, 50));
        const int maskType = round % 2, fh = in(3, 23), frames = in(1, 3);
        const int left = round % 16, w = in(2, 290 - left), top = in(0, 3), h = in(2, 30 - top);
        const int cornerMode = in(0, 1);
        const bool ready = in(0, 1) == 1;
        SCOPED_TRACE(testing::Message() << "round " << round << " MaskType " << maskType << " frame " << fw
                                        << "x" << fh << " rect " << left << "," << top << " " << w << "x" << h
                                        << " corner mode " << cornerMode << " ready " << ready);
        skin::TsSkinManager manager(nullptr);
        std::shared_ptr<vcl::TBitmap> picture(skin::CreateBitmap32(fw * frames, fh * (maskType + 1)));
        fill(picture.get());
        skin::TsMaskData mask;
        mask.Bmp = picture;
        mask.R = TRect(0, 0, fw * frames, fh * (maskType + 1));
        mask.ImageCount = int16_t(frames);
        mask.MaskType = int16_t(maskType);
        mask.DrawMode = int16_t(in(0, 1) * 4);
        mask.WL = int16_t(wl);
        mask.WR = int16_t(wr);
        mask.WT = int16_t(in(0, fh / 2));
        mask.WB = int16_t(in(0, fh - mask.WT));
        mask.Manager = &manager;
        const skin::TBgCacheInfo bg{ready ? parent.get() : nullptr, in(-8, 8), in(-8, 8), 0x2A5C81, ready};
        const TRect rect(left, top, left + w, top + h);
        const int state = in(0, frames);

        std::unique_ptr<vcl::TBitmap> pieces(skin::CreateBitmap32(300, 32));
        fill(pieces.get());
        std::unique_ptr<vcl::TBitmap> plain(skin::CreateBitmap32(300, 32)),
            wide(skin::CreateBitmap32(300, 32));
        for (int y = 0; y < 32; ++y) {
            std::memcpy(plain->ScanLine(y), pieces->ScanLine(y), 300 * 4);
            std::memcpy(wide->ScanLine(y), pieces->ScanLine(y), 300 * 4);
        }
        skin::PaintSkinMaskPieces(pieces.get(), rect, bg, mask, state, cornerMode);
        rows::NineRows plan;
        if (!skin::PlanNineRows(plan, plain.get(), rect, bg, mask, state, cornerMode))
            continue;
        ++planned;
        rows::PaintNineRowsScalar(plan);
        EXPECT_EQ(same(pieces.get(), plain.get()), 0) << "plain rows";
        if (!rows::HaveAvx512Bw())
            continue;
        ASSERT_TRUE(skin::PlanNineRows(plan, wide.get(), rect, bg, mask, state, cornerMode));
        rows::PaintNineRowsAvx512(plan);
        EXPECT_EQ(same(pieces.get(), wide.get()), 0) << "wide rows";
    }
    EXPECT_GT(planned, 100); // the rows applied to most of them
}

TEST(MaskFastPaths, NinePartRowsLeaveTheCasesTheyCannotTakeToThePieces) {
    // Stretched edges, a rectangle reaching out of the bitmap, a frame cut by the image and painting into
    // the mask's own image have no row plan.
    skin::TsSkinManager manager(nullptr);
    std::shared_ptr<vcl::TBitmap> picture(skin::CreateBitmap32(12, 12));
    skin::TsMaskData mask;
    mask.Bmp = picture;
    mask.R = TRect(0, 0, 12, 12);
    mask.ImageCount = 1;
    mask.WL = mask.WT = mask.WR = mask.WB = 3;
    mask.Manager = &manager;
    std::unique_ptr<vcl::TBitmap> b(skin::CreateBitmap32(20, 20));
    rows::NineRows plan;
    const auto& none = skin::EmptyBgCacheInfo;
    EXPECT_TRUE(skin::PlanNineRows(plan, b.get(), TRect(0, 0, 20, 20), none, mask, 0, 0));
    EXPECT_FALSE(skin::PlanNineRows(plan, b.get(), TRect(-1, 0, 20, 20), none, mask, 0, 0));
    EXPECT_FALSE(skin::PlanNineRows(plan, picture.get(), TRect(0, 0, 12, 12), none, mask, 0, 0));
    skin::TsMaskData stretched = mask;
    stretched.DrawMode = 1;
    EXPECT_FALSE(skin::PlanNineRows(plan, b.get(), TRect(0, 0, 20, 20), none, stretched, 0, 0));
    skin::TsMaskData cut = mask;
    cut.R = TRect(0, 0, 12, 14);
    EXPECT_FALSE(skin::PlanNineRows(plan, b.get(), TRect(0, 0, 20, 20), none, cut, 0, 0));
}
