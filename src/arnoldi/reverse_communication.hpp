// The one reverse-communication loop that every ARPACK entry point runs.
//
// An operator supplies the three actions ARPACK asks for; the entry points differ only in
// what these are made of:
//   op.apply(x, y)       request -1: y = OP x            (start of the iteration)
//   op.solve(bx, y)      request  1: y = OP x, given bx = B x (ARPACK has saved B x)
//   op.apply_b(x, y)     request  2: y = B x
// Nothing is tested inside the loop; it ends on any other request (99: ARPACK has finished),
// with ARPACK's verdict in `info`.
#pragma once

#include <mutex>

namespace nsolverb::arnoldi {

template <class Control, class Operator>
void iterate(Control& control, Operator& op) {
    for (;;) {
        control.step();
        switch (control.request()) {
            case -1:
                op.apply(control.slot(1), control.slot(2));
                break;
            case 1:
                op.solve(control.slot(3), control.slot(2));
                break;
            case 2:
                op.apply_b(control.slot(1), control.slot(2));
                break;
            default:
                return;
        }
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

}  // namespace nsolverb::arnoldi
