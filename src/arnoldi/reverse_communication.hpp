// The one reverse-communication loop that every ARPACK entry point runs, and the iteration with
// its post-processing as the entry points share them.
//
// An operator supplies the three actions ARPACK asks for, and whether one of them failed:
//   op.apply(x, y)       request -1: y = OP x            (start of the iteration)
//   op.solve(bx, y)      request  1: y = OP x, given bx = B x (ARPACK has saved B x; bx is
//                                    left as it is)
//   op.apply_b(x, y)     request  2: y = B x
//   op.failed()          a solve has failed: every later Ritz value would be meaningless
#pragma once

#include <mutex>

namespace nsolverb::arnoldi {

// Serves ARPACK's requests until it asks for nothing more (true; its verdict is in `info`) or
// until a solve fails (false): ARPACK is then left where it stands, and no Ritz value of this
// iteration may be used.
template <class Control, class Operator>
bool iterate(Control& control, Operator& op) {
    for (;;) {
        control.step();
        switch (control.request()) {
            case -1: op.apply(control.slot(1), control.slot(2)); break;
            case 1: op.solve(control.slot(3), control.slot(2)); break;
            case 2: op.apply_b(control.slot(1), control.slot(2)); break;
            default: return true;  // 99: ARPACK has finished
        }
        if (op.failed()) return false;
    }
}

// ARPACK keeps its iteration state in saved variables inside the library, so two
// eigen-solutions in one process must not overlap. Hold this lock from the first *aupd call
// to the end of the *eupd call. Lock order: this lock may be held while the sparse solver
// takes its own; never take this one while holding the solver's.
std::mutex& arpack_mutex();

class ArpackSession {
public:
    ArpackSession() : lock_(arpack_mutex()) {}

private:
    std::scoped_lock<std::mutex> lock_;
};

// The iteration under the ARPACK lock, then, when ARPACK reports success (info 0), the
// eigenvalues into `d` and the eigenvectors into `z` (whatever the post-processing reports).
// False when a solve failed: neither d nor z is written.
template <class Control, class Operator>
bool find_eigenpairs(Control& control, Operator& op, double* d, typename Control::scalar* z,
                     const typename Control::scalar* sigma) {
    const ArpackSession session;
    if (!iterate(control, op)) return false;
    if (control.info() == 0) control.extract(d, z, sigma);
    return true;
}

}  // namespace nsolverb::arnoldi
