// Display backends: where the screen is shown and where input comes from. The headless backend keeps
// the screen in memory; a desktop backend shows it in a window and turns the user's mouse and keyboard
// into platform input (through platform::user::Inject*). The interface and the backend in use belong to
// the window manager (platform/win32/user/backend.h); this layer implements it and starts it.
#pragma once

#include "platform/win32/user/backend.h"

#include <memory>

namespace platform::display {

using user::Backend;

// Which backend starts: PLATFORM_DISPLAY (`forced`) "headless" or "sdl" when set so; otherwise the
// desktop one when a desktop is present and the clock is real (a virtual clock is a test's).
enum class Choice { Headless, Desktop };
Choice ChooseBackend(const char* forced, bool virtualClock, bool desktopPresent);

// The backend in use. Chosen on first use (on the user-interface thread):
// PLATFORM_DISPLAY=headless|sdl forces one; otherwise the desktop one when a display is there and the
// clock is real, else headless. Choosing it also starts the automation channel when PLATFORM_AUTOMATION
// names a script.
inline Backend& Current() {
    return user::DisplayBackend();
}
// Replaces the backend (tests install fakes; the headless one is restored with MakeHeadless()).
inline void Install(std::unique_ptr<Backend> backend) {
    user::InstallDisplayBackend(std::move(backend));
}
std::unique_ptr<Backend> MakeHeadless();
// The desktop backend, or nullptr when it cannot start (no display, or built without it).
std::unique_ptr<Backend> MakeSdl();
// Any thread: wakes the backend's WaitForInput, when a backend is in use.
inline void Wake() {
    user::WakeDisplay();
}

// What the window manager keeps of the screen and the windows, under the names backends use.
using user::DesktopTitle;
using user::GetClipboardText;
using user::MainWindow;
using user::NoteScreenDamage;
using user::ParseScreenSize;
using user::PlayWav;
using user::ScreenSize;
using user::SetClipboardText;
using user::SetMainWindow;
using user::StopSound;

} // namespace platform::display
