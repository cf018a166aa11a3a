// Input scripts: the mouse and keyboard of a test. Each call queues the input as the user's hardware
// would and handles what it causes before returning (a modal dialog it opens runs until a responder
// closes it). Two clicks on one spot with no time between them are a double-click, as with a real
// mouse: advance the clock between clicks that are meant to be separate.
#pragma once

#include "platform/display/Inspect.h"
#include "platform/rtl/wintypes.h"

#include <string>

namespace platform::testing {

// Where the pointer goes: a screen point, or the middle of a window or control found on the screen.
class Target {
public:
    Target(POINT screen);
    Target(HWND window);
    static Target Point(int x, int y);
    // The first visible window of this class (with this caption, when given).
    static Target Class(const std::string& windowClass, const std::string& caption = "");
    // The visible, enabled window or control with this caption ('&' ignored).
    static Target Caption(const std::string& caption);
    // The visible window or control whose caption contains `text`.
    static Target Text(const std::string& text);
    // The forms-library control with this Name.
    static Target Name(const std::string& name);

    // The point, or false (with a test failure naming what was looked for) when nothing matches.
    bool Resolve(POINT& screen) const;
    std::string Describe() const;

private:
    enum class Kind { Point, Window, Class, Caption, Text, Name } kind_;
    POINT point_ = {0, 0};
    HWND window_ = nullptr;
    std::string a_, b_;
    Target(Kind k, std::string a, std::string b = "");
};

// Finders, for tests that need the window itself (null / false when nothing matches).
HWND FindWindowOfClass(const std::string& windowClass, const std::string& caption = "");
HWND FindWindowWithCaption(const std::string& caption);
bool FindControl(const std::string& name, display::Node& node);

void MoveTo(const Target& target);
void Click(const Target& target, int button = 0);
void RightClick(const Target& target);
void DoubleClick(const Target& target);
void Drag(const Target& from, const Target& to, int steps = 4);
// A key combination: "Ctrl+Shift+F12", "Alt+F4", "Enter", "a".
void PressKeys(const std::string& combination);
// Windows-1252 text typed into the focus window.
void TypeText(const std::string& ansi);

} // namespace platform::testing
