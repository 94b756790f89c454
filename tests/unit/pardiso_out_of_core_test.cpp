// The out-of-core switch: a factor in files of a private folder when MUMPS's estimate passes
// the in-core limit, the same solutions as in core, and no file left behind, also after a
// failure.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <complex>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "countdown_allocator.hpp"
#include "hex_grid.hpp"
#include "ooc_folder.hpp"
#include "pardiso/out_of_core.hpp"
#include "pardiso/statistics.hpp"
#include "pardiso_driver.hpp"
#include "sparse_products.hpp"

namespace {

namespace fs = std::filesystem;
using nsolverb::test::OocFolder;
using nsolverb::test::PardisoDriver;
using nsolverb::test::PardisoMatrixType;
using nsolverb::test::ScopedEnv;
using Vec = std::vector<double>;

std::size_t files_in(const std::string& folder) {
    std::size_t count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        count += entry.is_regular_file() ? 1 : 0;
    return count;
}

// K - sigma M of a hex grid as the values of one type: real upper triangle, complex
// symmetric upper triangle (a damping term in the imaginary part), or the whole matrix.
struct Problem {
    int mtype, n;
    std::vector<int> ia, ja;
    Vec a;  // complex values as (re, im) pairs
    int values_per_entry() const { return mtype == PardisoMatrixType::kComplexSymmetric ? 2 : 1; }
};

Problem hex_problem(int mtype) {
    const auto p = nsolverb::models::laplace_hex_grid(12, 12, 11);
    const double sigma = 7.3;
    Problem pr{mtype, p.n, p.ia, p.ja, {}};
    if (mtype == PardisoMatrixType::kRealUnsymmetric) {  // both triangles, the lower one scaled to
                                                         // make it unsymmetric
        Vec upper(p.K.size());
        for (std::size_t k = 0; k < upper.size(); ++k) upper[k] = p.K[k] - sigma * p.M[k];
        auto whole = nsolverb::test::whole_from_upper(p.n, p.ia, p.ja, upper, 0.7);
        return {mtype, p.n, std::move(whole.ia), std::move(whole.ja), std::move(whole.values)};
    }
    for (std::size_t k = 0; k < p.K.size(); ++k) {
        pr.a.push_back(p.K[k] - sigma * p.M[k]);
        if (mtype == PardisoMatrixType::kComplexSymmetric) pr.a.push_back(0.2 * p.M[k]);
    }
    return pr;
}

Vec rhs(const Problem& p, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Vec b(static_cast<std::size_t>(p.n * p.values_per_entry()));
    for (double& v : b) v = u(rng);
    return b;
}

TEST(PardisoOutOfCore, FactorInFilesGivesTheInCoreSolution) {
    for (int mtype : {PardisoMatrixType::kRealSymmetricIndefinite,
                      PardisoMatrixType::kRealUnsymmetric, PardisoMatrixType::kComplexSymmetric}) {
        SCOPED_TRACE("mtype " + std::to_string(mtype));
        const Problem p = hex_problem(mtype);
        const Vec b1 = rhs(p, 1), b2 = rhs(p, 2);
        OocFolder folder;
        Vec ref1(b1.size()), ref2(b2.size());
        {
            const ScopedEnv limit(nsolverb::platform::kOocMaxCoreSizeVariable, "100000");
            PardisoDriver in_core(mtype);
            ASSERT_EQ(in_core.run(12, p.n, p.a.data(), p.ia.data(), p.ja.data()), 0);
            EXPECT_FALSE(nsolverb::platform::pardiso_statistics(in_core.handle())->out_of_core);
            Vec b = b1;
            ASSERT_EQ(
                in_core.run(33, p.n, nullptr, p.ia.data(), p.ja.data(), 1, b.data(), ref1.data()),
                0);
            b = b2;
            ASSERT_EQ(
                in_core.run(33, p.n, nullptr, p.ia.data(), p.ja.data(), 1, b.data(), ref2.data()),
                0);
            EXPECT_EQ(in_core.release(), 0);
            EXPECT_TRUE(folder.empty());
        }
        const ScopedEnv limit(nsolverb::platform::kOocMaxCoreSizeVariable, "1");
        PardisoDriver ooc(mtype);
        ASSERT_EQ(ooc.run(12, p.n, p.a.data(), p.ia.data(), p.ja.data()), 0);
        const auto stats = nsolverb::platform::pardiso_statistics(ooc.handle());
        ASSERT_TRUE(stats.has_value());
        EXPECT_TRUE(stats->out_of_core);
        EXPECT_GT(stats->estimated_in_core_mb, 1);
        // the factor's files sit in a private folder inside the configured one
        ASSERT_EQ(fs::path(stats->ooc_folder).parent_path(), fs::path(folder.path()));
        struct stat st {};
        ASSERT_EQ(stat(stats->ooc_folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_GT(files_in(stats->ooc_folder), 0u);
        Vec x1(b1.size()), x2(b2.size()), b = b1;
        ASSERT_EQ(ooc.run(33, p.n, nullptr, p.ia.data(), p.ja.data(), 1, b.data(), x1.data()), 0);
        EXPECT_EQ(b, b1);
        b = b2;
        ASSERT_EQ(ooc.run(33, p.n, nullptr, p.ia.data(), p.ja.data(), 1, b.data(), x2.data()), 0);
        EXPECT_LT(nsolverb::test::max_relative_difference(x1, ref1), 1e-12);
        EXPECT_LT(nsolverb::test::max_relative_difference(x2, ref2), 1e-12);
        EXPECT_EQ(ooc.release(), 0);
        EXPECT_TRUE(folder.empty());
    }
}

TEST(PardisoOutOfCore, FailuresLeaveNoFiles) {
    OocFolder folder;
    const ScopedEnv limit(nsolverb::platform::kOocMaxCoreSizeVariable, "1");
    // exactly singular: every entry of one row (and so of its column) is zero
    Problem p = hex_problem(PardisoMatrixType::kRealSymmetricIndefinite);
    const int zero_row = p.n / 2;
    for (int i = 0; i < p.n; ++i)
        for (int k = p.ia[static_cast<std::size_t>(i)] - 1;
             k < p.ia[static_cast<std::size_t>(i) + 1] - 1; ++k)
            if (i == zero_row || p.ja[static_cast<std::size_t>(k)] - 1 == zero_row)
                p.a[static_cast<std::size_t>(k)] = 0.0;
    Vec b = rhs(p, 3), x(b.size());
    for (int phase : {12, 13}) {
        PardisoDriver solver(PardisoMatrixType::kRealSymmetricIndefinite);
        EXPECT_EQ(
            solver.run(phase, p.n, p.a.data(), p.ia.data(), p.ja.data(), 1, b.data(), x.data()),
            -4);
        EXPECT_TRUE(solver.holds_nothing());
        EXPECT_TRUE(folder.empty());
    }
    // a folder that cannot be made: the out-of-core files cannot be opened
    const Problem good = hex_problem(PardisoMatrixType::kRealSymmetricIndefinite);
    const ScopedEnv missing(nsolverb::platform::kOocPathVariable, folder.path() + "/no/such");
    PardisoDriver solver(PardisoMatrixType::kRealSymmetricIndefinite);
    EXPECT_EQ(solver.run(12, good.n, good.a.data(), good.ia.data(), good.ja.data()), -10);
    EXPECT_TRUE(solver.holds_nothing());
    EXPECT_TRUE(folder.empty());
}

TEST(PardisoOutOfCore, SwitchValuesZeroAndTwoOverrideTheLimit) {
    OocFolder folder;
    const Problem p = hex_problem(PardisoMatrixType::kRealSymmetricIndefinite);
    {
        const ScopedEnv limit(nsolverb::platform::kOocMaxCoreSizeVariable, "1");
        PardisoDriver solver(PardisoMatrixType::kRealSymmetricIndefinite);
        solver.iparm(60) = 0;  // in core, whatever the limit
        ASSERT_EQ(solver.run(12, p.n, p.a.data(), p.ia.data(), p.ja.data()), 0);
        EXPECT_FALSE(nsolverb::platform::pardiso_statistics(solver.handle())->out_of_core);
        EXPECT_TRUE(folder.empty());
    }
    const ScopedEnv limit(nsolverb::platform::kOocMaxCoreSizeVariable, "100000");
    PardisoDriver solver(PardisoMatrixType::kRealSymmetricIndefinite);
    solver.iparm(60) = 2;  // out of core, whatever the limit
    ASSERT_EQ(solver.run(12, p.n, p.a.data(), p.ia.data(), p.ja.data()), 0);
    EXPECT_TRUE(nsolverb::platform::pardiso_statistics(solver.handle())->out_of_core);
    EXPECT_FALSE(folder.empty());
    EXPECT_EQ(solver.release(), 0);
    EXPECT_TRUE(folder.empty());
}

// The removal runs on the failure paths, where the heap may be exhausted: it takes none, and
// with every allocation failing it still leaves nothing (files, a folder inside, a link that
// is removed and not followed).
TEST(PardisoOutOfCore, PrivateFolderGoesWithoutTheHeap) {
    OocFolder base;
    fs::create_directory(base.path() + "/outside");
    std::ofstream(base.path() + "/outside/keep") << "not the solver's";
    nsolverb::platform::PrivateFolder folder;
    ASSERT_TRUE(folder.create(255));
    const std::string path = folder.path();
    for (int i = 0; i < 40; ++i) std::ofstream(path + "/factor" + std::to_string(i)) << i;
    fs::create_directory(path + "/inner");
    std::ofstream(path + "/inner/part") << "x";
    fs::create_directory_symlink(base.path() + "/outside", path + "/link");

    namespace countdown = nsolverb::test::countdown;
    countdown::arm(1);  // the first allocation fails, and with it any later one would matter
    folder.remove();
    EXPECT_FALSE(countdown::disarm()) << "the removal allocated";
    EXPECT_FALSE(folder.exists());
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(fs::exists(base.path() + "/outside/keep"));  // the link's target stays
}

}  // namespace
