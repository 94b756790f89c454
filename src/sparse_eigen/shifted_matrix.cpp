#include "shifted_matrix.hpp"

#include <cstdint>

#include "frame/work_array.hpp"
#include "pardiso/pardiso.hpp"

namespace nsolverb::sparse_eigen {

int shifted_entry_count(int n, const int* Kia) {
    if (n < 1) return 0;
    return checked_count(std::int64_t{Kia[n]} - 1);
}

void shift(std::vector<double>& Aval, const double* Kval, const double* Sval, double sigma) {
    for (std::size_t i = 0; i < Aval.size(); ++i) Aval[i] = Kval[i] - sigma * Sval[i];
}

int product_pattern_status(int n, const double* Pval, const int* Pia, const int* Pja,
                           const int* Kia) {
    const int mtype = platform::kRealSymmetricIndefinite;
    int status = 0;
    platform::pardiso_chkmatrix(&mtype, &n, Pval, Pia, Pja, &status);
    if (status == 0 && Pia[n] > Kia[n]) status = -1;
    return status;
}

}  // namespace nsolverb::sparse_eigen
