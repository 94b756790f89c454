// What every isolation host shares: loading libNSolverB.so by path as the analysis program
// does, one call of each of the ten entry points on a small problem, and checks of the results
// against closed forms and residuals computed here by plain loops. Nothing here calls a BLAS,
// LAPACK or ARPACK routine, so a host whose own copies of those abort can use all of it.
#pragma once

#include "entry_points.hpp"

namespace nsolverb::isolation {

using EntryPoints = host::Api;

// dlopen(path, RTLD_NOW | RTLD_LOCAL) and the ten entry points by their plain names; ends the
// host with status 2 when the library or an entry point is missing.
EntryPoints load_library(const char* path);

// From here on the process counts as failed (status 1) unless it ends by returning from main
// through finish(): a numerical library that stops the process in the middle of a call (the
// reference xerbla calls STOP, which exits with status 0) cannot pass for a success.
void fail_unless_main_finishes();

// Prints the verdict; the value for main to return.
int finish(bool ok);

// Prints one line for the check and gives back `ok`.
bool check(bool ok, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Each entry point once on a small problem, checked; the dense solve also with n = 0, which
// must come back as info -4 (LAPACK's argument check), and the product with a negative size,
// which must leave C as it was.
bool run_every_entry_point(const EntryPoints& api);

// SolveARPACKReal alone: the lowest modes of a hexahedra Laplace pencil against its closed form.
bool run_sparse_eigen_solution(const EntryPoints& api);

// SolveGeneralLinear with n = 0 (info -4) and on a well-conditioned system (residual).
bool run_dense_solves(const EntryPoints& api);

}  // namespace nsolverb::isolation
