// Steady convection-diffusion -div(grad u) + w . grad u on the unit cube, u = 0 on the
// boundary, by central differences on an m x m x m grid of interior nodes (7-point pattern):
// an unsymmetric sparse matrix, stored whole in one-based CSR with ascending columns.
// w = peclet * (1, 1/2, 1/4); the mesh Peclet number is peclet * h / 2.
#pragma once

#include "csr_matrix.hpp"

namespace nsolverb::models {

CsrMatrix convection_diffusion_grid(int m, double peclet);

}  // namespace nsolverb::models
