/*
 * Builds Windows menus from trees of TMenuItem and routes what happens in them back to the items.
 * Each TMenu has a hidden root item, and a native menu is made when a handle is first asked for,
 * then refilled as items change. Changes climb through TMenuItem::MenuChanged to the root and on
 * to the owning menu. Commands, drawing, hints and shortcuts come back through FindItem, which
 * searches by command number, handle or key. Forms and controls reach this code through hooks set
 * at start-up, and popup menus share one invisible window that receives their messages.
 */
#include "platform/vcl/Menus.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "platform/vcl/FormStream.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"

namespace vcl {

namespace {

const bool g_registered =
    (RegisterClasses({TMenuItem::StaticClass(), TMainMenu::StaticClass(), TPopupMenu::StaticClass()}), true);

// ---- command numbers ----

std::unordered_map<UINT, TMenuItem*>& Commands() {
    // Created at the first call, so items built during static initialization find the map ready
    // whatever the order of the source files.
    static std::unordered_map<UINT, TMenuItem*> commands;
    return commands;
}

UINT NewCommand(TMenuItem* Item) {
    static UINT next = 0;
    auto& commands = Commands();
    for (;;) {
        // Numbers run from 1 to 0xFFFF, because WM_COMMAND carries the number in a 16-bit word,
        // and 0 is never given out. After 0xFFFF the count starts again at 1 and passes over
        // numbers still in use.
        next = next >= 0xFFFF ? 1 : next + 1;
        if (commands.find(next) == commands.end()) {
            commands[next] = Item;
            return next;
        }
    }
}

// ---- key names ----

struct KeyName {
    WORD key;
    const char* name;
};
// Read in both directions: KeyText looks up the name of a key, and TextToShortCut compares its
// input with what KeyText returns.
const KeyName kKeyNames[] = {
    {VK_BACK, "BkSp"},  {VK_TAB, "Tab"},     {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"}, {VK_SPACE, "Space"},
    {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"},   {VK_END, "End"},      {VK_HOME, "Home"},  {VK_LEFT, "Left"},
    {VK_UP, "Up"},      {VK_RIGHT, "Right"}, {VK_DOWN, "Down"},    {VK_INSERT, "Ins"}, {VK_DELETE, "Del"},
};

AnsiString KeyText(WORD Key) {
    for (const KeyName& k : kKeyNames)
        if (k.key == Key)
            return k.name;
    if ((Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z'))
        return AnsiString(1, char(Key));
    // Number pad digits have the same text as the main ones. TextToShortCut searches upwards from
    // 0x08, so "5" reads back as the main key 0x35.
    if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9)
        return AnsiString(1, char('0' + Key - VK_NUMPAD0));
    // VK_F12 + 12 is F24, the last function key.
    if (Key >= VK_F1 && Key <= VK_F12 + 12)
        return "F" + std::to_string(Key - VK_F1 + 1);
    // An empty text means that the key has no name; callers treat it as no shortcut.
    return AnsiString();
}

// ---- the window of popup menus ----

// Popup menus are tracked with this window as their owner: it gets their commands (posted once the menu
// has gone) and their owner-draw messages.
class TPopupList {
public:
    void Add(TPopupMenu* Menu) {
        // The window exists exactly while the list has menus: the first one creates it and Remove
        // destroys it with the last.
        if (menus_.empty())
            window_ = AllocateHWnd(MakeMethod(this, &TPopupList::WndProc));
        menus_.push_back(Menu);
    }
    void Remove(TPopupMenu* Menu) {
        menus_.erase(std::remove(menus_.begin(), menus_.end(), Menu), menus_.end());
        if (menus_.empty() && window_ != nullptr) {
            DeallocateHWnd(window_);
            window_ = nullptr;
        }
    }
    HWND Window() const { return window_; }

private:
    void WndProc(TMessage& Message) {
        // The loop runs over a copy, because a handler may create or free a popup menu and so
        // change menus_ in the middle of it.
        std::vector<TPopupMenu*> menus = menus_;
        switch (Message.Msg) {
        case WM_COMMAND:
            // Command numbers are unique over all items, so the first menu that knows the number
            // is the right one.
            for (TPopupMenu* m : menus)
                if (m->DispatchCommand(LOWORD(Message.WParam)))
                    return;
            break;
        case WM_DRAWITEM:
        case WM_MEASUREITEM:
        case WM_INITMENUPOPUP:
        case WM_MENUSELECT:
            for (TPopupMenu* m : menus)
                if (m->HandleMenuMessage(Message))
                    return;
            break;
        default:
            break;
        }
        Message.Result = DefWindowProcA(window_, Message.Msg, Message.WParam, Message.LParam);
    }

    std::vector<TPopupMenu*> menus_;
    HWND window_ = nullptr;
};

TPopupList& PopupList() {
    static TPopupList list;
    return list;
}

TShortCut KeyMessageShortCut(TWMKey& Message) {
    TShiftState shift = KeyDataToShiftState(Message.KeyData());
    return ShortCut(Message.CharCode(), shift);
}

// Tries the popup menus of the control and of its parents, nearest first, and then the main menu
// of the form. IsShortCut also clicks the item it finds, so true means that the key has been used
// up.
bool MenuKey(TWinControl* Control, TWMKey& Message) {
    TShortCut key = KeyMessageShortCut(Message);
    // The low byte is the key itself; zero leaves nothing to look for, even with Shift, Ctrl or
    // Alt held.
    if ((key & 0xFF) == 0)
        return false;
    for (TControl* c = Control; c != nullptr; c = c->Parent()) {
        auto* popup = dynamic_cast<TPopupMenu*>(c->PopupMenuComponent());
        if (popup != nullptr && popup->IsShortCut(key))
            return true;
    }
    TCustomForm* form = GetParentForm(Control);
    if (form != nullptr) {
        auto* menu = dynamic_cast<TMainMenu*>(form->MenuComponent());
        if (menu != nullptr && menu->IsShortCut(key))
            return true;
    }
    return false;
}

// The lambda is called on the spot, which sets the hooks during static initialization. They take a
// plain TComponent, and the dynamic_cast in each turns null or a component of another class into
// "not handled".
const bool g_hooks = [] {
    detail::PopupMenuHook = [](TComponent* Menu, TControl* Control, int X, int Y) {
        auto* popup = dynamic_cast<TPopupMenu*>(Menu);
        if (popup == nullptr || !popup->AutoPopup())
            return false;
        // Set before Popup, so that an OnPopup handler can ask which control the menu was opened
        // for.
        popup->SetPopupComponent(Control);
        popup->Popup(X, Y);
        return true;
    };
    detail::MainMenuHandleHook = [](TComponent* Menu) -> HMENU {
        auto* menu = dynamic_cast<TMainMenu*>(Menu);
        return menu ? menu->Handle() : nullptr;
    };
    detail::MenuCommandHook = [](TComponent* Menu, WORD Command) {
        auto* menu = dynamic_cast<TMenu*>(Menu);
        return menu != nullptr && menu->DispatchCommand(Command);
    };
    detail::MenuMessageHook = [](TComponent* Menu, TMessage& Message) {
        auto* menu = dynamic_cast<TMenu*>(Menu);
        return menu != nullptr && menu->HandleMenuMessage(Message);
    };
    detail::MenuKeyHook = MenuKey;
    return true;
}();

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Shortcuts

TShortCut ShortCut(WORD Key, TShiftState Shift) {
    // A key above 0xFF would run into the bits that hold the modifiers.
    if ((Key & 0xFF00) != 0)
        return scNone;
    TShortCut result = Key;
    if (Shift.Contains(ssShift))
        result |= scShift;
    if (Shift.Contains(ssCtrl))
        result |= scCtrl;
    if (Shift.Contains(ssAlt))
        result |= scAlt;
    return result;
}

void ShortCutToKey(TShortCut Value, WORD& Key, TShiftState& Shift) {
    Key = Value & 0xFF;
    Shift = TShiftState();
    if (Value & scShift)
        Shift << ssShift;
    if (Value & scCtrl)
        Shift << ssCtrl;
    if (Value & scAlt)
        Shift << ssAlt;
}

AnsiString ShortCutToText(TShortCut Value) {
    AnsiString name = KeyText(Value & 0xFF);
    // A key without a name gives an empty text, not a dangling "Ctrl+". With a name the order is
    // fixed: Shift, Ctrl, Alt, key.
    if (name.empty())
        return AnsiString();
    AnsiString result;
    if (Value & scShift)
        result += "Shift+";
    if (Value & scCtrl)
        result += "Ctrl+";
    if (Value & scAlt)
        result += "Alt+";
    return result + name;
}

// Accepts spaces, either case and the modifiers in any order. "alt + shift+f4" is reduced to
// "alt+shift+f4", loses both prefixes and ends as "f4", which matches the name of key 0x73.
TShortCut TextToShortCut(const AnsiString& Text) {
    AnsiString rest;
    for (char ch : Text)
        if (ch != ' ')
            rest += ch;
    TShortCut shift = 0;
    for (;;) {
        auto eat = [&rest](const char* prefix) {
            size_t n = std::char_traits<char>::length(prefix);
            // The comparison is strict so that a prefix is only taken when something follows it.
            // "Ctrl+" alone stays whole, matches no key name and gives scNone.
            if (rest.size() > n && SameText(rest.substr(0, n), AnsiString(prefix))) {
                rest.erase(0, n);
                return true;
            }
            return false;
        };
        if (eat("Shift+"))
            shift |= scShift;
        else if (eat("Ctrl+"))
            shift |= scCtrl;
        else if (eat("Alt+"))
            shift |= scAlt;
        else
            break;
    }
    // Needed because KeyText returns an empty text for unnamed keys, and an empty rest would match
    // the first of them.
    if (rest.empty())
        return scNone;
    for (WORD key = 0x08; key <= 0xFF; ++key)
        if (SameText(KeyText(key), rest))
            return TShortCut(shift | key);
    return scNone;
}

// Drops the accelerator marks and turns a doubled one into a real '&': "&Save && Exit" becomes
// "Save & Exit".
AnsiString StripHotkey(const AnsiString& Text) {
    AnsiString result;
    for (size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] == '&') {
            if (i + 1 < Text.size() && Text[i + 1] == '&') {
                result += '&';
                ++i;
            }
            continue;
        }
        result += Text[i];
    }
    return result;
}

// ---------------------------------------------------------------------------------------------------------
// TMenuItem

void TMenuItem::DescribeClass(TClassBuilder<TMenuItem>& c) {
    // Properties are bound to their setters, so a value that is read in passes the same checks and
    // menu updates as one set by code. The events are bound as plain members.
    c.Prop("AutoCheck", &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck)
        .Prop("Bitmap", &TMenuItem::Bitmap, &TMenuItem::SetBitmap)
        .Prop("Break", &TMenuItem::Break, &TMenuItem::SetBreak)
        .Prop("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption)
        .Prop("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked)
        .Prop("Default", &TMenuItem::Default, &TMenuItem::SetDefault)
        .Prop("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled)
        .Prop("GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex)
        .Prop("Hint", &TMenuItem::Hint, &TMenuItem::SetHint)
        .Prop("ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex)
        .Prop("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem)
        .Prop("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut)
        .Prop("SubMenuImages", &TMenuItem::SubMenuImages, &TMenuItem::SetSubMenuImages)
        .Prop("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible)
        .Prop("OnClick", &TMenuItem::OnClick)
        .Prop("OnDrawItem", &TMenuItem::OnDrawItem)
        .Prop("OnAdvancedDrawItem", &TMenuItem::OnAdvancedDrawItem)
        .Prop("OnMeasureItem", &TMenuItem::OnMeasureItem);
}

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {
    // The number stays with the item for its whole life, and the destructor gives it back.
    command_ = NewCommand(this);
}

TMenuItem::~TMenuItem() {
    // Plain delete: the sub-items still go, and the item leaves its parent.
    while (!items_.empty()) {
        TMenuItem* last = items_.back();
        items_.pop_back();
        // With parent_ cleared first, the child's destructor does not call Remove on an item that
        // is itself being destroyed.
        last->parent_ = nullptr;
        delete last;
    }
    // Leaving the parent refills the parent's native menu, so that it no longer refers to this
    // item's sub-menu when the sub-menu is destroyed below.
    if (parent_ != nullptr)
        parent_->Remove(this);
    DestroyMenuHandle();
    Commands().erase(command_);
}

void TMenuItem::BeforeDestruction() {
    // Sub-items are freed while the item is still whole; they may be owned by the form as well.
    while (!items_.empty()) {
        TMenuItem* last = items_.back();
        // Taken out before it is freed, so the child finds no parent to leave. Each removal also
        // refills the menus and reports a change.
        Remove(last);
        last->Free();
    }
    if (parent_ != nullptr)
        parent_->Remove(this);
    TComponent::BeforeDestruction();
}

void TMenuItem::DestroyMenuHandle() {
    if (handle_ == nullptr)
        return;
    // Sub-menus belong to their own items: take them out before the menu is destroyed.
    while (GetMenuItemCount(handle_) > 0)
        RemoveMenu(handle_, 0, MF_BYPOSITION);
    HMENU h = handle_;
    // Cleared before the Windows calls, so that anything they set off sees an item without a
    // native menu.
    handle_ = nullptr;
    // A window that still shows this bar must let go of it first, or it would keep a destroyed
    // handle. IsWindow covers a window that has already gone.
    if (menu_ != nullptr && menu_->IsMenuBar() && menu_->WindowHandle() != nullptr &&
        IsWindow(menu_->WindowHandle()) && GetMenu(menu_->WindowHandle()) == h)
        SetMenu(menu_->WindowHandle(), nullptr);
    DestroyMenu(h);
}

TMenuItem* TMenuItem::Items(int Index) const {
    if (Index < 0 || Index >= Count())
        throw EMenuError("Menu index out of range");
    return items_[size_t(Index)];
}

int TMenuItem::IndexOf(const TMenuItem* Item) const {
    auto it = std::find(items_.begin(), items_.end(), Item);
    return it == items_.end() ? -1 : int(it - items_.begin());
}

int TMenuItem::MenuIndex() const {
    return parent_ ? parent_->IndexOf(this) : -1;
}

void TMenuItem::SetMenuIndex(int Value) {
    if (parent_ == nullptr)
        return;
    // Kept in a local because Remove sets parent_ to null.
    TMenuItem* parent = parent_;
    int count = parent->Count();
    // An item with a parent is one of its items, so count is at least 1. Moving item 0 of three to
    // 2 removes it, which leaves two, and then inserts at 2, the end.
    Value = std::clamp(Value, 0, count - 1);
    if (Value == MenuIndex())
        return;
    parent->Remove(this);
    parent->Insert(Value, this);
}

void TMenuItem::Add(TMenuItem* Item) {
    Insert(Count(), Item);
}

void TMenuItem::Insert(int Index, TMenuItem* Item) {
    if (Item == nullptr)
        return;
    // An item has one parent at most. The checks come before any change, so an exception leaves
    // both items as they were.
    if (Item->parent_ != nullptr)
        throw EMenuError("Menu inserted twice");
    if (Index < 0 || Index > Count())
        throw EMenuError("Menu index out of range");
    items_.insert(items_.begin() + Index, Item);
    Item->parent_ = this;
    MenuChanged(true);
}

// Takes the item out without freeing it, so the caller has to deal with it; Clear is the method
// that also frees. A bad index throws in Items.
void TMenuItem::Delete(int Index) {
    TMenuItem* item = Items(Index);
    items_.erase(items_.begin() + Index);
    item->parent_ = nullptr;
    MenuChanged(true);
}

void TMenuItem::Remove(TMenuItem* Item) {
    int i = IndexOf(Item);
    if (i < 0)
        throw EMenuError("Sub-menu is not in menu");
    Delete(i);
}

void TMenuItem::Clear() {
    while (!items_.empty()) {
        TMenuItem* last = items_.back();
        Remove(last);
        last->Free();
    }
}

// Looks at direct sub-items only and compares without accelerator marks or case, so "open" finds
// "&Open".
TMenuItem* TMenuItem::Find(const AnsiString& ACaption) const {
    AnsiString wanted = StripHotkey(ACaption);
    for (TMenuItem* item : items_)
        if (SameText(StripHotkey(item->caption_), wanted))
            return item;
    return nullptr;
}

// TMenu's constructor sets menu_ on its root item, so the search climbs to the top. An item that
// is not in a menu gets null.
TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* item = this;
    while (item->parent_ != nullptr)
        item = item->parent_;
    return item->menu_;
}

// The nearest ancestor with a list wins, then the menu's own Images. The search starts at the
// parent, because an item's SubMenuImages applies to its sub-items and not to itself.
TCustomImageList* TMenuItem::GetImageList() const {
    for (TMenuItem* p = parent_; p != nullptr; p = p->parent_)
        if (p->subMenuImages_ != nullptr)
            return p->subMenuImages_;
    TMenu* menu = GetParentMenu();
    return menu ? menu->Images() : nullptr;
}

TComponent* TMenuItem::GetParentComponent() const {
    // The root item is kept out of sight: a top-level item names the menu as its parent.
    // SetParentComponent does the reverse and adds to the root when it is given a menu.
    if (parent_ != nullptr && parent_->menu_ != nullptr)
        return parent_->menu_;
    return parent_;
}

void TMenuItem::SetParentComponent(TComponent* Value) {
    if (parent_ != nullptr)
        parent_->Remove(this);
    if (auto* item = dynamic_cast<TMenuItem*>(Value))
        item->Add(this);
    else if (auto* menu = dynamic_cast<TMenu*>(Value))
        menu->Items()->Add(this);
}

void TMenuItem::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    // The list is going away, and the pointer would otherwise be left dangling.
    if (Operation == opRemove && AComponent == subMenuImages_)
        subMenuImages_ = nullptr;
}

HMENU TMenuItem::Handle() {
    if (handle_ == nullptr) {
        // handle_ has to be set before RebuildHandle, which returns at once without one. Only the
        // root of a menu bar gets CreateMenu; other items get a popup.
        handle_ = menu_ != nullptr && menu_->IsMenuBar() ? CreateMenu() : CreatePopupMenu();
        RebuildHandle();
    }
    return handle_;
}

bool TMenuItem::IsOwnerDraw() const {
    TMenu* menu = GetParentMenu();
    return menu != nullptr && menu->OwnerDraw();
}

void TMenuItem::AppendTo(HMENU Menu, bool OwnerDraw, bool BarItem) {
    MENUITEMINFOA mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_DATA | MIIM_STRING | MIIM_SUBMENU;
    AnsiString text = caption_;
    // On the bar itself there are no separators and no shortcut texts, so an item there is entered
    // with its plain caption.
    if (IsLine() && !BarItem) {
        mii.fType = MFT_SEPARATOR;
        text.clear();
    } else {
        // Windows sets what follows the tab in a column of its own.
        if (shortCut_ != scNone && !BarItem)
            text += "\t" + ShortCutToText(shortCut_);
        if (radioItem_)
            mii.fType |= MFT_RADIOCHECK;
    }
    if (OwnerDraw)
        mii.fType |= MFT_OWNERDRAW;
    if (break_ == mbBreak)
        mii.fType |= MFT_MENUBREAK;
    else if (break_ == mbBarBreak)
        mii.fType |= MFT_MENUBARBREAK;
    if (checked_)
        mii.fState |= MFS_CHECKED;
    if (!enabled_)
        mii.fState |= MFS_GRAYED;
    if (default_)
        mii.fState |= MFS_DEFAULT;
    // This number comes back in WM_COMMAND and in the owner-draw messages, where FindItem turns it
    // into the item again.
    mii.wID = command_;
    mii.dwItemData = reinterpret_cast<ULONG_PTR>(this);
    mii.dwTypeData = text.data();
    // Handle() fills the sub-menu first, so one call on the root builds the whole visible tree. An
    // item without sub-items must pass null, or it would open an empty popup instead of sending a
    // command.
    mii.hSubMenu = items_.empty() ? nullptr : Handle();
    InsertMenuItemA(Menu, UINT(GetMenuItemCount(Menu)), TRUE, &mii);
}

void TMenuItem::RebuildHandle() {
    // Without a handle there is nothing to refill, since Handle() will fill it on demand. The flag
    // stops a nested call from refilling a menu that is half built.
    if (handle_ == nullptr || rebuilding_)
        return;
    rebuilding_ = true;
    // RemoveMenu detaches a sub-menu without destroying it, so the handles that the sub-items hold
    // stay valid.
    while (GetMenuItemCount(handle_) > 0)
        RemoveMenu(handle_, 0, MF_BYPOSITION);
    bool ownerDraw = IsOwnerDraw();
    bool bar = menu_ != nullptr && menu_->IsMenuBar();
    for (TMenuItem* item : items_)
        if (item->visible_)
            item->AppendTo(handle_, ownerDraw, bar);
    rebuilding_ = false;
}

// Rebuild is true when the sub-items changed. The parent is refilled either way, because the
// item's caption, state and sub-menu are stored in the parent's native menu. A new caption for an
// item under File thus refills File's popup and is then reported to the menu.
void TMenuItem::MenuChanged(bool Rebuild) {
    if (Rebuild)
        RebuildHandle();
    if (parent_ != nullptr)
        parent_->RebuildHandle();
    TMenuItem* root = this;
    while (root->parent_ != nullptr)
        root = root->parent_;
    if (root->menu_ != nullptr)
        root->menu_->MenuChanged(this, Rebuild);
}

void TMenuItem::SetCaption(const AnsiString& Value) {
    if (Value == caption_)
        return;
    caption_ = Value;
    MenuChanged(false);
}

void TMenuItem::TurnSiblingsOff() {
    // Group 0 has no exclusion among its items.
    if (parent_ == nullptr || groupIndex_ == 0)
        return;
    for (TMenuItem* item : parent_->items_)
        if (item != this && item->radioItem_ && item->groupIndex_ == groupIndex_ && item->checked_) {
            // Written directly, not through SetChecked, which would refill the parent for each
            // sibling. SetChecked and SetRadioItem refill it once afterwards.
            item->checked_ = false;
        }
}

void TMenuItem::SetChecked(bool Value) {
    if (Value == checked_)
        return;
    checked_ = Value;
    if (Value && radioItem_)
        TurnSiblingsOff();
    MenuChanged(false);
}

void TMenuItem::SetDefault(bool Value) {
    if (Value == default_)
        return;
    // One default item per menu.
    if (Value && parent_ != nullptr)
        for (TMenuItem* item : parent_->items_)
            if (item != this)
                item->default_ = false;
    default_ = Value;
    MenuChanged(false);
}

void TMenuItem::SetEnabled(bool Value) {
    if (Value == enabled_)
        return;
    enabled_ = Value;
    MenuChanged(false);
}

void TMenuItem::SetVisible(bool Value) {
    if (Value == visible_)
        return;
    visible_ = Value;
    MenuChanged(false);
}

void TMenuItem::SetGroupIndex(uint8_t Value) {
    if (Value == groupIndex_)
        return;
    groupIndex_ = Value;
    if (checked_ && radioItem_)
        TurnSiblingsOff();
}

void TMenuItem::SetRadioItem(bool Value) {
    if (Value == radioItem_)
        return;
    radioItem_ = Value;
    if (checked_ && radioItem_)
        TurnSiblingsOff();
    MenuChanged(false);
}

void TMenuItem::SetBreak(TMenuBreak Value) {
    if (Value == break_)
        return;
    break_ = Value;
    MenuChanged(false);
}

void TMenuItem::SetShortCut(TShortCut Value) {
    if (Value == shortCut_)
        return;
    shortCut_ = Value;
    MenuChanged(false);
}

void TMenuItem::SetImageIndex(int Value) {
    if (Value == imageIndex_)
        return;
    imageIndex_ = Value;
    MenuChanged(false);
}

TBitmap* TMenuItem::Bitmap() {
    if (!bitmap_) {
        bitmap_ = std::make_unique<TBitmap>();
        // Drawing into the bitmap later also updates the menu. The item owns the bitmap, so
        // capturing this holds for as long as both exist.
        bitmap_->OnChange = [this](TObject*) { MenuChanged(false); };
    }
    return bitmap_.get();
}

void TMenuItem::SetBitmap(TBitmap* Value) {
    Bitmap()->Assign(Value);
}

void TMenuItem::SetSubMenuImages(TCustomImageList* Value) {
    if (Value == subMenuImages_)
        return;
    subMenuImages_ = Value;
    // Asks to be told when the list is freed, so that Notification can clear the pointer.
    if (Value != nullptr)
        Value->FreeNotification(this);
    MenuChanged(true);
}

void TMenuItem::Click() {
    if (!enabled_)
        return;
    // The check changes before OnClick runs, so the handler already sees the new state.
    if (autoCheck_)
        SetChecked(!checked_);
    if (OnClick)
        OnClick(this);
}

void TMenuItem::MeasureItem(TCanvas* ACanvas, int& Width, int& Height) {
    TMenu* menu = GetParentMenu();
    bool topLevel = parent_ != nullptr && parent_->menu_ != nullptr && parent_->menu_->IsMenuBar();
    if (IsLine() && !topLevel) {
        Width = 10;
        Height = 5;
    } else {
        TFont* font = Screen->MenuFont();
        ACanvas->SetFont(font);
        // The default item is drawn bold and is therefore measured bold, or its text would be cut
        // off.
        if (default_)
            ACanvas->Font()->SetStyle(ACanvas->Font()->Style() + TFontStyles{fsBold});
        AnsiString text = StripHotkey(caption_);
        if (shortCut_ != scNone && !topLevel)
            text += "    " + ShortCutToText(shortCut_);
        TSize size = ACanvas->TextExtent(text);
        int glyph = 16;
        if (TCustomImageList* images = GetImageList())
            glyph = images->Width();
        else if (HasBitmap())
            glyph = bitmap_->Width();
        // A text 50 wide with a 16 pixel glyph needs 82 in a popup and 56 on the bar. The height
        // is the larger of text and glyph plus 4, so a text 13 high still gives 20.
        Width = topLevel ? size.cx + 6 : size.cx + glyph + 16;
        Height = std::max<int>(size.cy + 4, topLevel ? 0 : glyph + 4);
    }
    (void)menu;
    // Runs last and gets the computed size, so a handler may keep it or change it.
    if (OnMeasureItem)
        OnMeasureItem(this, ACanvas, Width, Height);
}

void TMenuItem::DrawItem(TCanvas* ACanvas, const TRect& ARect, bool Selected) {
    TOwnerDrawState state;
    if (Selected)
        state << odSelected;
    AdvancedDrawItem(ACanvas, ARect, state, false);
}

void TMenuItem::AdvancedDrawItem(TCanvas* ACanvas, const TRect& ARect, TOwnerDrawState State, bool TopLevel) {
    // Just one of the three draws: the advanced handler, else the simple one, which learns no more
    // than whether the item is selected, else the classic look.
    if (OnAdvancedDrawItem)
        OnAdvancedDrawItem(this, ACanvas, ARect, State);
    else if (OnDrawItem)
        OnDrawItem(this, ACanvas, ARect, State.Contains(odSelected));
    else
        DefaultDraw(ACanvas, ARect, State, TopLevel);
}

// The classic look of an item, for owner-drawn menus whose items draw nothing of their own.
void TMenuItem::DefaultDraw(TCanvas* ACanvas, const TRect& ARect, TOwnerDrawState State, bool TopLevel) {
    bool selected = State.Contains(odSelected);
    bool grayed = State.Contains(odGrayed) || State.Contains(odDisabled) || !enabled_;
    ACanvas->Brush()->SetStyle(bsSolid);
    ACanvas->Brush()->SetColor(selected && !TopLevel ? clHighlight : clMenu);
    ACanvas->FillRect(ARect);
    if (IsLine() && !TopLevel) {
        // The groove is centred: in an item 5 high it runs from 1 to 3 below the top.
        RECT line = {ARect.left + 1, ARect.top + ARect.Height() / 2 - 1, ARect.right - 1,
                     ARect.top + ARect.Height() / 2 + 1};
        DrawEdge(ACanvas->Handle(), &line, EDGE_ETCHED, BF_TOP);
        return;
    }
    ACanvas->SetFont(Screen->MenuFont());
    if (default_)
        ACanvas->Font()->SetStyle(ACanvas->Font()->Style() + TFontStyles{fsBold});
    TColor textColour = grayed ? clGrayText : selected && !TopLevel ? clHighlightText : clMenuText;
    ACanvas->Font()->SetColor(textColour);
    int glyphWidth = 0;
    if (!TopLevel) {
        // The glyph column is kept free even when nothing is drawn in it, so that captions line
        // up. An image list takes precedence over a bitmap, and a bitmap over the check mark.
        glyphWidth = 16;
        TCustomImageList* images = GetImageList();
        if (images != nullptr) {
            glyphWidth = images->Width();
            if (imageIndex_ >= 0 && imageIndex_ < images->Count())
                images->Draw(ACanvas, ARect.left + 2, ARect.top + (ARect.Height() - images->Height()) / 2,
                             imageIndex_, !grayed);
        } else if (HasBitmap()) {
            glyphWidth = bitmap_->Width();
            ACanvas->Draw(ARect.left + 2, ARect.top + (ARect.Height() - bitmap_->Height()) / 2,
                          bitmap_.get());
        } else if (checked_) {
            // A check mark, or a dot for a radio item.
            int cx = ARect.left + 2 + 8, cy = ARect.top + ARect.Height() / 2;
            ACanvas->Pen()->SetColor(textColour);
            ACanvas->Brush()->SetColor(textColour);
            if (radioItem_) {
                ACanvas->Ellipse(cx - 3, cy - 3, cx + 3, cy + 3);
            } else {
                // The same tick drawn three times, one pixel lower each time, gives a stroke three
                // pixels thick.
                for (int k = 0; k < 3; ++k) {
                    ACanvas->MoveTo(cx - 4, cy - 1 + k);
                    ACanvas->LineTo(cx - 2, cy + 1 + k);
                    ACanvas->LineTo(cx + 3, cy - 4 + k);
                }
            }
        }
    }
    // The text must not paint a box of its own over the background filled above; the solid style
    // is put back at the end.
    ACanvas->Brush()->SetStyle(bsClear);
    RECT r = {ARect.left + (TopLevel ? 0 : glyphWidth + 8), ARect.top, ARect.right - 4, ARect.bottom};
    UINT flags = DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS | (TopLevel ? DT_CENTER : DT_LEFT);
    // The caption still has its '&', which DrawText shows as an underline. This flag hides the
    // underline when the item's state asks for it.
    if (State.Contains(odNoAccel))
        flags |= DT_HIDEPREFIX;
    DrawTextA(ACanvas->Handle(), caption_.c_str(), int(caption_.size()), &r, flags);
    if (shortCut_ != scNone && !TopLevel) {
        AnsiString keys = ShortCutToText(shortCut_);
        r.right -= 8;
        DrawTextA(ACanvas->Handle(), keys.c_str(), int(keys.size()), &r,
                  DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    }
    ACanvas->Brush()->SetStyle(bsSolid);
}

// ---------------------------------------------------------------------------------------------------------
// TMenu

void TMenu::DescribeClass(TClassBuilder<TMenu>& c) {
    c.Prop("Images", &TMenu::Images, &TMenu::SetImages)
        .Prop("OwnerDraw", &TMenu::OwnerDraw, &TMenu::SetOwnerDraw)
        .Prop("OnChange", &TMenu::OnChange);
}

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner) {
    // The root has no owner, so the menu deletes it in its own destructor, and the items still
    // below it go with it.
    items_ = new TMenuItem(nullptr);
    items_->menu_ = this;
}

TMenu::~TMenu() {
    delete items_;
}

// The native menu goes here, before any destructor has run, because DestroyMenuHandle still asks
// this object for its window and its kind.
void TMenu::BeforeDestruction() {
    // The items that the form owns go with their own owner; those without a parent form go here.
    items_->DestroyMenuHandle();
    TComponent::BeforeDestruction();
}

void TMenu::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    // Uses the setter so that the change is reported as well.
    if (Operation == opRemove && AComponent == images_)
        SetImages(nullptr);
}

void TMenu::SetOwnerDraw(bool Value) {
    if (Value == ownerDraw_)
        return;
    ownerDraw_ = Value;
    // Every menu of the tree changes its items' type.
    std::function<void(TMenuItem*)> rebuild = [&rebuild](TMenuItem* item) {
        item->RebuildHandle();
        for (TMenuItem* sub : item->items_)
            rebuild(sub);
    };
    rebuild(items_);
    MenuChanged(nullptr, true);
}

void TMenu::SetImages(TCustomImageList* Value) {
    if (Value == images_)
        return;
    images_ = Value;
    if (Value != nullptr)
        Value->FreeNotification(this);
    MenuChanged(nullptr, false);
}

// The base only raises OnChange and ignores both arguments; TMainMenu first brings the form's bar
// up to date.
void TMenu::MenuChanged(TMenuItem*, bool) {
    if (OnChange)
        OnChange(this);
}

// Searches depth first, an item before its sub-items, and the first match wins when two items
// share a shortcut. The root is never tested.
TMenuItem* TMenu::FindItem(uintptr_t Value, TFindItemKind Kind) {
    std::function<TMenuItem*(TMenuItem*)> search = [&](TMenuItem* item) -> TMenuItem* {
        for (TMenuItem* sub : item->items_) {
            bool match = false;
            switch (Kind) {
            case fkCommand:
                match = sub->command_ == Value;
                break;
            case fkHandle:
                // Without the null test a search for 0 would match an item whose menu has not been
                // built.
                match = sub->handle_ != nullptr && reinterpret_cast<uintptr_t>(sub->handle_) == Value;
                break;
            case fkShortCut:
                match = sub->shortCut_ != scNone && sub->shortCut_ == Value;
                break;
            }
            if (match)
                return sub;
            if (TMenuItem* found = search(sub))
                return found;
        }
        return nullptr;
    };
    return search(items_);
}

bool TMenu::DispatchCommand(WORD Command) {
    TMenuItem* item = FindItem(Command, fkCommand);
    if (item == nullptr)
        return false;
    item->Click();
    return true;
}

// Not just a question: when the item is usable it is clicked, and true tells the caller that the
// key is done with.
bool TMenu::IsShortCut(TShortCut Key) {
    TMenuItem* item = FindItem(Key, fkShortCut);
    if (item == nullptr)
        return false;
    // Every item on the way must be usable, as it would be for a user opening the menus.
    for (TMenuItem* p = item; p != nullptr && p != items_; p = p->parent_)
        if (!p->enabled_ || !p->visible_)
            return false;
    item->Click();
    return true;
}

bool TMenu::HandleMenuMessage(TMessage& Message) {
    switch (Message.Msg) {
    case WM_MEASUREITEM: {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(Message.LParam);
        // List boxes, combo boxes and buttons send the same message, so those are passed on.
        if (mis == nullptr || mis->CtlType != ODT_MENU)
            return false;
        TMenuItem* item = FindItem(mis->itemID, fkCommand);
        if (item == nullptr)
            return false;
        // WM_MEASUREITEM brings no device context, so the screen's is borrowed. The inner block
        // ends the canvas before the context is released.
        HDC dc = GetDC(nullptr);
        {
            TCanvas canvas;
            canvas.SetHandle(dc);
            int width = int(mis->itemWidth), height = int(mis->itemHeight);
            item->MeasureItem(&canvas, width, height);
            // A handler may leave a negative size, which would turn into a huge one as UINT.
            mis->itemWidth = UINT(std::max(width, 0));
            mis->itemHeight = UINT(std::max(height, 0));
            canvas.SetHandle(nullptr);
        }
        ReleaseDC(nullptr, dc);
        Message.Result = 1;
        return true;
    }
    case WM_DRAWITEM: {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(Message.LParam);
        if (dis == nullptr || dis->CtlType != ODT_MENU)
            return false;
        TMenuItem* item = FindItem(dis->itemID, fkCommand);
        if (item == nullptr)
            return false;
        TCanvas canvas;
        canvas.SetHandle(dis->hDC);
        // The context belongs to Windows, so its font, brush and colours are put back after
        // drawing, also when a handler throws.
        int saved = SaveDC(dis->hDC);
        TOwnerDrawState state = TOwnerDrawState::FromMask(dis->itemState);
        // Only direct sub-items of the root stand on the bar, and they are drawn without
        // highlight, glyph or shortcut.
        bool topLevel = IsMenuBar() && item->parent_ == items_;
        try {
            item->AdvancedDrawItem(&canvas, TRect(dis->rcItem), state, topLevel);
        } catch (...) {
            RestoreDC(dis->hDC, saved);
            canvas.SetHandle(nullptr);
            throw;
        }
        RestoreDC(dis->hDC, saved);
        canvas.SetHandle(nullptr);
        Message.Result = 1;
        return true;
    }
    case WM_INITMENUPOPUP: {
        // Opening a sub-menu clicks the item it belongs to, so that its handler can prepare the items.
        TMenuItem* item = FindItem(uintptr_t(Message.WParam), fkHandle);
        if (item == nullptr)
            return false;
        item->Click();
        return true;
    }
    case WM_MENUSELECT: {
        WORD id = LOWORD(Message.WParam);
        UINT flags = HIWORD(Message.WParam);
        // Windows sends this combination when the menu closes; no item is selected then.
        if (flags == 0xFFFF && Message.LParam == 0)
            return false;
        TMenuItem* item = nullptr;
        // For an item with a sub-menu the low word is a position and not a command number, so the
        // item is found through its sub-menu's handle.
        if (flags & MF_POPUP) {
            HMENU sub = GetSubMenu(reinterpret_cast<HMENU>(Message.LParam), id);
            item = FindItem(reinterpret_cast<uintptr_t>(sub), fkHandle);
        } else {
            item = FindItem(id, fkCommand);
        }
        if (item == nullptr)
            return false;
        Application->SetHint(item->Hint());
        return true;
    }
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------------------
// TMainMenu

void TMainMenu::DescribeClass(TClassBuilder<TMainMenu>& c) {
    c.Prop("AutoMerge", &TMainMenu::AutoMerge, &TMainMenu::SetAutoMerge);
}

TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}

void TMainMenu::MenuChanged(TMenuItem* Source, bool Rebuild) {
    // The form shows the bar: it learns the handle here when the menu was set before it had items.
    if (auto* form = dynamic_cast<TCustomForm*>(Owner())) {
        if (form->MenuComponent() == this && form->HandleAllocated()) {
            // The window is recorded first, so that DestroyMenuHandle can later find it and take
            // the bar off.
            SetWindowHandle(form->Handle());
            // Windows does not redraw a bar whose items change while it is attached, hence
            // DrawMenuBar in the other case.
            if (GetMenu(form->Handle()) != Handle())
                SetMenu(form->Handle(), Handle());
            else
                DrawMenuBar(form->Handle());
        }
    }
    TMenu::MenuChanged(Source, Rebuild);
}

// ---------------------------------------------------------------------------------------------------------
// TPopupMenu

void TPopupMenu::DescribeClass(TClassBuilder<TPopupMenu>& c) {
    c.Prop("Alignment", &TPopupMenu::Alignment, &TPopupMenu::SetAlignment)
        .Prop("AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup)
        .Prop("MenuAnimation", &TPopupMenu::MenuAnimation, &TPopupMenu::SetMenuAnimation)
        .Prop("TrackButton", &TPopupMenu::TrackButton, &TPopupMenu::SetTrackButton)
        .Prop("OnPopup", &TPopupMenu::OnPopup);
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {
    // Must come before the next line, as adding the first popup menu creates the shared window.
    PopupList().Add(this);
    SetWindowHandle(PopupList().Window());
}

TPopupMenu::~TPopupMenu() {
    // Runs before the base destructor deletes the items, so the shared window stops asking this
    // menu while its items still exist.
    PopupList().Remove(this);
}

void TPopupMenu::Popup(int X, int Y) {
    // Called before Handle() is used below, so a handler can still add, hide or change items for
    // this showing.
    if (OnPopup)
        OnPopup(this);
    // Indexed by alignment_, so the order here has to follow the order of that enumeration's
    // values.
    static const UINT kAlign[] = {TPM_LEFTALIGN, TPM_RIGHTALIGN, TPM_CENTERALIGN};
    UINT flags = kAlign[alignment_] | (trackButton_ == tbRightButton ? TPM_RIGHTBUTTON : TPM_LEFTBUTTON);
    SetWindowHandle(PopupList().Window());
    // X and Y are screen coordinates. The chosen item is not returned here; it arrives as
    // WM_COMMAND at the shared window, which passes it to DispatchCommand.
    TrackPopupMenu(Handle(), flags, X, Y, 0, PopupList().Window(), nullptr);
}

} // namespace vcl
