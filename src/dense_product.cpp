// matrixmatrix: C := alpha * op(A) * op(B) + C by one dgemm on the host's arrays, or by plain
// loops when the BLAS cannot have its work buffer (there is no status to say so).
#include "dense/plain_product.hpp"
#include "fortran/routines.hpp"
#include "frame/guard.hpp"
#include "memory/blas_workspace.hpp"
#include "nsolverb.h"

namespace nsolverb {
namespace {

void dense_product(int transA, int transB, int m, int n, int k, double alpha, const double* A,
                   const double* B, double* C) {
    // Row counts as stored; a 0 goes to dgemm as it is, whose own check then speaks.
    const int lda = transA != 0 ? k : m;
    const int ldb = transB != 0 ? n : k;
    const int ldc = m;
    const platform::BlasWorkspace blas;
    if (!blas.ready()) {
        dense::plain_product(transA != 0, transB != 0, m, n, k, alpha, A, lda, B, ldb, C, ldc);
        return;
    }
    const double beta = 1.0;  // the product is added to what C holds
    fortran::dgemm(transA != 0 ? 'T' : 'N', transB != 0 ? 'T' : 'N', m, n, k, alpha, A, lda, B, ldb,
                   beta, C, ldc);
}

}  // namespace
}  // namespace nsolverb

extern "C" NSOLVERB_API void matrixmatrix(const int* transA, const int* transB, const int* m,
                                          const int* n, const int* k, const double* alpha,
                                          const double* A, const double* B, double* C) {
    const nsolverb::HostCallScope scope;
    nsolverb::dense_product(*transA, *transB, *m, *n, *k, *alpha, A, B, C);
}
