// PNG files for the decoder's tests: written with libpng from raw samples, taken apart into chunks and put
// together again (CRCs recomputed unless a test sets one), and decoded plainly by libpng as the reference.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pngtest {

struct Image {
    uint32_t width = 1, height = 1;
    int colourType = 6; // PNG colour type
    int depth = 8;
    int interlace = 0;
    int filter = -1;              // one of the five filter types for every row, or -1 for libpng's choice
    int level = 6;                // zlib level
    std::vector<uint8_t> rows;    // raw samples, height rows of RowBytes() each, big-endian 16-bit samples
    std::vector<uint8_t> palette; // RGB triples (PLTE), also written for RGB images when not empty
    std::optional<uint32_t> gamma;
    std::vector<uint8_t> trns; // the tRNS chunk's data
    std::vector<uint8_t> bkgd; // the bKGD chunk's data
    bool unknownChunk = false; // an ancillary "fUNk" chunk before and after the image data

    int Samples() const;
    uint32_t RowBytes() const { return uint32_t((uint64_t(width) * Samples() * depth + 7) / 8); }
};

// Pseudo-random samples (indexes below the palette's size for indexed images) and a palette of
// 2^depth colours for indexed images.
Image Random(uint32_t width, uint32_t height, int colourType, int depth, unsigned seed);

std::string Write(const Image& image);

struct Chunk {
    std::string type;
    std::string data;
    std::optional<uint32_t> crc; // the right one when not set
};
std::vector<Chunk> Split(const std::string& png);
std::string Join(const std::vector<Chunk>& chunks);
// The image data of all IDAT chunks as one.
std::string ImageData(const std::vector<Chunk>& chunks);
// The IDAT chunks replaced by chunks of at most `size` bytes named `type`.
std::vector<Chunk> Rechunk(const std::vector<Chunk>& chunks, size_t size, const std::string& type = "IDAT");
uint32_t Be32(const std::string& s, size_t at);
void SetBe32(std::string& s, size_t at, uint32_t v);

struct Decoded {
    uint32_t width = 0, height = 0;
    int colourType = 0, depth = 0;
    std::vector<uint8_t> rows; // raw samples as in the file, deinterlaced
    uint32_t rowBytes = 0;
};
// libpng's decode without transformations; throws std::runtime_error on failure.
Decoded Reference(const std::string& png);

// Sample i of a raw row (packed most significant first, or big-endian 16-bit).
uint32_t Sample(const uint8_t* row, uint32_t i, int depth);

} // namespace pngtest
