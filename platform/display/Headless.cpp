// The headless display: the screen lives in memory only, and input comes from SendInput and test
// scripts.
#include "platform/display/Display.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform::display {
namespace {

class Headless final : public Backend {
public:
    const char* Name() const override { return "headless"; }
    void Present(const uint32_t*, int, int, const RECT&) override {}
    bool PollInput() override { return false; }
};

std::unique_ptr<Backend>& Slot() {
    static std::unique_ptr<Backend> backend;
    return backend;
}

} // namespace

bool ParseScreenSize(const char* text, int& width, int& height) {
    if (!text) {
        return false;
    }
    char* end = nullptr;
    long w = std::strtol(text, &end, 10);
    if (end == text || (*end != 'x' && *end != 'X')) {
        return false;
    }
    const char* second = end + 1;
    long h = std::strtol(second, &end, 10);
    if (end == second || *end != 0 || w < 1 || h < 1 || w > 16384 || h > 16384) {
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

void ScreenSize(int& width, int& height) {
    width = 1024;
    height = 768;
    ParseScreenSize(std::getenv("PLATFORM_SCREEN"), width, height);
}

Backend& Current() {
    auto& b = Slot();
    if (!b) {
        b = MakeHeadless();
    }
    return *b;
}

void Install(std::unique_ptr<Backend> backend) {
    Slot() = std::move(backend);
}

std::unique_ptr<Backend> MakeHeadless() {
    return std::make_unique<Headless>();
}

} // namespace platform::display
