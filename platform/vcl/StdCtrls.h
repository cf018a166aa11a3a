// The standard controls of plain forms: push button, check box, radio button, group box, edit, memo,
// combo box, list box and scroll bar. Each wraps a system window class (see the top of Controls.h), apart
// from the group box, which paints itself. The label lives with the other graphic controls (ExtCtrls.h).
//
// The item lists (TMemo::Lines, TComboBox::Items, TListBox::Items) are live: while the control has a
// window they read and change the window's own contents, so what the user typed is in the list at once
// and an Add shows at once. Without a window they keep the items themselves and hand them to the window
// when it is made (and take them back when it goes, e.g. when a style change recreates it).
#pragma once

#include <functional>
#include <memory>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"

namespace vcl {

VCL_ENUM(TEditCharCase, ecNormal, ecUpperCase, ecLowerCase)
VCL_ENUM(TScrollStyle, ssNone, ssHorizontal, ssVertical, ssBoth)
VCL_ENUM(TComboBoxStyle, csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable)
VCL_ENUM(TCheckBoxState, cbUnchecked, cbChecked, cbGrayed)
VCL_ENUM(TListBoxStyle, lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable)
VCL_ENUM(TScrollBarKind, sbHorizontal, sbVertical)
VCL_ENUM(TScrollCode, scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom,
         scEndScroll)

using TScrollEvent = std::function<void(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos)>;
// Owner-drawn lists: an item to draw on the control's Canvas (set up with the control's font and colour,
// or the highlight colours for a selected item), and the height of an item of a variable list.
using TDrawItemEvent =
    std::function<void(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State)>;
using TMeasureItemEvent = std::function<void(TWinControl* Control, int Index, int& Height)>;

// ---------------------------------------------------------------------------------------------------------

class TButtonControl : public TWinControl {
    VCL_CLASS(TButtonControl, TWinControl)
public:
    explicit TButtonControl(TComponent* AOwner);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool Value);

protected:
    void CreateParams(TCreateParams& Params) override;
    virtual bool GetChecked() const { return false; }
    virtual void SetChecked(bool Value) { (void)Value; }
    // Set while the control changes its own state, so that no click is reported for it.
    bool ClicksDisabled() const { return clicksDisabled_; }
    void SetClicksDisabled(bool Value) { clicksDisabled_ = Value; }

private:
    static void DescribeClass(TClassBuilder<TButtonControl>& c);
    bool clicksDisabled_ = false;
    bool wordWrap_ = false;
};

// A push button. The Default button clicks on Enter while no other button has the focus (it shows the
// thick frame then), the Cancel button on Esc; a click sets the form's ModalResult to the button's.
class TButton : public TButtonControl {
    VCL_CLASS(TButton, TButtonControl)
public:
    explicit TButton(TComponent* AOwner);

    bool Default() const { return default_; }
    void SetDefault(bool Value);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool Value) { cancel_ = Value; }
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult Value) { modalResult_ = Value; }
    // Whether the button is the one Enter clicks now.
    bool Active() const { return active_; }

    void Click() override;
    // Shows the button with or without the default frame.
    virtual void SetButtonStyle(bool ADefault);

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void CNCommand(TWMCommand& Message);
    void CMDialogKey(TMessage& Message);
    void CMDialogChar(TMessage& Message);
    void CMFocusChanged(TMessage& Message);

private:
    static void DescribeClass(TClassBuilder<TButton>& c);
    bool default_ = false;
    bool cancel_ = false;
    bool active_ = false;
    TModalResult modalResult_ = mrNone;
};

// A check box with two states, or three with AllowGrayed (a click goes unchecked, checked, grayed).
// Changing the state, by the user or in code, fires OnClick.
class TCustomCheckBox : public TButtonControl {
    VCL_CLASS(TCustomCheckBox, TButtonControl)
public:
    explicit TCustomCheckBox(TComponent* AOwner);

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment Value);
    bool AllowGrayed() const { return allowGrayed_; }
    void SetAllowGrayed(bool Value) { allowGrayed_ = Value; }
    TCheckBoxState State() const { return state_; }
    void SetState(TCheckBoxState Value);
    bool Checked() const { return state_ == cbChecked; }
    void SetChecked(bool Value) override { SetState(Value ? cbChecked : cbUnchecked); }

protected:
    bool GetChecked() const override { return Checked(); }
    virtual void Toggle();
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void CNCommand(TWMCommand& Message);
    void CMDialogChar(TMessage& Message);

private:
    static void DescribeClass(TClassBuilder<TCustomCheckBox>& c);
    TAlignment alignment_ = taRightJustify;
    bool allowGrayed_ = false;
    TCheckBoxState state_ = cbUnchecked;
};

class TCheckBox : public TCustomCheckBox {
    VCL_CLASS(TCheckBox, TCustomCheckBox)
public:
    explicit TCheckBox(TComponent* AOwner) : TCustomCheckBox(AOwner) {}
};

// A radio button; checking one unchecks the radio buttons of the same parent. OnClick fires when it
// becomes checked. Taking the focus other than by a mouse click (the arrow keys move it within the
// parent) checks it.
class TRadioButton : public TButtonControl {
    VCL_CLASS(TRadioButton, TButtonControl)
public:
    explicit TRadioButton(TComponent* AOwner);

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment Value);
    bool Checked() const { return checked_; }
    void SetChecked(bool Value) override;

protected:
    bool GetChecked() const override { return checked_; }
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void CNCommand(TWMCommand& Message);
    void CMDialogChar(TMessage& Message);
    void WMSetFocus(TMessage& Message);

private:
    static void DescribeClass(TClassBuilder<TRadioButton>& c);
    TAlignment alignment_ = taRightJustify;
    bool checked_ = false;
};

// A frame with a caption around other controls.
class TCustomGroupBox : public TCustomControl {
    VCL_CLASS(TCustomGroupBox, TCustomControl)
public:
    explicit TCustomGroupBox(TComponent* AOwner);

protected:
    void Paint() override;
    void AdjustClientRect(TRect& Rect) override;
    void CMTextChanged(TMessage& Message);
    void CMDialogChar(TMessage& Message);
    void CMFontChanged(TMessage& Message);

private:
    static void DescribeClass(TClassBuilder<TCustomGroupBox>& c);
};

class TGroupBox : public TCustomGroupBox {
    VCL_CLASS(TGroupBox, TCustomGroupBox)
public:
    explicit TGroupBox(TComponent* AOwner) : TCustomGroupBox(AOwner) {}
};

// ---------------------------------------------------------------------------------------------------------

// A single-line edit. OnChange follows every change of the text (typed or set).
class TCustomEdit : public TWinControl {
    VCL_CLASS(TCustomEdit, TWinControl)
public:
    explicit TCustomEdit(TComponent* AOwner);

    bool AutoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool Value) { autoSelect_ = Value; }
    // The height follows the font (the font's line and room for the border).
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool Value);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle Value);
    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase Value);
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool Value);
    // 0: no limit. Limits typing and pasting, not text set in code.
    virtual int MaxLength() const { return maxLength_; }
    void SetMaxLength(int Value);
    bool OEMConvert() const { return oemConvert_; }
    void SetOEMConvert(bool Value) { oemConvert_ = Value; }
    char PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(char Value);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool Value);
    bool Modified() const;
    void SetModified(bool Value);
    bool CanUndo() const;

    int SelStart() const;
    void SetSelStart(int Value);
    int SelLength() const;
    void SetSelLength(int Value);
    AnsiString SelText() const;
    void SetSelText(const AnsiString& Value);

    virtual void Clear();
    void ClearSelection();
    void SelectAll();
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    void Undo();
    void ClearUndo();

    TNotifyEvent OnChange;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    virtual void Change();
    void CNCommand(TWMCommand& Message);
    void CMEnter(TMessage& Message);
    void CMTextChanged(TMessage& Message);
    void CMColorChanged(TMessage& Message);
    void CMFontChanged(TMessage& Message);
    void AdjustHeight();
    bool creating_ = false;

private:
    static void DescribeClass(TClassBuilder<TCustomEdit>& c);
    void GetSel(int& Start, int& End) const;
    int maxLength_ = 0;
    TBorderStyle borderStyle_ = bsSingle;
    char passwordChar_ = '\0';
    bool readOnly_ = false;
    bool autoSelect_ = true;
    bool autoSize_ = true;
    bool hideSelection_ = true;
    bool oemConvert_ = false;
    bool modified_ = false; // kept while there is no window
    TEditCharCase charCase_ = ecNormal;
};

class TEdit : public TCustomEdit {
    VCL_CLASS(TEdit, TCustomEdit)
public:
    explicit TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
};

// A multi-line edit. Lines is a live list over the text (see the top of this file); a line counts up to
// a line break, or up to where WordWrap breaks it.
class TCustomMemo : public TCustomEdit {
    VCL_CLASS(TCustomMemo, TCustomEdit)
public:
    explicit TCustomMemo(TComponent* AOwner);
    ~TCustomMemo() override;

    TStrings* Lines() const { return lines_.get(); }
    void SetLines(TStrings* Value);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment Value);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle Value);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool Value);
    bool WantReturns() const { return wantReturns_; }
    void SetWantReturns(bool Value) { wantReturns_ = Value; }
    bool WantTabs() const { return wantTabs_; }
    void SetWantTabs(bool Value) { wantTabs_ = Value; }
    // The caret as a column and line.
    TPoint CaretPos() const;

protected:
    void CreateParams(TCreateParams& Params) override;
    void KeyPress(char& Key) override;
    void WMGetDlgCode(TMessage& Message);

private:
    static void DescribeClass(TClassBuilder<TCustomMemo>& c);
    std::unique_ptr<TStrings> lines_;
    TAlignment alignment_ = taLeftJustify;
    TScrollStyle scrollBars_ = ssNone;
    bool wordWrap_ = true;
    bool wantReturns_ = true;
    bool wantTabs_ = false;
};

class TMemo : public TCustomMemo {
    VCL_CLASS(TMemo, TCustomMemo)
public:
    explicit TMemo(TComponent* AOwner) : TCustomMemo(AOwner) {}
};

// ---------------------------------------------------------------------------------------------------------

namespace detail {
// The items of a list box or combo box: the window's own list while there is one, else a list kept here.
class TListItems;
} // namespace detail

// A combo box. csDropDownList shows only the list's items; Text is then the selected item.
// OnChange follows the text (typed or picked), OnSelect (else OnChange) and OnClick a pick from the list,
// OnDropDown the list opening. DropDownCount is how many items the open list shows.
class TCustomComboBox : public TWinControl {
    VCL_CLASS(TCustomComboBox, TWinControl)
public:
    explicit TCustomComboBox(TComponent* AOwner);
    ~TCustomComboBox() override;

    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle Value);
    TStrings* Items() const;
    void SetItems(TStrings* Value);
    int ItemIndex() const;
    void SetItemIndex(int Value);
    int DropDownCount() const { return dropDownCount_; }
    void SetDropDownCount(int Value) { dropDownCount_ = Value; }
    bool DroppedDown() const;
    void SetDroppedDown(bool Value);
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int Value);
    bool Sorted() const { return sorted_; }
    void SetSorted(bool Value);
    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase Value);
    int ItemHeight() const;
    void SetItemHeight(int Value);
    int SelStart() const;
    void SetSelStart(int Value);
    int SelLength() const;
    void SetSelLength(int Value);
    AnsiString SelText() const;
    void SelectAll();
    void Clear();
    // The combo's own edit window (csDropDown and csSimple), or nullptr.
    HWND EditHandle();
    HWND ListHandle();

    // The canvas owner-drawn items are drawn on.
    TCanvas* Canvas() const;

    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;
    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void WndProc(TMessage& Message) override;
    virtual void Change();
    virtual void Select();
    virtual void DropDown();
    virtual void CloseUp();
    // Owner-drawn styles: OnDrawItem, else the item's text on its background.
    virtual void DrawItem(int Index, TRect Rect, TOwnerDrawState State);
    virtual void MeasureItem(int Index, int& Height);
    void CNCommand(TWMCommand& Message);
    void CNDrawItem(TWMDrawItem& Message);
    void CNMeasureItem(TWMMeasureItem& Message);
    void CMTextChanged(TMessage& Message);

private:
    friend class detail::TListItems;
    static void DescribeClass(TClassBuilder<TCustomComboBox>& c);
    void AdjustDropDown();
    std::unique_ptr<detail::TListItems> items_;
    std::unique_ptr<TControlCanvas> canvas_;
    TComboBoxStyle style_ = csDropDown;
    int dropDownCount_ = 8;
    int maxLength_ = 0;
    bool sorted_ = false;
    TEditCharCase charCase_ = ecNormal;
    int itemHeight_ = 0;
    int savedIndex_ = -1; // while there is no window
    bool creating_ = false;
};

class TComboBox : public TCustomComboBox {
    VCL_CLASS(TComboBox, TCustomComboBox)
public:
    explicit TComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {}
};

// A list box; with MultiSelect each item has its Selected state. OnClick follows a change of selection
// by the user.
class TCustomListBox : public TWinControl {
    VCL_CLASS(TCustomListBox, TWinControl)
public:
    explicit TCustomListBox(TComponent* AOwner);
    ~TCustomListBox() override;

    TStrings* Items() const;
    void SetItems(TStrings* Value);
    int ItemIndex() const;
    void SetItemIndex(int Value);
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool Value);
    bool ExtendedSelect() const { return extendedSelect_; }
    void SetExtendedSelect(bool Value);
    bool Selected(int Index) const;
    void SetSelected(int Index, bool Value);
    int SelCount() const;
    bool Sorted() const { return sorted_; }
    void SetSorted(bool Value);
    TListBoxStyle Style() const { return style_; }
    void SetStyle(TListBoxStyle Value);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle Value);
    bool IntegralHeight() const { return integralHeight_; }
    void SetIntegralHeight(bool Value);
    int ItemHeight() const;
    void SetItemHeight(int Value);
    int TopIndex() const;
    void SetTopIndex(int Value);
    int Count() const;
    // The item under a client point (-1 when none, or the nearest one unless Existing).
    int ItemAtPos(TPoint Pos, bool Existing) const;
    TRect ItemRect(int Index) const;
    void Clear();
    void SelectAll();
    // The canvas owner-drawn items are drawn on.
    TCanvas* Canvas() const;

    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    // Owner-drawn styles: OnDrawItem, else the item's text on its background.
    virtual void DrawItem(int Index, TRect Rect, TOwnerDrawState State);
    virtual void MeasureItem(int Index, int& Height);
    void CNCommand(TWMCommand& Message);
    void CNDrawItem(TWMDrawItem& Message);
    void CNMeasureItem(TWMMeasureItem& Message);

private:
    friend class detail::TListItems;
    static void DescribeClass(TClassBuilder<TCustomListBox>& c);
    std::unique_ptr<detail::TListItems> items_;
    std::unique_ptr<TControlCanvas> canvas_;
    bool multiSelect_ = false;
    bool extendedSelect_ = true;
    bool sorted_ = false;
    bool integralHeight_ = false;
    TListBoxStyle style_ = lbStandard;
    TBorderStyle borderStyle_ = bsSingle;
    int itemHeight_ = 16;
    int savedIndex_ = -1;
    int savedTop_ = 0;
    std::vector<int> savedSelection_;
};

class TListBox : public TCustomListBox {
    VCL_CLASS(TListBox, TCustomListBox)
public:
    explicit TListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}
};

// ---------------------------------------------------------------------------------------------------------

// A scroll bar control. The user's scrolling reaches OnScroll first (which may change the position it
// is about to take), then the position changes and OnChange fires when it did.
class TScrollBar : public TWinControl {
    VCL_CLASS(TScrollBar, TWinControl)
public:
    explicit TScrollBar(TComponent* AOwner);

    TScrollBarKind Kind() const { return kind_; }
    void SetKind(TScrollBarKind Value);
    int Min() const { return min_; }
    void SetMin(int Value) { SetParams(position_, Value, max_); }
    int Max() const { return max_; }
    void SetMax(int Value) { SetParams(position_, min_, Value); }
    int Position() const { return position_; }
    void SetPosition(int Value) { SetParams(Value, min_, max_); }
    int PageSize() const { return pageSize_; }
    void SetPageSize(int Value);
    int SmallChange() const { return smallChange_; }
    void SetSmallChange(int Value) { smallChange_ = Value; }
    int LargeChange() const { return largeChange_; }
    void SetLargeChange(int Value) { largeChange_ = Value; }
    // Raises EInvalidOperation "Scroll bar property out of range" when AMax < AMin or a page does not
    // fit; the position is kept inside the range.
    void SetParams(int APosition, int AMin, int AMax);

    TNotifyEvent OnChange;
    TScrollEvent OnScroll;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    virtual void Change();
    virtual void Scroll(TScrollCode ScrollCode, int& ScrollPos);
    void DoScroll(TWMScroll& Message);
    void CNHScroll(TWMScroll& Message);
    void CNVScroll(TWMScroll& Message);

private:
    static void DescribeClass(TClassBuilder<TScrollBar>& c);
    void UpdateWindow();
    int MaxPosition() const;
    TScrollBarKind kind_ = sbHorizontal;
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    int pageSize_ = 0;
    int smallChange_ = 1;
    int largeChange_ = 1;
};

} // namespace vcl
