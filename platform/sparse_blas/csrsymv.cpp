#include "csrsymv.hpp"

namespace nsolverb::platform {
namespace {

template <class T>
void upper_symmetric_product(int m, const T* a, const int* ia, const int* ja, const T* x, T* y) {
    for (int i = 0; i < m; ++i) y[i] = T{};
    for (int i = 0; i < m; ++i) {
        const T xi = x[i];
        T sum{};
        for (int p = ia[i] - 1; p < ia[i + 1] - 1; ++p) {
            const int j = ja[p] - 1;
            const T aij = a[p];
            if (j == i) {
                sum += aij * xi;
            } else {
                sum += aij * x[j];
                y[j] += aij * xi;
            }
        }
        y[i] += sum;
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
