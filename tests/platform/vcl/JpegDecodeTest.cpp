// JPEG images decoded straight into their bitmap's rows (grey, colour and CMYK files), and the cache that
// answers an unchanged file loaded again.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// clang-format off
#include <jpeglib.h>
// clang-format on

#include "platform/vcl/Jpeg.h"
#include "tests/platform/vcl/VclFixture.h"

using namespace vcl;

namespace {

// A JPEG of 19 x 7 pixels (odd, so rows carry padding) with `components` samples of each pixel from
// `sample(x, y, c)`, in the colour space that many components mean.
std::vector<uint8_t> MakeJpeg(int components, const std::function<int(int, int, int)>& sample) {
    const int w = 19, h = 7;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = w;
    cinfo.image_height = h;
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    for (int c = 0; c < cinfo.num_components; ++c) // no subsampling: every pixel keeps its colour
        cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(size_t(w) * size_t(components));
    while (cinfo.next_scanline < cinfo.image_height) {
        int y = int(cinfo.next_scanline);
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < components; ++c)
                row[size_t(x * components + c)] = JSAMPLE(sample(x, y, c));
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// Each pixel's B, G, R as the decoded bitmap holds them.
std::vector<uint8_t> Pixels(TJPEGImage& jpeg) {
    TBitmap bmp;
    bmp.Assign(&jpeg);
    bmp.SetPixelFormat(pf24bit);
    std::vector<uint8_t> out;
    for (int y = 0; y < bmp.Height(); ++y) {
        const auto* row = static_cast<const uint8_t*>(bmp.ScanLine(y));
        out.insert(out.end(), row, row + size_t(bmp.Width()) * 3);
    }
    return out;
}

bool Near(int a, int b) {
    return a - b <= 3 && b - a <= 3;
}

class JpegDecode : public vcltest::VclTest {
protected:
    void SetUp() override {
        VclTest::SetUp();
        dir = std::filesystem::temp_directory_path() / ("vcl_jpeg_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        VclTest::TearDown();
    }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
        return path;
    }
    std::filesystem::path dir;
};

} // namespace

TEST_F(JpegDecode, GreyColourAndCmykFilesBecomeBgrRowsWithTheGreyOptionApplied) {
    struct Case {
        const char* name;
        int components;
        bool grey; // the image's Grayscale option
        // expected B, G, R of pixel (x, y)
        std::function<void(int, int, int&, int&, int&)> expect;
    };
    auto ramp = [](int x, int y) { return 40 + x * 9 + y * 3; };
    const Case cases[] = {
        {"grey file", 1, false, [&](int x, int y, int& b, int& g, int& r) { b = g = r = ramp(x, y); }},
        {"colour file", 3, false,
         [&](int x, int y, int& b, int& g, int& r) {
             r = ramp(x, y);
             g = 200 - x * 5;
             b = 30 + y * 20;
         }},
        {"colour file shown grey", 3, true,
         [&](int x, int y, int& b, int& g, int& r) {
             b = g = r = (ramp(x, y) * 77 + (200 - x * 5) * 151 + (30 + y * 20) * 28) >> 8;
         }},
        // Inverted CMYK, as Adobe writes it: the channels hold 255 - ink, scaled by the K channel.
        {"CMYK file", 4, false,
         [&](int x, int y, int& b, int& g, int& r) {
             r = ramp(x, y) * 200 / 255;
             g = (200 - x * 5) * 200 / 255;
             b = (30 + y * 20) * 200 / 255;
         }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file = MakeJpeg(c.components, [&](int x, int y, int ch) {
            if (c.components == 1)
                return ramp(x, y);
            return ch == 0 ? ramp(x, y) : ch == 1 ? 200 - x * 5 : ch == 2 ? 30 + y * 20 : 200;
        });
        TMemoryStream s;
        s.WriteBuffer(file.data(), int32_t(file.size()));
        s.SetPosition(0);
        TJPEGImage jpeg;
        jpeg.SetGrayscale(c.grey);
        jpeg.LoadFromStream(s);
        std::vector<uint8_t> px = Pixels(jpeg);
        ASSERT_EQ(px.size(), size_t(19 * 7 * 3)) << c.name;
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 19; ++x) {
                int b, g, r;
                c.expect(x, y, b, g, r);
                const uint8_t* p = px.data() + size_t(y * 19 + x) * 3;
                ASSERT_TRUE(Near(p[0], b) && Near(p[1], g) && Near(p[2], r))
                    << c.name << " at " << x << "," << y << ": " << int(p[0]) << " " << int(p[1]) << " "
                    << int(p[2]) << " against " << b << " " << g << " " << r;
            }
    }
}

TEST_F(JpegDecode, AnUnchangedFileIsAnsweredFromTheCacheAndAChangedOneIsReadAgain) {
    auto red = MakeJpeg(3, [](int, int, int ch) { return ch == 0 ? 250 : 5; });
    auto blue = MakeJpeg(3, [](int, int, int ch) { return ch == 2 ? 250 : 5; });
    std::string path = Write("bg.jpg", red);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);

    TJPEGImage first;
    first.LoadFromFile(path.c_str());
    std::vector<uint8_t> redPixels = Pixels(first);
    ASSERT_TRUE(Near(redPixels[2], 250) && Near(redPixels[0], 5));

    // Other bytes under the same size and modification time: the cached picture answers.
    std::vector<uint8_t> garbage(red.size(), 0x5A);
    Write("bg.jpg", garbage);
    timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    TJPEGImage again;
    again.LoadFromFile(path.c_str());
    EXPECT_EQ(Pixels(again), redPixels);
    // Another scale still decodes the cached bytes.
    TJPEGImage half;
    half.SetScale(jsHalf);
    half.LoadFromFile(path.c_str());
    EXPECT_EQ(half.Width(), 10);
    EXPECT_EQ(Pixels(half).size(), size_t(10 * 4 * 3));

    // A new picture (a new modification time) is read and decoded again.
    Write("bg.jpg", blue);
    times[1].tv_sec += 5;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    TJPEGImage changed;
    changed.LoadFromFile(path.c_str());
    std::vector<uint8_t> bluePixels = Pixels(changed);
    EXPECT_TRUE(Near(bluePixels[0], 250) && Near(bluePixels[2], 5));

    // A picture drawn on after loading keeps its change to itself.
    TJPEGImage third;
    third.LoadFromFile(path.c_str());
    TBitmap bmp;
    bmp.Assign(&third);
    bmp.Canvas()->SetPixels(0, 0, clLime);
    TJPEGImage fourth;
    fourth.LoadFromFile(path.c_str());
    EXPECT_EQ(Pixels(fourth), bluePixels);
}

TEST_F(JpegDecode, AFileThatIsNotAPictureStillRaisesEveryTime) {
    std::string path = Write("bad.jpg", std::vector<uint8_t>(64, 0x11));
    for (int i = 0; i < 2; ++i) {
        TJPEGImage jpeg;
        EXPECT_THROW(jpeg.LoadFromFile(path.c_str()), EJPEG);
    }
}
