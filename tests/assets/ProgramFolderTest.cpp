/*
 * Checks a finished program folder: that the expected files are present and not empty, and that
 * its pictures decode at known sizes with visible contrast. File bytes go through decode_jpeg into
 * a Picture, whose pixels the tests then measure directly or through mean_luma. Paths come from a
 * few fixed names plus entries built from the model names. The last test hands decode_jpeg a
 * shortened file, so a pass elsewhere carries weight.
 */
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "tests/assets/AssetFiles.h"
#include "tools/assetgen/recipes.h"

namespace fs = std::filesystem;
using namespace assets_test;

namespace {

struct Picture {
    int width = 0, height = 0, components = 0;
    std::vector<uint8_t> pixels; // rows top first
};

// mgr must stay the first member: the error handler gets a jpeg_error_mgr pointer and casts it
// back to JpegError to reach jump.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// Decodes with libjpeg; false on any error the library reports.
bool decode_jpeg(const std::vector<uint8_t>& data, Picture& out) {
    // Zeroed so that jpeg_destroy_decompress finds nothing to free if the library fails before it
    // has set itself up.
    jpeg_decompress_struct cinfo{};
    JpegError err{};
    cinfo.err = jpeg_std_error(&err.mgr);
    // The library's own error_exit ends the process; this one returns control to the setjmp below.
    err.mgr.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); };
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    out.width = int(cinfo.output_width);
    out.height = int(cinfo.output_height);
    out.components = cinfo.output_components;
    out.pixels.assign(size_t(out.width) * size_t(out.height) * size_t(out.components), 0);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row =
            out.pixels.data() + size_t(cinfo.output_scanline) * size_t(out.width) * size_t(out.components);
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    // libjpeg treats data that ends early as a mere warning and fills in the missing part, so
    // decoding would otherwise succeed. The count turns that into a failure.
    const bool clean = err.mgr.num_warnings == 0;
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return clean;
}

// Averages over x0 to x1 - 1 and y0 to y1 - 1. The picture must have three components and the
// rectangle at least one pixel. The weights add up to 1, so the result stays within 0 to 255.
double mean_luma(const Picture& p, int x0, int y0, int x1, int y1) {
    double sum = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const uint8_t* px = &p.pixels[(size_t(y) * size_t(p.width) + size_t(x)) * 3];
            sum += 0.299 * px[0] + 0.587 * px[1] + 0.114 * px[2];
            ++n;
        }
    }
    return sum / n;
}

std::vector<std::pair<std::string, std::pair<int, int>>> pictures() {
    std::vector<std::pair<std::string, std::pair<int, int>>> list{{"Arquivos/BgPrincipal.jpg", {733, 550}},
                                                                  {"Arquivos/BG.jpg", {733, 377}}};
    for (const std::string& m : model_names()) {
        list.push_back({"Modelos/" + m + ".jpg", {120, 120}});
    }
    return list;
}

} // namespace

TEST(ProgramFolder, HoldsEveryFileTheUtilityOpens) {
    const fs::path bin = program_folder();
    ASSERT_FALSE(bin.empty()) << "FERRINAX_BIN_DIR is not set";
    std::vector<std::string> files{"Arquivos/BgPrincipal.jpg", "Arquivos/BG.jpg", "Arquivos/Ecfcom.avi",
                                   "Registra.bat", "Ferrinax.chm"};
    const auto models = model_names();
    ASSERT_EQ(models.size(), 10u);
    for (const std::string& m : models) {
        files.push_back("Modelos/" + m + ".jpg");
        files.push_back("Modelos/" + m + ".wav");
    }
    for (const std::string& f : files) {
        EXPECT_TRUE(fs::is_regular_file(bin / f)) << f;
        // file_size throws for a missing file, so 0 stands in and the loop goes on to report the
        // other files.
        EXPECT_GT(fs::exists(bin / f) ? fs::file_size(bin / f) : 0, 0u) << f;
    }
    EXPECT_TRUE(fs::is_directory(bin / "Relatorios"));
}

TEST(ProgramFolder, PicturesDecodeAsJpegAtTheirSizes) {
    for (const auto& [file, size] : pictures()) {
        SCOPED_TRACE(file);
        Picture p;
        // Must stop here on failure: the contrast check below dereferences iterators into
        // p.pixels, which may be empty.
        ASSERT_TRUE(decode_jpeg(read_file(program_folder() / file), p));
        EXPECT_EQ(p.width, size.first);
        EXPECT_EQ(p.height, size.second);
        EXPECT_EQ(p.components, 3);
        // A picture of one flat colour means the drawing went wrong.
        const auto [lo, hi] = std::minmax_element(p.pixels.begin(), p.pixels.end());
        EXPECT_GT(int(*hi) - int(*lo), 100);
    }
}

TEST(ProgramFolder, ThermalAndMatrixModelsAreDrawnDifferently) {
    // The thermal drawing has a dark body where the matrix drawing has a light one.
    const auto models =
        assetgen::load_models(std::string(FERRINAX_ASSETS_SOURCE_DIR) + "/recipes/models.txt");
    for (const auto& m : models) {
        SCOPED_TRACE(m.name);
        Picture p;
        ASSERT_TRUE(decode_jpeg(read_file(program_folder() / "Modelos" / (m.name + ".jpg")), p));
        // A block of 60 by 16 pixels. The limits of 110 and 150 leave a gap, so a mid-grey body
        // fails for either family.
        const double body = mean_luma(p, 30, 76, 90, 92);
        if (m.family == assetgen::Family::Thermal) {
            EXPECT_LT(body, 110);
        } else {
            EXPECT_GT(body, 150);
        }
    }
}

TEST(ProgramFolder, CorruptJpegIsRejectedByTheDecoderUsedHere) {
    // Guards the check above: a decoder that accepted anything would make it meaningless.
    std::vector<uint8_t> data = read_file(program_folder() / "Arquivos/BG.jpg");
    ASSERT_GT(data.size(), 100u);
    data.resize(data.size() / 2);
    Picture p;
    EXPECT_FALSE(decode_jpeg(data, p));
}
