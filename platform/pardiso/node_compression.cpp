#include "node_compression.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "error_table.hpp"

namespace nsolverb::platform {
namespace {

std::size_t at(int k) { return static_cast<std::size_t>(k); }

// Both triangles of the pattern with the diagonal, zero-based, each row sorted and without
// repeats. Row i is filled with the rows above it that store (i', i), ascending, then its
// diagonal, then its own columns: already in order where the host's row is, so that only the
// rows that are not get sorted.
struct Pattern {
    std::vector<std::int64_t> start;
    std::vector<int> col;
};

Pattern whole_pattern(int n, const int* ia, const int* ja) {
    Pattern p;
    std::vector<std::int64_t> count(at(n) + 1, 1);  // the diagonal of every row
    for (int i = 0; i < n; ++i)
        for (int k = ia[i] - 1; k < ia[i + 1] - 1; ++k) {
            const int j = ja[k] - 1;
            if (j == i) continue;
            ++count[at(i)];
            ++count[at(j)];
        }
    p.start.assign(at(n) + 1, 0);
    for (int i = 0; i < n; ++i) p.start[at(i) + 1] = p.start[at(i)] + count[at(i)];
    p.col.resize(static_cast<std::size_t>(p.start[at(n)]));
    std::vector<std::int64_t> fill(p.start.begin(), p.start.end() - 1);
    for (int i = 0; i < n; ++i) {
        p.col[static_cast<std::size_t>(fill[at(i)]++)] = i;
        for (int k = ia[i] - 1; k < ia[i + 1] - 1; ++k) {
            const int j = ja[k] - 1;
            if (j == i) continue;
            p.col[static_cast<std::size_t>(fill[at(i)]++)] = j;
            p.col[static_cast<std::size_t>(fill[at(j)]++)] = i;
        }
    }
    std::int64_t out = 0;
    for (int i = 0; i < n; ++i) {
        const auto first = p.col.begin() + p.start[at(i)];
        const auto last = p.col.begin() + p.start[at(i) + 1];
        if (!std::is_sorted(first, last)) std::sort(first, last);
        const auto end = std::unique(first, last);
        p.start[at(i)] = out;
        for (auto it = first; it != end; ++it) p.col[static_cast<std::size_t>(out++)] = *it;
    }
    p.start[at(n)] = out;
    p.col.resize(static_cast<std::size_t>(out));
    return p;
}

bool same_row(const Pattern& p, int i, int j) {
    const auto li = p.start[at(i) + 1] - p.start[at(i)];
    if (li != p.start[at(j) + 1] - p.start[at(j)]) return false;
    return std::equal(p.col.begin() + p.start[at(i)], p.col.begin() + p.start[at(i) + 1],
                      p.col.begin() + p.start[at(j)]);
}

}  // namespace

int order_by_nodes(int n, const int* ia, const int* ja, const GraphOrdering& order,
                   std::vector<int>& perm_in) {
    const Pattern p = whole_pattern(n, ia, ja);
    // node_of[i]: the run of consecutive unknowns with one pattern that i belongs to
    std::vector<int> node_of(at(n)), first{0};
    for (int i = 1; i < n; ++i) {
        if (!same_row(p, i - 1, i)) first.push_back(i);
        node_of[at(i)] = static_cast<int>(first.size()) - 1;
    }
    const int nodes = static_cast<int>(first.size());
    first.push_back(n);
    if (nodes == n) return order(n, ia, ja, perm_in);

    // the quotient graph's upper triangle, one-based CSR: node a's row from its first unknown
    std::vector<int> qia{1}, qja;
    for (int a = 0; a < nodes; ++a) {
        const int i = first[at(a)];
        int last = -1;
        for (auto k = p.start[at(i)]; k < p.start[at(i) + 1]; ++k) {
            const int b = node_of[at(p.col[static_cast<std::size_t>(k)])];
            if (b < a || b == last) continue;  // ascending columns: repeats are adjacent
            qja.push_back(b + 1);
            last = b;
        }
        qia.push_back(static_cast<int>(qja.size()) + 1);
    }
    std::vector<int> node_perm;
    if (const int err = order(nodes, qia.data(), qja.data(), node_perm)) return err;
    if (node_perm.size() != at(nodes)) return pardiso_error::kReorderingProblem;
    // the nodes in elimination order, then their unknowns in place after place
    std::vector<int> node_at(at(nodes));
    for (int a = 0; a < nodes; ++a) node_at[at(node_perm[at(a)] - 1)] = a;
    perm_in.resize(at(n));
    int place = 1;
    for (int q = 0; q < nodes; ++q) {
        const int a = node_at[at(q)];
        for (int i = first[at(a)]; i < first[at(a) + 1]; ++i) perm_in[at(i)] = place++;
    }
    return pardiso_error::kSuccess;
}

}  // namespace nsolverb::platform
