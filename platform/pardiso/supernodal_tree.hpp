// The supernodes of CHOLMOD's supernodal factor, their elimination tree, and the tree's cut
// into a top part and disjoint subtrees for a team of threads: what the factorization across
// the tree (supernodal_factor.hpp) and the solve across it (supernodal_solve.hpp) share.
#pragma once

#include <cholmod.h>

#include <vector>

namespace nsolverb::platform {

// One supernode of L (CHOLMOD's layout, int indices).
struct Supernode {
    int first_column, columns, rows;
    const int* row;  // the supernode's own columns first, then its rows below, ascending
    double* x;       // rows x columns, column-major
};

Supernode supernode(const cholmod_factor& L, int s);

// The supernodal elimination tree: a supernode's parent holds its first row below its columns.
struct SupernodalTree {
    std::vector<int> parent;              // -1 at a root
    std::vector<int> child_start, child;  // children of s: child[child_start[s]..], ascending
    std::vector<int> first_descendant;    // s's subtree: the supernodes first_descendant[s]..s
    // false when the supernodes are not a tree in topological order whose subtrees are ranges
    // of supernodes (postorder), as the cut relies on
    bool valid = false;
};

// The tree of L, whose supernodes' first rows are their own columns. Throws std::bad_alloc.
SupernodalTree supernodal_tree(const cholmod_factor& L);

// The tree cut for `threads` threads by the work of each supernode: the largest subtree is
// split until none holds more than a quarter of a thread's share of the work (with one thread
// nothing is split), the supernodes split off form the top part, and the remaining subtrees go
// to the least loaded thread, largest first. Depends on the tree, the work and `threads` only.
struct TreeCut {
    std::vector<char> in_top;             // per supernode: 1 in the top part
    std::vector<std::vector<int>> roots;  // per thread: the roots of its subtrees, ascending
    int subtrees = 0;                     // the roots of all threads
};

TreeCut cut_tree(const SupernodalTree& tree, const std::vector<double>& work, int threads);

}  // namespace nsolverb::platform
