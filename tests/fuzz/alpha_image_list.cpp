// The alpha image list on arbitrary items: building the platform list either succeeds or raises one of
// the library's exceptions (the PNG reader's); whatever was built is drawn, turned into 32-bit bitmaps and
// put through the glyph routines without a crash.
//
// Input: one byte for the list's size (width 1 + low nibble, height 1 + high nibble), then items, each a
// format byte (bit 0: ICO), a 16-bit little-endian length and that many bytes of data.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "skin/render/acAlphaImageList.h"

namespace {

// Decoding is fuzzed on its own; here large images only slow the drawing down.
bool DeclaresLargePng(const uint8_t* data, size_t size) {
    if (size < 24 || data[0] != 0x89 || data[1] != 'P')
        return false;
    const uint32_t w =
        uint32_t(data[16]) << 24 | uint32_t(data[17]) << 16 | uint32_t(data[18]) << 8 | data[19];
    const uint32_t h =
        uint32_t(data[20]) << 24 | uint32_t(data[21]) << 16 | uint32_t(data[22]) << 8 | data[23];
    return w > 256 || h > 256;
}

std::unique_ptr<vcl::TBitmap> Bitmap32(int w, int h) {
    auto b = std::make_unique<vcl::TBitmap>();
    b->SetPixelFormat(vcl::pf32bit);
    b->SetSize(w, h);
    return b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    auto list = std::unique_ptr<skin::TsAlphaImageList>(vcl::New<skin::TsAlphaImageList>(nullptr));
    list->SetWidth(1 + (data[0] & 0x0F));
    list->SetHeight(1 + (data[0] >> 4));
    size_t pos = 1;
    while (pos + 3 <= size && list->Items()->Count() < 8) {
        const bool ico = (data[pos] & 1) != 0;
        const size_t length =
            std::min<size_t>(size - pos - 3, size_t(data[pos + 1]) | size_t(data[pos + 2]) << 8);
        const uint8_t* item = data + pos + 3;
        pos += 3 + length;
        if (DeclaresLargePng(item, length))
            return 0;
        skin::TsImgListItem* it = list->Items()->Add();
        it->ImageFormat = ico ? skin::ifICO : skin::ifPNG;
        if (length > 0)
            it->ImgData()->WriteBuffer(item, int32_t(length));
    }
    try {
        list->GenerateStdList();
    } catch (const vcl::Exception&) {
        // Only the PNG reader's exceptions; what was built so far is still drawn.
    }
    auto canvas = Bitmap32(40, 40);
    auto image = Bitmap32(list->Width(), list->Height());
    for (int i = -1; i <= list->Count(); ++i) {
        list->GetBitmap32(i, image.get());
        auto other = Bitmap32(7, 3);
        list->GetBitmap32(i, other.get());
        list->Draw(canvas->Canvas(), 2, 3, i);
        vcl::TSize frame;
        skin::DrawImageListGlyph(list.get(), canvas.get(), 30, -2, i, 40, vcl::clRed, 2, 3, true, frame);
        skin::DrawImageListGlyph(list.get(), canvas.get(), 1, 1, i, 0, vcl::clNone, 0, 0, false, frame);
        skin::DrawImageListGlyphDC(list.get(), canvas->Canvas()->Handle(), 35, 35, i, 0, vcl::clNone, 1, 2,
                                   true);
    }
    return 0;
}
