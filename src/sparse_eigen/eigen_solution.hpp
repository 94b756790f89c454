// The body of the sparse eigen-solutions (real shift-invert, real buckling, complex
// shift-invert), in the order every ARPACK entry point follows:
//   1. ARPACK's state with all its arrays; the host's `info` cleared;
//   2. the shifted matrix's values and the solver's control set;
//   3. the operator y = inv(K - sigma S) B x with its own B x;
//   4. the check of the pattern the products read, whose status is the first one written into
//      the host's `error` (so a failed allocation leaves `error` as the host passed it);
//   5. A = K - sigma S and its factorization;
//   6. the iteration and, on ARPACK's success, the eigenpairs into d and z;
//   7. the release of the solver's memory.
// Every allocation comes before anything of the host's is written but the two statuses. An
// exception (a failed allocation) leaves the body at once; the entry point's guard answers it,
// and the control set releases the solver's memory as it goes.
#pragma once

#include <optional>

#include "arnoldi/reverse_communication.hpp"
#include "arnoldi/shifted_inverse.hpp"
#include "product_pattern.hpp"
#include "shifted_factor.hpp"

namespace nsolverb::sparse_eigen {

struct EigenSettings {
    int arpack_mode;                             // iparam(7): 3 shift-invert, 4 buckling
    sparse::SolverSettings solver;               // the shifted matrix's type, one right-hand side
    std::optional<int> refinement_before_solve;  // stored into iparm(8) before each solve
    // After an iteration that ran to its end, the release's status reaches the host's error
    // (complex form); otherwise it is discarded and error keeps the last solve's status.
    bool release_status_to_host;
};

// K x = lambda M x, products by M:                   OP = inv(K - sigma M) M
inline constexpr EigenSettings kShiftInvert{
    .arpack_mode = 3,
    .solver = {.mtype = platform::kRealSymmetricIndefinite,
               .nrhs = 1,
               .max_refinement_steps = 1,
               .scaling = 1,
               .pivoting = 0},
    .refinement_before_solve = std::nullopt,
    .release_status_to_host = false,
};

// K x = lambda G x in buckling form, products by K:  OP = inv(K - sigma G) K
inline constexpr EigenSettings kBuckling{
    .arpack_mode = 4,
    .solver = {.mtype = platform::kRealSymmetricIndefinite,
               .nrhs = 1,
               .max_refinement_steps = 0,
               .scaling = 0,
               .pivoting = 1},
    .refinement_before_solve = 0,
    .release_status_to_host = false,
};

// Complex symmetric K x = lambda M x, products by M:  OP = inv(K - sigma M) M
inline constexpr EigenSettings kComplexShiftInvert{
    .arpack_mode = 3,
    .solver = {.mtype = platform::kComplexSymmetric,
               .nrhs = 1,
               .max_refinement_steps = 1,
               .scaling = 1,
               .pivoting = 0},
    .refinement_before_solve = std::nullopt,
    .release_status_to_host = true,
};

// Sval: the second matrix's values on K's pattern (read only by the shift); B: the matrix of
// the products. Arnoldi: arnoldi::SymmetricArnoldi or arnoldi::ComplexArnoldi. Factor and
// Product are the operator's two sides (benchmarks time them through these parameters).
template <class Arnoldi, class Factor = SparseShiftedFactor<typename Arnoldi::scalar>,
          class Product = sparse::SymmetricCsrProduct<typename Arnoldi::scalar>>
void solve_sparse_eigen(const EigenSettings& settings, const int* nev,
                        const typename Arnoldi::scalar* Sval,
                        sparse::CsrView<typename Arnoldi::scalar> B,
                        sparse::CsrView<typename Arnoldi::scalar> K, int* info, int* error,
                        const int* ncv, const typename Arnoldi::scalar* sigma, double* d,
                        typename Arnoldi::scalar* z) {
    Arnoldi arnoldi(*nev, *K.n, *ncv, settings.arpack_mode, info);  // a negative n: -100
    Factor factor(settings.solver, settings.refinement_before_solve, K, error);
    arnoldi::ShiftedInverse op(factor, Product{B}, *K.n);

    // No product may read outside the host's arrays or pair M's values with other entries: an
    // invalid pattern ends the call as a failed factorization does.
    *error = product_pattern_status(settings.solver.mtype, K.n, B.val, B.ia, B.ja, K.ia, K.ja);
    if (*error != 0) return;

    // The factorization runs outside the ARPACK lock, which find_eigenpairs takes.
    if (!factor.factorize(Sval, *sigma)) return;  // error keeps the factorization's status
    if (!arnoldi::find_eigenpairs(arnoldi, op, d, z, sigma)) return;  // a solve failed
    if (settings.release_status_to_host) factor.release(error);
}

}  // namespace nsolverb::sparse_eigen
