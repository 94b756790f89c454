// One sparse matrix in the host's storage: one-based CSR, a symmetric matrix as its upper
// triangle, an unsymmetric one whole.
#pragma once

#include <vector>

namespace nsolverb::models {

struct CsrMatrix {
    int n = 0;
    std::vector<int> ia;  // n + 1 row starts, one-based
    std::vector<int> ja;  // column indices, one-based, ascending within a row
    std::vector<double> values;
};

}  // namespace nsolverb::models
