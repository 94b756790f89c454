#include "supernodal_factor.hpp"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <optional>

#include "fortran/fortran.hpp"
#include "memory/blas_workspace.hpp"
#include "memory/headroom.hpp"
#include "threads/blas_threads.hpp"
#include "threads/thread_team.hpp"

namespace nsolverb::platform {
namespace {

std::size_t at(std::int64_t k) { return static_cast<std::size_t>(k); }

// Entries of an m x m update matrix packed by columns, lower triangle.
std::int64_t packed(std::int64_t m) { return m * (m + 1) / 2; }

// Flops of one front: the diagonal block's Cholesky, the solve below it, the update matrix.
double flops_of(const Supernode& sn) {
    const double c = sn.columns, m = sn.rows - sn.columns;
    return c * c * c / 3.0 + m * c * c + m * m * c;
}

}  // namespace

// One thread's work arrays (allocated before the team starts: its parts may not throw).
struct SupernodalFactor::Workspace {
    std::unique_ptr<double[]> front;          // the update matrix being computed, square
    std::unique_ptr<double[]> stack;          // packed update matrices waiting for their parent
    std::unique_ptr<std::int64_t[]> entry;    // where each of them starts in `stack`
    std::unique_ptr<int[]> map;               // per row of L: its row in the current front
    std::unique_ptr<int[]> rel;               // the children's rows in their parent's front
    std::unique_ptr<const int*[]> child_rel;  // where each child's rows start in `rel`
    std::unique_ptr<const double*[]> children;
};

SupernodalFactor::SupernodalFactor(const cholmod_factor& L, const int* colptr, const int* rowind,
                                   int threads)
    : n_(static_cast<int>(L.n)),
      nsuper_(static_cast<int>(L.nsuper)),
      threads_(std::max(threads, 1)) {
    if (!L.is_super || L.itype != CHOLMOD_INT || nsuper_ < 1) return;
    const auto N = at(n_), S = at(nsuper_);
    // L's layout as the fronts rely on it: each supernode's own columns first, rows ascending.
    for (int s = 0; s < nsuper_; ++s) {
        const Supernode sn = supernode(L, s);
        if (sn.columns < 1 || sn.rows < sn.columns) return;
        for (int c = 0; c < sn.columns; ++c)
            if (sn.row[c] != sn.first_column + c) return;
        for (int i = 1; i < sn.rows; ++i)
            if (sn.row[i] <= sn.row[i - 1] || sn.row[i] >= n_) return;
    }
    tree_ = supernodal_tree(L);
    if (!tree_.valid) return;
    // A child's rows below its columns are rows of its parent: its update matrix fits there.
    std::vector<int> mark(N, -1);
    for (int p = 0; p < nsuper_; ++p) {
        const Supernode sp = supernode(L, p);
        for (int i = 0; i < sp.rows; ++i) mark[at(sp.row[i])] = p;
        for (int k = tree_.child_start[at(p)]; k < tree_.child_start[at(p) + 1]; ++k) {
            const Supernode sc = supernode(L, tree_.child[at(k)]);
            for (int i = sc.columns; i < sc.rows; ++i)
                if (mark[at(sc.row[i])] != p) return;
        }
    }

    // The subtrees by flops (one thread: the trees of the forest as they are).
    std::vector<double> flops(S);
    for (int s = 0; s < nsuper_; ++s) flops[at(s)] = flops_of(supernode(L, s));
    const TreeCut cut = cut_tree(tree_, flops, threads_);
    if (cut.subtrees == 0 || (threads_ > 1 && cut.subtrees < 2)) return;
    lists_ = cut.roots;
    while (!lists_.empty() && lists_.back().empty()) lists_.pop_back();
    for (int s = 0; s < nsuper_; ++s)
        if (cut.in_top[at(s)]) top_.push_back(s);

    // The work arrays a factorization needs: per subtree, its largest front and the most
    // update matrices it holds at once; for the top part, the subtrees' update matrices and
    // those of the top part's supernodes until their parents have taken them.
    subtree_buffers_.assign(S, {});
    for (const auto& list : lists_)
        for (int r : list) {
            Buffers& b = subtree_buffers_[at(r)];
            std::vector<std::int64_t> held;  // the stack, by sizes
            std::int64_t stacked = 0;
            for (int d = tree_.first_descendant[at(r)]; d <= r; ++d) {
                const Supernode sn = supernode(L, d);
                const std::int64_t m = sn.rows - sn.columns;
                b.front = std::max(b.front, m * m);
                b.longest = std::max(b.longest, child_update_rows_of(L, d));
                for (int k = tree_.child_start[at(d)]; k < tree_.child_start[at(d) + 1]; ++k) {
                    stacked -= held.back();
                    held.pop_back();
                }
                if (d == r) break;
                held.push_back(packed(m));
                stacked += packed(m);
                b.stack = std::max(b.stack, stacked);
            }
            roots_cb_ += packed(supernode(L, r).rows - supernode(L, r).columns);
        }
    std::int64_t alive = roots_cb_;
    top_peak_ = alive;
    for (int s : top_) {
        const Supernode sn = supernode(L, s);
        const std::int64_t m = sn.rows - sn.columns;
        top_front_ = std::max(top_front_, m * m);
        alive += packed(m);
        top_peak_ = std::max(top_peak_, alive);
        for (int k = tree_.child_start[at(s)]; k < tree_.child_start[at(s) + 1]; ++k) {
            const Supernode sc = supernode(L, tree_.child[at(k)]);
            alive -= packed(sc.rows - sc.columns);
        }
    }

    // P A P^T's lower triangle by columns, each entry in the column of L of its smaller index.
    const auto* perm = static_cast<const int*>(L.Perm);
    std::vector<int> position(N);
    for (int k = 0; k < n_; ++k) position[at(perm[k])] = k;
    const int nnz = colptr[n_];
    a_start_.assign(N + 1, 0);
    diagonal_.assign(N, -1);
    for (int c = 0; c < n_; ++c)
        for (int k = colptr[c]; k < colptr[c + 1]; ++k)
            ++a_start_[at(std::min(position[at(c)], position[at(rowind[k])])) + 1];
    for (std::size_t j = 0; j < N; ++j) a_start_[j + 1] += a_start_[j];
    a_row_.resize(at(nnz));
    a_index_.resize(at(nnz));
    std::vector<int> next(a_start_.begin(), a_start_.end() - 1);
    for (int c = 0; c < n_; ++c)
        for (int k = colptr[c]; k < colptr[c + 1]; ++k) {
            const int i = position[at(c)], j = position[at(rowind[k])];
            const int column = std::min(i, j);
            const int e = next[at(column)]++;
            a_row_[at(e)] = std::max(i, j);
            a_index_[at(e)] = k;
            if (i == j) diagonal_[at(column)] = k;
        }
    // ... and within the rows of that column's supernode
    for (int s = 0; s < nsuper_; ++s) {
        const Supernode sn = supernode(L, s);
        for (int i = 0; i < sn.rows; ++i) mark[at(sn.row[i])] = nsuper_ + s;
        for (int j = sn.first_column; j < sn.first_column + sn.columns; ++j)
            for (int k = a_start_[at(j)]; k < a_start_[at(j) + 1]; ++k)
                if (mark[at(a_row_[at(k)])] != nsuper_ + s) return;
    }
    usable_ = true;
}

bool SupernodalFactor::in_top_part(const cholmod_factor& L, int j) const {
    const auto* super = static_cast<const int*>(L.super);
    const int s = static_cast<int>(std::upper_bound(super, super + nsuper_ + 1, j) - super) - 1;
    return std::binary_search(top_.begin(), top_.end(), s);
}

int SupernodalFactor::child_update_rows_of(const cholmod_factor& L, int s) const {
    int rows = 0;
    for (int k = tree_.child_start[at(s)]; k < tree_.child_start[at(s) + 1]; ++k) {
        const Supernode ch = supernode(L, tree_.child[at(k)]);
        rows += ch.rows - ch.columns;
    }
    return rows;
}

SupernodalFactor::Buffers SupernodalFactor::buffers_of_list(int list) const {
    Buffers b;
    for (int r : lists_[at(list)]) {
        const Buffers& s = subtree_buffers_[at(r)];
        b.front = std::max(b.front, s.front);
        b.stack = std::max(b.stack, s.stack);
        b.longest = std::max(b.longest, s.longest);
    }
    return b;
}

std::int64_t SupernodalFactor::workspace_bytes() const {
    if (!usable_) return 0;
    // the subtrees' phase (at most one workspace per list) or the top part's, and the pattern
    std::int64_t subtrees = 8 * roots_cb_;
    for (int l = 0; l < static_cast<int>(lists_.size()); ++l) {
        const Buffers b = buffers_of_list(l);
        subtrees += 8 * (b.front + b.stack) + 4 * (std::int64_t{n_} + b.longest);
    }
    const std::int64_t top = 8 * (top_front_ + top_peak_) + 4 * std::int64_t{n_};
    const auto pattern =
        static_cast<std::int64_t>(4 * (a_start_.size() + diagonal_.size()) + 8 * a_row_.size());
    return std::max(subtrees, top) + pattern;
}

namespace {

// The first column of each of `parts` ranges of a front's columns 0..r-1 that hold about as
// many of the front's lower triangle each (column j holds r - j), and r at the end.
std::vector<int> column_ranges(int r, int parts) {
    std::vector<int> first(at(parts) + 1, r);
    const double total = 0.5 * r * (r + 1.0);
    int j = 0;
    double sum = 0.0;
    first[0] = 0;
    for (int p = 1; p < parts; ++p) {
        while (j < r && sum < total * p / parts) sum += r - j++;
        first[at(p)] = j;
    }
    return first;
}

}  // namespace

void SupernodalFactor::assemble(const cholmod_factor& L, int s, const double* a, const int* map,
                                const double* const* child_cb, const int* const* child_rel,
                                double* U, int lo, int hi) const {
    const Supernode sn = supernode(L, s);
    const int c = sn.columns, r = sn.rows, m = r - c;
    double* x = sn.x;
    for (int j = lo; j < hi; ++j) {
        if (j < c) {
            double* col = x + static_cast<std::int64_t>(j) * r;
            std::fill(col, col + r, 0.0);
        } else {
            double* col = U + static_cast<std::int64_t>(j - c) * m;
            std::fill(col + (j - c), col + m, 0.0);
        }
    }
    // A's columns
    for (int j = lo; j < std::min(hi, c); ++j) {
        double* col = x + static_cast<std::int64_t>(j) * r;
        const int column = sn.first_column + j;
        for (int k = a_start_[at(column)]; k < a_start_[at(column) + 1]; ++k)
            col[map[a_row_[at(k)]]] += a[a_index_[at(k)]];
    }
    // the children's update matrices, children in ascending order; the columns of a child
    // that fall in lo..hi-1 are a range, as its rows are ascending in the front too
    for (int k = tree_.child_start[at(s)]; k < tree_.child_start[at(s) + 1]; ++k) {
        const Supernode ch = supernode(L, tree_.child[at(k)]);
        const std::int64_t mc = ch.rows - ch.columns;
        const int* rel = child_rel[k - tree_.child_start[at(s)]];
        const auto j0 = std::lower_bound(rel, rel + mc, lo) - rel;
        const auto j1 = std::lower_bound(rel + j0, rel + mc, hi) - rel;
        const double* src = child_cb[k - tree_.child_start[at(s)]] + j0 * mc - j0 * (j0 - 1) / 2;
        for (std::int64_t jj = j0; jj < j1; ++jj) {
            const int lj = rel[jj];
            double* dst = lj < c ? x + static_cast<std::int64_t>(lj) * r
                                 : U + static_cast<std::int64_t>(lj - c) * m - c;
            for (std::int64_t t = jj; t < mc; ++t) dst[rel[t]] += src[t - jj];
            src += mc - jj;
        }
    }
}

bool SupernodalFactor::factor_front(const cholmod_factor& L, int s, const double* a, double ratio,
                                    double* U) const {
    const Supernode sn = supernode(L, s);
    const int c = sn.columns, r = sn.rows, m = r - c;
    double* x = sn.x;
    int info = 0;
    dpotrf_("L", &c, x, &r, &info, 1);
    if (info != 0) return false;
    if (ratio > 0.0)
        for (int j = 0; j < c; ++j) {
            const double l = x[static_cast<std::int64_t>(j) * r + j];
            const int d = diagonal_[at(sn.first_column + j)];
            if (!(l * l > ratio * (d >= 0 ? a[d] : 0.0))) return false;
        }
    if (m == 0) return true;
    const double one = 1.0, minus_one = -1.0;
    dtrsm_("R", "L", "T", "N", &m, &c, &one, x, &r, x + c, &r, 1, 1, 1, 1);
    dsyrk_("L", "N", &m, &c, &minus_one, x + c, &r, &one, U, &m, 1, 1);
    return true;
}

namespace {

// Columns lo..hi-1 of the square update matrix U (m x m) into its packed copy.
void pack(const double* U, std::int64_t m, double* cb, std::int64_t lo, std::int64_t hi) {
    cb += lo * m - lo * (lo - 1) / 2;
    for (std::int64_t j = lo; j < hi; ++j) {
        const double* from = U + j * m + j;
        cb = std::copy(from, from + (m - j), cb);
    }
}

}  // namespace

void SupernodalFactor::child_rows(const cholmod_factor& L, int s, const int* map, int* rel,
                                  const int** child_rel) const {
    for (int k = tree_.child_start[at(s)]; k < tree_.child_start[at(s) + 1]; ++k) {
        const Supernode ch = supernode(L, tree_.child[at(k)]);
        child_rel[k - tree_.child_start[at(s)]] = rel;
        for (int t = ch.columns; t < ch.rows; ++t) *rel++ = map[ch.row[t]];
    }
}

bool SupernodalFactor::factor_node(const cholmod_factor& L, int s, const double* a, double ratio,
                                   Workspace& w, const double* const* child_cb, double* cb) const {
    const Supernode sn = supernode(L, s);
    int* map = w.map.get();
    for (int i = 0; i < sn.rows; ++i) map[sn.row[i]] = i;
    child_rows(L, s, map, w.rel.get(), w.child_rel.get());
    assemble(L, s, a, map, child_cb, w.child_rel.get(), w.front.get(), 0, sn.rows);
    if (!factor_front(L, s, a, ratio, w.front.get())) return false;
    const int m = sn.rows - sn.columns;
    if (m > 0) pack(w.front.get(), m, cb, 0, m);
    return true;
}

bool SupernodalFactor::run_subtrees(const cholmod_factor& L, const double* a, double ratio,
                                    int list, Workspace& w, std::vector<double*>& root_cb,
                                    const std::atomic<bool>& failed) const {
    for (int r : lists_[at(list)]) {
        std::size_t top = 0;  // update matrices on the stack
        std::int64_t used = 0;
        for (int d = tree_.first_descendant[at(r)]; d <= r; ++d) {
            if (failed.load(std::memory_order_relaxed)) return true;  // another thread's
            const int children = tree_.child_start[at(d) + 1] - tree_.child_start[at(d)];
            for (int k = 0; k < children; ++k)
                w.children[at(k)] = w.stack.get() + w.entry[top - at(children) + at(k)];
            const std::int64_t base = children > 0 ? w.entry[top - at(children)] : used;
            double* cb = d == r ? root_cb[at(r)] : w.stack.get() + base;
            if (!factor_node(L, d, a, ratio, w, w.children.get(), cb)) return false;
            top -= at(children);
            if (d == r) break;
            const Supernode sn = supernode(L, d);
            w.entry[top++] = base;
            used = base + packed(sn.rows - sn.columns);
        }
    }
    return true;
}

SupernodalFactor::Outcome SupernodalFactor::factorize(cholmod_factor& L, const double* a,
                                                      double ratio) const {
    if (!usable_) return Outcome::kNotPositiveDefinite;
    const BlasWorkspace blas;  // the call's own, or a new one where no call holds one
    if (!blas.ready()) return Outcome::kOutOfMemory;
    try {
        const auto S = at(nsuper_);
        std::vector<std::unique_ptr<double[]>> block(S);  // the update matrices of roots, top
        std::vector<double*> cb_of(S, nullptr);
        for (const auto& list : lists_)
            for (int r : list) {
                const Supernode sn = supernode(L, r);
                if (sn.rows == sn.columns) continue;
                block[at(r)].reset(new double[at(packed(sn.rows - sn.columns))]);
                cb_of[at(r)] = block[at(r)].get();
            }
        int max_children = 0;
        for (int s = 0; s < nsuper_; ++s)
            max_children =
                std::max(max_children, tree_.child_start[at(s) + 1] - tree_.child_start[at(s)]);
        auto make_workspace = [&](const Buffers& b, std::int64_t nodes) {
            // not initialised: each thread touches its own pages first
            Workspace w;
            w.front.reset(new double[at(b.front)]);
            w.stack.reset(new double[at(b.stack)]);
            w.entry.reset(new std::int64_t[at(nodes)]);
            w.map.reset(new int[at(n_)]);
            w.rel.reset(new int[at(b.longest)]);
            w.child_rel.reset(new const int*[at(max_children)]);
            w.children.reset(new const double*[at(max_children)]);
            return w;
        };

        const int lists = static_cast<int>(lists_.size());
        std::atomic<bool> failed{false};
        {
            // Room in the BLAS's pool for the team's threads; the team is as large as that.
            const BlasTeamWorkspace room(threads_ > 1 ? lists - 1 : 0);
            const int team = room.callers() + 1;
            std::vector<Workspace> ws;
            ws.reserve(at(team));
            for (int p = 0; p < team; ++p) {
                Buffers b;
                std::int64_t nodes = 0;
                for (int l = p; l < lists; l += team) {
                    const Buffers bl = buffers_of_list(l);
                    b.front = std::max(b.front, bl.front);
                    b.stack = std::max(b.stack, bl.stack);
                    b.longest = std::max(b.longest, bl.longest);
                    for (int r : lists_[at(l)])
                        nodes =
                            std::max<std::int64_t>(nodes, r - tree_.first_descendant[at(r)] + 1);
                }
                ws.push_back(make_workspace(b, nodes));
            }
            // Under a memory limit, what each BLAS routine takes from the heap must be left
            // after the work arrays (OpenBLAS ends the process when it cannot have it).
            if (limit_headroom() < team * kBlasCallReserve) return Outcome::kOutOfMemory;
            std::optional<BlasThreadPhase> one_thread;
            if (threads_ > 1) one_thread.emplace(BlasThreadPhase::Mode::kOneThread);
            run_parts(team, [&](int p) {
                for (int l = p; l < lists && !failed.load(std::memory_order_relaxed); l += team)
                    if (!run_subtrees(L, a, ratio, l, ws[at(p)], cb_of, failed))
                        failed.store(true, std::memory_order_relaxed);
            });
        }
        if (failed.load()) return Outcome::kNotPositiveDefinite;
        if (top_.empty()) return Outcome::kDone;

        const BlasThreadPhase all_threads(BlasThreadPhase::Mode::kAllThreads);
        Buffers tb;
        tb.front = top_front_;
        for (int s : top_) tb.longest = std::max(tb.longest, child_update_rows_of(L, s));
        Workspace w = make_workspace(tb, 0);
        for (int s : top_) {
            const Supernode sn = supernode(L, s);
            const int m = sn.rows - sn.columns;
            if (m > 0) {
                block[at(s)].reset(new double[at(packed(m))]);
                cb_of[at(s)] = block[at(s)].get();
            }
            for (int k = tree_.child_start[at(s)]; k < tree_.child_start[at(s) + 1]; ++k)
                w.children[at(k - tree_.child_start[at(s)])] = cb_of[at(tree_.child[at(k)])];
            for (int i = 0; i < sn.rows; ++i) w.map[at(sn.row[i])] = i;
            child_rows(L, s, w.map.get(), w.rel.get(), w.child_rel.get());
            // The assembly and the packing read and write memory only: on a team of their
            // own, the front's columns split between its threads (each column's sums in the
            // same order whatever the split).
            const int parts = static_cast<double>(sn.rows) * sn.rows > 1e6 ? threads_ : 1;
            const std::vector<int> columns = column_ranges(sn.rows, parts);
            run_parts(parts, [&](int p) {
                assemble(L, s, a, w.map.get(), w.children.get(), w.child_rel.get(), w.front.get(),
                         columns[at(p)], columns[at(p) + 1]);
            });
            if (limit_headroom() < kBlasCallReserve) return Outcome::kOutOfMemory;
            if (!factor_front(L, s, a, ratio, w.front.get())) return Outcome::kNotPositiveDefinite;
            if (m > 0) {
                const std::vector<int> update = column_ranges(m, parts);
                run_parts(parts, [&](int p) {
                    pack(w.front.get(), m, cb_of[at(s)], update[at(p)], update[at(p) + 1]);
                });
            }
            for (int k = tree_.child_start[at(s)]; k < tree_.child_start[at(s) + 1]; ++k) {
                block[at(tree_.child[at(k)])].reset();
                cb_of[at(tree_.child[at(k)])] = nullptr;
            }
        }
        return Outcome::kDone;
    } catch (const std::bad_alloc&) {
        return Outcome::kOutOfMemory;
    }
}

}  // namespace nsolverb::platform
