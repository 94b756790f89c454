/*
 * NSolverB: equation solvers for an engineering analysis program.
 *
 * Ten plain functions. Every argument is passed by address, scalars included; nothing is
 * returned; every status goes back through an integer argument that the host provides and
 * that the library never reads. Nothing is kept from one call to the next, and the library
 * checks no argument of its own beyond keeping every access inside the arrays that the
 * host's counts describe.
 *
 * Storage:
 *   dense      column by column, leading dimension = rows as stored
 *   packed     upper triangle, column by column, n(n+1)/2 values
 *   CSR        one-based compressed rows: ia (n+1 row starts), ja (column indices), values;
 *              symmetric matrices store their upper triangle, row by row
 *   complex    NSolverBComplex, real part first
 *
 * Status values:
 *   info    as LAPACK and ARPACK define it, plus the library's own codes below
 *   error   as the PARDISO sparse direct solver defines it: 0 success, -1 input
 *           inconsistent, -2 not enough memory, -3 reordering problem, -4 zero pivot or
 *           numerical factorization problem, -5 unclassified internal error, -7 diagonal
 *           matrix singular, -8 32-bit integer overflow, -9 not enough memory for
 *           out-of-core, -10 cannot open out-of-core files, -11 read/write error on
 *           out-of-core files
 */
#ifndef NSOLVERB_H
#define NSOLVERB_H

#if defined(NSOLVERB_BUILDING_LIBRARY) && defined(__GNUC__)
#define NSOLVERB_API __attribute__((visibility("default")))
#else
#define NSOLVERB_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The library's own status values in `info`. */
enum {
    /* A work array could not be allocated, the memory that the BLAS takes for itself cannot
     * be had (under a memory limit), or a size computed from the host's counts is out of
     * range (a negative order or count, an element count beyond 32 bits). Nothing else of
     * the host's is written on this path. */
    NSOLVERB_ALLOCATION_FAILURE = -100,
    /* SolveARPACKRealDense: K - sigma*M is singular (sigma is an eigenvalue); no iteration
     * ran and neither d nor z was written. */
    NSOLVERB_SHIFTED_MATRIX_SINGULAR = -101,
    /* SolveARPACKRealBuckling: sigma is 0, where the buckling transformation
     * lambda = sigma*theta/(theta - 1) has no value; answered before anything is allocated
     * or factorized, nothing else of the host's (error included) is written. */
    NSOLVERB_BUCKLING_SHIFT_ZERO = -102
};

typedef struct NSolverBComplex {
    double re;
    double im;
} NSolverBComplex;

/* C := alpha * op(A) * op(B) + C, one dgemm on the host's arrays.
 *   transA, transB  0: as stored; any other value: transposed
 *   m, n, k         op(A) is m x k, op(B) is k x n, C is m x n
 *   A               m x k, or k x m when transA is non-zero
 *   B               k x n, or n x k when transB is non-zero
 *   C               in: the addend; out: the result (clear it first for the plain product)
 * No status: an invalid size is reported by the BLAS's own parameter message, C unchanged.
 * When the BLAS cannot have its work memory (under a memory limit), the same product is
 * computed by plain loops. */
NSOLVERB_API void matrixmatrix(const int* transA, const int* transB, const int* m, const int* n,
                               const int* k, const double* alpha, const double* A, const double* B,
                               double* C);

/* Solves A x = b by LU factorization, for A stored row by row.
 *   n     order
 *   A     n*n, row by row; overwritten by the LU factors
 *   b     n; overwritten by the solution when the factorization succeeded
 *   x     n; the solution, written only when the factorization succeeded
 *   info  0 success; i > 0: U(i,i) is exactly zero, b and x untouched; < 0: LAPACK's
 *         argument check (n = 0 gives -4); -100 allocation failure or n < 0 */
NSOLVERB_API void SolveGeneralLinear(const int* n, double* A, double* b, double* x, int* info);

/* Sparse real symmetric indefinite A X = B, A given as its upper triangle (CSR).
 *   n, a, ia, ja  the matrix, a and ja of ia[n]-1 entries
 *   nrhs          number of right-hand sides
 *   b             n*nrhs, one right-hand side after another; not modified
 *   x             n*nrhs, the solutions in the layout of b
 *   error         PARDISO's status (see the top of this file) */
NSOLVERB_API void NIVUpardiso(const int* n, const double* a, const int* ia, const int* ja,
                              const int* nrhs, const double* b, double* x, int* error);

/* Sparse real unsymmetric A x = b, every stored entry of A given (CSR).
 *   b       n; not modified
 *   x       n; the solution
 *   error   PARDISO's status
 *   nsteps  iterative refinement steps performed (at most 20), written once per call */
NSOLVERB_API void NIVUpardisoUnsym(const int* n, const double* a, const int* ia, const int* ja,
                                   const double* b, double* x, int* error, int* nsteps);

/* The nev eigenpairs of K x = lambda M x nearest sigma; K and M sparse real symmetric, upper
 * triangles, M's values stored on K's pattern. Shift-invert Lanczos on one factorization of
 * K - sigma*M.
 *   nev, n        wanted pairs, order (n >= 1)
 *   Mval          values of M on K's pattern; Mia, Mja its pattern for the products
 *   Kval,Kia,Kja  K; its pattern is also that of K - sigma*M
 *   info          ARPACK's status (dsaupd, then dseupd), or -100
 *   error         PARDISO's status: of the factorization when it failed, of the first solve that
 *                 failed (the iteration stops there), else of the last solve; -1 also when
 *                 n < 1 or the pattern the products read (Mia, Mja) is not K's pattern (the
 *                 very arrays Kia, Kja, or equal to them entry for entry) or not a valid upper
 *                 triangle (nothing else is run)
 *   ncv           Lanczos basis size (nev < ncv <= n)
 *   sigma         the shift
 *   d             nev eigenvalues
 *   z             n*nev eigenvectors, column j paired with d[j]
 * A failed factorization leaves info 0: test both statuses. A non-zero error means that no
 * eigenpair was written: d and z are untouched. */
NSOLVERB_API void SolveARPACKReal(const int* nev, const int* n, const double* Mval, const int* Mia,
                                  const int* Mja, const double* Kval, const int* Kia,
                                  const int* Kja, int* info, int* error, const int* ncv,
                                  const double* sigma, double* d, double* z);

/* The nev eigenpairs of the buckling problem K x = lambda G x with the largest
 * |lambda / (lambda - sigma)|; ARPACK's buckling mode on one factorization of K - sigma*G,
 * products by K. Gval holds G on K's pattern; Gia and Gja are never read. sigma must be
 * non-zero: sigma = 0 is answered with info -102 (NSOLVERB_BUCKLING_SHIFT_ZERO) and nothing
 * else written. Arguments and statuses otherwise as SolveARPACKReal (K's own pattern is the
 * one the products read and the one checked). */
NSOLVERB_API void SolveARPACKRealBuckling(const int* nev, const int* n, const double* Gval,
                                          const int* Gia, const int* Gja, const double* Kval,
                                          const int* Kia, const int* Kja, int* info, int* error,
                                          const int* ncv, const double* sigma, double* d,
                                          double* z);

/* The nev eigenpairs of K x = lambda M x nearest sigma; K and M dense real symmetric, packed.
 *   Mp, Kp   packed upper triangles, unchanged on return
 *   info     ARPACK's status (dsaupd, then dseupd); -100 allocation failure or sizes out of
 *            range; -101 K - sigma*M singular
 *   d, z     as SolveARPACKReal */
NSOLVERB_API void SolveARPACKRealDense(const int* nev, const int* n, const double* Mp,
                                       const double* Kp, int* info, const int* ncv,
                                       const double* sigma, double* d, double* z);

/* nev eigenpairs of the sparse complex symmetric problem K x = lambda M x near the complex
 * shift sigma (shift-invert Arnoldi, the values of OP with the largest real part). K and M
 * are complex symmetric (not Hermitian) upper triangles, M on K's pattern.
 *   info   ARPACK's status (znaupd, then zneupd), or -100
 *   error  PARDISO's status: of the factorization when it failed, of the first solve that
 *          failed (the iteration stops there), else of the release; -1 also when n < 1 or the
 *          pattern of M (Mia, Mja) is not K's, as in SolveARPACKReal
 *   d      nev real parts of the eigenvalues
 *   z      n*nev complex eigenvectors
 * A non-zero error means that no eigenpair was written: d and z are untouched. */
NSOLVERB_API void SolveARPACKComplex(const int* nev, const int* n, const NSolverBComplex* Mval,
                                     const int* Mia, const int* Mja, const NSolverBComplex* Kval,
                                     const int* Kia, const int* Kja, int* info, int* error,
                                     const int* ncv, const NSolverBComplex* sigma, double* d,
                                     NSolverBComplex* z);

/* Eigenpairs il..iu (ascending, from 1) of A x = lambda B x, A and B packed real symmetric,
 * B positive definite, through one dspgvx.
 *   AP    overwritten
 *   BP    holds B again on return, whatever the status
 *   w     n values; the first iu-il+1 receive the eigenvalues
 *   z     n*(iu-il+1), with Z^T B Z = I
 *   info  dspgvx's status (n + k: B not positive definite); -100 allocation failure or n < 0 */
NSOLVERB_API void SolveLAPACKReal(const int* n, double* AP, double* BP, const int* il,
                                  const int* iu, double* w, double* z, int* info);

/* Eigenpairs il..iu of A x = lambda B x, A and B packed complex Hermitian, B positive
 * definite, through one zhpgvx. AP is overwritten and BP keeps the Cholesky factor of B.
 * Arguments and statuses otherwise as SolveLAPACKReal. */
NSOLVERB_API void NIVUeigencomplex(const int* n, NSolverBComplex* AP, NSolverBComplex* BP,
                                   const int* il, const int* iu, double* w, NSolverBComplex* z,
                                   int* info);

#ifdef __cplusplus
}
#endif

#endif /* NSOLVERB_H */
