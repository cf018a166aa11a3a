// The manager's skinned menus: owner-draws popup and main menus from the skin. Until menus are painted
// from the skin this object keeps its settings and every hooking call leaves the menus as they are.
#pragma once

#include "platform/vcl/Classes.h"
#include "platform/vcl/Menus.h"

namespace skin {

class TsSkinManager;

class TsSkinableMenus : public vcl::TPersistent {
    VCL_CLASS(TsSkinableMenus, vcl::TPersistent)
public:
    explicit TsSkinableMenus(TsSkinManager* Manager);
    ~TsSkinableMenus() override;

    TsSkinManager* Manager() const { return manager_; }
    // Switches the skinning of every menu of the application on or off.
    void SetActive(bool Value);
    bool Active() const { return active_; }
    // Takes the switch from the manager's loaded skin.
    void SyncActive();
    // Owner-draws the menu (On) or gives it back.
    void HookMenu(vcl::TMenu* Menu, bool On);
    // Skinning of popup menus switched on at run time (SkinnedPopups became true).
    void InitPopupSkinning();
    // The popup border width; -1 asks for it to be measured again from the next skin.
    int32_t BorderWidth = -1;
    // Paints the border of the popup window that shows Item (found at the item's centre) or of PopupWnd.
    void PaintPopupBorderOfItem(vcl::TMenuItem* Item);
    void PaintPopupBorder(HWND PopupWnd);

private:
    TsSkinManager* manager_;
    bool active_ = false;
};

} // namespace skin
