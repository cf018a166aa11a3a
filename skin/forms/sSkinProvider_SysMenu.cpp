// The provider's window menu and the six answers its caption buttons read from it.
#include "skin/forms/sSkinMenus.h"
#include "skin/forms/sSkinProvider.h"

namespace skin {

// Makes, refreshes and frees the provider's window menu, and reads from it what the caption
// buttons may show. MakeSysMenu creates the menu once and only refreshes its items on later calls.
// Without a menu the six questions answer false and RefreshSysMenu does nothing.
void TsSkinProvider::MakeSysMenu() {
    if (!SkinSysMenu)
        SkinSysMenu = vcl::New<TsSystemMenu>(this);
    SkinSysMenu->UpdateItems();
}

void TsSkinProvider::FreeSysMenu() {
    if (TsSystemMenu* menu = SkinSysMenu) {
        // Cleared before Free, so a question asked during destruction finds no menu.
        SkinSysMenu = nullptr;
        menu->Free();
    }
}

void TsSkinProvider::RefreshSysMenu(bool Rebuild) {
    if (SkinSysMenu)
        SkinSysMenu->UpdateItems(Rebuild);
}

bool TsSkinProvider::VisibleClose() const {
    return SkinSysMenu && SkinSysMenu->VisibleClose();
}

bool TsSkinProvider::VisibleMax() const {
    return SkinSysMenu && SkinSysMenu->VisibleMax();
}

bool TsSkinProvider::VisibleMin() const {
    return SkinSysMenu && SkinSysMenu->VisibleMin();
}

bool TsSkinProvider::EnabledMax() const {
    return SkinSysMenu && SkinSysMenu->EnabledMax();
}

bool TsSkinProvider::EnabledMin() const {
    return SkinSysMenu && SkinSysMenu->EnabledMin();
}

bool TsSkinProvider::EnabledRestore() const {
    return SkinSysMenu && SkinSysMenu->EnabledRestore();
}

} // namespace skin
