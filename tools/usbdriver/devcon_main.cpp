// devcon: the driver package's device console (see Package.h).
#include <iostream>

#include "tools/usbdriver/Package.h"

int main(int argc, char** argv) {
    return usbdriver::Devcon(std::vector<std::string>(argv + 1, argv + argc),
                             usbdriver::Environment::FromProcess(), std::cout, std::cerr);
}
