// Provider operations whose own file is not written yet, with their "none" answers: nothing painted,
// nothing measured, every message to the saved procedure. Each part removes its lines here when it
// defines them.
#include "skin/forms/sSkinProvider.h"

#include "skin/core/sMessages.h"

namespace skin {

// ---- sSkinProvider_Metrics.cpp ----
int32_t FrameWidthOf(HWND, TacBorderForm*, bool) {
    return 0;
}
int32_t InnerFrameWidthOf(HWND, TacBorderForm*, bool) {
    return 0;
}
int32_t CaptionMetric(vcl::TCustomForm*) {
    return 0;
}
int32_t ExtCaptionBandHeight(TacBorderForm*) {
    return 0;
}
int32_t ExtFrameWidth(TacBorderForm*) {
    return 0;
}
int32_t ExtCaptionDelta(TacBorderForm*) {
    return 0;
}
int32_t ExtFrameDelta(TacBorderForm*) {
    return 0;
}
int32_t WindowWidthOf(HWND) {
    return 0;
}
int32_t WindowHeightOf(HWND) {
    return 0;
}
int32_t ClientWidthOf(HWND) {
    return 0;
}
int32_t ClientHeightOf(HWND) {
    return 0;
}
void ResetCaptionMetrics() {}
int32_t TsSkinProvider::FrameWidthOf(bool) const {
    return 0;
}
int32_t TsSkinProvider::InnerFrameWidthOf(bool) const {
    return 0;
}
vcl::TRect TsSkinProvider::GetShadowMargins() const {
    return {};
}
bool TsSkinProvider::IsFramed() const {
    return false;
}
bool TsSkinProvider::IsZoomed() const {
    return false;
}
bool TsSkinProvider::IsIconic() const {
    return false;
}
int32_t TsSkinProvider::CaptionBandHeight(bool) const {
    return 0;
}
int32_t TsSkinProvider::BorderSize(bool) const {
    return 0;
}
int32_t TsSkinProvider::InnerBorderSize(bool) const {
    return 0;
}
int32_t TsSkinProvider::FrameImageWidth() const {
    return 0;
}
bool TsSkinProvider::HasMenuLine() const {
    return false;
}
int32_t TsSkinProvider::MenuRowHeight() const {
    return 0;
}
bool TsSkinProvider::MenuHasVisibleItems() const {
    return false;
}
int32_t TsSkinProvider::MenuRowCount() {
    return 0;
}
int32_t TsSkinProvider::TitleBandHeight() const {
    return 0;
}
int32_t TsSkinProvider::ClientOffsetX() const {
    return 0;
}
int32_t TsSkinProvider::ClientOffsetY() const {
    return 0;
}
int32_t TsSkinProvider::ExtTitleTopAdjust() const {
    return 0;
}
vcl::TPoint TsSkinProvider::WindowOrigin() const {
    return {};
}
vcl::TPoint TsSkinProvider::ToWindowCoords(int32_t X, int32_t Y) const {
    return {X, Y};
}
bool TsSkinProvider::GripVisible() const {
    return false;
}
vcl::TPoint TsSkinProvider::GripPosition(int32_t) const {
    return {};
}
vcl::TColor TsSkinProvider::SkinnedFormColor() const {
    return ServedForm ? ServedForm->Color() : vcl::clBtnFace;
}
bool TsSkinProvider::ShowsCaptionIcon() const {
    return false;
}
int32_t TsSkinProvider::IconWidth() const {
    return 0;
}
int32_t TsSkinProvider::IconHeight() const {
    return 0;
}
vcl::TRect TsSkinProvider::IconRect() const {
    return {};
}
void TsSkinProvider::UpdateMaxCaptionFromSystem() {}
void TsSkinProvider::AnswerMinMaxInfo(vcl::TMessage& Message) {
    CallDefault(Message);
}
void TsSkinProvider::UpdateRgnRects() {
    CutRects.clear();
}
HRGN TsSkinProvider::BuildFormRegion(int32_t, int32_t) const {
    return nullptr;
}
void TsSkinProvider::UpdateFormRegion(bool) {}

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
