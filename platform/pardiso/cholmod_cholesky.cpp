/*
 * Factors a sparse symmetric matrix with CHOLMOD and solves with the factor, keeping one
 * cholmod_common and one factor object through the phases. analyse copies the pattern and builds
 * the symbolic factor; factorize fills in the numbers, across the elimination tree if analyse set
 * that up and otherwise through cholmod_factorize; solve applies the result. The calls must come
 * in that order: factorize fails without a symbolic factor, and solve returns false without a
 * numeric one. A rejected matrix takes the factor back to its symbolic form, so new values can be
 * tried without another analysis.
 */
#include "cholmod_cholesky.hpp"

#include <algorithm>
#include <cstring>
#include <new>

#include "threads/blas_threads.hpp"

namespace nsolverb::platform {
namespace {

// CHOLMOD's errors are negative and its warnings positive. CHOLMOD_NOT_POSDEF is a warning, so it
// is tested before the sign; otherwise an indefinite matrix would count as done.
CholmodCholesky::Outcome outcome_of(int status) {
    if (status == CHOLMOD_NOT_POSDEF) return CholmodCholesky::Outcome::kNotPositiveDefinite;
    if (status == CHOLMOD_OUT_OF_MEMORY) return CholmodCholesky::Outcome::kOutOfMemory;
    return status >= 0 ? CholmodCholesky::Outcome::kDone : CholmodCholesky::Outcome::kFailed;
}

}  // namespace

CholmodCholesky::CholmodCholesky() {
    cholmod_start(&common_);
    common_.print = 0;  // cholmod_error records the status and prints nothing
    common_.error_handler = nullptr;
    common_.nmethods = 1;  // the order given, and no other tried
    common_.method[0].ordering = CHOLMOD_GIVEN;
    common_.postorder = 1;  // the elimination tree's postorder: same fill, larger supernodes
    common_.supernodal = CHOLMOD_SUPERNODAL;
    common_.final_ll = 1;                    // L L^T stays, solved supernode by supernode
    common_.quick_return_if_not_posdef = 1;  // stop at the first pivot that is not positive
}

CholmodCholesky::~CholmodCholesky() {
    cholmod_free_dense(&x_, &common_);
    cholmod_free_dense(&y_, &common_);
    cholmod_free_dense(&e_, &common_);
    cholmod_free_factor(&factor_, &common_);
    // The frees above account for their memory in common_, so it is finished last.
    cholmod_finish(&common_);
}

// Fills in a header only: its pointers alias colptr_, rowind_ and a, so it must be used before
// those change and must never be freed through CHOLMOD. A null a gives a pattern without values,
// which is enough for the analysis.
cholmod_sparse CholmodCholesky::view(const double* a) {
    cholmod_sparse A{};
    A.nrow = A.ncol = static_cast<std::size_t>(n_);
    A.nzmax = rowind_.size();
    A.p = colptr_.data();
    A.i = rowind_.data();
    A.x = const_cast<double*>(a);  // only read
    A.stype = -1;                  // the lower triangle (the host's upper one, by columns)
    A.itype = CHOLMOD_INT;
    A.xtype = a == nullptr ? CHOLMOD_PATTERN : CHOLMOD_REAL;
    A.dtype = CHOLMOD_DOUBLE;
    A.sorted = 0;
    A.packed = 1;
    return A;
}

CholmodCholesky::Outcome CholmodCholesky::analyse(int n, const int* ia, const int* ja,
                                                  const std::vector<int>& perm_in) {
    // tree_ and parallel_ were built from the factor freed here, so they go with it, and clearing
    // factorized_ makes solve refuse until the new pattern has been factored.
    cholmod_free_factor(&factor_, &common_);
    tree_.reset();
    parallel_.reset();
    factorized_ = false;
    n_ = n;
    const auto N = static_cast<std::size_t>(n);
    const auto nnz = static_cast<std::size_t>(ia[n] - 1);
    colptr_.resize(N + 1);
    rowind_.resize(nnz);
    diagonal_at_.assign(N, -1);
    for (std::size_t i = 0; i <= N; ++i) colptr_[i] = ia[i] - 1;
    for (std::size_t k = 0; k < nnz; ++k) rowind_[k] = ja[k] - 1;
    // Notes where in a each diagonal value lies, so that pivots_trusted finds it without a search;
    // a row that stores no diagonal entry keeps -1.
    for (int i = 0; i < n; ++i)
        for (int k = ia[i] - 1; k < ia[i + 1] - 1; ++k)
            if (ja[k] == i + 1) diagonal_at_[static_cast<std::size_t>(i)] = k;
    // CHOLMOD's Perm[k] is the unknown eliminated k-th
    std::vector<int> order(N);
    // perm_in maps an unknown to its position, and CHOLMOD wants the inverse. For example perm_in
    // = {3, 1, 2} gives order = {1, 2, 0}: unknown 1 (zero-based) goes first and unknown 0 last.
    for (std::size_t i = 0; i < N; ++i)
        order[static_cast<std::size_t>(perm_in[i] - 1)] = static_cast<int>(i);

    cholmod_sparse A = view(nullptr);
    factor_ = cholmod_analyze_p(&A, order.data(), nullptr, 0, &common_);
    if (factor_ == nullptr)
        return common_.status < 0 ? outcome_of(common_.status) : Outcome::kFailed;
    if (!factor_->is_super) {  // a supernodal factor was asked for: anything else is a failure
        cholmod_free_factor(&factor_, &common_);
        return Outcome::kFailed;
    }
    if (const int threads = blas_threads(); threads > 1) {
        try {
            tree_.emplace(*factor_, colptr_.data(), rowind_.data(), threads);
        } catch (const std::bad_alloc&) {
            tree_.reset();
            cholmod_free_factor(&factor_, &common_);
            return Outcome::kOutOfMemory;
        }
        if (!tree_->usable()) tree_.reset();
    }
    return Outcome::kDone;
}

std::int64_t CholmodCholesky::factorization_bytes() const {
    if (factor_ == nullptr) return 0;
    const auto entries = static_cast<std::int64_t>(factor_->xsize);
    const auto indices = static_cast<std::int64_t>(factor_->ssize);
    const auto matrix = static_cast<std::int64_t>(rowind_.size());
    // the factor, its row indices, the permuted copy of the matrix CHOLMOD makes, and the
    // largest update matrix
    const auto update = static_cast<std::int64_t>(factor_->maxcsize);
    if (tree_) return 8 * entries + 4 * indices + tree_->workspace_bytes();
    // The 12 bytes per matrix entry are an 8-byte value and a 4-byte row index.
    return 8 * entries + 4 * indices + 12 * matrix + 8 * update;
}

std::int64_t CholmodCholesky::factor_entries() const {
    return factor_ != nullptr ? static_cast<std::int64_t>(factor_->xsize) : 0;
}

double CholmodCholesky::factorization_flops() const { return common_.fl; }

CholmodCholesky::Outcome CholmodCholesky::factorize(const double* a, double null_pivot_ratio) {
    factorized_ = false;
    across_tree_ = false;
    parallel_.reset();
    if (factor_ == nullptr) return Outcome::kFailed;
    const int threads = blas_threads();
    Outcome outcome = Outcome::kDone;
    bool by_cholmod = !tree_;
    if (tree_) {
        // Gives the symbolic factor real, supernodal LL^T arrays for tree_ to write into. The path
        // through CHOLMOD needs no such step, as cholmod_factorize allocates them itself.
        if (!cholmod_change_factor(CHOLMOD_REAL, 1, 1, 1, 1, factor_, &common_))
            return outcome_of(common_.status);
        switch (tree_->factorize(*factor_, a, null_pivot_ratio)) {
            case SupernodalFactor::Outcome::kDone:
                // CHOLMOD marks a complete factor by minor == n. Its own factorization was
                // bypassed here, so the mark is set by hand.
                factor_->minor = factor_->n;
                across_tree_ = true;
                break;
            case SupernodalFactor::Outcome::kNotPositiveDefinite:
                outcome = Outcome::kNotPositiveDefinite;
                break;
            case SupernodalFactor::Outcome::kOutOfMemory:
                // CHOLMOD's factorization needs less besides the factor: it has the last word
                by_cholmod = true;
                break;
        }
    }
    if (by_cholmod) {
        // CHOLMOD's BLAS calls at the host's count throughout (threads/blas_threads.hpp)
        std::optional<BlasThreadPhase> all_threads;
        if (threads > 1) all_threads.emplace(BlasThreadPhase::Mode::kAllThreads);
        cholmod_sparse A = view(a);
        cholmod_factorize(&A, factor_, &common_);
        outcome = outcome_of(common_.status);
        // minor is the column where the factorization stopped, so a value below n means a failed
        // pivot even if the status reads as done.
        if (outcome == Outcome::kDone && factor_->minor < factor_->n)
            outcome = Outcome::kNotPositiveDefinite;
        if (outcome == Outcome::kDone && !pivots_trusted(a, null_pivot_ratio))
            outcome = Outcome::kNotPositiveDefinite;
    }
    if (outcome != Outcome::kDone) {
        // back to the symbolic factor, its numeric part given back
        cholmod_change_factor(CHOLMOD_PATTERN, 1, 1, 1, 1, factor_, &common_);
        return outcome;
    }
    factorized_ = true;
    if (threads > 1) {
        // Built from the numeric factor, so it is made anew after each successful factorization.
        // Without it, solve falls back to CHOLMOD for a single column too.
        parallel_.emplace(*factor_, SupernodalSolve::threads_for(*factor_, threads));
        if (!parallel_->usable()) parallel_.reset();
    }
    return outcome;
}

// Compares each squared diagonal entry of L with the matrix's own diagonal, for factors CHOLMOD
// computed; tree_ receives the ratio directly. Supernode s is a dense column-major block starting
// at px[s], so its column c has its diagonal at c * rows + c: with 5 rows, column 2 is at offset
// 12. A missing diagonal counts as 0.
bool CholmodCholesky::pivots_trusted(const double* a, double null_pivot_ratio) const {
    if (null_pivot_ratio <= 0.0) return true;
    const auto* super = static_cast<const int*>(factor_->super);
    const auto* pi = static_cast<const int*>(factor_->pi);
    const auto* px = static_cast<const int*>(factor_->px);
    const auto* perm = static_cast<const int*>(factor_->Perm);
    const auto* x = static_cast<const double*>(factor_->x);
    for (std::size_t s = 0; s < factor_->nsuper; ++s) {
        const int rows = pi[s + 1] - pi[s];
        for (int j = super[s]; j < super[s + 1]; ++j) {
            const int c = j - super[s];
            const double l = x[px[s] + static_cast<std::int64_t>(c) * rows + c];
            const std::int64_t at = diagonal_at_[static_cast<std::size_t>(perm[j])];
            const double ajj = at >= 0 ? a[at] : 0.0;
            // Written as a negated greater-than so that a NaN pivot is rejected as well.
            if (!(l * l > null_pivot_ratio * ajj)) return false;
        }
    }
    return true;
}

bool CholmodCholesky::solve(int k, double* v) {
    if (!factorized_) return false;
    std::optional<BlasThreadPhase> all_threads;
    if (blas_threads() > 1) all_threads.emplace(BlasThreadPhase::Mode::kAllThreads);
    // L is in the factor's order: v is gathered through Perm, solved in place in permuted_, then
    // scattered back through the same Perm.
    if (k == 1 && parallel_) {
        const auto* perm = static_cast<const int*>(factor_->Perm);
        const auto n = static_cast<std::size_t>(n_);
        permuted_.resize(n);
        for (std::size_t j = 0; j < n; ++j) permuted_[j] = v[perm[j]];
        parallel_->solve(*factor_, permuted_.data());
        for (std::size_t j = 0; j < n; ++j) v[perm[j]] = permuted_[j];
        return true;
    }
    cholmod_dense B{};
    B.nrow = static_cast<std::size_t>(n_);
    B.ncol = static_cast<std::size_t>(k);
    B.nzmax = B.nrow * B.ncol;
    B.d = B.nrow;
    B.x = v;
    B.xtype = CHOLMOD_REAL;
    B.dtype = CHOLMOD_DOUBLE;
    // x_, y_ and e_ are allocated by CHOLMOD when needed and kept for the next call. The solution
    // arrives in x_, not in v, hence the copy below.
    if (!cholmod_solve2(CHOLMOD_A, factor_, &B, nullptr, &x_, nullptr, &y_, &e_, &common_))
        return false;
    std::memcpy(v, x_->x, B.nzmax * sizeof(double));
    return true;
}

}  // namespace nsolverb::platform
