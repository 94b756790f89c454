// SolveARPACKComplex: nev eigenpairs of the sparse complex symmetric problem K x = lambda M x
// near a complex shift sigma. Shift-invert Arnoldi (znaupd mode 3, OP = (K - sigma M)^-1 M,
// B = M, the values of OP with the largest real part) on one factorization of K - sigma M by
// the sparse direct solver, products by M with the unconjugated symmetric product.
//
// K and M are complex symmetric, stored as upper triangles; K - sigma M is complex symmetric
// too (not Hermitian once K, M or sigma has an imaginary part), and it is factorized as such,
// so that the solves invert the very matrix whose triangle the products read.
#include <complex>

#include "arnoldi/arnoldi_control.hpp"
#include "frame/guard.hpp"
#include "frame/host_complex.hpp"
#include "nsolverb.h"
#include "sparse_eigen/eigen_solution.hpp"

extern "C" NSOLVERB_API void SolveARPACKComplex(
    const int* nev, const int* n, const NSolverBComplex* Mval, const int* Mia, const int* Mja,
    const NSolverBComplex* Kval, const int* Kia, const int* Kja, int* info, int* error,
    const int* ncv, const NSolverBComplex* sigma, double* d, NSolverBComplex* z) {
    using namespace nsolverb;
    using cplx = std::complex<double>;
    guarded(info, [&] {
        sparse_eigen::solve_sparse_eigen<arnoldi::ComplexArnoldi>(
            sparse_eigen::kComplexShiftInvert, nev, as_complex(Mval),
            sparse::CsrView<cplx>{n, as_complex(Mval), Mia, Mja},
            sparse::CsrView<cplx>{n, as_complex(Kval), Kia, Kja}, info, error, ncv,
            as_complex(sigma), d, as_complex(z));
    });
}
