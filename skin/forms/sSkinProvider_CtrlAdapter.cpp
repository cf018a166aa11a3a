/*
 * Finds the controls on a form that the skin can adapt and keeps an item with skin data and a hook
 * or drawing handler for each. AttachAllControls walks owned components and child controls level
 * by level, IsAdaptable chooses among them, and AttachControl builds the item, whose DoHook calls
 * the creator for the control's class. Labels get no item and are only made transparent. A watch
 * component hears of freed controls, upon which ForgetControl drops their items. Two flags in the
 * shared AdapterState mark a walk in progress and a teardown.
 */
#include "skin/forms/sSkinProvider_CtrlAdapter.h"

#include <algorithm>
#include <utility>

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "skin/adapters/acSBUtils.h"
#include "skin/core/sMessages.h"
#include "skin/core/sSkinManager.h"
#include "skin/core/sVclUtils.h"
#include "skin/forms/sSkinProvider.h"

namespace skin {

namespace {

// Controls with this tag are never skinned.
constexpr int32_t NoSkinTag = -98;

// Built at the first call, so a creator can be set even while other static objects are still being
// initialized.
TacGraphHandlerCreator& GraphHandlerCreator() {
    static TacGraphHandlerCreator creator;
    return creator;
}

// A nonzero answer means the control draws its own skin and must not get an adapter on top.
bool SkinnedByItself(vcl::TControl* Control) {
    return QuerySkinCommand(Control, SCMD_ISSKINNED) != 0;
}

bool Destroying(const vcl::TComponent* Component) {
    return Component->ComponentState().Contains(vcl::csDestroying);
}

// Sets a flag of the process-wide adapter state for a scope and gives it its value back.
class FlagScope {
public:
    // The old value is saved before the new one is written. Nested scopes therefore give back the
    // outer scope's value, not simply false.
    FlagScope(bool& Flag, bool Value) : flag_(Flag), previous_(Flag) { flag_ = Value; }
    ~FlagScope() { flag_ = previous_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
    bool previous_;
};

// A label shows the form's skin through itself, in the skin's font colour.
void MakeLabelSeeThrough(vcl::TCustomLabel* Label) {
    Label->SetTransparent(true);
    if (DefaultManager)
        Label->Font()->SetColor(DefaultManager->GetGlobalFontColor());
}

// True only for a TWinControl with a window and a parent; WalkLevel's static_cast depends on this.
bool ReadyForWalk(vcl::TComponent* Component) {
    auto* control = dynamic_cast<vcl::TWinControl*>(Component);
    return control && control->HandleAllocated() && control->Parent();
}

} // namespace

// The first list that holds the name decides, so a class in two lists gets the lower kind. No
// manager and an unlisted class both give -1.
int AdapterKindOf(TsSkinManager* Manager, const vcl::AnsiString& ClassName) {
    if (!Manager)
        return -1;
    for (int kind = 0; kind < ThirdPartyList::Count; ++kind) {
        const vcl::TStringList& list = Manager->ThirdLists(kind);
        for (int i = 0; i < list.Count(); ++i)
            if (list.Strings(i) == ClassName) // exact: letter case matters
                return kind;
    }
    return -1;
}

// An empty Creator turns new graphic items off: DoHook then sets no handler and AddGraphControl
// keeps nothing. Existing items keep the handler they have.
void SetGraphHandlerCreator(TacGraphHandlerCreator Creator) {
    GraphHandlerCreator() = std::move(Creator);
}

// ---- TacAdapterItem ----

TacAdapterItem::TacAdapterItem(TacCtrlAdapter* AOwner) : Owner(AOwner) {}

// The adapter goes first, because its request carried a bare pointer to SkinData.
TacAdapterItem::~TacAdapterItem() {
    DropAdapter();
    SkinData.reset();
}

void TacAdapterItem::DescribeClass(vcl::TClassBuilder<TacAdapterItem>&) {}

// True for an item that never got an adapter as well as for one whose window has gone.
bool TacAdapterItem::Dead() const {
    return !ScrollWnd || ScrollWnd->Destroyed;
}

void TacAdapterItem::DropAdapter() {
    ScrollWnd.reset();
}

void TacAdapterItem::DoHook(vcl::TWinControl* AControl) {
    if (!AControl || AControl->Tag() == NoSkinTag || !AControl->HandleAllocated() || !AControl->Parent() ||
        SkinnedByItself(AControl))
        return;
    Control = AControl;
    // A control met again may be a new one at the old address: its state starts afresh.
    if (!SkinData || SkinData->HostControl() != AControl) {
        // The section outlives the exchange of the skin data, so a control hooked again keeps its
        // look.
        const vcl::AnsiString section = SkinData ? SkinData->SkinSection() : vcl::AnsiString();
        SkinData = std::make_unique<TsCommonData>(AControl, AdaptedKindCode);
        if (!section.empty())
            SkinData->SetSkinSection(section);
    }
    TsSkinManager* manager = Owner->Provider()->SkinData()->SkinManager();
    const int kind = AdapterKindOf(manager, AControl->ClassName());
    // With no creator for this kind, ScrollWnd stays as it was; on a new item that is null, which
    // AttachControl takes as a failed hook.
    const TacAdapterCreator& create = AdapterCreator(kind);
    if (!create)
        return;
    TacAdapterRequest request;
    request.Control = AControl;
    request.Handle = AControl->Handle();
    request.Repaint = true;
    request.Section = SkinData->SkinSection();
    request.Manager = manager;
    // Not owned by the adapter: the item must keep SkinData alive for as long as ScrollWnd exists.
    request.SkinData = SkinData.get();
    ScrollWnd = create(request);
}

// ---- TacGraphItem ----

TacGraphItem::TacGraphItem(TacCtrlAdapter* AOwner) : Owner(AOwner) {}

// The handler was made from this item and may use its SkinData, so it goes first.
TacGraphItem::~TacGraphItem() {
    Handler.reset();
    SkinData.reset();
}

void TacGraphItem::DescribeClass(vcl::TClassBuilder<TacGraphItem>&) {}

void TacGraphItem::DoHook(vcl::TControl* AControl) {
    if (!AControl || AControl->Tag() == NoSkinTag)
        return;
    // Without a creator Handler stays as it was, and AddGraphControl throws a new item without one
    // away.
    Control = AControl;
    if (const TacGraphHandlerCreator& create = GraphHandlerCreator())
        Handler = create(*this);
}

// ---- TacCtrlAdapter ----

// Hears of adapted controls being freed, so no item outlives its control.
class TacCtrlAdapter::TControlWatch : public vcl::TComponent {
public:
    // Has no owner: the adapter's unique_ptr alone frees it.
    explicit TControlWatch(TacCtrlAdapter& Adapter) : vcl::TComponent(nullptr), adapter_(Adapter) {}
    void Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) override {
        vcl::TComponent::Notification(AComponent, Operation);
        if (Operation == vcl::opRemove)
            adapter_.ForgetControl(AComponent);
    }

private:
    TacCtrlAdapter& adapter_;
};

TacCtrlAdapter::TacCtrlAdapter(TsSkinProvider* AProvider)
    : provider_(AProvider), watch_(std::make_unique<TControlWatch>(*this)) {}

TacCtrlAdapter::~TacCtrlAdapter() {
    bool& busy = AdapterState().CtrlDestroying;
    // While the form itself goes, its windows go with it: nothing needs unhooking. A provider freed on its
    // own leaves live controls behind, which must get their procedures back.
    vcl::TCustomForm* form = provider_ ? provider_->Form() : nullptr;
    // Stays true if it already was, and turns true if there is no form or the form is being
    // destroyed. For a provider freed from a living form it is false, so the adapters unhook.
    FlagScope clearing(busy, busy || !form || Destroying(form));
    RemoveDeadItems();
    while (!AdaptedItems.empty())
        AdaptedItems.pop_back();
    GraphItems.clear();
    // Goes last, while both lists still exist, since its Notification reaches into them.
    watch_.reset();
}

void TacCtrlAdapter::DescribeClass(vcl::TClassBuilder<TacCtrlAdapter>&) {}

TacAdapterItem* TacCtrlAdapter::Items(int Index) const {
    return Index >= 0 && Index < Count() ? AdaptedItems[size_t(Index)].get() : nullptr;
}

TacAdapterItem* TacCtrlAdapter::ItemOf(const vcl::TControl* Control) const {
    for (const auto& item : AdaptedItems)
        if (item->Control == Control)
            return item.get();
    return nullptr;
}

// Section works both ways: the handler sees the proposed section and may replace it. Without a
// handler every item is accepted and the section stays.
bool TacCtrlAdapter::AskProvider(vcl::TComponent* Item, vcl::AnsiString& Section) const {
    bool canBeAdded = true;
    if (provider_ && provider_->OnSkinItem)
        provider_->OnSkinItem(Item, canBeAdded, Section);
    return canBeAdded;
}

bool TacCtrlAdapter::IsAdaptable(vcl::TControl* Control) {
    if (!Control || Control->Tag() == NoSkinTag)
        return false;
    auto* windowed = dynamic_cast<vcl::TWinControl*>(Control);
    if (windowed && (!windowed->HandleAllocated() || SkinnedByItself(windowed)))
        return false;
    // Labels have no window, so they must be accepted before the test below turns such controls
    // away. OnSkinItem is asked about them here; for windowed controls AttachControl asks.
    if (dynamic_cast<vcl::TCustomLabel*>(Control)) {
        vcl::AnsiString section;
        return AskProvider(Control, section);
    }
    if (!windowed)
        return false;
    TsSkinManager* manager = provider_ ? provider_->SkinData()->SkinManager() : nullptr;
    return AdapterKindOf(manager, Control->ClassName()) >= 0;
}

void TacCtrlAdapter::AddNewItem(vcl::TWinControl* Control) {
    AttachControl(Control, DefaultSection);
}

// Asks to be told when Control is freed; without this its item would keep a dangling pointer.
void TacCtrlAdapter::Watch(vcl::TControl* Control) {
    Control->FreeNotification(watch_.get());
}

void TacCtrlAdapter::AttachControl(vcl::TWinControl* Control, const vcl::AnsiString& Section) {
    if (!Control || Control->Tag() == NoSkinTag || !Control->Parent() || SkinnedByItself(Control))
        return;
    vcl::AnsiString section = Section;
    if (!AskProvider(Control, section))
        return;
    TacAdapterItem* item = ItemOf(Control);
    const bool isNew = !item;
    if (isNew) {
        // Items are held by pointer, so item stays valid even if the list grows during DoHook.
        AdaptedItems.push_back(std::make_unique<TacAdapterItem>(this));
        item = AdaptedItems.back().get();
        item->Control = Control;
        item->SkinData = std::make_unique<TsCommonData>(Control, AdaptedKindCode);
        Watch(Control);
    }
    // Set before DoHook, which copies the section into its request. An item already present takes
    // the new section too.
    item->SkinData->SetSkinSection(section);
    if (!isNew) {
        // A live item stays as it is; one whose window went (a recreated control) hooks again.
        if (item->ScrollWnd && item->ScrollWnd->Destroyed) {
            item->DropAdapter();
            if (Control->Parent())
                item->DoHook(Control);
        }
        return;
    }
    item->DoHook(Control);
    if (!item->ScrollWnd) {
        // Looked up again instead of popping the last one, since hooking may have added items
        // behind it.
        auto found = std::find_if(AdaptedItems.begin(), AdaptedItems.end(),
                                  [item](const auto& p) { return p.get() == item; });
        AdaptedItems.erase(found);
    }
}

void TacCtrlAdapter::AddGraphControl(vcl::TControl* Control) {
    if (!Control || Control->Tag() == NoSkinTag || !Control->Parent() || SkinnedByItself(Control))
        return;
    vcl::AnsiString section = "SPEEDBUTTON";
    if (!AskProvider(Control, section))
        return;
    // A control added twice keeps its first item; the second call changes nothing.
    for (const auto& graph : GraphItems)
        if (graph->Control == Control)
            return;
    auto item = std::make_unique<TacGraphItem>(this);
    item->Control = Control;
    item->SkinData = std::make_unique<TsCommonData>(Control, AdaptedKindCode);
    item->SkinData->SetSkinSection(section);
    item->DoHook(Control);
    // The item is still outside the list here, so returning frees it, and the control was never
    // watched.
    if (!item->Handler)
        return;
    Watch(Control);
    GraphItems.push_back(std::move(item));
}

void TacCtrlAdapter::RemoveItem(int Index) {
    if (Index < 0 || Index >= Count())
        return;
    // The last item fills the gap, so the order is not kept: removing index 1 of four puts item 3
    // there and leaves three. For the last index the pointer moves onto itself, which unique_ptr
    // survives.
    AdaptedItems[size_t(Index)] = std::move(AdaptedItems.back());
    AdaptedItems.pop_back();
}

void TacCtrlAdapter::RemoveDeadItems() {
    std::erase_if(AdaptedItems, [](const auto& item) { return item->Dead(); });
    std::erase_if(GraphItems, [](const auto& item) { return item->Dead(); });
}

void TacCtrlAdapter::ForgetControl(vcl::TComponent* Control) {
    // Its window has gone before it: freed, its adapter has detached already; deleted outright, the window
    // went without a message, and the half-destroyed control must not be touched again.
    for (const auto& item : AdaptedItems)
        if (item->Control == Control && item->ScrollWnd)
            item->ScrollWnd->Destroyed = true;
    // Tells the adapters not to unhook while they are freed. The old value comes back afterwards,
    // so a teardown already running stays marked.
    FlagScope quiet(AdapterState().CtrlDestroying, true);
    std::erase_if(AdaptedItems, [Control](const auto& item) { return item->Control == Control; });
    std::erase_if(GraphItems, [Control](const auto& item) { return item->Control == Control; });
}

void TacCtrlAdapter::Broadcast(UINT Msg, WPARAM WParam, LPARAM LParam) {
    // A receiver may change the list: the windows are taken first.
    std::vector<HWND> targets;
    // Dead is asked first because it also covers a null ScrollWnd, which is read below.
    for (const auto& item : AdaptedItems)
        if (!item->Dead() && item->Control && item->Control->Parent())
            targets.push_back(item->ScrollWnd->CtrlHandle);
    // A handle whose window goes during the loop only makes SendMessage fail, whereas an item
    // freed meanwhile could not be read.
    for (HWND wnd : targets)
        SendMessageA(wnd, Msg, WParam, LParam);
}

// ---- The walk ----

void TacCtrlAdapter::AttachAllControls(vcl::TWinControl* Root) {
    TacAdapterState& state = AdapterState();
    TsSkinManager* manager = provider_ ? provider_->SkinData()->SkinManager() : nullptr;
    // A walk started from within a walk returns at once. The manager must also have the
    // third-party rule switched on.
    if (state.CtrlWalking || !manager || !manager->SkinningRules().Contains(srThirdParty))
        return;
    // No Root means the whole form; provider_ cannot be null here, as the manager came from it.
    if (!Root)
        Root = provider_->Form();
    if (!Root)
        return;
    FlagScope walking(state.CtrlWalking, true);
    WalkLevel(Root);
}

// Visits what Root owns, then what it parents, and goes down into each windowed control. A control
// that is both is met twice, but ItemOf keeps it from getting a second item.
void TacCtrlAdapter::WalkLevel(vcl::TWinControl* Root) {
    RemoveDeadItems();
    // Handlers of the walk may add or free components: each list is taken before it is walked.
    std::vector<vcl::TComponent*> components;
    for (int i = 0; i < Root->ComponentCount(); ++i)
        components.push_back(Root->Components(i));
    for (vcl::TComponent* component : components) {
        ConsiderComponent(component);
        if (ReadyForWalk(component))
            WalkLevel(static_cast<vcl::TWinControl*>(component));
    }
    // Catches controls that sit on Root but are owned by something else or by nothing. The list is
    // taken only now, so children added in the first pass are included.
    std::vector<vcl::TControl*> children;
    for (int i = 0; i < Root->ControlCount(); ++i)
        children.push_back(Root->Controls(i));
    for (vcl::TControl* child : children) {
        ConsiderChild(child);
        if (ReadyForWalk(child))
            WalkLevel(static_cast<vcl::TWinControl*>(child));
    }
}

void TacCtrlAdapter::ConsiderComponent(vcl::TComponent* Component) {
    auto* control = dynamic_cast<vcl::TControl*>(Component);
    if (!control || !IsAdaptable(control))
        return;
    if (auto* windowed = dynamic_cast<vcl::TWinControl*>(control))
        AttachControl(windowed, "");
    else if (auto* label = dynamic_cast<vcl::TCustomLabel*>(control))
        MakeLabelSeeThrough(label);
}

// Among labels only TLabel is changed here; ConsiderComponent accepts any TCustomLabel.
void TacCtrlAdapter::ConsiderChild(vcl::TControl* Control) {
    // Tag -98 is no adaptable control here either: such labels keep their look.
    if (!IsAdaptable(Control))
        return;
    if (auto* windowed = dynamic_cast<vcl::TWinControl*>(Control))
        AttachControl(windowed, "");
    else if (auto* label = dynamic_cast<vcl::TLabel*>(Control))
        MakeLabelSeeThrough(label);
}

} // namespace skin
