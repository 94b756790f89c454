// The real symmetric type's two factorizations: CHOLMOD's Cholesky for a positive definite
// matrix, MUMPS's LDL^T when it is not (an indefinite shift, a singular matrix), each against
// a dense LAPACK solve; the refinement that runs only when a solution needs it; many host
// threads at once.
#include <gtest/gtest.h>

#include <barrier>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "countdown_allocator.hpp"
#include "elastic_hex.hpp"
#include "hex_grid.hpp"
#include "pardiso/statistics.hpp"
#include "pardiso_driver.hpp"
#include "random_vector.hpp"
#include "reference_lapack.hpp"
#include "sparse_products.hpp"
#include "threads/blas_threads.hpp"

extern "C" int openblas_get_num_threads(void);

namespace {

using nsolverb::test::PardisoDriver;
using nsolverb::test::PardisoMatrixType;
using nsolverb::test::random_vector;
using Vec = std::vector<double>;
std::size_t at(int k) { return static_cast<std::size_t>(k); }

struct Matrix {
    int n;
    std::vector<int> ia, ja;
    Vec a;
};

// K - sigma M of a hexahedra Laplace pencil (one face fixed: K is positive definite).
Matrix laplace_shifted(int nx, int ny, int nz, double sigma) {
    const auto p = nsolverb::models::laplace_hex_grid(nx, ny, nz);
    Matrix m{p.n, p.ia, p.ja, Vec(p.K.size())};
    for (std::size_t k = 0; k < m.a.size(); ++k) m.a[k] = p.K[k] - sigma * p.M[k];
    return m;
}

double residual(const Matrix& m, const Vec& x, const Vec& b) {
    const auto y = nsolverb::test::upper_symmetric_multiply(m.n, m.ia, m.ja, m.a, x.data());
    return nsolverb::test::relative_residual(
        y, b.data(), nsolverb::test::upper_symmetric_norm_inf(m.n, m.ia, m.ja, m.a), x.data());
}

Vec dense_reference(const Matrix& m, Vec b, int nrhs) {
    auto A = nsolverb::test::dense_symmetric(m.n, m.ia, m.ja, m.a);
    std::vector<int> ipiv(at(m.n));
    int info = 0;
    dgesv_(&m.n, &nrhs, A.data(), &m.n, ipiv.data(), b.data(), &m.n, &info);
    EXPECT_EQ(info, 0);
    return b;
}

struct ShiftCase {
    std::string name;
    double sigma_over_first;  // sigma as a multiple of the first eigenvalue
    bool cholesky;            // which factorization must serve the solves
};

// Below the spectrum K - sigma M is positive definite: the Cholesky, across the elimination tree
// where the BLAS has threads; inside it, indefinite: the Cholesky finds a pivot that is not
// positive (just above the first eigenvalue, among the last ones) and MUMPS factors.
TEST(PardisoCholesky, PositiveDefiniteByCholeskyIndefiniteByTheFallbackBothAsLapack) {
    const int nx = 7, ny = 6, nz = 5;
    const double first = nsolverb::models::laplace_hex_grid_eigenvalues(nx, ny, nz, 1)[0];
    const std::vector<ShiftCase> cases{{"sigma 0", 0.0, true},
                                       {"sigma below the spectrum", -3.0, true},
                                       {"sigma just below the first", 0.9, true},
                                       {"sigma just above the first", 1.1, false},
                                       {"sigma inside the spectrum", 4.37, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Matrix m = laplace_shifted(nx, ny, nz, c.sigma_over_first * first);
        const int nrhs = 2;
        const Vec b = random_vector(at(m.n) * nrhs, 7);
        Vec x(b.size()), bb = b;
        PardisoDriver solver(PardisoMatrixType::kRealSymmetricIndefinite);
        ASSERT_EQ(
            solver.run(13, m.n, m.a.data(), m.ia.data(), m.ja.data(), nrhs, bb.data(), x.data()),
            0);
        const auto stats = nsolverb::platform::pardiso_statistics(solver.handle());
        ASSERT_TRUE(stats.has_value());
        EXPECT_EQ(stats->cholesky, c.cholesky);
        EXPECT_EQ(stats->across_tree, c.cholesky && nsolverb::platform::blas_threads() > 1);
        if (!c.cholesky) {
            EXPECT_GT(stats->negative_pivots, 0);
        }
        EXPECT_LT(nsolverb::test::max_relative_difference(x, dense_reference(m, b, nrhs)), 1e-11);
        for (int r = 0; r < nrhs; ++r) {
            const Vec xr(x.begin() + r * m.n, x.begin() + (r + 1) * m.n);
            const Vec br(b.begin() + r * m.n, b.begin() + (r + 1) * m.n);
            EXPECT_LT(residual(m, xr, br), 1e-14);
        }
    }
}

// Positive semi-definite and singular: a Cholesky of these may run through on rounding errors
// with tiny pivots, and must not be taken for a factor; MUMPS's null-pivot detection decides.
TEST(PardisoCholesky, SingularSemiDefiniteMatricesAreStillZeroPivots) {
    // an unsupported elastic body: six rigid-body modes
    nsolverb::models::ElasticBox box;
    box.nx = 4;
    box.ny = 3;
    box.nz = 3;
    box.clamped = false;
    const auto free_body = nsolverb::models::elastic_hex(box);
    // the Laplace stiffness of a hexahedra grid with its fixed face's rows made free again is
    // not at hand; a graph Laplacian (every row sums to zero) is singular in the same way
    const int g = 6 * 6 * 6;
    Matrix laplacian{g, {1}, {}, {}};
    for (int i = 0; i < g; ++i) {
        std::vector<int> nb;
        const int x = i % 6, y = (i / 6) % 6, z = i / 36;
        if (x + 1 < 6) nb.push_back(i + 1);
        if (y + 1 < 6) nb.push_back(i + 6);
        if (z + 1 < 6) nb.push_back(i + 36);
        int degree = 0;
        if (x > 0) ++degree;
        if (y > 0) ++degree;
        if (z > 0) ++degree;
        degree += static_cast<int>(nb.size());
        laplacian.ja.push_back(i + 1);
        laplacian.a.push_back(degree);
        for (int j : nb) {
            laplacian.ja.push_back(j + 1);
            laplacian.a.push_back(-1.0);
        }
        laplacian.ia.push_back(static_cast<int>(laplacian.ja.size()) + 1);
    }
    const std::vector<std::pair<std::string, Matrix>> cases{
        {"free elastic body", {free_body.n, free_body.ia, free_body.ja, free_body.K}},
        {"graph Laplacian", laplacian},
        // [[1, 1], [1, 1 + 2^-52]]: its Cholesky runs through with the pivot 2^-52, far below
        // 10^-13 of its diagonal entry
        {"singular to working precision", {2, {1, 3, 4}, {1, 2, 2}, {1.0, 1.0, 1.0 + 0x1p-52}}}};
    for (const auto& [name, m] : cases) {
        SCOPED_TRACE(name);
        for (int phase : {12, 13}) {
            Vec b(at(m.n), 1.0), x(b.size());
            PardisoDriver solver(PardisoMatrixType::kRealSymmetricIndefinite);
            EXPECT_EQ(
                solver.run(phase, m.n, m.a.data(), m.ia.data(), m.ja.data(), 1, b.data(), x.data()),
                -4)
                << "phase " << phase;
            EXPECT_TRUE(solver.holds_nothing());
        }
    }
}

// iparm(7) counts the steps performed: none where the first solution is already accurate,
// some where it is not, and the solution then meets the residual a host asks for.
TEST(PardisoCholesky, RefinementRunsOnlyWhenTheSolutionNeedsIt) {
    {
        const Matrix m = laplace_shifted(8, 7, 6, 0.0);  // well-conditioned, positive definite
        const Vec b = random_vector(at(m.n), 11);
        Vec x(b.size()), bb = b;
        PardisoDriver solver(PardisoMatrixType::kRealSymmetricIndefinite, 2);
        ASSERT_EQ(solver.run(13, m.n, m.a.data(), m.ia.data(), m.ja.data(), 1, bb.data(), x.data()),
                  0);
        EXPECT_EQ(solver.iparm(7), 0);
        EXPECT_LT(residual(m, x, b), 1e-14);
    }
    // A saddle point [[eps I + L, B^T], [B, 0]] (a graph Laplacian L, B random): strongly
    // indefinite, no scaling, so MUMPS's pivots grow and the first solution falls short.
    const int side = 30, nu = side * side, np = nu / 3, n = nu + np;
    std::vector<std::map<int, double>> rows(at(n));  // zero-based columns of each row
    for (int i = 0; i < nu; ++i) {
        rows[at(i)][i] = 1e-8;
        if ((i + 1) % side != 0) rows[at(i)][i + 1] = -1.0;
        if (i + side < nu) rows[at(i)][i + side] = -1.0;
    }
    const Vec coupling = random_vector(at(np) * 4, 12);
    for (int q = 0; q < np; ++q)
        for (int t = 0; t < 4; ++t)
            rows[at((q * 7 + t * 131) % nu)][nu + q] += 1.0 + coupling[at(4 * q + t)];
    Matrix m{n, {1}, {}, {}};
    for (const auto& row : rows) {
        for (const auto& [j, v] : row) {
            m.ja.push_back(j + 1);
            m.a.push_back(v);
        }
        m.ia.push_back(static_cast<int>(m.ja.size()) + 1);
    }
    const Vec b = random_vector(at(n), 13);
    int unrefined_steps = -1;
    double unrefined_residual = 0.0;
    for (int cap : {0, 4}) {
        Vec x(b.size()), bb = b;
        PardisoDriver solver(PardisoMatrixType::kRealSymmetricIndefinite, cap);
        solver.iparm(11) = 0;  // no scaling
        ASSERT_EQ(solver.run(13, n, m.a.data(), m.ia.data(), m.ja.data(), 1, bb.data(), x.data()),
                  0);
        if (cap == 0) {
            unrefined_steps = solver.iparm(7);
            unrefined_residual = residual(m, x, b);
            continue;
        }
        EXPECT_GE(solver.iparm(7), 1) << "the unrefined residual was " << unrefined_residual;
        EXPECT_LE(solver.iparm(7), cap);
        EXPECT_LT(residual(m, x, b), 1e-14);
    }
    EXPECT_EQ(unrefined_steps, 0);
    EXPECT_GT(unrefined_residual, 1e-15);
}

// Every allocation of a Cholesky's analysis, factorization and solve failed in turn, the
// factorization across the tree among them: each ends with -2, or with the right solution
// where the failure only cost a team its threads, and leaves nothing allocated.
TEST(PardisoCholesky, EveryAllocationFailedInTurnEndsWithMinusTwoAndLeavesNothing) {
    namespace countdown = nsolverb::test::countdown;
    const Matrix m = laplace_shifted(9, 8, 7, 0.0);
    const Vec b = random_vector(at(m.n), 17);
    int failures = 0;
    for (long k = 1;; ++k) {
        SCOPED_TRACE("allocation " + std::to_string(k));
        Vec x(b.size()), bb = b;
        int error = 0;
        bool reached = false;
        const long outstanding = countdown::outstanding();
        {
            PardisoDriver solver(-2);
            countdown::arm(k);
            error =
                solver.run(13, m.n, m.a.data(), m.ia.data(), m.ja.data(), 1, bb.data(), x.data());
            reached = countdown::disarm();
        }
        EXPECT_EQ(countdown::outstanding(), outstanding);
        if (error == -2) {
            ++failures;
            continue;
        }
        ASSERT_EQ(error, 0);
        EXPECT_LT(residual(m, x, b), 1e-14);
        if (!reached) break;  // every allocation of the call has failed once
    }
    EXPECT_GT(failures, 0);
}

// Positive definite factors need no lock: eight threads factor and solve at once and each
// gets, to the last bit, what it gets alone, though their teams set the BLAS's thread count to
// one now and then; the count and the environment are the host's afterwards.
TEST(PardisoCholesky, EightThreadsAtOnceGetTheirSerialResults) {
    constexpr int kThreads = 8;
    std::vector<Matrix> matrices;
    std::vector<Vec> rhs;
    for (int t = 0; t < kThreads; ++t) {
        matrices.push_back(laplace_shifted(9 + t % 3, 8, 6 + t / 3, -1.0 * t));
        rhs.push_back(random_vector(at(matrices.back().n), 50 + static_cast<unsigned>(t)));
    }
    const int blas_count = openblas_get_num_threads();
    const char* variable = std::getenv("OPENBLAS_NUM_THREADS");
    const std::string environment = variable != nullptr ? variable : "(unset)";
    auto solve = [&](int t, Vec& x, bool& cholesky) {
        const Matrix& m = matrices[at(t)];
        PardisoDriver solver(PardisoMatrixType::kRealSymmetricIndefinite, 1);
        Vec b = rhs[at(t)];
        x.assign(b.size(), 0.0);
        const int error =
            solver.run(13, m.n, m.a.data(), m.ia.data(), m.ja.data(), 1, b.data(), x.data());
        const auto stats = nsolverb::platform::pardiso_statistics(solver.handle());
        cholesky = stats && stats->cholesky &&
                   stats->across_tree == (nsolverb::platform::blas_threads() > 1);
        return error;
    };
    std::vector<Vec> alone(kThreads), together(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        bool cholesky = false;
        ASSERT_EQ(solve(t, alone[at(t)], cholesky), 0);
        ASSERT_TRUE(cholesky);
    }
    std::vector<int> errors(kThreads, -99);
    std::vector<char> by_cholesky(kThreads, 0);
    std::barrier start(kThreads);
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                start.arrive_and_wait();
                for (int round = 0; round < 3; ++round) {
                    bool cholesky = false;
                    errors[at(t)] = solve(t, together[at(t)], cholesky);
                    by_cholesky[at(t)] = cholesky;
                    if (errors[at(t)] != 0 || together[at(t)] != alone[at(t)]) return;
                }
            });
    }
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(errors[at(t)], 0) << "thread " << t;
        EXPECT_TRUE(by_cholesky[at(t)]) << "thread " << t;
        EXPECT_EQ(together[at(t)], alone[at(t)]) << "thread " << t;
        EXPECT_LT(residual(matrices[at(t)], together[at(t)], rhs[at(t)]), 1e-14);
    }
    EXPECT_EQ(openblas_get_num_threads(), blas_count);
    variable = std::getenv("OPENBLAS_NUM_THREADS");
    EXPECT_EQ(variable != nullptr ? variable : "(unset)", environment);
}

}  // namespace
