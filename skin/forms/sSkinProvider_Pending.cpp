// Provider operations whose own file is not written yet, with their "none" answers: nothing painted,
// nothing measured, every message to the saved procedure. Each part removes its lines here when it
// defines them.
#include "skin/forms/sSkinProvider.h"

#include "skin/core/sMessages.h"

namespace skin {

// ---- sSkinProvider_Dwm.cpp ----
bool DwmCompositionEnabled() {
    return false;
}
HRESULT SetDwmWindowAttribute(HWND, DWORD, const void*, DWORD) {
    return E_NOTIMPL;
}
void SetDwmTransitions(HWND, bool) {}
void InvalidateIconicBitmaps(HWND) {}
bool SendIconicThumbnail(HWND, TsSkinProvider*, int32_t, int32_t) {
    return false;
}
bool SendLivePreviewBitmap(HWND, TsSkinProvider*) {
    return false;
}
void PreviewHandshake(HWND) {}
TacPreviewState& PreviewState() {
    static TacPreviewState state;
    return state;
}
void ResetPreviewState() {
    PreviewState() = {};
}


// ---- sSkinProvider_SysMenu.cpp ----
void TsSkinProvider::MakeSysMenu() {}
void TsSkinProvider::FreeSysMenu() {}
void TsSkinProvider::RefreshSysMenu(bool) {}
bool TsSkinProvider::VisibleClose() const {
    return false;
}
bool TsSkinProvider::VisibleMax() const {
    return false;
}
bool TsSkinProvider::VisibleMin() const {
    return false;
}
bool TsSkinProvider::EnabledMax() const {
    return false;
}
bool TsSkinProvider::EnabledMin() const {
    return false;
}
bool TsSkinProvider::EnabledRestore() const {
    return false;
}

} // namespace skin
