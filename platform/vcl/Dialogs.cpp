/*
 * Runs the system's open and save dialogs and builds message forms from scratch, both driven by
 * tables that are indexed by enum values. TOpenDialog::Execute copies the component's settings
 * into an OPENFILENAMEA, calls the virtual RunDialog, which is the one step TSaveDialog replaces,
 * and copies the answer back only after a confirmed choice. For messages, ShowMessage and
 * MessageDlg both end in MessageDlgPos, which has CreateMessageDialog measure the text and lay out
 * the controls, shows the form modally and frees it. The order of each table's rows must therefore
 * follow the order of its enum in the header.
 */
#include "platform/vcl/Dialogs.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/FormStream.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win32/dialogs/commdlg.h"
#include "platform/win32/dialogs/dialogs.h"

namespace vcl {

namespace {
// The comma expression exists to run RegisterClasses during static initialization; the bool only
// gives the call a place to stand.
const bool g_registered = (RegisterClasses({TOpenDialog::StaticClass(), TSaveDialog::StaticClass()}), true);

// One row per TMsgDlgBtn: the control's name, its caption with the hot key after '&', and the
// modal result it gives. Help carries mrNone, so pressing it does not end the modal loop. In
// captions a hex escape swallows any hex digits that follow it, so the next character must not be
// 0-9 or a-f.
struct ButtonInfo {
    const char* name;
    const char* caption;
    TModalResult result;
};
// In TMsgDlgBtn order.
const ButtonInfo kButtons[] = {
    {"Yes", "&Sim", mrYes},
    {"No", "&N\xE3o", mrNo},
    {"OK", "OK", mrOk},
    {"Cancel", "Cancelar", mrCancel},
    {"Abort", "&Anular", mrAbort},
    {"Retry", "&Repetir", mrRetry},
    {"Ignore", "&Ignorar", mrIgnore},
    {"All", "&Todos", mrAll},
    {"NoToAll", "N&\xE3o para todos", mrNoToAll},
    {"YesToAll", "Sim para &todos", mrYesToAll},
    {"Help", "&Ajuda", mrNone},
};

struct TypeInfo {
    const char* caption; // nullptr: the application's title
    LPCSTR icon;         // nullptr: none
};
// In TMsgDlgType order.
const TypeInfo kTypes[] = {
    {"Aviso", IDI_WARNING},
    {"Erro", IDI_ERROR},
    {"Informa\xE7\xE3o", IDI_INFORMATION},
    {"Confirma\xE7\xE3o", IDI_QUESTION},
    {nullptr, nullptr},
};

// Layout in dialog units of the form's font: margins 8, spacing between icon, text and buttons 10,
// buttons 50 x 14 with 4 between them.
constexpr int kHorzMargin = 8, kVertMargin = 8, kHorzSpacing = 10, kVertSpacing = 10;
constexpr int kButtonWidth = 50, kButtonHeight = 14, kButtonSpacing = 4;

// The OFN_* flag of each option (0 where the option has no flag of its own).
constexpr DWORD kOptionFlags[] = {
    OFN_READONLY,
    OFN_OVERWRITEPROMPT,
    OFN_HIDEREADONLY,
    OFN_NOCHANGEDIR,
    OFN_SHOWHELP,
    OFN_NOVALIDATE,
    OFN_ALLOWMULTISELECT,
    OFN_EXTENSIONDIFFERENT,
    OFN_PATHMUSTEXIST,
    OFN_FILEMUSTEXIST,
    OFN_CREATEPROMPT,
    OFN_SHAREAWARE,
    OFN_NOREADONLYRETURN,
    OFN_NOTESTFILECREATE,
    OFN_NONETWORKBUTTON,
    OFN_NOLONGNAMES,
    0,
    OFN_NODEREFERENCELINKS,
    OFN_ENABLEINCLUDENOTIFY,
    OFN_ENABLESIZING,
    OFN_DONTADDTORECENT,
    OFN_FORCESHOWHIDDEN,
};

// Size in bytes of the path buffer, terminator included, so a preset name is cut to 4095
// characters.
constexpr size_t kFileBufferSize = 4096;
} // namespace

void TCommonDialog::DescribeClass(TClassBuilder<TCommonDialog>& c) {
    c.Prop("Ctl3D", &TCommonDialog::Ctl3D, &TCommonDialog::SetCtl3D)
        .Prop("HelpContext", &TCommonDialog::HelpContext, &TCommonDialog::SetHelpContext)
        .Prop("OnShow", &TCommonDialog::OnShow)
        .Prop("OnClose", &TCommonDialog::OnClose);
}

// ---------------------------------------------------------------------------------------------------------
// TOpenDialog

void TOpenDialog::DescribeClass(TClassBuilder<TOpenDialog>& c) {
    c.Prop("DefaultExt", &TOpenDialog::DefaultExt, &TOpenDialog::SetDefaultExt)
        .Prop("FileName", &TOpenDialog::FileName, &TOpenDialog::SetFileName)
        .Prop("Filter", &TOpenDialog::Filter, &TOpenDialog::SetFilter)
        .Prop("FilterIndex", &TOpenDialog::FilterIndex, &TOpenDialog::SetFilterIndex)
        .Prop("InitialDir", &TOpenDialog::InitialDir, &TOpenDialog::SetInitialDir)
        .Prop("Options", &TOpenDialog::Options, &TOpenDialog::SetOptions)
        .Prop("Title", &TOpenDialog::Title, &TOpenDialog::SetTitle)
        .Prop("OnTypeChange", &TOpenDialog::OnTypeChange);
}

TOpenDialog::TOpenDialog(TComponent* AOwner)
    : TCommonDialog(AOwner), files_(std::make_unique<TStringList>()) {}

TOpenDialog::~TOpenDialog() = default;

bool TOpenDialog::Execute() {
    // "a|b|c|d" becomes "a\0b\0c\0d\0\0".
    std::string filter;
    if (!filter_.empty()) {
        filter = filter_;
        for (char& ch : filter)
            if (ch == '|')
                ch = '\0';
        // One zero ends the last pattern and the second ends the whole list; without the pair the
        // system would read on past the string.
        filter.push_back('\0');
        filter.push_back('\0');
    }
    std::vector<char> file(kFileBufferSize, '\0');
    // Copying at most size - 1 bytes leaves the last zero of the filled buffer in place, so the
    // name is terminated even when it is cut.
    std::memcpy(file.data(), fileName_.data(), std::min(fileName_.size(), file.size() - 1));
    // The system expects the extension without its dot, so ".txt" is passed as "txt". The property
    // itself keeps what was set.
    AnsiString defaultExt = defaultExt_;
    while (!defaultExt.empty() && defaultExt.front() == '.')
        defaultExt.erase(0, 1);

    // The structure only borrows pointers to the local strings, the buffer and the members, so
    // they must stay alive and unmodified until RunDialog returns.
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = Application->Handle();
    // A null filter, directory, title or extension asks for the system's default, which an empty
    // string would not reliably do.
    ofn.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
    // The field is unsigned; a negative index is passed as 0 instead of wrapping to a huge number.
    ofn.nFilterIndex = DWORD(filterIndex_ < 0 ? 0 : filterIndex_);
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = DWORD(file.size());
    ofn.lpstrInitialDir = initialDir_.empty() ? nullptr : initialDir_.c_str();
    ofn.lpstrTitle = title_.empty() ? nullptr : title_.c_str();
    ofn.lpstrDefExt = defaultExt.empty() ? nullptr : defaultExt.c_str();
    ofn.Flags = OFN_EXPLORER;
    // The index is also the option's ordinal: ofPathMustExist is 8 and so picks OFN_PATHMUSTEXIST,
    // the entry at index 8. An option added to the enum needs an entry at the same position here.
    for (size_t i = 0; i < std::size(kOptionFlags); ++i)
        if (options_.Contains(TOpenOption(i)))
            ofn.Flags |= kOptionFlags[i];

    bool ok = false;
    {
        // Lives just for this block, so the windows are enabled again before the answer is
        // processed, and also when a handler throws. OnClose runs for a cancelled dialog too.
        detail::TTaskWindowsDisabled disabled;
        if (OnShow)
            OnShow(this);
        ok = RunDialog(&ofn);
        if (OnClose)
            OnClose(this);
    }
    // Leaving here keeps the name, filter index and options as they were before the call.
    if (!ok)
        return false;

    fileName_ = file.data();
    files_->Clear();
    files_->Add(fileName_);
    // An index of 0 names no pair of the filter list, so the previous index is kept.
    if (ofn.nFilterIndex > 0)
        filterIndex_ = int(ofn.nFilterIndex);
    // Both options report the outcome as well as being input, so they are cleared first and then
    // set from the flags the dialog returned. Otherwise a tick from an earlier run would survive.
    options_.Exclude(ofReadOnly);
    options_.Exclude(ofExtensionDifferent);
    if (ofn.Flags & OFN_READONLY)
        options_.Include(ofReadOnly);
    if (ofn.Flags & OFN_EXTENSIONDIFFERENT)
        options_.Include(ofExtensionDifferent);
    return true;
}

// FALSE stands for a cancel and for a failure of the dialog alike; Execute treats both as not
// confirmed.
bool TOpenDialog::RunDialog(void* OpenFileName) {
    return GetOpenFileNameA(static_cast<OPENFILENAMEA*>(OpenFileName)) != FALSE;
}

bool TSaveDialog::RunDialog(void* OpenFileName) {
    return GetSaveFileNameA(static_cast<OPENFILENAMEA*>(OpenFileName)) != FALSE;
}

// ---------------------------------------------------------------------------------------------------------
// Message forms

TForm* CreateMessageDialog(const AnsiString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons) {
    // The application owns the form, but until it is returned the catch block below is what frees
    // it if any step throws.
    TForm* form = New<TMessageForm>(Application.Get());
    try {
        form->SetBorderStyle(bsDialog);
        form->SetBorderIcons(TBorderIcons{biSystemMenu});
        form->SetPosition(poScreenCenter);
        const TypeInfo& type = kTypes[DlgType];
        form->SetCaption(type.caption ? AnsiString(type.caption) : Application->Title());
        form->HandleNeeded();

        // Dialog units and the text's size, in the form's font.
        HDC dc = GetDC(nullptr);
        // The old font goes back into the context before its release, since a screen context must
        // not be returned with a foreign object selected.
        HGDIOBJ oldFont = SelectObject(dc, form->Font()->Handle());
        const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        SIZE extent{};
        // Averages the width of 52 letters, rounded: a total of 340 pixels gives 340 / 26 = 13 and
        // (13 + 1) / 2 = 7. A horizontal dialog unit is a quarter of this, a vertical one an
        // eighth of the height.
        GetTextExtentPoint32A(dc, letters, 52, &extent);
        int unitX = (extent.cx / 26 + 1) / 2;
        int unitY = extent.cy;
        // Text wraps at half the screen's width; DT_CALCRECT then sets the rectangle to the size
        // really used.
        RECT textRect = {0, 0, GetSystemMetrics(SM_CXSCREEN) / 2, 0};
        DrawTextA(dc, Msg.c_str(), int(Msg.size()), &textRect,
                  DT_EXPANDTABS | DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, oldFont);
        ReleaseDC(nullptr, dc);
        // Adding half the divisor rounds to the nearest pixel: with unitX 6 a button is (50 * 6 +
        // 2) / 4 = 75 wide, and with unitY 13 it is (14 * 13 + 4) / 8 = 23 high.
        auto dx = [unitX](int v) { return (v * unitX + 2) / 4; };
        auto dy = [unitY](int v) { return (v * unitY + 4) / 8; };

        int buttonWidth = dx(kButtonWidth);
        int buttonHeight = dy(kButtonHeight);
        int buttonSpacing = dx(kButtonSpacing);
        int buttonCount = 0;
        for (size_t b = 0; b < std::size(kButtons); ++b)
            if (Buttons.Contains(TMsgDlgBtn(b)))
                ++buttonCount;
        // Gaps lie only between buttons: three of 75 with a spacing of 6 take 225 + 12 = 237. The
        // test for zero avoids a negative gap.
        int buttonGroupWidth =
            buttonCount > 0 ? buttonWidth * buttonCount + buttonSpacing * (buttonCount - 1) : 0;

        int iconSize = type.icon ? 32 : 0;
        int iconTextWidth = textRect.right + (type.icon ? iconSize + dx(kHorzSpacing) : 0);
        int iconTextHeight = std::max<int>(iconSize, textRect.bottom);
        // The wider of the two rows decides the width; the narrower one is centred in it below.
        int clientWidth = std::max(iconTextWidth, buttonGroupWidth) + dx(kHorzMargin) * 2;
        int clientHeight = iconTextHeight + buttonHeight + dy(kVertSpacing) + dy(kVertMargin) * 2;
        form->SetClientWidth(clientWidth);
        form->SetClientHeight(clientHeight);

        int left = (clientWidth - iconTextWidth) / 2;
        if (type.icon) {
            auto* image = new TImage(form);
            image->SetName("Image");
            image->SetParent(form);
            // A copy: the system's icon is shared and the picture destroys its own.
            image->Picture()->Icon()->SetHandle(CopyIcon(platform::dialogs::SystemIcon(type.icon)));
            image->SetBounds(left, dy(kVertMargin), iconSize, iconSize);
            left += iconSize + dx(kHorzSpacing);
        }
        auto* message = new TLabel(form);
        message->SetName("Message");
        message->SetParent(form);
        message->SetWordWrap(true);
        // Matches DT_NOPREFIX in the measurement: an '&' in the message is shown as it is and
        // takes up width.
        message->SetShowAccelChar(false);
        message->SetCaption(Msg);
        // Set after the caption and word wrap, whose setters may resize the label by themselves,
        // so that the measured size is the one that stays.
        message->SetBounds(left, dy(kVertMargin), textRect.right, textRect.bottom);

        // The last choice need not be in the set. With mbAbortIgnore these come out as mbRetry and
        // mbOK, neither of which is created, so the form has no default and no cancel button. With
        // mbOK alone one button is both.
        TMsgDlgBtn defaultButton = Buttons.Contains(mbOK) ? mbOK : Buttons.Contains(mbYes) ? mbYes : mbRetry;
        TMsgDlgBtn cancelButton = Buttons.Contains(mbCancel) ? mbCancel
                                  : Buttons.Contains(mbNo)   ? mbNo
                                                             : mbOK;
        int x = (clientWidth - buttonGroupWidth) / 2;
        int y = iconTextHeight + dy(kVertMargin) + dy(kVertSpacing);
        // Buttons appear from left to right in enum order, whatever order the caller listed them
        // in.
        for (size_t b = 0; b < std::size(kButtons); ++b) {
            auto kind = TMsgDlgBtn(b);
            if (!Buttons.Contains(kind))
                continue;
            auto* button = new TButton(form);
            button->SetName(kButtons[b].name);
            button->SetParent(form);
            button->SetCaption(kButtons[b].caption);
            button->SetModalResult(kButtons[b].result);
            if (kind == defaultButton) {
                button->SetDefault(true);
                form->SetActiveControl(button);
            }
            if (kind == cancelButton)
                button->SetCancel(true);
            button->SetBounds(x, y, buttonWidth, buttonHeight);
            x += buttonWidth + buttonSpacing;
        }
    } catch (...) {
        form->Free();
        throw;
    }
    return form;
}

int MessageDlgPos(const AnsiString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx, int X,
                  int Y) {
    TForm* form = CreateMessageDialog(Msg, DlgType, Buttons);
    int result = mrCancel;
    try {
        (void)HelpCtx; // there is no help file viewer behind the forms
        // A negative coordinate counts as not given. If just one is given, the other keeps the
        // form's current value.
        if (X >= 0)
            form->SetLeft(X);
        if (Y >= 0)
            form->SetTop(Y);
        // CreateMessageDialog chose poScreenCenter, which would override the coordinates when the
        // form is shown.
        if (X >= 0 || Y >= 0)
            form->SetPosition(poDesigned);
        result = form->ShowModal();
    } catch (...) {
        form->Free();
        throw;
    }
    form->Free();
    return result;
}

int MessageDlg(const AnsiString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) {
    return MessageDlgPos(Msg, DlgType, Buttons, HelpCtx, -1, -1);
}

void ShowMessagePos(const AnsiString& Msg, int X, int Y) {
    // mtCustom has neither icon nor caption in kTypes, so the form falls back to the application's
    // title.
    MessageDlgPos(Msg, mtCustom, TMsgDlgButtons{mbOK}, 0, X, Y);
}

void ShowMessage(const AnsiString& Msg) {
    ShowMessagePos(Msg, -1, -1);
}

} // namespace vcl
