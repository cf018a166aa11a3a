// The main form's skin manager among the program's own forms: FormShow's sequence reaches every window in
// order, and neither the window-creation hook nor the application window's hook outlives the main form.
#include "ConsoleFixture.h"

#include <algorithm>
#include <ostream>
#include <utility>

#include "app/uCheque.h"
#include "platform/testing/Hooks.h"
#include "platform/testing/Input.h"
#include "platform/testing/Spy.h"
#include "platform/win32/user/host.h"
#include "skin/adapters/acSBUtils_Scroll.h"
#include "skin/core/sMessages.h"
#include "skin/forms/sSkinProvider.h"
#include "tests/skin/kit/ManagerKit.h"

namespace console_test {
namespace {

using platform::testing::InstalledHooks;
using platform::testing::MessageSpy;

// The four commands of a skin change; others (questions, activation) are not its part.
bool IsSkinChange(uint16_t Code) {
    return Code == skin::SCMD_SKINLOADED || Code == skin::SCMD_SKINREMOVED || Code == skin::SCMD_REFRESH ||
           Code == skin::SCMD_STOPFADE;
}

struct Arrival {
    std::string who;
    uint16_t code;
    LPARAM lParam;
    bool operator==(const Arrival&) const = default;
};
void PrintTo(const Arrival& A, std::ostream* Out) {
    *Out << A.who << ":" << A.code << "@" << std::hex << A.lParam;
}

// The skin-change commands the spied windows got, merged in the order they arrived.
std::vector<Arrival> Timeline(std::initializer_list<std::pair<const char*, const MessageSpy*>> Spies) {
    std::vector<std::pair<uint64_t, Arrival>> all;
    for (const auto& [who, spy] : Spies)
        for (const MessageSpy::Entry& e : spy->Log())
            if (e.msg == skin::SM_ALPHACMD && IsSkinChange(HIWORD(e.wParam)))
                all.push_back({e.order, {who, HIWORD(e.wParam), e.lParam}});
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Arrival> arrivals;
    for (const auto& a : all)
        arrivals.push_back(a.second);
    return arrivals;
}

// A skinned control put into the real form's tree (the form's own controls are not skinned yet): notes
// how many window-creation hooks there are when each skin-change command reaches it.
class SkinnedChild : public vcl::TPanel {
public:
    using vcl::TPanel::TPanel;
    std::vector<std::pair<uint16_t, int>> hooksAt;

protected:
    void WndProc(vcl::TMessage& Message) override {
        if (Message.Msg == skin::SM_ALPHACMD) {
            const uint16_t code = vcl::WParamHi(Message);
            if (code == skin::SCMD_ISSKINNED) {
                Message.Result = 1;
                return;
            }
            if (IsSkinChange(code)) {
                hooksAt.push_back({code, InstalledHooks(WH_CBT)});
                return;
            }
        }
        vcl::TPanel::WndProc(Message);
    }
};

// A hook of the application window after the manager's: counts the WM_THEMECHANGED that got past it.
struct ThemeProbe {
    int seen = 0;
    bool Hook(vcl::TMessage& Message) {
        seen += Message.Msg == WM_THEMECHANGED;
        return false;
    }
    int Send() {
        const int before = seen;
        SendMessageA(vcl::Application->Handle(), WM_THEMECHANGED, 0, 0);
        return seen - before;
    }
};

// Owned by the application before the forms, so freed after them while the application still runs: what
// the hooks look like once the program's forms and their manager are gone.
class EndWitness : public vcl::TComponent {
public:
    EndWitness(vcl::TComponent* AOwner, ThemeProbe& Probe) : vcl::TComponent(AOwner), probe_(Probe) {}
    ~EndWitness() override {
        hooksAtEnd = InstalledHooks(WH_CBT);
        themeReachedProbe = probe_.Send();
    }
    static inline int hooksAtEnd = -1;
    static inline int themeReachedProbe = -1;

private:
    ThemeProbe& probe_;
};

class PrincipalSkin : public ConsoleTest {
protected:
    void TearDown() override {
        ConsoleTest::TearDown();
        app::Fcheque = nullptr;
    }
    // The kit's compact skin in place of the program's own, under the name FormShow asks for.
    void KitPackAsTheFrog() { skin::testkit::PutTestSkinPack((dir_ / "Arquivos").string(), "TheFrog.asz"); }

    // Outlives the application, whose hooks and witness use it.
    ThemeProbe probe;
};

TEST_F(PrincipalSkin, FormShowTellsTheProgramsFormsAndSkinnedControlsInOrder) {
    ASSERT_NE(form->sSkinManager1->SkinInfo(), "N/A") << "the program's own pack loaded at the first show";
    vcl::Application->CreateForm(app::Fcheque);
    // A window of its own for the spy (a hidden form without one is told by Perform).
    app::Fcheque->HandleNeeded();
    auto* child = vcl::New<SkinnedChild>(form);
    child->SetParent(form->sPanel1);
    child->HandleNeeded();
    KitPackAsTheFrog();
    MessageSpy spyForm(form->Handle()), spyCheque(app::Fcheque->Handle()), spyPanel(form->sPanel1->Handle()),
        spyChild(child->Handle());

    form->Hide();
    form->Show();
    RunUntilIdle();

    // SkinName loads and repaints (the skin was up already), then Active off and on: SCMD_SKINREMOVED,
    // SCMD_SKINLOADED, the hook, SCMD_STOPFADE, SCMD_REFRESH. Each round goes to the last made form first,
    // then to the main form and down its tree. SCMD_SKINREMOVED reaches the child twice: the main form's
    // provider passes it to its controls, and the form, no longer skinned, is walked into as well. The
    // skinned panel passes on the skin's load, removal and refresh to its children, not the end of fades.
    const auto manager = reinterpret_cast<LPARAM>(form->sSkinManager1);
    std::vector<Arrival> expected;
    for (uint16_t code :
         {skin::SCMD_SKINLOADED, skin::SCMD_STOPFADE, skin::SCMD_REFRESH, skin::SCMD_SKINREMOVED,
          skin::SCMD_SKINLOADED, skin::SCMD_STOPFADE, skin::SCMD_REFRESH}) {
        for (const char* who : {"Fcheque", "FPrincipal", "child"})
            if (code != skin::SCMD_STOPFADE || std::string(who) != "child")
                expected.push_back({who, code, manager});
        if (code == skin::SCMD_SKINREMOVED)
            expected.push_back({"child", code, manager});
    }
    EXPECT_EQ(Timeline({{"FPrincipal", &spyForm}, {"Fcheque", &spyCheque}, {"child", &spyChild}}), expected);

    // The hook goes before SCMD_SKINREMOVED and is back before SCMD_REFRESH.
    const std::vector<std::pair<uint16_t, int>> hooks{
        {skin::SCMD_SKINLOADED, 1},  {skin::SCMD_REFRESH, 1},    {skin::SCMD_SKINREMOVED, 0},
        {skin::SCMD_SKINREMOVED, 0}, {skin::SCMD_SKINLOADED, 0}, {skin::SCMD_REFRESH, 1}};
    EXPECT_EQ(child->hooksAt, hooks);
    EXPECT_EQ(InstalledHooks(WH_CBT), 1);

    // The skinned panel holding the child is told itself.
    EXPECT_TRUE(spyPanel.Received(skin::SM_ALPHACMD));

    EXPECT_EQ(form->sSkinManager1->SkinInfo(), skin::testkit::TestSkinVersion) << "the kit's pack was loaded";
    EXPECT_EQ(form->sSkinManager1->SkinName(), "TheFrog");
    EXPECT_FALSE(skin::SkinLoading);
    EXPECT_FALSE(skin::SkinBroadcasting);
}

TEST_F(PrincipalSkin, FreeingTheMainFormTakesBothHooksAway) {
    ASSERT_EQ(InstalledHooks(WH_CBT), 1);
    const vcl::TWindowHook later(&probe, &ThemeProbe::Hook);
    vcl::Application->HookMainWindow(later);
    EXPECT_EQ(probe.Send(), 0) << "the manager's hook is in front and takes the message";

    form->Free();
    form = app::FPrincipal = nullptr;
    EXPECT_EQ(InstalledHooks(WH_CBT), 0);
    EXPECT_EQ(probe.Send(), 1) << "no hook of the freed manager is left in front";
    vcl::Application->UnhookMainWindow(later);
}

TEST_F(PrincipalSkin, TheMainFormsProviderServesItOnTheProgramsSkin) {
    skin::TsSkinProvider* provider = form->sSkinProvider1;
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(provider->Form(), form);
    // The provider hooks the form's WindowProc; its scroll adapter stands in front of that hook.
    ASSERT_NE(provider->ScrollAdapter, nullptr);
    EXPECT_EQ(form->WindowProc.Object(), static_cast<skin::TacMainWnd*>(provider->ScrollAdapter.get()))
        << "the form's scroll adapter first";
    EXPECT_FALSE(provider->IsPassive());
    EXPECT_TRUE(provider->Skinned());
    EXPECT_TRUE(form->sSkinManager1->Active());
    EXPECT_EQ(form->sSkinManager1->SkinName(), "TheFrog");
    EXPECT_EQ(form->BorderStyle(), vcl::bsNone);
}

TEST_F(PrincipalSkin, TheProgramsSkinHasEveryFramePiece) {
    const skin::TsSkinManager* m = form->sSkinManager1;
    for (const char* key :
         {"BICONCLOSE", "BICLOSEALONE", "BICONMAX", "BICONNORM", "BICONMIN", "BICONHELP", "SICONCLOSE",
          "SICONMAX", "SICONNORM", "SICONMIN", "SICONHELP", "TITLEBUTTON", "GRIPIMAGE"})
        EXPECT_GE(m->FindOwnMaskIndex("GLOBALINFO", key), 0) << key;
    for (const char* section : {"FORM", "FORMTITLE", "CAPTION", "MENULINE"})
        EXPECT_GE(m->FindSectionIndex(section), 0) << section;
    for (const char* section : {"FORM", "FORMTITLE"}) {
        const int index = m->FindSectionIndex(section);
        ASSERT_GE(index, 0) << section;
        EXPECT_TRUE(m->IsValidMaskIndex(m->Tables().Sections[size_t(index)].BorderIndex)) << section;
    }
}

// Closes a popup menu the moment its window is made, so that a menu that should not open fails the test
// instead of waiting for input.
struct MenuWatch {
    static inline int opened = 0;
    static inline HHOOK hook = nullptr;
    static LRESULT CALLBACK Hook(int Code, WPARAM WParam, LPARAM LParam) {
        if (Code == HCBT_CREATEWND) {
            const auto* create = reinterpret_cast<CBT_CREATEWNDA*>(LParam);
            if (create->lpcs->lpszClass == MAKEINTATOM(0x8000)) {
                ++opened;
                platform::user::InjectKey(VK_ESCAPE, true);
                platform::user::InjectKey(VK_ESCAPE, false);
            }
        }
        return CallNextHookEx(hook, Code, WParam, LParam);
    }
    MenuWatch() {
        opened = 0;
        hook = SetWindowsHookExA(WH_CBT, &Hook, nullptr, GetCurrentThreadId());
    }
    ~MenuWatch() { UnhookWindowsHookEx(hook); }
};

TEST_F(PrincipalSkin, AltSpaceOnTheBorderlessMainFormOpensNothing) {
    SetForegroundWindow(form->Handle());
    RunUntilIdle();
    MessageSpy spy(form->Handle());
    {
        MenuWatch watch;
        platform::testing::PressKeys("Alt+Space");
        RunUntilIdle();
        EXPECT_EQ(MenuWatch::opened, 0);
    }
    EXPECT_FALSE(spy.Received(WM_ENTERMENULOOP));
    EXPECT_FALSE(spy.Received(WM_INITMENUPOPUP));
    EXPECT_TRUE(form->Visible());
}

// "Sair do Programa", then the end main() makes: the application frees the forms, then itself.
TEST_F(PrincipalSkin, SairDoProgramaEndsWithNeitherHook) {
    // The program run again from its start, with the witness made before its forms.
    vcl::DoneApplication();
    app::FPrincipal = nullptr;
    vcl::New<EndWitness>(vcl::Application, probe);
    vcl::Application->CreateForm(app::FPrincipal);
    vcl::Application->CreateForm(app::Fcheque);
    form = app::FPrincipal;
    form->Show();
    RunUntilIdle();
    ASSERT_EQ(InstalledHooks(WH_CBT), 1);
    const vcl::TWindowHook later(&probe, &ThemeProbe::Hook);
    vcl::Application->HookMainWindow(later);
    ASSERT_EQ(probe.Send(), 0);

    platform::testing::Click(platform::testing::Target::Name("ImgSair"));
    EXPECT_TRUE(FimSolicitado());
    vcl::DoneApplication();
    form = app::FPrincipal = nullptr;

    EXPECT_EQ(EndWitness::hooksAtEnd, 0);
    EXPECT_EQ(EndWitness::themeReachedProbe, 1) << "the freed manager's hook is gone from the application";
    EXPECT_EQ(InstalledHooks(WH_CBT), 0);
}

} // namespace
} // namespace console_test
