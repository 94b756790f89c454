#include "supernodal_solve.hpp"

#include <algorithm>
#include <cstdint>

#include "fortran/fortran.hpp"
#include "threads/thread_team.hpp"

namespace nsolverb::platform {
namespace {

std::size_t at(int k) { return static_cast<std::size_t>(k); }

// Forward step of one supernode with plain loops: w = the supernode's values of v, solved with
// its diagonal block; w's remaining rows receive -L21 w (for the caller to scatter).
void forward_plain(const Supernode& sn, const double* v, double* w) {
    const int nc = sn.columns, nr = sn.rows;
    for (int i = 0; i < nc; ++i) w[i] = v[sn.first_column + i];
    for (int i = nc; i < nr; ++i) w[i] = 0.0;
    for (int j = 0; j < nc; ++j) {
        const double* col = sn.x + static_cast<std::int64_t>(j) * nr;
        const double wj = w[j] / col[j];
        w[j] = wj;
        for (int i = j + 1; i < nr; ++i) w[i] -= col[i] * wj;
    }
}

// Backward step of one supernode with plain loops: w holds the supernode's values of v and,
// after them, the values of its off-diagonal rows; its own values are solved in place.
void backward_plain(const Supernode& sn, double* w) {
    const int nc = sn.columns, nr = sn.rows;
    for (int j = nc - 1; j >= 0; --j) {
        const double* col = sn.x + static_cast<std::int64_t>(j) * nr;
        double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
        int i = j + 1;
        for (; i + 3 < nr; i += 4) {
            s0 += col[i] * w[i];
            s1 += col[i + 1] * w[i + 1];
            s2 += col[i + 2] * w[i + 2];
            s3 += col[i + 3] * w[i + 3];
        }
        for (; i < nr; ++i) s0 += col[i] * w[i];
        w[j] = (w[j] - ((s0 + s1) + (s2 + s3))) / col[j];
    }
}

// The same two steps with the BLAS, for the top part's large supernodes. The diagonal block is
// taken in blocks of columns: a small triangular solve (dtrsv, one thread), then a product over
// every row below it (dgemv, on the BLAS's threads), so that nearly all of the supernode is
// read by the BLAS's threads.
constexpr int kBlock = 256;

void forward_blas(const Supernode& sn, const double* v, double* w) {
    const int nc = sn.columns, nr = sn.rows, one = 1;
    const double minus_one = -1.0, plus_one = 1.0;
    for (int i = 0; i < nc; ++i) w[i] = v[sn.first_column + i];
    for (int i = nc; i < nr; ++i) w[i] = 0.0;
    for (int j0 = 0; j0 < nc; j0 += kBlock) {
        const int b = std::min(kBlock, nc - j0), below = nr - j0 - b;
        const double* block = sn.x + j0 + static_cast<std::int64_t>(j0) * nr;
        dtrsv_("L", "N", "N", &b, block, &nr, w + j0, &one, 1, 1, 1);
        if (below > 0)
            dgemv_("N", &below, &b, &minus_one, block + b, &nr, w + j0, &one, &plus_one, w + j0 + b,
                   &one, 1);
    }
}

void backward_blas(const Supernode& sn, double* w) {
    const int nc = sn.columns, nr = sn.rows, one = 1;
    const double minus_one = -1.0, plus_one = 1.0;
    for (int j0 = (nc - 1) / kBlock * kBlock; j0 >= 0; j0 -= kBlock) {
        const int b = std::min(kBlock, nc - j0), below = nr - j0 - b;
        const double* block = sn.x + j0 + static_cast<std::int64_t>(j0) * nr;
        if (below > 0)
            dgemv_("T", &below, &b, &minus_one, block + b, &nr, w + j0 + b, &one, &plus_one, w + j0,
                   &one, 1);
        dtrsv_("L", "T", "N", &b, block, &nr, w + j0, &one, 1, 1, 1);
    }
}

}  // namespace

int SupernodalSolve::threads_for(const cholmod_factor& L, int threads) {
    const double share = static_cast<double>(L.xsize) / kEntriesPerThread;
    return std::max(2, static_cast<int>(std::min<double>(threads, share)));
}

SupernodalSolve::SupernodalSolve(const cholmod_factor& L, int threads) : threads_(threads) {
    const int nsuper = static_cast<int>(L.nsuper);
    if (!L.is_super || nsuper < 2 || threads < 2) return;
    const SupernodalTree tree = supernodal_tree(L);
    if (!tree.valid) return;
    std::vector<double> work(at(nsuper), 0.0);
    for (int s = 0; s < nsuper; ++s) {
        const Supernode sn = supernode(L, s);
        work[at(s)] = static_cast<double>(sn.rows) * sn.columns;
        longest_ = std::max(longest_, static_cast<std::size_t>(sn.rows));
    }
    // the subtrees by the entries they read; each thread's supernodes in ascending order
    const TreeCut cut = cut_tree(tree, work, threads);
    nodes_of_thread_.assign(at(threads), {});
    own_end_.assign(at(nsuper), 0);
    for (std::size_t t = 0; t < cut.roots.size(); ++t)
        for (int r : cut.roots[t]) {
            const Supernode root = supernode(L, r);
            for (int d = tree.first_descendant[at(r)]; d <= r; ++d) {
                nodes_of_thread_[t].push_back(d);
                own_end_[at(d)] = root.first_column + root.columns;
            }
        }
    for (auto& nodes : nodes_of_thread_) std::sort(nodes.begin(), nodes.end());
    top_slot_.assign(L.n, -1);
    for (int s = 0; s < nsuper; ++s)
        if (cut.in_top[at(s)]) {
            top_.push_back(s);
            const Supernode sn = supernode(L, s);
            for (int c = 0; c < sn.columns; ++c) {
                top_slot_[at(sn.first_column + c)] = static_cast<int>(top_columns_.size());
                top_columns_.push_back(sn.first_column + c);
            }
        }
    usable_ = cut.subtrees > 0;
}

void SupernodalSolve::forward_subtrees(const cholmod_factor& L, double* v, int thread,
                                       std::vector<double>& buffer, double* w) const {
    for (int s : nodes_of_thread_[at(thread)]) {
        const Supernode sn = supernode(L, s);
        forward_plain(sn, v, w);
        for (int i = 0; i < sn.columns; ++i) v[sn.first_column + i] = w[at(i)];
        const int own_end = own_end_[at(s)];
        for (int i = sn.columns; i < sn.rows; ++i) {
            const int r = sn.row[i];
            if (r < own_end)
                v[r] += w[at(i)];
            else
                buffer[at(top_slot_[at(r)])] += w[at(i)];
        }
    }
}

void SupernodalSolve::backward_subtrees(const cholmod_factor& L, double* v, int thread,
                                        double* w) const {
    const auto& nodes = nodes_of_thread_[at(thread)];
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        const Supernode sn = supernode(L, *it);
        for (int i = 0; i < sn.columns; ++i) w[at(i)] = v[sn.first_column + i];
        for (int i = sn.columns; i < sn.rows; ++i) w[at(i)] = v[sn.row[i]];
        backward_plain(sn, w);
        for (int i = 0; i < sn.columns; ++i) v[sn.first_column + i] = w[at(i)];
    }
}

void SupernodalSolve::solve(const cholmod_factor& L, double* v) const {
    const auto T = static_cast<std::size_t>(threads_);
    // Every work array on this thread, before the team starts (its parts may not throw).
    std::vector<std::vector<double>> buffers(T, std::vector<double>(top_columns_.size(), 0.0));
    std::vector<std::vector<double>> team_w(T, std::vector<double>(longest_));
    std::vector<double>& w = team_w[0];
    run_parts(threads_,
              [&](int t) { forward_subtrees(L, v, t, buffers[at(t)], team_w[at(t)].data()); });
    for (std::size_t k = 0; k < top_columns_.size(); ++k)
        for (std::size_t t = 0; t < T; ++t) v[top_columns_[k]] += buffers[t][k];
    for (int s : top_) {
        const Supernode sn = supernode(L, s);
        forward_blas(sn, v, w.data());
        for (int i = 0; i < sn.columns; ++i) v[sn.first_column + i] = w[at(i)];
        for (int i = sn.columns; i < sn.rows; ++i) v[sn.row[i]] += w[at(i)];
    }
    for (auto it = top_.rbegin(); it != top_.rend(); ++it) {
        const Supernode sn = supernode(L, *it);
        for (int i = 0; i < sn.columns; ++i) w[at(i)] = v[sn.first_column + i];
        for (int i = sn.columns; i < sn.rows; ++i) w[at(i)] = v[sn.row[i]];
        backward_blas(sn, w.data());
        for (int i = 0; i < sn.columns; ++i) v[sn.first_column + i] = w[at(i)];
    }
    run_parts(threads_, [&](int t) { backward_subtrees(L, v, t, team_w[at(t)].data()); });
}

}  // namespace nsolverb::platform
