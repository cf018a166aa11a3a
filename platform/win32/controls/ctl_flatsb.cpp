// comctl32's flat scroll bars: the standard scroll bars are the only ones, so there is nothing to switch.
#include "platform/win32/controls/commctrl.h"
#include "platform/win32/kernel/kernel.h"
#include "platform/win32/shell/shellapi.h"

BOOL WINAPI InitializeFlatSB(HWND hwnd) {
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

HRESULT WINAPI UninitializeFlatSB(HWND hwnd) {
    return IsWindow(hwnd) ? S_OK : E_FAIL;
}
