/*
 * Adds alpha * op(A) * op(B) to C with three plain loops and no BLAS call, so it runs wholly on
 * the calling thread, whatever the BLAS thread count.
 */
#include "plain_product.hpp"

#include <cstddef>

namespace nsolverb::dense {
namespace {

// X(row, col) of a column-major array with leading dimension ld.
std::size_t at(int ld, int row, int col) {
    // Widened before multiplying: column 50000 with ld 50000 starts at 2.5e9, beyond a 32-bit int.
    return static_cast<std::size_t>(row) +
           static_cast<std::size_t>(col) * static_cast<std::size_t>(ld);
}

}  // namespace

void plain_product(bool transA, bool transB, int m, int n, int k, double alpha, const double* A,
                   int lda, const double* B, int ldb, double* C, int ldc) {
    const int rows_a = transA ? k : m, rows_b = transB ? n : k;
    if (m < 0 || n < 0 || k < 0) return;
    // Each leading dimension must cover the stored rows, k instead of m for a transposed A;
    // otherwise C is left untouched and nothing is reported.
    if (lda < 1 || lda < rows_a || ldb < 1 || ldb < rows_b || ldc < 1 || ldc < m) return;
    if (m == 0 || n == 0 || k == 0 || alpha == 0.0) return;  // dgemm's quick return (beta = 1)
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < m; ++i) {
            double sum = 0.0;
            for (int l = 0; l < k; ++l)
                sum += (transA ? A[at(lda, l, i)] : A[at(lda, i, l)]) *
                       (transB ? B[at(ldb, j, l)] : B[at(ldb, l, j)]);
            C[at(ldc, i, j)] += alpha * sum;
        }
}

}  // namespace nsolverb::dense
