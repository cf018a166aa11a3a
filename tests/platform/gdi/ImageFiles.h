// Small .bmp, .ico and .cur files built byte by byte, for the reader tests and the fuzz corpus.
#pragma once

#include <cstdint>
#include <cstring>
#include <png.h>
#include <vector>

namespace imagefiles {

using Bytes = std::vector<uint8_t>;

inline void U16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void U32(Bytes& b, uint32_t v) {
    U16(b, v & 0xFFFF);
    U16(b, v >> 16);
}

// A BITMAPINFOHEADER (40 bytes) or, with headerSize 108/124, the longer forms with the four masks.
inline Bytes InfoHeader(int w, int h, int bpp, uint32_t compression, uint32_t colours = 0,
                        uint32_t headerSize = 40, const uint32_t* masks = nullptr) {
    Bytes b;
    U32(b, headerSize);
    U32(b, uint32_t(w));
    U32(b, uint32_t(h));
    U16(b, 1);
    U16(b, uint32_t(bpp));
    U32(b, compression);
    U32(b, 0);
    U32(b, 2835);
    U32(b, 2835);
    U32(b, colours);
    U32(b, 0);
    if (headerSize > 40) {
        for (int i = 0; i < 4; ++i)
            U32(b, masks ? masks[i] : 0);
        b.resize(headerSize, 0);
    }
    return b;
}

// A .bmp file: file header, then `dib` (header, masks, colour table), then the pixels at `gap` bytes
// further.
inline Bytes BmpFile(const Bytes& dib, const Bytes& pixels, uint32_t gap = 0) {
    Bytes b{'B', 'M'};
    uint32_t offset = 14 + uint32_t(dib.size()) + gap;
    U32(b, offset + uint32_t(pixels.size()));
    U32(b, 0);
    U32(b, offset);
    b.insert(b.end(), dib.begin(), dib.end());
    b.resize(offset, 0);
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

// One icon image: a 32-bit (alpha) or 8-bit DIB of w x h whose pixel (x, y) is colour(x, y), with an AND
// mask set where masked(x, y).
template <class Colour, class Masked> Bytes IconDib(int w, int h, int bpp, Colour colour, Masked masked) {
    Bytes b = InfoHeader(w, h * 2, bpp, 0, bpp == 8 ? 256 : 0);
    if (bpp == 8)
        for (int i = 0; i < 256; ++i)
            U32(b, uint32_t(i) * 0x010101u); // a grey ramp: index i is grey i
    int stride = ((w * bpp + 31) / 32) * 4;
    for (int y = h - 1; y >= 0; --y) {
        Bytes row(size_t(stride), 0);
        for (int x = 0; x < w; ++x) {
            uint32_t c = colour(x, y);
            if (bpp == 32)
                std::memcpy(&row[size_t(x) * 4], &c, 4);
            else
                row[size_t(x)] = uint8_t(c);
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    int andStride = ((w + 31) / 32) * 4;
    for (int y = h - 1; y >= 0; --y) {
        Bytes row(size_t(andStride), 0);
        for (int x = 0; x < w; ++x)
            if (masked(x, y))
                row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

struct Image {
    int w, h;
    Bytes data;
    uint16_t hotX = 0, hotY = 0; // cursors
    int bpp = 32;                // what the directory says (icons)
};

// An .ico (cursor false) or .cur file of the given images.
inline Bytes IconFile(const std::vector<Image>& images, bool cursor = false) {
    Bytes b;
    U16(b, 0);
    U16(b, cursor ? 2 : 1);
    U16(b, uint32_t(images.size()));
    uint32_t offset = 6 + 16 * uint32_t(images.size());
    for (const Image& i : images) {
        b.push_back(uint8_t(i.w == 256 ? 0 : i.w));
        b.push_back(uint8_t(i.h == 256 ? 0 : i.h));
        b.push_back(0);
        b.push_back(0);
        U16(b, cursor ? i.hotX : 1);
        U16(b, cursor ? i.hotY : uint32_t(i.bpp));
        U32(b, uint32_t(i.data.size()));
        U32(b, offset);
        offset += uint32_t(i.data.size());
    }
    for (const Image& i : images)
        b.insert(b.end(), i.data.begin(), i.data.end());
    return b;
}

// An RGBA PNG of w x h from BGRA pixels.
inline Bytes Png(int w, int h, const std::vector<uint32_t>& bgra) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
            o->insert(o->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(size_t(w) * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t p = bgra[size_t(y * w + x)];
            row[size_t(x) * 4] = uint8_t(p >> 16);
            row[size_t(x) * 4 + 1] = uint8_t(p >> 8);
            row[size_t(x) * 4 + 2] = uint8_t(p);
            row[size_t(x) * 4 + 3] = uint8_t(p >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace imagefiles
