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

// ---- sSkinProvider_Frame.cpp ----
int32_t TsSkinProvider::FrameState() const {
    return 0;
}
void TsSkinProvider::PaintFrameCache() {}
void TsSkinProvider::PaintTitleBar() {}
void TsSkinProvider::PaintCaptionIcon() {}
void TsSkinProvider::PaintCaptionText() {}
void TsSkinProvider::PaintMenuLine() {}
void TsSkinProvider::PaintGrip(HDC, const vcl::TPoint&) {}
void TsSkinProvider::PaintFrameTo(HDC) {}
void TsSkinProvider::BlitFrame() {}
void TsSkinProvider::RedrawFrameNow() {}
void TsSkinProvider::InvalidateMenuBand() {}
void TsSkinProvider::PaintClientBg(HDC) {}
void TsSkinProvider::PaintClient(HDC) {}
void TsSkinProvider::CopyFrameImage(vcl::TBitmap*) {}
void TsSkinProvider::SaveButtonStrip() {}
void TsSkinProvider::DropCaptionGlows() {}
void TsSkinProvider::EmptyFrameCache() {}

// ---- sSkinProvider_Buttons.cpp ----
bool ButtonPressed = false;
void TsSkinProvider::UpdateButtonImages() {}
bool TsSkinProvider::UsesBigButtons() const {
    return false;
}
int32_t TsSkinProvider::ButtonWidth(const TacTitleButtonData&) const {
    return 0;
}
int32_t TsSkinProvider::ButtonHeight() const {
    return 0;
}
int32_t TsSkinProvider::UserButtonWidth(TsTitleButton*) const {
    return 0;
}
int32_t TsSkinProvider::ButtonsWidth() const {
    return 0;
}
int32_t TsSkinProvider::MDIButtonWidth() const {
    return 0;
}
int32_t TsSkinProvider::MDIButtonHeight() const {
    return 0;
}
bool TsSkinProvider::ShowsMDIButtons() const {
    return false;
}
void TsSkinProvider::PaintCaptionButtons() {}
void TsSkinProvider::PlaceButton(TacTitleButtonData&, int32_t, int32_t, bool) {}
int32_t TsSkinProvider::HitTestCaption(const vcl::TPoint&) {
    return HTNOWHERE;
}
int32_t TsSkinProvider::ButtonIndexAt(const vcl::TPoint&) const {
    return 0;
}
TacTitleButtonData* TsSkinProvider::ButtonByCode(int32_t) {
    return nullptr;
}
void TsSkinProvider::SetHotButton(int32_t, bool) {}
void TsSkinProvider::SetPressedButton(int32_t) {}
void TsSkinProvider::RepaintButton(int32_t) {}
void TsSkinProvider::DropButtonAnimations() {}
void TsSkinProvider::ShowButtonHint(TsTitleButton*) {}
void TsSkinProvider::HideButtonHint(TsTitleButton*) {}
void TsSkinProvider::ShowSystemMenu(int32_t, int32_t) {}
void TsSkinProvider::WMNCLButtonDown(vcl::TMessage& Message) {
    CallDefault(Message);
}
void TsSkinProvider::WMNCLButtonUp(vcl::TMessage& Message) {
    CallDefault(Message);
}
void TsSkinProvider::WMNCLButtonDblClk(vcl::TMessage& Message) {
    CallDefault(Message);
}
void TsSkinProvider::WMNCRButtonDown(vcl::TMessage& Message) {
    CallDefault(Message);
}
void TsSkinProvider::WMNCRButtonUp(vcl::TMessage& Message) {
    CallDefault(Message);
}
void TsSkinProvider::WMTaskbarMenu(vcl::TMessage& Message) {
    CallDefault(Message);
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

} // namespace skin
