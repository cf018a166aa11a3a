// Row loops of the mask painters: the plain rule and the kernel-based twin.
#include "skin/render/acMaskPaint_Rows.h"

#include <cstring>

#include "skin/render/acSurface32_Kernels.h"

namespace skin::maskrows {

namespace {

constexpr uint32_t KeyPixel = 0x00FF00FFu;

uint32_t Load(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void Store(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}

// Pixel I of the row is a key pixel: write what Keys says.
void PutKey(uint8_t* Dst, int I, const KeyPixels& Keys) {
    uint8_t* dp = Dst + 4 * I;
    switch (Keys.kind) {
    case KeyPixels::Leave:
        return;
    case KeyPixels::FillRgb:
        Store(dp, (Load(dp) & 0xFF000000u) | (Keys.fill & 0xFFFFFFu));
        return;
    case KeyPixels::Fill:
        Store(dp, Keys.fill);
        return;
    case KeyPixels::Parent:
    case KeyPixels::ParentOpaque: {
        const int64_t px = Keys.parentX + I;
        if (!Keys.parentRow || px < 0 || px >= Keys.parentWidth)
            return;
        const uint32_t p = Load(Keys.parentRow + 4 * px);
        Store(dp, Keys.kind == KeyPixels::Parent ? p : p | 0xFF000000u);
        return;
    }
    }
}

} // namespace

void MaskOverRowScalar(uint8_t* Dst, const uint8_t* Src, const uint8_t* Opacity, int Pixels,
                       const KeyPixels& Keys) {
    for (int i = 0; i < Pixels; ++i) {
        const uint8_t* sp = Src + 4 * i;
        if (Load(sp) == KeyPixel) {
            PutKey(Dst, i, Keys);
            continue;
        }
        uint8_t* dp = Dst + 4 * i;
        const uint8_t* mp = Opacity + 4 * i;
        for (int c = 0; c < 3; ++c)
            dp[c] = uint8_t(((dp[c] - sp[c]) * mp[c] + sp[c] * 256) >> 8);
    }
}

void MaskOverRow(uint8_t* Dst, const uint8_t* Src, const uint8_t* Opacity, int Pixels,
                 const KeyPixels& Keys) {
    kernels::MaskMix(Dst, Src, Opacity, Pixels, true);
    if (Keys.kind == KeyPixels::Leave)
        return;
    for (int i = 0; i < Pixels; ++i)
        if (Load(Src + 4 * i) == KeyPixel)
            PutKey(Dst, i, Keys);
}

void CornerRowScalar(uint8_t* Dst, const uint8_t* Src, int Pixels, uint32_t SetBits, const KeyPixels& Keys) {
    for (int i = 0; i < Pixels; ++i) {
        const uint32_t v = Load(Src + 4 * i);
        if ((v & 0xFFFFFFu) == (KeyPixel & 0xFFFFFFu))
            PutKey(Dst, i, Keys);
        else
            Store(Dst + 4 * i, v | SetBits);
    }
}

void CornerRow(uint8_t* Dst, const uint8_t* Src, int Pixels, uint32_t SetBits, const KeyPixels& Keys) {
    kernels::CopyUnlessKey(Dst, Src, Pixels, KeyPixel & 0xFFFFFFu, 0xFFFFFFu, SetBits);
    if (Keys.kind == KeyPixels::Leave)
        return;
    for (int i = 0; i < Pixels; ++i)
        if ((Load(Src + 4 * i) & 0xFFFFFFu) == (KeyPixel & 0xFFFFFFu))
            PutKey(Dst, i, Keys);
}

} // namespace skin::maskrows
