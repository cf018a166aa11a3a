// What the program asked the system for, as tests see it: the programs and documents it launched
// (nothing is really started under the test fixture) and the sounds it played.
#pragma once

#include "platform/win32/shell/mmsystem.h"
#include "platform/win32/shell/shellapi.h"

#include <vector>

namespace platform::testing {

inline std::vector<platform::shell::LaunchRecord> Launches() {
    return platform::shell::LaunchLog();
}

inline std::vector<platform::sound::SoundRecord> Sounds() {
    return platform::sound::SoundLog();
}

} // namespace platform::testing
