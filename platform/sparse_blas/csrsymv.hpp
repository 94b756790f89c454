// y = A x for a symmetric (or complex symmetric, unconjugated) matrix stored as its upper
// triangle in one-based CSR, as mkl_dcsrsymv / mkl_zcsrsymv do with uplo "U". Reads x and the
// rows' stored entries, writes the m values of y and nothing else. The pattern is trusted:
// callers check it once (pardiso_chkmatrix) before the first product.
#pragma once

#include <complex>
#include <vector>

#include "threads/blas_threads.hpp"

namespace nsolverb::platform {

void mkl_dcsrsymv(const char* uplo, const int* m, const double* a, const int* ia, const int* ja,
                  const double* x, double* y);

void mkl_zcsrsymv(const char* uplo, const int* m, const std::complex<double>* a, const int* ia,
                  const int* ja, const std::complex<double>* x, std::complex<double>* y);

// The real product on the library's threads (as many as the BLAS has, threads/blas_threads.hpp)
// for the many products of one matrix order: the rows are split between a team
// (threads/thread_team.hpp) by stored entries; each thread gathers its rows' sums and scatters
// their mirror images into y where they fall among its own rows, into a spill vector of its
// own elsewhere (further down, the upper triangle being stored), and the spill vectors are
// added to y afterwards in thread order. A thread takes at least kEntriesPerThread of the
// stored entries (starting a thread costs about as much as a product of a few tens of
// thousands), so a small matrix runs on fewer threads, and one below 2 kEntriesPerThread, or
// of an order below kTeamRows, on one thread alone. Every sum is made in an order fixed by the
// pattern and the thread count, so the result depends on those only.
class SymmetricProductTeam {
public:
    static constexpr int kTeamRows = 20000;
    static constexpr int kEntriesPerThread = 250000;

    // For matrices of order n (any value; n < kTeamRows takes no room) on `threads` threads.
    // Throws std::bad_alloc.
    explicit SymmetricProductTeam(int n, int threads = blas_threads());

    // y = A x, as mkl_dcsrsymv.
    void multiply(int n, const double* a, const int* ia, const int* ja, const double* x, double* y);

private:
    int threads_ = 1;
    std::vector<std::vector<double>> spill_;  // per thread but the last, n values, zero
    std::vector<int> reach_;                  // per thread: the last row its spill touched
};

}  // namespace nsolverb::platform
