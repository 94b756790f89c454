// The iparm entries and the message level that the solver reads, as the settings they name.
//
// Read: iparm(1) (0: PARDISO's defaults are written in first), (2) ordering, (5) = 1: perm
// is the ordering (PARDISO's user permutation; see below), (6) solution into b as well,
// (8) most refinement steps per right-hand side (each taken only while the solution's
// backward error is above kRefinementTolerance, refinement.hpp), (10) tiny-pivot threshold,
// (11) scaling, (13) weighted matching, (60) out-of-core switch. Written: iparm(7), the
// refinement steps of the last solve (the most that any right-hand side took).
// Not read: iparm(3), processors (MUMPS works in parallel only through the BLAS, whose
// thread count is the host's setting); (5) other than 1 (perm is then never read, and never
// written); (21), the pivoting of symmetric matrices (MUMPS's LDL^T always may take
// 2x2 pivots); (28), the arithmetic (always double precision).
//
// iparm(5) = 1: perm holds n entries, a permutation of 1..n, perm(i) the place of unknown i
// in the elimination order; anything else is error -1 at the analysis. No entry point sets
// it: the benchmarks hand orderings of their own over with it.
//
// A tiny pivot (iparm(10) = k: below 10^-k ||A||) is not perturbed as PARDISO would: it makes
// the factorization fail with -4, the matrix being singular to that precision.
#pragma once

#include "out_of_core.hpp"

namespace nsolverb::platform {

// The fill-in reducing ordering: iparm(2), unless iparm(5) = 1 hands one over.
enum class Ordering {
    kMinimumDegree,     // iparm(2) = 0: approximate minimum degree (MUMPS's AMD)
    kNestedDissection,  // iparm(2) = 2 (and 3, and any other): SCOTCH nested dissection
    kGiven,             // iparm(5) = 1: perm, the caller's (PARDISO's user permutation)
};

struct Settings {
    Ordering ordering = Ordering::kNestedDissection;
    int max_refinement_steps = 0;    // iparm(8); 0: none
    int pivot_exponent = 0;          // iparm(10): pivots below 10^-k ||A|| count as zero
    bool scaling = false;            // iparm(11)
    bool matching = false;           // iparm(13)
    bool solution_into_b = false;    // iparm(6) = 1: the solution overwrites b as well
    OocMode ooc = OocMode::kInCore;  // iparm(60)
    int msglvl = 0;
};

// iparm(5) = 1 with iparm(1) != 0 (PARDISO's defaults have iparm(5) = 0): perm is the ordering.
bool hands_over_ordering(const int* iparm);

// With iparm(1) = 0 the solver's defaults for `mtype` are written into iparm first, as
// PARDISO does.
Settings read_settings(int* iparm, int mtype, int msglvl);

}  // namespace nsolverb::platform
