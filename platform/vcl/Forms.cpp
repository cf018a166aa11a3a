/*
 * Runs the window side of a program: forms, the form lists and focus state kept in Screen, and the
 * application window with its message loop. A form reads its stream in AfterConstruction, shows or
 * hides its window when CM_SHOWINGCHANGED arrives, and records focus changes in Screen.
 * Application takes messages from the queue, gives OnMessage and the key handling of the controls
 * first refusal, then dispatches them; with an empty queue it tracks the mouse, runs OnIdle and
 * sleeps. ShowModal drives the same HandleMessage in a nested loop while the thread's other
 * windows are disabled.
 */
#include "platform/vcl/Forms.h"
#include "platform/vcl/Inspector.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "platform/rtl/Resources.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/FormStream.h"
#include "platform/win32/user/backend.h"
#include "platform/win32/user/user_internal.h"

namespace vcl {

namespace detail {
// Takes the place of the platform's message box when set; TApplication::MessageBox returns its
// result unchanged.
std::function<int(HWND Owner, const char* Text, const char* Caption, UINT Flags)> MessageBoxHook;
// The menu hooks let a form work with a main menu it knows just as a TComponent. While this one is
// empty, CreateWnd sets no menu bar.
std::function<HMENU(TComponent* Menu)> MainMenuHandleHook;
// Returns true when the command belonged to the menu, which ends WMCommand there; false passes the
// message on to the inherited handler.
std::function<bool(TComponent* Menu, WORD Command)> MenuCommandHook;
std::function<bool(TComponent* Menu, TMessage& Message)> MenuMessageHook;
} // namespace detail

namespace {

constexpr UINT kMbOk = 0x00000000;
constexpr UINT kMbIconStop = 0x00000010;
// One timer id serves both the wait before a hint and the time it stays up. HintTimerExpired tells
// the two apart by hintShowing_.
constexpr UINT_PTR kHintTimerId = 1;

// Finds the window to activate when ActiveWindow is about to be hidden: the first visible, enabled
// window of this thread, in enumeration order, that is neither it nor the application window. Null
// when there is none.
HWND FindTopMostWindow(HWND ActiveWindow) {
    struct Search {
        HWND active;
        HWND app;
        HWND found;
    } search{ActiveWindow, Application->Handle(), nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            if (w != s->active && w != s->app && IsWindowVisible(w) && IsWindowEnabled(w)) {
                s->found = w;
                // FALSE ends the enumeration, so the first match is kept and later windows cannot
                // overwrite it.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The part of a hint before the bar, shown in the popup: "Open|Opens a file" gives "Open". A hint
// without a bar serves as both the short and the long text.
AnsiString ShortHint(const AnsiString& hint) {
    size_t bar = hint.find('|');
    return bar == AnsiString::npos ? hint : hint.substr(0, bar);
}

// The part after the bar, which goes to Application's Hint: "Opens a file" in the same example.
// For "|Opens a file" the short part is empty, so HintTimerExpired shows no popup although Hint is
// still set.
AnsiString LongHint(const AnsiString& hint) {
    size_t bar = hint.find('|');
    return bar == AnsiString::npos ? hint : hint.substr(bar + 1);
}

} // namespace

namespace detail {

// Disables the thread's visible, enabled windows except one and returns exactly those it disabled.
// Windows that were disabled beforehand stay out of the list, so nested use unwinds properly: a
// second modal form lists just the first one, and closing it enables the first one while the
// windows below stay disabled.
std::vector<HWND> DisableTaskWindows(HWND Except) {
    struct Ctx {
        HWND except;
        std::vector<HWND> list;
    } ctx{Except, {}};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM p) -> BOOL {
            auto* c = reinterpret_cast<Ctx*>(p);
            if (w != c->except && IsWindowVisible(w) && IsWindowEnabled(w))
                c->list.push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&ctx));
    // Disabling happens after the enumeration because EnableWindow sends messages, and their
    // handlers could create or destroy windows while the list is still being gathered.
    for (HWND w : ctx.list)
        EnableWindow(w, FALSE);
    return ctx.list;
}

TTaskWindowsDisabled::TTaskWindowsDisabled()
    : active_(GetActiveWindow()), windows_(DisableTaskWindows(nullptr)) {}

TTaskWindowsDisabled::~TTaskWindowsDisabled() {
    // The windows are enabled before the former active one is activated, so that it can take input
    // again once it is active.
    EnableTaskWindows(windows_);
    if (active_ != nullptr && IsWindow(active_))
        SetActiveWindow(active_);
}

void EnableTaskWindows(const std::vector<HWND>& Windows) {
    // A window may have been destroyed while the modal state lasted; its handle is passed over.
    for (HWND w : Windows)
        if (IsWindow(w))
            EnableWindow(w, TRUE);
}

} // namespace detail

const TTypeInfo* VclTypeInfo(TModalResult*) {
    // Built at the first call and shared afterwards, so the returned pointer stays valid. The
    // range covers all 32-bit integers, since a program may use modal results beyond the named
    // ones.
    static const TTypeInfo info = detail::MakeIntegerInfo("TModalResult", INT32_MIN, INT32_MAX,
                                                          {{mrNone, "mrNone"},
                                                           {mrOk, "mrOk"},
                                                           {mrCancel, "mrCancel"},
                                                           {mrAbort, "mrAbort"},
                                                           {mrRetry, "mrRetry"},
                                                           {mrIgnore, "mrIgnore"},
                                                           {mrYes, "mrYes"},
                                                           {mrNo, "mrNo"},
                                                           {mrAll, "mrAll"},
                                                           {mrNoToAll, "mrNoToAll"},
                                                           {mrYesToAll, "mrYesToAll"}});
    return &info;
}

// ---------------------------------------------------------------------------------------------------------
// Globals

template <class T> T* TGlobalObject<T>::Get() const {
    // The object is created at first use, with no owner. object_ is assigned only once the
    // constructor has returned, so a constructor of T must work through its own this: reaching for
    // its own global would find null here and start a second object.
    if (object_ == nullptr) {
        object_ = new T(nullptr);
        // Creating either global routes exceptions from window procedures to Application, which is
        // itself looked up, and if need be created, when the first one arrives.
        detail::HandleWindowException = [] { Application->HandleException(Application); };
    }
    return object_;
}

template <class T> void TGlobalObject<T>::Reset() {
    T* doomed = object_;
    if (doomed == nullptr)
        return;
    // object_ keeps its value until Free has returned. Code that runs during the destruction still
    // reaches the same object; with the pointer cleared first, Get would build a new one in the
    // middle of the teardown.
    doomed->Free();
    object_ = nullptr;
}

// The member templates are defined in this source file, so these instantiations are what other
// units link against. A further global type needs its own line.
template class TGlobalObject<TApplication>;
template class TGlobalObject<TScreen>;

TGlobalObject<TApplication> Application;
TGlobalObject<TScreen> Screen;

void DoneApplication() {
    // Application goes first and takes the components it owns with it, so forms among them can
    // still leave the lists of a live Screen. In the other order, form code that uses Screen
    // during its destruction would create a fresh one.
    Application.Reset();
    Screen.Reset();
}

// ---------------------------------------------------------------------------------------------------------
// TScrollingWinControl

void TScrollingWinControl::DescribeClass(TClassBuilder<TScrollingWinControl>& c) {
    c.Prop("AutoScroll", &TScrollingWinControl::AutoScroll, &TScrollingWinControl::SetAutoScroll);
}

TScrollingWinControl::TScrollingWinControl(TComponent* AOwner) : TWinControl(AOwner) {}

// ---------------------------------------------------------------------------------------------------------
// TCustomForm

void TCustomForm::DescribeClass(TClassBuilder<TCustomForm>& c) {
    // These names are the ones form files use, so renaming one breaks each file that sets it. The
    // message entries connect window messages to their handlers; the four menu messages share one
    // handler, which offers them to the menu hook.
    c.Prop("ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl)
        .Prop("AlphaBlend", &TCustomForm::AlphaBlend, &TCustomForm::SetAlphaBlend)
        .Prop("AlphaBlendValue", &TCustomForm::AlphaBlendValue, &TCustomForm::SetAlphaBlendValue)
        .Prop("BorderIcons", &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons)
        .Prop("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle)
        .Prop("ClientHeight", &TCustomForm::ClientHeight, &TCustomForm::SetClientHeight)
        .Prop("ClientWidth", &TCustomForm::ClientWidth, &TCustomForm::SetClientWidth)
        .Prop("FormStyle", &TCustomForm::FormStyle, &TCustomForm::SetFormStyle)
        .Prop("Icon", &TCustomForm::Icon, &TCustomForm::SetIcon)
        .Prop("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview)
        .Prop("Menu", &TCustomForm::MenuComponent, &TCustomForm::SetMenuComponent)
        .Prop("ModalResult", &TCustomForm::ModalResult, &TCustomForm::SetModalResult)
        .Prop("OldCreateOrder", &TCustomForm::OldCreateOrder, &TCustomForm::SetOldCreateOrder)
        .Prop("PixelsPerInch", &TCustomForm::PixelsPerInch, &TCustomForm::SetPixelsPerInch)
        .Prop("Position", &TCustomForm::Position, &TCustomForm::SetPosition)
        .Prop("Scaled", &TCustomForm::Scaled, &TCustomForm::SetScaled)
        .Prop("WindowState", &TCustomForm::WindowState, &TCustomForm::SetWindowState)
        .Prop("OnActivate", &TCustomForm::OnActivate)
        .Prop("OnClose", &TCustomForm::OnClose)
        .Prop("OnCloseQuery", &TCustomForm::OnCloseQuery)
        .Prop("OnCreate", &TCustomForm::OnCreate)
        .Prop("OnDeactivate", &TCustomForm::OnDeactivate)
        .Prop("OnDestroy", &TCustomForm::OnDestroy)
        .Prop("OnHide", &TCustomForm::OnHide)
        .Prop("OnPaint", &TCustomForm::OnPaint)
        .Prop("OnShow", &TCustomForm::OnShow)
        .Message(WM_PAINT, &TCustomForm::WMPaint)
        .Message(WM_SIZE, &TCustomForm::WMSize)
        .Message(WM_CLOSE, &TCustomForm::WMClose)
        .Message(WM_ACTIVATE, &TCustomForm::WMActivate)
        .Message(WM_SYSCOMMAND, &TCustomForm::WMSysCommand)
        .Message(WM_COMMAND, &TCustomForm::WMCommand)
        .Message(WM_DRAWITEM, &TCustomForm::WMMenuMessage)
        .Message(WM_MEASUREITEM, &TCustomForm::WMMenuMessage)
        .Message(WM_INITMENUPOPUP, &TCustomForm::WMMenuMessage)
        .Message(WM_MENUSELECT, &TCustomForm::WMMenuMessage)
        .Message(CM_SHOWINGCHANGED, &TCustomForm::CMShowingChanged)
        .Message(CM_ACTIVATE, &TCustomForm::CMActivate)
        .Message(CM_DEACTIVATE, &TCustomForm::CMDeactivate)
        .Message(CM_DIALOGKEY, &TCustomForm::CMDialogKey)
        .Message(CM_RELEASE, &TCustomForm::CMRelease)
        .Message(CM_TEXTCHANGED, &TCustomForm::CMTextChanged)
        .Message(CM_ICONCHANGED, &TCustomForm::CMIconChanged);
}

TCustomForm::TCustomForm(TComponent* AOwner) : TScrollingWinControl(AOwner) {
    Init();
}

TCustomForm::TCustomForm(TComponent* AOwner, int) : TScrollingWinControl(AOwner) {
    // The int parameter just selects this constructor; its value is not used. createdNew_ makes
    // AfterConstruction skip the form stream, so a form built wholly in code needs no resource.
    createdNew_ = true;
    Init();
}

void TCustomForm::Init() {
    controlStyle_ =
        TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    left_ = 0;
    top_ = 0;
    width_ = 320;
    height_ = 240;
    // The base method is called directly, past the form's own SetVisible. Forms start hidden and
    // appear through Show, ShowModal or a Visible setting in the stream.
    TControl::SetVisible(false);
    SetColor(clBtnFace);
    SetParentFont(false);
    icon_ = std::make_unique<TIcon>();
    // Before the window exists there is nothing to update, since CreateWnd sends the icon itself.
    icon_->OnChange = [this](TObject*) {
        if (HandleAllocated())
            Perform(CM_ICONCHANGED, 0, 0);
    };
    canvas_ = std::make_unique<TControlCanvas>();
    canvas_->SetControl(this);
    Screen->AddForm(this);
}

TCustomForm::~TCustomForm() {
    // Normally BeforeDestruction has already taken the form off the lists, and a second removal
    // changes nothing. The test keeps a form that outlives Screen from creating a new one.
    if (Screen.Exists())
        Screen->RemoveForm(this);
}

void TCustomForm::AfterConstruction() {
    TScrollingWinControl::AfterConstruction();
    // TForm itself has no stream to read, and neither has a form made with the int constructor.
    // For another class the stream is required: without one in the class or its ancestors below
    // TForm, construction fails with EResNotFound.
    if (!createdNew_ && ClassType() != TForm::StaticClass()) {
        // While fsCreating is set, SetVisible just notes the request. A Visible = True in the
        // stream therefore cannot show the form before all its components are read.
        formState_.Include(fsCreating);
        try {
            if (!InitInheritedComponent(this, TForm::StaticClass()))
                throw EResNotFound("Resource " + ClassName() + " not found");
        } catch (...) {
            formState_.Exclude(fsCreating);
            throw;
        }
        formState_.Exclude(fsCreating);
    }
    DoCreate();
    // The noted request is carried out after OnCreate, so OnShow finds whatever OnCreate has set
    // up. fsCreating is off by now and SetVisible takes effect.
    if (formState_.Contains(fsVisible)) {
        formState_.Exclude(fsVisible);
        SetVisible(true);
    }
    // CMActivate leaves this flag when the activation came during reading; OnActivate is then
    // delivered here, after OnCreate.
    if (formState_.Contains(fsActivated)) {
        formState_.Exclude(fsActivated);
        Activate();
    }
}

void TCustomForm::BeforeDestruction() {
    // A second call goes straight to the inherited part, so OnHide and OnDestroy do not run again
    // for the same form.
    if (destroyed_) {
        TScrollingWinControl::BeforeDestruction();
        return;
    }
    destroyed_ = true;
    Destroying();
    if (Screen.Exists()) {
        // Modal forms keep earlier focused forms on this stack. Leaving an entry for this form
        // would let a later ShowModal make the destroyed form the focused one.
        auto& saved = Screen->saveFocusedList_;
        saved.erase(std::remove(saved.begin(), saved.end(), this), saved.end());
    }
    if (formStyle_ != fsMDIChild && Visible()) {
        // Hide can raise, for instance from an event handler of a control or from CMShowingChanged
        // while OnShow is still running. The error is dropped because the destruction has to go
        // on.
        try {
            Hide();
        } catch (...) {
        }
    }
    // OnDestroy runs after OnHide and while the window, the children and the components still
    // exist, so the handler can use them all.
    DoDestroy();
    // The window goes first, then the children and the components.
    if (HandleAllocated())
        DestroyWindowHandle();
    // Focus messages can put a form back at the front of Screen's lists through SetFocusedControl,
    // so the removal comes after the window is gone.
    if (Screen.Exists())
        Screen->RemoveForm(this);
    TScrollingWinControl::BeforeDestruction();
}

void TCustomForm::DefineProperties(TFiler* Filer) {
    TScrollingWinControl::DefineProperties(Filer);
    // The design-time text height is kept in form files; nothing uses it at run time.
    Filer->DefineProperty(
        "TextHeight", [](TReader& r) { r.ReadInteger(); }, nullptr, false);
}

void TCustomForm::BeginReadState(TComponent* Parent) {
    // Alignment stays off from here to EndReadState. The children are then arranged once, with all
    // of them read, and not after each property; the two calls must stay paired.
    DisableAlign();
    TScrollingWinControl::BeginReadState(Parent);
}

void TCustomForm::EndReadState() {
    TScrollingWinControl::EndReadState();
    EnableAlign();
}

void TCustomForm::Loaded() {
    TScrollingWinControl::Loaded();
    // SetClientWidth and SetClientHeight park their values while the form is read, because the
    // outer size depends on the frame, which a later property may change. Zero means that nothing
    // was parked, so a streamed zero leaves the size as it is.
    if (clientWidth_ > 0)
        TControl::SetClientWidth(clientWidth_);
    if (clientHeight_ > 0)
        TControl::SetClientHeight(clientHeight_);
    clientWidth_ = clientHeight_ = 0;
    if (activeControl_ != nullptr) {
        TWinControl* c = activeControl_;
        // SetActiveControl returns at once for the control it already has, so the field is cleared
        // to make it take effect. A control that cannot take the focus is dropped, and SetActive
        // then looks for another.
        activeControl_ = nullptr;
        if (c->CanFocus())
            SetActiveControl(c);
    }
}

void TCustomForm::SetClientWidth(int Value) {
    if (controlState_.Contains(csReadingState))
        clientWidth_ = Value;
    else
        TControl::SetClientWidth(Value);
}

void TCustomForm::SetClientHeight(int Value) {
    if (controlState_.Contains(csReadingState))
        clientHeight_ = Value;
    else
        TControl::SetClientHeight(Value);
}

void TCustomForm::SetVisible(bool Value) {
    // Between True and False the last request wins: the flag holds the state to apply once
    // construction is over.
    if (formState_.Contains(fsCreating)) {
        if (Value)
            formState_.Include(fsVisible);
        else
            formState_.Exclude(fsVisible);
        return;
    }
    TScrollingWinControl::SetVisible(Value);
}

void TCustomForm::DoCreate() {
    if (!OnCreate)
        return;
    // A failing OnCreate is reported and not passed on, so the form still comes into being and its
    // construction continues.
    try {
        OnCreate(this);
    } catch (...) {
        Application->HandleException(this);
    }
}

void TCustomForm::DoDestroy() {
    if (!OnDestroy)
        return;
    // An error in the handler is reported here so that the rest of the destruction still runs.
    try {
        OnDestroy(this);
    } catch (...) {
        Application->HandleException(this);
    }
}

void TCustomForm::DoShow() {
    if (OnShow)
        OnShow(this);
}

void TCustomForm::DoHide() {
    if (OnHide)
        OnHide(this);
}

void TCustomForm::DoClose(TCloseAction& Action) {
    // The caller sets Action to its default first, and the handler may replace it. Without a
    // handler the default stands.
    if (OnClose)
        OnClose(this, Action);
}

void TCustomForm::Activate() {
    if (OnActivate)
        OnActivate(this);
}

void TCustomForm::Deactivate() {
    if (OnDeactivate)
        OnDeactivate(this);
}

void TCustomForm::CreateParams(TCreateParams& Params) {
    TScrollingWinControl::CreateParams(Params);
    // A form without a parent becomes a top-level window owned by the application window. Minimize
    // and Restore rely on that ownership to find the forms that go with the application.
    if (parent_ == nullptr && ParentWindow() == nullptr) {
        Params.WndParent = Application->Handle();
        Params.Style &= ~DWORD(WS_CHILD | WS_GROUP | WS_TABSTOP);
    }
    Params.WindowClass.style = CS_DBLCLKS;
    TBorderIcons icons = borderIcons_;
    TFormBorderStyle style = borderStyle_;
    // An MDI child gets a sizeable frame in place of no frame or a dialog frame. The local copy
    // changes and borderStyle_ keeps what was asked for.
    if (formStyle_ == fsMDIChild && (style == bsNone || style == bsDialog))
        style = bsSizeable;
    switch (style) {
    case bsNone:
        if (parent_ == nullptr && ParentWindow() == nullptr)
            Params.Style |= WS_POPUP;
        break;
    case bsSingle:
    case bsToolWindow:
        Params.Style |= WS_CAPTION | WS_BORDER;
        break;
    case bsSizeable:
    case bsSizeToolWin:
        Params.Style |= WS_CAPTION | WS_THICKFRAME;
        break;
    case bsDialog:
        Params.Style |= WS_POPUP | WS_CAPTION;
        Params.ExStyle = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
        // The set product keeps the icons found in both sets. From system menu, minimize and
        // maximize a dialog keeps the system menu alone; a tool window is cut down the same way
        // below.
        icons = icons * TBorderIcons{biSystemMenu, biHelp};
        Params.WindowClass.style |= CS_DBLCLKS | CS_SAVEBITS | CS_BYTEALIGNWINDOW;
        break;
    }
    if (style == bsToolWindow || style == bsSizeToolWin) {
        Params.ExStyle = WS_EX_TOOLWINDOW;
        icons = icons * TBorderIcons{biSystemMenu};
    }
    // bsNone belongs here too, so a form without a frame can still be created minimized or
    // maximized.
    if (style == bsSingle || style == bsSizeable || style == bsNone) {
        if (formStyle_ != fsMDIChild || icons.Contains(biSystemMenu)) {
            if (icons.Contains(biMinimize))
                Params.Style |= WS_MINIMIZEBOX;
            if (icons.Contains(biMaximize))
                Params.Style |= WS_MAXIMIZEBOX;
        }
        if (windowState_ == wsMinimized)
            Params.Style |= WS_MINIMIZE;
        else if (windowState_ == wsMaximized)
            Params.Style |= WS_MAXIMIZE;
    } else {
        // Dialogs and tool windows have no minimized or maximized start. The field is reset
        // because CMShowingChanged picks its ShowWindow command from it.
        windowState_ = wsNormal;
    }
    if (icons.Contains(biSystemMenu))
        Params.Style |= WS_SYSMENU;
    if (icons.Contains(biHelp) &&
        (style == bsDialog || !icons.Contains(biMinimize) || !icons.Contains(biMaximize)))
        Params.ExStyle |= WS_EX_CONTEXTHELP;
    // A layered window stays invisible until its attributes are set, which CreateWnd does through
    // ApplyAlphaBlend.
    if (alphaBlend_)
        Params.ExStyle |= WS_EX_LAYERED;
}

void TCustomForm::CreateWnd() {
    // What follows cannot be given in the creation parameters. It belongs here and not in the
    // setters alone, because RecreateWnd makes a new window that has to receive it all again.
    TScrollingWinControl::CreateWnd();
    // A form without an icon of its own shows the application's icon.
    HICON icon = icon_->Empty() ? Application->Icon()->Handle() : icon_->Handle();
    if (icon != nullptr)
        SendMessageA(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    ApplyAlphaBlend();
    if (formStyle_ == fsStayOnTop)
        SetWindowPos(handle_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (menu_ != nullptr && formStyle_ != fsMDIChild && detail::MainMenuHandleHook)
        SetMenu(handle_, detail::MainMenuHandleHook(menu_));
}

void TCustomForm::ApplyAlphaBlend() {
    if (!HandleAllocated())
        return;
    LONG ex = GetWindowLongA(handle_, GWL_EXSTYLE);
    if (alphaBlend_) {
        // SetLayeredWindowAttributes works on layered windows only, so the style has to be set
        // before the opacity.
        if (!(ex & WS_EX_LAYERED))
            SetWindowLongA(handle_, GWL_EXSTYLE, ex | WS_EX_LAYERED);
        SetLayeredWindowAttributes(handle_, 0, alphaBlendValue_, LWA_ALPHA);
    } else if (ex & WS_EX_LAYERED) {
        SetWindowLongA(handle_, GWL_EXSTYLE, ex & ~LONG(WS_EX_LAYERED));
        // Once the layered style is gone the window has to be painted afresh, frame and children
        // included.
        RedrawWindow(handle_, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
    }
}

void TCustomForm::SetAlphaBlend(bool Value) {
    if (Value == alphaBlend_)
        return;
    alphaBlend_ = Value;
    ApplyAlphaBlend();
}

void TCustomForm::SetAlphaBlendValue(uint8_t Value) {
    if (Value == alphaBlendValue_)
        return;
    alphaBlendValue_ = Value;
    ApplyAlphaBlend();
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
    if (Value == borderStyle_)
        return;
    borderStyle_ = Value;
    // The frame is part of the window's creation style, so a change needs a new window. During
    // loading the value is just kept, and CreateParams reads it later.
    if (!ComponentState().Contains(csLoading))
        RecreateWnd();
}

void TCustomForm::SetBorderIcons(TBorderIcons Value) {
    if (Value == borderIcons_)
        return;
    borderIcons_ = Value;
    if (!ComponentState().Contains(csLoading))
        RecreateWnd();
}

void TCustomForm::SetPosition(TPosition Value) {
    // Takes effect at the next showing. CMShowingChanged uses it once and then sets poDesigned, so
    // a form that is hidden and shown again stays where the user moved it.
    position_ = Value;
}

void TCustomForm::SetWindowState(TWindowState Value) {
    if (Value == windowState_)
        return;
    windowState_ = Value;
    if (!ComponentState().Contains(csDesigning) && Showing()) {
        // Indexed by the TWindowState value, so the order must match wsNormal, wsMinimized,
        // wsMaximized. On a hidden form the state is just stored and used when it is shown.
        static const int commands[] = {SW_SHOWNORMAL, SW_MINIMIZE, SW_SHOWMAXIMIZED};
        ShowWindow(handle_, commands[Value]);
    }
}

void TCustomForm::SetFormStyle(TFormStyle Value) {
    if (Value == formStyle_)
        return;
    TFormStyle old = formStyle_;
    formStyle_ = Value;
    // Going into or out of fsStayOnTop is a change of z-order and can be made on the living
    // window, without moving, resizing or activating it.
    if (HandleAllocated() && (Value == fsStayOnTop || old == fsStayOnTop))
        SetWindowPos(handle_, Value == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TCustomForm::SetMenuComponent(TComponent* Value) {
    if (Value == menu_)
        return;
    if (Value != nullptr) {
        bool menu = false;
        // No menu class is known here, so the class chain is searched by name; descendants of
        // TMainMenu pass as well. Null skips the test and takes the menu away.
        for (TClass c = Value->ClassType(); c != nullptr; c = c->Parent)
            if (c->ClassName == "TMainMenu")
                menu = true;
        if (!menu)
            throw EInvalidOperation("Menu must be a TMainMenu");
        // Asks to be told when the menu is destroyed; Notification then clears menu_ and the menu
        // bar. Without it menu_ would be left pointing at a freed object.
        Value->FreeNotification(this);
    }
    menu_ = Value;
    if (HandleAllocated() && formStyle_ != fsMDIChild) {
        HMENU h = (Value && detail::MainMenuHandleHook) ? detail::MainMenuHandleHook(Value) : nullptr;
        SetMenu(handle_, h);
    }
}

// ---- showing ----

void TCustomForm::Show() {
    SetVisible(true);
    BringToFront();
}

void TCustomForm::Hide() {
    SetVisible(false);
}

void TCustomForm::CMShowingChanged(TMessage&) {
    // fsShowing is set for the whole of this method, so changing Visible inside OnShow or OnHide
    // arrives here a second time and is refused. Loading is exempt.
    if (!ComponentState().Contains(csLoading) && formState_.Contains(fsShowing))
        throw EInvalidOperation("Cannot change Visible in OnShow or OnHide");
    formState_.Include(fsShowing);
    try {
        if (Showing()) {
            // OnShow runs while the window is still hidden, so the handler can set the size or
            // Position, and the centring below uses the new values. An error in it is reported and
            // the form is shown anyway.
            try {
                DoShow();
            } catch (...) {
                Application->HandleException(this);
            }
            if (position_ == poScreenCenter || position_ == poDesktopCenter ||
                ((position_ == poMainFormCenter || position_ == poOwnerFormCenter))) {
                TCustomForm* center = nullptr;
                if (position_ == poMainFormCenter)
                    center = Application->MainForm();
                else if (position_ == poOwnerFormCenter)
                    center = dynamic_cast<TCustomForm*>(Owner());
                int x, y;
                // The centring form counts only when it is another form with a window; otherwise
                // the screen is used. With a main form at Left 100 and Width 800, a form 300 wide
                // gets x = 100 + (800 - 300) / 2 = 350.
                if (center != nullptr && center != this && center->HandleAllocated()) {
                    x = center->Left() + (center->Width() - Width()) / 2;
                    y = center->Top() + (center->Height() - Height()) / 2;
                } else {
                    x = (Screen->Width() - Width()) / 2;
                    y = (Screen->Height() - Height()) / 2;
                }
                // Keeps the caption reachable when the form is larger than its reference: 1000
                // wide on a screen of 800 gives -100, which becomes 0.
                if (x < 0)
                    x = 0;
                if (y < 0)
                    y = 0;
                SetBounds(x, y, Width(), Height());
            }
            position_ = poDesigned;
            // Indexed by TWindowState, as in SetWindowState, but a form that is first shown
            // minimized does not take the activation.
            static const int commands[] = {SW_SHOWNORMAL, SW_SHOWMINNOACTIVE, SW_SHOWMAXIMIZED};
            ShowWindow(handle_, commands[windowState_]);
        } else {
            try {
                DoHide();
            } catch (...) {
                Application->HandleException(this);
            }
            // A modal form is hidden without handing on the activation, because the other windows
            // are still disabled. ShowModal's restore enables them and then activates the right
            // one.
            if (formState_.Contains(fsModal)) {
                SetWindowPos(handle_, nullptr, 0, 0, 0, 0,
                             SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            } else {
                // When the active form goes, the system might activate a window of another
                // program. Another window of this thread is looked for first and activated once
                // the form is hidden.
                HWND next = nullptr;
                if (GetActiveWindow() == handle_ && !IsIconic(handle_))
                    next = FindTopMostWindow(handle_);
                if (next != nullptr) {
                    SetWindowPos(handle_, nullptr, 0, 0, 0, 0,
                                 SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                    SetActiveWindow(next);
                } else {
                    ShowWindow(handle_, SW_HIDE);
                }
            }
        }
    } catch (...) {
        formState_.Exclude(fsShowing);
        throw;
    }
    formState_.Exclude(fsShowing);
}

int TCustomForm::ShowModal() {
    // The form must start hidden, because showing it is part of the modal run and because
    // DisableTaskWindows would disable it along with the others if it were already visible. An MDI
    // child and a form that is already modal are refused too.
    if (Visible() || !Enabled() || formState_.Contains(fsModal) || formStyle_ == fsMDIChild)
        throw EInvalidOperation("Cannot make a visible window modal");
    // A control in the middle of a drag or a menu would go on receiving the mouse; it is told to
    // cancel before the capture is released.
    if (HWND capture = GetCapture())
        SendMessageA(capture, WM_CANCELMODE, 0, 0);
    ReleaseCapture();
    Application->ModalStarted();
    int result = mrNone;
    try {
        formState_.Include(fsModal);
        HWND activeWindow = GetActiveWindow();
        int saveFocusCount = focusCount_;
        // The stack holds the focused form of each modal level, the innermost at the front;
        // restore takes its entry from there.
        Screen->saveFocusedList_.insert(Screen->saveFocusedList_.begin(), Screen->focusedForm_);
        Screen->focusedForm_ = this;
        TCursor saveCursor = Screen->Cursor();
        Screen->SetCursor(crDefault);
        // Screen counts each SetCursor call. The number is read after the form's own change, so an
        // equal number at the end means nobody else set the cursor and the old one returns. With 5
        // here, 5 at the end brings back an hourglass, while 6 leaves crDefault.
        int saveCount = Screen->CursorCount();
        // This form is not visible yet and so is not caught, which is why no exception needs to be
        // named.
        std::vector<HWND> windows = detail::DisableTaskWindows(nullptr);
        auto restore = [&] {
            if (Screen->CursorCount() == saveCount)
                Screen->SetCursor(saveCursor);
            else
                Screen->SetCursor(crDefault);
            // The other windows have to be enabled before one of them is activated below.
            detail::EnableTaskWindows(windows);
            auto& saved = Screen->saveFocusedList_;
            if (!saved.empty()) {
                Screen->focusedForm_ = saved.front();
                saved.erase(saved.begin());
            } else {
                Screen->focusedForm_ = nullptr;
            }
            if (activeWindow != nullptr && IsWindow(activeWindow))
                SetActiveWindow(activeWindow);
            focusCount_ = saveFocusCount;
        };
        try {
            Show();
            try {
                SendMessageA(Handle(), CM_ACTIVATE, 0, 0);
                // Cleared after the showing and the activation, so a result set in OnShow or in
                // that OnActivate does not end the loop before it starts.
                modalResult_ = mrNone;
                do {
                    Application->HandleMessage();
                    // When the application ends, the form leaves with mrCancel and is not asked
                    // through CloseQuery. Otherwise a result is a request: CloseModal may set it
                    // back to mrNone, and the loop goes on.
                    if (Application->Terminated())
                        modalResult_ = mrCancel;
                    else if (modalResult_ != mrNone)
                        CloseModal();
                } while (modalResult_ == mrNone);
                result = modalResult_;
                if (HandleAllocated())
                    SendMessageA(handle_, CM_DEACTIVATE, 0, 0);
                // If another window has become active in the meantime, the former one is not
                // brought forward over it.
                if (GetActiveWindow() != handle_)
                    activeWindow = nullptr;
            } catch (...) {
                Hide();
                throw;
            }
            Hide();
        } catch (...) {
            restore();
            throw;
        }
        restore();
    } catch (...) {
        Application->ModalFinished();
        formState_.Exclude(fsModal);
        throw;
    }
    Application->ModalFinished();
    // fsModal stays set through the Hide above, since CMShowingChanged chooses the quiet way of
    // hiding by it.
    formState_.Exclude(fsModal);
    return result;
}

void TCustomForm::CloseModal() {
    // caNone stands for a refused close, whether by OnCloseQuery or by OnClose. It clears the
    // result, which keeps the modal loop running. caHide needs no work here because ShowModal
    // hides the form itself.
    TCloseAction action = caNone;
    if (CloseQuery()) {
        action = caHide;
        DoClose(action);
    }
    switch (action) {
    case caNone:
        modalResult_ = mrNone;
        break;
    case caFree:
        // This just posts a message, so ShowModal can still finish with the form before it is
        // freed.
        Release();
        break;
    default:
        break;
    }
}

bool TCustomForm::CloseQuery() {
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::Close() {
    // A modal form is not closed here. The result makes the modal loop call CloseModal, which asks
    // CloseQuery and OnClose.
    if (formState_.Contains(fsModal)) {
        modalResult_ = mrCancel;
        return;
    }
    if (!CloseQuery())
        return;
    TCloseAction action =
        formStyle_ == fsMDIChild ? (borderIcons_.Contains(biMinimize) ? caMinimize : caNone) : caHide;
    DoClose(action);
    if (action == caNone)
        return;
    // For the main form whatever action is not caNone ends the program, caHide and caMinimize
    // included.
    if (Application->MainForm() == this)
        Application->Terminate();
    else if (action == caHide)
        Hide();
    else if (action == caMinimize)
        SetWindowState(wsMinimized);
    else
        Release();
}

void TCustomForm::Release() {
    // The freeing is posted and not done at once, so a form can be released from one of its own
    // event handlers: the handler returns first and CMRelease runs from the queue.
    if (HandleAllocated())
        PostMessageA(handle_, CM_RELEASE, 0, 0);
}

void TCustomForm::CMRelease(TMessage&) {
    Free();
}

void TCustomForm::WMClose(TMessage&) {
    Close();
}

void TCustomForm::WMSize(TWMSize& Message) {
    if (!ComponentState().Contains(csDesigning)) {
        // Keeps windowState_ in step when the user minimizes, maximizes or restores the window.
        // Other size types leave it as it was.
        if (Message.SizeType() == SIZE_RESTORED)
            windowState_ = wsNormal;
        else if (Message.SizeType() == SIZE_MINIMIZED)
            windowState_ = wsMinimized;
        else if (Message.SizeType() == SIZE_MAXIMIZED)
            windowState_ = wsMaximized;
    }
    TWinControl::WMSize(Message);
}

void TCustomForm::WMSysCommand(TWMSysCommand& Message) {
    // The system uses the low four bits of the command for itself: 0xF022 has to count as
    // SC_MINIMIZE, 0xF020.
    UINT cmd = Message.CmdType() & 0xFFF0;
    // The main form is minimized through the application window, where its hooks see it.
    if (cmd == SC_MINIMIZE && Application->MainForm() == this) {
        Application->WndProc(Message);
        return;
    }
    DefaultHandler(Message);
}

void TCustomForm::WMCommand(TWMCommand& Message) {
    // A command without a control handle comes from a menu or an accelerator. It goes to the hook
    // first; one that the menu does not know takes the inherited way, as commands of controls do.
    if (Message.Ctl() == nullptr && menu_ != nullptr && detail::MenuCommandHook &&
        detail::MenuCommandHook(menu_, Message.ItemID()))
        return;
    TWinControl::WMCommand(Message);
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
    TScrollingWinControl::Notification(AComponent, Operation);
    // A main menu that goes leaves the window without a menu bar.
    if (Operation == opRemove && AComponent == menu_) {
        menu_ = nullptr;
        if (HandleAllocated())
            SetMenu(handle_, nullptr);
    }
}

void TCustomForm::WMMenuMessage(TMessage& Message) {
    if (menu_ != nullptr && detail::MenuMessageHook && detail::MenuMessageHook(menu_, Message))
        return;
    // Messages the menu does not claim go on to the base class, which matters for WM_DRAWITEM and
    // WM_MEASUREITEM because owner-drawn controls send them too.
    DispatchFrom(inherited::StaticClass(), Message);
}

void TCustomForm::CMTextChanged(TMessage&) {}

void TCustomForm::CMIconChanged(TMessage&) {
    if (!HandleAllocated())
        return;
    HICON icon = icon_->Empty() ? Application->Icon()->Handle() : icon_->Handle();
    // Unlike in CreateWnd, a null handle is sent as well, so a former icon is taken off the
    // window.
    SendMessageA(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
}

void TCustomForm::WMPaint(TWMPaint& Message) {
    if (HandleAllocated() && IsIconic(handle_)) {
        DefaultHandler(Message);
        return;
    }
    controlState_.Include(csCustomPaint);
    TWinControl::WMPaint(Message);
    controlState_.Exclude(csCustomPaint);
}

void TCustomForm::PaintWindow(HDC DC) {
    canvas_->Lock();
    // The canvas borrows the caller's device context while Paint runs. It gives the handle back on
    // both ways out, because the context belongs to the caller and is no longer valid for drawing
    // afterwards.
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

void TCustomForm::Paint() {
    if (OnPaint)
        OnPaint(this);
}

// ---- activation and focus ----

void TCustomForm::WMActivate(TWMActivate& Message) {
    if (formStyle_ != fsMDIForm)
        SetActive(Message.Active() != WA_INACTIVE);
}

void TCustomForm::SetActive(bool Value) {
    active_ = Value;
    // Losing the activation leaves activeControl_ alone, so the focus returns to the same control
    // next time.
    if (!Value)
        return;
    // A form that has no active control yet gets its first suitable one when it is activated.
    if (activeControl_ == nullptr && !ComponentState().Contains(csDesigning))
        activeControl_ = FindNextControl(nullptr, true, true, false);
    SetWindowFocus();
}

void TCustomForm::SetWindowFocus() {
    HWND focus = activeControl_ ? activeControl_->Handle() : Handle();
    if (focus == nullptr)
        return;
    ::SetFocus(focus);
    // Focus handlers may have moved the focus elsewhere during the call, so the control is told
    // only if it really has it.
    if (GetFocus() == focus && activeControl_ != nullptr)
        activeControl_->Perform(CM_UIACTIVATE, 0, 0);
}

void TCustomForm::CMActivate(TMessage&) {
    // While the stream is being read the handler's components may be incomplete. The flag lets
    // AfterConstruction run OnActivate later.
    if (!ComponentState().Contains(csReading))
        Activate();
    else
        formState_.Include(fsActivated);
}

void TCustomForm::CMDeactivate(TMessage&) {
    Deactivate();
}

bool TCustomForm::SendFocusMessage(HWND Window, UINT Msg) {
    // SetFocusedControl raises focusCount_ at each call. If a handler run by this message moves
    // the focus, the number differs, say 8 after 7, and false tells the caller that a newer focus
    // change has replaced its own.
    int count = focusCount_;
    SendMessageA(Window, Msg, 0, 0);
    return focusCount_ == count;
}

bool TCustomForm::SetFocusedControl(TWinControl* Control) {
    // Records the new focus in the form and in Screen, then sends the activate, exit and enter
    // messages that lead to it. It returns false when a handler moved the focus again on the way
    // or when this control is already being focused.
    ++focusCount_;
    activeControl_ = Control != this ? Control : nullptr;
    TScreen* screen = Screen;
    screen->activeControl_ = Control;
    screen->activeCustomForm_ = this;
    // The lists are kept in order of use: the form just focused moves to the front, so Forms(0) is
    // the most recent one.
    auto& custom = screen->customForms_;
    custom.erase(std::remove(custom.begin(), custom.end(), this), custom.end());
    custom.insert(custom.begin(), this);
    if (auto* form = dynamic_cast<TForm*>(this)) {
        screen->activeForm_ = form;
        auto& forms = screen->forms_;
        forms.erase(std::remove(forms.begin(), forms.end(), form), forms.end());
        forms.insert(forms.begin(), form);
    } else {
        screen->activeForm_ = nullptr;
    }
    // The flag stops a second run for the same control when its own focus messages lead back here.
    if (Control->controlState_.Contains(csFocusing))
        return false;
    Control->controlState_.Include(csFocusing);
    bool completed = false;
    try {
        [&] {
            if (screen->focusedForm_ != this) {
                if (screen->focusedForm_ != nullptr) {
                    HWND old = screen->focusedForm_->Handle();
                    // Cleared before the message goes out, so a focus change made by the handler
                    // does not deactivate the old form a second time.
                    screen->focusedForm_ = nullptr;
                    if (!SendFocusMessage(old, CM_DEACTIVATE))
                        return;
                }
                screen->focusedForm_ = this;
                if (!SendFocusMessage(Handle(), CM_ACTIVATE))
                    return;
            }
            if (focusedControl_ == nullptr)
                focusedControl_ = this;
            if (focusedControl_ != Control) {
                // Climbs out of the old control until an ancestor holds the new one, then goes
                // down again. From Edit1 on Panel1 to Edit2 on Panel2, CM_EXIT goes to Edit1 and
                // Panel1, then CM_ENTER to Panel2 and Edit2. focusedControl_ moves before each
                // message, so a nested focus change continues from the right place.
                while (focusedControl_ != nullptr && !focusedControl_->ContainsControl(Control)) {
                    HWND h = focusedControl_->Handle();
                    focusedControl_ = focusedControl_->Parent();
                    if (!SendFocusMessage(h, CM_EXIT))
                        return;
                }
                while (focusedControl_ != Control) {
                    // Walks up from the target to find the next step down: the ancestor of Control
                    // that sits directly on focusedControl_.
                    TWinControl* temp = Control;
                    while (temp->Parent() != focusedControl_)
                        temp = temp->Parent();
                    focusedControl_ = temp;
                    if (!SendFocusMessage(temp->Handle(), CM_ENTER))
                        return;
                }
                Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(Control));
            }
            completed = true;
        }();
    } catch (...) {
        Control->controlState_.Exclude(csFocusing);
        throw;
    }
    Control->controlState_.Exclude(csFocusing);
    // The nested change that replaced this one has done its own reporting, so the Screen events
    // are left out here.
    if (!completed)
        return false;
    if (screen->lastActiveCustomForm_ != screen->activeCustomForm_) {
        screen->lastActiveCustomForm_ = screen->activeCustomForm_;
        if (screen->OnActiveFormChange)
            screen->OnActiveFormChange(screen);
    }
    if (screen->OnActiveControlChange)
        screen->OnActiveControlChange(screen);
    return true;
}

void TCustomForm::DefocusControl(TWinControl* Control, bool Removing) {
    // When a control is being removed, the focus path steps back to its parent, so it does not
    // keep a pointer into the part that goes.
    if (Removing && Control->ContainsControl(focusedControl_))
        focusedControl_ = Control->Parent();
    if (Control->ContainsControl(activeControl_))
        SetActiveControl(nullptr);
}

void TCustomForm::SetActiveControl(TWinControl* Control) {
    if (activeControl_ == Control)
        return;
    // The control must be on this form and not be the form itself. While the form is loading,
    // CanFocus is not asked, as the control may not be ready yet; Loaded asks later. Null is
    // accepted and leaves no active control.
    if (Control != nullptr && !(Control != this && GetParentForm(Control) == this &&
                                (ComponentState().Contains(csLoading) || Control->CanFocus())))
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    activeControl_ = Control;
    if (!ComponentState().Contains(csLoading)) {
        // The real focus moves only when the form is active. Otherwise the choice is kept, and
        // SetActive applies it at the next activation.
        if (active_)
            SetWindowFocus();
        ActiveChanged();
    }
}

void TCustomForm::FocusControl(TWinControl* Control) {
    // Read before SetActiveControl, which already moves the focus on an active form. Only a form
    // that was inactive needs SetFocus as well.
    bool wasActive = active_;
    SetActiveControl(Control);
    if (!wasActive)
        SetFocus();
}

void TCustomForm::SetFocus() {
    if (active_)
        return;
    if (!(Visible() && Enabled()))
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    SetWindowFocus();
}

bool TCustomForm::CanFocus() {
    return TScrollingWinControl::CanFocus();
}

void TCustomForm::CMDialogKey(TMessage& Message) {
    // GetKeyState is negative while a key is down, so this means that Alt is not pressed.
    // Combinations with Alt go to the inherited handler.
    if (GetKeyState(VK_MENU) >= 0) {
        switch (Message.WParam) {
        case VK_TAB:
            // Ctrl+Tab is not used for moving between controls and goes on to the inherited
            // handler. Shift reverses the direction.
            if (GetKeyState(VK_CONTROL) >= 0) {
                SelectNext(activeControl_, GetKeyState(VK_SHIFT) >= 0, true);
                Message.Result = 1;
                return;
            }
            break;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            if (activeControl_ != nullptr && activeControl_->Parent() != nullptr) {
                // Arrow keys move among the controls of the same parent, right and down going
                // forward. Result 1 marks the key as used, so IsKeyMsg keeps it from being
                // dispatched.
                activeControl_->Parent()->SelectNext(
                    activeControl_, Message.WParam == VK_RIGHT || Message.WParam == VK_DOWN, false);
                Message.Result = 1;
            }
            return;
        default:
            break;
        }
    }
    TScrollingWinControl::CMDialogKey(Message);
}

// ---------------------------------------------------------------------------------------------------------
// TScreen

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {
    NONCLIENTMETRICSA ncm{};
    ncm.cbSize = sizeof ncm;
    menuFont_ = std::make_unique<TFont>();
    hintFont_ = std::make_unique<TFont>();
    iconFont_ = std::make_unique<TFont>();
    // Hints use the system's status font. When the query fails, the menu and hint fonts keep the
    // defaults of a new TFont.
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0)) {
        HFONT menu = CreateFontIndirectA(&ncm.lfMenuFont);
        menuFont_->SetHandle(menu);
        DeleteObject(menu);
        HFONT status = CreateFontIndirectA(&ncm.lfStatusFont);
        hintFont_->SetHandle(status);
        DeleteObject(status);
    }
    hintFont_->SetColor(clInfoText);
    LOGFONTA icon{};
    if (SystemParametersInfoA(SPI_GETICONTITLELOGFONT, sizeof icon, &icon, 0)) {
        HFONT f = CreateFontIndirectA(&icon);
        iconFont_->SetHandle(f);
        DeleteObject(f);
    }
}

TScreen::~TScreen() = default;

TForm* TScreen::Forms(int Index) const {
    if (Index < 0 || Index >= FormCount())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return forms_[size_t(Index)];
}

TCustomForm* TScreen::CustomForms(int Index) const {
    if (Index < 0 || Index >= CustomFormCount())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return customForms_[size_t(Index)];
}

void TScreen::AddForm(TCustomForm* AForm) {
    customForms_.push_back(AForm);
}

void TForm::ListInScreen() {
    // AddForm runs from TCustomForm's constructor, when the object is not yet a TForm. The list of
    // TForm objects therefore needs this separate call.
    Screen->forms_.push_back(this);
}

void TScreen::RemoveForm(TCustomForm* AForm) {
    // Clears each list and pointer through which Screen could still reach the form, and may be
    // called twice. Plain address comparison is used because the call can come from ~TCustomForm,
    // where a cast to TForm would no longer succeed.
    customForms_.erase(std::remove(customForms_.begin(), customForms_.end(), AForm), customForms_.end());
    forms_.erase(std::remove_if(forms_.begin(), forms_.end(), [&](TForm* f) { return f == AForm; }),
                 forms_.end());
    saveFocusedList_.erase(std::remove(saveFocusedList_.begin(), saveFocusedList_.end(), AForm),
                           saveFocusedList_.end());
    if (activeCustomForm_ == AForm) {
        activeCustomForm_ = nullptr;
        activeControl_ = nullptr;
    }
    if (activeForm_ == AForm)
        activeForm_ = nullptr;
    if (focusedForm_ == AForm)
        focusedForm_ = nullptr;
    if (lastActiveCustomForm_ == AForm)
        lastActiveCustomForm_ = nullptr;
}

int TScreen::Width() const {
    return GetSystemMetrics(SM_CXSCREEN);
}

int TScreen::Height() const {
    return GetSystemMetrics(SM_CYSCREEN);
}

TRect TScreen::WorkAreaRect() const {
    // The whole screen is the answer if the query fails and leaves the rectangle untouched.
    RECT r{0, 0, Width(), Height()};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
    return r;
}

HCURSOR TScreen::Cursors(TCursor Index) {
    // Known handles come first, so one given through SetCursors overrides the standard cursor of
    // the same number. crDefault and unknown numbers end up with the arrow.
    for (auto& [id, handle] : cursors_)
        if (id == Index)
            return handle;
    LPCSTR name = nullptr;
    switch (Index) {
    case crNone:
        return nullptr;
    case crCross:
        name = IDC_CROSS;
        break;
    case crIBeam:
        name = IDC_IBEAM;
        break;
    case crSizeNESW:
        name = IDC_SIZENESW;
        break;
    case crSizeNS:
    case crVSplit:
        name = IDC_SIZENS;
        break;
    case crSizeNWSE:
        name = IDC_SIZENWSE;
        break;
    case crSizeWE:
    case crHSplit:
        name = IDC_SIZEWE;
        break;
    case crUpArrow:
        name = IDC_UPARROW;
        break;
    case crHourGlass:
    case crSQLWait:
        name = IDC_WAIT;
        break;
    case crNo:
    case crNoDrop:
        name = IDC_NO;
        break;
    case crAppStart:
        name = IDC_APPSTARTING;
        break;
    case crHelp:
        name = IDC_HELP;
        break;
    case crHandPoint:
        name = IDC_HAND;
        break;
    case crSizeAll:
        name = IDC_SIZEALL;
        break;
    default:
        name = IDC_ARROW;
        break;
    }
    // Cursors loaded without a module are shared system objects, so nothing has to destroy them.
    HCURSOR h = LoadCursorA(nullptr, name);
    cursors_.emplace_back(Index, h);
    return h;
}

void TScreen::SetCursors(TCursor Index, HCURSOR Handle) {
    for (auto& entry : cursors_)
        if (entry.first == Index) {
            entry.second = Handle;
            return;
        }
    cursors_.emplace_back(Index, Handle);
}

void TScreen::SetCursor(TCursor Value) {
    if (Value != cursor_) {
        cursor_ = Value;
        // For the default, the window under the mouse is asked to set its own cursor, with the
        // hit-test code it reports for that point. Setting the arrow outright would be wrong over
        // an edit field. With no window there, the arrow is used after all.
        if (Value == crDefault) {
            POINT p{0, 0};
            GetCursorPos(&p);
            HWND h = WindowFromPoint(p);
            if (h != nullptr) {
                LRESULT code = SendMessageA(h, WM_NCHITTEST, 0, PointToLParam(p));
                SendMessageA(h, WM_SETCURSOR, reinterpret_cast<WPARAM>(h),
                             MAKELPARAM(WORD(code), WM_MOUSEMOVE));
                ++cursorCount_;
                return;
            }
        }
        ::SetCursor(Cursors(Value));
    }
    // Counted even when the value did not change, since ShowModal uses the number to see whether
    // anyone has called this.
    ++cursorCount_;
}

TStrings* TScreen::Fonts() {
    if (!fonts_) {
        fonts_ = std::make_unique<TStringList>();
        // The faces the platform always has (its own substitutes included).
        for (const char* face : {"Courier New", "MS Sans Serif", "Tahoma", "Webdings"})
            fonts_->Add(face);
        fonts_->SetSorted(true);
    }
    return fonts_.get();
}

// ---------------------------------------------------------------------------------------------------------
// TApplication

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner), icon_(std::make_unique<TIcon>()) {
    WNDCLASSA wc{};
    // The window class outlives the object, so a second TApplication in the same process finds it
    // and must not register it again.
    if (!GetClassInfoA(nullptr, "TApplication", &wc)) {
        wc = WNDCLASSA{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.lpszClassName = "TApplication";
        RegisterClassA(&wc);
    }
    // The window has no size and is not shown. It exists to own the forms, to receive the hint
    // timer and application messages, and to stand for the program when it is minimized.
    handle_ = CreateWindowExA(0, "TApplication", Title().c_str(),
                              WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                              GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0,
                              nullptr, nullptr, nullptr, nullptr);
    if (handle_ == nullptr)
        throw EOutOfResources("Cannot create the application window");
    objectInstance_ = MakeObjectInstance(&TApplication::AppWndProc, this);
    // Installed after the creation, so the messages sent while the window was being created went
    // to DefWindowProcA and not to this unfinished object.
    SetWindowLongPtrA(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(objectInstance_));
    // The program's icon, when its resources have one.
    if (platform::res::Find("ICON", "MAINICON") != nullptr) {
        try {
            TResourceStream stream(nullptr, "MAINICON", "ICON");
            icon_->LoadFromStream(stream);
            SendMessageA(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_->Handle()));
        } catch (const Exception&) {
            // A broken icon resource leaves the program without one.
        }
    }
    detail::InstallControlInspector();
    // Tests pump messages through the platform; they should see keys reach the controls and forms as
    // they do in this loop.
    platform::user::SetMessageFilter([this](MSG& Msg) { return PreProcessMessage(Msg); });
}

TApplication::~TApplication() {
    // The filter holds a pointer to this object, so it has to go before anything else is taken
    // down.
    platform::user::SetMessageFilter(nullptr);
    StopHintTimer();
    if (handle_ != nullptr) {
        // The default procedure is put back first, so the messages of DestroyWindow do not reach
        // an object in destruction. The thunk is freed last, when no window refers to it.
        SetWindowLongPtrA(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProcA));
        DestroyWindow(handle_);
        handle_ = nullptr;
    }
    if (objectInstance_ != nullptr)
        FreeObjectInstance(objectInstance_);
}

LRESULT TApplication::AppWndProc(void* Object, HWND, UINT Msg, WPARAM WParam, LPARAM LParam) {
    auto* app = static_cast<TApplication*>(Object);
    TMessage message{Msg, WParam, LParam, 0};
    // No exception may leave a window procedure, since the system's code is above it on the stack.
    // It is reported here, and Result holds whatever was set so far.
    try {
        app->WndProc(message);
    } catch (...) {
        app->HandleException(app);
    }
    return message.Result;
}

void TApplication::Default(TMessage& Message) {
    Message.Result = DefWindowProcA(handle_, Message.Msg, Message.WParam, Message.LParam);
}

void TApplication::WndProc(TMessage& Message) {
    // The loop runs over a copy, so a hook may add or remove hooks while it is called. The first
    // one to return true ends the handling.
    std::vector<TWindowHook> hooks = hooks_;
    for (auto& hook : hooks)
        if (hook(Message))
            return;
    switch (Message.Msg) {
    case WM_SYSCOMMAND:
        switch (Message.WParam & 0xFFF0) {
        case SC_MINIMIZE:
            Minimize();
            break;
        case SC_RESTORE:
            Restore();
            break;
        default:
            Default(Message);
        }
        return;
    case WM_CLOSE:
        // Closing the application window means closing the main form, with its questions to the
        // user. The default handling would destroy this window at once.
        if (mainForm_ != nullptr)
            mainForm_->Close();
        return;
    case WM_ACTIVATEAPP:
        Default(Message);
        active_ = Message.WParam != 0;
        // Posted and not called directly, so OnActivate and OnDeactivate run after the system has
        // finished switching programs.
        PostMessageA(handle_, active_ ? CM_ACTIVATE : CM_DEACTIVATE, 0, 0);
        if (!active_)
            CancelHint();
        return;
    case WM_QUERYENDSESSION:
        Message.Result = 1;
        return;
    case WM_TIMER:
        if (Message.WParam == kHintTimerId) {
            HintTimerExpired();
            return;
        }
        Default(Message);
        return;
    case CM_ACTIVATE:
        if (OnActivate)
            OnActivate(this);
        return;
    case CM_DEACTIVATE:
        if (OnDeactivate)
            OnDeactivate(this);
        return;
    default:
        Default(Message);
    }
}

void TApplication::HookMainWindow(TWindowHook Hook) {
    hooks_.push_back(Hook);
}

void TApplication::UnhookMainWindow(TWindowHook Hook) {
    // Removes one matching entry, so a hook added twice stays in place once. An unknown hook is
    // ignored.
    auto it = std::find(hooks_.begin(), hooks_.end(), Hook);
    if (it != hooks_.end())
        hooks_.erase(it);
}

const AnsiString& TApplication::Title() const {
    // Without a title of its own the program uses its file name: BACKUP.EXE loses ".EXE" and
    // becomes "B" plus "ackup", so "Backup". The result is kept, and setting an empty title makes
    // it be worked out again.
    if (title_.empty()) {
        AnsiString name = ExtractFileName(ExeName());
        AnsiString ext = ExtractFileExt(name);
        if (!ext.empty())
            name.resize(name.size() - ext.size());
        if (!name.empty())
            name = name.substr(0, 1) + AnsiLowerCase(name.substr(1));
        title_ = name;
    }
    return title_;
}

void TApplication::SetTitle(const AnsiString& Value) {
    if (Value == title_)
        return;
    title_ = Value;
    if (handle_ != nullptr)
        SetWindowTextA(handle_, Title().c_str());
}

AnsiString TApplication::ExeName() const {
    char buffer[1024] = {0};
    DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    return AnsiString(buffer, n);
}

void TApplication::BeforeDestruction() {
    // The hint window goes before the forms, whose last messages must not find it half gone.
    CancelHint();
    THintWindow* hint = hintWindow_;
    // The field is cleared before the object is freed, so messages that arrive meanwhile find no
    // hint window.
    hintWindow_ = nullptr;
    if (hint != nullptr)
        hint->Free();
    TComponent::BeforeDestruction();
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove) {
        if (AComponent == mainForm_) {
            mainForm_ = nullptr;
            platform::user::SetMainWindow(nullptr);
        }
        if (AComponent == hintWindow_)
            hintWindow_ = nullptr;
    }
}

void TApplication::Run() {
    if (mainForm_ == nullptr)
        return;
    // Closing the desktop window closes this form, whatever other window came first.
    platform::user::SetMainWindow(mainForm_->Handle());
    if (showMainForm_) {
        // A main form that starts minimized is not shown; the application window is minimized in
        // its place.
        if (mainForm_->WindowState() == wsMinimized)
            Minimize();
        else
            mainForm_->SetVisible(true);
    }
    do {
        // Caught inside the loop, so an exception from one message is reported and the program
        // goes on with the next.
        try {
            HandleMessage();
        } catch (...) {
            HandleException(this);
        }
    } while (!terminate_);
}

void TApplication::Terminate() {
    // Does not stop anything by itself. ProcessMessage sets terminate_ when it meets WM_QUIT, and
    // the loops end after that.
    PostQuitMessage(0);
}

bool TApplication::IsKeyMsg(MSG& Msg) {
    if (Msg.message < WM_KEYFIRST || Msg.message > WM_KEYLAST)
        return false;
    // A window that holds the mouse capture gets the keys first, in place of the one the message
    // names.
    HWND wnd = GetCapture();
    if (wnd == nullptr)
        wnd = Msg.hwnd;
    // The focus may be in a window that is not a control of this library, such as the edit field
    // inside a combo box. Its nearest parent that is one is asked instead.
    while (wnd != nullptr && !IsVCLControl(wnd))
        wnd = GetParent(wnd);
    // The key goes out as a notification, offset by CN_BASE. An answer other than zero means that
    // the key was used and must not be translated or dispatched.
    return wnd != nullptr && SendMessageA(wnd, CN_BASE + Msg.message, Msg.wParam, Msg.lParam) != 0;
}

bool TApplication::PreProcessMessage(MSG& Msg) {
    bool handled = false;
    // OnMessage comes first and can swallow a message altogether. A key or a mouse click then
    // takes down an active hint before the key reaches the controls.
    if (OnMessage)
        OnMessage(Msg, handled);
    if (handled)
        return true;
    if (hintActive_ &&
        ((Msg.message >= WM_KEYFIRST && Msg.message <= WM_KEYLAST) || Msg.message == WM_LBUTTONDOWN ||
         Msg.message == WM_RBUTTONDOWN || Msg.message == WM_MBUTTONDOWN || Msg.message == WM_NCLBUTTONDOWN))
        CancelHint();
    return IsKeyMsg(Msg);
}

bool TApplication::ProcessMessage(MSG& Msg) {
    if (!PeekMessageA(&Msg, nullptr, 0, 0, PM_REMOVE))
        return false;
    if (Msg.message == WM_QUIT) {
        // WM_QUIT is taken from the queue once, perhaps by a modal loop. The flag carries the news
        // to the loops outside it, which would not see the message again.
        terminate_ = true;
        return true;
    }
    if (!PreProcessMessage(Msg)) {
        TranslateMessage(&Msg);
        DispatchMessageA(&Msg);
    }
    return true;
}

void TApplication::ProcessMessages() {
    MSG msg;
    // Empties the queue and returns. It neither waits nor calls Idle, so a long calculation can
    // use it to keep the windows alive.
    while (ProcessMessage(msg)) {
    }
}

void TApplication::HandleMessage() {
    MSG msg{};
    if (!ProcessMessage(msg))
        Idle(msg);
}

void TApplication::Idle(const MSG&) {
    DoMouseIdle();
    bool done = true;
    try {
        if (OnIdle)
            OnIdle(this, done);
    } catch (...) {
        HandleException(this);
    }
    // The thread sleeps until the next message unless OnIdle set done to false, which asks to be
    // called again at once.
    if (done)
        WaitMessage();
}

void TApplication::HandleException(TObject* Sender) {
    if (HWND capture = GetCapture())
        SendMessageA(capture, WM_CANCELMODE, 0, 0);
    // Works on the exception being handled, so it has to be called from a catch block; elsewhere
    // it returns without a report. EAbort is dropped silently. Exceptions of other kinds are
    // wrapped, so OnException receives an Exception in each case, and a wrapper lives just for
    // that call.
    std::exception_ptr current = std::current_exception();
    if (!current)
        return;
    try {
        std::rethrow_exception(current);
    } catch (const EAbort&) {
        // The silent exception.
    } catch (Exception& e) {
        if (OnException)
            OnException(Sender, &e);
        else
            ShowException(&e);
    } catch (const std::exception& e) {
        Exception wrapped(e.what());
        if (OnException)
            OnException(Sender, &wrapped);
        else
            ShowException(&wrapped);
    } catch (...) {
        Exception wrapped("Unknown exception");
        if (OnException)
            OnException(Sender, &wrapped);
        else
            ShowException(&wrapped);
    }
}

void TApplication::ShowException(Exception* E) {
    AnsiString msg = E ? E->Message() : AnsiString();
    // Adds a full stop after letters and digits, which sort above '.': "Disk full" becomes "Disk
    // full.", while "Stop!" stays as it is. The comparison is unsigned so that accented
    // Windows-1252 letters count as letters too.
    if (!msg.empty() && static_cast<unsigned char>(msg.back()) > static_cast<unsigned char>('.'))
        msg += '.';
    MessageBox(msg.c_str(), Title().c_str(), kMbOk | kMbIconStop);
}

bool TApplication::HelpContext(int) {
    return false;
}

int TApplication::MessageBox(const char* Text, const char* Caption, UINT Flags) {
    // Lives until the return, so the thread's windows are enabled again and the former active one
    // is activated however the box was shown.
    detail::TTaskWindowsDisabled disabled;
    int result = 0;
    if (detail::MessageBoxHook) {
        result = detail::MessageBoxHook(handle_, Text, Caption, Flags);
    } else {
#if __has_include("platform/win32/dialogs/dialogs.h")
        result = ::MessageBoxA(handle_, Text, Caption, Flags);
#else
        std::fprintf(stderr, "%s: %s\n", Caption ? Caption : "", Text ? Text : "");
        result = 1; // IDOK
#endif
    }
    return result;
}

void TApplication::Minimize() {
    if (IsIconic(handle_))
        return;
    // The forms the application window owns go with it, as owned windows do with a minimized owner.
    minimizedForms_.clear();
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM p) -> BOOL {
            auto* app = reinterpret_cast<TApplication*>(p);
            // Only windows visible now are remembered, so Restore does not bring up a form that
            // was hidden before.
            if (w != app->handle_ && IsWindowVisible(w) && GetWindow(w, GW_OWNER) == app->handle_)
                app->minimizedForms_.push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(this));
    for (HWND w : minimizedForms_) {
        // Each window is told why it goes, then hidden by window calls and not through SetVisible.
        SendMessageA(w, WM_SHOWWINDOW, FALSE, SW_PARENTCLOSING);
        SetWindowPos(w, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(handle_, SW_MINIMIZE);
    if (OnMinimize)
        OnMinimize(this);
}

void TApplication::Restore() {
    if (!IsIconic(handle_))
        return;
    ShowWindow(handle_, SW_RESTORE);
    // Restoring also shows the application window, which is just an owner, so it is hidden again.
    ShowWindow(handle_, SW_HIDE);
    // The list is moved out first, so that a handler that minimizes the application again during
    // the loop fills a list of its own.
    std::vector<HWND> forms = std::move(minimizedForms_);
    minimizedForms_.clear();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
        HWND w = *it;
        // A form may have been destroyed while the application was minimized.
        if (!IsWindow(w))
            continue;
        SendMessageA(w, WM_SHOWWINDOW, TRUE, SW_PARENTOPENING);
        SetWindowPos(w, nullptr, 0, 0, 0, 0,
                     SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (mainForm_ != nullptr && mainForm_->HandleAllocated() && IsWindowVisible(mainForm_->Handle()))
        SetActiveWindow(mainForm_->Handle());
    if (Screen->ActiveControl() != nullptr && Screen->ActiveControl()->HandleAllocated())
        ::SetFocus(Screen->ActiveControl()->Handle());
    if (OnRestore)
        OnRestore(this);
}

void TApplication::ModalStarted() {
    ++modalLevel_;
    // Only the outermost modal form raises the event. With a dialog opened from a dialog the level
    // goes 0, 1, 2, 1, 0: OnModalBegin runs at the first step and OnModalEnd at the last.
    if (modalLevel_ == 1 && OnModalBegin)
        OnModalBegin(this);
}

void TApplication::ModalFinished() {
    --modalLevel_;
    if (modalLevel_ == 0 && OnModalEnd)
        OnModalEnd(this);
}

// ---- mouse tracking and hints ----

void TApplication::SetMouseControl(TControl* Control) {
    if (Control == mouseControl_)
        return;
    TControl* old = mouseControl_;
    // The field changes before any message is sent, since a handler may call back here or destroy
    // a control.
    mouseControl_ = Control;
    if (old != nullptr)
        old->Perform(CM_MOUSELEAVE, 0, 0);
    // The control may have gone while it heard of the leave.
    if (mouseControl_ == Control && Control != nullptr)
        Control->Perform(CM_MOUSEENTER, 0, 0);
}

void TApplication::DoMouseIdle() {
    POINT p{0, 0};
    GetCursorPos(&p);
    // Asked again at idle time because no mouse message arrives once the pointer has left the
    // program's windows. Without this the last control would not hear of the leave and its hint
    // would stay up.
    TControl* control = FindDragTarget(p, true);
    if (control != nullptr && control->ComponentState().Contains(csDesigning))
        control = nullptr;
    SetMouseControl(control);
    if (showHint_ && mouseControl_ == nullptr)
        CancelHint();
}

void TApplication::ControlDestroyed(TControl* Control) {
    // Drops the pointers to a control that is going. A hint timer that is still running does no
    // harm, as HintTimerExpired returns when there is no hint control.
    if (mouseControl_ == Control)
        mouseControl_ = nullptr;
    if (hintControl_ == Control) {
        hintControl_ = nullptr;
        HideHint();
    }
    if (mainForm_ == Control)
        mainForm_ = nullptr;
}

void TApplication::SetShowHint(bool Value) {
    if (Value == showHint_)
        return;
    showHint_ = Value;
    if (!Value)
        CancelHint();
}

void TApplication::SetHint(const AnsiString& Value) {
    if (Value == hint_)
        return;
    hint_ = Value;
    if (OnHint)
        OnHint(this);
}

void TApplication::StartHintTimer(int Pause) {
    StopHintTimer();
    // The pause is at least 1 ms. The system would repeat the timer, but HintTimerExpired stops it
    // first, so each start gives one call.
    hintTimer_ = SetTimer(handle_, kHintTimerId, UINT(std::max(1, Pause)), nullptr);
}

void TApplication::StopHintTimer() {
    if (hintTimer_ != 0 && handle_ != nullptr)
        KillTimer(handle_, kHintTimerId);
    hintTimer_ = 0;
}

void TApplication::HideHint() {
    // Just the window is released; the object is kept for the next hint. hintControl_ stays as
    // well, so a hint that has timed out does not return while the mouse remains on the same
    // control. CancelHint clears it and so allows a new start.
    if (hintWindow_ != nullptr && hintWindow_->HandleAllocated())
        hintWindow_->ReleaseHandle();
    hintShowing_ = false;
}

void TApplication::CancelHint() {
    StopHintTimer();
    HideHint();
    hintActive_ = false;
    hintControl_ = nullptr;
}

void TApplication::HintMouseMessage(TControl* Control, TMessage& Message) {
    if (Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_RBUTTONDOWN || Message.Msg == WM_MBUTTONDOWN) {
        CancelHint();
        return;
    }
    if (Message.Msg != WM_MOUSEMOVE || Control == nullptr)
        return;
    TPoint screen;
    try {
        screen = Control->ClientToScreen(LParamToPoint(Message.LParam));
    } catch (const Exception&) {
        return;
    }
    // With the mouse captured, the messages go to Control wherever the pointer is, so the control
    // really under the point is looked up.
    TControl* target = FindDragTarget(screen, true);
    if (target == nullptr)
        target = Control;
    SetMouseControl(target);
    // The hint comes from the nearest control that shows hints.
    TControl* hintControl = target;
    while (hintControl != nullptr && !hintControl->ShowHint())
        hintControl = hintControl->Parent();
    SetHint(hintControl ? LongHint(hintControl->Hint()) : AnsiString());
    if (!showHint_ || hintControl == nullptr || hintControl->Hint().empty()) {
        CancelHint();
        return;
    }
    // Moving within the same control does not restart the timer. Passing from a control whose hint
    // is showing to another uses the short pause, so hints follow quickly along a toolbar.
    if (hintControl != hintControl_) {
        bool wasShowing = hintShowing_;
        HideHint();
        hintControl_ = hintControl;
        hintActive_ = true;
        StartHintTimer(wasShowing ? hintShortPause_ : hintPause_);
    }
}

void TApplication::HintTimerExpired() {
    StopHintTimer();
    // The second expiry: the hint has been up for hintHidePause_ and goes away. The first one
    // continues below, shows the hint and starts the timer again.
    if (hintShowing_) {
        HideHint();
        return;
    }
    if (hintControl_ == nullptr)
        return;
    AnsiString text = ShortHint(hintControl_->Hint());
    if (text.empty())
        return;
    if (hintWindow_ == nullptr) {
        hintWindow_ = new THintWindow(this);
        hintWindow_->SetColor(hintColor_);
    }
    POINT p{0, 0};
    GetCursorPos(&p);
    TRect r = hintWindow_->CalcHintRect(Screen->Width(), text);
    // Placed at the pointer and 20 pixels lower, so the pointer does not cover the text.
    r.Offset(p.x, p.y + 20);
    hintWindow_->ActivateHint(r, text);
    hintShowing_ = true;
    StartHintTimer(hintHidePause_);
}

AnsiString GetHotKey(const AnsiString& Text) {
    // Finds the character after the first single ampersand; a doubled one is a literal and both
    // are skipped. "Save && E&xit" gives "x". The bound i + 1 keeps a trailing ampersand from
    // reading past the end and holds for an empty text.
    for (size_t i = 0; i + 1 < Text.size(); ++i) {
        if (Text[i] != '&')
            continue;
        if (Text[i + 1] != '&')
            return AnsiString(1, Text[i + 1]);
        ++i;
    }
    return AnsiString();
}

bool IsAccel(WORD VK, const AnsiString& Str) {
    AnsiString key = GetHotKey(Str);
    // Codes of letter and digit keys equal their uppercase characters, so 0x58 matches both "&Xyz"
    // and "E&xit" when case is ignored. Zero, codes above 0xFF and texts without a hot key do not
    // match.
    return !key.empty() && VK != 0 && VK <= 0xFF && AnsiCompareText(AnsiString(1, char(VK)), key) == 0;
}

} // namespace vcl
