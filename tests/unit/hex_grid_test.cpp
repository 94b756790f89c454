/*
 * Compares the grid model's assembled stiffness and mass matrices with its closed-form eigenvalues
 * through a dense LAPACK solve, and checks the layout of the stored triangle on a second grid.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "hex_grid.hpp"
#include "matrices.hpp"
#include "pattern_checks.hpp"
#include "reference_lapack.hpp"

namespace {

using nsolverb::models::laplace_hex_grid;
using nsolverb::models::laplace_hex_grid_eigenvalues;

// The model's closed-form spectrum against a dense generalized eigen-solution of the
// assembled matrices: checks the assembly and the formula at once.
TEST(HexGrid, ClosedFormSpectrumMatchesADenseSolve) {
    const int nx = 4, ny = 3, nz = 2;
    const double lx = 2.0, ly = 1.0, lz = 0.5;
    const auto p = laplace_hex_grid(nx, ny, nz, lx, ly, lz);
    // 4 * 4 * 3 = 48 unknowns: of the five node planes along x, one carries none.
    ASSERT_EQ(p.n, nx * (ny + 1) * (nz + 1));
    auto K = nsolverb::test::dense_from_upper(p, p.K);
    auto M = nsolverb::test::dense_from_upper(p, p.M);
    std::vector<double> w(static_cast<std::size_t>(p.n));
    // itype 1 selects K x = lambda M x; dsygv overwrites both dense copies and returns the
    // eigenvalues ascending, so the closed-form list must be in that order too.
    const int itype = 1, lwork = 64 * p.n;
    std::vector<double> work(static_cast<std::size_t>(lwork));
    int info = 0;
    dsygv_(&itype, "N", "U", &p.n, K.data(), &p.n, M.data(), &p.n, w.data(), work.data(), &lwork,
           &info, 1, 1);
    ASSERT_EQ(info, 0);
    const auto closed = laplace_hex_grid_eigenvalues(nx, ny, nz, p.n, lx, ly, lz);
    ASSERT_EQ(closed.size(), w.size());
    for (std::size_t i = 0; i < w.size(); ++i)
        EXPECT_NEAR(w[i], closed[i], 1e-9 * std::max(1.0, closed[i])) << i;
}

TEST(HexGrid, UpperTriangleWithAscendingColumnsAndTheDiagonalFirst) {
    const auto p = laplace_hex_grid(3, 3, 3);
    EXPECT_TRUE(nsolverb::test::is_upper_csr(p));
}

}  // namespace
