// The printer's memory as text, for people who prefer a text editor to sqlite3:
//   kolvemu-state dump [folder] > memory.txt     the whole memory, journal included
//   kolvemu-state load [folder] < memory.txt     replaces the memory with the text, in one step
// The folder is the library's base folder (default: $KOLVEMU_DIR, else the program folder). A dump
// loaded unchanged gives the same dump again. A text that is refused changes nothing; why is in
// KolvEmu.log.
#include "printer/kolvfi32/kolvemu.h"

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

namespace {

int Dump() {
    int n = KolvEmu_ReadState(nullptr, 0);
    std::string text(size_t(n) + 1, '\0');
    KolvEmu_ReadState(text.data(), n + 1);
    text.resize(size_t(n));
    if (text.empty()) {
        std::fprintf(stderr, "kolvemu-state: the memory cannot be read (see KolvEmu.log)\n");
        return 1;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int Load() {
    std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    int rc = KolvEmu_LoadState(text.data(), int(text.size()));
    if (rc != 0)
        std::fprintf(stderr, "kolvemu-state: the text is %s (see KolvEmu.log)\n",
                     rc == -2 ? "refused" : "not stored");
    return rc == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if ((mode != "dump" && mode != "load") || argc > 3) {
        std::fprintf(stderr, "usage: kolvemu-state dump|load [folder]\n");
        return 2;
    }
    if (argc == 3)
        KolvEmu_SetBaseDir(argv[2]);
    return mode == "dump" ? Dump() : Load();
}
