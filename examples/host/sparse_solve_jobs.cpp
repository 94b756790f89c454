// Sparse linear solves of finite-element size: a symmetric indefinite system K - sigma M of
// trilinear hexahedra (27-point pattern) with three right-hand sides, and an unsymmetric
// convection-diffusion system, each checked by its residuals.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "api.hpp"
#include "convection_diffusion.hpp"
#include "hex_grid.hpp"

namespace host {
namespace {

std::size_t at(int k) { return static_cast<std::size_t>(k); }

// ||A x - b||_inf / (||A||_inf ||x||_inf + ||b||_inf), A given whole or, when `symmetric`, by
// its upper triangle.
double residual(int n, const std::vector<int>& ia, const std::vector<int>& ja,
                const std::vector<double>& a, bool symmetric, const double* x, const double* b) {
    // One pass over the entries builds A x and the absolute row sums, whose maximum is ||A||_inf.
    // Row starts and columns are one-based, hence the - 1 on each; n must be at least 1 for that
    // maximum to exist.
    std::vector<double> y(at(n), 0.0), row_norm(at(n), 0.0);
    for (int i = 0; i < n; ++i)
        for (int k = ia[at(i)] - 1; k < ia[at(i + 1)] - 1; ++k) {
            const int j = ja[at(k)] - 1;
            y[at(i)] += a[at(k)] * x[j];
            row_norm[at(i)] += std::abs(a[at(k)]);
            // An off-diagonal entry also stands for its mirror: a stored (1, 2) value adds to y[1]
            // through x[2] and to y[2] through x[1]. The diagonal is its own mirror and would
            // count twice without j != i.
            if (symmetric && j != i) {
                y[at(j)] += a[at(k)] * x[i];
                row_norm[at(j)] += std::abs(a[at(k)]);
            }
        }
    double r = 0.0, xn = 0.0, bn = 0.0;
    for (std::size_t i = 0; i < y.size(); ++i) {
        r = std::max(r, std::abs(y[i] - b[i]));
        xn = std::max(xn, std::abs(x[i]));
        bn = std::max(bn, std::abs(b[i]));
    }
    return r / (*std::max_element(row_norm.begin(), row_norm.end()) * xn + bn);
}

constexpr double kResidualLimit = 1e-12;

bool symmetric_indefinite(const Api& api) {
    const int nx = 36, ny = 36, nz = 36;
    const auto p = nsolverb::models::laplace_hex_grid(nx, ny, nz);
    // sigma between the 60th eigenvalue and the next distinct one
    const auto ev = nsolverb::models::laplace_hex_grid_eigenvalues(nx, ny, nz, 80);
    // ev counts from 0, so index 60 is the 61st eigenvalue. The loop passes copies of the 60th:
    // with ev[59] = ev[60] = 100 and ev[61] = 104, next stops at 61 and sigma becomes 102. A shift
    // equal to an eigenvalue would make K - sigma M singular.
    std::size_t next = 60;
    while (ev[next] - ev[59] < 1e-6 * ev[next]) ++next;
    const double sigma = 0.5 * (ev[59] + ev[next]);
    std::vector<double> a(p.K.size());
    // K and M share one pattern, so subtracting value by value keeps p.ia and p.ja valid for a.
    for (std::size_t k = 0; k < a.size(); ++k) a[k] = p.K[k] - sigma * p.M[k];

    const int nrhs = 3;
    std::vector<double> b(at(p.n) * nrhs), x(b.size(), 0.0);
    // The index runs on across the three right-hand sides, so they differ from one another.
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = std::sin(0.001 * static_cast<double>(i));
    // Not a PARDISO status: if the call left error unwritten, the error == 0 test would fail.
    int error = -999;
    const double start = now();
    api.NIVUpardiso(&p.n, a.data(), p.ia.data(), p.ja.data(), &nrhs, b.data(), x.data(), &error);
    const double time = now() - start;
    std::printf(
        "  NIVUpardiso K - sigma M (hexahedra %dx%dx%d, n = %d, %d entries, sigma = %.1f,"
        " %d rhs): error %d, %.2f s\n",
        nx, ny, nz, p.n, p.stored_entries(), sigma, nrhs, error, time);
    bool ok = error == 0;
    for (int r = 0; r < nrhs; ++r) {
        const std::size_t off = at(r) * at(p.n);
        const double res = residual(p.n, p.ia, p.ja, a, true, x.data() + off, b.data() + off);
        std::printf("    rhs %d: relative residual %.2e\n", r + 1, res);
        ok = ok && res < kResidualLimit;
    }
    return ok;
}

bool unsymmetric(const Api& api) {
    const int m = 40;
    const double peclet = 100.0;
    const auto c = nsolverb::models::convection_diffusion_grid(m, peclet);
    std::vector<double> b(at(c.n)), x(b.size(), 0.0);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = 1.0 + std::cos(0.01 * static_cast<double>(i));
    // nsteps starts outside the accepted range 0 to 20, so a count left unwritten fails the final
    // test.
    int error = -999, nsteps = -1;
    const double start = now();
    api.NIVUpardisoUnsym(&c.n, c.values.data(), c.ia.data(), c.ja.data(), b.data(), x.data(),
                         &error, &nsteps);
    const double time = now() - start;
    // The flag is false because both triangles are stored; mirroring would count off-diagonal
    // entries twice.
    const double res = residual(c.n, c.ia, c.ja, c.values, false, x.data(), b.data());
    std::printf(
        "  NIVUpardisoUnsym convection-diffusion (grid %d^3, n = %d, Peclet %.0f):"
        " error %d, %d refinement steps, %.2f s, relative residual %.2e\n",
        m, c.n, peclet, error, nsteps, time, res);
    return error == 0 && nsteps >= 0 && nsteps <= 20 && res < kResidualLimit;
}

}  // namespace

bool run_sparse_solve_jobs(const Api& api) {
    std::printf("== sparse linear solves\n");
    // Both results are stored before the && so that the second job runs even when the first fails.
    const bool symmetric_ok = symmetric_indefinite(api);
    const bool unsymmetric_ok = unsymmetric(api);
    return symmetric_ok && unsymmetric_ok;
}

}  // namespace host
