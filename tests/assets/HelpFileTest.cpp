/*
 * Reads the built Ferrinax.chm with assetgen's own CHM code and checks that its directory holds
 * the pages named in the help project, that normalizing it again changes nothing, and that damaged
 * copies are refused with a runtime_error.
 */
#include <algorithm>
#include <set>
#include <stdexcept>

#include "tests/assets/AssetFiles.h"
#include "tools/assetgen/chm.h"

using namespace assets_test;

namespace {

// The files the help project lists under [FILES].
std::vector<std::string> project_files() {
    std::ifstream in(std::string(FERRINAX_ASSETS_SOURCE_DIR) + "/help/Ferrinax.hhp");
    std::vector<std::string> files;
    bool in_files = false;
    std::string line;
    while (std::getline(in, line)) {
        // getline may leave the carriage return of a CRLF file, and "[FILES]" would then not
        // match.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty() && line.front() == '[') {
            // The next section header switches the collecting off again.
            in_files = line == "[FILES]";
        } else if (in_files && !line.empty()) {
            files.push_back(line);
        }
    }
    return files;
}

} // namespace

TEST(HelpFile, DirectoryListsEveryPage) {
    const auto chm = read_file(program_folder() / "Ferrinax.chm");
    ASSERT_GE(chm.size(), 0x60u);
    EXPECT_EQ(fourcc(chm, 0), "ITSF");
    std::set<std::string> names;
    for (const auto& e : assetgen::chm_directory(chm)) {
        names.insert(e.name);
    }
    const auto files = project_files();
    // An unreadable project gives an empty list, with which the loop below would pass unnoticed.
    ASSERT_GE(files.size(), 10u);
    for (const std::string& f : files) {
        EXPECT_TRUE(names.count("/" + f)) << f;
    }
    EXPECT_TRUE(names.count("/#SYSTEM"));
    EXPECT_TRUE(names.count("/Ferrinax.hhc"));
}

TEST(HelpFile, CarriesNoBuildTime) {
    const auto chm = read_file(program_folder() / "Ferrinax.chm");
    ASSERT_GE(chm.size(), 0x60u);
    EXPECT_EQ(u32(chm, 0x10), 0u);
    auto again = chm;
    assetgen::normalize_chm(again);
    EXPECT_EQ(again, chm);
}

TEST(HelpFile, DamagedFilesAreRefusedWithoutReadingOutsideThem) {
    const auto chm = read_file(program_folder() / "Ferrinax.chm");
    ASSERT_GE(chm.size(), 0x200u);
    struct Damage {
        const char* name;
        void (*apply)(std::vector<uint8_t>&);
    };
    // 0x7F goes into the highest byte of a little-endian field, making the number huge yet still
    // positive when read as signed.
    const Damage damages[] = {
        {"empty", [](std::vector<uint8_t>& f) { f.clear(); }},
        {"cut inside the header", [](std::vector<uint8_t>& f) { f.resize(0x40); }},
        {"cut inside the directory", [](std::vector<uint8_t>& f) { f.resize(0x100); }},
        {"directory offset past the end", [](std::vector<uint8_t>& f) { f[0x4F] = 0x7F; }},
        {"huge chunk size", [](std::vector<uint8_t>& f) { f[0x78 + 0x13] = 0x7F; }},
        {"huge chunk count", [](std::vector<uint8_t>& f) { f[0x78 + 0x2F] = 0x7F; }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        auto f = chm;
        d.apply(f);
        EXPECT_THROW(assetgen::normalize_chm(f), std::runtime_error);
    }
    // Every name length in the first listing chunk made enormous: refused, never read past the chunk.
    auto f = chm;
    const uint32_t header = u32(chm, 0x78 + 8);
    // The first listing chunk follows the directory header, and its entries start after 20 bytes
    // of its own.
    const size_t entries = 0x78 + header + 20;
    // Lengths are stored seven bits to a byte, the top bit saying that another follows. Two 0xFF
    // bytes already stand for 16383, and the third still adds to it.
    f[entries] = 0xFF;
    f[entries + 1] = 0xFF;
    EXPECT_THROW(assetgen::chm_directory(f), std::runtime_error);
}
