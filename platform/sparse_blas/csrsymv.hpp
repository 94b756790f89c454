// y = A x for a symmetric (or complex symmetric, unconjugated) matrix stored as its upper
// triangle in one-based CSR, as mkl_dcsrsymv / mkl_zcsrsymv do with uplo "U". Reads x and the
// rows' stored entries, writes the m values of y and nothing else. The pattern is trusted:
// callers check it once (pardiso_chkmatrix) before the first product.
#pragma once

#include <complex>

namespace nsolverb::platform {

void mkl_dcsrsymv(const char* uplo, const int* m, const double* a, const int* ia, const int* ja,
                  const double* x, double* y);

void mkl_zcsrsymv(const char* uplo, const int* m, const std::complex<double>* a, const int* ia,
                  const int* ja, const std::complex<double>* x, std::complex<double>* y);

}  // namespace nsolverb::platform
