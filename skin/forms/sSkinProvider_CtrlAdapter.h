// The adapters of a skinned form's ordinary controls. A provider's TacCtrlAdapter walks the form and gives
// every windowed control whose class name stands in one of the manager's ThirdParty lists a window adapter
// of that list's kind (acAdapterRegistry.h), so the control is painted from the skin without being
// replaced; labels become transparent in the skin's font colour. Controls made or reparented later are
// added one by one.
//     provider->ControlAdapter = new TacCtrlAdapter(provider);   // AttachAdapters does this
//     adapter->AttachAllControls();                               // the provider's form
//     adapter->AddNewItem(control);                               // one control, default section
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Controls.h"
#include "platform/win32/win32.h"
#include "skin/adapters/acAdapterRegistry.h"
#include "skin/core/sCommonData.h"

namespace skin {

class TsSkinProvider;
class TacCtrlAdapter;

// Control-kind code of the skin state of an adapted control.
inline constexpr int32_t AdaptedKindCode = 227;

// One adapted windowed control: its skin state and its window adapter.
class TacAdapterItem : public vcl::TPersistent {
    VCL_CLASS(TacAdapterItem, vcl::TPersistent)
public:
    explicit TacAdapterItem(TacCtrlAdapter* Owner);
    ~TacAdapterItem() override;
    // Gives the control its adapter, when it may have one: the first list naming its class exactly
    // chooses the kind. No list, or an empty row: no adapter.
    virtual void DoHook(vcl::TWinControl* Control);
    // The adapter is missing or has detached.
    bool Dead() const;
    // Frees the adapter (the state stays).
    void DropAdapter();

    vcl::TWinControl* Control = nullptr;
    std::unique_ptr<TsCommonData> SkinData; // owner: the control
    int32_t Index = -1;
    TacCtrlAdapter* Owner;
    TacAdapterPtr<TacMainWnd> ScrollWnd; // the window adapter, or nullptr

private:
    static void DescribeClass(vcl::TClassBuilder<TacAdapterItem>& c);
};

// What a graphic item hooks into its control (the speed buttons' handler). None is made until a creator is
// set; an item without one is dropped.
class TacGraphHandler {
public:
    virtual ~TacGraphHandler() = default;
    virtual bool Destroyed() const = 0;
};
class TacGraphItem;
using TacGraphHandlerCreator = std::function<std::unique_ptr<TacGraphHandler>(TacGraphItem& Item)>;
void SetGraphHandlerCreator(TacGraphHandlerCreator Creator);

// One adapted graphic control.
class TacGraphItem : public vcl::TPersistent {
    VCL_CLASS(TacGraphItem, vcl::TPersistent)
public:
    explicit TacGraphItem(TacCtrlAdapter* Owner);
    ~TacGraphItem() override;
    virtual void DoHook(vcl::TControl* Control);
    bool Dead() const { return !Handler || Handler->Destroyed(); }

    vcl::TControl* Control = nullptr;
    std::unique_ptr<TsCommonData> SkinData;
    TacCtrlAdapter* Owner;
    std::unique_ptr<TacGraphHandler> Handler;

private:
    static void DescribeClass(vcl::TClassBuilder<TacGraphItem>& c);
};

using TacAdapterItems = std::vector<std::unique_ptr<TacAdapterItem>>;
using TacGraphItems = std::vector<std::unique_ptr<TacGraphItem>>;

class TacCtrlAdapter : public vcl::TPersistent {
    VCL_CLASS(TacCtrlAdapter, vcl::TPersistent)
public:
    explicit TacCtrlAdapter(TsSkinProvider* AProvider);
    // Dead items go first, then every item, the last first, then the graphic items. A nested destroy
    // (an item's teardown freeing another adapter) returns at once.
    ~TacCtrlAdapter() override;

    // Tag not -98, a windowed control with a window that is not skinned by itself, and then: a label
    // as the provider's OnSkinItem says (true without a handler); another graphic control never; a
    // windowed control when a list names its class exactly.
    virtual bool IsAdaptable(vcl::TControl* Control);
    // nullptr outside 0..Count()-1.
    virtual TacAdapterItem* Items(int Index) const;
    // A graphic control with the speed buttons' sections; nothing names one in this system.
    virtual void AddGraphControl(vcl::TControl* Control);
    // AttachControl with DefaultSection.
    virtual void AddNewItem(vcl::TWinControl* Control);
    // Adds or refreshes the control's item; a control found to have no adapter leaves no item behind.
    virtual void AttachControl(vcl::TWinControl* Control, const vcl::AnsiString& Section);
    // The last item takes the freed slot; an index out of range does nothing.
    virtual void RemoveItem(int Index);
    // SendMessage to the window of every live item whose control has a parent, in item order.
    virtual void Broadcast(UINT Msg, WPARAM WParam, LPARAM LParam);

    // Walks Root's components and child controls (nullptr: the provider's form), recursively, when no
    // other walk runs and the manager's rules include srThirdParty.
    void AttachAllControls(vcl::TWinControl* Root = nullptr);
    // Frees the items whose adapter is missing or detached, keeping the order of the others.
    void RemoveDeadItems();
    int Count() const { return int(AdaptedItems.size()); }
    TsSkinProvider* Provider() const { return provider_; }
    // The item of Control, or nullptr.
    TacAdapterItem* ItemOf(const vcl::TControl* Control) const;

    vcl::AnsiString DefaultSection;
    // A walk of the whole form is waiting in the form's queue.
    bool WalkPosted = false;
    TacAdapterItems AdaptedItems;
    TacGraphItems GraphItems;

private:
    static void DescribeClass(vcl::TClassBuilder<TacCtrlAdapter>& c);
    class TControlWatch;
    void WalkLevel(vcl::TWinControl* Root);
    void ConsiderComponent(vcl::TComponent* Component);
    void ConsiderChild(vcl::TControl* Control);
    void ForgetControl(vcl::TComponent* Control);
    void Watch(vcl::TControl* Control);
    // The section the provider's OnSkinItem gives Item; false when it refuses the item.
    bool AskProvider(vcl::TComponent* Item, vcl::AnsiString& Section) const;

    TsSkinProvider* provider_;
    std::unique_ptr<TControlWatch> watch_;
};

// The adapter kind whose list names ClassName exactly (lists in index order), or -1.
int AdapterKindOf(TsSkinManager* Manager, const vcl::AnsiString& ClassName);

} // namespace skin
