// The skinned push button, and the skinning both skinned buttons share.
//
// A skinned button paints its whole look into its skin state's cache (the parent's background, the
// section's state, the border mask, then the button's face: glyph and caption) and copies the cache to its
// window in one transfer; the border mask's key-coloured corners become holes of the window's region. A
// press and a release fade between the looks; a click quicker than a running fade still shows the pressed
// look for a moment. Without a skin the button is drawn owner-drawn in the plain way, with the same face.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/vcl/ImgList.h"
#include "platform/vcl/StdCtrls.h"
#include "skin/core/sCommonData.h"
#include "skin/core/sConst.h"
#include "skin/core/sFade.h"
#include "skin/forms/sGlyphPainter.h"
#include "skin/forms/sSkinnedControl.h"

namespace skin {

VCL_ENUM(TButtonStyle, bsPushButton, bsCommandLink, bsSplitButton)
VCL_ENUM(TImageAlignment, iaLeft, iaRight, iaTop, iaBottom, iaCenter)

// Margins around a button's image.
class TImageMargins : public vcl::TPersistent {
    VCL_CLASS(TImageMargins, vcl::TPersistent)
public:
    TImageMargins() = default;
    int32_t Left() const { return values_[0]; }
    int32_t Top() const { return values_[1]; }
    int32_t Right() const { return values_[2]; }
    int32_t Bottom() const { return values_[3]; }
    // Index 0 Left, 1 Top, 2 Right, 3 Bottom; a changed value fires OnChange.
    void SetMargin(int Index, int32_t Value);
    void SetLeft(int32_t Value) { SetMargin(0, Value); }
    void SetTop(int32_t Value) { SetMargin(1, Value); }
    void SetRight(int32_t Value) { SetMargin(2, Value); }
    void SetBottom(int32_t Value) { SetMargin(3, Value); }
    // From another TImageMargins: all four, OnChange once.
    void Assign(vcl::TPersistent* Source) override;

    vcl::TNotifyEvent OnChange;

private:
    static void DescribeClass(vcl::TClassBuilder<TImageMargins>& c);
    void Changed();
    int32_t values_[4] = {0, 0, 0, 0};
};

// Process-wide, shared by every skinned button: while ButtonShowPressed is set a pushed-looking button
// paints pressed although its window no longer holds the push; ButtonForceRegion makes every paint give
// the window its region again.
extern bool ButtonShowPressed;
extern bool ButtonForceRegion;

// The window region a button's cache builder makes: wanted (make one on the next paint), none pending, or
// made and not yet given to the window.
class TsPendingRegion {
public:
    TsPendingRegion() = default;
    ~TsPendingRegion() { Drop(); }
    TsPendingRegion(const TsPendingRegion&) = delete;
    TsPendingRegion& operator=(const TsPendingRegion&) = delete;

    bool Wanted() const { return handle_ == kWanted; }
    bool Made() const { return handle_ != nullptr && handle_ != kWanted; }
    HRGN Handle() const { return Made() ? handle_ : nullptr; }
    // A region is to be made on the next paint.
    void Want();
    // Nothing pending; a made region is deleted.
    void Drop();
    // A new region, replacing (and deleting) a made one.
    void Replace(HRGN Region);
    // The made region, which the caller now owns; nothing is left pending.
    HRGN Take();

private:
    static inline const HRGN kWanted = reinterpret_cast<HRGN>(1);
    HRGN handle_ = kWanted;
};

// What the shared skinning asks of the button that composes it.
class IButtonFace {
public:
    virtual ~IButtonFace() = default;
    // The button's glyph and caption into Canvas (the cache's canvas while skinned, the owner-draw
    // canvas while not).
    virtual void PaintFace(vcl::TCanvas* Canvas) = 0;
    // Whether the border mask is painted before the face (under it) rather than after.
    virtual bool BorderUnderFace() const { return true; }
    // The cache is complete (the bit button's OnPaint).
    virtual void CacheBuilt(vcl::TBitmap* Cache) { (void)Cache; }
};

// The few ways the two skinned buttons' message handling differs.
struct TsButtonTraits {
    bool StopFadeOnAnyLoad = false;      // SCMD_SKINLOADED stops the fade whichever manager sent it
    bool ClearGlowsOnSize = true;        // WM_SIZE clears every glow of the process
    bool RedrawOffOnSetText = false;     // WM_SETTEXT while showing: fade stopped, redraw off around it
    LRESULT EraseAnswer = 1;             // WM_ERASEBKGND, WM_UPDATEUISTATE when visible or designed
    bool TextChangeNeedsShowing = false; // CM_TEXTCHANGED invalidates only when visible or designed
    bool VisibleChangeWhenShown = false; // CM_VISIBLECHANGED's work only when becoming visible
    bool HoverRepaintsUnskinned = true;  // unskinned CM_MOUSEENTER / CM_MOUSELEAVE repaint
};

// The skinning both skinned buttons compose: the skin state, the mouse-pressed, default-look and region
// state, the fade, the cache builder, the painting and the message table.
class TsButtonSkin {
public:
    TsButtonSkin(vcl::TButton* Button, IButtonFace* Face, int32_t KindCode, const TsButtonTraits& Traits);
    ~TsButtonSkin();
    TsButtonSkin(const TsButtonSkin&) = delete;
    TsButtonSkin& operator=(const TsButtonSkin&) = delete;

    TsCtrlSkinData* Data() const { return static_cast<TsCtrlSkinData*>(&skin_.Data()); }
    TsSkinnedControl& Skin() { return skin_; }
    bool Skinned() const { return skin_.Skinned(); }

    // ---- Settings both buttons publish ----
    bool Down = false;
    int32_t FocusMargin = 1;
    TsDisabledKind DisabledKind{dkBlended};
    TacAnimatEvents AnimatEvents{aeGlobalDef};
    bool ShowFocus = true;
    bool Reflected = false;
    vcl::TNotifyEvent OnMouseEnter;
    vcl::TNotifyEvent OnMouseLeave;

    // ---- State ----

    // 0 normal, 1 hot, 2 pressed.
    int32_t CurrentState() const;
    bool DefaultLook() const { return defaultLook_; }
    // The value the button's SetButtonStyle passed on.
    void SetDefaultLook(bool Value);
    bool MousePressed() const { return mousePressed_; }
    TsFadeTimer* FadeTimer() const { return fadeTimer_; }
    const TsPendingRegion& Region() const { return region_; }
    void StopFade() { skin::StopFade(fadeTimer_, Data()); }

    // ---- Painting ----

    // The cache rebuilt for the current state.
    void BuildCache();
    // WM_PAINT (DC from the message, or none) and WM_PRINT.
    void Paint(HDC DC);
    // The plain owner-drawn look (CN_DRAWITEM while unskinned).
    void DrawUnskinned(const DRAWITEMSTRUCT& Item);

    // ---- Life ----

    void AfterConstruction();
    void Loaded();
    // The button's window procedure; Inherited is its base's.
    void WndProc(vcl::TMessage& Message, const TsHandOn& Inherited);

private:
    friend struct TsButtonRows;
    using Row = TsMessageRow<TsButtonSkin>;

    bool Designing() const { return skin_.Designing(); }
    bool Destroying() const;
    HWND Wnd() const;
    TsSkinManager* Manager() const { return Data()->SkinManager(); }
    bool FromOwnManager(const vcl::TMessage& Message) const;
    void ChangeLook(TacAnimatEvent Event, bool Half, uint8_t Direction);
    void InvalidateLook() { Data()->Invalidate(); }
    void PaintBorder(vcl::TBitmap* Cache, int32_t State, HRGN Region);
    void CopyCorners(HDC DC);
    void GiveRegion(bool WasPending, bool Redraw);
    void InvalidateParentStrips(const vcl::TRect& OldBounds);
    void PressFlash();

    // Skin commands.
    void OnSkinLoaded(vcl::TMessage& M, const TsHandOn& HandOn);
    void OnSkinRemoved(vcl::TMessage& M, const TsHandOn& HandOn);
    void OnRefresh(vcl::TMessage& M, const TsHandOn& HandOn);
    void OnIsSkinned(vcl::TMessage& M, const TsHandOn& HandOn);
    void OnStopFade(vcl::TMessage& M, const TsHandOn& HandOn);
    void OnPrepareCache(vcl::TMessage& M, const TsHandOn& HandOn);
    void OnPaintBitmap(vcl::TMessage& M, const TsHandOn& HandOn);
    void OnQueryApp(vcl::TMessage& M, const TsHandOn& HandOn);
    void OnEndUpdate(vcl::TMessage& M, const TsHandOn& HandOn);
    void OnSetRepaintFlag(vcl::TMessage& M, const TsHandOn& HandOn);
    // Skinned window messages.
    void OnMove(vcl::TMessage& M, const TsHandOn& HandOn);
    void OnSize(vcl::TMessage& M, const TsHandOn& HandOn);
    void OnSetFocus(vcl::TMessage& M, const TsHandOn& HandOn);
    void OnKillFocus(vcl::TMessage& M, const TsHandOn& HandOn);
    void Swallow(vcl::TMessage& M, const TsHandOn& HandOn);
    void OnPaint(vcl::TMessage& M, const TsHandOn& HandOn);
    void OnErase(vcl::TMessage& M, const TsHandOn& HandOn);
    void OnPosChanged(vcl::TMessage& M, const TsHandOn& HandOn);
    void OnPrint(vcl::TMessage& M, const TsHandOn& HandOn);
    void OnDialogChar(vcl::TMessage& M, const TsHandOn& HandOn);
    void OnFocusChanged(vcl::TMessage& M, const TsHandOn& HandOn);
    void OnTextChanged(vcl::TMessage& M, const TsHandOn& HandOn);
    void OnMouseEnterMsg(vcl::TMessage& M, const TsHandOn& HandOn);
    void OnMouseLeaveMsg(vcl::TMessage& M, const TsHandOn& HandOn);
    void OnUIActivate(vcl::TMessage& M, const TsHandOn& HandOn);
    void OnSetFont(vcl::TMessage& M, const TsHandOn& HandOn);
    void OnCancelMode(vcl::TMessage& M, const TsHandOn& HandOn);
    void OnVisibleChanged(vcl::TMessage& M, const TsHandOn& HandOn);
    void OnEnabledChanged(vcl::TMessage& M, const TsHandOn& HandOn);
    void OnSetText(vcl::TMessage& M, const TsHandOn& HandOn);
    void OnDrawItemSkinned(vcl::TMessage& M, const TsHandOn& HandOn);
    void OnLButtonDown(vcl::TMessage& M, const TsHandOn& HandOn);
    void OnLButtonUp(vcl::TMessage& M, const TsHandOn& HandOn);
    void OnKeyUp(vcl::TMessage& M, const TsHandOn& HandOn);
    // Unskinned.
    void OnHoverUnskinned(vcl::TMessage& M, const TsHandOn& HandOn);
    void OnDrawItemUnskinned(vcl::TMessage& M, const TsHandOn& HandOn);

    vcl::TButton* button_;
    IButtonFace* face_;
    TsButtonTraits traits_;
    TsSkinnedControl skin_;
    bool mousePressed_ = false;
    bool defaultLook_ = false;
    bool inFocusChange_ = false;
    TsFadeTimer* fadeTimer_ = nullptr;
    TsPendingRegion region_;
    vcl::TRect lastBounds_;
    TBgCacheInfo lastBg_;
};

// Text measured with DrawText's DT_CALCRECT in Font (0 by 0 for an empty text); Limit is the width the
// text may take (it wraps with DT_WORDBREAK).
vcl::TSize MeasureButtonText(vcl::TFont* Font, const vcl::AnsiString& Text, UINT Flags, int32_t Limit);
// The plain pushed-button frame of the owner-draw look into Canvas: the default frame, the pressed or
// raised face, the focus rectangle. Answers the content rectangle (moved by (1, 1) when pressed).
vcl::TRect DrawPlainButtonFrame(vcl::TCanvas* Canvas, vcl::TRect Rect, bool Pressed, bool Disabled,
                                bool DefaultLook, bool Focused);

class TsButton : public vcl::TButton, public IButtonFace, public IButtonGlyphSource {
    VCL_CLASS(TsButton, vcl::TButton)
public:
    explicit TsButton(vcl::TComponent* AOwner);
    ~TsButton() override;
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
    TButtonStyle Style() const { return style_; }
    void SetStyle(TButtonStyle Value);
    int32_t ContentMargin() const { return contentMargin_; }
    void SetContentMargin(int32_t Value);
    const vcl::AnsiString& CommandLinkHint() const { return commandLinkHint_; }
    void SetCommandLinkHint(const vcl::AnsiString& Value);
    vcl::TCustomImageList* Images() const { return images_; }
    void SetImages(vcl::TCustomImageList* Value);
    TImageAlignment ImageAlignment() const { return imageAlignment_; }
    void SetImageAlignment(TImageAlignment Value);
    int32_t ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int32_t Value) { SetIndex(imageIndex_, Value); }
    int32_t HotImageIndex() const { return hotImageIndex_; }
    void SetHotImageIndex(int32_t Value) { SetIndex(hotImageIndex_, Value); }
    int32_t PressedImageIndex() const { return pressedImageIndex_; }
    void SetPressedImageIndex(int32_t Value) { SetIndex(pressedImageIndex_, Value); }
    int32_t SelectedImageIndex() const { return selectedImageIndex_; }
    void SetSelectedImageIndex(int32_t Value) { SetIndex(selectedImageIndex_, Value); }
    int32_t DisabledImageIndex() const { return disabledImageIndex_; }
    void SetDisabledImageIndex(int32_t Value) { SetIndex(disabledImageIndex_, Value); }
    TImageMargins* ImageMargins() const { return imageMargins_.get(); }
    void SetImageMargins(TImageMargins* Value) { imageMargins_->Assign(Value); }
    vcl::TNotifyEvent GetOnMouseEnter() const { return core_->OnMouseEnter; }
    void SetOnMouseEnter(vcl::TNotifyEvent Value) { core_->OnMouseEnter = Value; }
    vcl::TNotifyEvent GetOnMouseLeave() const { return core_->OnMouseLeave; }
    void SetOnMouseLeave(vcl::TNotifyEvent Value) { core_->OnMouseLeave = Value; }

    // 0 normal, 1 hot, 2 pressed.
    int32_t CurrentState() const { return core_->CurrentState(); }
    // The image for the state: 4 disabled, 2 pressed, 3 focused, else the current state; an index that is
    // not in the list falls back to ImageIndex.
    int32_t ImageIndexByState() const;
    // The list's image size when ImageIndex is valid, else 32 x 32; WithMargins adds the margins.
    vcl::TSize ImageSize(bool WithMargins) const;
    vcl::TSize CaptionSize() const;
    vcl::TSize HintSize() const;
    // Empty without a valid ImageIndex. Both move by (1, 1) in the pressed state.
    vcl::TRect GlyphRect() const;
    virtual vcl::TRect CaptionRect() const;
    virtual void PaintCaption(vcl::TCanvas* Canvas);
    virtual void PaintGlyph(vcl::TCanvas* Canvas);

    // IButtonFace, IButtonGlyphSource.
    void PaintFace(vcl::TCanvas* Canvas) override;
    TButtonGlyphContent ButtonGlyphContent() override;

protected:
    void CreateParams(vcl::TCreateParams& Params) override;
    void WndProc(vcl::TMessage& Message) override;
    void Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) override;

private:
    static void DescribeClass(vcl::TClassBuilder<TsButton>& c);
    void SetIndex(int32_t& Field, int32_t Value);
    bool ValidIndex(int32_t Index) const;
    bool IsCommandLink() const { return style_ == bsCommandLink; }
    void ImagesChanged();

    std::unique_ptr<TsButtonSkin> core_;
    TButtonStyle style_ = bsPushButton;
    int32_t contentMargin_ = 6;
    vcl::AnsiString commandLinkHint_;
    std::unique_ptr<vcl::TChangeLink> imageChangeLink_;
    vcl::TCustomImageList* images_ = nullptr;
    TImageAlignment imageAlignment_ = iaLeft;
    int32_t selectedImageIndex_ = -1;
    int32_t disabledImageIndex_ = -1;
    int32_t hotImageIndex_ = -1;
    int32_t imageIndex_ = -1;
    int32_t pressedImageIndex_ = -1;
    std::unique_ptr<TImageMargins> imageMargins_;
};

} // namespace skin
