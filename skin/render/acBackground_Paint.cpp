// Section backgrounds: the look of one state chosen from the section, the way the parent shows through,
// and the layers (texture, gradient, colour) painted into the target.
#include <algorithm>
#include <memory>

#include "platform/vcl/Forms.h"
#include "skin/core/sCommonData.h"
#include "skin/core/sConst.h"
#include "skin/core/sSkinManager.h"
#include "skin/core/sVclUtils.h"
#include "skin/render/acBackground.h"
#include "skin/render/acGradient.h"
#include "skin/render/acMaskPaint.h"
#include "skin/render/acMaskTiles.h"
#include "skin/render/acSurface32.h"

namespace skin {

namespace {

using vcl::TBitmap;
using vcl::TPoint;
using vcl::TRect;

// The result can still be nullptr when there is no default manager; SectionOf and MaskOf accept
// that and answer nullptr.
TsSkinManager* ManagerOr(TsSkinManager* Manager) {
    return Manager ? Manager : DefaultManager;
}

HDC DCOf(TBitmap* Bitmap) {
    return Bitmap->Canvas()->Handle();
}

// Rect is not empty and lies inside the bitmap.
bool FitsIn(const TBitmap* Bitmap, const TRect& Rect) {
    // Right and bottom are exclusive, so a 100 by 20 bitmap takes (0, 0, 100, 20) but not (0, 0,
    // 101, 20). The nil test comes first because the later terms read the bitmap.
    return Bitmap && Rect.left >= 0 && Rect.top >= 0 && Rect.left < Rect.right && Rect.top < Rect.bottom &&
           Rect.right <= Bitmap->Width() && Rect.bottom <= Bitmap->Height();
}

// The pointer leads into the manager's own table and is borrowed for the length of one paint call.
const TsGeneralData* SectionOf(TsSkinManager* Manager, int32_t Index) {
    return Manager && Manager->IsValidSectionIndex(Index) ? &Manager->Tables().Sections[size_t(Index)]
                                                          : nullptr;
}

// An invalid index gives nullptr, which the callers take as an image that is simply left out.
const TsMaskData* MaskOf(TsSkinManager* Manager, int32_t Index) {
    return Manager && Manager->IsValidMaskIndex(Index) ? &Manager->Tables().Masks[size_t(Index)] : nullptr;
}

// State lowered to STATES - 1, never below 0.
int32_t LimitState(const TsGeneralData& Section, int32_t State) {
    // The inner max keeps the upper bound at 0 or more, since clamp needs its bounds in order even
    // when States is 0. With 3 states, 5 becomes 2 and -1 becomes 0.
    return std::clamp(State, 0, std::max(Section.States - 1, 0));
}

// The background behind Target's origin when Rect of Target lies at Offset in BgInfo's coordinates.
TBgCacheInfo BehindTarget(const TBgCacheInfo& BgInfo, TPoint Offset, const TRect& Rect) {
    // The mask painters get coordinates of the target bitmap, so Rect's own origin has to be taken
    // off. With X 10, Offset.x 5 and Rect.left 3 the new X is 12, and target column 3 reads parent
    // column 15, the same as 10 + 5.
    TBgCacheInfo info = BgInfo;
    info.X += Offset.x - Rect.left;
    info.Y += Offset.y - Rect.top;
    return info;
}

void FillOpaque(TBitmap* Bitmap, const TRect& Rect, int32_t Colour) {
    // Pixels of a 32-bit bitmap carry an alpha byte that a plain GDI fill does not make opaque, so
    // they take a fill of their own.
    if (Bitmap->PixelFormat() == vcl::pf32bit)
        FillRectOpaque(Bitmap, Rect, vcl::TColor(Colour));
    else
        FillRectDC(DCOf(Bitmap), Rect, vcl::TColor(Colour));
}

// The parent's pixels behind Rect, or its colour; nothing when the parent is the bitmap itself.
void PutParent(TBitmap* Bitmap, const TRect& Rect, const TBgCacheInfo& BgInfo, TPoint Offset) {
    // PaintByPath does not come here when nothing is known of the parent, so FillColor is a real
    // colour and not the key.
    if (!BgInfo.Ready) {
        FillOpaque(Bitmap, Rect, BgInfo.FillColor);
    } else if (BgInfo.Bitmap && BgInfo.Bitmap != Bitmap) {
        // When the parent is the target itself its pixels are already in place, as
        // PaintSectionByName arranges, and no copy is made.
        BitBlt(DCOf(Bitmap), Rect.left, Rect.top, Rect.Width(), Rect.Height(), DCOf(BgInfo.Bitmap),
               BgInfo.X + Offset.x, BgInfo.Y + Offset.y, SRCCOPY);
    }
}

// Besides the texture look-up, the two differ when only the parent's colour is known: Section
// mixes that colour in by the transparency, while Ex paints its layers directly and uses the
// colour only at transparency 100.
enum class TacBgVariant { Section, Ex };

// What one state of a section paints.
struct TacBgLook {
    // The defaults describe an opaque plain colour without layers, which is what LookOf returns
    // for a custom colour.
    int32_t Colour = 0;
    // The parent's share in percent, 0 to 100.
    int32_t Transparency = 0;
    // This and the gradient percent are each limited to 0..100, but their sum is not and can reach
    // 200.
    int32_t ImagePercent = 0;
    int32_t GradientPercent = 0;
    // Borrowed from the section, like the texture and pattern from the manager's tables; nothing
    // here is freed.
    const TsGradArray* Gradient = nullptr; // empty: the colour instead
    const TsMaskData* Texture = nullptr;
    // Set only when no mask was found, so Texture and Pattern are not both present.
    vcl::TJPEGImage* Pattern = nullptr; // a JPEG texture instead of a mask
    TacBgVariant Variant = TacBgVariant::Section;
};

// Gradient is nullptr when the gradient percent is 0, and the array it points to may still have no
// entries.
bool HasGradient(const TacBgLook& Look) {
    return Look.Gradient && !Look.Gradient->empty();
}

// The given texture, or for -1 the section's "PATTERN" ("HOTPATTERN") mask, else its JPEG pattern.
void FindTexture(TacBgLook& Look, TsSkinManager* Manager, int32_t SectionIndex, const vcl::AnsiString& Name,
                 int32_t Given, bool Hot) {
    // Ex takes a mask of any MaskType and leaves Texture empty for an invalid index.
    if (Look.Variant == TacBgVariant::Ex) {
        Look.Texture = MaskOf(Manager, Given);
        return;
    }
    if (Given != -1) {
        const TsMaskData* mask = MaskOf(Manager, Given);
        // A given mask whose MaskType is not 0 is dropped as a texture; PaintOverlayTexture may
        // still lay it over the finished background. Masks found by look-up are not filtered this
        // way.
        Look.Texture = mask && mask->MaskType == 0 ? mask : nullptr;
        return;
    }
    // The mask is tried first and the JPEG pattern only when there is none.
    const vcl::AnsiString key = Hot ? "HOTPATTERN" : "PATTERN";
    Look.Texture = MaskOf(Manager, Manager->FindMaskIndex(SectionIndex, Name, key));
    if (Look.Texture)
        return;
    const int32_t pattern = Manager->FindPatternIndex(SectionIndex, Name, key);
    if (pattern >= 0 && size_t(pattern) < Manager->Tables().Patterns.size())
        Look.Pattern = Manager->Tables().Patterns[size_t(pattern)].Img.get();
}

TacBgLook LookOf(const TsGeneralData& Section, int32_t State, TsSkinManager* Manager, int32_t SectionIndex,
                 const vcl::AnsiString& Name, int32_t CustomColor, int32_t PatternMask,
                 int32_t HotPatternMask, TacBgVariant Variant) {
    TacBgLook look;
    look.Variant = Variant;
    // Returning early leaves transparency and both percents at 0, so the custom colour covers
    // parent and skin layers alike. TransparentColor stands for no custom colour.
    if (CustomColor != TransparentColor) {
        look.Colour = CustomColor;
        return look;
    }
    const bool hot = State > 0;
    // There are only two property groups: state 0 uses the first and every higher state the
    // second. States 1 and 2 therefore share a background, though corners and borders can still
    // have a frame for each.
    const TsGenState& group = Section.Props[hot ? 1 : 0];
    look.Colour = group.Color;
    look.Transparency = std::clamp(group.Transparency, 0, 100);
    // Nothing of the section shows through at 100, so the percents stay 0 and no texture is looked
    // up.
    if (look.Transparency == 100)
        return look;
    look.ImagePercent = std::clamp(group.ImagePercent, 0, 100);
    look.GradientPercent = std::clamp(group.GradientPercent, 0, 100);
    if (look.ImagePercent > 0)
        FindTexture(look, Manager, SectionIndex, Name, hot ? HotPatternMask : PatternMask, hot);
    // The array may be empty; the gradient layer is then painted in the section's colour.
    if (look.GradientPercent != 0)
        look.Gradient = &group.GradientArray;
    return look;
}

// With nothing known of the parent the colour stands as it is; else the parent's colour takes T / 100.
int32_t ColourOverParent(const TacBgLook& Look, const TBgCacheInfo& BgInfo) {
    // A Ready parent has pixels that PaintBlended mixes in later, so the colour must stay unmixed
    // here. Otherwise, with a transparency of 25, a parent channel of 200 and an own channel of
    // 100 give 200 * 0.25 + 100 * 0.75 = 125.
    if (BgInfo.Ready || BgInfo.FillColor == TransparentColor || Look.Transparency <= 0)
        return Look.Colour;
    return int32_t(
        BlendTwoColors(vcl::TColor(BgInfo.FillColor), vcl::TColor(Look.Colour), Look.Transparency / 100.0));
}

// One pass of texture and gradient: an equal split between a plain mask texture and a gradient of mode 0
// or 1.
bool TakesFastPath(const TacBgLook& Look) {
    // Any split that adds up to 100 qualifies, such as 30 and 70, because then nothing is left for
    // the colour. HasGradient must come before the first gradient entry is read.
    return Look.Variant == TacBgVariant::Section && Look.ImagePercent + Look.GradientPercent == 100 &&
           Look.GradientPercent >= 1 && Look.GradientPercent <= 99 && Look.Texture &&
           Look.Texture->DrawMode == 0 && MaskImage(*Look.Texture) && HasGradient(Look) &&
           (*Look.Gradient)[0].Mode <= 1;
}

// The texture over R; any part left uncovered (all of R without a texture) takes the colour.
void PaintTexture(TBitmap* Target, const TRect& R, const TacBgLook& Look, const TBgCacheInfo& Behind) {
    // The drawing routines take this rectangle by reference and leave in it the part they did not
    // cover. A left of -1 means nothing remains; real rectangles here start at 0 or more.
    TRect uncovered = R;
    if (Look.Pattern) {
        // A JPEG needs no mask data, so an empty record fills the parameter.
        TsMaskData none;
        DrawMaskPieceOnCanvas(Target->Canvas(), uncovered, Look.Pattern, 0, none);
    } else if (Look.Texture && Look.Texture->MaskType != 0) {
        // Only masks with a nonzero MaskType need to know what lies behind them; the plain ones
        // below are drawn without it.
        DrawMaskPieceToBitmap(Target, uncovered, Behind, Look.Texture->DrawMode, *Look.Texture);
    } else if (Look.Texture) {
        DrawMaskPieceOnCanvas(Target->Canvas(), uncovered, nullptr, Look.Texture->DrawMode, *Look.Texture);
    }
    if (uncovered.left != -1)
        FillOpaque(Target, uncovered, Look.Colour);
}

void PaintGradientOver(TBitmap* Target, const TRect& R, const TacBgLook& Look, bool OverTexture) {
    // With no texture beneath, the gradient goes straight into the target at full strength. If its
    // percent is below 100, PaintColour mixes the colour in afterwards.
    if (!OverTexture) {
        if (HasGradient(Look))
            RenderGradient(Target, R, *Look.Gradient, 0);
        else
            FillOpaque(Target, R, Look.Colour);
        return;
    }
    // Over a texture the gradient is rendered apart first, since drawing it directly would wipe
    // the texture out before the two could be mixed.
    std::unique_ptr<TBitmap> layer(CreateBitmap32(R.Width(), R.Height()));
    const TRect whole(0, 0, R.Width(), R.Height());
    if (HasGradient(Look))
        RenderGradient(layer.get(), whole, *Look.Gradient, 0);
    else
        FillRectOpaque(layer.get(), whole, vcl::TColor(Look.Colour));
    // This is the share the target keeps. An image percent of 40 gives 40 * 255 / 100 = 102, so
    // the texture keeps 102/255 and the gradient gets the other 153/255.
    const uint8_t textureWeight = uint8_t(std::min(Look.ImagePercent * 255 / 100, 255));
    BlendBitmapRect(Target, layer.get(), textureWeight, TPoint(R.left, R.top), whole);
}

void PaintColour(TBitmap* Target, const TRect& R, const TacBgLook& Look, const TBgCacheInfo& Behind) {
    const int32_t sum = Look.ImagePercent + Look.GradientPercent;
    // Layers that do not fill the whole 100 percent have the colour mixed into them according to
    // their sum; percents of 30 and 20 pass 50.
    if (sum >= 1 && sum <= 99) {
        ApplyColorToRect(Target, R, sum, vcl::TColor(Look.Colour));
        return;
    }
    if (Look.Variant == TacBgVariant::Section) {
        // A sum of 100 or more leaves the layers as they are. At 0 the colour is the whole
        // background, and the parent is not counted twice: PaintBlended gets here with 0 only for
        // a Ready parent, for which ColourOverParent returns the plain colour.
        if (sum == 0)
            FillOpaque(Target, R, ColourOverParent(Look, Behind));
        return;
    }
    // Sums of 0 and above 100 go on to the fill, which covers any layers already painted: 60 and
    // 60 end as one flat colour.
    if (sum == 100)
        return;
    // Ex does not call PutParent for a parent known only by its colour, so a fully transparent
    // state takes that colour here.
    const bool parentColour =
        !Behind.Ready && Look.Transparency == 100 && Behind.FillColor != TransparentColor;
    FillOpaque(Target, R, parentColour ? Behind.FillColor : Look.Colour);
}

// Texture, gradient and colour into R of Target; Behind is the background at Target's origin.
void PaintLayers(TBitmap* Target, const TRect& R, const TacBgLook& Look, const TBgCacheInfo& Behind) {
    // The combined pass replaces all three steps below, so it must return before them. The
    // texture's weight goes from percent to 0..255, 50 becoming 127.
    if (TakesFastPath(Look)) {
        const TsMaskData& t = *Look.Texture;
        RenderGradientAlt(Target, R, *Look.Gradient, uint8_t(Look.ImagePercent * 255 / 100), MaskImageRect(t),
                          MaskImage(t));
        return;
    }
    // A texture that is missing leaves R to the colour, which then stands in for it.
    if (Look.ImagePercent > 0)
        PaintTexture(Target, R, Look, Behind);
    // The last argument depends on the percent, not on whether a texture was found: with none,
    // PaintTexture has filled R with the colour, and the gradient is blended over that.
    if (Look.GradientPercent > 0)
        PaintGradientOver(Target, R, Look, Look.ImagePercent > 0);
    // The colour comes last because it is mixed into what the layers left in the target.
    PaintColour(Target, R, Look, Behind);
}

// The layers in a bitmap of their own, blended over the parent put into Rect; the parent keeps T / 100.
void PaintBlended(TBitmap* Bitmap, const TRect& Rect, const TacBgLook& Look, const TBgCacheInfo& BgInfo,
                  TPoint Offset) {
    // The layers start at (0, 0) in their own bitmap, so the background is worked out again for
    // that origin. With X 10, Offset.x 5 and Rect.left 3, column 0 here stands for Rect.left and
    // reads parent column 15.
    std::unique_ptr<TBitmap> layers(CreateBitmap32(Rect.Width(), Rect.Height()));
    const TRect whole(0, 0, Rect.Width(), Rect.Height());
    PaintLayers(layers.get(), whole, Look, BehindTarget(BgInfo, Offset, whole));
    // The parent has to be in Rect before the blend, which mixes the layers into the pixels it
    // finds there.
    PutParent(Bitmap, Rect, BgInfo, Offset);
    // A transparency of 40 gives 102, so the parent keeps 102/255 and the layers get 153/255.
    const uint8_t parentWeight = uint8_t(std::clamp(Look.Transparency * 255 / 100, 0, 255));
    BlendBitmapRect(Bitmap, layers.get(), parentWeight, TPoint(Rect.left, Rect.top), whole);
}

void PaintByPath(TBitmap* Bitmap, const TRect& Rect, const TacBgLook& Look, const TBgCacheInfo& BgInfo,
                 TPoint Offset) {
    const int32_t t = Look.Transparency;
    // Neither pixels nor a colour: there is nothing to let through, so the section is painted
    // opaque whatever its transparency.
    const bool nothingKnown = !BgInfo.Ready && BgInfo.FillColor == TransparentColor;
    const TBgCacheInfo behind = BehindTarget(BgInfo, Offset, Rect);
    if (Look.Variant == TacBgVariant::Ex) {
        // Without parent pixels Ex never blends; a transparency between 1 and 99 then has no
        // effect.
        if (!BgInfo.Ready || t == 0)
            PaintLayers(Bitmap, Rect, Look, behind);
        else if (t == 100)
            PutParent(Bitmap, Rect, BgInfo, Offset);
        else
            PaintBlended(Bitmap, Rect, Look, BgInfo, Offset);
        return;
    }
    // The order goes from direct painting to blending. A temporary bitmap is used only when there
    // are parent pixels or layers to mix; for two plain colours the last branch mixes them once
    // and fills.
    if (nothingKnown || t == 0)
        PaintLayers(Bitmap, Rect, Look, behind);
    else if (t == 100)
        PutParent(Bitmap, Rect, BgInfo, Offset);
    else if (BgInfo.Ready || Look.ImagePercent != 0 || Look.GradientPercent != 0)
        PaintBlended(Bitmap, Rect, Look, BgInfo, Offset);
    else
        FillOpaque(Bitmap, Rect, ColourOverParent(Look, BgInfo));
}

// In state 0, a texture with an opacity row in drawing mode 10 laid over the whole background.
void PaintOverlayTexture(TsSkinManager* Manager, TBitmap* Bitmap, const TRect& Rect, int32_t State,
                         int32_t PatternMask, int32_t HotPatternMask, const TBgCacheInfo& Behind) {
    if (State != 0)
        return;
    // The indexes are used as given, without a look-up by name, and the hot texture serves only
    // when the normal one is -1.
    const TsMaskData* mask = MaskOf(Manager, PatternMask != -1 ? PatternMask : HotPatternMask);
    if (!mask || mask->MaskType <= 0 || mask->DrawMode != 10)
        return;
    // With nothing known of the parent the remainder keeps the background just painted, not the key.
    const bool nothingKnown = !Behind.Ready && Behind.FillColor == TransparentColor;
    // The drawing routine changes the rectangle it gets, so it works on a copy. What it leaves
    // uncovered needs no fill, as the background is already there.
    TRect r = Rect;
    DrawMaskPieceToBitmap(Bitmap, r, nothingKnown ? InitBgCacheInfo(Bitmap, 0, 0) : Behind, 10, *mask);
}

void PaintBackground(int32_t SectionIndex, const vcl::AnsiString& SectionName, const TBgCacheInfo& BgInfo,
                     int32_t CustomColor, int32_t HotPatternMask, int32_t PatternMask, TsSkinManager* Manager,
                     TBitmap* Bitmap, TPoint Offset, const TRect& Rect, int32_t State, TacBgVariant Variant) {
    // Both variants meet here. An unknown section or a rectangle that does not fit ends the call
    // with the bitmap untouched.
    TsSkinManager* manager = ManagerOr(Manager);
    const TsGeneralData* section = SectionOf(manager, SectionIndex);
    if (!section || !FitsIn(Bitmap, Rect))
        return;
    // The limit comes before the look is chosen, so a section with a single state keeps its normal
    // look, and its overlay texture, even when a hot state is asked for.
    const int32_t state = LimitState(*section, State);
    const TacBgLook look = LookOf(*section, state, manager, SectionIndex, SectionName, CustomColor,
                                  PatternMask, HotPatternMask, Variant);
    PaintByPath(Bitmap, Rect, look, BgInfo, Offset);
    // The overlay goes last because it is laid over the finished background.
    PaintOverlayTexture(manager, Bitmap, Rect, state, PatternMask, HotPatternMask,
                        BehindTarget(BgInfo, Offset, Rect));
}

// The four corner images of a section, each for the state, over the bitmap's own pixels.
void PaintCorners(TsSkinManager* Manager, const TsGeneralData& Section, TBitmap* Bitmap, const TRect& Rect,
                  int32_t State) {
    // The corners blend with the bitmap's own pixels, so the background must already be painted.
    const TBgCacheInfo self = InitBgCacheInfo(Bitmap, 0, 0);
    auto corner = [&](int32_t Index, bool Right, bool Bottom) {
        const TsMaskData* mask = MaskOf(Manager, Index);
        if (!mask)
            return;
        // Right and bottom corners are placed back from the exclusive edge: with Rect.right 100
        // and a frame 8 wide, x is 92.
        const int32_t x = Right ? Rect.right - MaskFrameWidth(*mask) : Rect.left;
        const int32_t y = Bottom ? Rect.bottom - MaskFrameHeight(*mask) : Rect.top;
        // A corner image can have fewer frames than the section has states; with 2 frames, state 3
        // uses frame 1.
        DrawSkinMask(Bitmap, TPoint(x, y), std::clamp<int32_t>(State, 0, mask->ImageCount - 1), 1, *mask,
                     self);
    };
    // Each corner is optional, and an invalid index skips that one alone.
    corner(Section.ImgTL, false, false);
    corner(Section.ImgTR, true, false);
    corner(Section.ImgBL, false, true);
    corner(Section.ImgBR, true, true);
}

// The border mask over Rect; false when there is none to paint.
bool PaintBorder(TsSkinManager* Manager, int32_t MaskIndex, TBitmap* Bitmap, const TRect& Rect,
                 uint8_t BorderMode, const TBgCacheInfo& Behind, int32_t State, int32_t CornerMode) {
    const TsMaskData* mask = MaskOf(Manager, MaskIndex);
    if (!mask)
        return false;
    // Behind describes the parent and not the bitmap just painted, unlike the corners above. The
    // frame is limited to those the mask has.
    PaintSkinMask(Bitmap, Rect, BorderMode, Behind, *mask,
                  std::clamp<int32_t>(State, 0, mask->ImageCount - 1), CornerMode);
    return true;
}

// A control's border is left out in state 0 when its mask's drawing mode has bit value 2.
bool PaintCtrlBorder(TsCommonData& Data, TBitmap* Bitmap, const TRect& Rect, uint8_t BorderMode,
                     const TBgCacheInfo& Behind, int32_t State) {
    TsSkinManager* manager = Data.SkinManager();
    const TsMaskData* mask = MaskOf(manager, Data.BorderMaskIndex);
    // A border hidden at rest, for example with drawing mode 2 or 3, answers false just like a
    // missing mask. PaintCtrlItem relies on that answer.
    if (!mask || (State == 0 && (mask->DrawMode & 2) != 0))
        return false;
    return PaintBorder(manager, Data.BorderMaskIndex, Bitmap, Rect, BorderMode, Behind, State, 1);
}

int32_t CustomColorOf(const TsCommonData& Data) {
    if (!Data.CustomColor())
        return TransparentColor;
    // A provider form goes before the host control as the source of the colour.
    vcl::TControl* owner =
        Data.ProviderForm() ? static_cast<vcl::TControl*>(Data.ProviderForm()) : Data.HostControl();
    // Color may be a system colour constant, so it is turned into plain RGB before LookOf compares
    // it with the key. Without an owner the section keeps its skin look.
    return owner ? vcl::ColorToRGB(owner->Color()) : TransparentColor;
}

} // namespace

void PaintSectionBg(int32_t SectionIndex, const vcl::AnsiString& SectionName, const TBgCacheInfo& BgInfo,
                    int32_t CustomColor, int32_t HotPatternMask, int32_t PatternMask, TsSkinManager* Manager,
                    TBitmap* Bitmap, TPoint Offset, const TRect& Rect, int32_t State) {
    PaintBackground(SectionIndex, SectionName, BgInfo, CustomColor, HotPatternMask, PatternMask, Manager,
                    Bitmap, Offset, Rect, State, TacBgVariant::Section);
}

void PaintSectionBgEx(int32_t SectionIndex, int32_t PatternMask, int32_t HotPatternMask,
                      TsSkinManager* Manager, TBitmap* Bitmap, TPoint Offset, const TRect& Rect,
                      int32_t State, const TBgCacheInfo& BgInfo, const vcl::AnsiString& SectionName) {
    // TransparentColor means no custom colour, so the look comes from the section's own
    // properties.
    PaintBackground(SectionIndex, SectionName, BgInfo, TransparentColor, HotPatternMask, PatternMask, Manager,
                    Bitmap, Offset, Rect, State, TacBgVariant::Ex);
}

void PaintCtrlBg(TsCommonData& Data, const TBgCacheInfo& BgInfo, int32_t State, TBitmap* Bitmap,
                 TPoint Offset, const TRect& Rect) {
    // The state is passed on unlimited because PaintBackground limits it, and a nil manager falls
    // back to the default one there.
    PaintSectionBg(Data.SectionIndex, Data.SkinSection(), BgInfo, CustomColorOf(Data), Data.HotPatternMask,
                   Data.PatternMask, Data.SkinManager(), Bitmap, Offset, Rect, State);
}

void PaintSectionItem(int32_t SectionIndex, const vcl::AnsiString& SectionName, const TBgCacheInfo& BgInfo,
                      int32_t HotPatternMask, int32_t PatternMask, TsSkinManager* Manager, TBitmap* Bitmap,
                      TPoint Offset, const TRect& Rect, int32_t State, int32_t CornerMode) {
    TsSkinManager* manager = ManagerOr(Manager);
    const TsGeneralData* section = SectionOf(manager, SectionIndex);
    // These tests are repeated from PaintBackground because that call reports nothing, and the
    // corners and border below would otherwise be drawn without a background.
    if (!section || !FitsIn(Bitmap, Rect))
        return;
    const int32_t state = LimitState(*section, State);
    // The order matters: the corners blend with this background, and the border mask then goes
    // over both.
    PaintSectionBg(SectionIndex, SectionName, BgInfo, TransparentColor, HotPatternMask, PatternMask, manager,
                   Bitmap, Offset, Rect, state);
    PaintCorners(manager, *section, Bitmap, Rect, state);
    PaintBorder(manager, section->BorderIndex, Bitmap, Rect, 0, BehindTarget(BgInfo, Offset, Rect), state,
                CornerMode);
}

void PaintSectionItemEx(int32_t SectionIndex, int32_t BorderMaskIndex, int32_t PatternMask,
                        TsSkinManager* Manager, TBitmap* Bitmap, TPoint Offset, const TRect& Rect,
                        int32_t State, int32_t CornerMode, const TBgCacheInfo& BgInfo,
                        const vcl::AnsiString& SectionName, int32_t HotPatternMask) {
    TsSkinManager* manager = ManagerOr(Manager);
    const TsGeneralData* section = SectionOf(manager, SectionIndex);
    if (!section || !FitsIn(Bitmap, Rect))
        return;
    const int32_t state = LimitState(*section, State);
    PaintSectionBgEx(SectionIndex, PatternMask, HotPatternMask, manager, Bitmap, Offset, Rect, state, BgInfo,
                     SectionName);
    // The border comes from the caller's index and not from the section; an invalid one leaves
    // just the background.
    PaintBorder(manager, BorderMaskIndex, Bitmap, Rect, 0, BehindTarget(BgInfo, Offset, Rect), state,
                CornerMode);
}

void PaintSectionToDC(int32_t SectionIndex, const vcl::AnsiString& SectionName, const TBgCacheInfo& BgInfo,
                      TsSkinManager* Manager, HDC DC, TPoint Offset, const TRect& Rect, int32_t State,
                      int32_t CornerMode) {
    // The size test comes before a bitmap of that size is made. Rect is not compared with the DC's
    // extent.
    if (!DC || Rect.left < 0 || Rect.top < 0 || Rect.Width() <= 0 || Rect.Height() <= 0)
        return;
    std::unique_ptr<TBitmap> item(CreateBitmap32(Rect.Width(), Rect.Height()));
    // Rect moves to (0, 0) in the temporary bitmap, while Offset still gives its place in the
    // background's coordinates. The two -1 values have the textures looked up by name.
    PaintSectionItem(SectionIndex, SectionName, BgInfo, -1, -1, Manager, item.get(), Offset,
                     TRect(0, 0, Rect.Width(), Rect.Height()), State, CornerMode);
    BitBlt(DC, Rect.left, Rect.top, Rect.Width(), Rect.Height(), DCOf(item.get()), 0, 0, SRCCOPY);
}

int32_t PaintSectionByName(TBitmap* Bitmap, const vcl::AnsiString& Name, const vcl::AnsiString& FallbackName,
                           HDC SourceDC, int32_t /*CustomColor*/, const TRect& Rect, TsSkinManager* Manager,
                           int32_t State) {
    TsSkinManager* manager = ManagerOr(Manager);
    if (!manager)
        return -1;
    // The name is kept in step with the index, since the texture look-up gets both; after a
    // fallback it must be the fallback's name.
    vcl::AnsiString name = Name;
    int32_t index = manager->FindSectionIndex(name);
    if (!manager->IsValidSectionIndex(index)) {
        name = FallbackName;
        index = manager->FindSectionIndex(name);
    }
    // An empty or nil bitmap still answers the index found, so a valid result does not prove that
    // something was painted.
    if (!manager->IsValidSectionIndex(index) || !Bitmap || Bitmap->Width() <= 0 || Bitmap->Height() <= 0)
        return index;
    // Without a SourceDC nothing is known of the background and the section is painted opaque.
    TBgCacheInfo bg = EmptyBgCacheInfo;
    if (SourceDC) {
        // The source pixels go into the bitmap itself, which then also serves as the parent.
        // PutParent sees that they are the same and leaves the pixels for the layers to blend
        // over.
        BitBlt(DCOf(Bitmap), 0, 0, Bitmap->Width(), Bitmap->Height(), SourceDC, Rect.left, Rect.top, SRCCOPY);
        bg = InitBgCacheInfo(Bitmap, 0, 0);
    }
    PaintSectionItem(index, name, bg, -1, -1, manager, Bitmap, TPoint(0, 0),
                     TRect(0, 0, Bitmap->Width(), Bitmap->Height()), State, 1);
    return index;
}

void PaintCtrlItem(TsCommonData& Data, const TBgCacheInfo& BgInfo, int32_t /*HotPatternMask*/,
                   int32_t /*PatternMask*/, uint8_t BorderMode, TBitmap* Bitmap, TPoint Offset,
                   const TRect& Rect, int32_t State) {
    const TsGeneralData* section = Data.Section();
    if (!Data.Skinned() || !section || !FitsIn(Bitmap, Rect))
        return;
    // The limited state is shared by all the steps below, so background, corners and border agree.
    const int32_t state = LimitState(*section, State);
    PaintCtrlBg(Data, BgInfo, state, Bitmap, Offset, Rect);
    PaintCorners(Data.SkinManager(), *section, Bitmap, Rect, state);
    const bool bordered =
        PaintCtrlBorder(Data, Bitmap, Rect, BorderMode, BehindTarget(BgInfo, Offset, Rect), state);
    // The min picks the same property group as LookOf: state 0 or 1 as it is, higher states 1. Hue
    // and saturation change the whole bitmap, including parent pixels that show through, so a
    // see-through state without a border skips them.
    if (!bordered && section->Props[std::min(state, 1)].Transparency != 0)
        return;
    // Zero means no change for both settings. The hue is turned first, and the saturation then
    // works on its result.
    if (Data.HUEOffset() != 0)
        BitmapRotateHue(Bitmap, Data.HUEOffset());
    if (Data.Saturation() != 0)
        BitmapAdjustSaturation(Bitmap, Data.Saturation());
}

void PaintCtrlOverParent(TsCommonData& Data, vcl::TControl* Parent, int32_t /*HotPatternMask*/,
                         int32_t /*PatternMask*/, uint8_t BorderMode, TBitmap* Bitmap, TPoint Offset,
                         const TRect& Rect, int32_t State) {
    const TsGeneralData* section = Data.Section();
    if (!Data.Skinned() || !section || !FitsIn(Bitmap, Rect))
        return;
    const int32_t state = LimitState(*section, State);
    // Without a parent nothing is known of what lies behind (an unanswered request would say black).
    TBgCacheInfo bg = EmptyBgCacheInfo;
    if (Parent) {
        TParentBgRequest request;
        RequestCtrlBackground(request, Parent, false);
        // The answer of the call above is not needed, since the conversion reads the outcome from
        // the record itself.
        bg = BgRequestToCacheInfo(request);
    }
    PaintCtrlBg(Data, bg, state, Bitmap, Offset, Rect);
    // The border goes down before the corners, the reverse of PaintCtrlItem, so here the corner
    // images lie on top where they meet.
    PaintCtrlBorder(Data, Bitmap, Rect, BorderMode, BehindTarget(bg, Offset, Rect), state);
    PaintCorners(Data.SkinManager(), *section, Bitmap, Rect, state);
}

} // namespace skin
