// Drawing a PNG graphic (blended by its alpha, scaled, reflected), and icons from it or from any bitmap.
#include <algorithm>
#include <cstring>
#include <memory>

#include "skin/render/acPNG.h"

namespace skin {

namespace {

// Pixel (x, y) of a 32-bit bitmap.
inline uint32_t* Pixel32(vcl::TBitmap& b, int x, int y) {
    return static_cast<uint32_t*>(b.ScanLine(y)) + x;
}

inline uint8_t Mix(uint8_t d, uint8_t s, int w) {
    return uint8_t(d + (((int(s) - int(d)) * w) >> 8));
}

inline void MixPixel(uint8_t* d, const uint8_t* s, int w) {
    d[0] = Mix(d[0], s[0], w);
    d[1] = Mix(d[1], s[1], w);
    d[2] = Mix(d[2], s[2], w);
}

constexpr uint32_t kKeyPixel = 0x00FF00FF;

// Puts a 32-bit image of the surface's width onto its top rows with the image's own alpha and, when asked,
// a fading mirror image below them, key pixels left out.
void BlendOnto(vcl::TBitmap& surface, vcl::TBitmap& image, bool reflect) {
    const int w = std::min(surface.Width(), image.Width());
    const int h = std::min(surface.Height(), image.Height());
    for (int y = 0; y < h; ++y) {
        auto* d = reinterpret_cast<uint8_t*>(Pixel32(surface, 0, y));
        const auto* s = reinterpret_cast<const uint8_t*>(Pixel32(image, 0, y));
        for (int x = 0; x < w; ++x)
            MixPixel(d + 4 * x, s + 4 * x, s[4 * x + 3]);
    }
    if (!reflect)
        return;
    const int half = image.Height() / 2;
    const int rows = std::min(half, surface.Height() - h - 1);
    int level = 255;
    for (int row = 1; row <= rows; ++row, level -= 255 / half) {
        auto* d = reinterpret_cast<uint8_t*>(Pixel32(surface, 0, h + row));
        const auto* s = reinterpret_cast<const uint8_t*>(Pixel32(image, 0, h - row - 1));
        for (int x = 0; x < w; ++x) {
            uint32_t v;
            std::memcpy(&v, s + 4 * x, 4);
            if (v != kKeyPixel)
                MixPixel(d + 4 * x, s + 4 * x, s[4 * x + 3] / 3 * level / 255);
        }
    }
}

// The image scaled to w x h: colours nearest-neighbour, alpha averaged.
std::unique_ptr<vcl::TBitmap> Scaled(vcl::TBitmap& image, int w, int h) {
    auto colours = std::make_unique<vcl::TBitmap>();
    colours->SetPixelFormat(vcl::pf32bit);
    colours->SetSize(w, h);
    HDC to = colours->Canvas()->Handle();
    SetStretchBltMode(to, COLORONCOLOR);
    StretchBlt(to, 0, 0, w, h, image.Canvas()->Handle(), 0, 0, image.Width(), image.Height(), SRCCOPY);

    // The alpha channel is stretched on its own as grey, then put back.
    vcl::TBitmap alpha, alphaScaled;
    alpha.SetPixelFormat(vcl::pf32bit);
    alpha.SetSize(image.Width(), image.Height());
    for (int y = 0; y < image.Height(); ++y) {
        const uint32_t* s = Pixel32(image, 0, y);
        uint32_t* d = Pixel32(alpha, 0, y);
        for (int x = 0; x < image.Width(); ++x)
            d[x] = (s[x] >> 24) * 0x010101u;
    }
    alphaScaled.SetPixelFormat(vcl::pf32bit);
    alphaScaled.SetSize(w, h);
    HDC a = alphaScaled.Canvas()->Handle();
    SetStretchBltMode(a, HALFTONE);
    StretchBlt(a, 0, 0, w, h, alpha.Canvas()->Handle(), 0, 0, alpha.Width(), alpha.Height(), SRCCOPY);
    for (int y = 0; y < h; ++y) {
        const uint32_t* s = Pixel32(alphaScaled, 0, y);
        uint32_t* d = Pixel32(*colours, 0, y);
        for (int x = 0; x < w; ++x)
            d[x] = (d[x] & 0xFFFFFFu) | (s[x] & 0xFFu) << 24;
    }
    return colours;
}

// A 1-bit bitmap of the given size, black (opaque) everywhere.
std::unique_ptr<vcl::TBitmap> OpaqueMask(int w, int h) {
    auto mask = std::make_unique<vcl::TBitmap>();
    mask->SetPixelFormat(vcl::pf1bit);
    mask->SetSize(w, h);
    for (int y = 0; y < h; ++y)
        std::memset(mask->ScanLine(y), 0, size_t(mask->RowStride()));
    return mask;
}

inline void SetMaskBit(vcl::TBitmap& mask, int x, int y) {
    static_cast<uint8_t*>(mask.ScanLine(y))[x >> 3] |= uint8_t(0x80 >> (x & 7));
}

HICON IconOf(vcl::TBitmap& colour, vcl::TBitmap& mask) {
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmMask = mask.Handle();
    info.hbmColor = colour.Handle();
    return CreateIconIndirect(&info);
}

} // namespace

void TPNGGraphic::Draw(vcl::TCanvas* ACanvas, const vcl::TRect& Rect) {
    if (PixelFormat() != vcl::pf32bit) {
        TBitmap::Draw(ACanvas, Rect);
        return;
    }
    if (Empty() || ACanvas == nullptr || Rect.IsEmpty())
        return;
    const int w = Rect.Width(), h = Rect.Height();
    const int total = h + (Reflected ? h / 2 : 0);
    vcl::TBitmap surface;
    surface.SetPixelFormat(vcl::pf32bit);
    surface.SetSize(w, total);
    HDC canvas = ACanvas->Handle();
    BitBlt(surface.Canvas()->Handle(), 0, 0, w, total, canvas, Rect.left, Rect.top, SRCCOPY);
    if (w == Width() && h == Height()) {
        BlendOnto(surface, *this, Reflected);
    } else {
        auto scaled = Scaled(*this, w, h);
        BlendOnto(surface, *scaled, false);
    }
    BitBlt(canvas, Rect.left, Rect.top, w, total, surface.Canvas()->Handle(), 0, 0, SRCCOPY);
}

HICON TPNGGraphic::CreateIconHandle(bool ForceKeyMask) {
    if (Empty())
        return nullptr;
    const int w = Width(), h = Height();
    auto mask = OpaqueMask(w, h);
    if (ForceKeyMask || PixelFormat() != vcl::pf32bit) {
        SetPixelFormat(vcl::pf32bit);
        const uint32_t key = *Pixel32(*this, 0, 0);
        for (int y = 0; y < h; ++y) {
            const uint32_t* row = Pixel32(*this, 0, y);
            for (int x = 0; x < w; ++x)
                if (row[x] == key)
                    SetMaskBit(*mask, x, y);
        }
    }
    return IconOf(*this, *mask);
}

HICON BitmapToIcon(vcl::TBitmap* Bitmap, vcl::TColor Color) {
    if (Bitmap == nullptr || Bitmap->Empty())
        return nullptr;
    const int w = Bitmap->Width(), h = Bitmap->Height();
    auto mask = OpaqueMask(w, h);
    vcl::TBitmap surface;
    surface.SetPixelFormat(vcl::pf32bit);
    surface.SetSize(w, h);
    surface.Canvas()->Brush()->SetColor(Color);
    surface.Canvas()->FillRect(vcl::TRect(0, 0, w, h));
    surface.Canvas()->Draw(0, 0, Bitmap);
    if (Bitmap->PixelFormat() != vcl::pf32bit) {
        Bitmap->SetPixelFormat(vcl::pf32bit);
        for (int y = 0; y < h; ++y) {
            uint32_t* row = Pixel32(*Bitmap, 0, y);
            for (int x = 0; x < w; ++x)
                row[x] = (row[x] & 0xFFFFFFu) == 0xFF00FFu ? (row[x] & 0xFFFFFFu) : (row[x] | 0xFF000000u);
        }
    }
    for (int y = 0; y < h; ++y) {
        const uint32_t* s = Pixel32(*Bitmap, 0, y);
        uint32_t* d = Pixel32(surface, 0, y);
        for (int x = 0; x < w; ++x) {
            d[x] = s[x];
            if ((s[x] >> 24) == 0)
                SetMaskBit(*mask, x, y);
        }
    }
    return IconOf(surface, *mask);
}

void ZeroWhiteTransparentPixels(vcl::TBitmap* Bitmap) {
    if (Bitmap == nullptr || Bitmap->Empty() || Bitmap->PixelFormat() != vcl::pf32bit)
        return;
    for (int y = 0; y < Bitmap->Height(); ++y) {
        uint32_t* row = Pixel32(*Bitmap, 0, y);
        for (int x = 0; x < Bitmap->Width(); ++x)
            if (row[x] == 0x00FFFFFFu)
                row[x] = 0;
    }
}

} // namespace skin
