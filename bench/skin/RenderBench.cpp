// The painting primitives against a reference in the same run: pixman for compositing and convolution,
// memset and memcpy for fills and copies. Each benchmark runs ours and the reference in alternating
// batches, times each on its own, and reports both speeds and "ratio", our speed over the reference's;
// a table of the ratios closes the run. Sizes: the main form (733 x 549), a button (200 x 30), a glyph
// (32 x 32).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "skin/core/sConst.h"
#include "skin/render/acFast32.h"
#include "skin/render/acGradient.h"
#include "skin/render/acResample.h"
#include "skin/render/acSurface32.h"

namespace {

using vcl::TBitmap;
using vcl::TRect;

// Width and height in pixels of one benchmark run.
struct Size {
    int w, h;
};
// Sized() registers one run per entry, so a new entry adds a run to each benchmark registered
// through it.
const Size Sizes[] = {{733, 549}, {200, 30}, {32, 32}};

// ---------------------------------------------------------------------------------------------------------
// Results

struct Result {
    // Reference time over our time, so higher is better: 1 means equal speed, 0.5 means we take
    // twice as long.
    double ratio;
    double target; // 0: measured only
};

// The map is built on first use and sorted by name, which sets the order of the closing table. A
// second result under the same name replaces the first. The library may call a benchmark function
// several times while it looks for an iteration count, and the last call's figures are the ones
// that stay.
std::map<std::string, Result>& Results() {
    static std::map<std::string, Result> results;
    return results;
}

// The size is part of the key; without it the three runs of one benchmark would overwrite each
// other in Results().
std::string Name(const char* what, int w, int h) {
    return std::string(what) + " " + std::to_string(w) + "x" + std::to_string(h);
}

// Ours and the reference in alternating batches of about 50 us each.
template <class Ours, class Ref>
void Race(benchmark::State& state, const std::string& name, double pixels, double target, Ours ours,
          Ref ref) {
    using clock = std::chrono::steady_clock;
    // One call of each side outside the counted time. It warms the caches and gives the estimate
    // for the batch size.
    auto once = clock::now();
    ours();
    ref();
    const double probe = std::chrono::duration<double>(clock::now() - once).count();
    // The probe covers both sides together, hence 100 us for two batches of about 50. If ours
    // takes 5 us and the reference 3, the probe is 8 us and the batch 12, giving 60 us and 36 us.
    // A pair slower than 100 us gets a batch of 1. The floor of 1e-9 prevents a division by zero
    // when the clock shows no progress.
    const int batch = std::max(1, int(100e-6 / std::max(probe, 1e-9)));
    double ourTime = 0, refTime = 0;
    int64_t runs = 0;
    // The library times this whole loop body, ours and the reference together, so its own time
    // column belongs to neither side; the counters below hold the separate figures.
    for (auto _ : state) {
        auto t0 = clock::now();
        for (int i = 0; i < batch; ++i) {
            ours();
            // A compiler barrier after each call, so that repeated writes of the same bytes are
            // not merged into one.
            benchmark::ClobberMemory();
        }
        // t1 ends our batch and starts the reference's, so nothing may be put between the two
        // loops without being charged to one of them.
        auto t1 = clock::now();
        for (int i = 0; i < batch; ++i) {
            ref();
            benchmark::ClobberMemory();
        }
        auto t2 = clock::now();
        ourTime += std::chrono::duration<double>(t1 - t0).count();
        refTime += std::chrono::duration<double>(t2 - t1).count();
        runs += batch;
    }
    // Both sides made the same number of calls, so the totals compare directly: 60 us for ours
    // against 48 us for the reference gives 0.8.
    const double ratio = refTime / ourTime;
    // Pixels per call times calls, over seconds, in millions: 1000 calls on a 200 x 30 button in 6
    // ms are 1000 Mpx/s.
    state.counters["ours_Mpx_s"] = pixels * double(runs) / ourTime / 1e6;
    state.counters["ref_Mpx_s"] = pixels * double(runs) / refTime / 1e6;
    state.counters["ratio"] = ratio;
    Results()[name] = Result{ratio, target};
}

// ---------------------------------------------------------------------------------------------------------
// Surfaces

uint32_t Next(uint32_t& seed) {
    // A linear congruential step; unsigned arithmetic wraps, so overflow is well defined. The
    // caller's seed moves on with each call, and equal seeds give equal pictures in every run.
    seed = seed * 1664525u + 1013904223u;
    return seed;
}

// A pf32bit bitmap of random pixels; `keyEvery` makes every n-th pixel the transparent key.
std::unique_ptr<TBitmap> Random(int w, int h, uint32_t seed, int keyEvery = 0) {
    std::unique_ptr<TBitmap> b(skin::CreateBitmap32(w, h));
    // n counts on across rows instead of restarting. At width 200 with keyEvery 7 the keys of row
    // 0 start at x = 0 and those of row 1 at x = 3 (203 = 29 * 7), so they form no vertical
    // stripes. keyEvery 0 is tested before the modulo and means no keys.
    int n = 0;
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<uint32_t*>(b->ScanLine(y));
        for (int x = 0; x < w; ++x, ++n)
            row[x] = keyEvery && n % keyEvery == 0 ? 0x00FF00FFu : Next(seed);
    }
    return b;
}

// A pixman image together with the memory it draws on. pixman does not copy or own these pixels,
// so bits must outlive the image and must not be resized.
struct Pixman {
    std::vector<uint32_t> bits;
    pixman_image_t* image;
    Pixman(pixman_format_code_t format, int w, int h, uint32_t seed) : bits(size_t(w) * size_t(h)) {
        // The same generator as Random() without keys: with an equal seed, both pictures have the
        // same alpha at each pixel, and only the colours differ by the premultiplication.
        for (auto& p : bits) {
            // Premultiplied, as pixman's a8r8g8b8 is.
            const uint32_t v = Next(seed), a = v >> 24;
            // 0x80FF4000 has alpha 128: red 255 becomes 128, green 64 becomes 32 and blue stays 0,
            // giving 0x80802000. No colour ends up above its alpha, which the OVER operator relies
            // on.
            p = a << 24 | ((v & 0xFF) * a / 255) | (((v >> 8) & 0xFF) * a / 255) << 8 |
                (((v >> 16) & 0xFF) * a / 255) << 16;
        }
        // pixman takes the stride in bytes, hence w * 4.
        image = pixman_image_create_bits(format, w, h, bits.data(), w * 4);
    }
    // The image is released in the destructor body, before the members go, so it never points at
    // freed pixels.
    ~Pixman() { pixman_image_unref(image); }
    // A copy would release the same image twice and would still draw on the other object's pixels.
    Pixman(const Pixman&) = delete;
    Pixman& operator=(const Pixman&) = delete;
};

// Composites from the top left corner of each image; mask may be null, and then the source's own
// alpha alone decides.
void Over(pixman_image_t* src, pixman_image_t* mask, pixman_image_t* dst, int w, int h) {
    pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, w, h);
}

// ---------------------------------------------------------------------------------------------------------
// Blending against pixman

void BlendSum(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    auto src = Random(w, h, 1), dst = Random(w, h, 2);
    skin::TacFastSum32 sum;
    sum.Attach(src.get(), dst.get());
    sum.Alpha = 128;
    sum.DestinationRect = sum.SourceRect = TRect(0, 0, w, h);
    // x8r8g8b8 makes pixman ignore the source's alpha byte, so that the constant mask alone sets
    // the opacity.
    Pixman psrc(PIXMAN_x8r8g8b8, w, h, 1), pdst(PIXMAN_a8r8g8b8, w, h, 2);
    // pixman colours have 16 bits a channel: 0x7F7F of 0xFFFF is 127/255, about half, to go with
    // the Alpha of 128 on our side.
    pixman_color_t grey{0, 0, 0, 0x7F7F};
    pixman_image_t* mask = pixman_image_create_solid_fill(&grey);
    Race(
        state, Name("BlendSum", w, h), double(w) * h, 0.8, [&] { sum.Blend(); },
        [&] { Over(psrc.image, mask, pdst.image, w, h); });
    // This image is not held by a Pixman object, so it has to be released by hand, after the race
    // that uses it.
    pixman_image_unref(mask);
}

void DrawAlphaImage(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    // The target is not refilled between calls: after the first, each side blends over its own
    // earlier result.
    auto src = Random(w, h, 3), dst = Random(w, h, 4);
    Pixman psrc(PIXMAN_a8r8g8b8, w, h, 3), pdst(PIXMAN_a8r8g8b8, w, h, 4);
    const TRect r(0, 0, w, h);
    Race(
        state, Name("DrawAlphaImage", w, h), double(w) * h, 0.8,
        [&] { skin::DrawAlphaImage(r, r, dst.get(), false, skin::EmptyBgCacheInfo, src.get()); },
        [&] { Over(psrc.image, nullptr, pdst.image, w, h); });
}

void CopyByMaskImage(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    auto src = Random(w, h, 5), dst = Random(w, h, 6);
    Pixman psrc(PIXMAN_a8r8g8b8, w, h, 5), pdst(PIXMAN_a8r8g8b8, w, h, 6);
    const TRect r(0, 0, w, h);
    Race(
        state, Name("CopyByMaskImage", w, h), double(w) * h, 0.8,
        [&] {
            // The skin:: prefix is needed here, since the plain name would find this benchmark
            // function itself.
            skin::CopyByMaskImage(r, r, dst.get(), false, 0, vcl::clNone, false, skin::EmptyBgCacheInfo,
                                  src.get());
        },
        [&] { Over(psrc.image, nullptr, pdst.image, w, h); });
}

void CopyByMaskAlpha(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    // Twice the target's height, which leaves another h rows below the rectangle r; every 13th
    // pixel is the key. The same bitmap is passed in both places of the call.
    auto mask = Random(w, 2 * h, 7, 13), dst = Random(w, h, 8);
    Pixman psrc(PIXMAN_a8r8g8b8, w, h, 7), pmask(PIXMAN_a8r8g8b8, w, h, 9), pdst(PIXMAN_a8r8g8b8, w, h, 8);
    // With component alpha each channel of the mask scales its own colour channel, so pixman works
    // per channel instead of with one alpha per pixel.
    pixman_image_set_component_alpha(pmask.image, 1);
    const TRect r(0, 0, w, h);
    Race(
        state, Name("CopyByMaskAlpha", w, h), double(w) * h, 0.8,
        [&] {
            skin::CopyByMaskAlpha(r, r, dst.get(), mask.get(), false, skin::EmptyBgCacheInfo, mask.get());
        },
        [&] { Over(psrc.image, pmask.image, pdst.image, w, h); });
}

// ---------------------------------------------------------------------------------------------------------
// Fills and copies against memset and memcpy

void FillRect(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    auto dst = Random(w, h, 10);
    skin::TacFast32 f;
    f.Attach(dst.get());
    // As many bytes as the bitmap has pixels times four, so both sides write the same amount.
    std::vector<uint8_t> plain(size_t(w) * size_t(h) * 4);
    Race(
        state, Name("FillRect", w, h), double(w) * h, 0.8,
        [&] {
            uint32_t v = 0x123456;
            f.FillRect(TRect(0, 0, w, h), v);
        },
        [&] { std::memset(plain.data(), 0x5A, plain.size()); });
}

void GradientOneColour(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    auto dst = Random(w, h, 11);
    // Start and end colour are equal, so the result is a single colour and memset is the fitting
    // reference.
    skin::TsGradArray steps{{0x123456, 0x123456, 100, 0}};
    std::vector<uint8_t> plain(size_t(w) * size_t(h) * 4);
    Race(
        state, Name("GradientOneColour", w, h), double(w) * h, 0.8,
        [&] { skin::RenderGradient(dst.get(), TRect(0, 0, w, h), steps, 0); },
        [&] { std::memset(plain.data(), 0x5A, plain.size()); });
}

void GradientHorizontal(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    auto dst = Random(w, h, 12);
    // The second step starts with the colour the first one ends on, and the shares of 40 and 60
    // make up 100.
    skin::TsGradArray steps{{0x123456, 0xABCDEF, 40, 1}, {0xABCDEF, 0x000000, 60, 1}};
    // Both buffers are written when they are built, so the first touch of their pages is not part
    // of the timing.
    std::vector<uint8_t> from(size_t(w) * size_t(h) * 4, 1), to(from.size());
    Race(
        state, Name("GradientHorizontal", w, h), double(w) * h, 0.8,
        [&] { skin::RenderGradient(dst.get(), TRect(0, 0, w, h), steps, 0); },
        [&] { std::memcpy(to.data(), from.data(), to.size()); });
}

// Two gradients in turn, so no call finds the row the one before it made (measured, no target).
void GradientHorizontalChanging(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    auto dst = Random(w, h, 12);
    // The two differ only in the last bit of the first colour, 0x123456 against 0x123457, so the
    // work stays the same while the input does not.
    const skin::TsGradArray steps[2] = {{{0x123456, 0xABCDEF, 40, 1}, {0xABCDEF, 0x000000, 60, 1}},
                                        {{0x123457, 0xABCDEF, 40, 1}, {0xABCDEF, 0x000000, 60, 1}}};
    // Flipped before use: the calls take steps[1], steps[0], steps[1] and so on, also within a
    // batch.
    int turn = 0;
    std::vector<uint8_t> from(size_t(w) * size_t(h) * 4, 1), to(from.size());
    Race(
        state, Name("GradientHorizontalChanging", w, h), double(w) * h, 0,
        [&] { skin::RenderGradient(dst.get(), TRect(0, 0, w, h), steps[turn ^= 1], 0); },
        [&] { std::memcpy(to.data(), from.data(), to.size()); });
}

void DrawMaskColored(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    // Every 7th source pixel is the key, the same value as clFuchsia, so both outcomes of the key
    // test occur throughout the picture.
    auto src = Random(w, h, 13, 7), dst = Random(w, h, 14);
    std::vector<uint8_t> from(size_t(w) * size_t(h) * 4, 1), to(from.size());
    Race(
        state, Name("DrawMaskColored", w, h), double(w) * h, 0.5,
        [&] { skin::DrawMaskColored(dst.get(), src.get(), 0, vcl::clFuchsia, 0); },
        [&] { std::memcpy(to.data(), from.data(), to.size()); });
}

void CopyExceptKeyColor(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    auto src = Random(w, h, 15, 7), dst = Random(w, h, 16);
    std::vector<uint8_t> from(size_t(w) * size_t(h) * 4, 1), to(from.size());
    Race(
        state, Name("CopyExceptKeyColor", w, h), double(w) * h, 0.5,
        [&] {
            skin::CopyExceptKeyColor(dst.get(), src.get(), 0, skin::EmptyBgCacheInfo, vcl::clFuchsia,
                                     TRect(0, 0, w - 1, h - 1), 0);
        },
        [&] { std::memcpy(to.data(), from.data(), to.size()); });
}

// ---------------------------------------------------------------------------------------------------------
// Resampling against pixman's separable convolution (measured, no target)

void Resample(benchmark::State& state) {
    const int sw = int(state.range(0)), sh = int(state.range(1)), dw = int(state.range(2)),
              dh = int(state.range(3));
    const int filter = int(state.range(4));
    auto src = Random(sw, sh, 17);
    auto dst = std::make_unique<TBitmap>();
    Pixman psrc(PIXMAN_a8r8g8b8, sw, sh, 17), pdst(PIXMAN_a8r8g8b8, dw, dh, 18);
    // Source over destination, because a pixman transform maps destination coordinates to source
    // ones: 256 to 48 gives 5.33.
    const double sx = double(sw) / dw, sy = double(sh) / dh;
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(sx), pixman_double_to_fixed(sy));
    pixman_image_set_transform(psrc.image, &t);
    int n = 0;
    // Filter 1 is matched with pixman's linear kernel, any other value with the cubic one.
    const pixman_kernel_t kernel = filter == 1 ? PIXMAN_KERNEL_LINEAR : PIXMAN_KERNEL_CUBIC;
    // n receives the number of values in params. The closing 1, 1 are subsample bits, which means
    // two filter phases per axis.
    pixman_fixed_t* params = pixman_filter_create_separable_convolution(
        &n, pixman_double_to_fixed(sx), pixman_double_to_fixed(sy), PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX,
        kernel, kernel, 1, 1);
    pixman_image_set_filter(psrc.image, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n);
    // pixman_image_set_filter keeps its own copy, so the array can go at once.
    free(params);
    // Speed is counted in destination pixels, so 256x256 to 48x48 counts 2304 a call however many
    // source pixels are read. ResampleBitmap takes the filter between the width and the height.
    Race(
        state,
        Name(filter == 1 ? "Resample triangle" : "Resample Mitchell", sw, sh) + " to " + std::to_string(dw) +
            "x" + std::to_string(dh),
        double(dw) * dh, 0, [&] { skin::ResampleBitmap(src.get(), dst.get(), dw, filter, dh); },
        [&] {
            pixman_image_composite32(PIXMAN_OP_SRC, psrc.image, nullptr, pdst.image, 0, 0, 0, 0, 0, 0, dw,
                                     dh);
        });
}

// ---------------------------------------------------------------------------------------------------------
// Colour transforms (Mpx/s only)

void RotateHue(benchmark::State& state) {
    auto b = Random(1024, 1024, 19);
    // The offset grows by 37 a call, so no two calls in a row get the same one.
    int offset = 0;
    for (auto _ : state)
        skin::BitmapRotateHue(b.get(), offset += 37);
    // There is no reference here, so nothing goes into Results(); the library reports the pixels
    // per second itself.
    state.SetItemsProcessed(state.iterations() * 1024 * 1024);
}

void AdjustSaturation(benchmark::State& state) {
    auto b = Random(1024, 1024, 20);
    // The amount steps through -13, -6, 1, 8, 15, -19 and stays within -20 to 20. As 7 and 41
    // share no factor, 41 calls meet each value once, 0 included.
    int amount = 0;
    for (auto _ : state)
        skin::BitmapAdjustSaturation(b.get(), (amount += 7) % 41 - 20);
    state.SetItemsProcessed(state.iterations() * 1024 * 1024);
}

void Sized(benchmark::internal::Benchmark* b) {
    for (const auto& s : Sizes)
        b->Args({s.w, s.h});
}

BENCHMARK(BlendSum)->Apply(Sized);
BENCHMARK(DrawAlphaImage)->Apply(Sized);
BENCHMARK(CopyByMaskImage)->Apply(Sized);
BENCHMARK(CopyByMaskAlpha)->Apply(Sized);
BENCHMARK(FillRect)->Apply(Sized);
BENCHMARK(GradientOneColour)->Apply(Sized);
BENCHMARK(GradientHorizontal)->Apply(Sized);
BENCHMARK(GradientHorizontalChanging)->Apply(Sized);
BENCHMARK(DrawMaskColored)->Apply(Sized);
BENCHMARK(CopyExceptKeyColor)->Apply(Sized);
// Source width and height, destination width and height, then the filter; all of these shrink the
// picture.
BENCHMARK(Resample)
    ->Args({32, 32, 24, 24, 1})
    ->Args({32, 32, 24, 24, 6})
    ->Args({256, 256, 48, 48, 1})
    ->Args({256, 256, 48, 48, 6})
    ->Args({733, 549, 183, 137, 1})
    ->Args({733, 549, 183, 137, 6});
BENCHMARK(RotateHue)->Unit(benchmark::kMillisecond);
BENCHMARK(AdjustSaturation)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Both startups come before any benchmark runs, and the finalizers at the end undo them in
    // reverse order.
    skin::acSurface32Startup();
    skin::acGradientStartup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n%-44s %8s %8s\n", "ours over the reference", "ratio", "target");
    // Only benchmarks that ran and went through Race() have a row, so a filter on the command line
    // shortens the table. BELOW is only a mark in the output: the exit code stays 0.
    for (const auto& [name, r] : Results()) {
        if (r.target > 0)
            std::printf("%-44s %7.2fx %7.2fx %s\n", name.c_str(), r.ratio, r.target,
                        r.ratio >= r.target ? "" : "BELOW");
        else
            std::printf("%-44s %7.2fx %8s\n", name.c_str(), r.ratio, "-");
    }
    benchmark::Shutdown();
    skin::acGradientFinalize();
    skin::acSurface32Finalize();
    return 0;
}
