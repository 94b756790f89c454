// SolveARPACKRealDense: the nev eigenpairs of K x = lambda M x nearest sigma, K and M dense
// real symmetric in packed storage. Shift-invert Lanczos (dsaupd mode 3, OP = (K - sigma M)^-1
// M, B = M) on one factorization of the packed shifted matrix; products by M with dspmv.
#include <algorithm>
#include <vector>

#include "arnoldi/arnoldi_control.hpp"
#include "arnoldi/reverse_communication.hpp"
#include "dense/packed_shifted_factor.hpp"
#include "fortran/fortran.hpp"
#include "frame/guard.hpp"
#include "frame/status.hpp"
#include "frame/work_array.hpp"
#include "nsolverb.h"

namespace nsolverb {
namespace {

class PackedShiftInvert {
public:
    PackedShiftInvert(int n, const double* Mp, const dense::PackedShiftedFactor& factor)
        : n_(n), Mp_(Mp), factor_(factor), bx_(work_array<double>(n)) {}

    // y = (K - sigma M)^-1 M x
    void apply(const double* x, double* y) {
        apply_b(x, bx_.data());
        factor_.solve_in_place(bx_.data());
        std::copy_n(bx_.data(), n_, y);
    }

    // y = (K - sigma M)^-1 bx, bx = M x from ARPACK (left as it is)
    void solve(const double* bx, double* y) const {
        std::copy_n(bx, n_, y);
        factor_.solve_in_place(y);
    }

    // y = M x
    void apply_b(const double* x, double* y) const {
        const char uplo = 'U';
        const double one = 1.0, zero = 0.0;
        const int inc = 1;
        dspmv_(&uplo, &n_, &one, Mp_, x, &inc, &zero, y, &inc, 1);
    }

private:
    int n_;
    const double* Mp_;
    const dense::PackedShiftedFactor& factor_;
    std::vector<double> bx_;
};

void solve_arpack_real_dense(const int* nev, const int* n, const double* Mp, const double* Kp,
                             int* info, const int* ncv, const double* sigma, double* d,
                             double* z) {
    arnoldi::SymmetricArnoldi control(*nev, *n, *ncv, 3, info);
    const dense::PackedShiftedFactor factor(*n, Kp, Mp, *sigma);
    if (factor.singular()) {
        *info = status::kShiftedMatrixSingular;  // sigma is an eigenvalue: nothing to iterate
        return;
    }
    PackedShiftInvert op(*n, Mp, factor);

    arnoldi::ArpackSession session;
    arnoldi::iterate(control, op);
    if (*info != 0) return;  // d and z are not written
    control.post_process(d, sigma);
    control.copy_eigenvectors(z);  // whatever dseupd reported
}

}  // namespace
}  // namespace nsolverb

extern "C" NSOLVERB_API void SolveARPACKRealDense(const int* nev, const int* n, const double* Mp,
                                                  const double* Kp, int* info, const int* ncv,
                                                  const double* sigma, double* d, double* z) {
    nsolverb::guarded(info, [&] {
        nsolverb::solve_arpack_real_dense(nev, n, Mp, Kp, info, ncv, sigma, d, z);
    });
}
