/*
 * Wraps the system's button, edit, combo box, list box and scroll bar windows as form controls,
 * and adds a group box that paints itself. Property values live in fields that also work without a
 * window: CreateParams turns them into style bits, CreateWnd sends the rest to the new window, and
 * DestroyWnd saves what the window held. Setters for creation styles recreate the window; others
 * send it a message. Notifications return as reflected CN_ messages, whose handlers call the event
 * methods. Memo lines and list items likewise use the window when there is one and stored data
 * otherwise.
 */
#include "platform/vcl/StdCtrls.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

// The string lists' item objects, not the GDI function of the same name.
#undef GetObject

namespace vcl {

namespace {
// The comma expression makes the registration run while the program's globals are initialised; the
// value itself is just true. The finished classes are listed, not the TCustom ones they build on.
const bool g_registered =
    (RegisterClasses({TButton::StaticClass(), TCheckBox::StaticClass(), TRadioButton::StaticClass(),
                      TGroupBox::StaticClass(), TEdit::StaticClass(), TMemo::StaticClass(),
                      TComboBox::StaticClass(), TListBox::StaticClass(), TScrollBar::StaticClass()}),
     true);

// Uses the ANSI form of SendMessage, so texts travel as the single-byte strings that AnsiString
// holds. The call returns after the window has handled the message.
LRESULT Send(HWND Wnd, UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0) {
    return SendMessageA(Wnd, Msg, WParam, LParam);
}

// Pointers to locals may be passed this way because SendMessage does not return until the receiver
// is done with them.
template <class T> LPARAM Ptr(T* p) {
    return reinterpret_cast<LPARAM>(p);
}

DWORD CharCaseStyle(TEditCharCase c) {
    return c == ecUpperCase ? ES_UPPERCASE : c == ecLowerCase ? ES_LOWERCASE : 0;
}

// Runs an owner-draw request on a control's canvas: the item's DC, the control's font and colour (the
// highlight ones for a selected item), the focus rectangle after the item.
template <class F>
void DrawOwnerItem(TWinControl* Control, TControlCanvas* Canvas, TWMDrawItem& Message, F Draw) {
    // The structure comes from the system and is valid only while the message is being handled.
    auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(Message.LParam);
    if (dis == nullptr)
        return;
    // FromMask makes bit n element n, so the enumeration must follow the order of the ODS_ bits.
    // An itemState of 0x0011 gives elements 0 and 4, the selected and focused states.
    auto state = TOwnerDrawState::FromMask(uint64_t(LOWORD(dis->itemState)));
    TRect r(dis->rcItem);
    // The canvas borrows the item's DC for this one request. Locking comes before the handle is
    // set, and the cleanup undoes the two in reverse order.
    Canvas->Lock();
    Canvas->SetHandle(dis->hDC);
    // Run on both the normal and the exception path, since drawing may call an event handler that
    // throws. Without it the canvas would keep a DC that is no longer its own, and stay locked.
    auto done = [&] {
        Canvas->SetHandle(nullptr);
        Canvas->Unlock();
    };
    try {
        // Font and brush are set for each item, so the highlight colours of a selected item do not
        // carry over to the next.
        Canvas->SetFont(Control->Font());
        Canvas->SetBrush(Control->Brush());
        // An itemID of UINT(-1) means that there is no item, as in an empty list. It becomes -1,
        // and the rectangle is then only filled, without calling Draw.
        int index = int(dis->itemID);
        if (index >= 0 && state.Contains(odSelected)) {
            Canvas->Brush()->SetColor(clHighlight);
            Canvas->Font()->SetColor(clHighlightText);
        }
        if (index >= 0)
            Draw(index, r, state);
        else
            Canvas->FillRect(r);
        if (state.Contains(odFocused))
            Canvas->DrawFocusRect(r);
    } catch (...) {
        done();
        throw;
    }
    done();
    // Tells the sender that the item was drawn. It is not reached when Draw throws.
    Message.Result = 1;
}

void DrawItemText(TCanvas* Canvas, const TRect& Rect, const AnsiString& Text) {
    // Fills the whole rectangle first, because the text covers only part of it and the old content
    // would show beside it.
    Canvas->FillRect(Rect);
    Canvas->TextOut(Rect.left + 2, Rect.top, Text);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// TButtonControl

void TButtonControl::DescribeClass(TClassBuilder<TButtonControl>& c) {
    c.Prop("WordWrap", &TButtonControl::WordWrap, &TButtonControl::SetWordWrap);
}

TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner) {
    // Assigns the whole set instead of adding to it, so flags left by the base constructor are
    // dropped.
    controlStyle_ = TControlStyle{csSetCaption, csDoubleClicks};
}

void TButtonControl::CreateParams(TCreateParams& Params) {
    // The base call comes first because CreateSubClass and the style bits build on the parameters
    // it fills in.
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, "BUTTON");
    if (wordWrap_)
        Params.Style |= BS_MULTILINE;
}

// The multi-line style is given in CreateParams, so a change needs a new window.
void TButtonControl::SetWordWrap(bool Value) {
    if (wordWrap_ == Value)
        return;
    wordWrap_ = Value;
    RecreateWnd();
}

// ---------------------------------------------------------------------------------------------------------
// TButton

void TButton::DescribeClass(TClassBuilder<TButton>& c) {
    // Message ties a message number to the method that handles it. Handlers that do not use up a
    // message pass it to the parent class through DispatchFrom.
    c.Prop("Cancel", &TButton::Cancel, &TButton::SetCancel)
        .Prop("Default", &TButton::Default, &TButton::SetDefault)
        .Prop("ModalResult", &TButton::ModalResult, &TButton::SetModalResult)
        .Message(CN_COMMAND, &TButton::CNCommand)
        .Message(CM_DIALOGKEY, &TButton::CMDialogKey)
        .Message(CM_DIALOGCHAR, &TButton::CMDialogChar)
        .Message(CM_FOCUSCHANGED, &TButton::CMFocusChanged);
}

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) {
    width_ = 75;
    height_ = 25;
    SetTabStop(true);
}

void TButton::CreateParams(TCreateParams& Params) {
    TButtonControl::CreateParams(Params);
    Params.Style |= default_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

void TButton::CreateWnd() {
    TButtonControl::CreateWnd();
    // The new window was created with the look that default_ asks for, so active_ has to agree
    // with it until the next CM_FOCUSCHANGED.
    active_ = default_;
}

// Changes only how the button is drawn, not default_. With no window there is nothing to do, since
// CreateParams picks the style later.
void TButton::SetButtonStyle(bool ADefault) {
    if (!HandleAllocated())
        return;
    // The button type is a number in the low bits of the style and not a set of flags, so it is
    // masked out and compared as a whole.
    const DWORD current = DWORD(GetWindowLongA(handle_, GWL_STYLE)) & BS_TYPEMASK;
    // An owner-drawn button draws its default look itself; its window keeps the owner-draw type.
    if (current == BS_OWNERDRAW)
        return;
    // A message is sent only when the type differs, which avoids a needless repaint at each change
    // of focus. The final 1 asks the button to redraw.
    DWORD style = ADefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    if (current != style)
        Send(handle_, BM_SETSTYLE, style, 1);
}

// Does not set the look directly. It sends the form a focus change with the control that is
// already active, so that CMFocusChanged can work out active_ again.
void TButton::SetDefault(bool Value) {
    default_ = Value;
    if (!HandleAllocated())
        return;
    TCustomForm* form = GetParentForm(this);
    if (form != nullptr)
        form->Perform(CM_FOCUSCHANGED, 0, Ptr(form->ActiveControl()));
}

// The form's result is set before the inherited Click, so code run by the click sees it and can
// still replace it, for example to keep a dialog open.
void TButton::Click() {
    TCustomForm* form = GetParentForm(this);
    if (form != nullptr)
        form->SetModalResult(modalResult_);
    TButtonControl::Click();
}

void TButton::CNCommand(TWMCommand& Message) {
    if (Message.NotifyCode() == BN_CLICKED)
        Click();
}

// Enter presses the button that is active at the moment, which need not be the one marked default;
// Escape presses the one marked cancel. Both require that no modifier is down and that the button
// can take the focus. Any other key goes on to the parent class.
void TButton::CMDialogKey(TMessage& Message) {
    WORD key = WORD(Message.WParam);
    if (((key == VK_RETURN && active_) || (key == VK_ESCAPE && cancel_)) &&
        KeyDataToShiftState(Message.LParam).Empty() && CanFocus()) {
        Click();
        Message.Result = 1;
        return;
    }
    DispatchFrom(inherited::StaticClass(), Message);
}

// Clicks without moving the focus to the button, unlike the check box and radio button versions,
// which focus first.
void TButton::CMDialogChar(TMessage& Message) {
    if (IsAccel(WORD(Message.WParam), Caption()) && CanFocus()) {
        Click();
        Message.Result = 1;
        return;
    }
    DispatchFrom(inherited::StaticClass(), Message);
}

// A focused button takes over the default role; focus on any other kind of control gives it back
// to the button marked default. With OK as default, focusing Cancel makes Cancel active and OK
// plain, and focusing an edit makes OK active again.
void TButton::CMFocusChanged(TMessage& Message) {
    // LParam can be null when nothing has the focus. The dynamic_cast then fails as well, and
    // default_ decides.
    auto* focused = reinterpret_cast<TWinControl*>(Message.LParam);
    if (dynamic_cast<TButton*>(focused) != nullptr)
        active_ = focused == this;
    else
        active_ = default_;
    SetButtonStyle(active_);
    DispatchFrom(inherited::StaticClass(), Message);
}

// ---------------------------------------------------------------------------------------------------------
// TCustomCheckBox

void TCustomCheckBox::DescribeClass(TClassBuilder<TCustomCheckBox>& c) {
    c.Prop("Alignment", &TCustomCheckBox::Alignment, &TCustomCheckBox::SetAlignment)
        .Prop("AllowGrayed", &TCustomCheckBox::AllowGrayed, &TCustomCheckBox::SetAllowGrayed)
        .Prop("Checked", &TCustomCheckBox::Checked, &TCustomCheckBox::SetChecked)
        .Prop("State", &TCustomCheckBox::State, &TCustomCheckBox::SetState)
        .Message(CN_COMMAND, &TCustomCheckBox::CNCommand)
        .Message(CM_DIALOGCHAR, &TCustomCheckBox::CMDialogChar);
}

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TButtonControl(AOwner) {
    width_ = 97;
    height_ = 17;
    SetTabStop(true);
}

void TCustomCheckBox::CreateParams(TCreateParams& Params) {
    TButtonControl::CreateParams(Params);
    // This style does not change its own check mark when clicked, so state_ stays the master copy
    // and Toggle does the work. It is used even when allowGrayed_ is off, so that code can still
    // set the grayed state.
    Params.Style |= BS_3STATE;
    if (alignment_ == taLeftJustify)
        Params.Style |= BS_LEFTTEXT;
}

void TCustomCheckBox::CreateWnd() {
    TButtonControl::CreateWnd();
    // A new window starts unchecked; the state kept in the field is sent to it. This goes around
    // SetState, so creating the window raises no click.
    Send(handle_, BM_SETCHECK, WPARAM(state_), 0);
}

void TCustomCheckBox::SetAlignment(TAlignment Value) {
    if (alignment_ == Value)
        return;
    alignment_ = Value;
    RecreateWnd();
}

// A change made in code also raises Click, not just one made by the user, unless clicks are
// disabled. Setting the present value does nothing. The field and the window are updated before
// Click, so its handlers see the new state.
void TCustomCheckBox::SetState(TCheckBoxState Value) {
    if (state_ == Value)
        return;
    state_ = Value;
    if (HandleAllocated())
        Send(handle_, BM_SETCHECK, WPARAM(state_), 0);
    if (!ClicksDisabled())
        Click();
}

// With allowGrayed_ the cycle is unchecked, grayed, checked, unchecked. Without it the box moves
// between unchecked and checked, and a box that code has grayed goes to checked.
void TCustomCheckBox::Toggle() {
    switch (state_) {
    case cbUnchecked:
        SetState(allowGrayed_ ? cbGrayed : cbChecked);
        break;
    case cbChecked:
        SetState(cbUnchecked);
        break;
    case cbGrayed:
        SetState(cbChecked);
        break;
    }
}

void TCustomCheckBox::CNCommand(TWMCommand& Message) {
    if (Message.NotifyCode() == BN_CLICKED)
        Toggle();
}

void TCustomCheckBox::CMDialogChar(TMessage& Message) {
    if (IsAccel(WORD(Message.WParam), Caption()) && CanFocus()) {
        // Moving the focus can be refused or redirected by handlers that run on the way, so the
        // box toggles only if it really got the focus. The key counts as used in both cases.
        SetFocus();
        if (Focused())
            Toggle();
        Message.Result = 1;
        return;
    }
    DispatchFrom(inherited::StaticClass(), Message);
}

// ---------------------------------------------------------------------------------------------------------
// TRadioButton

void TRadioButton::DescribeClass(TClassBuilder<TRadioButton>& c) {
    c.Prop("Alignment", &TRadioButton::Alignment, &TRadioButton::SetAlignment)
        .Prop("Checked", &TRadioButton::Checked, &TRadioButton::SetChecked)
        .Message(CN_COMMAND, &TRadioButton::CNCommand)
        .Message(CM_DIALOGCHAR, &TRadioButton::CMDialogChar)
        .Message(WM_SETFOCUS, &TRadioButton::WMSetFocus);
}

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {
    // Unlike the other buttons, it does not make itself a tab stop here: SetChecked does that for
    // the checked one.
    width_ = 113;
    height_ = 17;
}

void TRadioButton::CreateParams(TCreateParams& Params) {
    TButtonControl::CreateParams(Params);
    // The non-automatic style: the window neither checks itself nor clears its group, so
    // SetChecked does both.
    Params.Style |= BS_RADIOBUTTON;
    if (alignment_ == taLeftJustify)
        Params.Style |= BS_LEFTTEXT;
}

void TRadioButton::CreateWnd() {
    TButtonControl::CreateWnd();
    // Sent directly and not through SetChecked, so creating the window raises no click and leaves
    // the siblings alone.
    Send(handle_, BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TRadioButton::SetAlignment(TAlignment Value) {
    if (alignment_ == Value)
        return;
    alignment_ = Value;
    RecreateWnd();
}

// Keeps at most one button checked among the radio buttons of the same parent. With A checked,
// B.SetChecked(true) marks B, calls A.SetChecked(false), and then raises Click for B alone.
void TRadioButton::SetChecked(bool Value) {
    if (checked_ == Value)
        return;
    checked_ = Value;
    // The tab stop follows the check mark, so Tab enters a group at its checked button.
    SetTabStop(Value);
    if (HandleAllocated())
        Send(handle_, BM_SETCHECK, Value ? BST_CHECKED : BST_UNCHECKED, 0);
    // Unchecking ends here: no click, and no search through the siblings. This also stops the
    // calls below from recursing further.
    if (!Value)
        return;
    // Only direct children of the same parent form the group, so separate groups need separate
    // parents such as group boxes.
    if (parent_ != nullptr) {
        for (int i = 0; i < parent_->ControlCount(); ++i) {
            auto* sibling = dynamic_cast<TRadioButton*>(parent_->Controls(i));
            if (sibling != nullptr && sibling != this)
                sibling->SetChecked(false);
        }
    }
    // Comes after the siblings are cleared, so a click handler finds one button checked and not
    // two.
    if (!ClicksDisabled())
        Click();
}

void TRadioButton::CNCommand(TWMCommand& Message) {
    // A click on the button that is already checked reaches SetChecked, which returns at once, so
    // no Click event follows.
    switch (Message.NotifyCode()) {
    case BN_CLICKED:
        SetChecked(true);
        break;
    case BN_DOUBLECLICKED:
        DblClick();
        break;
    default:
        break;
    }
}

// The inherited handling runs first, so the button has the focus before it is picked. GetKeyState
// is negative while a key is down, so >= 0 means that the mouse is not pressing. The pick goes
// through CN_COMMAND, the same path as a real click.
void TRadioButton::WMSetFocus(TMessage& Message) {
    DispatchFrom(inherited::StaticClass(), Message);
    // Reaching a radio button with the keyboard (the arrows within its group) picks it; a mouse click
    // picks it when the button is released.
    if (!checked_ && HandleAllocated() && GetKeyState(VK_LBUTTON) >= 0)
        Perform(CN_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(handle_));
}

void TRadioButton::CMDialogChar(TMessage& Message) {
    if (IsAccel(WORD(Message.WParam), Caption()) && CanFocus()) {
        // As in the check box, the button is picked only if the focus really arrived, yet the key
        // counts as used either way.
        SetFocus();
        if (Focused())
            SetChecked(true);
        Message.Result = 1;
        return;
    }
    DispatchFrom(inherited::StaticClass(), Message);
}

// ---------------------------------------------------------------------------------------------------------
// TCustomGroupBox

void TCustomGroupBox::DescribeClass(TClassBuilder<TCustomGroupBox>& c) {
    c.Prop("ParentBackground", &TCustomGroupBox::ParentBackground, &TCustomGroupBox::SetParentBackground)
        .Message(CM_TEXTCHANGED, &TCustomGroupBox::CMTextChanged)
        .Message(CM_DIALOGCHAR, &TCustomGroupBox::CMDialogChar)
        .Message(CM_FONTCHANGED, &TCustomGroupBox::CMFontChanged);
}

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
    // csAcceptsControls lets the box act as a parent for other controls.
    controlStyle_ = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents,
                                  csSetCaption,      csDoubleClicks, csReplicatable};
    width_ = 185;
    height_ = 105;
}

// Keeps child controls out of the caption line and the frame. With a font 13 pixels high, (0, 0,
// 185, 105) becomes (1, 14, 184, 104).
void TCustomGroupBox::AdjustClientRect(TRect& Rect) {
    TCustomControl::AdjustClientRect(Rect);
    // Measured on the screen: the layout may run before the box has a window.
    TEXTMETRICA tm{};
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, Font()->Handle());
    GetTextMetricsA(dc, &tm);
    // The old font goes back before the DC is released, because a shared screen DC must be
    // returned without the box's font in it.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    Rect.top += tm.tmHeight;
    Rect.Inflate(-1, -1);
}

void TCustomGroupBox::Paint() {
    TCanvas* c = Canvas();
    c->SetFont(Font());
    // Any character gives the line height; this also works for an empty caption.
    int h = c->TextHeight("0");
    TRect r = ClientRect();
    // With ParentBackground on, nothing is filled, and what the parent drew shows through.
    if (!ParentBackground()) {
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(Color());
        c->FillRect(r);
    }
    // An etched frame from the middle of the caption's line down.
    TRect frame(r.left, r.top + h / 2, r.right, r.bottom);
    // Rectangle also fills its inside, so the brush is cleared first; otherwise it would paint
    // over the background.
    c->Brush()->SetStyle(bsClear);
    c->Pen()->SetWidth(1);
    c->Pen()->SetColor(clBtnHighlight);
    // The light frame is drawn one pixel right and down, then the dark one over it at the original
    // place. The offset between them gives the etched look.
    frame.Offset(1, 1);
    c->Rectangle(frame.left, frame.top, frame.right, frame.bottom);
    frame.Offset(-1, -1);
    c->Pen()->SetColor(clBtnShadow);
    c->Rectangle(frame.left, frame.top, frame.right - 1, frame.bottom - 1);
    AnsiString text = Caption();
    if (text.empty())
        return;
    // The caption starts 8 pixels in. DT_CALCRECT draws nothing and only sets the rectangle to the
    // size of the text, which is then filled to interrupt the frame line behind it.
    TRect t(8, 0, 0, h);
    HDC dc = c->Handle();
    DrawTextA(dc, text.c_str(), int(text.size()), &t, DT_SINGLELINE | DT_CALCRECT);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    c->FillRect(t);
    c->Brush()->SetStyle(bsClear);
    // The calls below change the DC directly, without the canvas knowing. Saving and restoring the
    // DC keeps its real state in step with what the canvas believes.
    int saved = SaveDC(dc);
    SelectObject(dc, Font()->Handle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, COLORREF(ColorToRGB(Enabled() ? Font()->Color() : clGrayText)));
    DrawTextA(dc, text.c_str(), int(text.size()), &t, DT_SINGLELINE);
    RestoreDC(dc, saved);
}

// Repaints for the new caption and lays the children out again.
void TCustomGroupBox::CMTextChanged(TMessage&) {
    Invalidate();
    Realign();
}

// The caption's height sets the top of the client area in AdjustClientRect, so a new font means a
// new layout for the children.
void TCustomGroupBox::CMFontChanged(TMessage& Message) {
    DispatchFrom(inherited::StaticClass(), Message);
    Realign();
}

void TCustomGroupBox::CMDialogChar(TMessage& Message) {
    if (IsAccel(WORD(Message.WParam), Caption()) && CanFocus()) {
        // The box itself takes no input, so its accelerator moves the focus to a control inside
        // it.
        SelectNext(nullptr, true, true);
        Message.Result = 1;
        return;
    }
    DispatchFrom(inherited::StaticClass(), Message);
}

// ---------------------------------------------------------------------------------------------------------
// TCustomEdit

void TCustomEdit::DescribeClass(TClassBuilder<TCustomEdit>& c) {
    c.Prop("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect)
        .Prop("AutoSize", &TCustomEdit::AutoSize, &TCustomEdit::SetAutoSize)
        .Prop("BorderStyle", &TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle)
        .Prop("CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase)
        .Prop("HideSelection", &TCustomEdit::HideSelection, &TCustomEdit::SetHideSelection)
        .Prop("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength)
        .Prop("OEMConvert", &TCustomEdit::OEMConvert, &TCustomEdit::SetOEMConvert)
        .Prop("PasswordChar", &TCustomEdit::PasswordChar, &TCustomEdit::SetPasswordChar)
        .Prop("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly)
        .Prop("Text", &TCustomEdit::Text, &TCustomEdit::SetText)
        .Prop("OnChange", &TCustomEdit::OnChange)
        .Message(CN_COMMAND, &TCustomEdit::CNCommand)
        .Message(CM_ENTER, &TCustomEdit::CMEnter)
        .Message(CM_TEXTCHANGED, &TCustomEdit::CMTextChanged)
        .Message(CM_COLORCHANGED, &TCustomEdit::CMColorChanged)
        .Message(CM_FONTCHANGED, &TCustomEdit::CMFontChanged);
}

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
    // csFixedHeight fits a one-line edit, whose height follows from its font; the memo removes the
    // flag.
    controlStyle_ = TControlStyle{csClickEvents, csSetCaption, csDoubleClicks, csFixedHeight};
    width_ = 121;
    height_ = 21;
    SetTabStop(true);
    // Turns off the parent's colour before setting its own, so the field keeps the window colour
    // whatever its parent uses.
    SetParentColor(false);
    SetColor(clWindow);
}

void TCustomEdit::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, "EDIT");
    // Both automatic scroll styles are set for every edit; the memo takes the horizontal one away
    // again when it wraps words.
    Params.Style |= ES_AUTOHSCROLL | ES_AUTOVSCROLL | CharCaseStyle(charCase_);
    if (readOnly_)
        Params.Style |= ES_READONLY;
    if (!hideSelection_)
        Params.Style |= ES_NOHIDESEL;
    if (oemConvert_)
        Params.Style |= ES_OEMCONVERT;
    if (borderStyle_ == bsSingle)
        Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomEdit::CreateWnd() {
    // While this is set, CNCommand ignores EN_CHANGE, so text put in during creation does not
    // reach OnChange. The flag is cleared on the exception path too, or later edits would go
    // unreported.
    creating_ = true;
    try {
        TWinControl::CreateWnd();
    } catch (...) {
        creating_ = false;
        throw;
    }
    creating_ = false;
    AdjustHeight();
    // The window starts with its own limit, password character and modified flag, so each is set
    // again from the fields here.
    Send(handle_, EM_LIMITTEXT, WPARAM(MaxLength()), 0);
    if (passwordChar_ != '\0')
        Send(handle_, EM_SETPASSWORDCHAR, WPARAM(static_cast<unsigned char>(passwordChar_)), 0);
    Send(handle_, EM_SETMODIFY, modified_ ? TRUE : FALSE, 0);
}

void TCustomEdit::DestroyWnd() {
    // The modified flag lives in the window while there is one, so it must be read before the
    // window goes. CreateWnd puts it back.
    modified_ = Send(handle_, EM_GETMODIFY) != 0;
    TWinControl::DestroyWnd();
}

void TCustomEdit::Change() {
    if (OnChange)
        OnChange(this);
}

void TCustomEdit::CNCommand(TWMCommand& Message) {
    if (Message.NotifyCode() == EN_CHANGE && !creating_)
        Change();
}

// Selects everything when the edit is entered with the keyboard. While the left button is down the
// selection is left alone, because the click places the caret. Multi-line edits are left out as
// well.
void TCustomEdit::CMEnter(TMessage& Message) {
    if (autoSelect_ && !controlState_.Contains(csLButtonDown) &&
        (GetWindowLongA(Handle(), GWL_STYLE) & ES_MULTILINE) == 0)
        SelectAll();
    DispatchFrom(inherited::StaticClass(), Message);
}

void TCustomEdit::CMTextChanged(TMessage& Message) {
    DispatchFrom(inherited::StaticClass(), Message);
    // A window reports its own changes (EN_CHANGE).
    if (!HandleAllocated())
        Change();
}

void TCustomEdit::CMColorChanged(TMessage& Message) {
    DispatchFrom(inherited::StaticClass(), Message);
    // The window does not repaint by itself when its colour changes; TRUE has the background
    // erased too.
    if (HandleAllocated())
        ::InvalidateRect(handle_, nullptr, TRUE);
}

// Fits a one-line edit to its font. Nothing happens while the form loads, so the height read from
// the stream is kept.
void TCustomEdit::AdjustHeight() {
    if (!autoSize_ || ComponentState().Contains(csLoading))
        return;
    // Measured on the screen DC, with the font put back before the DC is released.
    TEXTMETRICA tm{};
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, Font()->Handle());
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // Adds a fixed 8 pixels for the border and the space around the text: a 13-pixel font gives
    // 21, the height set in the constructor.
    SetHeight(tm.tmHeight + 8);
}

void TCustomEdit::SetAutoSize(bool Value) {
    if (autoSize_ == Value)
        return;
    autoSize_ = Value;
    if (HandleAllocated())
        AdjustHeight();
}

// The inherited handler runs first, and the height is then fitted to the new font. Without a
// window the fitting waits for CreateWnd.
void TCustomEdit::CMFontChanged(TMessage& Message) {
    DispatchFrom(inherited::StaticClass(), Message);
    if (HandleAllocated())
        AdjustHeight();
}

void TCustomEdit::SetBorderStyle(TBorderStyle Value) {
    if (borderStyle_ == Value)
        return;
    borderStyle_ = Value;
    RecreateWnd();
}

// The edit style converts characters as they are typed, so text that is already there is converted
// here. Going back to ecNormal leaves the text as it is, since its former case is not kept.
void TCustomEdit::SetCharCase(TEditCharCase Value) {
    if (charCase_ == Value)
        return;
    charCase_ = Value;
    if (Value != ecNormal) {
        AnsiString text = Text();
        AnsiString cased = Value == ecUpperCase ? AnsiUpperCase(text) : AnsiLowerCase(text);
        if (cased != text)
            SetText(cased);
    }
    RecreateWnd();
}

void TCustomEdit::SetHideSelection(bool Value) {
    if (hideSelection_ == Value)
        return;
    hideSelection_ = Value;
    RecreateWnd();
}

// Negative values become 0, which EM_LIMITTEXT takes as a request for the largest size the control
// allows. The limit applies to input by the user; it does not shorten existing text.
void TCustomEdit::SetMaxLength(int Value) {
    maxLength_ = std::max(0, Value);
    if (HandleAllocated())
        Send(handle_, EM_LIMITTEXT, WPARAM(MaxLength()), 0);
}

void TCustomEdit::SetPasswordChar(char Value) {
    if (passwordChar_ == Value)
        return;
    passwordChar_ = Value;
    // The cast through unsigned char keeps a character above 127 from being sign-extended into a
    // different, much larger code.
    if (HandleAllocated())
        Send(handle_, EM_SETPASSWORDCHAR, WPARAM(static_cast<unsigned char>(Value)), 0);
}

// Read-only is the creation style that an edit can also switch later by message, so no new window
// is needed and the selection and undo state survive.
void TCustomEdit::SetReadOnly(bool Value) {
    if (readOnly_ == Value)
        return;
    readOnly_ = Value;
    if (HandleAllocated())
        Send(handle_, EM_SETREADONLY, Value ? TRUE : FALSE, 0);
}

// The window's flag is the current one, since typing sets it there; the field counts only while
// there is no window.
bool TCustomEdit::Modified() const {
    return handle_ != nullptr ? Send(handle_, EM_GETMODIFY) != 0 : modified_;
}

void TCustomEdit::SetModified(bool Value) {
    modified_ = Value;
    if (handle_ != nullptr)
        Send(handle_, EM_SETMODIFY, Value ? TRUE : FALSE, 0);
}

bool TCustomEdit::CanUndo() const {
    return handle_ != nullptr && Send(handle_, EM_CANUNDO) != 0;
}

// Gives 0 and 0 when there is no window. Start is the first selected character and End the one
// after the last, so equal values mean a caret without a selection.
void TCustomEdit::GetSel(int& Start, int& End) const {
    Start = End = 0;
    if (handle_ == nullptr)
        return;
    DWORD s = 0, e = 0;
    // The positions come back through two 32-bit variables, because the message's return value has
    // room for only 16 bits each.
    Send(handle_, EM_GETSEL, reinterpret_cast<WPARAM>(&s), Ptr(&e));
    Start = int(s);
    End = int(e);
}

int TCustomEdit::SelStart() const {
    int s, e;
    GetSel(s, e);
    return s;
}

// Setting both ends to the same place also removes any selection.
void TCustomEdit::SetSelStart(int Value) {
    Send(Handle(), EM_SETSEL, WPARAM(Value), LPARAM(Value));
}

int TCustomEdit::SelLength() const {
    int s, e;
    GetSel(s, e);
    return e - s;
}

// Keeps the start and moves the end: with the start at 3, a length of 4 selects characters 3 to 6.
// Handle() comes before handle_ is used directly, so the second message has a window to go to.
void TCustomEdit::SetSelLength(int Value) {
    int s, e;
    GetSel(s, e);
    Send(Handle(), EM_SETSEL, WPARAM(s), LPARAM(s + Value));
    Send(handle_, EM_SCROLLCARET);
}

// Cuts the selection out of the full text. The start is limited to the text's size because substr
// throws beyond it; the length needs no upper limit, since substr stops at the end.
AnsiString TCustomEdit::SelText() const {
    int s, e;
    GetSel(s, e);
    AnsiString text = Text();
    size_t start = std::min(size_t(std::max(0, s)), text.size());
    return text.substr(start, size_t(std::max(0, e - s)));
}

// Replaces the selection, or inserts at the caret when nothing is selected. The 0 makes the change
// one that cannot be undone.
void TCustomEdit::SetSelText(const AnsiString& Value) {
    Send(Handle(), EM_REPLACESEL, 0, Ptr(Value.c_str()));
}

void TCustomEdit::Clear() {
    SetText(AnsiString());
}

void TCustomEdit::ClearSelection() {
    Send(Handle(), WM_CLEAR);
}

// An end of -1 stands for the end of the text.
void TCustomEdit::SelectAll() {
    if (HandleAllocated())
        Send(handle_, EM_SETSEL, 0, -1);
}

void TCustomEdit::CopyToClipboard() {
    Send(Handle(), WM_COPY);
}

void TCustomEdit::CutToClipboard() {
    Send(Handle(), WM_CUT);
}

void TCustomEdit::PasteFromClipboard() {
    Send(Handle(), WM_PASTE);
}

void TCustomEdit::Undo() {
    if (HandleAllocated())
        Send(handle_, EM_UNDO);
}

void TCustomEdit::ClearUndo() {
    if (HandleAllocated())
        Send(handle_, EM_EMPTYUNDOBUFFER);
}

// ---------------------------------------------------------------------------------------------------------
// TCustomMemo

namespace {

// The lines of a memo. With a window they are the window's lines (EM_LINEINDEX ...); without one the
// same operations run on the memo's text.
class TMemoStrings : public TStrings {
public:
    explicit TMemoStrings(TCustomMemo* Memo) : memo_(Memo) {}

    // Raises a list error for an index outside the lines that GetCount reports, in both modes.
    AnsiString Get(int Index) const override {
        if (Index < 0 || Index >= GetCount())
            Error("List index out of bounds (%d)", Index);
        if (!Live()) {
            AnsiString text = memo_->Text();
            size_t start = LineStart(text, Index);
            return text.substr(start, LineLengthAt(text, start));
        }
        HWND h = memo_->Handle();
        // EM_LINELENGTH expects the position of a character in the line, not a line number, so the
        // line's start is looked up first.
        int start = int(Send(h, EM_LINEINDEX, WPARAM(Index)));
        int len = int(Send(h, EM_LINELENGTH, WPARAM(start)));
        if (len <= 0)
            return AnsiString();
        // EM_GETLINE reads the buffer's size from its first two bytes, so the buffer needs at
        // least 2 even for a one-character line. The size is a WORD, which limits a line to 65535
        // characters.
        AnsiString s(size_t(std::max(len, 2)), '\0');
        WORD room = WORD(std::min(len, 0xFFFF));
        std::memcpy(s.data(), &room, sizeof room);
        int got = int(Send(h, EM_GETLINE, WPARAM(Index), Ptr(s.data())));
        // The message adds no terminating zero and returns the number copied; the string is cut to
        // that, so the size bytes or padding do not remain.
        s.resize(size_t(std::clamp(got, 0, len)));
        return s;
    }

    int GetCount() const override {
        if (!Live()) {
            AnsiString text = memo_->Text();
            // Counts breaks and takes \r\n as one. last is the start of the final line; if nothing
            // follows it, that line does not count. "a\r\nb" gives 2, "a\r\n" gives 1, and an
            // empty text gives 0.
            int n = 1;
            size_t last = 0;
            for (size_t i = 0; i < text.size(); ++i) {
                if (text[i] == '\r' || text[i] == '\n') {
                    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                        ++i;
                    ++n;
                    last = i + 1;
                }
            }
            return last == text.size() ? n - 1 : n;
        }
        HWND h = memo_->Handle();
        // An edit window reports at least one line even when empty. An empty last line is taken
        // off, so the count agrees with the one made from the text.
        int n = int(Send(h, EM_GETLINECOUNT));
        if (n > 0 && Send(h, EM_LINELENGTH, WPARAM(Send(h, EM_LINEINDEX, WPARAM(n - 1)))) == 0)
            --n;
        return n;
    }

    void Clear() override { memo_->Clear(); }

    void Delete(int Index) override {
        if (Index < 0 || Index >= GetCount())
            Error("List index out of bounds (%d)", Index);
        int start = LineIndex(Index);
        int end = LineIndex(Index + 1);
        if (end < 0)
            end = start + LineLength(start);
        Replace(start, end, AnsiString());
    }

    // An index equal to the count appends. Before an existing line, the new text brings its own
    // break.
    void Insert(int Index, const AnsiString& S) override {
        int count = GetCount();
        if (Index < 0 || Index > count)
            Error("List index out of bounds (%d)", Index);
        int start;
        AnsiString line;
        if (Index < count) {
            start = LineIndex(Index);
            line = S + "\r\n";
        } else if (Index > 0) {
            // Appends behind the text of the last line and not at the end of the memo, so a
            // closing break stays last: adding "b" to "a\r\n" gives "a\r\nb\r\n".
            start = LineIndex(Index - 1);
            start += LineLength(start);
            line = "\r\n" + S + BreakToKeep(Index, S);
        } else { // the text is empty
            start = 0;
            // An empty string alone would leave the text empty with no lines, so a break is
            // written to make it count as one line.
            line = S.empty() ? AnsiString("\r\n") : S;
        }
        Replace(start, start, line);
    }

    void Put(int Index, const AnsiString& S) override {
        if (Index < 0 || Index >= GetCount())
            Error("List index out of bounds (%d)", Index);
        int start = LineIndex(Index);
        Replace(start, start + LineLength(start), S + BreakToKeep(Index + 1, S));
    }

    void SetText(const AnsiString& Text) override { memo_->SetText(Text); }

private:
    bool Live() const { return memo_->HandleAllocated(); }

    // An empty last line after the final line break is not a line (a text ending in a break has no
    // extra line), so an empty line written at the end needs a break after it to count.
    AnsiString BreakToKeep(int Next, const AnsiString& S) const {
        return S.empty() && LineIndex(Next) < 0 ? AnsiString("\r\n") : AnsiString();
    }

    // Walks over index breaks to find where a line begins. Returns npos when the text has fewer
    // breaks than that. A position equal to the text's size is a valid result: the empty line
    // after a final break.
    static size_t LineStart(const AnsiString& text, int index) {
        size_t pos = 0;
        for (int line = 0; line < index; ++line) {
            size_t brk = text.find_first_of("\r\n", pos);
            if (brk == AnsiString::npos)
                return AnsiString::npos;
            pos = brk + ((text[brk] == '\r' && brk + 1 < text.size() && text[brk + 1] == '\n') ? 2 : 1);
        }
        return pos;
    }
    // The length up to the next break or the end of the text, without the break. start must not
    // lie beyond the text.
    static size_t LineLengthAt(const AnsiString& text, size_t start) {
        size_t brk = text.find_first_of("\r\n", start);
        return (brk == AnsiString::npos ? text.size() : brk) - start;
    }

    // Returns -1 past the last line in both modes, the same answer that EM_LINEINDEX gives. Delete
    // and BreakToKeep depend on it.
    int LineIndex(int Index) const {
        if (Live())
            return int(Send(memo_->Handle(), EM_LINEINDEX, WPARAM(Index)));
        size_t start = LineStart(memo_->Text(), Index);
        return start == AnsiString::npos ? -1 : int(start);
    }
    // Takes a character position, like EM_LINELENGTH, and not a line number.
    int LineLength(int Start) const {
        if (Live())
            return int(Send(memo_->Handle(), EM_LINELENGTH, WPARAM(Start)));
        return int(LineLengthAt(memo_->Text(), size_t(Start)));
    }
    // With a window, this moves the selection to the replaced range and leaves the caret after the
    // new text. Without one, the whole text is rebuilt and set again.
    void Replace(int Start, int End, const AnsiString& S) {
        if (Live()) {
            HWND h = memo_->Handle();
            Send(h, EM_SETSEL, WPARAM(Start), LPARAM(End));
            Send(h, EM_REPLACESEL, 0, Ptr(S.c_str()));
            return;
        }
        AnsiString text = memo_->Text();
        text.replace(size_t(Start), size_t(End - Start), S);
        memo_->SetText(text);
    }

    // Not owned: the memo owns this list, so the pointer holds for as long as the list exists.
    TCustomMemo* memo_;
};

} // namespace

void TCustomMemo::DescribeClass(TClassBuilder<TCustomMemo>& c) {
    c.Prop("Alignment", &TCustomMemo::Alignment, &TCustomMemo::SetAlignment)
        .Prop("Lines", &TCustomMemo::Lines, &TCustomMemo::SetLines)
        .Prop("ScrollBars", &TCustomMemo::ScrollBars, &TCustomMemo::SetScrollBars)
        .Prop("WantReturns", &TCustomMemo::WantReturns, &TCustomMemo::SetWantReturns)
        .Prop("WantTabs", &TCustomMemo::WantTabs, &TCustomMemo::SetWantTabs)
        .Prop("WordWrap", &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap)
        .Message(WM_GETDLGCODE, &TCustomMemo::WMGetDlgCode);
}

TCustomMemo::TCustomMemo(TComponent* AOwner)
    : TCustomEdit(AOwner), lines_(std::make_unique<TMemoStrings>(this)) {
    width_ = 185;
    height_ = 89;
    // The height of a memo is free, so fitting it to one line of text is turned off, along with
    // the fixed-height flag below.
    SetAutoSize(false);
    controlStyle_.Exclude(csSetCaption);
    controlStyle_.Exclude(csFixedHeight);
}

TCustomMemo::~TCustomMemo() = default;

void TCustomMemo::CreateParams(TCreateParams& Params) {
    // Both tables are indexed by the enumerations, so their order must match: alignments go left,
    // right, centre, and scroll bars none, horizontal, vertical, both.
    static const DWORD alignments[] = {ES_LEFT, ES_RIGHT, ES_CENTER};
    static const DWORD scrollBars[] = {0, WS_HSCROLL, WS_VSCROLL, WS_HSCROLL | WS_VSCROLL};
    TCustomEdit::CreateParams(Params);
    // A multi-line edit wraps words exactly when it lacks the horizontal auto-scroll style, which
    // the base class has just added.
    if (wordWrap_)
        Params.Style &= ~DWORD(ES_AUTOHSCROLL);
    Params.Style |= ES_MULTILINE | alignments[alignment_] | scrollBars[scrollBars_];
}

// Corrects the edit window's own answer to the dialog: Tab is wanted or not according to
// wantTabs_. Without wantReturns_, the claim to all keys is dropped so that Enter can reach the
// default button.
void TCustomMemo::WMGetDlgCode(TMessage& Message) {
    DispatchFrom(inherited::StaticClass(), Message);
    if (wantTabs_)
        Message.Result |= DLGC_WANTTAB;
    else
        Message.Result &= ~LRESULT(DLGC_WANTTAB);
    if (!wantReturns_)
        Message.Result &= ~LRESULT(DLGC_WANTALLKEYS);
}

void TCustomMemo::KeyPress(char& Key) {
    TCustomEdit::KeyPress(Key);
    // Setting the character to zero discards it, so an Enter that still arrives as a character
    // adds no line. The inherited call comes first, so key handlers still see it.
    if (Key == '\r' && !wantReturns_)
        Key = '\0';
}

// Copies the lines; the caller keeps its own list, and null changes nothing.
void TCustomMemo::SetLines(TStrings* Value) {
    if (Value != nullptr)
        lines_->Assign(*Value);
}

void TCustomMemo::SetAlignment(TAlignment Value) {
    if (alignment_ == Value)
        return;
    alignment_ = Value;
    RecreateWnd();
}

void TCustomMemo::SetScrollBars(TScrollStyle Value) {
    if (scrollBars_ == Value)
        return;
    scrollBars_ = Value;
    RecreateWnd();
}

void TCustomMemo::SetWordWrap(bool Value) {
    if (wordWrap_ == Value)
        return;
    wordWrap_ = Value;
    RecreateWnd();
}

TPoint TCustomMemo::CaretPos() const {
    if (handle_ == nullptr)
        return TPoint(0, 0);
    DWORD s = 0, e = 0;
    Send(handle_, EM_GETSEL, reinterpret_cast<WPARAM>(&s), Ptr(&e));
    int line = int(Send(handle_, EM_LINEFROMCHAR, WPARAM(e)));
    int start = int(Send(handle_, EM_LINEINDEX, WPARAM(line)));
    return TPoint(int(e) - start, line);
}

// ---------------------------------------------------------------------------------------------------------
// The items of list boxes and combo boxes

namespace detail {

// Without a window the items live in stored_; with one, the window holds them and stored_ stays
// empty. CreateWnd and DestroyWnd of the owning control move them across. List boxes and combo
// boxes differ only in message numbers, which the tables supply. The item objects are plain
// pointers that this class does not delete.
class TListItems : public TStrings {
public:
    struct Messages {
        // The tables below are filled by position, so a new field must be added at the same place
        // in both.
        UINT add, insert, del, reset, count, getText, getTextLen, getData, setData;
    };
    static constexpr Messages kListBox{LB_ADDSTRING,    LB_INSERTSTRING, LB_DELETESTRING,
                                       LB_RESETCONTENT, LB_GETCOUNT,     LB_GETTEXT,
                                       LB_GETTEXTLEN,   LB_GETITEMDATA,  LB_SETITEMDATA};
    static constexpr Messages kComboBox{CB_ADDSTRING,    CB_INSERTSTRING, CB_DELETESTRING,
                                        CB_RESETCONTENT, CB_GETCOUNT,     CB_GETLBTEXT,
                                        CB_GETLBTEXTLEN, CB_GETITEMDATA,  CB_SETITEMDATA};

    // The sort flag is passed as a function, so the list reads the control's current value and not
    // the one at construction.
    TListItems(TWinControl* Control, const Messages& M, std::function<bool()> Sorted)
        : control_(Control), m_(M), sorted_(std::move(Sorted)) {}

    AnsiString Get(int Index) const override {
        if (!Live()) {
            Check(Index);
            return stored_[size_t(Index)].text;
        }
        HWND h = control_->Handle();
        int len = int(Send(h, m_.getTextLen, WPARAM(Index)));
        if (len < 0)
            Error("List index out of bounds (%d)", Index);
        // One more byte than the length, because the window writes a terminating zero; the resize
        // below removes it.
        AnsiString s(size_t(len) + 1, '\0');
        int got = int(Send(h, m_.getText, WPARAM(Index), Ptr(s.data())));
        s.resize(size_t(std::clamp(got, 0, len)));
        return s;
    }

    int GetCount() const override {
        return Live() ? int(Send(control_->Handle(), m_.count)) : int(stored_.size());
    }

    TObject* GetObject(int Index) const override {
        if (!Live()) {
            Check(Index);
            return stored_[size_t(Index)].object;
        }
        // An error and an item whose data is -1 look the same here, so -1 cannot be stored as an
        // object.
        LRESULT data = Send(control_->Handle(), m_.getData, WPARAM(Index));
        if (data == LRESULT(-1))
            Error("List index out of bounds (%d)", Index);
        return reinterpret_cast<TObject*>(data);
    }

    void PutObject(int Index, TObject* Object) override {
        if (!Live()) {
            Check(Index);
            stored_[size_t(Index)].object = Object;
            return;
        }
        Send(control_->Handle(), m_.setData, WPARAM(Index), Ptr(Object));
    }

    int Add(const AnsiString& S) override { return AddObject(S, nullptr); }

    int AddObject(const AnsiString& S, TObject* Object) override {
        if (Live()) {
            HWND h = control_->Handle();
            // A sorted window chooses the place itself, so the index it returns is the one to use
            // for the object. Negative values mean failure.
            int index = int(Send(h, m_.add, 0, Ptr(S.c_str())));
            if (index < 0)
                throw EOutOfResources("Failed to add an item to the list");
            if (Object != nullptr)
                Send(h, m_.setData, WPARAM(index), Ptr(Object));
            return index;
        }
        size_t at = stored_.size();
        // Finds the place as a sorted window would, going past equal texts: adding "b" to "a", "c"
        // gives index 1, and a second "a" also lands at 1, after the first.
        if (sorted_()) {
            at = 0;
            while (at < stored_.size() && AnsiCompareText(stored_[at].text, S) <= 0)
                ++at;
        }
        stored_.insert(stored_.begin() + std::ptrdiff_t(at), Item{S, Object});
        return int(at);
    }

    // Puts the item exactly where asked, even in a sorted list: the window's insert message does
    // not sort, and neither does the stored list.
    void Insert(int Index, const AnsiString& S) override {
        if (Live()) {
            // The window takes -1 as the end; a list index does not.
            if (Index < 0 || Send(control_->Handle(), m_.insert, WPARAM(Index), Ptr(S.c_str())) < 0)
                Error("List index out of bounds (%d)", Index);
            return;
        }
        if (Index < 0 || Index > int(stored_.size()))
            Error("List index out of bounds (%d)", Index);
        stored_.insert(stored_.begin() + Index, Item{S, nullptr});
    }

    void Delete(int Index) override {
        if (Live()) {
            if (Send(control_->Handle(), m_.del, WPARAM(Index)) < 0)
                Error("List index out of bounds (%d)", Index);
            return;
        }
        Check(Index);
        stored_.erase(stored_.begin() + Index);
    }

    // The window has no message to change a text, so the item is deleted and inserted again. Its
    // object and the selection are read first, because deleting loses both. A bad index fails in
    // GetObject, before anything has changed.
    void Put(int Index, const AnsiString& S) override {
        TObject* object = GetObject(Index);
        int selected = SelectedIndex();
        Delete(Index);
        InsertObject(Index, S, object);
        SetSelectedIndex(selected);
    }

    void Clear() override {
        if (Live())
            Send(control_->Handle(), m_.reset);
        else
            stored_.clear();
    }

    // Orders the stored items as a sorted window would.
    void SortStored() {
        std::stable_sort(stored_.begin(), stored_.end(),
                         [](const Item& a, const Item& b) { return AnsiCompareText(a.text, b.text) < 0; });
    }

    // The window takes the stored items; the stored list empties.
    void MoveToWindow(HWND h) {
        for (const Item& item : stored_) {
            int index = int(Send(h, m_.add, 0, Ptr(item.text.c_str())));
            if (index >= 0 && item.object != nullptr)
                Send(h, m_.setData, WPARAM(index), Ptr(item.object));
        }
        stored_.clear();
    }
    // The items are stored again before the window goes.
    void MoveFromWindow(HWND h) {
        stored_.clear();
        int n = int(Send(h, m_.count));
        for (int i = 0; i < n; ++i) {
            int len = std::max(0, int(Send(h, m_.getTextLen, WPARAM(i))));
            AnsiString s(size_t(len) + 1, '\0');
            int got = int(Send(h, m_.getText, WPARAM(i), Ptr(s.data())));
            s.resize(size_t(std::clamp(got, 0, len)));
            LRESULT data = Send(h, m_.getData, WPARAM(i));
            stored_.push_back(Item{s, data == LRESULT(-1) ? nullptr : reinterpret_cast<TObject*>(data)});
        }
    }

protected:
    void SetUpdateState(bool Updating) override {
        if (!Live())
            return;
        // Stops painting during a batch of changes. Turning it on again does not repaint what was
        // missed, so the control is invalidated once at the end.
        Send(control_->Handle(), WM_SETREDRAW, Updating ? FALSE : TRUE);
        if (!Updating)
            control_->Invalidate();
    }

private:
    struct Item {
        AnsiString text;
        TObject* object = nullptr;
    };
    // Asked anew for each operation, since the window can come and go between calls.
    bool Live() const { return control_->HandleAllocated(); }
    void Check(int Index) const {
        if (Index < 0 || Index >= int(stored_.size()))
            Error("List index out of bounds (%d)", Index);
    }
    int SelectedIndex() const {
        if (auto* list = dynamic_cast<TCustomListBox*>(control_))
            return list->ItemIndex();
        // The cast is unchecked: a control that is not a list box must be a combo box. The two
        // constructors below are where this class is created.
        return static_cast<TCustomComboBox*>(control_)->ItemIndex();
    }
    void SetSelectedIndex(int Index) {
        if (auto* list = dynamic_cast<TCustomListBox*>(control_))
            list->SetItemIndex(Index);
        else
            static_cast<TCustomComboBox*>(control_)->SetItemIndex(Index);
    }

    TWinControl* control_;
    Messages m_;
    std::function<bool()> sorted_;
    std::vector<Item> stored_;
};

} // namespace detail

// ---------------------------------------------------------------------------------------------------------
// TCustomComboBox

void TCustomComboBox::DescribeClass(TClassBuilder<TCustomComboBox>& c) {
    c.Prop("CharCase", &TCustomComboBox::CharCase, &TCustomComboBox::SetCharCase)
        .Prop("DropDownCount", &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount)
        .Prop("ItemHeight", &TCustomComboBox::ItemHeight, &TCustomComboBox::SetItemHeight)
        .Prop("ItemIndex", &TCustomComboBox::ItemIndex, &TCustomComboBox::SetItemIndex)
        .Prop("Items", &TCustomComboBox::Items, &TCustomComboBox::SetItems)
        .Prop("MaxLength", &TCustomComboBox::MaxLength, &TCustomComboBox::SetMaxLength)
        .Prop("Sorted", &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted)
        .Prop("Style", &TCustomComboBox::Style, &TCustomComboBox::SetStyle)
        .Prop("Text", &TCustomComboBox::Text, &TCustomComboBox::SetText)
        .Prop("OnChange", &TCustomComboBox::OnChange)
        .Prop("OnCloseUp", &TCustomComboBox::OnCloseUp)
        .Prop("OnDrawItem", &TCustomComboBox::OnDrawItem)
        .Prop("OnDropDown", &TCustomComboBox::OnDropDown)
        .Prop("OnMeasureItem", &TCustomComboBox::OnMeasureItem)
        .Prop("OnSelect", &TCustomComboBox::OnSelect)
        .Message(CN_COMMAND, &TCustomComboBox::CNCommand)
        .Message(CN_DRAWITEM, &TCustomComboBox::CNDrawItem)
        .Message(CN_MEASUREITEM, &TCustomComboBox::CNMeasureItem)
        .Message(CM_TEXTCHANGED, &TCustomComboBox::CMTextChanged);
}

TCustomComboBox::TCustomComboBox(TComponent* AOwner)
    : TWinControl(AOwner), items_(std::make_unique<detail::TListItems>(this, detail::TListItems::kComboBox,
                                                                       [this] { return sorted_; })),
      canvas_(std::make_unique<TControlCanvas>()) {
    // The canvas has to know its control before any drawing takes place.
    canvas_->SetControl(this);
    controlStyle_ = TControlStyle{csSetCaption, csDoubleClicks, csFixedHeight};
    width_ = 145;
    height_ = 21;
    SetTabStop(true);
    SetParentColor(false);
    SetColor(clWindow);
}

// Defined here, where TListItems is complete, because deleting through the unique_ptr needs the
// full type.
TCustomComboBox::~TCustomComboBox() = default;

TStrings* TCustomComboBox::Items() const {
    return items_.get();
}

// Copies the strings into the existing list; the caller keeps its own, and null changes nothing.
void TCustomComboBox::SetItems(TStrings* Value) {
    if (Value != nullptr)
        items_->Assign(*Value);
}

void TCustomComboBox::CreateParams(TCreateParams& Params) {
    // Indexed by style_, so the order must match the enumeration. Both owner-draw styles build on
    // the list-only drop-down.
    static const DWORD styles[] = {CBS_DROPDOWN, CBS_SIMPLE, CBS_DROPDOWNLIST,
                                   CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED,
                                   CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE};
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, "COMBOBOX");
    // CBS_HASSTRINGS keeps the texts in the window even when the items are owner-drawn; reading
    // them back by message depends on it.
    Params.Style |= CBS_AUTOHSCROLL | CBS_HASSTRINGS | styles[style_];
    if (sorted_)
        Params.Style |= CBS_SORT;
    if (charCase_ == ecUpperCase)
        Params.Style |= CBS_UPPERCASE;
    else if (charCase_ == ecLowerCase)
        Params.Style |= CBS_LOWERCASE;
}

void TCustomComboBox::CreateWnd() {
    // Copied first, so nothing that happens to text_ during creation can change what is put back
    // below.
    AnsiString text = text_;
    creating_ = true;
    try {
        TWinControl::CreateWnd();
        // The items must be in the window before the selection is set, since an index means
        // nothing in an empty list. A saved index wins over saved text, because selecting the item
        // also shows its text.
        items_->MoveToWindow(handle_);
        if (maxLength_ > 0)
            Send(handle_, CB_LIMITTEXT, WPARAM(maxLength_));
        // The 0 addresses the list's items; the field has a height of its own.
        if (itemHeight_ > 0)
            Send(handle_, CB_SETITEMHEIGHT, 0, itemHeight_);
        if (savedIndex_ >= 0)
            Send(handle_, CB_SETCURSEL, WPARAM(savedIndex_));
        else if (style_ != csDropDownList && !text.empty())
            SetWindowTextA(handle_, text.c_str());
    } catch (...) {
        creating_ = false;
        throw;
    }
    creating_ = false;
}

// Selection and items are read while the window still exists. CreateWnd puts both back.
void TCustomComboBox::DestroyWnd() {
    savedIndex_ = int(Send(handle_, CB_GETCURSEL));
    items_->MoveFromWindow(handle_);
    TWinControl::DestroyWnd();
}

void TCustomComboBox::WndProc(TMessage& Message) {
    // The combo's own edit and list ask it for their colours: the control's.
    if (Message.Msg >= WM_CTLCOLORMSGBOX && Message.Msg <= WM_CTLCOLORSTATIC && HandleAllocated()) {
        HDC dc = reinterpret_cast<HDC>(Message.WParam);
        SetTextColor(dc, COLORREF(ColorToRGB(Font()->Color())));
        SetBkColor(dc, COLORREF(ColorToRGB(Brush()->Color())));
        Message.Result = reinterpret_cast<LRESULT>(Brush()->Handle());
        // Returns without the inherited handling, which could replace the brush just given as the
        // answer.
        return;
    }
    TWinControl::WndProc(Message);
}

// Without a window the saved index can be ahead of the items: an index of 2 reads as -1 until
// there are at least three of them.
int TCustomComboBox::ItemIndex() const {
    if (handle_ == nullptr)
        return savedIndex_ < items_->Count() ? savedIndex_ : -1;
    return int(Send(handle_, CB_GETCURSEL));
}

void TCustomComboBox::SetItemIndex(int Value) {
    if (handle_ == nullptr) {
        // A form stream gives the index before the items.
        savedIndex_ = std::max(-1, Value);
        // Outside the list-only style the text follows the chosen item, as it would in a window.
        // An index that has no item yet leaves the text alone.
        if (savedIndex_ >= 0 && savedIndex_ < items_->Count() && style_ != csDropDownList)
            text_ = items_->Get(savedIndex_);
        return;
    }
    if (ItemIndex() == Value)
        return;
    // The window sends no CBN_SELCHANGE for this message, so setting the index in code raises
    // neither Click nor Select. -1 clears the selection.
    Send(handle_, CB_SETCURSEL, WPARAM(Value));
}

void TCustomComboBox::CMTextChanged(TMessage& Message) {
    DispatchFrom(inherited::StaticClass(), Message);
    if (handle_ == nullptr)
        return;
    // A list-only combo shows an item: the text picks it.
    if (style_ == csDropDownList) {
        AnsiString text = Text();
        // Starting at -1 searches the whole list, without regard to case. A text that is not found
        // gives -1, and the selection is then cleared.
        int index = int(Send(handle_, CB_FINDSTRINGEXACT, WPARAM(-1), Ptr(text.c_str())));
        if (index != ItemIndex())
            Send(handle_, CB_SETCURSEL, WPARAM(index));
    }
}

bool TCustomComboBox::DroppedDown() const {
    return handle_ != nullptr && Send(handle_, CB_GETDROPPEDSTATE) != 0;
}

void TCustomComboBox::SetDroppedDown(bool Value) {
    Send(Handle(), CB_SHOWDROPDOWN, Value ? TRUE : FALSE);
}

void TCustomComboBox::SetMaxLength(int Value) {
    maxLength_ = std::max(0, Value);
    if (HandleAllocated())
        Send(handle_, CB_LIMITTEXT, WPARAM(maxLength_));
}

// Without a window the stored items are sorted here. With one, the new style takes effect when the
// window is made again and the items are added to it. Turning sorting off leaves the order as it
// stands.
void TCustomComboBox::SetSorted(bool Value) {
    if (sorted_ == Value)
        return;
    sorted_ = Value;
    if (Value && !HandleAllocated())
        items_->SortStored();
    RecreateWnd();
}

void TCustomComboBox::SetStyle(TComboBoxStyle Value) {
    if (style_ == Value)
        return;
    style_ = Value;
    RecreateWnd();
}

void TCustomComboBox::SetCharCase(TEditCharCase Value) {
    if (charCase_ == Value)
        return;
    charCase_ = Value;
    RecreateWnd();
}

// Asks the window for the height of a list item. Without a window it gives the height that was
// set, or 16 when none was.
int TCustomComboBox::ItemHeight() const {
    if (handle_ != nullptr)
        return int(Send(handle_, CB_GETITEMHEIGHT));
    return itemHeight_ > 0 ? itemHeight_ : 16;
}

void TCustomComboBox::SetItemHeight(int Value) {
    if (Value <= 0)
        return;
    itemHeight_ = Value;
    if (HandleAllocated())
        Send(handle_, CB_SETITEMHEIGHT, 0, Value);
}

int TCustomComboBox::SelStart() const {
    if (handle_ == nullptr)
        return 0;
    DWORD s = 0, e = 0;
    Send(handle_, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&s), Ptr(&e));
    return int(s);
}

void TCustomComboBox::SetSelStart(int Value) {
    // Both ends travel in one LPARAM, the start in the low half and the end in the high half;
    // equal values place the caret.
    Send(Handle(), CB_SETEDITSEL, 0, MAKELPARAM(Value, Value));
}

int TCustomComboBox::SelLength() const {
    if (handle_ == nullptr)
        return 0;
    DWORD s = 0, e = 0;
    Send(handle_, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&s), Ptr(&e));
    return int(e) - int(s);
}

void TCustomComboBox::SetSelLength(int Value) {
    int start = SelStart();
    // With the start at 2 and a length of 3, the packed ends are 2 and 5.
    Send(Handle(), CB_SETEDITSEL, 0, MAKELPARAM(start, start + Value));
}

AnsiString TCustomComboBox::SelText() const {
    AnsiString text = Text();
    // Limited to the text's size, because substr throws when it starts beyond the end.
    size_t start = std::min(size_t(std::max(0, SelStart())), text.size());
    return text.substr(start, size_t(std::max(0, SelLength())));
}

void TCustomComboBox::SelectAll() {
    // The high half becomes 0xFFFF, which the combo box reads as -1, the end of the text.
    if (HandleAllocated())
        Send(handle_, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
}

// Empties the text as well as the list, and forgets the saved index so that it cannot select one
// of the items added later.
void TCustomComboBox::Clear() {
    SetText(AnsiString());
    items_->Clear();
    savedIndex_ = -1;
}

HWND TCustomComboBox::EditHandle() {
    COMBOBOXINFO info{};
    // GetComboBoxInfo fails unless the structure's size is filled in; the result is then null.
    info.cbSize = sizeof info;
    return GetComboBoxInfo(Handle(), &info) ? info.hwndItem : nullptr;
}

HWND TCustomComboBox::ListHandle() {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    return GetComboBoxInfo(Handle(), &info) ? info.hwndList : nullptr;
}

// Makes room for the items there are, but at least one and at most dropDownCount_. With a field 21
// high, items of 16, three items and a limit of 8, the height is 21 + 48 + 2 = 71.
void TCustomComboBox::AdjustDropDown() {
    // The open list's height is what the combo's window is sized to beyond its field.
    int count = std::clamp(items_->Count(), 1, std::max(1, dropDownCount_));
    RECT r;
    GetWindowRect(handle_, &r);
    int field = r.bottom - r.top;
    SetWindowPos(handle_, nullptr, 0, 0, r.right - r.left, field + ItemHeight() * count + 2,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

TCanvas* TCustomComboBox::Canvas() const {
    return canvas_.get();
}

// The event replaces the standard drawing completely, including the background.
void TCustomComboBox::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
    if (OnDrawItem)
        OnDrawItem(this, Index, Rect, State);
    else
        DrawItemText(canvas_.get(), Rect, items_->Get(Index));
}

void TCustomComboBox::MeasureItem(int Index, int& Height) {
    if (OnMeasureItem)
        OnMeasureItem(this, Index, Height);
}

// The shared helper prepares the canvas, and the lambda leads back to DrawItem, so a derived class
// can change the drawing alone.
void TCustomComboBox::CNDrawItem(TWMDrawItem& Message) {
    DrawOwnerItem(this, canvas_.get(), Message,
                  [this](int Index, TRect Rect, TOwnerDrawState State) { DrawItem(Index, Rect, State); });
}

void TCustomComboBox::CNMeasureItem(TWMMeasureItem& Message) {
    auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(Message.LParam);
    if (mis == nullptr)
        return;
    // Starts from the height that was set, or from the system's suggestion when none was. The
    // event is asked only in the variable style, and the result is kept at 1 or more.
    int height = itemHeight_ > 0 ? itemHeight_ : int(mis->itemHeight);
    if (style_ == csOwnerDrawVariable)
        MeasureItem(int(mis->itemID), height);
    mis->itemHeight = UINT(std::max(1, height));
    Message.Result = 1;
}

void TCustomComboBox::Change() {
    if (OnChange)
        OnChange(this);
}

// OnSelect takes the place of OnChange when it is assigned; otherwise choosing an item counts as a
// change.
void TCustomComboBox::Select() {
    if (OnSelect)
        OnSelect(this);
    else
        Change();
}

void TCustomComboBox::DropDown() {
    if (OnDropDown)
        OnDropDown(this);
}

void TCustomComboBox::CloseUp() {
    if (OnCloseUp)
        OnCloseUp(this);
}

void TCustomComboBox::CNCommand(TWMCommand& Message) {
    // Filling the new window can cause notifications that no user action is behind, so they are
    // dropped until CreateWnd has finished.
    if (creating_)
        return;
    switch (Message.NotifyCode()) {
    case CBN_DBLCLK:
        DblClick();
        break;
    case CBN_EDITCHANGE:
        Change();
        break;
    case CBN_DROPDOWN:
        // The event runs before the list is sized, so items that its handler adds are counted in
        // the height.
        DropDown();
        AdjustDropDown();
        break;
    case CBN_SELCHANGE:
        // Click comes before Select, so OnClick handlers run ahead of OnSelect or OnChange.
        Click();
        Select();
        break;
    case CBN_CLOSEUP:
        CloseUp();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------------------
// TCustomListBox

void TCustomListBox::DescribeClass(TClassBuilder<TCustomListBox>& c) {
    c.Prop("BorderStyle", &TCustomListBox::BorderStyle, &TCustomListBox::SetBorderStyle)
        .Prop("ExtendedSelect", &TCustomListBox::ExtendedSelect, &TCustomListBox::SetExtendedSelect)
        .Prop("IntegralHeight", &TCustomListBox::IntegralHeight, &TCustomListBox::SetIntegralHeight)
        .Prop("ItemHeight", &TCustomListBox::ItemHeight, &TCustomListBox::SetItemHeight)
        .Prop("ItemIndex", &TCustomListBox::ItemIndex, &TCustomListBox::SetItemIndex)
        .Prop("Items", &TCustomListBox::Items, &TCustomListBox::SetItems)
        .Prop("MultiSelect", &TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect)
        .Prop("Sorted", &TCustomListBox::Sorted, &TCustomListBox::SetSorted)
        .Prop("Style", &TCustomListBox::Style, &TCustomListBox::SetStyle)
        .Prop("OnDrawItem", &TCustomListBox::OnDrawItem)
        .Prop("OnMeasureItem", &TCustomListBox::OnMeasureItem)
        .Message(CN_COMMAND, &TCustomListBox::CNCommand)
        .Message(CN_DRAWITEM, &TCustomListBox::CNDrawItem)
        .Message(CN_MEASUREITEM, &TCustomListBox::CNMeasureItem);
}

TCustomListBox::TCustomListBox(TComponent* AOwner)
    : TWinControl(AOwner), items_(std::make_unique<detail::TListItems>(this, detail::TListItems::kListBox,
                                                                       [this] { return sorted_; })),
      canvas_(std::make_unique<TControlCanvas>()) {
    canvas_->SetControl(this);
    controlStyle_ = TControlStyle{csSetCaption, csDoubleClicks};
    width_ = 121;
    height_ = 97;
    SetTabStop(true);
    SetParentColor(false);
    SetColor(clWindow);
}

// As for the combo box, defined where TListItems is a complete type.
TCustomListBox::~TCustomListBox() = default;

TStrings* TCustomListBox::Items() const {
    return items_.get();
}

void TCustomListBox::SetItems(TStrings* Value) {
    if (Value != nullptr)
        items_->Assign(*Value);
}

void TCustomListBox::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, "LISTBOX");
    // LBS_NOTIFY is needed for the selection and double-click notifications that CNCommand
    // handles, and LBS_HASSTRINGS for reading the texts back.
    Params.Style |= WS_VSCROLL | LBS_HASSTRINGS | LBS_NOTIFY;
    if (sorted_)
        Params.Style |= LBS_SORT;
    // The extended style matters only together with multiple selection.
    if (multiSelect_)
        Params.Style |= extendedSelect_ ? LBS_EXTENDEDSEL : LBS_MULTIPLESEL;
    if (!integralHeight_)
        Params.Style |= LBS_NOINTEGRALHEIGHT;
    if (style_ == lbOwnerDrawFixed)
        Params.Style |= LBS_OWNERDRAWFIXED;
    else if (style_ == lbOwnerDrawVariable)
        Params.Style |= LBS_OWNERDRAWVARIABLE;
    if (borderStyle_ == bsSingle)
        Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomListBox::CreateWnd() {
    TWinControl::CreateWnd();
    // Set before the items go in, so they are laid out with the right height. A standard list
    // takes its height from the font.
    if (style_ != lbStandard)
        Send(handle_, LB_SETITEMHEIGHT, 0, itemHeight_);
    items_->MoveToWindow(handle_);
    // The order matters: items first, then the selection, then the top line, because selecting an
    // item can scroll the list.
    if (multiSelect_) {
        for (int i : savedSelection_)
            Send(handle_, LB_SETSEL, TRUE, i);
        if (savedIndex_ >= 0)
            Send(handle_, LB_SETCARETINDEX, WPARAM(savedIndex_));
    } else if (savedIndex_ >= 0) {
        Send(handle_, LB_SETCURSEL, WPARAM(savedIndex_));
    }
    if (savedTop_ > 0)
        Send(handle_, LB_SETTOPINDEX, WPARAM(savedTop_));
    // The window holds the selection from here on, and DestroyWnd collects it again.
    savedSelection_.clear();
}

void TCustomListBox::DestroyWnd() {
    // Both are asked of the window, so they come before the items are moved out and the window is
    // destroyed.
    savedIndex_ = ItemIndex();
    savedTop_ = TopIndex();
    savedSelection_.clear();
    if (multiSelect_) {
        int n = Count();
        for (int i = 0; i < n; ++i)
            if (Send(handle_, LB_GETSEL, WPARAM(i)) > 0)
                savedSelection_.push_back(i);
    }
    items_->MoveFromWindow(handle_);
    TWinControl::DestroyWnd();
}

// With multiple selection this is the item with the focus rectangle, which need not be selected.
// Without a window, an index beyond the present items reads as -1.
int TCustomListBox::ItemIndex() const {
    if (handle_ == nullptr)
        return savedIndex_ < items_->Count() ? savedIndex_ : -1;
    if (multiSelect_)
        return int(Send(handle_, LB_GETCARETINDEX));
    return int(Send(handle_, LB_GETCURSEL));
}

void TCustomListBox::SetItemIndex(int Value) {
    if (handle_ == nullptr) {
        savedIndex_ = std::max(-1, Value); // a form stream gives the index before the items
        return;
    }
    if (ItemIndex() == Value)
        return;
    // Sends no LBN_SELCHANGE, so a change made in code raises no Click.
    if (multiSelect_)
        Send(handle_, LB_SETCARETINDEX, WPARAM(Value));
    else
        Send(handle_, LB_SETCURSEL, WPARAM(Value));
}

// Without a window the answer comes from the saved state, and a bad index is simply not selected.
// With one, the window reports a bad index as an error, which is thrown.
bool TCustomListBox::Selected(int Index) const {
    if (handle_ == nullptr) {
        if (multiSelect_)
            return std::find(savedSelection_.begin(), savedSelection_.end(), Index) != savedSelection_.end();
        return Index == savedIndex_;
    }
    LRESULT r = Send(handle_, LB_GETSEL, WPARAM(Index));
    if (r < 0)
        throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
    return r != 0;
}

void TCustomListBox::SetSelected(int Index, bool Value) {
    if (handle_ == nullptr) {
        if (Index < 0 || Index >= items_->Count())
            throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
        // With single selection, deselecting an item matters only if it is the selected one;
        // otherwise the selection stays. The branch for a window below keeps the same rule.
        if (!multiSelect_) {
            if (Value)
                savedIndex_ = Index;
            else if (savedIndex_ == Index)
                savedIndex_ = -1;
            return;
        }
        // The list of selected indexes holds no duplicates: an index is added only if missing and
        // removed only if present.
        auto it = std::find(savedSelection_.begin(), savedSelection_.end(), Index);
        if (Value && it == savedSelection_.end())
            savedSelection_.push_back(Index);
        else if (!Value && it != savedSelection_.end())
            savedSelection_.erase(it);
        return;
    }
    if (multiSelect_) {
        if (Send(handle_, LB_SETSEL, Value ? TRUE : FALSE, Index) < 0)
            throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
    } else if (Value) {
        Send(handle_, LB_SETCURSEL, WPARAM(Index));
    } else if (ItemIndex() == Index) {
        Send(handle_, LB_SETCURSEL, WPARAM(-1));
    }
}

// The window's count message works only for multiple selection, so a single-selection list is
// answered with 1 or 0 from its current item.
int TCustomListBox::SelCount() const {
    if (handle_ == nullptr)
        return multiSelect_ ? int(savedSelection_.size()) : (savedIndex_ >= 0 ? 1 : 0);
    if (!multiSelect_)
        return Send(handle_, LB_GETCURSEL) >= 0 ? 1 : 0;
    return int(Send(handle_, LB_GETSELCOUNT));
}

void TCustomListBox::SetMultiSelect(bool Value) {
    if (multiSelect_ == Value)
        return;
    multiSelect_ = Value;
    RecreateWnd();
}

void TCustomListBox::SetExtendedSelect(bool Value) {
    if (extendedSelect_ == Value)
        return;
    extendedSelect_ = Value;
    RecreateWnd();
}

// Sorts the stored items at once when there is no window; otherwise the new window orders them
// under the sort style.
void TCustomListBox::SetSorted(bool Value) {
    if (sorted_ == Value)
        return;
    sorted_ = Value;
    if (Value && !HandleAllocated())
        items_->SortStored();
    RecreateWnd();
}

void TCustomListBox::SetStyle(TListBoxStyle Value) {
    if (style_ == Value)
        return;
    style_ = Value;
    RecreateWnd();
}

void TCustomListBox::SetBorderStyle(TBorderStyle Value) {
    if (borderStyle_ == Value)
        return;
    borderStyle_ = Value;
    RecreateWnd();
}

void TCustomListBox::SetIntegralHeight(bool Value) {
    if (integralHeight_ == Value)
        return;
    integralHeight_ = Value;
    RecreateWnd();
}

// The font decides the height in a standard list, so the window is asked. Owner-drawn lists use
// the height that was set.
int TCustomListBox::ItemHeight() const {
    if (handle_ != nullptr && style_ == lbStandard)
        return int(Send(handle_, LB_GETITEMHEIGHT));
    return itemHeight_;
}

// Values of 0 or less are ignored. For a standard list the value is only kept, to be used if the
// style later becomes owner-drawn.
void TCustomListBox::SetItemHeight(int Value) {
    if (Value <= 0 || itemHeight_ == Value)
        return;
    itemHeight_ = Value;
    if (HandleAllocated() && style_ != lbStandard)
        RecreateWnd();
}

int TCustomListBox::TopIndex() const {
    return handle_ != nullptr ? int(Send(handle_, LB_GETTOPINDEX)) : savedTop_;
}

void TCustomListBox::SetTopIndex(int Value) {
    if (handle_ == nullptr)
        savedTop_ = Value;
    else
        Send(handle_, LB_SETTOPINDEX, WPARAM(Value));
}

int TCustomListBox::Count() const {
    return items_->Count();
}

// Tests the visible items from the top line down and stops at the bottom edge. A point on no item
// gives -1, or the count when Existing is false, which suits inserting at the end. Without a
// window the answer is -1 in both cases.
int TCustomListBox::ItemAtPos(TPoint Pos, bool Existing) const {
    if (handle_ == nullptr)
        return -1;
    TRect client;
    GetClientRect(handle_, &client);
    if (client.Contains(Pos)) {
        int count = Count();
        for (int i = TopIndex(); i < count; ++i) {
            TRect r = ItemRect(i);
            // An empty rectangle means that the window had none to give, so the search ends there.
            if (r.IsEmpty() || r.top >= client.bottom)
                break;
            if (r.Contains(Pos))
                return i;
        }
    }
    return Existing ? -1 : Count();
}

TRect TCustomListBox::ItemRect(int Index) const {
    TRect r;
    if (handle_ != nullptr)
        Send(handle_, LB_GETITEMRECT, WPARAM(Index), Ptr(static_cast<RECT*>(&r)));
    return r;
}

// Drops the saved index and selection too, so that neither comes back on items added later.
void TCustomListBox::Clear() {
    items_->Clear();
    savedIndex_ = -1;
    savedSelection_.clear();
}

// Does nothing for single selection. The index -1 applies the selection to every item.
void TCustomListBox::SelectAll() {
    if (multiSelect_ && HandleAllocated())
        Send(handle_, LB_SETSEL, TRUE, -1);
}

TCanvas* TCustomListBox::Canvas() const {
    return canvas_.get();
}

void TCustomListBox::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
    if (OnDrawItem)
        OnDrawItem(this, Index, Rect, State);
    else
        DrawItemText(canvas_.get(), Rect, items_->Get(Index));
}

void TCustomListBox::MeasureItem(int Index, int& Height) {
    if (OnMeasureItem)
        OnMeasureItem(this, Index, Height);
}

void TCustomListBox::CNDrawItem(TWMDrawItem& Message) {
    DrawOwnerItem(this, canvas_.get(), Message,
                  [this](int Index, TRect Rect, TOwnerDrawState State) { DrawItem(Index, Rect, State); });
}

void TCustomListBox::CNMeasureItem(TWMMeasureItem& Message) {
    auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(Message.LParam);
    if (mis == nullptr)
        return;
    // The event can change the height in the variable style only. The result is at least 1, so an
    // item cannot vanish.
    int height = itemHeight_;
    if (style_ == lbOwnerDrawVariable)
        MeasureItem(int(mis->itemID), height);
    mis->itemHeight = UINT(std::max(1, height));
    Message.Result = 1;
}

// These notifications come from the user's actions in the window. LBN_SELCHANGE covers selection
// by keyboard as well as by mouse, so both raise Click.
void TCustomListBox::CNCommand(TWMCommand& Message) {
    switch (Message.NotifyCode()) {
    case LBN_SELCHANGE:
        Click();
        break;
    case LBN_DBLCLK:
        DblClick();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------------------
// TScrollBar

void TScrollBar::DescribeClass(TClassBuilder<TScrollBar>& c) {
    c.Prop("Kind", &TScrollBar::Kind, &TScrollBar::SetKind)
        .Prop("LargeChange", &TScrollBar::LargeChange, &TScrollBar::SetLargeChange)
        .Prop("Max", &TScrollBar::Max, &TScrollBar::SetMax)
        .Prop("Min", &TScrollBar::Min, &TScrollBar::SetMin)
        .Prop("PageSize", &TScrollBar::PageSize, &TScrollBar::SetPageSize)
        .Prop("Position", &TScrollBar::Position, &TScrollBar::SetPosition)
        .Prop("SmallChange", &TScrollBar::SmallChange, &TScrollBar::SetSmallChange)
        .Prop("OnChange", &TScrollBar::OnChange)
        .Prop("OnScroll", &TScrollBar::OnScroll)
        .Message(CN_HSCROLL, &TScrollBar::CNHScroll)
        .Message(CN_VSCROLL, &TScrollBar::CNVScroll);
}

TScrollBar::TScrollBar(TComponent* AOwner) : TWinControl(AOwner) {
    controlStyle_ = TControlStyle{csFramed, csDoubleClicks};
    width_ = 121;
    // As high as the system's own horizontal bars; SetKind swaps the two sizes for a vertical one.
    height_ = GetSystemMetrics(SM_CYHSCROLL);
    SetTabStop(true);
}

void TScrollBar::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, "SCROLLBAR");
    Params.Style |= kind_ == sbHorizontal ? SBS_HORZ : SBS_VERT;
}

void TScrollBar::CreateWnd() {
    TWinControl::CreateWnd();
    // The class's own method and not the system function of the same name: it passes range, page
    // and position to the new bar.
    UpdateWindow();
}

void TScrollBar::UpdateWindow() {
    if (!HandleAllocated())
        return;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    // Range, page and position go in one call, so the bar does not briefly show a mixture of old
    // and new values.
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = min_;
    si.nMax = max_;
    si.nPage = UINT(pageSize_);
    si.nPos = position_;
    SetScrollInfo(handle_, SB_CTL, &si, TRUE);
}

// The last position the thumb can reach. A page takes up part of the range: 0 to 100 with a page
// of 10 ends at 91, and without a page at 100.
int TScrollBar::MaxPosition() const {
    return pageSize_ > 0 ? std::max(min_, max_ - pageSize_ + 1) : max_;
}

void TScrollBar::SetKind(TScrollBarKind Value) {
    if (kind_ == Value)
        return;
    kind_ = Value;
    // Swaps width and height so that the bar keeps its length and thickness. While loading, the
    // stream gives sizes that already fit the kind.
    if (!ComponentState().Contains(csLoading))
        SetBounds(left_, top_, height_, width_);
    RecreateWnd();
}

void TScrollBar::SetPageSize(int Value) {
    if (pageSize_ == Value)
        return;
    // The page may not be larger than the range. While loading this is not tested, since the range
    // may not have been read yet; a negative page is refused even then.
    if (Value < 0 || (!ComponentState().Contains(csLoading) && Value > max_ - min_ + 1))
        throw EInvalidOperation("Scroll bar property out of range");
    pageSize_ = Value;
    // A larger page lowers the last position, so the present one may have to move back. SetParams
    // does that and reports the change.
    if (!ComponentState().Contains(csLoading) && position_ > MaxPosition())
        SetParams(MaxPosition(), min_, max_);
    UpdateWindow();
}

// Throws before it changes anything if the range is reversed or smaller than the page. The
// position is then limited to what can be reached: 95 in 0 to 100 with a page of 10 becomes 91.
void TScrollBar::SetParams(int APosition, int AMin, int AMax) {
    if (AMax < AMin ||
        (pageSize_ > 0 && pageSize_ > AMax - AMin + 1 && !ComponentState().Contains(csLoading)))
        throw EInvalidOperation("Scroll bar property out of range");
    min_ = AMin;
    max_ = AMax;
    int position = std::clamp(APosition, min_, std::max(min_, MaxPosition()));
    // Compared with the limited value, so a request that ends at the present position raises no
    // OnChange. The fields and the window are already up to date when Change runs.
    bool changed = position != position_;
    position_ = position;
    UpdateWindow();
    if (changed)
        Change();
}

void TScrollBar::Change() {
    if (OnChange)
        OnChange(this);
}

// The position is passed by reference, so the event handler can replace it before DoScroll applies
// it.
void TScrollBar::Scroll(TScrollCode ScrollCode, int& ScrollPos) {
    if (OnScroll)
        OnScroll(this, ScrollCode, ScrollPos);
}

void TScrollBar::DoScroll(TWMScroll& Message) {
    int pos = position_;
    // The limits keep an unknown code inside the enumeration before the cast. The switch below
    // still uses the code as it was sent.
    TScrollCode code = TScrollCode(std::clamp<int>(Message.ScrollCode(), 0, int(scEndScroll)));
    switch (Message.ScrollCode()) {
    case SB_LINEUP:
        pos -= smallChange_;
        break;
    case SB_LINEDOWN:
        pos += smallChange_;
        break;
    case SB_PAGEUP:
        pos -= largeChange_;
        break;
    case SB_PAGEDOWN:
        pos += largeChange_;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
        // The 16 bits of the message cut long ranges; the bar's own track position does not.
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_TRACKPOS;
        // Falls back to the message's own 16-bit position if the bar does not answer.
        pos = GetScrollInfo(handle_, SB_CTL, &si) ? si.nTrackPos : Message.Pos();
        break;
    }
    case SB_TOP:
        pos = min_;
        break;
    case SB_BOTTOM:
        pos = max_;
        break;
    // Other codes, such as the end of scrolling, leave the position alone but are still reported
    // to OnScroll.
    default:
        break;
    }
    // Limited before the event, so that the handler sees a position the bar can reach. SB_BOTTOM
    // starts from max_ and is brought back to MaxPosition here.
    pos = std::clamp(pos, min_, std::max(min_, MaxPosition()));
    Scroll(code, pos);
    // The system does not move the thumb of a scroll bar control by itself, so the position is set
    // after the event.
    SetPosition(pos);
}

// Both directions share one method, because the codes for left and right have the same values as
// those for up and down.
void TScrollBar::CNHScroll(TWMScroll& Message) {
    DoScroll(Message);
}

void TScrollBar::CNVScroll(TWMScroll& Message) {
    DoScroll(Message);
}

} // namespace vcl
