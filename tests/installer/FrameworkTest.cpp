// The dialog framework Portlift is written on: message maps, modal dialogs, the application's start and
// its message boxes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "installer/resource.h"
#include "platform/mfc/WinApp.h"
#include "platform/testing/PlatformTest.h"

using platform::testing::Dialogs;

namespace {

// What the windows' own procedure received.
std::vector<std::string> ownLog;

// Commands stop here, a paint is logged and still goes to the default procedure, and WM_USER
// answers 42 so that a test can see a result travel back through the subclass.
LRESULT CALLBACK OwnProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_COMMAND:
        ownLog.push_back("command " + std::to_string(LOWORD(wParam)) + "/" + std::to_string(HIWORD(wParam)));
        return 0;
    case WM_PAINT:
        ownLog.push_back("paint");
        break;
    case WM_USER:
        ownLog.push_back("user " + std::to_string(wParam));
        return 42;
    default:
        break;
    }
    return ::DefWindowProcA(hwnd, msg, wParam, lParam);
}

// The log is global because a window procedure has no object to write to; it is emptied before
// each test.
class Framework : public platform::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        ownLog.clear();
        WNDCLASSA wc = {};
        wc.lpfnWndProc = &OwnProc;
        wc.lpszClassName = "FrameworkTestWindow";
        ::RegisterClassA(&wc);
    }
    HWND NewWindow() {
        return ::CreateWindowExA(0, "FrameworkTestWindow", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                                 300, 200, nullptr, nullptr, nullptr, nullptr);
    }
};

// Records which handler ran. OnPaint also calls Default(), so a paint should appear both here and
// in ownLog.
class Base : public CWnd {
public:
    std::vector<std::string> log;

protected:
    afx_msg void OnPaint() {
        log.push_back("base paint");
        Default();
    }
    void OnApply() { log.push_back("base apply"); }
    void OnHelp() { log.push_back("base help"); }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Base, CWnd)
ON_WM_PAINT()
ON_COMMAND(100, &Base::OnApply)
ON_COMMAND(101, &Base::OnHelp)
END_MESSAGE_MAP()

class Derived : public Base {
protected:
    // Not virtual: it only hides Base::OnApply. The map entry below is what makes command 100
    // reach it.
    void OnApply() { log.push_back("derived apply"); }
    // Runs as the last step of the window's destruction, which makes it the marker for the
    // object's release.
    void PostNcDestroy() override { log.push_back("gone"); }

    DECLARE_MESSAGE_MAP()
};

// Only command 100 is replaced; 101 and WM_PAINT are still found through Base's map.
BEGIN_MESSAGE_MAP(Derived, Base)
ON_COMMAND(100, &Derived::OnApply)
END_MESSAGE_MAP()

} // namespace

// Sends each message through a subclassed window and compares both logs, so a message handled
// twice or by the wrong side fails as well as a lost one.
TEST_F(Framework, MessageMapsTakeTheMostDerivedEntryAndPassTheRestToTheWindow) {
    HWND hwnd = NewWindow();
    Derived wnd;
    ASSERT_TRUE(wnd.SubclassWindow(hwnd));
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), &wnd);
    Base other;
    EXPECT_FALSE(other.SubclassWindow(hwnd)); // one object a window

    // The low word of a WM_COMMAND is the command and the high word its source: 0 for a menu, 1
    // for an accelerator, otherwise a control's notification code. So 100 with 0x300 passes the
    // map by, although 100 has an entry.
    const struct {
        UINT msg;
        WPARAM wParam;
        LRESULT result;
        std::vector<std::string> object, own;
    } cases[] = {
        {WM_COMMAND, MAKEWPARAM(100, 0), 0, {"derived apply"}, {}},
        {WM_COMMAND, MAKEWPARAM(101, 1), 0, {"base help"}, {}},           // an accelerator
        {WM_COMMAND, MAKEWPARAM(100, 0x300), 0, {}, {"command 100/768"}}, // a notification is no command
        {WM_COMMAND, MAKEWPARAM(102, 0), 0, {}, {"command 102/0"}},
        {WM_USER, 7, 42, {}, {"user 7"}},
        {WM_PAINT, 0, 0, {"base paint"}, {"paint"}}, // Default() passes the message on as it came
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.msg);
        // Both logs start empty, since creating the window or an earlier case may have written to
        // them.
        wnd.log.clear();
        ownLog.clear();
        EXPECT_EQ(::SendMessageA(hwnd, c.msg, c.wParam, 0), c.result);
        EXPECT_EQ(wnd.log, c.object);
        EXPECT_EQ(ownLog, c.own);
    }

    // Destroying the window must log "gone" once, clear the object's handle and drop the handle
    // from the permanent map.
    wnd.log.clear();
    ::DestroyWindow(hwnd);
    EXPECT_EQ(wnd.log, std::vector<std::string>{"gone"});
    EXPECT_EQ(wnd.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
}

TEST_F(Framework, UnsubclassingGivesTheWindowItsProcedureBack) {
    HWND hwnd = NewWindow();
    {
        // The inner scope destroys the object while the window still exists, so the checks after
        // it show that the window does not depend on it.
        Derived wnd;
        ASSERT_TRUE(wnd.SubclassWindow(hwnd));
        EXPECT_EQ(wnd.UnsubclassWindow(), hwnd);
        EXPECT_EQ(reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(hwnd, GWLP_WNDPROC)), &OwnProc);
        ::SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(100, 0), 0);
        EXPECT_TRUE(wnd.log.empty());
    }
    // The window outlives the object it no longer has.
    EXPECT_TRUE(::IsWindow(hwnd));
    EXPECT_EQ(ownLog, std::vector<std::string>{"command 100/0"});
    ::DestroyWindow(hwnd);
}

// Closes the same dialog in three ways. DoModal blocks until the dialog ends, so the responder
// that closes it has to be set up beforehand, and it looks at the owner while the dialog is still
// open.
TEST_F(Framework, ModalDialogEndsWithItsResultWhileItsOwnerWaitsDisabled) {
    HWND main = NewWindow();
    CWnd mainWnd;
    ASSERT_TRUE(mainWnd.SubclassWindow(main));
    CWinApp app("Framework");
    app.m_pMainWnd = &mainWnd;

    const struct {
        const char* how;
        std::function<void(HWND)> close;
        INT_PTR result;
    } cases[] = {
        {"OK", [](HWND) {}, IDOK}, // pressed below
        {"close box", [](HWND d) { ::SendMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0); }, IDCANCEL},
        {"cancel command", [](HWND d) { ::SendMessageA(d, WM_COMMAND, IDCANCEL, 0); }, IDCANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        HWND owner = nullptr;
        // Starts as the wrong answer, so the test also fails if the responder never runs.
        bool ownerEnabled = true;
        auto& responder = Dialogs().When("About Kolvanta_FI_Portlift").Do([&](HWND d) {
            // Read before close, which may destroy the dialog.
            owner = ::GetWindow(d, GW_OWNER);
            ownerEnabled = ::IsWindowEnabled(main);
            c.close(d);
        });
        // In this case the lambda leaves the dialog open and the button press ends it.
        if (c.result == IDOK) {
            responder.Press("OK");
        }
        CDialog dlg(IDD_ABOUTBOX);
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_EQ(owner, main);
        EXPECT_FALSE(ownerEnabled);
        EXPECT_TRUE(::IsWindowEnabled(main));
        EXPECT_EQ(dlg.m_hWnd, nullptr);
    }

    // There is no dialog template 999, so creation fails and DoModal answers -1 without waiting.
    CDialog missing(999);
    EXPECT_EQ(missing.DoModal(), -1);
    app.m_pMainWnd = nullptr;
}

// Ends the dialog from inside OnInitDialog, before DoModal would show it; the result given there
// must still come back.
TEST_F(Framework, DialogEndedWhileItInitialisesIsNeverShown) {
    class EndsAtOnce : public CDialog {
    public:
        EndsAtOnce() : CDialog(IDD_ABOUTBOX) {}
        std::unique_ptr<platform::testing::MessageSpy> spy;

    protected:
        BOOL OnInitDialog() override {
            // Attached before the base initialisation so that a show during it is seen too. The
            // spy is a member, so its record can be read once the window is gone.
            spy = std::make_unique<platform::testing::MessageSpy>(m_hWnd);
            CDialog::OnInitDialog();
            EndDialog(7);
            return TRUE;
        }
    } dlg;
    EXPECT_EQ(dlg.DoModal(), 7);
    ASSERT_TRUE(dlg.spy);
    EXPECT_FALSE(dlg.spy->Received(WM_SHOWWINDOW));
    // Proves that the spy was listening to the end, so the absence of WM_SHOWWINDOW means
    // something.
    EXPECT_TRUE(dlg.spy->Received(WM_NCDESTROY));
}

// InitInstance posts a message in both cases. If it returns FALSE the program exits with 0 and the
// message is not dispatched; if TRUE, the loop delivers "user 1" first, then meets the quit
// message and returns its code, 5.
TEST_F(Framework, ProgramRunsItsMessageLoopOnlyWhenInitInstanceAsksForIt) {
    // Has to come before any App is constructed. The applications of other tests are locals, so
    // none is left over.
    EXPECT_EQ(AfxWinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL), -1); // no application object

    struct App : CWinApp {
        HWND target = nullptr;
        BOOL loop = FALSE;
        BOOL InitInstance() override {
            ::PostMessageA(target, WM_USER, 1, 0);
            if (loop) {
                ::PostQuitMessage(5);
            }
            return loop;
        }
    };
    const struct {
        BOOL loop;
        int exitCode;
        std::vector<std::string> dispatched;
    } cases[] = {{FALSE, 0, {}}, {TRUE, 5, {"user 1"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loop);
        ownLog.clear();
        HWND hwnd = NewWindow();
        App app;
        app.target = hwnd;
        app.loop = c.loop;
        EXPECT_EQ(AfxWinMain(nullptr, nullptr, nullptr, SW_SHOWNORMAL), c.exitCode);
        EXPECT_EQ(ownLog, c.dispatched);
        // Without a name of its own, the application is called after its program file.
        EXPECT_STREQ(app.m_pszAppName, "test_portlift");
        ::DestroyWindow(hwnd);
    }
}

// Shows one box for each combination of buttons and icon, and inspects it from the responder
// before a button closes it.
TEST_F(Framework, MessageBoxBelongsToTheMainWindowAndGetsAnIconFromItsButtons) {
    HWND main = NewWindow();
    CWnd mainWnd;
    ASSERT_TRUE(mainWnd.SubclassWindow(main));
    CWinApp app("Framework");
    app.m_pMainWnd = &mainWnd;

    // With no icon asked for, MB_OK gets the exclamation mark and MB_YESNO the question mark,
    // while MB_RETRYCANCEL gets none. An icon named by the caller, as in the third case, is kept.
    const struct {
        UINT type;
        LPCSTR icon; // nullptr: none
        const char* button;
        int result;
    } cases[] = {
        {MB_OK, IDI_EXCLAMATION, "OK", IDOK},
        {MB_YESNO, IDI_QUESTION, "Sim", IDYES},
        {MB_OK | MB_ICONHAND, IDI_HAND, "OK", IDOK},
        {MB_RETRYCANCEL, nullptr, "Cancelar", IDCANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        HWND owner = nullptr;
        // Stays null when the box has no icon control, which is what the last case expects.
        HICON icon = nullptr;
        Dialogs()
            .When("Texto")
            .Do([&](HWND box) {
                owner = ::GetWindow(box, GW_OWNER);
                for (HWND child = ::GetWindow(box, GW_CHILD); child;
                     child = ::GetWindow(child, GW_HWNDNEXT)) {
                    // The low five bits of a static control's style hold its kind; the rest are
                    // flags that must not disturb the comparison.
                    if ((::GetWindowLongA(child, GWL_STYLE) & 0x1F) == SS_ICON) {
                        icon = reinterpret_cast<HICON>(::SendMessageA(child, STM_GETICON, 0, 0));
                    }
                }
            })
            .Press(c.button);
        EXPECT_EQ(AfxMessageBox("Texto", c.type), c.result);
        EXPECT_EQ(owner, main);
        EXPECT_EQ(icon, c.icon ? platform::dialogs::SystemIcon(c.icon) : nullptr);
        EXPECT_TRUE(::IsWindowEnabled(main));
    }
    app.m_pMainWnd = nullptr;
}

TEST(FrameworkStrings, LoadStringFindsTheProgramsStringsOnly) {
    // Filled beforehand to show that a load replaces the text and does not append to it.
    std::string text = "left over";
    EXPECT_TRUE(AfxLoadString(IDS_ABOUTBOX, text));
    EXPECT_EQ(text, "&About Kolvanta_FI_Portlift...");
    // The text still holds the string loaded above, so an empty result shows that a failed load
    // clears it.
    EXPECT_FALSE(AfxLoadString(999, text));
    EXPECT_EQ(text, "");
}
