// The skin painters against a memcpy of the bytes they write, measured side by side (bench/gdi/Versus.h):
// alternate samples of about a millisecond, the median of the per-pair ratios. "ratio" is our time over
// memcpy's, so lower is better; a table of the ratios and their ceilings closes the run. Sizes: the main
// form (733 x 549) and a button (200 x 30). The glow's blur goes against pixman's separable convolution
// instead, its ratio our time over pixman's (1.25 is 0.8 times pixman's speed).
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/gdi/Versus.h"
#include "platform/rtl/IniFiles.h"
#include "skin/core/acStartup.h"
#include "skin/core/sCommonData.h"
#include "skin/core/sSkinManager.h"
#include "skin/render/acBackground.h"
#include "skin/render/acGlow.h"
#include "skin/render/acMaskPaint.h"
#include "skin/render/acMaskTiles.h"
#include "skin/render/acSurface32.h"

namespace {

using vcl::TBitmap;
using vcl::TRect;

// ---------------------------------------------------------------------------------------------------------
// Results

struct Result {
    double ratio;
    double ceiling; // 0: measured only
    double us;
};

std::map<std::string, Result>& Results() {
    static std::map<std::string, Result> results;
    return results;
}

std::string Name(const char* what, int w, int h) {
    return std::string(what) + " " + std::to_string(w) + "x" + std::to_string(h);
}

// Ours against a memcpy of Bytes bytes between two buffers of their own.
template <class Ours>
void AgainstMemcpy(benchmark::State& state, const std::string& name, size_t Bytes, double Ceiling,
                   Ours ours) {
    std::vector<uint8_t> from(Bytes, 1), to(Bytes);
    bench::Versus(state, ours, [&] { std::memcpy(to.data(), from.data(), Bytes); });
    Results()[name] = Result{state.counters["ratio"], Ceiling, state.counters["ours_us"]};
}

// ---------------------------------------------------------------------------------------------------------
// Pictures

uint32_t Next(uint32_t& seed) {
    seed = seed * 1664525u + 1013904223u;
    return seed;
}

std::unique_ptr<TBitmap> Random(int w, int h, uint32_t seed) {
    std::unique_ptr<TBitmap> b(skin::CreateBitmap32(w, h));
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<uint32_t*>(b->ScanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = Next(seed) | 0xFF000000u;
    }
    return b;
}

constexpr uint32_t Key = 0x00FF00FFu;

// A mask with its own picture: Frames frames of Fw x Fh side by side, random pixels with the key in each
// frame's corners (a rounded outline of three pixels per corner), and for MaskType 1 an opacity row below
// of random levels, a third of them 0 (the image shows) and a sixth 255.
struct BenchMask {
    std::unique_ptr<skin::TsSkinManager> manager;
    skin::TsMaskData mask;
};

BenchMask MakeMask(int Fw, int Fh, int Frames, int MaskType, int Border, int DrawMode, uint32_t seed) {
    BenchMask m;
    m.manager = std::make_unique<skin::TsSkinManager>(nullptr);
    const int rows = MaskType > 0 ? 2 : 1;
    auto picture = Random(Fw * Frames, Fh * rows, seed);
    auto put = [&](int x, int y, uint32_t v) { static_cast<uint32_t*>(picture->ScanLine(y))[x] = v; };
    for (int f = 0; f < Frames && Border > 0; ++f)
        for (int cx : {0, 1})
            for (int cy : {0, 1}) {
                const int x = f * Fw + (cx ? Fw - 1 : 0), y = cy ? Fh - 1 : 0, dx = cx ? -1 : 1,
                          dy = cy ? -1 : 1;
                put(x, y, Key);
                put(x + dx, y, Key);
                put(x, y + dy, Key);
            }
    if (MaskType > 0)
        for (int y = Fh; y < 2 * Fh; ++y)
            for (int x = 0; x < Fw * Frames; ++x) {
                const uint32_t v = Next(seed) >> 24;
                const uint32_t level = v < 85 ? 0 : v < 128 ? 255 : v;
                put(x, y, 0xFF000000u | level * 0x010101u);
            }
    m.mask.Bmp = std::shared_ptr<TBitmap>(picture.release());
    m.mask.R = TRect(0, 0, Fw * Frames, Fh * rows);
    m.mask.ImageCount = int16_t(Frames);
    m.mask.MaskType = int16_t(MaskType);
    m.mask.DrawMode = int16_t(DrawMode);
    m.mask.WL = m.mask.WT = m.mask.WR = m.mask.WB = int16_t(Border);
    m.mask.Manager = m.manager.get();
    return m;
}

// ---------------------------------------------------------------------------------------------------------
// Textures, mode 0: a 32 x 32 piece tiled over the rectangle

void TextureOnCanvas(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    BenchMask m = MakeMask(32, 32, 1, 0, 0, 0, 1);
    auto dst = Random(w, h, 2);
    AgainstMemcpy(state, Name("texture mode 0, canvas", w, h), size_t(w) * size_t(h) * 4, 1.25, [&] {
        TRect r(0, 0, w, h);
        skin::DrawMaskPieceOnCanvas(dst->Canvas(), r, nullptr, 0, m.mask);
    });
}

void TextureGraphic(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    auto piece = Random(32, 32, 3), dst = Random(w, h, 4);
    AgainstMemcpy(state, Name("texture mode 0, TileGraphic", w, h), size_t(w) * size_t(h) * 4, 1.25,
                  [&] { skin::TileGraphic(dst->Canvas(), TRect(0, 0, w, h), piece.get()); });
}

// A texture with an opacity row over the parent's pixels.
void TextureToBitmap(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    BenchMask m = MakeMask(32, 32, 1, 1, 0, 0, 5);
    auto dst = Random(w, h, 6), parent = Random(w, h, 7);
    const skin::TBgCacheInfo bg{parent.get(), 0, 0, 0xFF00FF, true};
    AgainstMemcpy(state, Name("texture mode 0, opacity row", w, h), size_t(w) * size_t(h) * 4, 1.25, [&] {
        TRect r(0, 0, w, h);
        skin::DrawMaskPieceToBitmap(dst.get(), r, bg, 0, m.mask);
    });
}

// ---------------------------------------------------------------------------------------------------------
// Nine-part borders: three states of 48 x 48, borders 8 wide, the centre tiled (DrawMode 4), corners over
// the parent's pixels.

void NinePart(benchmark::State& state, int MaskType, double Ceiling) {
    const int w = int(state.range(0)), h = int(state.range(1));
    BenchMask m = MakeMask(48, 48, 3, MaskType, 8, 4, 8);
    auto dst = Random(w, h, 9), parent = Random(w, h, 10);
    const skin::TBgCacheInfo bg{parent.get(), 0, 0, 0xFF00FF, true};
    AgainstMemcpy(state, Name(MaskType ? "PaintSkinMask, MaskType 1" : "PaintSkinMask, MaskType 0", w, h),
                  size_t(w) * size_t(h) * 4, Ceiling,
                  [&] { skin::PaintSkinMask(dst.get(), TRect(0, 0, w, h), 0, bg, m.mask, 1, 1); });
}

void NinePart0(benchmark::State& state) {
    NinePart(state, 0, 2);
}

void NinePart1(benchmark::State& state) {
    NinePart(state, 1, 4);
}

// ---------------------------------------------------------------------------------------------------------
// A whole control: its look (texture and gradient, corner images, border) then its caption with two contour
// copies, as a panel of the main form's size and as a button.

// A skin of one section, PANEL, written to a folder and loaded: a 32 x 32 texture at 60 % over a two-colour
// gradient, a two-state border mask of 48 x 48 with borders 8 and a see-through outline, corner images
// and contour colours on the left and at the bottom.
std::unique_ptr<skin::TsSkinManager> PanelSkin() {
    auto master = Random(160, 64, 21);
    auto put = [&](int x, int y, uint32_t v) { static_cast<uint32_t*>(master->ScanLine(y))[x] = v; };
    for (int f = 0; f < 2; ++f)
        for (int c = 0; c < 4; ++c) {
            const int x = 32 + f * 48 + (c % 2 ? 47 : 0), y = c < 2 ? 0 : 47;
            put(x, y, Key);
        }
    for (int c = 0; c < 4; ++c) // corner images: 4 x 4, two frames, the outer pixel the key
        put(128 + (c % 2 ? 7 : 0), c * 4 + (c < 2 ? 0 : 3), Key);
    master->SetPixelFormat(vcl::pf24bit);
    const auto folder = std::filesystem::temp_directory_path() / ("paintbench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    master->SaveToFile((folder / "master.bmp").string().c_str());
    vcl::TMemIniFile ini;
    auto write = [&](const char* key, const std::string& value) {
        ini.WriteString("PANEL", key, value.c_str());
    };
    ini.WriteString("GLOBALINFO", "MASTERBITMAP", "master.bmp");
    ini.WriteString("GLOBALINFO", "VERSION", "7.5");
    write("COLOR", "0x1F4D8A");
    write("STATES", "2");
    write("IMAGEPERCENT", "60");
    write("GRADIENTPERCENT", "40");
    write("GRADIENTDATA", std::to_string(0x1E5A9C) + ";" + std::to_string(0x9C3A1E) + ";100;0;0");
    write("PATTERN", "#TEX (0,0,32,32) (1,0,0,0)");
    write("BORDERSMASK", "#BORDER (32,0,128,48) (2,0,8,4)");
    const char* corners[4] = {"IMGTOPLEFT", "IMGTOPRIGHT", "IMGBTMLEFT", "IMGBTMRIGHT"};
    for (int c = 0; c < 4; ++c)
        write(corners[c],
              "#CORNER (128," + std::to_string(c * 4) + ",136," + std::to_string(c * 4 + 4) + ") (2,0)");
    write("FONTCOLOR", "0x0C2F5A");
    write("TCLEFT", "0x1A2B3C");
    write("TCBOTTOM", "0x4D5E6F");
    auto manager = std::make_unique<skin::TsSkinManager>(nullptr);
    skin::TacSkinSource source;
    source.SkinPath = (folder.string() + "/").c_str();
    manager->LoadSkinTables(ini, source);
    std::filesystem::remove_all(folder);
    return manager;
}

void ControlRepaint(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    auto manager = PanelSkin();
    skin::TsCommonData data(nullptr, 51, true);
    data.SetSkinManager(manager.get());
    data.SetSkinSection("PANEL");
    if (!data.Skinned() || data.BorderMaskIndex < 0 ||
        manager->FindMaskIndex(data.SectionIndex, "PANEL", "PATTERN") < 0) {
        state.SkipWithError("the bench skin did not load");
        return;
    }
    auto cache = Random(w, h, 22), parent = Random(w, h, 23);
    const skin::TBgCacheInfo bg{parent.get(), 0, 0, 0xFF00FF, true};
    const TRect r(0, 0, w, h);
    cache->Canvas()->Font()->SetName("DejaVu Sans");
    cache->Canvas()->Font()->SetSize(9);
    const bool panel = w > 400;
    AgainstMemcpy(state, Name(panel ? "control repaint, panel" : "control repaint, button", w, h),
                  size_t(w) * size_t(h) * 4, panel ? 5 : 0, [&] {
                      skin::PaintCtrlItem(data, bg, -1, -1, 0, cache.get(), vcl::TPoint(0, 0), r, 0);
                      skin::DrawCtrlText(cache->Canvas(), "Consultar cheques", true, false, data,
                                         DT_CENTER | DT_VCENTER | DT_SINGLELINE, r);
                  });
}

// ---------------------------------------------------------------------------------------------------------
// The glow's blur against pixman's separable convolution with a Gaussian as wide as our kernel

void Blur(benchmark::State& state) {
    const int radius = int(state.range(0)), w = 240, h = 60;
    vcl::TBitmap mask;
    mask.SetPixelFormat(vcl::pf8bit);
    mask.SetHandleType(vcl::bmDIB);
    mask.SetSize(w, h);
    uint32_t seed = 24;
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<uint8_t*>(mask.ScanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = uint8_t(Next(seed) >> 24);
    }
    skin::TacGaussKernel kernel;
    skin::BuildGaussKernel(kernel, 1, 255, radius);
    const double scale = (2.0 * kernel.HalfWidth + 1) / 5.0; // pixman's Gaussian spans 5 units
    std::vector<uint8_t> from(size_t(w) * size_t(h)), to(from.size());
    for (auto& b : from)
        b = uint8_t(Next(seed) >> 24);
    pixman_image_t* src =
        pixman_image_create_bits(PIXMAN_a8, w, h, reinterpret_cast<uint32_t*>(from.data()), w);
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_a8, w, h, reinterpret_cast<uint32_t*>(to.data()), w);
    int n = 0;
    pixman_fixed_t* params = pixman_filter_create_separable_convolution(
        &n, pixman_double_to_fixed(scale), pixman_double_to_fixed(scale), PIXMAN_KERNEL_IMPULSE,
        PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_GAUSSIAN, PIXMAN_KERNEL_GAUSSIAN, 1, 1);
    pixman_image_set_filter(src, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n);
    free(params);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    bench::Versus(
        state, [&] { skin::GaussBlur8(&mask, radius); },
        [&] { pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, w, h); });
    Results()["GaussBlur8 240x60 radius " + std::to_string(radius) + " (over pixman)"] =
        Result{state.counters["ratio"], 1.25, state.counters["ours_us"]};
    state.counters["taps"] = 2 * kernel.HalfWidth + 1;
    pixman_image_unref(src);
    pixman_image_unref(dst);
}

BENCHMARK(TextureOnCanvas)->Args({733, 549})->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(TextureGraphic)->Args({733, 549})->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(TextureToBitmap)->Args({733, 549})->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(NinePart0)->Args({733, 549})->Args({200, 30})->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(NinePart1)->Args({733, 549})->Args({200, 30})->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(ControlRepaint)->Args({733, 549})->Args({200, 30})->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(Blur)->Arg(2)->Arg(5)->Arg(10)->Iterations(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    setenv("PLATFORM_DISPLAY", "headless", 0);
    skin::InitializeSkinUnits();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n%-48s %8s %8s %10s\n", "our time over the reference's", "ratio", "ceiling", "ours (us)");
    for (const auto& [name, r] : Results()) {
        if (r.ceiling > 0)
            std::printf("%-48s %7.2fx %7.2fx %10.1f %s\n", name.c_str(), r.ratio, r.ceiling, r.us,
                        r.ratio <= r.ceiling ? "" : "ABOVE");
        else
            std::printf("%-48s %7.2fx %8s %10.1f\n", name.c_str(), r.ratio, "-", r.us);
    }
    benchmark::Shutdown();
    skin::FinalizeSkinUnits();
    return 0;
}
