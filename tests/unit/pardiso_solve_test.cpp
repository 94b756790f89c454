// The three matrix types solved through the PARDISO-shaped solver, against dense LAPACK
// solves of the same matrices; singular matrices; repeated entries; the phase sequence of the
// eigen-solutions (12, then 33 several times, then -1).
#include <gtest/gtest.h>

#include <barrier>
#include <complex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "random_vector.hpp"
#include "convection_diffusion.hpp"
#include "hex_grid.hpp"
#include "pardiso/statistics.hpp"
#include "pardiso_driver.hpp"
#include "reference_lapack.hpp"
#include "sparse_products.hpp"

namespace {

using nsolverb::test::PardisoDriver;
using nsolverb::test::PardisoMatrixType;
using C = std::complex<double>;
using Vec = std::vector<double>;
using CVec = std::vector<C>;
std::size_t at(int k) { return static_cast<std::size_t>(k); }

// Dense column-major reference solve, nrhs right-hand sides.
template <class T>
std::vector<T> dense_solve(int n, std::vector<T> A, std::vector<T> B, int nrhs) {
    std::vector<int> ipiv(at(n));
    int info = 0;
    if constexpr (std::is_same_v<T, double>)
        dgesv_(&n, &nrhs, A.data(), &n, ipiv.data(), B.data(), &n, &info);
    else
        zgesv_(&n, &nrhs, A.data(), &n, ipiv.data(), B.data(), &n, &info);
    EXPECT_EQ(info, 0);
    return B;
}

using nsolverb::test::random_vector;

// K - sigma M of a small hex grid: indefinite for a sigma inside the spectrum.
Vec shifted(const nsolverb::models::SymmetricPencil& p, double sigma) {
    Vec a(p.K.size());
    for (std::size_t k = 0; k < a.size(); ++k) a[k] = p.K[k] - sigma * p.M[k];
    return a;
}

// Halfway between the 10th eigenvalue and the next distinct one.
double sigma_inside_spectrum(int nx, int ny, int nz) {
    const auto ev = nsolverb::models::laplace_hex_grid_eigenvalues(nx, ny, nz, 24);
    std::size_t next = 10;
    while (ev[next] - ev[9] < 1e-6 * ev[next]) ++next;
    return 0.5 * (ev[9] + ev[next]);
}

TEST(PardisoSolve, RealSymmetricIndefiniteMatchesADenseSolve) {
    const auto p = nsolverb::models::laplace_hex_grid(6, 5, 4);
    const Vec a = shifted(p, sigma_inside_spectrum(6, 5, 4));
    const int nrhs = 3;
    const Vec b = random_vector(at(p.n) * nrhs, 1);
    Vec x(b.size(), 0.0), b_copy = b;
    PardisoDriver solver(PardisoMatrixType::kRealSymmetricIndefinite);
    ASSERT_EQ(
        solver.run(13, p.n, a.data(), p.ia.data(), p.ja.data(), nrhs, b_copy.data(), x.data()), 0);
    EXPECT_EQ(b_copy, b);
    const auto ref = dense_solve(p.n, nsolverb::test::dense_symmetric(p.n, p.ia, p.ja, a), b, nrhs);
    EXPECT_LT(nsolverb::test::max_relative_difference(x, ref), 1e-11);
    const auto stats = nsolverb::platform::pardiso_statistics(solver.handle());
    ASSERT_TRUE(stats.has_value());
    EXPECT_GT(stats->negative_pivots, 0);  // it is indefinite, and was not called singular
}

TEST(PardisoSolve, RealUnsymmetricMatchesADenseSolveOfTheRowWiseMatrix) {
    const auto m = nsolverb::models::convection_diffusion_grid(7, 60.0);
    const Vec b = random_vector(at(m.n), 2);
    Vec x(b.size(), 0.0), b_copy = b;
    PardisoDriver solver(PardisoMatrixType::kRealUnsymmetric, 20);
    ASSERT_EQ(
        solver.run(13, m.n, m.values.data(), m.ia.data(), m.ja.data(), 1, b_copy.data(), x.data()),
        0);
    EXPECT_EQ(b_copy, b);
    EXPECT_LE(solver.iparm(7), 20);
    Vec A(at(m.n) * at(m.n), 0.0);  // column-major: a(i, j) at i + j n
    for (int i = 0; i < m.n; ++i)
        for (int k = m.ia[at(i)] - 1; k < m.ia[at(i + 1)] - 1; ++k)
            A[at(i) + at(m.ja[at(k)] - 1) * at(m.n)] = m.values[at(k)];
    EXPECT_LT(nsolverb::test::max_relative_difference(x, dense_solve(m.n, A, b, 1)), 1e-11);
}

// Complex symmetric means A^T = A (not Hermitian): the stored upper entries stand for the
// lower ones unconjugated.
TEST(PardisoSolve, ComplexSymmetricMatchesADenseSolveOfTheWholeSymmetricMatrix) {
    const auto p = nsolverb::models::laplace_hex_grid(5, 4, 4);
    const double sigma = sigma_inside_spectrum(5, 4, 4);
    const Vec im = random_vector(p.K.size(), 3);
    CVec a(p.K.size());
    for (std::size_t k = 0; k < a.size(); ++k)
        a[k] = C(p.K[k] - sigma * p.M[k], 0.3 * im[k] * std::abs(p.K[k]));
    const int nrhs = 2;
    const Vec re = random_vector(at(p.n) * nrhs, 4), imb = random_vector(at(p.n) * nrhs, 5);
    CVec b(re.size());
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = C(re[i], imb[i]);
    CVec x(b.size()), b_copy = b;
    PardisoDriver solver(PardisoMatrixType::kComplexSymmetric);
    ASSERT_EQ(
        solver.run(13, p.n, a.data(), p.ia.data(), p.ja.data(), nrhs, b_copy.data(), x.data()), 0);
    EXPECT_EQ(b_copy, b);
    const auto ref = dense_solve(p.n, nsolverb::test::dense_symmetric(p.n, p.ia, p.ja, a), b, nrhs);
    EXPECT_LT(nsolverb::test::max_relative_difference(x, ref), 1e-11);
}

// Each matrix is exactly singular; the structure is sound.
struct SingularCase {
    std::string name;
    int mtype, n;
    std::vector<int> ia, ja;
    Vec a;  // complex values as (re, im) pairs
    int expected;
};

std::vector<SingularCase> singular_cases() {
    return {
        // [[2, 1, 0], [1, 2, 0], [0, 0, 0]] with the zero stored
        {"real symmetric, zero row", -2, 3, {1, 3, 4, 5}, {1, 2, 2, 3}, {2, 1, 2, 0}, -4},
        // [[1, 2, 0], [2, 4, 1], [0, 1, 3]]: det = 1 (12 - 1) - 2 (6) = -1, not singular ...
        // so [[1, 2, 0], [2, 4, 0], [0, 0, 3]]: rank 2, no zero on the diagonal
        {"real symmetric, rank 2", -2, 3, {1, 3, 4, 5}, {1, 2, 2, 3}, {1, 2, 4, 3}, -4},
        {"real symmetric, empty row", -2, 3, {1, 3, 3, 4}, {1, 3, 3}, {2, 1, 5}, -4},
        {"real unsymmetric, equal rows", 11, 3, {1, 3, 5, 6}, {1, 2, 1, 2, 3}, {1, 2, 1, 2, 5}, -4},
        {"real unsymmetric, empty column",
         11,
         3,
         {1, 3, 5, 6},
         {1, 3, 1, 3, 3},
         {1, 2, 3, 4, 5},
         -4},
        // [[1, i], [i, -1]]: singular as a symmetric matrix (det = -1 - i^2 = 0), although
        // the Hermitian reading [[1, i], [-i, -1]] would not be
        {"complex symmetric", 6, 3, {1, 3, 4, 5}, {1, 2, 2, 3}, {1, 0, 0, 1, -1, 0, 2, 1}, -4},
        {"real diagonal with a zero", -2, 3, {1, 2, 3, 4}, {1, 2, 3}, {1, 0, 2}, -7},
        {"real unsymmetric diagonal with a zero", 11, 2, {1, 2, 3}, {1, 2}, {0, 3}, -7},
        {"complex diagonal with a zero", 6, 2, {1, 2, 3}, {1, 2}, {0, 0, 1, 1}, -7},
    };
}

TEST(PardisoSolve, ExactlySingularMatricesAreReportedForEveryType) {
    for (const auto& c : singular_cases()) {
        SCOPED_TRACE(c.name);
        for (int phase : {12, 13}) {
            Vec b(at(c.n) * 2, 1.0), x(b.size(), 0.0);
            PardisoDriver solver(c.mtype);
            EXPECT_EQ(
                solver.run(phase, c.n, c.a.data(), c.ia.data(), c.ja.data(), 1, b.data(), x.data()),
                c.expected)
                << "phase " << phase;
            EXPECT_TRUE(solver.holds_nothing());
            EXPECT_EQ(solver.release(), 0);
        }
    }
}

// The same matrix with some entries split into two stored parts.
TEST(PardisoSolve, RepeatedEntriesAreSummed) {
    // [[4, 1, 0, 2], [1, 5, 1, 0], [0, 1, 6, 1], [2, 0, 1, 7]] (real part); the complex type
    // adds i times the same pattern scaled by 1/2
    const int n = 4;
    const std::vector<int> ia_upper{1, 4, 6, 8, 9}, ja_upper{1, 2, 4, 2, 3, 3, 4, 4};
    const Vec upper{4, 1, 2, 5, 1, 6, 1, 7};
    // the diagonal of row 1 and entry (2, 3) in two parts, out of order
    const std::vector<int> ia_split{1, 6, 9, 11, 12}, ja_split{4, 1, 2, 1, 4, 3, 2, 3, 3, 4, 4};
    const Vec upper_split{1, 1.5, 1, 2.5, 1, 0.25, 5, 0.75, 6, 1, 7};
    const Vec b_real{1, -2, 3, 0.5};
    for (int mtype : {-2, 6, 11}) {
        SCOPED_TRACE("mtype " + std::to_string(mtype));
        auto ia = ia_upper, ja = ja_upper, ia_s = ia_split, ja_s = ja_split;
        Vec a = upper, a_s = upper_split;
        if (mtype ==
            PardisoMatrixType::kRealUnsymmetric) {  // the whole matrix: upper part plus its mirror
            ia = {1, 4, 7, 10, 13};
            ja = {1, 2, 4, 1, 2, 3, 2, 3, 4, 1, 3, 4};
            a = {4, 1, 2, 1, 5, 1, 1, 6, 1, 2, 1, 7};
            ia_s = {1, 6, 10, 13, 16};
            ja_s = {4, 1, 2, 1, 4, 1, 3, 2, 3, 3, 2, 4, 3, 1, 4};
            a_s = {1, 1.5, 1, 2.5, 1, 1, 0.25, 5, 0.75, 6, 1, 1, 1, 2, 7};
        }
        auto values = [&](const Vec& v) {  // complex: (v, v/2)
            if (mtype != 6) return v;
            Vec c;
            for (double e : v) {
                c.push_back(e);
                c.push_back(e / 2);
            }
            return c;
        };
        const Vec b = values(b_real);
        Vec x(b.size()), x_s(b.size()), bb = b;
        PardisoDriver whole(mtype), split(mtype);
        const Vec va = values(a), vs = values(a_s);
        ASSERT_EQ(whole.run(13, n, va.data(), ia.data(), ja.data(), 1, bb.data(), x.data()), 0);
        ASSERT_EQ(split.run(13, n, vs.data(), ia_s.data(), ja_s.data(), 1, bb.data(), x_s.data()),
                  0);
        for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x_s[i], x[i], 1e-14);
    }
}

// A saddle-point matrix [[eps I + L, B^T], [B, 0]]: the zero block delays so many pivots past
// MUMPS's workspace estimate that its first factorization fails for want of workspace (with
// the minimum-degree ordering); the solver repeats it with more.
TEST(PardisoSolve, FactorizationShortOfWorkspaceIsRepeatedWithMore) {
    const int m = 60, nu = m * m, np = nu / 3, n = nu + np;
    std::vector<std::vector<std::pair<int, double>>> rows(at(n));
    for (int i = 0; i < nu; ++i) {
        rows[at(i)].emplace_back(i, 1e-8);
        if ((i + 1) % m != 0) rows[at(i)].emplace_back(i + 1, -1.0);
        if (i + m < nu) rows[at(i)].emplace_back(i + m, -1.0);
    }
    std::mt19937 rng(1);
    for (int q = 0; q < np; ++q)
        for (int t = 0; t < 4; ++t)
            rows[at(static_cast<int>(rng() % at(nu)))].emplace_back(nu + q, 1.0 + t);
    std::vector<int> ia{1}, ja;
    Vec a;
    for (auto& row : rows) {
        for (const auto& [j, v] : row) {
            ja.push_back(j + 1);
            a.push_back(v);
        }
        ia.push_back(static_cast<int>(ja.size()) + 1);
    }
    const Vec b = random_vector(at(n), 40);
    Vec x(b.size()), bb = b;
    PardisoDriver solver(PardisoMatrixType::kRealSymmetricIndefinite);
    solver.iparm(2) = 0;  // with the minimum-degree ordering the first attempt falls short
    ASSERT_EQ(solver.run(13, n, a.data(), ia.data(), ja.data(), 1, bb.data(), x.data()), 0);
    const auto y = nsolverb::test::upper_symmetric_multiply(n, ia, ja, a, x.data());
    EXPECT_LT(nsolverb::test::relative_residual(
                  y, b.data(), nsolverb::test::upper_symmetric_norm_inf(n, ia, ja, a), x.data()),
              1e-12);
}

// The eigen-solutions' use: one factorization, many solves, a refactorization of new values
// on the same pattern, the release.
TEST(PardisoSolve, OneFactorServesManySolvesUntilTheRelease) {
    const auto p = nsolverb::models::laplace_hex_grid(8, 8, 7);
    const double sigma = sigma_inside_spectrum(8, 8, 7);
    const auto norm = [&](const Vec& a) {
        return nsolverb::test::upper_symmetric_norm_inf(p.n, p.ia, p.ja, a);
    };
    PardisoDriver solver(PardisoMatrixType::kRealSymmetricIndefinite, 1);
    Vec a = shifted(p, sigma);
    ASSERT_EQ(solver.run(12, p.n, a.data(), p.ia.data(), p.ja.data()), 0);
    ASSERT_FALSE(solver.holds_nothing());
    for (unsigned k = 0; k < 4; ++k) {
        const Vec b = random_vector(at(p.n), 10 + k);
        Vec x(b.size()), b_copy = b;
        ASSERT_EQ(
            solver.run(33, p.n, a.data(), p.ia.data(), p.ja.data(), 1, b_copy.data(), x.data()), 0);
        EXPECT_EQ(b_copy, b);
        EXPECT_LE(solver.iparm(7), 1);
        const auto y = nsolverb::test::upper_symmetric_multiply(p.n, p.ia, p.ja, a, x.data());
        EXPECT_LT(nsolverb::test::relative_residual(y, b.data(), norm(a), x.data()), 1e-14);
    }
    // new values on the analysed pattern (a slightly smaller shift)
    a = shifted(p, 0.995 * sigma);
    ASSERT_EQ(solver.run(22, p.n, a.data(), p.ia.data(), p.ja.data()), 0);
    const Vec b = random_vector(at(p.n), 20);
    Vec x(b.size());
    ASSERT_EQ(solver.run(33, p.n, nullptr, p.ia.data(), p.ja.data(), 1,
                         const_cast<double*>(b.data()), x.data()),
              0);
    const auto y = nsolverb::test::upper_symmetric_multiply(p.n, p.ia, p.ja, a, x.data());
    EXPECT_LT(nsolverb::test::relative_residual(y, b.data(), norm(a), x.data()), 1e-14);
    // iparm(6) = 1: the solution overwrites b as well
    solver.iparm(6) = 1;
    Vec b_over = b, x_over(b.size());
    ASSERT_EQ(
        solver.run(33, p.n, nullptr, p.ia.data(), p.ja.data(), 1, b_over.data(), x_over.data()), 0);
    EXPECT_EQ(b_over, x_over);
    EXPECT_EQ(solver.release(), 0);
    EXPECT_TRUE(solver.holds_nothing());
}

// The eigen-solutions keep a factor across many solves while other host threads do the same:
// every thread's factor stays its own while the instances interleave.
TEST(PardisoSolve, FactorsHeldByManyThreadsAtOnceStayTheirOwn) {
    constexpr int kThreads = 8, kSolves = 5;
    std::barrier all_factored(kThreads);
    std::vector<double> worst(kThreads, 1.0);
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            const auto p = nsolverb::models::laplace_hex_grid(6 + t % 3, 7, 5 + t / 3);
            const double sigma = sigma_inside_spectrum(6 + t % 3, 7, 5 + t / 3) * (1.0 + 0.01 * t);
            const bool complex = t % 2 == 1;
            const Vec real_a = shifted(p, sigma);
            CVec complex_a(real_a.size());
            for (std::size_t k = 0; k < real_a.size(); ++k)
                complex_a[k] = C(real_a[k], 0.1 * t * p.M[k]);
            PardisoDriver solver(complex ? PardisoMatrixType::kComplexSymmetric
                                         : PardisoMatrixType::kRealSymmetricIndefinite,
                                 1);
            const void* values = complex ? static_cast<const void*>(complex_a.data())
                                         : static_cast<const void*>(real_a.data());
            failures[at(t)] += solver.run(12, p.n, values, p.ia.data(), p.ja.data()) != 0;
            all_factored.arrive_and_wait();  // every factor exists before any solve
            double w = 0.0;
            for (int s = 0; s < kSolves; ++s) {
                const Vec re = random_vector(at(p.n), static_cast<unsigned>(100 * t + s));
                if (complex) {
                    CVec b(at(p.n)), x(at(p.n));
                    for (std::size_t i = 0; i < b.size(); ++i) b[i] = C(re[i], -re[i]);
                    failures[at(t)] += solver.run(33, p.n, nullptr, p.ia.data(), p.ja.data(), 1,
                                                  b.data(), x.data()) != 0;
                    const auto y = nsolverb::test::upper_symmetric_multiply(p.n, p.ia, p.ja,
                                                                            complex_a, x.data());
                    w = std::max(
                        w, nsolverb::test::relative_residual(
                               y, b.data(),
                               nsolverb::test::upper_symmetric_norm_inf(p.n, p.ia, p.ja, complex_a),
                               x.data()));
                } else {
                    Vec b = re, x(at(p.n));
                    failures[at(t)] += solver.run(33, p.n, nullptr, p.ia.data(), p.ja.data(), 1,
                                                  b.data(), x.data()) != 0;
                    const auto y =
                        nsolverb::test::upper_symmetric_multiply(p.n, p.ia, p.ja, real_a, x.data());
                    w = std::max(
                        w, nsolverb::test::relative_residual(
                               y, b.data(),
                               nsolverb::test::upper_symmetric_norm_inf(p.n, p.ia, p.ja, real_a),
                               x.data()));
                }
            }
            failures[at(t)] += solver.release() != 0;
            worst[at(t)] = w;
        });
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(failures[at(t)], 0) << "thread " << t;
        EXPECT_LT(worst[at(t)], 1e-14) << "thread " << t;
    }
}

// MUMPS refines a single right-hand side only: the cap must hold for each of several.
TEST(PardisoSolve, RefinementCapHoldsForEachOfSeveralRightHandSides) {
    const auto p = nsolverb::models::laplace_hex_grid(6, 6, 6);
    const Vec a = shifted(p, sigma_inside_spectrum(6, 6, 6));
    const int nrhs = 3;
    const Vec b = random_vector(at(p.n) * nrhs, 30);
    for (int cap : {0, 1, 2}) {
        PardisoDriver together(PardisoMatrixType::kRealSymmetricIndefinite, cap);
        Vec x(b.size()), bb = b;
        ASSERT_EQ(
            together.run(13, p.n, a.data(), p.ia.data(), p.ja.data(), nrhs, bb.data(), x.data()),
            0);
        EXPECT_GE(together.iparm(7), 0);
        EXPECT_LE(together.iparm(7), cap);
        // each column as a solve of its own gives the same solution
        for (int r = 0; r < nrhs; ++r) {
            PardisoDriver alone(PardisoMatrixType::kRealSymmetricIndefinite, cap);
            Vec xr(at(p.n));
            Vec br(b.begin() + r * p.n, b.begin() + (r + 1) * p.n);
            ASSERT_EQ(
                alone.run(13, p.n, a.data(), p.ia.data(), p.ja.data(), 1, br.data(), xr.data()), 0);
            for (int i = 0; i < p.n; ++i)
                EXPECT_NEAR(x[at(r * p.n + i)], xr[at(i)], 1e-10 * (1 + std::abs(xr[at(i)])));
        }
    }
}

}  // namespace
