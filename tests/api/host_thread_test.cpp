// The host's thread stays the host's: a cancellation aimed at a thread inside a call (here an
// out-of-core factorization, whose file reads and writes are cancellation points) takes effect
// only when the call has returned, with the thread's own cancel state back, the result
// complete and no file left behind.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "hex_grid.hpp"
#include "nsolverb.h"
#include "pardiso/out_of_core.hpp"
#include "ooc_folder.hpp"
#include "sparse_products.hpp"

namespace {

using Clock = std::chrono::steady_clock;

struct Job {
    const nsolverb::models::SymmetricPencil* p = nullptr;
    std::vector<double> a, b, x;
    std::atomic<bool> entered{false};
    Clock::time_point returned;
    int error = 4242;
    int cancel_state_after = -1;
    bool ran_past_cancellation_point = false;
};

void* solve_then_reach_a_cancellation_point(void* arg) {
    auto& job = *static_cast<Job*>(arg);
    const int nrhs = 1;
    job.entered = true;
    NIVUpardiso(&job.p->n, job.a.data(), job.p->ia.data(), job.p->ja.data(), &nrhs, job.b.data(),
                job.x.data(), &job.error);
    job.returned = Clock::now();
    int state = -1;
    pthread_setcancelstate(PTHREAD_CANCEL_ENABLE, &state);  // reads the state back
    job.cancel_state_after = state;
    pthread_testcancel();
    job.ran_past_cancellation_point = true;
    return nullptr;
}

TEST(HostThread, CancellationDuringAnOutOfCoreSolveActsWhenTheCallHasReturned) {
#ifdef __SANITIZE_ADDRESS__
    // AddressSanitizer's runtime reports a stack-buffer-underflow of its own when a thread
    // ends by cancellation (the unwound frames stay poisoned); the Release build runs this.
    GTEST_SKIP() << "thread cancellation under AddressSanitizer";
#endif
    const nsolverb::test::OocFolder folder;
    const nsolverb::test::ScopedEnv in_files(nsolverb::platform::kOocMaxCoreSizeVariable, "1");
    const auto p = nsolverb::models::laplace_hex_grid(28, 28, 28);
    Job job;
    job.p = &p;
    for (std::size_t k = 0; k < p.K.size(); ++k) job.a.push_back(p.K[k] - 30.0 * p.M[k]);
    job.b.assign(static_cast<std::size_t>(p.n), 1.0);
    job.x.assign(job.b.size(), 0.0);

    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, nullptr, solve_then_reach_a_cancellation_point, &job), 0);
    while (!job.entered) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto cancelled = Clock::now();
    ASSERT_EQ(pthread_cancel(thread), 0);
    void* result = nullptr;
    ASSERT_EQ(pthread_join(thread, &result), 0);

    EXPECT_EQ(result, PTHREAD_CANCELED);
    EXPECT_LT(cancelled, job.returned) << "the fixture must cancel while the call runs";
    EXPECT_EQ(job.cancel_state_after, PTHREAD_CANCEL_ENABLE);
    EXPECT_FALSE(job.ran_past_cancellation_point);
    EXPECT_EQ(job.error, 0);
    const auto y = nsolverb::test::upper_symmetric_multiply(p.n, p.ia, p.ja, job.a, job.x.data());
    EXPECT_LT(nsolverb::test::relative_residual(
                  y, job.b.data(), nsolverb::test::upper_symmetric_norm_inf(p.n, p.ia, p.ja, job.a),
                  job.x.data()),
              1e-13);
    EXPECT_TRUE(folder.empty());
}

}  // namespace
