// File access for the emulator: names found without regard to letter case (as the utility's Windows
// paths expect), whole-file reads, and writes that replace a file atomically.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kolv {

namespace fs = std::filesystem;

// The entry of `dir` named `name` (Windows-1252), matched exactly first and then without regard to
// letter case. Without a match: dir / name, so that a new file can be created there.
fs::path FindInDir(const fs::path& dir, std::string_view name);

// A Windows-style path (either separator; cp1252) made into a Linux path. Relative paths are taken
// from `base`; drive-letter paths cannot be reached and give nullopt. Each component is matched
// without regard to letter case.
std::optional<fs::path> ResolvePath(const fs::path& base, std::string_view windowsPath);

std::optional<std::string> ReadWholeFile(const fs::path& path);
// Writes to a temporary file beside `path` and renames it over `path`.
bool WriteFileAtomic(const fs::path& path, std::string_view bytes);
bool AppendToFile(const fs::path& path, std::string_view bytes);

// Modification time and size, to notice a changed file; nullopt when missing.
struct FileStamp {
    int64_t mtimeNs = 0;
    int64_t size = 0;
    uint64_t inode = 0;
    bool operator==(const FileStamp&) const = default;
};
std::optional<FileStamp> StampOf(const fs::path& path);

} // namespace kolv
