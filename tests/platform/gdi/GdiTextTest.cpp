// Text metrics and layout with the built-in test font: every glyph a box over the ascent, one pixel
// narrower than its advance, so each character shows as a bar in the pictures below.
#include "GdiTestUtil.h"

#include <cstring>

using namespace gditest;

namespace {

// Ink is whatever differs from this exact value, so a white pixel with a non-zero alpha would
// count as ink too.
const uint32_t kPaper = Px(RGB(255, 255, 255));

class TestFontText : public testing::Test {
protected:
    // The switch lies outside the fixture object, so TearDown must turn it off again. Otherwise
    // the plain TEST at the end, which needs real symbol glyphs, would get boxes. TearDown runs
    // even when an ASSERT has ended the test early.
    void SetUp() override { platform::gdi::UseTestFont(true); }
    void TearDown() override { platform::gdi::UseTestFont(false); }

    // A white DC with the test font of cell height h (ascent h - h/4, advance (h+1)/2), black text,
    // transparent background.
    struct Page : Dib {
        // Owned by the page; it stays selected in the DC until the destructor.
        HFONT font;
        // A positive cell asks for the height of the whole character cell. The escapement, in
        // tenths of a degree, is also passed as the orientation, so the glyphs turn together with
        // their line.
        Page(int w, int h, int cell, int weight = FW_NORMAL, bool underline = false, bool strike = false,
             int escapement = 0)
            : Dib(w, h, kPaper) {
            font = CreateFontA(cell, 0, escapement, escapement, weight, 0, underline, strike, ANSI_CHARSET, 0,
                               0, 0, 0, "Arial");
            SelectObject(dc, font);
            SetBkMode(dc, TRANSPARENT);
        }
        ~Page() {
            // The font has to leave the DC before it is deleted, and ~Dib, which deletes the DC,
            // runs only after this body.
            SelectObject(dc, GetStockObject(SYSTEM_FONT));
            DeleteObject(font);
        }
        Rows Picture() const { return Ink(kPaper); }
        // The smallest rectangle holding every inked pixel (empty when none).
        RECT InkBox() const {
            // Starts inside out, with left and top at the far edges and right and bottom at 0, so
            // the first inked pixel sets all four sides. Without ink it stays that way, with left
            // greater than right.
            RECT b{w, h, 0, 0};
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (At(x, y) != kPaper) {
                        b.left = std::min<LONG>(b.left, x);
                        b.top = std::min<LONG>(b.top, y);
                        // Right and bottom are exclusive, as in other Win32 rectangles, hence the
                        // + 1.
                        b.right = std::max<LONG>(b.right, x + 1);
                        b.bottom = std::max<LONG>(b.bottom, y + 1);
                    }
            return b;
        }
    };
};

} // namespace

TEST_F(TestFontText, MetricsFollowTheCellHeight) {
    struct Case {
        int height, width, weight;
        // Height 13 gives descent 13/4 = 3, ascent 10 and advance 14/2 = 7. The sign makes no
        // difference because the test font has no internal leading, and height 0 stands for the
        // default of 13. A width that is not 0 replaces the computed advance: -20 with width 9
        // gives 9, not 21/2 = 10.
        LONG tmHeight, ascent, descent, advance;
    } cases[] = {{13, 0, FW_NORMAL, 13, 10, 3, 7},  {-13, 0, FW_NORMAL, 13, 10, 3, 7},
                 {0, 0, FW_NORMAL, 13, 10, 3, 7},   {8, 0, FW_BOLD, 8, 6, 2, 4},
                 {-20, 9, FW_NORMAL, 20, 15, 5, 9}, {4, 0, FW_NORMAL, 4, 3, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " " << c.width);
        Dib d(1, 1);
        // The guard is renewed for each case, so the previous font is out of the DC and deleted
        // before the next one is made.
        Selected font(d.dc, CreateFontA(c.height, c.width, 0, 0, c.weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0,
                                        "Tahoma"));
        TEXTMETRICA tm{};
        ASSERT_TRUE(GetTextMetricsA(d.dc, &tm));
        EXPECT_EQ(tm.tmHeight, c.tmHeight);
        EXPECT_EQ(tm.tmAscent, c.ascent);
        EXPECT_EQ(tm.tmDescent, c.descent);
        EXPECT_EQ(tm.tmInternalLeading, 0);
        EXPECT_EQ(tm.tmAveCharWidth, c.advance);
        EXPECT_EQ(tm.tmMaxCharWidth, c.advance);
        EXPECT_EQ(tm.tmWeight, c.weight);
        EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0) << "the bit set means variable pitch";
        SIZE sz{};
        // The accented byte and the space must count like any other character, giving four full
        // advances.
        ASSERT_TRUE(GetTextExtentPoint32A(d.dc, "M\xE9 q", 4, &sz));
        EXPECT_EQ(sz.cx, 4 * c.advance);
        EXPECT_EQ(sz.cy, c.tmHeight);
        // The range 'a' to 'c' includes both ends, so it fills three entries.
        INT widths[3] = {};
        ASSERT_TRUE(GetCharWidth32A(d.dc, 'a', 'c', widths));
        EXPECT_EQ(widths[2], c.advance);
        char face[LF_FACESIZE] = {};
        // The result counts the terminating null: six letters and one more.
        EXPECT_EQ(GetTextFaceA(d.dc, sizeof face, face), 7);
        EXPECT_STREQ(face, "Tahoma") << "the face asked for, as on a system that has it";
    }
}

TEST_F(TestFontText, GetTextExtentExPointCountsWhatFits) {
    Page p(1, 1, 8); // advance 4
    int fit = -1;
    INT dx[5] = {};
    SIZE sz{};
    // Three characters take 12 of the 13 pixels and a fourth would need 16, so fit is 3. The array
    // holds running totals, not single widths, and is filled for the whole string, as is the size:
    // dx[4] is 5 * 4 = 20 although only three characters fit.
    ASSERT_TRUE(GetTextExtentExPointA(p.dc, "abcde", 5, 13, &fit, dx, &sz));
    EXPECT_EQ(fit, 3);
    EXPECT_EQ(dx[0], 4);
    EXPECT_EQ(dx[4], 20);
    EXPECT_EQ(sz.cx, 20);
    // Each character now takes 4 + 1 pixels, so two of them measure 10.
    SetTextCharacterExtra(p.dc, 1);
    GetTextExtentPoint32A(p.dc, "ab", 2, &sz);
    EXPECT_EQ(sz.cx, 10) << "character extra spacing counts per character";
    // A negative length is refused here, not taken as a request to measure up to the null.
    EXPECT_FALSE(GetTextExtentPoint32A(p.dc, "ab", -1, &sz));
}

TEST_F(TestFontText, TextOutDrawsBoxesAtTheReferencePointAsAligned) {
    struct Case {
        UINT align;
        int x, y;
        // Cell 8 has ascent 6 and advance 4, so "ab" is 8 wide with boxes 3 wide and 6 high. Right
        // and baseline at (10,7) start at column 10 - 8 = 2 and end above row 7. Centre and bottom
        // at (5,10) start at column 5 - 4 = 1 and row 10 - 8 = 2.
        Rows expected;
    } cases[] = {
        {TA_TOP | TA_LEFT,
         1,
         1,
         {"..........", ".###.###..", ".###.###..", ".###.###..", ".###.###..", ".###.###..", ".###.###..",
          "..........", ".........."}},
        {TA_RIGHT | TA_BASELINE,
         10,
         7,
         {"..........", "..###.###.", "..###.###.", "..###.###.", "..###.###.", "..###.###.", "..###.###.",
          "..........", ".........."}},
        {TA_CENTER | TA_BOTTOM,
         5,
         10,
         {"..........", "..........", ".###.###..", ".###.###..", ".###.###..", ".###.###..", ".###.###..",
          ".###.###..", ".........."}},
    };
    for (const Case& c : cases) {
        Page p(10, 9, 8);
        SetTextAlign(p.dc, c.align);
        EXPECT_TRUE(TextOutA(p.dc, c.x, c.y, "ab", 2));
        EXPECT_EQ(p.Picture(), c.expected) << c.align;
    }
    // TA_UPDATECP draws at the current position and moves it past the text.
    Page p(10, 9, 8);
    // The coordinates 99,99 in the calls below must be ignored. Drawing starts at (1,1), and the
    // two advances leave x at 1 + 4 + 4 = 9. The picture equals the first case only if "b"
    // continues where "a" ended.
    SetTextAlign(p.dc, TA_UPDATECP);
    MoveToEx(p.dc, 1, 1, nullptr);
    TextOutA(p.dc, 99, 99, "a", 1);
    TextOutA(p.dc, 99, 99, "b", 1);
    EXPECT_EQ(p.Picture(), cases[0].expected);
    POINT pos{};
    GetCurrentPositionEx(p.dc, &pos);
    EXPECT_EQ(pos.x, 9);
}

TEST_F(TestFontText, OpaqueBackgroundUnderlineAndStrikeOut) {
    Page p(10, 8, 8, FW_NORMAL, true, true);
    // The opaque background covers the full cell of each character: 8 rows and two advances of 4,
    // including the gap column and the descent rows. The last two columns are beyond the text and
    // stay paper.
    SetBkMode(p.dc, OPAQUE);
    SetBkColor(p.dc, RGB(255, 0, 0));
    TextOutA(p.dc, 0, 0, "ab", 2);
    // Strike-out on row ascent/2, underline on row ascent+1, both over the whole advance.
    EXPECT_EQ(p.Map({{kPaper, '.'}, {Px(RGB(255, 0, 0)), 'r'}, {0, '#'}}),
              (Rows{"###r###r..", "###r###r..", "###r###r..", "########..", "###r###r..", "###r###r..",
                    "rrrrrrrr..", "########.."}));
    // Bold boxes fill the whole advance.
    Page b(10, 8, 8, FW_BOLD);
    // Without the gap column the two boxes touch, and the row shows one unbroken bar of 8.
    TextOutA(b.dc, 0, 0, "ab", 2);
    EXPECT_EQ(b.Picture()[0], "########..");
}

TEST_F(TestFontText, ExtTextOutClipsOpaquesAndSpacesAsAsked) {
    Page p(12, 8, 8);
    SetBkColor(p.dc, RGB(255, 0, 0));
    // Only column 2 of the first box falls inside this rectangle. The second character, placed at
    // column 6 by the spacing, starts just at the excluded right edge.
    RECT r{2, 0, 6, 8};
    INT dx[2] = {6, 6};
    // ETO_OPAQUE fills the rectangle with the background colour even though the page is set to
    // TRANSPARENT. The fill must come before the text, or it would cover the black column.
    EXPECT_TRUE(ExtTextOutA(p.dc, 0, 0, ETO_CLIPPED | ETO_OPAQUE, &r, "ab", 2, dx));
    EXPECT_EQ(p.Map({{kPaper, '.'}, {Px(RGB(255, 0, 0)), 'r'}, {0, '#'}})[1], "..#rrr......");
    Page q(12, 8, 8);
    ExtTextOutA(q.dc, 0, 0, 0, nullptr, "ab", 2, dx);
    EXPECT_EQ(q.Picture()[1], "###...###...") << "the second character starts dx[0] later";
}

TEST_F(TestFontText, EscapementRotatesTheRunAboutItsReferencePoint) {
    // 2700: reading downward; -2700 is the same angle as 900: reading upward.
    Page down(12, 12, 8, FW_NORMAL, false, false, 2700);
    // The text's top now faces right, so the ascent of 6 runs left from the reference point over
    // columns 7 to 2. The advance runs down: "a" on rows 1 to 3, a gap on row 4, "b" on rows 5 to
    // 7.
    TextOutA(down.dc, 8, 1, "ab", 2);
    EXPECT_EQ(down.Picture(), (Rows{"............", "..######....", "..######....", "..######....",
                                    "............", "..######....", "..######....", "..######....",
                                    "............", "............", "............", "............"}));
    for (int esc : {900, -2700}) {
        Page up(12, 12, 8, FW_NORMAL, false, false, esc);
        // Here the advance runs up from row 10: "a" on rows 9 to 7, a gap on row 6, "b" on rows 5
        // to 3. The ascent runs right from column 2. Both angles must give the same picture, since
        // -2700 + 3600 = 900.
        TextOutA(up.dc, 2, 10, "ab", 2);
        EXPECT_EQ(up.Picture(), (Rows{"............", "............", "............", "..######....",
                                      "..######....", "..######....", "............", "..######....",
                                      "..######....", "..######....", "............", "............"}))
            << esc;
    }
}

TEST_F(TestFontText, DrawTextWrapsWordsAtTheGivenWidth) {
    Page p(24, 12, 4); // advance 2: each character a one-pixel bar
    RECT r{0, 0, 14, 12};
    // The width of 14 holds seven characters, just enough for "aaa bbb". The next word does not
    // fit beside "cc", which makes three lines of 4 pixels and a result of 12. The space at a
    // break is not carried over to the next line.
    EXPECT_EQ(DrawTextA(p.dc, "aaa bbb cc dddddddd", -1, &r, DT_WORDBREAK), 12);
    EXPECT_EQ(p.Picture(),
              (Rows{"#.#.#...#.#.#...........", "#.#.#...#.#.#...........", "#.#.#...#.#.#...........",
                    "........................", "#.#.....................", "#.#.....................",
                    "#.#.....................", "........................", "#.#.#.#.#.#.#...........",
                    "#.#.#.#.#.#.#...........", "#.#.#.#.#.#.#...........", "........................"}))
        << "a word longer than the line overflows and is clipped";
    // With DT_CALCRECT nothing is drawn and the bottom is computed, so it may start at 0. The
    // right side grows past the 14 asked for, because a word of eight characters needs 16.
    RECT calc{0, 0, 14, 0};
    EXPECT_EQ(DrawTextA(p.dc, "aaa bbb cc dddddddd", -1, &calc, DT_WORDBREAK | DT_CALCRECT), 12);
    EXPECT_EQ(calc.right, 16) << "the widest line, the long word";

    // An edit control breaks the long word and shows no partial last line.
    Page e(24, 12, 4);
    // The eight letters break into seven and one. The line with the last letter would cover rows 8
    // to 11, but the rectangle ends at 10, so it is left out entirely.
    RECT er{0, 0, 14, 10};
    DrawTextA(e.dc, "cc dddddddd", -1, &er, DT_WORDBREAK | DT_EDITCONTROL);
    EXPECT_EQ(e.Picture(),
              (Rows{"#.#.....................", "#.#.....................", "#.#.....................",
                    "........................", "#.#.#.#.#.#.#...........", "#.#.#.#.#.#.#...........",
                    "#.#.#.#.#.#.#...........", "........................", "........................",
                    "........................", "........................", "........................"}));
}

TEST_F(TestFontText, DrawTextCalcRectMatchesWhatIsDrawn) {
    struct Case {
        const char* text;
        UINT flags;
        int width;
        // Cell 13 has advance 7, so the widths are multiples of 7. "&Save && quit" shows 11
        // characters, 77 pixels; the tab puts "b" at 8 * 7 = 56 and ends at 63; width 60 wraps the
        // four words into "one two", "three" and "four". A final line break adds no further line.
        LONG right, bottom; // the rectangle asked for starts at (3, 2)
    } cases[] = {
        {"Hello", DT_SINGLELINE, 100, 3 + 35, 2 + 13},
        {"Hello\nWorld!", 0, 100, 3 + 42, 2 + 26},
        {"Hello\r\nWorld!\r\n", 0, 100, 3 + 42, 2 + 26},
        {"one two three four", DT_WORDBREAK, 60, 3 + 49, 2 + 39},
        {"&Save && quit", 0, 200, 3 + 77, 2 + 13},
        {"&Save", DT_NOPREFIX, 200, 3 + 35, 2 + 13},
        {"a\tb", DT_EXPANDTABS, 200, 3 + 63, 2 + 13},
        {"Memória Restante", DT_SINGLELINE | DT_END_ELLIPSIS, 70, 3 + 70, 2 + 13},
        {"centred", DT_CENTER | DT_SINGLELINE | DT_VCENTER, 200, 3 + 49, 2 + 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Page p(260, 60, 13);
        // Left and top are inputs and must survive; right and bottom only offer room and are
        // replaced by the measured extent.
        RECT calc{3, 2, 3 + c.width, 50};
        int h = DrawTextA(p.dc, c.text, -1, &calc, c.flags | DT_CALCRECT);
        EXPECT_EQ(calc.left, 3);
        EXPECT_EQ(calc.top, 2);
        EXPECT_EQ(calc.right, c.right);
        EXPECT_EQ(calc.bottom, c.bottom);
        // The result is the height of the text, not its bottom coordinate, hence the 2 of the
        // starting row is taken off.
        EXPECT_EQ(h, c.bottom - 2);
        // Drawn into the rectangle it computed, the text stays inside and reaches its far edges (the last
        // column of a box is the gap between characters).
        RECT draw = calc;
        // DT_NOCLIP matters here: with clipping, text that ran out of the computed rectangle would
        // be cut off and the checks below could not notice it.
        DrawTextA(p.dc, c.text, -1, &draw, c.flags | DT_NOCLIP);
        RECT ink = p.InkBox();
        EXPECT_GE(ink.left, calc.left);
        EXPECT_GE(ink.top, calc.top);
        EXPECT_LE(ink.right, calc.right);
        EXPECT_LE(ink.bottom, calc.bottom);
        EXPECT_GE(ink.right, calc.right - 1);
    }
    // Empty text has no extent at all: the rectangle collapses onto its top-left corner instead of
    // keeping one line's height.
    RECT empty{5, 5, 50, 50};
    Page p(1, 1, 13);
    EXPECT_EQ(DrawTextA(p.dc, "", -1, &empty, DT_CALCRECT), 0);
    EXPECT_EQ(empty.right, 5);
    EXPECT_EQ(empty.bottom, 5);
}

TEST_F(TestFontText, DrawTextPrefixesUnderlineTheNextCharacter) {
    struct Case {
        const char* text;
        UINT flags;
        // At cell 4 a character is a bar in rows 0 to 2 with advance 2, and row 3 is left for the
        // underline, which covers the full advance. In "Fi&le" the marked letter is the third, so
        // its line is on columns 4 and 5. A doubled ampersand shows as one character, and one at
        // the very end disappears without marking anything.
        Rows expected;
    } cases[] = {
        {"&File &&x", 0, {"#.#.#.#...#.#...", "#.#.#.#...#.#...", "#.#.#.#...#.#...", "##.............."}},
        {"Fi&le", 0, {"#.#.#.#.........", "#.#.#.#.........", "#.#.#.#.........", "....##.........."}},
        {"&File",
         DT_NOPREFIX,
         {"#.#.#.#.#.......", "#.#.#.#.#.......", "#.#.#.#.#.......", "................"}},
        {"&File",
         DT_HIDEPREFIX,
         {"#.#.#.#.........", "#.#.#.#.........", "#.#.#.#.........", "................"}},
        {"Fi&le",
         DT_PREFIXONLY,
         {"................", "................", "................", "....##.........."}},
        {"File&", 0, {"#.#.#.#.........", "#.#.#.#.........", "#.#.#.#.........", "................"}},
    };
    for (const Case& c : cases) {
        Page p(16, 4, 4);
        RECT r{0, 0, 16, 4};
        DrawTextA(p.dc, c.text, -1, &r, c.flags);
        EXPECT_EQ(p.Picture(), c.expected) << c.text << " " << c.flags;
    }
}

TEST_F(TestFontText, DrawTextExpandsTabsToStopsOfEightAverageCharacters) {
    struct Case {
        UINT flags;
        // The advance is 2, so default stops lie 16 pixels apart and put the letters on columns 0,
        // 16 and 32. With DT_TABSTOP the second byte of the flags holds the stop width in
        // characters: 3 << 8 gives 3 * 2 = 6 and columns 0, 6 and 12.
        const char* row;
    } cases[] = {
        {DT_EXPANDTABS, "#...............#...............#......."},
        {DT_EXPANDTABS | DT_TABSTOP | (3 << 8), "#.....#.....#..........................."},
        {0, "#...#...#..............................."}, // a tab is an ordinary blank
    };
    for (const Case& c : cases) {
        Page p(40, 4, 4);
        RECT r{0, 0, 40, 4};
        DrawTextA(p.dc, "a\tb\tc", -1, &r, c.flags);
        EXPECT_EQ(p.Picture()[0], c.row) << c.flags;
    }
}

TEST_F(TestFontText, DrawTextEllipsesShortenWhatDoesNotFit) {
    struct Case {
        const char* text;
        UINT flags;
        int width;
        // At advance 2 a width of 10 holds five characters, so two letters remain before the dots.
        // Width 16 fits all eight exactly and changes nothing. Width 4 is too narrow even for the
        // dots, which are still written whole. The path takes 18 characters in 36 pixels, keeping
        // its root and the file name.
        const char* shown;
    } cases[] = {
        {"abcdefgh", DT_END_ELLIPSIS | DT_SINGLELINE, 10, "ab..."},
        {"abcdefgh", DT_END_ELLIPSIS | DT_SINGLELINE, 16, "abcdefgh"},
        {"abcdefgh", DT_END_ELLIPSIS | DT_SINGLELINE, 4, "..."},
        {"C:\\pasta\\sub\\arquivo.txt", DT_PATH_ELLIPSIS | DT_SINGLELINE, 36, "C:\\...\\arquivo.txt"},
        // When not even the name fits, as much of its end as fits.
        {"C:\\pasta\\sub\\arquivo.txt", DT_PATH_ELLIPSIS | DT_SINGLELINE, 20, "...ivo.txt"},
    };
    for (const Case& c : cases) {
        Page p(60, 20, 4);
        // DT_MODIFYSTRING writes the shortened text back, so the call needs a writable copy with
        // room to spare, not the literal itself.
        char buf[64] = {};
        std::strcpy(buf, c.text);
        RECT r{0, 0, c.width, 20};
        DrawTextExA(p.dc, buf, -1, &r, c.flags | DT_MODIFYSTRING, nullptr);
        EXPECT_STREQ(buf, c.shown) << c.text << " in " << c.width;
    }
    // In wrapped text only the end of the string gets an ellipsis; a long word before it keeps its width
    // and is clipped.
    Page p(60, 20, 4);
    // "longword" needs 16 pixels and is not the end of the string, so it keeps its full width and
    // the measured rectangle grows from 10 to 16.
    RECT calc{0, 0, 10, 20};
    DrawTextA(p.dc, "longword tail", -1, &calc, DT_END_ELLIPSIS | DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(calc.right, 16);
    // The previous call overwrote the rectangle; without this reset the text would be measured at
    // width 16.
    calc = RECT{0, 0, 10, 20};
    DrawTextA(p.dc, "short longword", -1, &calc, DT_END_ELLIPSIS | DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(calc.right, 10);
    EXPECT_EQ(calc.bottom, 8);
    RECT r{0, 0, 10, 20};
    DrawTextA(p.dc, "short longword", -1, &r, DT_END_ELLIPSIS | DT_WORDBREAK);
    // The second line starts at row 4, so row 5 crosses its bars. The dots are boxes like any
    // glyph, so "lo..." shows as five bars in 10 pixels.
    EXPECT_EQ(p.Picture()[5].substr(0, 12), "#.#.#.#.#...") << "lo...";
}

TEST_F(TestFontText, DrawTextAlignsAndAnswersTheHeightOrOffset) {
    struct Case {
        UINT flags;
        // The rectangle is 12 by 9 and the text 4 by 4, with ink one less each way. Centring
        // starts at 1 + (12 - 4)/2 = 5, right alignment at 13 - 4 = 9. The result is the distance
        // from the rectangle's top to the end of the text, so vertical centring gives (9 - 4)/2 +
        // 4 = 6 and bottom alignment the full 9.
        int ret;
        RECT ink;
    } cases[] = {
        {DT_LEFT | DT_TOP, 4, {1, 1, 4, 4}},
        {DT_CENTER, 4, {5, 1, 8, 4}},
        {DT_RIGHT, 4, {9, 1, 12, 4}},
        {DT_SINGLELINE | DT_VCENTER, 6, {1, 3, 4, 6}},
        {DT_SINGLELINE | DT_BOTTOM, 9, {1, 6, 4, 9}},
        {DT_VCENTER, 4, {1, 1, 4, 4}}, // only single lines are centred vertically
    };
    for (const Case& c : cases) {
        Page p(14, 11, 4);
        RECT r{1, 1, 13, 10};
        EXPECT_EQ(DrawTextA(p.dc, "ab", -1, &r, c.flags), c.ret) << c.flags;
        RECT ink = p.InkBox();
        EXPECT_EQ(ink.left, c.ink.left) << c.flags;
        EXPECT_EQ(ink.top, c.ink.top) << c.flags;
        EXPECT_EQ(ink.right, c.ink.right) << c.flags;
        EXPECT_EQ(ink.bottom, c.ink.bottom) << c.flags;
    }
    // Clipped to the rectangle unless DT_NOCLIP.
    Page p(14, 4, 4);
    RECT r{0, 0, 3, 4};
    // Column 3 is the first one excluded, so the third bar, on column 4, is cut off. The page is
    // not wiped before the second call, which draws over the same bars and adds the missing two.
    DrawTextA(p.dc, "abcd", -1, &r, DT_SINGLELINE);
    EXPECT_EQ(p.Picture()[0], "#.#...........");
    DrawTextA(p.dc, "abcd", -1, &r, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_EQ(p.Picture()[0], "#.#.#.#.......");
    // Without a rectangle nothing can be laid out, and the answer is 0.
    EXPECT_EQ(DrawTextA(p.dc, "x", -1, nullptr, 0), 0);
}

TEST_F(TestFontText, AnyFaceIsTheTestFontWhileItIsOn) {
    Dib d(1, 1);
    for (const char* face : {"MS Sans Serif", "Tahoma", "Courier New", "Webdings", "No Such Face"}) {
        // Height -11 gives 11 rows and an advance of 12/2 = 6 for every name, so other tests do
        // not depend on which fonts are installed.
        Selected font(d.dc, CreateFontA(-11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, face));
        TEXTMETRICA tm{};
        GetTextMetricsA(d.dc, &tm);
        EXPECT_EQ(tm.tmHeight, 11) << face;
        EXPECT_EQ(tm.tmAveCharWidth, 6) << face;
    }
}

TEST(SymbolFont, DrawsTheCaptionButtonGlyphs) {
    // Minimise, maximise, restore and close, as caption buttons draw them from the symbol font.
    const uint32_t paper = Px(RGB(255, 255, 255));
    Dib d(48, 11, paper);
    // A plain TEST, so the test font is off and the glyphs have their real shapes. Each glyph is
    // 12 wide, so the four of them fill the 48 columns exactly, starting at 0, 12, 24 and 36.
    Selected font(d.dc, CreateFontA(-12, 0, 0, 0, 0, 0, 0, 0, SYMBOL_CHARSET, 0, 0, 0, 0, "Webdings"));
    SetBkMode(d.dc, TRANSPARENT);
    TextOutA(d.dc, 0, 0, "012r", 4);
    EXPECT_EQ(d.Ink(paper), (Rows{"................................................",
                                  ".............#########.....#######...##.....##..",
                                  ".............#########.....#######....##...##...",
                                  ".............#.......#.....#.....#.....##.##....",
                                  ".............#.......#...#######.#......###.....",
                                  ".............#.......#...#######.#......###.....",
                                  ".............#.......#...#.....###.....##.##....",
                                  ".............#.......#...#.....#......##...##...",
                                  ".#######.....#.......#...#.....#.....##.....##..",
                                  ".#######.....#########...#######................",
                                  "................................................"}));
    TEXTMETRICA tm{};
    GetTextMetricsA(d.dc, &tm);
    // The charset reported must be the symbol one that was asked for, and the average width must
    // match the 12-column spacing of the picture.
    EXPECT_EQ(tm.tmCharSet, SYMBOL_CHARSET);
    EXPECT_EQ(tm.tmAveCharWidth, 12);
}
