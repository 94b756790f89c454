#include "product_pattern.hpp"

#include <algorithm>
#include <cstddef>

#include "pardiso/pardiso.hpp"

namespace nsolverb::sparse_eigen {

int product_pattern_status(int mtype, const int* n, const void* Pval, const int* Pia,
                           const int* Pja, const int* Kia, const int* Kja) {
    int status = 0;
    platform::pardiso_chkmatrix(&mtype, n, Pval, Pia, Pja, &status);
    if (status != 0 || (Pia == Kia && Pja == Kja)) return status;
    // Pia holds n + 1 sound row starts; Kia has as many entries, and Kja Pia(n+1) - 1 once the
    // row starts agree.
    const auto rows = static_cast<std::size_t>(*n) + 1;
    if (!std::equal(Pia, Pia + rows, Kia)) return -1;
    const auto entries = static_cast<std::size_t>(Pia[*n] - 1);
    return std::equal(Pja, Pja + entries, Kja) ? 0 : -1;
}

}  // namespace nsolverb::sparse_eigen
