// Fonts: LOGFONT objects, the test font, the symbol font of caption buttons, FreeType faces.
#include "platform/win32/gdi/gdi_font.h"

#include "platform/rtl/AnsiString.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

namespace platform::gdi {

namespace {

// Atomic because UseTestFont and TestFontInUse access it without the table lock.
std::atomic<bool> gTestFont{false};

// Asking for this face by name gives the test font even while the global switch is off.
const char kTestFace[] = "Ferrinax Test";

bool SameFace(const char* a, const char* b) {
    return strcasecmp(a, b) == 0;
}

// Fills the fields that come from the request alone. A constructor that needs another value, such
// as SymbolFont with its character set, must set it after this call.
void FillCommonMetrics(TEXTMETRICA& tm, const LOGFONTA& lf) {
    tm.tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    tm.tmItalic = lf.lfItalic ? 1 : 0;
    tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
    tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
    tm.tmCharSet = lf.lfCharSet;
    tm.tmFirstChar = 0x1E;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
}

// Every glyph a box: deterministic pixels for tests, whatever fonts are installed.
class TestFont : public FontImpl {
public:
    // The sign of the height is ignored, so the number is taken as the full cell. A height of -11
    // gives a descent of 2, an ascent of 9 and, with no width asked for, an advance of 6.
    explicit TestFont(const LOGFONTA& lf) {
        int h = std::abs(lf.lfHeight);
        if (h == 0)
            h = 13;
        h_ = h;
        ascent_ = h - h / 4;
        advance_ = lf.lfWidth > 0 ? int(lf.lfWidth) : (h + 1) / 2;
        bold_ = lf.lfWeight >= FW_SEMIBOLD;
        face = kTestFace;
        TEXTMETRICA& tm = metrics;
        tm.tmHeight = h;
        tm.tmAscent = ascent_;
        tm.tmDescent = h / 4;
        tm.tmAveCharWidth = advance_;
        tm.tmMaxCharWidth = advance_;
        FillCommonMetrics(tm, lf);
        tm.tmPitchAndFamily = FF_MODERN; // fixed pitch: the "variable pitch" bit stays clear
        // Normally the second row below the ascent line, but held inside the cell: at height 3 the
        // ascent is 3 as well, and the underline falls back to row 2.
        underlineRow = std::min(h - 1, ascent_ + 1);
        strikeRow = ascent_ / 2;
    }

protected:
    Glyph Render(char32_t c) override {
        Glyph g;
        g.advance = advance_;
        // Blanks and control characters move the pen but have no pixels.
        if (c <= 0x20 || c == 0x7F || c == 0xA0)
            return g;
        // Normal weight leaves one empty column between neighbouring boxes, while bold fills the
        // advance so they join. That makes the two weights differ in pixels but not in text width.
        g.width = bold_ ? advance_ : std::max(0, advance_ - 1);
        g.height = ascent_;
        g.left = 0;
        g.top = ascent_;
        g.coverage.assign(size_t(g.width) * size_t(g.height), 255);
        return g;
    }

private:
    int h_ = 13, ascent_ = 10, advance_ = 7;
    bool bold_ = false;
};

// The caption-button glyphs of the symbol font: minimise "0", maximise "1", restore "2", close "r".
class SymbolFont : public FontImpl {
public:
    explicit SymbolFont(const LOGFONTA& lf) {
        int h = std::abs(lf.lfHeight);
        // The cell is built as five quarters of the em, so a positive height is reduced first. A
        // height of 15 gives an em of 12, and the cell below comes back to 12 + 3 = 15. A height
        // of -12 leads to the same font.
        if (lf.lfHeight > 0)
            h = h * 4 / 5; // cell height to em
        if (h == 0)
            h = 12;
        em_ = h;
        int cell = h + h / 4;
        face = "Webdings";
        TEXTMETRICA& tm = metrics;
        tm.tmHeight = cell;
        tm.tmAscent = h;
        tm.tmDescent = cell - h;
        tm.tmInternalLeading = cell - h;
        tm.tmAveCharWidth = h;
        tm.tmMaxCharWidth = h;
        FillCommonMetrics(tm, lf);
        // Must follow FillCommonMetrics, which has just written the requested character set.
        tm.tmCharSet = SYMBOL_CHARSET;
        tm.tmPitchAndFamily = FF_DECORATIVE | TMPF_VECTOR | TMPF_TRUETYPE;
        underlineRow = std::min(cell - 1, h + 1);
        strikeRow = h / 2;
    }

protected:
    Glyph Render(char32_t c) override {
        static const char* const kMin[9] = {".........", ".........", ".........", ".........", ".........",
                                            ".........", ".........", "#######..", "#######.."};
        static const char* const kMax[9] = {"#########", "#########", "#.......#", "#.......#", "#.......#",
                                            "#.......#", "#.......#", "#.......#", "#########"};
        static const char* const kRestore[9] = {"..#######", "..#######", "..#.....#",
                                                "#######.#", "#######.#", "#.....###",
                                                "#.....#..", "#.....#..", "#######.."};
        static const char* const kClose[9] = {"##.....##", ".##...##.", "..##.##..", "...###...", "...###...",
                                              "..##.##..", ".##...##.", "##.....##", "........."};
        Glyph g;
        g.advance = em_;
        const char* const* pat = c == U'0'   ? kMin
                                 : c == U'1' ? kMax
                                 : c == U'2' ? kRestore
                                 : c == U'r' ? kClose
                                             : nullptr;
        // Other characters come out blank but still take up a full em.
        if (!pat)
            return g;
        // The picture takes three quarters of the em but no less than 9 pixels, so that no row or
        // column of the 9 by 9 pattern is lost. An em of 20 gives 15 pixels, placed at left 2 and
        // top 18.
        int size = std::max(9, em_ * 3 / 4);
        g.width = g.height = size;
        g.left = (em_ - size) / 2;
        g.top = em_ - (em_ - size) / 2;
        g.coverage.resize(size_t(size) * size_t(size));
        // Picks the nearest pattern cell for each pixel. At size 12 the columns read cells 0, 0,
        // 1, 2, 3, 3, 4, 5, 6, 6, 7 and 8, so some lines come out twice as thick as others.
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                g.coverage[size_t(y * size + x)] = pat[y * 9 / size][x * 9 / size] == '#' ? 255 : 0;
        return g;
    }

private:
    int em_ = 12;
};

// Font lookups use a configuration of their own, destroyed at exit: fontconfig frees some of what a
// lookup allocates only with its configuration.
FcConfig* gFcConfig = nullptr;

// The static makes loading happen once, on first use. A failed load is remembered as null and not
// tried again, and the exit handler is registered only when there is something to destroy.
FcConfig* Fontconfig() {
    static bool started = [] {
        gFcConfig = FcInitLoadConfigAndFonts();
        if (gFcConfig)
            std::atexit([] {
                FcConfigDestroy(gFcConfig);
                gFcConfig = nullptr;
            });
        return true;
    }();
    (void)started;
    return gFcConfig;
}

// One FreeType library serves all faces. If it cannot start, this stays null for the rest of the
// run and FreeTypeFont::Open gives up each time.
FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0)
            return FT_Library(nullptr);
        return l;
    }();
    return lib;
}

// The installed family standing in for a Windows face.
std::string Substitute(const std::string& face) {
    static const std::pair<const char*, const char*> subs[] = {
        {"MS Sans Serif", "DejaVu Sans"},
        {"MS Shell Dlg", "DejaVu Sans"},
        {"MS Shell Dlg 2", "DejaVu Sans"},
        {"Tahoma", "DejaVu Sans"},
        {"Arial", "DejaVu Sans"},
        {"Verdana", "DejaVu Sans"},
        {"Segoe UI", "DejaVu Sans"},
        {"System", "DejaVu Sans"},
        {"Courier New", "DejaVu Sans Mono"},
        {"Courier", "DejaVu Sans Mono"},
        {"Fixedsys", "DejaVu Sans Mono"},
        {"Terminal", "DejaVu Sans Mono"},
        {"Lucida Console", "DejaVu Sans Mono"},
        {"Times New Roman", "DejaVu Serif"},
        {"", "DejaVu Sans"},
    };
    // Names are compared without regard to case. A face not in the list passes through unchanged,
    // and fontconfig then picks the closest installed match for it.
    for (const auto& [from, to] : subs)
        if (SameFace(face.c_str(), from))
            return to;
    return face;
}

class FreeTypeFont : public FontImpl {
public:
    // Finds a font file through fontconfig and opens it with FreeType. Any failure returns null,
    // which Resolve answers with the test font.
    static std::unique_ptr<FontImpl> Open(const LOGFONTA& lf, const std::string& family) {
        FT_Library lib = Library();
        if (!lib)
            return nullptr;
        std::string file;
        int index = 0;
        {
            // Covers the shared configuration and the lookup. The block ends before the file is
            // opened, so the lock is not held while FreeType reads it.
            static std::mutex fcLock;
            std::lock_guard lock(fcLock);
            FcConfig* config = Fontconfig();
            if (!config)
                return nullptr;
            FcPattern* pat = FcPatternCreate();
            FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
            FcPatternAddInteger(pat, FC_WEIGHT,
                                lf.lfWeight >= FW_SEMIBOLD ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
            FcPatternAddInteger(pat, FC_SLANT, lf.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
            FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
            // Both substitutions have to come before FcFontMatch: the first applies the configured
            // rules, the second fills in what the pattern still leaves open.
            FcConfigSubstitute(config, pat, FcMatchPattern);
            FcDefaultSubstitute(pat);
            FcResult res;
            FcPattern* match = FcFontMatch(config, pat, &res);
            if (match) {
                FcChar8* f = nullptr;
                // The string belongs to the match pattern, so it is copied before the pattern is
                // destroyed.
                if (FcPatternGetString(match, FC_FILE, 0, &f) == FcResultMatch && f)
                    file = reinterpret_cast<const char*>(f);
                FcPatternGetInteger(match, FC_INDEX, 0, &index);
                FcPatternDestroy(match);
            }
            FcPatternDestroy(pat);
        }
        if (file.empty())
            return nullptr;
        FT_Face face = nullptr;
        if (FT_New_Face(lib, file.c_str(), index, &face) != 0)
            return nullptr;
        // The constructor is private, which rules out make_unique. From here on the object owns
        // the face, and its destructor closes it.
        auto f = std::unique_ptr<FreeTypeFont>(new FreeTypeFont(face, lf));
        f->file = file;
        return f;
    }
    ~FreeTypeFont() override { FT_Done_Face(face_); }

protected:
    Glyph Render(char32_t c) override {
        Glyph g;
        FT_UInt index = FT_Get_Char_Index(face_, FT_ULong(c));
        // Embedded bitmaps are skipped because the bold and slant steps below work on outlines. A
        // character the face lacks has index 0 and shows the font's own missing glyph sign; a load
        // error gives a blank glyph.
        if (FT_Load_Glyph(face_, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0)
            return g;
        FT_GlyphSlot slot = face_->glyph;
        // The strength is passed for the x direction and 0 for y, whatever the field's name
        // suggests: stems get wider while heights stay within the metrics.
        if (emboldenY_ && slot->format == FT_GLYPH_FORMAT_OUTLINE)
            FT_Outline_EmboldenXY(&slot->outline, emboldenY_, 0);
        if (oblique_ && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            // A shear in 16.16 fixed point: 0x366A / 0x10000 is about 0.21, so a point 10 pixels
            // above the baseline moves about 2 pixels to the right. The baseline itself stays in
            // place.
            FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};
            FT_Outline_Transform(&slot->outline, &shear);
        }
        // Rounds from 1/64 pixel to whole pixels: 480, or 7.5 pixels, gives 8. Artificial bold
        // adds a pixel for the wider stems. It is set before rendering, so a glyph that fails to
        // render still keeps its place in the line.
        g.advance = int((slot->advance.x + 32) >> 6) + (emboldenY_ ? 1 : 0);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
            return g;
        const FT_Bitmap& bm = slot->bitmap;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = int(bm.width);
        g.height = int(bm.rows);
        g.coverage.resize(size_t(g.width) * size_t(g.height));
        // Source rows are stepped by pitch, which may be larger than the width; the copy is packed
        // with no gaps between rows.
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                uint8_t v = bm.buffer[ptrdiff_t(y) * bm.pitch + x];
                if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                    v = (bm.buffer[ptrdiff_t(y) * bm.pitch + x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
                g.coverage[size_t(y * g.width + x)] = v;
            }
        return g;
    }

private:
    FreeTypeFont(FT_Face face, const LOGFONTA& lf) : face_(face) {
        this->face = face->family_name ? face->family_name : "";
        // Not every face has an OS/2 table. Without it the general ascender and descender serve,
        // and the descender is negated because FreeType counts it downwards as a negative number.
        TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        double upem = face->units_per_EM ? face->units_per_EM : 2048;
        double winAscent = os2 ? os2->usWinAscent : face->ascender;
        double winDescent = os2 ? os2->usWinDescent : -face->descender;
        // Positive heights ask for the cell (ascent + descent), negative ones for the em.
        double em;
        if (lf.lfHeight < 0)
            em = -lf.lfHeight;
        else if (lf.lfHeight > 0)
            em = lf.lfHeight * upem / (winAscent + winDescent);
        else
            em = 12;
        double avgUnits = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : upem / 2;
        double emX = em;
        // A requested width stretches only the horizontal scale, so that the average character
        // comes out that wide. For a width of 8 and an average of 1024 out of 2048 units, emX is
        // 16.
        if (lf.lfWidth > 0)
            emX = lf.lfWidth * upem / avgUnits;
        // Sizes are passed in 1/64 points, and at 72 dots per inch a point is a pixel, so 12.8 is
        // passed as 819.
        FT_Set_Char_Size(face, FT_F26Dot6(std::lround(emX * 64)), FT_F26Dot6(std::lround(em * 64)), 72, 72);
        double scale = em / upem;
        // Ascent and descent are rounded up separately, so the cell can be a pixel taller than
        // requested: 11.9 and 4.1 become 12 and 5, making 17 for a request of 16. Layout has to
        // use tmHeight, not the requested height.
        int ascent = int(std::ceil(winAscent * scale));
        int descent = int(std::ceil(winDescent * scale));
        TEXTMETRICA& tm = metrics;
        tm.tmAscent = ascent;
        tm.tmDescent = descent;
        tm.tmHeight = ascent + descent;
        tm.tmInternalLeading = std::max(0, tm.tmHeight - int(std::lround(em)));
        tm.tmExternalLeading = 0;
        tm.tmAveCharWidth = int(std::lround(avgUnits * emX / upem));
        tm.tmMaxCharWidth = int(std::lround((face->bbox.xMax - face->bbox.xMin) * emX / upem));
        FillCommonMetrics(tm, lf);
        bool fixed = FT_IS_FIXED_WIDTH(face);
        // TMPF_FIXED_PITCH means the opposite of its name: the bit is set for variable pitch
        // fonts.
        tm.tmPitchAndFamily = BYTE((fixed ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE |
                                   (fixed ? FF_MODERN : FF_SWISS));
        bool faceBold = face->style_flags & FT_STYLE_FLAG_BOLD;
        bool faceItalic = face->style_flags & FT_STYLE_FLAG_ITALIC;
        // Bold is imitated only when the matched face is not bold already. The strength is 1/24 of
        // the em but at least half a pixel: 32 units up to an em of 12, and 64, a whole pixel, at
        // 24.
        if (lf.lfWeight >= FW_SEMIBOLD && !faceBold)
            emboldenY_ = std::max<FT_Pos>(32, FT_Pos(em * 64 / 24));
        oblique_ = lf.lfItalic && !faceItalic;
        // FreeType gives the position as negative below the baseline, so it is negated to count
        // rows downwards. The line sits at least one row under the ascent and is held inside the
        // cell.
        int ulPos = face->underline_position ? int(std::lround(-face->underline_position * scale)) : 1;
        underlineRow = std::min(tm.tmHeight - 1, ascent + std::max(1, ulPos));
        lineThickness = std::max(1, int(std::lround(face->underline_thickness * scale)));
        int strike =
            os2 && os2->yStrikeoutPosition ? int(std::lround(os2->yStrikeoutPosition * scale)) : ascent / 3;
        // The offset is measured up from the baseline, while rows are counted down from the top of
        // the cell.
        strikeRow = ascent - strike;
    }

    FT_Face face_;
    FT_Pos emboldenY_ = 0;
    bool oblique_ = false;
};

// Requests with equal keys share one FontImpl. The test flag comes first, so the same request can
// have a real and a test version side by side. Underline and strikeout belong to the key because
// they are stored in the shared metrics.
std::string KeyOf(const LOGFONTA& lf, bool test) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%d|%ld|%ld|%ld|%d|%d|%d|%.32s", test ? 1 : 0, long(lf.lfHeight),
                  long(lf.lfWidth), long(lf.lfWeight), lf.lfItalic ? 1 : 0, lf.lfUnderline ? 1 : 0,
                  lf.lfStrikeOut ? 1 : 0, lf.lfFaceName);
    std::string key = buf;
    for (char& c : key)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// Turns a request into a drawable font, creating it on first use. The cache is allocated once and
// not freed, and entries are not removed, so the raw pointers returned stay valid until the
// process ends.
FontImpl* Resolve(const LOGFONTA& lf) {
    static std::map<std::string, std::unique_ptr<FontImpl>>* cache =
        new std::map<std::string, std::unique_ptr<FontImpl>>;
    // The test font goes before everything else: while the switch is on, even the symbol face is
    // drawn as boxes.
    bool test = gTestFont.load() || SameFace(lf.lfFaceName, kTestFace);
    std::string face(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    bool symbol = !test && SameFace(face.c_str(), "Webdings");
    std::string key = KeyOf(lf, test);
    auto it = cache->find(key);
    if (it != cache->end())
        return it->second.get();
    std::unique_ptr<FontImpl> impl;
    if (symbol)
        impl = std::make_unique<SymbolFont>(lf);
    else if (!test)
        impl = FreeTypeFont::Open(lf, Substitute(face));
    if (!impl) // no usable face: the test font keeps text visible and measurable
        impl = std::make_unique<TestFont>(lf);
    impl->metrics.tmUnderlined = lf.lfUnderline ? 1 : 0;
    impl->metrics.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
    FontImpl* raw = impl.get();
    (*cache)[key] = std::move(impl);
    return raw;
}

LOGFONTA MakeLogFont(int height, int weight, const char* face) {
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = ANSI_CHARSET;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

} // namespace

// Rendering is done once per character, and blank results are kept as well. low_ is a shortcut for
// small codes and points into cache_, so cache_ must be a container whose elements do not move
// when others are added.
const Glyph& FontImpl::GlyphOf(char32_t c) {
    if (c < low_.size() && low_[c])
        return *low_[c];
    auto it = cache_.find(c);
    if (it == cache_.end())
        it = cache_.emplace(c, Render(c)).first;
    if (c < low_.size())
        low_[c] = &it->second;
    return it->second;
}

std::string FreeTypeVersion() {
    FT_Library lib = Library();
    if (!lib)
        return {};
    FT_Int major = 0, minor = 0, patch = 0;
    FT_Library_Version(lib, &major, &minor, &patch);
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

// Fonts already in use need no reset: FontImplOf compares the flag with the one each font was
// resolved under and resolves it again at the next lookup.
void UseTestFont(bool on) {
    gTestFont = on;
}
bool TestFontInUse() {
    return gTestFont.load();
}

FontImpl* FontImplOf(HFONT font) {
    std::lock_guard lock(TableLock());
    auto* f = As<Font>(font, Kind::Font);
    if (!f)
        return nullptr;
    bool test = gTestFont.load();
    // The result is kept in the font object, so the key is built again only after the switch has
    // changed. The earlier FontImpl stays in the cache and is found when the switch goes back.
    if (!f->resolved || f->resolvedTest != test) {
        f->resolved = Resolve(f->lf);
        f->resolvedTest = test;
    }
    return f->resolved;
}

// Falls back to the system font for a null DC and for a font handle that is no longer valid, so
// text can still be drawn.
FontImpl* FontOfDC(DC* dc) {
    FontImpl* f = dc ? FontImplOf(dc->state.font) : nullptr;
    return f ? f : FontImplOf(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
}

// Returns the name the program asked for, not the family standing in for it: a font created as
// "Arial" answers "Arial" although Substitute maps it elsewhere. The real face name is used only
// when none was given.
std::string FaceNameOf(HFONT font) {
    auto* f = As<Font>(font, Kind::Font);
    if (!f)
        return {};
    std::string face(f->lf.lfFaceName, strnlen(f->lf.lfFaceName, LF_FACESIZE));
    if (!face.empty())
        return face;
    return Resolve(f->lf)->face;
}

// The object must already be known to be a font, as the cast is not checked. A null buffer asks
// for the size needed; a short buffer gets the first bytes of the structure, and a size of zero or
// less copies nothing.
int FontObjectInfo(Object* o, int size, void* out) {
    auto* f = static_cast<Font*>(o);
    if (!out)
        return sizeof(LOGFONTA);
    int n = std::min<int>(size, sizeof(LOGFONTA));
    if (n <= 0)
        return 0;
    std::memcpy(out, &f->lf, size_t(n));
    return n;
}

// Each call registers a new font object, so a caller that wants one lasting handle per index has
// to keep it. Heights follow the usual sign rule: 16 asks for the cell, -11 for the em.
HFONT StockFont(int index) {
    LOGFONTA lf;
    switch (index) {
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
        lf = MakeLogFont(16, FW_BOLD, "System");
        break;
    case DEFAULT_GUI_FONT:
        lf = MakeLogFont(-11, FW_NORMAL, "MS Sans Serif");
        break;
    case ANSI_VAR_FONT:
        lf = MakeLogFont(12, FW_NORMAL, "MS Sans Serif");
        break;
    case ANSI_FIXED_FONT:
    case OEM_FIXED_FONT:
    case SYSTEM_FIXED_FONT:
        lf = MakeLogFont(12, FW_NORMAL, "Courier New");
        break;
    default:
        return nullptr;
    }
    return CreateFontIndirectA(&lf);
}

} // namespace platform::gdi

using namespace platform::gdi;

HFONT WINAPI CreateFontIndirectA(const LOGFONTA* lf) {
    if (!lf)
        return nullptr;
    // The description is copied, so the caller's structure may go away. No font file is looked for
    // yet; that waits for the first FontImplOf.
    auto f = std::make_unique<Font>();
    f->lf = *lf;
    // The caller's name may fill all 32 bytes, so the last one is forced to zero and longer names
    // are cut to 31 characters.
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    return static_cast<HFONT>(Register(std::move(f)));
}

HFONT WINAPI CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                         DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                         DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR face) {
    // Starting from zeros matters for the name: strncpy writes at most 31 characters and may add
    // no terminator, and a null face leaves the name empty.
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = BYTE(italic);
    lf.lfUnderline = BYTE(underline);
    lf.lfStrikeOut = BYTE(strikeOut);
    lf.lfCharSet = BYTE(charSet);
    lf.lfOutPrecision = BYTE(outPrecision);
    lf.lfClipPrecision = BYTE(clipPrecision);
    lf.lfQuality = BYTE(quality);
    lf.lfPitchAndFamily = BYTE(pitchAndFamily);
    if (face)
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}
