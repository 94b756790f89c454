// The Fortran routines as the library's code calls them: scalars by value, character switches
// as `char` (ARPACK's two-letter `which` as a pointer to its two characters), arrays by
// address, statuses through an `int*`. Each wrapper passes every argument by address to the
// routine of fortran.hpp and adds the hidden string lengths itself, so no call site counts
// them.
#pragma once

#include "fortran.hpp"

namespace nsolverb::fortran {

// ---- BLAS
inline void dgemm(char transa, char transb, int m, int n, int k, double alpha, const double* a,
                  int lda, const double* b, int ldb, double beta, double* c, int ldc) {
    // The by-value parameters are this wrapper's own copies, so their addresses hold until the
    // routine returns. The two 1s are the lengths of `transa` and `transb`.
    dgemm_(&transa, &transb, &m, &n, &k, &alpha, a, &lda, b, &ldb, &beta, c, &ldc, 1, 1);
}
inline void dspmv(char uplo, int n, double alpha, const double* ap, const double* x, int incx,
                  double beta, double* y, int incy) {
    // Only `uplo` is a character, so a single length follows.
    dspmv_(&uplo, &n, &alpha, ap, x, &incx, &beta, y, &incy, 1);
}

// ---- LAPACK
inline void dgetrf(int m, int n, double* a, int lda, int* ipiv, int* info) {
    // A positive `info` of i means that the i-th pivot is exactly zero: the factors are complete,
    // but solving with them would divide by zero.
    dgetrf_(&m, &n, a, &lda, ipiv, info);
}
inline void dgetrs(char trans, int n, int nrhs, const double* a, int lda, const int* ipiv,
                   double* b, int ldb, int* info) {
    // `info` reports only invalid arguments here; a singular matrix has to be caught from the
    // `info` of dgetrf.
    dgetrs_(&trans, &n, &nrhs, a, &lda, ipiv, b, &ldb, info, 1);
}
// Must succeed (`info` 0) before dpptrs is called on the same `ap`.
inline void dpptrf(char uplo, int n, double* ap, int* info) { dpptrf_(&uplo, &n, ap, info, 1); }
inline void dpptrs(char uplo, int n, int nrhs, const double* ap, double* b, int ldb, int* info) {
    // `b` holds `nrhs` columns, `ldb` apart, and is overwritten by the solutions.
    dpptrs_(&uplo, &n, &nrhs, ap, b, &ldb, info, 1);
}
inline void dsptrf(char uplo, int n, double* ap, int* ipiv, int* info) {
    // `ipiv` needs room for n entries and has to be kept with `ap` for dsptrs.
    dsptrf_(&uplo, &n, ap, ipiv, info, 1);
}
inline void dsptrs(char uplo, int n, int nrhs, const double* ap, const int* ipiv, double* b,
                   int ldb, int* info) {
    // One factorization serves any number of these calls, since `ap` and `ipiv` are only read.
    dsptrs_(&uplo, &n, &nrhs, ap, ipiv, b, &ldb, info, 1);
}
inline void dtpttf(char transr, char uplo, int n, const double* ap, double* arf, int* info) {
    // Two lengths, for `transr` and then `uplo`; `info` is a regular argument and so comes before
    // them.
    dtpttf_(&transr, &uplo, &n, ap, arf, info, 1, 1);
}
inline void dpftrf(char transr, char uplo, int n, double* a, int* info) {
    // Factors in place, so the matrix that dtpttf wrote to this array is lost.
    dpftrf_(&transr, &uplo, &n, a, info, 1, 1);
}
inline void dpftrs(char transr, char uplo, int n, int nrhs, const double* a, double* b, int ldb,
                   int* info) {
    // `ldb` belongs to `b` alone: the packed factor has no leading dimension.
    dpftrs_(&transr, &uplo, &n, &nrhs, a, b, &ldb, info, 1, 1);
}
inline void dspgvx(int itype, char jobz, char range, char uplo, int n, double* ap, double* bp,
                   double vl, double vu, int il, int iu, double abstol, int* m, double* w,
                   double* z, int ldz, double* work, int* iwork, int* ifail, int* info) {
    // `vl`, `vu`, `il` and `iu` are all passed whatever `range` selects, because the routine
    // expects every address; those that `range` does not use are ignored. The lengths belong to
    // `jobz`, `range` and `uplo`.
    dspgvx_(&itype, &jobz, &range, &uplo, &n, ap, bp, &vl, &vu, &il, &iu, &abstol, m, w, z, &ldz,
            work, iwork, ifail, info, 1, 1, 1);
}
inline void zhpgvx(int itype, char jobz, char range, char uplo, int n, zcomplex* ap, zcomplex* bp,
                   double vl, double vu, int il, int iu, double abstol, int* m, double* w,
                   zcomplex* z, int ldz, zcomplex* work, double* rwork, int* iwork, int* ifail,
                   int* info) {
    // The same order as in dspgvx except for `rwork` after `work`; swapping the two would still be
    // caught by the compiler, as their types differ.
    zhpgvx_(&itype, &jobz, &range, &uplo, &n, ap, bp, &vl, &vu, &il, &iu, &abstol, m, w, z, &ldz,
            work, rwork, iwork, ifail, info, 1, 1, 1);
}
// The character's copy lives until the call returns, so its address can be passed directly.
inline double dlamch(char cmach) { return dlamch_(&cmach, 1); }

// ---- ARPACK: `tol` is the control's own variable, since the first call replaces a value not
// above zero by the machine precision and the later calls read it again.
inline void dsaupd(int* ido, char bmat, int n, const char* which, int nev, double* tol,
                   double* resid, int ncv, double* v, int ldv, int* iparam, int* ipntr,
                   double* workd, double* workl, int lworkl, int* info) {
    // The lengths follow the order of the characters: 1 for `bmat`, then 2 for `which`, which
    // needs no terminating null. The routine returns to ask for a matrix product through `ido`, so
    // the caller passes the same arrays, untouched except for the requested part of `workd`, at
    // each call.
    dsaupd_(ido, &bmat, &n, which, &nev, tol, resid, &ncv, v, &ldv, iparam, ipntr, workd, workl,
            &lworkl, info, 1, 2);
}
inline void dseupd(bool rvec, char howmny, int* select, double* d, double* z, int ldz, double sigma,
                   char bmat, int n, const char* which, int nev, double* tol, double* resid,
                   int ncv, double* v, int ldv, int* iparam, int* ipntr, double* workd,
                   double* workl, int lworkl, int* info) {
    // A C++ bool is typically one byte, while the routine reads a four-byte LOGICAL; passing the
    // bool's address would make it read past the variable.
    const int logical_rvec = rvec ? 1 : 0;
    // Three lengths here: `howmny`, `bmat`, then the two characters of `which`.
    dseupd_(&logical_rvec, &howmny, select, d, z, &ldz, &sigma, &bmat, &n, which, &nev, tol, resid,
            &ncv, v, &ldv, iparam, ipntr, workd, workl, &lworkl, info, 1, 1, 2);
}
inline void znaupd(int* ido, char bmat, int n, const char* which, int nev, double* tol,
                   zcomplex* resid, int ncv, zcomplex* v, int ldv, int* iparam, int* ipntr,
                   zcomplex* workd, zcomplex* workl, int lworkl, double* rwork, int* info) {
    // `rwork` goes before `info`, and the lengths are again 1 for `bmat` and 2 for `which`.
    znaupd_(ido, &bmat, &n, which, &nev, tol, resid, &ncv, v, &ldv, iparam, ipntr, workd, workl,
            &lworkl, rwork, info, 1, 2);
}
inline void zneupd(bool rvec, char howmny, int* select, zcomplex* d, zcomplex* z, int ldz,
                   zcomplex sigma, zcomplex* workev, char bmat, int n, const char* which, int nev,
                   double* tol, zcomplex* resid, int ncv, zcomplex* v, int ldv, int* iparam,
                   int* ipntr, zcomplex* workd, zcomplex* workl, int lworkl, double* rwork,
                   int* info) {
    // Widened to a four-byte LOGICAL, as in dseupd.
    const int logical_rvec = rvec ? 1 : 0;
    // `sigma` is a complex copy passed by address, while `workev` is already the caller's array.
    // The lengths stand for `howmny`, `bmat` and `which`, in that order.
    zneupd_(&logical_rvec, &howmny, select, d, z, &ldz, &sigma, workev, &bmat, &n, which, &nev, tol,
            resid, &ncv, v, &ldv, iparam, ipntr, workd, workl, &lworkl, rwork, info, 1, 1, 2);
}

}  // namespace nsolverb::fortran
