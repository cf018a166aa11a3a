// Fonts behind HFONT handles: the built-in test font, the caption-button symbol font and FreeType faces
// found through fontconfig. Shared by gdi_font.cpp and gdi_text.cpp.
#pragma once

#include "platform/win32/gdi/gdi_private.h"

#include <array>
#include <map>
#include <memory>
#include <string>

namespace platform::gdi {

struct Glyph {
    int advance = 0;
    int left = 0, top = 0; // bitmap position from the pen position on the baseline (top above baseline)
    int width = 0, height = 0;
    std::vector<uint8_t> coverage; // width x height, 0..255
};

// A face at one size and style.
class FontImpl {
public:
    virtual ~FontImpl() = default;
    TEXTMETRICA metrics{};
    std::string face;                                       // the family actually used
    std::string file;                                       // the font file (empty for built-in faces)
    int underlineRow = 0, strikeRow = 0, lineThickness = 1; // rows from the cell top
    const Glyph& GlyphOf(char32_t c);
    int Advance(char32_t c) { return GlyphOf(c).advance; }

protected:
    virtual Glyph Render(char32_t c) = 0;

private:
    std::map<char32_t, Glyph> cache_;
    // Windows-1252 text draws from the first 256 characters: found without a search.
    std::array<const Glyph*, 256> low_{};
};

struct Font : Object {
    Font() : Object(Kind::Font) {}
    LOGFONTA lf{};
    // The face it resolved to last, and under which test-font setting (faces are never freed).
    FontImpl* resolved = nullptr;
    bool resolvedTest = false;
};

// The face a font handle draws with (never null for a live font; null otherwise).
FontImpl* FontImplOf(HFONT font);
// The font of a DC, or the system font.
FontImpl* FontOfDC(DC* dc);
// The face name GetTextFace reports.
std::string FaceNameOf(HFONT font);
// The version of the FreeType library in use ("2.12.1"), for tests whose pixels depend on it.
std::string FreeTypeVersion();

} // namespace platform::gdi
