// The desktop backend on a real desktop (the X display the tests run in); skipped without one.
#include "platform/display/Display.h"
#include "platform/rtl/AnsiString.h"
#include "platform/testing/PlatformTest.h"
#include "platform/win32/user/host.h"
#include "platform/win32/win32.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>

// The desktop's message bus library keeps memory for the life of the process; the leak checker (in
// sanitizer builds) is told so.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace platform::display {
namespace {

class SdlDesktop : public testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        const char* x = std::getenv("DISPLAY");
        if (!x || !*x) {
            GTEST_SKIP() << "no X display";
        }
        auto sdl = MakeSdl();
        if (!sdl) {
            GTEST_SKIP() << "the desktop display cannot be opened";
        }
        backend = sdl.get();
        user::InstallDisplayBackend(std::move(sdl));
        for (Uint32 id = 1; id < 64 && !window; ++id) {
            window = SDL_GetWindowFromID(id);
        }
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        user::InstallDisplayBackend(MakeHeadless());
        PlatformTest::TearDown();
    }
    // What the desktop window shows at a point, as 0x00RRGGBB.
    uint32_t Shown(int x, int y) {
        SDL_Surface* s = SDL_GetWindowSurface(window);
        uint32_t pixel = 0;
        std::memcpy(&pixel, static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
                    s->format->BytesPerPixel);
        uint8_t r, g, b;
        SDL_GetRGB(pixel, s->format, &r, &g, &b);
        return (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
    }
    // Lets the loop go idle once (it presents what was drawn then), on a timer so that it comes back.
    static void GoIdle() {
        testing::RunUntilIdle();
        UINT_PTR t = SetTimer(nullptr, 0, 10, nullptr);
        WaitMessage();
        KillTimer(nullptr, t);
    }
    void PushWindowEvent(uint8_t event) {
        SDL_Event e = {};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.windowID = SDL_GetWindowID(window);
        SDL_PushEvent(&e);
    }
    Backend* backend = nullptr;
    SDL_Window* window = nullptr;
};

LRESULT CALLBACK Recorder(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CLOSE) {
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, GetWindowLongPtrA(hwnd, GWLP_USERDATA) + 1);
        return 0;
    }
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        HBRUSH brush = CreateSolidBrush(RGB(0x12, 0x34, 0x56));
        FillRect(dc, &ps.rcPaint, brush);
        DeleteObject(brush);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

HWND MakeWindow(const char* caption, HWND owner = nullptr) {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Recorder;
    wc.lpszClassName = "Recorder";
    RegisterClassExA(&wc);
    return CreateWindowExA(0, "Recorder", caption, WS_POPUP | WS_VISIBLE, 20, 30, 100, 50, owner, nullptr,
                           nullptr, nullptr);
}

TEST_F(SdlDesktop, ShowsTheScreenInAWindowOfItsSizeTitledAfterTheActiveWindow) {
    int w = 0, h = 0, sw = 0, sh = 0;
    SDL_GetWindowSize(window, &w, &h);
    user::ScreenSize(sw, sh);
    EXPECT_EQ(w, sw);
    EXPECT_EQ(h, sh);

    HWND main = MakeWindow("Formulário"_ansi);
    GoIdle();
    EXPECT_EQ(Shown(25, 35), 0x123456u);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Formulário");

    HWND dialog = MakeWindow("Confirmação"_ansi, main);
    SetActiveWindow(dialog);
    GoIdle();
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Confirmação");
}

// A premultiplied image of one colour in a memory DC, given to a layered window.
BOOL UpdateWithColour(HWND hwnd, uint32_t argb, BYTE alpha) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = 40;
    bi.bmiHeader.biHeight = -40;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::fill_n(static_cast<uint32_t*>(bits), 40 * 40, argb);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    POINT at = {200, 200}, src = {0, 0};
    SIZE size = {40, 40};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, alpha, AC_SRC_ALPHA};
    BOOL ok = UpdateLayeredWindow(hwnd, nullptr, &at, &size, dc, &src, 0, &blend, ULW_ALPHA);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
    return ok;
}

uint32_t Composed(int x, int y) {
    int w, h;
    return user::ComposeScreen(w, h)[static_cast<size_t>(y) * w + x] & 0xFFFFFFu;
}

// An animation sleeping between its frames on the user-interface thread never lets the loop present:
// each layered update reaches the desktop window by itself, frame by frame, in z-order with the rest.
TEST_F(SdlDesktop, LayeredUpdatesAreShownFrameByFrameWhileTheThreadSleeps) {
    HWND above = MakeWindow("Acima");
    HWND layered = CreateWindowExA(WS_EX_LAYERED, "Recorder", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   nullptr, nullptr);
    GoIdle();
    for (uint32_t step = 1; step <= 10; ++step) {
        uint32_t colour = (step * 20) << 16 | (255 - step * 20) << 8 | step;
        ASSERT_TRUE(UpdateWithColour(layered, 0xFF000000u | colour, 255));
        if (step == 1) {
            ShowWindow(layered, SW_SHOWNA);
        }
        EXPECT_EQ(Shown(220, 220), colour) << step;
        Sleep(12);
    }
    for (BYTE alpha : {64, 128, 192}) {
        ASSERT_TRUE(UpdateWithColour(layered, 0xFFFFFFFFu, alpha));
        EXPECT_EQ(Shown(220, 220), Composed(220, 220)) << alpha;
        Sleep(12);
    }

    // A painted layered window fading by its constant alpha.
    HWND faded = CreateWindowExA(WS_EX_LAYERED, "Recorder", "", WS_POPUP | WS_VISIBLE, 300, 300, 20, 20,
                                 nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(SetLayeredWindowAttributes(faded, 0, 0, LWA_ALPHA));
    GoIdle();
    uint32_t before = Shown(310, 310);
    for (int alpha = 50; alpha <= 250; alpha += 50) {
        ASSERT_TRUE(SetLayeredWindowAttributes(faded, 0, static_cast<BYTE>(alpha), LWA_ALPHA));
        uint32_t now = Shown(310, 310);
        EXPECT_EQ(now, Composed(310, 310)) << alpha;
        EXPECT_NE(now, before) << alpha;
        before = now;
        Sleep(12);
    }

    // An ordinary window above covers it on the desktop as in the composed screen.
    SetWindowPos(above, HWND_TOP, 190, 190, 30, 30, SWP_NOACTIVATE);
    GoIdle();
    EXPECT_EQ(Shown(210, 210), 0x123456u);
    EXPECT_EQ(Shown(230, 230), Composed(230, 230));
    EXPECT_NE(Shown(230, 230), 0x123456u);
}

// The desktop window's close box asks the main window to close, unless a modal dialog disabled it.
TEST_F(SdlDesktop, ClosingTheDesktopWindowAsksTheMainWindowToClose) {
    HWND main = MakeWindow("Principal");
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    testing::RunUntilIdle();
    EXPECT_EQ(GetWindowLongPtrA(main, GWLP_USERDATA), 1);

    EnableWindow(main, FALSE);
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    testing::RunUntilIdle();
    EXPECT_EQ(GetWindowLongPtrA(main, GWLP_USERDATA), 1);
}

// Text leaves as the desktop's (UTF-8, line feeds) and comes back as the program's (Windows-1252, CR LF).
TEST_F(SdlDesktop, TheClipboardIsTheDesktops) {
    user::SetClipboardText("Conceição\r\nLinha 2"_ansi);
    char* desktop = SDL_GetClipboardText();
    EXPECT_STREQ(desktop, "Conceição\nLinha 2");
    SDL_free(desktop);

    SDL_SetClipboardText("Ação €\nfim");
    std::string ansi;
    ASSERT_TRUE(user::GetClipboardText(ansi));
    EXPECT_EQ(ansi, "Ação €\r\nfim"_ansi);
}

// Another thread's wake ends a wait that has no time limit.
TEST_F(SdlDesktop, AWakeFromAnotherThreadEndsTheWait) {
    std::thread waker([this] { backend->Wake(); });
    backend->WaitForInput(-1);
    waker.join();
    SUCCEED();
}

} // namespace
} // namespace platform::display
