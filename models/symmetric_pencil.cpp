/*
 * Multiplies by a symmetric matrix of which only the upper triangle is stored, using each
 * off-diagonal entry twice. x and y must not overlap, because y is zeroed before x is read.
 */
#include "symmetric_pencil.hpp"

#include <cstddef>

namespace nsolverb::models {

void symmetric_product(const SymmetricPencil& p, const std::vector<double>& values, const double* x,
                       double* y) {
    const std::size_t n = static_cast<std::size_t>(p.n);
    for (std::size_t i = 0; i < n; ++i) y[i] = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        double yi = 0.0;
        for (std::size_t q = static_cast<std::size_t>(p.ia[i] - 1);
             q < static_cast<std::size_t>(p.ia[i + 1] - 1); ++q) {
            const std::size_t j = static_cast<std::size_t>(p.ja[q] - 1);
            yi += values[q] * x[j];
            if (j != i) y[j] += values[q] * x[i];
        }
        // Added, not assigned: earlier rows may already have put mirrored terms into y[i].
        y[i] += yi;
    }
}

}  // namespace nsolverb::models
