/*
 * Checks shape, line, edge and frame-control drawing pixel by pixel. A test draws into a small
 * memory bitmap filled with a known colour, then compares either the whole picture as rows of
 * characters or chosen pixels. Several shape tests share a bitmap whose DC already holds a red
 * brush and a black pen, so outline, filling and untouched ground stay distinct. Comparisons use
 * whole 32-bit values, so a changed alpha byte counts as a different pixel.
 */
#include "GdiTestUtil.h"

#include <algorithm>

using namespace gditest;

namespace {

// Px turns the COLORREF byte order into 0x00RRGGBB, so this blue is 0x000000FF. A pixel written
// with another alpha would miss the legend and show as '?'.
const uint32_t kBack = Px(RGB(0, 0, 255));
const uint32_t kPen = Px(RGB(0, 0, 0));
const uint32_t kBrush = Px(RGB(255, 0, 0));
const std::map<uint32_t, char> kLegend{{kBack, '.'}, {kPen, '#'}, {kBrush, 'r'}};

// A DC with a red brush and a black pen of the given width (0: the null pen).
struct Shape : Dib {
    Shape(int w, int h, int penWidth = 1) : Dib(w, h, kBack) {
        // The brush and pen handles are not stored: the DC holds them until the destructor takes
        // them out. A test that selects another pen or brush here must put this one back, or the
        // destructor deletes the wrong object.
        SelectObject(dc, CreateSolidBrush(RGB(255, 0, 0)));
        SelectObject(dc, penWidth ? CreatePen(PS_SOLID, penWidth, 0) : GetStockObject(NULL_PEN));
    }
    ~Shape() {
        // SelectObject returns the object it replaces, so selecting a stock object first takes
        // ours out of the DC before it is deleted. This body runs before ~Dib, while the DC still
        // exists. With pen width 0 the next line passes the stock null pen to DeleteObject, which
        // does no harm.
        DeleteObject(SelectObject(dc, GetStockObject(WHITE_BRUSH)));
        DeleteObject(SelectObject(dc, GetStockObject(BLACK_PEN)));
    }
    Rows Picture() const { return Map(kLegend); }
};

// Tells whether the centre of pixel (x, y) lies in the ellipse of the box, edge included.
// Coordinates are doubled to keep the half-pixel centres whole, and the ellipse equation is
// multiplied out to avoid division. In the box 0,0,9,7 pixel (2,0) gives X = -4, Y = -6 and 16*49
// + 36*81 = 3700 <= 3969, so it is inside; (1,0) gives 4680 and is outside.
bool InEllipse(int x, int y, int l, int t, int r, int b) {
    int64_t w = r - l, h = b - t;
    int64_t X = 2 * x + 1 - l - r, Y = 2 * y + 1 - t - b;
    // The size test is needed because squaring loses the sign: a box inset past its middle has a
    // negative width or height and must hold no pixel.
    return w > 0 && h > 0 && X * X * h * h + Y * Y * w * w <= w * w * h * h;
}

} // namespace

TEST(Shapes, RectanglesPutThePenInsideTheBox) {
    struct Case {
        int pen;
        // The right and bottom edges are exclusive, so the 6x4 box covers columns 0 to 5 and rows
        // 0 to 3. A pen of 2 uses up all four rows and leaves no filling.
        Rows expected;
    } cases[] = {
        {1, {"######..", "#rrrr#..", "#rrrr#..", "######..", "........"}},
        {2, {"######..", "######..", "######..", "######..", "........"}},
        {0, {"rrrrr...", "rrrrr...", "rrrrr...", "........", "........"}}, // the null pen: one smaller
    };
    for (const Case& c : cases) {
        Shape s(8, 5, c.pen);
        EXPECT_TRUE(Rectangle(s.dc, 0, 0, 6, 4));
        EXPECT_EQ(s.Picture(), c.expected) << "pen " << c.pen;
    }
    Shape s(8, 5);
    Rectangle(s.dc, 6, 4, 0, 0); // corners in any order
    EXPECT_EQ(s.Picture(), cases[0].expected);
}

TEST(Shapes, EllipsesFollowThePixelCentreRuleWithThePenAsARing) {
    Shape s(9, 7);
    Ellipse(s.dc, 0, 0, 9, 7);
    EXPECT_EQ(s.Picture(), (Rows{"..#####..", ".#rrrrr#.", "#rrrrrrr#", "#rrrrrrr#", "#rrrrrrr#", ".#rrrrr#.",
                                 "..#####.."}));
    // Any box: the pen ring lies between the ellipse and the one inset by the pen width.
    const RECT boxes[] = {{0, 0, 12, 9}, {1, 1, 10, 4}, {2, 0, 5, 12}, {0, 0, 13, 13}};
    // Thick pens on narrow boxes are included on purpose: {1,1,10,4} is 3 high, so a pen of 2
    // insets it to height -1 and the whole ellipse must be pen colour.
    for (int pen : {1, 2, 3})
        for (const RECT& b : boxes) {
            Shape e(14, 14, pen);
            Ellipse(e.dc, b.left, b.top, b.right, b.bottom);
            for (int y = 0; y < 14; ++y)
                for (int x = 0; x < 14; ++x) {
                    bool outer = InEllipse(x, y, b.left, b.top, b.right, b.bottom);
                    bool inner = InEllipse(x, y, b.left + pen, b.top + pen, b.right - pen, b.bottom - pen);
                    // Inner is tested first because a pixel of the inset ellipse also lies in the
                    // outer one.
                    uint32_t want = inner ? kBrush : outer ? kPen : kBack;
                    ASSERT_EQ(e.At(x, y), want) << "pen " << pen << " at " << x << "," << y;
                }
        }
    // With the null pen the ellipse is that of a box one smaller each way, here 8x6, so the last
    // column and row stay background.
    Shape none(9, 7, 0);
    Ellipse(none.dc, 0, 0, 9, 7);
    EXPECT_EQ(none.Picture(), (Rows{"..rrrr...", ".rrrrrr..", "rrrrrrrr.", "rrrrrrrr.", ".rrrrrr..",
                                    "..rrrr...", "........."}));
}

TEST(Shapes, RoundRectanglesPiesArcsAndChords) {
    Shape rr(10, 8);
    RoundRect(rr.dc, 0, 0, 10, 8, 6, 6);
    EXPECT_EQ(rr.Picture(), (Rows{".########.", "##rrrrrr##", "#rrrrrrrr#", "#rrrrrrrr#", "#rrrrrrrr#",
                                  "#rrrrrrrr#", "##rrrrrr##", ".########."}));
    // The upper-right quarter: counter-clockwise from the radial to the right to the one upward.
    Shape pie(9, 6);
    // The last four numbers are points that only give directions from the centre of the box. The
    // bitmap is 6 rows high although the box is 9, which is enough for the upper quarter and the
    // radius on row 4.
    Pie(pie.dc, 0, 0, 9, 9, 9, 4, 4, 0);
    EXPECT_EQ(pie.Picture(),
              (Rows{"....###..", "....#r##.", "....#rr##", "....#rrr#", "....#####", "........."}));
    Shape arc(9, 6);
    // Same box and radials as the pie, but an arc draws neither the radius lines nor a filling.
    Arc(arc.dc, 0, 0, 9, 9, 9, 4, 4, 0);
    EXPECT_EQ(arc.Picture(),
              (Rows{"....###..", "......##.", ".......##", "........#", ".........", "........."}));
    // Swapping the radials takes the other three quarters.
    Shape rest(9, 9);
    Arc(rest.dc, 0, 0, 9, 9, 4, 0, 9, 4);
    EXPECT_EQ(rest.At(0, 4), kPen);
    EXPECT_EQ(rest.At(4, 8), kPen);
    // This pixel is on the curve in the arc above, so it shows that the upper-right quarter is now
    // left out.
    EXPECT_EQ(rest.At(7, 1), kBack);
    // A half-disc chord: the flat side is the chord.
    Shape chord(9, 9);
    // Counter-clockwise from the right to the left is the upper half, so (4,2) is filled, (4,7)
    // below is untouched and (2,4) lies on the straight closing line.
    Chord(chord.dc, 0, 0, 9, 9, 9, 4, 0, 4);
    EXPECT_EQ(chord.At(4, 2), kBrush);
    EXPECT_EQ(chord.At(4, 7), kBack);
    EXPECT_EQ(chord.At(2, 4), kPen);
    // Equal radials draw the whole ellipse.
    Shape full(9, 9), ellipse(9, 9);
    Pie(full.dc, 0, 0, 9, 9, 9, 4, 9, 4);
    Ellipse(ellipse.dc, 0, 0, 9, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            if (!(y == 4 && x >= 4)) { // the radius line of the pie
                ASSERT_EQ(full.At(x, y), ellipse.At(x, y)) << x << "," << y;
            }
}

TEST(Shapes, LinesAndPolygonsLeaveOutTheLastPoint) {
    Shape l(7, 5);
    // The row is the nearest one to the ideal line: x = 1 gives 0.67 and lands on row 1, x = 2
    // gives 1.33 and also row 1. The end (6,4) stays unpainted, yet it becomes the current
    // position.
    MoveToEx(l.dc, 0, 0, nullptr);
    EXPECT_TRUE(LineTo(l.dc, 6, 4));
    POINT pos{};
    GetCurrentPositionEx(l.dc, &pos);
    EXPECT_EQ(pos.x, 6);
    EXPECT_EQ(l.Picture(), (Rows{"#......", ".##....", "...#...", "....##.", "......."}));
    Shape p(7, 5);
    // The outline is closed, so every corner is painted as the start of the next edge. Pixel (2,2)
    // stays background: its centre gives 2.5/6 + 2.5/4 = 1.04, just outside the slanted side,
    // while the outline passes through (3,2) on that row.
    POINT tri[3] = {{0, 0}, {6, 0}, {0, 4}};
    EXPECT_TRUE(Polygon(p.dc, tri, 3));
    EXPECT_EQ(p.Picture(), (Rows{"#######", "#rrr##.", "#r.#...", "###....", "#......"}));
    Shape pl(7, 5);
    // The inner corners are painted because the next segment starts there; only the very last
    // point (6,3) is missing. A single point makes no segment, so that call further down must
    // fail.
    POINT zig[4] = {{0, 0}, {3, 0}, {3, 3}, {6, 3}};
    EXPECT_TRUE(Polyline(pl.dc, zig, 4));
    EXPECT_EQ(pl.Picture(), (Rows{"####...", "...#...", "...#...", "...###.", "......."}));
    EXPECT_FALSE(Polyline(pl.dc, zig, 1));
    // Two squares, one inside the other: alternate filling leaves the inner one empty, winding fills it.
    POINT squares[8] = {{0, 0}, {6, 0}, {6, 6}, {0, 6}, {2, 2}, {4, 2}, {4, 4}, {2, 4}};
    // Splits the eight points into two polygons of four. Both run the same way round, so the inner
    // square is enclosed twice: an even count for ALTERNATE, a non-zero one for WINDING.
    INT counts[2] = {4, 4};
    for (int mode : {ALTERNATE, WINDING}) {
        Shape pp(6, 6, 0);
        SetPolyFillMode(pp.dc, mode);
        EXPECT_TRUE(PolyPolygon(pp.dc, squares, counts, 2));
        EXPECT_EQ(pp.At(3, 3), mode == ALTERNATE ? kBack : kBrush);
        EXPECT_EQ(pp.At(1, 1), kBrush);
    }
    // A wide pen stamps a square on every point.
    Shape w(7, 5, 3);
    // The points painted are x = 1 to 4, and a 3x3 square on each of them covers columns 0 to 5
    // and rows 1 to 3.
    MoveToEx(w.dc, 1, 2, nullptr);
    LineTo(w.dc, 5, 2);
    EXPECT_EQ(w.Picture(), (Rows{".......", "######.", "######.", "######.", "......."}));
}

TEST(Shapes, Rop2MixesThePenWithTheDestination) {
    // Pen 0x00F0F0F0 over destination 0xCCCCCCCC.
    struct Case {
        int rop2;
        // The mix covers the alpha byte too, where the pen has 0. R2_XORPEN gives 0xF0 ^ 0xCC =
        // 0x3C in the colour bytes and 0x00 ^ 0xCC = 0xCC on top. R2_WHITE is the exception: it
        // leaves alpha 0, not 0xFF.
        uint32_t expected;
    } cases[] = {{R2_BLACK, 0x00000000},      {R2_NOTMERGEPEN, 0x33030303}, {R2_MASKNOTPEN, 0xCC0C0C0C},
                 {R2_NOTCOPYPEN, 0xFF0F0F0F}, {R2_MASKPENNOT, 0x00303030},  {R2_NOT, 0x33333333},
                 {R2_XORPEN, 0xCC3C3C3C},     {R2_NOTMASKPEN, 0xFF3F3F3F},  {R2_MASKPEN, 0x00C0C0C0},
                 {R2_NOTXORPEN, 0x33C3C3C3},  {R2_NOP, 0xCCCCCCCC},         {R2_MERGENOTPEN, 0xFFCFCFCF},
                 {R2_COPYPEN, 0x00F0F0F0},    {R2_MERGEPENNOT, 0x33F3F3F3}, {R2_MERGEPEN, 0xCCFCFCFC},
                 {R2_WHITE, 0x00FFFFFF}};
    for (const Case& c : cases) {
        Dib d(3, 1, 0xCCCCCCCC);
        // Declared after the bitmap, so it is destroyed first and can restore the old pen while
        // the DC still exists.
        Selected pen(d.dc, CreatePen(PS_SOLID, 1, 0xF0F0F0));
        SetROP2(d.dc, c.rop2);
        MoveToEx(d.dc, 0, 0, nullptr);
        LineTo(d.dc, 3, 0);
        EXPECT_EQ(d(1, 0), c.expected) << c.rop2;
    }
}

TEST(Shapes, StyledPensDrawDotsAndFillTheGapsWhenOpaque) {
    Dib d(12, 2, kBack);
    // The expected rows show three pixels on and three off. Both lines begin with a full dot, so
    // the pattern restarts with the second line; the red in its gaps is the background colour, not
    // a brush.
    Selected pen(d.dc, CreatePen(PS_DOT, 1, 0));
    SetBkColor(d.dc, RGB(255, 0, 0));
    SetBkMode(d.dc, TRANSPARENT);
    MoveToEx(d.dc, 0, 0, nullptr);
    LineTo(d.dc, 12, 0);
    SetBkMode(d.dc, OPAQUE);
    MoveToEx(d.dc, 0, 1, nullptr);
    LineTo(d.dc, 12, 1);
    EXPECT_EQ(d.Map(kLegend), (Rows{"###...###...", "###rrr###rrr"}));
}

TEST(RectanglePainters, FillFrameInvertAndFocusRectangles) {
    Dib d(6, 5, kBack);
    RECT r{1, 1, 5, 4};
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    EXPECT_TRUE(FrameRect(d.dc, &r, black));
    EXPECT_EQ(d.Map(kLegend), (Rows{"......", ".####.", ".#..#.", ".####.", "......"}));
    d.Fill(kBack);
    // Zero width but non-zero height: one empty dimension is enough for both calls to paint
    // nothing.
    RECT empty{3, 3, 3, 5};
    FillRect(d.dc, &empty, black);
    FrameRect(d.dc, &empty, black);
    EXPECT_EQ(d.Map(kLegend), (Rows{"......", "......", "......", "......", "......"}));
    RECT inverted{4, 4, 1, 1};
    FillRect(d.dc, &inverted, black);
    EXPECT_EQ(d.Map(kLegend), (Rows{"......", "......", "......", "......", "......"}))
        << "FillRect does not reorder the corners";

    // The focus rectangle: every other pixel of the frame XORed with white, alpha kept; twice is nothing.
    Dib f(7, 5, 0x80000000);
    // In this picture the flipped pixels are the frame pixels with x + y even. 0x80000000 XOR
    // 0x00FFFFFF is 0x80FFFFFF; if alpha were flipped as well, the pixel would be 0x7FFFFFFF and
    // show as '?'.
    RECT fr{0, 0, 7, 5};
    EXPECT_TRUE(DrawFocusRect(f.dc, &fr));
    EXPECT_EQ(f.Map({{0x80000000, '.'}, {0x80FFFFFF, 'x'}}),
              (Rows{"x.x.x.x", ".......", "x.....x", ".......", "x.x.x.x"}));
    DrawFocusRect(f.dc, &fr);
    EXPECT_EQ(f.Ink(0x80000000), (Rows{".......", ".......", ".......", ".......", "......."}));
}

TEST(DrawEdge, PaintsEachBorderInItsClassicColours) {
    // L light, D dark shadow, H highlight, S shadow, F face, W window, K frame (black).
    const std::map<uint32_t, char> c{{kBack, '.'},        {Px(0xC8D0D4), 'F'}, {Px(0x404040), 'D'},
                                     {Px(0xFFFFFF), 'H'}, {Px(0x808080), 'S'}, {Px(0x000000), 'K'}};
    struct Case {
        UINT edge, flags;
        // An edge is up to two nested one-pixel borders. Where all four sides are drawn, the
        // top-right and bottom-left corners take the colour of the right and bottom sides. Without
        // BF_MIDDLE the inside keeps its background.
        Rows expected;
    } cases[] = {
        {EDGE_RAISED, BF_RECT | BF_MIDDLE, {"FFFFFD", "FHHHSD", "FHFFSD", "FSSSSD", "DDDDDD"}},
        {EDGE_SUNKEN, BF_RECT, {"SSSSSH", "SDDDFH", "SD..FH", "SFFFFH", "HHHHHH"}},
        {EDGE_RAISED, BF_RECT | BF_SOFT, {"HHHHHD", "HFFFSD", "HF..SD", "HSSSSD", "DDDDDD"}},
        {EDGE_ETCHED, BF_RECT, {"SSSSSH", "SHHHSH", "SH..SH", "SSSSSH", "HHHHHH"}},
        {EDGE_BUMP, BF_RECT, {"FFFFFD", "FDDDFD", "FD..FD", "FFFFFD", "DDDDDD"}},
        {EDGE_SUNKEN, BF_TOP | BF_LEFT, {"SSSSSS", "SDDDDD", "SD....", "SD....", "SD...."}},
        {EDGE_SUNKEN, BF_BOTTOM, {"......", "......", "......", "FFFFFF", "HHHHHH"}},
        {EDGE_RAISED, BF_RECT | BF_FLAT, {"SSSSSS", "SFFFFS", "SF..FS", "SFFFFS", "SSSSSS"}},
        {BDR_SUNKENINNER, BF_RECT, {"DDDDDF", "D....F", "D....F", "D....F", "FFFFFF"}},
        {EDGE_RAISED, BF_RECT | BF_MONO, {"KKKKKK", "KHHHHK", "KH..HK", "KHHHHK", "KKKKKK"}},
    };
    for (const Case& k : cases) {
        Dib d(6, 5, kBack);
        RECT r{0, 0, 6, 5};
        EXPECT_TRUE(DrawEdge(d.dc, &r, k.edge, k.flags));
        EXPECT_EQ(d.Map(c), k.expected) << std::hex << k.edge << " " << k.flags;
    }
    Dib d(6, 5, kBack);
    RECT r{0, 0, 6, 5};
    // BF_ADJUST shrinks the rectangle only on the sides drawn: two borders move left and top by 2,
    // while right and bottom stay.
    DrawEdge(d.dc, &r, EDGE_SUNKEN, BF_TOP | BF_LEFT | BF_ADJUST);
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.right, 6);
    EXPECT_EQ(r.bottom, 5);
}

TEST(DrawFrameControl, DrawsButtonsInTheClassicLook) {
    const uint32_t face = Px(0xC8D0D4), white = Px(0xFFFFFF), dark = Px(0x404040);
    Dib d(20, 16, kBack);
    RECT r{0, 0, 20, 16};
    EXPECT_TRUE(DrawFrameControl(d.dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT));
    EXPECT_EQ(d(0, 0), white);
    EXPECT_EQ(d(19, 0), dark);
    EXPECT_EQ(d(10, 8), face);
    EXPECT_EQ(r.left, 2) << "DFCS_ADJUSTRECT leaves the content rectangle";
    EXPECT_EQ(r.bottom, 14);
    // The call above shrank r to its content, so it is set back before the next drawing. A pushed
    // button then swaps the light and dark corners.
    r = RECT{0, 0, 20, 16};
    DrawFrameControl(d.dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED);
    EXPECT_EQ(d(0, 0), dark);
    EXPECT_EQ(d(19, 15), white);

    // A check box is a sunken 13x13 box, white inside, with the mark only when checked.
    auto box = [&](UINT state) {
        Dib b(13, 13, kBack);
        RECT rc{0, 0, 13, 13};
        DrawFrameControl(b.dc, &rc, DFC_BUTTON, state);
        // Highlight and inside are both white, so both show as '.'; in the middle row only the
        // shadow, dark shadow and light columns appear as '#'.
        return b.Ink(white);
    };
    Rows plain = box(DFCS_BUTTONCHECK), checked = box(DFCS_BUTTONCHECK | DFCS_CHECKED);
    EXPECT_EQ(plain[6], "##.........#.") << "shadow, dark shadow, white, light, highlight";
    EXPECT_NE(checked[6], plain[6]);
    Rows radio = box(DFCS_BUTTONRADIO), radioChecked = box(DFCS_BUTTONRADIO | DFCS_CHECKED);
    EXPECT_EQ(radio[6][6], '.');
    EXPECT_EQ(radioChecked[6][6], '#');
    EXPECT_EQ(radio[0][0], '#') << "the corners stay as they were";

    // Caption and scroll buttons draw their glyph in black in the middle; inactive ones are embossed.
    const UINT kinds[][2] = {{DFC_CAPTION, DFCS_CAPTIONCLOSE}, {DFC_CAPTION, DFCS_CAPTIONMIN},
                             {DFC_CAPTION, DFCS_CAPTIONMAX},   {DFC_CAPTION, DFCS_CAPTIONRESTORE},
                             {DFC_SCROLL, DFCS_SCROLLUP},      {DFC_SCROLL, DFCS_SCROLLDOWN},
                             {DFC_SCROLL, DFCS_SCROLLLEFT},    {DFC_SCROLL, DFCS_SCROLLRIGHT}};
    std::vector<Rows> seen;
    for (const auto& k : kinds) {
        Dib b(16, 14, kBack);
        RECT rc{0, 0, 16, 14};
        EXPECT_TRUE(DrawFrameControl(b.dc, &rc, k[0], k[1]));
        // Black counts as glyph and the known button colours as plain surface. Any other colour
        // shows as '?', which is not counted as ink but still takes part in the comparison between
        // glyphs.
        Rows glyph = b.Map({{kPen, '#'}, {face, '.'}, {white, '.'}, {dark, '.'}, {Px(0x808080), '.'}});
        int ink = 0;
        for (const std::string& row : glyph)
            ink += int(std::count(row.begin(), row.end(), '#'));
        EXPECT_GT(ink, 3) << k[1];
        // Compares the glyph with all those drawn before it, so every pair of kinds is checked
        // once.
        for (const Rows& other : seen)
            EXPECT_NE(glyph, other) << "each glyph is its own";
        seen.push_back(glyph);
    }
    Dib in(16, 14, kBack);
    RECT rc{0, 0, 16, 14};
    DrawFrameControl(in.dc, &rc, DFC_CAPTION, DFCS_CAPTIONCLOSE | DFCS_INACTIVE);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_NE(in(x, y), kPen) << "no black pixel when inactive";
    // 99 is no known control type, and the call must report failure.
    EXPECT_FALSE(DrawFrameControl(in.dc, &rc, 99, 0));
}
