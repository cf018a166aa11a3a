/*
 * Implements component ownership, naming and notification, collections that own their items, and
 * hidden windows that pass messages to a method. An owner keeps raw pointers to its components and
 * frees them when it goes, while published fields of the owner follow a component's name.
 * Destruction goes through one routine, run from Free or, failing that, from the destructor; it
 * notifies linked components, frees the owned ones and then leaves the owner. Collection items
 * insert and remove themselves through their constructor and destructor, so the lists change as a
 * side effect of creating and deleting items.
 */
#include "platform/vcl/Classes.h"

#include <algorithm>

#include "platform/vcl/FormStream.h"
#include "platform/win32/user/user.h"

namespace vcl {

namespace {

// Only A to Z are folded, so the result does not depend on the locale; other bytes must match
// exactly.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

[[noreturn]] void IndexError(int index) {
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

// One-shot value for the next TComponent constructed on this thread. The constructor takes it and
// resets it, so components created later, even inside a derived constructor, start with an empty
// state.
thread_local TComponentState nextComponentState;

} // namespace

namespace detail {

void SetNextComponentState(TComponentState state) {
    nextComponentState = state;
}

// ASCII letters, digits and underscore, not starting with a digit: "Edit1" passes, "1Edit" and
// "Form1.Edit1" do not.
bool IsValidIdent(std::string_view name) {
    auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (name.empty() || !alpha(name[0]))
        return false;
    for (char c : name)
        if (!alpha(c) && !(c >= '0' && c <= '9'))
            return false;
    return true;
}

} // namespace detail

// ---------------------------------------------------------------------------------------------------------
// TPersistent

TClass TPersistent::StaticClass() {
    static TClassInfo info{"TPersistent", nullptr};
    // The comma expression sets CppType once, under the language's guarded initialisation of local
    // statics; ClassName relies on it.
    static const bool described = (info.CppType = &typeid(TPersistent), true);
    (void)described;
    return &info;
}

AnsiString TPersistent::ClassName() const {
    TClass c = ClassType();
    // A C++ class without a description of its own inherits ClassType from an ancestor. The typeid
    // comparison detects this, so the ancestor's name is not reported for it.
    if (c != nullptr && c->CppType != nullptr && *c->CppType == typeid(*this))
        return c->ClassName;
    return TObject::ClassName();
}

bool TPersistent::InheritsFrom(TClass cls) const {
    return ClassType()->InheritsFrom(cls);
}

// First the target is asked (an override of Assign), then the source (AssignTo). The base AssignTo
// turns back to the target's AssignError, so a pair that neither side handles ends in
// EConvertError, and a null source is named "nil".
void TPersistent::Assign(TPersistent* Source) {
    if (Source != nullptr)
        Source->AssignTo(this);
    else
        AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* Dest) {
    Dest->AssignError(this);
}

void TPersistent::AssignError(TPersistent* Source) {
    AnsiString sourceName = Source ? Source->ClassName() : AnsiString("nil");
    throw EConvertError("Cannot assign a " + sourceName + " to a " + ClassName());
}

AnsiString TPersistent::GetNamePath() const {
    AnsiString path = ClassName();
    if (TPersistent* owner = GetOwner()) {
        AnsiString ownerPath = owner->GetNamePath();
        if (!ownerPath.empty())
            path = ownerPath + "." + path;
    }
    return path;
}

void TPersistent::DefineProperties(TFiler* Filer) {
    (void)Filer;
}

void TPersistent::Dispatch(TMessage& Message) {
    DispatchFrom(ClassType(), Message);
}

void TPersistent::DispatchFrom(TClass start, TMessage& Message) {
    // A null start class and a message without a handler both end in DefaultHandler.
    const TMessageEntry* entry = start ? start->FindMessage(Message.Msg) : nullptr;
    if (entry != nullptr)
        entry->Handler(this, Message);
    else
        DefaultHandler(Message);
}

void TPersistent::DefaultHandler(TMessage& Message) {
    (void)Message;
}

void TPersistent::Free() {
    BeforeDestruction();
    delete this;
}

// ---------------------------------------------------------------------------------------------------------
// TComponent

void TComponent::DescribeClass(TClassBuilder<TComponent>& c) {
    c.Prop("Name", &TComponent::Name, &TComponent::SetName)
        .Prop("Tag", &TComponent::Tag, &TComponent::SetTag);
}

// Left replaces the low 16 bits and Top the high 16, so they may arrive in either order. Left 10
// and Top 20 give 20 * 65536 + 10 = 1310730. Masking Left keeps the sign bits of a negative value
// out of Top's half.
void TComponent::DefineProperties(TFiler* Filer) {
    TPersistent::DefineProperties(Filer);
    // A control's Left and Top are its own published properties and never come here.
    Filer->DefineProperty(
        "Left", [this](TReader& r) { designInfo_ = (designInfo_ & ~0xFFFF) | (r.ReadInteger() & 0xFFFF); },
        nullptr, false);
    Filer->DefineProperty(
        "Top", [this](TReader& r) { designInfo_ = (designInfo_ & 0xFFFF) | (r.ReadInteger() << 16); },
        nullptr, false);
}

TComponent::TComponent(TComponent* AOwner) {
    state_ = nextComponentState;
    nextComponentState = TComponentState();
    // The owner's Notification runs inside this call, before derived constructors have run, so on
    // opInsert it may rely only on the TComponent part. The name is still empty, so no published
    // field is set until SetName.
    if (AOwner != nullptr)
        AOwner->InsertComponent(this);
}

// Does the work for a plain delete; after Free the preparation has already been done and this
// returns at once.
TComponent::~TComponent() {
    PrepareDestruction();
}

void TComponent::BeforeDestruction() {
    PrepareDestruction();
}

void TComponent::PrepareDestruction() {
    if (destructionPrepared_)
        return;
    // Set before anything else, because the notifications below can lead back here.
    destructionPrepared_ = true;
    Destroying();
    // The entry is popped before the call because the other component's Notification edits this
    // same list through RemoveFreeNotification. Reading back() afresh each time keeps the loop
    // valid.
    while (!freeNotifies_.empty()) {
        TComponent* other = freeNotifies_.back();
        freeNotifies_.pop_back();
        other->Notification(this, opRemove);
        // Repeats the unlinking for an override of Notification that does not call the base, so
        // that no pointer to this object stays behind.
        auto& theirs = other->freeNotifies_;
        theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
    }
    // Owned components go while this one still has its own owner; leaving the owner comes last and
    // sends it opRemove.
    DestroyComponents();
    if (owner_ != nullptr)
        owner_->RemoveComponent(this);
}

TComponent* TComponent::Components(int Index) const {
    if (Index < 0 || Index >= ComponentCount())
        IndexError(Index);
    return components_[size_t(Index)];
}

int TComponent::ComponentIndex() const {
    if (owner_ == nullptr)
        return -1;
    auto& list = owner_->components_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : int(it - list.begin());
}

void TComponent::SetComponentIndex(int Index) {
    if (owner_ == nullptr)
        return;
    auto& list = owner_->components_;
    int current = ComponentIndex();
    if (current < 0)
        return;
    // The bound is taken before the erase, and the last index then equals the shortened size,
    // which inserts at the end. With A, B, C, moving A to 5 clamps to 2 and gives B, C, A.
    int last = int(list.size()) - 1;
    Index = std::clamp(Index, 0, last);
    list.erase(list.begin() + current);
    list.insert(list.begin() + Index, this);
}

void TComponent::SetName(const AnsiString& NewName) {
    // An exact comparison, so a change of case alone still goes through.
    if (name_ == NewName)
        return;
    if (!NewName.empty() && !detail::IsValidIdent(NewName))
        throw EComponentError("'" + NewName + "' is not a valid component name");
    // Validation comes before any change, so an exception leaves the name and the owner's field as
    // they were.
    if (owner_ != nullptr)
        owner_->ValidateRename(this, name_, NewName);
    else
        ValidateRename(nullptr, name_, NewName);
    // The field is looked up by the current name, so the old one must be cleared before ChangeName
    // and the new one set after it.
    SetReference(false);
    ChangeName(NewName);
    SetReference(true);
}

void TComponent::ValidateRename(TComponent* AComponent, const AnsiString& CurName,
                                const AnsiString& NewName) {
    // A new name that differs only in case is let through, as the search would otherwise find the
    // component itself.
    if (AComponent != nullptr && !SameName(CurName, NewName) && AComponent->owner_ == this &&
        FindComponent(NewName) != nullptr)
        throw EComponentError("A component named " + NewName + " already exists");
}

// Links the component to the owner's published field of the same name. A field of an unsuitable
// class is left untouched, and clearing happens only if the field still points to this component,
// so another's reference survives.
void TComponent::SetReference(bool Enable) {
    if (owner_ == nullptr || name_.empty())
        return;
    TClass ownerClass = owner_->ClassType();
    const TFieldEntry* field = ownerClass ? ownerClass->FindField(name_) : nullptr;
    if (field == nullptr)
        return;
    if (Enable) {
        if (field->FieldClass == nullptr || InheritsFrom(field->FieldClass()))
            field->Set(owner_, this);
    } else if (field->Get(owner_) == this) {
        field->Set(owner_, nullptr);
    }
}

void TComponent::InsertComponent(TComponent* AComponent) {
    if (AComponent == nullptr || AComponent == this)
        return;
    if (AComponent->owner_ == this)
        return;
    ValidateRename(AComponent, AnsiString(), AComponent->name_);
    // The old owner lets go first, while owner_ still names it, so that its field is cleared and
    // its components are notified.
    if (AComponent->owner_ != nullptr)
        AComponent->owner_->RemoveComponent(AComponent);
    components_.push_back(AComponent);
    // owner_ must be set before SetReference, which finds the field through it.
    AComponent->owner_ = this;
    AComponent->SetReference(true);
    Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
    if (AComponent == nullptr || AComponent->owner_ != this)
        return;
    // Sent while the component is still in the list, so it hears of its own removal too. The
    // component is detached, not freed; the caller decides what becomes of it.
    Notification(AComponent, opRemove);
    AComponent->SetReference(false);
    components_.erase(std::remove(components_.begin(), components_.end(), AComponent), components_.end());
    AComponent->owner_ = nullptr;
}

// An empty name finds nothing, although unnamed components may be in the list.
TComponent* TComponent::FindComponent(std::string_view AName) const {
    if (AName.empty())
        return nullptr;
    for (TComponent* c : components_)
        if (SameName(c->name_, AName))
            return c;
    return nullptr;
}

void TComponent::DestroyComponents() {
    while (!components_.empty()) {
        // The victim is detached before Free, so its own destruction finds no owner and does not
        // call RemoveComponent on a list being emptied. This component therefore gets opRemove for
        // it only if the two are linked by FreeNotification.
        TComponent* victim = components_.back();
        victim->SetReference(false);
        components_.pop_back();
        victim->owner_ = nullptr;
        victim->Free();
    }
}

void TComponent::Destroying() {
    if (state_.Contains(csDestroying))
        return;
    state_.Include(csDestroying);
    for (TComponent* c : components_)
        c->Destroying();
}

void TComponent::FreeNotification(TComponent* AComponent) {
    if (AComponent == nullptr || AComponent == this)
        return;
    // Both lists are searched first, so repeated calls leave a single link, and one
    // RemoveFreeNotification from either side undoes it.
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), AComponent) == freeNotifies_.end())
        freeNotifies_.push_back(AComponent);
    auto& theirs = AComponent->freeNotifies_;
    if (std::find(theirs.begin(), theirs.end(), this) == theirs.end())
        theirs.push_back(this);
    state_.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
    if (AComponent == nullptr)
        return;
    freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), AComponent),
                        freeNotifies_.end());
    auto& theirs = AComponent->freeNotifies_;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
}

void TComponent::Loaded() {
    state_.Exclude(csLoading);
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
    if (Operation == opRemove && AComponent != nullptr)
        RemoveFreeNotification(AComponent);
    // Every owned component hears of it too; the list may shrink while they react.
    for (size_t i = components_.size(); i-- > 0;) {
        // Reactions to the previous call may have removed several entries. If i is 3 and only 2
        // remain, it moves back to 1.
        if (i >= components_.size()) {
            if (components_.empty())
                break;
            i = components_.size() - 1;
        }
        components_[i]->Notification(AComponent, Operation);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Collections

TCollectionItem::TCollectionItem(TCollection* Collection) {
    // The collection's Notify and Update run inside this call, before derived constructors, so
    // their overrides must not count on derived members of a new item.
    SetCollection(Collection);
}

TCollectionItem::~TCollectionItem() {
    SetCollection(nullptr);
}

// collection_ itself is changed by RemoveItem and InsertItem. An item that moves gets a new ID
// from its new collection.
void TCollectionItem::SetCollection(TCollection* Value) {
    if (collection_ == Value)
        return;
    if (collection_ != nullptr)
        collection_->RemoveItem(this);
    if (Value != nullptr)
        Value->InsertItem(this);
}

int TCollectionItem::Index() const {
    if (collection_ == nullptr)
        return -1;
    auto& items = collection_->items_;
    auto it = std::find(items.begin(), items.end(), this);
    return it == items.end() ? -1 : int(it - items.begin());
}

void TCollectionItem::SetIndex(int Value) {
    int current = Index();
    if (current < 0 || current == Value)
        return;
    auto& items = collection_->items_;
    // Same clamping as for components: in a list of three, item 0 moved to 9 lands at 2. The whole
    // collection is reported because other items shift as well.
    Value = std::clamp(Value, 0, int(items.size()) - 1);
    items.erase(items.begin() + current);
    items.insert(items.begin() + Value, this);
    Changed(true);
}

AnsiString TCollectionItem::GetNamePath() const {
    if (collection_ == nullptr)
        return ClassName();
    // Item 2 of a collection whose owner's path is "Grid1" gives "Grid1[2]".
    return collection_->GetNamePath() + "[" + std::to_string(Index()) + "]";
}

void TCollectionItem::Changed(bool AllItems) {
    // A change during an update is not recorded; the outermost EndUpdate reports the whole
    // collection instead.
    if (collection_ != nullptr && collection_->updateCount_ == 0)
        collection_->Update(AllItems ? nullptr : this);
}

TPersistent* TCollectionItem::GetOwner() const {
    return collection_;
}

TCollection::TCollection(TClass ItemClass) : itemClass_(ItemClass) {
    if (ItemClass == nullptr || !ItemClass->InheritsFrom(TCollectionItem::StaticClass()))
        throw EInvalidOperation("A collection holds TCollectionItem descendants");
}

TCollection::~TCollection() {
    updateCount_ = 1; // no change notifications while the items go
    // Each delete reaches RemoveItem through the item's destructor, which shortens the list and so
    // ends the loop.
    while (!items_.empty())
        delete items_.back();
}

void TCollection::InsertItem(TCollectionItem* Item) {
    items_.push_back(Item);
    Item->collection_ = this;
    // IDs count up from 0 and are not reused after a removal, so unlike an index an ID stays with
    // its item while the order changes.
    Item->id_ = nextID_++;
    Notify(Item, cnAdded);
    Changed();
}

void TCollection::RemoveItem(TCollectionItem* Item) {
    // Sent before the erase, so a Notify override can still read the item's Index. Unlike Update,
    // Notify is not held back by BeginUpdate.
    Notify(Item, cnExtracting);
    items_.erase(std::remove(items_.begin(), items_.end(), Item), items_.end());
    Item->collection_ = nullptr;
    Changed();
}

TCollectionItem* TCollection::Add() {
    if (itemClass_->CreateItem == nullptr)
        throw EInvalidOperation("Cannot create an item of the abstract class " + itemClass_->ClassName);
    // Nothing is appended here: the item's constructor inserts it into the collection it is given.
    return itemClass_->CreateItem(this);
}

TCollectionItem* TCollection::Insert(int Index) {
    // The item is appended, then moved: Insert(0) with three items adds at 3 and moves to 0.
    // Outside BeginUpdate this calls Update twice.
    TCollectionItem* item = Add();
    item->SetIndex(Index);
    return item;
}

void TCollection::Delete(int Index) {
    TCollectionItem* item = Items(Index);
    // Deleting an item this way sends cnDeleting and then, from its destructor, cnExtracting.
    // Clear sends only cnExtracting.
    Notify(item, cnDeleting);
    delete item;
}

void TCollection::Clear() {
    if (items_.empty())
        return;
    BeginUpdate();
    while (!items_.empty())
        delete items_.back();
    EndUpdate();
}

TCollectionItem* TCollection::Items(int Index) const {
    if (Index < 0 || Index >= Count())
        IndexError(Index);
    return items_[size_t(Index)];
}

TCollectionItem* TCollection::FindItemID(int ID) const {
    for (TCollectionItem* item : items_)
        if (item->id_ == ID)
            return item;
    return nullptr;
}

// With nested updates only the outermost call reaches Update, and it does so even if nothing
// changed. The count does not drop below 0.
void TCollection::EndUpdate() {
    if (updateCount_ > 0)
        --updateCount_;
    Changed();
}

void TCollection::Changed() {
    if (updateCount_ == 0)
        Update(nullptr);
}

void TCollection::Assign(TPersistent* Source) {
    auto* other = dynamic_cast<TCollection*>(Source);
    if (other == nullptr) {
        // For a source that is not a collection, its AssignTo gets a chance before the conversion
        // error.
        TPersistent::Assign(Source);
        return;
    }
    // Clear would otherwise destroy the items about to be copied.
    if (other == this)
        return;
    BeginUpdate();
    try {
        Clear();
        // New items are of this collection's item class and get new IDs; only their contents come
        // from the source.
        for (TCollectionItem* item : other->items_)
            Add()->Assign(item);
    } catch (...) {
        // Balances BeginUpdate, without which later changes would stay unreported. The old items
        // are gone and those copied so far remain.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

AnsiString TCollection::GetNamePath() const {
    TPersistent* owner = GetOwner();
    if (owner == nullptr)
        return ClassName();
    AnsiString ownerPath = owner->GetNamePath();
    if (ownerPath.empty())
        return ClassName();
    // The collection's property name is not known here; the owner's path stands for it.
    return ownerPath;
}

// ---------------------------------------------------------------------------------------------------------
// Change links and utility windows

namespace detail {
void (*HandleWindowException)() = nullptr;
} // namespace detail

TChangeLink::~TChangeLink() {
    // A link that was never registered, or whose Sender was reset, has no list to leave.
    if (Sender != nullptr && Unregister)
        Unregister(this);
}

void TChangeLink::Change() {
    if (OnChange)
        OnChange(Sender);
}

namespace {

// Held both by the window procedure instance and as a window property, so DeallocateHWnd can find
// it from the handle alone.
struct UtilWindow {
    TWndMethod method;
    WNDPROC instance = nullptr;
};

LRESULT UtilWindowProc(void* object, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* w = static_cast<UtilWindow*>(object);
    if (!w->method)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    TMessage message{msg, wParam, lParam, 0};
    try {
        // The method has full charge of the message: DefWindowProcA is not called after it, so a
        // method that wants default handling must call it itself.
        w->method(message);
    } catch (...) {
        // The exception stops here even when no handler is set, and the result is whatever the
        // method had stored, or 0.
        if (detail::HandleWindowException)
            detail::HandleWindowException();
    }
    return message.Result;
}

LRESULT CALLBACK UtilDefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

constexpr const char* kUtilWindowProp = "vclUtilWindow";

} // namespace

HWND AllocateHWnd(TWndMethod Method) {
    WNDCLASSA wc{};
    // The window class is registered on first use and shared by later helper windows.
    if (!GetClassInfoA(nullptr, "TPUtilWindow", &wc)) {
        wc = WNDCLASSA{};
        wc.lpfnWndProc = UtilDefProc;
        wc.lpszClassName = "TPUtilWindow";
        RegisterClassA(&wc);
    }
    HWND hwnd = CreateWindowExA(WS_EX_TOOLWINDOW, "TPUtilWindow", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                nullptr, nullptr);
    if (hwnd == nullptr)
        throw EOutOfResources("Cannot create a helper window");
    auto* w = new UtilWindow{Method, nullptr};
    SetPropA(hwnd, kUtilWindowProp, w);
    if (Method) {
        w->instance = MakeObjectInstance(&UtilWindowProc, w);
        // The procedure is switched only after creation, so messages sent during CreateWindowExA
        // get default handling and do not reach Method. With an empty Method the window keeps
        // UtilDefProc.
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(w->instance));
    }
    return hwnd;
}

void DeallocateHWnd(HWND Wnd) {
    if (Wnd == nullptr)
        return;
    auto* w = static_cast<UtilWindow*>(GetPropA(Wnd, kUtilWindowProp));
    RemovePropA(Wnd, kUtilWindowProp);
    if (w)
        w->method = nullptr; // messages during destruction go nowhere
    // DestroyWindow still sends messages through the instance, so the instance and w may be freed
    // only after it returns.
    DestroyWindow(Wnd);
    if (w) {
        if (w->instance)
            FreeObjectInstance(w->instance);
        delete w;
    }
}

} // namespace vcl
