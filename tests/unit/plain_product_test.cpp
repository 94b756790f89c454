// The product that matrixmatrix falls back on when the BLAS cannot have its work buffer: the
// same result as dgemm (beta = 1) for every transposition, and C unchanged where dgemm's own
// check refuses the sizes.
#include <gtest/gtest.h>

#include <vector>

#include "dense/plain_product.hpp"
#include "fortran/fortran.hpp"
#include "random_vector.hpp"

namespace {

using nsolverb::dense::plain_product;
using nsolverb::test::random_vector;

TEST(PlainProduct, AgreesWithDgemm) {
    const int m = 7, n = 5, k = 9;
    const double alpha = -1.5, beta = 1.0;
    for (const bool ta : {false, true})
        for (const bool tb : {false, true}) {
            SCOPED_TRACE(std::string(ta ? "T" : "N") + (tb ? "T" : "N"));
            const int lda = ta ? k : m, ldb = tb ? n : k;
            const auto A = random_vector(static_cast<std::size_t>(m * k), 1);
            const auto B = random_vector(static_cast<std::size_t>(k * n), 2);
            auto C = random_vector(static_cast<std::size_t>(m * n), 3), ref = C;
            plain_product(ta, tb, m, n, k, alpha, A.data(), lda, B.data(), ldb, C.data(), m);
            const char a = ta ? 'T' : 'N', b = tb ? 'T' : 'N';
            dgemm_(&a, &b, &m, &n, &k, &alpha, A.data(), &lda, B.data(), &ldb, &beta, ref.data(),
                   &m, 1, 1);
            for (std::size_t i = 0; i < C.size(); ++i) EXPECT_NEAR(C[i], ref[i], 1e-14);
        }
}

TEST(PlainProduct, RefusedSizesLeaveCUnchanged) {
    std::vector<double> A(16, 1.0), B(16, 1.0), C(16, 3.0);
    const auto before = C;
    plain_product(false, false, -1, 2, 2, 1.0, A.data(), 1, B.data(), 2, C.data(), 1);
    plain_product(false, false, 2, 2, 2, 1.0, A.data(), 1, B.data(), 2, C.data(), 2);  // lda < m
    plain_product(false, false, 0, 2, 2, 1.0, A.data(), 0, B.data(), 2, C.data(), 0);
    plain_product(false, false, 2, 2, 0, 1.0, A.data(), 2, B.data(), 1, C.data(), 2);  // k = 0
    EXPECT_EQ(C, before);
}

}  // namespace
