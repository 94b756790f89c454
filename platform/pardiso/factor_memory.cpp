/*
 * Turns MUMPS's memory estimates into bytes with a margin, and picks memory, files or neither by
 * comparing them with what can still be mapped. place_factor calls factor_bytes for both
 * placements, then lets the mode choose.
 */
#include "factor_memory.hpp"

#include <algorithm>

#include "error_table.hpp"

namespace nsolverb::platform {
namespace {

constexpr std::int64_t kMegabyte = std::int64_t{1} << 20;
// Beside the estimate: a twentieth more, and 16 MB for the arrays MUMPS sizes after it.
constexpr std::int64_t kMarginDivisor = 20;
constexpr std::int64_t kMarginBytes = 16 * kMegabyte;

}  // namespace

std::int64_t factor_bytes(const FactorEstimate& e, bool out_of_core, int percent) {
    const std::int64_t mb =
        std::max<std::int64_t>(out_of_core ? e.out_of_core_mb : e.in_core_mb, 0);
    // An estimate of 1000 MB made at 20 percent and wanted at 50 becomes 1000 * 150 / 120 = 1250
    // MB; the margin then brings it to 1328.5 MB.
    const std::int64_t scaled =
        mb * (100 + std::max(percent, 0)) / (100 + std::max(e.analysis_percent, 0));
    // The cap holds the product to about half of INT64_MAX, so adding the margin cannot overflow.
    const std::int64_t bytes = std::min(scaled, INT64_MAX / (2 * kMegabyte)) * kMegabyte;
    return bytes + bytes / kMarginDivisor + kMarginBytes;
}

FactorPlace place_factor(OocMode mode, const FactorEstimate& e, int percent,
                         std::int64_t mappable) {
    const bool in_core_fits = factor_bytes(e, false, percent) <= mappable;
    const bool files_fit = factor_bytes(e, true, percent) <= mappable;
    switch (mode) {
        case OocMode::kInCore: return in_core_fits ? FactorPlace::kInCore : FactorPlace::kTooLarge;
        case OocMode::kOutOfCore:
            return files_fit ? FactorPlace::kOutOfCore : FactorPlace::kTooLarge;
        case OocMode::kAutomatic: break;
    }
    if (in_core_fits && !factor_out_of_core(mode, e.in_core_mb)) return FactorPlace::kInCore;
    return files_fit ? FactorPlace::kOutOfCore : FactorPlace::kTooLarge;
}

int factor_shortage_error(OocMode mode) {
    return mode == OocMode::kOutOfCore ? pardiso_error::kNotEnoughMemoryOutOfCore
                                       : pardiso_error::kNotEnoughMemory;
}

}  // namespace nsolverb::platform
