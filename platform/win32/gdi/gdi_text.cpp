// Text output and measurement: TextOut, ExtTextOut, DrawText and the extent and metric queries.
//
// Text is Windows-1252; each byte is turned into its Unicode character for the glyph lookup. Glyphs are
// blended grey: each channel becomes (text * c + dest * (255 - c)) / 255 rounded, c the coverage, and the
// alpha byte of every touched pixel becomes 0. Escapement rotates the whole run about its reference
// point (pixel centres sampled back into the unrotated run: exact for multiples of 90 degrees).
#include "platform/win32/gdi/gdi_font.h"

#include "platform/rtl/AnsiString.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::gdi {
namespace {

// Each byte becomes exactly one character, so an index into the result is also a byte offset and a
// caller's dx array lines up with it. A null pointer or a count of zero or less gives an empty
// string.
std::u32string FromAnsi(const char* s, int n) {
    std::u32string out;
    if (!s || n <= 0)
        return out;
    out.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        out.push_back(vcl::detail::Cp1252ToUnicode(static_cast<unsigned char>(s[i])));
    return out;
}

// Copies each wchar_t unit to one character and joins no surrogate pairs, so the result is as long
// as the count and dx entries stay matched with it.
std::u32string FromWide(const wchar_t* s, int n) {
    std::u32string out;
    for (int i = 0; s && i < n; ++i)
        out.push_back(char32_t(s[i]));
    return out;
}

// A negative count means the text is zero-terminated and is measured here. Null text counts as
// zero, so strlen is not called on it; a count of zero or more is taken as given, even past a
// terminator.
int AnsiLength(const char* s, int n) {
    return !s ? 0 : n < 0 ? int(std::strlen(s)) : n;
}
int WideLength(const wchar_t* s, int n) {
    return !s ? 0 : n < 0 ? int(std::wcslen(s)) : n;
}

// Rounded x / 255 without a division, for x up to 255 * 255. For example 128 becomes 256, then 257
// >> 8 = 1, while 127 becomes 255 >> 8 = 0.
inline uint32_t Div255(uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// The weights cov and 255 - cov add up to 255, so no channel can overflow into the next. A text
// channel of 200 over 100 at coverage 128 gives 200 * 128 + 100 * 127 = 38300, which Div255 turns
// into 150.
inline uint32_t Blend(uint32_t d, uint32_t c, uint32_t cov) {
    // The formula below gives the text colour at full coverage too; this only saves the arithmetic
    // for the inside of strokes.
    if (cov >= 255)
        return c & 0xFFFFFF;
    uint32_t inv = 255 - cov;
    uint32_t b = Div255((c & 255) * cov + (d & 255) * inv);
    uint32_t g = Div255(((c >> 8) & 255) * cov + ((d >> 8) & 255) * inv);
    uint32_t r = Div255(((c >> 16) & 255) * cov + ((d >> 16) & 255) * inv);
    return b | g << 8 | r << 16;
}

// Tenths of a degree, from the font selected in the DC. Without a DC, or when the handle yields no
// font, the text stays horizontal.
int EscapementOf(DC* dc) {
    auto* f = dc ? As<Font>(dc->state.font, Kind::Font) : nullptr;
    return f ? int(f->lf.lfEscapement) : 0;
}

// One line of text ready for DrawRun, built by SimpleRun or Layout::RunOf. chars, adv and drawn
// run in parallel and must have the same length, because DrawRun indexes all of them with one
// counter.
struct Run {
    std::u32string chars;
    std::vector<int> adv;                        // advance of each character (tabs already expanded)
    std::vector<bool> drawn;                     // false for tabs: advance only
    // Each span is half-open, first included and second not, and is measured from the start of the
    // run.
    std::vector<std::pair<int, int>> underlines; // extra underline spans (prefix), in run x
    bool glyphs = true;                          // false: only the extra underlines (DT_PREFIXONLY)
    // Lines across the whole advance width, taken from the font's metrics. DrawRun leaves them out
    // when glyphs is false.
    bool underline = false, strike = false;
    // The sum of the advances, not the extent of the ink: a glyph may reach out of it on either
    // side.
    int Width() const {
        int w = 0;
        for (int a : adv)
            w += a;
        return w;
    }
};

// The larger coverage of each pixel, where glyph pictures overlap.
void MergeCoverage(uint8_t* __restrict row, const uint8_t* __restrict src, int n) {
    int x = 0;
#if defined(__SSE2__)
    // Unaligned loads and stores, since a glyph can begin at any column of the coverage buffer.
    for (; x + 16 <= n; x += 16) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_max_epu8(a, b));
    }
#endif
    // Takes the last n % 16 pixels, or the whole row when SSE2 is not compiled in.
    for (; x < n; ++x)
        row[x] = std::max(row[x], src[x]);
}

// Draws a run whose cell top-left lies at surface point (ox, oy) before rotation by `esc` tenths of a
// degree about that point.
void DrawRun(Target& t, FontImpl& f, const Run& run, double ox, double oy, int esc, uint32_t colour,
             bool opaque, uint32_t bk) {
    const TEXTMETRICA& tm = f.metrics;
    int total = run.Width();
    // Bounds of the coverage picture in run coordinates. They start as the text cell, 0 to total
    // by 0 to tmHeight, and only grow to take in ink that overhangs it.
    int bx0 = 0, bx1 = total, by0 = 0, by1 = tm.tmHeight;
    int pen = 0;
    if (run.glyphs)
        for (size_t i = 0; i < run.chars.size(); ++i) {
            if (run.drawn[i]) {
                const Glyph& g = f.GlyphOf(run.chars[i]);
                // A glyph without a picture leaves the bounds alone; its advance still moves the
                // pen.
                if (g.width > 0 && g.height > 0) {
                    bx0 = std::min(bx0, pen + g.left);
                    bx1 = std::max(bx1, pen + g.left + g.width);
                    // g.top counts up from the baseline, so the ascent minus g.top is the row
                    // within the cell. An ascent of 12 and a top of 14 give row -2, and the bounds
                    // grow upwards by two rows.
                    by0 = std::min(by0, tm.tmAscent - g.top);
                    by1 = std::max(by1, tm.tmAscent - g.top + g.height);
                }
            }
            pen += run.adv[i];
        }
    int bw = bx1 - bx0, bh = by1 - by0;
    // Also keeps a negative width or height out of the buffer size computed next.
    if (bw <= 0 || bh <= 0)
        return;
    // The run's coverage; the buffer is kept from run to run (drawing holds the table lock, so one run
    // at a time per thread).
    static thread_local std::vector<uint8_t> cov;
    // Cleared for each run, because the buffer still holds the coverage of the one before.
    cov.assign(size_t(bw) * size_t(bh), 0);
    // Sets full coverage over whatever the glyphs left there. Rows and columns outside the bounds
    // are dropped, so a line position below the cell cannot write past the buffer.
    auto hline = [&](int row, int x0, int x1, int thick) {
        for (int y = row; y < row + thick; ++y) {
            if (y < by0 || y >= by1)
                continue;
            for (int x = std::max(x0, bx0); x < std::min(x1, bx1); ++x)
                cov[size_t(y - by0) * size_t(bw) + size_t(x - bx0)] = 255;
        }
    };
    pen = 0;
    if (run.glyphs) {
        for (size_t i = 0; i < run.chars.size(); ++i) {
            if (run.drawn[i]) {
                const Glyph& g = f.GlyphOf(run.chars[i]);
                // Run coordinates minus the corner of the bounds give the place in the buffer. The
                // measuring loop above visited the same glyphs at the same pens, so every picture
                // fits without a check; a change to one loop must be made in the other.
                int gx = pen + g.left - bx0, gy = tm.tmAscent - g.top - by0;
                for (int y = 0; y < g.height; ++y) {
                    uint8_t* row = cov.data() + size_t(gy + y) * size_t(bw) + size_t(gx);
                    MergeCoverage(row, g.coverage.data() + size_t(y) * size_t(g.width), g.width);
                }
            }
            pen += run.adv[i];
        }
        if (run.underline)
            hline(f.underlineRow, 0, total, f.lineThickness);
        if (run.strike)
            hline(f.strikeRow, 0, total, f.lineThickness);
    }
    for (const auto& [x0, x1] : run.underlines)
        hline(f.underlineRow, x0, x1, f.lineThickness);
    // With glyphs off an opaque background is left out as well, so only the underline pixels
    // change.
    bool paintBk = opaque && run.glyphs;

    // Brings the angle to 0..3599. The % operator keeps the sign of its left side, so -900 stays
    // -900 and becomes 2700 only through the added 3600.
    int e = ((esc % 3600) + 3600) % 3600;
    // Unrotated text maps one coverage byte to one surface pixel and needs no sampling.
    if (e == 0) {
        int x0 = int(std::lround(ox)), y0 = int(std::lround(oy));
        RECT box{x0 + bx0, y0 + by0, x0 + bx1, y0 + by1};
        // The callers open their target as Target::Partial, so Need is told the box before the
        // first pixel is reached through Px.
        t.Need(box);
        for (const RECT& c : t.clip.Rects()) {
            RECT r{std::max(box.left, c.left), std::max(box.top, c.top), std::min(box.right, c.right),
                   std::min(box.bottom, c.bottom)};
            if (r.left >= r.right || r.top >= r.bottom)
                continue;
            bool touched = false;
            for (int y = r.top; y < r.bottom; ++y) {
                uint32_t* d = t.Px(0, y);
                // Biased by box.left so that the same surface x indexes both the coverage and the
                // pixel row.
                const uint8_t* cr = cov.data() + size_t(y - box.top) * size_t(bw) - size_t(box.left);
                if (!paintBk) {
                    // The call stands to the left of the || so that it runs for every row; the
                    // other way round, drawing would stop after the first row that reports a
                    // change.
                    touched = RowCover(d + r.left, cr + r.left, r.right - r.left, colour) || touched;
                    continue;
                }
                int cy = y - y0;
                // The background covers the text cell only, total columns by tmHeight rows. Ink
                // overhanging the cell is blended with what is already on the surface.
                bool inCellRow = cy >= 0 && cy < tm.tmHeight;
                for (int x = r.left; x < r.right; ++x) {
                    uint32_t a = cr[x];
                    int cx = x - x0;
                    if (paintBk && inCellRow && cx >= 0 && cx < total) {
                        // Blends with the background colour and not with the old pixel, which does
                        // the fill and the text in one pass.
                        d[x] = Blend(bk, colour, a);
                        touched = true;
                    } else if (a) {
                        d[x] = Blend(d[x], colour, a);
                        touched = true;
                    }
                }
            }
            if (touched)
                t.Touch(r);
        }
        return;
    }
    double rad = e * M_PI / 1800.0;
    double cs = std::cos(rad), sn = std::sin(rad);
    // Quarter turns get exact values. The computed cosine of 90 degrees is about 6e-17 and not
    // zero, and such an error could push a sample over a pixel edge.
    if (e % 900 == 0) {
        cs = e == 0 ? 1 : e == 1800 ? -1 : 0;
        sn = e == 900 ? 1 : e == 2700 ? -1 : 0;
    }
    // Forward map of cell point (u, v): (ox + u cos + v sin, oy - u sin + v cos).
    double xs[4], ys[4];
    int k = 0;
    // The extremes of a rotated rectangle lie at its corners, so mapping these four and rounding
    // outwards gives a surface box that holds the whole picture.
    for (int u : {bx0, bx1})
        for (int v : {by0, by1}) {
            xs[k] = ox + u * cs + v * sn;
            ys[k] = oy - u * sn + v * cs;
            ++k;
        }
    RECT box{LONG(std::floor(*std::min_element(xs, xs + 4))), LONG(std::floor(*std::min_element(ys, ys + 4))),
             LONG(std::ceil(*std::max_element(xs, xs + 4))), LONG(std::ceil(*std::max_element(ys, ys + 4)))};
    t.Need(box);
    for (const RECT& c : t.clip.Rects()) {
        RECT r{std::max(box.left, c.left), std::max(box.top, c.top), std::min(box.right, c.right),
               std::min(box.bottom, c.bottom)};
        if (r.left >= r.right || r.top >= r.bottom)
            continue;
        bool touched = false;
        for (int y = r.top; y < r.bottom; ++y) {
            uint32_t* d = t.Px(0, y);
            for (int x = r.left; x < r.right; ++x) {
                // Takes the pixel centre back through the inverse of the forward map. At 900, with
                // cs 0 and sn 1, a centre at dx 0.5 and dy -2.5 gives u = 2.5 and v = 0.5: column
                // 2 of the top row, so the text runs upwards.
                double dx = x + 0.5 - ox, dy = y + 0.5 - oy;
                double u = dx * cs - dy * sn, v = dx * sn + dy * cs;
                int bu = int(std::floor(u)), bv = int(std::floor(v));
                // The surface box also holds corners that lie outside the rotated run.
                if (bu < bx0 || bu >= bx1 || bv < by0 || bv >= by1)
                    continue;
                uint32_t a = cov[size_t(bv - by0) * size_t(bw) + size_t(bu - bx0)];
                if (paintBk && bu >= 0 && bu < total && bv >= 0 && bv < tm.tmHeight) {
                    d[x] = Blend(bk, colour, a);
                    touched = true;
                } else if (a) {
                    d[x] = Blend(d[x], colour, a);
                    touched = true;
                }
            }
        }
        if (touched)
            t.Touch(r);
    }
}

// The run for TextOut and ExtTextOut: each character is drawn, tabs included. dx, when given, must
// hold an entry for each character and replaces both the font's advance and the extra spacing.
Run SimpleRun(FontImpl& f, const std::u32string& s, const INT* dx, int extra) {
    Run run;
    run.chars = s;
    run.adv.resize(s.size());
    run.drawn.assign(s.size(), true);
    for (size_t i = 0; i < s.size(); ++i)
        run.adv[i] = dx ? dx[i] : f.Advance(s[i]) + extra;
    run.underline = f.metrics.tmUnderlined;
    run.strike = f.metrics.tmStruckOut;
    return run;
}

// The order matters: fill the rectangle, narrow the clip, find the reference point, align, move
// the current position, draw. Caller coordinates get t.offset added before they are used on the
// surface.
BOOL ExtTextOutCore(HDC dc, int x, int y, UINT options, const RECT* rect, const std::u32string& s,
                    const INT* dx) {
    Target t(dc, Target::Partial);
    if (!t.dc)
        return FALSE;
    DCState& st = t.dc->state;
    FontImpl* f = FontOfDC(t.dc);
    if (!f)
        return FALSE;
    uint32_t bk = Bgra(st.bkColour);
    // Done before the clip is narrowed and before the test for an empty string, so a call without
    // text works as a plain fill.
    if (rect && (options & ETO_OPAQUE) && t.Ok()) {
        Paint p;
        p.none = false;
        p.solid = bk;
        RECT r{rect->left + t.offset.x, rect->top + t.offset.y, rect->right + t.offset.x,
               rect->bottom + t.offset.y};
        FillSurfaceRect(t, r, p);
    }
    if (rect && (options & ETO_CLIPPED))
        t.clip = t.clip.Intersect(Region(RECT{rect->left + t.offset.x, rect->top + t.offset.y,
                                              rect->right + t.offset.x, rect->bottom + t.offset.y}));
    Run run = SimpleRun(*f, s, dx, st.charExtra);
    int total = run.Width();
    bool updateCp = st.textAlign & TA_UPDATECP;
    // The x and y passed in are ignored in this mode; the current position is the reference point.
    if (updateCp) {
        x = st.pos.x;
        y = st.pos.y;
    }
    // Where the cell's top-left lies relative to the reference point, along the unrotated text
    // axes. It stays (0, 0) for left and top alignment.
    int u0 = 0, v0 = 0;
    // TA_CENTER contains the bit of TA_RIGHT, and TA_BASELINE that of TA_BOTTOM. The masked value
    // must therefore be compared as a whole; a plain bit test would take centred text for
    // right-aligned.
    UINT h = st.textAlign & (TA_CENTER);
    if (h == TA_CENTER)
        u0 = -total / 2;
    else if (h == TA_RIGHT)
        u0 = -total;
    UINT v = st.textAlign & TA_BASELINE;
    if (v == TA_BASELINE)
        v0 = -f->metrics.tmAscent;
    else if (v == TA_BOTTOM)
        v0 = -f->metrics.tmHeight;
    int esc = EscapementOf(t.dc);
    double rad = esc * M_PI / 1800.0;
    double cs = std::cos(rad), sn = std::sin(rad);
    // The same exact quarter turns as in DrawRun. The start point is turned here and the pixels
    // there, so both must use the same angle.
    if (esc % 900 == 0) {
        int e = ((esc % 3600) + 3600) % 3600;
        cs = e == 0 ? 1 : e == 1800 ? -1 : 0;
        sn = e == 900 ? 1 : e == 2700 ? -1 : 0;
    }
    double rx = x + t.offset.x, ry = y + t.offset.y;
    // The alignment offset turns with the text. Right-aligned text 40 wide at 900 has u0 = -40, so
    // oy = ry + 40: the run starts 40 below the reference point and ends at it.
    double ox = rx + u0 * cs + v0 * sn, oy = ry - u0 * sn + v0 * cs;
    // Moves along the text direction: forwards for left alignment, backwards for right, not at all
    // for centred. This comes before the t.Ok() test, so the position advances even when nothing
    // can be drawn.
    if (updateCp) {
        int move = h == TA_CENTER ? 0 : h == TA_RIGHT ? -total : total;
        st.pos.x = x + int(std::lround(move * cs));
        st.pos.y = y - int(std::lround(move * sn));
    }
    // Having nothing to draw, or nowhere to draw it, counts as success.
    if (!t.Ok() || s.empty())
        return TRUE;
    DrawRun(t, *f, run, ox, oy, esc, Bgra(st.textColour), st.bkMode == OPAQUE, bk);
    return TRUE;
}

// ---- DrawText ----

struct Line {
    // Always as long as prefix; Slice and Append change the two together.
    std::u32string chars;
    std::vector<bool> prefix; // underlined by an '&' prefix
};

// Measures and builds lines for DrawText with one font, spacing and tab distance. Wrapping,
// ellipses and drawing all take their widths from Advance, so a line that was measured as fitting
// is also drawn at that width.
struct Layout {
    FontImpl* f = nullptr;
    int extra = 0;
    int tab = 0; // pixels between tab stops; 0: tabs are ordinary characters
    Run RunOf(const Line& l) const {
        Run run;
        run.chars = l.chars;
        run.adv.resize(l.chars.size());
        run.drawn.assign(l.chars.size(), true);
        // Carried along because the width of a tab depends on where it starts.
        int x = 0;
        for (size_t i = 0; i < l.chars.size(); ++i) {
            int a = Advance(l.chars[i], x);
            run.drawn[i] = !(l.chars[i] == U'\t' && tab > 0);
            run.adv[i] = a;
            x += a;
        }
        run.underline = f->metrics.tmUnderlined;
        run.strike = f->metrics.tmStruckOut;
        return run;
    }
    int Width(const Line& l) const { return RunOf(l).Width(); }
    // The advance of character c starting x pixels into its line.
    int Advance(char32_t c, int x) const {
        // A tab reaches to the next stop and gets no extra spacing. With stops every 56 pixels a
        // tab at x 40 is 16 wide, and one already on a stop at 56 takes the full 56.
        return c == U'\t' && tab > 0 ? tab - x % tab : f->Advance(c) + extra;
    }
    int Width(const std::u32string& s) const { return Width(Line{s, std::vector<bool>(s.size(), false)}); }
};

// Copies characters a up to but not including b with their prefix marks. It needs a <= b <=
// length, since the prefix iterators are not checked.
Line Slice(const Line& l, size_t a, size_t b) {
    Line out;
    out.chars = l.chars.substr(a, b - a);
    out.prefix.assign(l.prefix.begin() + ptrdiff_t(a), l.prefix.begin() + ptrdiff_t(b));
    return out;
}

// The added characters carry no prefix mark.
void Append(Line& l, const std::u32string& s) {
    l.chars += s;
    l.prefix.resize(l.chars.size(), false);
}

// Wraps one paragraph at `width`: breaks after spaces; a word longer than the line stays whole (it
// overflows), except for edit-control layout, which breaks it between characters.
void Wrap(const Layout& lay, const Line& para, int width, bool breakWords, std::vector<Line>& out) {
    size_t n = para.chars.size(), pos = 0;
    // An empty paragraph still yields a line, so blank lines keep their height.
    if (n == 0) {
        out.push_back(para);
        return;
    }
    // At 10 pixels a character and width 40, "aa bbb" stops growing at index 4, is cut at the
    // blank at index 2 and goes on at index 3, giving "aa" and "bbb".
    while (pos < n) {
        size_t end = pos, lastBreak = std::string::npos;
        // Grow the line while it fits (blanks may run past the width).
        int x = 0;
        while (end < n) {
            char32_t c = para.chars[end];
            int a = lay.Advance(c, x);
            if (c == U' ')
                lastBreak = end;
            else if (x + a > width)
                break;
            x += a;
            ++end;
        }
        // The rest fits and is taken as it is, trailing blanks included.
        if (end >= n) {
            out.push_back(Slice(para, pos, n));
            break;
        }
        size_t cut;
        // A blank at the very start of the line is no break point, because a cut there would put
        // out an empty line.
        if (lastBreak != std::string::npos && lastBreak > pos) {
            cut = lastBreak;
        } else if (breakWords) {
            // Takes at least one character. With a width smaller than a single character, pos
            // would otherwise stand still and the loop would not end.
            cut = std::max(end, pos + 1);
        } else {
            // The word runs to the next space.
            cut = end;
            while (cut < n && para.chars[cut] != U' ')
                ++cut;
        }
        // Blanks before the cut are left off, so they do not shift centred or right-aligned text;
        // those after it are skipped and do not indent the next line.
        size_t lineEnd = cut;
        while (lineEnd > pos && para.chars[lineEnd - 1] == U' ')
            --lineEnd;
        out.push_back(Slice(para, pos, lineEnd));
        pos = cut;
        while (pos < n && para.chars[pos] == U' ')
            ++pos;
    }
}

const std::u32string kDots = U"...";

// Shortens a line to `width` with an ellipsis at the end (whole words only when `words`).
Line EndEllipsis(const Layout& lay, const Line& l, int width, bool words) {
    // Widths of every beginning of the line, measured once.
    std::vector<int> prefix(l.chars.size() + 1, 0);
    // prefix[i] is the width of the first i characters and also the x where character i starts,
    // which a tab needs.
    for (size_t i = 0; i < l.chars.size(); ++i)
        prefix[i + 1] = prefix[i] + lay.Advance(l.chars[i], prefix[i]);
    int dots = lay.Width(kDots);
    // The most characters (fewer than all; with `words` ending before a blank) that fit with the dots.
    size_t keep = l.chars.empty() ? 0 : l.chars.size() - 1;
    // With ten characters of 10 pixels, dots of 30 and a width of 80, keep falls from 9 to 5,
    // where 50 + 30 just fits. It may reach 0, which leaves the dots alone even if they are too
    // wide.
    while (keep > 0 && (prefix[keep] + dots > width || (words && l.chars[keep] != U' ')))
        --keep;
    Line cand = Slice(l, 0, keep);
    Append(cand, kDots);
    return cand;
}

// Keeps the part after the last backslash and as much of the start as fits, "..." in between.
Line PathEllipsis(const Layout& lay, const Line& l, int width) {
    size_t slash = l.chars.rfind(U'\\');
    if (slash == std::u32string::npos)
        return EndEllipsis(lay, l, width, false);
    // The tail includes the backslash, so the result reads like C:\da...\file.txt.
    Line last = Slice(l, slash, l.chars.size());
    // The test comes before the decrement, so the body sees slash - 1 down to 0. A line that
    // begins with its only backslash skips the loop.
    for (size_t keep = slash; keep-- > 0;) {
        Line cand = Slice(l, 0, keep);
        Append(cand, kDots);
        cand.chars += last.chars;
        cand.prefix.insert(cand.prefix.end(), last.prefix.begin(), last.prefix.end());
        if (lay.Width(cand) <= width)
            return cand;
    }
    // Not even "...\name" fits: cut the name from its start.
    for (size_t from = slash; from < l.chars.size(); ++from) {
        Line cand;
        Append(cand, kDots);
        Line tail = Slice(l, from, l.chars.size());
        cand.chars += tail.chars;
        cand.prefix.insert(cand.prefix.end(), tail.prefix.begin(), tail.prefix.end());
        if (lay.Width(cand) <= width)
            return cand;
    }
    Line cand;
    Append(cand, kDots);
    return cand;
}

// Shared body of the DrawText entries: resolve the prefixes, split into lines, shorten them, then
// either measure or draw from the same lines. A null rectangle or a missing DC or font returns 0.
int DrawTextCore(HDC dc, const std::u32string& input, LPRECT rect, UINT fmt, LPDRAWTEXTPARAMS params,
                 std::u32string* modified) {
    if (!rect)
        return 0;
    Target t(dc, Target::Partial);
    if (!t.dc)
        return 0;
    FontImpl* f = FontOfDC(t.dc);
    if (!f)
        return 0;
    const TEXTMETRICA& tm = f->metrics;
    int tabChars = 8;
    if (fmt & DT_TABSTOP) {
        // The tab length sits in bits 8 to 15, where other DT_ flags live as well. The byte is
        // cleared after reading, or a length of 8 would be taken for DT_NOPREFIX.
        tabChars = int((fmt >> 8) & 0xFF);
        fmt &= ~UINT(0xFF00);
    }
    // A tab length in params wins over one in the flags.
    if (params && params->iTabLength > 0)
        tabChars = params->iTabLength;
    Layout lay;
    lay.f = f;
    lay.extra = t.dc->state.charExtra;
    // Stops are counted in average character widths: 8 characters at a width of 7 put them every
    // 56 pixels.
    lay.tab = (fmt & DT_EXPANDTABS) ? tabChars * tm.tmAveCharWidth : 0;
    int lm = params ? params->iLeftMargin : 0, rm = params ? params->iRightMargin : 0;
    if (params)
        params->uiLengthDrawn = UINT(input.size());
    int lineH = tm.tmHeight + ((fmt & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
    if (input.empty()) {
        if (fmt & DT_CALCRECT) {
            rect->right = rect->left;
            rect->bottom = rect->top;
        }
        return 0;
    }

    // Prefix characters.
    Line all;
    // "&&" becomes one plain ampersand, "&x" becomes a marked x, and a single ampersand at the
    // very end disappears. "&Save && Go&" gives "Save & Go" with the S marked.
    bool prefixes = !(fmt & DT_NOPREFIX);
    for (size_t i = 0; i < input.size(); ++i) {
        char32_t c = input[i];
        if (prefixes && c == U'&') {
            if (i + 1 < input.size() && input[i + 1] == U'&') {
                all.chars.push_back(U'&');
                all.prefix.push_back(false);
                ++i;
            } else if (i + 1 < input.size()) {
                all.chars.push_back(input[i + 1]);
                all.prefix.push_back(true);
                ++i;
            }
            continue;
        }
        all.chars.push_back(c);
        all.prefix.push_back(false);
    }

    int left = rect->left + lm, right = rect->right - rm;
    int width = right - left;
    std::vector<Line> lines;
    // No line breaks are looked for here; CR and LF stay in the line as characters.
    if (fmt & DT_SINGLELINE) {
        lines.push_back(all);
    } else {
        // A line break at the very end starts no further line.
        size_t start = 0;
        // Runs one step past the last character, so that the final paragraph is closed by the same
        // branch as one ended by a break.
        for (size_t i = 0; i <= all.chars.size(); ++i) {
            bool end = i == all.chars.size();
            if (end && start == i && i > 0)
                break;
            if (end || all.chars[i] == U'\r' || all.chars[i] == U'\n') {
                Line para = Slice(all, start, i);
                if (fmt & DT_WORDBREAK)
                    Wrap(lay, para, width, fmt & DT_EDITCONTROL, lines);
                else
                    lines.push_back(para);
                // CR LF together make one break, while either alone also ends a line: "a\r\nb"
                // gives two lines, not three.
                if (!end && all.chars[i] == U'\r' && i + 1 < all.chars.size() && all.chars[i + 1] == U'\n')
                    ++i;
                start = i + 1;
            }
        }
    }
    // Ellipses. Within word-wrapped text only the end of the string gets one; a long word elsewhere is
    // cut by the clipping.
    if (fmt & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) {
        bool wrapped = (fmt & DT_WORDBREAK) && !(fmt & DT_SINGLELINE);
        for (size_t i = 0; i < lines.size(); ++i) {
            Line& l = lines[i];
            if (lay.Width(l) <= width || (wrapped && i + 1 < lines.size()))
                continue;
            // The path form takes precedence when several ellipsis flags are set.
            if (fmt & DT_PATH_ELLIPSIS)
                l = PathEllipsis(lay, l, width);
            else
                l = EndEllipsis(lay, l, width, fmt & DT_WORD_ELLIPSIS);
        }
        // Only the first line is handed back. Without an ellipsis flag modified stays empty, and
        // DrawTextExA then leaves the caller's text alone.
        if (modified && (fmt & DT_MODIFYSTRING) && !lines.empty())
            *modified = lines.front().chars;
    }
    int textH = int(lines.size()) * lineH;

    // The rectangle of what is drawn: left and top kept, the widest line, every line's height.
    if (fmt & DT_CALCRECT) {
        int widest = 0;
        for (const Line& l : lines)
            widest = std::max(widest, lay.Width(l));
        // The margins are added back, so the result is an outer rectangle like the one passed in:
        // left 10, margins of 5 and a widest line of 80 give right 100.
        rect->right = rect->left + lm + widest + rm;
        rect->bottom = rect->top + textH;
        return textH;
    }

    int top = rect->top;
    if (fmt & DT_SINGLELINE) {
        // A rectangle 30 high with a line height of 16 moves the line down by 7.
        if (fmt & DT_VCENTER)
            top = rect->top + (rect->bottom - rect->top - lineH) / 2;
        else if (fmt & DT_BOTTOM)
            top = rect->bottom - lineH;
    }
    // The clip is the whole rectangle, margins included, so overhanging ink may reach into the
    // margins.
    if (!(fmt & DT_NOCLIP))
        t.clip = t.clip.Intersect(Region(RECT{rect->left + t.offset.x, rect->top + t.offset.y,
                                              rect->right + t.offset.x, rect->bottom + t.offset.y}));
    int esc = EscapementOf(t.dc);
    uint32_t colour = Bgra(t.dc->state.textColour), bk = Bgra(t.dc->state.bkColour);
    bool opaque = t.dc->state.bkMode == OPAQUE;
    int y = top;
    for (const Line& l : lines) {
        // An edit control shows no partly visible last line.
        if ((fmt & DT_EDITCONTROL) && y + lineH > rect->bottom && y > rect->top)
            break;
        Run run = lay.RunOf(l);
        int w = run.Width();
        int x = left;
        if (fmt & DT_CENTER)
            x = left + (width - w) / 2;
        else if (fmt & DT_RIGHT)
            x = right - w;
        // The spans follow the advances, so a marked character is underlined over its full advance
        // width.
        if (!(fmt & DT_HIDEPREFIX)) {
            int pen = 0;
            for (size_t i = 0; i < l.chars.size(); ++i) {
                if (l.prefix[i])
                    run.underlines.emplace_back(pen, pen + run.adv[i]);
                pen += run.adv[i];
            }
        }
        if (fmt & DT_PREFIXONLY)
            run.glyphs = false;
        // Each line turns about its own start, not about a corner of the rectangle.
        if (t.Ok())
            DrawRun(t, *f, run, x + t.offset.x, y + t.offset.y, esc, colour, opaque, bk);
        y += lineH;
    }
    // For a shifted line the result counts from rect->top to the bottom of the text: moved down 7
    // with a height of 16, it is 23.
    if ((fmt & DT_SINGLELINE) && (fmt & (DT_VCENTER | DT_BOTTOM)))
        return top - rect->top + textH;
    return textH;
}

} // namespace
} // namespace platform::gdi

using namespace platform::gdi;

// Null text counts as empty whatever count says, so a caller that only wants the opaque rectangle
// needs no string.
BOOL WINAPI ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* r, LPCSTR text, UINT count,
                        const INT* dx) {
    return ExtTextOutCore(dc, x, y, options, r, FromAnsi(text, text ? int(count) : 0), dx);
}
BOOL WINAPI ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* r, LPCWSTR text, UINT count,
                        const INT* dx) {
    return ExtTextOutCore(dc, x, y, options, r, FromWide(text, text ? int(count) : 0), dx);
}
// Refused before the cast to UINT would turn it into a huge count. Unlike DrawText, a negative
// count does not ask for the text to be measured.
BOOL WINAPI TextOutA(HDC dc, int x, int y, LPCSTR text, int count) {
    if (count < 0)
        return FALSE;
    return ExtTextOutA(dc, x, y, 0, nullptr, text, UINT(count), nullptr);
}
BOOL WINAPI TextOutW(HDC dc, int x, int y, LPCWSTR text, int count) {
    if (count < 0)
        return FALSE;
    return ExtTextOutW(dc, x, y, 0, nullptr, text, UINT(count), nullptr);
}

// No place for changed text is passed on, so DT_MODIFYSTRING leaves the caller's string as it was.
int WINAPI DrawTextA(HDC dc, LPCSTR text, int count, LPRECT r, UINT format) {
    return DrawTextCore(dc, FromAnsi(text, AnsiLength(text, count)), r, format, nullptr, nullptr);
}
int WINAPI DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT r, UINT format) {
    return DrawTextCore(dc, FromWide(text, WideLength(text, count)), r, format, nullptr, nullptr);
}
int WINAPI DrawTextExA(HDC dc, LPSTR text, int count, LPRECT r, UINT format, LPDRAWTEXTPARAMS params) {
    int n = AnsiLength(text, count);
    std::u32string modified;
    // The text is converted to a string of its own first, so writing back into the same buffer
    // afterwards cannot disturb the layout.
    int res = DrawTextCore(dc, FromAnsi(text, n), r, format, params, &modified);
    if ((format & DT_MODIFYSTRING) && !modified.empty() && text) {
        // The caller's buffer holds the text plus room for the ellipsis.
        size_t room = size_t(n) + 4;
        size_t k = 0;
        for (; k < modified.size() && k + 1 < room; ++k) {
            // A character without a Windows-1252 byte becomes a question mark, which keeps one
            // byte per character.
            int b = vcl::detail::UnicodeToCp1252(modified[k]);
            text[k] = char(b < 0 ? '?' : b);
        }
        text[k] = 0;
    }
    return res;
}

namespace {
// Adds up the same advances and spacing as SimpleRun does without dx, so the width matches what
// TextOut draws. Tabs are not expanded, and an empty string has width 0 but the full font height.
BOOL Extent(HDC dc, const std::u32string& s, LPSIZE size) {
    if (!size)
        return FALSE;
    std::lock_guard lock(TableLock());
    DC* d = DCOf(dc);
    if (!d)
        return FALSE;
    FontImpl* f = FontOfDC(d);
    int w = 0;
    for (char32_t c : s)
        w += f->Advance(c) + d->state.charExtra;
    size->cx = w;
    size->cy = f->metrics.tmHeight;
    return TRUE;
}
} // namespace

BOOL WINAPI GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, LPSIZE size) {
    if (count < 0)
        return FALSE;
    return Extent(dc, FromAnsi(text, text ? count : 0), size);
}
BOOL WINAPI GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size) {
    if (count < 0)
        return FALSE;
    return Extent(dc, FromWide(text, text ? count : 0), size);
}
BOOL WINAPI GetTextExtentPointA(HDC dc, LPCSTR text, int count, LPSIZE size) {
    return GetTextExtentPoint32A(dc, text, count, size);
}

// dx[i] receives the width up to and including character i, and fit the number of leading
// characters within maxExtent. Three characters of 10 with a limit of 25 give 10, 20, 30 and a fit
// of 2.
BOOL WINAPI GetTextExtentExPointA(HDC dc, LPCSTR text, int count, int maxExtent, LPINT fit, LPINT dx,
                                  LPSIZE size) {
    if (count < 0 || !size)
        return FALSE;
    std::lock_guard lock(TableLock());
    DC* d = DCOf(dc);
    if (!d)
        return FALSE;
    FontImpl* f = FontOfDC(d);
    std::u32string s = FromAnsi(text, text ? count : 0);
    int w = 0, n = 0;
    // Stays off after the first character that does not fit, so fit is a leading count even if
    // negative spacing brings a later sum back under the limit. The measuring itself goes on,
    // since size covers the whole text.
    bool counting = true;
    for (size_t i = 0; i < s.size(); ++i) {
        w += f->Advance(s[i]) + d->state.charExtra;
        if (dx)
            dx[i] = w;
        if (counting && w <= maxExtent)
            ++n;
        else
            counting = false;
    }
    if (fit)
        *fit = n;
    size->cx = w;
    size->cy = f->metrics.tmHeight;
    return TRUE;
}

BOOL WINAPI GetTextMetricsA(HDC dc, LPTEXTMETRICA tm) {
    if (!tm)
        return FALSE;
    std::lock_guard lock(TableLock());
    DC* d = DCOf(dc);
    if (!d)
        return FALSE;
    *tm = FontOfDC(d)->metrics;
    return TRUE;
}

// A null buffer asks for the size needed, terminator included. Otherwise the name is cut to fit: a
// five-letter name with count 4 stores three letters and the zero and returns 4.
int WINAPI GetTextFaceA(HDC dc, int count, LPSTR face) {
    std::lock_guard lock(TableLock());
    DC* d = DCOf(dc);
    if (!d)
        return 0;
    std::string name = FaceNameOf(d->state.font);
    if (!face)
        return int(name.size()) + 1;
    if (count <= 0)
        return 0;
    size_t n = std::min(name.size(), size_t(count - 1));
    std::memcpy(face, name.data(), n);
    face[n] = 0;
    return int(n) + 1;
}

// Both ends are included, so widths needs last - first + 1 entries. The DC's extra character
// spacing is not added, unlike in the extent functions.
BOOL WINAPI GetCharWidth32A(HDC dc, UINT first, UINT last, LPINT widths) {
    if (!widths || last < first)
        return FALSE;
    std::lock_guard lock(TableLock());
    DC* d = DCOf(dc);
    if (!d)
        return FALSE;
    FontImpl* f = FontOfDC(d);
    // Codes up to 0xFF are Windows-1252 bytes and are converted; larger ones are looked up as
    // Unicode.
    for (UINT c = first; c <= last; ++c)
        widths[c - first] =
            f->Advance(c <= 0xFF ? vcl::detail::Cp1252ToUnicode(static_cast<unsigned char>(c)) : char32_t(c));
    return TRUE;
}

BOOL WINAPI GetCharWidthA(HDC dc, UINT first, UINT last, LPINT widths) {
    return GetCharWidth32A(dc, first, last, widths);
}
