// The PNG decoder on arbitrary bytes: it decodes an image or raises one of the library's exceptions, and
// what it decodes can be drawn (plain, scaled, reflected) and made into icons.
#include <cstddef>
#include <cstdint>

#include "skin/render/acPNG.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vcl::TMemoryStream stream;
    if (size > 0)
        stream.WriteBuffer(data, int32_t(size));
    stream.SetPosition(0);
    skin::TPNGGraphic png;
    try {
        png.LoadFromStream(stream);
    } catch (const vcl::Exception&) {
        return 0;
    }
    if (png.Empty() || png.Width() * png.Height() > 256 * 256)
        return 0;
    vcl::TBitmap canvas;
    canvas.SetPixelFormat(vcl::pf32bit);
    canvas.SetSize(40, 40);
    canvas.Canvas()->Draw(1, 1, &png);
    canvas.Canvas()->StretchDraw(vcl::TRect(0, 0, 17, 9), &png);
    png.Reflected = true;
    canvas.Canvas()->Draw(3, 2, &png);
    for (bool force : {false, true})
        if (HICON icon = png.CreateIconHandle(force))
            DestroyIcon(icon);
    return 0;
}
