/*
 * Checks scripted user input in two stages: Parse turns script text into steps or an error
 * message, and a Runner carries the steps out from inside a message loop. The AutomationRun
 * fixture builds a small form with a button and registers FakeInspector, which gives the windows
 * the names that scripts use after @. Its Run method parses a script, attaches a Runner and pumps
 * messages until the fail or quit hook posts WM_QUIT. The tests then look at the recorded failure
 * and quit code, the messages spied on the button, the pointer position or the clock.
 */
#include "platform/display/Automation.h"
#include "platform/display/Inspect.h"
#include "platform/rtl/Clock.h"
#include "platform/testing/PlatformTest.h"
#include "platform/win32/win32.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace platform::display::automation {
namespace {

using testing::MessageSpy;

TEST(Automation_Parse, ReadsStepsAndRejectsBadLines) {
    std::vector<Step> steps;
    std::string error;
    ASSERT_TRUE(Parse("# a comment\n"
                      "\n"
                      "wait-for \"Demonstração\" 2000   # trailing comment\r\n"
                      "click @BtMostrar\n"
                      "type \"diz \\\"olá\\\" \\\\ fim\"\n"
                      "key Ctrl+Shift+F12\n"
                      "quit\n",
                      steps, error))
        << error;
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps[0].line, 3);
    EXPECT_EQ(steps[0].verb, "wait-for");
    // The script is UTF-8 and the arguments come out as Windows-1252, one byte for each accented
    // letter. Neither the trailing comment nor the carriage return becomes an argument.
    EXPECT_EQ(steps[0].args, (std::vector<std::string>{"Demonstra\xE7\xE3o", "2000"}));
    EXPECT_EQ(steps[1].args, (std::vector<std::string>{"@BtMostrar"}));
    // Inside quotes, a backslash keeps the following quote or backslash as a plain character.
    EXPECT_EQ(steps[2].args, (std::vector<std::string>{"diz \"ol\xE1\" \\ fim"}));
    EXPECT_EQ(steps[4].line, 7);

    // A script that is not UTF-8 is read as Windows-1252.
    ASSERT_TRUE(Parse("expect \"Mem\xF3ria\"\n", steps, error));
    EXPECT_EQ(steps[0].args[0], "Mem\xF3ria");

    struct {
        const char* script;
        const char* error;
    } bad[] = {
        {"clik \"OK\"", "line 1: unknown command \"clik\""},
        {"wait\n", "line 1: wait: wrong number of arguments"},
        {"wait -5", "line 1: wait: \"-5\" is not a valid number"},
        {"wait-for \"x\" soon", "line 1: wait-for: \"soon\" is not a valid number"},
        {"\nclick-at 10 y", "line 2: click-at: the coordinates must be numbers"},
        {"move 10 y", "line 1: move: the coordinates must be numbers"},
        {"move", "line 1: move: wrong number of arguments"},
        {"move @", "line 1: move: a control name is missing after @"},
        {"type \"unterminated", "line 1: a quote is not closed"},
        {"focus BtOk", "line 1: focus: the control must be given as @Name"},
        {"select @Cb", "line 1: select: wrong number of arguments"},
        {"key Ctrl+Banana", "line 1: key: unknown key \"Banana\""},
        {"key F+Ctrl", "line 1: key: only Ctrl, Shift and Alt may come before the last key in \"F+Ctrl\""},
        {"cancel-file now", "line 1: cancel-file: wrong number of arguments"},
        {"quit zero", "line 1: quit: \"zero\" is not a valid number"},
        {"expect-prop Gerente Versao \"1\"", "line 1: expect-prop: the control must be given as @Name"},
        {"expect-prop @Gerente Versao", "line 1: expect-prop: wrong number of arguments"},
    };
    for (const auto& b : bad) {
        EXPECT_FALSE(Parse(b.script, steps, error)) << b.script;
        EXPECT_EQ(error, b.error) << b.script;
    }
}

// A form-like window with a button-like child and a windowless label, described by a stand-in for
// the forms library.
LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Answers the questions the automation code asks about controls, from a map that the tests fill. A
// window missing from the map is not described as a control, so a test has to add its new windows
// to names before a script can refer to them with @.
class FakeInspector : public ControlInspector {
public:
    std::map<HWND, std::string> names;
    HWND form = nullptr;
    bool Describe(HWND hwnd, Node& node) override {
        auto it = names.find(hwnd);
        if (it == names.end()) {
            return false;
        }
        node.isControl = true;
        node.name = it->second;
        // Builds on windowClass, which the caller must have filled in already: "Btn" becomes
        // "TBtn", as the dump test expects.
        node.className = "T" + node.windowClass;
        node.properties = {{"Color", "0x8000000F"}};
        return true;
    }
    std::vector<Node> WindowlessChildren(HWND hwnd) override {
        // The label belongs to the form alone; returning it for the button too would list it twice
        // in the dump.
        if (hwnd != form) {
            return {};
        }
        Node label;
        label.caption = "Nome:";
        // These are screen coordinates. With the form at (100, 100), the label sits at (10, 30)
        // inside it and is 30 by 13 pixels.
        label.screen = {110, 130, 140, 143};
        label.visible = label.enabled = true;
        label.isControl = true;
        label.name = "LbNome";
        label.className = "TLabel";
        return {label};
    }
    // Knows a single component with a single property. The component is checked first, so an
    // unknown component is reported as such whatever the property, and the text in why ends up in
    // the failure reason of expect-prop.
    bool ReadProperty(const std::string& component, const std::string& property, std::string& value,
                      std::string& why) override {
        if (component != "Gerente") {
            why = "no component named @" + component;
            return false;
        }
        if (property != "Versao") {
            why = "@Gerente has no readable property " + property;
            return false;
        }
        value = "7.34";
        return true;
    }
};

class AutomationRun : public testing::PlatformTest {
protected:
    void SetUp() override {
        // The base class goes first here and last in TearDown, so what this fixture sets up is
        // made and withdrawn between the two.
        PlatformTest::SetUp();
        WNDCLASSEXA wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = "Form";
        RegisterClassExA(&wc);
        wc.lpszClassName = "Btn";
        RegisterClassExA(&wc);
        // A popup without a border has its client area at its own corner, so the form covers
        // (100,100)-(400,300). The button at (10, 60) then covers (110,160)-(190,184) on the
        // screen, with its centre at (150, 172); the dump and pointer tests rely on these numbers.
        form = CreateWindowExA(0, "Form", "Demonstra\xE7\xE3o", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200,
                               nullptr, nullptr, nullptr, nullptr);
        button = CreateWindowExA(0, "Btn", "&Mostrar", WS_CHILD | WS_VISIBLE, 10, 60, 80, 24, form, nullptr,
                                 nullptr, nullptr);
        inspector.form = form;
        inspector.names = {{form, "FDemo"}, {button, "BtMostrar"}};
        SetControlInspector(&inspector);
        // Messages left over from creating the windows are handled here, before a test attaches
        // its spy.
        testing::RunUntilIdle();
    }
    void TearDown() override {
        // The inspector is a member of this fixture, so the registered pointer must be withdrawn
        // before the fixture is destroyed.
        SetControlInspector(nullptr);
        PlatformTest::TearDown();
    }

    // Runs the script in a message loop until it quits or fails.
    void Run(const std::string& script) {
        std::vector<Step> steps;
        std::string error;
        ASSERT_TRUE(Parse(script, steps, error)) << error;
        Runner::Hooks hooks;
        // Posting WM_QUIT makes GetMessageA return 0, which ends the loop below. A failure leaves
        // quitCode as it was, and quit leaves failure as it was, so the tests can tell which of
        // the two happened.
        hooks.fail = [this](const std::string& reason) {
            failure = reason;
            PostQuitMessage(0);
        };
        hooks.quit = [this](int code) {
            quitCode = code;
            PostQuitMessage(0);
        };
        Runner runner(std::move(steps), ::testing::TempDir(), hooks);
        // Attaching comes before the loop because the steps are carried out while messages are
        // being pumped.
        runner.Attach();
        MSG m;
        while (GetMessageA(&m, nullptr, 0, 0)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }

    HWND form = nullptr, button = nullptr;
    FakeInspector inspector;
    std::string failure;
    // Stays -1 when no quit step was reached.
    int quitCode = -1;
};

TEST_F(AutomationRun, StepsDriveTheProgramOnePerIdleMoment) {
    MessageSpy spy(button);
    // The button's caption is "&Mostrar": captions match without the ampersand and regardless of
    // case. The dump file has a relative name and lands in the directory given to the Runner.
    Run("wait-for \"Mostrar\"\n"
        "click \"mostrar\"\n"
        "wait 250\n"
        "dblclick @BtMostrar\n"
        "expect \"Nome\"\n"
        "expect-prop @Gerente Versao \"7.34\"\n"
        "dump \"tree.txt\"\n"
        "quit 4\n");
    EXPECT_EQ(failure, "");
    EXPECT_EQ(quitCode, 4);
    EXPECT_GE(platform::clock::NowMs(), 250);
    // The click gives one pair and the double click two. The class was registered without
    // CS_DBLCLKS, so the second press of the double click also arrives as a plain WM_LBUTTONDOWN.
    EXPECT_EQ(spy.Messages({WM_LBUTTONDOWN, WM_LBUTTONUP}),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN,
                                 WM_LBUTTONUP}));

    std::ifstream in(::testing::TempDir() + "/tree.txt");
    std::stringstream dump;
    dump << in.rdbuf();
    // The dump is UTF-8 although the window title is held in Windows-1252. Children are indented
    // by two spaces, and the windowless label comes before the child window.
    EXPECT_EQ(
        dump.str(),
        "window \"Form\" \"Demonstração\" (100,100)-(400,300) visible=1 enabled=1 Name=\"FDemo\" "
        "ClassName=\"TForm\" Color=0x8000000F\n"
        "  control \"Nome:\" (110,130)-(140,143) visible=1 enabled=1 Name=\"LbNome\" ClassName=\"TLabel\"\n"
        "  window \"Btn\" \"&Mostrar\" (110,160)-(190,184) visible=1 enabled=1 Name=\"BtMostrar\" "
        "ClassName=\"TBtn\" Color=0x8000000F\n");
}

TEST_F(AutomationRun, AFailedStepEndsTheRunWithItsReason) {
    // With the button disabled, a search by caption passes over it and finds nothing, while a
    // search by name finds it and reports that it is disabled.
    EnableWindow(button, FALSE);
    // The answer and cancel-file scripts continue with quit, yet they must fail with the line of
    // the unanswered step and not reach the quit hook. The version "7.3" checks that values are
    // compared whole, since it is a prefix of the real "7.34".
    struct {
        const char* script;
        const char* reason;
    } cases[] = {
        {"expect \"Nada\"", "line 1: expect: no visible window or control shows \"Nada\""},
        {"wait 10\nwait-for \"Nada\" 300", "line 2: wait-for: \"Nada\" did not appear"},
        {"click \"Mostrar\"", "line 1: click: no visible, enabled control captioned \"Mostrar\""},
        {"click @BtMostrar", "line 1: click: control @BtMostrar is disabled"},
        {"click @BtOk", "line 1: click: no control named @BtOk"},
        {"focus @LbNome", "line 1: focus: @LbNome has no window to take the focus"},
        {"select @FDemo \"um\"", "line 1: select: the control is neither a combo box nor a list box"},
        {"answer \"Deseja sair?\" \"Sim\"\nquit", "line 1: no dialog showing \"Deseja sair?\" appeared"},
        {"cancel-file\nquit", "line 1: no file dialog appeared"},
        {"expect-prop @Gerente Versao \"7.3\"",
         "line 1: expect-prop: @Gerente Versao is \"7.34\", not \"7.3\""},
        {"expect-prop @Outro Versao \"7.34\"", "line 1: expect-prop: no component named @Outro"},
        {"expect-prop @Gerente Nome \"x\"", "line 1: expect-prop: @Gerente has no readable property Nome"},
    };
    for (const auto& c : cases) {
        // Run writes these only when a hook fires, so a value left from the previous case would
        // hide a hook that did not.
        failure.clear();
        quitCode = -1;
        int64_t start = platform::clock::NowMs();
        Run(c.script);
        EXPECT_EQ(failure, c.reason) << c.script;
        EXPECT_EQ(quitCode, -1) << c.script;
        // Picks out the wait-for case by its text. The 10 ms wait plus the 300 ms limit give at
        // least 310 ms; another script containing "300" would be held to the same bound.
        if (std::string(c.script).find("300") != std::string::npos) {
            EXPECT_GE(platform::clock::NowMs() - start, 310);
        }
    }
}

// The pointer goes to the control or the point; no button goes down.
TEST_F(AutomationRun, MoveTakesThePointerThereWithoutPressing) {
    MessageSpy spy(button);
    Run("move @BtMostrar\nquit");
    EXPECT_EQ(failure, "");
    POINT at{};
    GetCursorPos(&at);
    // The target is the middle of the button: 110 + 80 / 2 = 150 across and 160 + 24 / 2 = 172
    // down.
    EXPECT_EQ(at.x, 150);
    EXPECT_EQ(at.y, 172);
    // Two bare numbers are screen coordinates. This also takes the pointer off the button, so the
    // next move has to bring it back.
    Run("move 5 6\nquit");
    GetCursorPos(&at);
    EXPECT_EQ(at.x, 5);
    EXPECT_EQ(at.y, 6);
    Run("move \"Mostrar\"\nquit");
    GetCursorPos(&at);
    EXPECT_EQ(at.x, 150);
    EXPECT_FALSE(spy.Messages({WM_MOUSEMOVE}).empty()) << "the control saw the pointer arrive";
    // The spy has been recording since the start, so this covers the three moves above.
    EXPECT_TRUE(spy.Messages({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN}).empty());

    EnableWindow(button, FALSE);
    Run("move @BtMostrar\nquit");
    EXPECT_EQ(failure, "line 1: move: control @BtMostrar is disabled");
}

TEST_F(AutomationRun, TypingAndKeysGoToTheFocusWindow) {
    SetFocus(button);
    MessageSpy spy(button);
    // The two UTF-8 bytes C3 A3 must reach the window as the single character E3, and Enter as a
    // carriage return.
    Run("type \"Jo\xC3\xA3o\"\nkey Enter\nquit");
    std::string typed;
    for (const auto& e : spy.Log()) {
        if (e.msg == WM_CHAR) {
            typed += static_cast<char>(e.wParam);
        }
    }
    EXPECT_EQ(typed, "Jo\xE3o\r");
}

// What the form's window was told and what its dialogs gave back, for the steps that answer dialogs and
// choose items.
struct Outcome {
    std::vector<std::pair<HWND, WORD>> notifications; // control and code of each WM_COMMAND
    // Neither TRUE nor FALSE, so a dialog that never returned can be told from a cancelled one.
    int dialogResult = -1;
    std::string chosenFile;
};
// A window procedure is a plain function and cannot capture the test's local, so it reaches it
// through this pointer. FormWithDialogsProc uses it without a check: it must be set before that
// procedure is installed.
Outcome* gOutcome = nullptr;
constexpr UINT kOpenFile = WM_USER + 5;

LRESULT CALLBACK FormWithDialogsProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) {
        gOutcome->notifications.push_back({reinterpret_cast<HWND>(lParam), HIWORD(wParam)});
        return 0;
    }
    if (msg == kOpenFile) {
        // Starts empty, so a cancelled dialog leaves an empty chosenFile.
        char file[260] = "";
        OPENFILENAMEA ofn = {};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = hwnd;
        ofn.lpstrFilter = "Textos\0*.txt\0";
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        // The call is modal and pumps messages itself, so the script goes on running while this
        // procedure waits. The outcome is written only after the dialog has closed.
        gOutcome->dialogResult = GetOpenFileNameA(&ofn);
        gOutcome->chosenFile = file;
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Answers to file dialogs, and choices in the system's combo and list boxes as the user makes them.
TEST_F(AutomationRun, AnswersFileDialogsAndChoosesItems) {
    Outcome outcome;
    gOutcome = &outcome;
    SetWindowLongPtrA(form, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FormWithDialogsProc));
    HWND combo = CreateWindowExA(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 10, 120,
                                 100, form, reinterpret_cast<HMENU>(7), nullptr, nullptr);
    HWND list = CreateWindowExA(0, "ListBox", "", WS_CHILD | WS_VISIBLE | LBS_NOTIFY, 150, 10, 120, 60, form,
                                reinterpret_cast<HMENU>(8), nullptr, nullptr);
    // Neither box has a sort style, so both keep this order: "Cheque" is index 1 and "Relatório"
    // index 2.
    for (const char* item : {"Bobina", "Cheque", "Relat\xF3rio"}) {
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    inspector.names[combo] = "CbModelo";
    inspector.names[list] = "LbTipos";

    Run("select @CbModelo \"Cheque\"\nselect @LbTipos \"Relatório\"\nquit");
    EXPECT_EQ(failure, "");
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2);
    // Setting a selection with CB_SETCURSEL or LB_SETCURSEL sends no notification, so these
    // entries show that the form was told as it would be for a user's choice, once for each box.
    EXPECT_EQ(outcome.notifications,
              (std::vector<std::pair<HWND, WORD>>{{combo, CBN_SELCHANGE}, {list, LBN_SELCHANGE}}));

    // The wait after each answer gives the dialog time to close and the window procedure time to
    // store its result before quit ends the loop.
    struct {
        const char* script;
        int result;
        const char* file;
    } dialogs[] = {
        {"choose-file \"/tmp/saida/relatorio.txt\"\nwait 100\nquit", TRUE, "/tmp/saida/relatorio.txt"},
        {"cancel-file\nwait 100\nquit", FALSE, ""},
    };
    for (const auto& d : dialogs) {
        // Assigned in place, so gOutcome still points to it.
        outcome = {};
        failure.clear();
        // Posted and not sent: a sent message would enter the modal dialog here, before the script
        // that answers it had started.
        PostMessageA(form, kOpenFile, 0, 0);
        Run(d.script);
        EXPECT_EQ(failure, "") << d.script;
        EXPECT_EQ(outcome.dialogResult, d.result) << d.script;
        EXPECT_EQ(outcome.chosenFile, d.file) << d.script;
        EXPECT_TRUE(OpenDialogs().empty()) << d.script;
    }
    gOutcome = nullptr;
}

} // namespace
} // namespace platform::display::automation
