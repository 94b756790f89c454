// The adjacency graph that a fill-in reducing ordering works on: that of A + A^T without the
// diagonal, each edge once per direction (no loops, no repeated edges), zero-based.
#pragma once

#include <vector>

namespace nsolverb::platform {

struct OrderingGraph {
    int n = 0;
    std::vector<int> start;     // n + 1 offsets into adjacent
    std::vector<int> adjacent;  // the neighbours of vertex i: adjacent[start[i]..start[i+1])
};

// The graph of the CSR matrix (n, ia, ja; one-based, structure already checked). One triangle
// of a symmetric matrix and the whole of an unsymmetric one give the same graph. false: more
// edges than an int can count.
bool ordering_graph(int n, const int* ia, const int* ja, OrderingGraph& g);

}  // namespace nsolverb::platform
