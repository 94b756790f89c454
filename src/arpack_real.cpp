// SolveARPACKReal, SolveARPACKRealBuckling: sparse real symmetric eigen-solutions by ARPACK's
// Lanczos iteration on one factorization of the shifted matrix.
#include "arnoldi/arnoldi_control.hpp"
#include "frame/guard.hpp"
#include "nsolverb.h"
#include "sparse_eigen/eigen_solution.hpp"

using nsolverb::sparse::CsrView;

extern "C" NSOLVERB_API void SolveARPACKReal(const int* nev, const int* n, const double* Mval,
                                             const int* Mia, const int* Mja, const double* Kval,
                                             const int* Kia, const int* Kja, int* info, int* error,
                                             const int* ncv, const double* sigma, double* d,
                                             double* z) {
    using namespace nsolverb;
    guarded(info, [&] {
        // A = K - sigma M; products by M over its own pattern (which must be K's)
        sparse_eigen::solve_sparse_eigen<arnoldi::SymmetricArnoldi>(
            sparse_eigen::kShiftInvert, nev, Mval, CsrView<double>{n, Mval, Mia, Mja},
            CsrView<double>{n, Kval, Kia, Kja}, info, error, ncv, sigma, d, z);
    });
}

extern "C" NSOLVERB_API void SolveARPACKRealBuckling(const int* nev, const int* n,
                                                     const double* Gval, const int* /*Gia*/,
                                                     const int* /*Gja*/, const double* Kval,
                                                     const int* Kia, const int* Kja, int* info,
                                                     int* error, const int* ncv,
                                                     const double* sigma, double* d, double* z) {
    using namespace nsolverb;
    // lambda = sigma theta / (theta - 1) has no value at sigma = 0 (OP would be the identity)
    if (*sigma == 0.0) {
        *info = status::kBucklingShiftZero;
        return;
    }
    guarded(info, [&] {
        // A = K - sigma G; products by K. G's own pattern is never read.
        const CsrView<double> K{n, Kval, Kia, Kja};
        sparse_eigen::solve_sparse_eigen<arnoldi::SymmetricArnoldi>(
            sparse_eigen::kBuckling, nev, Gval, K, K, info, error, ncv, sigma, d, z);
    });
}
