// Sparse complex eigen-job: a damped Laplace model whose stiffness carries a loss factor eta,
// K (1 + i eta), with the real mass M. Its eigenvalues are mu (1 + i eta) for the real
// eigenvalues mu of (K, M), known in closed form; the shift is complex as well. Checked by the
// residuals ||K z - lambda M z|| with lambda the (unconjugated) Rayleigh quotient
// z^T K z / z^T M z, whose real part must match the returned d.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <vector>

#include "api.hpp"
#include "hex_grid.hpp"

namespace host {
namespace {

using cplx = std::complex<double>;

// y = A x, A complex symmetric (unconjugated), upper triangle in one-based CSR
std::vector<cplx> product(int n, const std::vector<int>& ia, const std::vector<int>& ja,
                          const std::vector<cplx>& a, const cplx* x) {
    std::vector<cplx> y(static_cast<std::size_t>(n), 0.0);
    for (int i = 0; i < n; ++i)
        for (int q = ia[static_cast<std::size_t>(i)] - 1;
             q < ia[static_cast<std::size_t>(i) + 1] - 1; ++q) {
            const int j = ja[static_cast<std::size_t>(q)] - 1;
            const cplx v = a[static_cast<std::size_t>(q)];
            y[static_cast<std::size_t>(i)] += v * x[j];
            if (j != i) y[static_cast<std::size_t>(j)] += v * x[i];
        }
    return y;
}

cplx dot(const std::vector<cplx>& a, const cplx* b) {  // a^T b, unconjugated
    cplx s = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
    return s;
}

}  // namespace

bool run_complex_eigen_jobs(const Api& api) {
    std::printf("== sparse complex eigen-solution (damped model)\n");
    const int nx = 14, ny = 8, nz = 6;
    const double lx = 2.0, ly = 1.0, lz = 0.7, eta = 0.04;
    const auto p = nsolverb::models::laplace_hex_grid(nx, ny, nz, lx, ly, lz);
    const auto mu = nsolverb::models::laplace_hex_grid_eigenvalues(nx, ny, nz, 10, lx, ly, lz);
    const cplx loss(1.0, eta);
    std::vector<cplx> K, M;
    for (const double k : p.K) K.push_back(k * loss);
    for (const double m : p.M) M.emplace_back(m, 0.0);

    const int n = p.n, nev = 6, ncv = 20;
    const cplx sigma = 0.5 * mu[0] * loss;  // below the lowest mode, on the ray of the spectrum
    std::vector<double> d(nev);
    std::vector<cplx> z(static_cast<std::size_t>(n) * nev);
    int info = 0, error = 0;
    const double start = now();
    api.SolveARPACKComplex(
        &nev, &n, reinterpret_cast<const NSolverBComplex*>(M.data()), p.ia.data(), p.ja.data(),
        reinterpret_cast<const NSolverBComplex*>(K.data()), p.ia.data(), p.ja.data(), &info, &error,
        &ncv, reinterpret_cast<const NSolverBComplex*>(&sigma), d.data(),
        reinterpret_cast<NSolverBComplex*>(z.data()));
    std::printf(
        "  SolveARPACKComplex n = %d, eta %g, nev %d, sigma %g%+gi: info %d, error %d, "
        "%.3f s\n",
        n, eta, nev, sigma.real(), sigma.imag(), info, error, now() - start);
    if (info != 0 || error != 0) return false;

    std::vector<int> order(nev);
    for (int j = 0; j < nev; ++j) order[static_cast<std::size_t>(j)] = j;
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return d[static_cast<std::size_t>(a)] < d[static_cast<std::size_t>(b)];
    });
    bool ok = true;
    for (std::size_t r = 0; r < order.size(); ++r) {
        const std::size_t j = static_cast<std::size_t>(order[r]);
        const cplx* zj = z.data() + j * static_cast<std::size_t>(n);
        const auto kz = product(n, p.ia, p.ja, K, zj), mz = product(n, p.ia, p.ja, M, zj);
        std::vector<cplx> zv(zj, zj + n);
        const cplx lambda = dot(kz, zj) / dot(mz, zj);
        double res = 0.0, kn = 0.0, mn = 0.0;
        for (std::size_t i = 0; i < kz.size(); ++i) {
            res += std::norm(kz[i] - lambda * mz[i]);
            kn += std::norm(kz[i]);
            mn += std::norm(mz[i]);
        }
        res = std::sqrt(res) / (std::sqrt(kn) + std::abs(lambda) * std::sqrt(mn));
        const cplx exact = mu[r] * loss;
        const double err = std::abs(lambda - exact) / std::abs(exact);
        std::printf(
            "    lambda %zu = %.12g%+.12gi  d = %.12g  residual %.1e  closed form rel. "
            "error %.1e\n",
            r + 1, lambda.real(), lambda.imag(), d[j], res, err);
        ok = ok && res < 1e-10 && err < 1e-9 &&
             std::abs(d[j] - lambda.real()) <= 1e-9 * std::abs(lambda.real());
    }
    return ok;
}

}  // namespace host
