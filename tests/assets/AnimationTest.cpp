/*
 * Walks the RIFF chunks of Arquivos/Ecfcom.avi and checks headers, index and frames against one
 * another, then compares the unpacked frames with the pictures assetgen::animation_frame draws.
 * The RLE8 decoder is written here, apart from the encoder it tests, and also takes rle8_encode
 * through awkward pictures that need no file. The tests on the file must call load() first and
 * stop if it fails, since the chunk pointers they use are null until it has filled them.
 */
#include <optional>

#include "tests/assets/AssetFiles.h"
#include "tools/assetgen/animation.h"

using namespace assets_test;

namespace {

// A strict BI_RLE8 decoder: rows bottom-up as in a DIB; fails on anything that would write outside the
// picture, on a missing end-of-bitmap and on bytes after it. Returns the rows top first.
std::optional<std::vector<uint8_t>> decode_rle8(const std::vector<uint8_t>& d, int width, int height) {
    // Pixels the data skips, by a jump or an early end of line, stay 0.
    std::vector<uint8_t> px(size_t(width) * size_t(height), 0);
    int x = 0, y = 0; // y counts from the bottom row
    const auto put = [&](uint8_t v) {
        // The position is checked when a pixel is written, not when it moves. An end of line after
        // the top row is therefore accepted as long as no pixel follows it.
        if (x >= width || y >= height) {
            return false;
        }
        // Turns the bottom-up row into a top-first one: with a height of 28, y = 0 lands in row
        // 27.
        px[size_t(height - 1 - y) * size_t(width) + size_t(x++)] = v;
        return true;
    };
    // Codes come in pairs of bytes. A single byte left over ends the loop and so counts as a
    // missing end of bitmap.
    for (size_t i = 0; i + 1 < d.size();) {
        const uint8_t a = d[i], b = d[i + 1];
        i += 2;
        // A run: 3, 7 writes the value 7 three times. The count is one byte, so a run has at most
        // 255 pixels.
        if (a > 0) {
            for (int k = 0; k < a; ++k) {
                if (!put(b)) {
                    return std::nullopt;
                }
            }
        } else if (b == 0) {
            x = 0;
            ++y;
        } else if (b == 1) {
            // i already stands behind the marker, so it equals the size exactly when nothing
            // follows.
            return i == d.size() ? std::optional(px) : std::nullopt;
        } else if (b == 2) {
            // A jump: the next two bytes move the position right and up.
            if (i + 2 > d.size()) {
                return std::nullopt;
            }
            x += d[i];
            y += d[i + 1];
            i += 2;
        } else {
            // Here b is 3 to 255 and counts literal pixels, since 0, 1 and 2 are taken by the
            // markers above.
            if (i + b > d.size()) {
                return std::nullopt;
            }
            for (int k = 0; k < b; ++k) {
                if (!put(d[i + size_t(k)])) {
                    return std::nullopt;
                }
            }
            // Literals are padded to an even length: five pixels take six bytes. Without the skip,
            // each later pair would be read one byte off.
            i += b + (b % 2);
        }
    }
    return std::nullopt;
}

// The pointers refer to elements of the vectors in the same object. Pass it by reference and leave
// the vectors alone after loading; a copy's pointers would still lead into the source object.
struct Avi {
    std::vector<uint8_t> bytes;
    std::vector<Chunk> top, hdrl, strl, movi, idx1_entries;
    const Chunk *avih = nullptr, *strh = nullptr, *strf = nullptr, *movi_list = nullptr, *idx1 = nullptr;
};

// Fills a parameter and returns void because the ASSERT macros leave the function with a plain
// return. Callers need ASSERT_NO_FATAL_FAILURE to stop as well.
void load(Avi& avi) {
    avi.bytes = read_file(program_folder() / "Arquivos/Ecfcom.avi");
    const auto riff = chunks(avi.bytes, 0, avi.bytes.size());
    ASSERT_EQ(riff.size(), 1u);
    ASSERT_EQ(riff[0].id, "RIFF");
    ASSERT_EQ(riff[0].type, "AVI ");
    avi.top = chunks(avi.bytes, riff[0].data, riff[0].data + riff[0].size);
    const Chunk* hdrl = find(avi.top, "LIST", "hdrl");
    avi.movi_list = find(avi.top, "LIST", "movi");
    avi.idx1 = find(avi.top, "idx1");
    ASSERT_TRUE(hdrl && avi.movi_list && avi.idx1);
    avi.hdrl = chunks(avi.bytes, hdrl->data, hdrl->data + hdrl->size);
    avi.avih = find(avi.hdrl, "avih");
    const Chunk* strl = find(avi.hdrl, "LIST", "strl");
    ASSERT_TRUE(avi.avih && strl);
    avi.strl = chunks(avi.bytes, strl->data, strl->data + strl->size);
    avi.strh = find(avi.strl, "strh");
    avi.strf = find(avi.strl, "strf");
    ASSERT_TRUE(avi.strh && avi.strf);
    avi.movi = chunks(avi.bytes, avi.movi_list->data, avi.movi_list->data + avi.movi_list->size);
}

} // namespace

TEST(Animation, IsAnEightBitAviWithOneVideoStreamAndAnIndex) {
    Avi avi;
    ASSERT_NO_FATAL_FAILURE(load(avi));
    const auto& b = avi.bytes;
    const size_t h = avi.avih->data;
    // The fixed offsets below are valid only in a chunk this long. u32 guards the end of the file,
    // not the end of the chunk, and would read on into the neighbour.
    ASSERT_GE(avi.avih->size, 56u);
    const uint32_t frames = u32(b, h + 16);
    EXPECT_GT(u32(b, h), 0u);             // microseconds per frame
    EXPECT_NE(u32(b, h + 12) & 0x10, 0u); // has an index
    EXPECT_GE(frames, 2u);
    EXPECT_EQ(u32(b, h + 24), 1u); // streams
    EXPECT_EQ(u32(b, h + 32), 137u);
    EXPECT_EQ(u32(b, h + 36), 28u);

    ASSERT_GE(avi.strh->size, 56u);
    EXPECT_EQ(fourcc(b, avi.strh->data), "vids");
    EXPECT_EQ(u32(b, avi.strh->data + 32), frames); // length

    const size_t f = avi.strf->data;
    ASSERT_GE(avi.strf->size, 40u);
    EXPECT_EQ(u32(b, f), 40u);
    EXPECT_EQ(u32(b, f + 4), 137u);
    EXPECT_EQ(u32(b, f + 8), 28u); // bottom-up
    EXPECT_EQ(u16(b, f + 12), 1u);
    EXPECT_EQ(u16(b, f + 14), 8u);
    EXPECT_EQ(u32(b, f + 16), 1u); // BI_RLE8
    const uint32_t colours = u32(b, f + 32);
    EXPECT_GE(colours, 2u);
    EXPECT_LE(colours, 256u);
    // The palette follows the 40-byte header with four bytes per colour, so 16 colours would make
    // 104.
    EXPECT_EQ(avi.strf->size, 40u + 4u * colours);

    // Every movie chunk is a frame, and the index points at each one.
    ASSERT_EQ(avi.movi.size(), frames);
    ASSERT_EQ(avi.idx1->size, 16u * frames);
    // chunks() moved data past the list type, and the index counts from that type. The first frame
    // thus has offset 4, which leads to its chunk header, 8 bytes before its data.
    const size_t movi_type = avi.movi_list->data - 4;
    for (uint32_t i = 0; i < frames; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(avi.movi[i].id, "00dc");
        const size_t e = avi.idx1->data + 16 * i;
        EXPECT_EQ(fourcc(b, e), "00dc");
        EXPECT_NE(u32(b, e + 4) & 0x10, 0u); // key frame: each frame stands alone
        EXPECT_EQ(movi_type + u32(b, e + 8), avi.movi[i].data - 8);
        EXPECT_EQ(u32(b, e + 12), avi.movi[i].size);
    }
}

TEST(Animation, EveryFrameDecodesToTheDrawnPicture) {
    Avi avi;
    ASSERT_NO_FATAL_FAILURE(load(avi));
    const uint32_t colours = u32(avi.bytes, avi.strf->data + 32);
    std::vector<std::vector<uint8_t>> decoded;
    for (size_t i = 0; i < avi.movi.size(); ++i) {
        SCOPED_TRACE(i);
        const Chunk& c = avi.movi[i];
        const std::vector<uint8_t> data(avi.bytes.begin() + std::ptrdiff_t(c.data),
                                        avi.bytes.begin() + std::ptrdiff_t(c.data + c.size));
        const auto frame = decode_rle8(data, 137, 28);
        ASSERT_TRUE(frame.has_value());
        EXPECT_EQ(*frame, assetgen::animation_frame(int(i)));
        // Matching the drawing is not enough: a pixel value at or above the colour count would
        // have no palette entry.
        EXPECT_LT(*std::max_element(frame->begin(), frame->end()), colours);
        decoded.push_back(*frame);
    }
    // It moves.
    EXPECT_NE(decoded.front(), decoded[decoded.size() / 2]);
}

TEST(Animation, Rle8EncodingRoundTripsAwkwardRows) {
    struct Case {
        const char* name;
        int width, height;
        std::vector<uint8_t> (*make)(int w, int h);
    };
    // The sizes force the encoder's limits: 600 equal pixels need 255 + 255 + 90, 301 differing
    // ones exceed a single literal stretch, and one pixel is too short for a literal stretch at
    // all.
    const Case cases[] = {
        {"one colour, runs longer than 255", 600, 2,
         [](int w, int h) { return std::vector<uint8_t>(size_t(w * h), 7); }},
        {"no two neighbours alike", 301, 3,
         [](int w, int h) {
             std::vector<uint8_t> v(size_t(w * h));
             for (size_t i = 0; i < v.size(); ++i) {
                 // Neighbours differ by 7 or 8, also across the wrap at 256, so no run ever forms.
                 v[i] = uint8_t(i * 7 + i / 3);
             }
             return v;
         }},
        {"pairs, singles and short runs mixed", 137, 5,
         [](int w, int h) {
             std::vector<uint8_t> v(size_t(w * h));
             for (size_t i = 0; i < v.size(); ++i) {
                 // Begins 0 0 0 0 4 2 2 1 3 4 3 2.
                 v[i] = uint8_t((i / (1 + i % 4)) % 5);
             }
             return v;
         }},
        {"odd literal stretches before runs", 9, 4,
         [](int, int) {
             // The first row has three literals before a run of four, so a padding byte falls
             // between them.
             return std::vector<uint8_t>{1, 2, 3, 4, 4, 4, 4, 5, 6, 9, 9, 1, 2, 3, 3, 3,  3,  3,
                                         0, 1, 0, 1, 0, 2, 2, 2, 2, 5, 5, 6, 7, 8, 9, 10, 11, 11};
         }},
        {"one pixel", 1, 1, [](int, int) { return std::vector<uint8_t>{200}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pixels = c.make(c.width, c.height);
        const auto encoded = assetgen::rle8_encode(pixels, c.width, c.height);
        // Pixels are compared rather than bytes, which leaves the encoder free in how it splits
        // runs and literals.
        const auto decoded = decode_rle8(encoded, c.width, c.height);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, pixels);
    }
}
