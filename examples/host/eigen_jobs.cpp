// Sparse real eigen-solutions: the natural frequencies and the buckling loads of a steel
// cantilever modelled with trilinear hexahedra, checked by the host's own residuals and
// against slender-beam theory, and the natural-frequency job on the user's own matrices.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <exception>
#include <numbers>
#include <numeric>
#include <vector>

#include "api.hpp"
#include "beam_theory.hpp"
#include "elastic_hex.hpp"
#include "matrix_market.hpp"

namespace host {
namespace {

using nsolverb::models::ElasticBox;
using nsolverb::models::SymmetricPencil;

// The check on each pair is its normwise backward error, ||K x - lambda B x|| over
// (||K|| + |lambda| ||B||) ||x||: what a backward-stable solve can promise. The residual
// relative to ||K x|| is printed too, but it cannot be held to a fixed bound: for the lowest
// modes of a fine mesh ||K x|| is smaller than ||K|| ||x|| by the spread of the spectrum, and
// the rounding of the product K x alone is of order eps ||K|| ||x||.
constexpr double backward_error_limit = 1e-12;
constexpr double theory_limit = 0.15;  // a model grossly off the beam theory

// Eigenpairs as the library returns them, put in ascending order.
struct Eigenpairs {
    int info = 0, error = 0;
    double seconds = 0.0;
    std::vector<double> values;
    std::vector<std::vector<double>> vectors;
};

// K x = lambda B x on p's pattern: B = M by SolveARPACKReal, or B = G by the buckling form.
Eigenpairs solve(const Api& api, bool buckling, const SymmetricPencil& p,
                 const std::vector<double>& B, int nev, int ncv, double sigma) {
    const std::size_t n = static_cast<std::size_t>(p.n);
    std::vector<double> d(static_cast<std::size_t>(nev), NAN),
        z(n * static_cast<std::size_t>(nev), NAN);
    Eigenpairs r;
    const double start = now();
    // G's own index arrays are never read by the buckling form: K's stand in for them
    (buckling ? api.SolveARPACKRealBuckling : api.SolveARPACKReal)(
        &nev, &p.n, B.data(), p.ia.data(), p.ja.data(), p.K.data(), p.ia.data(), p.ja.data(),
        &r.info, &r.error, &ncv, &sigma, d.data(), z.data());
    r.seconds = now() - start;
    if (r.info != 0 || r.error != 0) return r;
    std::vector<std::size_t> order(d.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return d[a] < d[b]; });
    for (std::size_t j : order) {
        r.values.push_back(d[j]);
        r.vectors.emplace_back(z.begin() + static_cast<std::ptrdiff_t>(j * n),
                               z.begin() + static_cast<std::ptrdiff_t>((j + 1) * n));
    }
    return r;
}

double norm(const std::vector<double>& v) {
    double s = 0.0;
    for (double x : v) s += x * x;
    return std::sqrt(s);
}

// ||A||_1 of the symmetric matrix whose upper triangle `values` is stored on p's pattern.
double norm_1(const SymmetricPencil& p, const std::vector<double>& values) {
    std::vector<double> column(static_cast<std::size_t>(p.n), 0.0);
    for (std::size_t i = 0; i < column.size(); ++i)
        for (std::size_t q = static_cast<std::size_t>(p.ia[i] - 1);
             q < static_cast<std::size_t>(p.ia[i + 1] - 1); ++q) {
            const std::size_t j = static_cast<std::size_t>(p.ja[q] - 1);
            column[i] += std::abs(values[q]);
            if (j != i) column[j] += std::abs(values[q]);
        }
    return *std::max_element(column.begin(), column.end());
}

struct Residual {
    double relative;  // ||K x - lambda B x|| / ||K x||
    double backward;  // ||K x - lambda B x|| / ((||K|| + |lambda| ||B||) ||x||)
};

// By the host's own products.
Residual residual(const SymmetricPencil& p, const std::vector<double>& B, double norm_k,
                  double norm_b, double lambda, const std::vector<double>& x) {
    std::vector<double> kx(x.size()), bx(x.size());
    nsolverb::models::symmetric_product(p, p.K, x.data(), kx.data());
    nsolverb::models::symmetric_product(p, B, x.data(), bx.data());
    const double kx_norm = norm(kx);
    for (std::size_t i = 0; i < x.size(); ++i) bx[i] = kx[i] - lambda * bx[i];
    const double r = norm(bx);
    return {r / kx_norm, r / ((norm_k + std::abs(lambda) * norm_b) * norm(x))};
}

bool statuses_ok(const char* entry, const Eigenpairs& r, int nev) {
    std::printf("  %s: info %d, error %d, %.2f s\n", entry, r.info, r.error, r.seconds);
    if (r.info != 0 || r.error != 0) {
        std::printf("  FAILED: non-zero status\n");
        return false;
    }
    if (static_cast<int>(r.values.size()) != nev ||
        !std::all_of(r.values.begin(), r.values.end(), [](double v) { return std::isfinite(v); })) {
        std::printf("  FAILED: eigenvalues missing\n");
        return false;
    }
    return true;
}

// The axis (0 x, 1 y, 2 z) that carries at least 90% of the mode's displacement, or -1
// (torsion, for one, shares it between y and z).
int dominant_axis(const std::vector<double>& x) {
    std::array<double, 3> along{};
    for (std::size_t d = 0; d < x.size(); ++d) along[d % 3] += x[d] * x[d];
    const double all = along[0] + along[1] + along[2];
    for (int a = 0; a < 3; ++a)
        if (along[static_cast<std::size_t>(a)] >= 0.9 * all) return a;
    return -1;
}

const char* axis_name(int axis) {
    return axis == 0 ? "x" : axis == 1 ? "y" : axis == 2 ? "z" : "-";
}

// Compares every mode deflecting along y or along z with the theory's mode of the same order
// in that plane (the modes of each plane counted in ascending order); prints each and returns
// false when one is off by more than the limit or a plane has fewer than `least` modes.
template <class Theory>
bool compare_with_theory(const Eigenpairs& r, int least, const char* quantity,
                         double (*measure)(double), Theory theory) {
    bool ok = true;
    std::array<int, 3> order{};
    for (std::size_t m = 0; m < r.values.size(); ++m) {
        const int axis = dominant_axis(r.vectors[m]);
        if (axis != 1 && axis != 2) continue;
        const int k = ++order[static_cast<std::size_t>(axis)];
        const double fe = measure(r.values[m]), reference = theory(k, axis);
        const double deviation = fe / reference - 1.0;
        const bool close = std::abs(deviation) <= theory_limit;
        std::printf("    mode %2zu: %s %d along %s %12.6g, theory %12.6g, %+6.2f%%%s\n", m + 1,
                    quantity, k, axis_name(axis), fe, reference, 100.0 * deviation,
                    close ? "" : "  FAILED");
        ok &= close;
    }
    for (int axis = 1; axis <= 2; ++axis)
        if (order[static_cast<std::size_t>(axis)] < least) {
            std::printf("    FAILED: fewer than %d modes deflecting along %s\n", least,
                        axis_name(axis));
            ok = false;
        }
    return ok;
}

double hertz(double lambda) { return std::sqrt(lambda) / (2.0 * std::numbers::pi); }
double same(double lambda) { return lambda; }

// Prints every pair with its residuals and, for the models with x, y, z displacements per
// node, the axis that dominates it; false if a backward error is above the limit.
bool print_pairs(const SymmetricPencil& p, const std::vector<double>& B, const Eigenpairs& r,
                 const char* heading, double (*measure)(double), const char* unit, bool axes) {
    bool ok = true;
    const double norm_k = norm_1(p, p.K), norm_b = norm_1(p, B);
    std::printf("  %4s  %-15s %-15s %-4s  %-20s %s\n", "mode", "eigenvalue", heading,
                axes ? "axis" : "", "|Kx-lambda Bx|/|Kx|", "backward error");
    for (std::size_t m = 0; m < r.values.size(); ++m) {
        const Residual res = residual(p, B, norm_k, norm_b, r.values[m], r.vectors[m]);
        const bool good = res.backward <= backward_error_limit;
        ok &= good;
        std::printf("  %4zu  %-15.9g %-12.6g%-3s %-4s  %-20.2e %.2e%s\n", m + 1, r.values[m],
                    measure(r.values[m]), unit, axes ? axis_name(dominant_axis(r.vectors[m])) : "",
                    res.relative, res.backward, good ? "" : "  FAILED");
    }
    std::printf(
        "  (norms: ||K||_1 %.3e, ||B||_1 %.3e; a backward error above %.0e counts as a "
        "failure)\n",
        norm_k, norm_b, backward_error_limit);
    return ok;
}

// A steel cantilever 2 m x 0.1 m x 0.06 m, clamped at x = 0: cubes of 10 mm.
ElasticBox steel_cantilever() {
    ElasticBox box;
    box.length = 2.0;
    box.width = 0.1;
    box.height = 0.06;
    box.nx = 200;
    box.ny = 10;
    box.nz = 6;
    box.young = 210e9;
    box.poisson = 0.3;
    box.density = 7850.0;
    return box;
}

// K and M of the box, with what they are and how long they took.
SymmetricPencil assembled(const ElasticBox& box) {
    const double start = now();
    SymmetricPencil p = nsolverb::models::elastic_hex(box);
    std::printf(
        "  steel cantilever %g m x %g m x %g m (E %g Pa, nu %g, rho %g kg/m^3), clamped "
        "at x = 0\n  %d x %d x %d trilinear hexahedra: n = %d dofs, %d stored entries, "
        "assembled in %.2f s\n",
        box.length, box.width, box.height, box.young, box.poisson, box.density, box.nx, box.ny,
        box.nz, p.n, p.stored_entries(), now() - start);
    return p;
}

bool natural_frequencies(const Api& api) {
    std::printf("== natural frequencies (SolveARPACKReal)\n");
    const ElasticBox box = steel_cantilever();
    const SymmetricPencil p = assembled(box);
    const int nev = 10, ncv = 2 * nev + 1;
    const double sigma = 0.0;
    std::printf("  nev %d, ncv %d, sigma %g\n", nev, ncv, sigma);
    const Eigenpairs r = solve(api, false, p, p.M, nev, ncv, sigma);
    if (!statuses_ok("SolveARPACKReal", r, nev)) return false;
    bool ok = print_pairs(p, p.M, r, "frequency", hertz, " Hz", true);
    std::printf(
        "  Euler-Bernoulli bending frequencies (1.875104, 4.694091): fully integrated "
        "trilinear hexahedra\n  are slightly stiff in bending, a few %% high; off by "
        "more than %.0f%% counts as a failure\n",
        100.0 * theory_limit);
    ok &= compare_with_theory(r, 2, "bending", hertz, [&](int order, int axis) {
        return nsolverb::models::cantilever_frequency(box, order, axis);
    });
    return ok;
}

bool buckling_loads(const Api& api) {
    std::printf("== buckling loads (SolveARPACKRealBuckling)\n");
    const ElasticBox box = steel_cantilever();
    const SymmetricPencil p = assembled(box);
    // a unit compressive load on the free end: the load factors are the buckling loads in N
    const double start = now();
    const std::vector<double> G = nsolverb::models::elastic_hex_geometric(box, 1.0);
    std::printf("  G of a unit compressive load on K's pattern in %.2f s\n", now() - start);
    const int nev = 4, ncv = 2 * nev + 1;
    const double sigma = 0.5 * nsolverb::models::euler_buckling_load(box, 2);
    std::printf(
        "  unit axial compression, K x = lambda G x; nev %d, ncv %d, sigma %g (half "
        "Euler's first load)\n",
        nev, ncv, sigma);
    const Eigenpairs r = solve(api, true, p, G, nev, ncv, sigma);
    if (!statuses_ok("SolveARPACKRealBuckling", r, nev)) return false;
    bool ok = print_pairs(p, G, r, "load", same, " N", true);
    std::printf(
        "  Euler's loads of the clamped-free column, ((2k - 1) pi)^2 E I / (4 L^2): the "
        "elements' excess\n  bending stiffness enters the loads in full (the frequencies "
        "by its square root); off by\n  more than %.0f%% counts as a failure\n",
        100.0 * theory_limit);
    ok &= compare_with_theory(r, 1, "buckling", same, [&](int order, int axis) {
        return nsolverb::models::euler_buckling_load(box, axis, order);
    });
    return ok;
}

bool user_matrices(const Api& api, const Options& options) {
    std::printf("== natural frequencies of %s, %s (SolveARPACKReal)\n",
                options.stiffness_file.c_str(), options.mass_file.c_str());
    SymmetricPencil p;
    try {
        const double start = now();
        p = nsolverb::models::read_matrix_market_pencil(options.stiffness_file, options.mass_file);
        std::printf("  n = %d, %d stored entries on the common pattern, read in %.2f s\n", p.n,
                    p.stored_entries(), now() - start);
    } catch (const std::exception& e) {
        std::printf("  FAILED: %s\n", e.what());
        return false;
    }
    const int nev = std::min(10, p.n - 1), ncv = std::min(2 * nev + 1, p.n);
    const double sigma = 0.0;
    if (nev < 1) {
        std::printf("  FAILED: order %d is too small for a Lanczos iteration\n", p.n);
        return false;
    }
    std::printf("  nev %d, ncv %d, sigma %g\n", nev, ncv, sigma);
    const Eigenpairs r = solve(api, false, p, p.M, nev, ncv, sigma);
    if (!statuses_ok("SolveARPACKReal", r, nev)) return false;
    return print_pairs(p, p.M, r, "sqrt(lambda)/2pi", hertz, "", false);
}

}  // namespace

bool run_eigen_jobs(const Api& api, const Options& options) {
    bool ok = natural_frequencies(api);
    ok &= buckling_loads(api);
    if (!options.stiffness_file.empty()) ok &= user_matrices(api, options);
    return ok;
}

}  // namespace host
