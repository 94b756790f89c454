/*
 * Decides whether a CSR matrix or a permutation may be used, before its numbers serve as indices.
 * pardiso_chkmatrix screens null pointers and unknown types, then leaves the arrays to
 * check_matrix_structure, which proves the row starts first and the columns after.
 */
#include "matrix_check.hpp"

#include <climits>
#include <vector>

#include "error_table.hpp"
#include "pardiso.hpp"

namespace nsolverb::platform {

bool is_known_matrix_type(int mtype) {
    return mtype == kRealSymmetricIndefinite || mtype == kRealUnsymmetric ||
           mtype == kComplexSymmetric;
}

bool is_symmetric_type(int mtype) {
    return mtype == kRealSymmetricIndefinite || mtype == kComplexSymmetric;
}

bool is_complex_type(int mtype) { return mtype == kComplexSymmetric; }

int check_matrix_structure(int mtype, int n, const int* ia, const int* ja) {
    using pardiso_error::kInputInconsistent;
    // ia holds n + 1 row starts: a count that 32 bits must hold too
    if (n < 1 || n == INT_MAX || ia == nullptr || ja == nullptr) return kInputInconsistent;
    if (ia[0] != 1) return kInputInconsistent;
    // A whole pass before ja is touched: starting from 1 and never falling, the row starts give no
    // negative offset below. Equal neighbours, an empty row, pass.
    for (int i = 0; i < n; ++i)
        if (ia[i + 1] < ia[i]) return kInputInconsistent;
    const bool upper_only = is_symmetric_type(mtype);
    for (int i = 0; i < n; ++i) {
        // Row 3 (i = 2) accepts columns 3..n for a symmetric type, 1..n otherwise.
        const int lowest = upper_only ? i + 1 : 1;  // one-based column bounds of row i
        for (int k = ia[i] - 1; k < ia[i + 1] - 1; ++k)
            if (ja[k] < lowest || ja[k] > n) return kInputInconsistent;
    }
    return pardiso_error::kSuccess;
}

bool is_permutation(int n, const int* perm) {
    if (perm == nullptr) return false;
    std::vector<bool> taken(static_cast<std::size_t>(n), false);
    for (int i = 0; i < n; ++i) {
        const int p = perm[i];
        // The range test guards the index p - 1. With n values in 1..n and no repeat, none can be
        // missing: {2, 2, 1} fails at its second entry.
        if (p < 1 || p > n || taken[static_cast<std::size_t>(p - 1)]) return false;
        taken[static_cast<std::size_t>(p - 1)] = true;
    }
    return true;
}

void pardiso_chkmatrix(const int* mtype, const int* n, const void* /*a*/, const int* ia,
                       const int* ja, int* error) {
    if (error == nullptr) return;
    if (mtype == nullptr || n == nullptr || !is_known_matrix_type(*mtype)) {
        *error = pardiso_error::kInputInconsistent;
        return;
    }
    *error = check_matrix_structure(*mtype, *n, ia, ja);
}

}  // namespace nsolverb::platform
