// The standard controls driven as a user drives them: the mouse and the keyboard through input scripts on
// the headless screen.
#include "platform/vcl/StdCtrls.h"

#include "platform/display/Drive.h"
#include "platform/testing/PlatformTest.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/FormStream.h"
#include "platform/vcl/Forms.h"
#include <algorithm>

#include <string>
#include <vector>

using namespace vcl;
using namespace platform::testing;

namespace {

// The form is built hidden, and a test decides when to show it. This lets properties be set both
// before a control has a window, when the control must remember them, and after, when they must
// reach the window at once.
class StdControls : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        form = new TForm(Application, 0);
        form->SetName("FTeste");
        form->SetCaption("Teste");
        form->SetBounds(50, 50, 420, 320);
    }
    // The application goes first, while the platform that its windows run on is still there.
    void TearDown() override {
        DoneApplication();
        PlatformTest::TearDown();
    }

    // The name is more than a label: scripts find the control by it, and a text control made in
    // code also takes it as its first text. Tests that care about the text therefore clear it. The
    // size stays at the control's default.
    template <class T> T* Add(const char* name, int left, int top, TWinControl* parent = nullptr) {
        T* c = new T(form);
        c->SetName(name);
        c->SetParent(parent ? parent : form);
        c->SetLeft(left);
        c->SetTop(top);
        return c;
    }
    void ShowForm() {
        form->Show();
        RunUntilIdle();
    }
    // Keys and text go through the program's own message loop, which hands dialog keys (Enter, Esc,
    // Tab, accelerators) to the forms.
    static void Deliver() {
        Application->ProcessMessages();
        RunUntilIdle();
    }
    // A key description that cannot be read fails the test and delivers nothing. The assertion
    // leaves only this function, so the calling test goes on to its next line.
    static void Keys(const std::string& spec) {
        std::string error;
        ASSERT_TRUE(platform::display::drive::PressKeys(spec, error)) << error;
        Deliver();
    }
    static void Type(const std::string& ansi) {
        platform::display::drive::TypeText(ansi);
        Deliver();
    }
    // The handler holds a reference to the caller's counter, so the event must not fire after that
    // counter has gone out of scope.
    TNotifyEvent Count(int& counter) {
        return [&counter](TObject*) { ++counter; };
    }

    TForm* form = nullptr;
};

// The button type is a number in the low bits of the style, not a set of separate flags. It has to
// be masked out and compared whole.
DWORD ButtonType(TWinControl* c) {
    return DWORD(GetWindowLongA(c->Handle(), GWL_STYLE)) & BS_TYPEMASK;
}

// The text is asked of the window itself, so a test can tell it from what the control object
// reports. Anything beyond 511 characters is cut off.
std::string WindowText(HWND h) {
    char buf[512] = {};
    GetWindowTextA(h, buf, sizeof buf);
    return buf;
}

// A screen point inside an item of a list window.
POINT ItemPoint(HWND list, int index) {
    RECT r{};
    // The list gives the rectangle in its own client coordinates, and only for its present scroll
    // position. The middle is taken to stay clear of the borders between items, then moved to
    // screen coordinates for the mouse.
    SendMessageA(list, LB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r));
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(list, &p);
    return p;
}

} // namespace

// ---- buttons ----

TEST_F(StdControls, AClickedButtonFiresOnClickAndEndsAModalFormWithItsModalResult) {
    auto* ok = Add<TButton>("BtConfirmar", 20, 200);
    ok->SetCaption("&Confirmar");
    ok->SetModalResult(mrOk);
    auto* other = Add<TButton>("BtOutro", 120, 200);
    other->SetCaption("Outro");
    int okClicks = 0, otherClicks = 0;
    ok->OnClick = Count(okClicks);
    // This handler runs while the form is still modal, the only moment at which the unchanged
    // result can be seen.
    other->OnClick = [&](TObject*) {
        ++otherClicks;
        EXPECT_EQ(form->ModalResult(), mrNone) << "a button without a result leaves the form open";
    };
    // The script must be in place before ShowModal, which does not return until the form closes.
    // It clicks the button without a result first, then the one with mrOk. The second is found by
    // its caption without the ampersand.
    auto& answer =
        Dialogs().WhenWindow("Teste").Do([](HWND) { Click(Target::Name("BtOutro")); }).Press("Confirmar");
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_TRUE(answer.Used());
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(otherClicks, 1);
    EXPECT_FALSE(form->Visible());
}

TEST_F(StdControls, EnterClicksTheActiveButtonAndEscTheCancelButton) {
    auto* edit = Add<TEdit>("EdNome", 20, 20);
    auto* ok = Add<TButton>("BtOk", 20, 200);
    ok->SetDefault(true);
    ok->SetModalResult(mrOk);
    auto* cancel = Add<TButton>("BtCancelar", 120, 200);
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
    auto* other = Add<TButton>("BtOutro", 220, 200);
    std::vector<std::string> clicks;
    for (TButton* b : {ok, cancel, other})
        b->OnClick = [&clicks](TObject* s) { clicks.push_back(static_cast<TButton*>(s)->Name()); };
    ShowForm();

    struct Case {
        TWinControl* focus;
        const char* keys;
        std::string clicked;
        TModalResult result;
    } cases[] = {
        {edit, "Enter", "BtOk", mrOk},          {edit, "Esc", "BtCancelar", mrCancel},
        {other, "Enter", "BtOutro", mrNone}, // the focused button is the one Enter clicks
        {other, "Esc", "BtCancelar", mrCancel}, {edit, "Shift+Enter", "", mrNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + " in " + c.focus->Name());
        clicks.clear();
        // The form is shown without ShowModal, so a button's result stays in the property where it
        // can be read. It has to be reset, or the mrOk of one case would still be there in a later
        // case that expects mrNone.
        form->SetModalResult(mrNone);
        c.focus->SetFocus();
        RunUntilIdle();
        Keys(c.keys);
        EXPECT_EQ(clicks,
                  c.clicked.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.clicked});
        EXPECT_EQ(form->ModalResult(), c.result);
    }

    // The default frame follows the focus: on a focused button, else on the Default one.
    other->SetFocus();
    RunUntilIdle();
    // The button still has its Default property here and gets the frame back as soon as the edit
    // takes the focus. The frame shows what Enter would click now, not the property.
    EXPECT_EQ(ButtonType(other), DWORD(BS_DEFPUSHBUTTON));
    EXPECT_EQ(ButtonType(ok), DWORD(BS_PUSHBUTTON));
    EXPECT_FALSE(ok->Active());
    edit->SetFocus();
    RunUntilIdle();
    EXPECT_EQ(ButtonType(other), DWORD(BS_PUSHBUTTON));
    EXPECT_EQ(ButtonType(ok), DWORD(BS_DEFPUSHBUTTON));
    ok->SetDefault(false);
    EXPECT_EQ(ButtonType(ok), DWORD(BS_PUSHBUTTON));
    clicks.clear();
    // The focus is still in the edit and no button is Default any more, so Enter has nothing to
    // click.
    Keys("Enter");
    EXPECT_TRUE(clicks.empty());
}

// A button whose window is owner-drawn keeps that type while the default frame follows the focus: it
// draws its default look itself, and a push-button type would stop its drawing.
TEST_F(StdControls, AnOwnerDrawnButtonKeepsItsWindowTypeWhenTheFocusMoves) {
    class TOwnerDrawn : public TButton {
    public:
        using TButton::TButton;
        std::vector<bool> Styles;
        // The call is recorded and then passed on, so that the base class still does its normal
        // work and the test can check that it leaves the window type alone.
        void SetButtonStyle(bool ADefault) override {
            Styles.push_back(ADefault);
            TButton::SetButtonStyle(ADefault);
        }

    protected:
        void CreateParams(TCreateParams& Params) override {
            TButton::CreateParams(Params);
            // The old type bits are cleared first, because combining two type numbers with an OR
            // could give a third type.
            Params.Style = (Params.Style & ~DWORD(BS_TYPEMASK)) | BS_OWNERDRAW;
        }
    };
    auto* edit = Add<TEdit>("EdNome", 20, 20);
    auto* drawn = Add<TOwnerDrawn>("BtDesenhado", 20, 200);
    ShowForm();
    // The order matters: the button gains the focus first and loses it to the edit, so the last
    // recorded value must be false.
    for (TWinControl* focus : {static_cast<TWinControl*>(drawn), static_cast<TWinControl*>(edit)}) {
        focus->SetFocus();
        RunUntilIdle();
        EXPECT_EQ(ButtonType(drawn), DWORD(BS_OWNERDRAW)) << focus->Name();
    }
    // Gaining and losing the focus make at least two calls. The check also protects the read of
    // the last element below.
    ASSERT_GE(drawn->Styles.size(), 2u);
    EXPECT_EQ(drawn->Styles.back(), false) << "the focus left: the default look goes";
    EXPECT_TRUE(std::find(drawn->Styles.begin(), drawn->Styles.end(), true) != drawn->Styles.end());
}

// ---- edits ----

TEST_F(StdControls, TypingIntoAnEditStopsAtMaxLengthAndEveryChangeIsReported) {
    auto* edit = Add<TEdit>("EdFormaPagamento", 20, 20);
    edit->SetMaxLength(5);
    std::vector<std::string> changes;
    std::string pressed;
    edit->OnChange = [&](TObject*) { changes.push_back(edit->Text()); };
    // Keys pass through here before the length limit is applied, so the record contains the
    // refused x and also the 6 and 7 that no longer fit.
    edit->OnKeyPress = [&](TObject*, char& key) {
        pressed += key;
        if (key == 'x')
            key = '\0'; // a handler may refuse a key
    };
    EXPECT_EQ(edit->Text(), "EdFormaPagamento") << "a control made in code shows its name";
    edit->SetText("");
    // Setting the text in code is reported too, so that report is removed before the typing
    // starts.
    changes.clear();
    ShowForm();

    Click(Target::Name("EdFormaPagamento"));
    Type("12x34567");
    EXPECT_EQ(edit->Text(), "12345");
    EXPECT_EQ(pressed, "12x34567");
    // Eight keys give five changes: the x is refused by the handler, and the last two digits
    // exceed the limit of five. A key without effect reports nothing.
    EXPECT_EQ(changes, (std::vector<std::string>{"1", "12", "123", "1234", "12345"}));
    EXPECT_TRUE(edit->Modified());

    // Text set in code is not limited and is reported as well.
    changes.clear();
    edit->SetText("Dinheiro e cheque");
    EXPECT_EQ(changes, (std::vector<std::string>{"Dinheiro e cheque"}));
    // The flag speaks of the user's edits only: setting the text in code clears it.
    EXPECT_FALSE(edit->Modified());

    // Positions count from 0. The word Dinheiro fills 0 to 7 and the space is 8, so position 9 is
    // the single letter e.
    edit->SetSelStart(9);
    edit->SetSelLength(1);
    EXPECT_EQ(edit->SelText(), "e");
    edit->SetSelText("&");
    EXPECT_EQ(edit->Text(), "Dinheiro & cheque");

    edit->SetReadOnly(true);
    // Read-only stops the user, not the program: this assignment empties the edit, while the
    // typing after it changes nothing.
    edit->SetText("");
    Type("abc");
    EXPECT_EQ(edit->Text(), "");
    edit->SetReadOnly(false);
    edit->SetPasswordChar('*');
    EXPECT_EQ(SendMessageA(edit->Handle(), EM_GETPASSWORDCHAR, 0, 0), '*');
}

TEST_F(StdControls, EnterAndExitFollowTheFocusAndAutoSelectSelectsTheText) {
    auto* a = Add<TEdit>("EdA", 20, 20);
    auto* b = Add<TEdit>("EdB", 20, 60);
    std::vector<std::string> events;
    a->OnEnter = [&](TObject*) { events.push_back("enter A"); };
    a->OnExit = [&](TObject*) { events.push_back("exit A"); };
    b->OnEnter = [&](TObject*) { events.push_back("enter B"); };
    a->SetText("abc");
    b->SetText("defg");
    ShowForm();
    a->SetFocus();
    RunUntilIdle();
    // Showing the form and setting the focus may already have produced events. They are dropped so
    // that only the effect of Tab is compared.
    events.clear();
    Keys("Tab");
    EXPECT_EQ(events, (std::vector<std::string>{"exit A", "enter B"}));
    EXPECT_EQ(b->SelLength(), 4) << "entering by keyboard selects the whole text";
}

TEST_F(StdControls, MemoLinesAreALiveListOverTheWindow) {
    auto* memo = Add<TMemo>("MemoSt3", 20, 20);
    memo->SetWordWrap(false);
    memo->SetWidth(300);
    TStrings* lines = memo->Lines();
    lines->Clear();

    // Before the window exists the lines live in the text.
    lines->Add("Enviando Comando");
    lines->Add("OK");
    EXPECT_EQ(memo->Text(), "Enviando Comando\r\nOK");
    ShowForm();
    EXPECT_EQ(WindowText(memo->Handle()), "Enviando Comando\r\nOK");

    int changes = 0;
    memo->OnChange = Count(changes);
    lines->Add("Retorno: 0");
    EXPECT_EQ(WindowText(memo->Handle()), "Enviando Comando\r\nOK\r\nRetorno: 0") << "an Add shows at once";
    EXPECT_GE(changes, 1);
    lines->Insert(0, "Início"_ansi);
    // After the insert the lines are Início, Enviando Comando, OK, Retorno: 0. Index 2 is
    // therefore OK, and index 1 is the line replaced next.
    lines->Delete(2);
    (*lines)[1] = "ENVIANDO";
    EXPECT_EQ(memo->Text(), "Início\r\nENVIANDO\r\nRetorno: 0"_ansi);

    // What the user types is in the list at once.
    Click(Target::Name("MemoSt3"));
    // The click may have put the caret anywhere, so it is moved to the end first. The return at
    // the start of the typed text then opens a fourth line.
    Keys("Ctrl+End");
    Type("\rST1=0");
    ASSERT_EQ(lines->Count(), 4);
    EXPECT_EQ(lines->Strings(3), "ST1=0");
    // The list's text ends every line with a break, including the last, while the memo's own text
    // has no break at its end here.
    EXPECT_EQ(lines->Text(), "Início\r\nENVIANDO\r\nRetorno: 0\r\nST1=0\r\n"_ansi);

    // A trailing line break does not make an empty last line; Clear empties the window.
    memo->SetText("a\r\nb\r\n");
    EXPECT_EQ(lines->Count(), 2);
    lines->Add("c");
    // The existing text already ended in a break, so the new line follows it directly and is given
    // a break of its own. Joining with another break would have made an empty line in between.
    EXPECT_EQ(memo->Text(), "a\r\nb\r\nc\r\n");
    // There are three lines, so index 3 is the first one out of range.
    EXPECT_THROW(lines->Strings(3), EStringListError);
    lines->Clear();
    EXPECT_EQ(WindowText(memo->Handle()), "");
    EXPECT_EQ(lines->Count(), 0);

    // The lines survive a window recreated for a style change.
    lines->Add("kept");
    // The scroll bar style needs a new window, so the text has to be saved from the old one and
    // put into the new one.
    memo->SetScrollBars(ssVertical);
    EXPECT_TRUE(GetWindowLongA(memo->Handle(), GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(lines->Strings(0), "kept");
}

// A table with unfilled slots (tax rates not programmed) shows them as empty lines, in place.
TEST_F(StdControls, AMemoKeepsEmptyLinesWhereverTheyAreAdded) {
    auto* memo = Add<TMemo>("MemoAliquota", 20, 20);
    memo->SetWordWrap(false);
    TStrings* lines = memo->Lines();
    // The hard cases are empty lines at the start and the end. A list with one empty line must
    // stay different from an empty list, though both could look like an empty text.
    const std::vector<std::vector<std::string>> cases = {
        {""}, {"", "x"}, {"", ""}, {"a", ""}, {"a", "", "b"}, {"a", "", ""}, {"", "a", "", "", "b", ""},
    };
    auto contents = [&] {
        std::vector<std::string> got;
        for (int i = 0; i < lines->Count(); ++i)
            got.push_back(lines->Strings(i));
        return got;
    };
    // The round without a window has to come first, because showing the form creates the window
    // for good. Both rounds then use the same memo and the same cases.
    for (bool live : {false, true}) {
        if (live)
            ShowForm();
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::PrintToString(c) + (live ? " with a window" : " without a window"));
            lines->Clear();
            for (const std::string& line : c)
                lines->Add(line);
            EXPECT_EQ(contents(), c);
            // In the first round this also proves that working on the lines does not create the
            // window by accident, which would turn it into a second live round.
            EXPECT_EQ(memo->HandleAllocated(), live);

            // A break after each line is what makes the round trip possible: a and an empty line
            // become a, break, break, which reads back as two lines.
            AnsiString text = lines->Text();
            lines->Clear();
            lines->SetText(text);
            EXPECT_EQ(contents(), c) << "the text reads back as the same lines";

            TStringList copy;
            for (const std::string& line : c)
                copy.Add(line);
            lines->Clear();
            // The lines are copied from another kind of list, so this route may not rely on the
            // source being a memo.
            memo->SetLines(&copy);
            EXPECT_EQ(contents(), c) << "assigned";
        }

        // Emptying the last line, or inserting empty lines, keeps every line.
        lines->Clear();
        lines->Add("a");
        lines->Add("b");
        // From a, b the steps give: a, empty; then empty, a, empty; then empty, a, empty, empty.
        // Insertion at 2 puts the new line before the old last one.
        lines->Put(1, "");
        lines->Insert(0, "");
        lines->Insert(2, "");
        EXPECT_EQ(contents(), (std::vector<std::string>{"", "a", "", ""}));
        // The last line goes first, then the first one, which leaves a and one empty line that
        // must not vanish at the end of the text.
        lines->Delete(3);
        lines->Delete(0);
        EXPECT_EQ(contents(), (std::vector<std::string>{"a", ""}));
    }
}

TEST_F(StdControls, AMemoTakesReturnsUnlessToldNotToAndThenTheDefaultButtonGetsThem) {
    auto* memo = Add<TMemo>("Memo1", 20, 20);
    // A memo made in code would otherwise start with its own name as text.
    memo->Lines()->Clear();
    auto* ok = Add<TButton>("BtOk", 20, 200);
    ok->SetDefault(true);
    int clicks = 0;
    ok->OnClick = Count(clicks);
    ShowForm();
    Click(Target::Name("Memo1"));
    Type("a\rb");
    EXPECT_EQ(memo->Lines()->Count(), 2);
    EXPECT_EQ(clicks, 0);
    // This takes effect on the existing window. The next return leaves the text as it was and goes
    // to the default button, which raises the count from 0 to 1.
    memo->SetWantReturns(false);
    Type("\r");
    EXPECT_EQ(memo->Text(), "a\r\nb");
    EXPECT_EQ(clicks, 1);
}

// ---- combo boxes ----

TEST_F(StdControls, AComboIsPickedByMouseAndByKeyboard) {
    auto* combo = Add<TComboBox>("CbGuilhotina", 20, 20);
    combo->SetStyle(csDropDownList);
    // The limit is lower than the four items, so the height of the open list can show that it is
    // respected.
    combo->SetDropDownCount(3);
    for (const char* s :
         {"ATIVA CORTE TOTAL", "DESATIVA CORTE TOTAL", "ATIVA GUILHOTINA", "DESATIVA GUILHOTINA"})
        combo->Items()->Add(s);
    // The handlers are attached after this, so setting the first index is not in the record.
    combo->SetItemIndex(1);
    std::vector<std::string> events;
    combo->OnChange = [&](TObject*) { events.push_back("change " + combo->Text()); };
    combo->OnClick = [&](TObject*) { events.push_back("click"); };
    combo->OnDropDown = [&](TObject*) { events.push_back("dropdown"); };
    ShowForm();
    EXPECT_EQ(combo->ItemIndex(), 1) << "the index set before the window exists";
    EXPECT_EQ(combo->Text(), "DESATIVA CORTE TOTAL");

    Click(Target::Name("CbGuilhotina"));
    ASSERT_TRUE(combo->DroppedDown());
    // The open list is a window of its own, so item positions and the client height are asked of
    // it and not of the combo.
    HWND list = combo->ListHandle();
    RECT lr;
    GetClientRect(list, &lr);
    int itemHeight = int(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
    EXPECT_EQ((lr.bottom - lr.top) / itemHeight, 3) << "DropDownCount items show";
    Click(Target::Point(ItemPoint(list, 2).x, ItemPoint(list, 2).y));
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->ItemIndex(), 2);
    // The order is part of the contract: the click comes before the change, and by the time of the
    // change the text is already the new one.
    EXPECT_EQ(events, (std::vector<std::string>{"dropdown", "click", "change ATIVA GUILHOTINA"}));

    events.clear();
    int selects = 0;
    // OnChange is still attached, yet while OnSelect has a handler it is not called for a pick.
    // The click is reported either way.
    combo->OnSelect = Count(selects);
    Keys("Down");
    EXPECT_EQ(combo->ItemIndex(), 3);
    EXPECT_EQ(combo->Text(), "DESATIVA GUILHOTINA");
    EXPECT_EQ(selects, 1) << "OnSelect takes the pick instead of OnChange";
    EXPECT_EQ(events, (std::vector<std::string>{"click"}));

    // The text of a list-only combo picks an item; Items are live.
    combo->SetText("ATIVA CORTE TOTAL");
    EXPECT_EQ(combo->ItemIndex(), 0);
    combo->Items()->Add("NOVO");
    EXPECT_EQ(SendMessageA(combo->Handle(), CB_GETCOUNT, 0, 0), 5);
    // The edit field of the new style needs a different window. Both the five items and the chosen
    // index must be carried across.
    combo->SetStyle(csDropDown);
    EXPECT_EQ(combo->Items()->Count(), 5) << "items survive the window recreated for the style";
    EXPECT_EQ(combo->ItemIndex(), 0);
}

TEST_F(StdControls, TypingIntoADropDownComboChangesItsText) {
    auto* combo = Add<TComboBox>("CbEspacamento", 20, 20);
    combo->Items()->Add("1");
    combo->Items()->Add("2");
    // The first text would be the control's name, and the typed digits would be mixed with it.
    combo->SetText("");
    std::vector<std::string> changes;
    combo->OnChange = [&](TObject*) { changes.push_back(combo->Text()); };
    ShowForm();
    combo->SetFocus();
    RunUntilIdle();
    Type("25");
    EXPECT_EQ(combo->Text(), "25");
    EXPECT_EQ(changes, (std::vector<std::string>{"2", "25"}));
    // The first digit equals an item, but typing does not pick it, and the full text 25 matches
    // none, so no index is set.
    EXPECT_EQ(combo->ItemIndex(), -1);
}

// ---- check boxes and radio buttons ----

TEST_F(StdControls, ACheckBoxCyclesItsStatesAndReportsEveryChange) {
    auto* box = Add<TCheckBox>("CbVincula", 20, 20);
    box->SetCaption("&Vinc");
    int clicks = 0;
    box->OnClick = Count(clicks);
    ShowForm();

    struct Case {
        bool allowGrayed;
        std::vector<TCheckBoxState> states;
    } cases[] = {
        {false, {cbChecked, cbUnchecked, cbChecked}},
        {true, {cbGrayed, cbChecked, cbUnchecked}},
    };
    for (const Case& c : cases) {
        box->SetState(cbUnchecked);
        box->SetAllowGrayed(c.allowGrayed);
        // The count is reset only after the state has been put back, because a state change in
        // code reports a click as well.
        clicks = 0;
        for (TCheckBoxState expected : c.states) {
            Click(Target::Name("CbVincula"));
            // Time passes between the clicks so that two of them on the same spot are not taken
            // for a double click.
            Advance(1000);
            EXPECT_EQ(box->State(), expected);
            // The state values are compared directly with what the window returns, so the order of
            // the enumeration must keep matching the Windows check values.
            EXPECT_EQ(SendMessageA(box->Handle(), BM_GETCHECK, 0, 0), LRESULT(expected));
        }
        EXPECT_EQ(clicks, 3);
    }
    box->SetAllowGrayed(false);
    box->SetChecked(false);
    clicks = 0;
    // The box still has the focus from the mouse clicks, so the key reaches it without a SetFocus.
    Keys("Space");
    EXPECT_TRUE(box->Checked());
    box->SetChecked(true);
    EXPECT_EQ(clicks, 1) << "setting the state it has is no change";
    box->SetChecked(false);
    EXPECT_EQ(clicks, 2) << "a change in code reports a click too";
}

TEST_F(StdControls, ARadioButtonUnchecksTheOthersOfItsParentOnly) {
    auto* group = Add<TGroupBox>("GbSaida", 200, 20);
    auto* icms = Add<TRadioButton>("RbICMS", 20, 20);
    auto* iss = Add<TRadioButton>("RbServico", 20, 50);
    auto* print = Add<TRadioButton>("RbRelXECF", 10, 20, group);
    auto* view = Add<TRadioButton>("RbRelXSerial", 10, 50, group);
    // Both are checked before the handlers are attached, so these changes are not recorded. Each
    // parent starts with one checked button, and neither choice disturbs the other.
    icms->SetChecked(true);
    print->SetChecked(true);
    std::vector<std::string> clicks;
    for (TRadioButton* r : {icms, iss, print, view})
        r->OnClick = [&clicks](TObject* s) { clicks.push_back(static_cast<TRadioButton*>(s)->Name()); };
    ShowForm();

    Click(Target::Name("RbServico"));
    EXPECT_TRUE(iss->Checked());
    EXPECT_FALSE(icms->Checked());
    EXPECT_TRUE(print->Checked()) << "another parent is another group";
    EXPECT_EQ(SendMessageA(icms->Handle(), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    // The tab stop moves along with the check, so that Tab enters a group at its current choice.
    EXPECT_TRUE(iss->TabStop());
    EXPECT_FALSE(icms->TabStop()) << "the checked button is the group's tab stop";

    Advance(1000);
    // This button is already checked, so the click adds nothing to the record. The button that
    // loses its check stays silent too.
    Click(Target::Name("RbServico"));
    Click(Target::Name("RbRelXSerial"));
    EXPECT_TRUE(view->Checked());
    EXPECT_FALSE(print->Checked());
    EXPECT_TRUE(iss->Checked());
    EXPECT_EQ(clicks, (std::vector<std::string>{"RbServico", "RbRelXSerial"}))
        << "only a change to checked clicks";
}

TEST_F(StdControls, AGroupBoxKeepsItsCaptionLineClearOfAlignedControls) {
    auto* group = Add<TGroupBox>("GbTipo", 20, 20);
    group->SetCaption("Tipo");
    auto* inner = Add<TPanel>("PnDentro", 0, 0, group);
    inner->SetAlign(alClient);
    ShowForm();
    // The caption's height depends on the font, so only its bounds are tested: below the top frame
    // line but within the upper half. On the left and right the frame takes one pixel each, hence
    // the width less 2.
    EXPECT_GT(inner->Top(), 1);
    EXPECT_LT(inner->Top(), group->Height() / 2);
    EXPECT_EQ(inner->Left(), 1);
    EXPECT_EQ(inner->Width(), group->ClientWidth() - 2);
}

// ---- form streams ----

TEST_F(StdControls, EveryControlIsBuiltFromAFormStream) {
    // Several properties are written in an awkward order on purpose or by nature: the label names
    // an edit that comes later, the edit's text comes before its case rule, and the combo's index
    // comes before its items. The reader and the controls must give the same result as with a
    // convenient order.
    ReadComponentFromText(R"(object FTeste: TForm
  Caption = 'Configura'#231#227'o'
  object LbAliquota: TLabel
    Left = 8
    Top = 8
    Caption = 'Al'#237'quota'
    Transparent = True
    Layout = tlCenter
    FocusControl = EdNome
    Font.Color = clRed
  end
  object BtOk: TButton
    Left = 8
    Top = 200
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 0
    OnClick = nil
  end
  object EdNome: TEdit
    Left = 8
    Top = 30
    MaxLength = 16
    Text = 'Dinheiro'
    CharCase = ecUpperCase
    Color = clYellow
  end
  object MemoAliquota: TMemo
    Left = 8
    Top = 60
    Lines.Strings = (
      'T01 18,00%'
      'T02 12,00%')
    ScrollBars = ssVertical
    ReadOnly = True
    WordWrap = False
  end
  object CbIndice: TComboBox
    Left = 200
    Top = 8
    Style = csDropDownList
    DropDownCount = 12
    ItemIndex = 1
    Items.Strings = (
      '02'
      '03'
      '04')
  end
  object CbVincula: TCheckBox
    Left = 200
    Top = 40
    Caption = 'Vinc'
    State = cbChecked
  end
  object GbTipo: TGroupBox
    Left = 200
    Top = 70
    Caption = 'Tipo'
    object RbICMS: TRadioButton
      Left = 8
      Top = 20
      Caption = 'Tipo ICMS'
      Checked = True
    end
    object RbServico: TRadioButton
      Left = 8
      Top = 40
      Caption = 'Tipo ISS'
    end
  end
end
)",
                          form, "Teste.dfm");
    ShowForm();
    auto* label = static_cast<TLabel*>(form->FindComponent("LbAliquota"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Caption(), "Alíquota"_ansi);
    EXPECT_TRUE(label->Transparent());
    EXPECT_EQ(label->Layout(), tlCenter);
    // When the label is read this edit does not exist yet, so the name must be kept and resolved
    // once the other components have been created.
    EXPECT_EQ(label->FocusControl(), form->FindComponent("EdNome"));
    EXPECT_EQ(label->Font()->Color(), clRed);

    auto* ok = static_cast<TButton*>(form->FindComponent("BtOk"));
    EXPECT_TRUE(ok->Default());
    EXPECT_EQ(ok->ModalResult(), mrOk);
    EXPECT_EQ(ButtonType(ok), DWORD(BS_DEFPUSHBUTTON));

    auto* edit = static_cast<TEdit*>(form->FindComponent("EdNome"));
    EXPECT_EQ(edit->MaxLength(), 16);
    EXPECT_EQ(edit->Text(), "DINHEIRO") << "the case applies to the text already there";
    EXPECT_EQ(edit->CharCase(), ecUpperCase);
    EXPECT_EQ(edit->Color(), clYellow);
    // The limit is asked of the window, which shows that the property read before it existed was
    // passed on at its creation.
    EXPECT_EQ(SendMessageA(edit->Handle(), EM_GETLIMITTEXT, 0, 0), 16);
    int height = edit->Height();
    // Doubling the size makes sure that the height differs by more than rounding, whatever the
    // starting font is.
    edit->Font()->SetSize(edit->Font()->Size() * 2);
    EXPECT_GT(edit->Height(), height) << "an edit's height follows its font";

    auto* memo = static_cast<TMemo*>(form->FindComponent("MemoAliquota"));
    EXPECT_EQ(memo->Lines()->Count(), 2);
    EXPECT_EQ(WindowText(memo->Handle()), "T01 18,00%\r\nT02 12,00%");
    EXPECT_TRUE(memo->ReadOnly());
    EXPECT_TRUE(GetWindowLongA(memo->Handle(), GWL_STYLE) & ES_READONLY);
    EXPECT_EQ(memo->ScrollBars(), ssVertical);

    auto* combo = static_cast<TComboBox*>(form->FindComponent("CbIndice"));
    EXPECT_EQ(combo->Items()->Count(), 3);
    // The index was read while the list was still empty, so it has to be held until the items
    // arrive instead of being rejected or clipped to -1.
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->Text(), "03");
    EXPECT_EQ(combo->DropDownCount(), 12);

    auto* box = static_cast<TCheckBox*>(form->FindComponent("CbVincula"));
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(SendMessageA(box->Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);

    auto* icms = static_cast<TRadioButton*>(form->FindComponent("RbICMS"));
    auto* group = static_cast<TGroupBox*>(form->FindComponent("GbTipo"));
    EXPECT_EQ(icms->Parent(), group);
    EXPECT_TRUE(icms->Checked());
    // Only the checked button is written in the stream, and the other must stay at its default and
    // not be picked when the group is created.
    EXPECT_FALSE(static_cast<TRadioButton*>(form->FindComponent("RbServico"))->Checked());
    EXPECT_EQ(group->Caption(), "Tipo");
}

// ---- list boxes ----

TEST_F(StdControls, AListBoxIsPickedByMouseAndKeyboardAndItsItemsAreLive) {
    auto* list = Add<TListBox>("LbModelos", 20, 20);
    list->SetHeight(120);
    // The list holds only a pointer to this object and the test keeps the object itself, so that
    // it can compare addresses after the sort.
    TObject marker;
    for (const char* s : {"MP-20 FI II", "MP-2100 TH FI", "MP-6000 TH FI", "MP-7000 TH FI"})
        list->Items()->Add(s);
    list->Items()->AddObject("MP-4000 TH FI", &marker);
    list->SetItemIndex(1);
    int clicks = 0;
    list->OnClick = Count(clicks);
    ShowForm();
    EXPECT_EQ(SendMessageA(list->Handle(), LB_GETCOUNT, 0, 0), 5);
    EXPECT_EQ(list->ItemIndex(), 1) << "the index set before the window exists";

    POINT p = ItemPoint(list->Handle(), 3);
    Click(Target::Point(p.x, p.y));
    EXPECT_EQ(list->ItemIndex(), 3);
    EXPECT_EQ(clicks, 1);
    // The click gave the list the focus. The key moves from item 3 to the last one, and a pick by
    // keyboard counts as a click just as one by mouse does.
    Keys("Down");
    EXPECT_EQ(list->ItemIndex(), 4);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(list->Items()->Objects(4), &marker);
    list->SetItemIndex(0);
    EXPECT_EQ(clicks, 2) << "a change in code is no click";

    (*list->Items())[0] = "MP-25 FI";
    EXPECT_EQ(list->ItemIndex(), 0) << "replacing an item keeps the selection";
    // Index 1 is MP-2100 TH FI. Four items remain and the marked one moves up from 4 to 3, with
    // its object.
    list->Items()->Delete(1);
    EXPECT_EQ(SendMessageA(list->Handle(), LB_GETCOUNT, 0, 0), 4);

    // Turning the order on sorts the items already present, not just later ones. The marked item
    // moves again, to index 1.
    list->SetSorted(true);
    std::vector<std::string> items;
    for (int i = 0; i < list->Items()->Count(); ++i)
        items.push_back(list->Items()->Strings(i));
    EXPECT_EQ(items,
              (std::vector<std::string>{"MP-25 FI", "MP-4000 TH FI", "MP-6000 TH FI", "MP-7000 TH FI"}));
    EXPECT_EQ(list->Items()->Objects(1), &marker) << "objects travel with their items";
    list->Items()->Add("MP-5000 TH FI");
    // Add ignores the end of a sorted list and places the text between MP-4000 and MP-6000.
    EXPECT_EQ(list->Items()->IndexOf("MP-5000 TH FI"), 2);
    EXPECT_THROW(list->Items()->Strings(9), EStringListError);
    EXPECT_THROW(list->Items()->Insert(-1, "MP-1"), EStringListError);
    EXPECT_THROW(list->Items()->Delete(9), EStringListError);
    // The three calls with bad indexes throw before they change anything, so the count is the same
    // as after the last Add.
    EXPECT_EQ(list->Items()->Count(), 5);
}

TEST_F(StdControls, AMultiSelectListBoxKeepsASelectionPerItem) {
    auto* list = Add<TListBox>("LbArquivos", 20, 20);
    list->SetHeight(120);
    for (const char* s : {"a.txt", "b.txt", "c.txt", "d.txt"})
        list->Items()->Add(s);
    list->SetMultiSelect(true);
    // In this simple mode a plain click switches one item and leaves the others as they are. In
    // extended mode a plain click would replace the whole selection.
    list->SetExtendedSelect(false);
    list->SetSelected(3, true);
    ShowForm();
    EXPECT_TRUE(list->Selected(3)) << "a selection made before the window exists";
    for (int i : {0, 2}) {
        POINT p = ItemPoint(list->Handle(), i);
        Click(Target::Point(p.x, p.y));
        Advance(1000);
    }
    // The items clicked now, 0 and 2, are added to item 3, which was selected in code before the
    // window existed.
    EXPECT_EQ(list->SelCount(), 3);
    EXPECT_TRUE(list->Selected(0));
    EXPECT_FALSE(list->Selected(1));
    EXPECT_TRUE(list->Selected(2));
    POINT p = ItemPoint(list->Handle(), 3);
    Click(Target::Point(p.x, p.y));
    EXPECT_FALSE(list->Selected(3)) << "a click toggles";
    // The names are already in order, so the sort moves nothing and the same indexes can be
    // checked after the window is recreated.
    list->SetSorted(true);
    EXPECT_TRUE(list->Selected(0) && list->Selected(2) && !list->Selected(3))
        << "the selection survives the window recreated";
}

TEST_F(StdControls, OwnerDrawnListsDrawTheirItemsThroughOnDrawItem) {
    auto* list = Add<TListBox>("LbCores", 20, 20);
    list->SetHeight(100);
    list->SetStyle(lbOwnerDrawFixed);
    // Three items of 20 fit in the height of 100, so all of them are drawn without scrolling.
    list->SetItemHeight(20);
    for (const char* s : {"Vermelho", "Verde", "Azul"})
        list->Items()->Add(s);
    list->SetItemIndex(2);
    std::vector<std::string> drawn;
    list->OnDrawItem = [&](TWinControl* control, int index, TRect rect, TOwnerDrawState state) {
        drawn.push_back(std::to_string(index) + (state.Contains(odSelected) ? " selected" : ""));
        TCanvas* c = static_cast<TListBox*>(control)->Canvas();
        // Only item 0 sets a brush of its own. The others fill with the brush they are given,
        // which is how the test can see that a selected item arrives with the highlight colour
        // ready.
        if (index == 0)
            c->Brush()->SetColor(clRed);
        c->FillRect(rect);
    };
    auto* combo = Add<TComboBox>("CbCores", 200, 20);
    combo->SetStyle(csOwnerDrawFixed);
    combo->Items()->Add("Vermelho");
    combo->SetItemIndex(0);
    std::vector<TOwnerDrawState> comboStates;
    combo->OnDrawItem = [&](TWinControl*, int index, TRect rect, TOwnerDrawState state) {
        EXPECT_EQ(index, 0);
        comboStates.push_back(state);
        combo->Canvas()->Brush()->SetColor(clLime);
        combo->Canvas()->FillRect(rect);
    };
    ShowForm();
    EXPECT_EQ(list->ItemHeight(), 20);
    // The entry has no suffix, so item 0 was drawn unselected at least once, while item 2 must
    // also appear with its selected state.
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "0"), drawn.end());
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "2 selected"), drawn.end());
    POINT red = ItemPoint(list->Handle(), 0);
    EXPECT_EQ(PixelAt(red), COLORREF(ColorToRGB(clRed)));
    POINT selected = ItemPoint(list->Handle(), 2);
    EXPECT_EQ(PixelAt(selected), COLORREF(ColorToRGB(clHighlight))) << "a selected item starts highlighted";

    ASSERT_FALSE(comboStates.empty());
    // The list of this combo is never opened, so the last drawing is that of its closed field.
    // Such a drawing can be recognised by this flag.
    EXPECT_TRUE(comboStates.back().Contains(odComboBoxEdit)) << "the field of a list-only combo";
    RECT field;
    GetWindowRect(combo->Handle(), &field);
    // A few pixels are skipped at the left to get past the border, and the drop-down arrow lies at
    // the other end.
    EXPECT_EQ(PixelAt(POINT{field.left + 6, (field.top + field.bottom) / 2}), COLORREF(ColorToRGB(clLime)));
}

// ---- scroll bars ----

TEST_F(StdControls, AScrollBarReportsTheUsersScrollingAndKeepsItsPositionInRange) {
    auto* bar = Add<TScrollBar>("SbUsuario", 20, 20);
    bar->SetWidth(200);
    // The arguments are position, minimum and maximum, so the bar starts at 1 in a range of 1 to
    // 10.
    bar->SetParams(1, 1, 10);
    bar->SetLargeChange(3);
    std::vector<std::string> log;
    // Both events go into one record because their order matters: the scroll comes first and may
    // still alter the position, and the change reports the final value.
    bar->OnScroll = [&](TObject*, TScrollCode code, int& pos) {
        log.push_back("scroll " + std::to_string(int(code)) + " " + std::to_string(pos));
    };
    bar->OnChange = [&](TObject*) { log.push_back("change " + std::to_string(bar->Position())); };
    ShowForm();
    EXPECT_EQ(GetScrollPos(bar->Handle(), SB_CTL), 1);

    RECT r;
    GetWindowRect(bar->Handle(), &r);
    // The arrow buttons are taken to be as wide as the bar is high, so all click points are worked
    // out from the right edge without fixed sizes.
    int arrow = r.bottom - r.top;
    int y = (r.top + r.bottom) / 2;
    Click(Target::Point(r.right - arrow / 2, y)); // the right arrow
    EXPECT_EQ(bar->Position(), 2);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "scroll " + std::to_string(int(scLineDown)) + " 2");
    EXPECT_EQ(log[1], "change 2");
    // A single click gives more than one scroll event: the step itself, and an end notice when the
    // button is released. The end notice carries the position already reached.
    EXPECT_EQ(log.back(), "scroll " + std::to_string(int(scEndScroll)) + " 2");

    log.clear();
    Advance(1000);
    // A click in the trough moves by the large change of 3, from 2 to 5. The point must be left of
    // the arrow and right of the thumb.
    Click(Target::Point(r.right - arrow - 10, y)); // the trough right of the thumb
    EXPECT_EQ(bar->Position(), 5);
    EXPECT_EQ(log[0], "scroll " + std::to_string(int(scPageDown)) + " 5");

    // OnScroll may change the position the bar is about to take.
    bar->OnScroll = [](TObject*, TScrollCode, int& pos) { pos = std::min(pos, 6); };
    Advance(1000);
    Click(Target::Point(r.right - arrow - 5, y));
    EXPECT_EQ(bar->Position(), 6);
    EXPECT_EQ(GetScrollPos(bar->Handle(), SB_CTL), 6);

    // The keyboard scrolls a focused bar.
    bar->OnScroll = nullptr;
    bar->SetFocus();
    RunUntilIdle();
    // An arrow key moves by the small step, from 6 to 5, and End goes to the maximum of 10.
    Keys("Left");
    EXPECT_EQ(bar->Position(), 5);
    Keys("End");
    EXPECT_EQ(bar->Position(), 10);

    bar->SetPosition(50);
    EXPECT_EQ(bar->Position(), 10) << "kept inside the range";
    // The minimum of 5 is above the maximum of 4. The call has to fail before it stores anything,
    // so the old maximum is still in force afterwards.
    EXPECT_THROW(bar->SetParams(1, 5, 4), EInvalidOperation);
    EXPECT_EQ(bar->Max(), 10);
    // Both sizes are read before the change because turning the bar swaps them.
    int w = bar->Width(), h = bar->Height();
    bar->SetKind(sbVertical);
    EXPECT_EQ(bar->Width(), h);
    EXPECT_EQ(bar->Height(), w);
    EXPECT_TRUE(GetWindowLongA(bar->Handle(), GWL_STYLE) & SBS_VERT);
}

// ---- radio groups ----

TEST_F(StdControls, ARadioGroupHasAButtonPerItemAndItsIndexFollowsThem) {
    auto* group = Add<TRadioGroup>("RgSaida", 20, 20);
    group->SetBounds(20, 20, 200, 100);
    group->SetCaption("Saída"_ansi);
    for (const char* s : {"Imprimir", "Visualizar", "Salvar"})
        group->Items()->Add(s);
    // The index is set before the handler is attached, so the count starts at 0 when the form is
    // shown.
    group->SetItemIndex(0);
    int clicks = 0;
    group->OnClick = Count(clicks);
    ShowForm();
    ASSERT_EQ(group->ButtonCount(), 3);
    EXPECT_EQ(group->Buttons(2)->Parent(), group);
    EXPECT_EQ(group->Buttons(2)->Caption(), "Salvar");
    EXPECT_TRUE(group->Buttons(0)->Checked());

    Click(Target::Caption("Salvar"));
    EXPECT_EQ(group->ItemIndex(), 2);
    EXPECT_FALSE(group->Buttons(0)->Checked());
    EXPECT_EQ(clicks, 1);
    // The click on Salvar left the focus on that button, so the key moves from item 2 to item 1.
    // Focus and choice move together and count as one click.
    Keys("Up");
    EXPECT_EQ(group->ItemIndex(), 1) << "the arrows move to the next button and pick it";
    EXPECT_TRUE(group->Buttons(1)->Focused());
    EXPECT_EQ(clicks, 2);

    group->SetItemIndex(0);
    EXPECT_TRUE(group->Buttons(0)->Checked());
    EXPECT_FALSE(group->Buttons(1)->Checked());
    EXPECT_EQ(clicks, 3) << "a choice made in code clicks too";
    // With three items the highest index is 2. This too is a change of choice, and it brings the
    // count from 3 to 4.
    group->SetItemIndex(7);
    EXPECT_EQ(group->ItemIndex(), 2) << "an index past the end picks the last item";

    // Adding an item changes the set of buttons while one is checked. The choice of index 2 must
    // survive that without being reported as new.
    group->Items()->Add("Enviar");
    EXPECT_EQ(clicks, 4) << "new items keep the choice without a click";
    // Four items in two columns make two rows, filled downwards: 0 and 1 stand on the left, 2 and
    // 3 on the right. Button 2 is therefore level with button 0.
    group->SetColumns(2);
    ASSERT_EQ(group->ButtonCount(), 4);
    EXPECT_GT(group->Buttons(2)->Left(), group->Buttons(1)->Left()) << "the second column";
    EXPECT_EQ(group->Buttons(2)->Top(), group->Buttons(0)->Top());
    EXPECT_TRUE(group->Buttons(2)->Checked());
    // Without items no index can be valid, so the choice falls back to -1 and the buttons go as
    // well.
    group->Items()->Clear();
    EXPECT_EQ(group->ButtonCount(), 0);
    EXPECT_EQ(group->ItemIndex(), -1);
}

TEST_F(StdControls, ListBoxScrollBarAndRadioGroupAreBuiltFromAFormStream) {
    // In both lists the index is written before the items, and the first list is also sorted while
    // it is being filled. The index therefore has to be applied at the end, to the finished order.
    ReadComponentFromText(R"(object FTeste: TForm
  object LbModelos: TListBox
    Left = 8
    Top = 8
    ItemIndex = 0
    Sorted = True
    Items.Strings = (
      'MP-2100'
      'MP-20')
  end
  object SbUsuario: TScrollBar
    Left = 8
    Top = 120
    Min = 1
    Max = 10
    Position = 4
    PageSize = 0
    LargeChange = 2
  end
  object RgSaida: TRadioGroup
    Left = 150
    Top = 8
    Width = 200
    Height = 100
    Caption = 'Sa'#237'da'
    Columns = 2
    ItemIndex = 1
    Items.Strings = (
      'Imprimir'
      'Visualizar'
      'Salvar')
  end
end
)",
                          form, "Teste.dfm");
    ShowForm();
    auto* list = static_cast<TListBox*>(form->FindComponent("LbModelos"));
    EXPECT_EQ(list->Items()->Count(), 2);
    // The stream names MP-2100 first. The sort puts MP-20 before it, since the shorter text is the
    // beginning of the longer one.
    EXPECT_EQ(list->Items()->Strings(0), "MP-20");
    EXPECT_EQ(list->ItemIndex(), 0) << "the index read before the items";
    EXPECT_TRUE(list->Sorted());
    auto* bar = static_cast<TScrollBar*>(form->FindComponent("SbUsuario"));
    EXPECT_EQ(bar->Min(), 1);
    EXPECT_EQ(bar->Max(), 10);
    // The position is read after the range. Had it been checked against a narrower range, 4 could
    // have been clipped.
    EXPECT_EQ(bar->Position(), 4);
    EXPECT_EQ(bar->LargeChange(), 2);
    EXPECT_EQ(GetScrollPos(bar->Handle(), SB_CTL), 4);
    auto* group = static_cast<TRadioGroup*>(form->FindComponent("RgSaida"));
    EXPECT_EQ(group->Columns(), 2);
    // The buttons come from the items and are not in the stream. The count is asserted first
    // because the check on button 1 below needs it to exist.
    ASSERT_EQ(group->ButtonCount(), 3);
    EXPECT_EQ(group->ItemIndex(), 1) << "the index read before the items";
    EXPECT_TRUE(group->Buttons(1)->Checked());
}
