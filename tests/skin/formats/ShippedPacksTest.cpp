// The packs the skin packer makes, read by the pack reader: every entry as the folder has it, and every
// PNG of the skins decoded as libpng decodes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/rtl/SysUtils.h"
#include "skin/core/acSkinPack.h"
#include "skin/render/acPNG.h"
#include "tests/skin/formats/PngFiles.h"
#include "tests/skin/kit/PackWriter.h"

namespace {

namespace fs = std::filesystem;
using skin::testkit::ContentOf;

// Checks real skin packs against the folders they were made from, byte for byte. CheckPack loads a
// pack, compares the options and each image entry with the file of the same name, then hands the
// bytes of each PNG to ExpectSameAsLibpng, which compares the decoder's pixels with a reference
// decode. Both tests differ only in the pack and folder they pass.
std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The decoder's bitmap against libpng's plain decode, for the 8-bit RGB(A) images skins are drawn in.
void ExpectSameAsLibpng(const std::string& png) {
    auto stream = skin::testkit::StreamOf(png);
    skin::TPNGGraphic g;
    g.LoadFromStream(*stream);
    const pngtest::Decoded ref = pngtest::Reference(png);
    ASSERT_EQ(g.Width(), int(ref.width));
    ASSERT_EQ(g.Height(), int(ref.height));
    // Other depths, palette or grey images, and images with the gamma option set are compared by
    // size only, as their scan lines need not hold the file's plain samples.
    if (ref.depth != 8 || (ref.colourType != 2 && ref.colourType != 6) ||
        (g.ImageProperties().Options & skin::TPNGImageProperties::ioGamma))
        return;
    const int n = ref.colourType == 6 ? 4 : 3;
    for (uint32_t y = 0; y < ref.height; ++y) {
        const uint8_t* r = ref.rows.data() + size_t(y) * ref.rowBytes;
        const auto* line = static_cast<const uint8_t*>(g.ScanLine(int(y)));
        for (uint32_t x = 0; x < ref.width; ++x) {
            // The reference rows are RGB(A) while the bitmap's are BGR(A), so bytes 0 and 2 are
            // compared crosswise. With n = 3, pixel 2 starts at byte 6 in both.
            const uint8_t* s = r + n * x;
            const uint8_t* t = line + n * x;
            ASSERT_TRUE(t[0] == s[2] && t[1] == s[1] && t[2] == s[0] && (n == 3 || t[3] == s[3]))
                << x << "," << y;
        }
    }
}

void CheckPack(const fs::path& asz, const fs::path& folder) {
    ASSERT_TRUE(fs::exists(asz)) << asz;
    std::unique_ptr<skin::TacSkinConvertor> convertor;
    skin::LoadPackedSkinFile(asz.string(), convertor, true);
    ASSERT_TRUE(convertor);
    ASSERT_TRUE(convertor->Options);
    EXPECT_EQ(ContentOf(*convertor->Options), FileBytes(folder / "Options.dat"));
    // The options are held apart from the images, so Options.dat is left out of the count.
    // Matching totals also reveal a file the pack lacks, which the loop over the entries could not
    // notice.
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().filename() != "Options.dat")
            ++files;
    EXPECT_EQ(size_t(convertor->ImageCount), files);
    int pngs = 0;
    for (const auto& item : convertor->ImageItems) {
        SCOPED_TRACE(item.FileName);
        const std::string bytes = ContentOf(*item.Data);
        EXPECT_EQ(bytes, FileBytes(folder / item.FileName));
        if (vcl::UpperCase(vcl::ExtractFileExt(item.FileName)) == ".PNG") {
            ++pngs;
            // A fatal assertion leaves only the helper it is in; this wrapper makes CheckPack stop
            // too.
            ASSERT_NO_FATAL_FAILURE(ExpectSameAsLibpng(bytes));
        }
    }
    // Without this, a pack with no PNG would pass and no pixel would have been compared.
    EXPECT_GT(pngs, 0);
}

TEST(ShippedPacks, TheTestSkinReadsAsItsFolder) {
    CheckPack(TESTSKIN_ASZ, TESTSKIN_DIR);
}

TEST(ShippedPacks, TheFrogReadsAsItsFolder) {
    CheckPack(THEFROG_ASZ, THEFROG_DIR);
}

} // namespace
