// The skinned form's copy of its window menu: which items show and act for each kind of form, the
// program's own window-menu commands, and what a click does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/PlatformTest.h"
#include "platform/vcl/Forms.h"
#include "skin/forms/sSkinMenus.h"
#include "skin/forms/sSkinProvider.h"

namespace {

using skin::TsSkinProvider;
using skin::TsSystemMenu;
using vcl::TBorderIcons;

// Records the window commands that reach it, with the provider's hide-animation switch at that moment.
class CommandForm : public vcl::TForm {
public:
    explicit CommandForm(vcl::TComponent* AOwner) : vcl::TForm(AOwner, 0) {}
    struct Command {
        WPARAM code;
        bool noHideAnimation;
    };
    std::vector<Command> Commands;
    TsSkinProvider* Provider = nullptr;

protected:
    void WndProc(vcl::TMessage& Message) override {
        // The low four bits of a WM_SYSCOMMAND wParam belong to Windows, so they are masked off
        // before the code is stored: SC_MAXIMIZE compares equal whatever they hold, and 0x100
        // stays 0x100. Recording comes before the inherited call, so the switch is read before the
        // command is carried out. Without a Provider it is recorded as false.
        if (Message.Msg == WM_SYSCOMMAND)
            Commands.push_back({Message.WParam & 0xFFF0, Provider && Provider->NoHideAnimation});
        vcl::TForm::WndProc(Message);
    }
};

// Holds one form at a time. The provider is created with that form as its owner, so its pointer is
// good only until the form is deleted.
class SystemMenu : public platform::testing::PlatformTest {
protected:
    void TearDown() override {
        // The form goes while the application still exists. A test that never called Menu leaves
        // it null, which delete accepts.
        delete form;
        vcl::DoneApplication();
        PlatformTest::TearDown();
    }
    // Replaces the previous form, so menus and providers from an earlier call must not be used
    // after this one. TakenOver is written straight into SysMenuStyleRemoved, so a test can pick
    // either value without going through the provider's own logic.
    TsSystemMenu* Menu(vcl::TFormBorderStyle Style, TBorderIcons Icons, vcl::TWindowState State,
                       bool TakenOver = true) {
        delete form;
        form = new CommandForm(nullptr);
        form->SetBounds(20, 20, 320, 240);
        form->SetBorderStyle(Style);
        form->SetBorderIcons(Icons);
        // Style and icons are set first, so the window is created with them, and the provider then
        // meets a form that already has a handle.
        form->HandleNeeded();
        provider = vcl::New<TsSkinProvider>(form);
        form->Provider = provider;
        provider->SysMenuStyleRemoved = TakenOver ? 1 : 0;
        // The state is set before MakeSysMenu, so the menu is built for a form already maximized
        // or minimized.
        form->SetWindowState(State);
        provider->MakeSysMenu();
        return provider->SkinSysMenu;
    }
    CommandForm* form = nullptr;
    TsSkinProvider* provider = nullptr;
};

// Letters of the standard items that pass Test: R restore, M move, S size, N minimize, X maximize,
// C close.
template <typename Test> std::string Items(TsSystemMenu* M, Test T) {
    // Letters are added in the order of the array, whatever order the menu shows, so the result
    // can be compared with a literal such as "RMC".
    std::string s;
    const std::pair<char, vcl::TMenuItem*> items[] = {{'R', M->ItemRestore},  {'M', M->ItemMove},
                                                      {'S', M->ItemSize},     {'N', M->ItemMinimize},
                                                      {'X', M->ItemMaximize}, {'C', M->ItemClose}};
    for (const auto& [letter, item] : items)
        if (T(item))
            s += letter;
    return s;
}

TEST_F(SystemMenu, VisibleAndEnabledItemsByBorderIconsAndState) {
    const TBorderIcons all{vcl::biSystemMenu, vcl::biMinimize, vcl::biMaximize};
    const TBorderIcons sysOnly{vcl::biSystemMenu};
    const TBorderIcons withMin{vcl::biSystemMenu, vcl::biMinimize};
    const TBorderIcons withMax{vcl::biSystemMenu, vcl::biMaximize};
    struct Case {
        vcl::TFormBorderStyle style;
        TBorderIcons icons;
        vcl::TWindowState state;
        bool takenOver;
        const char* visible;
        const char* enabled;
    };
    // Visible and enabled are separate answers. A bsDialog form with all icons shows "MC" but
    // still has minimize enabled, and a minimized form without biMaximize shows maximize but keeps
    // it disabled. The last row differs from the first only in takenOver: fewer items are visible,
    // the enabled ones stay the same.
    const Case cases[] = {
        {vcl::bsSizeable, all, vcl::wsNormal, true, "RMSNXC", "MSNXC"},
        {vcl::bsSizeable, all, vcl::wsMaximized, true, "RMSNXC", "RNC"},
        {vcl::bsSizeable, all, vcl::wsMinimized, true, "RMSNXC", "RMXC"},
        {vcl::bsSingle, all, vcl::wsNormal, true, "RMSNXC", "MNXC"},
        {vcl::bsDialog, sysOnly, vcl::wsNormal, true, "MC", "MC"},
        {vcl::bsDialog, all, vcl::wsNormal, true, "MC", "MNC"},
        {vcl::bsToolWindow, all, vcl::wsNormal, true, "MC", "MNC"},
        {vcl::bsSizeToolWin, all, vcl::wsNormal, true, "MSC", "MSNC"},
        {vcl::bsSizeable, withMin, vcl::wsNormal, true, "RMSNC", "MSNC"},
        {vcl::bsSizeable, withMax, vcl::wsMaximized, true, "RMSXC", "RC"},
        {vcl::bsSizeable, withMin, vcl::wsMinimized, true, "RMSNXC", "RMC"},
        {vcl::bsNone, all, vcl::wsNormal, true, "MC", "MNC"},
        {vcl::bsSizeable, all, vcl::wsNormal, false, "MS", "MSNXC"},
    };
    for (const Case& c : cases) {
        TsSystemMenu* m = Menu(c.style, c.icons, c.state, c.takenOver);
        ASSERT_NE(m, nullptr);
        // Labels a failure with style, state and takenOver (1 or 0). The border icons are not part
        // of it.
        const std::string row = std::to_string(int(c.style)) + "/" + std::to_string(int(c.state)) + "/" +
                                std::to_string(c.takenOver);
        EXPECT_EQ(Items(m, [](vcl::TMenuItem* i) { return i->Visible(); }), c.visible) << row;
        EXPECT_EQ(Items(m, [](vcl::TMenuItem* i) { return i->Enabled(); }), c.enabled) << row;
        // What the caption buttons read agrees with the items.
        EXPECT_EQ(provider->VisibleMin(), m->ItemMinimize->Visible()) << row;
        EXPECT_EQ(provider->EnabledMax(), m->ItemMaximize->Enabled()) << row;
        EXPECT_EQ(provider->EnabledRestore(), m->ItemRestore->Enabled()) << row;
    }
}

TEST_F(SystemMenu, IsNamedAndOwnedByItsProvider) {
    TsSystemMenu* m = Menu(vcl::bsSizeable, {vcl::biSystemMenu}, vcl::wsNormal);
    EXPECT_EQ(m->Name(), "SysMenu");
    EXPECT_EQ(m->Owner(), provider);
    EXPECT_EQ(m->Form(), form);
    // Freeing the menu leaves m dangling, so from here on only the provider is asked; without a
    // menu it reports the close button as not visible.
    provider->FreeSysMenu();
    EXPECT_EQ(provider->SkinSysMenu, nullptr);
    EXPECT_FALSE(provider->VisibleClose());
}

TEST_F(SystemMenu, TheProgramsOwnCommandSitsBetweenMaximizeAndCloseAndPostsItself) {
    Menu(vcl::bsSizeable, {vcl::biSystemMenu, vcl::biMinimize, vcl::biMaximize}, vcl::wsNormal);
    // With FALSE, GetSystemMenu returns the window's own menu, which may be changed. The id 0x100
    // has its low four bits clear, so it comes through the mask in WndProc unchanged.
    AppendMenuA(GetSystemMenu(form->Handle(), FALSE), MF_STRING, 0x100, "Custom\tCtrl+K");
    TsSystemMenu* m = provider->SkinSysMenu;
    // Menu built the skinned copy before the command was appended, so the copy has to be updated
    // to pick it up.
    m->UpdateItems(true);
    std::vector<std::string> captions;
    for (int i = 0; i < m->Items()->Count(); ++i)
        captions.push_back(m->Items()->Items(i)->Caption());
    EXPECT_EQ(captions, (std::vector<std::string>{"&Restore", "&Move", "&Size", "Mi&nimize", "Ma&ximize", "-",
                                                  "Custom", "-", "&Close"}));
    EXPECT_EQ(m->CustomItemCount(), 1);
    // Five standard items take indexes 0 to 4 and the separator 5, so the command is at 6. Its
    // text was split at the tab: "Custom" became the caption and "Ctrl+K" the shortcut, while the
    // id went into Tag.
    vcl::TMenuItem* custom = m->Items()->Items(6);
    EXPECT_EQ(custom->Tag(), 0x100);
    EXPECT_EQ(custom->ShortCut(), vcl::TextToShortCut("Ctrl+K"));
    EXPECT_EQ(m->ItemClose->ShortCut(), vcl::TextToShortCut("Alt+F4"));

    custom->Click();
    EXPECT_TRUE(form->Commands.empty()); // posted, not sent
    platform::testing::RunUntilIdle();
    ASSERT_EQ(form->Commands.size(), 1u);
    EXPECT_EQ(form->Commands[0].code, 0x100u);
}

TEST_F(SystemMenu, StandardItemsSendTheirCommands) {
    TsSystemMenu* m =
        Menu(vcl::bsSizeable, {vcl::biSystemMenu, vcl::biMinimize, vcl::biMaximize}, vcl::wsNormal);
    // The window is shown and its messages are drained first, so the clicks below act on a visible
    // window in its normal state.
    form->Show();
    platform::testing::RunUntilIdle();
    // The steps build on each other: restore is enabled only because maximize ran. No message loop
    // runs between a click and its check, so these commands must take effect inside Click, unlike
    // the posted custom command.
    m->ItemMaximize->Click();
    EXPECT_TRUE(IsZoomed(form->Handle()));
    EXPECT_TRUE(m->ItemRestore->Enabled()); // the items follow the command
    m->ItemRestore->Click();
    EXPECT_FALSE(IsZoomed(form->Handle()));
    m->ItemMinimize->Click();
    EXPECT_TRUE(IsIconic(form->Handle()));
    EXPECT_FALSE(provider->NoHideAnimation);
    EXPECT_FALSE(m->ItemMinimize->Enabled());
    // The list starts with the form's construction, so exactly three entries also shows that
    // creating and showing the form recorded no window command.
    ASSERT_EQ(form->Commands.size(), 3u);
    EXPECT_EQ(form->Commands[0].code, WPARAM(SC_MAXIMIZE));
    EXPECT_EQ(form->Commands[1].code, WPARAM(SC_RESTORE));
    EXPECT_EQ(form->Commands[2].code, WPARAM(SC_MINIMIZE));
    // No hide animation for a minimize by hand, switched on again afterwards.
    EXPECT_TRUE(form->Commands[2].noHideAnimation);
}

} // namespace
