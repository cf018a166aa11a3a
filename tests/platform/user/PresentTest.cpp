// Presenting: a display that copies only the damaged rectangle of each present shows the composed
// screen, ordinary and layered windows alike, though each present composes only what changed.
#include "UserTest.h"
#include "platform/display/Display.h"
#include "platform/win32/user/backend.h"
#include "platform/win32/user/host.h"

#include <memory>

using namespace usertest;

namespace {

// Keeps what it was shown, as a desktop window keeps its pixels: only the damaged part of each present.
class Keeper final : public platform::user::Backend {
public:
    // One value per screen pixel, row by row, so pixel x,y is at y * w + x. Empty until the first
    // present.
    std::vector<uint32_t> shown;
    int width = 0;
    // Counts every call, including one whose damage lies wholly off the screen.
    int presents = 0;
    const char* Name() const override { return "keeper"; }
    bool Presents() const override { return true; }
    void Present(const uint32_t* pixels, int w, int h, const RECT& damage) override {
        // The buffer is allocated once, from the first present's size, so the screen must keep
        // that size for as long as the keeper is used.
        if (shown.empty()) {
            shown.assign(static_cast<size_t>(w) * h, 0);
        }
        width = w;
        ++presents;
        RECT all = {0, 0, w, h}, r;
        // Clips the damage to the screen, so the copy below stays inside both buffers; an empty
        // intersection copies nothing.
        if (!IntersectRect(&r, &damage, &all)) {
            return;
        }
        // Right and bottom are exclusive. Pixels outside the damage keep their old value, so a
        // change that the damage rectangle missed shows up later as a difference.
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                shown[static_cast<size_t>(y) * w + x] = pixels[static_cast<size_t>(y) * w + x];
            }
        }
    }
    bool PollInput() override { return false; }
};

class Present : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        auto owned = std::make_unique<Keeper>();
        // Ownership moves to the installed display below; this plain pointer remains for the tests
        // to read what was shown.
        keeper_ = owned.get();
        platform::user::InstallDisplayBackend(std::move(owned));
        for (auto [name, colour] :
             {std::pair<const char*, COLORREF>{"PRed", RGB(255, 0, 0)}, {"PBlue", RGB(0, 0, 255)}}) {
            WNDCLASSEXA wc = {};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = SpyWndProc;
            wc.lpszClassName = name;
            wc.hbrBackground = CreateSolidBrush(colour);
            // Kept so that TearDown can delete the brushes, after the base teardown and the change
            // of display.
            brushes_.push_back(wc.hbrBackground);
            RegisterClassExA(&wc);
        }
    }
    void TearDown() override {
        UserTest::TearDown();
        platform::user::InstallDisplayBackend(platform::display::MakeHeadless());
        for (HBRUSH b : brushes_) {
            DeleteObject(b);
        }
    }
    // Paints what is pending, then lets the loop wait, which presents what changed.
    void PresentNow(HWND any) {
        platform::user::PumpMessages();
        // WaitMessage blocks until something arrives; the 10 ms timer makes sure it returns when
        // no input comes.
        SetTimer(any, 77, 10, nullptr);
        WaitMessage();
        KillTimer(any, 77);
        // KillTimer does not remove a WM_TIMER already waiting, so this pump clears it before the
        // next step.
        platform::user::PumpMessages();
    }
    // The number of pixels where what the keeper shows differs from the composed screen.
    int Differences() const {
        int w, h;
        std::vector<uint32_t> composed = platform::user::ComposeScreen(w, h);
        int n = 0;
        for (size_t i = 0; i < composed.size(); ++i) {
            // The comparison adds 1 for each differing pixel. It indexes shown, so at least one
            // present must have happened before.
            n += composed[i] != keeper_->shown[i];
        }
        return n;
    }
    Keeper* keeper_ = nullptr;

private:
    std::vector<HBRUSH> brushes_;
};

TEST_F(Present, WhatTheDamagedRectanglesShowIsTheComposedScreen) {
    HWND red = Create(WS_POPUP | WS_VISIBLE, 10, 10, 120, 80, nullptr, 0, "PRed");
    RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    PresentNow(red);
    // Assert, because Differences() cannot read the keeper's buffer before a present has filled
    // it.
    ASSERT_GT(keeper_->presents, 0);
    EXPECT_EQ(Differences(), 0) << "first present";

    struct Step {
        const char* name;
        std::function<void()> act;
    };
    // Declared outside the steps and captured by reference: an early step creates each window and
    // later steps use its handle, so the steps must run in order.
    HWND blue = nullptr, layered = nullptr;
    const Step steps[] = {
        {"a window shown",
         [&] { blue = Create(WS_POPUP | WS_VISIBLE, 200, 150, 60, 40, nullptr, 0, "PBlue"); }},
        {"a window moved", [&] { SetWindowPos(blue, nullptr, 90, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }},
        {"part repainted",
         [&] {
             // A 20x10 area of the red window, well short of its full 120x80.
             RECT part = {5, 5, 25, 15};
             InvalidateRect(red, &part, TRUE);
         }},
        {"a translucent layered window shown above",
         [&] {
             layered = Create(WS_POPUP, 40, 30, 100, 70, nullptr, WS_EX_LAYERED, "PBlue");
             // Alpha is set before the window is shown, so its first appearance is already blended
             // with what lies beneath.
             SetLayeredWindowAttributes(layered, 0, 128, LWA_ALPHA);
             ShowWindow(layered, SW_SHOWNA);
         }},
        {"a window moved beneath it",
         [&] { SetWindowPos(blue, nullptr, 60, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }},
        {"the layered window's alpha changed",
         [&] { SetLayeredWindowAttributes(layered, 0, 60, LWA_ALPHA); }},
        {"the layered window moved",
         [&] { SetWindowPos(layered, nullptr, 150, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE); }},
        {"the layered window hidden", [&] { ShowWindow(layered, SW_HIDE); }},
    };
    for (const Step& s : steps) {
        int before = keeper_->presents;
        s.act();
        PresentNow(red);
        // Requires a fresh present for each step, so a match cannot come from a step that changed
        // nothing on the screen.
        EXPECT_GT(keeper_->presents, before) << s.name;
        EXPECT_EQ(Differences(), 0) << s.name;
    }
}

} // namespace
