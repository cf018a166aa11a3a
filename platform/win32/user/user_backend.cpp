// The display backend in use, and what backends need to know of the screen and the windows.
#include "platform/win32/user/backend.h"

#include "platform/rtl/AnsiString.h"
#include "platform/win32/user/user.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace platform::user {
namespace {

// backend owns the object, and current repeats its address so that WakeDisplay and
// NoteScreenDamage can look for it without starting the display.
struct Slot {
    std::unique_ptr<Backend> backend;
    // What other threads see (Wake); set only on the user-interface thread.
    std::atomic<Backend*> current{nullptr};
    HWND mainWindow = nullptr;
};

// Built on first use, so a call made while other statics are being set up still finds a
// constructed slot.
Slot& S() {
    static Slot s;
    return s;
}

} // namespace

// Writes the outputs only on success, so the defaults ScreenSize sets beforehand survive a bad
// value. "1280x720" gives 1280 and 720; "1280x", "0x600" and "800x600 " with its trailing space
// fail.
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

// Starts the display on first use. StartDisplay must leave a backend in the slot: callers get a
// reference, so there is no way to report failure.
Backend& DisplayBackend() {
    Slot& s = S();
    if (!s.backend) {
        StartDisplay();
        if (!s.backend) {
            std::fprintf(stderr, "the display layer installed no backend\n");
            std::abort();
        }
    }
    return *s.backend;
}

void InstallDisplayBackend(std::unique_ptr<Backend> backend) {
    Slot& s = S();
    // Emptied before the assignment below destroys the old backend, so a load made during the swap
    // finds null.
    s.current = nullptr;
    s.backend = std::move(backend);
    s.current = s.backend.get();
}

void WakeDisplay() {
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

// The window that was set wins while it exists. Otherwise the earliest visible window without a
// visible owner is taken, or null.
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
            // The whole owner chain counts: a dialog whose owners are all hidden still qualifies.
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
    // A longer title is cut to 511 bytes before the conversion.
    char text[512] = {};
    GetWindowTextA(shown, text, sizeof text);
    return vcl::AnsiToUtf8(text);
}

void SetClipboardText(const std::string& ansi) {
    DisplayBackend().SetClipboardText(ansi);
}

bool GetClipboardText(std::string& ansi) {
    return DisplayBackend().GetClipboardText(ansi);
}

bool PlayWav(const uint8_t* data, size_t size) {
    return DisplayBackend().PlayWav(data, size);
}

void StopSound() {
    DisplayBackend().StopSound();
}

} // namespace platform::user
