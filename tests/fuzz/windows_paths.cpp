// Windows paths as KOLVFI32.ini's [Sistema] Path and the utility's file names give them: the platform's
// conversion to a Linux path and the emulator's resolution under its folder accept any bytes; a
// drive-letter path is never resolved, and a relative one stays under the folder unless it climbs out
// with "..".
#include "printer/emulator/Files.h"

#include "platform/rtl/Paths.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

const std::filesystem::path& Base() {
    static const std::filesystem::path base = [] {
        static char dir[] = "/tmp/fuzz-paths-XXXXXX";
        if (!::mkdtemp(dir))
            std::abort();
        std::filesystem::create_directories(std::filesystem::path(dir) / "Retorno" / "Sub");
        std::atexit([] { std::filesystem::remove_all(dir); });
        return std::filesystem::path(dir);
    }();
    return base;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path(reinterpret_cast<const char*>(data), size);
    if (path.find('\0') != std::string::npos)
        return 0; // a C string ends there
    std::string native = platform::paths::ToNative(path);
    platform::paths::FromNative(native);

    auto resolved = kolv::ResolvePath(Base(), path);
    const bool drive = path.size() >= 2 && path[1] == ':';
    if (drive != !resolved)
        std::abort();
    if (resolved && path.find("..") == std::string::npos && !path.empty() && path[0] != '\\' &&
        path[0] != '/' && resolved->string().rfind(Base().string(), 0) != 0)
        std::abort();
    return 0;
}
