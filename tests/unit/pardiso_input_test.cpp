// Structures the solver must refuse (error -1) before anything reaches MUMPS, read only
// within the arrays that their counts describe (every array here is sized exactly, so the
// sanitizer build catches a read past an end).
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "pardiso/pardiso.hpp"
#include "pardiso_driver.hpp"

namespace {

using nsolverb::platform::pardiso_chkmatrix;
using nsolverb::test::PardisoDriver;
using nsolverb::test::PardisoMatrixType;

struct Structure {
    std::string name;
    int n;
    std::vector<int> ia, ja;
};

const std::vector<int> kAllTypes{PardisoMatrixType::kRealSymmetricIndefinite,
                                 PardisoMatrixType::kRealUnsymmetric,
                                 PardisoMatrixType::kComplexSymmetric};
const std::vector<int> kSymmetricTypes{-2, 6};

// Each is malformed for every type.
std::vector<Structure> malformed_for_every_type() {
    return {
        {"order zero", 0, {1}, {1}},
        {"negative order", -3, {1}, {1}},
        {"first row start 0", 2, {0, 1, 2}, {1, 2}},
        {"first row start 2", 2, {2, 3, 4}, {1, 2}},
        {"decreasing row starts", 3, {1, 3, 2, 4}, {1, 2, 3}},
        {"last row start below the one before", 2, {1, 3, 2}, {1, 2}},
        {"column 0", 2, {1, 2, 3}, {0, 2}},
        {"column n + 1", 2, {1, 2, 3}, {1, 3}},
        {"negative column", 2, {1, 3, 4}, {1, -2, 2}},
        // n + 1 row starts are more than 32 bits count: refused before ia is read
        {"order INT_MAX", INT_MAX, {1, 2}, {1}},
    };
}

// Sound for type 11, malformed for the symmetric types (an entry below the diagonal).
Structure lower_triangle_entry() { return {"lower-triangle entry", 3, {1, 2, 4, 5}, {1, 1, 2, 3}}; }

void expect_refused(int mtype, const Structure& s) {
    SCOPED_TRACE(s.name + ", mtype " + std::to_string(mtype));
    const int nnz = s.ia.empty() ? 0 : s.ia.back() - 1;
    std::vector<double> a(static_cast<std::size_t>(std::max(nnz, 1)) * 2, 1.0);  // complex fits
    std::vector<double> b(8, 1.0), x(8, 0.0);
    int error = 99;
    pardiso_chkmatrix(&mtype, &s.n, a.data(), s.ia.data(), s.ja.data(), &error);
    EXPECT_EQ(error, -1);
    for (int phase : {11, 12, 13}) {
        PardisoDriver solver(mtype);
        EXPECT_EQ(solver.run(phase, s.n, a.data(), s.ia.data(), s.ja.data(), 1, b.data(), x.data()),
                  -1)
            << "phase " << phase;
        EXPECT_TRUE(solver.holds_nothing());
    }
}

TEST(PardisoInput, MalformedStructuresAreInputInconsistent) {
    for (const Structure& s : malformed_for_every_type())
        for (int mtype : kAllTypes) expect_refused(mtype, s);
    for (int mtype : kSymmetricTypes) expect_refused(mtype, lower_triangle_entry());
}

TEST(PardisoInput, SoundStructuresPassTheCheck) {
    int error = 99;
    const Structure lower = lower_triangle_entry();
    const double a[8] = {};
    int type = 11;
    pardiso_chkmatrix(&type, &lower.n, a, lower.ia.data(), lower.ja.data(), &error);
    EXPECT_EQ(error, 0);
    // upper triangle with repeated and unsorted entries, and an empty row
    const int n = 3;
    const std::vector<int> ia{1, 4, 4, 5}, ja{3, 1, 3, 3};
    for (int mtype : kAllTypes) {
        error = 99;
        pardiso_chkmatrix(&mtype, &n, a, ia.data(), ja.data(), &error);
        EXPECT_EQ(error, 0) << "mtype " << mtype;
    }
}

TEST(PardisoInput, UnknownMatrixTypesAreRefused) {
    // a sound, nonsingular matrix: only the type is wrong
    const int n = 2;
    const std::vector<int> ia{1, 3, 4}, ja{1, 2, 2};
    const std::vector<double> a{4, 1, 0, 0, 3, 0};
    std::vector<double> b{1, 0, 1, 0}, x(4, 0.0);
    for (int mtype : {0, 1, 2, 3, 4, -4, 13, 6 + 256}) {
        int error = 99;
        pardiso_chkmatrix(&mtype, &n, a.data(), ia.data(), ja.data(), &error);
        EXPECT_EQ(error, -1) << "mtype " << mtype;
        PardisoDriver solver(mtype);
        EXPECT_EQ(solver.run(13, n, a.data(), ia.data(), ja.data(), 1, b.data(), x.data()), -1)
            << "mtype " << mtype;
        EXPECT_TRUE(solver.holds_nothing());
    }
}

TEST(PardisoInput, CallsThatDoNotFitTheHandleAreRefusedWithoutHarmingIt) {
    const int n = 2, mtype = -2;
    const std::vector<int> ia{1, 3, 4}, ja{1, 2, 2};
    const std::vector<double> a{4, 1, 3};
    std::vector<double> b{1, 2}, x{0, 0};
    PardisoDriver solver(mtype);
    // nothing analysed yet
    EXPECT_EQ(solver.run(33, n, a.data(), ia.data(), ja.data(), 1, b.data(), x.data()), -1);
    EXPECT_EQ(solver.run(22, n, a.data(), ia.data(), ja.data()), -1);
    ASSERT_EQ(solver.run(12, n, a.data(), ia.data(), ja.data()), 0);
    const int other_n = 3;
    EXPECT_EQ(solver.run(33, other_n, a.data(), ia.data(), ja.data(), 1, b.data(), x.data()), -1);
    const std::vector<int> more_entries{1, 3, 5};
    EXPECT_EQ(solver.run(22, n, a.data(), more_entries.data(), ja.data()), -1);
    EXPECT_EQ(solver.run(33, n, a.data(), ia.data(), ja.data(), 0, b.data(), x.data()), -1);
    EXPECT_EQ(solver.run(33, n, a.data(), ia.data(), ja.data(), 1, nullptr, x.data()), -1);
    for (int phase : {0, 21, 31, 32, 44, -2}) {
        EXPECT_EQ(solver.run(phase, n, a.data(), ia.data(), ja.data(), 1, b.data(), x.data()), -1)
            << "phase " << phase;
    }
    // another type than the analysed one; a second factor (the layer keeps one)
    EXPECT_EQ(solver.call({.phase = 33, .n = n, .mtype = PardisoMatrixType::kRealUnsymmetric},
                          a.data(), ia.data(), ja.data(), b.data(), x.data()),
              -1);
    EXPECT_EQ(solver.call({.phase = 33, .n = n, .mnum = 2}, a.data(), ia.data(), ja.data(),
                          b.data(), x.data()),
              -1);
    // the factor survived every refusal: [[4, 1], [1, 3]] x = [1, 2] gives x = [1/11, 7/11]
    ASSERT_EQ(solver.run(33, n, a.data(), ia.data(), ja.data(), 1, b.data(), x.data()), 0);
    EXPECT_NEAR(x[0], 1.0 / 11.0, 1e-15);
    EXPECT_NEAR(x[1], 7.0 / 11.0, 1e-15);
    EXPECT_EQ(solver.release(), 0);
    EXPECT_TRUE(solver.holds_nothing());
    EXPECT_EQ(solver.release(), 0);  // releasing an empty handle does nothing
    EXPECT_EQ(solver.run(33, n, a.data(), ia.data(), ja.data(), 1, b.data(), x.data()), -1);
}

}  // namespace
