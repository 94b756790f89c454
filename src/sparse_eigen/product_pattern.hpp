// The check of the pattern that the products by the second matrix read, before any product.
#pragma once

#include "sparse/csr_view.hpp"

namespace nsolverb::sparse_eigen {

// 0, or -1 when the products may not read the pattern (Pia, Pja): it fails the solver layer's
// structural check (symmetric upper triangle, indices in range; n < 1 included), or, unless it
// is K's very arrays, it differs from K's pattern. The second matrix's values are stored on
// K's pattern, so a product over any other pattern would pair them with the wrong entries.
// `mtype` is the solver layer's symmetric type of the values (real or complex).
int product_pattern_status(int mtype, const int* n, const void* Pval, const int* Pia,
                           const int* Pja, const int* Kia, const int* Kja);

}  // namespace nsolverb::sparse_eigen
