/*
 * Implements the fixture shared by the control tests: it starts the platform, makes a host window
 * and controls, injects input, and reads back notifications and screen pixels. Input helpers end
 * by pumping messages, so their effects are there when they return. HostProc is a plain callback
 * without access to the fixture, so its records and the colour it answers with are globals, which
 * SetUp resets for each test. Answers to modal dialogs are queued beforehand and run from the idle
 * handler while the dialog's own loop is waiting.
 */
#include "tests/platform/controls/ControlsTest.h"

#include "platform/win32/gdi/gdi_internal.h"

#include <cstring>

namespace ctltest {

namespace {

std::vector<Note> g_notes;
// Null leaves the WM_CTLCOLOR messages to the default procedure.
HBRUSH g_colour = nullptr;
constexpr UINT kMeasuredHeight = 16;

// Records the messages controls send to their parent. The meaning of code and pos depends on the
// message: for WM_DRAWITEM code is the item state, for WM_MEASUREITEM the control type, for
// WM_DELETEITEM the item data.
LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_COMMAND:
        g_notes.push_back({msg, LOWORD(wParam), HIWORD(wParam), 0, reinterpret_cast<HWND>(lParam)});
        return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
        // The position is the signed high word: 0xFFFF is recorded as -1, not 65535.
        g_notes.push_back({msg, GetDlgCtrlID(reinterpret_cast<HWND>(lParam)), LOWORD(wParam),
                           short(HIWORD(wParam)), reinterpret_cast<HWND>(lParam)});
        return 0;
    case WM_MEASUREITEM: {
        auto* mis = reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam);
        // The structure carries the control's id but no window handle, so from stays null.
        g_notes.push_back({msg, int(mis->CtlID), int(mis->CtlType), int(mis->itemID), nullptr});
        mis->itemHeight = kMeasuredHeight;
        return TRUE;
    }
    case WM_DELETEITEM: {
        auto* dis = reinterpret_cast<LPDELETEITEMSTRUCT>(lParam);
        g_notes.push_back({msg, int(dis->CtlID), int(dis->itemData), int(dis->itemID), dis->hwndItem});
        return TRUE;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSCROLLBAR:
        g_notes.push_back(
            {msg, GetDlgCtrlID(reinterpret_cast<HWND>(lParam)), 0, 0, reinterpret_cast<HWND>(lParam)});
        if (g_colour) {
            LOGBRUSH lb = {};
            GetObjectA(g_colour, sizeof lb, &lb);
            // Text is painted on the DC's background colour, so it must match the brush or the
            // letters would stand in boxes of another colour.
            SetBkColor(reinterpret_cast<HDC>(wParam), lb.lbColor);
            return reinterpret_cast<LRESULT>(g_colour);
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_DRAWITEM: {
        auto* dis = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
        g_notes.push_back({msg, int(dis->CtlID), int(dis->itemState), int(dis->itemID), dis->hwndItem});
        // Two plain fills, so a test can tell from a single pixel whether the item was drawn as
        // selected.
        FillRect(dis->hDC, &dis->rcItem,
                 GetSysColorBrush((dis->itemState & ODS_SELECTED) ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        return TRUE;
    }
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

} // namespace

void ControlsTest::SetUp() {
    platform::testing::StartPlatform();
    g_notes.clear();
    g_colour = nullptr;
    answers_.clear();
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = HostProc;
    // A system colour used as a class background is passed as its index plus one.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_3DFACE + 1));
    wc.lpszClassName = "Host";
    ASSERT_NE(RegisterClassExA(&wc), 0);
    LOGFONTA lf = {};
    // Negative asks for a character height of 11 pixels, without the internal leading.
    lf.lfHeight = -11;
    std::strcpy(lf.lfFaceName, "MS Sans Serif");
    font_ = CreateFontIndirectA(&lf);
    // The test's own answers come first; dialogs nobody answers that way go to the modal responders.
    platform::user::SetIdleHandler([this] {
        if (!answers_.empty()) {
            // Taken out of the queue before it runs: an action may open another dialog, whose loop
            // goes idle and enters this handler again, and must then find the next answer, not
            // this one.
            auto action = answers_.front();
            answers_.pop_front();
            action();
        } else {
            platform::testing::Dialogs().OnIdle();
        }
    });
}

void ControlsTest::TearDown() {
    platform::testing::EndPlatform();
    if (font_) {
        // WM_SETFONT does not hand over the font, so the fixture deletes it, after the platform
        // and the controls using it are finished.
        DeleteObject(font_);
    }
    // A leftover answer means that a dialog the test expected never waited for input.
    EXPECT_TRUE(answers_.empty()) << "an answer was never used";
}

HWND ControlsTest::Host(int w, int h) {
    // A popup without a border, so client point 0, 0 is screen point 100, 100. The window becomes
    // the default parent for Control.
    host_ = CreateWindowExA(0, "Host", "Host", WS_POPUP | WS_VISIBLE, 100, 100, w, h, nullptr, nullptr,
                            nullptr, nullptr);
    Pump();
    return host_;
}

HWND ControlsTest::Control(const char* cls, const char* text, DWORD style, int x, int y, int w, int h, int id,
                           HWND parent, DWORD exStyle) {
    // For a child window the menu argument carries the control id, which later comes back in its
    // notifications.
    HWND hwnd = CreateWindowExA(exStyle, cls, text, style | WS_CHILD | WS_VISIBLE, x, y, w, h,
                                parent ? parent : host_, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)),
                                nullptr, nullptr);
    // Creation can fail; the null handle is then returned for the test to check.
    if (hwnd) {
        SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    }
    Pump();
    return hwnd;
}

void ControlsTest::MouseMove(HWND hwnd, int x, int y) {
    POINT pt = {x, y};
    ClientToScreen(hwnd, &pt);
    platform::user::InjectMouseMove(pt.x, pt.y);
    Pump();
}

void ControlsTest::MouseDown(HWND hwnd, int x, int y) {
    MouseMove(hwnd, x, y);
    platform::user::InjectMouseButton(0, true);
    Pump();
}

// Moves before releasing, so with the button held this is a drag to the point.
void ControlsTest::MouseUp(HWND hwnd, int x, int y) {
    MouseMove(hwnd, x, y);
    platform::user::InjectMouseButton(0, false);
    Pump();
}

// Queues the move, press and release and pumps once, so a test cannot look at the control while it
// is held; MouseDown and MouseUp are for that. The point is converted once, so the release stays
// at the same screen point even if the press moves the window.
void ControlsTest::Click(HWND hwnd, int x, int y, bool right) {
    POINT pt = {x, y};
    ClientToScreen(hwnd, &pt);
    platform::user::InjectMouseMove(pt.x, pt.y);
    platform::user::InjectMouseButton(right ? 1 : 0, true);
    platform::user::InjectMouseButton(right ? 1 : 0, false);
    Pump();
}

// Two clicks on the same spot with no time added between them.
void ControlsTest::DoubleClick(HWND hwnd, int x, int y) {
    Click(hwnd, x, y);
    Click(hwnd, x, y);
}

// The modifiers go down before the key and come up after it, so they are held for both its press
// and its release.
void ControlsTest::Key(int vk, std::initializer_list<int> modifiers) {
    for (int m : modifiers) {
        platform::user::InjectKey(m, true);
    }
    platform::user::InjectKey(vk, true);
    platform::user::InjectKey(vk, false);
    for (int m : modifiers) {
        platform::user::InjectKey(m, false);
    }
    Pump();
}

void ControlsTest::Type(const std::string& ansi) {
    for (char c : ansi) {
        // The cast keeps bytes above 127 positive: 0xE3 goes in as 227, not -29 where char is
        // signed.
        platform::user::InjectChar(static_cast<unsigned char>(c));
    }
    Pump();
}

void ControlsTest::Pump() {
    platform::user::PumpMessages();
}

// The brush stays the caller's and must live as long as controls may ask for their colours.
void ControlsTest::HostColour(HBRUSH brush) {
    g_colour = brush;
}

// Returns copies, so the result stays valid while further messages add notes. Notes gives the live
// list instead, which may move in memory as it grows.
std::vector<Note> ControlsTest::NotesOf(UINT msg) const {
    std::vector<Note> out;
    for (const Note& n : g_notes) {
        if (n.msg == msg) {
            out.push_back(n);
        }
    }
    return out;
}

std::vector<Note>& ControlsTest::Notes() {
    return g_notes;
}

std::vector<int> ControlsTest::Codes(int id) const {
    std::vector<int> out;
    for (const Note& n : g_notes) {
        if (n.msg == WM_COMMAND && n.id == id) {
            out.push_back(n.code);
        }
    }
    return out;
}

// Call it before the code that opens the dialog, as that call does not return until the dialog is
// closed. Each idle call uses up one answer, in the order added.
void ControlsTest::Answer(std::function<void()> action) {
    answers_.push_back(std::move(action));
}

// Finds the first visible, enabled window of the standard dialog class, or null. A dialog that has
// opened another modal one is disabled meanwhile, so the inner one is found.
HWND ControlsTest::OpenDialog() {
    HWND found = nullptr;
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            char cls[16] = {};
            GetClassNameA(w, cls, sizeof cls);
            if (std::string(cls) == "#32770" && IsWindowVisible(w) && IsWindowEnabled(w)) {
                *reinterpret_cast<HWND*>(p) = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// Text longer than 1023 characters is cut off.
std::string ControlsTest::Text(HWND hwnd) {
    char buf[1024] = {};
    GetWindowTextA(hwnd, buf, sizeof buf);
    return buf;
}

uint32_t ControlsTest::ScreenPixel(int x, int y) {
    int w, h;
    std::vector<uint32_t> px = platform::user::ComposeScreen(w, h);
    // Rows follow each other from the top, so the index is y * w + x. The mask drops the top byte,
    // leaving 0xRRGGBB. The point must lie on the screen, as it is not checked.
    return px[static_cast<size_t>(y) * w + x] & 0xFFFFFF;
}

// Reads the composed screen, so a window lying over this one is what shows at the point.
uint32_t ControlsTest::ClientPixel(HWND hwnd, int x, int y) {
    POINT pt = {x, y};
    ClientToScreen(hwnd, &pt);
    return ScreenPixel(pt.x, pt.y);
}

} // namespace ctltest
