/*
 * Checks the display layer from its settings to its behaviour in a running message loop: the
 * screen size text, the choice of backend, the headless clipboard, when frames are presented, and
 * which window counts as the main one. The tests of the loop install a Backend of their own that
 * records calls to Present or PollInput. Ownership passes to InstallDisplayBackend, so the test
 * keeps a plain pointer for reading the records and must stop using it once another backend is
 * installed. Those tests put a headless backend back when they finish.
 */
#include "platform/display/Display.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Clock.h"
#include "platform/testing/PlatformTest.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win32/win32.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace platform::display {
namespace {

TEST(ScreenSize_FromEnvironment, AcceptsOnlyWellFormedSizes) {
    // Both sides must lie between 1 and 16384, joined by a small or capital x, with nothing before
    // or after them.
    struct {
        const char* text;
        bool ok;
        int w, h;
    } cases[] = {
        {"800x600", true, 800, 600}, {"1280X1024", true, 1280, 1024},
        {"1x1", true, 1, 1},         {"16384x16384", true, 16384, 16384},
        {"16385x600", false, 0, 0},  {"0x600", false, 0, 0},
        {"800", false, 0, 0},        {"800x", false, 0, 0},
        {"x600", false, 0, 0},       {"800x600px", false, 0, 0},
        {"-800x600", false, 0, 0},   {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        // The odd starting values show that a rejected text leaves both outputs untouched.
        int w = 7, h = 9;
        EXPECT_EQ(user::ParseScreenSize(c.text, w, h), c.ok) << c.text;
        EXPECT_EQ(w, c.ok ? c.w : 7) << c.text;
        EXPECT_EQ(h, c.ok ? c.h : 9) << c.text;
    }
    int w = 7, h = 9;
    EXPECT_FALSE(user::ParseScreenSize(nullptr, w, h));
}

TEST(BackendChoice, FollowsTheEnvironmentThenTheDesktopAndTheClock) {
    // A backend named in the environment wins: "sdl" gives the desktop even with a virtual clock
    // and no desktop. An empty name counts as unset. After that a virtual clock means headless,
    // and otherwise the presence of a desktop decides.
    struct {
        const char* forced;
        bool virtualClock, desktop;
        Choice choice;
    } cases[] = {
        {nullptr, false, true, Choice::Desktop},     {nullptr, false, false, Choice::Headless},
        {nullptr, true, true, Choice::Headless},     {"", false, true, Choice::Desktop},
        {"headless", false, true, Choice::Headless}, {"sdl", true, false, Choice::Desktop},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChooseBackend(c.forced, c.virtualClock, c.desktop), c.choice)
            << (c.forced ? c.forced : "(unset)") << " " << c.virtualClock << " " << c.desktop;
    }
}

TEST(Clipboard_Headless, KeepsTheLastTextInMemory) {
    user::InstallDisplayBackend(MakeHeadless());
    std::string text;
    // A newly installed backend holds no text, and this is reported as failure, not as an empty
    // string.
    EXPECT_FALSE(user::GetClipboardText(text));
    user::SetClipboardText("linha 1\r\nlinha 2");
    ASSERT_TRUE(user::GetClipboardText(text));
    EXPECT_EQ(text, "linha 1\r\nlinha 2");
    EXPECT_FALSE(user::PlayWav(reinterpret_cast<const uint8_t*>("RIFF"), 4));
}

class CountingBackend final : public Backend {
public:
    struct Frame {
        RECT damage;
        uint32_t probe; // the pixel at (20, 20)
    };
    std::vector<Frame> frames;
    const char* Name() const override { return "counting"; }
    bool Presents() const override { return true; }
    void Present(const uint32_t* pixels, int width, int, const RECT& damage) override {
        // Pixels are stored row by row, so row 20, column 20 is at 20 * width + 20, and the screen
        // must be larger than that both ways. The value is copied so that no pointer to the screen
        // is kept after the call.
        frames.push_back({damage, pixels[20 * width + 20]});
    }
    bool PollInput() override { return false; }
};

LRESULT CALLBACK RedProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        // BeginPaint also validates the window. Without it WM_PAINT would keep coming and the loop
        // would never go idle.
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &ps.rcPaint, brush);
        DeleteObject(brush);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

using DisplayLoop = testing::PlatformTest;

// The loop shows the screen when it goes idle, and only when something was drawn since last time.
TEST_F(DisplayLoop, PresentsWhatWasDrawnOnlyWhenItGoesIdle) {
    auto owned = std::make_unique<CountingBackend>();
    CountingBackend* backend = owned.get();
    user::InstallDisplayBackend(std::move(owned));
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = RedProc;
    wc.lpszClassName = "Red";
    RegisterClassExA(&wc);
    HWND w = CreateWindowExA(0, "Red", "", WS_POPUP | WS_VISIBLE, 10, 10, 40, 30, nullptr, nullptr, nullptr,
                             nullptr);
    // Gives the calls to WaitMessage an event to wake up for.
    SetTimer(w, 1, 100, nullptr);
    testing::RunUntilIdle();
    EXPECT_TRUE(backend->frames.empty()) << "presented while busy";

    WaitMessage();
    ASSERT_EQ(backend->frames.size(), 1u);
    // The damage may be larger than the window but must contain it: the union of the two equals
    // the damage only in that case.
    RECT window = {10, 10, 50, 40}, covered;
    UnionRect(&covered, &backend->frames[0].damage, &window);
    EXPECT_TRUE(EqualRect(&covered, &backend->frames[0].damage));
    // The probe at (20, 20) is inside the window. The mask drops the top byte, which holds no
    // colour.
    EXPECT_EQ(backend->frames[0].probe & 0xFFFFFFu, 0xFF0000u);

    testing::RunUntilIdle(); // the timer
    WaitMessage();
    testing::RunUntilIdle();
    EXPECT_EQ(backend->frames.size(), 1u) << "presented with nothing drawn";

    RECT part = {5, 5, 15, 15};
    InvalidateRect(w, &part, TRUE);
    testing::RunUntilIdle();
    WaitMessage();
    ASSERT_EQ(backend->frames.size(), 2u);
    // This time the damage must match exactly: (5,5)-(15,15) in a window at (10, 10) is
    // (15,15)-(25,25) on the screen.
    RECT expected = {15, 15, 25, 25};
    EXPECT_TRUE(EqualRect(&backend->frames[1].damage, &expected));
    user::InstallDisplayBackend(MakeHeadless());
}

// Counts how often the message loop wakes up to look for input and how often it presents. A loop that
// spins is stopped, so that the test fails instead of hanging.
class WakeCounter final : public Backend {
public:
    static constexpr int kSpinLimit = 100000;
    int polls = 0;
    int presents = 0;
    const char* Name() const override { return "wake counter"; }
    bool Presents() const override { return true; }
    void Present(const uint32_t*, int, int, const RECT&) override { ++presents; }
    bool PollInput() override {
        // Compared for equality, so the quit message is posted a single time however long the loop
        // goes on.
        if (++polls == kSpinLimit) {
            PostQuitMessage(0);
        }
        return false;
    }
};

LRESULT CALLBACK TickProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    static int ticks = 0;
    switch (msg) {
    case WM_CREATE:
        ticks = 0;
        return 0;
    case WM_TIMER:
        // Timer 1 ends the minute; timer 2 ticks every second, and timer 3 also redraws.
        if (wParam == 1) {
            PostQuitMessage(0);
        } else if (wParam == 3) {
            // The WM_PAINT that follows goes to DefWindowProcA, which erases with the class brush,
            // so there is something new to present.
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        ++ticks;
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

// An idle program costs nothing: over a minute of the clock, the loop wakes up for what is due (timers,
// input) and not in between, and presents only what was drawn.
TEST_F(DisplayLoop, AnIdleProgramWakesOnlyForWhatIsDue) {
    auto window = [](UINT_PTR timer) {
        WNDCLASSEXA wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = TickProc;
        // A system colour plus one is how Win32 takes a colour index in place of a brush handle.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = "Ticking";
        RegisterClassExA(&wc);
        HWND w = CreateWindowExA(0, "Ticking", "", WS_OVERLAPPED | WS_VISIBLE, 10, 10, 200, 100, nullptr,
                                 nullptr, nullptr, nullptr);
        // Ends the case after one minute. The extra timer is left out when its id is 0.
        SetTimer(w, 1, 60000, nullptr);
        if (timer) {
            SetTimer(w, timer, 1000, nullptr);
        }
    };
    auto loop = [] {
        MSG m;
        while (GetMessageA(&m, nullptr, 0, 0) > 0) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    };
    // A form of the forms library with a focused edit and a default button, ended by its own timer.
    auto form = [] {
        vcl::TForm* f = nullptr;
        vcl::Application->CreateForm(f);
        f->SetBounds(10, 10, 300, 200);
        auto* edit = new vcl::TEdit(f);
        edit->SetParent(f);
        auto* button = new vcl::TButton(f);
        button->SetParent(f);
        button->SetTop(40);
        button->SetDefault(true);
        // The focused edit is the hard case: a caret blinking every half second would need 120
        // wake-ups in the minute, far above the 20 allowed.
        f->SetActiveControl(edit);
        auto* end = new vcl::TTimer(f);
        end->SetInterval(60000);
        end->SetOnTimer([](vcl::TObject*) { vcl::Application->Terminate(); });
    };
    // The limits follow from the timers: four looks for input for each of 60 ticks plus ten to
    // spare make 250. The redrawing window presents once at the start and at the ticks from 1 to
    // 59 seconds; the sixtieth falls together with timer 1, which ends the loop.
    struct Case {
        const char* name;
        std::function<void()> setUp, run;
        int maxWakeUps; // the loop's looks for input
        int presents;
    } cases[] = {
        {"a window with nothing to do", [&] { window(0); }, loop, 10, 1},
        {"a timer ticking every second", [&] { window(2); }, loop, 4 * 60 + 10, 1},
        {"a timer redrawing every second", [&] { window(3); }, loop, 4 * 60 + 10, 1 + 59},
        {"a form with an edit and a button", form, [] { vcl::Application->Run(); }, 20, 1},
    };
    for (const Case& c : cases) {
        auto owned = std::make_unique<WakeCounter>();
        WakeCounter* counter = owned.get();
        user::InstallDisplayBackend(std::move(owned));
        c.setUp();
        int64_t start = platform::clock::NowMs();
        c.run();
        // The match is exact, so time may pass only by waiting for what is due. A spinning loop
        // that was stopped early fails here as well.
        EXPECT_EQ(platform::clock::NowMs() - start, 60000) << c.name;
        EXPECT_LE(counter->polls, c.maxWakeUps) << c.name;
        EXPECT_EQ(counter->presents, c.presents) << c.name;
        // The application goes before the platform under it, and the restart gives the next case
        // no leftover windows, timers or classes. The counter is not read after this point.
        vcl::DoneApplication();
        testing::EndPlatform();
        testing::StartPlatform();
    }
    user::InstallDisplayBackend(MakeHeadless());
}

// The program's hidden application window owns its main form, which owns its dialogs.
TEST_F(DisplayLoop, ClosingAndTitleGoToTheMainWindowAndTheActiveOne) {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "Top";
    RegisterClassExA(&wc);
    auto make = [](const char* caption, HWND owner, bool visible) {
        return CreateWindowExA(0, "Top", caption, WS_POPUP | (visible ? WS_VISIBLE : 0), 0, 0, 50, 50, owner,
                               nullptr, nullptr, nullptr);
    };
    EXPECT_EQ(user::MainWindow(), nullptr);
    EXPECT_EQ(user::DesktopTitle(), "");
    HWND app = make("Aplicação"_ansi, nullptr, false);
    HWND form = make("Formulário principal"_ansi, app, true);
    // The hidden application window is passed over, and the visible form it owns is the main
    // window. The dialog below does not take its place, being owned by a visible form.
    EXPECT_EQ(user::MainWindow(), form);
    HWND dialog = make("Confirmação"_ansi, form, true);
    EXPECT_EQ(user::MainWindow(), form);
    SetActiveWindow(dialog);
    // The caption was given in the ANSI code page and comes back as UTF-8.
    EXPECT_EQ(user::DesktopTitle(), "Confirmação");
    HWND other = make("Outro", nullptr, true);
    EXPECT_EQ(user::MainWindow(), form) << "the earliest created wins";
    // An explicit choice overrides the order of creation, and when the chosen window is destroyed
    // the usual rule applies again.
    user::SetMainWindow(other);
    EXPECT_EQ(user::MainWindow(), other);
    DestroyWindow(other);
    EXPECT_EQ(user::MainWindow(), form);
    user::SetMainWindow(nullptr);
    DestroyWindow(dialog);
    // With no active window, the title falls back to that of the main window.
    SetActiveWindow(nullptr);
    EXPECT_EQ(user::DesktopTitle(), "Formulário principal");
}

} // namespace
} // namespace platform::display
