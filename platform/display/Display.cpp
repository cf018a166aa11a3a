// Choosing the display backend, and the seams other parts of the platform reach it through.
#include "platform/display/Display.h"

#include "platform/display/Automation.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Clock.h"
#include "platform/win32/gdi_internal.h"
#include "platform/win32/user.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform::display {
namespace {

struct Slot {
    std::unique_ptr<Backend> backend;
    // What other threads see (Wake); set only on the user-interface thread.
    std::atomic<Backend*> current{nullptr};
    HWND mainWindow = nullptr;
};

Slot& S() {
    static Slot s;
    return s;
}

// PLATFORM_TEST_FONT=1 draws every text with the built-in test font, so that screenshots of a real
// program do not depend on the fonts installed. Set before anything measures text.
const bool kTestFontFromEnvironment = [] {
    const char* v = std::getenv("PLATFORM_TEST_FONT");
    if (v && std::strcmp(v, "1") == 0) {
        gdi::UseTestFont(true);
    }
    return true;
}();

bool HasDesktop() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

std::unique_ptr<Backend> Choose() {
    const char* forced = std::getenv("PLATFORM_DISPLAY");
    if (ChooseBackend(forced, platform::clock::IsVirtual(), HasDesktop()) == Choice::Desktop) {
        if (auto sdl = MakeSdl()) {
            return sdl;
        }
        if (forced && std::strcmp(forced, "sdl") == 0) {
            std::fprintf(stderr,
                         "PLATFORM_DISPLAY=sdl: no desktop display could be opened; running headless\n");
        }
    }
    return MakeHeadless();
}

} // namespace

Choice ChooseBackend(const char* forced, bool virtualClock, bool desktopPresent) {
    if (forced && std::strcmp(forced, "headless") == 0) {
        return Choice::Headless;
    }
    if (forced && std::strcmp(forced, "sdl") == 0) {
        return Choice::Desktop;
    }
    // A virtual clock means a test: never open a window on the developer's desktop.
    return !virtualClock && desktopPresent ? Choice::Desktop : Choice::Headless;
}

bool ParseScreenSize(const char* text, int& width, int& height) {
    if (!text) {
        return false;
    }
    char* end = nullptr;
    long w = std::strtol(text, &end, 10);
    if (end == text || (*end != 'x' && *end != 'X')) {
        return false;
    }
    const char* second = end + 1;
    long h = std::strtol(second, &end, 10);
    if (end == second || *end != 0 || w < 1 || h < 1 || w > 16384 || h > 16384) {
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

void ScreenSize(int& width, int& height) {
    width = 1024;
    height = 768;
    ParseScreenSize(std::getenv("PLATFORM_SCREEN"), width, height);
}

Backend& Current() {
    Slot& s = S();
    if (!s.backend) {
        s.backend = Choose();
        s.current = s.backend.get();
        automation::StartFromEnvironment();
    }
    return *s.backend;
}

void Install(std::unique_ptr<Backend> backend) {
    Slot& s = S();
    s.current = nullptr;
    s.backend = std::move(backend);
    s.current = s.backend.get();
}

void Wake() {
    if (Backend* b = S().current.load()) {
        b->Wake();
    }
}

void NoteScreenDamage(const RECT& r) {
    if (Backend* b = S().current.load()) {
        b->ScreenDamaged(r);
    }
}

void SetMainWindow(HWND hwnd) {
    S().mainWindow = hwnd;
}

HWND MainWindow() {
    HWND set = S().mainWindow;
    if (set && IsWindow(set)) {
        return set;
    }
    struct Search {
        HWND best = nullptr;
    } search;
    EnumWindows(
        [](HWND hwnd, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            if (!IsWindowVisible(hwnd)) {
                return TRUE;
            }
            for (HWND owner = GetWindow(hwnd, GW_OWNER); owner; owner = GetWindow(owner, GW_OWNER)) {
                if (IsWindowVisible(owner)) {
                    return TRUE;
                }
            }
            // Handles grow as windows are created: the smallest is the earliest.
            if (!s->best || reinterpret_cast<uintptr_t>(hwnd) < reinterpret_cast<uintptr_t>(s->best)) {
                s->best = hwnd;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.best;
}

std::string DesktopTitle() {
    HWND shown = GetActiveWindow();
    if (!shown) {
        shown = MainWindow();
    }
    if (!shown) {
        return "";
    }
    char text[512] = {};
    GetWindowTextA(shown, text, sizeof text);
    return vcl::AnsiToUtf8(text);
}

void SetClipboardText(const std::string& ansi) {
    Current().SetClipboardText(ansi);
}

bool GetClipboardText(std::string& ansi) {
    return Current().GetClipboardText(ansi);
}

bool PlayWav(const uint8_t* data, size_t size) {
    return Current().PlayWav(data, size);
}

void StopSound() {
    Current().StopSound();
}

#if !PLATFORM_HAVE_SDL2
std::unique_ptr<Backend> MakeSdl() {
    return nullptr;
}
#endif

} // namespace platform::display
