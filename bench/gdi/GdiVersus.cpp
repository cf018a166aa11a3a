// GDI against reference code, measured side by side (Versus.h): each runs once (one iteration) made of
// FERRINAX_BENCH_PAIRS pairs (31 by default) of samples of about a millisecond each.
#include "bench/gdi/Versus.h"
#include "platform/vcl/Jpeg.h"
#include "platform/win32/win32.h"

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include <pixman.h>
#include FT_FREETYPE_H
#include <unistd.h>

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using bench::Versus;

// Advances the caller's state in place, so one seed gives the same sequence on each run; unsigned
// overflow is the modulus. The low bits are weak (bit 0 merely alternates, as multiplier and
// increment are both odd), so uses that need a single small value shift down the top bits.
uint32_t Next(uint32_t& v) {
    v = v * 1664525u + 1013904223u;
    return v;
}

// A DIB section of any bit depth selected into a memory DC, random pixels (premultiplied at 32 bits).
struct Dib {
    HDC dc = nullptr;
    HBITMAP bmp = nullptr;
    uint8_t* bits = nullptr;
    // Bytes from one row to the next: bits are rounded up to whole 32-bit words. At 733 pixels of
    // 24 bits, (17592 + 31) / 32 * 4 = 2200 bytes, one more than the 2199 that hold pixels.
    int w, h, bpp, stride;
    Dib(int width, int height, int bitsPerPixel, uint32_t seed)
        : w(width), h(height), bpp(bitsPerPixel), stride((width * bitsPerPixel + 31) / 32 * 4) {
        BITMAPINFO bi{};
        // The negative height makes the bitmap top-down, so row y starts at bits + y * stride and
        // matches both GDI's coordinates and pixman's layout.
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, WORD(bpp), BI_RGB, 0, 0, 0, 0, 0};
        void* p = nullptr;
        // The section owns the memory behind `bits`: it goes when the bitmap is deleted and must
        // not be freed separately.
        bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<uint8_t*>(p);
        dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, bmp);
        uint32_t v = seed;
        // Below 32 bits there is no alpha to respect, so raw bytes are filled over the whole
        // stride, row padding included.
        if (bpp != 32) {
            for (size_t i = 0; i < size_t(stride) * size_t(h); ++i)
                bits[i] = uint8_t(Next(v) >> 24);
            return;
        }
        auto* px = reinterpret_cast<uint32_t*>(bits);
        // A single index covers the picture because 32-bit rows have no padding (stride is w * 4).
        for (int i = 0; i < w * h; ++i) {
            // The top byte becomes alpha and the low three are scaled by it, so no channel exceeds
            // alpha, as premultiplied blending requires. With alpha 128, a channel of 200 is
            // stored as 200 * 128 / 255 = 100.
            uint32_t r = Next(v), a = r >> 24;
            px[i] = a << 24 | ((r & 0xFF) * a / 255) | (((r >> 8) & 0xFF) * a / 255) << 8 |
                    (((r >> 16) & 0xFF) * a / 255) << 16;
        }
    }
    // The DC goes first: a bitmap cannot be deleted while it is still selected into a DC.
    ~Dib() {
        DeleteDC(dc);
        DeleteObject(bmp);
    }
    // Meaningful as one pixel per element only at 32 bits, where pixel (x, y) is at y * w + x.
    uint32_t* Px() const { return reinterpret_cast<uint32_t*>(bits); }
    // The same pixels seen by pixman.
    pixman_image_t* Pixman(pixman_format_code_t format) const {
        // The image borrows this memory without owning it, so callers drop it with
        // pixman_image_unref while the Dib is still alive.
        return pixman_image_create_bits(format, w, h, reinterpret_cast<uint32_t*>(bits), stride);
    }
};

constexpr int kW = 733, kH = 549;

// A disc of opaque premultiplied pixels with a soft rim, clear outside: the skin's usual picture.
void Disc(Dib& d) {
    // Needs a 32-bit Dib. For 733 x 549 the centre is (366.5, 274.5) and the radius 272.5, which
    // leaves a clear margin of two pixels above and below.
    double cx = d.w / 2.0, cy = d.h / 2.0, r = std::min(d.w, d.h) / 2.0 - 2;
    uint32_t v = 11;
    for (int y = 0; y < d.h; ++y)
        for (int x = 0; x < d.w; ++x) {
            // Distance is taken from the pixel's centre, hence the half.
            double dist = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            // The rim is one pixel wide: full cover up to r - 1, none from r on. A pixel 272.1
            // from the centre with r = 272.5 has cover 0.4, so alpha 102.
            double cover = std::clamp(r - dist, 0.0, 1.0);
            auto a = uint32_t(std::lround(cover * 255));
            uint32_t c = Next(v);
            d.Px()[size_t(y) * size_t(d.w) + size_t(x)] = a << 24 | ((c & 0xFF) * a / 255) |
                                                          (((c >> 8) & 0xFF) * a / 255) << 8 |
                                                          (((c >> 16) & 0xFF) * a / 255) << 16;
        }
}

void BM_BitBlt32_vs_memcpy(benchmark::State& state) {
    Dib src(kW, kH, 32, 1), dst(kW, kH, 32, 2);
    // The reference copies its own two buffers of 733 * 549 * 4 = 1609668 bytes, the same amount
    // as the bitmaps' pixels.
    std::vector<uint8_t> a(size_t(kW) * kH * 4, 1), b(a.size());
    Versus(
        state, [&] { BitBlt(dst.dc, 0, 0, kW, kH, src.dc, 0, 0, SRCCOPY); },
        [&] { std::memcpy(b.data(), a.data(), a.size()); });
}

void BM_BitBltFrom24_vs_pixman(benchmark::State& state) {
    Dib src(kW, kH, 24, 1), dst(kW, kH, 32, 2);
    // A 24-bit DIB stores blue, green, red in memory, which is pixman's r8g8b8 on a little-endian
    // machine; both sides therefore widen the same source into the same destination.
    pixman_image_t* ps = src.Pixman(PIXMAN_r8g8b8);
    pixman_image_t* pd = dst.Pixman(PIXMAN_a8r8g8b8);
    Versus(
        state, [&] { BitBlt(dst.dc, 0, 0, kW, kH, src.dc, 0, 0, SRCCOPY); },
        [&] { pixman_image_composite32(PIXMAN_OP_SRC, ps, nullptr, pd, 0, 0, 0, 0, 0, 0, kW, kH); });
    pixman_image_unref(ps);
    pixman_image_unref(pd);
}

// 32 x 32 inside a 24-bit 733 x 549 bitmap against the same on a 24-bit 32 x 32 bitmap.
void BM_Small24_BitBltFrom(benchmark::State& state) {
    // Both sides go through BitBlt and move the same 32 x 32 pixels; what differs is the source's
    // stride, 2200 bytes against 96, and its total size. A ratio near 1 means the surrounding
    // bitmap adds no cost.
    Dib big(kW, kH, 24, 1), small(32, 32, 24, 1), dst(32, 32, 32, 2);
    Versus(
        state, [&] { BitBlt(dst.dc, 0, 0, 32, 32, big.dc, 350, 250, SRCCOPY); },
        [&] { BitBlt(dst.dc, 0, 0, 32, 32, small.dc, 0, 0, SRCCOPY); });
}

void BM_Small24_BitBltInto(benchmark::State& state) {
    // The opposite direction: the 24-bit bitmap is now the destination, so 32-bit pixels are
    // narrowed as they are written.
    Dib big(kW, kH, 24, 1), small(32, 32, 24, 1), src(32, 32, 32, 2);
    Versus(
        state, [&] { BitBlt(big.dc, 350, 250, 32, 32, src.dc, 0, 0, SRCCOPY); },
        [&] { BitBlt(small.dc, 0, 0, 32, 32, src.dc, 0, 0, SRCCOPY); });
}

void BM_Small24_FillRect(benchmark::State& state) {
    Dib big(kW, kH, 24, 1), small(32, 32, 24, 1);
    HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
    // Right and bottom are exclusive, so 350 to 382 is 32 pixels.
    RECT inBig{350, 250, 382, 282}, inSmall{0, 0, 32, 32};
    Versus(
        state, [&] { FillRect(big.dc, &inBig, brush); }, [&] { FillRect(small.dc, &inSmall, brush); });
    DeleteObject(brush);
}

void BM_FillRect_vs_memset(benchmark::State& state) {
    Dib dst(kW, kH, 32, 1);
    // The three channels differ, so the fill has to repeat a multi-byte pattern, while the
    // reference repeats a single byte over the same number of bytes.
    HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
    RECT r{0, 0, kW, kH};
    std::vector<uint8_t> b(size_t(kW) * kH * 4);
    Versus(
        state, [&] { FillRect(dst.dc, &r, brush); }, [&] { std::memset(b.data(), 0x5A, b.size()); });
    DeleteObject(brush);
}

void BM_PatBltSolid_vs_memset(benchmark::State& state) {
    Dib dst(kW, kH, 32, 1);
    HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
    // PatBlt takes no brush argument and paints with the one selected in the DC.
    SelectObject(dst.dc, brush);
    std::vector<uint8_t> b(size_t(kW) * kH * 4);
    Versus(
        state, [&] { PatBlt(dst.dc, 0, 0, kW, kH, PATCOPY); },
        [&] { std::memset(b.data(), 0x5A, b.size()); });
    // A stock brush replaces ours first, since a brush must not be deleted while selected.
    SelectObject(dst.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
}

// Per-pixel alpha: random pixels (state.range(0) == 0) or a disc (1), both against pixman's OVER.
void BM_AlphaBlendPerPixel_vs_pixman(benchmark::State& state) {
    Dib src(kW, kH, 32, 3), dst(kW, kH, 32, 4);
    // Replaces the random pixels, whose alpha varies everywhere, by long runs that are fully
    // opaque or fully clear, which a blender can treat as copies or skips.
    if (state.range(0))
        Disc(src);
    pixman_image_t* ps = src.Pixman(PIXMAN_a8r8g8b8);
    pixman_image_t* pd = dst.Pixman(PIXMAN_a8r8g8b8);
    // The constant alpha of 255 adds no scaling, leaving only the source's per-pixel alpha, as in
    // pixman's OVER without a mask.
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    Versus(
        state, [&] { AlphaBlend(dst.dc, 0, 0, kW, kH, src.dc, 0, 0, kW, kH, bf); },
        [&] { pixman_image_composite32(PIXMAN_OP_OVER, ps, nullptr, pd, 0, 0, 0, 0, 0, 0, kW, kH); });
    pixman_image_unref(ps);
    pixman_image_unref(pd);
}

void BM_AlphaBlendConstant_vs_pixman(benchmark::State& state) {
    Dib src(kW, kH, 32, 5), dst(kW, kH, 32, 6);
    // The x8 format makes pixman ignore the source's top byte, as AlphaBlend does when the last
    // field of `bf` is 0.
    pixman_image_t* ps = src.Pixman(PIXMAN_x8r8g8b8);
    pixman_image_t* pd = dst.Pixman(PIXMAN_a8r8g8b8);
    // Pixman's colour channels have 16 bits: 0x8080 is 128 * 257, exactly the 8-bit 128 given to
    // AlphaBlend. Only the alpha counts when the image serves as a mask.
    pixman_color_t half{0, 0, 0, 0x8080};
    pixman_image_t* mask = pixman_image_create_solid_fill(&half);
    BLENDFUNCTION bf{AC_SRC_OVER, 0, 128, 0};
    Versus(
        state, [&] { AlphaBlend(dst.dc, 0, 0, kW, kH, src.dc, 0, 0, kW, kH, bf); },
        [&] { pixman_image_composite32(PIXMAN_OP_OVER, ps, mask, pd, 0, 0, 0, 0, 0, 0, kW, kH); });
    pixman_image_unref(mask);
    pixman_image_unref(ps);
    pixman_image_unref(pd);
}

// 32 x 32 inside the main form's surface against copying (filling) its 32 rows of 128 bytes.
void BM_Small32_BitBlt_vs_rows(benchmark::State& state) {
    Dib src(kW, kH, 32, 1), dst(kW, kH, 32, 2);
    Versus(
        state, [&] { BitBlt(dst.dc, 300, 200, 32, 32, src.dc, 100, 100, SRCCOPY); },
        [&] {
            // Pointer steps are in pixels, so kW is the row length; 128 is 32 pixels of 4 bytes.
            // The first destination row starts at pixel 200 * 733 + 300 = 146900.
            for (int y = 0; y < 32; ++y)
                std::memcpy(dst.Px() + size_t(200 + y) * kW + 300, src.Px() + size_t(100 + y) * kW + 100,
                            128);
        });
}

void BM_Small32_FillRect_vs_rows(benchmark::State& state) {
    Dib dst(kW, kH, 32, 1);
    HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
    RECT r{300, 200, 332, 232};
    Versus(
        state, [&] { FillRect(dst.dc, &r, brush); },
        [&] {
            for (int y = 0; y < 32; ++y)
                std::memset(dst.Px() + size_t(200 + y) * kW + 300, 0x5A, 128);
        });
    DeleteObject(brush);
}

// A smooth picture with some detail, compressed at quality 85, as the program's backgrounds are.
std::vector<uint8_t> MakeJpeg(int w, int h) {
    std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
    uint32_t v = 5;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = rgb.data() + (size_t(y) * size_t(w) + size_t(x)) * 3;
            // Red rises from left to right and green from top to bottom, reaching 254 at most;
            // blue gets three random bits, 128 to 135, as the fine detail.
            p[0] = uint8_t(x * 255 / w);
            p[1] = uint8_t(y * 255 / h);
            p[2] = uint8_t(128 + (Next(v) >> 29));
        }
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    // The standard handler ends the process on a fatal error, which is why no call below is
    // checked.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    // A null buffer with size 0 makes the library allocate the output itself and grow it as
    // needed.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = 3;
    // Has to be set before jpeg_set_defaults, which picks the file's colour space from it.
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 85, TRUE);
    jpeg_start_compress(&c, TRUE);
    // The library advances next_scanline as it accepts rows, so the loop needs no counter of its
    // own.
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = rgb.data() + size_t(c.next_scanline) * size_t(w) * 3;
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // Pointer and size are final only after jpeg_finish_compress; the bytes are copied before the
    // library's malloc'ed block is freed.
    std::vector<uint8_t> file(out, out + size);
    std::free(out);
    return file;
}

// The reference: libjpeg-turbo decoding straight to BGR rows.
void DecodeWithLibjpeg(const std::vector<uint8_t>& file, std::vector<uint8_t>& bgr) {
    // `bgr` must already hold width * height * 3 bytes: rows are written without padding and
    // nothing is resized here.
    jpeg_decompress_struct d{};
    jpeg_error_mgr err{};
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, file.data(), file.size());
    jpeg_read_header(&d, TRUE);
    // Set after the header is read, because reading it resets the output colour space to a
    // default, and before decompression starts.
    d.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&d);
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = bgr.data() + size_t(d.output_scanline) * size_t(d.output_width) * 3;
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
}

void BM_JpegLoad_vs_libjpeg(benchmark::State& state) {
    int w = int(state.range(0)), h = int(state.range(1));
    std::vector<uint8_t> file = MakeJpeg(w, h);
    vcl::TMemoryStream stream;
    stream.Write(file.data(), int32_t(file.size()));
    std::vector<uint8_t> bgr(size_t(w) * size_t(h) * 3);
    Versus(
        state,
        [&] {
            // A new image for each call, so no decoded picture is carried over in the object.
            vcl::TJPEGImage jpeg;
            // Writing, and each earlier load, leaves the stream's position past the data, so it is
            // rewound before reading.
            stream.Seek(0, 0);
            jpeg.LoadFromStream(stream);
            jpeg.DIBNeeded();
        },
        [&] { DecodeWithLibjpeg(file, bgr); });
}

// A background loaded again from an unchanged file (as every panel opening does) against decoding it.
void BM_JpegReload_vs_libjpeg(benchmark::State& state) {
    const int w = 733, h = 549;
    std::vector<uint8_t> file = MakeJpeg(w, h);
    // The process id keeps simultaneous runs from overwriting each other's file.
    std::string path = "/tmp/bench_gdi_bg_" + std::to_string(::getpid()) + ".jpg";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the first load.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), long(file.size()));
    std::vector<uint8_t> bgr(size_t(w) * size_t(h) * 3);
    Versus(
        state,
        [&] {
            // The image object is new each time, so only something kept outside it can make a
            // reload cheaper. Versus calls both sides before it starts sampling, which keeps the
            // first load of this file out of the figures.
            vcl::TJPEGImage jpeg;
            jpeg.LoadFromFile(path.c_str());
            jpeg.DIBNeeded();
        },
        [&] { DecodeWithLibjpeg(file, bgr); });
    std::remove(path.c_str());
}

// TextOutA of 30 characters in DejaVu Sans against FreeType glyphs rendered once, cached, and blended
// in the text colour at their pen positions (grey anti-aliasing both).
void BM_TextOut_vs_freetype(benchmark::State& state) {
    const char text[] = "Memoria Restante: 1234 - Leit.";
    // Leaves out the terminating zero.
    const int len = int(sizeof text) - 1;
    Dib dst(kW, 40, 32, 9);
    // A negative height asks for a character height of 11 pixels rather than a cell height, the
    // same measure as FT_Set_Pixel_Sizes below.
    HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    SelectObject(dst.dc, font);
    // Leaves the background alone, so that only glyph pixels are touched, as in the reference.
    SetBkMode(dst.dc, TRANSPARENT);
    SetTextColor(dst.dc, RGB(20, 30, 40));
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    FT_Init_FreeType(&lib);
    FT_New_Face(lib, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &face);
    FT_Set_Pixel_Sizes(face, 0, 11);
    struct Glyph {
        int left, top, w, h, advance;
        std::vector<uint8_t> cover;
    };
    std::vector<Glyph> cache(256);
    for (int c = 32; c < 128; ++c) {
        // Each load overwrites the face's single glyph slot, so measures and coverage are copied
        // out before the next character.
        FT_Load_Char(face, FT_ULong(c), FT_LOAD_RENDER);
        FT_GlyphSlot g = face->glyph;
        Glyph& out = cache[size_t(c)];
        // The advance is in 1/64 pixel: 448 >> 6 is 7 pixels.
        out = {g->bitmap_left,      g->bitmap_top,          int(g->bitmap.width),
               int(g->bitmap.rows), int(g->advance.x >> 6), {}};
        // Rows are copied without the bitmap's pitch, so `cover` has exactly w bytes a row. A
        // space has no rows and only moves the pen.
        for (int y = 0; y < out.h; ++y)
            out.cover.insert(out.cover.end(), g->bitmap.buffer + y * g->bitmap.pitch,
                             g->bitmap.buffer + y * g->bitmap.pitch + out.w);
    }
    const uint32_t colour = 0x00281E14;
    Versus(
        state, [&] { TextOutA(dst.dc, 5, 5, text, len); },
        [&] {
            int pen = 5, base = 5 + 11;
            for (int i = 0; i < len; ++i) {
                const Glyph& g = cache[size_t(uint8_t(text[i]))];
                for (int y = 0; y < g.h; ++y) {
                    // The glyph's top is counted upwards from the baseline, hence the subtraction;
                    // the left bearing shifts it from the pen.
                    uint32_t* row = dst.Px() + size_t(base - g.top + y) * kW + size_t(pen + g.left);
                    const uint8_t* cov = g.cover.data() + size_t(y) * size_t(g.w);
                    for (int x = 0; x < g.w; ++x) {
                        uint32_t a = cov[x], d = row[x], out = 0;
                        if (!a)
                            continue;
                        for (int ch = 0; ch < 24; ch += 8) {
                            uint32_t dc = (d >> ch) & 255, sc = (colour >> ch) & 255;
                            // Adding 127 rounds to nearest: a = 128, text 20 over background 200
                            // gives (2560 + 25400 + 127) / 255 = 110. The loop stops at bit 24, so
                            // the pixel's top byte is written as 0.
                            out |= ((sc * a + dc * (255 - a) + 127) / 255) << ch;
                        }
                        row[x] = out;
                    }
                }
                pen += g.advance;
            }
        });
    // The face belongs to the library, so it is released first.
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    SelectObject(dst.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

} // namespace

// The fixed count matters: otherwise the library could choose several iterations, each running the
// full set of pairs again.
BENCHMARK(BM_BitBlt32_vs_memcpy)->Iterations(1);
BENCHMARK(BM_BitBltFrom24_vs_pixman)->Iterations(1);
BENCHMARK(BM_Small24_BitBltFrom)->Iterations(1);
BENCHMARK(BM_Small24_BitBltInto)->Iterations(1);
BENCHMARK(BM_Small24_FillRect)->Iterations(1);
BENCHMARK(BM_FillRect_vs_memset)->Iterations(1);
BENCHMARK(BM_PatBltSolid_vs_memset)->Iterations(1);
// Registers two runs, whose argument reaches the function as state.range(0).
BENCHMARK(BM_AlphaBlendPerPixel_vs_pixman)->ArgName("disc")->Arg(0)->Arg(1)->Iterations(1);
BENCHMARK(BM_AlphaBlendConstant_vs_pixman)->Iterations(1);
BENCHMARK(BM_Small32_BitBlt_vs_rows)->Iterations(1);
BENCHMARK(BM_Small32_FillRect_vs_rows)->Iterations(1);
BENCHMARK(BM_TextOut_vs_freetype)->Iterations(1);
BENCHMARK(BM_JpegReload_vs_libjpeg)->Iterations(1);
BENCHMARK(BM_JpegLoad_vs_libjpeg)->ArgNames({"w", "h"})->Args({733, 549})->Args({1920, 1080})->Iterations(1);
