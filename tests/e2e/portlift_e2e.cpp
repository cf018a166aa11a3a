// Portlift end to end: the real program in a program folder of its own, started from another folder,
// with the driver package's real programs writing their log and installing the rule under a temporary
// root; the automation channel answers its boxes. Each run takes the program's 18 s of pauses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/platform/rtl/TempDir.h"

extern char** environ;

namespace {

const char* const kIds[] = {"USB\\VID_2843&PID_0000&REV_0001", "USB\\VID_0B1B&PID_0101&REV_0001",
                            "USB\\VID_0B1B&PID_0102&REV_0001", "USB\\VID_0B1B&PID_0103&REV_0001",
                            "USB\\VID_0B1B&PID_0104&REV_0001"};
const char* const kDevices[] = {"2843:0000", "0b1b:0101", "0b1b:0102", "0b1b:0103", "0b1b:0104"};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class PortliftEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        const char* bin = std::getenv("FERRINAX_BIN_DIR");
        ASSERT_NE(bin, nullptr);
        bin_ = bin;
        std::filesystem::create_directories(dir_ / "root");
        std::filesystem::create_directories(dir_ / "elsewhere");
        Place("Portlift");
        Place("system/rundll32");
        // udev as a program that notes what it is asked.
        dir_.Write("udevadm", "#!/bin/sh\necho \"$*\" >> '" + (dir_ / "udevadm.calls") + "'\n");
        ::chmod((dir_ / "udevadm").c_str(), 0755);
    }

    // A file of the build's program folder, placed in the test's program folder.
    void Place(const std::string& rel) {
        const std::filesystem::path to = dir_ / ("program/" + rel);
        std::filesystem::create_directories(to.parent_path());
        std::filesystem::copy_file(bin_ + "/" + rel, to, std::filesystem::copy_options::overwrite_existing);
    }

    // Runs the program with the automation script until it ends; answers its exit code.
    int Run(const std::string& script) {
        dir_.Write("script.txt", script);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            if (std::string(*e).rfind("PLATFORM_", 0) != 0) {
                env.push_back(*e);
            }
        }
        env.push_back("PLATFORM_DISPLAY=headless");
        env.push_back("PLATFORM_AUTOMATION=" + (dir_ / "script.txt"));
        env.push_back("PLATFORM_INSTALL_ROOT=" + (dir_ / "root"));
        env.push_back("PLATFORM_INSTALL_LOG=" + (dir_ / "install.log"));
        env.push_back("PLATFORM_UDEVADM=" + (dir_ / "udevadm"));
        std::vector<char*> envp;
        for (std::string& e : env) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);

        std::string program = dir_ / "program/Portlift";
        char* argv[] = {program.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, (dir_ / "elsewhere").c_str());
        const std::string output = dir_ / "output.txt";
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = 0;
        const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            ADD_FAILURE() << "cannot start " << program;
            return -1;
        }
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    TempDir dir_;
    std::string bin_;
};

} // namespace

TEST_F(PortliftEndToEnd, InstallsTheRuleThenUpdatesEachPrinterThroughUdev) {
    Place("usb/devcon");
    Place("usb/UsbioR1.inf");
    Place("usb/60-kolvanta-ecf.rules");
    // Nothing is to come up: a box would run the script, which ends the program with code 4.
    ASSERT_EQ(Run("quit 4\n"), 0) << dir_.Read("output.txt");

    EXPECT_EQ(dir_.Read("root/etc/udev/rules.d/60-kolvanta-ecf.rules"),
              dir_.Read("program/usb/60-kolvanta-ecf.rules"));

    // The setup has finished before the first update starts; the updates run side by side.
    const std::vector<std::string> log = Lines(dir_.Read("install.log"));
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "rundll32: SETUPAPI.DLL,InstallHinfSection _Install1 132 .\\usb\\UsbioR1.inf");
    EXPECT_EQ(log[1], "rundll32: installed " + (dir_ / "root/etc/udev/rules.d/60-kolvanta-ecf.rules"));
    EXPECT_EQ(log[2], "rundll32: section [_Install1] of .\\usb\\UsbioR1.inf installed");
    EXPECT_EQ(log.size(), 3u + 2 * 5) << dir_.Read("install.log");
    const std::vector<std::string> calls = Lines(dir_.Read("udevadm.calls"));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "control --reload-rules"), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(kIds[i]);
        EXPECT_TRUE(Has(log, std::string("devcon: update .\\usb\\UsbioR1.inf ") + kIds[i]));
        EXPECT_TRUE(Has(log, std::string("devcon: udev rules reloaded; USB devices ") + kDevices[i] +
                                 " re-triggered"));
        const std::string device = kDevices[i];
        EXPECT_TRUE(Has(calls, "trigger --action=change --subsystem-match=usb --attr-match=idVendor=" +
                                   device.substr(0, 4) + " --attr-match=idProduct=" + device.substr(5)));
    }
}

TEST_F(PortliftEndToEnd, WithoutThePackageEachDevconShowsItsBoxAndTheProgramEnds) {
    // No "usb" folder beside the program: each of the five updates fails to start.
    const std::string script = R"(expect "Erro na instalação do driver USBThe specified path was not found."
screenshot ")" + (dir_ / "box.png") +
                               R"("
answer "The specified path was not found." "OK"
answer "The specified path was not found." "OK"
answer "The specified path was not found." "OK"
answer "The specified path was not found." "OK"
answer "The specified path was not found." "OK"
)";
    ASSERT_EQ(Run(script), 0) << dir_.Read("output.txt");
    EXPECT_EQ(dir_.Read("box.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
    // The setup started and failed on its own, unreported; no update started.
    const std::vector<std::string> log = Lines(dir_.Read("install.log"));
    ASSERT_EQ(log.size(), 2u) << dir_.Read("install.log");
    EXPECT_EQ(log[0], "rundll32: SETUPAPI.DLL,InstallHinfSection _Install1 132 .\\usb\\UsbioR1.inf");
    EXPECT_EQ(log[1].rfind("rundll32: cannot read the INF .\\usb\\UsbioR1.inf", 0), 0u) << log[1];
    EXPECT_FALSE(std::filesystem::exists(dir_ / "udevadm.calls"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "root/etc"));
}
