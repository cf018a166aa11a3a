// Messages of controls: the library's notifications in the order callers rely on, replaceable WindowProc
// chains, reflection of child notifications, keys, focus and mouse tracking, and exceptions that escape a
// handler.
#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/ExtCtrls.h"
#include "tests/platform/vcl/VclFixture.h"

using namespace vcl;
using vcltest::Intercept;
using vcltest::MessageSpy;
using vcltest::VclTest;

namespace {

// A windowed control that records what it is told.
class TProbe : public TCustomControl {
    VCL_CLASS(TProbe, TCustomControl)
public:
    // Accepting controls lets tests nest one probe in another, and the tab stop makes it a target
    // for the form's first focus and for the Tab key.
    explicit TProbe(TComponent* owner) : TCustomControl(owner) {
        controlStyle_ << csAcceptsControls;
        SetTabStop(true);
    }
    // Grows for the life of the probe. Tests that compare the whole list therefore depend on
    // everything sent to it before, including the notes made when a child is added.
    std::vector<std::string> notes;
    std::function<void()> onUser;
    void CNCommand(TMessage& m) {
        notes.push_back("CN_COMMAND " + std::to_string(m.WParam));
        // An unusual result, so that a test sending WM_COMMAND to the parent can tell that the
        // child's own answer came back.
        m.Result = 77;
    }
    void CNNotify(TMessage& m) { notes.push_back("CN_NOTIFY " + std::to_string(m.WParam)); }
    void CNDrawItem(TMessage&) { notes.push_back("CN_DRAWITEM"); }
    void CNKeyDown(TWMKey& m) {
        notes.push_back("CN_KEYDOWN " + std::to_string(m.CharCode()));
        // The note is made first, then the inherited handler does its work. Without this call the
        // probe would replace the library's key handling instead of watching it.
        TWinControl::CNKeyDown(m);
    }
    void CMControlListChange(TMessage& m) {
        // WParam is the child, and LParam is nonzero for an insertion and zero for a removal. The
        // parent is read at the moment of the message, so the note shows whether the link exists
        // at that point.
        auto* c = reinterpret_cast<TControl*>(m.WParam);
        notes.push_back(std::string(m.LParam ? "inserting" : "removed") +
                        (c->Parent() == this ? " (child)" : " (not child)"));
    }
    void WMUser(TMessage&) {
        // With no function set the message does nothing. Tests put a throw here to let an
        // exception escape from a handler.
        if (onUser)
            onUser();
    }
    // Zero claims no keys for the control, which leaves Tab to the form's navigation and lets
    // characters be offered as dialog characters.
    void WMGetDlgCode(TMessage& m) { m.Result = 0; }
    void CMDialogChar(TMessage& m) {
        notes.push_back("CM_DIALOGCHAR " + std::string(1, char(m.WParam)));
        // A result of 1 takes the character and 0 refuses it, so 'k' ends the broadcast at the
        // first probe asked while 'z' or 'q' goes on to the next.
        m.Result = m.WParam == 'k' ? 1 : 0;
    }

private:
    static void DescribeClass(TClassBuilder<TProbe>& c) {
        // Ties message numbers to the methods above. A new message handler needs its own entry
        // here; declaring the method does not connect it to a number.
        c.Message(CN_COMMAND, &TProbe::CNCommand)
            .Message(CN_NOTIFY, &TProbe::CNNotify)
            .Message(CN_DRAWITEM, &TProbe::CNDrawItem)
            .Message(CN_KEYDOWN, &TProbe::CNKeyDown)
            .Message(CM_CONTROLLISTCHANGE, &TProbe::CMControlListChange)
            .Message(WM_USER, &TProbe::WMUser)
            .Message(WM_GETDLGCODE, &TProbe::WMGetDlgCode)
            .Message(CM_DIALOGCHAR, &TProbe::CMDialogChar);
    }
};

class Messages : public VclTest {
protected:
    void SetUp() override {
        VclTest::SetUp();
        form = new TForm(Application, 0);
        // Without a border and at 0,0 the form's client coordinates equal the screen coordinates
        // that the mouse tests inject. A covers x 10 to 110, B 150 to 250 and the shape 300 to
        // 350, so 200,200 lies on the bare form.
        form->SetBorderStyle(bsNone);
        form->SetBounds(0, 0, 400, 300);
        a = new TProbe(form);
        a->SetName("A");
        // A gets its parent before B, which makes it the first tab stop: showing the form focuses
        // A, and Tab from A goes to B.
        a->SetParent(form);
        a->SetBounds(10, 10, 100, 100);
        b = new TProbe(form);
        b->SetName("B");
        b->SetParent(form);
        b->SetBounds(150, 10, 100, 100);
        shape = new TShape(form);
        shape->SetName("Shape");
        shape->SetParent(form);
        shape->SetBounds(300, 10, 50, 50);
        // Shown once the children are in place, then pumped so that the messages of showing are
        // dealt with before a test starts to record.
        form->Show();
        Pump();
    }

    TForm* form = nullptr;
    // Not fixed for the whole test: the focus refusal test points it at another probe. The
    // controls belong to the form, so changing the pointer loses nothing.
    TProbe* a = nullptr;
    TProbe* b = nullptr;
    TShape* shape = nullptr;
};

} // namespace

TEST_F(Messages, PropertyChangesSendTheirNotificationsInOrder) {
    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<UINT> expected;
    };
    // A filter, not an expected order. Other messages that reach the control are left out of the
    // comparison, while those listed here are compared in the order they arrived.
    const std::vector<UINT> watched = {CM_VISIBLECHANGED, CM_SHOWINGCHANGED, CM_ENABLEDCHANGED,
                                       CM_COLORCHANGED,   CM_FONTCHANGED,    WM_SETFONT,
                                       WM_SETTEXT,        CM_TEXTCHANGED,    CM_RECREATEWND};
    // The cases share one control and build on each other: "show" needs the "hide" before it, and
    // "same text" expects nothing because "text" has already set Hello. Recreating gives the new
    // window its font and reports showing again, but sends no CM_VISIBLECHANGED, since Visible
    // itself keeps its value.
    const Case cases[] = {
        {"hide", [&] { a->SetVisible(false); }, {CM_VISIBLECHANGED, CM_SHOWINGCHANGED}},
        {"show", [&] { a->SetVisible(true); }, {CM_VISIBLECHANGED, CM_SHOWINGCHANGED}},
        {"disable", [&] { a->SetEnabled(false); }, {CM_ENABLEDCHANGED}},
        {"colour", [&] { a->SetColor(clRed); }, {CM_COLORCHANGED}},
        {"font", [&] { a->Font()->SetSize(12); }, {CM_FONTCHANGED, WM_SETFONT}},
        {"text", [&] { a->SetCaption("Hello"); }, {WM_SETTEXT, CM_TEXTCHANGED}},
        {"same text", [&] { a->SetCaption("Hello"); }, {}},
        {"recreate", [&] { a->RecreateWnd(); }, {CM_RECREATEWND, WM_SETFONT, CM_SHOWINGCHANGED}},
    };
    for (const auto& c : cases) {
        // A new spy for each case, so its log holds the messages of that one change.
        MessageSpy spy(a);
        c.change();
        EXPECT_EQ(spy.Only(watched), c.expected) << c.what;
    }
}

TEST_F(Messages, ShowingFollowsVisibleAndTheWindowChangesAtOnce) {
    // Starts true so that the first check fails if CM_SHOWINGCHANGED does not arrive at all.
    bool visibleAfterShowingChanged = true;
    Intercept watch(a, [&](TMessage& m, const TWndMethod& next) {
        // The default handling runs first, because the window's state is wanted after it. Read
        // before this call, it would still be the old state.
        next(m);
        if (m.Msg == CM_SHOWINGCHANGED)
            visibleAfterShowingChanged = IsWindowVisible(a->Handle()) != FALSE;
    });
    a->SetVisible(false);
    EXPECT_FALSE(a->Showing());
    EXPECT_FALSE(visibleAfterShowingChanged) << "the default handler hides the window before it returns";
    a->SetVisible(true);
    EXPECT_TRUE(a->Showing());
    EXPECT_TRUE(visibleAfterShowingChanged);
}

TEST_F(Messages, ParentColourAndFontReachChildrenThatFollowTheirParent) {
    auto* inner = new TProbe(form);
    // Owner and parent differ here: the form owns both probes, but colour and font come down from
    // A, the parent. They must be its children before A changes.
    inner->SetParent(a);
    auto* own = new TProbe(form);
    own->SetParent(a);
    // Setting a colour ends the following for colour alone. This probe stays yellow when A turns
    // navy, yet still takes A's font name.
    own->SetColor(clYellow);
    a->SetColor(clNavy);
    a->Font()->SetName("Courier New");
    EXPECT_EQ(inner->Color(), clNavy);
    EXPECT_TRUE(inner->ParentColor());
    EXPECT_EQ(own->Color(), clYellow);
    EXPECT_EQ(inner->Font()->Name(), "Courier New");
    EXPECT_EQ(own->Font()->Name(), "Courier New");
}

TEST_F(Messages, WindowProcReplacementsChainAndComeOffInReverse) {
    // Kept to prove at the end that removing both hooks brings back exactly the procedure that was
    // there before them.
    TWndMethod original = a->WindowProc;
    std::vector<std::string> order;
    // WindowProc holds a method bound to the hook's address, so a hook must stay alive and in
    // place for as long as it is installed.
    struct Hook {
        std::string name;
        std::vector<std::string>* order;
        TWndMethod saved;
        void Handle(TMessage& m) {
            if (m.Msg == WM_USER + 5)
                order->push_back(name);
            // Every message is passed on, recorded or not; without this the control would lose its
            // normal handling while hooked.
            saved(m);
        }
    };
    Hook first{"first", &order, a->WindowProc};
    a->WindowProc = MakeMethod(&first, &Hook::Handle);
    // Saves the procedure current at this point, which is the first hook's. A message therefore
    // runs through second, then first, then the original.
    Hook second{"second", &order, a->WindowProc};
    a->WindowProc = MakeMethod(&second, &Hook::Handle);

    a->Perform(WM_USER + 5, 0, 0);
    SendMessageA(a->Handle(), WM_USER + 5, 0, 0);
    EXPECT_EQ(order, (std::vector<std::string>{"second", "first", "second", "first"}))
        << "both Perform and the window's own procedure go through WindowProc, the last hook first";

    EXPECT_TRUE(a->WindowProc == MakeMethod(&second, &Hook::Handle));
    // The order matters. Putting back first.saved and then second.saved would leave the first hook
    // installed, because second.saved is that hook's method.
    a->WindowProc = second.saved;
    a->WindowProc = first.saved;
    EXPECT_TRUE(a->WindowProc == original);
    order.clear();
    a->Perform(WM_USER + 5, 0, 0);
    EXPECT_TRUE(order.empty());
}

TEST_F(Messages, ReplacedWindowProcSurvivesRecreatingTheWindow) {
    MessageSpy spy(a);
    // Taken before the recreation, so that the differing handle below proves the window was really
    // replaced.
    HWND before = a->Handle();
    a->RecreateWnd();
    EXPECT_NE(a->Handle(), before);
    // Drops what the recreation itself sent. The count of one then shows that the spy is still
    // attached, and attached just once.
    spy.log.clear();
    SendMessageA(a->Handle(), WM_USER + 9, 0, 0);
    EXPECT_EQ(spy.Only({WM_USER + 9}).size(), 1u);
}

TEST_F(Messages, ChildNotificationsAreReflectedToTheChildControl) {
    // The form finds the child by the window handle in LParam and sends it CN_COMMAND with the
    // same WParam, here 5. The 77 set by the probe comes back as the result of the form's
    // WM_COMMAND.
    LRESULT r =
        SendMessageA(form->Handle(), WM_COMMAND, MAKEWPARAM(5, 0), reinterpret_cast<LPARAM>(a->Handle()));
    EXPECT_EQ(r, 77);
    // Has the layout of NMHDR: window, identifier, code. The form picks the receiver by hwndFrom,
    // so this one goes to B, and the 3 in its note is the message's WParam.
    struct {
        HWND hwndFrom;
        UINT_PTR idFrom;
        UINT code;
    } header{b->Handle(), 3, 0};
    SendMessageA(form->Handle(), WM_NOTIFY, 3, reinterpret_cast<LPARAM>(&header));
    DRAWITEMSTRUCT dis{};
    dis.CtlType = 4; // a button
    // The child is found through hwndItem, since LParam here points to the structure and is not a
    // window handle.
    dis.hwndItem = a->Handle();
    SendMessageA(form->Handle(), WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
    // Both notes are A's, in the order sent, and B has only its own, so nothing was reflected to
    // the wrong child.
    EXPECT_EQ(a->notes,
              (std::vector<std::string>{"CN_COMMAND " + std::to_string(MAKEWPARAM(5, 0)), "CN_DRAWITEM"}));
    EXPECT_EQ(b->notes, (std::vector<std::string>{"CN_NOTIFY 3"}));

    // A child asking for its colours gets the parent's answer for it: its own font and brush.
    a->SetColor(clYellow);
    HDC dc = GetDC(a->Handle());
    // WParam is the child's device context and LParam its window. The handler returns the brush
    // and also sets the context's background colour, which must be read before the context is
    // released.
    LRESULT brush = SendMessageA(form->Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                 reinterpret_cast<LPARAM>(a->Handle()));
    EXPECT_EQ(brush, reinterpret_cast<LRESULT>(a->Brush()->Handle()));
    EXPECT_EQ(GetBkColor(dc), COLORREF(clYellow));
    ReleaseDC(a->Handle(), dc);
}

TEST_F(Messages, ControlListChangeComesBeforeInsertionAndAfterRemoval) {
    auto* child = new TProbe(form);
    child->SetParent(a);
    child->SetParent(nullptr);
    // Neither note sees the child as a child: at insertion its Parent is not yet set, and at
    // removal it is already cleared. Code handling this message must take the control from WParam
    // and cannot rely on its Parent.
    EXPECT_EQ(a->notes, (std::vector<std::string>{"inserting (not child)", "removed (not child)"}));
}

TEST_F(Messages, FocusMovesWithEnterAndExitAndTheFormHearsOfIt) {
    auto* inner = new TProbe(form);
    inner->SetName("Inner");
    inner->SetParent(a);
    inner->SetBounds(5, 5, 20, 20);
    Pump();
    EXPECT_TRUE(a->Focused()) << "showing the form focused its first tab stop";
    // Done before the handlers are attached, so the log starts from a known focus and does not
    // contain this move.
    b->SetFocus();
    std::vector<std::string> log;
    auto track = [&](TWinControl* c) {
        // The control is captured by value because it is the parameter of track, which is gone
        // when the event fires; the log is shared by reference.
        c->OnEnter = [&log, c](TObject*) { log.push_back("enter " + std::string(c->Name())); };
        c->OnExit = [&log, c](TObject*) { log.push_back("exit " + std::string(c->Name())); };
    };
    track(a);
    track(inner);
    track(b);
    TWinControl* focusedSeen = nullptr;
    auto* watcher = new TProbe(form);
    watcher->SetParent(form);
    // The watcher takes no part in the focus change, so seeing the message here shows that it went
    // to the form's other controls too. LParam carries the newly focused control.
    Intercept watch(watcher, [&](TMessage& m, const TWndMethod& next) {
        if (m.Msg == CM_FOCUSCHANGED)
            focusedSeen = reinterpret_cast<TWinControl*>(m.LParam);
        next(m);
    });

    inner->SetFocus();
    EXPECT_TRUE(inner->Focused());
    EXPECT_EQ(form->ActiveControl(), inner);
    EXPECT_EQ(focusedSeen, inner) << "CM_FOCUSCHANGED is broadcast to the form's controls";
    b->SetFocus();
    // Entering runs from the outside in, A before Inner, and leaving from the inside out. A gets
    // both events although the focus goes to its child, because it contains the focused control.
    EXPECT_EQ(log, (std::vector<std::string>{"exit B", "enter A", "enter Inner", "exit Inner", "exit A",
                                             "enter B"}));
    EXPECT_EQ(Screen->ActiveControl(), b);
    EXPECT_EQ(Screen->ActiveForm(), form);
}

TEST_F(Messages, SetFocusRefusesADisabledOrInvisibleControl) {
    struct Case {
        const char* what;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"disabled", [&] { a->SetEnabled(false); }},
        {"invisible", [&] { a->SetVisible(false); }},
        {"parent invisible",
         [&] {
             // Points the fixture's A at a probe that is itself visible and enabled but sits in a
             // hidden parent. It has to be the last case, since later ones would act on this
             // probe.
             auto* inner = new TProbe(form);
             inner->SetParent(b);
             b->SetVisible(false);
             a = inner;
         }},
    };
    for (const auto& c : cases) {
        c.spoil();
        try {
            a->SetFocus();
            // Reached only when SetFocus returns without raising, which is the failure being
            // tested for.
            ADD_FAILURE() << c.what;
        } catch (const EInvalidOperation& e) {
            EXPECT_EQ(e.Message(), "Cannot focus a disabled or invisible window") << c.what;
        }
        // Undoes the obstacle so that the next case meets only its own. Without it the "invisible"
        // case would run on a control still disabled, and would pass for the wrong reason.
        a->SetEnabled(true);
        a->SetVisible(true);
        b->SetVisible(true);
    }
}

TEST_F(Messages, KeysReachTheControlAsReflectedKeysFirstAndTabMovesTheFocus) {
    a->SetFocus();
    std::vector<std::string> keys;
    a->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { keys.push_back("down " + std::to_string(key)); };
    // Injected keys wait until ProcessMessages takes them, so both the press and the release are
    // in place before anything is handled.
    platform::user::InjectKey('Q', true);
    platform::user::InjectKey('Q', false);
    Application->ProcessMessages();
    // The press arrives as CN_KEYDOWN 81, the virtual key, and then the character made from it,
    // lower case because Shift is not down, is offered as a dialog character.
    EXPECT_EQ(a->notes, (std::vector<std::string>{"CN_KEYDOWN " + std::to_string('Q'), "CM_DIALOGCHAR q"}));
    // OnKeyDown still fires after the reflected key, because nothing took the key at that stage.
    EXPECT_EQ(keys, (std::vector<std::string>{"down " + std::to_string('Q')}));

    platform::user::InjectKey(VK_TAB, true);
    platform::user::InjectKey(VK_TAB, false);
    Application->ProcessMessages();
    EXPECT_TRUE(b->Focused()) << "the form's dialog-key handling moves to the next tab stop";
}

TEST_F(Messages, FormWithKeyPreviewSeesKeysFirstAndMaySwallowThem) {
    a->SetFocus();
    std::vector<std::string> keys;
    form->SetKeyPreview(true);
    form->OnKeyDown = [&](TObject*, WORD& key, TShiftState) {
        keys.push_back("form");
        // The key is passed by reference, and zero tells the library that it has been dealt with,
        // so the focused control does not get it.
        if (key == 'X')
            key = 0;
    };
    a->OnKeyDown = [&](TObject*, WORD&, TShiftState) { keys.push_back("control"); };
    for (int vk : {'X', 'Y'}) {
        platform::user::InjectKey(vk, true);
        platform::user::InjectKey(vk, false);
    }
    Application->ProcessMessages();
    // X gives one entry, the form's, because it was swallowed there. Y gives two, the form first
    // and then the control.
    EXPECT_EQ(keys, (std::vector<std::string>{"form", "form", "control"}));
}

TEST_F(Messages, MouseTrackingTellsControlsWhenTheMouseEntersAndLeaves) {
    std::vector<std::string> log;
    std::vector<std::unique_ptr<Intercept>> watches;
    // The shape has no window of its own, so the system cannot report the mouse over it; the
    // library has to work that out from the position.
    for (TControl* c : std::vector<TControl*>{form, a, b, shape}) {
        // The form is the one control here without a name, so an empty name stands for it in the
        // log.
        std::string name = c->Name().empty() ? "form" : c->Name().c_str();
        // The name is copied into the handler because it ends with each turn of the loop, while
        // the interceptors stay in the vector until the test is over.
        watches.push_back(std::make_unique<Intercept>(c, [&log, name](TMessage& m, const TWndMethod& next) {
            if (m.Msg == CM_MOUSEENTER)
                log.push_back("enter " + name);
            if (m.Msg == CM_MOUSELEAVE)
                log.push_back("leave " + name);
            next(m);
        }));
    }
    auto moveTo = [&](int x, int y) {
        platform::user::InjectMouseMove(x, y);
        // Each move is handled before the next is injected, so that every position gets its own
        // enter and leave.
        Pump();
    };
    moveTo(20, 20);   // A
    moveTo(30, 30);   // still A
    moveTo(320, 20);  // the shape, a graphic control on the form
    moveTo(200, 200); // the form itself
    moveTo(900, 700); // outside every window of the program
    // The second move inside A adds nothing. Each change reports the leave before the enter, and
    // going outside the program leaves the form with no control entered.
    EXPECT_EQ(log, (std::vector<std::string>{"enter A", "leave A", "enter Shape", "leave Shape", "enter form",
                                             "leave form"}));
    EXPECT_EQ(Application->MouseControl(), nullptr);
}

TEST_F(Messages, AnExceptionInAHandlerIsShownInABoxAndTheProgramGoesOn) {
    Application->SetTitle("Ferrinax2");
    a->onUser = [] { throw EConvertError("'x' is not a valid integer value"); };
    SendMessageA(a->Handle(), WM_USER, 0, 0);
    a->onUser = [] { throw EAbort("quiet"); };
    SendMessageA(a->Handle(), WM_USER, 0, 0);
    a->onUser = [] { throw EInvalidOperation("Ends with a stop."); };
    SendMessageA(a->Handle(), WM_USER, 0, 0);
    // Three handlers raised but two boxes came up, so boxes[1] belongs to the third exception.
    ASSERT_EQ(boxes.size(), 2u) << "EAbort is silent";
    EXPECT_EQ(boxes[0].caption, "Ferrinax2");
    // A stop is added when the message lacks one. The third message already ends with one and is
    // shown unchanged, not with two.
    EXPECT_EQ(boxes[0].text, "'x' is not a valid integer value.");
    EXPECT_EQ(boxes[0].owner, Application->Handle());
    EXPECT_EQ(boxes[0].flags, 0x10u) << "an OK button and the stop icon";
    EXPECT_EQ(boxes[1].text, "Ends with a stop.");
    // The window still works.
    a->onUser = nullptr;
    EXPECT_EQ(SendMessageA(a->Handle(), WM_COMMAND, 0, 0), 0);

    std::vector<std::string> handled;
    // With a handler set, the exception goes to it in place of the box, which is why the count of
    // boxes stays at two. It gets the control as sender and the bare message "bad", without an
    // added stop.
    Application->OnException = [&](TObject* sender, Exception* e) {
        handled.push_back((sender == a ? "A: " : "?: ") + std::string(e->Message()));
    };
    a->onUser = [] { throw EConvertError("bad"); };
    SendMessageA(a->Handle(), WM_USER, 0, 0);
    EXPECT_EQ(handled, (std::vector<std::string>{"A: bad"}));
    EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(Messages, MouseWheelGoesToTheFocusedControlAndUpItsParents) {
    auto* inner = new TProbe(form);
    inner->SetParent(a);
    inner->SetFocus();
    std::vector<std::string> log;
    inner->OnMouseWheel = [&](TObject*, TShiftState, int delta, TPoint, bool& handled) {
        log.push_back("inner " + std::to_string(delta));
        // Refusing the wheel sends it on to the parent. A then accepts it, so the form's handler
        // is not called and "form" is missing from the log.
        handled = false;
    };
    a->OnMouseWheel = [&](TObject*, TShiftState, int delta, TPoint, bool& handled) {
        log.push_back("A " + std::to_string(delta));
        handled = true;
    };
    form->OnMouseWheel = [&](TObject*, TShiftState, int, TPoint, bool& handled) {
        log.push_back("form");
        handled = true;
    };
    std::vector<WPARAM> wheels;
    Intercept watch(inner, [&](TMessage& m, const TWndMethod& next) {
        if (m.Msg == CM_MOUSEWHEEL)
            wheels.push_back(m.WParam);
        next(m);
    });
    // Sent to B on purpose, though the focus is in Inner, to show that the focused control gets
    // the wheel and not the window that received the message. The delta of -120 travels as a
    // 16-bit value in the high word and comes out signed again.
    SendMessageA(b->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, WORD(-120)), MAKELPARAM(200, 50));
    EXPECT_EQ(log, (std::vector<std::string>{"inner -120", "A -120"}));
    // The low word changes on the way: MK_SHIFT goes in and the library's own mask for ssShift
    // comes out, while the high word keeps the delta.
    EXPECT_EQ(wheels, (std::vector<WPARAM>{MAKEWPARAM(WORD(TShiftState{ssShift}.ToMask()), WORD(-120))}))
        << "CM_MOUSEWHEEL carries the shift state and the delta to the focused control";
}

TEST_F(Messages, HintsShowAfterThePauseAndGoWithTheMouse) {
    Application->SetHintPause(500);
    // The bar separates the short hint, shown in the window, from the long one, handed to OnHint
    // through Application's Hint.
    a->SetHint("Localizar|Procura a impressora nas portas");
    a->SetShowHint(true);
    std::vector<std::string> longHints;
    Application->OnHint = [&](TObject*) { longHints.push_back(Application->Hint().c_str()); };
    platform::user::InjectMouseMove(30, 30);
    Pump();
    // 400 is still short of the pause of 500, so no hint may be visible; the further 200 make 600
    // and pass it.
    platform::user::AdvanceAndPump(400);
    // Either state is right at this point: the hint window may not exist yet, or it exists and is
    // hidden.
    EXPECT_TRUE(Application->HintWindow() == nullptr ||
                !IsWindowVisible(Application->HintWindow()->Handle()));
    platform::user::AdvanceAndPump(200);
    ASSERT_NE(Application->HintWindow(), nullptr);
    EXPECT_TRUE(IsWindowVisible(Application->HintWindow()->Handle()));
    EXPECT_EQ(Application->HintWindow()->Caption(), "Localizar") << "the short hint, before the bar";
    EXPECT_EQ(longHints, (std::vector<std::string>{"Procura a impressora nas portas"}));
    platform::user::InjectMouseMove(200, 200);
    Pump();
    // HandleAllocated is asked first because reading Handle creates the window when there is none.
    EXPECT_FALSE(Application->HintWindow()->HandleAllocated() &&
                 IsWindowVisible(Application->HintWindow()->Handle()));
}

TEST_F(Messages, CharactersTheFocusedControlDoesNotWantGoToEveryControlAsDialogChars) {
    a->SetFocus();
    std::vector<std::string> pressed;
    a->OnKeyPress = [&](TObject*, char& key) { pressed.push_back(std::string(1, key)); };
    // Picks out the dialog characters by their prefix, so other notes the focused probe has
    // gathered do not disturb the comparison.
    auto dialogChars = [](const std::vector<std::string>& notes) {
        std::vector<std::string> out;
        for (const auto& n : notes)
            if (n.rfind("CM_DIALOGCHAR", 0) == 0)
                out.push_back(n);
        return out;
    };
    // A is asked first and takes 'k' with a result of 1, so neither B nor A's OnKeyPress hears of
    // it.
    platform::user::InjectChar('k');
    Application->ProcessMessages();
    EXPECT_EQ(dialogChars(a->notes), (std::vector<std::string>{"CM_DIALOGCHAR k"}));
    EXPECT_TRUE(b->notes.empty()) << "the broadcast stops at the control that took the character";
    EXPECT_TRUE(pressed.empty()) << "a character taken as a dialog character is not typed";
    platform::user::InjectChar('z');
    Application->ProcessMessages();
    // Both probes refuse 'z', so the broadcast reaches B, and the character is then typed into the
    // focused control as usual.
    EXPECT_EQ(b->notes, (std::vector<std::string>{"CM_DIALOGCHAR z"}));
    EXPECT_EQ(pressed, (std::vector<std::string>{"z"}));
}

// Each pair holds the library's constant and the number it must equal. The reflected messages are
// CN_BASE plus the system's number: WM_COMMAND is 0x111, so CN_COMMAND is 0xBC00 + 0x111 = 0xBD11.
TEST(MessageNumbers, TheLibrarysMessagesKeepTheirNumbers) {
    // Handlers written against the numbers themselves (the skin engine's) depend on these.
    const std::pair<UINT, UINT> cases[] = {
        {CM_BASE, 0xB000},
        {CM_ACTIVATE, 0xB000},
        {CM_DEACTIVATE, 0xB001},
        {CM_DIALOGKEY, 0xB005},
        {CM_DIALOGCHAR, 0xB006},
        {CM_FOCUSCHANGED, 0xB007},
        {CM_VISIBLECHANGED, 0xB00B},
        {CM_ENABLEDCHANGED, 0xB00C},
        {CM_COLORCHANGED, 0xB00E},
        {CM_TEXTCHANGED, 0xB012},
        {CM_MOUSEENTER, 0xB013},
        {CM_MOUSELEAVE, 0xB014},
        {CM_SHOWINGCHANGED, 0xB019},
        {CM_ENTER, 0xB01A},
        {CM_EXIT, 0xB01B},
        {CM_RELEASE, 0xB021},
        {CM_CONTROLLISTCHANGE, 0xB02C},
        {CM_RECREATEWND, 0xB033},
        {CM_MOUSEWHEEL, 0xB043},
        {CN_BASE, 0xBC00},
        {CN_KEYDOWN, 0xBD00},
        {CN_KEYUP, 0xBD01},
        {CN_CHAR, 0xBD02},
        {CN_COMMAND, 0xBD11},
        {CN_NOTIFY, 0xBC4E},
        {CN_DRAWITEM, 0xBC2B},
        {CN_CTLCOLORSTATIC, 0xBD38},
    };
    for (const auto& [value, number] : cases)
        EXPECT_EQ(value, number) << std::hex << number;
}

TEST_F(Messages, FocusMessagesGoOutOfTheOldControlThenIntoTheNewOneThenToTheForm) {
    auto* inner = new TProbe(form);
    inner->SetName("Inner");
    inner->SetParent(a);
    inner->SetBounds(5, 5, 20, 20);
    // Created but not shown, so it takes no part in the first focus change and is activated only
    // by the Show further down.
    auto* other = new TForm(Application, 0);
    other->SetName("Other");
    other->SetBounds(500, 0, 100, 100);
    Pump();
    // Moves the focus before the interceptors are attached, which keeps this change out of the log
    // and makes B the control that is left.
    b->SetFocus();
    std::vector<std::string> log;
    std::vector<std::unique_ptr<Intercept>> watches;
    const std::pair<UINT, const char*> names[] = {{CM_ENTER, "enter"},
                                                  {CM_EXIT, "exit"},
                                                  {CM_FOCUSCHANGED, "focus changed"},
                                                  {CM_ACTIVATE, "activate"},
                                                  {CM_DEACTIVATE, "deactivate"}};
    for (TControl* c : std::vector<TControl*>{form, a, b, inner, other}) {
        std::string who = c == form ? "form" : c->Name().c_str();
        watches.push_back(
            std::make_unique<Intercept>(c, [&log, &names, who](TMessage& m, const TWndMethod& next) {
                for (const auto& [msg, name] : names)
                    if (m.Msg == msg)
                        log.push_back(who + ": " + name);
                next(m);
            }));
    }
    inner->SetFocus();
    // The broadcast starts at the form and goes down the tree, each control before its children:
    // A, then Inner inside it, then B. It comes after the exit and enter messages.
    EXPECT_EQ(log, (std::vector<std::string>{"B: exit", "A: enter", "Inner: enter", "form: focus changed",
                                             "A: focus changed", "Inner: focus changed", "B: focus changed"}))
        << "the form broadcasts the change to its controls";

    log.clear();
    other->Show();
    // No control reports an exit: Inner stays the form's active control while another form has the
    // focus.
    EXPECT_EQ(log, (std::vector<std::string>{"form: deactivate", "Other: activate"}))
        << "the focus leaving a form deactivates it before the next one activates";
    log.clear();
    form->SetFocus();
    // Coming back sends activation messages alone, with no enter or focus change, because the
    // form's active control is still Inner.
    EXPECT_EQ(log, (std::vector<std::string>{"Other: deactivate", "form: activate"}))
        << "the control focused inside the form did not change";
    EXPECT_TRUE(inner->Focused()) << "a form activated again focuses the control it had";
}
