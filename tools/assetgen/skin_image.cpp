/*
 * Draws skin pictures in memory and turns them into BMP or PNG bytes. A Sprite repeats its drawing
 * calls on two canvases: one holds the colours, the other starts black and takes the same shapes
 * in white, so its red channel reads back as coverage from 0 to 1. masked_rows, with_alpha and
 * keyed turn a finished sprite into an Image, and of these three masked_rows alone looks at the
 * inside marks, which must be set before it runs. blit assembles images on a larger one, and
 * encode_bmp or encode_png serialises the result.
 */
#include "tools/assetgen/skin_image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include <zlib.h>

namespace assetgen {

namespace {

constexpr Rgb kWhite{1, 1, 1};

// Writes the low byte first, as BMP fields require, and drops anything above bit 15.
void put_u16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    put_u16(out, v & 0xFFFF);
    put_u16(out, v >> 16);
}
// PNG numbers are big-endian, unlike the BMP ones: 40 becomes 00 00 00 28 in hexadecimal.
void put_be32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(uint8_t(v >> shift));
    }
}

// The length field counts the data alone, while the checksum covers the type and the data. `type`
// must point to at least four characters.
void put_chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put_be32(out, uint32_t(data.size()));
    // Taken after the length is written, so that the checksum below leaves the length out.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + start, uInt(out.size() - start));
    put_be32(out, uint32_t(crc));
}

// Takes a packed 0xRRGGBB value, so 0xFF00FF is stored as 255, 0, 255.
void set_rgb(uint8_t* p, uint32_t rgb, uint8_t alpha) {
    p[0] = uint8_t(rgb >> 16);
    p[1] = uint8_t(rgb >> 8);
    p[2] = uint8_t(rgb);
    p[3] = alpha;
}

void set_rgb(uint8_t* p, Rgb c, uint8_t alpha) {
    p[0] = to_byte(c.r);
    p[1] = to_byte(c.g);
    p[2] = to_byte(c.b);
    p[3] = alpha;
}

} // namespace

uint8_t to_byte(float v) {
    // Rounds to the nearest step before clamping: 0.5 gives 127.5 and so 128, and 1.2 gives 306
    // and so 255. A coverage below about 0.002 rounds to 0 and counts as uncovered in the
    // conversions below.
    return uint8_t(std::clamp(int(std::lround(v * 255.0f)), 0, 255));
}

Image::Image(int w, int h, uint32_t rgb, uint8_t alpha)
    : width(w), height(h), rgba(size_t(w) * size_t(h) * 4) {
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            set_rgb(at(x, y), rgb, alpha);
        }
    }
}

void Image::blit(const Image& src, int x, int y) {
    // Checked before the first row is copied, so a picture that does not fit leaves the target
    // unchanged.
    if (x < 0 || y < 0 || x + src.width > width || y + src.height > height) {
        throw std::runtime_error("a skin picture does not fit where it is placed");
    }
    for (int row = 0; row < src.height; ++row) {
        // Replaces all four channels, alpha included; nothing is blended with what was there.
        std::memcpy(at(x, y + row), src.at(0, row), size_t(src.width) * 4);
    }
}

// The ground goes into the colour canvas alone. It does not count as covered, but partly covered
// edge pixels are mixed with it.
Sprite::Sprite(int width, int height, Rgb ground)
    : colour_(width, height, ground), cover_(width, height, Rgb{0, 0, 0}),
      inside_(size_t(width) * size_t(height), 0) {}

void Sprite::fill_rounded_rect_v(float x0, float y0, float x1, float y1, float r, Rgb top, Rgb bottom,
                                 float alpha) {
    colour_.fill_rounded_rect_v(x0, y0, x1, y1, r, top, bottom, alpha);
    // Coverage takes plain white at the same alpha, so the gradient's colours cannot change how
    // opaque the shape is.
    cover_.fill_rounded_rect(x0, y0, x1, y1, r, kWhite, alpha);
}

void Sprite::tint_rounded_rect_v(float x0, float y0, float x1, float y1, float r, Rgb top, Rgb bottom,
                                 float alpha) {
    colour_.fill_rounded_rect_v(x0, y0, x1, y1, r, top, bottom, alpha);
}

void Sprite::stroke_rounded_rect(float x0, float y0, float x1, float y1, float r, float w, Rgb c,
                                 float alpha) {
    colour_.stroke_rounded_rect(x0, y0, x1, y1, r, w, c, alpha);
    cover_.stroke_rounded_rect(x0, y0, x1, y1, r, w, kWhite, alpha);
}

void Sprite::fill_circle(float cx, float cy, float r, Rgb c, float alpha) {
    colour_.fill_circle(cx, cy, r, c, alpha);
    cover_.fill_circle(cx, cy, r, kWhite, alpha);
}

void Sprite::line(float x0, float y0, float x1, float y1, float w, Rgb c, float alpha) {
    colour_.line(x0, y0, x1, y1, w, c, alpha);
    cover_.line(x0, y0, x1, y1, w, kWhite, alpha);
}

void Sprite::fill_polygon(const std::vector<Point>& pts, Rgb c, float alpha) {
    colour_.fill_polygon(pts, c, alpha);
    cover_.fill_polygon(pts, kWhite, alpha);
}

void Sprite::fill_sdf(float x0, float y0, float x1, float y1, const Canvas::Sdf& sdf,
                      const Canvas::Shade& shade, float alpha) {
    colour_.fill_sdf(x0, y0, x1, y1, sdf, shade, alpha);
    // A constant white replaces the caller's shade, which keeps coverage independent of the colour
    // at each position.
    cover_.fill_sdf(
        x0, y0, x1, y1, sdf, [](float, float) { return kWhite; }, alpha);
}

void Sprite::set(int x, int y, Rgb c, float coverage) {
    colour_.blend(x, y, c, 1);
    // Resets the old coverage to black first; otherwise a pixel that was already covered would
    // keep part of it, and a coverage of 0.25 would not end up as 0.25.
    cover_.blend(x, y, Rgb{0, 0, 0}, 1);
    cover_.blend(x, y, kWhite, coverage);
}

// Goes through set for each pixel, so uncovered pixels of `other` erase what lay beneath them.
// `other` must lie wholly within this sprite.
void Sprite::paste(const Sprite& other, int x, int y) {
    for (int row = 0; row < other.height(); ++row) {
        for (int col = 0; col < other.width(); ++col) {
            set(x + col, y + row, other.colour_.at(col, row), other.coverage(col, row));
            // Overwrites the mark in both directions: a pixel outside in `other` loses a mark it
            // had here.
            inside_[size_t(y + row) * size_t(width()) + size_t(x + col)] = other.inside(col, row) ? 1 : 0;
        }
    }
}

void Sprite::mark_inside(const Canvas::Sdf& sdf) {
    for (int y = 0; y < height(); ++y) {
        for (int x = 0; x < width(); ++x) {
            // Samples the pixel centre, so pixel (0, 0) is tested at (0.5, 0.5). A distance of
            // exactly 0 stays unmarked, and repeated calls add up because no mark is cleared.
            if (sdf(float(x) + 0.5f, float(y) + 0.5f) < 0) {
                inside_[size_t(y) * size_t(width()) + size_t(x)] = 1;
            }
        }
    }
}

Image Sprite::masked_rows() const {
    const int w = width(), h = height();
    Image out(w, h * 2, 0xFFFFFF);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The rounded byte decides, not the float, so the colour row and the opacity row agree
            // on which pixels are uncovered.
            const uint8_t opaque = to_byte(coverage(x, y));
            if (opaque == 0) {
                set_rgb(out.at(x, y), inside(x, y) ? 0xFFFFFFu : kKeyColour, 255);
            } else {
                set_rgb(out.at(x, y), colour_.at(x, y), 255);
            }
            // The opacity row is inverted and grey: coverage 0.25 gives 64, keep is 191, and the
            // pixel becomes 0xBFBFBF.
            const uint8_t keep = uint8_t(255 - opaque);
            set_rgb(out.at(x, y + h), uint32_t(keep) * 0x010101u, 255);
        }
    }
    return out;
}

Image Sprite::with_alpha() const {
    Image out(width(), height(), 0xFFFFFF, 0);
    for (int y = 0; y < height(); ++y) {
        for (int x = 0; x < width(); ++x) {
            const uint8_t a = to_byte(coverage(x, y));
            if (a != 0) {
                set_rgb(out.at(x, y), colour_.at(x, y), a);
            }
        }
    }
    return out;
}

Image Sprite::keyed() const {
    Image out(width(), height(), kKeyColour);
    for (int y = 0; y < height(); ++y) {
        for (int x = 0; x < width(); ++x) {
            // Any coverage that rounds to at least 1 makes the pixel fully opaque, so soft edges
            // keep their mixed colour but lose their transparency.
            if (to_byte(coverage(x, y)) != 0) {
                set_rgb(out.at(x, y), colour_.at(x, y), 255);
            }
        }
    }
    return out;
}

std::vector<uint8_t> encode_bmp(const Image& image) {
    // Rounds each row up to a multiple of 4 bytes, as BMP requires: a width of 5 needs 15 bytes
    // and gets a stride of 16.
    const uint32_t stride = (uint32_t(image.width) * 3 + 3) & ~3u;
    const uint32_t pixels = stride * uint32_t(image.height);
    std::vector<uint8_t> out;
    // 54 is the 14-byte file header plus the 40-byte info header, and so also the offset of the
    // first pixel row.
    out.reserve(54 + pixels);
    out.push_back('B');
    out.push_back('M');
    put_u32(out, 54 + pixels);
    put_u32(out, 0);
    put_u32(out, 54);
    put_u32(out, 40); // BITMAPINFOHEADER
    put_u32(out, uint32_t(image.width));
    put_u32(out, uint32_t(image.height));
    put_u16(out, 1);
    put_u16(out, 24);
    put_u32(out, 0); // BI_RGB
    put_u32(out, pixels);
    put_u32(out, 2835); // 72 dpi
    put_u32(out, 2835);
    put_u32(out, 0);
    put_u32(out, 0);
    // A positive height in the header means that the bottom row comes first.
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = image.at(x, y);
            // BMP stores blue, green, red, the reverse of the order in rgba.
            out.push_back(p[2]);
            out.push_back(p[1]);
            out.push_back(p[0]);
        }
        for (uint32_t pad = uint32_t(image.width) * 3; pad < stride; ++pad) {
            out.push_back(0);
        }
    }
    return out;
}

std::vector<uint8_t> encode_png(const Image& image, bool keep_alpha) {
    bool alpha = keep_alpha;
    // Even without `keep_alpha`, one pixel that is not opaque is enough to keep the alpha channel,
    // so transparency is not lost silently.
    if (!alpha) {
        for (size_t i = 3; i < image.rgba.size(); i += 4) {
            alpha = alpha || image.rgba[i] != 255;
        }
    }
    const int channels = alpha ? 4 : 3;
    std::vector<uint8_t> raw;
    // Each row carries one extra byte for its filter type: a 2-pixel RGB row takes 7 bytes.
    raw.reserve(size_t(image.height) * (size_t(image.width) * size_t(channels) + 1));
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0); // filter: none
        for (int x = 0; x < image.width; ++x) {
            // With 3 channels this copies red, green and blue and leaves out the alpha byte behind
            // them.
            raw.insert(raw.end(), image.at(x, y), image.at(x, y) + channels);
        }
    }
    uLongf packed_size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packed_size);
    // packed_size goes in as the buffer's capacity and comes back as the compressed length, which
    // the resize below trims to.
    if (compress2(packed.data(), &packed_size, raw.data(), uLong(raw.size()), 9) != Z_OK) {
        throw std::runtime_error("cannot compress a PNG picture");
    }
    packed.resize(packed_size);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    put_be32(header, uint32_t(image.width));
    put_be32(header, uint32_t(image.height));
    header.push_back(8);                    // bit depth
    header.push_back(alpha ? 6 : 2);        // RGBA or RGB
    header.insert(header.end(), {0, 0, 0}); // deflate, adaptive filtering, no interlace
    put_chunk(out, "IHDR", header);
    put_chunk(out, "IDAT", packed);
    put_chunk(out, "IEND", {});
    return out;
}

} // namespace assetgen
