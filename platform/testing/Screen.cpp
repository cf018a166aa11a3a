/*
 * Takes pictures of the composed screen, cuts windows or single pixels out of them, and compares
 * them with PNG files kept beside the tests. MatchesGolden either rewrites the golden file or
 * loads it and passes both images to CompareImages, which ignores alpha. When a comparison fails,
 * the actual image is written to the working directory for inspection.
 */
#include "platform/testing/Screen.h"

#include "platform/win32/user/user_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform::testing {
namespace {

std::string HexColor(uint32_t px) {
    char text[16];
    std::snprintf(text, sizeof text, "#%06X", px & 0xFFFFFFu);
    return text;
}

} // namespace

COLORREF Image::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return 0;
    }
    uint32_t px = pixels[static_cast<size_t>(y) * width + x];
    // The channel order turns round: a stored 0xFF112233 becomes the COLORREF 0x00332211.
    return RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
}

Image Image::Crop(const RECT& r) const {
    Image out;
    // Clips to the image: on a 100x50 image, the rectangle (-10,5)-(30,200) becomes (0,5)-(30,50),
    // which gives 30x45 pixels.
    LONG left = std::max<LONG>(r.left, 0), top = std::max<LONG>(r.top, 0);
    LONG right = std::min<LONG>(r.right, width), bottom = std::min<LONG>(r.bottom, height);
    // An empty rectangle, or one wholly outside, gives a 0x0 image; going on would index into an
    // empty vector.
    if (left >= right || top >= bottom) {
        return out;
    }
    out.width = right - left;
    out.height = bottom - top;
    out.pixels.resize(static_cast<size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        // Rows are copied one at a time because the two images differ in width; the factor 4 is
        // the bytes per pixel.
        std::memcpy(&out.pixels[static_cast<size_t>(y) * out.width],
                    &pixels[static_cast<size_t>(top + y) * width + left], static_cast<size_t>(out.width) * 4);
    }
    return out;
}

bool Image::WritePng(const std::string& path) const {
    gdi::Surface s;
    s.width = width;
    s.height = height;
    s.stride = width * 4;
    // The surface borrows the pixels for this one call; the cast is there only because `bits` is
    // not const.
    s.bits = reinterpret_cast<uint8_t*>(const_cast<uint32_t*>(pixels.data()));
    return width > 0 && height > 0 && gdi::WritePng(s, path.c_str());
}

bool Image::ReadPng(const std::string& path, Image& out) {
    return gdi::ReadPngForTests(path.c_str(), out.width, out.height, out.pixels);
}

Image Screenshot() {
    Image img;
    img.pixels = user::ComposeScreen(img.width, img.height);
    return img;
}

Image Screenshot(HWND window) {
    RECT r = {0, 0, 0, 0};
    GetWindowRect(window, &r);
    // What covers the window is in the picture too. If GetWindowRect fails, `r` stays zero and the
    // result is an empty image.
    return Screenshot().Crop(r);
}

COLORREF PixelAt(POINT screen) {
    // Each probe composes the whole screen again, so a test that reads many pixels does better to
    // take one Screenshot.
    return Screenshot().Pixel(screen.x, screen.y);
}

COLORREF PixelAt(HWND window, POINT client) {
    // `client` is a by-value copy, so converting it in place does not touch the caller's point.
    ClientToScreen(window, &client);
    return PixelAt(client);
}

std::string GoldenPath(const char* sourceFile, const std::string& name) {
    std::string dir = sourceFile;
    // A compiler cache may name sources relative to the folder the build runs the compiler in.
#ifdef FERRINAX_COMPILE_DIR
    if (!dir.empty() && dir[0] != '/') {
        dir = std::string(FERRINAX_COMPILE_DIR) + "/" + dir;
    }
#endif
    size_t slash = dir.find_last_of('/');
    // "/src/ui/a_test.cpp" with "ok.png" gives "/src/ui/ok.png"; a source path without a slash
    // gives "./ok.png".
    dir = slash == std::string::npos ? "." : dir.substr(0, slash);
    return dir + "/" + name;
}

::testing::AssertionResult MatchesGolden(const Image& image, const std::string& goldenPath) {
    const char* update = std::getenv("FERRINAX_UPDATE_GOLDEN");
    // Unset, empty and "0" mean compare; any other value, even "no", rewrites the golden file.
    if (update && *update && std::strcmp(update, "0") != 0) {
        if (!image.WritePng(goldenPath)) {
            return ::testing::AssertionFailure() << "cannot write " << goldenPath;
        }
        return ::testing::AssertionSuccess();
    }
    size_t slash = goldenPath.find_last_of('/');
    std::string name = goldenPath.substr(slash == std::string::npos ? 0 : slash + 1);
    // "/src/ui/ok.png" leaves "ok", so the actual image goes to "ok.actual.png", a path relative
    // to the working directory. Goldens of the same name in different folders therefore share that
    // file.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) {
        name.resize(name.size() - 4);
    }
    std::string actualPath = name + ".actual.png";
    Image golden;
    if (!Image::ReadPng(goldenPath, golden)) {
        image.WritePng(actualPath);
        return ::testing::AssertionFailure()
               << "no golden image " << goldenPath << " (the actual image is in " << actualPath
               << "; FERRINAX_UPDATE_GOLDEN=1 writes it)";
    }
    return CompareImages(golden, image, goldenPath, actualPath);
}

::testing::AssertionResult CompareImages(const Image& expected, const Image& actual, const std::string& what,
                                         const std::string& actualPath) {
    // Equal sizes must be settled first, since the loop below uses one index for both pixel
    // arrays.
    if (expected.width != actual.width || expected.height != actual.height) {
        actual.WritePng(actualPath);
        return ::testing::AssertionFailure()
               << what << " is " << expected.width << "x" << expected.height << ", the image is "
               << actual.width << "x" << actual.height << " (written to " << actualPath << ")";
    }
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < actual.pixels.size(); ++i) {
        // The count goes up only for a pixel that differs, and the old value 0 marks the first of
        // them.
        if ((actual.pixels[i] & 0xFFFFFFu) != (expected.pixels[i] & 0xFFFFFFu) && differing++ == 0) {
            first = i;
        }
    }
    if (differing == 0) {
        return ::testing::AssertionSuccess();
    }
    actual.WritePng(actualPath);
    // Turns the index back into coordinates: index 250 in an image 100 wide is (50,2). The width
    // cannot be 0 here, because a pixel differed.
    int x = static_cast<int>(first % actual.width), y = static_cast<int>(first / actual.width);
    return ::testing::AssertionFailure()
           << differing << " pixels differ from " << what << ", the first at (" << x << "," << y
           << "): expected " << HexColor(expected.pixels[first]) << ", got " << HexColor(actual.pixels[first])
           << " (the actual image is in " << actualPath << ")";
}

} // namespace platform::testing
