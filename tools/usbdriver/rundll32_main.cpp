// RUNDLL32: the platform's stand-in for the system program that runs an entry point of a system library;
// here only the setup library's InstallHinfSection (see Package.h).
#include <iostream>

#include "tools/usbdriver/Package.h"

int main(int argc, char** argv) {
    return usbdriver::RunDll32(std::vector<std::string>(argv + 1, argv + argc),
                               usbdriver::Environment::FromProcess(), std::cout, std::cerr);
}
