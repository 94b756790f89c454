// K - sigma S over K's pattern, factorized once by the sparse solver (phase 12) and solved with
// at every request of the iteration (phase 33). The factor side of the shift-invert operator
// (arnoldi/shifted_inverse.hpp) for the sparse eigen-solutions, real or complex.
//
// Every phase writes its status into the host's `error`. A failed solve is remembered:
// the iteration stops there (failed()), and `error` keeps that status.
#pragma once

#include <optional>
#include <vector>

#include "arnoldi/shifted_values.hpp"
#include "frame/work_array.hpp"
#include "sparse/csr_view.hpp"
#include "sparse/solver_control.hpp"

namespace nsolverb::sparse_eigen {

// The number of entries combined into A: K's stored entries, Kia(n+1) - 1. Under the host's
// contract (row n stores its diagonal) this is Kia(n); when row n stores nothing it is one
// less, so neither Kval nor the second matrix's values are read past their ends. With n < 1
// there is no row, Kia is not read and the count is 0: the solver's input check then answers
// for the order. A count below zero cannot be allocated (SizeOutOfRange).
int shifted_entry_count(int n, const int* Kia);

template <class T>
class SparseShiftedFactor {
public:
    using scalar = T;

    // Allocates A's values and builds the solver's control set; writes nothing of the host's.
    // `refinement_before_solve`, when set, is stored into iparm(8) before every solve.
    SparseShiftedFactor(const sparse::SolverSettings& settings,
                        std::optional<int> refinement_before_solve, sparse::CsrView<T> K,
                        int* error)
        : solver_(settings),
          refinement_before_solve_(refinement_before_solve),
          K_(K),
          aval_(work_array<T>(shifted_entry_count(*K.n, K.ia))),
          error_(error) {}

    // A = K - sigma S, then the analysis and factorization. False when the solver failed: its
    // status is in `error`.
    bool factorize(const T* Sval, const T& sigma) {
        arnoldi::shift(aval_.data(), aval_.size(), K_.val, Sval, sigma);
        T no_value{};  // the factorization reads no right-hand side and writes no solution
        solver_.run(12, K_.n, aval_.data(), K_.ia, K_.ja, &no_value, &no_value, error_);
        return *error_ == 0;
    }

    // x := inv(A) b; b is only read (the solutions go into x).
    void solve(const T* b, T* x) {
        if (refinement_before_solve_) solver_.iparm(8) = *refinement_before_solve_;
        solver_.run(33, K_.n, aval_.data(), K_.ia, K_.ja, const_cast<T*>(b), x, error_);
        failed_ = *error_ != 0;
    }
    bool failed() const { return failed_; }

    // Phase -1 with its status into *error. Without this call the control set still releases
    // the solver's memory when it goes, its status discarded.
    void release(int* error) { solver_.release(error); }

protected:  // benchmarks time the phases through a derived factor
    sparse::SparseSolverControl solver_;
    std::optional<int> refinement_before_solve_;
    sparse::CsrView<T> K_;
    std::vector<T> aval_;
    int* error_;
    bool failed_ = false;
};

}  // namespace nsolverb::sparse_eigen
