// The open and save dialog components over the system's file dialogs, answered as a user would, and the
// message forms.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/display/Drive.h"
#include "platform/testing/PlatformTest.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/FormStream.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win32/dialogs/commdlg.h"

using namespace vcl;
using platform::testing::Advance;
using platform::testing::Dialogs;

namespace {

// Runs the dialogs against real files in a temporary folder. A test queues its answers through
// Dialogs() before it calls Execute, MessageDlg or ShowMessage, because those calls return only
// once the dialog has been answered. What the answers saw is kept in locals and compared
// afterwards.
class DialogsTest : public platform::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // A folder of this test's own: tests run in parallel.
        std::string pattern = ::testing::TempDir() + "dialogs-XXXXXX";
        // mkdtemp writes the unique letters over the X's in place, so it needs the string's own
        // writable buffer. The closing slash lets tests write folder + name.
        folder = std::string(mkdtemp(pattern.data())) + "/";
        std::filesystem::create_directories(folder + "Relatorios");
        // One file for each file type in the top folder, so the list shows by itself which filter
        // is in force. antigo.txt in the subfolder is the file a save will find already there.
        for (const char* name : {"leitura.txt", "espelho.rtf", "base.mdb", "Relatorios/antigo.txt"})
            std::ofstream(folder + name) << "x";
    }
    // An answer to a question a file dialog asks, after which the file dialog itself is cancelled (the
    // clicks are queued: the second reaches the file dialog once the question has gone).
    static void ThenCancelTheFileDialog(HWND question) {
        std::string why;
        // The question box is owned by the file dialog that raised it, so GW_OWNER leads from one
        // to the other.
        EXPECT_TRUE(platform::display::CancelDialog(GetWindow(question, GW_OWNER), why)) << why;
    }
    void TearDown() override {
        // The forms and dialogs belong to Application, so they go before the folder is removed and
        // the base fixture is taken down.
        DoneApplication();
        std::filesystem::remove_all(folder);
        PlatformTest::TearDown();
    }
    // The names the dialog's file list shows.
    static std::vector<std::string> ListedFiles(HWND dialog) {
        HWND list = GetDlgItem(dialog, lst1);
        std::vector<std::string> names;
        // A failing list box answers LB_ERR, which is -1; the loop then doesn't run and the result
        // is empty.
        int n = int(SendMessageA(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            // LB_GETTEXT takes no buffer length, so the buffer itself must be large enough for any
            // file name listed.
            char text[260] = {};
            SendMessageA(list, LB_GETTEXT, WPARAM(i), LPARAM(text));
            names.push_back(text);
        }
        return names;
    }

    std::string folder;
};

TEST_F(DialogsTest, OpenDialogShowsTheFilteredFolderAndGivesTheChosenFile) {
    auto* dialog = New<TOpenDialog>(Application.Get());
    dialog->SetFilter("Arquivo Texto|*.txt|Arquivo Rtf|*.rtf|Arquivo MDB|*.mdb");
    // Filters count from 1, so 2 picks *.rtf and only espelho.rtf may be listed.
    dialog->SetFilterIndex(2);
    dialog->SetInitialDir(folder);
    dialog->SetTitle("Arquivo MFD");
    dialog->SetOptions(dialog->Options() + TOpenOptions{ofFileMustExist});

    std::vector<std::string> shown, afterTypeChange;
    // The steps run in the order they are chained: list the files, change the type, list again,
    // then choose. The lambdas write to locals by reference, which works because all of them run
    // inside Execute.
    auto& answer = Dialogs()
                       .When("Arquivo MFD")
                       .Do([&](HWND d) { shown = ListedFiles(d); })
                       .Do([&](HWND d) {
                           // Another file type, as the type box's arrow key picks it.
                           SetFocus(GetDlgItem(d, cmb1));
                           // Keys go to the window with the focus, hence the SetFocus before. Down
                           // moves the type box from the second filter to the third, *.mdb.
                           platform::testing::PressKeys("Down");
                           afterTypeChange = ListedFiles(d);
                       })
                       .ChooseFile("base.mdb");
    ASSERT_TRUE(dialog->Execute());
    EXPECT_TRUE(answer.Used());
    EXPECT_EQ(shown, std::vector<std::string>{"espelho.rtf"}) << "the second filter, in the initial folder";
    EXPECT_EQ(afterTypeChange, std::vector<std::string>{"base.mdb"});
    EXPECT_EQ(dialog->FileName(), folder + "base.mdb");
    // The type picked in the dialog is written back to the component: it went in as 2 and comes
    // out as 3.
    EXPECT_EQ(dialog->FilterIndex(), 3);
    ASSERT_EQ(dialog->Files()->Count(), 1);
    EXPECT_EQ(dialog->Files()->Strings(0), folder + "base.mdb");
    Advance(1000);

    // A file that is not there: the dialog says so and stays; cancelling leaves the component as it was.
    auto& missing = Dialogs().When("n\xE3o encontrado").Press("OK").Do(ThenCancelTheFileDialog);
    Dialogs().When("Arquivo MFD").ChooseFile("nenhum.mdb");
    EXPECT_FALSE(dialog->Execute());
    EXPECT_TRUE(missing.Used());
    // Both values are left from the first run; a cancelled dialog must not overwrite them.
    EXPECT_EQ(dialog->FileName(), folder + "base.mdb");
    EXPECT_EQ(dialog->FilterIndex(), 3);
}

TEST_F(DialogsTest, SaveDialogAsksBeforeReplacingAFileAndAddsTheDefaultExtension) {
    auto* dialog = New<TSaveDialog>(Application.Get());
    dialog->SetFilter("Arquivo Texto|*.txt");
    dialog->SetInitialDir(folder + "Relatorios");
    dialog->SetDefaultExt("txt");
    dialog->SetOptions(dialog->Options() + TOpenOptions{ofOverwritePrompt});
    // Typed names are looked up in Relatorios. "novo" becomes novo.txt, which doesn't exist, so no
    // question comes. "antigo" becomes antigo.txt, which does, so the extension has to be added
    // before the dialog looks for an existing file.
    struct {
        const char* press; // the answer to the question, "" when none comes
        const char* typed;
        bool chosen;
        const char* file;
    } cases[] = {
        {"", "novo", true, "Relatorios/novo.txt"},
        {"N\xE3o", "antigo", false, ""},
        {"Sim", "antigo.txt", true, "Relatorios/antigo.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Clears the name chosen in the pass before; otherwise the refused case would still hold
        // novo.txt where it expects an empty name.
        dialog->SetFileName("");
        platform::testing::Responder* question = nullptr;
        if (*c.press) {
            // Registered ahead of the file dialog's own answer, since the question comes up while
            // that dialog is dealing with the typed name.
            question = &Dialogs().When("antigo.txt j\xE1 existe").Press(c.press);
            if (!c.chosen)
                question->Do(ThenCancelTheFileDialog); // the dialog stays after "No"
        }
        Dialogs().When("Salvar como").ChooseFile(c.typed);
        EXPECT_EQ(dialog->Execute(), c.chosen);
        // The pointer stays null when no question is expected, and then there is nothing to check.
        if (question) {
            EXPECT_TRUE(question->Used());
        }
        EXPECT_EQ(dialog->FileName(), c.chosen ? folder + c.file : "");
        Advance(1000);
    }
}

TEST_F(DialogsTest, OptionsReachTheSystemDialogAndDialogsAreReadFromAFormStream) {
    // A dialog that records what the system dialog was asked for.
    struct TProbe : TSaveDialog {
        using TSaveDialog::TSaveDialog;
        OPENFILENAMEA seen{};
        std::string filter, file;
        // Takes the place of the system dialog: it notes the request, writes an answer into the
        // same structure and returns true, as for OK. No window opens, so what the component puts
        // in and reads back can be checked exactly.
        bool RunDialog(void* p) override {
            // This copies the structure but not the strings it points to, so the filter and the
            // file name are copied separately while the call lasts.
            seen = *static_cast<OPENFILENAMEA*>(p);
            const char* f = seen.lpstrFilter;
            while (f && *f) {
                filter += std::string(f) + "|";
                f += std::strlen(f) + 1;
            }
            file = seen.lpstrFile;
            // The answer goes through p and not into seen, because the component reads its result
            // from the structure it passed.
            std::strcpy(static_cast<OPENFILENAMEA*>(p)->lpstrFile, "C:\\Relatorios\\z.txt");
            static_cast<OPENFILENAMEA*>(p)->nFilterIndex = 1;
            // An output flag: the component has to turn it into ofExtensionDifferent, which the
            // test looks for after Execute.
            static_cast<OPENFILENAMEA*>(p)->Flags |= OFN_EXTENSIONDIFFERENT;
            return true;
        }
    };
    auto* probe = New<TProbe>(Application.Get());
    probe->SetFilter("Arquivo Texto|*.txt|Todos|*.txt;*.rtf");
    probe->SetFileName("Retorno");
    // The system wants the extension without its dot, so ".txt" must arrive as "txt".
    probe->SetDefaultExt(".txt");
    // Replaces the whole set instead of adding to the defaults, so the flags can be compared for
    // equality.
    probe->SetOptions(TOpenOptions{ofOverwritePrompt, ofHideReadOnly, ofPathMustExist, ofFileMustExist});
    ASSERT_TRUE(probe->Execute());
    // OFN_EXPLORER is masked out, as it comes from no option set here.
    EXPECT_EQ(probe->seen.Flags & ~DWORD(OFN_EXPLORER),
              DWORD(OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST));
    EXPECT_EQ(probe->filter, "Arquivo Texto|*.txt|Todos|*.txt;*.rtf|");
    EXPECT_EQ(probe->file, "Retorno");
    EXPECT_STREQ(probe->seen.lpstrDefExt, "txt");
    EXPECT_EQ(probe->seen.nFilterIndex, 1u);
    EXPECT_EQ(probe->FileName(), "C:\\Relatorios\\z.txt");
    EXPECT_TRUE(probe->Options().Contains(ofExtensionDifferent));

    auto* form = new TForm(Application, 0);
    ReadComponentFromText("object FPrincipal: TForm\n"
                          "  object OpenDialog1: TOpenDialog\n"
                          "    Filter = 'Arquivo Texto|*.txt|Arquivo Rtf|*.rtf|Arquivo MDB|*.mdb'\n"
                          "    Options = [ofHideReadOnly, ofFileMustExist, ofEnableSizing]\n"
                          "    Left = 8\n    Top = 8\n"
                          "  end\n"
                          "  object SaveDialog1: TSaveDialog\n"
                          "    DefaultExt = 'txt'\n    FilterIndex = 2\n    Title = 'Salvar relat'#243'rio'\n"
                          "    InitialDir = 'C:\\Ferrinax\\Relatorios'\n"
                          "  end\n"
                          "end\n",
                          form);
    auto* open = dynamic_cast<TOpenDialog*>(form->FindComponent("OpenDialog1"));
    auto* save = dynamic_cast<TSaveDialog*>(form->FindComponent("SaveDialog1"));
    ASSERT_NE(open, nullptr);
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(open->Filter(), "Arquivo Texto|*.txt|Arquivo Rtf|*.rtf|Arquivo MDB|*.mdb");
    EXPECT_EQ(open->Options(), (TOpenOptions{ofHideReadOnly, ofFileMustExist, ofEnableSizing}));
    // The stream gives this dialog no FilterIndex, so the default of 1 must remain.
    EXPECT_EQ(open->FilterIndex(), 1);
    // Left goes in the low 16 bits and Top in the high 16: 8 | 8 << 16 is 524296, as the shift
    // binds tighter than the or.
    EXPECT_EQ(open->DesignInfo(), 8 | 8 << 16);
    // SaveDialog1 has no Options line, so these are the component's defaults.
    EXPECT_EQ(save->Options(), (TOpenOptions{ofHideReadOnly, ofEnableSizing}));
    EXPECT_EQ(save->FilterIndex(), 2);
    EXPECT_EQ(save->Title(), "Salvar relat\xF3rio");
    EXPECT_EQ(save->InitialDir(), "C:\\Ferrinax\\Relatorios");
}

// The keys go in the queue and reach the form once its loop reads them.
void PressKeysLater(const char* keys) {
    std::string error;
    EXPECT_TRUE(platform::display::drive::PressKeys(keys, error)) << error;
}

// What a message form shows: its buttons' captions in order, and its text.
struct Seen {
    std::vector<std::string> buttons;
    std::string message;
    bool icon = false;
    std::string defaultButton;
};

// Walks the form's controls and sorts them by class. A window that belongs to no TForm gives an
// empty result, so a plain system message box would fail the comparison of buttons.
Seen Inspect(HWND window) {
    Seen seen;
    auto* form = dynamic_cast<TForm*>(FindControl(window));
    if (form == nullptr)
        return seen;
    for (int i = 0; i < form->ControlCount(); ++i) {
        TControl* c = form->Controls(i);
        if (auto* b = dynamic_cast<TButton*>(c)) {
            seen.buttons.push_back(b->Caption());
            if (b->Default())
                seen.defaultButton = b->Caption();
        } else if (dynamic_cast<TLabel*>(c)) {
            seen.message = c->Caption();
        } else if (dynamic_cast<TImage*>(c)) {
            seen.icon = true;
        }
    }
    return seen;
}

TEST_F(DialogsTest, MessageFormsAnswerWithThePressedButton) {
    Application->SetTitle("Ferrinax2");
    // Enter presses the default button, here Yes or OK. Escape gives Cancel where there is such a
    // button and No where there are only Yes and No. mtCustom has no caption of its own and shows
    // the application's title, without an icon.
    struct {
        TMsgDlgType type;
        TMsgDlgButtons buttons;
        const char* caption;
        std::vector<std::string> shown;
        const char* press; // a caption, or keys
        int result;
    } cases[] = {
        {mtConfirmation, mbYesNoCancel, "Confirma\xE7\xE3o", {"&Sim", "&N\xE3o", "Cancelar"}, "N\xE3o", mrNo},
        {mtConfirmation,
         TMsgDlgButtons{mbYes, mbNo},
         "Confirma\xE7\xE3o",
         {"&Sim", "&N\xE3o"},
         "Enter",
         mrYes},
        {mtConfirmation,
         TMsgDlgButtons{mbYes, mbNo},
         "Confirma\xE7\xE3o",
         {"&Sim", "&N\xE3o"},
         "Escape",
         mrNo},
        {mtWarning, mbOKCancel, "Aviso", {"OK", "Cancelar"}, "Escape", mrCancel},
        {mtError, mbAbortRetryIgnore, "Erro", {"&Anular", "&Repetir", "&Ignorar"}, "Repetir", mrRetry},
        {mtInformation, TMsgDlgButtons{mbOK}, "Informa\xE7\xE3o", {"OK"}, "Enter", mrOk},
        {mtCustom, TMsgDlgButtons{mbOK, mbHelp}, "Ferrinax2", {"OK", "&Ajuda"}, "OK", mrOk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.press);
        Seen seen;
        // The form is inspected before the step that closes it, since its controls can't be
        // counted on afterwards.
        auto& r = Dialogs().WhenWindow(c.caption).Do([&](HWND w) { seen = Inspect(w); });
        // Comparing with a std::string compares the letters; two char pointers would compare
        // addresses.
        if (c.press == std::string("Enter") || c.press == std::string("Escape"))
            r.Do([&](HWND) { PressKeysLater(c.press); });
        else
            r.Press(c.press);
        EXPECT_EQ(MessageDlg("Confirma a\xE7\xE3o?", c.type, c.buttons, 0), c.result);
        EXPECT_TRUE(r.Used());
        EXPECT_EQ(seen.buttons, c.shown);
        EXPECT_EQ(seen.message, "Confirma a\xE7\xE3o?");
        EXPECT_EQ(seen.icon, c.type != mtCustom);
        Advance(1000);
    }
}

TEST_F(DialogsTest, ShowMessageIsAModalFormOfTheProgramWithTheTitleAndOK) {
    Application->SetTitle("Ferrinax2");
    auto* main = new TForm(Application, 0);
    main->SetBounds(0, 0, 400, 300);
    main->Show();
    // Starts true, so the test also fails if the answer never ran.
    bool mainEnabled = true;
    RECT box{}, text{};
    Seen seen;
    auto& r = Dialogs()
                  .WhenWindow("Ferrinax2")
                  .Do([&](HWND w) {
                      seen = Inspect(w);
                      mainEnabled = IsWindowEnabled(main->Handle()) != FALSE;
                      // Client coordinates, to match the label's bounds, which are relative to the
                      // form's client area.
                      GetClientRect(w, &box);
                      auto* form = dynamic_cast<TForm*>(FindControl(w));
                      // Without a component called Message the rectangle stays empty, and the
                      // height check below fails.
                      text = form->FindComponent("Message")
                                 ? dynamic_cast<TControl*>(form->FindComponent("Message"))->BoundsRect()
                                 : TRect();
                  })
                  .Press("OK");
    ShowMessage("Skin engine v7.34\r\nSegunda linha mais longa do que a primeira");
    EXPECT_TRUE(r.Used());
    EXPECT_FALSE(mainEnabled) << "the other windows wait";
    // The main form has to be usable again as soon as ShowMessage returns.
    EXPECT_TRUE(IsWindowEnabled(main->Handle()));
    EXPECT_EQ(seen.buttons, std::vector<std::string>{"OK"});
    EXPECT_FALSE(seen.icon);
    EXPECT_EQ(seen.defaultButton, "OK");
    EXPECT_GT(text.bottom - text.top, 20) << "two lines of text";
    EXPECT_TRUE(text.left >= 0 && text.right <= box.right) << "the text fits in the form";
}

} // namespace
