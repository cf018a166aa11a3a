// The component model of the forms library: persistent objects (assignment, binary and custom streamed
// properties), components (ownership, names, state, notifications) and collections.
//
// Freeing: `Free()` runs BeforeDestruction first, so that a component frees the components it owns while
// it is still whole (their notifications reach its overrides). Plain `delete` works as well but the
// owner's own overrides are then no longer reachable. Owned components are freed last-created first,
// and a published field that names a freed component is cleared in the same step.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/TypInfo.h"

namespace vcl {

class TReader;
class TWriter;
class TFiler;

VCL_DECLARE_EXCEPTION(EComponentError, Exception);
VCL_DECLARE_EXCEPTION(EOutOfResources, EOutOfMemory);

VCL_ENUM(TOperation, opInsert, opRemove)
VCL_ENUM(TComponentStateElem, csLoading, csReading, csWriting, csDestroying, csDesigning, csAncestor,
         csUpdating, csFixups, csFreeNotification, csInline, csDesignInstance)
VCL_SET(TComponentState, TComponentStateElem)
VCL_ENUM(TShiftStateElem, ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble)
VCL_SET(TShiftState, TShiftStateElem)
VCL_ENUM(TMouseButton, mbLeft, mbRight, mbMiddle)
VCL_ENUM(TCloseAction, caNone, caHide, caFree, caMinimize)
VCL_ENUM(TAlignment, taLeftJustify, taRightJustify, taCenter)

// The basic event signatures. Like the run-time library's TNotifyEvent they are std::function, so a
// lambda may serve; a published method is bound as a Closure (see MakeMethod), which the registry can
// name and compare. TNotifyEvent itself comes from the run-time library.
using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

// What a persistent object offers a form-stream reader besides its published properties: values under a
// name of its own (e.g. a string list's "Strings") and raw bytes (e.g. a bitmap's "Data"). There is no
// writer in this system; the write procedures are accepted and never called.
class TFiler {
public:
    using TReaderProc = std::function<void(TReader& Reader)>;
    using TWriterProc = std::function<void(TWriter& Writer)>;
    using TStreamProc = std::function<void(TStream& Stream)>;

    virtual ~TFiler() = default;
    virtual void DefineProperty(const AnsiString& Name, TReaderProc ReadData, TWriterProc WriteData,
                                bool HasData) = 0;
    virtual void DefineBinaryProperty(const AnsiString& Name, TStreamProc ReadData, TStreamProc WriteData,
                                      bool HasData) = 0;
    // The component whose stream is being read.
    virtual TComponent* Root() const = 0;
};

class TPersistent : public TObject {
public:
    static TClass StaticClass();
    virtual TClass ClassType() const { return StaticClass(); }
    // The described class's name, or the C++ class name for a class that is not described.
    AnsiString ClassName() const override;
    bool InheritsFrom(TClass cls) const;

    // Copies Source into this object; raises EConvertError "Cannot assign a %s to a %s" when neither
    // side knows the other.
    virtual void Assign(TPersistent* Source);
    virtual AnsiString GetNamePath() const;
    virtual void DefineProperties(TFiler* Filer);

    // Runs the message handler registered for Message.Msg by the object's class or its nearest ancestor;
    // DefaultHandler when none has one.
    void Dispatch(TMessage& Message);
    // For handlers that pass a message on: continues the search at `start` (normally
    // `inherited::StaticClass()`), as the original's `inherited` in a message method does.
    void DispatchFrom(TClass start, TMessage& Message);
    virtual void DefaultHandler(TMessage& Message);

    virtual void AfterConstruction() {}
    virtual void BeforeDestruction() {}
    // BeforeDestruction, then delete. Safe on nullptr through FreeObject.
    void Free();

protected:
    virtual void AssignTo(TPersistent* Dest);
    [[noreturn]] void AssignError(TPersistent* Source);
    virtual TPersistent* GetOwner() const { return nullptr; }

    friend struct detail::ClassAccess;
};

// Frees an object that may be nullptr and clears the reference first.
template <class T> void FreeObject(T*& object) {
    T* doomed = object;
    object = nullptr;
    if (doomed)
        doomed->Free();
}

// Creates an object and runs its AfterConstruction, as the original constructors do.
template <class T, class... A> T* New(A&&... args) {
    T* object = new T(std::forward<A>(args)...);
    try {
        object->AfterConstruction();
    } catch (...) {
        object->Free();
        throw;
    }
    return object;
}

class TComponent : public TPersistent {
    VCL_CLASS(TComponent, TPersistent)
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return int(components_.size()); }
    // Raises EListError "List index out of bounds (%d)" outside 0..ComponentCount-1.
    TComponent* Components(int Index) const;
    int ComponentIndex() const;
    void SetComponentIndex(int Index);

    const AnsiString& Name() const { return name_; }
    // Raises EComponentError for a name that is not an identifier or that another component of the
    // same owner has (names compare without regard to case).
    virtual void SetName(const AnsiString& NewName);
    int32_t Tag() const { return tag_; }
    void SetTag(int32_t Tag) { tag_ = Tag; }
    TComponentState ComponentState() const { return state_; }

    void InsertComponent(TComponent* AComponent);
    void RemoveComponent(TComponent* AComponent);
    TComponent* FindComponent(std::string_view AName) const;
    void DestroyComponents();
    void Destroying();

    // Two-way: each is told (opRemove) when the other goes.
    void FreeNotification(TComponent* AComponent);
    void RemoveFreeNotification(TComponent* AComponent);

    virtual void Loaded();
    virtual void Notification(TComponent* AComponent, TOperation Operation);
    // Form streams nest components; a control takes the enclosing component as its parent.
    virtual void SetParentComponent(TComponent* Value) { (void)Value; }
    virtual TComponent* GetParentComponent() const { return nullptr; }
    virtual bool HasParent() const { return false; }

    void BeforeDestruction() override;
    AnsiString GetNamePath() const override { return name_; }
    // Where the designer placed a component without a window (form streams keep it as Left and Top):
    // Left in the low word, Top in the high word.
    int32_t DesignInfo() const { return designInfo_; }
    void SetDesignInfo(int32_t Value) { designInfo_ = Value; }
    void DefineProperties(TFiler* Filer) override;

    // For the form-stream reader and designers.
    void IncludeState(TComponentStateElem Elem) { state_.Include(Elem); }
    void ExcludeState(TComponentStateElem Elem) { state_.Exclude(Elem); }

    // The form-stream reader brackets the reading of one component (its parent set, its properties and
    // its children read) with these two calls.
    virtual void BeginReadState(TComponent* Parent) { SetParentComponent(Parent); }
    virtual void EndReadState() {}

protected:
    virtual void ValidateRename(TComponent* AComponent, const AnsiString& CurName, const AnsiString& NewName);
    virtual void ChangeName(const AnsiString& NewName) { name_ = NewName; }

private:
    static void DescribeClass(TClassBuilder<TComponent>& c);
    void SetReference(bool Enable);
    void PrepareDestruction();

    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
    std::vector<TComponent*> freeNotifies_;
    AnsiString name_;
    int32_t tag_ = 0;
    int32_t designInfo_ = 0;
    TComponentState state_;
    bool destructionPrepared_ = false;
};

namespace detail {
// The state a component constructed next starts with (the form-stream reader sets csLoading, so that
// constructors and AfterConstruction see it, as in the original).
void SetNextComponentState(TComponentState state);
bool IsValidIdent(std::string_view name);

template <class T> TComponent* CreateComponentOf(TComponent* owner) {
    return New<T>(owner);
}
template <class T> TCollectionItem* CreateItemOf(TCollection* collection) {
    return New<T>(collection);
}
} // namespace detail

VCL_ENUM(TCollectionNotification, cnAdded, cnExtracting, cnDeleting)

class TCollectionItem : public TPersistent {
    VCL_CLASS(TCollectionItem, TPersistent)
public:
    explicit TCollectionItem(TCollection* Collection);
    ~TCollectionItem() override;
    TCollectionItem(const TCollectionItem&) = delete;
    TCollectionItem& operator=(const TCollectionItem&) = delete;

    TCollection* Collection() const { return collection_; }
    void SetCollection(TCollection* Value);
    int Index() const;
    virtual void SetIndex(int Value);
    int ID() const { return id_; }
    virtual AnsiString DisplayName() const { return ClassName(); }
    AnsiString GetNamePath() const override;

protected:
    // Tells the collection: this item changed, or (AllItems) the whole collection did.
    void Changed(bool AllItems);
    TPersistent* GetOwner() const override;

private:
    friend class TCollection;
    TCollection* collection_ = nullptr;
    int id_ = 0;
};

class TCollection : public TPersistent {
    VCL_CLASS(TCollection, TPersistent)
public:
    // ItemClass must describe a TCollectionItem descendant that can be created.
    explicit TCollection(TClass ItemClass);
    ~TCollection() override;
    TCollection(const TCollection&) = delete;
    TCollection& operator=(const TCollection&) = delete;

    TClass ItemClass() const { return itemClass_; }
    TCollectionItem* Add();
    TCollectionItem* Insert(int Index);
    void Delete(int Index);
    void Clear();
    int Count() const { return int(items_.size()); }
    // Raises EListError "List index out of bounds (%d)".
    TCollectionItem* Items(int Index) const;
    void SetItem(int Index, TCollectionItem* Value) { Items(Index)->Assign(Value); }
    TCollectionItem* FindItemID(int ID) const;

    virtual void BeginUpdate() { ++updateCount_; }
    virtual void EndUpdate();
    int UpdateCount() const { return updateCount_; }

    void Assign(TPersistent* Source) override;
    AnsiString GetNamePath() const override;
    TPersistent* Owner() const { return GetOwner(); }

protected:
    // Item is the changed item, or nullptr when the whole collection changed.
    virtual void Update(TCollectionItem* Item) { (void)Item; }
    virtual void Notify(TCollectionItem* Item, TCollectionNotification Action) {
        (void)Item;
        (void)Action;
    }
    void Changed();

private:
    friend class TCollectionItem;
    void InsertItem(TCollectionItem* Item);
    void RemoveItem(TCollectionItem* Item);

    TClass itemClass_;
    std::vector<TCollectionItem*> items_;
    int updateCount_ = 0;
    int nextID_ = 0;
};

// A collection that knows the object it belongs to.
class TOwnedCollection : public TCollection {
    VCL_CLASS(TOwnedCollection, TCollection)
public:
    TOwnedCollection(TPersistent* AOwner, TClass ItemClass) : TCollection(ItemClass), owner_(AOwner) {}

protected:
    TPersistent* GetOwner() const override { return owner_; }

private:
    TPersistent* owner_;
};

// Tells a component that another one it watches changed (an image list telling the controls that use
// it). The watched component keeps a list of its links and calls Change on each.
class TChangeLink : public TObject {
public:
    TChangeLink() = default;
    ~TChangeLink() override;
    TChangeLink(const TChangeLink&) = delete;
    TChangeLink& operator=(const TChangeLink&) = delete;

    // The watched component, set by it when the link is registered (nullptr when unregistered). A link
    // that is destroyed while registered asks Unregister to take it out of the watched component's list.
    TComponent* Sender = nullptr;
    std::function<void(TChangeLink* Link)> Unregister;
    TNotifyEvent OnChange;
    virtual void Change();
};

// A hidden window ("TPUtilWindow") whose messages go to Method; for timers and other helpers that need a
// window of their own.
using TWndMethod = Closure<void(TMessage&)>;
HWND AllocateHWnd(TWndMethod Method);
void DeallocateHWnd(HWND Wnd);

namespace detail {
// Called inside a catch block when a message method of a helper window raised; the application sets it
// to its HandleException, so that an exception never unwinds through the window manager.
extern void (*HandleWindowException)();
} // namespace detail

} // namespace vcl
