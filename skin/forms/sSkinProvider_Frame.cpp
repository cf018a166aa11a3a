// The frame cache: the whole window image of the form painted once into SkinData's LookCache and copied to
// the screen in a few block transfers. A rebuild happens only while LookStale is set.
#include "skin/forms/sSkinProvider.h"

#include <algorithm>
#include <vector>

#include "platform/vcl/Menus.h"
#include "skin/core/acUtils.h"
#include "skin/core/sMaskData.h"
#include "skin/core/sMessages.h"
#include "skin/core/sSkinManager.h"
#include "skin/core/sVclUtils.h"
#include "skin/core/sVclUtils_Output.h"
#include "skin/core/sVclUtils_PaintControls.h"
#include "skin/forms/sSkinProvider_Frame.h"
#include "skin/render/acBackground.h"
#include "skin/render/acGlow.h"
#include "skin/render/acMaskPaint.h"

namespace skin {

namespace {

// The bitmap must be pf32bit, because the row is read as one uint32_t per pixel. Y is not checked
// here, so callers cut it to the bitmap's height first.
uint32_t* PixelRow(vcl::TBitmap* Bitmap, int32_t Y) {
    return static_cast<uint32_t*>(Bitmap->ScanLine(Y));
}

std::unique_ptr<vcl::TBitmap> NewBitmap32(int32_t Width, int32_t Height) {
    auto bitmap = std::make_unique<vcl::TBitmap>();
    bitmap->SetPixelFormat(vcl::pf32bit);
    bitmap->SetSize(Width, Height);
    return bitmap;
}

int32_t LimitedState(int32_t Look, const TsGeneralData* Section) {
    // A missing section counts as one state, so the answer is then 0. With 2 states a Look of 5
    // gives 1; with 0 states min(Look, -1) falls to -1 and is raised to 0.
    const int32_t states = Section ? Section->States : 1;
    return std::max(0, std::min(Look, states - 1));
}

const TsGeneralData* SectionOf(TsSkinManager* Manager, int32_t Index) {
    if (!Manager || !Manager->IsValidSectionIndex(Index))
        return nullptr;
    // Points into the manager's own tables, so the caller must not free it or keep it beyond the
    // paint.
    return &Manager->Tables().Sections[size_t(Index)];
}

// Mixes two colour values half and half, channel by channel.
vcl::TColor HalfMix(vcl::TColor A, vcl::TColor B) {
    // System colours are turned into real RGB values first, since their codes cannot be mixed.
    // Each channel rounds down, so 255 and 0 give 127, and the top byte stays 0.
    const uint32_t a = uint32_t(vcl::ColorToRGB(A)), b = uint32_t(vcl::ColorToRGB(B));
    uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8)
        result |= ((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) / 2) << shift;
    return vcl::TColor(result);
}

void CopyBits(HDC Dest, int32_t X, int32_t Y, int32_t Width, int32_t Height, HDC Source, int32_t SrcX,
              int32_t SrcY) {
    // Callers pass differences such as h - top - bottom, which fall to zero or below in a very
    // small window; such strips are dropped here, so the callers need no check of their own.
    if (Width > 0 && Height > 0)
        BitBlt(Dest, X, Y, Width, Height, Source, SrcX, SrcY, SRCCOPY);
}

// The automatic icon size for a band height.
int32_t AutoIconSize(int32_t Band) {
    // A band of 8 gives 1, one of 9 to 16 gives 8, and anything higher gives 16.
    if (Band <= 8)
        return 1;
    return Band <= 16 ? 8 : 16;
}

// Src over Dest at (X, Y): 32-bit sources blended by their alpha, others through the key colour.
void PutGlyph(vcl::TBitmap* Dest, vcl::TBitmap* Glyph, const vcl::TRect& Box) {
    // Asked of the glyph itself, since the copy made next is 32-bit whatever the glyph was.
    const bool alpha = Glyph->PixelFormat() == vcl::pf32bit;
    auto src = NewBitmap32(Glyph->Width(), Glyph->Height());
    src->Canvas()->Draw(0, 0, Glyph);
    const int32_t w = Box.Width(), h = Box.Height();
    if (w <= 0 || h <= 0 || src->Width() <= 0 || src->Height() <= 0)
        return;
    for (int32_t y = 0; y < h; ++y) {
        const int32_t dy = Box.top + y;
        // Rows and columns are cut one by one, so Box may lie partly outside the bitmap without
        // shifting the part that shows.
        if (dy < 0 || dy >= Dest->Height())
            continue;
        uint32_t* out = PixelRow(Dest, dy);
        // The nearest source row is taken, without smoothing: for a glyph 16 high in a box 8 high,
        // row 3 reads source row 3 * 16 / 8 = 6.
        const uint32_t* in = PixelRow(src.get(), y * src->Height() / h);
        for (int32_t x = 0; x < w; ++x) {
            const int32_t dx = Box.left + x;
            if (dx < 0 || dx >= Dest->Width())
                continue;
            const uint32_t s = in[x * src->Width() / w];
            if (!alpha) {
                // Pixels in the key colour leave the destination as it is; the others replace it
                // and become opaque.
                if ((s & 0xFFFFFF) != 0xFF00FF)
                    out[dx] = s | 0xFF000000u;
                continue;
            }
            const uint32_t a = s >> 24, d = out[dx];
            uint32_t mixed = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                // The source colour is weighted by its alpha here, so the glyph is expected not to
                // be premultiplied. A channel of 200 with alpha 128 over 100 gives (200 * 128 +
                // 100 * 127) / 255 = 150. The result is opaque.
                const uint32_t c = ((s >> shift & 0xFF) * a + (d >> shift & 0xFF) * (255 - a)) / 255;
                mixed |= c << shift;
            }
            out[dx] = mixed;
        }
    }
}

// The font the system draws captions in, at its own height, in the form font's character set.
void UseCaptionFont(vcl::TFont* Font, vcl::TFont* FormFont) {
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    // On failure the font stays as the caller set it. On success name, height, style and character
    // set are replaced, while the colour is left alone.
    if (!SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return;
    const LOGFONTA& lf = metrics.lfCaptionFont;
    Font->SetName(lf.lfFaceName);
    Font->SetHeight(lf.lfHeight);
    // Built from an empty set, so an underline or other style of the font assigned earlier does
    // not carry over.
    vcl::TFontStyles style;
    if (lf.lfWeight >= FW_BOLD)
        style.Include(vcl::fsBold);
    if (lf.lfItalic)
        style.Include(vcl::fsItalic);
    Font->SetStyle(style);
    Font->SetCharset(FormFont->Charset());
}

// Runs on the cache's DC, restoring the DC's state after.
class TacSavedDC {
public:
    // The level returned by SaveDC is kept, so the destructor goes back to exactly that state even
    // if more saves were made on the DC since. The DC must outlive this object.
    explicit TacSavedDC(HDC DC) : dc_(DC), saved_(SaveDC(DC)) {}
    ~TacSavedDC() { RestoreDC(dc_, saved_); }
    TacSavedDC(const TacSavedDC&) = delete;
    TacSavedDC& operator=(const TacSavedDC&) = delete;

private:
    HDC dc_;
    int saved_;
};

// Puts back, when it goes, every pixel of Area (cut to the bitmap) that lies outside Keep.
class TacPixelKeeper {
public:
    TacPixelKeeper(vcl::TBitmap* Bitmap, const vcl::TRect& Area, const vcl::TRect& Keep)
        : bitmap_(Bitmap), keep_(Keep),
          area_(std::max<LONG>(Area.left, 0), std::max<LONG>(Area.top, 0),
                std::min<LONG>(Area.right, Bitmap->Width()), std::min<LONG>(Area.bottom, Bitmap->Height())) {
        // The whole cut area is saved row by row, pixels inside Keep included, which lets the
        // destructor find each pixel by a plain running index.
        for (int32_t y = area_.top; y < area_.bottom; ++y) {
            const uint32_t* row = PixelRow(bitmap_, y);
            saved_.insert(saved_.end(), row + area_.left, row + area_.right);
        }
    }
    ~TacPixelKeeper() {
        size_t i = 0;
        for (int32_t y = area_.top; y < area_.bottom; ++y) {
            uint32_t* row = PixelRow(bitmap_, y);
            // The index advances for kept pixels too; otherwise it would fall out of step with the
            // saved order. The bitmap must still exist at its old size here.
            for (int32_t x = area_.left; x < area_.right; ++x, ++i)
                if (!keep_.Contains(POINT{x, y}))
                    row[x] = saved_[i];
        }
    }
    TacPixelKeeper(const TacPixelKeeper&) = delete;
    TacPixelKeeper& operator=(const TacPixelKeeper&) = delete;

private:
    vcl::TBitmap* bitmap_;
    vcl::TRect keep_;
    vcl::TRect area_;
    std::vector<uint32_t> saved_;
};

// Holds the DC of the entire window, frame included, and gives it back when it goes. Handle() is
// null when the system gave none, so callers test it before painting.
class TacWindowDC {
public:
    explicit TacWindowDC(HWND Wnd) : wnd_(Wnd), dc_(GetWindowDC(Wnd)) {}
    ~TacWindowDC() {
        if (dc_)
            ReleaseDC(wnd_, dc_);
    }
    TacWindowDC(const TacWindowDC&) = delete;
    TacWindowDC& operator=(const TacWindowDC&) = delete;
    HDC Handle() const { return dc_; }

private:
    HWND wnd_;
    HDC dc_;
};

bool HasFullCaption(HWND Wnd) {
    // WS_CAPTION is made of two style bits, and WS_BORDER alone is one of them. Testing for
    // non-zero would take a merely bordered window for one with a caption.
    return (GetWindowLongA(Wnd, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
}

bool HasThickFrame(HWND Wnd) {
    return (GetWindowLongA(Wnd, GWL_STYLE) & WS_THICKFRAME) != 0;
}

bool HasWindowRegion(HWND Wnd) {
    // GetWindowRgn copies into an existing region, so an empty one is made for it and deleted
    // afterwards. It answers ERROR when the window has no region.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    const bool has = GetWindowRgn(Wnd, region) != ERROR;
    DeleteObject(region);
    return has;
}

} // namespace

// ---- Caption text layout ----

vcl::TRect LayoutCaptionText(const vcl::TRect& Box, int32_t TextHeight, int32_t CaptionWidth,
                             int32_t AddedWidth, vcl::TAlignment Alignment, bool RightToLeftAlignment) {
    vcl::TRect r = Box;
    // Centres a row of the text's height in the box: a box from 2 to 30 and a text height of 16
    // give a row from 8 to 24.
    r.top += (r.Height() - TextHeight) / 2;
    r.bottom = r.top + TextHeight;
    vcl::TAlignment alignment = Alignment;
    // Right-to-left forms swap left and right, while centred text stays centred.
    if (RightToLeftAlignment && alignment != vcl::taCenter)
        alignment = alignment == vcl::taLeftJustify ? vcl::taRightJustify : vcl::taLeftJustify;
    // The 4 is the gap PaintCaptionText leaves between the main and the added caption. A caption
    // of 100 with 40 added needs 144.
    const int32_t sum = CaptionWidth + AddedWidth + 4;
    // In a box from 0 to 300, a sum of 144 starts at 156. A sum that does not fit leaves the left
    // edge alone, so the start of the text stays visible and its end is cut.
    if (alignment == vcl::taRightJustify) {
        if (sum < r.Width())
            r.left = r.right - sum;
    } else if (alignment == vcl::taCenter) {
        // In a box from 0 to 300, a sum of 144 starts at (300 - 144) / 2 = 78. The max keeps a
        // text wider than the box from starting before it.
        r.left = std::max(r.left, r.left + (r.Width() - sum) / 2);
        // The row ends with the main caption, here at 78 + 100 = 178; the caller places the added
        // text after it, in the space the sum reserved.
        r.right = std::min(r.left + CaptionWidth, r.right);
    }
    return r;
}

// ---- Frame cache ----

int32_t TsSkinProvider::FrameState() const {
    return LimitedState(ActiveLook, SkinData()->Section());
}

// The bitmap object stays and only its size drops to zero. BlitFrame takes a width of 0 as a sign
// to rebuild, and PaintFrameTo copies nothing from such a cache.
void TsSkinProvider::EmptyFrameCache() {
    if (SkinData()->LookCache)
        SkinData()->LookCache->SetSize(0, 0);
    SkinData()->LookStale = true;
}

// Both glows belong to the one text and place in CaptionGlowText and CaptionGlowRect, so they go
// together when either changes.
void TsSkinProvider::DropCaptionGlows() {
    CaptionGlowActive.reset();
    CaptionGlowInactive.reset();
}

// Makes the cache on first use and rebuilds it when it is stale. While the form is being created
// or blend-moved, or has no skin section, it returns early; the cache may then still be null, so
// callers test it afterwards.
void TsSkinProvider::PaintFrameCache() {
    vcl::TCustomForm* form = Form();
    TsCommonData& data = *SkinData();
    if (!form || form->ControlState().Contains(vcl::csCreating) || (FormStateBits & fsbBlendMoving) ||
        data.SectionIndex < 0)
        return;
    const int32_t w = FrameImageWidth();
    // A minimized form other than the main form gets an image of its title alone: an inner frame
    // of 4 and a band of 26 give 4 + 26 + 2 = 32 rows.
    const bool iconicOther = IsIconic() && form != vcl::Application->MainForm();
    const int32_t h = iconicOther ? InnerFrameWidthOf(false) + CaptionBandHeight(true) + 2 : form->Height();
    if (!data.LookCache) {
        data.LookCache = NewBitmap32(w, h);
        data.UpdateTransparency(false);
        // Done once, when the cache is made, and not at each rebuild.
        for (int i = 0; i < form->ControlCount(); ++i)
            PerformSkinCommand(form->Controls(i), SCMD_GETSKINFLAGS, 1);
    }
    if (data.LookStale)
        RebuildFrameCache(w, h, iconicOther);
    data.SetUpdating(false);
}

// Paints in layers from the bottom up: background, grip, title bar, menu line, caption text,
// buttons. The later layers read the cache as their own background, so changing the order changes
// what shows through them.
void TsSkinProvider::RebuildFrameCache(int32_t W, int32_t H, bool IconicOther) {
    vcl::TCustomForm* form = Form();
    TsCommonData& data = *SkinData();
    TsSkinManager* manager = data.SkinManager();
    vcl::TBitmap* cache = data.LookCache.get();
    // The client area copies from this image, so it is out of date from here until PaintClient
    // clears the flag.
    ClientDirty = 1;
    cache->SetSize(W, H);
    const vcl::TRect m = GetShadowMargins();
    // The skin is painted inside the shadow margins: a width of 420 with margins of 10 gives a
    // frame from 10 to 410.
    const vcl::TRect frame(m.left, m.top, W - m.right, H - m.bottom);
    if (manager && manager->IsValidSectionIndex(data.SectionIndex)) {
        const int32_t state = FrameState();
        TBgCacheInfo bg;
        // A form placed inside another control has the parent's background under it, asked for at
        // the form's own position there.
        if (vcl::TWinControl* parent = form->Parent()) {
            TParentBgRequest request;
            request.OffsetX = form->Left();
            request.OffsetY = form->Top();
            RequestCtrlBackground(request, parent, false);
            bg = BgRequestToCacheInfo(request);
        }
        // In the plain look a flat fill covers the caption, border and menu rows plus one row. The
        // client is left out because PaintClient fills it with the same colour itself.
        if (data.StateBits & sbPlainLook) {
            FillRectOpaque(
                cache,
                vcl::TRect(0, 0, W,
                           CaptionBandHeight(true) + BorderSize(true) + MenuRowCount() * MenuRowHeight() + 1),
                SkinnedFormColor());
            vcl::TRect inner;
            PaintSkinBorder(cache->Canvas()->Handle(), frame, BorderSize(true), inner, state, data);
        } else if (IsFramed() || form->Parent()) {
            PaintCtrlItem(data, bg, data.HotPatternMask, data.PatternMask, 0, cache,
                          vcl::TPoint(form->Left(), form->Top()), frame, state);
        } else {
            PaintSectionBg(data.SectionIndex, data.SkinSection(), bg, 0xFF00FF, -1, -1, manager, cache,
                           vcl::TPoint(form->Left(), form->Top()), frame, state);
        }
        if (GripVisible() && data.IsStateDependent()) {
            data.LookStale = false;
            // A null DC makes PaintGrip draw into the cache instead of onto a window.
            PaintGrip(nullptr, vcl::TPoint(0, 0));
        }
        PaintTitleBar(IconicOther);
        if (HasMenuLine() && MenuHasVisibleItems() && MenuRowHeight() > 0 && DrawNonClientArea() &&
            manager->SkinnedPopups())
            PaintMenuLine();
        PaintCaptionText();
        if (CaptionBandHeight(true) != 0 && DrawNonClientArea()) {
            // The strip must be saved before the buttons are painted, so that it holds the bare
            // title background under them.
            SaveButtonStrip();
            PaintCaptionButtons();
        }
    }
    MenuDirty = 0;
    // Cleared before the form's own OnPaint runs: if the handler leads back into PaintFrameCache,
    // the image counts as current and no second rebuild starts inside this one.
    data.LookStale = false;
    PaintFormOnPaintIntoCache();
    FramePainted = 1;
}

// What the form paints itself in OnPaint lands in the cache at the client's place.
void TsSkinProvider::PaintFormOnPaintIntoCache() {
    vcl::TCustomForm* form = Form();
    if (!form->OnPaint || !SkinData()->IsStateDependent())
        return;
    vcl::TCanvas* canvas = form->Canvas();
    HDC cacheDC = SkinData()->LookCache->Canvas()->Handle();
    // Handle() would create a handle on a canvas that has none, so it is asked for only when one
    // exists.
    const HDC old = canvas->HandleAllocated() ? canvas->Handle() : nullptr;
    TacSavedDC saved(cacheDC);
    // Moves the origin so that the handler's (0, 0) is the client's top left corner in the image.
    // The saved DC state takes this back, along with whatever the handler selects.
    SetViewportOrgEx(cacheDC, ClientOffsetX(), ClientOffsetY(), nullptr);
    canvas->SetHandle(cacheDC);
    form->OnPaint(form);
    canvas->SetHandle(old);
}

vcl::TBitmap* TsSkinProvider::FrameCache() const {
    return SkinData()->LookCache.get();
}

// Painters using this background take positions counted from the client's origin, which is why
// callers subtract bg.X and bg.Y. With a client offset of 8, column 0 of the cache is passed as
// -8.
TBgCacheInfo TsSkinProvider::CacheAsBackground() const {
    return InitBgCacheInfo(FrameCache(), ClientOffsetX(), ClientOffsetY());
}

// ---- Title bar ----

void TsSkinProvider::PaintTitleBar(bool IconicOther) {
    if (CaptionBandHeight(true) == 0 || !DrawNonClientArea())
        return;
    TsSkinManager* manager = SkinData()->SkinManager();
    vcl::TBitmap* cache = FrameCache();
    const vcl::TRect m = GetShadowMargins();
    // The index is looked up once and kept. A section that was not found leaves it negative, so
    // the search is repeated at the next paint.
    if (TitleSectionIndex < 0)
        TitleSectionIndex = manager->FindSectionIndex(TitleSectionName());
    const TBgCacheInfo bg = CacheAsBackground();
    if (const TsGeneralData* title = SectionOf(manager, TitleSectionIndex)) {
        const int32_t w = cache->Width(), h = cache->Height();
        const int32_t titleBottom = InnerFrameWidthOf(false) + CaptionBandHeight(true) + m.top;
        // For a minimized form other than the main one the whole image is title, so the section
        // fills it down to the bottom margin.
        const vcl::TRect r = IconicOther ? vcl::TRect(m.left, m.top, w - m.right, h - m.bottom)
                                         : vcl::TRect(m.left, m.top, w - m.right, titleBottom);
        PaintSectionItem(TitleSectionIndex, TitleSectionName(), bg, -1, -1, manager, cache,
                         vcl::TPoint(r.left - bg.X, r.top - bg.Y), r, LimitedState(ActiveLook, title), 1);
    }
    PaintCaptionIcon();
    // The rest paints the mask behind the caption buttons, which is not needed when the form shows
    // none.
    if (!VisibleClose() && !VisibleMax() && !VisibleMin() && !Form()->BorderIcons().Contains(vcl::biHelp))
        return;
    const int32_t mask =
        manager->FindMaskIndex(SkinData()->SectionIndex, SkinData()->SkinSection(), "TITLEBAR");
    if (!manager->IsValidMaskIndex(mask))
        return;
    const TsMaskData& titleBar = manager->Tables().Masks[size_t(mask)];
    // Reaches left far enough for the buttons and both end pieces of the mask: with an image of
    // 400, buttons of 90 and pieces of 10 it starts at 400 - (20 + 90) = 290.
    const vcl::TRect r(FrameImageWidth() - (2 * MaskFrameWidth(titleBar) + ButtonsWidth()), 0, cache->Width(),
                       CaptionBandHeight(true) + InnerFrameWidthOf(false));
    PaintSkinMask(cache, r, 0, bg, titleBar, FrameState(), 0);
}

void TsSkinProvider::PaintCaptionIcon() {
    if (!ShowsCaptionIcon())
        return;
    vcl::TBitmap* cache = FrameCache();
    vcl::TRect box = IconRect();
    vcl::TBitmap* glyph = TitleIcon()->Glyph();
    // A glyph set on the title icon goes before any window icon.
    if (!glyph->Empty()) {
        // Width and Height of the title icon apply to glyphs without alpha, and 0 means automatic:
        // a title band of 20 gives AutoIconSize(18) = 16. A 32-bit glyph keeps its own size.
        if (glyph->PixelFormat() != vcl::pf32bit) {
            const int32_t automatic = AutoIconSize(TitleBandHeight() - 2);
            box.right = box.left + (TitleIcon()->Width ? TitleIcon()->Width : automatic);
            box.bottom = box.top + (TitleIcon()->Height ? TitleIcon()->Height : automatic);
        } else {
            box.right = box.left + glyph->Width();
            box.bottom = box.top + glyph->Height();
        }
        PutGlyph(cache, glyph, box);
        return;
    }
    // Cut to the bitmap, since the rows below are read and written directly. The icon itself is
    // drawn at its uncut place, so cutting does not move it.
    box = vcl::TRect(std::max(0, box.left), std::max(0, box.top), std::min(box.right, cache->Width()),
                     std::min(box.bottom, cache->Height()));
    if (box.Width() <= 0 || box.Height() <= 0)
        return;
    std::vector<uint32_t> saved;
    for (int32_t y = box.top; y < box.bottom; ++y) {
        const uint32_t* row = PixelRow(cache, y);
        saved.insert(saved.end(), row + box.left, row + box.right);
    }
    const vcl::TRect icon = IconRect();
    DrawIconEx(cache->Canvas()->Handle(), icon.left, icon.top, CaptionIconHandle(), IconWidth(), IconHeight(),
               0, nullptr, DI_NORMAL);
    size_t i = 0;
    for (int32_t y = box.top; y < box.bottom; ++y) {
        uint32_t* row = PixelRow(cache, y);
        for (int32_t x = box.left; x < box.right; ++x, ++i) {
            // GDI drawing does not keep the alpha byte reliable, so it is settled by comparing
            // colours: a pixel whose colour did not change gets its old value back with its alpha,
            // and a changed one becomes opaque.
            if ((row[x] & 0xFFFFFF) == (saved[i] & 0xFFFFFF))
                row[x] = saved[i];
            else
                row[x] |= 0xFF000000u;
        }
    }
}

// Tries the form's icon, then the application window's, then the program's own by height, then the
// system's default. The handle is borrowed, so the caller must not destroy it.
HICON TsSkinProvider::CaptionIconHandle() const {
    vcl::TCustomForm* form = Form();
    if (!form->Icon()->Empty())
        return form->Icon()->Handle();
    if (vcl::Application->Handle()) {
        if (auto icon =
                reinterpret_cast<HICON>(SendMessageA(vcl::Application->Handle(), WM_GETICON, ICON_SMALL2, 0)))
            return icon;
    }
    // Heights above 16 look at the large icon alone; if it is null, the system icon is used
    // without trying the small one.
    if (HICON own = IconHeight() > 16 ? AppLargeIcon : AppSmallIcon)
        return own;
    return LoadIconA(nullptr, IDI_APPLICATION);
}

// ---- Caption text ----

vcl::TRect TsSkinProvider::CaptionTextBox() {
    TsSkinManager* manager = SkinData()->SkinManager();
    const TsSkinData& global = manager->Tables().SkinData;
    const vcl::TRect m = GetShadowMargins();
    vcl::TRect box;
    // Needs the cache to exist, as the right edge comes from its width. With a frame of 8, an icon
    // of 16, a valid caption section and no margin or BILeft, the text starts at 8 + 16 + 2 + 4 =
    // 30.
    box.left = FrameWidthOf(true) + (ShowsCaptionIcon() ? IconRect().Width() : 0) + global.BILeft + m.left +
               (manager->IsValidSectionIndex(CaptionSectionIndex) ? 2 : 0) + 4;
    box.right = FrameCache()->Width() - ButtonsWidth() - m.right - 12;
    box.bottom = InnerFrameWidthOf(false) + CaptionBandHeight(true) + m.top;
    box.top = m.top + (IsZoomed() ? 3 : 2);
    return box;
}

void TsSkinProvider::PaintCaptionText() {
    if (CaptionBandHeight(true) == 0 || !DrawNonClientArea())
        return;
    vcl::TCustomForm* form = Form();
    vcl::TBitmap* cache = FrameCache();
    const vcl::TRect box = CaptionTextBox();
    if (box.Width() <= 0 || box.Height() <= 0)
        return;
    vcl::TCanvas* canvas = cache->Canvas();
    HDC dc = canvas->Handle();
    TacSavedDC saved(dc);
    // Text longer than its slot cannot run into the buttons or the frame, because drawing is
    // clipped to the box.
    IntersectClipRect(dc, box.left, box.top, box.right, box.bottom);
    SetBkMode(dc, TRANSPARENT);
    canvas->Brush()->SetStyle(vcl::bsClear);

    const bool showMain = AddedTitle()->ShowMainCaption();
    const vcl::AnsiString added = AddedTitle()->Text();
    canvas->Font()->Assign(AddedTitle()->Font());
    // Measured while the canvas still holds the added title's font; the caption font chosen below
    // would give another width.
    int32_t addedWidth = added.empty() ? 0 : canvas->TextWidth(added);
    vcl::AnsiString mainText = added;
    if (showMain) {
        UseCaptionFont(canvas->Font(), form->Font());
        mainText = form->Caption();
    } else {
        // The added text now stands in the main caption's place, so no second width may be
        // reserved for it.
        addedWidth = 0;
    }
    const int32_t mainWidth = canvas->TextWidth(mainText);
    // A fixed sample is measured, so the row height does not depend on the caption, which may be
    // empty.
    const int32_t textHeight = canvas->TextHeight("Wy");
    const vcl::TRect row = LayoutCaptionText(box, textHeight, mainWidth, addedWidth, CaptionAlignment(),
                                             form->UseRightToLeftAlignment());
    uint32_t flags = DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER;
    if (form->UseRightToLeftReading())
        flags |= DT_RTLREADING;

    int32_t next = row.left;
    if (!mainText.empty()) {
        vcl::TRect measured = row;
        // DT_CALCRECT draws nothing and shrinks the rectangle to the text's extent. The row's top
        // and bottom are put back after it, as that call changes the height as well.
        DrawTextStr(dc, mainText, measured, flags | DT_CALCRECT);
        measured.top = row.top;
        measured.bottom = row.bottom;
        // Drawn cut to its row, so a long caption ends in an ellipsis inside the box.
        const vcl::TRect slot(std::max(measured.left, box.left), row.top, std::min(measured.right, row.right),
                              row.bottom);
        if (showMain)
            DrawMainCaption(mainText, slot, flags);
        else
            DrawAddedCaption(mainText, slot, flags);
        next = slot.right;
    }
    if (!showMain || added.empty())
        return;
    // Leaves a gap of 4 before the text and 4 spare columns after it: with the caption ending at
    // 130 and 40 added, the slot runs from 134 to 178, or to the box's edge if that comes first.
    vcl::TRect slot(next + 4, row.top, std::min(next + 4 + addedWidth + 4, box.right), row.bottom);
    // When the box leaves 4 columns or fewer, the added text is dropped.
    if (slot.Width() > 4)
        DrawAddedCaption(added, slot, flags);
}

void TsSkinProvider::DrawMainCaption(const vcl::AnsiString& Text, const vcl::TRect& Slot, uint32_t Flags) {
    TsSkinManager* manager = SkinData()->SkinManager();
    vcl::TBitmap* cache = FrameCache();
    // The title section gives the text its colours and glow unless the skin has a valid caption
    // section, which then also paints a plate behind the text.
    int32_t section = TitleSectionIndex;
    if (const TsGeneralData* caption = SectionOf(manager, CaptionSectionIndex)) {
        section = CaptionSectionIndex;
        vcl::TRect under = Slot;
        // The plate stands out 4 columns and 2 rows beyond the text on each side.
        under.Inflate(4, 2);
        const TBgCacheInfo bg = CacheAsBackground();
        PaintSectionItem(CaptionSectionIndex, "CAPTION", bg, -1, -1, manager, cache,
                         vcl::TPoint(under.left - bg.X, under.top - bg.Y), under,
                         LimitedState(ActiveLook, caption), 1);
    }
    const TsGeneralData* data = SectionOf(manager, section);
    if (!data)
        return;
    if (!NoLayeredEffects) {
        // The stored glows fit one text at one place, so a change of either drops both before the
        // new values are noted.
        if (Text != CaptionGlowText || Slot != CaptionGlowRect) {
            DropCaptionGlows();
            CaptionGlowText = Text;
            CaptionGlowRect = Slot;
        }
        const bool active = ActiveLook != 0;
        const int32_t size = active ? data->HGSize : data->GSize;
        if (size > 0) {
            // The glow spreads past the text by its size; the caption keeps to its box all the same.
            vcl::TRect spread = Slot;
            spread.Inflate(size + 4, size + 4);
            // The keeper ends with this block, right after the glow is drawn, and puts back what
            // spilled outside the caption box. It must be made before the glow, while those pixels
            // are still untouched.
            const TacPixelKeeper keeper(cache, spread, CaptionTextBox());
            DrawTextGlow(cache, Text, Slot, active ? CaptionGlowActive : CaptionGlowInactive,
                         vcl::TColor(active ? data->HGCol : data->GCol), size, 15, Flags);
        }
    }
    // Drawn last, so the letters lie on top of the plate and the glow.
    DrawSectionText(cache->Canvas(), Text, Form()->Enabled(), manager, ActiveLook, section, Flags, Slot);
}

void TsSkinProvider::DrawAddedCaption(const vcl::AnsiString& Text, const vcl::TRect& Slot, uint32_t Flags) {
    TsSkinManager* manager = SkinData()->SkinManager();
    vcl::TCanvas* canvas = FrameCache()->Canvas();
    // Assigned again because the canvas may still hold the caption font from the main text.
    canvas->Font()->Assign(AddedTitle()->Font());
    const TsGeneralData* title = SectionOf(manager, TitleSectionIndex);
    const vcl::TColor own = AddedTitle()->Font()->Color();
    const bool active = ActiveLook != 0;
    vcl::TColor color = own;
    // These two colours count as no choice of the user's, so the title section's colour for the
    // current look replaces them. Without a title section the font's own colour stays.
    if (own == vcl::clNone || own == vcl::clWindowText) {
        if (title)
            color = vcl::TColor(active ? title->HotFontColor : title->FontColor);
    } else if (!active && title) {
        // A chosen colour is used unchanged on an active form and fades halfway to the section's
        // normal font colour on an inactive one.
        color = HalfMix(own, vcl::TColor(title->FontColor));
    }
    canvas->Font()->SetColor(color);
    HDC dc = canvas->Handle();
    // The canvas passes a colour change alone on to its DC only at its next font selection.
    SetTextColor(dc, vcl::ColorToRGB(color));
    vcl::TRect r = Slot;
    DrawTextStr(dc, Text, r, Flags);
}

// ---- Menu line ----

void TsSkinProvider::PaintMenuLine() {
    vcl::TCustomForm* form = Form();
    TsSkinManager* manager = SkinData()->SkinManager();
    vcl::TBitmap* cache = FrameCache();
    const vcl::TRect m = GetShadowMargins();
    const int32_t w = FrameImageWidth();
    const int32_t titleBottom = InnerFrameWidthOf(false) + CaptionBandHeight(true) + m.top;
    const int32_t rows = MenuRowCount(), rowHeight = MenuRowHeight();
    // One row more than the menu itself needs: a title ending at 30 with 2 menu rows of 20 gives a
    // band from 30 to 71.
    const vcl::TRect band(m.left, titleBottom, w - m.right, titleBottom + rows * rowHeight + 1);
    const int32_t section = manager->FindSectionIndex(MenuLineSectionName());
    if (manager->IsValidSectionIndex(section)) {
        const TBgCacheInfo bg = CacheAsBackground();
        PaintSectionItem(section, MenuLineSectionName(), bg, -1, -1, manager, cache,
                         vcl::TPoint(band.left - bg.X, band.top - bg.Y), band, 0, 1);
    }
    if (!MenuBandBmp)
        MenuBandBmp = NewBitmap32(0, 0);
    MenuBandBmp->SetPixelFormat(vcl::pf32bit);
    MenuBandBmp->SetSize(w - m.left - m.right, rows * rowHeight + 1);
    // Taken before the items are drawn, so this copy holds the bare band. Its source is counted
    // back from the client's top by the menu rows, the border width and one row.
    CopyBits(MenuBandBmp->Canvas()->Handle(), 0, 0, MenuBandBmp->Width(), MenuBandBmp->Height(),
             cache->Canvas()->Handle(), ClientOffsetX() - form->BorderWidth(),
             ClientOffsetY() - rows * rowHeight - form->BorderWidth() - 1);
    PaintMenuItems();
}

// Every visible top item of the main menu draws itself through its advanced draw handler, at the place the
// menu bar gives it, moved into the image.
void TsSkinProvider::PaintMenuItems() {
    vcl::TCustomForm* form = Form();
    auto* menu = dynamic_cast<vcl::TMainMenu*>(form->MenuComponent());
    if (!menu || !form->HandleAllocated())
        return;
    const vcl::TRect m = GetShadowMargins();
    // GetMenuItemRect answers in screen coordinates. Taking off the window's corner and adding the
    // shadow margin turns them into image coordinates: an item at 208 in a window at 200 with a
    // margin of 10 lands at 18.
    vcl::TRect window;
    GetWindowRect(form->Handle(), &window);
    vcl::TCanvas* canvas = FrameCache()->Canvas();
    vcl::TOwnerDrawState state;
    state.Include(vcl::odNoAccel);
    state.Include(vcl::odReserved1);
    UINT position = 0;
    vcl::TMenuItem* items = menu->Items();
    for (int i = 0; i < items->Count(); ++i) {
        vcl::TMenuItem* item = items->Items(i);
        if (!item->Visible())
            continue;
        RECT r{};
        // Hidden items have no place in the window's menu, so positions count visible items alone.
        // The count moves on even when the rectangle cannot be had, or the later items would be
        // drawn in the wrong places.
        const UINT at = position++;
        if (!GetMenuItemRect(form->Handle(), menu->Handle(), at, &r))
            continue;
        vcl::TRect rect(r);
        rect.Offset(m.left - window.left, m.top - window.top);
        if (item->OnAdvancedDrawItem)
            item->OnAdvancedDrawItem(item, canvas, rect, state);
    }
}

// ---- Size grip ----

void TsSkinProvider::PaintGrip(HDC DC, const vcl::TPoint& Offset) {
    TsSkinManager* manager = SkinData()->SkinManager();
    vcl::TBitmap* cache = FrameCache();
    if (!manager || !cache)
        return;
    const int32_t index = manager->FindOwnMaskIndex("GLOBALINFO", "GRIPIMAGE");
    if (!manager->IsValidMaskIndex(index))
        return;
    const TsMaskData& mask = manager->Tables().Masks[size_t(index)];
    const int32_t w = MaskFrameWidth(mask), h = MaskFrameHeight(mask);
    if (w <= 0 || h <= 0)
        return;
    const vcl::TPoint at = GripPosition(index);
    // The grip is put together in a piece of its own, background first and mask over it, and
    // reaches its target in one copy.
    auto piece = NewBitmap32(w, h);
    TParentBgRequest request;
    bool plain = false;
    if (vcl::TWinControl* parent = Form()->Parent()) {
        RequestCtrlBackground(request, parent, false);
        // An answer of kind 1 is a flat colour, which then fills the piece; in the other cases the
        // background is cut from the cache at the grip's place.
        plain = request.AnswerKind == 1;
    }
    if (plain)
        FillRectOpaque(piece.get(), vcl::TRect(0, 0, w, h), vcl::TColor(request.Color));
    else
        CopyBits(piece->Canvas()->Handle(), 0, 0, w, h, cache->Canvas()->Handle(), at.x, at.y);
    DrawSkinMask(piece.get(), vcl::TPoint(0, 0), 0, 1, mask, InitBgCacheInfo(piece.get(), 0, 0));
    if (DC)
        CopyBits(DC, at.x - Offset.x, at.y - Offset.y, w, h, piece->Canvas()->Handle(), 0, 0);
    else
        CopyBits(cache->Canvas()->Handle(), at.x, at.y, w, h, piece->Canvas()->Handle(), 0, 0);
}

// ---- Copies to the window ----

void TsSkinProvider::SaveButtonStrip() {
    vcl::TBitmap* cache = FrameCache();
    const vcl::TRect m = GetShadowMargins();
    const int32_t w = FrameWidthOf(true) + ButtonsWidth() + m.right + 10;
    const int32_t h =
        InnerFrameWidthOf(true) + CaptionBandHeight(true) + FrameWidthOf(false) + MenuRowHeight() + m.top;
    if (!ButtonStripBmp)
        ButtonStripBmp = std::make_unique<vcl::TBitmap>();
    ButtonStripBmp->SetPixelFormat(vcl::pf32bit);
    ButtonStripBmp->SetSize(w, h);
    // The strip starts one column further left than its width asks for: an image of 400 and a
    // width of 108 give columns 291 to 398. Code that copies from the strip must count from the
    // same start.
    CopyBits(ButtonStripBmp->Canvas()->Handle(), 0, 0, w, h, cache->Canvas()->Handle(),
             FrameImageWidth() - w - 1, 0);
}

void TsSkinProvider::PaintFrameTo(HDC DC) {
    vcl::TCustomForm* form = Form();
    TsCommonData& data = *SkinData();
    if (data.LookStale || !data.IsStateDependent()) {
        vcl::TBitmap* cache = FrameCache();
        TsSkinManager* manager = data.SkinManager();
        const bool singleFrame = manager && manager->IsValidMaskIndex(data.BorderMaskIndex) &&
                                 manager->Tables().Masks[size_t(data.BorderMaskIndex)].ImageCount == 1;
        if (MenuDirty || !cache || singleFrame || cache->Width() != FrameImageWidth() ||
            cache->Height() != form->Height() || !IsFramed())
            ClientDirty = FramePainted ? 0 : 1;
        PaintFrameCache();
        data.LookStale = false;
        data.SetUpdating(false);
    }
    // Read again, because PaintFrameCache may just have made the bitmap. It can still be missing
    // or empty when that call returned early.
    vcl::TBitmap* cache = FrameCache();
    if (!cache || cache->Width() == 0)
        return;
    HDC src = cache->Canvas()->Handle();
    const int32_t w = cache->Width(), h = cache->Height();
    // A window with a full caption copies its whole title band; others have just the border at the
    // top.
    const int32_t top = HasFullCaption(form->Handle()) ? TitleBandHeight() : InnerBorderSize(true);
    const int32_t side = BorderSize(true), bottom = InnerBorderSize(true);
    CopyBits(DC, 0, 0, w, top, src, 0, 0);
    // The four strips meet without covering the client: with a height of 300, a top of 30 and a
    // bottom of 8, the side strips are 262 high. Image and window coordinates are the same here.
    CopyBits(DC, 0, top, side, h - top - bottom, src, 0, top);
    CopyBits(DC, 0, h - bottom, w, bottom, src, 0, h - bottom);
    CopyBits(DC, w - side, top, side, h - top - bottom, src, w - side, top);
}

void TsSkinProvider::BlitFrame() {
    vcl::TCustomForm* form = Form();
    if (!DrawNonClientArea() || !form || !form->HandleAllocated())
        return;
    const HWND wnd = form->Handle();
    RefreshMenusOnce();
    // While the region is being worked on, this part is skipped and the frame is still painted.
    // RegionBusy is cleared at the end of the pass.
    if (!RegionBusy) {
        if (FrameRgnDirty && (IsFramed() || HasThickFrame(wnd) || IsIconic())) {
            UpdateRgnRects();
            // Cleared before the region is set, so a frame paint arriving during UpdateFormRegion
            // does not start the same work again.
            FrameRgnDirty = 0;
            UpdateFormRegion(AnimTimer == nullptr);
            // After a region update, a form that is not showing, is maximized or has the default
            // position is not painted in this pass.
            if (!form->Showing() || IsZoomed() || form->Position() == vcl::poDefault) {
                RegionBusy = 0;
                return;
            }
        } else if (!IsFramed() && !HasThickFrame(wnd) && HasWindowRegion(wnd)) {
            // A window with neither a skinned nor a thick frame goes back to its full rectangle;
            // FALSE asks for no redraw, as the painting follows below.
            SetWindowRgn(wnd, nullptr, FALSE);
        }
    }
    SkinData()->SetUpdating(false);
    // An emptied cache has nothing to copy, so it is marked for rebuilding whatever the flag said.
    if (FrameCache() && FrameCache()->Width() == 0)
        SkinData()->LookStale = true;
    {
        TacWindowDC windowDC(wnd);
        if (HDC dc = windowDC.Handle()) {
            TacSavedDC saved(dc);
            if (IsFramed() || !HasThickFrame(wnd) || IsIconic())
                PaintFrameTo(dc);
            else
                PaintThickFrameStrips(dc);
        }
    }
    RegionBusy = 0;
}

// A thick frame without caption: four strips along the edges.
void TsSkinProvider::PaintThickFrameStrips(HDC DC) {
    if (SkinData()->LookStale)
        PaintFrameCache();
    vcl::TBitmap* cache = FrameCache();
    if (!cache)
        return;
    HDC src = cache->Canvas()->Handle();
    // The strips are 3 pixels wider than the border: with a border of 4 they are 7 wide, and in a
    // window 300 high the side strips take 286 rows.
    const int32_t w = cache->Width(), h = cache->Height(), b = BorderSize(true) + 3;
    CopyBits(DC, 0, 0, w, b, src, 0, 0);
    CopyBits(DC, 0, b, b, h - 2 * b, src, 0, b);
    CopyBits(DC, 0, h - b, w, b, src, 0, h - b);
    CopyBits(DC, w - b, b, b, h - 2 * b, src, w - b, b);
}

void TsSkinProvider::RedrawFrameNow() {
    vcl::TCustomForm* form = Form();
    // Nothing is painted during an animation, on a hidden or unskinned form, or while the window
    // handle is being destroyed.
    if (AnimBusy || AnimTimer || !form || !form->HandleAllocated() || !IsWindowVisible(form->Handle()) ||
        !DrawNonClientArea() || form->ControlState().Contains(vcl::csDestroyingHandle) || !Skinned())
        return;
    // Set without a test, so the image is rebuilt at each call even when nothing has changed.
    SkinData()->LookStale = true;
    if (!FrameCache())
        UpdateBorderWindow();
    TacWindowDC windowDC(form->Handle());
    if (windowDC.Handle())
        PaintFrameTo(windowDC.Handle());
}

void TsSkinProvider::InvalidateMenuBand() {
    SkinData()->LookStale = true;
    MenuDirty = 1;
    MenuRows = -1;
    // The message is sent and not posted, so the repaint takes place inside this call; the flags
    // above must therefore be set before it.
    if (Form() && Form()->HandleAllocated())
        SendMessageA(Form()->Handle(), WM_NCPAINT, 0, 0);
}

// ---- Client background ----

void TsSkinProvider::PaintClientBg(HDC DC) {
    vcl::TCustomForm* form = Form();
    if (AnimBusy || !form || FormDestroying())
        return;
    SkinData()->SetUpdating(false);
    {
        // The inner scope ends before PaintControlsTo, so the areas excluded below are open again
        // when the controls are painted.
        TacSavedDC saved(DC);
        for (int i = 0; i < form->ControlCount(); ++i) {
            vcl::TControl* child = form->Controls(i);
            // Controls without a window lie on the form's own surface. Leaving their areas out of
            // the background copy means they are not wiped first and then painted over.
            if (!dynamic_cast<vcl::TWinControl*>(child) && child->Visible())
                ExcludeClipRect(DC, child->Left(), child->Top(), child->Left() + child->Width(),
                                child->Top() + child->Height());
        }
        PaintClient(DC);
        if (GripVisible())
            PaintGrip(DC, vcl::TPoint(ClientOffsetX(), ClientOffsetY()));
    }
    PaintControlsTo(form, DC);
}

void TsSkinProvider::PaintClient(HDC DC) {
    vcl::TCustomForm* form = Form();
    TsCommonData& data = *SkinData();
    const vcl::TRect client(0, 0, ClientWidthOf(form->Handle()), ClientHeightOf(form->Handle()));
    if (!(data.StateBits & sbPlainLook)) {
        // With RepaintMark set, the cache is copied as it stands, without a check for staleness.
        if (!data.RepaintMark)
            PaintFrameCache();
        const int32_t x = ClientOffsetX(), y = ClientOffsetY();
        // The client's rectangle is moved by the client offset to find its part of the whole
        // window image; the target stays in client coordinates.
        CopyCacheExcludingControls(form, data, vcl::TRect(x, y, x + client.Width(), y + client.Height()), 0,
                                   0, false, DC, client);
        RefreshChildControls(form);
    } else {
        HBRUSH brush = CreateSolidBrush(vcl::ColorToRGB(SkinnedFormColor()));
        RECT r = client;
        FillRect(DC, &r, brush);
        DeleteObject(brush);
    }
    ClientDirty = 0;
}

void TsSkinProvider::CopyFrameImage(vcl::TBitmap* Target) {
    vcl::TCustomForm* form = Form();
    if (!Target || !form)
        return;
    PaintFrameCache();
    vcl::TBitmap* cache = FrameCache();
    if (!cache)
        return;
    // Controls are painted into a separate copy, so they do not end up in the frame cache that
    // later paints read from.
    auto image = NewBitmap32(cache->Width(), cache->Height());
    HDC dc = image->Canvas()->Handle();
    CopyBits(dc, 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0, 0);
    const int32_t x = ClientOffsetX(), y = ClientOffsetY();
    {
        TacSavedDC saved(dc);
        // The origin must move before the clip is set, because IntersectClipRect reads its numbers
        // in the moved coordinates. In the other order the clip would start at the window's
        // corner.
        SetViewportOrgEx(dc, x, y, nullptr);
        IntersectClipRect(dc, 0, 0, ClientWidthOf(form->Handle()), ClientHeightOf(form->Handle()));
        PaintControlsTo(form, dc);
    }
    for (int i = 0; i < form->ControlCount(); ++i) {
        auto* child = dynamic_cast<vcl::TWinControl*>(form->Controls(i));
        // Child controls that are hidden or have no window yet are left out.
        if (child && child->Visible() && child->HandleAllocated())
            PaintChildFormsTo(image.get(), child, x + child->Left(), y + child->Top(), nullptr);
    }
    Target->SetPixelFormat(vcl::pf32bit);
    Target->SetSize(image->Width(), image->Height());
    CopyBits(Target->Canvas()->Handle(), 0, 0, image->Width(), image->Height(), dc, 0, 0);
    // GDI drawing can leave the alpha at 0, which would make those parts transparent to whoever
    // shows the image, so it is set to opaque throughout. With a border window the alpha is kept
    // as painted.
    if (!BorderWindow)
        SetRectAlpha(Target, vcl::TRect(0, 0, Target->Width(), Target->Height()), 255, false);
}

} // namespace skin
