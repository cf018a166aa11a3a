/*
 * The Win32 profile functions here read a whole INI file into a list of parsed lines, answer from
 * that list or edit it, and write it back as a complete new file. Readers hold the process mutex
 * just while loading and then work on their own copy. Writers take the mutex, then the folder
 * lock, then load, edit and save, and keep both locks until the save is done, so no other writer
 * using the same locks can slip in between. Lines that an edit does not touch go back with their
 * original text, comments and odd lines included. Saving goes through a temporary file and a
 * rename, so a reader opening the file meets either the old content or the new.
 */
#include "platform/rtl/Profile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/rtl/Paths.h"
#include "platform/rtl/SysUtils.h"

namespace platform::profile {

namespace {

// Negative means no simulated failure; WriteAll reads it once per file.
std::atomic<int64_t> g_failAfter{-1};
// Together with the process id this gives each attempt its own temporary name, even when two
// threads replace files at once.
std::atomic<unsigned> g_tempCounter{0};

// Returns true once all bytes are written, and otherwise false with errno describing the failure.
// With a test limit of 10 and 25 bytes to write, 10 bytes reach the file and the call then fails
// with EIO; a limit of 25 or more changes nothing.
bool WriteAll(int fd, const std::string& bytes) {
    const int64_t failAfter = g_failAfter.load();
    std::size_t limit = bytes.size();
    if (failAfter >= 0 && static_cast<uint64_t>(failAfter) < limit)
        limit = std::size_t(failAfter);
    std::size_t done = 0;
    while (done < limit) {
        // A write may accept fewer bytes than asked, so the loop goes on from where it stopped. An
        // interrupted call is repeated, and a result of 0 counts as failure because repeating it
        // might never end.
        ssize_t n = ::write(fd, bytes.data() + done, limit - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    if (limit < bytes.size()) {
        errno = EIO;
        return false;
    }
    return true;
}

// "/d/a.ini" gives "/d", "/a.ini" gives "/" and a bare "a.ini" gives ".", so the result can be
// opened as a directory in each case.
std::string DirectoryOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A writer that died in the middle of a replacement left its temporary file behind ("name.~pid-n"); the
// next writer removes it once that process is gone.
void RemoveStaleTemporaries(const std::string& target) {
    // For "/d/a.ini" the folder is "/d/" and the prefix "a.ini.~". The folder keeps its slash so
    // that an entry name can be appended to it directly.
    const auto slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string prefix = target.substr(folder.size()) + ".~";
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!d)
        return;
    std::vector<std::string> doomed;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        // Reads the process id out of a name such as "a.ini.~4711-3". The bound in the loop keeps
        // the number at 999999999 or below, so it fits a pid_t; a name without digits, without the
        // '-' after them or with id 0 is left alone.
        std::size_t i = prefix.size(), start = i;
        long pid = 0;
        while (i < name.size() && name[i] >= '0' && name[i] <= '9' && pid < 100000000)
            pid = pid * 10 + (name[i++] - '0');
        if (i == start || i >= name.size() || name[i] != '-' || pid <= 0)
            continue;
        // Signal 0 delivers nothing and just tests whether the process exists. Only ESRCH marks
        // the file for removal; a process that exists under another user answers EPERM, and its
        // file stays.
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            doomed.push_back(folder + name);
    }
    ::closedir(d);
    // Removal waits until the directory has been read to its end, since deleting entries during
    // readdir could disturb the listing.
    for (const std::string& path : doomed)
        ::unlink(path.c_str());
}

} // namespace

// Blocks until the lock is free. flock ties the lock to this one open of the folder, so a second
// FolderLock on the same folder waits even within the same process; nesting two in one thread
// would hang.
FolderLock::FolderLock(const std::string& nativePath) {
    // Close-on-exec matters here: a program started meanwhile would otherwise inherit the
    // descriptor and keep the folder locked after this object is gone.
    fd_ = ::open(DirectoryOf(nativePath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0)
        return;
    while (::flock(fd_, LOCK_EX) != 0) {
        // A signal just restarts the wait. Any other error leaves fd_ at -1, and the caller
        // carries on without a lock between processes.
        if (errno != EINTR) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
    }
}

FolderLock::~FolderLock() {
    if (fd_ >= 0)
        ::close(fd_); // releases the lock
}

void SetWriteFailureAfterForTesting(int64_t bytes) {
    g_failAfter = bytes;
}

bool ReplaceFileAtomically(const std::string& nativePath, const std::string& bytes) {
    if (nativePath.empty()) {
        errno = ENOENT;
        return false;
    }
    // Writing through a link replaces the file it points at, not the link.
    std::string target = nativePath;
    // Filled first for the path itself and then again for the resolved target. The permission step
    // further down relies on the second result, which is valid only when existed is true.
    struct stat st;
    bool existed = false;
    if (::lstat(nativePath.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            if (char* real = ::realpath(nativePath.c_str(), nullptr)) {
                target = real;
                std::free(real);
            }
        }
        existed = ::stat(target.c_str(), &st) == 0;
        if (existed && S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            return false;
        }
    }
    // The temporary file sits in the target's own folder because rename can replace a file in one
    // step only within a single file system.
    int fd = -1;
    std::string temp;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = target + ".~" + std::to_string(::getpid()) + "-" + std::to_string(g_tempCounter++);
        // Never through a link planted on the name: O_EXCL fails on any entry there, O_NOFOLLOW too.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        // Only a name already in use is worth another try with the next number; other errors, such
        // as a missing folder or no permission, end the call.
        if (fd < 0 && errno != EEXIST)
            return false;
        struct stat there;
        if (fd < 0 && ::lstat(temp.c_str(), &there) == 0 && !S_ISREG(there.st_mode))
            return false; // a link or a device where our temporary goes: someone is meddling
    }
    if (fd < 0)
        return false;
    bool ok = WriteAll(fd, bytes);
    // The new file was created with 0666 less the umask, so the old file's permission bits are
    // copied over before it takes the old file's place.
    if (ok && existed)
        ok = ::fchmod(fd, st.st_mode & 07777) == 0;
    // The data must be on disk before the rename. In the other order, a power loss could leave the
    // final name pointing at a file whose content was never written.
    if (ok)
        ok = ::fsync(fd) == 0;
    // The close and unlink below may overwrite errno, so the first failure is kept here and
    // restored for the caller.
    int saved = errno;
    // close can report a write error that was held back until now, so it still counts as a failure
    // while the old file is in place.
    if (::close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        errno = saved;
        return false;
    }
    // Make the rename itself durable.
    int dir = ::open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The replacement has already happened by now, so failing to open or flush the folder does not
    // turn the result into a failure.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    // Temporaries of running processes are kept, including those another thread of this process is
    // still writing.
    RemoveStaleTemporaries(target);
    return true;
}

} // namespace platform::profile

namespace {

using vcl::AnsiString;

// Other is non-blank text without '='. Key lookups pass over it, but it is written back and listed
// by GetPrivateProfileSectionA.
enum class LineKind { Blank, Comment, Section, Key, Other };

// Only text is written to the file; the remaining fields are derived from it for lookups. To
// change a line, build a new one with ParseLine so that they stay in step.
struct Line {
    AnsiString text; // as in the file, without its line end
    LineKind kind = LineKind::Other;
    AnsiString name;  // section or key name
    AnsiString value; // key value, blanks removed
};

// One lock for every read-modify-write of the process, so that two threads never lose each other's
// writes; FolderLock does the same between processes.
std::mutex& ProfileLock() {
    static std::mutex m;
    return m;
}

// A fixed set of characters, so trimming does not depend on the current locale.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
}

AnsiString TrimBlanks(const AnsiString& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

bool SameName(const AnsiString& a, const AnsiString& b) {
    return a.size() == b.size() && vcl::AnsiUpperCase(a) == vcl::AnsiUpperCase(b);
}

// The order of the tests decides: ";a=1" is a comment and "[a=b]" a section, although both hold
// '='. A key splits at its first '=', so " Path = x=y " gives the name "Path" and the value "x=y".
// A header without ']' takes the rest of the line as its name, and text after a ']' is ignored for
// the name but stays in text.
Line ParseLine(const AnsiString& text) {
    Line line;
    line.text = text;
    AnsiString t = TrimBlanks(text);
    if (t.empty()) {
        line.kind = LineKind::Blank;
    } else if (t[0] == ';') {
        line.kind = LineKind::Comment;
    } else if (t[0] == '[') {
        line.kind = LineKind::Section;
        auto close = t.find(']');
        line.name = TrimBlanks(t.substr(1, close == AnsiString::npos ? AnsiString::npos : close - 1));
    } else if (auto eq = t.find('='); eq != AnsiString::npos) {
        line.kind = LineKind::Key;
        line.name = TrimBlanks(t.substr(0, eq));
        line.value = TrimBlanks(t.substr(eq + 1));
    }
    return line;
}

// The file as a flat list of lines in file order. A section is simply the range from its header to
// the next header or the end of the list, so inserting or erasing lines makes indexes found
// earlier stale.
struct Profile {
    std::vector<Line> lines;
    bool exists = false;

    // Reads the file; false when it exists but cannot be read.
    bool Load(const std::string& native) {
        lines.clear();
        exists = false;
        int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
        // A missing file loads as an empty profile, which lets a writer create it. Other errors
        // return false, and writers then stop instead of replacing content they could not read.
        if (fd < 0)
            return errno == ENOENT || errno == ENOTDIR;
        struct stat st;
        // A directory can be opened for reading, so it has to be ruled out explicitly.
        if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
            ::close(fd);
            return false;
        }
        exists = true;
        std::string bytes;
        char buf[65536];
        while (true) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                ::close(fd);
                return false;
            }
            if (n == 0)
                break;
            bytes.append(buf, std::size_t(n));
        }
        ::close(fd);
        // Parsing starts only after the whole file has been read, so a failed read leaves no lines
        // at all instead of a partial set.
        std::size_t i = 0;
        while (i < bytes.size()) {
            std::size_t j = i;
            while (j < bytes.size() && bytes[j] != '\r' && bytes[j] != '\n')
                ++j;
            lines.push_back(ParseLine(bytes.substr(i, j - i)));
            // CRLF counts as one line end, and a lone CR or LF as one each. "a\r\nb\n" gives the
            // two lines "a" and "b": the last line end does not add an empty line.
            if (j < bytes.size() && bytes[j] == '\r') {
                ++j;
                if (j < bytes.size() && bytes[j] == '\n')
                    ++j;
            } else if (j < bytes.size()) {
                ++j;
            }
            i = j;
        }
        return true;
    }

    // The last line gets a line end too, even if the file had none there.
    std::string Serialize() const {
        std::string out;
        for (const Line& l : lines) {
            out += l.text;
            out += "\r\n";
        }
        return out;
    }

    // Index of the first header of the section, or -1. Names given by callers lose their blanks, as the
    // names read from the file do.
    int FindSection(const AnsiString& given) const {
        const AnsiString name = TrimBlanks(given);
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].kind == LineKind::Section && SameName(lines[i].name, name))
                return static_cast<int>(i);
        return -1;
    }

    // One past the last line of the section whose header is at `header`.
    int SectionEnd(int header) const {
        // For the last section this is the number of lines, and for an empty section header + 1.
        std::size_t i = std::size_t(header) + 1;
        while (i < lines.size() && lines[i].kind != LineKind::Section)
            ++i;
        return static_cast<int>(i);
    }

    // Returns an index into the whole line list, not one relative to the section. The header must
    // be a real one: -1 would search the lines before the first section, so callers test for it
    // first.
    int FindKey(int header, const AnsiString& given) const {
        const AnsiString key = TrimBlanks(given);
        int end = SectionEnd(header);
        for (int i = header + 1; i < end; ++i)
            if (lines[std::size_t(i)].kind == LineKind::Key && SameName(lines[std::size_t(i)].name, key))
                return i;
        return -1;
    }
};

// A NULL name becomes an empty path, which cannot be opened and therefore reads as a missing file.
std::string NativeName(LPCSTR fileName) {
    return platform::paths::ToNative(fileName ? fileName : "");
}

// Removes one pair at most, after blanks outside the quotes are already gone, so blanks inside
// them survive. A single quote character on its own is kept, because the size test stops it from
// matching itself.
AnsiString StripQuotes(const AnsiString& value) {
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        return value.substr(1, value.size() - 2);
    return value;
}

// Needs size of at least 1, or size - 1 would wrap around; callers return early on 0. "abcde" in 4
// bytes becomes "abc" and answers 3. A text of exactly size - 1 bytes also answers size - 1, so
// that number alone does not prove a cut.
DWORD CopyString(const AnsiString& s, LPSTR buffer, DWORD size) {
    if (s.size() >= size) {
        std::memcpy(buffer, s.data(), size - 1);
        buffer[size - 1] = '\0';
        return size - 1;
    }
    std::memcpy(buffer, s.data(), s.size());
    buffer[s.size()] = '\0';
    return static_cast<DWORD>(s.size());
}

// The result counts each item's NUL but not the closing one. "ab" and "cde" in 10 bytes take 3 + 4
// and answer 7. In 7 bytes the second item would need 3 + 3 + 2 = 8, so it is cut to "cd", two
// NULs follow and the answer is 5.
DWORD CopyList(const std::vector<AnsiString>& items, LPSTR buffer, DWORD size) {
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    DWORD pos = 0;
    for (const AnsiString& item : items) {
        if (pos + item.size() + 2 > size) {
            // Cut: as much as fits, then the two closing NULs.
            for (std::size_t k = 0; k < item.size() && pos < size - 2; ++k)
                buffer[pos++] = item[k];
            buffer[size - 2] = '\0';
            buffer[size - 1] = '\0';
            return size - 2;
        }
        std::memcpy(buffer + pos, item.data(), item.size());
        pos += static_cast<DWORD>(item.size());
        buffer[pos++] = '\0';
    }
    buffer[pos] = '\0';
    // An empty list also ends in two NULs, for callers that look for the double NUL.
    if (pos == 0 && size > 1)
        buffer[1] = '\0';
    return pos;
}

// Repeated headers are listed once, in the spelling and place of the first: "[A]", "[b]", "[a]"
// gives A and b. This agrees with FindSection, which reaches only the first of them.
std::vector<AnsiString> SectionNames(const Profile& p) {
    std::vector<AnsiString> names;
    for (const Line& l : p.lines) {
        if (l.kind != LineKind::Section)
            continue;
        bool seen = false;
        for (const AnsiString& n : names)
            seen = seen || SameName(n, l.name);
        if (!seen)
            names.push_back(l.name);
    }
    return names;
}

// Callers hold both locks from Load up to this call; without them, a change saved by another
// writer in between would be overwritten.
bool Save(const Profile& p, const std::string& native) {
    return platform::profile::ReplaceFileAtomically(native, p.Serialize());
}

// NULL counts as having none, so optional arguments can be passed directly.
bool HasLineBreak(LPCSTR s) {
    return s && std::strpbrk(s, "\r\n") != nullptr;
}

} // namespace

DWORD WINAPI GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                                      LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName) {
    if (!lpReturnedString || nSize == 0)
        return 0;
    Profile p;
    {
        std::lock_guard<std::mutex> lock(ProfileLock());
        // The result is not needed: a file that cannot be read leaves no lines, and the caller
        // gets the default or an empty list. No folder lock is taken, since writers swap the file
        // in by rename.
        p.Load(NativeName(lpFileName));
    }
    if (!lpAppName)
        return CopyList(SectionNames(p), lpReturnedString, nSize);
    int header = p.FindSection(lpAppName);
    if (!lpKeyName) {
        std::vector<AnsiString> keys;
        if (header >= 0) {
            int end = p.SectionEnd(header);
            for (int i = header + 1; i < end; ++i)
                if (p.lines[std::size_t(i)].kind == LineKind::Key)
                    keys.push_back(p.lines[std::size_t(i)].name);
        }
        return CopyList(keys, lpReturnedString, nSize);
    }
    int key = header >= 0 ? p.FindKey(header, lpKeyName) : -1;
    if (key >= 0)
        return CopyString(StripQuotes(p.lines[std::size_t(key)].value), lpReturnedString, nSize);
    // Only trailing spaces and tabs are removed. Unlike a value from the file, the default keeps
    // its leading blanks and any quotes.
    AnsiString def = lpDefault ? lpDefault : "";
    while (!def.empty() && (def.back() == ' ' || def.back() == '\t'))
        def.pop_back();
    return CopyString(def, lpReturnedString, nSize);
}

UINT WINAPI GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName) {
    // A NULL name would make the string function return a list of names instead of a value.
    if (!lpAppName || !lpKeyName)
        return static_cast<UINT>(nDefault);
    std::vector<char> buffer(4096);
    // A value longer than the buffer still starts with its digits.
    GetPrivateProfileStringA(lpAppName, lpKeyName, "", buffer.data(), DWORD(buffer.size()), lpFileName);
    const char* s = buffer.data();
    // With an empty default, an absent key and an empty value look alike, and both give nDefault.
    // A value that is present but does not start with a number, such as "abc", gives 0.
    if (*s == '\0')
        return static_cast<UINT>(nDefault);
    bool negative = false;
    if (*s == '-' || *s == '+')
        negative = *s++ == '-';
    // Unsigned, so a number that is too long wraps modulo 2^32 instead of overflowing a signed
    // type.
    uint32_t value = 0;
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s += 2;
        for (;; ++s) {
            int d = *s >= '0' && *s <= '9'   ? *s - '0'
                    : *s >= 'a' && *s <= 'f' ? *s - 'a' + 10
                    : *s >= 'A' && *s <= 'F' ? *s - 'A' + 10
                                             : -1;
            if (d < 0)
                break;
            // "0x1F" runs through 1 and then 1 * 16 + 15 = 31.
            value = value * 16 + uint32_t(d);
        }
    } else {
        for (; *s >= '0' && *s <= '9'; ++s)
            value = value * 10 + uint32_t(*s - '0');
    }
    // "-5" becomes 4294967291, which is -5 again once the caller converts it to INT.
    return negative ? 0u - value : value;
}

DWORD WINAPI GetPrivateProfileSectionA(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize,
                                       LPCSTR lpFileName) {
    if (!lpReturnedString || nSize == 0)
        return 0;
    Profile p;
    {
        std::lock_guard<std::mutex> lock(ProfileLock());
        p.Load(NativeName(lpFileName));
    }
    std::vector<AnsiString> entries;
    int header = lpAppName ? p.FindSection(lpAppName) : -1;
    if (header >= 0) {
        int end = p.SectionEnd(header);
        for (int i = header + 1; i < end; ++i) {
            // Keys are rebuilt without blanks around '=', so "a = 1" is listed as "a=1", with any
            // quotes around the value kept. Comments and blank lines are left out.
            const Line& l = p.lines[std::size_t(i)];
            if (l.kind == LineKind::Key)
                entries.push_back(l.name + "=" + l.value);
            else if (l.kind == LineKind::Other)
                entries.push_back(TrimBlanks(l.text));
        }
    }
    return CopyList(entries, lpReturnedString, nSize);
}

DWORD WINAPI GetPrivateProfileSectionNamesA(LPSTR lpszReturnBuffer, DWORD nSize, LPCSTR lpFileName) {
    return GetPrivateProfileStringA(nullptr, nullptr, nullptr, lpszReturnBuffer, nSize, lpFileName);
}

BOOL WINAPI WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString,
                                       LPCSTR lpFileName) {
    if (!lpAppName)
        return !lpKeyName && !lpString ? TRUE : FALSE; // all NULL: flush, and there is no cache
    if (!lpFileName || !*lpFileName || HasLineBreak(lpAppName) || HasLineBreak(lpKeyName) ||
        HasLineBreak(lpString) || std::strchr(lpAppName, ']') || (lpKeyName && std::strchr(lpKeyName, '=')))
        return FALSE;
    const std::string native = NativeName(lpFileName);
    // The mutex comes before the folder lock in both write functions. Keep that order: a thread
    // holding the folder while waiting for the mutex could deadlock with one doing the reverse.
    std::lock_guard<std::mutex> lock(ProfileLock());
    platform::profile::FolderLock others(native);
    Profile p;
    if (!p.Load(native))
        return FALSE;
    int header = p.FindSection(lpAppName);
    if (!lpKeyName) {
        // Deleting something that is not there succeeds without writing, so it does not create a
        // missing file either.
        if (header < 0)
            return TRUE;
        int end = p.SectionEnd(header);
        // Comments and blank lines up to the next header go with the section.
        p.lines.erase(p.lines.begin() + header, p.lines.begin() + end);
        return Save(p, native) ? TRUE : FALSE;
    }
    if (!lpString) {
        int key = header >= 0 ? p.FindKey(header, lpKeyName) : -1;
        if (key < 0)
            return TRUE;
        p.lines.erase(p.lines.begin() + key);
        return Save(p, native) ? TRUE : FALSE;
    }
    const AnsiString keyName = TrimBlanks(lpKeyName);
    if (header < 0) {
        // New lines also go through ParseLine, which fills in their kind and name from the text.
        p.lines.push_back(ParseLine("[" + TrimBlanks(lpAppName) + "]"));
        p.lines.push_back(ParseLine(keyName + "=" + lpString));
        return Save(p, native) ? TRUE : FALSE;
    }
    int key = p.FindKey(header, keyName);
    if (key >= 0) {
        // The key keeps the spelling it has in the file.
        Line& l = p.lines[std::size_t(key)];
        // The line is rebuilt, so "Name = old" becomes "Name=new" and the blanks around '=' are
        // lost.
        l = ParseLine(l.name + "=" + lpString);
    } else {
        // After the section's last non-blank line.
        int at = p.SectionEnd(header);
        // With the header at 0, a key at 1, a blank line at 2 and the next header at 3, the new
        // key goes in at 2 and the blank line still separates the sections. The bound keeps the
        // position below the header when the section holds only blank lines.
        while (at > header + 1 && p.lines[std::size_t(at - 1)].kind == LineKind::Blank)
            --at;
        p.lines.insert(p.lines.begin() + at, ParseLine(keyName + "=" + lpString));
    }
    return Save(p, native) ? TRUE : FALSE;
}

BOOL WINAPI WritePrivateProfileSectionA(LPCSTR lpAppName, LPCSTR lpString, LPCSTR lpFileName) {
    if (!lpAppName || !lpString || !lpFileName || !*lpFileName || HasLineBreak(lpAppName) ||
        std::strchr(lpAppName, ']'))
        return FALSE;
    std::vector<Line> entries;
    // Each step skips one string and its NUL, and the empty string after the last one ends the
    // list. An empty list is allowed and leaves just the header. Entries are checked before the
    // file is loaded, so one bad entry refuses the whole call.
    for (const char* s = lpString; *s; s += std::strlen(s) + 1) {
        if (HasLineBreak(s))
            return FALSE;
        entries.push_back(ParseLine(s));
    }
    const std::string native = NativeName(lpFileName);
    std::lock_guard<std::mutex> lock(ProfileLock());
    platform::profile::FolderLock others(native);
    Profile p;
    if (!p.Load(native))
        return FALSE;
    int header = p.FindSection(lpAppName);
    if (header < 0) {
        p.lines.push_back(ParseLine("[" + TrimBlanks(lpAppName) + "]"));
        p.lines.insert(p.lines.end(), entries.begin(), entries.end());
    } else {
        int end = p.SectionEnd(header);
        // The existing header keeps its place and spelling, while everything under it, comments
        // and blank lines included, gives way to the new entries.
        p.lines.erase(p.lines.begin() + header + 1, p.lines.begin() + end);
        p.lines.insert(p.lines.begin() + header + 1, entries.begin(), entries.end());
    }
    return Save(p, native) ? TRUE : FALSE;
}
