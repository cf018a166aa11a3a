// What the driver package's programs say: each line goes to the program's output (or its error output)
// and, when a log file is named, is appended to it whole, so that several programs started one after the
// other may share one log.
#pragma once

#include <ostream>
#include <string>

namespace usbdriver {

class Report {
public:
    // `program` prefixes every line ("rundll32", "devcon"); `logFile` may be empty.
    Report(std::string program, std::ostream& out, std::ostream& err, std::string logFile);

    void Say(const std::string& text);
    // Says the text as an error; answers `exitCode` so that callers can `return report.Fail(...)`.
    int Fail(const std::string& text, int exitCode);

private:
    void Log(const std::string& line);

    std::string program_;
    std::ostream& out_;
    std::ostream& err_;
    std::string logFile_;
};

// The settings the programs take from the environment.
struct Environment {
    std::string root = "/"; // PLATFORM_INSTALL_ROOT: where the installed files go (a Linux folder)
    std::string logFile;    // PLATFORM_INSTALL_LOG
    // PLATFORM_UDEVADM: set, the udev control program to run (empty: udev is absent); unset, udevadm is
    // looked for on PATH and udev counts as present when its control socket exists.
    bool udevadmGiven = false;
    std::string udevadm;

    static Environment FromProcess();
};

} // namespace usbdriver
