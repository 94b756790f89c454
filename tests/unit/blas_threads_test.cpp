// The phases that share the BLAS's thread count: many threads at once, of both modes, each
// sees the count its mode promises for as long as its phase lasts, and the host's count is
// back when the last phase ends.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "threads/blas_threads.hpp"

extern "C" int openblas_get_num_threads(void);
extern "C" void openblas_set_num_threads(int);

namespace {

using nsolverb::platform::blas_threads;
using nsolverb::platform::BlasThreadPhase;

TEST(BlasThreadPhase, EachModeKeepsItsCountWhileItRunsAndTheHostsCountComesBack) {
    const int before = openblas_get_num_threads();
    if (before == 1) openblas_set_num_threads(3);  // a count that one differs from
    const int host = openblas_get_num_threads();
    constexpr int kThreads = 8, kRounds = 300;
    std::atomic<int> wrong{0}, one_thread_phases{0}, all_thread_phases{0};
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                for (int r = 0; r < kRounds; ++r) {
                    const bool one = (r + t) % 3 == 0;
                    const BlasThreadPhase phase(one ? BlasThreadPhase::Mode::kOneThread
                                                    : BlasThreadPhase::Mode::kAllThreads);
                    ++(one ? one_thread_phases : all_thread_phases);
                    const int expected = one ? 1 : host;
                    for (int k = 0; k < 3; ++k) {
                        if (openblas_get_num_threads() != expected || blas_threads() != host)
                            ++wrong;
                        std::this_thread::yield();
                    }
                }
            });
    }
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(one_thread_phases.load() + all_thread_phases.load(), kThreads * kRounds);
    EXPECT_EQ(openblas_get_num_threads(), host);
    EXPECT_EQ(blas_threads(), host);
    if (before == 1) openblas_set_num_threads(1);
}

}  // namespace
