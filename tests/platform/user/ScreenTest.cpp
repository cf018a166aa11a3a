// The screen: what hiding, moving and destroying expose, clipping by siblings, children and regions,
// layered windows composited above the screen, update regions and RedrawWindow, painting messages and
// device contexts.
#include "UserTest.h"

#include <gmock/gmock.h>

using namespace usertest;
using ::testing::ElementsAre;

namespace {

// Colours here are 0xRRGGBB, the layout the tests compare with ScreenPixel. A COLORREF has red in
// the low byte, so RGB(255, 0, 0) is 0x0000FF and would equal kBlue; results of GetPixel are
// therefore compared with RGB() and never with these constants.
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// Fixture whose window classes each erase with one solid colour, so a single pixel tells which
// window is seen at a point. Every class uses SpyWndProc, which lets a test read the messages
// behind that pixel from the Spy log.
class Screen : public UserTest {
protected:
    // The base set-up comes first and the base tear-down also comes first, so the classes and
    // brushes are made in a prepared environment and the brushes are the last thing to go.
    void SetUp() override {
        UserTest::SetUp();
        for (auto [name, colour] : {std::pair<const char*, COLORREF>{"Red", RGB(255, 0, 0)},
                                    {"Green", RGB(0, 255, 0)},
                                    {"Blue", RGB(0, 0, 255)}}) {
            WNDCLASSEXA wc = {};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = SpyWndProc;
            wc.lpszClassName = name;
            wc.hbrBackground = CreateSolidBrush(colour);
            brushes_.push_back(wc.hbrBackground);
            RegisterClassExA(&wc);
        }
    }
    void TearDown() override {
        UserTest::TearDown();
        // The registered classes hold these same handles. Deleting them before UserTest::TearDown
        // could leave a window erasing with a dead brush.
        for (HBRUSH b : brushes_) {
            DeleteObject(b);
        }
    }
    // Runs the queued work, WM_PAINT above all, so that pixels can be checked. Tests that tell
    // sent messages from queued ones read the log before calling this.
    static void Settle() { platform::user::PumpMessages(); }
    // Brings the desktop colour from COLORREF order into the 0xRRGGBB order of ScreenPixel by
    // swapping red and blue: RGB(58, 110, 165), stored as 0xA56E3A, becomes 0x3A6EA5.
    static uint32_t Desktop() {
        COLORREF c = GetSysColor(COLOR_BACKGROUND);
        return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }

private:
    // Owned by the fixture: filled in SetUp, deleted in TearDown.
    std::vector<HBRUSH> brushes_;
};

// The window above covers 20 to 60 on both axes and the one below 0 to 100. So (30,30) lies in
// both, and (150,150) lies in neither and must show the desktop.
TEST_F(Screen, HidingMovingAndDestroyingExposeWhatLayBeneath) {
    HWND below = Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, 0, "Red");
    HWND above = Create(WS_POPUP | WS_VISIBLE, 20, 20, 40, 40, nullptr, 0, "Blue");
    Settle();
    EXPECT_EQ(ScreenPixel(30, 30), kBlue);
    EXPECT_EQ(ScreenPixel(150, 150), Desktop());

    // Reduces the log to the painting messages of the lower window. Hiding also moves the
    // activation, and those messages would otherwise break the exact lists expected below.
    auto painting = [below] {
        std::vector<std::string> out;
        for (const Entry& e : Spy::Get().Log()) {
            if (e.hwnd == below && (e.msg == WM_NCPAINT || e.msg == WM_ERASEBKGND || e.msg == WM_PAINT)) {
                out.push_back(Name(e));
            }
        }
        return out;
    };
    // Hiding: the uncovered part of the window below is erased at once, its client painted from the queue.
    Spy::Get().Clear();
    ShowWindow(above, SW_HIDE);
    // Read before Settle, so this list holds only what was sent while ShowWindow ran; the list
    // after Settle holds only what came from the queue.
    EXPECT_THAT(painting(), ElementsAre("WM_ERASEBKGND"));
    EXPECT_EQ(ScreenPixel(30, 30), kRed);
    Spy::Get().Clear();
    Settle();
    EXPECT_THAT(painting(), ElementsAre("WM_PAINT"));
    // The window below took the activation and came to the top.
    EXPECT_EQ(GetTopWindow(nullptr), below);

    // Moving: where it was shows the window below again, where it went shows it.
    SetWindowPos(above, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    Settle();
    // The moved window covers 80 to 120. That puts (85,85) over the lower window, (110,110) past
    // its edge at 100 and over the desktop, (130,130) outside both, and (30,30) in the area it
    // left.
    MoveWindow(above, 80, 80, 40, 40, TRUE);
    Settle();
    EXPECT_EQ(ScreenPixel(30, 30), kRed);
    EXPECT_EQ(ScreenPixel(85, 85), kBlue);
    EXPECT_EQ(ScreenPixel(110, 110), kBlue);
    EXPECT_EQ(ScreenPixel(130, 130), Desktop());

    DestroyWindow(above);
    Settle();
    // The two points lose the same window but fall back to different things: the lower window
    // reaches (85,85), while nothing but the desktop lies at (110,110).
    EXPECT_EQ(ScreenPixel(85, 85), kRed);
    EXPECT_EQ(ScreenPixel(110, 110), Desktop());
}

// Fills go straight to window DCs, outside any WM_PAINT, so what reaches the screen depends only
// on the clipping of each DC. The windows have no borders, which makes client and window
// coordinates the same.
TEST_F(Screen, SiblingsAndChildrenClipAsTheirStylesSay) {
    HWND parent = Create(WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, 0, "Red");
    // Covers 10 to 60 and overlaps the next child, at 30 to 80, in the square from 30 to 60. This
    // child must be the upper of the two there, or the green expected at (40,40) would not survive
    // the fill.
    HWND top = Create(WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, parent, 0, "Green");
    HWND clipped = Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 30, 30, 50, 50, parent, 0, "Blue");
    HWND loose = Create(WS_CHILD | WS_VISIBLE, 110, 10, 50, 50, parent, 0, "Blue");
    HWND overLoose = Create(WS_CHILD | WS_VISIBLE, 130, 30, 50, 50, parent, 0, "Green");
    (void)top;
    (void)overLoose;
    Settle();
    // A window with WS_CLIPSIBLINGS never paints over the siblings above it.
    HDC dc = GetDC(clipped);
    // In client coordinates and used for every fill, so it lands elsewhere each time: 30 to 80 on
    // the screen for the first child, and 0 to 50 for the parent.
    RECT all = {0, 0, 50, 50};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(clipped, dc);
    // Screen point (40,40) is (10,10) in the DC and inside the overlap, so the fill is cut there.
    // (70,70) is past the upper sibling's edge at 60, and the white there proves that the fill did
    // run.
    EXPECT_EQ(ScreenPixel(40, 40), kGreen);
    EXPECT_EQ(ScreenPixel(70, 70), kWhite);
    // One without it may.
    dc = GetDC(loose);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(loose, dc);
    EXPECT_EQ(ScreenPixel(140, 40), kWhite);
    // The parent paints under its children only with WS_CLIPCHILDREN.
    Settle();
    // Repaints over the white fills, so the next part starts from the windows' own colours.
    InvalidateRect(parent, nullptr, TRUE);
    Settle();
    dc = GetDC(parent);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(parent, dc);
    // (20,20) belongs to the first child, yet the parent's black is found there: without
    // WS_CLIPCHILDREN the parent's DC does not leave its children out.
    EXPECT_EQ(ScreenPixel(20, 20), 0u);
    SetWindowLongA(parent, GWL_STYLE, GetWindowLongA(parent, GWL_STYLE) | WS_CLIPCHILDREN);
    // The child still shows the black from the parent's fill and must be painted again before the
    // second half. RDW_ALLCHILDREN is needed because, once the parent has WS_CLIPCHILDREN,
    // invalidating it alone no longer reaches the children.
    RedrawWindow(parent, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    Settle();
    dc = GetDC(parent);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(parent, dc);
    EXPECT_EQ(ScreenPixel(20, 20), kGreen);
    // (5,5) is parent area without a child. It shows that the second fill was drawn, so the green
    // at (20,20) comes from clipping and not from a fill that did nothing.
    EXPECT_EQ(ScreenPixel(5, 5), 0u);
}

TEST_F(Screen, WindowRegionClipsPaintingAndHitTestingAndIsSetSynchronously) {
    HWND below = Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, 0, "Red");
    // Same rectangle as the red window and on top of it, so each pixel or mouse point that the
    // region gives up must fall to the red one.
    HWND w = Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, 0, "Blue");
    Settle();
    // Static so that the captureless handler can reach it, and cleared because a static keeps its
    // contents if the test runs again in the same process.
    static std::vector<UINT> flags;
    flags.clear();
    Spy::Get().handler = [](HWND, UINT m, WPARAM, LPARAM lp, LRESULT&) {
        if (m == WM_WINDOWPOSCHANGING || m == WM_WINDOWPOSCHANGED) {
            flags.push_back(reinterpret_cast<WINDOWPOS*>(lp)->flags);
        }
        // The handler only observes. It returns false, unlike the WM_PAINT handler of a later
        // test, which returns true because it answers the message itself.
        return false;
    };
    Spy::Get().Clear();
    HRGN rgn = CreateRectRgn(10, 10, 60, 60);
    // A successful call hands the region to the window system, so rgn must not be used or deleted
    // afterwards. Its coordinates are relative to the window's corner, which here is the screen
    // origin.
    EXPECT_TRUE(SetWindowRgn(w, rgn, TRUE));
    // Taken off before anything is pumped, so flags can hold only messages sent inside
    // SetWindowRgn.
    Spy::Get().handler = nullptr;
    // Both position messages come before SetWindowRgn returns.
    ASSERT_EQ(flags.size(), 2u);
    UINT expected = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
    // Only the four expected bits are compared; the call may set others, such as one for a changed
    // frame.
    EXPECT_EQ(flags[0] & expected, expected);
    Settle();
    EXPECT_EQ(ScreenPixel(30, 30), kBlue);
    EXPECT_EQ(ScreenPixel(80, 80), kRed);
    EXPECT_EQ(WindowFromPoint(POINT{30, 30}), w);
    EXPECT_EQ(WindowFromPoint(POINT{80, 80}), below);
    // GetWindowRgn copies; the window keeps its own.
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    // GetWindowRgn writes into a region that must already exist, which is why an empty one was
    // made first. SIMPLEREGION means that the result is a single rectangle.
    EXPECT_EQ(GetWindowRgn(w, copy), SIMPLEREGION);
    RECT box;
    GetRgnBox(copy, &box);
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.right, 60);
    DeleteObject(copy);
    // Removing it shows the whole window again.
    SetWindowRgn(w, nullptr, TRUE);
    Settle();
    EXPECT_EQ(ScreenPixel(80, 80), kBlue);
    EXPECT_EQ(GetWindowRgn(w, copy), ERROR);
}

TEST_F(Screen, LayeredWindowsAreCompositedAboveTheScreen) {
    Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, 0, "Red");
    // Created hidden so that its opacity is set before it is first shown. SW_SHOWNA then shows it
    // without activating it.
    HWND faded = Create(WS_POPUP, 0, 0, 50, 50, nullptr, WS_EX_LAYERED, "Blue");
    ASSERT_TRUE(SetLayeredWindowAttributes(faded, 0, 128, LWA_ALPHA));
    ShowWindow(faded, SW_SHOWNA);
    Settle();
    // Half red, half blue on screen; the screen's own pixels (a screen DC) keep the red.
    uint32_t mixed = ScreenPixel(10, 10);
    // With alpha 128 the blue window gives 255 * 128 / 255 = 128 (0x80) of blue, and the red
    // beneath keeps 255 * 127 / 255 = 127 (0x7F).
    EXPECT_EQ(mixed, 0x7F0080u);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetPixel(screen, 10, 10), RGB(255, 0, 0));
    ReleaseDC(nullptr, screen);
    COLORREF key;
    BYTE alpha;
    DWORD flags;
    ASSERT_TRUE(GetLayeredWindowAttributes(faded, &key, &alpha, &flags));
    EXPECT_EQ(alpha, 128);
    EXPECT_EQ(flags, static_cast<DWORD>(LWA_ALPHA));

    // An image given with UpdateLayeredWindow: premultiplied, per-pixel alpha, no painting messages.
    HWND image = Create(WS_POPUP | WS_VISIBLE, 60, 0, 20, 20, nullptr, WS_EX_LAYERED, "Green");
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = 20;
    // A negative height makes the bitmap top-down, so px[0] is the top left pixel and row y starts
    // at px[20 * y]. At 32 bits per pixel the rows need no padding, so the 400 pixels are
    // contiguous.
    bi.bmiHeader.biHeight = -20;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    // This memory belongs to the bitmap and is valid only until bmp is deleted.
    auto* px = static_cast<uint32_t*>(bits);
    // Indexes below 200 are rows 0 to 9. Their colour is already multiplied by the alpha: full
    // blue at 0x80 is stored as 0x80, not as 0xFF.
    for (int i = 0; i < 400; ++i) {
        px[i] = i < 200 ? 0x80000080u : 0x00000000u; // top half: blue at half alpha, premultiplied
    }
    HDC mem = CreateCompatibleDC(nullptr);
    // The previous bitmap is kept because bmp has to be selected out of the DC again before it can
    // be deleted.
    HGDIOBJ old = SelectObject(mem, bmp);
    POINT dst = {60, 0}, src = {0, 0};
    SIZE size = {20, 20};
    // A constant alpha of 255 adds no fading, so the result depends on the alpha of each pixel
    // alone.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    Spy::Get().Clear();
    ASSERT_TRUE(UpdateLayeredWindow(image, nullptr, &dst, &size, mem, &src, 0, &blend, ULW_ALPHA));
    Settle();
    EXPECT_TRUE(Spy::Get().For(image, WM_PAINT).empty());
    // Screen (65,5) is image pixel (5,5), in the half-transparent rows: the red beneath is scaled
    // to 0x7F and the stored blue 0x80 is added unscaled. (65,15) is row 15, where alpha is zero.
    EXPECT_EQ(ScreenPixel(65, 5), (0x7Fu << 16) | 0x80u); // red under half-transparent blue
    EXPECT_EQ(ScreenPixel(65, 15), kRed);                 // fully transparent: the screen shows
    // The mouse goes through where the image is fully transparent.
    EXPECT_EQ(WindowFromPoint(POINT{65, 5}), image);
    EXPECT_NE(WindowFromPoint(POINT{65, 15}), image);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bmp);

    // WS_EX_TRANSPARENT layered windows let the mouse through everywhere.
    SetWindowLongA(faded, GWL_EXSTYLE, WS_EX_LAYERED | WS_EX_TRANSPARENT);
    EXPECT_NE(WindowFromPoint(POINT{10, 10}), faded);
}

TEST_F(Screen, LayeredFunctionsCanBeMadeAbsent) {
    HWND w = Create(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, WS_EX_LAYERED, "Blue");
    platform::user::SetLayeredCapability(false);
    // Switching the capability off makes the direct call fail as well as the lookup by name, so
    // both kinds of caller see it missing.
    EXPECT_FALSE(SetLayeredWindowAttributes(w, 0, 128, LWA_ALPHA));
    HMODULE user32 = LoadLibraryA("user32.dll");
    ASSERT_TRUE(user32);
    EXPECT_EQ(GetProcAddress(user32, "UpdateLayeredWindow"), nullptr);
    platform::user::SetLayeredCapability(true);
    // The same module handle, obtained while the capability was off, now finds the entry: the
    // answer is worked out at each lookup and not fixed at load time.
    EXPECT_NE(GetProcAddress(user32, "UpdateLayeredWindow"), nullptr);
    EXPECT_TRUE(SetLayeredWindowAttributes(w, 0, 128, LWA_ALPHA));
    FreeLibrary(user32);
}

TEST_F(Screen, RedrawWindowFlags) {
    // The borders give both windows a frame for WM_NCPAINT to paint. WS_CLIPCHILDREN keeps the
    // child out of the parent's invalidation, so in the table only RDW_ALLCHILDREN brings it in.
    HWND p = Create(WS_POPUP | WS_VISIBLE | WS_BORDER | WS_CLIPCHILDREN, 0, 0, 100, 100, nullptr, 0, "Red");
    Create(WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 20, 20, p, 0, "Blue");
    Settle();
    using Names = std::vector<std::string>;
    // One row for each combination of flags, with the exact order of messages. Settle at the end
    // of each round empties the queue, so no row inherits pending work from the one before.
    struct Case {
        const char* what;
        UINT flags;
        // RDW_ERASENOW sends the erase or frame message by itself and leaves WM_PAINT queued. With
        // RDW_UPDATENOW, WM_PAINT is listed first, since the frame and erase messages are sent
        // while it is being handled.
        Names now;   // sent during RedrawWindow
        // Empty after RDW_UPDATENOW, because the painting has already validated the window.
        Names later; // from the queue afterwards
    } cases[] = {
        {"invalidate", RDW_INVALIDATE, {}, {"p:WM_PAINT"}},
        {"erase now", RDW_INVALIDATE | RDW_ERASE | RDW_ERASENOW, {"p:WM_ERASEBKGND"}, {"p:WM_PAINT"}},
        {"frame", RDW_INVALIDATE | RDW_FRAME | RDW_ERASENOW, {"p:WM_NCPAINT"}, {"p:WM_PAINT"}},
        {"update now", RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW, {"p:WM_PAINT", "p:WM_ERASEBKGND"}, {}},
        {"all children",
         RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW,
         {"p:WM_PAINT", "p:WM_NCPAINT", "p:WM_ERASEBKGND", "c:WM_PAINT", "c:WM_NCPAINT", "c:WM_ERASEBKGND"},
         {}},
        {"no children", RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_NOCHILDREN, {}, {"p:WM_PAINT"}},
        {"internal paint", RDW_INTERNALPAINT, {}, {"p:WM_PAINT"}},
        {"validate", RDW_VALIDATE, {}, {}},
    };
    auto names = [&] {
        Names out;
        for (const Entry& e : Spy::Get().Log()) {
            if (e.msg == WM_PAINT || e.msg == WM_ERASEBKGND || e.msg == WM_NCPAINT) {
                // Only two windows are made here, so a logged window that is not the parent is
                // taken to be the child.
                out.push_back(std::string(e.hwnd == p ? "p:" : "c:") + Name(e));
            }
        }
        return out;
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.what);
        // Validation needs something to cancel. This leaves paint, erase and frame pending first;
        // the row then expects none of them to arrive, either at once or later.
        if (cs.flags == RDW_VALIDATE) {
            RedrawWindow(p, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
        }
        Spy::Get().Clear();
        RedrawWindow(p, nullptr, nullptr, cs.flags);
        EXPECT_EQ(names(), cs.now);
        Spy::Get().Clear();
        Settle();
        EXPECT_EQ(names(), cs.later);
    }
    // Without WS_CLIPCHILDREN the parent's area takes its children along.
    SetWindowLongA(p, GWL_STYLE, GetWindowLongA(p, GWL_STYLE) & ~WS_CLIPCHILDREN);
    Spy::Get().Clear();
    RedrawWindow(p, nullptr, nullptr, RDW_INVALIDATE);
    Settle();
    // No erase was asked for, so neither window gets WM_ERASEBKGND, and the parent gets no
    // WM_NCPAINT without RDW_FRAME. The child, reached through the parent's area, has its frame
    // painted as well.
    EXPECT_EQ(names(), (Names{"p:WM_PAINT", "c:WM_PAINT", "c:WM_NCPAINT"}));
}

TEST_F(Screen, BeginPaintSendsPendingFrameAndEraseThenValidates) {
    HWND w = Create(WS_POPUP | WS_VISIBLE | WS_BORDER, 0, 0, 100, 100, nullptr, 0, "Red");
    Settle();
    // Static so that the captureless handler can fill it and the checks after Settle can still
    // read it.
    static PAINTSTRUCT seen;
    Spy::Get().handler = [](HWND h, UINT m, WPARAM, LPARAM, LRESULT& r) {
        if (m == WM_PAINT) {
            HDC dc = BeginPaint(h, &seen);
            EXPECT_EQ(WindowFromDC(dc), h);
            EndPaint(h, &seen);
            r = 0;
            // Claims the message, so the BeginPaint above is the only one and everything logged
            // after WM_PAINT was sent from inside it.
            return true;
        }
        return false;
    };
    // Client coordinates: the rectangle reaches into the border.
    RECT part = {-1, 20, 30, 40};
    // The border is one pixel wide, so x = -1 is its left column. Without that column the
    // rectangle would touch only client area and leave no part of the frame to repaint.
    RedrawWindow(w, &part, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
    Spy::Get().Clear();
    Settle();
    EXPECT_THAT(Spy::Get().Names(w), ElementsAre("WM_PAINT", "WM_NCPAINT", "WM_ERASEBKGND"));
    // rcPaint is cut to the client area: the -1 asked for becomes 0, while the other three edges
    // stay as they were given.
    EXPECT_EQ(seen.rcPaint.left, 0);
    EXPECT_EQ(seen.rcPaint.top, 20);
    EXPECT_EQ(seen.rcPaint.right, 30);
    EXPECT_EQ(seen.rcPaint.bottom, 40);
    EXPECT_FALSE(seen.fErase); // the class brush erased it
    RECT update;
    // EndPaint has run and nothing was invalidated since, so the update region is empty and
    // GetUpdateRect returns FALSE.
    EXPECT_FALSE(GetUpdateRect(w, &update, FALSE));
}

TEST_F(Screen, SetRedrawOffKeepsTheWindowFromPainting) {
    HWND w = Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, 0, "Red");
    Settle();
    SendMessageA(w, WM_SETREDRAW, FALSE, 0);
    InvalidateRect(w, nullptr, TRUE);
    Spy::Get().Clear();
    Settle();
    EXPECT_TRUE(Spy::Get().For(w, WM_PAINT).empty());
    SendMessageA(w, WM_SETREDRAW, TRUE, 0);
    // Invalidated again after drawing is back on, so the test does not depend on whether the
    // earlier request was remembered. The log was last cleared while drawing was off, so a count
    // of one covers both phases.
    InvalidateRect(w, nullptr, TRUE);
    Settle();
    EXPECT_EQ(Spy::Get().For(w, WM_PAINT).size(), 1u);
}

TEST_F(Screen, DeviceContextOrigins) {
    HWND w = Create(WS_POPUP | WS_VISIBLE | WS_CAPTION, 10, 20, 100, 100, nullptr, 0, "Red");
    Settle();
    HDC client = GetDC(w);
    SetPixel(client, 0, 0, RGB(0, 0, 255));
    ReleaseDC(w, client);
    // The client area starts 3 pixels in, for the frame, and 3 + 19 = 22 down, for the frame and
    // the caption. Client (0,0) is therefore screen (13,42).
    EXPECT_EQ(ScreenPixel(10 + 3, 20 + 22), kBlue);
    HDC window = GetWindowDC(w);
    // A window DC starts at the window's outer corner, screen (10,20), so its (3,22) is the very
    // pixel set through the client DC before.
    SetPixel(window, 0, 0, RGB(0, 255, 0));
    // Reading a window DC returns what the screen shows.
    EXPECT_EQ(GetPixel(window, 3, 22), RGB(0, 0, 255));
    ReleaseDC(w, window);
    EXPECT_EQ(ScreenPixel(10, 20), kGreen);
}

TEST_F(Screen, PrintPaintsFrameClientAndChildrenIntoAMemoryDC) {
    // Never made visible, so what the bitmap shows can come only from WM_PRINT and not from the
    // screen.
    HWND w = Create(WS_POPUP | WS_BORDER, 0, 0, 40, 40, nullptr, 0, "Red");
    Create(WS_CHILD | WS_VISIBLE, 10, 10, 10, 10, w, 0, "Blue");
    HDC mem = CreateCompatibleDC(nullptr);
    HDC screen = GetDC(nullptr);
    // Made compatible with the screen and not with mem, because a new memory DC holds a monochrome
    // bitmap and would yield another one.
    HBITMAP bmp = CreateCompatibleBitmap(screen, 40, 40);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(mem, bmp);
    Spy::Get().Clear();
    SendMessageA(w, WM_PRINT, reinterpret_cast<WPARAM>(mem),
                 PRF_NONCLIENT | PRF_ERASEBKGND | PRF_CLIENT | PRF_CHILDREN);
    // Printing starts at the window's corner: (0,0) is the one-pixel border, (5,5) the parent's
    // background, and the child, moved by the border, covers 11 to 21 and so includes (15,15).
    EXPECT_EQ(GetPixel(mem, 0, 0), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(GetPixel(mem, 5, 5), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(mem, 15, 15), RGB(0, 0, 255));
    EXPECT_EQ(Spy::Get().For(w, WM_PRINTCLIENT).size(), 1u);
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
}

TEST_F(Screen, ScrollWindowMovesPixelsAndInvalidatesWhatItUncovers) {
    HWND w = Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, 0, "Red");
    Settle();
    HDC dc = GetDC(w);
    RECT band = {0, 0, 100, 10};
    FillRect(dc, &band, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(w, dc);
    RECT uncovered;
    // Moving everything down by 20 puts the white band, rows 0 to 10, at rows 20 to 30, where
    // (50,25) finds it. Rows 0 to 20 are uncovered as one rectangle, hence SIMPLEREGION.
    EXPECT_EQ(ScrollWindowEx(w, 0, 20, nullptr, nullptr, nullptr, &uncovered, SW_INVALIDATE), SIMPLEREGION);
    EXPECT_EQ(uncovered.top, 0);
    EXPECT_EQ(uncovered.bottom, 20);
    EXPECT_EQ(ScreenPixel(50, 25), kWhite);
    RECT update;
    ASSERT_TRUE(GetUpdateRect(w, &update, FALSE));
    EXPECT_EQ(update.bottom, 20);
    // Children scroll along when asked; a partial area keeps the rest in place.
    Settle();
    HWND child = Create(WS_CHILD | WS_VISIBLE, 10, 40, 20, 20, w, 0, "Blue");
    Settle();
    Spy::Get().Clear();
    // The child's top goes from 40 to 40 - 30 = 10, and the child hears of it through a single
    // WM_MOVE.
    ScrollWindowEx(w, 0, -30, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE | SW_SCROLLCHILDREN);
    RECT r;
    GetWindowRect(child, &r);
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(Spy::Get().For(child, WM_MOVE).size(), 1u);
    RECT band2 = {0, 50, 100, 100};
    // The scrolled area starts at row 50 and the child now covers rows 10 to 30, so it stays put
    // although SW_SCROLLCHILDREN is given.
    ScrollWindowEx(w, 0, 10, &band2, &band2, nullptr, nullptr, SW_SCROLLCHILDREN);
    GetWindowRect(child, &r);
    EXPECT_EQ(r.top, 10);
}

TEST_F(Screen, ColourKeyedLayeredPixelsShowAndLetThroughWhatIsBelow) {
    HWND below = Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, 0, "Red");
    HWND keyed = Create(WS_POPUP, 0, 0, 100, 100, nullptr, WS_EX_LAYERED, "Blue");
    // Only LWA_COLORKEY is given, so the alpha of 255 plays no part: a pixel is either fully shown
    // or, where it has the key colour, not shown at all.
    ASSERT_TRUE(SetLayeredWindowAttributes(keyed, RGB(0, 255, 0), 255, LWA_COLORKEY));
    ShowWindow(keyed, SW_SHOWNA);
    Settle();
    // A hole painted in the key colour.
    HDC dc = GetDC(keyed);
    RECT hole = {10, 10, 30, 30};
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    // Drawn after the window has painted itself blue, since that painting would cover the hole. No
    // further pumping is needed before the pixels are read.
    FillRect(dc, &hole, green);
    DeleteObject(green);
    ReleaseDC(keyed, dc);
    EXPECT_EQ(ScreenPixel(20, 20), kRed);
    EXPECT_EQ(ScreenPixel(50, 50), kBlue);
    // Hit testing follows the same key as the display: the hole gives the mouse to the red window,
    // while the blue part keeps it.
    EXPECT_EQ(WindowFromPoint(POINT{20, 20}), below);
    EXPECT_EQ(WindowFromPoint(POINT{50, 50}), keyed);
}

TEST_F(Screen, UpdateRegionsGrowAndShrinkByRegionAndRectangle) {
    HWND w = Create(WS_POPUP | WS_VISIBLE | WS_BORDER, 0, 0, 102, 102, nullptr, 0, "Red");
    Settle();
    HRGN rgn = CreateRectRgn(0, 0, 20, 20);
    HRGN other = CreateRectRgn(50, 50, 60, 70);
    // Two separate rectangles in one region, which is what makes GetUpdateRgn answer
    // COMPLEXREGION. The destination may also be one of the sources.
    CombineRgn(rgn, rgn, other, RGN_OR);
    EXPECT_TRUE(InvalidateRgn(w, rgn, FALSE));
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetUpdateRgn(w, update, FALSE), COMPLEXREGION);
    EXPECT_TRUE(EqualRgn(update, rgn));
    RECT box;
    EXPECT_TRUE(GetUpdateRect(w, &box, FALSE));
    // GetUpdateRect gives the bounding box of both parts, (0,0) to (60,70), which also takes in
    // area that is not invalid.
    EXPECT_EQ(box.right, 60);
    EXPECT_EQ(box.bottom, 70);
    // Validating a rectangle leaves the rest; validating a region takes it away.
    RECT first = {0, 0, 20, 20};
    ValidateRect(w, &first);
    EXPECT_EQ(GetUpdateRgn(w, update, FALSE), SIMPLEREGION);
    EXPECT_TRUE(EqualRgn(update, other));
    ValidateRgn(w, other);
    EXPECT_EQ(GetUpdateRgn(w, update, FALSE), NULLREGION);
    // With erase asked, GetUpdateRect erases now and BeginPaint then has nothing left to erase.
    InvalidateRect(w, &first, TRUE);
    Spy::Get().Clear();
    // TRUE sends the erase from inside this call but does not validate, so the paint itself is
    // still due.
    EXPECT_TRUE(GetUpdateRect(w, &box, TRUE));
    EXPECT_EQ(Spy::Get().For(w, WM_ERASEBKGND).size(), 1u);
    PAINTSTRUCT ps;
    BeginPaint(w, &ps);
    EndPaint(w, &ps);
    EXPECT_EQ(Spy::Get().For(w, WM_ERASEBKGND).size(), 1u);
    // A whole-window validation (no rectangle) empties it.
    InvalidateRect(w, nullptr, TRUE);
    ValidateRect(w, nullptr);
    EXPECT_FALSE(GetUpdateRect(w, &box, FALSE));
    for (HRGN h : {rgn, other, update}) {
        DeleteObject(h);
    }
}

TEST_F(Screen, GetDCExClipsToAGivenRegionOrItsComplement) {
    HWND w = Create(WS_POPUP | WS_VISIBLE, 10, 10, 100, 100, nullptr, 0, "Red");
    Settle();
    struct Case {
        DWORD flags;
        // The clip covers 20 to 40 on the screen, so (25,25) is inside it and (70,70) is outside
        // it but still in the window, which covers 10 to 110.
        uint32_t inside, outside; // at (25,25) and (70,70), screen coordinates
    } cases[] = {
        {DCX_WINDOW | DCX_INTERSECTRGN, kBlue, kRed},
        {DCX_WINDOW | DCX_EXCLUDERGN, kRed, kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        HDC dc = GetDC(w);
        RECT all = {0, 0, 100, 100};
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        // Each round starts from solid red, so the blue of the previous round cannot satisfy the
        // next one.
        FillRect(dc, &all, red);
        DeleteObject(red);
        ReleaseDC(w, dc);
        // The region is in screen coordinates, as WM_NCPAINT hands it over.
        HRGN clip = CreateRectRgn(20, 20, 40, 40);
        // The fill below uses window coordinates while the region uses screen coordinates. With
        // the window at (10,10), the region covers 10 to 30 in the DC.
        dc = GetDCEx(w, clip, c.flags);
        ASSERT_NE(dc, nullptr);
        EXPECT_EQ(WindowFromDC(dc), w);
        HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
        FillRect(dc, &all, blue);
        DeleteObject(blue);
        ReleaseDC(w, dc);
        DeleteObject(clip);
        EXPECT_EQ(ScreenPixel(25, 25), c.inside);
        EXPECT_EQ(ScreenPixel(70, 70), c.outside);
    }
}

} // namespace
