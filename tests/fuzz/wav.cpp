// WAV files as a disk or another program may leave them: the reader accepts only what it can play and
// says why otherwise; what it accepts holds whole samples of its own format.
#include "platform/win32/shell/mmsystem.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::sound::PcmClip clip;
    std::string error;
    if (platform::sound::ParseWav(data, size, clip, error)) {
        if ((clip.channels != 1 && clip.channels != 2) ||
            (clip.bitsPerSample != 8 && clip.bitsPerSample != 16) || clip.samplesPerSecond <= 0 ||
            clip.data.size() > size || clip.data.size() % size_t(clip.channels * clip.bitsPerSample / 8) != 0)
            std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
