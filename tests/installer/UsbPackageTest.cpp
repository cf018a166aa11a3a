/*
 * Checks the rundll32 and devcon programs that install a USB printer package on a system with
 * udev, and the INF reader behind them. The parser tests work on text alone, while the package
 * test holds the INF, the rule file and a list of printer ids against one another. For the rest, a
 * fixture copies the package into a temporary program folder, makes that the current directory and
 * fills an Environment with a temporary install root and log, so both programs can be called as
 * functions with their output captured. The last test runs them as separate processes and passes
 * the same settings as environment variables.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/platform/rtl/TempDir.h"
#include "tools/usbdriver/Inf.h"
#include "tools/usbdriver/Package.h"

using usbdriver::Environment;
using usbdriver::InfFile;

namespace {

// Opened in binary mode so that comparisons with installed files are exact to the byte. A file
// that cannot be opened gives an empty string, not an error.
std::string ReadSource(const std::string& name) {
    std::ifstream in(std::string(USB_PACKAGE_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes an entry in a compact form for comparison: "<key>=" if it has a key, then the fields
// joined with "|". An empty key shows as "<>=", unlike no key at all, and an empty field shows as
// two bars in a row.
std::string Fields(const usbdriver::InfEntry& e) {
    std::string s = e.hasKey ? "<" + e.key + ">=" : "";
    for (size_t i = 0; i < e.fields.size(); ++i) {
        s += (i ? "|" : "") + e.fields[i];
    }
    return s;
}

// A section that does not exist and one without entries both give "", so a test that needs the
// difference asks inf.Section for nullptr.
std::string SectionText(const InfFile& inf, const char* section) {
    std::string s;
    if (const auto* entries = inf.Section(section)) {
        for (const auto& e : *entries) {
            s += Fields(e) + "\n";
        }
    }
    return s;
}

// Must be in the order of the INF's model entries, since the lists are compared as a whole. The
// devcon command lines in the Portlift tests use the same ids in the same order.
const std::vector<std::string> kPrinterIds = {
    "USB\\VID_2843&PID_0000&REV_0001", "USB\\VID_0B1B&PID_0101&REV_0001", "USB\\VID_0B1B&PID_0102&REV_0001",
    "USB\\VID_0B1B&PID_0103&REV_0001", "USB\\VID_0B1B&PID_0104&REV_0001"};

// A program folder holding the package under "usb", made the current directory for the test's length,
// with an install root and a log beside it.
class PackageFolder : public ::testing::Test {
protected:
    // The old directory is read before the change so that TearDown can go back. A failed ASSERT in
    // here makes gtest skip the test body, so no test runs in the wrong folder.
    void SetUp() override {
        char buf[4096];
        ASSERT_NE(::getcwd(buf, sizeof buf), nullptr);
        savedCwd_ = buf;
        dir_.Write("program/usb/UsbioR1.inf", ReadSource("UsbioR1.inf"));
        dir_.Write("program/usb/60-kolvanta-ecf.rules", ReadSource("60-kolvanta-ecf.rules"));
        // Left empty on purpose: the install has to create etc/udev/rules.d below it.
        std::filesystem::create_directories(dir_ / "root");
        ASSERT_EQ(::chdir((dir_ / "program").c_str()), 0);
        env_.root = dir_ / "root";
        env_.logFile = dir_ / "install.log";
        env_.udevadmGiven = true; // udev absent unless a test says otherwise
    }
    // Goes back before dir_ is destroyed, as the current directory lies inside it.
    void TearDown() override { ASSERT_EQ(::chdir(savedCwd_.c_str()), 0); }

    // Empties the streams first, so out_ and err_ hold the output of the latest call alone; the
    // log file keeps growing across calls.
    int RunDll32(const std::vector<std::string>& args) {
        out_.str("");
        err_.str("");
        return usbdriver::RunDll32(args, env_, out_, err_);
    }
    int Devcon(const std::vector<std::string>& args) {
        out_.str("");
        err_.str("");
        return usbdriver::Devcon(args, env_, out_, err_);
    }
    // A udev control program that records its arguments and answers `exitCode`.
    void FakeUdevadm(int exitCode) {
        // "$*" joins the arguments into one line and >> appends it, so the calls file has one line
        // per call, in order.
        dir_.Write("udevadm", "#!/bin/sh\necho \"$*\" >> '" + (dir_ / "udevadm.calls") + "'\nexit " +
                                  std::to_string(exitCode) + "\n");
        ::chmod((dir_ / "udevadm").c_str(), 0755);
        env_.udevadm = dir_ / "udevadm";
    }
    // The tests take an empty result to mean that no rule was installed.
    std::string Installed() const { return dir_.Read("root/etc/udev/rules.d/60-kolvanta-ecf.rules"); }

    TempDir dir_;
    Environment env_;
    std::ostringstream out_, err_;
    std::string savedCwd_;
};

// The arguments after the program name, split as in Portlift's setup command. The INF path has
// backslashes and is relative to the program folder.
const std::vector<std::string> kInstall = {"SETUPAPI.DLL,InstallHinfSection", "_Install1", "132",
                                           ".\\usb\\UsbioR1.inf"};

} // namespace

TEST(InfFile, ReadsEntriesAsSetupFilesWriteThem) {
    const InfFile inf = InfFile::Parse("stray = before any section\r\n"
                                       "[Version]\r\n"
                                       "Signature = \"$Windows NT$\" ; a comment\r\n"
                                       "; a whole-line comment\r\n"
                                       "  [ models ]  trailing text\n"
                                       "%Name% = install , USB\\VID_0001&PID_0002 ,, last\n"
                                       "plain line, \"quoted, with ; and = \"\"inside\"\"\"\n"
                                       "percent = 100%% %Unknown% %Name%\n"
                                       "[broken header\n"
                                       "lost = yes\n"
                                       "[MODELS]\n"
                                       "again = continues the section\n"
                                       "  = empty key\n"
                                       "[Strings]\n"
                                       "name = \"A Printer\"\n");
    // The comment after the closing quote is cut off, the quotes go, and names match whatever
    // their case.
    EXPECT_EQ(SectionText(inf, "version"), "<Signature>=$Windows NT$\n");
    // Both spellings of the section feed one list, in file order. "lost" is absent because a
    // header without its closing bracket opens no section. Field by field: ",," yields an empty
    // third field, separators inside quotes are plain text and a doubled quote there becomes one,
    // 100%% becomes 100%, and an unknown %name% stays as written. %Name% is resolved even though
    // [Strings] comes last.
    EXPECT_EQ(SectionText(inf, "Models"), "<A Printer>=install|USB\\VID_0001&PID_0002||last\n"
                                          "plain line|quoted, with ; and = \"inside\"\n"
                                          "<percent>=100% %Unknown% A Printer\n"
                                          "<again>=continues the section\n"
                                          "<>=empty key\n");
    EXPECT_EQ(inf.Value("MODELS", "AGAIN"), "continues the section");
    // A missing key reads as an empty value, whereas a missing section is nullptr.
    EXPECT_EQ(inf.Value("Models", "missing"), "");
    EXPECT_EQ(inf.Section("broken header"), nullptr);
    EXPECT_EQ(SectionText(inf, "Strings"), "<name>=A Printer\n");
}

TEST(DriverPackage, ListsThePrinterIdsPortliftUpdatesAndARuleForEach) {
    const InfFile inf = InfFile::Parse(ReadSource("UsbioR1.inf"));
    EXPECT_EQ(inf.Value("Version", "Signature"), "$Windows NT$");
    std::vector<std::string> ids;
    // Follows the INF's own links: the first field of a [Manufacturer] entry names a models
    // section, and an entry there holds the install section and then the hardware id.
    for (const auto& maker : *inf.Section("Manufacturer")) {
        for (const auto& model : *inf.Section(maker.fields.front())) {
            ASSERT_EQ(model.fields.size(), 2u) << Fields(model);
            EXPECT_EQ(model.fields[0], "_Install1");
            ids.push_back(model.fields[1]);
        }
    }
    EXPECT_EQ(ids, kPrinterIds);
    // The chain the installer follows: _Install1 names the list UdevRules, [DestinationDirs] gives
    // the folder for that list, and the section of the same name lists the files to copy.
    EXPECT_EQ(inf.Value("_Install1", "CopyFiles"), "UdevRules");
    EXPECT_EQ(inf.Value("DestinationDirs", "UdevRules"), "/etc/udev/rules.d");
    EXPECT_EQ(SectionText(inf, "UdevRules"), "60-kolvanta-ecf.rules\n");

    const std::string rules = ReadSource("60-kolvanta-ecf.rules");
    for (const std::string& id : kPrinterIds) {
        std::string vendor, product;
        ASSERT_TRUE(usbdriver::UsbVendorProduct(id, vendor, product)) << id;
        for (const char* subsystem : {"usb", "tty"}) {
            // udev's ATTR looks at the device itself, while ATTRS also searches its parents. A tty
            // carries no vendor or product id of its own, so its rule needs ATTRS.
            const std::string attr = std::string(subsystem) == "usb" ? "ATTR" : "ATTRS";
            EXPECT_NE(rules.find("SUBSYSTEM==\"" + std::string(subsystem) + "\""), std::string::npos);
            // For the second id this looks for ATTR{idVendor}=="0b1b", ATTR{idProduct}=="0101",
            // MODE="0666". The brace directly after ATTR keeps the usb search from being satisfied
            // by an ATTRS rule.
            EXPECT_NE(rules.find(attr + "{idVendor}==\"" + vendor + "\", " + attr + "{idProduct}==\"" +
                                 product + "\", MODE=\"0666\""),
                      std::string::npos)
                << subsystem << " " << id;
        }
    }
}

// Vendor and product must be exactly four characters long, so "0B1" and "0B1BX" are refused, and
// both parts must be there while the revision may be missing. Letter case does not matter on
// input; the results come out in lower case, as the udev rules write them.
TEST(UsbVendorProduct, ReadsVendorAndProductOfUsbHardwareIds) {
    struct Case {
        const char* id;
        bool ok;
        const char* vendor;
        const char* product;
    } cases[] = {
        {"USB\\VID_0B1B&PID_0101&REV_0001", true, "0b1b", "0101"},
        {"usb\\vid_2843&pid_0000", true, "2843", "0000"},
        {"USB\\VID_0B1B", false, "", ""},
        {"USB\\VID_0B1&PID_0101", false, "", ""},
        {"USB\\VID_0B1BX&PID_0101", false, "", ""},
        {"PCI\\VID_0B1B&PID_0101", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        std::string vendor, product;
        EXPECT_EQ(usbdriver::UsbVendorProduct(c.id, vendor, product), c.ok) << c.id;
        // After a refusal the two output strings are not checked, so callers should not count on
        // their contents.
        if (c.ok) {
            EXPECT_EQ(vendor, c.vendor) << c.id;
            EXPECT_EQ(product, c.product) << c.id;
        }
    }
}

TEST_F(PackageFolder, RunDll32InstallsTheRuleUnderTheRootAndReplacesItWhole) {
    ASSERT_EQ(RunDll32(kInstall), 0) << err_.str();
    EXPECT_EQ(Installed(), ReadSource("60-kolvanta-ecf.rules"));
    struct stat st;
    ASSERT_EQ(::stat((dir_ / "root/etc/udev/rules.d/60-kolvanta-ecf.rules").c_str(), &st), 0);
    // The mask removes the file type bits and leaves the permissions: writable by the owner,
    // readable by everyone.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    const std::string target = dir_ / "root/etc/udev/rules.d/60-kolvanta-ecf.rules";
    EXPECT_EQ(dir_.Read("install.log"),
              "rundll32: SETUPAPI.DLL,InstallHinfSection _Install1 132 .\\usb\\UsbioR1.inf\n"
              "rundll32: installed " +
                  target +
                  "\n"
                  "rundll32: section [_Install1] of .\\usb\\UsbioR1.inf installed\n");
    // Holds because there has been one call so far: out_ is emptied before the next one, but the
    // log is not.
    EXPECT_EQ(out_.str(), dir_.Read("install.log"));

    // Names as a Windows program writes them match whatever their letter case; a second install
    // replaces the file and leaves nothing else in the folder.
    dir_.Write("program/usb/60-kolvanta-ecf.rules", "# newer rule\n");
    // Differs from the first call in the case of the DLL, section and path names and in the mode,
    // 4 instead of 132. The new rule is much shorter than the old one, so leftover text from the
    // first file would show.
    ASSERT_EQ(RunDll32({"setupapi.dll,InstallHinfSection", "_install1", "4", ".\\USB\\usbior1.INF"}), 0)
        << err_.str();
    EXPECT_EQ(Installed(), "# newer rule\n");
    // One entry in the folder means that neither a temporary file nor a backup stays behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ / "root/etc/udev/rules.d"),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(PackageFolder, RunDll32RefusesWhatItCannotInstallAndSaysWhy) {
    const std::string good = ReadSource("UsbioR1.inf");
    // Makes a variant of the package's INF with one edit. If the text to replace is no longer in
    // the INF, std::string::replace throws, so a changed package cannot turn a case into a test of
    // the unedited file.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    struct Case {
        std::vector<std::string> args;
        std::string inf; // written as usb/UsbioR1.inf; empty keeps the package's
        // 1 stands for wrong arguments and 2 for an INF or package file that cannot be used;
        // further down, 3 is an unusable install root and 4 a folder that cannot be created.
        int exitCode;
        std::string says;
    } cases[] = {
        {{}, "", 1, "usage: RUNDLL32"},
        {{"SHELL32.DLL,Control_RunDLL", "x"}, "", 1, "SHELL32.DLL,Control_RunDLL is not available here"},
        {{"SETUPAPI.DLL,InstallHinfSection", "_Install1", "132"}, "", 1, "usage: RUNDLL32 SETUPAPI.DLL"},
        {{"SETUPAPI.DLL,InstallHinfSection", "_Install1", "1x", ".\\usb\\UsbioR1.inf"},
         "",
         1,
         "the mode '1x' is not a number"},
        {{"SETUPAPI.DLL,InstallHinfSection", "_Install1", "132", ".\\usb\\Missing.inf"},
         "",
         2,
         "cannot read the INF .\\usb\\Missing.inf"},
        {kInstall, "[Strings]\nx = y\n", 2, "is not a setup information file"},
        {{"SETUPAPI.DLL,InstallHinfSection", "_Install2", "132", ".\\usb\\UsbioR1.inf"},
         "",
         2,
         "has no section [_Install2]"},
        {kInstall, replaced("UdevRules = \"/etc/udev/rules.d\"", ""), 2,
         "[DestinationDirs] of .\\usb\\UsbioR1.inf gives no folder for UdevRules"},
        {kInstall, replaced("\"/etc/udev/rules.d\"", "\"/etc/../../outside\""), 2,
         "is not an absolute folder without . or .."},
        {kInstall, replaced("\"/etc/udev/rules.d\"", "etc/udev"), 2, "is not an absolute folder"},
        {kInstall, replaced("[UdevRules]\n60-kolvanta-ecf.rules", "[UdevRules]\n../../escape.rules"), 2,
         "does not name a file of the package's folder"},
        {kInstall, replaced("CopyFiles = UdevRules", "CopyFiles = OtherList"), 2,
         "gives no folder for OtherList"},
        {kInstall, replaced("[UdevRules]\n60-kolvanta-ecf.rules", "[UdevRules]\nmissing.rules"), 2,
         "cannot read "},
    };
    for (const Case& c : cases) {
        // Written again for each case, because the one before may have left an edited INF.
        dir_.Write("program/usb/UsbioR1.inf", c.inf.empty() ? good : c.inf);
        EXPECT_EQ(RunDll32(c.args), c.exitCode) << c.says;
        EXPECT_NE(err_.str().find(c.says), std::string::npos) << err_.str();
        // The cases share one root, so this also confirms that no earlier case has left a rule
        // there.
        EXPECT_EQ(Installed(), "") << c.says;
    }

    // Nothing is written outside a usable root: a root that is not a folder, a file where a folder
    // must be made.
    dir_.Write("program/usb/UsbioR1.inf", good);
    // Changing env_ between calls is enough, as RunDll32 passes it on anew each time.
    env_.root = dir_ / "no-such-root";
    EXPECT_EQ(RunDll32(kInstall), 3);
    EXPECT_NE(err_.str().find("the install root " + env_.root + " is not a folder"), std::string::npos);
    env_.root = dir_ / "root";
    // Puts a plain file where the folder udev would have to be, so rules.d cannot be created below
    // it.
    dir_.Write("root/etc/udev", "a file in the way");
    EXPECT_EQ(RunDll32(kInstall), 4);
    EXPECT_NE(err_.str().find("cannot create the folder " + (dir_ / "root/etc/udev/rules.d")),
              std::string::npos)
        << err_.str();
}

TEST_F(PackageFolder, DevconReloadsUdevAndRetriggersTheVendorAndProduct) {
    FakeUdevadm(0);
    ASSERT_EQ(Devcon({"update", ".\\usb\\UsbioR1.inf", "USB\\VID_0B1B&PID_0102&REV_0001"}), 0) << err_.str();
    // The reload has to come first: the trigger makes udev process devices that are already
    // plugged in, and they should meet the new rules. From the hardware id, 0B1B becomes 0b1b, the
    // product is 0102 and the revision is dropped.
    EXPECT_EQ(dir_.Read("udevadm.calls"), "control --reload-rules\n"
                                          "trigger --action=change --subsystem-match=usb "
                                          "--attr-match=idVendor=0b1b --attr-match=idProduct=0102\n");
    EXPECT_EQ(dir_.Read("install.log"), "devcon: update .\\usb\\UsbioR1.inf USB\\VID_0B1B&PID_0102&REV_0001\n"
                                        "devcon: udev rules reloaded; USB devices 0b1b:0102 re-triggered\n");
}

// No udev control program is set up here. That is not an error: devcon exits with 0, and its
// message says when the rule will take effect.
TEST_F(PackageFolder, DevconWithoutUdevSaysSoAndSucceeds) {
    ASSERT_EQ(Devcon({"update", ".\\usb\\UsbioR1.inf", "USB\\VID_2843&PID_0000&REV_0001"}), 0) << err_.str();
    EXPECT_EQ(out_.str(), "devcon: update .\\usb\\UsbioR1.inf USB\\VID_2843&PID_0000&REV_0001\n"
                          "devcon: udev is not running here: the rule for 2843:0000 takes effect when udev "
                          "starts or the printer is plugged in\n");
}

TEST_F(PackageFolder, DevconFailsClearlyWhenUdevRefuses) {
    FakeUdevadm(1);
    EXPECT_EQ(Devcon({"update", ".\\usb\\UsbioR1.inf", "USB\\VID_0B1B&PID_0101&REV_0001"}), 3);
    EXPECT_NE(err_.str().find("devcon: udev refused to reload its rules (udevadm exited with 1)"),
              std::string::npos)
        << err_.str();
    // One line only: after a refused reload the trigger is not attempted.
    EXPECT_EQ(dir_.Read("udevadm.calls"), "control --reload-rules\n");

    // A program that cannot be started gives the same exit code 3 as one that fails; the message
    // tells the two apart.
    env_.udevadm = dir_ / "no-such-udevadm";
    EXPECT_EQ(Devcon({"update", ".\\usb\\UsbioR1.inf", "USB\\VID_0B1B&PID_0101&REV_0001"}), 3);
    EXPECT_NE(err_.str().find("devcon: cannot run " + env_.udevadm), std::string::npos) << err_.str();
}

// The argument and INF checks come before any contact with udev. The fake program would record a
// call, so the empty calls file at the end shows that none was made. In the last case the id is
// well formed, but product 0105 is not among the INF's models.
TEST_F(PackageFolder, DevconRefusesCommandsAndIdsItDoesNotKnow) {
    FakeUdevadm(0);
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string says;
    } cases[] = {
        {{"install", ".\\usb\\UsbioR1.inf", "USB\\VID_0B1B&PID_0101&REV_0001"}, 1, "usage: devcon update"},
        {{"update", ".\\usb\\UsbioR1.inf"}, 1, "usage: devcon update"},
        {{"update", ".\\usb\\None.inf", "USB\\VID_0B1B&PID_0101&REV_0001"}, 2, "cannot read the INF"},
        {{"update", ".\\usb\\UsbioR1.inf", "USB\\VID_0B1B&PID_0105&REV_0001"},
         2,
         "USB\\VID_0B1B&PID_0105&REV_0001 is not a device of .\\usb\\UsbioR1.inf"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Devcon(c.args), c.exitCode) << c.says;
        EXPECT_NE(err_.str().find("devcon: " + c.says), std::string::npos) << err_.str();
    }
    EXPECT_EQ(dir_.Read("udevadm.calls"), "");
}

// The programs Portlift starts: arguments as WinExec splits them, settings from the environment.
TEST_F(PackageFolder, StandInsRunAsProgramsWithTheirEnvironment) {
    FakeUdevadm(0);
    // Starts a program with exactly the environment given here and returns its exit code, or -1 if
    // it did not start or did not exit normally.
    auto run = [&](const std::vector<std::string>& argv) {
        std::vector<std::string> envs = {"PLATFORM_INSTALL_ROOT=" + env_.root,
                                         "PLATFORM_INSTALL_LOG=" + env_.logFile,
                                         "PLATFORM_UDEVADM=" + env_.udevadm, "PATH=/usr/bin:/bin"};
        // The arrays hold pointers into argv and envs, which must stay unchanged until the spawn,
        // and each array ends with a null pointer as the call requires.
        std::vector<char*> a, e;
        for (const auto& s : argv) {
            // posix_spawn takes non-const pointers but does not modify the strings.
            a.push_back(const_cast<char*>(s.c_str()));
        }
        a.push_back(nullptr);
        for (auto& s : envs) {
            e.push_back(s.data());
        }
        e.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Discards standard output, since the results are read from the log file; standard error
        // stays visible in the test's output.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        // Not a normal exit status: the low seven bits of -1 are all set, so WIFEXITED is false
        // and a failed spawn comes out as -1.
        int status = -1;
        if (posix_spawn(&pid, a[0], &actions, nullptr, a.data(), e.data()) == 0) {
            waitpid(pid, &status, 0);
        }
        posix_spawn_file_actions_destroy(&actions);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    std::vector<std::string> install = {RUNDLL32_EXE};
    install.insert(install.end(), kInstall.begin(), kInstall.end());
    // Same order as in Portlift: the rule is installed first, then the device is updated.
    EXPECT_EQ(run(install), 0);
    EXPECT_EQ(run({DEVCON_EXE, "update", ".\\usb\\UsbioR1.inf", kPrinterIds[0]}), 0);
    EXPECT_EQ(Installed(), ReadSource("60-kolvanta-ecf.rules"));
    const std::string log = dir_.Read("install.log");
    // Position 0 means the log begins with this line, so nothing was written before rundll32
    // reported its arguments.
    EXPECT_EQ(log.find("rundll32: SETUPAPI.DLL,InstallHinfSection _Install1 132 .\\usb\\UsbioR1.inf\n"), 0u)
        << log;
    // Both programs append to one log. 2843:0000 comes from the first printer id.
    EXPECT_NE(log.find("devcon: udev rules reloaded; USB devices 2843:0000 re-triggered\n"),
              std::string::npos)
        << log;
}
