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

// ---- sSkinProvider_WndProc.cpp ----
bool MDIChildMaximizing = false;
void TsSkinProvider::NewWndProc(vcl::TMessage& Message) {
    if (Message.Msg == SM_ALPHACMD && SkinCommandCode(Message.WParam) == SCMD_QUERYPROVIDER) {
        Message.Result = reinterpret_cast<LRESULT>(this);
        return;
    }
    CallDefault(Message);
}
void TsSkinProvider::CallDefault(vcl::TMessage& Message) {
    SavedWindowProc(Message);
}
void TsSkinProvider::ShowCaptionCover() {}
void TsSkinProvider::RemoveCaptionCover() {}

// ---- sSkinProvider_Commands.cpp ----
void TsSkinProvider::WMSysCommand(vcl::TMessage& Message) {
    CallDefault(Message);
}
void TsSkinProvider::WMNCHitTest(vcl::TMessage& Message) {
    CallDefault(Message);
}
void TsSkinProvider::InitMenuPopup(vcl::TMessage& Message) {
    CallDefault(Message);
}
void TsSkinProvider::ForwardMouseWheel(vcl::TMessage& Message) {
    CallDefault(Message);
}
void TsSkinProvider::BeginOutlineDrag(int32_t) {}
void TsSkinProvider::EndOutlineDrag() {}
bool TsSkinProvider::OutlineDragActive() const {
    return false;
}
void TsSkinProvider::RefreshMDIMainFrame(bool) {}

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
