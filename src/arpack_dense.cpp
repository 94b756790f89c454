// SolveARPACKRealDense: the nev eigenpairs of K x = lambda M x nearest sigma, K and M dense
// real symmetric in packed storage. Shift-invert Lanczos (dsaupd mode 3, OP = (K - sigma M)^-1
// M, B = M) on one factorization of the packed shifted matrix; products by M with dspmv. The
// steps are those of the sparse eigen-solutions (sparse_eigen/eigen_solution.hpp), without a
// sparse solver: ARPACK's state, the shifted matrix, the operator, the factorization, the
// iteration and its eigenpairs.
#include "arnoldi/arnoldi_control.hpp"
#include "arnoldi/reverse_communication.hpp"
#include "arnoldi/shifted_inverse.hpp"
#include "dense/packed_shifted_factor.hpp"
#include "frame/guard.hpp"
#include "nsolverb.h"

namespace nsolverb {
namespace {

void solve_arpack_real_dense(const int* nev, const int* n, const double* Mp, const double* Kp,
                             int* info, const int* ncv, const double* sigma, double* d, double* z) {
    arnoldi::SymmetricArnoldi lanczos(*nev, *n, *ncv, 3, info);  // a negative n: -100
    dense::PackedShiftedFactor factor(*n);
    arnoldi::ShiftedInverse op(factor, dense::PackedProduct{*n, Mp}, *n);
    if (!factor.factorize(Kp, Mp, *sigma)) {
        *info = status::kShiftedMatrixSingular;  // sigma is an eigenvalue: nothing to iterate
        return;
    }
    arnoldi::find_eigenpairs(lanczos, op, d, z, sigma);
}

}  // namespace
}  // namespace nsolverb

extern "C" NSOLVERB_API void SolveARPACKRealDense(const int* nev, const int* n, const double* Mp,
                                                  const double* Kp, int* info, const int* ncv,
                                                  const double* sigma, double* d, double* z) {
    nsolverb::guarded(
        info, [&] { nsolverb::solve_arpack_real_dense(nev, n, Mp, Kp, info, ncv, sigma, d, z); });
}
