/*
 * Copies each layered-window update into a list, stamped with the tick count, by standing in as
 * the observer for as long as the object lives.
 */
#include "platform/testing/LayeredRecorder.h"

#include "platform/win32/win32.h"

namespace platform::testing {

uint32_t LayeredFrame::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return 0;
    }
    return pixels[static_cast<size_t>(y) * width + x];
}

LayeredRecorder::LayeredRecorder() {
    previous_ = user::SetLayeredObserver([this](const user::LayeredUpdate& update) {
        LayeredFrame frame;
        static_cast<user::LayeredUpdate&>(frame) = update;
        frame.time = GetTickCount();
        frames_.push_back(std::move(frame));
    });
}

LayeredRecorder::~LayeredRecorder() {
    // Puts back the observer found at construction, so nested recorders must end in reverse order
    // of their creation.
    user::SetLayeredObserver(std::move(previous_));
}

std::vector<LayeredFrame> LayeredRecorder::FramesOf(HWND hwnd) const {
    std::vector<LayeredFrame> out;
    for (const LayeredFrame& f : frames_) {
        if (f.hwnd == hwnd) {
            out.push_back(f);
        }
    }
    return out;
}

} // namespace platform::testing
