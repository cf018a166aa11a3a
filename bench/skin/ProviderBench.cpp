// The skinned frame of a 640 x 480 sizeable form with the program's own skin, side by side with the
// plain memory work of the same size (bench/gdi/Versus.h): a WM_NCPAINT that only copies the frame
// strips from the frame cache against a memcpy of those strips' bytes (and, measured only, against memcpy
// of the same strips row by row), and a full rebuild of the frame cache against a memset of the cache's
// bytes. "ratio" is our time over the reference's; the table at the
// end sets each against its ceiling.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/gdi/Versus.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/win32.h"
#include "skin/core/acStartup.h"
#include "skin/core/sSkinManager.h"
#include "skin/forms/sSkinProvider.h"

namespace {

using skin::TsSkinProvider;

struct Result {
    double ratio;
    double ceiling;
    double us;
};

std::map<std::string, Result>& Results() {
    static std::map<std::string, Result> results;
    return results;
}

void HandleWaiting() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

// The program's skin, active, and a shown sizeable form of 640 x 480 with a provider.
struct Scene {
    skin::TsSkinManager* manager = nullptr;
    vcl::TForm* form = nullptr;
    TsSkinProvider* provider = nullptr;

    Scene() {
        manager = new skin::TsSkinManager(nullptr);
        manager->SetActive(false);
        const std::filesystem::path frog(THEFROG_DIR);
        manager->SetSkinDirectory(frog.parent_path().string() + "/");
        manager->SetSkinName(frog.filename().string());
        manager->SetActive(true);
        form = new vcl::TForm(nullptr, 0);
        form->SetBorderStyle(vcl::bsSizeable);
        form->SetBounds(20, 20, 640, 480);
        form->SetCaption("Ferrinax2");
        provider = vcl::New<TsSkinProvider>(form);
        form->Show();
        HandleWaiting();
        SendMessageA(form->Handle(), WM_NCPAINT, 1, 0);
    }
    ~Scene() {
        delete form;
        manager->Free();
        HandleWaiting();
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The strips of one WM_NCPAINT in window coordinates: the top band, the two sides below it and the
    // bottom, around the client area.
    std::vector<RECT> Strips() const {
        RECT w{}, c{};
        GetWindowRect(form->Handle(), &w);
        GetClientRect(form->Handle(), &c);
        POINT origin{0, 0};
        ClientToScreen(form->Handle(), &origin);
        const LONG W = w.right - w.left, H = w.bottom - w.top;
        const LONG l = origin.x - w.left, t = origin.y - w.top, r = l + c.right, b = t + c.bottom;
        return {{0, 0, W, t}, {0, t, l, b}, {r, t, W, b}, {0, b, W, H}};
    }
    size_t StripBytes() const {
        size_t bytes = 0;
        for (const RECT& r : Strips())
            bytes += size_t(r.right - r.left) * size_t(r.bottom - r.top) * 4;
        return bytes;
    }
    size_t CacheBytes() const {
        vcl::TBitmap* cache = provider->SkinData()->LookCache.get();
        return cache ? size_t(cache->Width()) * size_t(cache->Height()) * 4 : 0;
    }
};

Scene* scene = nullptr;

Scene& TheScene() {
    if (!scene)
        scene = new Scene;
    return *scene;
}

void Record(benchmark::State& state, const char* name, double ceiling) {
    Results()[name] = Result{state.counters["ratio"], ceiling, state.counters["ours_us"]};
}

// Against one memcpy of as many bytes as the strips hold: the four rectangles around the client area
// (top and bottom bands at the window's full width, the two side edges between them), four bytes a pixel,
// each pixel once. The corners the window's region cuts off are counted too, so the reference moves a few
// bytes more than the blits do. One contiguous run is the floor: the side edges are a few pixels per row,
// a cache line at each end for every row, which the row-by-row reference below shows.
void NcPaintWithoutRebuild(benchmark::State& state) {
    Scene& s = TheScene();
    const size_t bytes = s.StripBytes();
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    const HWND wnd = s.form->Handle();
    bench::Versus(
        state, [&] { SendMessageA(wnd, WM_NCPAINT, 1, 0); },
        [&] { std::memcpy(to.data(), from.data(), bytes); });
    state.counters["bytes"] = double(bytes);
    Record(state, "WM_NCPAINT 640x480 vs memcpy of its bytes", 1.25);
}

// Against memcpy of the same strips, row by row, between two images of the window's size: what the
// copies cost at the least where they lie.
void NcPaintVsStripRows(benchmark::State& state) {
    Scene& s = TheScene();
    RECT w{};
    GetWindowRect(s.form->Handle(), &w);
    const size_t stride = size_t(w.right - w.left) * 4, height = size_t(w.bottom - w.top);
    std::vector<uint8_t> from(stride * height, 1), to(stride * height);
    const std::vector<RECT> strips = s.Strips();
    const HWND wnd = s.form->Handle();
    bench::Versus(
        state, [&] { SendMessageA(wnd, WM_NCPAINT, 1, 0); },
        [&] {
            for (const RECT& r : strips)
                for (LONG y = r.top; y < r.bottom; ++y)
                    std::memcpy(to.data() + size_t(y) * stride + size_t(r.left) * 4,
                                from.data() + size_t(y) * stride + size_t(r.left) * 4,
                                size_t(r.right - r.left) * 4);
        });
    Record(state, "WM_NCPAINT 640x480 vs memcpy of its strip rows", 0);
}

void FullCacheRebuild(benchmark::State& state) {
    Scene& s = TheScene();
    const size_t bytes = s.CacheBytes();
    std::vector<uint8_t> cache(std::max<size_t>(bytes, 1));
    bench::Versus(
        state,
        [&] {
            s.provider->SkinData()->LookStale = true;
            s.provider->PaintFrameCache();
        },
        [&] { std::memset(cache.data(), 0x5A, bytes); });
    state.counters["bytes"] = double(bytes);
    Record(state, "frame cache rebuild 640x480 vs memset of it", 10.0);
}

BENCHMARK(NcPaintWithoutRebuild)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(NcPaintVsStripRows)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(FullCacheRebuild)->Iterations(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    setenv("PLATFORM_DISPLAY", "headless", 0);
    skin::InitializeSkinUnits();
    vcl::Application->Initialize();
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
    delete scene;
    benchmark::Shutdown();
    vcl::DoneApplication();
    skin::FinalizeSkinUnits();
    return 0;
}
