#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "matrices.hpp"
#include "nsolverb.h"
#include "reference_lapack.hpp"
#include "sparse_products.hpp"

namespace {

using cplx = std::complex<double>;
using CVec = std::vector<cplx>;
using nsolverb::test::dense_symmetric;
using nsolverb::test::upper_symmetric_multiply;

const cplx kUntouched{-777.0, 555.0};
constexpr double kUntouchedReal = -777.0;

// A complex symmetric pencil in the host's storage: upper triangles on one pattern.
using ComplexPencil = nsolverb::models::SymmetricPencilOf<cplx>;

// Band pencil: K = 1D finite-element stiffness plus a random complex symmetric band
// (complex entries off the diagonal, so K is neither real nor Hermitian); M = the real 1D
// finite-element mass, stored on K's pattern (zeros beyond its tridiagonal).
ComplexPencil band_pencil(int n, int bandwidth, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    const double h = 1.0 / (n + 1);
    ComplexPencil p;
    p.n = n;
    p.ia.push_back(1);
    for (int i = 0; i < n; ++i) {
        for (int j = i; j < std::min(n, i + bandwidth + 1); ++j) {
            p.ja.push_back(j + 1);
            const double k = j == i ? 2.0 / h : j == i + 1 ? -1.0 / h : 0.0;
            const double m = j == i ? 4.0 * h / 6.0 : j == i + 1 ? h / 6.0 : 0.0;
            p.K.push_back(k + 0.3 / h * cplx(u(rng), u(rng)));
            p.M.emplace_back(m, 0.0);
        }
        p.ia.push_back(static_cast<int>(p.ja.size()) + 1);
    }
    return p;
}

// The host's view of complex arrays
const NSolverBComplex* host(const cplx* v) { return reinterpret_cast<const NSolverBComplex*>(v); }
NSolverBComplex* host(cplx* v) { return reinterpret_cast<NSolverBComplex*>(v); }

struct Result {
    int info = 4711, error = 4711;
    std::vector<double> d;
    CVec z;
};

Result solve(const ComplexPencil& p, int nev, int ncv, cplx sigma) {
    Result r;
    r.d.assign(static_cast<std::size_t>(std::max(nev, 1)), kUntouchedReal);
    r.z.assign(static_cast<std::size_t>(std::max(p.n, 1)) * r.d.size(), kUntouched);
    SolveARPACKComplex(&nev, &p.n, host(p.M.data()), p.ia.data(), p.ja.data(), host(p.K.data()),
                       p.ia.data(), p.ja.data(), &r.info, &r.error, &ncv, host(&sigma), r.d.data(),
                       host(r.z.data()));
    return r;
}

void expect_untouched(const Result& r) {
    EXPECT_EQ(r.d, std::vector<double>(r.d.size(), kUntouchedReal));
    EXPECT_EQ(r.z, CVec(r.z.size(), kUntouched));
}

cplx unconjugated_dot(const CVec& a, const cplx* b) {
    cplx s = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
    return s;
}

// For each returned vector: the Rayleigh quotient z^T K z / z^T M z (the eigenvalue of a
// complex symmetric pencil's eigenvector), checked by its residual and against d.
CVec checked_eigenvalues(const ComplexPencil& p, const Result& r, int nev) {
    CVec lambda;
    for (int j = 0; j < nev; ++j) {
        const cplx* zj = r.z.data() + static_cast<std::size_t>(j) * p.n;
        const CVec kz = upper_symmetric_multiply(p.n, p.ia, p.ja, p.K, zj);
        const CVec mz = upper_symmetric_multiply(p.n, p.ia, p.ja, p.M, zj);
        const cplx l = unconjugated_dot(kz, zj) / unconjugated_dot(mz, zj);
        double res = 0.0, kn = 0.0, mn = 0.0;
        for (std::size_t i = 0; i < kz.size(); ++i) {
            res += std::norm(kz[i] - l * mz[i]);
            kn += std::norm(kz[i]);
            mn += std::norm(mz[i]);
        }
        EXPECT_LT(std::sqrt(res) / (std::sqrt(kn) + std::abs(l) * std::sqrt(mn)), 1e-10)
            << "pair " << j;
        EXPECT_NEAR(r.d[static_cast<std::size_t>(j)], l.real(), 1e-9 * std::abs(l))
            << "d holds the real part of eigenvalue " << j;
        lambda.push_back(l);
    }
    return lambda;
}

// K and M with complex off-diagonal entries and a complex shift: the returned eigenpairs are
// those of the complex symmetric pencil that the stored triangles describe (not of the
// Hermitian one they would describe if conjugated), compared with a dense QZ solution.
TEST(SolveARPACKComplex, MatchesADenseSolutionOfTheComplexSymmetricPencil) {
    const int n = 80, nev = 5, ncv = 20;
    const ComplexPencil p = band_pencil(n, 2, 17);
    const cplx sigma(40.0, 15.0);
    const Result r = solve(p, nev, ncv, sigma);
    ASSERT_EQ(r.info, 0);
    ASSERT_EQ(r.error, 0);
    const CVec lambda = checked_eigenvalues(p, r, nev);

    // reference: every eigenvalue alpha/beta of the dense pencil by zggev
    CVec A = dense_symmetric(n, p.ia, p.ja, p.K), B = dense_symmetric(n, p.ia, p.ja, p.M);
    CVec alpha(n), beta(n), work(static_cast<std::size_t>(8 * n));
    std::vector<double> rwork(static_cast<std::size_t>(8 * n));
    cplx dummy;
    const int one = 1, lwork = 8 * n;
    int info = 0;
    zggev_("N", "N", &n, A.data(), &n, B.data(), &n, alpha.data(), beta.data(), &dummy, &one,
           &dummy, &one, work.data(), &lwork, rwork.data(), &info, 1, 1);
    ASSERT_EQ(info, 0);
    CVec exact;
    for (std::size_t i = 0; i < alpha.size(); ++i) exact.push_back(alpha[i] / beta[i]);
    // the nev eigenvalues whose 1/(lambda - sigma) has the largest real part
    std::sort(exact.begin(), exact.end(), [&](cplx a, cplx b) {
        return (1.0 / (a - sigma)).real() > (1.0 / (b - sigma)).real();
    });
    exact.resize(nev);
    for (const cplx e : exact) {
        double nearest = 1e300;
        for (const cplx l : lambda) nearest = std::min(nearest, std::abs(l - e));
        EXPECT_LT(nearest, 1e-8 * std::abs(e)) << "eigenvalue " << e << " not returned";
        EXPECT_GT(std::abs(e.imag()), 1e-3 * std::abs(e)) << "the fixture needs complex ones";
    }
}

// All-real data: the real symmetric 1D finite-element pencil, whose eigenvalues are known.
TEST(SolveARPACKComplex, RealDataGivesTheClosedFormSpectrum) {
    const int n = 100, nev = 6, ncv = 20;
    const auto fe = nsolverb::test::fe1d_pencil(n);
    ComplexPencil p;
    p.n = n;
    p.ia = fe.ia;
    p.ja = fe.ja;
    for (const double v : fe.K) p.K.emplace_back(v, 0.0);
    for (const double v : fe.M) p.M.emplace_back(v, 0.0);
    const Result r = solve(p, nev, ncv, cplx(0.0, 0.0));
    ASSERT_EQ(r.info, 0);
    ASSERT_EQ(r.error, 0);
    const CVec lambda = checked_eigenvalues(p, r, nev);
    std::vector<double> got = r.d;
    std::sort(got.begin(), got.end());
    for (int k = 1; k <= nev; ++k) {
        const double exact = nsolverb::test::fe1d_eigenvalue(n, k);
        EXPECT_NEAR(got[static_cast<std::size_t>(k - 1)], exact, 1e-9 * exact);
    }
    for (const cplx l : lambda) EXPECT_LT(std::abs(l.imag()), 1e-9 * std::abs(l));
}

// Basis sizes that ARPACK refuses (n = 1 allows none): the factorization still runs, then
// znaupd reports; error holds the release status and no eigenpair is written.
TEST(SolveARPACKComplex, SizesThatArpackRefusesLeaveDAndZUntouched) {
    struct Case {
        int n, nev, ncv;
    };
    for (const Case c : {Case{1, 1, 1}, Case{1, 1, 2}, Case{10, 4, 4}, Case{10, 3, 11}}) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << " nev " << c.nev << " ncv " << c.ncv);
        const ComplexPencil p = band_pencil(c.n, 1, 3);
        const Result r = solve(p, c.nev, c.ncv, cplx(1.0, 0.5));
        EXPECT_EQ(r.info, -3);
        EXPECT_EQ(r.error, 0);
        expect_untouched(r);
    }
}

// Cases that end at the sparse solver: info 0, error set, no eigenpair written.
TEST(SolveARPACKComplex, SolverFailuresEndTheCallWithInfoZero) {
    // sigma = 2 is an eigenvalue of diag(1, 2, 3): K - sigma M is singular
    ComplexPencil singular;
    singular.n = 3;
    singular.ia = {1, 2, 3, 4};
    singular.ja = {1, 2, 3};
    singular.K = {1.0, 2.0, 3.0};
    singular.M = {1.0, 1.0, 1.0};
    Result r = solve(singular, 1, 2, cplx(2.0, 0.0));
    EXPECT_EQ(r.info, 0);
    EXPECT_NE(r.error, 0);
    expect_untouched(r);

    // row n stores nothing: the shift takes the Kia(n+1) - 1 stored entries (the values are
    // allocated to that length exactly), and the factorization refuses the empty row
    const ComplexPencil empty_last_row{3, {1, 2, 3, 3}, {1, 2}, {1.0, 2.0}, {1.0, 1.0}};
    r = solve(empty_last_row, 1, 2, cplx(0.5, 0.0));
    EXPECT_EQ(r.info, 0);
    EXPECT_NE(r.error, 0);
    expect_untouched(r);

    // n = 0: nothing to read beyond Kia(1); the solver layer's input check answers
    ComplexPencil empty;
    empty.ia = {1};
    r = solve(empty, 1, 2, cplx(0.0, 0.0));
    EXPECT_EQ(r.info, 0);
    EXPECT_EQ(r.error, -1);
    expect_untouched(r);
}

// The pattern that the products read is checked before any product: an index out of range,
// an entry below the diagonal, more entries than K stores, or K's count on another pattern
// (M's values are stored on K's pattern, exactly that many here) is refused as input, though
// K's pattern is sound.
TEST(SolveARPACKComplex, InvalidProductPatternIsRefusedBeforeAnyProduct) {
    const ComplexPencil p = band_pencil(6, 1, 5);
    const ComplexPencil wider = band_pencil(6, 2, 5);
    const CVec M(p.M.begin(), p.M.end());  // exactly K's count of values
    struct Case {
        const char* what;
        std::vector<int> ia, ja;
    };
    std::vector<int> out_of_range = p.ja, below_diagonal = p.ja, other_column = p.ja;
    out_of_range[3] = 7;
    below_diagonal[2] = 1;  // row 2 (one-based), column 1
    other_column[1] = 3;    // row 1 stores (1, 3) where K stores (1, 2): K's count, M elsewhere
    for (const Case& c : {Case{"column beyond n", p.ia, out_of_range},
                          Case{"entry below the diagonal", p.ia, below_diagonal},
                          Case{"more entries than K", wider.ia, wider.ja},
                          Case{"K's count on another pattern", p.ia, other_column}}) {
        SCOPED_TRACE(c.what);
        int nev = 2, ncv = 4, info = 1, error = 1;
        const cplx sigma(0.1, 0.0);
        std::vector<double> d(2, kUntouchedReal);
        CVec z(12, kUntouched);
        SolveARPACKComplex(&nev, &p.n, host(M.data()), c.ia.data(), c.ja.data(), host(p.K.data()),
                           p.ia.data(), p.ja.data(), &info, &error, &ncv, host(&sigma), d.data(),
                           host(z.data()));
        EXPECT_EQ(info, 0);
        EXPECT_EQ(error, -1);
        EXPECT_EQ(d, std::vector<double>(2, kUntouchedReal));
        EXPECT_EQ(z, CVec(12, kUntouched));
    }
}

// A negative order, or an element count n*ncv beyond 32 bits: -100 before anything is read;
// error keeps what the host passed.
TEST(SolveARPACKComplex, SizesOutOfRangeAreAllocationFailures) {
    struct Case {
        int n, ncv;
    };
    for (const Case c : {Case{-1, 4}, Case{-5, 4}, Case{50000, 50000}}) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << " ncv " << c.ncv);
        const int nev = 2;
        std::vector<int> ia{1, 2}, ja{1};
        CVec K{2.0}, M{1.0}, z(1, kUntouched);
        std::vector<double> d(1, kUntouchedReal);
        const cplx sigma(0.0, 0.0);
        int info = 0, error = 4711;
        SolveARPACKComplex(&nev, &c.n, host(M.data()), ia.data(), ja.data(), host(K.data()),
                           ia.data(), ja.data(), &info, &error, &c.ncv, host(&sigma), d.data(),
                           host(z.data()));
        EXPECT_EQ(info, NSOLVERB_ALLOCATION_FAILURE);
        EXPECT_EQ(error, 4711);
        EXPECT_EQ(d[0], kUntouchedReal);
        EXPECT_EQ(z[0], kUntouched);
    }
}

}  // namespace
