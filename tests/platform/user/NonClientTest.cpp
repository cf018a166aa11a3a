// The default non-client area: client rectangles from the styles, hit codes at every boundary, the
// classic frame's colours, and WM_NCCALCSIZE answered by the window itself.
#include "UserTest.h"

#include "platform/testing/Screen.h"

#include <gmock/gmock.h>

#include <cstdlib>

using namespace usertest;

namespace {

using NonClient = UserTest;

// GetClientRect starts at (0, 0), so the rectangle is shifted by the distance from the window's
// corner to the client origin on the screen. A 192 x 123 client area whose origin is 4 right and
// 23 down becomes {4, 23, 196, 146}.
RECT ClientInWindow(HWND w) {
    RECT wr, cr;
    GetWindowRect(w, &wr);
    GetClientRect(w, &cr);
    POINT o = {0, 0};
    ClientToScreen(w, &o);
    OffsetRect(&cr, o.x - wr.left, o.y - wr.top);
    return cr;
}

TEST_F(NonClient, ClientRectangleFollowsTheStyles) {
    HMENU bar = CreateMenu();
    AppendMenuA(bar, MF_STRING, 1, "&Arquivo");
    struct Case {
        const char* what;
        DWORD style, ex;
        bool menu;
        RECT client; // in window coordinates of a 200 x 150 window
    } cases[] = {
        {"sizeable caption", WS_OVERLAPPEDWINDOW, 0, false, {4, 23, 196, 146}},
        {"fixed caption", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, false, {3, 22, 197, 147}},
        {"tool caption", WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_TOOLWINDOW, false, {3, 19, 197, 147}},
        {"thin border", WS_POPUP | WS_BORDER, 0, false, {1, 1, 199, 149}},
        {"no border", WS_POPUP, 0, false, {0, 0, 200, 150}},
        {"thick frame only", WS_POPUP | WS_THICKFRAME, 0, false, {4, 4, 196, 146}},
        {"modal frame", WS_POPUP, WS_EX_DLGMODALFRAME, false, {3, 3, 197, 147}},
        {"client edge", WS_POPUP | WS_BORDER, WS_EX_CLIENTEDGE, false, {3, 3, 197, 147}},
        {"static edge", WS_POPUP, WS_EX_STATICEDGE, false, {1, 1, 199, 149}},
        {"scroll bars", WS_POPUP | WS_VSCROLL | WS_HSCROLL, 0, false, {0, 0, 184, 134}},
        {"menu bar", WS_OVERLAPPEDWINDOW, 0, true, {4, 42, 196, 146}},
    };
    // The expected insets add up from the parts. A sizeable caption has a frame of 4, a band of 18
    // and a line of 1, so the client starts at 23; a menu bar adds 19 to make 42. Scroll bars take
    // 16 from the right and bottom.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND w = CreateWindowExA(c.ex, "Spy", "", c.style, 0, 0, 200, 150, nullptr, c.menu ? bar : nullptr,
                                 nullptr, nullptr);
        RECT r = ClientInWindow(w);
        EXPECT_EQ(r.left, c.client.left);
        EXPECT_EQ(r.top, c.client.top);
        EXPECT_EQ(r.right, c.client.right);
        EXPECT_EQ(r.bottom, c.client.bottom);
        // AdjustWindowRectEx gives the window back from its client area (scroll bars aside).
        if (!(c.style & (WS_VSCROLL | WS_HSCROLL))) {
            // Only sizes are compared, because the result grows around (0, 0). For the sizeable
            // caption, {0, 0, 192, 123} becomes {-4, -23, 196, 127}, which is 200 x 150.
            RECT a = {0, 0, c.client.right - c.client.left, c.client.bottom - c.client.top};
            AdjustWindowRectEx(&a, c.style, c.menu, c.ex);
            EXPECT_EQ(a.right - a.left, 200);
            EXPECT_EQ(a.bottom - a.top, 150);
        }
        if (c.menu) {
            // DestroyWindow also destroys a menu that is still attached, which would leave later
            // users of bar with a dead handle.
            SetMenu(w, nullptr); // the menu is shared by the cases
        }
        DestroyWindow(w);
    }
    // Once detached, the menu belongs to no window and has to be destroyed by hand.
    DestroyMenu(bar);
}

// The window sits at (0, 0), so the screen coordinates that WM_NCHITTEST takes equal window
// coordinates. Pairs of neighbouring points pin down the borders: right and bottom are exclusive,
// so x = 199 is inside and x = 200 is not.
TEST_F(NonClient, HitCodesOfASizeableWindowAtEveryBoundary) {
    HWND w = Create(WS_OVERLAPPEDWINDOW, 0, 0, 200, 150);
    struct Case {
        int x, y;
        LRESULT hit;
    } cases[] = {
        {-1, 10, HTNOWHERE},
        {200, 10, HTNOWHERE},
        {10, 150, HTNOWHERE},
        // Corners reach 22 pixels (frame + caption button size) along each edge.
        {0, 0, HTTOPLEFT},
        {21, 0, HTTOPLEFT},
        {22, 0, HTTOP},
        {177, 0, HTTOP},
        {178, 0, HTTOPRIGHT},
        {199, 3, HTTOPRIGHT},
        {0, 21, HTTOPLEFT},
        {0, 22, HTLEFT},
        {3, 127, HTLEFT},
        {0, 128, HTBOTTOMLEFT},
        {199, 128, HTBOTTOMRIGHT},
        {199, 127, HTRIGHT},
        {196, 60, HTRIGHT},
        {195, 60, HTCLIENT},
        {100, 146, HTBOTTOM},
        {100, 145, HTCLIENT},
        {100, 3, HTTOP},
        {100, 4, HTCAPTION},
        // The separator line under the band belongs to the caption; the client starts below it.
        {100, 22, HTCAPTION},
        {100, 23, HTCLIENT},
        {4, 23, HTCLIENT},
        // The window-menu icon is a square of the band's height.
        {4, 4, HTSYSMENU},
        {21, 21, HTSYSMENU},
        {22, 10, HTCAPTION},
        // Close [178,194) x [6,20), then 2 pixels of caption, maximize [160,176), minimize [144,160).
        {178, 6, HTCLOSE},
        {193, 19, HTCLOSE},
        {194, 10, HTCAPTION},
        {178, 5, HTCAPTION},
        {178, 20, HTCAPTION},
        {176, 10, HTCAPTION},
        {175, 10, HTMAXBUTTON},
        {160, 10, HTMAXBUTTON},
        {159, 10, HTMINBUTTON},
        {144, 10, HTMINBUTTON},
        {143, 10, HTCAPTION},
    };
    // The far corners follow from the same reach of 22: 200 - 22 = 178 across and 150 - 22 = 128
    // down. The coordinates travel as signed words, so -1 survives the packing.
    for (const Case& c : cases) {
        EXPECT_EQ(SendMessageA(w, WM_NCHITTEST, 0, MAKELPARAM(c.x, c.y)), c.hit) << c.x << "," << c.y;
    }
}

TEST_F(NonClient, HitCodesOfOtherStyles) {
    HMENU bar = CreateMenu();
    AppendMenuA(bar, MF_STRING, 1, "&Arquivo");
    // With a fixed frame of 3 the close button starts at 200 - 3 - 2 - 16 = 179. The slot left of
    // it spans 161 to 176: it is plain caption at x = 170 without a help style and HTHELP at x =
    // 161 with one.
    struct Case {
        const char* what;
        DWORD style, ex;
        bool menu;
        int x, y;
        LRESULT hit;
    } cases[] = {
        {"fixed frame edge", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, false, 2, 60, HTBORDER},
        {"fixed frame client", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, false, 3, 60, HTCLIENT},
        {"close alone", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, false, 179, 10, HTCLOSE},
        {"no box without boxes", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, false, 170, 10, HTCAPTION},
        {"help", WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_CONTEXTHELP, false, 161, 10, HTHELP},
        {"no buttons without system menu", WS_POPUP | WS_CAPTION, 0, false, 190, 10, HTCAPTION},
        {"no icon without system menu", WS_POPUP | WS_CAPTION, 0, false, 5, 10, HTCAPTION},
        {"tool close", WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_TOOLWINDOW, false, 185, 10, HTCLOSE},
        {"tool has no icon", WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_TOOLWINDOW, false, 5, 10, HTCAPTION},
        {"thin border", WS_POPUP | WS_BORDER, 0, false, 0, 60, HTBORDER},
        {"menu", WS_OVERLAPPEDWINDOW, 0, true, 60, 30, HTMENU},
        {"client edge", WS_POPUP, WS_EX_CLIENTEDGE, false, 1, 60, HTBORDER},
        {"vertical bar", WS_POPUP | WS_VSCROLL | WS_HSCROLL, 0, false, 190, 10, HTVSCROLL},
        {"horizontal bar", WS_POPUP | WS_VSCROLL | WS_HSCROLL, 0, false, 10, 140, HTHSCROLL},
        {"size box, fixed", WS_POPUP | WS_VSCROLL | WS_HSCROLL, 0, false, 190, 140, HTNOWHERE},
        {"size box, sizeable", WS_POPUP | WS_THICKFRAME | WS_VSCROLL | WS_HSCROLL, 0, false, 186, 136,
         HTSIZE},
    };
    // Where both scroll bars meet, the corner answers HTSIZE only if the window has a sizing
    // frame; in the fixed window it belongs to nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND w = CreateWindowExA(c.ex, "Spy", "", c.style, 0, 0, 200, 150, nullptr, c.menu ? bar : nullptr,
                                 nullptr, nullptr);
        EXPECT_EQ(SendMessageA(w, WM_NCHITTEST, 0, MAKELPARAM(c.x, c.y)), c.hit);
        if (c.menu) {
            // The menu is detached for the same reason as in the client rectangle test: the next
            // window may need it.
            SetMenu(w, nullptr);
        }
        DestroyWindow(w);
    }
    DestroyMenu(bar);
}

TEST_F(NonClient, MaximizedAndMinimizedWindowsHaveNoSizingEdges) {
    HWND w = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 150);
    ShowWindow(w, SW_SHOWMAXIMIZED);
    RECT r;
    GetWindowRect(w, &r);
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // The frame lies outside the work area.
    EXPECT_EQ(r.left, work.left - 4);
    EXPECT_EQ(r.top, work.top - 4);
    EXPECT_EQ(r.right, work.right + 4);
    EXPECT_EQ(r.bottom, work.bottom + 4);
    // One pixel in from the left is still frame, but a maximized window reports HTBORDER there
    // instead of HTLEFT, so a press cannot start sizing.
    EXPECT_EQ(SendMessageA(w, WM_NCHITTEST, 0, MAKELPARAM(r.left + 1, r.top + 60)), HTBORDER);
    ShowWindow(w, SW_MINIMIZE);
    GetWindowRect(w, &r);
    // Near the corner a restored window would answer HTTOPLEFT; minimized, the same spot is
    // caption and can be used to move it.
    EXPECT_EQ(SendMessageA(w, WM_NCHITTEST, 0, MAKELPARAM(r.left + 1, r.top + 1)), HTCAPTION);
    RECT client;
    GetClientRect(w, &client);
    EXPECT_TRUE(IsRectEmpty(&client));
}

TEST_F(NonClient, WindowsAnswerNcCalcSizeThemselves) {
    // The handler is installed before Create because the client area is first calculated during
    // creation.
    Spy::Get().handler = [](HWND, UINT m, WPARAM wp, LPARAM lp, LRESULT& r) {
        if (m == WM_NCCALCSIZE) {
            // With wParam set, lParam points to NCCALCSIZE_PARAMS and the proposed window
            // rectangle is the first of its array; otherwise lParam is the rectangle itself.
            // Reading the wrong form would change unrelated memory.
            RECT* rc = wp ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lp)->rgrc[0] : reinterpret_cast<RECT*>(lp);
            // The rectangle goes in as the window and comes out as the client area: 200 x 150
            // shrunk by 10 and 5 on both sides gives {10, 5, 190, 145}.
            InflateRect(rc, -10, -5);
            r = 0;
            // Returning true makes the zero in r the answer, so the default frame does not replace
            // the rectangle.
            return true;
        }
        return false;
    };
    HWND w = Create(WS_OVERLAPPEDWINDOW, 0, 0, 200, 150);
    RECT r = ClientInWindow(w);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 5);
    EXPECT_EQ(r.right, 190);
    EXPECT_EQ(r.bottom, 145);
    // SWP_FRAMECHANGED asks again without a size change, with the new and old rectangles.
    Spy::Get().Clear();
    // The zero position and size are ignored because of SWP_NOMOVE and SWP_NOSIZE.
    SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    EXPECT_THAT(Spy::Get().Names(),
                ::testing::ElementsAre("WM_WINDOWPOSCHANGING", "WM_NCCALCSIZE", "WM_WINDOWPOSCHANGED"));
    EXPECT_EQ(Spy::Get().For(w, WM_NCCALCSIZE)[0].wParam, static_cast<WPARAM>(TRUE));
}

TEST_F(NonClient, ClassicFrameColours) {
    // The window created last becomes the active one, so this one shows the inactive colours until
    // it is activated below.
    HWND back = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 0, 200, 150, nullptr, 0, "SpyBrush", "Inativa");
    HWND w = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150, nullptr, 0, "SpyBrush", "Ferrinax2");
    platform::user::PumpMessages();
    // COLORREF keeps red in its lowest byte, while ScreenPixel has it in the highest of three, so
    // the channels are swapped before comparing.
    auto rgb = [](int index) {
        COLORREF c = GetSysColor(index);
        return static_cast<uint32_t>((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
    };
    EXPECT_EQ(ScreenPixel(100, 10), rgb(COLOR_ACTIVECAPTION));
    EXPECT_EQ(ScreenPixel(400, 10), rgb(COLOR_INACTIVECAPTION));
    EXPECT_EQ(ScreenPixel(100, 22), rgb(COLOR_3DFACE));
    EXPECT_EQ(ScreenPixel(2, 60), rgb(COLOR_ACTIVEBORDER));
    EXPECT_EQ(ScreenPixel(302, 60), rgb(COLOR_INACTIVEBORDER));
    EXPECT_EQ(ScreenPixel(100, 80), rgb(COLOR_WINDOW));
    // The caption text is drawn in the caption text colour (the test font draws solid boxes).
    bool text = false;
    // The scan starts right of the window-menu icon and ends before the minimize button at x =
    // 144, so a match can come only from the title. One hit is enough, which avoids depending on
    // the shapes of the letters.
    for (int x = 22; x < 140 && !text; ++x) {
        text = ScreenPixel(x, 12) == rgb(COLOR_CAPTIONTEXT);
    }
    EXPECT_TRUE(text);
    // Activation changes the look of both captions at once.
    SetActiveWindow(back);
    // No pump comes between the activation and these reads, so both captions must have been
    // redrawn before SetActiveWindow returned.
    EXPECT_EQ(ScreenPixel(100, 10), rgb(COLOR_INACTIVECAPTION));
    EXPECT_EQ(ScreenPixel(400, 10), rgb(COLOR_ACTIVECAPTION));
    // This part runs only when the variable is set. It checks nothing: it adds a menu, a dialog
    // and a tool window and saves the picture for a person to look at.
    if (const char* dir = std::getenv("FERRINAX_SCREENSHOTS")) {
        SetActiveWindow(w);
        HMENU bar = CreateMenu();
        AppendMenuA(bar, MF_STRING, 1, "&Arquivo");
        AppendMenuA(bar, MF_STRING, 2, "&Ajuda");
        SetMenu(w, bar);
        HWND dialog = Create(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 60, 180, 180, 100, w,
                             WS_EX_DLGMODALFRAME | WS_EX_CONTEXTHELP, "SpyBrush", "Di\xE1logo");
        Create(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 260, 180, 150, 80, w, WS_EX_TOOLWINDOW,
               "SpyBrush", "Ferramentas");
        (void)dialog;
        platform::user::PumpMessages();
        platform::user::Screenshot((std::string(dir) + "/classic_frame.png").c_str());
    }
}

TEST_F(NonClient, TheClassicFrameShowsInAScreenshot) {
    HWND w = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 160, 100, nullptr, 0, "SpyBrush", "Ferrinax2");
    platform::user::PumpMessages();
    platform::testing::Image shot = platform::testing::Screenshot(w);
    // The sizes are asserted first because the probes below reach as far as (159, 99).
    ASSERT_EQ(shot.width, 160);
    ASSERT_EQ(shot.height, 100);
    EXPECT_TRUE(platform::testing::MatchesGolden(shot, USER_GOLDEN_DIR "/classic_frame.png"));
    // Probes of the parts, in window coordinates.
    struct Probe {
        const char* what;
        int x, y;
        int colour; // COLOR_* index
    } probes[] = {
        {"outer frame, top left", 0, 0, COLOR_3DLIGHT},
        {"outer frame, bottom right", 159, 99, COLOR_3DDKSHADOW},
        {"frame light edge", 1, 1, COLOR_BTNHIGHLIGHT},
        {"frame shadow edge", 158, 98, COLOR_BTNSHADOW},
        {"sizing border", 3, 50, COLOR_ACTIVEBORDER},
        {"caption band", 100, 5, COLOR_ACTIVECAPTION},
        {"caption band, right of the buttons", 155, 12, COLOR_ACTIVECAPTION},
        {"line under the caption", 60, 22, COLOR_3DFACE},
        {"close button face", 140, 8, COLOR_3DFACE},
        {"maximize button face", 122, 8, COLOR_3DFACE},
        {"minimize button face", 106, 8, COLOR_3DFACE},
        {"close button shadow", 153, 19, COLOR_3DDKSHADOW},
        {"client", 80, 60, COLOR_WINDOW},
    };
    // Pixels of this image compare directly with GetSysColor, without the channel swap that
    // ScreenPixel values need.
    for (const Probe& p : probes) {
        EXPECT_EQ(shot.Pixel(p.x, p.y), GetSysColor(p.colour)) << p.what;
    }
    // The close button's cross and the caption text.
    EXPECT_EQ(shot.Pixel(146, 13), GetSysColor(COLOR_BTNTEXT));
    bool text = false;
    // The minimize button starts at x = 104 here, so stopping at 100 keeps the search within the
    // title.
    for (int x = 22; x < 100 && !text; ++x) {
        text = shot.Pixel(x, 12) == GetSysColor(COLOR_CAPTIONTEXT);
    }
    EXPECT_TRUE(text);
}

} // namespace
