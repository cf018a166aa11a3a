// Controls of the forms library: TControl (anything on a form), TWinControl (a control with a window),
// TGraphicControl (painted on its parent's window) and TCustomControl (a window that paints itself on a
// canvas).
//
// Messages. Every message of a control goes through its WindowProc, a replaceable method with identity:
// save it, put your own in, call the saved one for what you do not handle, put it back when done
// (`Old = C->WindowProc; C->WindowProc = MakeMethod(this, &T::Handle); ... C->WindowProc = Old;`).
// The default WindowProc is the virtual WndProc, which ends in Dispatch: the handler registered for the
// message number by the control's class or its nearest ancestor (TClassBuilder::Message), else
// DefaultHandler. A windowed control's DefaultHandler calls the window procedure of its window class
// (for a wrapped system class, that class's own procedure). Perform sends a message to WindowProc
// directly; the window's procedure routes every message it gets to WindowProc as well, and an exception
// that escapes is handed to Application->HandleException.
//
// The library's own messages are sent at these moments:
//   CM_VISIBLECHANGED    from SetVisible, after the field changed (WParam = new value)
//   CM_ENABLEDCHANGED    from SetEnabled;   CM_COLORCHANGED from SetColor;   CM_FONTCHANGED when Font changes
//   CM_TEXTCHANGED       after WM_SETTEXT, from SetText/SetCaption
//   CM_SHOWINGCHANGED    from UpdateShowing when a windowed control starts or stops showing (its own
//                        window and its parents' visible); the default handler shows or hides the
//                        window at once with SetWindowPos
//   CM_MOUSEENTER/LEAVE  when the mouse moves onto another control (LParam 0), and CM_MOUSELEAVE when it
//                        leaves the program's windows
//   CM_ENTER/CM_EXIT, CM_FOCUSCHANGED (to the form, broadcast down), CM_ACTIVATE/CM_DEACTIVATE (to the
//                        form) as the focus moves
//   CM_CONTROLLISTCHANGE to the parent before a control is inserted (LParam 1) and after it is removed
//   CM_RECREATEWND       from RecreateWnd; CM_INVALIDATE from a windowed control's Invalidate
//   CM_MOUSEWHEEL        from WM_MOUSEWHEEL, to the form's focused control, up the parents until handled
//   CM_DIALOGKEY/CM_DIALOGCHAR to the form (broadcast to every control) for keys the focused control
//                        does not want; CM_CHILDKEY up the parents first
//
// Wrapping a system window class (the standard controls do this):
//   1. Override CreateParams: call the inherited one, then CreateSubClass(Params, "BUTTON") and add the
//      class's styles (BS_PUSHBUTTON ...). CreateSubClass copies the system class; the window is
//      registered again under the control's class name (Params.WinClassName, the VCL class name by
//      default) and the system class's procedure becomes the control's default procedure, so every
//      message the control does not handle reaches it.
//   2. Notifications come back reflected: the parent turns WM_COMMAND, WM_NOTIFY, WM_DRAWITEM,
//      WM_MEASUREITEM, WM_DELETEITEM, WM_COMPAREITEM, WM_VKEYTOITEM, WM_CHARTOITEM, WM_HSCROLL,
//      WM_VSCROLL and WM_CTLCOLOR* of a child into CN_* (CN_BASE + the message) performed on the child
//      control; handle CN_COMMAND (BN_CLICKED: Click()), CN_DRAWITEM and so on there. Keys arrive first
//      as CN_KEYDOWN/CN_CHAR ... (sent by the application before the key message is dispatched); a
//      control that returns non-zero swallows the key.
//   3. Override CreateWnd (call the inherited one first) to push state into the new window
//      (EM_LIMITTEXT ...), and DestroyWnd to save what the window holds before it goes; RecreateWnd
//      when a style changes.
//   4. The window text is the control's Text/Caption while the window exists.
//
// Menus live in their own unit: TControl::PopupMenu and TCustomForm::Menu hold the components and call
// the hooks in vcl::detail (PopupMenuHook, ...) that the menu unit installs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/Types.h"
#include "platform/win32/win32.h"

namespace vcl {

class TControl;
class TWinControl;
class TCustomForm;
class TPopupMenu;
class TControlCanvas;

VCL_ENUM(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom)
VCL_ENUM(TAnchorKind, akLeft, akTop, akRight, akBottom)
VCL_SET(TAnchors, TAnchorKind)
VCL_ENUM(TControlStyleElem, csAcceptsControls, csCaptureMouse, csDesignInteractive, csClickEvents, csFramed,
         csSetCaption, csOpaque, csDoubleClicks, csFixedWidth, csFixedHeight, csNoDesignVisible,
         csReplicatable, csNoStdEvents, csDisplayDragImage, csReflector, csActionClient, csMenuEvents,
         csNeedsBorderPaint, csParentBackground)
VCL_SET(TControlStyle, TControlStyleElem)
VCL_ENUM(TControlStateElem, csLButtonDown, csClicked, csPalette, csReadingState, csAlignmentNeeded,
         csFocusing, csCreating, csPaintCopy, csCustomPaint, csDestroyingHandle, csDocking, csDesignerHide,
         csPanning, csRecreating, csAligning, csGlassPaint, csPrintClient)
VCL_SET(TControlState, TControlStateElem)
VCL_ENUM(TDragKind, dkDrag, dkDock)
VCL_ENUM(TBiDiMode, bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly)
VCL_ENUM(TTextLayout, tlTop, tlCenter, tlBottom)
// State of an owner-drawn item: element n is the ODS_* bit n (odNoAccel is ODS_NOACCEL, 0x100).
VCL_ENUM(TOwnerDrawStateElem, odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault, odHotLight,
         odInactive, odNoAccel, odNoFocusRect, odReserved1, odReserved2, odComboBoxEdit)
VCL_SET(TOwnerDrawState, TOwnerDrawStateElem)

// Mouse cursors: the built-in ones are negative; form streams name them (crHandPoint).
enum TCursor : int16_t {
    crDefault = 0,
    crNone = -1,
    crArrow = -2,
    crCross = -3,
    crIBeam = -4,
    crSizeNESW = -6,
    crSizeNS = -7,
    crSizeNWSE = -8,
    crSizeWE = -9,
    crUpArrow = -10,
    crHourGlass = -11,
    crDrag = -12,
    crNoDrop = -13,
    crHSplit = -14,
    crVSplit = -15,
    crMultiDrag = -16,
    crSQLWait = -17,
    crNo = -18,
    crAppStart = -19,
    crHelp = -20,
    crHandPoint = -21,
    crSizeAll = -22,
    crSize = -22,
};
const TTypeInfo* VclTypeInfo(TCursor*);

using TWndMethod = Closure<void(TMessage&)>;
using TMouseWheelEvent =
    std::function<void(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled)>;

// Shift state of a key message's key data (Alt from the key data, Shift and Ctrl from the keyboard).
TShiftState KeyDataToShiftState(LPARAM KeyData);
// Shift state of a mouse message's key flags (MK_*).
TShiftState KeysToShiftState(WORD Keys);

// What a windowed control asks CreateWindowEx for.
struct TCreateParams {
    AnsiString Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
    HWND WndParent = nullptr;
    void* Param = nullptr;
    WNDCLASSA WindowClass{};
    AnsiString WinClassName;
};

// ---------------------------------------------------------------------------------------------------------

// Limits of a control's size; 0 leaves a side free. Every size change of the control is clamped to them
// (the minimum wins when they cross), and a form reports them as its tracking limits while the user sizes
// it. OnChange tells the control, which applies new limits at once.
class TSizeConstraints : public TPersistent {
    VCL_CLASS(TSizeConstraints, TPersistent)
public:
    int MaxHeight() const { return maxHeight_; }
    void SetMaxHeight(int Value);
    int MaxWidth() const { return maxWidth_; }
    void SetMaxWidth(int Value);
    int MinHeight() const { return minHeight_; }
    void SetMinHeight(int Value);
    int MinWidth() const { return minWidth_; }
    void SetMinWidth(int Value);
    void Assign(TPersistent* Source) override;
    // Clamps a width and a height to the limits.
    void Constrain(int& Width, int& Height) const;

    TNotifyEvent OnChange;

private:
    static void DescribeClass(TClassBuilder<TSizeConstraints>& c);
    void Set(int& Field, int Value);

    int maxHeight_ = 0;
    int maxWidth_ = 0;
    int minHeight_ = 0;
    int minWidth_ = 0;
};

class TControl : public TComponent {
    VCL_CLASS(TControl, TComponent)
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    // The replaceable message method (see the top of this file).
    TWndMethod WindowProc;
    LRESULT Perform(UINT Msg, WPARAM WParam, LPARAM LParam);
    void DefaultHandler(TMessage& Message) override;

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* AParent);
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* Value) override;
    bool HasParent() const override { return true; }
    void BeginReadState(TComponent* Parent) override;
    void EndReadState() override;

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int Value) { SetBounds(Value, top_, width_, height_); }
    void SetTop(int Value) { SetBounds(left_, Value, width_, height_); }
    void SetWidth(int Value) { SetBounds(left_, top_, Value, height_); }
    void SetHeight(int Value) { SetBounds(left_, top_, width_, Value); }
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    TRect BoundsRect() const { return TRect(left_, top_, left_ + width_, top_ + height_); }
    void SetBoundsRect(const TRect& R) { SetBounds(R.left, R.top, R.Width(), R.Height()); }
    // The client area in the control's own coordinates.
    virtual TRect ClientRect();
    int ClientWidth() { return ClientRect().right; }
    int ClientHeight() { return ClientRect().bottom; }
    virtual void SetClientWidth(int Value);
    virtual void SetClientHeight(int Value);
    // Screen position of the client area's top-left corner.
    virtual TPoint ClientOrigin();
    TPoint ClientToScreen(const TPoint& Point);
    TPoint ScreenToClient(const TPoint& Point);

    TSizeConstraints* Constraints() const { return constraints_.get(); }
    void SetConstraints(TSizeConstraints* Value) { constraints_->Assign(Value); }
    TDragKind DragKind() const { return dragKind_; }
    void SetDragKind(TDragKind Value) { dragKind_ = Value; }

    TAlign Align() const { return align_; }
    void SetAlign(TAlign Value);
    TAnchors Anchors() const { return anchors_; }
    void SetAnchors(TAnchors Value);

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool Value);
    void Show();
    void Hide();
    // Visible, and every parent up to the top visible.
    bool IsVisibleOnScreen() const;
    virtual bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool Value);

    TColor Color() const { return color_; }
    void SetColor(TColor Value);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool Value);
    TFont* Font() const { return font_.get(); }
    void SetFont(TFont* Value) { font_->Assign(Value); }
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool Value);

    AnsiString Text() const;
    void SetText(const AnsiString& Value);
    AnsiString Caption() const { return Text(); }
    void SetCaption(const AnsiString& Value) { SetText(Value); }
    int GetTextLen() const;
    // WM_GETTEXT into a buffer of BufSize bytes (terminating zero included); answers the length copied.
    int GetTextBuf(char* Buffer, int BufSize) const;
    void SetTextBuf(const char* Buffer);

    const AnsiString& Hint() const { return hint_; }
    void SetHint(const AnsiString& Value) { hint_ = Value; }
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool Value);
    bool ParentShowHint() const { return parentShowHint_; }
    void SetParentShowHint(bool Value);
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor Value);

    // The popup menu: a TPopupMenu component (held as a component; include the menu unit to use it).
    TComponent* PopupMenuComponent() const { return popupMenu_; }
    void SetPopupMenuComponent(TComponent* Value);
    template <class M = TPopupMenu> M* PopupMenu() const { return static_cast<M*>(popupMenu_); }
    template <class M = TPopupMenu> void SetPopupMenu(M* Value) { SetPopupMenuComponent(Value); }

    TControlStyle ControlStyle() const { return controlStyle_; }
    void SetControlStyle(TControlStyle Value) { controlStyle_ = Value; }
    TControlState ControlState() const { return controlState_; }
    void SetControlState(TControlState Value) { controlState_ = Value; }

    TBiDiMode BiDiMode() const { return biDiMode_; }
    void SetBiDiMode(TBiDiMode Value);
    bool ParentBiDiMode() const { return parentBiDiMode_; }
    void SetParentBiDiMode(bool Value);
    // Right-to-left reading never applies in this program's locale; the flags pass through unchanged.
    bool IsRightToLeft() const { return false; }
    bool UseRightToLeftReading() const { return false; }
    bool UseRightToLeftAlignment() const { return false; }
    bool UseRightToLeftScrollBar() const { return false; }
    int DrawTextBiDiModeFlags(int Flags) const { return Flags; }
    int DrawTextBiDiModeFlagsReadingOnly() const { return 0; }

    // Painting: Invalidate marks the control for the next paint; Update paints what is marked now;
    // Repaint does both (an opaque graphic control is painted directly).
    virtual void Invalidate();
    virtual void Update();
    virtual void Repaint();
    void Refresh() { Repaint(); }
    void BringToFront() { SetZOrder(true); }
    void SendToBack() { SetZOrder(false); }

    // Mouse capture for this control (a graphic control captures through its parent's window).
    bool MouseCapture() const;
    void SetMouseCapture(bool Value);

    virtual void Click();
    virtual void DblClick();

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TMouseWheelEvent OnMouseWheel;
    TNotifyEvent OnResize;

    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void BeforeDestruction() override;
    // A control made in code shows its name as its text until the text is set.
    void SetName(const AnsiString& NewName) override;
    void DefineProperties(TFiler* Filer) override;

    // For the containing windowed control: the control's state flags of a paint in progress.
    void InvalidateControl(bool IsVisible, bool IsOpaque);
    // Recomputes the anchor distances from the current bounds.
    void UpdateAnchorRules();
    // The anchored bounds for a parent client area of the given size.
    TRect AnchoredBounds(int ParentWidth, int ParentHeight) const;
    // Bounds set by alignment, without recomputing the anchors.
    void SetAlignedBounds(int ALeft, int ATop, int AWidth, int AHeight);

protected:
    virtual void WndProc(TMessage& Message);
    virtual void SetZOrder(bool TopMost);
    virtual void VisibleChanging() {}
    virtual void Resize();
    virtual void RequestAlign();
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos);
    virtual HDC GetDeviceContext(HWND& WindowHandle);
    void UpdateBoundsRect(const TRect& R);
    // Sends WM_CANCELMODE to the capturing control when it is not this one.
    void SendCancelMode(TControl* Sender);
    bool IsControlOpaque() const { return controlStyle_.Contains(csOpaque); }

    // Message handlers.
    void WMLButtonDown(TWMMouse& Message);
    void WMLButtonUp(TWMMouse& Message);
    void WMLButtonDblClk(TWMMouse& Message);
    void WMRButtonDown(TWMMouse& Message);
    void WMRButtonUp(TWMMouse& Message);
    void WMRButtonDblClk(TWMMouse& Message);
    void WMMButtonDown(TWMMouse& Message);
    void WMMButtonUp(TWMMouse& Message);
    void WMMouseMove(TWMMouse& Message);
    void WMCancelMode(TMessage& Message);
    void WMContextMenu(TWMContextMenu& Message);
    void CMVisibleChanged(TMessage& Message);
    void CMEnabledChanged(TMessage& Message);
    void CMColorChanged(TMessage& Message);
    void CMFontChanged(TMessage& Message);
    void CMParentColorChanged(TMessage& Message);
    void CMParentFontChanged(TMessage& Message);
    void CMParentShowHintChanged(TMessage& Message);
    void CMParentBiDiModeChanged(TMessage& Message);
    void CMHitTest(TMessage& Message);
    void CMMouseWheel(TCMMouseWheel& Message);

    friend class TWinControl;
    friend class TControlCanvas;
    friend class TApplication;

    TWinControl* parent_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    AnsiString text_; // the text while there is no window
    TControlStyle controlStyle_;
    TControlState controlState_;

private:
    static void DescribeClass(TClassBuilder<TControl>& c);
    void DoMouseDown(TWMMouse& Message, TMouseButton Button, TShiftState Shift);
    void DoMouseUp(TWMMouse& Message, TMouseButton Button);
    void FontChanged();

    TAlign align_ = alNone;
    TAnchors anchors_{akLeft, akTop};
    bool visible_ = true;
    bool enabled_ = true;
    TColor color_ = clWindow;
    bool parentColor_ = true;
    std::unique_ptr<TFont> font_;
    std::unique_ptr<TSizeConstraints> constraints_;
    TDragKind dragKind_ = dkDrag;
    bool parentFont_ = true;
    AnsiString hint_;
    bool showHint_ = false;
    bool parentShowHint_ = true;
    TCursor cursor_ = crDefault;
    TComponent* popupMenu_ = nullptr;
    TBiDiMode biDiMode_ = bdLeftToRight;
    bool parentBiDiMode_ = true;
    // Anchor rules: the bounds and the parent's client size they were taken at.
    TRect anchorBounds_;
    TSize anchorParentSize_;
    bool anchorMove_ = false;
};

// ---------------------------------------------------------------------------------------------------------

class TWinControl : public TControl {
    VCL_CLASS(TWinControl, TControl)
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    // The window, created on first use (with the parents' windows).
    HWND Handle();
    bool HandleAllocated() const { return handle_ != nullptr; }
    void HandleNeeded();
    // A window that is not a control (a plain window the control is placed in).
    HWND ParentWindow() const { return parentWindow_; }
    void SetParentWindow(HWND Value);

    // The default window procedure the control passes unhandled messages to.
    WNDPROC DefWndProc() const { return defWndProc_; }
    void DefaultHandler(TMessage& Message) override;

    void SetParent(TWinControl* AParent) override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    TRect ClientRect() override;
    TPoint ClientOrigin() override;

    // Children: graphic controls first, then windowed ones, each in z-order from the bottom.
    int ControlCount() const { return int(controls_.size() + winControls_.size()); }
    TControl* Controls(int Index) const;
    void InsertControl(TControl* AControl);
    void RemoveControl(TControl* AControl);
    bool ContainsControl(TControl* Control) const;
    // The topmost visible child at a client point (enabled unless AllowDisabled; graphic controls only
    // unless AllowWinControls).
    TControl* ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls = false);
    // Sends the message to every child's WindowProc until one sets a non-zero Result.
    void Broadcast(TMessage& Message);
    void NotifyControls(UINT Msg);

    // Showing: visible with every parent, and its window shown.
    bool Showing() const { return showing_; }
    void UpdateShowing();
    void UpdateControlState();

    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool Value);
    int TabOrder() const;
    void SetTabOrder(int Value);
    void GetTabOrderList(std::vector<TWinControl*>& List);
    TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                 bool CheckParent);
    void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);
    virtual bool CanFocus();
    bool Focused();
    // Raises EInvalidOperation "Cannot focus a disabled or invisible window" when the control cannot get
    // the focus.
    virtual void SetFocus();

    // A frame of the control's colour inside its border, outside the client area.
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int Value);
    bool DoubleBuffered() const { return doubleBuffered_; }
    void SetDoubleBuffered(bool Value) { doubleBuffered_ = Value; }
    bool ParentBackground() const { return controlStyle_.Contains(csParentBackground); }
    void SetParentBackground(bool Value);
    TBrush* Brush() const { return brush_.get(); }

    // The control and its windowed children, as they look, into a device context at (X, Y).
    void PaintTo(HDC DC, int X, int Y);
    void PaintTo(TCanvas* Canvas, int X, int Y) { PaintTo(Canvas->Handle(), X, Y); }
    // Graphic children (from First on) painted into a device context in client coordinates.
    void PaintControls(HDC DC, TControl* First);

    void Invalidate() override;
    void Update() override;
    void Repaint() override;
    void RecreateWnd();
    void Realign();
    void DisableAlign() { ++alignLevel_; }
    void EnableAlign();

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyUp;

    void BeforeDestruction() override;

protected:
    void WndProc(TMessage& Message) override;
    void MainWndProc(TMessage& Message);
    virtual void CreateParams(TCreateParams& Params);
    void CreateSubClass(TCreateParams& Params, const char* ControlClassName);
    virtual void CreateWindowHandle(const TCreateParams& Params);
    virtual void CreateWnd();
    virtual void DestroyWnd();
    virtual void DestroyWindowHandle();
    void CreateHandle();
    void DestroyHandle();
    virtual void PaintWindow(HDC DC);
    void PaintHandler(TWMPaint& Message);
    virtual void AlignControls(TControl* AControl, TRect& Rect);
    virtual void AdjustClientRect(TRect& Rect) { (void)Rect; }
    void AlignControl(TControl* AControl);
    void SetZOrder(bool TopMost) override;
    HDC GetDeviceContext(HWND& WindowHandle) override;
    virtual bool IsControlMouseMsg(TWMMouse& Message);
    HWND PrecedingWindow(TWinControl* Control);
    void UpdateBounds();
    void SetZOrderPosition(int Position);
    void RemoveFocus(bool Removing);

    // Keys: the form sees them first when its KeyPreview is set.
    virtual void KeyDown(WORD& Key, TShiftState Shift);
    virtual void KeyUp(WORD& Key, TShiftState Shift);
    virtual void KeyPress(char& Key);
    bool DoKeyDown(TWMKey& Message);
    bool DoKeyUp(TWMKey& Message);
    bool DoKeyPress(TWMKey& Message);
    virtual void DoEnter();
    virtual void DoExit();

    // Message handlers.
    void WMPaint(TWMPaint& Message);
    // Printing the client (WM_PRINTCLIENT, also what WM_PRINT with PRF_CLIENT sends) paints it through
    // the paint handler into the given DC, graphic children included, as PaintTo does.
    void WMPrintClient(TWMPaint& Message);
    void WMGetMinMaxInfo(TMessage& Message);
    void WMWindowPosChanging(TMessage& Message);
    void WMEraseBkgnd(TWMEraseBkgnd& Message);
    void WMNCCalcSize(TWMNCCalcSize& Message);
    void WMNCPaint(TMessage& Message);
    void WMNCDestroy(TMessage& Message);
    void WMWindowPosChanged(TWMWindowPosChanged& Message);
    void WMSize(TWMSize& Message);
    void WMCommand(TWMCommand& Message);
    void WMNotify(TWMNotify& Message);
    void WMDrawItem(TWMDrawItem& Message);
    void WMMeasureItem(TWMMeasureItem& Message);
    void WMDeleteItem(TMessage& Message);
    void WMCompareItem(TMessage& Message);
    void WMVKeyToItem(TMessage& Message);
    void WMHScroll(TWMScroll& Message);
    void WMVScroll(TWMScroll& Message);
    void WMKeyDown(TWMKey& Message);
    void WMSysKeyDown(TWMKey& Message);
    void WMKeyUp(TWMKey& Message);
    void WMSysKeyUp(TWMKey& Message);
    void WMChar(TWMKey& Message);
    void WMSetCursor(TWMSetCursor& Message);
    void WMMouseWheel(TWMMouseWheel& Message);
    void WMMouseLeave(TMessage& Message);
    void CNKeyDown(TWMKey& Message);
    void CNKeyUp(TWMKey& Message);
    void CNChar(TWMKey& Message);
    void CNSysKeyDown(TWMKey& Message);
    void CNSysChar(TWMKey& Message);
    void CMEnabledChanged(TMessage& Message);
    void CMVisibleChanged(TMessage& Message);
    void CMShowingChanged(TMessage& Message);
    void CMColorChanged(TMessage& Message);
    void CMFontChanged(TMessage& Message);
    void CMRecreateWnd(TMessage& Message);
    void CMInvalidate(TMessage& Message);
    void CMEnter(TMessage& Message);
    void CMExit(TMessage& Message);
    void CMFocusChanged(TMessage& Message);
    void CMChildKey(TMessage& Message);
    void CMDialogKey(TMessage& Message);
    void CMDialogChar(TMessage& Message);
    void CMTextChanged(TMessage& Message);

    friend class TControl;
    friend class TCustomForm;
    friend class TApplication;
    friend LRESULT CALLBACK InitWndProc(HWND, UINT, WPARAM, LPARAM);

    HWND handle_ = nullptr;
    WNDPROC defWndProc_ = nullptr;

private:
    static void DescribeClass(TClassBuilder<TWinControl>& c);
    static LRESULT ObjectWndProc(void* Object, HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam);
    void Insert(TControl* AControl);
    void Remove(TControl* AControl);

    WNDPROC objectInstance_ = nullptr;
    HWND parentWindow_ = nullptr;
    std::vector<TControl*> controls_;       // graphic children, bottom first
    std::vector<TWinControl*> winControls_; // windowed children, bottom first
    std::vector<TWinControl*> tabList_;
    std::unique_ptr<TBrush> brush_;
    bool showing_ = false;
    bool tabStop_ = false;
    int borderWidth_ = 0;
    bool doubleBuffered_ = false;
    int alignLevel_ = 0;
    bool trackingMouse_ = false;
};

// ---------------------------------------------------------------------------------------------------------

// A canvas on a control: the control's own window, or the parent's window clipped to the control.
class TControlCanvas : public TCanvas {
public:
    TControlCanvas() = default;
    ~TControlCanvas() override;
    TControl* Control() const { return control_; }
    void SetControl(TControl* AControl);
    // Gives the device context back (every canvas of a control does so after each message).
    void FreeHandle();
    void UpdateTextFlags() {}

protected:
    void CreateHandle() override;

private:
    TControl* control_ = nullptr;
    HDC deviceContext_ = nullptr;
    HWND windowHandle_ = nullptr;
};

// Releases the device contexts that control canvases took outside painting (unless they are locked).
void FreeDeviceContexts();

class TGraphicControl : public TControl {
    VCL_CLASS(TGraphicControl, TControl)
public:
    explicit TGraphicControl(TComponent* AOwner);
    ~TGraphicControl() override;
    // A canvas on the parent's window, clipped to the control; during Paint it draws on the paint DC.
    TCanvas* Canvas() const { return canvas_.get(); }

protected:
    virtual void Paint() {}
    void WMPaint(TWMPaint& Message);

private:
    static void DescribeClass(TClassBuilder<TGraphicControl>& c);
    std::unique_ptr<TControlCanvas> canvas_;
};

class TCustomControl : public TWinControl {
    VCL_CLASS(TCustomControl, TWinControl)
public:
    explicit TCustomControl(TComponent* AOwner);
    ~TCustomControl() override;
    TCanvas* Canvas() const { return canvas_.get(); }

protected:
    virtual void Paint() {}
    void PaintWindow(HDC DC) override;
    void WMPaint(TWMPaint& Message);

private:
    static void DescribeClass(TClassBuilder<TCustomControl>& c);
    std::unique_ptr<TControlCanvas> canvas_;
};

// The small window a hint is shown in.
class THintWindow : public TCustomControl {
    VCL_CLASS(THintWindow, TCustomControl)
public:
    explicit THintWindow(TComponent* AOwner);
    // Shows the hint at Rect (screen coordinates) without taking the focus.
    virtual void ActivateHint(TRect Rect, const AnsiString& AHint);
    virtual TRect CalcHintRect(int MaxWidth, const AnsiString& AHint);
    void ReleaseHandle();
    bool Active() const { return active_; }

protected:
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
    void WMNCHitTest(TMessage& Message);

private:
    static void DescribeClass(TClassBuilder<THintWindow>& c);
    bool active_ = false;
};

// ---------------------------------------------------------------------------------------------------------

// The control whose window this is, or nullptr.
TWinControl* FindControl(HWND Handle);
bool IsVCLControl(HWND Handle);
// The control under a screen point (graphic children included when AllowDisabled... picks disabled too).
TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled);
TWinControl* FindVCLWindow(const TPoint& Pos);
// The form the control sits on, or nullptr.
TCustomForm* GetParentForm(TControl* Control);
// As GetParentForm; raises EInvalidOperation "Control '<name>' has no parent window" when there is none.
TCustomForm* ValidParentForm(TControl* Control);

namespace detail {
// Installed by the menu unit. PopupMenuHook shows a control's popup menu at a screen point when its
// AutoPopup is set (true when shown).
extern std::function<bool(TComponent* Menu, TControl* Control, int X, int Y)> PopupMenuHook;
// Installed by the menu unit: a key pressed in a control clicks the menu item whose shortcut it is (the
// popup menus of the control and its parents, then the form's main menu); true when one did.
extern std::function<bool(TWinControl* Control, TWMKey& Message)> MenuKeyHook;
} // namespace detail

} // namespace vcl
