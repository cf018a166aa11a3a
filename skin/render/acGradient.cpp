#include "skin/render/acGradient.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/rtl/SysUtils.h"
#include "skin/render/acSurface32_Kernels.h"

namespace skin {

TGradientFillProc GradientFillProc = nullptr;

namespace {

int useCount = 0;
HMODULE msimg32 = nullptr;

using vcl::TBitmap;
using vcl::TRect;

// ---------------------------------------------------------------------------------------------------------
// Pixels of the target

struct Rgb {
    uint8_t b, g, r;
};

// The rows of a 24- or 32-bit bitmap.
class Target {
public:
    explicit Target(TBitmap* bitmap) {
        if (!bitmap || bitmap->Width() < 1 || bitmap->Height() < 1)
            return;
        if (bitmap->PixelFormat() == vcl::pf32bit)
            bpp_ = 4;
        else if (bitmap->PixelFormat() == vcl::pf24bit)
            bpp_ = 3;
        else
            return;
        width_ = bitmap->Width();
        row0_ = static_cast<uint8_t*>(bitmap->ScanLine(0));
        stride_ =
            bitmap->Height() > 1 ? static_cast<uint8_t*>(bitmap->ScanLine(1)) - row0_ : -bitmap->RowStride();
    }
    bool Usable() const { return bpp_ != 0; }
    int Bpp() const { return bpp_; }
    uint8_t* Row(int32_t y) const { return row0_ + y * stride_; }
    void Put(uint8_t* row, int32_t x, Rgb c) const {
        uint8_t* p = row + x * bpp_;
        p[0] = c.b;
        p[1] = c.g;
        p[2] = c.r;
        if (bpp_ == 4)
            p[3] = 255;
    }
    // `count` bytes put at column left of rows top..bottom-1.
    void PutRows(int32_t top, int32_t bottom, int32_t left, const uint8_t* bytes, size_t count) const {
        if (bottom > top)
            kernels::PutRows(Row(top) + left * bpp_, stride_, bottom - top, bytes, count);
    }
    // Columns left..right-1 of rows top..bottom-1.
    void Fill(int32_t left, int32_t right, int32_t top, int32_t bottom, Rgb c) const {
        if (bpp_ == 3) {
            for (int32_t y = top; y < bottom; ++y)
                for (int32_t x = left; x < right; ++x)
                    Put(Row(y), x, c);
            return;
        }
        const uint32_t v = 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
        if (left == 0 && right == width_ && (stride_ == 4 * width_ || stride_ == -4 * width_)) {
            // Whole rows lie end to end: one fill.
            kernels::Fill32(Row(stride_ < 0 ? bottom - 1 : top), v, size_t(bottom - top) * size_t(width_));
            return;
        }
        for (int32_t y = top; y < bottom; ++y)
            kernels::Fill32(Row(y) + 4 * left, v, size_t(right - left));
    }

private:
    uint8_t* row0_ = nullptr;
    ptrdiff_t stride_ = 0;
    int32_t width_ = 0;
    int bpp_ = 0;
};

TRect CutToBitmap(TRect r, TBitmap* b) {
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, b->Width());
    r.bottom = std::min<LONG>(r.bottom, b->Height());
    return r;
}

Rgb ColourOf(int32_t c) {
    return Rgb{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)};
}

// The first colour of a step of length n and what each following pixel or row adds, as single-precision
// B, G, R channels.
void StepChannels(const TsGradStep& s, int32_t n, float v[3], float dv[3]) {
    auto channel = [](int32_t c, int shift) { return (c >> shift) & 0xFF; };
    for (int i = 0; i < 3; ++i) {
        const int shift = 16 - 8 * i; // B, G, R
        v[i] = float(channel(s.Color1, shift));
        dv[i] = float(channel(s.Color2, shift) - channel(s.Color1, shift)) / float(n);
    }
}

// The n + 1 colours of a step of length n: single-precision channels from Color1, adding the delta.
template <typename Put> void Interpolate(const TsGradStep& s, int32_t n, Put put) {
    float v[3], dv[3];
    StepChannels(s, n, v, dv);
    auto byte = [](float f) { return uint8_t(std::clamp<int64_t>(vcl::Round(f), 0, 255)); };
    for (int32_t k = 0; k <= n; ++k) {
        put(k, Rgb{byte(v[0]), byte(v[1]), byte(v[2])});
        for (int i = 0; i < 3; ++i)
            v[i] += dv[i];
    }
}

// The rows of a vertical gradient inside top..last: put(row, colour) for an interpolated row,
// span(first, last, colour) for rows of one colour (the shortcut for a step whose two colours are equal).
template <typename Put, typename Span>
void VerticalRows(const TsGradArray& steps, int32_t top, int32_t last, int32_t offset, Put put, Span span) {
    const int32_t height = last - top + 1;
    int32_t start = top + offset;
    for (size_t i = 0; i < steps.size(); ++i) {
        const TsGradStep& s = steps[i];
        const int32_t end = i + 1 == steps.size()
                                ? last
                                : std::min((offset + height) * int32_t(s.Percent) / 100 + start, last);
        const int32_t n = end - start;
        if (n > 0) {
            const int32_t first = start;
            if (s.Color1 == s.Color2 && span) {
                if (std::max(first, top) <= std::min(end, last))
                    (*span)(std::max(first, top), std::min(end, last), ColourOf(s.Color1));
            } else {
                Interpolate(s, n, [&](int32_t k, Rgb c) {
                    if (first + k >= top && first + k <= last)
                        put(first + k, c);
                });
            }
        }
        start = end;
    }
}

// Paints the steps across columns left..last into `out`, which holds column left; returns how many columns
// from left were painted.
int32_t PaintHorizontal(int bpp, uint8_t* out, const TsGradArray& steps, int32_t left, int32_t last) {
    const int32_t width = last - left + 1;
    int32_t start = left, painted = left;
    // A painted step waits here until the next one: the last pixel of a step is the first of the next, so
    // the earlier one is painted one pixel short, alongside the next.
    struct Pending {
        int32_t start, n;
        float v[3], dv[3];
    };
    std::optional<Pending> held;
    auto at = [&](int32_t x) { return out + size_t(x - left) * size_t(bpp); };
    for (size_t i = 0; i < steps.size(); ++i) {
        const TsGradStep& s = steps[i];
        const int32_t end =
            i + 1 == steps.size()
                ? last
                : int32_t(std::min<int64_t>(vcl::Round(double(s.Percent) * width / 100 + start), last));
        const int32_t n = end - start;
        if (n > 0) {
            Pending p{start, n, {}, {}};
            StepChannels(s, n, p.v, p.dv);
            if (held) {
                kernels::GradientRowPair(bpp, {at(held->start), held->n, held->v, held->dv},
                                         {at(p.start), p.n + 1, p.v, p.dv});
                held.reset();
            } else {
                held = p;
            }
            painted = std::max(painted, end + 1);
        }
        start = end;
    }
    if (held)
        kernels::GradientRow(at(held->start), bpp, held->n + 1, held->v, held->dv);
    return painted - left;
}

bool SameSteps(const TsGradArray& a, const TsGradArray& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TsGradStep& x, const TsGradStep& y) {
        return x.Color1 == y.Color1 && x.Color2 == y.Color2 && x.Percent == y.Percent;
    });
}

// The pixels of a horizontal gradient row. A skin paints the same gradient over the same columns again
// and again, and each step's colours come from a serial chain of additions, so each thread keeps the
// last row it made. It is kept for its columns, not only their count: a step's end column rounds halves
// to even counting from the left one.
struct HorizontalPixels {
    TsGradArray steps;
    int32_t left = 0, last = -1;
    int bpp = 0;
    int32_t painted = 0; // columns from left
    std::vector<uint8_t> bytes;
};

const HorizontalPixels& HorizontalRowPixels(const TsGradArray& steps, int32_t left, int32_t last, int bpp) {
    thread_local HorizontalPixels kept;
    if (kept.bpp == bpp && kept.left == left && kept.last == last && SameSteps(kept.steps, steps))
        return kept;
    kept.bpp = 0; // unusable until made
    kept.bytes.resize(size_t(last - left + 1) * size_t(bpp));
    kept.painted = PaintHorizontal(bpp, kept.bytes.data(), steps, left, last);
    kept.steps = steps;
    kept.left = left;
    kept.last = last;
    kept.bpp = bpp;
    return kept;
}

// The colours of one horizontal gradient row, indexed from left; unpainted columns are empty.
std::vector<std::optional<Rgb>> HorizontalRow(const TsGradArray& steps, int32_t left, int32_t last) {
    std::vector<std::optional<Rgb>> row(size_t(last - left + 1));
    const int32_t width = last - left + 1;
    int32_t start = left;
    for (size_t i = 0; i < steps.size(); ++i) {
        const TsGradStep& s = steps[i];
        const int32_t end =
            i + 1 == steps.size()
                ? last
                : int32_t(std::min<int64_t>(vcl::Round(double(s.Percent) * width / 100 + start), last));
        const int32_t n = end - start;
        if (n > 0) {
            const int32_t first = start;
            Interpolate(s, n, [&](int32_t k, Rgb c) { row[size_t(first + k - left)] = c; });
        }
        start = end;
    }
    return row;
}

void CornersAndCentre(TBitmap* bitmap, const TRect& r, const TsGradArray& steps) {
    if (!GradientFillProc)
        return;
    const LONG xs[5] = {r.left, r.left + r.Width() / 2, r.right, r.right, r.left};
    const LONG ys[5] = {r.top, r.top + r.Height() / 2, r.top, r.bottom, r.bottom};
    TRIVERTEX v[5];
    int32_t colour = steps[0].Color1;
    for (size_t i = 0; i < 5; ++i) {
        if (i < steps.size())
            colour = steps[i].Color1;
        v[i].x = xs[i];
        v[i].y = ys[i];
        v[i].Red = COLOR16((colour & 0xFF) << 8);
        v[i].Green = COLOR16(((colour >> 8) & 0xFF) << 8);
        v[i].Blue = COLOR16(((colour >> 16) & 0xFF) << 8);
        v[i].Alpha = 0xFF00;
    }
    GRADIENT_TRIANGLE mesh[4] = {{0, 1, 2}, {1, 2, 3}, {0, 1, 4}, {4, 1, 3}};
    GradientFillProc(bitmap->Canvas()->Handle(), v, 5, mesh, 4, GRADIENT_FILL_TRIANGLE);
}

// ---------------------------------------------------------------------------------------------------------
// Texture

class Tile {
public:
    Tile(TBitmap* texture, TRect r) : texture_(texture) {
        if (!texture || texture->Width() < 1 || texture->Height() < 1)
            return;
        if (texture->PixelFormat() == vcl::pf32bit)
            bpp_ = 4;
        else if (texture->PixelFormat() == vcl::pf24bit)
            bpp_ = 3;
        if (r.IsEmpty())
            r = TRect(0, 0, texture->Width(), texture->Height());
        rect_ = CutToBitmap(r, texture);
    }
    bool Usable() const { return bpp_ != 0 && rect_.Width() >= 1 && rect_.Height() >= 1; }
    int32_t Height() const { return rect_.Height(); }
    // The texture row that bitmap row y shows.
    const uint8_t* Row(int32_t y) const {
        return static_cast<const uint8_t*>(texture_->ScanLine(rect_.top + y % rect_.Height()));
    }
    // The texture pixel that bitmap column x of that row shows.
    const uint8_t* Pixel(const uint8_t* row, int32_t x) const {
        return row + (rect_.left + x % rect_.Width()) * bpp_;
    }

    // Columns left..left+count-1 of bitmap row y as pixels B, G, R, 255.
    void Strip(int32_t y, int32_t left, int32_t count, uint8_t* out) const {
        const uint8_t* row = Row(y);
        int32_t col = left % rect_.Width();
        for (int32_t i = 0; i < count; ++i, out += 4) {
            const uint8_t* p = row + (rect_.left + col) * bpp_;
            out[0] = p[0];
            out[1] = p[1];
            out[2] = p[2];
            out[3] = 255;
            if (++col == rect_.Width())
                col = 0;
        }
    }

private:
    TBitmap* texture_;
    TRect rect_;
    int bpp_ = 0;
};

Rgb Mix(Rgb g, const uint8_t* t, uint32_t alpha) {
    auto ch = [alpha](uint32_t gc, uint32_t tc) { return uint8_t((alpha * (tc - gc) + gc * 256u) >> 8); };
    return Rgb{ch(g.b, t[0]), ch(g.g, t[1]), ch(g.r, t[2])};
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Unit state

void acGradientStartup() {
    if (useCount++ > 0)
        return;
    msimg32 = LoadLibraryA("msimg32.dll");
    if (msimg32)
        GradientFillProc = reinterpret_cast<TGradientFillProc>(
            reinterpret_cast<void*>(GetProcAddress(msimg32, "GradientFill")));
}

void acGradientFinalize() {
    if (useCount == 0 || --useCount > 0)
        return;
    GradientFillProc = nullptr;
    if (msimg32)
        FreeLibrary(msimg32);
    msimg32 = nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Parsing

void ParseGradientSpec(const vcl::AnsiString& Text, TsGradArray& Steps) {
    Steps.clear();
    if (Text.empty())
        return;
    std::vector<vcl::AnsiString> fields;
    size_t from = 0;
    for (;;) {
        const size_t at = Text.find(';', from);
        fields.push_back(Text.substr(from, at == vcl::AnsiString::npos ? vcl::AnsiString::npos : at - from));
        if (at == vcl::AnsiString::npos)
            break;
        from = at + 1;
    }
    TsGradArray steps(fields.size() / 5);
    for (size_t k = 0; k < steps.size(); ++k) {
        const vcl::AnsiString* f = &fields[5 * k];
        steps[k].Color1 = std::max(0, vcl::StrToInt(f[0]));
        steps[k].Color2 = std::max(0, vcl::StrToInt(f[1]));
        steps[k].Percent = uint8_t(std::clamp(vcl::StrToInt(f[2]), 0, 100));
        steps[k].Mode = vcl::StrToInt(f[3]);
    }
    Steps = std::move(steps);
}

// ---------------------------------------------------------------------------------------------------------
// Painting

void RenderGradient(TBitmap* Bitmap, TRect Rect, const TsGradArray& Steps, int32_t Offset) {
    Target t(Bitmap);
    if (!t.Usable() || Steps.empty())
        return;
    const TRect r = CutToBitmap(Rect, Bitmap);
    if (r.IsEmpty())
        return;
    switch (Steps[0].Mode) {
    case 0: {
        auto fill = [&](int32_t first, int32_t last, Rgb c) { t.Fill(r.left, r.right, first, last + 1, c); };
        VerticalRows(
            Steps, r.top, r.bottom - 1, Offset,
            [&](int32_t y, Rgb c) { t.Fill(r.left, r.right, y, y + 1, c); }, &fill);
        break;
    }
    case 1: {
        // Every row gets the same pixels.
        const HorizontalPixels& row = HorizontalRowPixels(Steps, r.left, r.right - 1, t.Bpp());
        t.PutRows(r.top, r.bottom, r.left, row.bytes.data(), size_t(row.painted) * size_t(t.Bpp()));
        break;
    }
    case 2:
        CornersAndCentre(Bitmap, r, Steps);
        break;
    default:
        break;
    }
}

void RenderGradientAlt(TBitmap* Bitmap, TRect Rect, const TsGradArray& Steps, uint8_t Alpha,
                       TRect TextureRect, TBitmap* Texture) {
    Target t(Bitmap);
    Tile tile(Texture, TextureRect);
    if (!t.Usable() || !tile.Usable() || Steps.empty())
        return;
    const TRect r = CutToBitmap(Rect, Bitmap);
    if (r.IsEmpty())
        return;
    auto mixedRow = [&](int32_t y, auto colourAt) {
        uint8_t* row = t.Row(y);
        const uint8_t* tex = tile.Row(y);
        for (int32_t x = r.left; x < r.right; ++x)
            if (auto c = colourAt(x))
                t.Put(row, x, Mix(*c, tile.Pixel(tex, x), Alpha));
    };
    switch (Steps[0].Mode) {
    case 0: {
        // A row has one colour; rows one tile apart mix the same texture pixels, made once.
        const int32_t count = r.Width();
        const int32_t period = std::min(tile.Height(), int32_t(r.Height()));
        // Left uninitialised: every byte is written before it is read.
        const std::unique_ptr<uint8_t[]> strips(new uint8_t[size_t(period) * size_t(count) * 4]);
        for (int32_t k = 0; k < period; ++k)
            tile.Strip(r.top + k, r.left, count, &strips[size_t(k) * size_t(count) * 4]);
        std::vector<uint8_t> mixed(t.Bpp() == 3 ? size_t(count) * 4 : 0);
        VerticalRows(
            Steps, r.top, r.bottom - 1, 0,
            [&](int32_t y, Rgb c) {
                const uint8_t* strip = &strips[size_t((y - r.top) % tile.Height()) * size_t(count) * 4];
                const uint32_t colour = 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
                uint8_t* out = t.Row(y) + r.left * t.Bpp();
                if (t.Bpp() == 4) {
                    kernels::TowardColour(out, strip, count, Alpha, colour);
                    return;
                }
                kernels::TowardColour(mixed.data(), strip, count, Alpha, colour);
                for (int32_t i = 0; i < count; ++i)
                    std::memcpy(out + 3 * i, &mixed[size_t(i) * 4], 3);
            },
            static_cast<void (*)(int32_t, int32_t, Rgb)>(nullptr));
        break;
    }
    case 1: {
        const auto colours = HorizontalRow(Steps, r.left, r.right - 1);
        const int32_t band = std::min(tile.Height(), int32_t(r.Height()));
        for (int32_t y = r.top; y < r.top + band; ++y)
            mixedRow(y, [&](int32_t x) { return colours[size_t(x - r.left)]; });
        // Rows one tile apart show the same texture row: copy them, the painted columns only (they lead
        // the row; an unpainted one keeps its own pixel).
        const auto painted = std::find(colours.begin(), colours.end(), std::nullopt) - colours.begin();
        const size_t bytes = size_t(painted) * size_t(t.Bpp());
        for (int32_t y = r.top + tile.Height(); y < r.bottom; ++y)
            std::memcpy(t.Row(y) + r.left * t.Bpp(), t.Row(y - tile.Height()) + r.left * t.Bpp(), bytes);
        break;
    }
    default:
        break;
    }
}

} // namespace skin
