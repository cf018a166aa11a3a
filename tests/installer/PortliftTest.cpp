/*
 * Runs the Portlift dialog and application with recorded program launches, scripted answers to
 * message boxes and a clock whose elapsed time is compared to the millisecond. The fixture lays
 * out a program folder and a system folder, starts from a third folder and hands the program
 * folder to the dialog; the tests then check the launch log, the boxes, the elapsed time and the
 * current directory left behind. Answers must be registered before the dialog runs, because
 * DoModal returns after the whole sequence is over. The launch log and the dialog script are
 * shared state, so tests that loop over cases reset both between cases.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "installer/PortliftApp.h"
#include "installer/PortliftDlg.h"
#include "installer/resource.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Clock.h"
#include "platform/testing/PlatformTest.h"
#include "tests/platform/rtl/TempDir.h"

using platform::testing::Dialogs;
using platform::testing::Launches;

namespace {

// Compared character for character with the launch log. The INF path is relative, so it depends on
// the current directory at the time of the launch.
const std::string kSetup = "RUNDLL32.EXE SETUPAPI.DLL,InstallHinfSection _Install1 132 .\\usb\\UsbioR1.inf";
// The order counts: entry i is compared with launch i + 1, since launch 0 is the setup. The quotes
// belong to the command line and disappear when it is split into arguments.
const std::vector<std::string> kDevconUpdates = {
    ".\\usb\\devcon update .\\usb\\UsbioR1.inf \"USB\\VID_2843&PID_0000&REV_0001\"",
    ".\\usb\\devcon update .\\usb\\UsbioR1.inf \"USB\\VID_0B1B&PID_0101&REV_0001\"",
    ".\\usb\\devcon update .\\usb\\UsbioR1.inf \"USB\\VID_0B1B&PID_0102&REV_0001\"",
    ".\\usb\\devcon update .\\usb\\UsbioR1.inf \"USB\\VID_0B1B&PID_0103&REV_0001\"",
    ".\\usb\\devcon update .\\usb\\UsbioR1.inf \"USB\\VID_0B1B&PID_0104&REV_0001\""};
// Ends without a space or punctuation, so an expected message is plain concatenation, as in
// "...driver USBThe specified file was not found."
const std::string kError = "Erro na instalação do driver USB"_ansi;

// The added newlines let the first and last lines match too, and whole lines only: in
// "OK\nPortlift" the line "OK" is found, but "Port" is not.
bool HasLine(const std::string& text, const std::string& line) {
    return ("\n" + text + "\n").find("\n" + line + "\n") != std::string::npos;
}

std::string CurrentDirectory() {
    return std::filesystem::current_path().string();
}

// Portlift's dialog with its program folder in the test's folder; a test may look at it as it
// initialises, or put a probe in place of the install sequence.
class TestDlg : public CPortliftDlg {
public:
    explicit TestDlg(std::string folder) : folder_(std::move(folder)) {}
    // Called before the base class initialises the dialog, so whatever is attached here also sees
    // the messages sent during initialisation, such as WM_SETICON.
    std::function<void(HWND)> onInit;
    // When set, it takes the place of the whole launch sequence, so no program is started and no
    // pause is spent.
    std::function<void(HWND)> probe;

protected:
    BOOL OnInitDialog() override {
        if (onInit) {
            onInit(m_hWnd);
        }
        return CPortliftDlg::OnInitDialog();
    }
    void InstallDriver() override {
        if (probe) {
            probe(m_hWnd);
        } else {
            CPortliftDlg::InstallDriver();
        }
    }
    // Points the sequence at the temporary folder instead of the one the base class would choose.
    std::string ProgramFolder() const override { return folder_; }

private:
    std::string folder_;
};

// A program folder with the package (its programs are recorded, not started) and the system's RUNDLL32,
// the test started from another folder.
class Portlift : public platform::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        saved_ = std::filesystem::current_path();
        program_ = dir_ / "program";
        dir_.Write("program/usb/UsbioR1.inf", "[Version]\r\n");
        Program("program/usb/devcon");
        Program("system/rundll32");
        platform::shell::SetSystemFolder(dir_ / "system");
        std::filesystem::create_directories(dir_ / "elsewhere");
        std::filesystem::current_path(dir_ / "elsewhere");
    }
    // The current directory and the system folder are process-wide and would carry over into the
    // next test. The temporary folder is also left before dir_ is destroyed.
    void TearDown() override {
        std::filesystem::current_path(saved_);
        platform::shell::SetSystemFolder("");
        PlatformTest::TearDown();
    }

    // Writes the file afresh and makes it executable, so it also brings back a program that a test
    // case has deleted or stripped of its execute bit.
    void Program(const std::string& rel) {
        dir_.Write(rel, "#!/bin/sh\n");
        ::chmod((dir_ / rel).c_str(), 0755);
    }

    // Runs the dialog as the program does; answers its result and the virtual time it took.
    INT_PTR Run(TestDlg& dlg, int64_t& tookMs) {
        // As the application's main window, the dialog posts WM_QUIT and clears m_pMainWnd when it
        // is destroyed; both effects are checked below. The message has to be removed, or it would
        // end the loop of the next dialog a test opens.
        app_.m_pMainWnd = &dlg;
        const int64_t start = platform::clock::NowMs();
        const INT_PTR result = dlg.DoModal();
        tookMs = platform::clock::NowMs() - start;
        // The main window gone, the program's message loop would end; the test's loops go on.
        MSG quit;
        EXPECT_TRUE(::PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
        EXPECT_EQ(app_.m_pMainWnd, nullptr);
        return result;
    }

    // The next `count` error boxes are answered with OK; each records when it came up, after `start`,
    // and its owner.
    struct Box {
        // Not owned. The tests read it before they call Dialogs().Finish().
        platform::testing::Responder* responder = nullptr;
        // -1 means the box never came up; 0 is a valid time, seen when the setup fails at once.
        int64_t atMs = -1;
        HWND owner = nullptr;
    };
    std::vector<Box> AnswerErrorBoxes(size_t count) {
        // Sized in full at the start because each callback keeps a reference to its element, and
        // growing the vector would move the elements. Returning the vector keeps its buffer, so
        // the references stay valid for the caller.
        std::vector<Box> boxes(count);
        const int64_t start = platform::clock::NowMs();
        for (Box& box : boxes) {
            // Matches on the common beginning of the message, since the reason after it differs
            // from case to case.
            box.responder = &Dialogs()
                                 .When(kError)
                                 .Do([&box, start](HWND dialog) {
                                     box.atMs = platform::clock::NowMs() - start;
                                     box.owner = ::GetWindow(dialog, GW_OWNER);
                                 })
                                 .Press("OK");
        }
        return boxes;
    }

    TempDir dir_;
    std::string program_;
    std::filesystem::path saved_;
    CWinApp app_{"Portlift"};
};

} // namespace

TEST_F(Portlift, StartsTheSetupThenUpdatesEachPrinterIdWithThePausesAndCloses) {
    TestDlg dlg(program_);
    int64_t took = 0;
    // Nothing in the test closes the dialog: it ends itself with IDCANCEL once the sequence is
    // through.
    EXPECT_EQ(Run(dlg, took), IDCANCEL);
    // 8000 ms pass between the setup and the first devcon, and 10000 ms between the last devcon
    // and the close. The updates themselves follow one another without a pause.
    EXPECT_EQ(took, 8000 + 10000);
    // The change of directory outlasts the dialog; TearDown undoes it.
    EXPECT_EQ(CurrentDirectory(), program_);

    auto launches = Launches();
    // An ASSERT, because the loop and the checks after it index into both lists.
    ASSERT_EQ(launches.size(), 6u);
    std::vector<std::string> expected = {kSetup};
    expected.insert(expected.end(), kDevconUpdates.begin(), kDevconUpdates.end());
    for (size_t i = 0; i < launches.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(launches[i].api, "WinExec");
        EXPECT_EQ(launches[i].commandLine, expected[i]);
        EXPECT_EQ(launches[i].show, SW_SHOWMINNOACTIVE);
        // WinExec reports success with a value above 31; smaller values are error codes.
        EXPECT_GT(launches[i].result, 31);
    }
    // The package's programs get the INF as written and the id as one argument, without its quotes.
    EXPECT_EQ(launches[0].argv,
              (std::vector<std::string>{dir_ / "system/rundll32", "SETUPAPI.DLL,InstallHinfSection",
                                        "_Install1", "132", ".\\usb\\UsbioR1.inf"}));
    ASSERT_FALSE(launches[1].argv.empty());
    // argv[0] may still contain a "." step from the relative command line. It is compared in
    // normalised form, then overwritten with the plain path so that the whole argument list can be
    // compared at once.
    EXPECT_EQ(std::filesystem::path(launches[1].argv[0]).lexically_normal(), program_ + "/usb/devcon");
    launches[1].argv[0] = program_ + "/usb/devcon";
    EXPECT_EQ(launches[1].argv,
              (std::vector<std::string>{program_ + "/usb/devcon", "update", ".\\usb\\UsbioR1.inf",
                                        "USB\\VID_2843&PID_0000&REV_0001"}));
}

// A setup that fails stops everything at time 0: one box, one launch in the log, no devcon and
// neither of the two pauses.
TEST_F(Portlift, SetupThatDoesNotStartShowsItsReasonAndEndsTheSequence) {
    struct Case {
        const char* what;
        mode_t mode; // of RUNDLL32; 0: there is none
        long result;
        const char* reason;
    } cases[] = {
        {"missing", 0, ERROR_FILE_NOT_FOUND, "The specified file was not found."},
        {"not a program", 0644, ERROR_BAD_FORMAT, "The .EXE file is invalid."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::shell::ClearLaunchLog();
        // With mode 0644 the file exists but cannot be executed, which gives the bad format error;
        // mode 0 removes it, which gives file not found.
        if (c.mode) {
            ::chmod((dir_ / "system/rundll32").c_str(), c.mode);
        } else {
            std::filesystem::remove(dir_ / "system/rundll32");
        }
        std::vector<Box> boxes = AnswerErrorBoxes(1);

        TestDlg dlg(program_);
        int64_t took = 0;
        EXPECT_EQ(Run(dlg, took), IDCANCEL);
        EXPECT_EQ(took, 0);

        EXPECT_EQ(boxes[0].atMs, 0);
        EXPECT_TRUE(HasLine(boxes[0].responder->SeenText(), kError + c.reason))
            << boxes[0].responder->SeenText();
        // The caption counts as a line of the seen text; here it is the name given to app_.
        EXPECT_TRUE(HasLine(boxes[0].responder->SeenText(), "Portlift"));
        const auto launches = Launches();
        // A launch that fails is logged as well, with its error code as the result.
        ASSERT_EQ(launches.size(), 1u);
        EXPECT_EQ(launches[0].commandLine, kSetup);
        EXPECT_EQ(launches[0].result, c.result);

        // Undoes this case's chmod or removal before the next one starts.
        Program("system/rundll32");
        // Closes this case's dialog script and opens a new one, so that its responder does not
        // stay around for the next case.
        Dialogs().Finish();
        Dialogs().Start();
    }
}

// Unlike a failed setup, a failed devcon costs nothing but its own box: the other updates still
// run and the total time stays at 18000 ms. A missing folder and a missing file give different
// codes, hence separate cases.
TEST_F(Portlift, DevconThatDoesNotStartShowsItsReasonAndTheSequenceGoesOn) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        long result;
        const char* reason;
    } cases[] = {
        {"no usb folder", [&] { std::filesystem::remove_all(dir_ / "program/usb"); }, ERROR_PATH_NOT_FOUND,
         "The specified path was not found."},
        {"no devcon", [&] { std::filesystem::remove(dir_ / "program/usb/devcon"); }, ERROR_FILE_NOT_FOUND,
         "The specified file was not found."},
        {"devcon not a program", [&] { ::chmod((dir_ / "program/usb/devcon").c_str(), 0644); },
         ERROR_BAD_FORMAT, "The .EXE file is invalid."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::shell::ClearLaunchLog();
        // Comes before prepare, because the previous case may have removed the program or its
        // folder.
        Program("program/usb/devcon");
        c.prepare();
        std::vector<Box> boxes = AnswerErrorBoxes(5);

        TestDlg dlg(program_);
        HWND dialog = nullptr;
        // Keeps the handle just for comparison with the box owners; the window itself is gone by
        // the time it is used.
        dlg.onInit = [&](HWND hwnd) { dialog = hwnd; };
        int64_t took = 0;
        EXPECT_EQ(Run(dlg, took), IDCANCEL);
        EXPECT_EQ(took, 8000 + 10000);

        // The boxes belong to the dialog, which is never shown.
        for (const Box& box : boxes) {
            // The same time for all five boxes: answering one takes no time on this clock, and no
            // pause separates the updates.
            EXPECT_EQ(box.atMs, 8000);
            EXPECT_EQ(box.owner, dialog);
            EXPECT_TRUE(HasLine(box.responder->SeenText(), kError + c.reason)) << box.responder->SeenText();
        }
        const auto launches = Launches();
        ASSERT_EQ(launches.size(), 6u);
        EXPECT_EQ(launches[0].commandLine, kSetup);
        EXPECT_GT(launches[0].result, 31);
        for (size_t i = 1; i < 6; ++i) {
            EXPECT_EQ(launches[i].commandLine, kDevconUpdates[i - 1]);
            EXPECT_EQ(launches[i].result, c.result);
        }
        Dialogs().Finish();
        Dialogs().Start();
    }
}

// Values up to 31 are WinExec failures, with 0 standing for lack of memory or resources. A code
// without a text of its own, such as ERROR_ACCESS_DENIED or 31, gives the installer's text alone.
TEST(PortliftErrorText, IsTheInstallersTextFollowedDirectlyByTheReason) {
    const struct {
        UINT result;
        const char* reason;
    } cases[] = {
        {0, "The system is out of memory or resources."},
        {ERROR_FILE_NOT_FOUND, "The specified file was not found."},
        {ERROR_PATH_NOT_FOUND, "The specified path was not found."},
        {ERROR_BAD_FORMAT, "The .EXE file is invalid."},
        {ERROR_ACCESS_DENIED, ""},
        {31, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InstallErrorText(c.result), kError + c.reason) << c.result;
    }
}

TEST_F(Portlift, WindowMenuOpensTheAboutBoxAndTheDialogCarriesTheIcon) {
    // Kept as the reference handle: the dialog's answers and its WM_SETICON messages are compared
    // with it.
    HICON icon = app_.LoadIcon(IDR_MAINFRAME);
    ASSERT_NE(icon, nullptr);
    TestDlg dlg(program_);
    std::unique_ptr<platform::testing::MessageSpy> spy;
    // Created this early so that the log includes the WM_SETICON messages sent by the base class's
    // initialisation.
    dlg.onInit = [&](HWND hwnd) { spy = std::make_unique<platform::testing::MessageSpy>(hwnd); };

    std::vector<platform::testing::Responder*> abouts;
    std::vector<HWND> aboutOwners;
    // Two answers for three commands, because the third must not open a box.
    for (int i = 0; i < 2; ++i) {
        abouts.push_back(&Dialogs()
                              .When("About Kolvanta_FI_Portlift")
                              .Do([&](HWND box) { aboutOwners.push_back(::GetWindow(box, GW_OWNER)); })
                              .Press("OK"));
    }
    dlg.probe = [&](HWND hwnd) {
        // The window menu ends with a separator and the about item.
        HMENU menu = ::GetSystemMenu(hwnd, FALSE);
        const int n = ::GetMenuItemCount(menu);
        // An ASSERT that fails in here leaves the probe only; the test body still goes on after
        // DoModal.
        ASSERT_GE(n, 2);
        EXPECT_TRUE(::GetMenuState(menu, n - 2, MF_BYPOSITION) & MF_SEPARATOR);
        EXPECT_EQ(::GetMenuItemID(menu, n - 1), IDM_ABOUTBOX);
        char text[64] = {};
        ::GetMenuStringA(menu, n - 1, text, sizeof text, MF_BYPOSITION);
        EXPECT_STREQ(text, "&About Kolvanta_FI_Portlift...");

        // Commands 16 to 31 open the about box; the next one is the window's own.
        ::SendMessageA(hwnd, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
        ::SendMessageA(hwnd, WM_SYSCOMMAND, IDM_ABOUTBOX + 15, 0);
        ::SendMessageA(hwnd, WM_SYSCOMMAND, IDM_ABOUTBOX + 16, 0);
        EXPECT_EQ(::SendMessageA(hwnd, WM_QUERYDRAGICON, 0, 0), reinterpret_cast<LRESULT>(icon));
        // The system reserves the low four bits of a WM_SYSCOMMAND value, so 16 and 31 both count
        // as 16 while 32 is another command: two owners from three messages. SendMessage returns
        // after the box is answered, so the list is complete here.
        EXPECT_EQ(aboutOwners, (std::vector<HWND>{hwnd, hwnd}));

        std::vector<std::pair<WPARAM, LPARAM>> icons;
        for (const auto& e : spy->Log()) {
            if (e.msg == WM_SETICON) {
                icons.emplace_back(e.wParam, e.lParam);
            }
        }
        const LPARAM l = reinterpret_cast<LPARAM>(icon);
        // The order is part of the expectation: the big icon first, then the small one, both from
        // the same handle.
        EXPECT_EQ(icons, (std::vector<std::pair<WPARAM, LPARAM>>{{ICON_BIG, l}, {ICON_SMALL, l}}));

        // Minimised, it paints its icon itself, on the background the system gives icons.
        ::ShowWindow(hwnd, SW_SHOWMINNOACTIVE);
        // Drops the messages caused by the change of window state, so that what follows comes from
        // the forced redraw.
        spy->Clear();
        ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        EXPECT_TRUE(spy->Received(WM_PAINT));
        EXPECT_TRUE(spy->Received(WM_ICONERASEBKGND));
        ::ShowWindow(hwnd, SW_RESTORE);
        spy->Clear();
        ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        EXPECT_TRUE(spy->Received(WM_PAINT));
        EXPECT_FALSE(spy->Received(WM_ICONERASEBKGND));
        // Released while the window still exists; the pointer lives in the test body and would
        // otherwise outlast the dialog.
        spy.reset();
    };
    int64_t took = 0;
    EXPECT_EQ(Run(dlg, took), IDCANCEL);
    for (auto* about : abouts) {
        EXPECT_TRUE(HasLine(about->SeenText(), "Kolvanta_FI_Portlift Version 1.0")) << about->SeenText();
        EXPECT_TRUE(HasLine(about->SeenText(), "OK"));
    }
    // The probe replaced the install sequence, so nothing may have been started.
    EXPECT_TRUE(Launches().empty());
}

// The program itself, in the test's program folder, which holds no package: the setup starts, each
// devcon does not.
TEST_F(Portlift, ProgramRunsTheDialogFromItsOwnFolderAndEndsWithoutAMessageLoop) {
    // The application is not given a folder here, so the expected one is derived from the running
    // executable through Linux's /proc.
    const std::string folder = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    // Guards the expected reason: with a usb folder in place, devcon would not fail with "path not
    // found".
    ASSERT_FALSE(std::filesystem::exists(folder + "/usb"));
    std::vector<Box> boxes = AnswerErrorBoxes(5);

    // AfxWinMain finds the application object through the framework and not through an argument,
    // so it has to exist before the call.
    CPortliftApp app;
    // A writable array, because the command line parameter is a non-const char pointer.
    char cmdLine[] = "0";
    const int64_t start = platform::clock::NowMs();
    EXPECT_EQ(AfxWinMain(nullptr, nullptr, cmdLine, SW_SHOWNORMAL), 0);
    EXPECT_EQ(platform::clock::NowMs() - start, 18000);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    EXPECT_EQ(CurrentDirectory(), folder);

    const auto launches = Launches();
    ASSERT_EQ(launches.size(), 6u);
    EXPECT_GT(launches[0].result, 31);
    for (const Box& box : boxes) {
        EXPECT_EQ(box.atMs, 8000);
        EXPECT_TRUE(HasLine(box.responder->SeenText(), kError + "The specified path was not found."));
        // Captioned with the program's name.
        EXPECT_TRUE(HasLine(box.responder->SeenText(), "test_portlift")) << box.responder->SeenText();
    }
}
