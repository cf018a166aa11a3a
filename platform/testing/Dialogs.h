// Modal responders: what a test answers when a dialog comes up. Dialogs are modal, so the code that
// shows one does not return until it is closed; a responder registered beforehand answers it from
// inside its modal loop. A dialog no responder expects fails the test (and is cancelled so the test
// goes on), and so does a responder that was never used.
#pragma once

#include "platform/rtl/wintypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::testing {

class Responder {
public:
    // Clicks the button (or, on a forms-library window, the control) with this caption; '&' and
    // letter case are ignored ("Sim" presses "&Sim").
    Responder& Press(const std::string& caption);
    // Types Windows-1252 text into the dialog's focus window.
    Responder& Type(const std::string& ansi);
    // For an open/save dialog: the file name field gets `path`, then OK is pressed.
    Responder& ChooseFile(const std::string& path);
    // For an open/save dialog: Cancel is pressed.
    Responder& CancelFile();
    // Anything else, given the dialog's window.
    Responder& Do(std::function<void(HWND dialog)> action);

    // What the dialog showed when it was answered (its caption and texts, one a line).
    const std::string& SeenText() const { return seen_; }
    bool Used() const { return used_; }

private:
    friend class ModalResponders;
    std::string match_;
    bool anyWindow_ = false; // any top-level window with this caption, not only a dialog
    std::vector<std::function<bool(HWND, std::string&)>> actions_;
    std::string seen_;
    bool used_ = false;
};

class ModalResponders {
public:
    // The next dialog whose caption or text contains `text` (one dialog per responder, in the order
    // responders were added).
    Responder& When(const std::string& text);
    // The next visible top-level window captioned exactly `caption` that appears while a modal loop
    // waits (a form shown modally, for example).
    Responder& WhenWindow(const std::string& caption);

    // Installs the idle handler that answers dialogs; PlatformTest does it.
    void Start();
    // Fails the test for every responder left unused, and forgets them all.
    void Finish();
    // Called by the idle handler: answers or cancels the dialogs on the screen.
    void OnIdle();

private:
    std::vector<std::unique_ptr<Responder>> responders_;
    std::vector<HWND> handled_;
};

// The responders of the running test.
ModalResponders& Dialogs();

} // namespace platform::testing
