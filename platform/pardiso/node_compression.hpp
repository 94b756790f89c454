// Fill-reducing orders computed on the graph of nodes rather than of unknowns: a finite
// element model numbers the dofs of a node one after another, and their rows of A + A^T have
// the same pattern. Such runs of unknowns (indistinguishable in the elimination: they end up
// in one supernode whatever the order) are merged into one vertex, the ordering runs on the
// quotient graph (three times fewer vertices and nine times fewer edges for 3-dof nodes), and
// each node's unknowns take consecutive places in the order, in their own sequence.
#pragma once

#include <functional>
#include <vector>

namespace nsolverb::platform {

// An ordering of the graph of the CSR pattern (n, ia, ja; one-based, as A + A^T) into
// perm_in (MUMPS's PERM_IN); returns 0 or PARDISO's error code.
using GraphOrdering =
    std::function<int(int n, const int* ia, const int* ja, std::vector<int>& perm_in)>;

// `order` applied to the quotient graph of (n, ia, ja), its result expanded to the unknowns.
// When no two consecutive unknowns share their pattern, `order` runs on the matrix itself.
int order_by_nodes(int n, const int* ia, const int* ja, const GraphOrdering& order,
                   std::vector<int>& perm_in);

}  // namespace nsolverb::platform
