// File access for the emulator: names found without regard to letter case (as the utility's Windows
// paths expect), bounded whole-file reads, and writes that replace a file atomically and durably.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace kolv {

namespace fs = std::filesystem;

// The entry of `dir` named `name` (Windows-1252), matched exactly first and then without regard to
// letter case. Without a match: dir / name, so that a new file can be created there.
fs::path FindInDir(const fs::path& dir, std::string_view name);

// A Windows-style path (either separator; cp1252) made into a Linux path. Relative paths are taken
// from `base`; drive-letter paths cannot be reached and give nullopt. Each component is matched
// without regard to letter case.
std::optional<fs::path> ResolvePath(const fs::path& base, std::string_view windowsPath);

// The largest file the emulator reads whole.
constexpr int64_t kMaxReadBytes = int64_t(256) << 20;

enum class ReadError { Missing, NotRegular, TooLarge, Unreadable };
const char* Describe(ReadError e);

// The bytes of a regular file of at most `cap` bytes. A FIFO, a device or a directory is refused
// without waiting on it.
std::variant<std::string, ReadError> ReadFileBounded(const fs::path& path, int64_t cap = kMaxReadBytes);
// The same, any failure as nullopt.
std::optional<std::string> ReadWholeFile(const fs::path& path);

// Replaces `path` with `bytes`: a new temporary beside it (created exclusively, never through a link),
// written, flushed to disk, renamed over `path`, and the folder flushed. Temporaries left by writers
// that died are removed. False when anything fails; `path` is then untouched. A file that can be made
// again (a view) may skip the flushes: a crash then leaves the old file, the new or an empty one.
enum class Flush { Yes, No };
bool WriteFileAtomic(const fs::path& path, std::string_view bytes, Flush flush = Flush::Yes);
// The temporary name the calling thread uses for `path`.
fs::path TemporaryNameOf(const fs::path& path);
bool AppendToFile(const fs::path& path, std::string_view bytes);

// Modification time and size, to notice a changed file; nullopt when missing.
struct FileStamp {
    int64_t mtimeNs = 0;
    int64_t size = 0;
    uint64_t inode = 0;
    bool operator==(const FileStamp&) const = default;
};
std::optional<FileStamp> StampOf(const fs::path& path);

// `path` renamed to "<name>.<what>-<yyyymmdd-hhmmss>-<n>", a name that was free: never replaces an
// earlier one. The new path, or nullopt when the rename failed.
std::optional<fs::path> SetAside(const fs::path& path, std::string_view what);

} // namespace kolv
