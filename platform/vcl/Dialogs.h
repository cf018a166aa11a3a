// Dialogs of the forms library: the open and save dialogs over the system's file dialogs, and the message
// forms (MessageDlg, ShowMessage).
#pragma once

#include <memory>

#include "platform/vcl/Forms.h"

namespace vcl {

VCL_ENUM(TOpenOption, ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, ofNoValidate,
         ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt,
         ofShareAware, ofNoReadOnlyReturn, ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames,
         ofOldStyleDialog, ofNoDereferenceLinks, ofEnableIncludeNotify, ofEnableSizing, ofDontAddToRecent,
         ofForceShowHidden)
VCL_SET(TOpenOptions, TOpenOption)

// A dialog component: Execute shows it modally with the program's other windows disabled and answers
// whether the user confirmed it.
class TCommonDialog : public TComponent {
    VCL_CLASS(TCommonDialog, TComponent)
public:
    explicit TCommonDialog(TComponent* AOwner) : TComponent(AOwner) {}

    bool Ctl3D() const { return ctl3D_; }
    void SetCtl3D(bool Value) { ctl3D_ = Value; }
    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int Value) { helpContext_ = Value; }
    // The dialog's window while it is up.
    HWND Handle() const { return handle_; }
    virtual bool Execute() = 0;

    TNotifyEvent OnShow;
    TNotifyEvent OnClose;

protected:
    HWND handle_ = nullptr;

private:
    static void DescribeClass(TClassBuilder<TCommonDialog>& c);
    bool ctl3D_ = true;
    int helpContext_ = 0;
};

// The open dialog. Filter is "description|pattern|description|pattern..." (patterns separated by ';');
// FilterIndex counts from 1. After a confirmed Execute, FileName is the chosen path, Files holds it and
// FilterIndex the filter in use; a cancelled one changes nothing.
class TOpenDialog : public TCommonDialog {
    VCL_CLASS(TOpenDialog, TCommonDialog)
public:
    explicit TOpenDialog(TComponent* AOwner);
    ~TOpenDialog() override;

    const AnsiString& DefaultExt() const { return defaultExt_; }
    void SetDefaultExt(const AnsiString& Value) { defaultExt_ = Value; }
    const AnsiString& FileName() const { return fileName_; }
    void SetFileName(const AnsiString& Value) { fileName_ = Value; }
    TStrings* Files() const { return files_.get(); }
    const AnsiString& Filter() const { return filter_; }
    void SetFilter(const AnsiString& Value) { filter_ = Value; }
    int FilterIndex() const { return filterIndex_; }
    void SetFilterIndex(int Value) { filterIndex_ = Value; }
    const AnsiString& InitialDir() const { return initialDir_; }
    void SetInitialDir(const AnsiString& Value) { initialDir_ = Value; }
    TOpenOptions Options() const { return options_; }
    void SetOptions(TOpenOptions Value) { options_ = Value; }
    const AnsiString& Title() const { return title_; }
    void SetTitle(const AnsiString& Value) { title_ = Value; }

    bool Execute() override;

    TNotifyEvent OnTypeChange;

protected:
    // Runs the system dialog: GetOpenFileNameA here.
    virtual bool RunDialog(void* OpenFileName);

private:
    static void DescribeClass(TClassBuilder<TOpenDialog>& c);

    AnsiString defaultExt_;
    AnsiString fileName_;
    std::unique_ptr<TStringList> files_;
    AnsiString filter_;
    int filterIndex_ = 1;
    AnsiString initialDir_;
    TOpenOptions options_{ofHideReadOnly, ofEnableSizing};
    AnsiString title_;
};

class TSaveDialog : public TOpenDialog {
    VCL_CLASS(TSaveDialog, TOpenDialog)
public:
    explicit TSaveDialog(TComponent* AOwner) : TOpenDialog(AOwner) {}

protected:
    bool RunDialog(void* OpenFileName) override;
};

// ---------------------------------------------------------------------------------------------------------
// Message forms: a form of this library (class TMessageForm) with an icon, the text and a row of buttons
// captioned in the platform's language, shown modally; the result is the pressed button's modal result
// (mrCancel when the form is closed otherwise). The default button is OK, else Yes, else Retry; Esc
// presses Cancel, else No, else OK.

VCL_ENUM(TMsgDlgType, mtWarning, mtError, mtInformation, mtConfirmation, mtCustom)
VCL_ENUM(TMsgDlgBtn, mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll,
         mbHelp)
VCL_SET(TMsgDlgButtons, TMsgDlgBtn)
inline const TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline const TMsgDlgButtons mbYesAllNoAllCancel{mbYes, mbYesToAll, mbNo, mbNoToAll, mbCancel};
inline const TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline const TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};
inline const TMsgDlgButtons mbAbortIgnore{mbAbort, mbIgnore};

class TMessageForm : public TForm {
    VCL_CLASS(TMessageForm, TForm)
public:
    explicit TMessageForm(TComponent* AOwner) : TForm(AOwner, 0) {}
};

// The form, not shown yet: its controls are named "Image", "Message" and after the buttons ("OK", "Yes",
// "No", "Cancel", "Abort", "Retry", "Ignore", "All", "NoToAll", "YesToAll", "Help"). The caller frees it.
TForm* CreateMessageDialog(const AnsiString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons);
int MessageDlg(const AnsiString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx);
// X and Y place the form's top-left corner; -1 centres it on the screen.
int MessageDlgPos(const AnsiString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx, int X,
                  int Y);
// The text with an OK button, captioned with the application's title.
void ShowMessage(const AnsiString& Msg);
void ShowMessagePos(const AnsiString& Msg, int X, int Y);

} // namespace vcl
