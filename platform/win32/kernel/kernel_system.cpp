// kernel32: the last error, time, thread and process ids, the version, modules and the command line.
//
// Modules: LoadLibraryA of a system library name ("user32.dll", "UXTHEME", "msimg32.dll": matched without
// case, with or without ".dll", any folder ignored) answers a module of the platform itself whose entry
// points come from a registry (RegisterOptionalEntry); a library made absent (SetSystemLibraryPresent) or
// unknown fails. Any other name is a real shared library: looked for as written, then as "lib<name>.so"
// and "<name>.so" without the ".dll", in the folder it names or else in the program's folder and the
// current directory (letter case as on Windows), and opened on its own with dlopen (RTLD_LOCAL), so two
// libraries may export the same names.
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/CommandLine.h"
#include "platform/rtl/Paths.h"
#include "platform/win32/controls/commctrl.h"
#include "platform/win32/kernel/kernel.h"
#include "platform/win32/user/user.h"
#include "platform/win32/user/user_internal.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>

namespace {

// Keeps each thread's last error and id, and a process-wide module table that maps Win32 module
// handles to built-in entry tables or dlopen handles. A handle is the address of a Module record:
// LoadLibraryA and GetModuleHandleA find or create the record, and the calls that take a handle
// look it up again through FindLive. The table, the presence flags and the command-line text share
// one mutex, which the exported functions take before they call the unlocked helpers.
// EnsureDefaults has to run under that lock before a name lookup or a registration, so that the
// defaults do not overwrite a caller's setting.
thread_local DWORD t_lastError = 0;

// Ids are drawn in steps of 4: the first thread that asks gets 0x1000, the next 0x1004. They are
// unrelated to the Linux thread ids.
std::atomic<DWORD> g_nextThreadId{0x1000};
// Zero means that this thread has not asked yet; GetCurrentThreadId then draws an id and keeps it
// for the thread's life.
thread_local DWORD t_threadId = 0;

// A record is in use while `refs` is above zero. The program's own record is neither `system` nor
// has a `dl`, so GetProcAddress finds no entries in it.
struct Module {
    std::string name; // system: lower-case base name; real: the native path
    bool system = false;
    void* dl = nullptr;
    int refs = 0;
};

struct Modules {
    // Not recursive: the helpers below expect it to be held, and must not call an exported
    // function that takes it again. SetLastError is fine, as it touches thread-local data only.
    std::mutex lock;
    // Libraries are keyed in the form BaseName gives ("user32"); entry names keep their letter
    // case.
    std::map<std::string, std::map<std::string, FARPROC>> entries; // library -> name -> proc
    // Read with operator[], so a name that was never set counts as absent.
    std::map<std::string, bool> present;
    std::vector<std::unique_ptr<Module>> all; // never freed: handles stay unique
    // Points into `all`; null until MainModule first runs.
    Module* main = nullptr;
    bool defaults = false;
    // Backs the pointer that GetCommandLineA answers, so it has to outlive the call.
    std::string commandLine;
};

// Built on first use, so a registration made while other static objects are being constructed
// still finds a ready table.
Modules& M() {
    static Modules m;
    return m;
}

std::string Lower(std::string s) {
    for (char& c : s) {
        // std::tolower is undefined for negative values, and an accented ANSI letter is negative
        // where char is signed.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

// "C:\Windows\system32\USER32.DLL" -> "user32"
std::string BaseName(const std::string& name) {
    std::string s = name;
    size_t slash = s.find_last_of("\\/");
    if (slash != std::string::npos) {
        s = s.substr(slash + 1);
    }
    s = Lower(s);
    // The length test leaves a name that is just ".dll" as it is, so the result does not become
    // empty.
    if (s.size() > 4 && s.compare(s.size() - 4, 4, ".dll") == 0) {
        s.resize(s.size() - 4);
    }
    return s;
}

template <class F> FARPROC AsProc(F f) {
    // void(*)() converts to and from any function pointer type.
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(f));
}

// Tells only whether the name belongs to the platform; `present` decides whether it can be loaded.
// A name listed here never reaches the file search, even when it is given with a folder.
bool IsSystemName(const std::string& base) {
    static const char* const names[] = {"user32",  "kernel32", "gdi32",   "msimg32", "comctl32",
                                        "uxtheme", "dwmapi",   "shell32", "winmm",   "comdlg32",
                                        "ole32",   "oleaut32", "advapi32"};
    for (const char* n : names) {
        if (base == n) {
            return true;
        }
    }
    return false;
}

void EnsureDefaults() {
    Modules& m = M();
    // Filling the table a second time would undo what SetSystemLibraryPresent and
    // RegisterOptionalEntry changed.
    if (m.defaults) {
        return;
    }
    m.defaults = true;
    for (const char* n : {"user32", "kernel32", "gdi32", "msimg32", "comctl32", "shell32", "winmm",
                          "comdlg32", "ole32", "oleaut32", "advapi32"}) {
        m.present[n] = true;
    }
    // These two start absent: LoadLibraryA refuses them until SetSystemLibraryPresent turns them
    // on. Registering entries for them is not enough.
    m.present["uxtheme"] = false;
    m.present["dwmapi"] = false;
    // References into a std::map survive later insertions, so `user32` may still be used after the
    // msimg32 table is added.
    auto& user32 = m.entries["user32"];
    user32["SetLayeredWindowAttributes"] = AsProc(&SetLayeredWindowAttributes);
    user32["GetLayeredWindowAttributes"] = AsProc(&GetLayeredWindowAttributes);
    user32["UpdateLayeredWindow"] = AsProc(&UpdateLayeredWindow);
    auto& msimg32 = m.entries["msimg32"];
    msimg32["GradientFill"] = AsProc(&GradientFill);
    msimg32["AlphaBlend"] = AsProc(&AlphaBlend);
    msimg32["TransparentBlt"] = AsProc(&TransparentBlt);
    user32["GetScrollBarInfo"] = AsProc(&GetScrollBarInfo);
    auto& comctl32 = m.entries["comctl32"];
    comctl32["InitializeFlatSB"] = AsProc(&InitializeFlatSB);
    comctl32["UninitializeFlatSB"] = AsProc(&UninitializeFlatSB);
}

// These entries stay registered, but GetProcAddress hides them while the platform reports no
// layered windows. The capability is asked at each lookup, so the answer can change while the
// program runs.
bool IsLayeredEntry(const std::string& lib, const char* name) {
    return lib == "user32" && (std::strcmp(name, "SetLayeredWindowAttributes") == 0 ||
                               std::strcmp(name, "GetLayeredWindowAttributes") == 0 ||
                               std::strcmp(name, "UpdateLayeredWindow") == 0);
}

std::string ExePath() {
    char buf[4096];
    // readlink adds no terminator, hence the spare byte. On failure the result is empty, and DirOf
    // then gives an empty folder.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) {
        return std::string();
    }
    buf[n] = 0;
    return buf;
}

std::string DirOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    // The slash is kept so that a file name can be appended directly: "/opt/app/run" gives
    // "/opt/app/". Without a slash the result is empty and the joined name stays relative.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool IsFile(const std::string& native) {
    struct stat st;
    return ::stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

Module* MainModule() {
    Modules& m = M();
    if (!m.main) {
        auto mod = std::make_unique<Module>();
        mod->name = ExePath();
        // This reference is never given back, as FreeLibrary leaves the main module alone; the
        // handle therefore stays valid until the program ends.
        mod->refs = 1;
        m.main = mod.get();
        m.all.push_back(std::move(mod));
    }
    return m.main;
}

Module* FindLive(HMODULE h) {
    Modules& m = M();
    for (auto& mod : m.all) {
        // Addresses are compared before anything is read through the handle, so a foreign value is
        // refused rather than dereferenced. A record whose count fell to zero is refused too.
        if (reinterpret_cast<HMODULE>(mod.get()) == h) {
            return mod->refs > 0 ? mod.get() : nullptr;
        }
    }
    return nullptr;
}

// Finds a record even when its count is zero, so a system library that was freed and loaded again
// keeps its handle. A new record starts with zero references: the caller has to raise the count,
// or FindLive will reject the handle.
Module* SystemModule(const std::string& base) {
    for (auto& mod : M().all) {
        if (mod->system && mod->name == base) {
            return mod.get();
        }
    }
    auto mod = std::make_unique<Module>();
    mod->name = base;
    mod->system = true;
    Module* raw = mod.get();
    M().all.push_back(std::move(mod));
    return raw;
}

std::vector<std::string> Candidates(const std::string& fileName) {
    std::string name = fileName;
    std::string folder;
    size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) {
        folder = name.substr(0, slash + 1);
        name = name.substr(slash + 1);
    }
    std::string stem = name;
    if (stem.size() > 4 && Lower(stem.substr(stem.size() - 4)) == ".dll") {
        stem.resize(stem.size() - 4);
    }
    // "plugins\Foo.dll" gives "Foo.dll", "libFoo.so" and "Foo.so", all three in "plugins\". A bare
    // "Foo.dll" gives six paths: the three names in the program's folder, then the same three in
    // the current directory.
    std::vector<std::string> names = {name, "lib" + stem + ".so", stem + ".so"};
    std::vector<std::string> folders;
    if (!folder.empty()) {
        folders.push_back(folder);
    } else {
        // The folder is converted to ANSI because it is joined to an ANSI name and ToNative
        // translates the two as one string.
        folders.push_back(vcl::Utf8ToAnsi(DirOf(ExePath())));
        folders.push_back("");
    }
    std::vector<std::string> out;
    for (const std::string& f : folders) {
        for (const std::string& n : names) {
            out.push_back(platform::paths::ToNative(f + n));
        }
    }
    return out;
}

// The arguments joined into one line, quoted where they hold blanks or quotes.
std::string QuotedCommandLine(const std::vector<std::string>& args) {
    std::string line;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) {
            line += ' ';
        }
        // An empty argument needs quotes as well, or it would vanish between the blanks: app, "a
        // b" and an empty argument become app "a b" "".
        bool quote = args[i].empty() || args[i].find_first_of(" \t\"") != std::string::npos;
        if (!quote) {
            line += args[i];
            continue;
        }
        line += '"';
        for (char c : args[i]) {
            if (c == '"') {
                line += '\\';
            }
            line += c;
        }
        line += '"';
    }
    return line;
}

} // namespace

// ---------------------------------------------------------------------------------------------------

DWORD WINAPI GetLastError() {
    return t_lastError;
}

void WINAPI SetLastError(DWORD error) {
    t_lastError = error;
}

DWORD WINAPI GetTickCount() {
    return platform::clock::TickCount();
}

ULONGLONG WINAPI GetTickCount64() {
    return static_cast<ULONGLONG>(platform::clock::NowMs());
}

void WINAPI Sleep(DWORD ms) {
    platform::clock::Sleep(ms);
}

DWORD WINAPI GetCurrentThreadId() {
    if (!t_threadId) {
        t_threadId = g_nextThreadId.fetch_add(4);
    }
    return t_threadId;
}

DWORD WINAPI GetCurrentProcessId() {
    return static_cast<DWORD>(::getpid());
}

BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA info) {
    // A larger size is accepted, as callers may pass an extended structure; only the fields of the
    // basic one are filled.
    if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOA)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    platform::kernel::ReportedVersion v = platform::kernel::GetReportedVersion();
    info->dwMajorVersion = v.major;
    info->dwMinorVersion = v.minor;
    info->dwBuildNumber = v.build;
    info->dwPlatformId = v.platformId;
    // Clearing first and copying one byte less than the array holds guarantees a terminator, even
    // when the service pack text is cut.
    std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
    std::strncpy(info->szCSDVersion, v.servicePack.c_str(), sizeof info->szCSDVersion - 1);
    return TRUE;
}

DWORD WINAPI GetVersion() {
    platform::kernel::ReportedVersion v = platform::kernel::GetReportedVersion();
    // Version 5.1 build 2600 (0xA28) gives 0x0A280105: build in the high word, then minor, then
    // major in the lowest byte. The build is masked to 15 bits so that the top bit stays clear, as
    // on NT systems.
    return ((v.build & 0x7FFFu) << 16) | ((v.minor & 0xFFu) << 8) | (v.major & 0xFFu);
}

HANDLE WINAPI GetCurrentProcess() {
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
}

BOOL WINAPI IsWow64Process(HANDLE process, LPBOOL wow64) {
    // The handle is only tested for null; every other value gets the same answer.
    if (!process || !wow64) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *wow64 = FALSE;
    return TRUE;
}

HMODULE WINAPI LoadLibraryA(LPCSTR fileName) {
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Modules& m = M();
    std::lock_guard<std::mutex> guard(m.lock);
    EnsureDefaults();
    std::string base = BaseName(fileName);
    // System names are settled before any file search, so a file of the same name beside the
    // program is not opened, even when the library has been made absent.
    if (IsSystemName(base)) {
        if (!m.present[base]) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        Module* mod = SystemModule(base);
        ++mod->refs;
        return reinterpret_cast<HMODULE>(mod);
    }
    for (const std::string& path : Candidates(fileName)) {
        // A candidate that is missing or that dlopen refuses is passed over. A genuine Windows
        // "Foo.dll" beside "libFoo.so" therefore does not stop the load: the first name fails and
        // the second is opened.
        if (!IsFile(path)) {
            continue;
        }
        // RTLD_NOW resolves the functions at once, so a library with a missing dependency fails
        // here and not in the middle of a later call.
        void* dl = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!dl) {
            continue;
        }
        // dlopen answers the same handle for a library that is already open, so comparing handles
        // finds its record even if it was reached by another path.
        for (auto& mod : m.all) {
            if (mod->dl == dl && mod->refs > 0) {
                // dlopen counted this load as well; one dlclose per FreeLibrary.
                ++mod->refs;
                return reinterpret_cast<HMODULE>(mod.get());
            }
        }
        auto mod = std::make_unique<Module>();
        mod->name = path;
        mod->dl = dl;
        mod->refs = 1;
        Module* raw = mod.get();
        m.all.push_back(std::move(mod));
        return reinterpret_cast<HMODULE>(raw);
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
    Modules& m = M();
    std::lock_guard<std::mutex> guard(m.lock);
    EnsureDefaults();
    // Null asks for the program itself. No reference is added here or for a module that is already
    // loaded, so the caller has nothing to give back with FreeLibrary.
    if (!moduleName) {
        return reinterpret_cast<HMODULE>(MainModule());
    }
    std::string base = BaseName(moduleName);
    for (auto& mod : m.all) {
        if (mod->refs <= 0) {
            continue;
        }
        if (mod->system ? mod->name == base : BaseName(mod->name) == base) {
            return reinterpret_cast<HMODULE>(mod.get());
        }
    }
    // The platform's own libraries are always mapped, as system libraries are.
    if (IsSystemName(base) && m.present[base]) {
        Module* mod = SystemModule(base);
        // A library that was never loaded, or was freed, gets one reference so that FindLive
        // accepts the handle. A count already above zero is left alone.
        if (mod->refs <= 0) {
            mod->refs = 1;
        }
        return reinterpret_cast<HMODULE>(mod);
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName) {
    Modules& m = M();
    std::lock_guard<std::mutex> guard(m.lock);
    EnsureDefaults();
    Module* mod = FindLive(module);
    // An ordinal arrives as a small number in place of a pointer, so it has to be caught before
    // `procName` is read as text. Ordinals are not supported and count as not found.
    if (!mod || !procName || IS_INTRESOURCE(procName)) {
        SetLastError(mod ? ERROR_PROC_NOT_FOUND : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (mod->system) {
        // Checked again here so that making a library absent also affects handles given out
        // earlier.
        if (!m.present[mod->name]) {
            SetLastError(ERROR_PROC_NOT_FOUND);
            return nullptr;
        }
        if (IsLayeredEntry(mod->name, procName) && !platform::user::LayeredCapability()) {
            SetLastError(ERROR_PROC_NOT_FOUND);
            return nullptr;
        }
        auto lib = m.entries.find(mod->name);
        if (lib != m.entries.end()) {
            auto e = lib->second.find(procName);
            // An entry registered with a null pointer counts as missing, which lets a caller hide
            // a default entry.
            if (e != lib->second.end() && e->second) {
                return e->second;
            }
        }
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    if (!mod->dl) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void* sym = ::dlsym(mod->dl, procName);
    if (!sym) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(sym);
}

BOOL WINAPI FreeLibrary(HMODULE module) {
    Modules& m = M();
    std::lock_guard<std::mutex> guard(m.lock);
    Module* mod = FindLive(module);
    if (!mod || mod == m.main) {
        SetLastError(ERROR_INVALID_HANDLE);
        return mod == m.main && mod ? TRUE : FALSE;
    }
    // A system record that reaches zero stays in the table for SystemModule to find again; a real
    // library loaded again gets a new record.
    --mod->refs;
    if (mod->dl) {
        ::dlclose(mod->dl);
        if (mod->refs == 0) {
            mod->dl = nullptr;
        }
    }
    return TRUE;
}

DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
    std::string path;
    {
        Modules& m = M();
        std::lock_guard<std::mutex> guard(m.lock);
        Module* mod = module ? FindLive(module) : MainModule();
        if (!mod) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        path = mod->system ? "C:\\Windows\\system32\\" + mod->name + ".dll" : vcl::Utf8ToAnsi(mod->name);
    }
    if (!fileName || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // The terminator needs room too, so a path exactly `size` long is cut. With size 4, "/opt/x"
    // becomes "/op" and the answer is 4; an answer equal to `size` is how a caller recognises the
    // cut.
    if (path.size() >= size) {
        std::memcpy(fileName, path.data(), size - 1);
        fileName[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(fileName, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

LPSTR WINAPI GetCommandLineA() {
    Modules& m = M();
    std::lock_guard<std::mutex> guard(m.lock);
    // Rebuilt each time, as a test may replace the arguments; equal text keeps the buffer in place.
    std::string line = QuotedCommandLine(platform::kernel::CommandLineArgs());
    // A pointer answered earlier holds until the arguments change. Text the caller wrote into the
    // buffer also counts as a difference and is replaced on the next call.
    if (line != m.commandLine) {
        m.commandLine = line;
    }
    return m.commandLine.data();
}

namespace platform::kernel {

void RegisterOptionalEntry(const char* module, const char* name, FARPROC proc) {
    if (!module || !name) {
        return;
    }
    Modules& m = M();
    std::lock_guard<std::mutex> guard(m.lock);
    EnsureDefaults();
    // Registering the same name again replaces the entry. The table is read for system libraries
    // only, so an entry under any other library name has no effect.
    m.entries[BaseName(module)][name] = proc;
}

void SetSystemLibraryPresent(const char* module, bool present) {
    if (!module) {
        return;
    }
    Modules& m = M();
    std::lock_guard<std::mutex> guard(m.lock);
    EnsureDefaults();
    // Handles already given out stay live, but GetProcAddress finds nothing through them while the
    // library is absent. Setting a name that IsSystemName does not know changes nothing for
    // LoadLibraryA.
    m.present[BaseName(module)] = present;
}

void SetCommandLine(const std::vector<std::string>& args) {
    platform::rtl::SetCommandLineArgs(args);
}

std::vector<std::string> CommandLineArgs() {
    return platform::rtl::CommandLineArgs();
}

namespace {
// Separate from the module lock; the version is copied in and out under it, so a reader never sees
// half of a change.
std::mutex g_versionLock;
ReportedVersion g_version;
} // namespace

void SetReportedVersion(const ReportedVersion& version) {
    std::lock_guard<std::mutex> guard(g_versionLock);
    g_version = version;
}

ReportedVersion GetReportedVersion() {
    std::lock_guard<std::mutex> guard(g_versionLock);
    return g_version;
}

} // namespace platform::kernel
