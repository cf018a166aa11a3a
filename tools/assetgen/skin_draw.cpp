/*
 * Draws single state frames of skin pictures from the key=value arguments of a recipe line. A
 * caller gets a function from find_drawer by name and calls it once per frame; the drawer reads
 * its settings through RecipeArgs, where a comma list can give each frame its own entry, and
 * paints a Sprite in pixel coordinates with y growing downwards. Rounded shapes rest on signed
 * distances to a Box, while the texture, glow and light region set every pixel themselves. No
 * drawing state is kept between calls, so a frame depends only on its arguments, its number and
 * the Sprite passed in.
 */
#include "tools/assetgen/skin_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace assetgen {

namespace {

std::vector<std::string> split_list(const std::string& s) {
    std::vector<std::string> items;
    size_t start = 0;
    // Empty entries are kept so that positions still match frames: "a,,b" gives three items. The
    // <= lets a trailing comma produce a last, empty item.
    while (start <= s.size() && !s.empty()) {
        const size_t comma = std::min(s.find(',', start), s.size());
        items.push_back(s.substr(start, comma - start));
        start = comma + 1;
    }
    return items;
}

} // namespace

std::string RecipeArgs::text(const std::string& key, const std::string& fallback) const {
    const auto it = values.find(key);
    return it == values.end() ? fallback : it->second;
}

float RecipeArgs::number(const std::string& key, float fallback) const {
    return has(key) ? std::stof(text(key)) : fallback;
}

std::string RecipeArgs::item(const std::string& key, int frame) const {
    const auto list = split_list(text(key));
    if (list.empty()) {
        return {};
    }
    return list[size_t(std::min<int>(frame, int(list.size()) - 1))];
}

// `out` is written only on success, so a caller can preset a default. An entry counts as a colour
// when it is '#' and six more characters; std::stoul throws if those do not start as a hex number.
bool RecipeArgs::colour(const std::string& key, int frame, Rgb& out) const {
    const std::string c = item(key, frame);
    if (c.size() != 7 || c[0] != '#') {
        return false;
    }
    out = hex(uint32_t(std::stoul(c.substr(1), nullptr, 16)));
    return true;
}

// An empty entry takes the fallback, so "0.5,,1" sets frames 0 and 2 and leaves frame 1 at the
// default.
float RecipeArgs::item_number(const std::string& key, int frame, float fallback) const {
    const std::string n = item(key, frame);
    return n.empty() ? fallback : std::stof(n);
}

namespace {

// Rounded rectangle with one radius for the two top corners and another for the two bottom ones.
float rounded_box(float x, float y, float x0, float y0, float x1, float y1, float rt, float rb) {
    // Signed distance: negative inside, 0 on the edge, positive outside. For a box 20 by 10 with
    // radius 4 the centre has qx = -6 and qy = -1, giving 0 - 1 - 4 = -5, the distance to the
    // nearest side.
    const float r = y < (y0 + y1) * 0.5f ? rt : rb;
    const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    const float qx = std::fabs(x - cx) - ((x1 - x0) * 0.5f - r);
    const float qy = std::fabs(y - cy) - ((y1 - y0) * 0.5f - r);
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}

struct Box {
    float x0, y0, x1, y1, rt, rb;
    float sdf(float x, float y) const { return rounded_box(x, y, x0, y0, x1, y1, rt, rb); }
    // The radii shrink with the edges so that the inner curve stays parallel to the outer one;
    // they stop at 0, where the corner is square.
    Box inset(float d) const {
        return {x0 + d, y0 + d, x1 - d, y1 - d, std::max(0.0f, rt - d), std::max(0.0f, rb - d)};
    }
};

void fill_box(Sprite& s, const Box& b, Rgb top, Rgb bottom, float alpha) {
    s.fill_sdf(
        b.x0, b.y0, b.x1, b.y1, [b](float x, float y) { return b.sdf(x, y); },
        [=](float, float y) { return mix(top, bottom, std::clamp((y - b.y0) / (b.y1 - b.y0), 0.0f, 1.0f)); },
        alpha);
}

// A band `width` wide just inside the edge of the box.
void stroke_box(Sprite& s, const Box& b, float width, Rgb c, float alpha) {
    // The result is at most 0 where the distance lies between -width and 0. With width 2,
    // distances 0, -1, -2 and -3 become 0, -1, 0 and 1, so the band is centred one pixel inside
    // the edge.
    s.fill_sdf(
        b.x0, b.y0, b.x1, b.y1,
        [b, width](float x, float y) { return std::fabs(b.sdf(x, y) + width * 0.5f) - width * 0.5f; },
        [c](float, float) { return c; }, alpha);
}

// A nine-part frame: a rounded outline, an optional light line inside it and an optional fill, which
// may be translucent (a tint over the section's own background) or opaque.
void draw_frame(Sprite& s, int f, const RecipeArgs& a) {
    // Layers go from back to front: fill, inner line, outline, outer line, base line. Each appears
    // only if its key has a colour for this frame, so "none" in a list turns it off for one state.
    const float w = float(s.width()), h = float(s.height());
    const float inset = a.number("inset", 0);
    const float r = a.number("r", 4);
    const float lw = a.number("lw", 1);
    Box box{inset, inset, w - inset, h - inset, r, a.number("rb", r)};
    // "open" sides reach past the frame, so that side shows no outline or rounding.
    const std::string open = a.text("open");
    if (open.find('t') != std::string::npos) {
        // The shift covers the corner radius, the outline width and 2 pixels to spare: with inset
        // 0, r = 4 and lw = 1 the top edge moves from 0 to -7.
        box.y0 -= r + lw + 2;
    }
    if (open.find('b') != std::string::npos) {
        box.y1 += r + lw + 2;
    }
    if (open.find('l') != std::string::npos) {
        box.x0 -= r + lw + 2;
    }
    if (open.find('r') != std::string::npos) {
        box.x1 += r + lw + 2;
    }
    Rgb top, bottom;
    if (a.colour("fill", f, top)) {
        if (!a.colour("fill2", f, bottom)) {
            bottom = top;
        }
        const float alpha = a.item_number("fillalpha", f, 1);
        if (alpha > 0) {
            fill_box(s, box, top, bottom, alpha);
        }
    }
    Rgb c;
    if (a.colour("inner", f, c)) {
        stroke_box(s, box.inset(lw), a.number("innerw", 1), c, a.item_number("inneralpha", f, 1));
    }
    if (a.colour("line", f, c)) {
        stroke_box(s, box, lw, c, a.item_number("linealpha", f, 1));
    }
    if (a.colour("outer", f, c)) {
        stroke_box(s, box, 1, c, 1);
    }
    if (a.colour("base", f, c)) {
        s.line(0, h - 0.5f, w, h - 0.5f, 1, c);
    }
    s.mark_inside([box](float x, float y) { return box.sdf(x, y); });
}

void draw_arrow(Sprite& s, float cx, float cy, float size, const std::string& dir, Rgb ink) {
    // The base is `size` long and the tip lies 0.6 * size from it: size 10 gives a triangle 10 by
    // 6. Any direction other than up, down and left points right.
    const float half = size * 0.5f, depth = size * 0.3f;
    std::vector<Point> p;
    if (dir == "up") {
        p = {{cx - half, cy + depth}, {cx + half, cy + depth}, {cx, cy - depth}};
    } else if (dir == "down") {
        p = {{cx - half, cy - depth}, {cx + half, cy - depth}, {cx, cy + depth}};
    } else if (dir == "left") {
        p = {{cx + depth, cy - half}, {cx + depth, cy + half}, {cx - depth, cy}};
    } else {
        p = {{cx - depth, cy - half}, {cx - depth, cy + half}, {cx + depth, cy}};
    }
    s.fill_polygon(p, ink);
}

void draw_help(Sprite& s, float cx, float cy, float size, float lw, Rgb ink) {
    const float r = size * 0.28f;
    const float ay = cy - size * 0.2f;
    // The hook of the question mark: an arc from the left round over the top to the lower right.
    constexpr int kSteps = 10;
    float px = cx - r, py = ay;
    for (int i = 1; i <= kSteps; ++i) {
        // t runs from just past pi to 2.25 pi. With y downwards, pi is the left end, 1.5 pi the
        // top and 2.25 pi the lower right, from where the next line leads back to the middle.
        const float t = std::numbers::pi_v<float> * (1.0f + 1.25f * float(i) / kSteps);
        const float x = cx + r * std::cos(t), y = ay + r * std::sin(t);
        s.line(px, py, x, y, lw, ink);
        px = x;
        py = y;
    }
    s.line(px, py, cx, cy + size * 0.12f, lw, ink);
    s.fill_circle(cx, cy + size * 0.36f, lw * 0.65f, ink);
}

void draw_symbol(Sprite& s, const std::string& sym, float cx, float cy, float size, float lw, Rgb ink) {
    const float h = size * 0.5f;
    if (sym == "close") {
        s.line(cx - h, cy - h, cx + h, cy + h, lw, ink);
        s.line(cx - h, cy + h, cx + h, cy - h, lw, ink);
    } else if (sym == "max") {
        stroke_box(s, Box{cx - h, cy - h, cx + h, cy + h, 1, 1}, lw * 0.7f, ink, 1);
        s.line(cx - h, cy - h + lw * 0.6f, cx + h, cy - h + lw * 0.6f, lw, ink);
    } else if (sym == "min") {
        s.line(cx - h, cy + h - lw * 0.5f, cx + h, cy + h - lw * 0.5f, lw * 1.2f, ink);
    } else if (sym == "restore") {
        // The window behind shows only its top and right edges.
        const float d = size * 0.25f;
        s.line(cx - h + d, cy - h, cx + h, cy - h, lw, ink);
        s.line(cx + h, cy - h, cx + h, cy + h - d, lw * 0.7f, ink);
        stroke_box(s, Box{cx - h, cy - h + d, cx + h - d, cy + h, 1, 1}, lw * 0.7f, ink, 1);
        s.line(cx - h, cy - h + d + lw * 0.5f, cx + h - d, cy - h + d + lw * 0.5f, lw, ink);
    } else if (sym == "help") {
        draw_help(s, cx, cy, size, lw, ink);
    } else if (sym == "check") {
        s.line(cx - h, cy + h * 0.05f, cx - h * 0.25f, cy + h * 0.7f, lw, ink);
        s.line(cx - h * 0.25f, cy + h * 0.7f, cx + h, cy - h * 0.75f, lw, ink);
    } else if (sym == "dot") {
        s.fill_circle(cx, cy, h, ink);
    } else if (sym == "dash") {
        s.line(cx - h, cy, cx + h, cy, lw, ink);
    } else if (sym == "up" || sym == "down" || sym == "left" || sym == "right") {
        draw_arrow(s, cx, cy, size, sym, ink);
    } else if (sym == "grip") {
        for (int row = 0; row < 3; ++row) {
            for (int col = 2 - row; col < 3; ++col) {
                s.fill_circle(cx - h + float(col) * h, cy - h + float(row) * h, lw * 0.75f, ink);
            }
        }
    } else if (sym == "vtick") {
        s.line(cx, cy - h, cx, cy + h, lw, ink);
    } else if (sym == "htick") {
        s.line(cx - h, cy, cx + h, cy, lw, ink);
    } else if (sym != "none") {
        throw std::runtime_error("unknown symbol " + sym);
    }
}

// A glyph: an optional rounded bed (the button or box behind it) and a symbol on it.
void draw_glyph(Sprite& s, int f, const RecipeArgs& a) {
    const float w = float(s.width()), h = float(s.height());
    const float pad = a.number("pad", 0);
    const float r = a.number("r", 3);
    Box bed{pad, pad, w - pad, h - pad, r, r};
    Rgb top, bottom, c;
    if (a.colour("bed", f, top)) {
        if (!a.colour("bed2", f, bottom)) {
            bottom = top;
        }
        fill_box(s, bed, top, bottom, a.item_number("bedalpha", f, 1));
    }
    if (a.colour("bedline", f, c)) {
        stroke_box(s, bed, a.number("bedlw", 1), c, 1);
    }
    Rgb ink;
    if (!a.colour("ink", f, ink)) {
        return;
    }
    const float size = a.number("size", std::min(w, h) * 0.45f);
    // `shift` is per frame and moves the symbol right and down by the same amount while the bed
    // stays put: with three frames, "0,0,1" nudges only the last.
    const float shift = a.item_number("shift", f, 0);
    draw_symbol(s, a.text("sym", "none"), w * 0.5f + shift + a.number("dx", 0),
                h * 0.5f + shift + a.number("dy", 0), size, a.number("lw", 1.6f), ink);
}

// Small integer hash: the textures are "random" but the same on every build.
uint32_t hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return h;
}

float noise(int x, int y, int w, int h, uint32_t seed) {
    // The second modulo handles negatives: for n = 8, -1 % 8 is -1, and adding 8 gives 7. The
    // pixel left of column 0 is thus the last column, which makes neighbouring tiles fit.
    const auto wrap = [](int v, int n) { return ((v % n) + n) % n; };
    return float(hash(uint32_t(wrap(x, w)), uint32_t(wrap(y, h)), seed) & 0xFFFF) / 65535.0f - 0.5f;
}

// A quiet woven texture that tiles without seams: soft per-pixel grain, faint threads along both axes.
void draw_texture(Sprite& s, int, const RecipeArgs& a) {
    Rgb base;
    if (!a.colour("base", 0, base)) {
        throw std::runtime_error("texture without base colour");
    }
    const float grain = a.number("grain", 0.02f);
    const float threads = a.number("threads", 0.012f);
    const uint32_t seed = uint32_t(a.number("seed", 1));
    const int w = s.width(), h = s.height();
    for (int y = 0; y < h; ++y) {
        // One value per row and, below, one per column make the threads; a width or height of 1
        // folds the other axis away, and separate seeds keep the patterns apart.
        const float row = noise(0, y, 1, h, seed + 1);
        for (int x = 0; x < w; ++x) {
            float n = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    n += noise(x + dx, y + dy, w, h, seed);
                }
            }
            const float col = noise(x, 0, w, 1, seed + 2);
            // Averaging nine values narrows their spread about threefold and the factor 3 restores
            // it, so `grain` keeps its scale after smoothing. Blue varies a little less than red
            // and green.
            const float v = n / 9.0f * grain * 3.0f + (row + col) * threads;
            s.set(x, y, Rgb{base.r + v, base.g + v, base.b + v * 0.8f}, 1);
        }
    }
}

// A soft halo around a rounded rectangle, as alpha: full at the rectangle, fading out over `spread`.
void draw_glow(Sprite& s, int f, const RecipeArgs& a) {
    Rgb c;
    if (!a.colour("colour", f, c)) {
        throw std::runtime_error("glow without colour");
    }
    const float spread = a.number("spread", 6);
    const float peak = a.number("peak", 0.8f);
    const float w = float(s.width()), h = float(s.height());
    const Box core{spread, spread, w - spread, h - spread, a.number("r", 4), a.number("r", 4)};
    for (int y = 0; y < s.height(); ++y) {
        for (int x = 0; x < s.width(); ++x) {
            // Distance is measured from the pixel centre in units of `spread`. With spread 6 and
            // peak 0.8, a point 3 pixels out has t = 0.5; the smooth curve gives 0.25 * 2 = 0.5,
            // so the alpha is 0.4.
            const float d = std::max(0.0f, core.sdf(float(x) + 0.5f, float(y) + 0.5f)) / spread;
            const float t = std::clamp(1.0f - d, 0.0f, 1.0f);
            s.set(x, y, c, peak * t * t * (3.0f - 2.0f * t));
        }
    }
}

// The light region of a progress bar: white where the bar keeps its own look, black where the light
// may show, grey on the anti-aliased rounded ends.
void draw_light_region(Sprite& s, int, const RecipeArgs& a) {
    const float w = float(s.width()), h = float(s.height());
    const float inset = a.number("inset", 1);
    const Box box{inset, inset, w - inset, h - inset, a.number("r", 3), a.number("r", 3)};
    for (int y = 0; y < s.height(); ++y) {
        for (int x = 0; x < s.width(); ++x) {
            // Turns the distance into coverage: half a pixel or more inside gives 1, exactly on
            // the edge 0.5, half a pixel outside 0. The colour is the inverse, so the inside is
            // black.
            const float inside = std::clamp(0.5f - box.sdf(float(x) + 0.5f, float(y) + 0.5f), 0.0f, 1.0f);
            const float v = 1.0f - inside;
            s.set(x, y, Rgb{v, v, v}, 1);
        }
    }
}

// A groove: a dark line and a light one beside it, across the frame or along it.
void draw_divider(Sprite& s, int f, const RecipeArgs& a) {
    Rgb dark, light;
    if (!a.colour("dark", f, dark) || !a.colour("light", f, light)) {
        throw std::runtime_error("divider without colours");
    }
    const float w = float(s.width()), h = float(s.height());
    if (a.text("dir", "h") == "v") {
        // Puts the line on a pixel centre: width 10 gives 4.5, the middle of column 4, and the
        // light line takes column 5. On a whole number each line would straddle two columns.
        const float x = std::floor(w * 0.5f) - 0.5f;
        s.line(x, 0, x, h, 1, dark);
        s.line(x + 1, 0, x + 1, h, 1, light);
    } else {
        const float y = std::floor(h * 0.5f) - 0.5f;
        s.line(0, y, w, y, 1, dark);
        s.line(0, y + 1, w, y + 1, 1, light);
    }
}

} // namespace

Drawer find_drawer(const std::string& name) {
    // Built on the first call and kept. A new drawer that fills its whole area must be named in
    // is_opaque_drawer as well, which repeats names from this table.
    static const std::map<std::string, Drawer> drawers = {
        {"frame", draw_frame},
        {"glyph", draw_glyph},
        {"texture", draw_texture},
        {"glow", draw_glow},
        {"lightregion", draw_light_region},
        {"divider", draw_divider},
    };
    const auto it = drawers.find(name);
    if (it == drawers.end()) {
        throw std::runtime_error("unknown drawer " + name);
    }
    return it->second;
}

// Pictures that cover their whole area: no key colour, no opacity row of their own making.
bool is_opaque_drawer(const std::string& name) {
    // Both set every pixel with alpha 1. The glow also sets every pixel, but with varying alpha,
    // so it does not count as opaque.
    return name == "texture" || name == "lightregion";
}

} // namespace assetgen
