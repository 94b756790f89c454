// Trilinear (8-node) hexahedra on a structured box grid [0, lx] x [0, ly] x [0, lz] of
// nx * ny * nz elements: the scalar Laplace stiffness K and the consistent mass M, with the
// nodes on the face x = 0 fixed (removed) and the other faces free. Every row stores up to 27
// entries (the 27-point pattern); n = nx * (ny + 1) * (nz + 1).
//
// The grid is a tensor product, so the pencil's spectrum is known in closed form: each
// eigenvalue is a sum lambda_x + lambda_y + lambda_z of 1D linear-element eigenvalues,
//   (6 / h^2) (1 - cos t) / (2 + cos t),
// with t = (k - 1/2) pi / nx, k = 1..nx, along x (fixed-free) and t = k pi / ny, k = 0..ny,
// along y (free-free), likewise along z.
#pragma once

#include <vector>

#include "symmetric_pencil.hpp"

namespace nsolverb::models {

SymmetricPencil laplace_hex_grid(int nx, int ny, int nz, double lx = 1.0, double ly = 1.0,
                                 double lz = 1.0);

// The `count` smallest eigenvalues of laplace_hex_grid(nx, ny, nz, lx, ly, lz), ascending.
std::vector<double> laplace_hex_grid_eigenvalues(int nx, int ny, int nz, int count, double lx = 1.0,
                                                 double ly = 1.0, double lz = 1.0);

}  // namespace nsolverb::models
