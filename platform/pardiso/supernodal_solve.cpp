#include "supernodal_solve.hpp"

#include <algorithm>
#include <cstdint>
#include <queue>

#include "fortran/fortran.hpp"
#include "threads/thread_team.hpp"

namespace nsolverb::platform {
namespace {

std::size_t at(int k) { return static_cast<std::size_t>(k); }

// The parts of one supernode of CHOLMOD's factor.
struct Supernode {
    int first_column, columns, rows;
    const int* row;   // rows indices, the supernode's own columns first
    const double* x;  // rows x columns, column-major
};

Supernode supernode(const cholmod_factor& L, int s) {
    const auto* super = static_cast<const int*>(L.super);
    const auto* pi = static_cast<const int*>(L.pi);
    const auto* px = static_cast<const int*>(L.px);
    return {super[s], super[s + 1] - super[s], pi[s + 1] - pi[s],
            static_cast<const int*>(L.s) + pi[s], static_cast<const double*>(L.x) + px[s]};
}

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
    // the supernodal tree: a supernode's parent holds its first off-diagonal row
    std::vector<int> super_of(L.n), parent(at(nsuper), -1);
    std::vector<double> work(at(nsuper), 0.0);
    for (int s = 0; s < nsuper; ++s) {
        const Supernode sn = supernode(L, s);
        for (int c = 0; c < sn.columns; ++c) super_of[at(sn.first_column + c)] = s;
        work[at(s)] = static_cast<double>(sn.rows) * sn.columns;
        longest_ = std::max(longest_, static_cast<std::size_t>(sn.rows));
    }
    std::vector<std::vector<int>> children(at(nsuper));
    std::vector<int> first_descendant(at(nsuper));
    for (int s = 0; s < nsuper; ++s) {
        first_descendant[at(s)] = s;
        const Supernode sn = supernode(L, s);
        if (sn.rows > sn.columns) {
            parent[at(s)] = super_of[at(sn.row[sn.columns])];
            if (parent[at(s)] <= s) return;  // not a tree in topological order
            children[at(parent[at(s)])].push_back(s);
        }
    }
    std::vector<double> subtree(work);
    for (int s = 0; s < nsuper; ++s)
        if (parent[at(s)] >= 0) {
            subtree[at(parent[at(s)])] += subtree[at(s)];
            first_descendant[at(parent[at(s)])] =
                std::min(first_descendant[at(parent[at(s)])], first_descendant[at(s)]);
        }
    double total = 0.0;
    for (int s = 0; s < nsuper; ++s)
        if (parent[at(s)] < 0) total += subtree[at(s)];
    // subtrees in postorder are ranges of supernodes: checked, as the split relies on it
    std::vector<int> count(at(nsuper), 1);
    for (int s = 0; s < nsuper; ++s) {
        if (s - first_descendant[at(s)] + 1 != count[at(s)]) return;
        if (parent[at(s)] >= 0) count[at(parent[at(s)])] += count[at(s)];
    }

    // Split the largest subtree until none holds more than a share of the work; the split
    // supernodes form the top part.
    auto larger = [&](int a, int b) { return subtree[at(a)] < subtree[at(b)]; };
    std::priority_queue<int, std::vector<int>, decltype(larger)> open(larger);
    for (int s = 0; s < nsuper; ++s)
        if (parent[at(s)] < 0) open.push(s);
    const double share = total / (4.0 * threads);
    std::vector<char> in_top(at(nsuper), 0);
    while (!open.empty() && subtree[at(open.top())] > share && !children[at(open.top())].empty()) {
        const int s = open.top();
        open.pop();
        in_top[at(s)] = 1;
        for (int c : children[at(s)]) open.push(c);
    }
    std::vector<int> roots;
    for (; !open.empty(); open.pop()) roots.push_back(open.top());  // largest first
    // the subtrees to the least loaded thread, largest first
    std::vector<double> load(at(threads), 0.0);
    nodes_of_thread_.assign(at(threads), {});
    own_end_.assign(at(nsuper), 0);
    for (int r : roots) {
        const auto t =
            static_cast<std::size_t>(std::min_element(load.begin(), load.end()) - load.begin());
        load[t] += subtree[at(r)];
        const Supernode root = supernode(L, r);
        for (int d = first_descendant[at(r)]; d <= r; ++d) {
            nodes_of_thread_[t].push_back(d);
            own_end_[at(d)] = root.first_column + root.columns;
        }
    }
    for (auto& nodes : nodes_of_thread_) std::sort(nodes.begin(), nodes.end());
    top_slot_.assign(L.n, -1);
    for (int s = 0; s < nsuper; ++s)
        if (in_top[at(s)]) {
            top_.push_back(s);
            const Supernode sn = supernode(L, s);
            for (int c = 0; c < sn.columns; ++c) {
                top_slot_[at(sn.first_column + c)] = static_cast<int>(top_columns_.size());
                top_columns_.push_back(sn.first_column + c);
            }
        }
    usable_ = !roots.empty();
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
