// METIS's nested dissection (METIS_NodeND, default options) of the graph of A + A^T, for the
// benchmarks' comparison column only: the library itself no longer uses METIS (it installs
// signal handlers of its own during every call). The benchmark hands the permutation to the
// solver through iparm(5) = 1.
#pragma once

#include <metis.h>

#include <vector>

#include "pardiso/ordering_graph.hpp"

namespace nsolverb::bench {

// PERM_IN form (perm_in[i]: the place, from 1, of unknown i + 1); false when METIS fails.
inline bool metis_order(const platform::OrderingGraph& g, std::vector<int>& perm_in) {
    static_assert(sizeof(idx_t) == sizeof(int), "METIS counts in int here");
    const auto N = static_cast<std::size_t>(g.n);
    perm_in.resize(N);
    idx_t options[METIS_NOPTIONS];
    METIS_SetDefaultOptions(options);
    options[METIS_OPTION_NUMBERING] = 0;
    idx_t nvtxs = g.n;
    std::vector<idx_t> xadj(g.start.begin(), g.start.end()),
        adjncy(g.adjacent.begin(), g.adjacent.end());
    std::vector<idx_t> perm(N), iperm(N);
    if (METIS_NodeND(&nvtxs, xadj.data(), adjncy.data(), nullptr, options, perm.data(),
                     iperm.data()) != METIS_OK)
        return false;
    // METIS's iperm[i] is the new place of vertex i
    for (std::size_t i = 0; i < N; ++i) perm_in[i] = static_cast<int>(iperm[i]) + 1;
    return true;
}

}  // namespace nsolverb::bench
