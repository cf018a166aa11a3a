// Menus of the forms library: menu items in a tree, the form's main menu and popup menus, kept in step
// with the window manager's menus.
//
// Every item with sub-items owns a menu handle; any change to an item (caption, state, sub-items) rebuilds
// the handle of the menu it sits in at once, so what the window manager shows is always the tree. Items
// are identified towards the window manager by a command number of their own (Command).
//
// Captions: "-" is a separator; "&" marks the mnemonic ("&&" is a plain "&"). ShortCut is shown after a
// tab and, for a form's main menu or a control's popup menu, clicks the item when its key is pressed.
//
// Owner drawing: with the menu's OwnerDraw set, every item is measured (OnMeasureItem may change the
// size) and drawn by the item: OnAdvancedDrawItem, else OnDrawItem, else the item's own classic look.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/vcl/Controls.h"

namespace vcl {

class TMenu;
class TMenuItem;
class TCustomImageList;

// A key with its shift keys: the virtual key in the low byte, scShift, scCtrl and scAlt above it.
using TShortCut = uint16_t;
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;
inline constexpr TShortCut scNone = 0;

TShortCut ShortCut(WORD Key, TShiftState Shift);
void ShortCutToKey(TShortCut ShortCut, WORD& Key, TShiftState& Shift);
// "Ctrl+S", "Shift+F12", "Alt+Del"... in the platform's key names ("" for scNone); TextToShortCut reads
// the same texts back (letter case and spaces ignored) and answers scNone for anything else.
AnsiString ShortCutToText(TShortCut ShortCut);
TShortCut TextToShortCut(const AnsiString& Text);
// The caption without its "&" marks ("&&" stays one "&").
AnsiString StripHotkey(const AnsiString& Text);

VCL_ENUM(TMenuBreak, mbNone, mbBreak, mbBarBreak)
VCL_ENUM(TMenuAnimations, maLeftToRight, maRightToLeft, maTopToBottom, maBottomToTop, maNone)
VCL_SET(TMenuAnimation, TMenuAnimations)
VCL_ENUM(TPopupAlignment, paLeft, paRight, paCenter)
VCL_ENUM(TTrackButton, tbRightButton, tbLeftButton)
VCL_ENUM(TFindItemKind, fkCommand, fkHandle, fkShortCut)

using TMenuDrawItemEvent = std::function<void(TObject* Sender, TCanvas* ACanvas, TRect ARect, bool Selected)>;
using TAdvancedMenuDrawItemEvent =
    std::function<void(TObject* Sender, TCanvas* ACanvas, TRect ARect, TOwnerDrawState State)>;
using TMenuMeasureItemEvent = std::function<void(TObject* Sender, TCanvas* ACanvas, int& Width, int& Height)>;

VCL_DECLARE_EXCEPTION(EMenuError, Exception);

class TMenuItem : public TComponent {
    VCL_CLASS(TMenuItem, TComponent)
public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;
    void BeforeDestruction() override;

    const AnsiString& Caption() const { return caption_; }
    void SetCaption(const AnsiString& Value);
    bool Checked() const { return checked_; }
    void SetChecked(bool Value);
    bool AutoCheck() const { return autoCheck_; }
    void SetAutoCheck(bool Value) { autoCheck_ = Value; }
    bool Default() const { return default_; }
    void SetDefault(bool Value);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool Value);
    bool Visible() const { return visible_; }
    void SetVisible(bool Value);
    // Checking an item of a group (GroupIndex above 0, RadioItem) unchecks the other items of the group.
    uint8_t GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(uint8_t Value);
    bool RadioItem() const { return radioItem_; }
    void SetRadioItem(bool Value);
    TMenuBreak Break() const { return break_; }
    void SetBreak(TMenuBreak Value);
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut Value);
    const AnsiString& Hint() const { return hint_; }
    void SetHint(const AnsiString& Value) { hint_ = Value; }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int Value);
    TBitmap* Bitmap();
    void SetBitmap(TBitmap* Value);
    bool HasBitmap() const { return bitmap_ != nullptr && !bitmap_->Empty(); }
    TCustomImageList* SubMenuImages() const { return subMenuImages_; }
    void SetSubMenuImages(TCustomImageList* Value);

    // The tree.
    int Count() const { return int(items_.size()); }
    // Raises EMenuError "Menu index out of range" outside 0..Count-1.
    TMenuItem* Items(int Index) const;
    TMenuItem* Parent() const { return parent_; }
    int IndexOf(const TMenuItem* Item) const;
    int MenuIndex() const;
    void SetMenuIndex(int Value);
    // Raises EMenuError "Menu inserted twice" for an item that already has a parent.
    void Add(TMenuItem* Item);
    void Insert(int Index, TMenuItem* Item);
    // Takes the item out (it is not freed).
    void Delete(int Index);
    void Remove(TMenuItem* Item);
    // Frees every sub-item.
    void Clear();
    // The sub-item with this caption (hotkey marks ignored, letter case ignored), or nullptr.
    TMenuItem* Find(const AnsiString& ACaption) const;
    bool IsLine() const { return caption_ == "-"; }
    // The menu the tree belongs to, or nullptr.
    TMenu* GetParentMenu() const;
    // The image list the item takes its ImageIndex from: its parent's SubMenuImages, else the menu's.
    TCustomImageList* GetImageList() const;

    UINT Command() const { return command_; }
    // The item's own menu (a popup menu of its sub-items; the menu bar for a main menu's root).
    HMENU Handle();

    virtual void Click();
    // Owner drawing (also called by the menu's window when the window manager asks).
    virtual void MeasureItem(TCanvas* ACanvas, int& Width, int& Height);
    virtual void AdvancedDrawItem(TCanvas* ACanvas, const TRect& ARect, TOwnerDrawState State, bool TopLevel);
    void DrawItem(TCanvas* ACanvas, const TRect& ARect, bool Selected);

    TNotifyEvent OnClick;
    TMenuDrawItemEvent OnDrawItem;
    TAdvancedMenuDrawItemEvent OnAdvancedDrawItem;
    TMenuMeasureItemEvent OnMeasureItem;

    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* Value) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // Tells the menu the item sits in that it must be shown again; Rebuild: the sub-items changed too.
    void MenuChanged(bool Rebuild);

private:
    friend class TMenu;
    static void DescribeClass(TClassBuilder<TMenuItem>& c);
    void RebuildHandle();
    void AppendTo(HMENU Menu, bool OwnerDraw, bool BarItem);
    bool IsOwnerDraw() const;
    void TurnSiblingsOff();
    void DefaultDraw(TCanvas* ACanvas, const TRect& ARect, TOwnerDrawState State, bool TopLevel);
    void DestroyMenuHandle();

    AnsiString caption_;
    bool checked_ = false;
    bool autoCheck_ = false;
    bool default_ = false;
    bool enabled_ = true;
    bool visible_ = true;
    uint8_t groupIndex_ = 0;
    bool radioItem_ = false;
    TMenuBreak break_ = mbNone;
    TShortCut shortCut_ = 0;
    AnsiString hint_;
    int imageIndex_ = -1;
    std::unique_ptr<TBitmap> bitmap_;
    TCustomImageList* subMenuImages_ = nullptr;
    std::vector<TMenuItem*> items_;
    TMenuItem* parent_ = nullptr;
    TMenu* menu_ = nullptr; // set on the menu's root item only
    UINT command_ = 0;
    HMENU handle_ = nullptr;
    bool rebuilding_ = false;
};

class TMenu : public TComponent {
    VCL_CLASS(TMenu, TComponent)
public:
    explicit TMenu(TComponent* AOwner);
    ~TMenu() override;
    void BeforeDestruction() override;

    // The root item: its sub-items are the menu's items.
    TMenuItem* Items() const { return items_; }
    HMENU Handle() { return items_->Handle(); }
    bool OwnerDraw() const { return ownerDraw_; }
    void SetOwnerDraw(bool Value);
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* Value);
    // The window that gets the menu's messages (the form of a main menu; popup menus share one).
    HWND WindowHandle() const { return windowHandle_; }
    void SetWindowHandle(HWND Value) { windowHandle_ = Value; }

    TMenuItem* FindItem(uintptr_t Value, TFindItemKind Kind);
    // Clicks the item with this command; false when the menu has none.
    bool DispatchCommand(WORD Command);
    // Clicks the enabled, visible item with this shortcut; false when there is none.
    bool IsShortCut(TShortCut Key);
    // A WM_MEASUREITEM, WM_DRAWITEM, WM_INITMENUPOPUP or WM_MENUSELECT for one of the menu's items: handled
    // (true) or not the menu's.
    bool HandleMenuMessage(TMessage& Message);

    void Notification(TComponent* AComponent, TOperation Operation) override;

    TNotifyEvent OnChange;

protected:
    friend class TMenuItem;
    virtual bool IsMenuBar() const { return false; }
    // The menu's items changed (Rebuild: the handle was made again).
    virtual void MenuChanged(TMenuItem* Source, bool Rebuild);

private:
    static void DescribeClass(TClassBuilder<TMenu>& c);

    TMenuItem* items_ = nullptr;
    bool ownerDraw_ = false;
    TCustomImageList* images_ = nullptr;
    HWND windowHandle_ = nullptr;
};

class TMainMenu : public TMenu {
    VCL_CLASS(TMainMenu, TMenu)
public:
    explicit TMainMenu(TComponent* AOwner);
    bool AutoMerge() const { return autoMerge_; }
    void SetAutoMerge(bool Value) { autoMerge_ = Value; }

protected:
    bool IsMenuBar() const override { return true; }
    void MenuChanged(TMenuItem* Source, bool Rebuild) override;

private:
    static void DescribeClass(TClassBuilder<TMainMenu>& c);
    bool autoMerge_ = false;
};

class TPopupMenu : public TMenu {
    VCL_CLASS(TPopupMenu, TMenu)
public:
    explicit TPopupMenu(TComponent* AOwner);
    ~TPopupMenu() override;

    TPopupAlignment Alignment() const { return alignment_; }
    void SetAlignment(TPopupAlignment Value) { alignment_ = Value; }
    bool AutoPopup() const { return autoPopup_; }
    void SetAutoPopup(bool Value) { autoPopup_ = Value; }
    TTrackButton TrackButton() const { return trackButton_; }
    void SetTrackButton(TTrackButton Value) { trackButton_ = Value; }
    TMenuAnimation MenuAnimation() const { return menuAnimation_; }
    void SetMenuAnimation(TMenuAnimation Value) { menuAnimation_ = Value; }
    // The control whose popup menu this was when it last came up.
    TComponent* PopupComponent() const { return popupComponent_; }
    void SetPopupComponent(TComponent* Value) { popupComponent_ = Value; }

    // Shows the menu with its top-left corner (by Alignment) at a screen point and runs it; a chosen
    // item is clicked once the menu has gone (its command arrives through the message queue).
    virtual void Popup(int X, int Y);

    TNotifyEvent OnPopup;

private:
    static void DescribeClass(TClassBuilder<TPopupMenu>& c);

    TPopupAlignment alignment_ = paLeft;
    bool autoPopup_ = true;
    TTrackButton trackButton_ = tbRightButton;
    TMenuAnimation menuAnimation_;
    TComponent* popupComponent_ = nullptr;
};

} // namespace vcl
