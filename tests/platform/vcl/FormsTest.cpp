// Forms and the application: window styles from the border settings, placement, modal forms, closing and
// freeing, the message loop, the application window's hooks, minimizing through it, and the screen.
#include <string>
#include <vector>

#include "platform/rtl/Resources.h"
#include "platform/vcl/ExtCtrls.h"
#include "tests/platform/vcl/VclFixture.h"

using namespace vcl;
using vcltest::VclTest;

namespace {

// Points at the running test's event list and is null outside one: Forms::SetUp sets it, TearDown
// clears it. Through it the destructor of a TWitness can log without knowing the fixture, and a
// witness freed after the clearing writes nothing instead of touching a vector that may be gone.
std::vector<std::string>* g_events = nullptr;

class TWitness : public TComponent {
    VCL_CLASS(TWitness, TComponent)
public:
    using TComponent::TComponent;
    // Must be set before the witness is destroyed, because the destructor dereferences it whenever
    // g_events is set.
    TCustomForm* form = nullptr;
    ~TWitness() override {
        // HandleAllocated just asks whether there is a window. Calling Handle() here would create
        // a new one and spoil the answer.
        if (g_events)
            g_events->push_back(std::string("component freed, form window ") +
                                (form->HandleAllocated() ? "alive" : "gone"));
    }
};

// Runs `action` from a timer tick on the message loop, once, after `ms` milliseconds.
class Later {
public:
    // The timer gets no owner, so this object has to free it. The tick handler captures `this`, so
    // a Later must stay where it was built until it is destroyed and must not be copied.
    Later(unsigned ms, std::function<void()> action)
        : timer_(new TTimer(nullptr)), action_(std::move(action)) {
        timer_->SetInterval(ms);
        timer_->SetOnTimer([this](TObject*) {
            // Switched off before the action runs: the action may itself dispatch messages, and a
            // second tick would then run it again.
            timer_->SetEnabled(false);
            action_();
        });
    }
    // Freeing the timer also ends the ticks that would reach the captured `this`.
    ~Later() { timer_->Free(); }

private:
    TTimer* timer_;
    std::function<void()> action_;
};

class Forms : public VclTest {
protected:
    void SetUp() override {
        VclTest::SetUp();
        g_events = &events;
    }
    void TearDown() override {
        // Cleared before the base class tears down, so components freed there no longer log into
        // the list.
        g_events = nullptr;
        VclTest::TearDown();
    }
    // The form belongs to Application, so a test need not free it. The 300 x 200 size is relied on
    // by the centring test.
    TForm* NewForm(const char* name) {
        auto* f = new TForm(Application, 0);
        f->SetName(name);
        f->SetBounds(100, 100, 300, 200);
        return f;
    }
    std::vector<std::string> events;
};

} // namespace

TEST_F(Forms, BorderStyleAndIconsBecomeWindowStyles) {
    // A row gives the bits that must be set, the bits that must be clear and the extended bits
    // that must be set. Bits in neither mask are left unchecked.
    struct Case {
        TFormBorderStyle border;
        TBorderIcons icons;
        DWORD styleOn, styleOff, exOn;
    };
    const TBorderIcons all{biSystemMenu, biMinimize, biMaximize};
    // The border can overrule the icons: bsDialog and bsToolWindow drop the minimize and maximize
    // boxes although the row asks for them, while bsNone keeps them without a caption. An empty
    // icon set leaves the caption but takes away the system menu.
    const Case cases[] = {
        {bsNone, all, WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, WS_CAPTION | WS_THICKFRAME, 0},
        {bsSingle, all, WS_CAPTION | WS_BORDER | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, WS_THICKFRAME,
         0},
        {bsSingle, TBorderIcons{biSystemMenu}, WS_CAPTION | WS_SYSMENU, WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0},
        {bsSizeable, all, WS_CAPTION | WS_THICKFRAME | WS_MINIMIZEBOX, 0, 0},
        {bsDialog, all, WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME,
         WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE},
        {bsToolWindow, all, WS_CAPTION | WS_SYSMENU, WS_MINIMIZEBOX | WS_MAXIMIZEBOX, WS_EX_TOOLWINDOW},
        {bsSizeToolWin, all, WS_CAPTION | WS_THICKFRAME | WS_SYSMENU, WS_MINIMIZEBOX, WS_EX_TOOLWINDOW},
        {bsSingle, TBorderIcons{}, WS_CAPTION, WS_SYSMENU, 0},
    };
    for (const auto& c : cases) {
        // A new form for each row, with border and icons set before the test asks for the handle,
        // so one row's styles cannot linger in the next.
        TForm* f = NewForm("F");
        f->SetBorderStyle(c.border);
        f->SetBorderIcons(c.icons);
        DWORD style = DWORD(GetWindowLongA(f->Handle(), GWL_STYLE));
        DWORD ex = DWORD(GetWindowLongA(f->Handle(), GWL_EXSTYLE));
        // Compared with the whole mask rather than with zero, because some styles have several
        // bits. WS_CAPTION is 0xC00000, which includes WS_BORDER (0x800000), so a plain non-zero
        // test would accept a window with a border and no caption.
        EXPECT_EQ(style & c.styleOn, c.styleOn)
            << GetEnumName(VclTypeInfo((TFormBorderStyle*)nullptr), c.border);
        EXPECT_EQ(style & c.styleOff, 0u) << GetEnumName(VclTypeInfo((TFormBorderStyle*)nullptr), c.border);
        EXPECT_EQ(ex & c.exOn, c.exOn) << GetEnumName(VclTypeInfo((TFormBorderStyle*)nullptr), c.border);
        EXPECT_EQ(GetWindow(f->Handle(), GW_OWNER), Application->Handle())
            << "forms are owned by the application window";
        // Freed inside the loop, since the next row gives its form the same name under the same
        // owner and component names must be unique there.
        f->Free();
    }
}

TEST_F(Forms, ScreenCenterPlacesTheFormInTheMiddleWhenShown) {
    TForm* f = NewForm("F");
    f->SetPosition(poScreenCenter);
    f->Show();
    // On the 1024 x 768 test screen this gives 362 for the left edge and 284 for the top, in place
    // of the 100, 100 from NewForm.
    EXPECT_EQ(f->Left(), (1024 - 300) / 2);
    EXPECT_EQ(f->Top(), (768 - 200) / 2);
    // Once centred, the form reports poDesigned: the computed coordinates are now its own.
    EXPECT_EQ(f->Position(), poDesigned);
}

TEST_F(Forms, FirstShowRunsShowThenActivate) {
    TForm* f = NewForm("F");
    // Logs the window's state as well as the call, since a handler has to run before the window
    // appears if it is to prepare the form without flicker.
    f->OnShow = [&](TObject*) {
        events.push_back(std::string("show, window ") +
                         (IsWindowVisible(f->Handle()) ? "visible" : "hidden"));
    };
    f->OnActivate = [&](TObject*) { events.push_back("activate"); };
    f->OnHide = [&](TObject*) { events.push_back("hide"); };
    f->Show();
    f->Hide();
    EXPECT_EQ(events, (std::vector<std::string>{"show, window hidden", "activate", "hide"}));
}

TEST_F(Forms, ShowModalDisablesTheOtherWindowsUntilAResultIsSet) {
    TForm* main = NewForm("Main");
    main->Show();
    TForm* dialog = NewForm("Dialog");
    int modalBegin = 0, modalEnd = 0;
    Application->OnModalBegin = [&](TObject*) { ++modalBegin; };
    Application->OnModalEnd = [&](TObject*) { ++modalEnd; };
    // Both flags start at the opposite of what is expected, so the test fails if the timer action
    // never runs.
    bool mainEnabledInside = true, dialogEnabledInside = false;
    int levelInside = 0;
    // ShowModal does not return until the dialog is done, so the state during it can be seen just
    // from a tick that its own message loop dispatches.
    Later later(100, [&] {
        mainEnabledInside = IsWindowEnabled(main->Handle()) != FALSE;
        dialogEnabledInside = IsWindowEnabled(dialog->Handle()) != FALSE;
        levelInside = Application->ModalLevel();
        // A non-zero modal result ends the modal loop, and ShowModal returns that same value.
        dialog->SetModalResult(mrOk);
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_FALSE(mainEnabledInside);
    EXPECT_TRUE(dialogEnabledInside);
    EXPECT_EQ(levelInside, 1);
    // The main window has to be usable again, the dialog hidden and the level back at 0, or the
    // program would stay locked after the dialog.
    EXPECT_TRUE(IsWindowEnabled(main->Handle()));
    EXPECT_FALSE(dialog->Visible());
    EXPECT_EQ(Application->ModalLevel(), 0);
    EXPECT_EQ(modalBegin, 1);
    EXPECT_EQ(modalEnd, 1);
    EXPECT_THROW(main->ShowModal(), EInvalidOperation) << "a visible form cannot be made modal";
}

TEST_F(Forms, ModalFormCloseGivesCancelAndCloseQueryCanRefuse) {
    TForm* dialog = NewForm("Dialog");
    int asked = 0;
    // The first call makes asked 1, and 1 > 1 refuses. The second makes it 2 and agrees, so the
    // dialog closes at the second tick.
    dialog->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = ++asked > 1; };
    // A plain repeating timer instead of Later: after the refusal another tick must come to try
    // again, or ShowModal would not return.
    auto* closer = new TTimer(dialog);
    closer->SetInterval(50);
    closer->SetOnTimer([&](TObject*) { dialog->Close(); });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_EQ(asked, 2) << "the first refusal kept the form open";
}

TEST_F(Forms, CloseHidesOrFreesAsOnCloseDecidesAndTheMainFormEndsTheProgram) {
    TForm* main = nullptr;
    // The first form made through CreateForm becomes the main form, whose closing ends the
    // program. Forms from NewForm do not have that role.
    Application->CreateForm(main);
    main->SetName("Main");
    TForm* other = NewForm("Other");
    other->Show();
    // Without an OnClose handler the form is hidden and still exists, so it can be shown again
    // below.
    other->Close();
    EXPECT_FALSE(other->Visible());
    // caFree turns the close into a release. The form cannot be deleted at once, because Close is
    // still running inside it, so the deletion waits for the message loop.
    other->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
    other->Show();
    other->Close();
    EXPECT_EQ(Application->FindComponent("Other"), other) << "released, freed once its messages are done";
    Application->ProcessMessages();
    EXPECT_EQ(Application->FindComponent("Other"), nullptr);

    main->Show();
    main->Close();
    // Lets whatever the close has posted take effect before Terminated is checked.
    Application->ProcessMessages();
    EXPECT_TRUE(Application->Terminated());
}

TEST_F(Forms, RunShowsTheMainFormAndGoesOnAfterAnException) {
    TForm* main = nullptr;
    Application->CreateForm(main);
    Application->SetTitle("Ferrinax2");
    int ticks = 0;
    TTimer* timer = new TTimer(main);
    timer->SetInterval(10);
    timer->SetOnTimer([&](TObject*) {
        // The first tick throws out of the handler into the message loop, which reports the
        // exception in a message box and carries on. The second tick then ends Run, so a loop that
        // died on the exception would show up as one tick.
        if (++ticks == 1)
            throw EInvalidGraphic("Bitmap image is not valid");
        Application->Terminate();
    });
    Application->Run();
    EXPECT_TRUE(main->Visible());
    EXPECT_EQ(ticks, 2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Ferrinax2");
    // The box adds the closing full stop that the exception's text lacks.
    EXPECT_EQ(boxes[0].text, "Bitmap image is not valid.");
}

TEST_F(Forms, ProcessMessagesHandsPostedMessagesToTheirWindows) {
    TForm* f = NewForm("F");
    int seen = 0;
    // The interceptor sees the form's messages before the form does. Adding up the parameters, 2 +
    // 5 = 7, shows that one ProcessMessages call delivered both posted messages and neither twice.
    vcltest::Intercept watch(f, [&](TMessage& m, const TWndMethod& next) {
        if (m.Msg == WM_USER + 3)
            seen += int(m.WParam);
        // Passing the message on keeps the form working while it is watched.
        next(m);
    });
    PostMessageA(f->Handle(), WM_USER + 3, 2, 0);
    PostMessageA(f->Handle(), WM_USER + 3, 5, 0);
    Application->ProcessMessages();
    EXPECT_EQ(seen, 7);
}

TEST_F(Forms, ApplicationWindowHooksSeeItsMessagesFirstAndMayConsumeThem) {
    struct Hook {
        std::vector<UINT>* log;
        // The message this hook swallows. 0 stands for none of the messages sent here.
        UINT consume;
        bool Handle(TMessage& m) {
            // Messages below WM_USER are left out of the log, as the system may send its own at
            // times the test does not control.
            if (m.Msg >= WM_USER)
                log->push_back(m.Msg);
            // Returning true ends the handling, so later hooks do not see the message, and
            // m.Result becomes what SendMessage returns.
            if (m.Msg == consume) {
                m.Result = 99;
                return true;
            }
            return false;
        }
    };
    std::vector<UINT> log;
    Hook first{&log, WM_USER + 1}, second{&log, 0};
    Application->HookMainWindow(MakeMethod(&first, &Hook::Handle));
    Application->HookMainWindow(MakeMethod(&second, &Hook::Handle));
    EXPECT_EQ(SendMessageA(Application->Handle(), WM_USER + 1, 0, 0), 99);
    SendMessageA(Application->Handle(), WM_USER + 2, 0, 0);
    // WM_USER + 1 is logged by the first hook and stops there. WM_USER + 2 is logged by both,
    // which gives three entries.
    EXPECT_EQ(log, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 2}));
    // The method value is built afresh, so the hook is found by its object and member function,
    // not by the identity of an earlier value.
    Application->UnhookMainWindow(MakeMethod(&first, &Hook::Handle));
    log.clear();
    EXPECT_NE(SendMessageA(Application->Handle(), WM_USER + 1, 0, 0), 99);
    EXPECT_EQ(log, (std::vector<UINT>{WM_USER + 1}));
    // The hooks live on this test's stack, so both must be off the list before the function
    // returns.
    Application->UnhookMainWindow(MakeMethod(&second, &Hook::Handle));
}

TEST_F(Forms, MinimizingTheMainFormGoesThroughTheApplicationWindow) {
    TForm* main = nullptr;
    Application->CreateForm(main);
    main->Show();
    TForm* other = NewForm("Other");
    other->Show();
    struct Hook {
        std::vector<std::string>* log;
        bool Handle(TMessage& m) {
            // The system uses the low four bits of a WM_SYSCOMMAND parameter itself, so they are
            // masked off before the command is compared.
            if (m.Msg == WM_SYSCOMMAND)
                log->push_back("app window: system command " + std::to_string(m.WParam & 0xFFF0));
            // Returning false lets the application go on to minimize or restore.
            return false;
        }
    } hook{&events};
    Application->HookMainWindow(MakeMethod(&hook, &Hook::Handle));
    Application->OnMinimize = [&](TObject*) { events.push_back("minimized"); };
    Application->OnRestore = [&](TObject*) { events.push_back("restored"); };

    // Sent to the main form, yet the hook on the application window logs it: the form passes the
    // command on instead of minimizing itself.
    SendMessageA(main->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(Application->Handle()));
    // Windows hides the windows owned by a minimized window. That hides both forms here, and
    // restoring the owner brings them back.
    EXPECT_FALSE(IsWindowVisible(main->Handle()));
    EXPECT_FALSE(IsWindowVisible(other->Handle()));
    EXPECT_TRUE(main->Visible()) << "the forms are hidden with their owner, not made invisible";

    SendMessageA(Application->Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsIconic(Application->Handle()));
    EXPECT_TRUE(IsWindowVisible(main->Handle()));
    EXPECT_TRUE(IsWindowVisible(other->Handle()));
    // The hook comes before the event both times, since it sees the command before it is carried
    // out. In numbers the commands are 61472 and 61728.
    EXPECT_EQ(events, (std::vector<std::string>{
                          "app window: system command " + std::to_string(SC_MINIMIZE), "minimized",
                          "app window: system command " + std::to_string(SC_RESTORE), "restored"}));
    Application->UnhookMainWindow(MakeMethod(&hook, &Hook::Handle));
}

TEST_F(Forms, FreeingAFormDestroysItsWindowBeforeItsComponents) {
    TForm* f = NewForm("F");
    auto* panel = new TPanel(f);
    // Having the form as parent makes the panel a child window, so it has to vanish with the
    // form's window.
    panel->SetParent(f);
    // The witness has no window and is just owned by the form. Its destructor therefore marks the
    // moment when the form frees its components.
    auto* witness = New<TWitness>(f);
    witness->form = f;
    f->OnDestroy = [&](TObject*) {
        events.push_back(std::string("destroy, window ") + (f->HandleAllocated() ? "alive" : "gone"));
    };
    f->Show();
    // Taken while the panel exists, because the panel object is freed with the form. IsWindow may
    // be asked about a handle whose window is gone.
    HWND panelWindow = panel->Handle();
    f->Free();
    // OnDestroy still finds the window, then the window goes, then the components. A handler may
    // therefore use the window, and a component's destructor may not count on it.
    EXPECT_EQ(events,
              (std::vector<std::string>{"destroy, window alive", "component freed, form window gone"}));
    EXPECT_FALSE(IsWindow(panelWindow));
    EXPECT_EQ(Screen->FormCount(), 0);
}

TEST_F(Forms, AlphaBlendAndStayOnTopReachTheWindow) {
    TForm* f = NewForm("F");
    f->SetAlphaBlend(true);
    f->SetAlphaBlendValue(128);
    f->SetFormStyle(fsStayOnTop);
    f->Show();
    BYTE alpha = 0;
    DWORD flags = 0;
    EXPECT_TRUE(GetLayeredWindowAttributes(f->Handle(), nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 128);
    EXPECT_TRUE(GetWindowLongA(f->Handle(), GWL_EXSTYLE) & WS_EX_LAYERED);
    EXPECT_TRUE(GetWindowLongA(f->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    // Switching blending off must remove the layered style from the window that is already
    // showing.
    f->SetAlphaBlend(false);
    EXPECT_FALSE(GetWindowLongA(f->Handle(), GWL_EXSTYLE) & WS_EX_LAYERED);
}

TEST_F(Forms, ScreenKnowsTheFormsTheActiveOneAndItsSize) {
    TForm* a = NewForm("A");
    TForm* b = NewForm("B");
    EXPECT_EQ(Screen->FormCount(), 2);
    EXPECT_EQ(Screen->Width(), 1024);
    EXPECT_EQ(Screen->Height(), 768);
    TRect work = Screen->WorkAreaRect();
    EXPECT_EQ(work.right, 1024);
    // The work area may be shorter than the screen because of a taskbar, so its bottom has just an
    // upper limit.
    EXPECT_LE(work.bottom, 768);
    a->Show();
    b->Show();
    EXPECT_EQ(Screen->ActiveForm(), b);
    EXPECT_EQ(Screen->Forms(0), b) << "the active form comes first";
    // Focusing a form activates it, so the active form changes without another Show.
    a->SetFocus();
    EXPECT_EQ(Screen->ActiveForm(), a);
    // A freed form must leave the screen's lists, or they would hold a dangling pointer.
    b->Free();
    EXPECT_EQ(Screen->FormCount(), 1);
    EXPECT_EQ(Screen->CustomForms(0), a);
}

TEST_F(Forms, IdleHandlersRunWhenTheQueueIsEmpty) {
    TForm* main = nullptr;
    Application->CreateForm(main);
    int idle = 0;
    // With done set to true the loop waits for a message before it goes idle again. Calls 1 and 2
    // therefore post WM_NULL, which does nothing but wake the loop, and call 3 ends Run.
    Application->OnIdle = [&](TObject*, bool& done) {
        ++idle;
        if (idle < 3) {
            PostMessageA(main->Handle(), WM_NULL, 0, 0);
        } else {
            Application->Terminate();
        }
        done = true;
    };
    Application->Run();
    EXPECT_EQ(idle, 3);
    EXPECT_TRUE(Application->Terminated());
}

TEST_F(Forms, TheProgramsIconComesFromItsResources) {
    // A 1x1 icon of 32 bits.
    std::vector<unsigned char> image = {40, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 32, 0};
    // The sixteen bytes above give header size 40, width 1, height 2, one plane and 32 bits. The
    // height is doubled because an icon counts its colour rows and its mask rows together. The
    // rest of the header is zero.
    image.resize(40, 0);
    // One opaque red pixel in the order blue, green, red, alpha.
    for (unsigned char b : {0, 0, 255, 255})
        image.push_back(b);
    // The mask has a single row, padded to four bytes.
    image.resize(image.size() + 4, 0);
    std::vector<unsigned char> file = {0, 0, 1, 0, 1, 0, 1, 1, 0, 0, 1, 0, 32, 0};
    // The image size in little-endian order: 40 + 4 + 4 = 48.
    for (int i = 0; i < 4; ++i)
        file.push_back(uint8_t(image.size() >> (8 * i)));
    // The image starts at byte 22, after the 6-byte directory and one 16-byte entry.
    for (unsigned char b : {22, 0, 0, 0})
        file.push_back(b);
    file.insert(file.end(), image.begin(), image.end());
    platform::res::Add("ICON", "MAINICON", file);
    ASSERT_FALSE(Application->Icon()->Empty());
    EXPECT_EQ(Application->Icon()->Width(), 1);
    TForm* f = NewForm("F");
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(f->Handle(), WM_GETICON, ICON_BIG, 0)),
              Application->Icon()->Handle())
        << "a form without an icon of its own shows the program's";
}

TEST_F(Forms, ScreenCursorOverridesTheControlsAndTheScreenKnowsItsFonts) {
    TForm* f = NewForm("F");
    // Without a border the client area starts at the window's corner, so screen point 50, 50 lies
    // inside it.
    f->SetBorderStyle(bsNone);
    f->SetBounds(0, 0, 200, 100);
    f->SetCursor(crHandPoint);
    f->Show();
    Pump();
    SetCursorPos(50, 50);
    auto cursorOverForm = [&] {
        // Sends what the system sends when the mouse moves over a client area, so the form picks
        // its cursor at once and GetCursor can read it.
        SendMessageA(f->Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(f->Handle()),
                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return GetCursor();
    };
    EXPECT_EQ(cursorOverForm(), LoadCursorA(nullptr, IDC_HAND));
    Screen->SetCursor(crHourGlass);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_WAIT)) << "shown at once";
    EXPECT_EQ(cursorOverForm(), LoadCursorA(nullptr, IDC_WAIT)) << "and over every control";
    // crDefault ends the override, and the form's own cursor returns.
    Screen->SetCursor(crDefault);
    EXPECT_EQ(cursorOverForm(), LoadCursorA(nullptr, IDC_HAND));

    TStrings* fonts = Screen->Fonts();
    EXPECT_GE(fonts->IndexOf("Tahoma"), 0);
    EXPECT_GE(fonts->IndexOf("MS Sans Serif"), 0);
    // Compares neighbours, and the strict comparison also rules out duplicate names.
    for (int i = 1; i < fonts->Count(); ++i)
        EXPECT_LT(AnsiCompareText(fonts->Strings(i - 1), fonts->Strings(i)), 0) << "sorted";
    NONCLIENTMETRICSA ncm{};
    // The system call checks this size field to know which layout it is given, so it must be
    // filled in first.
    ncm.cbSize = sizeof ncm;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0));
    EXPECT_EQ(Screen->MenuFont()->Name(), AnsiString(ncm.lfMenuFont.lfFaceName));
    EXPECT_EQ(Screen->MenuFont()->Height(), ncm.lfMenuFont.lfHeight);
}

TEST_F(Forms, ApplicationMessageBoxDisablesTheFormsAndGivesTheAnswer) {
    TForm* f = NewForm("F");
    f->Show();
    bool formEnabledInside = true;
    // Stands in for the dialog, so the form's state can be read at the moment the box would be
    // open. It also records the box itself for the checks below.
    vcl::detail::MessageBoxHook = [&](HWND owner, const char* text, const char* caption, UINT flags) {
        formEnabledInside = IsWindowEnabled(f->Handle()) != FALSE;
        boxes.push_back(vcltest::Box{owner, text, caption, flags});
        return IDNO;
    };
    EXPECT_EQ(Application->MessageBox("Deseja sair?", "Ferrinax2", MB_YESNO | MB_ICONQUESTION), IDNO);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, Application->Handle());
    EXPECT_EQ(boxes[0].text, "Deseja sair?");
    EXPECT_EQ(boxes[0].caption, "Ferrinax2");
    EXPECT_EQ(boxes[0].flags, UINT(MB_YESNO | MB_ICONQUESTION));
    EXPECT_FALSE(formEnabledInside);
    EXPECT_TRUE(IsWindowEnabled(f->Handle()));
    EXPECT_EQ(GetActiveWindow(), f->Handle()) << "the form is active again";

    // Without a title of its own the program is called by its file name, without the extension, the
    // first letter kept and the rest in lower case.
    char path[1024] = {0};
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    EXPECT_EQ(Application->ExeName(), AnsiString(path, n));
    AnsiString name = ExtractFileName(Application->ExeName());
    // A file called MyTests, for example, gives the title Mytests.
    EXPECT_EQ(Application->Title(), name.substr(0, 1) + AnsiLowerCase(name.substr(1)));
}

TEST_F(Forms, PaintResizeDeactivateAndWindowStateReachTheForm) {
    TForm* a = NewForm("A");
    // Without a border, client coordinates and screen coordinates agree for a form at 0, 0, so
    // ScreenPixel can check what was painted.
    a->SetBorderStyle(bsNone);
    a->SetBounds(0, 0, 200, 100);
    a->SetColor(clWhite);
    a->OnPaint = [&](TObject*) {
        a->Canvas()->Brush()->SetColor(clRed);
        a->Canvas()->FillRect(TRect(0, 0, 10, 10));
    };
    a->OnResize = [&](TObject*) { events.push_back("resize " + std::to_string(a->Width())); };
    a->OnDeactivate = [&](TObject*) { events.push_back("deactivate A"); };
    a->Show();
    Pump();
    EXPECT_EQ(ScreenPixel(5, 5), COLORREF(clRed)) << "OnPaint draws on the form's canvas in WM_PAINT";
    EXPECT_EQ(ScreenPixel(15, 15), COLORREF(clWhite));
    // Drops what the first show logged, so that the list below holds just the resize and the loss
    // of activation.
    events.clear();
    a->SetWidth(250);
    TForm* b = NewForm("B");
    b->Show();
    EXPECT_EQ(events, (std::vector<std::string>{"resize 250", "deactivate A"}));

    a->SetBorderStyle(bsSizeable);
    a->SetWindowState(wsMaximized);
    EXPECT_TRUE(IsZoomed(a->Handle()));
    // Restored through the window, not the property, to check that the form notices a change it
    // did not start.
    SendMessageA(a->Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_EQ(a->WindowState(), wsNormal) << "the form follows what the window does";
    EXPECT_FALSE(IsZoomed(a->Handle()));

    // The state is set before the first show here, while above it was set on a visible form.
    TForm* c = NewForm("C");
    c->SetWindowState(wsMaximized);
    c->Show();
    EXPECT_TRUE(IsZoomed(c->Handle())) << "a form shows in the state it was given";
}
