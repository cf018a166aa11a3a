// icongen: draws an icon from a recipe and writes it as an icon file with one 32-bit image per size.
//   icongen <recipe> <file.ico>
//
// The recipe is text, one statement a line, '#' starting a comment:
//   sizes   16 32 48                          the image sizes to write (square)
//   rect    COLOUR x0 y0 x1 y1                shapes in a 32 x 32 design grid, painted in order over a
//   round   COLOUR x0 y0 x1 y1 radius         transparent background; x1 and y1 are exclusive
//   ellipse COLOUR cx cy rx ry
//   polygon COLOUR x y x y x y ...            (even-odd rule)
//   line    COLOUR width x0 y0 x1 y1          (round ends)
// COLOUR is RRGGBB or RRGGBBAA in hexadecimal. Each pixel is the average of 8 x 8 samples, so edges are
// smooth at every size; pixels left fully transparent are also set in the image's AND mask.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Colour {
    float r, g, b, a;
};

struct Shape {
    std::string kind;
    Colour colour;
    std::vector<double> v;

    bool Contains(double x, double y) const {
        if (kind == "rect") {
            return x >= v[0] && x < v[2] && y >= v[1] && y < v[3];
        }
        if (kind == "round") {
            if (!(x >= v[0] && x < v[2] && y >= v[1] && y < v[3])) {
                return false;
            }
            const double r = v[4];
            const double cx = std::clamp(x, v[0] + r, v[2] - r);
            const double cy = std::clamp(y, v[1] + r, v[3] - r);
            return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
        }
        if (kind == "ellipse") {
            const double dx = (x - v[0]) / v[2], dy = (y - v[1]) / v[3];
            return dx * dx + dy * dy <= 1.0;
        }
        if (kind == "polygon") {
            bool inside = false;
            const size_t n = v.size() / 2;
            for (size_t i = 0, j = n - 1; i < n; j = i++) {
                const double xi = v[2 * i], yi = v[2 * i + 1], xj = v[2 * j], yj = v[2 * j + 1];
                if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) {
                    inside = !inside;
                }
            }
            return inside;
        }
        // line: within half the width of the segment
        const double ax = v[1], ay = v[2], bx = v[3], by = v[4];
        const double dx = bx - ax, dy = by - ay;
        const double len2 = dx * dx + dy * dy;
        const double t = len2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0, 1.0) : 0.0;
        const double px = ax + t * dx - x, py = ay + t * dy - y;
        return px * px + py * py <= v[0] * v[0] / 4;
    }
};

struct Recipe {
    std::vector<int> sizes;
    std::vector<Shape> shapes;
};

Colour ParseColour(const std::string& s, const std::string& where) {
    if ((s.size() != 6 && s.size() != 8) || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        throw std::runtime_error(where + ": colour '" + s + "' is not RRGGBB or RRGGBBAA");
    }
    auto byte = [&](size_t i) { return float(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f; };
    return {byte(0), byte(2), byte(4), s.size() == 8 ? byte(6) : 1.0f};
}

Recipe Load(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    Recipe recipe;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string where = path + ":" + std::to_string(number);
        if (const size_t hash = line.find('#'); hash != std::string::npos) {
            line.erase(hash);
        }
        std::istringstream words(line);
        std::string kind;
        if (!(words >> kind)) {
            continue;
        }
        if (kind == "sizes") {
            int size;
            while (words >> size) {
                if (size < 1 || size > 256) {
                    throw std::runtime_error(where + ": sizes run from 1 to 256");
                }
                recipe.sizes.push_back(size);
            }
            if (!words.eof() || recipe.sizes.empty()) {
                throw std::runtime_error(where + ": expected sizes");
            }
            continue;
        }
        std::string colour;
        if (!(words >> colour)) {
            throw std::runtime_error(where + ": expected a colour after " + kind);
        }
        Shape shape{kind, ParseColour(colour, where), {}};
        double value;
        while (words >> value) {
            shape.v.push_back(value);
        }
        if (!words.eof()) {
            throw std::runtime_error(where + ": expected numbers");
        }
        const size_t n = shape.v.size();
        const bool ok = (kind == "rect" && n == 4) || (kind == "round" && n == 5) || (kind == "ellipse" && n == 4) ||
                        (kind == "polygon" && n >= 6 && n % 2 == 0) || (kind == "line" && n == 5);
        if (!ok) {
            throw std::runtime_error(where + ": wrong shape or number of values for '" + kind + "'");
        }
        recipe.shapes.push_back(std::move(shape));
    }
    if (recipe.sizes.empty() || recipe.shapes.empty()) {
        throw std::runtime_error(path + ": a recipe needs sizes and shapes");
    }
    return recipe;
}

// Straight-alpha BGRA pixels, top row first.
std::vector<uint8_t> Render(const Recipe& recipe, int size) {
    constexpr int kSamples = 8;
    std::vector<uint8_t> out(size_t(size) * size * 4);
    const double scale = 32.0 / size;
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            float r = 0, g = 0, b = 0, a = 0; // premultiplied sums over the samples
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const double x = (px + (sx + 0.5) / kSamples) * scale;
                    const double y = (py + (sy + 0.5) / kSamples) * scale;
                    float cr = 0, cg = 0, cb = 0, ca = 0;
                    for (const Shape& s : recipe.shapes) {
                        if (s.Contains(x, y)) {
                            const float k = s.colour.a;
                            cr = s.colour.r * k + cr * (1 - k);
                            cg = s.colour.g * k + cg * (1 - k);
                            cb = s.colour.b * k + cb * (1 - k);
                            ca = k + ca * (1 - k);
                        }
                    }
                    r += cr;
                    g += cg;
                    b += cb;
                    a += ca;
                }
            }
            const float n = kSamples * kSamples;
            uint8_t* p = &out[(size_t(py) * size + px) * 4];
            const float alpha = a / n;
            auto channel = [&](float premultiplied) {
                return alpha > 0 ? uint8_t(std::lround(std::clamp(premultiplied / a, 0.0f, 1.0f) * 255)) : 0;
            };
            p[0] = channel(b);
            p[1] = channel(g);
            p[2] = channel(r);
            p[3] = uint8_t(std::lround(alpha * 255));
        }
    }
    return out;
}

void Put16(std::vector<uint8_t>& o, unsigned v) {
    o.push_back(uint8_t(v));
    o.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& o, uint32_t v) {
    Put16(o, v & 0xFFFF);
    Put16(o, v >> 16);
}

// The image of one size as an icon file stores it: the bitmap header (double height for colour and
// mask), the colour rows bottom-up, then the 1-bit AND mask rows bottom-up, each padded to 4 bytes.
std::vector<uint8_t> IconImage(const std::vector<uint8_t>& bgra, int size) {
    std::vector<uint8_t> o;
    const uint32_t maskStride = ((size + 31) / 32) * 4;
    Put32(o, 40);
    Put32(o, uint32_t(size));
    Put32(o, uint32_t(size * 2));
    Put16(o, 1);
    Put16(o, 32);
    Put32(o, 0);
    Put32(o, uint32_t(size * size * 4) + maskStride * size);
    Put32(o, 0);
    Put32(o, 0);
    Put32(o, 0);
    Put32(o, 0);
    for (int y = size - 1; y >= 0; --y) {
        o.insert(o.end(), bgra.begin() + size_t(y) * size * 4, bgra.begin() + size_t(y + 1) * size * 4);
    }
    for (int y = size - 1; y >= 0; --y) {
        std::vector<uint8_t> row(maskStride, 0);
        for (int x = 0; x < size; ++x) {
            if (bgra[(size_t(y) * size + x) * 4 + 3] == 0) {
                row[x / 8] |= uint8_t(0x80 >> (x % 8));
            }
        }
        o.insert(o.end(), row.begin(), row.end());
    }
    return o;
}

std::vector<uint8_t> IconFile(const Recipe& recipe) {
    std::vector<int> sizes = recipe.sizes;
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    std::vector<std::vector<uint8_t>> images;
    for (int size : sizes) {
        images.push_back(IconImage(Render(recipe, size), size));
    }
    std::vector<uint8_t> o;
    Put16(o, 0);
    Put16(o, 1);
    Put16(o, unsigned(sizes.size()));
    uint32_t offset = 6 + 16 * uint32_t(sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        o.push_back(uint8_t(sizes[i] >= 256 ? 0 : sizes[i]));
        o.push_back(uint8_t(sizes[i] >= 256 ? 0 : sizes[i]));
        o.push_back(0);
        o.push_back(0);
        Put16(o, 1);
        Put16(o, 32);
        Put32(o, uint32_t(images[i].size()));
        Put32(o, offset);
        offset += uint32_t(images[i].size());
    }
    for (const auto& image : images) {
        o.insert(o.end(), image.begin(), image.end());
    }
    return o;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: icongen <recipe> <file.ico>\n";
        return 2;
    }
    try {
        const std::vector<uint8_t> bytes = IconFile(Load(argv[1]));
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) {
            throw std::runtime_error(std::string("cannot write ") + argv[2]);
        }
    } catch (const std::exception& e) {
        std::cerr << "icongen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
