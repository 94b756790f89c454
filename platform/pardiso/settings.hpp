// The iparm entries and the message level that the solver reads, as the settings they name.
#pragma once

#include "out_of_core.hpp"

namespace nsolverb::platform {

// iparm(2): the fill-in reducing ordering.
enum class Ordering {
    kMinimumDegree,  // 0: approximate minimum degree (MUMPS's AMD)
    kMetis,          // 2 (and 3, METIS's parallel form): METIS nested dissection
    kScotch,         // this layer's own value kIparmOrderingScotch: MUMPS's SCOTCH
};

// iparm(2) = kIparmOrderingScotch asks for SCOTCH; no entry point uses it (benchmarks
// compare the orderings with it).
inline constexpr int kIparmOrderingScotch = 103;

struct Settings {
    Ordering ordering = Ordering::kMetis;
    int max_refinement_steps = 0;  // iparm(8); 0 leaves it to MUMPS, which then does none
    int pivot_exponent = 0;        // iparm(10): pivots below 10^-k ||A|| count as zero
    bool scaling = false;          // iparm(11)
    bool matching = false;         // iparm(13)
    bool solution_into_b = false;  // iparm(6) = 1: the solution overwrites b as well
    OocMode ooc = OocMode::kInCore;  // iparm(60)
    int msglvl = 0;
};

// With iparm(1) = 0 the solver's defaults for `mtype` are written into iparm first, as
// PARDISO does.
Settings read_settings(int* iparm, int mtype, int msglvl);

}  // namespace nsolverb::platform
