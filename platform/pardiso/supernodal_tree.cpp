/*
 * Turns CHOLMOD's index arrays into per-supernode views, links the supernodes into a forest and
 * divides that forest between threads. The tree is built in ascending passes that return early,
 * with valid still false, when the numbering breaks a rule the later steps need. The cut reads the
 * parent and child links, so it needs a tree that came back valid. Views point into L's own arrays
 * and last only as long as those do.
 */
#include "supernodal_tree.hpp"

#include <algorithm>
#include <queue>

namespace nsolverb::platform {
namespace {

std::size_t at(int k) { return static_cast<std::size_t>(k); }

}  // namespace

Supernode supernode(const cholmod_factor& L, int s) {
    const auto* super = static_cast<const int*>(L.super);
    const auto* pi = static_cast<const int*>(L.pi);
    const auto* px = static_cast<const int*>(L.px);
    return {super[s], super[s + 1] - super[s], pi[s + 1] - pi[s],
            static_cast<const int*>(L.s) + pi[s], static_cast<double*>(L.x) + px[s]};
}

SupernodalTree supernodal_tree(const cholmod_factor& L) {
    SupernodalTree t;
    const int nsuper = static_cast<int>(L.nsuper);
    const auto S = at(nsuper);
    std::vector<int> super_of(L.n);
    for (int s = 0; s < nsuper; ++s) {
        const Supernode sn = supernode(L, s);
        for (int c = 0; c < sn.columns; ++c) super_of[at(sn.first_column + c)] = s;
    }
    t.parent.assign(S, -1);
    std::vector<int> count(S + 1, 0);
    for (int s = 0; s < nsuper; ++s) {
        const Supernode sn = supernode(L, s);
        // No rows below the diagonal block means a root, whose parent stays -1; there may be
        // several.
        if (sn.rows == sn.columns) continue;
        const int p = super_of[at(sn.row[sn.columns])];
        if (p <= s) return t;  // not a tree in topological order
        t.parent[at(s)] = p;
        ++count[at(p)];
    }
    t.child_start.assign(S + 1, 0);
    for (std::size_t s = 0; s < S; ++s) t.child_start[s + 1] = t.child_start[s] + count[s];
    t.child.assign(at(t.child_start[S]), 0);
    // The counts become fill cursors: parents {2, 2, -1} give child_start {0, 0, 0, 2} and child
    // {0, 1}.
    std::fill(count.begin(), count.end(), 0);
    for (int s = 0; s < nsuper; ++s)  // ascending: each supernode's children in order
        if (const int p = t.parent[at(s)]; p >= 0)
            t.child[at(t.child_start[at(p)] + count[at(p)]++)] = s;
    t.first_descendant.resize(S);
    std::vector<int> size(S, 1);
    for (int s = 0; s < nsuper; ++s) t.first_descendant[at(s)] = s;
    for (int s = 0; s < nsuper; ++s) {
        // Children have smaller numbers, so size and first descendant are final here. With parents
        // 0→2, 1→3, 2→3, supernode 2 has size 2 but first descendant 0, not 1, and the tree is
        // refused.
        if (t.first_descendant[at(s)] != s - size[at(s)] + 1) return t;
        const int p = t.parent[at(s)];
        if (p < 0) continue;
        size[at(p)] += size[at(s)];
        t.first_descendant[at(p)] = std::min(t.first_descendant[at(p)], t.first_descendant[at(s)]);
    }
    t.valid = true;
    return t;
}

TreeCut cut_tree(const SupernodalTree& tree, const std::vector<double>& work, int threads) {
    const auto S = tree.parent.size();
    std::vector<double> subtree(work);
    // Ascending order makes subtree[s] complete before it is added to its parent.
    for (std::size_t s = 0; s < S; ++s)
        if (const int p = tree.parent[s]; p >= 0) subtree[at(p)] += subtree[s];
    TreeCut cut;
    cut.in_top.assign(S, 0);
    auto larger = [&](int a, int b) { return subtree[at(a)] < subtree[at(b)]; };
    std::priority_queue<int, std::vector<int>, decltype(larger)> open(larger);
    double total = 0.0;
    for (std::size_t s = 0; s < S; ++s)
        if (tree.parent[s] < 0) {
            open.push(static_cast<int>(s));
            total += subtree[s];
        }
    // A total of 800 on 4 threads gives a limit of 50 per subtree.
    const double share = total / (4.0 * threads);
    auto has_children = [&](int s) {
        return tree.child_start[at(s)] < tree.child_start[at(s) + 1];
    };
    // A leaf cannot be split, so the loop also ends when the largest open subtree is one.
    while (threads > 1 && !open.empty() && subtree[at(open.top())] > share &&
           has_children(open.top())) {
        const int s = open.top();
        open.pop();
        cut.in_top[at(s)] = 1;
        for (int k = tree.child_start[at(s)]; k < tree.child_start[at(s) + 1]; ++k)
            open.push(tree.child[at(k)]);
    }
    std::vector<double> load(at(threads), 0.0);
    cut.roots.assign(at(threads), {});
    for (; !open.empty(); open.pop()) {  // largest first
        const int r = open.top();
        // Equal loads go to the lowest thread number, which keeps the cut reproducible.
        const auto t =
            at(static_cast<int>(std::min_element(load.begin(), load.end()) - load.begin()));
        load[t] += subtree[at(r)];
        cut.roots[t].push_back(r);
        ++cut.subtrees;
    }
    for (auto& list : cut.roots) std::sort(list.begin(), list.end());
    return cut;
}

}  // namespace nsolverb::platform
