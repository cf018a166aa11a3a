/*
 * Checks the state a device context keeps and how it shapes drawing: attributes, saved levels,
 * origins, clipping, and contexts that draw onto a given surface. The drawing tests start from
 * white paper, paint black, and compare a picture in which # is a changed pixel and a dot is
 * paper. Positions given to drawing and rectangle clip calls are logical and pass through the
 * origins, while clip regions are held in device coordinates, and many expected numbers rest on
 * that difference.
 */
#include "GdiTestUtil.h"

using namespace gditest;
using platform::gdi::Region;

namespace {

// The right and bottom edges are not painted, as with FillRect: 2,1,3,2 colours the single pixel
// at 2,1. The brush is passed as an argument and never selected, so it can be deleted at once.
void Fill(HDC dc, int l, int t, int r, int b, COLORREF c) {
    HBRUSH br = CreateSolidBrush(c);
    RECT rc{l, t, r, b};
    FillRect(dc, &rc, br);
    DeleteObject(br);
}

const uint32_t kInk = Px(RGB(0, 0, 0));
const uint32_t kPaper = Px(RGB(255, 255, 255));

} // namespace

TEST(DcState, SettersAnswerThePreviousValueStartingFromTheDefaults) {
    Dib d(1, 1);
    EXPECT_EQ(SetTextColor(d.dc, RGB(1, 2, 3)), RGB(0, 0, 0));
    EXPECT_EQ(SetBkColor(d.dc, RGB(4, 5, 6)), RGB(255, 255, 255));
    EXPECT_EQ(SetBkMode(d.dc, TRANSPARENT), OPAQUE);
    EXPECT_EQ(SetStretchBltMode(d.dc, HALFTONE), BLACKONWHITE);
    EXPECT_EQ(SetROP2(d.dc, R2_XORPEN), R2_COPYPEN);
    EXPECT_EQ(SetTextAlign(d.dc, TA_BASELINE), UINT(TA_TOP | TA_LEFT));
    // Answers the colour set at the top of this test, which shows that the first call stored it.
    EXPECT_EQ(SetTextColor(d.dc, RGB(7, 8, 9)), RGB(1, 2, 3));
    EXPECT_EQ(GetBkColor(d.dc), RGB(4, 5, 6));
    EXPECT_EQ(GetBkMode(d.dc), TRANSPARENT);
    EXPECT_EQ(GetStretchBltMode(d.dc), HALFTONE);
    EXPECT_EQ(GetROP2(d.dc), R2_XORPEN);
    // Out-of-range values are refused and change nothing.
    EXPECT_EQ(SetBkMode(d.dc, 7), 0);
    EXPECT_EQ(SetROP2(d.dc, 0), 0);
    EXPECT_EQ(SetStretchBltMode(d.dc, 9), 0);
    EXPECT_EQ(GetBkMode(d.dc), TRANSPARENT);
    EXPECT_EQ(SetTextColor(nullptr, 0), CLR_INVALID);
    EXPECT_EQ(GetDeviceCaps(d.dc, BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(d.dc, PLANES), 1);
    EXPECT_EQ(GetDeviceCaps(d.dc, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(d.dc, LOGPIXELSY), 96);
}

TEST(SaveDC, RestoresEveryPartOfTheStateToTheLevelAskedFor) {
    Dib d(4, 1, kPaper);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SetTextColor(d.dc, RGB(1, 1, 1));
    SetWindowOrgEx(d.dc, 1, 0, nullptr);
    // The window origin is already 1, so logical 1 to 3 becomes device 0 to 2.
    IntersectClipRect(d.dc, 1, 0, 3, 1);
    EXPECT_EQ(SaveDC(d.dc), 1);
    SelectObject(d.dc, red);
    SetTextColor(d.dc, RGB(2, 2, 2));
    SetWindowOrgEx(d.dc, 0, 0, nullptr);
    SelectClipRgn(d.dc, nullptr);
    SetROP2(d.dc, R2_NOT);
    EXPECT_EQ(SaveDC(d.dc), 2);
    SetTextColor(d.dc, RGB(3, 3, 3));
    EXPECT_EQ(SaveDC(d.dc), 3);

    // Going to level 1 also discards levels 2 and 3. Nothing is left saved after it, which is why
    // the later restore of -1 fails.
    EXPECT_TRUE(RestoreDC(d.dc, 1));
    EXPECT_EQ(GetTextColor(d.dc), RGB(1, 1, 1));
    EXPECT_EQ(GetCurrentObject(d.dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetROP2(d.dc), R2_COPYPEN);
    POINT org{};
    GetWindowOrgEx(d.dc, &org);
    EXPECT_EQ(org.x, 1);
    // The restored clip (logical 1 and 2, device 0 and 1) and origin both act on drawing.
    PatBlt(d.dc, -10, 0, 20, 1, BLACKNESS);
    EXPECT_EQ(d.Ink(kPaper), (Rows{"##.."}));
    EXPECT_FALSE(RestoreDC(d.dc, -1)) << "level 1 was the last one kept";
    EXPECT_FALSE(RestoreDC(d.dc, 5));
    // The restore put the white brush back, so the red one is no longer selected when it is
    // deleted.
    DeleteObject(red);
}

TEST(SaveDC, RestoreOfMinusOneTakesTheLatestLevel) {
    Dib d(1, 1);
    SetBkColor(d.dc, RGB(1, 0, 0));
    SaveDC(d.dc);
    SetBkColor(d.dc, RGB(2, 0, 0));
    SaveDC(d.dc);
    SetBkColor(d.dc, RGB(3, 0, 0));
    // Takes back level 2, saved with red at 2; the 3 was never saved and is lost. The next restore
    // takes level 1.
    EXPECT_TRUE(RestoreDC(d.dc, -1));
    EXPECT_EQ(GetBkColor(d.dc), RGB(2, 0, 0));
    EXPECT_TRUE(RestoreDC(d.dc, -1));
    EXPECT_EQ(GetBkColor(d.dc), RGB(1, 0, 0));
}

TEST(Origins, WindowAndViewportOriginsMoveDrawing) {
    // A device position is the logical one minus the window origin plus the viewport origin. In
    // the last case the window origin ends at 2,0 and the viewport origin at 0,1, so the pixel at
    // 2,1 lands at 0,2: first column, bottom row.
    struct Case {
        POINT window, viewport, offsetWindow, offsetViewport;
        Rows expected; // FillRect of logical (2,1)-(3,2)
    } cases[] = {
        {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {"....", "..#.", "...."}},
        {{1, 1}, {0, 0}, {0, 0}, {0, 0}, {".#..", "....", "...."}},
        {{0, 0}, {1, 1}, {0, 0}, {0, 0}, {"....", "....", "...#"}},
        {{1, 0}, {0, 0}, {1, 0}, {0, 1}, {"....", "....", "#..."}},
    };
    for (const Case& c : cases) {
        Dib d(4, 3, kPaper);
        SetWindowOrgEx(d.dc, c.window.x, c.window.y, nullptr);
        SetViewportOrgEx(d.dc, c.viewport.x, c.viewport.y, nullptr);
        OffsetWindowOrgEx(d.dc, c.offsetWindow.x, c.offsetWindow.y, nullptr);
        POINT old{};
        OffsetViewportOrgEx(d.dc, c.offsetViewport.x, c.offsetViewport.y, &old);
        EXPECT_EQ(old.x, c.viewport.x);
        Fill(d.dc, 2, 1, 3, 2, RGB(0, 0, 0));
        EXPECT_EQ(d.Ink(kPaper), c.expected);
        POINT org{};
        GetWindowOrgEx(d.dc, &org);
        EXPECT_EQ(org.x, c.window.x + c.offsetWindow.x);
    }
}

TEST(Clipping, CombinesRectanglesAndRegionsInDeviceCoordinates) {
    Dib d(6, 3, kPaper);
    EXPECT_EQ(IntersectClipRect(d.dc, 1, 0, 5, 3), SIMPLEREGION);
    EXPECT_EQ(ExcludeClipRect(d.dc, 2, 1, 4, 2), COMPLEXREGION);
    Fill(d.dc, 0, 0, 6, 3, RGB(0, 0, 0));
    EXPECT_EQ(d.Ink(kPaper), (Rows{".####.", ".#..#.", ".####."}));

    RECT box{};
    // From here a logical x is the device x plus 1, so the device clip of 1 to 5 is reported as 2
    // to 6.
    SetWindowOrgEx(d.dc, 1, 0, nullptr);
    EXPECT_EQ(GetClipBox(d.dc, &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 2) << "the box is in logical coordinates";
    EXPECT_EQ(box.right, 6);
    EXPECT_EQ(box.bottom, 3);

    // GetClipRgn copies into an existing region, so one must be made first; its starting shape
    // does not matter.
    HRGN got = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(d.dc, got), 1);
    HRGN expected = CreateRectRgn(1, 0, 5, 3);
    HRGN hole = CreateRectRgn(2, 1, 4, 2);
    CombineRgn(expected, expected, hole, RGN_DIFF);
    EXPECT_TRUE(EqualRgn(got, expected)) << "the clip region is kept in device coordinates";

    // A region selected after the origin moved is still in device coordinates.
    HRGN sel = CreateRectRgn(0, 0, 1, 3);
    EXPECT_EQ(SelectClipRgn(d.dc, sel), SIMPLEREGION);
    DeleteObject(sel); // the DC holds a copy
    // Clears the whole bitmap, including what lies outside the new one-column clip; otherwise ink
    // from the first fill would remain in the picture.
    d.Fill(kPaper);
    Fill(d.dc, -5, -5, 50, 50, RGB(0, 0, 0));
    EXPECT_EQ(d.Ink(kPaper), (Rows{"#.....", "#.....", "#....."}));

    EXPECT_EQ(SelectClipRgn(d.dc, nullptr), SIMPLEREGION);
    EXPECT_EQ(GetClipRgn(d.dc, got), 0) << "no clip region";
    // With the origin still at 1 this is device column 9, past the 6 by 3 bitmap, so nothing is
    // left to draw on.
    EXPECT_EQ(IntersectClipRect(d.dc, 10, 10, 11, 11), NULLREGION);
    EXPECT_EQ(GetClipBox(d.dc, &box), NULLREGION);
    for (HRGN r : {got, expected, hole})
        DeleteObject(r);
}

TEST(Clipping, ExtSelectClipRgnCombinesWithTheCurrentClip) {
    // Current clip: columns 0-3; the region: columns 2-5.
    struct Case {
        int mode;
        const char* expected;
    } cases[] = {{RGN_AND, "..##.."},
                 {RGN_OR, "######"},
                 {RGN_XOR, "##..##"},
                 {RGN_DIFF, "##...."},
                 {RGN_COPY, "..####"}};
    // One region serves all the rows, since combining reads it and leaves it unchanged.
    HRGN rgn = CreateRectRgn(2, 0, 6, 1);
    for (const Case& c : cases) {
        Dib d(6, 1, kPaper);
        IntersectClipRect(d.dc, 0, 0, 4, 1);
        ExtSelectClipRgn(d.dc, rgn, c.mode);
        PatBlt(d.dc, 0, 0, 6, 1, BLACKNESS);
        EXPECT_EQ(d.Ink(kPaper), (Rows{c.expected})) << c.mode;
    }
    Dib d(6, 1, kPaper);
    EXPECT_EQ(ExtSelectClipRgn(d.dc, nullptr, RGN_AND), ERROR) << "only RGN_COPY takes no region";
    DeleteObject(rgn);
}

TEST(DisplayDcs, DrawOntoTheirSurfaceAtTheirOriginInsideTheVisibleRegion) {
    std::vector<uint32_t> pixels(8 * 4, kPaper);
    platform::gdi::Surface s;
    s.width = 8;
    s.height = 4;
    s.stride = 8 * 4;
    s.bits = reinterpret_cast<uint8_t*>(pixels.data());
    std::vector<RECT> damage;
    s.damaged = [&](const RECT& r) { damage.push_back(r); };
    // In surface coordinates: 5 by 3 pixels starting at 2,1, with the single pixel at 4,2 cut out.
    Region visible = Region(RECT{2, 1, 7, 4}).Subtract(Region(RECT{4, 2, 5, 3}));
    HWND wnd = reinterpret_cast<HWND>(0x1234);
    // The context refers to this very surface, as SurfaceOfDC shows, so s and its pixels must
    // outlive it.
    HDC dc = platform::gdi::CreateDisplayDC(&s, POINT{2, 1}, visible, wnd);
    EXPECT_EQ(platform::gdi::WindowOfDC(dc), wnd);
    EXPECT_EQ(platform::gdi::SurfaceOfDC(dc), &s);
    EXPECT_EQ(GetObjectType(dc), DWORD(OBJ_DC));
    RECT box{};
    EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 5);
    Fill(dc, -1, -1, 100, 100, RGB(0, 0, 0));
    auto picture = [&] {
        Rows out;
        for (int y = 0; y < 4; ++y) {
            std::string row;
            for (int x = 0; x < 8; ++x)
                row += pixels[size_t(y * 8 + x)] == kPaper ? '.' : '#';
            out.push_back(row);
        }
        return out;
    };
    EXPECT_EQ(picture(), (Rows{"........", "..#####.", "..##.##.", "..#####."}));
    // One fill gives one report, although the hole splits the painted area. Its left and bottom
    // are those of the visible region, not of the much larger rectangle asked for.
    ASSERT_EQ(damage.size(), 1u);
    EXPECT_EQ(damage[0].left, 2);
    EXPECT_EQ(damage[0].bottom, 4);

    // Moved and re-clipped by the window manager.
    std::fill(pixels.begin(), pixels.end(), kPaper);
    // The handle stays the same while its origin and visible region change, so code that holds it
    // draws in the new place.
    platform::gdi::UpdateDisplayDC(dc, POINT{0, 0}, Region(RECT{0, 0, 2, 1}));
    Fill(dc, 0, 0, 100, 100, RGB(0, 0, 0));
    EXPECT_EQ(picture(), (Rows{"##......", "........", "........", "........"}));
    // Reading a display DC reads its surface.
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 5, 3), CLR_INVALID) << "outside the visible region";
    platform::gdi::DestroyDisplayDC(dc);
    EXPECT_EQ(GetObjectType(dc), 0u);
}
