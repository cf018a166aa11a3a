#pragma once
// What the tests of the program folder's files share: where the folder is, reading files, RIFF chunks.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace assets_test {

inline std::filesystem::path program_folder() {
    const char* dir = std::getenv("FERRINAX_BIN_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::path();
}

inline std::vector<uint8_t> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    return at + 4 <= b.size() ? uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                                    uint32_t(b[at + 3]) << 24
                              : 0;
}
inline uint16_t u16(const std::vector<uint8_t>& b, size_t at) {
    return at + 2 <= b.size() ? uint16_t(b[at] | b[at + 1] << 8) : 0;
}
inline std::string fourcc(const std::vector<uint8_t>& b, size_t at) {
    return at + 4 <= b.size()
               ? std::string(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at) + 4)
               : std::string();
}

// One RIFF chunk: its id, the list type for RIFF/LIST, and where its data lies (after the list type).
struct Chunk {
    std::string id, type;
    size_t data, size;
};

// The chunks between begin and end; a chunk that runs past end fails the test and ends the walk.
inline std::vector<Chunk> chunks(const std::vector<uint8_t>& b, size_t begin, size_t end) {
    std::vector<Chunk> out;
    for (size_t at = begin; at + 8 <= end;) {
        Chunk c{fourcc(b, at), "", at + 8, u32(b, at + 4)};
        if (c.size > end - c.data) {
            ADD_FAILURE() << "chunk " << c.id << " at " << at << " runs past its parent";
            break;
        }
        if (c.id == "RIFF" || c.id == "LIST") {
            c.type = fourcc(b, c.data);
            c.data += 4;
            c.size -= 4;
        }
        out.push_back(c);
        at = c.data + c.size + (c.size % 2);
    }
    return out;
}

inline const Chunk* find(const std::vector<Chunk>& list, const std::string& id,
                         const std::string& type = "") {
    for (const Chunk& c : list) {
        if (c.id == id && c.type == type) {
            return &c;
        }
    }
    return nullptr;
}

// Model names from the recipe the build used.
inline std::vector<std::string> model_names() {
    std::ifstream in(std::string(FERRINAX_ASSETS_SOURCE_DIR) + "/recipes/models.txt");
    std::vector<std::string> names;
    std::string line;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        const auto start = line.find_first_not_of(" \t");
        if (start != std::string::npos) {
            names.push_back(line.substr(start, line.find_first_of(" \t", start) - start));
        }
    }
    return names;
}

} // namespace assets_test
