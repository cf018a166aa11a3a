/*
 * Checks scripted answers to modal dialogs, and the recording of program launches and sounds. A
 * test registers a responder with the text to wait for and the action to take, then makes the
 * blocking call; the action runs while that call is still waiting, and the call returns the result
 * it led to. The responder therefore has to be registered before the dialog opens. Simulated time
 * is advanced between dialogs so that their clicks stay separate.
 */
#include "platform/rtl/AnsiString.h"
#include "platform/testing/PlatformTest.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/win32.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace platform::testing {
namespace {

class Responders : public PlatformTest {
protected:
    void TearDown() override {
        vcl::DoneApplication();
        PlatformTest::TearDown();
    }
};

TEST_F(Responders, PressTheButtonTheTestNames) {
    struct {
        UINT flags;
        const char* press;
        int result;
    } cases[] = {
        {MB_YESNO, "Sim", IDYES},
        {MB_YESNO, "N\xC3O", IDNO}, // letter case and the accelerator ignored
        {MB_OKCANCEL, "Cancelar", IDCANCEL},
        {MB_OK, "OK", IDOK},
    };
    for (const auto& c : cases) {
        Responder& r = Dialogs().When("Deseja continuar?").Press(c.press);
        EXPECT_EQ(MessageBoxA(nullptr, "Deseja continuar?", "Confirmação"_ansi, c.flags), c.result)
            << c.press;
        EXPECT_TRUE(r.Used());
        // The caption counts as seen text too, and is compared as Windows-1252 bytes: E7 and E3
        // are the two accented letters.
        EXPECT_NE(r.SeenText().find("Confirma\xE7\xE3o"), std::string::npos) << r.SeenText();
        // The next box's button is where this one's was: a second click now would be a double-click.
        Advance(1000);
    }
}

TEST_F(Responders, AnswerOpenAndSaveDialogs) {
    std::string folder = ::testing::TempDir();
    std::string path = folder + "leitura.txt";
    // The temporary stream closes at the end of the statement, so the file is on disk before
    // OFN_FILEMUSTEXIST asks for it.
    std::ofstream(path) << "x";
    char file[260] = {};
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrFilter = "Textos\0*.txt\0\0";
    ofn.Flags = OFN_FILEMUSTEXIST;

    Dialogs().When("Abrir").ChooseFile(path);
    EXPECT_TRUE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(std::string(file), path);
    Advance(1000);

    Dialogs().When("Abrir").CancelFile();
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    Advance(1000);

    // Typing goes to the focus window: the file name field, which a dialog opens with the focus.
    file[0] = 0;
    // The buffer was emptied first because its content is the dialog's initial file name. The
    // chained actions run in order: type the path, then press the button.
    Dialogs().When("Salvar como").Type(folder + "novo.txt").Press("Salvar");
    EXPECT_TRUE(GetSaveFileNameA(&ofn));
    EXPECT_EQ(std::string(file), folder + "novo.txt");
}

TEST_F(Responders, AWindowByCaptionGetsAnyAnswer) {
    auto* form = new vcl::TForm(vcl::Application, 0);
    form->SetCaption("Dados do cheque");
    // WM_CLOSE is posted, not sent, so the callback returns before the form starts to close.
    // Closing a modal form without choosing a result gives mrCancel.
    Dialogs().WhenWindow("Dados do cheque").Do([](HWND window) { PostMessageA(window, WM_CLOSE, 0, 0); });
    EXPECT_EQ(form->ShowModal(), vcl::mrCancel);
}

TEST_F(Responders, AnUnexpectedDialogOrAnUnusedResponderFailsTheTest) {
    int result = 0;
    EXPECT_NONFATAL_FAILURE(result = MessageBoxA(nullptr, "Papel acabou", "Aviso", MB_OKCANCEL),
                            "unexpected dialog: \"Aviso\nPapel acabou");
    EXPECT_EQ(result, IDCANCEL) << "cancelled so the test goes on";
    Advance(1000);
    // An MB_OK box has no Cancel button, yet the call must still return and report its failure.
    EXPECT_NONFATAL_FAILURE(MessageBoxA(nullptr, "S\xF3 OK", "Aviso", MB_OK), "unexpected dialog");

    Dialogs().When("Nunca aparece").Press("OK");
    // Finish is called inside the macro so that the failure about the unused responder is caught
    // here.
    EXPECT_NONFATAL_FAILURE(Dialogs().Finish(), "no dialog showing \"Nunca aparece\" came up");
    Dialogs().Start();
}

TEST_F(Responders, LaunchesAreRecordedAndNotStarted) {
    EXPECT_TRUE(Launches().empty());
    // ShellExecuteA reports success as a value above 32, so the caller sees a normal launch
    // although nothing starts.
    EXPECT_GT(reinterpret_cast<intptr_t>(
                  ShellExecuteA(nullptr, "open", "Notepad", "Retorno.txt", nullptr, SW_SHOW)),
              32);
    ASSERT_EQ(Launches().size(), 1u);
    EXPECT_EQ(Launches()[0].target, "Notepad");
    EXPECT_FALSE(Launches()[0].started);
    EXPECT_TRUE(Sounds().empty());
    MessageBeep(MB_ICONHAND);
    ASSERT_EQ(Sounds().size(), 1u);
    EXPECT_EQ(Sounds()[0].api, "MessageBeep");
}

} // namespace
} // namespace platform::testing
