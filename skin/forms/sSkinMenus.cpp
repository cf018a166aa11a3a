/*
 * Keeps a popup copy of a skinned form's window menu, and the on/off switch for menu skinning,
 * whose hooking and border calls have empty bodies. BuildItems reads captions and shortcuts from
 * the form's HMENU and gives the items click handlers that turn back into WM_SYSCOMMAND for the
 * form. UpdateItems then sets visibility and enabling from the border style, border icons and
 * window state, through the same answers the class gives its callers. Those answers rest on the
 * provider's SysMenuStyleRemoved, so the provider adjusts the window style before it refreshes
 * this menu.
 */
#include "skin/forms/sSkinMenus.h"

#include "skin/core/sSkinManager.h"
#include "skin/forms/sSkinProvider.h"

namespace skin {

TsSkinableMenus::TsSkinableMenus(TsSkinManager* Manager) : manager_(Manager) {}

TsSkinableMenus::~TsSkinableMenus() = default;

void TsSkinableMenus::SetActive(bool Value) {
    active_ = Value;
}

void TsSkinableMenus::SyncActive() {
    // Both are needed: an active manager that has no skin loaded leaves the switch off.
    SetActive(manager_->Active() && manager_->SkinLoaded());
}

// Menus are drawn by the system until the menu painter exists: hooking changes nothing.
void TsSkinableMenus::HookMenu(vcl::TMenu*, bool) {}

void TsSkinableMenus::InitPopupSkinning() {}

void TsSkinableMenus::PaintPopupBorderOfItem(vcl::TMenuItem*) {}

void TsSkinableMenus::PaintPopupBorder(HWND) {}

} // namespace skin

// ---------------------------------------------------------------------------------------------------------
// The skinned form's window menu

namespace skin {

namespace {

// The text of a window-menu entry, by command or by position; empty when it has none.
vcl::AnsiString MenuText(HMENU Menu, UINT Item, UINT By) {
    // GetMenuStringA writes at most 255 characters and a terminating zero here, so a longer text
    // is cut. A result of 0 stands for a missing entry as well as one without text, such as a
    // separator.
    char text[256] = {};
    const int length = GetMenuStringA(Menu, Item, text, sizeof text, By);
    return length > 0 ? vcl::AnsiString(text, size_t(length)) : vcl::AnsiString();
}

// A menu text holds caption and shortcut in one string: "Close\tAlt+F4" gives "Close" here and
// "Alt+F4" from AfterTab. Without a tab the whole text is the caption.
vcl::AnsiString BeforeTab(const vcl::AnsiString& Text) {
    const size_t tab = Text.find('\t');
    return tab == vcl::AnsiString::npos ? Text : Text.substr(0, tab);
}

vcl::AnsiString AfterTab(const vcl::AnsiString& Text) {
    const size_t tab = Text.find('\t');
    return tab == vcl::AnsiString::npos ? vcl::AnsiString() : Text.substr(tab + 1);
}

} // namespace

TsSystemMenu::TsSystemMenu(TsSkinProvider* Provider)
    : TsCustomSysMenu(Provider), provider_(Provider), form_(Provider->ServedForm) {
    SetName("SysMenu");
    BuildItems();
}

TsSystemMenu::~TsSystemMenu() {
    // The provider may hold another menu by now, so its pointer is cleared only while it still
    // names this one.
    if (provider_->SkinSysMenu == this)
        provider_->SkinSysMenu = nullptr;
}

vcl::TMenuItem* TsSystemMenu::AddItem(const vcl::AnsiString& Name, const vcl::AnsiString& Caption,
                                      int32_t Command, vcl::TNotifyEvent OnClick) {
    auto* item = vcl::New<vcl::TMenuItem>(this);
    if (!Name.empty())
        item->SetName(Name);
    item->SetCaption(Caption);
    // The tag carries the command id to CustomClick, which serves all the program's commands with
    // one handler.
    item->SetTag(Command);
    item->OnClick = std::move(OnClick);
    Items()->Add(item);
    return item;
}

void TsSystemMenu::AddSeparator() {
    auto* line = vcl::New<vcl::TMenuItem>(this);
    line->SetCaption("-");
    Items()->Add(line);
}

void TsSystemMenu::BuildItems() {
    Items()->Clear();
    // The pointers are nulled before the early return below, so none outlives the cleared items. A
    // null ItemClose is also how UpdateItems knows that the menu was not built.
    ItemRestore = ItemMove = ItemSize = ItemMinimize = ItemMaximize = ItemClose = nullptr;
    customCount_ = 0;
    // FALSE asks for the window's current menu; TRUE would reset it to the system default and lose
    // the commands the program added. HandleAllocated comes first so that building the menu does
    // not create the window.
    HMENU sys = form_ && form_->HandleAllocated() ? GetSystemMenu(form_->Handle(), FALSE) : nullptr;
    if (!sys)
        return;
    auto caption = [sys](UINT Command, const char* Default) {
        const vcl::AnsiString text = BeforeTab(MenuText(sys, Command, MF_BYCOMMAND));
        return text.empty() ? vcl::AnsiString(Default) : text;
    };
    // The returned handler holds its own copy of Command, so it stays valid after BuildItems has
    // returned. Restore, minimize and maximize use methods instead, because they refresh the menu
    // afterwards.
    auto send = [this](WPARAM Command) { return [this, Command](vcl::TObject*) { SendCommand(Command); }; };
    ItemRestore = AddItem("acIR", caption(SC_RESTORE, "Restore"), SC_RESTORE,
                          [this](vcl::TObject* s) { RestoreClick(s); });
    ItemMove = AddItem("acIM", caption(SC_MOVE, "Move"), SC_MOVE, send(SC_MOVE));
    ItemSize = AddItem("acIS", caption(SC_SIZE, "Size"), SC_SIZE, send(SC_SIZE));
    ItemMinimize = AddItem("acIN", caption(SC_MINIMIZE, "Minimize"), SC_MINIMIZE,
                           [this](vcl::TObject* s) { MinimizeClick(s); });
    ItemMaximize = AddItem("acIX", caption(SC_MAXIMIZE, "Maximize"), SC_MAXIMIZE,
                           [this](vcl::TObject* s) { MaximizeClick(s); });
    AddSeparator();
    AddCustomItems(sys);
    ItemClose = AddItem("acIC", caption(SC_CLOSE, "Close"), SC_CLOSE, send(SC_CLOSE));
    ItemClose->SetShortCut(vcl::TextToShortCut(AfterTab(MenuText(sys, SC_CLOSE, MF_BYCOMMAND))));
}

// The program's own commands in the window menu (below the system's command range), in their order.
void TsSystemMenu::AddCustomItems(HMENU SysMenu) {
    const int count = GetMenuItemCount(SysMenu);
    for (int pos = 0; pos < count; ++pos) {
        const UINT command = GetMenuItemID(SysMenu, pos);
        // System commands start at 0xF000 (SC_CLOSE is 0xF060) and BuildItems handles those
        // itself. GetMenuItemID gives -1 for an entry that opens a submenu, which is 0xFFFFFFFF as
        // a UINT, so submenus are passed over too.
        if (command >= 0xF000)
            continue;
        // Read by position, so that two entries with the same command id still give their own
        // texts. Separators have no text and drop out below.
        const vcl::AnsiString text = MenuText(SysMenu, UINT(pos), MF_BYPOSITION);
        if (text.empty())
            continue;
        vcl::TMenuItem* item =
            AddItem("", BeforeTab(text), int32_t(command), [this](vcl::TObject* s) { CustomClick(s); });
        const vcl::AnsiString keys = AfterTab(text);
        if (!keys.empty())
            item->SetShortCut(vcl::TextToShortCut(keys));
        ++customCount_;
    }
    // Close follows next; the extra line sets it apart only when something was copied.
    if (customCount_ > 0)
        AddSeparator();
}

void TsSystemMenu::UpdateItems(bool Rebuild) {
    if (Rebuild || !ItemClose)
        BuildItems();
    // Tested again because BuildItems leaves no items when the form has no window or no window
    // menu.
    if (!ItemClose || !form_)
        return;
    const vcl::TFormBorderStyle style = form_->BorderStyle();
    const bool mdiChild = IsMDIChild();
    ItemRestore->SetVisible(VisibleClose() && (mdiChild || BigCaption()));
    ItemRestore->SetEnabled(EnabledRestore());
    ItemMove->SetEnabled(!Zoomed());
    ItemSize->SetVisible(mdiChild || BigCaption() || style == vcl::bsSizeToolWin);
    // Sizing needs a sizeable frame in its normal state, as the window's own menu says.
    ItemSize->SetEnabled((style == vcl::bsSizeable || style == vcl::bsSizeToolWin) && !Zoomed() && !Iconic());
    ItemMinimize->SetVisible(VisibleMin());
    ItemMinimize->SetEnabled(EnabledMin());
    ItemMaximize->SetVisible(VisibleMax());
    ItemMaximize->SetEnabled(EnabledMax());
    ItemClose->SetVisible(VisibleClose());
}

void TsSystemMenu::SendCommand(WPARAM Command) {
    // SendMessageA returns only after the form has handled the command, so a click handler can
    // read the new window state right after it.
    if (form_)
        SendMessageA(form_->Handle(), WM_SYSCOMMAND, Command, 0);
}

void TsSystemMenu::RestoreClick(vcl::TObject*) {
    SendCommand(SC_RESTORE);
    UpdateItems();
}

// Minimized by hand: no hide animation for it, and none left switched off afterwards.
void TsSystemMenu::MinimizeClick(vcl::TObject*) {
    provider_->NoHideAnimation = 1;
    SendCommand(SC_MINIMIZE);
    provider_->NoHideAnimation = 0;
    provider_->RefreshSysMenu(false);
}

void TsSystemMenu::MaximizeClick(vcl::TObject*) {
    SendCommand(SC_MAXIMIZE);
    UpdateItems();
}

void TsSystemMenu::CustomClick(vcl::TObject* Sender) {
    auto* item = static_cast<vcl::TMenuItem*>(Sender);
    // Posted, so the form handles the program's command from the message loop, after this click
    // has returned.
    if (form_)
        PostMessageA(form_->Handle(), WM_SYSCOMMAND, WPARAM(item->Tag()), 0);
}

bool TsSystemMenu::IsMDIChild() const {
    return form_ && form_->FormStyle() == vcl::fsMDIChild;
}

bool TsSystemMenu::Iconic() const {
    return form_ && (form_->WindowState() == vcl::wsMinimized ||
                     (form_->HandleAllocated() && IsIconic(form_->Handle())));
}

bool TsSystemMenu::Zoomed() const {
    // Minimized wins: a form is never both Iconic and Zoomed here, which lets EnabledMax stay true
    // for a minimized form that has its maximize icon.
    return form_ && !Iconic() &&
           (form_->WindowState() == vcl::wsMaximized ||
            (form_->HandleAllocated() && IsZoomed(form_->Handle())));
}

bool TsSystemMenu::HasIcon(vcl::TBorderIcon Icon) const {
    return form_ && form_->BorderIcons().Contains(Icon);
}

// bsSingle and bsSizeable: the caption with the big buttons.
bool TsSystemMenu::BigCaption() const {
    return form_ && (form_->BorderStyle() == vcl::bsSingle || form_->BorderStyle() == vcl::bsSizeable);
}

bool TsSystemMenu::VisibleClose() {
    return provider_->SysMenuStyleRemoved != 0;
}

bool TsSystemMenu::VisibleMax() {
    if (!VisibleClose())
        return false;
    // A minimized form or an MDI child shows the button whatever its border icons say; EnabledMax
    // then decides whether it acts. A normal bsDialog form gets none, since BigCaption is false
    // for it.
    return Iconic() || IsMDIChild() || (BigCaption() && HasIcon(vcl::biMaximize));
}

bool TsSystemMenu::VisibleMin() {
    if (!VisibleClose())
        return false;
    return Iconic() || IsMDIChild() || (BigCaption() && HasIcon(vcl::biMinimize));
}

bool TsSystemMenu::EnabledMax() {
    if (IsMDIChild())
        return HasIcon(vcl::biMaximize);
    const vcl::TFormBorderStyle style = form_ ? form_->BorderStyle() : vcl::bsNone;
    if (Zoomed() || style == vcl::bsNone || style == vcl::bsDialog || style == vcl::bsToolWindow ||
        style == vcl::bsSizeToolWin)
        return false;
    return HasIcon(vcl::biMaximize);
}

bool TsSystemMenu::EnabledMin() {
    return HasIcon(vcl::biMinimize) && !Iconic();
}

bool TsSystemMenu::EnabledRestore() {
    const vcl::TWindowState state = form_ ? form_->WindowState() : vcl::wsNormal;
    // A minimized form can be restored even without the maximize icon; a maximized one only with
    // it. In the normal state there is nothing to restore.
    return (HasIcon(vcl::biMaximize) && state != vcl::wsNormal) || state == vcl::wsMinimized;
}

} // namespace skin
