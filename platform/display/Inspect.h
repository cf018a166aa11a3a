// Looking at the program from outside, as a user or a test sees it: the tree of windows and of the
// forms library's controls, finding them by caption, text, class or control name, and the dialogs on
// the screen. Used by the automation channel and by the test support.
#pragma once

#include "platform/rtl/wintypes.h"

#include <string>
#include <utility>
#include <vector>

namespace platform::display {

// One window, or one forms-library control without a window of its own, in tree order.
struct Node {
    int depth = 0;
    HWND hwnd = nullptr;     // null for a control without a window
    std::string windowClass; // the window's class; empty without a window
    std::string caption;     // the window's text, or the control's Caption/Text
    RECT screen = {0, 0, 0, 0};
    bool visible = false; // on screen: it and every parent visible
    bool enabled = false; // it and every parent enabled
    // Forms-library facts, when the node is one of its controls.
    bool isControl = false;
    std::string name;
    std::string className;
    // Further published facts to show (Color, Font.Color, Checked, ItemIndex, Lines, Items...), in order,
    // already formatted.
    std::vector<std::pair<std::string, std::string>> properties;
};

// The forms library tells what lies behind its windows. It registers itself when it starts.
class ControlInspector {
public:
    virtual ~ControlInspector() = default;
    // Fills the forms-library facts (isControl, name, className, caption, properties) of the control
    // that owns `hwnd`; false when no control does.
    virtual bool Describe(HWND hwnd, Node& node) = 0;
    // The controls without a window whose parent is the control owning `hwnd`, fully described (screen
    // rectangle, visible and enabled included), in the parent's order.
    virtual std::vector<Node> WindowlessChildren(HWND hwnd) = 0;
    // The published property (a dotted path such as "Font.Color") of the component named `component`,
    // any component of the program's forms or of the application, non-visual ones included, as Windows-1252
    // text; false with the reason when there is none.
    virtual bool ReadProperty(const std::string& component, const std::string& property, std::string& value,
                              std::string& why) {
        (void)property;
        (void)value;
        why = "no component named @" + component;
        return false;
    }
};
void SetControlInspector(ControlInspector* inspector);
ControlInspector* CurrentControlInspector();

// Every window (top-level ones from the top of the z-order) and control, each followed by its children.
std::vector<Node> WindowTree();
// The tree as text, one node a line, children indented (the format of the automation's dump).
std::string FormatTree(const std::vector<Node>& tree);

// ReadProperty of the registered inspector; false ("no forms library") without one.
bool ReadComponentProperty(const std::string& component, const std::string& property, std::string& value,
                           std::string& why);

// A caption as shown: without the '&' that marks an accelerator ("&&" is one '&').
std::string StripAccelerator(const std::string& caption);

// A visible node whose caption contains `text`.
bool ShowsText(const std::string& text);
// The visible, enabled node captioned `caption` (accelerators ignored; exact first, then ignoring
// letter case), preferring the active window's; false when none.
bool FindByCaption(const std::string& caption, Node& found);
// The forms-library control named `name` (visible ones first); false when none.
bool FindByName(const std::string& name, Node& found);
// The first visible window of this class (optionally also with this caption).
HWND FindWindowOfClass(const std::string& windowClass, const std::string* caption = nullptr);
POINT Middle(const RECT& r);

// The dialog windows (class "#32770") on the screen, top first.
std::vector<HWND> OpenDialogs();
// A dialog's caption and the texts of its controls, one a line.
std::string DialogText(HWND dialog);
// An open/save file dialog (it has a file-name field).
bool IsFileDialog(HWND dialog);
// The dialog's button captioned `caption` (accelerators and letter case ignored), or null.
HWND DialogButton(HWND dialog, const std::string& caption);

// Answering a window as a user would, through the input queue (false with the reason when the window
// lacks what is needed):
// clicks the control captioned `caption` inside the top-level window `top` (a dialog's button, or a
// forms-library control of a form);
bool PressInWindow(HWND top, const std::string& caption, std::string& why);
// puts `path` in an open/save dialog's file name field and presses OK;
bool ChooseFileInDialog(HWND dialog, const std::string& path, std::string& why);
// presses a dialog's Cancel button.
bool CancelDialog(HWND dialog, std::string& why);

} // namespace platform::display
