#include "platform/vcl/Dialogs.h"

#include <cstring>
#include <vector>

#include "platform/vcl/FormStream.h"
#include "platform/win32/commdlg.h"

namespace vcl {

namespace {
const bool g_registered = (RegisterClasses({TOpenDialog::StaticClass(), TSaveDialog::StaticClass()}), true);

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

constexpr size_t kFileBufferSize = 4096;
} // namespace

void TCommonDialog::DescribeClass(TClassBuilder<TCommonDialog>& c) {
    c.Prop("Ctl3D", &TCommonDialog::Ctl3D, &TCommonDialog::SetCtl3D)
        .Prop("HelpContext", &TCommonDialog::HelpContext, &TCommonDialog::SetHelpContext)
        .Prop("OnShow", &TCommonDialog::OnShow)
        .Prop("OnClose", &TCommonDialog::OnClose);
}

void TCommonDialog::DefineProperties(TFiler* Filer) {
    TComponent::DefineProperties(Filer);
    Filer->DefineProperty(
        "Left", [this](TReader& r) { designInfo_ = (designInfo_ & ~0xFFFF) | (r.ReadInteger() & 0xFFFF); },
        nullptr, false);
    Filer->DefineProperty(
        "Top", [this](TReader& r) { designInfo_ = (designInfo_ & 0xFFFF) | (r.ReadInteger() << 16); },
        nullptr, false);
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
        filter.push_back('\0');
        filter.push_back('\0');
    }
    std::vector<char> file(kFileBufferSize, '\0');
    std::memcpy(file.data(), fileName_.data(), std::min(fileName_.size(), file.size() - 1));
    AnsiString defaultExt = defaultExt_;
    while (!defaultExt.empty() && defaultExt.front() == '.')
        defaultExt.erase(0, 1);

    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = Application->Handle();
    ofn.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
    ofn.nFilterIndex = DWORD(filterIndex_ < 0 ? 0 : filterIndex_);
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = DWORD(file.size());
    ofn.lpstrInitialDir = initialDir_.empty() ? nullptr : initialDir_.c_str();
    ofn.lpstrTitle = title_.empty() ? nullptr : title_.c_str();
    ofn.lpstrDefExt = defaultExt.empty() ? nullptr : defaultExt.c_str();
    ofn.Flags = OFN_EXPLORER;
    for (size_t i = 0; i < std::size(kOptionFlags); ++i)
        if (options_.Contains(TOpenOption(i)))
            ofn.Flags |= kOptionFlags[i];

    HWND active = GetActiveWindow();
    std::vector<HWND> windows = detail::DisableTaskWindows(nullptr);
    bool ok = false;
    try {
        if (OnShow)
            OnShow(this);
        ok = RunDialog(&ofn);
        if (OnClose)
            OnClose(this);
    } catch (...) {
        detail::EnableTaskWindows(windows);
        if (active != nullptr && IsWindow(active))
            SetActiveWindow(active);
        throw;
    }
    detail::EnableTaskWindows(windows);
    if (active != nullptr && IsWindow(active))
        SetActiveWindow(active);
    if (!ok)
        return false;

    fileName_ = file.data();
    files_->Clear();
    files_->Add(fileName_);
    if (ofn.nFilterIndex > 0)
        filterIndex_ = int(ofn.nFilterIndex);
    options_.Exclude(ofReadOnly);
    options_.Exclude(ofExtensionDifferent);
    if (ofn.Flags & OFN_READONLY)
        options_.Include(ofReadOnly);
    if (ofn.Flags & OFN_EXTENSIONDIFFERENT)
        options_.Include(ofExtensionDifferent);
    return true;
}

bool TOpenDialog::RunDialog(void* OpenFileName) {
    return GetOpenFileNameA(static_cast<OPENFILENAMEA*>(OpenFileName)) != FALSE;
}

bool TSaveDialog::RunDialog(void* OpenFileName) {
    return GetSaveFileNameA(static_cast<OPENFILENAMEA*>(OpenFileName)) != FALSE;
}

} // namespace vcl
