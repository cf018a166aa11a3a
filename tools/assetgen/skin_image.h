#pragma once
// Pictures of a skin: 8-bit RGBA images, the two ways the skin engine takes their transparency (an
// opacity row below the picture, or a PNG alpha channel) and the BMP and PNG files they are stored in.

#include <cstdint>
#include <vector>

#include "tools/assetgen/canvas.h"

namespace assetgen {

// The key colour that the skin engine treats as "not part of the picture".
constexpr uint32_t kKeyColour = 0xFF00FF;

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba; // rows top first, 4 bytes a pixel

    Image() = default;
    Image(int w, int h, uint32_t rgb, uint8_t alpha = 255);
    uint8_t* at(int x, int y) { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    void blit(const Image& src, int x, int y);
};

// A picture being drawn: its colours and, beside them, how much of each pixel the shapes cover.
// Every shape is drawn into both, so the edges are anti-aliased in colour and in coverage alike.
class Sprite {
public:
    Sprite(int width, int height, Rgb ground);
    Canvas& colour() { return colour_; }
    int width() const { return colour_.width(); }
    int height() const { return colour_.height(); }

    void fill_rounded_rect_v(float x0, float y0, float x1, float y1, float r, Rgb top, Rgb bottom,
                             float alpha = 1);
    void stroke_rounded_rect(float x0, float y0, float x1, float y1, float r, float w, Rgb c,
                             float alpha = 1);
    void fill_circle(float cx, float cy, float r, Rgb c, float alpha = 1);
    void line(float x0, float y0, float x1, float y1, float w, Rgb c, float alpha = 1);
    void fill_polygon(const std::vector<Point>& pts, Rgb c, float alpha = 1);
    // Colour only: paints over what is already covered without making more of the picture opaque.
    void tint_rounded_rect_v(float x0, float y0, float x1, float y1, float r, Rgb top, Rgb bottom,
                             float alpha = 1);

    // Any shape given by its signed distance (negative inside), in one colour or shaded by position.
    void fill_sdf(float x0, float y0, float x1, float y1, const Canvas::Sdf& sdf, const Canvas::Shade& shade,
                  float alpha = 1);
    // One pixel as it is, coverage included.
    void set(int x, int y, Rgb c, float coverage);
    // Another sprite copied in at (x, y), coverage and inside marks included.
    void paste(const Sprite& other, int x, int y);
    // The pixels whose centre lies inside the shape (negative distance) belong to the control the picture
    // frames, even where nothing is drawn on them: their own background shows there, never the parent's.
    void mark_inside(const Canvas::Sdf& sdf);
    bool inside(int x, int y) const { return inside_[size_t(y) * size_t(width()) + size_t(x)] != 0; }

    float coverage(int x, int y) const { return cover_.at(x, y).r; }

    // The picture over its opacity row (twice the height): uncovered pixels outside carry the key colour
    // (the parent shows there, and the engine cuts them from a window's region); uncovered pixels inside
    // are white, which the engine's mix keeps exactly; both have opacity 255 (the background stays).
    // Covered pixels carry their colour with opacity 255 x (1 - coverage).
    Image masked_rows() const;
    // The picture with its coverage as alpha (for PNG); uncovered pixels are transparent white, which the
    // engine clears to transparent black on load.
    Image with_alpha() const;
    // The picture alone, uncovered pixels in the key colour.
    Image keyed() const;

private:
    Canvas colour_;
    Canvas cover_;
    std::vector<uint8_t> inside_;
};

uint8_t to_byte(float v);

// 24-bit bottom-up BMP (the alpha channel is dropped).
std::vector<uint8_t> encode_bmp(const Image& image);
// 8-bit RGBA (or RGB when every pixel is opaque and `keep_alpha` is false) PNG, one IDAT, no
// ancillary chunks, so the same picture always gives the same bytes.
std::vector<uint8_t> encode_png(const Image& image, bool keep_alpha = true);

} // namespace assetgen
