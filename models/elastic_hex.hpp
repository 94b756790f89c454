// Three-dimensional linear elasticity on 8-node trilinear hexahedra (2x2x2 Gauss points) over
// a structured box [0, length] x [0, width] x [0, height] of nx * ny * nz equal elements,
// isotropic material, three displacement dofs per node.
//
// Units are the caller's, used consistently; in SI (m, Pa, kg/m^3) K is in N/m, M in kg, the
// eigenvalues of K x = lambda M x in (rad/s)^2, so f = sqrt(lambda) / (2 pi) Hz.
//
// Numbering: nodes (i, j, k) at (i * length / nx, j * width / ny, k * height / nz), numbered
// with x slowest and z fastest, node = k + (nz + 1) * (j + (ny + 1) * (i - i0)), where i0 = 1
// when the face x = 0 is clamped (its nodes and their dofs removed) and 0 otherwise. Dof
// 3 * node + c (zero-based) is the displacement of that node along axis c (0 x, 1 y, 2 z).
//
// Storage: the host's, upper triangle in one-based CSR with ascending columns, the diagonal
// first in every row; every pair of neighbouring nodes stores its full 3x3 block (the
// structural zeros of a block are stored too), so M (diagonal blocks only) and G live on K's
// pattern with zeros where they have no entry.
//
// Buckling: for a compressive axial load P on the free end x = length, the prestress is the
// uniform sigma_xx = -P / (width * height). Its geometric stiffness Kg = integral of
// sigma_xx (dN/dx)^T (dN/dx), for each displacement component, is negative semi-definite,
// and the buckling problem (K + lambda Kg) x = 0 reads K x = lambda G x with G = -Kg. So the
// G returned here is positive semi-definite for a compressive P > 0 (positive definite once
// the face x = 0 is clamped), and lambda is the load factor: the column buckles at lambda * P,
// with P = 1 the buckling loads themselves.
#pragma once

#include <vector>

#include "symmetric_pencil.hpp"

namespace nsolverb::models {

struct ElasticBox {
    double length = 1.0, width = 1.0, height = 1.0;  // along x, y, z
    int nx = 1, ny = 1, nz = 1;                      // elements along x, y, z
    double young = 1.0;                              // E
    double poisson = 0.3;                            // nu, in (-1, 0.5)
    double density = 1.0;                            // rho
    bool clamped = true;                             // remove the dofs of the face x = 0
};

// Stiffness K and consistent mass M. Throws std::invalid_argument for a box, mesh or material
// out of range (non-positive sizes or counts, nu outside (-1, 0.5)), and std::length_error
// when the order or the number of stored entries would not fit a 32-bit integer.
SymmetricPencil elastic_hex(const ElasticBox& box);

// G = -Kg for the compressive axial load `load` (see above), on the pattern of
// elastic_hex(box). Same exceptions.
std::vector<double> elastic_hex_geometric(const ElasticBox& box, double load);

// Order of the pencil: 3 * (number of free nodes).
int elastic_hex_order(const ElasticBox& box);

// Zero-based dof of node (i, j, k), component c; -1 for a clamped node.
int elastic_hex_dof(const ElasticBox& box, int i, int j, int k, int c);

}  // namespace nsolverb::models
