/*
 * Finds, reads, replaces, appends to and renames files for callers that may hold Windows-style
 * names. Paths are resolved one component at a time, so each folder is matched without regard to
 * case before the next is looked up in it. Reads are bounded and report why they failed, while
 * whole-file writes go through a temporary beside the target that is renamed over it. Nothing here
 * takes a lock or keeps state between calls; temporaries are told apart by the process and thread
 * ids in their names.
 */
#include "printer/emulator/Files.h"

#include "printer/emulator/Text.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace kolv {

// An exact match wins over one differing only in case. When nothing matches, or the folder cannot
// be listed, the exact path is still returned, so a result does not prove that the file exists and
// can serve to create it.
fs::path FindInDir(const fs::path& dir, std::string_view name) {
    std::string utf8 = AnsiToUtf8(name);
    fs::path exact = dir / utf8;
    std::error_code ec;
    if (fs::exists(exact, ec))
        return exact;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (IEquals(entry, utf8))
            return it->path();
    }
    return exact;
}

// With base "/srv/b", "..\Dados\x.txt" goes up to "/srv", then takes an existing "dados" there and
// looks for "x.txt" inside it. A leading slash starts from the root instead of the base, and a
// drive letter gives nullopt.
std::optional<fs::path> ResolvePath(const fs::path& base, std::string_view windowsPath) {
    std::string p(windowsPath);
    for (char& c : p)
        if (c == '\\')
            c = '/';
    if (p.size() >= 2 && p[1] == ':')
        return std::nullopt;
    fs::path current = (!p.empty() && p[0] == '/') ? fs::path("/") : base;
    for (const std::string& part : Split(p, '/')) {
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            // Purely textual: the last component is dropped without following symbolic links, and
            // at "/" the path stays "/".
            current = current.parent_path();
            continue;
        }
        current = FindInDir(current, part);
    }
    return current;
}

const char* Describe(ReadError e) {
    switch (e) {
    case ReadError::Missing:
        return "missing";
    case ReadError::NotRegular:
        return "not a regular file";
    case ReadError::TooLarge:
        return "larger than 256 MiB";
    case ReadError::Unreadable:
        break;
    }
    return "unreadable";
}

// A file of exactly `cap` bytes is accepted. Every exit after the open closes the descriptor.
std::variant<std::string, ReadError> ReadFileBounded(const fs::path& path, int64_t cap) {
    // Non-blocking, so that opening a FIFO without a writer returns at once.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? ReadError::Missing : ReadError::Unreadable;
    struct stat st {};
    // The checks use the open descriptor, not the path, so they describe the very file read below
    // even if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return ReadError::Unreadable;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return ReadError::NotRegular;
    }
    if (st.st_size > cap) {
        ::close(fd);
        return ReadError::TooLarge;
    }
    std::string bytes;
    bytes.reserve(size_t(st.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return ReadError::Unreadable;
        }
        if (n == 0)
            break;
        // A file still growing is read up to the cap, not without end.
        if (int64_t(bytes.size()) + n > cap) {
            ::close(fd);
            return ReadError::TooLarge;
        }
        bytes.append(buffer, size_t(n));
    }
    ::close(fd);
    return bytes;
}

std::optional<std::string> ReadWholeFile(const fs::path& path) {
    auto r = ReadFileBounded(path);
    if (auto* bytes = std::get_if<std::string>(&r))
        return std::move(*bytes);
    return std::nullopt;
}

namespace {

constexpr char kTempMark[] = ".~";

// A write may take only part of the bytes, so it is repeated from where it stopped; an interrupted
// one is retried.
bool WriteAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// Makes a rename in the folder durable. It is best effort: a failure is not reported.
void SyncFolder(const fs::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Temporaries are "<name>.~<pid>-<tid>"; those of processes that no longer run are removed.
void RemoveStaleTemporaries(const fs::path& path) {
    const std::string prefix = path.filename().string() + kTempMark;
    fs::path folder = path.parent_path();
    std::error_code ec;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::string rest = name.substr(prefix.size());
        size_t dash = rest.find('-');
        auto pid = ParseInt(rest.substr(0, dash));
        if (!pid || *pid <= 0 || *pid > INT32_MAX || dash == std::string::npos)
            continue;
        // Signal 0 only probes for the process. Just ESRCH proves it gone; EPERM means it exists
        // under another user, so its file stays. Positive ids alone get here, because zero and
        // negative ones address process groups.
        if (::kill(pid_t(*pid), 0) != 0 && errno == ESRCH)
            ::unlink(it->path().c_str());
    }
}

} // namespace

// The temporary sits in the target's own folder, which keeps the later rename within one file
// system.
fs::path TemporaryNameOf(const fs::path& path) {
    fs::path temp = path;
    temp += std::string(kTempMark) + std::to_string(::getpid()) + "-" + std::to_string(::gettid());
    return temp;
}

// Readers see either the old content or the new, never a part. On failure the target is left as it
// was and the temporary is removed.
bool WriteFileAtomic(const fs::path& path, std::string_view bytes, Flush flush) {
    const fs::path temp = TemporaryNameOf(path);
    // One name per thread: anything already there (a link planted on it above all) is refused.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    // The data is flushed before the rename; otherwise a power cut could leave the new name on
    // incomplete content.
    bool ok = WriteAll(fd, bytes) && (flush == Flush::No || ::fsync(fd) == 0);
    // The close comes first in the condition so that it runs even after a failed write.
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    if (flush == Flush::Yes)
        SyncFolder(path.parent_path());
    RemoveStaleTemporaries(path);
    return true;
}

// Creates the file when missing and writes in place, without the temporary and rename used for
// whole files.
bool AppendToFile(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (!out)
        return false;
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

// The inode is part of the stamp because a replacement by rename brings another one, which shows a
// change even when size and time are equal. Nullopt stands for a missing file or anything not
// regular.
std::optional<FileStamp> StampOf(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileStamp{int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, int64_t(st.st_size),
                     uint64_t(st.st_ino)};
}

// Renames the file to "<name>.<what>-<date>-<time>-<n>" in the same folder and returns that path.
// The counter separates copies made within one second.
std::optional<fs::path> SetAside(const fs::path& path, std::string_view what) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    for (int n = 1; n < 10000; ++n) {
        fs::path aside = path;
        aside += "." + std::string(what) + "-" + stamp + "-" + std::to_string(n);
        // No replacing: a name taken by an earlier copy is skipped.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
            return aside;
        // Folders that cannot rename without replacing: a hard link fails the same way on a taken name.
        if ((errno == EINVAL || errno == ENOSYS) && ::link(path.c_str(), aside.c_str()) == 0) {
            ::unlink(path.c_str());
            return aside;
        }
        // Only a taken name is worth another number; any other error would recur, so it ends the
        // search with the file still in place.
        if (errno != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace kolv
