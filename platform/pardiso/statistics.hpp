// What a handle holds, for benchmarks and tests: the figures of the last analysis and
// factorization (MUMPS's, or CHOLMOD's where its Cholesky factored).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pardiso.hpp"

namespace nsolverb::platform {

struct PardisoStatistics {
    bool factorized = false;
    bool cholesky = false;                      // factored by the Cholesky (else MUMPS)
    bool across_tree = false;                   // the Cholesky across the elimination tree
    bool out_of_core = false;                   // the factor is in files
    std::string ooc_folder;                     // the handle's private folder ("" when none)
    std::int64_t estimated_in_core_mb = 0;      // INFOG(16), after analysis
    std::int64_t estimated_factor_entries = 0;  // INFOG(20), after analysis
    double estimated_flops = 0.0;               // RINFOG(1), after analysis
    std::int64_t factor_entries = 0;            // INFOG(29), entries in the factors
    double factorization_flops = 0.0;           // RINFOG(3)
    int ordering = -1;                          // INFOG(7): the ordering MUMPS applied
    int null_pivots = 0;                        // INFOG(28)
    int negative_pivots = 0;                    // INFOG(12)
};

// nullopt when pt holds nothing.
std::optional<PardisoStatistics> pardiso_statistics(void* const pt[kPardisoHandleSize]);

}  // namespace nsolverb::platform
