// The whole main form painted again (background picture, skinned panels, buttons and texts, with the
// program's real fonts) against one memcpy of the form's pixels, side by side (Versus.h). The form runs
// headless from a temporary copy of the program folder (FERRINAX_BIN_DIR, else the build's bin folder)
// with the emulated printer, as the program's own tests run it.
#include "app/UFerrinax2.h"
#include "bench/gdi/Versus.h"
#include "platform/win32/win32.h"
#include "printer/kolvfi32/kolvemu.h"
#include "skin/core/acStartup.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path ProgramFolder() {
    if (const char* bin = std::getenv("FERRINAX_BIN_DIR"))
        return bin;
    return fs::read_symlink("/proc/self/exe").parent_path() / ".." / ".." / "bin";
}

void HandleWaiting() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

void BM_MainFormRepaint_vs_memcpy(benchmark::State& state) {
    fs::path dir = fs::temp_directory_path() / ("ferrinax2-bench-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path bin = ProgramFolder();
    for (const char* sub : {"Arquivos", "Modelos"})
        fs::copy(bin / sub, dir / sub, fs::copy_options::recursive);
    fs::copy_file(bin / "Registra.bat", dir / "Registra.bat");
    KolvEmu_SetBaseDir(dir.c_str());
    KolvEmu_Reset(nullptr);
    app::detail::PastaDoPrograma = dir.string();

    skin::InitializeSkinUnits();
    vcl::Application->Initialize();
    vcl::Application->CreateForm(app::FPrincipal);
    app::FPrincipal->Show();
    HandleWaiting();
    HWND form = app::FPrincipal->Handle();
    RECT r;
    GetWindowRect(form, &r);
    size_t bytes = size_t(r.right - r.left) * size_t(r.bottom - r.top) * 4;
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    bench::Versus(
        state,
        [&] {
            RedrawWindow(form, nullptr, nullptr,
                         RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        },
        [&] { std::memcpy(to.data(), from.data(), bytes); });
    state.counters["pixels"] = double(bytes / 4);

    vcl::DoneApplication();
    skin::FinalizeSkinUnits();
    KolvEmu_SetBaseDir(nullptr);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace

BENCHMARK(BM_MainFormRepaint_vs_memcpy)->Iterations(1);

int main(int argc, char** argv) {
    setenv("PLATFORM_DISPLAY", "headless", 1); // painting only: nothing shown, no desktop needed
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
