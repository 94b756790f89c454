// Dense eigen-jobs on packed matrices: the lowest modes of a Laplace model (trilinear
// hexahedra, spectrum known in closed form) by shift-invert Lanczos and by index range, and
// the lowest modes of a Bloch-periodic ring (complex Hermitian) by index range. Each is checked
// by its backward error ||K z - lambda M z|| / ((||K|| + |lambda| ||M||) ||z||) and against
// the closed form.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <vector>

#include "api.hpp"
#include "hex_grid.hpp"

namespace host {
namespace {

using cplx = std::complex<double>;

std::size_t packed_index(int i, int j) {  // i <= j, zero-based
    return static_cast<std::size_t>(j) * (static_cast<std::size_t>(j) + 1) / 2 +
           static_cast<std::size_t>(i);
}

template <class T>
struct PackedPencil {
    int n = 0;
    std::vector<T> K, M;  // upper triangles, column by column
};

PackedPencil<double> packed(const nsolverb::models::SymmetricPencil& p) {
    PackedPencil<double> d;
    d.n = p.n;
    const std::size_t size = packed_index(0, p.n);
    d.K.assign(size, 0.0);
    d.M.assign(size, 0.0);
    for (int i = 0; i < p.n; ++i)
        for (int q = p.ia[static_cast<std::size_t>(i)] - 1;
             q < p.ia[static_cast<std::size_t>(i) + 1] - 1; ++q) {
            const std::size_t at = packed_index(i, p.ja[static_cast<std::size_t>(q)] - 1);
            d.K[at] = p.K[static_cast<std::size_t>(q)];
            d.M[at] = p.M[static_cast<std::size_t>(q)];
        }
    return d;
}

double conj(double x) { return x; }
cplx conj(cplx x) { return std::conj(x); }

// y = A x for the Hermitian (symmetric) matrix whose upper triangle `ap` holds
template <class T>
std::vector<T> product(int n, const std::vector<T>& ap, const T* x) {
    std::vector<T> y(static_cast<std::size_t>(n), T{});
    for (int j = 0; j < n; ++j)
        for (int i = 0; i <= j; ++i) {
            const T a = ap[packed_index(i, j)];
            y[static_cast<std::size_t>(i)] += a * x[j];
            if (i != j) y[static_cast<std::size_t>(j)] += conj(a) * x[i];
        }
    return y;
}

// Frobenius norm of the Hermitian (symmetric) matrix whose upper triangle `ap` holds
template <class T>
double frobenius(int n, const std::vector<T>& ap) {
    double s = 0.0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i <= j; ++i) s += (i == j ? 1.0 : 2.0) * std::norm(ap[packed_index(i, j)]);
    return std::sqrt(s);
}

// The backward error ||K z - lambda M z|| / ((||K|| + |lambda| ||M||) ||z||)
template <class T>
double residual(const PackedPencil<T>& p, const T* z, double lambda) {
    const auto kz = product(p.n, p.K, z), mz = product(p.n, p.M, z);
    double r = 0.0, zz = 0.0;
    for (std::size_t i = 0; i < kz.size(); ++i) {
        r += std::norm(kz[i] - lambda * mz[i]);
        zz += std::norm(z[i]);
    }
    return std::sqrt(r) /
           ((frobenius(p.n, p.K) + std::abs(lambda) * frobenius(p.n, p.M)) * std::sqrt(zz));
}

// Prints the pairs and returns whether each residual and each eigenvalue passes.
template <class T>
bool report(const PackedPencil<T>& p, const std::vector<double>& lambda, const T* z,
            const std::vector<double>& exact) {
    bool ok = true;
    for (std::size_t j = 0; j < lambda.size(); ++j) {
        const double r = residual(p, z + j * static_cast<std::size_t>(p.n), lambda[j]);
        const double e = std::abs(lambda[j] - exact[j]) / std::abs(exact[j]);
        std::printf("    lambda %2zu = %-22.15g backward error %.1e  closed form rel. error %.1e\n",
                    j + 1, lambda[j], r, e);
        ok = ok && r < 1e-12 && e < 1e-9;
    }
    return ok;
}

// The closed-form eigenvalues nearest sigma, ascending.
std::vector<double> nearest(std::vector<double> all, double sigma, int count) {
    std::sort(all.begin(), all.end(),
              [sigma](double a, double b) { return std::abs(a - sigma) < std::abs(b - sigma); });
    all.resize(static_cast<std::size_t>(count));
    std::sort(all.begin(), all.end());
    return all;
}

bool arpack_dense_job(const Api& api, const PackedPencil<double>& p,
                      const std::vector<double>& spectrum, double sigma) {
    const int nev = 8, ncv = 24, n = p.n;
    std::vector<double> d(nev), z(static_cast<std::size_t>(n) * nev);
    int info = 0;
    const double start = now();
    api.SolveARPACKRealDense(&nev, &n, p.M.data(), p.K.data(), &info, &ncv, &sigma, d.data(),
                             z.data());
    std::printf("  SolveARPACKRealDense n = %d, nev %d, sigma %g: info %d, %.3f s\n", n, nev, sigma,
                info, now() - start);
    if (info != 0) return false;
    // order the pairs by eigenvalue
    std::vector<int> order(nev);
    for (int j = 0; j < nev; ++j) order[static_cast<std::size_t>(j)] = j;
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return d[static_cast<std::size_t>(a)] < d[static_cast<std::size_t>(b)];
    });
    std::vector<double> ds, zs;
    for (const int j : order) {
        ds.push_back(d[static_cast<std::size_t>(j)]);
        zs.insert(zs.end(), z.begin() + static_cast<std::ptrdiff_t>(j) * n,
                  z.begin() + static_cast<std::ptrdiff_t>(j + 1) * n);
    }
    return report(p, ds, zs.data(), nearest(spectrum, sigma, nev));
}

bool lapack_real_job(const Api& api, const PackedPencil<double>& p,
                     const std::vector<double>& spectrum) {
    const int n = p.n, il = 1, iu = 8, count = iu - il + 1;
    std::vector<double> AP = p.K, BP = p.M, w(static_cast<std::size_t>(n)),
                        z(static_cast<std::size_t>(n) * count);
    int info = 0;
    const double start = now();
    api.SolveLAPACKReal(&n, AP.data(), BP.data(), &il, &iu, w.data(), z.data(), &info);
    std::printf("  SolveLAPACKReal n = %d, il %d, iu %d: info %d, %.3f s, B given back %s\n", n, il,
                iu, info, now() - start, BP == p.M ? "unchanged" : "CHANGED");
    if (info != 0 || BP != p.M) return false;
    w.resize(static_cast<std::size_t>(count));
    return report(p, w, z.data(), spectrum);
}

// A ring of n linear elements of length h with the Bloch condition u(x + n h) = e^(i theta)
// u(x): K = (1/h) [2, -1], M = (h/6) [4, 1], the element that closes the ring carrying the
// phase. Hermitian; eigenvalues (6/h^2)(1 - cos t)/(2 + cos t), t = (theta + 2 pi k)/n.
PackedPencil<cplx> bloch_ring(int n, double theta, std::vector<double>& spectrum) {
    const double h = 1.0 / n;
    PackedPencil<cplx> p;
    p.n = n;
    p.K.assign(packed_index(0, n), 0.0);
    p.M.assign(packed_index(0, n), 0.0);
    for (int j = 0; j < n; ++j) {
        p.K[packed_index(j, j)] = 2.0 / h;
        p.M[packed_index(j, j)] = 4.0 * h / 6.0;
        if (j > 0) {
            p.K[packed_index(j - 1, j)] = -1.0 / h;
            p.M[packed_index(j - 1, j)] = h / 6.0;
        }
    }
    const cplx phase = std::polar(1.0, -theta);  // node n-1 seen from node 0
    p.K[packed_index(0, n - 1)] = -phase / h;
    p.M[packed_index(0, n - 1)] = phase * h / 6.0;
    spectrum.clear();
    for (int k = 0; k < n; ++k) {
        const double c = std::cos((theta + 2.0 * std::numbers::pi * k) / n);
        spectrum.push_back(6.0 / (h * h) * (1.0 - c) / (2.0 + c));
    }
    std::sort(spectrum.begin(), spectrum.end());
    return p;
}

bool lapack_complex_job(const Api& api) {
    std::vector<double> spectrum;
    const auto p = bloch_ring(600, 0.7, spectrum);
    const int n = p.n, il = 1, iu = 6, count = iu - il + 1;
    std::vector<cplx> AP = p.K, BP = p.M, z(static_cast<std::size_t>(n) * count);
    std::vector<double> w(static_cast<std::size_t>(n));
    int info = 0;
    const double start = now();
    api.NIVUeigencomplex(&n, reinterpret_cast<NSolverBComplex*>(AP.data()),
                         reinterpret_cast<NSolverBComplex*>(BP.data()), &il, &iu, w.data(),
                         reinterpret_cast<NSolverBComplex*>(z.data()), &info);
    std::printf(
        "  NIVUeigencomplex (Bloch ring, theta 0.7) n = %d, il %d, iu %d: info %d, %.3f s\n", n, il,
        iu, info, now() - start);
    if (info != 0) return false;
    w.resize(static_cast<std::size_t>(count));
    return report(p, w, z.data(), spectrum);
}

}  // namespace

bool run_dense_eigen_jobs(const Api& api) {
    std::printf("== dense eigen-solutions (packed)\n");
    const int nx = 12, ny = 7, nz = 6;
    const double lx = 2.0, ly = 1.0, lz = 0.7;
    const auto p = packed(nsolverb::models::laplace_hex_grid(nx, ny, nz, lx, ly, lz));
    const auto spectrum =
        nsolverb::models::laplace_hex_grid_eigenvalues(nx, ny, nz, 60, lx, ly, lz);
    std::printf("  Laplace model, %d x %d x %d hexahedra, n = %d\n", nx, ny, nz, p.n);
    bool ok = true;
    ok &= arpack_dense_job(api, p, spectrum, 0.0);
    // inside the spectrum: K - sigma M is indefinite
    ok &= arpack_dense_job(api, p, spectrum, 0.5 * (spectrum[20] + spectrum[21]));
    ok &= lapack_real_job(api, p, spectrum);
    ok &= lapack_complex_job(api);
    return ok;
}

}  // namespace host
