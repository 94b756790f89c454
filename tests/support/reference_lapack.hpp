// LAPACK routines the tests use as independent references (OpenBLAS, Fortran interface).
#pragma once

#include <complex>
#include <cstddef>

extern "C" {
// Both a and b are overwritten, so callers pass copies if they need the matrices later. The two
// trailing sizes are the lengths Fortran expects for the character arguments jobz and uplo, passed
// by value after everything else.
void dsygv_(const int* itype, const char* jobz, const char* uplo, const int* n, double* a,
            const int* lda, double* b, const int* ldb, double* w, double* work, const int* lwork,
            int* info, std::size_t, std::size_t);
// Three character arguments here, hence three trailing lengths. With a range by index, il and iu
// count from 1, and m returns how many eigenvalues were found.
void dsygvx_(const int* itype, const char* jobz, const char* range, const char* uplo, const int* n,
             double* a, const int* lda, double* b, const int* ldb, const double* vl,
             const double* vu, const int* il, const int* iu, const double* abstol, int* m,
             double* w, double* z, const int* ldz, double* work, const int* lwork, int* iwork,
             int* ifail, int* info, std::size_t, std::size_t, std::size_t);
// The Hermitian counterpart needs a real workspace, rwork, beside the complex one; its eigenvalues
// w are real.
void zhegv_(const int* itype, const char* jobz, const char* uplo, const int* n,
            std::complex<double>* a, const int* lda, std::complex<double>* b, const int* ldb,
            double* w, std::complex<double>* work, const int* lwork, double* rwork, int* info,
            std::size_t, std::size_t);
// Eigenvalues come as pairs alpha/beta, and beta can be zero for a singular b, so test it before
// dividing.
void zggev_(const char* jobvl, const char* jobvr, const int* n, std::complex<double>* a,
            const int* lda, std::complex<double>* b, const int* ldb, std::complex<double>* alpha,
            std::complex<double>* beta, std::complex<double>* vl, const int* ldvl,
            std::complex<double>* vr, const int* ldvr, std::complex<double>* work, const int* lwork,
            double* rwork, int* info, std::size_t, std::size_t);
// The solution replaces b and the LU factors replace a. No character arguments, so no trailing
// lengths.
void dgesv_(const int* n, const int* nrhs, double* a, const int* lda, int* ipiv, double* b,
            const int* ldb, int* info);
void zgesv_(const int* n, const int* nrhs, std::complex<double>* a, const int* lda, int* ipiv,
            std::complex<double>* b, const int* ldb, int* info);
}
