/*
 * Measures how well one returned eigenpair satisfies its pencil, using only the stored entries and
 * no reference spectrum.
 */
#include "arpack_real_call.hpp"

#include "sparse_products.hpp"

namespace nsolverb::test {

double scaled_residual(const SymmetricPencil& p, const EigenResult& r, int j) {
    const std::size_t n = static_cast<std::size_t>(p.n);
    // Columns lie p.n apart, so r must come from a solve at the pencil's own order.
    const double* x = r.z.data() + static_cast<std::size_t>(j) * n;
    const double lambda = r.d[static_cast<std::size_t>(j)];
    const auto kx = upper_symmetric_multiply(p.n, p.ia, p.ja, p.K, x);
    const auto sx = upper_symmetric_multiply(p.n, p.ia, p.ja, p.M, x);
    double r2 = 0.0, x2 = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        r2 += (kx[i] - lambda * sx[i]) * (kx[i] - lambda * sx[i]);
        x2 += x[i] * x[i];
    }
    const double scale = upper_symmetric_norm_inf(p.n, p.ia, p.ja, p.K) +
                         std::abs(lambda) * upper_symmetric_norm_inf(p.n, p.ia, p.ja, p.M);
    // A zero x gives 0/0, a NaN, which fails a less-than check rather than passing as exact.
    return std::sqrt(r2) / (scale * std::sqrt(x2));
}

}  // namespace nsolverb::test
