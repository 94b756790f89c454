// Status values of the library's own in `info`, beside those of LAPACK, ARPACK and the sparse
// solver.
#pragma once

#include "nsolverb.h"

namespace nsolverb::status {
inline constexpr int kAllocationFailure = NSOLVERB_ALLOCATION_FAILURE;           // -100
inline constexpr int kShiftedMatrixSingular = NSOLVERB_SHIFTED_MATRIX_SINGULAR;  // -101
inline constexpr int kBucklingShiftZero = NSOLVERB_BUCKLING_SHIFT_ZERO;          // -102
}  // namespace nsolverb::status
