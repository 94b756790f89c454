/*
 * Checks that matrixmatrix adds alpha op(A) op(B) to the C it is given, with matrices stored
 * column by column and every scalar passed by pointer. A table of small hand-worked cases, zero
 * and negative sizes included, drives one parameterized test. Two more tests cover repeated calls
 * on one C and a rectangular product compared with a plain triple loop. Each test builds its own
 * arrays, so none depends on another having run.
 */
#include <gtest/gtest.h>

#include <vector>

#include "nsolverb.h"

namespace {

using Matrix = std::vector<double>;

struct ProductCase {
    const char* name;
    int transA, transB, m, n, k;
    double alpha;
    // C goes in with its starting value and expected is what it must hold afterwards: in
    // alpha_scales, 1 + (-2.5)(2)(3) = -14.
    Matrix A, B, C, expected;
};

class DenseProduct : public ::testing::TestWithParam<ProductCase> {};

TEST_P(DenseProduct, AddsAlphaOpAOpBToC) {
    // A copy, because GetParam returns a const reference and the call writes into C.
    ProductCase c = GetParam();
    matrixmatrix(&c.transA, &c.transB, &c.m, &c.n, &c.k, &c.alpha, c.A.data(), c.B.data(),
                 c.C.data());
    // Exact comparison works because the table's products and sums are small numbers that doubles
    // hold without rounding.
    EXPECT_EQ(c.C, c.expected);
}

// One case a line or two, its fields in order.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, DenseProduct,
    ::testing::Values(
        ProductCase{"plain", 0, 0, 2, 2, 2, 1.0, {1, 2, 3, 4}, {1, 0, 0, 1}, {10, 10, 10, 10},
                    {11, 12, 13, 14}},
        // any non-zero switch transposes, negative ones included
        ProductCase{"transA_one", 1, 0, 2, 2, 2, 1.0, {1, 2, 3, 4}, {1, 0, 0, 1},
                    {10, 10, 10, 10}, {11, 13, 12, 14}},
        ProductCase{"transA_minus_one", -1, 0, 2, 2, 2, 1.0, {1, 2, 3, 4}, {1, 0, 0, 1},
                    {10, 10, 10, 10}, {11, 13, 12, 14}},
        ProductCase{"transB_seven", 0, 7, 2, 2, 2, 1.0, {1, 0, 0, 1}, {1, 2, 3, 4},
                    {0, 0, 0, 0}, {1, 3, 2, 4}},
        // A stored with 3 rows, transposed to 2 x 3: leading dimension k
        ProductCase{"rectangular_transposed", 1, 0, 2, 1, 3, 1.0, {1, 2, 3, 4, 5, 6},
                    {1, 1, 1}, {0, 0}, {6, 15}},
        ProductCase{"alpha_zero_keeps_C", 0, 0, 2, 2, 2, 0.0, {1, 2, 3, 4}, {5, 6, 7, 8},
                    {1, 2, 3, 4}, {1, 2, 3, 4}},
        ProductCase{"alpha_scales", 0, 0, 1, 1, 1, -2.5, {2}, {3}, {1}, {-14}},
        // zero sizes leave C unchanged, whether or not dgemm complains about a 0 leading
        // dimension
        ProductCase{"k_zero", 0, 0, 2, 2, 0, 1.0, {0}, {0}, {1, 2, 3, 4}, {1, 2, 3, 4}},
        ProductCase{"k_zero_transposed", 1, 0, 2, 2, 0, 1.0, {0}, {0}, {1, 2, 3, 4},
                    {1, 2, 3, 4}},
        ProductCase{"n_zero_transposed", 0, 1, 2, 0, 2, 1.0, {1, 2, 3, 4}, {0}, {5, 6},
                    {5, 6}},
        ProductCase{"negative_m", 0, 0, -1, 2, 2, 1.0, {1, 2, 3, 4}, {1, 2, 3, 4},
                    {9, 9, 9, 9}, {9, 9, 9, 9}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });
// clang-format on

TEST(DenseProductAccumulates, TwoCallsAddTheProductTwice) {
    const int t = 0, two = 2;
    const double alpha = 1.0;
    const Matrix A{1, 2, 3, 4}, B{1, 0, 0, 1};
    Matrix C{10, 10, 10, 10};
    matrixmatrix(&t, &t, &two, &two, &two, &alpha, A.data(), B.data(), C.data());
    matrixmatrix(&t, &t, &two, &two, &two, &alpha, A.data(), B.data(), C.data());
    // The second call starts from what the first left: the last entry goes 10, 14, 18.
    EXPECT_EQ(C, (Matrix{12, 14, 16, 18}));
}

TEST(DenseProductLarge, MatchesANaiveProductOfBothTransposes) {
    const int m = 37, n = 23, k = 41, tA = 1, tB = 1;
    const double alpha = 0.5;
    Matrix A(static_cast<std::size_t>(k * m)), B(static_cast<std::size_t>(n * k));
    // Entries are whole numbers, -6 to 6 here and -3 to 3 in B, and alpha is 0.5, so the sums are
    // exact in whatever order they are added.
    for (std::size_t i = 0; i < A.size(); ++i) A[i] = static_cast<double>(i % 13) - 6.0;
    for (std::size_t i = 0; i < B.size(); ++i) B[i] = static_cast<double>(i % 7) - 3.0;
    // Starting from 1 rather than 0 tells adding to C apart from overwriting it.
    Matrix C(static_cast<std::size_t>(m * n), 1.0);
    matrixmatrix(&tA, &tB, &m, &n, &k, &alpha, A.data(), B.data(), C.data());
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j) {
            double s = 0.0;  // op(A)(i,l) = A(l,i) with A k x m; op(B)(l,j) = B(j,l), B n x k
            for (int l = 0; l < k; ++l)
                s +=
                    A[static_cast<std::size_t>(l + i * k)] * B[static_cast<std::size_t>(j + l * n)];
            EXPECT_DOUBLE_EQ(C[static_cast<std::size_t>(i + j * m)], 1.0 + alpha * s);
        }
}

}  // namespace
