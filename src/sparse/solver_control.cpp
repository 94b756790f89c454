#include "solver_control.hpp"

namespace nsolverb::sparse {

SparseSolverControl::SparseSolverControl(const SolverSettings& s) : mtype_(s.mtype), nrhs_(s.nrhs) {
    // What the layer does with each entry is said in pardiso/settings.hpp.
    iparm(1) = 1;  // use the values given here, not the solver's defaults
    iparm(2) = 2;  // fill-in reducing ordering: nested dissection
    iparm(3) = 1;  // processors: not read (the layer runs in parallel through its BLAS)
    iparm(5) = 0;  // no permutation from the caller
    iparm(6) = 0;  // solutions into x; b left unchanged
    iparm(8) = s.max_refinement_steps;
    iparm(10) = 13;  // a pivot below 1e-13 ||A|| makes the factorization fail as singular (-4)
    iparm(11) = s.scaling;
    iparm(13) = 0;           // no weighted matching
    iparm(21) = s.pivoting;  // not read: the layer's LDL^T always may take 2x2 pivots
    iparm(28) = 0;           // double precision (the only one the layer has)
    iparm(60) = 1;           // out-of-core: automatic
}

SparseSolverControl::~SparseSolverControl() {
    int discarded = 0;
    release(&discarded);
}

void SparseSolverControl::run(int phase, const int* n, const void* a, const int* ia, const int* ja,
                              void* b, void* x, int* error) {
    n_ = n;
    ia_ = ia;
    ja_ = ja;
    holds_ = true;
    platform::pardiso(pt_.data(), &maxfct_, &mnum_, &mtype_, &phase, n, a, ia, ja, &perm_, &nrhs_,
                      iparm_.data(), &msglvl_, b, x, error);
}

void SparseSolverControl::release(int* error) {
    if (!holds_) return;
    holds_ = false;
    const int phase = -1;
    double no_value = 0.0;  // the release reads no values, right-hand sides or solutions
    platform::pardiso(pt_.data(), &maxfct_, &mnum_, &mtype_, &phase, n_, &no_value, ia_, ja_,
                      &perm_, &nrhs_, iparm_.data(), &msglvl_, &no_value, &no_value, error);
}

}  // namespace nsolverb::sparse
