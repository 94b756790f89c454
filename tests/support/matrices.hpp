// Test problems with known answers, in the host's storage formats.
#pragma once

#include <vector>

#include "symmetric_pencil.hpp"

namespace nsolverb::test {

// The pencil of 1D linear finite elements on (0, 1), both ends fixed, n interior nodes,
// h = 1/(n+1): K = (1/h) tridiag(-1, 2, -1), M = (h/6) tridiag(1, 4, 1), both as upper
// triangles on one pattern (row n stores only its diagonal).
models::SymmetricPencil fe1d_pencil(int n);

// The k-th eigenvalue (k = 1..n, ascending) of fe1d_pencil(n):
// (6/h^2) (1 - cos(k pi h)) / (2 + cos(k pi h)).
double fe1d_eigenvalue(int n, int k);

// Packed upper triangles (column by column) of the same K and M.
std::vector<double> fe1d_packed_K(int n);
std::vector<double> fe1d_packed_M(int n);

// Full dense (column-major) form of a packed upper triangle (column by column), symmetric.
std::vector<double> dense_from_packed(int n, const std::vector<double>& packed);

// Full dense (column-major) form of the symmetric matrix whose upper triangle `values` is
// stored on p's pattern.
std::vector<double> dense_from_upper(const models::SymmetricPencil& p,
                                     const std::vector<double>& values);

// ||A x - lambda B x|| / (||A x|| + |lambda| ||B x||) for dense column-major A, B.
double dense_pencil_residual(int n, const std::vector<double>& A, const std::vector<double>& B,
                             const double* x, double lambda);

}  // namespace nsolverb::test
