// A small skin for the skinned controls' tests: the push button with three border frames (normal, hot,
// pressed) whose corners are cut by key-coloured runs, the panels, the check box's see-through section,
// the gauge and its two progress sections. Every piece is one flat colour of its own with three different
// channels, so a single probe tells which section, state and piece a pixel came from.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/vcl/Graphics.h"
#include "skin/core/sMaskData.h"
#include "skin/core/sSkinManager.h"

namespace controltest {

// ---- Colours (0x00BBGGRR) ----

// BUTTON: the centre shows the section's colour (hot and pressed both take the hot group's colour); the
// border frame differs per state.
inline constexpr int32_t ButtonColor = 0x3A5F8C;
inline constexpr int32_t ButtonHotColor = 0x6C3A9F;
inline constexpr int32_t ButtonBorder[3] = {0x1B4E7A, 0x7A1B4E, 0x4E7A1B}; // normal, hot, pressed
inline constexpr int32_t ButtonFontColor = 0x0D2E57;
inline constexpr int32_t ButtonHotFontColor = 0x572E0D;
// The global colour (GLOBALINFO COLOR), what a parent without a skin section shows.
inline constexpr int32_t GlobalColor = 0x5C4A2E;

// PANEL, PANEL_LOW: colour and a one-frame border of PanelBorderWidth.
inline constexpr int32_t PanelColor = 0x2E6B4F;
inline constexpr int32_t PanelBorder = 0x174A33;
inline constexpr int32_t PanelLowColor = 0x4F2E6B;
inline constexpr int32_t PanelLowBorder = 0x33174A;
inline constexpr int32_t PanelFontColor = 0x1C3D5E;
// CHECKBOX: a colour of its own at the transparency the options give (100 by default).
inline constexpr int32_t CheckBoxColor = 0x6B4F2E;
// GAUGE: colour and a one-frame border (drawn only on RESERVEDBOOLEAN's path or as the section's border).
inline constexpr int32_t GaugeColor = 0x2B5D7E;
inline constexpr int32_t GaugeBorder = 0x14385A;
inline constexpr int32_t GaugeFontColor = 0x5E3D1C;
// PROGRESSH, PROGRESSV: the filled parts.
inline constexpr int32_t ProgressHColor = 0x1E8C5A;
inline constexpr int32_t ProgressVColor = 0x8C1E5A;

// ---- Geometry of the masks ----

// BUTTON's BORDERSMASK: three frames of ButtonFrame x ButtonFrame, borders ButtonBorderWidth, edges
// stretched, no centre. Each outer corner is rounded by key pixels: two on the outer row, one on the row
// next to it (ButtonCornerKeys(row) pixels from the outer edge).
inline constexpr int ButtonFrame = 8;
inline constexpr int ButtonBorderWidth = 3;
inline constexpr int ButtonCornerKeys(int RowFromEdge) {
    return RowFromEdge == 0 ? 2 : RowFromEdge == 1 ? 1 : 0;
}
// PANEL's, PANEL_LOW's and GAUGE's BORDERSMASK: one frame of 6 x 6, borders PanelBorderWidth, no keys.
inline constexpr int PanelBorderWidth = 2;
// PROGRESSH's "LRGN": one frame of 6 x 6, borders LrgnBorderWidth, centre painted, stretched. Its border
// pieces have red 255 (the bar stays), its centre red 0 (the light shows).
inline constexpr int LrgnBorderWidth = 2;
inline constexpr uint32_t LrgnBarPixel = 0xFFFF6432;   // red 255
inline constexpr uint32_t LrgnLightPixel = 0xFF006432; // red 0

// What a test may change in the skin.
struct ControlSkinOptions {
    bool FadingEnabled = true;
    int FadingIterations = 4;
    bool ShowFocus = true;
    int ButtonTransparency = 0;
    int PanelTransparency = 0;
    int CheckBoxTransparency = 100;
    bool GaugeReservedBoolean = false;
    bool WithProgressV = true;
    bool WithLrgn = true;
};

// Sections: BUTTON (STATES 3), PANEL, PANEL_LOW, CHECKBOX, GAUGE, PROGRESSH, PROGRESSV (when asked). Make it
// inside a platform test's set-up and free it before the platform goes; the first manager alive becomes
// the default one.
struct ControlSkin {
    std::unique_ptr<skin::TsSkinManager> Manager;
    int Section(const char* Name) const;
    const skin::TsGeneralData& Data(const char* Name) const;
    const skin::TsMaskData& Mask(int Index) const;
    // The index of the section's mask under Key ("BORDERSMASK", "LRGN"), -1 when there is none.
    int MaskIndex(const char* Section, const char* Key) const;
};
ControlSkin MakeControlSkin(const ControlSkinOptions& Options = {});

// A colour value as the pixel a 32-bit bitmap holds (0xAARRGGBB, alpha 255).
uint32_t PixelOf(int32_t Colour);

} // namespace controltest
