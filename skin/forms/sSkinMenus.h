// The manager's skinned menus: owner-draws popup and main menus from the skin. Until menus are painted
// from the skin this object keeps its settings and every hooking call leaves the menus as they are.
// Beside them, the skinned form's copy of its window menu, which the caption buttons ask what to show.
#pragma once

#include "platform/vcl/Classes.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"

namespace skin {

class TsSkinManager;
class TsSkinProvider;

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

// A window menu that answers what the caption of a skinned window shows: which buttons are there and
// which of them act.
class TsCustomSysMenu : public vcl::TPopupMenu {
    VCL_CLASS(TsCustomSysMenu, vcl::TPopupMenu)
public:
    explicit TsCustomSysMenu(vcl::TComponent* AOwner) : vcl::TPopupMenu(AOwner) {}
    virtual bool VisibleClose() = 0;
    virtual bool VisibleMax() = 0;
    virtual bool VisibleMin() = 0;
    virtual bool EnabledMax() = 0;
    virtual bool EnabledMin() = 0;
    virtual bool EnabledRestore() = 0;
};

// The provider's copy of its form's window menu, named "SysMenu": restore, move, size, minimize,
// maximize, the commands the program added to the window menu, close. Each item sends its command to the
// form; an added command is posted. Shown as a plain popup; the items' captions come from the window menu
// where it has them.
class TsSystemMenu : public TsCustomSysMenu {
    VCL_CLASS(TsSystemMenu, TsCustomSysMenu)
public:
    // Owned by Provider; the items are built at once.
    explicit TsSystemMenu(TsSkinProvider* Provider);
    ~TsSystemMenu() override;

    TsSkinProvider* Provider() const { return provider_; }
    vcl::TCustomForm* Form() const { return form_; }
    // Everything again from the form's window menu; nothing without one.
    void BuildItems();
    // Visibility and enabling of the standard items, after a rebuild when asked or when close is missing.
    void UpdateItems(bool Rebuild = false);
    // How many commands of the window menu were copied.
    int CustomItemCount() const { return customCount_; }

    bool VisibleClose() override;
    bool VisibleMax() override;
    bool VisibleMin() override;
    bool EnabledMax() override;
    bool EnabledMin() override;
    bool EnabledRestore() override;

    vcl::TMenuItem* ItemRestore = nullptr;
    vcl::TMenuItem* ItemMove = nullptr;
    vcl::TMenuItem* ItemSize = nullptr;
    vcl::TMenuItem* ItemMinimize = nullptr;
    vcl::TMenuItem* ItemMaximize = nullptr;
    vcl::TMenuItem* ItemClose = nullptr;

private:
    vcl::TMenuItem* AddItem(const vcl::AnsiString& Name, const vcl::AnsiString& Caption, int32_t Command,
                            vcl::TNotifyEvent OnClick);
    void AddSeparator();
    void AddCustomItems(HMENU SysMenu);
    void SendCommand(WPARAM Command);
    void RestoreClick(vcl::TObject* Sender);
    void MinimizeClick(vcl::TObject* Sender);
    void MaximizeClick(vcl::TObject* Sender);
    void CustomClick(vcl::TObject* Sender);
    bool IsMDIChild() const;
    bool Iconic() const;
    bool Zoomed() const;
    bool HasIcon(vcl::TBorderIcon Icon) const;
    bool BigCaption() const;

    TsSkinProvider* provider_;
    vcl::TCustomForm* form_;
    int customCount_ = 0;
};

} // namespace skin
