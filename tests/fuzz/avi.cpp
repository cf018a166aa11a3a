// The animation control's AVI reader on arbitrary bytes: it either reads a clip whose frames all have the
// announced size or refuses the bytes with a reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/win32/controls/commctrl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::avi::Clip clip;
    std::string error;
    if (platform::avi::Read(data, size, clip, error)) {
        if (clip.frames.empty() || !error.empty()) {
            std::abort();
        }
        for (const auto& frame : clip.frames) {
            if (frame.size() != size_t(clip.width) * size_t(clip.height)) {
                std::abort();
            }
        }
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
