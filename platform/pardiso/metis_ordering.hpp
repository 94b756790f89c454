// Nested-dissection ordering by METIS, handed to MUMPS as a given ordering (Debian's MUMPS
// has no METIS of its own: asked for it, it silently falls back to another ordering).
#pragma once

#include <vector>

namespace nsolverb::platform {

// The pivot order of the CSR matrix (n, ia, ja; one-based, structure already checked) as
// MUMPS's PERM_IN wants it: perm_in[i] is the position (from 1) of unknown i + 1 in the
// elimination order. The graph is that of A + A^T, so one triangle of a symmetric matrix and
// the whole of an unsymmetric one are treated alike. Returns 0, or PARDISO's error code (-2 memory,
// -3 ordering failure, -8 overflow).
int metis_nested_dissection(int n, const int* ia, const int* ja, std::vector<int>& perm_in);

}  // namespace nsolverb::platform
