// Side-by-side measurement: an operation and a reference doing the same work timed in alternate samples
// (A, B, A, B ...) of about a millisecond; the median of the per-pair ratios ("ratio" = ours / reference)
// goes into the benchmark's counters with both medians, so load from other processes falls on both alike.
// FERRINAX_BENCH_PAIRS sets the number of pairs (31).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline int Pairs() {
    const char* v = std::getenv("FERRINAX_BENCH_PAIRS");
    int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : 31;
}

template <class F> double Seconds(F& f, int64_t times) {
    auto start = Clock::now();
    for (int64_t i = 0; i < times; ++i) {
        f();
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <class A, class B> void Versus(benchmark::State& state, A ours, B reference) {
    // Repetitions per sample so that the slower side takes about a millisecond.
    ours();
    reference();
    double one = std::max(Seconds(ours, 1), Seconds(reference, 1));
    int64_t times = std::clamp<int64_t>(int64_t(1e-3 / std::max(one, 1e-9)), 1, 100000);
    std::vector<double> ratios, mine, theirs;
    for (auto _ : state) {
        for (int i = 0, n = Pairs(); i < n; ++i) {
            double a = Seconds(ours, times), b = Seconds(reference, times);
            ratios.push_back(a / b);
            mine.push_back(a / double(times));
            theirs.push_back(b / double(times));
        }
    }
    state.counters["ratio"] = Median(ratios);
    state.counters["ours_us"] = Median(mine) * 1e6;
    state.counters["ref_us"] = Median(theirs) * 1e6;
}

} // namespace bench
