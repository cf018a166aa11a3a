// The program's arguments as the run-time library reads them. The arguments are the process's own argv
// (argv[0] first) unless a test replaces them; the kernel's GetCommandLineA answers from the same list.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/AnsiString.h"

namespace vcl {

// The index-th argument, 0 being the program; an empty string past the last one.
AnsiString ParamStr(int Index);
// The number of arguments after the program's name.
int ParamCount();

// For tests: replaces the arguments with those of a Windows command line, split as ParamStr splits one:
// blanks separate arguments, double quotes group blanks and are dropped, there is no escape character
// (`prog "a b" c""d` gives "prog", "a b", "cd").
void SetCommandLineForTesting(const AnsiString& CommandLine);

} // namespace vcl

namespace platform::rtl {

// The argument list itself, read from /proc/self/cmdline (as Windows-1252) on first use.
std::vector<std::string> CommandLineArgs();
void SetCommandLineArgs(std::vector<std::string> args);
// The same split as SetCommandLineForTesting.
std::vector<std::string> SplitCommandLine(const std::string& line);

} // namespace platform::rtl
