// The user32 resource loaders: strings from the program's string table, icons and bitmaps through
// LoadImageA, and the predefined check-box bitmap drawn with the classic frame controls.
#include "platform/rtl/Resources.h"
#include "platform/win32/gdi/gdi.h"
#include "platform/win32/kernel/kernel.h"
#include "platform/win32/user/user.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Serves string, icon and bitmap loads for the rest of user32. LoadStringA looks its text up in
// the resource table itself, while LoadIconA and LoadBitmapA hand the work to LoadImageA. The one
// predefined bitmap is not stored at all: it is painted on demand as a grid 52 pixels wide and 39
// high, from four columns and three rows of 13-pixel cells.
constexpr int kCheckCell = 13;
constexpr int kCheckColumns = 4;
constexpr int kCheckRows = 3;

// The row picks the kind of button and the column its state, so row 1, column 3 gives a radio
// button that is pushed and checked.
UINT CheckCellState(int row, int column) {
    static const UINT rows[kCheckRows] = {DFCS_BUTTONCHECK, DFCS_BUTTONRADIO, DFCS_BUTTON3STATE};
    static const UINT columns[kCheckColumns] = {0, DFCS_CHECKED, DFCS_PUSHED, DFCS_PUSHED | DFCS_CHECKED};
    return rows[row] | columns[column];
}

HBITMAP CheckBoxesBitmap() {
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kCheckCell * kCheckColumns, kCheckCell * kCheckRows);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    if (!bitmap || !dc) {
        if (dc) {
            DeleteDC(dc);
        }
        return bitmap;
    }
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all = {0, 0, kCheckCell * kCheckColumns, kCheckCell * kCheckRows};
    FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
    for (int row = 0; row < kCheckRows; ++row) {
        for (int column = 0; column < kCheckColumns; ++column) {
            RECT cell = {column * kCheckCell, row * kCheckCell, (column + 1) * kCheckCell,
                         (row + 1) * kCheckCell};
            DrawFrameControl(dc, &cell, DFC_BUTTON, CheckCellState(row, column));
        }
    }
    // The bitmap must leave the device context before DeleteDC, since it lives on as the result.
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
}

} // namespace

int WINAPI LoadStringA(HINSTANCE, UINT id, LPSTR buffer, int maxCount) {
    if (!buffer || maxCount <= 0) {
        return 0;
    }
    buffer[0] = 0;
    const platform::res::Resource* r = platform::res::Find("STRING", "#" + std::to_string(id));
    if (!r) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    // One byte is held back for the terminator: a 10-byte string with maxCount 5 copies 4 bytes
    // and returns 4.
    size_t n = std::min(r->size, static_cast<size_t>(maxCount - 1));
    if (n > 0) {
        std::memcpy(buffer, r->data, n);
    }
    buffer[n] = 0;
    return static_cast<int>(n);
}

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
    return static_cast<HICON>(LoadImageA(instance, name, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

HBITMAP WINAPI LoadBitmapA(HINSTANCE instance, LPCSTR name) {
    if (!name) {
        return nullptr;
    }
    // Without an instance a numeric name means a predefined system bitmap, and only OBM_CHECKBOXES
    // is drawn here.
    if (!instance && IS_INTRESOURCE(name)) {
        if (reinterpret_cast<uintptr_t>(name) == OBM_CHECKBOXES) {
            return CheckBoxesBitmap();
        }
        return nullptr;
    }
    return static_cast<HBITMAP>(LoadImageA(instance, name, IMAGE_BITMAP, 0, 0, 0));
}
