// Image files made in memory for the alpha image list and glyph painter tests: PNG (8-bit RGBA or RGB,
// stored with zlib) and ICO (one 32-bit image with its mask), from top-down rows of 0xAARRGGBB values,
// plus small 32-bit bitmaps. Header only: the render and forms test executables both use it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <zlib.h>

#include "platform/vcl/Graphics.h"
#include "skin/render/acAlphaImageList.h"
#include "skin/render/acPNG.h"

namespace alphakit {

// Most significant byte first, the order PNG uses for its numbers; ICO takes the opposite order,
// through PutLE.
inline void Put32BE(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(char((v >> shift) & 0xFF));
}

// Writes only the low bytes asked for: 32 in two bytes is 20 00, and higher bits are dropped.
inline void PutLE(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}

// The length counts the data alone, while the checksum covers type and data but not the length. A
// chunk without data, such as IEND, still takes 12 bytes.
inline void Chunk(std::string& out, const char* type, const std::string& data) {
    Put32BE(out, uint32_t(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    Put32BE(out, skin::CRC(0, body.data(), uint32_t(body.size())));
}

// Alpha: colour type 6 (RGBA), else colour type 2 (RGB, the alpha bytes dropped).
inline std::string Png(int width, int height, const std::vector<uint32_t>& argb, bool alpha = true) {
    std::string raw;
    for (int y = 0; y < height; ++y) {
        // Each PNG row opens with a filter byte; 0 means the pixels follow unfiltered. A 4 x 4
        // image is thus 4 x (1 + 16) = 68 bytes with alpha and 52 without.
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = argb[size_t(y) * size_t(width) + size_t(x)];
            raw.push_back(char((p >> 16) & 0xFF));
            raw.push_back(char((p >> 8) & 0xFF));
            raw.push_back(char(p & 0xFF));
            if (alpha)
                raw.push_back(char(p >> 24));
        }
    }
    // Room for the worst case; compress puts the real length into size, and the string is cut to
    // it.
    uLongf size = compressBound(uLong(raw.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
             uLong(raw.size()));
    packed.resize(size);
    std::string out("\x89PNG\r\n\x1A\n", 8);
    std::string header;
    Put32BE(header, uint32_t(width));
    Put32BE(header, uint32_t(height));
    // Bit depth and colour type, then compression, filter and interlace methods, all 0.
    header += std::string{char(8), char(alpha ? 6 : 2), 0, 0, 0};
    Chunk(out, "IHDR", header);
    Chunk(out, "IDAT", packed);
    Chunk(out, "IEND", "");
    return out;
}

inline std::string FilledPng(int width, int height, uint32_t argb, bool alpha = true) {
    return Png(width, height, std::vector<uint32_t>(size_t(width) * size_t(height), argb), alpha);
}

// One 32-bit image with an all-opaque mask (the alpha decides).
inline std::string Ico(int width, int height, const std::vector<uint32_t>& argb) {
    // Mask rows hold one bit per pixel and are padded to whole 32-bit words: a width of 4 takes 4
    // bytes, a width of 33 takes 8.
    const int maskStride = ((width + 31) / 32) * 4;
    // Header, pixels and mask together: a 4 x 4 icon has 40 + 64 + 16 = 120 bytes.
    const uint32_t imageSize = 40 + uint32_t(width * height * 4 + maskStride * height);
    std::string out;
    PutLE(out, 0, 2);
    PutLE(out, 1, 2);
    PutLE(out, 1, 2);
    // The directory has one byte for each side, so 256 becomes 0, which is how ICO writes 256.
    out.push_back(char(width));
    out.push_back(char(height));
    out.push_back(0);
    out.push_back(0);
    PutLE(out, 1, 2);
    PutLE(out, 32, 2);
    PutLE(out, imageSize, 4);
    // The image starts right after the 6-byte file header and the single 16-byte directory entry.
    PutLE(out, 22, 4);
    PutLE(out, 40, 4);
    PutLE(out, uint32_t(width), 4);
    // An icon's bitmap header counts the colour rows and the mask rows together, hence twice the
    // height.
    PutLE(out, uint32_t(height * 2), 4);
    PutLE(out, 1, 2);
    PutLE(out, 32, 2);
    for (int i = 0; i < 6; ++i)
        PutLE(out, 0, 4);
    // Icon rows are stored bottom-up, while argb is top-down.
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x)
            PutLE(out, argb[size_t(y) * size_t(width) + size_t(x)], 4);
    out.append(size_t(maskStride * height), '\0');
    return out;
}

// Only fills the item; the tests call GenerateStdList afterwards to build the images. The
// collection made the item, so the returned pointer is not the caller's to delete.
inline skin::TsImgListItem* AddItem(skin::TsAlphaImageList& list, skin::TsImageFormat format,
                                    const std::string& data) {
    skin::TsImgListItem* item = list.Items()->Add();
    item->ImageFormat = format;
    item->ImgData()->WriteBuffer(data.data(), int32_t(data.size()));
    return item;
}

inline std::string Content(vcl::TMemoryStream& stream) {
    std::string s(size_t(stream.Size()), '\0');
    // Reads from the start whatever the position was, and leaves the stream at its end.
    stream.SetPosition(0);
    if (!s.empty())
        stream.ReadBuffer(s.data(), int32_t(s.size()));
    return s;
}

inline std::unique_ptr<vcl::TBitmap> Bitmap32(int width, int height, uint32_t argb) {
    auto b = std::make_unique<vcl::TBitmap>();
    b->SetPixelFormat(vcl::pf32bit);
    b->SetSize(width, height);
    for (int y = 0; y < height; ++y) {
        auto* row = static_cast<uint32_t*>(b->ScanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = argb;
    }
    return b;
}

// Reads four bytes per pixel, so the bitmap must be pf32bit; x and y are not checked.
inline uint32_t At(vcl::TBitmap* b, int x, int y) {
    return static_cast<const uint32_t*>(b->ScanLine(y))[x];
}

inline void SetAt(vcl::TBitmap* b, int x, int y, uint32_t v) {
    static_cast<uint32_t*>(b->ScanLine(y))[x] = v;
}

inline uint32_t Rgb(uint32_t argb) {
    return argb & 0xFFFFFFu;
}

// Channels within Tolerance of each other (alpha ignored).
inline bool Near(uint32_t a, uint32_t b, int tolerance = 2) {
    // Shifts 0, 8 and 16 cover blue, green and red and stop before alpha. The difference is taken
    // in signed ints so that it can fall below zero.
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance)
            return false;
    }
    return true;
}

} // namespace alphakit
