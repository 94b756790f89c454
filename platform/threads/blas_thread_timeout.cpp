// How long the library's OpenBLAS threads wait for work, spinning, before they sleep.
//
// An OpenBLAS thread that has finished its part of a routine spins (sched_yield) until the next
// one comes, for 2^OPENBLAS_THREAD_TIMEOUT cycles, 2^28 by default: about 0.1 s. Between two
// BLAS calls of the library there is often other work on the library's own threads (the teams
// of the tree-parallel factorization, of the solves across the tree, of the symmetric
// products), and at a BLAS thread count near the number of cores, the spinning threads take
// their cores: on the 280k elastic cantilever at 15 threads, an eigen-solution takes 7.4 s
// with 2^18 cycles (about 0.1 ms) against 7.95 s with 2^28, and at 35k, 15 threads are no
// longer slower than 4.
//
// OpenBLAS reads the setting when it starts its threads (blas_thread_init, at load and when the
// library restarts them: memory/blas_workspace.hpp) through openblas_thread_timeout(), the
// environment's value read at load or 0. The library is linked with
// --wrap=openblas_thread_timeout (CMakeLists.txt): its own copy of OpenBLAS asks here, and gets
// the host's setting when the environment has one, else 2^18. The host's own OpenBLAS, if it
// has one, is not touched.
extern "C" {

int __real_openblas_thread_timeout(void);

__attribute__((visibility("hidden"))) int __wrap_openblas_thread_timeout(void) {
    constexpr int kSpinCyclesLog2 = 18;
    const int host = __real_openblas_thread_timeout();
    return host > 0 ? host : kSpinCyclesLog2;
}
}
