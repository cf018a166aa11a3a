#pragma once
// The help compiler stamps the build time into the file; clearing it makes the help file the same bytes on
// every build.

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct ChmEntry {
    std::string name;
    uint64_t section, offset, length;
};

// The directory listing of a compiled help file. Throws std::runtime_error on a malformed file.
std::vector<ChmEntry> chm_directory(const std::vector<uint8_t>& file);

// Clears the time stamps of the file header and of the "#SYSTEM" records.
void normalize_chm(std::vector<uint8_t>& file);

} // namespace assetgen
