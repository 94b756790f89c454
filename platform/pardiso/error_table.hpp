// PARDISO's status codes, and the one table that turns a MUMPS status (INFO(1)) into one.
#pragma once

namespace nsolverb::platform {

namespace pardiso_error {
inline constexpr int kSuccess = 0;
inline constexpr int kInputInconsistent = -1;
inline constexpr int kNotEnoughMemory = -2;
inline constexpr int kReorderingProblem = -3;
inline constexpr int kZeroPivot = -4;  // zero pivot, numerical factorization problem
inline constexpr int kInternalError = -5;
inline constexpr int kDiagonalMatrixSingular = -7;
inline constexpr int kIntegerOverflow = -8;
inline constexpr int kNotEnoughMemoryOutOfCore = -9;
inline constexpr int kCannotOpenOutOfCoreFiles = -10;
inline constexpr int kOutOfCoreReadWrite = -11;
}  // namespace pardiso_error

// MUMPS's INFO(1) after a call: 0 and the warnings (> 0) are success. A shortage of memory
// during an out-of-core factorization is reported as the out-of-core shortage.
int pardiso_error_from_mumps(int info1, bool out_of_core);

// The statuses that clear when the factorization is repeated with more workspace
// (ICNTL(14) raised).
bool mumps_workspace_too_small(int info1);

}  // namespace nsolverb::platform
