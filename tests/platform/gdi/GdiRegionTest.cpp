/*
 * Checks region functions against simple models that decide pixel by pixel what a region should
 * contain. Random regions are built side by side with a set of their pixels, combined in both
 * forms, and compared through PtInRegion, the bounding box, RectInRegion and the rectangle list.
 * Ellipses and polygons are compared with formulas evaluated at pixel centres, and painting with
 * pictures of the expected result. Rectangles are half-open throughout: left and top belong to
 * them, right and bottom do not. The tests own the regions they create and delete them themselves,
 * since combining or painting does not take them over.
 */
#include "GdiTestUtil.h"

#include <cmath>
#include <random>
#include <set>

using namespace gditest;

namespace {

constexpr int kSpan = 24; // random rectangles live in [0, kSpan) x [0, kSpan)
using PixelSet = std::set<std::pair<int, int>>;

// Looks two pixels beyond the span on each side, from -2 to 25, so a region that spills over its
// edges is noticed too.
PixelSet Pixels(HRGN rgn) {
    PixelSet out;
    for (int y = -2; y < kSpan + 2; ++y)
        for (int x = -2; x < kSpan + 2; ++x)
            if (PtInRegion(rgn, x, y))
                out.insert({x, y});
    return out;
}

std::vector<RECT> RectsOf(HRGN rgn) {
    // Called without a buffer, GetRegionData answers with the size it needs; the second call fills
    // a buffer of that size.
    DWORD size = GetRegionData(rgn, 0, nullptr);
    std::vector<char> buf(size);
    auto* data = reinterpret_cast<RGNDATA*>(buf.data());
    EXPECT_EQ(GetRegionData(rgn, size, data), size);
    const RECT* r = reinterpret_cast<const RECT*>(data->Buffer);
    // Copies the rectangles out, as the buffer they lie in is freed on return.
    return std::vector<RECT>(r, r + data->rdh.nCount);
}

// The normal form: bands top to bottom, rectangles of a band left to right, nothing overlapping or
// touching within a band, and no two touching bands with the same rectangles.
void ExpectNormalForm(HRGN rgn) {
    std::vector<RECT> rects = RectsOf(rgn);
    size_t i = 0;
    const RECT* prevBandFirst = nullptr;
    size_t prevBandCount = 0;
    while (i < rects.size()) {
        size_t j = i;
        // Rectangles with the same top form one band, from i up to but not including j.
        while (j < rects.size() && rects[j].top == rects[i].top) {
            ASSERT_EQ(rects[j].bottom, rects[i].bottom) << "one band, one height";
            ASSERT_LT(rects[j].left, rects[j].right);
            if (j > i) {
                // Strictly less: rectangles that merely touch, such as columns 0-3 and 3-5, have
                // to appear as one.
                ASSERT_LT(rects[j - 1].right, rects[j].left) << "sorted, apart and merged";
            }
            ++j;
        }
        if (prevBandFirst) {
            ASSERT_LE(prevBandFirst->bottom, rects[i].top) << "bands do not overlap";
            // Only bands that touch and have equally many rectangles can be alike. For example,
            // {0,0,4,2} followed by {0,2,4,5} breaks the rule, because it should be {0,0,4,5}.
            if (prevBandFirst->bottom == rects[i].top && prevBandCount == j - i) {
                bool same = true;
                for (size_t k = 0; k < prevBandCount; ++k)
                    same = same && prevBandFirst[k].left == rects[i + k].left &&
                           prevBandFirst[k].right == rects[i + k].right;
                ASSERT_FALSE(same) << "equal touching bands are merged";
            }
        }
        // Points into rects, which is not changed after it is filled, so the pointer stays valid
        // for the next band.
        prevBandFirst = &rects[i];
        prevBandCount = j - i;
        i = j;
    }
}

// Joins up to four random rectangles and adds the same pixels to the set, which must be empty on
// entry to match the region. The caller deletes the result.
HRGN RandomRegion(std::mt19937& rng, PixelSet& pixels) {
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    // Zero pieces is a possible draw, so empty regions are combined as well.
    int n = int(rng() % 5);
    for (int k = 0; k < n; ++k) {
        int l = int(rng() % kSpan), t = int(rng() % kSpan);
        // Cuts the size at the span: a left edge of 20 with a drawn width of 9 becomes 4 wide. A
        // width or height of 0 is allowed and adds nothing on either side.
        int w = std::min(int(rng() % 10), kSpan - l), h = std::min(int(rng() % 10), kSpan - t);
        HRGN piece = CreateRectRgn(l, t, l + w, t + h);
        CombineRgn(r, r, piece, RGN_OR);
        DeleteObject(piece);
        for (int y = t; y < t + h; ++y)
            for (int x = l; x < l + w; ++x)
                pixels.insert({x, y});
    }
    return r;
}

int Complexity(const PixelSet& s, HRGN r) {
    // Emptiness is taken from the pixel set, not from the region under test; otherwise the
    // rectangle count separates simple from complex.
    return s.empty() ? NULLREGION : RectsOf(r).size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

} // namespace

TEST(RegionAlgebra, AgreesWithPixelSetsOnRandomRectangles) {
    // A fixed seed repeats the same regions on each run, so the round number in a failure message
    // is enough to find the case again.
    std::mt19937 rng(2024);
    for (int round = 0; round < 300; ++round) {
        PixelSet a, b;
        HRGN ra = RandomRegion(rng, a), rb = RandomRegion(rng, b);
        ASSERT_EQ(Pixels(ra), a);
        ExpectNormalForm(ra);
        struct Mode {
            int mode;
            // The mode as a truth function: whether a pixel is in the result, given whether it is
            // in the first and in the second region.
            bool (*in)(bool, bool);
        } modes[] = {{RGN_AND, [](bool x, bool y) { return x && y; }},
                     {RGN_OR, [](bool x, bool y) { return x || y; }},
                     {RGN_XOR, [](bool x, bool y) { return x != y; }},
                     {RGN_DIFF, [](bool x, bool y) { return x && !y; }},
                     {RGN_COPY, [](bool x, bool) { return x; }}};
        for (const Mode& m : modes) {
            PixelSet want;
            for (int y = -2; y < kSpan + 2; ++y)
                for (int x = -2; x < kSpan + 2; ++x)
                    if (m.in(a.count({x, y}) > 0, b.count({x, y}) > 0))
                        want.insert({x, y});
            HRGN out = CreateRectRgn(0, 0, 0, 0);
            int kind = CombineRgn(out, ra, rb, m.mode);
            ASSERT_EQ(Pixels(out), want) << "round " << round << " mode " << m.mode;
            ExpectNormalForm(out);
            ASSERT_EQ(kind, Complexity(want, out));
            // The same set built another way compares equal: the form is canonical.
            HRGN other = CreateRectRgn(0, 0, 0, 0);
            // AND, OR and XOR give the same set with their operands swapped. DIFF does not, and
            // COPY ignores its second operand, so for those the result is combined with itself
            // instead.
            if (m.mode == RGN_AND || m.mode == RGN_OR || m.mode == RGN_XOR)
                CombineRgn(other, rb, ra, m.mode);
            else
                CombineRgn(other, out, out, RGN_AND);
            ASSERT_TRUE(EqualRgn(out, other));
            RECT box{};
            GetRgnBox(out, &box);
            if (!want.empty()) {
                int l = INT32_MAX, t = INT32_MAX, r = INT32_MIN, bm = INT32_MIN;
                for (auto [x, y] : want) {
                    l = std::min(l, x);
                    t = std::min(t, y);
                    // The box's right and bottom are exclusive, so they lie one past the last
                    // pixel.
                    r = std::max(r, x + 1);
                    bm = std::max(bm, y + 1);
                }
                ASSERT_EQ(box.left, l);
                ASSERT_EQ(box.top, t);
                ASSERT_EQ(box.right, r);
                ASSERT_EQ(box.bottom, bm);
            }
            // RectInRegion against the pixels.
            int l = int(rng() % kSpan), t = int(rng() % kSpan);
            // One to six pixels each way, so the probe is not empty, though it may reach past the
            // span.
            RECT probe{l, t, l + int(rng() % 6) + 1, t + int(rng() % 6) + 1};
            bool hit = false;
            for (auto [x, y] : want)
                hit = hit || (x >= probe.left && x < probe.right && y >= probe.top && y < probe.bottom);
            ASSERT_EQ(bool(RectInRegion(out, &probe)), hit);
            DeleteObject(out);
            DeleteObject(other);
        }
        // Moving the region moves every pixel.
        OffsetRgn(ra, 3, -2);
        PixelSet moved;
        for (auto [x, y] : a)
            if (x + 3 < kSpan + 2 && y - 2 >= -2)
                moved.insert({x + 3, y - 2});
        ASSERT_EQ(Pixels(ra), moved);
        DeleteObject(ra);
        DeleteObject(rb);
    }
}

TEST(RegionAlgebra, CombineRgnRefusesMissingRegions) {
    HRGN a = CreateRectRgn(0, 0, 2, 2), d = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(d, a, nullptr, RGN_OR), ERROR);
    // RGN_COPY reads only the first source, so a missing second one is accepted here while RGN_OR
    // refuses it.
    EXPECT_EQ(CombineRgn(d, a, nullptr, RGN_COPY), SIMPLEREGION);
    // 9 is none of the five combine modes.
    EXPECT_EQ(CombineRgn(d, a, a, 9), ERROR);
    EXPECT_EQ(CombineRgn(nullptr, a, a, RGN_AND), ERROR);
    RECT box{};
    EXPECT_EQ(GetRgnBox(nullptr, &box), ERROR);
    EXPECT_EQ(OffsetRgn(nullptr, 1, 1), ERROR);
    EXPECT_FALSE(PtInRegion(nullptr, 0, 0));
    DeleteObject(a);
    DeleteObject(d);
}

TEST(RegionData, RoundTripsThroughExtCreateRegion) {
    // Cutting out an ellipse leaves a region of many rectangles, so the round trip carries more
    // than one band.
    HRGN a = CreateRectRgn(0, 0, 10, 10), hole = CreateEllipticRgn(2, 2, 8, 8);
    CombineRgn(a, a, hole, RGN_DIFF);
    DWORD size = GetRegionData(a, 0, nullptr);
    ASSERT_GT(size, sizeof(RGNDATAHEADER));
    std::vector<char> buf(size);
    auto* data = reinterpret_cast<RGNDATA*>(buf.data());
    // One byte short must give 0, not a partial list.
    EXPECT_EQ(GetRegionData(a, size - 1, data), 0u) << "too small";
    ASSERT_EQ(GetRegionData(a, size, data), size);
    EXPECT_EQ(data->rdh.iType, DWORD(RDH_RECTANGLES));
    EXPECT_EQ(data->rdh.rcBound.right, 10);
    HRGN b = ExtCreateRegion(nullptr, size, data);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(EqualRgn(a, b));
    // Translated through the transform.
    XFORM xf{1, 0, 0, 1, 5, -1};
    HRGN c = ExtCreateRegion(&xf, size, data);
    OffsetRgn(b, 5, -1);
    EXPECT_TRUE(EqualRgn(b, c));
    // Counts that run past the data are refused.
    data->rdh.nCount += 1;
    EXPECT_EQ(ExtCreateRegion(nullptr, size, data), nullptr);
    for (HRGN r : {a, hole, b, c})
        DeleteObject(r);
}

TEST(ShapeRegions, EllipsesFollowThePixelCentreRule) {
    const RECT boxes[] = {{0, 0, 7, 5},  {0, 0, 8, 8}, {1, 2, 12, 5},
                          {3, 3, 4, 10}, {0, 0, 2, 2}, {5, 5, 5, 9}};
    for (const RECT& b : boxes) {
        HRGN r = CreateEllipticRgnIndirect(&b);
        int64_t w = b.right - b.left, h = b.bottom - b.top;
        for (int y = -1; y < 14; ++y)
            for (int x = -1; x < 14; ++x) {
                // Twice the distance from the pixel centre to the box centre, which keeps
                // everything in whole numbers even when the box's centre falls on a half.
                int64_t X = 2 * x + 1 - b.left - b.right, Y = 2 * y + 1 - b.top - b.bottom;
                // The ellipse equation multiplied out to avoid division, with points on the curve
                // counted as inside. In the 8x8 box, pixel (0,0) has X = Y = -7 and gives 6272 >
                // 4096, so it is out; (0,2) gives 3712 and is in. An empty box contains nothing.
                bool in = w > 0 && h > 0 && X * X * h * h + Y * Y * w * w <= w * w * h * h;
                ASSERT_EQ(bool(PtInRegion(r, x, y)), in)
                    << x << "," << y << " in " << b.left << "," << b.top << "," << b.right << "," << b.bottom;
            }
        DeleteObject(r);
    }
}

TEST(ShapeRegions, RoundRectanglesCutTheirCornersAlongQuarterEllipses) {
    // The corners are quarters of a 6x4 ellipse, 3 wide and 2 high. Pixel (0,0) gives (2.5/3)² +
    // (1.5/2)² = 1.26 and is cut; its neighbours (1,0) and (0,1) give 0.81 and 0.76 and stay.
    HRGN r = CreateRoundRectRgn(0, 0, 10, 7, 6, 4);
    Rows rows;
    for (int y = 0; y < 7; ++y) {
        std::string row;
        for (int x = 0; x < 10; ++x)
            row += PtInRegion(r, x, y) ? '#' : '.';
        rows.push_back(row);
    }
    EXPECT_EQ(rows, (Rows{".########.", "##########", "##########", "##########", "##########", "##########",
                          ".########."}));
    DeleteObject(r);
    r = CreateRoundRectRgn(0, 0, 12, 12, 12, 12);
    HRGN e = CreateEllipticRgn(0, 0, 12, 12);
    EXPECT_TRUE(EqualRgn(r, e)) << "corners as large as the box make an ellipse";
    DeleteObject(r);
    DeleteObject(e);
}

TEST(ShapeRegions, PolygonsFillPixelCentresInEitherFillMode) {
    std::mt19937 rng(5);
    for (int round = 0; round < 60; ++round) {
        // Three to eight random corners, so outlines may cross themselves, which is where the two
        // fill modes can differ.
        int n = 3 + int(rng() % 6);
        std::vector<POINT> pts(static_cast<size_t>(n));
        for (POINT& p : pts)
            p = POINT{LONG(rng() % 20), LONG(rng() % 20)};
        for (int mode : {ALTERNATE, WINDING}) {
            HRGN r = CreatePolygonRgn(pts.data(), n, mode);
            for (int y = -1; y < 21; ++y)
                for (int x = -1; x < 21; ++x) {
                    // Corners have whole coordinates and centres end in .5, so the scan line
                    // through a centre does not pass through a corner.
                    double xc = x + 0.5, yc = y + 0.5;
                    int crossings = 0, winding = 0;
                    for (int i = 0; i < n; ++i) {
                        POINT a = pts[size_t(i)], b = pts[size_t((i + 1) % n)];
                        // A level edge is never crossed by that line, and would divide by zero
                        // below.
                        if (a.y == b.y)
                            continue;
                        // Taken before the swap, which puts the upper end first and so loses the
                        // direction of the edge.
                        int dir = a.y < b.y ? 1 : -1;
                        if (a.y > b.y)
                            std::swap(a, b);
                        if (yc < a.y || yc >= b.y)
                            continue;
                        double xi = a.x + (yc - a.y) * (b.x - a.x) / double(b.y - a.y);
                        // Counts crossings at or to the left of the centre, so a centre lying on a
                        // left edge is inside and one on a right edge is outside. In the triangle
                        // (0,0), (4,4), (0,4), pixel (1,1) crosses at 0 and at 1.5 exactly: two
                        // crossings, so it is out.
                        if (xi <= xc) {
                            ++crossings;
                            winding += dir;
                        }
                    }
                    // An area the outline goes round twice in the same direction has two crossings
                    // and a winding of 2: empty in ALTERNATE, filled in WINDING.
                    bool in = mode == ALTERNATE ? crossings % 2 == 1 : winding != 0;
                    ASSERT_EQ(bool(PtInRegion(r, x, y)), in)
                        << "round " << round << " mode " << mode << " at " << x << "," << y;
                }
            DeleteObject(r);
        }
    }
}

TEST(RegionPainting, FillFrameAndPaintRegions) {
    // An L shape: a 6x2 bar over a 2x4 stem.
    HRGN l = CreateRectRgn(0, 0, 6, 2), stem = CreateRectRgn(0, 2, 2, 6);
    CombineRgn(l, l, stem, RGN_OR);
    const uint32_t paper = Px(RGB(255, 255, 255));
    Dib d(7, 7, paper);
    // The frame is the region without the pixels whose neighbours on both axes are in it too.
    // Pixel (1,1) has all four and stays clear; (2,1) has nothing below it and is drawn.
    FrameRgn(d.dc, l, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), 1, 1);
    // Erosion is by whole columns and rows: the inner corner pixel keeps its neighbours on both axes.
    EXPECT_EQ(d.Ink(paper),
              (Rows{"######.", "#.####.", "##.....", "##.....", "##.....", "##.....", "......."}));
    d.Fill(paper);
    HRGN box = CreateRectRgn(0, 0, 7, 7);
    // The frame is 2 columns wide at the sides but only 1 row high at top and bottom, which shows
    // that width and height are not mixed up.
    FrameRgn(d.dc, box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), 2, 1);
    EXPECT_EQ(d.Ink(paper),
              (Rows{"#######", "##...##", "##...##", "##...##", "##...##", "##...##", "#######"}));
    d.Fill(paper);
    // Logical (-1,-1) becomes device (0,0), so the stem at columns 0-1 and rows 2-5 appears one
    // pixel further right and down.
    SetWindowOrgEx(d.dc, -1, -1, nullptr); // regions are in logical coordinates when painted
    SelectObject(d.dc, GetStockObject(BLACK_BRUSH));
    PaintRgn(d.dc, stem);
    EXPECT_EQ(d.Ink(paper),
              (Rows{".......", ".......", ".......", ".##....", ".##....", ".##....", ".##...."}));
    InvertRgn(d.dc, stem);
    // Inverting black with alpha 0 gives white with alpha 255.
    EXPECT_EQ(d.Map({{paper, '.'}, {0xFFFFFFFF, 'W'}}),
              (Rows{".......", ".......", ".......", ".WW....", ".WW....", ".WW....", ".WW...."}));
    // Takes the black brush out of the device context again; stock objects need no deleting,
    // unlike the three regions.
    SelectObject(d.dc, GetStockObject(WHITE_BRUSH));
    for (HRGN r : {l, stem, box})
        DeleteObject(r);
}
