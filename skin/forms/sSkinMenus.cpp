#include "skin/forms/sSkinMenus.h"

#include "skin/core/sSkinManager.h"

namespace skin {

TsSkinableMenus::TsSkinableMenus(TsSkinManager* Manager) : manager_(Manager) {}

TsSkinableMenus::~TsSkinableMenus() = default;

void TsSkinableMenus::SetActive(bool Value) {
    active_ = Value;
}

void TsSkinableMenus::SyncActive() {
    SetActive(manager_->Active() && manager_->SkinLoaded());
}

// Menus are drawn by the system until the menu painter exists: hooking changes nothing.
void TsSkinableMenus::HookMenu(vcl::TMenu*, bool) {}

void TsSkinableMenus::InitPopupSkinning() {}

void TsSkinableMenus::PaintPopupBorderOfItem(vcl::TMenuItem*) {}

void TsSkinableMenus::PaintPopupBorder(HWND) {}

} // namespace skin
