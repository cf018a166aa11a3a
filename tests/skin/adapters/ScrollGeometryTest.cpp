// Where the thumb sits, which part a point hits and what a thumb drag sends: one geometry for all three.
#include <gtest/gtest.h>

#include <climits>

#include "skin/adapters/acSBUtils_Scroll.h"

namespace {

using skin::TacScrollBar;
using skin::TacThumb;

// Checks the scroll bar arithmetic on plain bar descriptions, with no window involved. MakeBar
// fills a TacScrollBar, and the tests feed it to the functions that place the thumb, name the part
// under a point, turn a drag offset into a position and resolve the bar's sizes. Most cases share
// one set of figures: range 0..99, page 10 and a 300-pixel bar with 16-pixel arrows, which give a
// 268-pixel track and a 27-pixel thumb, so a number in one test can be checked against another.
constexpr int32_t Arrow = 16;

// Both sizes are positive and therefore taken as pixels, which keeps the expected numbers
// independent of the system metrics. MinThumbSize stays as constructed, and the minimum thumb case
// relies on that.
TacScrollBar MakeBar(uint16_t Type, int Min, int Max, UINT Page, int Pos) {
    TacScrollBar bar;
    bar.BarType = Type;
    bar.ArrowLength = Arrow;
    bar.BarThickness = 16;
    bar.ScrollInfo.nMin = Min;
    bar.ScrollInfo.nMax = Max;
    bar.ScrollInfo.nPage = Page;
    bar.ScrollInfo.nPos = Pos;
    bar.ScrollInfo.nTrackPos = Pos == 0 ? 77 : 0; // never read for the place
    return bar;
}

// The expected pair is the length, then the start. The start counts from the beginning of the bar,
// so it includes the first arrow and is 16 even when no thumb fits.
struct ThumbCase {
    const char* what;
    int min, max;
    UINT page;
    int pos;
    int32_t barLength;
    TacThumb expected;
};

TEST(ScrollGeometry, ThumbLengthAndStart) {
    // Page 0 scrolls like page 1: at position 99 the thumb covers the whole room, 268 - 16 = 252,
    // so the divisor is 99 and not 100. A page of 1 in 10000 would round to a length of 0 and is
    // raised to 10. A 40-pixel bar leaves a track of 8, less than that minimum, so the thumb
    // vanishes instead of overlapping an arrow.
    const ThumbCase cases[] = {
        // T = 268, N = 100: length MulDiv(10, 268, 100) = 27, offset MulDiv(50, 241, 90) = 134.
        {"middle", 0, 99, 10, 50, 300, {27, Arrow + 134}},
        {"first position", 0, 99, 10, 0, 300, {27, Arrow}},
        {"last position", 0, 99, 10, 90, 300, {27, Arrow + 241}},
        {"position beyond the end is clamped", 0, 99, 10, 500, 300, {27, Arrow + 241}},
        {"nMin counts", 100, 199, 10, 150, 300, {27, Arrow + 134}},
        {"small page: minimum thumb", 0, 9999, 1, 0, 300, {10, Arrow}},
        {"nPage 0: arrow length, no minimum", 0, 99, 0, 0, 300, {Arrow, Arrow}},
        {"nPage 0 at the end", 0, 99, 0, 99, 300, {Arrow, Arrow + 268 - Arrow}},
        {"N not positive, nPage 0", 10, 5, 0, 0, 300, {Arrow, Arrow}},
        {"N not positive", 10, 5, 4, 7, 300, {0, Arrow}},
        {"N wraps below zero", INT_MIN, INT_MAX, 4, 7, 300, {0, Arrow}},
        {"nPage = N: nothing to scroll", 0, 99, 100, 0, 300, {0, Arrow}},
        {"N = 1, nPage 0", 3, 3, 0, 3, 300, {0, Arrow}},
        {"bar shorter than two arrows", 0, 99, 10, 50, 20, {0, Arrow}},
        {"track shorter than the thumb", 0, 99, 10, 50, 40, {0, Arrow}},
    };
    for (const ThumbCase& c : cases) {
        const TacThumb t = skin::ThumbGeometry(MakeBar(SB_HORZ, c.min, c.max, c.page, c.pos), c.barLength);
        EXPECT_EQ(t.Length, c.expected.Length) << c.what;
        EXPECT_EQ(t.Start, c.expected.Start) << c.what;
    }
}

TEST(ScrollGeometry, PartAtPointOnBothBars) {
    // Thumb of the horizontal bar: [150, 177) from the bar's start.
    const TacScrollBar h = MakeBar(SB_HORZ, 0, 99, 10, 50);
    // The bar starts at 100, so its thumb covers x from 250 up to but not including 277. Every
    // edge is tested on both sides, because the right and bottom edges are exclusive.
    const vcl::TRect hr{100, 200, 400, 216};
    struct Case {
        int x, y, part;
    };
    const Case hcases[] = {
        {100, 205, skin::sbpLineUp},   {115, 205, skin::sbpLineUp},   {116, 205, skin::sbpPageUp},
        {249, 205, skin::sbpPageUp},   {250, 205, skin::sbpThumb},    {276, 205, skin::sbpThumb},
        {277, 205, skin::sbpPageDown}, {383, 205, skin::sbpPageDown}, {384, 205, skin::sbpLineDown},
        {399, 215, skin::sbpLineDown}, {400, 205, skin::sbpNone},     {99, 205, skin::sbpNone},
        {250, 199, skin::sbpNone},     {250, 216, skin::sbpNone},
    };
    for (const Case& c : hcases)
        EXPECT_EQ(skin::ScrollPartAtPoint(h, hr, {c.x, c.y}), c.part) << c.x << "," << c.y;

    const TacScrollBar v = MakeBar(SB_VERT, 0, 99, 10, 0);
    const vcl::TRect vr{50, 0, 66, 300};
    const Case vcases[] = {
        {55, 0, skin::sbpLineUp},    {55, 16, skin::sbpThumb},     {55, 42, skin::sbpThumb},
        {55, 43, skin::sbpPageDown}, {55, 290, skin::sbpLineDown}, {49, 100, skin::sbpNone},
    };
    for (const Case& c : vcases)
        EXPECT_EQ(skin::ScrollPartAtPoint(v, vr, {c.x, c.y}), c.part) << c.x << "," << c.y;
}

// Twenty pixels cannot hold two 16-pixel arrows, so the bar splits at 10: 9 is the first arrow and
// 10 the second. With the page equal to the range there is no thumb, and the space between the
// arrows hits nothing.
TEST(ScrollGeometry, ShortBarIsTwoHalvesAndFullThumbLeavesOnlyArrows) {
    const vcl::TRect shortBar{0, 0, 20, 16};
    const TacScrollBar bar = MakeBar(SB_HORZ, 0, 99, 10, 50);
    EXPECT_EQ(skin::ScrollPartAtPoint(bar, shortBar, {9, 5}), skin::sbpLineUp);
    EXPECT_EQ(skin::ScrollPartAtPoint(bar, shortBar, {10, 5}), skin::sbpLineDown);

    const TacScrollBar everything = MakeBar(SB_HORZ, 0, 99, 100, 0);
    const vcl::TRect r{0, 0, 300, 16};
    EXPECT_EQ(skin::ScrollPartAtPoint(everything, r, {150, 5}), skin::sbpNone);
    EXPECT_EQ(skin::ScrollPartAtPoint(everything, r, {5, 5}), skin::sbpLineUp);
}

TEST(ScrollGeometry, DragPositions) {
    // Track 268, thumb 27: room 241.
    struct Case {
        const char* what;
        uint16_t type;
        int min, max;
        UINT page;
        int offset;
        int expected;
    };
    // A vertical bar scales to one position more than a horizontal one along the whole track, not
    // just at its end: offset 200 gives 200 * 91 / 241 = 75.5, rounded to 76, where a scale of 90
    // would give 75.
    const Case cases[] = {
        {"horizontal start", SB_HORZ, 0, 99, 10, 0, 0},
        {"horizontal end: R - nPage + 1", SB_HORZ, 0, 99, 10, 241, 90},
        {"vertical end: R - nPage + 2", SB_VERT, 0, 99, 10, 241, 91},
        {"vertical before the end", SB_VERT, 0, 99, 10, 200, 76},
        {"nMin added", SB_HORZ, 1000, 1099, 10, 241, 1090},
        {"vertical end with nMin", SB_VERT, 1000, 1099, 10, 241, 1091},
        {"middle", SB_HORZ, 0, 99, 10, 120, 45},
        {"empty range: pixels", SB_HORZ, 5, 5, 0, 7, 12},
        {"large range", SB_HORZ, 0, 999999, 10, 241, 999990},
    };
    for (const Case& c : cases) {
        const TacScrollBar bar = MakeBar(c.type, c.min, c.max, c.page, c.min);
        EXPECT_EQ(skin::ThumbDragPosition(bar, c.offset, 268, 27), c.expected) << c.what;
    }
    // A thumb filling the track cannot move: the position stays.
    const TacScrollBar stuck = MakeBar(SB_VERT, 0, 99, 10, 33);
    // The room is 27 - 27 = 0 and would be the divisor, so this case has to be answered before any
    // scaling.
    EXPECT_EQ(skin::ThumbDragPosition(stuck, 0, 27, 27), 33);
}

// A second argument of 1 reads BarThickness and 0 reads ArrowLength. A positive field is a size in
// pixels, a negative one a multiple of the system metric, so -3 means three times SM_CXHSCROLL.
// Untouched fields give the metric once.
TEST(ScrollGeometry, MetricsFromFieldsOrSystemMultiples) {
    TacScrollBar bar;
    bar.BarType = SB_VERT;
    EXPECT_EQ(skin::ScrollBarMetric(bar, 1, false), GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(skin::ScrollBarMetric(bar, 0, false), GetSystemMetrics(SM_CXHSCROLL));
    bar.BarThickness = -2;
    bar.ArrowLength = -3;
    EXPECT_EQ(skin::ScrollBarMetric(bar, 1, false), 2 * GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(skin::ScrollBarMetric(bar, 0, true), 3 * GetSystemMetrics(SM_CXHSCROLL));
    bar.BarThickness = 9;
    bar.ArrowLength = 11;
    EXPECT_EQ(skin::ScrollBarMetric(bar, 1, false), 9);
    EXPECT_EQ(skin::ScrollBarMetric(bar, 0, true), 11);
}

} // namespace
