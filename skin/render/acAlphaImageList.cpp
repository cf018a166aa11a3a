/*
 * Keeps a platform image list in step with a collection of encoded images, PNG or icon.
 * BuildFromItems leads from items to list: it clears the list and adds one image for each item in
 * order, so both share one index. Change compares the two counts and either rebuilds the list or
 * turns extra images into new items. Reading and drawing go back to the PNG data where an item has
 * it and otherwise use the icon in the list. changing_ keeps Change out while the list is being
 * filled, and generated_ tells whether a build has taken place. The free routines at the end draw
 * single frames from an image list of either kind.
 */
#include "skin/render/acAlphaImageList.h"

#include <algorithm>
#include <vector>

#include "platform/win32/win32.h"
#include "skin/core/sConst.h"
#include "skin/core/sVclUtils.h"
#include "skin/render/acPNG.h"
#include "skin/render/acResample.h"
#include "skin/render/acSurface32.h"

namespace skin {

namespace {

constexpr int32_t MitchellFilter = 6;
// Magenta with an alpha byte of 0. TakeInPlainImages leaves such pixels transparent when it makes
// the others opaque.
constexpr uint32_t KeyPixel = 0x00FF00FFu;

// Sets a flag for the life of a scope; the flag's old value comes back on every path.
class FlagScope {
public:
    // Scopes on the same flag may nest: the inner one finds true and puts true back, so the flag
    // falls only when the outermost scope ends.
    explicit FlagScope(bool& Flag) : flag_(Flag), old_(Flag) { flag_ = true; }
    ~FlagScope() { flag_ = old_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
    bool old_;
};

// The cast holds only for a 32-bit bitmap, so callers set or check that format first. Rows are
// fetched one by one because a bitmap may be stored bottom up.
uint32_t* Row32(vcl::TBitmap& Bitmap, int Y) {
    return static_cast<uint32_t*>(Bitmap.ScanLine(Y));
}

// False means that the alpha bytes carry no information, which the callers take as a picture
// without alpha and not as an invisible one. A bitmap without pixels also gives false.
bool AnyAlpha(vcl::TBitmap& Bitmap) {
    for (int y = 0; y < Bitmap.Height(); ++y) {
        const uint32_t* row = Row32(Bitmap, y);
        for (int x = 0; x < Bitmap.Width(); ++x)
            if ((row[x] >> 24) != 0)
                return true;
    }
    return false;
}

std::unique_ptr<vcl::TBitmap> NewBitmap32(int Width, int Height) {
    auto bitmap = std::make_unique<vcl::TBitmap>();
    bitmap->SetPixelFormat(vcl::pf32bit);
    // A negative side becomes 0: -3 by 16 gives a 0 by 16 bitmap.
    bitmap->SetSize(std::max(Width, 0), std::max(Height, 0));
    return bitmap;
}

// The colour and mask bitmaps of an icon, deleted with the object.
struct IconBitmaps {
    ICONINFO Info{};
    bool Valid = false;
    // GetIconInfo makes new bitmaps that its caller must delete, which the destructor does. With a
    // null icon or a failed call both handles stay null and Valid stays false.
    explicit IconBitmaps(HICON Icon) { Valid = Icon != nullptr && GetIconInfo(Icon, &Info); }
    ~IconBitmaps() {
        if (Info.hbmColor)
            DeleteObject(Info.hbmColor);
        if (Info.hbmMask)
            DeleteObject(Info.hbmMask);
    }
    IconBitmaps(const IconBitmaps&) = delete;
    IconBitmaps& operator=(const IconBitmaps&) = delete;

    // The colour bitmap as a 32-bit section (the object gives up its handle).
    std::unique_ptr<vcl::TBitmap> TakeColour() {
        auto bitmap = std::make_unique<vcl::TBitmap>();
        if (Info.hbmColor) {
            bitmap->SetHandle(Info.hbmColor);
            // The bitmap owns the handle now; left in Info, it would be deleted a second time by
            // the destructor.
            Info.hbmColor = nullptr;
            bitmap->SetPixelFormat(vcl::pf32bit);
        }
        return bitmap;
    }
};

// Owns an icon and destroys it at the end of the scope. Setting Handle to null hands the icon over
// to another owner.
struct IconHandle {
    HICON Handle;
    explicit IconHandle(HICON Value) : Handle(Value) {}
    ~IconHandle() {
        if (Handle)
            DestroyIcon(Handle);
    }
    IconHandle(const IconHandle&) = delete;
    IconHandle& operator=(const IconHandle&) = delete;
};

// An empty, fully transparent icon of the given size: the place of an item that does not decode.
HICON BlankIcon(int Width, int Height) {
    // Each side is at least 1, so a list of 0 by 16 still gets a 1 by 16 icon.
    auto colour = NewBitmap32(std::max(Width, 1), std::max(Height, 1));
    for (int y = 0; y < colour->Height(); ++y)
        std::fill_n(Row32(*colour, y), colour->Width(), 0u);
    vcl::TBitmap mask;
    mask.SetPixelFormat(vcl::pf1bit);
    mask.SetSize(colour->Width(), colour->Height());
    // A white mask bit is 1 and leaves the screen as it is when the colour is 0. The mask decides
    // here because a colour bitmap with no alpha at all is drawn by its mask.
    mask.Canvas()->Brush()->SetColor(vcl::clWhite);
    mask.Canvas()->FillRect(vcl::TRect(0, 0, mask.Width(), mask.Height()));
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colour->Handle();
    info.hbmMask = mask.Handle();
    // CreateIconIndirect copies both bitmaps, so they may go when this returns. The caller must
    // destroy the icon.
    return CreateIconIndirect(&info);
}

std::unique_ptr<TPNGGraphic> LoadPNG(vcl::TMemoryStream& Data) {
    auto png = std::make_unique<TPNGGraphic>();
    // An earlier write or read leaves the position at the end, where nothing would be found to
    // decode.
    Data.SetPosition(0);
    png->LoadFromStream(Data);
    return png;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Items

TsImgListItem::TsImgListItem(vcl::TCollection* Collection)
    : TCollectionItem(Collection), imgData_(std::make_unique<vcl::TMemoryStream>()) {}

TsImgListItem::~TsImgListItem() = default;

void TsImgListItem::CopyFrom(const TsImgListItem& Other) {
    // Copying an item onto itself would clear the very data it is about to read.
    if (&Other == this)
        return;
    ImageFormat = Other.ImageFormat;
    PixelFormat = Other.PixelFormat;
    imgData_->Clear();
    Other.imgData_->SetPosition(0);
    if (const int64_t n = Other.imgData_->Size(); n > 0)
        imgData_->CopyFrom(*Other.imgData_, n);
}

// Another image item is copied as a whole; a source of a different class is left to the inherited
// conversion.
void TsImgListItem::Assign(vcl::TPersistent* Source) {
    if (auto* other = dynamic_cast<TsImgListItem*>(Source)) {
        CopyFrom(*other);
        return;
    }
    TCollectionItem::Assign(Source);
}

void TsImgListItem::AssignTo(vcl::TPersistent* Dest) {
    if (auto* other = dynamic_cast<TsImgListItem*>(Dest)) {
        other->CopyFrom(*this);
        return;
    }
    TCollectionItem::AssignTo(Dest);
}

void TsImgListItem::DefineProperties(vcl::TFiler* Filer) {
    TCollectionItem::DefineProperties(Filer);
    // The encoded image is stored as a binary block beside the published properties. The final
    // true has it written even when it is empty.
    Filer->DefineBinaryProperty(
        "ImgData",
        [this](vcl::TStream& Stream) {
            imgData_->Clear();
            // A count of 0 would copy the whole stream from its start.
            if (const int64_t n = Stream.Size() - Stream.Position(); n > 0)
                imgData_->CopyFrom(Stream, n);
        },
        [this](vcl::TStream& Stream) { imgData_->SaveToStream(Stream); }, true);
}

void TsImgListItem::DescribeClass(vcl::TClassBuilder<TsImgListItem>& c) {
    c.Prop("ImageFormat", &TsImgListItem::ImageFormat).Prop("PixelFormat", &TsImgListItem::PixelFormat);
}

TsImgListItems::TsImgListItems(TsAlphaImageList* AOwner)
    : TCollection(TsImgListItem::StaticClass()), owner_(AOwner) {}

vcl::TPersistent* TsImgListItems::GetOwner() const {
    return owner_;
}

// ---------------------------------------------------------------------------------------------------------
// The list

TsAlphaImageList::TsAlphaImageList(vcl::TComponent* AOwner)
    : TImageList(AOwner), items_(std::make_unique<TsImgListItems>(this)) {}

TsAlphaImageList::~TsAlphaImageList() = default;

void TsAlphaImageList::DescribeClass(vcl::TClassBuilder<TsAlphaImageList>& c) {
    c.Prop("Items", &TsAlphaImageList::Items, &TsAlphaImageList::SetItems);
}

void TsAlphaImageList::AfterConstruction() {
    TImageList::AfterConstruction();
    // During loading the items have not been read yet, so the first build is left to Loaded.
    if (Loading())
        return;
    // Called for its effect: it creates the platform list, without which BuildFromItems returns at
    // once.
    Handle();
    if (!generated_)
        BuildFromItems();
}

void TsAlphaImageList::Loaded() {
    TImageList::Loaded();
    Handle();
    if (!generated_) {
        BuildFromItems();
        // Set here even when there are no items, which BuildFromItems does not do. Change restores
        // missing images only when this flag is on.
        generated_ = true;
    }
}

// Rebuilds whatever generated_ says, creating the platform list first when there is none.
void TsAlphaImageList::GenerateStdList() {
    Handle();
    BuildFromItems();
}

void TsAlphaImageList::BuildFromItems() {
    if (!HandleAllocated())
        return;
    // Clear leaves, say, 3 items against 0 images. Were Change let in at that moment, it would
    // take this for lost images and start another build inside this one.
    FlagScope changing(changing_);
    Clear();
    for (int i = 0; i < items_->Count(); ++i)
        AddItemImage(items_->Items(i));
    if (items_->Count() > 0)
        generated_ = true;
}

// Appends one image for Item. An item that gives no usable icon gets a blank one, because a gap
// would shift the rest: if item 1 of 3 were left out, item 2 would become image 1 and be drawn in
// its place.
void TsAlphaImageList::AddItemImage(TsImgListItem* Item) {
    HIMAGELIST list = Handle();
    if (Item->ImageFormat == ifPNG) {
        auto png = LoadPNG(*Item->ImgData());
        IconHandle icon(BitmapToIcon(png.get(), vcl::TColor(vcl::ColorToRGB(BkColor()))));
        // Index -1 appends, and a negative result means failure. The list stores its own copy, so
        // the icon can be destroyed afterwards.
        if (icon.Handle == nullptr || ImageList_ReplaceIcon(list, -1, icon.Handle) < 0) {
            IconHandle blank(BlankIcon(Width(), Height()));
            ImageList_ReplaceIcon(list, -1, blank.Handle);
        }
        return;
    }
    vcl::TIcon icon;
    try {
        Item->ImgData()->SetPosition(0);
        icon.LoadFromStream(*Item->ImgData());
    } catch (const vcl::Exception&) {
        // Drops whatever the failed load left behind, so that Empty() below leads to the blank
        // icon.
        icon.SetHandle(nullptr);
    }
    if (icon.Empty() || ImageList_ReplaceIcon(list, -1, icon.Handle()) < 0) {
        IconHandle blank(BlankIcon(Width(), Height()));
        ImageList_ReplaceIcon(list, -1, blank.Handle);
    }
}

void TsAlphaImageList::Assign(vcl::TPersistent* Source) {
    // A null source gives up the platform list but leaves the items alone.
    if (Source == nullptr) {
        SetHandle(nullptr);
        return;
    }
    if (auto* other = dynamic_cast<TsAlphaImageList*>(Source)) {
        CopyList(this, other);
        return;
    }
    TImageList::Assign(Source);
}

void TsAlphaImageList::AssignTo(vcl::TPersistent* Dest) {
    if (auto* other = dynamic_cast<TsAlphaImageList*>(Dest)) {
        CopyList(other, this);
        return;
    }
    TImageList::AssignTo(Dest);
}

void TsAlphaImageList::CopyList(TsAlphaImageList* Dest, TsAlphaImageList* Source) {
    if (Dest == Source)
        return;
    // The flag belongs to Dest, the list being changed, which is not this object when the call
    // comes from AssignTo. It covers every step up to the final build.
    FlagScope changing(Dest->changing_);
    Dest->Clear();
    Dest->SetMasked(Source->Masked());
    Dest->SetImageType(Source->ImageType());
    Dest->SetDrawingStyle(Source->DrawingStyle());
    int cx = Source->Width(), cy = Source->Height();
    // An existing platform list is asked for its real image size, which takes precedence over the
    // Width and Height properties.
    if (Source->HandleAllocated())
        ImageList_GetIconSize(Source->Handle(), &cx, &cy);
    // Released before the sharing flag is taken over, so the own list is not left behind.
    Dest->SetHandle(nullptr);
    Dest->SetShareImages(Source->ShareImages());
    Dest->SetWidth(cx);
    Dest->SetHeight(cy);
    // The platform list takes its image size when it is created, so width and height are set
    // before this. CopyImages does nothing without a handle.
    Dest->Handle();
    Dest->SetBkColor(Source->BkColor());
    Dest->SetBlendColor(Source->BlendColor());
    Dest->CopyImages(Source);
}

void TsAlphaImageList::CopyImages(TsAlphaImageList* Source) {
    if (!HandleAllocated())
        return;
    if (Source->HandleAllocated())
        ImageList_SetBkColor(Source->Handle(), CLR_NONE);
    items_->Clear();
    // Only the items are copied, and the images are then built from them; an image of Source that
    // has no item is not carried over.
    for (int i = 0; i < Source->items_->Count(); ++i)
        items_->Add()->Assign(Source->items_->Items(i));
    BuildFromItems();
}

// Fills Bitmap with image Index and returns false when that fails. A PNG of the list's size is
// assigned as it is; one of another size is resampled to the size Bitmap already has, so the
// caller must size it first. For a list of 32 by 32, a PNG of 48 by 48 and a Bitmap of 32 by 32
// give a picture of 32 by 32. Icons, items without data and images beyond the items come from the
// platform list.
bool TsAlphaImageList::GetBitmap32(int Index, vcl::TBitmap* Bitmap) {
    if (!HandleAllocated() || Bitmap == nullptr || Index < 0 || Index >= Count())
        return false;
    if (Index < items_->Count()) {
        TsImgListItem* item = items_->Items(Index);
        if (item->ImageFormat == ifPNG && item->ImgData()->Size() > 0) {
            try {
                auto png = LoadPNG(*item->ImgData());
                if (png->Width() == Width() && png->Height() == Height()) {
                    Bitmap->Assign(png.get());
                } else {
                    if (Bitmap->Width() < 1 || Bitmap->Height() < 1)
                        return false;
                    Bitmap->SetPixelFormat(vcl::pf32bit);
                    ResampleBitmap(png.get(), Bitmap, Bitmap->Width(), MitchellFilter, Bitmap->Height());
                }
            } catch (const vcl::Exception&) {
                return false;
            }
            // A picture that was not 32-bit has no alpha of its own, so after the conversion
            // RepairAlpha makes it visible.
            if (Bitmap->PixelFormat() != vcl::pf32bit) {
                Bitmap->SetPixelFormat(vcl::pf32bit);
                RepairAlpha(Bitmap);
            }
            return true;
        }
    }
    IconHandle icon(ImageList_GetIcon(Handle(), Index, ILD_NORMAL));
    IconBitmaps parts(icon.Handle);
    if (!parts.Valid || parts.Info.hbmColor == nullptr)
        return false;
    auto colour = parts.TakeColour();
    Bitmap->Assign(colour.get());
    return true;
}

void TsAlphaImageList::DoDraw(int Index, vcl::TCanvas* Canvas, int X, int Y, UINT, bool) {
    if (!HandleAllocated() || Canvas == nullptr)
        return;
    // Icon items and images that have no item are drawn by the system from the platform list; PNG
    // items are blended below from their own data.
    if (Index >= items_->Count() || items_->Items(Index)->ImageFormat == ifICO) {
        ImageList_SetBkColor(Handle(), CLR_NONE);
        IconHandle icon(ImageList_GetIcon(Handle(), Index, ILD_TRANSPARENT));
        if (icon.Handle)
            DrawIconEx(Canvas->Handle(), X, Y, icon.Handle, Width(), Height(), 0, nullptr, DI_NORMAL);
        return;
    }
    // Given the list's size beforehand, because GetBitmap32 scales a PNG of another size to the
    // size it finds here.
    auto image = NewBitmap32(Width(), Height());
    if (!GetBitmap32(Index, image.get()))
        return;
    auto copy = NewBitmap32(Width(), Height());
    copy->Canvas()->Lock();
    image->Canvas()->Lock();
    // Blending needs the pixels behind the image, so they are fetched first. The picture is put
    // together in memory and reaches the canvas in a single copy.
    BitBlt(copy->Canvas()->Handle(), 0, 0, Width(), Height(), Canvas->Handle(), X, Y, SRCCOPY);
    const TBgCacheInfo bg = InitBgCacheInfo(copy.get(), 0, 0);
    const vcl::TRect all(0, 0, Width(), Height());
    CopyByMaskImage(all, all, copy.get(), false, 0, vcl::clNone, false, bg, image.get());
    BitBlt(Canvas->Handle(), X, Y, Width(), Height(), copy->Canvas()->Handle(), 0, 0, SRCCOPY);
    image->Canvas()->Unlock();
    copy->Canvas()->Unlock();
}

// Only the counts are compared. With 3 items and 5 images, the two extra images become items; with
// 5 items and 3 images, the list is rebuilt from the items. With equal counts nothing happens, and
// the inherited Change is not called either.
void TsAlphaImageList::Change() {
    if (changing_ || !HandleAllocated() || Loading())
        return;
    const int images = Count(), items = items_->Count();
    // At design time the items stay untouched, and the inherited Change runs only when there are
    // more images than items.
    if (ComponentState().Contains(vcl::csDesigning)) {
        if (items < images)
            TImageList::Change();
        return;
    }
    // While generated_ is false the list has not been filled yet, so missing images are no loss
    // and nothing is rebuilt.
    if (items > images) {
        // Images were taken from the platform list: the items bring them back.
        if (generated_) {
            GenerateStdList();
            TImageList::Change();
        }
        return;
    }
    if (items < images) {
        // Images added through the plain operations join the items, so no rebuild loses them.
        TakeInPlainImages();
        TImageList::Change();
    }
}

// Goes over all images, those with items included, and gives opaque pixels to the ones that have
// no alpha. Images beyond the last item are then stored as icon items.
void TsAlphaImageList::TakeInPlainImages() {
    FlagScope changing(changing_);
    HIMAGELIST list = Handle();
    for (int i = 0; i < Count(); ++i) {
        IconHandle icon(ImageList_GetIcon(list, i, ILD_NORMAL));
        IconBitmaps parts(icon.Handle);
        if (!parts.Valid || parts.Info.hbmColor == nullptr)
            continue;
        // The mask still belongs to parts, which outlives its use below; only the colour bitmap is
        // taken over.
        HBITMAP mask = parts.Info.hbmMask;
        auto colour = parts.TakeColour();
        const bool repaired = !AnyAlpha(*colour);
        if (repaired) {
            for (int y = 0; y < colour->Height(); ++y) {
                uint32_t* row = Row32(*colour, y);
                // With every alpha byte at 0 the mask would be the only source of transparency.
                // Here 0x00102030 becomes 0xFF102030, while 0x00FF00FF stays as it is.
                for (int x = 0; x < colour->Width(); ++x)
                    if (row[x] != KeyPixel)
                        row[x] |= 0xFF000000u;
            }
            ICONINFO info{};
            info.fIcon = TRUE;
            info.hbmColor = colour->Handle();
            info.hbmMask = mask;
            IconHandle fixed(CreateIconIndirect(&info));
            // Replacing at i keeps the image's index. If no icon could be made, the old image
            // remains.
            if (fixed.Handle)
                ImageList_ReplaceIcon(list, i, fixed.Handle);
        }
        // The count grows as items join: with 3 items and 5 readable images, i = 3 meets a count
        // of 3 and adds one, then i = 4 meets 4 and adds the last.
        if (i < items_->Count())
            continue;
        // Fetched again, because the icon read above does not contain the repaired alpha.
        IconHandle kept(ImageList_GetIcon(list, i, ILD_NORMAL));
        vcl::TIcon ico;
        ico.SetHandle(kept.Handle);
        // The TIcon now destroys this handle, so kept must let go of it.
        kept.Handle = nullptr;
        TsImgListItem* item = items_->Add();
        item->ImageFormat = ifICO;
        ico.SaveToStream(*item->ImgData());
    }
    // Once true it stays true, even if no item was added.
    generated_ = items_->Count() > 0 || generated_;
}

// ---------------------------------------------------------------------------------------------------------
// Free routines

bool RepairAlpha(vcl::TBitmap* Bitmap) {
    // A single pixel with alpha is enough to leave the bitmap alone, since its alpha is then taken
    // as meant.
    if (Bitmap == nullptr || Bitmap->Empty() || Bitmap->PixelFormat() != vcl::pf32bit || AnyAlpha(*Bitmap))
        return false;
    // The bottom left pixel names the transparent colour. If it is 0x00C0C0C0, all pixels of that
    // colour keep alpha 0 and a pixel 0x00000000 becomes 0xFF000000.
    const uint32_t key = Row32(*Bitmap, Bitmap->Height() - 1)[0] & 0xFFFFFFu;
    for (int y = 0; y < Bitmap->Height(); ++y) {
        uint32_t* row = Row32(*Bitmap, y);
        for (int x = 0; x < Bitmap->Width(); ++x)
            if ((row[x] & 0xFFFFFFu) != key)
                row[x] |= 0xFF000000u;
    }
    return true;
}

void DrawImageListGlyph(vcl::TCustomImageList* List, vcl::TBitmap* Bitmap, int32_t X, int32_t Y,
                        int32_t ImageIndex, int32_t Blend, vcl::TColor Color, int32_t FrameIndex,
                        int32_t FrameCount, bool Reflected, vcl::TSize& Size) {
    if (List == nullptr || Bitmap == nullptr || Bitmap->Width() == 0 || !List->HandleAllocated())
        return;
    FrameCount = std::max(FrameCount, 1);
    // The frames lie side by side in one image. A list 64 wide with 4 frames gives fw = 16, and
    // frame 2 covers columns 32 to 47. A FrameIndex of 7 is clamped to 3.
    const int32_t fw = List->Width() / FrameCount;
    FrameIndex = std::clamp(FrameIndex, 0, FrameCount - 1);
    const int32_t h = List->Height();
    // Set before the image is looked up, so the caller gets the frame size even when ImageIndex is
    // out of range.
    Size = vcl::TSize{fw, h};
    const vcl::TRect dest(X, Y, X + fw, Y + h);
    const vcl::TRect src(fw * FrameIndex, 0, fw * FrameIndex + fw, h);
    if (auto* alpha = dynamic_cast<TsAlphaImageList*>(List)) {
        auto image = NewBitmap32(List->Width(), h);
        // GetBitmap32 may assign another bitmap over image, so format and size are checked again
        // before src is used on it.
        if (alpha->GetBitmap32(ImageIndex, image.get()) && image->PixelFormat() == vcl::pf32bit &&
            image->Width() == List->Width() && image->Height() == h)
            CopyByMaskImage(dest, src, Bitmap, Reflected, Blend, Color, false, EmptyBgCacheInfo, image.get());
        return;
    }
    if (ImageIndex < 0 || ImageIndex >= List->Count())
        return;
    // Other lists draw an image only as a whole, so the background is placed where the frame will
    // fall and just that strip is copied back. For frame 2 of width 16 it goes to column 32, the
    // image is drawn at 0, and columns 32 to 47 return to X. Blend, Color and Reflected have no
    // effect on this path.
    auto area = NewBitmap32(List->Width(), h);
    BitBlt(area->Canvas()->Handle(), src.left, 0, fw, h, Bitmap->Canvas()->Handle(), X, Y, SRCCOPY);
    List->Draw(area->Canvas(), 0, 0, ImageIndex, true);
    BitBlt(Bitmap->Canvas()->Handle(), X, Y, fw, h, area->Canvas()->Handle(), src.left, 0, SRCCOPY);
}

void DrawImageListGlyphDC(vcl::TCustomImageList* List, HDC DC, int32_t X, int32_t Y, int32_t ImageIndex,
                          int32_t Blend, vcl::TColor Color, int32_t FrameIndex, int32_t FrameCount,
                          bool Reflected) {
    if (List == nullptr || DC == nullptr)
        return;
    const int32_t w = List->Width();
    // A reflection needs half the height again below the glyph: 32 becomes 48.
    const int32_t h = List->Height() + (Reflected ? List->Height() / 2 : 0);
    auto bitmap = NewBitmap32(w, h);
    // The glyph is blended over what the DC shows now. The whole area is written back later, so
    // parts the glyph does not cover must hold their old pixels.
    BitBlt(bitmap->Canvas()->Handle(), 0, 0, w, h, DC, X, Y, SRCCOPY);
    vcl::TSize size{};
    DrawImageListGlyph(List, bitmap.get(), 0, 0, ImageIndex, Blend, Color, FrameIndex, FrameCount, Reflected,
                       size);
    BitBlt(DC, X, Y, w, h, bitmap->Canvas()->Handle(), 0, 0, SRCCOPY);
}

// Returns the colour depth of the screen in bits per pixel. The screen DC is shared and must be
// released after use.
int32_t GetBpp() {
    HDC screen = GetDC(nullptr);
    const int32_t bpp = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    return bpp;
}

void acAlphaImageListStartup() {
    // Registration lets the form reader create the class from its name in a stream;
    // acAlphaImageListFinalize takes it back.
    vcl::RegisterClass(TsAlphaImageList::StaticClass());
}

void acAlphaImageListFinalize() {
    vcl::UnRegisterClass(TsAlphaImageList::StaticClass());
}

} // namespace skin
