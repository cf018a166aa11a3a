// Small 32-bit surfaces for the painting tests, written and read as pixel values 0xAARRGGBB.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/testing/Screen.h"
#include "platform/vcl/Graphics.h"

namespace rendertest {

using Bitmap = std::unique_ptr<vcl::TBitmap>;

// A pf32bit bitmap from top-down rows of pixel values.
Bitmap Make(int width, int height, const std::vector<uint32_t>& pixels);
Bitmap Filled(int width, int height, uint32_t pixel);
uint32_t Px(vcl::TBitmap* b, int x, int y);
void SetPx(vcl::TBitmap* b, int x, int y, uint32_t v);
std::vector<uint32_t> All(vcl::TBitmap* b);
platform::testing::Image ImageOf(vcl::TBitmap* b);

} // namespace rendertest
