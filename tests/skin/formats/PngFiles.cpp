/*
 * Turns raw samples into PNG bytes and back in memory, with libpng doing both the encoding and the
 * decoding. A test image goes from Random or a hand-filled Image through Write; the bytes can then
 * be split into chunks, altered, joined again and decoded by Reference for comparison. Both libpng
 * directions work through callbacks that reach their buffer by the io pointer, and errors leave as
 * exceptions. Split drops the stored CRCs, so Join computes fresh ones for edited chunks.
 */
#include "tests/skin/formats/PngFiles.h"

#include <csetjmp>
#include <cstring>
#include <png.h>
#include <random>
#include <stdexcept>
#include <zlib.h>

namespace pngtest {

// The default covers greyscale (0) and indexed (3), where a pixel is one grey level or one palette
// index.
int Image::Samples() const {
    switch (colourType) {
    case 2:
        return 3;
    case 4:
        return 2;
    case 6:
        return 4;
    default:
        return 1;
    }
}

// The same arguments give the same image, since every byte comes from the seeded generator in a
// fixed order.
Image Random(uint32_t width, uint32_t height, int colourType, int depth, unsigned seed) {
    Image im;
    im.width = width;
    im.height = height;
    im.colourType = colourType;
    im.depth = depth;
    std::mt19937 rng(seed);
    im.rows.resize(size_t(im.RowBytes()) * height);
    // Smooth runs with noise, so that every filter has something to do.
    uint8_t last = uint8_t(rng());
    for (auto& b : im.rows) {
        // The run moves by -4 to +4 and wraps modulo 256; it advances even when the byte written
        // is noise, about one time in four.
        last = uint8_t(last + (rng() % 9) - 4);
        b = (rng() % 4 == 0) ? uint8_t(rng()) : last;
    }
    // Depth 4 gives 3 << 4 = 48 bytes, 16 colours, so whatever 4 bits a sample holds is a valid
    // index.
    if (colourType == 3) {
        im.palette.resize(size_t(3) << depth);
        for (auto& b : im.palette)
            b = uint8_t(rng());
    }
    return im;
}

namespace {

struct Output {
    std::string bytes;
};

void WriteOut(png_structp png, png_bytep data, png_size_t n) {
    static_cast<Output*>(png_get_io_ptr(png))->bytes.append(reinterpret_cast<const char*>(data), n);
}
// Given a null flush function, libpng would fall back on its own, which treats the io pointer as a
// FILE.
void Flush(png_structp) {}

// libpng requires that its error function does not return, and the throw meets that.
void Fail(png_structp, png_const_charp message) {
    throw std::runtime_error(message);
}
void Warn(png_structp, png_const_charp) {}

struct Input {
    const std::string* bytes;
    size_t pos = 0;
};
void ReadIn(png_structp png, png_bytep out, png_size_t n) {
    auto* in = static_cast<Input*>(png_get_io_ptr(png));
    // pos never passes the size, so the subtraction cannot wrap.
    if (n > in->bytes->size() - in->pos)
        throw std::runtime_error("truncated");
    std::memcpy(out, in->bytes->data() + in->pos, n);
    in->pos += n;
}

} // namespace

// libpng reports errors through the error function, which throws here; the C library unwinds fine since
// it holds nothing that needs freeing beyond the structs freed below.
std::string Write(const Image& im) {
    Output out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Warn);
    png_infop info = png_create_info_struct(png);
    try {
        png_set_write_fn(png, &out, WriteOut, Flush);
        png_set_IHDR(png, info, im.width, im.height, im.depth, im.colourType, im.interlace,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_compression_level(png, im.level);
        // The filter flags are consecutive bits starting at PNG_FILTER_NONE, so type 4 shifts to
        // the Paeth flag.
        if (im.filter >= 0)
            png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE << im.filter);
        else
            png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
        // The value is in libpng's fixed point, gamma times 100000: 45455 stands for 0.45455.
        if (im.gamma)
            png_set_gAMA_fixed(png, info, png_fixed_point(*im.gamma));
        std::vector<png_color> plte(im.palette.size() / 3);
        for (size_t i = 0; i < plte.size(); ++i)
            plte[i] = {im.palette[3 * i], im.palette[3 * i + 1], im.palette[3 * i + 2]};
        if (!plte.empty())
            png_set_PLTE(png, info, plte.data(), int(plte.size()));
        png_unknown_chunk unknown[2] = {};
        if (im.unknownChunk) {
            png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, nullptr, 0);
            // Five bytes include the terminating zero that libpng's name field has room for.
            std::memcpy(unknown[0].name, "fUNk", 5);
            unknown[0].data = reinterpret_cast<png_bytep>(const_cast<char*>("before"));
            unknown[0].size = 6;
            unknown[0].location = PNG_HAVE_IHDR;
            std::memcpy(unknown[1].name, "fUNk", 5);
            unknown[1].data = reinterpret_cast<png_bytep>(const_cast<char*>("after"));
            unknown[1].size = 5;
            unknown[1].location = PNG_AFTER_IDAT;
            png_set_unknown_chunks(png, info, unknown, 2);
        }
        // Emits PLTE, which must precede tRNS and bKGD; these in turn must come before the image
        // data.
        png_write_info(png, info);
        // tRNS and bKGD go in as written chunks, so that any data (short ones too) can be tested.
        if (!im.trns.empty())
            png_write_chunk(png, reinterpret_cast<png_const_bytep>("tRNS"), im.trns.data(), im.trns.size());
        if (!im.bkgd.empty())
            png_write_chunk(png, reinterpret_cast<png_const_bytep>("bKGD"), im.bkgd.data(), im.bkgd.size());
        std::vector<png_bytep> rows(im.height);
        for (uint32_t y = 0; y < im.height; ++y)
            rows[y] = const_cast<png_bytep>(im.rows.data() + size_t(y) * im.RowBytes());
        png_write_image(png, rows.data());
        // Passing info again is what writes the unknown chunk placed after IDAT.
        png_write_end(png, info);
    } catch (...) {
        png_destroy_write_struct(&png, &info);
        throw;
    }
    png_destroy_write_struct(&png, &info);
    return out.bytes;
}

// Needs four bytes from at on. The uint8_t cast keeps bytes from 0x80 up from being sign-extended.
uint32_t Be32(const std::string& s, size_t at) {
    auto b = [&](size_t i) { return uint32_t(uint8_t(s[at + i])); };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

void SetBe32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s[at + i] = char(v >> (24 - 8 * i));
}

// Skips the 8-byte signature unchecked. A chunk takes 12 bytes besides its data (length, type,
// CRC), so a 13-byte IHDR advances by 25; a shorter remainder is ignored.
std::vector<Chunk> Split(const std::string& png) {
    std::vector<Chunk> chunks;
    size_t at = 8;
    while (at + 12 <= png.size()) {
        const uint32_t length = Be32(png, at);
        chunks.push_back(Chunk{png.substr(at + 4, 4), png.substr(at + 8, length), {}});
        at += 12 + length;
    }
    return chunks;
}

std::string Join(const std::vector<Chunk>& chunks) {
    std::string out("\x89PNG\r\n\x1a\n", 8);
    for (const Chunk& c : chunks) {
        std::string head(8, '\0');
        SetBe32(head, 0, uint32_t(c.data.size()));
        std::memcpy(head.data() + 4, c.type.data(), 4);
        // The CRC covers type and data but not the length, so it is carried from one call into the
        // next.
        uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(c.type.data()), 4));
        crc = uint32_t(crc32(crc, reinterpret_cast<const Bytef*>(c.data.data()), uInt(c.data.size())));
        std::string tail(4, '\0');
        SetBe32(tail, 0, c.crc.value_or(crc));
        out += head + c.data + tail;
    }
    return out;
}

std::string ImageData(const std::vector<Chunk>& chunks) {
    std::string data;
    for (const Chunk& c : chunks)
        if (c.type == "IDAT")
            data += c.data;
    return data;
}

// All new chunks go where the first IDAT stood, later IDATs are dropped, and other chunks keep
// their order. With size 4, 10 bytes become chunks of 4, 4 and 2. The size must not be zero, or
// the loop would not advance.
std::vector<Chunk> Rechunk(const std::vector<Chunk>& chunks, size_t size, const std::string& type) {
    std::vector<Chunk> out;
    bool done = false;
    for (const Chunk& c : chunks) {
        if (c.type != "IDAT") {
            out.push_back(c);
            continue;
        }
        if (done)
            continue;
        done = true;
        const std::string data = ImageData(chunks);
        for (size_t at = 0; at < data.size(); at += size)
            out.push_back(Chunk{type, data.substr(at, size), {}});
    }
    return out;
}

Decoded Reference(const std::string& bytes) {
    Decoded d;
    Input in{&bytes};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Warn);
    png_infop info = png_create_info_struct(png);
    try {
        png_set_read_fn(png, &in, ReadIn);
        png_read_info(png, info);
        // Must precede png_read_update_info; png_read_image then merges the passes of an
        // interlaced file into full rows.
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        d.width = png_get_image_width(png, info);
        d.height = png_get_image_height(png, info);
        d.colourType = png_get_color_type(png, info);
        d.depth = png_get_bit_depth(png, info);
        d.rowBytes = uint32_t(png_get_rowbytes(png, info));
        d.rows.resize(size_t(d.rowBytes) * d.height);
        std::vector<png_bytep> rows(d.height);
        for (uint32_t y = 0; y < d.height; ++y)
            rows[y] = d.rows.data() + size_t(y) * d.rowBytes;
        png_read_image(png, rows.data());
    } catch (...) {
        png_destroy_read_struct(&png, &info, nullptr);
        throw;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return d;
}

// Here i counts samples, not pixels. At depth 2, sample 5 starts at bit 10: byte 1 shifted right
// by 8 - 2 - 2 = 4, masked with 3.
uint32_t Sample(const uint8_t* row, uint32_t i, int depth) {
    if (depth == 16)
        return uint32_t(row[2 * i]) << 8 | row[2 * i + 1];
    if (depth == 8)
        return row[i];
    const uint32_t bit = i * uint32_t(depth);
    return (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
}

} // namespace pngtest
