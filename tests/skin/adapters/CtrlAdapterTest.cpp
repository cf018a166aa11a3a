// A skinned form's child-control adapter: which controls get an adapter of which kind, what is skipped, what
// labels become, and how items are found dead, removed and freed. The adapters here are test adapters that
// record their kind, so every row of the registry can be told apart.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/PlatformTest.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "skin/adapters/acAdapterRegistry.h"
#include "skin/adapters/acSBUtils.h"
#include "skin/adapters/acSBUtils_Edit.h"
#include "skin/adapters/acSBUtils_Panel.h"
#include "skin/adapters/acSBUtils_Small.h"
#include "skin/adapters/acSBUtils_Static.h"
#include "skin/core/sMessages.h"
#include "skin/core/sSkinManager.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/forms/sSkinProvider_CtrlAdapter.h"
#include "tests/skin/kit/AdapterKit.h"

namespace {

using skin::TacAdapterRequest;
using skin::TacCtrlAdapter;

// A message number from the private range, so that a control gets it only when a test sends it.
constexpr UINT ProbeMsg = WM_USER + 7;

// The class every list of a test names. Notes the probe messages it gets.
class TAdaptee : public vcl::TCustomControl {
    VCL_CLASS(TAdaptee, vcl::TCustomControl)
public:
    explicit TAdaptee(vcl::TComponent* AOwner) : vcl::TCustomControl(AOwner) {}
    // Shared by all instances and not emptied between tests, so a test has to clear it before it
    // sends probes. The order of the names is the order of delivery.
    static inline std::vector<std::string> probed;

protected:
    void WndProc(vcl::TMessage& Message) override {
        if (Message.Msg == ProbeMsg)
            probed.push_back(Name());
        vcl::TCustomControl::WndProc(Message);
    }
};

// Listed too, but skinned by its own class.
class TSelfSkinned : public vcl::TCustomControl {
    VCL_CLASS(TSelfSkinned, vcl::TCustomControl)
public:
    explicit TSelfSkinned(vcl::TComponent* AOwner) : vcl::TCustomControl(AOwner) {}

protected:
    void WndProc(vcl::TMessage& Message) override {
        // The command travels in the high word of wParam. The method returns at once, so the base
        // class can't overwrite the answer 1 that tells the walk to leave this control alone.
        if (Message.Msg == skin::SM_ALPHACMD && vcl::WParamHi(Message) == skin::SCMD_ISSKINNED) {
            Message.Result = 1;
            return;
        }
        vcl::TCustomControl::WndProc(Message);
    }
};

// What the test adapters tell about themselves.
struct AdapterLog {
    std::vector<std::string> freed; // control names, in the order their adapters went
};

// Stands in for a real adapter and keeps what the registry row and the request gave it, so a test
// can tell which list and which section led to it.
class TKindAdapter : public skin::TacMainWnd {
public:
    TKindAdapter(int AKind, const TacAdapterRequest& R, AdapterLog& Log)
        : TacMainWnd(R.Handle, R.Section, R.Manager, R.SkinData), Kind(AKind), Section(R.Section),
          name_(R.Control->Name()), log_(Log) {}
    // Writes to the fixture's log while it dies, so the log has to outlive every adapter.
    ~TKindAdapter() override { log_.freed.push_back(name_); }
    int Kind;
    vcl::AnsiString Section;

private:
    // A copy, because the adapter may go while its control is being destroyed and the name could
    // no longer be asked for then.
    std::string name_;
    AdapterLog& log_;
};

// Keeps the registry as the start-up left it, whatever a test puts in.
class RegistrySnapshot {
public:
    RegistrySnapshot() {
        // Rows without a creator are kept as empty ones and are put back empty by the destructor.
        for (int k = 0; k < skin::AdapterKindCount; ++k)
            rows_[size_t(k)] = skin::AdapterCreator(k);
    }
    ~RegistrySnapshot() {
        for (int k = 0; k < skin::AdapterKindCount; ++k)
            skin::RegisterAdapterCreator(k, rows_[size_t(k)]);
    }

private:
    std::array<skin::TacAdapterCreator, skin::AdapterKindCount> rows_;
};

class CtrlAdapterTest : public platform::testing::PlatformTest {
protected:
    // The order matters: the registry is saved before test creators replace its rows, the lists
    // are emptied before the form exists, and the form has its window before the provider is made.
    // Tests thus start with a skinned form on which no class is listed.
    void SetUp() override {
        PlatformTest::SetUp();
        skin::ResetAdapterState();
        skinKit = std::make_unique<adaptertest::AdapterSkin>();
        registry = std::make_unique<RegistrySnapshot>();
        // Test adapters in every row but the speed buttons'.
        for (int k = 0; UseTestAdapters && k < skin::akSpeedButton; ++k)
            skin::RegisterAdapterCreator(k, [this, k](const TacAdapterRequest& R) {
                // The creator holds a pointer to this fixture, so it may not stay registered after
                // the test; resetting the snapshot in TearDown puts the former row back.
                return skin::NewAdapter<TKindAdapter>(R.Repaint, k, R, log);
            });
        // One row is emptied on purpose, so that a class listed for a kind without a creator can
        // be tested too.
        if (UseTestAdapters)
            skin::UnregisterAdapterCreator(skin::akSpeedButton);
        // No row has the number -1, so this blanks every list.
        ListOnly(-1, "");
        form = new vcl::TForm(nullptr, 0);
        form->SetBounds(20, 20, 300, 200);
        form->HandleNeeded();
        // Not deleted by name anywhere: TearDown deletes only the form, which was given as its
        // owner.
        provider = new skin::TsSkinProvider(form);
        // The adapters' skin has no form section: the form is skinned by a section it has.
        provider->SkinData()->SetSkinSection("PANEL");
        ASSERT_TRUE(provider->Skinned());
    }
    void TearDown() override {
        // The form goes first, while the log, the registry and the skin still exist, since
        // adapters freed with it write to the log. The registry is restored before the skin is
        // dropped.
        delete form;
        form = nullptr;
        vcl::DoneApplication();
        registry.reset();
        skinKit.reset();
        PlatformTest::TearDown();
    }

    skin::TsSkinManager* Manager() const { return skinKit->Manager(); }
    // Every list empty but Kind's, which holds Names (one per line); Kind -1: all empty.
    void ListOnly(int Kind, const char* Names) {
        // An emptied list holds a single space, a text that names no class.
        for (int k = 0; k < skin::AdapterKindCount; ++k)
            Manager()->ThirdParty()->SetItem(k, k == Kind ? Names : " ");
        // New texts are followed by this call before a walk is made; a test that sets items
        // directly has to make it too.
        Manager()->UpdateThirdPartyLists(true);
    }
    // The form owns the control even when Parent is another control, so ownership and parenthood
    // can differ. The window is made at once, because tests look adapters up by window handle.
    template <class T> T* Add(const char* Name, vcl::TWinControl* Parent = nullptr) {
        auto* c = new T(form);
        c->SetName(Name);
        c->SetParent(Parent ? Parent : form);
        c->HandleNeeded();
        return c;
    }
    vcl::TLabel* AddLabel(const char* Name, int32_t Tag = 0) {
        auto* label = new vcl::TLabel(form);
        label->SetName(Name);
        label->SetTag(Tag);
        label->SetParent(form);
        // Opaque and red are the opposite of what the walk sets, so a label that was passed over
        // can be told from one that was changed.
        label->SetTransparent(false);
        label->Font()->SetColor(vcl::clRed);
        return label;
    }
    // The pointer is read after the attaching, which may have made the adapter. It is dead after
    // ReleaseAdapters, so a test that releases has to walk again and take the new one.
    TacCtrlAdapter* Walk() {
        provider->AttachAdapters();
        return provider->ControlAdapter;
    }
    // Gives null for a missing item and also for one whose adapter isn't a test adapter, so the
    // result is checked before use where that is in doubt.
    static TKindAdapter* AdapterOf(skin::TacAdapterItem* Item) {
        return Item ? dynamic_cast<TKindAdapter*>(Item->ScrollWnd.get()) : nullptr;
    }
    // Follows the order of the item list itself, which lets a test check order and content in one
    // comparison. Needs a control adapter to exist.
    std::vector<std::string> ItemNames() const {
        std::vector<std::string> names;
        for (const auto& item : provider->ControlAdapter->AdaptedItems)
            names.push_back(item->Control->Name());
        return names;
    }

    // Read inside SetUp, so a derived fixture has to change it before calling the base SetUp.
    bool UseTestAdapters = true; // false: the rows the adapter units filled at start-up
    // Declared before the skin and the registry, so it is destroyed after them.
    AdapterLog log;
    std::unique_ptr<adaptertest::AdapterSkin> skinKit;
    std::unique_ptr<RegistrySnapshot> registry;
    vcl::TForm* form = nullptr;
    skin::TsSkinProvider* provider = nullptr;
};

TEST_F(CtrlAdapterTest, EveryListGivesTheAdapterOfItsRow_AnEmptyRowNone) {
    // Each round lists the same class for one kind only. The kind number that the creator captured
    // then proves that the walk used that very row.
    for (int kind = 0; kind < skin::AdapterKindCount; ++kind) {
        SCOPED_TRACE(kind);
        ListOnly(kind, "TAdaptee");
        auto* control = Add<TAdaptee>("Adaptee");
        TacCtrlAdapter* adapter = Walk();
        ASSERT_NE(adapter, nullptr);
        if (kind == skin::akSpeedButton) {
            EXPECT_EQ(adapter->Count(), 0) << "an empty row leaves no item";
            EXPECT_EQ(skin::FindAdapter(control->Handle()), nullptr);
        } else {
            ASSERT_EQ(adapter->Count(), 1);
            TKindAdapter* made = AdapterOf(adapter->Items(0));
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(made->Kind, kind);
            // The item and the window lookup have to lead to the same adapter object.
            EXPECT_EQ(skin::FindAdapter(control->Handle()), made);
            EXPECT_EQ(adapter->Items(0)->SkinData->KindCode(), skin::AdaptedKindCode);
            EXPECT_EQ(adapter->Items(0)->SkinData->HostControl(), control);
            // With one item, 1 is the first index past the end; both it and -1 give null instead
            // of failing.
            EXPECT_EQ(adapter->Items(1), nullptr);
            EXPECT_EQ(adapter->Items(-1), nullptr);
        }
        // The control goes before the adapters are released, and the next round makes a new one
        // under the same name, so no item or window is carried over.
        delete control;
        provider->ReleaseAdapters();
    }
}

// One signature for all adapter types, so the table below can hold a pointer to each instance.
template <class T> bool Is(skin::TacMainWnd* Adapter) {
    return dynamic_cast<T*>(Adapter) != nullptr;
}

class CtrlAdapterRowsTest : public CtrlAdapterTest {
protected:
    void SetUp() override {
        // Has to come before the base SetUp, which would otherwise put test adapters over the rows
        // that are to be checked.
        UseTestAdapters = false;
        CtrlAdapterTest::SetUp();
    }
};

TEST_F(CtrlAdapterRowsTest, TheAdapterUnitsFillTheirRows) {
    struct Row {
        int kind;
        bool (*is)(skin::TacMainWnd*);
        const char* adapter;
    };
    const Row rows[] = {
        {skin::akEdit, &Is<skin::TacEditWnd>, "TacEditWnd"},
        {skin::akButton, &Is<skin::TacBtnWnd>, "TacBtnWnd"},
        {skin::akBitBtn, &Is<skin::TacBitBtnWnd>, "TacBitBtnWnd"},
        {skin::akCheckBox, &Is<skin::TacCheckBoxWnd>, "TacCheckBoxWnd"},
        {skin::akComboBox, &Is<skin::TacComboBoxWnd>, "TacComboBoxWnd"},
        {skin::akGrid, &Is<skin::TacGridWnd>, "TacGridWnd"},
        {skin::akGroupBox, &Is<skin::TacGroupBoxWnd>, "TacGroupBoxWnd"},
        {skin::akListView, &Is<skin::TacListViewWnd>, "TacListViewWnd"},
        {skin::akPanel, &Is<skin::TacPanelWnd>, "TacPanelWnd"},
        {skin::akTreeView, &Is<skin::TacTreeViewWnd>, "TacTreeViewWnd"},
        {skin::akGridEh, &Is<skin::TacGridEhWnd>, "TacGridEhWnd"},
        {skin::akVirtualTree, &Is<skin::TacVirtualTreeViewWnd>, "TacVirtualTreeViewWnd"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.adapter);
        ListOnly(row.kind, "TAdaptee");
        auto* control = Add<TAdaptee>("Adaptee");
        TacCtrlAdapter* adapter = Walk();
        ASSERT_EQ(adapter->Count(), 1);
        // Looked up through the window rather than the item, so it also shows that the adapter was
        // attached.
        EXPECT_TRUE(row.is(skin::FindAdapter(control->Handle())));
        delete control;
        provider->ReleaseAdapters();
    }
    // Rows of adapters not built in this system stay empty: their lists adapt nothing.
    for (int kind : {skin::akWWEdit, skin::akPageControl, skin::akTabControl, skin::akToolBar,
                     skin::akStatusBar, skin::akSpeedButton}) {
        SCOPED_TRACE(kind);
        // An empty row gives an empty creator, which tests as false. The walk below still yields a
        // control adapter, but one without items.
        EXPECT_FALSE(skin::AdapterCreator(kind));
        ListOnly(kind, "TAdaptee");
        auto* control = Add<TAdaptee>("Adaptee");
        EXPECT_EQ(Walk()->Count(), 0);
        delete control;
    }
}

TEST_F(CtrlAdapterTest, FirstListNamingTheClassWins_AndLaterNamesOfAListCount) {
    // The class is the second name in the panel list and the only one in the tree view list. The
    // panel row wins, so names after the first are read, and a control listed twice still gets one
    // adapter.
    Manager()->ThirdParty()->SetItem(skin::akPanel, "TOther\r\nTAdaptee");
    Manager()->ThirdParty()->SetItem(skin::akTreeView, "TAdaptee");
    Manager()->UpdateThirdPartyLists(true);
    Add<TAdaptee>("Adaptee");
    TacCtrlAdapter* adapter = Walk();
    ASSERT_EQ(adapter->Count(), 1);
    EXPECT_EQ(AdapterOf(adapter->Items(0))->Kind, skin::akPanel);
}

// Each case keeps the control as it is: no item, no adapter on its window.
TEST_F(CtrlAdapterTest, SkippedControls) {
    struct Case {
        const char* what;
        const char* list;
        bool selfSkinned;
        int32_t tag;
        bool veto;
    };
    // The list names a control's class or nearly does in each row, so a control left alone is due
    // to the one condition the row describes. The second row lists both classes, though only the
    // plain one is made.
    const Case cases[] = {
        {"letter case differs", "tadaptee", false, 0, false},
        {"tag -98", "TAdaptee\r\nTSelfSkinned", false, -98, false},
        {"skinned by its class", "TSelfSkinned", true, 0, false},
        {"OnSkinItem refuses", "TAdaptee", false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListOnly(skin::akButton, c.list);
        // Set anew in each round, since it refers to that round's case. Without a veto it leaves
        // the offered value as it came.
        provider->OnSkinItem = [&c](vcl::TComponent*, bool& CanBeAdded, vcl::AnsiString&) {
            if (c.veto)
                CanBeAdded = false;
        };
        // The casts give both branches one type; the two pointers would otherwise have no common
        // one.
        vcl::TWinControl* control = c.selfSkinned ? static_cast<vcl::TWinControl*>(Add<TSelfSkinned>("Ctl"))
                                                  : static_cast<vcl::TWinControl*>(Add<TAdaptee>("Ctl"));
        control->SetTag(c.tag);
        // The tag is set before the walk, since it is read when the control is considered, not
        // when it is created.
        TacCtrlAdapter* adapter = Walk();
        EXPECT_EQ(adapter->Count(), 0);
        EXPECT_EQ(skin::FindAdapter(control->Handle()), nullptr);
        // Asked one by one, the answer is the same.
        adapter->AddNewItem(control);
        EXPECT_EQ(adapter->Count(), 0);
        delete control;
        provider->ReleaseAdapters();
    }
}

TEST_F(CtrlAdapterTest, OnSkinItemChoosesTheSection) {
    ListOnly(skin::akButton, "TAdaptee");
    std::vector<vcl::AnsiString> offered;
    provider->OnSkinItem = [&](vcl::TComponent*, bool&, vcl::AnsiString& Section) {
        // Noted before it is changed, so the list holds what the adapter offered and not what the
        // handler answered.
        offered.push_back(Section);
        Section = "PANEL";
    };
    Add<TAdaptee>("Adaptee");
    TacCtrlAdapter* adapter = Walk();
    ASSERT_EQ(adapter->Count(), 1);
    // The handler's choice has to reach both places: the item's skin data and the request from
    // which the adapter was built.
    EXPECT_EQ(adapter->Items(0)->SkinData->SkinSection(), "PANEL");
    EXPECT_EQ(AdapterOf(adapter->Items(0))->Section, "PANEL");
    ASSERT_FALSE(offered.empty());
    // Only the last offer is compared, so the test doesn't depend on how often the handler was
    // asked.
    EXPECT_EQ(offered.back(), "");

    // A single control gets the adapter's default section offered.
    adapter->DefaultSection = "BUTTON";
    auto* second = Add<TAdaptee>("Second");
    // Goes past the walk, and so starts from DefaultSection where the walk offered an empty
    // section.
    adapter->AddNewItem(second);
    EXPECT_EQ(offered.back(), "BUTTON");
}

TEST_F(CtrlAdapterTest, LabelsTurnTransparentInTheSkinsFontColour_ButNotTagged) {
    ListOnly(skin::akButton, "TAdaptee");
    vcl::TLabel* plain = AddLabel("Plain");
    vcl::TLabel* tagged = AddLabel("Tagged", -98);
    // No control of the listed class is on the form; the labels are changed by the walk itself and
    // get no item here.
    Walk();
    EXPECT_TRUE(plain->Transparent());
    EXPECT_EQ(plain->Font()->Color(), adaptertest::GlobalFontColor);
    EXPECT_FALSE(tagged->Transparent());
    EXPECT_EQ(tagged->Font()->Color(), vcl::clRed);
}

TEST_F(CtrlAdapterTest, WithoutThirdPartyRuleNothingIsAdaptedAndLabelsKeepTheirColours) {
    ListOnly(skin::akButton, "TAdaptee");
    // The class stays listed, but the rules now hold only forms and dialogs, so the list has no
    // effect and the labels are left alone as well.
    Manager()->SetSkinningRules({skin::srStdForms, skin::srStdDialogs});
    auto* control = Add<TAdaptee>("Adaptee");
    vcl::TLabel* label = AddLabel("Label");
    TacCtrlAdapter* adapter = Walk();
    EXPECT_EQ(adapter->Count(), 0);
    EXPECT_EQ(skin::FindAdapter(control->Handle()), nullptr);
    EXPECT_FALSE(label->Transparent());
    EXPECT_EQ(label->Font()->Color(), vcl::clRed);
}

TEST_F(CtrlAdapterTest, ControlsOnPanelsAreReached_AndOneMetByBothWalksHasOneItem) {
    ListOnly(skin::akButton, "TAdaptee");
    auto* panel = Add<vcl::TPanel>("Panel");
    // Owned by the form (a component of the root) and a child of the panel (a child of a child).
    Add<TAdaptee>("Inner", panel);
    Add<TAdaptee>("Outer");
    TacCtrlAdapter* adapter = Walk();
    // Inner can be met twice, as a component of the form and as a child of the panel. A second
    // item for it would show up here as a repeated name.
    EXPECT_EQ(ItemNames(), (std::vector<std::string>{"Inner", "Outer"}));
    // Walking again adds nothing.
    provider->ReattachControls();
    EXPECT_EQ(adapter->Count(), 2);
}

TEST_F(CtrlAdapterTest, DeadItemsGoInOrder_RemoveByIndexSwapsTheLastIn) {
    ListOnly(skin::akButton, "TAdaptee");
    std::vector<TAdaptee*> controls;
    for (const char* name : {"A", "B", "C", "D", "E"})
        controls.push_back(Add<TAdaptee>(name));
    TacCtrlAdapter* adapter = Walk();
    ASSERT_EQ(ItemNames(), (std::vector<std::string>{"A", "B", "C", "D", "E"}));

    // B and D detach (as their windows would on WM_DESTROY).
    for (int i : {1, 3})
        skin::DetachAdapterOnce(adapter->Items(i)->ScrollWnd.get(), controls[size_t(i)]->Handle(), false);
    // Removing the dead closes the gaps and keeps the order, unlike RemoveItem, and the adapters
    // are freed from front to back.
    adapter->RemoveDeadItems();
    EXPECT_EQ(ItemNames(), (std::vector<std::string>{"A", "C", "E"}));
    EXPECT_EQ(log.freed, (std::vector<std::string>{"B", "D"}));

    // The last item moves into the freed place: from A, C, E the list becomes E, C. Indexes taken
    // before a removal are therefore not valid after it.
    adapter->RemoveItem(0);
    EXPECT_EQ(ItemNames(), (std::vector<std::string>{"E", "C"}));
    EXPECT_EQ(skin::FindAdapter(controls[0]->Handle()), nullptr) << "A's adapter freed and detached";
    // Two items are left, so 2 is just past the end; like -1 it changes nothing.
    adapter->RemoveItem(2);
    adapter->RemoveItem(-1);
    EXPECT_EQ(ItemNames(), (std::vector<std::string>{"E", "C"}));
}

TEST_F(CtrlAdapterTest, AWalkFindsDetachedItemsDeadAndHooksTheirControlsAgain) {
    ListOnly(skin::akButton, "TAdaptee");
    auto* control = Add<TAdaptee>("A");
    TacCtrlAdapter* adapter = Walk();
    ASSERT_EQ(adapter->Count(), 1);
    // The new window has a new handle that no adapter knows, while the old item is still in the
    // list. The next walk has to drop that item and add a fresh one, so the count stays at 1.
    control->RecreateWnd();
    control->HandleNeeded();
    EXPECT_EQ(skin::FindAdapter(control->Handle()), nullptr);
    provider->ReattachControls();
    ASSERT_EQ(adapter->Count(), 1);
    EXPECT_EQ(skin::FindAdapter(control->Handle()), adapter->Items(0)->ScrollWnd.get());
}

TEST_F(CtrlAdapterTest, BroadcastReachesLiveItemsInOrder) {
    ListOnly(skin::akButton, "TAdaptee");
    std::vector<TAdaptee*> controls;
    for (const char* name : {"A", "B", "C"})
        controls.push_back(Add<TAdaptee>(name));
    TacCtrlAdapter* adapter = Walk();
    // B keeps its item but is no longer attached, so the broadcast has to pass over it without a
    // dead item being removed first.
    skin::DetachAdapterOnce(adapter->Items(1)->ScrollWnd.get(), controls[1]->Handle(), false);
    // Names left by an earlier test would otherwise count as deliveries.
    TAdaptee::probed.clear();
    adapter->Broadcast(ProbeMsg, 0, 0);
    EXPECT_EQ(TAdaptee::probed, (std::vector<std::string>{"A", "C"}));
}

TEST_F(CtrlAdapterTest, ReleasedAdapterFreesItemsLastFirstAndGivesTheControlsBack) {
    ListOnly(skin::akButton, "TAdaptee");
    std::vector<TAdaptee*> controls;
    for (const char* name : {"A", "B", "C"})
        controls.push_back(Add<TAdaptee>(name));
    Walk();
    provider->ReleaseAdapters();
    EXPECT_EQ(provider->ControlAdapter, nullptr);
    // Last first, the reverse of RemoveDeadItems; the controls and their windows live on without
    // adapters.
    EXPECT_EQ(log.freed, (std::vector<std::string>{"C", "B", "A"}));
    for (TAdaptee* c : controls)
        EXPECT_EQ(skin::FindAdapter(c->Handle()), nullptr) << c->Name();
}

TEST_F(CtrlAdapterTest, AFreedControlTakesItsItemWith) {
    ListOnly(skin::akButton, "TAdaptee");
    auto* a = Add<TAdaptee>("A");
    Add<TAdaptee>("B");
    Walk();
    // No walk and no RemoveDeadItems follows: freeing the control alone takes its item and adapter
    // out, and B stays.
    a->Free();
    EXPECT_EQ(ItemNames(), (std::vector<std::string>{"B"}));
    EXPECT_EQ(log.freed, (std::vector<std::string>{"A"}));
}

TEST_F(CtrlAdapterTest, ProviderAddsChangedChildrenAndDropsTheAdapterWithTheSkin) {
    ListOnly(skin::akButton, "TAdaptee");
    // Showing the form is enough to make the control adapter; this test never calls Walk.
    form->Show();
    ASSERT_NE(provider->ControlAdapter, nullptr) << "made when the skinned form shows";
    auto* panel = Add<vcl::TPanel>("Panel");
    auto* late = Add<TAdaptee>("Late", panel);
    auto* inner = new TAdaptee(panel); // owned by the panel: only the child walk of the panel finds it
    inner->SetName("Inner");
    inner->SetParent(panel);
    inner->HandleNeeded();
    // The changed control travels in lParam as a TControl pointer, cast to that type before it
    // becomes a number. Both new controls are found through this one message about their panel.
    SendMessageA(form->Handle(), skin::SM_ALPHACMD, skin::SkinCommandParam(skin::SCMD_CHILDCHANGED),
                 LPARAM(static_cast<vcl::TControl*>(panel)));
    // The panel's components are walked before its children.
    EXPECT_EQ(ItemNames(), (std::vector<std::string>{"Inner", "Late"}));
    ASSERT_NE(skin::FindAdapter(late->Handle()), nullptr);

    // Switching the skin off drops the whole control adapter, while the controls keep their
    // windows.
    Manager()->SetActive(false);
    EXPECT_EQ(provider->ControlAdapter, nullptr);
    EXPECT_EQ(skin::FindAdapter(late->Handle()), nullptr);
}

TEST_F(CtrlAdapterTest, ButtonsOfAPanelOpenedLaterAreAdaptedOnceTheirWindowsExist) {
    ListOnly(skin::akButton, "TAdaptee");
    form->Show();
    platform::testing::RunUntilIdle();
    auto* panel = new vcl::TPanel(form);
    panel->SetName("Panel");
    panel->SetVisible(false);
    panel->SetParent(form);
    std::vector<TAdaptee*> buttons;
    for (const char* name : {"A", "B"}) {
        // Made without HandleNeeded, unlike in Add, because the case needs controls that have no
        // window while their panel is hidden.
        auto* b = new TAdaptee(form);
        b->SetName(name);
        b->SetParent(panel);
        buttons.push_back(b);
    }
    platform::testing::RunUntilIdle();
    // Letting the queue run is not enough by itself: without windows the buttons get no items.
    EXPECT_EQ(provider->ControlAdapter->Count(), 0);
    panel->SetVisible(true);
    // The windows exist as soon as the panel is shown, but the items are checked only after the
    // queue has run, since the walk that adds them is posted.
    ASSERT_TRUE(buttons[0]->HandleAllocated());
    platform::testing::RunUntilIdle();
    EXPECT_EQ(ItemNames(), (std::vector<std::string>{"A", "B"}));
    // No walk is left waiting once the queue is empty.
    EXPECT_FALSE(provider->ControlAdapter->WalkPosted);
}

TEST_F(CtrlAdapterTest, GraphicControlsNeedAHandler) {
    auto* image = new vcl::TImage(form);
    image->SetParent(form);
    TacCtrlAdapter* adapter = Walk();
    // An image has no window, so it goes into GraphItems through its own call and not into the
    // adapted items.
    adapter->AddGraphControl(image);
    EXPECT_TRUE(adapter->GraphItems.empty()) << "no handler is made without a creator";

    struct Handler : skin::TacGraphHandler {
        bool Destroyed() const override { return false; }
    };
    skin::SetGraphHandlerCreator([](skin::TacGraphItem&) { return std::make_unique<Handler>(); });
    // Added twice on purpose: a control that already has an item doesn't get another.
    adapter->AddGraphControl(image);
    adapter->AddGraphControl(image);
    ASSERT_EQ(adapter->GraphItems.size(), 1u);
    EXPECT_EQ(adapter->GraphItems[0]->SkinData->SkinSection(), "SPEEDBUTTON");
    // The creator is shared by the whole program, so it is taken back for the tests that follow.
    // The item already made stays until its control is freed.
    skin::SetGraphHandlerCreator(nullptr);
    image->Free();
    EXPECT_TRUE(adapter->GraphItems.empty());
}

} // namespace
