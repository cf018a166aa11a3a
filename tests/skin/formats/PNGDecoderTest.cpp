// The PNG decoder against libpng on images written with libpng: every colour type and depth, interlaced
// or not, every filter, several zlib levels, the image data whole or in 1-byte chunks; the ancillary
// chunks; and every invalid case with its message.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/rtl/SysUtils.h"
#include "skin/render/acPNG.h"
#include "tests/skin/formats/PngFiles.h"
#include "tests/skin/kit/PackWriter.h"

namespace {

using pngtest::Chunk;
using skin::TPNGGraphic;

// The size of the list means "not found". The tests use the result as an index without checking
// it, so they may only ask for a chunk type the image really has. Upper and lower case differ.
size_t IndexOf(const std::vector<Chunk>& chunks, const std::string& type) {
    for (size_t i = 0; i < chunks.size(); ++i)
        if (chunks[i].type == type)
            return i;
    return chunks.size();
}

// The stream ends with this function while the tests go on reading the graphic, so decoding has to
// be complete when LoadFromStream returns.
void Load(TPNGGraphic& g, const std::string& bytes) {
    auto s = skin::testkit::StreamOf(bytes);
    g.LoadFromStream(*s);
}

// Gives the bits per pixel of the bitmap a PNG layout is decoded to. RGB takes 24 bits and RGBA
// 32, whatever the depth in the file. Grey with alpha gets 8, room for the grey sample only. Two
// bits become 4 because there is no 2-bit bitmap format here; 1, 4 and 8 stay as they are.
int TargetBits(int colourType, int depth) {
    if (colourType == 2 || colourType == 6)
        return 8 * (colourType == 2 ? 3 : 4);
    if (colourType == 4 || depth == 16)
        return 8;
    return depth == 2 ? 4 : depth;
}

vcl::TPixelFormat FormatOf(int bits) {
    switch (bits) {
    case 1:
        return vcl::pf1bit;
    case 4:
        return vcl::pf4bit;
    case 8:
        return vcl::pf8bit;
    case 24:
        return vcl::pf24bit;
    default:
        return vcl::pf32bit;
    }
}

std::vector<RGBQUAD> ColourTable(TPNGGraphic& g, int bits) {
    std::vector<RGBQUAD> t(size_t(1) << bits);
    // GetDIBColorTable returns how many entries it copied. Shrinking the vector to that number
    // makes a short table fail the callers' size check instead of passing as black entries.
    t.resize(GetDIBColorTable(g.Canvas()->Handle(), 0, UINT(t.size()), t.data()));
    return t;
}

// Writes RRGGBB although RGBQUAD stores blue first. The reserved byte is left out, so it plays no
// part in comparisons.
std::string Rgb(const RGBQUAD& q) {
    char b[16];
    std::snprintf(b, sizeof b, "%02X%02X%02X", q.rgbRed, q.rgbGreen, q.rgbBlue);
    return b;
}

// The bitmap libpng's plain decode stands for: indexes and their colour table, or B, G, R (A) bytes.
void ExpectSameAsLibpng(TPNGGraphic& g, const std::string& png, const pngtest::Image& im) {
    const pngtest::Decoded ref = pngtest::Reference(png);
    const int ct = ref.colourType, depth = ref.depth, bits = TargetBits(ct, depth);
    ASSERT_EQ(g.Width(), int(ref.width));
    ASSERT_EQ(g.Height(), int(ref.height));
    ASSERT_EQ(g.PixelFormat(), FormatOf(bits));
    // The expected colours use the decoder's own gamma table. This function therefore checks where
    // gamma is applied; the numbers in the table have a test of their own.
    const uint8_t* gamma = g.ColorManager().GammaTable();
    // A gAMA value of 0 counts as no gamma at all.
    const bool withGamma = im.gamma && *im.gamma != 0;
    auto shown = [&](uint32_t v) { return withGamma ? gamma[v] : uint8_t(v); };
    // Sixteen bits are scaled down and the fraction is cut off: 0x8000 is 32768 * 255 / 65535 =
    // 127.5, which gives 127. Taking the high byte would give 128.
    auto to8 = [&](uint32_t v) { return depth == 16 ? v * 255 / 65535 : v; };

    if (bits <= 8) {
        std::vector<RGBQUAD> expected(size_t(1) << bits, RGBQUAD{0, 0, 0, 0});
        for (size_t i = 0; i < expected.size(); ++i) {
            if (ct == 3) {
                // A 2-bit image sits in a 4-bit bitmap whose table has 16 entries. Entry 5 maps
                // back to PNG index 1, 10 to 2 and 15 to 3; the entries between are rounded down,
                // so 7 gives 21 / 15 = 1.
                const size_t k = depth == 2 ? i * 3 / 15 : i;
                // Indexes beyond the end of the palette keep the black they were initialised with.
                if (3 * k + 2 < im.palette.size())
                    expected[i] = RGBQUAD{shown(im.palette[3 * k + 2]), shown(im.palette[3 * k + 1]),
                                          shown(im.palette[3 * k]), 0};
            } else {
                // Grey levels are spread evenly from 0 to 255. With 16 entries the step is 255 /
                // 15 = 17, so entry 5 is 85; with 2 entries the step is 255 and with 256 it is 1.
                const uint8_t v = shown(uint32_t(i * (255 / (expected.size() - 1))));
                expected[i] = RGBQUAD{v, v, v, 0};
            }
        }
        const auto table = ColourTable(g, bits);
        ASSERT_EQ(table.size(), expected.size());
        for (size_t i = 0; i < table.size(); ++i)
            ASSERT_EQ(Rgb(table[i]), Rgb(expected[i])) << "colour table entry " << i;
    }
    // For grey with alpha the step is two samples but only the first is compared, since the bitmap
    // has no place for the alpha.
    const int samples = ct == 2 ? 3 : ct == 6 ? 4 : ct == 4 ? 2 : 1;
    for (uint32_t y = 0; y < ref.height; ++y) {
        const uint8_t* r = ref.rows.data() + size_t(y) * ref.rowBytes;
        const auto* line = static_cast<const uint8_t*>(g.ScanLine(int(y)));
        for (uint32_t x = 0; x < ref.width; ++x) {
            if (bits <= 8) {
                uint32_t v = pngtest::Sample(r, x * uint32_t(samples), depth);
                // A 2-bit sample times 5 gives 0, 5, 10 or 15, the table entries that stand for
                // indexes 0 to 3 above.
                v = depth == 2 ? v * 5 : to8(v);
                ASSERT_EQ(pngtest::Sample(line, x, bits), v) << "pixel " << x << "," << y;
            } else {
                const uint8_t* p = line + size_t(x) * (bits / 8);
                const uint32_t i = x * uint32_t(samples);
                // PNG stores red, green, blue and the bitmap blue, green, red, so the first byte
                // is compared with the third sample.
                ASSERT_EQ(p[0], shown(to8(pngtest::Sample(r, i + 2, depth)))) << "blue " << x << "," << y;
                ASSERT_EQ(p[1], shown(to8(pngtest::Sample(r, i + 1, depth)))) << "green " << x << "," << y;
                ASSERT_EQ(p[2], shown(to8(pngtest::Sample(r, i, depth)))) << "red " << x << "," << y;
                if (bits == 32) {
                    // Alpha is reduced to 8 bits like the colours but does not go through the
                    // gamma table.
                    ASSERT_EQ(p[3], to8(pngtest::Sample(r, i + 3, depth))) << "alpha " << x << "," << y;
                }
            }
        }
    }
}

struct Kind {
    int colourType;
    int depth;
};
// These are the fifteen pairs of colour type and bit depth that the PNG standard allows.
constexpr Kind kKinds[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1},
                           {3, 2}, {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};

// Names the layout for the failure trace, since one assertion serves hundreds of generated images.
std::string Name(const pngtest::Image& im) {
    return "type " + std::to_string(im.colourType) + " depth " + std::to_string(im.depth) + " interlace " +
           std::to_string(im.interlace) + " filter " + std::to_string(im.filter) + " level " +
           std::to_string(im.level) + " size " + std::to_string(im.width) + "x" + std::to_string(im.height);
}

// Runs 15 * 2 * 6 * 3 = 540 images, each loaded twice. A width of 19 leaves an incomplete last
// byte in rows of 1, 2 and 4 bits, and the seed changes with each image, so pixels left over from
// the previous load would not match.
TEST(PNGDecoder, DecodesWhatLibpngDecodesForEveryLayout) {
    TPNGGraphic g; // one graphic for all: every load starts afresh
    unsigned seed = 1;
    for (const Kind& k : kKinds)
        for (int interlace : {0, 1})
            for (int filter : {0, 1, 2, 3, 4, -1})
                for (int level : {1, 6, 9}) {
                    pngtest::Image im = pngtest::Random(19, 13, k.colourType, k.depth, seed++);
                    im.interlace = interlace;
                    im.filter = filter;
                    im.level = level;
                    const std::string png = pngtest::Write(im);
                    SCOPED_TRACE(Name(im));
                    Load(g, png);
                    // A fatal assertion inside the helper only leaves the helper. This wrapper
                    // stops the test too, so one broken layout does not flood the output.
                    ASSERT_NO_FATAL_FAILURE(ExpectSameAsLibpng(g, png, im));
                    // With one byte per chunk even the 2-byte zlib header is split, so the decoder
                    // must carry its decompression state from one IDAT to the next.
                    const std::string bytewise = pngtest::Join(pngtest::Rechunk(pngtest::Split(png), 1));
                    SCOPED_TRACE("IDAT in 1-byte chunks");
                    Load(g, bytewise);
                    ASSERT_NO_FATAL_FAILURE(ExpectSameAsLibpng(g, png, im));
                }
}

TEST(PNGDecoder, SmallAndNarrowImagesInterlacedOrNot) {
    TPNGGraphic g;
    unsigned seed = 1000;
    // Sizes this small leave some interlace passes without pixels, and an empty pass has no bytes
    // in the stream, not even filter bytes. In a 1x1 image only the first of the seven passes
    // exists, and a decoder that expected rows for the others would lose its place.
    for (const Kind& k : kKinds)
        for (auto [w, h] : {std::pair{1u, 1u}, {2u, 7u}, {7u, 2u}, {9u, 1u}, {1u, 9u}, {33u, 5u}})
            for (int interlace : {0, 1}) {
                pngtest::Image im = pngtest::Random(w, h, k.colourType, k.depth, seed++);
                im.interlace = interlace;
                const std::string png = pngtest::Write(im);
                SCOPED_TRACE(Name(im));
                Load(g, png);
                ASSERT_NO_FATAL_FAILURE(ExpectSameAsLibpng(g, png, im));
            }
}

TEST(PNGDecoder, InterlacedAndPlainEncodingsGiveTheSameBitmap) {
    for (const Kind& k : kKinds) {
        // The fixed seed gives both encodings the same pixels; only the order in which the rows
        // are stored differs.
        pngtest::Image im = pngtest::Random(23, 17, k.colourType, k.depth, 77);
        SCOPED_TRACE(Name(im));
        TPNGGraphic plain, interlaced;
        Load(plain, pngtest::Write(im));
        im.interlace = 1;
        Load(interlaced, pngtest::Write(im));
        const int bits = TargetBits(k.colourType, k.depth);
        for (int y = 0; y < 17; ++y) {
            const auto* a = static_cast<const uint8_t*>(plain.ScanLine(y));
            const auto* b = static_cast<const uint8_t*>(interlaced.ScanLine(y));
            // Only pixel data is compared. At 24 bits that is 23 * 3 = 69 bytes without the row's
            // padding. Below 9 bits the samples are compared one by one, because 23 pixels of 1
            // bit leave a spare bit in the last byte whose content does not matter.
            if (bits > 8)
                ASSERT_EQ(std::memcmp(a, b, size_t(23 * bits / 8)), 0) << "row " << y;
            else
                for (uint32_t x = 0; x < 23; ++x)
                    ASSERT_EQ(pngtest::Sample(a, x, bits), pngtest::Sample(b, x, bits)) << x << "," << y;
        }
    }
}

TEST(PNGDecoder, GammaGoesThroughColoursAndTablesNeverAlpha) {
    TPNGGraphic g;
    // The chunk stores gamma times 100000, so these two stand for 0.45455 and 1.0.
    for (uint32_t gamma : {45455u, 100000u})
        for (const Kind& k : kKinds) {
            pngtest::Image im = pngtest::Random(11, 5, k.colourType, k.depth, gamma + unsigned(k.depth));
            im.gamma = gamma;
            const std::string png = pngtest::Write(im);
            SCOPED_TRACE(Name(im) + " gamma " + std::to_string(gamma));
            Load(g, png);
            EXPECT_TRUE(g.ImageProperties().Options & skin::TPNGImageProperties::ioGamma);
            EXPECT_FLOAT_EQ(g.ImageProperties().FileGamma, float(gamma) / 100000.0f);
            ASSERT_NO_FATAL_FAILURE(ExpectSameAsLibpng(g, png, im));
        }
}

TEST(PNGDecoder, GammaTableFollowsTheDisplayGamma) {
    skin::TColorManager m;
    // The table's exponent is 1 / (file gamma * display gamma). Here 0.45455 * 2.2 is almost
    // exactly 1, so the table maps each value to itself.
    m.SetGamma(45455 / 100000.0f, 2.2f);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(m.GammaTable()[i], i) << i; // exponent 1.0 up to rounding
    m.SetGamma(1.0f, 2.2f);
    for (int i : {0, 1, 64, 128, 200, 255}) {
        // The display gamma is written as double(2.2f) because the table is built from the float,
        // and 2.2 as a double is a slightly different number.
        const int expected = int(vcl::Round(std::pow(i / 255.0, 1.0 / (1.0 * double(2.2f))) * 255.0));
        EXPECT_EQ(m.GammaTable()[i], expected) << i;
    }
    // A fixed number beside the formula: (128 / 255) ^ (1 / 2.2) * 255 is about 186.4. It would
    // catch a mistake shared by the code and the expectation above.
    EXPECT_EQ(m.GammaTable()[128], 186);
}

TEST(PNGDecoder, AncillaryChunksAndUnknownOnesAreHandledOrSkipped) {
    TPNGGraphic g;
    for (const Kind& k : kKinds) {
        pngtest::Image im = pngtest::Random(10, 6, k.colourType, k.depth, 5);
        im.unknownChunk = true;
        // The background chunk has a size for each colour type: one index byte for palettes, 6
        // bytes for the types with RGB, 2 for grey. Type 3 is tested first because it has the
        // colour bit (2) set as well.
        im.bkgd =
            k.colourType == 3 ? std::vector<uint8_t>{1} : std::vector<uint8_t>(k.colourType & 2 ? 6 : 2, 0);
        if (k.colourType == 2)
            im.palette = {1, 2, 3, 4, 5, 6}; // a suggested palette: no part of the decoding
        const std::string png = pngtest::Write(im);
        SCOPED_TRACE(Name(im));
        Load(g, png);
        ASSERT_NO_FATAL_FAILURE(ExpectSameAsLibpng(g, png, im));
    }
}

TEST(PNGDecoder, ALowerCaseIdatIsImageData) {
    pngtest::Image im = pngtest::Random(12, 9, 6, 8, 3);
    const std::string png = pngtest::Write(im);
    TPNGGraphic g;
    // By the PNG standard a lower-case first letter marks a chunk that may be skipped. A decoder
    // that judged by the letter alone would drop this image data.
    Load(g, pngtest::Join(pngtest::Rechunk(pngtest::Split(png), 40, "idat")));
    ExpectSameAsLibpng(g, png, im);
}

TEST(PNGDecoder, ATransparentColourIsTheColourItsSampleIsShownAs) {
    struct Case {
        int colourType, depth;
        std::vector<uint8_t> trns;
        std::optional<uint32_t> gamma;
        int32_t expected; // 0x00BBGGRR, or -1 for none
    };
    // Provides the expected value for the gamma row. A 4-bit sample of 1 is grey 17, which goes
    // through the table; multiplying by 0x010101 repeats the result in the three channels.
    skin::TColorManager gamma;
    gamma.SetGamma(1.0f);
    const int g17 = gamma.GammaTable()[17];
    // Each tRNS sample is two bytes, high byte first, in the image's own depth. The result has to
    // be the colour as shown, not the raw sample: 1 is white at 1 bit, 0x55 at 2 bits and 0x11 at
    // 4, and 0x8000 is cut to 0x7F. For RGB the samples 10, 20, 30 give 0x1E140A, with blue
    // highest.
    const Case cases[] = {
        {0, 1, {0, 1}, {}, 0xFFFFFF},
        {0, 2, {0, 1}, {}, 0x555555}, // level 5 of the 4-bit grey table
        {0, 4, {0, 1}, {}, 0x111111},
        {0, 4, {0, 1}, 100000, g17 * 0x010101},
        {0, 8, {0, 200}, {}, 0xC8C8C8},
        {0, 16, {0x80, 0x00}, {}, 0x7F7F7F},
        {2, 8, {0, 10, 0, 20, 0, 30}, {}, 0x1E140A},
        {2, 16, {0xFF, 0xFF, 0, 0, 0x80, 0}, {}, 0x7F00FF},
        {0, 8, {7}, {}, -1},          // short: ignored
        {2, 8, {0, 1, 0, 2}, {}, -1}, // short: ignored
    };
    for (const Case& c : cases) {
        pngtest::Image im = pngtest::Random(4, 4, c.colourType, c.depth, 9);
        im.trns = c.trns;
        im.gamma = c.gamma;
        SCOPED_TRACE(Name(im));
        TPNGGraphic g;
        Load(g, pngtest::Write(im));
        if (c.expected < 0) {
            EXPECT_FALSE(g.Transparent());
        } else {
            EXPECT_TRUE(g.Transparent());
            EXPECT_EQ(int32_t(g.TransparentColor()), c.expected);
        }
    }
}

TEST(PNGDecoder, AnIndexedImageKeepsItsTransparencyTable) {
    pngtest::Image im = pngtest::Random(4, 4, 3, 4, 9);
    im.trns = {0, 128, 7};
    TPNGGraphic g;
    Load(g, pngtest::Write(im));
    EXPECT_EQ(g.TransparencyTable()[0], 0);
    EXPECT_EQ(g.TransparencyTable()[1], 128);
    EXPECT_EQ(g.TransparencyTable()[2], 7);
    // The chunk has three entries, and indexes past its end are opaque. Alpha by index is not a
    // single transparent colour, so the graphic does not count as transparent.
    EXPECT_EQ(g.TransparencyTable()[3], 255);
    EXPECT_FALSE(g.Transparent());
}

TEST(PNGDecoder, AShortPaletteLeavesTheOtherIndexesBlack) {
    pngtest::Image im = pngtest::Random(8, 2, 3, 2, 4);
    // 0x1B is 00 01 10 11 in binary, four pixels of 2 bits.
    im.rows.assign(im.rows.size(), 0x1B); // indexes 0, 1, 2, 3
    auto chunks = pngtest::Split(pngtest::Write(im));
    // Six bytes make two colours, so indexes 2 and 3 in the rows have no palette entry.
    chunks[IndexOf(chunks, "PLTE")].data = std::string("\x0a\x14\x1e\x28\x32\x3c", 6);
    TPNGGraphic g;
    Load(g, pngtest::Join(chunks));
    // After the widening to 4 bits, indexes 0 to 3 sit at table entries 0, 5, 10 and 15. The two
    // colours are thus found at 0 and 5, and the missing ones at 10 and 15 are black.
    const auto table = ColourTable(g, 4);
    ASSERT_EQ(table.size(), 16u);
    EXPECT_EQ(Rgb(table[0]), "0A141E");
    EXPECT_EQ(Rgb(table[5]), "28323C");
    EXPECT_EQ(Rgb(table[10]), "000000");
    EXPECT_EQ(Rgb(table[15]), "000000");
    const auto* line = static_cast<const uint8_t*>(g.ScanLine(0));
    EXPECT_EQ(line[0], 0x05); // 0, 5
    EXPECT_EQ(line[1], 0xAF); // 10, 15
}

TEST(PNGDecoder, TheBitmapsPaletteHoldsThePngsColours) {
    // Depth 2 would not fit the size check below: its bitmap has 16 colours, while 1 << 2 is 4.
    for (int depth : {1, 4, 8}) {
        pngtest::Image im = pngtest::Random(5, 3, 3, depth, 21);
        SCOPED_TRACE(Name(im));
        auto chunks = pngtest::Split(pngtest::Write(im));
        chunks[IndexOf(chunks, "PLTE")].data = std::string("\x0a\x14\x1e\xf0\x80\x01", 6);
        TPNGGraphic g;
        Load(g, pngtest::Join(chunks));
        HPALETTE palette = g.Palette();
        ASSERT_NE(palette, nullptr);
        std::vector<PALETTEENTRY> entries(size_t(1) << depth);
        ASSERT_EQ(GetPaletteEntries(palette, 0, UINT(entries.size()), entries.data()), UINT(entries.size()));
        EXPECT_TRUE(entries[0].peRed == 10 && entries[0].peGreen == 20 && entries[0].peBlue == 30);
        EXPECT_TRUE(entries[1].peRed == 240 && entries[1].peGreen == 128 && entries[1].peBlue == 1);
        for (size_t i = 2; i < entries.size(); ++i)
            ASSERT_TRUE(entries[i].peRed == 0 && entries[i].peGreen == 0 && entries[i].peBlue == 0) << i;
    }
}

TEST(PNGDecoder, ATruncatedImageKeepsTheBackgroundBelowTheLastCompleteRow) {
    // Sixteen RGB pixels make 48 bytes, and the filter byte makes 49 in the stream. The cut keeps
    // 2 + 5 + 245 + 20 = 272 bytes, so 20 bytes of the sixth row arrive. That row must not show up
    // in part.
    pngtest::Image im = pngtest::Random(16, 16, 2, 8, 12);
    im.level = 0; // stored: the cut lands in a known row
    im.filter = 0;
    const std::string png = pngtest::Write(im);
    auto chunks = pngtest::Split(png);
    std::string data = pngtest::ImageData(chunks);
    // zlib header, one stored block header, then 5 complete rows and half of the sixth.
    data.resize(2 + 5 + 5 * (1 + 48) + 20);
    std::vector<Chunk> cut;
    for (const Chunk& c : chunks) {
        if (c.type == "IDAT") {
            // The first IDAT is replaced by the shortened data and any that follow are dropped.
            // Calling back() is valid because IHDR comes before the image data, so the list is not
            // empty here.
            if (cut.back().type != "IDAT")
                cut.push_back(Chunk{"IDAT", data, {}});
        } else {
            cut.push_back(c);
        }
    }
    TPNGGraphic g;
    Load(g, pngtest::Join(cut));
    for (int y = 0; y < 16; ++y) {
        const auto* line = static_cast<const uint8_t*>(g.ScanLine(y));
        const uint8_t* raw = im.rows.data() + size_t(y) * 48;
        for (int x = 0; x < 16; ++x) {
            const uint8_t* p = line + 3 * x;
            // Complete rows equal the source with red and blue swapped. From row 5 on the white
            // background remains, and loading raises no exception.
            if (y < 5)
                ASSERT_TRUE(p[0] == raw[3 * x + 2] && p[1] == raw[3 * x + 1] && p[2] == raw[3 * x])
                    << x << "," << y;
            else
                ASSERT_TRUE(p[0] == 255 && p[1] == 255 && p[2] == 255) << x << "," << y;
        }
    }
}

TEST(PNGDecoder, AReusedGraphicKeepsNothingOfTheLastImage) {
    TPNGGraphic g;
    // The first image leaves a gamma, a transparent colour and a 24-bit format behind. The second
    // has none of them, so anything not reset by the load would show in the checks.
    pngtest::Image withGamma = pngtest::Random(9, 9, 2, 16, 1);
    withGamma.gamma = 100000;
    withGamma.trns = {0, 1, 0, 2, 0, 3};
    Load(g, pngtest::Write(withGamma));
    EXPECT_TRUE(g.Transparent());
    const pngtest::Image plain = pngtest::Random(5, 3, 0, 8, 2);
    const std::string png = pngtest::Write(plain);
    Load(g, png);
    EXPECT_FALSE(g.Transparent());
    EXPECT_FALSE(g.ImageProperties().Options & skin::TPNGImageProperties::ioGamma);
    ExpectSameAsLibpng(g, png, plain);
}

// ---------------------------------------------------------------------------------------------------------
// Invalid data

const char* const kInvalid = "Cannot load image. Invalid or unexpected PNG image format.";
// The tests compare these texts with the exception's message as a whole, so a changed word in the
// decoder has to be changed here too.
const char* const kCrc = "Cannot load image. CRC error found in PNG file.";
const char* const kCritical = "Cannot load PNG image. Unexpected but critical chunk detected.";
const char* const kPalette = "Cannot load image. Palette in PNG file is invalid.";
const char* const kColour = "Invalid color format in PNG file.";
const char* const kCompression = "Cannot load image. The compression scheme is not supported for PNG files.";
const char* const kExtra = "Cannot load image. Extra compressed data found in PNG file.";
const char* const kZlib = "Cannot load image. Compression error found in PNG file.";

// The valid image the broken ones are made from: 8x8 pixels, with IHDR as the first chunk and IEND
// as the last.
std::vector<Chunk> Good(int colourType = 6, int depth = 8) {
    return pngtest::Split(pngtest::Write(pngtest::Random(8, 8, colourType, depth, 31)));
}

// The list is taken by value, so the change touches a copy. A chunk whose CRC field is left unset
// gets a matching one when joined; setting the field forces a wrong CRC.
std::string Edit(std::vector<Chunk> chunks, const std::function<void(std::vector<Chunk>&)>& change) {
    change(chunks);
    return pngtest::Join(chunks);
}

// The offset counts within the IHDR data: 8 is the bit depth, 9 the colour type, 10 the
// compression method. The CRC still fits the changed header, so the value itself is what gets
// rejected.
std::string WithHeader(size_t at, uint8_t value, int colourType = 6, int depth = 8) {
    return Edit(Good(colourType, depth), [&](auto& c) { c[0].data[at] = char(value); });
}

std::string Deflated(const std::string& raw) {
    return skin::testkit::Deflate(raw);
}

TEST(PNGDecoder, InvalidDataRaisesItsMessage) {
    const std::string good = pngtest::Join(Good());
    std::string badSignature = good;
    badSignature[1] = 'p';
    std::string longLength = good, pastEnd = good;
    // The signature takes 8 bytes and IHDR 25: length 4, type 4, data 13, CRC 4. Offset 33 is
    // therefore the length field of the second chunk. The value is one above the limit of 2^31 -
    // 1, while the next line uses the file's whole size, which is more than is left.
    pngtest::SetBe32(longLength, 8 + 25, 0x80000000u); // the chunk after IHDR
    pngtest::SetBe32(pastEnd, 8 + 25, uint32_t(good.size()));
    // Eight unfiltered rows of 1 + 8 * 4 = 33 bytes. The case that needs them compresses the first
    // three, 99 bytes, so the stream ends properly but too early for the image.
    const std::string rawRows(8 * (1 + 32), '\0');
    const struct {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"signature", badSignature, kInvalid},
        {"nothing", "", kInvalid},
        {"only the signature", good.substr(0, 8), kInvalid},
        {"IHDR not first",
         Edit(Good(),
              [](auto& c) {
                  c.insert(c.begin(), Chunk{"tEXt", "a", {}});
              }),
         kInvalid},
        {"zero width", Edit(Good(), [](auto& c) { pngtest::SetBe32(c[0].data, 0, 0); }), kInvalid},
        {"zero height", Edit(Good(), [](auto& c) { pngtest::SetBe32(c[0].data, 4, 0); }), kInvalid},
        {"width above 16384", Edit(Good(), [](auto& c) { pngtest::SetBe32(c[0].data, 0, 16385); }), kInvalid},
        {"above 64 megapixels",
         Edit(Good(),
              [](auto& c) {
                  // Each side is below 16384, but 8193 * 8192 is 67117056 and 64 megapixels are
                  // 67108864, so the limit on the area has to be tested apart from the sides.
                  pngtest::SetBe32(c[0].data, 0, 8193);
                  pngtest::SetBe32(c[0].data, 4, 8192);
              }),
         kInvalid},
        {"width of 2^32 - 1", Edit(Good(), [](auto& c) { pngtest::SetBe32(c[0].data, 0, 0xFFFFFFFFu); }),
         kInvalid},
        {"short IHDR", Edit(Good(), [](auto& c) { c[0].data.resize(12); }), kInvalid},
        {"long IHDR", Edit(Good(), [](auto& c) { c[0].data += 'x'; }), kInvalid},
        {"IHDR CRC", Edit(Good(), [](auto& c) { c[0].crc = 1; }), kInvalid},
        {"chunk length above 2^31 - 1", longLength, kInvalid},
        {"chunk running past the data", pastEnd, kInvalid},
        {"no IEND", good.substr(0, good.size() - 12), kInvalid},
        {"gAMA of 3 bytes",
         Edit(Good(),
              [](auto& c) {
                  c.insert(c.begin() + 1, Chunk{"gAMA", "abc", {}});
              }),
         kInvalid},
        {"IDAT CRC", Edit(Good(), [](auto& c) { c[IndexOf(c, "IDAT")].crc = 0; }), kCrc},
        {"PLTE CRC", Edit(Good(3, 8), [](auto& c) { c[IndexOf(c, "PLTE")].crc = 0; }), kCrc},
        {"gAMA CRC",
         Edit(Good(),
              [](auto& c) {
                  // The bytes are a valid gamma of 45455, so the wrong CRC is the only reason left
                  // to refuse the chunk.
                  c.insert(c.begin() + 1, Chunk{"gAMA", std::string("\0\0\xb1\x8f", 4), 7});
              }),
         kCrc},
        {"unknown critical chunk",
         Edit(Good(),
              [](auto& c) {
                  // An upper-case first letter marks a chunk as critical. An unknown one cannot be
                  // skipped, since the image might not be readable without it.
                  c.insert(c.begin() + 1, Chunk{"QQQQ", "x", {}});
              }),
         kCritical},
        {"second IHDR", Edit(Good(), [](auto& c) { c.insert(c.begin() + 1, c[0]); }), kCritical},
        {"PLTE after the image data",
         Edit(Good(),
              [](auto& c) {
                  // The position before the end is the one right before IEND, so the palette comes
                  // after the image data.
                  c.insert(c.end() - 1, Chunk{"PLTE", "abc", {}});
              }),
         kCritical},
        {"PLTE length", Edit(Good(3, 8), [](auto& c) { c[IndexOf(c, "PLTE")].data += "xy"; }), kPalette},
        {"RGB of 4 bits", WithHeader(8, 4, 2, 8), kColour},
        {"indexed of 16 bits", WithHeader(8, 16, 3, 8), kColour},
        {"grey of 3 bits", WithHeader(8, 3, 0, 8), kColour},
        {"colour type 5", WithHeader(9, 5), kColour},
        {"colour type 7", WithHeader(9, 7), kColour},
        {"compression method 1", WithHeader(10, 1), kCompression},
        {"data after the compressed stream",
         Edit(Good(), [](auto& c) { c[IndexOf(c, "IDAT")].data += "extra"; }), kExtra},
        {"compressed stream ends before the image with data after it",
         Edit(Good(),
              [&](auto& c) { c[IndexOf(c, "IDAT")].data = Deflated(rawRows.substr(0, 3 * 33)) + "x"; }),
         kExtra},
        {"corrupt compressed data", Edit(Good(), [](auto& c) { c[IndexOf(c, "IDAT")].data[2] = char(0xFF); }),
         kZlib},
        {"bad zlib header", Edit(Good(), [](auto& c) { c[IndexOf(c, "IDAT")].data[0] = 0x79; }), kZlib},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TPNGGraphic g;
        try {
            Load(g, c.bytes);
            // Reached only when the load succeeds. The loop goes on either way, and a new graphic
            // for each case keeps one failed load from affecting the next.
            ADD_FAILURE() << "no exception";
        } catch (const vcl::Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST(PNGDecoder, HarmlessOddChunksAreIgnored) {
    const std::string expected = pngtest::Join(Good());
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"CRC of a skipped chunk", Edit(Good(),
                                        [](auto& c) {
                                            // The CRC of 5 is wrong, but a chunk whose content is
                                            // not used is passed over without checking it. For
                                            // gAMA and PLTE a wrong CRC is an error.
                                            c.insert(c.begin() + 1, Chunk{"tEXt", std::string("k\0v", 3), 5});
                                        })},
        {"gAMA of 0", Edit(Good(),
                           [](auto& c) {
                               c.insert(c.begin() + 1, Chunk{"gAMA", std::string(4, '\0'), {}});
                           })},
        {"short tRNS", Edit(Good(),
                            [](auto& c) {
                                c.insert(c.begin() + 1, Chunk{"tRNS", "a", {}});
                            })},
        {"empty IDAT chunks", Edit(Good(),
                                   [](auto& c) {
                                       const size_t i = IndexOf(c, "IDAT");
                                       // Inserting in front moves the original chunk to i + 1, so
                                       // i + 2 is the place right behind it. The image data then
                                       // has an empty IDAT on both sides.
                                       c.insert(c.begin() + long(i), Chunk{"IDAT", "", {}});
                                       c.insert(c.begin() + long(i) + 2, Chunk{"IDAT", "", {}});
                                   })},
    };
    TPNGGraphic reference;
    Load(reference, expected);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TPNGGraphic g;
        Load(g, c.bytes);
        EXPECT_FALSE(g.ImageProperties().Options & skin::TPNGImageProperties::ioGamma);
        // A row is 8 pixels of 4 bytes, 32 in all, so no padding is compared.
        for (int y = 0; y < 8; ++y)
            ASSERT_EQ(std::memcmp(g.ScanLine(y), reference.ScanLine(y), 32), 0);
    }
}

TEST(PNGDecoder, ReadsFromTheStreamsPositionAndPropertiesDescribeTheImage) {
    pngtest::Image im = pngtest::Random(7, 3, 4, 16, 8);
    im.interlace = 1;
    auto s = skin::testkit::StreamOf("junk" + pngtest::Write(im));
    // The signature is expected at the stream's current position, not at its start, so an image
    // can follow other data in the same stream.
    s->SetPosition(4);
    TPNGGraphic g;
    g.LoadFromStream(*s);
    // The properties describe the file and not the bitmap: 16 bits per sample here, while the
    // bitmap has 8 bits per pixel. Alpha is reported by its flag and not counted as a sample,
    // hence 1 sample and 16 bits per pixel.
    const auto& p = g.ImageProperties();
    EXPECT_EQ(p.Width, 7u);
    EXPECT_EQ(p.Height, 3u);
    EXPECT_EQ(p.ColorScheme, skin::csGA);
    EXPECT_EQ(p.BitsPerSample, 16);
    EXPECT_EQ(p.SamplesPerPixel, 1);
    EXPECT_EQ(p.BitsPerPixel, 16);
    EXPECT_EQ(p.Compression, 2);
    EXPECT_TRUE(p.Interlaced);
    EXPECT_TRUE(p.HasAlpha);
    // Only the ioValid part of the options is compared, so other options may be set as well.
    EXPECT_EQ(p.Options & skin::TPNGImageProperties::ioValid, skin::TPNGImageProperties::ioValid);

    // Assigning has to carry the properties along with the pixels, or the copy would describe no
    // image.
    TPNGGraphic copy;
    copy.Assign(&g);
    EXPECT_EQ(copy.ImageProperties().ColorScheme, skin::csGA);
    EXPECT_EQ(copy.PixelFormat(), vcl::pf8bit);
}

TEST(PNGDecoder, CrcIsTheChunkCrc) {
    EXPECT_EQ(skin::CRC(0, "IEND", 4), 0xAE426082u);
    // The result of one call can be passed to the next to continue over data in pieces, with the
    // same outcome as a single call. A null buffer gives 0 whatever the starting value and length.
    EXPECT_EQ(skin::CRC(skin::CRC(0, "IE", 2), "ND", 2), 0xAE426082u);
    EXPECT_EQ(skin::CRC(0x1234, nullptr, 10), 0u);
}

} // namespace
