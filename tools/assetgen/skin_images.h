#pragma once
// The skin engine's built-in pictures: the shadow templates of skinned windows.

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

// A straight-alpha RGBA picture, rows top-down.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // R, G, B, A
};

// The margins of the nine-part shadow template: the centre between them is transparent.
inline constexpr int kShadowSize = 40;
inline constexpr int kShadowLeft = 11, kShadowTop = 10, kShadowRight = 11, kShadowBottom = 12;

// A soft black shadow fading outward from the centre's edges; the inactive one is lighter.
RgbaImage draw_window_shadow(bool active);
// PNG bytes (8-bit RGBA, no time or text chunks, so the same picture always gives the same bytes).
std::vector<uint8_t> encode_png(const RgbaImage& image);

// `assetgen skin-images <folder>`: writes acSHDA.png (active) and acSHDI.png (inactive) there.
int skin_images_main(int argc, char** argv);

} // namespace assetgen
