// The order in which a skin change reaches every window: switching the manager off and on gives
// SCMD_SKINREMOVED, then SCMD_SKINLOADED, the window-creation hook, SCMD_STOPFADE and SCMD_REFRESH, to forms
// without a provider with their controls, to registered forms, then to visible foreign windows, which are
// also redrawn.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/testing/Hooks.h"
#include "platform/testing/PlatformTest.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "skin/adapters/acDials.h"
#include "skin/core/sMaskData.h"
#include "skin/core/sMessages.h"
#include "skin/core/sSkinManager.h"
#include "tests/skin/kit/ManagerKit.h"

namespace {

using platform::testing::InstalledHooks;
using platform::testing::MessageSpy;
using skin::TsSkinManager;
using namespace skin::testkit;

// The code is the high word of wParam, and lParam is kept as sent, which for these commands is the
// manager's address. The defaulted equality compares all three fields, so whole logs can be
// compared at once.
struct Arrival {
    std::string who;
    uint16_t code;
    LPARAM lParam;
    bool operator==(const Arrival&) const = default;
};
// GoogleTest finds this function by its name and argument type when it prints a failed comparison.
// A nonzero lParam is shown as "+m" because an address would differ between runs: command 5 sent
// to F with a manager prints as F:5+m.
void PrintTo(const Arrival& A, std::ostream* Out) {
    *Out << A.who << ":" << A.code << (A.lParam ? "+m" : "");
}
std::vector<Arrival> arrivals;
// What a receiver of SCMD_STOPFADE found: the number of window-creation hooks.
std::vector<int> hooksAtStopFade;
// What a receiver of SCMD_SKINREMOVED found: the manager's removing flag.
std::vector<bool> removingAtRemoval;
// Run by a receiver of SCMD_STOPFADE.
std::function<void()> onStopFade;

// Logs a skin command; true when it was one.
bool Log(const std::string& Who, const vcl::TMessage& Message) {
    // False tells the caller to go on with its normal handling, so messages of other kinds behave
    // as they would without the log.
    if (Message.Msg != skin::SM_ALPHACMD)
        return false;
    const uint16_t code = vcl::WParamHi(Message);
    // The four commands of a skin change; the others (activation by a box, questions) are not its part.
    if (code != skin::SCMD_SKINLOADED && code != skin::SCMD_SKINREMOVED && code != skin::SCMD_REFRESH &&
        code != skin::SCMD_STOPFADE)
        return false;
    arrivals.push_back({Who, code, Message.LParam});
    // F is the first receiver of a round, so asking there gives one sample per round, taken before
    // any other window has reacted. The cast relies on lParam carrying the sending manager.
    if (code == skin::SCMD_SKINREMOVED && Who == "F")
        removingAtRemoval.push_back(reinterpret_cast<TsSkinManager*>(Message.LParam)->SkinRemoving());
    // Sampling at F also fixes the moment onStopFade runs: whatever it adds is in place before the
    // same round gets to the foreign windows.
    if (code == skin::SCMD_STOPFADE && Who == "F") {
        hooksAtStopFade.push_back(InstalledHooks(WH_CBT));
        if (onStopFade)
            onStopFade();
    }
    // True makes the receiver stop, so the base class does not act on the command as well.
    return true;
}

// A form or windowed control that logs skin commands and, when Skinned, says it is skinned.
template <class Base> class Receiver : public Base {
public:
    Receiver(vcl::TComponent* AOwner, std::string Who, bool Skinned)
        : Base(AOwner), who_(std::move(Who)), skinned_(Skinned) {}

protected:
    void WndProc(vcl::TMessage& Message) override {
        // This question is answered before logging and leaves no trace in arrivals. The answer
        // decides whether a windowed control gets the commands itself.
        if (Message.Msg == skin::SM_ALPHACMD && vcl::WParamHi(Message) == skin::SCMD_ISSKINNED) {
            Message.Result = skinned_ ? 1 : 0;
            return;
        }
        if (Log(who_, Message))
            return;
        Base::WndProc(Message);
    }

private:
    std::string who_;
    bool skinned_;
};

// The template passes only the owner to its base, while this form also hands TForm a second
// argument, so it repeats the same message handling in a class of its own.
class ReceiverForm : public vcl::TForm {
public:
    ReceiverForm(vcl::TComponent* AOwner, std::string Who, bool Skinned)
        : vcl::TForm(AOwner, 0), who_(std::move(Who)), skinned_(Skinned) {}

protected:
    void WndProc(vcl::TMessage& Message) override {
        if (Message.Msg == skin::SM_ALPHACMD && vcl::WParamHi(Message) == skin::SCMD_ISSKINNED) {
            Message.Result = skinned_ ? 1 : 0;
            return;
        }
        if (Log(who_, Message))
            return;
        vcl::TForm::WndProc(Message);
    }

private:
    std::string who_;
    bool skinned_;
};

// A plain window procedure with no VCL control behind it, as a window of foreign code would have.
// The raw arguments are packed into a TMessage so that Log serves both kinds of receiver.
LRESULT CALLBACK ForeignProc(HWND Wnd, UINT Msg, WPARAM W, LPARAM L) {
    if (Msg == skin::SM_ALPHACMD) {
        vcl::TMessage m{Msg, W, L, 0};
        // The property is set on the visible window alone, so a command that wrongly reached the
        // hidden one would appear as "H" and upset the comparison.
        Log(GetPropA(Wnd, "who") ? "V" : "H", m);
        return 0;
    }
    return DefWindowProcA(Wnd, Msg, W, L);
}

class ManagerChoreographyTest : public platform::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // The logs are globals, so entries from an earlier test would otherwise count in this one.
        arrivals.clear();
        hooksAtStopFade.clear();
        removingAtRemoval.clear();
        onStopFade = nullptr;
        PutTestSkinPack(folder.Path(), "s.asz");

        // F is an unskinned form with three kinds of children: a skinned panel, an unskinned panel
        // holding a skinned one, and a graphic control. Together they show who gets a command
        // directly and who is only passed through.
        F = new ReceiverForm(vcl::Application, "F", false);
        auto* skinnedChild = new Receiver<vcl::TPanel>(F, "F.child", true);
        skinnedChild->SetParent(F);
        auto* panel = new Receiver<vcl::TPanel>(F, "panel", false);
        panel->SetParent(F);
        auto* inner = new Receiver<vcl::TPanel>(F, "panel.child", true);
        inner->SetParent(panel);
        auto* graphic = new Receiver<vcl::TGraphicControl>(F, "graphic", false);
        graphic->SetParent(F);
        F->Show();
        G = new ReceiverForm(vcl::Application, "G", true);
        G->Show();
        // G says it is skinned and is reached through this registration, which is why it comes
        // after F and all of F's controls.
        skin::RegisterSkinnedForm(G);

        WNDCLASSA wc{};
        wc.lpfnWndProc = ForeignProc;
        wc.lpszClassName = "ChoreographyForeign";
        RegisterClassA(&wc);
        visible = CreateWindowExA(0, "ChoreographyForeign", "v", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, nullptr,
                                  nullptr, nullptr, nullptr);
        // Only its being non-null matters, since ForeignProc merely tests whether the property
        // exists.
        SetPropA(visible, "who", HANDLE(1));
        hidden = CreateWindowExA(0, "ChoreographyForeign", "h", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr,
                                 nullptr, nullptr);
    }
    void TearDown() override {
        // The callback captures the test, and freeing a manager can send commands again, so it is
        // dropped first. The forms and windows stay until the managers are gone because they are
        // the receivers.
        onStopFade = nullptr;
        for (TsSkinManager* m : managers)
            m->Free();
        // G must leave the registry before DoneApplication ends the application that owns it, or
        // the registry would keep a dangling pointer.
        skin::UnregisterSkinnedForm(G);
        DestroyWindow(visible);
        DestroyWindow(hidden);
        vcl::DoneApplication();
        PlatformTest::TearDown();
    }

    // The manager is returned inactive, so the caller decides when the first round of commands
    // starts.
    TsSkinManager* Make() {
        TsSkinManager* m = NewInactiveManager();
        managers.push_back(m);
        m->SetSkinDirectory(folder.Path());
        m->SetSkinName("s");
        return m;
    }

    // The foreign windows the window-creation hook would have caught by now.
    void AddForeignProviders() {
        ASSERT_NE(skin::ProviderList, nullptr);
        // The hidden window is entered as well, so its silence proves that visibility is tested
        // and not that it was unknown.
        for (HWND wnd : {visible, hidden}) {
            auto* provider = new skin::TacProvider(nullptr);
            provider->WindowHandle = wnd;
            skin::ProviderList->push_back(provider);
        }
    }

    std::vector<Arrival> ExpectedRound(uint16_t Code, LPARAM Manager, bool Foreign) {
        // The unskinned panel is left out on purpose: it gets no command, but the walk still goes
        // down into it and reaches panel.child. F and the graphic control get theirs although they
        // do not answer that they are skinned.
        std::vector<Arrival> round;
        // A parent's graphic controls come before its windowed ones.
        for (const char* who : {"F", "graphic", "F.child", "panel.child", "G"})
            round.push_back({who, Code, Manager});
        if (Foreign)
            round.push_back({"V", Code, Manager});
        return round;
    }

    TempFolder folder;
    std::vector<TsSkinManager*> managers;
    ReceiverForm* F = nullptr;
    ReceiverForm* G = nullptr;
    HWND visible = nullptr;
    HWND hidden = nullptr;
};

TEST_F(ManagerChoreographyTest, OffAndOnInOrder) {
    TsSkinManager* manager = Make();
    // A first load puts the manager into its normal running state; the logs are then cleared so
    // that only the switch off and on is measured.
    manager->SetActive(true);
    arrivals.clear();
    hooksAtStopFade.clear();
    removingAtRemoval.clear();
    // Foreign windows caught once the hook is in; the same round reaches them after the forms.
    onStopFade = [this] { AddForeignProviders(); };
    MessageSpy spyVisible(visible), spyHidden(hidden);

    manager->SetActive(false);
    manager->SetActive(true);

    const auto self = reinterpret_cast<LPARAM>(manager);
    std::vector<Arrival> expected;
    // The providers are added during SCMD_STOPFADE, so the first two rounds have five receivers
    // and the last two have six, which makes 22 arrivals in all.
    for (auto [code, foreign] :
         {std::pair{skin::SCMD_SKINREMOVED, false}, std::pair{skin::SCMD_SKINLOADED, false},
          std::pair{skin::SCMD_STOPFADE, true}, std::pair{skin::SCMD_REFRESH, true}}) {
        const auto round = ExpectedRound(code, self, foreign);
        expected.insert(expected.end(), round.begin(), round.end());
    }
    EXPECT_EQ(arrivals, expected);
    // A single entry says two things: F got SCMD_STOPFADE once during the whole switch, and one
    // hook was installed at that moment.
    EXPECT_EQ(hooksAtStopFade, std::vector<int>{1}) << "the hook is in before SCMD_STOPFADE";
    EXPECT_EQ(removingAtRemoval, std::vector<bool>{true});
    EXPECT_FALSE(manager->SkinRemoving());
    // The visible window is redrawn exactly once for the whole change, and the hidden one not at
    // all.
    EXPECT_EQ(spyVisible.Redraws(), std::vector<UINT>{1413});
    EXPECT_TRUE(spyHidden.Redraws().empty());
    // Both flags are global, so one left set would affect every manager on the thread.
    EXPECT_FALSE(skin::SkinLoading);
    EXPECT_FALSE(skin::SkinBroadcasting);
}

TEST_F(ManagerChoreographyTest, AnotherManagersCommandsLeaveTheDefaultAlone) {
    TsSkinManager* first = Make();
    first->SetActive(true);
    // Taken before the second manager exists, to be compared with the first one's tables after the
    // other has loaded and dropped its skin.
    const skin::TacSkinTables tables = first->Tables();
    TsSkinManager* second = Make();
    arrivals.clear();
    second->SetActive(true);
    second->SetActive(false);
    // The windows do hear of the second manager's change, but each command names that manager,
    // which lets a receiver tell it from the default one's.
    for (const Arrival& a : arrivals)
        EXPECT_EQ(a.lParam, reinterpret_cast<LPARAM>(second)) << a.who << " " << a.code;
    // Needed because the loop above would also pass with an empty log.
    EXPECT_FALSE(arrivals.empty());
    EXPECT_TRUE(first->HookInstalled());
    EXPECT_EQ(InstalledHooks(WH_CBT), 1);
    EXPECT_NE(skin::ProviderList, nullptr);
    EXPECT_EQ(first->Tables().Sections, tables.Sections);
    EXPECT_EQ(first->SkinInfo(), TestSkinVersion);
}

TEST_F(ManagerChoreographyTest, AFailedLoadRepaintsWithTheOldSkin) {
    TsSkinManager* manager = Make();
    manager->SetActive(true);
    PutFile(folder.Path(), "bad.asz", "ASzf");
    arrivals.clear();
    // The answer is prepared beforehand because the dialog opens inside SetSkinName, which would
    // otherwise have nobody to press the button.
    platform::testing::Dialogs().When("Loaded data is not a packed skin file").Press("OK");
    manager->SetSkinName("bad");
    // F gets one command per round, so its entries alone give the order of the rounds.
    std::vector<uint16_t> codes;
    for (const Arrival& a : arrivals)
        if (a.who == "F")
            codes.push_back(a.code);
    // No SCMD_SKINREMOVED appears: the failed load goes straight to the closing rounds, and the
    // name falls back from "bad" to "s".
    EXPECT_EQ(codes, (std::vector<uint16_t>{skin::SCMD_SKINLOADED, skin::SCMD_STOPFADE, skin::SCMD_REFRESH}));
    EXPECT_EQ(manager->SkinName(), "s");
}

} // namespace
