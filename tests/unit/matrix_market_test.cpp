/*
 * Checks reading and writing of symmetric matrices in the Matrix Market coordinate format, between
 * text and one-based upper-triangle arrays. Reader tests feed strings through parse and compare
 * the result with matrices built by upper, while malformed text must raise an error whose message
 * gives the cause. Tests that need real files use the fixture's folder, where a pencil is written
 * as two files and read back onto one pattern. Merging two patterns and refusing inconsistent
 * arrays are tested without files.
 */
#include "matrix_market.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>

#include "elastic_hex.hpp"
#include "pattern_checks.hpp"

namespace {

using namespace nsolverb::models;

using Triplet = std::tuple<int, int, double>;

// The expected upper triangle, from its entries in row order.
CsrMatrix upper(int n, const std::vector<Triplet>& entries) {
    CsrMatrix m;
    m.n = n;
    m.ia.assign(static_cast<std::size_t>(n) + 1, 0);
    // Counts row i in slot i, one past its zero-based place, so that the running sum below turns
    // counts into row starts. Columns and values are appended as they come, so the entries must
    // already be sorted by row.
    for (const auto& [i, j, v] : entries) {
        ++m.ia[static_cast<std::size_t>(i)];
        m.ja.push_back(j);
        m.values.push_back(v);
    }
    // The one-based start of row 1; with rows of 2, 2 and 1 entries the array goes from 0, 2, 2, 1
    // to 1, 3, 5, 6.
    m.ia[0] = 1;
    for (std::size_t i = 1; i <= static_cast<std::size_t>(n); ++i) m.ia[i] += m.ia[i - 1];
    return m;
}

// The name given here is the prefix that the rejection cases expect in error messages.
CsrMatrix parse(const std::string& text) {
    std::istringstream in(text);
    return read_matrix_market(in, "test.mtx");
}

// Values are compared exactly, so the expected sums in the tables use numbers that binary holds
// without rounding.
void expect_same(const CsrMatrix& got, const CsrMatrix& want, const std::string& label) {
    EXPECT_EQ(got.n, want.n) << label;
    EXPECT_EQ(got.ia, want.ia) << label;
    EXPECT_EQ(got.ja, want.ja) << label;
    EXPECT_EQ(got.values, want.values) << label;
}

// A file in a fresh temporary folder, removed with the fixture.
class MatrixMarketFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("nsolverb-mm-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }

private:
    std::filesystem::path dir_;
};

// An assembled pencil goes out and comes back bit for bit, on its own pattern: both files keep
// their explicit zeros, so the common pattern is K's own. The file holds the lower triangle.
TEST_F(MatrixMarketFiles, PencilRoundTripIsExact) {
    ElasticBox box;
    box.nx = 3;
    box.ny = 2;
    box.nz = 1;
    box.length = 1.3;
    box.young = 2.1e11;
    box.density = 7850;
    const SymmetricPencil p = elastic_hex(box);
    // The line break in the comment must become two comment lines, or the second half would stand
    // where the size line belongs.
    write_matrix_market(path("K.mtx"), p.n, p.ia, p.ja, p.K, "stiffness\nof a box");
    write_matrix_market(path("M.mtx"), p.n, p.ia, p.ja, p.M);
    const SymmetricPencil q = read_matrix_market_pencil(path("K.mtx"), path("M.mtx"));
    EXPECT_EQ(q.n, p.n);
    EXPECT_EQ(q.ia, p.ia);
    EXPECT_EQ(q.ja, p.ja);
    // Exact equality on doubles: the writer must print enough digits for each value to read back
    // to the same bits.
    EXPECT_EQ(q.K, p.K);
    EXPECT_EQ(q.M, p.M);

    std::ifstream in(path("K.mtx"));
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "%%MatrixMarket matrix coordinate real symmetric");
    std::getline(in, line);
    EXPECT_EQ(line, "% stiffness");
    std::getline(in, line);
    EXPECT_EQ(line, "% of a box");
    int rows = 0, columns = 0, entries = 0;
    in >> rows >> columns >> entries;
    EXPECT_EQ(rows, p.n);
    EXPECT_EQ(entries, p.stored_entries());
    int i = 0, j = 0, count = 0;
    double v = 0;
    // Ends at the end of the file or at the first text that is no number; the count afterwards
    // tells the two apart.
    while (in >> i >> j >> v) {
        EXPECT_GE(i, j);
        ++count;
    }
    EXPECT_EQ(count, entries);
}

TEST(MatrixMarket, ReadsIntoTheUpperTriangleWithEveryDiagonalStored) {
    const std::string sym = "%%MatrixMarket matrix coordinate real symmetric\n";
    struct Case {
        const char* name;
        std::string text;
        CsrMatrix want;
    };
    // A diagonal entry that the text leaves out is expected as a stored zero. In the mixed case 2
    // 1 moves to (1, 2), 2 3 stays, and the two 1 1 entries give 0.25 + 0.5 = 0.75. In the general
    // case with duplicates, 1 + 2 above the diagonal equals the 3 below, so testing symmetry
    // before summing would refuse a valid file.
    const Case cases[] = {
        {"lower triangle, as the format writes it",
         sym + "% a comment\n3 3 4\n1 1 4.0\n2 1 -1\n3 2 -1.5e0\n3 3 2\n",
         upper(3, {{1, 1, 4.0}, {1, 2, -1.0}, {2, 2, 0.0}, {2, 3, -1.5}, {3, 3, 2.0}})},
        {"upper triangle", sym + "3 3 3\n1 2 -1\n2 3 -1.5\n3 3 2\n",
         upper(3, {{1, 1, 0.0}, {1, 2, -1.0}, {2, 2, 0.0}, {2, 3, -1.5}, {3, 3, 2.0}})},
        {"mixed triangles, duplicates summed, blank lines and CRLF",
         sym + "\n3 3 4\r\n\r\n2 1 1.0\r\n2 3 0.5\n1 1 0.25\n  1\t1 +0.5  \n",
         upper(3, {{1, 1, 0.75}, {1, 2, 1.0}, {2, 2, 0.0}, {2, 3, 0.5}, {3, 3, 0.0}})},
        {"general and symmetric, upper triangle kept",
         "%%MatrixMarket matrix coordinate real general\n3 3 5\n1 1 1\n1 3 7\n3 1 7\n2 2 "
         "5\n3 3 6\n",
         upper(3, {{1, 1, 1.0}, {1, 3, 7.0}, {2, 2, 5.0}, {3, 3, 6.0}})},
        {"general with duplicates summed before the symmetry test",
         "%%MatrixMarket matrix coordinate real general\n2 2 4\n1 2 1\n1 2 2\n2 1 3\n2 2 1\n",
         upper(2, {{1, 1, 0.0}, {1, 2, 3.0}, {2, 2, 1.0}})},
        {"integer field, upper-case keywords",
         "%%MatrixMarket MATRIX Coordinate INTEGER Symmetric\n2 2 2\n1 1 3\n2 1 -2\n",
         upper(2, {{1, 1, 3.0}, {1, 2, -2.0}, {2, 2, 0.0}})},
        {"no entries at all", sym + "2 2 0\n", upper(2, {{1, 1, 0.0}, {2, 2, 0.0}})},
        {"same-triangle duplicates summed", sym + "2 2 4\n2 1 1.0\n2 1 0.5\n1 1 0.25\n1 1 0.5\n",
         upper(2, {{1, 1, 0.75}, {1, 2, 1.5}, {2, 2, 0.0}})},
    };
    for (const Case& c : cases) expect_same(parse(c.text), c.want, c.name);
}

TEST(MatrixMarket, RejectsMalformedFilesWithAMessageThatSaysWhy) {
    const std::string sym = "%%MatrixMarket matrix coordinate real symmetric\n";
    struct Case {
        std::string text;
        const char* message;  // part of the error message
    };
    const Case cases[] = {
        {"", "test.mtx: empty"},
        {"3 3 1\n1 1 1\n", "test.mtx:1: first line is not a %%MatrixMarket header"},
        {"%MatrixMarket matrix coordinate real symmetric\n1 1 0\n", "not a %%MatrixMarket"},
        {"%%MatrixMarket matrix coordinate real\n1 1 0\n", "header needs"},
        {"%%MatrixMarket matrix coordinate real symmetric extra\n1 1 0\n", "header needs"},
        {"%%MatrixMarket vector coordinate real symmetric\n1 1 0\n", "not a matrix"},
        {"%%MatrixMarket matrix array real symmetric\n1 1\n1\n", "only coordinate"},
        {"%%MatrixMarket matrix coordinate complex symmetric\n1 1 1\n1 1 1 0\n", "field"},
        {"%%MatrixMarket matrix coordinate pattern symmetric\n1 1 1\n1 1\n", "field"},
        {"%%MatrixMarket matrix coordinate real skew-symmetric\n1 1 0\n", "symmetry"},
        {"%%MatrixMarket matrix coordinate real hermitian\n1 1 0\n", "symmetry"},
        {sym + "% only comments\n", "no size line"},
        {sym + "3 3\n", "test.mtx:2: size line needs three integers"},
        {sym + "3 3 1 1\n1 1 1\n", "size line needs three integers"},
        {sym + "3 4 1\n1 1 1\n", "not square"},
        {sym + "0 0 0\n", "order 0 out of range"},
        {sym + "-2 -2 0\n", "out of range"},
        {sym + "2147483647 2147483647 0\n", "out of range"},
        {sym + "99999999999999999999 99999999999999999999 0\n", "row count"},
        {sym + "3 3 -1\n", "entry count -1 out of range"},
        {sym + "3 3 4294967296\n1 1 1\n", "entry count 4294967296 out of range"},
        {sym + "3 3 x\n", "entry count 'x' is not an integer"},
        {sym + "3 3 1.0\n1 1 1\n", "is not an integer"},
        {sym + "3 3 1\n0 1 1\n", "test.mtx:3: index (0, 1) outside the order 3"},
        {sym + "3 3 1\n1 4 1\n", "index (1, 4) outside"},
        {sym + "3 3 1\n-1 1 1\n", "outside"},
        {sym + "3 3 1\n4294967297 1 1\n", "outside"},
        {sym + "3 3 1\n99999999999999999999 1 1\n",
         "row index '99999999999999999999' out of range"},
        {sym + "3 3 1\n1.5 1 1\n", "row index '1.5' is not an integer"},
        {sym + "3 3 1\n1 1 abc\n", "value 'abc' is not a number"},
        {sym + "3 3 1\n1 1 1.0x\n", "is not a number"},
        {sym + "3 3 1\n1 1 nan\n", "value 'nan' is not a finite number"},
        {sym + "3 3 1\n1 1 -inf\n", "not a finite number"},
        {sym + "3 3 1\n1 1 1e999\n", "not a finite number"},
        {sym + "3 3 1\n1 1\n", "entry needs three fields"},
        {sym + "3 3 1\n1 1 1 0\n", "entry needs three fields"},
        {sym + "3 3 3\n1 1 1\n2 2 1\n", "test.mtx:4: ends after 2 of the 3 entries announced"},
        {sym + "3 3 1\n1 1 1\n2 2 1\n", "test.mtx:4: more entries than the 1 announced"},
        {sym + "3 3 2\n2 1 1\n1 2 1\n", "entry (1, 2) is given in both triangles"},
        {"%%MatrixMarket matrix coordinate real general\n2 2 2\n1 2 1\n2 1 1.5\n",
         "not symmetric at (1, 2): 1 above the diagonal, 1.5 below"},
        {"%%MatrixMarket matrix coordinate real general\n2 2 1\n2 1 1\n",
         "not symmetric at (1, 2): 0 above"},
    };
    for (const Case& c : cases) {
        // A plain EXPECT_THROW could not look at the message. Another exception type is not caught
        // here and fails the test.
        try {
            parse(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const MatrixMarketError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << "message '" << e.what() << "' lacks '" << c.message << "'";
        }
    }
}

// K and M on the union of their patterns, each with zeros where it has no entry of its own.
TEST(MatrixMarket, CommonPatternIsTheUnionOfBoth) {
    // Row 1 has columns 1 and 3 in K, 1 and 2 in M, so the union holds 1, 2, 3; row 2 gives 2, 3
    // and row 3 only 3. That makes the row starts 1, 4, 6, 7. K gets zeros at (1, 2) and (2, 3), M
    // at (1, 3).
    const CsrMatrix K = upper(3, {{1, 1, 4.0}, {1, 3, -1.0}, {2, 2, 4.0}, {3, 3, 4.0}});
    const CsrMatrix M = upper(3, {{1, 1, 2.0}, {1, 2, 1.0}, {2, 2, 2.0}, {2, 3, 0.5}, {3, 3, 2.0}});
    const SymmetricPencil p = common_pattern(K, M);
    EXPECT_TRUE(nsolverb::test::is_upper_csr(p));
    EXPECT_EQ(p.ia, (std::vector<int>{1, 4, 6, 7}));
    EXPECT_EQ(p.ja, (std::vector<int>{1, 2, 3, 2, 3, 3}));
    EXPECT_EQ(p.K, (std::vector<double>{4.0, 0.0, -1.0, 4.0, 0.0, 4.0}));
    EXPECT_EQ(p.M, (std::vector<double>{2.0, 1.0, 0.0, 2.0, 0.5, 2.0}));

    // Two well-formed matrices of different order raise the format's own error; arrays that
    // contradict themselves raise invalid_argument below.
    EXPECT_THROW(common_pattern(K, upper(2, {{1, 1, 1.0}, {2, 2, 1.0}})), MatrixMarketError);
    CsrMatrix broken = M;
    broken.ia.back() += 1;  // one more entry than the arrays hold
    EXPECT_THROW(common_pattern(K, broken), std::invalid_argument);
}

TEST(MatrixMarket, WriterRefusesArraysThatAreNoUpperTriangle) {
    struct Case {
        const char* name;
        int n;
        std::vector<int> ia, ja;
        std::vector<double> values;
    };
    // The rules broken here one by one: an order of at least 1, n + 1 row starts that begin at 1
    // and do not decrease, a last start that matches the stored entries, as many values as
    // columns, and columns from the row's own index up to n.
    const Case cases[] = {
        {"order 0", 0, {1}, {}, {}},
        {"row starts too short", 3, {1, 2, 3}, {1, 2, 3}, {1, 1, 1}},
        {"row starts from 0", 2, {0, 1, 2}, {1, 2}, {1, 1}},
        {"row starts decrease", 2, {1, 3, 2}, {1, 2}, {1, 1}},
        {"more entries counted than stored", 2, {1, 2, 4}, {1, 2}, {1, 1}},
        {"fewer values than entries", 2, {1, 2, 3}, {1, 2}, {1}},
        {"column below the diagonal", 2, {1, 2, 3}, {1, 1}, {1, 1}},
        {"column beyond the order", 2, {1, 3, 4}, {1, 3, 2}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        EXPECT_THROW(write_matrix_market(out, c.n, c.ia, c.ja, c.values), std::invalid_argument)
            << c.name;
        // No byte may go out before the arrays are checked, so a refused matrix leaves no
        // half-written output.
        EXPECT_TRUE(out.str().empty()) << c.name;
    }
}

TEST_F(MatrixMarketFiles, FilesThatCannotBeOpenedAreNamedInTheError) {
    const std::vector<int> ia{1, 2}, ja{1};
    const std::vector<double> v{1.0};
    const std::string missing = path("missing.mtx");
    // The inner handler checks that the path is in the message, then rethrows so that the outer
    // macro still sees the type; if nothing is thrown, the macro fails.
    EXPECT_THROW(
        {
            try {
                read_matrix_market(missing);
            } catch (const MatrixMarketError& e) {
                EXPECT_NE(std::string(e.what()).find(missing), std::string::npos);
                throw;
            }
        },
        MatrixMarketError);
    EXPECT_THROW(write_matrix_market(path("no/such/folder/K.mtx"), 1, ia, ja, v),
                 MatrixMarketError);
    // K is valid here, so the error has to come from the missing second file.
    write_matrix_market(path("K.mtx"), 1, ia, ja, v);
    EXPECT_THROW(read_matrix_market_pencil(path("K.mtx"), missing), MatrixMarketError);
}

}  // namespace
