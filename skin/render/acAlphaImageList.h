// An image list whose images keep their full 32-bit alpha. The images are held twice: as items (the
// complete PNG or ICO file of each, streamed with the form as "ImgData") and as the platform image list of
// 32-bit icons built from them, which standard controls use like any image list. The items are the source
// of truth: the platform list is rebuilt from them, and images added to it through the plain image-list
// operations are taken into the items.
//
// The unit also holds the glyph routines the skinned buttons use to put one frame of an image-list image
// into their cache bitmap, for alpha lists and ordinary lists alike.
//
// Drawing and GetBitmap32 never raise: a bad index, a missing handle or an item that does not decode draws
// nothing or answers false. Only building the platform list raises, with the PNG reader's exceptions.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"

namespace skin {

VCL_ENUM(TsImageFormat, ifPNG, ifICO)

class TsAlphaImageList;

class TsImgListItem : public vcl::TCollectionItem {
    VCL_CLASS(TsImgListItem, vcl::TCollectionItem)
public:
    explicit TsImgListItem(vcl::TCollection* Collection);
    ~TsImgListItem() override;

    TsImageFormat ImageFormat = ifPNG;
    // Kept and copied only.
    vcl::TPixelFormat PixelFormat = vcl::pf32bit;
    // The whole PNG or ICO file.
    vcl::TMemoryStream* ImgData() const { return imgData_.get(); }

    // Between items (either way): format, pixel format and data.
    void Assign(vcl::TPersistent* Source) override;
    void DefineProperties(vcl::TFiler* Filer) override;

protected:
    void AssignTo(vcl::TPersistent* Dest) override;

private:
    static void DescribeClass(vcl::TClassBuilder<TsImgListItem>& c);
    void CopyFrom(const TsImgListItem& Other);
    std::unique_ptr<vcl::TMemoryStream> imgData_;
};

class TsImgListItems : public vcl::TCollection {
    VCL_CLASS(TsImgListItems, vcl::TCollection)
public:
    explicit TsImgListItems(TsAlphaImageList* AOwner);
    TsImgListItem* Items(int Index) const { return static_cast<TsImgListItem*>(TCollection::Items(Index)); }
    TsImgListItem* Add() { return static_cast<TsImgListItem*>(TCollection::Add()); }

protected:
    vcl::TPersistent* GetOwner() const override;

private:
    TsAlphaImageList* owner_;
};

class TsAlphaImageList : public vcl::TImageList {
    VCL_CLASS(TsAlphaImageList, vcl::TImageList)
public:
    explicit TsAlphaImageList(vcl::TComponent* AOwner);
    ~TsAlphaImageList() override;

    TsImgListItems* Items() const { return items_.get(); }
    void SetItems(TsImgListItems* Value) { items_->Assign(Value); }

    // Unless a form stream is being read: the platform list is made, and built from the items.
    void AfterConstruction() override;
    void Loaded() override;
    // nil releases the handle; another alpha list is copied (properties, icon size, colours, items);
    // anything else as a plain image list.
    void Assign(vcl::TPersistent* Source) override;

    // Rebuilds the platform list from the items (after the items were changed in code). Raises the PNG
    // reader's exceptions for a PNG item that does not decode; an ICO item that does not decode becomes an
    // empty image, so the indexes stay those of the items.
    void GenerateStdList();
    bool Generated() const { return generated_; }

    // Image Index into Bitmap as 32 bits: a PNG item from its data (resampled with the Mitchell filter into
    // Bitmap's size when it is not the list's), any other image from the platform list. False without a
    // handle, for a nil Bitmap, a bad index or a PNG item that cannot be decoded or resampled.
    bool GetBitmap32(int Index, vcl::TBitmap* Bitmap);

protected:
    void AssignTo(vcl::TPersistent* Dest) override;
    // PNG items blend over the canvas; ICO items and images beyond the items draw as icons. Style and
    // Enabled are not used.
    void DoDraw(int Index, vcl::TCanvas* Canvas, int X, int Y, UINT Style, bool Enabled) override;
    void Change() override;

private:
    static void DescribeClass(vcl::TClassBuilder<TsAlphaImageList>& c);
    // Copies Source's properties, colours and items into Dest and rebuilds Dest.
    static void CopyList(TsAlphaImageList* Dest, TsAlphaImageList* Source);
    void CopyImages(TsAlphaImageList* Source);
    void BuildFromItems();
    void AddItemImage(TsImgListItem* Item);
    // System images without any alpha become opaque (but for the key colour); those beyond the items are
    // taken into the items as ICO items.
    void TakeInPlainImages();
    bool Loading() const { return ComponentState().Contains(vcl::csLoading); }

    std::unique_ptr<TsImgListItems> items_;
    bool generated_ = false;
    bool changing_ = false;
};

// A 32-bit bitmap that came from data without alpha: when no pixel has any alpha, every pixel that differs
// from the bottom-left one becomes opaque. Answers whether it changed anything.
bool RepairAlpha(vcl::TBitmap* Bitmap);

// One frame (FrameCount frames side by side, below 1 taken as 1; FrameIndex clamped to the last) of image
// ImageIndex into Bitmap at (X, Y); Size gets the frame's size. Alpha lists blend with Blend percent,
// tinted with Color (clNone for none) and mirrored below when Reflected; other lists draw themselves.
void DrawImageListGlyph(vcl::TCustomImageList* List, vcl::TBitmap* Bitmap, int32_t X, int32_t Y,
                        int32_t ImageIndex, int32_t Blend, vcl::TColor Color, int32_t FrameIndex,
                        int32_t FrameCount, bool Reflected, vcl::TSize& Size);
// The same onto a device context, through a copy of its pixels (taller by half when Reflected).
void DrawImageListGlyphDC(vcl::TCustomImageList* List, HDC DC, int32_t X, int32_t Y, int32_t ImageIndex,
                          int32_t Blend, vcl::TColor Color, int32_t FrameIndex, int32_t FrameCount,
                          bool Reflected);
// The screen's colour depth.
int32_t GetBpp();

// Registers TsAlphaImageList for form streams and takes it away again.
void acAlphaImageListStartup();
void acAlphaImageListFinalize();

} // namespace skin
