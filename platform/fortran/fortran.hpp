// The Fortran boundary: the BLAS, LAPACK and ARPACK routines the library calls, declared from
// their published interfaces (OpenBLAS and arpack-ng, gfortran calling convention). Every
// argument is an address; each CHARACTER argument adds a hidden length after the last
// regular argument, in the order of the character arguments. Routines take `const` where they
// only read.
#pragma once

#include <complex>
#include <cstddef>

namespace nsolverb::fortran {
using fchar_len = std::size_t;  // gfortran >= 8 passes hidden lengths as size_t
using zcomplex = std::complex<double>;
}  // namespace nsolverb::fortran

extern "C" {
using nsolverb::fortran::fchar_len;
using nsolverb::fortran::zcomplex;

// ---- BLAS
void dgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k,
            const double* alpha, const double* a, const int* lda, const double* b, const int* ldb,
            const double* beta, double* c, const int* ldc, fchar_len, fchar_len);
// `y` is read and written: the routine forms alpha*op(A)*x + beta*y in place, and the dimensions
// `m` and `n` are those of A before `trans` applies.
void dgemv_(const char* trans, const int* m, const int* n, const double* alpha, const double* a,
            const int* lda, const double* x, const int* incx, const double* beta, double* y,
            const int* incy, fchar_len);
// `x` holds the right-hand side on entry and the solution on return. There is no `info`: a zero on
// the diagonal is not reported, so the caller must rule it out.
void dtrsv_(const char* uplo, const char* trans, const char* diag, const int* n, const double* a,
            const int* lda, double* x, const int* incx, fchar_len, fchar_len, fchar_len);
// Only the triangle of `c` named by `uplo` is updated; code that needs the full symmetric matrix
// must mirror it afterwards.
void dsyrk_(const char* uplo, const char* trans, const int* n, const int* k, const double* alpha,
            const double* a, const int* lda, const double* beta, double* c, const int* ldc,
            fchar_len, fchar_len);
// The solution overwrites `b`. The four switches need four trailing lengths, in the order side,
// uplo, transa, diag.
void dtrsm_(const char* side, const char* uplo, const char* transa, const char* diag, const int* m,
            const int* n, const double* alpha, const double* a, const int* lda, double* b,
            const int* ldb, fchar_len, fchar_len, fchar_len, fchar_len);
// `ap` is one triangle packed column by column, n(n+1)/2 entries (6 for n = 3), which is why no
// leading dimension is passed.
void dspmv_(const char* uplo, const int* n, const double* alpha, const double* ap, const double* x,
            const int* incx, const double* beta, double* y, const int* incy, fchar_len);

// ---- LAPACK
void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);
// Takes `a` and `ipiv` as dgetrf_ left them; the pivot indices are one-based and must not be
// shifted in between.
void dgetrs_(const char* trans, const int* n, const int* nrhs, const double* a, const int* lda,
             const int* ipiv, double* b, const int* ldb, int* info, fchar_len);
// A positive `info` is the order of the leading minor that is not positive definite; the factor is
// then incomplete and must not be used to solve.
void dpotrf_(const char* uplo, const int* n, double* a, const int* lda, int* info, fchar_len);
// Packed counterpart of dpotrf_: the factor overwrites the matrix in `ap`, so a caller that needs
// the matrix later keeps a copy.
void dpptrf_(const char* uplo, const int* n, double* ap, int* info, fchar_len);
// `uplo` must be the one given to dpptrf_, since nothing in `ap` tells which triangle it holds.
void dpptrs_(const char* uplo, const int* n, const int* nrhs, const double* ap, double* b,
             const int* ldb, int* info, fchar_len);
// For symmetric matrices that may be indefinite. `ipiv` records block sizes as well as
// interchanges: negative entries mark 2-by-2 pivot blocks.
void dsptrf_(const char* uplo, const int* n, double* ap, int* ipiv, int* info, fchar_len);
// Needs both `ap` and `ipiv` unchanged from dsptrf_, signs included.
void dsptrs_(const char* uplo, const int* n, const int* nrhs, const double* ap, const int* ipiv,
             double* b, const int* ldb, int* info, fchar_len);
// Copies a packed triangle into rectangular full packed form: the same n(n+1)/2 entries in another
// order, so `arf` must be a separate array.
void dtpttf_(const char* transr, const char* uplo, const int* n, const double* ap, double* arf,
             int* info, fchar_len, fchar_len);
// `transr` and `uplo` must describe the layout that dtpttf_ produced.
void dpftrf_(const char* transr, const char* uplo, const int* n, double* a, int* info, fchar_len,
             fchar_len);
// Solves with the factor from dpftrf_, under the same `transr` and `uplo`; `b` is overwritten.
void dpftrs_(const char* transr, const char* uplo, const int* n, const int* nrhs, const double* a,
             double* b, const int* ldb, int* info, fchar_len, fchar_len);
// Both matrices are destroyed: `bp` comes back as a Cholesky factor. An `info` above n means that
// B is not positive definite.
void dspgvx_(const int* itype, const char* jobz, const char* range, const char* uplo, const int* n,
             double* ap, double* bp, const double* vl, const double* vu, const int* il,
             const int* iu, const double* abstol, int* m, double* w, double* z, const int* ldz,
             double* work, int* iwork, int* ifail, int* info, fchar_len, fchar_len, fchar_len);
// The eigenvalues in `w` stay real for a Hermitian problem. The extra real workspace `rwork` sits
// between `work` and `iwork`, unlike in dspgvx_.
void zhpgvx_(const int* itype, const char* jobz, const char* range, const char* uplo, const int* n,
             zcomplex* ap, zcomplex* bp, const double* vl, const double* vu, const int* il,
             const int* iu, const double* abstol, int* m, double* w, zcomplex* z, const int* ldz,
             zcomplex* work, double* rwork, int* iwork, int* ifail, int* info, fchar_len, fchar_len,
             fchar_len);
// A function, not a subroutine: the result is returned by value.
double dlamch_(const char* cmach, fchar_len);

// ---- ARPACK (arpack-ng, 32-bit integers; LOGICAL is a 4-byte integer)
void dsaupd_(int* ido, const char* bmat, const int* n, const char* which, const int* nev,
             double* tol, double* resid, const int* ncv, double* v, const int* ldv, int* iparam,
             int* ipntr, double* workd, double* workl, const int* lworkl, int* info, fchar_len,
             fchar_len);
// Called once dsaupd_ has finished, with the arguments from `bmat` on as that routine left them.
// `select` is a LOGICAL array, hence int.
void dseupd_(const int* rvec, const char* howmny, int* select, double* d, double* z, const int* ldz,
             const double* sigma, const char* bmat, const int* n, const char* which, const int* nev,
             double* tol, double* resid, const int* ncv, double* v, const int* ldv, int* iparam,
             int* ipntr, double* workd, double* workl, const int* lworkl, int* info, fchar_len,
             fchar_len, fchar_len);
// `rwork` comes between `lworkl` and `info`, where dsaupd_ has nothing; `tol` stays real although
// the vectors are complex.
void znaupd_(int* ido, const char* bmat, const int* n, const char* which, const int* nev,
             double* tol, zcomplex* resid, const int* ncv, zcomplex* v, const int* ldv, int* iparam,
             int* ipntr, zcomplex* workd, zcomplex* workl, const int* lworkl, double* rwork,
             int* info, fchar_len, fchar_len);
// Beside the complex types, this differs from dseupd_ by `workev` after `sigma` and `rwork` before
// `info`.
void zneupd_(const int* rvec, const char* howmny, int* select, zcomplex* d, zcomplex* z,
             const int* ldz, const zcomplex* sigma, zcomplex* workev, const char* bmat,
             const int* n, const char* which, const int* nev, double* tol, zcomplex* resid,
             const int* ncv, zcomplex* v, const int* ldv, int* iparam, int* ipntr, zcomplex* workd,
             zcomplex* workl, const int* lworkl, double* rwork, int* info, fchar_len, fchar_len,
             fchar_len);
}
