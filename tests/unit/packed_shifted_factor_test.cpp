// The dense packed eigen-solution's factor: the rectangular full packed layout it writes, and
// its solves against a dense LAPACK solve of the same shifted matrix, positive definite and
// indefinite.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "dense/packed_shifted_factor.hpp"
#include "fortran/routines.hpp"
#include "matrices.hpp"
#include "reference_lapack.hpp"

namespace {

using nsolverb::dense::PackedShiftedFactor;

// The layout is LAPACK's own: dtpttf puts every packed entry where rfp_index says.
TEST(PackedShiftedFactor, RectangularFullPackedIndexIsLapacksLayout) {
    for (int n = 0; n <= 9; ++n) {
        SCOPED_TRACE(n);
        std::vector<double> ap(static_cast<std::size_t>(n * (n + 1) / 2));
        std::iota(ap.begin(), ap.end(), 1.0);
        std::vector<double> arf(ap.size(), 0.0);
        int info = 1;
        nsolverb::fortran::dtpttf('N', 'U', n, ap.data(), arf.data(), &info);
        ASSERT_EQ(info, 0);
        std::size_t packed = 0;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i <= j; ++i, ++packed)
                EXPECT_EQ(arf[nsolverb::dense::rfp_index(n, i, j)], ap[packed]) << i << ", " << j;
    }
}

// Solves with K - sigma M for a shift below the spectrum (Cholesky) and inside it
// (Bunch-Kaufman), odd and even orders, against dgesv on the full matrix.
TEST(PackedShiftedFactor, SolvesMatchADenseSolveOfTheShiftedMatrix) {
    for (const int n : {1, 2, 7, 40, 41}) {
        const auto Kp = nsolverb::test::fe1d_packed_K(n);
        const auto Mp = nsolverb::test::fe1d_packed_M(n);
        const double inside = 0.5 * (nsolverb::test::fe1d_eigenvalue(n, 1) +
                                     (n > 1 ? nsolverb::test::fe1d_eigenvalue(n, 2) : 1e9));
        for (const double sigma : {-3.0, 0.0, inside}) {
            SCOPED_TRACE(testing::Message() << "n " << n << " sigma " << sigma);
            PackedShiftedFactor factor(n);
            ASSERT_TRUE(factor.factorize(Kp.data(), Mp.data(), sigma));
            std::vector<double> b(static_cast<std::size_t>(n)), x(b.size());
            for (int i = 0; i < n; ++i) b[static_cast<std::size_t>(i)] = std::sin(1.0 + i);
            const std::vector<double> b_before = b;
            factor.solve(b.data(), x.data());
            EXPECT_EQ(b, b_before);

            std::vector<double> A(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
            const auto K = nsolverb::test::dense_from_packed(n, Kp);
            const auto M = nsolverb::test::dense_from_packed(n, Mp);
            for (std::size_t k = 0; k < A.size(); ++k) A[k] = K[k] - sigma * M[k];
            std::vector<double> ref = b;
            std::vector<int> ipiv(b.size());
            const int one = 1;
            int info = 0;
            dgesv_(&n, &one, A.data(), &n, ipiv.data(), ref.data(), &n, &info);
            ASSERT_EQ(info, 0);
            for (std::size_t i = 0; i < x.size(); ++i)
                EXPECT_NEAR(x[i], ref[i], 1e-10 * (1.0 + std::abs(ref[i]))) << i;
        }
    }
}

// sigma at an eigenvalue: neither factorization can serve.
TEST(PackedShiftedFactor, ShiftAtAnEigenvalueIsSingular) {
    const int n = 1;
    const std::vector<double> Kp{2.0}, Mp{1.0};
    PackedShiftedFactor factor(n);
    EXPECT_FALSE(factor.factorize(Kp.data(), Mp.data(), 2.0));
}

}  // namespace
