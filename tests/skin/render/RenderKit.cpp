/*
 * Builds 32-bit bitmaps from numbers and reads them back, each pixel going through SetPx or Px,
 * which copy four bytes at 4 * x in row y; neither checks its coordinates or the pixel format.
 */
#include "RenderKit.h"

#include <cstring>

#include <gtest/gtest.h>

#include "skin/render/acGradient.h"
#include "skin/render/acSurface32.h"

namespace rendertest {

// The list needs at least width * height values, as it is indexed unchecked: with width 3, pixel
// (1, 2) is item 7.
Bitmap Make(int width, int height, const std::vector<uint32_t>& pixels) {
    Bitmap b(skin::CreateBitmap32(width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            SetPx(b.get(), x, y, pixels[size_t(y * width + x)]);
    return b;
}

Bitmap Filled(int width, int height, uint32_t pixel) {
    return Make(width, height, std::vector<uint32_t>(size_t(width * height), pixel));
}

uint32_t Px(vcl::TBitmap* b, int x, int y) {
    uint32_t v;
    std::memcpy(&v, static_cast<uint8_t*>(b->ScanLine(y)) + 4 * x, 4);
    return v;
}

void SetPx(vcl::TBitmap* b, int x, int y, uint32_t v) {
    std::memcpy(static_cast<uint8_t*>(b->ScanLine(y)) + 4 * x, &v, 4);
}

std::vector<uint32_t> All(vcl::TBitmap* b) {
    std::vector<uint32_t> out;
    for (int y = 0; y < b->Height(); ++y)
        for (int x = 0; x < b->Width(); ++x)
            out.push_back(Px(b, x, y));
    return out;
}

platform::testing::Image ImageOf(vcl::TBitmap* b) {
    platform::testing::Image image;
    image.width = b->Width();
    image.height = b->Height();
    image.pixels = All(b);
    return image;
}

} // namespace rendertest
