/*
 * Translates the caller's iparm array into a Settings value. Defaults are written into the array
 * itself before anything is read, so both cases go through the same decoding and the caller sees
 * the values used.
 */
#include "settings.hpp"

#include <climits>

#include "matrix_check.hpp"

namespace nsolverb::platform {
namespace {

int& entry(int* iparm, int k) { return iparm[k - 1]; }

void write_defaults(int* iparm, int mtype) {
    const bool symmetric = is_symmetric_type(mtype);
    entry(iparm, 2) = 2;  // nested dissection
    entry(iparm, 5) = 0;
    entry(iparm, 6) = 0;
    entry(iparm, 8) = 2;                    // two refinement steps
    entry(iparm, 10) = symmetric ? 8 : 13;  // tiny-pivot threshold
    entry(iparm, 11) = symmetric ? 0 : 1;   // scaling
    entry(iparm, 13) = symmetric ? 0 : 1;   // weighted matching
    entry(iparm, 21) = 1;
    entry(iparm, 60) = 0;  // in core
}

}  // namespace

// Tests iparm(1) too, since with 0 there a leftover 1 in iparm(5) is replaced by the default.
bool hands_over_ordering(const int* iparm) { return iparm[0] != 0 && iparm[4] == 1; }

Settings read_settings(int* iparm, int mtype, int msglvl) {
    // iparm(1) stays 0, so the next call writes the defaults again.
    if (entry(iparm, 1) == 0) write_defaults(iparm, mtype);
    Settings s;
    if (entry(iparm, 5) == 1)
        s.ordering = Ordering::kGiven;
    else if (entry(iparm, 2) == 0)
        s.ordering = Ordering::kMinimumDegree;
    else
        s.ordering = Ordering::kNestedDissection;
    s.solution_into_b = entry(iparm, 6) == 1;
    // a negative count asks PARDISO for extended-precision residuals; the count is what stays
    const int steps = entry(iparm, 8);
    // -3 gives 3 steps; INT_MIN has no positive counterpart in int, so it becomes INT_MAX.
    s.max_refinement_steps = steps >= 0 ? steps : steps == INT_MIN ? INT_MAX : -steps;
    s.pivot_exponent = entry(iparm, 10);
    s.scaling = entry(iparm, 11) != 0;
    s.matching = entry(iparm, 13) != 0;
    switch (entry(iparm, 60)) {
        case 1: s.ooc = OocMode::kAutomatic; break;
        case 2: s.ooc = OocMode::kOutOfCore; break;
        default: s.ooc = OocMode::kInCore; break;
    }
    s.msglvl = msglvl;
    return s;
}

}  // namespace nsolverb::platform
