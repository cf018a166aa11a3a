/*
 * Builds a skin folder from Options.dat and recipe.txt. parse_ini turns the options into sections,
 * image_pieces turns the picture values into SkinPiece records, and load_recipe reads the drawing
 * instructions. write_skin checks that every picture has a drawing before it creates any output,
 * then walks the recipe in order: find_piece matches a line to its piece, the state frames are
 * drawn into one Sprite, and the result goes to its own file or into the master bitmap. A master
 * line must come before its pieces, and the master is saved last.
 */
#include "tools/assetgen/skin.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "tools/assetgen/jpeg_writer.h"
#include "tools/assetgen/skin_draw.h"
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

// Reads `length` digits from the 0-based index `first`. Signs and blanks are refused, so the
// result is never negative; the error message counts positions from 1.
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

// `separators` is a set of characters, not one delimiter. Runs of them yield no empty words, so an
// omitted field lets the later ones move up: "A.PNG!!1" split at "!" gives just A.PNG and 1.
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
    // The characters between the numbers are skipped unchecked: "@0010,0020,0070,0060" gives left
    // 10, top 20, right 70 and bottom 60.
    p.in_master = true;
    p.left = fixed_number(p.value, 1, 4);
    p.top = fixed_number(p.value, 6, 4);
    p.right = fixed_number(p.value, 11, 4);
    p.bottom = fixed_number(p.value, 16, 4);
}

bool read_own_file(SkinPiece& p) {
    // "!CLOSE.PNG!3!1" gives file CLOSE.PNG, count 3 and mask type 1. The extension is matched in
    // upper case only, and a missing count is stored as 0, which write_own_file later raises to 1.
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
    // "#(10,20,70,60)(3,1)" splits into "#", the rectangle and the counts, so words[0] is passed
    // over. A blank inside the parentheses would end a group early, because blanks separate here
    // too.
    const auto words = split(p.value, " ()");
    const auto rect = words.size() > 1 ? split(words[1], " ,") : std::vector<std::string>();
    const auto counts = words.size() > 2 ? split(words[2], " ,") : std::vector<std::string>();
    p.in_master = true;
    p.left = word_number(rect, 0);
    p.top = word_number(rect, 1);
    p.right = word_number(rect, 2);
    p.bottom = word_number(rect, 3);
    // A missing or zero count becomes one frame and a negative mask type becomes 0, so
    // draw_master_piece can divide by the count and by mask type + 1.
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
        // Same rectangle as '@', but the count and mask type sit at indexes 41 and 43, so the
        // value needs at least 44 characters.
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
    // A bare bitmap name carries no numbers, so three frames and an opacity row are assumed. A
    // JPEG keeps the SkinPiece defaults of one frame and mask type 0.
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

struct RecipeLine {
    int line = 0;
    std::string kind;          // "master", "file" or "piece"
    std::string name;          // file name, or section of a piece
    std::string key;           // key of a piece
    int width = 0, height = 0; // master size, or frame size of a file
    std::string drawer;
    RecipeArgs args;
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
            // The next line is joined with a blank between, so words cannot fuse across the break.
            // A backslash on the last line of the file is simply dropped.
            text.pop_back();
            std::string next;
            if (!std::getline(in, next)) {
                break;
            }
            text += " " + next;
            ++number;
        }
        // The blank before '#' tells a comment from a colour: "fill=#203040" survives. Because
        // continued lines are joined first, a comment swallows the rest of the whole joined line.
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
            // A master line needs three words (kind, name, size); a file line needs a fourth for
            // its drawer.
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

// All state frames side by side, each drawn on its own so that nothing spills into the next.
Sprite draw_frames(const RecipeLine& r, int frame_w, int frame_h, int count) {
    const Drawer draw = find_drawer(r.drawer);
    Rgb ground{1, 1, 1};
    // colour leaves `ground` alone when the line gives none, so the default stays white. Entry 0
    // is read for all frames, which therefore share one ground.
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
    // Mask type 0 in a bitmap has no opacity row, so uncovered areas are marked by the key colour;
    // drawers that cover their whole area have nothing to key out.
    return is_opaque_drawer(r.drawer) ? s.with_alpha() : s.keyed();
}

std::string where(const RecipeLine& r) {
    return "recipe line " + std::to_string(r.line);
}

// Returns a reference into `pieces`, so the vector must stay unchanged while it is in use. The
// first match wins: when several keys name one file, the first one's count and mask type decide
// how it is drawn.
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
        // Only the three colour bytes are copied: the alpha byte and the piece's mask type play no
        // part in a JPEG.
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
    // right and bottom are exclusive. A rectangle 10,20,70,60 with count 3 and mask type 1 is 60
    // by 40, so each frame is drawn 20 by 20 and the opacity row takes the other 20 lines.
    const int w = p.right - p.left, h = p.bottom - p.top, count = std::max(1, p.count);
    if (w <= 0 || h <= 0 || w % count != 0 || h % (p.mask_type + 1) != 0) {
        throw std::runtime_error(where(r) + ": " + p.section + " " + p.key +
                                 ": the rectangle does not split into its frames and rows");
    }
    const Sprite s = draw_frames(r, w / count, h / (p.mask_type + 1), count);
    master.blit(finish(s, r, p.mask_type, false), p.left, p.top);
}

// Empty when the options name no master; a master line in the recipe then fails the comparison in
// write_skin, since its name is never empty.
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
                    // A recipe line without a matching option does not end this check; write_skin
                    // calls find_piece again for that line and lets the error out there.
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

// trim also takes the '\r' of CRLF files. A section that appears twice makes two entries, and a
// line without '=' is dropped.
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
            // The master bitmap is the sheet the pieces lie on. Left in, a .BMP name would be
            // classified as a file of its own and check_all_drawn would demand a file line for it.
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
    // Runs before the output folder is touched, so a picture without a drawing stops the build
    // with nothing written.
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
    // Saved only after the loop, because any later recipe line may still add a piece. It is
    // encoded as BMP whatever extension its name has.
    if (has_master) {
        write_bytes(out / master_name(ini), encode_bmp(master));
    }
}

} // namespace assetgen
