// The handle of the real symmetric type: CHOLMOD's supernodal Cholesky first, MUMPS's LDL^T
// when the matrix is not positive definite, both in the one fill-reducing order the layer
// computes at the analysis.
//
// The Cholesky runs when the layer's order is a given permutation (iparm(2) = 2), no entry is
// stored twice, and its memory fits in core as iparm(60) and the in-core limit say (a factor
// for files is MUMPS's). It is kept when every pivot is positive and none is below
// 10^-iparm(10) times its diagonal entry; otherwise MUMPS factors the same matrix, so that a
// singular or indefinite matrix gets exactly MUMPS's answer (its null-pivot detection, -4).
// MUMPS's analysis runs only when MUMPS factors.
#pragma once

#include <memory>

#include "solver_handle.hpp"

namespace nsolverb::platform {

std::unique_ptr<SolverHandle> make_cholesky_first_solver();

}  // namespace nsolverb::platform
