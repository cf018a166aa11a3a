// Gradient text from a skin, with a rectangle, an offset and a texture tile taken from the bytes: the
// text either parses or raises EConvertError, and both painters draw into small bitmaps without reading
// or writing outside them; the fast painter gives what the pixel-by-pixel one does.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/rtl/SysUtils.h"
#include "skin/render/acGradient.h"
#include "skin/render/acSurface32.h"

namespace {

struct Bytes {
    const uint8_t* data;
    size_t size;
    int8_t Next() {
        if (size == 0)
            return 0;
        --size;
        return int8_t(*data++);
    }
};

vcl::TRect RectFrom(Bytes& in) {
    const int l = in.Next() % 24, t = in.Next() % 24;
    return vcl::TRect(l, t, l + in.Next() % 40, t + in.Next() % 40);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = (skin::acGradientStartup(), skin::acSurface32Startup(), true);
    (void)started;
    // The first 16 bytes shape the painting; the rest is the gradient text.
    Bytes in{data, std::min<size_t>(size, 16)};
    const std::string text(reinterpret_cast<const char*>(data) + in.size, size - in.size);
    skin::TsGradArray steps;
    try {
        skin::ParseGradientSpec(text, steps);
    } catch (const vcl::EConvertError&) {
        if (!steps.empty())
            std::abort();
        return 0;
    }
    for (const auto& s : steps)
        if (s.Color1 < 0 || s.Color2 < 0 || s.Percent > 100)
            std::abort();
    if (steps.empty())
        return 0;
    const vcl::TRect rect = RectFrom(in), tile = RectFrom(in);
    const int offset = in.Next();
    const uint8_t alpha = uint8_t(in.Next());
    const bool wide = in.Next() & 1;
    std::unique_ptr<vcl::TBitmap> bitmap(skin::CreateBitmap32(17, 13)), texture(skin::CreateBitmap32(9, 7));
    if (!wide)
        bitmap->SetPixelFormat(vcl::pf24bit);
    skin::RenderGradient(bitmap.get(), rect, steps, offset);
    skin::RenderGradientAlt(bitmap.get(), rect, steps, alpha, tile, texture.get());
    // With alpha 0 the mixing painter gives the gradient alone, pixel by pixel: the fast painter must
    // paint exactly that.
    if (steps[0].Mode == 0 || steps[0].Mode == 1) {
        std::unique_ptr<vcl::TBitmap> fast(skin::CreateBitmap32(17, 13)), twin(skin::CreateBitmap32(17, 13));
        if (!wide) {
            fast->SetPixelFormat(vcl::pf24bit);
            twin->SetPixelFormat(vcl::pf24bit);
        }
        skin::RenderGradient(fast.get(), rect, steps, 0);
        skin::RenderGradientAlt(twin.get(), rect, steps, 0, vcl::TRect(), texture.get());
        for (int y = 0; y < 13; ++y)
            if (std::memcmp(fast->ScanLine(y), twin->ScanLine(y), size_t(wide ? 4 : 3) * 17) != 0)
                std::abort();
    }
    return 0;
}
