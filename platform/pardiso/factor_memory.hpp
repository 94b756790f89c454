// Whether a factorization fits in what the process can still get (memory/headroom.hpp), decided
// from MUMPS's estimates after the analysis and before MUMPS allocates anything for it.
//
// MUMPS's estimates (INFOG(16) in core, INFOG(26) out of core, MB; the same as INFOG(17) and
// INFOG(27) in a sequential run) hold for the workspace relaxation ICNTL(14) of the analysis;
// a factorization repeated with more relaxation needs them scaled by (100 + new percent) /
// (100 + analysis percent). A margin covers what MUMPS allocates beside them.
#pragma once

#include <cstdint>

#include "out_of_core.hpp"

namespace nsolverb::platform {

struct FactorEstimate {
    std::int64_t in_core_mb = 0;      // INFOG(16)
    std::int64_t out_of_core_mb = 0;  // INFOG(26)
    int analysis_percent = 0;         // ICNTL(14) during the analysis
};

enum class FactorPlace { kInCore, kOutOfCore, kTooLarge };

// What a factorization with workspace relaxation `percent` needs, in bytes, with the margin.
std::int64_t factor_bytes(const FactorEstimate& e, bool out_of_core, int percent);

// Where the factor goes for the iparm(60) switch `mode`, given `mappable` bytes left:
//   in core (0)      in core when it fits, else too large
//   out of core (2)  in files when they fit, else too large
//   automatic (1)    in core when the estimate is within the in-core limit and fits, else in
//                    files when they fit, else too large
FactorPlace place_factor(OocMode mode, const FactorEstimate& e, int percent, std::int64_t mappable);

// The status of a factorization too large for the memory left: -9 when the mode asked for
// files, -2 otherwise.
int factor_shortage_error(OocMode mode);

}  // namespace nsolverb::platform
