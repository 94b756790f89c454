#include "error_table.hpp"

#include <array>

namespace nsolverb::platform {
namespace {

using namespace pardiso_error;

struct Mapping {
    int mumps;
    int pardiso;
};

// MUMPS 5.5 statuses (INFO(1) < 0). Anything not listed is an unclassified internal error.
constexpr std::array kMumpsToPardiso{
    Mapping{-2, kInputInconsistent},    // NNZ out of range
    Mapping{-3, kInputInconsistent},    // invalid JOB / calling sequence
    Mapping{-4, kReorderingProblem},    // error in the given ordering (PERM_IN)
    Mapping{-5, kNotEnoughMemory},      // real workspace allocation during analysis
    Mapping{-6, kZeroPivot},            // matrix singular in structure
    Mapping{-7, kNotEnoughMemory},      // integer workspace allocation during analysis
    Mapping{-8, kNotEnoughMemory},      // integer work array too small for factorization
    Mapping{-9, kNotEnoughMemory},      // real work array too small for factorization
    Mapping{-10, kZeroPivot},           // numerically singular matrix
    Mapping{-11, kNotEnoughMemory},     // real work array too small for the solve
    Mapping{-12, kNotEnoughMemory},     // real work array too small for refinement
    Mapping{-13, kNotEnoughMemory},     // allocation failed in factorization or solve
    Mapping{-14, kNotEnoughMemory},     // integer work array too small for the solve
    Mapping{-15, kNotEnoughMemory},     // integer work array too small for refinement
    Mapping{-16, kInputInconsistent},   // N out of range
    Mapping{-17, kNotEnoughMemory},     // internal send buffer too small
    Mapping{-19, kNotEnoughMemory},     // ICNTL(23) memory limit too small
    Mapping{-20, kNotEnoughMemory},     // internal receive buffer too small
    Mapping{-22, kInputInconsistent},   // an array the phase needs is missing
    Mapping{-26, kInputInconsistent},   // LRHS out of range
    Mapping{-32, kInputInconsistent},   // incompatible NRHS
    Mapping{-40, kZeroPivot},           // not positive definite where it was declared so
    Mapping{-45, kInputInconsistent},   // NRHS <= 0
    Mapping{-50, kReorderingProblem},   // fill-reducing ordering failed
    Mapping{-51, kIntegerOverflow},     // 32-bit overflow in the ordering library
    Mapping{-52, kIntegerOverflow},     // 64-bit integers needed by the ordering library
    Mapping{-53, kInputInconsistent},   // parameters changed between phases
    Mapping{-89, kReorderingProblem},   // SCOTCH partitioning failed
    Mapping{-90, kOutOfCoreReadWrite},  // out-of-core file management
};

}  // namespace

int pardiso_error_from_mumps(int info1, bool out_of_core) {
    if (info1 >= 0) return kSuccess;
    for (const Mapping& m : kMumpsToPardiso) {
        if (m.mumps != info1) continue;
        if (m.pardiso == kNotEnoughMemory && out_of_core) return kNotEnoughMemoryOutOfCore;
        return m.pardiso;
    }
    return kInternalError;
}

bool mumps_workspace_too_small(int info1) { return info1 == -8 || info1 == -9; }

}  // namespace nsolverb::platform
