// The body shared by the sparse real symmetric eigen-solutions: set-up, one factorization of
// A = K - sigma*S over K's pattern, ARPACK's Lanczos iteration with the operator
// y = inv(A) * P * x, post-processing and copy-out. The two entry points differ only in the
// mode, the solver settings, S and P.
#pragma once

#include <optional>

#include "shift_invert_operator.hpp"
#include "sparse/solver_control.hpp"

namespace nsolverb::sparse_eigen {

struct RealSymmetricMode {
    int arpack_mode;                                // iparam(7): 3 shift-invert, 4 buckling
    sparse::SolverSettings solver;                  // matrix type -2, one right-hand side
    std::optional<int> refinement_before_solve;     // stored into iparm(8) before each solve
};

// K x = lambda M x, products by M:            OP = inv(K - sigma M) M
inline constexpr RealSymmetricMode kShiftInvert{3,
                                                {.mtype = platform::kRealSymmetricIndefinite,
                                                 .nrhs = 1,
                                                 .max_refinement_steps = 1,
                                                 .scaling = 1,
                                                 .pivoting = 0},
                                                std::nullopt};
// K x = lambda G x in buckling form, products by K:  OP = inv(K - sigma G) K
inline constexpr RealSymmetricMode kBuckling{4,
                                             {.mtype = platform::kRealSymmetricIndefinite,
                                              .nrhs = 1,
                                              .max_refinement_steps = 0,
                                              .scaling = 0,
                                              .pivoting = 1},
                                             0};

// Sval: the second matrix's values on K's pattern (read only by the shift); P: the matrix of
// the products. Statuses and outputs as the entry points document them; never throws.
void solve_real_symmetric(const RealSymmetricMode& mode, const int* nev, const double* Sval,
                          UpperCsr P, UpperCsr K, int* info, int* error, const int* ncv,
                          const double* sigma, double* d, double* z) noexcept;

}  // namespace nsolverb::sparse_eigen
