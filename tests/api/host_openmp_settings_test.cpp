// A call leaves the host's OpenMP settings and environment as it found them. The library's
// sparse factorizations run OpenMP regions (CHOLMOD's) on the host's thread, inside the host's
// own OpenMP runtime: the calling thread's ICVs (thread count, dynamic adjustment, nesting)
// and the process's environment must come back unchanged, also for calls made from inside a
// host's parallel region, whose threads get what a call alone gets.
#include <gtest/gtest.h>
#include <omp.h>

#include <string>
#include <vector>

#include "arpack_real_call.hpp"
#include "hex_grid.hpp"
#include "nsolverb.h"

extern char** environ;

namespace {

using namespace nsolverb::test;

std::vector<std::string> environment() {
    std::vector<std::string> e;
    for (char** v = environ; *v != nullptr; ++v) e.emplace_back(*v);
    return e;
}

struct OmpSettings {
    int max_threads, dynamic, max_active_levels;
    bool operator==(const OmpSettings&) const = default;
};

OmpSettings omp_settings() {
    return {omp_get_max_threads(), omp_get_dynamic(), omp_get_max_active_levels()};
}

// A 3D pencil whose shift below the spectrum is positive definite (the Cholesky path, with
// its OpenMP regions), and a solve of its stiffness matrix.
struct Job {
    SymmetricPencil pencil;
    Request request{Form::ShiftInvert, 6, 20, 0.0};
};

Job job() {
    const auto p = nsolverb::models::laplace_hex_grid(12, 10, 9);
    return {p};
}

int solve_stiffness(const SymmetricPencil& p) {
    const int nrhs = 1;
    std::vector<double> b(static_cast<std::size_t>(p.n), 1.0), x(b.size());
    int error = 1;
    NIVUpardiso(&p.n, p.K.data(), p.ia.data(), p.ja.data(), &nrhs, b.data(), x.data(), &error);
    return error;
}

TEST(HostOpenMpSettings, CallsLeaveTheHostThreadsOpenMpSettings) {
    const Job j = job();
    const OmpSettings before_test = omp_settings();
    omp_set_num_threads(3);
    omp_set_dynamic(1);
    omp_set_max_active_levels(2);
    const OmpSettings host = omp_settings();
    const auto env = environment();

    const EigenResult alone = solve(j.pencil, j.request);
    EXPECT_EQ(alone.info, 0);
    EXPECT_EQ(alone.error, 0);
    EXPECT_EQ(solve_stiffness(j.pencil), 0);
    EXPECT_EQ(omp_settings(), host);
    EXPECT_EQ(environment(), env);

    // four host threads in a parallel region of the host's, each with settings of its own
    std::vector<EigenResult> inside(4);
    std::vector<char> kept(4, 0);
    omp_set_dynamic(0);
#pragma omp parallel num_threads(4)
    {
        const int t = omp_get_thread_num();
        omp_set_num_threads(2 + t);
        const OmpSettings mine = omp_settings();
        inside[static_cast<std::size_t>(t)] = solve(j.pencil, j.request);
        kept[static_cast<std::size_t>(t)] = omp_settings() == mine;
    }
    for (std::size_t t = 0; t < inside.size(); ++t) {
        EXPECT_TRUE(kept[t]) << "thread " << t;
        EXPECT_EQ(inside[t].info, 0) << "thread " << t;
        EXPECT_EQ(inside[t].error, 0) << "thread " << t;
        ASSERT_EQ(inside[t].d.size(), alone.d.size());
        for (std::size_t k = 0; k < alone.d.size(); ++k)
            EXPECT_NEAR(inside[t].d[k], alone.d[k], 1e-10 * std::abs(alone.d[k])) << t;
    }
    EXPECT_EQ(environment(), env);

    omp_set_num_threads(before_test.max_threads);
    omp_set_dynamic(before_test.dynamic);
    omp_set_max_active_levels(before_test.max_active_levels);
}

}  // namespace
