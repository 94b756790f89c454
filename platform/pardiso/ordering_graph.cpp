/*
 * Builds a symmetric adjacency graph in two passes over the matrix: the first counts neighbours
 * per vertex, the second scatters each off-diagonal entry into both of its rows. The rows are then
 * sorted, stripped of repeats and packed to the front of the same array.
 */
#include "ordering_graph.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace nsolverb::platform {

bool ordering_graph(int n, const int* ia, const int* ja, OrderingGraph& g) {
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
    // An off-diagonal entry counts twice, so the total can pass INT_MAX though ia fits an int;
    // 64-bit sums hold it until this test.
    if (start[N] > std::int64_t{INT_MAX}) return false;

    std::vector<int> adj(static_cast<std::size_t>(start[N]));
    std::vector<std::int64_t> fill(start.begin(), start.end() - 1);
    for (int i = 0; i < n; ++i)
        for (int k = ia[i] - 1; k < ia[i + 1] - 1; ++k) {
            const int j = ja[k] - 1;
            if (j == i) continue;
            adj[static_cast<std::size_t>(fill[static_cast<std::size_t>(i)]++)] = j;
            adj[static_cast<std::size_t>(fill[static_cast<std::size_t>(j)]++)] = i;
        }
    // sort each row, drop repeats (an entry stored twice, or both (i,j) and (j,i) given)
    g.n = n;
    g.start.assign(N + 1, 0);
    std::size_t out = 0;
    for (std::size_t i = 0; i < N; ++i) {
        const auto first = adj.begin() + start[i], last = adj.begin() + start[i + 1];
        std::sort(first, last);
        const auto end = std::unique(first, last);
        // Packing in place works because out never passes start[i]. For n = 2 with (1,2) and (2,1)
        // stored, rows {1,1} and {0,0} shrink to {1} and {0}.
        for (auto it = first; it != end; ++it) adj[out++] = *it;
        g.start[i + 1] = static_cast<int>(out);
    }
    adj.resize(out);
    g.adjacent = std::move(adj);
    return true;
}

}  // namespace nsolverb::platform
