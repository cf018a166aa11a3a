// Drawing a PNG graphic (blended by its alpha, scaled, reflected), and icons from it or from any bitmap.
#include <cstring>
#include <memory>

#include "skin/core/sConst.h"
#include "skin/render/acPNG.h"
#include "skin/render/acSurface32.h"

namespace skin {

namespace {

// Pixel (x, y) of a 32-bit bitmap.
inline uint32_t* Pixel32(vcl::TBitmap& b, int x, int y) {
    return static_cast<uint32_t*>(b.ScanLine(y)) + x;
}

// The image scaled to w x h: colours nearest-neighbour through a device bitmap, the alpha channel
// stretched on its own as grey (HALFTONE averages it) and put back.
std::unique_ptr<vcl::TBitmap> Scaled(vcl::TBitmap& image, int w, int h) {
    auto colours = std::make_unique<vcl::TBitmap>();
    colours->SetSize(w, h);
    HDC to = colours->Canvas()->Handle();
    // COLORONCOLOR drops or repeats pixels instead of mixing them, so no new colours arise at the
    // edges.
    SetStretchBltMode(to, COLORONCOLOR);
    StretchBlt(to, 0, 0, w, h, image.Canvas()->Handle(), 0, 0, image.Width(), image.Height(), SRCCOPY);
    // The alpha written at the end needs a fourth byte in each pixel, so the format is fixed
    // before the channel is put back.
    colours->SetPixelFormat(vcl::pf32bit);

    vcl::TBitmap alpha, alphaScaled;
    CopyChannel8(&image, &alpha, 3, true);
    // Gives the grey table at the scaled size; the stretch below overwrites every byte.
    CopyChannel8(colours.get(), &alphaScaled, 3, true);
    HDC a = alphaScaled.Canvas()->Handle();
    SetStretchBltMode(a, HALFTONE);
    StretchBlt(a, 0, 0, w, h, alpha.Canvas()->Handle(), 0, 0, alpha.Width(), alpha.Height(), SRCCOPY);
    CopyChannel8(colours.get(), &alphaScaled, 3, false);
    return colours;
}

// A 1-bit bitmap of the given size, black (opaque) everywhere.
std::unique_ptr<vcl::TBitmap> OpaqueMask(int w, int h) {
    auto mask = std::make_unique<vcl::TBitmap>();
    mask->SetPixelFormat(vcl::pf1bit);
    mask->SetSize(w, h);
    // In an icon's mask a 0 bit shows the colour bitmap, so the callers only have to set bits
    // where the icon is transparent.
    for (int y = 0; y < h; ++y)
        std::memset(mask->ScanLine(y), 0, size_t(mask->RowStride()));
    return mask;
}

// Sets bits and never clears them, most significant bit first: x = 10 sets 0x20 in byte 1.
inline void SetMaskBit(vcl::TBitmap& mask, int x, int y) {
    static_cast<uint8_t*>(mask.ScanLine(y))[x >> 3] |= uint8_t(0x80 >> (x & 7));
}

// CreateIconIndirect copies both bitmaps, so they may be freed once it returns. The caller owns
// the icon and ends it with DestroyIcon; a failure gives null.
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
    // A reflection takes half the height again below the image: 48 rows become 72.
    const int total = h + (Reflected ? h / 2 : 0);
    std::unique_ptr<vcl::TBitmap> surface(CreateBitmap32(w, total));
    HDC canvas = ACanvas->Handle();
    // Blending needs the colours underneath, so what the canvas shows is fetched first and the
    // finished surface goes back over the same area.
    BitBlt(surface->Canvas()->Handle(), 0, 0, w, total, canvas, Rect.left, Rect.top, SRCCOPY);
    const vcl::TRect piece(0, 0, w, h);
    // At its own size the image is blended directly, without the cost of a scaled copy.
    if (w == Width() && h == Height()) {
        CopyByMaskImage(piece, piece, surface.get(), Reflected, 0, vcl::clNone, false, EmptyBgCacheInfo,
                        this);
    } else {
        auto scaled = Scaled(*this, w, h);
        CopyByMaskImage(piece, piece, surface.get(), false, 0, vcl::clNone, false, EmptyBgCacheInfo,
                        scaled.get());
    }
    BitBlt(canvas, Rect.left, Rect.top, w, total, surface->Canvas()->Handle(), 0, 0, SRCCOPY);
}

HICON TPNGGraphic::CreateIconHandle(bool ForceKeyMask) {
    if (Empty())
        return nullptr;
    const int w = Width(), h = Height();
    auto mask = OpaqueMask(w, h);
    if (ForceKeyMask || PixelFormat() != vcl::pf32bit) {
        SetPixelFormat(vcl::pf32bit);
        // Read after the conversion, so that key and pixels have the same 32-bit form. The
        // comparison below includes the alpha byte: equal colours with different alpha do not
        // match.
        const uint32_t key = *Pixel32(*this, 0, 0);
        for (int y = 0; y < h; ++y) {
            const uint32_t* row = Pixel32(*this, 0, y);
            for (int x = 0; x < w; ++x)
                if (row[x] == key)
                    SetMaskBit(*mask, x, y);
        }
    }
    // When the image kept its own alpha the mask is still all opaque, and the alpha in the colour
    // bitmap decides what shows.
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
    // The conversion happens in place, so the caller's bitmap stays 32-bit afterwards.
    if (Bitmap->PixelFormat() != vcl::pf32bit) {
        Bitmap->SetPixelFormat(vcl::pf32bit);
        for (int y = 0; y < h; ++y) {
            uint32_t* row = Pixel32(*Bitmap, 0, y);
            // Alpha is made from the key colour: 0xFF00FF gets alpha 0 and other colours 255, so
            // the loop below can treat both kinds of bitmap alike.
            for (int x = 0; x < w; ++x)
                row[x] = (row[x] & 0xFFFFFFu) == 0xFF00FFu ? (row[x] & 0xFFFFFFu) : (row[x] | 0xFF000000u);
        }
    }
    for (int y = 0; y < h; ++y) {
        const uint32_t* s = Pixel32(*Bitmap, 0, y);
        uint32_t* d = Pixel32(surface, 0, y);
        for (int x = 0; x < w; ++x) {
            d[x] = s[x];
            // Only alpha 0 goes into the mask; partly transparent pixels stay unmasked and keep
            // their alpha in the colour bitmap.
            if ((s[x] >> 24) == 0)
                SetMaskBit(*mask, x, y);
        }
    }
    return IconOf(surface, *mask);
}

// Only the exact value 0x00FFFFFF is changed, so opaque white (0xFFFFFFFF) and partly transparent
// white stay. A null, empty or not 32-bit bitmap is left alone.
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
