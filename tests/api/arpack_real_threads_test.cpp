// Host threads that call the sparse real eigen-solutions at the same time get what each call
// gets alone. ARPACK keeps its iteration state inside the library, so overlapping iterations
// would corrupt each other; the results would then be far off, not merely perturbed.
#include <gtest/gtest.h>

#include <thread>

#include "arpack_real_call.hpp"

namespace {

using namespace nsolverb::test;

struct Job {
    SymmetricPencil pencil;
    Request request;
};

// Eight different problems, both forms, different orders and shifts.
std::vector<Job> jobs() {
    std::vector<Job> j;
    for (int t = 0; t < 8; ++t) {
        const int n = 150 + 23 * t;
        const Form form = t % 2 == 0 ? Form::ShiftInvert : Form::Buckling;
        const double sigma = 0.5 * (fe1d_eigenvalue(n, 1 + t) + fe1d_eigenvalue(n, 2 + t));
        j.push_back({fe1d_pencil(n), Request(form, 5, 18, sigma)});
    }
    return j;
}

TEST(SparseRealEigenThreads, ConcurrentCallsGetTheirOwnResults) {
    const auto work = jobs();
    std::vector<EigenResult> alone;
    for (const auto& w : work) alone.push_back(solve(w.pencil, w.request));

    const int rounds = 3;
    std::vector<std::vector<EigenResult>> together(work.size());
    {
        std::vector<std::jthread> threads;
        for (std::size_t t = 0; t < work.size(); ++t)
            threads.emplace_back([&, t] {
                for (int r = 0; r < rounds; ++r)
                    together[t].push_back(solve(work[t].pencil, work[t].request));
            });
    }
    for (std::size_t t = 0; t < work.size(); ++t) {
        ASSERT_EQ(alone[t].info, 0);
        ASSERT_EQ(alone[t].error, 0);
        const auto expected = sorted(alone[t].d);
        for (const auto& r : together[t]) {
            SCOPED_TRACE("problem " + std::to_string(t));
            ASSERT_EQ(r.info, 0);
            ASSERT_EQ(r.error, 0);
            // ARPACK's start vector changes from call to call: equal to rounding, not bitwise
            const auto got = sorted(r.d);
            for (std::size_t k = 0; k < got.size(); ++k)
                EXPECT_NEAR(got[k], expected[k], 1e-9 * std::abs(expected[k]));
            for (int j = 0; j < static_cast<int>(r.d.size()); ++j)
                EXPECT_LT(scaled_residual(work[t].pencil, r, j), 1e-11);
        }
    }
}

}  // namespace
