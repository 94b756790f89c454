// Drives the PARDISO-shaped solver with the entry points' own control set
// (sparse::SparseSolverControl: the parameters every sparse solve of the library passes, and
// the handle), phase by phase, each phase's status returned, and releases the handle at the
// end (also when a test fails half-way).
#pragma once

#include <array>
#include <climits>

#include "pardiso/pardiso.hpp"
#include "sparse/solver_control.hpp"

namespace nsolverb::test {

using platform::PardisoMatrixType;

class PardisoDriver {
public:
    // `type`: a matrix type (any value: the layer's refusals are tested too); `refinement`:
    // iparm(8).
    explicit PardisoDriver(int type, int refinement = 2)
        : type_(type),
          control_({.mtype = type,
                    .nrhs = 1,
                    .max_refinement_steps = refinement,
                    .scaling = 1,
                    .pivoting = 0}) {}
    ~PardisoDriver() { release(); }
    PardisoDriver(const PardisoDriver&) = delete;
    PardisoDriver& operator=(const PardisoDriver&) = delete;

    // iparm(k), numbered from 1 as the solver numbers it.
    int& iparm(int k) { return control_.iparm(k); }
    void* const* handle() const { return control_.handle(); }

    // One phase with the control set's scalars.
    int run(int phase, int n, const void* a, const int* ia, const int* ja, int nrhs = 1,
            void* b = nullptr, void* x = nullptr) {
        return call({.phase = phase, .n = n, .nrhs = nrhs}, a, ia, ja, b, x);
    }

    // One call of the layer's interface on this handle with scalars of the test's own: the
    // layer's refusals of calls that do not fit, the caller's permutation, message levels.
    static constexpr int kDriversType = INT_MIN;  // Scalars::mtype: the driver's own
    struct Scalars {
        int phase;
        int n;
        int nrhs = 1;
        int maxfct = 1;
        int mnum = 1;
        int msglvl = 0;
        int* perm = nullptr;  // null: none
        int mtype = kDriversType;
    };
    int call(const Scalars& c, const void* a, const int* ia, const int* ja, void* b = nullptr,
             void* x = nullptr) {
        std::array<int, platform::kPardisoParamCount> iparm{};
        for (int k = 1; k <= platform::kPardisoParamCount; ++k) iparm[k - 1] = control_.iparm(k);
        const int mtype = c.mtype == kDriversType ? type_ : c.mtype;
        int error = 12345;
        platform::pardiso(control_.handle(), &c.maxfct, &c.mnum, &mtype, &c.phase, &c.n, a, ia, ja,
                          c.perm, &c.nrhs, iparm.data(), &c.msglvl, b, x, &error);
        for (int k = 1; k <= platform::kPardisoParamCount; ++k) control_.iparm(k) = iparm[k - 1];
        return error;
    }

    // Phase -1 on the handle, whatever it holds.
    int release() {
        double none = 0.0;
        return call({.phase = -1, .n = 1}, &none, nullptr, nullptr, &none, &none);
    }
    bool holds_nothing() const {
        const void* const* pt = control_.handle();
        for (int k = 0; k < platform::kPardisoHandleSize; ++k)
            if (pt[k] != nullptr) return false;
        return true;
    }

private:
    int type_;
    sparse::SparseSolverControl control_;
};

}  // namespace nsolverb::test
