#include "tools/assetgen/skin_images.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "tools/assetgen/jpeg_writer.h"

namespace assetgen {

namespace {

// Opacity next to the centre; it falls to nothing at the picture's edge.
constexpr double kActivePeak = 110.0;
constexpr double kInactivePeak = 60.0;

// How far outside the centre a pixel lies, as a fraction of the margin on that side (0 at the centre's
// edge, 1 at the picture's edge); 0 inside the centre.
double reach(int x, int y) {
    const double cx = x + 0.5, cy = y + 0.5;
    const double left = kShadowLeft, right = kShadowSize - kShadowRight;
    const double top = kShadowTop, bottom = kShadowSize - kShadowBottom;
    const double dx =
        cx < left ? (left - cx) / kShadowLeft : (cx > right ? (cx - right) / kShadowRight : 0.0);
    const double dy =
        cy < top ? (top - cy) / kShadowTop : (cy > bottom ? (cy - bottom) / kShadowBottom : 0.0);
    return std::sqrt(dx * dx + dy * dy);
}

void write_rows(png_structp png, png_infop info, const RgbaImage& image) {
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, image.pixels.data() + size_t(y) * size_t(image.width) * 4);
    png_write_end(png, nullptr);
}

} // namespace

RgbaImage draw_window_shadow(bool active) {
    RgbaImage image{kShadowSize, kShadowSize, std::vector<uint8_t>(size_t(kShadowSize) * kShadowSize * 4, 0)};
    const double peak = active ? kActivePeak : kInactivePeak;
    for (int y = 0; y < kShadowSize; ++y) {
        for (int x = 0; x < kShadowSize; ++x) {
            const double r = reach(x, y);
            if (r <= 0.0)
                continue; // the centre stays transparent
            const double fade = std::max(0.0, 1.0 - r);
            const long alpha = std::lround(peak * fade * fade);
            image.pixels[(size_t(y) * kShadowSize + size_t(x)) * 4 + 3] =
                uint8_t(std::clamp(alpha, 0L, 255L));
        }
    }
    return image;
}

std::vector<uint8_t> encode_png(const RgbaImage& image) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error("libpng: out of memory");
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng: cannot encode the picture");
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t size) {
            auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            bytes->insert(bytes->end(), data, data + size);
        },
        nullptr);
    write_rows(png, info, image);
    png_destroy_write_struct(&png, &info);
    return out;
}

int skin_images_main(int argc, char** argv) {
    if (argc != 1) {
        std::cerr << "usage: assetgen skin-images <folder>\n";
        return 2;
    }
    const std::filesystem::path folder = argv[0];
    std::filesystem::create_directories(folder);
    write_file((folder / "acSHDA.png").string(), encode_png(draw_window_shadow(true)));
    write_file((folder / "acSHDI.png").string(), encode_png(draw_window_shadow(false)));
    return 0;
}

} // namespace assetgen
