// SolveARPACKComplex: nev eigenpairs of the sparse complex symmetric problem K x = lambda M x
// near a complex shift sigma. Shift-invert Arnoldi (znaupd mode 3, OP = (K - sigma M)^-1 M,
// B = M, the values of OP with the largest real part) on one factorization of K - sigma M by
// the sparse direct solver, products by M with the unconjugated symmetric product.
//
// K and M are complex symmetric, stored as upper triangles; K - sigma M is complex symmetric
// too (not Hermitian once K, M or sigma has an imaginary part), and it is factorized as such,
// so that the solves invert the very matrix whose triangle the products read.
#include <complex>
#include <cstdint>

#include "arnoldi/arnoldi_control.hpp"
#include "arnoldi/reverse_communication.hpp"
#include "frame/guard.hpp"
#include "frame/work_array.hpp"
#include "frame/host_complex.hpp"
#include "nsolverb.h"
#include "pardiso/pardiso.hpp"
#include "sparse/solver_control.hpp"
#include "sparse_blas/csrsymv.hpp"
#include "sparse_eigen/shifted_matrix.hpp"

namespace nsolverb {
namespace {

using cplx = std::complex<double>;

constexpr sparse::SolverSettings kShiftedMatrixSettings{
    .mtype = platform::kComplexSymmetric,
    .nrhs = 1,
    .max_refinement_steps = 1,
    .scaling = 1,
    .pivoting = 0,
};

struct CsrRef {
    const int* n;
    const cplx* val;
    const int* ia;
    const int* ja;
};

// The operator of the iteration: solves with the factor that `solver` holds for
// (n, Aval, Kia, Kja), products by M. Each solve writes its status into the host's `error`;
// nothing is tested inside the loop.
class ComplexShiftInvert {
public:
    ComplexShiftInvert(sparse::SparseSolverControl& solver, const CsrRef& shifted,
                       const CsrRef& M, int* error)
        : solver_(solver), A_(shifted), M_(M), error_(error), bx_(work_array<cplx>(*M.n)) {}

    void apply(const cplx* x, cplx* y) {
        apply_b(x, bx_.data());
        solve(bx_.data(), y);
    }
    void solve(cplx* bx, cplx* y) {
        solver_.run(33, A_.n, A_.val, A_.ia, A_.ja, bx, y, error_);
    }
    void apply_b(const cplx* x, cplx* y) const {
        const char uplo = 'U';
        platform::mkl_zcsrsymv(&uplo, M_.n, M_.val, M_.ia, M_.ja, x, y);
    }

private:
    sparse::SparseSolverControl& solver_;
    CsrRef A_, M_;
    int* error_;
    std::vector<cplx> bx_;
};

void solve_arpack_complex(const int* nev, const int* n, const cplx* Mval, const int* Mia,
                          const int* Mja, const cplx* Kval, const int* Kia, const int* Kja,
                          int* info, int* error, const int* ncv, const cplx* sigma, double* d,
                          cplx* z) {
    // Every work array first (an allocation failure leaves error as the host passed it), then
    // error cleared.
    arnoldi::ComplexArnoldi control(*nev, *n, *ncv, info);  // n < 0: out of range
    // K - sigma M over K's stored entries, Kia(n+1) - 1 of them (Kia(n) under the host's
    // contract, which leaves row n storing its diagonal).
    auto aval = work_array<cplx>(sparse_eigen::shifted_entry_count(*n, Kia));
    const CsrRef shifted{n, aval.data(), Kia, Kja};
    sparse::SparseSolverControl solver(kShiftedMatrixSettings);
    ComplexShiftInvert op(solver, shifted, CsrRef{n, Mval, Mia, Mja}, error);
    *error = 0;

    // The pattern that the products read is checked once, before any product; an invalid one
    // (n = 0 included) ends the call as a failed factorization would. Mval holds one value per
    // stored entry of K, so that pattern may not have more entries than K's.
    *error = sparse_eigen::product_pattern_status(kShiftedMatrixSettings.mtype, *n, Mval, Mia,
                                                  Mja, Kia);
    if (*error != 0) return;
    sparse_eigen::shift(aval, Kval, Mval, *sigma);

    cplx no_value{};  // the factorization reads no right-hand side and writes no solution
    solver.run(12, n, aval.data(), Kia, Kja, &no_value, &no_value, error);
    if (*error != 0) return;  // the release's status is discarded: error keeps the failure

    {
        arnoldi::ArpackSession session;
        arnoldi::iterate(control, op);
        if (*info == 0) control.post_process_and_copy(d, z, sigma);
    }
    solver.release(error);  // after a factorization: the release status reaches the host
}

}  // namespace
}  // namespace nsolverb

extern "C" NSOLVERB_API void SolveARPACKComplex(const int* nev, const int* n,
                                                const NSolverBComplex* Mval, const int* Mia,
                                                const int* Mja, const NSolverBComplex* Kval,
                                                const int* Kia, const int* Kja, int* info,
                                                int* error, const int* ncv,
                                                const NSolverBComplex* sigma, double* d,
                                                NSolverBComplex* z) {
    using nsolverb::as_complex;
    nsolverb::guarded(info, [&] {
        nsolverb::solve_arpack_complex(nev, n, as_complex(Mval), Mia, Mja, as_complex(Kval), Kia,
                                       Kja, info, error, ncv, as_complex(sigma), d,
                                       as_complex(z));
    });
}
