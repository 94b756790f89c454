// Wall-clock timing for the benchmarks.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace nsolverb::bench {

// Seconds since an arbitrary start.
inline double now() {
    using clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

// The least of `runs` runs; `run` returns the seconds of its timed part.
template <class F>
double best_of(int runs, F&& run) {
    double best = 1e300;
    for (int r = 0; r < runs; ++r) best = std::min(best, run());
    return best;
}

template <class F>
double best_of_three(F&& run) {
    return best_of(3, run);
}

// The least of `runs` runs of `work`, each timed whole.
template <class F>
double best_of_runs(int runs, F&& work) {
    return best_of(runs, [&] {
        const double start = now();
        work();
        return now() - start;
    });
}

template <class F>
double best_of_three_runs(F&& work) {
    return best_of_runs(3, work);
}

}  // namespace nsolverb::bench
