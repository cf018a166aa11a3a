#pragma once
// The skin engine's built-in pictures: the shadow templates of skinned windows and the light that crosses
// a gauge's filled bar.

#include "tools/assetgen/skin_image.h"

namespace assetgen {

// The margins of the nine-part shadow template: the centre between them is transparent.
inline constexpr int kShadowSize = 40;
inline constexpr int kShadowLeft = 11, kShadowTop = 10, kShadowRight = 11, kShadowBottom = 12;

// A soft black shadow fading outward from the centre's edges; the inactive one is lighter.
Image draw_window_shadow(bool active);

// The gauge light: white, kLightLength wide, its opacity rising from nothing at the left end to the
// middle and falling to nothing again at the right end.
inline constexpr int kLightLength = 300;
inline constexpr int kLightHeight = 16;
Image draw_gauge_light();

// `assetgen skin-images <folder>`: writes acSHDA.png (active), acSHDI.png (inactive) and ACGL.png (the
// gauge light) there.
int skin_images_main(int argc, char** argv);

} // namespace assetgen
