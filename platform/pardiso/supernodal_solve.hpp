// The solve with CHOLMOD's supernodal factor L (L L^T = P A P^T) for one right-hand side on
// several threads at once, across the elimination tree.
//
// CHOLMOD's own solve goes supernode after supernode; its parallelism is the BLAS's inside
// each supernode, which the many small supernodes of the tree's lower levels cannot use: on
// the 280k elastic cantilever it reads the factor at 42-45 % of the machine's bandwidth at 4
// and 15 threads. Here the tree is cut into a top part (the largest supernodes, the upper
// separators) and disjoint subtrees below it, balanced over the threads:
//   L y = b    each thread runs its subtrees (updates to rows of the top part go to a buffer
//              of its own), the buffers are added in thread order, then the top part runs on
//              the calling thread with the BLAS's threads;
//   L^T x = y  the top part first, then the subtrees on the threads (they only read the top
//              part's values).
// The work of a thread is a sequence of dense triangular solves and products over each
// supernode's columns, read once, in plain loops (single-threaded: the BLAS's own threads stay
// with the top part). The schedule depends on the factor and the thread count only, so the
// result does too.
#pragma once

#include <cholmod.h>

#include <vector>

#include "supernodal_tree.hpp"

namespace nsolverb::platform {

class SupernodalSolve {
public:
    // The threads a solve with L takes of `threads`: at least kEntriesPerThread entries of the
    // factor each (a thread started costs about what reading a few million entries does).
    static constexpr double kEntriesPerThread = 2.5e6;
    static int threads_for(const cholmod_factor& L, int threads);

    // A schedule for the supernodal factor L on `threads` threads (>= 2); usable() is false
    // when the tree offers no split (then CHOLMOD's own solve serves).
    SupernodalSolve(const cholmod_factor& L, int threads);
    bool usable() const { return usable_; }

    // v = inv(L L^T) v for v in the factor's (permuted) order.
    void solve(const cholmod_factor& L, double* v) const;

private:
    // One thread's subtrees; w: a work vector of longest_ values of that thread's own.
    void forward_subtrees(const cholmod_factor& L, double* v, int thread,
                          std::vector<double>& buffer, double* w) const;
    void backward_subtrees(const cholmod_factor& L, double* v, int thread, double* w) const;

    int threads_;
    bool usable_ = false;
    std::vector<std::vector<int>> nodes_of_thread_;  // supernodes, ascending (children first)
    std::vector<int> top_;                           // the top part's supernodes, ascending
    // per supernode of a subtree: the end of the subtree's columns (rows from there on are the
    // top part's)
    std::vector<int> own_end_;
    std::vector<int> top_columns_;  // the top part's columns (the buffers' entries)
    std::vector<int> top_slot_;     // per column: its entry in the buffers, -1 below the top
    std::size_t longest_ = 0;       // the most rows of any supernode
};

}  // namespace nsolverb::platform
