// The example host's view of the library: the ten entry points, looked up by name in a
// library loaded at run time, as the analysis program does.
#pragma once

#include <string>

#include "nsolverb.h"

namespace host {

struct Api {
    decltype(&::matrixmatrix) matrixmatrix = nullptr;
    decltype(&::SolveGeneralLinear) SolveGeneralLinear = nullptr;
    decltype(&::NIVUpardiso) NIVUpardiso = nullptr;
    decltype(&::NIVUpardisoUnsym) NIVUpardisoUnsym = nullptr;
    decltype(&::SolveARPACKReal) SolveARPACKReal = nullptr;
    decltype(&::SolveARPACKRealBuckling) SolveARPACKRealBuckling = nullptr;
    decltype(&::SolveARPACKRealDense) SolveARPACKRealDense = nullptr;
    decltype(&::SolveARPACKComplex) SolveARPACKComplex = nullptr;
    decltype(&::SolveLAPACKReal) SolveLAPACKReal = nullptr;
    decltype(&::NIVUeigencomplex) NIVUeigencomplex = nullptr;
};

// Options of one run: `--mtx K.mtx M.mtx` asks for a natural-frequency job on the user's own
// Matrix Market files.
struct Options {
    std::string library;
    std::string stiffness_file, mass_file;
};

// Seconds since an arbitrary start.
double now();

// The jobs, one file each. Each prints what it computed, with residuals and times, and returns
// false when a result fails its check.
bool run_dense_jobs(const Api& api);
bool run_sparse_solve_jobs(const Api& api);
bool run_dense_eigen_jobs(const Api& api);
bool run_complex_eigen_jobs(const Api& api);
bool run_eigen_jobs(const Api& api, const Options& options);

}  // namespace host
