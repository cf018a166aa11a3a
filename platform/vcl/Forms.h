// Forms, the application and the screen.
//
// A form class with a form stream: declare it with VCL_CLASS, publish its fields and handlers in
// DescribeClass, and create it with Application->CreateForm(Ref) or vcl::New<TForm1>(Owner). After the
// C++ constructors have run, AfterConstruction reads the form stream stored in the resources under the
// class name (and those of its ancestors below TForm, the most distant first), then calls OnCreate.
// A class without a stream raises EResNotFound "Resource TForm1 not found"; a plain TForm, or a form made
// with the (Owner, 0) constructor, reads none.
//
// Freeing a form (Free, Release, or the application at the end) runs OnDestroy, hides it, destroys its
// window, then frees its child controls (the last first) and finally its other components (the last
// created first).
//
// A program: `Application->Initialize(); Application->CreateForm(FMain); Application->Run();
// vcl::DoneApplication();` DoneApplication frees the forms (each form's window first, then its
// components) and the application, before the program's static objects go.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/vcl/Controls.h"

namespace vcl {

class TForm;
class TCustomForm;
class TApplication;
class TScreen;

VCL_ENUM(TFormBorderStyle, bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin)
// The border of a control: bsNone or bsSingle.
using TBorderStyle = TFormBorderStyle;
VCL_ENUM(TBorderIcon, biSystemMenu, biMinimize, biMaximize, biHelp)
VCL_SET(TBorderIcons, TBorderIcon)
VCL_ENUM(TPosition, poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter,
         poDesktopCenter, poMainFormCenter, poOwnerFormCenter)
VCL_ENUM(TWindowState, wsNormal, wsMinimized, wsMaximized)
VCL_ENUM(TFormStyle, fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop)
VCL_ENUM(TFormStateElem, fsCreating, fsVisible, fsShowing, fsModal, fsCreatedMDIChild, fsActivated)
VCL_SET(TFormState, TFormStateElem)

// Results of a modal form or a message box (the same numbers as the box's buttons).
enum TModalResult : int32_t {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
};
const TTypeInfo* VclTypeInfo(TModalResult*);

using TWindowHook = Closure<bool(TMessage&)>;
using TExceptionEvent = std::function<void(TObject* Sender, Exception* E)>;
using TIdleEvent = std::function<void(TObject* Sender, bool& Done)>;
using TMessageEvent = std::function<void(MSG& Msg, bool& Handled)>;
using TPaintEvent = TNotifyEvent;

// ---------------------------------------------------------------------------------------------------------

class TScrollingWinControl : public TWinControl {
    VCL_CLASS(TScrollingWinControl, TWinControl)
public:
    explicit TScrollingWinControl(TComponent* AOwner);
    bool AutoScroll() const { return autoScroll_; }
    void SetAutoScroll(bool Value) { autoScroll_ = Value; }

private:
    static void DescribeClass(TClassBuilder<TScrollingWinControl>& c);
    bool autoScroll_ = true;
};

class TCustomForm : public TScrollingWinControl {
    VCL_CLASS(TCustomForm, TScrollingWinControl)
public:
    // Reads the class's form stream in AfterConstruction.
    explicit TCustomForm(TComponent* AOwner);
    // A form without a stream.
    TCustomForm(TComponent* AOwner, int Dummy);
    ~TCustomForm() override;

    void AfterConstruction() override;
    void BeforeDestruction() override;

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle Value);
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons Value);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition Value);
    TWindowState WindowState() const { return windowState_; }
    void SetWindowState(TWindowState Value);
    TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle Value);
    TFormState FormState() const { return formState_; }
    TIcon* Icon() const { return icon_.get(); }
    void SetIcon(TIcon* Value) { icon_->Assign(Value); }
    bool AlphaBlend() const { return alphaBlend_; }
    void SetAlphaBlend(bool Value);
    uint8_t AlphaBlendValue() const { return alphaBlendValue_; }
    void SetAlphaBlendValue(uint8_t Value);
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool Value) { keyPreview_ = Value; }
    bool OldCreateOrder() const { return oldCreateOrder_; }
    void SetOldCreateOrder(bool Value) { oldCreateOrder_ = Value; }
    int PixelsPerInch() const { return pixelsPerInch_; }
    void SetPixelsPerInch(int Value) { pixelsPerInch_ = Value; }
    bool Scaled() const { return scaled_; }
    void SetScaled(bool Value) { scaled_ = Value; }

    // The main menu: a TMainMenu component (include the menu unit to use it).
    TComponent* MenuComponent() const { return menu_; }
    void SetMenuComponent(TComponent* Value);

    TWinControl* ActiveControl() const { return activeControl_; }
    // Raises EInvalidOperation "Cannot focus a disabled or invisible window" for a control that cannot
    // take the focus.
    void SetActiveControl(TWinControl* Control);
    bool Active() const { return active_; }
    // Keeps track of the focus inside the form: CM_ACTIVATE/CM_DEACTIVATE, CM_EXIT/CM_ENTER and
    // CM_FOCUSCHANGED; false when the focus moved elsewhere meanwhile.
    bool SetFocusedControl(TWinControl* Control);
    void FocusControl(TWinControl* Control);
    void SetFocus() override;
    bool CanFocus() override;
    void SetVisible(bool Value) override;

    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult Value) { modalResult_ = Value; }
    // Shows the form with every other window of the program disabled and runs messages until
    // ModalResult is set; raises EInvalidOperation "Cannot make a visible window modal" when the form is
    // visible already.
    virtual int ShowModal();
    void Show();
    void Hide();
    void Close();
    virtual bool CloseQuery();
    // Frees the form once the messages it is handling are done.
    void Release();

    // The form's MDI client window and children (this program has no MDI forms).
    HWND ClientHandle() const { return nullptr; }
    int MDIChildCount() const { return 0; }
    TForm* ActiveMDIChild() const { return nullptr; }

    TCanvas* Canvas() const { return canvas_.get(); }

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TNotifyEvent OnPaint;

    void DefineProperties(TFiler* Filer) override;
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void BeginReadState(TComponent* Parent) override;
    void EndReadState() override;
    void SetClientWidth(int Value) override;
    void SetClientHeight(int Value) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void PaintWindow(HDC DC) override;
    virtual void Paint();
    virtual void DoCreate();
    virtual void DoDestroy();
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& Action);
    virtual void Activate();
    virtual void Deactivate();
    void CloseModal();
    void SetWindowFocus();
    void ActiveChanged() {}

    void WMPaint(TWMPaint& Message);
    void WMSize(TWMSize& Message);
    void WMClose(TMessage& Message);
    void WMActivate(TWMActivate& Message);
    void WMSysCommand(TWMSysCommand& Message);
    void WMCommand(TWMCommand& Message);
    void WMMenuMessage(TMessage& Message);
    void CMShowingChanged(TMessage& Message);
    void CMActivate(TMessage& Message);
    void CMDeactivate(TMessage& Message);
    void CMDialogKey(TMessage& Message);
    void CMRelease(TMessage& Message);
    void CMTextChanged(TMessage& Message);
    void CMIconChanged(TMessage& Message);

    friend class TApplication;
    friend class TScreen;
    friend class TWinControl;

private:
    static void DescribeClass(TClassBuilder<TCustomForm>& c);
    void Init();
    void ApplyAlphaBlend();
    void SetActive(bool Value);
    bool SendFocusMessage(HWND Window, UINT Msg);
    void DefocusControl(TWinControl* Control, bool Removing);

    TFormBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_{biSystemMenu, biMinimize, biMaximize};
    TPosition position_ = poDesigned;
    TWindowState windowState_ = wsNormal;
    TFormStyle formStyle_ = fsNormal;
    TFormState formState_;
    std::unique_ptr<TIcon> icon_;
    std::unique_ptr<TControlCanvas> canvas_;
    bool alphaBlend_ = false;
    uint8_t alphaBlendValue_ = 255;
    bool keyPreview_ = false;
    bool oldCreateOrder_ = false;
    int pixelsPerInch_ = ScreenPixelsPerInch;
    bool scaled_ = true;
    TComponent* menu_ = nullptr;
    TWinControl* activeControl_ = nullptr;
    TWinControl* focusedControl_ = nullptr;
    bool active_ = false;
    int focusCount_ = 0;
    TModalResult modalResult_ = mrNone;
    bool createdNew_ = false;
    int clientWidth_ = 0; // read from the stream, applied in Loaded
    int clientHeight_ = 0;
    bool destroyed_ = false;
};

class TForm : public TCustomForm {
    VCL_CLASS(TForm, TCustomForm)
public:
    explicit TForm(TComponent* AOwner) : TCustomForm(AOwner) { ListInScreen(); }
    TForm(TComponent* AOwner, int Dummy) : TCustomForm(AOwner, Dummy) { ListInScreen(); }

private:
    // TScreen::Forms holds the TForm objects; a TCustomForm is not one yet while its constructor runs.
    void ListInScreen();
};

// ---------------------------------------------------------------------------------------------------------

class TScreen : public TComponent {
    VCL_CLASS(TScreen, TComponent)
public:
    explicit TScreen(TComponent* AOwner);
    ~TScreen() override;

    int FormCount() const { return int(forms_.size()); }
    TForm* Forms(int Index) const;
    int CustomFormCount() const { return int(customForms_.size()); }
    TCustomForm* CustomForms(int Index) const;
    TForm* ActiveForm() const { return activeForm_; }
    TCustomForm* ActiveCustomForm() const { return activeCustomForm_; }
    TWinControl* ActiveControl() const { return activeControl_; }
    TCustomForm* FocusedForm() const { return focusedForm_; }

    int Width() const;
    int Height() const;
    int PixelsPerInch() const { return ScreenPixelsPerInch; }
    TRect WorkAreaRect() const;
    int WorkAreaLeft() const { return WorkAreaRect().left; }
    int WorkAreaTop() const { return WorkAreaRect().top; }
    int WorkAreaWidth() const { return WorkAreaRect().Width(); }
    int WorkAreaHeight() const { return WorkAreaRect().Height(); }

    // The cursor shown over every window while not crDefault.
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor Value);
    int CursorCount() const { return cursorCount_; }
    HCURSOR Cursors(TCursor Index);
    void SetCursors(TCursor Index, HCURSOR Handle);

    // The faces text can be drawn with.
    TStrings* Fonts();
    TFont* MenuFont() const { return menuFont_.get(); }
    TFont* HintFont() const { return hintFont_.get(); }
    TFont* IconFont() const { return iconFont_.get(); }

    TNotifyEvent OnActiveControlChange;
    TNotifyEvent OnActiveFormChange;

private:
    friend class TCustomForm;
    friend class TForm;
    friend class TApplication;
    void AddForm(TCustomForm* AForm);
    void RemoveForm(TCustomForm* AForm);
    void SetFocusedForm(TCustomForm* Form) { focusedForm_ = Form; }

    std::vector<TForm*> forms_;
    std::vector<TCustomForm*> customForms_;
    TForm* activeForm_ = nullptr;
    TCustomForm* activeCustomForm_ = nullptr;
    TWinControl* activeControl_ = nullptr;
    TCustomForm* focusedForm_ = nullptr;
    TCustomForm* lastActiveCustomForm_ = nullptr;
    std::vector<TCustomForm*> saveFocusedList_;
    TCursor cursor_ = crDefault;
    int cursorCount_ = 0;
    std::vector<std::pair<TCursor, HCURSOR>> cursors_;
    std::unique_ptr<TStringList> fonts_;
    std::unique_ptr<TFont> menuFont_;
    std::unique_ptr<TFont> hintFont_;
    std::unique_ptr<TFont> iconFont_;
};

// ---------------------------------------------------------------------------------------------------------

class TApplication : public TComponent {
    VCL_CLASS(TApplication, TComponent)
public:
    explicit TApplication(TComponent* AOwner);
    ~TApplication() override;

    // The hidden application window ("TApplication"), owner of every form.
    HWND Handle() const { return handle_; }
    void Initialize() {}
    // Creates a form owned by the application; the reference is set before the form's constructor runs,
    // so the form's own handlers can use it. The first form created becomes the main form.
    template <class T> void CreateForm(T*& Reference);
    TForm* MainForm() const { return mainForm_; }
    bool ShowMainForm() const { return showMainForm_; }
    void SetShowMainForm(bool Value) { showMainForm_ = Value; }

    // Shows the main form and runs messages until Terminate.
    void Run();
    void Terminate();
    bool Terminated() const { return terminate_; }
    void ProcessMessages();
    void HandleMessage();
    // Call from a catch block: shows the exception (OnException when set) and goes on. EAbort is silent.
    void HandleException(TObject* Sender);
    // The message in a box with the title, the icon of an error, an OK button; a period is added when
    // the text does not end in one.
    void ShowException(Exception* E);
    // A message box owned by the application window, with the program's other windows disabled while it is
    // up; the window that was active is active again afterwards.
    int MessageBox(const char* Text, const char* Caption, UINT Flags);
    // Opens the help for a context. The program has no help file the application could show, so, as the
    // forms library does without one, nothing opens and the answer is false.
    bool HelpContext(int Context);

    const AnsiString& Title() const;
    void SetTitle(const AnsiString& Value);
    TIcon* Icon() const { return icon_.get(); }
    void SetIcon(TIcon* Value) { icon_->Assign(Value); }
    AnsiString ExeName() const;
    bool Active() const { return active_; }

    void Minimize();
    void Restore();

    // Message hooks of the application window: called first, in order; true consumes the message.
    void HookMainWindow(TWindowHook Hook);
    void UnhookMainWindow(TWindowHook Hook);
    // The application window's message method (hooks, then the application's own handling).
    void WndProc(TMessage& Message);

    void ModalStarted();
    void ModalFinished();
    int ModalLevel() const { return modalLevel_; }

    // Hints.
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool Value);
    const AnsiString& Hint() const { return hint_; }
    void SetHint(const AnsiString& Value);
    int HintPause() const { return hintPause_; }
    void SetHintPause(int Value) { hintPause_ = Value; }
    int HintHidePause() const { return hintHidePause_; }
    void SetHintHidePause(int Value) { hintHidePause_ = Value; }
    int HintShortPause() const { return hintShortPause_; }
    void SetHintShortPause(int Value) { hintShortPause_ = Value; }
    TColor HintColor() const { return hintColor_; }
    void SetHintColor(TColor Value) { hintColor_ = Value; }
    THintWindow* HintWindow() const { return hintWindow_; }
    void CancelHint();
    // Called for every mouse message a control gets: keeps the control under the mouse (CM_MOUSEENTER,
    // CM_MOUSELEAVE) and the hint up to date.
    void HintMouseMessage(TControl* Control, TMessage& Message);
    // The control the mouse is over, as the last mouse message told.
    TControl* MouseControl() const { return mouseControl_; }
    // Checks the control under the cursor (the message loop does so when idle).
    void DoMouseIdle();
    // A control being destroyed stops being the mouse or hint control.
    void ControlDestroyed(TControl* Control);

    TExceptionEvent OnException;
    TIdleEvent OnIdle;
    TMessageEvent OnMessage;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnMinimize;
    TNotifyEvent OnRestore;
    TNotifyEvent OnHint;
    TNotifyEvent OnModalBegin;
    TNotifyEvent OnModalEnd;

    void Notification(TComponent* AComponent, TOperation Operation) override;
    void BeforeDestruction() override;

private:
    friend class TCustomForm;
    friend class TWinControl;
    friend class TControl;
    static LRESULT AppWndProc(void* Object, HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam);
    bool ProcessMessage(MSG& Msg);
    // What the loop does with a message before dispatching it: OnMessage, hints, keys to the controls.
    // True when nothing more is to be done with it.
    bool PreProcessMessage(MSG& Msg);
    bool IsKeyMsg(MSG& Msg);
    void Idle(const MSG& Msg);
    void SetMainForm(TForm* Form) { mainForm_ = Form; }
    void Default(TMessage& Message);
    void SetMouseControl(TControl* Control);
    void HintTimerExpired();
    void StartHintTimer(int Pause);
    void StopHintTimer();
    void HideHint();
    void UpdateVisible() {}

    HWND handle_ = nullptr;
    WNDPROC objectInstance_ = nullptr;
    TForm* mainForm_ = nullptr;
    bool showMainForm_ = true;
    bool terminate_ = false;
    bool active_ = false;
    int modalLevel_ = 0;
    mutable AnsiString title_;
    std::unique_ptr<TIcon> icon_;
    std::vector<TWindowHook> hooks_;
    bool handlingException_ = false;

    bool showHint_ = true;
    AnsiString hint_;
    int hintPause_ = 500;
    int hintHidePause_ = 2500;
    int hintShortPause_ = 50;
    TColor hintColor_ = clInfoBk;
    THintWindow* hintWindow_ = nullptr;
    TControl* hintControl_ = nullptr;
    TControl* mouseControl_ = nullptr;
    bool hintActive_ = false;
    bool hintShowing_ = false;
    UINT_PTR hintTimer_ = 0;
    std::vector<HWND> minimizedForms_;
};

// The application and the screen, created on first use.
template <class T> class TGlobalObject {
public:
    constexpr TGlobalObject() = default;
    TGlobalObject(const TGlobalObject&) = delete;
    TGlobalObject& operator=(const TGlobalObject&) = delete;
    T* operator->() const { return Get(); }
    operator T*() const { return Get(); }
    T* Get() const;
    bool Exists() const { return object_ != nullptr; }
    // Frees the object; the next use makes a new one.
    void Reset();

private:
    mutable T* object_ = nullptr;
};

extern TGlobalObject<TApplication> Application;
extern TGlobalObject<TScreen> Screen;

// The character after the single '&' of a caption ("&&" is a plain '&'), or an empty string.
AnsiString GetHotKey(const AnsiString& Text);
// True when the key is the caption's hot key, without regard to case.
bool IsAccel(WORD VK, const AnsiString& Str);

// Frees the forms (each form's window first, then its components) and the application. Call it when Run
// returns, before the program's static objects go.
void DoneApplication();

namespace detail {
// The message box TApplication::MessageBox shows (tests may replace it; unset: the system's).
extern std::function<int(HWND Owner, const char* Text, const char* Caption, UINT Flags)> MessageBoxHook;
// Installed by the menu unit: a form's main menu handle, and its handling of a menu command (true when
// the menu knew the command).
extern std::function<HMENU(TComponent* Menu)> MainMenuHandleHook;
extern std::function<bool(TComponent* Menu, WORD Command)> MenuCommandHook;
// Installed by the menu unit: a menu message of the form's main menu (WM_MEASUREITEM and WM_DRAWITEM of its
// items, WM_INITMENUPOPUP, WM_MENUSELECT); true when the menu handled it.
extern std::function<bool(TComponent* Menu, TMessage& Message)> MenuMessageHook;
// Disables every visible, enabled top-level window of the thread but `Except`; the list re-enables them.
std::vector<HWND> DisableTaskWindows(HWND Except);
void EnableTaskWindows(const std::vector<HWND>& Windows);
// For a box or dialog of the program: the other windows disabled while it lives, enabled again and the
// window active before activated again when it ends, however it ends.
class TTaskWindowsDisabled {
public:
    TTaskWindowsDisabled();
    ~TTaskWindowsDisabled();
    TTaskWindowsDisabled(const TTaskWindowsDisabled&) = delete;
    TTaskWindowsDisabled& operator=(const TTaskWindowsDisabled&) = delete;

private:
    HWND active_;
    std::vector<HWND> windows_;
};
} // namespace detail

template <class T> void TApplication::CreateForm(T*& Reference) {
    static_assert(std::is_base_of_v<TComponent, T>);
    // The reference is set before construction: the form's OnCreate may already use it.
    void* memory = ::operator new(sizeof(T));
    Reference = static_cast<T*>(memory);
    T* instance = nullptr;
    try {
        instance = new (memory) T(this);
    } catch (...) {
        Reference = nullptr;
        ::operator delete(memory);
        throw;
    }
    try {
        instance->AfterConstruction();
    } catch (...) {
        Reference = nullptr;
        instance->Free();
        throw;
    }
    if constexpr (std::is_base_of_v<TForm, T>) {
        if (mainForm_ == nullptr) {
            instance->HandleNeeded();
            mainForm_ = instance;
        }
    }
}

} // namespace vcl
