// What the default window procedure answers: text, close, context menus, control colours, icons, the
// background, painting into a given DC and the caption buttons.
#include "UserTest.h"

#include <gmock/gmock.h>

using namespace usertest;
using ::testing::ElementsAre;

namespace {

// Drives windows through direct messages or injected input, then checks the answers, the log and
// the handler kept by Spy::Get(), and pixels read from the screen. Injected input only waits in a
// queue until PumpMessages routes it, so a check made before the pump would see nothing. Clearing
// the log just before the step under test keeps creation and activation messages out of the
// counts. Where a test sets a handler, returning true replaces the default answer and returning
// false lets the default procedure run.
class DefaultProc : public UserTest {
protected:
    // The button events carry no position, so the move must come first. Press and release are both
    // queued before the pump, so code that loops on the press until the button comes up finds the
    // release already waiting.
    static void Click(int x, int y) {
        platform::user::InjectMouseMove(x, y);
        platform::user::InjectMouseButton(0, true);
        platform::user::InjectMouseButton(0, false);
        platform::user::PumpMessages();
    }
};

TEST_F(DefaultProc, TextMessagesCutToTheBufferAndCountBytes) {
    HWND w = Create(WS_POPUP, 0, 0, 10, 10, nullptr, 0, "Spy", "Impressora");
    char buf[32];
    EXPECT_EQ(SendMessageA(w, WM_GETTEXTLENGTH, 0, 0), 10);
    // The size counts the terminator: 5 bytes leave room for 4 characters, and the answer is the 4
    // copied, not the full length of 10.
    EXPECT_EQ(SendMessageA(w, WM_GETTEXT, 5, reinterpret_cast<LPARAM>(buf)), 4);
    EXPECT_STREQ(buf, "Impr");
    EXPECT_EQ(SendMessageA(w, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(buf)), 0);
    Spy::Get().Clear();
    // The two accented letters are one byte each, so the text is 9 + 3 = 12 bytes. The same word
    // in UTF-8 would be 14 and fail the length check below.
    EXPECT_TRUE(SetWindowTextA(w, "Configura\xE7\xE3o"));
    EXPECT_THAT(Spy::Get().Names(w), ElementsAre("WM_SETTEXT"));
    EXPECT_EQ(GetWindowTextA(w, buf, sizeof buf), 12);
    EXPECT_STREQ(buf, "Configura\xE7\xE3o");
    // A null text pointer is accepted and empties the title.
    SendMessageA(w, WM_SETTEXT, 0, 0);
    EXPECT_EQ(GetWindowTextLengthA(w), 0);
    // A visible caption shows the new text at once, without waiting for a paint.
    HWND captioned = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr, 0, "Spy", "");
    platform::user::PumpMessages();
    COLORREF band = GetSysColor(COLOR_ACTIVECAPTION);
    // COLORREF keeps red in its lowest byte while the screen pixel has red on top, so the channels
    // are swapped: RGB(1, 2, 3) is stored as 0x030201 and becomes 0x010203.
    uint32_t bandRgb = (GetRValue(band) << 16) | (GetGValue(band) << 8) | GetBValue(band);
    EXPECT_EQ(ScreenPixel(30, 12), bandRgb);
    SetWindowTextA(captioned, "Ferrinax2");
    EXPECT_EQ(ScreenPixel(30, 12), 0xFFFFFFu); // the test font's box, in the caption text colour
}

TEST_F(DefaultProc, CloseDestroysUnlessTheWindowAnswersItself) {
    HWND keep = Create(WS_POPUP, 0, 0, 10, 10);
    HWND go = Create(WS_POPUP, 0, 0, 10, 10);
    // Static storage lets the lambda below read the handle without capturing it.
    static HWND kept;
    kept = keep;
    Spy::Get().handler = [](HWND h, UINT m, WPARAM, LPARAM, LRESULT& r) {
        r = 0;
        // Only WM_CLOSE for this one window is answered here. The other window's WM_CLOSE falls
        // through to the default procedure, which destroys it.
        return m == WM_CLOSE && h == kept;
    };
    SendMessageA(keep, WM_CLOSE, 0, 0);
    SendMessageA(go, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(keep));
    EXPECT_FALSE(IsWindow(go));
}

TEST_F(DefaultProc, ContextMenuGoesUpToTheParentWithScreenCoordinates) {
    HWND top = Create(WS_POPUP | WS_VISIBLE, 100, 100, 200, 200);
    HWND child = Create(WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, top);
    platform::user::PumpMessages();
    Spy::Get().Clear();
    // The child covers 110 to 160 on the screen, so this point is inside it. In the child's client
    // coordinates it would be (10, 20), which tells the two systems apart in the lParam check.
    platform::user::InjectMouseMove(120, 130);
    platform::user::InjectMouseButton(1, true);
    platform::user::InjectMouseButton(1, false);
    platform::user::PumpMessages();
    auto onChild = Spy::Get().For(child, WM_CONTEXTMENU);
    auto onTop = Spy::Get().For(top, WM_CONTEXTMENU);
    ASSERT_EQ(onChild.size(), 1u);
    ASSERT_EQ(onTop.size(), 1u);
    // The forwarded message still names the child that was clicked, so the parent can tell where
    // the menu was asked for.
    EXPECT_EQ(onTop[0].wParam, reinterpret_cast<WPARAM>(child));
    EXPECT_EQ(onTop[0].lParam, MAKELPARAM(120, 130));
    // From the keyboard (Shift+F10) the position is (-1, -1).
    SetFocus(child);
    Spy::Get().Clear();
    // Shift has to be down around the whole F10 stroke, since the combination is what asks for the
    // menu.
    platform::user::InjectKey(VK_SHIFT, true);
    platform::user::InjectKey(VK_F10, true);
    platform::user::InjectKey(VK_F10, false);
    platform::user::InjectKey(VK_SHIFT, false);
    platform::user::PumpMessages();
    onTop = Spy::Get().For(top, WM_CONTEXTMENU);
    ASSERT_EQ(onTop.size(), 1u);
    EXPECT_EQ(onTop[0].lParam, MAKELPARAM(-1, -1));
}

TEST_F(DefaultProc, ControlColoursDefaults) {
    HWND w = Create(WS_POPUP, 0, 0, 10, 10);
    HDC dc = GetDC(w);
    // The returned brush and the background colour set in the DC are listed apart because the
    // scroll bar row differs: its brush is COLOR_SCROLLBAR but its background is COLOR_3DFACE.
    struct Case {
        UINT msg;
        int brush, back;
    } cases[] = {
        {WM_CTLCOLOREDIT, COLOR_WINDOW, COLOR_WINDOW},
        {WM_CTLCOLORLISTBOX, COLOR_WINDOW, COLOR_WINDOW},
        {WM_CTLCOLORBTN, COLOR_3DFACE, COLOR_3DFACE},
        {WM_CTLCOLORSTATIC, COLOR_3DFACE, COLOR_3DFACE},
        {WM_CTLCOLORDLG, COLOR_3DFACE, COLOR_3DFACE},
        {WM_CTLCOLORMSGBOX, COLOR_3DFACE, COLOR_3DFACE},
        {WM_CTLCOLORSCROLLBAR, COLOR_SCROLLBAR, COLOR_3DFACE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.msg);
        // Odd colours go in before each message, so a default that left the DC alone, or values
        // kept from the previous row, could not pass.
        SetTextColor(dc, RGB(1, 2, 3));
        SetBkColor(dc, RGB(4, 5, 6));
        LRESULT brush = SendMessageA(w, c.msg, reinterpret_cast<WPARAM>(dc), 0);
        // The handle itself is compared. It is the shared system brush, so the receiver must not
        // delete it.
        EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), GetSysColorBrush(c.brush));
        EXPECT_EQ(GetTextColor(dc), GetSysColor(COLOR_WINDOWTEXT));
        EXPECT_EQ(GetBkColor(dc), GetSysColor(c.back));
    }
    ReleaseDC(w, dc);
}

TEST_F(DefaultProc, IconsAreKeptPerSizeAndTheOldOneReturned) {
    HWND w = Create(WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
    // Copies give the test two different handles of its own to compare and destroy; the cursor
    // from LoadCursorA is shared and must not be destroyed.
    HICON big = CopyIcon(reinterpret_cast<HICON>(LoadCursorA(nullptr, IDC_ARROW)));
    HICON small = CopyIcon(big);
    EXPECT_EQ(SendMessageA(w, WM_GETICON, ICON_SMALL2, 0), 0);
    EXPECT_EQ(SendMessageA(w, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big)), 0);
    // Without a small icon the small one shown is the big one.
    EXPECT_EQ(SendMessageA(w, WM_GETICON, ICON_SMALL2, 0), reinterpret_cast<LRESULT>(big));
    // The fallback is worked out only for ICON_SMALL2. Asking for ICON_SMALL still gives 0, so the
    // big icon was not stored in the small slot.
    EXPECT_EQ(SendMessageA(w, WM_GETICON, ICON_SMALL, 0), 0);
    EXPECT_EQ(SendMessageA(w, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small)), 0);
    EXPECT_EQ(SendMessageA(w, WM_GETICON, ICON_SMALL2, 0), reinterpret_cast<LRESULT>(small));
    // A null icon clears the slot and hands back the old handle, which the caller still owns.
    EXPECT_EQ(SendMessageA(w, WM_SETICON, ICON_BIG, 0), reinterpret_cast<LRESULT>(big));
    EXPECT_EQ(SendMessageA(w, WM_GETICON, ICON_BIG, 0), 0);
    // The window goes first, so it never holds a handle to a destroyed icon.
    DestroyWindow(w);
    DestroyIcon(big);
    DestroyIcon(small);
}

TEST_F(DefaultProc, BackgroundComesFromTheClassBrush) {
    HWND brushed = Create(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, 0, "SpyBrush");
    HWND bare = Create(WS_POPUP | WS_VISIBLE, 60, 0, 50, 50, nullptr, 0, "Spy");
    platform::user::PumpMessages();
    for (HWND h : {brushed, bare}) {
        HDC dc = GetDC(h);
        RECT r = {0, 0, 50, 50};
        // Both windows are blackened first, so an erase shows as a change of colour and a missing
        // erase as black.
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        // The answer is 1 when the class brush filled the background and 0 when the class has
        // none, which tells the caller that erasing is still to be done.
        EXPECT_EQ(SendMessageA(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), h == brushed ? 1 : 0);
        ReleaseDC(h, dc);
    }
    EXPECT_EQ(ScreenPixel(10, 10), 0xFFFFFFu); // COLOR_WINDOW
    EXPECT_EQ(ScreenPixel(70, 10), 0u);        // untouched
}

TEST_F(DefaultProc, PaintWithAGivenDCLeavesTheUpdateRegion) {
    HWND w = Create(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    platform::user::PumpMessages();
    // The pump before this has already handled the first paint, so the update region checked later
    // comes from this call alone.
    InvalidateRect(w, nullptr, FALSE);
    HDC mem = CreateCompatibleDC(nullptr);
    // A DC in wParam means drawing into that DC instead of the screen, without BeginPaint, so
    // nothing is validated.
    SendMessageA(w, WM_PAINT, reinterpret_cast<WPARAM>(mem), 0);
    SendMessageA(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(mem), PRF_CLIENT);
    DeleteDC(mem);
    RECT update;
    EXPECT_TRUE(GetUpdateRect(w, &update, FALSE));
    // The window still paints on the screen, and an ordinary WM_PAINT validates.
    Spy::Get().Clear();
    platform::user::PumpMessages();
    // WM_PAINT keeps coming while an update region remains, so exactly one shows that the default
    // procedure validated it.
    EXPECT_EQ(Spy::Get().For(w, WM_PAINT).size(), 1u);
    EXPECT_FALSE(GetUpdateRect(w, &update, FALSE));
}

TEST_F(DefaultProc, CaptionButtonsActOnReleaseOverThem) {
    // Close [178,194), maximize [160,176), minimize [144,160) on a 200-pixel wide window, y 6 to 20.
    HWND w = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150);
    platform::user::PumpMessages();
    // Pressed on minimize, released elsewhere: nothing.
    Spy::Get().Clear();
    platform::user::InjectMouseMove(150, 10);
    platform::user::InjectMouseButton(0, true);
    // The press at x 150 is on minimize; moving away before the release must cancel it and also
    // give up the mouse capture.
    platform::user::InjectMouseMove(100, 60);
    platform::user::InjectMouseButton(0, false);
    platform::user::PumpMessages();
    EXPECT_FALSE(IsIconic(w));
    EXPECT_TRUE(Spy::Get().For(w, WM_SYSCOMMAND).empty());
    EXPECT_EQ(GetCapture(), nullptr);

    // Buttons measured from the window's right edge: close 22, maximize 40, minimize 56 pixels in.
    struct Case {
        // On the 200-pixel window 33 gives x 167, inside maximize, and 49 gives x 151, inside
        // minimize.
        int fromRight;
        WPARAM command;
        bool (*state)(HWND);
    } cases[] = {
        {33, SC_MAXIMIZE, [](HWND h) { return IsZoomed(h) != 0; }},
        {33, SC_RESTORE, [](HWND h) { return !IsZoomed(h) && !IsIconic(h); }},
        {49, SC_MINIMIZE, [](HWND h) { return IsIconic(h) != 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        platform::clock::Advance(1000); // no double-clicks
        // The rectangle is read again on each pass because maximizing moves the right edge.
        RECT r;
        GetWindowRect(w, &r);
        Spy::Get().Clear();
        Click(r.right - c.fromRight, r.top + 10);
        auto sys = Spy::Get().For(w, WM_SYSCOMMAND);
        ASSERT_EQ(sys.size(), 1u);
        // The low four bits of the command are used by the system, so they are masked off before
        // comparing.
        EXPECT_EQ(sys[0].wParam & 0xFFF0, c.command);
        EXPECT_TRUE(c.state(w));
    }
    // The last row left the window minimized. Restoring it puts the right edge back at 200, so the
    // click at x 185 falls on close.
    ShowWindow(w, SW_RESTORE);
    platform::user::PumpMessages();
    platform::clock::Advance(1000);
    Click(200 - 15, 10);
    EXPECT_FALSE(IsWindow(w));
}

} // namespace
