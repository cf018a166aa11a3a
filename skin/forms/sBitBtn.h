// The skinned bit button: painted as the skinned push button is, with the bit button's glyph strip (or an
// image list's image) and caption placed by its Layout, Margin and Spacing, the glyph blended, greyed or
// reflected on request. Without a skin it is drawn owner-drawn in the plain way with the same face.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/vcl/Buttons.h"
#include "platform/vcl/ImgList.h"
#include "skin/forms/sButton.h"

namespace skin {

// A look painted into a bitmap, for the owner to add to.
using TBmpPaintEvent = std::function<void(vcl::TObject* Sender, vcl::TBitmap* Bitmap)>;

class TsBitBtn : public vcl::TBitBtn, public IButtonFace, public IButtonGlyphSource {
    VCL_CLASS(TsBitBtn, vcl::TBitBtn)
public:
    explicit TsBitBtn(vcl::TComponent* AOwner);
    ~TsBitBtn() override;
    void AfterConstruction() override;
    void Loaded() override;
    void SetButtonStyle(bool ADefault) override;

    TsCtrlSkinData* SkinData() const { return core_->Data(); }
    TsButtonSkin& Core() { return *core_; }

    bool Down() const { return core_->Down; }
    void SetDown(bool Value);
    int32_t FocusMargin() const { return core_->FocusMargin; }
    void SetFocusMargin(int32_t Value) { core_->FocusMargin = Value; }
    TsDisabledKind DisabledKind() const { return core_->DisabledKind; }
    void SetDisabledKind(TsDisabledKind Value);
    TacAnimatEvents AnimatEvents() const { return core_->AnimatEvents; }
    void SetAnimatEvents(TacAnimatEvents Value);
    bool ShowFocus() const { return core_->ShowFocus; }
    void SetShowFocus(bool Value);
    bool Reflected() const { return core_->Reflected; }
    void SetReflected(bool Value);
    TsDisabledGlyphKind DisabledGlyphKind() const { return disabledGlyphKind_; }
    void SetDisabledGlyphKind(TsDisabledGlyphKind Value);
    bool Grayed() const { return grayed_; }
    void SetGrayed(bool Value);
    // Percent, kept within 0..100.
    int32_t Blend() const { return blend_; }
    void SetBlend(int32_t Value);
    // Stored; no layout uses it.
    int32_t TextOffset() const { return textOffset_; }
    void SetTextOffset(int32_t Value);
    int32_t ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int32_t Value);
    vcl::TCustomImageList* Images() const { return images_; }
    void SetImages(vcl::TCustomImageList* Value);
    bool ShowCaption() const { return showCaption_; }
    void SetShowCaption(bool Value);
    // Where the glyph and caption pair goes across the button.
    vcl::TAlignment Alignment() const { return alignment_; }
    void SetAlignment(vcl::TAlignment Value);
    // The caption's own alignment inside its rectangle.
    vcl::TAlignment TextAlignment() const { return textAlignment_; }
    void SetTextAlignment(vcl::TAlignment Value);
    // The border is painted before the glyph and caption (true) or over them.
    bool DrawOverBorder() const { return drawOverBorder_; }
    void SetDrawOverBorder(bool Value);
    vcl::TNotifyEvent GetOnMouseEnter() const { return core_->OnMouseEnter; }
    void SetOnMouseEnter(vcl::TNotifyEvent Value) { core_->OnMouseEnter = Value; }
    vcl::TNotifyEvent GetOnMouseLeave() const { return core_->OnMouseLeave; }
    void SetOnMouseLeave(vcl::TNotifyEvent Value) { core_->OnMouseLeave = Value; }
    TBmpPaintEvent OnPaint;

    // 0 normal, 1 hot, 2 pressed.
    virtual int32_t CurrentState() const { return core_->CurrentState(); }
    // One frame of the glyph: from Images when it holds ImageIndex, else from Glyph (0 x 0 without one).
    vcl::TSize GlyphSize() const;
    vcl::TSize CaptionSize() const;
    // The layout's caption rectangle and glyph position for the current size, glyph and caption.
    void Layout();
    // The last layout's glyph, moved by (1, 1) while pressed and up by a sixth of its width when
    // reflected.
    vcl::TRect GlyphRect() const;
    // The last layout's caption rectangle (not moved).
    const vcl::TRect& LayoutCaptionRect() const { return captionRect_; }
    virtual void PaintCaption(vcl::TCanvas* Canvas);

    // IButtonFace, IButtonGlyphSource.
    void PaintFace(vcl::TCanvas* Canvas) override;
    bool BorderUnderFace() const override { return drawOverBorder_; }
    void CacheBuilt(vcl::TBitmap* Cache) override;
    TButtonGlyphContent ButtonGlyphContent() override;

protected:
    void WndProc(vcl::TMessage& Message) override;
    void Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) override;

private:
    static void DescribeClass(vcl::TClassBuilder<TsBitBtn>& c);
    bool HoldsImage() const;
    void ImagesChanged();
    void PaintPlainCaption(vcl::TCanvas* Canvas, const vcl::TRect& Rect, UINT Flags);

    std::unique_ptr<TsButtonSkin> core_;
    TsDisabledGlyphKind disabledGlyphKind_{dgBlended};
    bool grayed_ = false;
    int32_t blend_ = 0;
    int32_t textOffset_ = 0;
    int32_t imageIndex_ = -1;
    vcl::TCustomImageList* images_ = nullptr;
    bool showCaption_ = true;
    vcl::TAlignment alignment_ = vcl::taCenter;
    bool drawOverBorder_ = true;
    vcl::TAlignment textAlignment_ = vcl::taCenter;
    std::unique_ptr<vcl::TChangeLink> imageChangeLink_;
    vcl::TRect captionRect_;
    vcl::TPoint glyphPos_;
};

} // namespace skin
