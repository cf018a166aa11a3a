// skinpack: packs a folder skin into one ".asz" file, lists one, or unpacks it into a folder.
//   skinpack pack <skin folder> <file.asz>
//   skinpack list <file.asz>            one line per entry: name, unpacked size
//   skinpack unpack <file.asz> <folder>

#include <iostream>

#include "tools/skinpack/skinpack.h"

int main(int argc, char** argv) {
    using namespace skinpack;
    try {
        const std::string mode = argc > 1 ? argv[1] : "";
        if (mode == "pack" && argc == 4) {
            write_file(argv[3], pack(read_folder(argv[2])));
        } else if (mode == "list" && argc == 3) {
            for (const Entry& e : unpack(read_file(argv[2]))) {
                std::cout << e.name << '\t' << e.data.size() << '\n';
            }
        } else if (mode == "unpack" && argc == 4) {
            write_folder(unpack(read_file(argv[2])), argv[3]);
        } else {
            std::cerr << "usage: skinpack pack <skin folder> <file.asz>\n"
                         "       skinpack list <file.asz>\n"
                         "       skinpack unpack <file.asz> <folder>\n";
            return 2;
        }
    } catch (const std::exception& e) {
        std::cerr << "skinpack: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
