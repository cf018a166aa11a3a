/*
 * Brings the platform to a known state before a test and clears it afterwards, and gives tests
 * their two ways to let things happen: moving the virtual clock, or handling what is already due.
 */
#include "platform/testing/PlatformTest.h"

#include "platform/display/Display.h"
#include "platform/rtl/Clock.h"
#include "platform/win32/user/user_internal.h"

namespace platform::testing {

void StartPlatform() {
    platform::clock::SetMainThread();
    user::InstallDisplayBackend(display::MakeHeadless());
    user::ResetForTests();
    platform::clock::UseVirtualClock(kTestStartWallMs);
    gdi::UseTestFont(true);
    platform::shell::SetRecordOnly(true);
    platform::shell::ClearLaunchLog();
    platform::sound::ClearSoundLog();
    Dialogs().Start();
}

void EndPlatform() {
    Dialogs().Finish();
    user::ResetForTests();
    gdi::UseTestFont(false);
    platform::shell::SetRecordOnly(false);
}

void Advance(int64_t ms) {
    user::AdvanceAndPump(ms);
}

void RunUntilIdle() {
    // A window that keeps invalidating itself from its own painting never lets the loop rest.
    for (int round = 0; round < 10000; ++round) {
        // Pending clock work runs only once PumpMessages returns 0, and the loop ends only when
        // both had nothing to do in the same round.
        if (user::PumpMessages() == 0 && !platform::clock::RunPending()) {
            return;
        }
    }
    ADD_FAILURE() << "the message loop never became idle";
}

} // namespace platform::testing
