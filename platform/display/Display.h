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

// Tests replace the backend with user::InstallDisplayBackend; MakeHeadless() gives the default one back.
std::unique_ptr<Backend> MakeHeadless();
// The desktop backend, or nullptr when it cannot start (no display, or built without it).
std::unique_ptr<Backend> MakeSdl();
} // namespace platform::display
