/*
 * Sizes A's value array from K's row starts.
 */
#include "shifted_factor.hpp"

#include <cstdint>

namespace nsolverb::sparse_eigen {

int shifted_entry_count(int n, const int* Kia) {
    if (n < 1) return 0;
    // Widened before subtracting, so INT_MIN cannot overflow.
    return checked_count(std::int64_t{Kia[n]} - 1);
}

}  // namespace nsolverb::sparse_eigen
