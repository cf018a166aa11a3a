/*
 * Wraps the whole run in the start and end of the platform and the skin engine.
 */
#include "tests/skin/kit/SkinTestEnvironment.h"

#include "platform/testing/PlatformTest.h"
#include "skin/core/acStartup.h"

namespace skin::testing {

void SkinTestEnvironment::SetUp() {
    platform::testing::StartPlatform();
    InitializeSkinUnits();
}

void SkinTestEnvironment::TearDown() {
    FinalizeSkinUnits();
    platform::testing::EndPlatform();
}

} // namespace skin::testing

// GoogleTest owns a registered environment and deletes it, so nothing is freed here; registration
// has to come before RUN_ALL_TESTS.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new skin::testing::SkinTestEnvironment);
    return RUN_ALL_TESTS();
}
