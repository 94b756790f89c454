// A sparse symmetric pencil (K, M) as the host passes it: upper triangles in one-based CSR,
// M's values stored on K's pattern. Real, or complex symmetric (unconjugated). In buckling
// form M holds the geometric stiffness G.
#pragma once

#include <vector>

namespace nsolverb::models {

template <class T>
struct SymmetricPencilOf {
    int n = 0;
    std::vector<int> ia;  // n + 1 row starts, one-based
    std::vector<int> ja;  // column indices, one-based, ascending within a row
    std::vector<T> K;
    std::vector<T> M;

    int stored_entries() const { return ia.empty() ? 0 : ia.back() - 1; }
};
using SymmetricPencil = SymmetricPencilOf<double>;

// y = A x for the symmetric A whose upper triangle `values` is stored on p's pattern; x and y
// hold p.n values each.
void symmetric_product(const SymmetricPencil& p, const std::vector<double>& values, const double* x,
                       double* y);

}  // namespace nsolverb::models
