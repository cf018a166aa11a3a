/*
 * A small drawing surface with floating-point colours and smooth edges. Rectangles, ellipses and
 * lines describe themselves by a signed distance, which fill_sdf turns into coverage for each
 * pixel, while polygons count sample points instead. Both ways end in blend, which clips to the
 * canvas and mixes with what is already there, so the order of drawing matters. to_rgb8 turns the
 * result into bytes at the end, without changing the canvas.
 */
#include "tools/assetgen/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace assetgen {

// t is not limited here: 0 gives a, 1 gives b, and values outside that range go beyond them.
// Callers clamp where needed.
Rgb mix(Rgb a, Rgb b, float t) {
    return Rgb{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Canvas::Canvas(int width, int height, Rgb fill)
    : width_(width), height_(height), px_(size_t(width) * size_t(height), fill) {}

// Pixels outside the canvas are ignored, and an alpha above 1 counts as 1, so callers can pass
// unchecked values.
void Canvas::blend(int x, int y, Rgb c, float alpha) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || alpha <= 0) {
        return;
    }
    Rgb& p = px_[size_t(y) * size_t(width_) + size_t(x)];
    p = mix(p, c, std::min(alpha, 1.0f));
}

void Canvas::vertical_gradient(Rgb top, Rgb bottom) {
    for (int y = 0; y < height_; ++y) {
        // Dividing by height - 1 makes the last row exactly the bottom colour: with five rows, row
        // 1 gets 0.25. A single row would divide by zero, so it takes the top colour.
        const Rgb c = mix(top, bottom, height_ > 1 ? float(y) / float(height_ - 1) : 0.0f);
        std::fill_n(px_.begin() + std::ptrdiff_t(y) * width_, width_, c);
    }
}

// The box only limits which pixels are visited; the shape comes from sdf, which is negative inside
// and measured in pixels. A box too small for the shape would cut it off.
void Canvas::fill_sdf(float x0, float y0, float x1, float y1, const Sdf& sdf, const Shade& shade,
                      float alpha) {
    // One pixel is added on each side for the soft edge, and then the range is limited to the
    // canvas.
    const int ix0 = std::max(0, int(std::floor(x0)) - 1);
    const int iy0 = std::max(0, int(std::floor(y0)) - 1);
    const int ix1 = std::min(width_ - 1, int(std::ceil(x1)) + 1);
    const int iy1 = std::min(height_ - 1, int(std::ceil(y1)) + 1);
    for (int y = iy0; y <= iy1; ++y) {
        for (int x = ix0; x <= ix1; ++x) {
            const float cx = float(x) + 0.5f;
            const float cy = float(y) + 0.5f;
            // Measured at the pixel's centre: a distance of 0 gives half coverage, -0.5 or less
            // gives full, and 0.5 or more gives none. The edge is thus one pixel wide.
            const float coverage = std::clamp(0.5f - sdf(cx, cy), 0.0f, 1.0f);
            if (coverage > 0) {
                blend(x, y, shade(cx, cy), coverage * alpha);
            }
        }
    }
}

namespace {

// The rectangle is shrunk by the radius, the distance to that core is taken, and the radius is
// subtracted again, which rounds the corners. For a square from 0 to 10 with radius 2, the centre
// gives -3 - 2 = -5, the true distance to the edge. The radius must not exceed half the shorter
// side.
float rounded_rect_sdf(float x, float y, float x0, float y0, float x1, float y1, float radius) {
    const float cx = (x0 + x1) * 0.5f;
    const float cy = (y0 + y1) * 0.5f;
    const float hx = (x1 - x0) * 0.5f - radius;
    const float hy = (y1 - y0) * 0.5f - radius;
    const float qx = std::fabs(x - cx) - hx;
    const float qy = std::fabs(y - cy) - hy;
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

} // namespace

void Canvas::fill_rounded_rect(float x0, float y0, float x1, float y1, float radius, Rgb c, float alpha) {
    fill_rounded_rect_v(x0, y0, x1, y1, radius, c, c, alpha);
}

// The shade is clamped because edge pixels can have their centre just outside the rectangle. y1
// must differ from y0, as their difference is a divisor.
void Canvas::fill_rounded_rect_v(float x0, float y0, float x1, float y1, float radius, Rgb top, Rgb bottom,
                                 float alpha) {
    fill_sdf(
        x0, y0, x1, y1, [=](float x, float y) { return rounded_rect_sdf(x, y, x0, y0, x1, y1, radius); },
        [=](float, float y) { return mix(top, bottom, std::clamp((y - y0) / (y1 - y0), 0.0f, 1.0f)); },
        alpha);
}

// The absolute distance makes both sides of the outline count alike, so the stroke is centred on
// it, half the width on each side. The box grows by the width to hold the outer half.
void Canvas::stroke_rounded_rect(float x0, float y0, float x1, float y1, float radius, float width, Rgb c,
                                 float alpha) {
    fill_sdf(
        x0 - width, y0 - width, x1 + width, y1 + width,
        [=](float x, float y) {
            return std::fabs(rounded_rect_sdf(x, y, x0, y0, x1, y1, radius)) - width * 0.5f;
        },
        [=](float, float) { return c; }, alpha);
}

void Canvas::fill_ellipse(float cx, float cy, float rx, float ry, Rgb c, float alpha) {
    // Distance approximated by scaling to a circle; exact enough for the small ellipses drawn here.
    const float r = std::min(rx, ry);
    // Both radii are divisors and must not be zero. The scaled distance is multiplied by the
    // smaller radius to get back to pixels: with radii 10 and 5 the centre gives -5, and the edge
    // gives 0 all round.
    fill_sdf(
        cx - rx, cy - ry, cx + rx, cy + ry,
        [=](float x, float y) { return (std::hypot((x - cx) / rx, (y - cy) / ry) - 1.0f) * r; },
        [=](float, float) { return c; }, alpha);
}

void Canvas::line(float x0, float y0, float x1, float y1, float width, Rgb c, float alpha) {
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    const float len2 = dx * dx + dy * dy;
    fill_sdf(
        std::min(x0, x1) - width, std::min(y0, y1) - width, std::max(x0, x1) + width,
        std::max(y0, y1) + width,
        [=](float x, float y) {
            // t is the nearest position along the segment. Clamping it to the ends gives round
            // caps, and a line of zero length becomes a dot.
            const float t = len2 > 0 ? std::clamp(((x - x0) * dx + (y - y0) * dy) / len2, 0.0f, 1.0f) : 0.0f;
            return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy)) - width * 0.5f;
        },
        [=](float, float) { return c; }, alpha);
}

void Canvas::fill_polygon(const std::vector<Point>& pts, Rgb c, float alpha) {
    if (pts.size() < 3) {
        return;
    }
    float minx = pts[0].x, maxx = pts[0].x, miny = pts[0].y, maxy = pts[0].y;
    for (const Point& p : pts) {
        minx = std::min(minx, p.x);
        maxx = std::max(maxx, p.x);
        miny = std::min(miny, p.y);
        maxy = std::max(maxy, p.y);
    }
    // Even-odd rule: a ray to the right flips the answer at each edge it crosses, so overlapping
    // parts of a polygon cancel out. j trails i and closes the outline from last point to first.
    const auto inside = [&](float x, float y) {
        bool in = false;
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            const Point& a = pts[i];
            const Point& b = pts[j];
            // The first test skips level edges, which also keeps the division away from zero, and
            // counts a corner shared by two edges correctly.
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) {
                in = !in;
            }
        }
        return in;
    };
    for (int y = std::max(0, int(miny)); y <= std::min(height_ - 1, int(maxy)); ++y) {
        for (int x = std::max(0, int(minx)); x <= std::min(width_ - 1, int(maxx)); ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    // The 16 samples lie at 1/8, 3/8, 5/8 and 7/8 of the pixel in each direction.
                    // Twelve hits give a coverage of 0.75.
                    hits +=
                        inside(float(x) + (float(sx) + 0.5f) / 4.0f, float(y) + (float(sy) + 0.5f) / 4.0f);
                }
            }
            blend(x, y, c, alpha * float(hits) / 16.0f);
        }
    }
}

// Output is red, green, blue per pixel, top row first, with no padding between rows.
std::vector<uint8_t> Canvas::to_rgb8() const {
    static constexpr int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    std::vector<uint8_t> out;
    out.reserve(px_.size() * 3);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const Rgb& p = at(x, y);
            // An ordered dither instead of plain rounding, which hides bands in soft gradients.
            // The offset runs from 1/32 to 31/32 over each 4x4 block: a value of 0.5 is 127.5, so
            // eight of the sixteen pixels become 127 and eight become 128.
            const float d = (float(bayer[y & 3][x & 3]) + 0.5f) / 16.0f;
            for (float v : {p.r, p.g, p.b}) {
                // A full 1.0 stays at 255 because the offset is below one; the clamp catches
                // colours outside 0 to 1.
                out.push_back(uint8_t(std::clamp(int(std::floor(v * 255.0f + d)), 0, 255)));
            }
        }
    }
    return out;
}

} // namespace assetgen
