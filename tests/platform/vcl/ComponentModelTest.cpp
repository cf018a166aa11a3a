// The component model: ownership, names, notifications, collections, the published-property registry and
// message dispatch by number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"

using namespace vcl;

namespace {

// Declares small component, collection-item and gadget classes, then drives them through the
// runtime's own lookups by name and message number. Each DescribeClass publishes the members those
// lookups can find. What happens during notification, destruction and events is written through
// Log into the running test's list, so tests can compare the exact order. Root components are
// created without an owner and freed by the test; components with an owner go with it unless freed
// earlier.
std::vector<std::string>* g_log = nullptr;
// Between tests g_log is null and the line is dropped.
void Log(const std::string& s) {
    if (g_log)
        g_log->push_back(s);
}

// The property tests read and write these element names as text. There are three, so an ordinal of
// 7 is out of range.
VCL_ENUM(TTestKind, tkFirst, tkSecond, tkThird)
VCL_SET(TTestKinds, TTestKind)

class TPart : public TComponent {
    VCL_CLASS(TPart, TComponent)
public:
    using TComponent::TComponent;
    // The name can still be read here, because a derived destructor runs before those of its
    // bases.
    ~TPart() override { Log("free " + Name()); }
    // The ancestor is called first and passes the news on to the owned components, so they log
    // before their owner does. The test on c leaves out a component hearing of its own removal.
    void Notification(TComponent* c, TOperation op) override {
        TComponent::Notification(c, op);
        if (op == opRemove && c != this)
            Log(Name() + " heard " + c->Name() + " go");
    }
};

class TRecordItem : public TCollectionItem {
    VCL_CLASS(TRecordItem, TCollectionItem)
public:
    using TCollectionItem::TCollectionItem;
    AnsiString Text;
    int32_t Value = 0;
    // Copying a collection relies on this to carry the item's fields over. A source of another
    // class is left to the ancestor.
    void Assign(TPersistent* Source) override {
        if (auto* o = dynamic_cast<TRecordItem*>(Source)) {
            Text = o->Text;
            Value = o->Value;
            return;
        }
        TCollectionItem::Assign(Source);
    }

private:
    static void DescribeClass(TClassBuilder<TRecordItem>& c) {
        c.Prop("Text", &TRecordItem::Text).Prop("Value", &TRecordItem::Value);
    }
};

// Has one published member of each kind the property functions must handle, and an event, two
// matching handlers and one that does not match.
class TGadget : public TComponent {
    VCL_CLASS(TGadget, TComponent)
public:
    // The collection is told its item class here, so Add creates TRecordItem objects and the tests
    // can cast its answers to that type.
    explicit TGadget(TComponent* owner) : TComponent(owner), items_(TRecordItem::StaticClass()) {}
    AnsiString Caption;
    int32_t Count = 0;
    int64_t Big = 0;
    bool Flag = false;
    double Ratio = 0;
    TColor Color = clBtnFace;
    TTestKind Kind = tkFirst;
    TTestKinds Kinds;
    char Letter = 'a';
    TGadget* Buddy = nullptr;
    TNotifyEvent OnPing;
    TPart* Part1 = nullptr;
    // The collection is a member of the gadget and goes with it; callers must not free it.
    TCollection* Items() { return &items_; }
    // Published as a getter with no setter, which is what makes the property read-only.
    int ReadOnly() const { return 42; }
    void Ping(TObject*) { Log("ping"); }
    void Other(TObject*) {}
    // The parameter is not a TObject pointer, so this method cannot be bound to OnPing.
    void Unrelated(int) {}
    // Adding 1000 marks the answer as this handler's: a WParam of 5 gives 1005.
    void WMUser(TMessage& m) { m.Result = 1000 + LRESULT(m.WParam); }
    void DefaultHandler(TMessage& m) override { m.Result = -1; }

private:
    // Lookups by name see only what is listed here. The Field entry links the Part1 pointer to an
    // owned component of that name, and the Message entry binds a number to a handler.
    static void DescribeClass(TClassBuilder<TGadget>& c) {
        c.Prop("Caption", &TGadget::Caption)
            .Prop("Count", &TGadget::Count)
            .Prop("Big", &TGadget::Big)
            .Prop("Flag", &TGadget::Flag)
            .Prop("Ratio", &TGadget::Ratio)
            .Prop("Color", &TGadget::Color)
            .Prop("Kind", &TGadget::Kind)
            .Prop("Kinds", &TGadget::Kinds)
            .Prop("Letter", &TGadget::Letter)
            .Prop("Buddy", &TGadget::Buddy)
            .Prop("OnPing", &TGadget::OnPing)
            .Prop("Items", &TGadget::Items)
            .Prop("ReadOnly", &TGadget::ReadOnly)
            .Method("Ping", &TGadget::Ping)
            .Method("Other", &TGadget::Other)
            .Method("Unrelated", &TGadget::Unrelated)
            .Field("Part1", &TGadget::Part1)
            .Message(WM_USER + 1, &TGadget::WMUser);
    }
    TCollection items_;
};

class TFancyGadget : public TGadget {
    VCL_CLASS(TFancyGadget, TGadget)
public:
    using TGadget::TGadget;
    // DispatchFrom starts the search at the ancestor's class; a plain Dispatch would find this
    // handler again and never end.
    void WMUser(TMessage& m) {
        // Passes the message on to the ancestor's handler, then adjusts its answer.
        DispatchFrom(inherited::StaticClass(), m);
        m.Result += 1;
    }

private:
    // Using TGadget's message number makes this the nearer handler for a TFancyGadget.
    static void DescribeClass(TClassBuilder<TFancyGadget>& c) {
        c.Message(WM_USER + 1, &TFancyGadget::WMUser);
    }
};

// googletest makes a new fixture object for each test, so each starts with an empty log. g_log is
// cleared afterwards, before the list it points to is destroyed.
class ComponentModel : public ::testing::Test {
protected:
    void SetUp() override { g_log = &log; }
    void TearDown() override { g_log = nullptr; }
    std::vector<std::string> log;
};

} // namespace

TEST_F(ComponentModel, OwnedComponentsAreFreedLastCreatedFirstAndHearOfEachOther) {
    auto* owner = New<TPart>(nullptr);
    owner->SetName("Owner");
    for (const char* name : {"A", "B", "C"})
        New<TPart>(owner)->SetName(name);
    New<TPart>(owner)->SetName("D");
    ASSERT_EQ(owner->ComponentCount(), 4);
    // One freed on its own: the owner and, through it, the others hear of it.
    owner->Components(1)->Free();
    // The round runs through the remaining components from last to first, then the owner, and is
    // over before B's destructor logs.
    EXPECT_EQ(log, (std::vector<std::string>{"D heard B go", "C heard B go", "A heard B go",
                                             "Owner heard B go", "free B"}));
    log.clear();
    // Freed with their owner: the last created first, without a notification round for each.
    owner->Free();
    EXPECT_EQ(log, (std::vector<std::string>{"free D", "free C", "free A", "free Owner"}));
}

TEST_F(ComponentModel, FreeNotificationWorksBothWaysAndEndsWithEitherSide) {
    auto* a = New<TPart>(nullptr);
    a->SetName("A");
    auto* b = New<TPart>(nullptr);
    b->SetName("B");
    a->FreeNotification(b);
    b->Free();
    EXPECT_EQ(log, (std::vector<std::string>{"A heard B go", "free B"}));
    log.clear();
    // The link ended when B went, so freeing A tells nobody; a link left behind would lead to a
    // freed component.
    a->Free();
    EXPECT_EQ(log, (std::vector<std::string>{"free A"}));
}

TEST_F(ComponentModel, NamesMustBeIdentifiersUniqueAmongTheOwnersComponents) {
    auto* owner = New<TGadget>(nullptr);
    auto* a = New<TPart>(owner);
    a->SetName("Part1");
    EXPECT_EQ(owner->Part1, a) << "a published field of the owner follows the component of its name";
    auto* b = New<TPart>(owner);
    try {
        // Names are compared without regard to case, so this clashes with Part1, and the message
        // quotes the name as it was asked for.
        b->SetName("PART1");
        FAIL() << "duplicate name accepted";
    } catch (const EComponentError& e) {
        EXPECT_EQ(e.Message(), "A component named PART1 already exists");
    }
    try {
        b->SetName("1abc");
        FAIL() << "bad name accepted";
    } catch (const EComponentError& e) {
        EXPECT_EQ(e.Message(), "'1abc' is not a valid component name");
    }
    EXPECT_EQ(owner->FindComponent("part1"), a);
    a->Free();
    EXPECT_EQ(owner->Part1, nullptr) << "the field is cleared when its component goes";
    owner->Free();
}

TEST_F(ComponentModel, AssignBetweenUnrelatedClassesNamesBoth) {
    TFont font;
    TPen pen;
    try {
        // No conversion exists between the two classes, so the call ends in an error that names
        // the source first and the target second.
        font.Assign(&pen);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Cannot assign a TPen to a TFont");
    }
}

TEST_F(ComponentModel, CollectionsAddDeleteAssignAndKeepIds) {
    auto* g = New<TGadget>(nullptr);
    TCollection* items = g->Items();
    for (int i = 0; i < 3; ++i) {
        auto* item = static_cast<TRecordItem*>(items->Add());
        item->Text = "item" + std::to_string(i);
        item->Value = i * 10;
    }
    // The items got the ids 0, 1 and 2. Deleting the middle one moves the last to index 1, but it
    // keeps its id 2.
    items->Delete(1);
    ASSERT_EQ(items->Count(), 2);
    EXPECT_EQ(items->Items(1)->ID(), 2);
    EXPECT_EQ(items->FindItemID(2), items->Items(1));
    // Moving the first item to index 1 brings "item2", with its value 20, to the front; the copy
    // below must keep that order.
    items->Items(0)->SetIndex(1);
    EXPECT_EQ(static_cast<TRecordItem*>(items->Items(0))->Text, "item2");

    TCollection copy(TRecordItem::StaticClass());
    copy.Assign(items);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(static_cast<TRecordItem*>(copy.Items(0))->Value, 20);
    EXPECT_THROW(items->Items(5), EListError);
    g->Free();
}

TEST_F(ComponentModel, ClassRegistryFindsRegisteredClassesByNameWithoutRegardToCase) {
    RegisterClass(TGadget::StaticClass());
    EXPECT_EQ(FindClass("tgadget"), TGadget::StaticClass());
    // Once unregistered, the class can no longer be found by name, though the class object itself
    // stays usable.
    UnRegisterClass(TGadget::StaticClass());
    try {
        FindClass("TGadget");
        FAIL();
    } catch (const EClassNotFound& e) {
        EXPECT_EQ(e.Message(), "Class TGadget not found");
    }
    EXPECT_TRUE(TFancyGadget::StaticClass()->InheritsFrom(TComponent::StaticClass()));
    auto* g = New<TFancyGadget>(nullptr);
    EXPECT_EQ(g->ClassName(), "TFancyGadget");
    EXPECT_TRUE(g->InheritsFrom(TGadget::StaticClass()));
    g->Free();
}

TEST_F(ComponentModel, PublishedPropertiesOfEveryKindAreReadAndWrittenByName) {
    auto* g = New<TGadget>(nullptr);
    auto* buddy = New<TGadget>(nullptr);
    SetStrProp(g, "caption", "Memória"_ansi);
    SetOrdProp(g, "Count", -7);
    // This value needs more than 32 bits, so it would be lost if ordinals were narrowed on the
    // way.
    SetOrdProp(g, "Big", int64_t(1) << 40);
    SetOrdProp(g, "Flag", 1);
    SetFloatProp(g, "Ratio", 0.25);
    SetOrdProp(g, "Color", 0xFF0000FF); // an unsigned colour wraps into the signed property
    SetEnumProp(g, "Kind", "tkThird");
    SetSetProp(g, "Kinds", "[tkFirst,tkThird]");
    SetOrdProp(g, "Letter", 'z');
    SetObjectProp(g, "Buddy", buddy);
    EXPECT_EQ(g->Caption, "Memória"_ansi);
    EXPECT_EQ(GetOrdProp(g, "Count"), -7);
    EXPECT_EQ(GetOrdProp(g, "Big"), int64_t(1) << 40);
    EXPECT_TRUE(g->Flag);
    EXPECT_EQ(GetFloatProp(g, "Ratio"), 0.25);
    EXPECT_EQ(int32_t(g->Color), int32_t(0xFF0000FF));
    EXPECT_EQ(GetEnumProp(g, "Kind"), "tkThird");
    EXPECT_EQ(GetSetProp(g, "Kinds", true), "[tkFirst,tkThird]");
    EXPECT_EQ(g->Letter, 'z');
    EXPECT_EQ(GetObjectProp(g, "Buddy"), buddy);
    EXPECT_EQ(GetOrdProp(g, "ReadOnly"), 42);
    EXPECT_TRUE(IsPublishedProp(g, "items"));
    EXPECT_FALSE(IsPublishedProp(g, "Nothing"));
    EXPECT_EQ(PropType(g, "OnPing"), tkMethod);
    buddy->Free();
    g->Free();
}

TEST_F(ComponentModel, PropertyAccessErrorsSayWhatWentWrong) {
    auto* g = New<TGadget>(nullptr);
    // The functions capture g by reference, so it is freed only after the loop has run them all.
    struct Case {
        const char* what;
        std::function<void()> run;
        const char* message;
    };
    std::vector<Case> cases = {
        {"unknown", [&] { GetOrdProp(g, "Nope"); }, "Property Nope does not exist"},
        {"wrong kind", [&] { GetStrProp(g, "Count"); }, "Invalid property type: Count"},
        {"read-only", [&] { SetOrdProp(g, "ReadOnly", 1); }, "Property ReadOnly is read-only"},
        {"out of range", [&] { SetOrdProp(g, "Kind", 7); }, "Property value out of range: Kind"},
        {"bad element", [&] { SetSetProp(g, "Kinds", "[tkNone]"); }, "Invalid property element: tkNone"},
        {"wrong class", [&] { SetObjectProp(g, "Buddy", g->Items()); },
         "Invalid value for property Buddy: object of a wrong class"},
    };
    // ADD_FAILURE lets the loop go on, so one case that raises nothing does not hide the others.
    for (const auto& c : cases) {
        try {
            c.run();
            ADD_FAILURE() << c.what << ": nothing raised";
        } catch (const EPropertyError& e) {
            EXPECT_EQ(e.Message(), c.message) << c.what;
        }
    }
    g->Free();
}

TEST_F(ComponentModel, EventHandlersAreBoundByNameAndComparedByIdentity) {
    auto* g = New<TGadget>(nullptr);
    // The lookup ignores case and answers the method bound to this object, ready to be stored in
    // an event.
    TMethod ping = FindPublishedMethod(g, "PING");
    ASSERT_TRUE(ping.Assigned());
    SetMethodProp(g, "OnPing", ping);
    g->OnPing(g);
    EXPECT_EQ(log, (std::vector<std::string>{"ping"}));
    EXPECT_EQ(GetMethodProp(g, "OnPing"), ping);
    EXPECT_NE(GetMethodProp(g, "OnPing"), FindPublishedMethod(g, "Other"));
    EXPECT_EQ(PublishedMethodName(g, GetMethodProp(g, "OnPing")), "Ping");
    // Unrelated takes an int, so its signature does not fit the event and the binding is refused.
    EXPECT_THROW(SetMethodProp(g, "OnPing", FindPublishedMethod(g, "Unrelated")), EPropertyError);
    // A lambda is an event too, but it has no published name.
    g->OnPing = [](TObject*) {};
    EXPECT_FALSE(GetMethodProp(g, "OnPing").Assigned());
    g->Free();
}

TEST_F(ComponentModel, MessagesGoToTheNearestHandlerAndOnToTheDefault) {
    auto* plain = New<TGadget>(nullptr);
    auto* fancy = New<TFancyGadget>(nullptr);
    TMessage m{WM_USER + 1, 5, 0, 0};
    plain->Dispatch(m);
    EXPECT_EQ(m.Result, 1005);
    m = TMessage{WM_USER + 1, 5, 0, 0};
    // The search starts at TFancyGadget, whose handler passes the message on for 1005 and adds 1,
    // giving 1006.
    fancy->Dispatch(m);
    EXPECT_EQ(m.Result, 1006);
    m = TMessage{WM_USER + 2, 0, 0, 0};
    fancy->Dispatch(m);
    EXPECT_EQ(m.Result, -1) << "a message nobody handles reaches DefaultHandler";
    plain->Free();
    fancy->Free();
}

TEST_F(ComponentModel, ChangeLinkCallsItsHandlerWithTheWatchedComponentAndUnregistersOnDestruction) {
    auto* watched = New<TPart>(nullptr);
    std::vector<TChangeLink*> registered;
    TObject* heard = nullptr;
    {
        // The inner block ends the link's life before the checks below, so they see what its
        // destructor did. The captured variables are declared outside the block and outlive it.
        TChangeLink link;
        link.Sender = watched;
        // Called when the link is destroyed. It changes the list, so it must not happen while the
        // loop below is walking it.
        link.Unregister = [&](TChangeLink* l) {
            registered.erase(std::find(registered.begin(), registered.end(), l));
        };
        link.OnChange = [&](TObject* sender) { heard = sender; };
        registered.push_back(&link);
        for (TChangeLink* l : registered)
            l->Change();
    }
    // The handler is given the link's Sender, not the link itself.
    EXPECT_EQ(heard, watched);
    EXPECT_TRUE(registered.empty());
    watched->Free();
}
