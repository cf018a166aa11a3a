// Screenshots, pixel probes and golden images.
//
// A screenshot is what the screen shows: the screen surface with the layered windows above it. Golden
// images are small reviewed PNG files kept beside the test; FERRINAX_UPDATE_GOLDEN=1 rewrites them
// from what the test produced instead of comparing.
#pragma once

#include "platform/rtl/wintypes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform::testing {

struct Image {
    int width = 0;
    int height = 0;
    // Top-down rows of 0xAARRGGBB values (bytes B, G, R, A).
    std::vector<uint32_t> pixels;

    // The pixel as a colour (0x00BBGGRR); black outside the image.
    COLORREF Pixel(int x, int y) const;
    Image Crop(const RECT& r) const; // clipped to the image
    bool WritePng(const std::string& path) const;
    static bool ReadPng(const std::string& path, Image& out);
};

Image Screenshot();
// The part of the screen a window covers (its window rectangle, frame included), as shown.
Image Screenshot(HWND window);
// What the screen shows at a screen point, or at a point of a window's client area.
COLORREF PixelAt(POINT screen);
COLORREF PixelAt(HWND window, POINT client);

// Compares with a golden PNG (or rewrites it when FERRINAX_UPDATE_GOLDEN=1). On a difference the
// actual image is written beside the test's working directory as "<name>.actual.png".
::testing::AssertionResult MatchesGolden(const Image& image, const std::string& goldenPath);
// The comparison itself: success when the colours are the same (alpha ignored); otherwise the number of
// differing pixels and the first one, and `actual` is written to `actualPath`.
::testing::AssertionResult CompareImages(const Image& expected, const Image& actual, const std::string& what,
                                         const std::string& actualPath);
// `name` in the folder of the source file `sourceFile` (pass __FILE__).
std::string GoldenPath(const char* sourceFile, const std::string& name);

} // namespace platform::testing

#define EXPECT_MATCHES_GOLDEN(image, name)                                                                   \
    EXPECT_TRUE(                                                                                             \
        ::platform::testing::MatchesGolden((image), ::platform::testing::GoldenPath(__FILE__, (name))))
