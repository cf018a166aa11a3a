/*
 * Takes a snapshot of the program's windows and controls, searches it, and answers windows with
 * queued clicks. WindowTree flattens the hierarchy into a list where depth alone marks parentage,
 * and the searches and FormatTree read that list. The registered inspector, if there is one, adds
 * control facts and the controls that have no window. Dialog helpers mostly query the window
 * manager directly, since a dialog's direct children are enough for them. Snapshots are not
 * updated, so take a new one after the program has handled input.
 */
#include "platform/display/Inspect.h"

#include "platform/display/Drive.h"
#include "platform/rtl/AnsiString.h"
#include "platform/win32/user/user.h"

#include <algorithm>
#include <cstdio>

namespace platform::display {
namespace {

// The pointer is not owned: nothing here deletes the inspector, so it must stay alive while
// registered. The local static lets code that runs during start-up register before this unit's
// other statics matter.
ControlInspector*& InspectorSlot() {
    static ControlInspector* inspector = nullptr;
    return inspector;
}

std::string TextOf(HWND hwnd) {
    int n = GetWindowTextLengthA(hwnd);
    // One extra character leaves room for the terminating zero; the string is then cut to the
    // length really copied, which also covers an empty text or a failed call.
    std::string s(static_cast<size_t>(std::max(0, n)) + 1, '\0');
    int got = GetWindowTextA(hwnd, s.data(), static_cast<int>(s.size()));
    s.resize(static_cast<size_t>(std::max(0, got)));
    return s;
}

std::string ClassOf(HWND hwnd) {
    char name[256] = {};
    GetClassNameA(hwnd, name, sizeof name);
    return name;
}

// Appends the window, then its windowless controls, then its child windows recursively. The
// searches rely on this order: a node's descendants follow it until the depth returns to its own
// or less.
void AddWindow(HWND hwnd, int depth, bool parentEnabled, std::vector<Node>& out) {
    Node n;
    n.depth = depth;
    n.hwnd = hwnd;
    n.windowClass = ClassOf(hwnd);
    n.caption = TextOf(hwnd);
    GetWindowRect(hwnd, &n.screen);
    n.visible = IsWindowVisible(hwnd) != FALSE;
    // A window's own flag does not show that a parent is disabled, so the parent's state is passed
    // down.
    n.enabled = parentEnabled && IsWindowEnabled(hwnd);
    if (ControlInspector* inspector = InspectorSlot()) {
        inspector->Describe(hwnd, n);
    }
    // Read after Describe, which may change the node, and before the move below gives the node
    // away.
    bool enabled = n.enabled;
    out.push_back(std::move(n));
    if (ControlInspector* inspector = InspectorSlot()) {
        for (Node& child : inspector->WindowlessChildren(hwnd)) {
            // The inspector does not know how deep the owner lies in this tree, so the depth is
            // set here.
            child.depth = depth + 1;
            out.push_back(std::move(child));
        }
    }
    for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        AddWindow(c, depth + 1, enabled, out);
    }
}

// Lower case in Windows-1252 ("NÃO" and "Não" are the same caption).
std::string Lower(std::string s) {
    for (char& c : s) {
        auto b = static_cast<unsigned char>(c);
        // In both ranges the small letter is 0x20 above the capital: 0xC3 becomes 0xE3. 0xD7 is
        // the multiplication sign, not a letter.
        if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7)) {
            c = static_cast<char>(b + 0x20);
        }
    }
    return s;
}

std::string Quoted(const std::string& ansi) {
    std::string out = "\"";
    // Converted to UTF-8 first. Escaping byte by byte is still correct, because the bytes of a
    // multi-byte UTF-8 character are never quotes, backslashes or control characters.
    for (char c : vcl::AnsiToUtf8(ansi)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Whether `node` lies inside the top-level window `top` (nodes follow their window in tree order).
std::vector<Node> TreeOfActiveFirst() {
    std::vector<Node> tree = WindowTree();
    HWND active = GetActiveWindow();
    if (!active) {
        return tree;
    }
    // Splits the tree into the active window's part and the rest, each keeping its order, so that
    // a search meets the active window's nodes first.
    std::vector<Node> first, rest;
    bool inActive = false;
    for (Node& n : tree) {
        // Only a top-level node changes the flag; the nodes below it inherit the answer.
        if (n.depth == 0) {
            inActive = n.hwnd == active;
        }
        (inActive ? first : rest).push_back(std::move(n));
    }
    first.insert(first.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));
    return first;
}

} // namespace

void SetControlInspector(ControlInspector* inspector) {
    InspectorSlot() = inspector;
}

ControlInspector* CurrentControlInspector() {
    return InspectorSlot();
}

std::vector<Node> WindowTree() {
    std::vector<HWND> tops;
    // The callback captures nothing, as a plain function pointer requires, so the list travels
    // through the LPARAM. Returning TRUE keeps the enumeration going.
    EnumWindows(
        [](HWND hwnd, LPARAM lp) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(lp)->push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&tops));
    std::vector<Node> out;
    for (HWND h : tops) {
        AddWindow(h, 0, true, out);
    }
    return out;
}

std::string FormatTree(const std::vector<Node>& tree) {
    std::string out;
    char buf[160];
    for (const Node& n : tree) {
        out.append(static_cast<size_t>(n.depth) * 2, ' ');
        if (n.hwnd) {
            out += "window " + Quoted(n.windowClass);
        } else {
            out += "control";
        }
        out += " " + Quoted(n.caption);
        std::snprintf(buf, sizeof buf, " (%d,%d)-(%d,%d) visible=%d enabled=%d",
                      static_cast<int>(n.screen.left), static_cast<int>(n.screen.top),
                      static_cast<int>(n.screen.right), static_cast<int>(n.screen.bottom), n.visible ? 1 : 0,
                      n.enabled ? 1 : 0);
        out += buf;
        if (n.isControl) {
            out += " Name=" + Quoted(n.name) + " ClassName=" + Quoted(n.className);
            for (const auto& [key, value] : n.properties) {
                // Property values are written as they come, without quoting, since the inspector
                // has already formatted them.
                out += " " + key + "=" + value;
            }
        }
        out += '\n';
    }
    return out;
}

std::string StripAccelerator(const std::string& caption) {
    std::string out;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            // A pair gives one '&' and skips both characters; a single or trailing one disappears.
            // "&Save && Exit" becomes "Save & Exit".
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += caption[i];
    }
    return out;
}

bool ReadComponentProperty(const std::string& component, const std::string& property, std::string& value,
                           std::string& why) {
    ControlInspector* inspector = CurrentControlInspector();
    if (!inspector) {
        why = "the program has no forms library";
        return false;
    }
    return inspector->ReadProperty(component, property, value, why);
}

bool ShowsText(const std::string& text) {
    for (const Node& n : WindowTree()) {
        // Both forms are tried, so the text may be given with or without accelerator marks.
        // Disabled nodes count too, and letter case matters.
        if (n.visible && (n.caption.find(text) != std::string::npos ||
                          StripAccelerator(n.caption).find(text) != std::string::npos)) {
            return true;
        }
    }
    return false;
}

bool FindByCaption(const std::string& caption, Node& found) {
    std::vector<Node> tree = TreeOfActiveFirst();
    // The wanted caption is stripped as well, so a literal '&' must be written "&&" here too.
    std::string wanted = StripAccelerator(caption);
    // The exact pass covers the whole tree before case is ignored, so an exact match in another
    // window wins over a looser one in the active window.
    for (int pass = 0; pass < 2; ++pass) {
        for (Node& n : tree) {
            // Depth 0 is skipped so that a window's title is not taken for a control with the same
            // caption.
            if (!n.visible || !n.enabled || n.depth == 0) {
                continue;
            }
            std::string shown = StripAccelerator(n.caption);
            if (pass == 0 ? shown == wanted : Lower(shown) == Lower(wanted)) {
                found = std::move(n);
                return true;
            }
        }
    }
    return false;
}

bool FindByName(const std::string& name, Node& found) {
    std::vector<Node> tree = TreeOfActiveFirst();
    for (int pass = 0; pass < 2; ++pass) {
        for (Node& n : tree) {
            // The second pass accepts hidden controls. Disabled ones are accepted in both, so
            // callers that need a usable control must check `enabled`.
            if (n.isControl && n.name == name && (pass == 1 || n.visible)) {
                found = std::move(n);
                return true;
            }
        }
    }
    return false;
}

HWND FindWindowOfClass(const std::string& windowClass, const std::string* caption) {
    for (const Node& n : WindowTree()) {
        // Child windows are searched too, not just top-level ones. The caption must match exactly,
        // including any '&'.
        if (n.hwnd && n.visible && n.windowClass == windowClass && (!caption || n.caption == *caption)) {
            return n.hwnd;
        }
    }
    return nullptr;
}

POINT Middle(const RECT& r) {
    // Halves are dropped: left 10 and right 31 give 20.
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

std::vector<HWND> OpenDialogs() {
    std::vector<HWND> out;
    EnumWindows(
        [](HWND hwnd, LPARAM lp) -> BOOL {
            if (IsWindowVisible(hwnd) && ClassOf(hwnd) == "#32770") {
                reinterpret_cast<std::vector<HWND>*>(lp)->push_back(hwnd);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&out));
    return out;
}

std::string DialogText(HWND dialog) {
    std::string text = TextOf(dialog);
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        // Only direct children are read, and hidden ones are left out because a user would not see
        // them.
        if (IsWindowVisible(c)) {
            text += "\n" + TextOf(c);
        }
    }
    return text;
}

bool IsFileDialog(HWND dialog) {
    // The file-name field of an open/save dialog: a combo box (0x47C) or an edit (0x480).
    return GetDlgItem(dialog, 0x47C) || GetDlgItem(dialog, 0x480);
}

HWND DialogButton(HWND dialog, const std::string& caption) {
    std::string wanted = Lower(StripAccelerator(caption));
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        // Any class name containing "button" counts, so derived button classes match too. The
        // enabled state is not checked.
        if (IsWindowVisible(c) && Lower(ClassOf(c)).find("button") != std::string::npos &&
            Lower(StripAccelerator(TextOf(c))) == wanted) {
            return c;
        }
    }
    return nullptr;
}

namespace {

// The standard dialog ids IDOK and IDCANCEL. Finding buttons by id works whatever language their
// captions are in.
constexpr int kIdOk = 1, kIdCancel = 2;

// The click goes to a screen position, so it reaches whatever window is there when the input is
// delivered.
void ClickWindow(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    drive::Click(Middle(r));
}

HWND FileNameField(HWND dialog) {
    if (HWND combo = GetDlgItem(dialog, 0x47C)) {
        // The combo box's own edit takes the typing.
        HWND edit = GetWindow(combo, GW_CHILD);
        return edit ? edit : combo;
    }
    return GetDlgItem(dialog, 0x480);
}

} // namespace

// Tries the direct child buttons first, then every visible, enabled node below `top`, which also
// reaches nested and windowless controls. True means the click was queued, not that the program
// has acted on it.
bool PressInWindow(HWND top, const std::string& caption, std::string& why) {
    if (HWND button = DialogButton(top, caption)) {
        ClickWindow(button);
        return true;
    }
    std::string wanted = Lower(StripAccelerator(caption));
    std::vector<Node> tree = WindowTree();
    for (size_t i = 0; i < tree.size(); ++i) {
        if (tree[i].hwnd != top || tree[i].depth != 0) {
            continue;
        }
        // The next node of depth 0 is another top-level window, so the walk stops there.
        for (size_t j = i + 1; j < tree.size() && tree[j].depth > 0; ++j) {
            const Node& n = tree[j];
            if (n.visible && n.enabled && Lower(StripAccelerator(n.caption)) == wanted) {
                drive::Click(Middle(n.screen));
                return true;
            }
        }
    }
    // Captions are Windows-1252 but reasons are UTF-8, hence the conversions.
    why = "no button \"" + vcl::AnsiToUtf8(caption) + "\" in \"" + vcl::AnsiToUtf8(TextOf(top)) + "\"";
    return false;
}

bool ChooseFileInDialog(HWND dialog, const std::string& path, std::string& why) {
    HWND field = IsFileDialog(dialog) ? FileNameField(dialog) : nullptr;
    HWND ok = GetDlgItem(dialog, kIdOk);
    // Both are checked before anything is touched, so a failure leaves the dialog as it was.
    if (!field || !ok) {
        why = "\"" + vcl::AnsiToUtf8(TextOf(dialog)) + "\" is not a file dialog";
        return false;
    }
    SetFocus(field);
    // The text is set directly, not typed, so it is already in the field when the queued click on
    // OK is delivered.
    SetWindowTextA(field, path.c_str());
    ClickWindow(ok);
    return true;
}

bool CancelDialog(HWND dialog, std::string& why) {
    HWND cancel = GetDlgItem(dialog, kIdCancel);
    if (!cancel) {
        why = "\"" + vcl::AnsiToUtf8(TextOf(dialog)) + "\" has no Cancel button";
        return false;
    }
    ClickWindow(cancel);
    return true;
}

} // namespace platform::display
