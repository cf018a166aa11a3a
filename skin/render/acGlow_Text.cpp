// Captions, the glow behind them, glyphs and their layout.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "skin/core/sCommonData.h"
#include "skin/core/sSkinManager.h"
#include "skin/render/acGlow.h"
#include "skin/render/acSurface32.h"

namespace skin {

using vcl::AnsiString;
using vcl::TBitmap;
using vcl::TCanvas;
using vcl::TColor;
using vcl::TPoint;
using vcl::TRect;

namespace {

TRect Moved(const TRect& R, int32_t Dx, int32_t Dy) {
    return TRect(R.left + Dx, R.top + Dy, R.right + Dx, R.bottom + Dy);
}

// One copy of the text in Colour, over a transparent background.
void DrawTextIn(TCanvas* Canvas, const AnsiString& Text, TRect Rect, uint32_t Format, TColor Colour) {
    // The colour is set before the handle is fetched, because a canvas puts its font and text
    // colour into the device context when its handle is asked for.
    Canvas->Font()->SetColor(Colour);
    const HDC dc = Canvas->Handle();
    SetBkMode(dc, TRANSPARENT);
    // Rect is a by-value copy, so whatever DrawTextStr writes back into it stays here and the next
    // copy of the text starts from the caller's rectangle.
    DrawTextStr(dc, Text, Rect, Format);
}

// The contour copies one pixel left, up, right and down (colour -1: none), then the text itself.
template <class Turn>
void DrawContouredText(TCanvas* Canvas, const AnsiString& Text, const TRect& Rect, uint32_t Format,
                       const TsGenState& Look, Turn turn) {
    const std::pair<int32_t, TRect> contours[] = {{Look.TCLeft, Moved(Rect, -1, 0)},
                                                  {Look.TCTop, Moved(Rect, 0, -1)},
                                                  {Look.TCRight, Moved(Rect, 1, 0)},
                                                  {Look.TCBottom, Moved(Rect, 0, 1)}};
    for (const auto& [colour, rect] : contours)
        if (colour != -1)
            DrawTextIn(Canvas, Text, rect, Format, turn(colour));
    // The text goes last because the contour copies overlap it by all but one pixel and would
    // otherwise cover it.
    DrawTextIn(Canvas, Text, Rect, Format, turn(Look.FontColor));
}

TColor AsIs(int32_t Colour) {
    return TColor(Colour);
}

// An 8-bit bitmap whose bytes are grey levels (the default 8-bit colour table is no grey ramp), all white.
void MakeWhiteGreyMask(TBitmap& Mask, int32_t Width, int32_t Height) {
    SetGreyPalette(Mask);
    Mask.SetPixelFormat(vcl::pf8bit);
    Mask.SetSize(Width, Height);
    for (int32_t y = 0; y < Height; ++y)
        std::fill_n(static_cast<uint8_t*>(Mask.ScanLine(y)), Width, uint8_t(255));
}

// The text in black, once unshifted and once per Shifts bit, into the white mask.
void DrawGlowInk(TBitmap& Mask, TBitmap* Source, const AnsiString& Text, const TRect& TextRect,
                 int32_t Shifts, uint32_t Format) {
    TCanvas* canvas = Mask.Canvas();
    // The mask gets the source's font so that the ink has the same letter shapes as the caption
    // that will sit over it. Colour changes in DrawTextIn then touch only the mask's font.
    canvas->Font()->Assign(Source->Canvas()->Font());
    canvas->Brush()->SetStyle(vcl::bsClear);
    // Shifts is a bit set: 15 draws all four shifted copies, which thickens the ink by one pixel
    // on each side, while 0 leaves just the unshifted text.
    static constexpr struct {
        int32_t Bit, Dx, Dy;
    } shifts[] = {{1, -1, 0}, {2, 0, -1}, {4, 1, 0}, {8, 0, 1}};
    for (const auto& s : shifts)
        if (Shifts & s.Bit)
            DrawTextIn(canvas, Text, Moved(TextRect, s.Dx, s.Dy), Format, vcl::clBlack);
    DrawTextIn(canvas, Text, TextRect, Format, vcl::clBlack);
}

// Each mask byte below 255 pulls its pixel (mask origin at Origin of the surface) toward the colour.
void ApplyGlowMask(const TacFast32& Dest, TBitmap& Mask, TPoint Origin, TColor Colour) {
    const uint32_t c = uint32_t(vcl::ColorToRGB(Colour));
    const int32_t k[3] = {int32_t((c >> 16) & 0xFF), int32_t((c >> 8) & 0xFF), int32_t(c & 0xFF)}; // B, G, R
    // The loops cover only the part of the mask that lies on the surface. With Origin.y = -9 the
    // first row used is 9; with Origin.y = 15 on a surface 20 high the last row used is 4.
    const int32_t y0 = std::max(0, -int32_t(Origin.y)), y1 = std::min(Mask.Height(), Dest.Height - Origin.y);
    const int32_t x0 = std::max(0, -int32_t(Origin.x)), x1 = std::min(Mask.Width(), Dest.Width - Origin.x);
    for (int32_t y = y0; y < y1; ++y) {
        const auto* m = static_cast<const uint8_t*>(Mask.ScanLine(y));
        for (int32_t x = x0; x < x1; ++x) {
            const int32_t v = m[x];
            if (v >= 255)
                continue;
            uint8_t* p = Dest.PixelAddress(Origin.x + x, Origin.y + y);
            // A mask byte of 0 gives the glow colour itself and higher bytes keep more of the old
            // pixel. For k = 200, p = 100 and v = 51 the result is 200 + (-100 * 51) / 255 = 180.
            // The signed arithmetic matters, since p - k may be negative.
            for (int ch = 0; ch < 3; ++ch)
                p[ch] = uint8_t(k[ch] + (p[ch] - k[ch]) * v / 255);
            // Alpha only rises, by the same share of what it lacks: 100 with v = 51 becomes 100 +
            // 204 * 155 / 255 = 224, and 255 stays 255.
            p[3] = uint8_t(p[3] + (255 - v) * (255 - p[3]) / 255);
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Text utilities

void EllipsizeText(TCanvas* Canvas, const AnsiString& Text, int32_t Width, AnsiString& Result) {
    // A width of zero or less yields an empty result. Without a canvas nothing can be measured, so
    // the text comes back whole.
    Result = Width > 0 ? Text : AnsiString();
    if (Result.empty() || !Canvas || Canvas->TextWidth(Result) <= Width)
        return;
    // At least one character goes, as the whole text is already known not to fit, and the dots are
    // counted in each measurement. If no character fits beside them the result is empty, not bare
    // dots. With characters and dots all 10 wide and Width 60, "ABCDEFGH" ends as "ABC...".
    do
        Result.pop_back();
    while (!Result.empty() && Canvas->TextWidth(Result + "...") > Width);
    if (!Result.empty())
        Result += "...";
}

// The length is passed explicitly, so the text needs no terminator. Rect is both input and output:
// with DT_CALCRECT in Format it returns the measured rectangle. The result is what DrawTextA
// returns, the text height on success.
int32_t DrawTextStr(HDC DC, const AnsiString& Text, TRect& Rect, uint32_t Format) {
    RECT r = Rect;
    const int32_t result = DrawTextA(DC, Text.data(), int(Text.size()), &r, Format);
    Rect = TRect(r.left, r.top, r.right, r.bottom);
    return result;
}

int32_t TextWidthOf(TCanvas* Canvas, const AnsiString& Text) {
    return Canvas->TextWidth(Text);
}

void TextSizeOf(TCanvas* Canvas, const AnsiString& Text, vcl::TSize& Size) {
    Size = Canvas->TextExtent(Text);
}

void CanvasTextRect(TCanvas* Canvas, const TRect& Rect, int32_t X, const AnsiString& Text, int32_t Y) {
    Canvas->TextRect(Rect, X, Y, Text);
}

void DCTextExtent(HDC DC, const AnsiString& Text, vcl::TSize& Size) {
    // Starting from zero gives an empty size if the call fails without writing one.
    SIZE s{0, 0};
    GetTextExtentPoint32A(DC, Text.data(), int(Text.size()), &s);
    Size = vcl::TSize(s.cx, s.cy);
}

// ---------------------------------------------------------------------------------------------------------
// Captions

void DrawSectionText(TCanvas* Canvas, const AnsiString& Text, bool Enabled, TsSkinManager* Manager,
                     int32_t State, int32_t SectionIndex, uint32_t Format, const TRect& Rect) {
    DrawSectionTextImpl(Canvas, Text, Enabled, Manager, State, SectionIndex, Format, Rect);
}

void DrawSectionTextImpl(TCanvas* Canvas, const AnsiString& Text, bool Enabled, TsSkinManager* Manager,
                         int32_t State, int32_t SectionIndex, uint32_t Format, const TRect& Rect) {
    // A caller without a manager of its own gets the default one. The index check that follows
    // must stay ahead of the table access.
    TsSkinManager* manager = Manager ? Manager : DefaultManager;
    if (Text.empty() || !Canvas || !manager || !manager->IsValidSectionIndex(SectionIndex))
        return;
    const TsGeneralData& section = manager->Tables().Sections[size_t(SectionIndex)];
    if (Enabled) {
        // Any positive State selects the second set of properties, so State 2 looks like State 1.
        // AsIs means that these captions get no hue or saturation change, unlike those of
        // DrawSkinnedCaption.
        DrawContouredText(Canvas, Text, Rect, Format, section.Props[State > 0 ? 1 : 0], AsIs);
    } else {
        // A disabled caption starts from the normal state's font colour whatever State says, and
        // has no contours.
        const TsGenState& normal = section.Props[0];
        DrawTextIn(Canvas, Text, Rect, Format,
                   BlendTwoColors(TColor(normal.FontColor), TColor(section.Color), 0.4));
    }
}

void DrawCtrlText(TCanvas* Canvas, const AnsiString& Text, bool Enabled, bool Hot, TsCommonData& Data,
                  uint32_t Format, const TRect& Rect) {
    DrawCtrlTextImpl(Canvas, Text, Enabled, Hot, Data, Format, Rect);
}

namespace {

// Captions of these follow the layer they sit on when they take their parent's font.
bool TakesLayerColours(const TsCommonData& Data) {
    const int32_t kind = Data.KindCode();
    // The cast also covers a missing host control: dynamic_cast of a null pointer gives null,
    // which counts as false.
    return kind == 32 || kind == 33 || kind == 74 || dynamic_cast<vcl::TGraphicControl*>(Data.HostControl());
}

int32_t CaptionSection(const TsCommonData& Data, TsSkinManager* Manager, int32_t Group) {
    const int32_t own = Data.SectionIndex;
    vcl::TControl* control = Data.HostControl();
    // The layer's colours apply only if all of these hold: a suitable kind of control, one that
    // takes its parent's font and has a parent, and a section that is partly transparent in this
    // state. The control's own SectionIndex is used as an index here, so it must be valid on
    // entry.
    if (!TakesLayerColours(Data) || !control || !control->ParentFont() || !control->Parent() ||
        Manager->Tables().Sections[size_t(own)].Props[size_t(Group)].Transparency <= 0)
        return own;
    const int32_t layer = TsCommonData::SkinLayerSectionOf(control, own, Manager);
    return Manager->IsValidSectionIndex(layer) ? layer : own;
}

void DrawSkinnedCaption(TCanvas* Canvas, const AnsiString& Text, bool Enabled, bool Hot, TsCommonData& Data,
                        uint32_t Format, const TRect& Rect) {
    TsSkinManager* manager = Data.SkinManager();
    const int32_t group = Hot ? 1 : 0;
    const TsGeneralData& section = manager->Tables().Sections[size_t(CaptionSection(Data, manager, group))];
    const TsGenState& look = section.Props[size_t(group)];
    // Each skin colour drawn below passes through this, hue first and saturation second, so glow,
    // contours and text shift together.
    const auto turn = [&Data](int32_t Colour) {
        return AdjustColorSaturationIf(RotateBgrHue(Data.HUEOffset(), TColor(Colour)), Data.Saturation());
    };
    // The glow must come before the text, as it tints pixels already present. It goes into the
    // LookCache bitmap, not to Canvas. The mask is local, so it is built anew on each call.
    if (Data.LookCache && look.GlowSize > 0) {
        std::unique_ptr<TBitmap> mask;
        DrawTextGlow(Data.LookCache.get(), Text, Rect, mask, turn(look.GlowColor), look.GlowSize, 15, Format);
    }
    if (!Enabled) {
        // The normal state's font colour is the base even when Hot is set. The blend comes before
        // the hue and saturation change, so the global colour's share is changed too.
        const TColor faded =
            BlendTwoColors(TColor(section.Props[0].FontColor), manager->GetGlobalColor(), 0.4);
        DrawTextIn(Canvas, Text, Rect, Format, turn(int32_t(faded)));
        return;
    }
    // DT_NOCLIP keeps DrawText from cutting the text at its rectangle. The clip region set in
    // DrawCtrlTextImpl still confines the output to Rect.
    DrawContouredText(Canvas, Text, Rect, Format | DT_NOCLIP, look, turn);
}

void DrawPlainCaption(TCanvas* Canvas, const AnsiString& Text, bool Enabled, uint32_t Format,
                      const TRect& Rect) {
    // The enabled text takes the font colour the canvas already has.
    if (Enabled) {
        const HDC dc = Canvas->Handle();
        SetBkMode(dc, TRANSPARENT);
        TRect r = Rect;
        DrawTextStr(dc, Text, r, Format);
        return;
    }
    // The light copy one pixel right and down goes first, and the shadow-coloured text over it
    // leaves a light rim, the classic engraved look of disabled text.
    DrawTextIn(Canvas, Text, Moved(Rect, 1, 1), Format, vcl::clBtnHighlight);
    DrawTextIn(Canvas, Text, Rect, Format, vcl::clBtnShadow);
}

} // namespace

void DrawCtrlTextImpl(TCanvas* Canvas, const AnsiString& Text, bool Enabled, bool Hot, TsCommonData& Data,
                      uint32_t Format, const TRect& Rect) {
    if (Text.empty() || !Canvas)
        return;
    if (Hot && Data.SkinSection() == "WEBBUTTON") {
        vcl::TFontStyles style = Canvas->Font()->Style();
        Canvas->Font()->SetStyle(style.Include(vcl::fsUnderline));
    }
    // The brush style is remembered because the canvas belongs to the caller. It is cleared so
    // that text drawing fills no background.
    const vcl::TBrushStyle brushStyle = Canvas->Brush()->Style();
    Canvas->Brush()->SetStyle(vcl::bsClear);
    const HDC dc = Canvas->Handle();
    // The saved state is what lets the narrower clip region below be undone. Each path from here
    // on must reach RestoreDC, so an early return in between would leave the clip in place.
    const int saved = SaveDC(dc);
    // Intersecting keeps any clipping the caller has set; the region can only get smaller.
    IntersectClipRect(dc, Rect.left, Rect.top, Rect.right, Rect.bottom);
    if (Data.Skinned() && !Data.CustomFont())
        DrawSkinnedCaption(Canvas, Text, Enabled, Hot, Data, Format, Rect);
    else
        DrawPlainCaption(Canvas, Text, Enabled, Format, Rect);
    RestoreDC(dc, saved);
    // The device context has its earlier objects again: the canvas selects its own anew.
    Canvas->Refresh();
    Canvas->Brush()->SetStyle(brushStyle);
}

// ---------------------------------------------------------------------------------------------------------
// Glow behind text

void DrawTextGlow(TBitmap* Bitmap, const AnsiString& Text, const TRect& Rect, std::unique_ptr<TBitmap>& Mask,
                  TColor Colour, int32_t Radius, int32_t Shifts, uint32_t Format) {
    const TacFast32 dest = SurfaceOf(Bitmap);
    // The margin gives the blur and the one-pixel shifts room around the text. A 100 x 20
    // rectangle with Radius 3 has pad 7 and a mask of 114 x 34.
    const int32_t pad = Radius + 4;
    const int32_t w = Rect.Width() + 2 * pad, h = Rect.Height() + 2 * pad;
    if (dest.Width == 0 || w <= 0 || h <= 0)
        return;
    // An existing mask is reused if its size and format match; nothing else is compared. A caller
    // that keeps one must reset it when the text, font, shifts or format change. Colour may change
    // freely, since it is applied only after the mask is made.
    if (!Mask || Mask->Width() != w || Mask->Height() != h || Mask->PixelFormat() != vcl::pf8bit) {
        if (!Mask)
            Mask = std::make_unique<TBitmap>();
        MakeWhiteGreyMask(*Mask, w, h);
        DrawGlowInk(*Mask, Bitmap, Text, TRect(pad, pad, pad + Rect.Width(), pad + Rect.Height()), Shifts,
                    Format);
        GaussBlur8(Mask.get(), Radius);
    }
    // The text's corner sits at (pad, pad) in the mask, so this origin brings it back to Rect's
    // corner. It may be negative; ApplyGlowMask clips it.
    ApplyGlowMask(dest, *Mask, TPoint(Rect.left - pad, Rect.top - pad), Colour);
}

// Samples a bell curve at 201 points around index 100, trims its negligible ends and turns the
// rest into integer weights with a sum of exactly 65536. Sigma must not be zero, as it is a
// divisor.
void BuildGaussKernel(TacGaussKernel& Kernel, double A, double B, double Sigma) {
    std::array<float, 201>& w = Kernel.Taps;
    const float sigma = float(Sigma);
    float sum = 0;
    for (int i = 0; i <= 200; ++i) {
        const float x = float(i - 100) / sigma;
        w[size_t(i)] = std::exp(-(x * x) / 2.0f);
        sum += w[size_t(i)];
    }
    for (float& t : w)
        t /= sum;
    // GaussBlur8 passes A = 1 and B = 255, so the limit is 1/510, about 0.002 of the total weight.
    const float limit = float(A / (2 * B));
    int32_t j = 100;
    float dropped = 0;
    // Pairs are removed from the outside inwards, including the one that crosses the limit. For
    // Sigma 1 the pair at distance 4 adds about 0.0003, the pair at 3 brings the total to about
    // 0.009, and j ends at 2. At least one neighbour on each side stays.
    while (dropped < limit && j > 1) {
        dropped += 2 * w[size_t(100 + j)];
        w[size_t(100 + j)] = w[size_t(100 - j)] = 0;
        --j;
    }
    float kept = 0;
    for (int i = 100 - j; i <= 100 + j; ++i)
        kept += w[size_t(i)];
    for (int i = 100 - j; i <= 100 + j; ++i)
        w[size_t(i)] /= kept;
    Kernel.HalfWidth = j;
    // Truncating float sums turned a white mask 254 (the taps' sum falls a hair short of 1): whole
    // fixed-point weights keep flat areas exact.
    std::array<int32_t, 201>& fixed = Kernel.Weights;
    fixed.fill(0);
    // The centre takes whatever the rounded side weights leave, which makes the sum exact. For
    // Sigma 1 the sides are 16004 and 3571, so the centre is 65536 - 2 * 16004 - 2 * 3571 = 26386.
    int32_t rest = 65536;
    for (int t = 1; t <= j; ++t) {
        fixed[size_t(100 + t)] = fixed[size_t(100 - t)] =
            int32_t(vcl::Round(double(w[size_t(100 + t)]) * 65536));
        rest -= 2 * fixed[size_t(100 + t)];
    }
    fixed[100] = rest;
}

// Blurs one row or column in place. Step is the byte distance between neighbours and may be
// negative, Last is the index of the final pixel, and Buffer must hold Last + 1 bytes.
void BlurLine8(uint8_t* Line, int32_t Step, int32_t Last, const TacGaussKernel& Kernel, uint8_t* Buffer) {
    const int32_t j = Kernel.HalfWidth;
    // Pointing at the middle weight lets t run from -j to j as a direct index.
    const int32_t* w = Kernel.Weights.data() + 100;
    for (int32_t i = 0; i <= Last; ++i) {
        int32_t sum = 0; // at most 255 x 65536
        // Away from the ends no index needs clamping; this is the faster form of the same sum.
        if (i - j >= 0 && i + j <= Last) {
            const uint8_t* p = Line + ptrdiff_t(i + j) * Step; // Line[i - t] for t = -J first
            for (int32_t t = -j; t <= j; ++t, p -= Step)
                sum += w[t] * *p;
        } else {
            // Past either end the border pixel is repeated. For i = 0 and j = 2 the pixels read
            // are 2, 1, 0, 0, 0, so the weights still add up to 65536 and the edges do not darken.
            for (int32_t t = -j; t <= j; ++t)
                sum += w[t] * Line[ptrdiff_t(std::clamp(i - t, 0, Last)) * Step];
        }
        Buffer[i] = uint8_t(std::clamp(sum >> 16, 0, 255));
    }
    // Results are copied back only now, because later pixels need the unblurred values of earlier
    // ones.
    for (int32_t i = 0; i <= Last; ++i)
        Line[ptrdiff_t(i) * Step] = Buffer[i];
}

void GaussBlur8(TBitmap* Mask, int32_t Radius) {
    // An unsuitable mask is left as it is. The Radius check also keeps a zero sigma out of
    // BuildGaussKernel.
    if (!Mask || Radius < 1 || Mask->PixelFormat() != vcl::pf8bit || Mask->HandleType() != vcl::bmDIB)
        return;
    const int32_t w = Mask->Width(), h = Mask->Height();
    if (w <= 0 || h <= 0)
        return;
    TacGaussKernel kernel;
    BuildGaussKernel(kernel, 1, 255, Radius);
    // One buffer serves both passes, so it is sized for the longer side.
    std::vector<uint8_t> buffer(size_t(std::max(w, h)));
    // A Gaussian blur splits into rows and then columns, which costs two short sums per pixel
    // instead of one over a whole square.
    for (int32_t y = 0; y < h; ++y)
        BlurLine8(static_cast<uint8_t*>(Mask->ScanLine(y)), 1, w - 1, kernel, buffer.data());
    auto* top = static_cast<uint8_t*>(Mask->ScanLine(0));
    // The distance is taken from real row addresses, so it includes row padding and is negative
    // for a bottom-up bitmap. A mask of one row has no second row to ask for; its step is not
    // needed, as Last is 0.
    const int32_t step = h > 1 ? int32_t(static_cast<uint8_t*>(Mask->ScanLine(1)) - top) : 0;
    for (int32_t x = 0; x < w; ++x)
        BlurLine8(top + x, step, h - 1, kernel, buffer.data());
}

// ---------------------------------------------------------------------------------------------------------
// Glyphs

namespace {

// The frame shown of a strip of several.
int32_t GlyphFrame(int32_t State, int32_t FrameIndex, int32_t FrameCount, bool Enabled, bool FourBit) {
    if (!Enabled || State <= 0)
        return 0;
    // The caller comes here only with two or more frames, so frame 1 exists.
    if (State == 1)
        return FourBit ? 0 : 1;
    // States above 1 want the frame two past FrameIndex. With FrameIndex 0, a strip of four shows
    // frame 2, while a strip of two has no such frame and falls back to frame 1, or to frame 0 for
    // a four-bit glyph.
    if (FrameIndex + 2 < FrameCount)
        return FrameIndex + 2;
    return FourBit ? 0 : std::min(1, FrameCount - 1);
}

// The pixel's bytes as one value 0xAARRGGBB, the form the keyed blend compares.
uint32_t PixelAt(const TacFast32& Surface, int32_t X, int32_t Y) {
    uint32_t v;
    // Copying the bytes avoids reading them through a pointer of another type.
    std::memcpy(&v, Surface.PixelAddress(X, Y), 4);
    return v;
}

TColor AsColour(uint32_t Pixel) {
    // TColor keeps red in the low byte, the reverse of the pixel, and has no use here for the
    // alpha byte.
    return TColor(SwapRedBlue(Pixel) & 0xFFFFFFu);
}

void DrawSingleGlyph(TBitmap* Copy, TBitmap* Dest, TPoint At, int32_t BlendPercent, int32_t State,
                     TsDisabledGlyphKind DisabledKind, bool Enabled) {
    const TacFast32 c = SurfaceOf(Copy);
    // Right and bottom are inclusive here, hence the - 1.
    const TRect whole(0, 0, c.Width - 1, c.Height - 1);
    // The bottom left pixel names the transparent colour. It is read at each use and not stored,
    // because BitmapToGray may change that pixel along with the rest of the copy.
    const auto key = [&c] { return PixelAt(c, 0, c.Height - 1); };
    if (Enabled) {
        // Only state 0 with a positive percentage is blended: 30 passes 0.3. Otherwise the glyph
        // is drawn without blending.
        if (State != 0 || BlendPercent < 1)
            DrawMaskColored(Dest, Copy, At.x, TColor(SwapRedBlue(key())), At.y);
        else
            BlendBitmapKeyed(Dest, At.x, At.y, key(), BlendPercent / 100.0, whole, Copy);
        return;
    }
    if (DisabledKind.Contains(dgGrayed))
        BitmapToGray(Copy);
    // A disabled glyph blends at a fixed 0.5; BlendPercent plays no part.
    if (DisabledKind.Contains(dgBlended))
        BlendBitmapKeyed(Dest, At.x, At.y, key(), 0.5, whole, Copy);
    else
        DrawMaskColored(Dest, Copy, At.x, TColor(SwapRedBlue(key())), At.y);
}

} // namespace

void DrawGlyphWithEffects(TBitmap* Glyph, TBitmap* Dest, const TRect& Rect, int32_t FrameIndex,
                          int32_t BlendPercent, int32_t State, TsDisabledGlyphKind DisabledKind, bool Enabled,
                          int32_t FrameCount) {
    if (!Glyph || Glyph->Empty() || SurfaceOf(Dest).Width == 0)
        return;
    const int32_t gw = Glyph->Width(), gh = Glyph->Height();
    // Working on a 32-bit copy lets glyphs of any pixel format be read alike, and turning it grey
    // leaves the caller's glyph alone.
    std::unique_ptr<TBitmap> copy(CreateBitmap32(gw, gh));
    BitBlt(copy->Canvas()->Handle(), 0, 0, gw, gh, Glyph->Canvas()->Handle(), 0, 0, SRCCOPY);
    const TacFast32 c = SurfaceOf(copy.get());
    if (c.Width == 0)
        return;
    const TPoint at(Rect.left, Rect.top);
    // A count of zero or less is treated as one frame, which also protects the division below.
    const int32_t frames = std::max(1, FrameCount);
    if (frames == 1) {
        DrawSingleGlyph(copy.get(), Dest, at, BlendPercent, State, DisabledKind, Enabled);
        return;
    }
    // A strip 64 wide with 4 frames has frames of 16; columns left over by the division are not
    // used. More frames than columns give 0, and nothing is drawn.
    const int32_t fw = gw / frames;
    if (fw <= 0)
        return;
    // The four-bit test asks the original glyph, since the copy is 32-bit in each case.
    const int32_t frame = GlyphFrame(State, FrameIndex, frames, Enabled, Glyph->PixelFormat() == vcl::pf4bit);
    // Inclusive bounds again: frame 2 of width 16 covers columns 32 to 47.
    const TRect source(frame * fw, 0, frame * fw + fw - 1, gh - 1);
    const uint32_t glyphKey = PixelAt(c, 0, gh - 1);
    if (!Enabled && State == 0 && BlendPercent > 0) {
        // Keyed on the glyph's own transparent colour, as every other path is.
        BlendBitmapKeyed(Dest, at.x, at.y, glyphKey, BlendPercent / 100.0, source, copy.get());
        return;
    }
    // An enabled frame is keyed on its own bottom left pixel, as frames may differ in background.
    // A disabled glyph shows frame 0, whose corner is the strip's.
    const uint32_t key = Enabled ? PixelAt(c, frame * fw, gh - 1) : glyphKey;
    CopyExceptKeyColor(Dest, copy.get(), at.x, EmptyBgCacheInfo, AsColour(key), source, at.y);
}

// ---------------------------------------------------------------------------------------------------------
// Layout of glyph and caption

void LayoutGlyphAndText(const TRect& ClientRect, TPoint GlyphSize, TPoint TextSize, uint32_t Flags,
                        TRect& TextRect, TPoint& GlyphPos, int32_t Spacing, int32_t Margin, int32_t Alignment,
                        int32_t Layout) {
    const int32_t W = ClientRect.Width(), H = ClientRect.Height();
    const int32_t gw = GlyphSize.x, gh = GlyphSize.y, tw = TextSize.x, th = TextSize.y;
    // Flag 2 swaps the side-by-side layouts 0 and 1. Alignment is not mirrored, and the stacked
    // layouts are unaffected.
    if (Flags & 2) {
        if (Layout == 0)
            Layout = 1;
        else if (Layout == 1)
            Layout = 0;
    }
    const bool across = Layout == 0 || Layout == 1; // glyph and text side by side
    TPoint glyph(0, 0), text(0, 0);
    int32_t textWidth = tw;
    if (across) {
        // The cross axis is simply centred, with an odd pixel going before the item: height 25 and
        // glyph 16 give y = 5, leaving 4 below.
        glyph.y = (H - gh + 1) / 2;
        text.y = (H + 1 - th) / 2;
    } else {
        glyph.x = (W - gw + 1) / 2;
        text.x = (W + 1 - tw) / 2;
    }
    // With only one of the two present there is no gap to keep.
    if (tw == 0 || gw == 0)
        Spacing = 0;
    const int32_t room = across ? W : H;
    const int32_t total = across ? gw + tw : gh + th;
    // A Margin of -1 asks for an automatic one. If Spacing is negative too, the free room is split
    // in three: 100 with 70 of content gives 10 for each. Otherwise centred content gets half of
    // what remains, and other alignments get 2.
    if (Margin == -1) {
        if (Spacing < 0)
            Spacing = Margin = (room - total) / 3;
        else
            Margin = Alignment == 2 ? (room - total - Spacing) / 2 : 2;
    } else if (Spacing < 0) {
        // With a fixed margin, the gap takes half of what is left: room 100, margin 4 and content
        // 70 give 13.
        Spacing = (room - Margin - total) / 2;
    }
    // Layout 0 puts the glyph left of the text, 1 right, 2 above and 3 below. Positions are
    // relative to the client's corner until the end.
    switch (Layout) {
    case 0:
        if (Alignment == 0) {
            glyph.x = Margin;
            text.x = Margin + gw + Spacing;
            // Within the client width: text.x counts from the client's left edge.
            textWidth = std::min(tw, W - Margin - text.x);
        } else if (Alignment == 1) {
            text.x = W - Margin - tw;
            glyph.x = text.x - Spacing - gw;
        } else {
            // Unlike the mirrored case in layout 1, the centred block here may not start before
            // Margin.
            glyph.x = std::max((W - tw - Spacing - gw) / 2, Margin);
            text.x = glyph.x + gw + Spacing;
        }
        break;
    case 1:
        if (Alignment == 0) {
            text.x = Margin;
            glyph.x = Margin + tw + Spacing;
        } else if (Alignment == 1) {
            glyph.x = W - Margin - gw;
            text.x = glyph.x - Spacing - tw;
        } else {
            text.x = (W - tw - Spacing - gw) / 2;
            glyph.x = text.x + tw + Spacing;
        }
        break;
    case 2:
        // Stacked layouts centre the whole block vertically. Margin matters only through a Spacing
        // derived from it.
        glyph.y = (H - gh - Spacing - th) / 2;
        text.y = glyph.y + gh + Spacing;
        break;
    case 3:
        // The same block with the text on top. For H = 60, glyph 16, text 13 and Spacing 4 the
        // glyph is at 31 and the text at 14, which leaves 13 below the glyph.
        glyph.y = (H - gh) - (H - gh - Spacing - th) / 2;
        text.y = glyph.y - Spacing - th;
        break;
    default:
        break;
    }
    GlyphPos = TPoint(glyph.x + ClientRect.left, glyph.y + ClientRect.top);
    TextRect = TRect(text.x, text.y, text.x + textWidth, text.y + th);
    OffsetRect(&TextRect, ClientRect.left, ClientRect.top);
}

} // namespace skin
