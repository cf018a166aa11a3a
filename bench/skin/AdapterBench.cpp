// Adapters' painting with the program's own skin, side by side with plain memory work of the same size
// (bench/gdi/Versus.h): a 16 x 300 skinned scroll bar repainted as the hover timer repaints it, against a
// memcpy of the bar's bytes. "ratio" is our time over the reference's; the table at the end sets each
// against its ceiling.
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
#include "skin/adapters/acSBUtils_Scroll.h"
#include "skin/core/acStartup.h"
#include "skin/core/sSkinManager.h"

namespace {

struct Result {
    double ratio;
    double ceiling;
    double us;
};

std::map<std::string, Result>& Results() {
    static std::map<std::string, Result> results;
    return results;
}

void Record(benchmark::State& state, const char* name, double ceiling) {
    Results()[name] = Result{state.counters["ratio"], ceiling, state.counters["ours_us"]};
}

void HandleWaiting() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

skin::TsSkinManager* ProgramSkin() {
    static skin::TsSkinManager* manager = nullptr;
    if (!manager) {
        manager = new skin::TsSkinManager(nullptr);
        manager->SetActive(false);
        const std::filesystem::path frog(THEFROG_DIR);
        manager->SetSkinDirectory(frog.parent_path().string() + "/");
        manager->SetSkinName(frog.filename().string());
        manager->SetActive(true);
    }
    return manager;
}

// A shown form with a raw child that has only a vertical bar, 16 wide and 300 high, under a scroll adapter.
struct BarScene {
    vcl::TForm* form = nullptr;
    HWND wnd = nullptr;
    skin::TacAdapterPtr<skin::TacScrollWnd> adapter;

    BarScene() {
        form = new vcl::TForm(nullptr, 0);
        form->SetBounds(20, 20, 200, 360);
        form->Show();
        wnd = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 10, 10, 16, 300,
                              form->Handle(), nullptr, nullptr, nullptr);
        SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 30, 0};
        SetScrollInfo(wnd, SB_VERT, &si, FALSE);
        adapter = skin::NewAdapter<skin::TacScrollWnd>(false, wnd, "EDIT", ProgramSkin(), nullptr);
        adapter->VertBar->BarThickness = 16;
        SetWindowPos(wnd, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        HandleWaiting();
        // Hovering the thumb, as the hover timer finds it.
        skin::TacScrollTracking& t = skin::AdapterState().Scroll;
        t.Wnd = wnd;
        t.HoverBar = SB_VERT;
        t.HoverPart = skin::sbpThumb;
    }
    ~BarScene() {
        adapter.reset();
        DestroyWindow(wnd);
        delete form;
        HandleWaiting();
    }
    BarScene(const BarScene&) = delete;
    BarScene& operator=(const BarScene&) = delete;
};

BarScene* barScene = nullptr;

void ScrollBarHoverRepaint(benchmark::State& state) {
    if (!barScene)
        barScene = new BarScene;
    const vcl::TRect bar = barScene->adapter->VertBarRect();
    const size_t bytes = size_t(bar.Width()) * size_t(bar.Height()) * 4;
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    skin::TacScrollWnd* adapter = barScene->adapter.get();
    HDC dc = GetWindowDC(barScene->wnd);
    bench::Versus(
        state, [&] { adapter->PaintScrollFrame(dc, -1, nullptr); },
        [&] { std::memcpy(to.data(), from.data(), bytes); });
    ReleaseDC(barScene->wnd, dc);
    state.counters["bytes"] = double(bytes);
    state.counters["bar_w"] = bar.Width();
    state.counters["bar_h"] = bar.Height();
    Record(state, "scroll bar 16x300 hover repaint vs memcpy", 4.0);
}

BENCHMARK(ScrollBarHoverRepaint)->Iterations(1)->Unit(benchmark::kMicrosecond);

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
    delete barScene;
    benchmark::Shutdown();
    vcl::DoneApplication();
    skin::FinalizeSkinUnits();
    return 0;
}
