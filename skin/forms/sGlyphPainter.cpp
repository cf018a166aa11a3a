/*
 * Paints a button's picture from its glyph strip or, when the strip cannot be used, from an image
 * list. PaintButtonContent picks the source; the function for that source then works out the
 * frame, the blend and the grey. Most paths draw through PaintTarget, which is either the skin's
 * cached look or a temporary copy of the canvas that is written back when the target goes out of
 * scope; alpha lists draw without that copy. DrawButtonGlyph is a separate path that works out its
 * own position and draws into the bitmap it is given. The list of skipped classes exists only
 * between sGlyphPainterStartup and sGlyphPainterFinalize.
 */
#include "skin/forms/sGlyphPainter.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "platform/win32/win32.h"
#include "skin/core/sCommonData.h"
#include "skin/core/sMaskData.h"
#include "skin/render/acAlphaImageList.h"
#include "skin/render/acGlow.h"
#include "skin/render/acPNG.h"
#include "skin/render/acSurface32.h"

namespace skin {

namespace {

// Red and blue are equal in this colour, so the value reads the same as a TColor and as a pixel of
// a 32-bit row.
constexpr uint32_t KeyPixel = 0x00FF00FFu;
constexpr vcl::TColor KeyColour = vcl::clFuchsia;

// Empty until sGlyphPainterStartup runs. It is owned here; SkipClassList only lends the pointer.
std::unique_ptr<vcl::TStringList> g_skipClasses;

// Negative sizes become 0 and give an empty bitmap. No pixels are written here, so callers fill it
// or copy over it.
std::unique_ptr<vcl::TBitmap> NewBitmap32(int Width, int Height) {
    auto bitmap = std::make_unique<vcl::TBitmap>();
    bitmap->SetPixelFormat(vcl::pf32bit);
    bitmap->SetSize(std::max(Width, 0), std::max(Height, 0));
    return bitmap;
}

// Stops at the first pixel whose alpha byte is exactly 255. The rows are read four bytes a pixel,
// so the bitmap must already be 32-bit.
bool AnyOpaquePixel(vcl::TBitmap& Bitmap) {
    for (int y = 0; y < Bitmap.Height(); ++y) {
        const auto* row = static_cast<const uint32_t*>(Bitmap.ScanLine(y));
        for (int x = 0; x < Bitmap.Width(); ++x)
            if ((row[x] >> 24) == 0xFF)
                return true;
    }
    return false;
}

// The glyph as a section; a 32-bit one without a single opaque pixel carries no alpha and is taken as 24
// bits. Its change event is kept away meanwhile: the button would otherwise repaint in its own paint.
void NormaliseGlyph(vcl::TBitmap& Glyph) {
    vcl::TNotifyEvent saved = std::move(Glyph.OnChange);
    Glyph.OnChange = nullptr;
    Glyph.SetHandleType(vcl::bmDIB);
    // The format test has to come first, because the scan reads 32-bit pixels. The change to 24
    // bits is made in the button's own glyph and lasts, so later paints skip the scan.
    if (Glyph.PixelFormat() == vcl::pf32bit && !AnyOpaquePixel(Glyph))
        Glyph.SetPixelFormat(vcl::pf24bit);
    Glyph.OnChange = std::move(saved);
}

// Where the painter draws: the cached look itself, or a 32-bit copy of the button's area on another
// canvas, put back afterwards.
class PaintTarget {
public:
    // With no canvas, or with the cache's own canvas, drawing goes straight into the cache and
    // nothing is put back. The cache may be null here, which is why callers must test Bitmap().
    PaintTarget(const TButtonGlyphContent& Content, vcl::TCanvas* Canvas) {
        vcl::TBitmap* cache = Content.SkinData ? Content.SkinData->LookCache.get() : nullptr;
        if (Canvas == nullptr || (cache != nullptr && Canvas == cache->Canvas())) {
            bitmap_ = cache;
            isCache_ = true;
            return;
        }
        canvas_ = Canvas;
        // Without a control the size comes from the glyph's place, with half a glyph of room
        // below: a rectangle 4, 4, 20, 20 gives a copy 20 wide and 20 + 8 = 28 high.
        int w = Content.GlyphRect.right, h = Content.GlyphRect.bottom + Content.GlyphRect.Height() / 2;
        if (Content.Control) {
            w = Content.Control->Width();
            h = Content.Control->Height();
        }
        copy_ = NewBitmap32(w, h);
        // What the canvas already shows is copied in first, so that see-through glyph pixels blend
        // with it and the copy can later go back as a whole.
        if (w > 0 && h > 0)
            BitBlt(copy_->Canvas()->Handle(), 0, 0, w, h, Canvas->Handle(), 0, 0, SRCCOPY);
        bitmap_ = copy_.get();
    }
    // Writes the whole copy back, so the canvas must outlive this object and must not be drawn on
    // in between: such drawing would be overwritten.
    ~PaintTarget() {
        if (copy_ && copy_->Width() > 0 && copy_->Height() > 0)
            BitBlt(canvas_->Handle(), 0, 0, copy_->Width(), copy_->Height(), copy_->Canvas()->Handle(), 0, 0,
                   SRCCOPY);
    }
    PaintTarget(const PaintTarget&) = delete;
    PaintTarget& operator=(const PaintTarget&) = delete;

    // nullptr when there is nothing to paint into (no cache yet).
    vcl::TBitmap* Bitmap() const { return bitmap_ && !bitmap_->Empty() ? bitmap_ : nullptr; }
    bool IsCache() const { return isCache_; }

private:
    // Not owned: it points at the skin's cache or at copy_.
    vcl::TBitmap* bitmap_ = nullptr;
    vcl::TCanvas* canvas_ = nullptr;
    std::unique_ptr<vcl::TBitmap> copy_;
    bool isCache_ = false;
};

bool Skinned(const TButtonGlyphContent& Content) {
    return Content.SkinData != nullptr && Content.SkinData->Skinned();
}

// Returns clNone when no grey is wanted. Grayed counts in the normal state only, so a hot or
// pressed button regains its colours, while a disabled button with dgGrayed is grey in any state.
// The colour is the section's, or the button face's when there is no skin or no section.
vcl::TColor GreyColour(const TButtonGlyphContent& Content) {
    const bool grey = (Content.State == 0 && Content.Grayed) ||
                      (!Content.Enabled && Content.DisabledKind.Contains(dgGrayed));
    if (!grey)
        return vcl::clNone;
    if (Skinned(Content))
        if (const TsGeneralData* section = Content.SkinData->Section())
            return vcl::TColor(section->Color);
    return vcl::TColor(vcl::ColorToRGB(vcl::clBtnFace));
}

// ---- Glyph bitmaps ----

void PaintGlyph32Cached(const TButtonGlyphContent& Content, vcl::TBitmap* Dest, const vcl::TRect& Frame) {
    // The size is the frame's and not GlyphRect's, so the glyph is not stretched to fit.
    const vcl::TRect dest(Content.GlyphRect.left, Content.GlyphRect.top,
                          Content.GlyphRect.left + Frame.Width(), Content.GlyphRect.top + Frame.Height());
    CopyByMaskImage(dest, Frame, Dest, Content.Reflected, Content.State == 0 ? Content.Blend : 0,
                    GreyColour(Content), false, EmptyBgCacheInfo, Content.Glyph);
}

// Works on its own copy of the frame, so scaling the alpha and greying leave the button's glyph as
// it was.
void PaintGlyph32OnCanvas(const TButtonGlyphContent& Content, vcl::TBitmap* Dest, const vcl::TRect& Frame) {
    TPNGGraphic png;
    png.SetPixelFormat(vcl::pf32bit);
    png.SetSize(Frame.Width(), Frame.Height());
    png.Reflected = Content.Reflected;
    for (int y = 0; y < Frame.Height(); ++y) {
        const auto* src = static_cast<const uint32_t*>(Content.Glyph->ScanLine(Frame.top + y)) + Frame.left;
        std::copy_n(src, Frame.Width(), static_cast<uint32_t*>(png.ScanLine(y)));
    }
    // A disabled, blended glyph is at least half see-through: a Blend of 20 becomes 50, while 70
    // stays 70. The result is used in the normal state only.
    int32_t blend = Content.Blend;
    if (!Content.Enabled && Content.DisabledKind.Contains(dgBlended))
        blend = std::max(50, blend);
    if (Content.State == 0 && blend > 0) {
        // Blend is the percentage seen through, as in the cached look.
        const int32_t keep = 100 - std::clamp(blend, 0, 100);
        // Only the alpha byte is scaled. A Blend of 30 keeps 70, so an alpha of 255 becomes 255 *
        // 70 / 100 = 178.
        for (int y = 0; y < png.Height(); ++y) {
            auto* row = static_cast<uint32_t*>(png.ScanLine(y));
            for (int x = 0; x < png.Width(); ++x)
                row[x] = (row[x] & 0xFFFFFFu) | (uint32_t((row[x] >> 24) * keep / 100) << 24);
        }
    }
    // Here the grey colour serves only as a yes or no; its value is not passed on.
    if (GreyColour(Content) != vcl::clNone)
        BitmapToGray(&png);
    Dest->Canvas()->Draw(Content.GlyphRect.left, Content.GlyphRect.top, &png);
}

void PaintGlyphBitmap(const TButtonGlyphContent& Content, vcl::TCanvas* Canvas) {
    vcl::TBitmap* glyph = Content.Glyph;
    // Must come before the pixel format is tested below, since it may turn a 32-bit glyph into a
    // 24-bit one and so change the branch taken.
    NormaliseGlyph(*glyph);
    // A count of 0 or less is taken as one frame, which also keeps the division below from
    // dividing by zero.
    const int32_t frames = std::max(Content.FrameCount, 1);
    PaintTarget target(Content, Canvas);
    vcl::TBitmap* dest = target.Bitmap();
    if (dest == nullptr)
        return;
    // Glyphs without alpha are handed over as the whole strip along with the frame count; no frame
    // is cut out here.
    if (glyph->PixelFormat() != vcl::pf32bit) {
        DrawGlyphWithEffects(glyph, dest, Content.GlyphRect, Content.Down ? 1 : 0, Content.Blend,
                             Content.State, Content.DisabledKind, Content.Enabled, frames);
        return;
    }
    const int32_t fw = glyph->Width() / frames;
    // A strip with fewer pixel columns than frames has no frame to show.
    if (fw < 1)
        return;
    // A state beyond the last frame shows the last one. In a strip 48 wide with 3 frames each is
    // 16 wide, so states 2 and 5 both start at 32; with a single frame each state starts at 0.
    const int32_t left = fw * std::clamp(Content.State, 0, frames - 1);
    const vcl::TRect frame(left, 0, left + fw, glyph->Height());
    if (target.IsCache())
        PaintGlyph32Cached(Content, dest, frame);
    else
        PaintGlyph32OnCanvas(Content, dest, frame);
}

// ---- Image lists ----

void PaintAlphaListImage(const TButtonGlyphContent& Content, TsAlphaImageList* List, vcl::TCanvas* Canvas) {
    int32_t blend = Content.State == 0 ? Content.Blend : 0;
    if (!Content.Enabled && Content.DisabledKind.Contains(dgBlended))
        blend = std::max(blend, 50);
    // Down moves the choice one frame on: a hot button (1) that is down asks for frame 2.
    const int32_t frame = (Content.Down ? 1 : 0) + Content.State;
    vcl::TBitmap* cache = Content.SkinData ? Content.SkinData->LookCache.get() : nullptr;
    // The cache is used only when the button is skinned. Without a skin a canvas is needed, and a
    // null one draws nothing.
    const bool intoCache = Skinned(Content) && cache && (Canvas == nullptr || Canvas == cache->Canvas());
    if (intoCache) {
        vcl::TSize size;
        DrawImageListGlyph(List, cache, Content.GlyphRect.left, Content.GlyphRect.top, Content.ImageIndex,
                           blend, GreyColour(Content), frame, Content.FrameCount, Content.Reflected, size);
        return;
    }
    if (Canvas == nullptr)
        return;
    DrawImageListGlyphDC(List, Canvas->Handle(), Content.GlyphRect.left, Content.GlyphRect.top,
                         Content.ImageIndex, blend, GreyColour(Content), frame, Content.FrameCount,
                         Content.Reflected);
}

// System colours are resolved to RGB here, because the key is later compared with real pixel
// values.
vcl::TColor ListKey(vcl::TCustomImageList* List) {
    return List->BkColor() == vcl::clNone ? KeyColour : vcl::TColor(vcl::ColorToRGB(List->BkColor()));
}

// The image on the list's background colour (the key colour when it has none).
std::unique_ptr<vcl::TBitmap> ListImage(vcl::TCustomImageList* List, int32_t Index) {
    auto image = NewBitmap32(List->Width(), List->Height());
    // A TColor holds blue in its high byte and a pixel holds red there, so the two are swapped:
    // clBlue, 0xFF0000, becomes the pixel 0x0000FF.
    const uint32_t fill = SwapRedBlue(uint32_t(ListKey(List)));
    for (int y = 0; y < image->Height(); ++y)
        std::fill_n(static_cast<uint32_t*>(image->ScanLine(y)), image->Width(), fill);
    List->Draw(image->Canvas(), 0, 0, Index, true);
    return image;
}

// Grey, but for the pixels of the key colour the image was drawn on: those stay see-through.
void GreyExceptKey(vcl::TBitmap& Image, vcl::TColor Key) {
    // The top byte is left out of the comparison, so whatever drawing left there cannot make a key
    // pixel look like part of the image.
    const uint32_t key = SwapRedBlue(uint32_t(Key)) & 0xFFFFFFu;
    for (int y = 0; y < Image.Height(); ++y) {
        auto* row = static_cast<uint32_t*>(Image.ScanLine(y));
        for (int x = 0; x < Image.Width(); ++x) {
            const uint32_t p = row[x];
            if ((p & 0xFFFFFFu) == key)
                continue;
            // The plain average of the three channels: 30, 60 and 90 give 60. The top byte is
            // kept.
            const uint32_t g = ((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF)) / 3;
            row[x] = (p & 0xFF000000u) | g << 16 | g << 8 | g;
        }
    }
}

void PaintPlainListImage(const TButtonGlyphContent& Content, vcl::TCustomImageList* List,
                         vcl::TCanvas* Canvas) {
    auto image = ListImage(List, Content.ImageIndex);
    PaintTarget target(Content, Canvas);
    vcl::TBitmap* dest = target.Bitmap();
    if (dest == nullptr)
        return;
    const int32_t x = Content.GlyphRect.left, y = Content.GlyphRect.top;
    const vcl::TRect all(0, 0, image->Width() - 1, image->Height() - 1);
    const bool greyDisabled = !Content.Enabled && Content.DisabledKind.Contains(dgGrayed);
    // Without a skin, Blend, Grayed and State have no effect; only the disabled grey does.
    if (!Skinned(Content)) {
        if (greyDisabled)
            GreyExceptKey(*image, ListKey(List));
        DrawMaskColored(dest, image.get(), x, KeyColour, y);
        return;
    }
    if (Content.Enabled) {
        // A hot button keeps its full colours even when Grayed is set.
        if (Content.State != 1 && Content.Grayed)
            GreyExceptKey(*image, ListKey(List));
        if (Content.State == 1 || Content.Blend < 1)
            DrawMaskColored(dest, image.get(), x, ListKey(List), y);
        else
            BlendBitmapKeyed(dest, x, y, KeyPixel, Content.Blend / 100.0, all, image.get());
        return;
    }
    if (greyDisabled)
        GreyExceptKey(*image, ListKey(List));
    // The disabled blend is a fixed half; Blend is not consulted.
    if (Content.DisabledKind.Contains(dgBlended))
        BlendBitmapKeyed(dest, x, y, KeyPixel, 0.5, all, image.get());
    else
        DrawMaskColored(dest, image.get(), x, ListKey(List), y);
}

} // namespace

void PaintButtonContent(vcl::TControl* Control, vcl::TCanvas* Canvas) {
    auto* source = dynamic_cast<IButtonGlyphSource*>(Control);
    if (source == nullptr)
        return;
    TButtonGlyphContent content = source->ButtonGlyphContent();
    // PaintTarget sizes its copy by the control, so a source that leaves it out gets the button
    // itself.
    if (content.Control == nullptr)
        content.Control = Control;
    PaintButtonContent(content, Canvas);
}

void PaintButtonContent(const TButtonGlyphContent& Content, vcl::TCanvas* Canvas) {
    // A usable glyph wins over the image list; a null or empty one falls through to it.
    if (Content.Glyph != nullptr && !Content.Glyph->Empty() && Content.Glyph->Width() > 0 &&
        Content.Glyph->Height() > 0) {
        PaintGlyphBitmap(Content, Canvas);
        return;
    }
    vcl::TCustomImageList* list = Content.Images;
    if (list == nullptr || Content.ImageIndex < 0 || Content.ImageIndex >= list->Count())
        return;
    if (auto* alpha = dynamic_cast<TsAlphaImageList*>(list))
        PaintAlphaListImage(Content, alpha, Canvas);
    else
        PaintPlainListImage(Content, list, Canvas);
}

void DrawButtonGlyph(const TButtonGlyphAdapter& Adapter, UINT ItemState, vcl::TBitmap* Bitmap,
                     int32_t ImageIndex) {
    if (Bitmap == nullptr || Bitmap->Empty() || ImageIndex < 0)
        return;
    vcl::TCustomImageList* list = Adapter.Images;
    const bool hot = ItemState != 0 && ItemState != ODS_DISABLED;
    // The hot list is used only if it holds the index; otherwise the normal list stays in use.
    if (hot && Adapter.HotImages != nullptr && ImageIndex < Adapter.HotImages->Count())
        list = Adapter.HotImages;
    if (list == nullptr || ImageIndex >= list->Count())
        return;
    const int32_t w = list->Width(), h = list->Height();
    int32_t x, y;
    if (Adapter.LeftGlyph) {
        x = 5;
        y = (Bitmap->Height() - h) / 2;
    } else {
        // A 16-pixel image in a bitmap 100 wide lands at 42 + 1 = 43, or at 35 with style 2.
        x = (Bitmap->Width() - w) / 2 + 1 - (Adapter.Style == 2 ? 8 : 0);
        int32_t room = Bitmap->Height();
        if (Adapter.ShowCaption) {
            vcl::TCanvas* canvas = Bitmap->Canvas();
            if (Adapter.Font)
                canvas->SetFont(Adapter.Font);
            // One line of text and 3 pixels are set aside. In a height of 40 with text 13 high, 24
            // remain, so an image 16 high starts at 4.
            room -= canvas->TextHeight("A") + 3;
        }
        y = (room - h) / 2;
    }
    if ((ItemState & (ODS_SELECTED | 8)) != 0) {
        ++x;
        ++y;
    }
    if (dynamic_cast<TsAlphaImageList*>(list) != nullptr) {
        // 0x40 is tested first, so with both bits set frame 1 is shown.
        const int32_t frame = (ItemState & 0x40) ? 1 : (ItemState & 8) ? 2 : 0;
        vcl::TSize size;
        DrawImageListGlyph(list, Bitmap, x, y, ImageIndex, 0, vcl::clNone, frame, Adapter.FrameCount, false,
                           size);
        return;
    }
    auto image = ListImage(list, ImageIndex);
    DrawMaskColored(Bitmap, image.get(), x, ListKey(list), y);
}

vcl::TStringList* SkipClassList() {
    return g_skipClasses.get();
}

// Sorting is switched on before the names go in, so each one is inserted in order. A second call
// replaces the list, and pointers taken from SkipClassList before it are then invalid.
void sGlyphPainterStartup() {
    g_skipClasses = std::make_unique<vcl::TStringList>();
    g_skipClasses->SetSorted(true);
    g_skipClasses->Add("TApplication");
    g_skipClasses->Add("TfcPopup");
}

// Frees the list; pointers handed out earlier must not be used after this.
void sGlyphPainterFinalize() {
    g_skipClasses.reset();
}

} // namespace skin
