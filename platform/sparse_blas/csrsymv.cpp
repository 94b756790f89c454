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

// One stored entry (i, j) of row i: its share of y(i) goes into the row's partial sum; an
// off-diagonal entry also stands for (j, i) and adds a(i,j) x(i) to y(j).
template <class T>
inline void entry(int i, int j, T aij, T xi, const T* x, T* y, T& sum) {
    if (j == i) {
        sum += times(aij, xi);
    } else {
        sum += times(aij, x[j]);
        y[j] += times(aij, xi);
    }
}

// y = A x, A symmetric with its upper triangle stored (any entry (i, j) with j != i also stands
// for (j, i)). One pass over the stored entries, row by row: the row's own sum is gathered from
// x, its mirror image is scattered into y. Four partial sums per row break the chain of
// dependent additions, which otherwise bounds the speed well below the memory's.
template <class T>
void upper_symmetric_product(int m, const T* a, const int* ia, const int* ja, const T* x, T* y) {
    if (m <= 0) return;
    std::fill_n(y, m, T{});
    for (int i = 0; i < m; ++i) {
        const T xi = x[i];
        T s0{}, s1{}, s2{}, s3{};
        int p = ia[i] - 1;
        const int end = ia[i + 1] - 1;
        for (; p + 3 < end; p += 4) {
            entry(i, ja[p] - 1, a[p], xi, x, y, s0);
            entry(i, ja[p + 1] - 1, a[p + 1], xi, x, y, s1);
            entry(i, ja[p + 2] - 1, a[p + 2], xi, x, y, s2);
            entry(i, ja[p + 3] - 1, a[p + 3], xi, x, y, s3);
        }
        for (; p < end; ++p) entry(i, ja[p] - 1, a[p], xi, x, y, s0);
        y[i] += (s0 + s1) + (s2 + s3);
    }
}

// Rows first..last-1 of the same product on one of a team's threads: y(first..last-1) are its
// own, mirror images further down go to `spill` (zero where untouched); returns the last row
// of `spill` it wrote, or last - 1 when none.
int upper_symmetric_rows(int first, int last, const double* a, const int* ia, const int* ja,
                         const double* x, double* y, double* spill) {
    std::fill(y + first, y + last, 0.0);
    int reach = last - 1;
    for (int i = first; i < last; ++i) {
        const double xi = x[i];
        double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
        int p = ia[i] - 1;
        const int end = ia[i + 1] - 1;
        auto add = [&](int q, double& sum) {
            const int j = ja[q] - 1;
            const double aij = a[q];
            if (j == i) {
                sum += aij * xi;
                return;
            }
            sum += aij * x[j];
            if (j < last) {
                y[j] += aij * xi;
            } else {
                spill[j] += aij * xi;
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
            upper_symmetric_rows(first, last, a, ia, ja, x, y, spill);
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
