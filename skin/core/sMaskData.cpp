#include "skin/core/sMaskData.h"

#include "skin/core/acUtils.h"

namespace skin {

HICON AppSmallIcon = nullptr;
HICON AppLargeIcon = nullptr;

namespace {

vcl::AnsiString ProgramFileName() {
    char name[4096];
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
}

} // namespace skin
