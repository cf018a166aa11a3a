/*
 * Ties a TBitBtn to the shared TsButtonSkin core. Messages go to the core first, which gets the
 * inherited WndProc as a callback, and the core calls back PaintFace and CacheBuilt when it builds
 * the look. The setters change a field here or in the core and then have the look redone. A paint
 * runs Layout first, which fills captionRect_ and glyphPos_; GlyphRect and PaintCaption read these
 * two and so describe the last layout, not the current settings.
 */
#include "skin/forms/sBitBtn.h"

#include <algorithm>

#include "skin/core/sMaskData.h"
#include "skin/core/sVclUtils.h"
#include "skin/render/acGlow.h"
#include "skin/render/acSurface32.h"

namespace skin {

namespace {

constexpr int32_t kBitBtnKindCode = 94;

// These are read by the core's handlers: a skin load of any manager stops the fade, WM_SETTEXT on
// a showing button runs with redraw off, erasing is answered with 0, and text or visibility
// changes do not touch the look while the button is hidden.
constexpr TsButtonTraits kBitBtnTraits{
    .StopFadeOnAnyLoad = true,
    .ClearGlowsOnSize = false,
    .RedrawOffOnSetText = true,
    .EraseAnswer = 0,
    .TextChangeNeedsShowing = true,
    .VisibleChangeWhenShown = true,
    .HoverRepaintsUnskinned = false,
};

} // namespace

void TsBitBtn::DescribeClass(vcl::TClassBuilder<TsBitBtn>& c) {
    c.Prop("OnPaint", &TsBitBtn::OnPaint)
        .Prop("AnimatEvents", &TsBitBtn::AnimatEvents, &TsBitBtn::SetAnimatEvents)
        .Prop("Alignment", &TsBitBtn::Alignment, &TsBitBtn::SetAlignment)
        .Prop("Blend", &TsBitBtn::Blend, &TsBitBtn::SetBlend)
        .Prop("SkinData", &TsBitBtn::SkinData)
        .Prop("DisabledGlyphKind", &TsBitBtn::DisabledGlyphKind, &TsBitBtn::SetDisabledGlyphKind)
        .Prop("DisabledKind", &TsBitBtn::DisabledKind, &TsBitBtn::SetDisabledKind)
        .Prop("Down", &TsBitBtn::Down, &TsBitBtn::SetDown)
        .Prop("FocusMargin", &TsBitBtn::FocusMargin, &TsBitBtn::SetFocusMargin)
        .Prop("Grayed", &TsBitBtn::Grayed, &TsBitBtn::SetGrayed)
        .Prop("ImageIndex", &TsBitBtn::ImageIndex, &TsBitBtn::SetImageIndex)
        .Prop("Images", &TsBitBtn::Images, &TsBitBtn::SetImages)
        .Prop("Reflected", &TsBitBtn::Reflected, &TsBitBtn::SetReflected)
        .Prop("ShowCaption", &TsBitBtn::ShowCaption, &TsBitBtn::SetShowCaption)
        .Prop("ShowFocus", &TsBitBtn::ShowFocus, &TsBitBtn::SetShowFocus)
        .Prop("DrawOverBorder", &TsBitBtn::DrawOverBorder, &TsBitBtn::SetDrawOverBorder)
        .Prop("TextOffset", &TsBitBtn::TextOffset, &TsBitBtn::SetTextOffset)
        .Prop("TextAlignment", &TsBitBtn::TextAlignment, &TsBitBtn::SetTextAlignment)
        .Prop("OnMouseEnter", &TsBitBtn::GetOnMouseEnter, &TsBitBtn::SetOnMouseEnter)
        .Prop("OnMouseLeave", &TsBitBtn::GetOnMouseLeave, &TsBitBtn::SetOnMouseLeave);
}

TsBitBtn::TsBitBtn(vcl::TComponent* AOwner)
    : TBitBtn(AOwner), core_(std::make_unique<TsButtonSkin>(this, this, kBitBtnKindCode, kBitBtnTraits)),
      imageChangeLink_(std::make_unique<vcl::TChangeLink>()) {
    // The button does not claim to fill its rectangle, because its look is built on the parent's
    // background.
    controlStyle_ -= vcl::TControlStyle{vcl::csOpaque};
    // The callback captures this, so the list has to let go of the link before the button is gone;
    // the destructor and SetImages see to that.
    imageChangeLink_->OnChange = [this](vcl::TObject*) { ImagesChanged(); };
    SetWordWrap(true);
}

TsBitBtn::~TsBitBtn() {
    // The fade is stopped while the members are still alive, ahead of the core's own destructor,
    // which stops it again.
    core_->StopFade();
    if (images_)
        images_->UnRegisterChanges(imageChangeLink_.get());
}

void TsBitBtn::AfterConstruction() {
    TBitBtn::AfterConstruction();
    core_->AfterConstruction();
}

// A glyph that the image list replaces is dropped, so that it is neither painted nor kept.
void TsBitBtn::Loaded() {
    TBitBtn::Loaded();
    core_->Loaded();
    // The list and the index may be streamed in either order, so whether the list supplies the
    // image can be judged only once loading has ended.
    if (HoldsImage())
        SetGlyph(nullptr);
}

void TsBitBtn::SetButtonStyle(bool ADefault) {
    TBitBtn::SetButtonStyle(ADefault);
    core_->SetDefaultLook(ADefault);
}

void TsBitBtn::WndProc(vcl::TMessage& Message) {
    // The callback names TBitBtn::WndProc explicitly; a virtual call would come back to this
    // method and recurse without end.
    core_->WndProc(Message, [this](vcl::TMessage& M) { TBitBtn::WndProc(M); });
}

void TsBitBtn::Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) {
    TBitBtn::Notification(AComponent, Operation);
    // FreeNotification in SetImages leads here when the list is destroyed first, and the pointer
    // is cleared before anything can use it again.
    if (Operation == vcl::opRemove && AComponent == images_)
        SetImages(nullptr);
}

// ---- Settings ----

void TsBitBtn::SetDown(bool Value) {
    if (core_->Down == Value)
        return;
    // While Down is set, CurrentState answers 2 whatever the mouse does.
    core_->Down = Value;
    core_->Skin().Repaint();
}

void TsBitBtn::SetDisabledKind(TsDisabledKind Value) {
    core_->Skin().Store(core_->DisabledKind, Value);
}

void TsBitBtn::SetAnimatEvents(TacAnimatEvents Value) {
    core_->Skin().Store(core_->AnimatEvents, Value);
}

void TsBitBtn::SetShowFocus(bool Value) {
    core_->Skin().Store(core_->ShowFocus, Value);
}

void TsBitBtn::SetReflected(bool Value) {
    core_->Skin().Store(core_->Reflected, Value);
}

void TsBitBtn::SetDisabledGlyphKind(TsDisabledGlyphKind Value) {
    core_->Skin().Store(disabledGlyphKind_, Value);
}

void TsBitBtn::SetGrayed(bool Value) {
    core_->Skin().Store(grayed_, Value);
}

void TsBitBtn::SetBlend(int32_t Value) {
    // Values outside the range are pulled in: 150 is stored as 100 and -5 as 0.
    core_->Skin().Store(blend_, std::clamp(Value, 0, 100));
}

void TsBitBtn::SetTextOffset(int32_t Value) {
    core_->Skin().Store(textOffset_, Value);
}

void TsBitBtn::SetImageIndex(int32_t Value) {
    core_->Skin().Store(imageIndex_, Value);
}

void TsBitBtn::SetShowCaption(bool Value) {
    core_->Skin().Store(showCaption_, Value);
}

void TsBitBtn::SetAlignment(vcl::TAlignment Value) {
    core_->Skin().Store(alignment_, Value);
}

void TsBitBtn::SetTextAlignment(vcl::TAlignment Value) {
    core_->Skin().Store(textAlignment_, Value);
}

void TsBitBtn::SetDrawOverBorder(bool Value) {
    core_->Skin().Store(drawOverBorder_, Value);
}

void TsBitBtn::SetImages(vcl::TCustomImageList* Value) {
    if (images_ == Value)
        return;
    // The old list is released before the new one is stored, so that neither its changes nor its
    // destruction reach this button any more. The button owns neither list.
    if (images_) {
        images_->UnRegisterChanges(imageChangeLink_.get());
        images_->RemoveFreeNotification(this);
    }
    images_ = Value;
    if (images_) {
        images_->RegisterChanges(imageChangeLink_.get());
        images_->FreeNotification(this);
    }
    core_->Data()->Invalidate();
}

void TsBitBtn::ImagesChanged() {
    if (images_)
        core_->Data()->Invalidate();
}

bool TsBitBtn::HoldsImage() const {
    // SetImageIndex stores its value unchecked, so the range is tested at the time of use. With 4
    // images the indices 0 to 3 hold; the default -1 selects the Glyph bitmap.
    return images_ && images_->Count() > 0 && imageIndex_ >= 0 && imageIndex_ < images_->Count();
}

// ---- Layout ----

vcl::TSize TsBitBtn::GlyphSize() const {
    // The frames lie side by side in one image, so just the width is divided: a 64 x 16 strip of 4
    // frames gives 16 x 16. The lower limit of 1 keeps the division from failing on zero.
    const int32_t frames = std::max(NumGlyphs(), 1);
    if (HoldsImage())
        return vcl::TSize(images_->Width() / frames, images_->Height());
    vcl::TBitmap* glyph = Glyph();
    if (!glyph || glyph->Width() <= 0 || glyph->Height() <= 0)
        return vcl::TSize(0, 0);
    return vcl::TSize(glyph->Width() / frames, glyph->Height());
}

vcl::TSize TsBitBtn::CaptionSize() const {
    if (!showCaption_ || Caption().empty())
        return vcl::TSize(0, 0);
    // The width left for the text. A button 100 wide with Margin 4, Spacing 4 and a 16 wide glyph
    // at its left leaves 100 - 8 - 20 = 72; a glyph above or below the text takes nothing from it.
    int32_t limit = Width() - 2 * Margin();
    const vcl::TSize glyph = GlyphSize();
    if ((TBitBtn::Layout() == vcl::blGlyphLeft || TBitBtn::Layout() == vcl::blGlyphRight) && glyph.cx > 0)
        limit -= glyph.cx + Spacing();
    const UINT flags =
        AlignmentTextFlags(this, textAlignment_) | DT_EXPANDTABS | (WordWrap() ? UINT(DT_WORDBREAK) : 0u);
    return MeasureButtonText(Font(), Caption(), flags, limit);
}

// Has to run before GlyphRect or PaintCaption is used, as the two results are written through the
// reference arguments. The inherited Layout property is hidden by this method and is therefore
// named with its class.
void TsBitBtn::Layout() {
    const vcl::TSize glyph = GlyphSize();
    const vcl::TSize text = CaptionSize();
    const uint32_t flags = UseRightToLeftReading() ? 2u : 0u;
    LayoutGlyphAndText(vcl::TRect(0, 0, Width(), Height()), vcl::TPoint(glyph.cx, glyph.cy),
                       vcl::TPoint(text.cx, text.cy), flags, captionRect_, glyphPos_, Spacing(), Margin(),
                       int32_t(alignment_), int32_t(TBitBtn::Layout()));
}

vcl::TRect TsBitBtn::GlyphRect() const {
    const vcl::TSize size = GlyphSize();
    vcl::TRect r(glyphPos_.x, glyphPos_.y, glyphPos_.x + size.cx, glyphPos_.y + size.cy);
    if (CurrentState() == 2)
        OffsetRect(&r, 1, 1);
    // The division is a whole-number one: a glyph 16 wide moves up by 2 pixels, one 32 wide by 5.
    if (Reflected())
        OffsetRect(&r, 0, -(size.cx / 6));
    return r;
}

// ---- Face ----

void TsBitBtn::PaintFace(vcl::TCanvas* Canvas) {
    // Size, glyph or caption may have changed since the last paint, so the layout is redone before
    // the caption and glyph read it.
    Layout();
    if (showCaption_)
        PaintCaption(Canvas);
    PaintButtonContent(this, Canvas);
}

// The core calls this as the last painting step of a cache build, so what the handler draws lies
// over the border and the disabled look and is altered by neither. The plain drawing without a
// skin does not come through here.
void TsBitBtn::CacheBuilt(vcl::TBitmap* Cache) {
    if (OnPaint)
        OnPaint(this, Cache);
}

void TsBitBtn::PaintPlainCaption(vcl::TCanvas* Canvas, const vcl::TRect& Rect, UINT Flags) {
    auto draw = [&](vcl::TRect r, vcl::TColor colour) {
        Canvas->Font()->SetColor(colour);
        DrawTextA(Canvas->Handle(), Caption().c_str(), int(Caption().size()), &r, Flags);
    };
    if (Enabled()) {
        draw(Rect, Font()->Color());
        return;
    }
    // The light copy goes one pixel down and right and is drawn first, so that the dark text lies
    // over it and looks engraved.
    vcl::TRect shifted = Rect;
    OffsetRect(&shifted, 1, 1);
    draw(shifted, vcl::clBtnHighlight);
    draw(Rect, vcl::clBtnShadow);
}

void TsBitBtn::PaintCaption(vcl::TCanvas* Canvas) {
    Canvas->Font()->Assign(Font());
    Canvas->Brush()->SetStyle(vcl::bsClear);
    // A copy is moved by the same (1, 1) as GlyphRect, so text and glyph shift together while
    // captionRect_ stays as laid out.
    vcl::TRect r = captionRect_;
    if (CurrentState() == 2)
        OffsetRect(&r, 1, 1);
    UINT flags = AlignmentTextFlags(this, textAlignment_) | DT_END_ELLIPSIS | DT_EXPANDTABS;
    if (WordWrap())
        flags |= DT_WORDBREAK;
    if (UseRightToLeftReading())
        flags |= DT_RTLREADING;
    if (!core_->Skinned()) {
        PaintPlainCaption(Canvas, r, flags);
        return;
    }
    TsCtrlSkinData& data = *SkinData();
    DrawCtrlText(Canvas, Caption(), true, CurrentState() != 0, data, flags, r);
    // The focus frame needs consent from both the skin's section and the button's own ShowFocus,
    // besides an enabled, focused button with a caption. A positive FocusMargin widens the frame
    // beyond the text rectangle.
    const TsGeneralData* section = data.Section();
    if (Enabled() && Focused() && !Caption().empty() && section && section->ShowFocus && ShowFocus() &&
        showCaption_) {
        InflateRect(&r, FocusMargin(), FocusMargin());
        DrawDottedFrame(Canvas, r, vcl::clBtnFace, vcl::clBtnFace);
    }
}

// A snapshot for one paint. The control, list, glyph and skin data are passed as borrowed
// pointers, and GlyphRect is right just after a Layout, which PaintFace has run.
TButtonGlyphContent TsBitBtn::ButtonGlyphContent() {
    TButtonGlyphContent content;
    content.Control = this;
    content.Images = images_;
    content.Glyph = Glyph();
    content.ImageIndex = imageIndex_;
    content.GlyphRect = GlyphRect();
    content.FrameCount = NumGlyphs();
    content.Enabled = Enabled();
    content.Blend = blend_;
    content.Down = Down();
    content.Grayed = grayed_;
    content.State = CurrentState();
    content.DisabledKind = disabledGlyphKind_;
    content.Reflected = Reflected();
    content.SkinData = SkinData();
    return content;
}

} // namespace skin
