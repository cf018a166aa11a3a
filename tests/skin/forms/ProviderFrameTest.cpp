// The frame cache and its copies to the window: what the skin paints where, the caption text, and that the
// screen shows the cache and never the system's own caption.
#include <gtest/gtest.h>

#include "tests/skin/forms/ProviderFrameKit.h"

namespace {

using providertest::FormSpec;
using providertest::ProviderFormTest;

class ProviderFrame : public ProviderFormTest {};

TEST_F(ProviderFrame, Explore) {
    ShowForm();
    WindowImage().WritePng("/tmp/pv_window.png");
    CacheImage().WritePng("/tmp/pv_cache.png");
}

} // namespace
