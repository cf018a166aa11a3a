// GDI against memcpy: each benchmark also times a memcpy of the bytes it writes, in the same run, and
// reports its own time as a multiple of that ("x_memcpy"). The sizes are the program's main form
// (733x549) and a button glyph (32x32).
#include "platform/win32/gdi/gdi_internal.h"
#include "platform/win32/win32.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

// Times GDI drawing calls on 32-bit memory bitmaps and relates each to a plain memory copy. A
// benchmark prepares its surfaces, brushes and fonts first, then hands Measure a lambda with the
// single call to time and the number of bytes it counts as written. Measure repeats that call,
// copies as many bytes equally often and reports the ratio. BM_Memcpy runs the copy alone under
// the library's own timing. The registrations at the end supply the sizes and the variant switch.
struct Surface {
    HDC dc = nullptr;
    HBITMAP bmp = nullptr;
    uint32_t* bits = nullptr;
    int w, h;
    Surface(int width, int height, uint32_t seed) : w(width), h(height) {
        BITMAPINFO bi{};
        // The negative height puts row 0 at the top. At 32 bits per pixel rows need no padding, so
        // the fill below can run straight through w * h pixels.
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* p = nullptr;
        bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<uint32_t*>(p);
        dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, bmp);
        uint32_t v = seed;
        for (int i = 0; i < w * h; ++i) {
            // Unsigned wraparound makes a repeatable sequence from the seed. Seed 1 first gives
            // 0x3D88596C - 0x01000000, that is alpha 60 with bytes 136, 89 and 108, stored
            // premultiplied as 32, 20 and 25.
            v = v * 1664525u + 1013904223u;
            uint32_t a = v >> 24;
            // Premultiplied, so the same pixels serve AlphaBlend.
            bits[i] = a << 24 | ((v & 0xFF) * a / 255) | (((v >> 8) & 0xFF) * a / 255) << 8 |
                      (((v >> 16) & 0xFF) * a / 255) << 16;
        }
    }
    ~Surface() {
        // The DC goes first, because a bitmap still selected into a DC cannot be deleted.
        DeleteDC(dc);
        DeleteObject(bmp);
    }
};

// Runs `op` under the benchmark's timing, then a memcpy of `bytes` as often, and reports the ratio.
template <class Op> void Measure(benchmark::State& state, size_t bytes, Op op) {
    using clock = std::chrono::steady_clock;
    auto start = clock::now();
    for (auto _ : state) {
        op();
        benchmark::ClobberMemory();
    }
    double opTime = std::chrono::duration<double>(clock::now() - start).count();
    // The copy runs after the state loop has ended, so it does not count in the benchmark's
    // reported time. Both vectors are filled before the second clock starts, which keeps the first
    // touch of their memory out of the copy time.
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    int64_t n = state.iterations();
    auto copyStart = clock::now();
    for (int64_t i = 0; i < n; ++i) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    double copyTime = std::chrono::duration<double>(clock::now() - copyStart).count();
    state.SetBytesProcessed(int64_t(bytes) * n);
    state.counters["x_memcpy"] = copyTime > 0 ? opTime / copyTime : 0;
}

void BM_Memcpy(benchmark::State& state) {
    size_t bytes = size_t(state.range(0)) * size_t(state.range(1)) * 4;
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(bytes) * state.iterations());
}

void BM_BitBlt(benchmark::State& state) {
    int w = int(state.range(0)), h = int(state.range(1));
    DWORD rop = state.range(2) ? SRCINVERT : SRCCOPY;
    Surface src(w, h, 1), dst(w, h, 2);
    Measure(state, size_t(w) * size_t(h) * 4, [&] { BitBlt(dst.dc, 0, 0, w, h, src.dc, 0, 0, rop); });
}

void BM_BitBltOntoItself(benchmark::State& state) {
    int w = int(state.range(0)), h = int(state.range(1));
    Surface s(w, h, 3);
    // Source and destination overlap, shifted by one pixel right and down, so a plain forward copy
    // would overwrite pixels not yet read. One row and one column fewer are written.
    Measure(state, size_t(w - 1) * size_t(h - 1) * 4,
            [&] { BitBlt(s.dc, 1, 1, w - 1, h - 1, s.dc, 0, 0, SRCCOPY); });
}

void BM_StretchBlt(benchmark::State& state) {
    int w = int(state.range(0)), h = int(state.range(1));
    int mode = state.range(2) ? HALFTONE : COLORONCOLOR;
    // Growing by 1.5 (nearest) or shrinking by half (area average), the destination w x h.
    int sw = mode == HALFTONE ? w * 2 : w * 2 / 3, sh = mode == HALFTONE ? h * 2 : h * 2 / 3;
    Surface src(sw, sh, 4), dst(w, h, 5);
    SetStretchBltMode(dst.dc, mode);
    Measure(state, size_t(w) * size_t(h) * 4,
            [&] { StretchBlt(dst.dc, 0, 0, w, h, src.dc, 0, 0, sw, sh, SRCCOPY); });
}

void BM_AlphaBlend(benchmark::State& state) {
    int w = int(state.range(0)), h = int(state.range(1));
    BLENDFUNCTION bf{AC_SRC_OVER, 0, BYTE(state.range(2) ? 255 : 128),
                     BYTE(state.range(2) ? AC_SRC_ALPHA : 0)};
    Surface src(w, h, 6), dst(w, h, 7);
    Measure(state, size_t(w) * size_t(h) * 4,
            [&] { AlphaBlend(dst.dc, 0, 0, w, h, src.dc, 0, 0, w, h, bf); });
}

void BM_FillRect(benchmark::State& state) {
    int w = int(state.range(0)), h = int(state.range(1));
    Surface dst(w, h, 8);
    HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
    RECT r{0, 0, w, h};
    Measure(state, size_t(w) * size_t(h) * 4, [&] { FillRect(dst.dc, &r, brush); });
    DeleteObject(brush);
}

void BM_DrawText(benchmark::State& state) {
    int w = int(state.range(0)), h = int(state.range(1));
    bool testFont = state.range(2) == 0;
    // Variant 0 selects the test font, before the font is created; the call at the end resets the
    // switch for later benchmarks.
    platform::gdi::UseTestFont(testFont);
    Surface dst(w, h, 9);
    HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    SelectObject(dst.dc, font);
    SetBkMode(dst.dc, TRANSPARENT);
    const char text[] = "Memoria Restante: 1234 - Leitura X";
    RECT r{0, 0, w, h};
    RECT box = r;
    // DT_CALCRECT measures without drawing. The byte count is then the text's box clipped to the
    // surface, not the whole surface, so the ratio relates to the area the text covers.
    DrawTextA(dst.dc, text, -1, &box, DT_CALCRECT | DT_SINGLELINE);
    size_t bytes = size_t(std::min<LONG>(box.right, w)) * size_t(std::min<LONG>(box.bottom, h)) * 4;
    Measure(state, bytes, [&] { DrawTextA(dst.dc, text, -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS); });
    // The stock font takes the place of the created one, which must not be selected when it is
    // deleted.
    SelectObject(dst.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
    platform::gdi::UseTestFont(false);
}

void Sizes(benchmark::internal::Benchmark* b, std::initializer_list<int64_t> third) {
    for (int64_t t : third) {
        b->Args({733, 549, t});
        b->Args({32, 32, t});
    }
}

} // namespace

BENCHMARK(BM_Memcpy)->Args({733, 549})->Args({32, 32});
BENCHMARK(BM_BitBlt)->ArgNames({"w", "h", "srcinvert"})->Apply([](auto* b) { Sizes(b, {0, 1}); });
BENCHMARK(BM_BitBltOntoItself)->ArgNames({"w", "h"})->Args({733, 549})->Args({32, 32});
BENCHMARK(BM_StretchBlt)->ArgNames({"w", "h", "halftone"})->Apply([](auto* b) { Sizes(b, {0, 1}); });
BENCHMARK(BM_AlphaBlend)->ArgNames({"w", "h", "perpixel"})->Apply([](auto* b) { Sizes(b, {0, 1}); });
BENCHMARK(BM_FillRect)->ArgNames({"w", "h"})->Args({733, 549})->Args({32, 32});
BENCHMARK(BM_DrawText)->ArgNames({"w", "h", "dejavu"})->Apply([](auto* b) { Sizes(b, {0, 1}); });

BENCHMARK_MAIN();
