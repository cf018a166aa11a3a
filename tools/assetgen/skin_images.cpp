#include "tools/assetgen/skin_images.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>

#include "tools/assetgen/jpeg_writer.h"

namespace assetgen {

namespace {

// Opacity next to the centre; it falls to nothing at the picture's edge.
constexpr double kActivePeak = 110.0;
constexpr double kInactivePeak = 60.0;
// The gauge light's opacity in its middle.
constexpr double kLightPeak = 150.0;

// How far outside the centre a pixel lies, as a fraction of the margin on that side (0 at the centre's
// edge, 1 at the picture's edge); 0 inside the centre.
double reach(int x, int y) {
    const double cx = x + 0.5, cy = y + 0.5;
    const double left = kShadowLeft, right = kShadowSize - kShadowRight;
    const double top = kShadowTop, bottom = kShadowSize - kShadowBottom;
    const double dx =
        cx < left ? (left - cx) / kShadowLeft : (cx > right ? (cx - right) / kShadowRight : 0.0);
    const double dy =
        cy < top ? (top - cy) / kShadowTop : (cy > bottom ? (cy - bottom) / kShadowBottom : 0.0);
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace

Image draw_window_shadow(bool active) {
    Image image(kShadowSize, kShadowSize, 0x000000, 0);
    const double peak = active ? kActivePeak : kInactivePeak;
    for (int y = 0; y < kShadowSize; ++y) {
        for (int x = 0; x < kShadowSize; ++x) {
            const double fade = std::max(0.0, 1.0 - reach(x, y));
            if (fade < 1.0) // the centre stays transparent
                image.at(x, y)[3] = uint8_t(std::clamp(std::lround(peak * fade * fade), 0L, 255L));
        }
    }
    return image;
}

Image draw_gauge_light() {
    Image image(kLightLength, kLightHeight, 0xFFFFFF, 0);
    constexpr double kPi = 3.14159265358979323846;
    for (int x = 0; x < kLightLength; ++x) {
        // A soft hump: no light at either end, the most in the middle.
        const double s = std::sin(kPi * (x + 0.5) / kLightLength);
        const auto alpha = uint8_t(std::clamp(std::lround(kLightPeak * s * s), 0L, 255L));
        for (int y = 0; y < kLightHeight; ++y)
            image.at(x, y)[3] = alpha;
    }
    return image;
}

int skin_images_main(int argc, char** argv) {
    if (argc != 1) {
        std::cerr << "usage: assetgen skin-images <folder>\n";
        return 2;
    }
    const std::filesystem::path folder = argv[0];
    std::filesystem::create_directories(folder);
    write_file((folder / "acSHDA.png").string(), encode_png(draw_window_shadow(true)));
    write_file((folder / "acSHDI.png").string(), encode_png(draw_window_shadow(false)));
    write_file((folder / "ACGL.png").string(), encode_png(draw_gauge_light()));
    return 0;
}

} // namespace assetgen
