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
            CodedMaskSpec spec;
            spec.MaskType = maskType;
            spec.OwnImage = own;
            spec.DrawMode = 4;
            spec.Keys = {{0, 0}};
            CodedMask m = MakeCodedMask(spec);
            auto b = Ground(12, 10);
            skin::PaintSkinMask(b.get(), TRect(1, 1, 11, 9), 0, bg, m.Mask, 0, 1);
            EXPECT_EQ(Rows(b.get(), Letters), FullBorder);
        }
}

TEST(MaskNinePart, DrawModeBitsAndStates) {
    CodedMaskSpec spec;
    spec.Frames = 2;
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
        spec.MaskType = maskType;
        CodedMask m = MakeCodedMask(spec);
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
        CodedMaskSpec spec;
        spec.FrameWidth = c.wl + c.wr + 2;
        spec.FrameHeight = 4;
        spec.WL = c.wl;
        spec.WR = c.wr;
        spec.WT = spec.WB = 1;
        spec.DrawMode = 4;
        CodedMask m = MakeCodedMask(spec);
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
        CodedMaskSpec spec;
        spec.FrameWidth = spec.FrameHeight = 4;
        spec.DrawMode = 4;
        CodedMask m = MakeCodedMask(spec);
        auto b = Ground(8, 6);
        skin::PaintSkinMask(b.get(), TRect(0, 0, 8, 6), 0, skin::EmptyBgCacheInfo, m.Mask, 0, 0);
        EXPECT_EQ(Rows(b.get(), Letters), (std::vector<std::string>{"aa....cc", "aa....cc", "........",
                                                                    "........", "gg....ii", "gg....ii"}));
    }
    {
        // 4 wide with 1/9: the left border shrinks to 0 and the right one (6) overlaps the whole width;
        // the right-hand pieces come last and show.
        CodedMaskSpec spec;
        spec.FrameWidth = 12;
        spec.WL = 1;
        spec.WR = 9;
        spec.DrawMode = 4;
        CodedMask m = MakeCodedMask(spec);
        auto b = Ground(4, 6);
        skin::PaintSkinMask(b.get(), TRect(0, 0, 4, 6), 0, skin::EmptyBgCacheInfo, m.Mask, 0, 0);
        EXPECT_EQ(Rows(b.get(), Letters),
                  (std::vector<std::string>{"cccc", "cccc", "ffff", "ffff", "iiii", "iiii"}));
    }
}
