/*
 * Carries out two Windows setup commands on Linux: RunDll32 installs the files of an INF section
 * under env.root, and Devcon makes a running udev apply its rules to a device. Both report the
 * command line, load the INF with LoadInf and stop at the first failure. Devcon copies nothing, so
 * the rule files have to be installed before it runs. The codes given to Report::Fail are 1 for a
 * bad command line, 2 for the INF, its files or the hardware id, 3 for the install root or udev,
 * and 4 for writing.
 */
#include "tools/usbdriver/Package.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Paths.h"
#include "tools/usbdriver/Inf.h"

extern char** environ;

namespace usbdriver {
namespace {

std::string Join(const std::vector<std::string>& args, size_t from) {
    std::string s;
    for (size_t i = from; i < args.size(); ++i) {
        if (i > from) {
            s += ' ';
        }
        s += args[i];
    }
    return s;
}

// The Linux path of a file name as a Windows program writes it (relative to the current directory,
// either separator, letter case matched as on Windows).
std::string NativePath(const std::string& utf8Name) {
    return platform::paths::ToNative(vcl::Utf8ToAnsi(utf8Name));
}

// On false, error holds the reason for strerror. Only regular files are read: open also succeeds
// on a directory, which is answered with EISDIR.
bool ReadFile(const std::string& native, std::string& bytes, int& error) {
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        return false;
    }
    bytes.clear();
    char buf[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            error = errno;
            ::close(fd);
            return false;
        }
        if (n == 0) {
            break;
        }
        bytes.append(buf, size_t(n));
    }
    ::close(fd);
    return true;
}

bool IsDirectory(const std::string& native) {
    struct stat st;
    return ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Folder(const std::string& native) {
    const size_t slash = native.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : native.substr(0, slash);
}

// A file name of a file list: one component, nothing that leaves its folder.
bool IsPlainName(const std::string& name) {
    // Both separators are refused because source names later pass through ToNative, which takes
    // either. A NUL would end the name early in the system calls.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// A destination folder: absolute, no "." or ".." components, so nothing lands outside the install root.
bool IsSafeFolder(const std::string& folder) {
    if (folder.empty() || folder.front() != '/' || folder.find('\\') != std::string::npos ||
        folder.find('\0') != std::string::npos) {
        return false;
    }
    size_t at = 1;
    // Whole components are compared, so /etc/..x passes and /etc/../x does not. The <= lets a
    // trailing slash yield one last empty part, which is accepted.
    while (at <= folder.size()) {
        size_t end = folder.find('/', at);
        if (end == std::string::npos) {
            end = folder.size();
        }
        const std::string part = folder.substr(at, end - at);
        if (part == "." || part == "..") {
            return false;
        }
        at = end + 1;
    }
    return true;
}

std::string PermissionHint(int error, const std::string& root) {
    if (error == EACCES || error == EPERM || error == EROFS) {
        return " (writing under " + root + " needs administrator rights: run it as root)";
    }
    return {};
}

// Creates every missing folder of `native` (absolute); answers 0 or the error.
int MakeFolders(const std::string& native) {
    size_t at = 1;
    while (at <= native.size()) {
        size_t end = native.find('/', at);
        if (end == std::string::npos) {
            end = native.size();
        }
        const std::string prefix = native.substr(0, end);
        // EEXIST is the normal case for the upper folders, but a plain file gives it too; a file
        // in the last place is caught by the IsDirectory test at the end.
        if (!prefix.empty() && ::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) {
            return errno;
        }
        at = end + 1;
    }
    return IsDirectory(native) ? 0 : ENOTDIR;
}

// Writes the file beside its final name and renames it into place, so that udev never reads half a rule.
int WriteFileAtomically(const std::string& native, const std::string& bytes) {
    // Kept in the target's own folder because rename works only within one file system.
    std::string temp = Folder(native) + "/.install-XXXXXX";
    // mkstemp replaces the X's in temp itself, so temp names the real file for the rename and
    // unlink below.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        return errno;
    }
    int error = 0;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            error = errno;
            break;
        }
        done += size_t(n);
    }
    // mkstemp creates the file for its owner alone; 0644 lets other users read the installed file.
    if (!error && ::fchmod(fd, 0644) != 0) {
        error = errno;
    }
    // The data goes to disk before the rename, so a crash afterwards does not leave an empty or
    // partial file under the final name.
    if (!error && ::fsync(fd) != 0) {
        error = errno;
    }
    // Closed whatever happened before; the first error is kept, so a later one cannot hide the
    // cause.
    if (::close(fd) != 0 && !error) {
        error = errno;
    }
    if (!error && ::rename(temp.c_str(), native.c_str()) != 0) {
        error = errno;
    }
    if (error) {
        ::unlink(temp.c_str());
    }
    return error;
}

// On true, inf is filled and native holds the INF's Linux path, from which the source folder is
// derived. On false, the failure has been reported and exitCode is what the caller returns.
bool LoadInf(const std::string& name, Report& report, InfFile& inf, std::string& native, int& exitCode) {
    native = NativePath(name);
    std::string bytes;
    int error = 0;
    if (!ReadFile(native, bytes, error)) {
        exitCode = report.Fail("cannot read the INF " + name + ": " + std::strerror(error), 2);
        return false;
    }
    inf = InfFile::Parse(bytes);
    // A missing section or key gives an empty string here and fails the test, so arbitrary text is
    // refused although Parse accepts any bytes.
    const std::string signature = inf.Value("Version", "Signature");
    if (!EqualNoCase(signature, "$Windows NT$") && !EqualNoCase(signature, "$Chicago$")) {
        exitCode = report.Fail(name + " is not a setup information file (no signature in [Version])", 2);
        return false;
    }
    return true;
}

// args[0] is the library call, followed by section, mode and INF name. The CopyFiles lists are
// gathered first, then the files of each are copied. A failure returns at once and leaves the
// files already installed in place.
int InstallHinfSection(const std::vector<std::string>& args, const Environment& env, Report& report) {
    if (args.size() < 4) {
        return report.Fail("usage: RUNDLL32 SETUPAPI.DLL,InstallHinfSection <section> <mode> <inf>", 1);
    }
    const std::string& section = args[1];
    const std::string& mode = args[2];
    // Checked for form only; the value is not used further.
    if (mode.empty() || mode.size() > 9 || mode.find_first_not_of("0123456789") != std::string::npos) {
        return report.Fail("the mode '" + mode + "' is not a number", 1);
    }
    // Whatever the mode asks, the files come from the INF's own folder and nothing needs a restart.
    const std::string infName = Join(args, 3);
    InfFile inf;
    std::string infNative;
    int exitCode = 0;
    if (!LoadInf(infName, report, inf, infNative, exitCode)) {
        return exitCode;
    }
    const std::vector<InfEntry>* entries = inf.Section(section);
    if (!entries) {
        return report.Fail(infName + " has no section [" + section + "]", 2);
    }
    std::vector<std::string> lists;
    for (const InfEntry& e : *entries) {
        if (e.hasKey && EqualNoCase(e.key, "CopyFiles")) {
            for (const std::string& f : e.fields) {
                if (!f.empty()) {
                    lists.push_back(f);
                }
            }
        } else {
            report.Say("skipped " + (e.hasKey ? e.key : e.fields.front()) + " in [" + section +
                       "]: only CopyFiles is carried out here");
        }
    }
    // Tested before copying, since MakeFolders would otherwise create a mistyped root along with
    // the folders below it.
    if (!IsDirectory(env.root)) {
        return report.Fail("the install root " + env.root + " is not a folder", 3);
    }
    // The destination starts with a slash, so the root must not end in one: /mnt/t/ becomes
    // /mnt/t, and / becomes empty, giving /etc rather than //etc.
    std::string root = env.root;
    while (root.size() > 1 && root.back() == '/') {
        root.pop_back();
    }
    if (root == "/") {
        root.clear();
    }
    // Turned back into the form of name that ToNative takes, so that each source joined to it gets
    // the same letter-case matching. INF text is taken as ANSI and goes through AnsiToUtf8 only
    // for the target path.
    const std::string sourceFolder = platform::paths::FromNative(Folder(infNative));
    for (const std::string& list : lists) {
        // A key with the list's own name wins over DefaultDestDir; only the first field counts.
        std::string folder = inf.Value("DestinationDirs", list);
        if (folder.empty()) {
            folder = inf.Value("DestinationDirs", "DefaultDestDir");
        }
        if (folder.empty()) {
            return report.Fail("[DestinationDirs] of " + infName + " gives no folder for " + list, 2);
        }
        if (!IsSafeFolder(folder)) {
            return report.Fail("the destination " + folder + " of " + list +
                                   " is not an absolute folder without . or ..",
                               2);
        }
        const std::vector<InfEntry>* files = inf.Section(list);
        if (!files) {
            return report.Fail(infName + " has no file list [" + list + "]", 2);
        }
        const std::string targetFolder = root + vcl::AnsiToUtf8(folder);
        for (const InfEntry& file : *files) {
            // The first field is the installed name and an optional second one the source:
            // new.rules, old.rules copies old.rules to new.rules. An entry with a key uses the key
            // for both.
            const std::string name = file.hasKey ? file.key : file.fields.front();
            std::string source = name;
            if (!file.hasKey && file.fields.size() > 1 && !file.fields[1].empty()) {
                source = file.fields[1];
            }
            if (!IsPlainName(name) || !IsPlainName(source)) {
                return report.Fail("line " + std::to_string(file.line) + " of [" + list +
                                       "] does not name a file of the package's folder",
                                   2);
            }
            const std::string sourceNative = platform::paths::ToNative(sourceFolder + "/" + source);
            std::string bytes;
            int error = 0;
            if (!ReadFile(sourceNative, bytes, error)) {
                return report.Fail("cannot read " + sourceNative + ": " + std::strerror(error), 2);
            }
            // Done after the source was read, so an unreadable source leaves no new folder behind.
            // Existing folders are accepted, so repeating it for each file does no harm.
            if (int e = MakeFolders(targetFolder)) {
                return report.Fail("cannot create the folder " + targetFolder + ": " + std::strerror(e) +
                                       PermissionHint(e, env.root),
                                   4);
            }
            const std::string target = targetFolder + "/" + vcl::AnsiToUtf8(name);
            if (int e = WriteFileAtomically(target, bytes)) {
                return report.Fail(
                    "cannot write " + target + ": " + std::strerror(e) + PermissionHint(e, env.root), 4);
            }
            report.Say("installed " + target);
        }
    }
    report.Say("section [" + section + "] of " + infName + " installed");
    return 0;
}

// Runs a program and answers its exit status (-1 with `error` set when it could not start).
int Run(const std::vector<std::string>& argv, int& error) {
    std::vector<char*> raw;
    for (const std::string& a : argv) {
        raw.push_back(const_cast<char*>(a.c_str()));
    }
    raw.push_back(nullptr);
    pid_t pid = 0;
    // raw[0] is taken as a path with no search of PATH, and the error number is returned, not put
    // in errno.
    error = ::posix_spawn(&pid, raw[0], nullptr, nullptr, raw.data(), environ);
    if (error != 0) {
        return -1;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            error = errno;
            return -1;
        }
    }
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    // The shell's convention: a child killed by signal 9 gives 137. Statuses stay non-negative, so
    // callers can read a negative answer as a failed start or wait.
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

std::string FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/sbin:/usr/bin:/sbin:/bin";
    size_t at = 0;
    // The <= also visits the part after a last colon. Empty parts are skipped, though a shell
    // would read them as the current directory.
    while (at <= p.size()) {
        size_t colon = p.find(':', at);
        if (colon == std::string::npos) {
            colon = p.size();
        }
        const std::string dir = p.substr(at, colon - at);
        if (!dir.empty()) {
            const std::string candidate = dir + "/" + name;
            if (::access(candidate.c_str(), X_OK) == 0) {
                return candidate;
            }
        }
        at = colon + 1;
    }
    return {};
}

} // namespace

// USB\VID_12AB&PID_34CD&REV_0100 gives 12ab and 34cd. Lower case matters, as sysfs writes these
// attributes that way and udevadm compares them as text. On false, the outputs may hold partial
// values.
bool UsbVendorProduct(const std::string& hardwareId, std::string& vendor, std::string& product) {
    std::string upper;
    for (char c : hardwareId) {
        upper += char(std::toupper(static_cast<unsigned char>(c)));
    }
    auto hex4 = [&](const char* tag, std::string& out) {
        const size_t at = upper.find(tag);
        if (at == std::string::npos || at + 8 > upper.size()) {
            return false;
        }
        out.clear();
        for (size_t i = at + 4; i < at + 8; ++i) {
            if (!std::isxdigit(static_cast<unsigned char>(upper[i]))) {
                return false;
            }
            out += char(std::tolower(static_cast<unsigned char>(upper[i])));
        }
        // The four digits must end their part of the id, so VID_12ABC is refused.
        return at + 8 == upper.size() || upper[at + 8] == '&';
    };
    return upper.rfind("USB\\", 0) == 0 && hex4("VID_", vendor) && hex4("PID_", product);
}

int RunDll32(const std::vector<std::string>& args, const Environment& env, std::ostream& out,
             std::ostream& err) {
    Report report("rundll32", out, err, env.logFile);
    report.Say(Join(args, 0));
    if (args.empty()) {
        return report.Fail("usage: RUNDLL32 <library>,<entry point> <arguments>", 1);
    }
    const std::string& call = args[0];
    const size_t comma = call.find(',');
    const std::string library = call.substr(0, comma);
    const std::string entry = comma == std::string::npos ? std::string() : call.substr(comma + 1);
    // Library names match in any letter case, entry points exactly, as with Windows exports.
    const bool setupapi = EqualNoCase(library, "SETUPAPI.DLL") || EqualNoCase(library, "SETUPAPI");
    if (!setupapi || (entry != "InstallHinfSection" && entry != "InstallHinfSectionA")) {
        return report.Fail(call + " is not available here (only SETUPAPI.DLL,InstallHinfSection is)", 1);
    }
    return InstallHinfSection(args, env, report);
}

int Devcon(const std::vector<std::string>& args, const Environment& env, std::ostream& out,
           std::ostream& err) {
    Report report("devcon", out, err, env.logFile);
    report.Say(Join(args, 0));
    if (args.size() != 3 || !EqualNoCase(args[0], "update")) {
        return report.Fail("usage: devcon update <inf> <hardware id>", 1);
    }
    const std::string& infName = args[1];
    const std::string& id = args[2];
    InfFile inf;
    std::string infNative;
    int exitCode = 0;
    if (!LoadInf(infName, report, inf, infNative, exitCode)) {
        return exitCode;
    }
    bool listed = false;
    // Each maker's first field names a models section; there field 0 is the install section and
    // the ids follow, hence i = 1. The id must match a whole field, not just its beginning.
    if (const std::vector<InfEntry>* makers = inf.Section("Manufacturer")) {
        for (const InfEntry& maker : *makers) {
            const std::vector<InfEntry>* models = inf.Section(maker.fields.front());
            if (!models) {
                continue;
            }
            for (const InfEntry& model : *models) {
                for (size_t i = 1; i < model.fields.size(); ++i) {
                    listed = listed || EqualNoCase(model.fields[i], id);
                }
            }
        }
    }
    if (!listed) {
        return report.Fail(id + " is not a device of " + infName, 2);
    }
    std::string vendor, product;
    if (!UsbVendorProduct(id, vendor, product)) {
        return report.Fail(id + " names no USB vendor and product (USB\\VID_xxxx&PID_xxxx)", 2);
    }
    const std::string device = vendor + ":" + product;

    std::string udevadm = env.udevadm;
    bool present = !udevadm.empty();
    // A given udevadm is used as it stands, and an empty one means there is none. Otherwise the
    // program must be on PATH and udev's control socket must exist, which udev creates when it
    // runs.
    if (!env.udevadmGiven) {
        udevadm = FindOnPath("udevadm");
        present = !udevadm.empty() && ::access("/run/udev/control", F_OK) == 0;
    }
    if (!present) {
        report.Say("udev is not running here: the rule for " + device +
                   " takes effect when udev starts or the printer is plugged in");
        // Counts as success: without a running udev there is nothing to reload, and it reads the
        // rules when it starts.
        return 0;
    }
    const std::string needsRoot = ::geteuid() != 0 ? ": this needs administrator rights, run it as root" : "";
    int error = 0;
    // Reloading comes first: events triggered before it could still be handled under the old
    // rules.
    int status = Run({udevadm, "control", "--reload-rules"}, error);
    if (status < 0) {
        return report.Fail("cannot run " + udevadm + ": " + std::strerror(error), 3);
    }
    if (status != 0) {
        return report.Fail("udev refused to reload its rules (udevadm exited with " + std::to_string(status) +
                               ")" + needsRoot,
                           3);
    }
    // Both attributes must match, so other USB devices are left alone. The change event lets a
    // printer that is already plugged in get the new rules without being replugged.
    status = Run({udevadm, "trigger", "--action=change", "--subsystem-match=usb",
                  "--attr-match=idVendor=" + vendor, "--attr-match=idProduct=" + product},
                 error);
    if (status < 0) {
        return report.Fail("cannot run " + udevadm + ": " + std::strerror(error), 3);
    }
    if (status != 0) {
        return report.Fail("udev refused to re-trigger the devices " + device + " (udevadm exited with " +
                               std::to_string(status) + ")" + needsRoot,
                           3);
    }
    report.Say("udev rules reloaded; USB devices " + device + " re-triggered");
    return 0;
}

} // namespace usbdriver
