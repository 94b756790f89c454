#include "csrsymv.hpp"

#include <algorithm>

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

}  // namespace

void mkl_dcsrsymv(const char* /*uplo*/, const int* m, const double* a, const int* ia,
                  const int* ja, const double* x, double* y) {
    upper_symmetric_product(*m, a, ia, ja, x, y);
}

void mkl_zcsrsymv(const char* /*uplo*/, const int* m, const std::complex<double>* a,
                  const int* ia, const int* ja, const std::complex<double>* x,
                  std::complex<double>* y) {
    upper_symmetric_product(*m, a, ia, ja, x, y);
}

}  // namespace nsolverb::platform
