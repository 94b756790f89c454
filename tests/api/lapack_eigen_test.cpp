// SolveLAPACKReal and NIVUeigencomplex, one set of tests over both: the same driver for
// real symmetric and complex Hermitian packed pencils.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <type_traits>
#include <vector>

#include "nsolverb.h"
#include "reference_lapack.hpp"

namespace {

using cplx = std::complex<double>;

// Lets the templates below call conj for both scalar types. std::conj of a double returns a
// complex number, which could not be stored back into a double.
double conj(double x) { return x; }
cplx conj(cplx x) { return std::conj(x); }

template <class T>
T random_value(std::mt19937& rng);
template <>
double random_value<double>(std::mt19937& rng) {
    return std::uniform_real_distribution<double>(-1.0, 1.0)(rng);
}
template <>
cplx random_value<cplx>(std::mt19937& rng) {
    // The braces of the return fix the order of evaluation: the real part is drawn first, then the
    // imaginary part, so a seed gives one sequence.
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    return {u(rng), u(rng)};
}

// A Hermitian (symmetric) A and a positive definite B = C^H C + I, full column-major.
template <class T>
struct Pencil {
    // Must stay declared before A and B: members are initialized in declaration order, and the
    // initializers of A and B call size(), which reads n.
    int n;
    std::vector<T> A, B;

    explicit Pencil(int order, unsigned seed) : n(order), A(size()), B(size()) {
        std::mt19937 rng(seed);
        const std::size_t N = static_cast<std::size_t>(n);
        for (std::size_t j = 0; j < N; ++j) {
            for (std::size_t i = 0; i <= j; ++i) {
                // The diagonal is drawn as a real number, as a Hermitian matrix requires. Only i
                // <= j is drawn; the mirrored entry gets the conjugate.
                const T v = i == j ? T(random_value<double>(rng)) : random_value<T>(rng);
                A[i + j * N] = v;
                A[j + i * N] = conj(v);
            }
        }
        std::vector<T> C(size());
        for (auto& c : C) c = random_value<T>(rng);
        for (std::size_t j = 0; j < N; ++j)
            for (std::size_t i = 0; i < N; ++i) {
                // Starting the sum from the identity keeps every eigenvalue of B at 1 or more up
                // to rounding, so its Cholesky factorization exists whatever C was drawn.
                T s = i == j ? T(1.0) : T(0.0);
                for (std::size_t k = 0; k < N; ++k) s += conj(C[k + i * N]) * C[k + j * N];
                B[i + j * N] = s;
            }
    }
    std::size_t size() const { return static_cast<std::size_t>(n) * static_cast<std::size_t>(n); }

    // upper triangle packed column by column
    static std::vector<T> packed(int n, const std::vector<T>& full) {
        // For n = 3 the order is (0,0), (0,1), (1,1), (0,2), (1,2), (2,2): n (n + 1) / 2 = 6
        // values. expect_bp_as_documented unpacks in the same order.
        std::vector<T> p;
        const std::size_t N = static_cast<std::size_t>(n);
        for (std::size_t j = 0; j < N; ++j)
            for (std::size_t i = 0; i <= j; ++i) p.push_back(full[i + j * N]);
        return p;
    }
    std::vector<T> AP() const { return packed(n, A); }
    std::vector<T> BP() const { return packed(n, B); }
};

// Eigenvalues of A x = lambda B x in ascending order, from LAPACK's full-storage driver instead of
// the packed one under test. A and B are taken by value because dsygv overwrites both.
std::vector<double> reference_eigenvalues(int n, std::vector<double> A, std::vector<double> B) {
    std::vector<double> w(static_cast<std::size_t>(n));
    const int itype = 1, lwork = 64 * n;
    std::vector<double> work(static_cast<std::size_t>(lwork));
    int info = 0;
    // The trailing 1, 1 are the hidden lengths of the two character arguments in the Fortran
    // calling convention.
    dsygv_(&itype, "N", "U", &n, A.data(), &n, B.data(), &n, w.data(), work.data(), &lwork, &info,
           1, 1);
    EXPECT_EQ(info, 0);
    return w;
}

// Complex counterpart, chosen by overload on the element type; zhegv also needs a real workspace,
// of at least 3 n - 2 values.
std::vector<double> reference_eigenvalues(int n, std::vector<cplx> A, std::vector<cplx> B) {
    std::vector<double> w(static_cast<std::size_t>(n)), rwork(static_cast<std::size_t>(3 * n));
    const int itype = 1, lwork = 64 * n;
    std::vector<cplx> work(static_cast<std::size_t>(lwork));
    int info = 0;
    zhegv_(&itype, "N", "U", &n, A.data(), &n, B.data(), &n, w.data(), work.data(), &lwork,
           rwork.data(), &info, 1, 1);
    EXPECT_EQ(info, 0);
    return w;
}

void call(const int* n, double* AP, double* BP, const int* il, const int* iu, double* w, double* z,
          int* info) {
    SolveLAPACKReal(n, AP, BP, il, iu, w, z, info);
}
// Both overloads take the same argument list, so a typed test has one call expression for either
// driver. The casts reuse the caller's storage and rely on NSolverBComplex being laid out as
// std::complex<double>, two consecutive doubles.
void call(const int* n, cplx* AP, cplx* BP, const int* il, const int* iu, double* w, cplx* z,
          int* info) {
    NIVUeigencomplex(n, reinterpret_cast<NSolverBComplex*>(AP),
                     reinterpret_cast<NSolverBComplex*>(BP), il, iu, w,
                     reinterpret_cast<NSolverBComplex*>(z), info);
}

// What the host gets back in BP: B itself from the real driver, the upper Cholesky factor U of
// B = U^H U from the complex one.
void expect_bp_as_documented(int n, const std::vector<double>& B, const std::vector<double>& BP) {
    EXPECT_EQ(BP, Pencil<double>::packed(n, B));  // value for value
}
void expect_bp_as_documented(int n, const std::vector<cplx>& B, const std::vector<cplx>& BP) {
    const std::size_t N = static_cast<std::size_t>(n);
    // Entries below the diagonal stay zero, so the full product over l further down equals U^H U
    // without special bounds.
    std::vector<cplx> U(N * N, 0.0);
    std::size_t k = 0;
    for (std::size_t j = 0; j < N; ++j)
        for (std::size_t i = 0; i <= j; ++i) U[i + j * N] = BP[k++];
    double worst = 0.0;
    for (std::size_t j = 0; j < N; ++j)
        for (std::size_t i = 0; i < N; ++i) {
            cplx s = 0.0;
            for (std::size_t l = 0; l < N; ++l) s += std::conj(U[l + i * N]) * U[l + j * N];
            worst = std::max(worst, std::abs(s - B[i + j * N]));
        }
    // The bound grows with the order: 4e-11 for n = 40, 5e-12 for n = 5.
    EXPECT_LT(worst, 1e-12 * static_cast<double>(n)) << "BP is not the Cholesky factor of B";
}

template <class T>
class PackedGeneralized : public ::testing::Test {};
using Scalars = ::testing::Types<double, cplx>;
// Each TYPED_TEST below is instantiated twice, once with T = double and once with T = cplx.
TYPED_TEST_SUITE(PackedGeneralized, Scalars);

// Fill value for output arrays; an entry that still equals it exactly counts as not written.
constexpr double kUntouched = -777.0;

TYPED_TEST(PackedGeneralized, SelectsEigenpairsByIndexWithBOrthonormalVectors) {
    using T = TypeParam;
    const int n = 40;
    const Pencil<T> p(n, 11);
    const std::vector<double> exact = reference_eigenvalues(n, p.A, p.B);
    struct Range {
        int il, iu;
    };
    // The whole spectrum, a single inner index, the last index alone and an inner block: 40, 1, 1
    // and 9 eigenpairs.
    for (const Range r : {Range{1, n}, Range{7, 7}, Range{n, n}, Range{4, 12}}) {
        SCOPED_TRACE(testing::Message() << "il " << r.il << " iu " << r.iu);
        const int count = r.iu - r.il + 1;
        // Packed afresh for each range, since the call works in both arrays and leaves them
        // changed.
        std::vector<T> AP = p.AP(), BP = p.BP();
        std::vector<double> w(static_cast<std::size_t>(n), kUntouched);
        std::vector<T> z(static_cast<std::size_t>(n * count), T(kUntouched));
        int info = 4711;  // never read
        call(&n, AP.data(), BP.data(), &r.il, &r.iu, w.data(), z.data(), &info);
        ASSERT_EQ(info, 0);
        expect_bp_as_documented(n, p.B, BP);
        const std::size_t N = static_cast<std::size_t>(n);
        for (int j = 0; j < count; ++j) {
            const double lambda = w[static_cast<std::size_t>(j)];
            // Results start at index il, counted from 1: for il = 4, w[0] is compared with
            // exact[3]. The 1 + |lambda| makes the tolerance absolute near zero and relative for
            // large eigenvalues.
            EXPECT_NEAR(lambda, exact[static_cast<std::size_t>(r.il - 1 + j)],
                        1e-11 * (1.0 + std::abs(lambda)));
            const T* zj = z.data() + static_cast<std::size_t>(j) * N;
            // ||A z - lambda B z|| and (Z^H B Z)(i, j)
            double r2 = 0.0;
            for (std::size_t i = 0; i < N; ++i) {
                T s = 0.0;
                for (std::size_t k = 0; k < N; ++k)
                    s += (p.A[i + k * N] - lambda * p.B[i + k * N]) * zj[k];
                // std::norm is the squared magnitude, for real and complex values alike, so the
                // square root of the sum is the 2-norm.
                r2 += std::norm(s);
            }
            EXPECT_LT(std::sqrt(r2), 1e-10) << "pair " << j;
            // Every pair (i, j) is checked, so this covers both the scaling z^H B z = 1 and the
            // orthogonality between different vectors.
            for (int i = 0; i < count; ++i) {
                const T* zi = z.data() + static_cast<std::size_t>(i) * N;
                T s = 0.0;
                for (std::size_t a = 0; a < N; ++a)
                    for (std::size_t b = 0; b < N; ++b) s += conj(zi[a]) * p.B[a + b * N] * zj[b];
                EXPECT_LT(std::abs(s - T(i == j ? 1.0 : 0.0)), 1e-11)
                    << "Z^H B Z " << i << "," << j;
            }
        }
        // only the first iu - il + 1 entries of w are results
        for (std::size_t j = static_cast<std::size_t>(count); j < N; ++j)
            EXPECT_EQ(w[j], kUntouched);
    }
}

// Ranges that the routine's first check refuses: nothing but info is written.
TYPED_TEST(PackedGeneralized, RefusedRangesWriteNothingButInfo) {
    using T = TypeParam;
    const int n = 6;
    const Pencil<T> p(n, 3);
    struct Case {
        int n, il, iu, info;
    };
    // The codes match argument numbers of LAPACK's dspgvx and zhpgvx: il is the 10th, iu the 11th,
    // ldz the 16th. With n = 0, il = 1, iu = 0 the index range is accepted and the zero leading
    // dimension is refused; with il = 0 the index error is reported first.
    for (const Case c : {Case{n, 4, 3, -11}, Case{n, 1, n + 1, -11}, Case{n, 0, 2, -10},
                         Case{0, 1, 0, -16}, Case{0, 0, 0, -10}}) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << " il " << c.il << " iu " << c.iu);
        std::vector<T> AP = p.AP(), BP = p.BP();
        std::vector<double> w(static_cast<std::size_t>(n), kUntouched);
        std::vector<T> z(static_cast<std::size_t>(n * n), T(kUntouched));
        int info = 0;
        call(&c.n, AP.data(), BP.data(), &c.il, &c.iu, w.data(), z.data(), &info);
        EXPECT_EQ(info, c.info);
        EXPECT_EQ(AP, p.AP());
        EXPECT_EQ(BP, p.BP());
        EXPECT_EQ(w, std::vector<double>(w.size(), kUntouched));
        EXPECT_EQ(z, std::vector<T>(z.size(), T(kUntouched)));
    }
}

// il > n with iu = n passes the first check; the routine refuses it later, after it has worked
// in AP and BP. No eigenvector may be transformed back: z holds no column for this range.
TYPED_TEST(PackedGeneralized, IndexBeyondTheOrderIsRefusedWithoutWritingEigenvectors) {
    using T = TypeParam;
    // Here il = 6 and iu = 5, so iu - il + 1 = 0. The first check compares iu with the smaller of
    // n and il, which is 5, and lets the range through.
    const int n = 5, il = n + 1, iu = n;
    const Pencil<T> p(n, 5);
    std::vector<T> AP = p.AP(), BP = p.BP();
    std::vector<double> w(static_cast<std::size_t>(n), kUntouched);
    std::vector<T> z(1, T(kUntouched));  // n * (iu - il + 1) = 0 values, and a sentinel
    int info = 0;
    call(&n, AP.data(), BP.data(), &il, &iu, w.data(), z.data(), &info);
    EXPECT_EQ(info, -8);
    // Even on this failing path BP follows the success rule: B again from the real driver, its
    // Cholesky factor from the complex one. AP is not compared.
    expect_bp_as_documented(n, p.B, BP);
    EXPECT_EQ(w, std::vector<double>(w.size(), kUntouched));
    EXPECT_EQ(z[0], T(kUntouched));
}

TYPED_TEST(PackedGeneralized, BNotPositiveDefiniteReportsTheMinor) {
    using T = TypeParam;
    const int n = 6, il = 1, iu = 3;
    Pencil<T> p(n, 9);
    // Changed before BP() packs the matrix, so the driver sees it. The first Cholesky pivot would
    // need the square root of -1.
    p.B[0] = T(-1.0);  // leading minor of order 1
    std::vector<T> AP = p.AP(), BP = p.BP();
    std::vector<double> w(static_cast<std::size_t>(n), kUntouched);
    std::vector<T> z(static_cast<std::size_t>(n * 3), T(kUntouched));
    int info = 0;
    call(&n, AP.data(), BP.data(), &il, &iu, w.data(), z.data(), &info);
    // LAPACK adds the order of the failing minor to n, which keeps it apart from convergence
    // failures, reported as 1 to n. Here that is 6 + 1 = 7.
    EXPECT_EQ(info, n + 1);
    EXPECT_EQ(AP, p.AP());
    EXPECT_EQ(w, std::vector<double>(w.size(), kUntouched));
    EXPECT_EQ(z, std::vector<T>(z.size(), T(kUntouched)));
    // BP is compared only for the real driver; for the complex one the test makes no statement
    // about it.
    if constexpr (std::is_same_v<T, double>) {
        EXPECT_EQ(BP, p.BP());
    }
}

TYPED_TEST(PackedGeneralized, NegativeOrderIsAnAllocationFailure) {
    using T = TypeParam;
    const int n = -2, il = 1, iu = 1;
    // One sentinel in each array: a write to the first element would show, and no pencil is built
    // because its sizes would make no sense for n = -2.
    std::vector<T> AP(1, T(kUntouched)), BP(1, T(kUntouched)), z(1, T(kUntouched));
    std::vector<double> w(1, kUntouched);
    int info = 0;
    call(&n, AP.data(), BP.data(), &il, &iu, w.data(), z.data(), &info);
    EXPECT_EQ(info, NSOLVERB_ALLOCATION_FAILURE);
    EXPECT_EQ(AP[0], T(kUntouched));
    EXPECT_EQ(BP[0], T(kUntouched));
    EXPECT_EQ(z[0], T(kUntouched));
    EXPECT_EQ(w[0], kUntouched);
}

}  // namespace
