// What pt[0] points to: one matrix's MUMPS instance with what later phases need (the
// converted indices and values, the out-of-core folder), from analysis to release.
#pragma once

#include <cstdint>
#include <memory>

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
    // a permutation of 1..n, already checked) only for the ordering Ordering::kGiven.
    virtual int analyse(const Settings& s, int n, const int* ia, const int* ja, const void* a,
                        const int* perm) = 0;
    // Factorization of the values `a`, nnz() of them, on the analysed structure.
    virtual int factorize(const Settings& s, const void* a) = 0;
    // nrhs right-hand sides of n() values in b; solutions into x. *steps: the refinement
    // steps performed (the most that any right-hand side took).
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

}  // namespace nsolverb::platform
