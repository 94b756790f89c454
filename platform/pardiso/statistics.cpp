/*
 * Looks up the solver handle stored in pt[0] and returns its figures without running a solver
 * phase.
 */
#include "statistics.hpp"

#include "solver_handle.hpp"

namespace nsolverb::platform {

std::optional<PardisoStatistics> pardiso_statistics(void* const pt[kPardisoHandleSize]) {
    const auto* h = static_cast<const SolverHandle*>(pt[0]);
    if (h == nullptr) return std::nullopt;
    return h->statistics();
}

}  // namespace nsolverb::platform
