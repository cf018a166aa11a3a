// Stand-ins for the icon functions of GDI while they are not in the library yet; weak, so the library's
// own definitions win as soon as they exist. Icons made here draw nothing.
#include "platform/win32/win32.h"

#include <new>

namespace {
struct StandIn {
    ICONINFO info;
};
} // namespace

__attribute__((weak)) HICON WINAPI CreateIconIndirect(PICONINFO info) {
    return info ? reinterpret_cast<HICON>(new StandIn{*info}) : nullptr;
}
__attribute__((weak)) BOOL WINAPI GetIconInfo(HICON icon, PICONINFO info) {
    if (!icon || !info) {
        return FALSE;
    }
    *info = {TRUE, 0, 0, nullptr, nullptr};
    return TRUE;
}
__attribute__((weak)) BOOL WINAPI DrawIconEx(HDC, int, int, HICON, int, int, UINT, HBRUSH, UINT) {
    return TRUE;
}
__attribute__((weak)) HANDLE WINAPI LoadImageA(HINSTANCE, LPCSTR, UINT, int, int, UINT) {
    return nullptr;
}
