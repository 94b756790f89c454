#include "csrsymv.hpp"

#include <algorithm>

#include "threads/thread_team.hpp"

namespace nsolverb::platform {
namespace {

// Plain products: the complex one unconjugated, written out so that no library call for the
// infinite/NaN cases of std::complex's operator* sits in the inner loop.
inline double times(double a, double b) { return a * b; }

inline std::complex<double> times(std::complex<double> a, std::complex<double> b) {
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

// Rows first..last-1 of y = A x, A symmetric with its upper triangle stored (any entry (i, j)
// with j != i also stands for (j, i)). One pass over the rows' stored entries: each row's own
// sum is gathered from x, its mirror image is scattered into y where it falls among rows
// first..last-1, into `spill` (zero where untouched) further down; returns the last row of
// `spill` written, or last - 1 when none. Without kSpill (the whole product, first = 0 and
// last = m) every mirror image falls in y and the test for it is compiled out: it costs a
// one-thread product about 12 %. Four partial sums per row break the chain of dependent
// additions, which otherwise bounds the speed well below the memory's.
template <bool kSpill, class T>
int upper_symmetric_rows(int first, int last, const T* a, const int* ia, const int* ja, const T* x,
                         T* y, T* spill) {
    std::fill(y + first, y + last, T{});
    int reach = last - 1;
    for (int i = first; i < last; ++i) {
        const T xi = x[i];
        T s0{}, s1{}, s2{}, s3{};
        int p = ia[i] - 1;
        const int end = ia[i + 1] - 1;
        auto add = [&](int q, T& sum) {
            const int j = ja[q] - 1;
            const T aij = a[q];
            if (j == i) {
                sum += times(aij, xi);
                return;
            }
            sum += times(aij, x[j]);
            if (!kSpill || j < last) {
                y[j] += times(aij, xi);
            } else {
                spill[j] += times(aij, xi);
                reach = std::max(reach, j);
            }
        };
        for (; p + 3 < end; p += 4) {
            add(p, s0);
            add(p + 1, s1);
            add(p + 2, s2);
            add(p + 3, s3);
        }
        for (; p < end; ++p) add(p, s0);
        y[i] += (s0 + s1) + (s2 + s3);
    }
    return reach;
}

// The whole product on one thread.
template <class T>
void upper_symmetric_product(int m, const T* a, const int* ia, const int* ja, const T* x, T* y) {
    if (m > 0) upper_symmetric_rows<false>(0, m, a, ia, ja, x, y, static_cast<T*>(nullptr));
}

}  // namespace

SymmetricProductTeam::SymmetricProductTeam(int n, int threads) {
    if (threads < 2 || n < kTeamRows) return;
    threads_ = threads;
    spill_.assign(static_cast<std::size_t>(threads - 1),
                  std::vector<double>(static_cast<std::size_t>(n), 0.0));
    reach_.assign(static_cast<std::size_t>(threads), 0);
}

void SymmetricProductTeam::multiply(int n, const double* a, const int* ia, const int* ja,
                                    const double* x, double* y) {
    const int entries = n > 0 ? ia[n] - 1 : 0;
    const int threads = std::min(threads_, entries / kEntriesPerThread);
    if (threads < 2 || static_cast<std::size_t>(n) > spill_[0].size()) {
        upper_symmetric_product(n, a, ia, ja, x, y);
        return;
    }
    // thread t's rows: from the first row whose entries start at or after t/threads of them
    std::vector<int>& reach = reach_;
    auto first_row = [&](int t) {
        if (t == threads) return n;
        const long target = static_cast<long>(entries) * t / threads;
        return static_cast<int>(std::lower_bound(ia, ia + n, target + 1) - ia);
    };
    run_parts(threads, [&](int t) {
        const int first = first_row(t), last = first_row(t + 1);
        double* spill = t + 1 < threads ? spill_[static_cast<std::size_t>(t)].data() : nullptr;
        reach[static_cast<std::size_t>(t)] =
            upper_symmetric_rows<true>(first, last, a, ia, ja, x, y, spill);
    });
    for (int t = 0; t + 1 < threads; ++t) {
        double* spill = spill_[static_cast<std::size_t>(t)].data();
        for (int j = first_row(t + 1); j <= reach[static_cast<std::size_t>(t)]; ++j) {
            y[j] += spill[j];
            spill[j] = 0.0;
        }
    }
}

void mkl_dcsrsymv(const char* /*uplo*/, const int* m, const double* a, const int* ia, const int* ja,
                  const double* x, double* y) {
    upper_symmetric_product(*m, a, ia, ja, x, y);
}

void mkl_zcsrsymv(const char* /*uplo*/, const int* m, const std::complex<double>* a, const int* ia,
                  const int* ja, const std::complex<double>* x, std::complex<double>* y) {
    upper_symmetric_product(*m, a, ia, ja, x, y);
}

}  // namespace nsolverb::platform
