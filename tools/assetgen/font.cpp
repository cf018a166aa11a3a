/*
 * Turns UTF-8 text into pixels blended onto a Canvas. The constructor resolves a pattern to a font
 * file and opens it; measure and draw then decode the text and step through it with the same
 * advances, which lets draw_centred place text by its measured width. Both set the size on the one
 * shared face before loading glyphs, so calls at different sizes may follow each other in any
 * order.
 */
#include "tools/assetgen/font.h"

#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace assetgen {

namespace {

// The lead byte tells how many continuation bytes follow, each adding six bits: for C3 A7, 3 << 6
// | 0x27 gives U+00E7. A sequence cut short by the end of the string yields the bits read so far.
std::vector<char32_t> decode_utf8(const std::string& s) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        char32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        ++i;
        for (; extra > 0 && i < s.size(); --extra, ++i) {
            cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
        }
        out.push_back(cp);
    }
    return out;
}

std::string find_font_file(const std::string& pattern) {
    // A private configuration, freed again, so the lookup leaves nothing behind.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) {
        throw std::runtime_error("fontconfig could not start");
    }
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    std::string file;
    if (pat) {
        // The family is copied before the substitutions below, which can add others to the
        // pattern. FcFontMatch returns the nearest font it has, so comparing names is what tells a
        // real match from a substitute.
        std::string family_wanted;
        FcChar8* value = nullptr;
        if (FcPatternGetString(pat, FC_FAMILY, 0, &value) == FcResultMatch) {
            family_wanted = reinterpret_cast<const char*>(value);
        }
        FcConfigSubstitute(config, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(config, pat, &result)) {
            FcChar8* family = nullptr;
            if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
                family_wanted == reinterpret_cast<const char*>(family) &&
                FcPatternGetString(match, FC_FILE, 0, &value) == FcResultMatch) {
                file = reinterpret_cast<const char*>(value);
            }
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pat);
    }
    FcConfigDestroy(config);
    if (file.empty()) {
        throw std::runtime_error("font not installed: " + pattern);
    }
    return file;
}

} // namespace

struct Font::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

Font::Font(const std::string& pattern) : impl_(std::make_unique<Impl>()) {
    const std::string file = find_font_file(pattern);
    if (FT_Init_FreeType(&impl_->library) != 0) {
        throw std::runtime_error("FreeType could not start");
    }
    if (FT_New_Face(impl_->library, file.c_str(), 0, &impl_->face) != 0) {
        // The destructor does not run when the constructor throws, so the library is released
        // here.
        FT_Done_FreeType(impl_->library);
        throw std::runtime_error("cannot open font " + file);
    }
}

Font::~Font() {
    // The face belongs to the library, so it goes first.
    FT_Done_Face(impl_->face);
    FT_Done_FreeType(impl_->library);
}

// Advances come in 64ths of a pixel, so 448 adds 7. A glyph that fails to load adds no width, just
// as draw skips it without moving the pen.
float Font::measure(const std::string& utf8, int size_px) const {
    FT_Set_Pixel_Sizes(impl_->face, 0, FT_UInt(size_px));
    float w = 0;
    for (char32_t cp : decode_utf8(utf8)) {
        if (FT_Load_Char(impl_->face, cp, FT_LOAD_DEFAULT) == 0) {
            w += float(impl_->face->glyph->advance.x) / 64.0f;
        }
    }
    return w;
}

void Font::draw(Canvas& canvas, float x, float baseline, const std::string& utf8, int size_px, Rgb c,
                float alpha) const {
    FT_Set_Pixel_Sizes(impl_->face, 0, FT_UInt(size_px));
    float pen = x;
    for (char32_t cp : decode_utf8(utf8)) {
        if (FT_Load_Char(impl_->face, cp, FT_LOAD_RENDER) != 0) {
            continue;
        }
        const FT_GlyphSlot g = impl_->face->glyph;
        // The pen keeps its fraction and is rounded only for placement, so errors do not add up
        // along the text. bitmap_top counts upwards from the baseline while canvas rows count
        // downwards, hence the minus.
        const int ox = int(std::lround(pen)) + g->bitmap_left;
        const int oy = int(std::lround(baseline)) - g->bitmap_top;
        for (unsigned row = 0; row < g->bitmap.rows; ++row) {
            for (unsigned col = 0; col < g->bitmap.width; ++col) {
                // Rows lie pitch bytes apart, which may differ from the width.
                const unsigned char cov = g->bitmap.buffer[std::ptrdiff_t(row) * g->bitmap.pitch + col];
                canvas.blend(ox + int(col), oy + int(row), c, alpha * float(cov) / 255.0f);
            }
        }
        pen += float(g->advance.x) / 64.0f;
    }
}

void Font::draw_centred(Canvas& canvas, float cx, float baseline, const std::string& utf8, int size_px, Rgb c,
                        float alpha) const {
    draw(canvas, cx - measure(utf8, size_px) / 2.0f, baseline, utf8, size_px, c, alpha);
}

} // namespace assetgen
