// NIVUpardiso and NIVUpardisoUnsym: one phase 13 (analysis, factorization, solve with
// refinement) and one release, whatever the first one reports.
#include "frame/guard.hpp"
#include "nsolverb.h"
#include "sparse/solver_control.hpp"

namespace nsolverb {
namespace {

// The host's error: the phase-13 status when it failed, else what the release reports.
// nsteps (when given) receives iparm(7) after phase 13, the refinement steps performed,
// before the release.
void solve_and_release(const sparse::SolverSettings& settings, const int* n, const double* a,
                       const int* ia, const int* ja, const double* b, double* x, int* error,
                       int* nsteps) {
    sparse::SparseSolverControl control(settings);
    *error = 0;
    // the solution goes into x, b is only read (iparm(6) = 0)
    control.run(13, n, a, ia, ja, const_cast<double*>(b), x, error);
    const int phase13 = *error;
    if (nsteps != nullptr) *nsteps = control.iparm(7);
    control.release(error);
    if (phase13 != 0) *error = phase13;
}

}  // namespace
}  // namespace nsolverb

extern "C" NSOLVERB_API void NIVUpardiso(const int* n, const double* a, const int* ia,
                                         const int* ja, const int* nrhs, const double* b, double* x,
                                         int* error) {
    const nsolverb::HostCallScope scope;
    const nsolverb::sparse::SolverSettings settings{
        .mtype = nsolverb::platform::kRealSymmetricIndefinite,
        .nrhs = *nrhs,
        .max_refinement_steps = 2,
        .scaling = 1,
        .pivoting = 0};
    nsolverb::solve_and_release(settings, n, a, ia, ja, b, x, error, nullptr);
}

extern "C" NSOLVERB_API void NIVUpardisoUnsym(const int* n, const double* a, const int* ia,
                                              const int* ja, const double* b, double* x, int* error,
                                              int* nsteps) {
    const nsolverb::HostCallScope scope;
    const nsolverb::sparse::SolverSettings settings{.mtype = nsolverb::platform::kRealUnsymmetric,
                                                    .nrhs = 1,
                                                    .max_refinement_steps = 20,
                                                    .scaling = 1,
                                                    .pivoting = 0};
    nsolverb::solve_and_release(settings, n, a, ia, ja, b, x, error, nsteps);
}
