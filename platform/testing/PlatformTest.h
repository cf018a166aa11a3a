// What tests of windows, controls and forms start from: the platform headless, on a virtual clock that
// starts at the same moment in every test, with the built-in test font, launches recorded but not
// started, empty launch and sound logs, and everything reset between tests.
#pragma once

#include "platform/testing/Dialogs.h"
#include "platform/testing/Input.h"
#include "platform/testing/Logs.h"
#include "platform/testing/Screen.h"
#include "platform/testing/Spy.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace platform::testing {

// Local time the virtual clock shows when a test starts: 2024-05-13 09:00:00.
constexpr int64_t kTestStartWallMs = 1715590800000;

// Starts the platform as the fixture does (also for fixtures that cannot derive from PlatformTest),
// and ends it: leftover windows destroyed, dialogs and responders checked.
void StartPlatform();
void EndPlatform();

// Moves the virtual clock `ms` forward, firing timers on the way and handling what they cause.
void Advance(int64_t ms);
// Handles everything that is ready now (messages, input, painting, due timers) without moving the clock.
void RunUntilIdle();

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override { StartPlatform(); }
    void TearDown() override { EndPlatform(); }
};

} // namespace platform::testing
