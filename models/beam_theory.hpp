// Slender-beam references for the elastic box of elastic_hex.hpp seen as a cantilever clamped
// at x = 0 and free at x = length: Euler-Bernoulli bending frequencies and Euler's buckling
// load. `axis` is the direction of the deflection, 1 (y) or 2 (z); the bending stiffness is
// E I with I = height * width^3 / 12 for deflection along y, width * height^3 / 12 along z.
#pragma once

#include "elastic_hex.hpp"

namespace nsolverb::models {

// beta_n L, the n-th root (n >= 1) of 1 + cos(x) cosh(x) = 0: 1.875104, 4.694091, ...
double cantilever_root(int mode);

// The n-th bending frequency in Hz: (beta_n L)^2 / (2 pi L^2) sqrt(E I / (rho A)).
double cantilever_frequency(const ElasticBox& box, int mode, int axis);

// Euler's n-th critical load of the clamped-free column: ((2n - 1) pi)^2 E I / (4 L^2), the
// first pi^2 E I / (4 L^2).
double euler_buckling_load(const ElasticBox& box, int axis, int mode = 1);

}  // namespace nsolverb::models
