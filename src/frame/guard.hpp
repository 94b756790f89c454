// The frame-wide rule for the exported edge: no exception crosses it. A failed allocation, or a
// size out of range, anywhere in the body of an entry point that has an `info` argument ends
// the call with `info` = -100. Bodies allocate before they write anything of the host's, so
// nothing else of the host's is written on that path; resources held by the body (the sparse
// solver's handle included) are released by their destructors as the exception unwinds.
// Before the body runs, the memory that the BLAS takes for itself is made sure of
// (memory/blas_workspace.hpp); without it the call ends with -100 before anything happens.
#pragma once

#include "memory/blas_workspace.hpp"
#include "status.hpp"

namespace nsolverb {

template <class Body>
void guarded(int* info, Body&& body) noexcept {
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

// For the entry points that have no status argument at all (nothing they do can throw; this
// keeps the promise if a dependency ever does).
template <class Body>
void guarded(Body&& body) noexcept {
    try {
        body();
    } catch (...) {
    }
}

}  // namespace nsolverb
