// The thread count of the library's OpenBLAS, and the phases that run it with one thread.
//
// OpenBLAS 0.3.21 (pthreads) has one thread count for the whole process, blas_cpu_number: every
// level-2/3 routine and LAPACK driver reads it when it is called and splits its work over that
// many threads. There is no per-call or per-thread setting (openblas_set_num_threads_local came
// in 0.3.27), and its single-threaded drivers (dgemm_nn, dpotrf_L_single, ...) can only be
// called with its internal argument block and buffer layout, which differ between versions and
// CPU kernels. A team of threads that each call the BLAS (the tree-parallel factorization's
// subtrees) must therefore set that count to one for as long as the team runs: with the
// host's count, every call of every team thread would queue its pieces on the same few BLAS
// threads.
//
// The count is the host's setting (OPENBLAS_NUM_THREADS, read by the library's own copy when it
// is loaded; a host's openblas_set_num_threads acts on the host's copy only) everywhere else,
// and the library is the only one to change it. Phases of two modes share it:
//   kOneThread   the count is 1 (a team's phase, each of its threads a BLAS caller);
//   kAllThreads  the count is the host's, and stays so until the phase ends.
// Phases of one mode run together, any number of them; a phase of the other mode waits until
// they have all ended (and, once it waits, no new phase of the running mode starts, so neither
// mode waits for ever). The first kOneThread phase sets the count to 1 and the last one to end
// sets the host's count again, under one lock: whatever the interleaving of concurrent calls,
// the count is the host's whenever no kOneThread phase runs, and so when every call returns.
// A BLAS computation that holds kAllThreads for its length therefore runs at the host's count
// from start to end, and its result depends on the matrix and that count only, however many
// other calls run beside it. The sparse Cholesky's factorizations and solves do so; a call
// of the library that holds no phase (a dense solve, ARPACK's own work) may run some of its
// BLAS calls with one thread while another call's team runs: slower, and correct.
//
// Phases do not nest: a thread holds at most one at a time.
#pragma once

namespace nsolverb::platform {

// The host's BLAS thread count, as the library's calls get it outside kOneThread phases (never
// the 1 of a phase that runs on another thread).
int blas_threads() noexcept;

class BlasThreadPhase {
public:
    enum class Mode { kOneThread, kAllThreads };
    explicit BlasThreadPhase(Mode mode) noexcept;
    ~BlasThreadPhase();
    BlasThreadPhase(const BlasThreadPhase&) = delete;
    BlasThreadPhase& operator=(const BlasThreadPhase&) = delete;

private:
    Mode mode_;
};

}  // namespace nsolverb::platform
