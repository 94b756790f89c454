// SolveGeneralLinear: A x = b for the host's row-by-row matrix, by dgetrf and a transposed
// dgetrs (the array read column by column is A^T, so "T" solves with A itself).
#include <algorithm>

#include "fortran/routines.hpp"
#include "frame/guard.hpp"
#include "frame/work_array.hpp"
#include "nsolverb.h"

namespace nsolverb {
namespace {

void solve_general_linear(int n, double* A, double* b, double* x, int* info) {
    auto ipiv = work_array<int>(n);  // a negative order is out of range: -100
    fortran::dgetrf(n, n, A, n, ipiv.data(), info);
    if (*info != 0) return;  // singular, or refused by the argument check: b, x untouched
    fortran::dgetrs('T', n, 1, A, n, ipiv.data(), b, n, info);
    std::copy_n(b, std::max(n, 0), x);
}

}  // namespace
}  // namespace nsolverb

extern "C" NSOLVERB_API void SolveGeneralLinear(const int* n, double* A, double* b, double* x,
                                                int* info) {
    nsolverb::guarded(info, [&] { nsolverb::solve_general_linear(*n, A, b, x, info); });
}
