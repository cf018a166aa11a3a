// Shared parts of the standard controls: notifications, colours, fonts, drawing helpers, the clipboard and
// the registration of the classes.
#include "platform/win32/controls/ctl_internal.h"

#include "platform/rtl/AnsiString.h"
#include "platform/win32/user/backend.h"
#include "platform/win32/user/user_internal.h"

#include <cctype>

namespace platform::controls {
namespace detail {

// Gives the controls their shared helpers: messages to the parent, text metrics, two-pass disabled
// text, mnemonic lookup, clipboard calls and class registration. Notify and ControlColor both ask
// NotifyTarget for the window to address, so the parent hears of events and is first to choose
// colours. The measuring helpers borrow a memory DC for the length of one call and put the old
// font back before deleting it.
HWND NotifyTarget(HWND hwnd) {
    return GetParent(hwnd);
}

// The send is synchronous, so the parent may destroy this control before Notify returns. Callers
// that go on using the window or its state must check IsWindow first.
void Notify(HWND hwnd, UINT code) {
    HWND target = NotifyTarget(hwnd);
    if (target) {
        SendMessageA(target, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code),
                     reinterpret_cast<LPARAM>(hwnd));
    }
}

// The brush comes from the parent if it supplies one, then from DefWindowProcA, and last from the
// system colours set by hand. Text and background colours are left in the DC for the caller to
// draw with.
HBRUSH ControlColor(HWND hwnd, UINT msg, HDC dc) {
    HWND target = NotifyTarget(hwnd);
    HBRUSH brush = nullptr;
    if (target) {
        brush = reinterpret_cast<HBRUSH>(
            SendMessageA(target, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
    }
    if (!brush) {
        brush = reinterpret_cast<HBRUSH>(
            DefWindowProcA(hwnd, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
    }
    if (!brush) {
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX ? COLOR_WINDOW
                                                                                       : COLOR_3DFACE));
        brush = GetSysColorBrush(msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX ? COLOR_WINDOW
                                                                                     : COLOR_3DFACE);
    }
    return brush;
}

HFONT ControlFont(HFONT font) {
    return font ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

std::string WindowText(HWND hwnd) {
    int n = GetWindowTextLengthA(hwnd);
    // The extra byte holds the terminator GetWindowTextA writes; the final resize cuts the string
    // to the characters really copied.
    std::string s(size_t(n > 0 ? n : 0) + 1, '\0');
    int got = GetWindowTextA(hwnd, s.data(), n + 1);
    s.resize(size_t(got > 0 ? got : 0));
    return s;
}

int FontHeight(HFONT font) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, ControlFont(font));
    TEXTMETRICA tm = {};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    DeleteDC(dc);
    return tm.tmHeight > 0 ? int(tm.tmHeight) : 13;
}

int AverageCharWidth(HFONT font) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, ControlFont(font));
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE sz = {};
    GetTextExtentPoint32A(dc, letters, 52, &sz);
    SelectObject(dc, old);
    DeleteDC(dc);
    // Dividing by 26 gives twice the average of the 52 letters, so adding 1 and halving rounds to
    // nearest: 338 pixels give 13, then 7.
    int w = (sz.cx / 26 + 1) / 2;
    return w > 0 ? w : 6;
}

// The highlight copy goes first, one pixel down and right, so that the grey text lies over it and
// looks engraved.
void DrawDisabledText(HDC dc, const std::string& text, RECT r, UINT format) {
    int mode = SetBkMode(dc, TRANSPARENT);
    COLORREF old = SetTextColor(dc, GetSysColor(COLOR_3DHIGHLIGHT));
    RECT shifted = r;
    OffsetRect(&shifted, 1, 1);
    DrawTextA(dc, text.c_str(), int(text.size()), &shifted, format);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    DrawTextA(dc, text.c_str(), int(text.size()), &r, format);
    SetTextColor(dc, old);
    SetBkMode(dc, mode);
}

// Returns the lower-cased character after the first single '&', or 0 if there is none. A doubled
// '&&' is skipped, so "Save && &Exit" gives 'e', and a trailing '&' is ignored.
int Mnemonic(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '&') {
            if (text[i + 1] == '&') {
                ++i;
                continue;
            }
            unsigned char c = static_cast<unsigned char>(text[i + 1]);
            // Windows-1252 letters: lower-case ASCII and the Latin-1 capitals (0xC0..0xDE but 0xD7).
            if (c >= 'A' && c <= 'Z') {
                return c - 'A' + 'a';
            }
            if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
                return c + 0x20;
            }
            return c;
        }
    }
    return 0;
}

} // namespace detail

// ---- The clipboard ----
void SetClipboardText(const std::string& ansi) {
    platform::user::SetClipboardText(ansi);
}

std::string ClipboardText() {
    std::string text;
    return platform::user::GetClipboardText(text) ? text : std::string();
}

void RegisterControlClasses() {
    // The hooks are set on each call, before the guard; the classes are registered on the first
    // call only.
    platform::user::ScrollBarHooks hooks;
    hooks.paint = PaintStandardScrollBar;
    hooks.track = TrackStandardScrollBar;
    platform::user::SetScrollBarHooks(hooks);
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    detail::RegisterButtonClass();
    detail::RegisterStaticClass();
    detail::RegisterEditClass();
    detail::RegisterListBoxClasses();
    detail::RegisterComboBoxClass();
    detail::RegisterScrollBarClass();
    detail::RegisterAnimateClass();
    detail::RegisterDialogClass();
}

} // namespace platform::controls
