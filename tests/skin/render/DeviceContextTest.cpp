// The device-context routines, probed pixel by pixel on a bitmap's canvas.
#include <gtest/gtest.h>

#include "RenderKit.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/win32/win32.h"
#include "skin/render/acSurface32.h"

using namespace rendertest;
using vcl::TColor;
using vcl::TRect;

namespace {

constexpr uint32_t White = 0xFFFFFF, Mark = 0x563412; // pixels of colour value 0x123456

// The colour part of every pixel as a picture: '#' for Mark, '.' for white, '?' otherwise.
std::vector<std::string> Picture(vcl::TBitmap* b) {
    std::vector<std::string> rows;
    for (int y = 0; y < b->Height(); ++y) {
        std::string row;
        for (int x = 0; x < b->Width(); ++x) {
            const uint32_t p = Px(b, x, y) & 0xFFFFFF;
            row += p == Mark ? '#' : p == White ? '.' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace

TEST(DeviceContext, FillRectAndFillFrame) {
    auto b = Filled(6, 5, White);
    HDC dc = b->Canvas()->Handle();
    skin::FillRectDC(dc, TRect(1, 1, 3, 2), TColor(0x123456));
    EXPECT_EQ(Picture(b.get()), (std::vector<std::string>{"......", ".##...", "......", "......", "......"}));
    auto f = Filled(6, 5, White);
    // Left 1, bottom 1, right 2, top 1.
    skin::FillFrameDC(f->Canvas()->Handle(), TRect(0, 0, 6, 5), 1, TColor(0x123456), 1, 2, 1);
    EXPECT_EQ(Picture(f.get()), (std::vector<std::string>{"######", "#...##", "#...##", "#...##", "######"}));
}

TEST(DeviceContext, CopyFrameCopiesOnlyTheFrame) {
    auto src = Filled(5, 4, Mark), dst = Filled(7, 5, White);
    skin::CopyFrameDC(dst->Canvas()->Handle(), 1, 1, 1, 0, 0, src->Canvas()->Handle(), 4, 5);
    EXPECT_EQ(Picture(dst.get()),
              (std::vector<std::string>{".......", ".#####.", ".#...#.", ".#...#.", ".#####."}));
}

TEST(DeviceContext, BevelFramesCountWidthDown) {
    auto b = Filled(5, 5, White);
    int32_t width = 2;
    skin::DrawBevelFrame(b->Canvas()->Handle(), TRect(0, 0, 5, 5), TColor(0x123456), width, TColor(0));
    EXPECT_EQ(width, 0);
    // Light top and left, dark (black, '?') bottom and right; two nested frames.
    EXPECT_EQ(Picture(b.get()), (std::vector<std::string>{"####?", "###??", "##.??", "#????", "?????"}));
}

TEST(DeviceContext, DottedFrame) {
    auto b = Filled(7, 4, White);
    skin::DrawDottedFrame(b->Canvas(), TRect(0, 0, 7, 4), TColor(0), TColor(0x123456));
    // Every third pixel (and row) from the corner in Colour1 ('#'), the one before it in Colour2 (black,
    // '?').
    EXPECT_EQ(Picture(b.get()), (std::vector<std::string>{"#.?#.?#", ".......", "?.....?", "#.?#.?#"}));
}

TEST(DeviceContext, ExcludeGraphicChildrenKeepsTheirBoundsUnpainted) {
    vcl::TPanel panel(nullptr);
    panel.SetBounds(0, 0, 6, 4);
    auto* shape = new vcl::TShape(&panel);
    shape->SetParent(&panel);
    shape->SetBounds(1, 1, 2, 2);
    auto* hidden = new vcl::TShape(&panel);
    hidden->SetParent(&panel);
    hidden->SetBounds(4, 0, 2, 2);
    hidden->SetVisible(false);
    auto b = Filled(6, 4, White);
    HDC dc = b->Canvas()->Handle();
    const int saved = SaveDC(dc);
    skin::ExcludeGraphicChildren(dc, &panel, 1, 0); // moved one row down
    skin::FillRectDC(dc, TRect(0, 0, 6, 4), TColor(0x123456));
    RestoreDC(dc, saved);
    EXPECT_EQ(Picture(b.get()), (std::vector<std::string>{"######", "######", "#..###", "#..###"}));
}
