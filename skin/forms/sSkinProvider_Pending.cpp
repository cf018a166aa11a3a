// Provider operations whose own file is not written yet, with their "none" answers: nothing painted,
// nothing measured, every message to the saved procedure. Each part removes its lines here when it
// defines them.
#include "skin/forms/sSkinProvider.h"

#include "skin/core/sMessages.h"

namespace skin {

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
