/*
 * Answers windows that come up while a test is inside a modal loop. Tests queue responders, each
 * with a text to match and a list of actions; the idle handler set by Start() calls OnIdle(),
 * which pairs a new window with the first unused responder that fits and runs its actions in
 * order. Start() clears the queue, so responders are added after it, and Finish() reports the
 * unused ones and removes the handler.
 */
#include "platform/testing/Dialogs.h"

#include "platform/display/Drive.h"
#include "platform/display/Inspect.h"
#include "platform/rtl/AnsiString.h"
#include "platform/win32/user/user_internal.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace platform::testing {
namespace {

std::string Utf8(const std::string& ansi) {
    return vcl::AnsiToUtf8(ansi);
}

bool Handled(const std::vector<HWND>& handled, HWND hwnd) {
    return std::find(handled.begin(), handled.end(), hwnd) != handled.end();
}

std::vector<HWND> TopLevelWindows() {
    std::vector<HWND> out;
    EnumWindows(
        [](HWND hwnd, LPARAM lp) -> BOOL {
            // The lambda captures nothing, as a Win32 callback must, so the vector travels through
            // the LPARAM.
            reinterpret_cast<std::vector<HWND>*>(lp)->push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&out));
    return out;
}

std::string CaptionOf(HWND hwnd) {
    char text[512] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

// An unexpected dialog is closed the way its user would most likely close it, so the test goes on.
void Dismiss(HWND dialog) {
    // Tries three ways in turn: cancel, a click on the only visible button, then WM_CLOSE.
    std::string why;
    if (display::CancelDialog(dialog, why)) {
        return;
    }
    int buttons = 0;
    HWND only = nullptr;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char cls[64] = {};
        GetClassNameA(c, cls, sizeof cls);
        std::string lower;
        for (char ch : std::string(cls)) {
            // Folds ASCII letters only, so "Button" and "TButton" both contain "button".
            lower += static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
        }
        if (IsWindowVisible(c) && lower.find("button") != std::string::npos) {
            ++buttons;
            only = c;
        }
    }
    if (buttons == 1) {
        RECT r;
        GetWindowRect(only, &r);
        display::drive::Click(display::Middle(r));
        return;
    }
    // Posted, not sent, so this returns before the dialog processes the close.
    PostMessageA(dialog, WM_CLOSE, 0, 0);
}

} // namespace

Responder& Responder::Press(const std::string& caption) {
    // The caption is captured by value because the action runs later, when the caller's string may
    // be gone.
    actions_.push_back(
        [caption](HWND dialog, std::string& why) { return display::PressInWindow(dialog, caption, why); });
    return *this;
}

Responder& Responder::Type(const std::string& ansi) {
    actions_.push_back([ansi](HWND, std::string&) {
        display::drive::TypeText(ansi);
        return true;
    });
    return *this;
}

Responder& Responder::ChooseFile(const std::string& path) {
    actions_.push_back(
        [path](HWND dialog, std::string& why) { return display::ChooseFileInDialog(dialog, path, why); });
    return *this;
}

Responder& Responder::CancelFile() {
    actions_.push_back([](HWND dialog, std::string& why) {
        // Without this check, cancelling an ordinary dialog would also pass.
        if (!display::IsFileDialog(dialog)) {
            why = "not a file dialog";
            return false;
        }
        return display::CancelDialog(dialog, why);
    });
    return *this;
}

Responder& Responder::Do(std::function<void(HWND dialog)> action) {
    actions_.push_back([action = std::move(action)](HWND dialog, std::string&) {
        action(dialog);
        return true;
    });
    return *this;
}

Responder& ModalResponders::When(const std::string& text) {
    // Held by pointer, so the returned reference stays valid when later additions make the vector
    // grow.
    responders_.push_back(std::make_unique<Responder>());
    responders_.back()->match_ = text;
    return *responders_.back();
}

Responder& ModalResponders::WhenWindow(const std::string& caption) {
    // Windows already there are not what the responder waits for.
    for (HWND h : TopLevelWindows()) {
        // Hidden windows are marked too, so a form that already exists and is merely shown later
        // does not match.
        if (!Handled(handled_, h)) {
            handled_.push_back(h);
        }
    }
    responders_.push_back(std::make_unique<Responder>());
    responders_.back()->match_ = caption;
    responders_.back()->anyWindow_ = true;
    return *responders_.back();
}

void ModalResponders::Start() {
    responders_.clear();
    handled_.clear();
    user::SetIdleHandler([this] { OnIdle(); });
}

void ModalResponders::Finish() {
    for (const auto& r : responders_) {
        if (!r->used_) {
            ADD_FAILURE() << "no " << (r->anyWindow_ ? "window captioned \"" : "dialog showing \"")
                          << Utf8(r->match_) << "\" came up";
        }
    }
    responders_.clear();
    handled_.clear();
    user::SetIdleHandler(nullptr);
}

void ModalResponders::OnIdle() {
    // Forget windows that are gone, so a new window that gets an old handle is seen.
    handled_.erase(std::remove_if(handled_.begin(), handled_.end(), [](HWND h) { return !IsWindow(h); }),
                   handled_.end());
    std::vector<HWND> dialogs = display::OpenDialogs();
    for (HWND top : TopLevelWindows()) {
        // A window skipped here is not recorded in handled_, so a later pass looks at it again
        // once it is visible and enabled.
        if (Handled(handled_, top) || !IsWindowVisible(top) || !IsWindowEnabled(top)) {
            continue;
        }
        bool dialog = std::find(dialogs.begin(), dialogs.end(), top) != dialogs.end();
        Responder* match = nullptr;
        for (const auto& r : responders_) {
            if (r->used_) {
                continue;
            }
            // "Save" finds a dialog showing "Save changes?", but a WhenWindow() responder needs
            // the whole caption to be equal.
            if (r->anyWindow_ ? CaptionOf(top) == r->match_
                              : dialog && display::DialogText(top).find(r->match_) != std::string::npos) {
                match = r.get();
                break;
            }
        }
        if (!match && !dialog) {
            continue;
        }
        // Recorded, like used_ below, before any action runs: an action that pumps messages can
        // re-enter OnIdle(), which must not answer this window again.
        handled_.push_back(top);
        if (!match) {
            ADD_FAILURE() << "unexpected dialog: \"" << Utf8(display::DialogText(top)) << "\"";
            Dismiss(top);
            return;
        }
        match->used_ = true;
        // Read before the actions, which may close the window.
        match->seen_ = display::DialogText(top);
        for (auto& action : match->actions_) {
            std::string why;
            // The first action that fails ends the sequence; the remaining ones are not run.
            if (!action(top, why)) {
                ADD_FAILURE() << "answering \"" << Utf8(match->match_) << "\": " << why;
                Dismiss(top);
                return;
            }
        }
        return;
    }
}

ModalResponders& Dialogs() {
    static ModalResponders responders;
    return responders;
}

} // namespace platform::testing
