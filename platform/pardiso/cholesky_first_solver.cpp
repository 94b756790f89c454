/*
 * Solves real symmetric systems by trying a CHOLMOD Cholesky factorization first and falling back
 * to MUMPS when that cannot be used. Analysis stores the pattern and the given order,
 * factorization picks the solver and records which one holds the factors, and solve and statistics
 * follow that record. The stored pattern lets MUMPS be analysed late, in the middle of a
 * factorization. Calls must come in the order analyse, factorize, solve; a failed analysis or
 * factorization empties the handle.
 */
#include "cholesky_first_solver.hpp"

#include <cmath>
#include <cstring>
#include <functional>
#include <optional>

#include "cholmod_cholesky.hpp"
#include "error_table.hpp"
#include "pardiso.hpp"
#include "refinement.hpp"
#include "sparse_blas/csrsymv.hpp"

namespace nsolverb::platform {
namespace {

using namespace pardiso_error;

// Whether some row of the CSR pattern stores an entry twice.
bool has_repeated_entries(int n, const int* ia, const int* ja) {
    // Holds, for each column, the last row that stored it, so one pass suffices without sorting or
    // clearing between rows. The start value -1 matches no row.
    std::vector<int> last_row(static_cast<std::size_t>(n), -1);
    for (int i = 0; i < n; ++i)
        for (int k = ia[i] - 1; k < ia[i + 1] - 1; ++k) {
            // `ja` is one-based. A row 0 with columns 1, 3, 1 marks columns 1 and 3 with 0, then
            // finds 0 at column 1 and returns true.
            int& seen = last_row[static_cast<std::size_t>(ja[k] - 1)];
            if (seen == i) return true;
            seen = i;
        }
    return false;
}

class CholeskyFirstSolver final : public SolverHandle {
public:
    CholeskyFirstSolver() : SolverHandle(kRealSymmetricIndefinite) {}

    int analyse_in_order(const Settings& s, int n, const int* ia, const int* ja, const void* a,
                         std::vector<int> perm_in) override {
        reset();
        n_ = n;
        nnz_ = ia[n] - 1;
        // Copied because factorize receives only new values, yet may have to analyse for MUMPS,
        // and the refinement needs the pattern too.
        row_starts_.assign(ia, ia + n + 1);
        cols_.assign(ja, ja + nnz_);
        perm_in_ = std::move(perm_in);
        // Without a full-length order, or with a repeated entry, the Cholesky is not tried and
        // MUMPS analyses at once.
        if (perm_in_.size() == static_cast<std::size_t>(n) && !has_repeated_entries(n, ia, ja)) {
            cholesky_.emplace();
            residual_product_.emplace(n);
            const auto outcome = cholesky_->analyse(n, ia, ja, perm_in_);
            if (outcome == CholmodCholesky::Outcome::kOutOfMemory) return fail(kNotEnoughMemory);
            // Running out of memory ends the analysis, but any other failure only rules out the
            // Cholesky.
            if (outcome != CholmodCholesky::Outcome::kDone) cholesky_.reset();
        }
        if (!cholesky_) {
            if (const int err = analyse_mumps(s, a)) return fail(err);
        }
        state_ = State::kAnalysed;
        return kSuccess;
    }

    int factorize(const Settings& s, const void* a) override {
        if (!analysed()) return kInputInconsistent;
        // Factors from an earlier call stop counting here, before anything can fail.
        state_ = State::kAnalysed;
        factored_by_cholesky_ = false;
        // Compared in whole MiB, rounded down. When the factor is to go out of core, MUMPS takes
        // this matrix but `cholesky_` stays, so a later factorization may use it again.
        if (cholesky_ && !factor_out_of_core(s.ooc, cholesky_->factorization_bytes() >> 20)) {
            values_.resize(static_cast<std::size_t>(nnz_));
            // Kept because solve is not given the matrix, while the refinement needs it for
            // residuals.
            if (nnz_ > 0) std::memcpy(values_.data(), a, values_.size() * sizeof(double));
            // An exponent of 8 gives 1e-8; zero or below gives a ratio of 0.
            const double ratio = s.pivot_exponent > 0 ? std::pow(10.0, -s.pivot_exponent) : 0.0;
            switch (cholesky_->factorize(values_.data(), ratio)) {
                case CholmodCholesky::Outcome::kDone:
                    norm_inf_ =
                        csr_norm_inf(n_, row_starts_.data(), cols_.data(), values_.data(), true);
                    factored_by_cholesky_ = true;
                    state_ = State::kFactorized;
                    return kSuccess;
                case CholmodCholesky::Outcome::kOutOfMemory: return fail(kNotEnoughMemory);
                case CholmodCholesky::Outcome::kNotPositiveDefinite:
                case CholmodCholesky::Outcome::kFailed: break;
            }
            // not positive definite: MUMPS factors this matrix and those after it
            cholesky_.reset();
            values_.clear();
            values_.shrink_to_fit();
        }
        // An analysis left from an earlier MUMPS factorization is reused, since the pattern has
        // not changed since.
        if (!mumps_ || !mumps_->analysed()) {
            if (const int err = analyse_mumps(s, a)) return fail(err);
        }
        if (const int err = mumps_->factorize(s, a)) return fail(err);
        state_ = State::kFactorized;
        return kSuccess;
    }

    int solve(const Settings& s, int nrhs, void* b, void* x, int* steps) override {
        if (!factorized()) return kInputInconsistent;
        if (!factored_by_cholesky_) return mumps_->solve(s, nrhs, b, x, steps);
        // Adapts the Cholesky solve, which overwrites `v`, to the status codes that the refinement
        // expects; a false result is reported as lack of memory.
        const std::function<int(int, double*)> solve_in_place = [this](int k, double* v) {
            return cholesky_->solve(k, v) ? kSuccess : kNotEnoughMemory;
        };
        const ResidualMatrix<double> A{[this](const double* v, double* y) {
                                           residual_product_->multiply(n_, values_.data(),
                                                                       row_starts_.data(),
                                                                       cols_.data(), v, y);
                                       },
                                       norm_inf_};
        const int err =
            refined_solve(n_, nrhs, static_cast<const double*>(b), static_cast<double*>(x),
                          s.max_refinement_steps, A, solve_in_place, steps);
        // Copies only after success and when the arrays differ. Casting `n_` first makes the whole
        // product size_t, so it does not overflow int.
        if (err == kSuccess && s.solution_into_b && b != x)
            std::memmove(b, x, static_cast<std::size_t>(n_) * nrhs * sizeof(double));
        return err;
    }

    PardisoStatistics statistics() const override {
        // A MUMPS object can outlive its use, when a Cholesky factorization follows an out-of-core
        // one; its figures are then passed over.
        if (mumps_ && !factored_by_cholesky_ && mumps_->analysed()) {
            PardisoStatistics st = mumps_->statistics();
            // Replaced by this handle's own state, which is the one that solve checks.
            st.factorized = factorized();
            return st;
        }
        PardisoStatistics st;
        st.factorized = factorized();
        st.cholesky = factored_by_cholesky_;
        st.across_tree = factored_by_cholesky_ && cholesky_->factorized_across_tree();
        if (cholesky_) {
            st.estimated_in_core_mb = cholesky_->factorization_bytes() >> 20;
            st.factor_entries = cholesky_->factor_entries();
            st.factorization_flops = cholesky_->factorization_flops();
            st.ordering = 1;  // given
        }
        return st;
    }

private:
    int analyse_mumps(const Settings& s, const void* a) {
        // Replaces any earlier MUMPS object; the values in `a` are passed as well as the stored
        // pattern.
        mumps_ = make_mumps_solver(mtype_);
        return mumps_->analyse_in_order(s, n_, row_starts_.data(), cols_.data(), a, perm_in_);
    }

    int fail(int err) {
        // Drops both solvers, so that no partly built factor can be used after an error.
        reset();
        return err;
    }

    // Leaves the pattern and the order in place: analyse_in_order overwrites them before they are
    // read again.
    void reset() {
        cholesky_.reset();
        residual_product_.reset();
        mumps_.reset();
        values_.clear();
        factored_by_cholesky_ = false;
        state_ = State::kEmpty;
    }

    std::optional<CholmodCholesky> cholesky_;               // while the Cholesky may still factor
    std::optional<SymmetricProductTeam> residual_product_;  // A x for the refinement
    std::unique_ptr<SolverHandle> mumps_;                   // once MUMPS has analysed
    std::vector<int> row_starts_, cols_;                    // the host's pattern (one-based CSR)
    std::vector<int> perm_in_;                              // the layer's order, for both
    std::vector<double> values_;  // the Cholesky's values, for the refinement
    // Set with `values_` by a successful Cholesky factorization; both must describe the same
    // matrix.
    double norm_inf_ = 0.0;
    bool factored_by_cholesky_ = false;
};

}  // namespace

std::unique_ptr<SolverHandle> make_cholesky_first_solver() {
    return std::make_unique<CholeskyFirstSolver>();
}

}  // namespace nsolverb::platform
