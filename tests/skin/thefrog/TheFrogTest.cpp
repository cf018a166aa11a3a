// The program's own skin "TheFrog" and the small test skin, read with a reader of this test: every
// section and global value the utility's windows use is there, every picture an image value names exists
// with a size its frames and rows divide, and text stays readable on what is painted under it.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "tools/skinpack/skinpack.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// ---------------------------------------------------------------------------------------------------
// Options

struct Ini {
    // A list of lists rather than a map: the order of the file is kept, and a name written twice
    // stays as two entries.
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> sections;

    // Takes what the tests need and drops the rest without an error: blank lines, lines starting
    // with ";", lines without "=" and lines before the first header.
    static Ini parse(const std::string& text) {
        Ini ini;
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            // The options use \r\n and getline leaves the \r. Without this a header would not end
            // in "]" and each value would carry the \r along.
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
                line.pop_back();
            }
            if (line.empty() || line[0] == ';') {
                continue;
            }
            if (line.front() == '[' && line.back() == ']') {
                ini.sections.push_back({line.substr(1, line.size() - 2), {}});
            } else if (const auto eq = line.find('='); eq != std::string::npos && !ini.sections.empty()) {
                // Splits at the first "=", so a value may contain more of them.
                ini.sections.back().second.emplace_back(line.substr(0, eq), line.substr(eq + 1));
            }
        }
        return ini;
    }
    bool has(const std::string& section) const {
        return std::any_of(sections.begin(), sections.end(),
                           [&](const auto& s) { return s.first == section; });
    }
    // Looks in the named section only and compares names exactly. The first match wins; if a
    // section is written twice, the second is searched for keys the first lacks.
    std::optional<std::string> own(const std::string& section, const std::string& key) const {
        for (const auto& [name, keys] : sections) {
            if (name == section) {
                for (const auto& [k, v] : keys) {
                    if (k == key) {
                        return v;
                    }
                }
            }
        }
        return std::nullopt;
    }
    // The value, looked for along the PARENTCLASS chain as the engine does.
    std::optional<std::string> get(std::string section, const std::string& key) const {
        std::set<std::string> seen;
        // insert reports false for a section already visited, which ends a ring such as A, B, A
        // after one round.
        while (!section.empty() && seen.insert(section).second) {
            if (auto v = own(section, key)) {
                return v;
            }
            // A section without a parent, or one that does not exist, gives an empty name and ends
            // the loop.
            section = own(section, "PARENTCLASS").value_or("");
        }
        return std::nullopt;
    }
    // An absent value or the text "-1" gives the fallback. "0x102030" is read as hexadecimal
    // without its prefix, anything else as decimal; a text that does not begin with a number
    // throws.
    int number(const std::string& section, const std::string& key, int fallback) const {
        const auto v = get(section, key);
        if (!v || *v == "-1") {
            return fallback;
        }
        return int(v->rfind("0x", 0) == 0 ? std::stol(v->substr(2), nullptr, 16) : std::stol(*v));
    }
};

std::string read_text(const fs::path& p) {
    const Bytes b = skinpack::read_file(p);
    return std::string(b.begin(), b.end());
}

// ---------------------------------------------------------------------------------------------------
// Pictures

struct Picture {
    // A width of 0 means there is no such picture. A picture with a size but an empty rgba has
    // pixels its reader does not decode, and at() must not be called on it.
    int width = 0, height = 0;
    bool alpha = false;
    std::vector<uint32_t> rgba; // 0xAARRGGBB; empty when the format's pixels are not read here

    // Rows lie one after another from the top: in a picture 4 wide, (1, 2) is element 9. There is
    // no range check, so callers stay inside width and height.
    uint32_t at(int x, int y) const { return rgba[size_t(y) * size_t(width) + size_t(x)]; }
};

// Reads n bytes, at most 4, with the lowest first, as BMP stores them: 10 02 gives 0x0210. Reading
// past the end throws through at(), so a cut file fails the test instead of giving random sizes.
uint32_t le(const Bytes& b, size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) {
        v = v << 8 | b.at(at + size_t(i));
    }
    return v;
}
// The same with the highest byte first, as PNG and JPEG store numbers.
uint32_t be(const Bytes& b, size_t at, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
        v = v << 8 | b.at(at + size_t(i));
    }
    return v;
}

// Width, height and bit depth stand at offsets 18, 22 and 28 of the headers, the start of the
// pixels at 10. The size is filled in for any depth, the pixels for 24 bits only.
Picture read_bmp(const Bytes& b) {
    Picture p;
    p.width = int(le(b, 18, 4));
    p.height = int(le(b, 22, 4));
    if (le(b, 28, 2) != 24) {
        return p;
    }
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, and (15 + 3) with its
    // low two bits cleared gives 16.
    const size_t stride = (size_t(p.width) * 3 + 3) & ~size_t(3);
    const size_t offset = le(b, 10, 4);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            // The file holds the bottom row first, so row y is counted from the end; rgba then
            // starts at the top.
            const size_t at = offset + size_t(p.height - 1 - y) * stride + size_t(x) * 3;
            // The bytes are blue, green, red. Read lowest first they become 0xRRGGBB, and full
            // alpha is added.
            p.rgba.push_back(0xFF000000u | le(b, at, 3));
        }
    }
    return p;
}

// PNG of 8-bit RGB or RGBA rows without filters (what the skin tools write); other rows are left unread.
Picture read_png(const Bytes& b) {
    Picture p;
    p.width = int(be(b, 16, 4));
    p.height = int(be(b, 20, 4));
    // In the PNG header byte 24 is the bit depth and byte 25 the colour type, where 6 means RGB
    // with alpha.
    p.alpha = b.at(25) == 6;
    Bytes packed;
    // Chunks start after the 8-byte signature. Each has a length, a four-letter type, its data and
    // a checksum, which makes 12 bytes beside the data to step over.
    for (size_t at = 8; at + 8 <= b.size();) {
        const uint32_t length = be(b, at, 4);
        if (std::string(b.begin() + std::ptrdiff_t(at + 4), b.begin() + std::ptrdiff_t(at + 8)) == "IDAT") {
            // The compressed data may be spread over several IDAT chunks but is one zlib stream,
            // so the pieces are joined before unpacking.
            packed.insert(packed.end(), b.begin() + std::ptrdiff_t(at + 8),
                          b.begin() + std::ptrdiff_t(at + 8 + length));
        }
        at += 12 + length;
    }
    const size_t channels = p.alpha ? 4 : 3;
    // Each row is preceded by one byte that names its filter. Two RGBA pixels make a row of 9
    // bytes.
    Bytes raw(size_t(p.height) * (size_t(p.width) * channels + 1));
    // uncompress takes the room in raw through size and writes the unpacked length back into it.
    uLongf size = uLongf(raw.size());
    if (b.at(24) != 8 || uncompress(raw.data(), &size, packed.data(), uLong(packed.size())) != Z_OK) {
        return p;
    }
    for (int y = 0; y < p.height; ++y) {
        const uint8_t* row = raw.data() + size_t(y) * (size_t(p.width) * channels + 1);
        // A filtered row cannot be used as it stands. The rows read so far are dropped too, so
        // rgba is either complete or empty.
        if (row[0] != 0) {
            p.rgba.clear();
            return p;
        }
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* px = row + 1 + size_t(x) * channels;
            p.rgba.push_back(uint32_t(p.alpha ? px[3] : 255) << 24 | uint32_t(px[0]) << 16 |
                             uint32_t(px[1]) << 8 | px[2]);
        }
    }
    return p;
}

// Steps over the segments behind the two-byte start marker until it meets a frame header (C0, C1
// or C2), where the height comes before the width. Without one the size stays 0; pixels are not
// decoded.
Picture read_jpeg_size(const Bytes& b) {
    Picture p;
    for (size_t at = 2; at + 9 < b.size();) {
        const uint8_t marker = b[at + 1];
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
            p.height = int(be(b, at + 5, 2));
            p.width = int(be(b, at + 7, 2));
            break;
        }
        // The stored length includes its own two bytes, so only the two marker bytes are added.
        at += 2 + be(b, at + 2, 2);
    }
    return p;
}

// The extension decides, and it is matched in upper case only. Any other name is read as a BMP.
Picture read_picture(const Bytes& b, const std::string& name) {
    if (name.find(".PNG") != std::string::npos) {
        return read_png(b);
    }
    if (name.find(".JPG") != std::string::npos || name.find(".JPEG") != std::string::npos) {
        return read_jpeg_size(b);
    }
    return read_bmp(b);
}

// ---------------------------------------------------------------------------------------------------
// Image values

enum class Form { Own, Piece, Borders, Texture, Plain, Free, Jpeg };

// An image value taken apart. file is set for the forms with a picture of their own; the rectangle
// is set for the forms that cut from the master bitmap. Frames lie side by side (count) and mask
// rows below each other (rows).
struct Value {
    std::string section, key, text;
    Form form = Form::Own;
    std::string file;
    int left = 0, top = 0, right = 0, bottom = 0;
    int count = 1, rows = 1; // rows = MaskType + 1
    // Border widths left, top, right and bottom, measured inside one frame.
    int wl = 0, wt = 0, wr = 0, wb = 0, draw_mode = 0;
};

// For values whose fields stand at fixed positions. A field without a leading digit, or a value
// too short to reach it, throws.
int digits(const std::string& v, size_t first, size_t n) {
    return std::stoi(v.substr(first, n));
}

// Splits at any of the separators and treats a run of them as one, so no empty words come out:
// "!A.PNG!3!1" gives "A.PNG", "3", "1". The last element is the word being built, which is why an
// empty one is removed at the end.
std::vector<std::string> words(const std::string& s, const std::string& separators) {
    std::vector<std::string> out(1);
    for (char c : s) {
        if (separators.find(c) != std::string::npos) {
            if (!out.back().empty()) {
                out.emplace_back();
            }
        } else {
            out.back() += c;
        }
    }
    if (out.back().empty()) {
        out.pop_back();
    }
    return out;
}

std::optional<Value> image_value(const std::string& section, const std::string& key, const std::string& v) {
    Value r;
    r.section = section, r.key = key, r.text = v;
    // Four fields of four digits with one character between them. "@0000,0040,0024,0064,1,0" gives
    // left 0, top 40, right 24, bottom 64; the single digits at 21 and 23 follow for frames and
    // mask type.
    const auto fixed_rect = [&] {
        r.left = digits(v, 1, 4), r.top = digits(v, 6, 4), r.right = digits(v, 11, 4),
        r.bottom = digits(v, 16, 4);
    };
    // The master bitmap's key holds a bare file name. It would otherwise pass as a Plain value
    // with 3 frames and 2 rows.
    if (v.empty() || (section == "GLOBALINFO" && key == "MASTERBITMAP")) {
        return std::nullopt;
    }
    std::string upper = v;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    if (v[0] == '!') {
        const auto w = words(v, "!");
        // Tests the name as written, not the upper-cased copy, so "!close.png!..." is no image
        // value, matching the engine's upper-case lookup.
        if (w.empty() || (w[0].find(".BMP") == std::string::npos && w[0].find(".PNG") == std::string::npos)) {
            return std::nullopt;
        }
        r.form = Form::Own;
        r.file = w[0];
        r.count = std::atoi(w.at(1).c_str());
        r.rows = std::atoi(w.at(2).c_str()) + 1;
        // The widths and the draw mode are optional and taken only when all are there.
        // "!BUTTON.BMP!3!1!0!2!2!2!2!4" has nine words: 3 frames, 2 rows, four widths of 2 and
        // draw mode 4. The fourth word is not used.
        if (w.size() >= 9) {
            r.wl = std::atoi(w[4].c_str()), r.wt = std::atoi(w[5].c_str()), r.wr = std::atoi(w[6].c_str()),
            r.wb = std::atoi(w[7].c_str()), r.draw_mode = std::atoi(w[8].c_str());
        }
    } else if (v[0] == '@') {
        r.form = Form::Piece;
        fixed_rect();
        r.count = digits(v, 21, 1), r.rows = digits(v, 23, 1) + 1;
    } else if (v[0] == '^') {
        r.form = Form::Borders;
        fixed_rect();
        // After the rectangle come four widths of four digits, then single digits for frames, mask
        // type and draw mode.
        r.wl = digits(v, 21, 4), r.wt = digits(v, 26, 4), r.wr = digits(v, 31, 4), r.wb = digits(v, 36, 4);
        r.count = digits(v, 41, 1), r.rows = digits(v, 43, 1) + 1, r.draw_mode = digits(v, 45, 1);
    } else if (v[0] == '~') {
        r.form = Form::Texture;
        fixed_rect();
        // The mask type is the 25th character and may be absent, which means one row. The number
        // of frames stays 1.
        r.rows = v.size() >= 25 ? digits(v, 24, 1) + 1 : 1;
    } else if (v.find('#') != std::string::npos) {
        // A lone "#" carries no rectangle and counts as no image.
        if (v == "#") {
            return std::nullopt;
        }
        r.form = Form::Free;
        // The two bracketed groups are the rectangle and the counts: "# (0,0,30,20) (3,1)" gives
        // the words "#", "0,0,30,20" and "3,1", so 3 frames in 2 rows. A missing group throws
        // through at().
        const auto w = words(v, " ()");
        const auto rect = words(w.at(1), " ,");
        const auto counts = words(w.at(2), " ,");
        r.left = std::stoi(rect.at(0)), r.top = std::stoi(rect.at(1)), r.right = std::stoi(rect.at(2)),
        r.bottom = std::stoi(rect.at(3));
        // Zero or negative numbers become one frame and one row, so later divisions by them are
        // defined.
        r.count = std::max(1, std::stoi(counts.at(0))), r.rows = std::max(0, std::stoi(counts.at(1))) + 1;
    } else if (upper.find(".BMP") != std::string::npos) {
        r.form = Form::Plain;
        // The upper-cased name is used to find the file, so the file itself must be named in upper
        // case.
        r.file = upper;
        // Such a value has no numbers of its own, so the layout is fixed at three frames in two
        // rows.
        r.count = 3, r.rows = 2;
    } else if (upper.find(".JPG") != std::string::npos || upper.find(".JPEG") != std::string::npos) {
        r.form = Form::Jpeg;
        r.file = upper;
    } else {
        return std::nullopt;
    }
    return r;
}

// A skin as both forms hold it: the options, the files of the folder, the packed entries.
struct Skin {
    Ini ini;
    // Holds the folder's files as raw bytes, Options.dat included, so comparing two of these maps
    // compares complete skins.
    std::map<std::string, Bytes> files;
    // Image values a section holds itself, in file order. Inherited ones are not repeated for the
    // children, so a picture named once is checked once.
    std::vector<Value> values;

    explicit Skin(const fs::path& folder) {
        for (const auto& item : fs::directory_iterator(folder)) {
            files[item.path().filename().string()] = skinpack::read_file(item.path());
        }
        ini = Ini::parse(read_text(folder / "Options.dat"));
        for (const auto& [section, keys] : ini.sections) {
            for (const auto& [key, text] : keys) {
                if (auto v = image_value(section, key, text)) {
                    values.push_back(*v);
                }
            }
        }
    }
    // An unknown name gives an empty Picture of width 0, which the tests take as missing. The
    // picture is decoded anew on each call.
    Picture picture(const std::string& name) const {
        const auto it = files.find(name);
        return it == files.end() ? Picture{} : read_picture(it->second, name);
    }
    Picture master() const { return picture(ini.own("GLOBALINFO", "MASTERBITMAP").value_or("")); }
    // The image value of a key, found along the PARENTCLASS chain as the mask lookups do.
    std::optional<Value> image(const std::string& section, const std::string& key) const {
        // The text may come from a parent, but the returned Value carries the section that was
        // asked for.
        const auto text = ini.get(section, key);
        return text ? image_value(section, key, *text) : std::nullopt;
    }
    // The picture a value's rectangle lies in, and the rectangle.
    Picture source(const Value& v, int& left, int& top, int& right, int& bottom) const {
        // These forms have a file to themselves, so the rectangle is the whole picture. The others
        // cut theirs from the master bitmap. Right and bottom are exclusive in both cases.
        if (v.form == Form::Own || v.form == Form::Plain || v.form == Form::Jpeg) {
            Picture p = picture(v.file);
            left = 0, top = 0, right = p.width, bottom = p.height;
            return p;
        }
        left = v.left, top = v.top, right = v.right, bottom = v.bottom;
        return master();
    }
};

// Read on the first call and shared by the tests after that; being const, it cannot carry changes
// from one test to the next.
const Skin& frog() {
    static const Skin skin(THEFROG_DIR);
    return skin;
}

// ---------------------------------------------------------------------------------------------------
// Colours

struct Rgb {
    // Channels from 0 to 255, kept as doubles so that repeated mixing does not round.
    double r, g, b;
};

// Colours in the options have red in the low byte: 0x102030 is red 48, green 32, blue 16.
Rgb from_color(uint32_t bgr) {
    return {double(bgr & 0xFF), double(bgr >> 8 & 0xFF), double(bgr >> 16 & 0xFF)};
}
// Pixels have red in the high colour byte, the reverse of from_color. Taking one for the other
// swaps red and blue and falsifies the contrast.
Rgb from_pixel(uint32_t argb) {
    return {double(argb >> 16 & 0xFF), double(argb >> 8 & 0xFF), double(argb & 0xFF)};
}
// wa is the share of the first colour: with 0.4 the result is four tenths of a and six tenths of
// b.
Rgb mix(Rgb a, Rgb b, double wa) {
    return {a.r * wa + b.r * (1 - wa), a.g * wa + b.g * (1 - wa), a.b * wa + b.b * (1 - wa)};
}

// Relative luminance of an sRGB colour, from 0 for black to 1 for white. The channels are made
// linear before they are weighted, since the stored values are not proportional to light.
double luminance(Rgb c) {
    const auto lin = [](double v) {
        v /= 255;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

double contrast(Rgb a, Rgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Mean of a gradient text "c1;c2;percent;mode;x;...", each step weighted by its share.
Rgb gradient_mean(const std::string& text) {
    const auto f = words(text, ";");
    Rgb sum{0, 0, 0};
    double weight = 0;
    // Five fields a step, of which the first three are used. The last step counts even if its
    // fifth field is missing. At least one step is needed, as the sum is divided by the total
    // weight.
    for (size_t i = 0; i + 4 < f.size() + 1 && i + 3 < f.size(); i += 5) {
        const double w = std::max(1, std::stoi(f[i + 2]));
        // A step runs evenly between its two colours, so its mean is their midpoint. Two steps
        // with reds of 100 and 200 and shares of 30 and 70 average to (3000 + 14000) / 100 = 170.
        const Rgb m =
            mix(from_color(uint32_t(std::stoul(f[i]))), from_color(uint32_t(std::stoul(f[i + 1]))), 0.5);
        sum = {sum.r + m.r * w, sum.g + m.g * w, sum.b + m.b * w};
        weight += w;
    }
    return {sum.r / weight, sum.g / weight, sum.b / weight};
}

// Needs a picture whose pixels were read and a rectangle that is not empty. Alpha is ignored.
Rgb picture_mean(const Picture& p, int left, int top, int right, int bottom) {
    Rgb sum{0, 0, 0};
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const Rgb c = from_pixel(p.at(x, y));
            sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
        }
    }
    const double n = double(right - left) * double(bottom - top);
    return {sum.r / n, sum.g / n, sum.b / n};
}

// States 1 and 2 share the one set of HOT keys. A section with STATES=1 has no hot values and
// keeps the normal ones; without a STATES key 4 is assumed.
bool hot_group(const Skin& s, const std::string& section, int state) {
    return state > 0 && s.ini.number(section, "STATES", 4) > 1;
}

Rgb text_colour(const Skin& s, const std::string& section, int state) {
    return from_color(
        uint32_t(s.ini.number(section, hot_group(s, section, state) ? "HOTFONTCOLOR" : "FONTCOLOR", 0)));
}

// What lies under the text of a section in a state: the colour, gradient or texture of its group, a
// translucent middle of its border mask over that, or, for a see-through section, the given parent.
Rgb background(const Skin& s, const std::string& section, int state, const std::string& parent,
               int parent_state) {
    const std::string p = hot_group(s, section, state) ? "HOT" : "";
    // At 100 nothing of the section itself is seen, so the result is the parent's. The second call
    // gets an empty parent: should that one be see-through too, the section "" has no values and
    // gives white, which ends the recursion.
    if (s.ini.number(section, p + "TRANSPARENCY", 0) == 100) {
        return background(s, parent, parent_state, "", 0);
    }
    Rgb c = from_color(uint32_t(s.ini.number(section, p + "COLOR", 0xFFFFFF)));
    // A gradient covers the plain colour completely, so it replaces it rather than being mixed in.
    if (s.ini.number(section, p + "GRADIENTPERCENT", 0) > 0) {
        c = gradient_mean(s.ini.get(section, p + "GRADIENTDATA").value_or(""));
    }
    // The texture is laid over in its percentage: at 40 the result is 0.4 of the texture's mean
    // and 0.6 of the colour or gradient.
    if (const int image = s.ini.number(section, p + "IMAGEPERCENT", 0); image > 0) {
        const auto tex = s.image(section, p.empty() ? "PATTERN" : "HOTPATTERN");
        EXPECT_TRUE(tex) << section << " paints a texture it has not";
        if (tex) {
            int l, t, r, b;
            const Picture pic = s.source(*tex, l, t, r, b);
            c = mix(picture_mean(pic, l, t, r, b / tex->rows), c, image / 100.0);
        }
    }
    // A border mask that paints its middle lays it over the background, through its opacity row.
    const auto mask = s.image(section, "BORDERSMASK");
    // Draw mode bit 4 must be set for the middle to count, and bit 2 leaves it out in the normal
    // state. Two rows are needed because the second one holds the opacity.
    if (mask && (mask->draw_mode & 4) && mask->rows == 2 && !(state == 0 && (mask->draw_mode & 2))) {
        int l, t, r, b;
        const Picture pic = s.source(*mask, l, t, r, b);
        const int fw = (r - l) / mask->count, fh = (b - t) / 2;
        // One pixel in the centre of the frame stands for the whole middle. A state beyond the
        // last frame uses the last one. With three frames in 90 pixels, state 1 is sampled at 30 +
        // 15 from the left.
        const int x = l + std::min(state, mask->count - 1) * fw + fw / 2, y = t + fh / 2;
        // The key colour marks an undrawn pixel, which leaves the background as it is.
        if ((pic.at(x, y) & 0xFFFFFF) != 0xFF00FF) {
            // The opacity is the low byte of the pixel one row of frames further down, and it is
            // the share of the background: 255 keeps c, 0 shows the picture alone.
            c = mix(c, from_pixel(pic.at(x, y)), (pic.at(x, y + fh) & 0xFF) / 255.0);
        }
    }
    return c;
}

} // namespace

// ---------------------------------------------------------------------------------------------------

TEST(TheFrog, DrawingItAgainGivesTheSameBytes) {
    const fs::path out = fs::path(testing::TempDir()) / "thefrog-again";
    // Skin reads whatever lies in the folder, so files left from an earlier run would count as a
    // difference.
    fs::remove_all(out);
    const std::string command = std::string(ASSETGEN_EXE) + " skin " + THEFROG_SOURCE + " " + out.string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    const Skin again(out);
    // Compares names and bytes, Options.dat included. The tool must therefore put nothing into its
    // output that changes from run to run.
    EXPECT_EQ(again.files, frog().files);
    fs::remove_all(out);
}

// The drawing tool stops the build rather than ship a skin with a hole or a picture cut wrong.
TEST(SkinDrawing, RefusesOptionsAndRecipesThatDisagree) {
    // One options file and one recipe that do not fit together; what appears in the message if the
    // tool accepts them.
    struct Case {
        const char* what;
        const char* options;
        const char* recipe;
    };
    // Each case has a single mistake. A piece 10 wide does not divide into 3 frames, though its
    // height of 10 does into 2 rows. In the case with the letter the width would be 12, which does
    // divide, so only the letter can be the cause of a refusal.
    const Case cases[] = {
        {"a picture the recipe does not draw", "[A]\r\nBORDERSMASK=!A.BMP!3!1!0!1!1!1!1!0\r\n", ""},
        {"a file the options do not name", "[A]\r\nCOLOR=0\r\n", "file B.BMP 4x4 frame line=#000000\n"},
        {"a piece that does not split into its frames",
         "[GLOBALINFO]\r\nMASTERBITMAP=M.BMP\r\n[A]\r\nGLYPHMASK=@0000,0000,0010,0010,3,1\r\n",
         "master M.BMP 16x16\npiece A GLYPHMASK glyph sym=dot ink=#000000\n"},
        {"a letter where a number belongs",
         "[GLOBALINFO]\r\nMASTERBITMAP=M.BMP\r\n[A]\r\nGLYPHMASK=@00x0,0000,0012,0010,3,1\r\n",
         "master M.BMP 16x16\npiece A GLYPHMASK glyph sym=dot ink=#000000\n"},
        {"an unknown drawer", "[A]\r\nBORDERSMASK=!A.BMP!1!0!0!1!1!1!1!0\r\n", "file A.BMP 4x4 paint\n"},
    };
    const fs::path dir = fs::path(testing::TempDir()) / "skin-drawing";
    for (const Case& c : cases) {
        // Emptied for each case, so no source or output of the one before takes part.
        fs::remove_all(dir);
        fs::create_directories(dir / "src");
        skinpack::write_file(dir / "src" / "Options.dat",
                             Bytes(c.options, c.options + std::strlen(c.options)));
        skinpack::write_file(dir / "src" / "recipe.txt", Bytes(c.recipe, c.recipe + std::strlen(c.recipe)));
        // The tool's complaints are expected here and are kept out of the test's output.
        const std::string command = std::string(ASSETGEN_EXE) + " skin " + (dir / "src").string() + " " +
                                    (dir / "out").string() + " 2>/dev/null";
        EXPECT_NE(std::system(command.c_str()), 0) << c.what;
    }
    fs::remove_all(dir);
}

TEST(TheFrog, HasEverySectionTheUtilityPaintsFrom) {
    // These names must be written in the skin itself. A missing one is not made up for by a
    // parent, since has() compares names only.
    const char* sections[] = {"GLOBALINFO",
                              "FORM",
                              "DIALOG",
                              "FORMTITLE",
                              "CAPTION",
                              "TITLEBUTTON",
                              "BUTTON",
                              "SPEEDBUTTON",
                              "SPEEDBUTTON_SMALL",
                              "TOOLBUTTON",
                              "COLHEADER",
                              "PANEL",
                              "PANEL_LOW",
                              "GAUGE",
                              "PROGRESSH",
                              "PROGRESSV",
                              "EDIT",
                              "COMBOBOX",
                              "COMBOBTN",
                              "CHECKBOX",
                              "RADIOBUTTON",
                              "GROUPBOX",
                              "MAINMENU",
                              "MENUITEM",
                              "MENULINE",
                              "ICOLINE",
                              "EXTRALINE",
                              "DIVIDER",
                              "DIVIDERV",
                              "SELECTION",
                              "SCROLLBTNTOP",
                              "SCROLLBTNBOTTOM",
                              "SCROLLBTNLEFT",
                              "SCROLLBTNRIGHT",
                              "SCROLLSLIDERV",
                              "SCROLLSLIDERH",
                              "SCROLLBAR1H",
                              "SCROLLBAR1V",
                              "SCROLLBAR2H",
                              "SCROLLBAR2V",
                              "TABTOP",
                              "PAGECONTROL",
                              "TABSHEET",
                              "TOOLBAR",
                              "STATUSBAR",
                              "TRACKBAR",
                              "SPLITTER",
                              "BAR",
                              "BARTITLE",
                              "DRAGBAR",
                              "MDIAREA"};
    for (const char* s : sections) {
        EXPECT_TRUE(frog().ini.has(s)) << s;
    }
    // Sections are looked up by exact name, so every name is upper case; a parent must exist.
    for (const auto& [name, keys] : frog().ini.sections) {
        EXPECT_EQ(name, [](std::string u) {
            std::transform(u.begin(), u.end(), u.begin(), ::toupper);
            return u;
        }(name));
        // Asks the section's own key, so that each link of a chain is checked at the section that
        // writes it.
        if (const auto parent = frog().ini.own(name, "PARENTCLASS")) {
            EXPECT_TRUE(frog().ini.has(*parent)) << name << " inherits from a missing " << *parent;
            EXPECT_NE(*parent, name);
        }
    }
}

TEST(TheFrog, GlobalInfoHasEveryValueAndImageTheEngineReads) {
    const Ini& ini = frog().ini;
    // Compared as text. An absent key gives an empty optional, which is unequal to any text, so it
    // fails too.
    EXPECT_EQ(ini.own("GLOBALINFO", "VERSION"), "7.34");
    const char* text_keys[] = {"AUTHOR", "DESCRIPTION", "MASTERBITMAP"};
    for (const char* k : text_keys) {
        EXPECT_FALSE(ini.own("GLOBALINFO", k).value_or("").empty()) << k;
    }
    // Integer keys; the "integer text" ones fail the whole load when they are not numbers.
    const char* numbers[] = {"BORDERWIDTH",
                             "TITLEHEIGHT",
                             "MAXHEIGHT",
                             "FORMOFFSET",
                             "ALIGNOFFSET",
                             "CENTEROFFSET",
                             "BORDERMODE",
                             "SHADOW1COLOR",
                             "SHADOW1OFFSET",
                             "SHADOW1BLUR",
                             "SHADOW1TRANSPARENCY",
                             "BISPACE",
                             "BIVALIGN",
                             "BIRIGHT",
                             "BILEFT",
                             "BITOP",
                             "BORDERCOLOR",
                             "BIKEEPHUE",
                             "BICONCLOSEGLOW",
                             "BICONCLOSEGLOWMARGIN",
                             "BICONMAXGLOW",
                             "BICONMAXGLOWMARGIN",
                             "BICONMINGLOW",
                             "BICONMINGLOWMARGIN",
                             "COLOR",
                             "FONTCOLOR",
                             "HOTCOLOR"};
    for (const char* k : numbers) {
        const auto v = ini.own("GLOBALINFO", k);
        // The value is dereferenced below, so the test stops at the first missing key.
        ASSERT_TRUE(v) << k;
        char* end = nullptr;
        const bool hex = v->rfind("0x", 0) == 0;
        // strtol leaves end at the first character it could not use: for "2px" that is "p", and
        // the check fails. An empty value would leave end at the terminator and look like a
        // number, hence the separate test for it.
        std::strtol(v->c_str() + (hex ? 2 : 0), &end, hex ? 16 : 10);
        EXPECT_TRUE(!v->empty() && *end == '\0') << k << "=" << *v;
    }
}

// The images the painters look up, with the state frames they need (normal, hot, pressed for controls;
// inactive and active for frames) and the opacity row that anti-aliases their edges.
TEST(TheFrog, EveryPainterFindsItsImagesWithTheirStates) {
    // frames is a minimum; a picture with more passes.
    struct Need {
        const char* section;
        const char* key;
        int frames;
    };
    const Need needs[] = {
        {"GLOBALINFO", "BICONCLOSE", 3},
        {"GLOBALINFO", "BICLOSEALONE", 3},
        {"GLOBALINFO", "BICONMAX", 3},
        {"GLOBALINFO", "BICONMIN", 3},
        {"GLOBALINFO", "BICONNORM", 3},
        {"GLOBALINFO", "BICONHELP", 3},
        {"GLOBALINFO", "SICONCLOSE", 3},
        {"GLOBALINFO", "SICONMAX", 3},
        {"GLOBALINFO", "SICONMIN", 3},
        {"GLOBALINFO", "SICONNORM", 3},
        {"GLOBALINFO", "SICONHELP", 3},
        {"GLOBALINFO", "TITLEBUTTON", 3},
        {"GLOBALINFO", "BICONCLOSEGLOW0", 1},
        {"GLOBALINFO", "BICONMAXGLOW0", 1},
        {"GLOBALINFO", "BICONMINGLOW0", 1},
        {"GLOBALINFO", "BOXCHECKED", 3},
        {"GLOBALINFO", "BOXUNCHECKED", 3},
        {"GLOBALINFO", "BOXGRAYED", 3},
        {"GLOBALINFO", "RADIOCHECKED", 3},
        {"GLOBALINFO", "RADIOUNCHECKED", 3},
        {"GLOBALINFO", "RADIOGRAYED", 3},
        {"GLOBALINFO", "SMALLCHECKED", 3},
        {"GLOBALINFO", "SMALLUNCHECKED", 3},
        {"GLOBALINFO", "SMALLGRAYED", 3},
        {"GLOBALINFO", "CHECK", 2},
        {"GLOBALINFO", "GRIPIMAGE", 1},
        {"FORM", "BORDERSMASK", 2},
        {"DIALOG", "BORDERSMASK", 2},
        {"FORMTITLE", "BORDERSMASK", 2},
        {"BUTTON", "BORDERSMASK", 3},
        {"BUTTON", "GLOW0", 1},
        {"SPEEDBUTTON", "BORDERSMASK", 3},
        {"SPEEDBUTTON_SMALL", "BORDERSMASK", 3},
        {"TOOLBUTTON", "BORDERSMASK", 3},
        {"COMBOBTN", "BORDERSMASK", 3},
        {"EDIT", "BORDERSMASK", 3},
        {"COMBOBOX", "BORDERSMASK", 3},
        {"COMBOBOX", "GLYPHMASK", 3},
        {"PANEL", "PATTERN", 1},
        {"PANEL", "BORDERSMASK", 1},
        {"PANEL_LOW", "BORDERSMASK", 1},
        {"GROUPBOX", "BORDERSMASK", 1},
        {"GAUGE", "BORDERSMASK", 1},
        {"PROGRESSH", "BORDERSMASK", 1},
        {"PROGRESSH", "LRGN", 1},
        {"PROGRESSV", "LRGN", 1},
        {"MAINMENU", "BORDERSMASK", 1},
        {"MENUITEM", "BORDERSMASK", 2},
        {"DIVIDER", "BORDERSMASK", 1},
        {"DIVIDERV", "BORDERSMASK", 1},
        {"SCROLLBTNTOP", "BORDERSMASK", 3},
        {"SCROLLBTNTOP", "GLYPHMASK", 3},
        {"SCROLLBTNBOTTOM", "GLYPHMASK", 3},
        {"SCROLLBTNLEFT", "GLYPHMASK", 3},
        {"SCROLLBTNRIGHT", "GLYPHMASK", 3},
        {"SCROLLSLIDERV", "BORDERSMASK", 3},
        {"SCROLLSLIDERH", "BORDERSMASK", 3},
        {"SCROLLSLIDERV", "GLYPHMASK", 3},
        {"SCROLLSLIDERH", "GLYPHMASK", 3},
        {"TABTOP", "BORDERSMASK", 3},
        {"PAGECONTROL", "BORDERSMASK", 1},
        {"TRACKBAR", "SLIDERCHANNEL", 2},
        {"TRACKBAR", "SLIDERMASK", 3},
        {"TRACKBAR", "TICKHORZ", 1},
        {"MDIAREA", "PATTERN", 1},
    };
    for (const Need& n : needs) {
        SCOPED_TRACE(std::string(n.section) + " " + n.key);
        // Looked up along PARENTCLASS, so a section may get its picture from a parent.
        const auto v = frog().image(n.section, n.key);
        ASSERT_TRUE(v);
        EXPECT_GE(v->count, n.frames);
    }
    // The border masks of frames and controls carry an opacity row for their rounded corners.
    for (const char* s : {"FORM", "FORMTITLE", "BUTTON", "EDIT", "PANEL", "GAUGE", "MAINMENU", "TABTOP"}) {
        // The optional is dereferenced without a test because the table above asserts BORDERSMASK
        // for each of these eight sections, and the test would have ended there.
        EXPECT_EQ(frog().image(s, "BORDERSMASK")->rows, 2) << s;
    }
}

// Every image value of both skins: its picture exists (in the folder and, for TheFrog, in the packed
// file), its rectangle lies inside it, and its width and height divide into its frames and rows with the
// border widths fitting inside a frame.
TEST(SkinPictures, EveryImageValueNamesAPictureOfAFittingSize) {
    // The packed entries are put into a map by name, so their order in the pack does not matter.
    // The comparison works both ways: an entry too many fails just like one that is lacking.
    const auto packed = skinpack::unpack(skinpack::read_file(THEFROG_ASZ));
    std::map<std::string, Bytes> entries;
    for (const auto& e : packed) {
        entries[e.name] = e.data;
    }
    EXPECT_EQ(entries, frog().files) << "the packed skin holds exactly the folder";

    for (const char* dir : {THEFROG_DIR, TESTSKIN_DIR}) {
        const Skin skin(dir);
        // A parser that recognised nothing would leave the loop below empty and the test green.
        ASSERT_GT(skin.values.size(), 5u) << dir;
        const Picture master = skin.master();
        EXPECT_GT(master.width, 0) << dir << ": the master bitmap";
        for (const Value& v : skin.values) {
            SCOPED_TRACE(std::string(dir) + ": " + v.section + " " + v.key + "=" + v.text);
            int l, t, r, b;
            const Picture p = skin.source(v, l, t, r, b);
            // Ends the test at a missing picture, as the checks below would only repeat the same
            // fault with meaningless numbers.
            ASSERT_GT(p.width, 0) << "no such picture";
            EXPECT_TRUE(0 <= l && l < r && r <= p.width && 0 <= t && t < b && b <= p.height);
            // Asserted because the next lines divide by it.
            ASSERT_GE(v.count, 1);
            // A remainder would make each further frame start a little off. A width of 90 in 3
            // frames gives 30 each; 91 would leave one column over.
            EXPECT_EQ((r - l) % v.count, 0) << "width " << r - l << " by " << v.count << " frames";
            EXPECT_EQ((b - t) % v.rows, 0) << "height " << b - t << " by " << v.rows << " rows";
            // Opposite borders may touch but not overlap: widths of 2 and 2 need a frame of at
            // least 4.
            EXPECT_LE(v.wl + v.wr, (r - l) / v.count);
            EXPECT_LE(v.wt + v.wb, (b - t) / v.rows);
        }
    }
}

// A picture with an opacity row: a pixel outside the picture (key colour) keeps the background, so its
// opacity is 255; every drawn pixel of the picture has an opacity below 255. The undrawn middle of a
// frame keeps the control's own background too (opacity 255) but is no key pixel, and white, which the
// engine's mix through opacity 255 leaves exactly as it was.
TEST(SkinPictures, KeyColourAndOpacityRowAgree) {
    for (const Value& v : frog().values) {
        // Only pictures with two rows have an opacity row. JPEG pixels are not decoded here.
        if (v.rows != 2 || v.form == Form::Jpeg) {
            continue;
        }
        SCOPED_TRACE(v.section + " " + v.key);
        int l, t, r, b;
        const Picture p = frog().source(v, l, t, r, b);
        // An empty list means the reader could not decode the picture, and at() would read outside
        // it.
        ASSERT_FALSE(p.rgba.empty());
        const int h = (b - t) / 2;
        int wrong = 0;
        for (int y = t; y < t + h; ++y) {
            for (int x = l; x < r; ++x) {
                const uint32_t rgb = p.at(x, y) & 0xFFFFFF;
                // The lower half mirrors the upper one, so the opacity of a pixel lies h rows
                // below it, in the low byte.
                const uint32_t opacity = p.at(x, y + h) & 0xFF;
                // Adds one for each pixel that breaks the rule. A key pixel with opacity 0 counts,
                // a red one with 255 counts, a white one with 255 does not. A single check after
                // the loop keeps a bad picture to one message.
                wrong += rgb == 0xFF00FF ? opacity != 255 : opacity == 255 && rgb != 0xFFFFFF;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// The engine lets the parent show through every key pixel of a border mask's corners and cuts them from
// the control's window region. So in the corners only the pixels outside the rounded outline may be key:
// each one joined to the frame's edge through key pixels. A key pixel inside the outline would show the
// parent as a stray dot a step inward from every corner of a button or a gauge.
TEST(SkinPictures, BorderCornersKeyOnlyWhatLiesOutsideTheOutline) {
    for (const Value& v : frog().values) {
        if (v.key != "BORDERSMASK" || v.form == Form::Jpeg) {
            continue;
        }
        SCOPED_TRACE(v.section + " " + v.key);
        int l, t, r, b;
        const Picture p = frog().source(v, l, t, r, b);
        ASSERT_FALSE(p.rgba.empty());
        // fh is the height of the picture row alone; the opacity row below it is not searched for
        // key pixels.
        const int fw = (r - l) / v.count, fh = (b - t) / v.rows;
        for (int f = 0; f < v.count; ++f) {
            const int x0 = l + f * fw;
            // Takes coordinates within the frame, so the search below need not know where the
            // frame lies in the picture.
            const auto key = [&](int x, int y) { return (p.at(x0 + x, t + y) & 0xFFFFFF) == 0xFF00FF; };
            // The key pixels the frame's edge reaches, four-way.
            std::vector<char> outside(size_t(fw * fh), 0);
            std::vector<std::pair<int, int>> todo;
            // The bounds are tested first because key() and outside[] must not be asked about a
            // point beyond the frame. A pixel is marked when it is queued, so it enters the queue
            // once at most and the search ends.
            const auto reach = [&](int x, int y) {
                if (x >= 0 && y >= 0 && x < fw && y < fh && key(x, y) && !outside[size_t(y * fw + x)]) {
                    outside[size_t(y * fw + x)] = 1;
                    todo.emplace_back(x, y);
                }
            };
            // All four edges start the search, as the cut-away area may reach the frame's edge at
            // any side of a corner.
            for (int x = 0; x < fw; ++x) {
                reach(x, 0), reach(x, fh - 1);
            }
            for (int y = 0; y < fh; ++y) {
                reach(0, y), reach(fw - 1, y);
            }
            while (!todo.empty()) {
                // Copied before pop_back, since the element is gone afterwards and reach may
                // append to the same vector.
                const auto [x, y] = todo.back();
                todo.pop_back();
                reach(x - 1, y), reach(x + 1, y), reach(x, y - 1), reach(x, y + 1);
            }
            // In a corner means within the border width both across and down. In a frame 20 wide
            // with borders of 4, x is 0 to 3 or 16 to 19. Key pixels in the edges between corners
            // and in the middle are not judged.
            const auto corner = [&](int x, int y) {
                return (x < v.wl || x >= fw - v.wr) && (y < v.wt || y >= fh - v.wb);
            };
            std::string inner;
            for (int y = 0; y < fh; ++y) {
                for (int x = 0; x < fw; ++x) {
                    if (corner(x, y) && key(x, y) && !outside[size_t(y * fw + x)]) {
                        inner += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
                    }
                }
            }
            // Compared with an empty text so that a failure lists the coordinates of the stray
            // pixels.
            EXPECT_EQ(inner, "") << "frame " << f << ": key pixels inside the outline";
        }
    }
}

TEST(TestSkin, UsesEveryFormOfImageValue) {
    const Skin skin(TESTSKIN_DIR);
    std::set<Form> forms;
    bool small_jpeg = false, big_jpeg = false, transparent_white = false, alpha_png = false;
    for (const Value& v : skin.values) {
        forms.insert(v.form);
        if (v.form == Form::Jpeg) {
            // The limit is on the area: 1000 by 900 is 900000 and counts as big, one pixel less is
            // small. The product is taken in 64 bits so that a large picture cannot overflow it.
            const Picture p = skin.picture(v.file);
            (int64_t(p.width) * p.height > 899999 ? big_jpeg : small_jpeg) = true;
        }
        if (v.file.find(".PNG") != std::string::npos) {
            const Picture p = skin.picture(v.file);
            // One such picture among all is enough, so the flags gather over the loop.
            alpha_png = alpha_png || p.alpha;
            for (uint32_t px : p.rgba) {
                transparent_white = transparent_white || px == 0x00FFFFFF;
            }
        }
    }
    // The sets must be equal, so the test skin has to use each of the seven forms at least once.
    EXPECT_EQ(forms, (std::set<Form>{Form::Own, Form::Piece, Form::Borders, Form::Texture, Form::Plain,
                                     Form::Free, Form::Jpeg}));
    EXPECT_TRUE(small_jpeg) << "a JPEG small enough to become a texture";
    EXPECT_TRUE(big_jpeg) << "a JPEG large enough to stay a pattern";
    EXPECT_TRUE(alpha_png);
    EXPECT_TRUE(transparent_white) << "a PNG with white pixels of alpha 0";

    // PARENTCLASS two levels deep, with a key found only at the top.
    EXPECT_EQ(skin.ini.own("TOOLBUTTON", "PARENTCLASS"), "SPEEDBUTTON");
    EXPECT_EQ(skin.ini.own("SPEEDBUTTON", "PARENTCLASS"), "BUTTON");
    // Together with the next line: the section has no such key itself, yet the lookup along its
    // parents finds the picture.
    EXPECT_FALSE(skin.ini.own("TOOLBUTTON", "BORDERSMASK"));
    EXPECT_TRUE(skin.image("TOOLBUTTON", "BORDERSMASK"));

    // The CommonSections lines beside it override a skin section and add one that inherits.
    const Ini common = Ini::parse(read_text(TESTSKIN_COMMON));
    // Asserted because EXTRA's keys are read below.
    ASSERT_TRUE(common.has("BUTTON") && common.has("EXTRA"));
    EXPECT_TRUE(skin.ini.has("BUTTON"));
    // EXTRA must be new to the skin, while its parent must be a section of it; otherwise loading
    // the lines would test neither appending nor inheritance.
    EXPECT_FALSE(skin.ini.has("EXTRA"));
    EXPECT_TRUE(skin.ini.has(common.own("EXTRA", "PARENTCLASS").value_or("")));
    const auto extra = image_value("EXTRA", "BORDERSMASK", common.own("EXTRA", "BORDERSMASK").value_or(""));
    ASSERT_TRUE(extra);
    EXPECT_EQ(extra->form, Form::Free);
    // This form cuts from the master bitmap, so its right edge must lie within that picture's
    // width.
    EXPECT_LE(extra->right, skin.master().width);
}

// Text against the mean of what lies under it: 4.5:1 in every state; the disabled caption colour
// (four tenths of the font colour, six of the skin's global colour) 3:1 against the normal background.
TEST(TheFrog, TextContrast) {
    // One section with the states its text is drawn in; disabled tells whether the second, weaker
    // limit applies to it.
    struct Row {
        const char* section;
        std::vector<int> states;
        const char* parent; // what shows through where the section is see-through
        bool disabled;
    };
    const Row rows[] = {
        {"FORM", {0, 1}, "", true},
        {"DIALOG", {0, 1}, "", true},
        {"FORMTITLE", {0, 1}, "", false},
        {"CAPTION", {0, 1}, "FORMTITLE", false},
        {"BUTTON", {0, 1, 2}, "", true},
        {"SPEEDBUTTON", {0, 1, 2}, "PANEL", true},
        {"TOOLBUTTON", {0, 1, 2}, "PANEL", true},
        {"COLHEADER", {0, 1, 2}, "", false},
        {"PANEL", {0}, "", true},
        {"PANEL_LOW", {0}, "", true},
        {"GROUPBOX", {0}, "PANEL", true},
        {"CHECKBOX", {0, 1}, "PANEL", true},
        {"RADIOBUTTON", {0, 1}, "PANEL", true},
        {"GAUGE", {0}, "", true},
        {"PROGRESSH", {0}, "", false},
        {"PROGRESSV", {0}, "", false},
        {"EDIT", {0, 1}, "", false},
        {"COMBOBOX", {0, 1}, "", false},
        {"MENUITEM", {0, 1}, "MAINMENU", true},
        {"MENULINE", {0}, "", true},
        {"EXTRALINE", {0}, "", false},
        {"SELECTION", {0, 1}, "", false},
        {"TABTOP", {0, 1, 2}, "", true},
        {"TABSHEET", {0}, "", true},
        {"PAGECONTROL", {0}, "", true},
        {"TOOLBAR", {0}, "", true},
        {"STATUSBAR", {0}, "", true},
        {"BAR", {0}, "", true},
        {"BARTITLE", {0, 1}, "", false},
        {"DRAGBAR", {0, 1}, "", false},
        {"TRACKBAR", {0, 1}, "PANEL", true},
    };
    const Skin& s = frog();
    // The skin's global colour, towards which disabled text is faded for all sections alike.
    const Rgb global = from_color(uint32_t(s.ini.number("GLOBALINFO", "COLOR", 0)));
    for (const Row& row : rows) {
        for (int state : row.states) {
            // The parent is taken in the same state as the section, so hot text on a see-through
            // section is measured against the parent's hot background.
            const Rgb bg = background(s, row.section, state, row.parent, state);
            const double ratio = contrast(text_colour(s, row.section, state), bg);
            EXPECT_GE(ratio, 4.5) << row.section << " state " << state;
        }
        if (row.disabled) {
            // Fading brings the text closer to the global colour, so its contrast has to be
            // measured anew. It is checked in the normal state only, with the parent in its normal
            // state as well.
            const Rgb disabled = mix(text_colour(s, row.section, 0), global, 0.4);
            const double ratio = contrast(disabled, background(s, row.section, 0, row.parent, 0));
            EXPECT_GE(ratio, 3.0) << row.section << " disabled";
        }
    }
}
