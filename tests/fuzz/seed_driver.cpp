// Runs a fuzz target over every file of its seed corpus, so that the seeds are an ordinary test in
// builds without libFuzzer.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Declared here and defined by the one target linked with this driver, so the same main serves
// them all.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s corpus-folder-or-file...\n", argv[0]);
        return 2;
    }
    size_t count = 0;
    for (int i = 1; i < argc; ++i) {
        std::vector<std::filesystem::path> files;
        if (std::filesystem::is_directory(argv[i])) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[i]))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
        } else {
            files.emplace_back(argv[i]);
        }
        for (const auto& file : files) {
            std::ifstream in(file, std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
            // An empty seed arrives with size 0 and a pointer that may be null. The result is
            // ignored because a target fails by aborting or trapping; that ends the whole process,
            // and the seeds after it do not run.
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            ++count;
        }
    }
    // A wrong or empty folder must not pass as a test that ran nothing.
    if (count == 0) {
        std::fprintf(stderr, "no seed files\n");
        return 1;
    }
    std::printf("%zu seeds run\n", count);
    return 0;
}
