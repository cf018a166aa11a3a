// Texture drawing modes as coverage maps: a 3 x 2 piece of six colours painted into (1, 1, 9, 6) of a
// 10 x 7 surface, read back as letters, with the rectangle each painter reports uncovered.
#include <gtest/gtest.h>

#include "platform/vcl/Jpeg.h"
#include "skin/core/sConst.h"
#include "skin/render/acMaskPaint.h"
#include "skin/render/acMaskTiles.h"
#include "tests/skin/kit/MaskKit.h"

using namespace masktest;
using skin::TBgCacheInfo;
using vcl::TRect;

namespace {

// The six piece colours, the surface's ground, the parent's two colours and a fill colour.
const Legend Colours{{'a', 0xFF123456}, {'b', 0xFF2B5C8E}, {'c', 0xFF4E1A7D}, {'d', 0xFF7A3B14},
                     {'e', 0xFF1D8C6A}, {'f', 0xFFB04C2E}, {'.', 0xFF3C6E21}, {'p', 0xFF5A2D91},
                     {'q', 0xFF8E6B13}, {'F', 0xFF6D1E4A}};
const std::vector<std::string> PieceRows{"abc", "def"};
const TRect Area(1, 1, 9, 6);

std::unique_ptr<vcl::TBitmap> Ground() {
    return Surface(std::vector<std::string>(7, std::string(10, '.')), Colours);
}

// The piece as a texture mask: its own image, or a piece of a master bitmap.
CodedMask Texture(bool withOpacityRow) {
    CodedMask m;
    m.Manager = std::make_unique<skin::TsSkinManager>(nullptr);
    std::vector<std::string> rows = PieceRows;
    if (withOpacityRow)
        rows.insert(rows.end(), {"zzz", "zzz"});
    m.Mask.Bmp = std::shared_ptr<vcl::TBitmap>(Surface(rows, Merge(Colours, {{'z', 0xFF000000}})).release());
    m.Mask.R = TRect(0, 0, 3, int(rows.size()));
    m.Mask.MaskType = withOpacityRow ? 1 : 0;
    m.Mask.Manager = m.Manager.get();
    return m;
}

struct ModeCase {
    int mode;
    std::vector<std::string> rows;
    TRect uncovered;
};

} // namespace

TEST(MaskTiles, CanvasModesPaintInsideTheRectAndReportWhatIsLeft) {
    const TRect none(-1, 1, 9, 6);
    const ModeCase cases[] = {
        {0,
         {"..........", ".abcabcab.", ".defdefde.", ".abcabcab.", ".defdefde.", ".abcabcab.", ".........."},
         none},
        {1,
         {"..........", ".aaabbccc.", ".aaabbccc.", ".dddeefff.", ".dddeefff.", ".dddeefff.", ".........."},
         none},
        {2,
         {"..........", ".abcabcab.", ".defdefde.", "..........", "..........", "..........", ".........."},
         TRect(1, 3, 9, 6)},
        {3,
         {"..........", ".abc......", ".def......", ".abc......", ".def......", ".abc......", ".........."},
         TRect(4, 1, 9, 6)},
        {4,
         {"..........", ".aaabbccc.", ".dddeefff.", "..........", "..........", "..........", ".........."},
         TRect(1, 3, 9, 6)},
        {5,
         {"..........", ".abc......", ".abc......", ".def......", ".def......", ".def......", ".........."},
         TRect(4, 1, 9, 6)},
        {6,
         {"..........", "..........", "..........", "..........", ".abcabcab.", ".defdefde.", ".........."},
         TRect(1, 1, 9, 4)},
        {7,
         {"..........", "......abc.", "......def.", "......abc.", "......def.", "......abc.", ".........."},
         TRect(1, 1, 6, 6)},
        // Whole rows only, the last column cut.
        {10,
         {"..........", ".abcabcab.", ".defdefde.", ".abcabcab.", ".defdefde.", "..........", ".........."},
         none},
        // No behaviour of its own: painted as 7, the piece column reported.
        {12,
         {"..........", "......abc.", "......def.", "......abc.", "......def.", "......abc.", ".........."},
         TRect(6, 1, 9, 6)},
    };
    for (bool master : {false, true}) {
        CodedMask texture = Texture(false);
        if (master) {
            // The same piece inside a master bitmap.
            CodedMaskLayout layout;
            layout.FrameWidth = 12;
            texture = MakeCodedMask(layout);
            auto piece = Surface(PieceRows, Colours);
            vcl::TBitmap* image = skin::MaskImage(texture.Mask);
            ASSERT_NE(image, nullptr);
            image->Canvas()->Draw(13, 1, piece.get());
            texture.Mask.R = TRect(13, 1, 16, 3);
        }
        for (const ModeCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << (master ? " master" : " own image"));
            auto b = Ground();
            TRect r = Area;
            skin::DrawMaskPieceOnCanvas(b->Canvas(), r, nullptr, c.mode, texture.Mask);
            EXPECT_EQ(Rows(b.get(), Colours), c.rows);
            if (c.uncovered.left == -1)
                EXPECT_EQ(r.left, -1);
            else
                EXPECT_EQ(r, c.uncovered);
        }
    }
}

TEST(MaskTiles, CanvasEdgeCases) {
    CodedMask texture = Texture(false);
    {
        // Mode 2 on twice the piece's height: the top half painted, the bottom half reported.
        auto b = Ground();
        TRect r(1, 1, 9, 5);
        skin::DrawMaskPieceOnCanvas(b->Canvas(), r, nullptr, 2, texture.Mask);
        EXPECT_EQ(r, TRect(1, 3, 9, 5));
        EXPECT_EQ(Rows(b.get(), Colours)[3], "..........");
    }
    {
        // Mode 10 on exactly two pieces' height: one row of pieces.
        auto b = Ground();
        TRect r(1, 1, 7, 5);
        skin::DrawMaskPieceOnCanvas(b->Canvas(), r, nullptr, 10, texture.Mask);
        EXPECT_EQ(Rows(b.get(), Colours),
                  (std::vector<std::string>{"..........", ".abcabc...", ".defdef...", "..........",
                                            "..........", "..........", ".........."}));
    }
    {
        // Nothing to paint with: an empty piece, no image, ImageCount 0 wider than the piece; the whole
        // rectangle comes back uncovered and nothing is drawn.
        skin::TsMaskData emptyPiece = texture.Mask;
        emptyPiece.R = TRect(1, 1, 1, 2);
        skin::TsMaskData noImage;
        for (const skin::TsMaskData& mask : {emptyPiece, noImage})
            for (int mode : {0, 1, 2, 7, 10, 13}) {
                auto b = Ground();
                TRect r = Area;
                skin::DrawMaskPieceOnCanvas(b->Canvas(), r, nullptr, mode, mask);
                EXPECT_EQ(r, Area);
                EXPECT_EQ(Rows(b.get(), Colours), Rows(Ground().get(), Colours));
            }
    }
}

TEST(MaskTiles, TileGraphicWithABitmapAndTheCanvasPainterWithAGraphic) {
    auto piece = Surface(PieceRows, Colours);
    auto b = Ground();
    skin::TileGraphic(b->Canvas(), Area, piece.get());
    const std::vector<std::string> tiled{"..........", ".abcabcab.", ".defdefde.", ".abcabcab.",
                                         ".defdefde.", ".abcabcab.", ".........."};
    EXPECT_EQ(Rows(b.get(), Colours), tiled);

    // A graphic wins over the mask and leaves nothing uncovered.
    auto c = Ground();
    TRect r = Area;
    skin::DrawMaskPieceOnCanvas(c->Canvas(), r, piece.get(), 2, skin::TsMaskData());
    EXPECT_EQ(r.left, -1);
    EXPECT_EQ(Rows(c.get(), Colours), tiled);

    // Nothing for no graphic or an empty one.
    vcl::TBitmap empty;
    skin::TileGraphic(c->Canvas(), TRect(0, 0, 10, 7), &empty);
    skin::TileGraphic(c->Canvas(), TRect(0, 0, 10, 7), nullptr);
    EXPECT_EQ(Rows(c.get(), Colours), tiled);
}

TEST(MaskTiles, TileGraphicDrawsAJpegUnderAClip) {
    // Two flat 8 x 8 blocks, so the compression keeps each block's colour close.
    const Legend blocks{{'x', 0xFF1E5A8C}, {'y', 0xFFC8782A}, {'.', 0xFF3C6E21}};
    std::vector<std::string> rows(8, std::string(8, 'x') + std::string(8, 'y'));
    auto picture = Surface(rows, blocks);
    picture->SetPixelFormat(vcl::pf24bit);
    vcl::TJPEGImage jpeg;
    jpeg.SetCompressionQuality(100);
    jpeg.Assign(picture.get());
    jpeg.JPEGNeeded();
    ASSERT_EQ(jpeg.Width(), 16);

    auto b = Surface(std::vector<std::string>(14, std::string(40, '.')), blocks);
    const TRect area(2, 1, 38, 12);
    skin::TileGraphic(b->Canvas(), area, &jpeg);
    // Each pixel read as the nearest of the three colours.
    auto nearest = [&](uint32_t p) {
        char best = '?';
        int bestDistance = 1 << 30;
        for (const auto& [letter, v] : blocks) {
            int d = 0;
            for (int s = 0; s < 24; s += 8)
                d += std::abs(int((p >> s) & 0xFF) - int((v >> s) & 0xFF));
            if (d < bestDistance) {
                bestDistance = d;
                best = letter;
            }
        }
        return best;
    };
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
            const char expected = !inside ? '.' : (x - area.left) % 16 < 8 ? 'x' : 'y';
            const uint32_t p = static_cast<uint32_t*>(b->ScanLine(y))[x];
            ASSERT_EQ(nearest(p), expected) << "at " << x << ", " << y;
        }
}

TEST(MaskTiles, BitmapModesTakeTheRemainderFromTheParentOrTheColour) {
    CodedMask texture = Texture(true);
    // The parent: p and q alternating, read one column to the right (BgInfo.X 1).
    std::vector<std::string> parentRows;
    for (int y = 0; y < 7; ++y) {
        std::string row;
        for (int x = 0; x < 11; ++x)
            row += (x + y) % 2 ? 'q' : 'p';
        parentRows.push_back(row);
    }
    auto parent = Surface(parentRows, Colours);
    const TBgCacheInfo fromParent{parent.get(), 1, 0, 0xFF00FF, true};
    const TBgCacheInfo fromColour{nullptr, 0, 0, 0x4A1E6D, false};
    struct Case {
        int mode;
        TBgCacheInfo bg;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        // Tiled, the last row and column cut: all of the rectangle painted.
        {0,
         fromParent,
         {"..........", ".abcabcab.", ".defdefde.", ".abcabcab.", ".defdefde.", ".abcabcab.", ".........."}},
        // Whole pieces (2.67 across, 2.5 down), the rest from the parent's pixels.
        {10,
         fromParent,
         {"..........", ".abcabcqp.", ".defdefpq.", ".abcabcqp.", ".defdefpq.", ".qpqpqpqp.", ".........."}},
        {10,
         fromColour,
         {"..........", ".abcabcFF.", ".defdefFF.", ".abcabcFF.", ".defdefFF.", ".FFFFFFFF.", ".........."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.bg.Ready ? " parent" : " colour"));
        auto b = Ground();
        TRect r = Area;
        skin::DrawMaskPieceToBitmap(b.get(), r, c.bg, c.mode, texture.Mask);
        EXPECT_EQ(r.left, -1);
        EXPECT_EQ(Rows(b.get(), Colours), c.rows);
    }
    // Other modes, and masks without an opacity row, paint nothing and leave the rectangle.
    for (auto [mode, mask] : {std::pair{2, texture.Mask}, std::pair{0, Texture(false).Mask}}) {
        auto b = Ground();
        TRect r = Area;
        skin::DrawMaskPieceToBitmap(b.get(), r, fromParent, mode, mask);
        EXPECT_EQ(r, Area);
        EXPECT_EQ(Rows(b.get(), Colours), Rows(Ground().get(), Colours));
    }
}

TEST(MaskTiles, BitmapModeTenWhenNotOnePieceFitsAcross) {
    CodedMask texture = Texture(true);
    auto b = Ground();
    TRect r(1, 1, 3, 6);
    skin::DrawMaskPieceToBitmap(b.get(), r, TBgCacheInfo{nullptr, 0, 0, 0x4A1E6D, false}, 10, texture.Mask);
    EXPECT_EQ(Rows(b.get(), Colours),
              (std::vector<std::string>{"..........", ".FF.......", ".FF.......", ".FF.......", ".FF.......",
                                        ".FF.......", ".........."}));
}
