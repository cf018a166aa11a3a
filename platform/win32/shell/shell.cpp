// Starting programs and documents (ShellExecuteA, WinExec, CreateProcessA), the launch log, and the small
// part of the shell namespace and OLE start-up the program uses.
#include "platform/win32/shell/shellapi.h"

#include "platform/rtl/Paths.h"
#include "platform/win32/gdi/gdi.h"
#include "platform/win32/kernel/kernel.h"
#include "platform/win32/user/messages.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Turns each ShellExecuteA, WinExec or CreateProcessA call into one LaunchRecord, resolves it to a
// Linux command, starts that and logs the record with its result, also when nothing was started.
// Launch does the shared work and answers an Outcome, which each entry point maps to its own API's
// codes. Launch fills in the kind, the argv and the started flag, so Record has to come after it.
// The log and the system folder are guarded by one mutex. The rest answers shell and OLE calls,
// mostly through static COM objects whose reference counts do nothing, and supplies file
// information and icons.
extern char** environ;

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IMalloc = {0x00000002, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IShellFolder = {0x000214E6, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace platform::shell {
namespace {

struct State {
    std::mutex lock;
    std::vector<LaunchRecord> log;
    // Atomic so that Launch can read it without the lock, which is not held while a process is
    // being started.
    std::atomic<bool> recordOnly{false};
    std::string systemFolder;
};
State& S() {
    static State s;
    return s;
}

bool EndsWithNoCase(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    // The length test has to come first: it keeps the start of the comparison inside the string
    // when the suffix is longer.
    return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, suffix) == 0;
}

bool HasPath(const std::string& name) {
    // A drive letter counts even without a slash, so "C:tool.exe" is not searched for along the
    // PATH.
    return name.find_first_of("\\/") != std::string::npos || (name.size() >= 2 && name[1] == ':');
}

std::string Dirname(const std::string& native) {
    size_t slash = native.find_last_of('/');
    // "/opt/app" gives "/opt", "/app" gives "/" rather than an empty string, and a bare "app"
    // gives ".".
    return slash == std::string::npos ? std::string(".") : native.substr(0, slash == 0 ? 1 : slash);
}

std::string ProgramFolder() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) {
        return ".";
    }
    buf[n] = 0;
    return Dirname(buf);
}

// The folder set by SetSystemFolder wins, then a non-empty PLATFORM_SYSTEM_DIR, then "system"
// beside the program. Setting an empty folder brings the other two back into play.
std::string SystemFolder() {
    {
        std::lock_guard lock(S().lock);
        if (!S().systemFolder.empty()) {
            return S().systemFolder;
        }
    }
    if (const char* env = std::getenv("PLATFORM_SYSTEM_DIR"); env && *env) {
        return env;
    }
    return ProgramFolder() + "/system";
}

// The Linux path of a Windows name relative to a folder (a native path); the name's letter case is
// matched as on Windows.
std::string Under(const std::string& folderNative, const std::string& ansiName) {
    // A name that starts at a root or a drive ignores the folder. A relative one such as
    // "bin\x.exe" also has a path, but is still joined to the folder below.
    if (HasPath(ansiName) &&
        (ansiName[0] == '\\' || ansiName[0] == '/' || (ansiName.size() > 1 && ansiName[1] == ':'))) {
        return platform::paths::ToNative(ansiName);
    }
    // The folder is first brought out of its native form because ToNative then translates folder
    // and name as one string.
    std::string folder = platform::paths::FromNative(folderNative);
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') {
        folder += '/';
    }
    return platform::paths::ToNative(folder + ansiName);
}

bool IsFile(const std::string& native) {
    struct stat st;
    return !native.empty() && stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
bool IsDir(const std::string& native) {
    struct stat st;
    return !native.empty() && stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string CurrentDir() {
    char buf[4096];
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

// Finds a program or document; "X.exe" that does not exist is also looked for as "X". A bare name is
// looked for in the folder the caller gave, beside the program, in the system folder and on the PATH;
// the current folder comes last and only for documents (`inCurrentFolder` says it was found there), so
// a program planted where the user happens to be is never the one started.
std::string Find(const std::string& name, const std::string& directoryAnsi, bool* inCurrentFolder = nullptr) {
    // The name as written comes first, so within one folder an existing "X.exe" wins over "X". The
    // folder order counts more: both names are tried in one folder before the next folder is
    // looked at.
    std::vector<std::string> names{name};
    if (EndsWithNoCase(name, ".exe")) {
        names.push_back(name.substr(0, name.size() - 4));
    }
    std::vector<std::string> folders;
    const std::string start = directoryAnsi.empty() ? CurrentDir() : platform::paths::ToNative(directoryAnsi);
    // A name with a path is looked for from this folder only. A bare name starts here only when
    // the caller named a directory.
    if (HasPath(name) || !directoryAnsi.empty()) {
        folders.push_back(start);
    }
    if (!HasPath(name)) {
        folders.push_back(ProgramFolder());
        folders.push_back(SystemFolder());
        if (const char* path = std::getenv("PATH")) {
            std::string p = path;
            size_t at = 0;
            // With "/a:/b", the first pass takes "/a" and moves past the colon; the second finds
            // no colon, takes "/b" and leaves. The test allows `at` to equal the size, so a
            // trailing colon gives one empty entry, which is skipped.
            while (at <= p.size()) {
                size_t colon = p.find(':', at);
                std::string dir = p.substr(at, colon == std::string::npos ? std::string::npos : colon - at);
                // An empty or "." entry would be the current folder again.
                if (!dir.empty() && dir != ".") {
                    folders.push_back(dir);
                }
                if (colon == std::string::npos) {
                    break;
                }
                at = colon + 1;
            }
        }
    }
    // Folders from this index on are the current folder. With the program folder, the system
    // folder and two PATH entries the index is 4, and a hit at 4 sets `inCurrentFolder`. If the
    // caller named a directory nothing is added after it, so the flag stays false.
    const size_t lastProgramFolder = folders.size();
    if (!HasPath(name) && directoryAnsi.empty()) {
        folders.push_back(start);
    }
    for (size_t i = 0; i < folders.size(); ++i) {
        for (const std::string& n : names) {
            std::string candidate = Under(folders[i], n);
            if (IsFile(candidate)) {
                if (inCurrentFolder) {
                    *inCurrentFolder = i >= lastProgramFolder;
                }
                return candidate;
            }
        }
    }
    return {};
}

// Whether a file may be started as a program: a name with no extension (the programs here) or a
// Windows program's. Anything else is a document, whatever its permission bits say: every file on a
// vfat mount has the executable bit.
bool ProgramName(const std::string& native) {
    size_t slash = native.find_last_of('/');
    std::string base = slash == std::string::npos ? native : native.substr(slash + 1);
    // "report.pdf" is a document, and so is "tool.v2", as its last dot counts as an extension. A
    // name whose only dot comes first, such as ".run", counts as having none.
    size_t dot = base.find_last_of('.');
    return dot == std::string::npos || dot == 0 || EndsWithNoCase(base, ".exe") ||
           EndsWithNoCase(base, ".com");
}

// The folder part of a name exists (so a missing file is "file not found" rather than "path not found").
bool FolderExists(const std::string& name, const std::string& directoryAnsi) {
    size_t sep = name.find_last_of("\\/");
    // A bare name has no folder that could be missing, so the failure stays "file not found".
    if (sep == std::string::npos) {
        return true;
    }
    std::string base = directoryAnsi.empty() ? CurrentDir() : platform::paths::ToNative(directoryAnsi);
    // The separator is kept in the folder part, so a file at the root gives "\" and not an empty
    // name.
    return IsDir(Under(base, name.substr(0, sep + 1)));
}

// Windows command-line splitting: blanks separate, double quotes group, backslashes are literal unless
// they precede a quote.
std::vector<std::string> SplitArguments(const std::string& s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) {
            ++i;
        }
        if (i >= s.size()) {
            break;
        }
        std::string arg;
        bool quoted = false;
        // Quotes do not end an argument, they only switch whether blanks do: a"b c"d is the single
        // argument ab cd.
        while (i < s.size() && (quoted || (s[i] != ' ' && s[i] != '\t'))) {
            if (s[i] == '\\') {
                size_t n = 0;
                while (i < s.size() && s[i] == '\\') {
                    ++n;
                    ++i;
                }
                // Three backslashes and a quote give one backslash and a literal quote. Two
                // backslashes and a quote give one backslash, and the quote stays for the next
                // pass, where it opens or closes a group. Before anything else, as in C:\dir, each
                // backslash is kept.
                if (i < s.size() && s[i] == '"') {
                    arg.append(n / 2, '\\');
                    if (n % 2) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    arg.append(n, '\\');
                }
            } else if (s[i] == '"') {
                // Inside a group, two quotes in a row stand for one literal quote and the group
                // stays open.
                if (quoted && i + 1 < s.size() && s[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                arg += s[i++];
            }
        }
        // Pushed even when it is empty, so "" on the command line reaches the program as an empty
        // argument.
        out.push_back(arg);
    }
    return out;
}

// The program token of a command line and the rest.
void SplitCommand(const std::string& line, std::string& program, std::string& rest) {
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
        ++i;
    }
    // The program token follows simpler rules than the arguments: no backslash escapes, only an
    // optional pair of quotes. "C:\My App\run.exe" /x 1 gives the program C:\My App\run.exe and
    // the rest /x 1. If the closing quote is missing, the whole remaining line is the program.
    if (i < line.size() && line[i] == '"') {
        size_t close = line.find('"', i + 1);
        program = line.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
        i = close == std::string::npos ? line.size() : close + 1;
    } else {
        // Without quotes the name ends at the first blank, so a path that contains blanks has to
        // be quoted to be found.
        size_t end = line.find_first_of(" \t", i);
        program = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
        i = end == std::string::npos ? line.size() : end;
    }
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
        ++i;
    }
    // `i` is at most the line's length here, so a line without arguments gives an empty rest.
    rest = line.substr(i);
}

// Matches the bare name only; Notepad given with a path is looked for like any other program.
bool IsNotepad(const std::string& name) {
    return strcasecmp(name.c_str(), "notepad") == 0 || strcasecmp(name.c_str(), "notepad.exe") == 0;
}

// What Launch can report. Started also covers record-only mode, where no process exists;
// `LaunchRecord::started` tells the two apart.
enum class Outcome { Started, NotFound, PathNotFound, BadFormat, Failed };

// Resolves a target into a Linux command, records it and starts it (unless record-only).
Outcome Launch(LaunchRecord& r, bool documentsAllowed, pid_t* pidOut) {
    std::vector<std::string> args = SplitArguments(r.parameters);
    std::string found;
    if (IsNotepad(r.target)) {
        r.kind = "viewer";
        r.argv = {"xdg-open"};
        // Only the first argument is opened. A file that cannot be found is still passed on, as
        // the path it would have, so the launch does not fail here for a missing document.
        if (!args.empty()) {
            std::string file = Find(args[0], r.directory);
            r.argv.push_back(
                file.empty()
                    ? Under(r.directory.empty() ? CurrentDir() : platform::paths::ToNative(r.directory),
                            args[0])
                    : file);
        }
    } else {
        bool inCurrentFolder = false;
        found = Find(r.target, r.directory, &inCurrentFolder);
        if (found.empty()) {
            // An empty result is split into two errors, because callers get different codes for a
            // missing file and a missing folder.
            return FolderExists(r.target, r.directory) ? Outcome::NotFound : Outcome::PathNotFound;
        }
        // Batch files are recognised first, as their extension would otherwise make them
        // documents. They need no executable bit, since the shell reads them as scripts; a program
        // needs both a fitting name and the permission.
        const bool batch = EndsWithNoCase(found, ".bat") || EndsWithNoCase(found, ".cmd");
        const bool program = !batch && ProgramName(found) && access(found.c_str(), X_OK) == 0;
        // Something runnable that turned up only in the current folder is reported as missing; a
        // document found there goes on.
        if ((batch || program) && inCurrentFolder) {
            return Outcome::NotFound;
        }
        std::vector<std::string> utf8Args;
        for (const std::string& a : args) {
            // The record keeps the caller's ANSI text, while the started program expects UTF-8
            // arguments.
            utf8Args.push_back(vcl::AnsiToUtf8(a));
        }
        if (batch) {
            r.kind = "batch";
            r.argv = {"/bin/sh", found};
        } else if (program) {
            r.kind = "program";
            r.argv = {found};
        } else if (documentsAllowed) {
            r.kind = "document";
            r.argv = {"xdg-open", found};
            // A document is opened on its own; the caller's parameters stay in the record but are
            // not passed to xdg-open.
            utf8Args.clear();
        } else {
            // Reached through WinExec and CreateProcessA, which start programs only; ShellExecuteA
            // allows documents.
            return Outcome::BadFormat;
        }
        r.argv.insert(r.argv.end(), utf8Args.begin(), utf8Args.end());
    }
    // Placed after the target is resolved, so record-only mode still fills in the kind and the
    // argv and still reports a missing file. `started` stays false and the caller's pid stays 0.
    if (S().recordOnly.load()) {
        return Outcome::Started;
    }
    std::string cwd = r.directory.empty() ? std::string() : platform::paths::ToNative(r.directory);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A directory that does not exist is no error: the new process then inherits the current one.
    if (!cwd.empty() && IsDir(cwd)) {
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    }
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The new process gets its own session, so signals from this program's terminal, such as
    // Ctrl+C, do not reach it.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    // Holds pointers into the strings of `r.argv`, which must not change until the process has
    // been started.
    std::vector<char*> argv;
    for (std::string& a : r.argv) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    // An automation script drives the program it was given to; a program started from it would run the
    // same script against its own windows.
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) {
        // The 20 characters include the "=", so a variable whose name merely begins the same way
        // is still passed on. The pointers refer to this process's own environment; nothing is
        // copied.
        if (std::strncmp(*e, "PLATFORM_AUTOMATION=", 20) != 0) {
            envp.push_back(*e);
        }
    }
    envp.push_back(nullptr);
    pid_t pid = 0;
    // The variant that searches the PATH is needed for "xdg-open", which is given without a
    // folder. The error comes back as the return value, not in errno.
    int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        return rc == ENOENT ? Outcome::NotFound : rc == ENOEXEC ? Outcome::BadFormat : Outcome::Failed;
    }
    r.started = true;
    // Only CreateProcessA passes a place for the pid, as it has to report one to its caller.
    if (pidOut) {
        *pidOut = pid;
    }
    // Nobody waits for the process; this only keeps it from lingering as a zombie.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return Outcome::Started;
}

void Record(const LaunchRecord& r) {
    std::lock_guard lock(S().lock);
    S().log.push_back(r);
}

std::string Text(LPCSTR s) {
    // A null string is recorded as empty, so the code that follows need not tell the two apart.
    return s ? std::string(s) : std::string();
}

} // namespace

std::vector<LaunchRecord> LaunchLog() {
    // Answers a copy, so the caller can read it while other threads go on launching.
    std::lock_guard lock(S().lock);
    return S().log;
}
void ClearLaunchLog() {
    std::lock_guard lock(S().lock);
    S().log.clear();
}
void SetRecordOnly(bool on) {
    S().recordOnly = on;
}
bool RecordOnly() {
    return S().recordOnly.load();
}
void SetSystemFolder(const std::string& nativePath) {
    std::lock_guard lock(S().lock);
    S().systemFolder = nativePath;
}

} // namespace platform::shell

using namespace platform::shell;

HINSTANCE WINAPI ShellExecuteA(HWND, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                               INT show) {
    LaunchRecord r;
    r.api = "ShellExecute";
    r.verb = Text(operation);
    r.target = Text(file);
    r.parameters = Text(parameters);
    r.directory = Text(directory);
    r.show = show;
    long result;
    // An empty file or a foreign verb never reaches Launch, but is logged like any other call.
    if (r.target.empty()) {
        result = SE_ERR_FNF;
    } else if (!r.verb.empty() && strcasecmp(r.verb.c_str(), "open") != 0) {
        result = SE_ERR_NOASSOC;
    } else {
        switch (Launch(r, true, nullptr)) {
        case Outcome::Started:
            // Callers test for a value above 32, so any such number means success.
            result = 42;
            break;
        case Outcome::NotFound:
            result = SE_ERR_FNF;
            break;
        case Outcome::PathNotFound:
            result = SE_ERR_PNF;
            break;
        case Outcome::BadFormat:
            result = SE_ERR_NOASSOC;
            break;
        default:
            result = SE_ERR_OOM;
            break;
        }
    }
    r.result = result;
    Record(r);
    // The handle only carries the number; it does not refer to a module.
    return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(result));
}

UINT WINAPI WinExec(LPCSTR cmdLine, UINT show) {
    LaunchRecord r;
    r.api = "WinExec";
    r.commandLine = Text(cmdLine);
    // Splits the line straight into the record: the first token becomes the target and the rest
    // the parameters.
    SplitCommand(r.commandLine, r.target, r.parameters);
    r.show = int(show);
    UINT result;
    if (r.target.empty()) {
        result = ERROR_FILE_NOT_FOUND;
    } else {
        switch (Launch(r, false, nullptr)) {
        case Outcome::Started:
            // WinExec reports success with any value above 31.
            result = 33;
            break;
        case Outcome::NotFound:
            result = ERROR_FILE_NOT_FOUND;
            break;
        case Outcome::PathNotFound:
            result = ERROR_PATH_NOT_FOUND;
            break;
        case Outcome::BadFormat:
            result = ERROR_BAD_FORMAT;
            break;
        default:
            result = 0;
            break;
        }
    }
    r.result = long(result);
    Record(r);
    return result;
}

namespace {
// Process and thread handles of CreateProcessA: tagged values that only CloseHandle accepts.
constexpr uintptr_t kProcessTag = uintptr_t(0x5C) << 40;
} // namespace

BOOL WINAPI CreateProcessA(LPCSTR appName, LPSTR cmdLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                           DWORD, LPVOID, LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo,
                           LPPROCESS_INFORMATION info) {
    LaunchRecord r;
    r.api = "CreateProcess";
    r.commandLine = Text(cmdLine);
    std::string program, rest;
    SplitCommand(r.commandLine, program, rest);
    // With an application name, the first token of the command line is dropped: "tool.exe" with
    // the line "tool /q" starts tool.exe with /q. Without one, that token names the program.
    if (appName && *appName) {
        r.target = appName;
        // The command line then holds argv[0] as the program wants to see it, followed by the arguments.
        r.parameters = rest;
    } else {
        r.target = program;
        r.parameters = rest;
    }
    r.directory = Text(currentDirectory);
    // wShowWindow means something only when its flag is set; otherwise the record says
    // SW_SHOWNORMAL.
    r.show = startupInfo && (startupInfo->dwFlags & STARTF_USESHOWWINDOW) ? startupInfo->wShowWindow
                                                                          : SW_SHOWNORMAL;
    pid_t pid = 0;
    DWORD error = 0;
    if (r.target.empty()) {
        error = ERROR_FILE_NOT_FOUND;
    } else {
        switch (Launch(r, false, &pid)) {
        case Outcome::Started:
            break;
        case Outcome::NotFound:
            error = ERROR_FILE_NOT_FOUND;
            break;
        case Outcome::PathNotFound:
            error = ERROR_PATH_NOT_FOUND;
            break;
        case Outcome::BadFormat:
            error = ERROR_BAD_EXE_FORMAT;
            break;
        default:
            error = ERROR_NOT_ENOUGH_MEMORY;
            break;
        }
    }
    r.result = error == 0 ? TRUE : FALSE;
    Record(r);
    // The last error is written on failure only; a successful start leaves the earlier value in
    // place.
    if (error) {
        SetLastError(error);
        return FALSE;
    }
    if (info) {
        // The pid serves as the thread id too. In record-only mode both are 0, though the call
        // succeeds.
        info->dwProcessId = DWORD(pid);
        info->dwThreadId = DWORD(pid);
        // The pid is shifted up by one to free the lowest bit, which tells the thread handle from
        // the process handle. Pid 1000 gives 0x5C00000007D0 for the process and 0x5C00000007D1 for
        // the thread.
        info->hProcess = reinterpret_cast<HANDLE>(kProcessTag | (uintptr_t(pid) << 1));
        info->hThread = reinterpret_cast<HANDLE>(kProcessTag | (uintptr_t(pid) << 1) | 1);
    }
    return TRUE;
}

BOOL WINAPI CloseHandle(HANDLE handle) {
    // Only the tag byte is compared, so process and thread handles both pass. There is nothing to
    // release: the handle is a plain number, and the process is reaped by the thread Launch
    // started.
    if ((reinterpret_cast<uintptr_t>(handle) & (uintptr_t(0xFF) << 40)) == kProcessTag) {
        return TRUE;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

// ---- The shell allocator and the desktop folder ----
namespace {

// Serves as the one allocator behind SHGetMalloc. Memory it hands out must come back through its
// own Free or Realloc, because the pointer the caller holds is not the one malloc answered.
class ShellMalloc final : public IMalloc {
public:
    HRESULT WINAPI QueryInterface(REFIID iid, void** object) override {
        if (!object) {
            return E_POINTER;
        }
        if (iid == IID_IUnknown || iid == IID_IMalloc) {
            *object = this;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The object is static and must not be destroyed, so the count is a constant and an unbalanced
    // AddRef or Release does no harm.
    ULONG WINAPI AddRef() override { return 1; }
    ULONG WINAPI Release() override { return 1; }
    // Each block carries its size in front of it.
    void* WINAPI Alloc(SIZE_T size) override {
        // Two SIZE_T are reserved though one is used: on a 64-bit system these 16 bytes keep the
        // block as well aligned as malloc's own. Alloc(10) asks for 26 bytes and answers the
        // address 16 bytes in.
        auto* p = static_cast<SIZE_T*>(std::malloc(size + sizeof(SIZE_T) * 2));
        if (!p) {
            return nullptr;
        }
        p[0] = size;
        return p + 2;
    }
    void* WINAPI Realloc(void* block, SIZE_T size) override {
        if (!block) {
            return Alloc(size);
        }
        // Size 0 frees the block and answers null, so a null result here does not mean that memory
        // ran out.
        if (size == 0) {
            Free(block);
            return nullptr;
        }
        auto* p =
            static_cast<SIZE_T*>(std::realloc(static_cast<SIZE_T*>(block) - 2, size + sizeof(SIZE_T) * 2));
        // When realloc fails the old block is untouched and still belongs to the caller.
        if (!p) {
            return nullptr;
        }
        // The stored size has to follow the new length, or GetSize would go on answering the old
        // one.
        p[0] = size;
        return p + 2;
    }
    void WINAPI Free(void* block) override {
        if (block) {
            std::free(static_cast<SIZE_T*>(block) - 2);
        }
    }
    SIZE_T WINAPI GetSize(void* block) override {
        // Index -2 is the first header word, where Alloc put the size. A null block answers the
        // largest SIZE_T, since 0 is a possible size.
        return block ? static_cast<SIZE_T*>(block)[-2] : SIZE_T(-1);
    }
    // No list of blocks is kept, so the answer for a non-null pointer is -1, "cannot tell".
    int WINAPI DidAlloc(void* block) override { return block ? -1 : 0; }
    void WINAPI HeapMinimize() override {}
};

ShellMalloc& Allocator() {
    static ShellMalloc m;
    return m;
}

// An item list with nothing in it. It has no position, so one shared object can serve every caller
// at once.
class EmptyEnum final : public IEnumIDList {
public:
    HRESULT WINAPI QueryInterface(REFIID iid, void** object) override {
        if (!object) {
            return E_POINTER;
        }
        *object = iid == IID_IUnknown ? this : nullptr;
        return *object ? S_OK : E_NOINTERFACE;
    }
    ULONG WINAPI AddRef() override { return 1; }
    ULONG WINAPI Release() override { return 1; }
    HRESULT WINAPI Next(ULONG, LPITEMIDLIST* items, ULONG* fetched) override {
        if (items) {
            *items = nullptr;
        }
        if (fetched) {
            *fetched = 0;
        }
        // S_FALSE means fewer items than asked for, which ends a caller's loop on the first call.
        return S_FALSE;
    }
    HRESULT WINAPI Skip(ULONG) override { return S_FALSE; }
    HRESULT WINAPI Reset() override { return S_OK; }
    // With no position to copy, the enumerator can answer itself as its clone.
    HRESULT WINAPI Clone(IEnumIDList** copy) override {
        if (!copy) {
            return E_POINTER;
        }
        *copy = this;
        return S_OK;
    }
};

// The desktop as this platform sees it: a folder with nothing in it.
class DesktopFolder final : public IShellFolder {
public:
    HRESULT WINAPI QueryInterface(REFIID iid, void** object) override {
        if (!object) {
            return E_POINTER;
        }
        if (iid == IID_IUnknown || iid == IID_IShellFolder) {
            *object = this;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG WINAPI AddRef() override { return 1; }
    ULONG WINAPI Release() override { return 1; }
    HRESULT WINAPI ParseDisplayName(HWND, void*, LPWSTR, ULONG* eaten, LPITEMIDLIST* pidl, ULONG*) override {
        // The outputs are cleared before the failure is reported, so a caller that frees the item
        // list regardless gets null and not a stray pointer. The other failing methods clear
        // theirs for the same reason.
        if (eaten) {
            *eaten = 0;
        }
        if (pidl) {
            *pidl = nullptr;
        }
        return E_FAIL;
    }
    HRESULT WINAPI EnumObjects(HWND, DWORD, IEnumIDList** list) override {
        // Shared by all callers and never freed; it holds no state that one caller could disturb
        // for another.
        static EmptyEnum empty;
        if (!list) {
            return E_POINTER;
        }
        *list = &empty;
        return S_OK;
    }
    HRESULT WINAPI BindToObject(LPCITEMIDLIST, void*, REFIID, void** out) override {
        if (out) {
            *out = nullptr;
        }
        return E_FAIL;
    }
    HRESULT WINAPI BindToStorage(LPCITEMIDLIST, void*, REFIID, void** out) override {
        if (out) {
            *out = nullptr;
        }
        return E_NOTIMPL;
    }
    HRESULT WINAPI CompareIDs(LPARAM, LPCITEMIDLIST, LPCITEMIDLIST) override { return S_OK; }
    HRESULT WINAPI CreateViewObject(HWND, REFIID, void** out) override {
        if (out) {
            *out = nullptr;
        }
        return E_NOTIMPL;
    }
    HRESULT WINAPI GetAttributesOf(UINT, LPCITEMIDLIST*, ULONG* attributes) override {
        if (attributes) {
            *attributes = 0;
        }
        return S_OK;
    }
    HRESULT WINAPI GetUIObjectOf(HWND, UINT, LPCITEMIDLIST*, REFIID, UINT*, void** out) override {
        if (out) {
            *out = nullptr;
        }
        return E_NOTIMPL;
    }
    HRESULT WINAPI GetDisplayNameOf(LPCITEMIDLIST pidl, DWORD, LPSTRRET name) override {
        if (!name) {
            return E_POINTER;
        }
        // Null or a list whose first length is 0 means the desktop itself, the list
        // SHGetSpecialFolderLocation makes. Anything longer names an item, and this folder has
        // none.
        if (pidl && pidl->mkid.cb != 0) {
            return E_INVALIDARG;
        }
        name->uType = STRRET_CSTR;
        // The name is ANSI text, so its first letter is one byte. The "r" after it is no hex
        // digit, which ends the escape at C1.
        std::strcpy(name->cStr, "\xC1rea de Trabalho");
        return S_OK;
    }
    HRESULT WINAPI SetNameOf(HWND, LPCITEMIDLIST, LPCWSTR, DWORD, LPITEMIDLIST* newPidl) override {
        if (newPidl) {
            *newPidl = nullptr;
        }
        return E_NOTIMPL;
    }
};

} // namespace

HRESULT WINAPI SHGetMalloc(LPMALLOC* malloc) {
    if (!malloc) {
        return E_INVALIDARG;
    }
    *malloc = &Allocator();
    return S_OK;
}

HRESULT WINAPI SHGetDesktopFolder(IShellFolder** folder) {
    static DesktopFolder desktop;
    if (!folder) {
        return E_INVALIDARG;
    }
    *folder = &desktop;
    return S_OK;
}

HRESULT WINAPI SHGetSpecialFolderLocation(HWND, int folder, LPITEMIDLIST* pidl) {
    if (!pidl) {
        return E_INVALIDARG;
    }
    *pidl = nullptr;
    // `*pidl` is already null at this point, so a refused folder leaves the caller with nothing to
    // free.
    if (folder != CSIDL_DESKTOP) {
        return E_FAIL;
    }
    // An item list ends with a zero length, so two zero bytes make the empty list that stands for
    // the desktop. The block comes from the shell allocator because the caller frees it through
    // SHGetMalloc.
    void* p = Allocator().Alloc(sizeof(USHORT));
    if (!p) {
        return E_OUTOFMEMORY;
    }
    std::memset(p, 0, sizeof(USHORT));
    *pidl = static_cast<LPITEMIDLIST>(p);
    return S_OK;
}

namespace {

bool IsOwnExecutable(const std::string& native) {
    char own[4096];
    DWORD n = GetModuleFileNameA(nullptr, own, sizeof own);
    // An answer as large as the buffer means that the path was cut, and a cut path could name
    // another file.
    if (n == 0 || n >= sizeof own) {
        return false;
    }
    struct stat a, b;
    // Device and inode identify the file itself, so a link to the program or another spelling of
    // its path still matches.
    return stat(native.c_str(), &a) == 0 && stat(platform::paths::ToNative(own).c_str(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The program's own file shows the program's icon ("MAINICON"); anything else, and a program without
// one, the system's application icon, as there are no file associations here. A new icon each time:
// the caller destroys it.
HICON FileIcon(const std::string& native, UINT flags) {
    int size = (flags & SHGFI_SMALLICON) ? 16 : 32;
    HICON icon = nullptr;
    if (IsOwnExecutable(native)) {
        icon = static_cast<HICON>(LoadImageA(nullptr, "MAINICON", IMAGE_ICON, size, size, 0));
    }
    if (!icon) {
        icon = static_cast<HICON>(
            LoadImageA(nullptr, MAKEINTRESOURCEA(32512), IMAGE_ICON, size, size, 0)); // IDI_APPLICATION
    }
    return icon;
}

} // namespace

DWORD_PTR WINAPI SHGetFileInfoA(LPCSTR path, DWORD fileAttributes, SHFILEINFOA* info, UINT infoSize,
                                UINT flags) {
    if (!path) {
        return 0;
    }
    // Refused before anything is written, as filling the whole structure would run past a smaller
    // buffer.
    if (info && infoSize < sizeof(SHFILEINFOA)) {
        return 0;
    }
    std::string native = platform::paths::ToNative(path);
    bool directory;
    // With this flag the caller's attributes decide and the disk is not asked, so the path need
    // not exist. Without it a missing file fails the call.
    if (flags & SHGFI_USEFILEATTRIBUTES) {
        directory = (fileAttributes & 0x10) != 0; // FILE_ATTRIBUTE_DIRECTORY
    } else {
        struct stat st;
        if (stat(native.c_str(), &st) != 0) {
            return 0;
        }
        directory = S_ISDIR(st.st_mode);
    }
    if (info) {
        // Fields that were not asked for read as zero, and the strings below are terminated even
        // when strncpy cuts them, as each copy leaves the last byte alone.
        std::memset(info, 0, sizeof *info);
        info->iIcon = directory ? 1 : 0;
        if (flags & SHGFI_DISPLAYNAME) {
            std::string name = path;
            // Trailing separators go first, or the name after the last one would be empty:
            // "C:\docs\" gives "docs". A lone "\" is kept.
            while (name.size() > 1 && (name.back() == '\\' || name.back() == '/')) {
                name.pop_back();
            }
            size_t sep = name.find_last_of("\\/");
            if (sep != std::string::npos && sep + 1 < name.size()) {
                name = name.substr(sep + 1);
            }
            std::strncpy(info->szDisplayName, name.c_str(), sizeof info->szDisplayName - 1);
        }
        if (flags & SHGFI_TYPENAME) {
            std::strncpy(info->szTypeName, directory ? "Pasta de arquivos" : "Arquivo",
                         sizeof info->szTypeName - 1);
        }
        if (flags & SHGFI_ATTRIBUTES) {
            info->dwAttributes = directory ? 0x20000000u : 0; // SFGAO_FOLDER
        }
    }
    // Tested before the icon is made, so a call that answers 0 here leaves no icon for the caller
    // to destroy. The other fields asked for are already filled in.
    if (flags & SHGFI_SYSICONINDEX) {
        return 0; // no system image list yet
    }
    // The icon belongs to the caller. If none could be made the whole call answers 0, although the
    // text fields are set.
    if ((flags & SHGFI_ICON) && info) {
        info->hIcon = FileIcon(native, flags);
        if (!info->hIcon) {
            return 0;
        }
    }
    return 1;
}

// Starting OLE or COM keeps no state here: each call succeeds, and the matching shutdown calls
// have nothing to undo, so neither their number nor their order matters.
HRESULT WINAPI OleInitialize(LPVOID) {
    return S_OK;
}
void WINAPI OleUninitialize() {}
HRESULT WINAPI CoInitialize(LPVOID) {
    return S_OK;
}
HRESULT WINAPI CoInitializeEx(LPVOID, DWORD) {
    return S_OK;
}
void WINAPI CoUninitialize() {}
