/*
 * Wraps a platform image list as a component: size, mask and colours are kept in fields, and the
 * platform list is built from them when Handle is first asked for. Adding, removing and drawing
 * images work on that one handle, and a null handle counts as zero images. Changes to the images
 * end in Change, which tells the registered links and then OnChange, or only sets a flag while an
 * update is open. Freeing the handle drops the images but keeps the settings, so the next use
 * starts an empty list with the same settings.
 */
#include "platform/vcl/ImgList.h"

#include <algorithm>

#include "platform/vcl/FormStream.h"

namespace vcl {

namespace {
// The comma operator makes the call an initializer, so the class is registered during static
// initialization.
const bool g_registered = (RegisterClasses({TImageList::StaticClass()}), true);

// The two special values are picked out before ColorToRGB, since the platform's image lists have
// their own codes for them.
COLORREF ToColorRef(TColor Colour) {
    if (Colour == clNone)
        return CLR_NONE;
    if (Colour == clDefault)
        return CLR_DEFAULT;
    return COLORREF(ColorToRGB(Colour));
}

// Indexed by TDrawingStyle and TImageType in Draw, so the order must follow the enums: dsSelected
// is 1 and picks ILD_SELECTED.
constexpr UINT kDrawingStyles[] = {ILD_FOCUS, ILD_SELECTED, ILD_NORMAL, ILD_TRANSPARENT};
constexpr UINT kImageTypes[] = {0, ILD_MASK};
} // namespace

void TCustomImageList::DescribeClass(TClassBuilder<TCustomImageList>& c) {
    c.Prop("AllocBy", &TCustomImageList::AllocBy, &TCustomImageList::SetAllocBy)
        .Prop("BkColor", &TCustomImageList::BkColor, &TCustomImageList::SetBkColor)
        .Prop("BlendColor", &TCustomImageList::BlendColor, &TCustomImageList::SetBlendColor)
        .Prop("DrawingStyle", &TCustomImageList::DrawingStyle, &TCustomImageList::SetDrawingStyle)
        .Prop("Height", &TCustomImageList::Height, &TCustomImageList::SetHeight)
        .Prop("ImageType", &TCustomImageList::ImageType, &TCustomImageList::SetImageType)
        .Prop("Masked", &TCustomImageList::Masked, &TCustomImageList::SetMasked)
        .Prop("ShareImages", &TCustomImageList::ShareImages, &TCustomImageList::SetShareImages)
        .Prop("Width", &TCustomImageList::Width, &TCustomImageList::SetWidth)
        .Prop("OnChange", &TCustomImageList::OnChange);
}

TCustomImageList::TCustomImageList(TComponent* AOwner) : TComponent(AOwner) {}

// Links can outlive the list. Clearing Sender and Unregister first keeps a later link from calling
// back into a destroyed object.
TCustomImageList::~TCustomImageList() {
    for (TChangeLink* link : links_) {
        link->Sender = nullptr;
        link->Unregister = nullptr;
    }
    links_.clear();
    FreeHandle();
}

void TCustomImageList::BeforeDestruction() {
    TComponent::BeforeDestruction();
}

UINT TCustomImageList::Flags() const {
    return ILC_COLOR32 | (masked_ ? ILC_MASK : 0);
}

// The settings are read only here, so a new AllocBy matters from the next creation on; values
// below 1 are raised to 1. On failure handle_ stays null and the next call of Handle tries again.
void TCustomImageList::CreateImageList() {
    handle_ = ImageList_Create(width_, height_, Flags(), 0, std::max(allocBy_, 1));
    if (handle_ != nullptr)
        ImageList_SetBkColor(handle_, ToColorRef(bkColor_));
}

HIMAGELIST TCustomImageList::Handle() {
    if (handle_ == nullptr)
        CreateImageList();
    return handle_;
}

// A shared handle is let go without being destroyed. Either way the field ends up null, so a
// second call does nothing.
void TCustomImageList::FreeHandle() {
    if (handle_ != nullptr && !shareImages_)
        ImageList_Destroy(handle_);
    handle_ = nullptr;
}

void TCustomImageList::SetHandle(HIMAGELIST Value) {
    if (Value == handle_)
        return;
    FreeHandle();
    handle_ = Value;
    // Size and background now follow the adopted list, so that later drawing and blitting use its
    // real dimensions.
    if (handle_ != nullptr) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(handle_, &cx, &cy);
        width_ = cx;
        height_ = cy;
        COLORREF bk = ImageList_GetBkColor(handle_);
        bkColor_ = bk == CLR_NONE ? clNone : TColor(bk);
    }
    Change();
}

int TCustomImageList::Count() const {
    return handle_ ? ImageList_GetImageCount(handle_) : 0;
}

void TCustomImageList::SetWidth(int Value) {
    if (Value == width_ || Value <= 0)
        return;
    width_ = Value;
    // Without a handle the number is only stored for CreateImageList; there are no images to lose
    // and nobody is told.
    if (handle_ != nullptr) {
        ImageList_SetIconSize(handle_, width_, height_);
        Change();
    }
}

void TCustomImageList::SetHeight(int Value) {
    if (Value == height_ || Value <= 0)
        return;
    height_ = Value;
    if (handle_ != nullptr) {
        ImageList_SetIconSize(handle_, width_, height_);
        Change();
    }
}

void TCustomImageList::SetMasked(bool Value) {
    if (Value == masked_)
        return;
    masked_ = Value;
    // The images were added with or without masks; a list of the other kind starts empty.
    if (handle_ != nullptr) {
        FreeHandle();
        Change();
    }
}

void TCustomImageList::SetBkColor(TColor Value) {
    bkColor_ = Value;
    if (handle_ != nullptr)
        ImageList_SetBkColor(handle_, ToColorRef(Value));
    Change();
}

void TCustomImageList::SetDrawingStyle(TDrawingStyle Value) {
    if (Value == drawingStyle_)
        return;
    drawingStyle_ = Value;
    Change();
}

void TCustomImageList::SetImageType(TImageType Value) {
    if (Value == imageType_)
        return;
    imageType_ = Value;
    Change();
}

// Count is 0 without a handle, so passing this check also proves handle_ is not null; Replace and
// Delete rely on that.
void TCustomImageList::CheckIndex(int Index) const {
    if (Index < 0 || Index >= Count())
        throw EInvalidOperation("Invalid image list index");
}

int TCustomImageList::Add(TBitmap* Image, TBitmap* Mask) {
    if (Image == nullptr || Image->Empty())
        return -1;
    // A wide bitmap adds several images at once: with 3 images of width 16 present, a 48 pixel
    // strip returns 3 and Count becomes 6.
    int index = ImageList_Add(Handle(), Image->Handle(), Mask && !Mask->Empty() ? Mask->Handle() : nullptr);
    Change();
    return index;
}

int TCustomImageList::AddMasked(TBitmap* Image, TColor MaskColor) {
    if (Image == nullptr || Image->Empty())
        return -1;
    // An unmasked list has no place for a mask, so the colour is ignored; Add announces the change
    // itself.
    if (!masked_)
        return Add(Image, nullptr);
    // Must come before ColorToRGB below, as clDefault stands for a pixel of the image here and not
    // for a colour.
    if (MaskColor == clDefault)
        MaskColor = Image->Canvas()->Pixels(0, Image->Height() - 1);
    int index = ImageList_AddMasked(Handle(), Image->Handle(), COLORREF(ColorToRGB(MaskColor)));
    Change();
    return index;
}

int TCustomImageList::AddIcon(TIcon* Image) {
    if (Image == nullptr || Image->Empty())
        return -1;
    // Index -1 makes the call append instead of replace.
    int index = ImageList_ReplaceIcon(Handle(), -1, Image->Handle());
    Change();
    return index;
}

void TCustomImageList::Replace(int Index, TBitmap* Image, TBitmap* Mask) {
    CheckIndex(Index);
    if (Image == nullptr)
        return;
    ImageList_Replace(handle_, Index, Image->Handle(), Mask && !Mask->Empty() ? Mask->Handle() : nullptr);
    Change();
}

void TCustomImageList::Delete(int Index) {
    CheckIndex(Index);
    ImageList_Remove(handle_, Index);
    Change();
}

// Removing index -1 empties the list but keeps the handle allocated. The change is announced even
// when there was no handle.
void TCustomImageList::Clear() {
    if (handle_ != nullptr)
        ImageList_Remove(handle_, -1);
    Change();
}

void TCustomImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled) {
    Draw(Canvas, X, Y, Index, drawingStyle_, imageType_, Enabled);
}

void TCustomImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, TDrawingStyle ADrawingStyle,
                            TImageType AImageType, bool Enabled) {
    // A bad index is ignored rather than raised, and the check also keeps DoDraw from running with
    // a null handle_.
    if (Canvas == nullptr || Index < 0 || Index >= Count())
        return;
    DoDraw(Index, Canvas, X, Y, kDrawingStyles[ADrawingStyle] | kImageTypes[AImageType], Enabled);
}

// Expects a valid index and an existing handle, as Draw has checked. Style matters only for
// enabled images; the disabled look is built from the mask alone.
void TCustomImageList::DoDraw(int Index, TCanvas* Canvas, int X, int Y, UINT Style, bool Enabled) {
    HDC dc = Canvas->Handle();
    if (Enabled) {
        ImageList_DrawEx(handle_, Index, dc, X, Y, 0, 0, CLR_DEFAULT, ToColorRef(blendColor_), Style);
        return;
    }
    // Disabled: the image's shape embossed in the 3D colours, as disabled glyphs look.
    HDC memDC = CreateCompatibleDC(dc);
    HBITMAP mono = CreateBitmap(width_, height_, 1, 1, nullptr);
    HGDIOBJ old = SelectObject(memDC, mono);
    RECT all = {0, 0, width_, height_};
    FillRect(memDC, &all, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ImageList_DrawEx(handle_, Index, memDC, 0, 0, 0, 0, CLR_NONE, CLR_NONE, ILD_MASK);
    // The mask is white where the image is transparent: the shape becomes the set bits.
    PatBlt(memDC, 0, 0, width_, height_, DSTINVERT);
    // When a monochrome bitmap is blitted to a colour DC, clear bits take the text colour and set
    // bits the background colour. Black and white make the shape a pure selector for the raster
    // operation.
    COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
    COLORREF oldBk = ::SetBkColor(dc, RGB(255, 255, 255));
    HBRUSH highlight = GetSysColorBrush(COLOR_BTNHIGHLIGHT);
    HBRUSH shadow = GetSysColorBrush(COLOR_BTNSHADOW);
    // Computes D ^ (S & (P ^ D)): where the source is white the result is the brush P, where it is
    // black the destination D stays as it was.
    constexpr DWORD kRopDSPDxax = 0x00E20746;
    HGDIOBJ oldBrush = SelectObject(dc, highlight);
    // The highlight goes first, one pixel right and down, so the shadow drawn next covers it and
    // leaves only a light edge.
    BitBlt(dc, X + 1, Y + 1, width_, height_, memDC, 0, 0, kRopDSPDxax);
    SelectObject(dc, shadow);
    BitBlt(dc, X, Y, width_, height_, memDC, 0, 0, kRopDSPDxax);
    SelectObject(dc, oldBrush);
    SetTextColor(dc, oldText);
    ::SetBkColor(dc, oldBk);
    // The bitmap has to leave the DC before it can be deleted. The two brushes belong to the
    // system and are not deleted.
    SelectObject(memDC, old);
    DeleteObject(mono);
    DeleteDC(memDC);
}

bool TCustomImageList::GetBitmap(int Index, TBitmap* Image) {
    if (Image == nullptr || Index < 0 || Index >= Count())
        return false;
    Image->SetSize(width_, height_);
    TCanvas* c = Image->Canvas();
    c->Brush()->SetStyle(bsSolid);
    // The fill shows through wherever a mask leaves the image transparent, so it must precede the
    // drawing.
    c->Brush()->SetColor(bkColor_ == clNone ? clBlack : bkColor_);
    c->FillRect(TRect(0, 0, width_, height_));
    ImageList_Draw(handle_, Index, c->Handle(), 0, 0, ILD_NORMAL);
    Image->Modified();
    return true;
}

void TCustomImageList::GetIcon(int Index, TIcon* Image) {
    if (Image == nullptr || Index < 0 || Index >= Count())
        return;
    Image->SetHandle(ImageList_GetIcon(handle_, Index, ILD_NORMAL));
}

// Registering a link twice has no effect, so it is called once per change. The link receives a
// callback through which it can remove itself from this list.
void TCustomImageList::RegisterChanges(TChangeLink* Value) {
    if (Value == nullptr || std::find(links_.begin(), links_.end(), Value) != links_.end())
        return;
    Value->Sender = this;
    Value->Unregister = [this](TChangeLink* Link) { UnRegisterChanges(Link); };
    links_.push_back(Value);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* Value) {
    auto it = std::find(links_.begin(), links_.end(), Value);
    if (it == links_.end())
        return;
    links_.erase(it);
    Value->Sender = nullptr;
    Value->Unregister = nullptr;
}

// Nested updates report once: after two BeginUpdate calls and three changes, only the second
// EndUpdate calls Change. A call without a matching BeginUpdate is ignored.
void TCustomImageList::EndUpdate() {
    if (updateCount_ > 0 && --updateCount_ == 0 && changed_)
        Change();
}

void TCustomImageList::Change() {
    changed_ = true;
    if (updateCount_ > 0)
        return;
    changed_ = false;
    // Iterates over a copy, because a link may register or unregister during its Change and alter
    // links_.
    std::vector<TChangeLink*> links = links_;
    for (TChangeLink* link : links)
        link->Change();
    if (OnChange)
        OnChange(this);
}

void TCustomImageList::Assign(TPersistent* Source) {
    auto* other = dynamic_cast<TCustomImageList*>(Source);
    if (other == nullptr) {
        if (Source == nullptr) {
            FreeHandle();
            Change();
            return;
        }
        TComponent::Assign(Source);
        return;
    }
    // Holds back notifications until the copy is complete, so listeners don't see a half-filled
    // list.
    BeginUpdate();
    FreeHandle();
    width_ = other->width_;
    height_ = other->height_;
    masked_ = other->masked_;
    bkColor_ = other->bkColor_;
    blendColor_ = other->blendColor_;
    drawingStyle_ = other->drawingStyle_;
    imageType_ = other->imageType_;
    allocBy_ = other->allocBy_;
    // Handle creates the new list on the first icon, after the settings above are in place; an
    // empty source leaves no handle. Icons carry image and mask together, and each is a fresh copy
    // that must be destroyed after adding.
    for (int i = 0; i < other->Count(); ++i) {
        HICON icon = ImageList_GetIcon(other->handle_, i, ILD_NORMAL);
        if (icon != nullptr) {
            ImageList_ReplaceIcon(Handle(), -1, icon);
            DestroyIcon(icon);
        }
    }
    // Nothing in the loop calls Change, so the flag is set by hand to make EndUpdate announce the
    // assignment.
    changed_ = true;
    EndUpdate();
}

} // namespace vcl
