/*
 * Implements the control classes of the forms library on top of Win32 windows. A windowed
 * control's messages arrive in MainWndProc, go through the replaceable WindowProc closure to
 * WndProc, and from there to the bound handlers or DefaultHandler. Graphic controls have no
 * window: their parent forwards mouse messages to them, paints them and lends them its device
 * context. Windows are made late, parents first, by UpdateShowing or HandleNeeded, and can be
 * destroyed and made again while fields such as text_ and the bounds carry the state over. Parents
 * also lay out their children and pass colour, font and hint changes down to them.
 */
#include "platform/vcl/Controls.h"

#include <algorithm>
#include <cstring>

#include "platform/vcl/FormStream.h"
#include "platform/vcl/Forms.h"

namespace vcl {

namespace detail {
// Called by WMContextMenu with screen coordinates; empty until something is assigned. Returning
// true marks the message as handled.
std::function<bool(TComponent* Menu, TControl* Control, int X, int Y)> PopupMenuHook;
// Asked by CNKeyDown before any other key routing; returning true uses the key up.
std::function<bool(TWinControl* Control, TWMKey& Message)> MenuKeyHook;
} // namespace detail

namespace {

// Dialog codes (WM_GETDLGCODE) the key routing asks for.
constexpr LRESULT kDlgcWantArrows = 0x0001;
constexpr LRESULT kDlgcWantTab = 0x0002;
constexpr LRESULT kDlgcWantAllKeys = 0x0004;
constexpr LRESULT kDlgcWantChars = 0x0080;

// Ids that reflect notifications of a child back to it.
constexpr UINT kOdtMenu = 1;

// Window property that names the control of a window.
constexpr const char* kControlProp = "ControlOfs00400000";

// The control whose window is being created: its window procedure takes over at the first message.
TWinControl* g_creationControl = nullptr;
// A graphic control holding the mouse through its parent's window.
TControl* g_captureControl = nullptr;
// Control canvases holding a device context of their own.
std::vector<TControlCanvas*>& CanvasList() {
    // Built on first use, so a canvas may register whatever the order in which globals are
    // initialized.
    static std::vector<TControlCanvas*> list;
    return list;
}

// The layouts of the reflected structures the parent reads the child's window from.
struct DeleteItemView {
    // The field order and types have to match what Windows sends with WM_DELETEITEM, because
    // hwndItem is read straight through this layout.
    UINT CtlType, CtlID, itemID;
    HWND hwndItem;
    ULONG_PTR itemData;
};
struct CompareItemView {
    UINT CtlType, CtlID;
    HWND hwndItem;
};

// Reflects a notification: adding CN_BASE turns WM_COMMAND into CN_COMMAND for the child itself.
// True means a control was found, even if its result is 0; false leaves the message to the
// caller's DefaultHandler.
bool DoControlMsg(HWND ControlHandle, TMessage& Message) {
    TWinControl* control = FindControl(ControlHandle);
    if (control == nullptr)
        return false;
    Message.Result = control->Perform(Message.Msg + CN_BASE, Message.WParam, Message.LParam);
    return true;
}

// Windows knows just the capturing window. When a graphic control borrowed that window's capture,
// it is reported instead of its parent.
TControl* GetCaptureControl() {
    TControl* result = FindControl(GetCapture());
    if (result != nullptr && g_captureControl != nullptr && g_captureControl->Parent() == result)
        result = g_captureControl;
    return result;
}

void SetCaptureControl(TControl* Control) {
    // The old capture ends before the new one begins, and the graphic holder is forgotten with it.
    // A graphic control without a parent has no window to borrow, so the call then simply leaves
    // nothing captured.
    ReleaseCapture();
    g_captureControl = nullptr;
    if (Control == nullptr)
        return;
    auto* win = dynamic_cast<TWinControl*>(Control);
    if (win == nullptr) {
        if (Control->Parent() == nullptr)
            return;
        g_captureControl = Control;
        win = Control->Parent();
    }
    SetCapture(win->Handle());
}

// Shifts drawing by (DX, DY) through the window origin, which works the opposite way: from origin
// (0, 0), a move by (10, 20) sets (-10, -20), and logical point (0, 0) lands at (10, 20). Repeated
// calls add up.
void MoveWindowOrg(HDC DC, int DX, int DY) {
    POINT p{0, 0};
    GetWindowOrgEx(DC, &p);
    SetWindowOrgEx(DC, p.x - DX, p.y - DY, nullptr);
}

const std::vector<TIdentMapEntry>& CursorIdents() {
    static const std::vector<TIdentMapEntry> map = {
        {crDefault, "crDefault"},     {crNone, "crNone"},           {crArrow, "crArrow"},
        {crCross, "crCross"},         {crIBeam, "crIBeam"},         {crSizeNESW, "crSizeNESW"},
        {crSizeNS, "crSizeNS"},       {crSizeNWSE, "crSizeNWSE"},   {crSizeWE, "crSizeWE"},
        {crUpArrow, "crUpArrow"},     {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"},
        {crNoDrop, "crNoDrop"},       {crHSplit, "crHSplit"},       {crVSplit, "crVSplit"},
        {crMultiDrag, "crMultiDrag"}, {crSQLWait, "crSQLWait"},     {crNo, "crNo"},
        {crAppStart, "crAppStart"},   {crHelp, "crHelp"},           {crHandPoint, "crHandPoint"},
        {crSizeAll, "crSizeAll"},     {crSize, "crSize"},
    };
    return map;
}

} // namespace

// Built once and shared, so each call returns the same address. The table gives the cursor
// constants their names.
const TTypeInfo* VclTypeInfo(TCursor*) {
    static const TTypeInfo info = detail::MakeIntegerInfo("TCursor", INT16_MIN, INT16_MAX, CursorIdents());
    return &info;
}

// Alt comes from bit 29 of the message's own key data. Shift and Ctrl are not in there, so they
// are asked of the keyboard state, where a negative value means the key is down.
TShiftState KeyDataToShiftState(LPARAM KeyData) {
    TShiftState s;
    if (GetKeyState(VK_SHIFT) < 0)
        s << ssShift;
    if (GetKeyState(VK_CONTROL) < 0)
        s << ssCtrl;
    if (KeyData & 0x20000000)
        s << ssAlt;
    return s;
}

TShiftState KeysToShiftState(WORD Keys) {
    TShiftState s;
    if (Keys & MK_SHIFT)
        s << ssShift;
    if (Keys & MK_CONTROL)
        s << ssCtrl;
    if (Keys & MK_LBUTTON)
        s << ssLeft;
    if (Keys & MK_RBUTTON)
        s << ssRight;
    if (Keys & MK_MBUTTON)
        s << ssMiddle;
    // Mouse messages carry no flag for Alt, so it is asked of the keyboard state.
    if (GetKeyState(VK_MENU) < 0)
        s << ssAlt;
    return s;
}

// ---------------------------------------------------------------------------------------------------------
// Lookups

TWinControl* FindControl(HWND Handle) {
    if (Handle == nullptr)
        return nullptr;
    // The property holds an untyped pointer, so it has to be stored as a TWinControl*, as
    // InitWndProc and CreateHandle do. A window without the property gives nullptr.
    return static_cast<TWinControl*>(GetPropA(Handle, kControlProp));
}

bool IsVCLControl(HWND Handle) {
    return FindControl(Handle) != nullptr;
}

// Climbs from the window under the point to the first one that belongs to a control, so a foreign
// window inside a control still leads to that control.
TWinControl* FindVCLWindow(const TPoint& Pos) {
    HWND h = WindowFromPoint(Pos);
    while (h != nullptr) {
        if (TWinControl* c = FindControl(h))
            return c;
        h = GetParent(h);
    }
    return nullptr;
}

TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled) {
    TWinControl* window = FindVCLWindow(Pos);
    if (window == nullptr)
        return nullptr;
    // Prefers the child found at the point; when there is none, the window's own control is the
    // target.
    TControl* control = window->ControlAtPos(window->ScreenToClient(Pos), AllowDisabled);
    return control ? control : window;
}

// Climbs to the topmost control. The result is nullptr when that control is not a form, for
// example in a tree that has not been put on one yet.
TCustomForm* GetParentForm(TControl* Control) {
    while (Control != nullptr && Control->Parent() != nullptr)
        Control = Control->Parent();
    return dynamic_cast<TCustomForm*>(Control);
}

TCustomForm* ValidParentForm(TControl* Control) {
    TCustomForm* form = GetParentForm(Control);
    if (form == nullptr)
        throw EInvalidOperation("Control '" + (Control ? Control->Name() : AnsiString()) +
                                "' has no parent window");
    return form;
}

// ---------------------------------------------------------------------------------------------------------
// TControl

// ---- size constraints ----

void TSizeConstraints::DescribeClass(TClassBuilder<TSizeConstraints>& c) {
    c.Prop("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight)
        .Prop("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth)
        .Prop("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight)
        .Prop("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth);
}

// Negative limits become 0, which Constrain reads as no limit. OnChange fires just for a real
// change, so setting the same value again causes no layout work.
void TSizeConstraints::Set(int& Field, int Value) {
    Value = std::max(Value, 0);
    if (Field == Value)
        return;
    Field = Value;
    if (OnChange)
        OnChange(this);
}

void TSizeConstraints::SetMaxHeight(int Value) {
    Set(maxHeight_, Value);
}
void TSizeConstraints::SetMaxWidth(int Value) {
    Set(maxWidth_, Value);
}
void TSizeConstraints::SetMinHeight(int Value) {
    Set(minHeight_, Value);
}
void TSizeConstraints::SetMinWidth(int Value) {
    Set(minWidth_, Value);
}

void TSizeConstraints::Assign(TPersistent* Source) {
    auto* other = dynamic_cast<TSizeConstraints*>(Source);
    if (other == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    // Copies the fields directly instead of through the setters, so the owner is told once, with
    // the complete set in place.
    maxHeight_ = other->maxHeight_;
    maxWidth_ = other->maxWidth_;
    minHeight_ = other->minHeight_;
    minWidth_ = other->minWidth_;
    if (OnChange)
        OnChange(this);
}

// The minimum is applied after the maximum and so wins a conflict: with maximum 100 and minimum
// 150, a width of 200 becomes 100 and then 150.
void TSizeConstraints::Constrain(int& Width, int& Height) const {
    if (maxWidth_ > 0 && Width > maxWidth_)
        Width = maxWidth_;
    if (minWidth_ > 0 && Width < minWidth_)
        Width = minWidth_;
    if (maxHeight_ > 0 && Height > maxHeight_)
        Height = maxHeight_;
    if (minHeight_ > 0 && Height < minHeight_)
        Height = minHeight_;
}

// Publishes the properties and ties message numbers to their handler methods. PopupMenu is
// published as a plain component; SetPopupMenuComponent checks its class.
void TControl::DescribeClass(TClassBuilder<TControl>& c) {
    c.Prop("Left", &TControl::Left, &TControl::SetLeft)
        .Prop("Top", &TControl::Top, &TControl::SetTop)
        .Prop("Width", &TControl::Width, &TControl::SetWidth)
        .Prop("Height", &TControl::Height, &TControl::SetHeight)
        .Prop("Align", &TControl::Align, &TControl::SetAlign)
        .Prop("Anchors", &TControl::Anchors, &TControl::SetAnchors)
        .Prop("BiDiMode", &TControl::BiDiMode, &TControl::SetBiDiMode)
        .Prop("Caption", &TControl::Caption, &TControl::SetCaption)
        .Prop("Color", &TControl::Color, &TControl::SetColor)
        .Prop("Cursor", &TControl::Cursor, &TControl::SetCursor)
        .Prop("Enabled", &TControl::Enabled, &TControl::SetEnabled)
        .Prop("Font", &TControl::Font, &TControl::SetFont)
        .Prop("Constraints", &TControl::Constraints, &TControl::SetConstraints)
        .Prop("DragKind", &TControl::DragKind, &TControl::SetDragKind)
        .Prop("Hint", &TControl::Hint, &TControl::SetHint)
        .Prop("ParentBiDiMode", &TControl::ParentBiDiMode, &TControl::SetParentBiDiMode)
        .Prop("ParentColor", &TControl::ParentColor, &TControl::SetParentColor)
        .Prop("ParentFont", &TControl::ParentFont, &TControl::SetParentFont)
        .Prop("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint)
        .Prop("PopupMenu", &TControl::PopupMenuComponent, &TControl::SetPopupMenuComponent)
        .Prop("ShowHint", &TControl::ShowHint, &TControl::SetShowHint)
        .Prop("Visible", &TControl::Visible, &TControl::SetVisible)
        .Prop("OnClick", &TControl::OnClick)
        .Prop("OnDblClick", &TControl::OnDblClick)
        .Prop("OnMouseDown", &TControl::OnMouseDown)
        .Prop("OnMouseMove", &TControl::OnMouseMove)
        .Prop("OnMouseUp", &TControl::OnMouseUp)
        .Prop("OnMouseWheel", &TControl::OnMouseWheel)
        .Prop("OnResize", &TControl::OnResize)
        .Message(WM_LBUTTONDOWN, &TControl::WMLButtonDown)
        .Message(WM_LBUTTONUP, &TControl::WMLButtonUp)
        .Message(WM_LBUTTONDBLCLK, &TControl::WMLButtonDblClk)
        .Message(WM_RBUTTONDOWN, &TControl::WMRButtonDown)
        .Message(WM_RBUTTONUP, &TControl::WMRButtonUp)
        .Message(WM_RBUTTONDBLCLK, &TControl::WMRButtonDblClk)
        .Message(WM_MBUTTONDOWN, &TControl::WMMButtonDown)
        .Message(WM_MBUTTONUP, &TControl::WMMButtonUp)
        .Message(WM_MOUSEMOVE, &TControl::WMMouseMove)
        .Message(WM_CANCELMODE, &TControl::WMCancelMode)
        .Message(WM_CONTEXTMENU, &TControl::WMContextMenu)
        .Message(CM_VISIBLECHANGED, &TControl::CMVisibleChanged)
        .Message(CM_ENABLEDCHANGED, &TControl::CMEnabledChanged)
        .Message(CM_COLORCHANGED, &TControl::CMColorChanged)
        .Message(CM_FONTCHANGED, &TControl::CMFontChanged)
        .Message(CM_PARENTCOLORCHANGED, &TControl::CMParentColorChanged)
        .Message(CM_PARENTFONTCHANGED, &TControl::CMParentFontChanged)
        .Message(CM_PARENTSHOWHINTCHANGED, &TControl::CMParentShowHintChanged)
        .Message(CM_PARENTBIDIMODECHANGED, &TControl::CMParentBiDiModeChanged)
        .Message(CM_HITTEST, &TControl::CMHitTest)
        .Message(CM_MOUSEWHEEL, &TControl::CMMouseWheel);
}

TControl::TControl(TComponent* AOwner)
    : TComponent(AOwner), font_(std::make_unique<TFont>()),
      constraints_(std::make_unique<TSizeConstraints>()) {
    // Messages pass through this closure, so code can replace it to see them first and call the
    // old one for the rest.
    WindowProc = MakeMethod(this, &TControl::WndProc);
    controlStyle_ = TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    font_->OnChange = [this](TObject*) { FontChanged(); };
    // Setting the present bounds again runs them through the new limits at once.
    constraints_->OnChange = [this](TObject*) { SetBounds(left_, top_, width_, height_); };
}

// Repeats the clean-up of BeforeDestruction for objects that are deleted without it. After a
// normal destruction parent_ is already null here, so the parent is not asked twice.
TControl::~TControl() {
    if (Application.Exists())
        Application->ControlDestroyed(this);
    if (g_captureControl == this)
        g_captureControl = nullptr;
    if (parent_ != nullptr)
        parent_->RemoveControl(this);
}

// Detaches the control while the object is still whole, so the messages sent on the way can still
// reach its handlers.
void TControl::BeforeDestruction() {
    if (Application.Exists())
        Application->ControlDestroyed(this);
    if (g_captureControl == this)
        SetCaptureControl(nullptr);
    TComponent::BeforeDestruction();
    if (parent_ != nullptr)
        parent_->RemoveControl(this);
}

// Calls the control directly, without a window or the message queue, so it works for graphic
// controls and before a handle exists. The result is 0 unless a handler sets one.
LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
    TMessage m{Msg, WParam, LParam, 0};
    if (WindowProc)
        WindowProc(m);
    else
        WndProc(m);
    return m.Result;
}

void TControl::WndProc(TMessage& Message) {
    if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST) {
        if (!controlStyle_.Contains(csDoubleClicks)) {
            switch (Message.Msg) {
            case WM_LBUTTONDBLCLK:
            case WM_RBUTTONDBLCLK:
            case WM_MBUTTONDBLCLK:
                // The distance from double-click to press is 2 for each of the three buttons
                // (0x203 to 0x201 for the left one), so one subtraction turns each of them into an
                // ordinary press.
                Message.Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
                break;
            }
        }
        switch (Message.Msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // Recorded before dispatch; WMCancelMode reads it to decide whether a release has to
            // be made up.
            controlState_.Include(csLButtonDown);
            break;
        case WM_LBUTTONUP:
            controlState_.Exclude(csLButtonDown);
            break;
        }
        if (Message.Msg != WM_MOUSEWHEEL)
            Application->HintMouseMessage(this, Message);
    }
    Dispatch(Message);
}

// Keeps the text for controls without a window, answering the same messages a real window would.
// GetTextLen, GetTextBuf and SetTextBuf depend on that.
void TControl::DefaultHandler(TMessage& Message) {
    switch (Message.Msg) {
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<char*>(Message.LParam);
        int size = int(Message.WParam);
        if (buffer == nullptr || size <= 0) {
            Message.Result = 0;
            break;
        }
        // One byte is kept for the terminator: "Button1" read into a buffer of 4 gives "But" and
        // the result 3.
        int n = std::min<int>(int(text_.size()), size - 1);
        std::memcpy(buffer, text_.data(), size_t(n));
        buffer[n] = '\0';
        Message.Result = n;
        break;
    }
    case WM_GETTEXTLENGTH:
        Message.Result = LRESULT(text_.size());
        break;
    case WM_SETTEXT: {
        const char* s = reinterpret_cast<const char*>(Message.LParam);
        text_ = s ? AnsiString(s) : AnsiString();
        Message.Result = 1;
        break;
    }
    default:
        break;
    }
}

TComponent* TControl::GetParentComponent() const {
    return parent_;
}

void TControl::SetParentComponent(TComponent* Value) {
    if (auto* w = dynamic_cast<TWinControl*>(Value))
        SetParent(w);
}

// The parent is set before the properties are read, while csReadingState holds back the showing of
// the window.
void TControl::BeginReadState(TComponent* Parent) {
    controlState_.Include(csReadingState);
    if (auto* w = dynamic_cast<TWinControl*>(Parent))
        SetParent(w);
}

void TControl::EndReadState() {
    controlState_.Exclude(csReadingState);
    // The Parent* setters send nothing while the control is being read, so the inherited colour,
    // font, hint flag and reading direction are fetched from the parent here.
    if (parent_ != nullptr) {
        Perform(CM_PARENTCOLORCHANGED, 0, 0);
        Perform(CM_PARENTFONTCHANGED, 0, 0);
        Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
        Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
    }
}

void TControl::SetParent(TWinControl* AParent) {
    if (parent_ == AParent)
        return;
    if (AParent == this)
        throw EInvalidOperation("A control cannot have itself as its parent");
    // The old parent lets go before the new one takes the control, so it is in one child list at a
    // time. The anchor base is then measured against the new parent.
    if (parent_ != nullptr)
        parent_->RemoveControl(this);
    if (AParent != nullptr) {
        AParent->InsertControl(this);
        UpdateAnchorRules();
    }
}

void TControl::SetName(const AnsiString& NewName) {
    TComponent* owner = Owner();
    // Decided before the name changes, because the caption follows the name just as long as the
    // two are still equal. During loading the stream supplies the caption, so it is left alone.
    bool changeText = controlStyle_.Contains(csSetCaption) && !ComponentState().Contains(csLoading) &&
                      Name() == Text() && (owner == nullptr || !owner->ComponentState().Contains(csLoading));
    TComponent::SetName(NewName);
    if (changeText)
        SetText(NewName);
}

void TControl::DefineProperties(TFiler* Filer) {
    TComponent::DefineProperties(Filer);
    // Written by form designers for their own use; read and dropped.
    Filer->DefineProperty(
        "DesignSize",
        [](TReader& r) {
            // The list has to be read to its end, whatever its length, so that the reader stands
            // at the next property afterwards.
            r.ReadListBegin();
            while (!r.EndOfList())
                r.ReadInteger();
            r.ReadListEnd();
        },
        nullptr, false);
    for (const char* name : {"ExplicitLeft", "ExplicitTop", "ExplicitWidth", "ExplicitHeight"})
        Filer->DefineProperty(
            name, [](TReader& r) { r.ReadInteger(); }, nullptr, false);
}

void TControl::Loaded() {
    TComponent::Loaded();
    // UpdateAnchorRules does nothing during loading, so the base for the anchors is taken here,
    // once the bounds have been read.
    UpdateAnchorRules();
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    // The menu can be freed before this control; dropping the pointer keeps it from dangling.
    // SetPopupMenuComponent asks for this notice.
    if (Operation == opRemove && AComponent == popupMenu_)
        popupMenu_ = nullptr;
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // Limits come first, so a request that they cut back to the present size counts as no change.
    constraints_->Constrain(AWidth, AHeight);
    if (ALeft == left_ && ATop == top_ && AWidth == width_ && AHeight == height_)
        return;
    // Marks the old place for repainting before the fields change; the Invalidate below then does
    // the same for the new place.
    InvalidateControl(visible_, false);
    left_ = ALeft;
    top_ = ATop;
    width_ = AWidth;
    height_ = AHeight;
    UpdateAnchorRules();
    Invalidate();
    Perform(WM_WINDOWPOSCHANGED, 0, 0);
    RequestAlign();
    if (!ComponentState().Contains(csLoading))
        Resize();
}

void TControl::SetAlignedBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // Holds the anchor base still while the layout moves the control. Each later parent size is
    // then computed from the original bounds, and the rounding of halves does not add up.
    anchorMove_ = true;
    try {
        SetBounds(ALeft, ATop, AWidth, AHeight);
    } catch (...) {
        anchorMove_ = false;
        throw;
    }
    anchorMove_ = false;
}

void TControl::UpdateBoundsRect(const TRect& R) {
    UpdateAnchorRules();
    left_ = R.left;
    top_ = R.top;
    width_ = R.Width();
    height_ = R.Height();
}

// Stores the bounds together with the parent's size at that moment; AnchoredBounds works from the
// difference to this pair. It has to run after each move that is not made by the layout itself.
void TControl::UpdateAnchorRules() {
    if (anchorMove_ || ComponentState().Contains(csLoading))
        return;
    anchorBounds_ = BoundsRect();
    if (parent_ == nullptr) {
        anchorParentSize_ = TSize(0, 0);
    } else if (parent_->HandleAllocated()) {
        TRect r = parent_->ClientRect();
        anchorParentSize_ = TSize(r.right, r.bottom);
    } else {
        // Without a window the real client area is unknown, so the outer size stands in.
        // CreateHandle measures again for each child once the window exists.
        anchorParentSize_ = TSize(parent_->Width(), parent_->Height());
    }
}

// Works out where the anchors put the control for a given parent size. Each axis is handled alone:
// both sides stretch, the far side moves, neither side moves by half the change.
TRect TControl::AnchoredBounds(int ParentWidth, int ParentHeight) const {
    TRect r = anchorBounds_;
    // No parent size has been recorded yet, so there is nothing to measure a change from and the
    // control stays where it is.
    if (anchorParentSize_.cx <= 0 && anchorParentSize_.cy <= 0)
        return BoundsRect();
    int dx = ParentWidth - anchorParentSize_.cx;
    int dy = ParentHeight - anchorParentSize_.cy;
    bool left = anchors_.Contains(akLeft), right = anchors_.Contains(akRight);
    bool top = anchors_.Contains(akTop), bottom = anchors_.Contains(akBottom);
    // With a parent grown from 200 to 260 (dx 60), a control at 10..60 becomes 10..120 with both
    // anchors, 70..120 with akRight alone, and 40..90 with neither.
    if (right && left)
        r.right += dx;
    else if (right)
        r.Offset(dx, 0);
    else if (!left)
        r.Offset(dx / 2, 0);
    if (bottom && top)
        r.bottom += dy;
    else if (bottom)
        r.Offset(0, dy);
    else if (!top)
        r.Offset(0, dy / 2);
    return r;
}

TRect TControl::ClientRect() {
    return TRect(0, 0, width_, height_);
}

void TControl::SetClientWidth(int Value) {
    TRect c = ClientRect();
    // Outer minus client width is what the frame takes. A control 110 wide with a client width of
    // 100 and Value 200 gets 210.
    SetBounds(left_, top_, width_ - c.right + Value, height_);
}

void TControl::SetClientHeight(int Value) {
    TRect c = ClientRect();
    SetBounds(left_, top_, width_, height_ - c.bottom + Value);
}

// Adds the offsets up to the nearest parent with a window, which asks Windows for its own origin.
// A control without a parent has no place on the screen, hence the exception.
TPoint TControl::ClientOrigin() {
    if (parent_ == nullptr)
        throw EInvalidOperation("Control '" + Name() + "' has no parent window");
    TPoint p = parent_->ClientOrigin();
    return TPoint(p.x + left_, p.y + top_);
}

TPoint TControl::ClientToScreen(const TPoint& Point) {
    TPoint o = ClientOrigin();
    return TPoint(Point.x + o.x, Point.y + o.y);
}

TPoint TControl::ScreenToClient(const TPoint& Point) {
    TPoint o = ClientOrigin();
    return TPoint(Point.x - o.x, Point.y - o.y);
}

void TControl::SetAlign(TAlign Value) {
    if (Value == align_)
        return;
    TAlign old = align_;
    align_ = Value;
    // Choosing an alignment replaces the anchors with the edges the control will touch; alNone and
    // alCustom get the left and top pair. Anchors set earlier are lost, so set Align first.
    anchors_ = TAnchors{akLeft, akTop};
    if (Value == alClient)
        anchors_ = TAnchors{akLeft, akTop, akRight, akBottom};
    else if (Value == alTop)
        anchors_ = TAnchors{akLeft, akTop, akRight};
    else if (Value == alBottom)
        anchors_ = TAnchors{akLeft, akRight, akBottom};
    else if (Value == alLeft)
        anchors_ = TAnchors{akLeft, akTop, akBottom};
    else if (Value == alRight)
        anchors_ = TAnchors{akTop, akRight, akBottom};
    (void)old;
    RequestAlign();
}

void TControl::SetAnchors(TAnchors Value) {
    if (Value == anchors_)
        return;
    anchors_ = Value;
    // The new anchors count from the present position and parent size, not from those at the time
    // of an older change.
    UpdateAnchorRules();
}

void TControl::RequestAlign() {
    if (parent_ != nullptr)
        parent_->AlignControl(this);
}

void TControl::Resize() {
    if (OnResize)
        OnResize(this);
}

void TControl::SetVisible(bool Value) {
    if (Value == visible_)
        return;
    VisibleChanging();
    visible_ = Value;
    Perform(CM_VISIBLECHANGED, Value ? 1 : 0, 0);
    // Hidden controls take no part in alignment, so the aligned siblings have to be laid out again
    // when one appears or goes.
    RequestAlign();
}

// Shows the parents first, since a control cannot appear inside a hidden one.
void TControl::Show() {
    if (parent_ != nullptr)
        parent_->Show();
    SetVisible(true);
}

void TControl::Hide() {
    SetVisible(false);
}

// Looks at the Visible flags of the control and its parents; it does not ask whether windows exist
// or are covered.
bool TControl::IsVisibleOnScreen() const {
    for (const TControl* c = this; c != nullptr; c = c->parent_)
        if (!c->visible_)
            return false;
    return true;
}

void TControl::SetEnabled(bool Value) {
    if (Value == enabled_)
        return;
    enabled_ = Value;
    Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetColor(TColor Value) {
    // Setting the colour the control already has still matters while it follows its parent: it
    // cuts the link, though no change message is sent.
    if (Value == color_ && !parentColor_)
        return;
    bool changed = Value != color_;
    color_ = Value;
    parentColor_ = false;
    if (changed)
        Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool Value) {
    if (Value == parentColor_)
        return;
    parentColor_ = Value;
    // The handler copies the parent's colour when the flag is now set and ignores the message when
    // it is not. During reading this waits for EndReadState.
    if (parent_ != nullptr && !ComponentState().Contains(csReading))
        Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

// Any change to the font ends the link to the parent's font. CMParentFontChanged, which changes it
// on the parent's behalf, sets the flag again afterwards.
void TControl::FontChanged() {
    parentFont_ = false;
    Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetParentFont(bool Value) {
    if (Value == parentFont_)
        return;
    parentFont_ = Value;
    if (parent_ != nullptr && !ComponentState().Contains(csReading))
        Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TControl::SetShowHint(bool Value) {
    if (Value == showHint_ && !parentShowHint_)
        return;
    showHint_ = Value;
    parentShowHint_ = false;
    // The children that follow their parent's setting take the new value from this control when
    // they get the message.
    if (auto* w = dynamic_cast<TWinControl*>(this))
        w->NotifyControls(CM_PARENTSHOWHINTCHANGED);
}

void TControl::SetParentShowHint(bool Value) {
    if (Value == parentShowHint_)
        return;
    parentShowHint_ = Value;
    if (parent_ != nullptr && !ComponentState().Contains(csReading))
        Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
}

void TControl::SetCursor(TCursor Value) {
    if (Value == cursor_)
        return;
    cursor_ = Value;
    Perform(CM_CURSORCHANGED, 0, 0);
}

void TControl::SetPopupMenuComponent(TComponent* Value) {
    if (Value == popupMenu_)
        return;
    if (Value != nullptr) {
        // Only a popup menu will do; the menu unit's class name is the test, as this unit cannot see it.
        bool menu = false;
        for (TClass c = Value->ClassType(); c != nullptr; c = c->Parent)
            if (c->ClassName == "TPopupMenu")
                menu = true;
        if (!menu)
            throw EInvalidOperation("PopupMenu must be a TPopupMenu");
        // Asks to be told when the menu is freed, so that Notification can clear the pointer.
        Value->FreeNotification(this);
    }
    popupMenu_ = Value;
}

void TControl::SetBiDiMode(TBiDiMode Value) {
    if (Value == biDiMode_)
        return;
    biDiMode_ = Value;
    parentBiDiMode_ = false;
    Perform(CM_BIDIMODECHANGED, 0, 0);
}

void TControl::SetParentBiDiMode(bool Value) {
    if (Value == parentBiDiMode_)
        return;
    parentBiDiMode_ = Value;
    if (parent_ != nullptr && !ComponentState().Contains(csReading))
        Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
}

int TControl::GetTextLen() const {
    // The text is read through messages even in const methods, because it may live in the window,
    // in text_ or in a handler of a descendant.
    return int(const_cast<TControl*>(this)->Perform(WM_GETTEXTLENGTH, 0, 0));
}

int TControl::GetTextBuf(char* Buffer, int BufSize) const {
    return int(
        const_cast<TControl*>(this)->Perform(WM_GETTEXT, WPARAM(BufSize), reinterpret_cast<LPARAM>(Buffer)));
}

void TControl::SetTextBuf(const char* Buffer) {
    Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Buffer));
    Perform(CM_TEXTCHANGED, 0, 0);
}

AnsiString TControl::Text() const {
    int len = GetTextLen();
    if (len <= 0)
        return AnsiString();
    // The extra byte takes the terminator that WM_GETTEXT writes. The copied count is then
    // clamped, since the text may turn out shorter than the announced length.
    AnsiString s(size_t(len) + 1, '\0');
    int got = GetTextBuf(s.data(), len + 1);
    s.resize(size_t(std::max(0, std::min(got, len))));
    return s;
}

void TControl::SetText(const AnsiString& Value) {
    // Equal text is not sent again, which spares the control a change message and a repaint.
    if (Text() == Value)
        return;
    SetTextBuf(Value.c_str());
}

// A graphic control has no window of its own, so its rectangle in the parent's window is marked.
// The background is erased too, unless the control or the parent covers it completely by itself.
void TControl::InvalidateControl(bool IsVisible, bool IsOpaque) {
    if (!IsVisible || parent_ == nullptr || !parent_->HandleAllocated())
        return;
    TRect r = BoundsRect();
    InvalidateRect(parent_->Handle(), &r,
                   !(IsOpaque || parent_->controlStyle_.Contains(csOpaque)) ? TRUE : FALSE);
}

void TControl::Invalidate() {
    InvalidateControl(visible_, controlStyle_.Contains(csOpaque));
}

void TControl::Update() {
    if (parent_ != nullptr)
        parent_->Update();
}

void TControl::Repaint() {
    if (!visible_ || parent_ == nullptr || !parent_->HandleAllocated())
        return;
    // An opaque control can be drawn at once, as nothing of the parent shows through. Painting
    // starts with this control so that the graphic siblings above it are redrawn as well, clipped
    // to its rectangle. Others need the parent's background first and go through invalidation.
    if (controlStyle_.Contains(csOpaque)) {
        HDC dc = GetDC(parent_->Handle());
        SaveDC(dc);
        IntersectClipRect(dc, left_, top_, left_ + width_, top_ + height_);
        parent_->PaintControls(dc, this);
        RestoreDC(dc, -1);
        ReleaseDC(parent_->Handle(), dc);
    } else {
        Invalidate();
        Update();
    }
}

// The end of the list is the top: PaintControls paints it last and ControlAtPos tries it first.
void TControl::SetZOrder(bool TopMost) {
    if (parent_ == nullptr)
        return;
    auto& list = parent_->controls_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end())
        return;
    list.erase(it);
    if (TopMost)
        list.push_back(this);
    else
        list.insert(list.begin(), this);
    Invalidate();
}

bool TControl::MouseCapture() const {
    return GetCaptureControl() == this;
}

void TControl::SetMouseCapture(bool Value) {
    if (Value == MouseCapture())
        return;
    SetCaptureControl(Value ? this : nullptr);
}

HDC TControl::GetDeviceContext(HWND& WindowHandle) {
    if (parent_ == nullptr)
        throw EInvalidOperation("Control '" + Name() + "' has no parent window");
    HDC dc = parent_->GetDeviceContext(WindowHandle);
    // The DC belongs to the parent's window. Moving its origin and clipping it lets the control
    // draw from (0, 0) without reaching its neighbours.
    SetViewportOrgEx(dc, left_, top_, nullptr);
    IntersectClipRect(dc, 0, 0, width_, height_);
    return dc;
}

// Tells the active control of each active form on the way up that the mouse was used elsewhere, so
// it can close something like an open list. Sender lets it recognise its own click.
void TControl::SendCancelMode(TControl* Sender) {
    for (TControl* c = this; c != nullptr; c = c->parent_) {
        auto* form = dynamic_cast<TCustomForm*>(c);
        if (form != nullptr && form->Active() && form->ActiveControl() != nullptr)
            form->ActiveControl()->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(Sender));
    }
}

void TControl::Click() {
    if (OnClick)
        OnClick(this);
}

void TControl::DblClick() {
    if (OnDblClick)
        OnDblClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseDown)
        OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseUp)
        OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
    if (OnMouseMove)
        OnMouseMove(this, Shift, X, Y);
}

bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    // Without a handler the wheel counts as unhandled, and CMMouseWheel passes it on to the
    // parent.
    bool handled = false;
    if (OnMouseWheel)
        OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
    return handled;
}

void TControl::DoMouseDown(TWMMouse& Message, TMouseButton Button, TShiftState Shift) {
    if (controlStyle_.Contains(csNoStdEvents))
        return;
    // Shift brings in what the message flags cannot say, such as ssDouble.
    MouseDown(Button, KeysToShiftState(WORD(Message.Keys())) + Shift, Message.XPos(), Message.YPos());
}

void TControl::DoMouseUp(TWMMouse& Message, TMouseButton Button) {
    if (controlStyle_.Contains(csNoStdEvents))
        return;
    MouseUp(Button, KeysToShiftState(WORD(Message.Keys())), Message.XPos(), Message.YPos());
}

void TControl::WMLButtonDown(TWMMouse& Message) {
    // Other controls give up their temporary state first, then the window class sees the press,
    // and then the capture is taken. OnMouseDown runs last and finds all that in place.
    SendCancelMode(this);
    DefaultHandler(Message);
    if (controlStyle_.Contains(csCaptureMouse))
        SetMouseCapture(true);
    if (controlStyle_.Contains(csClickEvents))
        controlState_.Include(csClicked);
    DoMouseDown(Message, mbLeft, TShiftState());
}

void TControl::WMLButtonUp(TWMMouse& Message) {
    DefaultHandler(Message);
    // The capture is released before Click runs, so a handler that opens a dialog does not do so
    // with the mouse still captured.
    if (controlStyle_.Contains(csCaptureMouse))
        SetMouseCapture(false);
    // A click is a press and a release on the same control: the flag comes from WMLButtonDown, and
    // a release outside the client area drops it without a Click. The flag is cleared first, so a
    // nested message cannot fire it again.
    if (controlState_.Contains(csClicked)) {
        controlState_.Exclude(csClicked);
        if (ClientRect().Contains(Message.Pos()))
            Click();
    }
    DoMouseUp(Message, mbLeft);
}

void TControl::WMLButtonDblClk(TWMMouse& Message) {
    SendCancelMode(this);
    DefaultHandler(Message);
    if (controlStyle_.Contains(csCaptureMouse))
        SetMouseCapture(true);
    if (controlStyle_.Contains(csClickEvents))
        DblClick();
    DoMouseDown(Message, mbLeft, TShiftState{ssDouble});
}

void TControl::WMRButtonDown(TWMMouse& Message) {
    DefaultHandler(Message);
    DoMouseDown(Message, mbRight, TShiftState());
}

void TControl::WMRButtonUp(TWMMouse& Message) {
    DefaultHandler(Message);
    DoMouseUp(Message, mbRight);
}

void TControl::WMRButtonDblClk(TWMMouse& Message) {
    DefaultHandler(Message);
    DoMouseDown(Message, mbRight, TShiftState{ssDouble});
}

void TControl::WMMButtonDown(TWMMouse& Message) {
    DefaultHandler(Message);
    DoMouseDown(Message, mbMiddle, TShiftState());
}

void TControl::WMMButtonUp(TWMMouse& Message) {
    DefaultHandler(Message);
    DoMouseUp(Message, mbMiddle);
}

void TControl::WMMouseMove(TWMMouse& Message) {
    DefaultHandler(Message);
    if (!controlStyle_.Contains(csNoStdEvents))
        MouseMove(KeysToShiftState(WORD(Message.Keys())), Message.XPos(), Message.YPos());
}

void TControl::WMCancelMode(TMessage&) {
    if (MouseCapture()) {
        SetMouseCapture(false);
        // Makes up a release at (-1, -1), outside the client area: the pressed state is cleared
        // and OnMouseUp fires, but no Click does.
        if (controlState_.Contains(csLButtonDown))
            Perform(WM_LBUTTONUP, 0, PointToLParam(TPoint(-1, -1)));
    }
}

void TControl::WMContextMenu(TWMContextMenu& Message) {
    if (Message.Result != 0)
        return;
    TPoint pt(Message.XPos(), Message.YPos());
    // Windows sends (-1, -1) when the menu was asked for from the keyboard, so there is no mouse
    // position to test.
    bool invalid = pt.x == -1 && pt.y == -1;
    if (!invalid) {
        TPoint local = ScreenToClient(pt);
        // A right click on the frame or a scroll bar is not meant for the popup menu and goes to
        // the default handling.
        if (!ClientRect().Contains(local)) {
            DefaultHandler(Message);
            return;
        }
    }
    if (popupMenu_ != nullptr && detail::PopupMenuHook) {
        SendCancelMode(nullptr);
        // A menu asked for from the keyboard opens at the control's top left corner.
        if (invalid)
            pt = ClientToScreen(TPoint(0, 0));
        if (detail::PopupMenuHook(popupMenu_, this, pt.x, pt.y))
            Message.Result = 1;
    }
    if (Message.Result == 0)
        DefaultHandler(Message);
}

void TControl::CMVisibleChanged(TMessage&) {
    // Visibility is passed as true on purpose: a control that has just been hidden still has to
    // have its old place repainted. A hidden control also counts as not opaque, so the background
    // there is erased.
    InvalidateControl(true, visible_ && controlStyle_.Contains(csOpaque));
}

void TControl::CMEnabledChanged(TMessage&) {
    Invalidate();
}

void TControl::CMColorChanged(TMessage&) {
    Invalidate();
}

void TControl::CMFontChanged(TMessage&) {
    Invalidate();
}

void TControl::CMParentColorChanged(TMessage& Message) {
    if (!parentColor_)
        return;
    // A nonzero WParam means that LParam carries the colour itself; otherwise the parent is asked.
    TColor c = Message.WParam != 0 ? TColor(int32_t(Message.LParam)) : parent_ ? parent_->Color() : color_;
    SetColor(c);
    // SetColor clears the flag, as for any colour set directly, so the link to the parent is
    // restored here. The font, hint and reading direction handlers below do likewise.
    parentColor_ = true;
}

void TControl::CMParentFontChanged(TMessage& Message) {
    if (!parentFont_)
        return;
    TFont* f = Message.WParam != 0 ? reinterpret_cast<TFont*>(Message.LParam)
               : parent_           ? parent_->Font()
                                   : nullptr;
    // With no parent and no font in the message, the control keeps the font it has.
    if (f != nullptr)
        SetFont(f);
    parentFont_ = true;
}

void TControl::CMParentShowHintChanged(TMessage&) {
    if (!parentShowHint_ || parent_ == nullptr)
        return;
    SetShowHint(parent_->ShowHint());
    parentShowHint_ = true;
}

void TControl::CMParentBiDiModeChanged(TMessage&) {
    if (!parentBiDiMode_ || parent_ == nullptr)
        return;
    SetBiDiMode(parent_->BiDiMode());
    parentBiDiMode_ = true;
}

void TControl::CMHitTest(TMessage& Message) {
    // Any nonzero answer claims the point. A descendant that answers 0 lets ControlAtPos go on to
    // the controls beneath.
    Message.Result = HTCLIENT;
}

void TControl::CMMouseWheel(TCMMouseWheel& Message) {
    Message.Result = 0;
    TShiftState shift = TShiftState::FromMask(Message.ShiftState());
    if (DoMouseWheel(shift, Message.WheelDelta(), TPoint(Message.XPos(), Message.YPos())))
        Message.Result = 1;
    else if (parent_ != nullptr)
        Message.Result = parent_->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
}

// ---------------------------------------------------------------------------------------------------------
// TWinControl

LRESULT CALLBACK InitWndProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam) {
    // The window procedure that classes are registered with. It serves the first message of a new
    // window: it ties window and control together, swaps in the control's own procedure, and
    // passes that first message on.
    TWinControl* control = g_creationControl;
    if (control == nullptr)
        return DefWindowProcA(Window, Msg, WParam, LParam);
    // Cleared at once, so that a further window created from inside the coming messages is not
    // taken for this control's.
    g_creationControl = nullptr;
    // Set before CreateWindowEx returns, because handlers already run for the messages sent during
    // creation.
    control->handle_ = Window;
    SetWindowLongPtrA(Window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(control->objectInstance_));
    // A child without an id gets its handle as its id, which keeps siblings apart; WMMeasureItem
    // finds a child by its id.
    if ((GetWindowLongA(Window, GWL_STYLE) & WS_CHILD) && GetWindowLongPtrA(Window, GWLP_ID) == 0)
        SetWindowLongPtrA(Window, GWLP_ID, reinterpret_cast<LONG_PTR>(Window));
    SetPropA(Window, kControlProp, control);
    return CallWindowProcA(control->objectInstance_, Window, Msg, WParam, LParam);
}

// Binds the window messages, and gives several messages that TControl already handles a version
// for windows. WM_CHARTOITEM shares the handler of WM_VKEYTOITEM, as both carry the list's window
// in LParam.
void TWinControl::DescribeClass(TClassBuilder<TWinControl>& c) {
    c.Prop("BorderWidth", &TWinControl::BorderWidth, &TWinControl::SetBorderWidth)
        .Prop("DoubleBuffered", &TWinControl::DoubleBuffered, &TWinControl::SetDoubleBuffered)
        .Prop("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder)
        .Prop("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop)
        .Prop("OnEnter", &TWinControl::OnEnter)
        .Prop("OnExit", &TWinControl::OnExit)
        .Prop("OnKeyDown", &TWinControl::OnKeyDown)
        .Prop("OnKeyPress", &TWinControl::OnKeyPress)
        .Prop("OnKeyUp", &TWinControl::OnKeyUp)
        .Message(WM_PAINT, &TWinControl::WMPaint)
        .Message(WM_PRINTCLIENT, &TWinControl::WMPrintClient)
        .Message(WM_GETMINMAXINFO, &TWinControl::WMGetMinMaxInfo)
        .Message(WM_WINDOWPOSCHANGING, &TWinControl::WMWindowPosChanging)
        .Message(WM_ERASEBKGND, &TWinControl::WMEraseBkgnd)
        .Message(WM_NCCALCSIZE, &TWinControl::WMNCCalcSize)
        .Message(WM_NCPAINT, &TWinControl::WMNCPaint)
        .Message(WM_NCDESTROY, &TWinControl::WMNCDestroy)
        .Message(WM_WINDOWPOSCHANGED, &TWinControl::WMWindowPosChanged)
        .Message(WM_SIZE, &TWinControl::WMSize)
        .Message(WM_COMMAND, &TWinControl::WMCommand)
        .Message(WM_NOTIFY, &TWinControl::WMNotify)
        .Message(WM_DRAWITEM, &TWinControl::WMDrawItem)
        .Message(WM_MEASUREITEM, &TWinControl::WMMeasureItem)
        .Message(WM_DELETEITEM, &TWinControl::WMDeleteItem)
        .Message(WM_COMPAREITEM, &TWinControl::WMCompareItem)
        .Message(WM_VKEYTOITEM, &TWinControl::WMVKeyToItem)
        .Message(WM_CHARTOITEM, &TWinControl::WMVKeyToItem)
        .Message(WM_HSCROLL, &TWinControl::WMHScroll)
        .Message(WM_VSCROLL, &TWinControl::WMVScroll)
        .Message(WM_KEYDOWN, &TWinControl::WMKeyDown)
        .Message(WM_SYSKEYDOWN, &TWinControl::WMSysKeyDown)
        .Message(WM_KEYUP, &TWinControl::WMKeyUp)
        .Message(WM_SYSKEYUP, &TWinControl::WMSysKeyUp)
        .Message(WM_CHAR, &TWinControl::WMChar)
        .Message(WM_SETCURSOR, &TWinControl::WMSetCursor)
        .Message(WM_MOUSEWHEEL, &TWinControl::WMMouseWheel)
        .Message(WM_MOUSELEAVE, &TWinControl::WMMouseLeave)
        .Message(CN_KEYDOWN, &TWinControl::CNKeyDown)
        .Message(CN_KEYUP, &TWinControl::CNKeyUp)
        .Message(CN_CHAR, &TWinControl::CNChar)
        .Message(CN_SYSKEYDOWN, &TWinControl::CNSysKeyDown)
        .Message(CN_SYSCHAR, &TWinControl::CNSysChar)
        .Message(CM_ENABLEDCHANGED, &TWinControl::CMEnabledChanged)
        .Message(CM_VISIBLECHANGED, &TWinControl::CMVisibleChanged)
        .Message(CM_SHOWINGCHANGED, &TWinControl::CMShowingChanged)
        .Message(CM_COLORCHANGED, &TWinControl::CMColorChanged)
        .Message(CM_FONTCHANGED, &TWinControl::CMFontChanged)
        .Message(CM_RECREATEWND, &TWinControl::CMRecreateWnd)
        .Message(CM_INVALIDATE, &TWinControl::CMInvalidate)
        .Message(CM_ENTER, &TWinControl::CMEnter)
        .Message(CM_EXIT, &TWinControl::CMExit)
        .Message(CM_FOCUSCHANGED, &TWinControl::CMFocusChanged)
        .Message(CM_CHILDKEY, &TWinControl::CMChildKey)
        .Message(CM_DIALOGKEY, &TWinControl::CMDialogKey)
        .Message(CM_DIALOGCHAR, &TWinControl::CMDialogChar)
        .Message(CM_TEXTCHANGED, &TWinControl::CMTextChanged);
}

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner), brush_(std::make_unique<TBrush>()) {
    // Gives the control a window procedure of its own that leads to ObjectWndProc with this
    // object. It has to outlive the window, so the destructor frees it last.
    objectInstance_ = MakeObjectInstance(&TWinControl::ObjectWndProc, this);
    brush_->SetColor(Color());
}

TWinControl::~TWinControl() {
    // Reached without BeforeDestruction (plain delete): the window and the children go here, and no
    // message reaches the half-destroyed object any more.
    if (parent_ != nullptr)
        parent_->Remove(this);
    if (handle_ != nullptr) {
        HWND h = handle_;
        RemovePropA(h, kControlProp);
        // From here the messages of DestroyWindow go to the default procedure instead of this
        // object.
        SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProcA));
        handle_ = nullptr;
        DestroyWindow(h);
    }
    while (!winControls_.empty() || !controls_.empty()) {
        TControl* child =
            !winControls_.empty() ? static_cast<TControl*>(winControls_.back()) : controls_.back();
        // Taking the child off the lists first keeps its own destructor from calling back into
        // this object, and lets the loop come to an end.
        Remove(child);
        child->parent_ = nullptr;
        child->Free();
    }
    if (objectInstance_ != nullptr)
        FreeObjectInstance(objectInstance_);
}

void TWinControl::BeforeDestruction() {
    Destroying();
    // The form forgets the control as its focused or active one while the parent links still lead
    // to that form.
    if (parent_ != nullptr)
        RemoveFocus(true);
    // Destroying this window takes the child windows with it; each child drops its handle in
    // WMNCDestroy and is freed as an object afterwards.
    if (handle_ != nullptr)
        DestroyWindowHandle();
    // The children this control is parent of go first, the last first; then the owned components.
    while (ControlCount() > 0) {
        TControl* child = Controls(ControlCount() - 1);
        Remove(child);
        child->parent_ = nullptr;
        child->Free();
    }
    TControl::BeforeDestruction();
}

LRESULT TWinControl::ObjectWndProc(void* Object, HWND, UINT Msg, WPARAM WParam, LPARAM LParam) {
    TMessage m{Msg, WParam, LParam, 0};
    static_cast<TWinControl*>(Object)->MainWndProc(m);
    return m.Result;
}

void TWinControl::MainWndProc(TMessage& Message) {
    try {
        if (WindowProc)
            WindowProc(Message);
        else
            WndProc(Message);
    } catch (...) {
        // An exception must not travel through the system code that called this procedure, so it
        // ends here and the application reports it.
        Application->HandleException(this);
    }
    // DCs that canvases fetched during the message are given back after it, unless their canvas is
    // locked, so they are not held between messages.
    FreeDeviceContexts();
}

HWND TWinControl::Handle() {
    HandleNeeded();
    return handle_;
}

// Creates the windows from the top down, because a child window needs its parent's handle. Calling
// it again does nothing.
void TWinControl::HandleNeeded() {
    if (handle_ != nullptr)
        return;
    if (parent_ != nullptr)
        parent_->HandleNeeded();
    CreateHandle();
}

void TWinControl::SetParentWindow(HWND Value) {
    // Has no effect on a control that has a parent control. An existing window is moved when both
    // the old and the new parent window are set; otherwise it is destroyed, and UpdateControlState
    // makes it again if it should show.
    if (parent_ == nullptr && parentWindow_ != Value) {
        if (handle_ != nullptr && Value != nullptr && parentWindow_ != nullptr) {
            parentWindow_ = Value;
            ::SetParent(handle_, Value);
        } else {
            DestroyHandle();
            parentWindow_ = Value;
        }
        UpdateControlState();
    }
}

void TWinControl::CreateParams(TCreateParams& Params) {
    // Starts from clean values, so descendants call the inherited method first and change the
    // result afterwards.
    Params = TCreateParams();
    // text_ holds the caption while there is no window; DestroyWnd puts it there for the next one.
    Params.Caption = text_;
    Params.Style = WS_CHILD | WS_CLIPSIBLINGS;
    if (controlStyle_.Contains(csAcceptsControls)) {
        Params.Style |= WS_CLIPCHILDREN;
        Params.ExStyle |= WS_EX_CONTROLPARENT;
    }
    // At design time the window stays enabled even if the control is not.
    if (!ComponentState().Contains(csDesigning) && !Enabled())
        Params.Style |= WS_DISABLED;
    if (tabStop_)
        Params.Style |= WS_TABSTOP;
    Params.X = left_;
    Params.Y = top_;
    Params.Width = width_;
    Params.Height = height_;
    // Asking for the parent's Handle creates the parent's window if it does not exist yet.
    Params.WndParent = parent_ ? parent_->Handle() : parentWindow_;
    Params.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    Params.WindowClass.lpfnWndProc = DefWindowProcA;
    Params.WindowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    Params.WindowClass.hbrBackground = nullptr;
    Params.WinClassName = ClassName();
}

// Bases the window class on a system class: its settings and window procedure are copied, and
// CreateWnd then registers them under the control's own class name. An unknown name leaves the
// parameters nearly as they were.
void TWinControl::CreateSubClass(TCreateParams& Params, const char* ControlClassName) {
    if (ControlClassName == nullptr)
        return;
    HINSTANCE saved = Params.WindowClass.hInstance;
    WNDCLASSA wc{};
    if (GetClassInfoA(nullptr, ControlClassName, &wc))
        Params.WindowClass = wc;
    Params.WindowClass.hInstance = saved;
    // The copy is a private class, so the global flag goes, as do the flags for special device
    // contexts; painting here fetches and releases DCs as needed.
    Params.WindowClass.style =
        (Params.WindowClass.style & ~UINT(CS_OWNDC | CS_CLASSDC | CS_PARENTDC | CS_GLOBALCLASS)) |
        CS_VREDRAW | CS_HREDRAW;
}

void TWinControl::CreateWindowHandle(const TCreateParams& Params) {
    HWND h = CreateWindowExA(Params.ExStyle, Params.WinClassName.c_str(), Params.Caption.c_str(),
                             Params.Style, Params.X, Params.Y, Params.Width, Params.Height, Params.WndParent,
                             nullptr, Params.WindowClass.hInstance, Params.Param);
    if (h != nullptr)
        handle_ = h;
}

void TWinControl::CreateWnd() {
    TCreateParams params;
    CreateParams(params);
    // A child window needs a parent. While the owner is being read its window stands in; otherwise
    // this is an error of use.
    if (params.WndParent == nullptr && (params.Style & WS_CHILD)) {
        auto* ownerWin = dynamic_cast<TWinControl*>(Owner());
        if (ownerWin != nullptr && Owner()->ComponentState().Contains(csReading))
            params.WndParent = ownerWin->Handle();
        else
            throw EInvalidOperation("Control '" + Name() + "' has no parent window");
    }
    // Keeps the procedure of the underlying class. DefaultHandler calls it, which is how a wrapped
    // system control keeps its behaviour.
    defWndProc_ = params.WindowClass.lpfnWndProc;
    WNDCLASSA existing{};
    bool registered =
        GetClassInfoA(params.WindowClass.hInstance, params.WinClassName.c_str(), &existing) != FALSE;
    // The class has to lead to InitWndProc, or the new window would not find its control. A class
    // of the same name with another procedure is registered anew.
    if (!registered || existing.lpfnWndProc != InitWndProc) {
        if (registered)
            UnregisterClassA(params.WinClassName.c_str(), params.WindowClass.hInstance);
        WNDCLASSA wc = params.WindowClass;
        wc.lpfnWndProc = InitWndProc;
        wc.lpszClassName = params.WinClassName.c_str();
        if (RegisterClassA(&wc) == 0)
            throw EOutOfResources("Cannot register the window class " + params.WinClassName);
    }
    // InitWndProc takes the control from here during CreateWindowEx. It is cleared on each way
    // out, in case the creation failed before the first message came.
    g_creationControl = this;
    try {
        CreateWindowHandle(params);
    } catch (...) {
        g_creationControl = nullptr;
        throw;
    }
    g_creationControl = nullptr;
    if (handle_ == nullptr)
        throw EOutOfResources("Error creating window");
    // From now on the window owns the text and answers WM_GETTEXT itself.
    text_.clear();
    // Windows may have given another size than the one asked for, so the real bounds are read
    // back.
    UpdateBounds();
    // A new window begins with the system font and has to be told the control's.
    Perform(WM_SETFONT, reinterpret_cast<WPARAM>(Font()->Handle()), 1);
}

void TWinControl::CreateHandle() {
    if (handle_ != nullptr)
        return;
    // Painting code checks it to hold back while the window is being made.
    controlState_.Include(csCreating);
    try {
        CreateWnd();
    } catch (...) {
        controlState_.Exclude(csCreating);
        throw;
    }
    controlState_.Exclude(csCreating);
    SetPropA(handle_, kControlProp, this);
    // Puts the window right below the next sibling that has one, so the order on screen follows
    // the child list and not the order of creation.
    if (parent_ != nullptr)
        SetWindowPos(handle_, parent_->PrecedingWindow(this), 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The anchor bases were measured against the outer size while there was no window; now the
    // client area is known.
    for (int i = 0; i < ControlCount(); ++i)
        Controls(i)->UpdateAnchorRules();
    // The children are placed against the client area the window really has.
    Realign();
}

void TWinControl::DestroyWnd() {
    // Fetched while the window still has it; the next CreateParams hands it on, so the caption
    // survives a recreation.
    text_ = Text();
    FreeDeviceContexts();
    DestroyWindowHandle();
}

void TWinControl::DestroyWindowHandle() {
    // Keeps WMWindowPosChanged from reading bounds from a window on its way out, so the stored
    // ones remain for the next window.
    controlState_.Include(csDestroyingHandle);
    // A local copy is needed, as WMNCDestroy clears handle_ during DestroyWindow.
    HWND h = handle_;
    if (h != nullptr) {
        DestroyWindow(h);
        RemovePropA(h, kControlProp);
    }
    controlState_.Exclude(csDestroyingHandle);
    handle_ = nullptr;
    showing_ = false;
}

void TWinControl::DestroyHandle() {
    if (handle_ == nullptr)
        return;
    // The children go first, each through its own DestroyWnd, so their texts are saved before the
    // parent's window would take theirs along.
    for (TWinControl* c : winControls_)
        c->DestroyHandle();
    DestroyWnd();
}

void TWinControl::RecreateWnd() {
    if (handle_ != nullptr)
        Perform(CM_RECREATEWND, 0, 0);
}

void TWinControl::CMRecreateWnd(TMessage&) {
    bool wasFocused = Focused();
    controlState_.Include(csRecreating);
    try {
        DestroyHandle();
        // Makes the window again, and those of the visible children, provided the parents are
        // showing. A hidden control gets its window back when it is next needed.
        UpdateControlState();
    } catch (...) {
        controlState_.Exclude(csRecreating);
        throw;
    }
    controlState_.Exclude(csRecreating);
    if (wasFocused && handle_ != nullptr)
        ::SetFocus(handle_);
}

void TWinControl::DefaultHandler(TMessage& Message) {
    // Without a window there is no class procedure to call, so the text messages are answered from
    // text_.
    if (handle_ == nullptr) {
        TControl::DefaultHandler(Message);
        return;
    }
    // The parent gets the first chance, so a control without a menu of its own shows its parent's.
    if (Message.Msg == WM_CONTEXTMENU && parent_ != nullptr) {
        Message.Result = parent_->Perform(Message.Msg, Message.WParam, Message.LParam);
        if (Message.Result != 0)
            return;
    }
    // Windows asks the parent for a child's colours. The question goes back to the child as a CN_
    // message, and the branch below answers it from the child's font and brush.
    if (Message.Msg >= WM_CTLCOLORMSGBOX && Message.Msg <= WM_CTLCOLORSTATIC) {
        Message.Result = SendMessageA(reinterpret_cast<HWND>(Message.LParam), CN_BASE + Message.Msg,
                                      Message.WParam, Message.LParam);
        return;
    }
    if (Message.Msg >= CN_CTLCOLORMSGBOX && Message.Msg <= CN_CTLCOLORSTATIC) {
        HDC dc = reinterpret_cast<HDC>(Message.WParam);
        SetTextColor(dc, COLORREF(ColorToRGB(Font()->Color())));
        SetBkColor(dc, COLORREF(ColorToRGB(brush_->Color())));
        // Windows uses the returned brush after this call, so it is the one the control keeps, not
        // a temporary one.
        Message.Result = reinterpret_cast<LRESULT>(brush_->Handle());
        return;
    }
    Message.Result = CallWindowProcA(defWndProc_ ? defWndProc_ : DefWindowProcA, handle_, Message.Msg,
                                     Message.WParam, Message.LParam);
}

void TWinControl::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_SETFOCUS: {
        TCustomForm* form = GetParentForm(this);
        // The form may refuse the focus, and then the window class does not see the message
        // either.
        if (form != nullptr && !form->SetFocusedControl(this))
            return;
        break;
    }
    case WM_KILLFOCUS:
        if (controlState_.Contains(csFocusing))
            return;
        break;
    case WM_NCHITTEST: {
        TControl::WndProc(Message);
        // A window that reports itself transparent would get no mouse messages; where one of its
        // children lies under the mouse, the answer becomes HTCLIENT so that they still arrive.
        if (Message.Result == HTTRANSPARENT && handle_ != nullptr &&
            ControlAtPos(ScreenToClient(LParamToPoint(Message.LParam)), false) != nullptr)
            Message.Result = HTCLIENT;
        return;
    }
    default:
        break;
    }
    if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST) {
        // Windows reports the mouse leaving once per request, so it is asked for at the first move
        // and again after each WMMouseLeave.
        if (Message.Msg == WM_MOUSEMOVE && !trackingMouse_ && handle_ != nullptr) {
            TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_LEAVE, handle_, 0};
            if (TrackMouseEvent(&tme))
                trackingMouse_ = true;
        }
        // Mouse messages over a graphic child go to that child and not to this control. The wheel
        // is left out, as it follows the focus.
        if (Message.Msg != WM_MOUSEWHEEL && IsControlMouseMsg(static_cast<TWMMouse&>(Message))) {
            if (Message.Result == 0 && handle_ != nullptr)
                DefWindowProcA(handle_, Message.Msg, Message.WParam, Message.LParam);
            return;
        }
    } else if (Message.Msg == WM_CANCELMODE) {
        // The system tells the capturing window; the graphic control that borrowed the capture has
        // to hear of it from here.
        if (handle_ != nullptr && GetCapture() == handle_ && g_captureControl != nullptr &&
            g_captureControl->Parent() == this)
            g_captureControl->Perform(WM_CANCELMODE, 0, 0);
    }
    TControl::WndProc(Message);
}

bool TWinControl::IsControlMouseMsg(TWMMouse& Message) {
    TControl* control = nullptr;
    // During a capture the mouse belongs to the capturing control wherever it is. If that is this
    // window itself, the children get nothing.
    if (handle_ != nullptr && GetCapture() == handle_) {
        if (g_captureControl != nullptr && g_captureControl->Parent() == this)
            control = g_captureControl;
    } else {
        control = ControlAtPos(TPoint(Message.XPos(), Message.YPos()), false);
    }
    if (control == nullptr)
        return false;
    // Translates into the child's coordinates: for a child at (10, 20), point (15, 30) becomes (5,
    // 10).
    TPoint p(Message.XPos() - control->Left(), Message.YPos() - control->Top());
    Message.Result = control->Perform(Message.Msg, Message.WParam, PointToLParam(p));
    return true;
}

void TWinControl::SetParent(TWinControl* AParent) {
    if (parent_ == nullptr && AParent != nullptr && parentWindow_ != nullptr) {
        // Leaving a plain parent window for a control: the window is made again inside the new parent.
        DestroyHandle();
        parentWindow_ = nullptr;
    }
    TControl::SetParent(AParent);
}

TControl* TWinControl::Controls(int Index) const {
    int n = int(controls_.size());
    if (Index < 0 || Index >= ControlCount())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    // One index runs over both lists, graphic controls first: with 2 graphic and 3 windowed
    // children, index 3 is winControls_[1].
    return Index < n ? controls_[size_t(Index)] : winControls_[size_t(Index - n)];
}

void TWinControl::Insert(TControl* AControl) {
    if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
        winControls_.push_back(w);
        // The tab order is a list of its own, so changing it leaves the stacking order alone.
        tabList_.push_back(w);
    } else {
        controls_.push_back(AControl);
    }
    AControl->parent_ = this;
}

void TWinControl::Remove(TControl* AControl) {
    // The cast needs a live TWinControl. That is why ~TWinControl takes itself off the lists: in
    // ~TControl the object no longer counts as one, and its entries would stay behind.
    if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
        tabList_.erase(std::remove(tabList_.begin(), tabList_.end(), w), tabList_.end());
        winControls_.erase(std::remove(winControls_.begin(), winControls_.end(), w), winControls_.end());
    } else {
        controls_.erase(std::remove(controls_.begin(), controls_.end(), AControl), controls_.end());
    }
    AControl->parent_ = nullptr;
}

void TWinControl::InsertControl(TControl* AControl) {
    if (AControl == nullptr)
        return;
    // Sent before the child is in the list; CM_CONTROLCHANGE follows once it is. RemoveControl
    // sends the two in reverse order.
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), 1);
    Insert(AControl);
    // A control still being read gets its inherited settings from EndReadState, after its own
    // properties are known.
    if (!AControl->ComponentState().Contains(csReading)) {
        AControl->Perform(CM_PARENTCOLORCHANGED, 0, 0);
        AControl->Perform(CM_PARENTFONTCHANGED, 0, 0);
        AControl->Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
        AControl->Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
        if (auto* w = dynamic_cast<TWinControl*>(AControl))
            w->UpdateControlState();
        else if (HandleAllocated())
            AControl->Invalidate();
        AlignControl(AControl);
    }
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), 1);
}

void TWinControl::RemoveControl(TControl* AControl) {
    if (AControl == nullptr || AControl->parent_ != this)
        return;
    Perform(CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(AControl), 0);
    if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
        // Focus and window go while the control still has its parent: RemoveFocus finds the form
        // through it.
        w->RemoveFocus(true);
        w->DestroyHandle();
    } else if (HandleAllocated()) {
        AControl->InvalidateControl(AControl->Visible(), false);
    }
    Remove(AControl);
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(AControl), 0);
    // Closes the gap the child leaves, unless this control is being destroyed itself.
    if (!ComponentState().Contains(csDestroying))
        Realign();
}

// A control also contains itself; nullptr is contained nowhere.
bool TWinControl::ContainsControl(TControl* Control) const {
    while (Control != nullptr && Control != this)
        Control = Control->Parent();
    return Control != nullptr;
}

// Searches each list from its end, the topmost control first. Child windows lie above the graphic
// controls and so come first when they are asked for. CM_HITTEST has the last word on a point
// within the bounds.
TControl* TWinControl::ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls) {
    auto hit = [&](TControl* c) {
        if (!c->Visible() || !(c->Enabled() || AllowDisabled))
            return false;
        TPoint p(Pos.x - c->Left(), Pos.y - c->Top());
        if (!TRect(0, 0, c->Width(), c->Height()).Contains(p))
            return false;
        return c->Perform(CM_HITTEST, 0, PointToLParam(p)) != 0;
    };
    if (AllowWinControls)
        for (auto it = winControls_.rbegin(); it != winControls_.rend(); ++it)
            if (hit(*it))
                return *it;
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
        if (hit(*it))
            return *it;
    return nullptr;
}

// Offers one message to the children in turn and stops at the first nonzero result, so a handler
// that answers ends the round for the rest.
void TWinControl::Broadcast(TMessage& Message) {
    for (int i = 0; i < ControlCount(); ++i) {
        Controls(i)->WindowProc(Message);
        if (Message.Result != 0)
            return;
    }
}

void TWinControl::NotifyControls(UINT Msg) {
    TMessage m{Msg, 0, 0, 0};
    Broadcast(m);
}

// Brings the window in line with the Visible flag: makes it if needed, treats the children
// likewise, and shows it after them, so it appears complete.
void TWinControl::UpdateShowing() {
    bool show = Visible() && !controlState_.Contains(csReadingState);
    if (show) {
        if (handle_ == nullptr)
            CreateHandle();
        // A copy, because creating windows runs handlers that may change the child list.
        std::vector<TWinControl*> children = winControls_;
        for (TWinControl* c : children)
            c->UpdateShowing();
    }
    if (handle_ != nullptr && showing_ != show) {
        showing_ = show;
        try {
            Perform(CM_SHOWINGCHANGED, 0, 0);
        } catch (...) {
            // Set back, so that the next call sees the difference and tries again.
            showing_ = !show;
            throw;
        }
    }
}

// Does nothing below a parent that is not showing; that parent's own UpdateShowing will reach this
// control later. The top must be a form or sit in a plain parent window.
void TWinControl::UpdateControlState() {
    TWinControl* control = this;
    while (control->parent_ != nullptr) {
        control = control->parent_;
        if (!control->Showing())
            return;
    }
    if (dynamic_cast<TCustomForm*>(control) != nullptr || control->parentWindow_ != nullptr)
        UpdateShowing();
}

void TWinControl::CMShowingChanged(TMessage&) {
    if (handle_ == nullptr)
        return;
    // Changes just the visibility: place, size, stacking and activation stay as they are.
    const UINT flags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
    SetWindowPos(handle_, nullptr, 0, 0, 0, 0, flags | (showing_ ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void TWinControl::CMVisibleChanged(TMessage&) {
    // The focus is moved away before the window disappears.
    if (!Visible() && parent_ != nullptr)
        RemoveFocus(false);
    UpdateControlState();
}

void TWinControl::CMEnabledChanged(TMessage&) {
    if (!Enabled() && parent_ != nullptr)
        RemoveFocus(false);
    if (handle_ != nullptr)
        EnableWindow(handle_, Enabled() ? TRUE : FALSE);
}

void TWinControl::CMColorChanged(TMessage& Message) {
    TControl::CMColorChanged(Message);
    // The brush erases the background, so it has to follow the colour. The children are told next
    // and copy it if they have ParentColor set.
    brush_->SetColor(Color());
    TMessage m{CM_PARENTCOLORCHANGED, 0, 0, 0};
    Broadcast(m);
}

void TWinControl::CMFontChanged(TMessage& Message) {
    TControl::CMFontChanged(Message);
    // The window class draws with the font it was last sent, so an existing window gets the new
    // one. CreateWnd does the same for a new window.
    if (handle_ != nullptr)
        Perform(WM_SETFONT, reinterpret_cast<WPARAM>(Font()->Handle()), 0);
    TMessage m{CM_PARENTFONTCHANGED, 0, 0, 0};
    Broadcast(m);
}

void TWinControl::CMTextChanged(TMessage&) {}

void TWinControl::Invalidate() {
    Perform(CM_INVALIDATE, 0, 0);
}

void TWinControl::CMInvalidate(TMessage& Message) {
    if (handle_ == nullptr)
        return;
    // WParam 1 marks a notice from a child: the parents pass it upwards but do not mark their own
    // windows for repainting.
    if (parent_ != nullptr)
        parent_->Perform(CM_INVALIDATE, 1, 0);
    if (Message.WParam == 0)
        InvalidateRect(handle_, nullptr, !controlStyle_.Contains(csOpaque) ? TRUE : FALSE);
}

void TWinControl::Update() {
    if (handle_ != nullptr)
        UpdateWindow(handle_);
}

void TWinControl::Repaint() {
    Invalidate();
    Update();
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    Constraints()->Constrain(AWidth, AHeight);
    if (ALeft == left_ && ATop == top_ && AWidth == width_ && AHeight == height_)
        return;
    if (handle_ != nullptr && !IsIconic(handle_)) {
        // The fields are not set here: Windows answers with WM_WINDOWPOSCHANGED, and UpdateBounds
        // reads the real result.
        SetWindowPos(handle_, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        left_ = ALeft;
        top_ = ATop;
        width_ = AWidth;
        height_ = AHeight;
        // A minimized window keeps its icon; the new bounds are stored as the place it will be
        // restored to.
        if (handle_ != nullptr) {
            WINDOWPLACEMENT wp{};
            wp.length = sizeof wp;
            GetWindowPlacement(handle_, &wp);
            wp.rcNormalPosition = RECT{ALeft, ATop, ALeft + AWidth, ATop + AHeight};
            SetWindowPlacement(handle_, &wp);
        }
    }
    UpdateAnchorRules();
    RequestAlign();
}

void TWinControl::UpdateBounds() {
    if (handle_ == nullptr)
        return;
    RECT r{0, 0, 0, 0};
    // A minimized window reports the place of its icon, so its normal position is taken instead.
    if (IsIconic(handle_)) {
        WINDOWPLACEMENT wp{};
        wp.length = sizeof wp;
        GetWindowPlacement(handle_, &wp);
        r = wp.rcNormalPosition;
    } else {
        GetWindowRect(handle_, &r);
        // Windows gives screen coordinates, while Left and Top of a child count from its parent's
        // client area.
        if (GetWindowLongA(handle_, GWL_STYLE) & WS_CHILD) {
            HWND p = ::GetParent(handle_);
            if (p != nullptr) {
                POINT tl{r.left, r.top}, br{r.right, r.bottom};
                ::ScreenToClient(p, &tl);
                ::ScreenToClient(p, &br);
                r = RECT{tl.x, tl.y, br.x, br.y};
            }
        }
    }
    UpdateBoundsRect(r);
}

TRect TWinControl::ClientRect() {
    RECT r{0, 0, 0, 0};
    // Handle() creates the window if there is none, so calling this has a side effect.
    GetClientRect(Handle(), &r);
    return r;
}

TPoint TWinControl::ClientOrigin() {
    POINT p{0, 0};
    ::ClientToScreen(Handle(), &p);
    return p;
}

void TWinControl::WMWindowPosChanged(TWMWindowPosChanged& Message) {
    if (!controlState_.Contains(csDestroyingHandle))
        UpdateBounds();
    DefaultHandler(Message);
}

void TWinControl::WMSize(TWMSize& Message) {
    // The bounds have to be current before the children are laid out and OnResize runs.
    UpdateBounds();
    DefaultHandler(Message);
    Realign();
    if (!ComponentState().Contains(csLoading))
        Resize();
}

void TWinControl::Realign() {
    AlignControl(nullptr);
}

// Undoes one DisableAlign. Calls may nest; when the last one ends, a layout that was asked for in
// the meantime is done once.
void TWinControl::EnableAlign() {
    if (alignLevel_ > 0)
        --alignLevel_;
    if (alignLevel_ == 0) {
        if (controlState_.Contains(csAlignmentNeeded))
            Realign();
    }
}

void TWinControl::AlignControl(TControl* AControl) {
    if (handle_ == nullptr || ComponentState().Contains(csDestroying))
        return;
    // While layout is disabled the request is just noted. AlignControl uses this on itself: the
    // moves it makes ask for layout again and would otherwise recurse.
    if (alignLevel_ != 0) {
        controlState_.Include(csAlignmentNeeded);
        return;
    }
    DisableAlign();
    try {
        TRect r = ClientRect();
        AlignControls(AControl, r);
    } catch (...) {
        controlState_.Exclude(csAlignmentNeeded);
        EnableAlign();
        throw;
    }
    // Cleared before EnableAlign, so that the requests caused by this very layout do not start
    // another.
    controlState_.Exclude(csAlignmentNeeded);
    EnableAlign();
}

void TWinControl::AlignControls(TControl* AControl, TRect& Rect) {
    // Anchors keep their distances to the client area itself, whatever a descendant keeps free inside it.
    const TRect client = Rect;
    // Lets a descendant shrink the area the aligned children may use, for a margin or a header.
    AdjustClientRect(Rect);
    // Orders children of the same alignment by their present position, so dragging a bar past
    // another one swaps them.
    auto insertBefore = [](TControl* c1, TControl* c2, TAlign a) {
        switch (a) {
        case alTop:
            return c1->Top() < c2->Top();
        case alBottom:
            return c1->Top() + c1->Height() >= c2->Top() + c2->Height();
        case alLeft:
            return c1->Left() < c2->Left();
        case alRight:
            return c1->Left() + c1->Width() >= c2->Left() + c2->Width();
        default:
            return false;
        }
    };
    // Puts a control at its edge and takes its space out of Rect for the next ones. In an area of
    // 200 by 100, an alTop control 20 high gets (0, 0, 200, 20), and an alClient one after it (0,
    // 20, 200, 100).
    auto doPosition = [&](TControl* c, TAlign a) {
        int newWidth = Rect.right - Rect.left;
        // The size along the docking direction is the control's own; the other follows the area,
        // unless that has become negative.
        if (newWidth < 0 || a == alLeft || a == alRight || a == alCustom)
            newWidth = c->Width();
        int newHeight = Rect.bottom - Rect.top;
        if (newHeight < 0 || a == alTop || a == alBottom || a == alCustom)
            newHeight = c->Height();
        int newLeft = Rect.left, newTop = Rect.top;
        switch (a) {
        case alTop:
            Rect.top += newHeight;
            break;
        case alBottom:
            Rect.bottom -= newHeight;
            newTop = Rect.bottom;
            break;
        case alLeft:
            Rect.left += newWidth;
            break;
        case alRight:
            Rect.right -= newWidth;
            newLeft = Rect.right;
            break;
        default:
            break;
        }
        c->SetAlignedBounds(newLeft, newTop, newWidth, newHeight);
    };
    std::vector<TControl*> list;
    // The order decides who gets the corners: bars at top and bottom take the full width, those at
    // the sides what is left between them, and alClient the remainder.
    for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient, alCustom, alNone}) {
        list.clear();
        if (AControl != nullptr && AControl->Parent() == this && AControl->Align() == a &&
            (a == alNone || AControl->Visible()))
            list.push_back(AControl);
        for (int i = 0; i < ControlCount(); ++i) {
            TControl* c = Controls(i);
            if (c == AControl || c->Align() != a || (a != alNone && !c->Visible()))
                continue;
            // An insertion sort; the control that asked for the layout is already in the list as
            // its first entry.
            size_t j = 0;
            while (j < list.size() && !insertBefore(c, list[j], a))
                ++j;
            list.insert(list.begin() + long(j), c);
        }
        for (TControl* c : list) {
            if (a == alNone) {
                // Anchored controls follow the client area; controls still loading keep their place.
                if (c->Anchors() == TAnchors{akLeft, akTop} || c->ComponentState().Contains(csLoading) ||
                    ComponentState().Contains(csLoading))
                    continue;
                TRect b = c->AnchoredBounds(client.Width(), client.Height());
                if (b != c->BoundsRect())
                    c->SetAlignedBounds(b.left, b.top, b.Width(), b.Height());
            } else if (a != alCustom) {
                doPosition(c, a);
            }
        }
    }
}

void TWinControl::SetZOrder(bool TopMost) {
    // The end of the list is the top, as for graphic controls. The window is moved to match, so
    // both orders agree.
    if (parent_ != nullptr) {
        auto& list = parent_->winControls_;
        auto it = std::find(list.begin(), list.end(), this);
        if (it != list.end()) {
            list.erase(it);
            if (TopMost)
                list.push_back(this);
            else
                list.insert(list.begin(), this);
        }
    }
    if (handle_ != nullptr)
        SetWindowPos(handle_, TopMost ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Finds the window directly above Control: the next later sibling that has one. If there is none,
// Control belongs on top.
HWND TWinControl::PrecedingWindow(TWinControl* Control) {
    auto it = std::find(winControls_.begin(), winControls_.end(), Control);
    if (it != winControls_.end())
        for (++it; it != winControls_.end(); ++it)
            if ((*it)->handle_ != nullptr)
                return (*it)->handle_;
    return HWND_TOP;
}

HDC TWinControl::GetDeviceContext(HWND& WindowHandle) {
    HDC dc = GetDC(Handle());
    if (dc == nullptr)
        throw EOutOfResources("Error creating window device context");
    // The caller has to release the DC with this handle, as TControlCanvas::FreeHandle does.
    WindowHandle = handle_;
    return dc;
}

// ---- painting ----

void TWinControl::PaintWindow(HDC DC) {
    // The DC travels in WParam, as in the other WM_PAINT messages sent here, and the message goes
    // to the procedure of the window class.
    TMessage m{WM_PAINT, reinterpret_cast<WPARAM>(DC), 0, 0};
    DefaultHandler(m);
}

void TWinControl::PaintHandler(TWMPaint& Message) {
    // A DC in the message means somebody else began the painting, so BeginPaint and EndPaint are
    // left out.
    HDC dc = Message.DC();
    PAINTSTRUCT ps{};
    if (dc == nullptr)
        dc = BeginPaint(handle_, &ps);
    if (controls_.empty()) {
        PaintWindow(dc);
    } else {
        int saved = SaveDC(dc);
        int clip = SIMPLEREGION;
        // Opaque graphic children cover their place fully, so it is cut out of the clip region
        // before the background is painted, which avoids flicker. Once nothing is left,
        // PaintWindow can be skipped.
        for (TControl* c : controls_) {
            if (c->Visible() && c->controlStyle_.Contains(csOpaque)) {
                clip =
                    ExcludeClipRect(dc, c->Left(), c->Top(), c->Left() + c->Width(), c->Top() + c->Height());
                if (clip == NULLREGION)
                    break;
            }
        }
        if (clip != NULLREGION)
            PaintWindow(dc);
        // The children need the areas that were just cut out, so the clip region is restored
        // before they are painted.
        RestoreDC(dc, saved);
    }
    PaintControls(dc, nullptr);
    if (Message.DC() == nullptr)
        EndPaint(handle_, &ps);
}

// Paints the graphic children from the bottom up, starting at First if it is in the list, and
// otherwise at the lowest one.
void TWinControl::PaintControls(HDC DC, TControl* First) {
    size_t i = 0;
    if (First != nullptr) {
        auto it = std::find(controls_.begin(), controls_.end(), First);
        if (it != controls_.end())
            i = size_t(it - controls_.begin());
    }
    for (; i < controls_.size(); ++i) {
        TControl* c = controls_[i];
        if (!c->Visible())
            continue;
        RECT r{c->Left(), c->Top(), c->Left() + c->Width(), c->Top() + c->Height()};
        if (!RectVisible(DC, &r))
            continue;
        // Passes on that this is a copy into a foreign DC and not a screen repaint.
        if (controlState_.Contains(csPaintCopy))
            c->controlState_.Include(csPaintCopy);
        int saved = SaveDC(DC);
        // The child paints from (0, 0) and cannot draw outside its rectangle; RestoreDC undoes
        // both for the next one.
        MoveWindowOrg(DC, c->Left(), c->Top());
        IntersectClipRect(DC, 0, 0, c->Width(), c->Height());
        c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
        RestoreDC(DC, saved);
        c->controlState_.Exclude(csPaintCopy);
    }
}

void TWinControl::WMPrintClient(TWMPaint& Message) {
    // Without a DC there is nothing to print into, and a hidden control is skipped if the sender
    // asked for that check.
    if (Message.DC() == nullptr || ((Message.LParam & PRF_CHECKVISIBLE) && !Visible())) {
        DefaultHandler(Message);
        return;
    }
    PaintHandler(Message);
    Message.Result = 0;
}

void TWinControl::WMGetMinMaxInfo(TMessage& Message) {
    DefaultHandler(Message);
    auto* info = reinterpret_cast<MINMAXINFO*>(Message.LParam);
    if (info == nullptr)
        return;
    // Limits of 0 leave the system's own values in place, which stops the user from dragging the
    // window past the limits that are set.
    const TSizeConstraints& c = *Constraints();
    if (c.MinWidth() > 0)
        info->ptMinTrackSize.x = c.MinWidth();
    if (c.MinHeight() > 0)
        info->ptMinTrackSize.y = c.MinHeight();
    if (c.MaxWidth() > 0)
        info->ptMaxTrackSize.x = c.MaxWidth();
    if (c.MaxHeight() > 0)
        info->ptMaxTrackSize.y = c.MaxHeight();
}

// A size asked of the window itself (SetWindowPos, the sizing loop) keeps to the constraints as well.
void TWinControl::WMWindowPosChanging(TMessage& Message) {
    auto* pos = reinterpret_cast<WINDOWPOS*>(Message.LParam);
    // With SWP_NOSIZE the sizes in the structure mean nothing, so they are left alone.
    if (pos != nullptr && !(pos->flags & SWP_NOSIZE) &&
        !(ComponentState().Contains(csReading) || ComponentState().Contains(csDestroying)))
        Constraints()->Constrain(pos->cx, pos->cy);
    DefaultHandler(Message);
}

void TWinControl::WMPaint(TWMPaint& Message) {
    // Paints directly. With a DC in the message this branch also serves the second pass of double
    // buffering.
    if (!doubleBuffered_ || Message.DC() != nullptr) {
        if (!controlState_.Contains(csCustomPaint) && controls_.empty())
            DefaultHandler(Message);
        else
            PaintHandler(Message);
        return;
    }
    TRect client = ClientRect();
    HDC screen = GetDC(nullptr);
    // At least one pixel each way, because an empty client area would give a bitmap of no size.
    HBITMAP memBitmap =
        CreateCompatibleBitmap(screen, std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, 1));
    ReleaseDC(nullptr, screen);
    HDC memDC = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memDC, memBitmap);
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(handle_, &ps);
    // Equal parameters tell WMEraseBkgnd that this is a request to fill the memory DC; a
    // double-buffered control otherwise skips erasing.
    Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(memDC), reinterpret_cast<LPARAM>(memDC));
    Message.WParam = reinterpret_cast<WPARAM>(memDC);
    // Now that the message has a DC, the same method takes its direct branch and paints into
    // memory; the finished picture is then copied to the screen in one step.
    WMPaint(Message);
    Message.WParam = 0;
    BitBlt(dc, 0, 0, client.right, client.bottom, memDC, 0, 0, SRCCOPY);
    EndPaint(handle_, &ps);
    // The bitmap has to be deselected before it can be deleted.
    SelectObject(memDC, old);
    DeleteDC(memDC);
    DeleteObject(memBitmap);
}

void TWinControl::WMEraseBkgnd(TWMEraseBkgnd& Message) {
    HDC dc = Message.DC();
    bool printRequest = Message.WParam == WPARAM(Message.LParam);
    if (ParentBackground() && parent_ != nullptr && dc != nullptr) {
        // The parent's background shows through: the parent erases into this control's place.
        int saved = SaveDC(dc);
        POINT org{0, 0};
        GetWindowOrgEx(dc, &org);
        // The parent paints in its own coordinates, so the origin moves by this control's offset:
        // at Left 30, the parent's point 30 falls on this control's 0.
        SetWindowOrgEx(dc, org.x + left_, org.y + top_, nullptr);
        parent_->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(dc));
        RestoreDC(dc, saved);
    } else if (!doubleBuffered_ || printRequest) {
        TRect r = handle_ ? ClientRect() : TRect(0, 0, width_, height_);
        if (dc != nullptr)
            ::FillRect(dc, &r, brush_->Handle());
    }
    // Tells Windows that the background is done, so it does not erase once more.
    Message.Result = 1;
}

void TWinControl::SetParentBackground(bool Value) {
    if (Value == ParentBackground())
        return;
    if (Value)
        controlStyle_.Include(csParentBackground);
    else
        controlStyle_.Exclude(csParentBackground);
    Invalidate();
}

void TWinControl::SetBorderWidth(int Value) {
    if (Value < 0 || Value == borderWidth_)
        return;
    borderWidth_ = Value;
    // SWP_FRAMECHANGED makes Windows ask for the client area again, and WMNCCalcSize then takes
    // off the new border.
    if (handle_ != nullptr)
        SetWindowPos(handle_, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    Perform(CM_BORDERCHANGED, 0, 0);
    Realign();
}

void TWinControl::WMNCCalcSize(TWMNCCalcSize& Message) {
    DefaultHandler(Message);
    if (borderWidth_ <= 0 || Message.LParam == 0)
        return;
    RECT* r = Message.CalcValidRects() ? &Message.CalcSize_Params()->rgrc[0]
                                       : reinterpret_cast<RECT*>(Message.LParam);
    // Shrinks the client area on each side. A border of 5 in a width of 6 would give 5..1, so the
    // right edge is pulled back to 5 and the area becomes empty, not negative.
    InflateRect(r, -borderWidth_, -borderWidth_);
    if (r->right < r->left)
        r->right = r->left;
    if (r->bottom < r->top)
        r->bottom = r->top;
}

void TWinControl::WMNCPaint(TMessage& Message) {
    DefaultHandler(Message);
    if (borderWidth_ <= 0 || handle_ == nullptr)
        return;
    // The border band between the frame and the client area takes the control's colour.
    RECT window{0, 0, 0, 0};
    GetWindowRect(handle_, &window);
    POINT origin{0, 0};
    ::ClientToScreen(handle_, &origin);
    RECT client{0, 0, 0, 0};
    GetClientRect(handle_, &client);
    // A window DC counts from the window's corner, frame included, so the client rectangle is
    // moved into those coordinates.
    OffsetRect(&client, origin.x - window.left, origin.y - window.top);
    RECT band = client;
    InflateRect(&band, borderWidth_, borderWidth_);
    HDC dc = GetWindowDC(handle_);
    // Cuts out the client area, so filling the larger band colours just the border around it.
    ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
    ::FillRect(dc, &band, brush_->Handle());
    ReleaseDC(handle_, dc);
}

void TWinControl::WMNCDestroy(TMessage& Message) {
    DefaultHandler(Message);
    if (handle_ != nullptr)
        RemovePropA(handle_, kControlProp);
    // The last message of a window, also when it goes along with its parent. Forgetting the handle
    // lets HandleNeeded make a new one.
    handle_ = nullptr;
    showing_ = false;
    trackingMouse_ = false;
}

void TWinControl::PaintTo(HDC DC, int X, int Y) {
    // Tells the control and its children that they are drawn into another DC, not on the screen.
    controlState_.Include(csPaintCopy);
    int saved = SaveDC(DC);
    MoveWindowOrg(DC, X, Y);
    IntersectClipRect(DC, 0, 0, width_, height_);
    DWORD exStyle = handle_ ? DWORD(GetWindowLongA(handle_, GWL_EXSTYLE)) : 0;
    DWORD style = handle_ ? DWORD(GetWindowLongA(handle_, GWL_STYLE)) : 0;
    RECT r{0, 0, width_, height_};
    // The frame is normally drawn by Windows outside the client area, so it is drawn by hand here.
    // BF_ADJUST shrinks r to what is left inside.
    if (exStyle & WS_EX_CLIENTEDGE)
        DrawEdge(DC, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    else if (style & WS_BORDER)
        DrawEdge(DC, &r, BDR_OUTER, BF_RECT | BF_ADJUST | BF_MONO);
    if (borderWidth_ > 0) {
        ::FillRect(DC, &r, brush_->Handle());
        InflateRect(&r, -borderWidth_, -borderWidth_);
    }
    MoveWindowOrg(DC, r.left, r.top);
    IntersectClipRect(DC, 0, 0, r.right - r.left, r.bottom - r.top);
    Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), 0);
    Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
    // Child windows are not part of this control's WM_PAINT, so each draws itself with its
    // children, lowest first.
    for (TWinControl* c : winControls_)
        if (c->Visible())
            c->PaintTo(DC, c->Left(), c->Top());
    RestoreDC(DC, saved);
    controlState_.Exclude(csPaintCopy);
}

// ---- reflection ----

void TWinControl::WMCommand(TWMCommand& Message) {
    // A menu or accelerator command names no control window, so nothing is found and the default
    // handling follows.
    if (!DoControlMsg(Message.Ctl(), Message))
        DefaultHandler(Message);
}

void TWinControl::WMNotify(TWMNotify& Message) {
    // The notification header begins with the sender's window, so the first field is enough.
    HWND from = Message.LParam ? *reinterpret_cast<HWND*>(Message.LParam) : nullptr;
    if (!DoControlMsg(from, Message))
        DefaultHandler(Message);
}

void TWinControl::WMDrawItem(TWMDrawItem& Message) {
    auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(Message.LParam);
    // For a menu item the window field holds a menu, which must not be looked up as a control.
    if (dis == nullptr || dis->CtlType == kOdtMenu || !DoControlMsg(dis->hwndItem, Message))
        DefaultHandler(Message);
}

void TWinControl::WMMeasureItem(TWMMeasureItem& Message) {
    auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(Message.LParam);
    if (mis != nullptr && mis->CtlType != kOdtMenu) {
        // This structure names its control just by id, so the window is looked up among the
        // children first.
        HWND item = mis->CtlID ? GetDlgItem(handle_, int(mis->CtlID)) : nullptr;
        if (item != nullptr && DoControlMsg(item, Message))
            return;
        // Measured while the child's window is being made: the child is the control being created.
        if (item == nullptr && g_creationControl == nullptr) {
            for (TWinControl* c : winControls_)
                if (c->handle_ != nullptr && GetDlgCtrlID(c->handle_) == int(mis->CtlID)) {
                    Message.Result = c->Perform(CN_MEASUREITEM, Message.WParam, Message.LParam);
                    return;
                }
        }
    }
    DefaultHandler(Message);
}

void TWinControl::WMDeleteItem(TMessage& Message) {
    auto* dis = reinterpret_cast<DeleteItemView*>(Message.LParam);
    if (dis == nullptr || !DoControlMsg(dis->hwndItem, Message))
        DefaultHandler(Message);
}

void TWinControl::WMCompareItem(TMessage& Message) {
    auto* cis = reinterpret_cast<CompareItemView*>(Message.LParam);
    if (cis == nullptr || !DoControlMsg(cis->hwndItem, Message))
        DefaultHandler(Message);
}

void TWinControl::WMVKeyToItem(TMessage& Message) {
    // LParam holds the list's window for both messages bound to this handler.
    if (!DoControlMsg(reinterpret_cast<HWND>(Message.LParam), Message))
        DefaultHandler(Message);
}

void TWinControl::WMHScroll(TWMScroll& Message) {
    // No scroll bar window means the control's own built-in bar, which the window class handles.
    if (Message.ScrollBar() == nullptr || !DoControlMsg(Message.ScrollBar(), Message))
        DefaultHandler(Message);
}

void TWinControl::WMVScroll(TWMScroll& Message) {
    if (Message.ScrollBar() == nullptr || !DoControlMsg(Message.ScrollBar(), Message))
        DefaultHandler(Message);
}

// ---- keys ----

void TWinControl::KeyDown(WORD& Key, TShiftState Shift) {
    if (OnKeyDown)
        OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(WORD& Key, TShiftState Shift) {
    if (OnKeyUp)
        OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(char& Key) {
    if (OnKeyPress)
        OnKeyPress(this, Key);
}

// Gives the key to the form first if it has KeyPreview, then to this control's events. True means
// it is used up and must not reach the window class.
bool TWinControl::DoKeyDown(TWMKey& Message) {
    TCustomForm* form = GetParentForm(this);
    if (form != nullptr && form != this && form->KeyPreview() && form->DoKeyDown(Message))
        return true;
    if (!controlStyle_.Contains(csNoStdEvents)) {
        WORD key = Message.CharCode();
        KeyDown(key, KeyDataToShiftState(Message.LParam));
        // A handler may change the key; the new value is written back so that the default handling
        // sees it. Setting it to 0 swallows the key.
        Message.SetCharCode(key);
        if (key == 0)
            return true;
    }
    return false;
}

bool TWinControl::DoKeyUp(TWMKey& Message) {
    TCustomForm* form = GetParentForm(this);
    if (form != nullptr && form != this && form->KeyPreview() && form->DoKeyUp(Message))
        return true;
    if (!controlStyle_.Contains(csNoStdEvents)) {
        WORD key = Message.CharCode();
        KeyUp(key, KeyDataToShiftState(Message.LParam));
        Message.SetCharCode(key);
        if (key == 0)
            return true;
    }
    return false;
}

bool TWinControl::DoKeyPress(TWMKey& Message) {
    TCustomForm* form = GetParentForm(this);
    if (form != nullptr && form != this && form->KeyPreview() && form->DoKeyPress(Message))
        return true;
    if (!controlStyle_.Contains(csNoStdEvents)) {
        char ch = char(Message.CharCode());
        KeyPress(ch);
        // The step through uint8_t avoids sign extension: character 0xE9 stays 0x00E9 and does not
        // become 0xFFE9.
        Message.SetCharCode(WORD(uint8_t(ch)));
        if (ch == '\0')
            return true;
    }
    return false;
}

void TWinControl::WMKeyDown(TWMKey& Message) {
    if (!DoKeyDown(Message))
        DefaultHandler(Message);
}

void TWinControl::WMSysKeyDown(TWMKey& Message) {
    if (!DoKeyDown(Message))
        DefaultHandler(Message);
}

void TWinControl::WMKeyUp(TWMKey& Message) {
    if (!DoKeyUp(Message))
        DefaultHandler(Message);
}

void TWinControl::WMSysKeyUp(TWMKey& Message) {
    if (!DoKeyUp(Message))
        DefaultHandler(Message);
}

void TWinControl::WMChar(TWMKey& Message) {
    if (!DoKeyPress(Message))
        DefaultHandler(Message);
}

void TWinControl::CNKeyDown(TWMKey& Message) {
    // Handled is assumed, so each early return below uses the key up; falling through to the end
    // resets it to 0 and the key goes on its normal way.
    Message.Result = 1;
    if (!ComponentState().Contains(csDesigning)) {
        if (detail::MenuKeyHook && detail::MenuKeyHook(this, Message))
            return;
        // Each parent up to the form may take the key before it counts as a dialog key.
        if (Perform(CM_CHILDKEY, Message.CharCode(), reinterpret_cast<LPARAM>(this)) != 0)
            return;
        // Stays 0 for ordinary keys, which then skip the dialog handling altogether.
        LRESULT mask = 0;
        switch (Message.CharCode()) {
        case VK_TAB:
            mask = kDlgcWantTab;
            break;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            mask = kDlgcWantArrows;
            break;
        case VK_RETURN:
        case VK_EXECUTE:
        case VK_ESCAPE:
        case VK_CANCEL:
            mask = kDlgcWantAllKeys;
            break;
        default:
            break;
        }
        // The form gets the key for moving the focus or pressing a default button, unless the
        // control asks for it itself: a memo may want Tab or the arrows.
        if (mask != 0 && Perform(CM_WANTSPECIALKEY, Message.CharCode(), 0) == 0 &&
            (Perform(WM_GETDLGCODE, 0, 0) & mask) == 0) {
            TCustomForm* form = GetParentForm(this);
            if (form != nullptr && form->Perform(CM_DIALOGKEY, Message.CharCode(), Message.LParam) != 0)
                return;
        }
    }
    Message.Result = 0;
}

void TWinControl::CNKeyUp(TWMKey& Message) {
    Message.Result = 0;
}

void TWinControl::CNChar(TWMKey& Message) {
    if (ComponentState().Contains(csDesigning))
        return;
    Message.Result = 1;
    // A control that takes text keeps the character; from others it goes to the form, where it may
    // match an accelerator.
    if ((Perform(WM_GETDLGCODE, 0, 0) & kDlgcWantChars) == 0) {
        TCustomForm* form = GetParentForm(this);
        if (form != nullptr && form->Perform(CM_DIALOGCHAR, Message.CharCode(), Message.LParam) != 0)
            return;
    }
    Message.Result = 0;
}

void TWinControl::CNSysKeyDown(TWMKey& Message) {
    CNKeyDown(Message);
}

void TWinControl::CNSysChar(TWMKey& Message) {
    Message.Result = 0;
    // Alt+Space is left to Windows, which opens the system menu with it.
    if (ComponentState().Contains(csDesigning) || Message.CharCode() == VK_SPACE)
        return;
    TCustomForm* form = GetParentForm(this);
    if (form != nullptr)
        Message.Result = form->Perform(CM_DIALOGCHAR, Message.CharCode(), Message.LParam);
}

void TWinControl::CMChildKey(TMessage& Message) {
    if (parent_ != nullptr)
        parent_->WindowProc(Message);
}

void TWinControl::CMDialogKey(TMessage& Message) {
    // Dialog keys go down the tree from the form, and the first child that answers ends the
    // search. CMChildKey goes the other way, up through the parents.
    Broadcast(Message);
}

void TWinControl::CMDialogChar(TMessage& Message) {
    Broadcast(Message);
}

// ---- focus ----

void TWinControl::DoEnter() {
    if (OnEnter)
        OnEnter(this);
}

void TWinControl::DoExit() {
    if (OnExit)
        OnExit(this);
}

void TWinControl::CMEnter(TMessage&) {
    DoEnter();
}

void TWinControl::CMExit(TMessage&) {
    DoExit();
}

void TWinControl::CMFocusChanged(TMessage& Message) {
    Broadcast(Message);
}

bool TWinControl::CanFocus() {
    TCustomForm* form = GetParentForm(this);
    if (form == nullptr)
        return false;
    // Checks the control and its parents below the form; the form's own state is not part of the
    // answer. A form asked about itself can have the focus.
    for (TControl* c = this; c != form; c = c->Parent())
        if (!c->Visible() || !c->Enabled())
            return false;
    return true;
}

bool TWinControl::Focused() {
    return handle_ != nullptr && GetFocus() == handle_;
}

void TWinControl::SetFocus() {
    TCustomForm* form = GetParentForm(this);
    if (form != nullptr)
        form->FocusControl(this);
    else if (parentWindow_ != nullptr)
        ::SetFocus(Handle());
    else
        ValidParentForm(this);
}

void TWinControl::RemoveFocus(bool Removing) {
    TCustomForm* form = GetParentForm(this);
    if (form == nullptr)
        return;
    // When the control is leaving for good, the form's focus record passes to the parent, so it
    // does not point to something that goes away.
    if (Removing && ContainsControl(form->focusedControl_))
        form->focusedControl_ = parent_;
    if (ContainsControl(form->activeControl_))
        form->SetActiveControl(nullptr);
}

void TWinControl::SetTabStop(bool Value) {
    if (Value == tabStop_)
        return;
    tabStop_ = Value;
    if (handle_ != nullptr) {
        LONG style = GetWindowLongA(handle_, GWL_STYLE);
        // Changes the style of the live window, so it need not be made again.
        SetWindowLongA(handle_, GWL_STYLE, Value ? (style | WS_TABSTOP) : (style & ~LONG(WS_TABSTOP)));
    }
    Perform(CM_TABSTOPCHANGED, 0, 0);
}

int TWinControl::TabOrder() const {
    if (parent_ == nullptr)
        return -1;
    auto& list = parent_->tabList_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : int(it - list.begin());
}

void TWinControl::SetTabOrder(int Value) {
    if (parent_ == nullptr)
        return;
    auto& list = parent_->tabList_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end())
        return;
    list.erase(it);
    // Clamped after the removal, when the list is one shorter: in a list of 3, a Value of 5 puts
    // the control at 2, the last place.
    Value = std::clamp(Value, 0, int(list.size()));
    list.insert(list.begin() + Value, this);
}

// Lists each child followed by its own children, so the focus goes through a panel before it moves
// past it.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) {
    for (TWinControl* c : tabList_) {
        List.push_back(c);
        c->GetTabOrderList(List);
    }
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                          bool CheckParent) {
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty())
        return nullptr;
    auto found = std::find(list.begin(), list.end(), CurControl);
    // An unknown control starts just outside the range: forwards at the last entry, so that the
    // first step wraps to 0, and backwards at 0, so that it wraps to the last.
    int start = found == list.end() ? (GoForward ? int(list.size()) - 1 : 0) : int(found - list.begin());
    int i = start;
    // Tests after stepping, so the starting control comes up last, after a full round, and is
    // returned if it is the sole one that fits.
    do {
        if (GoForward) {
            if (++i == int(list.size()))
                i = 0;
        } else {
            if (i == 0)
                i = int(list.size());
            --i;
        }
        TWinControl* c = list[size_t(i)];
        if (c->CanFocus() && (!CheckTabStop || c->TabStop()) && (!CheckParent || c->Parent() == this))
            return c;
    } while (i != start);
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
    // Moves by tab stop search the whole tree; the others stay among the direct children.
    TWinControl* next = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop);
    if (next != nullptr)
        next->SetFocus();
}

// ---- cursor, wheel, mouse leave ----

void TWinControl::WMSetCursor(TWMSetCursor& Message) {
    if (Message.CursorWnd() == handle_ && Message.HitTest() == HTCLIENT) {
        TCursor cursor = Screen->Cursor();
        // The screen-wide cursor comes first, then that of the child under the mouse, then this
        // control's own. If each is crDefault, the window class decides.
        if (cursor == crDefault) {
            POINT p{0, 0};
            GetCursorPos(&p);
            TControl* control = ControlAtPos(ScreenToClient(p), false);
            if (control != nullptr)
                cursor = control->Cursor();
            if (cursor == crDefault)
                cursor = Cursor();
        }
        if (cursor != crDefault) {
            ::SetCursor(Screen->Cursors(cursor));
            Message.Result = 1;
            return;
        }
    }
    DefaultHandler(Message);
}

void TWinControl::WMMouseWheel(TWMMouseWheel& Message) {
    TShiftState shift = KeysToShiftState(Message.Keys());
    // Packs the shift state into the low word and the distance into the high word, the form
    // CMMouseWheel unpacks.
    WPARAM w = MAKEWPARAM(WORD(shift.ToMask()), WORD(Message.WheelDelta()));
    TCustomForm* form = GetParentForm(this);
    TControl* target = this;
    // The wheel works on the control with the focus, not on the window that happened to get the
    // message.
    if (form != nullptr && form->focusedControl_ != nullptr)
        target = form->focusedControl_;
    Message.Result = target->Perform(CM_MOUSEWHEEL, w, Message.LParam);
    if (Message.Result == 0)
        DefaultHandler(Message);
}

void TWinControl::WMMouseLeave(TMessage& Message) {
    // The request to Windows is used up, so the next move has to make a new one.
    trackingMouse_ = false;
    TControl* current = Application->MouseControl();
    // Also covers a graphic child, since the mouse leaves it together with this window.
    if (current == this || (current != nullptr && current->Parent() == this))
        Application->DoMouseIdle();
    DefaultHandler(Message);
}

// ---------------------------------------------------------------------------------------------------------
// Canvases, graphic and custom controls

TControlCanvas::~TControlCanvas() {
    FreeHandle();
}

void TControlCanvas::SetControl(TControl* AControl) {
    if (control_ == AControl)
        return;
    // The DC held so far belongs to the old control's window and goes back before the control
    // changes.
    FreeHandle();
    control_ = AControl;
}

void TControlCanvas::CreateHandle() {
    if (control_ == nullptr)
        return;
    if (deviceContext_ == nullptr) {
        deviceContext_ = control_->GetDeviceContext(windowHandle_);
        // Listed so that FreeDeviceContexts can return the DC after the message.
        CanvasList().push_back(this);
    }
    SetHandle(deviceContext_);
}

void TControlCanvas::FreeHandle() {
    // Covers just a DC fetched by CreateHandle; one lent through a paint message belongs to its
    // sender and is not released here.
    if (deviceContext_ == nullptr)
        return;
    SetHandle(nullptr);
    ReleaseDC(windowHandle_, deviceContext_);
    deviceContext_ = nullptr;
    auto& list = CanvasList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void FreeDeviceContexts() {
    auto& list = CanvasList();
    // Goes backwards because FreeHandle takes entries out of the list, and checks the index again
    // in case more than one has gone.
    for (size_t i = list.size(); i-- > 0;) {
        if (i >= list.size())
            continue;
        TControlCanvas* c = list[i];
        // A canvas whose lock cannot be had is in use and keeps its DC for now.
        if (c->TryLock()) {
            c->FreeHandle();
            c->Unlock();
        }
    }
}

void TGraphicControl::DescribeClass(TClassBuilder<TGraphicControl>& c) {
    c.Message(WM_PAINT, &TGraphicControl::WMPaint);
}

TGraphicControl::TGraphicControl(TComponent* AOwner)
    : TControl(AOwner), canvas_(std::make_unique<TControlCanvas>()) {
    canvas_->SetControl(this);
}

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::WMPaint(TWMPaint& Message) {
    // A graphic control has no window to fetch a paint DC from, so it paints just when its parent
    // hands one over.
    if (Message.DC() == nullptr || ComponentState().Contains(csDestroying))
        return;
    canvas_->Lock();
    canvas_->SetHandle(Message.DC());
    try {
        Paint();
    } catch (...) {
        // The DC is the parent's, so the canvas gives it up on this way out too, before the
        // exception goes on.
        canvas_->SetHandle(nullptr);
        canvas_->Unlock();
        throw;
    }
    canvas_->SetHandle(nullptr);
    canvas_->Unlock();
}

void TCustomControl::DescribeClass(TClassBuilder<TCustomControl>& c) {
    c.Message(WM_PAINT, &TCustomControl::WMPaint);
}

TCustomControl::TCustomControl(TComponent* AOwner)
    : TWinControl(AOwner), canvas_(std::make_unique<TControlCanvas>()) {
    canvas_->SetControl(this);
}

TCustomControl::~TCustomControl() = default;

void TCustomControl::WMPaint(TWMPaint& Message) {
    // Makes the inherited WMPaint go through PaintHandler, and so to PaintWindow and Paint, even
    // if there are no graphic children.
    controlState_.Include(csCustomPaint);
    TWinControl::WMPaint(Message);
    controlState_.Exclude(csCustomPaint);
}

void TCustomControl::PaintWindow(HDC DC) {
    canvas_->Lock();
    // Lends the DC of the current painting to the canvas while Paint runs; it is taken away again
    // on both ways out.
    canvas_->SetHandle(DC);
    try {
        Paint();
    } catch (...) {
        canvas_->SetHandle(nullptr);
        canvas_->Unlock();
        throw;
    }
    canvas_->SetHandle(nullptr);
    canvas_->Unlock();
}

void THintWindow::DescribeClass(TClassBuilder<THintWindow>& c) {
    c.Message(WM_NCHITTEST, &THintWindow::WMNCHitTest);
}

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
    SetColor(clInfoBk);
    Canvas()->SetFont(Screen->HintFont());
    // A clear brush lets the text stand on the background that was already erased in the hint
    // colour.
    Canvas()->Brush()->SetStyle(bsClear);
}

void THintWindow::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    // Replaces the child style, so CreateWnd accepts a window without a parent and the hint can
    // lie outside the form.
    Params.Style = WS_POPUP | WS_BORDER;
    Params.WndParent = nullptr;
    Params.WindowClass.style |= CS_SAVEBITS;
    Params.ExStyle = WS_EX_TOOLWINDOW;
}

void THintWindow::WMNCHitTest(TMessage& Message) {
    // Lets the mouse through to the window beneath, so a hint under the pointer does not take its
    // clicks.
    Message.Result = HTTRANSPARENT;
}

void THintWindow::Paint() {
    TRect r = ClientRect();
    // The margin of 2 fits the extra space that CalcHintRect adds to the measured text.
    r.left += 2;
    r.top += 2;
    Canvas()->Font()->SetColor(Screen->HintFont()->Color());
    AnsiString text = Caption();
    DrawTextA(Canvas()->Handle(), text.c_str(), -1, &r, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
}

TRect THintWindow::CalcHintRect(int MaxWidth, const AnsiString& AHint) {
    TRect r(0, 0, MaxWidth, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, Screen->HintFont()->Handle());
    // DT_CALCRECT draws nothing: it wraps the text at MaxWidth and sets the rectangle to the size
    // needed. A memory DC with the hint font is enough for that.
    DrawTextA(dc, AHint.c_str(), -1, &r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    DeleteDC(dc);
    r.right += 6;
    r.bottom += 2;
    return r;
}

void THintWindow::ActivateHint(TRect Rect, const AnsiString& AHint) {
    SetCaption(AHint);
    Rect.bottom += 4;
    int screenWidth = Screen->Width(), screenHeight = Screen->Height();
    // Pushes the hint back onto the screen: at a width of 800, 750..850 becomes 700..800. The left
    // edge is checked afterwards, so a hint wider than the screen still shows its beginning.
    if (Rect.right > screenWidth)
        Rect.Offset(screenWidth - Rect.right, 0);
    if (Rect.left < 0)
        Rect.Offset(-Rect.left, 0);
    if (Rect.bottom > screenHeight)
        Rect.Offset(0, screenHeight - Rect.bottom);
    // Stores the bounds first, so a window that Handle() creates on the next line already starts
    // in the right place.
    UpdateBoundsRect(Rect);
    SetWindowPos(Handle(), HWND_TOPMOST, Rect.left, Rect.top, Rect.Width(), Rect.Height(),
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    active_ = true;
    Invalidate();
}

void THintWindow::ReleaseHandle() {
    active_ = false;
    DestroyHandle();
}

} // namespace vcl
