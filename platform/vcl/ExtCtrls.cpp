/*
 * Implements the light controls of the forms library, which paint themselves on a canvas, together
 * with the panel, the timer and the radio group. Property setters follow one pattern: return if
 * nothing changes, store the value, then redo what depends on it, be it bounds, child layout, the
 * window or a repaint. Objects held by a control report changes through OnChange closures that
 * capture the control, so the destructors detach them first. Work that depends on several streamed
 * properties waits until Loaded. The timer has no visible part and receives its ticks through a
 * hidden window.
 */
#include "platform/vcl/ExtCtrls.h"

#include <algorithm>
#include <cmath>

namespace vcl {

namespace {
// Form streams find these classes by name even where no field of the form names them.
const bool g_registered =
    (RegisterClasses({TLabel::StaticClass(), TImage::StaticClass(), TShape::StaticClass(),
                      TBevel::StaticClass(), TPanel::StaticClass(), TTimer::StaticClass()}),
     true);
} // namespace

// Draws Width nested one-pixel frames and leaves Rect as the area inside them, so that calls can
// be chained. A 10 x 10 rectangle at the origin with Width 2 comes back as (2, 2, 8, 8).
void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, int Width) {
    Canvas->Pen()->SetWidth(1);
    // Right and bottom become the last pixels inside the rectangle while lines are drawn; the end
    // of the function turns them back into exclusive edges.
    --Rect.bottom;
    --Rect.right;
    while (Width > 0) {
        --Width;
        TPoint topRight(Rect.right, Rect.top);
        TPoint bottomLeft(Rect.left, Rect.bottom);
        Canvas->Pen()->SetColor(TopColor);
        Canvas->Polyline({bottomLeft, TPoint(Rect.left, Rect.top), topRight});
        Canvas->Pen()->SetColor(BottomColor);
        // A polyline leaves out its final pixel, so the end is moved one further left for the
        // bottom-left corner to be painted. The top-right corner, left out by the first polyline,
        // is where this one starts.
        --bottomLeft.x;
        Canvas->Polyline({topRight, TPoint(Rect.right, Rect.bottom), bottomLeft});
        Rect.Inflate(-1, -1);
    }
    ++Rect.bottom;
    ++Rect.right;
}

// ---------------------------------------------------------------------------------------------------------
// TCustomLabel

void TCustomLabel::DescribeClass(TClassBuilder<TCustomLabel>& c) {
    // Besides the properties, the table routes the text, font and hot-key messages to this class's
    // handlers.
    c.Prop("Alignment", &TCustomLabel::Alignment, &TCustomLabel::SetAlignment)
        .Prop("AutoSize", &TCustomLabel::AutoSize, &TCustomLabel::SetAutoSize)
        .Prop("FocusControl", &TCustomLabel::FocusControl, &TCustomLabel::SetFocusControl)
        .Prop("Layout", &TCustomLabel::Layout, &TCustomLabel::SetLayout)
        .Prop("ShowAccelChar", &TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar)
        .Prop("Transparent", &TCustomLabel::Transparent, &TCustomLabel::SetTransparent)
        .Prop("WordWrap", &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap)
        .Message(CM_TEXTCHANGED, &TCustomLabel::CMTextChanged)
        .Message(CM_FONTCHANGED, &TCustomLabel::CMFontChanged)
        .Message(CM_DIALOGCHAR, &TCustomLabel::CMDialogChar);
}

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
    // csOpaque is in the initial style, so a new label fills its own background until
    // SetTransparent removes it.
    controlStyle_ = TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csOpaque, csReplicatable};
    width_ = 65;
    height_ = 17;
}

UINT TCustomLabel::DrawStyle() const {
    // Indexed by TAlignment, so the entries must keep that enum's order: left, right, centre.
    static const UINT alignments[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    return DT_EXPANDTABS | (wordWrap_ ? UINT(DT_WORDBREAK) : 0u) | alignments[alignment_];
}

// Draws the caption, or with DT_CALCRECT only measures it and resizes Rect. Paint uses both forms,
// so the flags that affect wrapping must be the same in the two calls.
void TCustomLabel::DoDrawText(TRect& Rect, UINT Flags) {
    AnsiString text = Caption();
    // An empty caption (or a lone hot-key mark) still measures one line high.
    if ((Flags & DT_CALCRECT) != 0 && (text.empty() || (showAccelChar_ && text == "&")))
        text += ' ';
    if (!showAccelChar_)
        Flags |= DT_NOPREFIX;
    Flags = UINT(DrawTextBiDiModeFlags(int(Flags)));
    TCanvas* c = Canvas();
    c->SetFont(Font());
    // Disabled text gets an engraved look: a highlight copy one pixel down and right, then the
    // shadow-coloured text over it. Measuring skips this, so Rect is not shifted and the size does
    // not depend on the enabled state.
    if (!Enabled() && (Flags & DT_CALCRECT) == 0) {
        Rect.Offset(1, 1);
        c->Font()->SetColor(clBtnHighlight);
        DrawTextA(c->Handle(), text.c_str(), int(text.size()), &Rect, Flags);
        Rect.Offset(-1, -1);
        c->Font()->SetColor(clBtnShadow);
    }
    DrawTextA(c->Handle(), text.c_str(), int(text.size()), &Rect, Flags);
}

void TCustomLabel::Paint() {
    TCanvas* c = Canvas();
    TRect client = ClientRect();
    if (!Transparent()) {
        c->Brush()->SetColor(Color());
        c->Brush()->SetStyle(bsSolid);
        c->FillRect(client);
    }
    // With a clear brush the text is drawn without a filled box behind its characters, which a
    // transparent label relies on.
    c->Brush()->SetStyle(bsClear);
    TRect r = client;
    // The top layout needs no measuring. Otherwise the spare height moves the text: a client
    // height of 40 and text of 13 leave 27, so the bottom layout shifts it by 27 and the centred
    // one by 13.
    if (layout_ != tlTop) {
        TRect measured = client;
        DoDrawText(measured, DrawStyle() | DT_CALCRECT);
        int free = client.Height() - measured.Height();
        r.Offset(0, layout_ == tlBottom ? free : free / 2);
    }
    DoDrawText(r, DrawStyle());
}

// Fits the label to its caption when AutoSize is on. It does nothing while the form is being
// streamed, as the font, caption and wrapping may still be incomplete; Loaded makes up for it.
void TCustomLabel::AdjustBounds() {
    if (!autoSize_ || ComponentState().Contains(csLoading) || ComponentState().Contains(csReading))
        return;
    // Measured on a screen context: the label may have no parent window yet.
    AnsiString text = Caption();
    // The same substitution as in DoDrawText, so an empty label keeps the height of a line instead
    // of collapsing to zero.
    if (text.empty() || (showAccelChar_ && text == "&"))
        text += ' ';
    // With word wrap the current width is the limit and the height follows; without it the
    // starting width does not matter, since DT_CALCRECT widens the rectangle to the text.
    TRect r(0, 0, wordWrap_ ? Width() : 0, 0);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, Font()->Handle());
    UINT flags = DT_EXPANDTABS | DT_CALCRECT | (wordWrap_ ? UINT(DT_WORDBREAK) : 0u) |
                 (showAccelChar_ ? 0u : UINT(DT_NOPREFIX));
    DrawTextA(dc, text.c_str(), int(text.size()), &r, flags);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    int x = Left();
    // Keeps the right edge still. With Left 100, Width 65 and text 40 wide, the label moves to 125
    // and still ends at 165.
    if (alignment_ == taRightJustify)
        x += Width() - r.right;
    SetBounds(x, Top(), r.right, r.bottom);
}

void TCustomLabel::Loaded() {
    // The inherited call comes first because AdjustBounds returns early for as long as csLoading
    // is set.
    TGraphicControl::Loaded();
    AdjustBounds();
}

void TCustomLabel::CMTextChanged(TMessage&) {
    Invalidate();
    AdjustBounds();
}

void TCustomLabel::CMFontChanged(TMessage& Message) {
    TGraphicControl::CMFontChanged(Message);
    AdjustBounds();
}

void TCustomLabel::CMDialogChar(TMessage& Message) {
    // The character is the label's only if it has a control to focus, is enabled, shows hot keys
    // and its caption marks that character.
    if (focusControl_ == nullptr || !Enabled() || !showAccelChar_ ||
        !IsAccel(WORD(Message.WParam), Caption()))
        return;
    if (focusControl_->CanFocus()) {
        focusControl_->SetFocus();
        // Set only when the focus really moved, so a character that was not used stays open to
        // other controls.
        Message.Result = 1;
    }
}

void TCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
    TGraphicControl::Notification(AComponent, Operation);
    // The focus control may be destroyed before the label; dropping the pointer here keeps
    // CMDialogChar from using a dead object.
    if (Operation == opRemove && AComponent == focusControl_)
        focusControl_ = nullptr;
}

void TCustomLabel::SetFocusControl(TWinControl* Value) {
    if (Value == focusControl_)
        return;
    // Each registration is paired with a removal: the old control is released before the new one
    // is asked to announce its destruction through Notification.
    if (focusControl_ != nullptr)
        focusControl_->RemoveFreeNotification(this);
    focusControl_ = Value;
    if (Value != nullptr)
        Value->FreeNotification(this);
}

void TCustomLabel::SetAlignment(TAlignment Value) {
    if (Value == alignment_)
        return;
    alignment_ = Value;
    Invalidate();
}

void TCustomLabel::SetAutoSize(bool Value) {
    if (Value == autoSize_)
        return;
    autoSize_ = Value;
    AdjustBounds();
}

void TCustomLabel::SetLayout(TTextLayout Value) {
    if (Value == layout_)
        return;
    layout_ = Value;
    Invalidate();
}

void TCustomLabel::SetWordWrap(bool Value) {
    if (Value == wordWrap_)
        return;
    wordWrap_ = Value;
    // Wrapping changes the measured size, so the bounds are refitted; the repaint is still needed
    // when AutoSize is off or the size happens to stay the same.
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::SetTransparent(bool Value) {
    if (Value == Transparent())
        return;
    // There is no separate field for this: transparency is stored as the absence of csOpaque in
    // the control style.
    if (Value)
        controlStyle_.Exclude(csOpaque);
    else
        controlStyle_.Include(csOpaque);
    Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool Value) {
    if (Value == showAccelChar_)
        return;
    showAccelChar_ = Value;
    AdjustBounds();
    Invalidate();
}

// ---------------------------------------------------------------------------------------------------------
// TImage

void TImage::DescribeClass(TClassBuilder<TImage>& c) {
    c.Prop("AutoSize", &TImage::AutoSize, &TImage::SetAutoSize)
        .Prop("Center", &TImage::Center, &TImage::SetCenter)
        .Prop("IncrementalDisplay", &TImage::IncrementalDisplay, &TImage::SetIncrementalDisplay)
        .Prop("Picture", &TImage::Picture, &TImage::SetPicture)
        .Prop("Proportional", &TImage::Proportional, &TImage::SetProportional)
        .Prop("Stretch", &TImage::Stretch, &TImage::SetStretch)
        .Prop("Transparent", &TImage::Transparent, &TImage::SetTransparent);
}

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner), picture_(std::make_unique<TPicture>()) {
    controlStyle_ << csReplicatable;
    // Changes made directly to the picture, not just through this control's setters, arrive here
    // and update the size, the opacity and the display.
    picture_->OnChange = [this](TObject*) { PictureChanged(); };
    width_ = 105;
    height_ = 105;
}

TImage::~TImage() {
    // The picture is destroyed after this body; without the handler it cannot call back into a
    // partly destroyed control.
    picture_->OnChange = nullptr;
}

// Works out where the picture lands inside the control. Without Stretch or Proportional that is
// its natural size, even if it sticks out of the control.
TRect TImage::DestRect() {
    int w = picture_->Width(), h = picture_->Height();
    int cw = Width(), ch = Height();
    // Proportional alone only shrinks a picture that is too large; Stretch also enlarges a small
    // one.
    if (stretch_ || (proportional_ && (w > cw || h > ch))) {
        // Requiring a positive size avoids a division by zero. A picture without a size then
        // simply gets the whole control.
        if (proportional_ && w > 0 && h > 0) {
            double aspect = double(w) / double(h);
            // The longer side is fitted first, then the other if it overflows. A 200 x 100 picture
            // in a 105 x 105 control becomes 105 x 52; in a 300 x 50 control the first try gives
            // 300 x 150, so it is redone as 100 x 50.
            if (w > h) {
                w = cw;
                h = int(std::trunc(cw / aspect));
                if (h > ch) {
                    h = ch;
                    w = int(std::trunc(ch * aspect));
                }
            } else {
                h = ch;
                w = int(std::trunc(ch * aspect));
                if (w > cw) {
                    w = cw;
                    h = int(std::trunc(cw / aspect));
                }
            }
        } else {
            w = cw;
            h = ch;
        }
    }
    TRect r(0, 0, w, h);
    // Half the spare room goes before the picture: the 105 x 52 result above in a height of 105
    // starts at 26. If the picture is larger than the control the offset is negative and the
    // middle part shows.
    if (center_)
        r.Offset((cw - w) / 2, (ch - h) / 2);
    return r;
}

void TImage::Paint() {
    // While this flag is set PictureChanged does not invalidate, so a change notice raised by
    // drawing cannot start an endless chain of repaints. The former value is restored, not false,
    // which keeps nested paints correct.
    bool saved = drawing_;
    drawing_ = true;
    try {
        // The call is qualified because TImage::Canvas is the bitmap's canvas, while painting has
        // to go to the control's own surface.
        TGraphicControl::Canvas()->StretchDraw(DestRect(), picture_->Graphic());
    } catch (...) {
        drawing_ = saved;
        throw;
    }
    drawing_ = saved;
}

void TImage::PictureChanged() {
    // A picture without a size leaves the control's bounds alone, so an image with AutoSize does
    // not shrink to nothing when its picture is cleared.
    if (autoSize_ && picture_->Width() > 0 && picture_->Height() > 0)
        SetBounds(Left(), Top(), picture_->Width(), picture_->Height());
    TGraphic* g = picture_->Graphic();
    if (g != nullptr) {
        // Icons are left out, as they carry their own mask and the control's setting does not
        // apply to them.
        if (dynamic_cast<TIcon*>(g) == nullptr)
            g->SetTransparent(transparent_);
        TRect d = DestRect();
        // The control counts as opaque only if a non-transparent picture covers it completely.
        // Marking it opaque with uncovered margins would leave them unpainted, since nothing else
        // would draw the background there.
        if (!g->Transparent() && d.left <= 0 && d.top <= 0 && d.right >= Width() && d.bottom >= Height())
            controlStyle_.Include(csOpaque);
        else
            controlStyle_.Exclude(csOpaque);
    } else {
        controlStyle_.Exclude(csOpaque);
    }
    if (!drawing_)
        Invalidate();
}

TCanvas* TImage::Canvas() {
    // With no graphic yet, asking for Bitmap() makes the picture hold one; it is sized to the
    // control so that callers can draw at once.
    if (picture_->Graphic() == nullptr) {
        TBitmap* b = picture_->Bitmap();
        b->SetSize(Width(), Height());
    }
    auto* bitmap = dynamic_cast<TBitmap*>(picture_->Graphic());
    // A picture holding another kind of graphic, such as an icon, ends up here rather than being
    // replaced.
    if (bitmap == nullptr)
        throw EInvalidOperation("Can only modify an image if it contains a bitmap");
    return bitmap->Canvas();
}

void TImage::SetAutoSize(bool Value) {
    if (Value == autoSize_)
        return;
    autoSize_ = Value;
    PictureChanged();
}

void TImage::SetCenter(bool Value) {
    if (Value == center_)
        return;
    center_ = Value;
    PictureChanged();
}

void TImage::SetStretch(bool Value) {
    if (Value == stretch_)
        return;
    stretch_ = Value;
    PictureChanged();
}

void TImage::SetProportional(bool Value) {
    if (Value == proportional_)
        return;
    proportional_ = Value;
    PictureChanged();
}

void TImage::SetTransparent(bool Value) {
    if (Value == transparent_)
        return;
    transparent_ = Value;
    PictureChanged();
}

// ---------------------------------------------------------------------------------------------------------
// TShape

void TShape::DescribeClass(TClassBuilder<TShape>& c) {
    c.Prop("Brush", &TShape::Brush, &TShape::SetBrush)
        .Prop("Pen", &TShape::Pen, &TShape::SetPen)
        .Prop("Shape", &TShape::Shape, &TShape::SetShape);
}

TShape::TShape(TComponent* AOwner)
    : TGraphicControl(AOwner), brush_(std::make_unique<TBrush>()), pen_(std::make_unique<TPen>()) {
    controlStyle_ << csReplicatable;
    width_ = 65;
    height_ = 65;
    // The pen and brush are handed out for direct editing, so a repaint has to follow their own
    // change notices.
    brush_->OnChange = [this](TObject*) { Invalidate(); };
    pen_->OnChange = [this](TObject*) { Invalidate(); };
}

TShape::~TShape() {
    // The members outlive this body, so the closures holding this pointer are removed before they
    // could fire.
    brush_->OnChange = nullptr;
    pen_->OnChange = nullptr;
}

void TShape::SetShape(TShapeType Value) {
    if (Value == shape_)
        return;
    shape_ = Value;
    Invalidate();
}

// Insets the figure so that the outline, which is centred on its path, stays inside the control.
// With pen width 3 and a size of 65 the figure runs from 1 to 64, exclusive, and its outline
// covers pixels 0 to 64.
void TShape::Paint() {
    TCanvas* c = TGraphicControl::Canvas();
    c->SetPen(pen_.get());
    c->SetBrush(brush_.get());
    int penWidth = pen_->Width();
    int x = penWidth / 2, y = x;
    int w = Width() - penWidth + 1, h = Height() - penWidth + 1;
    // A zero-width pen still draws one pixel, so the size is reduced to what width 1 would give.
    if (penWidth == 0) {
        --w;
        --h;
    }
    int s = w < h ? w : h;
    // The equal-sided shapes use the shorter side and are centred along the longer one: at 100 x
    // 60 with a pen of 1 the side is 60 and x becomes 20.
    if (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle) {
        x += (w - s) / 2;
        y += (h - s) / 2;
        w = h = s;
    }
    switch (shape_) {
    case stRectangle:
    case stSquare:
        c->Rectangle(x, y, x + w, y + h);
        break;
    case stRoundRect:
    case stRoundSquare:
        c->RoundRect(x, y, x + w, y + h, s / 4, s / 4);
        break;
    case stEllipse:
    case stCircle:
        c->Ellipse(x, y, x + w, y + h);
        break;
    }
}

// ---------------------------------------------------------------------------------------------------------
// TBevel

void TBevel::DescribeClass(TClassBuilder<TBevel>& c) {
    c.Prop("Shape", &TBevel::Shape, &TBevel::SetShape).Prop("Style", &TBevel::Style, &TBevel::SetStyle);
}

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) {
    controlStyle_ << csReplicatable;
    width_ = 50;
    height_ = 50;
}

void TBevel::SetShape(TBevelShape Value) {
    if (Value == shape_)
        return;
    shape_ = Value;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle Value) {
    if (Value == style_)
        return;
    style_ = Value;
    Invalidate();
}

void TBevel::Paint() {
    TCanvas* c = TGraphicControl::Canvas();
    c->Pen()->SetWidth(1);
    // Light is taken to come from the top left: a lowered bevel has its dark edge there, a raised
    // one its light edge.
    TColor color1 = style_ == bsLowered ? clBtnShadow : clBtnHighlight;
    TColor color2 = style_ == bsLowered ? clBtnHighlight : clBtnShadow;
    // Coordinates are the pixels themselves, so callers pass w - 1 and h - 1. Each polyline leaves
    // out its last pixel, and the other one covers it at its start.
    auto bevelRect = [&](const TRect& r, TColor c1, TColor c2) {
        c->Pen()->SetColor(c1);
        c->Polyline({TPoint(r.left, r.bottom), TPoint(r.left, r.top), TPoint(r.right, r.top)});
        c->Pen()->SetColor(c2);
        c->Polyline({TPoint(r.right, r.top), TPoint(r.right, r.bottom), TPoint(r.left, r.bottom)});
    };
    // LineTo stops before its end point, so passing w or h as the end fills the line up to the
    // last pixel.
    auto bevelLine = [&](TColor color, int x1, int y1, int x2, int y2) {
        c->Pen()->SetColor(color);
        c->MoveTo(x1, y1);
        c->LineTo(x2, y2);
    };
    int w = Width(), h = Height();
    switch (shape_) {
    case bsBox:
        bevelRect(TRect(0, 0, w - 1, h - 1), color1, color2);
        break;
    case bsFrame:
        // Two single-coloured frames, one pixel apart, form a groove or a ridge. The second is
        // drawn over the first, so it decides the colour where they cross.
        bevelRect(TRect(1, 1, w - 1, h - 1), color2, color2);
        bevelRect(TRect(0, 0, w - 2, h - 2), color1, color1);
        break;
    case bsTopLine:
        bevelLine(color1, 0, 0, w, 0);
        bevelLine(color2, 0, 1, w, 1);
        break;
    case bsBottomLine:
        bevelLine(color1, 0, h - 2, w, h - 2);
        bevelLine(color2, 0, h - 1, w, h - 1);
        break;
    case bsLeftLine:
        bevelLine(color1, 0, 0, 0, h);
        bevelLine(color2, 1, 0, 1, h);
        break;
    case bsRightLine:
        bevelLine(color1, w - 2, 0, w - 2, h);
        bevelLine(color2, w - 1, 0, w - 1, h);
        break;
    // Paints nothing and merely takes up room in the layout.
    case bsSpacer:
        break;
    }
}

// ---------------------------------------------------------------------------------------------------------
// TCustomPanel

void TCustomPanel::DescribeClass(TClassBuilder<TCustomPanel>& c) {
    c.Prop("Alignment", &TCustomPanel::Alignment, &TCustomPanel::SetAlignment)
        .Prop("BevelInner", &TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner)
        .Prop("BevelOuter", &TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter)
        .Prop("BevelWidth", &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth)
        .Prop("BorderStyle", &TCustomPanel::BorderStyle, &TCustomPanel::SetBorderStyle)
        .Prop("FullRepaint", &TCustomPanel::FullRepaint, &TCustomPanel::SetFullRepaint)
        .Prop("Locked", &TCustomPanel::Locked, &TCustomPanel::SetLocked)
        .Prop("ParentBackground", &TCustomPanel::ParentBackground, &TCustomPanel::SetParentBackground)
        .Message(CM_TEXTCHANGED, &TCustomPanel::CMTextChanged);
}

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
    // csAcceptsControls lets other controls be placed on the panel, and csOpaque says it covers
    // its own background.
    controlStyle_ = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption,
                                  csOpaque,          csDoubleClicks, csReplicatable};
    width_ = 185;
    height_ = 41;
    SetColor(clBtnFace);
}

void TCustomPanel::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    if (borderStyle_ == bsSingle)
        Params.ExStyle |= WS_EX_CLIENTEDGE;
    // Without these class styles a change of size does not invalidate the whole window, which
    // reduces flicker on resizing.
    Params.WindowClass.style &= ~UINT(CS_HREDRAW | CS_VREDRAW);
}

// Keeps aligned children off the bevels. The inset has to match what Paint draws: one bevelWidth_
// for each bevel that is not bvNone, so two bevels of width 1 take 2 pixels per side.
void TCustomPanel::AdjustClientRect(TRect& Rect) {
    TCustomControl::AdjustClientRect(Rect);
    int bevel = 0;
    if (bevelOuter_ != bvNone)
        bevel += bevelWidth_;
    if (bevelInner_ != bvNone)
        bevel += bevelWidth_;
    Rect.Inflate(-bevel, -bevel);
}

void TCustomPanel::Paint() {
    static const UINT alignments[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    TCanvas* c = TCustomControl::Canvas();
    TRect r = ClientRect();
    auto colors = [](TPanelBevel bevel, TColor& top, TColor& bottom) {
        top = bevel == bvLowered ? clBtnShadow : clBtnHighlight;
        bottom = bevel == bvLowered ? clBtnHighlight : clBtnShadow;
    };
    TColor top, bottom;
    // The outer bevel is drawn first because Frame3D shrinks r, which puts the inner one directly
    // inside it and leaves r as the area to fill.
    if (bevelOuter_ != bvNone) {
        colors(bevelOuter_, top, bottom);
        Frame3D(c, r, top, bottom, bevelWidth_);
    }
    if (bevelInner_ != bvNone) {
        colors(bevelInner_, top, bottom);
        Frame3D(c, r, top, bottom, bevelWidth_);
    }
    // When the parent's background shows through, filling here would cover it.
    if (!ParentBackground()) {
        c->Brush()->SetColor(Color());
        c->FillRect(r);
    }
    c->Brush()->SetStyle(bsClear);
    c->SetFont(Font());
    int fontHeight = c->TextHeight("W");
    // Centres a band one line high: with r from 1 to 40 and a font height of 13, the text runs
    // from 14 to 27. The position comes from this band, as DT_VCENTER takes effect only together
    // with DT_SINGLELINE.
    r.top = (r.bottom + r.top - fontHeight) / 2;
    r.bottom = r.top + fontHeight;
    UINT flags = DT_EXPANDTABS | DT_VCENTER | alignments[alignment_];
    AnsiString caption = Caption();
    DrawTextA(c->Handle(), caption.c_str(), -1, &r, UINT(DrawTextBiDiModeFlags(int(flags))));
}

void TCustomPanel::CMTextChanged(TMessage&) {
    Invalidate();
}

void TCustomPanel::SetAlignment(TAlignment Value) {
    if (Value == alignment_)
        return;
    alignment_ = Value;
    Invalidate();
}

void TCustomPanel::SetBevelInner(TPanelBevel Value) {
    if (Value == bevelInner_)
        return;
    bevelInner_ = Value;
    // The bevels change the area left to aligned children, so they are laid out again before the
    // repaint.
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelOuter(TPanelBevel Value) {
    if (Value == bevelOuter_)
        return;
    bevelOuter_ = Value;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelWidth(int Value) {
    // Widths below 1 are ignored; a bevel is switched off with bvNone, not with a width of 0.
    if (Value == bevelWidth_ || Value < 1)
        return;
    bevelWidth_ = Value;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBorderStyle(TBorderStyle Value) {
    if (Value == borderStyle_)
        return;
    borderStyle_ = Value;
    // The border is an extended window style applied in CreateParams, so it takes a new window to
    // change it.
    RecreateWnd();
}

// ---------------------------------------------------------------------------------------------------------
// TTimer

void TTimer::DescribeClass(TClassBuilder<TTimer>& c) {
    c.Prop("Enabled", &TTimer::Enabled, &TTimer::SetEnabled)
        .Prop("Interval", &TTimer::Interval, &TTimer::SetInterval)
        .Prop("OnTimer", &TTimer::OnTimer, &TTimer::SetOnTimer);
}

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {
    // WM_TIMER needs a window to arrive at, and this component has none of its own, so it
    // allocates a hidden one for its lifetime.
    window_ = AllocateHWnd(MakeMethod(this, &TTimer::WndProc));
}

TTimer::~TTimer() {
    // With enabled_ cleared UpdateTimer only stops the timer. This has to happen before the window
    // that receives the ticks is given back.
    enabled_ = false;
    UpdateTimer();
    DeallocateHWnd(window_);
}

// Brings the system timer in line with the properties. It stops the running timer first, so each
// call restarts the interval from zero, and it runs one only with a non-zero interval, Enabled set
// and a handler assigned.
void TTimer::UpdateTimer() {
    if (window_ == nullptr)
        return;
    KillTimer(window_, 1);
    if (interval_ != 0 && enabled_ && onTimer_) {
        // The new property value is already stored when this throws, but no timer is running.
        if (SetTimer(window_, 1, interval_, nullptr) == 0)
            throw EOutOfResources("Not enough timers available");
    }
}

void TTimer::SetEnabled(bool Value) {
    if (Value == enabled_)
        return;
    enabled_ = Value;
    UpdateTimer();
}

void TTimer::SetInterval(unsigned Value) {
    if (Value == interval_)
        return;
    interval_ = Value;
    UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent Value) {
    // Handlers are not compared, so assigning one restarts the interval even if it is the same.
    onTimer_ = std::move(Value);
    UpdateTimer();
}

void TTimer::Timer() {
    // Tested again because a tick already queued can still arrive after KillTimer, when the
    // handler may be gone.
    if (onTimer_)
        onTimer_(this);
}

void TTimer::WndProc(TMessage& Message) {
    if (Message.Msg == WM_TIMER) {
        try {
            Timer();
        } catch (...) {
            Application->HandleException(this);
        }
        return;
    }
    Message.Result = DefWindowProcA(window_, Message.Msg, Message.WParam, Message.LParam);
}

// ---------------------------------------------------------------------------------------------------------
// TCustomRadioGroup

namespace {
// Registers the group so that form streams can create it by name, in the same way as the classes
// at the top.
const bool g_radioGroupRegistered = (RegisterClass(TRadioGroup::StaticClass()), true);
} // namespace

// A button of a radio group: the group's choice changes through it only when the group allows it.
class TGroupButton : public TRadioButton {
    VCL_CLASS(TGroupButton, TRadioButton)
public:
    // The group is both owner and parent. Clicks go to its ButtonClick, which finds the index from
    // the button itself.
    explicit TGroupButton(TCustomRadioGroup* Group) : TRadioButton(Group) {
        SetParent(Group);
        OnClick = [Group](TObject* Sender) { Group->ButtonClick(Sender); };
    }

private:
    static void DescribeClass(TClassBuilder<TGroupButton>& c) {
        c.Message(CN_COMMAND, &TGroupButton::CNCommand);
    }
    void CNCommand(TWMCommand& Message) {
        WORD code = Message.NotifyCode();
        auto* group = static_cast<TCustomRadioGroup*>(Parent());
        // If the group refuses changes, the click is dropped before the inherited handler sees it.
        // Other notification codes are dropped as well.
        if ((code == BN_CLICKED || code == BN_DOUBLECLICKED) && group != nullptr && group->CanModify())
            DispatchFrom(inherited::StaticClass(), Message);
    }
};

void TCustomRadioGroup::DescribeClass(TClassBuilder<TCustomRadioGroup>& c) {
    c.Prop("Columns", &TCustomRadioGroup::Columns, &TCustomRadioGroup::SetColumns)
        .Prop("ItemIndex", &TCustomRadioGroup::ItemIndex, &TCustomRadioGroup::SetItemIndex)
        .Prop("Items", &TCustomRadioGroup::Items, &TCustomRadioGroup::SetItems)
        .Message(CM_ENABLEDCHANGED, &TCustomRadioGroup::CMEnabledChanged)
        .Message(CM_FONTCHANGED, &TCustomRadioGroup::CMFontChanged);
}

TCustomRadioGroup::TCustomRadioGroup(TComponent* AOwner)
    : TCustomGroupBox(AOwner), items_(std::make_unique<TStringList>()) {
    items_->OnChange = [this](TObject*) {
        // While loading, the strings arrive one after another; Loaded then builds the buttons
        // once.
        if (!ComponentState().Contains(csLoading))
            UpdateButtons();
    };
}

TCustomRadioGroup::~TCustomRadioGroup() {
    // The list is destroyed after this body and must not ask for new buttons on the way out.
    items_->OnChange = nullptr;
}

TStrings* TCustomRadioGroup::Items() const {
    return items_.get();
}

void TCustomRadioGroup::SetItems(TStrings* Value) {
    if (Value != nullptr)
        items_->Assign(*Value);
}

void TCustomRadioGroup::SetItemIndex(int Value) {
    // The buttons do not exist yet, so the index is stored unchecked; UpdateButtons later resets
    // it to -1 if it is beyond the last item.
    if (ComponentState().Contains(csLoading)) {
        itemIndex_ = Value;
        return;
    }
    // With three buttons 7 becomes 2 and -5 becomes -1. With none both limits are -1, so the
    // result is "nothing chosen".
    Value = std::clamp(Value, -1, int(buttons_.size()) - 1);
    if (itemIndex_ == Value)
        return;
    if (itemIndex_ >= 0 && itemIndex_ < int(buttons_.size()))
        buttons_[size_t(itemIndex_)]->SetChecked(false);
    // The index is stored before the new button is checked, so code reacting to the check already
    // sees the new choice.
    itemIndex_ = Value;
    if (itemIndex_ >= 0)
        buttons_[size_t(itemIndex_)]->SetChecked(true);
}

void TCustomRadioGroup::SetColumns(int Value) {
    // The lower limit matters to ArrangeButtons, which divides by the number of columns.
    Value = std::clamp(Value, 1, 16);
    if (columns_ == Value)
        return;
    columns_ = Value;
    ArrangeButtons();
    Invalidate();
}

void TCustomRadioGroup::ButtonClick(TObject* Sender) {
    // UpdateButtons checks and unchecks buttons itself; those changes are not the user's and must
    // not alter the index or raise a click.
    if (updating_)
        return;
    auto it = std::find(buttons_.begin(), buttons_.end(), Sender);
    itemIndex_ = it == buttons_.end() ? -1 : int(it - buttons_.begin());
    Click();
}

// Makes buttons_ mirror items_, one button per string at the same position. Existing buttons are
// reused and only the surplus or shortage at the end is handled, so an inserted item moves
// captions rather than controls.
void TCustomRadioGroup::UpdateButtons() {
    updating_ = true;
    try {
        while (int(buttons_.size()) < items_->Count())
            buttons_.push_back(vcl::New<TGroupButton>(this));
        while (int(buttons_.size()) > items_->Count()) {
            TRadioButton* b = buttons_.back();
            // Removed from the list before it is freed, so buttons_ does not hold a dead pointer
            // while the button is torn down.
            buttons_.pop_back();
            b->Free();
        }
        for (size_t i = 0; i < buttons_.size(); ++i) {
            buttons_[i]->SetCaption(items_->Get(int(i)));
            buttons_[i]->SetEnabled(Enabled());
        }
        // A choice beyond the end is dropped, not moved: with index 4 and the list cut to three
        // items, nothing is selected.
        if (itemIndex_ >= int(buttons_.size()))
            itemIndex_ = -1;
        for (size_t i = 0; i < buttons_.size(); ++i)
            buttons_[i]->SetChecked(int(i) == itemIndex_);
        ArrangeButtons();
    } catch (...) {
        // Reset on failure too; otherwise ButtonClick would ignore all later clicks.
        updating_ = false;
        throw;
    }
    updating_ = false;
    Invalidate();
}

void TCustomRadioGroup::ArrangeButtons() {
    // Also keeps perColumn below from being zero, as it is used as a divisor.
    if (buttons_.empty())
        return;
    TEXTMETRICA tm{};
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, Font()->Handle());
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    int count = int(buttons_.size());
    // Rounded up, and columns fill from top to bottom: five buttons in two columns give (5 + 2 -
    // 1) / 2 = 3 per column, so the button at index 3 starts the second column.
    int perColumn = (count + columns_ - 1) / columns_;
    int buttonWidth = (Width() - 10) / columns_;
    // Leaves out the caption line and 5 pixels of frame. With height 107 and a font of 13 there
    // are 89: three rows of 29 and a remainder of 2, half of which is added to the top margin,
    // making it 15.
    int room = Height() - tm.tmHeight - 5;
    int buttonHeight = room / perColumn;
    int topMargin = tm.tmHeight + 1 + (room % perColumn) / 2;
    for (int i = 0; i < count; ++i) {
        buttons_[size_t(i)]->SetBounds((i / perColumn) * buttonWidth + 8,
                                       (i % perColumn) * buttonHeight + topMargin, buttonWidth, buttonHeight);
        buttons_[size_t(i)]->SetVisible(true);
    }
}

void TCustomRadioGroup::Loaded() {
    TCustomGroupBox::Loaded();
    // The stream's index picks its button without a click.
    UpdateButtons();
}

void TCustomRadioGroup::Resize() {
    TCustomGroupBox::Resize();
    // Button positions are computed from the group's size and do not follow it by themselves.
    ArrangeButtons();
}

void TCustomRadioGroup::CMEnabledChanged(TMessage& Message) {
    // Dispatching from the inherited class runs the ancestor's handling without coming back to
    // this handler.
    DispatchFrom(inherited::StaticClass(), Message);
    for (TRadioButton* b : buttons_)
        b->SetEnabled(Enabled());
}

void TCustomRadioGroup::CMFontChanged(TMessage& Message) {
    DispatchFrom(inherited::StaticClass(), Message);
    // The caption line's height comes from the font, and with it the room for the buttons.
    ArrangeButtons();
}

} // namespace vcl
