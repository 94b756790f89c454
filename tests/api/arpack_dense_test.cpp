#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "matrices.hpp"
#include "nsolverb.h"

namespace {

using Vec = std::vector<double>;
using nsolverb::test::dense_from_packed;
using nsolverb::test::dense_pencil_residual;
using nsolverb::test::fe1d_eigenvalue;
using nsolverb::test::fe1d_packed_K;
using nsolverb::test::fe1d_packed_M;

constexpr double kUntouched = -777.0;

// y = A x for a dense column-major A
Vec multiply(int n, const Vec& A, const double* x) {
    const std::size_t N = static_cast<std::size_t>(n);
    Vec y(N, 0.0);
    for (std::size_t j = 0; j < N; ++j)
        for (std::size_t i = 0; i < N; ++i) y[i] += A[i + j * N] * x[j];
    return y;
}

struct ShiftCase {
    const char* name;
    double sigma;
};
void PrintTo(const ShiftCase& c, std::ostream* os) { *os << c.name; }

class DenseShiftInvert : public ::testing::TestWithParam<ShiftCase> {};

// The 1D finite-element pencil, whose spectrum is known in closed form. A shift below the
// spectrum leaves K - sigma M positive definite; a shift inside it makes the shifted matrix
// indefinite, which the call must still factorize and solve with.
TEST_P(DenseShiftInvert, FindsTheEigenpairsNearestTheShift) {
    const int n = 120, nev = 6, ncv = 20;
    const double sigma = GetParam().sigma;
    const Vec Kp = fe1d_packed_K(n), Mp = fe1d_packed_M(n);
    Vec Kp_in = Kp, Mp_in = Mp;
    Vec d(nev, kUntouched), z(static_cast<std::size_t>(n) * nev, kUntouched);
    int info = 12345;  // never read
    SolveARPACKRealDense(&nev, &n, Mp_in.data(), Kp_in.data(), &info, &ncv, &sigma, d.data(),
                         z.data());
    ASSERT_EQ(info, 0);
    EXPECT_EQ(Kp_in, Kp);
    EXPECT_EQ(Mp_in, Mp);

    // the nev closed-form eigenvalues nearest sigma, ascending
    Vec exact(n);
    for (int k = 1; k <= n; ++k) exact[static_cast<std::size_t>(k - 1)] = fe1d_eigenvalue(n, k);
    std::sort(exact.begin(), exact.end(),
              [&](double a, double b) { return std::abs(a - sigma) < std::abs(b - sigma); });
    exact.resize(nev);
    std::sort(exact.begin(), exact.end());
    Vec got = d;
    std::sort(got.begin(), got.end());
    for (int j = 0; j < nev; ++j)
        EXPECT_NEAR(got[j], exact[j], 1e-9 * exact[j]) << "eigenvalue " << j;

    const Vec K = dense_from_packed(n, Kp), M = dense_from_packed(n, Mp);
    for (int j = 0; j < nev; ++j) {
        const double* zj = z.data() + static_cast<std::size_t>(j) * n;
        EXPECT_LT(dense_pencil_residual(n, K, M, zj, d[j]), 1e-10) << "pair " << j;
        for (int i = 0; i <= j; ++i) {
            const Vec mz = multiply(n, M, z.data() + static_cast<std::size_t>(i) * n);
            const double zmz = std::inner_product(mz.begin(), mz.end(), zj, 0.0);
            EXPECT_NEAR(zmz, i == j ? 1.0 : 0.0, 1e-9) << "M-inner product " << i << "," << j;
        }
    }
}

// lambda_1 ~ 9.87, lambda_10 ~ 987, lambda_11 ~ 1195 for n = 120
INSTANTIATE_TEST_SUITE_P(Shifts, DenseShiftInvert,
                         ::testing::Values(ShiftCase{"zero", 0.0},
                                           ShiftCase{"below_the_spectrum", -50.0},
                                           ShiftCase{"inside_the_spectrum", 1100.0}),
                         [](const auto& p) { return std::string(p.param.name); });

// Sizes that ARPACK refuses still allocate; dsaupd's status reaches the host and no eigenpair
// is written.
TEST(SolveARPACKRealDense, BasisSizesThatArpackRefusesLeaveDAndZUntouched) {
    const int n = 10;
    const Vec Kp = fe1d_packed_K(n), Mp = fe1d_packed_M(n);
    struct Case {
        int nev, ncv;
    };
    for (const Case c : {Case{4, 4}, Case{4, 3}, Case{3, 11}}) {
        Vec Kp_in = Kp, Mp_in = Mp;
        Vec d(4, kUntouched), z(static_cast<std::size_t>(n) * 4, kUntouched);
        const double sigma = 0.0;
        int info = 0;
        SolveARPACKRealDense(&c.nev, &n, Mp_in.data(), Kp_in.data(), &info, &c.ncv, &sigma,
                             d.data(), z.data());
        EXPECT_EQ(info, -3) << "nev " << c.nev << " ncv " << c.ncv;
        EXPECT_EQ(d, Vec(4, kUntouched));
        EXPECT_EQ(z, Vec(z.size(), kUntouched));
        EXPECT_EQ(Kp_in, Kp);
        EXPECT_EQ(Mp_in, Mp);
    }
}

// sigma = 2 is an eigenvalue of diag(1, 2, 3, 4) x = lambda x: K - sigma M is singular, so
// neither factorization can serve a solve.
TEST(SolveARPACKRealDense, ShiftAtAnEigenvalueIsReportedWithoutIterating) {
    const int n = 4, nev = 1, ncv = 3;
    // packed upper triangles, column by column
    const Vec Kp{1, 0, 2, 0, 0, 3, 0, 0, 0, 4};
    const Vec Mp{1, 0, 1, 0, 0, 1, 0, 0, 0, 1};
    Vec Kp_in = Kp, Mp_in = Mp;
    Vec d(1, kUntouched), z(4, kUntouched);
    const double sigma = 2.0;
    int info = 0;
    SolveARPACKRealDense(&nev, &n, Mp_in.data(), Kp_in.data(), &info, &ncv, &sigma, d.data(),
                         z.data());
    EXPECT_EQ(info, NSOLVERB_SHIFTED_MATRIX_SINGULAR);
    EXPECT_EQ(d, Vec(1, kUntouched));
    EXPECT_EQ(z, Vec(4, kUntouched));
    EXPECT_EQ(Kp_in, Kp);
    EXPECT_EQ(Mp_in, Mp);

    // a shift next to it is fine: the eigenvalue 2 comes back exactly
    const double near = 2.1;
    SolveARPACKRealDense(&nev, &n, Mp_in.data(), Kp_in.data(), &info, &ncv, &near, d.data(),
                         z.data());
    EXPECT_EQ(info, 0);
    EXPECT_NEAR(d[0], 2.0, 1e-12);
    EXPECT_NEAR(std::abs(z[1]), 1.0, 1e-12);
}

// A negative order, or one whose packed length n(n+1)/2 passes 32 bits: an allocation failure,
// before the packed matrices are read; nothing else of the host's is written.
TEST(SolveARPACKRealDense, SizesOutOfRangeAreAllocationFailures) {
    for (const int n : {-3, 65536}) {
        const int nev = 1, ncv = 2;
        Vec Kp{1.0}, Mp{1.0}, d{kUntouched}, z{kUntouched};
        const double sigma = 0.0;
        int info = 0;
        SolveARPACKRealDense(&nev, &n, Mp.data(), Kp.data(), &info, &ncv, &sigma, d.data(),
                             z.data());
        EXPECT_EQ(info, NSOLVERB_ALLOCATION_FAILURE) << "n " << n;
        EXPECT_EQ(d, Vec{kUntouched});
        EXPECT_EQ(z, Vec{kUntouched});
    }
}

}  // namespace
