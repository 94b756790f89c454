// SolveARPACKReal, SolveARPACKRealBuckling: sparse real symmetric eigen-solutions by ARPACK's
// Lanczos iteration on one factorization of the shifted matrix.
#include "nsolverb.h"
#include "sparse_eigen/real_symmetric.hpp"

using nsolverb::sparse_eigen::UpperCsr;

extern "C" NSOLVERB_API void SolveARPACKReal(const int* nev, const int* n, const double* Mval,
                                             const int* Mia, const int* Mja, const double* Kval,
                                             const int* Kia, const int* Kja, int* info,
                                             int* error, const int* ncv, const double* sigma,
                                             double* d, double* z) {
    // A = K - sigma M; products by M over its own pattern
    nsolverb::sparse_eigen::solve_real_symmetric(
        nsolverb::sparse_eigen::kShiftInvert, nev, Mval, UpperCsr{n, Mval, Mia, Mja},
        UpperCsr{n, Kval, Kia, Kja}, info, error, ncv, sigma, d, z);
}

extern "C" NSOLVERB_API void SolveARPACKRealBuckling(const int* nev, const int* n,
                                                     const double* Gval, const int* /*Gia*/,
                                                     const int* /*Gja*/, const double* Kval,
                                                     const int* Kia, const int* Kja, int* info,
                                                     int* error, const int* ncv,
                                                     const double* sigma, double* d,
                                                     double* z) {
    // A = K - sigma G; products by K. G's own pattern is never read.
    const UpperCsr K{n, Kval, Kia, Kja};
    nsolverb::sparse_eigen::solve_real_symmetric(nsolverb::sparse_eigen::kBuckling, nev, Gval,
                                                 K, K, info, error, ncv, sigma, d, z);
}
