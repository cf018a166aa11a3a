// Repaint loops: a window whose painting causes more painting (its WM_NCPAINT sets a window region, which
// invalidates the frame, which brings WM_NCPAINT again) never lets the queue rest, or keeps repainting on
// every timer tick although nothing changes. The counter watches WM_NCPAINT and SetWindowRgn on every
// window; RepaintSettles is the one-line check a test makes after it has set a scene up:
//
//     EXPECT_TRUE(RepaintSettles({.ncPaints = 0, .windowRegions = 0}));
#pragma once

#include "platform/rtl/wintypes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

namespace platform::testing {

class RepaintCounter {
public:
    // Counts from now on, on every window; one counter at a time. More than `ceiling` WM_NCPAINT and
    // SetWindowRgn together is taken as a loop: the counter posts WM_QUIT once, which ends the pumping
    // of the test support and any modal loop, so that the test ends instead of spinning.
    explicit RepaintCounter(int ceiling = 10000);
    // Stops counting and takes back a WM_QUIT it left in the queue.
    ~RepaintCounter();
    RepaintCounter(const RepaintCounter&) = delete;
    RepaintCounter& operator=(const RepaintCounter&) = delete;

    // For one window, or every window with nullptr.
    int NcPaints(HWND hwnd = nullptr) const;
    int WindowRegions(HWND hwnd = nullptr) const;
    // The ceiling was passed.
    bool Looped() const { return looped_; }
    // Counts back to zero, the ceiling counted afresh (a loop already seen stays seen).
    void Clear() {
        counts_.clear();
        total_ = 0;
    }
    // The counts per window, for failure messages: "WM_NCPAINT 12, SetWindowRgn 12: Spy 'A' 12/12".
    std::string Describe() const;

private:
    struct Counts {
        int ncPaints = 0;
        int windowRegions = 0;
    };
    void Count(HWND hwnd, bool region);

    int ceiling_;
    int total_ = 0;
    bool looped_ = false;
    std::map<HWND, Counts> counts_;
};

struct RepaintLimits {
    int ncPaints = 0;
    int windowRegions = 0;
    // How long the scene is left alone (on the virtual clock) while counting; timers fire meanwhile.
    int64_t quietMs = 1000;
};

// Drains the queue (what is pending may paint as much as it needs, unless it loops), then lets
// `quietMs` pass and counts. Fails when the queue never rests, or when more WM_NCPAINT or SetWindowRgn
// than allowed happened in the quiet time; the message names the windows.
::testing::AssertionResult RepaintSettles(const RepaintLimits& limits = {});

} // namespace platform::testing
