/*
 * Implements buttons that show a picture beside their caption: TBitBtn, an owner-drawn window, and
 * TSpeedButton, a graphic control that can stay down within a group. Each owns a TButtonGlyph
 * whose change notice makes the button repaint. Setters store a value and invalidate; the paint
 * code later draws the frame and passes glyph, caption and state to DrawButtonGlyphAndText, which
 * measures the caption, has CalcButtonLayout place both parts and draws them. In TSpeedButton,
 * down_ holds the lasting position and state_ the look of the moment, which the mouse handlers
 * change during a press.
 */
#include "platform/vcl/Buttons.h"

#include "platform/vcl/Forms.h"

#include <algorithm>

namespace vcl {

namespace {
// Only the side effect of the comma expression counts: it registers both classes during static
// initialisation.
const bool g_registered = (RegisterClasses({TBitBtn::StaticClass(), TSpeedButton::StaticClass()}), true);

// What SetKind gives a button of one kind. With mrNone as the result, a click does not end a modal
// form.
struct KindDefaults {
    const char* Caption;
    TModalResult Result;
};

// Captions in the platform's language, as the system's own message boxes have them.
KindDefaults DefaultsOf(TBitBtnKind Kind) {
    switch (Kind) {
    case bkOK:
        return {"OK", mrOk};
    case bkCancel:
        return {"Cancelar", mrCancel};
    case bkHelp:
        return {"&Ajuda", mrNone};
    case bkYes:
        return {"&Sim", mrYes};
    case bkNo:
        // The escape is the single byte 0xE3, which is ã in Windows-1252. It ends there because o
        // is not a hex digit.
        return {"&N\xE3o", mrNo};
    case bkClose:
        return {"&Fechar", mrNone};
    case bkAbort:
        return {"&Anular", mrAbort};
    case bkRetry:
        return {"&Repetir", mrRetry};
    case bkIgnore:
        return {"&Ignorar", mrIgnore};
    case bkAll:
        return {"&Todos", mrAll};
    case bkCustom:
        break;
    }
    // Reached for bkCustom, though SetKind returns before asking for that kind and so leaves the
    // caption and result as they were.
    return {"", mrNone};
}

// Measures with the button's font selected, since DrawTextA uses whatever font the DC holds;
// DT_CALCRECT sizes the rectangle without drawing. An & prefix is treated here as in DrawCaption,
// so the measured width fits what is drawn. An empty caption measures zero, which makes
// CalcButtonLayout drop the spacing.
TSize TextSizeOf(HDC DC, HFONT Font, const AnsiString& Caption) {
    if (Caption.empty())
        return TSize(0, 0);
    HGDIOBJ old = SelectObject(DC, Font);
    RECT r = {0, 0, 0, 0};
    DrawTextA(DC, Caption.c_str(), int(Caption.size()), &r, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(DC, old);
    return TSize(r.right - r.left, r.bottom - r.top);
}

// The DC belongs to the caller, so its font, background mode and text colour are put back. The
// transparent mode matters for the disabled look, where a second caption is drawn over the first
// without erasing it.
void DrawCaption(HDC DC, const TRect& Bounds, const AnsiString& Caption, HFONT Font, TColor Color) {
    HGDIOBJ old = SelectObject(DC, Font);
    int oldMode = SetBkMode(DC, TRANSPARENT);
    COLORREF oldColor = SetTextColor(DC, COLORREF(ColorToRGB(Color)));
    RECT r = Bounds;
    DrawTextA(DC, Caption.c_str(), int(Caption.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SetTextColor(DC, oldColor);
    SetBkMode(DC, oldMode);
    SelectObject(DC, old);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Layout

TButtonGlyphLayout CalcButtonLayout(const TRect& Client, TSize GlyphSize, TSize TextSize,
                                    TButtonLayout Layout, int Margin, int Spacing) {
    // Margin and spacing apply along one axis only: the width when the glyph is left or right, the
    // height when it is above or below. On the other axis each part is centred by itself.
    const bool horizontal = Layout == blGlyphLeft || Layout == blGlyphRight;
    const int clientW = Client.right - Client.left;
    const int clientH = Client.bottom - Client.top;
    const int available = horizontal ? clientW : clientH;
    const int glyphLen = horizontal ? GlyphSize.cx : GlyphSize.cy;
    const int textLen = horizontal ? TextSize.cx : TextSize.cy;

    // Without one of the two there is nothing to space.
    if (glyphLen == 0 || textLen == 0)
        Spacing = 0;
    // A value of -1 means automatic. With 75 available, a glyph of 16 and a text of 29, both
    // automatic give (75 - 16 - 29) / 3 = 10 for each; a spacing of 4 gives a margin of (75 - 16 -
    // 29 - 4) / 2 = 13. With no glyph the spacing is already 0, so the text is simply centred, at
    // 23. Contents longer than the button make the margin negative.
    if (Margin == -1) {
        if (Spacing == -1) {
            const int gap = (available - glyphLen - textLen) / 3;
            Margin = gap;
            Spacing = gap;
        } else {
            Margin = (available - glyphLen - textLen - Spacing) / 2;
        }
    } else if (Spacing == -1) {
        // The text is centred in what remains beyond the glyph: with a margin of 4 and the same
        // sizes, 55 remain and the spacing is (55 - 29) / 2 = 13.
        const int rest = available - Margin - glyphLen;
        Spacing = (rest - textLen) / 2;
    }

    TButtonGlyphLayout out;
    const int glyphCrossX = Client.left + (clientW - GlyphSize.cx) / 2;
    const int glyphCrossY = Client.top + (clientH - GlyphSize.cy) / 2;
    const int textCrossX = Client.left + (clientW - TextSize.cx) / 2;
    const int textCrossY = Client.top + (clientH - TextSize.cy) / 2;
    TPoint glyph;
    TPoint text;
    // The glyph is placed from the edge it lies at and the text from the glyph. For blGlyphRight
    // in a width of 75, with margin and spacing 10, the glyph starts at 75 - 10 - 16 = 49 and the
    // text at 49 - 10 - 29 = 10.
    switch (Layout) {
    case blGlyphLeft:
        glyph = TPoint(Client.left + Margin, glyphCrossY);
        text = TPoint(glyph.x + GlyphSize.cx + Spacing, textCrossY);
        break;
    case blGlyphRight:
        glyph = TPoint(Client.right - Margin - GlyphSize.cx, glyphCrossY);
        text = TPoint(glyph.x - Spacing - TextSize.cx, textCrossY);
        break;
    case blGlyphTop:
        glyph = TPoint(glyphCrossX, Client.top + Margin);
        text = TPoint(textCrossX, glyph.y + GlyphSize.cy + Spacing);
        break;
    case blGlyphBottom:
        glyph = TPoint(glyphCrossX, Client.bottom - Margin - GlyphSize.cy);
        text = TPoint(textCrossX, glyph.y - Spacing - TextSize.cy);
        break;
    }
    out.GlyphPos = glyph;
    out.TextBounds = TRect(text.x, text.y, text.x + TextSize.cx, text.y + TextSize.cy);
    return out;
}

// ---------------------------------------------------------------------------------------------------------
// TButtonGlyph

TButtonGlyph::TButtonGlyph() : glyph_(std::make_unique<TBitmap>()) {
    glyph_->OnChange = [this](TObject*) {
        // A strip whose width holds whole images of its height counts them itself.
        if (glyph_->Height() > 0 && glyph_->Width() % glyph_->Height() == 0) {
            // A strip of 32 by 16 gives 2 images and one of 64 by 16 gives 4. One of 80 by 16
            // would give 5, so the count stays as it was. A count found here replaces one set
            // earlier through SetNumGlyphs.
            int n = glyph_->Width() / glyph_->Height();
            if (n >= 1 && n <= 4)
                numGlyphs_ = n;
        }
        if (OnChange)
            OnChange(nullptr);
    };
}

// The bitmap object itself stays and only its contents are assigned, so the OnChange handler from
// the constructor remains attached.
void TButtonGlyph::SetGlyph(TBitmap* Value) {
    if (Value == nullptr) {
        glyph_->Assign(nullptr);
        return;
    }
    glyph_->Assign(Value);
}

void TButtonGlyph::SetNumGlyphs(int Value) {
    // The lower bound also protects GlyphSize, which divides by this count.
    Value = std::clamp(Value, 1, 4);
    if (Value == numGlyphs_)
        return;
    numGlyphs_ = Value;
    if (OnChange)
        OnChange(nullptr);
}

// The size of one image of the strip: a width of 32 with 2 images gives 16. An empty bitmap gives
// zero, by which Draw does nothing and the layout leaves out the spacing.
TSize TButtonGlyph::GlyphSize() const {
    if (glyph_->Empty() || glyph_->Width() == 0)
        return TSize(0, 0);
    return TSize(glyph_->Width() / numGlyphs_, glyph_->Height());
}

void TButtonGlyph::Draw(HDC DC, TPoint Pos, TButtonState State) const {
    const TSize size = GlyphSize();
    if (size.cx <= 0 || size.cy <= 0)
        return;
    // The state's number is the image's place in the strip. When the strip is too short for it,
    // the first image is used, and for the disabled state that image is embossed.
    int index = int(State);
    bool emboss = false;
    if (index >= numGlyphs_) {
        emboss = State == bsDisabled;
        index = 0;
    }
    HDC src = glyph_->Canvas()->Handle();
    // The bottom left pixel of the strip sets the transparent colour for all its images.
    const COLORREF key = COLORREF(ColorToRGB(glyph_->Canvas()->Pixels(0, glyph_->Height() - 1)));
    if (!emboss) {
        TransparentBlt(DC, Pos.x, Pos.y, size.cx, size.cy, src, index * size.cx, 0, size.cx, size.cy, key);
        return;
    }
    // The disabled look: every non-transparent pixel becomes a highlight dot shifted by one pixel with a
    // shadow dot over it.
    const COLORREF highlight = COLORREF(ColorToRGB(clBtnHighlight));
    const COLORREF shadow = COLORREF(ColorToRGB(clBtnShadow));
    // All highlight dots are down before the first shadow dot, so the shadow wins where both fall
    // on one pixel. The source is read from column 0 because embossing is done with the first
    // image only.
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x)
            if (GetPixel(src, x, y) != key)
                SetPixel(DC, Pos.x + x + 1, Pos.y + y + 1, highlight);
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x)
            if (GetPixel(src, x, y) != key)
                SetPixel(DC, Pos.x + x, Pos.y + y, shadow);
}

// `Client` is the area inside the frame, already shifted by the caller when the button is pressed.
// The caption is measured before the glyph is drawn because its size decides where the glyph goes.
void DrawButtonGlyphAndText(HDC DC, const TRect& Client, const TButtonGlyph& Glyph, const AnsiString& Caption,
                            TButtonLayout Layout, int Margin, int Spacing, TButtonState State, HFONT Font,
                            TColor TextColor) {
    const TSize textSize = TextSizeOf(DC, Font, Caption);
    TButtonGlyphLayout layout =
        CalcButtonLayout(Client, Glyph.GlyphSize(), textSize, Layout, Margin, Spacing);
    Glyph.Draw(DC, layout.GlyphPos, State);
    if (Caption.empty())
        return;
    // The same relief as for an embossed glyph: a highlight copy one pixel down and right, then
    // the shadow copy over it.
    if (State == bsDisabled) {
        TRect shifted = layout.TextBounds;
        OffsetRect(&shifted, 1, 1);
        DrawCaption(DC, shifted, Caption, Font, clBtnHighlight);
        DrawCaption(DC, layout.TextBounds, Caption, Font, clBtnShadow);
    } else {
        DrawCaption(DC, layout.TextBounds, Caption, Font, TextColor);
    }
}

// ---------------------------------------------------------------------------------------------------------
// TBitBtn

void TBitBtn::DescribeClass(TClassBuilder<TBitBtn>& c) {
    // Ties property names to their accessors and message numbers to their handlers. CNDrawItem,
    // which does the painting, is connected only through this table.
    c.Prop("Glyph", &TBitBtn::Glyph, &TBitBtn::SetGlyph)
        .Prop("NumGlyphs", &TBitBtn::NumGlyphs, &TBitBtn::SetNumGlyphs)
        .Prop("Layout", &TBitBtn::Layout, &TBitBtn::SetLayout)
        .Prop("Margin", &TBitBtn::Margin, &TBitBtn::SetMargin)
        .Prop("Spacing", &TBitBtn::Spacing, &TBitBtn::SetSpacing)
        .Prop("Kind", &TBitBtn::Kind, &TBitBtn::SetKind)
        .Message(CN_DRAWITEM, &TBitBtn::CNDrawItem)
        .Message(WM_LBUTTONDBLCLK, &TBitBtn::WMLButtonDblClk)
        .Message(CM_ENABLEDCHANGED, &TBitBtn::CMEnabledChanged)
        .Message(CM_FONTCHANGED, &TBitBtn::CMFontChanged)
        .Message(CM_TEXTCHANGED, &TBitBtn::CMTextChanged);
}

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner), glyph_(std::make_unique<TButtonGlyph>()) {
    // The lambda holds a plain pointer to the button, which owns the glyph.
    glyph_->OnChange = [this](TObject*) { GlyphChanged(); };
}

TBitBtn::~TBitBtn() = default;

void TBitBtn::CreateParams(TCreateParams& Params) {
    TButton::CreateParams(Params);
    // The type bits form one number and not separate flags, so the old type is cleared before
    // BS_OWNERDRAW goes in. With that type Windows leaves the painting to the program.
    Params.Style = (Params.Style & ~DWORD(BS_TYPEMASK)) | BS_OWNERDRAW;
}

void TBitBtn::GlyphChanged() {
    Invalidate();
}

void TBitBtn::SetLayout(TButtonLayout Value) {
    if (layout_ != Value) {
        layout_ = Value;
        Invalidate();
    }
}

void TBitBtn::SetMargin(int Value) {
    // The lowest value taken is -1, for automatic; anything below it is ignored and the old margin
    // stays.
    if (margin_ != Value && Value >= -1) {
        margin_ = Value;
        Invalidate();
    }
}

void TBitBtn::SetSpacing(int Value) {
    if (spacing_ != Value) {
        spacing_ = Value;
        Invalidate();
    }
}

// Setting the kind it already has changes nothing, so a caption edited since then survives.
void TBitBtn::SetKind(TBitBtnKind Value) {
    if (kind_ == Value)
        return;
    kind_ = Value;
    if (Value == bkCustom)
        return;
    const KindDefaults d = DefaultsOf(Value);
    // A stream sets Kind before or after the caption; a caption given explicitly wins because it comes
    // later or was set already in the stream's order, as the properties are applied in order.
    SetCaption(d.Caption);
    SetModalResult(d.Result);
    // OK and Yes become the button for Enter, Cancel and No the one for Esc.
    if (Value == bkOK || Value == bkYes)
        SetDefault(true);
    if (Value == bkCancel || Value == bkNo)
        SetCancel(true);
}

void TBitBtn::Click() {
    // A close button closes its form instead of setting a modal result.
    if (kind_ == bkClose) {
        // Without a parent form the click goes on as an ordinary one.
        if (TCustomForm* form = GetParentForm(this)) {
            form->Close();
            return;
        }
    }
    TButton::Click();
}

// CNDrawItem reads isFocused_ to decide on the dark outer frame.
void TBitBtn::SetButtonStyle(bool ADefault) {
    // The owner-drawn window keeps its style; the look changes with the focus.
    if (isFocused_ != ADefault) {
        isFocused_ = ADefault;
        Invalidate();
    }
}

// Paints from the outside in: default frame, button face, glyph and caption, focus rectangle. For
// a default button of 75 by 25 the face is (1, 1, 74, 24) and the contents lie in (3, 3, 72, 22),
// or one pixel further down and right when pressed.
void TBitBtn::CNDrawItem(TWMDrawItem& Message) {
    auto* dis = static_cast<DRAWITEMSTRUCT*>(Message.DrawItemStruct());
    if (dis == nullptr)
        return;
    HDC dc = dis->hDC;
    TRect r = dis->rcItem;
    const bool pressed = (dis->itemState & ODS_SELECTED) != 0;
    const bool disabled = (dis->itemState & ODS_DISABLED) != 0 || !Enabled();
    const bool isDefault = isFocused_ || Active();

    if (isDefault) {
        // Brushes from GetSysColorBrush belong to the system and must not be deleted.
        HBRUSH frame = GetSysColorBrush(COLOR_WINDOWFRAME);
        FrameRect(dc, &r, frame);
        InflateRect(&r, -1, -1);
    }
    if (pressed) {
        HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
        FillRect(dc, &r, face);
        HBRUSH shadow = GetSysColorBrush(COLOR_BTNSHADOW);
        FrameRect(dc, &r, shadow);
    } else {
        DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH);
    }
    TRect content = r;
    InflateRect(&content, -2, -2);
    if (pressed)
        OffsetRect(&content, 1, 1);

    // Disabled comes before pressed, so a disabled button never shows its down image.
    const TButtonState state = disabled ? bsDisabled : pressed ? bsDown : bsUp;
    DrawButtonGlyphAndText(dc, content, *glyph_, Caption(), layout_, margin_, spacing_, state,
                           Font()->Handle(), Font()->Color());
    if ((dis->itemState & ODS_FOCUS) != 0) {
        // Taken from the face and not from the contents, so the focus rectangle stays in place
        // when the button is pressed. DrawFocusRect inverts pixels, so it has to come after
        // everything it lies on.
        TRect focus = r;
        InflateRect(&focus, -3, -3);
        DrawFocusRect(dc, &focus);
    }
    // Tells the sender that the item has been drawn.
    Message.Result = 1;
}

// For a window class with CS_DBLCLKS, Windows sends this message in place of the second
// WM_LBUTTONDOWN, so without the handler fast clicking would lose every other press.
void TBitBtn::WMLButtonDblClk(TMessage& Message) {
    // A quick second click presses the button again.
    Perform(WM_LBUTTONDOWN, Message.WParam, Message.LParam);
}

// The inherited handlers run first, so the repaint is asked for after they have done their part.
// The font and text handlers below follow the same order.
void TBitBtn::CMEnabledChanged(TMessage& Message) {
    DispatchFrom(inherited::StaticClass(), Message);
    Invalidate();
}

void TBitBtn::CMFontChanged(TMessage& Message) {
    DispatchFrom(inherited::StaticClass(), Message);
    Invalidate();
}

void TBitBtn::CMTextChanged(TMessage& Message) {
    DispatchFrom(inherited::StaticClass(), Message);
    Invalidate();
}

// ---------------------------------------------------------------------------------------------------------
// TSpeedButton

void TSpeedButton::DescribeClass(TClassBuilder<TSpeedButton>& c) {
    c.Prop("Glyph", &TSpeedButton::Glyph, &TSpeedButton::SetGlyph)
        .Prop("NumGlyphs", &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs)
        .Prop("GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex)
        .Prop("Down", &TSpeedButton::Down, &TSpeedButton::SetDown)
        .Prop("AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp)
        .Prop("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat)
        .Prop("Layout", &TSpeedButton::Layout, &TSpeedButton::SetLayout)
        .Prop("Margin", &TSpeedButton::Margin, &TSpeedButton::SetMargin)
        .Prop("Spacing", &TSpeedButton::Spacing, &TSpeedButton::SetSpacing)
        .Message(CM_MOUSEENTER, &TSpeedButton::CMMouseEnter)
        .Message(CM_MOUSELEAVE, &TSpeedButton::CMMouseLeave)
        .Message(CM_ENABLEDCHANGED, &TSpeedButton::CMEnabledChanged);
}

TSpeedButton::TSpeedButton(TComponent* AOwner)
    : TGraphicControl(AOwner), glyph_(std::make_unique<TButtonGlyph>()) {
    // The starting size is written straight to the fields, without going through setters.
    width_ = 23;
    height_ = 22;
    glyph_->OnChange = [this](TObject*) { Invalidate(); };
}

TSpeedButton::~TSpeedButton() = default;

void TSpeedButton::SetGroupIndex(int Value) {
    if (groupIndex_ == Value)
        return;
    groupIndex_ = Value;
    if (groupIndex_ == 0 && down_)
        SetDown(false);
}

// Staying down needs a group: with GroupIndex 0 the value is forced to false, so GroupIndex has to
// be set before Down.
void TSpeedButton::SetDown(bool Value) {
    if (groupIndex_ == 0)
        Value = false;
    if (Value == down_)
        return;
    // The last down button of a group stays down unless all may be up.
    if (down_ && !Value && !allowAllUp_)
        return;
    down_ = Value;
    // The disabled look covers the down look, but down_ keeps the position for when the button is
    // enabled again.
    state_ = down_ ? bsExclusive : bsUp;
    if (!Enabled())
        state_ = bsDisabled;
    Invalidate();
    if (down_)
        RaiseGroupSiblings();
}

// Nothing is repainted, because the value only matters the next time a button is to be raised.
void TSpeedButton::SetAllowAllUp(bool Value) {
    allowAllUp_ = Value;
}

void TSpeedButton::SetFlat(bool Value) {
    if (flat_ != Value) {
        flat_ = Value;
        Invalidate();
    }
}

void TSpeedButton::SetLayout(TButtonLayout Value) {
    if (layout_ != Value) {
        layout_ = Value;
        Invalidate();
    }
}

void TSpeedButton::SetMargin(int Value) {
    if (margin_ != Value && Value >= -1) {
        margin_ = Value;
        Invalidate();
    }
}

void TSpeedButton::SetSpacing(int Value) {
    if (spacing_ != Value) {
        spacing_ = Value;
        Invalidate();
    }
}

// Writes the fields of the others directly, because their SetDown would refuse to raise a down
// button while AllowAllUp is false. A group consists of the speed buttons with the same index on
// the same parent; other controls are passed over.
void TSpeedButton::RaiseGroupSiblings() {
    TWinControl* parent = Parent();
    if (parent == nullptr || groupIndex_ == 0)
        return;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        auto* other = dynamic_cast<TSpeedButton*>(parent->Controls(i));
        if (other == nullptr || other == this || other->groupIndex_ != groupIndex_ || !other->down_)
            continue;
        other->down_ = false;
        other->state_ = other->Enabled() ? bsUp : bsDisabled;
        other->Invalidate();
    }
}

void TSpeedButton::Click() {
    TGraphicControl::Click();
}

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !Enabled())
        return;
    // A button that is already down keeps its look at first. The drag starts either way, so that
    // letting go can raise it.
    if (!down_) {
        state_ = bsDown;
        Invalidate();
    }
    dragging_ = true;
}

// While the left button is held, the look follows the mouse: pressed inside, back to the resting
// look outside. The right and bottom edges are exclusive, so in a width of 23 X = 22 is inside and
// 23 is not. Comparing with state_ avoids a repaint at each move.
void TSpeedButton::MouseMove(TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseMove(Shift, X, Y);
    if (!dragging_)
        return;
    const bool inside = X >= 0 && X < Width() && Y >= 0 && Y < Height();
    TButtonState wanted = down_ ? bsExclusive : bsUp;
    if (inside)
        wanted = bsDown;
    if (wanted != state_) {
        state_ = wanted;
        Invalidate();
    }
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    // Acts only on a press that began on this button. Without a group the button comes up wherever
    // the mouse is released; in a group only a release inside changes its position.
    if (!dragging_ || Button != mbLeft)
        return;
    dragging_ = false;
    const bool inside = X >= 0 && X < Width() && Y >= 0 && Y < Height();
    if (groupIndex_ == 0) {
        state_ = bsUp;
        Invalidate();
        return;
    }
    if (inside)
        SetDown(!down_);
    // SetDown may have refused and left state_ at bsDown, as with the last down button of a group
    // that must keep one. Deriving the look from down_ again brings back bsExclusive.
    state_ = down_ ? bsExclusive : bsUp;
    Invalidate();
}

void TSpeedButton::CMMouseEnter(TMessage& Message) {
    DispatchFrom(inherited::StaticClass(), Message);
    // Kept up to date for raised buttons as well, so it is right if Flat is turned on later. Only
    // a flat button looks different under the mouse, hence the condition on the repaint.
    mouseInControl_ = true;
    if (flat_)
        Invalidate();
}

void TSpeedButton::CMMouseLeave(TMessage& Message) {
    DispatchFrom(inherited::StaticClass(), Message);
    mouseInControl_ = false;
    if (flat_)
        Invalidate();
}

void TSpeedButton::CMEnabledChanged(TMessage& Message) {
    DispatchFrom(inherited::StaticClass(), Message);
    // A button that was down when it was disabled returns to bsExclusive when it is enabled again,
    // since down_ is not touched.
    state_ = !Enabled() ? bsDisabled : down_ ? bsExclusive : bsUp;
    Invalidate();
}

void TSpeedButton::Paint() {
    TCanvas* canvas = Canvas();
    HDC dc = canvas->Handle();
    TRect r(0, 0, Width(), Height());
    const bool pushed = state_ == bsDown || state_ == bsExclusive;
    // A flat button that is neither pushed nor under the mouse gets no frame or face, so what lies
    // behind it shows through. BF_MIDDLE fills the inside of the sunken edge, as DrawFrameControl
    // does for the raised one.
    if (!flat_ || mouseInControl_ || pushed) {
        if (pushed) {
            DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_MIDDLE);
        } else {
            DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH);
        }
    }
    TRect content = r;
    InflateRect(&content, -2, -2);
    if (pushed)
        OffsetRect(&content, 1, 1);
    // The state is passed on whole, so a strip with enough images can show one of its own for
    // bsExclusive; a shorter strip falls back to the first.
    DrawButtonGlyphAndText(dc, content, *glyph_, Caption(), layout_, margin_, spacing_, state_,
                           Font()->Handle(), Font()->Color());
}

} // namespace vcl
