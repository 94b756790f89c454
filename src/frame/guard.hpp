// The exported edge. Every entry point's body runs inside a HostCallScope, and those with an
// `info` argument inside `guarded`:
//   - the host thread's cancellation is held off for the length of the call: a cancellation
//     requested meanwhile stays pending and takes effect at the thread's next cancellation
//     point after the call has returned, with the host's own cancel state restored (a forced
//     unwind must never cross the library, whose numerical routines cannot be unwound);
//   - before the body runs, the memory that the BLAS takes for itself is made sure of
//     (memory/blas_workspace.hpp); without it the call ends with -100 before anything happens;
//   - no exception crosses the edge: a failed allocation, or a size out of range, anywhere in
//     the body ends the call with `info` = -100. Bodies allocate before they write anything of
//     the host's, so nothing else of the host's is written on that path; resources held by the
//     body (the sparse solver's handle included) are released by their destructors as the
//     exception unwinds.
#pragma once

#include <pthread.h>

#include "memory/blas_workspace.hpp"
#include "status.hpp"

namespace nsolverb {

class HostCallScope {
public:
    HostCallScope() noexcept { pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &host_state_); }
    ~HostCallScope() { pthread_setcancelstate(host_state_, nullptr); }
    HostCallScope(const HostCallScope&) = delete;
    HostCallScope& operator=(const HostCallScope&) = delete;

private:
    int host_state_ = PTHREAD_CANCEL_ENABLE;
};

template <class Body>
void guarded(int* info, Body&& body) noexcept {
    const HostCallScope scope;
    const platform::BlasWorkspace blas;
    if (!blas.ready()) {
        *info = status::kAllocationFailure;
        return;
    }
    try {
        body();
    } catch (...) {
        *info = status::kAllocationFailure;
    }
}

}  // namespace nsolverb
