// The automation channel: a script that drives a real program from outside, as a tester would. When
// PLATFORM_AUTOMATION names a script file, the platform runs it in the program's user-interface
// thread, one step each time the program is idle (modal loops included). A failed step writes its
// reason to stderr and ends the program with exit code 3. The format is in docs/automation.md.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::display::automation {

struct Step {
    int line = 0;
    std::string verb;
    // Windows-1252 text; file paths stay as written.
    std::vector<std::string> args;
};

// Reads a script (UTF-8, or Windows-1252 when it is not valid UTF-8). False with "line N: reason" when
// a line is not a valid step.
bool Parse(const std::string& text, std::vector<Step>& steps, std::string& error);

class Runner {
public:
    struct Hooks {
        // A step failed: `reason` is "line N: ...". The default writes it to stderr and ends the
        // process with exit code 3.
        std::function<void(const std::string& reason)> fail;
        // `quit` ran. The default ends the process with the code.
        std::function<void(int code)> quit;
    };
    // Relative paths in the script are taken from `baseDir`.
    Runner(std::vector<Step> steps, std::string baseDir, Hooks hooks = {});
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // Installs the runner as the message loop's idle handler.
    void Attach();
    // One idle moment: answers a dialog a pending responder is waiting for, or runs (or goes on waiting
    // in) the next step.
    void OnIdle();
    // Every step ran (responders may still be pending).
    bool Finished() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

// Starts the channel when PLATFORM_AUTOMATION is set (once; the display does it when it starts). A
// script that cannot be read or parsed ends the program with exit code 3.
void StartFromEnvironment();

} // namespace platform::display::automation
