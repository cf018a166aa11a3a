// The headless display: the screen lives in memory only, and input comes from SendInput and test
// scripts.
#include "platform/display/Display.h"

namespace platform::display {
namespace {

class Headless final : public Backend {
public:
    const char* Name() const override { return "headless"; }
    void Present(const uint32_t*, int, int, const RECT&) override {}
    bool PollInput() override { return false; }
};

} // namespace

std::unique_ptr<Backend> MakeHeadless() {
    return std::make_unique<Headless>();
}

} // namespace platform::display
