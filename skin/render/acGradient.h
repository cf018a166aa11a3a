// Gradients of skin sections: the text a skin writes them in, the parsed steps, and the two painters.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/AnsiString.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Types.h"
#include "platform/win32/win32.h"

namespace skin {

struct TsGradStep {
    int32_t Color1;  // colour value 0x00BBGGRR at the start of the step
    int32_t Color2;  // at its end
    uint8_t Percent; // the step's share of the length, 0..100
    int32_t Mode;    // read from the first step only: 0 vertical, 1 horizontal, 2 four corners and centre
};
using TsGradArray = std::vector<TsGradStep>;

using TGradientFillProc = BOOL(WINAPI*)(HDC, PTRIVERTEX, ULONG, PVOID, ULONG, ULONG);
// "GradientFill" of "msimg32.dll", bound at start-up; nullptr without it (mode 2 then paints nothing).
extern TGradientFillProc GradientFillProc;

void acGradientStartup();
void acGradientFinalize();

// Fields separated by ";", five per step: Color1; Color2; Percent; Mode; a field that is not read. A
// trailing incomplete group is ignored. Colours below 0 become 0, Percent is limited to 0..100. A field
// that is read and is not an integer raises EConvertError.
void ParseGradientSpec(const vcl::AnsiString& Text, TsGradArray& Steps);

// Paints Steps into Rect (cut to the bitmap) of a pf24bit or pf32bit bitmap: pixels B, G, R, alpha 255.
// Mode 0 starts the first step at row Rect.Top + Offset, so a part of a taller gradient can be painted;
// only rows inside Rect are written.
void RenderGradient(vcl::TBitmap* Bitmap, vcl::TRect Rect, const TsGradArray& Steps, int32_t Offset);
// Modes 0 and 1 mixed toward a texture tiled from TextureRect (the whole texture when empty; cut to it)
// and anchored at the bitmap's origin: each channel (Alpha x (t - g) + g x 256) shr 8.
void RenderGradientAlt(vcl::TBitmap* Bitmap, vcl::TRect Rect, const TsGradArray& Steps, uint8_t Alpha,
                       vcl::TRect TextureRect, vcl::TBitmap* Texture);

} // namespace skin
