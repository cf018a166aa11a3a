// Image values as a skin may write them: every form's parser over any text, then the frame and border
// arithmetic over the layout it gives. Fixed-position forms may refuse with a conversion error only.
#include <cstdint>
#include <string>

#include "platform/rtl/SysUtils.h"
#include "skin/core/sMaskData.h"

namespace {

void Arithmetic(const skin::TsMaskData& Mask) {
    if (Mask.ImageCount < 1)
        __builtin_trap();
    skin::MaskFrameWidth(Mask);
    skin::MaskFrameHeight(Mask);
    skin::MaskBorderLeft(Mask);
    skin::MaskBorderTop(Mask);
    skin::MaskBorderRight(Mask);
    skin::MaskBorderBottom(Mask);
}

template <typename Parse> void Fixed(Parse&& parse) {
    try {
        Arithmetic(parse());
    } catch (const vcl::EConvertError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string value(reinterpret_cast<const char*>(data), size);
    skin::ImageValueForm(value);
    Fixed([&] { return skin::ParseMasterPieceValue(value); });
    Fixed([&] { return skin::ParseBorderedPieceValue(value); });
    Fixed([&] { return skin::ParseTexturePieceValue(value); });
    skin::OwnImageFileName(value);
    const int32_t width = size > 0 ? data[0] : 0;
    const int32_t height = size > 1 ? data[1] : 0;
    Arithmetic(skin::ParseOwnImageValue(value, width, height));
    Arithmetic(skin::PlainImageLayout(width, height));
    Arithmetic(skin::ParseFreeLayoutValue(value));
    return 0;
}
