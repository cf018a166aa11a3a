#pragma once
// The skin engine's built-in pictures: the shadow templates of skinned windows.

#include "tools/assetgen/skin_image.h"

namespace assetgen {

// The margins of the nine-part shadow template: the centre between them is transparent.
inline constexpr int kShadowSize = 40;
inline constexpr int kShadowLeft = 11, kShadowTop = 10, kShadowRight = 11, kShadowBottom = 12;

// A soft black shadow fading outward from the centre's edges; the inactive one is lighter.
Image draw_window_shadow(bool active);

// `assetgen skin-images <folder>`: writes acSHDA.png (active) and acSHDI.png (inactive) there.
int skin_images_main(int argc, char** argv);

} // namespace assetgen
