// Host input that breaks the matrix contract must not make SolveARPACKReal or
// SolveARPACKRealBuckling read outside the host's arrays. Every array here has its exact size,
// so that a read past one shows under the sanitizer.
#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "arpack_real_call.hpp"

namespace {

using namespace nsolverb::test;

// The pattern of the products by M must be K's, on which Mval's entries are stored: checked
// before any product.
struct BrokenPattern {
    std::string name;
    std::vector<int> ia, ja;
};

TEST(SparseRealEigenBounds, InvalidProductPatternIsRefusedBeforeAnyProduct) {
    const int n = 30;
    const SymmetricPencil p = fe1d_pencil(n);
    const std::size_t last = static_cast<std::size_t>(n);
    std::vector<BrokenPattern> cases;
    {
        BrokenPattern b{"column_beyond_n", p.ia, p.ja};
        b.ja[3] = n + 1;
        cases.push_back(b);
    }
    {
        // one more entry than Mval holds: a product would read Mval past its end
        BrokenPattern b{"more_entries_than_the_values", p.ia, p.ja};
        b.ja.push_back(n);
        b.ia[last] += 1;
        cases.push_back(b);
    }
    {
        BrokenPattern b{"row_starts_not_from_one", p.ia, p.ja};
        for (auto& v : b.ia) v -= 1;
        cases.push_back(b);
    }
    {
        BrokenPattern b{"entry_below_the_diagonal", p.ia, p.ja};
        b.ja[2] = 1;  // row 2's off-diagonal entry (2, 3) moved to (2, 1)
        cases.push_back(b);
    }
    // Valid upper triangles with exactly K's count of entries, on another pattern: the shift
    // pairs Mval with K's entries, so products over these would use M's values in the wrong
    // places (wrong eigenpairs reported as success).
    {
        BrokenPattern b{"same_count_other_column", p.ia, p.ja};
        b.ja[1] = 3;  // row 1 stores (1, 3) where K stores (1, 2)
        cases.push_back(b);
    }
    {
        BrokenPattern b{"same_count_other_row_starts", p.ia, p.ja};
        b.ia[1] -= 1;  // row 1 one entry shorter, row 2 one longer
        cases.push_back(b);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Request q(Form::ShiftInvert, 3, 10, 0.0);
        q.second_ia = c.ia.data();
        q.second_ja = c.ja.data();
        const auto r = solve(p, q);
        EXPECT_EQ(r.info, 0);
        EXPECT_EQ(r.error, -1);
        EXPECT_TRUE(r.outputs_untouched());
    }
}

// Row n of K stores nothing: the shift combines the stored entries, Kia(n+1) - 1, and reads
// neither Kval nor Mval past its end. The pencil is the 1D one with the last diagonal entry
// dropped and M's entry (n-1, n) set to 0, so that the last unknown becomes a multiplier that
// fixes node n-1: its finite eigenvalues are those of n-2 free nodes with the element size
// h = 1/(n+1) of the original mesh, (6/h^2)(1 - cos t)/(2 + cos t), t = k pi / (n-1).
TEST(SparseRealEigenBounds, LastRowWithoutEntriesReadsOnlyTheStoredValues) {
    const int n = 60;
    SymmetricPencil p = fe1d_pencil(n);
    p.ia[static_cast<std::size_t>(n)] -= 1;  // row n: nothing stored
    p.ja.pop_back();
    p.K.pop_back();
    p.M.pop_back();
    p.M.back() = 0.0;  // M(n-1, n)
    for (auto* v : {&p.K, &p.M}) v->shrink_to_fit();
    p.ja.shrink_to_fit();
    const double h = 1.0 / (n + 1);
    std::vector<double> spectrum;
    for (int k = 1; k <= n - 2; ++k) {
        const double c = std::cos(k * std::numbers::pi / (n - 1));
        spectrum.push_back(6.0 / (h * h) * (1.0 - c) / (2.0 + c));
    }
    const auto r = solve(p, Request(Form::ShiftInvert, 4, 16, 0.0));
    ASSERT_EQ(r.info, 0);
    ASSERT_EQ(r.error, 0);
    const auto expected = wanted(Form::ShiftInvert, spectrum, 4, 0.0);
    const auto got = sorted(r.d);
    for (std::size_t k = 0; k < got.size(); ++k)
        EXPECT_NEAR(got[k], expected[k], 1e-9 * expected[k]) << k;
    for (int j = 0; j < 4; ++j) EXPECT_LT(scaled_residual(p, r, j), 1e-11) << j;

    // The buckling form combines the same count of entries (this K is indefinite, so only the
    // reads matter here, not the result).
    const auto b = solve(p, Request(Form::Buckling, 4, 16, 10.0));
    EXPECT_EQ(b.error, 0);
}

}  // namespace
