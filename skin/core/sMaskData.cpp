/*
 * Fetches the program file's small and large shell icons at start-up, destroys them at shutdown
 * and keeps the list of hooked forms. The icon handles are owned here and go back to null once
 * destroyed, so a repeated shutdown does nothing more.
 */
#include "skin/core/sMaskData.h"

#include "skin/core/acUtils.h"
#include "skin/core/sSkinManager.h"

namespace skin {

HICON AppSmallIcon = nullptr;
HICON AppLargeIcon = nullptr;
std::vector<vcl::TCustomForm*> HookedForms;

namespace {

vcl::AnsiString ProgramFileName() {
    char name[4096];
    // The returned length bounds the string, so a failed call, which returns 0, gives an empty
    // name.
    const DWORD length = GetModuleFileNameA(nullptr, name, DWORD(sizeof name));
    return vcl::AnsiString(name, length);
}

void DestroyAppIcon(HICON& Icon) {
    if (Icon)
        DestroyIcon(Icon);
    Icon = nullptr;
}

} // namespace

void sMaskDataStartup() {
    const vcl::AnsiString program = ProgramFileName();
    AppSmallIcon = FileShellIcon(program, SHGFI_SMALLICON);
    AppLargeIcon = FileShellIcon(program, 0);
}

void sMaskDataFinalize() {
    DestroyAppIcon(AppSmallIcon);
    DestroyAppIcon(AppLargeIcon);
    HookedForms.clear();
    ChangedSectionName.clear();
}

void RegisterSkinnedForm(vcl::TCustomForm* Form) {
    HookedForms.push_back(Form);
}

void UnregisterSkinnedForm(vcl::TCustomForm* Form) {
    std::erase(HookedForms, Form);
}

} // namespace skin
