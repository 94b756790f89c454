// CHOLMOD's supernodal Cholesky factorization of one real symmetric matrix, in an order given
// by the layer, owned for its lifetime (cholmod_common, the factor, the solve's workspace).
//
// CHOLMOD keeps its whole state in its cholmod_common: handles on different threads need no
// lock. It prints nothing (Common->print = 0 silences cholmod_error, which then only records
// the status) and has no error handler, so a failure is a status and never an exit.
#pragma once

#include <cholmod.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "supernodal_factor.hpp"
#include "supernodal_solve.hpp"

namespace nsolverb::platform {

class CholmodCholesky {
public:
    enum class Outcome {
        kDone,                 // analysed, or factored
        kNotPositiveDefinite,  // a pivot not positive, or too small to trust (null_pivot_ratio)
        kOutOfMemory,
        kFailed,  // CHOLMOD cannot take the matrix (integer overflow, invalid input)
    };

    CholmodCholesky();
    ~CholmodCholesky();
    CholmodCholesky(const CholmodCholesky&) = delete;
    CholmodCholesky& operator=(const CholmodCholesky&) = delete;

    // Symbolic analysis of the symmetric matrix (n, ia, ja): its upper triangle in one-based
    // CSR, structure checked, no entry stored twice. perm_in: the elimination order as
    // MUMPS's PERM_IN (perm_in[i] = position from 1 of unknown i + 1), which CHOLMOD takes as
    // given (CHOLMOD_GIVEN, followed by its postordering of the elimination tree, which keeps
    // the fill). The pattern is copied.
    Outcome analyse(int n, const int* ia, const int* ja, const std::vector<int>& perm_in);

    // The memory a factorization takes, in bytes: the factor and the work arrays (CHOLMOD's copy
    // of the matrix and its largest update, or those of the factorization across the tree).
    std::int64_t factorization_bytes() const;
    std::int64_t factor_entries() const;
    double factorization_flops() const;

    // Numeric factorization of the values a (nnz of them, on the analysed pattern). With
    // null_pivot_ratio > 0 a pivot L(j,j)^2 at or below null_pivot_ratio times its diagonal
    // entry A(j,j) is not trusted: such a matrix is singular or nearly so to that precision,
    // and is reported as not positive definite (an LDL^T with its own null-pivot detection
    // then decides). Any outcome but kDone leaves no factor. With two BLAS threads or more the
    // factorization runs across the elimination tree (supernodal_factor.hpp) where the tree
    // offers a split, otherwise it is CHOLMOD's; CHOLMOD's also when the one across the tree
    // cannot have its work arrays (CHOLMOD's are smaller).
    Outcome factorize(const double* a, double null_pivot_ratio);
    bool factorized() const { return factorized_; }
    // Whether the factor was computed across the elimination tree (else by CHOLMOD).
    bool factorized_across_tree() const { return factorized_ && across_tree_; }

    // Overwrites the k columns of v (n values each) with inv(A) v. false when CHOLMOD fails
    // (out of memory). One column is solved across the elimination tree on as many threads as
    // the BLAS has (supernodal_solve.hpp), several by CHOLMOD.
    bool solve(int k, double* v);

private:
    // The matrix as CHOLMOD sees it: the lower triangle by columns, on the arrays held here.
    cholmod_sparse view(const double* a);
    bool pivots_trusted(const double* a, double null_pivot_ratio) const;

    cholmod_common common_{};
    cholmod_factor* factor_ = nullptr;
    cholmod_dense* x_ = nullptr;  // the solve's reusable workspace
    cholmod_dense* y_ = nullptr;
    cholmod_dense* e_ = nullptr;
    std::optional<SupernodalFactor> tree_;     // the factorization across the tree, when it serves
    std::optional<SupernodalSolve> parallel_;  // one right-hand side on the BLAS's threads
    std::vector<double> permuted_;
    std::vector<int> colptr_, rowind_;       // the lower triangle in zero-based CSC (= upper CSR)
    std::vector<std::int64_t> diagonal_at_;  // the entry of A(j,j) in a, -1 when not stored
    int n_ = 0;
    bool factorized_ = false;
    bool across_tree_ = false;
};

}  // namespace nsolverb::platform
