#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "sparse_blas/csrsymv.hpp"
#include "sparse_products.hpp"

namespace {

using nsolverb::platform::mkl_dcsrsymv;
using nsolverb::platform::mkl_zcsrsymv;
using nsolverb::platform::SymmetricProductTeam;
using zcomplex = std::complex<double>;

// An upper-triangle pattern, one-based, as the host stores it.
struct Pattern {
    int n = 0;
    std::vector<int> ia, ja;
};

struct PatternCase {
    std::string name;
    int n;
    double density;               // chance of each strictly upper entry
    bool diagonal;                // store the diagonal
    std::vector<int> empty_rows;  // zero-based rows that store nothing
    bool diagonal_last;           // the diagonal after the row's other entries
};

Pattern make_pattern(const PatternCase& c, std::mt19937& rng) {
    std::bernoulli_distribution pick(c.density);
    Pattern p;
    p.n = c.n;
    p.ia.push_back(1);
    for (int i = 0; i < c.n; ++i) {
        const bool empty =
            std::find(c.empty_rows.begin(), c.empty_rows.end(), i) != c.empty_rows.end();
        if (!empty) {
            if (c.diagonal && !c.diagonal_last) p.ja.push_back(i + 1);
            for (int j = i + 1; j < c.n; ++j)
                if (pick(rng)) p.ja.push_back(j + 1);
            if (c.diagonal && c.diagonal_last) p.ja.push_back(i + 1);
        }
        p.ia.push_back(static_cast<int>(p.ja.size()) + 1);
    }
    return p;
}

// y = A x with A the full symmetric matrix that the upper triangle describes, dense.
template <class T>
std::vector<T> dense_product(const Pattern& p, const std::vector<T>& a, const std::vector<T>& x) {
    const std::size_t n = static_cast<std::size_t>(p.n);
    const auto A = nsolverb::test::dense_symmetric(p.n, p.ia, p.ja, a);  // column-major
    std::vector<T> y(n, T{});
    for (std::size_t j = 0; j < n; ++j)
        for (std::size_t i = 0; i < n; ++i) y[i] += A[i + j * n] * x[j];
    return y;
}

const std::vector<PatternCase> kCases = {
    {"random", 60, 0.15, true, {}, false},
    {"diagonal_after_the_row", 41, 0.2, true, {}, true},
    {"empty_rows_first_middle_last", 37, 0.2, true, {0, 17, 18, 36}, false},
    {"some_rows_without_diagonal", 30, 0.3, false, {}, false},
    {"diagonal_only", 25, 0.0, true, {}, false},
    {"order_one", 1, 0.0, true, {}, false},
    {"nothing_stored", 5, 0.0, false, {}, false},
};

// The largest |u(i) - v(i)|; a NaN anywhere (a value never written) counts as infinite.
template <class T>
double max_abs_diff(const std::vector<T>& u, const std::vector<T>& v) {
    double d = 0;
    for (std::size_t i = 0; i < u.size(); ++i) {
        const double e = std::abs(u[i] - v[i]);
        d = std::isnan(e) ? std::numeric_limits<double>::infinity() : std::max(d, e);
    }
    return d;
}

void product(const Pattern& p, const std::vector<double>& a, const std::vector<double>& x,
             std::vector<double>& y) {
    const char uplo = 'U';
    mkl_dcsrsymv(&uplo, &p.n, a.data(), p.ia.data(), p.ja.data(), x.data(), y.data());
}

void product(const Pattern& p, const std::vector<zcomplex>& a, const std::vector<zcomplex>& x,
             std::vector<zcomplex>& y) {
    const char uplo = 'U';
    mkl_zcsrsymv(&uplo, &p.n, a.data(), p.ia.data(), p.ja.data(), x.data(), y.data());
}

// Every pattern of the table, random values: the product equals the dense product of the full
// matrix, every value of y is written (y starts as NaN) and x is left as it was. The vectors
// have exact sizes, so a read or write past one of them shows under the sanitizer.
template <class T, class Draw>
void check_against_dense(unsigned seed, Draw draw) {
    std::mt19937 rng(seed);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const Pattern p = make_pattern(c, rng);
        std::vector<T> a(p.ja.size()), x(static_cast<std::size_t>(p.n));
        for (auto& v : a) v = draw(rng);
        for (auto& v : x) v = draw(rng);
        const auto x0 = x;
        std::vector<T> y(x.size(), T(std::numeric_limits<double>::quiet_NaN()));
        product(p, a, x, y);
        EXPECT_LE(max_abs_diff(y, dense_product(p, a, x)), 1e-13);
        EXPECT_EQ(x, x0);
    }
}

TEST(SymmetricCsrProduct, RealMatchesTheDenseProductOfTheFullMatrix) {
    check_against_dense<double>(7, [](std::mt19937& rng) {
        return std::uniform_real_distribution<double>(-1.0, 1.0)(rng);
    });
}

// The mirror entry of a(i,j) is a(i,j) itself, not its conjugate.
TEST(SymmetricCsrProduct, ComplexIsSymmetricNotHermitian) {
    check_against_dense<zcomplex>(11, [](std::mt19937& rng) {
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        const double re = u(rng);
        return zcomplex(re, u(rng));
    });
}

// A matrix large enough for the team: a band with entries far beyond it (mirror images that
// land in other threads' rows), rows without a diagonal and empty rows. Every team size gives
// the one-thread product to rounding, writes every value of y, leaves x as it was, and gives
// the same bits again on the next product (its spill vectors are zero once more).
TEST(SymmetricCsrProduct, OnATeamAsOnOneThreadForEveryTeamSize) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::uniform_int_distribution<int> far(0, 199999);
    Pattern p;
    p.n = 200000;
    p.ia.push_back(1);
    for (int i = 0; i < p.n; ++i) {
        if (i % 997 != 5) {
            if (i % 13 != 0) p.ja.push_back(i + 1);
            for (int j = i + 1; j < std::min(p.n, i + 20); ++j) p.ja.push_back(j + 1);
            const int j = far(rng);
            if (j > i + 20) p.ja.push_back(j + 1);
        }
        p.ia.push_back(static_cast<int>(p.ja.size()) + 1);
    }
    // enough entries for 16 threads
    ASSERT_GE(static_cast<int>(p.ja.size()), 16 * SymmetricProductTeam::kEntriesPerThread);
    std::vector<double> a(p.ja.size()), x(static_cast<std::size_t>(p.n));
    for (auto& v : a) v = u(rng);
    for (auto& v : x) v = u(rng);
    const auto x0 = x;
    std::vector<double> one(x.size());
    product(p, a, x, one);
    for (int threads : {2, 3, 7, 16}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        SymmetricProductTeam team(p.n, threads);
        std::vector<double> y(x.size(), std::numeric_limits<double>::quiet_NaN()), again = y;
        team.multiply(p.n, a.data(), p.ia.data(), p.ja.data(), x.data(), y.data());
        EXPECT_LE(max_abs_diff(y, one), 1e-13);
        EXPECT_EQ(x, x0);
        team.multiply(p.n, a.data(), p.ia.data(), p.ja.data(), x.data(), again.data());
        EXPECT_EQ(again, y);
    }
}

TEST(SymmetricCsrProduct, DiagonalOnlyScalesEachValue) {
    const int n = 4;
    const std::vector<int> ia{1, 2, 3, 4, 5}, ja{1, 2, 3, 4};
    const std::vector<double> a{2.0, -1.0, 0.5, 3.0}, x{1.0, 2.0, 4.0, -1.0};
    std::vector<double> y(4, 99.0);
    const char uplo = 'U';
    mkl_dcsrsymv(&uplo, &n, a.data(), ia.data(), ja.data(), x.data(), y.data());
    EXPECT_EQ(y, (std::vector<double>{2.0, -2.0, 2.0, -3.0}));
}

TEST(SymmetricCsrProduct, RepeatedEntriesAddUp) {
    // (1,2) stored twice and the diagonal of row 2 twice: a host's duplicate entries sum
    const int n = 2;
    const std::vector<int> ia{1, 4, 6}, ja{1, 2, 2, 2, 2};
    const std::vector<double> a{1.0, 2.0, 3.0, 4.0, 5.0}, x{1.0, 10.0};
    std::vector<double> y(2);
    const char uplo = 'U';
    mkl_dcsrsymv(&uplo, &n, a.data(), ia.data(), ja.data(), x.data(), y.data());
    // A = [[1, 5], [5, 9]]
    EXPECT_EQ(y, (std::vector<double>{51.0, 95.0}));
}

}  // namespace
