// The phases of the PARDISO-shaped solver: checks of what the call passes, then analysis,
// factorization and solve on the handle that pt[0] holds.
#include "pardiso.hpp"

#include <new>

#include "error_table.hpp"
#include "matrix_check.hpp"
#include "memory/blas_workspace.hpp"
#include "settings.hpp"
#include "solver_handle.hpp"

namespace nsolverb::platform {
namespace {

using namespace pardiso_error;

SolverHandle* held(void* const pt[]) { return static_cast<SolverHandle*>(pt[0]); }

void release(void* pt[]) {
    delete held(pt);
    for (int i = 0; i < kPardisoHandleSize; ++i) pt[i] = nullptr;
}

bool known_phase(int phase) {
    switch (phase) {
        case 11:
        case 12:
        case 13:
        case 22:
        case 23:
        case 33: return true;
        default: return false;
    }
}

struct Call {
    void** pt;
    int mtype, phase, n;
    const void* a;
    const int* ia;
    const int* ja;
    const int* perm;
    const int* nrhs;
    int* iparm;
    int msglvl;
    void* b;
    void* x;
};

// What a phase may read of the call, checked before anything else happens: -1 or 0.
int check_call(const Call& c) {
    const int first = c.phase / 10, last = c.phase % 10;
    if (!is_known_matrix_type(c.mtype) || c.iparm == nullptr) return kInputInconsistent;
    if (first == 1) {
        if (const int err = check_matrix_structure(c.mtype, c.n, c.ia, c.ja)) return err;
        if (hands_over_ordering(c.iparm) && !is_permutation(c.n, c.perm)) return kInputInconsistent;
    } else {
        // later phases work on the analysed structure: same type, order and entry count
        const SolverHandle* h = held(c.pt);
        if (h == nullptr || !h->analysed() || h->mtype() != c.mtype || h->n() != c.n)
            return kInputInconsistent;
        if (first == 2 && (c.ia == nullptr || c.ia[c.n] - 1 != h->nnz())) return kInputInconsistent;
        if (first == 3 && !h->factorized()) return kInputInconsistent;
    }
    if (first <= 2 && last >= 2 && c.a == nullptr) return kInputInconsistent;
    if (last == 3 && (c.nrhs == nullptr || *c.nrhs < 1 || c.b == nullptr || c.x == nullptr))
        return kInputInconsistent;
    return kSuccess;
}

int run_steps(const Call& c, SolverHandle& h, const Settings& s) {
    const int first = c.phase / 10, last = c.phase % 10;
    if (first == 1) {
        if (const int err = h.analyse(s, c.n, c.ia, c.ja, c.a, c.perm)) return err;
    }
    if (first <= 2 && last >= 2) {
        if (const int err = h.factorize(s, c.a)) return err;
    }
    if (last == 3) {
        int steps = 0;
        const int err = h.solve(s, *c.nrhs, c.b, c.x, &steps);
        c.iparm[6] = steps;  // iparm(7)
        return err;
    }
    return kSuccess;
}

int run_phases(const Call& c) {
    const Settings s = read_settings(c.iparm, c.mtype, c.msglvl);
    if (c.phase / 10 != 1) return run_steps(c, *held(c.pt), s);
    // A new analysis replaces whatever the handle held. When this call fails, the handle it
    // made holds nothing worth keeping: pt is cleared again.
    release(c.pt);
    c.pt[0] = SolverHandle::create(c.mtype).release();
    int err = kInternalError;
    try {
        err = run_steps(c, *held(c.pt), s);
    } catch (...) {
        release(c.pt);
        throw;
    }
    if (err != kSuccess) release(c.pt);
    return err;
}

}  // namespace

void pardiso(void* pt[kPardisoHandleSize], const int* maxfct, const int* mnum, const int* mtype,
             const int* phase, const int* n, const void* a, const int* ia, const int* ja, int* perm,
             const int* nrhs, int* iparm, const int* msglvl, void* b, void* x, int* error) {
    if (error == nullptr) return;
    *error = kSuccess;
    if (pt == nullptr || phase == nullptr) {
        *error = kInputInconsistent;
        return;
    }
    if (*phase == -1) {  // release: reads nothing but pt
        release(pt);
        return;
    }
    // one factor at a time (maxfct factors of one pattern are not kept)
    if (!known_phase(*phase) || maxfct == nullptr || mnum == nullptr || *maxfct < 1 || *mnum != 1 ||
        mtype == nullptr || n == nullptr || msglvl == nullptr) {
        *error = kInputInconsistent;
        return;
    }
    const Call call{pt, *mtype, *phase, *n, a, ia, ja, perm, nrhs, iparm, *msglvl, b, x};
    try {
        *error = check_call(call);
        if (*error == kSuccess) {
            // the BLAS's own memory first: without it no phase may start
            const BlasWorkspace blas;
            *error = blas.ready() ? run_phases(call) : kNotEnoughMemory;
        }
    } catch (const std::bad_alloc&) {
        *error = kNotEnoughMemory;
    } catch (...) {
        *error = kInternalError;
    }
}

}  // namespace nsolverb::platform
