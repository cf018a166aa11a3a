// Provider operations whose own file is not written yet, with their "none" answers: nothing painted,
// nothing measured, every message to the saved procedure. Each part removes its lines here when it
// defines them.
#include "skin/forms/sSkinProvider.h"

#include "skin/core/sMessages.h"

namespace skin {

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
