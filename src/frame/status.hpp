// Status values of the library's own, beside those of LAPACK, ARPACK and the sparse solver.
#pragma once

#include "nsolverb.h"

namespace nsolverb::status {
inline constexpr int kSuccess = 0;
inline constexpr int kAllocationFailure = NSOLVERB_ALLOCATION_FAILURE;           // -100
inline constexpr int kShiftedMatrixSingular = NSOLVERB_SHIFTED_MATRIX_SINGULAR;  // -101
}  // namespace nsolverb::status
