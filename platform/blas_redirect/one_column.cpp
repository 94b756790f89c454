// The library's BLAS calls with a single column (or row) of right-hand sides, redirected to
// the matrix-vector routines. MUMPS's solve calls dgemm and dtrsm with one column; OpenBLAS
// then packs the whole panel for a product that reads it once, which costs more than the
// product itself. dgemv and dtrsv read the panel in place, at the speed of memory.
//
// The library is linked with --wrap=dgemm_ --wrap=dtrsm_ (CMakeLists.txt): every call to
// those two inside libNSolverB.so, from MUMPS, CHOLMOD, LAPACK or the library's own code,
// comes here first; __real_dgemm_ and __real_dtrsm_ are OpenBLAS's, used for everything else.
// Nothing is exported: the host's BLAS is not touched.
#include "fortran/fortran.hpp"

extern "C" {

void __real_dgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k,
                   const double* alpha, const double* a, const int* lda, const double* b,
                   const int* ldb, const double* beta, double* c, const int* ldc, fchar_len,
                   fchar_len);
void __real_dtrsm_(const char* side, const char* uplo, const char* transa, const char* diag,
                   const int* m, const int* n, const double* alpha, const double* a, const int* lda,
                   double* b, const int* ldb, fchar_len, fchar_len, fchar_len, fchar_len);

}  // extern "C"

namespace {

bool transposed(const char* t) { return *t != 'N' && *t != 'n'; }

}  // namespace

extern "C" {

// C = alpha op(A) op(B) + beta C, C m x n.
__attribute__((visibility("hidden"))) void __wrap_dgemm_(
    const char* transa, const char* transb, const int* m, const int* n, const int* k,
    const double* alpha, const double* a, const int* lda, const double* b, const int* ldb,
    const double* beta, double* c, const int* ldc, fchar_len la, fchar_len lb) {
    const int one = 1;
    if (*n == 1 && *m > 1 && *k > 0) {
        // c = alpha op(A) b + beta c; b is B's column (stride 1) or row (stride ldb)
        const int incb = transposed(transb) ? *ldb : 1;
        if (transposed(transa))
            dgemv_("T", k, m, alpha, a, lda, b, &incb, beta, c, &one, 1);
        else
            dgemv_("N", m, k, alpha, a, lda, b, &incb, beta, c, &one, 1);
        return;
    }
    if (*m == 1 && *n > 1 && *k > 0) {
        // c^T = alpha op(B)^T a^T + beta c^T; a is A's row (stride lda) or column (stride 1),
        // c a row of stride ldc
        const int inca = transposed(transa) ? 1 : *lda;
        if (transposed(transb))
            dgemv_("N", n, k, alpha, b, ldb, a, &inca, beta, c, ldc, 1);
        else
            dgemv_("T", k, n, alpha, b, ldb, a, &inca, beta, c, ldc, 1);
        return;
    }
    __real_dgemm_(transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc, la, lb);
}

// B = alpha inv(op(A)) B (side L, B m x n) or alpha B inv(op(A)) (side R).
__attribute__((visibility("hidden"))) void __wrap_dtrsm_(
    const char* side, const char* uplo, const char* transa, const char* diag, const int* m,
    const int* n, const double* alpha, const double* a, const int* lda, double* b, const int* ldb,
    fchar_len ls, fchar_len lu, fchar_len lt, fchar_len ld) {
    const bool left = *side == 'L' || *side == 'l';
    const int count = left ? *m : *n;  // the order of A
    const int columns = left ? *n : *m;
    if (columns == 1 && count > 1 && *alpha == 1.0) {
        if (left) {
            // one column of B, stride 1
            const int one = 1;
            dtrsv_(uplo, transa, diag, m, a, lda, b, &one, 1, 1, 1);
        } else {
            // one row of B, stride ldb: b op(A) = x^T  <=>  op(A)^T b^T = x
            dtrsv_(uplo, transposed(transa) ? "N" : "T", diag, n, a, lda, b, ldb, 1, 1, 1);
        }
        return;
    }
    __real_dtrsm_(side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb, ls, lu, lt, ld);
}

}  // extern "C"
