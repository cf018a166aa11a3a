// A small skin for the background, item and glow painters' tests: one section per way a background is
// built (plain, see-through by half and wholly, texture, gradient, both), a section with a coded border
// mask, corner images, contour colours and a glow mask, and the group box's border. Every colour has
// three different channels, so a swap of red and blue or a wrong weight shows in a single probe.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/vcl/Graphics.h"
#include "skin/core/sMaskData.h"
#include "skin/core/sSkinManager.h"

namespace painttest {

// Section colours (0x00BBGGRR).
inline constexpr int32_t PlainColor = 0x123456;
inline constexpr int32_t PlainHotColor = 0x2A5C8E;
inline constexpr int32_t HalfColor = 0x3C7A1E;        // TRANS50, TRANSPARENCY 50
inline constexpr int32_t ClearColor = 0x6E2B49;       // TRANS100, TRANSPARENCY 100
inline constexpr int32_t TextureColor = 0x1F4D8A;     // TEXTURE (IMAGEPERCENT 100), TEXTURE30 (30)
inline constexpr int32_t GradientColor = 0x5B1E3D;    // GRADIENT, TEXGRAD
inline constexpr int32_t GradientTop = 0x1E5A9C;      // the gradient's first colour (mode 0, top down)
inline constexpr int32_t GradientBottom = 0x9C3A1E;   // its last
inline constexpr int32_t BorderedColor = 0x2D6F4B;    // BORDERED, normal
inline constexpr int32_t BorderedHotColor = 0x4B2D6F; // BORDERED, hot
inline constexpr int32_t FontColor = 0x0C2F5A;
inline constexpr int32_t HotFontColor = 0x5A2F0C;
// Contour colours of BORDERED, normal then hot: left, top, right, bottom.
inline constexpr int32_t Contour[2][4] = {{0x1A2B3C, 0x3C1A2B, 0x2B3C1A, 0x4D5E6F},
                                          {0x6F4D5E, 0x5E6F4D, 0x0E1D2C, 0x2C0E1D}};

// The texture of TEXTURE, TEXTURE30 and TEXGRAD: TextureWidth x TextureHeight pixels, drawing mode 0.
inline constexpr int TextureWidth = 4;
inline constexpr int TextureHeight = 3;
// Pixel (x, y) of the texture as 0xAARRGGBB (alpha 255).
uint32_t TexturePixel(int X, int Y);

// PLAIN's OVERLAY (for a caller's texture index): OverlayWidth x OverlayHeight with an opacity row of 0
// (MaskType 1), drawing mode 10.
inline constexpr int OverlayWidth = 3;
inline constexpr int OverlayHeight = 2;
uint32_t OverlayPixel(int X, int Y);

// BORDERED's BORDERSMASK: two coded frames (normal, hot) of 6 x 6 with borders 2, drawing mode 0 (no
// centre), a key pixel at each frame's top-left; pieces coloured as masktest::PieceColour.
inline constexpr int BorderFrame = 6;
inline constexpr int BorderWidth = 2;
// BORDERED's corner images: 3 x 3, two frames, one colour per image and frame, the outer corner pixel the
// key. Corner 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right.
inline constexpr int CornerSize = 3;
uint32_t CornerPixel(int Corner, int Frame);
// BORDERED's GLOW0: 9 x 9 with borders 3, an opacity row (MaskType 1), centre painted; image GlowPixel,
// opacity falling toward the middle (outer ring GlowOuterOpacity, then 120, centre 40).
inline constexpr int GlowSize = 9;
inline constexpr uint32_t GlowPixel = 0xFF40A0E0;
inline constexpr uint8_t GlowOuterOpacity = 200;
// GROUPBOX's BORDERSMASK widths (left, top, right, bottom).
inline constexpr int GroupLeft = 3, GroupTop = 2, GroupRight = 4, GroupBottom = 1;

// Sections: PLAIN (STATES 2), ONESTATE (STATES 1), NOSTATES (STATES 0), TRANS30, TRANS50, TRANS100,
// TRANS150, TEXTURE, TEXTURE30, TEXHALF (the texture at TRANSPARENCY 50), GRADIENT, TEXGRAD (60 % texture,
// 40 % gradient of mode 0), BORDERED, SEETHROUGH (HalfColor at TRANSPARENCY 40 with BORDERED's border and
// corners), GROUPBOX.
struct PaintSkin {
    std::unique_ptr<skin::TsSkinManager> Manager;
    int Section(const char* Name) const;
    const skin::TsGeneralData& Data(const char* Name) const;
    const skin::TsMaskData& Mask(int Index) const;
};
PaintSkin MakePaintSkin();

} // namespace painttest
