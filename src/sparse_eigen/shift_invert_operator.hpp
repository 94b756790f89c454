// The operator of both real sparse Lanczos modes: y = inv(K - sigma*S) * P * x, with one
// factor of A = K - sigma*S serving every solve and P the matrix of the products:
//   shift-invert (mode 3)  y = inv(K - sigma M) * M * x,  P = M
//   buckling     (mode 4)  y = inv(K - sigma G) * K * x,  P = K
// Nothing is tested here: a failed solve leaves its status in `error` and the iteration goes on.
#pragma once

#include <optional>
#include <vector>

#include "sparse/solver_control.hpp"
#include "sparse_blas/csrsymv.hpp"

namespace nsolverb::sparse_eigen {

// An upper-triangle, one-based CSR matrix as the host passes it.
struct UpperCsr {
    const int* n;
    const double* val;
    const int* ia;
    const int* ja;

    void times(const double* x, double* y) const {
        const char uplo = 'U';
        platform::mkl_dcsrsymv(&uplo, n, val, ia, ja, x, y);
    }
};

class ShiftInvertOperator {
public:
    // `A` is the factorized matrix (its values and K's pattern); `refinement_before_solve`,
    // when set, is stored into iparm(8) immediately before every solve.
    ShiftInvertOperator(sparse::SparseSolverControl& solver, UpperCsr A, UpperCsr P,
                        std::vector<double>& Bx, int* error,
                        std::optional<int> refinement_before_solve)
        : solver_(solver),
          A_(A),
          P_(P),
          Bx_(Bx),
          error_(error),
          refinement_before_solve_(refinement_before_solve) {}

    // request -1: Bx = P x, then y = inv(A) Bx
    void apply(const double* x, double* y) {
        P_.times(x, Bx_.data());
        solve(Bx_.data(), y);
    }

    // request 1: y = inv(A) (P x), P x given by ARPACK
    void solve(double* px, double* y) {
        if (refinement_before_solve_) solver_.iparm(8) = *refinement_before_solve_;
        solver_.run(33, A_.n, A_.val, A_.ia, A_.ja, px, y, error_);
    }

    // request 2: y = P x
    void apply_b(const double* x, double* y) const { P_.times(x, y); }

private:
    sparse::SparseSolverControl& solver_;
    UpperCsr A_;
    UpperCsr P_;
    std::vector<double>& Bx_;
    int* error_;
    std::optional<int> refinement_before_solve_;
};

}  // namespace nsolverb::sparse_eigen
