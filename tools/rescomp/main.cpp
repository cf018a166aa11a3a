// rescomp MANIFEST OUTPUT.cpp [DEPFILE]: compiles the resources a manifest lists into a C++ source that
// registers them at start-up. Errors name the file and line and end the build.
#include <cstdio>
#include <fstream>

#include "tools/rescomp/rescomp.h"

namespace {

bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::path temp = path;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out.flush())
            return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    return !ec;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: rescomp MANIFEST OUTPUT.cpp [DEPFILE]\n");
        return 2;
    }
    const std::filesystem::path manifest = argv[1], output = argv[2];
    try {
        rescomp::Compiled compiled = rescomp::CompileManifest(manifest);
        if (!WriteFile(output, rescomp::GenerateSource(compiled.resources, manifest.filename().string()))) {
            std::fprintf(stderr, "rescomp: cannot write %s\n", output.string().c_str());
            return 1;
        }
        if (argc == 4 && !WriteFile(argv[3], rescomp::GenerateDepfile(output, compiled.inputs))) {
            std::fprintf(stderr, "rescomp: cannot write %s\n", argv[3]);
            return 1;
        }
    } catch (const rescomp::Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rescomp: %s\n", e.what());
        return 1;
    }
    return 0;
}
