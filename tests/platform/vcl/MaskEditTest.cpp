// The masked edit typed into as a user types, through the program's own message loop.
#include "platform/display/Drive.h"
#include "platform/testing/PlatformTest.h"
#include "platform/vcl/FormStream.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Mask.h"
#include "platform/win32/controls/controls.h"

#include <string>

using namespace vcl;
using namespace platform::testing;

namespace {

// Each test gets a form with an empty masked edit and a plain edit to move the focus to. Input
// goes in through the display driver and is then dispatched by the application's loop, where
// dialog keys such as Tab are handled. The checks compare EditText, which shows empty positions
// with the mask's blank character, with Text, which has spaces there and may leave the literals
// out.
class MaskEdit : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        form = new TForm(Application, 0);
        form->SetName("FRelatorios");
        form->SetCaption("Relatórios"_ansi);
        form->SetBounds(50, 50, 400, 300);
        edit = New("MeAliquota", 20);
        other = new TEdit(form);
        other->SetName("EdOutro");
        other->SetParent(form);
        other->SetTop(200);
    }
    void TearDown() override {
        // The form belongs to the application and is not freed by the tests, so the application is
        // taken down while the platform under it still stands.
        DoneApplication();
        PlatformTest::TearDown();
    }
    // In the VCL an edit can take its name as its text, so the text is emptied after the name is
    // set.
    TMaskEdit* New(const char* name, int top) {
        auto* e = new TMaskEdit(form);
        e->SetName(name);
        e->SetParent(form);
        e->SetBounds(20, top, 150, 21);
        e->SetText("");
        return e;
    }
    // The form must be visible before a control in it can take the focus.
    void ShowAndFocus(TWinControl* c) {
        form->Show();
        c->SetFocus();
        RunUntilIdle();
    }
    static void Deliver() {
        // The application's loop has to get the messages first; whatever is still pending is then
        // run until nothing is left.
        Application->ProcessMessages();
        RunUntilIdle();
    }
    static void Keys(const std::string& spec) {
        std::string error;
        // A failed assertion returns from this helper alone, and the calling test goes on.
        ASSERT_TRUE(platform::display::drive::PressKeys(spec, error)) << error;
        Deliver();
    }
    static void Type(const std::string& ansi) {
        platform::display::drive::TypeText(ansi);
        Deliver();
    }
    static std::string WindowText(HWND h) {
        char buf[256] = {};
        GetWindowTextA(h, buf, sizeof buf);
        return buf;
    }

    TForm* form = nullptr;
    TMaskEdit* edit = nullptr;
    TEdit* other = nullptr;
};

} // namespace

TEST_F(MaskEdit, TypingFillsThePositionsTheMaskAllowsAndSkipsItsLiterals) {
    // The mask's second field decides whether Text keeps the literals: typing 1234 gives "12,34%"
    // with 1 and "1234" with 0. The third is the character EditText shows in an empty position.
    // Masks without these fields behave as with 1 and an underscore.
    struct Case {
        const char* mask;
        const char* typed;
        const char* editText;
        const char* text;
        // Literals count towards the length, but the backslash that escapes one and the case marks
        // > and < do not: ">LL<ll" has length 4.
        int maxLength;
    } cases[] = {
        {"99,99%;1;_", "", "__,__%", "  ,  %", 6},
        {"99,99%;1;_", "1234", "12,34%", "12,34%", 6},
        {"99,99%;1;_", "12", "12,__%", "12,  %", 6},
        {"99,99%;1;_", "1,5", "1_,5_%", "1 ,5 %", 6}, // typing a literal steps over it
        {"99,99%;1;_", "123456", "12,34%", "12,34%", 6},
        {"99,99%;0;_", "1234", "12,34%", "1234", 6},
        {"99/99/99", "130524", "13/05/24", "13/05/24", 8},
        {"99/99/99", "1x3", "13/__/__", "13/  /  ", 8}, // a letter has no place in a digit
        {"99", "123", "12", "12", 2},
        {"00:00;1;_", "0930", "09:30", "09:30", 5},
        {">LL<ll", "abCD1e", "ABcd", "ABcd", 4},
        {"#999;1;*", "-12", "-12*", "-12 ", 4},
        {"\\(99\\);0;_", "7", "(7_)", "7 ", 4},
        {"Aa-cC", "x9 !", "x9- !", "x9- !", 5},
    };
    form->Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " typed " + c.typed);
        // The mask goes before the text is cleared. Clearing under the old mask would keep its
        // literals, and they would stay behind as plain text for the next mask to line up.
        edit->SetEditMask("");
        edit->SetText("");
        edit->SetEditMask(c.mask);
        edit->SetFocus();
        RunUntilIdle();
        Type(c.typed);
        EXPECT_EQ(edit->EditText(), c.editText);
        EXPECT_EQ(WindowText(edit->Handle()), c.editText);
        EXPECT_EQ(edit->Text(), c.text);
        EXPECT_EQ(edit->MaxLength(), c.maxLength);
        // The limit must also reach the window itself, not just the component.
        EXPECT_EQ(SendMessageA(edit->Handle(), EM_GETLIMITTEXT, 0, 0), c.maxLength);
        other->SetFocus(); // optional positions only: leaving raises nothing
        RunUntilIdle();
    }
}

TEST_F(MaskEdit, TextSetInCodeLinesUpWithTheMask) {
    // Spaces in a value count as empty positions. In "1a/01" the letter is refused and leaves its
    // position empty, the slash lines up with the mask's own, and 01 follows it, giving
    // "1_/01/__". When the mask drops literals, the value comes without them too.
    struct Case {
        const char* mask;
        const char* value;
        const char* editText;
        const char* text;
    } cases[] = {
        {"99,99%;1;_", "18,00%", "18,00%", "18,00%"},  {"99,99%;1;_", "  ,  %", "__,__%", "  ,  %"},
        {"99,99%;0;_", "1800", "18,00%", "1800"},      {"99/99/99", "01/01/00", "01/01/00", "01/01/00"},
        {"99/99/99", "1a/01", "1_/01/__", "1 /01/  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " = " + c.value);
        edit->SetEditMask(c.mask);
        edit->SetText(c.value);
        EXPECT_EQ(edit->EditText(), c.editText);
        EXPECT_EQ(edit->Text(), c.text);
        edit->SetEditMask("");
        edit->SetText("");
    }
}

TEST_F(MaskEdit, BackspaceDeleteAndPasteKeepTheLiteralsInPlace) {
    edit->SetEditMask("99,99%;1;_");
    ShowAndFocus(edit);
    Type("1234");
    Keys("Backspace");
    EXPECT_EQ(edit->EditText(), "12,3_%");
    Keys("Backspace");
    // After the 4, these two take the 3 and the 2; the comma between them is passed without using
    // up a key.
    Keys("Backspace");
    EXPECT_EQ(edit->EditText(), "1_,__%") << "backspace steps over the comma";
    Keys("Home");
    Keys("Delete");
    EXPECT_EQ(edit->EditText(), "__,__%");
    EXPECT_EQ(edit->SelStart(), 0);

    // The 7 goes in, the x is refused, the 5 follows, the comma steps over the literal and the 2
    // lands after it.
    platform::controls::SetClipboardText("7x5,2");
    Keys("Ctrl+V");
    EXPECT_EQ(edit->EditText(), "75,2_%") << "pasted characters go in as if typed";
    edit->SelectAll();
    // The clipboard gets the text as displayed, blanks included, while the literals stay in the
    // edit.
    Keys("Ctrl+X");
    EXPECT_EQ(edit->EditText(), "__,__%");
    EXPECT_EQ(platform::controls::ClipboardText(), "75,2_%");
}

TEST_F(MaskEdit, LeavingWithARequiredPositionEmptyIsRefusedAndEscAbandonsTheChanges) {
    edit->SetEditMask("00:00;1;_");
    // Set before the edit gets the focus, so this is the text Esc must restore later.
    edit->SetText("08:00");
    ShowAndFocus(edit);
    Keys("Home");
    // The 1 replaces the 0 and moves the caret on; Delete then empties the second position instead
    // of pulling the following digits left.
    Type("1");
    Keys("Delete");
    EXPECT_EQ(edit->EditText(), "1_:00");
    // The answer has to be registered before Tab is pressed, because the message box comes up
    // while that key is being handled.
    auto& box = Dialogs().When("Invalid input value. Use escape key to abandon changes").Press("OK");
    Keys("Tab");
    EXPECT_TRUE(box.Used());
    EXPECT_TRUE(edit->Focused()) << "the focus stays in the edit";
    EXPECT_EQ(edit->SelStart(), 1) << "at the empty position";

    Keys("Esc");
    EXPECT_EQ(edit->EditText(), "08:00") << "Esc brings back the text the edit had on entry";
    EXPECT_FALSE(edit->Modified());
    Keys("Tab");
    EXPECT_TRUE(other->Focused());

    // A complete value leaves freely.
    edit->SetFocus();
    RunUntilIdle();
    // No Home is needed: after the focus comes back, typing starts at the first position and
    // replaces 08:00 digit by digit.
    Type("1245");
    Keys("Tab");
    EXPECT_TRUE(other->Focused());
    EXPECT_EQ(edit->Text(), "12:45");
}

TEST_F(MaskEdit, RemovingTheMaskKeepsTheTextAsPlainText) {
    // The mask's length of 8 takes over while the mask is set, but this limit must be remembered
    // underneath.
    edit->SetMaxLength(4);
    edit->SetEditMask("99/99/99");
    EXPECT_EQ(edit->MaxLength(), 8);
    ShowAndFocus(edit);
    Type("1305");
    edit->SetEditMask("");
    // Positions left empty turn into spaces and the literals stay, so both views of the text now
    // agree.
    EXPECT_EQ(edit->Text(), "13/05/  ");
    EXPECT_EQ(edit->EditText(), "13/05/  ");
    EXPECT_EQ(edit->MaxLength(), 4) << "the plain limit comes back";
    // The text left over from the mask has 8 characters, more than the plain limit, so it is
    // emptied before typing.
    edit->SetText("");
    Type("abcdef");
    EXPECT_EQ(edit->Text(), "abcd") << "any character, up to the plain limit";

    // The range-entry pattern of the reports: mask removed, cleared, mask set.
    edit->SetEditMask("");
    edit->SetText("");
    edit->SetEditMask("99/99/99");
    EXPECT_EQ(edit->Text(), "  /  /  ");
}

TEST_F(MaskEdit, ClearingEmptiesThePositionsAndKeepsTheLiterals) {
    struct Case {
        const char* mask;
        const char* typed;
        const char* editText;
        const char* text;
    } cases[] = {
        {"99,99%;1;_", "1800", "__,__%", "  ,  %"},
        {"99,99%;0; ", "1800", "  ,  %", "    "},
        {"", "18,00%", "", ""},
    };
    ShowAndFocus(edit);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        edit->SetEditMask("");
        edit->SetText("");
        edit->SetEditMask(c.mask);
        Type(c.typed);
        // Clearing through the base type shows that callers who know nothing of the mask still
        // leave its literals in place.
        TCustomEdit* plain = edit; // as any edit is cleared
        plain->Clear();
        EXPECT_EQ(edit->EditText(), c.editText);
        EXPECT_EQ(edit->Text(), c.text);
        EXPECT_EQ(WindowText(edit->Handle()), c.editText);
        EXPECT_EQ(edit->SelStart(), 0);
    }
}

TEST_F(MaskEdit, AMaskEditIsBuiltFromAFormStream) {
    // The mask comes before the text in the stream, and the text's spaces must be read as empty
    // positions.
    ReadComponentFromText(R"(object FRelatorios: TForm
  object MeTaxa: TMaskEdit
    Left = 8
    Top = 8
    Width = 50
    Height = 21
    EditMask = '99,99%;1;_'
    MaxLength = 6
    TabOrder = 0
    Text = '  ,  %'
  end
end
)",
                          form, "Relatorios.dfm");
    auto* taxa = static_cast<TMaskEdit*>(form->FindComponent("MeTaxa"));
    // The cast above passes a null through unchanged, so a component that was not found is caught
    // here.
    ASSERT_NE(taxa, nullptr);
    EXPECT_EQ(taxa->EditMask(), "99,99%;1;_");
    EXPECT_EQ(taxa->Text(), "  ,  %");
    EXPECT_EQ(taxa->EditText(), "__,__%");
    EXPECT_EQ(taxa->MaxLength(), 6);
    ShowAndFocus(taxa);
    Type("0700");
    EXPECT_EQ(taxa->Text(), "07,00%");
}
