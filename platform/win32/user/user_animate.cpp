// AnimateWindow without the animation: the end state is what callers depend on.
#include "platform/win32/kernel/kernel.h"
#include "platform/win32/user/user.h"

BOOL WINAPI AnimateWindow(HWND hwnd, DWORD, DWORD flags) {
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    bool visible = IsWindowVisible(hwnd) != FALSE;
    bool hide = (flags & AW_HIDE) != 0;
    if (visible != hide) {
        // Already in the asked state: the real call fails the same way.
        return FALSE;
    }
    ShowWindow(hwnd, hide ? SW_HIDE : (flags & AW_ACTIVATE) ? SW_SHOW : SW_SHOWNA);
    return TRUE;
}
