// The fill-in reducing orderings: METIS's nested dissection, computed here and handed to
// MUMPS as a given ordering, against MUMPS's own AMD and SCOTCH on a 3D grid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hex_grid.hpp"
#include "pardiso/settings.hpp"
#include "pardiso/statistics.hpp"
#include "pardiso_driver.hpp"
#include "sparse_products.hpp"

namespace {

using nsolverb::test::PardisoDriver;

struct Factored {
    std::int64_t factor_entries;
    int mumps_ordering;
    double residual;
};

Factored factor_with(int iparm2, int mtype) {
    const auto p = nsolverb::models::laplace_hex_grid(16, 16, 16);
    std::vector<double> a(p.K.size());
    for (std::size_t k = 0; k < a.size(); ++k) a[k] = p.K[k] - 5.0 * p.M[k];
    std::vector<double> b(static_cast<std::size_t>(p.n), 1.0), x(b.size());
    PardisoDriver solver(mtype);
    solver.iparm[1] = iparm2;
    EXPECT_EQ(solver.run(13, p.n, a.data(), p.ia.data(), p.ja.data(), 1, b.data(), x.data()), 0);
    const auto stats = nsolverb::platform::pardiso_statistics(solver.pt.data());
    const auto y = nsolverb::test::upper_symmetric_multiply(p.n, p.ia, p.ja, a, x.data());
    return {
        stats->factor_entries, stats->ordering,
        nsolverb::test::relative_residual(
            y, b.data(), nsolverb::test::upper_symmetric_norm_inf(p.n, p.ia, p.ja, a), x.data())};
}

TEST(PardisoOrdering, MetisIsHandedOverAndBeatsMinimumDegreeOnA3DGrid) {
    const Factored metis = factor_with(2, -2), amd = factor_with(0, -2);
    EXPECT_EQ(metis.mumps_ordering, 1);  // MUMPS applied the given ordering
    EXPECT_EQ(amd.mumps_ordering, 0);
    // nested dissection fills less than minimum degree on a 3D grid; the permutation handed
    // over in the wrong direction fills many times more
    EXPECT_LT(metis.factor_entries, amd.factor_entries);
    EXPECT_LT(metis.residual, 1e-14);
    EXPECT_LT(amd.residual, 1e-14);
}

TEST(PardisoOrdering, ScotchSolvesToo) {
    const Factored scotch = factor_with(nsolverb::platform::kIparmOrderingScotch, -2);
    EXPECT_EQ(scotch.mumps_ordering, 3);
    EXPECT_LT(scotch.residual, 1e-14);
}

}  // namespace
