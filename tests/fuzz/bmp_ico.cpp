// The .bmp and .ico/.cur readers on arbitrary bytes: each gives a picture or nothing and never crashes;
// what it gives can be drawn and written back, and a bitmap written back reads again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/win32/gdi/gdi.h"
#include "platform/win32/gdi/gdi_image.h"

namespace {

struct Canvas {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = nullptr;
    Canvas() {
        BITMAPINFO bi{};
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 24, -24, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        SelectObject(dc, bitmap);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace gdi = platform::gdi;
    static Canvas canvas;
    for (bool fileHeader : {true, false}) {
        HBITMAP b = gdi::ReadBmp(data, size, fileHeader);
        if (!b)
            continue;
        std::vector<uint8_t> again = gdi::WriteBmp(b);
        HBITMAP c = gdi::ReadBmp(again.data(), again.size());
        if (!c)
            std::abort(); // what we write we must read
        HDC mem = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(mem, c);
        StretchBlt(canvas.dc, 0, 0, 24, 24, mem, 0, 0, 7, 7, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
        DeleteObject(c);
        DeleteObject(b);
    }
    for (int side : {0, 16}) {
        if (HICON icon = gdi::ReadIconFile(data, size, side, side)) {
            DrawIconEx(canvas.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
            DestroyIcon(icon);
        }
    }
    for (bool icon : {true, false})
        if (HICON i = gdi::ReadIconImage(data, size, icon, 0, 0)) {
            DrawIconEx(canvas.dc, 0, 0, i, 24, 24, 0, nullptr, DI_NORMAL);
            DestroyIcon(i);
        }
    return 0;
}
