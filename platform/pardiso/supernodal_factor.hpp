// The numeric factorization L L^T = P A P^T on CHOLMOD's supernodal symbolic factor, across the
// elimination tree on a team of threads.
//
// CHOLMOD 5.12 factors supernode after supernode (left-looking), parallel only inside each
// supernode's BLAS calls: on the 280k elastic cantilever it runs at 34 % of dgemm at 4 BLAS
// threads, 27 % at 15, the many small supernodes of the tree's lower levels leaving the BLAS's
// threads idle. Here the tree is cut as for the solve (supernodal_solve.hpp), by flops: disjoint
// subtrees below a top part (the upper separators).
//   subtrees  factored by a team (threads/thread_team.hpp), a list of subtrees per part, each
//             thread a single-threaded BLAS caller (threads/blas_threads.hpp, kOneThread; the
//             BLAS's buffers for the team: memory/blas_workspace.hpp);
//   top part  factored on the calling thread with the BLAS's own threads (kAllThreads).
// Each supernode is factored as a front (multifrontal): its columns of A and its children's
// update matrices are added into its block of L and its own update matrix, then dpotrf on the
// diagonal block, dtrsm below it and one dsyrk for the update matrix its parent takes. The
// result is CHOLMOD's numeric supernodal factor, in CHOLMOD's layout (L->x at L->px, rows
// L->s), which CHOLMOD's solve and supernodal_solve.hpp take unchanged.
//
// Every sum is made in an order fixed by the factor and the thread count: the result depends
// on the matrix and the BLAS thread count only, never on the team's size (a part whose thread
// cannot start, or a smaller team when the BLAS's buffers cannot all be had, runs the same
// subtrees on fewer threads) nor on other calls.
#pragma once

#include <cholmod.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "supernodal_tree.hpp"

namespace nsolverb::platform {

class SupernodalFactor {
public:
    enum class Outcome { kDone, kNotPositiveDefinite, kOutOfMemory };

    // A schedule for the supernodal symbolic factor L of the n x n matrix whose lower triangle
    // (zero-based CSC, colptr/rowind, no entry twice) the factorizations take, for `threads`
    // BLAS threads (1: one subtree per tree of the forest, on the calling thread). usable() is
    // false when the factor is not a supernodal tree in postorder whose patterns nest, or, for
    // two threads or more, when the tree offers no split. Throws std::bad_alloc.
    SupernodalFactor(const cholmod_factor& L, const int* colptr, const int* rowind, int threads);
    bool usable() const { return usable_; }

    // Whether column j of L (in L's order) is in the top part, rather than in a subtree.
    bool in_top_part(const cholmod_factor& L, int j) const;

    // What a factorization takes beside L, in bytes, at its peak (with the pattern held here).
    std::int64_t workspace_bytes() const;

    // Fills L's values (L numeric: x allocated, xsize entries) from the values a of the
    // pattern. With null_pivot_ratio > 0 a pivot L(j,j)^2 at or below null_pivot_ratio times
    // A(j,j) counts as not positive definite, as a pivot that is not positive does; the
    // factorization then stops, and L's values are meaningless.
    Outcome factorize(cholmod_factor& L, const double* a, double null_pivot_ratio) const;

private:
    struct Workspace;
    struct Buffers {
        std::int64_t front = 0;  // the square update matrix, entries
        std::int64_t stack = 0;  // the packed update matrices waiting for their parent
        int longest = 0;         // the most rows of a supernode's children's update matrices
    };
    // One front: the map (rows of L to rows of the front) and the children's rows in it
    // first, then its columns lo..hi-1 assembled, then the dense factorization (false: not
    // positive definite), then its update matrix packed.
    void child_rows(const cholmod_factor& L, int s, const int* map, int* rel,
                    const int** child_rel) const;
    void assemble(const cholmod_factor& L, int s, const double* a, const int* map,
                  const double* const* child_cb, const int* const* child_rel, double* U, int lo,
                  int hi) const;
    bool factor_front(const cholmod_factor& L, int s, const double* a, double ratio,
                      double* U) const;
    bool factor_node(const cholmod_factor& L, int s, const double* a, double ratio, Workspace& w,
                     const double* const* child_cb, double* cb) const;
    // One list of subtrees; false when a pivot fails, and stops early once `failed` is set.
    bool run_subtrees(const cholmod_factor& L, const double* a, double ratio, int list,
                      Workspace& w, std::vector<double*>& root_cb,
                      const std::atomic<bool>& failed) const;
    Buffers buffers_of_list(int list) const;
    int child_update_rows_of(const cholmod_factor& L, int s) const;  // children's rows, added

    int n_ = 0, nsuper_ = 0, threads_ = 1;
    bool usable_ = false;
    SupernodalTree tree_;
    // the subtrees: lists of roots, one list per part, each root's nodes first_descendant..root
    std::vector<std::vector<int>> lists_;
    std::vector<int> top_;                  // ascending
    std::vector<Buffers> subtree_buffers_;  // per root of a subtree (indexed by supernode)
    std::int64_t top_front_ = 0, top_peak_ = 0, roots_cb_ = 0;
    // P A P^T's lower triangle by columns of L: rows (in L's order) and entries of a
    std::vector<int> a_start_, a_row_, a_index_;
    std::vector<int> diagonal_;  // per column of L: its entry of a, -1 when not stored
};

}  // namespace nsolverb::platform
