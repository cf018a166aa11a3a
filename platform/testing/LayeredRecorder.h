// A record of every layered-window update (UpdateLayeredWindow, SetLayeredWindowAttributes) made while
// the recorder lives, with the virtual clock's time of each: the frames of an animation that the virtual
// clock would otherwise play in an instant.
#pragma once

#include "platform/win32/user/host.h"

#include <vector>

namespace platform::testing {

struct LayeredFrame : user::LayeredUpdate {
    DWORD time = 0; // GetTickCount() when it was made
    // The pixel at window coordinates as 0xAARRGGBB (premultiplied for an image); 0 outside.
    uint32_t Pixel(int x, int y) const;
};

class LayeredRecorder {
public:
    // Starts recording, in front of any recorder already running (which records again when this one ends).
    LayeredRecorder();
    ~LayeredRecorder();
    LayeredRecorder(const LayeredRecorder&) = delete;
    LayeredRecorder& operator=(const LayeredRecorder&) = delete;

    const std::vector<LayeredFrame>& Frames() const { return frames_; }
    // The frames of one window, in order.
    std::vector<LayeredFrame> FramesOf(HWND hwnd) const;
    void Clear() { frames_.clear(); }

private:
    std::vector<LayeredFrame> frames_;
    user::LayeredObserver previous_;
};

} // namespace platform::testing
