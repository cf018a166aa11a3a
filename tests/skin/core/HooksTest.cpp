// The manager's hooks: the thread's window-creation hook (one, the default manager's, while a skin is up)
// and the application window's hook of the first manager, with the form animations recorded at their seam.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/testing/Hooks.h"
#include "platform/testing/PlatformTest.h"
#include "platform/vcl/Forms.h"
#include "skin/adapters/acDials.h"
#include "skin/core/sMessages.h"
#include "skin/core/sSkinManager.h"
#include "skin/core/sVclUtils.h"
#include "skin/render/acSurface32.h"
#include "tests/skin/kit/ManagerKit.h"

namespace {

using platform::testing::InstalledHooks;
using platform::testing::MessageSpy;
using skin::TsSkinManager;
using namespace skin::testkit;

// A main form that answers SCMD_QUERYPROVIDER with a provider of the test's.
class ProvidedForm : public vcl::TForm {
public:
    // The zero is handed on to TForm as its second constructor argument; Provider starts null, so
    // until a test sets it the query is answered with 0.
    explicit ProvidedForm(vcl::TComponent* AOwner) : vcl::TForm(AOwner, 0) {}
    vcl::TComponent* Provider = nullptr;

protected:
    // The answer goes back as a pointer cast into Result and the message stops here, so TForm
    // cannot overwrite it. A null Provider gives Result 0, which is how the cases without a
    // provider are made.
    void WndProc(vcl::TMessage& Message) override {
        if (Message.Msg == skin::SM_ALPHACMD && vcl::WParamHi(Message) == skin::SCMD_QUERYPROVIDER) {
            Message.Result = reinterpret_cast<LRESULT>(Provider);
            return;
        }
        vcl::TForm::WndProc(Message);
    }
};

// A later hook of the application window: records that a message got past the manager's.
struct Flag {
    bool value = false;
    // Returning false leaves the message unconsumed, so this hook observes without changing what
    // happens next.
    bool Set(vcl::TMessage&) {
        value = true;
        return false;
    }
};

// Which provider-side steps the hook asked for.
struct SeamLog {
    std::vector<std::string> calls;
};

// Managers made through Make are owned by the managers list and freed in TearDown. A test that
// frees one itself must also take it out of the list, or it would be freed twice.
class HooksTest : public platform::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        skin::IsNTPlatform = true;
        PutTestSkinPack(folder.Path(), "s.asz");
    }
    void TearDown() override {
        // The recorded functions capture this fixture, while the table holding them is global.
        // Resetting it first means that freeing the managers cannot reach them and that none
        // outlives the fixture.
        skin::FormAnimations() = skin::TFormAnimations{};
        for (TsSkinManager* m : managers)
            m->Free();
        managers.clear();
        // Checked after every test: once the managers are gone, neither a creation hook nor a
        // provider list may be left on the thread.
        EXPECT_EQ(InstalledHooks(WH_CBT), 0);
        EXPECT_EQ(skin::ProviderList, nullptr);
        vcl::DoneApplication();
        PlatformTest::TearDown();
    }

    // With Load false the manager has its directory and skin name but stays inactive, so a test
    // can choose when SetActive(true) loads the skin. The manager enters the list before loading,
    // so TearDown knows it however the load ends.
    TsSkinManager* Make(bool Load) {
        TsSkinManager* m = NewInactiveManager();
        managers.push_back(m);
        m->SetSkinDirectory(folder.Path());
        m->SetSkinName("s");
        if (Load)
            m->SetActive(true);
        return m;
    }

    // Records the provider-side functions; each answers Consume.
    void RecordSeams(bool Consume) {
        skin::TFormAnimations& a = skin::FormAnimations();
        auto record = [this, Consume](const char* name) {
            // This inner function outlives the call that makes it, so it holds copies of Consume
            // and of the name pointer. The pointer stays valid because the names are string
            // literals.
            return [this, Consume, name](vcl::TComponent* p) {
                // A call with another component is logged as "minimize?" instead of "minimize", so
                // comparing the log with the expected names also checks which provider was passed.
                seams.calls.push_back(std::string(name) + (p == &provider ? "" : "?"));
                return Consume;
            };
        };
        a.MinimizeMainForm = record("minimize");
        a.RestoreMainForm = record("restore");
        a.HideMainForm = record("hide");
        // This step gives no answer, so Consume has no part in it.
        a.DropBorderWindow = [this](vcl::TComponent*) { seams.calls.push_back("drop"); };
    }

    ProvidedForm* MainForm(bool WithProvider) {
        ProvidedForm* form = nullptr;
        vcl::Application->CreateForm(form);
        // Set before Show, so a query sent while the form is being shown already gets the intended
        // answer.
        form->Provider = WithProvider ? &provider : nullptr;
        form->Show();
        return form;
    }

    TempFolder folder;
    std::vector<TsSkinManager*> managers;
    SeamLog seams;
    // Compared by address alone. It has no owner, so it lives and dies with the fixture.
    vcl::TComponent provider{nullptr};
};

// The first manager made holds the default role even while inactive. The hook count therefore
// stays 0 through the second manager's load and its direct InstallWindowHook call, becomes 1 when
// the first loads, and stays 1 when installing is repeated.
TEST_F(HooksTest, OnlyTheDefaultManagerInstallsTheWindowCreationHook) {
    TsSkinManager* first = Make(false);
    TsSkinManager* second = Make(true);
    EXPECT_FALSE(second->HookInstalled());
    EXPECT_EQ(InstalledHooks(WH_CBT), 0);
    second->InstallWindowHook();
    EXPECT_EQ(InstalledHooks(WH_CBT), 0) << "not the default";
    first->SetActive(true);
    EXPECT_EQ(InstalledHooks(WH_CBT), 1);
    ASSERT_NE(skin::ProviderList, nullptr);
    first->InstallWindowHook();
    EXPECT_EQ(InstalledHooks(WH_CBT), 1) << "installed once";
    // RemoveSkin takes away the hook and the provider list together, and UpdateSkin(false) brings
    // the hook back, so neither step depends on going through SetActive.
    first->RemoveSkin();
    EXPECT_EQ(InstalledHooks(WH_CBT), 0);
    EXPECT_EQ(skin::ProviderList, nullptr);
    first->UpdateSkin(false);
    EXPECT_EQ(InstalledHooks(WH_CBT), 1);
}

TEST_F(HooksTest, RemovingTheSkinFreesEveryForeignWindowProvider) {
    TsSkinManager* manager = Make(true);
    ASSERT_NE(skin::ProviderList, nullptr);
    auto* a = new skin::TacProvider(nullptr);
    auto* b = new skin::TacProvider(nullptr);
    // The providers have no owner, so the list has to free them. The null between them checks that
    // an empty entry neither breaks the loop nor hides the entry after it.
    skin::ProviderList->assign({a, nullptr, b});
    manager->SetActive(false); // freeing them is checked under asan
    EXPECT_EQ(skin::ProviderList, nullptr);
}

TEST_F(HooksTest, TheHookRunsWhatTheSlotHolds) {
    Make(true);
    // The replacement must be a captureless lambda to convert to HOOKPROC, so it can reach only
    // static data. Being static, the vector keeps its content between runs and is cleared first.
    static std::vector<int> codes;
    codes.clear();
    const HOOKPROC saved = skin::CbtHookProcedure;
    // Make has already installed the hook, so the replacement runs only if the installed procedure
    // looks up the slot at call time instead of keeping the function it held at installation.
    skin::CbtHookProcedure = [](int Code, WPARAM W, LPARAM L) -> LRESULT {
        codes.push_back(Code);
        // The result has to be passed back: a nonzero answer to HCBT_CREATEWND makes Windows
        // refuse the new window.
        return skin::PassCbtHook(Code, W, L);
    };
    HWND wnd = CreateWindowExA(0, "STATIC", "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(wnd, nullptr) << "the hook lets creation go on";
    DestroyWindow(wnd);
    skin::CbtHookProcedure = saved;
    ASSERT_FALSE(codes.empty());
    // Only the first code is compared, because destroying the window and other window events are
    // reported to a WH_CBT hook as well.
    EXPECT_EQ(codes.front(), HCBT_CREATEWND);
}

TEST_F(HooksTest, OnlyTheFirstManagerHooksTheApplicationWindow) {
    TsSkinManager* first = Make(true);
    TsSkinManager* second = Make(true);
    EXPECT_TRUE(first->MainWindowHooked());
    EXPECT_FALSE(second->MainWindowHooked());
    // The two hooks follow different rules: the creation hook belongs to the default manager,
    // while the application window's hook stays with the manager that took it first.
    second->SetIsDefault(true);
    EXPECT_FALSE(second->MainWindowHooked()) << "the default role does not move it";
    // WM_THEMECHANGED never reaches the application's own handling: the hook consumes it.
    Flag seen;
    // Kept in a variable because UnhookMainWindow needs the same object and method pair to find
    // the entry.
    const vcl::TWindowHook later(&seen, &Flag::Set);
    vcl::Application->HookMainWindow(later);
    vcl::TMessage theme{WM_THEMECHANGED, 0, 0, 0};
    vcl::Application->WndProc(theme);
    EXPECT_FALSE(seen.value) << "a later hook stands for the application's own handling";
    // The counter-check: a message the manager does not consume does reach the later hook, so the
    // false above was not caused by a hook that never runs.
    vcl::TMessage other{WM_NULL, 0, 0, 0};
    vcl::Application->WndProc(other);
    EXPECT_TRUE(seen.value);
    // The application outlives this test's local Flag, so the hook has to come off before the flag
    // goes out of scope.
    vcl::Application->UnhookMainWindow(later);
    first->Free();
    // Make appends, so first is the front entry; dropping it keeps TearDown from freeing it again.
    managers.erase(managers.begin());
    vcl::TMessage again{WM_THEMECHANGED, 0, 0, 0};
    vcl::Application->WndProc(again); // an unhooked manager is not called: no crash under asan
}

TEST_F(HooksTest, ApplicationActivationReachesEveryScreenForm) {
    TsSkinManager* manager = Make(true);
    vcl::TForm* f = vcl::New<vcl::TForm>(vcl::Application, 0);
    vcl::TForm* g = vcl::New<vcl::TForm>(vcl::Application, 0);
    // The forms are not shown. Their handles are created by hand, because a spy needs a window to
    // watch and the command needs one to arrive at.
    f->HandleNeeded();
    g->HandleNeeded();
    MessageSpy spyF(f->Handle()), spyG(g->Handle());
    vcl::TMessage activate{vcl::CM_ACTIVATE, 0, 0, 0};
    // The hook passes the command to the forms but answers false, so the application still does
    // its own activation work.
    EXPECT_FALSE(manager->MainWindowHook(activate));
    for (MessageSpy* spy : {&spyF, &spyG}) {
        // The size is asserted before back() is used, which would be undefined on an empty log.
        // The next check also requires the command to be the last message the form got.
        ASSERT_EQ(spy->Messages({skin::SM_ALPHACMD}).size(), 1u);
        EXPECT_EQ(spy->Log().back().wParam, skin::SkinCommandParam(skin::SCMD_APPACTIVATE));
    }
}

TEST_F(HooksTest, PopupBordersOnlyWithSkinnedPopups) {
    TsSkinManager* manager = Make(true);
    for (bool popups : {true, false}) {
        manager->SetSkinnedPopups(popups);
        for (UINT msg : {skin::WM_ACPOPUPBORDER_ITEM, skin::WM_ACPOPUPBORDER_WND}) {
            vcl::TMessage m{msg, 0, 0, 0};
            // The setting doubles as the expected answer: with skinned popups both messages are
            // consumed, without them both pass on.
            EXPECT_EQ(manager->MainWindowHook(m), popups) << std::hex << msg;
        }
    }
}

TEST_F(HooksTest, MinimizeAndRestore) {
    struct Case {
        const char* what;
        WPARAM command;
        bool skin;
        bool provider;
        bool minimized;
        // Zero turns the animation off: with a provider and a window not yet minimized, 200 leads
        // to "minimize" and 0 to "drop".
        uint16_t minimizingTime;
        bool consume; // what the provider's step answers
        bool consumed;
        std::vector<std::string> calls;
        // The state is noted independently of consumption: a provider that declines still leaves
        // Minimize or Restore, whereas without a skin, or for another command, it stays Ignore.
        skin::TacShowState state;
    };
    using S = skin::TacShowState;
    // The hook consumes the command only where a minimize or restore step ran and answered true.
    // The already minimized window shows that a provider and a time of 200 are not enough: no step
    // runs and the command passes on.
    const Case cases[] = {
        {"minimize animated", SC_MINIMIZE, true, true, false, 200, true, true, {"minimize"}, S::Minimize},
        {"minimize, provider declines",
         SC_MINIMIZE,
         true,
         true,
         false,
         200,
         false,
         false,
         {"minimize"},
         S::Minimize},
        {"minimize without animation", SC_MINIMIZE, true, true, false, 0, true, false, {"drop"}, S::Minimize},
        {"already minimized", SC_MINIMIZE, true, true, true, 200, true, false, {}, S::Minimize},
        {"no provider", SC_MINIMIZE, true, false, false, 200, true, false, {}, S::Minimize},
        {"no skin", SC_MINIMIZE, false, true, false, 200, true, false, {}, S::Ignore},
        {"minimize by the keyboard menu",
         SC_MINIMIZE | 2,
         true,
         true,
         false,
         200,
         true,
         true,
         {"minimize"},
         S::Minimize},
        {"restore", SC_RESTORE, true, true, true, 200, true, true, {"restore"}, S::Restore},
        {"restore, provider declines",
         SC_RESTORE,
         true,
         true,
         true,
         200,
         false,
         false,
         {"restore"},
         S::Restore},
        {"restore without provider", SC_RESTORE, true, false, true, 200, true, false, {}, S::Restore},
        {"other command", SC_MAXIMIZE, true, true, false, 200, true, false, {}, S::Ignore},
    };
    // Each case builds its own manager, form and application, because the minimized window and the
    // show state would otherwise carry over into the next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TsSkinManager* manager = Make(c.skin);
        ProvidedForm* form = MainForm(c.provider);
        if (c.minimized)
            ShowWindow(vcl::Application->Handle(), SW_MINIMIZE);
        manager->AnimEffects()->Minimizing()->SetTime(c.minimizingTime);
        // Recorded only after the window has been brought into its starting state, so the log
        // holds just what the hook asks for.
        RecordSeams(c.consume);
        // Windows uses the low four bits of a system command internally, so SC_MINIMIZE | 2
        // arrives as 0xF022 and must be masked with 0xFFF0 to be recognised as 0xF020.
        vcl::TMessage m{WM_SYSCOMMAND, c.command, 0, 0};
        EXPECT_EQ(manager->MainWindowHook(m), c.consumed);
        EXPECT_EQ(seams.calls, c.calls);
        EXPECT_EQ(manager->ShowState(), c.state);
        seams.calls.clear();
        manager->Free();
        // The manager has just been freed, so the list must forget it before TearDown walks it.
        managers.clear();
        form->Free();
        vcl::DoneApplication();
    }
}

TEST_F(HooksTest, AnimatedHideWaitsForTheAnimation) {
    if (!skin::UpdateLayeredWindowProc)
        GTEST_SKIP() << "no layered windows";
    struct Case {
        uint16_t time;
        bool hideFlag;
        std::vector<std::string> calls;
    };
    // Only the first case has both a nonzero time and the hide flag; taking away either one must
    // leave the hide step uncalled.
    for (const Case& c : {Case{100, true, {"hide"}}, Case{0, true, {}}, Case{100, false, {}}}) {
        SCOPED_TRACE(c.time);
        TsSkinManager* manager = Make(true);
        MainForm(true);
        manager->AnimEffects()->FormHide()->SetTime(c.time);
        RecordSeams(true);
        // The animation runs on the message loop: a posted message ends it.
        static HWND ender;
        ender = vcl::Application->Handle();
        // Replaces the plain recorder for this step: it logs the same name but also marks an
        // animation as running, which gives the hook something to wait for.
        skin::FormAnimations().HideMainForm = [this](vcl::TComponent*) {
            seams.calls.push_back("hide");
            skin::AnimationRunning = true;
            PostMessageA(ender, WM_NULL, 0, 0);
            return true;
        };
        // The flag falls only when the posted message is dispatched. A hook that returned without
        // running the message loop would leave AnimationRunning true for the check below.
        vcl::Application->OnMessage = [](MSG& msg, bool&) {
            if (msg.message == WM_NULL && msg.hwnd == ender)
                skin::AnimationRunning = false;
        };
        WINDOWPOS pos{};
        pos.flags = c.hideFlag ? SWP_HIDEWINDOW : SWP_SHOWWINDOW;
        vcl::TMessage m{WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos), 0};
        // Unlike a minimize command, this message is not consumed even though the step answers
        // true: the position has already changed and the application must still hear of it.
        EXPECT_FALSE(manager->MainWindowHook(m));
        EXPECT_EQ(seams.calls, c.calls);
        EXPECT_FALSE(skin::AnimationRunning);
        seams.calls.clear();
        // The handler is taken off before the manager is freed and the application ends, so it
        // sees none of their messages.
        vcl::Application->OnMessage = nullptr;
        manager->Free();
        managers.clear();
        vcl::DoneApplication();
    }
}

TEST_F(HooksTest, IconicPicturesAreNotAskedFor) {
    TsSkinManager* manager = Make(true);
    for (UINT msg : {UINT(WM_DWMSENDICONICTHUMBNAIL), UINT(WM_DWMSENDICONICLIVEPREVIEWBITMAP)}) {
        vcl::TMessage m{msg, 0, 0, 0};
        // False leaves both requests to the window's own handling.
        EXPECT_FALSE(manager->MainWindowHook(m));
    }
    // No result is compared here; the call only has to come back.
    skin::SetIconicRepresentation(vcl::Application->Handle(), true);
}

} // namespace
