// C := alpha * op(A) * op(B) + C without the BLAS, for when the BLAS cannot have its work
// buffer (memory/blas_workspace.hpp): the same result as dgemm with beta = 1, computed by
// plain loops that take no memory. Sizes that dgemm's own check refuses leave C unchanged.
#pragma once

namespace nsolverb::dense {

void plain_product(bool transA, bool transB, int m, int n, int k, double alpha, const double* A,
                   int lda, const double* B, int ldb, double* C, int ldc);

}  // namespace nsolverb::dense
