// A sparse direct solver with the interface and behaviour of PARDISO, backed by MUMPS
// (Debian's sequential build) and, for positive definite real symmetric matrices, CHOLMOD's
// supernodal Cholesky (solver_handle.hpp). The entry points call it as they would call PARDISO.
//
//   pt       64 pointer-sized entries; all zero means "holds nothing". After the first phase
//            only the solver writes it; pass the same block to every later phase.
//   mtype    -2 real symmetric indefinite (upper triangle), 11 real unsymmetric,
//             6 complex symmetric (upper triangle); any other type: error -1
//   phase    first and last step (1 analysis, 2 factorization, 3 solve): 11, 12, 13, 22, 23,
//            33; -1 releases everything that pt holds
//   perm     with iparm(5) = 1, read at the analysis: n entries, perm(i) the place of unknown
//            i in the elimination order; otherwise never read. Never written.
//   iparm    64 entries, iparm(k) at element k-1 (settings.hpp: the entries it reads)
//   error    0 success, -1 input inconsistent, -2 not enough memory, -3 reordering problem,
//            -4 zero pivot / numerical factorization problem, -5 unclassified internal error,
//            -7 diagonal matrix singular, -8 32-bit integer overflow, -9 not enough memory
//            for out-of-core, -10 cannot open out-of-core files, -11 out-of-core read/write
//
// Environment settings of this layer (out-of-core, iparm(60) = 1):
//   NSOLVERB_PARDISO_OOC_MAX_CORE_SIZE  in-core limit in MB (default: half the physical memory)
//   NSOLVERB_PARDISO_OOC_PATH           folder for out-of-core files (default: the system's
//                                       temporary folder)
#pragma once

namespace nsolverb::platform {

inline constexpr int kPardisoHandleSize = 64;
inline constexpr int kPardisoParamCount = 64;

enum PardisoMatrixType : int {
    kRealSymmetricIndefinite = -2,
    kRealUnsymmetric = 11,
    kComplexSymmetric = 6,
};

void pardiso(void* pt[kPardisoHandleSize], const int* maxfct, const int* mnum, const int* mtype,
             const int* phase, const int* n, const void* a, const int* ia, const int* ja, int* perm,
             const int* nrhs, int* iparm, const int* msglvl, void* b, void* x, int* error);

// The structural check that pardiso applies before anything reaches MUMPS: 1 <= n < INT_MAX,
// ia(1) = 1, row starts non-decreasing, every column index in 1..n, and for the symmetric
// types every stored entry in the upper triangle. error: 0 or -1. Reads nothing outside
// ia(1..n+1) and ja(1..ia(n+1)-1); `a` is not read.
void pardiso_chkmatrix(const int* mtype, const int* n, const void* a, const int* ia, const int* ja,
                       int* error);

}  // namespace nsolverb::platform
