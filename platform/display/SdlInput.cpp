/*
 * Turns SDL events into sink calls, one event at a time through Feed, whose return value tells the
 * caller about wake, close and redraw requests. A press that could type a character is not sent at
 * once: KeyEvent parks it in pendingVk_, and the next event decides its fate. Text compares what
 * was typed with the US result and sends either the key or the characters, while any other event,
 * or EndBatch, settles it. The last pointer position, the held buttons and the held keys are
 * remembered so that leaving the window or losing focus can be reported as ordinary moves and
 * releases.
 */
#if PLATFORM_HAVE_SDL2

#include "platform/display/SdlInput.h"

#include "platform/rtl/AnsiString.h"
#include "platform/win32/user/messages.h"

#include <algorithm>
#include <cstring>

namespace platform::display {
namespace {

// Keys of the main block that have no named constant in the platform's headers.
constexpr int kVkOem1 = 0xBA;      // ;:
constexpr int kVkOemPlus = 0xBB;   // =+
constexpr int kVkOemComma = 0xBC;  // ,<
constexpr int kVkOemMinus = 0xBD;  // -_
constexpr int kVkOemPeriod = 0xBE; // .>
constexpr int kVkOem2 = 0xBF;      // /?
constexpr int kVkOem3 = 0xC0;      // `~
constexpr int kVkAbntC1 = 0xC1;    // the extra /? key of Brazilian keyboards
constexpr int kVkOem4 = 0xDB;      // [{
constexpr int kVkOem5 = 0xDC;      // \|
constexpr int kVkOem6 = 0xDD;      // ]}
constexpr int kVkOem7 = 0xDE;      // '"
constexpr int kVkOem102 = 0xE2;    // the extra key beside left Shift on ISO keyboards

// Maps a key by its position. The range tests rely on SDL numbering each run consecutively. SDL
// puts 0 after 9, both in the main row and on the keypad, so the main 0 needs its own case and the
// keypad tables end with 0. Answers 0 for a key with no mapping.
int ScancodeKey(SDL_Scancode sc, bool numLock) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
        return 'A' + (sc - SDL_SCANCODE_A);
    }
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) {
        return '1' + (sc - SDL_SCANCODE_1);
    }
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) {
        return VK_F1 + (sc - SDL_SCANCODE_F1);
    }
    if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24) {
        // F13 to F24 do not follow F12 in SDL's numbering but do in the virtual keys, hence a
        // second range: F13 gives VK_F1 + 12, which is VK_F13.
        return VK_F1 + 12 + (sc - SDL_SCANCODE_F13);
    }
    switch (sc) {
    case SDL_SCANCODE_0:
        return '0';
    case SDL_SCANCODE_RETURN:
        return VK_RETURN;
    case SDL_SCANCODE_ESCAPE:
        return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE:
        return VK_BACK;
    case SDL_SCANCODE_TAB:
        return VK_TAB;
    case SDL_SCANCODE_SPACE:
        return VK_SPACE;
    case SDL_SCANCODE_MINUS:
        return kVkOemMinus;
    case SDL_SCANCODE_EQUALS:
        return kVkOemPlus;
    case SDL_SCANCODE_LEFTBRACKET:
        return kVkOem4;
    case SDL_SCANCODE_RIGHTBRACKET:
        return kVkOem6;
    case SDL_SCANCODE_BACKSLASH:
    case SDL_SCANCODE_NONUSHASH:
        return kVkOem5;
    case SDL_SCANCODE_SEMICOLON:
        return kVkOem1;
    case SDL_SCANCODE_APOSTROPHE:
        return kVkOem7;
    case SDL_SCANCODE_GRAVE:
        return kVkOem3;
    case SDL_SCANCODE_COMMA:
        return kVkOemComma;
    case SDL_SCANCODE_PERIOD:
        return kVkOemPeriod;
    case SDL_SCANCODE_SLASH:
        return kVkOem2;
    case SDL_SCANCODE_NONUSBACKSLASH:
        return kVkOem102;
    case SDL_SCANCODE_INTERNATIONAL1:
        return kVkAbntC1;
    case SDL_SCANCODE_CAPSLOCK:
        return VK_CAPITAL;
    case SDL_SCANCODE_PRINTSCREEN:
        return VK_SNAPSHOT;
    case SDL_SCANCODE_SCROLLLOCK:
        return VK_SCROLL;
    case SDL_SCANCODE_PAUSE:
        return VK_PAUSE;
    case SDL_SCANCODE_INSERT:
        return VK_INSERT;
    case SDL_SCANCODE_HOME:
        return VK_HOME;
    case SDL_SCANCODE_PAGEUP:
        return VK_PRIOR;
    case SDL_SCANCODE_DELETE:
        return VK_DELETE;
    case SDL_SCANCODE_END:
        return VK_END;
    case SDL_SCANCODE_PAGEDOWN:
        return VK_NEXT;
    case SDL_SCANCODE_RIGHT:
        return VK_RIGHT;
    case SDL_SCANCODE_LEFT:
        return VK_LEFT;
    case SDL_SCANCODE_DOWN:
        return VK_DOWN;
    case SDL_SCANCODE_UP:
        return VK_UP;
    case SDL_SCANCODE_NUMLOCKCLEAR:
        return VK_NUMLOCK;
    case SDL_SCANCODE_KP_DIVIDE:
        return VK_DIVIDE;
    case SDL_SCANCODE_KP_MULTIPLY:
        return VK_MULTIPLY;
    case SDL_SCANCODE_KP_MINUS:
        return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PLUS:
        return VK_ADD;
    case SDL_SCANCODE_KP_ENTER:
        return VK_RETURN;
    case SDL_SCANCODE_KP_PERIOD:
        return numLock ? VK_DECIMAL : VK_DELETE;
    case SDL_SCANCODE_KP_COMMA:
        return VK_SEPARATOR;
    case SDL_SCANCODE_APPLICATION:
        return VK_APPS;
    case SDL_SCANCODE_LCTRL:
    // Left and right modifiers share the generic code, so the sink is not told which side was
    // used.
    case SDL_SCANCODE_RCTRL:
        return VK_CONTROL;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
        return VK_SHIFT;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
        return VK_MENU;
    case SDL_SCANCODE_LGUI:
        return VK_LWIN;
    case SDL_SCANCODE_RGUI:
        return VK_RWIN;
    default:
        break;
    }
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_0) {
        // Without Num Lock the keypad is a second set of cursor keys.
        static const int numbers[] = {VK_NUMPAD1, VK_NUMPAD2, VK_NUMPAD3, VK_NUMPAD4, VK_NUMPAD5,
                                      VK_NUMPAD6, VK_NUMPAD7, VK_NUMPAD8, VK_NUMPAD9, VK_NUMPAD0};
        static const int cursor[] = {VK_END,   VK_DOWN, VK_NEXT, VK_LEFT,  VK_CLEAR,
                                     VK_RIGHT, VK_HOME, VK_UP,   VK_PRIOR, VK_INSERT};
        // Keypad 5 gives index 4: VK_NUMPAD5 with Num Lock, VK_CLEAR without. Both tables must
        // keep SDL's order, 1 to 9 and then 0.
        int i = sc - SDL_SCANCODE_KP_1;
        return numLock ? numbers[i] : cursor[i];
    }
    return 0;
}

} // namespace

int VirtualKey(const SDL_Keysym& key) {
    // Letters are where the layout puts them (an A is VK 'A' wherever it sits); everything else by
    // position.
    if (key.sym >= 'a' && key.sym <= 'z' && key.scancode < SDL_SCANCODE_KP_DIVIDE) {
        // On a French layout the key at the US Q position has sym 'a' and gives VK 'A', where its
        // scancode would have given 'Q'.
        return static_cast<int>(key.sym - 'a' + 'A');
    }
    return ScancodeKey(key.scancode, (key.mod & KMOD_NUM) != 0);
}

// Ctrl and Alt held together count as AltGr, so they do not suppress the character; Ctrl alone
// does, except with letters, which give control codes.
int UsTypedChar(int vk, uint16_t mod) {
    bool shift = (mod & KMOD_SHIFT) != 0;
    bool caps = (mod & KMOD_CAPS) != 0;
    bool ctrl = (mod & KMOD_CTRL) != 0;
    bool alt = (mod & KMOD_ALT) != 0;
    int ch = -1;
    if (vk >= 'A' && vk <= 'Z') {
        if (ctrl && !alt) {
            // Ctrl+C gives 67 - 65 + 1 = 3.
            return vk - 'A' + 1;
        }
        // Shift and Caps Lock cancel each other: with both on, VK 'A' gives 'a'.
        ch = (shift != caps) ? vk : vk - 'A' + 'a';
    } else if (vk >= '0' && vk <= '9') {
        // Indexed by the digit itself, so the string starts with the shifted 0: Shift+2 picks
        // index 2, '@'. Caps Lock has no effect here.
        static const char shifted[] = ")!@#$%^&*(";
        ch = shift ? shifted[vk - '0'] : vk;
    } else if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
        ch = '0' + (vk - VK_NUMPAD0);
    } else {
        struct Pair {
            int vk;
            char plain, shifted;
        };
        // Keys missing from this table, such as Enter, Tab or the arrows, keep -1, which makes
        // KeyEvent send their press without waiting for text.
        static const Pair pairs[] = {
            {VK_SPACE, ' ', ' '},    {VK_MULTIPLY, '*', '*'},  {VK_ADD, '+', '+'},
            {VK_SUBTRACT, '-', '-'}, {VK_DECIMAL, '.', '.'},   {VK_DIVIDE, '/', '/'},
            {kVkOem1, ';', ':'},     {kVkOemPlus, '=', '+'},   {kVkOemComma, ',', '<'},
            {kVkOemMinus, '-', '_'}, {kVkOemPeriod, '.', '>'}, {kVkOem2, '/', '?'},
            {kVkOem3, '`', '~'},     {kVkOem4, '[', '{'},      {kVkOem5, '\\', '|'},
            {kVkOem6, ']', '}'},     {kVkOem7, '\'', '"'},
        };
        for (const Pair& p : pairs) {
            if (p.vk == vk) {
                ch = shift ? p.shifted : p.plain;
            }
        }
    }
    if (ch >= 0 && ctrl && !alt) {
        return -1;
    }
    return ch;
}

// The sink is held by reference and must outlive this object.
SdlInput::SdlInput(InputSink& sink, int width, int height, uint32_t wakeEventType)
    : sink_(sink), width_(width), height_(height), wakeType_(wakeEventType) {}

// Without this call a held press would reach the sink only when some later event arrives.
void SdlInput::EndBatch() {
    Settle();
}

// A press no text followed: with Ctrl or Alt it is a command (Ctrl+C, Alt+F); without, it typed
// nothing on the desktop (a dead key waiting for its letter) and must not type a US character here.
void SdlInput::Settle() {
    if (!pendingVk_) {
        return;
    }
    int vk = pendingVk_;
    // Cleared on both paths, so one press is never settled twice.
    pendingVk_ = 0;
    if (pendingMod_ & (KMOD_CTRL | KMOD_ALT)) {
        sink_.Key(vk, true);
    }
}

void SdlInput::KeyEvent(const SDL_KeyboardEvent& k) {
    int vk = VirtualKey(k.keysym);
    if (!vk) {
        return;
    }
    if (k.state == SDL_RELEASED) {
        // The release is sent even if its press was dropped or replaced by text, so a sink must
        // accept an up without a down. Feed settles first, so for a quick Ctrl+C the down still
        // goes out before this up.
        keysDown_.erase(vk);
        sink_.Key(vk, false);
        return;
    }
    // Recorded even while the press is only pending, so that ReleaseAll covers it. Auto-repeat
    // adds nothing, since this is a set.
    keysDown_.insert(vk);
    // Ctrl and Alt are masked out to ask whether the key types at all. Ctrl+Alt+Q may be a command
    // or may type '@', and only the next event tells which, so both cases wait.
    if (UsTypedChar(vk, k.keysym.mod & ~(KMOD_CTRL | KMOD_ALT)) >= 0) {
        pendingVk_ = vk;
        pendingMod_ = k.keysym.mod;
        return;
    }
    sink_.Key(vk, true);
}

void SdlInput::Text(const char* utf8) {
    std::string ansi = vcl::Utf8ToAnsi(utf8);
    size_t i = 0;
    if (pendingVk_) {
        int vk = pendingVk_;
        pendingVk_ = 0;
        // The cast matters for characters above 127: where char is signed, 0xE9 would compare as
        // -23. A result of -1 can't match, as the cast value lies between 0 and 255. If a dead key
        // turns E into 0xE9, 'e' differs, so the press is dropped and the character is sent below.
        if (!ansi.empty() && UsTypedChar(vk, pendingMod_) == static_cast<unsigned char>(ansi[0])) {
            sink_.Key(vk, true);
            // The platform makes the first character from the key itself, so only the rest is sent
            // as characters.
            i = 1;
        }
    }
    for (; i < ansi.size(); ++i) {
        sink_.Char(static_cast<unsigned char>(ansi[i]));
    }
}

// The pointer left the desktop window, so it left the screen: it is just past the edge it crossed.
void SdlInput::Leave() {
    // During a drag the last position stands. A negative lastX_ means either no position seen yet
    // or a pointer already placed past the left edge.
    if (buttons_ || lastX_ < 0) {
        return;
    }
    int x = lastX_, y = lastY_;
    // In an 800 x 600 window with the pointer last at (797, 300), the distances are 797, 2, 300
    // and 299, so it goes to x = 800. Ties are resolved in the order left, right, top, bottom.
    int toLeft = x, toRight = width_ - 1 - x, toTop = y, toBottom = height_ - 1 - y;
    int nearest = std::min(std::min(toLeft, toRight), std::min(toTop, toBottom));
    if (nearest == toLeft) {
        x = -1;
    } else if (nearest == toRight) {
        x = width_;
    } else if (nearest == toTop) {
        y = -1;
    } else {
        y = height_;
    }
    lastX_ = x;
    lastY_ = y;
    sink_.MouseMove(x, y);
}

// The desktop window lost the keyboard: what is held now will be released elsewhere, unseen.
void SdlInput::ReleaseAll() {
    pendingVk_ = 0;
    std::set<int> keys;
    // The member set is emptied before the sink is called, and the loop walks a local copy.
    keys.swap(keysDown_);
    for (int vk : keys) {
        sink_.Key(vk, false);
    }
    for (int b = 0; b < 3; ++b) {
        // The bit number is the sink's button number: a value of 5 releases left (0) and middle
        // (2).
        if (buttons_ & (1 << b)) {
            sink_.MouseButton(b, false);
        }
    }
    buttons_ = 0;
}

SdlInput::Effect SdlInput::Feed(const SDL_Event& e) {
    // Text must still find the press that typed it. Every other event settles that press first, so
    // the sink gets input in the order it happened.
    if (e.type != SDL_TEXTINPUT) {
        Settle();
    }
    // The wake type is a runtime value, so it can't be a case label below.
    if (e.type == wakeType_) {
        return Effect::Wake;
    }
    switch (e.type) {
    case SDL_MOUSEMOTION:
        lastX_ = e.motion.x;
        lastY_ = e.motion.y;
        sink_.MouseMove(e.motion.x, e.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int b = e.button.button == SDL_BUTTON_LEFT     ? 0
                : e.button.button == SDL_BUTTON_RIGHT  ? 1
                : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                       : -1;
        // Buttons other than these three are ignored, and do not move the pointer either.
        if (b < 0) {
            break;
        }
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        // A click may come at a place no motion event reported, so the move is sent first and the
        // button acts at the right point.
        if (e.button.x != lastX_ || e.button.y != lastY_) {
            lastX_ = e.button.x;
            lastY_ = e.button.y;
            sink_.MouseMove(lastX_, lastY_);
        }
        if (down) {
            buttons_ |= 1 << b;
        } else {
            buttons_ &= ~(1 << b);
        }
        sink_.MouseButton(b, down);
        break;
    }
    case SDL_MOUSEWHEEL: {
        // Flipped means the desktop reversed the sign, and negating restores it: a flipped y of 1
        // becomes one step of -WHEEL_DELTA. Purely horizontal scrolling has y = 0 and sends
        // nothing.
        int steps = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        if (steps) {
            sink_.MouseWheel(steps * WHEEL_DELTA);
        }
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        KeyEvent(e.key);
        break;
    case SDL_TEXTINPUT:
        Text(e.text.text);
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_LEAVE:
            Leave();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            ReleaseAll();
            break;
        case SDL_WINDOWEVENT_CLOSE:
            // Nothing is closed here; the caller acts on the returned effect.
            return Effect::Close;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
            return Effect::Expose;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return Effect::None;
}

} // namespace platform::display

#endif
