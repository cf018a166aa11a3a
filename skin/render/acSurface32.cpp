/*
 * Transforms and draws on 32-bit bitmaps, and holds window functions looked up at run time. The
 * pixel loops go through SurfaceOf, which gives a view of the bitmap's memory, or an empty one for
 * an unsuitable bitmap, so that the loops do nothing. TColor has red in its low byte while pixels
 * have blue there; SwapRedBlue converts between the two. acSurface32Startup and
 * acSurface32Finalize are counted and must be called in pairs.
 */
#include "skin/render/acSurface32.h"
#include "skin/render/acFast32.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/rtl/SysUtils.h"

namespace skin {

TUpdateLayeredWindowProc UpdateLayeredWindowProc = nullptr;
TSetLayeredWindowAttributesProc SetLayeredWindowAttributesProc = nullptr;
int32_t CheckBoxWidth = 0;
int32_t CheckBoxHeight = 0;

namespace {

int useCount = 0;
HMODULE user32 = nullptr;

template <typename Proc> Proc BindProc(HMODULE module, const char* name) {
    return reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

uint8_t ClampByte(int64_t v) {
    return uint8_t(std::clamp<int64_t>(v, 0, 255));
}

// Clamping the double first keeps a huge value from overflowing the rounding; the limits lie just
// outside the byte range, so ClampByte still decides.
uint8_t RoundByte(double v) {
    return ClampByte(vcl::Round(std::clamp(v, -1.0, 256.0)));
}

// A palette of the 256 greys, index i being grey i.
class GreyPalette {
public:
    GreyPalette() {
        // LOGPALETTE already contains one entry, so 255 more make 256.
        std::vector<uint8_t> block(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
        auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
        lp->palVersion = 0x300;
        lp->palNumEntries = 256;
        for (int i = 0; i < 256; ++i)
            lp->palPalEntry[i] = PALETTEENTRY{BYTE(i), BYTE(i), BYTE(i), 0};
        handle_ = CreatePalette(lp);
    }
    ~GreyPalette() {
        if (handle_)
            DeleteObject(handle_);
    }
    GreyPalette(const GreyPalette&) = delete;
    GreyPalette& operator=(const GreyPalette&) = delete;
    HPALETTE Handle() const { return handle_; }

private:
    HPALETTE handle_ = nullptr;
};

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Unit state

bool SkinLayeredAvailable() {
    return UpdateLayeredWindowProc != nullptr;
}

void acSurface32Startup() {
    if (useCount++ > 0)
        return;
    user32 = LoadLibraryA("user32.dll");
    if (user32) {
        UpdateLayeredWindowProc = BindProc<TUpdateLayeredWindowProc>(user32, "UpdateLayeredWindow");
        SetLayeredWindowAttributesProc =
            BindProc<TSetLayeredWindowAttributesProc>(user32, "SetLayeredWindowAttributes");
    }
    // One glyph of the system's check-box grid, four across and three down.
    if (HBITMAP boxes = LoadBitmapA(nullptr, MAKEINTRESOURCEA(OBM_CHECKBOXES))) {
        BITMAP bm{};
        if (GetObjectA(boxes, sizeof bm, &bm) != 0) {
            CheckBoxWidth = bm.bmWidth / 4;
            CheckBoxHeight = bm.bmHeight / 3;
        }
        DeleteObject(boxes);
    }
}

// Only the call that brings the count to zero unloads; a surplus call is ignored. The pointers are
// cleared first, so none is left pointing into a released library.
void acSurface32Finalize() {
    if (useCount == 0 || --useCount > 0)
        return;
    UpdateLayeredWindowProc = nullptr;
    SetLayeredWindowAttributesProc = nullptr;
    if (user32)
        FreeLibrary(user32);
    user32 = nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Surfaces

TacFast32 SurfaceOf(TBitmap* Bitmap) {
    TacFast32 s;
    if (!Bitmap || Bitmap->PixelFormat() != vcl::pf32bit || Bitmap->Width() < 1 || Bitmap->Height() < 1)
        return s;
    auto* row0 = static_cast<uint8_t*>(Bitmap->ScanLine(0));
    // Negative in a bottom-up bitmap. A single row has no second address to subtract, so bottom-up
    // is assumed. The view points into the bitmap's memory and must not outlive it.
    int32_t stride = Bitmap->Height() > 1 ? int32_t(static_cast<uint8_t*>(Bitmap->ScanLine(1)) - row0)
                                          : -Bitmap->RowStride();
    s.AttachBits(row0, Bitmap->Width(), Bitmap->Height(), stride);
    s.Bitmap = Bitmap;
    return s;
}

TBitmap* CreateBitmap32(int32_t Width, int32_t Height) {
    auto* b = new TBitmap;
    b->SetPixelFormat(vcl::pf32bit);
    b->SetHandleType(vcl::bmDIB);
    b->SetSize(Width, Height);
    return b;
}

TBitmap* CreateBitmapLike(TBitmap* Bitmap) {
    auto* b = new TBitmap;
    if (Bitmap) {
        b->SetPixelFormat(Bitmap->PixelFormat());
        b->SetSize(Bitmap->Width(), Bitmap->Height());
    }
    return b;
}

// Returns null for a bitmap SurfaceOf refuses, yet FreeSource still deletes it and clears the
// caller's pointer. In a 3 x 2 source the top-left pixel goes to (1, 0), the top-right corner,
// when turned clockwise, and to (0, 2), the bottom-left one, otherwise.
TBitmap* RotateBitmap90(TBitmap*& Bitmap, bool Clockwise, bool FreeSource) {
    TBitmap* result = nullptr;
    TacFast32 src = SurfaceOf(Bitmap);
    if (src.Width > 0) {
        const int32_t w = src.Width, h = src.Height;
        result = CreateBitmap32(h, w);
        TacFast32 dst = SurfaceOf(result);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                uint32_t v = src.ReadPixel(x, y);
                if (Clockwise)
                    dst.WritePixel(h - 1 - y, x, v);
                else
                    dst.WritePixel(y, w - 1 - x, v);
            }
    }
    if (FreeSource) {
        delete Bitmap;
        Bitmap = nullptr;
    }
    return result;
}

// ---------------------------------------------------------------------------------------------------------
// Colour arithmetic

TColor BlendTwoColors(TColor C1, TColor C2, double F) {
    // F is the share of C1: with F 0.25, channels 200 and 100 give 125. System colours are not
    // resolved and the top byte is dropped, so both must be plain RGB values.
    uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const double c1 = (uint32_t(C1) >> shift) & 0xFF, c2 = (uint32_t(C2) >> shift) & 0xFF;
        result |= uint32_t(RoundByte(F * c1 + (1 - F) * c2)) << shift;
    }
    return TColor(result);
}

// Moves each channel away from the mean of the three, or towards it for a negative Amount; -100
// gives grey. With Amount 50, channels 200, 100 and 0 become 250, 100 and 0, the last clamped from
// -50.
TColor AdjustColorSaturation(int32_t Amount, TColor Colour) {
    if (Amount == 0)
        return Colour;
    const uint32_t c = uint32_t(Colour);
    const int32_t c0 = c & 0xFF, c1 = (c >> 8) & 0xFF, c2 = (c >> 16) & 0xFF;
    const double avg = (c0 + c1 + c2) / 3.0;
    uint32_t result = c & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t ch = (c >> shift) & 0xFF;
        result |= uint32_t(RoundByte(ch + (ch - avg) * Amount / 100)) << shift;
    }
    return TColor(result);
}

TColor AdjustColorSaturationIf(TColor Colour, int32_t Amount) {
    return Amount != 0 ? AdjustColorSaturation(Amount, Colour) : Colour;
}

// Converts to hue, saturation and value, turns the hue by Offset degrees and converts back,
// keeping alpha. Pure red with Offset 120 gives n 120, sector 2 and f 0; p and t are 0, so the
// result is pure green.
uint32_t RotatePixelHue(uint32_t Pixel, int32_t Offset) {
    const int32_t r = (Pixel >> 16) & 0xFF, g = (Pixel >> 8) & 0xFF, b = Pixel & 0xFF;
    const int32_t v = std::max({r, g, b}), mn = std::min({r, g, b});
    const double s = v == 0 ? 0.0 : double(v - mn) / v;
    // Equal channels have no hue, and k below would divide by zero.
    if (s == 0)
        return (Pixel & 0xFF00FFFFu) | uint32_t(v) << 16;
    const double k = 60.0 / (v - mn);
    double h = v == r ? k * (g - b) : v == g ? 120 + k * (b - r) : 240 + k * (r - g);
    if (h < 0)
        h += 360;
    // Rounding to whole degrees means that even an Offset of 0 can change a pixel slightly. A
    // negative remainder gets a full turn added, -30 becoming 330, which keeps the sector within 0
    // to 5.
    int64_t n = vcl::Round(h + Offset) % 360;
    if (n < 0)
        n += 360;
    const double rr = n / 60.0;
    const int32_t sector = int32_t(rr);
    const double f = rr - sector;
    const uint32_t V = uint32_t(v);
    const uint32_t p = RoundByte(v * (1 - s)), q = RoundByte(v * (1 - f * s)),
                   t = RoundByte(v * (1 - (1 - f) * s));
    uint32_t R, G, B;
    switch (sector) {
    case 0:
        R = V, G = t, B = p;
        break;
    case 1:
        R = q, G = V, B = p;
        break;
    case 2:
        R = p, G = V, B = t;
        break;
    case 3:
        R = p, G = q, B = V;
        break;
    case 4:
        R = t, G = p, B = V;
        break;
    default:
        R = V, G = p, B = q;
        break;
    }
    return (Pixel & 0xFF000000u) | R << 16 | G << 8 | B;
}

// Returning early on 0 avoids the hue rounding. RotatePixelHue expects pixel order, hence the swap
// on the way in and out.
TColor RotateBgrHue(int32_t Offset, TColor Colour) {
    if (Offset == 0)
        return Colour;
    return TColor(SwapRedBlue(RotatePixelHue(SwapRedBlue(uint32_t(Colour)), Offset)));
}

// ---------------------------------------------------------------------------------------------------------
// Whole-bitmap transforms

namespace {

// f gets the address of a pixel's four bytes, blue first and alpha last, and may change them in
// place.
template <typename F> void ForEachPixel(TBitmap* Bitmap, F&& f) {
    TacFast32 s = SurfaceOf(Bitmap);
    for (int32_t y = 0; y < s.Height; ++y) {
        uint8_t* p = s.PixelAddress(0, y);
        for (int32_t x = 0; x < s.Width; ++x, p += 4)
            f(p);
    }
}

bool IsGrey(const uint8_t* p) {
    return p[0] == p[1] && p[1] == p[2];
}

bool IsKey(const uint8_t* p) {
    return (LoadPixelBytes(p) & 0xFFFFFFu) == 0xFF00FFu;
}

} // namespace

void BitmapToGray(TBitmap* Bitmap) {
    ForEachPixel(Bitmap, [](uint8_t* p) { p[0] = p[1] = p[2] = uint8_t((p[0] + p[1] + p[2]) / 3); });
}

// Unlike IsKey, this compares all four bytes, so Key must include alpha: 0x00FF00FF does not match
// an opaque magenta pixel.
void BitmapToGrayExceptKey(TBitmap* Bitmap, uint32_t Key) {
    ForEachPixel(Bitmap, [Key](uint8_t* p) {
        if (LoadPixelBytes(p) != Key)
            p[0] = p[1] = p[2] = uint8_t((p[0] + p[1] + p[2]) / 3);
    });
}

void BitmapRotateHue(TBitmap* Bitmap, int32_t Offset) {
    ForEachPixel(Bitmap, [Offset](uint8_t* p) {
        if (!IsKey(p) && !IsGrey(p))
            StorePixelBytes(p, RotatePixelHue(LoadPixelBytes(p), Offset));
    });
}

void BitmapAdjustSaturation(TBitmap* Bitmap, int32_t Amount) {
    // The channels move symmetrically, so the pixel's byte order does not matter to the result.
    ForEachPixel(Bitmap, [Amount](uint8_t* p) {
        if (!IsKey(p) && !IsGrey(p))
            StorePixelBytes(p, uint32_t(AdjustColorSaturation(Amount, TColor(LoadPixelBytes(p)))));
    });
}

// F is the share of the original that is kept: with F 0.25, a channel of 200 and a tint of 100
// give 125. Greys are tinted too, and alpha is kept.
void TintBitmapToColor(TBitmap* Bitmap, TColor Colour, double F) {
    const uint32_t k = SwapRedBlue(uint32_t(Colour)); // pixel order
    ForEachPixel(Bitmap, [k, F](uint8_t* p) {
        if (IsKey(p))
            return;
        for (int c = 0; c < 3; ++c) {
            const double kc = (k >> (8 * c)) & 0xFF;
            p[c] = RoundByte(F * (p[c] - kc) + kc);
        }
    });
}

void SetGreyPalette(TBitmap& Bitmap) {
    GreyPalette grey;
    Bitmap.SetPalette(grey.Handle());
}

// With ToGray one byte of each pixel goes out to Bitmap8; without it the byte comes back from
// Bitmap8 and the other three stay. Channel 0 is blue, 3 alpha.
void CopyChannel8(TBitmap* Bitmap32, TBitmap* Bitmap8, int32_t Channel, bool ToGray) {
    TacFast32 s = SurfaceOf(Bitmap32);
    if (s.Width == 0 || !Bitmap8 || Channel < 0 || Channel > 3)
        return;
    if (ToGray) {
        Bitmap8->SetPixelFormat(vcl::pf8bit);
        Bitmap8->SetSize(s.Width, s.Height);
        // Index i is grey i, so a HALFTONE stretch of the channel keeps its values.
        SetGreyPalette(*Bitmap8);
    } else if (Bitmap8->PixelFormat() != vcl::pf8bit || Bitmap8->Width() != s.Width ||
               Bitmap8->Height() != s.Height) {
        // Reshaping Bitmap8 would lose the values to be read, so a mismatch ends the call.
        return;
    }
    for (int32_t y = 0; y < s.Height; ++y) {
        auto* row8 = static_cast<uint8_t*>(Bitmap8->ScanLine(y));
        uint8_t* p = s.PixelAddress(0, y) + Channel;
        for (int32_t x = 0; x < s.Width; ++x, p += 4) {
            if (ToGray)
                row8[x] = *p;
            else
                *p = row8[x];
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Device-context routines

void FillRectDC(HDC DC, const TRect& Rect, TColor Colour) {
    const int saved = SaveDC(DC);
    HBRUSH brush = CreateSolidBrush(COLORREF(vcl::ColorToRGB(Colour)));
    FillRect(DC, &Rect, brush);
    RestoreDC(DC, saved);
    DeleteObject(brush);
}

// The strips do not overlap: the top takes the full width, the left runs down to the bottom edge,
// and the other two fill what remains.
void FillFrameDC(HDC DC, const TRect& Rect, int32_t Left, TColor Colour, int32_t Bottom, int32_t Right,
                 int32_t Top) {
    const TRect& r = Rect;
    FillRectDC(DC, TRect(r.left, r.top, r.right, r.top + Top), Colour);
    FillRectDC(DC, TRect(r.left, r.top + Top, r.left + Left, r.bottom), Colour);
    FillRectDC(DC, TRect(r.left + Left, r.bottom - Bottom, r.right, r.bottom), Colour);
    FillRectDC(DC, TRect(r.right - Right, r.top + Top, r.right, r.bottom - Bottom), Colour);
}

// Width is the border's thickness; FullWidth and Height are the outer size. The sides cover the
// rows in between, 14 of them for Height 20 and Width 3, so Height must be at least twice Width.
void CopyFrameDC(HDC Dest, int32_t X, int32_t Y, int32_t Width, int32_t SrcY, int32_t SrcX, HDC Src,
                 int32_t Height, int32_t FullWidth) {
    const int32_t side = Height - 2 * Width;
    BitBlt(Dest, X, Y, FullWidth, Width, Src, SrcX, SrcY, SRCCOPY);
    BitBlt(Dest, X, Y + Height - Width, FullWidth, Width, Src, SrcX, SrcY + Height - Width, SRCCOPY);
    BitBlt(Dest, X, Y + Width, Width, side, Src, SrcX, SrcY + Width, SRCCOPY);
    BitBlt(Dest, X + FullWidth - Width, Y + Width, Width, side, Src, SrcX + FullWidth - Width, SrcY + Width,
           SRCCOPY);
}

// Graphic controls have no window of their own, so the system does not clip them out of the
// parent's painting. The clip region stays reduced on return.
void ExcludeGraphicChildren(HDC DC, vcl::TWinControl* Control, int32_t DY, int32_t DX) {
    if (!Control)
        return;
    for (int i = 0; i < Control->ControlCount(); ++i) {
        auto* child = dynamic_cast<vcl::TGraphicControl*>(Control->Controls(i));
        if (!child || !child->Visible())
            continue;
        TRect r = child->BoundsRect();
        ExcludeClipRect(DC, r.left + DX, r.top + DY, r.right + DX, r.bottom + DY);
    }
}

// Width is a reference and ends at 0 in the caller's variable; Rect is a copy that shrinks by one
// pixel per ring.
void DrawBevelFrame(HDC DC, TRect Rect, TColor LightColour, int32_t& Width, TColor DarkColour) {
    HPEN light = CreatePen(PS_SOLID, 1, COLORREF(vcl::ColorToRGB(LightColour)));
    HPEN dark = CreatePen(PS_SOLID, 1, COLORREF(vcl::ColorToRGB(DarkColour)));
    HGDIOBJ old = SelectObject(DC, light);
    for (; Width > 0; --Width) {
        const TRect& r = Rect;
        SelectObject(DC, light);
        MoveToEx(DC, r.left, r.bottom - 1, nullptr);
        LineTo(DC, r.left, r.top);
        LineTo(DC, r.right - 1, r.top);
        SelectObject(DC, dark);
        // LineTo leaves out its end point, so the top-right corner was left for the dark pen, and
        // the next line aims one pixel past the left edge to cover the bottom-left corner.
        LineTo(DC, r.right - 1, r.bottom - 1);
        LineTo(DC, r.left - 1, r.bottom - 1);
        Rect.Inflate(-1, -1);
    }
    SelectObject(DC, old);
    DeleteObject(light);
    DeleteObject(dark);
}

// Colour1 goes on every third pixel and Colour2 just before it: across 0 to 9, Colour1 falls on 0,
// 3, 6 and 9, Colour2 on 2, 5 and 8, and the rest stay as they were.
void DrawDottedFrame(vcl::TCanvas* Canvas, const TRect& Rect, TColor Colour2, TColor Colour1) {
    if (!Canvas || Rect.IsEmpty())
        return;
    auto dot = [&](int32_t x, int32_t y, int32_t prevX, int32_t prevY, bool hasPrev) {
        Canvas->SetPixels(x, y, Colour1);
        if (hasPrev)
            Canvas->SetPixels(prevX, prevY, Colour2);
    };
    for (int32_t x = Rect.left; x < Rect.right; x += 3) {
        dot(x, Rect.top, x - 1, Rect.top, x > Rect.left);
        dot(x, Rect.bottom - 1, x - 1, Rect.bottom - 1, x > Rect.left);
    }
    for (int32_t y = Rect.top; y < Rect.bottom; y += 3) {
        dot(Rect.left, y, Rect.left, y - 1, y > Rect.top);
        dot(Rect.right - 1, y, Rect.right - 1, y - 1, y > Rect.top);
    }
}

// Rect is clipped first, so the shape is fitted to the visible part. A grey mask is built,
// BlendColorByMask applies Colour through it to a copy of the area, and the copy is written back.
void DrawSoftRoundShadow(TBitmap* Bitmap, TRect Rect, int32_t Percent, int32_t Radius, int32_t Blur,
                         TColor Colour) {
    if (!Bitmap || Bitmap->PixelFormat() != vcl::pf32bit)
        return;
    Rect.left = std::max<LONG>(Rect.left, 0);
    Rect.top = std::max<LONG>(Rect.top, 0);
    Rect.right = std::min<LONG>(Rect.right, Bitmap->Width());
    Rect.bottom = std::min<LONG>(Rect.bottom, Bitmap->Height());
    if (Rect.IsEmpty())
        return;
    const int32_t w = Rect.Width(), h = Rect.Height();
    std::unique_ptr<TBitmap> copy(CreateBitmap32(w, h)), mask(CreateBitmap32(w, h));
    BitBlt(copy->Canvas()->Handle(), 0, 0, w, h, Bitmap->Canvas()->Handle(), Rect.left, Rect.top, SRCCOPY);
    vcl::TCanvas* mc = mask->Canvas();
    mc->Brush()->SetColor(vcl::clWhite);
    mc->FillRect(TRect(0, 0, w, h));
    // Half of each side is the limit, so the innermost rectangle still has a positive size.
    const int32_t blur = std::max(0, std::min({Blur, w / 2, h / 2}));
    const int32_t radius = std::max(0, std::min({Radius, w / 2, h / 2}));
    const int32_t base = Percent * 255 / 100;
    if (blur == 0) {
        const int32_t g = std::clamp(base, 0, 255);
        mc->Brush()->SetColor(TColor(g | g << 8 | g << 16));
        mc->FillRect(TRect(0, 0, w, h));
    }
    for (int32_t u = 0; u < blur; ++u) {
        // Each smaller shape is painted over the last, so the mask darkens inwards and the order
        // matters. Percent 40 gives base 102, and a blur of 2 gives steps of 51: greys 204, then
        // 153.
        const int32_t g = std::clamp<int32_t>(
            base + int32_t(vcl::Round(double(255 - base) / (blur + 1) * (blur - u))), 0, 255);
        const TColor grey = TColor(g | g << 8 | g << 16);
        mc->Brush()->SetColor(grey);
        mc->Pen()->SetColor(grey);
        mc->RoundRect(u, u, w - u, h - u, radius, radius);
    }
    BlendColorByMask(copy.get(), mask.get(), Colour);
    BitBlt(Bitmap->Canvas()->Handle(), Rect.left, Rect.top, w, h, copy->Canvas()->Handle(), 0, 0, SRCCOPY);
}

} // namespace skin
