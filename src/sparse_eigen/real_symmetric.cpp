#include "real_symmetric.hpp"

#include "arnoldi/arnoldi_control.hpp"
#include "arnoldi/reverse_communication.hpp"
#include "frame/guard.hpp"
#include "frame/work_array.hpp"
#include "shifted_matrix.hpp"

namespace nsolverb::sparse_eigen {

void solve_real_symmetric(const RealSymmetricMode& mode, const int* nev, const double* Sval,
                          UpperCsr P, UpperCsr K, int* info, int* error, const int* ncv,
                          const double* sigma, double* d, double* z) noexcept {
    guarded(info, [&] {
        const int* n = K.n;
        // Every work array first (an allocation failure leaves error as the host passed it),
        // then info cleared.
        arnoldi::SymmetricArnoldi lanczos(*nev, *n, *ncv, mode.arpack_mode, info);
        auto Bx = work_array<double>(*n);
        auto Aval = work_array<double>(shifted_entry_count(*n, K.ia));

        sparse::SparseSolverControl solver(mode.solver);
        *error = 0;
        shift(Aval, K.val, Sval, *sigma);

        // No product may read outside the host's arrays: an invalid pattern ends the call as a
        // failed factorization does, before the solver or ARPACK runs.
        *error = product_pattern_status(platform::kRealSymmetricIndefinite, *n, P.val, P.ia,
                                        P.ja, K.ia);
        if (*error != 0) return;

        double no_value = 0.0;  // the factorization reads no right-hand side or solution
        solver.run(12, n, Aval.data(), K.ia, K.ja, &no_value, &no_value, error);
        if (*error != 0) return;  // the solver's memory goes back as `solver` is dropped

        ShiftInvertOperator op(solver, UpperCsr{n, Aval.data(), K.ia, K.ja}, P, Bx, error,
                               mode.refinement_before_solve);
        {
            // ARPACK's state is process-wide: one iteration at a time, from the first dsaupd to
            // the end of the copy-out. The factorization above ran outside this lock.
            arnoldi::ArpackSession session;
            arnoldi::iterate(lanczos, op);
            if (*info == 0) {
                lanczos.post_process(d, sigma);
                lanczos.copy_eigenvectors(z);  // whatever dseupd reported
            }
        }
        int discarded = 0;
        solver.release(&discarded);
    });
}

}  // namespace nsolverb::sparse_eigen
