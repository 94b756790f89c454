#include "arpack_real_call.hpp"

namespace nsolverb::test {
namespace {

// y = A x and the row sums of |A| for the full symmetric matrix of an upper triangle.
void product(const HostPencil& p, const std::vector<double>& a, const double* x,
             std::vector<double>& y, std::vector<double>& abs_rows) {
    const std::size_t n = static_cast<std::size_t>(p.n);
    y.assign(n, 0.0);
    abs_rows.assign(n, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        for (int q = p.ia[i] - 1; q < p.ia[i + 1] - 1; ++q) {
            const std::size_t j = static_cast<std::size_t>(p.ja[static_cast<std::size_t>(q)] - 1);
            const double v = a[static_cast<std::size_t>(q)];
            y[i] += v * x[j];
            abs_rows[i] += std::abs(v);
            if (j != i) {
                y[j] += v * x[i];
                abs_rows[j] += std::abs(v);
            }
        }
}

}  // namespace

double scaled_residual(const HostPencil& p, const EigenResult& r, int j) {
    const std::size_t n = static_cast<std::size_t>(p.n);
    const double* x = r.z.data() + static_cast<std::size_t>(j) * n;
    const double lambda = r.d[static_cast<std::size_t>(j)];
    std::vector<double> kx, sx, krows, srows;
    product(p, p.K, x, kx, krows);
    product(p, p.S, x, sx, srows);
    double r2 = 0.0, x2 = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        r2 += (kx[i] - lambda * sx[i]) * (kx[i] - lambda * sx[i]);
        x2 += x[i] * x[i];
    }
    const double scale = *std::max_element(krows.begin(), krows.end()) +
                         std::abs(lambda) * *std::max_element(srows.begin(), srows.end());
    return std::sqrt(r2) / (scale * std::sqrt(x2));
}

}  // namespace nsolverb::test
