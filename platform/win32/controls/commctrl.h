// Common controls (comctl32) the program uses besides image lists: the animation control
// "SysAnimate32" and the common-controls start-up calls; the messages and records of the other common
// controls are in commctrl_messages.h.
#pragma once

#include "platform/rtl/wintypes.h"
#include "platform/win32/controls/commctrl_messages.h"
#include "platform/win32/controls/controls.h"
#include "platform/win32/user/messages.h"
#include "platform/win32/user/user.h"

#if __has_include("platform/win32/controls/imagelist.h")
#include "platform/win32/controls/imagelist.h"
#endif

#include <cstdint>
#include <string>
#include <vector>

// ---- Start-up ----
typedef struct tagINITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
} INITCOMMONCONTROLSEX, *LPINITCOMMONCONTROLSEX;
#define ICC_LISTVIEW_CLASSES 0x00000001
#define ICC_TREEVIEW_CLASSES 0x00000002
#define ICC_BAR_CLASSES 0x00000004
#define ICC_TAB_CLASSES 0x00000008
#define ICC_UPDOWN_CLASS 0x00000010
#define ICC_PROGRESS_CLASS 0x00000020
#define ICC_HOTKEY_CLASS 0x00000040
#define ICC_ANIMATE_CLASS 0x00000080
#define ICC_WIN95_CLASSES 0x000000FF
#define ICC_DATE_CLASSES 0x00000100
#define ICC_USEREX_CLASSES 0x00000200
#define ICC_COOL_CLASSES 0x00000400
#define ICC_STANDARD_CLASSES 0x00004000
// The classes exist from the start; these only answer success.
void WINAPI InitCommonControls();
BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);

// ---- Flat scroll bars ----
// Scroll bars here are always the standard ones: both succeed and change nothing. They are found by
// GetProcAddress in "comctl32".
BOOL WINAPI InitializeFlatSB(HWND hwnd);
HRESULT WINAPI UninitializeFlatSB(HWND hwnd);

// ---- The animation control ----
#define ANIMATE_CLASSA "SysAnimate32"
#define ANIMATE_CLASS ANIMATE_CLASSA

#define ACS_CENTER 0x0001
#define ACS_TRANSPARENT 0x0002
#define ACS_AUTOPLAY 0x0004
#define ACS_TIMER 0x0008

// ACM_OPEN: lParam is a file name (wParam 0) or a resource name/identifier of type "AVI" (wParam the
// module); lParam 0 closes the clip. ACM_PLAY: wParam the repeat count (-1 for ever), lParam
// MAKELONG(from, to) with to = -1 for the last frame. ACM_STOP stops and keeps the frame shown.
#define ACM_OPENA (WM_USER + 100)
#define ACM_PLAY (WM_USER + 101)
#define ACM_STOP (WM_USER + 102)
#define ACM_OPENW (WM_USER + 103)
#define ACM_ISPLAYING (WM_USER + 104)
#define ACM_OPEN ACM_OPENA

// WM_COMMAND notifications to the parent.
#define ACN_START 1
#define ACN_STOP 2

// The message wrappers, as functions so that a caller may ignore their answer.
inline HWND Animate_Create(HWND parent, int id, DWORD style, HINSTANCE instance) {
    return CreateWindowExA(0, ANIMATE_CLASSA, nullptr, style, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), instance, nullptr);
}
inline BOOL Animate_Open(HWND hwnd, LPCSTR file) {
    return SendMessageA(hwnd, ACM_OPENA, 0, reinterpret_cast<LPARAM>(file)) ? TRUE : FALSE;
}
inline BOOL Animate_Play(HWND hwnd, int from, int to, int repeat) {
    return SendMessageA(hwnd, ACM_PLAY, WPARAM(repeat), MAKELONG(WORD(from), WORD(to))) ? TRUE : FALSE;
}
inline BOOL Animate_Stop(HWND hwnd) {
    return SendMessageA(hwnd, ACM_STOP, 0, 0) ? TRUE : FALSE;
}
inline BOOL Animate_IsPlaying(HWND hwnd) {
    return SendMessageA(hwnd, ACM_ISPLAYING, 0, 0) ? TRUE : FALSE;
}
inline BOOL Animate_Close(HWND hwnd) {
    return Animate_Open(hwnd, nullptr);
}
inline BOOL Animate_Seek(HWND hwnd, int frame) {
    return Animate_Play(hwnd, frame, frame, 1);
}

// ---- The clip reader behind the animation control ----
namespace platform::avi {

// A silent AVI clip decoded to top-down 32-bit pixels (B, G, R, 255).
struct Clip {
    int width = 0;
    int height = 0;
    uint32_t microsPerFrame = 0;
    std::vector<std::vector<uint32_t>> frames; // width * height pixels each
};

// Reads an AVI file whose video stream is uncompressed 8-bit (with palette) or 24-bit, or RLE8. A file
// that is not such a clip, or is damaged, is refused with the reason in `error`; bad bytes never crash the
// reader, and sizes are bounded so a damaged header cannot exhaust memory.
bool Read(const uint8_t* bytes, size_t size, Clip& clip, std::string& error);

} // namespace platform::avi
