/*
 * Bounds the sparse eigen-solutions' array reads: one function sizes the shifted values, the other
 * vets the product pattern.
 */
#include "shifted_matrix.hpp"

#include <cstdint>

#include "frame/work_array.hpp"
#include "pardiso/pardiso.hpp"

namespace nsolverb::sparse_eigen {

int shifted_entry_count(int n, const int* Kia) {
    if (n < 1) return 0;
    // Widened before the subtraction so it cannot overflow; Kia[n] = 0 gives -1 and throws.
    return checked_count(std::int64_t{Kia[n]} - 1);
}

int product_pattern_status(int mtype, int n, const void* Pval, const int* Pia, const int* Pja,
                           const int* Kia) {
    int status = 0;
    platform::pardiso_chkmatrix(&mtype, &n, Pval, Pia, Pja, &status);
    // One-based end pointers exceed their counts by one: 12 against 10 means 11 entries but 9
    // values.
    if (status == 0 && Pia[n] > Kia[n]) status = -1;
    return status;
}

}  // namespace nsolverb::sparse_eigen
