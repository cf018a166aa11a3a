/*
 * Creates static controls inside a host window and checks what they paint, what they tell their
 * parent and how they answer the icon and bitmap messages. Each test calls Host() first, because
 * Control() then makes the child under test with a style, a rectangle and an id. Results come back
 * as pixels through ClientPixel and InkRight, or as messages recorded by the host through NotesOf
 * and Codes. Brushes and bitmaps belong to the test that makes them, and they are deleted after
 * the controls that use them.
 */
#include "tests/platform/controls/ControlsTest.h"

using namespace ctltest;

namespace {

class StaticTest : public ControlsTest {
protected:
    // The rightmost column of the client area that holds a pixel unlike the background at the right end.
    static int InkRight(HWND hwnd) {
        // One screenshot serves the whole scan. The background is read from the top right pixel,
        // so the text must end before the last column or the comparison would be made against ink.
        // A control without ink gives -1.
        const platform::testing::Image shot = platform::testing::Screenshot(hwnd);
        const COLORREF background = shot.Pixel(shot.width - 1, 0);
        for (int x = shot.width - 1; x >= 0; --x) {
            for (int y = 0; y < shot.height; ++y) {
                if (shot.Pixel(x, y) != background) {
                    return x;
                }
            }
        }
        return -1;
    }
};

} // namespace

TEST_F(StaticTest, RectanglesAndFramesTakeTheirSystemColours) {
    Host();
    struct Case {
        DWORD style;
        int colour;
        bool filled;
    } cases[] = {
        {SS_BLACKRECT, COLOR_WINDOWFRAME, true}, {SS_GRAYRECT, COLOR_3DSHADOW, true},
        {SS_WHITERECT, COLOR_WINDOW, true},      {SS_BLACKFRAME, COLOR_WINDOWFRAME, false},
        {SS_GRAYFRAME, COLOR_3DSHADOW, false},   {SS_WHITEFRAME, COLOR_WINDOW, false},
    };
    for (const Case& c : cases) {
        HWND s = Control(WC_STATICA, "", c.style, 20, 20, 40, 30, 5);
        // The two corners are the first and last pixels of a 40 by 30 control, so an edge that
        // stops one pixel short on the right or bottom fails.
        EXPECT_EQ(ClientPixel(s, 0, 0), Rgb(GetSysColor(c.colour))) << "style " << c.style;
        EXPECT_EQ(ClientPixel(s, 39, 29), Rgb(GetSysColor(c.colour))) << "style " << c.style;
        // The middle tells a rectangle from a frame: a filled style shows its own colour there, a
        // frame shows the face colour.
        const uint32_t inside = c.filled ? Rgb(GetSysColor(c.colour)) : Rgb(GetSysColor(COLOR_3DFACE));
        EXPECT_EQ(ClientPixel(s, 20, 15), inside) << "style " << c.style;
        // The next case uses the same place and the same id 5, so the old control has to be gone
        // before it is created.
        DestroyWindow(s);
        Pump();
    }
}

TEST_F(StaticTest, TextAsksTheParentForItsColoursAndHonoursPrefixes) {
    Host();
    HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
    HostColour(yellow);
    HWND prefixed = Control(WC_STATICA, "A&B", SS_LEFT, 10, 10, 100, 13, 1);
    HWND plain = Control(WC_STATICA, "A&B", SS_LEFT | SS_NOPREFIX, 10, 30, 100, 13, 2);
    // One request for each of the two controls. This is an assertion because the next line indexes
    // the list.
    ASSERT_EQ(NotesOf(WM_CTLCOLORSTATIC).size(), 2u);
    EXPECT_EQ(NotesOf(WM_CTLCOLORSTATIC)[0].from, prefixed);
    // Column 90 lies well right of the short text, so it shows the brush the parent returned.
    // Pixels read as 0xRRGGBB, unlike a COLORREF, which holds red in its low byte.
    EXPECT_EQ(ClientPixel(prefixed, 90, 5), 0xFFFF00u);
    // "A&B" shows two characters, the second underlined, or three characters with SS_NOPREFIX (the test
    // font's characters are 6 pixels apart, the underline one pixel wider than a character).
    EXPECT_EQ(InkRight(plain) - InkRight(prefixed), 5);
    EXPECT_EQ(SendMessageA(prefixed, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
    // The host must stop handing out the brush before the brush is deleted.
    HostColour(nullptr);
    DestroyWindow(prefixed);
    DestroyWindow(plain);
    DeleteObject(yellow);
}

TEST_F(StaticTest, ClicksPassToTheParentUnlessTheStaticNotifies) {
    HWND host = Host();
    HWND quiet = Control(WC_STATICA, "Nome", SS_LEFT, 10, 10, 60, 13, 1);
    HWND notifying = Control(WC_STATICA, "Nome", SS_LEFT | SS_NOTIFY, 10, 40, 60, 13, 2);
    POINT pt = {5, 5};
    ClientToScreen(quiet, &pt);
    // Without SS_NOTIFY a static answers hit tests as transparent, so the search for a window at
    // that point goes on to the host behind it.
    EXPECT_EQ(WindowFromPoint(pt), host);
    Click(notifying, 5, 5);
    EXPECT_EQ(Codes(2), std::vector<int>{STN_CLICKED});
    // The pause separates the click above from the next press, which could otherwise pair with it
    // as a double click.
    Advance(1000);
    DoubleClick(notifying, 5, 5);
    // The codes accumulate: the first entry is from the earlier click, the other two from the
    // double click.
    EXPECT_EQ(Codes(2), (std::vector<int>{STN_CLICKED, STN_CLICKED, STN_DBLCLK}));
    EnableWindow(notifying, FALSE);
    EXPECT_EQ(Codes(2).back(), STN_DISABLE);
}

TEST_F(StaticTest, IconStaticLoadsItsIconByNameAndTakesItsSize) {
    Host();
    // A dialog template names the icon in the text: "#32516" is the information icon.
    HWND s = Control(WC_STATICA, "#32516", SS_ICON, 10, 10, 5, 5, 3);
    HICON info = platform::dialogs::SystemIcon(IDI_ASTERISK);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(s, STM_GETICON, 0, 0)), info);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(s, STM_GETIMAGE, IMAGE_ICON, 0)), info);
    EXPECT_EQ(Text(s), "") << "an image static keeps no text";
    RECT r;
    GetClientRect(s, &r);
    EXPECT_EQ(r.right, GetSystemMetrics(SM_CXICON));
    EXPECT_EQ(r.bottom, GetSystemMetrics(SM_CYICON));

    HICON question = platform::dialogs::SystemIcon(IDI_QUESTION);
    // STM_SETICON returns the icon it replaces, here the one loaded by name.
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(s, STM_SETICON, reinterpret_cast<WPARAM>(question), 0)),
              info);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(s, STM_GETICON, 0, 0)), question);
    EXPECT_EQ(SendMessageA(s, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    DestroyWindow(s);
}

TEST_F(StaticTest, BitmapStaticShowsItsBitmapAtItsSize) {
    Host();
    HWND s = Control(WC_STATICA, "", SS_BITMAP, 10, 10, 50, 50, 4);
    // Three red rows above one blue row make the row order visible: drawn upside down, the pixel
    // at (5, 3) would be red.
    const uint32_t red[6 * 4] = {
        0x00FF0000, 0x00FF0000, 0x00FF0000, 0x00FF0000, 0x00FF0000, 0x00FF0000, //
        0x00FF0000, 0x00FF0000, 0x00FF0000, 0x00FF0000, 0x00FF0000, 0x00FF0000, //
        0x00FF0000, 0x00FF0000, 0x00FF0000, 0x00FF0000, 0x00FF0000, 0x00FF0000, //
        0x000000FF, 0x000000FF, 0x000000FF, 0x000000FF, 0x000000FF, 0x000000FF,
    };
    HBITMAP bitmap = CreateBitmap(6, 4, 1, 32, red);
    // The result is the previous image, and there is none yet.
    EXPECT_EQ(SendMessageA(s, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)), 0);
    EXPECT_EQ(SendMessageA(s, STM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(bitmap));
    UpdateWindow(s);
    RECT r;
    GetClientRect(s, &r);
    EXPECT_EQ(r.right, 6);
    EXPECT_EQ(r.bottom, 4);
    EXPECT_EQ(ClientPixel(s, 0, 0), 0xFF0000u);
    EXPECT_EQ(ClientPixel(s, 5, 3), 0x0000FFu) << "top-down rows";
    DestroyWindow(s);
    DeleteObject(bitmap);
}

TEST_F(StaticTest, OwnerDrawnStaticIsDrawnByItsParent) {
    Host();
    HWND s = Control(WC_STATICA, "", SS_OWNERDRAW, 10, 10, 40, 20, 6);
    std::vector<Note> drawn = NotesOf(WM_DRAWITEM);
    // The calls to back() below need at least one entry. Several paints are allowed, and the last
    // one is examined.
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back().id, 6);
    EXPECT_EQ(drawn.back().from, s);
    // The host fills the item with the window colour.
    EXPECT_EQ(ClientPixel(s, 20, 10), Rgb(GetSysColor(COLOR_WINDOW)));
}
