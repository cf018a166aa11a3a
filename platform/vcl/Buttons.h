// Buttons with a picture: the bit button (an owner-drawn push button) and the speed button (a graphic
// control that can stay down). Both lay out a glyph and a caption the same way.
#pragma once

#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"

#include <memory>

namespace vcl {

VCL_ENUM(TButtonLayout, blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom)
VCL_ENUM(TButtonState, bsUp, bsDisabled, bsDown, bsExclusive)
VCL_ENUM(TBitBtnKind, bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore,
         bkAll)

// Where a glyph of GlyphSize and a caption of TextSize go inside Client. Margin -1 centres the pair;
// Spacing -1 spreads glyph, caption and the space around them evenly.
struct TButtonGlyphLayout {
    TPoint GlyphPos;
    TRect TextBounds;
};
TButtonGlyphLayout CalcButtonLayout(const TRect& Client, TSize GlyphSize, TSize TextSize,
                                    TButtonLayout Layout, int Margin, int Spacing);

// A strip of NumGlyphs equal images (up, disabled, down, exclusive) in one bitmap. The bottom-left pixel's
// colour is transparent. A state without its own image uses the up image; a disabled one without an image
// of its own is drawn embossed in the shadow and highlight colours.
class TButtonGlyph {
public:
    TButtonGlyph();
    TBitmap* Glyph() const { return glyph_.get(); }
    void SetGlyph(TBitmap* Value);
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int Value);
    TSize GlyphSize() const;
    void Draw(HDC DC, TPoint Pos, TButtonState State) const;
    TNotifyEvent OnChange;

private:
    std::unique_ptr<TBitmap> glyph_;
    int numGlyphs_ = 1;
};

// Draws a glyph and caption laid out in Client; disabled captions are embossed.
void DrawButtonGlyphAndText(HDC DC, const TRect& Client, const TButtonGlyph& Glyph, const AnsiString& Caption,
                            TButtonLayout Layout, int Margin, int Spacing, TButtonState State, HFONT Font,
                            TColor TextColor);

class TBitBtn : public TButton {
    VCL_CLASS(TBitBtn, TButton)
public:
    explicit TBitBtn(TComponent* AOwner);
    ~TBitBtn() override;

    TBitmap* Glyph() const { return glyph_->Glyph(); }
    void SetGlyph(TBitmap* Value) { glyph_->SetGlyph(Value); }
    int NumGlyphs() const { return glyph_->NumGlyphs(); }
    void SetNumGlyphs(int Value) { glyph_->SetNumGlyphs(Value); }
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout Value);
    int Margin() const { return margin_; }
    void SetMargin(int Value);
    int Spacing() const { return spacing_; }
    void SetSpacing(int Value);
    // Setting a kind other than bkCustom gives the button that kind's caption and modal result, and makes
    // bkOK/bkYes the default and bkCancel/bkNo the cancel button.
    TBitBtnKind Kind() const { return kind_; }
    void SetKind(TBitBtnKind Value);

    void Click() override;
    void SetButtonStyle(bool ADefault) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CNDrawItem(TWMDrawItem& Message);
    void WMLButtonDblClk(TMessage& Message);
    void CMEnabledChanged(TMessage& Message);
    void CMFontChanged(TMessage& Message);
    void CMTextChanged(TMessage& Message);

private:
    static void DescribeClass(TClassBuilder<TBitBtn>& c);
    void GlyphChanged();
    std::unique_ptr<TButtonGlyph> glyph_;
    TButtonLayout layout_ = blGlyphLeft;
    int margin_ = -1;
    int spacing_ = 4;
    TBitBtnKind kind_ = bkCustom;
    bool isFocused_ = false;
};

// A graphic button. With a GroupIndex other than 0 it stays down when clicked and raises the other
// buttons of its parent with the same GroupIndex; AllowAllUp lets the down one be clicked up again.
class TSpeedButton : public TGraphicControl {
    VCL_CLASS(TSpeedButton, TGraphicControl)
public:
    explicit TSpeedButton(TComponent* AOwner);
    ~TSpeedButton() override;

    TBitmap* Glyph() const { return glyph_->Glyph(); }
    void SetGlyph(TBitmap* Value) { glyph_->SetGlyph(Value); }
    int NumGlyphs() const { return glyph_->NumGlyphs(); }
    void SetNumGlyphs(int Value) { glyph_->SetNumGlyphs(Value); }
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int Value);
    bool Down() const { return down_; }
    void SetDown(bool Value);
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool Value);
    bool Flat() const { return flat_; }
    void SetFlat(bool Value);
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout Value);
    int Margin() const { return margin_; }
    void SetMargin(int Value);
    int Spacing() const { return spacing_; }
    void SetSpacing(int Value);
    // The look the button has now (pressed while the mouse holds it inside, or down).
    TButtonState State() const { return state_; }

    void Click() override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void CMMouseEnter(TMessage& Message);
    void CMMouseLeave(TMessage& Message);
    void CMEnabledChanged(TMessage& Message);

private:
    static void DescribeClass(TClassBuilder<TSpeedButton>& c);
    void RaiseGroupSiblings();
    std::unique_ptr<TButtonGlyph> glyph_;
    int groupIndex_ = 0;
    bool down_ = false;
    bool allowAllUp_ = false;
    bool flat_ = false;
    bool dragging_ = false;
    bool mouseInControl_ = false;
    TButtonLayout layout_ = blGlyphLeft;
    int margin_ = -1;
    int spacing_ = 4;
    TButtonState state_ = bsUp;
};

} // namespace vcl
