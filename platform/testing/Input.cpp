/*
 * Turns the description of a place on the screen into a point, then plays mouse and keyboard input
 * through the display driver. Each mouse call looks its target up afresh, sends the input and runs
 * the loop until idle, so a test can check the effects as soon as the call returns. A target that
 * cannot be found records a test failure and its input is skipped, while the test itself carries
 * on.
 */
#include "platform/testing/Input.h"

#include "platform/display/Drive.h"
#include "platform/testing/PlatformTest.h"
#include "platform/win32/user/user.h"

#include <gtest/gtest.h>

namespace platform::testing {

Target::Target(POINT screen) : kind_(Kind::Point), point_(screen) {}
Target::Target(HWND window) : kind_(Kind::Window), window_(window) {}
Target::Target(Kind k, std::string a, std::string b) : kind_(k), a_(std::move(a)), b_(std::move(b)) {}

Target Target::Point(int x, int y) {
    return Target(POINT{x, y});
}
Target Target::Class(const std::string& windowClass, const std::string& caption) {
    return Target(Kind::Class, windowClass, caption);
}
Target Target::Caption(const std::string& caption) {
    return Target(Kind::Caption, caption);
}
Target Target::Text(const std::string& text) {
    return Target(Kind::Text, text);
}
Target Target::Name(const std::string& name) {
    return Target(Kind::Name, name);
}

// The wording has to read well after "no " and "the " in the failures of Resolve, so it carries no
// article of its own.
std::string Target::Describe() const {
    switch (kind_) {
    case Kind::Point:
        return "point (" + std::to_string(point_.x) + "," + std::to_string(point_.y) + ")";
    case Kind::Window:
        return "window " + std::to_string(reinterpret_cast<uintptr_t>(window_));
    case Kind::Class:
        return "window of class \"" + a_ + "\"" + (b_.empty() ? "" : " captioned \"" + b_ + "\"");
    case Kind::Caption:
        return "control captioned \"" + a_ + "\"";
    case Kind::Text:
        return "window showing \"" + a_ + "\"";
    case Kind::Name:
        return "control named " + a_;
    }
    return "";
}

// Writes `screen` only when it returns true; every false return has recorded exactly one test
// failure, so callers need not report again.
bool Target::Resolve(POINT& screen) const {
    RECT r;
    display::Node node;
    switch (kind_) {
    case Kind::Point:
        screen = point_;
        return true;
    case Kind::Window:
        // A window destroyed since the Target was made fails here and ends in the common failure
        // below.
        if (IsWindow(window_) && GetWindowRect(window_, &r)) {
            screen = display::Middle(r);
            return true;
        }
        break;
    case Kind::Class:
        if (HWND h = FindWindowOfClass(a_, b_)) {
            GetWindowRect(h, &r);
            screen = display::Middle(r);
            return true;
        }
        break;
    case Kind::Caption:
        if (display::FindByCaption(a_, node)) {
            screen = display::Middle(node.screen);
            return true;
        }
        break;
    case Kind::Text:
        for (const display::Node& n : display::WindowTree()) {
            // The match is a case-sensitive substring and the first visible node in tree order
            // wins; an empty text matches the first visible node.
            if (n.visible && n.caption.find(a_) != std::string::npos) {
                screen = display::Middle(n.screen);
                return true;
            }
        }
        break;
    case Kind::Name:
        if (display::FindByName(a_, node)) {
            // A hidden control gets its own message and returns at once, so the misleading "no ...
            // on the screen" is not added to it.
            if (!node.visible) {
                ADD_FAILURE() << "the " << Describe() << " is not visible";
                return false;
            }
            screen = display::Middle(node.screen);
            return true;
        }
        break;
    }
    ADD_FAILURE() << "no " << Describe() << " on the screen";
    return false;
}

HWND FindWindowOfClass(const std::string& windowClass, const std::string& caption) {
    // An empty caption means "do not compare captions", so a window cannot be asked for by having
    // an empty one.
    return display::FindWindowOfClass(windowClass, caption.empty() ? nullptr : &caption);
}

HWND FindWindowWithCaption(const std::string& caption) {
    for (const display::Node& n : display::WindowTree()) {
        // Nodes without a window handle are passed over, since there would be nothing to return;
        // the caption must be equal, not merely contain the text.
        if (n.hwnd && n.visible && n.caption == caption) {
            return n.hwnd;
        }
    }
    return nullptr;
}

bool FindControl(const std::string& name, display::Node& node) {
    return display::FindByName(name, node);
}

void MoveTo(const Target& target) {
    POINT p;
    if (target.Resolve(p)) {
        display::drive::MoveTo(p);
        RunUntilIdle();
    }
}

void Click(const Target& target, int button) {
    POINT p;
    if (target.Resolve(p)) {
        display::drive::Click(p, button);
        RunUntilIdle();
    }
}

void RightClick(const Target& target) {
    Click(target, 1);
}

void DoubleClick(const Target& target) {
    POINT p;
    if (target.Resolve(p)) {
        display::drive::DoubleClick(p);
        RunUntilIdle();
    }
}

void Drag(const Target& from, const Target& to, int steps) {
    POINT a, b;
    // Both ends are resolved before the button goes down, so `b` is where the target stood before
    // the drag moved anything. If `from` fails, `to` is not looked up and only one failure is
    // recorded.
    if (from.Resolve(a) && to.Resolve(b)) {
        display::drive::Drag(a, b, steps);
        RunUntilIdle();
    }
}

void PressKeys(const std::string& combination) {
    std::string error;
    if (!display::drive::PressKeys(combination, error)) {
        ADD_FAILURE() << error;
        return;
    }
    RunUntilIdle();
}

void TypeText(const std::string& ansi) {
    display::drive::TypeText(ansi);
    RunUntilIdle();
}

} // namespace platform::testing
