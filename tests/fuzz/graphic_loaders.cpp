// The picture readers on arbitrary bytes: BMP, JPEG (header at load, pixels when decoded) and ICO. Each
// must either read the bytes or raise one of the library's exceptions.
#include <cstddef>
#include <cstdint>

#include "platform/vcl/Jpeg.h"

namespace {

template <class G> void Load(const uint8_t* data, size_t size, void (*use)(G&)) {
    vcl::TMemoryStream stream;
    if (size > 0)
        stream.WriteBuffer(data, int32_t(size));
    stream.SetPosition(0);
    G graphic;
    try {
        graphic.LoadFromStream(stream);
        use(graphic);
    } catch (const vcl::Exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Load<vcl::TBitmap>(data, size, [](vcl::TBitmap& b) {
        if (!b.Empty()) {
            b.Canvas()->Pixels(0, 0);
            b.SetPixelFormat(vcl::pf32bit);
        }
    });
    Load<vcl::TJPEGImage>(data, size, [](vcl::TJPEGImage& j) { j.DIBNeeded(); });
    Load<vcl::TIcon>(data, size, [](vcl::TIcon&) {});
    return 0;
}
