// Adapters' painting in the program's main form with its own skin, side by side with plain memory work of
// the same size (bench/gdi/Versus.h): a 16 x 300 skinned scroll bar repainted as the hover timer repaints
// it, against a memcpy of the bar's bytes; and the whole skinned main form with its adapted TButtons
// painted again, against a memcpy of its pixels. The form runs headless from a temporary copy of the
// program folder (FERRINAX_BIN_DIR, else the build's bin folder) with the emulated printer. "ratio" is
// our time over the reference's; the table at the end sets each against its ceiling.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/UFerrinax2.h"
#include "bench/gdi/Versus.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/win32.h"
#include "printer/kolvfi32/kolvemu.h"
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

namespace fs = std::filesystem;

fs::path ProgramFolder() {
    if (const char* bin = std::getenv("FERRINAX_BIN_DIR"))
        return bin;
    return fs::read_symlink("/proc/self/exe").parent_path() / ".." / ".." / "bin";
}

// The program's main form, shown from a copy of the program folder.
struct FormScene {
    fs::path dir;

    FormScene() {
        dir = fs::temp_directory_path() / ("ferrinax2-adapterbench-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path bin = ProgramFolder();
        for (const char* sub : {"Arquivos", "Modelos"})
            fs::copy(bin / sub, dir / sub, fs::copy_options::recursive);
        fs::copy_file(bin / "Registra.bat", dir / "Registra.bat");
        KolvEmu_SetBaseDir(dir.c_str());
        KolvEmu_Reset(nullptr);
        app::detail::PastaDoPrograma = dir.string();
        vcl::Application->CreateForm(app::FPrincipal);
        app::FPrincipal->Show();
        HandleWaiting();
    }
    ~FormScene() {
        KolvEmu_SetBaseDir(nullptr);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    FormScene(const FormScene&) = delete;
    FormScene& operator=(const FormScene&) = delete;
    HWND Wnd() const { return app::FPrincipal->Handle(); }
};

FormScene* formScene = nullptr;

FormScene& TheForm() {
    if (!formScene)
        formScene = new FormScene;
    return *formScene;
}

// A raw child of the main form with only a vertical bar, 16 wide and 300 high, under a scroll adapter on
// the form's skin, its thumb hovered as the hover timer finds it.
struct BarScene {
    HWND wnd = nullptr;
    skin::TacAdapterPtr<skin::TacScrollWnd> adapter;

    BarScene() {
        wnd = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 10, 10, 16, 300,
                              TheForm().Wnd(), nullptr, nullptr, nullptr);
        SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 30, 0};
        SetScrollInfo(wnd, SB_VERT, &si, FALSE);
        adapter = skin::NewAdapter<skin::TacScrollWnd>(false, wnd, "EDIT", skin::DefaultManager, nullptr);
        adapter->VertBar->BarThickness = 16;
        SetWindowPos(wnd, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        HandleWaiting();
        skin::TacScrollTracking& t = skin::AdapterState().Scroll;
        t.Wnd = wnd;
        t.HoverBar = SB_VERT;
        t.HoverPart = skin::sbpThumb;
    }
    ~BarScene() {
        adapter.reset();
        DestroyWindow(wnd);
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
    delete barScene;
    barScene = nullptr;
}

void MainFormRepaint(benchmark::State& state) {
    const HWND form = TheForm().Wnd();
    RECT r{};
    GetWindowRect(form, &r);
    const size_t bytes = size_t(r.right - r.left) * size_t(r.bottom - r.top) * 4;
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    bench::Versus(
        state,
        [&] {
            RedrawWindow(form, nullptr, nullptr,
                         RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        },
        [&] { std::memcpy(to.data(), from.data(), bytes); });
    state.counters["form_w"] = r.right - r.left;
    state.counters["form_h"] = r.bottom - r.top;
    Record(state, "main form with its TButtons vs memcpy", 5.0);
}

BENCHMARK(ScrollBarHoverRepaint)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(MainFormRepaint)->Iterations(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    setenv("PLATFORM_DISPLAY", "headless", 1); // painting only: nothing shown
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
    benchmark::Shutdown();
    vcl::DoneApplication();
    delete formScene;
    skin::FinalizeSkinUnits();
    return 0;
}
