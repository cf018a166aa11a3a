/*
 * Counts frame paints and window-region changes per window through a watch installed in the window
 * manager, and breaks a runaway loop by posting WM_QUIT once the total passes a ceiling.
 * RepaintSettles builds on the counter: it lets the pending work finish, clears the counts, then
 * judges only what happens while the scene is left alone.
 */
#include "platform/testing/RepaintLoop.h"

#include "platform/testing/PlatformTest.h"
#include "platform/win32/user/user_internal.h"
#include "platform/win32/win32.h"

#include <cstdio>

namespace platform::testing {

namespace {

std::string WindowLabel(HWND hwnd) {
    char cls[64] = "";
    char text[64] = "";
    // Counts outlive their windows, so a window destroyed before the report is shown by its handle
    // value alone.
    if (!IsWindow(hwnd)) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "gone %p", static_cast<void*>(hwnd));
        return buf;
    }
    GetClassNameA(hwnd, cls, sizeof cls);
    GetWindowTextA(hwnd, text, sizeof text);
    return std::string(cls) + " '" + text + "'";
}

} // namespace

RepaintCounter::RepaintCounter(int ceiling) : ceiling_(ceiling) {
    // Both callbacks hold `this`, so the counter must stay at one address and the destructor must
    // remove the watch.
    user::SetRepaintWatch({[this](HWND hwnd, UINT msg) {
                               if (msg == WM_NCPAINT) {
                                   Count(hwnd, false);
                               }
                           },
                           [this](HWND hwnd) { Count(hwnd, true); }});
}

RepaintCounter::~RepaintCounter() {
    user::SetRepaintWatch({});
    if (looped_) {
        MSG m;
        // A window handle of -1 limits the search to messages posted to the thread itself, where
        // WM_QUIT belongs; left behind, it would end the next message loop at once.
        while (PeekMessageA(&m, reinterpret_cast<HWND>(-1), WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }
}

void RepaintCounter::Count(HWND hwnd, bool region) {
    Counts& c = counts_[hwnd];
    ++(region ? c.windowRegions : c.ncPaints);
    // With a ceiling of 10000 the 10001st event posts WM_QUIT; `looped_` keeps later events from
    // posting another.
    if (++total_ > ceiling_ && !looped_) {
        looped_ = true;
        PostQuitMessage(0);
    }
}

int RepaintCounter::NcPaints(HWND hwnd) const {
    int n = 0;
    for (const auto& [h, c] : counts_) {
        // The condition covers the whole `!hwnd || h == hwnd`, so a null handle sums all windows.
        n += !hwnd || h == hwnd ? c.ncPaints : 0;
    }
    return n;
}

int RepaintCounter::WindowRegions(HWND hwnd) const {
    int n = 0;
    for (const auto& [h, c] : counts_) {
        n += !hwnd || h == hwnd ? c.windowRegions : 0;
    }
    return n;
}

std::string RepaintCounter::Describe() const {
    std::string out =
        "WM_NCPAINT " + std::to_string(NcPaints()) + ", SetWindowRgn " + std::to_string(WindowRegions());
    const char* sep = ": ";
    for (const auto& [h, c] : counts_) {
        out +=
            sep + WindowLabel(h) + " " + std::to_string(c.ncPaints) + "/" + std::to_string(c.windowRegions);
        sep = ", ";
    }
    return out;
}

::testing::AssertionResult RepaintSettles(const RepaintLimits& limits) {
    RepaintCounter counter;
    RunUntilIdle();
    if (counter.Looped()) {
        return ::testing::AssertionFailure() << "the queue never rested: " << counter.Describe();
    }
    // Painting caused by setting the scene up is forgotten here, and the ceiling starts again from
    // zero for the quiet time.
    counter.Clear();
    Advance(limits.quietMs);
    RunUntilIdle();
    if (counter.Looped()) {
        return ::testing::AssertionFailure()
               << "repainting never stopped in the quiet time: " << counter.Describe();
    }
    // The limits are inclusive: with ncPaints = 0 a single WM_NCPAINT fails, with 2 the third one
    // does.
    if (counter.NcPaints() > limits.ncPaints || counter.WindowRegions() > limits.windowRegions) {
        return ::testing::AssertionFailure()
               << "more repainting than allowed (WM_NCPAINT " << limits.ncPaints << ", SetWindowRgn "
               << limits.windowRegions << ") in " << limits.quietMs << " quiet ms: " << counter.Describe();
    }
    return ::testing::AssertionSuccess() << counter.Describe();
}

} // namespace platform::testing
