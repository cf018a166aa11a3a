// The skinned controls of the real main form on the program's own skin, side by side with plain memory
// work of the same size (bench/gdi/Versus.h):
// - a full repaint of the form (733 x 549) with every look rebuilt, against a memcpy of the form's pixels
//   (and, measured only, the manager's repaint after a skin change);
// - one tick of the light that crosses GMFD's fill (156 x 15), against a memcpy of the gauge's pixels.
// "ratio" is our time over memcpy's; the table at the end sets each against its ceiling.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/UFerrinax2.h"
#include "bench/gdi/Versus.h"
#include "platform/rtl/Clock.h"
#include "platform/win32/user/host.h"
#include "platform/win32/win32.h"
#include "printer/kolvfi32/kolvemu.h"
#include "skin/core/acStartup.h"
#include "skin/forms/sBitBtn.h"
#include "skin/forms/sButton.h"
#include "skin/forms/sGauge.h"
#include "skin/forms/sPanel.h"
#include "skin/forms/sSkinProvider.h"

namespace {

namespace fs = std::filesystem;

struct Result {
    double ratio;
    double ceiling; // 0: measured only
    double us;
};

std::map<std::string, Result>& Results() {
    static std::map<std::string, Result> results;
    return results;
}

void Record(benchmark::State& state, const std::string& name, double ceiling) {
    Results()[name] = Result{state.counters["ratio"], ceiling, state.counters["ours_us"]};
}

void HandleWaiting() {
    while (platform::user::PumpMessages() != 0 || platform::clock::RunPending()) {
    }
}

long long WallMs() {
    return platform::clock::WallMs();
}

// The program as it starts: its folder copied to a temporary one (the skin, the pictures, the emulated
// printer's files), the main form made from its stream and shown on the virtual clock, which moves only
// when the bench moves it.
struct Program {
    fs::path dir;

    Program() {
        dir = fs::temp_directory_path() / ("controlsbench-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const char* sub : {"Arquivos", "Modelos"})
            fs::copy(fs::path(FERRINAX_BIN_DIR) / sub, dir / sub, fs::copy_options::recursive);
        KolvEmu_SetBaseDir(dir.c_str());
        KolvEmu_SetTimeSource(&WallMs);
        KolvEmu_Reset(nullptr);
        app::detail::PastaDoPrograma = dir.string();
        vcl::Application->Initialize();
        vcl::Application->CreateForm(app::FPrincipal);
        app::FPrincipal->Show();
        HandleWaiting();
    }
    ~Program() {
        vcl::DoneApplication();
        app::FPrincipal = nullptr;
        KolvEmu_SetTimeSource(nullptr);
        KolvEmu_SetBaseDir(nullptr);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    app::TFPrincipal* Form() const { return app::FPrincipal; }
};

Program* program = nullptr;

Program& TheProgram() {
    if (!program)
        program = new Program;
    return *program;
}

// The skin data of every skinned control of the form, and of its provider.
std::vector<skin::TsCommonData*> SkinnedLooks(app::TFPrincipal* Form) {
    std::vector<skin::TsCommonData*> looks;
    for (int i = 0; i < Form->ComponentCount(); ++i) {
        vcl::TComponent* c = Form->Components(i);
        if (auto* b = dynamic_cast<skin::TsButton*>(c))
            looks.push_back(b->SkinData());
        else if (auto* bb = dynamic_cast<skin::TsBitBtn*>(c))
            looks.push_back(bb->SkinData());
        else if (auto* panel = dynamic_cast<skin::TsPanel*>(c))
            looks.push_back(panel->SkinData());
        else if (auto* gauge = dynamic_cast<skin::TsGauge*>(c))
            looks.push_back(gauge->SkinData());
        else if (auto* provider = dynamic_cast<skin::TsSkinProvider*>(c))
            looks.push_back(provider->SkinData());
    }
    return looks;
}

// The whole form painted again with every look rebuilt: the provider's and each control's look marked
// stale, the form and all its children invalidated and painted at once.
void FullRepaint(benchmark::State& state) {
    Program& p = TheProgram();
    app::TFPrincipal* form = p.Form();
    if (!form->sSkinManager1->Active()) {
        state.SkipWithError("the program's skin is not active");
        return;
    }
    const std::vector<skin::TsCommonData*> looks = SkinnedLooks(form);
    const HWND wnd = form->Handle();
    const size_t bytes = size_t(form->Width()) * size_t(form->Height()) * 4;
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    bench::Versus(
        state,
        [&] {
            for (skin::TsCommonData* look : looks)
                look->LookStale = true;
            RedrawWindow(wnd, nullptr, nullptr,
                         RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
            HandleWaiting();
        },
        [&] { std::memcpy(to.data(), from.data(), bytes); });
    state.counters["bytes"] = double(bytes);
    state.counters["looks"] = double(looks.size());
    Record(state,
           "main form " + std::to_string(form->Width()) + "x" + std::to_string(form->Height()) +
               ", full repaint",
           5);
}

// The manager's repaint with the current skin (as after a skin change): every control takes the refresh
// command and paints anew; the buttons give their window regions again, which repaints them once more.
void SkinRefresh(benchmark::State& state) {
    Program& p = TheProgram();
    app::TFPrincipal* form = p.Form();
    const size_t bytes = size_t(form->Width()) * size_t(form->Height()) * 4;
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    bench::Versus(
        state,
        [&] {
            form->sSkinManager1->RepaintForms(false);
            HandleWaiting();
        },
        [&] { std::memcpy(to.data(), from.data(), bytes); });
    Record(state, "main form, the manager's RepaintForms", 0);
}

// One tick of the light, timed over the ticks of whole sweeps (each of which paints the gauge); the
// ticks between sweeps, which paint nothing, are passed outside the timing.
void LightTick(benchmark::State& state) {
    Program& p = TheProgram();
    skin::TsGauge* gauge = p.Form()->GMFD;
    gauge->SetProgress(gauge->MinValue() + (gauge->MaxValue() - gauge->MinValue()) * 47 / 100);
    HandleWaiting();
    if (!gauge->LightRunning()) {
        state.SkipWithError("the gauge's light does not run");
        return;
    }
    const int length = gauge->Width();
    const size_t bytes = size_t(gauge->Width()) * size_t(gauge->Height()) * 4;
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    const auto tick = [] { platform::user::AdvanceAndPump(skin::GaugeLightInterval); };
    // Past the end of a sweep, then up to the first tick of the next one.
    const auto toSweepStart = [&] {
        for (int i = 0; i < 1000 && gauge->LightPosition() < length; ++i)
            tick();
        for (int i = 0; i < 1000 && gauge->LightPosition() >= length; ++i)
            tick();
    };
    using Clock = std::chrono::steady_clock;
    std::vector<double> ratios, mine, theirs;
    int ticks = 0;
    for (auto _ : state) {
        for (int pair = 0, n = bench::Pairs(); pair < n; ++pair) {
            toSweepStart();
            ticks = 0;
            const auto start = Clock::now();
            while (gauge->LightPosition() < length) {
                tick();
                ++ticks;
            }
            const double ours = std::chrono::duration<double>(Clock::now() - start).count() / ticks;
            constexpr int kCopies = 2000;
            const auto copyStart = Clock::now();
            for (int i = 0; i < kCopies; ++i) {
                std::memcpy(to.data(), from.data(), bytes);
                benchmark::ClobberMemory();
            }
            const double copy = std::chrono::duration<double>(Clock::now() - copyStart).count() / kCopies;
            ratios.push_back(ours / copy);
            mine.push_back(ours);
            theirs.push_back(copy);
        }
    }
    state.counters["ratio"] = bench::Median(ratios);
    state.counters["ours_us"] = bench::Median(mine) * 1e6;
    state.counters["ref_us"] = bench::Median(theirs) * 1e6;
    state.counters["ticks_a_sweep"] = ticks;
    Record(state,
           "GMFD " + std::to_string(gauge->Width()) + "x" + std::to_string(gauge->Height()) +
               ", one light tick",
           0);
}

BENCHMARK(FullRepaint)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(SkinRefresh)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(LightTick)->Iterations(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    setenv("PLATFORM_DISPLAY", "headless", 0);
    platform::clock::UseVirtualClock(1700000000000LL);
    skin::InitializeSkinUnits();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    delete program;
    program = nullptr;
    std::printf("\n%-48s %8s %8s %10s\n", "our time over memcpy's", "ratio", "ceiling", "ours (us)");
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
