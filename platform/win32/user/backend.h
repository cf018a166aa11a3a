// What the window manager needs from a display: where the screen is shown and where input comes from.
// The display layer implements it and starts it; the window manager never names an implementation.
//
// The message loop drives the backend from the user-interface thread: it presents the composed screen
// when something was drawn, asks for input whenever it looks at the queue, and blocks in WaitForInput
// when it has nothing to do. Only Wake may be called from other threads.
#pragma once

#include "platform/rtl/wintypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform::user {

class Backend {
public:
    virtual ~Backend() = default;
    virtual const char* Name() const = 0;
    // True when the backend shows frames: the message loop then composes and presents the screen after
    // drawing, and blocks in WaitForInput instead of its own wait.
    virtual bool Presents() const { return false; }
    // Shows the composed screen (top-down BGRA, `width` x `height`); `damage` is what changed since the
    // last call (screen coordinates). Only the damaged part is composed anew: the rest of `pixels` is as
    // earlier calls composed it.
    virtual void Present(const uint32_t* pixels, int width, int height, const RECT& damage) = 0;
    // Delivers pending input through platform::user::Inject*; true when something arrived.
    virtual bool PollInput() = 0;
    // Real clock only: blocks up to `timeoutMs` (negative: no limit) until input arrived (delivered before
    // returning) or Wake was called.
    virtual void WaitForInput(int timeoutMs) { (void)timeoutMs; }
    // Any thread: ends a WaitForInput in progress, or the next one at once.
    virtual void Wake() {}
    virtual void SetTitle(const std::string& utf8) { (void)utf8; }
    // Any thread: something was drawn on the screen surface (screen coordinates). A desktop backend
    // shows it by itself when the user-interface thread is too busy to present (another thread drawing
    // while it is blocked).
    virtual void ScreenDamaged(const RECT& r) { (void)r; }

    // The desktop clipboard, as Windows-1252 text. The headless backend keeps it in memory.
    virtual void SetClipboardText(const std::string& ansi) { clipboard_ = ansi; }
    virtual bool GetClipboardText(std::string& ansi) {
        ansi = clipboard_;
        return !clipboard_.empty();
    }

    // Plays a sound (the bytes of a PCM WAV file), replacing the one playing; false when it cannot be
    // played here (no audio device, or bytes that are not a PCM WAV file).
    virtual bool PlayWav(const uint8_t* data, size_t size) {
        (void)data;
        (void)size;
        return false;
    }
    virtual void StopSound() {}

private:
    std::string clipboard_;
};

// Defined by the display layer, not here: chooses a backend, installs it with InstallDisplayBackend, then
// starts what runs beside it. Called once, on first use, on the user-interface thread. Being an ordinary
// undefined reference of the window manager, it also makes a static link pull the display layer in, with
// no static constructor and no set-up call.
void StartDisplay();

// The backend in use, started by StartDisplay on first use (on the user-interface thread).
Backend& DisplayBackend();
// Replaces the backend (tests install fakes).
void InstallDisplayBackend(std::unique_ptr<Backend> backend);
// Any thread: wakes the backend's WaitForInput, when a backend is in use.
void WakeDisplay();
// Any thread: tells the backend in use what was drawn on the screen surface.
void NoteScreenDamage(const RECT& r);

// The screen size: PLATFORM_SCREEN=WxH when set and valid, else 1024x768.
void ScreenSize(int& width, int& height);
// Parses "WxH"; false (and nothing changed) when malformed or out of range (1..16384).
bool ParseScreenSize(const char* text, int& width, int& height);

// The window that closing the desktop window asks to close (the forms library names its main form);
// when none is set, the earliest created visible top-level window without a visible owner.
void SetMainWindow(HWND hwnd);
HWND MainWindow();
// What the desktop window's title shows: the caption of the active window (of the main window when
// none is active), in UTF-8.
std::string DesktopTitle();

// Seams for the controls and the sound layer.
void SetClipboardText(const std::string& ansi);
bool GetClipboardText(std::string& ansi);
bool PlayWav(const uint8_t* data, size_t size);
void StopSound();

} // namespace platform::user
