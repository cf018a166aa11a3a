// The rectangle routines and the single-piece mask painters on hand-computed pixels. Pixels are written
// 0xAARRGGBB, colour values 0x00BBGGRR, with asymmetric values so a red/blue slip shows.
#include <algorithm>

#include <gtest/gtest.h>

#include "RenderKit.h"
#include "platform/rtl/IniFiles.h"
#include "skin/core/sConst.h"
#include "skin/render/acMaskPaint.h"
#include "skin/render/acMaskTiles.h"
#include "skin/render/acSurface32.h"
#include "tests/skin/kit/MaskKit.h"

using namespace rendertest;
using masktest::CodedMask;
using masktest::CodedMaskLayout;
using masktest::MakeCodedMask;
using masktest::PieceColour;
using skin::TBgCacheInfo;
using vcl::TColor;
using vcl::TPoint;
using vcl::TRect;

namespace {

constexpr uint32_t Ground = 0xFF3C6E21;
constexpr uint32_t Key = 0x00FF00FF;

} // namespace

TEST(MaskRectRoutines, FillRectOpaqueClipsAndFillsAnySize) {
    auto b = Filled(3, 3, Ground);
    skin::FillRectOpaque(b.get(), TRect(-2, -1, 2, 1), TColor(0x0000FF)); // clRed
    const uint8_t* bytes = static_cast<const uint8_t*>(b->ScanLine(0));
    EXPECT_EQ((std::vector<int>{bytes[0], bytes[1], bytes[2], bytes[3]}), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(All(b.get()), (std::vector<uint32_t>{0xFFFF0000, 0xFFFF0000, Ground, Ground, Ground, Ground,
                                                   Ground, Ground, Ground}));
    // One row, one column, one pixel; the colour's red and blue exchanged into the pixel.
    auto row = Filled(4, 1, Ground);
    skin::FillRectOpaque(row.get(), TRect(1, 0, 3, 5), TColor(0x563412));
    EXPECT_EQ(All(row.get()), (std::vector<uint32_t>{Ground, 0xFF123456, 0xFF123456, Ground}));
    auto column = Filled(1, 3, Ground);
    skin::FillRectOpaque(column.get(), TRect(0, 1, 1, 3), TColor(0x563412));
    EXPECT_EQ(All(column.get()), (std::vector<uint32_t>{Ground, 0xFF123456, 0xFF123456}));
    auto dot = Filled(1, 1, Ground);
    skin::FillRectOpaque(dot.get(), TRect(0, 0, 1, 1), TColor(0x563412));
    EXPECT_EQ(Px(dot.get(), 0, 0), 0xFF123456u);
    // Empty, inverted, outside, no bitmap: nothing.
    for (const TRect& r : {TRect(1, 1, 1, 3), TRect(3, 0, 1, 1), TRect(5, 5, 9, 9)})
        skin::FillRectOpaque(dot.get(), r, TColor(0x0A141E));
    skin::FillRectOpaque(nullptr, TRect(0, 0, 1, 1), TColor(0x0A141E));
    EXPECT_EQ(Px(dot.get(), 0, 0), 0xFF123456u);
}

TEST(MaskRectRoutines, FillFrameStripsPaintsFourStrips) {
    const masktest::Legend letters{{'.', Ground}, {'F', 0xFF123456}};
    auto b = Filled(6, 5, Ground);
    skin::FillFrameStrips(b.get(), TRect(0, 0, 6, 5), 1, 1, 2, 1, TColor(0x563412));
    EXPECT_EQ(masktest::Rows(b.get(), letters),
              (std::vector<std::string>{"FFFFFF", "F...FF", "F...FF", "F...FF", "FFFFFF"}));
}

TEST(MaskRectRoutines, ApplyColorToRectRightAndBottomExclusiveHalvesToEven) {
    auto b = Make(3, 2, {0xAA050301, 0xAA070301, 0xAA050301, Ground, Ground, Ground});
    // Colour value: red 0, green 2, blue 2. Per channel (c + k) / 2: 1.5 -> 2, 2.5 -> 2, 3.5 -> 4.
    skin::ApplyColorToRect(b.get(), TRect(0, 0, 2, 1), 50, TColor(0x020200));
    EXPECT_EQ(All(b.get()),
              (std::vector<uint32_t>{0xAA020202, 0xAA040202, 0xAA050301, Ground, Ground, Ground}));
    // Cut to the bitmap.
    auto c = Make(2, 1, {0xFF123456, 0xFF123456});
    skin::ApplyColorToRect(c.get(), TRect(-3, -3, 1, 9), 0, TColor(0x0A141E));
    EXPECT_EQ(All(c.get()), (std::vector<uint32_t>{0xFF1E140A, 0xFF123456}));
}

TEST(MaskRectRoutines, ExchangeRedBlue) {
    EXPECT_EQ(skin::ExchangeRedBlue(0x11223344), 0x11443322u);
    EXPECT_EQ(skin::ReverseColorBytes(0x11223344), 0x11443322u);
    EXPECT_EQ(skin::ExchangeRedBlue(skin::ExchangeRedBlue(0x9A123456)), 0x9A123456u);
}

TEST(MaskRectRoutines, SetRectAlphaSkipsOnlyWholeKeyPixels) {
    auto b = Make(3, 1, {Key, 0x12FF00FF, 0x80123456});
    skin::SetRectAlpha(b.get(), TRect(-1, -1, 9, 9), 0x40, true);
    EXPECT_EQ(All(b.get()), (std::vector<uint32_t>{Key, 0x40FF00FF, 0x40123456}));
    skin::SetRectAlpha(b.get(), TRect(0, 0, 2, 1), 0x9C, false);
    EXPECT_EQ(All(b.get()), (std::vector<uint32_t>{0x9CFF00FF, 0x9CFF00FF, 0x40123456}));
    auto dot = Make(1, 1, {0x80123456});
    skin::SetRectAlpha(dot.get(), TRect(0, 0, 1, 1), 0x11, true);
    EXPECT_EQ(Px(dot.get(), 0, 0), 0x11123456u);
    skin::SetRectAlpha(dot.get(), TRect(0, 0, -4, 1), 0x22, true);
    EXPECT_EQ(Px(dot.get(), 0, 0), 0x11123456u);
}

TEST(MaskRectRoutines, ApplyDisabledKind) {
    const TBgCacheInfo colour{nullptr, 0, 0, 0x0A141E, false};
    struct Case {
        skin::TsDisabledKind kind;
        uint32_t expected;
    };
    const Case cases[] = {
        {skin::TsDisabledKind{skin::dkGrayed}, 0xFF343434},
        {skin::TsDisabledKind{skin::dkBlended}, 0xFF182430},
        {skin::TsDisabledKind{skin::dkGrayed, skin::dkBlended}, 0xFF29241F},
        {skin::TsDisabledKind{}, 0xFF123456},
    };
    for (const Case& c : cases) {
        auto b = Filled(2, 1, 0xFF123456);
        skin::ApplyDisabledKind(b.get(), c.kind, nullptr, colour, TPoint(0, 0));
        EXPECT_EQ(Px(b.get(), 1, 0), c.expected);
    }
    // A ready parent, read at its origin plus the offset: 60 % parent, 40 % own, rounded.
    auto parent = Make(4, 1, {0, 0, 0xFF204060, 0xFF204060});
    auto b = Filled(2, 1, 0xFF123456);
    skin::ApplyDisabledKind(b.get(), skin::TsDisabledKind{skin::dkBlended}, nullptr,
                            TBgCacheInfo{parent.get(), 1, 0, 0xFF00FF, true}, TPoint(1, 0));
    EXPECT_EQ(All(b.get()), (std::vector<uint32_t>{0xFF1A3B5C, 0xFF1A3B5C}));
}

TEST(MaskPainters, CopyMaskRegionPerCorner) {
    // Key pixels: top-left corner (1, 0), top-right (0, 1), bottom-left (0, 0), bottom-right (1, 1), each
    // relative to its 2 x 2 corner.
    CodedMaskLayout layout;
    layout.Keys = {{1, 0}, {4, 1}, {0, 4}, {5, 5}};
    CodedMask m = MakeCodedMask(layout);
    ASSERT_GE(m.Index, 0);
    constexpr uint32_t D = 0xFF1B3A5C;
    auto source = Make(3, 3,
                       {0xFF102030, 0xFF112131, 0xFF122232, 0xFF132333, 0xFF142434, 0xFF152535, 0xFF162636,
                        0xFF172737, 0xFF182838});
    // From SourcePoint (1, 1): offset (x, y) takes source (1 + x, 1 + y).
    struct Case {
        int corner;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {skin::CornerTopLeft, {D, 0xFF152535, D, D}},
        {skin::CornerTopRight, {D, D, 0xFF172737, D}},
        {skin::CornerBottomLeft, {0xFF142434, D, D, D}},
        {skin::CornerBottomRight, {D, D, D, 0xFF182838}},
        {99, {D, 0xFF152535, D, D}},
    };
    for (const Case& c : cases) {
        auto d = Filled(2, 2, D);
        skin::CopyMaskRegion(d.get(), source.get(), TRect(0, 0, 2, 2), TPoint(1, 1), m.Index, m.Manager.get(),
                             c.corner);
        EXPECT_EQ(All(d.get()), c.expected) << "corner " << c.corner;
    }
    // DestRect cut to Dest keeps the offsets: column 0 of Dest is offset 1.
    auto cut = Filled(2, 2, D);
    skin::CopyMaskRegion(cut.get(), source.get(), TRect(-1, 0, 1, 2), TPoint(1, 1), m.Index, m.Manager.get(),
                         skin::CornerTopLeft);
    EXPECT_EQ(All(cut.get()), (std::vector<uint32_t>{0xFF152535, D, D, D}));
    // Index -1: Dest's own key pixels decide.
    auto own = Make(2, 2, {D, D, Key, D});
    skin::CopyMaskRegion(own.get(), source.get(), TRect(0, 0, 2, 2), TPoint(1, 1), -1, nullptr, 0);
    EXPECT_EQ(All(own.get()), (std::vector<uint32_t>{D, D, 0xFF172737, D}));
    // A negative source point, an invalid index, an area past the source: nothing (or what fits).
    for (auto [point, index] : {std::pair{TPoint(-1, 0), m.Index}, std::pair{TPoint(0, 0), 57}}) {
        auto d = Make(2, 2, {Key, Key, Key, Key});
        skin::CopyMaskRegion(d.get(), source.get(), TRect(0, 0, 2, 2), point, index, m.Manager.get(), 13);
        EXPECT_EQ(All(d.get()), (std::vector<uint32_t>{Key, Key, Key, Key}));
    }
    auto past = Make(2, 2, {Key, Key, Key, Key});
    skin::CopyMaskRegion(past.get(), source.get(), TRect(0, 0, 2, 2), TPoint(2, 2), -1, nullptr, 0);
    EXPECT_EQ(All(past.get()), (std::vector<uint32_t>{0xFF182838, Key, Key, Key}));
}

TEST(MaskPainters, DrawSkinMaskThroughTheOpacityRowGrowsAlpha) {
    // Opacity 64 on every channel; destination A 0x80, R 0x20, G 0x60, B 0xA0; the top-left piece is
    // R 0x10, G 0x34, B 0xC8.
    CodedMaskLayout layout;
    layout.MaskType = 1;
    layout.Opacity = 64;
    layout.Frames = 2;
    for (bool own : {true, false}) {
        layout.OwnImage = own;
        CodedMask m = MakeCodedMask(layout);
        ASSERT_EQ(PieceColour(0, masktest::TL), 0xFF1034C8u);
        struct Case {
            int mode;
            uint32_t expected;
        };
        // Mode 1: ((d - i) x 64 + i x 256) shr 8; any other: weight 164. Alpha 128 + 191 x 127 div 255.
        for (const Case& c : {Case{1, 0xDF143FBE}, Case{2, 0xDF1A50AE}}) {
            auto b = Filled(8, 8, 0x802060A0);
            skin::DrawSkinMask(b.get(), TPoint(1, 1), 0, c.mode, m.Mask, skin::EmptyBgCacheInfo);
            EXPECT_EQ(Px(b.get(), 1, 1), c.expected) << "mode " << c.mode << (own ? " own" : " master");
            EXPECT_EQ(Px(b.get(), 0, 0), 0x802060A0u);
            EXPECT_EQ(Px(b.get(), 7, 7), 0x802060A0u);
        }
    }
    // Opacity 255 on red leaves the destination; a negative point starts inside the frame.
    layout.Opacity = 255;
    layout.OwnImage = true;
    CodedMask opaque = MakeCodedMask(layout);
    auto b = Filled(4, 4, 0x802060A0);
    skin::DrawSkinMask(b.get(), TPoint(0, 0), 0, 1, opaque.Mask, skin::EmptyBgCacheInfo);
    EXPECT_EQ(All(b.get()), std::vector<uint32_t>(16, 0x802060A0));
    layout.Opacity = 0;
    CodedMask clear = MakeCodedMask(layout);
    auto c = Filled(4, 4, Ground);
    skin::DrawSkinMask(c.get(), TPoint(-1, -2), 1, 1, clear.Mask, skin::EmptyBgCacheInfo);
    EXPECT_EQ(Px(c.get(), 0, 0) & 0xFFFFFF, PieceColour(1, masktest::L) & 0xFFFFFF);
    EXPECT_EQ(Px(c.get(), 3, 3) & 0xFFFFFF, PieceColour(1, masktest::BR) & 0xFFFFFF);
}

TEST(MaskPainters, DrawSkinMaskWithoutOpacityRow) {
    CodedMaskLayout layout;
    layout.Keys = {{0, 0}};
    CodedMask m = MakeCodedMask(layout); // master bitmap
    auto parent = Filled(8, 8, 0xFF5A2D91);
    const TBgCacheInfo bg{parent.get(), 0, 0, 0xFF00FF, true};
    // Mode 1: pieces copied opaque, the key shows the parent.
    auto b = Filled(8, 8, Ground);
    skin::DrawSkinMask(b.get(), TPoint(1, 1), 0, 1, m.Mask, bg);
    EXPECT_EQ(Px(b.get(), 1, 1), 0xFF5A2D91u);
    EXPECT_EQ(Px(b.get(), 2, 1), PieceColour(0, masktest::TL));
    EXPECT_EQ(Px(b.get(), 4, 4), PieceColour(0, masktest::C));
    // Mode 2: halfway, rounded (s - (s - d) x 0.5); the key is left.
    auto c = Filled(8, 8, 0xFF3C6E20);
    skin::DrawSkinMask(c.get(), TPoint(1, 1), 0, 2, m.Mask, bg);
    EXPECT_EQ(Px(c.get(), 1, 1), 0xFF3C6E20u);
    // R (0x10 + 0x3C) / 2 = 0x26, G (0x34 + 0x6E) / 2 = 0x51, B (0xC8 + 0x20) / 2 = 0x74.
    EXPECT_EQ(Px(c.get(), 2, 1), 0xFF265174u);
}

TEST(MaskPainters, PaintMaskOverKeyPixelBranches) {
    CodedMaskLayout layout;
    layout.MaskType = 1;
    layout.OwnImage = true;
    layout.Keys = {{0, 0}};
    CodedMask m = MakeCodedMask(layout);
    auto parent = Make(3, 2, {0x11111111, 0x22334455, 0x33445566, 0x44556677, 0x55667788, 0x66778899});
    struct Case {
        TBgCacheInfo bg;
        uint32_t expected; // at the key pixel
    };
    const Case cases[] = {
        {TBgCacheInfo{parent.get(), 1, 0, 0xFF00FF, true}, 0x33445566}, // the parent's pixel, whole
        {TBgCacheInfo{parent.get(), 1, 0, 0x0A141E, true}, 0x801E140A}, // the colour, alpha kept
        {TBgCacheInfo{nullptr, 0, 0, 0x0A141E, false}, 0x001E140A},     // the colour as a whole pixel
        {TBgCacheInfo{nullptr, 0, 0, 0xFF00FF, false}, 0x802060A0},     // left alone
    };
    for (const Case& c : cases) {
        auto b = Filled(4, 4, 0x802060A0);
        skin::PaintMaskOver(TRect(1, 0, 4, 3), TRect(0, 0, 3, 3), b.get(), c.bg, m.Mask);
        EXPECT_EQ(Px(b.get(), 1, 0), c.expected);
        EXPECT_EQ(Px(b.get(), 2, 0) & 0xFFFFFF, PieceColour(0, masktest::TL) & 0xFFFFFF);
        EXPECT_EQ(Px(b.get(), 0, 0), 0x802060A0u);
    }
    // A negative destination moves both rectangles: source column 1 lands at 0.
    auto b = Filled(4, 4, Ground);
    skin::PaintMaskOver(TRect(-1, 0, 2, 2), TRect(0, 0, 3, 2), b.get(), skin::EmptyBgCacheInfo, m.Mask);
    EXPECT_EQ(Px(b.get(), 0, 0) & 0xFFFFFF, PieceColour(0, masktest::TL) & 0xFFFFFF);
    EXPECT_EQ(Px(b.get(), 1, 1) & 0xFFFFFF, PieceColour(0, masktest::T) & 0xFFFFFF);
    EXPECT_EQ(Px(b.get(), 2, 0), Ground);
    // A source rectangle past the image half reads nothing of the opacity row as image.
    auto c = Filled(4, 4, Ground);
    skin::PaintMaskOver(TRect(0, 0, 4, 4), TRect(4, 4, 8, 8), c.get(), skin::EmptyBgCacheInfo, m.Mask);
    EXPECT_EQ(Px(c.get(), 0, 0) & 0xFFFFFF, PieceColour(0, masktest::BR) & 0xFFFFFF);
    EXPECT_EQ(Px(c.get(), 2, 2), Ground);
}

TEST(MaskPainters, BadInputDrawsNothingAndReturns) {
    CodedMaskLayout layout;
    layout.DrawMode = 4;
    layout.MaskType = 1;
    CodedMask good = MakeCodedMask(layout);
    std::vector<std::pair<const char*, skin::TsMaskData>> masks;
    auto variant = [&](const char* what, auto change) {
        skin::TsMaskData mask = good.Mask;
        change(mask);
        masks.emplace_back(what, mask);
    };
    variant("ImageCount 0", [](skin::TsMaskData& k) { k.ImageCount = 0; });
    variant("ImageCount wider than the piece", [](skin::TsMaskData& k) { k.ImageCount = 20; });
    variant("MaskType -1", [](skin::TsMaskData& k) { k.MaskType = -1; });
    variant("empty rectangle", [](skin::TsMaskData& k) { k.R = TRect(4, 4, 4, 9); });
    variant("rectangle outside the image", [](skin::TsMaskData& k) { k.R = TRect(100, 100, 112, 112); });
    variant("no manager, no image", [](skin::TsMaskData& k) { k.Manager = nullptr; });
    variant("borders wider than the frame", [](skin::TsMaskData& k) { k.WL = 30; });
    const std::vector<std::string> ground(8, std::string(8, '.'));
    const masktest::Legend letters{{'.', Ground}};
    for (const auto& [what, mask] : masks) {
        SCOPED_TRACE(what);
        auto b = Filled(8, 8, Ground);
        TRect r(0, 0, 8, 8);
        skin::PaintSkinMask(b.get(), r, 0, skin::EmptyBgCacheInfo, mask, 0, 1);
        // Borders matter to the nine-part painter only.
        if (std::string(what) != "borders wider than the frame") {
            skin::DrawSkinMask(b.get(), TPoint(0, 0), 0, 1, mask, skin::EmptyBgCacheInfo);
            skin::DrawSkinMask(b.get(), TPoint(0, 0), 0, 2, mask, skin::EmptyBgCacheInfo);
            skin::DrawMaskPieceToBitmap(b.get(), r, skin::EmptyBgCacheInfo, 0, mask);
            skin::PaintBorderStretched(b.get(), nullptr, true, 0, mask);
            skin::TAOR rects;
            skin::CollectKeyColorRects(rects, 8, mask, false, 0);
            EXPECT_TRUE(rects.empty());
        }
        EXPECT_EQ(masktest::Rows(b.get(), letters), ground);
        EXPECT_EQ(r, TRect(0, 0, 8, 8));
    }
    // Bad bitmaps and rectangles with a good mask.
    for (const TRect& r : {TRect(0, 0, 1, 8), TRect(5, 5, 2, 2), TRect(20, 20, 28, 28), TRect(0, 0, 0, 0)}) {
        auto b = Filled(8, 8, Ground);
        skin::PaintSkinMask(b.get(), r, 0, skin::EmptyBgCacheInfo, good.Mask, 3, 1);
        EXPECT_EQ(masktest::Rows(b.get(), letters), ground);
    }
    // The texture painters paint any size from one pixel.
    for (const TRect& r : {TRect(5, 5, 2, 2), TRect(20, 20, 28, 28), TRect(0, 0, 0, 0)}) {
        auto b = Filled(8, 8, Ground);
        TRect left = r;
        skin::DrawMaskPieceToBitmap(b.get(), left, skin::EmptyBgCacheInfo, 0, good.Mask);
        skin::DrawMaskPieceOnCanvas(b->Canvas(), left, nullptr, 0, good.Mask);
        skin::PaintMaskOver(r, TRect(0, 0, 0, 0), b.get(), skin::EmptyBgCacheInfo, good.Mask);
        EXPECT_EQ(masktest::Rows(b.get(), letters), ground);
    }
    TRect r(0, 0, 8, 8);
    skin::PaintSkinMask(nullptr, r, 0, skin::EmptyBgCacheInfo, good.Mask, 0, 1);
    skin::DrawSkinMask(nullptr, TPoint(0, 0), 0, 1, good.Mask, skin::EmptyBgCacheInfo);
    skin::DrawMaskPieceToBitmap(nullptr, r, skin::EmptyBgCacheInfo, 0, good.Mask);
    skin::DrawMaskPieceOnCanvas(nullptr, r, nullptr, 0, good.Mask);
    skin::PaintBorderStretched(nullptr, nullptr, true, 0, good.Mask);
    skin::PaintMaskOver(r, r, nullptr, skin::EmptyBgCacheInfo, good.Mask);
    skin::SkinBorderRegion(0, 0, 7, true, good.Mask, nullptr, nullptr, 5, 5, 0, 0, 7);
    auto dot = Filled(1, 1, Ground);
    skin::PaintBorderStretched(dot.get(), nullptr, true, 0, good.Mask);
    skin::PaintSkinMask(dot.get(), TRect(0, 0, 1, 1), 0, skin::EmptyBgCacheInfo, good.Mask, 0, 1);
    EXPECT_EQ(Px(dot.get(), 0, 0), Ground);
}

namespace {

// Sections with caption colours; STATES 2 gives CAPTION its own hot group, STATES 1 copies the normal one.
const char* const CaptionSkin = "[GLOBALINFO]\nVERSION=7.5\n"
                                "[CAPTION]\nSTATES=2\nFONTCOLOR=0x563412\nTCLEFT=0x8E3C0A\nTCTOP=-1\n"
                                "TCRIGHT=-1\nTCBOTTOM=0x2B5A1E\nHOTFONTCOLOR=0x6D4C2B\nHOTTCLEFT=-1\n"
                                "HOTTCTOP=-1\nHOTTCRIGHT=-1\nHOTTCBOTTOM=-1\n"
                                "[PLAIN]\nSTATES=1\nFONTCOLOR=0x1A2B3C\nHOTFONTCOLOR=0x6D4C2B\n";

std::unique_ptr<skin::TsSkinManager> CaptionManager() {
    auto manager = std::make_unique<skin::TsSkinManager>(nullptr);
    vcl::TStringList lines;
    lines.SetText(CaptionSkin);
    vcl::TMemIniFile ini;
    ini.SetCaseSensitive(true);
    ini.SetStrings(&lines);
    manager->LoadSkinTables(ini, {"", nullptr});
    return manager;
}

// How dark the text makes each pixel of a W x H rectangle (255 - coverage), drawn black on white here.
std::vector<int> Darkness(vcl::TBitmap* Like, const std::string& Text, int W, int H, UINT Format) {
    std::unique_ptr<vcl::TBitmap> ink(skin::CreateBitmap32(W, H));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            SetPx(ink.get(), x, y, 0xFFFFFFFF);
    ink->Canvas()->Font()->Assign(Like->Canvas()->Font());
    SetTextColor(ink->Canvas()->Handle(), 0);
    SetBkMode(ink->Canvas()->Handle(), TRANSPARENT);
    RECT r{0, 0, W, H};
    DrawTextA(ink->Canvas()->Handle(), Text.c_str(), -1, &r, Format);
    std::vector<int> a;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const uint32_t p = Px(ink.get(), x, y);
            a.push_back((p & 0xFFFFFF) == 0xFFFFFF
                            ? 256
                            : int(((p & 0xFF) + ((p >> 8) & 0xFF) + (p >> 16 & 0xFF)) / 3));
        }
    return a;
}

// Pixel (x, y) of the target after a copy in Colour (pixel order) drawn at (Dx, Dy) with darkness A.
void Expect(std::vector<uint32_t>& T, int W, int H, const std::vector<int>& A, int Dx, int Dy,
            uint32_t Colour) {
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int sx = x - Dx, sy = y - Dy;
            if (sx < 0 || sy < 0 || sx >= W || sy >= H || A[size_t(sy * W + sx)] == 256)
                continue;
            const int a = A[size_t(sy * W + sx)];
            uint32_t& t = T[size_t(y * W + x)];
            uint32_t out = 0xFF000000u;
            for (int s = 0; s < 24; s += 8) {
                const int tc = (t >> s) & 0xFF, c = (Colour >> s) & 0xFF;
                out |= uint32_t(((tc - c) * a + c * 256) >> 8) << s;
            }
            t = out;
        }
}

} // namespace

TEST(MaskPainters, DrawSkinTextWeighsEachCopyByCoverageInOrder) {
    auto manager = CaptionManager();
    const int caption = manager->FindSectionIndex("CAPTION"), plain = manager->FindSectionIndex("PLAIN");
    ASSERT_GE(caption, 0);
    const UINT format = DT_LEFT | DT_TOP | DT_SINGLELINE;
    const int W = 30, H = 16;
    auto b = Filled(W, H, Ground);
    const std::vector<int> a = Darkness(b.get(), "Hb", W, H, format);
    // Left contour, then bottom contour, then the text; top and right are -1.
    std::vector<uint32_t> expected(size_t(W * H), Ground);
    Expect(expected, W, H, a, -1, 0, 0x0A3C8E);
    Expect(expected, W, H, a, 0, 1, 0x1E5A2B);
    Expect(expected, W, H, a, 0, 0, 0x123456);
    skin::DrawSkinText(b.get(), "Hb", true, TRect(0, 0, W, H), format, caption, false, manager.get(), false);
    EXPECT_EQ(All(b.get()), expected);
    EXPECT_NE(std::count(expected.begin(), expected.end(), 0xFF123456u), 0) << "a fully covered pixel";

    // Without effects, hot: the hot font colour only; on a one-state section the normal colour.
    struct Case {
        int section;
        bool hot;
        uint32_t colour;
    };
    for (const Case& c :
         {Case{caption, true, 0x2B4C6D}, Case{plain, true, 0x3C2B1A}, Case{plain, false, 0x3C2B1A}}) {
        auto t = Filled(W, H, Ground);
        std::vector<uint32_t> e(size_t(W * H), Ground);
        Expect(e, W, H, a, 0, 0, c.colour);
        skin::DrawSkinText(t.get(), "Hb", true, TRect(0, 0, W, H), format, c.section, c.hot, manager.get(),
                           true);
        EXPECT_EQ(All(t.get()), e) << "section " << c.section << (c.hot ? " hot" : "");
    }

    // A rectangle hanging over the top-left corner skips the leading rows and columns.
    auto shifted = Filled(W, H, Ground);
    std::vector<uint32_t> e(size_t(W * H), Ground);
    Expect(e, W, H, a, -2, -3, 0x3C2B1A);
    skin::DrawSkinText(shifted.get(), "Hb", false, TRect(-2, -3, W - 2, H - 3), format, plain, false,
                       manager.get(), false);
    EXPECT_EQ(All(shifted.get()), e);

    // No text, or no valid section with the canvas's font colour.
    auto none = Filled(W, H, Ground);
    skin::DrawSkinText(none.get(), "", true, TRect(0, 0, W, H), format, caption, false, manager.get(), false);
    EXPECT_EQ(All(none.get()), std::vector<uint32_t>(size_t(W * H), Ground));
    none->Canvas()->Font()->SetColor(vcl::TColor(0x4D2E1F));
    std::vector<uint32_t> own(size_t(W * H), Ground);
    Expect(own, W, H, a, 0, 0, 0x1F2E4D);
    skin::DrawSkinText(none.get(), "Hb", true, TRect(0, 0, W, H), format, 999, false, manager.get(), false);
    EXPECT_EQ(All(none.get()), own);
}
