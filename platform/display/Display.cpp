// Choosing the display backend and starting it on the window manager's first use.
#include "platform/display/Display.h"

#include "platform/display/Automation.h"
#include "platform/rtl/Clock.h"
#include "platform/win32/gdi/gdi_internal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform::display {
namespace {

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

} // namespace platform::display

namespace platform::user {

void StartDisplay() {
    InstallDisplayBackend(display::Choose());
    display::automation::StartFromEnvironment();
}

} // namespace platform::user

namespace platform::display {

#if !PLATFORM_HAVE_SDL2
std::unique_ptr<Backend> MakeSdl() {
    return nullptr;
}
#endif

} // namespace platform::display
