/*
 * Builds small AVI files in memory with Build from a Spec, decodes them with platform::avi::Read,
 * and compares the resulting pixels, sizes, timing or error text. Each expected picture is listed
 * from its top row down, whatever the order of the stored rows. Refusals are checked through a
 * table in which a case names the exact error text, so rewording a message in the reader breaks
 * this test. The last test reads a real animation from the built program folder and is skipped
 * where that folder is absent.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/win32/controls/commctrl.h"
#include "tests/platform/controls/AviBuilder.h"

using namespace avitest;

namespace {

// Uses EXPECT because gtest's ASSERT macros need a function returning void; after a failed read
// the test goes on with whatever clip was left, and the reader's error text is in the failure
// output.
platform::avi::Clip ReadOk(const std::vector<uint8_t>& bytes) {
    platform::avi::Clip clip;
    std::string error;
    EXPECT_TRUE(platform::avi::Read(bytes.data(), bytes.size(), clip, error)) << error;
    return clip;
}

// In the order of the palette indices the frames use: 0 red, 1 green, 2 blue, 3 white. The RLE
// pair 1, 3 therefore means one white pixel.
const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};

} // namespace

TEST(AviReader, DecodesRle8AndUncompressedFramesWithTheirRowOrder) {
    // RLE8, bottom-up: the first stored row is the picture's bottom row.
    Spec rle;
    rle.width = 2;
    // The pairs read: 2, 1 paints two greens; 0, 0 ends the row; 1, 0 and 1, 3 paint red and
    // white; 0, 1 ends the picture.
    rle.height = 2;
    // Bottom row: a run of two greens; top row: one red, one white.
    rle.frames = {{2, 1, 0, 0, 1, 0, 1, 3, 0, 1}};
    platform::avi::Clip a = ReadOk(Build(rle));
    ASSERT_EQ(a.frames.size(), 1u);
    EXPECT_EQ(a.frames[0], (std::vector<uint32_t>{Px(kRed), Px(kWhite), Px(kGreen), Px(kGreen)}));

    // 8-bit uncompressed, bottom-up, rows padded to four bytes.
    Spec rgb8;
    rgb8.compression = 0;
    rgb8.width = 3;
    rgb8.height = 2;
    // Three pixels and one padding byte per row. The stored 0, 1, 2 is the bottom row, red, green,
    // blue; 3, 2, 1 is the top row and comes first in the expected pixels.
    rgb8.frames = {{0, 1, 2, 0, 3, 2, 1, 0}};
    platform::avi::Clip b = ReadOk(Build(rgb8));
    EXPECT_EQ(b.frames[0],
              (std::vector<uint32_t>{Px(kWhite), Px(kBlue), Px(kGreen), Px(kRed), Px(kGreen), Px(kBlue)}));

    // 24-bit uncompressed, top-down (negative height), B G R bytes.
    Spec rgb24;
    rgb24.compression = 0;
    rgb24.bits = 24;
    rgb24.palette.clear();
    rgb24.width = 1;
    rgb24.height = -2;
    // One pixel takes three bytes, so a fourth pads each row. Bytes 10, 20, 30 are blue, green,
    // red, which gives Px({30, 20, 10}).
    rgb24.frames = {{10, 20, 30, 0, 40, 50, 60, 0}};
    platform::avi::Clip c = ReadOk(Build(rgb24));
    EXPECT_EQ(c.width, 1);
    EXPECT_EQ(c.height, 2);
    EXPECT_EQ(c.frames[0], (std::vector<uint32_t>{Px({30, 20, 10}), Px({60, 50, 40})}));
}

TEST(AviReader, RleDeltaAndEmptyFramesKeepThePreviousPixels) {
    Spec s;
    s.width = 4;
    s.height = 3;
    // 25 frames a second gives 1,000,000 / 25 = 40,000 microseconds per frame.
    s.rate = 25;
    // The first frame paints all twelve pixels green, so a pixel that changes or goes missing
    // later shows that the reader did not start from the previous picture. The empty third frame
    // must repeat the second.
    s.frames = {SolidRle(4, 3, 1),
                // Skip one pixel right and one row up, paint two blue pixels, end.
                {0, 2, 1, 1, 2, 2, 0, 1},
                {}};
    platform::avi::Clip clip = ReadOk(Build(s));
    ASSERT_EQ(clip.frames.size(), 3u);
    EXPECT_EQ(clip.microsPerFrame, 40000u);
    std::vector<uint32_t> expected(12, Px(kGreen));
    // Stored row 1 from the bottom is picture row 1; pixels 1 and 2.
    expected[4 + 1] = Px(kBlue);
    expected[4 + 2] = Px(kBlue);
    EXPECT_EQ(clip.frames[1], expected);
    EXPECT_EQ(clip.frames[2], expected);
}

TEST(AviReader, RefusesWhatIsNotASilentClipItCanDecode) {
    Spec good;
    good.frames = {SolidRle(4, 3, 0)};
    std::vector<uint8_t> valid = Build(good);

    // Starts from a fresh Spec every time and applies one case's change, so that the error
    // reported can be put down to that change alone.
    auto with = [](auto change) {
        Spec s;
        s.frames = {SolidRle(4, 3, 0)};
        change(s);
        return Build(s);
    };
    // Cutting nine bytes off the end leaves the sizes in the headers as they were, so a chunk
    // claims more data than the buffer holds.
    std::vector<uint8_t> truncated(valid.begin(), valid.end() - 9);
    std::vector<uint8_t> notRiff = valid;
    notRiff[3] = 'X';
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* error;
    } cases[] = {
        {"not RIFF", notRiff, "not an AVI file"},
        {"empty", {}, "not an AVI file"},
        {"truncated", truncated, "truncated chunk"},
        {"run outside", with([](Spec& s) {
             // A run of nine cannot fit a row of a picture that SolidRle fills as four by three.
             s.frames = {{9, 1, 0, 1}};
         }),
         "RLE run outside the frame"},
        {"literal outside", with([](Spec& s) {
             // A literal of five pixels, one more than the row holds; the 0 after them pads the
             // odd count to an even one, so the data itself is well formed.
             s.frames = {{0, 5, 1, 1, 1, 1, 1, 0, 0, 1}};
         }),
         "RLE literal outside the frame"},
        {"truncated literal", with([](Spec& s) {
             // Announces four literal pixels but supplies two.
             s.frames = {{0, 4, 1, 1}};
         }),
         "truncated RLE literal"},
        {"sound", with([](Spec& s) { s.audio = true; }), "the clip has sound"},
        {"16-bit", with([](Spec& s) {
             s.bits = 16;
             s.compression = 0;
         }),
         "unsupported compression"},
        {"zero width", with([](Spec& s) { s.width = 0; }), "bad frame size"},
        {"huge", with([](Spec& s) { s.width = 100000; }), "bad frame size"},
        {"no frames", with([](Spec& s) { s.frames.clear(); }), "no frames"},
        {"short frame", with([](Spec& s) {
             s.compression = 0;
             // Three bytes are less than even one uncompressed row, which is padded to four.
             s.frames = {{1, 2, 3}};
         }),
         "short frame"},
        {"no palette", with([](Spec& s) { s.palette.clear(); }), "missing palette"},
    };
    for (const Case& c : cases) {
        platform::avi::Clip clip;
        std::string error;
        // For the empty case the size is 0 and data() may be null, so the reader has to look at
        // the size before the bytes.
        EXPECT_FALSE(platform::avi::Read(c.bytes.data(), c.bytes.size(), clip, error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        // A frame can fail after decoding has begun, yet a refused file must hand back no frames.
        EXPECT_TRUE(clip.frames.empty()) << c.name;
    }
}

TEST(AviReader, ReadsTheProgramsActivityAnimation) {
    const char* bin = std::getenv("FERRINAX_BIN_DIR");
    // A path cannot be built from a null pointer, hence the empty string when the variable is
    // unset; the check below then skips the test.
    std::filesystem::path file = std::filesystem::path(bin ? bin : "") / "Arquivos" / "Ecfcom.avi";
    if (!bin || !std::filesystem::exists(file)) {
        GTEST_SKIP() << "the program folder is not built";
    }
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration. The stream is
    // binary so that no byte is translated on the way in.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    platform::avi::Clip clip = ReadOk(bytes);
    EXPECT_EQ(clip.width, 137);
    EXPECT_EQ(clip.height, 28);
    ASSERT_GT(clip.frames.size(), 1u);
    // Two equal frames would mean that the changes between frames were lost in decoding.
    EXPECT_NE(clip.frames[0], clip.frames[1]);
}
