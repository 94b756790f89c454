// Dense reference eigen-solutions by LAPACK, for checking assembled matrices.
#pragma once

#include <vector>

namespace nsolverb::test {

struct DenseEigen {
    int info = 0;                 // LAPACK's status
    std::vector<double> values;   // ascending
    std::vector<double> vectors;  // n values per eigenvector, B-orthonormal (when computed)
};

// All eigenvalues of A x = lambda B x, A and B dense symmetric column-major of order n, B
// positive definite, by dsygv.
DenseEigen dense_generalized_eigen(int n, std::vector<double> A, std::vector<double> B);

// The `count` smallest eigenpairs of the same problem, by dsygvx.
DenseEigen lowest_generalized_eigen(int n, std::vector<double> A, std::vector<double> B, int count);

}  // namespace nsolverb::test
