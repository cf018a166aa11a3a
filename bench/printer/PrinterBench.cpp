// The cost of a library call against the size of the journal: each benchmark runs its command on a
// printer whose journal holds 64 MB of documents and on one holding 1 MB, in the same run, and reports
// the first time as a multiple of the second ("x_1MB"; it must stay at most 1.2). The folders are in
// $TMPDIR: on a disk every call waits for its flush, in /dev/shm the calls' own work shows.
#include "printer/kolvfi32/kolvemu.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string ReadState() {
    int n = KolvEmu_ReadState(nullptr, 0);
    std::string s(size_t(n) + 1, '\0');
    KolvEmu_ReadState(s.data(), n + 1);
    s.resize(size_t(n));
    return s;
}

void Replace(std::string& text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    if (at == std::string::npos)
        std::abort();
    text.replace(at, from.size(), to);
}

// A printer folder whose journal holds about `bytes` of managerial reports of 40 lines each.
fs::path MakePrinter(const std::string& name, int64_t bytes) {
    static const fs::path root = [] {
        fs::path r = fs::temp_directory_path() / ("kolvemu-bench-" + std::to_string(::getpid()));
        fs::create_directories(r);
        std::atexit([] {
            fs::remove_all(fs::temp_directory_path() / ("kolvemu-bench-" + std::to_string(::getpid())));
        });
        return r;
    }();
    fs::path dir = root / name;
    fs::create_directories(dir);
    std::ofstream(dir / "KOLVFI32.ini", std::ios::binary)
        << "[Sistema]\r\nPath=" << dir.string() << "/\r\nStatus=0\r\nPorta=USB\r\n[MFD]\r\nImpressora=1\r\n";
    KolvEmu_SetBaseDir(dir.c_str());
    KolvEmu_Reset("[Counters]\nJournalCapacity=268435456\n");
    std::string state = ReadState();

    std::string docs;
    int64_t kept = 0, count = 0, coo = 123;
    const std::string line(46, 'x');
    while (kept < bytes) {
        ++count;
        ++coo;
        std::string text = "RELATORIO GERENCIAL";
        for (int l = 0; l < 40; ++l) {
            text += "\\x0A" + line;
            kept += int64_t(line.size()) + 2;
        }
        std::string number = std::to_string(count);
        docs += "Doc" + std::string(6 - number.size(), '0') + number + "=" + std::to_string(coo) +
                ",1,100326100000,\"" + text + "\"\r\n";
    }
    Replace(state, "[Journal]\r\nCount=0\r\n", "[Journal]\r\nCount=" + std::to_string(count) + "\r\n" + docs);
    Replace(state, "JournalBytes=0\r\n", "JournalBytes=" + std::to_string(kept) + "\r\n");
    Replace(state, "COO=123\r\n", "COO=" + std::to_string(coo) + "\r\n");
    if (KolvEmu_LoadState(state.data(), int(state.size())) != 0)
        std::abort();
    // The megabytes just written reach the disk now, not while calls are being timed.
    ::sync();
    return dir;
}

const fs::path& Small() {
    static const fs::path dir = MakePrinter("1MB", int64_t(1) << 20);
    return dir;
}
const fs::path& Large() {
    static const fs::path dir = MakePrinter("64MB", int64_t(64) << 20);
    return dir;
}

// Opens the printer in `dir`; opening checks the whole database once, outside what is measured.
template <class Prepare> void Open(const fs::path& dir, Prepare prepare) {
    KolvEmu_SetBaseDir(dir.c_str());
    char version[10];
    Kolvanta_FI_VersaoDll(version);
    prepare();
}

double CpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Seconds taken by `count` calls: elapsed (flushes included) and of the processor.
struct Spent {
    double wall = 1e9, cpu = 1e9;
};
template <class Op> Spent Time(int64_t count, Op call) {
    auto start = std::chrono::steady_clock::now();
    double cpu = CpuSeconds();
    for (int64_t i = 0; i < count; ++i)
        benchmark::DoNotOptimize(call(i));
    return Spent{std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                 CpuSeconds() - cpu};
}

// Runs `call` under the benchmark's timing on the 64 MB printer. Then, for the ratio, blocks of calls
// alternate between the two printers and the fastest block of each is compared: the machine's other
// work only ever adds time.
template <class Prepare, class Op> void Measure(benchmark::State& state, Prepare prepare, Op call) {
    const fs::path& small = Small();
    Open(Large(), prepare);
    int64_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(call(i++));

    const int64_t block = std::max<int64_t>(20, i / 10);
    Spent large, small1;
    for (int round = 0; round < 9; ++round) {
        Open(small, prepare);
        Spent s = Time(block, call);
        Open(Large(), prepare);
        Spent l = Time(block, call);
        small1 = Spent{std::min(small1.wall, s.wall), std::min(small1.cpu, s.cpu)};
        large = Spent{std::min(large.wall, l.wall), std::min(large.cpu, l.cpu)};
    }
    state.counters["ms_64MB"] = large.wall * 1000 / double(block);
    state.counters["ms_1MB"] = small1.wall * 1000 / double(block);
    state.counters["x_1MB"] = large.wall / small1.wall;
    state.counters["cpu_x_1MB"] = large.cpu / small1.cpu;
}

void BM_ProgrammingCommand(benchmark::State& state) {
    Measure(
        state, [] {}, [](int64_t i) { return Kolvanta_FI_EspacoEntreLinhas(int(i % 200)); });
}

void BM_ManagerialReportLine(benchmark::State& state) {
    Measure(
        state, [] { Kolvanta_FI_AbreRelatorioGerencialMFD("1"); },
        [](int64_t) { return Kolvanta_FI_UsaRelatorioGerencialMFD("Uma linha de relatorio gerencial"); });
}

} // namespace

BENCHMARK(BM_ProgrammingCommand)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_ManagerialReportLine)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK_MAIN();
