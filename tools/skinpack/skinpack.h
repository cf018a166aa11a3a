#pragma once
// Packed skins: "ASzf", the entry count, then per entry the name length, the name, the unpacked size and
// one zlib stream; all numbers 32-bit little-endian. The packer writes "Options.dat" first and the other
// files in byte order of their names, each at the highest compression, so a folder always packs to the
// same bytes.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace skinpack {

struct Entry {
    std::string name; // the file name as stored, in the ANSI code page
    std::vector<uint8_t> data;
};

struct PackError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::vector<uint8_t> pack(const std::vector<Entry>& entries);

// Reads every entry back. Refuses (PackError) a wrong magic, a negative or impossible count or length,
// data that ends early, a stream that does not inflate to exactly its stated size, and bytes left over.
std::vector<Entry> unpack(const std::vector<uint8_t>& packed);

// The files of a skin folder in packing order. A folder without "Options.dat", or with a subfolder,
// is not a skin folder.
std::vector<Entry> read_folder(const std::filesystem::path& folder);

// Writes the entries as files of `folder`. Names that would leave the folder (a path separator, "..",
// a drive) or repeat another entry's name are refused before anything is written.
void write_folder(const std::vector<Entry>& entries, const std::filesystem::path& folder);

std::vector<uint8_t> read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

} // namespace skinpack
