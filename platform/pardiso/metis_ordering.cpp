#include "metis_ordering.hpp"

#include <metis.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <mutex>
#include <numeric>

#include "error_table.hpp"

namespace nsolverb::platform {
namespace {

// The graph of A + A^T without the diagonal, each edge once per direction (METIS wants no
// loops and no repeated edges), in METIS's zero-based compressed form.
struct Graph {
    std::vector<idx_t> xadj, adjncy;
};

// false: more than idx_t can count.
bool symmetric_graph(int n, const int* ia, const int* ja, Graph& g) {
    const auto N = static_cast<std::size_t>(n);
    std::vector<std::int64_t> degree(N + 1, 0);
    for (int i = 0; i < n; ++i)
        for (int k = ia[i] - 1; k < ia[i + 1] - 1; ++k) {
            const int j = ja[k] - 1;
            if (j == i) continue;
            ++degree[static_cast<std::size_t>(i)];
            ++degree[static_cast<std::size_t>(j)];
        }
    std::vector<std::int64_t> start(N + 1, 0);
    for (std::size_t i = 0; i < N; ++i) start[i + 1] = start[i] + degree[i];
    if (start[N] > std::int64_t{INT_MAX}) return false;

    std::vector<idx_t> adj(static_cast<std::size_t>(start[N]));
    std::vector<std::int64_t> fill(start.begin(), start.end() - 1);
    for (int i = 0; i < n; ++i)
        for (int k = ia[i] - 1; k < ia[i + 1] - 1; ++k) {
            const int j = ja[k] - 1;
            if (j == i) continue;
            adj[static_cast<std::size_t>(fill[static_cast<std::size_t>(i)]++)] = j;
            adj[static_cast<std::size_t>(fill[static_cast<std::size_t>(j)]++)] = i;
        }
    // sort each row, drop repeats (an entry stored twice, or both (i,j) and (j,i) given)
    g.xadj.assign(N + 1, 0);
    std::size_t out = 0;
    for (std::size_t i = 0; i < N; ++i) {
        const auto first = adj.begin() + start[i], last = adj.begin() + start[i + 1];
        std::sort(first, last);
        const auto end = std::unique(first, last);
        for (auto it = first; it != end; ++it) adj[out++] = *it;
        g.xadj[i + 1] = static_cast<idx_t>(out);
    }
    adj.resize(out);
    g.adjncy = std::move(adj);
    return true;
}

}  // namespace

int metis_nested_dissection(int n, const int* ia, const int* ja, std::vector<int>& perm_in) {
    Graph g;
    if (!symmetric_graph(n, ia, ja, g)) return pardiso_error::kIntegerOverflow;
    const auto N = static_cast<std::size_t>(n);
    perm_in.resize(N);
    if (g.adjncy.empty()) {  // no off-diagonal entries: any order is free of fill
        std::iota(perm_in.begin(), perm_in.end(), 1);
        return pardiso_error::kSuccess;
    }
    idx_t options[METIS_NOPTIONS];
    METIS_SetDefaultOptions(options);
    options[METIS_OPTION_NUMBERING] = 0;
    idx_t nvtxs = n;
    std::vector<idx_t> perm(N), iperm(N);
    // METIS draws from GKlib's random generator, whose state is process-wide: orderings
    // computed at the same time on different threads draw from one sequence (a data race),
    // and each depends on the others. One at a time, each is the one it is alone.
    static std::mutex metis_lock;
    const std::lock_guard lock(metis_lock);
    const int status = METIS_NodeND(&nvtxs, g.xadj.data(), g.adjncy.data(), nullptr, options,
                                    perm.data(), iperm.data());
    if (status == METIS_ERROR_MEMORY) return pardiso_error::kNotEnoughMemory;
    if (status != METIS_OK) return pardiso_error::kReorderingProblem;
    // METIS's iperm[i] is the new place of vertex i: MUMPS's PERM_IN, counted from 1
    for (std::size_t i = 0; i < N; ++i) perm_in[i] = static_cast<int>(iperm[i]) + 1;
    return pardiso_error::kSuccess;
}

}  // namespace nsolverb::platform
