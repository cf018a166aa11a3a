// Captions in the colours of their skin section (contour copies, a blurred glow behind them, the disabled
// looks), button glyphs with their disabled looks and the layout of glyph and caption, the small text
// utilities; and the glow shown around a hovered control in a window of its own, with the program's list
// of them. A glow's identifier is its index in the list; a removed glow leaves an empty slot.
//
// Colour values are 0x00BBGGRR; 32-bit pixels the bytes B, G, R, A. Nothing here raises: empty texts,
// invalid sections, missing bitmaps and empty rectangles draw nothing.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "skin/core/sConst.h"

namespace skin {

class TsSkinManager;
class TsCommonData;

// ---- Text utilities ----

// Text cut at its end with "..." appended until it fits Width (empty when Width is not positive or not
// even one character fits); a text that fits comes back whole.
void EllipsizeText(vcl::TCanvas* Canvas, const vcl::AnsiString& Text, int32_t Width, vcl::AnsiString& Result);
// DrawText of the whole string (embedded zeros included); Rect is updated as DrawText does.
int32_t DrawTextStr(HDC DC, const vcl::AnsiString& Text, vcl::TRect& Rect, uint32_t Format);
int32_t TextWidthOf(vcl::TCanvas* Canvas, const vcl::AnsiString& Text);
void TextSizeOf(vcl::TCanvas* Canvas, const vcl::AnsiString& Text, vcl::TSize& Size);
void CanvasTextRect(vcl::TCanvas* Canvas, const vcl::TRect& Rect, int32_t X, const vcl::AnsiString& Text,
                    int32_t Y);
void DCTextExtent(HDC DC, const vcl::AnsiString& Text, vcl::TSize& Size);

// ---- Captions ----

// Text in the colours of a section's state group (State 0 normal, above 0 hot), transparent background.
// Enabled: the contour copies one pixel left, up, right and down (colour -1: none), then the font
// colour. Disabled: once, in 40 % of the normal font colour over 60 % of the section colour. Nothing for an
// empty text, an invalid section or no manager (nullptr: the default manager).
void DrawSectionText(vcl::TCanvas* Canvas, const vcl::AnsiString& Text, bool Enabled, TsSkinManager* Manager,
                     int32_t State, int32_t SectionIndex, uint32_t Format, const vcl::TRect& Rect);
void DrawSectionTextImpl(vcl::TCanvas* Canvas, const vcl::AnsiString& Text, bool Enabled,
                         TsSkinManager* Manager, int32_t State, int32_t SectionIndex, uint32_t Format,
                         const vcl::TRect& Rect);
// A skinned control's caption, clipped to Rect: the glow behind it into the control's LookCache (the
// group's GlowSize above 0), then the text as DrawSectionTextImpl draws it (enabled copies unclipped by
// the format, DT_NOCLIP), in the colours of the control's section turned by its hue offset and
// saturation; captions of check boxes, radio buttons, group boxes and graphic controls that follow their
// parent's font over a see-through section take the colours of the layer under them. A hot "WEBBUTTON"
// is underlined. Disabled: once, in 40 % of the section's font colour over the skin's global colour.
// Unskinned or with its own font: the canvas font, or the embossed disabled look.
void DrawCtrlText(vcl::TCanvas* Canvas, const vcl::AnsiString& Text, bool Enabled, bool Hot,
                  TsCommonData& Data, uint32_t Format, const vcl::TRect& Rect);
void DrawCtrlTextImpl(vcl::TCanvas* Canvas, const vcl::AnsiString& Text, bool Enabled, bool Hot,
                      TsCommonData& Data, uint32_t Format, const vcl::TRect& Rect);

// ---- Glow behind text ----

// Shifts bits: the text is also drawn one pixel left (1), up (2), right (4), down (8).
// The glow is computed in Mask, an 8-bit bitmap with grey palette of Rect's size grown by Radius + 4 on
// every side: reused as it is when it is an 8-bit bitmap of that size (so a repaint does not blur again),
// else (made when nullptr) filled white, the text drawn black in Bitmap's font, then blurred. Each mask byte
// m below 255 pulls its Bitmap pixel toward Colour: channel k + (c - k) x m div 255, alpha
// a + (255 - m) x (255 - a) div 255.
void DrawTextGlow(vcl::TBitmap* Bitmap, const vcl::AnsiString& Text, const vcl::TRect& Rect,
                  std::unique_ptr<vcl::TBitmap>& Mask, vcl::TColor Colour, int32_t Radius, int32_t Shifts,
                  uint32_t Format);

// A Gaussian cut where the weight dropped from both ends reaches A / (2 x B): taps Taps[100 - HalfWidth
// .. 100 + HalfWidth], summing to 1, and the same as 16.16 fixed-point Weights summing to exactly 1 (the
// rounding's remainder on the centre tap), so that a flat line keeps its value through the blur.
struct TacGaussKernel {
    std::array<float, 201> Taps{};
    std::array<int32_t, 201> Weights{};
    int32_t HalfWidth = 0;
};
void BuildGaussKernel(TacGaussKernel& Kernel, double A, double B, double Sigma);
// Line[0], Line[Step], ... Line[Last x Step] convolved with the kernel's Weights (the end pixels repeat),
// each sum truncated and limited to 0..255, through Buffer (Last + 1 bytes).
void BlurLine8(uint8_t* Line, int32_t Step, int32_t Last, const TacGaussKernel& Kernel, uint8_t* Buffer);
// Rows then columns of a pf8bit bitmap; a radius below 1, or any other bitmap, leaves it unchanged.
void GaussBlur8(vcl::TBitmap* Mask, int32_t Radius);

// ---- Glyphs ----

// A glyph strip of FrameCount frames (below 1 counts as 1) onto Dest at Rect's top-left; its transparent
// colour is the bottom-left pixel of its 32-bit copy. One frame: enabled, opaque, or blended by
// BlendPercent in the normal State; disabled, greyed and/or half blended by DisabledKind. Several: the
// frame chosen by State (0 normal, 1 hot, 2 down at FrameIndex + 2) copied without its transparent pixels,
// or blended by BlendPercent when disabled in the normal state.
void DrawGlyphWithEffects(vcl::TBitmap* Glyph, vcl::TBitmap* Dest, const vcl::TRect& Rect, int32_t FrameIndex,
                          int32_t BlendPercent, int32_t State, TsDisabledGlyphKind DisabledKind, bool Enabled,
                          int32_t FrameCount);

// Layout: 0 glyph left of the text, 1 right, 2 above, 3 below; Flags bit value 2 (right-to-left reading)
// exchanges 0 and 1. Alignment: 0 left, 1 right, 2 centre (across the layout axis only for 0 and 1).
// Margin -1 is automatic: with Spacing below 0 margins and spacing share the free room in thirds;
// otherwise 2, except that centre alignment centres glyph, spacing and text, an odd pixel left over going
// to the right (as the vertical layouts leave it at the bottom). A given Margin with Spacing below 0:
// the spacing takes half the room left. Left-aligned text after the glyph ends at most Margin before the
// client's right edge. Spacing is 0 when the glyph or the text has no width. TextRect and GlyphPos come
// in the coordinates ClientRect is given in.
void LayoutGlyphAndText(const vcl::TRect& ClientRect, vcl::TPoint GlyphSize, vcl::TPoint TextSize,
                        uint32_t Flags, vcl::TRect& TextRect, vcl::TPoint& GlyphPos, int32_t Spacing,
                        int32_t Margin, int32_t Alignment, int32_t Layout);

// ---- The glow window ----

class TacGlowEffect {
public:
    // Manager nullptr: the default manager.
    explicit TacGlowEffect(TsSkinManager* Manager);
    virtual ~TacGlowEffect();
    // GlowImage: black and fully transparent, with the glow mask's state 0 over it all when GlowMaskIndex
    // is valid.
    virtual void CreateAlphaBitmap(int32_t Width, int32_t Height);
    TacGlowEffect(const TacGlowEffect&) = delete;
    TacGlowEffect& operator=(const TacGlowEffect&) = delete;

    // The borderless window that shows the glow; freed at once while its manager or the application
    // goes away, else released (freed once its messages are done).
    std::unique_ptr<vcl::TForm> HostForm;
    // HostForm's own window procedure while it is replaced.
    vcl::TWndMethod PrevWindowProc;
    TsSkinManager* OwnerManager;
    int32_t GlowMaskIndex = -1;
    int32_t GlowMargin = 0;
    std::unique_ptr<vcl::TBitmap> GlowImage;

    // Gives HostForm its window procedure back.
    void RestoreHostProc();
    // Shows the glow around Rect (screen coordinates; ClipRect: the part of it that shows, in its own
    // coordinates) in a layered window that never takes the mouse, directly above TopWindow (among the
    // topmost windows when TopWindow is one). Nothing once it has a window, or when the cuts leave
    // nothing.
    void ShowGlowAt(const vcl::TRect& Rect, const vcl::TRect& ClipRect, HWND TopWindow);

private:
    // HostForm, hidden, of that size, with the layered styles; its window.
    HWND MakeHostForm(bool StayOnTop, int32_t Width, int32_t Height);
    void HostWndProc(vcl::TMessage& Message);
};

// The glow around Rect (screen coordinates, cut to ClipRect) for the window TopWindow; its index, or -1
// when no glow can be shown: without layered windows, or when Section has no own mask Name + "0". Alpha
// is not read: the window's blend is fixed (constant alpha 255, per-pixel alpha).
int32_t AddGlowEffect(const vcl::TRect& Rect, const vcl::TRect& ClipRect, const vcl::AnsiString& Section,
                      TsSkinManager* Manager, HWND TopWindow, uint8_t Alpha, int32_t Margin,
                      const vcl::AnsiString& Name);
// Puts a made glow in the list; its index.
int32_t AppendGlowEffect(std::unique_ptr<TacGlowEffect> Glow);
// Frees the glow at Index and leaves its slot empty; any other index does nothing.
void RemoveGlowEffect(int32_t Index);
// Frees every glow (with RestoreProcs, each host form gets its procedure back and is freed at once) and
// empties the list.
void ClearGlowEffects(bool RestoreProcs);
// The list's length, empty slots included, and the glow at Index (nullptr for an empty slot or outside).
int32_t GlowEffectCount();
TacGlowEffect* GlowEffectAt(int32_t Index);

void acGlowStartup();
void acGlowFinalize();

} // namespace skin
