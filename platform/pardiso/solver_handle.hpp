// What pt[0] points to: one matrix's factorization with what later phases need, from analysis
// to release. The real symmetric type is factored by CHOLMOD's Cholesky first and by MUMPS's
// LDL^T when it is not positive definite (cholesky_first_solver.hpp); the other types by
// MUMPS (the converted indices and values, the out-of-core folder).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "settings.hpp"
#include "statistics.hpp"

namespace nsolverb::platform {

class SolverHandle {
public:
    // A handle for a known matrix type (real or complex arithmetic from the type).
    static std::unique_ptr<SolverHandle> create(int mtype);
    virtual ~SolverHandle() = default;

    int mtype() const { return mtype_; }
    int n() const { return n_; }
    std::int64_t nnz() const { return nnz_; }
    bool analysed() const { return state_ != State::kEmpty; }
    bool factorized() const { return state_ == State::kFactorized; }

    // Each returns 0 or PARDISO's error code. A failure inside MUMPS drops the instance and
    // its files: the handle then holds nothing but itself, and only a new analysis helps.
    // Analysis: the structure (n, ia, ja) is already checked; `a` is read only when the
    // ordering needs values (weighted matching) and may then not be null; `perm` (n entries,
    // a permutation of 1..n, already checked) only for the ordering Ordering::kGiven. The
    // fill-reducing order comes from fill_reducing_order.
    int analyse(const Settings& s, int n, const int* ia, const int* ja, const void* a,
                const int* perm);
    // The same in an order already computed by fill_reducing_order (empty: MUMPS's own
    // minimum degree).
    virtual int analyse_in_order(const Settings& s, int n, const int* ia, const int* ja,
                                 const void* a, std::vector<int> perm_in) = 0;
    // Factorization of the values `a`, nnz() of them, on the analysed structure.
    virtual int factorize(const Settings& s, const void* a) = 0;
    // nrhs right-hand sides of n() values in b; solutions into x, each refined while its
    // backward error is above kRefinementTolerance, at most s.max_refinement_steps times
    // (refinement.hpp). *steps: the refinement steps performed (the most that any right-hand
    // side took).
    virtual int solve(const Settings& s, int nrhs, void* b, void* x, int* steps) = 0;

    virtual PardisoStatistics statistics() const = 0;

protected:
    enum class State { kEmpty, kAnalysed, kFactorized };
    explicit SolverHandle(int mtype) : mtype_(mtype) {}
    int mtype_;
    int n_ = 0;
    std::int64_t nnz_ = 0;
    State state_ = State::kEmpty;
};

// The layer's fill-reducing order of the settings, computed once and handed to whichever
// factorization runs: perm_in[i] is the position (from 1) of unknown i + 1 in the elimination
// order (MUMPS's PERM_IN); empty when the ordering is MUMPS's own minimum degree. `perm`: the
// caller's permutation, read for Ordering::kGiven only. 0 or PARDISO's error code.
int fill_reducing_order(const Settings& s, int n, const int* ia, const int* ja, const int* perm,
                        std::vector<int>& perm_in);

// A handle that factors with MUMPS alone.
std::unique_ptr<SolverHandle> make_mumps_solver(int mtype);

}  // namespace nsolverb::platform
