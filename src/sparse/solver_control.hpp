// SparseSolverControl: the control set of one sparse direct solve, built on entry to a call and
// dropped when it returns. The destructor gives the solver's memory back (phase -1, status
// discarded) when a phase has run and release() has not, so that every path, an exception
// included, releases.
#pragma once

#include <array>

#include "pardiso/pardiso.hpp"

namespace nsolverb::sparse {

struct SolverSettings {
    int mtype;
    int nrhs;
    int max_refinement_steps;  // iparm(8)
    int scaling;               // iparm(11)
    int pivoting;              // iparm(21): 0 1x1 pivots only, 1 also 2x2 Bunch-Kaufman
};

class SparseSolverControl {
public:
    explicit SparseSolverControl(const SolverSettings& settings);
    ~SparseSolverControl();
    SparseSolverControl(const SparseSolverControl&) = delete;
    SparseSolverControl& operator=(const SparseSolverControl&) = delete;

    // iparm(k), numbered from 1 as the solver numbers it.
    int& iparm(int k) { return iparm_[static_cast<std::size_t>(k - 1)]; }

    // One phase (12, 13, 33, ...) on the matrix (n, a, ia, ja); the status goes into *error.
    void run(int phase, const int* n, const void* a, const int* ia, const int* ja, void* b, void* x,
             int* error);

    // Phase -1 with the same control set and pattern as the phases before it; the status goes
    // into *error. Does nothing when no phase has run or the release already ran.
    void release(int* error);

    // The handle block, for the tests and benchmarks that drive the solver layer with this
    // control set (no entry point uses it): what the layer tells of the factor it holds, and
    // calls of the layer's own interface on it.
    void** handle() { return pt_.data(); }
    void* const* handle() const { return pt_.data(); }

private:
    std::array<void*, platform::kPardisoHandleSize> pt_{};
    std::array<int, platform::kPardisoParamCount> iparm_{};
    int maxfct_ = 1;
    int mnum_ = 1;
    int mtype_;
    int nrhs_;
    int msglvl_ = 0;
    int perm_ = 0;  // no permutation of the caller's (iparm(5) = 0): never read
    // what the earlier phases got, for the release
    const int* n_ = nullptr;
    const int* ia_ = nullptr;
    const int* ja_ = nullptr;
    bool holds_ = false;
};

}  // namespace nsolverb::sparse
