// Turning the desktop's input events into platform input.
//
// Key presses become virtual keys; what the desktop's keyboard layout types (dead keys, accents,
// AltGr) becomes Windows-1252 characters. The platform makes WM_CHAR from a key press itself, with a US
// layout, so a press is delivered as a key only when that gives the character the desktop typed; when
// it would not, the typed character is delivered on its own and the press is dropped, so a character is
// never typed twice or wrongly.
#pragma once

#include <SDL.h>

#include <set>
#include <string>

namespace platform::display {

// Where translated input goes: the platform's input queue (platform::user::Inject*), or a recorder.
class InputSink {
public:
    virtual ~InputSink() = default;
    virtual void MouseMove(int x, int y) = 0;
    // 0 left, 1 right, 2 middle.
    virtual void MouseButton(int button, bool down) = 0;
    virtual void MouseWheel(int delta) = 0;
    virtual void Key(int vk, bool down) = 0;
    virtual void Char(unsigned char ch) = 0;
};

// The sink that feeds the platform's input queue.
InputSink& PlatformInputSink();

class SdlInput {
public:
    // What an event asks of the backend besides input.
    enum class Effect { None, Close, Expose, Wake };

    // `width` x `height`: the desktop window, whose pixels are screen pixels.
    SdlInput(InputSink& sink, int width, int height, uint32_t wakeEventType);

    Effect Feed(const SDL_Event& event);
    // After the last event of a batch: settles a key press no text followed.
    void EndBatch();

private:
    void Settle();
    void KeyEvent(const SDL_KeyboardEvent& k);
    void Text(const char* utf8);
    void Leave();
    void ReleaseAll();

    InputSink& sink_;
    int width_, height_;
    uint32_t wakeType_;
    int lastX_ = -1, lastY_ = -1;
    int buttons_ = 0; // bit per button held
    std::set<int> keysDown_;
    // A key press that may be followed by the text it typed.
    int pendingVk_ = 0;
    uint16_t pendingMod_ = 0;
};

// The virtual key of a desktop key (0 when it has none). Letters follow the layout; the other keys of
// the main block keep the place they have on a US keyboard.
int VirtualKey(const SDL_Keysym& key);
// The character the platform makes from a press of `vk` with these modifiers (SDL KMOD_* bits), as a
// US layout types it; -1 when it makes none or the key is not a typing key.
int UsTypedChar(int vk, uint16_t mod);

} // namespace platform::display
