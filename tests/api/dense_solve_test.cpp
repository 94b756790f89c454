/*
 * Exercises SolveGeneralLinear, which solves A x = b for a dense A stored row by row and on
 * success leaves the solution in both b and x. Small systems with known answers pin down the
 * storage order and the status for a singular matrix and for zero and negative orders. A random
 * system of order 300 is then compared with LAPACK's dgesv. Since b is overwritten, whatever a
 * check needs afterwards has to be copied before the call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "nsolverb.h"
#include "reference_lapack.hpp"

namespace {

using Vec = std::vector<double>;

TEST(SolveGeneralLinear, ReadsTheMatrixRowByRow) {
    // A = [[1, 2], [3, 4]] row by row: x = [-4, 4.5] (column by column would give [-1, 2])
    const int n = 2;
    Vec A{1, 2, 3, 4}, b{5, 6}, x{0, 0};
    int info = 12345;  // never read
    SolveGeneralLinear(&n, A.data(), b.data(), x.data(), &info);
    EXPECT_EQ(info, 0);
    EXPECT_NEAR(x[0], -4.0, 1e-14);
    EXPECT_NEAR(x[1], 4.5, 1e-14);
    EXPECT_EQ(b, x);  // b holds the solution too
}

TEST(SolveGeneralLinear, OrderOne) {
    const int n = 1;
    Vec A{4}, b{2}, x{0};
    int info = -7;
    SolveGeneralLinear(&n, A.data(), b.data(), x.data(), &info);
    EXPECT_EQ(info, 0);
    EXPECT_DOUBLE_EQ(x[0], 0.5);
}

TEST(SolveGeneralLinear, SingularMatrixIsReportedWithBAndXUntouched) {
    const int n = 2;
    Vec A{1, 2, 2, 4}, b{5, 6}, x{7, 8};
    int info = 0;
    SolveGeneralLinear(&n, A.data(), b.data(), x.data(), &info);
    // The second row is twice the first, so elimination with pivot 2 leaves an exact zero as the
    // second pivot: 2 - 0.5 * 4 = 0. The status is that pivot's index.
    EXPECT_EQ(info, 2);
    EXPECT_EQ(b, (Vec{5, 6}));
    EXPECT_EQ(x, (Vec{7, 8}));
}

// OpenBLAS's error handler prints its message and returns: the process goes on, and the
// status comes back as a negative info.
TEST(SolveGeneralLinear, OrderZeroComesBackAsLapacksArgumentError) {
    const int n = 0;
    Vec A{1}, b{2}, x{3};
    int info = 0;
    SolveGeneralLinear(&n, A.data(), b.data(), x.data(), &info);
    EXPECT_EQ(info, -4);
    EXPECT_EQ(x, (Vec{3}));
    EXPECT_EQ(b, (Vec{2}));
}

TEST(SolveGeneralLinear, NegativeOrderIsAnAllocationFailure) {
    const int n = -3;
    Vec A{1}, b{2}, x{3};
    int info = 0;
    SolveGeneralLinear(&n, A.data(), b.data(), x.data(), &info);
    // Unlike order zero, a negative order gives the library's own status code, and A, b and x all
    // stay as they were.
    EXPECT_EQ(info, NSOLVERB_ALLOCATION_FAILURE);
    EXPECT_EQ(A, (Vec{1}));
    EXPECT_EQ(b, (Vec{2}));
    EXPECT_EQ(x, (Vec{3}));
}

TEST(SolveGeneralLinear, RandomSystemMatchesDgesvOnTheTransposedStorage) {
    const int n = 300;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Vec A(static_cast<std::size_t>(n * n)), b(static_cast<std::size_t>(n));
    for (auto& v : A) v = u(rng);
    for (auto& v : b) v = u(rng);
    // reference: the same matrix in column-major order, solved by dgesv
    Vec Acol(A.size());
    // Entry (i, j) moves from i * n + j to i + j * n; without this dgesv would solve the
    // transposed system.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            Acol[static_cast<std::size_t>(i + j * n)] = A[static_cast<std::size_t>(i * n + j)];
    Vec xref = b;
    std::vector<int> ipiv(static_cast<std::size_t>(n));
    int one = 1, refinfo = 0;
    dgesv_(&n, &one, Acol.data(), &n, ipiv.data(), xref.data(), &n, &refinfo);
    ASSERT_EQ(refinfo, 0);

    // The residual below needs the original data, and the call replaces b with the solution.
    const Vec A0 = A, b0 = b;
    Vec x(static_cast<std::size_t>(n));
    int info = 1;
    SolveGeneralLinear(&n, A.data(), b.data(), x.data(), &info);
    ASSERT_EQ(info, 0);
    double rmax = 0.0, xmax = 0.0;
    for (int i = 0; i < n; ++i) {
        double r = -b0[static_cast<std::size_t>(i)];
        for (int j = 0; j < n; ++j)
            r += A0[static_cast<std::size_t>(i * n + j)] * x[static_cast<std::size_t>(j)];
        rmax = std::max(rmax, std::abs(r));
        xmax = std::max(
            xmax, std::abs(x[static_cast<std::size_t>(i)] - xref[static_cast<std::size_t>(i)]));
    }
    EXPECT_LT(rmax, 1e-10);
    // The error in x grows with the conditioning of A, the residual much less so; xmax has the
    // looser bound.
    EXPECT_LT(xmax, 1e-9);
}

}  // namespace
