#pragma once
// A small float RGB canvas with anti-aliased shapes, enough to draw the program's pictures.

#include <cstdint>
#include <functional>
#include <vector>

namespace assetgen {

struct Rgb {
    float r = 0, g = 0, b = 0;
};

// 0xRRGGBB as written in design notes.
constexpr Rgb hex(uint32_t v) {
    return Rgb{float((v >> 16) & 0xFF) / 255.0f, float((v >> 8) & 0xFF) / 255.0f, float(v & 0xFF) / 255.0f};
}

Rgb mix(Rgb a, Rgb b, float t);

struct Point {
    float x, y;
};

class Canvas {
public:
    Canvas(int width, int height, Rgb fill);

    int width() const { return width_; }
    int height() const { return height_; }
    Rgb at(int x, int y) const { return px_[size_t(y) * size_t(width_) + size_t(x)]; }

    void blend(int x, int y, Rgb c, float alpha);

    // Fills the whole canvas with a colour that runs from top to bottom.
    void vertical_gradient(Rgb top, Rgb bottom);

    // Paints every pixel in the box whose centre lies inside the signed distance field; the colour may
    // depend on the position (gradients inside a shape).
    using Sdf = std::function<float(float x, float y)>;
    using Shade = std::function<Rgb(float x, float y)>;
    void fill_sdf(float x0, float y0, float x1, float y1, const Sdf& sdf, const Shade& shade, float alpha);

    void fill_rounded_rect(float x0, float y0, float x1, float y1, float radius, Rgb c, float alpha = 1);
    void fill_rounded_rect_v(float x0, float y0, float x1, float y1, float radius, Rgb top, Rgb bottom,
                             float alpha = 1);
    void stroke_rounded_rect(float x0, float y0, float x1, float y1, float radius, float width, Rgb c,
                             float alpha = 1);
    void fill_ellipse(float cx, float cy, float rx, float ry, Rgb c, float alpha = 1);
    void fill_circle(float cx, float cy, float r, Rgb c, float alpha = 1) {
        fill_ellipse(cx, cy, r, r, c, alpha);
    }
    void line(float x0, float y0, float x1, float y1, float width, Rgb c, float alpha = 1);
    // Even-odd fill with 4 x 4 samples per pixel.
    void fill_polygon(const std::vector<Point>& pts, Rgb c, float alpha = 1);

    // 8-bit RGB rows, top first, with an ordered dither so smooth gradients do not band.
    std::vector<uint8_t> to_rgb8() const;

private:
    int width_, height_;
    std::vector<Rgb> px_;
};

} // namespace assetgen
