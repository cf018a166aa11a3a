// PNG writing of surfaces (screenshots) and reading back for tests, through libpng.
#include "platform/win32/gdi_internal.h"

#include <cstdio>
#include <memory>
#include <png.h>

namespace platform::gdi {

namespace {
// Closes the stream on each return, including the one after a libpng error, since the object lives
// in the function that called setjmp.
struct File {
    FILE* f;
    ~File() {
        if (f)
            std::fclose(f);
    }
};
} // namespace

// Writes 8-bit RGB and drops the alpha byte. A null path, missing pixels or an empty size return
// false before a file is created.
bool WritePng(const Surface& s, const char* path) {
    if (!path || !s.bits || s.width <= 0 || s.height <= 0)
        return false;
    File file{std::fopen(path, "wb")};
    if (!file.f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // Built before setjmp, so an error cannot jump back over the construction of an object that
    // has a destructor.
    std::vector<uint8_t> row(size_t(s.width) * 3);
    // libpng reports errors by jumping back here, so a failure in the calls below returns false.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, file.f);
    png_set_IHDR(png, info, png_uint_32(s.width), png_uint_32(s.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < s.height; ++y) {
        const uint8_t* in = s.bits + ptrdiff_t(y) * s.stride;
        for (int x = 0; x < s.width; ++x) {
            // Memory holds blue, green, red, alpha; PNG wants red first.
            row[size_t(x) * 3] = in[x * 4 + 2];
            row[size_t(x) * 3 + 1] = in[x * 4 + 1];
            row[size_t(x) * 3 + 2] = in[x * 4];
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool ReadPngForTests(const char* path, int& width, int& height, std::vector<uint32_t>& pixels) {
    File file{path ? std::fopen(path, "rb") : nullptr};
    if (!file.f)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    std::vector<uint8_t> row;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return false;
    }
    png_init_io(png, file.f);
    png_read_info(png, info);
    // The loop below steps four bytes per pixel. These transforms expand palettes and small grey
    // depths, cut 16 bits to 8, turn grey into RGB and add a zero alpha where there is none.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    bool alpha =
        png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA || png_get_valid(png, info, PNG_INFO_tRNS);
    if (!alpha)
        png_set_add_alpha(png, 0, PNG_FILLER_AFTER);
    // Must follow the transforms and come before png_get_rowbytes, which would otherwise give the
    // untransformed row size.
    png_read_update_info(png, info);
    width = int(png_get_image_width(png, info));
    height = int(png_get_image_height(png, info));
    row.resize(png_get_rowbytes(png, info));
    pixels.assign(size_t(width) * size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        png_read_row(png, row.data(), nullptr);
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = row.data() + size_t(x) * 4;
            // Red 0x12, green 0x34, blue 0x56 and alpha 0 become 0x00123456.
            pixels[size_t(y) * size_t(width) + size_t(x)] =
                uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16 | uint32_t(p[3]) << 24;
        }
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace platform::gdi
