// The start and end of a skin test executable: the platform as the tests see it (headless, virtual clock,
// test font), then the skin engine's units, before the first test; the units finished, in reverse, after
// the last, as Ferrinax2 does around its application.
//
// Link `skin_test_kit` into a test executable (ferrinax_gtest(... LIBS skin_test_kit ...)): its main()
// installs the environment and takes the place of GoogleTest's own.
#pragma once

#include <gtest/gtest.h>

namespace skin::testing {

class SkinTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;
};

} // namespace skin::testing
