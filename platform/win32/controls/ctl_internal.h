// What the standard controls share: their per-window state, notifications, colours, fonts, the classic
// drawing helpers and the scroll-bar geometry.
#pragma once

#include "platform/win32/controls/controls.h"
#include "platform/win32/dialogs/dialogs.h"
#include "platform/win32/gdi/gdi.h"
#include "platform/win32/user/user.h"

#include <functional>
#include <string>

namespace platform::controls::detail {

// ---- State kept behind a control's window (first extra bytes) ----
constexpr int kStateIndex = 0;
constexpr int kExtraBytes = int(sizeof(LONG_PTR));

template <class T> T* StateOf(HWND hwnd) {
    return reinterpret_cast<T*>(GetWindowLongPtrA(hwnd, kStateIndex));
}
template <class T> void SetState(HWND hwnd, T* state) {
    SetWindowLongPtrA(hwnd, kStateIndex, reinterpret_cast<LONG_PTR>(state));
}

// ---- Messages to the parent ----
// The window a control notifies: its parent (a child) or owner (a popup).
HWND NotifyTarget(HWND hwnd);
// WM_COMMAND (id, code) with the control's handle.
void Notify(HWND hwnd, UINT code);
// The brush for WM_CTLCOLOR* asked of the parent (its default when the parent answers 0). The DC gets
// the text and background colours the parent sets.
HBRUSH ControlColor(HWND hwnd, UINT msg, HDC dc);

// ---- Fonts and text ----
HFONT ControlFont(HFONT font); // the font to draw with: the given one or the system font
std::string WindowText(HWND hwnd);
// Text height of a font (tmHeight) and its average character width.
int FontHeight(HFONT font);
int AverageCharWidth(HFONT font);

// ---- Classic drawing ----
// Text drawn grey and embossed as disabled controls show it.
void DrawDisabledText(HDC dc, const std::string& text, RECT r, UINT format);
// The mnemonic character of a caption ('&' followed by a character; "&&" is a literal '&'), lower-cased;
// 0 when there is none.
int Mnemonic(const std::string& text);

// ---- Scroll bars (standard and control) ----
struct ScrollState {
    int min = 0;
    int max = 100;
    UINT page = 0;
    int pos = 0;
    int trackPos = 0;
    bool tracking = false;
    UINT disabledArrows = 0; // ESB_DISABLE_LTUP / ESB_DISABLE_RTDN bits
    int pressedPart = -1;    // part shown pressed while tracking
};

// Parts of a bar, numbered as the codes they send.
enum ScrollPart {
    kPartNone = -1,
    kPartLineUp = 0,
    kPartLineDown = 1,
    kPartPageUp = 2,
    kPartPageDown = 3,
    kPartThumb = 5
};

struct ScrollGeometry {
    bool vertical = true;
    RECT bar = {0, 0, 0, 0};
    int arrow = 0;       // length of each arrow button
    int thumbStart = 0;  // offset of the thumb from the bar's start (0: no thumb)
    int thumbLength = 0; // 0: no thumb
    int trackLength = 0; // bar length less both arrows
};

// The largest position the bar can take (max less page + 1, not below min).
int MaxScrollPos(const ScrollState& s);
ScrollGeometry Geometry(const ScrollState& s, const RECT& bar, bool vertical, bool useTrackPos);
ScrollPart PartAt(const ScrollGeometry& g, POINT pt);
// The position whose thumb starts at `thumbStart` (offset from the bar's start).
int PosFromThumb(const ScrollState& s, const ScrollGeometry& g, int thumbStart);
bool ScrollEnabled(const ScrollState& s, bool windowEnabled);
void PaintScrollBar(HDC dc, const ScrollState& s, const RECT& bar, bool vertical, bool enabled, HBRUSH track);
// Runs the modal press on a bar: repeats line and page codes while the button is held, drags the thumb;
// `send(code, pos)` delivers WM_HSCROLL/WM_VSCROLL; `repaint()` redraws the bar. `barRectScreen` maps the
// mouse into the bar.
void TrackScrollBar(HWND capture, ScrollState& s, bool vertical, POINT screenPt,
                    const std::function<void(int code, int pos)>& send, const std::function<void()>& repaint,
                    const std::function<RECT()>& barRectScreen);

// The standard scroll bar state of a window (created on first use).
ScrollState* StandardScroll(HWND hwnd, int bar, bool create);
// The bar's rectangle in the window's own coordinates (GetWindowDC coordinates); empty when it does not
// show.
RECT StandardBarRect(HWND hwnd, int bar);

// ---- Registration of the classes ----
// Atoms of the system's range, apart from those the window manager gives registered classes.
constexpr ATOM kButtonAtom = 0x8010;
constexpr ATOM kEditAtom = 0x8011;
constexpr ATOM kStaticAtom = 0x8012;
constexpr ATOM kListBoxAtom = 0x8013;
constexpr ATOM kScrollBarAtom = 0x8014;
constexpr ATOM kComboBoxAtom = 0x8015;
constexpr ATOM kComboLBoxAtom = 0x8016;
constexpr ATOM kAnimateAtom = 0x8017;
void RegisterButtonClass();
void RegisterStaticClass();
void RegisterEditClass();
void RegisterListBoxClasses();
void RegisterComboBoxClass();
void RegisterScrollBarClass();
void RegisterAnimateClass();
void RegisterDialogClass();

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

} // namespace platform::controls::detail
