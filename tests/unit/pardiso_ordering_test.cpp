// The fill-in reducing orderings: SCOTCH's nested dissection (iparm(2) = 2), computed here and
// handed to MUMPS as a given ordering, against MUMPS's own AMD on a 3D grid; a caller's
// ordering through iparm(5) = 1; the same permutation and the same factor on every call,
// whatever other threads do; SCOTCH's failures as statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "elastic_hex.hpp"
#include "hex_grid.hpp"
#include "pardiso/ordering_graph.hpp"
#include "pardiso/scotch_ordering.hpp"
#include "pardiso/statistics.hpp"
#include "pardiso_driver.hpp"
#include "sparse_products.hpp"

namespace {

using nsolverb::test::PardisoDriver;
using nsolverb::test::PardisoMatrixType;
namespace platform = nsolverb::platform;

// K - 5 M of a 16^3 hexahedra Laplace pencil: the system of the fill comparisons.
struct GridSystem {
    nsolverb::models::SymmetricPencil p = nsolverb::models::laplace_hex_grid(16, 16, 16);
    std::vector<double> a;
    GridSystem() {
        for (std::size_t k = 0; k < p.K.size(); ++k) a.push_back(p.K[k] - 5.0 * p.M[k]);
    }
};

struct Factored {
    int error = 0;
    std::int64_t factor_entries = 0;
    double flops = 0.0;
    int mumps_ordering = -1;
    double residual = 1.0;
};

// Analysis, factorization and solve with iparm(2) = iparm2; with a given ordering when
// `perm` is not null (iparm(5) = 1).
Factored factor_with(const GridSystem& s, int iparm2, std::vector<int>* perm = nullptr) {
    const auto& p = s.p;
    std::vector<double> b(static_cast<std::size_t>(p.n), 1.0), x(b.size());
    PardisoDriver solver(PardisoMatrixType::kRealSymmetricIndefinite);
    solver.iparm(2) = iparm2;
    if (perm != nullptr) solver.iparm(5) = 1;
    Factored f;
    f.error = solver.call({.phase = 13, .n = p.n, .perm = perm ? perm->data() : nullptr},
                          s.a.data(), p.ia.data(), p.ja.data(), b.data(), x.data());
    if (f.error != 0) return f;
    const auto stats = platform::pardiso_statistics(solver.handle());
    f.factor_entries = stats->factor_entries;
    f.flops = stats->factorization_flops;
    f.mumps_ordering = stats->ordering;
    const auto y = nsolverb::test::upper_symmetric_multiply(p.n, p.ia, p.ja, s.a, x.data());
    f.residual = nsolverb::test::relative_residual(
        y, b.data(), nsolverb::test::upper_symmetric_norm_inf(p.n, p.ia, p.ja, s.a), x.data());
    return f;
}

std::vector<int> nested_dissection(const nsolverb::models::SymmetricPencil& p) {
    std::vector<int> perm;
    EXPECT_EQ(platform::nested_dissection(p.n, p.ia.data(), p.ja.data(), perm), 0);
    return perm;
}

TEST(PardisoOrdering, NestedDissectionFillsLessThanMinimumDegreeOnA3DGrid) {
    const GridSystem s;
    const Factored nd = factor_with(s, 2), amd = factor_with(s, 0);
    ASSERT_EQ(nd.error, 0);
    ASSERT_EQ(amd.error, 0);
    EXPECT_EQ(nd.mumps_ordering, 1);  // MUMPS applied the given ordering
    EXPECT_EQ(amd.mumps_ordering, 0);
    // nested dissection fills less than minimum degree on a 3D grid, and needs fewer flops
    EXPECT_LT(nd.factor_entries, amd.factor_entries);
    EXPECT_LT(nd.flops, 0.7 * amd.flops);
    EXPECT_LT(nd.residual, 1e-14);
    EXPECT_LT(amd.residual, 1e-14);
}

TEST(PardisoOrdering, AGivenOrderingIsTheOneApplied) {
    const GridSystem s;
    const Factored own = factor_with(s, 2);
    // perm(i) is the place of unknown i: the layer's own permutation handed over gives its
    // factor exactly; the inverse permutation (the other reading of perm) fills far more
    auto perm = nested_dissection(s.p);
    const Factored given = factor_with(s, 0, &perm);
    ASSERT_EQ(given.error, 0);
    EXPECT_EQ(given.mumps_ordering, 1);
    EXPECT_EQ(given.factor_entries, own.factor_entries);
    EXPECT_EQ(given.flops, own.flops);
    EXPECT_LT(given.residual, 1e-14);
    std::vector<int> inverse(perm.size());
    for (std::size_t i = 0; i < perm.size(); ++i)
        inverse[static_cast<std::size_t>(perm[i] - 1)] = static_cast<int>(i) + 1;
    const Factored inverted = factor_with(s, 2, &inverse);
    ASSERT_EQ(inverted.error, 0);
    EXPECT_GT(inverted.factor_entries, 2 * own.factor_entries);

    // anything but a permutation of 1..n is input inconsistent, and holds nothing afterwards
    const int n = s.p.n;
    std::vector<std::vector<int>> bad(4, perm);
    bad[0][5] = bad[0][6];  // a place twice
    bad[1][0] = 0;
    bad[2][0] = n + 1;
    bad[3][static_cast<std::size_t>(n) - 1] = -1;
    for (auto& b : bad) EXPECT_EQ(factor_with(s, 2, &b).error, -1);
}

TEST(PardisoOrdering, CallerOrderingIsReadOnlyWhenAskedForAndGiven) {
    const GridSystem s;
    std::vector<double> b(static_cast<std::size_t>(s.p.n), 1.0), x(b.size());
    {  // iparm(5) = 1 without perm
        PardisoDriver solver(PardisoMatrixType::kRealSymmetricIndefinite);
        solver.iparm(5) = 1;
        const int error = solver.call({.phase = 13, .n = s.p.n}, s.a.data(), s.p.ia.data(),
                                      s.p.ja.data(), b.data(), x.data());
        EXPECT_EQ(error, -1);
        EXPECT_TRUE(solver.holds_nothing());
    }
    {  // iparm(1) = 0: PARDISO's defaults (iparm(5) = 0) are written in, perm is not read
        PardisoDriver solver(PardisoMatrixType::kRealSymmetricIndefinite);
        for (int k = 1; k <= platform::kPardisoParamCount; ++k) solver.iparm(k) = 0;
        solver.iparm(5) = 1;
        const int error = solver.call({.phase = 13, .n = s.p.n}, s.a.data(), s.p.ia.data(),
                                      s.p.ja.data(), b.data(), x.data());
        EXPECT_EQ(error, 0);
        EXPECT_EQ(solver.iparm(5), 0);
    }
}

// The models the determinism tests order: a scalar grid and a 3-dof elastic box (whose graph
// SCOTCH compresses), and others that other threads order meanwhile.
std::vector<nsolverb::models::SymmetricPencil> determinism_models() {
    nsolverb::models::ElasticBox box;
    box.nx = 8;
    box.ny = box.nz = 6;
    return {nsolverb::models::laplace_hex_grid(14, 13, 12), nsolverb::models::elastic_hex(box)};
}

TEST(PardisoOrdering, SameMatrixAlwaysGetsTheSamePermutation) {
    const auto models = determinism_models();
    for (const auto& p : models) {
        const auto first = nested_dissection(p);
        EXPECT_EQ(nested_dissection(p), first);
        // a permutation of 1..n
        auto sorted = first;
        std::sort(sorted.begin(), sorted.end());
        for (std::size_t i = 0; i < sorted.size(); ++i)
            ASSERT_EQ(sorted[i], static_cast<int>(i) + 1);

        // eight threads order it at once while four others order other graphs, with
        // SCOTCH's default strategy and its random generator at work
        std::atomic<int> differing{0}, failed{0};
        {
            std::vector<std::jthread> threads;
            for (int t = 0; t < 8; ++t)
                threads.emplace_back([&] {
                    for (int r = 0; r < 3; ++r)
                        if (nested_dissection(p) != first) differing.fetch_add(1);
                });
            for (int t = 0; t < 4; ++t)
                threads.emplace_back([&, t] {
                    const auto other = nsolverb::models::laplace_hex_grid(9 + t, 10, 11);
                    platform::OrderingGraph g;
                    ASSERT_TRUE(
                        platform::ordering_graph(other.n, other.ia.data(), other.ja.data(), g));
                    std::vector<int> perm;
                    for (int r = 0; r < 4; ++r)
                        if (platform::scotch_order(g, nullptr, perm) != 0) failed.fetch_add(1);
                });
        }
        EXPECT_EQ(differing.load(), 0) << "n = " << p.n;
        EXPECT_EQ(failed.load(), 0);
    }
}

TEST(PardisoOrdering, SameMatrixGivesTheSameFactorFromEightThreads) {
    const GridSystem s;
    const Factored alone = factor_with(s, 2);
    ASSERT_EQ(alone.error, 0);
    std::vector<Factored> together(8);
    {
        std::vector<std::jthread> threads;
        for (std::size_t t = 0; t < together.size(); ++t)
            threads.emplace_back([&, t] { together[t] = factor_with(s, 2); });
    }
    for (const Factored& f : together) {
        EXPECT_EQ(f.error, 0);
        EXPECT_EQ(f.factor_entries, alone.factor_entries);
        EXPECT_EQ(f.flops, alone.flops);
        EXPECT_LT(f.residual, 1e-14);
    }
}

TEST(PardisoOrdering, ScotchFailuresAreStatuses) {
    const auto p = nsolverb::models::laplace_hex_grid(5, 5, 5);
    platform::OrderingGraph g;
    ASSERT_TRUE(platform::ordering_graph(p.n, p.ia.data(), p.ja.data(), g));
    std::vector<int> perm;
    // strategies SCOTCH refuses: the ordering problem, and nothing left allocated (the
    // sanitizer build checks), not even what SCOTCH's parser loses when an unknown method name
    // stands inside another method's parameters ("n{sep=q}")
    for (const char* strategy :
         {"n{sep=", "q{}", "x", "n{sep=m{vert=100},ole=f{cmin=0}", "n{sep=q}", "n{ole=f{x=1}}"})
        EXPECT_EQ(platform::scotch_order(g, strategy, perm), -3) << strategy;
    EXPECT_EQ(platform::scotch_order(g, platform::nested_dissection_strategy(), perm), 0);

    // no edges: the order as given
    const std::vector<int> ia{1, 2, 3, 4}, ja{1, 2, 3};
    EXPECT_EQ(platform::nested_dissection(3, ia.data(), ja.data(), perm), 0);
    EXPECT_EQ(perm, (std::vector<int>{1, 2, 3}));
}

}  // namespace
