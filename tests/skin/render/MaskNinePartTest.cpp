// Nine-part borders on coded masks: every piece of a frame has its own colour, read back as its letter
// (frame 0: a b c / d e f / g h i; frame 1: j k l / m n o / p q r), '.' is the ground and 'P' the parent.
#include <gtest/gtest.h>

#include "RenderKit.h"
#include "skin/core/sConst.h"
#include "skin/render/acMaskPaint.h"
#include "skin/render/acMaskTiles.h"
#include "tests/skin/kit/MaskKit.h"

using namespace masktest;
using skin::TBgCacheInfo;
using vcl::TPoint;
using vcl::TRect;

namespace {

const Legend Letters = Merge(CodedLegend(2), {{'P', 0xFF5A2D91}});

std::unique_ptr<vcl::TBitmap> Ground(int w, int h) {
    return Surface(std::vector<std::string>(size_t(h), std::string(size_t(w), '.')), Letters);
}

std::unique_ptr<vcl::TBitmap> Parent(int w, int h) {
    return Surface(std::vector<std::string>(size_t(h), std::string(size_t(w), 'P')), Letters);
}

// The letters of a painted row of the rectangle.
std::string Row(vcl::TBitmap* b, int y) {
    return Rows(b, Letters)[size_t(y)];
}

const std::vector<std::string> FullBorder{"............", ".Pabbbbbbcc.", ".aabbbbbbcc.", ".ddeeeeeeff.",
                                          ".ddeeeeeeff.", ".ddeeeeeeff.", ".ddeeeeeeff.", ".gghhhhhhii.",
                                          ".gghhhhhhii.", "............"};

} // namespace

TEST(MaskNinePart, PaintSkinMaskPlacesEveryPieceForBothMaskTypesAndImages) {
    auto parent = Parent(12, 10);
    const TBgCacheInfo bg{parent.get(), 0, 0, 0xFF00FF, true};
    for (int maskType : {0, 1})
        for (bool own : {false, true}) {
            SCOPED_TRACE(testing::Message() << "MaskType " << maskType << (own ? " own image" : " master"));
            CodedMaskLayout layout;
            layout.MaskType = maskType;
            layout.OwnImage = own;
            layout.DrawMode = 4;
            layout.Keys = {{0, 0}};
            CodedMask m = MakeCodedMask(layout);
            auto b = Ground(12, 10);
            skin::PaintSkinMask(b.get(), TRect(1, 1, 11, 9), 0, bg, m.Mask, 0, 1);
            EXPECT_EQ(Rows(b.get(), Letters), FullBorder);
            // The border painter of a whole bitmap: the same pieces, the key pixel skipped.
            auto whole = Ground(10, 8);
            skin::PaintBorderStretched(whole.get(), nullptr, true, 0, m.Mask);
            std::vector<std::string> inner;
            for (size_t y = 1; y + 1 < FullBorder.size(); ++y)
                inner.push_back(FullBorder[y].substr(1, 10));
            inner[0][0] = '.';
            EXPECT_EQ(Rows(whole.get(), Letters), inner);
        }
}

TEST(MaskNinePart, DrawModeBitsAndStates) {
    CodedMaskLayout layout;
    layout.Frames = 2;
    struct Case {
        int drawMode, state;
        const char* topRow;    // row 1 of the picture
        const char* middleRow; // row 4
    };
    const Case cases[] = {
        {4, 0, ".aabbbbbbcc.", ".ddeeeeeeff."},
        {0, 0, ".aabbbbbbcc.", ".dd......ff."},     // no centre without bit value 4
        {2 | 4, 0, "............", "............"}, // bit value 2: nothing in state 0
        {2 | 4, 1, ".jjkkkkkkll.", ".mmnnnnnnoo."},
        {4, 99, ".jjkkkkkkll.", ".mmnnnnnnoo."},    // the last frame
        {4, -1, ".aabbbbbbcc.", ".ddeeeeeeff."},    // never below the first
        {1 | 4, 1, ".jjkkkkkkll.", ".mmnnnnnnoo."}, // stretched: the same pieces
    };
    for (int maskType : {0, 1}) {
        layout.MaskType = maskType;
        CodedMask m = MakeCodedMask(layout);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "MaskType " << maskType << " DrawMode " << c.drawMode << " state " << c.state);
            m.Mask.DrawMode = int16_t(c.drawMode);
            auto b = Ground(12, 10);
            skin::PaintSkinMask(b.get(), TRect(1, 1, 11, 9), 0, skin::EmptyBgCacheInfo, m.Mask, c.state, 0);
            EXPECT_EQ(Row(b.get(), 1), c.topRow);
            EXPECT_EQ(Row(b.get(), 4), c.middleRow);
        }
    }
}

TEST(MaskNinePart, NarrowRectanglesShrinkTheBordersTheOddPixelOffTheRight) {
    struct Case {
        int width, wl, wr, expectL, expectR;
    };
    const Case cases[] = {
        {10, 8, 6, 6, 4}, {15, 10, 10, 8, 7}, {10, 8, 5, 7, 3}, {11, 8, 5, 7, 4},
        {4, 6, 6, 2, 2},  {3, 6, 6, 2, 1},    {20, 8, 6, 8, 6}, // wide enough: nothing shrinks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " wide, " << c.wl << "/" << c.wr);
        CodedMaskLayout layout;
        layout.FrameWidth = c.wl + c.wr + 2;
        layout.FrameHeight = 4;
        layout.WL = c.wl;
        layout.WR = c.wr;
        layout.WT = layout.WB = 1;
        layout.DrawMode = 4;
        CodedMask m = MakeCodedMask(layout);
        const std::string expected = std::string(size_t(c.expectL), 'd') +
                                     std::string(size_t(c.width - c.expectL - c.expectR), 'e') +
                                     std::string(size_t(c.expectR), 'f');
        auto b = Ground(c.width, 4);
        skin::PaintSkinMask(b.get(), TRect(0, 0, c.width, 4), 0, skin::EmptyBgCacheInfo, m.Mask, 0, 0);
        EXPECT_EQ(Row(b.get(), 1), expected) << "PaintSkinMask";
        auto s = Ground(c.width, 4);
        skin::PaintBorderStretched(s.get(), nullptr, true, 0, m.Mask);
        EXPECT_EQ(Row(s.get(), 1), expected) << "PaintBorderStretched";
    }
}

TEST(MaskNinePart, ZeroCentreAndOverlappingPieces) {
    {
        // Borders as wide as the frame: no edge or centre piece, only the corners; the painter ends.
        CodedMaskLayout layout;
        layout.FrameWidth = layout.FrameHeight = 4;
        layout.DrawMode = 4;
        CodedMask m = MakeCodedMask(layout);
        auto b = Ground(8, 6);
        skin::PaintSkinMask(b.get(), TRect(0, 0, 8, 6), 0, skin::EmptyBgCacheInfo, m.Mask, 0, 0);
        auto s = Ground(8, 6);
        skin::PaintBorderStretched(s.get(), nullptr, true, 0, m.Mask);
        EXPECT_EQ(Rows(s.get(), Letters), Rows(b.get(), Letters));
        EXPECT_EQ(Rows(b.get(), Letters), (std::vector<std::string>{"aa....cc", "aa....cc", "........",
                                                                    "........", "gg....ii", "gg....ii"}));
    }
    {
        // 4 wide with 1/9: the left border shrinks to 0 and the right one (6) overlaps the whole width;
        // the right-hand pieces come last and show.
        CodedMaskLayout layout;
        layout.FrameWidth = 12;
        layout.WL = 1;
        layout.WR = 9;
        layout.DrawMode = 4;
        CodedMask m = MakeCodedMask(layout);
        auto b = Ground(4, 6);
        skin::PaintSkinMask(b.get(), TRect(0, 0, 4, 6), 0, skin::EmptyBgCacheInfo, m.Mask, 0, 0);
        EXPECT_EQ(Rows(b.get(), Letters),
                  (std::vector<std::string>{"cccc", "cccc", "ffff", "ffff", "iiii", "iiii"}));
    }
}

namespace {

std::vector<TRect> RegionRects(HRGN rgn) {
    const DWORD size = GetRegionData(rgn, 0, nullptr);
    std::vector<char> buffer(size);
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    GetRegionData(rgn, size, data);
    const RECT* r = reinterpret_cast<const RECT*>(data->Buffer);
    std::vector<TRect> rects;
    for (DWORD i = 0; i < data->rdh.nCount; ++i)
        rects.emplace_back(r[i].left, r[i].top, r[i].right, r[i].bottom);
    return rects;
}

} // namespace

TEST(MaskNinePart, SkinBorderRegionCutsKeyRunsAndLeavesOutsideRunsOutside) {
    // A 6 x 3 frame; key runs: row 0 columns 0-1 (ended by a visible pixel) and column 5 (reaching the end
    // of the row), row 1 column 3.
    CodedMaskLayout layout;
    layout.FrameWidth = 6;
    layout.FrameHeight = 3;
    layout.WL = layout.WR = 2;
    layout.WT = layout.WB = 1;
    layout.Keys = {{0, 0}, {1, 0}, {5, 0}, {3, 1}};
    CodedMask m = MakeCodedMask(layout);
    auto b = Ground(10, 5);
    // The region covers columns 0-5 only: the run copied to column 7 lies outside it.
    HRGN region = CreateRectRgn(0, 0, 6, 5);
    skin::SkinBorderRegion(2, 1, 9, true, m.Mask, region, b.get(), m.Mask.R.top + 2, m.Mask.R.left + 5,
                           m.Mask.R.top, m.Mask.R.left, 4);
    EXPECT_EQ(Rows(b.get(), Letters), (std::vector<std::string>{"..........", "....bbc...", "..dde.ff..",
                                                                "..gghhii..", ".........."}));
    HRGN expected = CreateRectRgn(0, 0, 6, 5);
    for (const TRect& cut : {TRect(2, 1, 4, 2), TRect(5, 2, 6, 3)}) {
        HRGN piece = CreateRectRgn(cut.left, cut.top, cut.right, cut.bottom);
        CombineRgn(expected, expected, piece, RGN_DIFF);
        DeleteObject(piece);
    }
    EXPECT_EQ(RegionRects(region), RegionRects(expected));
    EXPECT_EQ(RegionRects(region),
              (std::vector<TRect>{TRect(0, 0, 6, 1), TRect(0, 1, 2, 2), TRect(4, 1, 6, 2), TRect(0, 2, 5, 3),
                                  TRect(0, 3, 6, 5)}));
    DeleteObject(expected);

    // Not transparent: every pixel copied, the region untouched; a negative destination copies nothing.
    auto c = Ground(10, 5);
    HRGN untouched = CreateRectRgn(0, 0, 6, 5);
    skin::SkinBorderRegion(2, 1, 9, false, m.Mask, untouched, c.get(), m.Mask.R.top + 2, m.Mask.R.left + 5,
                           m.Mask.R.top, m.Mask.R.left, 4);
    EXPECT_EQ(Row(c.get(), 1), "..##bbc#..");
    EXPECT_EQ(RegionRects(untouched), (std::vector<TRect>{TRect(0, 0, 6, 5)}));
    auto d = Ground(10, 5);
    skin::SkinBorderRegion(-1, 1, 9, false, m.Mask, nullptr, d.get(), m.Mask.R.top + 2, m.Mask.R.left + 5,
                           m.Mask.R.top, m.Mask.R.left, 4);
    EXPECT_EQ(Rows(d.get(), Letters), Rows(Ground(10, 5).get(), Letters));
    DeleteObject(region);
    DeleteObject(untouched);
}

TEST(MaskNinePart, PaintBorderStretchedCutsTheCornersKeyPixelsFromTheRegion) {
    CodedMaskLayout layout;
    layout.Keys = {{0, 0}, {1, 0}, {0, 1}, {5, 5}};
    layout.DrawMode = 4;
    CodedMask m = MakeCodedMask(layout);
    auto b = Ground(9, 7);
    HRGN region = CreateRectRgn(0, 0, 9, 7);
    skin::PaintBorderStretched(b.get(), region, true, 0, m.Mask);
    EXPECT_EQ(Rows(b.get(), Letters),
              (std::vector<std::string>{"..bbbbbcc", ".abbbbbcc", "ddeeeeeff", "ddeeeeeff", "ddeeeeeff",
                                        "gghhhhhii", "gghhhhhi."}));
    EXPECT_EQ(RegionRects(region), (std::vector<TRect>{TRect(2, 0, 9, 1), TRect(1, 1, 9, 2),
                                                       TRect(0, 2, 9, 6), TRect(0, 6, 8, 7)}));
    DeleteObject(region);
    // Without FillCentre the centre stays.
    auto c = Ground(9, 7);
    skin::PaintBorderStretched(c.get(), nullptr, false, 0, m.Mask);
    EXPECT_EQ(Row(c.get(), 3), "dd.....ff");
}

TEST(MaskNinePart, CollectKeyColorRectsTopAndBottomWithTheRightCornerAnchored) {
    // Two 8 x 5 frames, borders 3 wide and 2 high; keys of the second frame do not count, nor keys between
    // the corners.
    CodedMaskLayout layout;
    layout.FrameWidth = 8;
    layout.FrameHeight = 5;
    layout.Frames = 2;
    layout.WL = layout.WR = 3;
    layout.WT = layout.WB = 2;
    layout.Keys = {{0, 0}, {1, 0}, {4, 0}, {7, 0}, {6, 1}, {7, 1}, {5, 3}, {0, 4}};
    for (bool own : {false, true}) {
        layout.OwnImage = own;
        CodedMask m = MakeCodedMask(layout);
        skin::TAOR top;
        skin::CollectKeyColorRects(top, 20, m.Mask, false, 10);
        EXPECT_EQ(top, (skin::TAOR{TRect(0, 10, 2, 11), TRect(19, 10, 20, 11), TRect(18, 11, 20, 12)}));
        skin::TAOR bottom{TRect(1, 2, 3, 4)}; // appended to
        skin::CollectKeyColorRects(bottom, 20, m.Mask, true, 30);
        EXPECT_EQ(bottom, (skin::TAOR{TRect(1, 2, 3, 4), TRect(0, 31, 1, 32), TRect(17, 30, 18, 31)}));
    }
    // An image too low for the bottom rows gives nothing.
    CodedMask m = MakeCodedMask(layout);
    m.Mask.WB = 9;
    skin::TAOR none;
    skin::CollectKeyColorRects(none, 20, m.Mask, true, 0);
    EXPECT_TRUE(none.empty());
}

namespace {

// Rounded corners: three key pixels in each corner of a 9 x 9 frame.
std::vector<TPoint> RoundCorners() {
    return {{0, 0}, {1, 0}, {0, 1}, {8, 0}, {7, 0}, {8, 1}, {0, 8}, {1, 8}, {0, 7}, {8, 8}, {7, 8}, {8, 7}};
}

std::unique_ptr<vcl::TBitmap> Checker(int w, int h) {
    std::vector<std::string> rows;
    for (int y = 0; y < h; ++y) {
        std::string row;
        for (int x = 0; x < w; ++x)
            row += ((x / 2 + y / 2) % 2) ? 'P' : '.';
        rows.push_back(row);
    }
    return Surface(rows, Letters);
}

} // namespace

TEST(MaskNinePart, TiledStretchedAndOpacityBordersGolden) {
    // Top: tiled and stretched (textured pieces show the difference), corners over the parent. Bottom:
    // through an opacity row of 80 over the ground, tiled, states 0 and 1.
    auto parent = Checker(64, 40);
    auto b = Checker(64, 40);
    const TBgCacheInfo bg{parent.get(), 0, 0, 0xFF00FF, true};
    CodedMaskLayout layout;
    layout.FrameWidth = layout.FrameHeight = 9;
    layout.WL = layout.WT = layout.WR = layout.WB = 3;
    layout.Textured = true;
    layout.Keys = RoundCorners();
    layout.Frames = 2;
    layout.DrawMode = 4;
    CodedMask tiled = MakeCodedMask(layout);
    skin::PaintSkinMask(b.get(), TRect(0, 0, 31, 19), 0, bg, tiled.Mask, 0, 1);
    tiled.Mask.DrawMode = 1 | 4;
    skin::PaintSkinMask(b.get(), TRect(33, 0, 64, 19), 0, bg, tiled.Mask, 0, 1);
    layout.MaskType = 1;
    layout.Opacity = 80;
    layout.DrawMode = 4;
    CodedMask seeThrough = MakeCodedMask(layout);
    skin::PaintSkinMask(b.get(), TRect(0, 21, 31, 40), 0, bg, seeThrough.Mask, 0, 1);
    skin::PaintSkinMask(b.get(), TRect(33, 21, 64, 40), 0, bg, seeThrough.Mask, 1, 1);
    EXPECT_MATCHES_GOLDEN(rendertest::ImageOf(b.get()), "mask_nine_part.png");
}

TEST(MaskNinePart, DrawNineSliceWithUnequalMarginsGolden) {
    // Margins 3 on every side; the second set smaller on the left, right and bottom, so those corners are
    // copied in two transfers. Left: edges tiled left and bottom, stretched top and right, centre tiled;
    // right: the other way round, centre stretched.
    CodedMaskLayout layout;
    layout.FrameWidth = layout.FrameHeight = 9;
    layout.WL = layout.WT = layout.WR = layout.WB = 3;
    layout.Textured = true;
    auto src = CodedPicture(layout);
    auto b = Ground(64, 30);
    const TRect margins(3, 3, 3, 3), margins2(2, 3, 1, 2);
    skin::DrawNineSlice(b.get(), src.get(), TRect(1, 1, 30, 29), true, 0, {0, 1, 1, 0}, margins2, margins,
                        TRect(0, 0, 9, 9));
    skin::DrawNineSlice(b.get(), src.get(), TRect(34, 1, 63, 29), true, 1, {1, 0, 0, 1}, margins2, margins,
                        TRect(0, 0, 9, 9));
    EXPECT_MATCHES_GOLDEN(rendertest::ImageOf(b.get()), "mask_nine_slice.png");
    // Without FillCentre the centre is left; zero-size centres end.
    layout.Textured = false;
    src = CodedPicture(layout);
    auto c = Ground(20, 20);
    skin::DrawNineSlice(c.get(), src.get(), TRect(0, 0, 20, 20), false, 0, {0, 0, 0, 0}, margins, margins,
                        TRect(0, 0, 9, 9));
    EXPECT_EQ(Row(c.get(), 10), "ddd..............fff");
    auto d = Ground(20, 20);
    skin::DrawNineSlice(d.get(), src.get(), TRect(0, 0, 20, 20), true, 0, {0, 0, 0, 0}, TRect(5, 5, 5, 5),
                        TRect(5, 5, 5, 5), TRect(0, 0, 9, 9));
    EXPECT_EQ(Row(d.get(), 10), "....................");
}
