#include "tools/assetgen/skin.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <numbers>
#include <sstream>
#include <stdexcept>

#include "tools/assetgen/jpeg_writer.h"
#include "tools/assetgen/skin_image.h"

namespace fs = std::filesystem;

namespace assetgen {

namespace {

// ---------------------------------------------------------------------------------------------------
// Reading the options

std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

std::string upper(std::string s) {
    // Only ASCII letters: every name a skin uses for its pictures is ASCII.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; });
    return s;
}

int fixed_number(const std::string& value, size_t first, size_t length) {
    if (value.size() < first + length) {
        throw std::runtime_error("image value too short: " + value);
    }
    int n = 0;
    for (size_t i = first; i < first + length; ++i) {
        if (value[i] < '0' || value[i] > '9') {
            throw std::runtime_error("image value with a non-digit at position " + std::to_string(i + 1) +
                                     ": " + value);
        }
        n = n * 10 + (value[i] - '0');
    }
    return n;
}

std::vector<std::string> split(const std::string& s, const std::string& separators) {
    std::vector<std::string> words;
    std::string word;
    for (char c : s) {
        if (separators.find(c) != std::string::npos) {
            if (!word.empty()) {
                words.push_back(word);
            }
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) {
        words.push_back(word);
    }
    return words;
}

int word_number(const std::vector<std::string>& words, size_t index) {
    return index < words.size() ? std::atoi(words[index].c_str()) : 0;
}

// Fixed positions of "@", "^" and "~": the rectangle in characters 2-5, 7-10, 12-15 and 17-20.
void read_fixed_rect(SkinPiece& p) {
    p.in_master = true;
    p.left = fixed_number(p.value, 1, 4);
    p.top = fixed_number(p.value, 6, 4);
    p.right = fixed_number(p.value, 11, 4);
    p.bottom = fixed_number(p.value, 16, 4);
}

bool read_own_file(SkinPiece& p) {
    const auto words = split(p.value, "!");
    if (words.empty() ||
        (words[0].find(".BMP") == std::string::npos && words[0].find(".PNG") == std::string::npos)) {
        return false;
    }
    p.file = words[0];
    p.count = word_number(words, 1);
    p.mask_type = word_number(words, 2);
    return true;
}

void read_free_layout(SkinPiece& p) {
    const auto words = split(p.value, " ()");
    const auto rect = words.size() > 1 ? split(words[1], " ,") : std::vector<std::string>();
    const auto counts = words.size() > 2 ? split(words[2], " ,") : std::vector<std::string>();
    p.in_master = true;
    p.left = word_number(rect, 0);
    p.top = word_number(rect, 1);
    p.right = word_number(rect, 2);
    p.bottom = word_number(rect, 3);
    p.count = std::max(1, word_number(counts, 0));
    p.mask_type = std::max(0, word_number(counts, 1));
}

// Fills in the geometry of one value; false when the value names no picture.
bool classify(SkinPiece& p) {
    const std::string& v = p.value;
    if (v.empty()) {
        return false;
    }
    switch (v[0]) {
    case '!':
        return read_own_file(p);
    case '@':
        read_fixed_rect(p);
        p.count = fixed_number(v, 21, 1);
        p.mask_type = fixed_number(v, 23, 1);
        return true;
    case '^':
        read_fixed_rect(p);
        p.count = fixed_number(v, 41, 1);
        p.mask_type = fixed_number(v, 43, 1);
        return true;
    case '~':
        read_fixed_rect(p);
        p.count = 1;
        p.mask_type = v.size() >= 25 ? fixed_number(v, 24, 1) : 0;
        return true;
    default:
        break;
    }
    if (v.find('#') != std::string::npos) {
        if (v == "#") {
            return false;
        }
        read_free_layout(p);
        return true;
    }
    const std::string name = upper(v);
    if (name.find(".BMP") != std::string::npos) {
        p.file = name;
        p.count = 3;
        p.mask_type = 1;
        return true;
    }
    if (name.find(".JPG") != std::string::npos || name.find(".JPEG") != std::string::npos) {
        p.file = name;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------
// The recipe

struct Args {
    std::map<std::string, std::string> values;

    bool has(const std::string& key) const { return values.count(key) != 0; }
    std::string text(const std::string& key, const std::string& fallback = "") const {
        const auto it = values.find(key);
        return it == values.end() ? fallback : it->second;
    }
    float number(const std::string& key, float fallback) const {
        return has(key) ? std::stof(text(key)) : fallback;
    }
    // One entry per state frame; a shorter list repeats its last entry.
    std::string item(const std::string& key, int frame) const {
        const auto list = split(text(key), ",");
        if (list.empty()) {
            return {};
        }
        return list[size_t(std::min<int>(frame, int(list.size()) - 1))];
    }
    bool colour(const std::string& key, int frame, Rgb& out) const {
        const std::string c = item(key, frame);
        if (c.size() != 7 || c[0] != '#') {
            return false;
        }
        out = hex(uint32_t(std::stoul(c.substr(1), nullptr, 16)));
        return true;
    }
    float item_number(const std::string& key, int frame, float fallback) const {
        const std::string n = item(key, frame);
        return n.empty() ? fallback : std::stof(n);
    }
};

struct RecipeLine {
    int line = 0;
    std::string kind;          // "master", "file" or "piece"
    std::string name;          // file name, or section of a piece
    std::string key;           // key of a piece
    int width = 0, height = 0; // master size, or frame size of a file
    std::string drawer;
    Args args;
};

void parse_size(const std::string& word, int& w, int& h) {
    const auto x = word.find('x');
    if (x == std::string::npos) {
        throw std::runtime_error("expected a size WxH, got " + word);
    }
    w = std::stoi(word.substr(0, x));
    h = std::stoi(word.substr(x + 1));
}

std::vector<RecipeLine> load_recipe(const fs::path& path) {
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    std::vector<RecipeLine> lines;
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        // A line may go on after a trailing backslash.
        while (!text.empty() && text.back() == '\\') {
            text.pop_back();
            std::string next;
            if (!std::getline(in, next)) {
                break;
            }
            text += " " + next;
            ++number;
        }
        if (const auto hash = text.find(" #"); hash != std::string::npos) {
            text.erase(hash);
        }
        const auto words = split(trim(text), " \t");
        if (words.empty() || words[0][0] == '#') {
            continue;
        }
        RecipeLine r;
        r.line = number;
        r.kind = words[0];
        size_t next = 1;
        const auto need = [&](size_t n) {
            if (words.size() < n) {
                throw std::runtime_error(path.string() + ":" + std::to_string(number) + ": line too short");
            }
        };
        if (r.kind == "master" || r.kind == "file") {
            need(4 - (r.kind == "master"));
            r.name = words[next++];
            parse_size(words[next++], r.width, r.height);
        } else if (r.kind == "piece") {
            need(4);
            r.name = words[next++];
            r.key = words[next++];
        } else {
            throw std::runtime_error(path.string() + ":" + std::to_string(number) + ": unknown line " +
                                     r.kind);
        }
        if (r.kind != "master") {
            r.drawer = words[next++];
        }
        for (; next < words.size(); ++next) {
            const auto eq = words[next].find('=');
            if (eq == std::string::npos) {
                throw std::runtime_error(path.string() + ":" + std::to_string(number) +
                                         ": expected key=value");
            }
            r.args.values[words[next].substr(0, eq)] = words[next].substr(eq + 1);
        }
        lines.push_back(r);
    }
    return lines;
}

// ---------------------------------------------------------------------------------------------------
// Drawing

// Rounded rectangle with one radius for the two top corners and another for the two bottom ones.
float rounded_box(float x, float y, float x0, float y0, float x1, float y1, float rt, float rb) {
    const float r = y < (y0 + y1) * 0.5f ? rt : rb;
    const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    const float qx = std::fabs(x - cx) - ((x1 - x0) * 0.5f - r);
    const float qy = std::fabs(y - cy) - ((y1 - y0) * 0.5f - r);
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}

struct Box {
    float x0, y0, x1, y1, rt, rb;
    float sdf(float x, float y) const { return rounded_box(x, y, x0, y0, x1, y1, rt, rb); }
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
    s.fill_sdf(
        b.x0, b.y0, b.x1, b.y1,
        [b, width](float x, float y) { return std::fabs(b.sdf(x, y) + width * 0.5f) - width * 0.5f; },
        [c](float, float) { return c; }, alpha);
}

// A nine-part frame: a rounded outline, an optional light line inside it and an optional fill, which
// may be translucent (a tint over the section's own background) or opaque.
void draw_frame(Sprite& s, int f, const Args& a) {
    const float w = float(s.width()), h = float(s.height());
    const float inset = a.number("inset", 0);
    const float r = a.number("r", 4);
    const float lw = a.number("lw", 1);
    Box box{inset, inset, w - inset, h - inset, r, a.number("rb", r)};
    // "open" sides reach past the frame, so that side shows no outline or rounding.
    const std::string open = a.text("open");
    if (open.find('t') != std::string::npos) {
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
}

void draw_arrow(Sprite& s, float cx, float cy, float size, const std::string& dir, Rgb ink) {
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
void draw_glyph(Sprite& s, int f, const Args& a) {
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
    const auto wrap = [](int v, int n) { return ((v % n) + n) % n; };
    return float(hash(uint32_t(wrap(x, w)), uint32_t(wrap(y, h)), seed) & 0xFFFF) / 65535.0f - 0.5f;
}

// A quiet woven texture that tiles without seams: soft per-pixel grain, faint threads along both axes.
void draw_texture(Sprite& s, int, const Args& a) {
    Rgb base;
    if (!a.colour("base", 0, base)) {
        throw std::runtime_error("texture without base colour");
    }
    const float grain = a.number("grain", 0.02f);
    const float threads = a.number("threads", 0.012f);
    const uint32_t seed = uint32_t(a.number("seed", 1));
    const int w = s.width(), h = s.height();
    for (int y = 0; y < h; ++y) {
        const float row = noise(0, y, 1, h, seed + 1);
        for (int x = 0; x < w; ++x) {
            float n = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    n += noise(x + dx, y + dy, w, h, seed);
                }
            }
            const float col = noise(x, 0, w, 1, seed + 2);
            const float v = n / 9.0f * grain * 3.0f + (row + col) * threads;
            s.set(x, y, Rgb{base.r + v, base.g + v, base.b + v * 0.8f}, 1);
        }
    }
}

// A soft halo around a rounded rectangle, as alpha: full at the rectangle, fading out over `spread`.
void draw_glow(Sprite& s, int f, const Args& a) {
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
            const float d = std::max(0.0f, core.sdf(float(x) + 0.5f, float(y) + 0.5f)) / spread;
            const float t = std::clamp(1.0f - d, 0.0f, 1.0f);
            s.set(x, y, c, peak * t * t * (3.0f - 2.0f * t));
        }
    }
}

// The light region of a progress bar: white where the bar keeps its own look, black where the light
// may show, grey on the anti-aliased rounded ends.
void draw_light_region(Sprite& s, int, const Args& a) {
    const float w = float(s.width()), h = float(s.height());
    const float inset = a.number("inset", 1);
    const Box box{inset, inset, w - inset, h - inset, a.number("r", 3), a.number("r", 3)};
    for (int y = 0; y < s.height(); ++y) {
        for (int x = 0; x < s.width(); ++x) {
            const float inside = std::clamp(0.5f - box.sdf(float(x) + 0.5f, float(y) + 0.5f), 0.0f, 1.0f);
            const float v = 1.0f - inside;
            s.set(x, y, Rgb{v, v, v}, 1);
        }
    }
}

// A groove: a dark line and a light one beside it, across the frame or along it.
void draw_divider(Sprite& s, int f, const Args& a) {
    Rgb dark, light;
    if (!a.colour("dark", f, dark) || !a.colour("light", f, light)) {
        throw std::runtime_error("divider without colours");
    }
    const float w = float(s.width()), h = float(s.height());
    if (a.text("dir", "h") == "v") {
        const float x = std::floor(w * 0.5f) - 0.5f;
        s.line(x, 0, x, h, 1, dark);
        s.line(x + 1, 0, x + 1, h, 1, light);
    } else {
        const float y = std::floor(h * 0.5f) - 0.5f;
        s.line(0, y, w, y, 1, dark);
        s.line(0, y + 1, w, y + 1, 1, light);
    }
}

using Drawer = void (*)(Sprite&, int frame, const Args&);

Drawer find_drawer(const std::string& name) {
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
    return name == "texture" || name == "lightregion";
}

// All state frames side by side, each drawn on its own so that nothing spills into the next.
Sprite draw_frames(const RecipeLine& r, int frame_w, int frame_h, int count) {
    const Drawer draw = find_drawer(r.drawer);
    Rgb ground{1, 1, 1};
    r.args.colour("ground", 0, ground);
    Sprite all(frame_w * count, frame_h, ground);
    for (int f = 0; f < count; ++f) {
        Sprite one(frame_w, frame_h, ground);
        draw(one, f, r.args);
        all.paste(one, f * frame_w, 0);
    }
    return all;
}

// The picture as the engine wants it for the piece's mask type.
Image finish(const Sprite& s, const RecipeLine& r, int mask_type, bool png) {
    if (mask_type == 1) {
        return s.masked_rows();
    }
    if (mask_type != 0) {
        throw std::runtime_error("the recipe draws only mask types 0 and 1");
    }
    if (png) {
        return s.with_alpha();
    }
    return is_opaque_drawer(r.drawer) ? s.with_alpha() : s.keyed();
}

std::string where(const RecipeLine& r) {
    return "recipe line " + std::to_string(r.line);
}

const SkinPiece& find_piece(const std::vector<SkinPiece>& pieces, const RecipeLine& r) {
    for (const SkinPiece& p : pieces) {
        if (r.kind == "piece" ? (p.in_master && p.section == r.name && p.key == r.key) : p.file == r.name) {
            return p;
        }
    }
    throw std::runtime_error(where(r) + ": the options name no picture " + r.name + " " + r.key);
}

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_bytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    write_file(path.string(), bytes);
}

void write_own_file(const fs::path& out, const RecipeLine& r, const SkinPiece& p) {
    const int count = std::max(1, p.count);
    const Sprite s = draw_frames(r, r.width, r.height, count);
    const std::string ext = r.name.substr(r.name.rfind('.'));
    if (ext == ".JPG" || ext == ".JPEG") {
        Canvas canvas(s.width(), s.height(), Rgb{});
        const Image image = s.with_alpha();
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const uint8_t* px = image.at(x, y);
                canvas.blend(x, y, Rgb{px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f}, 1);
            }
        }
        write_bytes(out / r.name, encode_jpeg(canvas, 90));
        return;
    }
    const bool png = ext == ".PNG";
    const Image image = finish(s, r, p.mask_type, png);
    write_bytes(out / r.name, png ? encode_png(image) : encode_bmp(image));
}

void draw_master_piece(Image& master, const RecipeLine& r, const SkinPiece& p) {
    const int w = p.right - p.left, h = p.bottom - p.top, count = std::max(1, p.count);
    if (w <= 0 || h <= 0 || w % count != 0 || h % (p.mask_type + 1) != 0) {
        throw std::runtime_error(where(r) + ": " + p.section + " " + p.key +
                                 ": the rectangle does not split into its frames and rows");
    }
    const Sprite s = draw_frames(r, w / count, h / (p.mask_type + 1), count);
    master.blit(finish(s, r, p.mask_type, false), p.left, p.top);
}

std::string master_name(const std::vector<IniSection>& ini) {
    for (const IniSection& s : ini) {
        if (s.name == "GLOBALINFO") {
            for (const auto& [key, value] : s.keys) {
                if (key == "MASTERBITMAP") {
                    return value;
                }
            }
        }
    }
    return {};
}

// Every picture the options name must be drawn by the recipe, or the skin would ship with holes.
void check_all_drawn(const std::vector<SkinPiece>& pieces, const std::vector<RecipeLine>& recipe) {
    for (const SkinPiece& p : pieces) {
        const bool drawn = std::any_of(recipe.begin(), recipe.end(), [&](const RecipeLine& r) {
            if (p.in_master) {
                if (r.kind != "piece") {
                    return false;
                }
                // A piece may share the rectangle of another one that is drawn.
                const SkinPiece* q = nullptr;
                try {
                    q = &find_piece(pieces, r);
                } catch (const std::runtime_error&) {
                    return false;
                }
                return q->left == p.left && q->top == p.top && q->right == p.right && q->bottom == p.bottom;
            }
            return r.kind == "file" && r.name == p.file;
        });
        if (!drawn) {
            throw std::runtime_error("the recipe does not draw " + p.section + " " + p.key + " = " + p.value);
        }
    }
}

} // namespace

std::vector<IniSection> parse_ini(const std::string& text) {
    std::vector<IniSection> sections;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == ';') {
            continue;
        }
        if (line.front() == '[' && line.back() == ']') {
            sections.push_back({line.substr(1, line.size() - 2), {}});
        } else if (!sections.empty()) {
            const auto eq = line.find('=');
            if (eq != std::string::npos) {
                sections.back().keys.emplace_back(trim(line.substr(0, eq)), trim(line.substr(eq + 1)));
            }
        }
    }
    return sections;
}

std::vector<SkinPiece> image_pieces(const std::vector<IniSection>& ini) {
    std::vector<SkinPiece> pieces;
    for (const IniSection& s : ini) {
        for (const auto& [key, value] : s.keys) {
            if (s.name == "GLOBALINFO" && key == "MASTERBITMAP") {
                continue;
            }
            SkinPiece p;
            p.section = s.name;
            p.key = key;
            p.value = value;
            if (classify(p)) {
                pieces.push_back(p);
            }
        }
    }
    return pieces;
}

void write_skin(const fs::path& source, const fs::path& out) {
    const std::string options = read_bytes(source / "Options.dat");
    const auto ini = parse_ini(options);
    const auto pieces = image_pieces(ini);
    const auto recipe = load_recipe(source / "recipe.txt");
    check_all_drawn(pieces, recipe);

    fs::create_directories(out);
    write_bytes(out / "Options.dat", std::vector<uint8_t>(options.begin(), options.end()));

    Image master;
    bool has_master = false;
    for (const RecipeLine& r : recipe) {
        if (r.kind == "master") {
            if (r.name != master_name(ini)) {
                throw std::runtime_error(where(r) + ": GLOBALINFO MASTERBITMAP names another file");
            }
            master = Image(r.width, r.height, kKeyColour);
            has_master = true;
        } else if (r.kind == "piece") {
            if (!has_master) {
                throw std::runtime_error(where(r) + ": a piece before the master bitmap");
            }
            draw_master_piece(master, r, find_piece(pieces, r));
        } else {
            write_own_file(out, r, find_piece(pieces, r));
        }
    }
    if (has_master) {
        write_bytes(out / master_name(ini), encode_bmp(master));
    }
}

} // namespace assetgen
