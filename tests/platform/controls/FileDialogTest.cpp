/*
 * Drives the open and save file dialogs with scripted answers and checks both what their controls
 * show and what comes back in OPENFILENAMEA. The fixture builds a fresh folder tree and a default
 * structure whose result buffer is a member; a test then adjusts the structure, registers its
 * answers with Dialogs() and calls the dialog function. Registration has to come first, because
 * the call doesn't return until the dialog is closed. The lambdas run inside that call and capture
 * test locals by reference, so whatever they use must still be alive then.
 */
#include "tests/platform/controls/ControlsTest.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace ctltest;
using platform::testing::Dialogs;
namespace fs = std::filesystem;

namespace {

// A folder tree for the dialogs: docs/{a.txt, B.TXT, c.dat, .oculto.txt, sub/}, x.txt.
class FileDialogTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        // The process id and the test name keep test processes running at the same time, and the
        // tests of one run, out of each other's folders.
        root_ = ::testing::TempDir() + "dialogos_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // A run that was killed can leave its tree behind, and one stray file would upset the
        // exact list comparisons.
        fs::remove_all(root_);
        fs::create_directories(root_ + "/docs/sub");
        for (const char* name : {"docs/a.txt", "docs/B.TXT", "docs/c.dat", "docs/.oculto.txt", "x.txt"}) {
            std::ofstream(root_ + "/" + name) << "conteudo";
        }
        ofn_.lStructSize = sizeof ofn_;
        ofn_.lpstrFile = file_;
        ofn_.nMaxFile = sizeof file_;
        // Each label and each pattern list ends in a null, and the literal's own terminator adds
        // the second null that closes the whole filter. nFilterIndex counts the pairs from 1 while
        // the combo box counts from 0, so 1 here means combo entry 0.
        ofn_.lpstrFilter = "Textos (*.txt)\0*.txt\0Dados\0*.dat;*.txt\0Todos\0*.*\0";
        ofn_.nFilterIndex = 1;
    }
    void TearDown() override {
        ControlsTest::TearDown();
        fs::remove_all(root_);
    }
    // Reads the list as it stands at this moment, so the dialog must still be open. LB_GETTEXT
    // takes no buffer size, so the names in the tree have to stay below 260 bytes.
    static std::vector<std::string> Items(HWND dlg, int id) {
        HWND list = GetDlgItem(dlg, id);
        std::vector<std::string> out;
        for (int i = 0; i < SendMessageA(list, LB_GETCOUNT, 0, 0); ++i) {
            char buf[260] = {};
            SendMessageA(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buf));
            out.push_back(buf);
        }
        return out;
    }
    static std::string Current(HWND dlg, int combo) {
        HWND c = GetDlgItem(dlg, combo);
        char buf[260] = {};
        SendMessageA(c, CB_GETLBTEXT, WPARAM(SendMessageA(c, CB_GETCURSEL, 0, 0)),
                     reinterpret_cast<LPARAM>(buf));
        return buf;
    }
    // What the user does by typing a name and pressing Enter (OK).
    static void Enter(HWND dlg, const std::string& typed) {
        // Both messages are sent, not posted, so the dialog has already acted when this returns
        // and the caller can check the lists straight away.
        SetDlgItemTextA(dlg, edt1, typed.c_str());
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
    // GetWindowRect gives screen coordinates. The move goes first so that the press lands on the
    // control. Nothing is pumped here; the click takes effect when a running message loop reaches
    // it.
    static void QueueClick(HWND control) {
        RECT r;
        GetWindowRect(control, &r);
        platform::user::InjectMouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        platform::user::InjectMouseButton(0, true);
        platform::user::InjectMouseButton(0, false);
    }

    std::string root_;
    char file_[260] = {};
    OPENFILENAMEA ofn_ = {};
};

using Names = std::vector<std::string>;

} // namespace

TEST_F(FileDialogTest, ListsShowTheFolderThroughTheChosenFilter) {
    const std::string docs = root_ + "/docs";
    ofn_.lpstrInitialDir = docs.c_str();
    ofn_.lpstrTitle = "Abrir leitura";
    Dialogs()
        .When("Abrir leitura")
        .Do([&](HWND dlg) {
            EXPECT_EQ(GetFocus(), GetDlgItem(dlg, edt1));
            EXPECT_EQ(Items(dlg, lst1), (Names{"a.txt", "B.TXT"}))
                << "letter case ignored, hidden files left out";
            EXPECT_EQ(Items(dlg, lst2), (Names{"..", "sub"}));
            EXPECT_EQ(Current(dlg, cmb1), "Textos (*.txt)");
            EXPECT_EQ(Current(dlg, cmb2), docs);
            // Another file type.
            SendDlgItemMessageA(dlg, cmb1, CB_SETCURSEL, 1, 0);
            // CB_SETCURSEL sends no CBN_SELCHANGE by itself, so the notification that makes the
            // dialog refill its list is sent by hand. Entry 1 is the pair with two patterns, which
            // adds c.dat to the two text files.
            SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(GetDlgItem(dlg, cmb1)));
            EXPECT_EQ(Items(dlg, lst1), (Names{"a.txt", "B.TXT", "c.dat"}));
            // A wildcard typed as the name filters too.
            Enter(dlg, "*.dat");
            EXPECT_EQ(Items(dlg, lst1), Names{"c.dat"});
            // A folder typed as the name is opened; the up button goes back.
            Enter(dlg, "sub");
            EXPECT_EQ(Current(dlg, cmb2), docs + "/sub");
            EXPECT_TRUE(Items(dlg, lst1).empty());
            // Two clicks climb two levels: docs/sub to docs, then docs to the root.
            SendMessageA(GetDlgItem(dlg, 0x0401), BM_CLICK, 0, 0);
            SendMessageA(GetDlgItem(dlg, 0x0401), BM_CLICK, 0, 0);
            EXPECT_EQ(Current(dlg, cmb2), root_);
            EXPECT_EQ(Items(dlg, lst2), (Names{"..", "docs"}));
            // Choosing a file in the list names it in the field.
            SendDlgItemMessageA(dlg, cmb1, CB_SETCURSEL, 0, 0);
            SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(GetDlgItem(dlg, cmb1)));
            // Choosing a file type again replaces the typed *.dat, which would have left this list
            // empty. A failed ASSERT here ends only the lambda, not the test.
            ASSERT_EQ(Items(dlg, lst1), Names{"x.txt"});
            SendDlgItemMessageA(dlg, lst1, LB_SETCURSEL, 0, 0);
            SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(lst1, LBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(GetDlgItem(dlg, lst1)));
            EXPECT_EQ(Text(GetDlgItem(dlg, edt1)), "x.txt");
        })
        .Press("Abrir");
    char title[32] = {};
    ofn_.lpstrFileTitle = title;
    ofn_.nMaxFileTitle = sizeof title;
    ASSERT_TRUE(GetOpenFileNameA(&ofn_));
    const std::string chosen = root_ + "/x.txt";
    EXPECT_EQ(std::string(file_), chosen);
    // Both offsets count from the start of the full path. For a root of /tmp/r the path is
    // /tmp/r/x.txt, 12 characters long: the name starts at 12 - 5 = 7 and the extension, past the
    // dot, at 12 - 3 = 9.
    EXPECT_EQ(ofn_.nFileOffset, chosen.size() - 5);
    EXPECT_EQ(ofn_.nFileExtension, chosen.size() - 3);
    EXPECT_STREQ(title, "x.txt");
    EXPECT_EQ(ofn_.nFilterIndex, 1u);
}

TEST_F(FileDialogTest, OpeningAFileThatDoesNotExistIsRefusedAndTheDialogStays) {
    ofn_.Flags = OFN_FILEMUSTEXIST;
    const std::string docs = root_ + "/docs";
    ofn_.lpstrInitialDir = docs.c_str();
    HWND fileDialog = nullptr;
    bool stayed = false;
    // Keeps the dialog's handle for the second answer, which needs it after the message box has
    // gone.
    Dialogs().When("Abrir").Do([&](HWND dlg) { fileDialog = dlg; }).Type("nada.txt").Press("Abrir");
    platform::testing::Responder& refusal =
        Dialogs()
            .When("Arquivo n\xE3o encontrado")
            .Do([&](HWND) {
                // Once the box is answered the dialog is there again, with the name to correct.
                Answer([&] {
                    // A modal box disables its owner, so being visible isn't enough: the dialog
                    // must also be enabled again before the name can be corrected.
                    stayed = IsWindowVisible(fileDialog) && IsWindowEnabled(fileDialog) &&
                             Text(GetDlgItem(fileDialog, edt1)) == "nada.txt";
                    SetDlgItemTextA(fileDialog, edt1, "a.txt");
                    // a.txt does exist in docs, so this second OK is accepted and GetOpenFileNameA
                    // can return TRUE.
                    QueueClick(GetDlgItem(fileDialog, IDOK));
                });
            })
            .Press("OK");
    ASSERT_TRUE(GetOpenFileNameA(&ofn_));
    EXPECT_TRUE(stayed);
    EXPECT_NE(refusal.SeenText().find("nada.txt"), std::string::npos);
    EXPECT_EQ(std::string(file_), docs + "/a.txt");
}

TEST_F(FileDialogTest, AFolderThatDoesNotExistIsRefusedWhenThePathMustExist) {
    ofn_.Flags = OFN_PATHMUSTEXIST;
    ofn_.lpstrInitialDir = root_.c_str();
    HWND fileDialog = nullptr;
    Dialogs()
        .When("Salvar como")
        .Do([&](HWND dlg) { fileDialog = dlg; })
        .Type("faltando/y.txt")
        .Press("Salvar");
    // The refusal leaves the file dialog open, so a click on Cancel is queued behind it; without
    // that click the call below would not return.
    Dialogs()
        .When("O caminho n\xE3o existe")
        .Do([&](HWND) { Answer([&] { QueueClick(GetDlgItem(fileDialog, IDCANCEL)); }); })
        .Press("OK");
    EXPECT_FALSE(GetSaveFileNameA(&ofn_));
    // FALSE stands for both a cancel and an error. Only the extended error tells them apart, and
    // it is 0 after a cancel.
    EXPECT_EQ(CommDlgExtendedError(), 0u) << "cancelled, not failed";
    // Without the flag the path is the caller's to create.
    ofn_.Flags = 0;
    Advance(1000);
    Dialogs().When("Salvar como").Type("faltando/y.txt").Press("Salvar");
    ASSERT_TRUE(GetSaveFileNameA(&ofn_));
    EXPECT_EQ(std::string(file_), root_ + "/faltando/y.txt");
}

TEST_F(FileDialogTest, SavingOverAnExistingFileAsksFirst) {
    ofn_.lpstrInitialDir = root_.c_str();
    struct Case {
        DWORD flags;
        const char* answer; // nullptr: no question
        BOOL result;
    } cases[] = {
        {OFN_OVERWRITEPROMPT, "Sim", TRUE},
        {OFN_OVERWRITEPROMPT, "N\xE3o", FALSE},
        {0, nullptr, TRUE},
    };
    for (const Case& c : cases) {
        ofn_.Flags = c.flags;
        // An accepted name stays in file_, and the next dialog would take it as its starting name
        // and folder. Clearing the first byte makes each case start empty.
        file_[0] = 0;
        HWND fileDialog = nullptr;
        Dialogs().When("Salvar como").Do([&](HWND dlg) { fileDialog = dlg; }).Type("x.txt").Press("Salvar");
        // The answer for the question is registered only where a question is expected, so the last
        // case runs with none.
        if (c.answer) {
            Dialogs()
                .When("x.txt j\xE1 existe")
                .Do([&](HWND box) {
                    // The button's text carries the & of its shortcut key, while the name given to
                    // Press leaves it out.
                    EXPECT_EQ(Text(GetFocus()), "&N\xE3o") << "the safe answer is the default";
                    EXPECT_TRUE(IsChild(box, GetFocus()));
                    if (!c.result) {
                        // Refused: the dialog stays up until it is cancelled.
                        Answer([&] { QueueClick(GetDlgItem(fileDialog, IDCANCEL)); });
                    }
                })
                .Press(c.answer);
        }
        EXPECT_EQ(GetSaveFileNameA(&ofn_), c.result) << c.flags;
        if (c.result) {
            EXPECT_EQ(std::string(file_), root_ + "/x.txt");
        }
        Advance(1000);
    }
}

TEST_F(FileDialogTest, DefaultExtensionIsAddedToANameWithout) {
    ofn_.lpstrInitialDir = root_.c_str();
    ofn_.lpstrDefExt = "txt";
    struct Case {
        const char* typed;
        const char* saved;
        bool different;
    } cases[] = {
        {"relatorio", "relatorio.txt", false},
        {"relatorio.dat", "relatorio.dat", true},
        {"relatorio.TXT", "relatorio.TXT", false},
    };
    for (const Case& c : cases) {
        Dialogs().When("Salvar como").Type(c.typed).Press("Salvar");
        ASSERT_TRUE(GetSaveFileNameA(&ofn_)) << c.typed;
        const std::string want = root_ + "/" + c.saved;
        EXPECT_EQ(std::string(file_), want);
        EXPECT_EQ(ofn_.nFileExtension, want.rfind('.') + 1);
        // Flags is not reset between the cases, so the dialog has to clear this bit as well as set
        // it: the .dat case turns it on and the .TXT case after it expects it off. That last case
        // also shows that the extensions are compared without regard to letter case.
        EXPECT_EQ((ofn_.Flags & OFN_EXTENSIONDIFFERENT) != 0, c.different) << c.typed;
        Advance(1000);
    }
}

TEST_F(FileDialogTest, BadStructuresAndSmallBuffersFail) {
    OPENFILENAMEA tiny = ofn_;
    tiny.lStructSize = 12;
    // No answer is registered for this call, since the size is rejected before a dialog appears.
    EXPECT_FALSE(GetOpenFileNameA(&tiny));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_STRUCTSIZE));

    char small[8] = {};
    ofn_.lpstrFile = small;
    ofn_.nMaxFile = sizeof small;
    ofn_.lpstrInitialDir = root_.c_str();
    Dialogs().When("Abrir").Type("x.txt").Press("Abrir");
    EXPECT_FALSE(GetOpenFileNameA(&ofn_));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(FNERR_BUFFERTOOSMALL));
    // When the buffer is too small, its first two bytes receive the size needed instead of a name.
    // That is the root, a slash, five characters of x.txt and the final null: root + 7, so 13 for
    // a root of 6 characters.
    WORD need = 0;
    std::memcpy(&need, small, sizeof need);
    EXPECT_EQ(need, root_.size() + 7) << "the size the name needs, with its end";
}

TEST_F(FileDialogTest, TheGivenFileNameChoosesTheFolderAndFillsTheField) {
    std::snprintf(file_, sizeof file_, "%s/docs/B.TXT", root_.c_str());
    // A folder different from the one in file_, so that the check can tell which of the two was
    // used.
    ofn_.lpstrInitialDir = "/";
    std::string field, folder;
    Dialogs()
        .When("Abrir")
        .Do([&](HWND dlg) {
            // The texts are copied out while the dialog is open, because its controls no longer
            // exist once the call returns.
            field = Text(GetDlgItem(dlg, edt1));
            folder = Current(dlg, cmb2);
        })
        .Press("Abrir");
    ASSERT_TRUE(GetOpenFileNameA(&ofn_));
    EXPECT_EQ(field, "B.TXT");
    EXPECT_EQ(folder, root_ + "/docs") << "the file's folder wins over the initial one";
    EXPECT_EQ(std::string(file_), root_ + "/docs/B.TXT");
}
