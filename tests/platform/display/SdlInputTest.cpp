/*
 * Feeds hand-built SDL events to SdlInput and checks what it passes on to its sink, with no
 * desktop window involved. Small builders fill in the event fields a test needs, and a Recorder
 * sink turns the calls it gets into one text log that is compared whole, so order and repeats
 * count too. Events go in through Feed and a batch is closed by EndBatch, because a key is
 * reported differently when its text comes in the same batch. Requests of the window itself come
 * back as the result of Feed.
 */
#include "platform/display/SdlInput.h"
#include "platform/win32/user/messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::display {
namespace {

// The event type given to SdlInput as its wake signal; an event of this type makes Feed answer
// Effect::Wake.
constexpr uint32_t kWake = SDL_USEREVENT + 7;

// Writes down sink calls as text in the order they arrive. A press and release of A reads "key 41;
// keyup 41", so one string comparison covers kind, value and order.
class Recorder : public InputSink {
public:
    void MouseMove(int x, int y) override { Add("move " + std::to_string(x) + "," + std::to_string(y)); }
    void MouseButton(int b, bool down) override {
        Add(std::string(down ? "down " : "up ") + std::to_string(b));
    }
    void MouseWheel(int delta) override { Add("wheel " + std::to_string(delta)); }
    // The code is written as at least two hex digits, so VK_RETURN (0x0D) reads "key 0D" and the
    // expected strings must keep the leading zero.
    void Key(int vk, bool down) override {
        char text[32];
        std::snprintf(text, sizeof text, "%s %02X", down ? "key" : "keyup", vk);
        Add(text);
    }
    // The unsigned type matters: ç in Windows-1252 is 0xE7 and prints as E7, where a negative
    // signed char would be widened and print as FFFFFFE7.
    void Char(unsigned char ch) override {
        char text[32];
        std::snprintf(text, sizeof text, "char %02X", ch);
        Add(text);
    }
    std::string log;

private:
    void Add(const std::string& s) { log += (log.empty() ? "" : "; ") + s; }
};

// The modifiers are those the event itself claims; nothing is remembered between calls. A shifted
// letter needs the Shift flag on its own event as well as a Shift press before it.
SDL_Event KeyEv(bool down, SDL_Scancode sc, SDL_Keycode sym, uint16_t mod = 0) {
    SDL_Event e = {};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}
SDL_Event Down(SDL_Scancode sc, SDL_Keycode sym, uint16_t mod = 0) {
    return KeyEv(true, sc, sym, mod);
}
SDL_Event Up(SDL_Scancode sc, SDL_Keycode sym, uint16_t mod = 0) {
    return KeyEv(false, sc, sym, mod);
}
SDL_Event Text(const char* utf8) {
    SDL_Event e = {};
    e.type = SDL_TEXTINPUT;
    // The text is copied into the event's own fixed array, cut if too long and still terminated,
    // so the event does not depend on the caller's string.
    std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
    return e;
}
SDL_Event Motion(int x, int y) {
    SDL_Event e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
// A button event has its own position, which may differ from the last motion: a release at 12,21
// after a press at 10,20 must log "move 12,21" before "up 0".
SDL_Event Button(bool down, uint8_t button, int x, int y) {
    SDL_Event e = {};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}
// Flipping changes only the direction field and leaves y as given, so the translator has to turn
// the sign: a flipped 1 is expected as -120, a normal 1 as 120.
SDL_Event Wheel(int y, bool flipped = false) {
    SDL_Event e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return e;
}
SDL_Event Window(uint8_t event) {
    SDL_Event e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}

struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    const char* expected;
};

// Each case is one batch of desktop events, as the backend drains them.
TEST(SdlInput_TranslatesDesktopEvents, IntoPlatformInput) {
    const uint16_t shift = KMOD_LSHIFT, ctrl = KMOD_LCTRL, alt = KMOD_LALT, num = KMOD_NUM;
    // Leaving picks the edge by distance: on a 640 by 480 screen, 638,5 is 2 from the right and 5
    // from the top, so the pointer goes to 640,5, while 300,2 goes to 300,-1. In the dead key case
    // the text á is not what A alone types, so it is logged as a character and the press of A is
    // not, though its release is.
    const Case cases[] = {
        {"letter typed with its text",
         {Down(SDL_SCANCODE_A, 'a'), Text("a"), Up(SDL_SCANCODE_A, 'a')},
         "key 41; keyup 41"},
        {"shifted letter",
         {Down(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, shift), Down(SDL_SCANCODE_A, 'a', shift), Text("A"),
          Up(SDL_SCANCODE_A, 'a', shift), Up(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT)},
         "key 10; key 41; keyup 41; keyup 10"},
        {"letter where the layout puts it (AZERTY A on the US Q key)",
         {Down(SDL_SCANCODE_Q, 'a'), Text("a")},
         "key 41"},
        {"accented letter of the layout is a character, not a US key",
         {Down(SDL_SCANCODE_SEMICOLON, 0xE7), Text("ç")},
         "char E7"},
        {"dead key then letter types one accented character",
         {Down(SDL_SCANCODE_LEFTBRACKET, SDLK_UNKNOWN), Up(SDL_SCANCODE_LEFTBRACKET, SDLK_UNKNOWN),
          Down(SDL_SCANCODE_A, 'a'), Text("á"), Up(SDL_SCANCODE_A, 'a')},
         "keyup DB; char E1; keyup 41"},
        {"text outside Windows-1252 becomes a question mark", {Text("€✓")}, "char 80; char 3F"},
        {"Ctrl+C is a key press (no text comes)",
         {Down(SDL_SCANCODE_LCTRL, SDLK_LCTRL, ctrl), Down(SDL_SCANCODE_C, 'c', ctrl),
          Up(SDL_SCANCODE_C, 'c', ctrl)},
         "key 11; key 43; keyup 43"},
        {"Alt+F with the text the desktop sends",
         {Down(SDL_SCANCODE_LALT, SDLK_LALT, alt), Down(SDL_SCANCODE_F, 'f', alt), Text("f")},
         "key 12; key 46"},
        {"Alt+F4",
         {Down(SDL_SCANCODE_LALT, SDLK_LALT, alt), Down(SDL_SCANCODE_F4, SDLK_F4, alt)},
         "key 12; key 73"},
        {"Ctrl+Shift+F12",
         {Down(SDL_SCANCODE_LCTRL, SDLK_LCTRL, ctrl), Down(SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, ctrl | shift),
          Down(SDL_SCANCODE_F12, SDLK_F12, ctrl | shift)},
         "key 11; key 10; key 7B"},
        {"keys that type nothing on the desktop",
         {Down(SDL_SCANCODE_RETURN, SDLK_RETURN), Down(SDL_SCANCODE_TAB, SDLK_TAB),
          Down(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE), Down(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE),
          Down(SDL_SCANCODE_LEFT, SDLK_LEFT), Down(SDL_SCANCODE_DELETE, SDLK_DELETE)},
         "key 0D; key 09; key 08; key 1B; key 25; key 2E"},
        {"keypad with and without Num Lock",
         {Down(SDL_SCANCODE_KP_7, SDLK_KP_7, num), Text("7"), Down(SDL_SCANCODE_KP_7, SDLK_KP_7),
          Down(SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD), Down(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER)},
         "key 67; key 24; key 2E; key 0D"},
        {"digits and punctuation by their US place",
         {Down(SDL_SCANCODE_1, '1'), Text("1"), Down(SDL_SCANCODE_1, '1', shift), Text("!"),
          Down(SDL_SCANCODE_SPACE, ' '), Text(" "), Down(SDL_SCANCODE_SLASH, '/'), Text("/")},
         "key 31; key 31; key 20; key BF"},
        {"a key the US layout lacks: its press, then the character it typed",
         {Down(SDL_SCANCODE_INTERNATIONAL1, '/'), Text("/")},
         "key C1; char 2F"},
        {"mouse moves, presses and releases where it is",
         {Motion(10, 20), Button(true, SDL_BUTTON_LEFT, 10, 20), Button(false, SDL_BUTTON_LEFT, 12, 21),
          Button(true, SDL_BUTTON_RIGHT, 12, 21), Button(true, SDL_BUTTON_MIDDLE, 12, 21),
          Button(true, SDL_BUTTON_X1, 12, 21)},
         "move 10,20; down 0; move 12,21; up 0; down 1; down 2"},
        {"wheel notches, natural scrolling turned back",
         {Wheel(1), Wheel(-2), Wheel(1, true)},
         "wheel 120; wheel -240; wheel -120"},
        {"leaving the window leaves the screen past the nearest edge",
         {Motion(638, 5), Window(SDL_WINDOWEVENT_LEAVE), Motion(300, 2), Window(SDL_WINDOWEVENT_LEAVE),
          Motion(3, 200), Window(SDL_WINDOWEVENT_LEAVE), Motion(300, 478), Window(SDL_WINDOWEVENT_LEAVE)},
         "move 638,5; move 640,5; move 300,2; move 300,-1; move 3,200; move -1,200; move 300,478; "
         "move 300,480"},
        {"leaving while a button is held keeps the drag going",
         {Motion(600, 5), Button(true, SDL_BUTTON_LEFT, 600, 5), Window(SDL_WINDOWEVENT_LEAVE)},
         "move 600,5; down 0"},
        {"losing the keyboard releases what is held",
         {Down(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, shift), Down(SDL_SCANCODE_LALT, SDLK_LALT, shift | alt),
          Button(true, SDL_BUTTON_LEFT, 1, 1), Window(SDL_WINDOWEVENT_FOCUS_LOST)},
         "key 10; key 12; move 1,1; down 0; keyup 10; keyup 12; up 0"},
    };
    for (const Case& c : cases) {
        Recorder r;
        // A new translator for each case starts with nothing held, so a key or button left down by
        // one case cannot affect the next.
        SdlInput input(r, 640, 480, kWake);
        for (const SDL_Event& e : c.events) {
            input.Feed(e);
        }
        input.EndBatch();
        EXPECT_EQ(r.log, c.expected) << c.name;
    }
}

TEST(SdlInput_TranslatesDesktopEvents, ReportsWindowRequests) {
    Recorder r;
    SdlInput input(r, 640, 480, kWake);
    SDL_Event wake = {};
    wake.type = kWake;
    EXPECT_EQ(input.Feed(wake), SdlInput::Effect::Wake);
    EXPECT_EQ(input.Feed(Window(SDL_WINDOWEVENT_CLOSE)), SdlInput::Effect::Close);
    EXPECT_EQ(input.Feed(Window(SDL_WINDOWEVENT_EXPOSED)), SdlInput::Effect::Expose);
    EXPECT_EQ(input.Feed(Motion(1, 1)), SdlInput::Effect::None);
}

// A key press whose text arrives in a later batch still types once.
TEST(SdlInput_TranslatesDesktopEvents, TextArrivingAfterItsKeyTypesOnce) {
    Recorder r;
    SdlInput input(r, 640, 480, kWake);
    input.Feed(Down(SDL_SCANCODE_A, 'a'));
    // The batch ends with the press of A still without its text, so nothing is logged for it here.
    input.EndBatch();
    input.Feed(Text("a"));
    input.EndBatch();
    // Only 0x61, the letter itself. A "key 41" as well would make the message loop type a second
    // one.
    EXPECT_EQ(r.log, "char 61");
}

// The answer -1 stands for no character. Caps Lock and Shift together cancel out for a letter and
// give a small a; Ctrl turns A into control code 1, while Ctrl+5 gives nothing.
TEST(SdlInput_UsTypedChar, MatchesWhatTheMessageLoopTypes) {
    struct {
        int vk;
        uint16_t mod;
        int ch;
    } cases[] = {
        {'A', 0, 'a'},           {'A', KMOD_SHIFT, 'A'},
        {'A', KMOD_CAPS, 'A'},   {'A', KMOD_CAPS | KMOD_SHIFT, 'a'},
        {'A', KMOD_CTRL, 1},     {'A', KMOD_ALT, 'a'},
        {'2', KMOD_SHIFT, '@'},  {'5', KMOD_CTRL, -1},
        {0xDE, KMOD_SHIFT, '"'}, {VK_NUMPAD5, 0, '5'},
        {VK_F1, 0, -1},          {VK_RETURN, 0, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UsTypedChar(c.vk, c.mod), c.ch) << c.vk << " " << c.mod;
    }
}

} // namespace
} // namespace platform::display
