// The packed-skin reader on arbitrary bytes: it reads a pack or raises one of the library's exceptions,
// and every entry it gives can be read to its end.
#include <cstddef>
#include <cstdint>

#include "skin/core/acSkinPack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vcl::TMemoryStream source;
    if (size > 0)
        source.WriteBuffer(data, int32_t(size));
    skin::TacSkinConvertor convertor;
    convertor.SetSource(&source);
    try {
        skin::ReadPackedSkin(convertor);
    } catch (const vcl::Exception&) {
        return 0;
    }
    uint8_t buffer[4096];
    auto drain = [&](vcl::TMemoryStream& s) {
        s.SetPosition(0);
        while (s.Read(buffer, sizeof buffer) > 0) {
        }
    };
    drain(*convertor.Options);
    for (auto& item : convertor.ImageItems)
        drain(*item.Data);
    return 0;
}
