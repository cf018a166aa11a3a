// The resource compiler: turns the files a manifest lists into a C++ source that registers them in the
// program's resource table (platform/rtl/Resources.h). The formats are described in docs/resources.md.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rescomp {

// A mistake in an input file, with the place it was found ("file:line: message").
class Error : public std::runtime_error {
public:
    Error(const std::filesystem::path& file, int line, const std::string& message);
};

struct Resource {
    std::string type; // upper case ("DFM", "PNG", ...)
    std::string name; // Windows-1252; numeric identifiers as "#123"
    std::vector<unsigned char> bytes;
};

struct Compiled {
    std::vector<Resource> resources;
    // Every file read, the manifest first: the output depends on them.
    std::vector<std::filesystem::path> inputs;
};

// Reads the manifest and every file it lists (relative to the manifest's folder) and checks them.
Compiled CompileManifest(const std::filesystem::path& manifest);

// One resource per line `id "text"`: STRING resources named "#id" holding the text in Windows-1252.
std::vector<Resource> CompileStringTable(std::string_view source, const std::filesystem::path& file);

// The dialog description compiled to the classic DLGTEMPLATE layout.
std::vector<unsigned char> CompileDialog(std::string_view source, const std::filesystem::path& file);

// The C++ source that registers the resources when the program starts.
std::string GenerateSource(const std::vector<Resource>& resources, const std::string& origin);

// A make-style dependency file: `output` depends on every input.
std::string GenerateDepfile(const std::filesystem::path& output,
                            const std::vector<std::filesystem::path>& inputs);

} // namespace rescomp
