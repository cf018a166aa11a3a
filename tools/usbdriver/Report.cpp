/*
 * Builds each message once as "program: text", writes it to the output or error stream, then
 * passes the same line to the log. The settings are read separately, from environment variables.
 */
#include "tools/usbdriver/Report.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace usbdriver {

// Both streams are kept by reference, so they must outlive the Report.
Report::Report(std::string program, std::ostream& out, std::ostream& err, std::string logFile)
    : program_(std::move(program)), out_(out), err_(err), logFile_(std::move(logFile)) {}

void Report::Say(const std::string& text) {
    const std::string line = program_ + ": " + text;
    out_ << line << '\n';
    out_.flush();
    Log(line);
}

int Report::Fail(const std::string& text, int exitCode) {
    const std::string line = program_ + ": " + text;
    err_ << line << '\n';
    err_.flush();
    Log(line);
    return exitCode;
}

void Report::Log(const std::string& line) {
    if (logFile_.empty()) {
        return;
    }
    // One write of the whole line in append mode: lines of programs running side by side never mix.
    const int fd = ::open(logFile_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        // Written straight to the error stream: going through Fail would call Log again and
        // recurse. The caller's exit code stays unchanged.
        err_ << program_ << ": cannot write the log " << logFile_ << '\n';
        return;
    }
    const std::string data = line + '\n';
    [[maybe_unused]] ssize_t n = ::write(fd, data.data(), data.size());
    ::close(fd);
}

Environment Environment::FromProcess() {
    Environment env;
    // An empty value counts as unset and leaves the root at "/".
    if (const char* root = std::getenv("PLATFORM_INSTALL_ROOT"); root && *root) {
        env.root = root;
    }
    if (const char* log = std::getenv("PLATFORM_INSTALL_LOG")) {
        env.logFile = log;
    }
    if (const char* udevadm = std::getenv("PLATFORM_UDEVADM")) {
        // The flag alone tells a variable set to empty from an unset one, as udevadm is empty in
        // both cases.
        env.udevadmGiven = true;
        env.udevadm = udevadm;
    }
    return env;
}

} // namespace usbdriver
