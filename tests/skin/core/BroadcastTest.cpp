// Broadcasts of the skin command: the order in which a skin change reaches forms, controls and foreign
// windows, receivers that free what the broadcast still walks, and the registry of hooked forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CommandsReceivers.h"
#include "platform/testing/PlatformTest.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "skin/adapters/acDials.h"
#include "skin/core/sMaskData.h"
#include "skin/core/sMessages.h"
#include "skin/core/sVclUtils.h"

namespace {

using skin::testing::CommandLog;
using skin::testing::ControlReceiver;
using skin::testing::WindowReceiver;
using Names = std::vector<std::string>;

// Runs the skin broadcasts over live forms, controls and foreign windows and checks who was told,
// in what order. The fixture puts a receiver in front of each part it builds; a receiver writes
// "name code" into one shared log, and the tests compare that log with the expected lines, where 3
// is the code of the refresh command built here. Receivers can also run an action in the middle of
// a walk, which is how parts get freed or unregistered while the broadcast still holds them. The
// last tests check the form registry and the provider list directly.
vcl::TMessage Refresh() {
    return skin::FillMessageRec(skin::SM_ALPHACMD, skin::SkinCommandParam(skin::SCMD_REFRESH), 0);
}

class Broadcasts : public platform::testing::PlatformTest {
protected:
    // The window class has to exist before a test body makes its first WindowReceiver, whose
    // constructor creates the window.
    void SetUp() override {
        PlatformTest::SetUp();
        WindowReceiver::Register();
    }
    void TearDown() override {
        ClearScene();
        PlatformTest::TearDown();
    }

    // Also runs between the cases of one test, so it must leave nothing that a new scene would
    // trip over. The registry holds raw form pointers and is emptied before the application goes.
    // The log is cleared last, so commands logged during the teardown do not show up in the next
    // case. receivers_ is kept, because controls still point at their receivers while they are
    // destroyed; byName_ keeps its old entries until the next scene overwrites them.
    void ClearScene() {
        skin::HookedForms.clear();
        skin::FreeProviderList();
        vcl::DoneApplication();
        windows_.clear();
        parts.clear();
        log.clear();
    }

    // Attach after the control is built: it replaces WindowProc with the receiver's handler. Name
    // is the key for Free() and Of() as well as the text in the log, so a name used twice leads to
    // the later control and receiver.
    ControlReceiver& Receive(vcl::TControl* Control, const std::string& Name, LRESULT Skinned = 0) {
        receivers_.push_back(std::make_unique<ControlReceiver>(Control, Name, log));
        receivers_.back()->Skinned = Skinned;
        parts[Name] = Control;
        // The raw pointer stays good when receivers_ grows, since the vector moves its unique_ptrs
        // and not the receivers. The control's WindowProc is bound to the same address.
        byName_[Name] = receivers_.back().get();
        return *receivers_.back();
    }
    skin::testing::Receiver& Of(const std::string& Name) { return *byName_.at(Name); }

    // A form of the application, "<Name>", holding a graphic control "<Name>.g" and a skinned windowed
    // control "<Name>.p". A form with a provider answers SCMD_ISSKINNED and is registered.
    vcl::TForm* MakeForm(const std::string& Name, bool Provider) {
        auto* form = new vcl::TForm(vcl::Application, 0);
        // Makes the window now, so the form can be asked by message whether it is skinned. The
        // form without a window has a test of its own.
        form->Handle();
        auto* label = new vcl::TLabel(form);
        label->SetParent(form);
        auto* panel = new vcl::TPanel(form);
        panel->SetParent(form);
        panel->Handle();
        Receive(form, Name, Provider ? 1 : 0);
        Receive(label, Name + ".g");
        Receive(panel, Name + ".p", 1);
        // Registration follows creation, so the registry order is the order of the MakeForm calls.
        if (Provider)
            skin::RegisterSkinnedForm(form);
        return form;
    }

    // A foreign window's provider in ProviderList.
    skin::TacProvider* MakeProvider(const std::string& Name, bool Visible) {
        windows_.push_back(
            std::make_unique<WindowReceiver>(Name, log, WS_POPUP | (Visible ? WS_VISIBLE : 0)));
        byName_[Name] = windows_.back().get();
        skin::CreateProviderList();
        // Made without an owner: it goes either through Free() on its name or with the provider
        // list.
        auto* provider = new skin::TacProvider(nullptr);
        provider->WindowHandle = windows_.back()->Handle;
        skin::ProviderList->push_back(provider);
        parts[Name] = provider;
        return provider;
    }

    // Plain forms A and B, registered forms R and S (made in that order), a visible foreign window P and
    // a hidden one Q with an empty slot between them.
    void BuildScene() {
        // Creation order shows in the expected logs: plain forms are served last made first, B
        // before A, while registered forms keep their order, R before S.
        MakeForm("A", false);
        MakeForm("R", true);
        MakeForm("B", false);
        MakeForm("S", true);
        MakeProvider("P", true);
        // A freed provider leaves such a slot behind, so the walk has to step over it to reach
        // what follows.
        skin::ProviderList->push_back(nullptr);
        MakeProvider("Q", false);
    }

    // Afterwards the entry in parts dangles, and freeing a form takes the controls it owns along:
    // after Free("B") the names "B.g" and "B.p" must not be looked up for use either.
    void Free(const std::string& Name) {
        vcl::TComponent* c = parts.at(Name);
        c->Free();
    }

    // Declared before the receivers, so it is destroyed after them; they keep a pointer to it.
    CommandLog log;
    std::map<std::string, vcl::TComponent*> parts;

private:
    std::vector<std::unique_ptr<ControlReceiver>> receivers_;
    std::vector<std::unique_ptr<WindowReceiver>> windows_;
    std::map<std::string, skin::testing::Receiver*> byName_;
};

TEST_F(Broadcasts, ReachPlainFormsLastMadeFirstThenRegisteredFormsThenVisibleForeignWindows) {
    BuildScene();
    vcl::TMessage m = Refresh();
    skin::BroadcastToForms(m);
    EXPECT_EQ(log, (Names{"B 3", "B.g 3", "B.p 3", "A 3", "A.g 3", "A.p 3", "R 3", "R.g 3", "R.p 3", "S 3",
                          "S.g 3", "S.p 3", "P 3"}));
    // The registered forms were asked, and left to their own walk.
    EXPECT_EQ(skin::SkinCommandCode(Of("S").Received.front().WParam), skin::SCMD_ISSKINNED);

    // The same message goes out again, this time to the registry: A and B drop out, while R, S and
    // the visible window P stay.
    log.clear();
    skin::BroadcastToRegistered(m);
    EXPECT_EQ(log, (Names{"R 3", "R.g 3", "R.p 3", "S 3", "S.g 3", "S.p 3", "P 3"}));
}

// Each case: the receiver that acts the first time it gets the command, what it does, and what the
// broadcast then reached. Nothing freed is touched again (asan), and every survivor is served once.
TEST_F(Broadcasts, ReceiversFreeingOrUnregisteringWhatTheWalkStillHolds) {
    struct Case {
        const char* what;
        const char* actor;
        // Looks its names up in parts when it runs, so the table can be built before a scene
        // exists.
        std::function<void()> action;
        Names expected;
    };
    // A name missing from an expected list was gone or unregistered when its turn came. When B.g
    // frees form B, B.p is lost but the walk goes on with A. When R unregisters itself, R.g and
    // R.p are still served, because the form is already being walked; when R.g unregisters S, S
    // and its children are left out.
    const Case cases[] = {
        {"frees its own form",
         "B.g",
         [&] { Free("B"); },
         {"B 3", "B.g 3", "A 3", "A.g 3", "A.p 3", "R 3", "R.g 3", "R.p 3", "S 3", "S.g 3", "S.p 3", "P 3"}},
        {"frees a form not yet served",
         "B.p",
         [&] { Free("A"); },
         {"B 3", "B.g 3", "B.p 3", "R 3", "R.g 3", "R.p 3", "S 3", "S.g 3", "S.p 3", "P 3"}},
        {"frees a form already served",
         "A.g",
         [&] { Free("B"); },
         {"B 3", "B.g 3", "B.p 3", "A 3", "A.g 3", "A.p 3", "R 3", "R.g 3", "R.p 3", "S 3", "S.g 3", "S.p 3",
          "P 3"}},
        {"frees a sibling",
         "B.g",
         [&] { Free("B.p"); },
         {"B 3", "B.g 3", "A 3", "A.g 3", "A.p 3", "R 3", "R.g 3", "R.p 3", "S 3", "S.g 3", "S.p 3", "P 3"}},
        {"frees its registered form without unregistering it",
         "R.g",
         [&] { Free("R"); },
         {"B 3", "B.g 3", "B.p 3", "A 3", "A.g 3", "A.p 3", "R 3", "R.g 3", "S 3", "S.g 3", "S.p 3", "P 3"}},
        {"frees a registered form not yet served",
         "R.p",
         [&] { Free("S"); },
         {"B 3", "B.g 3", "B.p 3", "A 3", "A.g 3", "A.p 3", "R 3", "R.g 3", "R.p 3", "P 3"}},
        {"unregisters a form not yet served",
         "R.g",
         [&] { skin::UnregisterSkinnedForm(static_cast<vcl::TCustomForm*>(parts.at("S"))); },
         {"B 3", "B.g 3", "B.p 3", "A 3", "A.g 3", "A.p 3", "R 3", "R.g 3", "R.p 3", "P 3"}},
        {"unregisters its own form",
         "R",
         [&] { skin::UnregisterSkinnedForm(static_cast<vcl::TCustomForm*>(parts.at("R"))); },
         {"B 3", "B.g 3", "B.p 3", "A 3", "A.g 3", "A.p 3", "R 3", "R.g 3", "R.p 3", "S 3", "S.g 3", "S.p 3",
          "P 3"}},
        {"frees a foreign window's provider",
         "S.p",
         [&] { Free("P"); },
         {"B 3", "B.g 3", "B.p 3", "A 3", "A.g 3", "A.p 3", "R 3", "R.g 3", "R.p 3", "S 3", "S.g 3",
          "S.p 3"}},
        {"frees the provider list",
         "S.g",
         [&] { skin::FreeProviderList(); },
         {"B 3", "B.g 3", "B.p 3", "A 3", "A.g 3", "A.p 3", "R 3", "R.g 3", "R.p 3", "S 3", "S.g 3",
          "S.p 3"}},
    };
    for (const Case& c : cases) {
        // A fresh scene for each case, since the action has destroyed or unregistered part of the
        // last one.
        BuildScene();
        Of(c.actor).Action = c.action;
        vcl::TMessage m = Refresh();
        skin::BroadcastToForms(m);
        EXPECT_EQ(log, c.expected) << c.what;
        ClearScene();
    }
}

TEST_F(Broadcasts, ControlsGetTheMessageEachTheirWayAndADyingChildIsSkipped) {
    auto* form = new vcl::TForm(vcl::Application, 0);
    form->Handle();
    auto* graphic = new vcl::TLabel(form);
    graphic->SetParent(form);
    auto* skinned = new vcl::TPanel(form); // passes the message on itself
    skinned->SetParent(form);
    skinned->Handle();
    // Sits in the skinned panel and must stay out of the log: the panel gets the command itself,
    // and its receiver stops it there.
    auto* inside = new vcl::TLabel(form);
    inside->SetParent(skinned);
    auto* dying = new vcl::TPanel(form);
    dying->SetParent(form);
    dying->Handle();
    auto* plain = new vcl::TPanel(form); // not skinned: its children are walked
    plain->SetParent(form);
    plain->Handle();
    auto* plainGraphic = new vcl::TLabel(form);
    plainGraphic->SetParent(plain);
    auto* plainSkinned = new vcl::TPanel(form);
    plainSkinned->SetParent(plain);
    plainSkinned->Handle();
    auto* noWindow = new vcl::TPanel(form); // no window yet: by Perform
    noWindow->SetParent(plain);
    Receive(graphic, "graphic");
    Receive(skinned, "skinned", 1);
    Receive(inside, "inside");
    Receive(dying, "dying", 1);
    Receive(plain, "plain");
    Receive(plainGraphic, "plain.graphic");
    Receive(plainSkinned, "plain.skinned", 1);
    Receive(noWindow, "plain.nowindow");
    ASSERT_FALSE(noWindow->HandleAllocated());
    // Set after the scene is complete, so the panel is an ordinary child apart from this flag. It
    // is taken off again before the teardown destroys the panel for real.
    dying->IncludeState(vcl::csDestroying);

    vcl::TMessage m = Refresh();
    skin::BroadcastToControls(form, m);
    dying->ExcludeState(vcl::csDestroying);
    EXPECT_EQ(log,
              (Names{"graphic 3", "skinned 3", "plain.graphic 3", "plain.skinned 3", "plain.nowindow 3"}));
    // Reaching the panel must not create its window as a side effect.
    EXPECT_FALSE(noWindow->HandleAllocated());
    // Only windows are asked whether they are skinned.
    EXPECT_TRUE(Of("graphic").Received.size() == 1 && Of("plain").Received.size() == 1);
}

TEST_F(Broadcasts, AFormWithoutAWindowIsToldWithoutMakingOne) {
    auto* form = new vcl::TForm(vcl::Application, 0);
    auto* label = new vcl::TLabel(form);
    label->SetParent(form);
    Receive(form, "F");
    Receive(label, "F.g");
    auto* loading = new vcl::TForm(vcl::Application, 0);
    Receive(loading, "loading");
    // A form still loading is passed over, so "loading" must not appear in the log.
    loading->IncludeState(vcl::csLoading);
    vcl::TMessage m = Refresh();
    skin::BroadcastToForms(m);
    loading->ExcludeState(vcl::csLoading);
    EXPECT_EQ(log, (Names{"F 3", "F.g 3"}));
    EXPECT_FALSE(form->HandleAllocated());
}

// Removing a form takes out its duplicates too: {f, f, g} without f is {g}. Removing h, which was
// not registered, or removing from an empty registry changes nothing.
TEST_F(Broadcasts, RegistryKeepsTheOthersInOrderAndHasNoEmptySlots) {
    vcl::TForm f(nullptr, 0), g(nullptr, 0), h(nullptr, 0);
    using Forms = std::vector<vcl::TCustomForm*>;
    struct Case {
        Forms before;
        vcl::TCustomForm* removed;
        Forms after;
    };
    const Case cases[] = {
        {{&f, &g}, &f, {&g}},         {{&f}, &f, {}}, {{&f, &g}, &h, {&f, &g}}, {{&f, &f, &g}, &f, {&g}},
        {{&f, &g, &h}, &f, {&g, &h}}, {{}, &f, {}},
    };
    for (const Case& c : cases) {
        skin::HookedForms.clear();
        for (vcl::TCustomForm* form : c.before)
            skin::RegisterSkinnedForm(form);
        // Registering appends without looking for duplicates; {f, f, g} really has three entries
        // here.
        EXPECT_EQ(skin::HookedForms, c.before);
        skin::UnregisterSkinnedForm(c.removed);
        EXPECT_EQ(skin::HookedForms, c.after);
    }
    // The forms live on the stack, so the registry must let go of them before they are destroyed.
    skin::HookedForms.clear();
}

TEST_F(Broadcasts, AFormRegisteredTwiceIsServedOnceAndNoListMeansNoForeignWindows) {
    vcl::TForm* r = MakeForm("R", true);
    // The registry now holds the form in two slots, yet the log below shows one round.
    skin::RegisterSkinnedForm(r);
    ASSERT_EQ(skin::ProviderList, nullptr);
    vcl::TMessage m = Refresh();
    skin::BroadcastToRegistered(m);
    EXPECT_EQ(log, (Names{"R 3", "R.g 3", "R.p 3"}));
}

// The grandchild gets nothing from the broadcast to top. The second window is destroyed by first's
// action before its turn, so the first round logs one line.
TEST_F(Broadcasts, ChildWindowsAreTheDirectChildrenOnly) {
    WindowReceiver top("top", log, WS_POPUP);
    WindowReceiver first("first", log, WS_CHILD, top.Handle);
    WindowReceiver grandchild("grandchild", log, WS_CHILD, first.Handle);
    WindowReceiver second("second", log, WS_CHILD, top.Handle);
    // A receiver that destroys a window not yet served.
    first.Action = [&] { DestroyWindow(second.Handle); };
    vcl::TMessage m = Refresh();
    skin::BroadcastToChildWindows(top.Handle, m);
    EXPECT_EQ(log, (Names{"first 3"}));

    log.clear();
    WindowReceiver third("third", log, WS_CHILD, top.Handle);
    // The action of first has already fired and does not run again, so this round reaches first
    // and the new third. The call with a null window after it adds nothing.
    skin::BroadcastToChildWindows(top.Handle, m);
    skin::BroadcastToChildWindows(nullptr, m);
    EXPECT_EQ(log, (Names{"first 3", "third 3"}));
}

// Counts destructions in the test's own counter, which must outlive the provider.
class CountedProvider : public skin::TacProvider {
public:
    explicit CountedProvider(int& Freed) : TacProvider(nullptr), freed_(Freed) {}
    ~CountedProvider() override { ++freed_; }

private:
    int& freed_;
};

TEST_F(Broadcasts, ProviderListFreesEveryProviderAndAFreedProviderLeavesAnEmptySlot) {
    int freed = 0;
    skin::CreateProviderList();
    auto* first = new CountedProvider(freed);
    auto* second = new CountedProvider(freed);
    // An empty slot and a duplicate on purpose: the list must skip the one and must not delete the
    // other twice.
    skin::ProviderList->assign({first, nullptr, second, first});
    skin::CreateProviderList(); // an existing list stays
    ASSERT_EQ(skin::ProviderList->size(), 4u);

    // The destructor empties the provider's slot instead of erasing it, so the list keeps its four
    // entries and a walk by index stays in step.
    second->Free();
    EXPECT_EQ(*skin::ProviderList, (std::vector<skin::TacProvider*>{first, nullptr, nullptr, first}));
    skin::FreeProviderList();
    EXPECT_EQ(skin::ProviderList, nullptr);
    // One by its own Free(), one by the list, although first stood in it twice.
    EXPECT_EQ(freed, 2);
    // Freeing when there is no list must do nothing.
    skin::FreeProviderList();
    EXPECT_TRUE(skin::MenuAdapters.empty());
}

} // namespace
