/*
 * Keeps one process-wide argument list behind a mutex and answers ParamStr and ParamCount from it.
 * The first CommandLineArgs call fills the list from /proc/self/cmdline, unless SetCommandLineArgs
 * has stored one before. SetCommandLineForTesting takes that second way, with a command line split
 * into arguments.
 */
#include "platform/rtl/CommandLine.h"

#include <fstream>
#include <iterator>
#include <mutex>

namespace {

struct Args {
    std::mutex lock;
    // Kept apart from the list, since an empty replacement list must not trigger a read of the
    // process arguments.
    bool read = false;
    std::vector<std::string> list;
};

Args& State() {
    static Args a;
    return a;
}

std::vector<std::string> ReadProcessArgs() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> out;
    size_t start = 0;
    // The NUL after the last argument adds no empty entry: for prog and x the text has 7 bytes,
    // start goes 0, 5, 7 and the loop ends.
    while (start < all.size()) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos) {
            end = all.size();
        }
        out.push_back(vcl::Utf8ToAnsi(all.substr(start, end - start)));
        start = end + 1;
    }
    return out;
}

bool IsBlank(char c) {
    // Without the cast, a signed char from 0x80 up would be negative and count as a blank.
    return static_cast<unsigned char>(c) <= ' ';
}

} // namespace

namespace platform::rtl {

std::vector<std::string> CommandLineArgs() {
    Args& a = State();
    std::lock_guard<std::mutex> guard(a.lock);
    if (!a.read) {
        a.list = ReadProcessArgs();
        a.read = true;
    }
    return a.list;
}

void SetCommandLineArgs(std::vector<std::string> args) {
    Args& a = State();
    std::lock_guard<std::mutex> guard(a.lock);
    a.list = std::move(args);
    a.read = true;
}

std::vector<std::string> SplitCommandLine(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i])) {
            ++i;
        }
        if (i == line.size()) {
            break;
        }
        std::string arg;
        bool quoted = false;
        // An empty pair of quotes still yields an empty argument; an unclosed quote runs to the
        // end of the line.
        for (; i < line.size() && (quoted || !IsBlank(line[i])); ++i) {
            if (line[i] == '"') {
                quoted = !quoted;
            } else {
                arg += line[i];
            }
        }
        out.push_back(std::move(arg));
    }
    return out;
}

} // namespace platform::rtl

namespace vcl {

AnsiString ParamStr(int Index) {
    std::vector<std::string> args = platform::rtl::CommandLineArgs();
    if (Index < 0 || Index >= static_cast<int>(args.size())) {
        return AnsiString();
    }
    return args[static_cast<size_t>(Index)];
}

int ParamCount() {
    int n = static_cast<int>(platform::rtl::CommandLineArgs().size());
    // An empty list gives 0, not -1.
    return n > 0 ? n - 1 : 0;
}

void SetCommandLineForTesting(const AnsiString& CommandLine) {
    platform::rtl::SetCommandLineArgs(platform::rtl::SplitCommandLine(CommandLine));
}

} // namespace vcl
