// Display backends: where the screen is shown and where input comes from. The headless backend keeps
// the screen in memory; a desktop backend shows it in a window and turns the user's mouse and keyboard
// into platform input (through platform::user::Inject*).
#pragma once

#include "platform/win32/wintypes.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform::display {

class Backend {
public:
    virtual ~Backend() = default;
    virtual const char* Name() const = 0;
    // Shows the composed screen (top-down BGRA, `width` x `height`); `damage` is what changed since the
    // last call (screen coordinates).
    virtual void Present(const uint32_t* pixels, int width, int height, const RECT& damage) = 0;
    // Delivers pending input through platform::user::Inject*; true when something arrived.
    virtual bool PollInput() = 0;
    // Real clock only: blocks up to `timeoutMs` (negative: no limit) until input may be there. The message
    // loop calls it when it has nothing to do.
    virtual void WaitForInput(int timeoutMs) { (void)timeoutMs; }
    virtual void SetTitle(const std::string& utf8) { (void)utf8; }
};

// The screen size: PLATFORM_SCREEN=WxH when set and valid, else 1024x768.
void ScreenSize(int& width, int& height);
// Parses "WxH"; false (and nothing changed) when malformed or out of range (1..16384).
bool ParseScreenSize(const char* text, int& width, int& height);

// The backend in use; the headless one unless another was installed.
Backend& Current();
// Replaces the backend (a desktop backend installs itself at start-up).
void Install(std::unique_ptr<Backend> backend);
std::unique_ptr<Backend> MakeHeadless();

} // namespace platform::display
