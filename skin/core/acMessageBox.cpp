/*
 * Turns a dialog type and a button set into the style bits of the system's message box and shows
 * that box inside the application's modal state. The shorter calls all funnel into
 * ShowMessageBoxAt, which fills the parameter block, publishes the wanted position in two globals
 * while the box is up and returns the button pressed. Default captions come from a table that
 * acMessageBoxStartup fills and acMessageBoxFinalize empties.
 */
#include "skin/core/acMessageBox.h"

#include "platform/vcl/Forms.h"
#include "platform/win32/win32.h"

namespace skin {

int32_t MessageBoxX = -1;
int32_t MessageBoxY = -1;

namespace {

vcl::AnsiString g_captions[5];

// The system offers fixed button sets only, so the first matching group decides: mbYes, mbNo and
// mbCancel give MB_YESNOCANCEL, but mbOK together with mbYes gives MB_OK. An empty set ends as
// MB_OK.
UINT ButtonStyle(vcl::TMsgDlgButtons B) {
    if (B.Contains(vcl::mbOK))
        return B.Contains(vcl::mbCancel) ? MB_OKCANCEL : MB_OK;
    if (B.Contains(vcl::mbAbort) || B.Contains(vcl::mbIgnore))
        return MB_ABORTRETRYIGNORE;
    if (B.Contains(vcl::mbYes) || B.Contains(vcl::mbNo))
        return B.Contains(vcl::mbCancel) ? MB_YESNOCANCEL : MB_YESNO;
    if (B.Contains(vcl::mbRetry))
        return MB_RETRYCANCEL;
    return MB_OK;
}

UINT IconStyle(vcl::TMsgDlgType T) {
    // Indexed by the dialog type, so the order must follow TMsgDlgType; the last entry, 0, means
    // no icon for mtCustom.
    static constexpr UINT kIcons[] = {MB_ICONWARNING, MB_ICONERROR, MB_ICONINFORMATION, MB_ICONQUESTION, 0};
    return kIcons[T];
}

void CALLBACK OpenHelp(LPHELPINFO Info) {
    if (Info && Info->dwContextId != 0)
        vcl::Application->HelpContext(int(Info->dwContextId));
}

// The box's position is visible to the dialog adapter only while the box is up, however it ends.
class TBoxPosition {
public:
    TBoxPosition(int32_t X, int32_t Y) {
        MessageBoxX = X;
        MessageBoxY = Y;
    }
    ~TBoxPosition() {
        MessageBoxX = -1;
        MessageBoxY = -1;
    }
    TBoxPosition(const TBoxPosition&) = delete;
    TBoxPosition& operator=(const TBoxPosition&) = delete;
};

class TModalState {
public:
    TModalState() { vcl::Application->ModalStarted(); }
    ~TModalState() { vcl::Application->ModalFinished(); }
    TModalState(const TModalState&) = delete;
    TModalState& operator=(const TModalState&) = delete;
};

} // namespace

const vcl::AnsiString& DefaultBoxCaption(vcl::TMsgDlgType DlgType) {
    return g_captions[DlgType];
}

UINT MessageBoxStyle(vcl::TMsgDlgType DlgType, vcl::TMsgDlgButtons Buttons) {
    return ButtonStyle(Buttons) | IconStyle(DlgType) | (Buttons.Contains(vcl::mbHelp) ? MB_HELP : 0);
}

int ShowMessageBoxAt(const vcl::AnsiString& Caption, const vcl::AnsiString& Text, vcl::TMsgDlgType DlgType,
                     int32_t X, int32_t Y, int32_t HelpCtx, vcl::TMsgDlgButtons Buttons) {
    // A local copy, because params keeps only a pointer to the characters and they must live until
    // the box closes.
    const vcl::AnsiString caption = Caption.empty() ? DefaultBoxCaption(DlgType) : Caption;
    MSGBOXPARAMSA params{};
    params.cbSize = sizeof params;
    params.hwndOwner = vcl::Application->Handle();
    params.hInstance = GetModuleHandleA(nullptr);
    params.lpszText = Text.c_str();
    params.lpszCaption = caption.c_str();
    params.dwStyle = MessageBoxStyle(DlgType, Buttons);
    params.dwContextHelpId = DWORD_PTR(uint32_t(HelpCtx));
    params.lpfnMsgBoxCallback = &OpenHelp;
    // Locals end in reverse order: the modal state finishes first, then the position goes back to
    // -1, after the box's answer has been taken.
    TBoxPosition position(X, Y);
    TModalState modal;
    return MessageBoxIndirectA(&params);
}

int ShowMessageBoxEx(const vcl::AnsiString& Text, vcl::TMsgDlgType DlgType, vcl::TMsgDlgButtons Buttons,
                     int32_t HelpCtx) {
    return ShowMessageBoxAt("", Text, DlgType, -1, -1, HelpCtx, Buttons);
}

int ShowErrorBox(const vcl::AnsiString& Text) {
    return ShowMessageBoxEx(Text, vcl::mtError, vcl::TMsgDlgButtons{vcl::mbOK}, 0);
}

void acMessageBoxStartup() {
    g_captions[vcl::mtWarning] = "Warning";
    g_captions[vcl::mtError] = "Error";
    g_captions[vcl::mtInformation] = "Information";
    g_captions[vcl::mtConfirmation] = "Confirm";
    g_captions[vcl::mtCustom] = "";
}

void acMessageBoxFinalize() {
    for (vcl::AnsiString& caption : g_captions)
        caption.clear();
}

} // namespace skin
